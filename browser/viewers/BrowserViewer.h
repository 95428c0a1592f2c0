#ifndef GLIMMORA_BROWSERVIEWER_H
#define GLIMMORA_BROWSERVIEWER_H

#include <X11/Xlib.h>

#include <vector>

#include "DragClock.h"
#include "SbBox3f.h"
#include "SbRotation.h"
#include "SoNode.h"
#include "SbTime.h"
#include "SbVec2f.h"
#include "SbVec2s.h"
#include "SbViewVolume.h"

class SoAction;
class SoCamera;
class SoFieldSensor;
class SoGetBoundingBoxAction;
class SoGLRenderAction;
class SoIdleSensor;
class SoLocateHighlightSeparator;
class SoNode;
class SoSensor;
class SoSwitch;
class SoXtViewer;
class SoXtInputFocus;
class FirstFrames;
class SideStack;

// What the walk and the examiner viewer have in common, put between each
// and its toolkit viewer (Base): the interaction modes and how X events
// enter and leave them, the motion loop that steps the camera whenever the
// global field "realTime" changes, a pointer position that keeps moving
// while the pointer rests against a screen edge, arrow keys held as rate
// controls, timed camera flights and seeking, the motion speed, a redraw
// that draws a new world's first frames and fits the clipping planes, the
// picture at rest, and the dashboard drawn in front of the world. The
// viewers supply their modes' set-ups and motion laws, their key tables
// and their dashboard feedback. Each concern is a part of its own
// (BrowserViewer*.cpp; README.md in this folder says which holds which).
template <class Base>
class BrowserViewer : public Base {
 public:
  // The dashboard part under a point.
  enum DashboardPart { NO_PART = 0, KNOB_PART = 1, STICK_PART = 2, PAN_PART = 3, OTHER_PART = 4, SEEK_PART = 5 };
  // Modes both viewers number alike; 1..3 are the drag modes.
  enum { IDLE_MODE = 0, SEEK_MODE = 4, ANIMATE_MODE = 5 };

  ~BrowserViewer() override;

  // Flies the camera to the values of to over the given time (eased at
  // both ends); jumps when a flight is not possible. The viewer's camera
  // becomes to itself.
  virtual void animateToCamera(SoCamera *from, SoCamera *to, float seconds);
  virtual void interpolateCameraAnimation(float t);
  int isAnimating();
  void stopAnimating();
  // TRUE while the motion loop runs or a seek flies.
  virtual int isMoving();

  virtual int isDashboardEnabled() { return dashboardEnabled; }
  virtual void setDashboardEnabled(int on);
  virtual void buildDashboard();
  int getDashboardPartUnderMouse(const SbVec2s &windowPoint);
  SoSwitch *getDashboardSwitch() const { return dashboardSwitch; }

  void multiplyMotionSpeed(float factor);
  float getMotionSpeed();
  void resetMotionSpeed();
  void setMotionSpeed(float speed);
  float getSpeedMultiplier() const { return speedMultiplier; }

  void determineSceneSize();
  void viewAll() override;
  void setSceneGraph(SoNode *newScene) override;
  void setViewing(SbBool on) override;

  void redraw() override;
  void redrawOverlay() override;
  // Renders once without showing the result and without highlights.
  void doTestRender();
  void setAutoClippingNoRedraw(int on);

  int getMode() const { return mode; }
  int getNumHeldKeys() const { return numHeldKeys; }

  // A new world's first frames, which the window's governor places and
  // steps as its renders end (NULL, the default: none are drawn). A redraw
  // while frames before the last are owed renders them one after the
  // other and shows none, but the first when no world was on show (no
  // picture of a world is left to keep on the screen while it is drawn out
  // of sight); the last is drawn and shown as any picture.
  void setFirstFrames(FirstFrames *frames) { firstFrames = frames; }

  // The detail the world is drawn at (RenderBudget's levels), and whether
  // it could not be drawn even at the lowest since it last changed.
  int getDetail() const { return detail; }
  int isUndrawable() const { return undrawable; }
  // Whether a picture at rest is being finished over turns.
  int isFinishing() const { return finishing != nullptr; }
  // Ends the picture being finished at rest (its render unwinds; what it
  // finished stays for the next): called before the world changes in a
  // way a paused render must not see (its graph replaced or rebuilt).
  void stopFinishing();
  // Something came for the world on display (an inline's world, a
  // texture): the picture at rest being finished, or owed, starts a fresh
  // try with the whole of its allowance. The cap holds one picture's
  // drawing, never the tries that arrivals stopped; a picture given up
  // stays so.
  void worldArrived();
  // Frees the display lists of render caches let go outside a render (a
  // world left), which would otherwise wait for the next render here.
  void freeWaitingLists();

 protected:
  template <class... Args>
  explicit BrowserViewer(Args... args) : Base(args...) {}

  // What differs between the viewers' dashboards.
  struct DashboardNames {
    const char *camera, *knob, *stick, *pan, *seek, *panTransform;
    const char *fileName;      // read instead of the built-in scene with DASHBOARD_FILE
    const char *(*builtIn)();  // the built-in scene
  };

  // Construction after the toolkit viewer: members, input focus, sensor,
  // the widget when buildNow, viewing off. walk selects the walk viewer's
  // variants; pulse is the number of its pulse mode.
  void constructCommon(SbBool walk, int pulse, float speed, const char *className, SbBool buildNow);

  // Hooks of the viewers.
  virtual const DashboardNames &dashboardNames() const = 0;
  virtual void findDashboardNodes() = 0;
  virtual void forgetDashboardNodes() = 0;
  virtual void doDashboardAnimation() = 0;
  // Puts the joystick (walk) and the pan button back at rest.
  virtual void resetDashboard(SbBool joystickToo) = 0;
  // The new mode's own set-up (its cursor, anchor, clock). It draws
  // nothing: a press must not start a redraw, which a world of one large
  // shape may not be able to pause; the mode's steps draw what they move.
  virtual void setUpMode(int newMode) = 0;
  // One step of the mode's law (not the camera animation).
  virtual void stepMode(float dt, float dx, float dy) = 0;
  // Pointer motion outside the idle mode.
  virtual void motionInMode(XMotionEvent *event) = 0;
  // The pulse type that a key selects with the current modifiers, or of
  // its opposite; -1 for none.
  virtual int pulseTypeOf(KeySym key, SbBool opposite) = 0;
  virtual float getSceneSize() const = 0;
  virtual void setSceneBox(const SbBox3f &box) = 0;
  // Before a flight to a camera: the examiner starts viewing and gives an
  // unread focal distance, the walk viewer rights its up direction.
  virtual void prepareFlight(SoCamera *to) = 0;
  // The walk viewer levels its camera after every interpolation.
  virtual void levelCamera() {}
  // The examiner's spin test when a rotation's button goes up.
  virtual void releaseRotation(Time) {}
  // Every pointer motion's time stamp, before anything else.
  virtual void motionSeen(Time) {}

  void processEvent(XAnyEvent *event) override;
  // The steps of processEvent, one for each kind of event it handles
  // itself.
  void keyPressed(XAnyEvent *event);
  void keyReleased(XAnyEvent *event);
  void buttonPressed(XAnyEvent *event);
  void buttonReleased(XAnyEvent *event);
  void pointerMoved(XAnyEvent *event);
  void actualRedraw() override;
  void interpolateSeekAnimation(float t) override;

  void switchMode(int newMode);
  // A pointer motion of the idle mode: to the scene (which lights the
  // anchor under the pointer) unless Control or Alt is held or the
  // pointer is on the dashboard.
  void locate(XMotionEvent *event);
  // The same for the pointer at the window point (x, y), as if it moved
  // there: after the world moved under it.
  void locateAt(int x, int y, unsigned int state, Time t);
  // Where the pointer was last seen in the window, and whether it is in.
  void notePointer(const XAnyEvent *event);
  int pointerX = 0, pointerY = 0;
  int pointerInside = 0;
  // Shift, Control and Alt (Mod1) as an event's state has them.
  void readModifiers(unsigned int state);
  // Attaches the motion loop to "realTime" and asks for its first step:
  // a mode's steps draw what they move, its start draws nothing.
  void startClock();
  // The step of a drag that the loop still owes, taken before a button
  // event ends or changes the drag (its time stamp given): the motions
  // and the release may come late and in one batch (the loop held by a
  // redraw that cannot pause), and the movement between the press and the
  // release takes effect all the same, over the time the events' stamps
  // say the drag was held since the last step (DragClock), however short.
  void takeOwedStep(Time eventTime);
  // Before a pointer motion moves the locator: the drag steps up to the
  // motion's time, at each place the pointer had until then: the places
  // of the motions the toolkit merged into this one (all but the last of
  // a batch that waited), noted while they waited, each up to its time.
  void stepToMotion(const XMotionEvent *event);
  // Steps the drag up to the event stamped eventTime at the locator.
  void stepOwed(Time eventTime, const SbTime &now);
  // Notes the pointer motions of this window that wait in the queue
  // (with a time stamp): the toolkit hands out only the last of a run of
  // them.
  void noteWaitingMotions();
  // A pointer motion that waited: its time stamp and window point.
  struct WaitingMotion {
    Time stamp;
    int x, y;
  };
  // Counts the step owed before an event stamped eventTime as taken (the
  // loop's last step moves on by it, never past now); its seconds.
  float bookOwedStep(Time eventTime, const SbTime &now);
  void initLocator(int x, int y, int rootX, int rootY);
  SbVec2s getLocator();
  // The loop's step: the time since the last one.
  void doCameraAnimation();
  // One step of dt seconds of the mode's law (or of the flight) at now.
  void stepCamera(const SbTime &now, float dt);
  static void animationSensorCB(void *viewer, SoSensor *sensor);
  void arrowKeyPress(KeySym key);
  void arrowKeyRelease(KeySym key);
  void releaseAllKeys();
  void clearTimeInEachPulseType();
  void addTimeInCurPulseTypes(const SbTime &now);
  float getMotionFactorForTimeInPulse(int type, float rate);
  void defineCursors();
  void setCursor(Cursor c);
  SbBool changePickabilityAndSeekToPoint(const SbVec2s &p);
  void adjustClippingPlanes();
  void showDashboard(SbBool on);
  // The window point (normalised 0..1, y up) where the dashboard camera
  // sees the named node's "translation", or FALSE when it is missing.
  SbBool projectDashboardTranslation(const char *nodeName, SbVec2f &screen);
  // What the camera sees in this window (its shape, as a render maps it).
  SbViewVolume windowViewVolume(const SoCamera *cam);
  void makeSubgraphSepsPickable(SoNode *node, int on);
  // The first node of that name in this viewer's dashboard (hidden parts
  // included), or NULL.
  SoNode *dashboardNode(const char *name);
  // The same when it is of the class Node.
  template <class Node>
  Node *dashboardNodeOf(const char *name) {
    SoNode *n = dashboardNode(name);
    return (n != nullptr && n->isOfType(Node::getClassTypeId())) ? static_cast<Node *>(n) : nullptr;
  }
  // A row of the rotation's matrix, normalised: 0 the camera's right axis,
  // 1 its up axis, 2 its backward axis.
  static SbVec3f axisOf(const SbRotation &r, int row);
  SbVec2s windowSize() const { return this->getGlxSize(); }

  // Whether X events wait to be handed out by the loop.
  static SbBool eventsWait();
  // Makes the widget's normal context current on its window; FALSE when
  // it has none yet.
  SbBool makeNormalCurrent();

  static void drawAlwaysDepthFunctionCB(void *data, SoAction *action);
  static void restoreDepthFunctionCB(void *data, SoAction *action);
  static void redrawDashboardCB(void *viewer, SoLocateHighlightSeparator *highlight);
  static void visibilityChangeCB(void *viewer, SbBool visible);

  SbBool walkKind;
  int pulseMode;
  float defaultSpeed;

  int mode;
  int altDown, ctrlDown, shiftDown;
  SbVec2s locator, anchor, prevLocator;
  int leftEdge, rightEdge, topEdge, bottomEdge;
  SbTime leftEdgeTime, rightEdgeTime, topEdgeTime, bottomEdgeTime;
  SoFieldSensor *animationSensor;
  int sensorAttached;
  // When the loop last stepped (a step owed to a late event moves it on
  // by that step only, which the loop's next step follows).
  SbTime lastTime;
  // The time stamp of the X event being handled (0 outside one), and the
  // time of the drag since the clock started.
  Time handledEventTime = 0;
  DragClock dragClock;
  // The time stamp of the event that put the locator where it is.
  Time placeStamp = 0;
  // The motions noted while they waited, oldest first (at most
  // kWaitingMotions).
  std::vector<WaitingMotion> waitingMotions;
  KeySym heldKeys[4];
  int numHeldKeys;
  SbTime pulseStart;
  float timeInPulse[10];
  Cursor curvedHandCursor, flatHandCursor, pointingHandCursor, targetCursor;
  int cursorsDefined;
  SoXtInputFocus *inputFocus;
  int currentPart;

  SbTime animStart;
  float animDuration;
  float fromNear, toNear, fromFar, toFar, fromHeight, toHeight, fromFocal, toFocal;
  int seekAnimating;
  float speedMultiplier;
  int noRedraw;
  int presentRender;
  SoGetBoundingBoxAction *bboxAction;

  int dashboardEnabled;
  SoSwitch *dashboardSwitch;
  // The knob, stick, pan and seek parts of the built dashboard (NULL where
  // it has none), in the order a pick tests them.
  SoNode *partNodes[4];

  // A render of the world that runs past its time budget is ended (the
  // governor's abort callback) and not shown; the world is then drawn at
  // the next lower detail from the event loop. Below the lowest detail the
  // window shows its background (and the dashboard). While the user does
  // not move, a picture below full detail (or a whole one out of date) is
  // followed by the picture at full detail finished over turns: its render
  // runs on a stack of its own (SideStack) into the back buffer, pausing
  // every turn of the loop, while the last picture stays on screen, and is
  // swapped in at its end. A redraw, an event of the window, a new world
  // or an inline's world attached stops it (the render unwinds; what it
  // finished, render caches and generated normals, is kept) and it starts
  // again at rest. A picture that takes longer than a cap to finish is
  // given up, and the lower one stays (the message line names the cap)
  // until the world changes or the user moves. A window drawn into
  // directly has renders at full detail
  // from the loop instead, one a turn, shown once one finishes; they stop
  // when two in a row get no further into the world than the one before.
  int detail;
  int undrawable;
  int renderEnded;        // the last render was ended by its abort callback
  int motionEnded;        // a motion has ended since the last picture
  int testing;            // a test render is under way
  int fullDetailStalls;   // renders at full detail in a row that got no further
  int fullDetailGivenUp;  // they stopped, until started anew
  int wholeShown;         // the picture on show is the world at full detail
  int fullDetailOwed;     // ... but a newer one is owed
  // The first frames handed by the window's governor (or NULL), and how
  // many worlds had been placed when this viewer began the first frames of
  // the last (FirstFrames::getWorldsPlaced).
  FirstFrames *firstFrames = nullptr;
  unsigned firstFramesWorld = 0;
  // Whether the next redraw draws the first frames: frames before the last
  // are owed, or a world came while this viewer was hidden.
  SbBool owesFirstFrames() const;
  // The first frames before the last, one after the other (X events that
  // wait going first between them: the frames left follow from the loop),
  // then the last as any picture; called by redraw while it draws.
  void drawFirstFrames();
  // Draws a picture of the world (or the background when it cannot be
  // drawn), then the highlight, and moves the real-time clock on.
  void presentFrame();
  // After an ended render: the next lower detail, or the background.
  void lowerDetail();
  void showBackground();
  // Whether a frame that could draw nothing leaves the last picture on
  // the screen (a motion's frame), and the bookkeeping of doing so.
  SbBool keepsLastPicture();
  void keepLastPicture();
  // The window cleared to its background (and the dashboard drawn).
  void clearToBackground();
  SbBool isInteracting();
  // A sensor called from the idle queue when X events came while the loop
  // was drawing: it is scheduled again for after them (TRUE), since this
  // pass of the queue may have begun before they did.
  static SbBool afterEvents(SoSensor *sensor);
  // Draws again at the lower detail, from the event loop when no event
  // waits.
  SoIdleSensor *lowerDetailSensor;
  static void lowerDetailCB(void *viewer, SoSensor *sensor);
  // Renders at full detail again, from the event loop when no event waits.
  SoIdleSensor *fullDetailSensor;
  static void fullDetailCB(void *viewer, SoSensor *sensor);
  void startFullDetailTries();
  // A try ended: two in a row that got no further end the tries.
  void fullDetailEnded();
  void scheduleFullDetailTry();
  void tryFullDetail();
  // Says what the picture just shown holds.
  void pictureShown();
  // The picture at rest being finished (NULL: none), and the detail of the
  // picture on show meanwhile.
  SideStack *finishing;
  int finishingShownDetail;
  int finishingShare;  // the share done last said, in percent
  int worldShown;      // a picture of the world on display has been shown
  // The budget's clock spent on finishing the picture at rest since the
  // tries started (a new world, the end of a motion, an arrival); past
  // WorldBudgets::kRestingPictureSeconds the picture shown stays.
  double finishingSpent;
  double finishingTryStart;  // ... when this try started
  // This try's first pause: the clock spent, and the share of the world
  // got through (-1: none yet).
  double finishingFirstAt, finishingFirstShare;
  static void finishBody(void *viewer);
  // One slice of the picture being finished; starts it when none is.
  void finishSlice();
  void endFinishing();
  static void motionEndedCB(void *viewer, SoXtViewer *);
  static void motionStartedCB(void *viewer, SoXtViewer *);
  // The user has moved since the world was put in place or last shown
  // whole: the message line may speak of motion.
  int movedSinceWhole = 0;

  // Per viewer class.
  static inline int redrawingNow = 0;
  static inline int jy_temp = 0;
  static inline SoGLRenderAction *overdrawAction = nullptr;
};

#endif
