/*
 * Declares a dragger kit whose static callbacks cast the dragger they are given and pass control
 * to dragStart, drag and dragFinish, with a plane projector turning locater positions into points.
 */
#ifndef GLIMMORA_SOSCALE2DRAGGER_H
#define GLIMMORA_SOSCALE2DRAGGER_H

#include "SbPlaneProjector.h"
#include "SoDragger.h"
#include "SoSFVec3f.h"

class SoFieldSensor;
class SoSensor;

// Scales in X and Y independently. Its scaleFactor field always equals the
// scale of the motion matrix.
class SoScale2Dragger : public SoDragger {
  SO_KIT_HEADER(SoScale2Dragger);
  SO_KIT_CATALOG_ENTRY_HEADER(scalerSwitch);
  SO_KIT_CATALOG_ENTRY_HEADER(scaler);
  SO_KIT_CATALOG_ENTRY_HEADER(scalerActive);
  SO_KIT_CATALOG_ENTRY_HEADER(feedbackSwitch);
  SO_KIT_CATALOG_ENTRY_HEADER(feedback);
  SO_KIT_CATALOG_ENTRY_HEADER(feedbackActive);

 public:
  SoScale2Dragger();

  // Starts at (1, 1, 1); drags leave the third component's factor at 1.
  SoSFVec3f scaleFactor;

  SbBool setUpConnections(SbBool onOff, SbBool doItAlways = FALSE) override;

 protected:
  ~SoScale2Dragger() override;

  void dragStart();
  void drag();
  void dragFinish();

  static void startCB(void *, SoDragger *dragger);
  static void motionCB(void *, SoDragger *dragger);
  static void finishCB(void *, SoDragger *dragger);
  static void valueChangedCB(void *, SoDragger *dragger);
  static void fieldSensorCB(void *data, SoSensor *sensor);

  // Owned by the dragger; its plane is set anew by each dragStart and read by drag.
  SbPlaneProjector *planeProjector;
  // Owned too; setUpConnections passes it on together with scaleFactor.
  SoFieldSensor *fieldSensor;

 private:
  static const char geomBuffer[];
};

#endif
