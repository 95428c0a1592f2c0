#ifndef GLIMMORA_SOPOINTLIGHTDRAGGER_H
#define GLIMMORA_SOPOINTLIGHTDRAGGER_H

#include "SoDragger.h"
#include "SoSFVec3f.h"

class SoFieldSensor;
class SoSensor;

// Places a point light with a drag point dragger dressed as rods and a
// rayed ball; the ball takes the colour of the material part. Its
// translation field always equals the translation of the motion matrix.
class SoPointLightDragger : public SoDragger {
  SO_KIT_HEADER(SoPointLightDragger);
  SO_KIT_CATALOG_ENTRY_HEADER(material);
  SO_KIT_CATALOG_ENTRY_HEADER(translator);

 public:
  SoPointLightDragger();

  SoSFVec3f translation;

  SbBool setUpConnections(SbBool onOff, SbBool doItAlways = FALSE) override;

 protected:
  ~SoPointLightDragger() override;

  void setDefaultOnNonWritingFields() override;

  static void valueChangedCB(void *, SoDragger *dragger);
  static void fieldSensorCB(void *data, SoSensor *sensor);

  SoFieldSensor *fieldSensor = nullptr;

 private:
  static const char geomBuffer[];
};

#endif
