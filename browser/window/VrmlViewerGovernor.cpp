// The frame-rate governor: two callback nodes around the world time every
// GL render; while the user moves, slow worlds are degraded (coarser LODs or
// no textures) and arriving inlines are held back until the motion ends.
// A new world's second frame is drawn straight into the front buffer, and
// a short timing test decides whether wireframe would move faster.
// Every render of the world runs under a time budget: the abort callback
// set at its start ends it once the budget is spent (the viewer then draws
// the world at lower detail from the event loop), and the render's end is
// then accounted for here as if it had reached its finishing callback.
#include <GL/gl.h>

#include <time.h>

#include <cstdio>

#include "RenderBudget.h"
#include "RequestQueue.h"
#include "WorldSession.h"
#include "SoGLRenderAction.h"
#include "SoIdleSensor.h"
#include "SoSceneManager.h"
#include "SoSeparator.h"
#include "SoText2.h"
#include "SoXt.h"
#include "SoXtViewer.h"
#include "VrmlLOD.h"
#include "VrmlTexture2.h"
#include "VrmlViewer.h"
#include "WWWInline.h"

// The callbacks of every render of the world, and what ends one.
struct VrmlViewer::GovernorCallbacks {
  // The abort callback of every render of the world: ends it once its time
  // budget is spent (or, in a timing test, when the user acts).
  static int worldAbortCB(void *window);
  // What the finishing callback does, also for a render ended early.
  static void endWorldRender(VrmlViewer *w, SoGLRenderAction *action, SbBool ended);
  // The viewers say what each picture they show holds (RenderBudget).
  static void worldShownCB(void *window, int detail, SbBool drawn);
};

int VrmlViewer::isMoving = 0;
int VrmlViewer::timesRendered = -1;
uint32_t VrmlViewer::statsStartTime = 0;
uint32_t VrmlViewer::frameStartTime = 0;
float VrmlViewer::lastFrameDur = 0.0f;
float VrmlViewer::allowedFrameDur = 0.125f;
float VrmlViewer::stress = 1.0f;
float VrmlViewer::stressMax = 10000.0f;
int VrmlViewer::savedBufferMode = GL_BACK;
int VrmlViewer::canDoWireframeTest = 1;
int VrmlViewer::displayStats = 0;
int VrmlViewer::wireframeTestWasAborted = 1;

namespace {
// The render the world's abort callback belongs to.
SoGLRenderAction *timedAction = nullptr;
// A timing test is running: its renders share one budget, and unless the
// first frames of a world asked for it, it stops when the user acts.
int testRunning = 0;
int testStopsOnEvents = 0;

// Marks that the queue holds an event for the program to act on: anything
// but the NoExpose that copies of its own send back. Takes none.
Bool actOnCB(Display *, XEvent *event, XPointer found) {
  if (event->type != NoExpose) *reinterpret_cast<bool *>(found) = true;
  return False;
}

// Whether an X event waits to be acted on; looked at once every few
// milliseconds at most (a look may cost a system call), between the nodes
// of a render.
bool eventWaits() {
  static long lastLook = -1;
  timespec t;
  if (clock_gettime(CLOCK_MONOTONIC_COARSE, &t) != 0) return false;
  const long now = static_cast<long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
  if (now == lastLook) return false;
  lastLook = now;
  Display *dpy = SoXt::getDisplay();
  if (XPending(dpy) == 0) return false;
  bool found = false;
  XEvent event;
  XCheckIfEvent(dpy, &event, actOnCB, reinterpret_cast<XPointer>(&found));
  return found;
}
}  // namespace

void VrmlViewer::GovernorCallbacks::worldShownCB(void *window, int detail, SbBool drawn) {
  VrmlViewer *w = static_cast<VrmlViewer *>(window);
  const int isDrawn = drawn ? 1 : 0;
  if (w->shownDetail == detail && w->shownDrawn == isDrawn) return;
  w->shownDetail = detail;
  w->shownDrawn = isDrawn;
  // A fetch under way keeps the line; its end shows the resting text.
  if (w->session->getFetchingState() == FETCH_IDLE) w->setFetchingState(FETCH_IDLE);
}

uint32_t VrmlViewer::getTimeTicks() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  const uint64_t micro = static_cast<uint64_t>(now.tv_sec) * 1000000u + static_cast<uint64_t>(now.tv_nsec) / 1000u;
  return static_cast<uint32_t>(micro >> 14);
}

void VrmlViewer::startTimerCB(void *window, SoAction *action) {
  if (!action->isOfType(SoGLRenderAction::getClassTypeId())) return;
  VrmlViewer *w = static_cast<VrmlViewer *>(window);
  canDoWireframeTest = 1;
  const uint32_t previous = frameStartTime;
  frameStartTime = getTimeTicks();

  if (isMoving && timesRendered >= 0 && w->preferences.degradeDuringMoves) {
    const float r = FrameGovernor::ticksToSeconds(previous, frameStartTime) / allowedFrameDur;
    if (r > 2.0f)
      stress *= 2.0f;
    else if (r > 1.0f)
      stress *= r;
    if (stress > stressMax) stress = stressMax;
  } else if (!isMoving) {
    stress = 1.0f;
  } else if (!(lastFrameDur > allowedFrameDur)) {
    stress = 1.0f;
  }
  VrmlLOD::stressFactor = 1.0f / stress;

  if (displayStats && overlayText != nullptr && isMoving && currentViewer != nullptr) {
    const uint32_t ticks = frameStartTime - statsStartTime;
    if (timesRendered > 0 && ticks > 120) {
      char text[48];
      snprintf(text, sizeof text, "%.2f Frames/Sec", timesRendered * 60.0 / ticks);
      overlayText->string.setValue(text);
      statsStartTime = frameStartTime;
      timesRendered = 0;
    } else if (timesRendered <= 0) {
      statsStartTime = frameStartTime;
    }
  }

  if (w->governor.degradeLevel == 1 && currentViewer != nullptr)
    currentViewer->setDrawStyle(SoXtViewer::MOVE_STYLE, SoXtViewer::STYLE_WIREFRAME);
  timesRendered++;

  if (w->governor.renderInFrontCountdown == 2) {
    GLint buffer = GL_BACK;
    glGetIntegerv(GL_DRAW_BUFFER, &buffer);
    savedBufferMode = buffer;
    if (buffer != GL_FRONT) {
      glFlush();
      glDrawBuffer(GL_FRONT);
      SbColor c(0.0f, 0.0f, 0.0f);
      if (currentViewer != nullptr) c = currentViewer->getBackgroundColor();
      glClearColor(c[0], c[1], c[2], 0.0f);
      glClear(GL_COLOR_BUFFER_BIT);
    }
  }

  // The budget and the detail of this render. A new world is drawn whole
  // until a picture of it shows otherwise.
  if (w->governor.renderInFrontCountdown == 3) GovernorCallbacks::worldShownCB(w, RenderBudget::FULL_DETAIL, TRUE);
  RenderBudget::setShownCallback(GovernorCallbacks::worldShownCB, w);
  SoGLRenderAction *render = static_cast<SoGLRenderAction *>(action);
  if (!testRunning) RenderBudget::start();
  timedAction = render;
  render->setAbortCallback(GovernorCallbacks::worldAbortCB, w);
  RenderBudget::applyDetail(render);
}

int VrmlViewer::GovernorCallbacks::worldAbortCB(void *window) {
  SoGLRenderAction *action = timedAction;
  const SbBool onEvents = testStopsOnEvents && wireTestAbortCB(action) != SoGLRenderAction::CONTINUE;
  // A render that gives way to the user ends for a waiting event.
  const SbBool givesWay = !onEvents && RenderBudget::isGivingWay() && eventWaits();
  if (!onEvents && !givesWay && !RenderBudget::isSpent()) return SoGLRenderAction::CONTINUE;
  if (testRunning) wireframeTestWasAborted = 1;
  // Where the budget (or an event) ended a render at full detail: the
  // next, which keeps what this one finished, should get further.
  if (!onEvents && RenderBudget::getDetail() == RenderBudget::FULL_DETAIL)
    RenderBudget::noteEnded(action->getCurPath());
  // A render of the world as a path (a highlight) has no finishing callback
  // to stand in for.
  if (action->getWhatAppliedTo() == SoAction::NODE)
    GovernorCallbacks::endWorldRender(static_cast<VrmlViewer *>(window), action, TRUE);
  else
    action->setAbortCallback(nullptr, nullptr);
  return SoGLRenderAction::ABORT;
}

void VrmlViewer::finishedTimerCB(void *window, SoAction *action) {
  if (!action->isOfType(SoGLRenderAction::getClassTypeId())) return;
  GovernorCallbacks::endWorldRender(static_cast<VrmlViewer *>(window), static_cast<SoGLRenderAction *>(action), FALSE);
}

// The end of a render of the world, finished or ended by its abort
// callback. An ended render counts as one of a new world's first frames;
// one ended before the front-buffer frame skips it.
void VrmlViewer::GovernorCallbacks::endWorldRender(VrmlViewer *w, SoGLRenderAction *action, SbBool ended) {
  lastFrameDur = FrameGovernor::ticksToSeconds(frameStartTime, getTimeTicks());
  action->setAbortCallback(nullptr, nullptr);
  const int step = w->governor.renderInFrontCountdown;
  if (step <= 0) return;
  if (step == 2) {
    glFlush();
    glDrawBuffer(static_cast<GLenum>(savedBufferMode));
  } else if (step == 1) {
    w->resetFetchMessageSensor->schedule();
    // A world whose first frames outran the budget is not timed further.
    if (!ended && !w->governor.hasLOD && !w->governor.hasTextures) {
      w->governor.wireframeTestRequested = 1;
      w->wireframeTestSensor->schedule();
    }
  }
  w->governor.renderInFrontCountdown = ended && step == 3 ? 1 : step - 1;
}

void VrmlViewer::startMotionCB(void *window, SoXtViewer *) {
  VrmlViewer *w = static_cast<VrmlViewer *>(window);
  timesRendered = -1;
  isMoving = 1;
  if (overlayText != nullptr) overlayText->string.setValue("");
  w->governor.savedTexturing = VrmlTexture2::doRenderTraversal;
  if (!w->preferences.degradeDuringMoves) return;
  WWWInline::deferAddingDataToScene(TRUE);
  VrmlLOD::isDegrading = 1;
  if (!(lastFrameDur > allowedFrameDur)) return;
  if (w->governor.hasLOD) {
    w->governor.degradeLevel = 3;
    stress = lastFrameDur / allowedFrameDur;
    if (stress > stressMax) stress = stressMax;
    VrmlLOD::stressFactor = 1.0f / stress;
  } else if (w->governor.hasTextures) {
    w->governor.degradeLevel = 2;
    w->setTexturing(FALSE);
  } else if (w->governor.wireframeIsFaster) {
    w->governor.degradeLevel = 1;
  }
}

void VrmlViewer::finishedMotionCB(void *window, SoXtViewer *) {
  VrmlViewer *w = static_cast<VrmlViewer *>(window);
  timesRendered = -1;
  isMoving = 0;
  canDoWireframeTest = 0;
  if (overlayText != nullptr) overlayText->string.setValue("");
  const bool waiting = WWWInline::getNumDeferred() > 0;
  WWWInline::deferAddingDataToScene(FALSE);
  if (waiting) w->enableAnchorPicking(pickingGraph(*w));
  w->governor.degradeLevel = 0;
  VrmlLOD::isDegrading = 0;
  if (stress > 1.0f) {
    stress = 1.0f;
    VrmlLOD::stressFactor = 1.0f;
  }
  w->setTexturing(w->governor.savedTexturing);
  if (currentViewer != nullptr) {
    currentViewer->setDrawStyle(SoXtViewer::MOVE_STYLE, SoXtViewer::STYLE_SAME_AS_STILL);
    currentViewer->scheduleRedraw();
  }
}

void VrmlViewer::doTestRender() {
  if (currentViewer == nullptr) return;
  if (currentViewer == walkViewer)
    walkViewer->doTestRender();
  else if (currentViewer == examinerViewer)
    examinerViewer->doTestRender();
}

void VrmlViewer::doWireframeTest(void *window, SoSensor *) {
  VrmlViewer *w = static_cast<VrmlViewer *>(window);
  // A test asked for before a new world's first frames are drawn waits for
  // them (the last of them asks for it again): its test renders would use
  // up the viewers' count of first frames while the window's stays, and a
  // shown frame would later be drawn into the front buffer, leaving a back
  // buffer without the world on the screen.
  if (w->governor.renderInFrontCountdown > 0) return;
  wireframeTestWasAborted = (isMoving || !canDoWireframeTest) ? 1 : 0;
  SoSceneManager *manager = currentViewer != nullptr ? currentViewer->getSceneManager() : nullptr;
  SoGLRenderAction *action = manager != nullptr ? manager->getGLRenderAction() : nullptr;
  if (action == nullptr) return;
  // The world's abort callback (set as each render starts) ends a test
  // render when the user acts, unless a world's first frames asked for the
  // test, and when the test's renders together have spent one budget.
  testRunning = 1;
  testStopsOnEvents = w->governor.wireframeTestRequested ? 0 : 1;
  RenderBudget::start();
  auto renderOnce = [&](bool wireframe) {
    if (wireframe) currentViewer->setDrawStyle(SoXtViewer::MOVE_STYLE, SoXtViewer::STYLE_WIREFRAME);
    w->doTestRender();
    action->setAbortCallback(nullptr, nullptr);
  };
  // One budget for all eight: none starts once it is spent (a render
  // drawn from its caches is not ended by it), and the test is then ended.
  auto more = [] {
    if (RenderBudget::isSpent()) wireframeTestWasAborted = 1;
    return !wireframeTestWasAborted;
  };
  for (int i = 0; i < 4 && more(); i++) renderOnce(false);
  const float normalDur = lastFrameDur;
  for (int i = 0; i < 4 && more(); i++) renderOnce(true);
  testRunning = testStopsOnEvents = 0;
  if (!wireframeTestWasAborted && lastFrameDur < w->governor.wireframeFactor * normalDur)
    w->governor.wireframeIsFaster = 1;
  currentViewer->setDrawStyle(SoXtViewer::MOVE_STYLE, SoXtViewer::STYLE_SAME_AS_STILL);
  w->governor.wireframeTestRequested = 0;
}

int VrmlViewer::wireTestAbortCB(void *data) {
  SoAction *action = static_cast<SoAction *>(data);
  SoNode *tail = action->getCurPathTail();
  if (tail != nullptr && tail->isOfType(SoSeparator::getClassTypeId()) && XPending(SoXt::getDisplay()) > 0) {
    wireframeTestWasAborted = 1;
    return SoGLRenderAction::ABORT;
  }
  return SoGLRenderAction::CONTINUE;
}
