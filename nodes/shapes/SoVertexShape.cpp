/*
 * Turns lists of faces, lines and triangle strips into OpenGL calls for rendering, or into
 * primitive vertices with details for picking and other actions. The render and generate functions
 * of a kind walk the same sort of list and read coordinates, normals and texture coordinates from
 * the traversal state. Entries that are left out still count, so face, line and segment numbers
 * keep matching the list. Strips must be built, and missing normals generated, before they are
 * drawn. Below complexity 0.5 a running sum drops some faces and strips. After a pick, the detail
 * functions build the result from the detail a vertex carries.
 */
#include "SoVertexShape.h"
#include "SoLongWork.h"

#include <GL/gl.h>

#include "SoComplexityElement.h"
#include "SoCreaseAngleElement.h"
#include "SoCoordinateElement.h"
#include "SoDrawStyleElement.h"
#include "SoFaceDetail.h"
#include "SoGLCoordinateElement.h"
#include "SoGLRenderAction.h"
#include "SoLightModelElement.h"
#include "SoLineDetail.h"
#include "SoMaterialBindingElement.h"
#include "SoMaterialBundle.h"
#include "SoNormalBindingElement.h"
#include "SoNormalBundle.h"
#include "SoNormalElement.h"
#include "SoNormalGenerator.h"
#include "SoPickedPoint.h"
#include "SoPointDetail.h"
#include "SoPrimitiveVertex.h"
#include "SoRayPickAction.h"
#include "SoShapeHintsElement.h"
#include "SoState.h"
#include "SoTextureCoordinateBundle.h"
#include "SoTextureCoordinateElement.h"

SO_NODE_ABSTRACT_SOURCE(SoVertexShape);

void SoVertexShape::initClass() { SO_NODE_INIT_ABSTRACT_CLASS(SoVertexShape, SoShape, "VertexShape"); }

SoVertexShape::SoVertexShape() { SO_NODE_CONSTRUCTOR(SoVertexShape); }

SoVertexShape::~SoVertexShape() {}

// The base class makes no normals and says so with FALSE; a shape that can make them overrides
// this and returns TRUE.
SbBool SoVertexShape::generateDefaultNormals(SoState *, SoNormalBundle *) { return FALSE; }

// Maps a binding to the kind of value lookup it needs. The cases are the material binding's
// enumerators, so a normal binding passed here must use the same numbers. partIsFace is for shapes
// whose parts are their faces: a per-part binding then advances with the face.
SoVertexShape::ValueSource SoVertexShape::bindingSource(int32_t binding, bool partIsFace) {
  ValueSource s;
  switch (binding) {
    case SoMaterialBindingElement::PER_PART:
    case SoMaterialBindingElement::PER_PART_INDEXED:
      s.kind = partIsFace ? ValueSource::PER_FACE : ValueSource::PER_PART;
      break;
    case SoMaterialBindingElement::PER_FACE:
    case SoMaterialBindingElement::PER_FACE_INDEXED:
      s.kind = ValueSource::PER_FACE;
      break;
    case SoMaterialBindingElement::PER_VERTEX:
    case SoMaterialBindingElement::PER_VERTEX_INDEXED:
      s.kind = ValueSource::PER_VERTEX;
      break;
    // Other bindings leave the kind that ValueSource starts with.
    default:
      break;
  }
  return s;
}

// Attaches an index list to a source, for the indexed bindings alone; with other bindings the
// source is left untouched. The pointer is stored without copying the list, so the list has to
// outlive the source.
void SoVertexShape::useIndexList(ValueSource &s, int32_t binding, const int32_t *list, int listSize) {
  if (binding == SoMaterialBindingElement::PER_PART_INDEXED || binding == SoMaterialBindingElement::PER_FACE_INDEXED ||
      binding == SoMaterialBindingElement::PER_VERTEX_INDEXED) {
    s.list = list;
    s.listSize = listSize;
    // Per-vertex lists are marked for lookup by position, while part and face lists are not.
    s.byPosition = binding == SoMaterialBindingElement::PER_VERTEX_INDEXED;
  }
}

bool SoVertexShape::isConvex(SoState *state) {
  SoShapeHintsElement::VertexOrdering ordering;
  SoShapeHintsElement::ShapeType shapeType;
  SoShapeHintsElement::FaceType faceType;
  SoShapeHintsElement::get(state, ordering, shapeType, faceType);
  // A face type that is unknown counts as not convex, as only an explicit CONVEX hint gives true.
  return faceType == SoShapeHintsElement::CONVEX;
}

// A shape that does not override this leaves the set as it was constructed, so the strip functions
// get no strips from it.
void SoVertexShape::buildStrips(SoState *, StripSet &, SoNormalBundle *) {}

void SoVertexShape::renderStripShape(SoGLRenderAction *action) {
  if (!shouldGLRender(action)) return;
  SoState *state = action->getState();
  bool colorOnly = SoLightModelElement::get(state) == SoLightModelElement::BASE_COLOR;
  // The bundle stays alive until renderStrips returns, because renderStrips reads normals from the
  // state's normal element and not from a parameter.
  SoNormalBundle nb(action, TRUE);
  StripSet set;
  // With base colour lighting no normals are sent, so the null bundle spares the cost of
  // generating them.
  buildStrips(state, set, colorOnly ? nullptr : &nb);
  renderStrips(action, set);
}

void SoVertexShape::generateStripShape(SoAction *action) {
  SoNormalBundle nb(action, FALSE);
  StripSet set;
  buildStrips(action->getState(), set, &nb);
  generateStrips(action, set);
}

// Tells whether the state's normals can be used as they are. An explicit binding is accepted
// whatever the number of normals, since normalAt clamps indices that run past the end; with the
// default binding there must be at least the needed number.
bool SoVertexShape::holdsNormals(SoState *state, const SoNormalBundle *bundle, int64_t needed) {
  if (SoNormalBindingElement::get(state) != SoNormalBindingElement::DEFAULT) return true;
  const SoNormalElement *ne = bundle->getNormalElement();
  return ne != nullptr && int64_t(ne->getNum()) >= needed;
}

// Looks up a normal without ever reading outside the element: with 3 normals, index 7 gives normal
// 2 and index -1 gives normal 0. With no normals at all it gives the element's default.
const SbVec3f &SoVertexShape::normalAt(const SoNormalElement *normals, int32_t i) {
  if (normals == nullptr || normals->getNum() <= 0) return SoNormalElement::getDefault();
  if (i < 0) i = 0;
  if (i >= normals->getNum()) i = normals->getNum() - 1;
  return normals->get(i);
}

namespace {
// num must be positive: with num 0, an index of 0 would come out as -1. Callers check for an empty
// element first.
int32_t clampTo(int32_t i, int32_t num) { return i < 0 ? 0 : (i >= num ? num - 1 : i); }

// Explicit texture coordinates at a clamped index; (0, 0, 0, 1) without any.
SbVec4f texAt(const SoTextureCoordinateElement *tce, int32_t i) {
  if (tce == nullptr || tce->getNum() <= 0) return SbVec4f(0, 0, 0, 1);
  return tce->get4(clampTo(i, tce->getNum()));
}
}  // namespace

// Sets the share of faces or strips to drop. The step falls in a straight line from 0.9 at
// complexity 0 to 0 at complexity 0.5; at 0.25 it is 0.45, so a little under half are dropped.
// Picks return early and do not compute a step, so they test the full geometry.
SoVertexShape::Decimation::Decimation(SoAction *action, bool first) : testFirst(first) {
  if (action->isOfType(SoRayPickAction::getClassTypeId())) return;
  float c = SoComplexityElement::get(action->getState());
  // The negated comparison also sends a NaN complexity down the path that drops nothing.
  if (!(c < 0.5f) || SoComplexityElement::areFacesKept(action->getState())) return;
  if (c < 0.0f) c = 0.0f;
  step = static_cast<float>((0.5 - double(c)) * 1.8);
}

bool SoVertexShape::Decimation::skip() {
  // Testing before adding shifts the pattern by one entry: with step 0.45 the first three are kept
  // and the fourth is the first to go.
  if (testFirst) {
    bool s = false;
    if (double(acc) >= 1.0) {
      acc = static_cast<float>(double(acc) - 1.0);
      s = true;
    }
    acc += step;
    return s;
  }
  acc += step;
  if (double(acc) >= 1.0) {
    acc = static_cast<float>(double(acc) - 1.0);
    return true;
  }
  return false;
}

// ---- Faces ------------------------------------------------------------

void SoVertexShape::renderFaces(SoGLRenderAction *action, const PolyList &faces, bool indexedDecimation) {
  SoState *state = action->getState();
  SoMaterialBundle mb(action);
  SoTextureCoordinateBundle tb(action, TRUE);
  const SoCoordinateElement *ce = SoCoordinateElement::getInstance(state);
  const SoNormalElement *ne = SoNormalElement::getInstance(state);
  const SoTextureCoordinateElement *tce = SoTextureCoordinateElement::getInstance(state);
  int32_t numTex = tce != nullptr ? tce->getNum() : 0;
  bool colorOnly = mb.isColorOnly();
  bool sendNormals = !colorOnly;
  bool normalsVary = sendNormals && faces.normalKind != ValueSource::OVERALL;
  bool materialsVary = faces.materialKind != ValueSource::OVERALL;
  // Coordinates are sent by index only when they are explicit. The test for numTex also protects
  // clampTo, which needs a positive count.
  bool texture = tb.needCoordinates() && !tb.isFunction() && numTex > 0;
  if (materialsVary)
    mb.accessElements(FALSE, FALSE);
  else
    mb.send(0, FALSE);
  // A single normal holds for the whole shape, so it is sent once before the first glBegin.
  if (sendNormals && !normalsVary) glNormal3fv(normalAt(ne, 0).getValue());

  Decimation dec(action, !indexedDecimation);
  AbortWatch watch(action);
  GLenum open = 0;
  for (const Poly &f : faces.polys) {
    if (watch.stopped()) break;
    // In this mode short faces are passed over before the running sum is touched, so they do not
    // change which of the real faces are dropped.
    if (indexedDecimation && f.count < 3) continue;
    // skip() stands first so that an invalid face still advances the sum.
    if (dec.skip() || !f.valid) continue;
    // A face of fewer than three vertices draws nothing: no GL call is
    // made for it (millions of them would fill the render caches' lists
    // with nothing, and take seconds to replay).
    if (f.count < 3) continue;
    GLenum kind = f.count == 3 ? GL_TRIANGLES : (f.count == 4 ? GL_QUADS : GL_POLYGON);
    // The open primitive is closed when the kind changes, and before every polygon even if the
    // last face was one too.
    if (open != 0 && (kind != open || kind == GL_POLYGON)) {
      glEnd();
      open = 0;
    }
    // The flag tells the bundle whether the call falls between glBegin and glEnd. When a new
    // primitive is about to start, the material goes out before its glBegin.
    if (materialsVary && faces.materialKind == ValueSource::PER_FACE)
      mb.send(faces.material[size_t(f.first)], open != 0);
    if (open == 0) {
      glBegin(kind);
      open = kind;
    }
    // A stop may end this loop in the middle of a face; the primitive stays open and is closed by
    // the glEnd after the outer loop.
    for (int v = f.first; v < f.first + f.count && !watch.next(); v++) {
      if (materialsVary) mb.send(faces.material[size_t(v)], TRUE);
      if (normalsVary) glNormal3fv(normalAt(ne, faces.normal[size_t(v)]).getValue());
      if (texture) tb.send(clampTo(faces.texCoord[size_t(v)], numTex));
      glVertex3fv(ce->get3(faces.coord[size_t(v)]).getValue());
    }
  }
  if (open != 0) glEnd();
}

// Feeds faces to the shape's polygon interface with one vertex object that is refilled for each
// point. For a pick the vertices carry just the face detail, from which faceDetail later finds the
// whole face; for other actions each vertex carries its own point detail.
void SoVertexShape::generateFaces(SoAction *action, const PolyList &faces, bool indexedDecimation, bool skipRepeats) {
  SoState *state = action->getState();
  bool picking = action->isOfType(SoRayPickAction::getClassTypeId());
  SoTextureCoordinateBundle tb(action, FALSE, !picking);
  const SoCoordinateElement *ce = SoCoordinateElement::getInstance(state);
  const SoNormalElement *ne = SoNormalElement::getInstance(state);
  const SoTextureCoordinateElement *tce = SoTextureCoordinateElement::getInstance(state);
  bool function = tb.isFunction() && !picking;
  SoPrimitiveVertex pv;
  SoFaceDetail fd;
  SoPointDetail pd;
  if (picking) {
    pv.setTextureCoords(SbVec4f(0, 0, 0, 0));
    pv.setDetail(&fd);
  } else {
    pv.setDetail(&pd);
  }
  Decimation dec(action, !indexedDecimation);
  for (size_t fi = 0; fi < faces.polys.size(); fi++) {
    const Poly &f = faces.polys[fi];
    if (indexedDecimation && f.count < 3) continue;
    if (dec.skip() || !f.valid) continue;
    // The index is the position in the list, dropped faces included, so faceDetail can use it
    // directly to look up the face.
    fd.setFaceIndex(long(fi));
    fd.setPartIndex(long(fi));
    if (picking) {
      beginShape(action, POLYGON);
    } else {
      beginShape(action, POLYGON, &fd);
    }
    for (int v = f.first; v < f.first + f.count; v++) {
      size_t i = size_t(v);
      // Only neighbours in the list are compared: 4, 4, 5 gives the points 4 and 5, while a last
      // index equal to the first is still sent.
      if (skipRepeats && v > f.first && faces.coord[i] == faces.coord[i - 1]) continue;
      const SbVec3f &p = ce->get3(faces.coord[i]);
      const SbVec3f &n = normalAt(ne, faces.normal[i]);
      pv.setPoint(p);
      pv.setNormal(n);
      pv.setMaterialIndex(faces.material[i]);
      // A coordinate function needs the point and the normal, so both are fetched before this. A
      // pick leaves the zeros set at the start.
      if (function)
        pv.setTextureCoords(tb.get(p, n));
      else if (!picking)
        pv.setTextureCoords(texAt(tce, faces.texCoord[i]));
      if (!picking) {
        pd.setCoordinateIndex(faces.coord[i]);
        pd.setMaterialIndex(faces.material[i]);
        pd.setNormalIndex(faces.normal[i]);
        pd.setTextureCoordIndex(function ? 0 : faces.texCoord[i]);
      }
      shapeVertex(&pv);
    }
    endShape();
  }
}

// Builds the detail of a picked face with all its vertices, not just the three of the triangle
// that was hit. It returns null if the vertex carries no face detail or the index lies outside the
// list; otherwise the caller gets a newly allocated object.
SoDetail *SoVertexShape::faceDetail(SoRayPickAction *action, const PolyList &faces, const SoPrimitiveVertex *v,
                                    SoPickedPoint *pp) {
  const SoDetail *d = v->getDetail();
  if (d == nullptr || !d->isOfType(SoFaceDetail::getClassTypeId())) return nullptr;
  long index = static_cast<const SoFaceDetail *>(d)->getFaceIndex();
  if (index < 0 || size_t(index) >= faces.polys.size()) return nullptr;
  const Poly &f = faces.polys[size_t(index)];
  SoTextureCoordinateBundle tb(action, FALSE, FALSE);
  bool function = tb.isFunction();
  SoFaceDetail *detail = new SoFaceDetail;
  detail->setNumPoints(f.count);
  SoPointDetail pd;
  for (int k = 0; k < f.count; k++) {
    size_t i = size_t(f.first + k);
    pd.setCoordinateIndex(faces.coord[i]);
    pd.setMaterialIndex(faces.material[i]);
    pd.setNormalIndex(faces.normal[i]);
    pd.setTextureCoordIndex(function ? 0 : faces.texCoord[i]);
    detail->setPoint(k, &pd);
  }
  // Function coordinates are evaluated here at the hit point itself, since generateFaces does not
  // evaluate them during a pick.
  if (function) pp->setObjectTextureCoords(tb.get(pp->getObjectPoint(), pp->getObjectNormal()));
  detail->setFaceIndex(index);
  detail->setPartIndex(index);
  return detail;
}

// Generates one normal for each listed vertex and hands them to the bundle beginning at index
// start. A generator already in the bundle is reused; otherwise one is set up, sized by the number
// of listed vertices.
void SoVertexShape::generateFaceNormals(SoState *state, SoNormalBundle *bundle, const PolyList &faces, int start) {
  SoNormalGenerator *gen = bundle->getGenerator();
  if (gen == nullptr) {
    bundle->initGenerator(static_cast<int>(faces.coord.size()));
    gen = bundle->getGenerator();
  }
  const SoCoordinateElement *ce = SoCoordinateElement::getInstance(state);
  // Every listed vertex gets a normal; a face outside the coordinates is
  // fed as a degenerate polygon, which contributes no direction.
  uint32_t work = 0;
  for (const Poly &f : faces.polys) {
    SoLongWork::step(work);
    gen->beginPolygon();
    for (int v = f.first; v < f.first + f.count; v++) {
      if (f.valid)
        gen->polygonVertex(ce->get3(faces.coord[size_t(v)]), faces.coord[size_t(v)]);
      else
        gen->polygonVertex(SbVec3f(0, 0, 0));
    }
    gen->endPolygon();
  }
  bundle->generate(start, &keptNormals);
}

// ---- Lines ------------------------------------------------------------

void SoVertexShape::renderLines(SoGLRenderAction *action, const PolyList &lines, const ValueSource &material,
                                const ValueSource &normalSource, bool wouldGenerateNormals) {
  SoState *state = action->getState();
  state->push();
  bool points = SoDrawStyleElement::get(state) == SoDrawStyleElement::POINTS;
  ValueSource normal = normalSource;
  if (SoLightModelElement::get(state) != SoLightModelElement::BASE_COLOR && wouldGenerateNormals) {
    // This comes before the material bundle is made, so that the bundle works with the changed
    // light model.
    SoLightModelElement::set(state, this, SoLightModelElement::BASE_COLOR);
    normal.kind = ValueSource::OVERALL;
  }
  bool segments = material.kind == ValueSource::PER_PART || normal.kind == ValueSource::PER_PART;
  {
    // The bundles live in an inner block so that they are destroyed before the state is popped.
    SoMaterialBundle mb(action);
    SoTextureCoordinateBundle tb(action, TRUE);
    const SoCoordinateElement *ce = SoCoordinateElement::getInstance(state);
    const SoNormalElement *ne = SoNormalElement::getInstance(state);
    const SoTextureCoordinateElement *tce = SoTextureCoordinateElement::getInstance(state);
    int32_t numTex = tce != nullptr ? tce->getNum() : 0;
    bool texture = tb.needCoordinates() && !tb.isFunction() && numTex > 0;
    if (material.kind == ValueSource::OVERALL)
      mb.send(0, FALSE);
    else
      mb.accessElements(FALSE, FALSE);
    if (mb.isColorOnly()) normal.kind = ValueSource::OVERALL;
    bool sendNormals = !mb.isColorOnly();
    if (sendNormals && normal.kind == ValueSource::OVERALL) glNormal3fv(normalAt(ne, 0).getValue());
    // Segments are numbered through all the lines: with lines of 3 and 4 points, the first has
    // segments 0 and 1 and the second has 2 to 4.
    int64_t segment = 0;
    auto vertex = [&](int v) {
      size_t i = size_t(v);
      if (material.kind == ValueSource::PER_VERTEX) mb.send(lines.material[i], TRUE);
      if (sendNormals && normal.kind == ValueSource::PER_VERTEX) glNormal3fv(normalAt(ne, lines.normal[i]).getValue());
      if (texture) tb.send(clampTo(lines.texCoord[i], numTex));
      glVertex3fv(ce->get3(lines.coord[i]).getValue());
    };
    AbortWatch watch(action);
    for (size_t li = 0; li < lines.polys.size() && !watch.stopped(); li++) {
      const Poly &l = lines.polys[li];
      if (!l.valid) {
        // An invalid line still uses up its segment numbers, or the values of all later lines
        // would shift.
        segment += l.count > 0 ? l.count - 1 : 0;
        continue;
      }
      if (material.kind == ValueSource::PER_FACE) mb.send(material.value(0, int64_t(li), 0, 0), FALSE);
      if (sendNormals && normal.kind == ValueSource::PER_FACE)
        glNormal3fv(normalAt(ne, normal.value(0, int64_t(li), 0, 0)).getValue());
      // Separate segments repeat the inner points, so that both ends of a segment can take its
      // value: a line of 4 points sends 6 vertices instead of 4.
      glBegin(points ? GL_POINTS : (segments ? GL_LINES : GL_LINE_STRIP));
      if (points || !segments) {
        for (int v = l.first; v < l.first + l.count && !watch.next(); v++) vertex(v);
      } else {
        for (int v = l.first; v + 1 < l.first + l.count && !watch.next(); v++, segment++) {
          if (material.kind == ValueSource::PER_PART) mb.send(material.value(segment, 0, 0, 0), TRUE);
          if (sendNormals && normal.kind == ValueSource::PER_PART)
            glNormal3fv(normalAt(ne, normal.value(segment, 0, 0, 0)).getValue());
          vertex(v);
          vertex(v + 1);
        }
      }
      if (points || !segments) segment += l.count > 0 ? l.count - 1 : 0;
      glEnd();
    }
  }
  state->pop();
}

// Passes each segment to the line callbacks. Two vertex objects take turns by the parity of k, so
// every new point replaces the older one and the previous point is still at hand as the segment's
// start.
void SoVertexShape::generateLines(SoAction *action, const PolyList &lines, const ValueSource &material,
                                  const ValueSource &normal) {
  SoState *state = action->getState();
  bool picking = action->isOfType(SoRayPickAction::getClassTypeId());
  SoTextureCoordinateBundle tb(action, FALSE, !picking);
  const SoCoordinateElement *ce = SoCoordinateElement::getInstance(state);
  const SoNormalElement *ne = SoNormalElement::getInstance(state);
  const SoTextureCoordinateElement *tce = SoTextureCoordinateElement::getInstance(state);
  bool function = tb.isFunction() && !picking;
  SoPrimitiveVertex pv[2];
  SoLineDetail ld;
  SoPointDetail pd;
  for (SoPrimitiveVertex &p : pv) {
    p.setDetail(&ld);
    if (picking) p.setTextureCoords(SbVec4f(0, 0, 0, 0));
  }
  int64_t segment = 0;
  for (size_t li = 0; li < lines.polys.size(); li++) {
    const Poly &l = lines.polys[li];
    if (!l.valid) {
      segment += l.count > 0 ? l.count - 1 : 0;
      continue;
    }
    ld.setLineIndex(long(li));
    for (int k = 0; k < l.count; k++) {
      size_t i = size_t(l.first + k);
      SoPrimitiveVertex &p = pv[k & 1];
      const SbVec3f &pt = ce->get3(lines.coord[i]);
      int32_t m = lines.material[i], n = lines.normal[i];
      p.setPoint(pt);
      p.setNormal(normalAt(ne, n));
      p.setMaterialIndex(m);
      if (function)
        p.setTextureCoords(tb.get(pt, p.getNormal()));
      else if (!picking)
        p.setTextureCoords(texAt(tce, lines.texCoord[i]));
      pd.setCoordinateIndex(lines.coord[i]);
      pd.setMaterialIndex(m);
      pd.setNormalIndex(n);
      pd.setTextureCoordIndex(function ? 0 : lines.texCoord[i]);
      if (k & 1)
        ld.setPoint1(&pd);
      else
        ld.setPoint0(&pd);
      // The first point of a line only fills a slot; a line of n points gives n - 1 segments.
      if (k == 0) continue;
      ld.setPartIndex(long(segment));
      SoPrimitiveVertex &prev = pv[(k - 1) & 1];
      // The values of a segment are put on both ends, replacing what the earlier end kept from the
      // segment before.
      if (material.kind == ValueSource::PER_PART) {
        int32_t sm = material.value(segment, 0, 0, 0);
        prev.setMaterialIndex(sm);
        p.setMaterialIndex(sm);
      }
      if (normal.kind == ValueSource::PER_PART) {
        const SbVec3f &sn = normalAt(ne, normal.value(segment, 0, 0, 0));
        prev.setNormal(sn);
        p.setNormal(sn);
      }
      invokeLineSegmentCallbacks(action, &prev, &p);
      segment++;
    }
  }
}

// Returns a copy because the vertex points to a detail local to generateLines, which is refilled
// for the next segment. The caller gets the new object, or null if the vertex carries no line
// detail.
SoDetail *SoVertexShape::lineDetail(SoRayPickAction *action, const SoPrimitiveVertex *v, SoPickedPoint *pp) {
  const SoDetail *d = v->getDetail();
  if (d == nullptr || !d->isOfType(SoLineDetail::getClassTypeId())) return nullptr;
  SoLineDetail *detail = static_cast<SoLineDetail *>(d->copy());
  SoTextureCoordinateBundle tb(action, FALSE, FALSE);
  if (tb.isFunction()) pp->setObjectTextureCoords(tb.get(pp->getObjectPoint(), pp->getObjectNormal()));
  return detail;
}

// ---- Triangle strips --------------------------------------------------

std::vector<bool> SoVertexShape::keptStrips(SoAction *action, const StripSet &set) {
  std::vector<bool> kept(set.strips.polys.size(), true);
  Decimation dec(action, true);
  for (size_t i = 0; i < kept.size(); i++) {
    const Poly &s = set.strips.polys[i];
    if (set.indexedDecimation) {
      // Here the sum is handled directly and not through skip(): a strip of fewer than three
      // vertices adds its step too, but it is dropped without taking 1 off while the sum is still
      // at or below 1.
      dec.acc += dec.step;
      bool skip = s.count < 3 || double(dec.acc) >= 1.0;
      if (skip && double(dec.acc) > 1.0) dec.acc = static_cast<float>(double(dec.acc) - 1.0);
      kept[i] = !skip;
    } else {
      kept[i] = !dec.skip();
    }
    // Validity is applied last, so an invalid strip has already advanced the sum.
    kept[i] = kept[i] && s.valid;
  }
  return kept;
}

namespace {
// With quad numbering two triangles in a row share a value: triangles 0 and 1 use face 0, 2 and 3
// use face 1.
int64_t stripFaceValueIndex(const SoVertexShape::StripSet &set, int64_t triangle) {
  return set.faceNumber == SoVertexShape::StripSet::QUAD_INDEX ? triangle / 2 : triangle;
}
}  // namespace

// Sends strips as GL_TRIANGLE_STRIP while values change per strip or per vertex at most. If the
// set asks for values per triangle, the strips are taken apart, since shared vertices could not
// carry a value for each triangle.
void SoVertexShape::renderStrips(SoGLRenderAction *action, const StripSet &set) {
  SoState *state = action->getState();
  SoMaterialBundle mb(action);
  SoTextureCoordinateBundle tb(action, TRUE);
  const SoCoordinateElement *ce = SoCoordinateElement::getInstance(state);
  const SoNormalElement *ne = SoNormalElement::getInstance(state);
  const SoTextureCoordinateElement *tce = SoTextureCoordinateElement::getInstance(state);
  int32_t numTex = tce != nullptr ? tce->getNum() : 0;
  bool texture = tb.needCoordinates() && !tb.isFunction() && numTex > 0;
  const PolyList &l = set.strips;
  ValueSource material = set.material, normal = set.normal;
  if (mb.isColorOnly()) normal.kind = ValueSource::OVERALL;
  bool sendNormals = !mb.isColorOnly();
  if (material.kind == ValueSource::OVERALL)
    mb.send(0, FALSE);
  else
    mb.accessElements(FALSE, FALSE);
  if (sendNormals && normal.kind == ValueSource::OVERALL) glNormal3fv(normalAt(ne, 0).getValue());
  auto vertex = [&](int v) {
    size_t i = size_t(v);
    if (material.kind == ValueSource::PER_VERTEX) mb.send(l.material[i], TRUE);
    if (sendNormals && normal.kind == ValueSource::PER_VERTEX) glNormal3fv(normalAt(ne, l.normal[i]).getValue());
    if (texture) tb.send(clampTo(l.texCoord[i], numTex));
    glVertex3fv(ce->get3(l.coord[i]).getValue());
  };
  bool perTriangle = set.perTriangle();
  std::vector<bool> kept = keptStrips(action, set);
  AbortWatch watch(action);
  int64_t triangle = 0;
  for (size_t si = 0; si < l.polys.size() && !watch.stopped(); si++) {
    const Poly &s = l.polys[si];
    int64_t triangles = s.count > 2 ? s.count - 2 : 0;
    if (!kept[si] || s.count < 3) {
      // The triangles of a strip that is left out are still counted, which keeps face values lined
      // up for the strips after it.
      triangle += triangles;
      continue;
    }
    if (material.kind == ValueSource::PER_PART) mb.send(material.value(int64_t(si), 0, 0, 0), FALSE);
    if (sendNormals && normal.kind == ValueSource::PER_PART)
      glNormal3fv(normalAt(ne, normal.value(int64_t(si), 0, 0, 0)).getValue());
    if (!perTriangle) {
      glBegin(GL_TRIANGLE_STRIP);
      for (int v = s.first; v < s.first + s.count && !watch.next(); v++) vertex(v);
      glEnd();
      triangle += triangles;
      continue;
    }
    glBegin(GL_TRIANGLES);
    for (int t = 0; t < triangles && !watch.next(); t++, triangle++) {
      int64_t face = stripFaceValueIndex(set, triangle);
      if (material.kind == ValueSource::PER_FACE) mb.send(material.value(0, face, 0, 0), TRUE);
      if (sendNormals && normal.kind == ValueSource::PER_FACE)
        glNormal3fv(normalAt(ne, normal.value(0, face, 0, 0)).getValue());
      // Triangle t uses vertices t to t + 2 of the strip, and odd ones swap the last two to face
      // the same way: triangle 0 is 0, 1, 2 and triangle 1 is 1, 3, 2.
      int v = s.first + t;
      vertex(v);
      vertex((t & 1) ? v + 2 : v + 1);
      vertex((t & 1) ? v + 1 : v + 2);
    }
    glEnd();
  }
}

// Passes each triangle to the triangle callbacks. The last three vertices are kept in slots chosen
// by j % 3, so each step fills one slot and reuses two. All slots share one face detail, which is
// updated before every call.
void SoVertexShape::generateStrips(SoAction *action, const StripSet &set) {
  SoState *state = action->getState();
  bool picking = action->isOfType(SoRayPickAction::getClassTypeId());
  SoTextureCoordinateBundle tb(action, FALSE, !picking);
  const SoCoordinateElement *ce = SoCoordinateElement::getInstance(state);
  const SoNormalElement *ne = SoNormalElement::getInstance(state);
  const SoTextureCoordinateElement *tce = SoTextureCoordinateElement::getInstance(state);
  bool function = tb.isFunction() && !picking;
  const PolyList &l = set.strips;
  SoPrimitiveVertex pv[3];
  SoFaceDetail fd;
  fd.setNumPoints(3);
  SoPointDetail pd[3];
  for (SoPrimitiveVertex &p : pv) {
    p.setDetail(&fd);
    if (picking) p.setTextureCoords(SbVec4f(0, 0, 0, 0));
  }
  std::vector<bool> kept = keptStrips(action, set);
  int64_t triangle = 0;
  for (size_t si = 0; si < l.polys.size(); si++) {
    const Poly &s = l.polys[si];
    int64_t triangles = s.count > 2 ? s.count - 2 : 0;
    if (!kept[si] || s.count < 3) {
      triangle += triangles;
      continue;
    }
    fd.setPartIndex(long(si));
    int32_t partMaterial = set.material.value(int64_t(si), 0, 0, 0);
    int32_t partNormal = set.normal.value(int64_t(si), 0, 0, 0);
    for (int j = 0; j < s.count; j++) {
      size_t i = size_t(s.first + j);
      int slot = j % 3;
      int32_t m = set.material.kind == ValueSource::PER_PART ? partMaterial : l.material[i];
      int32_t n = set.normal.kind == ValueSource::PER_PART ? partNormal : l.normal[i];
      const SbVec3f &pt = ce->get3(l.coord[i]);
      pv[slot].setPoint(pt);
      pv[slot].setNormal(normalAt(ne, n));
      pv[slot].setMaterialIndex(m);
      if (function)
        pv[slot].setTextureCoords(tb.get(pt, pv[slot].getNormal()));
      else if (!picking)
        pv[slot].setTextureCoords(texAt(tce, l.texCoord[i]));
      pd[slot].setCoordinateIndex(l.coord[i]);
      pd[slot].setMaterialIndex(m);
      pd[slot].setNormalIndex(n);
      pd[slot].setTextureCoordIndex(function ? 0 : l.texCoord[i]);
      if (j < 2) continue;
      int64_t face = stripFaceValueIndex(set, triangle);
      // All three corners are written for each triangle, because two of them still hold the value
      // of the face before.
      for (int k = 0; k < 3; k++) {
        if (set.material.kind == ValueSource::PER_FACE) {
          int32_t fm = set.material.value(0, face, 0, 0);
          pv[k].setMaterialIndex(fm);
          pd[k].setMaterialIndex(fm);
        }
        if (set.normal.kind == ValueSource::PER_FACE) {
          int32_t fn = set.normal.value(0, face, 0, 0);
          pv[k].setNormal(normalAt(ne, fn));
          pd[k].setNormalIndex(fn);
        }
        fd.setPoint(k, &pd[k]);
      }
      switch (set.faceNumber) {
        case StripSet::TRIANGLE_INDEX:
          fd.setFaceIndex(long(triangle));
          break;
        case StripSet::VERTEX_IN_STRIP:
          // The face index is the strip position of the triangle's last vertex, so the first
          // triangle of a strip has index 2.
          fd.setFaceIndex(j);
          break;
        case StripSet::QUAD_INDEX:
          fd.setFaceIndex(long(face));
          break;
      }
      // The slots rotate, so the order depends on the parity of j. At j = 3 the slots hold
      // vertices 3, 1, 2 and the call passes 3, 2, 1; at j = 4 they hold 3, 4, 2 and go out in
      // that order. Both turn the same way as triangle 0, 1, 2.
      if (j & 1)
        invokeTriangleCallbacks(action, &pv[0], &pv[2], &pv[1]);
      else
        invokeTriangleCallbacks(action, &pv[0], &pv[1], &pv[2]);
      triangle++;
    }
  }
}

SoDetail *SoVertexShape::stripDetail(SoRayPickAction *action, const SoPrimitiveVertex *v, SoPickedPoint *pp) {
  const SoDetail *d = v->getDetail();
  if (d == nullptr || !d->isOfType(SoFaceDetail::getClassTypeId())) return nullptr;
  // The copy is needed because generateStrips reuses its local detail for the next triangle.
  SoDetail *detail = d->copy();
  SoTextureCoordinateBundle tb(action, FALSE, FALSE);
  if (tb.isFunction()) pp->setObjectTextureCoords(tb.get(pp->getObjectPoint(), pp->getObjectNormal()));
  return detail;
}

// Computes smooth normals by feeding every strip triangle to a generator of its own, then picks
// one result per strip vertex. The generator returns three normals per triangle in the order fed,
// and the second loop depends on that order.
void SoVertexShape::generateStripNormals(SoState *state, SoNormalBundle *bundle, StripSet &set, int start) {
  const PolyList &l = set.strips;
  const SoCoordinateElement *ce = SoCoordinateElement::getInstance(state);
  SoNormalGenerator gen(static_cast<int>(l.coord.size()) * 3 + 3);
  for (const Poly &s : l.polys) {
    if (!s.valid) continue;
    for (int t = 0; t + 2 < s.count; t++) {
      // Odd triangles turn the other way: their first two corners swap.
      const size_t v = size_t(s.first + t), first = (t & 1) ? v + 1 : v, second = (t & 1) ? v : v + 1;
      gen.beginPolygon();
      for (size_t k : {first, second, v + 2}) gen.polygonVertex(ce->get3(l.coord[k]), l.coord[k]);
      gen.endPolygon();
    }
  }
  gen.generate(SoCreaseAngleElement::get(state), &keptNormals);
  // Vertices of invalid or short strips keep this default, so the array still has one normal for
  // each listed vertex.
  set.generated.assign(l.coord.size(), SbVec3f(0, 0, 1));
  int base = 0;
  for (const Poly &s : l.polys) {
    // These strips gave the generator no triangles, so base must not move for them.
    if (!s.valid || s.count < 3) continue;
    for (int m = 0; m < s.count; m++) {
      // The first three vertices take the corners of the first triangle; each later one takes the
      // last corner of the triangle it completes, which the swap leaves in place. In a strip of 5,
      // vertex 3 reads base + 5 and vertex 4 reads base + 8, and the next strip starts at base +
      // 9.
      int g = m < 3 ? base + m : base + 3 * (m - 2) + 2;
      if (g < gen.getNumNormals()) set.generated[size_t(s.first + m)] = gen.getNormal(g);
    }
    base += 3 * (s.count - 2);
  }
  bundle->set(static_cast<int32_t>(set.generated.size()), set.generated.data(), start);
}
