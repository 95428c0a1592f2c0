#ifndef GLIMMORA_SODELAYQUEUESENSOR_H
#define GLIMMORA_SODELAYQUEUESENSOR_H

#include "SoSensor.h"

// A sensor of the delay queue, ordered by priority. Priority 0 runs at the
// end of the outermost notification; others when the delay queue is
// processed.
class SoDelayQueueSensor : public SoSensor {
 public:
  SoDelayQueueSensor();
  SoDelayQueueSensor(SoSensorCallback *f, void *d);
  ~SoDelayQueueSensor() override;

  void setPriority(uint32_t pri);
  uint32_t getPriority() const { return priority; }
  static uint32_t getDefaultPriority() { return 100; }

  void schedule() override;
  void unschedule() override;
  SbBool isScheduled() const override { return scheduled; }

  // Only for idle passes of the delay queue.
  virtual SbBool isIdleOnly() const { return FALSE; }

  // The number of the delay-queue pass in which the sensor last ran.
  void setCounter(int c) { counter = c; }
  int getCounter() const { return counter; }

  void trigger() override;
  // Priorities compare less than or equal.
  SbBool isBefore(const SoSensor *s) const override;

 protected:
  SbBool scheduled;

 private:
  uint32_t priority;
  int counter;
};

#endif
