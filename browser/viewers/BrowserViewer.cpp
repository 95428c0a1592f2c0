// The viewers' common part (BrowserViewer.h): construction, the modes,
// event handling and the scene. The template's other parts are its own
// files (README.md): BrowserViewerMotion.cpp, BrowserViewerFlight.cpp,
// BrowserViewerDrawing.cpp, BrowserViewerRest.cpp and
// BrowserViewerDashboard.cpp. Each instantiates what it holds for the
// bases the viewers use, at its end.
#include "BrowserViewer.h"

#include <GL/glx.h>
#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <cstring>

#include "RenderBudget.h"
#include "SbMatrix.h"
#include "SoFieldSensor.h"
#include "SoGetBoundingBoxAction.h"
#include "SoIdleSensor.h"
#include "SoLocateHighlightSeparator.h"
#include "SoSceneManager.h"
#include "SoSeparator.h"
#include "SoSwitch.h"
#include "SoXtConstrainedViewer.h"
#include "SoXt.h"
#include "SoXtCursors.h"
#include "SoXtFullViewer.h"
#include "SoXtInputFocus.h"
#include "WWWAnchor.h"

// The rows of the matrix are where the rotation takes the x, y and z axes, since SbMatrix
// multiplies row vectors: with no rotation, row 1 gives (0, 1, 0). row must be 0 to 2. Normalizing
// takes out rounding in the matrix.
template <class Base>
SbVec3f BrowserViewer<Base>::axisOf(const SbRotation &r, int row) {
  SbMatrix m;
  r.getValue(m);
  SbVec3f v(m[row][0], m[row][1], m[row][2]);
  v.normalize();
  return v;
}

// The constructors' shared body. The plain fields are set before the first callback, sensor or
// widget can reach them, and mode is set directly because switchMode compares with the old value
// and touches the widget.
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
  // Crossing events come through this device; processEvent needs them to let go of held keys, to
  // set up key repeat and to know whether the pointer is inside.
  inputFocus = new SoXtInputFocus(EnterWindowMask | LeaveWindowMask);
  this->registerDevice(inputFocus);
  animationSensor = new SoFieldSensor(animationSensorCB, this);
  this->addStartCallback(motionStartedCB, this);
  this->addFinishCallback(motionEndedCB, this);
  if (buildNow) this->setBaseWidget(this->buildWidget(this->getParentWidget()));
  // Comes after the sensors exist: a real change of viewing makes every viewer but the walk one
  // call stopAnimating.
  this->setViewing(FALSE);
  bboxAction = new SoGetBoundingBoxAction(SbViewportRegion());
}

// Ends a picture being finished first, while the scene, the sensors and the GL widget it may use
// are still there; a side stack may not be destroyed while paused.
template <class Base>
BrowserViewer<Base>::~BrowserViewer() {
  stopFinishing();
  // The overdraw callback holds a bare pointer to this viewer, so it goes before the viewer does.
  // The unref gives back the viewer's own hold on the switch.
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
  // Cursors live in the X server and need a display to be freed, which only the widget gives here;
  // without a widget they are left to go with the connection.
  Widget w = this->getBaseWidget();
  if (cursorsDefined && w != nullptr && XtDisplay(w) != nullptr) {
    Display *dpy = XtDisplay(w);
    for (Cursor c : {curvedHandCursor, flatHandCursor, pointingHandCursor, targetCursor})
      if (c != 0) XFreeCursor(dpy, c);
  }
}

// Only X events count. Timers and other input sources that are due do not make it true.
template <class Base>
SbBool BrowserViewer<Base>::eventsWait() {
  return (XtAppPending(SoXt::getAppContext()) & XtIMXEvent) != 0;
}

// FALSE until the widget has a window and a context, or when GLX refuses. Callers must not draw
// after FALSE, as another context, or none, may be current.
template <class Base>
SbBool BrowserViewer<Base>::makeNormalCurrent() {
  Widget w = this->getNormalWidget();
  if (w == nullptr || XtWindow(w) == 0 || this->getNormalContext() == nullptr) return FALSE;
  return glXMakeCurrent(XtDisplay(w), XtWindow(w), this->getNormalContext());
}

// ---------------------------------------------------------------------------
// Modes

template <class Base>
void BrowserViewer<Base>::switchMode(int newMode) {
  // The one way from mode to mode: it drops what belongs to the old mode, brings viewing, seek
  // mode and cursor in line, then lets setUpMode prepare the new one. Asking for the current mode
  // changes nothing, so a drag under way is not restarted.
  if (newMode == mode) return;
  // Only idle motion goes through locate, which puts highlights out; one left lit here would stay
  // lit through the whole drag.
  if (newMode != IDLE_MODE) WWWAnchor::turnOffCurrentHighlight();
  const int oldMode = mode;
  mode = newMode;
  waitingMotions.clear();
  // Made at the first change of mode, not at construction, because they need the widget. Without
  // one cursorsDefined stays 0 and the next change tries again.
  if (!cursorsDefined) defineCursors();
  if (sensorAttached) {
    animationSensor->detach();
    sensorAttached = 0;
  }
  // Taken from the mode being left: going from mode 2 to idle schedules a redraw, while leaving
  // idle does not unless idle is the pulse mode.
  const SbBool redraw = (oldMode >= 1 && oldMode <= 3) || oldMode == pulseMode;
  // Viewing is on while seek mode is set or cleared, and only then takes the value the new mode
  // wants: off for idle, on for every other mode.
  this->setViewing(TRUE);
  this->setSeekMode(newMode == SEEK_MODE);
  this->setViewing(newMode != IDLE_MODE);
  if (newMode == IDLE_MODE) {
    // Idle means nothing is held or dragged, so keys still down are let go and each interactive
    // count still open is closed, whatever button or key began it.
    releaseAllKeys();
    while (this->interactiveCount > 0) this->interactiveCountDec();
    if (!walkKind) seekAnimating = 0;
  }
  if (newMode == IDLE_MODE) setCursor(0);
  if (newMode == SEEK_MODE) setCursor(targetCursor);
  setUpMode(newMode);
  if (redraw && this->getSceneManager() != nullptr) this->getSceneManager()->scheduleRedraw();
}

// Compares truth values, since an SbBool is an int and 1 and 2 both mean on. An unchanged value
// returns before stopAnimating, so repeated calls do not end a motion.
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
  // x and y are the hot spot, counted from the bitmap's upper left corner. It must lie inside the
  // bitmap, or the server refuses the cursor.
  struct {
    Cursor *cursor;
    const unsigned char *bits;
    unsigned x, y;
  } table[] = {{&curvedHandCursor, so_xt_curved_hand_bits, 13, 13},
               {&flatHandCursor, so_xt_flat_hand_bits, 12, 15},
               {&pointingHandCursor, so_xt_pointing_hand_bits, 13, 15},
               {&targetCursor, so_xt_target_bits, 11, 11}};
  for (auto &entry : table) {
    // The same bitmap serves as shape and as mask, so only its set bits show, all in red, and the
    // rest is see-through. The pixmap can be freed once the cursor is made.
    Pixmap pix = XCreateBitmapFromData(dpy, root, reinterpret_cast<const char *>(entry.bits), SO_XT_CURSOR_SIZE,
                                       SO_XT_CURSOR_SIZE);
    *entry.cursor = XCreatePixmapCursor(dpy, pix, pix, &red, &red, entry.x, entry.y);
    XFreePixmap(dpy, pix);
  }
  cursorsDefined = 1;
}

// 0 takes the window's own cursor away, and the parent window's shows instead. Before the window
// exists the call is dropped, not remembered.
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
  // Every X event starts with the fields of XAnyEvent, and type tells which member of the union
  // may be read.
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
  // Puts back the value found, not 0, so an event handled within another leaves the outer one's
  // time in place. As a destructor does it, each return of processEvent is covered.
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
  // Set before any handler runs, as is the pointer's place below, so that both are those of this
  // event.
  const HandledEventTime handling(handledEventTime, timeOf(event));
  notePointer(event);
  switch (event->type) {
    case LeaveNotify:
      // With the pointer gone, the release of a held key may go to another window, and the key
      // would count as held for good.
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
    case KeyPress:
      keyPressed(event);
      return;
    case KeyRelease:
      keyReleased(event);
      return;
    case ButtonPress:
      buttonPressed(event);
      return;
    case ButtonRelease:
      buttonReleased(event);
      return;
    case MotionNotify:
      pointerMoved(event);
      return;
    default:
      this->processCommonEvents(event);
      return;
  }
}

// The state of a key event tells the modifiers as they were before it. Pressing Shift comes
// without ShiftMask, so readModifiers clears shiftDown and the case below must set it; the order
// cannot be turned round.
template <class Base>
void BrowserViewer<Base>::keyPressed(XAnyEvent *event) {
  if (!walkKind && mode != SEEK_MODE) stopAnimating();
  XKeyEvent *ke = reinterpret_cast<XKeyEvent *>(event);
  readModifiers(ke->state);
  // Index 0 is the symbol without Shift, so a key is known by the same name whatever modifiers are
  // down.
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
      // Shift and Alt together ask for a seek, in either order: whichever comes second finds the
      // other's flag set. Only idle gives way, so a drag is not broken off.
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

// Here the state still holds the modifier being let go, so the cases below clear its flag after
// readModifiers has set it.
template <class Base>
void BrowserViewer<Base>::keyReleased(XAnyEvent *event) {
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
      // Ends a seek asked for with Shift and Alt once one of the two is let go. One begun from the
      // dashboard, with no Alt held, goes on, and so does one while an interaction is counted,
      // since idle would close that count.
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

template <class Base>
void BrowserViewer<Base>::buttonPressed(XAnyEvent *event) {
  XButtonEvent *be = reinterpret_cast<XButtonEvent *>(event);
  initLocator(be->x, be->y, be->x_root, be->y_root);
  // Motion owed from before the press is taken in the old mode, before anything below can change
  // it.
  takeOwedStep(be->time);
  placeStamp = be->time;
  // The state tells the buttons held before this press, so the pressed one is added: Button2
  // pressed with Button1 held makes both b1 and b2 true.
  const SbBool b1 = be->button == Button1 || (be->state & Button1Mask) != 0;
  const SbBool b2 = be->button == Button2 || (be->state & Button2Mask) != 0;
  if (!b1 && !b2) {
    this->processCommonEvents(event);
    return;
  }
  // Read before the motion is stopped below; afterwards it could not be told that this press
  // stopped it.
  const int wasAnimating = isAnimating();
  if (!walkKind && mode != SEEK_MODE) stopAnimating();
  readModifiers(be->state);
  const int part = b1 ? getDashboardPartUnderMouse(SbVec2s(static_cast<short>(be->x), static_cast<short>(be->y)))
                      : static_cast<int>(NO_PART);
  currentPart = part;
  // A plain press ends the walk viewer's flight too: it is for the
  // scene where the pointer is.
  if (walkKind && mode == ANIMATE_MODE && part == NO_PART && !(altDown || ctrlDown || shiftDown)) switchMode(IDLE_MODE);
  // A second press on the pan part while panning returns before the interactive count is raised
  // again.
  if (part == PAN_PART && mode == 2) return;
  // A press on the dashboard gives up the seek. On the seek part that is all, which makes it a
  // toggle; on another part the press goes on to start that part's mode.
  if (mode == SEEK_MODE && part != NO_PART) {
    switchMode(IDLE_MODE);
    if (part == SEEK_PART) return;
  }
  // A plain press on the scene is no drag, so it goes to the base class for the world to handle.
  if (!(altDown || ctrlDown || shiftDown || part != NO_PART || mode == SEEK_MODE || mode == ANIMATE_MODE)) {
    // The world moved under the pointer until the press stopped it:
    // what is there now is lit first, and the release follows it.
    if (wasAnimating && !isAnimating()) locateAt(be->x, be->y, be->state, be->time);
    this->processCommonEvents(event);
    return;
  }
  if (part == OTHER_PART) return;
  // Raised once for each drag; the walk viewer's release lowers it, and switching to idle closes
  // what is left. Seeks and flights are left out here as they are in the release.
  if (!(part == SEEK_PART || mode == SEEK_MODE || mode == ANIMATE_MODE)) this->interactiveCountInc();
  if (mode == SEEK_MODE && part == NO_PART) {
    changePickabilityAndSeekToPoint(getLocator());
    this->processCommonEvents(event);
    return;
  }
  // The fullest combinations are tested first: Ctrl, Alt and Button1 together fit all three tests,
  // and must give mode 3, not 1 or 2.
  if (part == KNOB_PART || (ctrlDown && altDown && b1) || (altDown && b1 && b2)) {
    switchMode(3);
  } else if (part == STICK_PART || (altDown && b1)) {
    switchMode(1);
  } else if (part == PAN_PART || (ctrlDown && b1) || (altDown && b2)) {
    switchMode(2);
    SbVec2f s;
    if (part == PAN_PART && projectDashboardTranslation(dashboardNames().panTransform, s)) {
      const SbVec2s size = windowSize();
      // s is a fraction of the window: 0.5 across a window 800 wide puts the anchor at 400, on the
      // pan part itself and not where the press fell.
      anchor = SbVec2s(static_cast<short>(size[0] * s[0]), static_cast<short>(size[1] * s[1]));
    }
  } else if (part == SEEK_PART) {
    switchMode(SEEK_MODE);
  }
  this->processCommonEvents(event);
}

template <class Base>
void BrowserViewer<Base>::buttonReleased(XAnyEvent *event) {
  if (mode == IDLE_MODE) {
    this->processCommonEvents(event);
    return;
  }
  XButtonEvent *be = reinterpret_cast<XButtonEvent *>(event);
  initLocator(be->x, be->y, be->x_root, be->y_root);
  if (be->button != Button1 && be->button != Button2) return;
  // The state of a release still holds the released button, so it is left out by name: letting go
  // of Button2 with both down leaves b1held true and b2held false.
  const SbBool b1held = be->button != Button1 && (be->state & Button1Mask) != 0;
  const SbBool b2held = be->button != Button2 && (be->state & Button2Mask) != 0;
  readModifiers(be->state);
  // What the drag moved up to here takes effect before it ends.
  takeOwedStep(be->time);
  if (walkKind) resetDashboard(TRUE);
  // The mode follows what is still held, so a drag can change kind without a new press: with Alt
  // down and both buttons held, letting go of Button2 turns mode 3 into mode 1.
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
}

template <class Base>
void BrowserViewer<Base>::pointerMoved(XAnyEvent *event) {
  XMotionEvent *me = reinterpret_cast<XMotionEvent *>(event);
  readModifiers(me->state);
  motionSeen(me->time);
  stepToMotion(me);
  initLocator(me->x, me->y, me->x_root, me->y_root);
  placeStamp = me->time;
  // Idle motion only looks for what lies under the pointer; in every other mode it drives that
  // mode.
  if (mode == IDLE_MODE) {
    locate(me);
    return;
  }
  motionInMode(me);
}

template <class Base>
void BrowserViewer<Base>::locate(XMotionEvent *event) {
  // A press with Ctrl or Alt starts a drag or a seek and does not reach the anchor, so none is
  // shown as ready to follow. The same holds over the dashboard below.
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

// Makes up a motion event for a place the pointer did not move to. It goes straight to locate, not
// pointerMoved, so it is neither counted as motion nor steps a drag; fields not set here stay
// zero.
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
      // Button events give the place but leave pointerInside alone: during a drag the pointer is
      // grabbed, and a release can come from outside the window.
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

// Overwrites all three flags from each event's state, so a modifier let go while another window
// had the keys is put right by the next event. Mod1 is taken as Alt.
template <class Base>
void BrowserViewer<Base>::readModifiers(unsigned int state) {
  shiftDown = (state & ShiftMask) != 0;
  ctrlDown = (state & ControlMask) != 0;
  altDown = (state & Mod1Mask) != 0;
}

// ---------------------------------------------------------------------------
// The scene

template <class Base>
void BrowserViewer<Base>::viewAll() {
  if (!walkKind) stopAnimating();
  // The base class fits the camera to what it finds in the scene, so the dashboard is hidden
  // meanwhile and shown again after.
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
  // The base class adds the new world behind the dashboard, so the dashboard is taken out and put
  // back last. The extra reference keeps it alive while it has no parent.
  if (dashboardSwitch != nullptr && this->viewerRoot->findChild(dashboardSwitch) >= 0) {
    dashboardSwitch->ref();
    this->viewerRoot->removeChild(dashboardSwitch);
    this->viewerRoot->addChild(dashboardSwitch);
    dashboardSwitch->unref();
  }
  showDashboard(TRUE);
}

// The template's bodies are in this file, so only the bases named here can be linked; a viewer on
// another base needs its line here too.
template class BrowserViewer<SoXtFullViewer>;
template class BrowserViewer<SoXtConstrainedViewer>;
