#include "SoVertexShape.h"

#include <GL/gl.h>

#include "SoComplexityElement.h"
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
#include "SoState.h"
#include "SoTextureCoordinateBundle.h"
#include "SoTextureCoordinateElement.h"

SO_NODE_ABSTRACT_SOURCE(SoVertexShape);

void SoVertexShape::initClass() { SO_NODE_INIT_ABSTRACT_CLASS(SoVertexShape, SoShape, "VertexShape"); }

SoVertexShape::SoVertexShape() { SO_NODE_CONSTRUCTOR(SoVertexShape); }

SoVertexShape::~SoVertexShape() {}

SbBool SoVertexShape::generateDefaultNormals(SoState *, SoNormalBundle *) { return FALSE; }

int32_t SoVertexShape::ValueSource::at(int64_t i) const {
  if (list == nullptr) return i < 0 ? 0 : (i > INT32_MAX ? INT32_MAX : static_cast<int32_t>(i));
  if (listSize <= 0) return 0;
  int32_t v = list[i < 0 ? 0 : (i >= listSize ? listSize - 1 : i)];
  return v < 0 ? 0 : v;
}

int32_t SoVertexShape::ValueSource::value(int64_t part, int64_t face, int64_t counter, int64_t position) const {
  switch (kind) {
    case PER_PART:
      return at(part);
    case PER_FACE:
      return at(face);
    case PER_VERTEX:
      return at(byPosition ? position : counter);
    default:
      return 0;
  }
}

SoVertexShape::ValueSource SoVertexShape::faceMaterialSource(int32_t binding) {
  ValueSource s;
  switch (binding) {
    case SoMaterialBindingElement::PER_PART:
    case SoMaterialBindingElement::PER_PART_INDEXED:
    case SoMaterialBindingElement::PER_FACE:
    case SoMaterialBindingElement::PER_FACE_INDEXED:
      s.kind = ValueSource::PER_FACE;
      break;
    case SoMaterialBindingElement::PER_VERTEX:
    case SoMaterialBindingElement::PER_VERTEX_INDEXED:
      s.kind = ValueSource::PER_VERTEX;
      break;
    default:
      break;
  }
  return s;
}

SoVertexShape::ValueSource SoVertexShape::lineSource(int32_t binding) {
  ValueSource s;
  switch (binding) {
    case SoMaterialBindingElement::PER_PART:
    case SoMaterialBindingElement::PER_PART_INDEXED:
      s.kind = ValueSource::PER_PART;
      break;
    case SoMaterialBindingElement::PER_FACE:
    case SoMaterialBindingElement::PER_FACE_INDEXED:
      s.kind = ValueSource::PER_FACE;
      break;
    case SoMaterialBindingElement::PER_VERTEX:
    case SoMaterialBindingElement::PER_VERTEX_INDEXED:
      s.kind = ValueSource::PER_VERTEX;
      break;
    default:
      break;
  }
  return s;
}

const SbVec3f &SoVertexShape::normalAt(const SoNormalElement *normals, int32_t i) {
  if (normals == nullptr || normals->getNum() <= 0) return SoNormalElement::getDefault();
  if (i < 0) i = 0;
  if (i >= normals->getNum()) i = normals->getNum() - 1;
  return normals->get(i);
}

namespace {
int32_t clampTo(int32_t i, int32_t num) { return i < 0 ? 0 : (i >= num ? num - 1 : i); }

// Explicit texture coordinates at a clamped index; (0, 0, 0, 1) without any.
SbVec4f texAt(const SoTextureCoordinateElement *tce, int32_t i) {
  if (tce == nullptr || tce->getNum() <= 0) return SbVec4f(0, 0, 0, 1);
  return tce->get4(clampTo(i, tce->getNum()));
}
}  // namespace

SoVertexShape::Decimation::Decimation(SoAction *action, bool first) : testFirst(first) {
  if (action->isOfType(SoRayPickAction::getClassTypeId())) return;
  float c = SoComplexityElement::get(action->getState());
  if (!(c < 0.5f)) return;
  if (c < 0.0f) c = 0.0f;
  step = static_cast<float>((0.5 - double(c)) * 1.8);
}

bool SoVertexShape::Decimation::skip() {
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
  bool texture = tb.needCoordinates() && !tb.isFunction() && numTex > 0;
  if (materialsVary)
    mb.accessElements(FALSE, FALSE);
  else
    mb.send(0, FALSE);
  if (sendNormals && !normalsVary) glNormal3fv(normalAt(ne, 0).getValue());

  Decimation dec(action, !indexedDecimation);
  GLenum open = 0;
  for (const Poly &f : faces.polys) {
    if (indexedDecimation && f.count < 3) continue;
    if (dec.skip() || !f.valid) continue;
    GLenum kind = f.count == 3 ? GL_TRIANGLES : (f.count == 4 ? GL_QUADS : GL_POLYGON);
    if (open != 0 && (kind != open || kind == GL_POLYGON)) {
      glEnd();
      open = 0;
    }
    if (materialsVary && faces.materialKind == ValueSource::PER_FACE) mb.send(faces.material[size_t(f.first)], open != 0);
    if (open == 0) {
      glBegin(kind);
      open = kind;
    }
    for (int v = f.first; v < f.first + f.count; v++) {
      if (materialsVary) mb.send(faces.material[size_t(v)], TRUE);
      if (normalsVary) glNormal3fv(normalAt(ne, faces.normal[size_t(v)]).getValue());
      if (texture) tb.send(clampTo(faces.texCoord[size_t(v)], numTex));
      glVertex3fv(ce->get3(faces.coord[size_t(v)]).getValue());
    }
  }
  if (open != 0) glEnd();
}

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
    fd.setFaceIndex(long(fi));
    fd.setPartIndex(long(fi));
    if (picking) {
      beginShape(action, POLYGON);
    } else {
      beginShape(action, POLYGON, &fd);
    }
    for (int v = f.first; v < f.first + f.count; v++) {
      size_t i = size_t(v);
      if (skipRepeats && v > f.first && faces.coord[i] == faces.coord[i - 1]) continue;
      const SbVec3f &p = ce->get3(faces.coord[i]);
      const SbVec3f &n = normalAt(ne, faces.normal[i]);
      pv.setPoint(p);
      pv.setNormal(n);
      pv.setMaterialIndex(faces.material[i]);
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
  if (function) pp->setObjectTextureCoords(tb.get(pp->getObjectPoint(), pp->getObjectNormal()));
  detail->setFaceIndex(index);
  detail->setPartIndex(index);
  return detail;
}

void SoVertexShape::generateFaceNormals(SoState *state, SoNormalBundle *bundle, const PolyList &faces, int start) {
  SoNormalGenerator *gen = bundle->getGenerator();
  if (gen == nullptr) {
    bundle->initGenerator(static_cast<int>(faces.coord.size()));
    gen = bundle->getGenerator();
  }
  const SoCoordinateElement *ce = SoCoordinateElement::getInstance(state);
  // Every listed vertex gets a normal; a face outside the coordinates is
  // fed as a degenerate polygon, which contributes no direction.
  for (const Poly &f : faces.polys) {
    gen->beginPolygon();
    for (int v = f.first; v < f.first + f.count; v++)
      gen->polygonVertex(f.valid ? ce->get3(faces.coord[size_t(v)]) : SbVec3f(0, 0, 0));
    gen->endPolygon();
  }
  bundle->generate(start);
}

// ---- Lines ------------------------------------------------------------

void SoVertexShape::renderLines(SoGLRenderAction *action, const PolyList &lines, const ValueSource &material,
                                const ValueSource &normalSource, bool wouldGenerateNormals) {
  SoState *state = action->getState();
  state->push();
  bool points = SoDrawStyleElement::get(state) == SoDrawStyleElement::POINTS;
  ValueSource normal = normalSource;
  if (SoLightModelElement::get(state) != SoLightModelElement::BASE_COLOR && wouldGenerateNormals) {
    SoLightModelElement::set(state, this, SoLightModelElement::BASE_COLOR);
    normal.kind = ValueSource::OVERALL;
  }
  bool segments = material.kind == ValueSource::PER_PART || normal.kind == ValueSource::PER_PART;
  {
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
    int64_t segment = 0;
    auto vertex = [&](int v) {
      size_t i = size_t(v);
      if (material.kind == ValueSource::PER_VERTEX) mb.send(lines.material[i], TRUE);
      if (sendNormals && normal.kind == ValueSource::PER_VERTEX) glNormal3fv(normalAt(ne, lines.normal[i]).getValue());
      if (texture) tb.send(clampTo(lines.texCoord[i], numTex));
      glVertex3fv(ce->get3(lines.coord[i]).getValue());
    };
    for (size_t li = 0; li < lines.polys.size(); li++) {
      const Poly &l = lines.polys[li];
      if (!l.valid) {
        segment += l.count > 0 ? l.count - 1 : 0;
        continue;
      }
      if (material.kind == ValueSource::PER_FACE) mb.send(material.value(0, int64_t(li), 0, 0), FALSE);
      if (sendNormals && normal.kind == ValueSource::PER_FACE)
        glNormal3fv(normalAt(ne, normal.value(0, int64_t(li), 0, 0)).getValue());
      glBegin(points ? GL_POINTS : (segments ? GL_LINES : GL_LINE_STRIP));
      if (points || !segments) {
        for (int v = l.first; v < l.first + l.count; v++) vertex(v);
      } else {
        for (int v = l.first; v + 1 < l.first + l.count; v++, segment++) {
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
      if (k == 0) continue;
      ld.setPartIndex(long(segment));
      SoPrimitiveVertex &prev = pv[(k - 1) & 1];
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

SoDetail *SoVertexShape::lineDetail(SoRayPickAction *action, const SoPrimitiveVertex *v, SoPickedPoint *pp) {
  const SoDetail *d = v->getDetail();
  if (d == nullptr || !d->isOfType(SoLineDetail::getClassTypeId())) return nullptr;
  SoLineDetail *detail = static_cast<SoLineDetail *>(d->copy());
  SoTextureCoordinateBundle tb(action, FALSE, FALSE);
  if (tb.isFunction()) pp->setObjectTextureCoords(tb.get(pp->getObjectPoint(), pp->getObjectNormal()));
  return detail;
}
