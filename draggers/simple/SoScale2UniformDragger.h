#ifndef GLIMMORA_SOSCALE2UNIFORMDRAGGER_H
#define GLIMMORA_SOSCALE2UNIFORMDRAGGER_H

#include "SbLineProjector.h"
#include "SoDragger.h"
#include "SoSFVec3f.h"

class SoFieldSensor;
class SoSensor;

// Scales in X and Y by one factor. Its scaleFactor field always equals the
// scale of the motion matrix.
class SoScale2UniformDragger : public SoDragger {
  SO_KIT_HEADER(SoScale2UniformDragger);
  SO_KIT_CATALOG_ENTRY_HEADER(scalerSwitch);
  SO_KIT_CATALOG_ENTRY_HEADER(scaler);
  SO_KIT_CATALOG_ENTRY_HEADER(scalerActive);
  SO_KIT_CATALOG_ENTRY_HEADER(feedbackSwitch);
  SO_KIT_CATALOG_ENTRY_HEADER(feedback);
  SO_KIT_CATALOG_ENTRY_HEADER(feedbackActive);

 public:
  SoScale2UniformDragger();

  SoSFVec3f scaleFactor;

  SbBool setUpConnections(SbBool onOff, SbBool doItAlways = FALSE) override;

 protected:
  ~SoScale2UniformDragger() override;

  void dragStart();
  void drag();
  void dragFinish();

  static void startCB(void *, SoDragger *dragger);
  static void motionCB(void *, SoDragger *dragger);
  static void finishCB(void *, SoDragger *dragger);
  static void valueChangedCB(void *, SoDragger *dragger);
  static void fieldSensorCB(void *data, SoSensor *sensor);

  SbVec3f measureCenter;  // the point of the Z axis nearest the start point
  SbLineProjector *lineProjector;
  SoFieldSensor *fieldSensor;

 private:
  static const char geomBuffer[];
};

#endif
