#ifndef GLIMMORA_SOXTEVENTHANDLER_H
#define GLIMMORA_SOXTEVENTHANDLER_H

#include <X11/Intrinsic.h>

#include "SbBasic.h"
#include "SbTime.h"

// Ties the sensor manager's queues to the Xt event loop: one Xt timeout
// for the earliest timer sensor and one Xt work procedure while the delay
// queue is not empty.
class SoXtEventHandler {
 public:
  explicit SoXtEventHandler(XtAppContext context);
  SoXtEventHandler(const SoXtEventHandler &) = delete;
  SoXtEventHandler &operator=(const SoXtEventHandler &) = delete;

  // Brings the timeout and the work procedure in line with the queues.
  void setUpCallbacks();

  // The timeout interval in milliseconds for a timer due at `when`, seen
  // at `now`: never negative, at most INT_MAX.
  static unsigned long timeoutInterval(const SbTime &when, const SbTime &now);

  static void xtTimerCallback(XtPointer data, XtIntervalId *id);
  static Boolean xtWorkProcCallback(XtPointer data);
  static void sensorManagerChangedCallback(void *data);

 private:
  XtAppContext appContext;
  SbBool timeoutRegistered;
  XtIntervalId timeoutId;
  SbTime timeoutTime;
  SbBool workProcRegistered;
  XtWorkProcId workProcId;
};

#endif
