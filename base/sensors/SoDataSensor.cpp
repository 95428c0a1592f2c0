#include "SoDataSensor.h"

#include "SoNode.h"
#include "SoNotList.h"
#include "SoPath.h"

SoDataSensor::SoDataSensor()
    : deleteFunc(nullptr),
      deleteData(nullptr),
      triggerNode(nullptr),
      triggerField(nullptr),
      triggerPath(nullptr),
      triggerPathFlag(FALSE) {}

SoDataSensor::SoDataSensor(SoSensorCallback *f, void *d)
    : SoDelayQueueSensor(f, d),
      deleteFunc(nullptr),
      deleteData(nullptr),
      triggerNode(nullptr),
      triggerField(nullptr),
      triggerPath(nullptr),
      triggerPathFlag(FALSE) {}

SoDataSensor::~SoDataSensor() {
  if (triggerPath != nullptr) triggerPath->unref();
}

namespace {
SbBool isNode(const SoBase *b) { return b != nullptr && b->isOfType(SoNode::getClassTypeId()); }
}  // namespace

void SoDataSensor::notify(SoNotList *list) {
  if (triggerPath != nullptr) {
    triggerPath->unref();
    triggerPath = nullptr;
  }
  SoNotRec *atNode = list->getFirstRecAtNode();
  SoBase *base = (atNode != nullptr) ? atNode->getBase() : nullptr;
  // After a field record the record may stand for an engine or another
  // container; only a node counts as the trigger node.
  triggerNode = isNode(base) ? static_cast<SoNode *>(base) : nullptr;
  triggerField = list->getLastField();

  if (triggerPathFlag && triggerNode != nullptr) {
    // From the watched node (the newest node record) down to the trigger
    // node (records are linked newest first).
    const SoNotRec *rec = list->getLastRec();
    while (rec != nullptr && !isNode(rec->getBase())) rec = rec->getPrevious();
    if (rec != nullptr) {
      triggerPath = new SoPath(static_cast<SoNode *>(rec->getBase()));
      triggerPath->ref();
      while (rec->getBase() != triggerNode && (rec = rec->getPrevious()) != nullptr) {
        if (isNode(rec->getBase())) triggerPath->append(static_cast<SoNode *>(rec->getBase()));
      }
    }
  }
  schedule();
}

void SoDataSensor::clearTriggers() {
  triggerNode = nullptr;
  if (triggerPath != nullptr) {
    triggerPath->unref();
    triggerPath = nullptr;
  }
}

void SoDataSensor::trigger() {
  SoDelayQueueSensor::trigger();
  clearTriggers();
}

void SoDataSensor::unschedule() {
  SoDelayQueueSensor::unschedule();
  clearTriggers();
}

void SoDataSensor::invokeDeleteCallback() {
  if (deleteFunc != nullptr) deleteFunc(deleteData, this);
}
