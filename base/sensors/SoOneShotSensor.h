#ifndef GLIMMORA_SOONESHOTSENSOR_H
#define GLIMMORA_SOONESHOTSENSOR_H

#include "SoDelayQueueSensor.h"

// A delay sensor that runs once per schedule, idle or not.
class SoOneShotSensor : public SoDelayQueueSensor {
 public:
  SoOneShotSensor() {}
  SoOneShotSensor(SoSensorCallback *f, void *d) : SoDelayQueueSensor(f, d) {}
  ~SoOneShotSensor() override {}
};

#endif
