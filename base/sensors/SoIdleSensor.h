#ifndef GLIMMORA_SOIDLESENSOR_H
#define GLIMMORA_SOIDLESENSOR_H

#include "SoDelayQueueSensor.h"

// A delay sensor that runs only when the application is idle, never from
// the delay-timeout pass.
class SoIdleSensor : public SoDelayQueueSensor {
 public:
  SoIdleSensor() {}
  SoIdleSensor(SoSensorCallback *f, void *d) : SoDelayQueueSensor(f, d) {}
  ~SoIdleSensor() override {}

  SbBool isIdleOnly() const override { return TRUE; }
};

#endif
