/*
 * Keeps delay sensors in one linked list threaded through the sensors themselves, and triggers
 * them from its head or in passes. Scheduling goes through insert and remove, followed by a report
 * to changedFunc for sensors of non-zero priority, which is held back while a queue is being
 * processed. Both process methods unlink a sensor before triggering it, so its callback finds it
 * out of the queue.
 */
#include "SoSensorManager.h"

#include "SoDelayQueueSensor.h"

// Static, so a run in one manager also holds off immediate runs in another.
SbBool SoSensorManager::immediateQueueRunning = FALSE;

SoSensorManager::SoSensorManager()
    : delayQueue(nullptr),
      processingQueue(0),
      delayQCount(0),
      changedFunc(nullptr),
      changedFuncData(nullptr) {}

SoSensorManager::~SoSensorManager() {}

void SoSensorManager::insert(SoSensor *s, SoSensor *&head) {
  // In front of the first sensor it is before (so newest first among
  // equals), or at the end.
  SoSensor **link = &head;
  while (*link != nullptr && !s->isBefore(*link)) link = &(*link)->nextInQueue;
  s->setNextInQueue(*link);
  *link = s;
}

void SoSensorManager::remove(SoSensor *s, SoSensor *&head) {
  for (SoSensor **link = &head; *link != nullptr; link = &(*link)->nextInQueue) {
    if (*link == s) {
      *link = s->getNextInQueue();
      s->setNextInQueue(nullptr);
      return;
    }
  }
}

void SoSensorManager::notifyChanged() {
  if (changedFunc != nullptr && processingQueue == 0) changedFunc(changedFuncData);
}

void SoSensorManager::insertDelaySensor(SoDelayQueueSensor *s) {
  insert(s, delayQueue);
  if (s->getPriority() != 0) notifyChanged();
}

void SoSensorManager::removeDelaySensor(SoDelayQueueSensor *s) {
  remove(s, delayQueue);
  if (s->getPriority() != 0) notifyChanged();
}

void SoSensorManager::processImmediateQueue() {
  if (delayQueue == nullptr || immediateQueueRunning) return;
  immediateQueueRunning = TRUE;
  processingQueue++;
  while (delayQueue != nullptr &&
         static_cast<SoDelayQueueSensor *>(delayQueue)->getPriority() == 0) {
    SoSensor *s = delayQueue;
    delayQueue = s->getNextInQueue();
    s->setNextInQueue(nullptr);
    s->trigger();
  }
  immediateQueueRunning = FALSE;
  processingQueue--;
}

void SoSensorManager::processDelayQueue(SbBool idle) {
  if (delayQueue == nullptr) return;
  processingQueue++;
  // A new number for this pass: a sensor stamped with it is passed over, so one that reschedules
  // itself waits for a later pass.
  delayQCount++;
  for (;;) {
    // Search from the head again after each trigger, since the callback may have changed the list.
    SoSensor **link = &delayQueue;
    while (*link != nullptr) {
      SoDelayQueueSensor *d = static_cast<SoDelayQueueSensor *>(*link);
      if (d->getCounter() != delayQCount && (idle || !d->isIdleOnly())) break;
      link = &(*link)->nextInQueue;
    }
    if (*link == nullptr) break;
    SoDelayQueueSensor *s = static_cast<SoDelayQueueSensor *>(*link);
    *link = s->getNextInQueue();
    s->setNextInQueue(nullptr);
    s->setCounter(delayQCount);
    s->trigger();
  }
  processingQueue--;
}
