/*
 * Runs a sensor's callback with its data, if one is set.
 */
#include "SoSensor.h"

void SoSensor::trigger() {
  if (func != nullptr) func(funcData, this);
}
