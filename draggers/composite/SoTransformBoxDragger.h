#ifndef GLIMMORA_SOTRANSFORMBOXDRAGGER_H
#define GLIMMORA_SOTRANSFORMBOXDRAGGER_H

#include "SoDragger.h"
#include "SoSFRotation.h"
#include "SoSFVec3f.h"

class SoFieldSensor;
class SoSensor;

// A box around the local origin with its handles at +-1.1 on every axis,
// made of ten child draggers that each move the whole box: a uniform
// scaler with cubes at the eight corners, three cylindrical rotators
// grabbed at the box edges along their axes, and six planar translators,
// one invisible square over each face.
class SoTransformBoxDragger : public SoDragger {
  SO_KIT_HEADER(SoTransformBoxDragger);
  SO_KIT_CATALOG_ENTRY_HEADER(surroundScale);
  SO_KIT_CATALOG_ENTRY_HEADER(antiSquish);
  SO_KIT_CATALOG_ENTRY_HEADER(scaler);
  SO_KIT_CATALOG_ENTRY_HEADER(rotator1Sep);
  SO_KIT_CATALOG_ENTRY_HEADER(rotator1Rot);
  SO_KIT_CATALOG_ENTRY_HEADER(rotator1);
  SO_KIT_CATALOG_ENTRY_HEADER(rotator2Sep);
  SO_KIT_CATALOG_ENTRY_HEADER(rotator2Rot);
  SO_KIT_CATALOG_ENTRY_HEADER(rotator2);
  SO_KIT_CATALOG_ENTRY_HEADER(rotator3Sep);
  SO_KIT_CATALOG_ENTRY_HEADER(rotator3Rot);
  SO_KIT_CATALOG_ENTRY_HEADER(rotator3);
  SO_KIT_CATALOG_ENTRY_HEADER(translator1Sep);
  SO_KIT_CATALOG_ENTRY_HEADER(translator1Rot);
  SO_KIT_CATALOG_ENTRY_HEADER(translator1);
  SO_KIT_CATALOG_ENTRY_HEADER(translator2Sep);
  SO_KIT_CATALOG_ENTRY_HEADER(translator2Rot);
  SO_KIT_CATALOG_ENTRY_HEADER(translator2);
  SO_KIT_CATALOG_ENTRY_HEADER(translator3Sep);
  SO_KIT_CATALOG_ENTRY_HEADER(translator3Rot);
  SO_KIT_CATALOG_ENTRY_HEADER(translator3);
  SO_KIT_CATALOG_ENTRY_HEADER(translator4Sep);
  SO_KIT_CATALOG_ENTRY_HEADER(translator4Rot);
  SO_KIT_CATALOG_ENTRY_HEADER(translator4);
  SO_KIT_CATALOG_ENTRY_HEADER(translator5Sep);
  SO_KIT_CATALOG_ENTRY_HEADER(translator5Rot);
  SO_KIT_CATALOG_ENTRY_HEADER(translator5);
  SO_KIT_CATALOG_ENTRY_HEADER(translator6Sep);
  SO_KIT_CATALOG_ENTRY_HEADER(translator6Rot);
  SO_KIT_CATALOG_ENTRY_HEADER(translator6);

 public:
  SoTransformBoxDragger();

  SoSFRotation rotation;
  SoSFVec3f translation;
  SoSFVec3f scaleFactor;

  SbBool setUpConnections(SbBool onOff, SbBool doItAlways = FALSE) override;

 protected:
  ~SoTransformBoxDragger() override;

  void setDefaultOnNonWritingFields() override;

  static void valueChangedCB(void *, SoDragger *dragger);
  static void fieldSensorCB(void *data, SoSensor *sensor);
  static void invalidateSurroundScaleCB(void *data, SoDragger *);

  SoFieldSensor *rotationSensor;
  SoFieldSensor *translationSensor;
  SoFieldSensor *scaleFactorSensor;

 private:
  static const char geomBuffer[];
};

#endif
