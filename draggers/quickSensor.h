// The field sensors of draggers and manipulators (internal, not
// installed).
#ifndef GLIMMORA_DRAGGERS_QUICKSENSOR_H
#define GLIMMORA_DRAGGERS_QUICKSENSOR_H

#include "SoFieldSensor.h"

// A field sensor calling f with data, of priority 0: it runs as soon as
// its field changes, so fields and motion never lag one another. Not
// attached yet.
inline SoFieldSensor *newQuickSensor(SoSensorCallback *f, void *data) {
  SoFieldSensor *sensor = new SoFieldSensor(f, data);
  sensor->setPriority(0);
  return sensor;
}

#endif
