#ifndef GLIMMORA_SODIRECTIONALLIGHTMANIP_H
#define GLIMMORA_SODIRECTIONALLIGHTMANIP_H

#include "SoDirectionalLight.h"
#include "SoSubNode.h"

class SoChildList;
class SoDragger;
class SoFieldSensor;
class SoPath;
class SoSensor;

// A directional light carrying a directional light dragger as a hidden
// child: turning the dragger aims `direction`, setting `direction` turns
// the dragger, and the dragger shows the light's colour.
class SoDirectionalLightManip : public SoDirectionalLight {
  SO_NODE_HEADER(SoDirectionalLightManip);

 public:
  SoDirectionalLightManip();

  // The hidden child, when it is a dragger.
  SoDragger *getDragger();
  void setDragger(SoDragger *newDragger);

  // FALSE, changing nothing, when the path does not end at an SoDirectionalLight
  // that lies in a group or is a named part of a node kit.
  SbBool replaceNode(SoPath *path);
  // Puts newOne (a new SoDirectionalLight when NULL) with this manipulator's values
  // in its place; FALSE, changing nothing, when the path does not end at
  // this manipulator in a group or a kit.
  SbBool replaceManip(SoPath *path, SoDirectionalLight *newOne) const;

  SoNode *copy(SbBool copyConnections = FALSE) const override;
  SoChildList *getChildren() const override { return hiddenChildren; }

  // Copies the light's fields where they differ; a manipulator destination
  // then brings its dragger up to them.
  static void transferFieldValues(const SoDirectionalLight *from, SoDirectionalLight *to);

  void doAction(SoAction *action) override;
  void callback(SoCallbackAction *action) override;
  void GLRender(SoGLRenderAction *action) override;
  void getBoundingBox(SoGetBoundingBoxAction *action) override;
  void getMatrix(SoGetMatrixAction *action) override;
  void handleEvent(SoHandleEventAction *action) override;
  void pick(SoPickAction *action) override;
  void search(SoSearchAction *action) override;

 protected:
  ~SoDirectionalLightManip() override;

  static void valueChangedCB(void *manip, SoDragger *dragger);
  static void fieldSensorCB(void *manip, SoSensor *sensor);

  SoFieldSensor *directionSensor;
  SoFieldSensor *colorSensor;
  SoChildList *hiddenChildren;
};

#endif
