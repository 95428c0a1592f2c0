/*
 * Places a sensor in the manager's timer queue by its trigger time and takes it out again. The
 * time should be set before scheduling, as the place in the queue depends on it.
 */
#include "SoTimerQueueSensor.h"

#include "SoDB.h"
#include "SoSensorManager.h"

SoTimerQueueSensor::SoTimerQueueSensor() : scheduled(FALSE), timerPass(-1) {}

SoTimerQueueSensor::SoTimerQueueSensor(SoSensorCallback *f, void *d)
    : SoSensor(f, d), scheduled(FALSE), timerPass(-1) {}

SoTimerQueueSensor::~SoTimerQueueSensor() {
  // Subclasses have unscheduled through their own unschedule already.
  SoTimerQueueSensor::unschedule();
}

void SoTimerQueueSensor::setTriggerTime(const SbTime &time) {
  trigTime = time;
  // Insertion is what sorts the queue, so a queued sensor leaves and re-enters; scheduled stays
  // TRUE throughout.
  if (scheduled) {
    SoSensorManager *mgr = SoDB::getSensorManager();
    mgr->removeTimerSensor(this);
    mgr->insertTimerSensor(this);
  }
}

void SoTimerQueueSensor::schedule() {
  // Without a callback there is nothing to run, so the sensor is not queued.
  if (func == nullptr || scheduled) return;
  SoSensorManager *mgr = SoDB::getSensorManager();
  if (mgr == nullptr) return;
  mgr->insertTimerSensor(this);
  scheduled = TRUE;
}

void SoTimerQueueSensor::unschedule() {
  if (!scheduled) return;
  SoDB::getSensorManager()->removeTimerSensor(this);
  scheduled = FALSE;
}

void SoTimerQueueSensor::trigger() {
  scheduled = FALSE;
  SoSensor::trigger();
}

SbBool SoTimerQueueSensor::isBefore(const SoSensor *s) const {
  return trigTime <= static_cast<const SoTimerQueueSensor *>(s)->trigTime;
}
