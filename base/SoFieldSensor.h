#ifndef GLIMMORA_SOFIELDSENSOR_H
#define GLIMMORA_SOFIELDSENSOR_H

#include "SoDataSensor.h"

// Runs when the watched field changes. The field is not owned; when it
// dies the delete callback runs and the sensor detaches.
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
