#ifndef GLIMMORA_SOCENTERBALLDRAGGER_H
#define GLIMMORA_SOCENTERBALLDRAGGER_H

#include "SbMatrix.h"
#include "SoDragger.h"
#include "SoSFRotation.h"
#include "SoSFVec3f.h"

class SoFieldSensor;
class SoGetBoundingBoxAction;
class SoGetMatrixAction;
class SoSensor;

// A ball around a movable center. Dragging the ball turns it freely about
// the center, dragging one of its three rings turns it about that ring's
// axis, and dragging one of the three pairs of small arrows (at the poles
// of an axis) moves the center in the plane across that axis. rotation and
// center follow the motion matrix and the translateToCenter part.
class SoCenterballDragger : public SoDragger {
  SO_KIT_HEADER(SoCenterballDragger);
  SO_KIT_CATALOG_ENTRY_HEADER(translateToCenter);
  SO_KIT_CATALOG_ENTRY_HEADER(surroundScale);
  SO_KIT_CATALOG_ENTRY_HEADER(antiSquish);
  SO_KIT_CATALOG_ENTRY_HEADER(lightModel);
  SO_KIT_CATALOG_ENTRY_HEADER(XAxisSwitch);
  SO_KIT_CATALOG_ENTRY_HEADER(XAxis);
  SO_KIT_CATALOG_ENTRY_HEADER(YAxisSwitch);
  SO_KIT_CATALOG_ENTRY_HEADER(YAxis);
  SO_KIT_CATALOG_ENTRY_HEADER(ZAxisSwitch);
  SO_KIT_CATALOG_ENTRY_HEADER(ZAxis);
  SO_KIT_CATALOG_ENTRY_HEADER(rotator);
  SO_KIT_CATALOG_ENTRY_HEADER(YRotator);
  SO_KIT_CATALOG_ENTRY_HEADER(ZCenterChanger);
  SO_KIT_CATALOG_ENTRY_HEADER(rotX90);
  SO_KIT_CATALOG_ENTRY_HEADER(ZRotator);
  SO_KIT_CATALOG_ENTRY_HEADER(YCenterChanger);
  SO_KIT_CATALOG_ENTRY_HEADER(rotY90);
  SO_KIT_CATALOG_ENTRY_HEADER(XCenterChanger);
  SO_KIT_CATALOG_ENTRY_HEADER(rot2X90);
  SO_KIT_CATALOG_ENTRY_HEADER(XRotator);

 public:
  SoCenterballDragger();

  SoSFRotation rotation;
  SoSFVec3f center;

  SbBool setUpConnections(SbBool onOff, SbBool doItAlways = FALSE) override;
  // Surround-scale nodes below measure without moving to the box's centre.
  void getBoundingBox(SoGetBoundingBoxAction *action) override;
  void getMatrix(SoGetMatrixAction *action) override;
  void saveStartParameters() override;

  // The looks while the given child drags (NULL: none drags).
  void setSwitches(SoDragger *activeChild);

 protected:
  ~SoCenterballDragger() override;

  void setDefaultOnNonWritingFields() override;
  // A center changer's motion becomes a new center.
  void transferCenterDraggerMotion(SoDragger *childDragger);

  static void valueChangedCB(void *, SoDragger *dragger);
  static void fieldSensorCB(void *data, SoSensor *sensor);
  static void kidStartCB(void *data, SoDragger *child);
  static void kidFinishCB(void *data, SoDragger *child);

  SoFieldSensor *rotationSensor;
  SoFieldSensor *centerSensor;
  SbMatrix startCenterMatrix;

 private:
  void invalidateSurroundScale();
  // Whether the child is the node of one of the three center changers.
  SbBool isCenterChanger(const SoDragger *child) const;

  static const char geomBuffer[];
};

#endif
