#ifndef GLIMMORA_SOTABPLANEDRAGGER_H
#define GLIMMORA_SOTABPLANEDRAGGER_H

#include "SbLineProjector.h"
#include "SbPlaneProjector.h"
#include "SbVec2f.h"
#include "SbVec2s.h"
#include "SbVec3f.h"
#include "SoDragger.h"
#include "SoSFVec3f.h"

class SoFieldSensor;
class SoGLRenderAction;
class SoSensor;

// A square in the local xy plane from -1 to 1. Dragging the square moves
// it in its plane (with Shift, along the one axis the pointer first moves
// along most); eight scale tabs on its border scale it: the edge tabs
// along one axis about the opposite edge, the corner tabs in x and y
// about the opposite corner (with Shift, uniformly). The tabs keep a size
// of 8 pixels on the screen as of their last resize, which happens at the
// first render after construction, after every drag and after each
// adjustScaleTabSize.
class SoTabPlaneDragger : public SoDragger {
  SO_KIT_HEADER(SoTabPlaneDragger);
  SO_KIT_CATALOG_ENTRY_HEADER(planeSwitch);
  SO_KIT_CATALOG_ENTRY_HEADER(translator);
  SO_KIT_CATALOG_ENTRY_HEADER(scaleTabs);
  SO_KIT_CATALOG_ENTRY_HEADER(scaleTabMaterial);
  SO_KIT_CATALOG_ENTRY_HEADER(scaleTabHints);
  SO_KIT_CATALOG_ENTRY_HEADER(scaleTabNormalBinding);
  SO_KIT_CATALOG_ENTRY_HEADER(scaleTabNormal);
  SO_KIT_CATALOG_ENTRY_HEADER(edgeScaleCoords);
  SO_KIT_CATALOG_ENTRY_HEADER(edgeScaleTab0);
  SO_KIT_CATALOG_ENTRY_HEADER(edgeScaleTab1);
  SO_KIT_CATALOG_ENTRY_HEADER(edgeScaleTab2);
  SO_KIT_CATALOG_ENTRY_HEADER(edgeScaleTab3);
  SO_KIT_CATALOG_ENTRY_HEADER(cornerScaleCoords);
  SO_KIT_CATALOG_ENTRY_HEADER(cornerScaleTab0);
  SO_KIT_CATALOG_ENTRY_HEADER(cornerScaleTab1);
  SO_KIT_CATALOG_ENTRY_HEADER(cornerScaleTab2);
  SO_KIT_CATALOG_ENTRY_HEADER(cornerScaleTab3);

 public:
  SoTabPlaneDragger();

  SoSFVec3f translation;
  SoSFVec3f scaleFactor;

  // Flags the tabs for resizing at the next render and notifies, so that
  // a render follows.
  void adjustScaleTabSize();

  void GLRender(SoGLRenderAction *action) override;
  SbBool setUpConnections(SbBool onOff, SbBool doItAlways = FALSE) override;

  enum TabPlaneMode { MODE_IDLE, MODE_TRANSLATE, MODE_EDGE_SCALE, MODE_CORNER_SCALE, MODE_UNIFORM_SCALE };
  TabPlaneMode getDragMode() const { return dragMode; }

 protected:
  ~SoTabPlaneDragger() override;

  void setDefaultOnNonWritingFields() override;

  void dragStart();
  void drag();
  void dragFinish();
  void translateStart();
  void translateDrag();
  void edgeScaleStart();
  void edgeScaleDrag();
  void cornerScaleStart();
  void cornerScaleDrag();
  void scaleUniformStart();
  void scaleUniformDrag();

  void reallyAdjustScaleTabSize(SoGLRenderAction *action);
  static void getXYScreenLengths(SbVec2f &lengths, const SbMatrix &objToScreen, const SbVec2s &winSize);

  static void startCB(void *, SoDragger *dragger);
  static void motionCB(void *, SoDragger *dragger);
  static void finishCB(void *, SoDragger *dragger);
  static void metaKeyChangeCB(void *, SoDragger *dragger);
  static void valueChangedCB(void *, SoDragger *dragger);
  static void fieldSensorCB(void *data, SoSensor *sensor);

  SbLineProjector *lineProjector;
  SbPlaneProjector *planeProjector;
  SoFieldSensor *translationSensor;
  SoFieldSensor *scaleFactorSensor;
  SbVec3f restartPoint;
  int activeTab = 0;
  SbBool shiftHeld = FALSE;
  TabPlaneMode dragMode = MODE_IDLE;
  TabPlaneMode resumeMode = MODE_IDLE;
  int constraintAxis = -1;
  SbVec3f scaleOrigin;
  SbBool tabsNeedResize = TRUE;

 private:
  // Writes the 16 points of both coordinate parts for a tab size in
  // local units; a part that does not exist is skipped.
  void setTabPoints(const SbVec2f &size, SbBool makeIfNeeded);
  // The local point under the locater on the given projector, with
  // restartPoint following it in world space.
  SbVec3f projectLocater(SbProjector *projector);

  // The tab size last written, kept when a resize sees no usable size.
  SbVec2f tabSize;

  static const char geomBuffer[];
};

#endif
