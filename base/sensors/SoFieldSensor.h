#ifndef GLIMMORA_SOFIELDSENSOR_H
#define GLIMMORA_SOFIELDSENSOR_H

#include "SoDataSensor.h"

class SoField;

// Runs when the watched field changes. When the field dies the delete
// callback runs and the sensor detaches.
class SoFieldSensor : public SoDataSensor {
 public:
  SoFieldSensor();
  SoFieldSensor(SoSensorCallback *f, void *d);
  ~SoFieldSensor() override;

  void attach(SoField *field);
  void detach();
  SoField *getAttachedField() const { return field; }

  void dyingReference() override;

 private:
  SoField *field;
};

#endif
