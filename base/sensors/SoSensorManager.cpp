/*
 * Links sensors into intrusive lists and runs them when their turn comes. The loops that run
 * callbacks unlink a sensor before triggering it and then start again from the head, because a
 * callback may queue or remove other sensors. Pass numbers keep a sensor that schedules itself
 * again from prolonging a delay or timer pass. doSelect ties both queues to the wait for
 * descriptors, while an alarm in the timer queue starts a delay pass when the application stays
 * busy.
 */
#include "SoSensorManager.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "SoAlarmSensor.h"
#include "SoDelayQueueSensor.h"
#include "SoTimerSensor.h"

SbBool SoSensorManager::immediateQueueRunning = FALSE;

SoSensorManager::SoSensorManager()
    : delayQueue(nullptr),
      timerQueue(nullptr),
      rescheduleQueue(nullptr),
      delaySensorTimeout(SbTime::zero()),
      delaySensorTimeoutAlarm(new SoAlarmSensor(delayQTimeoutCB, this)),
      processingQueue(0),
      delayQCount(0),
      timerQCount(0),
      processingTimerQueue(FALSE),
      changedFunc(nullptr),
      changedFuncData(nullptr) {}

SoSensorManager::~SoSensorManager() {
  // The alarm unschedules itself through the database's manager; take it
  // out of this one's queue directly.
  remove(delaySensorTimeoutAlarm, timerQueue);
  // With the flag cleared, the alarm's destructor finds nothing to unschedule.
  delaySensorTimeoutAlarm->scheduled = FALSE;
  delete delaySensorTimeoutAlarm;
}

// With priorities 50 and 100 queued, a new 100 goes between them: 100 <= 50 fails and 100 <= 100
// holds. Working on the link itself spares a special case for the head.
void SoSensorManager::insert(SoSensor *s, SoSensor *&head) {
  // In front of the first sensor it is before (so newest first among
  // equals), or at the end.
  SoSensor **link = &head;
  while (*link != nullptr && !s->isBefore(*link)) link = &(*link)->nextInQueue;
  s->nextInQueue = *link;
  *link = s;
}

// A sensor that is not in the list is left alone, its link included.
void SoSensorManager::remove(SoSensor *s, SoSensor *&head) {
  for (SoSensor **link = &head; *link != nullptr; link = &(*link)->nextInQueue) {
    if (*link == s) {
      *link = s->nextInQueue;
      s->nextInQueue = nullptr;
      return;
    }
  }
}

// processingQueue counts nested passes, so the end of an inner one does not yet let reports
// through.
void SoSensorManager::notifyChanged() {
  if (changedFunc != nullptr && processingQueue == 0) changedFunc(changedFuncData);
}

// Restarts the timeout from now, dropping what was left of an earlier one.
void SoSensorManager::armDelayTimeout() {
  delaySensorTimeoutAlarm->unschedule();
  delaySensorTimeoutAlarm->setTimeFromNow(delaySensorTimeout);
  delaySensorTimeoutAlarm->schedule();
}

void SoSensorManager::insertDelaySensor(SoDelayQueueSensor *s) {
  // An alarm already running is left as it is; otherwise a steady stream of new sensors would keep
  // pushing the timeout back.
  if (s->getPriority() != 0 && !delaySensorTimeoutAlarm->isScheduled() && delaySensorTimeout != SbTime::zero())
    armDelayTimeout();
  insert(s, delayQueue);
  if (s->getPriority() != 0) notifyChanged();
}

void SoSensorManager::removeDelaySensor(SoDelayQueueSensor *s) {
  remove(s, delayQueue);
  if (s->getPriority() != 0) notifyChanged();
}

void SoSensorManager::insertTimerSensor(SoTimerQueueSensor *s) {
  // The number of the running pass makes processTimerQueue step over the sensor; -1 matches no
  // pass, so the next one may run it.
  s->timerPass = processingTimerQueue ? timerQCount : -1;
  insert(s, timerQueue);
  notifyChanged();
}

void SoSensorManager::removeTimerSensor(SoTimerQueueSensor *s) {
  remove(s, timerQueue);
  notifyChanged();
}

void SoSensorManager::rescheduleTimer(SoTimerSensor *s) {
  // At the end, so that timers are rescheduled in the order they ran.
  SoSensor **link = &rescheduleQueue;
  while (*link != nullptr) {
    // Linking a timer a second time would break the chain, so one already waiting keeps its place.
    if (*link == s) return;
    link = &(*link)->nextInQueue;
  }
  s->nextInQueue = nullptr;
  *link = s;
}

void SoSensorManager::removeRescheduledTimer(SoTimerSensor *s) { remove(s, rescheduleQueue); }

SbBool SoSensorManager::isTimerSensorPending(SbTime &tm) const {
  if (timerQueue == nullptr) return FALSE;
  tm = static_cast<SoTimerQueueSensor *>(timerQueue)->getTriggerTime();
  return TRUE;
}

void SoSensorManager::setDelaySensorTimeout(const SbTime &t) {
  delaySensorTimeout = t;
  if (t == SbTime::zero())
    delaySensorTimeoutAlarm->unschedule();
  else if (delayQueue != nullptr)
    armDelayTimeout();
}

void SoSensorManager::runImmediateQueue() {
  immediateQueueRunning = TRUE;
  processingQueue++;
  while (delayQueue != nullptr && static_cast<SoDelayQueueSensor *>(delayQueue)->getPriority() == 0) {
    SoSensor *s = delayQueue;
    delayQueue = s->nextInQueue;
    s->nextInQueue = nullptr;
    s->trigger();
  }
  immediateQueueRunning = FALSE;
  processingQueue--;
}

void SoSensorManager::processDelayQueue(SbBool idle) {
  if (delayQueue == nullptr) return;
  processingQueue++;
  // A sensor whose counter equals this number has had its turn in the pass.
  delayQCount++;
  for (;;) {
    SoSensor **link = &delayQueue;
    while (*link != nullptr) {
      SoDelayQueueSensor *d = static_cast<SoDelayQueueSensor *>(*link);
      // In pass 7, a sensor that ran and scheduled itself again carries counter 7, so it is
      // stepped over and stays queued for a later pass.
      if (d->getCounter() != delayQCount && (idle || !d->isIdleOnly())) break;
      link = &(*link)->nextInQueue;
    }
    if (*link == nullptr) break;
    SoDelayQueueSensor *s = static_cast<SoDelayQueueSensor *>(*link);
    *link = s->nextInQueue;
    s->nextInQueue = nullptr;
    // Set before the trigger, so that it already holds if the callback schedules the sensor again.
    s->setCounter(delayQCount);
    s->trigger();
  }
  processingQueue--;
  // Sensors scheduled again during the pass are still queued, so the timeout starts anew for them.
  if (delayQueue != nullptr && delaySensorTimeout != SbTime::zero()) armDelayTimeout();
}

void SoSensorManager::processTimerQueue() {
  processingQueue++;
  // A nested call (a callback that processes the queue itself) keeps the
  // pass of the outer one.
  SbBool outer = !processingTimerQueue;
  if (outer) {
    processingTimerQueue = TRUE;
    timerQCount++;
  }
  for (;;) {
    // The clock is read again for each sensor, so one that falls due while another callback runs
    // can still be served in this pass.
    SbTime now = SbTime::getTimeOfDay();
    // The first due sensor not queued during this pass. The queue is in
    // trigger-time order, so the walk stops at the first one not yet due.
    SoSensor **link = &timerQueue;
    while (*link != nullptr) {
      SoTimerQueueSensor *t = static_cast<SoTimerQueueSensor *>(*link);
      if (t->getTriggerTime() > now) {
        // A null link tells the code below that the rest of the queue is not due yet; a null *link
        // means that the end was reached.
        link = nullptr;
        break;
      }
      if (t->timerPass != timerQCount) break;
      link = &(*link)->nextInQueue;
    }
    if (link == nullptr || *link == nullptr) break;
    SoSensor *s = *link;
    *link = s->nextInQueue;
    s->nextInQueue = nullptr;
    s->trigger();
  }
  if (rescheduleQueue != nullptr) {
    // The clock is read after the callbacks, so the time they took counts as past when the next
    // trigger times are chosen.
    SbTime now = SbTime::getTimeOfDay();
    while (rescheduleQueue != nullptr) {
      SoTimerSensor *s = static_cast<SoTimerSensor *>(rescheduleQueue);
      rescheduleQueue = s->nextInQueue;
      s->nextInQueue = nullptr;
      s->reschedule(now);
    }
  }
  if (outer) processingTimerQueue = FALSE;
  processingQueue--;
}

void SoSensorManager::delayQTimeoutCB(void *data, SoSensor *) {
  static_cast<SoSensorManager *>(data)->processDelayQueue(FALSE);
}

int SoSensorManager::doSelect(int nfds, fd_set *readfds, fd_set *writefds, fd_set *exceptfds,
                              struct timeval *userTimeOut) {
  // The mark records what the wait is for, and so what to do when it runs out: run an idle pass,
  // run timers or return to the caller.
  enum Mark { NONE, DELAY_PENDING, TIMER_DUE, DEADLINE };
  SbTime now = SbTime::getTimeOfDay();
  SbTime deadline;
  if (userTimeOut != nullptr) deadline = now + SbTime(userTimeOut);

  for (;;) {
    Mark mark = NONE;
    SbTime wait;
    SbBool haveWait = FALSE;

    if (delayQueue != nullptr) {
      wait = SbTime::zero();
      haveWait = TRUE;
      mark = DELAY_PENDING;
    }
    SbTime trigger;
    if (isTimerSensorPending(trigger)) {
      // An overdue timer goes ahead of the delay queue. One still to come sets the wait only when
      // no delay sensor is queued, since that wait is zero already.
      if (trigger < now) {
        wait = SbTime::zero();
        haveWait = TRUE;
        mark = TIMER_DUE;
      } else if (mark != DELAY_PENDING) {
        wait = trigger - now;
        haveWait = TRUE;
        mark = TIMER_DUE;
      }
    }
    if (userTimeOut != nullptr) {
      // A deadline that has passed outranks both queues, so the caller gets control back even if
      // they never empty. With a timer 5 s away and the deadline 2 s away, the wait is 2 s and the
      // mark DEADLINE.
      if (deadline <= now) {
        wait = SbTime::zero();
        haveWait = TRUE;
        mark = DEADLINE;
      } else if (!haveWait || deadline - now < wait) {
        wait = deadline - now;
        haveWait = TRUE;
        mark = DEADLINE;
      }
    }

    // select overwrites its sets, so each round works on copies and the caller's sets keep their
    // contents for the next.
    fd_set rd, wr, ex;
    if (readfds != nullptr)
      rd = *readfds;
    else
      FD_ZERO(&rd);
    if (writefds != nullptr)
      wr = *writefds;
    else
      FD_ZERO(&wr);
    if (exceptfds != nullptr)
      ex = *exceptfds;
    else
      FD_ZERO(&ex);
    struct timeval tv;
    struct timeval *tvp = nullptr;
    // Without a mark there is nothing to wake up for, and the null timeout lets select block
    // without limit.
    if (mark != NONE) {
      wait.getValue(&tv);
      tvp = &tv;
    }

    int result = select(nfds, &rd, &wr, &ex, tvp);
    if (result < 0) {
      perror("select");
      return result;
    }
    if (result > 0 || mark == DEADLINE) {
      if (readfds != nullptr) *readfds = rd;
      if (writefds != nullptr) *writefds = wr;
      if (exceptfds != nullptr) *exceptfds = ex;
      // Timers already due run before the return, also when the deadline
      // has passed (a zero timeout polls them).
      SbTime due;
      if (mark == TIMER_DUE || (mark == DEADLINE && isTimerSensorPending(due) && due <= SbTime::getTimeOfDay()))
        processTimerQueue();
      return result;
    }
    // No descriptor became ready, which counts as idle: hence TRUE here, against FALSE from the
    // alarm.
    if (mark == TIMER_DUE)
      processTimerQueue();
    else if (mark == DELAY_PENDING)
      processDelayQueue(TRUE);
    now = SbTime::getTimeOfDay();
  }
}
