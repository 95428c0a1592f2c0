#ifndef GLIMMORA_SOROTATESPHERICALDRAGGER_H
#define GLIMMORA_SOROTATESPHERICALDRAGGER_H

#include "SbSphereProjector.h"
#include "SoDragger.h"
#include "SoSFRotation.h"

class SoFieldSensor;
class SoSensor;

// Rotates freely about its local origin, rolling with the locater over a sphere. Its rotation field always equals the
// rotation of the motion matrix.
class SoRotateSphericalDragger : public SoDragger {
  SO_KIT_HEADER(SoRotateSphericalDragger);
  SO_KIT_CATALOG_ENTRY_HEADER(rotatorSwitch);
  SO_KIT_CATALOG_ENTRY_HEADER(rotator);
  SO_KIT_CATALOG_ENTRY_HEADER(rotatorActive);
  SO_KIT_CATALOG_ENTRY_HEADER(feedbackSwitch);
  SO_KIT_CATALOG_ENTRY_HEADER(feedback);
  SO_KIT_CATALOG_ENTRY_HEADER(feedbackActive);

 public:
  SoRotateSphericalDragger();

  SoSFRotation rotation;

  SbBool setUpConnections(SbBool onOff, SbBool doItAlways = FALSE) override;

  // The dragger owns the projector from now on; NULL brings back the
  // default one. The projector the dragger holds already is kept as it is.
  void setProjector(SbSphereProjector *p);
  const SbSphereProjector *getProjector() const { return sphereProjector; }

  SoNode *copy(SbBool copyConnections = FALSE) const override;

 protected:
  ~SoRotateSphericalDragger() override;

  void dragStart();
  void drag();
  void dragFinish();

  static void startCB(void *, SoDragger *dragger);
  static void motionCB(void *, SoDragger *dragger);
  static void doneCB(void *, SoDragger *dragger);
  static void valueChangedCB(void *, SoDragger *dragger);
  static void fieldSensorCB(void *data, SoSensor *sensor);

  SbMatrix lastMotionMatrix;
  SbVec3f lastWorldHitPoint;

  SbSphereProjector *sphereProjector;
  SoFieldSensor *fieldSensor;

 private:
  static const char geomBuffer[];
  static SbSphereProjector *makeDefaultProjector();
};

#endif
