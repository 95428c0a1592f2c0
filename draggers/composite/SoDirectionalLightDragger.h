#ifndef GLIMMORA_SODIRECTIONALLIGHTDRAGGER_H
#define GLIMMORA_SODIRECTIONALLIGHTDRAGGER_H

#include "SoDragger.h"
#include "SoSFRotation.h"
#include "SoSFVec3f.h"

class SoFieldSensor;
class SoSensor;

// Aims a directional light: a spherical rotator drawn as an arrow along -Z
// turns it, a drag point dragger kept on the parent's axes moves it. Its
// translation and rotation fields always equal those of the motion matrix.
class SoDirectionalLightDragger : public SoDragger {
  SO_KIT_HEADER(SoDirectionalLightDragger);
  SO_KIT_CATALOG_ENTRY_HEADER(material);
  SO_KIT_CATALOG_ENTRY_HEADER(translatorSep);
  SO_KIT_CATALOG_ENTRY_HEADER(translatorRotInv);
  SO_KIT_CATALOG_ENTRY_HEADER(translator);
  SO_KIT_CATALOG_ENTRY_HEADER(rotator);

 public:
  SoDirectionalLightDragger();

  SoSFVec3f translation;
  SoSFRotation rotation;

  SbBool setUpConnections(SbBool onOff, SbBool doItAlways = FALSE) override;

 protected:
  ~SoDirectionalLightDragger() override;

  void setDefaultOnNonWritingFields() override;

  static void valueChangedCB(void *, SoDragger *dragger);
  static void fieldSensorCB(void *data, SoSensor *sensor);

  SoFieldSensor *translationSensor = nullptr;
  SoFieldSensor *rotationSensor = nullptr;

 private:
  static const char geomBuffer[];
};

#endif
