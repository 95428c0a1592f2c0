#ifndef GLIMMORA_SODATASENSOR_H
#define GLIMMORA_SODATASENSOR_H

#include "SoDelayQueueSensor.h"

class SoField;
class SoNode;
class SoNotList;
class SoPath;

// A sensor that audits an object (SENSOR) and schedules itself when a
// notification reaches it. With priority 0 it can tell which node and
// field the change came from, and the path from the watched node to it.
class SoDataSensor : public SoDelayQueueSensor {
 public:
  SoDataSensor();
  SoDataSensor(SoSensorCallback *f, void *d);
  ~SoDataSensor() override;

  // Called with the data and the sensor when the watched object dies.
  void setDeleteCallback(SoSensorCallback *f, void *d = nullptr) {
    deleteFunc = f;
    deleteData = d;
  }

  // The node and the field where the change started, and the path from
  // the watched node to that node (priority 0 only; NULL otherwise).
  SoNode *getTriggerNode() const { return getPriority() == 0 ? triggerNode : nullptr; }
  SoField *getTriggerField() const { return getPriority() == 0 ? triggerField : nullptr; }
  SoPath *getTriggerPath() const { return getPriority() == 0 ? triggerPath : nullptr; }

  // Whether notifications build the trigger path (they allocate one).
  void setTriggerPathFlag(SbBool flag) { triggerPathFlag = flag; }
  SbBool getTriggerPathFlag() const { return triggerPathFlag; }

  void unschedule() override;
  void trigger() override;

  // A notification reached the sensor: note where it came from and schedule.
  virtual void notify(SoNotList *list);
  // The watched object is being destroyed.
  virtual void dyingReference() = 0;

  // Calls the delete callback, when there is one.
  void invokeDeleteCallback();

 private:
  void clearTriggers();

  SoSensorCallback *deleteFunc;
  void *deleteData;
  SoNode *triggerNode;
  SoField *triggerField;
  SoPath *triggerPath;
  SbBool triggerPathFlag;
};

#endif
