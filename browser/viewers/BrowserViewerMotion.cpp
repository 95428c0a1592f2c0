// The viewers' motion loop and owed steps (BrowserViewer.h): the loop that
// steps the camera whenever "realTime" changes, the steps a drag owes to
// events that came late, the locator pushed on past a screen edge, the
// arrow keys held as rate controls, and the motion speed.
#include "BrowserViewer.h"

#include <cstdint>

#include "RealTime.h"
#include "SbXfBox3f.h"
#include "SoDB.h"
#include "SoFieldSensor.h"
#include "SoGetBoundingBoxAction.h"
#include "SoSceneManager.h"
#include "SoSeparator.h"
#include "SoXtConstrainedViewer.h"
#include "SoXt.h"
#include "SoXtFullViewer.h"

namespace {

const int kEdgeZone = 10;            // pixels from a screen edge that count as resting on it
const unsigned kEdgePushRate = 200;  // pixels per second the locator moves past an edge
const short kLocatorLimit = 5000;

float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Whole milliseconds since t, times the push rate, in pixels.
int edgePush(const SbTime &now, const SbTime &since) {
  int64_t s = 0;
  long us = 0;
  (now - since).getValue(s, us);
  long long ms = static_cast<long long>(s) * 1000 + us / 1000;
  if (ms < 0) ms = 0;
  unsigned long long p = static_cast<unsigned long long>(ms) * kEdgePushRate / 1000u;
  return p > 100000u ? 100000 : static_cast<int>(p);
}

// One axis of the pointer against the screen's edges: at the low or the
// high edge (noting when it got there) or at neither.
void edgeAxis(int pos, int extent, const SbTime &now, int &low, SbTime &lowTime, int &high, SbTime &highTime) {
  if (pos <= kEdgeZone) {
    if (!low) lowTime = now;
    low = 1;
    high = 0;
  } else if (pos >= extent - kEdgeZone) {
    if (!high) highTime = now;
    high = 1;
    low = 0;
  } else {
    low = high = 0;
  }
}

short clampLocator(int v) {
  return static_cast<short>(v < -kLocatorLimit ? -kLocatorLimit : (v > kLocatorLimit ? kLocatorLimit : v));
}

}  // namespace

// ---------------------------------------------------------------------------
// Owed steps

template <class Base>
void BrowserViewer<Base>::startClock() {
  lastTime = SbTime::getTimeOfDay();
  dragClock.start(handledEventTime, lastTime.getValue());
  animationSensor->attach(SoDB::getGlobalField("realTime"));
  sensorAttached = 1;
  updateRealTime();
  // A drag that began late: the rest of it may wait already.
  noteWaitingMotions();
}

template <class Base>
float BrowserViewer<Base>::bookOwedStep(Time eventTime, const SbTime &now) {
  const double dt = dragClock.owedBefore(eventTime, now.getValue(), lastTime.getValue());
  const SbTime reached = lastTime + SbTime(dt);
  lastTime = reached < now ? reached : now;
  dragClock.stepped(dt);
  return static_cast<float>(dt);
}

template <class Base>
void BrowserViewer<Base>::takeOwedStep(Time eventTime) {
  if (mode < 1 || mode > 3 || !sensorAttached || this->camera == nullptr) return;
  const SbTime now = SbTime::getTimeOfDay();
  // Taken also when no time is owed: the drag's place laws (the trackball,
  // the grabbed pan, the dolly, the tilt) follow the pointer to where it
  // was let go.
  stepCamera(now, bookOwedStep(eventTime, now));
}

template <class Base>
void BrowserViewer<Base>::stepOwed(Time eventTime, const SbTime &now) {
  const float dt = bookOwedStep(eventTime, now);
  if (dt > 0.0f) stepCamera(now, dt);
}

template <class Base>
void BrowserViewer<Base>::stepToMotion(const XMotionEvent *event) {
  if (mode < 1 || mode > 3 || !sensorAttached || this->camera == nullptr) {
    waitingMotions.clear();
    return;
  }
  const SbTime now = SbTime::getTimeOfDay();
  const SbVec2s place = locator;
  const short height = windowSize()[1];
  for (const WaitingMotion &m : waitingMotions) {
    // Only those between the locator's place and this motion.
    if (DragClock::between(placeStamp, m.stamp) <= 0.0 || DragClock::between(m.stamp, event->time) <= 0.0) continue;
    stepOwed(m.stamp, now);
    locator = SbVec2s(static_cast<short>(m.x), static_cast<short>(height - m.y));
    placeStamp = m.stamp;
  }
  waitingMotions.clear();
  stepOwed(event->time, now);
  locator = place;
}

namespace {

// Notes a waiting pointer motion of the window and keeps it waiting.
struct MotionScan {
  Window window;
  std::vector<XMotionEvent> *found;
};

Bool noteMotion(Display *, XEvent *event, XPointer scan) {
  MotionScan *s = reinterpret_cast<MotionScan *>(scan);
  if (event->type == MotionNotify && event->xmotion.window == s->window && event->xmotion.time != 0)
    s->found->push_back(event->xmotion);
  return False;
}

const size_t kWaitingMotions = 1024;

}  // namespace

template <class Base>
void BrowserViewer<Base>::noteWaitingMotions() {
  Widget w = this->getNormalWidget();
  if (mode < 1 || mode > 3 || !sensorAttached || w == nullptr || XtWindow(w) == 0) return;
  std::vector<XMotionEvent> found;
  MotionScan scan{XtWindow(w), &found};
  XEvent unused;
  // Reads what came (without waiting), and takes nothing from the queue.
  XCheckIfEvent(XtDisplay(w), &unused, noteMotion, reinterpret_cast<XPointer>(&scan));
  for (const XMotionEvent &m : found) {
    // A motion noted before is noted once.
    const Time newest = waitingMotions.empty() ? placeStamp : waitingMotions.back().stamp;
    if (DragClock::between(newest, m.time) <= 0.0 || waitingMotions.size() >= kWaitingMotions) continue;
    waitingMotions.push_back(WaitingMotion{m.time, m.x, m.y});
  }
}

// ---------------------------------------------------------------------------
// Locator

template <class Base>
void BrowserViewer<Base>::initLocator(int x, int y, int rootX, int rootY) {
  locator = SbVec2s(static_cast<short>(x), static_cast<short>(windowSize()[1] - y));
  Display *dpy = SoXt::getDisplay();
  int sw = 1 << 15, sh = 1 << 15;
  if (dpy != nullptr) {
    sw = WidthOfScreen(ScreenOfDisplay(dpy, 0));
    sh = HeightOfScreen(ScreenOfDisplay(dpy, 0));
  }
  const SbTime now = SbTime::getTimeOfDay();
  edgeAxis(rootX, sw, now, leftEdge, leftEdgeTime, rightEdge, rightEdgeTime);
  edgeAxis(rootY, sh, now, topEdge, topEdgeTime, bottomEdge, bottomEdgeTime);
}

template <class Base>
SbVec2s BrowserViewer<Base>::getLocator() {
  int x = locator[0], y = locator[1];
  if (leftEdge || rightEdge || topEdge || bottomEdge) {
    const SbTime now = SbTime::getTimeOfDay();
    if (leftEdge) x -= edgePush(now, leftEdgeTime);
    if (rightEdge) x += edgePush(now, rightEdgeTime);
    if (topEdge) y += edgePush(now, topEdgeTime);
    if (bottomEdge) y -= edgePush(now, bottomEdgeTime);
  }
  return SbVec2s(clampLocator(x), clampLocator(y));
}

// ---------------------------------------------------------------------------
// The motion loop

template <class Base>
void BrowserViewer<Base>::animationSensorCB(void *viewer, SoSensor *) {
  BrowserViewer<Base> *v = static_cast<BrowserViewer<Base> *>(viewer);
  // In a drag, the events that wait go first: each steps the drag up to
  // its own time, where a step now would hold the pointer's old place for
  // all the time the loop was held. The loop steps the rest after them.
  if (v->mode >= 1 && v->mode <= 3 && eventsWait()) {
    v->noteWaitingMotions();
    updateRealTime();
    return;
  }
  v->doCameraAnimation();
}

template <class Base>
void BrowserViewer<Base>::doCameraAnimation() {
  if (this->camera == nullptr) return;
  const SbTime now = SbTime::getTimeOfDay();
  const float dt = static_cast<float>((now - lastTime).getValue());
  lastTime = now;
  if (dt == 0.0f) return;
  dragClock.stepped(dt);
  stepCamera(now, dt);
}

template <class Base>
void BrowserViewer<Base>::stepCamera(const SbTime &now, float dt) {
  const SbVec2s loc = getLocator();
  const SbVec2s size = windowSize();
  const float w = size[0] > 0 ? size[0] : 1.0f, h = size[1] > 0 ? size[1] : 1.0f;
  const float dx = clampf((loc[0] - anchor[0]) / w, -1000.0f, 1000.0f);
  const float dy = clampf((loc[1] - anchor[1]) / h, -1000.0f, 1000.0f);
  if (mode == ANIMATE_MODE) {
    // A flight of no length arrives at once.
    float t = animDuration > 0.0f ? static_cast<float>((now - animStart).getValue() / animDuration) : 1.0f;
    if (t > 1.0f || 1.0f - t < 0.0001f) t = 1.0f;
    if (t < 0.0f) t = 0.0f;
    interpolateCameraAnimation(t);
    if (t >= 1.0f) {
      switchMode(IDLE_MODE);
      // What the pointer rests on at the end is lit, as a motion there
      // would light it.
      if (pointerInside) locateAt(pointerX, pointerY, 0, handledEventTime);
    }
  } else {
    stepMode(dt, dx, dy);
  }
  doDashboardAnimation();
}

template <class Base>
int BrowserViewer<Base>::isMoving() {
  return sensorAttached || seekAnimating;
}

template <class Base>
void BrowserViewer<Base>::visibilityChangeCB(void *viewer, SbBool visible) {
  BrowserViewer<Base> *v = static_cast<BrowserViewer<Base> *>(viewer);
  SoSceneManager *sm = v->getSceneManager();
  if (v->walkKind || !v->sensorAttached) {
    if (visible && sm != nullptr) sm->scheduleRedraw();
    return;
  }
  // A spin or drag pauses while the window is hidden.
  if (visible) {
    v->animationSensor->attach(SoDB::getGlobalField("realTime"));
    if (sm != nullptr) sm->scheduleRedraw();
  } else {
    v->animationSensor->detach();
  }
}

// ---------------------------------------------------------------------------
// Arrow keys

template <class Base>
void BrowserViewer<Base>::arrowKeyPress(KeySym key) {
  // A key already held repeats: it stays one press. The list holds four.
  for (int i = 0; i < numHeldKeys; i++)
    if (heldKeys[i] == key) return;
  if (numHeldKeys >= 4) return;
  if (mode == ANIMATE_MODE) switchMode(IDLE_MODE);
  if (mode != pulseMode && mode != SEEK_MODE) this->interactiveCountInc();
  if (mode == pulseMode) addTimeInCurPulseTypes(SbTime::getTimeOfDay());
  switchMode(pulseMode);
  heldKeys[numHeldKeys++] = key;
}

template <class Base>
void BrowserViewer<Base>::arrowKeyRelease(KeySym key) {
  if (numHeldKeys == 0) return;
  int kept = 0;
  for (int i = 0; i < numHeldKeys; i++)
    if (heldKeys[i] != key) heldKeys[kept++] = heldKeys[i];
  // A key that was not held changes nothing.
  if (kept == numHeldKeys) return;
  for (int i = kept; i < numHeldKeys; i++) heldKeys[i] = NoSymbol;
  numHeldKeys = kept;
  if (mode == IDLE_MODE) return;
  if (mode == pulseMode) {
    addTimeInCurPulseTypes(SbTime::getTimeOfDay());
    if (numHeldKeys == 0) switchMode(IDLE_MODE);
  }
  if (walkKind && mode != pulseMode && mode != SEEK_MODE && mode != ANIMATE_MODE) this->interactiveCountDec();
  if (numHeldKeys == 0 && shiftDown && altDown && mode == IDLE_MODE) switchMode(SEEK_MODE);
  if (mode == IDLE_MODE || mode == SEEK_MODE) resetDashboard(walkKind);
}

template <class Base>
void BrowserViewer<Base>::releaseAllKeys() {
  while (numHeldKeys > 0) arrowKeyRelease(heldKeys[numHeldKeys - 1]);
}

template <class Base>
void BrowserViewer<Base>::clearTimeInEachPulseType() {
  for (float &t : timeInPulse) t = 0.0f;
}

template <class Base>
void BrowserViewer<Base>::addTimeInCurPulseTypes(const SbTime &now) {
  const float c = static_cast<float>((now - pulseStart).getValue());
  if (numHeldKeys > 0) {
    for (int i = 0; i < numHeldKeys; i++) {
      const int type = pulseTypeOf(heldKeys[i], FALSE);
      if (type >= 0) timeInPulse[type] += c;
      const int opposite = pulseTypeOf(heldKeys[i], TRUE);
      if (opposite >= 0) timeInPulse[opposite] = 0.0f;
    }
  }
  pulseStart = now;
}

template <class Base>
float BrowserViewer<Base>::getMotionFactorForTimeInPulse(int type, float) {
  return (type >= 0 && type < 10 && timeInPulse[type] != 0.0f) ? 1.0f : 0.0f;
}

// ---------------------------------------------------------------------------
// Speed and scene size

template <class Base>
void BrowserViewer<Base>::multiplyMotionSpeed(float factor) {
  if (factor == 1.0f || factor == 0.0f) return;
  speedMultiplier *= factor;
}

template <class Base>
float BrowserViewer<Base>::getMotionSpeed() {
  return speedMultiplier * 0.04f * getSceneSize();
}

template <class Base>
void BrowserViewer<Base>::resetMotionSpeed() {
  speedMultiplier = defaultSpeed;
}

template <class Base>
void BrowserViewer<Base>::setMotionSpeed(float speed) {
  const float s = getSceneSize();
  if (s == 0.0f) return;
  speedMultiplier = speed / (s * 0.04f);
}

template <class Base>
void BrowserViewer<Base>::determineSceneSize() {
  if (this->viewerRoot == nullptr) {
    setSceneBox(SbBox3f());
    return;
  }
  showDashboard(FALSE);
  SoGetBoundingBoxAction bba{SbViewportRegion(windowSize())};
  bba.apply(this->viewerRoot);
  setSceneBox(bba.getXfBoundingBox().project());
  showDashboard(TRUE);
}

template class BrowserViewer<SoXtFullViewer>;
template class BrowserViewer<SoXtConstrainedViewer>;
