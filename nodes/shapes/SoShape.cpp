#include "SoShape.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "SbMatrix.h"
#include "SbViewportRegion.h"
#include "SoCacheElement.h"
#include "SoCallbackAction.h"
#include "SoComplexityElement.h"
#include "SoComplexityTypeElement.h"
#include "SoCube.h"
#include "SoDebugError.h"
#include "SoDrawStyleElement.h"
#include "SoFaceDetail.h"
#include "SoGLRenderAction.h"
#include "SoGLRenderCache.h"
#include "SoGLTextureEnabledElement.h"
#include "SoGetBoundingBoxAction.h"
#include "SoLightModelElement.h"
#include "SoMaterialBindingElement.h"
#include "SoMaterialBundle.h"
#include "SoModelMatrixElement.h"
#include "SoPickStyleElement.h"
#include "SoPickedPoint.h"
#include "SoPointDetail.h"
#include "SoPrimitiveVertex.h"
#include "SoProjectionMatrixElement.h"
#include "SoRayPickAction.h"
#include "SoShapeHintsElement.h"
#include "SoState.h"
#include "SoTextureCoordinateElement.h"
#include "SoViewingMatrixElement.h"
#include "SoViewportRegionElement.h"

SO_NODE_ABSTRACT_SOURCE(SoShape);

// Everything one running primitive generation works on. Each nesting
// level (a triangle callback that generates again) has its own, so an
// inner generation never overwrites the kept vertices, the polygon buffer
// or the tessellator of the outer one.
struct SoShape::Generation {
  SoShape *shape = nullptr;
  SoAction *action = nullptr;
  TriangleShape kind = TRIANGLE_STRIP;
  SoFaceDetail *faceDetail = nullptr;
  int depth = 0;
  int vertexCount = 0;
  SoPrimitiveVertex primVerts[2];
  SoPointDetail vertDetails[2];
  std::vector<SoPrimitiveVertex> polyVerts;
  std::vector<SoPointDetail> polyDetails;
  int polyVertexCount = 0;
  GLUtriangulatorObj *tobj = nullptr;
};

namespace {
// The nesting level of primitive generation: raised while a callback
// action's primitive callbacks run.
int generationLevel = 0;
SoCube *bboxCube = nullptr;

SoCube *boundingBoxCube() {
  if (bboxCube == nullptr) {
    bboxCube = new SoCube;
    bboxCube->ref();
  }
  return bboxCube;
}

struct LevelRaise {
  LevelRaise() { generationLevel++; }
  ~LevelRaise() { generationLevel--; }
};
}  // namespace

SoShape::Generation *SoShape::tessGeneration = nullptr;

SoShape::Generation &SoShape::generation() {
  static std::vector<std::unique_ptr<Generation>> *generations = nullptr;
  if (generations == nullptr) generations = new std::vector<std::unique_ptr<Generation>>;
  while (static_cast<int>(generations->size()) <= generationLevel)
    generations->push_back(std::make_unique<Generation>());
  return *(*generations)[static_cast<size_t>(generationLevel)];
}

void SoShape::initClass() { SO_NODE_INIT_ABSTRACT_CLASS(SoShape, SoNode, "Shape"); }

SoShape::SoShape() : renderTexCoords(FALSE), renderMaterialIndex(0), renderBundle(nullptr), solidHintsPushed(FALSE) {
  SO_NODE_CONSTRUCTOR(SoShape);
}

SoShape::~SoShape() {}

SoDetail *SoShape::createTriangleDetail(SoRayPickAction *, const SoPrimitiveVertex *, const SoPrimitiveVertex *,
                                        const SoPrimitiveVertex *, SoPickedPoint *) {
  return nullptr;
}

SoDetail *SoShape::createLineSegmentDetail(SoRayPickAction *, const SoPrimitiveVertex *, const SoPrimitiveVertex *,
                                           SoPickedPoint *) {
  return nullptr;
}

SoDetail *SoShape::createPointDetail(SoRayPickAction *, const SoPrimitiveVertex *, SoPickedPoint *) { return nullptr; }

// ---- Tests and helpers ------------------------------------------------

SbBool SoShape::shouldGLRender(SoGLRenderAction *action) {
  SoState *state = action->getState();
  if (SoDrawStyleElement::get(state) == SoDrawStyleElement::INVISIBLE) return FALSE;
  if (action->handleTransparency()) return FALSE;
  if (SoComplexityTypeElement::get(state) == SoComplexityTypeElement::BOUNDING_BOX) {
    GLRenderBoundingBox(action);
    return FALSE;
  }
  return TRUE;
}

SbBool SoShape::shouldRayPick(SoRayPickAction *action) {
  switch (SoPickStyleElement::get(action->getState())) {
    case SoPickStyleElement::SHAPE:
      return TRUE;
    case SoPickStyleElement::BOUNDING_BOX:
      rayPickBoundingBox(action);
      return FALSE;
    default:
      return FALSE;
  }
}

void SoShape::beginSolidShape(SoGLRenderAction *action) {
  SoState *state = action->getState();
  solidHintsPushed = FALSE;
  if (SoDrawStyleElement::get(state) != SoDrawStyleElement::FILLED) return;
  SoShapeHintsElement::VertexOrdering ordering;
  SoShapeHintsElement::ShapeType shapeType;
  SoShapeHintsElement::FaceType faceType;
  SoShapeHintsElement::get(state, ordering, shapeType, faceType);
  if (ordering == SoShapeHintsElement::COUNTERCLOCKWISE && shapeType == SoShapeHintsElement::SOLID) return;
  state->push();
  SoShapeHintsElement::set(state, this, SoShapeHintsElement::COUNTERCLOCKWISE, SoShapeHintsElement::SOLID, faceType);
  solidHintsPushed = TRUE;
}

void SoShape::endSolidShape(SoGLRenderAction *action) {
  if (solidHintsPushed) action->getState()->pop();
  solidHintsPushed = FALSE;
}

void SoShape::computeObjectSpaceRay(SoRayPickAction *action) { action->setObjectSpace(); }

void SoShape::computeObjectSpaceRay(SoRayPickAction *action, const SbMatrix &matrix) { action->setObjectSpace(matrix); }

SbBool SoShape::shouldSendTexCoords(SoState *state) {
  return SoGLTextureEnabledElement::get(state) &&
         SoTextureCoordinateElement::getType(state) != SoTextureCoordinateElement::COORDS_TEXGEN;
}

SbBool SoShape::isMaterialPerPart(SoAction *action) {
  int32_t b = SoMaterialBindingElement::get(action->getState());
  return b == SoMaterialBindingElement::PER_PART || b == SoMaterialBindingElement::PER_PART_INDEXED;
}

void SoShape::objectSpaceRingDivisions(float c, int &sides, int &sections) {
  if (c <= 0.5f) {
    sections = 1;
    sides = static_cast<int>(c * 26.0f + 3.0f);
  } else {
    sections = static_cast<int>(c * 14.0f - 6.0f);
    sides = static_cast<int>(c * 96.0f - 32.0f);
  }
}

void SoShape::computeRingDivisions(SoAction *action, float r, float h, int &sides, int &sections) {
  float c = getComplexityValue(action);
  SoState *state = action->getState();
  if (SoComplexityTypeElement::get(state) == SoComplexityTypeElement::OBJECT_SPACE) {
    objectSpaceRingDivisions(c, sides, sections);
    return;
  }
  float m = getScreenExtent(state, SbBox3f(-r, -h, -r, r, h, r));
  // A cylinder draws about 6 triangles per side and section (body and two
  // caps).
  constexpr float maxExtent = 155.0f;
  static_assert(int(maxExtent * 0.25f + 3) * int(maxExtent * 0.2f + 1) * 6 <= maxScreenSpaceTriangles,
                "rings within the budget");
  if (c * m > maxExtent) m = maxExtent / c;
  sections = static_cast<int>(c * 0.2f * m) + 1;
  sides = static_cast<int>(c * 0.25f * m) + 3;
}

SoShape::StripEmitter::StripEmitter(SoShape *s, SoAction *a, SbBool sendNormals, SbBool sendTexCoords)
    : shape(s), action(a), gl(TRUE), normals(sendNormals), textures(sendTexCoords), function(nullptr), pv(nullptr) {}

SoShape::StripEmitter::StripEmitter(SoShape *s, SoAction *a)
    : shape(s), action(a), gl(FALSE), normals(FALSE), textures(FALSE), function(nullptr), pv(new SoPrimitiveVertex) {
  SoState *state = a->getState();
  if (SoTextureCoordinateElement::getType(state) == SoTextureCoordinateElement::COORDS_FUNCTION)
    function = SoTextureCoordinateElement::getInstance(state);
}

SoShape::StripEmitter::~StripEmitter() { delete pv; }

void SoShape::StripEmitter::begin(TriangleShape kind) {
  if (gl)
    glBegin(kind == TRIANGLE_FAN ? GL_TRIANGLE_FAN : GL_TRIANGLE_STRIP);
  else
    shape->beginShape(action, kind);
}

void SoShape::StripEmitter::end() {
  if (gl)
    glEnd();
  else
    shape->endShape();
}

void SoShape::StripEmitter::vertex(const SbVec3f &point, const SbVec3f &normal, float s, float t, float ps, float pt) {
  if (gl) {
    if (textures) glTexCoord2f(s, t);
    if (normals) glNormal3fv(normal.getValue());
    glVertex3fv(point.getValue());
    return;
  }
  pv->setPoint(point);
  pv->setNormal(normal);
  pv->setTextureCoords(function != nullptr ? function->get(point, normal) : SbVec4f(ps, pt, 0.0f, 1.0f));
  shape->shapeVertex(pv);
}

bool SoShape::KeptKey::operator==(const KeptKey &other) const {
  return std::memcmp(word, other.word, sizeof word) == 0;
}

unsigned int SoShape::keyBits(float f) {
  unsigned int bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

namespace {

struct KeptKeyHash {
  size_t operator()(const SoShape::KeptKey &key) const {
    uint64_t h = 1469598103934665603u;
    for (unsigned int w : key.word) h = (h ^ w) * 1099511628211u;
    return static_cast<size_t>(h ^ (h >> 29));
  }
};

// The lists kept by this thread's renders (a kept list is replayed by one
// thread at a time), and about how many vertices they hold. Past the bound
// the lists no render used in the last few (kRecentRenders: a world's
// frame, and what else is drawn beside it, such as a viewer's dashboard)
// are let go, and where that leaves no room, the shape is drawn directly:
// the lists a frame uses stay kept however many it would need (none is
// let go only to be made again later in the frame), and those of a
// detail no longer drawn make room for the new. (A render cache recorded
// while a kept list is drawn calls it by reference, a few bytes in its
// list, and holds it: a kept list held by a cache is not let go, and
// outlives the table where the table is cleared, until the last cache
// that holds it goes.) What they hold counts with the world's render caches: a
// list is kept only where those have room for it (caches of less value
// than those made now make room), and its shape is drawn directly where
// there is none.
class KeptLists {
 public:
  ~KeptLists() { clear(); }
  // A kept list and what holds it: the caches that call it (holds), and
  // the table while it has it (inTable). The list is let go, with its
  // bytes, once neither does.
  struct Kept {
    GLkeptListKRV *list;
    size_t bytes;
    int holds = 0;
    bool inTable = true;
  };
  static void letGo(Kept *kept) {
    glDeleteKeptListKRV(kept->list);
    SoGLRenderCache::releaseBesides(kept->bytes);
    delete kept;
  }
  // A cache lets go of a kept list it called.
  static void release(void *thing) {
    Kept *kept = static_cast<Kept *>(thing);
    if (--kept->holds == 0 && !kept->inTable) letGo(kept);
  }

  // The list kept for key, made by make where there is none yet; null, or
  // one whose list is null, where none could be kept.
  Kept *find(SoState *state, const SoShape::KeptKey &key, size_t vertices, void (*make)(void *), void *closure) {
    const uint64_t now = SoGLRenderAction::getRendersBegun();
    auto found = lists.find(key);
    if (found != lists.end()) {
      found->second.render = now;
      return found->second.kept;
    }
    if (vertices > kMaxVertices) return nullptr;
    if (held + vertices > kMaxVertices && !letGoOfUnused(now, vertices)) return nullptr;
    if (!SoGLRenderCache::makeRoom(SoGLRenderCache::listBytesOnceRun(vertices * kRecordBytesPerVertex), state))
      return nullptr;
    if (!glNewKeptListKRV()) return nullptr;
    make(closure);
    GLint records = 0;
    glGetIntegerv(GL_LIST_SIZE_KRV, &records);
    GLkeptListKRV *list = glEndKeptListKRV();
    size_t bytes = SoGLRenderCache::listBytesOnceRun(records > 0 ? size_t(records) : 0) + kEntryBytes;
    // One that holds more than its vertices promised, past what there is
    // room for, is not kept either. A shape whose list could not be kept
    // is not tried again: its entry alone stays.
    if (list != nullptr && !SoGLRenderCache::makeRoom(bytes, state)) {
      glDeleteKeptListKRV(list);
      list = nullptr;
    }
    if (list == nullptr) bytes = kEntryBytes;
    Kept *kept = new Kept{list, bytes};
    lists.emplace(key, Entry{kept, vertices, now});
    SoGLRenderCache::holdBesides(bytes);
    held += vertices;
    made++;
    return kept;
  }

 private:
  static constexpr size_t kMaxVertices = size_t(1) << 21;
  static constexpr uint64_t kRecentRenders = 4;
  // About the records of a vertex with its normal, and what an entry of
  // the table takes besides its list.
  static constexpr size_t kRecordBytesPerVertex = 32;
  static constexpr size_t kEntryBytes = 96;
  struct Entry {
    Kept *kept;
    size_t vertices;
    uint64_t render;  // the last render that used it
  };
  // Takes an entry out of the table, its list let go where no cache holds
  // it.
  void takeOut(const Entry &entry) {
    held -= entry.vertices;
    entry.kept->inTable = false;
    if (entry.kept->holds == 0) letGo(entry.kept);
  }
  // Lets go of the lists no render used in the last kRecentRenders (now
  // among them); whether vertices more fit then. (Looked for once a
  // render: later in it none more is found unused, so a world past the
  // bound pays no look through every list for each shape it draws.)
  bool letGoOfUnused(uint64_t now, size_t vertices) {
    if (lookedAt == now) return false;
    lookedAt = now;
    for (auto entry = lists.begin(); entry != lists.end();) {
      if (entry->second.render + kRecentRenders > now || entry->second.kept->holds > 0) {
        ++entry;
        continue;
      }
      takeOut(entry->second);
      entry = lists.erase(entry);
    }
    return held + vertices <= kMaxVertices;
  }

 public:
  void clear() {
    for (auto &entry : lists) takeOut(entry.second);
    lists.clear();
    held = 0;
  }
  std::unordered_map<SoShape::KeptKey, Entry, KeptKeyHash> lists;
  size_t held = 0;
  uint64_t made = 0;
  uint64_t lookedAt = ~uint64_t(0);  // the render that last looked for lists unused
};

KeptLists &keptLists() {
  static thread_local KeptLists kept;
  return kept;
}

}  // namespace

void SoShape::letGoOfKeptLists() { keptLists().clear(); }

size_t SoShape::getNumKeptLists() { return keptLists().lists.size(); }

uint64_t SoShape::getKeptListsMade() { return keptLists().made; }

SbBool SoShape::drawKept(SoState *state, const KeptKey &key, size_t vertices, void (*make)(void *), void *closure) {
  KeptLists::Kept *kept = keptLists().find(state, key, vertices, make, closure);
  if (kept == nullptr || kept->list == nullptr) return FALSE;
  // Recorded into a render cache: the cache calls the kept list, and holds
  // it. (Anywhere else, a list being compiled takes a copy.)
  const SoCacheElement *elt =
      SoGLRenderCache::anyRecording()
          ? static_cast<const SoCacheElement *>(state->getConstElement(SoCacheElement::getClassStackIndex()))
          : nullptr;
  SoGLRenderCache *cache = elt != nullptr ? static_cast<SoGLRenderCache *>(elt->getCache()) : nullptr;
  if (cache != nullptr && cache->isRecording()) {
    kept->holds++;
    cache->holdCalled(kept, KeptLists::release);
    glCallKeptListRefKRV(kept->list);
    return TRUE;
  }
  glCallKeptListKRV(kept->list);
  return TRUE;
}

void SoShape::drawRingsKept(SoAction *action, StripEmitter &out, unsigned int kind, float r, float h,
                            unsigned int parts, SbBool lit, SbBool textures, size_t corners,
                            void (*emitPlain)(SoShape *shape, SoAction *action, StripEmitter &out)) {
  int sides, sections;
  computeRingDivisions(action, r, h, sides, sections);
  drawRingsKept(action, out, kind, r, h, parts, RingsState{sides, sections, lit, textures}, corners, emitPlain);
}

SoShape::RingsState SoShape::ringsStateOf(SoGLRenderAction *action) {
  RingsState in;
  objectSpaceRingDivisions(getComplexityValue(action), in.sides, in.sections);
  SoState *state = action->getState();
  in.lit = SoLightModelElement::get(state) != SoLightModelElement::BASE_COLOR;
  in.textures = shouldSendTexCoords(state);
  return in;
}

void SoShape::drawRingsKept(SoAction *action, StripEmitter &out, unsigned int kind, float r, float h,
                            unsigned int parts, const RingsState &in, size_t corners,
                            void (*emitPlain)(SoShape *shape, SoAction *action, StripEmitter &out)) {
  const int sides = in.sides < 3 ? 3 : in.sides, sections = in.sections < 1 ? 1 : in.sections;
  const KeptKey key{{kind, static_cast<unsigned int>(sides), static_cast<unsigned int>(sections), keyBits(r),
                     keyBits(h), parts, static_cast<unsigned int>((in.lit ? 1 : 0) | (in.textures ? 2 : 0)), 0}};
  struct Make {
    SoShape *shape;
    SoAction *action;
    StripEmitter &out;
    void (*emit)(SoShape *, SoAction *, StripEmitter &);
  } make{this, action, out, emitPlain};
  if (!drawKept(
          action->getState(), key, size_t(sides + 2) * size_t(sections) * corners,
          [](void *m) {
            Make &made = *static_cast<Make *>(m);
            made.emit(made.shape, made.action, made.out);
          },
          &make))
    emitPlain(this, action, out);
}

float SoShape::getComplexityValue(SoAction *action) {
  float c = SoComplexityElement::get(action->getState());
  if (!(c > 0.0f)) return 0.0f;  // NaN too
  return c > 1.0f ? 1.0f : c;
}

void SoShape::getScreenSize(SoState *state, const SbBox3f &box, SbVec2s &rectSize) {
  SbMatrix m =
      SoModelMatrixElement::get(state) * SoViewingMatrixElement::get(state) * SoProjectionMatrixElement::get(state);
  const SbVec2s &win = SoViewportRegionElement::get(state).getWindowSize();
  const SbVec3f &lo3 = box.getMin();
  const SbVec3f &hi3 = box.getMax();
  // Extent per axis; a corner that projects to NaN makes that axis's
  // size NaN, which becomes 0.
  float lo[2] = {0, 0}, hi[2] = {0, 0};
  bool nan[2] = {false, false};
  for (int i = 0; i < 8; i++) {
    SbVec3f corner((i & 1) ? hi3[0] : lo3[0], (i & 2) ? hi3[1] : lo3[1], (i & 4) ? hi3[2] : lo3[2]);
    SbVec3f p;
    m.multVecMatrix(corner, p);
    for (int k = 0; k < 2; k++) {
      float v = p[k] * win[k];
      if (std::isnan(v)) nan[k] = true;
      if (i == 0 || v < lo[k]) lo[k] = v;
      if (i == 0 || v > hi[k]) hi[k] = v;
    }
  }
  for (int k = 0; k < 2; k++) {
    float size = (hi[k] - lo[k]) * 0.5f;
    short s;
    if (nan[k] || std::isnan(size))
      s = 0;
    else if (size > 32767.0f)
      s = 32767;
    else if (size < -32768.0f)
      s = -32768;
    else
      s = static_cast<short>(size);
    rectSize[k] = s;
  }
}

float SoShape::getScreenExtent(SoState *state, const SbBox3f &box) {
  SbVec2s size;
  getScreenSize(state, box, size);
  float m = static_cast<float>(size[0] > size[1] ? size[0] : size[1]);
  if (m < 0.0f) return 0.0f;
  return m > maxScreenSize ? maxScreenSize : m;
}

// ---- Actions ----------------------------------------------------------

void SoShape::getBoundingBox(SoGetBoundingBoxAction *action) {
  SbBox3f box;
  SbVec3f center;
  computeBBox(action, box, center);
  action->extendBy(box);
  action->setCenter(center, TRUE);
}

void SoShape::callback(SoCallbackAction *action) {
  if (action->shouldGeneratePrimitives(this)) generatePrimitives(action);
}

void SoShape::GLRender(SoGLRenderAction *action) {
  if (!shouldGLRender(action)) return;
  SoMaterialBundle bundle(action);
  renderBundle = &bundle;
  bundle.send(0, FALSE);
  renderMaterialIndex = 0;
  renderTexCoords = shouldSendTexCoords(action->getState());
  generatePrimitives(action);
  renderBundle = nullptr;
}

void SoShape::rayPick(SoRayPickAction *action) {
  if (!shouldRayPick(action)) return;
  computeObjectSpaceRay(action);
  generatePrimitives(action);
}

bool SoShape::AbortWatch::ask() { return action->abortNow() != FALSE; }

void SoShape::GLRenderVertex(const SoPrimitiveVertex *v) {
  if (renderTexCoords) glTexCoord4fv(v->getTextureCoords().getValue());
  if (v->getMaterialIndex() != renderMaterialIndex && renderBundle != nullptr) {
    renderMaterialIndex = v->getMaterialIndex();
    renderBundle->send(static_cast<int>(renderMaterialIndex), TRUE);
  }
  if (renderBundle == nullptr || !renderBundle->isColorOnly()) glNormal3fv(v->getNormal().getValue());
  glVertex3fv(v->getPoint().getValue());
}

void SoShape::GLRenderTriangle(const SoPrimitiveVertex *v1, const SoPrimitiveVertex *v2, const SoPrimitiveVertex *v3) {
  glBegin(GL_TRIANGLES);
  GLRenderVertex(v1);
  GLRenderVertex(v2);
  GLRenderVertex(v3);
  glEnd();
}

void SoShape::GLRenderLineSegment(const SoPrimitiveVertex *v1, const SoPrimitiveVertex *v2) {
  glBegin(GL_LINES);
  GLRenderVertex(v1);
  GLRenderVertex(v2);
  glEnd();
}

void SoShape::GLRenderPoint(const SoPrimitiveVertex *v) {
  glBegin(GL_POINTS);
  GLRenderVertex(v);
  glEnd();
}

void SoShape::rayPickTriangle(SoRayPickAction *action, const SoPrimitiveVertex *v1, const SoPrimitiveVertex *v2,
                              const SoPrimitiveVertex *v3) {
  SbVec3f point, w;
  SbBool front;
  if (!action->intersect(v1->getPoint(), v2->getPoint(), v3->getPoint(), point, w, front)) return;
  SoPickedPoint *pp = action->addIntersection(point);
  if (pp == nullptr) return;
  SbVec3f normal = v1->getNormal() * w[0] + v2->getNormal() * w[1] + v3->getNormal() * w[2];
  normal.normalize();
  pp->setObjectNormal(normal);
  pp->setObjectTextureCoords(v1->getTextureCoords() * w[0] + v2->getTextureCoords() * w[1] +
                             v3->getTextureCoords() * w[2]);
  const SoPrimitiveVertex *smallest = (w[0] < w[1] && w[0] < w[2]) ? v1 : (w[1] < w[2] ? v2 : v3);
  pp->setMaterialIndex(smallest->getMaterialIndex());
  SoDetail *detail = createTriangleDetail(action, v1, v2, v3, pp);
  if (detail != nullptr) pp->setDetail(detail, this);
}

void SoShape::rayPickLineSegment(SoRayPickAction *action, const SoPrimitiveVertex *v1, const SoPrimitiveVertex *v2) {
  SbVec3f point;
  if (!action->intersect(v1->getPoint(), v2->getPoint(), point)) return;
  SoPickedPoint *pp = action->addIntersection(point);
  if (pp == nullptr) return;
  float len = (v2->getPoint() - v1->getPoint()).length();
  float t = len > 0.0f ? (point - v1->getPoint()).length() / len : 0.0f;
  SbVec3f normal = v1->getNormal() * (1.0f - t) + v2->getNormal() * t;
  normal.normalize();
  pp->setObjectNormal(normal);
  pp->setObjectTextureCoords(v1->getTextureCoords() * (1.0f - t) + v2->getTextureCoords() * t);
  pp->setMaterialIndex(t < 0.5f ? v1->getMaterialIndex() : v2->getMaterialIndex());
  SoDetail *detail = createLineSegmentDetail(action, v1, v2, pp);
  if (detail != nullptr) pp->setDetail(detail, this);
}

void SoShape::rayPickPoint(SoRayPickAction *action, const SoPrimitiveVertex *v) {
  if (!action->intersect(v->getPoint())) return;
  SoPickedPoint *pp = action->addIntersection(v->getPoint());
  if (pp == nullptr) return;
  pp->setObjectNormal(v->getNormal());
  pp->setObjectTextureCoords(v->getTextureCoords());
  pp->setMaterialIndex(v->getMaterialIndex());
  SoDetail *detail = createPointDetail(action, v, pp);
  if (detail != nullptr) pp->setDetail(detail, this);
}

void SoShape::invokeTriangleCallbacks(SoAction *action, const SoPrimitiveVertex *v1, const SoPrimitiveVertex *v2,
                                      const SoPrimitiveVertex *v3) {
  if (action->isOfType(SoRayPickAction::getClassTypeId())) {
    rayPickTriangle(static_cast<SoRayPickAction *>(action), v1, v2, v3);
  } else if (action->isOfType(SoGLRenderAction::getClassTypeId())) {
    // Generated primitives go on after an abort; they are no longer drawn.
    if (!static_cast<SoGLRenderAction *>(action)->abortNow()) GLRenderTriangle(v1, v2, v3);
  } else if (action->isOfType(SoCallbackAction::getClassTypeId())) {
    LevelRaise nested;
    static_cast<SoCallbackAction *>(action)->invokeTriangleCallbacks(this, v1, v2, v3);
  }
}

void SoShape::invokeLineSegmentCallbacks(SoAction *action, const SoPrimitiveVertex *v1, const SoPrimitiveVertex *v2) {
  if (action->isOfType(SoRayPickAction::getClassTypeId())) {
    rayPickLineSegment(static_cast<SoRayPickAction *>(action), v1, v2);
  } else if (action->isOfType(SoGLRenderAction::getClassTypeId())) {
    // Generated primitives go on after an abort; they are no longer drawn.
    if (!static_cast<SoGLRenderAction *>(action)->abortNow()) GLRenderLineSegment(v1, v2);
  } else if (action->isOfType(SoCallbackAction::getClassTypeId())) {
    LevelRaise nested;
    static_cast<SoCallbackAction *>(action)->invokeLineSegmentCallbacks(this, v1, v2);
  }
}

void SoShape::invokePointCallbacks(SoAction *action, const SoPrimitiveVertex *v) {
  if (action->isOfType(SoRayPickAction::getClassTypeId())) {
    rayPickPoint(static_cast<SoRayPickAction *>(action), v);
  } else if (action->isOfType(SoGLRenderAction::getClassTypeId())) {
    // Generated primitives go on after an abort; they are no longer drawn.
    if (!static_cast<SoGLRenderAction *>(action)->abortNow()) GLRenderPoint(v);
  } else if (action->isOfType(SoCallbackAction::getClassTypeId())) {
    LevelRaise nested;
    static_cast<SoCallbackAction *>(action)->invokePointCallbacks(this, v);
  }
}

// ---- Primitive generation ---------------------------------------------

void SoShape::beginShape(SoAction *action, TriangleShape shapeType, SoFaceDetail *faceDetail) {
  Generation &g = generation();
  g.kind = shapeType;
  g.vertexCount = 0;
  g.shape = this;
  g.action = action;
  if (g.depth++ == 0) g.faceDetail = faceDetail;
  if (shapeType == POLYGON) {
    SoShapeHintsElement::VertexOrdering ordering;
    SoShapeHintsElement::ShapeType type;
    SoShapeHintsElement::FaceType faceType;
    SoShapeHintsElement::get(action->getState(), ordering, type, faceType);
    if (faceType != SoShapeHintsElement::CONVEX) {
      g.polyVertexCount = 0;
      return;
    }
    g.kind = TRIANGLE_FAN;
  }
  if (g.faceDetail != nullptr) g.faceDetail->setNumPoints(3);
}

void SoShape::shapeVertex(const SoPrimitiveVertex *v) {
  Generation &g = generation();
  switch (g.kind) {
    case TRIANGLE_STRIP:
      triangleVertex(g, v, g.vertexCount & 1);
      break;
    case TRIANGLE_FAN:
      triangleVertex(g, v, g.vertexCount == 0 ? 0 : 1);
      break;
    case TRIANGLES:
      triangleVertex(g, v, g.vertexCount == 2 ? -1 : g.vertexCount);
      if (g.vertexCount == 3) g.vertexCount = 0;
      break;
    case POLYGON: {
      size_t at = static_cast<size_t>(g.polyVertexCount);
      if (g.polyVerts.size() <= at) {
        size_t grown = g.polyVerts.empty() ? 8 : 2 * at;
        g.polyVerts.resize(grown);
        g.polyDetails.resize(grown);
      }
      g.polyVerts[at] = *v;
      if (g.faceDetail != nullptr && v->getDetail() != nullptr)
        g.polyDetails[at] = *static_cast<const SoPointDetail *>(v->getDetail());
      g.polyVertexCount++;
      break;
    }
  }
}

void SoShape::triangleVertex(Generation &g, const SoPrimitiveVertex *v, int slot) {
  if (g.faceDetail == nullptr) {
    if (g.vertexCount >= 2) invokeTriangleCallbacks(g.action, &g.primVerts[0], &g.primVerts[1], v);
    // The callbacks may have run a nested generation: that one used the
    // next level, so g and its kept vertices are still this one's.
    if (slot >= 0) g.primVerts[slot] = *v;
  } else {
    SoPrimitiveVertex copy = *v;
    copy.setDetail(g.faceDetail);
    static const SoPointDetail noPoint;
    const SoPointDetail *own =
        v->getDetail() != nullptr ? static_cast<const SoPointDetail *>(v->getDetail()) : &noPoint;
    if (g.vertexCount >= 2) {
      g.faceDetail->setPoint(0, &g.vertDetails[0]);
      g.faceDetail->setPoint(1, &g.vertDetails[1]);
      g.faceDetail->setPoint(2, own);
      invokeTriangleCallbacks(g.action, &g.primVerts[0], &g.primVerts[1], &copy);
    }
    if (slot >= 0) {
      g.primVerts[slot] = copy;
      g.vertDetails[slot] = *own;
    }
  }
  g.vertexCount++;
}

void SoShape::endShape() {
  Generation &g = generation();
  switch (g.kind) {
    case TRIANGLE_STRIP:
    case TRIANGLE_FAN:
    case TRIANGLES:
      g.vertexCount = 0;
      break;
    case POLYGON:
      if (g.polyVertexCount >= 3) tessellatePolygon(g);
      g.polyVertexCount = 0;
      break;
  }
  if (--g.depth == 0) g.faceDetail = nullptr;
}

void SoShape::tessellatePolygon(Generation &g) {
  if (g.tobj == nullptr) {
    g.tobj = gluNewTess();
    if (g.tobj == nullptr) return;
    gluTessCallback(g.tobj, GLU_BEGIN, reinterpret_cast<void (*)()>(beginCB));
    gluTessCallback(g.tobj, GLU_VERTEX, reinterpret_cast<void (*)()>(vtxCB));
    gluTessCallback(g.tobj, GLU_END, reinterpret_cast<void (*)()>(endCB));
    gluTessCallback(g.tobj, GLU_ERROR, reinterpret_cast<void (*)()>(errorCB));
  }
  // The collected vertices' details point at their own copies of the
  // point details, which stay put while the tessellator runs.
  if (g.faceDetail != nullptr)
    for (int i = 0; i < g.polyVertexCount; i++) g.polyVerts[size_t(i)].setDetail(&g.polyDetails[size_t(i)]);
  Generation *outer = tessGeneration;
  tessGeneration = &g;
  gluBeginPolygon(g.tobj);
  for (int i = 0; i < g.polyVertexCount; i++) {
    const SbVec3f &p = g.polyVerts[size_t(i)].getPoint();
    GLdouble xyz[3] = {p[0], p[1], p[2]};
    gluTessVertex(g.tobj, xyz, &g.polyVerts[size_t(i)]);
  }
  gluEndPolygon(g.tobj);
  tessGeneration = outer;
}

void SoShape::beginCB(unsigned int primType) {
  Generation *g = tessGeneration;
  if (g == nullptr) return;
  switch (primType) {
    case GL_TRIANGLES:
      g->shape->beginShape(g->action, TRIANGLES);
      break;
    case GL_TRIANGLE_STRIP:
      g->shape->beginShape(g->action, TRIANGLE_STRIP);
      break;
    case GL_TRIANGLE_FAN:
      g->shape->beginShape(g->action, TRIANGLE_FAN);
      break;
    default:
      break;
  }
}

void SoShape::vtxCB(void *vertex) {
  Generation *g = tessGeneration;
  if (g != nullptr) g->shape->shapeVertex(static_cast<const SoPrimitiveVertex *>(vertex));
}

void SoShape::endCB() {
  Generation *g = tessGeneration;
  if (g != nullptr) g->shape->endShape();
}

void SoShape::errorCB(unsigned int code) {
  SoDebugError::post("SoShape::errorCB", "GLU error: %s",
                     reinterpret_cast<const char *>(gluErrorString(static_cast<GLenum>(code))));
}

// ---- Bounding-box fallbacks -------------------------------------------

void SoShape::GLRenderBoundingBox(SoGLRenderAction *action) {
  SbBox3f box;
  SbVec3f center;
  computeBBox(action, box, center);
  boundingBoxCube()->GLRenderBoundingBox(action, box);
}

void SoShape::rayPickBoundingBox(SoRayPickAction *action) {
  SbBox3f box;
  SbVec3f center;
  computeBBox(action, box, center);
  boundingBoxCube()->rayPickBoundingBox(action, box);
}
