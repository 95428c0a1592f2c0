#ifndef GLIMMORA_VRMLEXAMINERVIEWER_H
#define GLIMMORA_VRMLEXAMINERVIEWER_H

#include "BrowserViewer.h"
#include "SbPlane.h"
#include "SbRotation.h"
#include "SoXtFullViewer.h"

class SbSphereSheetProjector;
class SoRotation;
class SoRotationXYZ;

// The browser's viewer for looking at an object from outside: the camera
// orbits its focal point like a trackball, pans in the plane of the focal
// point, dollies toward it, keeps spinning when a rotation is let go while
// moving, and seeks. The user steers with the dashboard's trackball, dolly
// knob, pan and seek buttons, with modifier drags and with the arrow keys.
class VRMLExaminerViewer : public BrowserViewer<SoXtFullViewer> {
 public:
  enum Mode {
    IDLE_MODE = 0,
    ROTATE_MODE = 1,
    PAN_MODE = 2,
    DOLLY_MODE = 3,
    SEEK_MODE = 4,
    ANIMATE_MODE = 5,
    PULSE_MODE = 6,
    SPIN_MODE = 7
  };
  // What an arrow key does, chosen by the key and the modifiers held.
  enum ExamPulseType {
    ROTATE_UP = 0,
    ROTATE_DOWN = 1,
    ROTATE_LEFT = 2,
    ROTATE_RIGHT = 3,
    PAN_UP = 4,
    PAN_DOWN = 5,
    PAN_LEFT = 6,
    PAN_RIGHT = 7,
    DOLLY_IN = 8,
    DOLLY_OUT = 9
  };

  VRMLExaminerViewer(Widget parent, const char *name, SbBool buildInsideParent, SoXtViewer::Type type);
  VRMLExaminerViewer(Widget parent, const char *name, SbBool buildInsideParent, SoXtViewer::Type type, SbBool buildNow);
  ~VRMLExaminerViewer() override;

  // A camera whose focal distance was not read gets the distance to the
  // centre of the scene box.
  void setCamera(SoCamera *newCamera) override;
  // Moves toward the focal point, which stays where it is.
  virtual void dollyCamera(float distance);

  float getSceneSize() const override { return sceneSize; }
  const SbBox3f &getSceneBox() const { return sceneBox; }

  // The built-in dashboard scene (scene text).
  static const char *dashboardGeomBuffer();

 protected:
  const char *getDefaultWidgetName() const override { return "VRMLExaminerViewer"; }
  const char *getDefaultTitle() const override { return "Examiner Viewer"; }
  const char *getDefaultIconTitle() const override { return "Examiner Viewer"; }

  SbVec3f getForwardDir();
  void rotateCamera(const SbRotation &r);
  void translateCamera();
  SbVec2f getProjectorLocator();
  // One step of the spin, dt seconds after the previous step.
  void doSpinAnimation(float dt);
  void dollyMe(float rate, float dt);
  void panMe(float x, float y, float dt);
  void turnMe(float x, float y, float dt);

  const DashboardNames &dashboardNames() const override;
  void findDashboardNodes() override;
  void forgetDashboardNodes() override;
  void doDashboardAnimation() override;
  void resetDashboard(SbBool joystickToo) override;
  void setUpMode(int newMode) override;
  void stepMode(float dt, float dx, float dy) override;
  void motionInMode(XMotionEvent *event) override;
  void motionSeen(Time t) override;
  void releaseRotation(Time t) override;
  // Whether a rotation's release stamped t came while the pointer moved:
  // with the last motion's time stamp where the stamps say it, else when
  // the last motion was handled at most kLetGoWhileMovingSeconds before.
  SbBool releasedWhileMoving(Time t);
  int pulseTypeOf(KeySym key, SbBool opposite) override;
  void setSceneBox(const SbBox3f &box) override;
  void prepareFlight(SoCamera *to) override;

  float sceneSize;
  SbBox3f sceneBox;
  SbSphereSheetProjector *sphereSheet;
  SbRotation *rotationHistory;
  // Seconds of the motion loop each entry of rotationHistory took.
  float rotationSeconds[3];
  int firstRotation, lastRotation;
  // When the newest entry of rotationHistory was made.
  SbTime lastRotationTime;
  // The projector point of the last recorded trackball rotation.
  SbVec2f lastProjected;
  SbRotation spinRotation;
  // The spin's axis and speed (radians per second of the motion loop).
  SbVec3f spinAxis;
  float spinRate;
  int computeSpin;
  // The last pointer motion's time stamp, and when it was handled.
  Time lastMotionTime;
  SbTime lastMotionHandled;
  SbPlane panPlane;
  SbVec3f panStart, panCurrent;
  int wasEdgePushed;
  float rotXRate, rotYRate, dollyRate, panXRate, panYRate, dollyDelta;
  SoRotation *trackballRotation, *panRotation;
  SoRotationXYZ *dollyRotation;

 private:
  void constructorCommon(SbBool buildNow);
  void pulseStep(float dt);
  // Turns the camera by r (applied first) about its focal point.
  void orbit(const SbRotation &r);
  // The point where the line through a normalised window point meets the
  // pan plane.
  SbVec3f pointOnPanPlane(const SbVec2f &p);
};

#endif
