// The frame-rate governor of the main window (FrameGovernor.h).
#include "FrameGovernor.h"

#include <GL/gl.h>

#include <time.h>

#include <cstdio>

#include "RenderBudget.h"
#include "SideStack.h"
#include "SoCache.h"
#include "SoCacheElement.h"
#include "SoGLRenderAction.h"
#include "SoGLRenderCache.h"
#include "SoIdleSensor.h"
#include "SoLongWork.h"
#include "SoPath.h"
#include "SoSceneManager.h"
#include "SoSeparator.h"
#include "SoState.h"
#include "SoText2.h"
#include "SoXt.h"
#include "SoXtViewer.h"
#include "VrmlLOD.h"
#include "VrmlTexture2.h"
#include "VrmlViewer.h"
#include "WWWInline.h"
#include "WorldBudgets.h"

FrameGovernor::Timing FrameGovernor::timing{.savedBufferMode = GL_BACK};
FrameGovernor::TickClock *FrameGovernor::tickClock = nullptr;

namespace {
// Marks that the queue holds an event for the program to act on: anything
// but the NoExpose that copies of its own send back. Takes none.
Bool actOnCB(Display *, XEvent *event, XPointer found) {
  if (event->type != NoExpose) *reinterpret_cast<bool *>(found) = true;
  return False;
}
}  // namespace

FrameGovernor::FrameGovernor(VrmlViewer &window)
    : window(window), wireframeTestSensor(new SoIdleSensor(wireframeTestCB, this)) {}

FrameGovernor::~FrameGovernor() {
  SoLongWork::removeHook(this);
  delete wireframeTestSensor;
}

void FrameGovernor::scheduleWireframeTest() { wireframeTestSensor->schedule(); }

void FrameGovernor::worldLeft() {
  world.hasTextures = 0;
  world.hasLOD = 0;
}

void FrameGovernor::worldPlaced(bool noWorldShown) {
  firstFrames.worldPlaced(noWorldShown);
  world.wireframeIsFaster = 0;
}

bool FrameGovernor::worldHolds(bool textures, bool lod) {
  if (textures) world.hasTextures = 1;
  if (lod) world.hasLOD = 1;
  return world.hasTextures || world.hasLOD;
}

void FrameGovernor::chooseTexturing(int on) {
  if (timing.isMoving)
    world.savedTexturing = on;
  else
    setTexturing(on);
}

void FrameGovernor::setTexturing(int on) {
  world.savedTexturing = VrmlTexture2::doRenderTraversal;
  window.setTexturing(on);
}

void FrameGovernor::startRenderCB(void *governor, SoAction *action) {
  static_cast<FrameGovernor *>(governor)->startRender(action);
}

void FrameGovernor::finishRenderCB(void *governor, SoAction *action) {
  static_cast<FrameGovernor *>(governor)->finishRender(action);
}

void FrameGovernor::startMotionCB(void *governor, SoXtViewer *) {
  static_cast<FrameGovernor *>(governor)->startMotion();
}

void FrameGovernor::finishMotionCB(void *governor, SoXtViewer *) {
  static_cast<FrameGovernor *>(governor)->finishMotion();
}

void FrameGovernor::wireframeTestCB(void *governor, SoSensor *) {
  static_cast<FrameGovernor *>(governor)->runWireframeTest();
}

bool FrameGovernor::eventWaits() {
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

void FrameGovernor::worldShownCB(void *governor, int detail, SbBool drawn, SbBool moved) {
  FrameGovernor *g = static_cast<FrameGovernor *>(governor);
  const int isDrawn = drawn ? 1 : 0;
  const int isMoved = moved ? 1 : 0;
  // A whole picture is no longer one given up.
  const int capped = detail == RenderBudget::FULL_DETAIL && drawn ? 0 : g->picture.capped;
  if (g->picture.detail == detail && g->picture.drawn == isDrawn && g->picture.moved == isMoved &&
      g->picture.capped == capped)
    return;
  g->picture.detail = detail;
  g->picture.drawn = isDrawn;
  g->picture.moved = isMoved;
  g->picture.capped = capped;
  // A fetch under way keeps the line; its end shows the resting text.
  g->window.showRestingMessage();
}

void FrameGovernor::worldDrawingCB(void *governor, double share) {
  FrameGovernor *g = static_cast<FrameGovernor *>(governor);
  const int percent = share < 0.0 ? -1 : static_cast<int>(share * 100.0);
  // Given up past the cap, until the tries start again.
  const int capped = share == RenderBudget::DRAWING_CAPPED ? 1 : 0;
  if (g->picture.drawingPercent == percent && g->picture.capped == capped) return;
  g->picture.drawingPercent = percent;
  g->picture.capped = capped;
  g->window.showRestingMessage();
}

uint32_t FrameGovernor::getTimeTicks() {
  if (tickClock != nullptr) return tickClock();
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  const uint64_t micro = static_cast<uint64_t>(now.tv_sec) * 1000000u + static_cast<uint64_t>(now.tv_nsec) / 1000u;
  return static_cast<uint32_t>(micro >> 14);
}

void FrameGovernor::startRender(SoAction *action) {
  if (!action->isOfType(SoGLRenderAction::getClassTypeId())) return;
  Timing &t = timing;
  SoXtViewer *shown = window.getCurrentViewer();
  t.canDoWireframeTest = 1;
  const uint32_t previous = t.frameStartTime;
  t.frameStartTime = getTimeTicks();

  if (t.isMoving && t.timesRendered >= 0 && window.preferences.degradeDuringMoves) {
    // A hand that pauses with the button held draws nothing meanwhile: the
    // frame after the pause is timed by the render before it.
    float frame = ticksToSeconds(previous, t.frameStartTime);
    if (frame - t.lastFrameDur > t.allowedFrameDur) frame = t.lastFrameDur;
    const float r = frame / t.allowedFrameDur;
    if (r > 2.0f)
      t.stress *= 2.0f;
    else if (r > 1.0f)
      t.stress *= r;
    if (t.stress > t.stressMax) t.stress = t.stressMax;
  } else if (!t.isMoving) {
    t.stress = 1.0f;
  } else if (!(t.lastFrameDur > t.allowedFrameDur)) {
    t.stress = 1.0f;
  }
  VrmlLOD::stressFactor = 1.0f / t.stress;

  if (displayStats && overlayText != nullptr && t.isMoving && shown != nullptr) {
    const uint32_t ticks = t.frameStartTime - t.statsStartTime;
    if (t.timesRendered > 0 && ticks > 120) {
      char text[48];
      snprintf(text, sizeof text, "%.2f Frames/Sec", t.timesRendered * 60.0 / ticks);
      overlayText->string.setValue(text);
      t.statsStartTime = t.frameStartTime;
      t.timesRendered = 0;
    } else if (t.timesRendered <= 0) {
      t.statsStartTime = t.frameStartTime;
    }
  }

  if (world.degradeLevel == 1 && shown != nullptr)
    shown->setDrawStyle(SoXtViewer::MOVE_STYLE, SoXtViewer::STYLE_WIREFRAME);
  t.timesRendered++;

  // A new world's second frame is drawn into the front buffer (a viewer
  // that showed the first at once, no world being on show, skipped it).
  if (firstFrames.next() == FirstFrames::Frame::FRONT_BUFFER) {
    // The frames after this one go back to the viewer's own buffer (the
    // back one when it is double-buffered), not to whatever the context
    // was left drawing into: a front buffer left in use would put every
    // later frame where the next swap hides it.
    GLint buffer = GL_BACK;
    glGetIntegerv(GL_DRAW_BUFFER, &buffer);
    t.savedBufferMode = shown == nullptr || shown->isDoubleBuffer() ? GL_BACK : GL_FRONT;
    if (buffer != GL_FRONT) {
      glFlush();
      glDrawBuffer(GL_FRONT);
      SbColor c(0.0f, 0.0f, 0.0f);
      if (shown != nullptr) c = shown->getBackgroundColor();
      glClearColor(c[0], c[1], c[2], 0.0f);
      glClear(GL_COLOR_BUFFER_BIT);
    }
  }

  // The budget and the detail of this render. A new world is drawn whole
  // until a picture of it shows otherwise.
  if (firstFrames.next() == FirstFrames::Frame::NEW_WORLD) worldShownCB(this, RenderBudget::FULL_DETAIL, TRUE, FALSE);
  RenderBudget::setShownCallback(worldShownCB, this);
  RenderBudget::setDrawingCallback(worldDrawingCB, this);
  SoGLRenderAction *render = static_cast<SoGLRenderAction *>(action);
  worldDepth = render->getCurPath() != nullptr ? render->getCurPath()->getFullLength() : 0;
  if (!testRunning) RenderBudget::start();
  renderStartClock = RenderBudget::clockSeconds();
  timedAction = render;
  render->setAbortCallback(worldAbortCB, this);
  SoLongWork::setHook(pauseFinishingCB, this);
  RenderBudget::applyDetail(render);
}

void FrameGovernor::pauseFinishingCB(void *governor) { static_cast<FrameGovernor *>(governor)->pauseFinishing(); }

void FrameGovernor::pauseFinishing() {
  if (!RenderBudget::isFinishing() || RenderBudget::isStopping() || testRunning || timedAction == nullptr) return;
  SideStack *side = SideStack::current();
  if (side == nullptr || !RenderBudget::isSliceOver()) return;
  RenderBudget::noteFinishedShare(RenderBudget::shareAt(timedAction->getCurPath(), worldDepth));
  dropLongCaches(timedAction->getState());
  side->pause();
}

void FrameGovernor::dropLongCaches(SoState *state) {
  // A render cache is called whole, with no place to pause in it: one that
  // has been recorded for longer than a render's budget would hold the
  // loop as long each time a picture is finished (and ends every motion
  // frame it is in). Seen at the pauses, the outermost one open is the
  // oldest; once it has been open for a budget, its recording ends and it
  // is dropped (its part is drawn node by node, or cached in smaller
  // parts, next time).
  const SoCacheElement *elt =
      static_cast<const SoCacheElement *>(state->getConstElement(SoCacheElement::getClassStackIndex()));
  const SoCache *outermost = nullptr;
  for (; elt != nullptr && elt->getCache() != nullptr; elt = elt->getNextCacheElement()) outermost = elt->getCache();
  const double now = RenderBudget::clockSeconds();
  if (outermost != recordedCache) {
    recordedCache = outermost;
    recordedSince = now;
  } else if (outermost != nullptr && now - recordedSince >= WorldBudgets::kRenderSeconds) {
    SoGLRenderCache::dropOpenCache(state);
    recordedCache = nullptr;
  }
}

int FrameGovernor::worldAbortCB(void *governor) {
  FrameGovernor *g = static_cast<FrameGovernor *>(governor);
  SoGLRenderAction *action = g->timedAction;
  if (RenderBudget::isFinishing() && !g->testRunning) {
    // The picture at rest, finished over turns: it pauses once a slice
    // has run (the loop serves the window meanwhile) and goes on at the
    // next; no budget ends it, only being stopped.
    g->pauseFinishing();
    if (!RenderBudget::isStopping()) return SoGLRenderAction::CONTINUE;
    if (action->getWhatAppliedTo() == SoAction::NODE)
      g->endWorldRender(action, TRUE);
    else
      action->setAbortCallback(nullptr, nullptr);
    return SoGLRenderAction::ABORT;
  }
  const SbBool onEvents = g->testStopsOnEvents && wireTestAbortCB(action) != SoGLRenderAction::CONTINUE;
  // A render that gives way to the user ends for a waiting event.
  const SbBool givesWay = !onEvents && RenderBudget::isGivingWay() && g->eventWaits();
  if (!onEvents && !givesWay && !RenderBudget::isSpent()) return SoGLRenderAction::CONTINUE;
  if (g->testRunning) timing.wireframeTestWasAborted = 1;
  // Where the budget (or an event) ended a render at full detail: the
  // next, which keeps what this one finished, should get further.
  if (!onEvents && RenderBudget::getDetail() == RenderBudget::FULL_DETAIL)
    RenderBudget::noteEnded(action->getCurPath());
  // A render of the world as a path (a highlight) has no finishing callback
  // to stand in for.
  if (action->getWhatAppliedTo() == SoAction::NODE)
    g->endWorldRender(action, TRUE);
  else
    action->setAbortCallback(nullptr, nullptr);
  return SoGLRenderAction::ABORT;
}

void FrameGovernor::finishRender(SoAction *action) {
  if (!action->isOfType(SoGLRenderAction::getClassTypeId())) return;
  endWorldRender(static_cast<SoGLRenderAction *>(action), FALSE);
}

// The end of a render of the world, finished or ended by its abort
// callback. An ended render counts as one of a new world's first frames;
// one ended before the front-buffer frame skips it.
void FrameGovernor::endWorldRender(SoGLRenderAction *action, SbBool ended) {
  timing.lastFrameDur = ticksToSeconds(timing.frameStartTime, getTimeTicks());
  // A picture finished over turns is timed with all that ran between its
  // slices: it says nothing of a render's cost.
  if (!testRunning && !RenderBudget::isFinishing()) lastRenderCost = RenderBudget::clockSeconds() - renderStartClock;
  action->setAbortCallback(nullptr, nullptr);
  const FirstFrames::Frame step = firstFrames.next();
  if (step == FirstFrames::Frame::OVER) return;
  if (step == FirstFrames::Frame::FRONT_BUFFER) {
    glFlush();
    glDrawBuffer(static_cast<GLenum>(timing.savedBufferMode));
  } else if (step == FirstFrames::Frame::LAST) {
    window.resetFetchMessageSoon();
    // A world whose first frames outran the budget is not timed further.
    if (!ended && !world.hasLOD && !world.hasTextures) {
      world.wireframeTestRequested = 1;
      scheduleWireframeTest();
    }
  }
  firstFrames.frameEnded(ended);
}

void FrameGovernor::startMotion() {
  Timing &t = timing;
  t.timesRendered = -1;
  t.isMoving = 1;
  if (overlayText != nullptr) overlayText->string.setValue("");
  world.savedTexturing = VrmlTexture2::doRenderTraversal;
  if (!window.preferences.degradeDuringMoves) return;
  WWWInline::deferAddingDataToScene(TRUE);
  VrmlLOD::isDegrading = 1;
  if (!(t.lastFrameDur > t.allowedFrameDur)) return;
  if (world.hasLOD) {
    world.degradeLevel = 3;
    t.stress = t.lastFrameDur / t.allowedFrameDur;
    if (t.stress > t.stressMax) t.stress = t.stressMax;
    VrmlLOD::stressFactor = 1.0f / t.stress;
  } else if (world.hasTextures) {
    world.degradeLevel = 2;
    setTexturing(FALSE);
  } else if (world.wireframeIsFaster) {
    world.degradeLevel = 1;
  }
}

void FrameGovernor::finishMotion() {
  Timing &t = timing;
  t.timesRendered = -1;
  t.isMoving = 0;
  t.canDoWireframeTest = 0;
  if (overlayText != nullptr) overlayText->string.setValue("");
  const bool waiting = WWWInline::getNumDeferred() > 0;
  WWWInline::deferAddingDataToScene(FALSE);
  if (waiting) window.enableAnchorPicking(pickingGraph(window));
  world.degradeLevel = 0;
  VrmlLOD::isDegrading = 0;
  if (t.stress > 1.0f) {
    t.stress = 1.0f;
    VrmlLOD::stressFactor = 1.0f;
  }
  setTexturing(world.savedTexturing);
  SoXtViewer *shown = window.getCurrentViewer();
  if (shown != nullptr) {
    shown->setDrawStyle(SoXtViewer::MOVE_STYLE, SoXtViewer::STYLE_SAME_AS_STILL);
    shown->scheduleRedraw();
  }
}

void FrameGovernor::doTestRender() {
  SoXtViewer *shown = window.getCurrentViewer();
  if (shown == nullptr) return;
  if (shown == window.getWalkViewer())
    window.getWalkViewer()->doTestRender();
  else if (shown == window.getExaminerViewer())
    window.getExaminerViewer()->doTestRender();
}

void FrameGovernor::runWireframeTest() {
  Timing &t = timing;
  // A test asked for before a new world's first frames are drawn waits for
  // them (the last of them asks for it again): its renders, none of them
  // shown, would be taken for the first frames, and a shown frame would
  // later be drawn into the front buffer, leaving a back buffer without
  // the world on the screen.
  if (!firstFrames.isOver()) return;
  t.wireframeTestWasAborted = (t.isMoving || !t.canDoWireframeTest) ? 1 : 0;
  SoXtViewer *shown = window.getCurrentViewer();
  SoSceneManager *manager = shown != nullptr ? shown->getSceneManager() : nullptr;
  SoGLRenderAction *action = manager != nullptr ? manager->getGLRenderAction() : nullptr;
  if (action == nullptr) return;
  // Judged from the world's last render (on the budget's clock): when the
  // four renders as it is would spend the test's budget by themselves,
  // the test would end at it, having held the loop as long; a render drawn
  // from its caches, which the budget does not end, for a whole render or
  // more. The test is not run, and counts as ended by its budget.
  if (lastRenderCost * 4.0 >= WorldBudgets::kRenderSeconds) {
    t.wireframeTestWasAborted = 1;
    world.wireframeTestRequested = 0;
    return;
  }
  // The world's abort callback (set as each render starts) ends a test
  // render when the user acts, unless a world's first frames asked for the
  // test, and when the test's renders together have spent one budget.
  testRunning = 1;
  testStopsOnEvents = world.wireframeTestRequested ? 0 : 1;
  RenderBudget::start();
  auto renderOnce = [&](bool wireframe) {
    if (wireframe) shown->setDrawStyle(SoXtViewer::MOVE_STYLE, SoXtViewer::STYLE_WIREFRAME);
    doTestRender();
    action->setAbortCallback(nullptr, nullptr);
  };
  // One budget for all eight: none starts once it is spent (a render
  // drawn from its caches is not ended by it), and the test is then ended.
  auto more = [] {
    if (RenderBudget::isSpent()) timing.wireframeTestWasAborted = 1;
    return !timing.wireframeTestWasAborted;
  };
  for (int i = 0; i < 4 && more(); i++) renderOnce(false);
  const float normalDur = t.lastFrameDur;
  for (int i = 0; i < 4 && more(); i++) renderOnce(true);
  testRunning = testStopsOnEvents = 0;
  if (!t.wireframeTestWasAborted && t.lastFrameDur < world.wireframeFactor * normalDur) world.wireframeIsFaster = 1;
  shown->setDrawStyle(SoXtViewer::MOVE_STYLE, SoXtViewer::STYLE_SAME_AS_STILL);
  world.wireframeTestRequested = 0;
}

int FrameGovernor::wireTestAbortCB(void *data) {
  SoAction *action = static_cast<SoAction *>(data);
  SoNode *tail = action->getCurPathTail();
  if (tail != nullptr && tail->isOfType(SoSeparator::getClassTypeId()) && XPending(SoXt::getDisplay()) > 0) {
    timing.wireframeTestWasAborted = 1;
    return SoGLRenderAction::ABORT;
  }
  return SoGLRenderAction::CONTINUE;
}
