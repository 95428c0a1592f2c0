#ifndef GLIMMORA_SOTABBOXDRAGGER_H
#define GLIMMORA_SOTABBOXDRAGGER_H

#include "SoDragger.h"
#include "SoSFVec3f.h"

class SoFieldSensor;
class SoSensor;

// A box from -1 to 1 on each axis with a tab plane dragger on each face,
// around a grey outline. Dragging a face moves the whole box in that
// face's plane; its scale tabs scale the box along the face's two axes.
// After each drag all six faces resize their scale tabs.
class SoTabBoxDragger : public SoDragger {
  SO_KIT_HEADER(SoTabBoxDragger);
  SO_KIT_CATALOG_ENTRY_HEADER(surroundScale);
  SO_KIT_CATALOG_ENTRY_HEADER(tabPlane1Sep);
  SO_KIT_CATALOG_ENTRY_HEADER(tabPlane1Xf);
  SO_KIT_CATALOG_ENTRY_HEADER(tabPlane1);
  SO_KIT_CATALOG_ENTRY_HEADER(tabPlane2Sep);
  SO_KIT_CATALOG_ENTRY_HEADER(tabPlane2Xf);
  SO_KIT_CATALOG_ENTRY_HEADER(tabPlane2);
  SO_KIT_CATALOG_ENTRY_HEADER(tabPlane3Sep);
  SO_KIT_CATALOG_ENTRY_HEADER(tabPlane3Xf);
  SO_KIT_CATALOG_ENTRY_HEADER(tabPlane3);
  SO_KIT_CATALOG_ENTRY_HEADER(tabPlane4Sep);
  SO_KIT_CATALOG_ENTRY_HEADER(tabPlane4Xf);
  SO_KIT_CATALOG_ENTRY_HEADER(tabPlane4);
  SO_KIT_CATALOG_ENTRY_HEADER(tabPlane5Sep);
  SO_KIT_CATALOG_ENTRY_HEADER(tabPlane5Xf);
  SO_KIT_CATALOG_ENTRY_HEADER(tabPlane5);
  SO_KIT_CATALOG_ENTRY_HEADER(tabPlane6Sep);
  SO_KIT_CATALOG_ENTRY_HEADER(tabPlane6Xf);
  SO_KIT_CATALOG_ENTRY_HEADER(tabPlane6);
  SO_KIT_CATALOG_ENTRY_HEADER(boxGeom);

 public:
  SoTabBoxDragger();

  SoSFVec3f translation;
  SoSFVec3f scaleFactor;

  // Asks the six faces to resize their scale tabs at their next render.
  void adjustScaleTabSize();

  SbBool setUpConnections(SbBool onOff, SbBool doItAlways = FALSE) override;

 protected:
  ~SoTabBoxDragger() override;

  void setDefaultOnNonWritingFields() override;

  static void valueChangedCB(void *, SoDragger *dragger);
  static void fieldSensorCB(void *data, SoSensor *sensor);
  static void invalidateSurroundScaleCB(void *data, SoDragger *);
  static void adjustScaleTabSizeCB(void *data, SoDragger *);

  SoFieldSensor *translationSensor;
  SoFieldSensor *scaleFactorSensor;

 private:
  static const char geomBuffer[];
};

#endif
