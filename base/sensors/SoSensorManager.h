#ifndef GLIMMORA_SOSENSORMANAGER_H
#define GLIMMORA_SOSENSORMANAGER_H

#include <sys/select.h>

#include "SbBasic.h"
#include "SbTime.h"

class SoAlarmSensor;
class SoDelayQueueSensor;
class SoSensor;
class SoTimerQueueSensor;
class SoTimerSensor;

// Told whenever the queued delay sensors of non-zero priority or the timer
// sensors change (never while a queue is being processed).
typedef void SoSensorManagerChangedCallback(void *data);

// The toolkit's scheduler. The delay queue is ordered by priority; its
// priority-0 head (the immediate queue) runs at the end of every outermost
// notification, the rest when the application is idle or when the delay
// timeout expires. The timer queue is ordered by trigger time. Periodic
// timers that have just run wait on the reschedule list until the timer
// queue has been processed.
class SoSensorManager {
 public:
  SoSensorManager();
  ~SoSensorManager();
  SoSensorManager(const SoSensorManager &) = delete;
  SoSensorManager &operator=(const SoSensorManager &) = delete;

  void setChangedCallback(SoSensorManagerChangedCallback *func, void *data) {
    changedFunc = func;
    changedFuncData = data;
  }

  // Called by the sensors' schedule and unschedule.
  void insertDelaySensor(SoDelayQueueSensor *s);
  void removeDelaySensor(SoDelayQueueSensor *s);
  void insertTimerSensor(SoTimerQueueSensor *s);
  void removeTimerSensor(SoTimerQueueSensor *s);

  // The list of periodic timers to reschedule after the timer queue has
  // been processed.
  void rescheduleTimer(SoTimerSensor *s);
  void removeRescheduledTimer(SoTimerSensor *s);

  SbBool isDelaySensorPending() const { return delayQueue != nullptr; }
  // TRUE and the earliest trigger time when a timer sensor is queued.
  SbBool isTimerSensorPending(SbTime &tm) const;

  // Delay sensors of non-zero priority run at least this often even when
  // the application never becomes idle; 0 turns this off.
  void setDelaySensorTimeout(const SbTime &t);
  const SbTime &getDelaySensorTimeout() const { return delaySensorTimeout; }

  // Runs the priority-0 sensors at the head of the delay queue, including
  // those scheduled while it runs. Never re-entered from a callback.
  void processImmediateQueue() {
    if (delayQueue != nullptr && !immediateQueueRunning) runImmediateQueue();
  }
  // Runs each queued sensor at most once; idle-only sensors only when
  // idle is TRUE.
  void processDelayQueue(SbBool idle);
  // Runs every timer sensor that is due. A sensor scheduled again while
  // the queue is processed waits for the next call, even when it is due
  // already, so that the caller always gets control back.
  void processTimerQueue();

  // select() that runs due timers and the delay queue while it waits.
  // The descriptor sets are changed only when descriptors are ready or the
  // timeout expires.
  int doSelect(int nfds, fd_set *readfds, fd_set *writefds, fd_set *exceptfds, struct timeval *userTimeOut);

  // The delay-timeout alarm's callback: a non-idle pass of the delay queue.
  static void delayQTimeoutCB(void *data, SoSensor *s);

 private:
  void insert(SoSensor *s, SoSensor *&head);
  void remove(SoSensor *s, SoSensor *&head);
  void notifyChanged();
  void armDelayTimeout();

  // processImmediateQueue with something queued and no run under way.
  void runImmediateQueue();
  SoSensor *delayQueue;
  SoSensor *timerQueue;
  SoSensor *rescheduleQueue;
  SbTime delaySensorTimeout;
  SoAlarmSensor *delaySensorTimeoutAlarm;
  int processingQueue;
  int delayQCount;
  // Timer passes: sensors queued during a pass carry its number and wait
  // for the next one.
  int timerQCount;
  SbBool processingTimerQueue;
  SoSensorManagerChangedCallback *changedFunc;
  void *changedFuncData;

  static SbBool immediateQueueRunning;
};

#endif
