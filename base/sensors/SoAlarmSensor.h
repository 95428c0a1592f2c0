#ifndef GLIMMORA_SOALARMSENSOR_H
#define GLIMMORA_SOALARMSENSOR_H

#include "SoTimerQueueSensor.h"

// Runs once at a time of day.
class SoAlarmSensor : public SoTimerQueueSensor {
 public:
  SoAlarmSensor();
  SoAlarmSensor(SoSensorCallback *f, void *d);
  ~SoAlarmSensor() override;

  // A scheduled alarm keeps its old trigger time until scheduled again.
  void setTime(const SbTime &absTime);
  void setTimeFromNow(const SbTime &relTime);
  const SbTime &getTime() const { return time; }

  // Posts a debug error when no time was set; scheduling a scheduled alarm
  // moves it to the current alarm time.
  void schedule() override;

 private:
  SbTime time;
  SbBool timeSet;
};

#endif
