#ifndef GLIMMORA_SODRAGPOINTDRAGGER_H
#define GLIMMORA_SODRAGPOINTDRAGGER_H

#include "SbBox3f.h"
#include "SoDragger.h"
#include "SoSFVec3f.h"

class SoFieldSensor;
class SoSensor;

// Moves one point through space with six child translators: a line and a
// plane translator for each axis, one set shown at a time (Alt shows the
// next, even in mid-drag). Its translation field always equals the
// translation of the motion matrix. While a translator is dragged, long
// axis lines and the constraint plane show where the point can go; they
// stay within a limit box that jumps by half its size when a drag starts
// near one of its faces.
class SoDragPointDragger : public SoDragger {
  SO_KIT_HEADER(SoDragPointDragger);
  SO_KIT_CATALOG_ENTRY_HEADER(noRotSep);
  SO_KIT_CATALOG_ENTRY_HEADER(xTranslatorSwitch);
  SO_KIT_CATALOG_ENTRY_HEADER(xTranslator);
  SO_KIT_CATALOG_ENTRY_HEADER(xyTranslatorSwitch);
  SO_KIT_CATALOG_ENTRY_HEADER(xyTranslator);
  SO_KIT_CATALOG_ENTRY_HEADER(rotXSep);
  SO_KIT_CATALOG_ENTRY_HEADER(rotX);
  SO_KIT_CATALOG_ENTRY_HEADER(xzTranslatorSwitch);
  SO_KIT_CATALOG_ENTRY_HEADER(xzTranslator);
  SO_KIT_CATALOG_ENTRY_HEADER(rotYSep);
  SO_KIT_CATALOG_ENTRY_HEADER(rotY);
  SO_KIT_CATALOG_ENTRY_HEADER(zTranslatorSwitch);
  SO_KIT_CATALOG_ENTRY_HEADER(zTranslator);
  SO_KIT_CATALOG_ENTRY_HEADER(yzTranslatorSwitch);
  SO_KIT_CATALOG_ENTRY_HEADER(yzTranslator);
  SO_KIT_CATALOG_ENTRY_HEADER(rotZSep);
  SO_KIT_CATALOG_ENTRY_HEADER(rotZ);
  SO_KIT_CATALOG_ENTRY_HEADER(yTranslatorSwitch);
  SO_KIT_CATALOG_ENTRY_HEADER(yTranslator);
  SO_KIT_CATALOG_ENTRY_HEADER(xFeedbackSwitch);
  SO_KIT_CATALOG_ENTRY_HEADER(xFeedbackSep);
  SO_KIT_CATALOG_ENTRY_HEADER(xFeedbackTranslation);
  SO_KIT_CATALOG_ENTRY_HEADER(xFeedback);
  SO_KIT_CATALOG_ENTRY_HEADER(yFeedbackSwitch);
  SO_KIT_CATALOG_ENTRY_HEADER(yFeedbackSep);
  SO_KIT_CATALOG_ENTRY_HEADER(yFeedbackTranslation);
  SO_KIT_CATALOG_ENTRY_HEADER(yFeedback);
  SO_KIT_CATALOG_ENTRY_HEADER(zFeedbackSwitch);
  SO_KIT_CATALOG_ENTRY_HEADER(zFeedbackSep);
  SO_KIT_CATALOG_ENTRY_HEADER(zFeedbackTranslation);
  SO_KIT_CATALOG_ENTRY_HEADER(zFeedback);
  SO_KIT_CATALOG_ENTRY_HEADER(planeFeedbackSep);
  SO_KIT_CATALOG_ENTRY_HEADER(planeFeedbackTranslation);
  SO_KIT_CATALOG_ENTRY_HEADER(planeFeedbackSwitch);
  SO_KIT_CATALOG_ENTRY_HEADER(yzFeedback);
  SO_KIT_CATALOG_ENTRY_HEADER(xzFeedback);
  SO_KIT_CATALOG_ENTRY_HEADER(xyFeedback);

 public:
  SoDragPointDragger();

  SoSFVec3f translation;

  SbBool setUpConnections(SbBool onOff, SbBool doItAlways = FALSE) override;

  // The limit box: its centre in world space, its size in the units of
  // the axis feedback geometry.
  const SbBox3f &getLimitBox() const { return limitBox; }

 protected:
  ~SoDragPointDragger() override;

  void setDefaultOnNonWritingFields() override;

  void dragStart();
  void drag();
  void dragFinish();

  static void startCB(void *, SoDragger *dragger);
  static void motionCB(void *, SoDragger *dragger);
  static void finishCB(void *, SoDragger *dragger);
  static void metaKeyChangeCB(void *, SoDragger *dragger);
  static void valueChangedCB(void *, SoDragger *dragger);
  static void fieldSensorCB(void *data, SoSensor *sensor);

  void showNextDraggerSet();
  void updateLimitBoxAndFeedback();
  void setFeedbackGeometry();
  void checkBoxLimits();

  SoFieldSensor *fieldSensor = nullptr;
  SoDragger *currentTranslator = nullptr;  // not referenced
  SbVec3f localStartPoint;
  SbBool shiftHeld = FALSE;
  SbBox3f limitBox;
  float jumpFraction = 0.1f;
  SoNode *lastXFeedback = nullptr;  // not referenced
  SoNode *lastYFeedback = nullptr;
  SoNode *lastZFeedback = nullptr;

 private:
  static const char geomBuffer[];
};

#endif
