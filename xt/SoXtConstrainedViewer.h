#ifndef GLIMMORA_SOXTCONSTRAINEDVIEWER_H
#define GLIMMORA_SOXTCONSTRAINEDVIEWER_H

#include "SbBox3f.h"
#include "SbVec3f.h"
#include "SoXtFullViewer.h"

// A full viewer that keeps the camera upright with respect to an up
// direction: the camera turns about the up direction and tilts toward or
// away from it, but never rolls and never looks closer than 5 degrees to
// straight up or down. The left wheel tilts, the bottom wheel turns about
// the up direction, the right wheel dollies. The scene is measured at each
// scene change so subclasses can scale their motion.
class SoXtConstrainedViewer : public SoXtFullViewer {
 public:
  ~SoXtConstrainedViewer() override;

  // Turns the camera with the up direction and levels it; a zero vector
  // changes nothing.
  void setUpDirection(const SbVec3f &newUpDirection);
  const SbVec3f &getUpDirection() const { return upDirection; }
  // The surface normal at the window point (toward the camera) becomes the
  // up direction; empty space changes nothing.
  void findUpDirection(const SbVec2s &mouseLocation);

  void setSceneGraph(SoNode *newScene) override;
  void setCamera(SoCamera *newCamera) override;
  void saveHomePosition() override;
  void resetToHomePosition() override;
  void changeCameraValues(SoCamera *newCamera) override;

 protected:
  SoXtConstrainedViewer(Widget parent = nullptr, const char *name = nullptr, SbBool buildInsideParent = TRUE,
                        SoXtFullViewer::BuildFlag flag = WITH_ALL, SoXtViewer::Type type = CAMERA_IN_VIEWER,
                        SbBool buildNow = TRUE);

  // A positive angle (radians) turns the view toward the up direction,
  // never closer than 5 degrees to it or to its opposite.
  virtual void tiltCamera(float deltaAngle);
  // Moves the camera along its view direction; the focal distance stays.
  virtual void dollyCamera(float dist);

  void rightWheelMotion(float value) override;
  void bottomWheelMotion(float value) override;
  void leftWheelMotion(float value) override;

  // Turns the camera about its view direction so that its x axis is
  // perpendicular to the up direction.
  void checkForCameraUpConstrain();

  SbBox3f sceneBox;
  float sceneSize;
  float sceneHeight;
  SbVec3f upDirection;
  SbVec3f homeUpDirection;
};

#endif
