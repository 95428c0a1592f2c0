/*
 * Sets the global field "realTime" from one sensor, created on the first updateRealTime() call and
 * scheduled again on later ones; calls made while it is pending lead to a single update.
 */
#include "RealTime.h"

#include "SbTime.h"
#include "SoDB.h"
#include "SoOneShotSensor.h"
#include "SoSFTime.h"

namespace {

SoSFTime *realTimeField = nullptr;
SoOneShotSensor *realTimeSensor = nullptr;

void setRealTimeCB(void *, SoSensor *) {
  if (realTimeField != nullptr) realTimeField->setValue(SbTime::getTimeOfDay());
}

}  // namespace

void updateRealTime() {
  if (realTimeSensor == nullptr) {
    realTimeField = static_cast<SoSFTime *>(SoDB::getGlobalField("realTime"));
    realTimeSensor = new SoOneShotSensor(setRealTimeCB, nullptr);
  }
  realTimeSensor->schedule();
}
