/*
 * Runs a timer repeatedly by moving it between the timer queue and the manager's reschedule list.
 * trigger lists it before the callback, and the manager later calls reschedule to queue it again.
 * In between, triggering is TRUE, which sends schedule and unschedule to the list instead.
 */
#include "SoTimerSensor.h"

#include <cmath>

#include "SoDB.h"
#include "SoSensorManager.h"

SoTimerSensor::SoTimerSensor() : interval(0, 33333), baseTimeSet(FALSE), triggering(FALSE) {}

SoTimerSensor::SoTimerSensor(SoSensorCallback *f, void *d)
    : SoTimerQueueSensor(f, d), interval(0, 33333), baseTimeSet(FALSE), triggering(FALSE) {}

SoTimerSensor::~SoTimerSensor() { SoTimerSensor::unschedule(); }

SbTime SoTimerSensor::nextGridTime(const SbTime &now) const {
  double step = interval.getValue();
  // A zero or negative interval has no grid: due at once.
  if (!(step > 0.0)) return now;
  double base = baseTime.getValue();
  // The 1e-7 moves a time exactly on the grid to the next point: base 10, step 2 and now 14 give
  // ceil(2.0000001) = 3, so 16.
  double k = std::ceil((now.getValue() - base) / step + 1e-7);
  return SbTime(base + step * k);
}

void SoTimerSensor::schedule() {
  SbTime now = SbTime::getTimeOfDay();
  if (!baseTimeSet) baseTime = now;
  if (triggering) {
    if (!scheduled) {
      SoSensorManager *mgr = SoDB::getSensorManager();
      if (mgr != nullptr) mgr->rescheduleTimer(this);
    }
    return;
  }
  setTriggerTime(nextGridTime(now));
  SoTimerQueueSensor::schedule();
}

void SoTimerSensor::unschedule() {
  if (triggering) {
    SoSensorManager *mgr = SoDB::getSensorManager();
    if (mgr != nullptr) mgr->removeRescheduledTimer(this);
    scheduled = FALSE;
    triggering = FALSE;
    return;
  }
  SoTimerQueueSensor::unschedule();
}

void SoTimerSensor::trigger() {
  triggering = TRUE;
  // Listed before the callback, so that unschedule inside it can take the timer off again.
  SoDB::getSensorManager()->rescheduleTimer(this);
  SoSensor::trigger();
}

void SoTimerSensor::reschedule(const SbTime &now) {
  scheduled = FALSE;
  triggering = FALSE;
  if (baseTimeSet) {
    setTriggerTime(nextGridTime(now));
  } else {
    baseTime = now;
    setTriggerTime(now + interval);
  }
  SoTimerQueueSensor::schedule();
}
