#ifndef GLIMMORA_SOSPOTLIGHTMANIP_H
#define GLIMMORA_SOSPOTLIGHTMANIP_H

#include "SoSpotLight.h"
#include "SoSubNode.h"

class SoChildList;
class SoDragger;
class SoFieldSensor;
class SoPath;
class SoSensor;

// A spot light carrying a spot light dragger as a hidden child: the
// dragger moves and aims the light and opens its beam (`cutOffAngle`);
// field changes move the dragger, and the dragger shows the light's colour.
class SoSpotLightManip : public SoSpotLight {
  SO_NODE_HEADER(SoSpotLightManip);

 public:
  SoSpotLightManip();

  // The hidden child, when it is a dragger.
  SoDragger *getDragger();
  void setDragger(SoDragger *newDragger);

  // FALSE, changing nothing, when the path does not end at an SoSpotLight
  // that lies in a group or is a named part of a node kit.
  SbBool replaceNode(SoPath *path);
  // Puts newOne (a new SoSpotLight when NULL) with this manipulator's values
  // in its place; FALSE, changing nothing, when the path does not end at
  // this manipulator in a group or a kit.
  SbBool replaceManip(SoPath *path, SoSpotLight *newOne) const;

  SoNode *copy(SbBool copyConnections = FALSE) const override;
  SoChildList *getChildren() const override { return hiddenChildren; }

  // Copies the light's fields where they differ; a manipulator destination
  // then brings its dragger up to them.
  static void transferFieldValues(const SoSpotLight *from, SoSpotLight *to);

  void doAction(SoAction *action) override;
  void callback(SoCallbackAction *action) override;
  void GLRender(SoGLRenderAction *action) override;
  void getBoundingBox(SoGetBoundingBoxAction *action) override;
  void getMatrix(SoGetMatrixAction *action) override;
  void handleEvent(SoHandleEventAction *action) override;
  void pick(SoPickAction *action) override;
  void search(SoSearchAction *action) override;

 protected:
  ~SoSpotLightManip() override;

  static void valueChangedCB(void *manip, SoDragger *dragger);
  static void fieldSensorCB(void *manip, SoSensor *sensor);

  SoFieldSensor *locationSensor;
  SoFieldSensor *directionSensor;
  SoFieldSensor *cutOffAngleSensor;
  SoFieldSensor *colorSensor;
  SoChildList *hiddenChildren;
};

#endif
