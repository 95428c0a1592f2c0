/*
 * Keeps one Xt timeout and one Xt work procedure in step with the sensor queues. setUpCallbacks
 * compares the queues with the two registered flags and adds or removes only what differs; it runs
 * at construction, when the sensor manager reports a change, and after each Xt callback has
 * processed its queue.
 */
#include "SoXtEventHandler.h"

#include <climits>

#include "SoDB.h"
#include "SoSensorManager.h"

SoXtEventHandler::SoXtEventHandler(XtAppContext context)
    : appContext(context), timeoutRegistered(FALSE), timeoutId(0), workProcRegistered(FALSE), workProcId(0) {
  SoDB::getSensorManager()->setChangedCallback(sensorManagerChangedCallback, this);
  setUpCallbacks();
}

unsigned long SoXtEventHandler::timeoutInterval(const SbTime &when, const SbTime &now) {
  // The difference of two far-apart times does not fit in an int of
  // milliseconds; it is worked out in 64 bits and capped.
  SbTime d = when - now;
  int64_t sec;
  long usec;
  d.getValue(sec, usec);
  if (sec < 0 || (sec == 0 && usec <= 0)) return 0;
  const int64_t capSec = INT_MAX / 1000;
  // With 2 s and 500000 usec the result is 2500; 2147483 s and 700000 usec pass this cap but
  // exceed INT_MAX as milliseconds, so the later test catches them.
  if (sec > capSec) return INT_MAX;
  int64_t ms = sec * 1000 + usec / 1000;
  if (ms <= 0) return 0;
  if (ms > INT_MAX) return INT_MAX;
  return static_cast<unsigned long>(ms);
}

void SoXtEventHandler::setUpCallbacks() {
  SoSensorManager *sm = SoDB::getSensorManager();
  SbTime when;
  if (sm->isTimerSensorPending(when)) {
    // A timeout already set for the same time is kept; an earlier or later due time replaces it.
    if (!(timeoutRegistered && timeoutTime == when)) {
      if (timeoutRegistered) XtRemoveTimeOut(timeoutId);
      timeoutTime = when;
      unsigned long ms = timeoutInterval(when, SbTime::getTimeOfDay());
      timeoutId = XtAppAddTimeOut(appContext, ms, xtTimerCallback, this);
      timeoutRegistered = TRUE;
    }
  } else if (timeoutRegistered) {
    XtRemoveTimeOut(timeoutId);
    timeoutRegistered = FALSE;
  }

  if (sm->isDelaySensorPending()) {
    if (!workProcRegistered) {
      workProcId = XtAppAddWorkProc(appContext, xtWorkProcCallback, this);
      workProcRegistered = TRUE;
    }
  } else if (workProcRegistered) {
    XtRemoveWorkProc(workProcId);
    workProcRegistered = FALSE;
  }
}

void SoXtEventHandler::xtTimerCallback(XtPointer data, XtIntervalId *) {
  SoXtEventHandler *h = static_cast<SoXtEventHandler *>(data);
  // Xt has removed the timeout that fired.
  h->timeoutRegistered = FALSE;
  // The flag is cleared before this call so that a setUpCallbacks run during it never removes the
  // spent id.
  SoDB::getSensorManager()->processTimerQueue();
  h->setUpCallbacks();
}

Boolean SoXtEventHandler::xtWorkProcCallback(XtPointer data) {
  SoXtEventHandler *h = static_cast<SoXtEventHandler *>(data);
  // Returning True removes this procedure; a new one is added below when
  // sensors remain.
  h->workProcRegistered = FALSE;
  SoDB::getSensorManager()->processDelayQueue(TRUE);
  h->setUpCallbacks();
  return True;
}

void SoXtEventHandler::sensorManagerChangedCallback(void *data) {
  static_cast<SoXtEventHandler *>(data)->setUpCallbacks();
}
