/*
 * Watches one field by registering as its auditor, from attach until detach or the field's death.
 */
#include "SoFieldSensor.h"

#include "SoField.h"

SoFieldSensor::SoFieldSensor() : field(nullptr) {}

SoFieldSensor::SoFieldSensor(SoSensorCallback *f, void *d) : SoDataSensor(f, d), field(nullptr) {}

SoFieldSensor::~SoFieldSensor() {
  detach();
  SoDataSensor::unschedule();
}

void SoFieldSensor::attach(SoField *f) {
  if (field != nullptr) detach();
  field = f;
  if (field != nullptr) field->addAuditor(this, SoNotRec::SENSOR);
}

void SoFieldSensor::detach() {
  if (field == nullptr) return;
  field->removeAuditor(this, SoNotRec::SENSOR);
  field = nullptr;
  unschedule();
}

void SoFieldSensor::dyingReference() {
  SoField *dying = field;
  invokeDeleteCallback();
  // The callback may have detached the sensor or attached it elsewhere, so detach only if it still
  // watches the dying field.
  if (field == dying) detach();
}
