#ifndef GLIMMORA_SOTRANSFORMMANIP_H
#define GLIMMORA_SOTRANSFORMMANIP_H

#include "SoSubNode.h"
#include "SoTransform.h"

class SoChildList;
class SoDragger;
class SoFieldSensor;
class SoPath;
class SoSensor;

// A transform node that carries a dragger as a hidden child and keeps the
// two in step: dragging writes the dragger's motion into the five fields,
// and any change of the fields moves the dragger. The dragger is
// traversed in the space of the manipulator's parent, so it is seen where
// the geometry after the manipulator is. replaceNode puts a manipulator in
// the place of a transform, replaceManip puts a plain transform back with
// the same values. This class itself makes no dragger.
class SoTransformManip : public SoTransform {
  SO_NODE_HEADER(SoTransformManip);

 public:
  SoTransformManip();

  // The hidden child, when it is a dragger.
  SoDragger *getDragger();
  virtual void setDragger(SoDragger *newDragger);

  // FALSE, changing nothing, when the path does not end at a transform
  // that lies in a group or is a named part of a node kit.
  SbBool replaceNode(SoPath *path);
  // Puts newOne (a new SoTransform when NULL) with this manipulator's
  // values in its place; FALSE, changing nothing, when the path does not
  // end at this manipulator in a group or a kit.
  SbBool replaceManip(SoPath *path, SoTransform *newOne) const;

  SoNode *copy(SbBool copyConnections = FALSE) const override;
  SoChildList *getChildren() const override { return hiddenChildren; }

  // Copies the five fields where they differ; a manipulator destination
  // then moves its dragger to them.
  static void transferFieldValues(const SoTransform *from, SoTransform *to);

  void doAction(SoAction *action) override;
  void callback(SoCallbackAction *action) override;
  void GLRender(SoGLRenderAction *action) override;
  void getBoundingBox(SoGetBoundingBoxAction *action) override;
  void getMatrix(SoGetMatrixAction *action) override;
  void handleEvent(SoHandleEventAction *action) override;
  void pick(SoPickAction *action) override;
  void search(SoSearchAction *action) override;

 protected:
  ~SoTransformManip() override;

  // What the constructors of the manipulators with a dragger of their own
  // kind do: give it to setDragger and make its surround scale size the
  // dragger around what the manipulator's parent holds.
  void adoptDragger(SoDragger *dragger);

  static void valueChangedCB(void *manip, SoDragger *dragger);
  static void fieldSensorCB(void *manip, SoSensor *sensor);

  // The dragger-to-fields step with the field order of the caller.
  enum FieldOrder { CENTER_BEFORE_ORIENTATION, ORIENTATION_BEFORE_CENTER };
  void fieldsFromDragger(SoDragger *dragger, FieldOrder order);
  // Hands the dragger over, synchronising it with sync and then adding
  // changed to its value-changed callbacks.
  void replaceDragger(SoDragger *newDragger, void (*sync)(void *, SoSensor *), void (*changed)(void *, SoDragger *));
  void setSensorCallback(void (*f)(void *, SoSensor *));
  void detachSensors(FieldOrder order);
  void attachSensors(FieldOrder order);

  SoFieldSensor *rotationSensor;
  SoFieldSensor *translationSensor;
  SoFieldSensor *scaleFactorSensor;
  SoFieldSensor *centerSensor;
  SoFieldSensor *scaleOrientationSensor;
  SoChildList *hiddenChildren;

 private:
  // Invalidates the dragger's surround scale and bounds the path anew.
  void resizeSurroundScale(SoPath *path, SbBool kitCase);
};

#endif
