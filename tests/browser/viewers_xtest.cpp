// The browser's walk and examiner viewers in a 400x300 window on the
// private X server, driven by X events handed to processEvent: the motion
// loop, arrow-key pulses, the joystick and trackball, camera flights and
// seeking, the dashboards and the redraw path.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/keysym.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../xt/XtTestSupport.h"
#include "BrowserTestSupport.h"
#include "SbViewVolume.h"
#include "SoCallback.h"
#include "SoEventCallback.h"
#include "SoMouseButtonEvent.h"
#include "SoGLRenderAction.h"
#include "SoGetBoundingBoxAction.h"
#include "SoOrthographicCamera.h"
#include "SoPerspectiveCamera.h"
#include "SoSearchAction.h"
#include "SoRotationXYZ.h"
#include "SoSwitch.h"
#include "VRMLExaminerViewer.h"
#include "VRMLWalkViewer.h"
#include "DragClock.h"
#include "FirstFrames.h"

// Every buffer swap of the program passes here (the test program is linked
// with --wrap=glXSwapBuffers).
static int swapCount = 0;
extern "C" void __real_glXSwapBuffers(Display *dpy, GLXDrawable drawable);
extern "C" void __wrap_glXSwapBuffers(Display *dpy, GLXDrawable drawable) {
  swapCount++;
  __real_glXSwapBuffers(dpy, drawable);
}

using namespace xttest;

namespace {

const float kTolerance = 0.15f;  // timed motions

// The viewers with their insides reachable.
class Walk : public VRMLWalkViewer {
 public:
  Walk() : VRMLWalkViewer(nullptr, "walk", TRUE, SoXtViewer::CAMERA_IN_VIEWER) {}
  using VRMLWalkViewer::dashboardNode;
  using VRMLWalkViewer::processEvent;
  SoSeparator *root() const { return viewerRoot; }
  float size() const { return sceneSize; }
  int seeking() const { return seekAnimating; }
  const char *cameraName() const { return "WALK_DASHBOARD_CAMERA"; }
  // When the motion loop last stepped the camera.
  SbTime stepTime() const { return lastTime; }
};

class Exam : public VRMLExaminerViewer {
 public:
  Exam() : VRMLExaminerViewer(nullptr, "exam", TRUE, SoXtViewer::CAMERA_IN_VIEWER) {}
  using VRMLExaminerViewer::dashboardNode;
  using VRMLExaminerViewer::processEvent;
  SoSeparator *root() const { return viewerRoot; }
  float size() const { return sceneSize; }
  int seeking() const { return seekAnimating; }
  const char *cameraName() const { return "EXAM_DASHBOARD_CAMERA"; }
  // When the motion loop last stepped the camera.
  SbTime stepTime() const { return lastTime; }
};

bool startBrowser() {
  static bool ok = [] {
    if (topLevel() == nullptr) return false;
    initBrowserTests();
    return true;
  }();
  return ok;
}

// A shown 400x300 viewer of a world, measured, with its dashboard on
// unless asked otherwise.
template <class V>
struct Shown {
  bool started = startBrowser();
  V viewer;
  SoSeparator *world = nullptr;
  explicit Shown(const std::string &scene, bool dashboard = true) {
    viewer.setSize(SbVec2s(400, 300));
    viewer.setBorder(FALSE);
    world = readBrowserScene("#VRML V1.0 ascii\n" + scene);
    viewer.setSceneGraph(world);
    if (dashboard) {
      viewer.setDashboardEnabled(FALSE);
      viewer.setDashboardEnabled(TRUE);
    }
    viewer.setBackgroundColor(SbColor(0, 0, 0));
    viewer.show();
    runUntil([&] { return viewer.isVisible() && viewer.getNormalContext() != nullptr; }, 30000);
    runUntilIdle();
    EXPECT_EQ(viewer.getGlxSize(), SbVec2s(400, 300));
    viewer.determineSceneSize();
  }
  ~Shown() {
    if (world != nullptr) world->unref();
  }
  SoCamera *camera() { return viewer.getCamera(); }
  void place(const SbVec3f &position, const SbRotation &orientation = SbRotation::identity()) {
    camera()->position = position;
    camera()->orientation = orientation;
  }
  std::vector<int> at(int x, int y) { return pixel(SoXt::getDisplay(), viewer.getNormalWindow(), x, y); }
};

Time fakeTime = 1000;
// As a time stamp of the helpers below: the event is stamped 0, as one a
// client made up and sent.
const Time kNoTime = ~Time(0);

// An event of the viewer's window; root coordinates well away from the
// screen's edges unless given.
template <class E, class V>
E eventFor(V &v, int type, int x, int y, unsigned state, Time t = 0, int rootX = -1) {
  E ev;
  memset(&ev, 0, sizeof ev);
  ev.type = type;
  ev.display = SoXt::getDisplay();
  ev.window = v.getNormalWindow();
  ev.root = DefaultRootWindow(ev.display);
  ev.x = x;
  ev.y = y;
  ev.x_root = rootX >= 0 ? rootX : x + 300;
  ev.y_root = y + 300;
  ev.state = state;
  ev.time = t == kNoTime ? 0 : (t != 0 ? t : ++fakeTime);
  ev.same_screen = True;
  return ev;
}

template <class E, class V>
void deliver(V &v, E &ev) {
  v.processEvent(reinterpret_cast<XAnyEvent *>(&ev));
}

template <class V>
void key(V &v, int type, KeySym sym, unsigned state = 0) {
  XKeyEvent ev = eventFor<XKeyEvent>(v, type, 0, 0, state);
  ev.keycode = XKeysymToKeycode(ev.display, sym);
  deliver(v, ev);
}

template <class V>
void button(V &v, int type, unsigned b, int x, int y, unsigned state = 0, Time t = 0, int rootX = -1) {
  XButtonEvent ev = eventFor<XButtonEvent>(v, type, x, y, state, t, rootX);
  ev.button = b;
  deliver(v, ev);
}

template <class V>
void motion(V &v, int x, int y, unsigned state, Time t = 0, int rootX = -1) {
  XMotionEvent ev = eventFor<XMotionEvent>(v, MotionNotify, x, y, state, t, rootX);
  deliver(v, ev);
}

template <class V>
void crossing(V &v, int type) {
  XCrossingEvent ev = eventFor<XCrossingEvent>(v, type, 200, 150, 0);
  deliver(v, ev);
}

// The window pixel (X's y down) where the dashboard camera shows the
// centre of the named dashboard part.
template <class V>
SbVec2s partCentre(V &v, const char *name) {
  SoSearchAction sa;
  sa.setName(SbName(name));
  sa.setFind(SoSearchAction::NAME);
  sa.setInterest(SoSearchAction::INTEREST_FIRST);
  sa.setSearchingAll(TRUE);
  sa.apply(v.getDashboardSwitch());
  SoPath *path = sa.getPath();
  if (path == nullptr) return SbVec2s(-1, -1);
  path->ref();
  SoGetBoundingBoxAction bba(SbViewportRegion(400, 300));
  bba.apply(path);
  path->unref();
  SoCamera *cam = static_cast<SoCamera *>(v.dashboardNode(v.cameraName()));
  SbVec3f s;
  cam->getViewVolume(400.0f / 300.0f).projectToScreen(bba.getBoundingBox().getCenter(), s);
  return SbVec2s(static_cast<short>(s[0] * 400.0f), static_cast<short>((1.0f - s[1]) * 300.0f));
}

SbVec3f viewDir(SoCamera *c) {
  SbVec3f d;
  c->orientation.getValue().multVec(SbVec3f(0, 0, -1), d);
  return d;
}

SbVec3f rightAxis(SoCamera *c) {
  SbVec3f d;
  c->orientation.getValue().multVec(SbVec3f(1, 0, 0), d);
  return d;
}

float angleBetween(SbVec3f a, SbVec3f b) {
  a.normalize();
  b.normalize();
  float c = a.dot(b);
  return std::acos(c > 1.0f ? 1.0f : (c < -1.0f ? -1.0f : c));
}

// Holds a key for the time given while the event loop runs; answers how
// long it was held in fact, in seconds. Timed behaviour itself (a speed):
// the tests compare what moved with the time it was held in fact.
template <class V>
float holdKey(V &v, KeySym sym, unsigned state, unsigned long ms) {
  const SbTime start = SbTime::getTimeOfDay();
  key(v, KeyPress, sym, state);
  runFor(ms);
  key(v, KeyRelease, sym, state);
  return static_cast<float>((SbTime::getTimeOfDay() - start).getValue());
}

const char *kFloor10 = "Separator { Translation { translation 0 -1 0 } Cube { width 10 height 0.5 depth 10 } }";
const char *kCube4 = "Separator { Cube { width 4 height 4 depth 4 } }";

}  // namespace

// ---------------------------------------------------------------------------
// Walk viewer

TEST(WalkViewer, ShiftUpWalksSixTenthsOfTheSceneSizePerSecondOnTheLevel) {
  Shown<Walk> s(kFloor10);
  ASSERT_FLOAT_EQ(s.viewer.size(), 10.0f);
  // Looking a little down: the walk stays horizontal whatever the tilt.
  s.place(SbVec3f(0, 2, 20), SbRotation(SbVec3f(1, 0, 0), -0.3f));
  s.viewer.setCamera(s.camera());
  const SbVec3f start = s.camera()->position.getValue();
  key(s.viewer, KeyPress, XK_Shift_L);
  const float held = holdKey(s.viewer, XK_Up, ShiftMask, 2000);
  key(s.viewer, KeyRelease, XK_Shift_L, ShiftMask);
  EXPECT_EQ(s.viewer.getMode(), VRMLWalkViewer::IDLE_MODE);
  const SbVec3f moved = s.camera()->position.getValue() - start;
  // 12 units in 2 s; the event loop may hold the key a little longer.
  EXPECT_NEAR(-moved[2], 6.0f * held, 6.0f * held * kTolerance) << held << " s";
  EXPECT_NEAR(moved[1], 0.0f, 1e-4f) << "the height stays";
  EXPECT_NEAR(moved[0], 0.0f, 1e-3f);
}

TEST(WalkViewer, ArrowKeysWithModifiersTiltPanAndTurn) {
  Shown<Walk> s(kFloor10);
  struct Case {
    const char *what;
    KeySym sym;
    unsigned state;
    bool moves, turns, tilts;
  } cases[] = {
      {"Control+Up tilts up", XK_Up, ControlMask, false, false, true},
      {"Alt+Left pans left", XK_Left, Mod1Mask, true, false, false},
      {"Left turns left", XK_Left, 0, false, true, false},
      {"Up walks", XK_Up, 0, true, false, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    s.place(SbVec3f(0, 2, 20));
    const SbVec3f d0 = viewDir(s.camera());
    if (c.state & ControlMask) key(s.viewer, KeyPress, XK_Control_L);
    if (c.state & Mod1Mask) key(s.viewer, KeyPress, XK_Alt_L);
    holdKey(s.viewer, c.sym, c.state, 300);
    if (c.state & ControlMask) key(s.viewer, KeyRelease, XK_Control_L, c.state);
    if (c.state & Mod1Mask) key(s.viewer, KeyRelease, XK_Alt_L, c.state);
    const SbVec3f moved = s.camera()->position.getValue() - SbVec3f(0, 2, 20);
    const SbVec3f d1 = viewDir(s.camera());
    EXPECT_EQ(moved.length() > 0.01f, c.moves) << moved.length();
    if (c.sym == XK_Left && c.moves) {
      EXPECT_LT(moved[0], -0.01f) << "toward the left";
    }
    EXPECT_EQ(std::fabs(d1[0]) > 0.01f, c.turns) << d1[0];
    if (c.turns) {
      EXPECT_LT(d1[0], 0.0f) << "turned left";
    }
    EXPECT_EQ(d1[1] > d0[1] + 0.01f, c.tilts) << d1[1];
    EXPECT_NEAR(rightAxis(s.camera())[1], 0.0f, 1e-4f) << "never rolls";
  }
}

TEST(WalkViewer, JoystickHasATwelvePixelDeadZoneAndTurnsAtMostThreeRadiansPerSecond) {
  Shown<Walk> s(kFloor10);
  const SbVec2s stick = partCentre(s.viewer, "WALK_JOY_HANDLE");
  ASSERT_EQ(s.viewer.getDashboardPartUnderMouse(stick), VRMLWalkViewer::STICK_PART);
  s.place(SbVec3f(0, 2, 20));
  const int x = stick[0], y = stick[1];
  button(s.viewer, ButtonPress, Button1, x, y);
  EXPECT_EQ(s.viewer.getMode(), VRMLWalkViewer::WALK_MODE);
  motion(s.viewer, x, y - 12, Button1Mask);
  // Only gives a wrong walk time to show: a correct viewer stays put
  // however long or short this is.
  runFor(400);
  EXPECT_EQ(s.camera()->position.getValue(), SbVec3f(0, 2, 20)) << "12 pixels is inside the dead zone";
  EXPECT_FALSE(s.viewer.isMoving());
  motion(s.viewer, x, y - 13, Button1Mask);
  EXPECT_TRUE(runUntil([&] { return s.camera()->position.getValue()[2] < 20.0f; })) << "13 pixels up walks forward";
  EXPECT_FLOAT_EQ(s.camera()->position.getValue()[1], 2.0f);

  // Far to the right and against the screen's right edge: the turn rate
  // is held at its limit.
  const int screenW = WidthOfScreen(ScreenOfDisplay(SoXt::getDisplay(), 0));
  motion(s.viewer, 399, y, Button1Mask, 0, screenW - 1);
  // Timed behaviour: the turn runs a while before its rate is measured,
  // and the rate is measured on the loop's own step times below.
  runFor(1200);
  // The rate is the turn over the time between the loop's own steps (a
  // loaded machine spaces the steps unevenly), summed a few steps at a time
  // so no single reading can wrap past half a turn.
  SbVec3f d = viewDir(s.camera());
  const SbTime t0 = s.viewer.stepTime();
  const SbTime giveUp = SbTime::getTimeOfDay() + SbTime(30.0);
  float turned = 0.0f;
  while ((s.viewer.stepTime() - t0).getValue() < 0.7 && SbTime::getTimeOfDay() < giveUp) {
    const SbTime last = s.viewer.stepTime();
    runUntil([&] { return s.viewer.stepTime() != last; }, 30000);  // one more step
    const SbVec3f next = viewDir(s.camera());
    turned += angleBetween(d, next);
    d = next;
  }
  const float seconds = static_cast<float>((s.viewer.stepTime() - t0).getValue());
  ASSERT_GE(seconds, 0.7f) << "the motion loop keeps stepping";
  EXPECT_LE(turned / seconds, 3.0f * (1.0f + kTolerance));
  EXPECT_GE(turned / seconds, 3.0f * (1.0f - kTolerance)) << "pushed past the limit";
  button(s.viewer, ButtonRelease, Button1, 399, y, Button1Mask);
  EXPECT_EQ(s.viewer.getMode(), VRMLWalkViewer::IDLE_MODE);
}

TEST(WalkViewer, OrthographicCameraIsReplacedByAPerspectiveOne) {
  Shown<Walk> s(kFloor10);
  SoOrthographicCamera *ortho = new SoOrthographicCamera;
  s.viewer.root()->insertChild(ortho, 1);
  s.viewer.setCamera(ortho);
  ASSERT_NE(s.camera(), nullptr);
  EXPECT_TRUE(s.camera()->isOfType(SoPerspectiveCamera::getClassTypeId()));
}

// A viewpoint looking straight down (as a world writes it, a quarter turn
// about x, which in floats tips a hair past the vertical) stays looking
// down at the floor once the walk viewer has levelled it, whatever its
// kind, and shows the floor the way the world's author set the camera: the
// far half (red, toward -z) at the top of the view, the near half (green)
// at the bottom, not turned half a turn about the view.  An upside-down
// viewpoint is turned upright about its own view direction, never turned
// away from what it looks at.
TEST(WalkViewer, ACameraLookingStraightDownStillSeesTheFloor) {
  const char *floor =
      "Separator { LightModel { model BASE_COLOR }\n"
      "  Separator { Material { diffuseColor 1 0 0 } Translation { translation 0 -1 -2.5 }\n"
      "    Cube { width 10 height 0.5 depth 5 } }\n"
      "  Separator { Material { diffuseColor 0 1 0 } Translation { translation 0 -1 2.5 }\n"
      "    Cube { width 10 height 0.5 depth 5 } } }";
  struct Case {
    const char *what;
    bool ortho;
    float angle;
    SbVec3f position = SbVec3f(0, 6, 0), axis = SbVec3f(1, 0, 0), looks = SbVec3f(0, -1, 0);
    bool fromAbove = true;
  } cases[] = {
      {"perspective, a world's quarter turn", false, -1.5708f},
      {"perspective, written with three decimals", false, -1.571f},
      {"perspective, the float nearest a quarter turn", false, static_cast<float>(-M_PI / 2)},
      {"perspective, just short of straight down", false, -1.5707f},
      {"orthographic, a world's quarter turn", true, -1.5708f},
      {"upside down, looking at the floor's edge", false, 3.14159f, SbVec3f(10, -1, 0), SbVec3f(1, 0, 1),
       SbVec3f(-1, 0, 0), false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Shown<Walk> s(floor, false);
    SoCamera *cam =
        c.ortho ? static_cast<SoCamera *>(new SoOrthographicCamera) : static_cast<SoCamera *>(new SoPerspectiveCamera);
    if (c.ortho) static_cast<SoOrthographicCamera *>(cam)->height = 6.0f;
    cam->position = c.position;
    cam->orientation = SbRotation(c.axis, c.angle);
    s.viewer.root()->insertChild(cam, 1);
    s.viewer.setCamera(cam);
    ASSERT_NE(s.camera(), nullptr);
    EXPECT_GT(viewDir(s.camera()).dot(c.looks), 0.999f);
    EXPECT_NEAR(rightAxis(s.camera())[1], 0.0f, 1e-3f) << "levelled";
    s.viewer.render();
    runUntilIdle();
    if (!c.fromAbove) {
      const std::vector<int> centre = s.at(200, 150);
      ASSERT_EQ(centre.size(), 3u);
      EXPECT_GT(centre[0] + centre[1] + centre[2], 150) << "the floor's edge fills the middle";
      continue;
    }
    EXPECT_GT(rightAxis(s.camera())[0], 0.999f) << "not rolled";
    const std::vector<int> top = s.at(200, 60), bottom = s.at(200, 240);
    ASSERT_EQ(top.size(), 3u);
    ASSERT_EQ(bottom.size(), 3u);
    EXPECT_TRUE(top[0] > 200 && top[1] < 50) << "far half at the top: " << top[0] << " " << top[1];
    EXPECT_TRUE(bottom[1] > 200 && bottom[0] < 50) << "near half at the bottom: " << bottom[0] << " " << bottom[1];
  }
}

// ---------------------------------------------------------------------------
// Examiner viewer

TEST(ExaminerViewer, ControlDownDolliesTowardTheFocalPoint) {
  Shown<Exam> s(kCube4);
  ASSERT_FLOAT_EQ(s.viewer.size(), 4.0f);
  s.place(SbVec3f(0, 0, 10));
  s.camera()->focalDistance = 10.0f;
  key(s.viewer, KeyPress, XK_Control_L);
  const float held = holdKey(s.viewer, XK_Down, ControlMask, 1000);
  key(s.viewer, KeyRelease, XK_Control_L, ControlMask);
  const float travelled = 10.0f - s.camera()->position.getValue()[2];
  // 1.44 in 1 s; the event loop may hold the key a little longer.
  EXPECT_NEAR(travelled, 1.44f * held, 1.44f * held * kTolerance) << held << " s";
  EXPECT_NEAR(10.0f - s.camera()->focalDistance.getValue(), travelled, 1e-3f) << "the focal point stays";
}

TEST(ExaminerViewer, RotationLetGoWhileMovingKeepsSpinningUntilAPress) {
  Shown<Exam> s(kCube4);
  // How the events are stamped: by the server; 0 (made up by a client);
  // by the server, but the release before the last motion.
  enum Stamps { SERVER, NONE, RELEASE_FIRST };
  struct Case {
    const char *what;
    Stamps stamps;
    Time releaseDelay;      // after the last motion's time stamp
    unsigned long stillMs;  // the pointer held still before the release (0: a motion just before it)
    bool spins;
  } cases[] = {{"released while moving", SERVER, 0, 0, true},
               {"released at rest", SERVER, 300, 0, false},
               {"no time stamps, released while moving", NONE, 0, 0, true},
               {"no time stamps, held still before the release", NONE, 0, 300, false},
               {"the release stamped first, released while moving", RELEASE_FIRST, 0, 0, true},
               {"the release stamped first, held still before it", RELEASE_FIRST, 0, 300, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    s.place(SbVec3f(0, 0, 10));
    s.camera()->focalDistance = 10.0f;
    auto stamp = [&](Time t) { return c.stamps == NONE ? kNoTime : t; };
    button(s.viewer, ButtonPress, Button1, 100, 150, Mod1Mask, stamp(++fakeTime));
    ASSERT_EQ(s.viewer.getMode(), VRMLExaminerViewer::ROTATE_MODE);
    Time t = fakeTime;
    for (int i = 1; i <= 8; i++) {
      t += 30;
      const SbTime step = s.viewer.stepTime();
      motion(s.viewer, 100 + 15 * i, 150, Button1Mask | Mod1Mask, stamp(t));
      // The loop's step turns the camera to the new place.
      runUntil([&] { return s.viewer.stepTime() != step; }, 30000);
    }
    EXPECT_GT(angleBetween(viewDir(s.camera()), SbVec3f(0, 0, -1)), 0.05f) << "the drag turned the camera";
    if (c.stillMs > 0) {
      // Timed behaviour: held still this long in the program's own clock.
      runFor(c.stillMs);
    } else {
      t += 30;
      motion(s.viewer, 235, 150, Button1Mask | Mod1Mask, stamp(t));
    }
    fakeTime = t + 1000;
    const Time released = c.stamps == RELEASE_FIRST ? t - 100 : t + c.releaseDelay;
    button(s.viewer, ButtonRelease, Button1, 235, 150, Button1Mask | Mod1Mask, stamp(released));
    EXPECT_EQ(s.viewer.isAnimating() != 0, c.spins);
    if (c.spins) {
      // Timed behaviour: the spin runs on by itself, here for 0.3 s of the
      // loop's own steps (steps stop when it stops).
      const SbTime releasedAt = s.viewer.stepTime();
      runUntil([&] { return (s.viewer.stepTime() - releasedAt).getValue() >= 0.3; }, 30000);
    } else {
      EXPECT_TRUE(runUntilIdle()) << "at rest";
    }
    EXPECT_EQ(s.viewer.isAnimating() != 0, c.spins) << "and goes on";
    EXPECT_EQ(s.viewer.getMode() == VRMLExaminerViewer::SPIN_MODE, c.spins);
    if (c.spins) {
      button(s.viewer, ButtonPress, Button1, 200, 100);
      EXPECT_FALSE(s.viewer.isAnimating()) << "a press stops the spin";
      button(s.viewer, ButtonRelease, Button1, 200, 100, Button1Mask);
    }
    EXPECT_EQ(s.viewer.getMode(), VRMLExaminerViewer::IDLE_MODE);
  }
}

// The angle of the turn from orientation a to orientation b.
float turnBetween(const SbRotation &a, const SbRotation &b) {
  SbVec3f axis;
  float angle = 0.0f;
  (a.inverse() * b).getValue(axis, angle);
  return angle > static_cast<float>(M_PI) ? 2.0f * static_cast<float>(M_PI) - angle : angle;
}

TEST(ExaminerViewer, AFlickKeepsSpinningAtTheSpeedOfTheHand) {
  // A hand moves the pointer every 16 ms or so; the loop steps at each
  // motion and rests between two; the last motion and the release come
  // together, as the server stamps them when the button is let go in
  // mid-motion.
  Shown<Exam> s(kCube4);
  s.place(SbVec3f(0, 0, 10));
  s.camera()->focalDistance = 10.0f;
  runUntilIdle();
  button(s.viewer, ButtonPress, Button1, 100, 150, Mod1Mask);
  ASSERT_EQ(s.viewer.getMode(), VRMLExaminerViewer::ROTATE_MODE);
  Time t = fakeTime;
  SbTime dragStart;
  SbRotation dragFrom;
  const int moves = 6;
  for (int i = 1; i <= moves; i++) {
    t += 16;
    motion(s.viewer, 100 + 10 * i, 150, Button1Mask | Mod1Mask, t);
    // The step that turns the camera, and 20 ms of the loop's clock until
    // the next motion.
    const SbTime moved = s.viewer.stepTime();
    ASSERT_TRUE(runUntil(
        [&] { return s.viewer.stepTime() != moved && (SbTime::getTimeOfDay() - moved).getValue() >= 0.02; }, 30000));
    if (i == 1) {
      dragStart = s.viewer.stepTime();
      dragFrom = s.camera()->orientation.getValue();
    }
  }
  const float dragAngle = turnBetween(dragFrom, s.camera()->orientation.getValue());
  const float dragRate = dragAngle / static_cast<float>((s.viewer.stepTime() - dragStart).getValue());
  ASSERT_GT(dragAngle, 0.1f) << "the drag turned the camera";
  t += 16;
  motion(s.viewer, 100 + 10 * (moves + 1), 150, Button1Mask | Mod1Mask, t);
  button(s.viewer, ButtonRelease, Button1, 100 + 10 * (moves + 1), 150, Button1Mask | Mod1Mask, t);
  ASSERT_TRUE(s.viewer.isAnimating());
  ASSERT_EQ(s.viewer.getMode(), VRMLExaminerViewer::SPIN_MODE);

  // The spin turns the camera on by itself, at about the drag's speed in
  // the loop's own time.
  const SbTime released = s.viewer.stepTime();
  const SbRotation from = s.camera()->orientation.getValue();
  const float wanted = 0.3f;
  EXPECT_TRUE(runUntil([&] { return turnBetween(from, s.camera()->orientation.getValue()) >= wanted; }, 20000))
      << "the spin turned by only " << turnBetween(from, s.camera()->orientation.getValue()) << " rad";
  const float spun = turnBetween(from, s.camera()->orientation.getValue());
  const float spinSeconds = static_cast<float>((s.viewer.stepTime() - released).getValue());
  if (spun >= wanted && spinSeconds > 0.0f) {
    const float spinRate = spun / spinSeconds;
    EXPECT_GT(spinRate, 0.4f * dragRate) << spinRate << " rad/s after a drag of " << dragRate << " rad/s";
    EXPECT_LT(spinRate, 2.5f * dragRate) << spinRate << " rad/s after a drag of " << dragRate << " rad/s";
  }
  // About the camera's vertical axis, as the drag went sideways.
  SbVec3f up;
  s.camera()->orientation.getValue().multVec(SbVec3f(0, 1, 0), up);
  EXPECT_LT(angleBetween(up, SbVec3f(0, 1, 0)), 0.05f) << "no roll";

  button(s.viewer, ButtonPress, Button1, 200, 100);
  EXPECT_FALSE(s.viewer.isAnimating()) << "a press stops the spin";
  button(s.viewer, ButtonRelease, Button1, 200, 100, Button1Mask);
  EXPECT_EQ(s.viewer.getMode(), VRMLExaminerViewer::IDLE_MODE);
}

// A drag held still draws nothing more: each step of the pointer draws
// one frame, and with the button held and the pointer at rest the loop
// comes to rest (no frame of the same view drawn again and again).
TEST(ExaminerViewer, AHeldDragDrawsAFramePerStepOfThePointerAndNoneAtRest) {
  Shown<Exam> s(kCube4);
  const SbVec2s knob = partCentre(s.viewer, "EXAM_DOLLY_KNOB");
  struct Case {
    const char *what;
    int x, y;
    unsigned modifiers;
    int mode;
    int dx, dy;  // each step of the pointer
  } cases[] = {{"turned (Alt and button 1)", 100, 150, Mod1Mask, VRMLExaminerViewer::ROTATE_MODE, 12, 0},
               {"dollied by the knob", knob[0], knob[1], 0, VRMLExaminerViewer::DOLLY_MODE, 0, 4}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    s.place(SbVec3f(0, 0, 10));
    s.camera()->focalDistance = 10.0f;
    ASSERT_TRUE(runUntilIdle());
    button(s.viewer, ButtonPress, Button1, c.x, c.y, c.modifiers);
    ASSERT_EQ(s.viewer.getMode(), c.mode);
    EXPECT_TRUE(runUntilIdle()) << "the press alone leaves the loop at rest";
    for (int i = 1; i <= 3; i++) {
      const SbVec3f position = s.camera()->position.getValue();
      const int swaps = swapCount;
      motion(s.viewer, c.x + c.dx * i, c.y + c.dy * i, Button1Mask | c.modifiers);
      ASSERT_TRUE(runUntil([&] { return s.camera()->position.getValue() != position && swapCount > swaps; }))
          << "step " << i << " moves the camera and shows it";
      EXPECT_TRUE(runUntilIdle()) << "step " << i << ": at rest with the button held";
      EXPECT_EQ(swapCount - swaps, 1) << "step " << i << " shows one frame";
    }
    const SbVec3f rested = s.camera()->position.getValue();
    const int swaps = swapCount;
    runFor(100);
    EXPECT_TRUE(runUntilIdle());
    EXPECT_EQ(swapCount, swaps) << "nothing is drawn while the pointer rests";
    EXPECT_EQ(s.camera()->position.getValue(), rested);
    button(s.viewer, ButtonRelease, Button1, c.x + c.dx * 3, c.y + c.dy * 3, Button1Mask | c.modifiers, fakeTime + 300);
    EXPECT_EQ(s.viewer.getMode(), VRMLExaminerViewer::IDLE_MODE);
  }
}

TEST(ExaminerViewer, PanKeepsTheGrabbedPointUnderThePointerAndTheKnobDollies) {
  Shown<Exam> s(kCube4);
  s.place(SbVec3f(0, 0, 10));
  s.camera()->focalDistance = 10.0f;
  runUntilIdle();
  // Control with button 1 grabs the focal plane; 50 pixels to the right
  // is 50 * (10 tan 22.5 deg) / 150 units there.
  button(s.viewer, ButtonPress, Button1, 200, 150, ControlMask);
  ASSERT_EQ(s.viewer.getMode(), VRMLExaminerViewer::PAN_MODE);
  motion(s.viewer, 250, 150, ControlMask | Button1Mask);
  const float perPixel = 10.0f * std::tan(0.785398f / 2.0f) / 150.0f;
  // The loop's step moves the camera.
  runUntil([&] { return std::fabs(s.camera()->position.getValue()[0] + 50.0f * perPixel) < 0.02f * 50.0f * perPixel; },
           30000);
  EXPECT_NEAR(s.camera()->position.getValue()[0], -50.0f * perPixel, 0.02f * 50.0f * perPixel);
  EXPECT_NEAR(s.camera()->position.getValue()[1], 0.0f, 1e-3f);
  button(s.viewer, ButtonRelease, Button1, 250, 150, ControlMask | Button1Mask);
  EXPECT_EQ(s.viewer.getMode(), VRMLExaminerViewer::IDLE_MODE);

  // The dolly knob: 30 pixels down is a tenth of the window, times the
  // speed (9) and the scene size (4), toward the focal point.
  s.place(SbVec3f(0, 0, 10));
  s.camera()->focalDistance = 10.0f;
  const SbVec2s knob = partCentre(s.viewer, "EXAM_DOLLY_KNOB");
  button(s.viewer, ButtonPress, Button1, knob[0], knob[1]);
  ASSERT_EQ(s.viewer.getMode(), VRMLExaminerViewer::DOLLY_MODE);
  motion(s.viewer, knob[0], knob[1] + 30, Button1Mask);
  runUntil([&] { return std::fabs(s.camera()->position.getValue()[2] - (10.0f - 3.6f)) < 1e-3f; }, 30000);
  EXPECT_NEAR(s.camera()->position.getValue()[2], 10.0f - 3.6f, 1e-3f);
  EXPECT_NEAR(s.camera()->focalDistance.getValue(), 10.0f - 3.6f, 1e-3f);
  EXPECT_NE(static_cast<SoRotationXYZ *>(s.viewer.dashboardNode("EXAM_DOLLY_ROT"))->angle.getValue(), 0.0f)
      << "the knob turns";
  button(s.viewer, ButtonRelease, Button1, knob[0], knob[1] + 30, Button1Mask);
}

TEST(ExaminerViewer, UnreadFocalDistanceBecomesTheDistanceToTheSceneBoxCentre) {
  Shown<Exam> s("Separator { Translation { translation 3 0 0 } Cube { } }");
  struct Case {
    const char *camera;
    float focal;
  } cases[] = {{"PerspectiveCamera { position 0 0 10 }", std::sqrt(9.0f + 100.0f)},
               {"PerspectiveCamera { position 0 0 10 focalDistance 7 }", 7.0f}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.camera);
    SoSeparator *holder = readBrowserScene(std::string("#VRML V1.0 ascii\n") + c.camera);
    ASSERT_NE(holder, nullptr);
    SoCamera *cam = static_cast<SoCamera *>(holder->getChild(0));
    s.viewer.setCamera(cam);
    EXPECT_NEAR(cam->focalDistance.getValue(), c.focal, 1e-4f);
    s.viewer.setCamera(nullptr);
    holder->unref();
  }
}

// ---------------------------------------------------------------------------
// Camera flights and seeking

// ---------------------------------------------------------------------------
// Drags that come late

namespace {

struct LateDrag {
  const char *what;
  unsigned button, modifiers;
  int mode;
  int dx, dy;  // from the press to the release, in 4 motions
};

// The examiner's drags: each of its modes, the turn and the pan across,
// the dolly upwards.
const LateDrag kExaminerDrags[] = {
    {"turned (Alt and button 1)", Button1, Mod1Mask, VRMLExaminerViewer::ROTATE_MODE, 80, 0},
    {"panned (Control and button 1)", Button1, ControlMask, VRMLExaminerViewer::PAN_MODE, 80, 0},
    {"dollied (Control, Alt and button 1)", Button1, ControlMask | Mod1Mask, VRMLExaminerViewer::DOLLY_MODE, 0, 40},
};

// A drag whose press the loop has handled, and whose motions and release
// then come late and in one batch, as when a redraw the loop could not
// pause held it meanwhile: the press drew nothing, and the release takes
// the step the loop owed, moving the camera as the drag went.
template <class V>
void dragLate(Shown<V> &s, const LateDrag &d) {
  SCOPED_TRACE(d.what);
  ASSERT_TRUE(runUntilIdle());
  const SbVec3f position = s.camera()->position.getValue();
  const SbRotation orientation = s.camera()->orientation.getValue();
  const int swaps = swapCount;
  const unsigned held = (d.button == Button1 ? Button1Mask : Button2Mask) | d.modifiers;
  const int x = 200, y = 150;
  const Time pressed = fakeTime += 1000;
  button(s.viewer, ButtonPress, d.button, x, y, d.modifiers, pressed);
  ASSERT_EQ(s.viewer.getMode(), d.mode);
  ASSERT_TRUE(runUntilIdle());
  EXPECT_EQ(swapCount, swaps) << "the press draws nothing";
  for (int i = 1; i <= 4; i++) motion(s.viewer, x + d.dx * i / 4, y + d.dy * i / 4, held, pressed + 100 * i);
  button(s.viewer, ButtonRelease, d.button, x + d.dx, y + d.dy, held, pressed + 600);
  fakeTime = pressed + 600;
  EXPECT_EQ(s.viewer.getMode(), V::IDLE_MODE);
  const float moved = (s.camera()->position.getValue() - position).length();
  const float turned = turnBetween(orientation, s.camera()->orientation.getValue());
  EXPECT_TRUE(moved > 0.05f || turned > 0.05f) << "moved " << moved << ", turned " << turned;
  ASSERT_TRUE(runUntilIdle());
  EXPECT_EQ(s.viewer.getMode(), V::IDLE_MODE);
}

}  // namespace

TEST(Drag, MotionsAndReleaseInOneLateBatchStillMoveTheCameraInBothViewers) {
  {
    Shown<Exam> s(kCube4);
    for (const LateDrag &d : kExaminerDrags) {
      s.place(SbVec3f(0, 0, 10));
      s.camera()->focalDistance = 10.0f;
      s.viewer.setCamera(s.camera());  // the dashboard follows
      dragLate(s, d);
    }
  }
  {
    Shown<Walk> s(kFloor10);
    const LateDrag drags[] = {
        {"walked (Alt and button 1)", Button1, Mod1Mask, VRMLWalkViewer::WALK_MODE, 0, -80},
        {"panned (Control and button 1)", Button1, ControlMask, VRMLWalkViewer::PAN_MODE, 80, 0},
        {"tilted (Control, Alt and button 1)", Button1, ControlMask | Mod1Mask, VRMLWalkViewer::TILT_MODE, 0, -80},
    };
    for (const LateDrag &d : drags) {
      s.place(SbVec3f(0, 2, 20));
      s.viewer.setCamera(s.camera());  // the dashboard follows
      dragLate(s, d);
    }
  }
}

namespace {

// The camera's place and orientation.
struct Pose {
  SbVec3f position;
  SbRotation orientation;
};

template <class V>
Pose poseOf(Shown<V> &s) {
  return Pose{s.camera()->position.getValue(), s.camera()->orientation.getValue()};
}

// How far the camera went from a to b: the distance and the turn.
struct Moved {
  float distance, turn;
};

Moved movedBetween(const Pose &a, const Pose &b) {
  return Moved{(b.position - a.position).length(), turnBetween(a.orientation, b.orientation)};
}

// A drag with button 1 held (and the modifiers), its events stamped 0 as
// a client that makes them up sends them; the pointer held still before
// the release.
template <class V>
void dragWithoutStamps(Shown<V> &s, const LateDrag &d) {
  SCOPED_TRACE(d.what);
  ASSERT_TRUE(runUntilIdle());
  const Pose start = poseOf(s);
  const unsigned held = Button1Mask | d.modifiers;
  const int x = 200, y = 150;
  button(s.viewer, ButtonPress, Button1, x, y, d.modifiers, kNoTime);
  ASSERT_EQ(s.viewer.getMode(), d.mode);
  for (int i = 1; i <= 4; i++) {
    motion(s.viewer, x + d.dx * i / 4, y + d.dy * i / 4, held, kNoTime);
    runFor(30);
  }
  // Timed behaviour: the hand rests a while before it lets go.
  runFor(300);
  button(s.viewer, ButtonRelease, Button1, x + d.dx, y + d.dy, held, kNoTime);
  const Moved moved = movedBetween(start, poseOf(s));
  EXPECT_TRUE(moved.distance > 0.05f || moved.turn > 0.05f) << moved.distance << " " << moved.turn;
  EXPECT_EQ(s.viewer.getMode(), V::IDLE_MODE);
  EXPECT_FALSE(s.viewer.isAnimating());
  EXPECT_TRUE(runUntilIdle()) << "comes to rest";
  const Pose rested = poseOf(s);
  runFor(200);
  EXPECT_EQ(movedBetween(rested, poseOf(s)).turn, 0.0f);
  EXPECT_EQ(movedBetween(rested, poseOf(s)).distance, 0.0f);
  EXPECT_FALSE(s.viewer.isMoving());
}

}  // namespace

TEST(Drag, WithoutTimeStampsComesToRestInBothViewers) {
  {
    Shown<Exam> s(kCube4);
    for (const LateDrag &d : kExaminerDrags) {
      s.place(SbVec3f(0, 0, 10));
      s.camera()->focalDistance = 10.0f;
      dragWithoutStamps(s, d);
    }
  }
  {
    Shown<Walk> s(kFloor10);
    const LateDrag drags[] = {
        {"walked (Alt and button 1)", Button1, Mod1Mask, VRMLWalkViewer::WALK_MODE, 60, -80},
        {"panned (Control and button 1)", Button1, ControlMask, VRMLWalkViewer::PAN_MODE, 80, 0},
        {"tilted (Control, Alt and button 1)", Button1, ControlMask | Mod1Mask, VRMLWalkViewer::TILT_MODE, 0, -80},
    };
    for (const LateDrag &d : drags) {
      s.place(SbVec3f(0, 2, 20));
      dragWithoutStamps(s, d);
    }
  }
}

namespace {

// The event through the server, as a client sends one (XSendEvent to the
// viewer's window): it waits in the queue until the loop runs.
template <class E>
void sendThroughServer(E &ev) {
  XSendEvent(ev.display, ev.window, False, 0, reinterpret_cast<XEvent *>(&ev));
  XSync(ev.display, False);
}

// A drag of button 1 with the modifiers from (x, y): six motions out along
// (dirX, dirY), each farther, then the release.
struct TimedDrag {
  const char *what;
  unsigned modifiers;
  int mode;
  int x, y;
  int dirX, dirY;
};

// When each event of a timed drag is sent (ms after the press) and how far
// along it the pointer is then; the last is the release.
const Time kDragTimes[] = {0, 40, 120, 200, 280, 360, 440, 600};
const int kDragReach[] = {0, 25, 50, 80, 110, 140, 170, 170};
const int kDragEvents = 8;

double msSince(const SbTime &t) { return (SbTime::getTimeOfDay() - t).getValue() * 1000.0; }

// Lets real time pass until ms after t without running the event loop: the
// program held up (a redraw it cannot pause, or the process stopped). There
// is no event to wait for: what is measured is the clock itself, the time
// the held-up events then owe.
void holdUpUntil(const SbTime &t, double ms) {
  while (msSince(t) < ms) usleep(2000);
}

// Event i of the drag, stamped base + offset, through the server.
template <class V>
void sendDragEvent(Shown<V> &s, const TimedDrag &d, int i, Time base, Time offset) {
  const int x = d.x + d.dirX * kDragReach[i], y = d.y + d.dirY * kDragReach[i];
  const Time t = base + offset;
  if (i == 0) {
    XButtonEvent ev = eventFor<XButtonEvent>(s.viewer, ButtonPress, x, y, d.modifiers, t);
    ev.button = Button1;
    sendThroughServer(ev);
  } else if (i == kDragEvents - 1) {
    XButtonEvent ev = eventFor<XButtonEvent>(s.viewer, ButtonRelease, x, y, Button1Mask | d.modifiers, t);
    ev.button = Button1;
    sendThroughServer(ev);
  } else {
    XMotionEvent ev = eventFor<XMotionEvent>(s.viewer, MotionNotify, x, y, Button1Mask | d.modifiers, t);
    sendThroughServer(ev);
  }
}

// The drag taken in time: each event sent at its time, stamped with the
// milliseconds since the press it was sent at (noted in offsets), while
// the loop runs.
template <class V>
void dragInTime(Shown<V> &s, const TimedDrag &d, std::vector<Time> &offsets) {
  const Time base = fakeTime += 100000;
  const SbTime pressed = SbTime::getTimeOfDay();
  offsets.clear();
  for (int i = 0; i < kDragEvents; i++) {
    ASSERT_TRUE(runUntil([&] { return msSince(pressed) >= kDragTimes[i]; }, 30000));
    offsets.push_back(static_cast<Time>(msSince(pressed)));
    sendDragEvent(s, d, i, base, offsets.back());
    if (i == 0) {
      ASSERT_TRUE(runUntil([&] { return s.viewer.getMode() == d.mode; }, 30000));
    }
  }
  ASSERT_TRUE(runUntil([&] { return s.viewer.getMode() == V::IDLE_MODE; }, 30000));
  ASSERT_TRUE(runUntilIdle());
}

// The same drag, the program held up after its first motion (as a redraw
// it cannot pause, or the process stopped, holds it): the rest of the
// events, stamped as before, wait until 300 ms after the release and are
// handled in one batch.
template <class V>
void dragHeldUp(Shown<V> &s, const TimedDrag &d, const std::vector<Time> &offsets) {
  const Time base = fakeTime += 100000;
  const SbTime pressed = SbTime::getTimeOfDay();
  sendDragEvent(s, d, 0, base, 0);
  ASSERT_TRUE(runUntil([&] { return s.viewer.getMode() == d.mode; }, 30000));
  ASSERT_TRUE(runUntil([&] { return msSince(pressed) >= offsets[1]; }, 30000));
  const SbTime before = s.viewer.stepTime();
  sendDragEvent(s, d, 1, base, offsets[1]);
  // The drag under way: the loop has stepped it since.
  ASSERT_TRUE(runUntil([&] { return s.viewer.stepTime() != before; }, 30000));
  for (int i = 2; i < kDragEvents; i++) {
    holdUpUntil(pressed, offsets[i]);
    sendDragEvent(s, d, i, base, offsets[i]);
  }
  holdUpUntil(pressed, offsets[kDragEvents - 1] + 300.0);
  ASSERT_NE(s.viewer.getMode(), V::IDLE_MODE) << "nothing handled meanwhile";
  ASSERT_TRUE(runUntil([&] { return s.viewer.getMode() == V::IDLE_MODE; }, 30000));
  ASSERT_TRUE(runUntilIdle());
}

// The drag in time and held up from the same place: the camera goes as
// far and turns as far both times, within a tenth.
template <class V>
void dragInTimeAndHeldUp(Shown<V> &s, const TimedDrag &d, const Pose &from) {
  SCOPED_TRACE(d.what);
  std::vector<Time> offsets;
  s.place(from.position, from.orientation);
  ASSERT_TRUE(runUntilIdle());
  dragInTime(s, d, offsets);
  const Moved inTime = movedBetween(from, poseOf(s));
  ASSERT_TRUE(inTime.distance > 0.05f || inTime.turn > 0.05f) << inTime.distance << " " << inTime.turn;
  s.place(from.position, from.orientation);
  ASSERT_TRUE(runUntilIdle());
  dragHeldUp(s, d, offsets);
  const Moved heldUp = movedBetween(from, poseOf(s));
  EXPECT_NEAR(heldUp.distance, inTime.distance, 0.1f * inTime.distance + 1e-4f);
  EXPECT_NEAR(heldUp.turn, inTime.turn, 0.1f * inTime.turn + 1e-4f);
}

}  // namespace

// A drag whose events wait while the program is held up moves the camera
// as far as the same drag taken in time: each of its motions, the toolkit
// merging all but the last of a run, steps the drag up to its own time
// stamp at the place before it; the loop's step waits for them.
TEST(Drag, ALateBatchMovesTheCameraAsFarAsTheSameDragInTime) {
  {
    Shown<Walk> s(kFloor10);
    const Pose from{SbVec3f(0, 2, 20), SbRotation::identity()};
    const TimedDrag drags[] = {
        {"walked and turned (Alt and button 1)", Mod1Mask, VRMLWalkViewer::WALK_MODE, 200, 150, 1, -1},
        {"panned (Control and button 1)", ControlMask, VRMLWalkViewer::PAN_MODE, 200, 150, 1, 0},
    };
    for (const TimedDrag &d : drags) dragInTimeAndHeldUp(s, d, from);
  }
  {
    Shown<Exam> s(kCube4);
    s.camera()->focalDistance = 10.0f;
    const Pose from{SbVec3f(0, 0, 10), SbRotation::identity()};
    const SbVec2s pan = partCentre(s.viewer, "EXAM_PAN_BUTTON");
    ASSERT_EQ(s.viewer.getDashboardPartUnderMouse(pan), VRMLExaminerViewer::PAN_PART);
    const TimedDrag drags[] = {
        {"panned by the pan button", 0, VRMLExaminerViewer::PAN_MODE, pan[0], pan[1], -1, 0},
        {"turned (Alt and button 1)", Mod1Mask, VRMLExaminerViewer::ROTATE_MODE, 150, 150, 1, 0},
    };
    for (const TimedDrag &d : drags) {
      s.camera()->focalDistance = 10.0f;
      dragInTimeAndHeldUp(s, d, from);
    }
  }
}

// Time stamps that say more than the program's clock allows are not
// believed: a release stamped weeks after its press (24 days just under a
// wrap of the server's time, or a whole half range, which is a stamp from
// before the press) moves the camera by no more than the time the
// program's clock gives the drag and a late start.
TEST(Drag, AReleaseStampedWeeksAfterItsPressMovesAsLongAsTheProgramsClockAllows) {
  Shown<Walk> s(kFloor10);
  struct Case {
    const char *what;
    Time after;  // the release after the press
  } cases[] = {{"24 days after", 0x7FFFFFFFul}, {"half the range after", 0x80000000ul}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    s.place(SbVec3f(0, 2, 20));
    ASSERT_TRUE(runUntilIdle());
    const SbTime start = SbTime::getTimeOfDay();
    const Time pressed = fakeTime += 1000;
    button(s.viewer, ButtonPress, Button1, 200, 150, ControlMask, pressed);
    ASSERT_EQ(s.viewer.getMode(), VRMLWalkViewer::PAN_MODE);
    motion(s.viewer, 300, 150, Button1Mask | ControlMask, pressed + 10);
    button(s.viewer, ButtonRelease, Button1, 300, 150, Button1Mask | ControlMask, pressed + c.after);
    const float seconds = static_cast<float>((SbTime::getTimeOfDay() - start).getValue());
    EXPECT_EQ(s.viewer.getMode(), VRMLWalkViewer::IDLE_MODE);
    // Panned at 1.5 * 10 * (100 / 400)^2 units a second.
    const float rate = 1.5f * 10.0f * 0.0625f;
    const float moved = (s.camera()->position.getValue() - SbVec3f(0, 2, 20)).length();
    EXPECT_LE(moved, rate * (seconds + static_cast<float>(DragClock::kLateStartSeconds)) * 1.01f) << seconds << " s";
    ASSERT_TRUE(runUntilIdle());
  }
}

namespace {

struct AnchorHooks {
  std::vector<std::string> lit, followed;
};

void onLit(const SbString &url, void *hooks, WWWAnchor *) {
  static_cast<AnchorHooks *>(hooks)->lit.push_back(url.getString());
}
void onFollowed(const SbString &url, void *hooks, WWWAnchor *) {
  static_cast<AnchorHooks *>(hooks)->followed.push_back(url.getString());
}

// A cube of 4 in the middle of the view that is an anchor to b.wrl,
// pickable as the main window makes anchors, and two cameras looking at
// it from 12 and from 10 away, one of them chosen as the Viewpoints menu
// chooses one.
const char *kAnchorCube =
    "Separator { DEF FLY_CAMERAS Switch { whichChild 0 "
    "DEF FLY_FROM PerspectiveCamera { position 0 0 12 focalDistance 12 } "
    "DEF FLY_TO PerspectiveCamera { position 0 0 10 focalDistance 10 } } "
    "DEF FLY_ANCHOR WWWAnchor { name \"b.wrl\" Cube { width 4 height 4 depth 4 } } }";

// A flight of two seconds to the camera at 10, and a click on the anchor
// (plain button 1) during it, or when it has ended with the pointer on
// the anchor since it was under way: the anchor is followed.
template <class V>
void clickDuringAFlight(Shown<V> &s, bool afterTheEnd) {
  SCOPED_TRACE(afterTheEnd ? "the pointer on the anchor until the flight's end" : "a click during the flight");
  AnchorHooks hooks;
  WWWAnchor *anchor = static_cast<WWWAnchor *>(SoNode::getByName("FLY_ANCHOR"));
  ASSERT_NE(anchor, nullptr);
  anchor->expandedURL = "http://h/w/b.wrl";
  SoSearchAction separators;
  separators.setType(VrmlSeparator::getClassTypeId());
  separators.setInterest(SoSearchAction::INTEREST_ALL);
  separators.apply(s.world);
  for (int i = 0; i < separators.getPaths().getLength(); i++)
    static_cast<VrmlSeparator *>(separators.getPaths()[i]->getTail())->pickable = 1;
  ASSERT_EQ(anchor->pickable, 1);
  WWWAnchor::setHighlightURLCallBack(onLit, &hooks);
  WWWAnchor::setFetchURLCallBack(onFollowed, &hooks);
  SoCamera *from = static_cast<SoCamera *>(SoNode::getByName("FLY_FROM"));
  SoCamera *to = static_cast<SoCamera *>(SoNode::getByName("FLY_TO"));
  SoSwitch *cameras = static_cast<SoSwitch *>(SoNode::getByName("FLY_CAMERAS"));
  cameras->whichChild = 0;
  s.viewer.setCamera(from);
  ASSERT_TRUE(runUntilIdle());
  // Lit before the flight, by a motion onto it.
  motion(s.viewer, 200, 150, 0);
  ASSERT_FALSE(hooks.lit.empty());
  EXPECT_EQ(hooks.lit.back(), "http://h/w/b.wrl");
  cameras->whichChild = 1;
  s.viewer.animateToCamera(from, to, 2.0f);
  ASSERT_EQ(s.viewer.getMode(), V::ANIMATE_MODE);
  EXPECT_EQ(hooks.lit.back(), "") << "a flight puts the light out";
  runFor(100);
  motion(s.viewer, 210, 140, 0);
  if (afterTheEnd) {
    ASSERT_TRUE(runUntil([&] { return s.viewer.getMode() == V::IDLE_MODE; }, 30000));
    EXPECT_EQ(hooks.lit.back(), "http://h/w/b.wrl") << "lit at the flight's end";
  } else {
    ASSERT_EQ(s.viewer.getMode(), V::ANIMATE_MODE) << "still flying";
  }
  button(s.viewer, ButtonPress, Button1, 210, 140);
  EXPECT_EQ(s.viewer.getMode(), V::IDLE_MODE) << "the press ends the flight";
  EXPECT_EQ(hooks.lit.back(), "http://h/w/b.wrl");
  button(s.viewer, ButtonRelease, Button1, 210, 140, Button1Mask);
  EXPECT_EQ(hooks.followed, std::vector<std::string>{"http://h/w/b.wrl"});
  WWWAnchor::setHighlightURLCallBack(nullptr, nullptr);
  WWWAnchor::setFetchURLCallBack(nullptr, nullptr);
  WWWAnchor::turnOffCurrentHighlight();
  s.viewer.setCamera(nullptr);
}

}  // namespace

TEST(CameraFlight, AClickOnAnAnchorDuringAFlightIsFollowedInBothViewers) {
  for (bool afterTheEnd : {false, true}) {
    {
      Shown<Exam> s(kAnchorCube, false);
      clickDuringAFlight(s, afterTheEnd);
    }
    {
      Shown<Walk> s(kAnchorCube, false);
      clickDuringAFlight(s, afterTheEnd);
    }
  }
}

TEST(CameraFlight, EasesToTheTargetAndJumpsWhereItCannotFly) {
  Shown<Exam> s(kCube4);
  SoSeparator *cams = readBrowserScene(
      "#VRML V1.0 ascii\nSeparator { DEF FLIGHT_A PerspectiveCamera { position 0 0 10 focalDistance 10 } "
      "DEF FLIGHT_B PerspectiveCamera { position 4 0 10 focalDistance 6 heightAngle 0.5 } "
      "DEF FLIGHT_O OrthographicCamera { position 0 0 8 } DEF FLIGHT_C PerspectiveCamera { position -4 2 10 } }");
  ASSERT_NE(cams, nullptr);
  SoCamera *a = static_cast<SoCamera *>(SoNode::getByName("FLIGHT_A"));
  SoCamera *b = static_cast<SoCamera *>(SoNode::getByName("FLIGHT_B"));
  SoCamera *o = static_cast<SoCamera *>(SoNode::getByName("FLIGHT_O"));
  SoCamera *c = static_cast<SoCamera *>(SoNode::getByName("FLIGHT_C"));
  // In the world, so that their changes redraw and keep the flight going.
  s.world->addChild(cams);

  s.viewer.setCamera(a);
  s.viewer.animateToCamera(a, b, 2.0f);
  EXPECT_EQ(s.viewer.getCamera(), b);
  EXPECT_EQ(s.viewer.getMode(), VRMLExaminerViewer::ANIMATE_MODE);
  EXPECT_EQ(b->position.getValue(), SbVec3f(0, 0, 10)) << "the flight starts where the old camera was";
  s.viewer.interpolateCameraAnimation(0.5f);
  EXPECT_NEAR((b->position.getValue() - SbVec3f(2, 0, 10)).length(), 0.0f, 1e-5f) << "half way at t = 0.5";
  EXPECT_NEAR(b->focalDistance.getValue(), 8.0f, 1e-5f);
  s.viewer.interpolateCameraAnimation(0.9999f);
  s.viewer.stopAnimating();
  EXPECT_EQ(s.viewer.getMode(), VRMLExaminerViewer::IDLE_MODE);

  // No flight between kinds of camera.
  s.viewer.animateToCamera(b, o, 2.0f);
  EXPECT_EQ(s.viewer.getCamera(), o);
  EXPECT_EQ(s.viewer.getMode(), VRMLExaminerViewer::IDLE_MODE);
  EXPECT_EQ(o->position.getValue(), SbVec3f(0, 0, 8));

  // A flight of no length arrives at its first step, with finite values.
  s.viewer.setCamera(a);
  s.viewer.animateToCamera(a, c, 0.0f);
  EXPECT_TRUE(runUntil([&] { return s.viewer.getMode() == VRMLExaminerViewer::IDLE_MODE; }, 30000));
  const SbVec3f p = c->position.getValue();
  for (int i = 0; i < 3; i++) EXPECT_TRUE(std::isfinite(p[i]));
  EXPECT_NEAR((p - SbVec3f(-4, 2, 10)).length(), 0.0f, 1e-5f);
  EXPECT_TRUE(std::isfinite(c->focalDistance.getValue()));
  s.viewer.setCamera(nullptr);
  cams->unref();
}

TEST(CameraFlight, WalkJumpsForASixtiethOfASecondOrLessAndFliesOtherwise) {
  Shown<Walk> s(kFloor10);
  SoSeparator *cams = readBrowserScene(
      "#VRML V1.0 ascii\nSeparator { DEF FLIGHT_WA PerspectiveCamera { position 0 1 10 } "
      "DEF FLIGHT_WB PerspectiveCamera { position 3 1 10 } }");
  SoCamera *a = static_cast<SoCamera *>(SoNode::getByName("FLIGHT_WA"));
  SoCamera *b = static_cast<SoCamera *>(SoNode::getByName("FLIGHT_WB"));
  s.world->addChild(cams);
  s.viewer.setCamera(a);
  s.viewer.animateToCamera(a, b, 1.0f / 60.0f);
  EXPECT_EQ(s.viewer.getCamera(), b);
  EXPECT_EQ(s.viewer.getMode(), VRMLWalkViewer::IDLE_MODE);
  EXPECT_EQ(b->position.getValue(), SbVec3f(3, 1, 10));
  s.viewer.animateToCamera(b, a, 0.3f);
  EXPECT_EQ(s.viewer.getMode(), VRMLWalkViewer::ANIMATE_MODE);
  EXPECT_TRUE(runUntil([&] { return s.viewer.getMode() == VRMLWalkViewer::IDLE_MODE; }, 30000));
  EXPECT_NEAR((a->position.getValue() - SbVec3f(0, 1, 10)).length(), 0.0f, 1e-5f);
  s.viewer.setCamera(nullptr);
  cams->unref();
}

template <class V>
void seekHalfWay(V &v, SoCamera *cam) {
  v.setSeekTime(0.25f);
  cam->position = SbVec3f(0, 0, 10);
  cam->orientation = SbRotation::identity();
  // A redraw fits the clipping planes to the new place.
  runUntilIdle();
  key(v, KeyPress, XK_Shift_L);
  key(v, KeyPress, XK_Alt_L, ShiftMask);
  ASSERT_EQ(v.getMode(), 4) << "Shift and Alt held: seek mode";
  // The cube's front face, up and to the right of the view's centre.
  button(v, ButtonPress, Button1, 300, 50, ShiftMask | Mod1Mask);
  button(v, ButtonRelease, Button1, 300, 50, ShiftMask | Mod1Mask | Button1Mask);
  // The flight (a quarter of a second) starts, then ends.
  runUntil([&] { return v.seeking() || cam->position.getValue() != SbVec3f(0, 0, 10); }, 30000);
  ASSERT_TRUE(runUntil([&] { return !v.seeking(); }, 30000));
  key(v, KeyRelease, XK_Alt_L, ShiftMask | Mod1Mask);
  key(v, KeyRelease, XK_Shift_L, ShiftMask);
}

TEST(Seek, FiftyPercentEndsHalfWayAndTheWalkViewerLevel) {
  const char *world = "Separator { Translation { translation 2.5 2.5 0 } Cube { width 2 height 2 depth 2 } }";
  {
    Shown<Exam> s(world);
    seekHalfWay(s.viewer, s.camera());
    const SbVec3f p = s.camera()->position.getValue();
    EXPECT_NEAR(p[2], 5.5f, 1e-3f) << "half way to the front face at z = 1";
    EXPECT_GT(p[0], 0.5f);
    EXPECT_GT(p[1], 0.5f);
    EXPECT_NEAR(s.camera()->focalDistance.getValue(), (p - SbVec3f(2 * p[0], 2 * p[1], 1)).length(), 1e-3f);
  }
  {
    Shown<Walk> s(world);
    seekHalfWay(s.viewer, s.camera());
    const SbVec3f p = s.camera()->position.getValue();
    EXPECT_NEAR(p[2], 5.5f, 1e-3f);
    EXPECT_GT(p[0], 0.5f);
    EXPECT_GT(p[1], 0.5f);
    EXPECT_NEAR(rightAxis(s.camera())[1], 0.0f, 1e-3f) << "level";
    EXPECT_GT(viewDir(s.camera())[1], 0.1f) << "looking up at the point";
  }
}

// ---------------------------------------------------------------------------
// Dashboards

TEST(Dashboard, IsBuiltByDisablingThenEnablingAndStaysTheRootsLastChild) {
  Shown<Walk> s(kFloor10, false);
  s.viewer.setDashboardEnabled(TRUE);
  EXPECT_EQ(s.viewer.getDashboardSwitch(), nullptr) << "enabled from the start, but not built";
  s.viewer.setDashboardEnabled(FALSE);
  s.viewer.setDashboardEnabled(TRUE);
  SoSwitch *sw = s.viewer.getDashboardSwitch();
  ASSERT_NE(sw, nullptr);
  EXPECT_EQ(s.viewer.root()->getChild(s.viewer.root()->getNumChildren() - 1), sw);
  EXPECT_EQ(sw->whichChild.getValue(), SoSwitch::SO_SWITCH_ALL);
  // A new world goes before it.
  SoSeparator *other = readBrowserScene("#VRML V1.0 ascii\nSeparator { Cube { } }");
  s.viewer.setSceneGraph(other);
  EXPECT_EQ(s.viewer.root()->getChild(s.viewer.root()->getNumChildren() - 1), sw);
  s.viewer.setSceneGraph(s.world);
  other->unref();
  s.viewer.setDashboardEnabled(FALSE);
  EXPECT_EQ(s.viewer.getDashboardSwitch(), nullptr);
  EXPECT_LT(s.viewer.root()->findChild(sw), 0);
}

TEST(Dashboard, PartsUnderTheMouse) {
  Shown<Walk> walk(kFloor10);
  Shown<Exam> exam(kCube4);
  struct Case {
    bool walkViewer;
    const char *node;  // projected centre of this part; NULL: the base at (140, 292)
    int part;
  } cases[] = {
      {true, "WALK_JOY_TILT_KNOB", VRMLWalkViewer::KNOB_PART},
      {true, "WALK_JOY_HANDLE", VRMLWalkViewer::STICK_PART},
      {true, "WALK_PAN_BUTTON", VRMLWalkViewer::PAN_PART},
      {true, "WALK_SEEK_BUTTON", VRMLWalkViewer::SEEK_PART},
      {true, nullptr, VRMLWalkViewer::OTHER_PART},
      {false, "EXAM_DOLLY_KNOB", VRMLExaminerViewer::KNOB_PART},
      {false, "EXAM_TRACKBALL", VRMLExaminerViewer::STICK_PART},
      {false, "EXAM_PAN_BUTTON", VRMLExaminerViewer::PAN_PART},
      {false, "EXAM_SEEK_BUTTON", VRMLExaminerViewer::SEEK_PART},
      {false, nullptr, VRMLExaminerViewer::NO_PART},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.node != nullptr ? c.node : (c.walkViewer ? "walk base" : "examiner base"));
    SbVec2s p = c.node == nullptr ? SbVec2s(140, 292)
                                  : (c.walkViewer ? partCentre(walk.viewer, c.node) : partCentre(exam.viewer, c.node));
    ASSERT_GE(p[0], 0);
    const int got =
        c.walkViewer ? walk.viewer.getDashboardPartUnderMouse(p) : exam.viewer.getDashboardPartUnderMouse(p);
    EXPECT_EQ(got, c.part) << p[0] << "," << p[1];
  }
  // Above the dashboard there is none.
  EXPECT_EQ(walk.viewer.getDashboardPartUnderMouse(SbVec2s(200, 60)), VRMLWalkViewer::NO_PART);
  walk.viewer.setDashboardEnabled(FALSE);
  EXPECT_EQ(walk.viewer.getDashboardPartUnderMouse(SbVec2s(140, 292)), VRMLWalkViewer::NO_PART);
}

TEST(Dashboard, DrawsInFrontOfANearerWorldAndFilledInWireframe) {
  // A red wall right in front of the camera, nearer than the dashboard's parts.
  Shown<Walk> s(
      "Separator { BaseColor { rgb 1 0 0 } LightModel { model BASE_COLOR } "
      "Cube { width 40 height 40 depth 0.1 } }");
  s.place(SbVec3f(0, 0, 1));
  const SbVec2s handle = partCentre(s.viewer, "WALK_JOY_HANDLE");
  auto greyAtHandle = [&] {
    std::vector<int> px = s.at(handle[0], handle[1]);
    return px.size() == 3 && px[0] > 90 && std::abs(px[0] - px[2]) < 60 && std::abs(px[0] - px[1]) < 60;
  };
  s.viewer.render();
  std::vector<int> wall = s.at(200, 40);
  ASSERT_EQ(wall.size(), 3u);
  EXPECT_GT(wall[0], 200) << "the wall fills the view";
  EXPECT_LT(wall[1], 50);
  EXPECT_TRUE(greyAtHandle()) << "the joystick's handle shows in front of the wall";
  s.viewer.setDrawStyle(SoXtViewer::STILL_STYLE, SoXtViewer::STYLE_WIREFRAME);
  s.viewer.render();
  EXPECT_TRUE(greyAtHandle()) << "and stays filled in wireframe";
}

TEST(Dashboard, WalkFeedbackFollowsTheJoystickAndTheCameraPitch) {
  Shown<Walk> s(kFloor10);
  auto angle = [&](const char *name) {
    return static_cast<SoRotationXYZ *>(s.viewer.dashboardNode(name))->angle.getValue();
  };
  // The tilt indicator reads the pitch: positive looking down, negative up.
  struct Case {
    float pitch;  // about the camera's x axis, negative looks down
    float reading;
  } cases[] = {{0.0f, 0.0f}, {-0.3f, 0.3f}, {0.4f, -0.4f}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.pitch);
    s.place(SbVec3f(0, 2, 20), SbRotation(SbVec3f(1, 0, 0), c.pitch));
    s.viewer.setCamera(s.camera());
    EXPECT_NEAR(angle("WALK_TILT_ROT"), c.reading, 1e-3f);
  }
  s.place(SbVec3f(0, 2, 20));
  // Pushed far forward and to the left, the joystick tips to its limits.
  const SbVec2s stick = partCentre(s.viewer, "WALK_JOY_HANDLE");
  button(s.viewer, ButtonPress, Button1, stick[0], stick[1]);
  motion(s.viewer, stick[0] - 390, stick[1] - 290, Button1Mask);
  runUntil(
      [&] {
        return std::fabs(angle("WALK_JOY_X_ROT") + 1.0f) < 1e-5f && std::fabs(angle("WALK_JOY_Y_ROT") - 1.2f) < 1e-5f;
      },
      30000);
  EXPECT_FLOAT_EQ(angle("WALK_JOY_X_ROT"), -1.0f);
  EXPECT_FLOAT_EQ(angle("WALK_JOY_Y_ROT"), 1.2f);
  EXPECT_EQ(static_cast<SoSwitch *>(s.viewer.dashboardNode("WALK_JOY_BASE_SWITCH"))->whichChild.getValue(), 1)
      << "tipped toward the viewer, the handle is drawn before the base";
  button(s.viewer, ButtonRelease, Button1, stick[0] - 390, stick[1] - 290, Button1Mask);
  EXPECT_FLOAT_EQ(angle("WALK_JOY_X_ROT"), 0.0f) << "let go, it stands up again";
  EXPECT_FLOAT_EQ(angle("WALK_JOY_Y_ROT"), 0.0f);
}

TEST(Dashboard, FileFromTheCurrentDirectoryOrTheBuiltInScene) {
  startBrowser();
  char dirTemplate[] = "/tmp/glimmora-dashXXXXXX";
  ASSERT_NE(mkdtemp(dirTemplate), nullptr);
  char oldDir[4096];
  ASSERT_NE(getcwd(oldDir, sizeof oldDir), nullptr);
  ASSERT_EQ(chdir(dirTemplate), 0);
  setenv("DASHBOARD_FILE", "1", 1);
  struct Case {
    const char *what;
    const char *file;  // NULL: none
    const char *expectNode;
  } cases[] = {
      {"no file", nullptr, "WALK_JOY_STICK"},
      {"a file without a scene", "", "WALK_JOY_STICK"},
      {"a designer's file", "#VRML V1.0 ascii\nSeparator { DEF DESIGNED_PART Cube { } }", "DESIGNED_PART"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    unlink("walkDashboard.tsr");
    if (c.file != nullptr) {
      FILE *f = fopen("walkDashboard.tsr", "w");
      ASSERT_NE(f, nullptr);
      fputs(c.file, f);
      fclose(f);
    }
    Walk v;
    v.setDashboardEnabled(FALSE);
    v.setDashboardEnabled(TRUE);
    EXPECT_NE(v.dashboardNode(c.expectNode), nullptr);
  }
  unlink("walkDashboard.tsr");
  unsetenv("DASHBOARD_FILE");
  ASSERT_EQ(chdir(oldDir), 0);
  rmdir(dirTemplate);
}

// ---------------------------------------------------------------------------
// Redraw

namespace {
int traversals = 0;
int highlightDisabledSeen = 0;
SoXtRenderArea *redrawFromInside = nullptr;
// Counts the renders; a render of a world with first frames (data, or
// NULL) ends one of them, as the window's governor steps them.
void countTraversal(void *frames, SoAction *action) {
  if (!action->isOfType(SoGLRenderAction::getClassTypeId())) return;
  traversals++;
  if (frames != nullptr) static_cast<FirstFrames *>(frames)->frameEnded(false);
  if (SoLocateHighlightSeparator::disableHighlight) highlightDisabledSeen++;
  if (redrawFromInside != nullptr) redrawFromInside->redraw();
}
}  // namespace

TEST(Redraw, FirstFramesRenderThatOftenAndShowOnceTestRenderNeitherShowsNorHighlights) {
  FirstFrames frames;
  Shown<Exam> s(kCube4);
  ASSERT_TRUE(s.viewer.isDoubleBuffer());
  s.viewer.setFirstFrames(&frames);
  SoCallback *counter = new SoCallback;
  counter->setCallback(countTraversal, &frames);
  s.world->insertChild(counter, 0);
  s.world->renderCaching = SoSeparator::OFF;
  runUntilIdle();

  traversals = swapCount = 0;
  frames.worldPlaced(false);
  s.viewer.redraw();
  EXPECT_EQ(traversals, 3);
  EXPECT_EQ(swapCount, 1);
  EXPECT_TRUE(frames.isOver());

  // An X event that waits goes first after the first frame; the frames
  // left follow from the loop.
  traversals = swapCount = 0;
  frames.worldPlaced(false);
  Display *dpy = SoXt::getDisplay();
  XEvent waiting = {};
  waiting.xclient.type = ClientMessage;
  waiting.xclient.window = s.viewer.getNormalWindow();
  waiting.xclient.message_type = XInternAtom(dpy, "GLIMMORA_TEST_WAITING", False);
  waiting.xclient.format = 32;
  XSendEvent(dpy, s.viewer.getNormalWindow(), False, NoEventMask, &waiting);
  XSync(dpy, False);
  s.viewer.redraw();
  EXPECT_EQ(traversals, 1);
  EXPECT_EQ(swapCount, 0);
  EXPECT_EQ(frames.next(), FirstFrames::Frame::FRONT_BUFFER);
  runUntilIdle();
  EXPECT_EQ(traversals, 3);
  EXPECT_EQ(swapCount, 1);
  EXPECT_TRUE(frames.isOver());

  traversals = swapCount = highlightDisabledSeen = 0;
  s.viewer.doTestRender();
  EXPECT_EQ(traversals, 1);
  EXPECT_EQ(swapCount, 0);
  EXPECT_EQ(highlightDisabledSeen, 1);
  EXPECT_EQ(SoLocateHighlightSeparator::disableHighlight, 0);

  // A redraw asked for from inside a render draws nothing more.
  traversals = 0;
  redrawFromInside = &s.viewer;
  s.viewer.redraw();
  redrawFromInside = nullptr;
  EXPECT_EQ(traversals, 1);
}

// ---------------------------------------------------------------------------
// Input

TEST(Input, AutoRepeatStaysOnAndLeavingEndsThePulse) {
  Shown<Walk> s(kFloor10);
  Display *dpy = SoXt::getDisplay();
  auto repeatOn = [&] {
    XKeyboardState ks;
    XGetKeyboardControl(dpy, &ks);
    return ks.global_auto_repeat == AutoRepeatModeOn;
  };
  ASSERT_TRUE(repeatOn());
  crossing(s.viewer, EnterNotify);
  EXPECT_TRUE(repeatOn()) << "inside";
  key(s.viewer, KeyPress, XK_Up);
  EXPECT_EQ(s.viewer.getMode(), VRMLWalkViewer::PULSE_MODE);
  crossing(s.viewer, LeaveNotify);
  EXPECT_TRUE(repeatOn()) << "after leaving";
  EXPECT_EQ(s.viewer.getMode(), VRMLWalkViewer::IDLE_MODE) << "leaving ends the pulse";
  EXPECT_EQ(s.viewer.getNumHeldKeys(), 0);
  key(s.viewer, KeyRelease, XK_Up);
  EXPECT_EQ(s.viewer.getMode(), VRMLWalkViewer::IDLE_MODE);
}

TEST(Input, HeldArrowKeysStayWithinFour) {
  Shown<Exam> s(kCube4);
  struct Step {
    int type;
    KeySym sym;
    int held;
  } steps[] = {
      {KeyPress, XK_Up, 1},
      {KeyPress, XK_Up, 1} /* a repeat */,
      {KeyPress, XK_Down, 2},
      {KeyPress, XK_Left, 3},
      {KeyPress, XK_Right, 4},
      {KeyRelease, XK_Left, 3},
      {KeyRelease, XK_Left, 3} /* not held */,
      {KeyRelease, XK_Up, 2},
      {KeyRelease, XK_Down, 1},
      {KeyRelease, XK_Right, 0},
  };
  for (const Step &st : steps) {
    key(s.viewer, st.type, st.sym);
    EXPECT_EQ(s.viewer.getNumHeldKeys(), st.held);
    EXPECT_EQ(s.viewer.getMode(), st.held > 0 ? static_cast<int>(VRMLExaminerViewer::PULSE_MODE)
                                              : static_cast<int>(VRMLExaminerViewer::IDLE_MODE));
  }
}

TEST(Input, PlainClicksReachTheSceneAndTheSeekButtonTogglesSeeking) {
  Shown<Walk> s(kFloor10);
  // What reaches the scene: button presses seen by an event callback node.
  int seen = 0;
  SoEventCallback *ecb = new SoEventCallback;
  ecb->addEventCallback(
      SoMouseButtonEvent::getClassTypeId(),
      [](void *data, SoEventCallback *node) {
        if (SoMouseButtonEvent::isButtonPressEvent(node->getEvent(), SoMouseButtonEvent::ANY))
          ++*static_cast<int *>(data);
      },
      &seen);
  s.world->insertChild(ecb, 0);
  button(s.viewer, ButtonPress, Button1, 200, 60);
  button(s.viewer, ButtonRelease, Button1, 200, 60, Button1Mask);
  EXPECT_EQ(seen, 1) << "a plain click goes to the scene";
  button(s.viewer, ButtonPress, Button1, 200, 60, ControlMask);
  EXPECT_EQ(seen, 1) << "with Control it does not";
  EXPECT_EQ(s.viewer.getMode(), VRMLWalkViewer::PAN_MODE);
  button(s.viewer, ButtonRelease, Button1, 200, 60, ControlMask | Button1Mask);
  EXPECT_EQ(s.viewer.getMode(), VRMLWalkViewer::IDLE_MODE);

  const SbVec2s seek = partCentre(s.viewer, "WALK_SEEK_BUTTON");
  button(s.viewer, ButtonPress, Button1, seek[0], seek[1]);
  EXPECT_EQ(s.viewer.getMode(), VRMLWalkViewer::SEEK_MODE);
  EXPECT_TRUE(s.viewer.isSeekMode());
  button(s.viewer, ButtonRelease, Button1, seek[0], seek[1], Button1Mask);
  button(s.viewer, ButtonPress, Button1, seek[0], seek[1]);
  EXPECT_EQ(s.viewer.getMode(), VRMLWalkViewer::IDLE_MODE) << "pressed twice leaves seek mode";
  button(s.viewer, ButtonRelease, Button1, seek[0], seek[1], Button1Mask);

  // A click on the walk dashboard's base is swallowed.
  button(s.viewer, ButtonPress, Button1, 140, 292);
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(s.viewer.getMode(), VRMLWalkViewer::IDLE_MODE);
}

// ---------------------------------------------------------------------------
// Motion speed and scene size

TEST(MotionSpeed, ScalesWithTheSceneAndIgnoresNeutralFactors) {
  startBrowser();
  Exam fresh;
  fresh.setMotionSpeed(5.0f);
  EXPECT_FLOAT_EQ(fresh.getSpeedMultiplier(), 9.0f) << "nothing measured yet";
  fresh.determineSceneSize();
  EXPECT_FLOAT_EQ(fresh.size(), 1.0f) << "an empty scene has size 1";

  Shown<Walk> s(kFloor10);
  EXPECT_FLOAT_EQ(s.viewer.getSpeedMultiplier(), 1.5f);
  EXPECT_FLOAT_EQ(s.viewer.getMotionSpeed(), 1.5f * 0.04f * 10.0f);
  s.viewer.multiplyMotionSpeed(0.0f);
  s.viewer.multiplyMotionSpeed(1.0f);
  EXPECT_FLOAT_EQ(s.viewer.getSpeedMultiplier(), 1.5f);
  s.viewer.multiplyMotionSpeed(2.0f);
  EXPECT_FLOAT_EQ(s.viewer.getSpeedMultiplier(), 3.0f);
  s.viewer.setMotionSpeed(2.0f);
  EXPECT_FLOAT_EQ(s.viewer.getMotionSpeed(), 2.0f);
  s.viewer.resetMotionSpeed();
  EXPECT_FLOAT_EQ(s.viewer.getSpeedMultiplier(), 1.5f);
}

TEST(Input, HeldKeyFromTheServerStaysOnePressWithAutoRepeatOn) {
  Shown<Walk> s(kFloor10);
  s.place(SbVec3f(0, 2, 20));
  Display *dpy = SoXt::getDisplay();
  int rootX = 0, rootY = 0;
  Window child;
  XTranslateCoordinates(dpy, s.viewer.getNormalWindow(), DefaultRootWindow(dpy), 0, 0, &rootX, &rootY, &child);
  xdotool({"mousemove", std::to_string(rootX + 200), std::to_string(rootY + 60)});
  XSetInputFocus(dpy, s.viewer.getNormalWindow(), RevertToParent, CurrentTime);
  drain();
  // Held past the server's repeat delay: still one press, one motion.
  int starts = 0;
  s.viewer.addStartCallback([](void *data, SoXtViewer *) { ++*static_cast<int *>(data); }, &starts);
  xdotool({"keydown", "Up"});
  bool leftPulse = false;
  // Timed behaviour: the key is held past the server's repeat delay, and
  // nothing may leave the single press meanwhile (a correct viewer passes
  // however slowly the loop turns).
  for (int i = 0; i < 60; i++) {
    runFor(20);
    if (s.viewer.getMode() != VRMLWalkViewer::PULSE_MODE || s.viewer.getNumHeldKeys() != 1) leftPulse = true;
  }
  xdotool({"keyup", "Up"});
  EXPECT_FALSE(leftPulse);
  EXPECT_EQ(starts, 1);
  EXPECT_LT(s.camera()->position.getValue()[2], 20.0f);
  EXPECT_EQ(s.viewer.getMode(), VRMLWalkViewer::IDLE_MODE);
  XKeyboardState ks;
  XGetKeyboardControl(dpy, &ks);
  EXPECT_EQ(ks.global_auto_repeat, AutoRepeatModeOn);
  xdotool({"mousemove", "5", "5"});
  XGetKeyboardControl(dpy, &ks);
  EXPECT_EQ(ks.global_auto_repeat, AutoRepeatModeOn);
}
