#ifndef GLIMMORA_SOSENSORMANAGER_H
#define GLIMMORA_SOSENSORMANAGER_H

#include "SbBasic.h"

class SoDelayQueueSensor;
class SoSensor;

// Told whenever the queued delay sensors of non-zero priority change.
typedef void SoSensorManagerChangedCallback(void *data);

// The toolkit's scheduler. The delay queue is ordered by priority; its
// priority-0 head (the immediate queue) runs at the end of every outermost
// notification.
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

  SbBool isDelaySensorPending() const { return delayQueue != nullptr; }

  // Runs the priority-0 sensors at the head of the delay queue, including
  // those scheduled while it runs. Never re-entered from a callback.
  void processImmediateQueue();
  // Runs each queued sensor at most once; idle-only sensors only when
  // idle is TRUE.
  void processDelayQueue(SbBool idle);

 private:
  void insert(SoSensor *s, SoSensor *&head);
  void remove(SoSensor *s, SoSensor *&head);
  void notifyChanged();

  SoSensor *delayQueue;
  int processingQueue;
  int delayQCount;
  SoSensorManagerChangedCallback *changedFunc;
  void *changedFuncData;

  static SbBool immediateQueueRunning;
};

#endif
