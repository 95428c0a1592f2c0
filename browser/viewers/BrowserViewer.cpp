#include "BrowserViewer.h"

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "RealTime.h"
#include "RenderBudget.h"
#include "SideStack.h"
#include "SbMatrix.h"
#include "SbViewVolume.h"
#include "SbXfBox3f.h"
#include "SoCallback.h"
#include "SoCamera.h"
#include "SoDB.h"
#include "SoFieldSensor.h"
#include "SoGLCacheContextElement.h"
#include "SoGLRenderAction.h"
#include "SoGLRenderCache.h"
#include "SoGetBoundingBoxAction.h"
#include "SoIdleSensor.h"
#include "SoInput.h"
#include "SoLocateHighlightSeparator.h"
#include "SoOrthographicCamera.h"
#include "SoPath.h"
#include "SoPerspectiveCamera.h"
#include "SoPickedPoint.h"
#include "SoRayPickAction.h"
#include "SoSFVec3f.h"
#include "SoSceneManager.h"
#include "SoSearchAction.h"
#include "SoSeparator.h"
#include "SoSwitch.h"
#include "SoXtConstrainedViewer.h"
#include "SoXt.h"
#include "SoXtCursors.h"
#include "SoXtFullViewer.h"
#include "WWWInline.h"
#include "WorldBudgets.h"
#include "SoXtInputFocus.h"
#include "VrmlSeparator.h"
#include "WWWAnchor.h"

namespace {

const int kEdgeZone = 10;            // pixels from a screen edge that count as resting on it
const unsigned kEdgePushRate = 200;  // pixels per second the locator moves past an edge
const short kLocatorLimit = 5000;

float eased(float t) { return 0.5f - 0.5f * static_cast<float>(std::cos(M_PI * t)); }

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

// Whether X events wait to be handed out by the loop.
SbBool eventsWait() { return (XtAppPending(SoXt::getAppContext()) & XtIMXEvent) != 0; }

}  // namespace

template <class Base>
int BrowserViewer<Base>::redrawingNow = 0;
template <class Base>
int BrowserViewer<Base>::jy_temp = 0;
template <class Base>
SoGLRenderAction *BrowserViewer<Base>::overdrawAction = nullptr;

template <class Base>
SbVec3f BrowserViewer<Base>::axisOf(const SbRotation &r, int row) {
  SbMatrix m;
  r.getValue(m);
  SbVec3f v(m[row][0], m[row][1], m[row][2]);
  v.normalize();
  return v;
}

template <class Base>
void BrowserViewer<Base>::constructCommon(SbBool walk, int pulse, float speed, const char *className, SbBool buildNow) {
  this->addVisibilityChangeCallback(visibilityChangeCB, this);
  this->setClassName(className);
  walkKind = walk;
  pulseMode = pulse;
  defaultSpeed = speed;
  mode = IDLE_MODE;
  altDown = ctrlDown = shiftDown = 0;
  leftEdge = rightEdge = topEdge = bottomEdge = 0;
  sensorAttached = 0;
  for (KeySym &k : heldKeys) k = NoSymbol;
  numHeldKeys = 0;
  clearTimeInEachPulseType();
  curvedHandCursor = flatHandCursor = pointingHandCursor = targetCursor = 0;
  cursorsDefined = 0;
  currentPart = NO_PART;
  animDuration = 0.0f;
  fromNear = toNear = fromFar = toFar = fromHeight = toHeight = fromFocal = toFocal = 0.0f;
  seekAnimating = 0;
  speedMultiplier = speed;
  noRedraw = 0;
  renderCountdown = 0;
  presentRender = 1;
  detail = RenderBudget::FULL_DETAIL;
  undrawable = renderEnded = motionEnded = testing = 0;
  fullDetailStalls = fullDetailGivenUp = fullDetailOwed = wholeShown = 0;
  finishing = nullptr;
  finishingShownDetail = RenderBudget::FULL_DETAIL;
  finishingShare = -1;
  worldShown = 0;
  finishingSpent = finishingTryStart = 0.0;
  finishingFirstAt = finishingFirstShare = -1.0;
  lowerDetailSensor = new SoIdleSensor(lowerDetailCB, this);
  fullDetailSensor = new SoIdleSensor(fullDetailCB, this);
  dashboardEnabled = TRUE;
  dashboardSwitch = nullptr;
  for (SoNode *&n : partNodes) n = nullptr;
  inputFocus = new SoXtInputFocus(EnterWindowMask | LeaveWindowMask);
  this->registerDevice(inputFocus);
  animationSensor = new SoFieldSensor(animationSensorCB, this);
  this->addStartCallback(motionStartedCB, this);
  this->addFinishCallback(motionEndedCB, this);
  if (buildNow) this->setBaseWidget(this->buildWidget(this->getParentWidget()));
  this->setViewing(FALSE);
  bboxAction = new SoGetBoundingBoxAction(SbViewportRegion());
}

template <class Base>
BrowserViewer<Base>::~BrowserViewer() {
  stopFinishing();
  if (dashboardSwitch != nullptr) {
    SoLocateHighlightSeparator::removePostOverdrawCB(redrawDashboardCB, this);
    dashboardSwitch->unref();
    dashboardSwitch = nullptr;
  }
  this->unregisterDevice(inputFocus);
  delete inputFocus;
  delete animationSensor;
  delete lowerDetailSensor;
  delete fullDetailSensor;
  delete bboxAction;
  Widget w = this->getBaseWidget();
  if (cursorsDefined && w != nullptr && XtDisplay(w) != nullptr) {
    Display *dpy = XtDisplay(w);
    for (Cursor c : {curvedHandCursor, flatHandCursor, pointingHandCursor, targetCursor})
      if (c != 0) XFreeCursor(dpy, c);
  }
}

// ---------------------------------------------------------------------------
// Modes

template <class Base>
void BrowserViewer<Base>::switchMode(int newMode) {
  if (newMode == mode) return;
  if (newMode != IDLE_MODE) WWWAnchor::turnOffCurrentHighlight();
  const int oldMode = mode;
  mode = newMode;
  waitingMotions.clear();
  if (!cursorsDefined) defineCursors();
  if (sensorAttached) {
    animationSensor->detach();
    sensorAttached = 0;
  }
  const SbBool redraw = (oldMode >= 1 && oldMode <= 3) || oldMode == pulseMode;
  this->setViewing(TRUE);
  this->setSeekMode(newMode == SEEK_MODE);
  this->setViewing(newMode != IDLE_MODE);
  if (newMode == IDLE_MODE) {
    releaseAllKeys();
    while (this->interactiveCount > 0) this->interactiveCountDec();
    if (!walkKind) seekAnimating = 0;
  }
  if (newMode == IDLE_MODE) setCursor(0);
  if (newMode == SEEK_MODE) setCursor(targetCursor);
  setUpMode(newMode);
  if (redraw && this->getSceneManager() != nullptr) this->getSceneManager()->scheduleRedraw();
}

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

template <class Base>
void BrowserViewer<Base>::setViewing(SbBool on) {
  if ((on != 0) == (this->isViewing() != 0)) return;
  Base::setViewing(on);
  if (!walkKind) stopAnimating();
}

template <class Base>
void BrowserViewer<Base>::defineCursors() {
  Widget w = this->getNormalWidget();
  if (w == nullptr) return;
  Display *dpy = XtDisplay(w);
  Window root = RootWindow(dpy, DefaultScreen(dpy));
  XColor red;
  red.red = 65535;
  red.green = red.blue = 0;
  red.flags = DoRed | DoGreen | DoBlue;
  struct {
    Cursor *cursor;
    const unsigned char *bits;
    unsigned x, y;
  } table[] = {{&curvedHandCursor, so_xt_curved_hand_bits, 13, 13},
               {&flatHandCursor, so_xt_flat_hand_bits, 12, 15},
               {&pointingHandCursor, so_xt_pointing_hand_bits, 13, 15},
               {&targetCursor, so_xt_target_bits, 11, 11}};
  for (auto &entry : table) {
    Pixmap pix = XCreateBitmapFromData(dpy, root, reinterpret_cast<const char *>(entry.bits), SO_XT_CURSOR_SIZE,
                                       SO_XT_CURSOR_SIZE);
    *entry.cursor = XCreatePixmapCursor(dpy, pix, pix, &red, &red, entry.x, entry.y);
    XFreePixmap(dpy, pix);
  }
  cursorsDefined = 1;
}

template <class Base>
void BrowserViewer<Base>::setCursor(Cursor c) {
  Widget w = this->getNormalWidget();
  if (w == nullptr || XtWindow(w) == 0) return;
  if (c == 0)
    XUndefineCursor(XtDisplay(w), XtWindow(w));
  else
    XDefineCursor(XtDisplay(w), XtWindow(w), c);
}

// ---------------------------------------------------------------------------
// Events

namespace {

// The time stamp of an event that has one, else 0.
Time timeOf(const XAnyEvent *event) {
  const XEvent *e = reinterpret_cast<const XEvent *>(event);
  switch (event->type) {
    case KeyPress:
    case KeyRelease:
      return e->xkey.time;
    case ButtonPress:
    case ButtonRelease:
      return e->xbutton.time;
    case MotionNotify:
      return e->xmotion.time;
    case EnterNotify:
    case LeaveNotify:
      return e->xcrossing.time;
    default:
      return 0;
  }
}

// Notes the time stamp of the event being handled while it is.
class HandledEventTime {
 public:
  HandledEventTime(Time &slot, Time t) : slot(slot), before(slot) { slot = t; }
  ~HandledEventTime() { slot = before; }
  HandledEventTime(const HandledEventTime &) = delete;
  HandledEventTime &operator=(const HandledEventTime &) = delete;

 private:
  Time &slot;
  const Time before;
};

}  // namespace

template <class Base>
void BrowserViewer<Base>::processEvent(XAnyEvent *event) {
  // The user acts: the picture being finished gives way.
  stopFinishing();
  const HandledEventTime handling(handledEventTime, timeOf(event));
  notePointer(event);
  switch (event->type) {
    case LeaveNotify:
      if (mode == pulseMode) {
        releaseAllKeys();
        return;
      }
      this->processCommonEvents(event);
      return;
    case EnterNotify: {
      // Repeats of a held key come as presses alone, for this client only;
      // the server's auto-repeat stays as the user set it.
      Bool supported = False;
      XkbSetDetectableAutoRepeat(event->display, True, &supported);
      this->processCommonEvents(event);
      return;
    }
    case KeyPress: {
      if (!walkKind && mode != SEEK_MODE) stopAnimating();
      XKeyEvent *ke = reinterpret_cast<XKeyEvent *>(event);
      readModifiers(ke->state);
      KeySym key = XLookupKeysym(ke, 0);
      switch (key) {
        case XK_Escape:
          this->invokeAppCB(event);
          return;
        case XK_Left:
        case XK_Up:
        case XK_Right:
        case XK_Down:
          arrowKeyPress(key);
          return;
        case XK_Shift_L:
        case XK_Shift_R:
          shiftDown = 1;
          if (altDown && mode == IDLE_MODE) switchMode(SEEK_MODE);
          return;
        case XK_Alt_L:
        case XK_Alt_R:
          altDown = 1;
          if (shiftDown && mode == IDLE_MODE) switchMode(SEEK_MODE);
          return;
        case XK_Control_L:
        case XK_Control_R:
          ctrlDown = 1;
          return;
        default:
          this->processCommonEvents(event);
          return;
      }
    }
    case KeyRelease: {
      XKeyEvent *ke = reinterpret_cast<XKeyEvent *>(event);
      readModifiers(ke->state);
      KeySym key = XLookupKeysym(ke, 0);
      switch (key) {
        case XK_Left:
        case XK_Up:
        case XK_Right:
        case XK_Down:
          arrowKeyRelease(key);
          return;
        case XK_Shift_L:
        case XK_Shift_R:
          shiftDown = 0;
          if (altDown && mode == SEEK_MODE && this->interactiveCount == 0) switchMode(IDLE_MODE);
          return;
        case XK_Alt_L:
        case XK_Alt_R:
          altDown = 0;
          if (shiftDown && mode == SEEK_MODE && this->interactiveCount == 0) switchMode(IDLE_MODE);
          return;
        case XK_Control_L:
        case XK_Control_R:
          ctrlDown = 0;
          return;
        default:
          this->processCommonEvents(event);
          return;
      }
    }
    case ButtonPress: {
      XButtonEvent *be = reinterpret_cast<XButtonEvent *>(event);
      initLocator(be->x, be->y, be->x_root, be->y_root);
      takeOwedStep(be->time);
      placeStamp = be->time;
      const SbBool b1 = be->button == Button1 || (be->state & Button1Mask) != 0;
      const SbBool b2 = be->button == Button2 || (be->state & Button2Mask) != 0;
      if (!b1 && !b2) {
        this->processCommonEvents(event);
        return;
      }
      const int wasAnimating = isAnimating();
      if (!walkKind && mode != SEEK_MODE) stopAnimating();
      readModifiers(be->state);
      const int part = b1 ? getDashboardPartUnderMouse(SbVec2s(static_cast<short>(be->x), static_cast<short>(be->y)))
                          : static_cast<int>(NO_PART);
      currentPart = part;
      // A plain press ends the walk viewer's flight too: it is for the
      // scene where the pointer is.
      if (walkKind && mode == ANIMATE_MODE && part == NO_PART && !(altDown || ctrlDown || shiftDown))
        switchMode(IDLE_MODE);
      if (part == PAN_PART && mode == 2) return;
      if (mode == SEEK_MODE && part != NO_PART) {
        switchMode(IDLE_MODE);
        if (part == SEEK_PART) return;
      }
      if (!(altDown || ctrlDown || shiftDown || part != NO_PART || mode == SEEK_MODE || mode == ANIMATE_MODE)) {
        // The world moved under the pointer until the press stopped it:
        // what is there now is lit first, and the release follows it.
        if (wasAnimating && !isAnimating()) locateAt(be->x, be->y, be->state, be->time);
        this->processCommonEvents(event);
        return;
      }
      if (part == OTHER_PART) return;
      if (!(part == SEEK_PART || mode == SEEK_MODE || mode == ANIMATE_MODE)) this->interactiveCountInc();
      if (mode == SEEK_MODE && part == NO_PART) {
        changePickabilityAndSeekToPoint(getLocator());
        this->processCommonEvents(event);
        return;
      }
      if (part == KNOB_PART || (ctrlDown && altDown && b1) || (altDown && b1 && b2)) {
        switchMode(3);
      } else if (part == STICK_PART || (altDown && b1)) {
        switchMode(1);
      } else if (part == PAN_PART || (ctrlDown && b1) || (altDown && b2)) {
        switchMode(2);
        SbVec2f s;
        if (part == PAN_PART && projectDashboardTranslation(dashboardNames().panTransform, s)) {
          const SbVec2s size = windowSize();
          anchor = SbVec2s(static_cast<short>(size[0] * s[0]), static_cast<short>(size[1] * s[1]));
        }
      } else if (part == SEEK_PART) {
        switchMode(SEEK_MODE);
      }
      this->processCommonEvents(event);
      return;
    }
    case ButtonRelease: {
      if (mode == IDLE_MODE) {
        this->processCommonEvents(event);
        return;
      }
      XButtonEvent *be = reinterpret_cast<XButtonEvent *>(event);
      initLocator(be->x, be->y, be->x_root, be->y_root);
      if (be->button != Button1 && be->button != Button2) return;
      const SbBool b1held = be->button != Button1 && (be->state & Button1Mask) != 0;
      const SbBool b2held = be->button != Button2 && (be->state & Button2Mask) != 0;
      readModifiers(be->state);
      // What the drag moved up to here takes effect before it ends.
      takeOwedStep(be->time);
      if (walkKind) resetDashboard(TRUE);
      if ((ctrlDown && altDown && b1held) || (altDown && b1held && b2held))
        switchMode(3);
      else if (altDown && b1held)
        switchMode(1);
      else if ((ctrlDown && b1held) || (altDown && b2held))
        switchMode(2);
      else if (!walkKind && !ctrlDown && !shiftDown && !b1held && !b2held && mode == 1)
        releaseRotation(be->time);
      else if (mode >= 1 && mode <= 3)
        switchMode(IDLE_MODE);
      if (walkKind) {
        if (mode != SEEK_MODE && mode != ANIMATE_MODE) this->interactiveCountDec();
      } else {
        resetDashboard(FALSE);
      }
      return;
    }
    case MotionNotify: {
      XMotionEvent *me = reinterpret_cast<XMotionEvent *>(event);
      readModifiers(me->state);
      motionSeen(me->time);
      stepToMotion(me);
      initLocator(me->x, me->y, me->x_root, me->y_root);
      placeStamp = me->time;
      if (mode == IDLE_MODE) {
        locate(me);
        return;
      }
      motionInMode(me);
      return;
    }
    default:
      this->processCommonEvents(event);
      return;
  }
}

template <class Base>
void BrowserViewer<Base>::locate(XMotionEvent *event) {
  if (ctrlDown || altDown) {
    WWWAnchor::turnOffCurrentHighlight();
    return;
  }
  const int part = getDashboardPartUnderMouse(SbVec2s(static_cast<short>(event->x), static_cast<short>(event->y)));
  if (!walkKind) currentPart = part;
  if (part != NO_PART) {
    WWWAnchor::turnOffCurrentHighlight();
    return;
  }
  this->processCommonEvents(reinterpret_cast<XAnyEvent *>(event));
}

template <class Base>
void BrowserViewer<Base>::locateAt(int x, int y, unsigned int state, Time t) {
  Widget w = this->getNormalWidget();
  if (w == nullptr || XtWindow(w) == 0) return;
  XMotionEvent me;
  memset(&me, 0, sizeof me);
  me.type = MotionNotify;
  me.display = XtDisplay(w);
  me.window = XtWindow(w);
  me.root = RootWindowOfScreen(XtScreen(w));
  me.x = x;
  me.y = y;
  me.state = state;
  me.time = t;
  me.same_screen = True;
  locate(&me);
}

template <class Base>
void BrowserViewer<Base>::notePointer(const XAnyEvent *event) {
  const XEvent *e = reinterpret_cast<const XEvent *>(event);
  switch (event->type) {
    case MotionNotify:
      pointerX = e->xmotion.x;
      pointerY = e->xmotion.y;
      pointerInside = 1;
      return;
    case ButtonPress:
    case ButtonRelease:
      pointerX = e->xbutton.x;
      pointerY = e->xbutton.y;
      return;
    case EnterNotify:
      pointerX = e->xcrossing.x;
      pointerY = e->xcrossing.y;
      pointerInside = 1;
      return;
    case LeaveNotify:
      // A grab of the pointer (a menu's, a window manager's around a
      // click) leaves it where it is.
      if (e->xcrossing.mode != NotifyGrab) pointerInside = 0;
      return;
    default:
      return;
  }
}

// ---------------------------------------------------------------------------
// Locator

template <class Base>
void BrowserViewer<Base>::readModifiers(unsigned int state) {
  shiftDown = (state & ShiftMask) != 0;
  ctrlDown = (state & ControlMask) != 0;
  altDown = (state & Mod1Mask) != 0;
}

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
// Camera flights and seeking

template <class Base>
void BrowserViewer<Base>::animateToCamera(SoCamera *from, SoCamera *to, float seconds) {
  SoCamera *cam = this->camera;
  if (to == nullptr || from == nullptr || cam == nullptr || to->getTypeId() != cam->getTypeId() ||
      from->getTypeId() != to->getTypeId() || (walkKind && seconds <= 1.0f / 60.0f) || !(seconds == seconds)) {
    this->setCamera(to);
    return;
  }
  prepareFlight(to);
  Base::setCamera(to);
  animStart = SbTime::getTimeOfDay();
  animDuration = seconds;
  this->seekFromPosition = from->position.getValue();
  this->seekFromOrientation = from->orientation.getValue();
  fromNear = from->nearDistance.getValue();
  fromFar = from->farDistance.getValue();
  fromFocal = from->focalDistance.getValue();
  fromHeight = this->getCameraHeight(from);
  this->seekToPosition = to->position.getValue();
  this->seekToOrientation = to->orientation.getValue();
  toNear = to->nearDistance.getValue();
  toFar = to->farDistance.getValue();
  toFocal = to->focalDistance.getValue();
  toHeight = this->getCameraHeight(to);
  cam = this->camera;
  if (cam != nullptr) {
    cam->position = this->seekFromPosition;
    cam->orientation = this->seekFromOrientation;
    cam->nearDistance = fromNear;
    cam->farDistance = fromFar;
    if (!walkKind) cam->focalDistance = fromFocal;
    this->setCameraHeight(cam, fromHeight);
  }
  switchMode(ANIMATE_MODE);
  this->interactiveCountInc();
}

template <class Base>
void BrowserViewer<Base>::interpolateCameraAnimation(float t) {
  SoCamera *cam = this->camera;
  if (cam == nullptr) return;
  const float s = eased(t);
  cam->orientation = SbRotation::slerp(this->seekFromOrientation, this->seekToOrientation, s);
  levelCamera();
  cam->position = this->seekFromPosition + (this->seekToPosition - this->seekFromPosition) * s;
  cam->nearDistance = fromNear + (toNear - fromNear) * s;
  cam->farDistance = fromFar + (toFar - fromFar) * s;
  if (!walkKind) cam->focalDistance = fromFocal + (toFocal - fromFocal) * s;
  this->setCameraHeight(cam, fromHeight + (toHeight - fromHeight) * s);
}

template <class Base>
int BrowserViewer<Base>::isAnimating() {
  return mode == ANIMATE_MODE || (!walkKind && mode == 7) || seekAnimating;
}

template <class Base>
void BrowserViewer<Base>::stopAnimating() {
  if (isAnimating()) switchMode(IDLE_MODE);
}

template <class Base>
int BrowserViewer<Base>::isMoving() {
  return sensorAttached || seekAnimating;
}

template <class Base>
SbBool BrowserViewer<Base>::changePickabilityAndSeekToPoint(const SbVec2s &p) {
  const int savedForce = VrmlSeparator::forcePickTraversal;
  VrmlSeparator::forcePickTraversal = 1;
  showDashboard(FALSE);
  SbBool ok = this->seekToPoint(p);
  if (!walkKind && !ok && !(shiftDown && numHeldKeys == 0)) this->setViewing(FALSE);
  showDashboard(TRUE);
  VrmlSeparator::forcePickTraversal = savedForce;
  return ok;
}

template <class Base>
void BrowserViewer<Base>::interpolateSeekAnimation(float t) {
  SoCamera *cam = this->camera;
  if (cam == nullptr) return;
  seekAnimating = 1;
  if (this->seekStarting) {
    this->seekFromPosition = cam->position.getValue();
    this->seekFromOrientation = cam->orientation.getValue();
    if (!walkKind) fromFocal = cam->focalDistance.getValue();
    float d = this->seekDistance;
    if (this->seekDistanceIsPercentage)
      d = (this->seekPoint - cam->position.getValue()).length() * this->seekDistance / 100.0f;
    if (this->seekToPointMode) {
      const SbVec3f v = -axisOf(this->seekFromOrientation, 2);
      const SbVec3f target = this->seekPoint - cam->position.getValue();
      this->seekToOrientation =
          target.length() > 0.0f ? this->seekFromOrientation * SbRotation(v, target) : this->seekFromOrientation;
      if (walkKind) {
        cam->orientation = this->seekToOrientation;
        levelCamera();
        this->seekToOrientation = cam->orientation.getValue();
      }
    } else {
      this->seekToOrientation = this->seekFromOrientation;
    }
    this->seekToPosition = this->seekPoint + axisOf(this->seekToOrientation, 2) * d;
    if (!walkKind) toFocal = (this->seekToPosition - this->seekPoint).length();
    this->seekStarting = FALSE;
  }
  const float s = eased(t);
  cam->orientation = SbRotation::slerp(this->seekFromOrientation, this->seekToOrientation, s);
  cam->position = this->seekFromPosition + (this->seekToPosition - this->seekFromPosition) * s;
  if (!walkKind) cam->focalDistance = fromFocal + (toFocal - fromFocal) * s;
  if (t >= 1.0f) {
    seekAnimating = 0;
    switchMode(IDLE_MODE);
    if (shiftDown && altDown) switchMode(SEEK_MODE);
    if (walkKind) this->interactiveCountDec();
  }
  doCameraAnimation();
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

template <class Base>
void BrowserViewer<Base>::viewAll() {
  if (!walkKind) stopAnimating();
  showDashboard(FALSE);
  Base::viewAll();
  showDashboard(TRUE);
}

template <class Base>
void BrowserViewer<Base>::setSceneGraph(SoNode *newScene) {
  // The world is measured without the dashboard, which stays the last
  // child of the viewer's root, after the world.
  stopFinishing();
  showDashboard(FALSE);
  Base::setSceneGraph(newScene);
  if (dashboardSwitch != nullptr && this->viewerRoot->findChild(dashboardSwitch) >= 0) {
    dashboardSwitch->ref();
    this->viewerRoot->removeChild(dashboardSwitch);
    this->viewerRoot->addChild(dashboardSwitch);
    dashboardSwitch->unref();
  }
  showDashboard(TRUE);
}

// ---------------------------------------------------------------------------
// Redraw

namespace {
// Makes the widget's normal context current on its window; FALSE when it
// has none yet.
template <class V>
SbBool makeNormalCurrent(V *v) {
  Widget w = v->getNormalWidget();
  if (w == nullptr || XtWindow(w) == 0 || v->getNormalContext() == nullptr) return FALSE;
  return glXMakeCurrent(XtDisplay(w), XtWindow(w), v->getNormalContext());
}
}  // namespace

template <class Base>
void BrowserViewer<Base>::redraw() {
  if (noRedraw) return;
  // A redraw asked for while one is drawing is dropped; one asked for
  // while a picture at rest is finished ends that first.
  if (finishing != nullptr && SideStack::current() != finishing) stopFinishing();
  if (redrawingNow) return;
  redrawingNow = 1;
  if (renderCountdown > 0) {
    if (!this->isVisible() || !makeNormalCurrent(this)) {
      redrawingNow = 0;
      return;
    }
    worldShown = 0;
    movedSinceWhole = 0;
    detail = RenderBudget::FULL_DETAIL;
    undrawable = 0;
    renderEnded = 0;
    wholeShown = fullDetailOwed = 0;
    startFullDetailTries();
    // The first frames of a world, one after the other; X events that
    // wait (a request, the user) go first between them, the frames left
    // following from the loop.
    SoSceneManager *manager = this->getSceneManager();
    const int frames = renderCountdown;
    int drawn = 0;
    for (; drawn < frames - 1 && !renderEnded && (drawn == 0 || manager == nullptr || !eventsWait()); drawn++) {
      actualRedraw();
      const int showFirst = showsFirstRender;
      showsFirstRender = 0;
      if (showFirst && !renderEnded && this->isDoubleBuffer()) {
        // Nothing of a world is on the screen: the whole first render is
        // the first picture; the frames owed after it are the one shown at
        // rest (which records the render caches).
        glXSwapBuffers(SoXt::getDisplay(), this->getNormalWindow());
        firstRenderShown = 1;
        pictureShown();
        drawn = frames - 1;
        break;
      }
    }
    redrawingNow = 0;
    if (!renderEnded && drawn < frames - 1) {
      renderCountdown = frames - drawn;
      manager->scheduleRedraw();
      return;
    }
    renderCountdown = 0;
    if (renderEnded) {
      // The world left is not shown under the new one meanwhile.
      clearToBackground();
      lowerDetail();
    } else if (manager != nullptr && eventsWait())
      manager->scheduleRedraw();
    else
      redraw();
    return;
  }
  if (presentRender) {
    presentFrame();
  } else {
    if (!this->isVisible() || !makeNormalCurrent(this)) {
      redrawingNow = 0;
      return;
    }
    actualRedraw();
    updateRealTime();
  }
  redrawingNow = 0;
  // The pointer's motions that came meanwhile, before the toolkit merges
  // them.
  noteWaitingMotions();
}

template <class Base>
void BrowserViewer<Base>::redrawOverlay() {
  GLXContext ctx = glXGetCurrentContext();
  GLXDrawable drawable = glXGetCurrentDrawable();
  Base::redrawOverlay();
  if (ctx != nullptr && glXGetCurrentContext() != ctx) glXMakeCurrent(SoXt::getDisplay(), drawable, ctx);
}

template <class Base>
void BrowserViewer<Base>::doTestRender() {
  testing = 1;
  presentRender = 0;
  this->interactiveCountInc();
  SoLocateHighlightSeparator::disableHighlight = 1;
  redraw();
  presentRender = 1;
  this->interactiveCountDec();
  SoLocateHighlightSeparator::disableHighlight = 0;
  testing = 0;
}

template <class Base>
void BrowserViewer<Base>::actualRedraw() {
  if (dashboardSwitch != nullptr) showDashboard(FALSE);
  adjustClippingPlanes();
  if (dashboardSwitch != nullptr) showDashboard(TRUE);
  const SbBool autoClip = this->isAutoClipping();
  setAutoClippingNoRedraw(FALSE);
  RenderBudget::setDetail(detail);
  SbBool ranOut = FALSE;
  try {
    Base::actualRedraw();
  } catch (const std::bad_alloc &) {
    ranOut = TRUE;
  }
  renderEnded = ranOut || this->getGLRenderAction()->hasTerminated();
  if (ranOut) {
    // Memory ran out while the world was drawn: the render counts as ended
    // (the world is drawn again at lower detail), its render caches go to
    // give their memory back, and the user is told.
    SoGLRenderCache::dropBelow(SoGLRenderCache::MAX_VALUE + 1, this->getGLRenderAction()->getState());
    RenderBudget::memoryRanOut();
  }
  if (jy_temp) {
    glPopAttrib();
    jy_temp = 0;
  }
  setAutoClippingNoRedraw(autoClip);
}

template <class Base>
SbBool BrowserViewer<Base>::isInteracting() {
  return this->interactiveCount > 0 || isMoving();
}

namespace {
// The events that came while the loop was drawing go first: this pass of
// the idle queue may have begun before they did. TRUE when the sensor was
// scheduled again for after them.
SbBool afterEvents(SoSensor *sensor) {
  if (!eventsWait()) return FALSE;
  static_cast<SoIdleSensor *>(sensor)->schedule();
  return TRUE;
}
}  // namespace

template <class Base>
void BrowserViewer<Base>::lowerDetailCB(void *viewer, SoSensor *sensor) {
  if (!afterEvents(sensor)) static_cast<BrowserViewer<Base> *>(viewer)->redraw();
}

template <class Base>
void BrowserViewer<Base>::fullDetailCB(void *viewer, SoSensor *sensor) {
  if (!afterEvents(sensor)) static_cast<BrowserViewer<Base> *>(viewer)->tryFullDetail();
}

template <class Base>
void BrowserViewer<Base>::motionStartedCB(void *viewer, SoXtViewer *) {
  BrowserViewer<Base> *v = static_cast<BrowserViewer<Base> *>(viewer);
  if (!v->testing) v->movedSinceWhole = 1;
}

template <class Base>
void BrowserViewer<Base>::motionEndedCB(void *viewer, SoXtViewer *) {
  BrowserViewer<Base> *v = static_cast<BrowserViewer<Base> *>(viewer);
  // A test render's count of interactions is no motion of the user.
  if (!v->testing) v->motionEnded = 1;
}

template <class Base>
void BrowserViewer<Base>::presentFrame() {
  // Any picture shown now serves a redraw at lower detail asked for before.
  lowerDetailSensor->unschedule();
  // Full detail is tried again at once when the user has stopped moving.
  // Any other change (a step of a motion, an arriving inline, an
  // animation) draws at the detail drawn at last, and a world that could
  // not be drawn stays so; at rest, the renders at full detail from the
  // loop go on.
  if (motionEnded && !isInteracting()) {
    motionEnded = 0;
    undrawable = 0;
    detail = RenderBudget::FULL_DETAIL;
    startFullDetailTries();
  }
  if (undrawable) {
    if (keepsLastPicture())
      keepLastPicture();
    else
      showBackground();
  } else {
    renderEnded = 0;
    Base::redraw();
    if (!renderEnded) {
      SoLocateHighlightSeparator::redrawCurrentHighlight();
      pictureShown();
    } else if (detail == RenderBudget::FULL_DETAIL && !isInteracting() && this->isDoubleBuffer() && worldShown) {
      // At rest, the picture on show stays while the whole one is
      // finished over turns from the loop, going on from what this
      // render kept; a motion that follows draws at the detail shown.
      detail = finishingShownDetail;
      fullDetailOwed = 1;
      fullDetailGivenUp = 0;
      scheduleFullDetailTry();
    } else {
      lowerDetail();
    }
  }
  updateRealTime();
}

template <class Base>
void BrowserViewer<Base>::lowerDetail() {
  // Full detail that no longer fits (a new world, one that grew, the
  // user stopped where it draws more) is tried again from the loop, each
  // try to get further than this render did.
  if (detail == RenderBudget::FULL_DETAIL && !fullDetailOwed) {
    startFullDetailTries();
    RenderBudget::markLastEnded();
  }
  fullDetailOwed = 0;
  if (detail < RenderBudget::LOWEST_DETAIL) {
    detail++;
    lowerDetailSensor->schedule();
    return;
  }
  undrawable = 1;
  if (keepsLastPicture())
    keepLastPicture();
  else
    showBackground();
}

template <class Base>
SbBool BrowserViewer<Base>::keepsLastPicture() {
  // A motion frame over a picture of the world on show, in a window drawn
  // through a back buffer: the front one still holds that picture.
  return isInteracting() && worldShown && !testing && this->isDoubleBuffer();
}

template <class Base>
void BrowserViewer<Base>::keepLastPicture() {
  // Nothing of the world could be drawn for this frame: the last picture
  // stays on the screen (better than an empty view), no longer the whole
  // world as it is seen now, and the message line says why.
  wholeShown = 0;
  fullDetailOwed = 0;
  RenderBudget::shown(detail, FALSE, movedSinceWhole);
}

template <class Base>
void BrowserViewer<Base>::pictureShown() {
  worldShown = 1;
  finishingShownDetail = detail;
  wholeShown = !undrawable && detail == RenderBudget::FULL_DETAIL;
  if (wholeShown) movedSinceWhole = 0;
  fullDetailOwed = 0;
  RenderBudget::shown(detail, !undrawable, movedSinceWhole);
  if (!wholeShown) scheduleFullDetailTry();
}

template <class Base>
void BrowserViewer<Base>::startFullDetailTries() {
  // A picture given up is no longer (the message line follows).
  if (fullDetailGivenUp && finishing == nullptr) RenderBudget::drawing(-1.0);
  fullDetailStalls = 0;
  fullDetailGivenUp = 0;
  finishingSpent = finishingTryStart = 0.0;
  finishingFirstAt = finishingFirstShare = -1.0;
}

template <class Base>
void BrowserViewer<Base>::fullDetailEnded() {
  if (RenderBudget::lastEndedFurther())
    fullDetailStalls = 0;
  else if (++fullDetailStalls >= 2)
    fullDetailGivenUp = 1;
}

template <class Base>
void BrowserViewer<Base>::scheduleFullDetailTry() {
  if (!fullDetailGivenUp && !testing && !isInteracting()) fullDetailSensor->schedule();
}

template <class Base>
void BrowserViewer<Base>::tryFullDetail() {
  if (finishing != nullptr) {
    finishSlice();
    return;
  }
  if (redrawingNow || fullDetailGivenUp || isInteracting() || renderCountdown > 0) return;
  if (wholeShown && !fullDetailOwed) return;
  if (!this->isVisible() || !makeNormalCurrent(this)) return;
  if (this->isDoubleBuffer()) {
    finishSlice();
    return;
  }
  redrawingNow = 1;
  const int shownDetail = detail;
  detail = RenderBudget::FULL_DETAIL;
  renderEnded = 0;
  // Not shown unless it finishes: an ended render leaves the window as
  // it was. Nobody waits for it: it gives way to the user's events.
  RenderBudget::setGivingWay(TRUE);
  Base::redraw();
  RenderBudget::setGivingWay(FALSE);
  if (!renderEnded) {
    undrawable = 0;
    SoLocateHighlightSeparator::redrawCurrentHighlight();
    pictureShown();
    updateRealTime();
    redrawingNow = 0;
    return;
  }
  detail = shownDetail;
  // Ended for an event, it goes on (from what it kept) once the event is
  // handled; one that got no further counts as the budget's would.
  fullDetailEnded();
  redrawingNow = 0;
  if (fullDetailGivenUp && fullDetailOwed) {
    // The whole picture on show is out of date, and full detail does not
    // come: the world is drawn at lower detail.
    lowerDetail();
    return;
  }
  // A window drawn into directly shows what the ended render drew: the
  // picture is drawn again (and the next try scheduled with it).
  if (!this->isDoubleBuffer()) {
    redraw();
    return;
  }
  scheduleFullDetailTry();
}

template <class Base>
void BrowserViewer<Base>::finishBody(void *viewer) {
  BrowserViewer<Base> *v = static_cast<BrowserViewer<Base> *>(viewer);
  v->Base::redraw();
}

template <class Base>
void BrowserViewer<Base>::finishSlice() {
  if (finishing == nullptr) {
    finishing = new SideStack(finishBody, this);
    if (!finishing->hasStack()) {
      // Without a stack of its own the render would hold the loop to its
      // end: the world rests at the detail shown.
      delete finishing;
      finishing = nullptr;
      fullDetailGivenUp = 1;
      return;
    }
    finishingShare = -1;
    finishingTryStart = finishingSpent;
    finishingFirstAt = -1.0;
    RenderBudget::noteFinishedShare(0.0);
    // An inline's world waits while the picture is finished: attaching
    // it would change a group the paused render is inside of.
    WWWInline::deferAddingDataToScene(TRUE);
  }
  if (redrawingNow || isInteracting() || !this->isVisible() || !makeNormalCurrent(this)) return;
  if (WWWInline::getNumDeferred() > 0) {
    // An inline's world came: the picture starts again with it, with a
    // whole allowance.
    worldArrived();
    return;
  }
  SoSceneManager *manager = this->getSceneManager();
  const SbBool redrawOwed = manager != nullptr && manager->isRedrawScheduled();
  redrawingNow = 1;
  detail = RenderBudget::FULL_DETAIL;
  renderEnded = 0;
  RenderBudget::setFinishing(TRUE);
  RenderBudget::startSlice();
  const double sliceStart = RenderBudget::clockSeconds();
  finishing->resume();
  finishingSpent += RenderBudget::clockSeconds() - sliceStart;
  RenderBudget::setFinishing(FALSE);
  redrawingNow = 0;
  // What the render changed itself (its clipping planes, the dashboard
  // around the world) it draws.
  if (!redrawOwed && manager != nullptr) manager->unscheduleRedraw();
  // Past the cap, or bound to pass it many times over (at the pace this
  // try has gone through the world since its first pause, what is left
  // would take that long): the picture on show stays, and says why.
  const double trySpent = finishingSpent - finishingTryStart;
  const double share = RenderBudget::getFinishedShare();
  SbBool hopeless = FALSE;
  if (finishingFirstAt < 0.0) {
    finishingFirstAt = trySpent;
    finishingFirstShare = share;
  } else if (trySpent >= WorldBudgets::kRestingPictureJudgedAfter && share > finishingFirstShare) {
    const double pace = (share - finishingFirstShare) / (trySpent - finishingFirstAt);
    hopeless = trySpent + (1.0 - share) / pace > WorldBudgets::kRestingPictureHopeless;
  }
  if (!finishing->hasEnded() && (finishingSpent >= WorldBudgets::kRestingPictureSeconds || hopeless)) {
    fullDetailGivenUp = 1;
    stopFinishing();
    RenderBudget::drawing(RenderBudget::DRAWING_CAPPED);
    return;
  }
  if (!finishing->hasEnded()) {
    detail = finishingShownDetail;
    const int share = static_cast<int>(RenderBudget::getFinishedShare() * 100.0);
    if (share != finishingShare) {
      finishingShare = share;
      RenderBudget::drawing(share / 100.0);
    }
    fullDetailSensor->schedule();
    return;
  }
  endFinishing();
  if (renderEnded) {
    detail = finishingShownDetail;
    return;
  }
  undrawable = 0;
  SoLocateHighlightSeparator::redrawCurrentHighlight();
  pictureShown();
  updateRealTime();
}

template <class Base>
void BrowserViewer<Base>::endFinishing() {
  delete finishing;
  finishing = nullptr;
  finishingShare = -1;
  RenderBudget::drawing(-1.0);
  WWWInline::deferAddingDataToScene(FALSE);
}

template <class Base>
void BrowserViewer<Base>::worldArrived() {
  if (fullDetailGivenUp) return;
  // The try under way ends (what it finished stays for the next); the next
  // is counted from nothing.
  if (finishing != nullptr && SideStack::current() != finishing) stopFinishing();
  finishingSpent = finishingTryStart = 0.0;
  finishingFirstAt = finishingFirstShare = -1.0;
  fullDetailStalls = 0;
}

template <class Base>
void BrowserViewer<Base>::freeWaitingLists() {
  if (redrawingNow || finishing != nullptr) return;
  // The context current before stays so.
  GLXContext ctx = glXGetCurrentContext();
  GLXDrawable drawable = glXGetCurrentDrawable();
  if (!makeNormalCurrent(this)) return;
  SoGLCacheContextElement::freeWaitingLists(static_cast<int>(this->getGLRenderAction()->getCacheContext()));
  if (ctx != nullptr && ctx != this->getNormalContext()) glXMakeCurrent(SoXt::getDisplay(), drawable, ctx);
}

template <class Base>
void BrowserViewer<Base>::stopFinishing() {
  if (finishing == nullptr || SideStack::current() == finishing) return;
  if (finishing->isStarted()) {
    // Resumed only to end: its abort callback answers ABORT at once.
    const int was = redrawingNow;
    redrawingNow = 1;
    makeNormalCurrent(this);
    RenderBudget::setFinishing(TRUE);
    RenderBudget::setStopping(TRUE);
    while (!finishing->hasEnded()) finishing->resume();
    RenderBudget::setStopping(FALSE);
    RenderBudget::setFinishing(FALSE);
    redrawingNow = was;
  }
  detail = finishingShownDetail;
  endFinishing();
  // Asked for again at rest.
  if (!wholeShown || fullDetailOwed) scheduleFullDetailTry();
}

template <class Base>
void BrowserViewer<Base>::showBackground() {
  pictureShown();
  clearToBackground();
}

template <class Base>
void BrowserViewer<Base>::clearToBackground() {
  if (!this->isVisible() || !makeNormalCurrent(this)) return;
  const SbColor &c = this->getBackgroundColor();
  glClearColor(c[0], c[1], c[2], 0.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (this->isDoubleBuffer())
    glXSwapBuffers(XtDisplay(this->getNormalWidget()), XtWindow(this->getNormalWidget()));
  else
    glFlush();
  redrawDashboardCB(this, nullptr);
}

template <class Base>
void BrowserViewer<Base>::setAutoClippingNoRedraw(int on) {
  noRedraw = 1;
  this->setAutoClipping(on);
  noRedraw = 0;
}

template <class Base>
void BrowserViewer<Base>::adjustClippingPlanes() {
  this->fitClippingPlanes(bboxAction, 0.0001f);
}

// ---------------------------------------------------------------------------
// Dashboard

template <class Base>
void BrowserViewer<Base>::showDashboard(SbBool on) {
  if (dashboardSwitch == nullptr) return;
  const int which = on ? SoSwitch::SO_SWITCH_ALL : SoSwitch::SO_SWITCH_NONE;
  if (dashboardSwitch->whichChild.getValue() != which) dashboardSwitch->whichChild = which;
}

template <class Base>
void BrowserViewer<Base>::setDashboardEnabled(int on) {
  on = on ? TRUE : FALSE;
  if (on == (isDashboardEnabled() ? TRUE : FALSE)) return;
  dashboardEnabled = on;
  if (!on && dashboardSwitch != nullptr && this->viewerRoot->findChild(dashboardSwitch) >= 0)
    this->viewerRoot->removeChild(dashboardSwitch);
  buildDashboard();
  if (on && dashboardSwitch != nullptr) {
    dashboardSwitch->whichChild = SoSwitch::SO_SWITCH_ALL;
    if (this->viewerRoot != nullptr) this->viewerRoot->addChild(dashboardSwitch);
  }
}

template <class Base>
void BrowserViewer<Base>::buildDashboard() {
  if (dashboardSwitch != nullptr) {
    dashboardSwitch->unref();
    SoLocateHighlightSeparator::removePostOverdrawCB(redrawDashboardCB, this);
    dashboardSwitch = nullptr;
    for (SoNode *&n : partNodes) n = nullptr;
    forgetDashboardNodes();
  }
  if (!isDashboardEnabled()) return;
  dashboardSwitch = new SoSwitch(3);
  dashboardSwitch->ref();
  dashboardSwitch->whichChild = SoSwitch::SO_SWITCH_ALL;
  SoCallback *before = new SoCallback;
  before->setCallback(drawAlwaysDepthFunctionCB, nullptr);
  dashboardSwitch->addChild(before);

  const DashboardNames &names = dashboardNames();
  SoSeparator *scene = nullptr;
  if (getenv("DASHBOARD_FILE") != nullptr) {
    FILE *f = fopen(names.fileName, "r");
    if (f != nullptr) {
      fclose(f);
      SoInput in;
      if (in.openFile(names.fileName, FALSE)) scene = SoDB::readAll(&in);
    }
  }
  // A file that yields no scene gives way to the built-in one.
  if (scene != nullptr && scene->getNumChildren() == 0) {
    scene->ref();
    scene->unref();
    scene = nullptr;
  }
  if (scene == nullptr) {
    SoInput in;
    const char *builtIn = names.builtIn();
    in.setBuffer(builtIn, strlen(builtIn));
    scene = SoDB::readAll(&in);
  }
  if (scene == nullptr) scene = new SoSeparator;
  scene->setName("dashRoot");
  dashboardSwitch->addChild(scene);
  SoCallback *after = new SoCallback;
  after->setCallback(restoreDepthFunctionCB, nullptr);
  dashboardSwitch->addChild(after);

  makeSubgraphSepsPickable(dashboardSwitch, TRUE);
  const char *parts[4] = {names.knob, names.stick, names.pan, names.seek};
  for (int i = 0; i < 4; i++) partNodes[i] = dashboardNode(parts[i]);
  findDashboardNodes();
  SoLocateHighlightSeparator::addPostOverdrawCB(redrawDashboardCB, this);
}

template <class Base>
SoNode *BrowserViewer<Base>::dashboardNode(const char *name) {
  if (dashboardSwitch == nullptr || name == nullptr) return nullptr;
  SoSearchAction sa;
  sa.setName(SbName(name));
  sa.setFind(SoSearchAction::NAME);
  sa.setInterest(SoSearchAction::INTEREST_FIRST);
  sa.setSearchingAll(TRUE);
  sa.apply(dashboardSwitch);
  SoPath *p = sa.getPath();
  return p != nullptr ? p->getTail() : nullptr;
}

template <class Base>
void BrowserViewer<Base>::makeSubgraphSepsPickable(SoNode *node, int on) {
  SoSearchAction sa;
  sa.setType(VrmlSeparator::getClassTypeId(), TRUE);
  sa.setInterest(SoSearchAction::INTEREST_ALL);
  sa.setSearchingAll(TRUE);
  sa.apply(node);
  const SoPathList &paths = sa.getPaths();
  for (int i = 0; i < paths.getLength(); i++) static_cast<VrmlSeparator *>(paths[i]->getTail())->pickable = on;
}

template <class Base>
int BrowserViewer<Base>::getDashboardPartUnderMouse(const SbVec2s &p) {
  if (dashboardSwitch == nullptr || !isDashboardEnabled()) return NO_PART;
  const SbVec2s size = windowSize();
  SoRayPickAction pick(this->getGLRenderAction()->getViewportRegion());
  pick.setPoint(SbVec2s(p[0], static_cast<short>(size[1] - p[1])));
  pick.setPickAll(FALSE);
  pick.apply(dashboardSwitch);
  SoPickedPoint *pp = pick.getPickedPoint();
  if (pp == nullptr || pp->getPath() == nullptr) return NO_PART;
  const SoPath *path = pp->getPath();
  // The tilt knob lies inside the joystick: it is tested first.
  const int partOf[4] = {KNOB_PART, STICK_PART, PAN_PART, SEEK_PART};
  for (int i = 0; i < 4; i++)
    if (partNodes[i] != nullptr && path->containsNode(partNodes[i])) return partOf[i];
  return OTHER_PART;
}

template <class Base>
SbViewVolume BrowserViewer<Base>::windowViewVolume(const SoCamera *cam) {
  const SbVec2s size = windowSize();
  const float aspect = size[1] == 0 ? 0.0f : static_cast<float>(size[0]) / size[1];
  SbViewVolume vv = cam->getViewVolume(aspect);
  if (aspect > 0.0f && aspect < 1.0f) vv.scale(1.0f / aspect);
  return vv;
}

template <class Base>
SbBool BrowserViewer<Base>::projectDashboardTranslation(const char *nodeName, SbVec2f &screen) {
  SoNode *node = dashboardNode(nodeName);
  SoNode *camNode = dashboardNode(dashboardNames().camera);
  if (node == nullptr || camNode == nullptr || !camNode->isOfType(SoCamera::getClassTypeId())) return FALSE;
  SoField *f = node->getField("translation");
  if (f == nullptr || !f->isOfType(SoSFVec3f::getClassTypeId())) return FALSE;
  SbViewVolume vv = windowViewVolume(static_cast<SoCamera *>(camNode));
  SbVec3f s;
  vv.projectToScreen(static_cast<SoSFVec3f *>(f)->getValue(), s);
  screen = SbVec2f(s[0], s[1]);
  return TRUE;
}

template <class Base>
void BrowserViewer<Base>::drawAlwaysDepthFunctionCB(void *, SoAction *action) {
  if (!action->isOfType(SoGLRenderAction::getClassTypeId())) return;
  // A render that ended inside the dashboard left its state pushed.
  if (jy_temp) glPopAttrib();
  glPushAttrib(GL_DEPTH_BUFFER_BIT | GL_POLYGON_BIT);
  glDepthFunc(GL_ALWAYS);
  jy_temp = 1;
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

template <class Base>
void BrowserViewer<Base>::restoreDepthFunctionCB(void *, SoAction *action) {
  if (!action->isOfType(SoGLRenderAction::getClassTypeId())) return;
  if (!jy_temp) return;
  glPopAttrib();
  jy_temp = 0;
}

template <class Base>
void BrowserViewer<Base>::redrawDashboardCB(void *viewer, SoLocateHighlightSeparator *) {
  BrowserViewer<Base> *v = static_cast<BrowserViewer<Base> *>(viewer);
  if (!v->isVisible() || v->dashboardSwitch == nullptr) return;
  // The highlight drew into the window under the cursor; the dashboard
  // goes into this viewer's own window, whose context is restored after.
  GLXContext ctx = glXGetCurrentContext();
  GLXDrawable drawable = glXGetCurrentDrawable();
  if (!makeNormalCurrent(v)) return;
  const SbViewportRegion &region = v->getGLRenderAction()->getViewportRegion();
  if (overdrawAction == nullptr)
    overdrawAction = new SoGLRenderAction(region, TRUE);
  else
    overdrawAction->setViewportRegion(region);
  GLint buffer = GL_BACK;
  glGetIntegerv(GL_DRAW_BUFFER, &buffer);
  if (buffer != GL_FRONT) glDrawBuffer(GL_FRONT);
  overdrawAction->apply(v->dashboardSwitch);
  glFlush();
  glDrawBuffer(static_cast<GLenum>(buffer));
  if (ctx != nullptr && ctx != glXGetCurrentContext()) glXMakeCurrent(SoXt::getDisplay(), drawable, ctx);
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

template class BrowserViewer<SoXtFullViewer>;
template class BrowserViewer<SoXtConstrainedViewer>;
