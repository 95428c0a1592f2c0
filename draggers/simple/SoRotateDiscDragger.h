#ifndef GLIMMORA_SOROTATEDISCDRAGGER_H
#define GLIMMORA_SOROTATEDISCDRAGGER_H

#include "SbPlaneProjector.h"
#include "SoDragger.h"
#include "SoSFRotation.h"

class SoFieldSensor;
class SoSensor;

// Rotates about its local Z axis, following the locater in the XY plane. Its rotation field always equals the rotation
// of the motion matrix.
class SoRotateDiscDragger : public SoDragger {
  SO_KIT_HEADER(SoRotateDiscDragger);
  SO_KIT_CATALOG_ENTRY_HEADER(rotatorSwitch);
  SO_KIT_CATALOG_ENTRY_HEADER(rotator);
  SO_KIT_CATALOG_ENTRY_HEADER(rotatorActive);
  SO_KIT_CATALOG_ENTRY_HEADER(feedbackSwitch);
  SO_KIT_CATALOG_ENTRY_HEADER(feedback);
  SO_KIT_CATALOG_ENTRY_HEADER(feedbackActive);

 public:
  SoRotateDiscDragger();

  SoSFRotation rotation;

  SbBool setUpConnections(SbBool onOff, SbBool doItAlways = FALSE) override;

 protected:
  ~SoRotateDiscDragger() override;

  void dragStart();
  void drag();
  void dragFinish();

  static void startCB(void *, SoDragger *dragger);
  static void motionCB(void *, SoDragger *dragger);
  static void doneCB(void *, SoDragger *dragger);
  static void valueChangedCB(void *, SoDragger *dragger);
  static void fieldSensorCB(void *data, SoSensor *sensor);

  SbPlaneProjector *planeProjector;
  SoFieldSensor *fieldSensor;

 private:
  static const char geomBuffer[];
};

#endif
