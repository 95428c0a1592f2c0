#ifndef GLIMMORA_SOTIMERSENSOR_H
#define GLIMMORA_SOTIMERSENSOR_H

#include "SoTimerQueueSensor.h"

// Runs periodically. With a base time the trigger times lie on the grid
// base + k * interval, and ticks missed while the program was busy are
// skipped. An interval of 0 (or less) makes the sensor due at every pass
// of the timer queue.
class SoTimerSensor : public SoTimerQueueSensor {
 public:
  SoTimerSensor();
  SoTimerSensor(SoSensorCallback *f, void *d);
  ~SoTimerSensor() override;

  void setBaseTime(const SbTime &base) {
    baseTime = base;
    baseTimeSet = TRUE;
  }
  const SbTime &getBaseTime() const { return baseTime; }
  void setInterval(const SbTime &intvl) { interval = intvl; }
  const SbTime &getInterval() const { return interval; }

  void schedule() override;
  // While the callback runs, stops the timer for good.
  void unschedule() override;

  // Called by the sensor manager after the timer queue has been processed.
  void reschedule(const SbTime &now);

  // Runs the callback; the sensor waits on the reschedule list meanwhile.
  void trigger() override;

 private:
  // The first grid point after now (now itself for a zero interval).
  SbTime nextGridTime(const SbTime &now) const;

  SbTime baseTime;
  SbTime interval;
  SbBool baseTimeSet;
  SbBool triggering;
};

#endif
