#ifndef GLIMMORA_SOHANDLEBOXDRAGGER_H
#define GLIMMORA_SOHANDLEBOXDRAGGER_H

#include "SbVec3f.h"
#include "SoDragger.h"
#include "SoSFVec3f.h"

class SbLineProjector;
class SbPlaneProjector;
class SoFieldSensor;
class SoSensor;

// A box from -1 to +1 on each local axis. Dragging one of its six faces
// moves it in the face's plane (along the face's normal with Alt, along
// one axis with Shift); dragging one of the six extruders beyond the face
// centres scales it along that axis, and one of the eight corner cubes
// scales it uniformly, about the centre or, with Alt, about the opposite
// face or corner. The handles in use light up and purple arrows show the
// directions a face may move. translation and scaleFactor follow the
// motion matrix both ways.
class SoHandleBoxDragger : public SoDragger {
  SO_KIT_HEADER(SoHandleBoxDragger);
  SO_KIT_CATALOG_ENTRY_HEADER(drawStyle);
  SO_KIT_CATALOG_ENTRY_HEADER(surroundScale);
  SO_KIT_CATALOG_ENTRY_HEADER(translator1Switch);
  SO_KIT_CATALOG_ENTRY_HEADER(translator1);
  SO_KIT_CATALOG_ENTRY_HEADER(translator1Active);
  SO_KIT_CATALOG_ENTRY_HEADER(translator2Switch);
  SO_KIT_CATALOG_ENTRY_HEADER(translator2);
  SO_KIT_CATALOG_ENTRY_HEADER(translator2Active);
  SO_KIT_CATALOG_ENTRY_HEADER(translator3Switch);
  SO_KIT_CATALOG_ENTRY_HEADER(translator3);
  SO_KIT_CATALOG_ENTRY_HEADER(translator3Active);
  SO_KIT_CATALOG_ENTRY_HEADER(translator4Switch);
  SO_KIT_CATALOG_ENTRY_HEADER(translator4);
  SO_KIT_CATALOG_ENTRY_HEADER(translator4Active);
  SO_KIT_CATALOG_ENTRY_HEADER(translator5Switch);
  SO_KIT_CATALOG_ENTRY_HEADER(translator5);
  SO_KIT_CATALOG_ENTRY_HEADER(translator5Active);
  SO_KIT_CATALOG_ENTRY_HEADER(translator6Switch);
  SO_KIT_CATALOG_ENTRY_HEADER(translator6);
  SO_KIT_CATALOG_ENTRY_HEADER(translator6Active);
  SO_KIT_CATALOG_ENTRY_HEADER(extruder1Switch);
  SO_KIT_CATALOG_ENTRY_HEADER(extruder1);
  SO_KIT_CATALOG_ENTRY_HEADER(extruder1Active);
  SO_KIT_CATALOG_ENTRY_HEADER(extruder2Switch);
  SO_KIT_CATALOG_ENTRY_HEADER(extruder2);
  SO_KIT_CATALOG_ENTRY_HEADER(extruder2Active);
  SO_KIT_CATALOG_ENTRY_HEADER(extruder3Switch);
  SO_KIT_CATALOG_ENTRY_HEADER(extruder3);
  SO_KIT_CATALOG_ENTRY_HEADER(extruder3Active);
  SO_KIT_CATALOG_ENTRY_HEADER(extruder4Switch);
  SO_KIT_CATALOG_ENTRY_HEADER(extruder4);
  SO_KIT_CATALOG_ENTRY_HEADER(extruder4Active);
  SO_KIT_CATALOG_ENTRY_HEADER(extruder5Switch);
  SO_KIT_CATALOG_ENTRY_HEADER(extruder5);
  SO_KIT_CATALOG_ENTRY_HEADER(extruder5Active);
  SO_KIT_CATALOG_ENTRY_HEADER(extruder6Switch);
  SO_KIT_CATALOG_ENTRY_HEADER(extruder6);
  SO_KIT_CATALOG_ENTRY_HEADER(extruder6Active);
  SO_KIT_CATALOG_ENTRY_HEADER(uniform1Switch);
  SO_KIT_CATALOG_ENTRY_HEADER(uniform1);
  SO_KIT_CATALOG_ENTRY_HEADER(uniform1Active);
  SO_KIT_CATALOG_ENTRY_HEADER(uniform2Switch);
  SO_KIT_CATALOG_ENTRY_HEADER(uniform2);
  SO_KIT_CATALOG_ENTRY_HEADER(uniform2Active);
  SO_KIT_CATALOG_ENTRY_HEADER(uniform3Switch);
  SO_KIT_CATALOG_ENTRY_HEADER(uniform3);
  SO_KIT_CATALOG_ENTRY_HEADER(uniform3Active);
  SO_KIT_CATALOG_ENTRY_HEADER(uniform4Switch);
  SO_KIT_CATALOG_ENTRY_HEADER(uniform4);
  SO_KIT_CATALOG_ENTRY_HEADER(uniform4Active);
  SO_KIT_CATALOG_ENTRY_HEADER(uniform5Switch);
  SO_KIT_CATALOG_ENTRY_HEADER(uniform5);
  SO_KIT_CATALOG_ENTRY_HEADER(uniform5Active);
  SO_KIT_CATALOG_ENTRY_HEADER(uniform6Switch);
  SO_KIT_CATALOG_ENTRY_HEADER(uniform6);
  SO_KIT_CATALOG_ENTRY_HEADER(uniform6Active);
  SO_KIT_CATALOG_ENTRY_HEADER(uniform7Switch);
  SO_KIT_CATALOG_ENTRY_HEADER(uniform7);
  SO_KIT_CATALOG_ENTRY_HEADER(uniform7Active);
  SO_KIT_CATALOG_ENTRY_HEADER(uniform8Switch);
  SO_KIT_CATALOG_ENTRY_HEADER(uniform8);
  SO_KIT_CATALOG_ENTRY_HEADER(uniform8Active);
  SO_KIT_CATALOG_ENTRY_HEADER(arrowTranslation);
  SO_KIT_CATALOG_ENTRY_HEADER(arrow1Switch);
  SO_KIT_CATALOG_ENTRY_HEADER(arrow1);
  SO_KIT_CATALOG_ENTRY_HEADER(arrow2Switch);
  SO_KIT_CATALOG_ENTRY_HEADER(arrow2);
  SO_KIT_CATALOG_ENTRY_HEADER(arrow3Switch);
  SO_KIT_CATALOG_ENTRY_HEADER(arrow3);
  SO_KIT_CATALOG_ENTRY_HEADER(arrow4Switch);
  SO_KIT_CATALOG_ENTRY_HEADER(arrow4);
  SO_KIT_CATALOG_ENTRY_HEADER(arrow5Switch);
  SO_KIT_CATALOG_ENTRY_HEADER(arrow5);
  SO_KIT_CATALOG_ENTRY_HEADER(arrow6Switch);
  SO_KIT_CATALOG_ENTRY_HEADER(arrow6);

 public:
  enum MotionState {
    IDLE,
    SCALE_POS_X,
    SCALE_POS_Y,
    SCALE_POS_Z,
    SCALE_NEG_X,
    SCALE_NEG_Y,
    SCALE_NEG_Z,
    UNIFORM_PPP,
    UNIFORM_PPN,
    UNIFORM_PNP,
    UNIFORM_PNN,
    UNIFORM_NPP,
    UNIFORM_NPN,
    UNIFORM_NNP,
    UNIFORM_NNN,
    TRANSLATE_POS_X,
    TRANSLATE_POS_Y,
    TRANSLATE_POS_Z,
    TRANSLATE_NEG_X,
    TRANSLATE_NEG_Y,
    TRANSLATE_NEG_Z
  };
  enum WhichAxis { POS_X, POS_Y, POS_Z, NEG_X, NEG_Y, NEG_Z };

  SoHandleBoxDragger();

  SoSFVec3f translation;
  SoSFVec3f scaleFactor;

  MotionState getMotionState() const { return motionState; }
  // -1 until a Shift translation has chosen its axis (0, 1, 2: X, Y, Z).
  int getConstrainedAxis() const { return constrainedAxis; }

  SbBool setUpConnections(SbBool onOff, SbBool doItAlways = FALSE) override;

  // Every translator, extruder and corner look active (TRUE) or normal.
  void setAllPartsActive(SbBool onOrOff);

 protected:
  ~SoHandleBoxDragger() override;

  void setDefaultOnNonWritingFields() override;

  // Lights the extruder of the face, and the opposite one unless Alt was
  // held at the drag start.
  void highlightAxisForScale(WhichAxis axis);
  // The looks and arrows of the current motion.
  void setHighlights();
  void setFeedbackArrows();

  void dragStart();
  void drag();
  void dragFinish();
  SbBool translateInit();
  SbBool faceScaleInit();
  SbBool uniformScaleInit();
  SbBool translateDrag();
  SbBool scaleDrag();

  static void startCB(void *, SoDragger *dragger);
  static void motionCB(void *, SoDragger *dragger);
  static void finishCB(void *, SoDragger *dragger);
  static void metaKeyChangeCB(void *, SoDragger *dragger);
  static void valueChangedCB(void *, SoDragger *dragger);
  static void fieldSensorCB(void *data, SoSensor *sensor);

  SoFieldSensor *translationSensor;
  SoFieldSensor *scaleFactorSensor;

 private:
  // Box space (that of the surroundScale part) to world space and back,
  // and the drag's starting point in box space.
  void getBoxMatrices(SbMatrix &partToLocal, SbMatrix &boxToWorld, SbMatrix &worldToBox, SbVec3f &startBox);
  // Every motion begins at the drag's starting point: it becomes the
  // restart point, and is answered in box space.
  SbVec3f beginMotion();
  void invalidateSurroundScale();
  SoNode *lookSwitch(const char *group, int number) const;

  MotionState motionState = IDLE;
  int constrainedAxis = -1;
  SbPlaneProjector *planeProjector;
  SbLineProjector *lineProjector;
  MotionState restartState = IDLE;
  SbVec3f restartPoint;
  SbBool altDown = FALSE;
  SbBool shiftDown = FALSE;

  static const char geomBuffer[];
};

#endif
