#ifndef GLIMMORA_SOTRANSLATE2DRAGGER_H
#define GLIMMORA_SOTRANSLATE2DRAGGER_H

#include "SbPlaneProjector.h"
#include "SoDragger.h"
#include "SoSFVec3f.h"

class SoFieldSensor;
class SoSensor;

// Moves in its local XY plane; with Shift held, along the one axis the
// first adequate motion chooses. Its translation field always equals the
// translation of the motion matrix.
class SoTranslate2Dragger : public SoDragger {
  SO_KIT_HEADER(SoTranslate2Dragger);
  SO_KIT_CATALOG_ENTRY_HEADER(translatorSwitch);
  SO_KIT_CATALOG_ENTRY_HEADER(translator);
  SO_KIT_CATALOG_ENTRY_HEADER(translatorActive);
  SO_KIT_CATALOG_ENTRY_HEADER(feedbackSwitch);
  SO_KIT_CATALOG_ENTRY_HEADER(feedback);
  SO_KIT_CATALOG_ENTRY_HEADER(feedbackActive);
  SO_KIT_CATALOG_ENTRY_HEADER(axisFeedbackSwitch);
  SO_KIT_CATALOG_ENTRY_HEADER(xAxisFeedback);
  SO_KIT_CATALOG_ENTRY_HEADER(yAxisFeedback);

 public:
  SoTranslate2Dragger();

  SoSFVec3f translation;

  SbBool setUpConnections(SbBool onOff, SbBool doItAlways = FALSE) override;

 protected:
  ~SoTranslate2Dragger() override;

  void dragStart();
  void drag();
  void dragFinish();

  static void startCB(void *, SoDragger *dragger);
  static void motionCB(void *, SoDragger *dragger);
  static void finishCB(void *, SoDragger *dragger);
  static void metaKeyChangeCB(void *, SoDragger *dragger);
  static void valueChangedCB(void *, SoDragger *dragger);
  static void fieldSensorCB(void *data, SoSensor *sensor);

  SbVec3f restartPoint;  // world space
  SbPlaneProjector *planeProjector;
  SoFieldSensor *fieldSensor;
  int constraintAxis = -1;  // -1 none, 0 X, 1 Y
  SbBool shiftConstrained = FALSE;

 private:
  static const char geomBuffer[];
};

#endif
