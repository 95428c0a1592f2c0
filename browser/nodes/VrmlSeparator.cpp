#include "VrmlSeparator.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "SoBoundingBoxCache.h"
#include "SoCallbackAction.h"
#include "SoCacheElement.h"
#include "SoComplexity.h"
#include "SoCone.h"
#include "SoCoordinate3.h"
#include "SoCube.h"
#include "SoCylinder.h"
#include "SoDrawStyleElement.h"
#include "SoFaceSet.h"
#include "SoIndexedFaceSet.h"
#include "SoInfo.h"
#include "SoMaterial.h"
#include "SoMaterialBinding.h"
#include "SoMatrixTransform.h"
#include "SoNormal.h"
#include "SoNormalBinding.h"
#include "SoRotation.h"
#include "SoScale.h"
#include "SoShapeHints.h"
#include "SoSphere.h"
#include "SoTransform.h"
#include "SoTranslation.h"
#include "SoAmbientColorElement.h"
#include "SoComplexityTypeElement.h"
#include "SoCullVolumeElement.h"
#include "SoCurrentGLMaterialElement.h"
#include "SoDiffuseColorElement.h"
#include "SoGLAmbientColorElement.h"
#include "SoGLDiffuseColorElement.h"
#include "SoGLEmissiveColorElement.h"
#include "SoGLLightModelElement.h"
#include "SoGLModelMatrixElement.h"
#include "SoGLPolygonStippleElement.h"
#include "SoGLShapeHintsElement.h"
#include "SoGLShininessElement.h"
#include "SoGLSpecularColorElement.h"
#include "SoLightModelElement.h"
#include "SoShapeHintsElement.h"
#include "SoShininessElement.h"
#include "SoSpecularColorElement.h"
#include "SoTransparencyElement.h"
#include "SoEmissiveColorElement.h"
#include "SoGLCacheList.h"
#include "SoGLRenderAction.h"
#include "SoGLRenderCache.h"
#include "SoGetBoundingBoxAction.h"
#include "SoLocalBBoxMatrixElement.h"
#include "SoModelMatrixElement.h"
#include "SoProjectionMatrixElement.h"
#include "SoViewingMatrixElement.h"
#include "SoPath.h"
#include "SoRayPickAction.h"
#include "SoReadBudget.h"
#include "SoState.h"
#include "SoViewportRegionElement.h"
#include "VrmlBox3f.h"

SoType VrmlSeparator::classTypeId;

namespace {
// The fewest children in a row that are drawn out of order (renderOrdered).
constexpr int kFewestOrdered = 64;
// Above 0 while children are drawn out of order, or in their order at the
// first drawing (renderOrdered): no cache is recorded (a recording draws
// what it records as it comes).
int outOfOrder = 0;
// The child of the ones drawn out of order being drawn, where the state
// they are drawn in lets drawDirectly draw it (none elsewhere); and
// whether its shapes' solid hints are sent for it (those in force are
// not). (The render drawing it: another, drawn while that one pauses,
// draws plainly.)
const VrmlSeparator *directChild = nullptr;
const SoGLRenderAction *directAction = nullptr;
bool roundHints = false;
// What the spheres, and the cones and cylinders, drawn directly find in
// the state they are drawn in.
SoSphere::FacesState roundFaces{};
SoShape::RingsState ringFaces{};
uint64_t drawnDirectly = 0;
// The child of the ones drawn out of order whose render found it not
// hidden as it was about to be traversed (renderOrdered), so that its
// render does not test it again.
const VrmlSeparator *testedSeen = nullptr;
// The last separator whose render found it hidden (drawRunChild asks
// whether the child it traversed was).
const VrmlSeparator *lastHidden = nullptr;
// Whether the spheres' solid hints were sent and stand in GL in place of
// the hints in force: sent once for the rounds drawn directly one after
// another, they are sent back (leaveRounds) before anything else is
// drawn, and as the drawing out of order ends.
bool solidHintsSent = false;
// The material the last child drawn directly sent (GL holds it until
// anything else is drawn: known), so that the next sends only what
// differs from it.
struct RoundMaterial {
  float diffuse[3], ambient[3], specular[3], emissive[3], shininess;
};
RoundMaterial lastRound;
bool lastRoundKnown = false;
// Before anything but a round drawn directly is drawn, and as the drawing
// out of order ends: the hints in force sent back where the spheres'
// stand, and the rounds' material forgotten.
void leaveRounds(SoState *state) {
  lastRoundKnown = false;
  if (!solidHintsSent) return;
  solidHintsSent = false;
  SoGLShapeHintsElement::resend(state);
}
// Whether the three floats at a are the bits of c.
bool sameColor(const float *a, const SbColor &c) { return std::memcmp(a, c.getValue(), 3 * sizeof(float)) == 0; }
}  // namespace
int VrmlSeparator::cullBits = 7;
int VrmlSeparator::forcePickTraversal = 0;

void VrmlSeparator::initClass() {
  classTypeId = SoType::createType(SoSeparator::getClassTypeId(), "Separator", createInstance,
                                   static_cast<short>(nextActionMethodIndex++));
  SoType::overrideType(SoSeparator::getClassTypeId(), createInstance);
}

VrmlSeparator::VrmlSeparator() = default;

VrmlSeparator::VrmlSeparator(int nChildren) : SoSeparator(nChildren) {}

// The children drawn out of order (renderOrdered).
struct VrmlSeparator::Ordered {
  struct Group {
    SbBox3f box;
    int first, count;  // in items
    // The render (numbered as `drawing`) that last drew one of its
    // children: the render after it draws them without the group's own
    // box test (it mostly finds what is drawn seen again; where it would
    // find the box hidden, each child's own test finds it so).
    uint32_t drew;
  };
  int first = 0, count = 0;      // the children drawn out of order
  std::vector<int> items;        // their indices, group by group
  std::vector<SbVec3f> centres;  // the centres of their boxes, as items
  std::vector<Group> groups;
  // The groups kWider at a time (neighbours: groups follow one another
  // along the curve), each with the box about them and what the render
  // numbered `tested` found of it.
  struct Wider {
    SbBox3f box;
    uint32_t tested;
    bool hidden;
  };
  std::vector<Wider> wider;
  uint32_t drawing = 0;                    // the renders out of order, numbered
  SoBoundingBoxCache *madeFrom = nullptr;  // the box cache they were made with (held)
  bool made = false;                       // the groups are made (at the render after the first)
  bool tried = false;                      // they were drawn in a scope
  bool clean = false;                      // the last drawing was all kept in order
  // Renders left that draw them plainly, after drawings in their order
  // that the GL could not keep (`failed` of them in a row), or after
  // drawings out of it that it could not keep (`failedOut` of them since
  // one it kept): a world that draws what it cannot keep pays for trying
  // seldom.
  int rest = 0, failed = 0, failedOut = 0;
  // Renders left that draw them in their order outside a scope
  // (drawRunPlainly), after drawings out of it that passed few over
  // (`unpaid` of them in a row): where nearly all are seen (a world of
  // shapes side by side), drawing them nearest first only costs.
  int plain = 0, unpaid = 0;
  std::vector<std::pair<float, int>> order;
  ~Ordered() {
    if (madeFrom != nullptr) madeFrom->unref();
  }
};

VrmlSeparator::~VrmlSeparator() {
  delete ordered;
  if (ballFrom != nullptr) ballFrom->unref();
}

void VrmlSeparator::deleteCacheList() {
  delete cacheList;
  cacheList = new SoGLCacheList(getNumRenderCaches());
}

void VrmlSeparator::GLRender(SoGLRenderAction *action) {
  SoState *state = action->getState();
  const SoEmissiveColorElement *emissive = SoEmissiveColorElement::getInstance(state);
  bool forced = emissive != nullptr && emissive->isOverridden();

  int last = 0;
  TraversalCode code = getTraversalCode(action, last);
  if (code == NONE) return;
  bool cacheOpen = SoCacheElement::anyOpen(state);
  bool wanted = code == ALL_CHILDREN && renderCaching.getValue() != OFF && !cacheOpen && !forced;
  bool canCache = wanted && !cachingDeferred && outOfOrder == 0 && !holdsRun();
  bool canCall = code == ALL_CHILDREN;
  // No enclosing separator may keep a recording made in the highlight colour.
  if (forced && cacheOpen) SoCacheElement::invalidate(state);

  bool culling = renderCulling.getValue() == ON;
  int savedBits = cullBits;
  if (culling && cullBits != 0 && cullTest(action)) {
    cullBits = savedBits;
    return;
  }
  // (Not while a cache is recorded: the recording would lack what it
  // passed over. Whatever its culling: one hidden draws nothing.)
  const bool tested = this == testedSeen && action == directAction;
  if (code == ALL_CHILDREN && !cacheOpen && !forced && !tested && hiddenTest(action)) {
    lastHidden = this;
    if (culling) cullBits = savedBits;
    return;
  }

  // A child of those drawn out of order is drawn directly where it can be
  // (a cache of its own, which draws the same, is not called); anything
  // else is drawn with the hints and material in force.  (While children
  // are drawn directly, nothing records a cache: canCache is false.)
  const bool direct = this == directChild && action == directAction;
  state->push();
  if (!canCache) {
    const bool drewDirectly = direct && drawDirectly(action);
    bool called = false;
    if (!drewDirectly) {
      leaveRounds(state);
      called = canCall && getCacheList()->call(action);
      if (!called) {
        if (code == PATH_CHILDREN)
          children->traverse(action, 0, last);
        else if (cacheOpen || forced)
          SoGroup::GLRender(action);
        else
          renderChildren(action);
      }
    }
    // Drawn whole without a cache of its own: the children's caches
    // stand, and a recording of this one calls them. Ended inside, it
    // waits for them.
    if (!called && wanted) cachingDeferred = action->hasTerminated() || cutShort >= 2;
    state->pop();
  } else if (getCacheList()->call(action)) {
    state->pop();
  } else {
    cacheList->open(action, renderCaching.getValue() == AUTO);
    SoGLRenderCache *recording = nullptr;
    if (SoCacheElement::anyOpen(state)) {
      const SoCacheElement *elt =
          static_cast<const SoCacheElement *>(state->getConstElement(SoCacheElement::getClassStackIndex()));
      recording = static_cast<SoGLRenderCache *>(elt->getCache());
      recording->ref();
    }
    try {
      if (recording != nullptr)
        SoGroup::GLRender(action);
      else
        renderChildren(action);
    } catch (...) {
      // Left by an exception (memory that ran out): what it recorded goes,
      // and the recording is let go.
      SoGLRenderCache::dropOpenCache(state);
      cacheList->close(action);
      if (recording != nullptr) recording->unref(state);
      throw;
    }
    state->pop();
    cacheList->close(action);
    // A render ended inside it (or a list stopped for its size) leaves
    // no whole recording: the children record theirs first.
    if (action->hasTerminated() || (recording != nullptr && !recording->isClosed())) {
      cachingDeferred = TRUE;
      if (recording != nullptr && cutShort < 2) cutShort++;
    }
    if (recording != nullptr) recording->unref(state);
  }
  if (culling) cullBits = savedBits;
}

SbBool VrmlSeparator::cullTest(SoGLRenderAction *action) {
  SoState *state = action->getState();
  SbViewVolume volume;
  if (!SoCullVolumeElement::get(state, volume)) return FALSE;
  SbBox3f box;
  if (bboxCache != nullptr && bboxCache->isValid(state)) {
    box = bboxCache->getBox().project();
    box.transform(SoModelMatrixElement::get(state));
  } else {
    SoGetBoundingBoxAction bba(SoViewportRegionElement::get(state));
    SoPath *path = action->getCurPath()->copy();
    path->ref();
    bba.apply(path);
    path->unref();
    box = bba.getBoundingBox();
  }
  if (box.isEmpty()) return FALSE;
  return VrmlBox3f(box).outside(volume.getMatrix(), cullBits);
}

namespace {
// Whether a node of a type other than a separator or group only draws
// solid shapes, inside the bounding box its bounding-box action finds, and
// sets no state beyond the separator above it: shapes of faces, their
// coordinates, normals, materials and hints, and transforms. (Those a
// molecule's atoms hold first.)
bool drawsOnlyLeaf(const SoType type) {
  static const SoType kinds[] = {SoMaterial::getClassTypeId(),
                                 SoTranslation::getClassTypeId(),
                                 SoSphere::getClassTypeId(),
                                 SoCylinder::getClassTypeId(),
                                 SoRotation::getClassTypeId(),
                                 SoTransform::getClassTypeId(),
                                 SoCone::getClassTypeId(),
                                 SoCube::getClassTypeId(),
                                 SoMaterialBinding::getClassTypeId(),
                                 SoNormal::getClassTypeId(),
                                 SoNormalBinding::getClassTypeId(),
                                 SoShapeHints::getClassTypeId(),
                                 SoComplexity::getClassTypeId(),
                                 SoCoordinate3::getClassTypeId(),
                                 SoInfo::getClassTypeId(),
                                 SoScale::getClassTypeId(),
                                 SoMatrixTransform::getClassTypeId(),
                                 SoFaceSet::getClassTypeId(),
                                 SoIndexedFaceSet::getClassTypeId()};
  for (const SoType &kind : kinds)
    if (type == kind) return true;
  return false;
}

// Whether a separator's children are one sphere and what only colours,
// moves or turns it (no scale: its box, about its centre, then holds the
// ball of its smallest side).
bool roundOnly(const SoNode *node) {
  static const SoType kinds[] = {SoMaterial::getClassTypeId(),      SoMaterialBinding::getClassTypeId(),
                                 SoNormalBinding::getClassTypeId(), SoShapeHints::getClassTypeId(),
                                 SoComplexity::getClassTypeId(),    SoInfo::getClassTypeId(),
                                 SoTranslation::getClassTypeId(),   SoRotation::getClassTypeId()};
  const SoChildList *children = node->getChildren();
  int spheres = 0;
  for (int i = 0; children != nullptr && i < children->getLength(); i++) {
    const SoType type = (*children)[i]->getTypeId();
    if (type == SoSphere::getClassTypeId()) {
      spheres++;
      continue;
    }
    // (A transform that scales nothing only moves and turns.)
    if (type == SoTransform::getClassTypeId()) {
      if (static_cast<const SoTransform *>((*children)[i])->scaleFactor.getValue() != SbVec3f(1.0f, 1.0f, 1.0f))
        return false;
      continue;
    }
    bool known = false;
    for (const SoType &kind : kinds) known = known || type == kind;
    if (!known) return false;
  }
  return spheres == 1;
}

// What drawDirectly draws of a child, each node of its children in turn.
enum class DirectKind { MATERIAL, MOVE, SPHERE, RINGS, NONE };
DirectKind directKindOf(const SoNode *node) {
  const SoType type = node->getTypeId();
  if (type == SoMaterial::getClassTypeId()) return DirectKind::MATERIAL;
  if (type == SoTranslation::getClassTypeId() || type == SoRotation::getClassTypeId() ||
      type == SoScale::getClassTypeId() || type == SoTransform::getClassTypeId())
    return DirectKind::MOVE;
  if (type == SoSphere::getClassTypeId()) return DirectKind::SPHERE;
  if (type == SoCylinder::getClassTypeId() || type == SoCone::getClassTypeId()) return DirectKind::RINGS;
  return DirectKind::NONE;
}

// Whether a cone or cylinder is drawn whole (its render then draws it
// solid, as a sphere).
bool drawnWhole(const SoNode *node) {
  if (node->getTypeId() == SoCylinder::getClassTypeId()) {
    const SoSFBitMask &parts = static_cast<const SoCylinder *>(node)->parts;
    return parts.isIgnored() || parts.getValue() == SoCylinder::ALL;
  }
  const SoSFBitMask &parts = static_cast<const SoCone *>(node)->parts;
  return parts.isIgnored() || parts.getValue() == SoCone::ALL;
}

// Whether a separator's children are what drawDirectly draws: one
// material, of one value each (the level it sets holds them, none of the
// one in force) and none transparent, before any shape; moves, turns and
// scales; at least one shape, each a sphere or a cone or cylinder drawn
// whole; none of them an override. (Of one value, the material is the
// same for every part, whatever the binding.)
bool directForm(const SoNode *node) {
  const SoChildList *children = node->getChildren();
  const SoMaterial *material = nullptr;
  int shapes = 0;
  for (int i = 0; children != nullptr && i < children->getLength(); i++) {
    const SoNode *child = (*children)[i];
    if (child->isOverride()) return false;
    switch (directKindOf(child)) {
      case DirectKind::MATERIAL:
        if (material != nullptr || shapes > 0) return false;
        material = static_cast<const SoMaterial *>(child);
        break;
      case DirectKind::MOVE:
        break;
      case DirectKind::SPHERE:
        shapes++;
        break;
      case DirectKind::RINGS:
        if (!drawnWhole(child)) return false;
        shapes++;
        break;
      case DirectKind::NONE:
        return false;
    }
  }
  if (material == nullptr || shapes == 0) return false;
  const SoMField *fields[] = {&material->ambientColor,  &material->diffuseColor, &material->specularColor,
                              &material->emissiveColor, &material->shininess,    &material->transparency};
  for (const SoMField *field : fields)
    if (field->isIgnored() || field->getNum() != 1) return false;
  return material->transparency[0] == 0.0f;
}
}  // namespace

bool VrmlSeparator::drawsOnly(SoNode *node) {
  const SoType type = node->getTypeId();
  if (type == classTypeId) return static_cast<VrmlSeparator *>(node)->contentsNow() != OTHER;
  if (type == SoGroup::getClassTypeId()) return childrenDrawOnly(node->getChildren());
  return drawsOnlyLeaf(type);
}

bool VrmlSeparator::childrenDrawOnly(const SoChildList *list) {
  for (int i = 0; list != nullptr && i < list->getLength(); i++)
    if (!drawsOnly((*list)[i])) return false;
  return true;
}

VrmlSeparator::Contents VrmlSeparator::contentsNow() {
  if (contents == UNKNOWN) {
    contents = !childrenDrawOnly(children) ? OTHER : roundOnly(this) ? ROUND : DRAWS_ONLY;
    direct = contents != OTHER && directForm(this);
  }
  return contents;
}

SbBool VrmlSeparator::holdsRun() {
  if (runs == RUNS_UNKNOWN) runs = runIn(children) ? HOLDS_RUN : NO_RUN;
  return runs == HOLDS_RUN;
}

SbBool VrmlSeparator::runIn(const SoChildList *list) {
  int inRow = 0;
  for (int i = 0; list != nullptr && i < list->getLength(); i++) {
    SoNode *node = (*list)[i];
    const SoType type = node->getTypeId();
    if (type == classTypeId) {
      VrmlSeparator *child = static_cast<VrmlSeparator *>(node);
      inRow = child->contentsNow() == OTHER ? 0 : inRow + 1;
      if (inRow >= kFewestOrdered || child->holdsRun()) return TRUE;
      continue;
    }
    inRow = 0;
    if (type == SoGroup::getClassTypeId() && runIn(node->getChildren())) return TRUE;
  }
  return FALSE;
}

SbBool VrmlSeparator::hiddenTest(SoGLRenderAction *action) {
  const Contents kind = contentsNow();
  if (kind == OTHER || bboxCache == nullptr) return FALSE;
  SoState *state = action->getState();
  // Lines and points may reach past the box by their width.
  if (SoDrawStyleElement::get(state) != SoDrawStyleElement::FILLED || !bboxCache->isValid(state)) return FALSE;
  if (kind == ROUND) {
    // (The sphere's vertices lie on it, its faces inside it.)
    if (ballFrom != bboxCache) {
      bboxCache->ref();
      if (ballFrom != nullptr) ballFrom->unref();
      ballFrom = bboxCache;
      const SbBox3f box = bboxCache->getBox().project();
      const SbVec3f &low = box.getMin(), &high = box.getMax(), centre = box.getCenter();
      ball[0] = centre[0];
      ball[1] = centre[1];
      ball[2] = centre[2];
      ball[3] = box.isEmpty() ? -1.0f : 0.5f * std::min({high[0] - low[0], high[1] - low[1], high[2] - low[2]});
    }
    return ball[3] >= 0.0f && glBallHiddenKRV(ball, ball[3]);
  }
  const SbBox3f box = bboxCache->getBox().project();
  if (box.isEmpty()) return FALSE;
  const SbVec3f &low = box.getMin(), &high = box.getMax();
  const GLfloat lowest[3] = {low[0], low[1], low[2]}, highest[3] = {high[0], high[1], high[2]};
  return glBoxHiddenKRV(lowest, highest);
}

void VrmlSeparator::notify(SoNotList *list) {
  contents = UNKNOWN;
  runs = RUNS_UNKNOWN;
  SoSeparator::notify(list);
  // (What is drawn out of order stands while the box stands: a camera
  // moved among the children changes neither.)
  if (ordered != nullptr && ordered->madeFrom != bboxCache) {
    delete ordered;
    ordered = nullptr;
  }
}

// ---- Children drawn out of order
//
// A world of many small solid shapes, each under a separator of its own (a
// molecule's atoms), drawn in its order stores most of its pixels only for
// nearer shapes to store them again, and finds few of its separators
// hidden. Drawn nearest first, most of the farther ones are found hidden
// before they are drawn: their separators are passed over. The children
// that may be drawn so are a run of at least kFewestOrdered separators
// whose contents only draw solid shapes inside their boxes (hiddenTest's
// rule), each with a valid box; they are grouped by where they lie, and
// each group, in the order of its nearest depth, is passed over whole
// where the GL finds its box hidden, else drawn nearest first (a group
// one of whose children the last render drew, without the test of its
// box). The first group of kWider neighbours found hidden in a render
// asks for the box about them all: found hidden too, the rest of them are
// passed over without their own. A child whose own test finds it hidden
// is passed over without its traversal; one found seen that drawDirectly
// may draw is drawn so, without it too.
//
// The GL keeps the picture the children's order gives (glBeginOrderKRV: a
// depth equal to the one stored passes where the child that stored it
// comes before) for what it can draw so, and says where something was
// drawn otherwise. A render draws them out of order only where the last
// drawing found all drawn so; else it draws them in their order, which
// tells the next one. Where two drawings in a row in their order, with
// the children recording their caches, find that the GL could not keep
// it, the next few renders draw them plainly (more each time it finds so
// again). Where a drawing out of their order finds it so, they are drawn
// again in their order over it, which leaves their order's picture, and
// the next few renders draw them plainly (more each time a drawing out of
// their order finds so). Renders in which a group reaches across the edge
// of the view (its shapes would be clipped, which the GL does not keep in
// order) draw them plainly. A world's first picture is drawn plainly, the
// groups made at the render after it.
namespace {
// A drawing out of their order pays where it passes over at least one in
// kPaysShare of them.
constexpr int kPaysShare = 16;
// A scope is open (none is opened inside it).
bool scopeOpen = false;
constexpr int kGroupSize = 8;
// Groups a box about their neighbours is kept for.
constexpr size_t kWider = 16;

// Bits of v (below 1024) spread to every third bit.
uint32_t spread(uint32_t v) {
  v = (v | (v << 16)) & 0x030000FFu;
  v = (v | (v << 8)) & 0x0300F00Fu;
  v = (v | (v << 4)) & 0x030C30C3u;
  v = (v | (v << 2)) & 0x09249249u;
  return v;
}

// Where a box lies in the view of m (object to clip coordinates): the
// least window depth of its corners (-1 .. 1) where every corner is
// inside the view; whether it is (`inside`), or wholly beyond one plane.
struct Seen {
  float nearest = 1.0f;
  bool inside = true, beyond = false;
};
// The clip coordinates q of the point p under m (points are row vectors).
[[gnu::always_inline]] inline void clipOf(const float p[3], const SbMatrix &m, float q[4]) {
  for (int k = 0; k < 4; k++) q[k] = p[0] * m[0][k] + p[1] * m[1][k] + p[2] * m[2][k] + m[3][k];
}
// Four floats side by side (each lane's value that of the same scalar
// step), and the mask of a comparison of two.
typedef float Floats4 __attribute__((vector_size(16)));
typedef int32_t Mask4 __attribute__((vector_size(16)));
Seen seenIn(const SbBox3f &box, const SbMatrix &m) {
  Seen seen;
  const SbVec3f &lo = box.getMin(), &hi = box.getMax();
  // Each corner's clip coordinates as clipOf sums them, the products and
  // the partial sums corners have alike formed once.
  const auto row = [&m](int r) { return Floats4{m[r][0], m[r][1], m[r][2], m[r][3]}; };
  const Floats4 m0 = row(0), m1 = row(1), m2 = row(2), m3 = row(3);
  const Floats4 x[2] = {lo[0] * m0, hi[0] * m0}, y[2] = {lo[1] * m1, hi[1] * m1}, z[2] = {lo[2] * m2, hi[2] * m2};
  const Floats4 xy[4] = {x[0] + y[0], x[1] + y[0], x[0] + y[1], x[1] + y[1]};
  // For each of x, y and z: whether every corner is beyond the plane at
  // +w (not below it), and beyond the one at -w; whether each lies inside
  // all six with a margin for the GL's own test of a shape drawn out of
  // order, at a positive w.
  Mask4 beyondHigh = {-1, -1, -1, 0}, beyondLow = {-1, -1, -1, 0}, within = {-1, -1, -1, -1};
  const Floats4 none = {0.0f, 0.0f, 0.0f, 0.0f};
  float depth[8], w[8];
  for (int c = 0; c < 8; c++) {
    const Floats4 q = (xy[c & 3] + z[c >> 2]) + m3;
    const Floats4 qw = __builtin_shufflevector(q, q, 3, 3, 3, 3);
    beyondHigh &= ~(q < qw);
    beyondLow &= ~(q > -qw);
    const Floats4 room = qw * 0.999f;
    within &= (q < room) & (-q < room) & (qw > none);
    depth[c] = q[2];
    w[c] = q[3];
  }
  const bool inside = (within[0] & within[1] & within[2]) != 0;
  seen.inside = inside;
  if (inside)
    for (int c = 0; c < 8; c++) seen.nearest = std::min(seen.nearest, depth[c] / w[c]);
  const Mask4 beyond = beyondHigh | beyondLow;
  seen.beyond = (beyond[0] | beyond[1] | beyond[2]) != 0;
  return seen;
}
}  // namespace

namespace {
// Whether the children drawn out of order may be drawn by drawDirectly in
// the state they are drawn in: screen-door transparency (a shape's own
// is then not looked at); filled faces, lit, of RGB colours, of
// object-space complexity; and no element their materials, moves and
// shapes set held by an override.
bool childrenMayBeDirect(SoGLRenderAction *action) {
  SoState *state = action->getState();
  if (action->getTransparencyType() != SoGLRenderAction::SCREEN_STIPPLE ||
      SoDrawStyleElement::get(state) != SoDrawStyleElement::FILLED ||
      SoLightModelElement::get(state) != SoLightModelElement::PHONG || SoGLLightModelElement::isColorIndex(state) ||
      SoComplexityTypeElement::get(state) != SoComplexityTypeElement::OBJECT_SPACE)
    return false;
  const int set[] = {SoAmbientColorElement::getClassStackIndex(),     SoDiffuseColorElement::getClassStackIndex(),
                     SoSpecularColorElement::getClassStackIndex(),    SoEmissiveColorElement::getClassStackIndex(),
                     SoShininessElement::getClassStackIndex(),        SoTransparencyElement::getClassStackIndex(),
                     SoModelMatrixElement::getClassStackIndex(),      SoShapeHintsElement::getClassStackIndex(),
                     SoCurrentGLMaterialElement::getClassStackIndex()};
  for (int index : set) {
    const SoElement *elt = state->getConstElement(index);
    if (elt == nullptr || elt->isOverridden()) return false;
  }
  return true;
}

// Sets the drawing of children directly up for the state they are drawn
// in, where it lets them be (childrenMayBeDirect); whether it does.
bool beginDirect(SoGLRenderAction *action) {
  if (!childrenMayBeDirect(action)) return false;
  SoState *state = action->getState();
  directAction = action;
  lastRoundKnown = false;
  SoShapeHintsElement::VertexOrdering ordering;
  SoShapeHintsElement::ShapeType shapeType;
  SoShapeHintsElement::FaceType faceType;
  SoShapeHintsElement::get(state, ordering, shapeType, faceType);
  roundHints = !(ordering == SoShapeHintsElement::COUNTERCLOCKWISE && shapeType == SoShapeHintsElement::SOLID);
  roundFaces = SoSphere::facesStateOf(action);
  ringFaces = SoShape::ringsStateOf(action);
  return true;
}

// Ends it: the hints in force sent back where the shapes' stand.
void endDirect(SoState *state) {
  directChild = nullptr;
  directAction = nullptr;
  leaveRounds(state);
}

template <class E>
E *writable(const SoElement *elt) {
  return const_cast<E *>(static_cast<const E *>(elt));
}
}  // namespace

namespace {
// What the material's render sends for the shapes after it (each colour a
// level of its own forgot it had sent), but what the last child drawn
// directly sent, which GL holds; whether that was known.
bool sendDirectMaterial(SoState *state, const SoMaterial *material) {
  // (The screen door's pattern of no transparency, on a level of the
  // separator's as the material's send makes it where GL holds another.)
  if (SoGLPolygonStippleElement::get(state)) SoGLPolygonStippleElement::setTransparency(state, 0.0f);
  const SbColor &diffuse = material->diffuseColor[0], &ambient = material->ambientColor[0],
                &specular = material->specularColor[0], &emissive = material->emissiveColor[0];
  const float shininess = material->shininess[0];
  const bool known = lastRoundKnown;
  if (!known || !sameColor(lastRound.diffuse, diffuse))
    SoGLDiffuseColorElement::sendColor(diffuse, material->transparency[0]);
  if (!known || !sameColor(lastRound.ambient, ambient)) SoGLAmbientColorElement::sendColor(ambient);
  if (!known || !sameColor(lastRound.specular, specular)) SoGLSpecularColorElement::sendColor(specular);
  if (!known || !sameColor(lastRound.emissive, emissive)) SoGLEmissiveColorElement::sendColor(emissive);
  if (!known || std::memcmp(&lastRound.shininess, &shininess, sizeof shininess) != 0)
    SoGLShininessElement::sendOver(state, shininess);
  std::memcpy(lastRound.diffuse, diffuse.getValue(), sizeof lastRound.diffuse);
  std::memcpy(lastRound.ambient, ambient.getValue(), sizeof lastRound.ambient);
  std::memcpy(lastRound.specular, specular.getValue(), sizeof lastRound.specular);
  std::memcpy(lastRound.emissive, emissive.getValue(), sizeof lastRound.emissive);
  lastRound.shininess = shininess;
  lastRoundKnown = true;
  return known;
}

// The material elements made to forget what GL holds, after the first
// child drawn directly since anything else was drawn: until then, the
// children's sends leave them be (nothing else is drawn in between).
void forgetDirectMaterial(SoState *state) {
  writable<SoGLAmbientColorElement>(SoAmbientColorElement::getInstance(state))->reset();
  writable<SoGLDiffuseColorElement>(SoDiffuseColorElement::getInstance(state))->reset();
  writable<SoGLSpecularColorElement>(SoSpecularColorElement::getInstance(state))->reset();
  writable<SoGLEmissiveColorElement>(SoEmissiveColorElement::getInstance(state))->reset();
  SoCurrentGLMaterialElement::forget(state);
}

// What a move, turn or scale's render sends to GL, in the order its
// render sends it (only what it sets: a field ignored, or of its default,
// sends nothing); GL's matrix pushed before the first of a child's (as the
// model matrix's level is).
void sendMove(const SoNode *node, bool &pushed) {
  const auto push = [&pushed] {
    if (!pushed) glPushMatrix();
    pushed = true;
  };
  // (A field is set as a transformation's render finds it: not ignored, not
  // of its default.)
  const auto set = [](const SoField &field) { return !field.isIgnored() && !field.isDefault(); };
  const SoType type = node->getTypeId();
  if (type == SoTranslation::getClassTypeId()) {
    const SoSFVec3f &t = static_cast<const SoTranslation *>(node)->translation;
    if (set(t)) push(), SoGLModelMatrixElement::sendTranslation(t.getValue());
  } else if (type == SoRotation::getClassTypeId()) {
    const SoSFRotation &r = static_cast<const SoRotation *>(node)->rotation;
    if (set(r)) push(), SoGLModelMatrixElement::sendRotation(r.getValue());
  } else if (type == SoScale::getClassTypeId()) {
    const SoSFVec3f &f = static_cast<const SoScale *>(node)->scaleFactor;
    if (set(f)) push(), SoGLModelMatrixElement::sendScale(f.getValue());
  } else {
    const SoTransform *t = static_cast<const SoTransform *>(node);
    if (set(t->translation)) push(), SoGLModelMatrixElement::sendTranslation(t->translation.getValue());
    if (set(t->center)) push(), SoGLModelMatrixElement::sendTranslation(t->center.getValue());
    if (set(t->rotation)) push(), SoGLModelMatrixElement::sendRotation(t->rotation.getValue());
    if (set(t->scaleFactor)) {
      const bool oriented = set(t->scaleOrientation);
      push();
      if (oriented) SoGLModelMatrixElement::sendRotation(t->scaleOrientation.getValue());
      SoGLModelMatrixElement::sendScale(t->scaleFactor.getValue());
      if (oriented) SoGLModelMatrixElement::sendRotation(t->scaleOrientation.getValue().inverse());
    }
    if (set(t->center)) push(), SoGLModelMatrixElement::sendTranslation(-t->center.getValue());
  }
}
}  // namespace

SbBool VrmlSeparator::drawDirectly(SoGLRenderAction *action) {
  contentsNow();
  if (!direct) return FALSE;
  SoState *state = action->getState();
  const SoMaterial *material = nullptr;
  const int n = children->getLength();
  for (int i = 0; material == nullptr; i++)
    if (directKindOf((*children)[i]) == DirectKind::MATERIAL)
      material = static_cast<const SoMaterial *>((*children)[i]);
  const bool known = sendDirectMaterial(state, material);
  if (roundHints && !solidHintsSent) {
    SoGLShapeHintsElement::sendSolid(state);
    solidHintsSent = true;
  }
  bool pushed = false;
  for (int i = 0; i < n; i++) {
    SoNode *node = (*children)[i];
    switch (directKindOf(node)) {
      case DirectKind::MOVE:
        sendMove(node, pushed);
        break;
      case DirectKind::SPHERE:
        static_cast<SoSphere *>(node)->GLRenderFaces(action, TRUE, roundFaces);
        break;
      case DirectKind::RINGS:
        if (node->getTypeId() == SoCylinder::getClassTypeId())
          static_cast<SoCylinder *>(node)->GLRenderFaces(action, ringFaces);
        else
          static_cast<SoCone *>(node)->GLRenderFaces(action, ringFaces);
        break;
      default:
        break;
    }
  }
  if (pushed) glPopMatrix();
  // (Where the last child's were, the elements have forgotten already.)
  if (!known) forgetDirectMaterial(state);
  drawnDirectly++;
  return TRUE;
}

uint64_t VrmlSeparator::getDrawnDirectly() { return drawnDirectly; }

SbBool VrmlSeparator::renderTestedDirectly(SoGLRenderAction *action) {
  // (Its render would be passed over once the render is ended: so is it.)
  if (action->abortNow()) return TRUE;
  SoState *state = action->getState();
  state->push();
  if (!drawDirectly(action)) {
    state->pop();
    return FALSE;
  }
  // Drawn whole without a cache of its own, as in GLRender.
  if (renderCaching.getValue() != OFF) cachingDeferred = action->hasTerminated() || cutShort >= 2;
  state->pop();
  return TRUE;
}

// (Inline: its callers draw every child of the run through it.)
[[gnu::always_inline]] inline bool VrmlSeparator::drawRunChild(SoGLRenderAction *action, int child, bool direct,
                                                               bool passOver, bool test) {
  VrmlSeparator *node = static_cast<VrmlSeparator *>((*children)[child]);
  directChild = direct ? node : nullptr;
  // A child its render would find hidden before anything else (a
  // separator that culls nothing outside the view, in a state no enclosing
  // cache records and no override colours) is passed over here, without
  // its traversal; one found seen is not tested again.
  const bool ownTest = passOver && node->renderCulling.getValue() != ON;
  if (ownTest && test && node->hiddenTest(action)) return false;
  if (ownTest) {
    if (node->renderTestedDirectly(action)) return true;
    if (test) testedSeen = node;
  }
  // (Traversed where it may record or call a cache of its own, it is drawn
  // with the hints and material in force. Elsewhere its render sends them
  // back itself where it is not drawn directly.)
  if (outOfOrder == 0) leaveRounds(action->getState());
  lastHidden = nullptr;
  children->traverse(action, child, child);
  testedSeen = nullptr;
  return lastHidden != node;
}

int VrmlSeparator::drawRunPlainly(SoGLRenderAction *action, bool test) {
  const Ordered &o = *ordered;
  SoState *state = action->getState();
  const bool direct = beginDirect(action);
  const bool passOver = direct && !SoCacheElement::anyOpen(state);
  int passed = 0;
  for (int k = 0; k < o.count && !action->hasTerminated(); k++)
    if (!drawRunChild(action, o.first + k, direct, passOver, test)) passed++;
  endDirect(state);
  return passed;
}

void VrmlSeparator::weighOrder(int passed) {
  Ordered &o = *ordered;
  if (passed * kPaysShare >= o.count) {
    o.unpaid = 0;
    return;
  }
  o.plain = 4 << std::min(o.unpaid, 4);
  o.unpaid++;
}

void VrmlSeparator::drawRunPlainlyForNow(SoGLRenderAction *action) {
  Ordered &o = *ordered;
  o.plain--;
  // (Where many are passed over now, the next render draws them nearest
  // first again.)
  if (drawRunPlainly(action) * kPaysShare >= o.count) o.plain = o.unpaid = 0;
}

void VrmlSeparator::renderChildren(SoGLRenderAction *action) {
  if (!renderOrdered(action)) SoGroup::GLRender(action);
}

void VrmlSeparator::findRun(SoGLRenderAction *action) {
  SoState *state = action->getState();
  // The longest run of children that may be drawn out of order.
  const int n = children->getLength();
  for (int i = 0; i < n;) {
    int j = i;
    for (; j < n; j++) {
      SoNode *node = (*children)[j];
      if (node->getTypeId() != classTypeId) break;
      VrmlSeparator *child = static_cast<VrmlSeparator *>(node);
      if (child->contentsNow() == OTHER || child->bboxCache == nullptr || !child->bboxCache->isValid(state) ||
          child->bboxCache->getBox().project().isEmpty())
        break;
    }
    if (j - i > ordered->count) {
      ordered->first = i;
      ordered->count = j - i;
    }
    i = j + 1;
  }
}

void VrmlSeparator::makeGroups() {
  if (ordered->count >= kFewestOrdered) {
    // Grouped by where they lie: in the order of their centres' cells
    // along a curve that keeps neighbours together.
    std::vector<SbBox3f> boxes(size_t(ordered->count));
    SbBox3f all;
    for (int k = 0; k < ordered->count; k++) {
      const VrmlSeparator *child = static_cast<const VrmlSeparator *>((*children)[ordered->first + k]);
      boxes[size_t(k)] = child->bboxCache->getBox().project();
      all.extendBy(boxes[size_t(k)]);
    }
    const SbVec3f low = all.getMin();
    SbVec3f size = all.getMax() - low;
    std::vector<std::pair<uint32_t, int>> cells(size_t(ordered->count));
    for (int k = 0; k < ordered->count; k++) {
      const SbVec3f c = boxes[size_t(k)].getCenter();
      uint32_t code = 0;
      for (int a = 0; a < 3; a++) {
        const float t = size[a] > 0.0f ? (c[a] - low[a]) / size[a] : 0.0f;
        const uint32_t cell = static_cast<uint32_t>(std::min(1023.0f, std::max(0.0f, t * 1023.0f)));
        code |= spread(cell) << a;
      }
      cells[size_t(k)] = {code, k};
    }
    std::sort(cells.begin(), cells.end());
    ordered->items.reserve(cells.size());
    for (size_t k = 0; k < cells.size(); k += kGroupSize) {
      Ordered::Group group{SbBox3f(), int(k), int(std::min(cells.size() - k, size_t(kGroupSize))), 0};
      for (int m = 0; m < group.count; m++) {
        const int item = cells[k + size_t(m)].second;
        group.box.extendBy(boxes[size_t(item)]);
        ordered->items.push_back(ordered->first + item);
        ordered->centres.push_back(boxes[size_t(item)].getCenter());
      }
      ordered->groups.push_back(group);
    }
    for (size_t g = 0; g < ordered->groups.size(); g += kWider) {
      Ordered::Wider wider{SbBox3f(), 0, false};
      for (size_t k = g; k < std::min(ordered->groups.size(), g + kWider); k++)
        wider.box.extendBy(ordered->groups[k].box);
      ordered->wider.push_back(wider);
    }
  }
}

SbBool VrmlSeparator::drawFirstPicture(SoGLRenderAction *action) {
  const Ordered &o = *ordered;
  if (o.count < kFewestOrdered) return FALSE;
  if (o.first > 0) children->traverse(action, 0, o.first - 1);
  // (Drawn in their order, few are found hidden: none is tested first.)
  if (!action->hasTerminated()) drawRunPlainly(action, false);
  if (!action->hasTerminated() && o.first + o.count < children->getLength())
    children->traverse(action, o.first + o.count, children->getLength() - 1);
  return TRUE;
}

// Whether this render may draw the children nearest first at all: not
// inside another such drawing, nor on a path, nor where transparent shapes
// are queued to be drawn later (they would be queued out of order: only
// where they are drawn in place, which the GL sees), nor in a style other
// than filled; with a valid box and enough children.
bool VrmlSeparator::mayDrawOutOfOrder(SoGLRenderAction *action) const {
  SoState *state = action->getState();
  const SoGLRenderAction::TransparencyType transparency = action->getTransparencyType();
  return !scopeOpen && action->getCurPathCode() == SoAction::PATH_NONE &&
         (transparency == SoGLRenderAction::SCREEN_STIPPLE || transparency == SoGLRenderAction::ADDITIVE ||
          transparency == SoGLRenderAction::BLENDED) &&
         SoDrawStyleElement::get(state) == SoDrawStyleElement::FILLED && bboxCache != nullptr &&
         bboxCache->isValid(state) && children->getLength() >= kFewestOrdered;
}

SbBool VrmlSeparator::renderOrdered(SoGLRenderAction *action) {
  if (!mayDrawOutOfOrder(action)) return FALSE;
  if (ordered != nullptr && ordered->madeFrom != bboxCache) {
    delete ordered;
    ordered = nullptr;
  }
  if (ordered == nullptr) {
    // (A world's first picture is drawn in their order, the sooner: the
    // groups are made at the render after it.)
    ordered = new Ordered;
    ordered->madeFrom = bboxCache;
    bboxCache->ref();
    findRun(action);
    return drawFirstPicture(action);
  }
  if (!ordered->made) {
    ordered->made = true;
    makeGroups();
  }
  Ordered &o = *ordered;
  if (o.count < kFewestOrdered) return FALSE;
  if (o.rest > 0) {
    o.rest--;
    return FALSE;
  }
  // The children before them, in order.
  if (o.first > 0) {
    children->traverse(action, 0, o.first - 1);
    if (action->hasTerminated()) return TRUE;
  }
  if (o.plain > 0)
    drawRunPlainlyForNow(action);
  else
    drawRunInScope(action);
  // The children after them, in order.
  if (!action->hasTerminated() && o.first + o.count < children->getLength())
    children->traverse(action, o.first + o.count, children->getLength() - 1);
  return TRUE;
}

// Which groups are in view and how they are ordered: each group's depth
// into o.order, and whether all are inside the view or wholly outside it.
// Where the box about its neighbours lies inside the view, so does its
// own, and its centre's depth orders it (the cheaper, and the fewer drawn
// that nearer ones hide after all); else its nearest corner's.
bool VrmlSeparator::orderGroups(const SbMatrix &m) {
  Ordered &o = *ordered;
  bool inView = true;
  o.order.clear();
  for (size_t w = 0; w < o.wider.size(); w++) {
    const size_t end = std::min(o.groups.size(), (w + 1) * kWider);
    if (seenIn(o.wider[w].box, m).inside) {
      for (size_t g = w * kWider; g < end; g++) {
        float q[4];
        const SbVec3f c = o.groups[g].box.getCenter();
        clipOf(c.getValue(), m, q);
        o.order.emplace_back(q[2] / q[3], int(g));
      }
      continue;
    }
    for (size_t g = w * kWider; g < end; g++) {
      const Seen seen = seenIn(o.groups[g].box, m);
      if (!seen.inside && !seen.beyond) inView = false;
      o.order.emplace_back(seen.inside ? seen.nearest : 2.0f, int(g));
    }
  }
  return inView;
}

// How the run is drawn inside a scope of the GL's order: nearest first
// where the last drawing kept their order and all are in view, else in
// their order (which tells whether the next render may leave it); plainly,
// outside a scope, where some reach across the view's edge (a drawing in
// their order would tell nothing of the renders to come) or no scope can
// be had. Then what the drawing found decides the next renders.
void VrmlSeparator::drawRunInScope(SoGLRenderAction *action) {
  Ordered &o = *ordered;
  SoState *state = action->getState();
  const SbMatrix m =
      SoModelMatrixElement::get(state) * SoViewingMatrixElement::get(state) * SoProjectionMatrixElement::get(state);
  const bool inView = orderGroups(m);
  const bool outOfItsOrder = o.clean && inView;
  if (outOfItsOrder) std::sort(o.order.begin(), o.order.end());
  if (!inView || !glBeginOrderKRV(GLuint(o.count))) {
    drawRunPlainly(action);
    return;
  }
  // No child records a cache drawn out of order (a recording draws what
  // it records as it comes), nor at the first drawing in order: a world of
  // many small shapes that the GL keeps in order without them would fill
  // the memory it is allowed with copies of their shapes. After that, a
  // drawing in order lets them record theirs (shapes drawn only through
  // caches, as boxes are, are kept in order from then on).
  const bool recording = !outOfItsOrder && o.tried;
  if (!recording) outOfOrder++;
  scopeOpen = true;
  // (Drawn directly only where no child records a cache.)
  const bool direct = !recording && beginDirect(action);
  int passed = 0;  // the children passed over
  if (outOfItsOrder)
    passed = drawGroupsNearestFirst(action, m, direct);
  else
    drawRunInOrder(action, direct);
  endDirect(state);
  if (!recording) outOfOrder--;
  scopeOpen = false;
  o.clean = glEndOrderKRV() != GL_FALSE;
  o.tried = true;
  weighScope(action, outOfItsOrder, recording, passed);
}

// Which groups are tested and passed over, nearest first: a group the last
// render drew is drawn untested; another is tested by its box, and where
// that is found hidden, the box about its neighbours is tested once a
// render, and found hidden, hides each of their groups (what is drawn only
// brings depths nearer). How many children were passed over.
int VrmlSeparator::drawGroupsNearestFirst(SoGLRenderAction *action, const SbMatrix &m, bool direct) {
  Ordered &o = *ordered;
  // (This render's number: where the numbers come round, the tests of the
  // last round are forgotten.)
  if (++o.drawing == 0) {
    for (Ordered::Wider &wider : o.wider) wider.tested = 0;
    for (Ordered::Group &group : o.groups) group.drew = 0;
    o.drawing = 1;
  }
  const bool passOver = direct && !SoCacheElement::anyOpen(action->getState());
  const auto boxHidden = [](const SbBox3f &box) {
    const SbVec3f &lo = box.getMin(), &hi = box.getMax();
    const GLfloat low[3] = {lo[0], lo[1], lo[2]}, high[3] = {hi[0], hi[1], hi[2]};
    return glBoxHiddenKRV(low, high) != GL_FALSE;
  };
  int passed = 0;
  for (const auto &entry : o.order) {
    Ordered::Group &group = o.groups[size_t(entry.second)];
    Ordered::Wider &wider = o.wider[size_t(entry.second) / kWider];
    if (wider.tested == o.drawing && wider.hidden) {
      passed += group.count;
      continue;
    }
    const bool drewLast = group.drew != 0 && group.drew + 1 == o.drawing;
    if (!drewLast && boxHidden(group.box)) {
      if (wider.tested != o.drawing) {
        wider.tested = o.drawing;
        wider.hidden = boxHidden(wider.box);
      }
      passed += group.count;
      continue;
    }
    passed += drawGroupNearestFirst(action, entry.second, m, direct, passOver);
    if (action->hasTerminated()) break;
  }
  return passed;
}

// How a group's children are ordered and drawn: nearest first too, by the
// depths of their boxes' centres (a NaN's last; a few, sorted by
// insertion), each as drawRunChild draws it. How many were passed over.
int VrmlSeparator::drawGroupNearestFirst(SoGLRenderAction *action, int g, const SbMatrix &m, bool direct,
                                         bool passOver) {
  const Ordered &o = *ordered;
  Ordered::Group &group = ordered->groups[size_t(g)];
  std::pair<float, int> near[kGroupSize];
  for (int k = 0; k < group.count; k++) {
    float q[4];
    clipOf(o.centres[size_t(group.first + k)].getValue(), m, q);
    const float depth = q[2] / q[3];
    near[k] = {q[3] > 0.0f && depth == depth ? depth : 2.0f, group.first + k};
  }
  for (int k = 1; k < group.count; k++) {
    const std::pair<float, int> item = near[k];
    int j = k;
    for (; j > 0 && item < near[j - 1]; j--) near[j] = near[j - 1];
    near[j] = item;
  }
  int passed = 0;
  for (int k = 0; k < group.count && !action->hasTerminated(); k++) {
    const int child = o.items[size_t(near[k].second)];
    glOrderItemKRV(GLuint(child - o.first));
    if (drawRunChild(action, child, direct, passOver))
      group.drew = o.drawing;
    else
      passed++;
  }
  return passed;
}

// How the run is drawn inside the scope in their order: each child
// traversed (recording its cache where it may), directly where the state
// lets it, each numbered for the GL's order.
void VrmlSeparator::drawRunInOrder(SoGLRenderAction *action, bool direct) {
  const Ordered &o = *ordered;
  for (int k = 0; k < o.count && !action->hasTerminated(); k++) {
    glOrderItemKRV(GLuint(k));
    directChild = direct ? static_cast<const VrmlSeparator *>((*children)[o.first + k]) : nullptr;
    children->traverse(action, o.first + k, o.first + k);
  }
}

// What a drawing inside a scope decides for the next renders: kept in
// their order, they may be drawn nearest first (and where few were passed
// over, plainly for a while); not kept, after recording, they are drawn
// plainly for a while (at once the first time: it may be the caches it
// recorded); not kept out of their order, the picture is mended and they
// are drawn plainly for a while, longer each time.
void VrmlSeparator::weighScope(SoGLRenderAction *action, bool outOfItsOrder, bool recording, int passed) {
  Ordered &o = *ordered;
  if (o.clean && outOfItsOrder && !action->hasTerminated()) weighOrder(passed);
  if (o.clean) {
    o.failed = 0;
    if (outOfItsOrder) o.failedOut = 0;
  } else if (recording) {
    o.rest = o.failed > 0 ? 4 << std::min(o.failed - 1, 6) : 0;
    o.failed++;
  } else if (outOfItsOrder) {
    // Something was drawn that the GL could not keep in their order (a
    // shape drawn directly, say, where a child's cache, recorded in their
    // order, does not hold out of it): where depths are equal the picture
    // may not be their order's. Drawn again in their order over it, every
    // fragment of the least depth at a pixel passes again and the latest
    // of them shows: their order's picture. (Only where transparent shapes
    // are stippled: one blended would be blended twice.)
    if (action->getTransparencyType() == SoGLRenderAction::SCREEN_STIPPLE && !action->hasTerminated())
      children->traverse(action, o.first, o.first + o.count - 1);
    o.rest = 4 << std::min(o.failedOut, 6);
    o.failedOut++;
  }
}

namespace {
// The pass over children in force (VrmlSeparator::PassingOver).
SoCallbackAction *passingAction = nullptr;
VrmlSeparator::PassingOver::Skips passingSkips = nullptr;
void *passingData = nullptr;
}  // namespace

VrmlSeparator::PassingOver::PassingOver(SoCallbackAction *action, Skips skips, void *data)
    : savedAction(passingAction), savedSkips(passingSkips), savedData(passingData) {
  passingAction = action;
  passingSkips = skips;
  passingData = data;
}

VrmlSeparator::PassingOver::~PassingOver() {
  passingAction = savedAction;
  passingSkips = savedSkips;
  passingData = savedData;
}

void VrmlSeparator::callback(SoCallbackAction *action) {
  SoReadBudget::mayPause();
  // Pruned by a callback before it: its children are passed over.
  if (action->getCurrentResponse() == SoCallbackAction::PRUNE) return;
  int last = 0;
  if (action == passingAction && passingSkips != nullptr && getTraversalCode(action, last) == ALL_CHILDREN) {
    // As SoSeparator's traversal, each child passed over or traversed.
    const PassingOver::Skips skips = passingSkips;
    void *data = passingData;
    SoState *state = action->getState();
    state->push();
    const int n = children->getLength();
    for (int i = 0; i < n; i++) {
      if (skips(data, (*children)[i])) continue;
      children->traverse(action, i, i);
      if (action->hasTerminated()) break;
    }
    state->pop();
    return;
  }
  SoSeparator::callback(action);
}

void VrmlSeparator::getBoundingBox(SoGetBoundingBoxAction *action) {
  SoReadBudget::mayPause();
  int last = 0;
  TraversalCode code = getTraversalCode(action, last);
  if (code == NONE) return;
  if (code == PATH_CHILDREN) {
    SoState *state = action->getState();
    state->push();
    children->traverse(action, 0, last);
    state->pop();
    return;
  }
  // Caching, its rules and the rebuild are the toolkit separator's.
  SoSeparator::getBoundingBox(action);
}

void VrmlSeparator::rayPick(SoRayPickAction *action) {
  if (forcePickTraversal != 0 || pickable != 0) SoSeparator::rayPick(action);
}
