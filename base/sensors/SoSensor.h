#ifndef GLIMMORA_SOSENSOR_H
#define GLIMMORA_SOSENSOR_H

#include "SbBasic.h"

class SoSensor;

// Called when a sensor runs: the sensor's data and the sensor.
typedef void SoSensorCallback(void *data, SoSensor *sensor);

// Calls a user function later, from one of the sensor manager's queues.
class SoSensor {
 public:
  SoSensor() : func(nullptr), funcData(nullptr), nextInQueue(nullptr) {}
  SoSensor(SoSensorCallback *f, void *d) : func(f), funcData(d), nextInQueue(nullptr) {}
  virtual ~SoSensor() {}

  void setFunction(SoSensorCallback *f) { func = f; }
  SoSensorCallback *getFunction() const { return func; }
  void setData(void *d) { funcData = d; }
  void *getData() const { return funcData; }

  virtual void schedule() = 0;
  virtual void unschedule() = 0;
  virtual SbBool isScheduled() const = 0;

  // Runs the callback.
  virtual void trigger();
  // Whether this sensor goes in front of s in its queue.
  virtual SbBool isBefore(const SoSensor *s) const = 0;

  // The queue link, kept by the sensor manager.
  void setNextInQueue(SoSensor *next) { nextInQueue = next; }
  SoSensor *getNextInQueue() const { return nextInQueue; }

  static void initClass() {}

 protected:
  SoSensorCallback *func;
  void *funcData;

 private:
  friend class SoSensorManager;
  SoSensor *nextInQueue;
};

#endif
