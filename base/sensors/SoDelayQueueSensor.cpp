/*
 * Queues a sensor with the database's manager and keeps the scheduled flag in step with its
 * presence in the queue.
 */
#include "SoDelayQueueSensor.h"

#include "SoDB.h"
#include "SoSensorManager.h"

SoDelayQueueSensor::SoDelayQueueSensor() : scheduled(FALSE), priority(getDefaultPriority()), counter(0) {}

SoDelayQueueSensor::SoDelayQueueSensor(SoSensorCallback *f, void *d)
    : SoSensor(f, d), scheduled(FALSE), priority(getDefaultPriority()), counter(0) {}

SoDelayQueueSensor::~SoDelayQueueSensor() {
  // Only this class's own unschedule can run here.
  SoDelayQueueSensor::unschedule();
}

void SoDelayQueueSensor::setPriority(uint32_t pri) {
  priority = pri;
  // The queue is sorted on insertion, so a queued sensor has to leave and re-enter to take its new
  // place.
  if (scheduled) {
    unschedule();
    schedule();
  }
}

void SoDelayQueueSensor::schedule() {
  if (func == nullptr || scheduled) return;
  SoSensorManager *mgr = SoDB::getSensorManager();
  if (mgr == nullptr) return;
  mgr->insertDelaySensor(this);
  scheduled = TRUE;
}

void SoDelayQueueSensor::unschedule() {
  if (!scheduled) return;
  SoDB::getSensorManager()->removeDelaySensor(this);
  scheduled = FALSE;
}

void SoDelayQueueSensor::trigger() {
  // The manager has already unlinked the sensor; clearing the flag before the callback lets the
  // callback schedule it again.
  scheduled = FALSE;
  SoSensor::trigger();
}

SbBool SoDelayQueueSensor::isBefore(const SoSensor *s) const {
  return priority <= static_cast<const SoDelayQueueSensor *>(s)->priority;
}
