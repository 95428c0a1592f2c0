/*
 * Lets a program watch a traversal through callbacks chosen by node type. The add methods file
 * records in one list per kind of event, and the invoke methods run those whose type fits the node
 * at hand. Node callbacks answer with a response that can prune or abort, gathered by
 * invokeNodeCallbacks; triangle, line segment and point callbacks are simply handed the vertices.
 * For the node callbacks the matching records are remembered per type in small tables, which must
 * be emptied whenever their list grows. The getters let a callback read the traversal state.
 */
#include "SoCallbackAction.h"

#include "SoAmbientColorElement.h"
#include "SoComplexityElement.h"
#include "SoComplexityTypeElement.h"
#include "SoCoordinateElement.h"
#include "SoCreaseAngleElement.h"
#include "SoDiffuseColorElement.h"
#include "SoDrawStyleElement.h"
#include "SoEmissiveColorElement.h"
#include "SoFocalDistanceElement.h"
#include "SoFontNameElement.h"
#include "SoFontSizeElement.h"
#include "SoLightAttenuationElement.h"
#include "SoLightModelElement.h"
#include "SoLinePatternElement.h"
#include "SoLineWidthElement.h"
#include "SoMaterialBindingElement.h"
#include "SoModelMatrixElement.h"
#include "SoNormalBindingElement.h"
#include "SoNormalElement.h"
#include "SoPath.h"
#include "SoPickStyleElement.h"
#include "SoPointSizeElement.h"
#include "SoProfileCoordinateElement.h"
#include "SoProfileElement.h"
#include "SoProjectionMatrixElement.h"
#include "SoShapeHintsElement.h"
#include "SoShininessElement.h"
#include "SoSpecularColorElement.h"
#include "SoState.h"
#include "SoSwitchElement.h"
#include "SoTextureBlendColorElement.h"
#include "SoTextureCoordinateBindingElement.h"
#include "SoTextureCoordinateElement.h"
#include "SoTextureImageElement.h"
#include "SoTextureMatrixElement.h"
#include "SoTextureModelElement.h"
#include "SoTextureWrapSElement.h"
#include "SoTextureWrapTElement.h"
#include "SoTransparencyElement.h"
#include "SoUnitsElement.h"
#include "SoViewVolumeElement.h"
#include "SoViewingMatrixElement.h"

SO_ACTION_SOURCE(SoCallbackAction);

void SoCallbackAction::initClass() { SO_ACTION_INIT_CLASS(SoCallbackAction, SoAction); }

// The empty parentheses zero both match tables, which gives every slot the key that stands for
// empty.
SoCallbackAction::SoCallbackAction() : preMatches(), postMatches(), response(CONTINUE) {
  SO_ACTION_CONSTRUCTOR(SoCallbackAction);
}

// The records belong to the action and are deleted here; the user data they point to stays with
// the caller.
SoCallbackAction::~SoCallbackAction() {
  SbPList *lists[] = {&preCallbacks,      &postCallbacks,        &preTailCallbacks, &postTailCallbacks,
                      &triangleCallbacks, &lineSegmentCallbacks, &pointCallbacks};
  for (SbPList *list : lists)
    for (int i = 0; i < list->getLength(); i++) delete static_cast<Record *>(list->get(i));
}

// The function is stored as a plain pointer and cast back when it is called, so each list must
// hold callbacks of one signature only. Adding the same callback twice makes two records, and both
// are run.
void SoCallbackAction::addRecord(SbPList &list, SoType type, void *function, void *userData) {
  list.append(new Record{type, function, userData});
}

void SoCallbackAction::addPreCallback(SoType type, SoCallbackActionCB *cb, void *data) {
  addRecord(preCallbacks, type, reinterpret_cast<void *>(cb), data);
  // The remembered masks know nothing of the new record. Without this reset, a type already met
  // would go on skipping the new callback.
  for (TypeMatch &m : preMatches) m.key = 0;
}
void SoCallbackAction::addPostCallback(SoType type, SoCallbackActionCB *cb, void *data) {
  addRecord(postCallbacks, type, reinterpret_cast<void *>(cb), data);
  // Only the post table is emptied; the pre callbacks have their own list, and their masks still
  // hold.
  for (TypeMatch &m : postMatches) m.key = 0;
}
void SoCallbackAction::addPreTailCallback(SoCallbackActionCB *cb, void *data) {
  // The bad type is a mere filler: tail records are run without a type test.
  addRecord(preTailCallbacks, SoType::badType(), reinterpret_cast<void *>(cb), data);
}
void SoCallbackAction::addPostTailCallback(SoCallbackActionCB *cb, void *data) {
  addRecord(postTailCallbacks, SoType::badType(), reinterpret_cast<void *>(cb), data);
}
void SoCallbackAction::addTriangleCallback(SoType type, SoTriangleCB *cb, void *data) {
  // No table to empty here: for primitives the type is tested afresh on each call.
  addRecord(triangleCallbacks, type, reinterpret_cast<void *>(cb), data);
}
void SoCallbackAction::addLineSegmentCallback(SoType type, SoLineSegmentCB *cb, void *data) {
  addRecord(lineSegmentCallbacks, type, reinterpret_cast<void *>(cb), data);
}
void SoCallbackAction::addPointCallback(SoType type, SoPointCB *cb, void *data) {
  addRecord(pointCallbacks, type, reinterpret_cast<void *>(cb), data);
}

// A PRUNE or ABORT left from an earlier application must not carry over into this one.
void SoCallbackAction::beginTraversal(SoNode *node) {
  response = CONTINUE;
  traverse(node);
}

// Returns a mask with bit i set when record i applies to the type, so records 0 and 2 give 5. The
// type hierarchy is searched only the first time a type is met; after that the slot answers.
uint32_t SoCallbackAction::matchingRecords(const SbPList &list, TypeMatch *matches, SoType type) {
  // (A type's key is never 0: the slots start empty.)
  const uint32_t key = type.getKey();
  // Different types may share a slot. The key comparison tells them apart, and the later one
  // simply takes the slot over, at the cost of working out the mask again.
  TypeMatch &slot = matches[(key >> 1) % kTypeMatches];
  if (slot.key == key) return slot.mask;
  uint32_t mask = 0;
  // A mask has 32 bits, so records past the first 32 are left to the caller to test.
  const int n = list.getLength() < 32 ? list.getLength() : 32;
  for (int i = 0; i < n; i++)
    if (type.isDerivedFrom(static_cast<const Record *>(list.get(i))->type)) mask |= 1u << i;
  slot.key = key;
  slot.mask = mask;
  return mask;
}

// Runs the matching records in the order they were added, then the tail records if the node ends
// the applied path. The response left behind is the last one that was not CONTINUE, so a later
// CONTINUE does not undo an earlier PRUNE.
void SoCallbackAction::invokeNodeCallbacks(const SbPList &list, const SbPList &tailList, const SoNode *node,
                                           TypeMatch *matches) {
  // A PRUNE counts only for the node it was given for. An ABORT is kept.
  if (response == PRUNE) response = CONTINUE;
  // Fixed before any callback runs, so the mask stays right even if one of them adds records. With
  // 40 records, 0 to 31 are looked up in the mask and 32 to 39 are tested by type.
  const int known = list.getLength() < 32 ? list.getLength() : 32;
  const uint32_t mask = known > 0 ? matchingRecords(list, matches, node->getTypeId()) : 0;
  // The length is read on every round: a record added by a callback to this very list is reached
  // in the same pass.
  for (int i = 0; i < list.getLength(); i++) {
    const Record *r = static_cast<const Record *>(list.get(i));
    // Records added by a callback meanwhile are tested as they come.
    if (i < known ? !((mask >> i) & 1u) : !node->isOfType(r->type)) continue;
    Response result = reinterpret_cast<SoCallbackActionCB *>(r->function)(r->userData, this, node);
    if (result != CONTINUE) response = result;
    if (result == ABORT) {
      // Aborting skips the remaining records and the tail callbacks, and hasTerminated then
      // reports it.
      setTerminated(TRUE);
      return;
    }
  }
  // Tail callbacks are for an action applied to a single path; with a node or a path list they are
  // not run.
  if (tailList.getLength() == 0 || getWhatAppliedTo() != PATH || getPathAppliedTo() == nullptr) return;
  // The whole current path must equal the applied one, so nodes above or below its tail do not
  // count.
  if (!(*getPathAppliedTo() == *getCurPath())) return;
  for (int i = 0; i < tailList.getLength(); i++) {
    const Record *r = static_cast<const Record *>(tailList.get(i));
    Response result = reinterpret_cast<SoCallbackActionCB *>(r->function)(r->userData, this, node);
    if (result != CONTINUE) response = result;
    if (result == ABORT) {
      setTerminated(TRUE);
      return;
    }
  }
}

void SoCallbackAction::invokePreCallbacks(const SoNode *node) {
  invokeNodeCallbacks(preCallbacks, preTailCallbacks, node, preMatches);
}

void SoCallbackAction::invokePostCallbacks(const SoNode *node) {
  invokeNodeCallbacks(postCallbacks, postTailCallbacks, node, postMatches);
}

// One fitting record of any of the three kinds is enough: with just a point callback for the
// shape's type this is TRUE. With FALSE, none of the three invoke methods below would call
// anything for the shape.
SbBool SoCallbackAction::shouldGeneratePrimitives(const SoNode *shape) const {
  const SbPList *lists[] = {&triangleCallbacks, &lineSegmentCallbacks, &pointCallbacks};
  for (const SbPList *list : lists)
    for (int i = 0; i < list->getLength(); i++)
      if (shape->isOfType(static_cast<const Record *>(list->get(i))->type)) return TRUE;
  return FALSE;
}

// Every record is tested against the shape for each triangle. No answer is taken from the
// callback, so response stays as the node callbacks left it.
void SoCallbackAction::invokeTriangleCallbacks(const SoNode *shape, const SoPrimitiveVertex *v1,
                                               const SoPrimitiveVertex *v2, const SoPrimitiveVertex *v3) {
  for (int i = 0; i < triangleCallbacks.getLength(); i++) {
    const Record *r = static_cast<const Record *>(triangleCallbacks.get(i));
    if (shape->isOfType(r->type)) reinterpret_cast<SoTriangleCB *>(r->function)(r->userData, this, v1, v2, v3);
  }
}

// Works as for triangles, with the two ends of the segment.
void SoCallbackAction::invokeLineSegmentCallbacks(const SoNode *shape, const SoPrimitiveVertex *v1,
                                                  const SoPrimitiveVertex *v2) {
  for (int i = 0; i < lineSegmentCallbacks.getLength(); i++) {
    const Record *r = static_cast<const Record *>(lineSegmentCallbacks.get(i));
    if (shape->isOfType(r->type)) reinterpret_cast<SoLineSegmentCB *>(r->function)(r->userData, this, v1, v2);
  }
}

// As above, with one vertex for each point.
void SoCallbackAction::invokePointCallbacks(const SoNode *shape, const SoPrimitiveVertex *v) {
  for (int i = 0; i < pointCallbacks.getLength(); i++) {
    const Record *r = static_cast<const Record *>(pointCallbacks.get(i));
    if (shape->isOfType(r->type)) reinterpret_cast<SoPointCB *>(r->function)(r->userData, this, v);
  }
}

// The getters from here on ask the state at the moment of the call, so a callback sees the values
// in force at that point of the traversal. They need a state: getState is NULL before the first
// application and after invalidateState.
float SoCallbackAction::getComplexity() const { return SoComplexityElement::get(getState()); }
int SoCallbackAction::getComplexityType() const { return SoComplexityTypeElement::get(getState()); }
int32_t SoCallbackAction::getNumCoordinates() const { return SoCoordinateElement::getInstance(getState())->getNum(); }
// The index is handed on unchecked, so callers keep it below getNumCoordinates. What comes back is
// a reference, to be copied if it is needed after the callback.
const SbVec3f &SoCallbackAction::getCoordinate3(int i) const {
  return SoCoordinateElement::getInstance(getState())->get3(i);
}
const SbVec4f &SoCallbackAction::getCoordinate4(int i) const {
  return SoCoordinateElement::getInstance(getState())->get4(i);
}
int SoCallbackAction::getDrawStyle() const { return SoDrawStyleElement::get(getState()); }
unsigned short SoCallbackAction::getLinePattern() const {
  // Keeps the low 16 bits: 0x1F0F0 would come back as 0xF0F0.
  return static_cast<unsigned short>(SoLinePatternElement::get(getState()) & 0xFFFF);
}
float SoCallbackAction::getLineWidth() const { return SoLineWidthElement::get(getState()); }
float SoCallbackAction::getPointSize() const { return SoPointSizeElement::get(getState()); }
const SbName &SoCallbackAction::getFontName() const { return SoFontNameElement::get(getState()); }
float SoCallbackAction::getFontSize() const { return SoFontSizeElement::get(getState()); }
int SoCallbackAction::getLightModel() const { return SoLightModelElement::get(getState()); }
const SbVec3f &SoCallbackAction::getLightAttenuation() const { return SoLightAttenuationElement::get(getState()); }

// Gathers the six parts of material m, whose elements may hold different numbers of values. Each
// element must hold at least one.
void SoCallbackAction::getMaterial(SbColor &ambient, SbColor &diffuse, SbColor &specular, SbColor &emission,
                                   float &shininess, float &transparency, int m) const {
  SoState *state = getState();
  const SoAmbientColorElement *a = SoAmbientColorElement::getInstance(state);
  const SoDiffuseColorElement *d = SoDiffuseColorElement::getInstance(state);
  const SoSpecularColorElement *s = SoSpecularColorElement::getInstance(state);
  const SoEmissiveColorElement *e = SoEmissiveColorElement::getInstance(state);
  const SoShininessElement *sh = SoShininessElement::getInstance(state);
  const SoTransparencyElement *t = SoTransparencyElement::getInstance(state);
  // A negative index is taken as the first material.
  if (m < 0) m = 0;
  if (m > 0) {
    // n becomes the largest of the six counts, and an index beyond it wraps round: with n = 4,
    // index 6 becomes 2. Index 0 needs none of this, so the counts are not compared for it.
    int n = a->getNum();
    const int counts[] = {d->getNum(), s->getNum(), e->getNum(), sh->getNum(), t->getNum()};
    for (int c : counts)
      if (c > n) n = c;
    if (m > n) m %= n;
  }
  // An element with fewer values repeats its last one: for m = 2, a count of 1 gives index 0 and a
  // count of 4 gives 2.
  auto at = [m](int count) { return m < count ? m : count - 1; };
  ambient = a->get(at(a->getNum()));
  diffuse = d->get(at(d->getNum()));
  specular = s->get(at(s->getNum()));
  emission = e->get(at(e->getNum()));
  shininess = sh->get(at(sh->getNum()));
  transparency = t->get(at(t->getNum()));
}

int SoCallbackAction::getMaterialBinding() const { return SoMaterialBindingElement::get(getState()); }
int32_t SoCallbackAction::getNumNormals() const { return SoNormalElement::getInstance(getState())->getNum(); }
// As with coordinates, the index is not checked here; getNumNormals gives the bound.
const SbVec3f &SoCallbackAction::getNormal(int i) const { return SoNormalElement::getInstance(getState())->get(i); }
int SoCallbackAction::getNormalBinding() const { return SoNormalBindingElement::get(getState()); }
int32_t SoCallbackAction::getNumProfileCoordinates() const {
  return SoProfileCoordinateElement::getInstance(getState())->getNum();
}
const SbVec2f &SoCallbackAction::getProfileCoordinate2(int i) const {
  return SoProfileCoordinateElement::getInstance(getState())->get2(i);
}
const SbVec3f &SoCallbackAction::getProfileCoordinate3(int i) const {
  return SoProfileCoordinateElement::getInstance(getState())->get3(i);
}
// A reference to the list, not a copy of it; a callback that wants to keep the profile has to copy
// it.
const SoNodeList &SoCallbackAction::getProfile() const { return SoProfileElement::get(getState()); }

namespace {
// The three shape hints: ordering, shape type, face type.
struct ShapeHints {
  SoShapeHintsElement::VertexOrdering ordering;
  SoShapeHintsElement::ShapeType shapeType;
  SoShapeHintsElement::FaceType faceType;
  // One call fills all three fields through references. Each getter below builds a temporary of
  // this struct and keeps a single field, so asking for all three hints reads the element three
  // times.
  explicit ShapeHints(SoState *state) { SoShapeHintsElement::get(state, ordering, shapeType, faceType); }
};
}  // namespace

int SoCallbackAction::getVertexOrdering() const { return ShapeHints(getState()).ordering; }
int SoCallbackAction::getShapeType() const { return ShapeHints(getState()).shapeType; }
int SoCallbackAction::getFaceType() const { return ShapeHints(getState()).faceType; }
float SoCallbackAction::getCreaseAngle() const { return SoCreaseAngleElement::get(getState()); }
// The bound for the index of both getters that follow, which pass it on unchecked.
int32_t SoCallbackAction::getNumTextureCoordinates() const {
  return SoTextureCoordinateElement::getInstance(getState())->getNum();
}
const SbVec2f &SoCallbackAction::getTextureCoordinate2(int i) const {
  return SoTextureCoordinateElement::getInstance(getState())->get2(i);
}
const SbVec4f &SoCallbackAction::getTextureCoordinate4(int i) const {
  return SoTextureCoordinateElement::getInstance(getState())->get4(i);
}
int SoCallbackAction::getTextureCoordinateBinding() const { return SoTextureCoordinateBindingElement::get(getState()); }
const SbColor &SoCallbackAction::getTextureBlendColor() const { return SoTextureBlendColorElement::get(getState()); }
// The size and the number of components come back through the arguments; the pixels are not
// copied, so the pointer is not the caller's to free.
const unsigned char *SoCallbackAction::getTextureImage(SbVec2s &size, int &numComponents) const {
  return SoTextureImageElement::get(getState(), size, numComponents);
}
const SbMatrix &SoCallbackAction::getTextureMatrix() const { return SoTextureMatrixElement::get(getState()); }
int SoCallbackAction::getTextureModel() const { return SoTextureModelElement::get(getState()); }
int SoCallbackAction::getTextureWrapS() const { return SoTextureWrapSElement::get(getState()); }
int SoCallbackAction::getTextureWrapT() const { return SoTextureWrapTElement::get(getState()); }
const SbMatrix &SoCallbackAction::getModelMatrix() const { return SoModelMatrixElement::get(getState()); }
int SoCallbackAction::getUnits() const { return SoUnitsElement::get(getState()); }
float SoCallbackAction::getFocalDistance() const { return SoFocalDistanceElement::get(getState()); }
// The projection, the viewing matrix and the view volume come from three separate elements;
// nothing here derives one from another.
const SbMatrix &SoCallbackAction::getProjectionMatrix() const { return SoProjectionMatrixElement::get(getState()); }
const SbMatrix &SoCallbackAction::getViewingMatrix() const { return SoViewingMatrixElement::get(getState()); }
const SbViewVolume &SoCallbackAction::getViewVolume() const { return SoViewVolumeElement::get(getState()); }
int SoCallbackAction::getPickStyle() const { return SoPickStyleElement::get(getState()); }
int32_t SoCallbackAction::getSwitch() const { return SoSwitchElement::get(getState()); }
