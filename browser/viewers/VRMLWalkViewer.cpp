/*
 * Moves a camera through a scene as if on foot: forward steps stay perpendicular to upDirection,
 * turns go about it, and tilting is a separate motion. motionInMode() starts and stops the walking
 * loop as the pointer crosses a dead zone around the press point, and stepMode() turns pointer
 * offsets or held keys into moves. The rates it leaves behind drive the joystick and the pan
 * button in doDashboardAnimation(). Walking and panning speeds scale with sceneSize, which
 * setSceneBox() provides.
 */
#include "VRMLWalkViewer.h"

#include <X11/keysym.h>

#include <cmath>

#include "RealTime.h"
#include "SoFieldSensor.h"
#include "SoOrthographicCamera.h"
#include "SoRotation.h"
#include "SoRotationXYZ.h"
#include "SoSwitch.h"

namespace {

const int kDeadZone = 12;  // pixels around the joystick's press point that do not move

// Keeps the sign while squaring, so that slight pushes move slowly: -0.5 gives -0.25.
float signedSquare(float v) { return v < 0.0f ? -v * v : v * v; }

// Skips null nodes and equal angles; an unneeded write would notify the scene and have it drawn
// again.
void setAngle(SoRotationXYZ *r, float angle) {
  if (r != nullptr && r->angle.getValue() != angle) r->angle = angle;
}

}  // namespace

VRMLWalkViewer::VRMLWalkViewer(Widget parent, const char *name, SbBool buildInsideParent, SoXtViewer::Type type)
    : BrowserViewer(parent, name, buildInsideParent, SoXtFullViewer::WITH_NOTHING, type, FALSE) {
  constructorCommon(TRUE);
}

VRMLWalkViewer::VRMLWalkViewer(Widget parent, const char *name, SbBool buildInsideParent, SoXtViewer::Type type,
                               SbBool buildNow)
    : BrowserViewer(parent, name, buildInsideParent, SoXtFullViewer::WITH_NOTHING, type, FALSE) {
  constructorCommon(buildNow);
}

// Rates and node pointers get their values before constructCommon(), which may already lead to
// overrides that read them.
void VRMLWalkViewer::constructorCommon(SbBool buildNow) {
  turnRate = forwardRate = panXRate = panYRate = tiltStep = turnDelta = 0.0f;
  forgetDashboardNodes();
  constructCommon(TRUE, PULSE_MODE, 1.5f, "VRMLWalkViewer", buildNow);
}

VRMLWalkViewer::~VRMLWalkViewer() {}

// Walking starts with +y as up for a new camera. An orthographic camera is toggled to the other
// type, which has to wait until the base class has taken it as the current camera.
void VRMLWalkViewer::setCamera(SoCamera *newCamera) {
  upDirection = SbVec3f(0.0f, 1.0f, 0.0f);
  SoXtConstrainedViewer::setCamera(newCamera);
  if (newCamera != nullptr && newCamera->isOfType(SoOrthographicCamera::getClassTypeId())) toggleCameraType();
  doDashboardAnimation();
}

// Requests for a camera type are ignored.
void VRMLWalkViewer::setCameraType(SoType) {}

void VRMLWalkViewer::prepareFlight(SoCamera *) { upDirection = SbVec3f(0.0f, 1.0f, 0.0f); }

// Walking speed follows the ground extent only: a box 4 wide, 30 high and 6 deep gives a sceneSize
// of 6 and a sceneHeight of 30, so a tower does not make the walk faster. An empty or flat upright
// extent of zero falls back to 1.
void VRMLWalkViewer::setSceneBox(const SbBox3f &box) {
  sceneBox = box;
  float dx = 0.0f, dy = 0.0f, dz = 0.0f;
  if (!box.isEmpty()) box.getSize(dx, dy, dz);
  sceneHeight = dy;
  sceneSize = dx > dz ? dx : dz;
  if (!(sceneSize > 0.0f)) sceneSize = 1.0f;
}

// ---------------------------------------------------------------------------
// Motion

void VRMLWalkViewer::dollyCamera(float distance) {
  if (camera == nullptr) return;
  // Up crossed with the camera's right axis gives a forward direction without the tilt: up +y and
  // right +x give -z. Looking down at the floor therefore does not make the walk sink. The right
  // axis must not be parallel to up, or there would be no direction to normalise.
  SbVec3f forward = upDirection.cross(axisOf(camera->orientation.getValue(), 0));
  forward.normalize();
  camera->position = camera->position.getValue() + forward * distance;
}

void VRMLWalkViewer::dollyMe(float rate, float dt) {
  if (rate == 0.0f || rate * dt == 0.0f) return;
  dollyCamera(rate * dt);
}

void VRMLWalkViewer::turnMe(float rate, float dt) {
  if (rate == 0.0f || camera == nullptr) return;
  // Limits turning to 3 radians per second. A rate of 5 over 0.1 seconds turns by 0.3 radians and
  // not by 0.5.
  if (rate > 3.0f) rate = 3.0f;
  if (rate < -3.0f) rate = -3.0f;
  const float a = rate * dt;
  if (a == 0.0f) return;
  // Multiplying on the right applies the turn after the present orientation, so it goes about the
  // scene's up direction and not the camera's tilted one. The minus sign makes a positive rate
  // turn right.
  camera->orientation = camera->orientation.getValue() * SbRotation(upDirection, -a);
}

void VRMLWalkViewer::panMe(float x, float y, float dt) {
  if ((x == 0.0f && y == 0.0f) || camera == nullptr) return;
  SbVec3f v(0.0f, 0.0f, 0.0f);
  if (x * dt != 0.0f) {
    v += axisOf(camera->orientation.getValue(), 0) * (x * dt);
  }
  // Vertical panning follows upDirection and not the camera's own up axis, so a tilted camera
  // still rises straight.
  if (y * dt != 0.0f) v += upDirection * (y * dt);
  if (v != SbVec3f(0.0f, 0.0f, 0.0f)) camera->position = camera->position.getValue() + v;
}

void VRMLWalkViewer::setUpMode(int newMode) {
  switch (newMode) {
    // No clock is started yet: walking begins in motionInMode(), once the pointer has left the
    // dead zone.
    case WALK_MODE:
      anchor = getLocator();
      setCursor(pointingHandCursor);
      break;
    case PAN_MODE:
    case TILT_MODE:
      anchor = getLocator();
      prevLocator = anchor;
      startClock();
      setCursor(newMode == PAN_MODE ? flatHandCursor : curvedHandCursor);
      break;
    case ANIMATE_MODE:
      startClock();
      setCursor(pointingHandCursor);
      break;
    case PULSE_MODE:
      startClock();
      pulseStart = lastTime;
      clearTimeInEachPulseType();
      setCursor(altDown ? (ctrlDown ? curvedHandCursor : flatHandCursor) : pointingHandCursor);
      break;
    default:
      break;
  }
  setRenderOrderSwitches();
}

void VRMLWalkViewer::motionInMode(XMotionEvent *) {
  if (mode == WALK_MODE) {
    const SbVec2s p = getLocator();
    // Leaving the zone on one axis is enough: 12 pixels off is still inside, 13 is outside. Coming
    // back detaches the sensor, which stops the walk while the button is still held.
    const SbBool outside = std::abs(p[0] - anchor[0]) > kDeadZone || std::abs(p[1] - anchor[1]) > kDeadZone;
    if (outside && !sensorAttached) {
      startClock();
    } else if (!outside && sensorAttached) {
      animationSensor->detach();
      sensorAttached = 0;
    }
  }
  updateRealTime();
}

void VRMLWalkViewer::stepMode(float dt, float dx, float dy) {
  const SbVec2s p = getLocator();
  // The axes are tested separately here, so a pointer 30 pixels to the side and 5 up turns the
  // camera without walking.
  const SbBool insideX = anchor[0] - kDeadZone <= p[0] && p[0] <= anchor[0] + kDeadZone;
  const SbBool insideY = anchor[1] - kDeadZone <= p[1] && p[1] <= anchor[1] + kDeadZone;
  const float scale = speedMultiplier * sceneSize;
  if (mode == WALK_MODE) {
    // The rate stays unscaled because the dashboard turns it into a joystick angle; scene size and
    // speed come in only at the call. With dy = 0.5, speed 1 and scene size 10 the rate is 0.25
    // and the camera walks 2.5 units per second.
    forwardRate = insideY ? 0.0f : signedSquare(dy);
    if (forwardRate != 0.0f) dollyMe(forwardRate * scale, dt);
    turnRate = insideX ? 0.0f : 5.0f * signedSquare(dx);
    if (turnRate != 0.0f) turnMe(turnRate, dt);
  } else if (mode == PAN_MODE) {
    forwardRate = turnRate = 0.0f;
    panXRate = scale * signedSquare(dx);
    panYRate = scale * signedSquare(dy);
    panMe(panXRate, panYRate, dt);
  }
  tiltStep = 0.0f;
  turnDelta = 0.0f;
  if (mode == TILT_MODE && camera != nullptr) {
    const SbVec2s size = windowSize();
    if (!insideX && locator[0] != prevLocator[0] && size[0] > 0) {
      // A drag across the full window width turns by pi, so 50 of 500 pixels give 0.1 pi, or 18
      // degrees. This depends on the distance moved and not on dt.
      turnDelta = (locator[0] - prevLocator[0]) / static_cast<float>(size[0]) * static_cast<float>(M_PI);
      camera->orientation = camera->orientation.getValue() * SbRotation(upDirection, -turnDelta);
    }
    if (!insideY && locator[1] != prevLocator[1] && size[1] > 0) {
      tiltStep = (locator[1] - prevLocator[1]) / static_cast<float>(size[1]) * static_cast<float>(M_PI);
      tiltCamera(tiltStep);
    }
    // Updated inside the dead zone too, so that leaving it does not add the pixels crossed there
    // as a jump.
    prevLocator = locator;
  } else if (mode == PULSE_MODE) {
    pulseStep(dt);
  }
}

void VRMLWalkViewer::pulseStep(float dt) {
  forwardRate = turnRate = panXRate = panYRate = tiltStep = 0.0f;
  addTimeInCurPulseTypes(SbTime::getTimeOfDay());
  if (dt != 0.0f) {
    const float pan = 0.2f * speedMultiplier * sceneSize;
    // The row number is the pulse type from pulseTypeOf(), so the order matters. The pan amounts
    // already contain speed and scene size, while forwardRate is scaled when dollyMe() is called.
    struct {
      float *rate;
      float amount;
    } table[10] = {{&forwardRate, 0.2f}, {&forwardRate, -0.2f}, {&panXRate, -pan},  {&panXRate, pan},
                   {&panYRate, pan},     {&panYRate, -pan},     {&turnRate, -0.5f}, {&turnRate, 0.5f},
                   {&tiltStep, 0.025f},  {&tiltStep, -0.025f}};
    for (int type = 0; type < 10; type++)
      *table[type].rate += table[type].amount * getMotionFactorForTimeInPulse(type, table[type].amount);
  }
  if (shiftDown) {
    forwardRate *= 2.0f;
    turnRate *= 2.0f;
    panXRate *= 2.0f;
    panYRate *= 2.0f;
    tiltStep *= 2.0f;
  }
  dollyMe(forwardRate * speedMultiplier * sceneSize, dt);
  panMe(panXRate, panYRate, dt);
  turnMe(turnRate, dt);
  // tiltStep is an angle for this step and is not multiplied by dt, unlike the rates above.
  if (tiltStep != 0.0f) tiltCamera(tiltStep);
  pulseStart = lastTime;
  // Starts the next step with no key time, so that no part of a press is counted twice.
  clearTimeInEachPulseType();
}

int VRMLWalkViewer::pulseTypeOf(KeySym key, SbBool opposite) {
  // Ctrl takes precedence over Alt here as well: with both held, the left and right keys turn
  // instead of panning.
  const SbBool panning = altDown && !ctrlDown;
  int type;
  switch (key) {
    case XK_Up:
      type = ctrlDown ? TILT_UP : (altDown ? PAN_UP : FORWARD);
      break;
    case XK_Down:
      type = ctrlDown ? TILT_DOWN : (altDown ? PAN_DOWN : BACKWARD);
      break;
    case XK_Left:
      type = panning ? PAN_LEFT : TURN_LEFT;
      break;
    case XK_Right:
      type = panning ? PAN_RIGHT : TURN_RIGHT;
      break;
    default:
      return -1;
  }
  // Opposites pair up as 0/1, 2/3, ... 8/9.
  return opposite ? (type ^ 1) : type;
}

// ---------------------------------------------------------------------------
// Dashboard

const VRMLWalkViewer::DashboardNames &VRMLWalkViewer::dashboardNames() const {
  static const DashboardNames names = {
      "WALK_DASHBOARD_CAMERA", "WALK_JOY_TILT_KNOB",        "WALK_JOY_STICK",    "WALK_PAN_BUTTON",
      "WALK_SEEK_BUTTON",      "WALK_PAN_BUTTON_TRANSFORM", "walkDashboard.tsr", VRMLWalkViewer::dashboardGeomBuffer};
  return names;
}

void VRMLWalkViewer::findDashboardNodes() {
  joyXRotation = dashboardNodeOf<SoRotationXYZ>("WALK_JOY_X_ROT");
  joyYRotation = dashboardNodeOf<SoRotationXYZ>("WALK_JOY_Y_ROT");
  tiltRotation = dashboardNodeOf<SoRotationXYZ>("WALK_TILT_ROT");
  panRotation = dashboardNodeOf<SoRotation>("WALK_PAN_ROT");
  baseSwitch = dashboardNodeOf<SoSwitch>("WALK_JOY_BASE_SWITCH");
  handleSwitch = dashboardNodeOf<SoSwitch>("WALK_JOY_HANDLE_SWITCH");
  setRenderOrderSwitches();
}

void VRMLWalkViewer::forgetDashboardNodes() {
  joyXRotation = joyYRotation = tiltRotation = nullptr;
  panRotation = nullptr;
  baseSwitch = handleSwitch = nullptr;
}

// Picks child 0 or 1 of each switch from the joystick's present angles, so it has to run after
// they are set. It needs both switches and both rotations and does nothing if one is absent.
void VRMLWalkViewer::setRenderOrderSwitches() {
  if (baseSwitch == nullptr || handleSwitch == nullptr || joyXRotation == nullptr || joyYRotation == nullptr) return;
  const int base = joyXRotation->angle.getValue() > -0.75f ? 0 : 1;
  if (baseSwitch->whichChild.getValue() != base) baseSwitch->whichChild = base;
  const int handle = joyYRotation->angle.getValue() > -0.196f ? 0 : 1;
  if (handleSwitch->whichChild.getValue() != handle) handleSwitch->whichChild = handle;
}

void VRMLWalkViewer::doDashboardAnimation() {
  if (camera == nullptr || !isDashboardEnabled()) return;
  if (mode == WALK_MODE || mode == PULSE_MODE) {
    // A forward rate of 0.25 leans the stick by -0.75 radians. The limits below keep it within 1.2
    // and 1.0 radians, since turnRate can exceed what the stick can show: 5 would give -7.
    float y = turnRate * -1.4f, x = forwardRate * -3.0f;
    setAngle(joyYRotation, y < -1.2f ? -1.2f : (y > 1.2f ? 1.2f : y));
    setAngle(joyXRotation, x < -1.0f ? -1.0f : (x > 1.0f ? 1.0f : x));
  }
  if ((mode == PAN_MODE || mode == PULSE_MODE) && panRotation != nullptr) {
    SbVec3f v(-panYRate, panXRate, 0.0f);
    SbRotation r = SbRotation::identity();
    if (v.length() > 0.0f) {
      v.normalize();
      r = SbRotation(v, 0.35f);
    }
    if (panRotation->rotation.getValue() != r) panRotation->rotation = r;
  }
  // Tilting by drag adds each step's turn to the stick's angle, where walking sets the angle from
  // the rate.
  if (mode == TILT_MODE && turnDelta != 0.0f && joyYRotation != nullptr)
    joyYRotation->angle = joyYRotation->angle.getValue() - turnDelta * 1.4f;
  if (tiltRotation != nullptr) {
    const SbRotation o = camera->orientation.getValue();
    float c = upDirection.dot(axisOf(o, 1));
    // Rounding can push the product of two unit vectors just past 1, for which acos() would give
    // no number.
    c = c < -1.0f ? -1.0f : (c > 1.0f ? 1.0f : c);
    float a = std::acos(c);
    // acos() does not tell up from down, so the camera's backward axis decides the sign: looking
    // 30 degrees down gives about 0.52, looking 30 degrees up about -0.52.
    if (a != 0.0f && axisOf(o, 2).dot(upDirection) < 0.0f) a = -a;
    setAngle(tiltRotation, a);
  }
  setRenderOrderSwitches();
}

// The pan button returns to rest in either case, the joystick only on request. The switches follow
// last, since they depend on the joystick's angles.
void VRMLWalkViewer::resetDashboard(SbBool joystickToo) {
  if (joystickToo) {
    setAngle(joyXRotation, 0.0f);
    setAngle(joyYRotation, 0.0f);
  }
  if (panRotation != nullptr && panRotation->rotation.getValue() != SbRotation::identity())
    panRotation->rotation = SbRotation::identity();
  setRenderOrderSwitches();
}
