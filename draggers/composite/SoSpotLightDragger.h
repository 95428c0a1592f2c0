#ifndef GLIMMORA_SOSPOTLIGHTDRAGGER_H
#define GLIMMORA_SOSPOTLIGHTDRAGGER_H

#include "SbPlaneProjector.h"
#include "SoDragger.h"
#include "SoSFFloat.h"
#include "SoSFRotation.h"
#include "SoSFVec3f.h"

class SoFieldSensor;
class SoSensor;

// Places, aims and opens a spot light shining along its local -Z axis: a
// drag point dragger kept on the parent's axes moves it, a spherical
// rotator drawn as an arrow turns it, and dragging the beam cone sets its
// half-angle. Translation and rotation always equal those of the motion
// matrix; angle is the beam's half-angle in radians.
class SoSpotLightDragger : public SoDragger {
  SO_KIT_HEADER(SoSpotLightDragger);
  SO_KIT_CATALOG_ENTRY_HEADER(material);
  SO_KIT_CATALOG_ENTRY_HEADER(translatorSep);
  SO_KIT_CATALOG_ENTRY_HEADER(translatorRotInv);
  SO_KIT_CATALOG_ENTRY_HEADER(translator);
  SO_KIT_CATALOG_ENTRY_HEADER(rotator);
  SO_KIT_CATALOG_ENTRY_HEADER(beamSep);
  SO_KIT_CATALOG_ENTRY_HEADER(beamPlacement);
  SO_KIT_CATALOG_ENTRY_HEADER(beamScale);
  SO_KIT_CATALOG_ENTRY_HEADER(beamSwitch);
  SO_KIT_CATALOG_ENTRY_HEADER(beam);
  SO_KIT_CATALOG_ENTRY_HEADER(beamActive);

 public:
  SoSpotLightDragger();

  SoSFRotation rotation;
  SoSFVec3f translation;
  SoSFFloat angle;

  SbBool setUpConnections(SbBool onOff, SbBool doItAlways = FALSE) override;

 protected:
  ~SoSpotLightDragger() override;

  void setDefaultOnNonWritingFields() override;

  // Opens the beam cone to the angle, kept for display within about 2.5
  // degrees and a quarter turn.
  void setBeamScaleFromAngle(float beamAngle);

  void dragStart();
  void drag();
  void dragFinish();

  static void startCB(void *, SoDragger *dragger);
  static void motionCB(void *, SoDragger *dragger);
  static void doneCB(void *, SoDragger *dragger);
  static void valueChangedCB(void *, SoDragger *dragger);
  static void fieldSensorCB(void *data, SoSensor *sensor);

 private:
  SbMatrix worldToBeam();

  SbPlaneProjector *planeProjector = nullptr;
  SoFieldSensor *rotationSensor = nullptr;
  SoFieldSensor *translationSensor = nullptr;
  SoFieldSensor *angleSensor = nullptr;
  SbBool planeValid = FALSE;  // the drag plane has a normal

  static const char geomBuffer[];
};

#endif
