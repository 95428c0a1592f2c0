/*
 * Makes a transform node that can be edited by a dragger held as a hidden child. Five field
 * sensors lead to fieldSensorCB, which composes the fields into the dragger's motion matrix; the
 * dragger's reports lead to valueChangedCB, which factors the matrix back into fields with the
 * sensors detached. replaceNode puts the manipulator in the place of a plain transform and takes
 * over its values, and replaceManip does the reverse. During traversal the dragger is visited
 * before the node's own transformation is applied, so it is not moved by the values it already
 * carries.
 */
#include "SoTransformManip.h"

#include <cstdio>

#include "DraggerSync.h"
#include "ManipSupport.h"
#include "SbViewportRegion.h"
#include "SoAction.h"
#include "SoBaseKit.h"
#include "SoCallbackAction.h"
#include "SoGLRenderAction.h"
#include "SoHandleEventAction.h"
#include "SoPickAction.h"
#include "SoSearchAction.h"
#include "SoChildList.h"
#include "SoDebug.h"
#include "SoDragger.h"
#include "SoFieldSensor.h"
#include "SoGetBoundingBoxAction.h"
#include "SoGetMatrixAction.h"
#include "SoPath.h"
#include "SoSFVec3f.h"
#include "SoSurroundScale.h"
#include "quickSensor.h"

SO_NODE_SOURCE(SoTransformManip);

void SoTransformManip::initClass() { SO_NODE_INIT_CLASS(SoTransformManip, SoTransform, "TransformManip"); }

SoTransformManip::SoTransformManip() {
  SO_NODE_CONSTRUCTOR(SoTransformManip);
  isBuiltIn = TRUE;
  hiddenChildren = new SoChildList(this);
  SoFieldSensor **sensors[5] = {&rotationSensor, &translationSensor, &scaleFactorSensor, &centerSensor,
                                &scaleOrientationSensor};
  for (SoFieldSensor **s : sensors) {
    *s = newQuickSensor(&SoTransformManip::fieldSensorCB, this);
  }
  // No dragger exists yet, so field changes end early in fieldSensorCB until setDragger or a
  // derived constructor supplies one.
  attachSensors(CENTER_BEFORE_ORIENTATION);
}

SoTransformManip::~SoTransformManip() {
  // Within a destructor this call reaches this class's version. A subclass that registers another
  // callback has to release the dragger in its own destructor. The child list is deleted last
  // because it holds the dragger.
  setDragger(nullptr);
  delete rotationSensor;
  delete translationSensor;
  delete scaleFactorSensor;
  delete centerSensor;
  delete scaleOrientationSensor;
  delete hiddenChildren;
}

// ---------------------------------------------------------------------------
// The dragger

SoDragger *SoTransformManip::getDragger() { return manip_support::draggerOf(hiddenChildren); }

void SoTransformManip::setDragger(SoDragger *newDragger) {
  replaceDragger(newDragger, &SoTransformManip::fieldSensorCB, &SoTransformManip::valueChangedCB);
}

// Lets a subclass pass its own callback pair. The same pair has to be used for each change of
// dragger, since the old dragger's callback is removed here too.
void SoTransformManip::replaceDragger(SoDragger *newDragger, void (*sync)(void *, SoSensor *),
                                      void (*changed)(void *, SoDragger *)) {
  manip_support::swapDragger(this, hiddenChildren, newDragger, sync, changed);
}

// The dragger must not be null, as its part is read right after it is set. Called from a subclass
// constructor, setDragger resolves to that subclass's override if it has one.
void SoTransformManip::adoptDragger(SoDragger *dragger) {
  setDragger(dragger);
  // TRUE makes the part when it is absent. A dragger given straight to setDragger does not get the
  // two counts below.
  SoNode *ss = dragger->getPart("surroundScale", TRUE);
  if (ss == nullptr || !ss->isOfType(SoSurroundScale::getClassTypeId())) return;
  static_cast<SoSurroundScale *>(ss)->numNodesUpToContainer = 4;
  static_cast<SoSurroundScale *>(ss)->numNodesUpToReset = 3;
}

void SoTransformManip::setSensorCallback(void (*f)(void *, SoSensor *)) {
  for (SoFieldSensor *s : {rotationSensor, translationSensor, scaleFactorSensor, centerSensor, scaleOrientationSensor})
    s->setFunction(f);
}

// The order affects just the last two sensors. Each call needs a matching attachSensors, or later
// field changes no longer reach the dragger.
void SoTransformManip::detachSensors(FieldOrder order) {
  rotationSensor->detach();
  translationSensor->detach();
  scaleFactorSensor->detach();
  if (order == CENTER_BEFORE_ORIENTATION) {
    centerSensor->detach();
    scaleOrientationSensor->detach();
  } else {
    scaleOrientationSensor->detach();
    centerSensor->detach();
  }
}

void SoTransformManip::attachSensors(FieldOrder order) {
  rotationSensor->attach(&rotation);
  translationSensor->attach(&translation);
  scaleFactorSensor->attach(&scaleFactor);
  if (order == CENTER_BEFORE_ORIENTATION) {
    centerSensor->attach(&center);
    scaleOrientationSensor->attach(&scaleOrientation);
  } else {
    scaleOrientationSensor->attach(&scaleOrientation);
    centerSensor->attach(&center);
  }
}

namespace {
// The dragger's own "center" field, when it has one of the vector type.
SoSFVec3f *draggerCenter(SoDragger *dragger) {
  SoField *f = dragger->getField("center");
  return f != nullptr && f->isOfType(SoSFVec3f::getClassTypeId()) ? static_cast<SoSFVec3f *>(f) : nullptr;
}

using dragger_sync::setIfChanged;
}  // namespace

void SoTransformManip::valueChangedCB(void *manip, SoDragger *dragger) {
  if (dragger == nullptr) return;
  static_cast<SoTransformManip *>(manip)->fieldsFromDragger(dragger, CENTER_BEFORE_ORIENTATION);
}

// Factors the motion matrix about a centre and stores the five results. The order chooses whether
// the centre or the scale orientation notifies first; the stored values are the same.
void SoTransformManip::fieldsFromDragger(SoDragger *dragger, FieldOrder order) {
  SbMatrix motion = dragger->getMotionMatrix();
  SbVec3f c = center.getValue();
  // The dragger's own centre wins over the field, and the translation depends on it. A scale by 2
  // about (1, 0, 0) has the translation row (-1, 0, 0): factored about that centre it gives
  // translation zero, about the origin it gives (-1, 0, 0).
  if (SoSFVec3f *dc = draggerCenter(dragger)) c = dc->getValue();
  SbVec3f t, s;
  SbRotation r, o;
  motion.getTransform(t, r, s, o, c);
  // With live sensors, the first write would rebuild the dragger's matrix from one new field and
  // four old ones.
  detachSensors(order);
  setIfChanged(rotation, r);
  setIfChanged(translation, t);
  setIfChanged(scaleFactor, s);
  if (order == CENTER_BEFORE_ORIENTATION) {
    setIfChanged(center, c);
    setIfChanged(scaleOrientation, o);
  } else {
    setIfChanged(scaleOrientation, o);
    setIfChanged(center, c);
  }
  attachSensors(order);
}

// The sensor is ignored because the five fields form one matrix, so a change in one of them means
// composing it again.
void SoTransformManip::fieldSensorCB(void *data, SoSensor *) {
  SoTransformManip *manip = static_cast<SoTransformManip *>(data);
  SoDragger *dragger = manip->getDragger();
  if (dragger == nullptr) return;
  SbMatrix motion;
  motion.setTransform(manip->translation.getValue(), manip->rotation.getValue(), manip->scaleFactor.getValue(),
                      manip->scaleOrientation.getValue(), manip->center.getValue());
  // Reports are held back while the centre and the matrix are set in turn. A report between the
  // two would factor the old matrix about the new centre and write the wrong translation into the
  // fields.
  const SbBool wasEnabled = dragger->enableValueChangedCallbacks(FALSE);
  if (SoSFVec3f *dc = draggerCenter(dragger)) dc->setValue(manip->center.getValue());
  dragger->setMotionMatrix(motion);
  dragger->enableValueChangedCallbacks(wasEnabled);
  // Sends one report for the finished state. Once valueChangedCB is registered, it factors the
  // matrix again and writes back those fields whose factored values differ.
  dragger->valueChanged();
}

namespace {
// Rotation and scale orientation are not printed; the caller's text brings its own line break.
void printFields(const char *when, const SoTransform *t) {
  const SbVec3f &tr = t->translation.getValue();
  const SbVec3f &s = t->scaleFactor.getValue();
  const SbVec3f &c = t->center.getValue();
  fprintf(stderr, "%s", when);
  fprintf(stderr, "translation = %f %f %f\n", static_cast<double>(tr[0]), static_cast<double>(tr[1]),
          static_cast<double>(tr[2]));
  fprintf(stderr, "scale = %f %f %f\n", static_cast<double>(s[0]), static_cast<double>(s[1]),
          static_cast<double>(s[2]));
  fprintf(stderr, "center = %f %f %f\n", static_cast<double>(c[0]), static_cast<double>(c[1]),
          static_cast<double>(c[2]));
}
}  // namespace

// Accepts a plain transform or a manipulator on either side. Just a manipulator destination has
// sensors to pause and a dragger to synchronise.
void SoTransformManip::transferFieldValues(const SoTransform *from, SoTransform *to) {
  SoTransformManip *manip =
      to->isOfType(SoTransformManip::getClassTypeId()) ? static_cast<SoTransformManip *>(to) : nullptr;
  if (manip != nullptr) manip->detachSensors(CENTER_BEFORE_ORIENTATION);
  setIfChanged(to->rotation, from->rotation.getValue());
  setIfChanged(to->translation, from->translation.getValue());
  setIfChanged(to->scaleFactor, from->scaleFactor.getValue());
  setIfChanged(to->scaleOrientation, from->scaleOrientation.getValue());
  setIfChanged(to->center, from->center.getValue());
  if (manip == nullptr) return;
  // The variable's presence is enough, whatever its value.
  const SbBool debug = SoDebug::GetEnv("TS_DEBUG_TRANSFORM_MANIP_FIELDS") != nullptr;
  if (debug) printFields("before:\n", manip);
  SoTransformManip::fieldSensorCB(manip, nullptr);
  if (debug) printFields("after:\n", manip);
  // Also needed when there is no dragger: the sync then returns at once and leaves the sensors
  // detached.
  manip->attachSensors(CENTER_BEFORE_ORIENTATION);
}

// ---------------------------------------------------------------------------
// Into and out of a scene

namespace {
// Derived types pass as well, so one transform manipulator can take the place of another.
SbBool isTransform(const SoNode *node, const void *) { return node->isOfType(SoTransform::getClassTypeId()); }
}  // namespace

// Has the dragger's surround scale worked out afresh for its new place: the cached size is
// invalidated, then a bounding box action runs along the path. A dragger without that part is left
// alone, since FALSE does not create it.
void SoTransformManip::resizeSurroundScale(SoPath *path, SbBool kitCase) {
  SoDragger *dragger = getDragger();
  if (dragger == nullptr) return;
  SoNode *ss = dragger->getPart("surroundScale", FALSE);
  if (ss == nullptr || !ss->isOfType(SoSurroundScale::getClassTypeId())) return;
  static_cast<SoSurroundScale *>(ss)->invalidate();
  // Kept for the life of the process, one for each case.
  static SoGetBoundingBoxAction *kitAction = nullptr;
  static SoGetBoundingBoxAction *groupAction = nullptr;
  // A reference to the chosen static pointer, so the action created below is stored in the right
  // slot and reused by the next call of the same case.
  SoGetBoundingBoxAction *&action = kitCase ? kitAction : groupAction;
  if (action == nullptr) action = new SoGetBoundingBoxAction(SbViewportRegion());
  action->apply(path);
}

SbBool SoTransformManip::replaceNode(SoPath *path) {
  manip_support::Site site;
  if (!manip_support::findSite(path, &isTransform, nullptr, site)) return FALSE;
  if (site.kit != nullptr) {
    const SbName part(site.partName.getString());
    SoNode *old = site.kit->getPart(part, TRUE);
    if (old == nullptr || !old->isOfType(SoTransform::getClassTypeId())) return FALSE;
    // Keeps the old transform alive after the kit lets go of it, because its values are read after
    // the swap.
    old->ref();
    site.kit->setPart(part, this);
    // Runs before the transfer, so the surroundings are measured while the manipulator still has
    // its own field values.
    resizeSurroundScale(path, TRUE);
    transferFieldValues(static_cast<SoTransform *>(old), this);
    old->unref();
    return TRUE;
  }
  // Protects the manipulator during the swap. Starting from a count of 0, this makes 1, the group
  // makes 2, and unrefNoDelete leaves the group's 1 without deleting the node.
  ref();
  SoNode *old = site.tail;
  old->ref();
  manip_support::replaceInGroup(site, this);
  resizeSurroundScale(path, FALSE);
  transferFieldValues(static_cast<SoTransform *>(old), this);
  old->unref();
  unrefNoDelete();
  return TRUE;
}

namespace {
// Fits the typed transfer to the node signature putBackPlainNode expects. The casts hold because
// replaceManip passes a manipulator as source and a transform as destination.
void transferTransform(const SoNode *from, SoNode *to) {
  SoTransformManip::transferFieldValues(static_cast<const SoTransform *>(from), static_cast<SoTransform *>(to));
}
}  // namespace

SbBool SoTransformManip::replaceManip(SoPath *path, SoTransform *newOne) const {
  return manip_support::putBackPlainNode(this, path, newOne, SoTransform::getClassTypeId(), &transferTransform);
}

SoNode *SoTransformManip::copy(SbBool copyConnections) const {
  SoTransformManip *twin = static_cast<SoTransformManip *>(SoTransform::copy(copyConnections));
  SoDragger *dragger = const_cast<SoTransformManip *>(this)->getDragger();
  // The twin's constructor may have given it a default dragger; this replaces it with a copy of
  // the present one, or with none. The virtual call registers the twin's own callbacks and
  // synchronises the copied dragger with the twin's fields.
  twin->setDragger(dragger != nullptr ? static_cast<SoDragger *>(dragger->copy(copyConnections)) : nullptr);
  return twin;
}

// ---------------------------------------------------------------------------
// Actions: the dragger in the parent's space, then the transformation

void SoTransformManip::doAction(SoAction *action) { manip_support::traverseHidden(action, hiddenChildren); }

void SoTransformManip::callback(SoCallbackAction *action) {
  doAction(action);
  SoTransform::doAction(action);
}

void SoTransformManip::GLRender(SoGLRenderAction *action) {
  doAction(action);
  SoTransform::doAction(action);
}

void SoTransformManip::pick(SoPickAction *action) {
  doAction(action);
  SoTransform::doAction(action);
}

// The dragger gets the event before the node's own handling, and SoTransform::doAction is not
// called here.
void SoTransformManip::handleEvent(SoHandleEventAction *action) {
  doAction(action);
  SoNode::handleEvent(action);
}

void SoTransformManip::getMatrix(SoGetMatrixAction *action) {
  int numIndices = 0;
  const int *indices = nullptr;
  switch (action->getPathCode(numIndices, indices)) {
    case SoAction::PATH_NONE:
    // The path does not enter the hidden children or go on to a later sibling, so the node's own
    // matrix is enough.
    case SoAction::PATH_BELOW:
      SoTransform::getMatrix(action);
      break;
    case SoAction::PATH_IN:
      // The path runs through a hidden child, so traversal stops at that child and the node's
      // transformation is left out: it applies to what follows, not to the dragger. An index of 0
      // visits just the first child.
      if (numIndices > 0) hiddenChildren->traverse(action, 0, indices[numIndices - 1]);
      break;
    // The path leads past this node, so both the children and the transformation are traversed, in
    // rendering order.
    case SoAction::PATH_OFF:
      hiddenChildren->traverse(action);
      SoTransform::getMatrix(action);
      break;
  }
}

// The children add their bounds before the transformation takes effect, so it does not shift them.
// Centres of (0, 0, 0) and (2, 0, 0) give a sum of (2, 0, 0), a count of 2 and a final centre of
// (1, 0, 0).
void SoTransformManip::getBoundingBox(SoGetBoundingBoxAction *action) {
  SbVec3f sum(0, 0, 0);
  int count = 0;
  manip_support::collectChildCentres(action, hiddenChildren, sum, count);
  SoTransform::doAction(action);
  manip_support::collectCentre(action, sum, count);
  manip_support::setAverageCentre(action, sum, count);
}

// Skips doAction, so a search can find the manipulator itself but does not go down into its
// dragger.
void SoTransformManip::search(SoSearchAction *action) { SoNode::search(action); }
