#ifndef GLIMMORA_SOROTATECYLINDRICALDRAGGER_H
#define GLIMMORA_SOROTATECYLINDRICALDRAGGER_H

#include "SbCylinderProjector.h"
#include "SoDragger.h"
#include "SoSFRotation.h"

class SoFieldSensor;
class SoSensor;

// Rotates about its local Y axis, following the locater over a cylinder. Its rotation field always equals the rotation
// of the motion matrix.
class SoRotateCylindricalDragger : public SoDragger {
  SO_KIT_HEADER(SoRotateCylindricalDragger);
  SO_KIT_CATALOG_ENTRY_HEADER(rotatorSwitch);
  SO_KIT_CATALOG_ENTRY_HEADER(rotator);
  SO_KIT_CATALOG_ENTRY_HEADER(rotatorActive);
  SO_KIT_CATALOG_ENTRY_HEADER(feedbackSwitch);
  SO_KIT_CATALOG_ENTRY_HEADER(feedback);
  SO_KIT_CATALOG_ENTRY_HEADER(feedbackActive);

 public:
  SoRotateCylindricalDragger();

  SoSFRotation rotation;

  SbBool setUpConnections(SbBool onOff, SbBool doItAlways = FALSE) override;

  // The dragger owns the projector from now on; NULL brings back the
  // default one. The projector the dragger holds already is kept as it is.
  void setProjector(SbCylinderProjector *p);
  const SbCylinderProjector *getProjector() const { return cylinderProjector; }

  SoNode *copy(SbBool copyConnections = FALSE) const override;

 protected:
  ~SoRotateCylindricalDragger() override;

  void dragStart();
  void drag();
  void dragFinish();

  static void startCB(void *, SoDragger *dragger);
  static void motionCB(void *, SoDragger *dragger);
  static void doneCB(void *, SoDragger *dragger);
  static void valueChangedCB(void *, SoDragger *dragger);
  static void fieldSensorCB(void *data, SoSensor *sensor);

  SbCylinderProjector *cylinderProjector;
  SoFieldSensor *fieldSensor;

 private:
  static const char geomBuffer[];
  static SbCylinderProjector *makeDefaultProjector();
};

#endif
