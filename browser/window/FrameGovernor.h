#ifndef GLIMMORA_FRAMEGOVERNOR_H
#define GLIMMORA_FRAMEGOVERNOR_H

#include <cstdint>

#include "FirstFrames.h"
#include "SbBasic.h"

class SoAction;
class SoCache;
class SoGLRenderAction;
class SoIdleSensor;
class SoSensor;
class SoState;
class SoText2;
class SoXtViewer;
class VrmlSeparator;
class VrmlViewer;

// The main window's frame-rate governor: two callback nodes around the
// world time every GL render; while the user moves, slow worlds are
// degraded (coarser levels of detail, no textures or wireframe) and
// arriving inlines are held back until the motion ends. A new world's
// second frame is drawn straight into the front buffer (unless no world
// was on show: the viewer then shows the first one whole at once), and a short timing
// test decides whether wireframe would move faster. Every render of the
// world runs under a time budget (RenderBudget): the abort callback set at
// its start ends it once the budget is spent (the viewer then draws the
// world at lower detail from the event loop), and the render's end is then
// accounted for as if it had reached its finishing callback. A picture at
// rest that no budget could draw whole is finished over turns on a stack of
// its own (SideStack): the governor pauses it once a slice has run.
//
// Each window owns one, which keeps what the world on display holds and
// how motion is degraded for it; the frame timing is shared by all of them
// (one GL, one clock). Its state is its own: the window and the tests
// read it and tell the governor what happened.
class FrameGovernor {
 public:
  explicit FrameGovernor(VrmlViewer &window);
  ~FrameGovernor();
  FrameGovernor(const FrameGovernor &) = delete;
  FrameGovernor &operator=(const FrameGovernor &) = delete;

  // The frame timing every window's renders share.
  struct Timing {
    int isMoving = 0;             // a viewer motion is in progress
    int timesRendered = -1;       // frames since the motion or statistics period began
    uint32_t statsStartTime = 0;  // ticks: start of the statistics period
    uint32_t frameStartTime = 0;  // ticks: start of the current render
    float lastFrameDur = 0.0f;    // seconds the last render took
    float allowedFrameDur = 0.125f;
    float stress = 1.0f;  // how much the last frames exceeded the aim
    float stressMax = 10000.0f;
    int savedBufferMode = 0;          // the draw buffer the front-buffer frame restores (the viewer's own)
    int canDoWireframeTest = 1;       // a render happened since the last motion ended
    int wireframeTestWasAborted = 1;  // the last timing test was not completed
  };
  static const Timing &getTiming() { return timing; }

  // What the world on display holds and how motion is degraded for it.
  struct World {
    int hasTextures = 0;
    int hasLOD = 0;
    int savedTexturing = 1;
    int degradeLevel = 0;  // 0 none, 1 wireframe, 2 no textures, 3 LOD stress
    int wireframeIsFaster = 0;
    int wireframeTestRequested = 0;
    float wireframeFactor = 0.8f;
  };
  const World &getWorld() const { return world; }

  // The world's first frames (FirstFrames), which the governor steps as its
  // renders end; the window hands them to its viewers.
  const FirstFrames &getFirstFrames() const { return firstFrames; }
  FirstFrames &getFirstFrames() { return firstFrames; }

  // What the picture shown holds (RenderBudget's detail, and whether it
  // was drawn): the window's message line follows at rest.
  struct Picture {
    int detail = 0;
    int drawn = 1;
    // ... and whether the user moved since the world was last shown whole.
    int moved = 0;
    // How far the picture at rest being finished has got, in percent (-1:
    // none is).
    int drawingPercent = -1;
    // The picture at rest was given up past its cap.
    int capped = 0;
  };
  const Picture &getPicture() const { return picture; }

  // The world on display goes: what it held is forgotten.
  void worldLeft();
  // A new world is in place: its first frames start (the first shown at
  // once when no world was on show), and whether wireframe is faster for
  // it is not known.
  void worldPlaced(bool noWorldShown);
  // The world on display (or what came into it) holds textures or levels
  // of detail; answers whether it holds either, as far as is known.
  bool worldHolds(bool textures, bool lod);
  // The user chose texturing on or off (the Detail items): during a
  // motion, what its end brings back.
  void chooseTexturing(int on);
  // --- the frames-per-second overlay (GLIMMORA_STATS) ---
  // Whether it is shown (set once, from the environment, by the first
  // window), the overlay scene and its text (made by the first
  // addOverlayScene), which the governor writes the rate into while the
  // user moves.
  static void showStats(bool on) { displayStats = on ? 1 : 0; }
  static bool showsStats() { return displayStats != 0; }
  static VrmlSeparator *getOverlayScene() { return overlaySceneSep; }
  static SoText2 *getOverlayText() { return overlayText; }
  // Gives the shown viewer the overlay scene (when the overlay is shown).
  void addOverlayScene();

  // The last render of the world took this long (tests: what a slower
  // machine's would take).
  static void renderTook(float seconds) { timing.lastFrameDur = seconds; }

  // At the start and the end of every render of the world (the callback
  // nodes around it; other actions are passed over), and the same as
  // callbacks of those nodes (data: the governor).
  void startRender(SoAction *action);
  void finishRender(SoAction *action);
  static void startRenderCB(void *governor, SoAction *action);
  static void finishRenderCB(void *governor, SoAction *action);
  // At the start and the end of a viewer's motion, and the same as the
  // viewers' callbacks (data: the governor).
  void startMotion();
  void finishMotion();
  static void startMotionCB(void *governor, SoXtViewer *viewer);
  static void finishMotionCB(void *governor, SoXtViewer *viewer);
  // Asks for the wireframe timing test when the loop is next idle.
  void scheduleWireframeTest();
  // Renders the world four times as it is and four times in wireframe;
  // wireframe counts as faster when it took under wireframeFactor of the
  // time. A world whose last render took a quarter of the test's budget
  // or more is not rendered: its four renders as it is would spend the
  // budget, and the test counts as ended by it.
  void runWireframeTest();

  // Ticks of 2^14 microseconds from a monotonic clock, wrapping at 2^32.
  static uint32_t getTimeTicks();
  // The clock the frame timing reads, in ticks as getTimeTicks gives them;
  // NULL (the default) is the monotonic clock. Tests give one they move
  // themselves, so that how long a render took is what the test says.
  typedef uint32_t TickClock();
  static void setTickClock(TickClock *clock) { tickClock = clock; }
  // Seconds between two tick values (a tick counts as 1/60 s).
  static float ticksToSeconds(uint32_t from, uint32_t to) { return static_cast<float>((to - from) * 0.016666667); }

 private:
  // The abort callback of a timing test's render (data: the action): stops
  // it at the next separator when the user acts.
  static int wireTestAbortCB(void *action);
  // The render's abort callback (data: the governor): ends it once its
  // time budget is spent (or, in a timing test, when the user acts).
  static int worldAbortCB(void *governor);
  // The viewers say what each picture they show holds (RenderBudget).
  static void worldShownCB(void *governor, int detail, SbBool drawn, SbBool moved);
  // ... and how far the picture at rest being finished has got.
  static void worldDrawingCB(void *governor, double share);
  // In the picture at rest being finished on its own stack (between its
  // nodes, or in long work inside one): back to the loop once the slice
  // has run.
  static void pauseFinishingCB(void *governor);
  void pauseFinishing();
  // At a pause: drops the render caches open there for too long.
  void dropLongCaches(SoState *state);
  static void wireframeTestCB(void *governor, SoSensor *);
  // What the finishing callback does, also for a render ended early.
  void endWorldRender(SoGLRenderAction *action, SbBool ended);
  // Whether an X event waits to be acted on (looked at once every few
  // milliseconds at most).
  bool eventWaits();
  // The shown viewer's render of the world for the timing test.
  void doTestRender();
  // Texturing on or off through the window, what it was kept to come back
  // to.
  void setTexturing(int on);

  static TickClock *tickClock;
  static Timing timing;
  static int displayStats;
  static VrmlSeparator *overlaySceneSep;
  static SoText2 *overlayText;

  World world;
  Picture picture;
  FirstFrames firstFrames;

  VrmlViewer &window;
  SoIdleSensor *wireframeTestSensor = nullptr;
  // The render the abort callback belongs to, and the length of a path to
  // the world's root in it.
  SoGLRenderAction *timedAction = nullptr;
  int worldDepth = 0;
  // The outermost render cache open at the last pause of a picture being
  // finished, and the budget's clock when it was first seen open.
  const SoCache *recordedCache = nullptr;
  double recordedSince = 0.0;
  // A timing test is running: its renders share one budget, and unless the
  // first frames of a world asked for it, it stops when the user acts.
  int testRunning = 0;
  int testStopsOnEvents = 0;
  // The last look for a waiting event (milliseconds of a coarse clock).
  long lastLook = -1;
  // The render budget's clock at the start of the render under way, and
  // what the last render of the world (not a timing test's, nor a picture
  // finished over turns) took on it: what the timing test's renders are
  // judged to take.
  double renderStartClock = 0.0;
  double lastRenderCost = 0.0;
};

#endif
