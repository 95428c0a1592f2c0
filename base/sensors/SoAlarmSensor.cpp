/*
 * Keeps the alarm time apart from the queue's trigger time; schedule copies it across before
 * queueing.
 */
#include "SoAlarmSensor.h"

#include "SoDebugError.h"

SoAlarmSensor::SoAlarmSensor() : timeSet(FALSE) {}

SoAlarmSensor::SoAlarmSensor(SoSensorCallback *f, void *d) : SoTimerQueueSensor(f, d), timeSet(FALSE) {}

SoAlarmSensor::~SoAlarmSensor() {}

void SoAlarmSensor::setTime(const SbTime &absTime) {
  time = absTime;
  timeSet = TRUE;
}

// The offset counts from this call, not from the later schedule call.
void SoAlarmSensor::setTimeFromNow(const SbTime &relTime) { setTime(SbTime::getTimeOfDay() + relTime); }

void SoAlarmSensor::schedule() {
  if (!timeSet) {
    SoDebugError::post("SoAlarmSensor::schedule", "Alarm time was never set");
    return;
  }
  setTriggerTime(time);
  SoTimerQueueSensor::schedule();
}
