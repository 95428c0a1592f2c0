// The parts the three light manipulators have in common, written once.
// Internal to the toolkit; not installed. Each manipulator class keeps a
// hidden child list hiddenChildren and has static fieldSensorCB,
// valueChangedCB and transferFieldValues of its own.
#ifndef GLIMMORA_LIGHTMANIPSOURCE_H
#define GLIMMORA_LIGHTMANIPSOURCE_H

#include "ManipSupport.h"
#include "SoCallbackAction.h"
#include "SoChildList.h"
#include "SoDragger.h"
#include "SoFieldSensor.h"
#include "SoGLRenderAction.h"
#include "SoGetBoundingBoxAction.h"
#include "SoGetMatrixAction.h"
#include "SoHandleEventAction.h"
#include "SoPath.h"
#include "SoPickAction.h"
#include "SoSearchAction.h"

// Everything but the synchronisation callbacks and the constructor.
#define SO_LIGHT_MANIP_SOURCE(className, lightClass)                                                                  \
  SoDragger *className::getDragger() { return manip_support::draggerOf(hiddenChildren); }                             \
                                                                                                                      \
  void className::setDragger(SoDragger *newDragger) {                                                                 \
    manip_support::swapDragger(this, hiddenChildren, newDragger, &className::fieldSensorCB,                           \
                               &className::valueChangedCB);                                                           \
  }                                                                                                                   \
                                                                                                                      \
  namespace {                                                                                                         \
  void transferAs##className(const SoNode *from, SoNode *to) {                                                        \
    className::transferFieldValues(static_cast<const lightClass *>(from), static_cast<lightClass *>(to));             \
  }                                                                                                                   \
  }                                                                                                                   \
                                                                                                                      \
  SbBool className::replaceNode(SoPath *path) {                                                                       \
    return manip_support::replaceLight(this, path, lightClass::getClassTypeId(), &transferAs##className);             \
  }                                                                                                                   \
                                                                                                                      \
  SbBool className::replaceManip(SoPath *path, lightClass *newOne) const {                                            \
    return manip_support::putBackPlainNode(this, path, newOne, lightClass::getClassTypeId(), &transferAs##className); \
  }                                                                                                                   \
                                                                                                                      \
  SoNode *className::copy(SbBool copyConnections) const {                                                             \
    className *twin = static_cast<className *>(lightClass::copy(copyConnections));                                    \
    SoDragger *dragger = manip_support::draggerOf(hiddenChildren);                                                    \
    twin->setDragger(dragger != nullptr ? static_cast<SoDragger *>(dragger->copy(copyConnections)) : nullptr);        \
    return twin;                                                                                                      \
  }                                                                                                                   \
                                                                                                                      \
  void className::doAction(SoAction *action) { manip_support::traverseHidden(action, hiddenChildren); }               \
  void className::callback(SoCallbackAction *action) { doAction(action); }                                            \
  void className::GLRender(SoGLRenderAction *action) {                                                                \
    lightClass::GLRender(action);                                                                                     \
    doAction(action);                                                                                                 \
  }                                                                                                                   \
  void className::handleEvent(SoHandleEventAction *action) { doAction(action); }                                      \
  void className::pick(SoPickAction *action) { doAction(action); }                                                    \
  void className::getMatrix(SoGetMatrixAction *action) { manip_support::lightGetMatrix(action, hiddenChildren); }     \
  void className::getBoundingBox(SoGetBoundingBoxAction *action) {                                                    \
    manip_support::lightGetBoundingBox(action, hiddenChildren);                                                       \
  }                                                                                                                   \
  void className::search(SoSearchAction *action) { SoNode::search(action); }                                          \
  static_assert(true, "")

#endif
