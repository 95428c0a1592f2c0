#ifndef GLIMMORA_SOTIMERQUEUESENSOR_H
#define GLIMMORA_SOTIMERQUEUESENSOR_H

#include "SbTime.h"
#include "SoSensor.h"

// A sensor of the timer queue, ordered by trigger time.
class SoTimerQueueSensor : public SoSensor {
 public:
  SoTimerQueueSensor();
  SoTimerQueueSensor(SoSensorCallback *f, void *d);
  ~SoTimerQueueSensor() override;

  const SbTime &getTriggerTime() const { return trigTime; }

  void schedule() override;
  void unschedule() override;
  SbBool isScheduled() const override { return scheduled; }

  void trigger() override;
  // Trigger times compare less than or equal.
  SbBool isBefore(const SoSensor *s) const override;

 protected:
  // Moves a scheduled sensor to its new place in the queue.
  void setTriggerTime(const SbTime &time);

  SbBool scheduled;

 private:
  friend class SoSensorManager;
  SbTime trigTime;
  // The timer pass in which the sensor was queued (-1: between passes).
  int timerPass;
};

#endif
