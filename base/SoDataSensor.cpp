#include "SoDataSensor.h"

#include "SoNode.h"
#include "SoNotList.h"

SoDataSensor::SoDataSensor()
    : deleteFunc(nullptr), deleteData(nullptr), triggerNode(nullptr), triggerField(nullptr) {}

SoDataSensor::SoDataSensor(SoSensorCallback *f, void *d)
    : SoDelayQueueSensor(f, d),
      deleteFunc(nullptr),
      deleteData(nullptr),
      triggerNode(nullptr),
      triggerField(nullptr) {}

SoDataSensor::~SoDataSensor() {}

void SoDataSensor::notify(SoNotList *list) {
  SoNotRec *atNode = list->getFirstRecAtNode();
  SoBase *base = (atNode != nullptr) ? atNode->getBase() : nullptr;
  // After a field record the record may stand for an engine or another
  // container; only a node counts as the trigger node.
  triggerNode = (base != nullptr && base->isOfType(SoNode::getClassTypeId()))
                    ? static_cast<SoNode *>(base)
                    : nullptr;
  triggerField = list->getLastField();
  schedule();
}

void SoDataSensor::trigger() {
  SoDelayQueueSensor::trigger();
  triggerNode = nullptr;
}

void SoDataSensor::unschedule() {
  SoDelayQueueSensor::unschedule();
  triggerNode = nullptr;
}

void SoDataSensor::invokeDeleteCallback() {
  if (deleteFunc != nullptr) deleteFunc(deleteData, this);
}
