/*
 * Turns pointer drags, held arrow keys and a released spin into small camera moves around a focal
 * point. setUpMode() records the starting state of a mode, motionInMode() asks for a step when the
 * pointer moves in a drag, and stepMode() does the current mode's work. Trackball rotations also
 * enter a short history, from which releaseRotation() and doSpinAnimation() make the spin.
 * Dollying and panning speeds scale with sceneSize, which setSceneBox() must set first.
 * doDashboardAnimation() reads the rates and deltas a step leaves behind to move the dashboard's
 * parts.
 */
#include "VRMLExaminerViewer.h"

#include <X11/keysym.h>

#include <cmath>

#include "RealTime.h"
#include "SbLine.h"
#include "SbSphere.h"
#include "SbSphereSheetProjector.h"
#include "SbViewVolume.h"
#include "SoCamera.h"
#include "SoRotation.h"
#include "SoRotationXYZ.h"
#include "SoSFVec3f.h"

namespace {

// A release of a rotation this soon after the last motion, in the
// program's clock, was let go while moving (where the stamps do not say).
const double kLetGoWhileMovingSeconds = 0.1;

// Squares a deflection but keeps its sign, so small pushes give fine control: 0.5 becomes 0.25 and
// -0.5 becomes -0.25.
float signedSquare(float v) { return v < 0.0f ? -v * v : v * v; }

// Writes the field only when the value differs, because a write notifies the scene and would cause
// a redraw, which in turn asks for another step of the motion loop. A null node is skipped, so a
// dashboard may lack the part.
void setRotation(SoRotation *node, const SbRotation &r) {
  if (node != nullptr && node->rotation.getValue() != r) node->rotation = r;
}

}  // namespace

// The base class gets FALSE for building at once: during its constructor, virtual calls would not
// yet reach this class's overrides. constructorCommon() passes the real choice on afterwards.
VRMLExaminerViewer::VRMLExaminerViewer(Widget parent, const char *name, SbBool buildInsideParent, SoXtViewer::Type type)
    : BrowserViewer(parent, name, buildInsideParent, SoXtFullViewer::WITH_NOTHING, type, FALSE) {
  constructorCommon(TRUE);
}

VRMLExaminerViewer::VRMLExaminerViewer(Widget parent, const char *name, SbBool buildInsideParent, SoXtViewer::Type type,
                                       SbBool buildNow)
    : BrowserViewer(parent, name, buildInsideParent, SoXtFullViewer::WITH_NOTHING, type, FALSE) {
  constructorCommon(buildNow);
}

// Gives the members their starting values before constructCommon() runs, since that call may
// already use the overrides that read them. sceneSize stays 0 until setSceneBox(), and
// dollyCamera() does nothing while it is 0.
void VRMLExaminerViewer::constructorCommon(SbBool buildNow) {
  sceneSize = 0.0f;
  sceneBox.makeEmpty();
  rotationHistory = new SbRotation[3];
  for (float &seconds : rotationSeconds) seconds = 0.0f;
  firstRotation = 0;
  lastRotation = -1;
  spinRate = 0.0f;
  computeSpin = 0;
  lastMotionTime = 0;
  lastMotionHandled = SbTime::zero();
  wasEdgePushed = 0;
  rotXRate = rotYRate = dollyRate = panXRate = panYRate = dollyDelta = 0.0f;
  forgetDashboardNodes();
  // The sheet works in a fixed square view from -1 to 1, independent of the camera, so it expects
  // points normalised to 0..1 as getProjectorLocator() returns them.
  sphereSheet = new SbSphereSheetProjector(SbSphere(SbVec3f(0.0f, 0.0f, 0.0f), 0.7f), TRUE);
  SbViewVolume vv;
  vv.ortho(-1.0f, 1.0f, -1.0f, 1.0f, -10.0f, 10.0f);
  sphereSheet->setViewVolume(vv);
  constructCommon(FALSE, PULSE_MODE, 9.0f, "VRMLExaminerViewer", buildNow);
}

VRMLExaminerViewer::~VRMLExaminerViewer() {
  delete sphereSheet;
  delete[] rotationHistory;
}

void VRMLExaminerViewer::setCamera(SoCamera *newCamera) {
  if (newCamera != nullptr && newCamera->focalDistance.isDefault() && !sceneBox.isEmpty())
    newCamera->focalDistance = (newCamera->position.getValue() - sceneBox.getCenter()).length();
  SoXtFullViewer::setCamera(newCamera);
  doDashboardAnimation();
}

// Fills in the target camera's focal distance by the same rule as setCamera(), so that orbiting
// has a sensible centre after the flight. The camera must not be null.
void VRMLExaminerViewer::prepareFlight(SoCamera *to) {
  setViewing(TRUE);
  if (to->focalDistance.isDefault() && !sceneBox.isEmpty())
    to->focalDistance = (to->position.getValue() - sceneBox.getCenter()).length();
}

// Takes the longest edge as the scene's size: a box of 2 by 5 by 3 gives 5. An empty box or a
// single point gives 1, which keeps later speeds from being zero and dollyCamera() from dividing
// by zero.
void VRMLExaminerViewer::setSceneBox(const SbBox3f &box) {
  sceneBox = box;
  float dx = 0.0f, dy = 0.0f, dz = 0.0f;
  if (!box.isEmpty()) box.getSize(dx, dy, dz);
  sceneSize = dx;
  if (dy > sceneSize) sceneSize = dy;
  if (dz > sceneSize) sceneSize = dz;
  if (!(sceneSize > 0.0f)) sceneSize = 1.0f;
}

// ---------------------------------------------------------------------------
// Motion

SbVec3f VRMLExaminerViewer::getForwardDir() { return -axisOf(camera->orientation.getValue(), 2); }

void VRMLExaminerViewer::orbit(const SbRotation &r) {
  const float focal = camera->focalDistance.getValue();
  // The centre has to be computed before the orientation changes; the new position is then set
  // back from it along the new view direction, so the focal point and its distance stay the same.
  const SbVec3f centre = camera->position.getValue() + getForwardDir() * focal;
  camera->orientation = r * camera->orientation.getValue();
  camera->position = centre - getForwardDir() * focal;
}

// Orbits and records the rotation in a ring of three slots. One slot is kept free, so the two
// newest rotations remain: after the third one lastRotation is 2 and firstRotation moves from 0 to
// 1. The stored seconds run from the previous recorded rotation, and so include steps in which the
// pointer stood still.
void VRMLExaminerViewer::rotateCamera(const SbRotation &r) {
  if (camera == nullptr) return;
  orbit(r);
  lastRotation = (lastRotation + 1) % 3;
  rotationHistory[lastRotation] = r;
  rotationSeconds[lastRotation] = static_cast<float>((lastTime - lastRotationTime).getValue());
  lastRotationTime = lastTime;
  if ((lastRotation + 1) % 3 == firstRotation) firstRotation = (firstRotation + 1) % 3;
}

SbVec2f VRMLExaminerViewer::getProjectorLocator() {
  const SbVec2s size = windowSize();
  const float w = size[0], h = size[1];
  SbVec2f centre;
  if (currentPart == STICK_PART && projectDashboardTranslation("EXAM_TRACKBALL_TRANSLATION", centre)) {
    const float cx = w * centre[0], cy = h * centre[1];
    // On the dashboard's trackball the projector's square is centred on the ball and 0.6 of the
    // window's longer side wide. In a 500 by 400 window with the ball at (250, 40), side is 300: a
    // pointer on the ball gives (0.5, 0.5), and one at x = 400 gives x = 1.
    const float side = 0.6f * (w > h ? w : h);
    if (side > 0.0f) return SbVec2f((locator[0] - (cx - side / 2.0f)) / side, (locator[1] - (cy - side / 2.0f)) / side);
  }
  return SbVec2f(w > 0.0f ? locator[0] / w : 0.0f, h > 0.0f ? locator[1] / h : 0.0f);
}

SbVec3f VRMLExaminerViewer::pointOnPanPlane(const SbVec2f &p) {
  SbLine line;
  // The window's shape, so that the grabbed point stays under the pointer.
  windowViewVolume(camera).projectPointToLine(p, line);
  SbVec3f hit;
  // A line that misses the plane yields the grabbed point itself, which translateCamera() takes as
  // no movement.
  if (!panPlane.intersect(line, hit)) return panStart;
  return hit;
}

// Moves the camera by the gap between the grabbed point and the point now under the pointer.
// panStart stays fixed during the drag: if the pointer's line meets the plane one unit to the
// right of it, the camera moves one unit left and the grabbed point is under the pointer again.
void VRMLExaminerViewer::translateCamera() {
  if (camera == nullptr) return;
  const SbVec2s size = windowSize();
  const SbVec2s p = getLocator();
  if (size[0] <= 0 || size[1] <= 0) return;
  panCurrent = pointOnPanPlane(SbVec2f(p[0] / static_cast<float>(size[0]), p[1] / static_cast<float>(size[1])));
  // The grabbed point under the pointer already: nothing moves, nothing
  // is drawn again (the pointer's next motion steps the loop).
  if (panCurrent != panStart) camera->position = camera->position.getValue() + (panStart - panCurrent);
}

void VRMLExaminerViewer::dollyMe(float rate, float dt) {
  if (rate == 0.0f || rate * dt == 0.0f) return;
  dollyCamera(rate * dt);
}

void VRMLExaminerViewer::dollyCamera(float distance) {
  if (camera == nullptr || sceneSize == 0.0f) return;
  camera->position = camera->position.getValue() + getForwardDir() * distance;
  // Shortening the focal distance by the distance travelled keeps the focal point in place, so a
  // later orbit turns about the same centre.
  camera->focalDistance = camera->focalDistance.getValue() - distance;
  // Expresses the move as an angle for the dolly knob, with speed and scene size divided out
  // again: a drag over a quarter of the window height leaves a quarter of pi, whatever the scene's
  // size.
  dollyDelta = -distance / (speedMultiplier * sceneSize) * static_cast<float>(M_PI);
}

// Combines both rates into one turn about an axis in the camera's own x-y plane: x = 2, y = 0 and
// dt = 0.1 turn it by 0.2 radians about its x axis. It calls orbit() directly, so key turns do not
// enter the spin's history.
void VRMLExaminerViewer::turnMe(float x, float y, float dt) {
  if (camera == nullptr || (x == 0.0f && y == 0.0f)) return;
  SbVec3f a(x * dt, y * dt, 0.0f);
  const float angle = a.length();
  if (angle == 0.0f) return;
  a /= angle;
  orbit(SbRotation(a, angle));
}

// Moves along the camera's own right and up axes, unlike translateCamera(), which follows a
// grabbed point. The focal distance is left alone, so the focal point moves along with the camera.
void VRMLExaminerViewer::panMe(float x, float y, float dt) {
  if ((x == 0.0f && y == 0.0f) || camera == nullptr) return;
  SbVec3f v(0.0f, 0.0f, 0.0f);
  const SbRotation o = camera->orientation.getValue();
  if (x * dt != 0.0f) v += axisOf(o, 0) * (x * dt);
  if (y * dt != 0.0f) v += axisOf(o, 1) * (y * dt);
  if (v != SbVec3f(0.0f, 0.0f, 0.0f)) camera->position = camera->position.getValue() + v;
}

void VRMLExaminerViewer::motionSeen(Time t) {
  lastMotionTime = t;
  lastMotionHandled = SbTime::getTimeOfDay();
}

SbBool VRMLExaminerViewer::releasedWhileMoving(Time t) {
  // The server stamps the last motion and the release alike when the
  // button goes up in mid-motion. Stamps that say nothing (made up by a
  // client, 0; out of order; a motion from before the drag) leave it to
  // the program's clock: the release handled right after the motion.
  if (DragClock::between(lastMotionTime, t) >= 0.0 &&
      DragClock::between(dragClock.getStartStamp(), lastMotionTime) >= 0.0)
    return t == lastMotionTime;
  return (SbTime::getTimeOfDay() - lastMotionHandled).getValue() <= kLetGoWhileMovingSeconds;
}

void VRMLExaminerViewer::releaseRotation(Time t) {
  // Let go while moving: the rotation goes on by itself.
  if (releasedWhileMoving(t)) {
    interactiveCountInc();
    // Makes the first spin step derive axis and speed from the recorded rotations; later steps
    // reuse them.
    computeSpin = 1;
    switchMode(SPIN_MODE);
  } else {
    switchMode(IDLE_MODE);
  }
}

void VRMLExaminerViewer::doSpinAnimation(float dt) {
  if (computeSpin) {
    // Counts the rotations held: 0 for none (last is -1), 1 after the first, and 2 from then on.
    // With first 1 and last 2, (2 - 1 + 4) % 3 is 2. Fewer than two give no reliable speed, and
    // the animation stops.
    const int n = (lastRotation - firstRotation + 4) % 3;
    if (n < 2) {
      stopAnimating();
      return;
    }
    float angle = 0.0f, sum = 0.0f, seconds = 0.0f;
    rotationHistory[firstRotation].getValue(spinAxis, angle);
    // Angles of 0.04 and 0.06 radians that took 0.02 and 0.03 seconds give 0.1 / 0.05 = 2 radians
    // per second; a spin step of 0.01 seconds then turns by 0.02. The axis comes from the older
    // rotation alone.
    for (int i = 0; i < n; i++) {
      SbVec3f a;
      float r = 0.0f;
      rotationHistory[(firstRotation + i) % 3].getValue(a, r);
      sum += r;
      seconds += rotationSeconds[(firstRotation + i) % 3];
    }
    // The last rotations' speed: the loop may step many times between two
    // pointer motions, and the spin goes on as fast as the hand turned,
    // however often the loop steps. Without a measured time the mean
    // rotation is applied per step.
    spinRate = seconds > 0.0f ? sum / seconds : 0.0f;
    spinRotation = SbRotation(spinAxis, sum / n);
    computeSpin = 0;
  }
  if (spinRate > 0.0f) spinRotation = SbRotation(spinAxis, spinRate * dt);
  // This goes on filling the history, but the spin's axis and speed no longer depend on it once
  // computeSpin is 0.
  rotateCamera(spinRotation);
}

void VRMLExaminerViewer::setUpMode(int newMode) {
  switch (newMode) {
    case ROTATE_MODE:
      anchor = getLocator();
      prevLocator = anchor;
      startClock();
      lastProjected = getProjectorLocator();
      // Gives the sheet its starting point; the first projectAndGetRotation() of the drag then
      // measures from the press and not from where an earlier drag ended.
      sphereSheet->project(lastProjected);
      firstRotation = 0;
      lastRotation = -1;
      lastRotationTime = lastTime;
      setCursor(curvedHandCursor);
      return;
    case PAN_MODE:
    case DOLLY_MODE:
      if (camera != nullptr) {
        const SbVec3f f = getForwardDir();
        // The plane faces the viewer at the focal distance. It is fixed for the whole drag, since
        // moving the camera within it does not change its distance.
        panPlane = SbPlane(f, camera->position.getValue() + f * camera->focalDistance.getValue());
        panStart = pointOnPanPlane(getProjectorLocator());
        panCurrent = panStart;
      }
      anchor = getLocator();
      prevLocator = anchor;
      wasEdgePushed = 0;
      startClock();
      setCursor(newMode == PAN_MODE ? flatHandCursor : pointingHandCursor);
      return;
    case ANIMATE_MODE:
      startClock();
      setCursor(curvedHandCursor);
      return;
    case PULSE_MODE:
      startClock();
      pulseStart = lastTime;
      clearTimeInEachPulseType();
      setCursor(ctrlDown ? pointingHandCursor : (altDown ? flatHandCursor : curvedHandCursor));
      return;
    // The rotation history is left untouched here, because the first spin step still has to read
    // it.
    case SPIN_MODE:
      startClock();
      setCursor(0);
      return;
    default:
      return;
  }
}

void VRMLExaminerViewer::motionInMode(XMotionEvent *) {
  // The pointer's motion steps the loop: a step whose pointer has not
  // moved changes nothing, draws nothing and asks for no further step.
  if (mode == DOLLY_MODE || mode == ROTATE_MODE || mode == PAN_MODE) updateRealTime();
}

void VRMLExaminerViewer::stepMode(float dt, float dx, float dy) {
  // Cleared at the start so that the dashboard does not show rates of an earlier step or mode.
  rotXRate = rotYRate = dollyRate = panXRate = panYRate = 0.0f;
  if (mode == ROTATE_MODE) {
    const SbVec2f p = getProjectorLocator();
    SbRotation r;
    sphereSheet->projectAndGetRotation(p, r);
    // The sheet tells how the scene should turn; the camera has to turn the opposite way for the
    // scene to follow the pointer.
    r.invert();
    // The pointer has not moved since the last step: the view stays as
    // drawn (the next motion steps the loop again).
    if (p != lastProjected) {
      lastProjected = p;
      rotateCamera(r);
    }
  } else if (mode == PAN_MODE) {
    if (currentPart == PAN_PART) {
      // The pan button works like a joystick: the speed depends on how far it is pushed. The minus
      // sign moves the camera against the push, so the scene goes with it. With speed 1, scene
      // size 10 and dx = 0.5 the rate is -10 * 0.25 = -2.5 units per second.
      const float f = -speedMultiplier * sceneSize;
      panXRate = f * signedSquare(dx);
      panYRate = f * signedSquare(dy);
      panMe(panXRate, panYRate, dt);
    } else {
      translateCamera();
    }
  }
  // Must precede the dolly and pulse branches, where dollyCamera() sets it again; otherwise the
  // knob would go on turning in steps without a dolly.
  dollyDelta = 0.0f;
  if (mode == DOLLY_MODE) {
    const SbVec2s p = getLocator();
    const SbVec2s size = windowSize();
    float d = 0.0f;
    if (p[1] != prevLocator[1]) {
      d = size[1] > 0 ? (p[1] - prevLocator[1]) / static_cast<float>(size[1]) : 0.0f;
      if (d < -1000.0f) d = -1000.0f;
      if (d > 1000.0f) d = 1000.0f;
      prevLocator[1] = p[1];
    }
    const int edge = leftEdge || rightEdge || topEdge || bottomEdge;
    // The jump of the locator when an edge push ends is no motion.
    if (wasEdgePushed && !edge) d = 0.0f;
    wasEdgePushed = edge;
    if (d != 0.0f)
      dollyCamera(-d * speedMultiplier * sceneSize);
    else if (topEdge || bottomEdge)
      // Pushed against the top or bottom edge, the locator moves with time
      // alone: the loop steps on until it has moved a pixel.
      updateRealTime();
  } else if (mode == PULSE_MODE) {
    pulseStep(dt);
  } else if (mode == SPIN_MODE) {
    doSpinAnimation(dt);
  }
}

void VRMLExaminerViewer::pulseStep(float dt) {
  // Brings the time of the keys still held up to now before the factors below are read.
  addTimeInCurPulseTypes(SbTime::getTimeOfDay());
  if (dt != 0.0f) {
    const float s = 0.04f * speedMultiplier * sceneSize;
    // The row number is the ExamPulseType, so rows and enum must keep the same order. Opposite
    // keys add to the same rate with opposite signs and cancel out when held equally long.
    struct {
      float *rate;
      float amount;
    } table[10] = {{&rotXRate, 2.0f}, {&rotXRate, -2.0f}, {&rotYRate, 2.0f}, {&rotYRate, -2.0f},  {&panYRate, -s},
                   {&panYRate, s},    {&panXRate, s},     {&panXRate, -s},   {&dollyRate, 0.04f}, {&dollyRate, -0.04f}};
    for (int type = 0; type < 10; type++)
      *table[type].rate += table[type].amount * getMotionFactorForTimeInPulse(type, table[type].amount);
  }
  if (shiftDown) {
    rotXRate *= 2.0f;
    rotYRate *= 2.0f;
    dollyRate *= 2.0f;
    panXRate *= 2.0f;
    panYRate *= 2.0f;
  }
  dollyMe(dollyRate * speedMultiplier * sceneSize, dt);
  panMe(panXRate, panYRate, dt);
  turnMe(rotXRate, rotYRate, dt);
  pulseStart = lastTime;
  // The time has been used up by this step; without clearing it the next step would count it
  // again.
  clearTimeInEachPulseType();
}

int VRMLExaminerViewer::pulseTypeOf(KeySym key, SbBool opposite) {
  // Ctrl wins over Alt for the up and down keys, while left and right look at Alt alone. Flipping
  // the lowest bit gives the opposite: PAN_UP, 4, becomes PAN_DOWN, 5.
  int type;
  switch (key) {
    case XK_Up:
      type = ctrlDown ? DOLLY_OUT : (altDown ? PAN_UP : ROTATE_UP);
      break;
    case XK_Down:
      type = ctrlDown ? DOLLY_IN : (altDown ? PAN_DOWN : ROTATE_DOWN);
      break;
    case XK_Left:
      type = altDown ? PAN_LEFT : ROTATE_LEFT;
      break;
    case XK_Right:
      type = altDown ? PAN_RIGHT : ROTATE_RIGHT;
      break;
    default:
      return -1;
  }
  // Opposites pair up as 0/1, 2/3, ... 8/9.
  return opposite ? (type ^ 1) : type;
}

// ---------------------------------------------------------------------------
// Dashboard

const VRMLExaminerViewer::DashboardNames &VRMLExaminerViewer::dashboardNames() const {
  static const DashboardNames names = {"EXAM_DASHBOARD_CAMERA", "EXAM_DOLLY_KNOB",
                                       "EXAM_TRACKBALL",        "EXAM_PAN_BUTTON",
                                       "EXAM_SEEK_BUTTON",      "EXAM_PAN_BUTTON_TRANSFORM",
                                       "examDashboard.tsr",     VRMLExaminerViewer::dashboardGeomBuffer};
  return names;
}

void VRMLExaminerViewer::findDashboardNodes() {
  trackballRotation = dashboardNodeOf<SoRotation>("EXAM_TRACKBALL_ROT");
  panRotation = dashboardNodeOf<SoRotation>("EXAM_PAN_ROT");
  dollyRotation = dashboardNodeOf<SoRotationXYZ>("EXAM_DOLLY_ROT");
}

void VRMLExaminerViewer::forgetDashboardNodes() {
  trackballRotation = panRotation = nullptr;
  dollyRotation = nullptr;
}

void VRMLExaminerViewer::doDashboardAnimation() {
  if (camera == nullptr || !isDashboardEnabled()) return;
  // The ball shows the inverse of the camera's orientation, so it turns as the scene appears to
  // turn.
  setRotation(trackballRotation, camera->orientation.getValue().inverse());
  if (mode == PAN_MODE && panRotation != nullptr) {
    if (currentPart == PAN_PART) {
      // The axis is perpendicular to the push, which leans the button toward the pointer by a
      // fixed 0.35 radians. The signs differ from the grabbing case below because the rates
      // already run against the push.
      SbVec3f v(panYRate, -panXRate, 0.0f);
      SbRotation r = SbRotation::identity();
      if (v.length() > 0.0f) {
        v.normalize();
        r = SbRotation(v, 0.35f);
      }
      setRotation(panRotation, r);
    } else if (panCurrent != panStart) {
      const SbVec3f d = panCurrent - panStart;
      SbVec3f v(-d[1], d[0], 0.0f);
      if (v.length() > 0.0001f) {
        v.normalize();
        setRotation(panRotation, SbRotation(v, 0.35f));
      }
    }
  }
  // dollyDelta is pi for a drag over the full window height, so doubling it turns the knob once
  // around.
  if ((mode == DOLLY_MODE || mode == PULSE_MODE) && dollyDelta != 0.0f && dollyRotation != nullptr)
    dollyRotation->angle = dollyRotation->angle.getValue() - 2.0f * dollyDelta;
}

// Only the pan button springs back; the trackball and the dolly knob keep their angles.
void VRMLExaminerViewer::resetDashboard(SbBool) { setRotation(panRotation, SbRotation::identity()); }
