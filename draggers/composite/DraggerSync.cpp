#include "DraggerSync.h"

#include "SoFieldSensor.h"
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

void adoptChild(SoDragger *parent, SoDragger *child, SoDraggerCB *cb, const char *const parts[],
                const char *const resources[], int count) {
  for (int k = 0; k < count; k++) child->setPartAsDefault(parts[k], SbName(resources[k]));
  child->addStartCallback(cb, parent);
  child->addFinishCallback(cb, parent);
  parent->registerChildDragger(child);
}

void releaseChild(SoDragger *parent, SoDragger *child, SoDraggerCB *cb) {
  child->removeStartCallback(cb, parent);
  child->removeFinishCallback(cb, parent);
  parent->unregisterChildDragger(child);
}

void invalidateSurroundScale(SoBaseKit *kit) {
  SoNode *ss = kit->getPart("surroundScale", FALSE);
  if (ss != nullptr && ss->isOfType(SoSurroundScale::getClassTypeId())) static_cast<SoSurroundScale *>(ss)->invalidate();
}

}  // namespace dragger_sync
