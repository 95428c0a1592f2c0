/*
 * Declares a dragger kit that measures along a line and scales evenly, with static callbacks as
 * entry points that forward to the protected drag methods of the instance.
 */
#ifndef GLIMMORA_SOSCALEUNIFORMDRAGGER_H
#define GLIMMORA_SOSCALEUNIFORMDRAGGER_H

#include "SbLineProjector.h"
#include "SoDragger.h"
#include "SoSFVec3f.h"

class SoFieldSensor;
class SoSensor;

// Scales by one factor in X, Y and Z. Its scaleFactor field always equals the
// scale of the motion matrix.
class SoScaleUniformDragger : public SoDragger {
  SO_KIT_HEADER(SoScaleUniformDragger);
  SO_KIT_CATALOG_ENTRY_HEADER(scalerSwitch);
  SO_KIT_CATALOG_ENTRY_HEADER(scaler);
  SO_KIT_CATALOG_ENTRY_HEADER(scalerActive);
  SO_KIT_CATALOG_ENTRY_HEADER(feedbackSwitch);
  SO_KIT_CATALOG_ENTRY_HEADER(feedback);
  SO_KIT_CATALOG_ENTRY_HEADER(feedbackActive);

 public:
  SoScaleUniformDragger();

  // Drags multiply all three components by the same factor, but a value set from outside may
  // differ by axis.
  SoSFVec3f scaleFactor;

  SbBool setUpConnections(SbBool onOff, SbBool doItAlways = FALSE) override;

 protected:
  ~SoScaleUniformDragger() override;

  void dragStart();
  void drag();
  void dragFinish();

  static void startCB(void *, SoDragger *dragger);
  static void motionCB(void *, SoDragger *dragger);
  static void finishCB(void *, SoDragger *dragger);
  static void valueChangedCB(void *, SoDragger *dragger);
  static void fieldSensorCB(void *data, SoSensor *sensor);

  // Owned by the dragger. Its line runs from the local origin through the grabbed point and is
  // replaced at each dragStart.
  SbLineProjector *lineProjector;
  // Owned as well; made by wireOneMotion in the constructor.
  SoFieldSensor *fieldSensor;

 private:
  static const char geomBuffer[];
};

#endif
