/*
 * Copies a dragger's motion into its fields without the field sensors reacting, and pairs the
 * steps that take a child dragger in with those that let it go. The sensors are off while the
 * fields are written, so such a write does not come back as a new change to the motion.
 */
#include "DraggerSync.h"

#include "SoFieldSensor.h"
#include "SoSFVec3f.h"
#include "SoSurroundScale.h"

namespace dragger_sync {

void attach(std::initializer_list<Watch> watches) {
  for (const Watch &w : watches)
    if (w.sensor->getAttachedField() != w.field) w.sensor->attach(w.field);
}

void detach(std::initializer_list<Watch> watches) {
  for (const Watch &w : watches)
    if (w.sensor->getAttachedField() != nullptr) w.sensor->detach();
}

void motionIntoTranslationAndScale(SoDragger *dragger, SbBool fast, SoSFVec3f &translation,
                                   SoFieldSensor *translationSensor, SoSFVec3f &scaleFactor,
                                   SoFieldSensor *scaleFactorSensor) {
  SbVec3f t, s;
  SbRotation r, so;
  if (fast)
    SoDragger::getTransformFast(dragger->getMotionMatrix(), t, r, s, so);
  else
    dragger->getMotionMatrix().getTransform(t, r, s, so, SbVec3f(0, 0, 0));
  const auto watches = {Watch{translationSensor, &translation}, Watch{scaleFactorSensor, &scaleFactor}};
  detach(watches);
  setIfChanged(translation, t);
  setIfChanged(scaleFactor, s);
  // Both sensors end up attached here, even if one was detached before the call.
  attach(watches);
}

void adoptChild(SoDragger *parent, SoDragger *child, SoDraggerCB *cb, const char *const parts[],
                const char *const resources[], int count) {
  for (int k = 0; k < count; k++) child->setPartAsDefault(parts[k], SbName(resources[k]));
  child->addStartCallback(cb, parent);
  child->addFinishCallback(cb, parent);
  parent->registerChildDragger(child);
}

void releaseChild(SoDragger *parent, SoDragger *child, SoDraggerCB *cb) {
  // A callback is removed by function and data together, so cb and parent must be the ones given
  // to adoptChild.
  child->removeStartCallback(cb, parent);
  child->removeFinishCallback(cb, parent);
  parent->unregisterChildDragger(child);
}

void invalidateSurroundScale(SoBaseKit *kit) {
  SoNode *ss = kit->getPart("surroundScale", FALSE);
  // The type is tested before the cast because a kit may hold some other node under this part
  // name.
  if (ss != nullptr && ss->isOfType(SoSurroundScale::getClassTypeId()))
    static_cast<SoSurroundScale *>(ss)->invalidate();
}

}  // namespace dragger_sync
