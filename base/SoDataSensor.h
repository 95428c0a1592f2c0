#ifndef GLIMMORA_SODATASENSOR_H
#define GLIMMORA_SODATASENSOR_H

#include "SoDelayQueueSensor.h"

class SoField;
class SoNode;
class SoNotList;

// A sensor that audits an object (SENSOR) and schedules itself when a
// notification reaches it. With priority 0 it can tell which node and
// field the change came from.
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

  // The node and the field where the change started (priority 0 only).
  SoNode *getTriggerNode() const { return getPriority() == 0 ? triggerNode : nullptr; }
  SoField *getTriggerField() const { return getPriority() == 0 ? triggerField : nullptr; }

  void unschedule() override;
  void trigger() override;

  // A notification reached the sensor: note where it came from and schedule.
  virtual void notify(SoNotList *list);
  // The watched object is being destroyed.
  virtual void dyingReference() = 0;

 protected:
  void invokeDeleteCallback();

 private:
  SoSensorCallback *deleteFunc;
  void *deleteData;
  SoNode *triggerNode;
  SoField *triggerField;
};

#endif
