/*
 * Declares a dragger kit that slides along one axis, with static callbacks that receive the events
 * and forward them to the drag methods of the instance.
 */
#ifndef GLIMMORA_SOTRANSLATE1DRAGGER_H
#define GLIMMORA_SOTRANSLATE1DRAGGER_H

#include "SbLineProjector.h"
#include "SoDragger.h"
#include "SoSFVec3f.h"

class SoFieldSensor;
class SoSensor;

// Moves along its local X axis. Its translation field always equals the
// translation of the motion matrix.
class SoTranslate1Dragger : public SoDragger {
  SO_KIT_HEADER(SoTranslate1Dragger);
  SO_KIT_CATALOG_ENTRY_HEADER(translatorSwitch);
  SO_KIT_CATALOG_ENTRY_HEADER(translator);
  SO_KIT_CATALOG_ENTRY_HEADER(translatorActive);
  SO_KIT_CATALOG_ENTRY_HEADER(feedbackSwitch);
  SO_KIT_CATALOG_ENTRY_HEADER(feedback);
  SO_KIT_CATALOG_ENTRY_HEADER(feedbackActive);

 public:
  SoTranslate1Dragger();

  // Starts at zero. A drag shifts it along local X only, though a value set from outside can have
  // any components.
  SoSFVec3f translation;

  SbBool setUpConnections(SbBool onOff, SbBool doItAlways = FALSE) override;

 protected:
  ~SoTranslate1Dragger() override;

  void dragStart();
  void drag();
  void dragFinish();

  static void startCB(void *, SoDragger *dragger);
  static void motionCB(void *, SoDragger *dragger);
  static void finishCB(void *, SoDragger *dragger);
  static void valueChangedCB(void *, SoDragger *dragger);
  static void fieldSensorCB(void *data, SoSensor *sensor);

  // Owned by the dragger; dragStart gives it a new line through the grabbed point, which drag then
  // projects onto.
  SbLineProjector *lineProjector;
  // Owned too, and handed on by setUpConnections with the translation field.
  SoFieldSensor *fieldSensor;

 private:
  static const char geomBuffer[];
};

#endif
