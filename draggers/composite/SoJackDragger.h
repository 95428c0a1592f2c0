#ifndef GLIMMORA_SOJACKDRAGGER_H
#define GLIMMORA_SOJACKDRAGGER_H

#include "SoDragger.h"
#include "SoSFRotation.h"
#include "SoSFVec3f.h"

class SoFieldSensor;
class SoSensor;

// Moves, turns and uniformly scales what follows it: a uniform scaler, a
// spherical rotator and a drag point dragger, all on the jack's own turned
// and scaled axes, below an anti-squish that keeps their look uniform and
// an optional surround scale. Its rotation, translation and scaleFactor
// fields always equal those of the motion matrix.
class SoJackDragger : public SoDragger {
  SO_KIT_HEADER(SoJackDragger);
  SO_KIT_CATALOG_ENTRY_HEADER(surroundScale);
  SO_KIT_CATALOG_ENTRY_HEADER(antiSquish);
  SO_KIT_CATALOG_ENTRY_HEADER(scaler);
  SO_KIT_CATALOG_ENTRY_HEADER(rotator);
  SO_KIT_CATALOG_ENTRY_HEADER(translator);

 public:
  SoJackDragger();

  SoSFRotation rotation;
  SoSFVec3f translation;
  SoSFVec3f scaleFactor;

  SbBool setUpConnections(SbBool onOff, SbBool doItAlways = FALSE) override;

 protected:
  ~SoJackDragger() override;

  void setDefaultOnNonWritingFields() override;

  static void valueChangedCB(void *, SoDragger *dragger);
  static void fieldSensorCB(void *data, SoSensor *sensor);
  static void invalidateSurroundScaleCB(void *jack, SoDragger *child);

  SoFieldSensor *rotationSensor = nullptr;
  SoFieldSensor *translationSensor = nullptr;
  SoFieldSensor *scaleFactorSensor = nullptr;

 private:
  void giveTranslatorFeedbackLooks(SoInteractionKit *translator);

  static const char geomBuffer[];
};

#endif
