// The viewers' drawing (BrowserViewer.h): a redraw, a new world's first
// frames, a picture at the detail that fits the render's budget (lower
// after a render the budget ended, or the background), and the clipping
// planes fitted to the world. The picture at rest that follows a lower one
// is BrowserViewerRest.cpp's.
#include "BrowserViewer.h"

#include <GL/gl.h>
#include <GL/glx.h>

#include <new>

#include "FirstFrames.h"
#include "RealTime.h"
#include "RenderBudget.h"
#include "SideStack.h"
#include "SoGLCacheContextElement.h"
#include "SoGLRenderAction.h"
#include "SoGLRenderCache.h"
#include "SoIdleSensor.h"
#include "SoLocateHighlightSeparator.h"
#include "SoSceneManager.h"
#include "SoXtConstrainedViewer.h"
#include "SoXt.h"
#include "SoXtFullViewer.h"

template <class Base>
void BrowserViewer<Base>::redraw() {
  if (noRedraw) return;
  // A redraw asked for while one is drawing is dropped; one asked for
  // while a picture at rest is finished ends that first.
  if (finishing != nullptr && SideStack::current() != finishing) stopFinishing();
  if (redrawingNow) return;
  redrawingNow = 1;
  if (owesFirstFrames()) {
    drawFirstFrames();
    return;
  }
  if (presentRender) {
    presentFrame();
  } else {
    if (!this->isVisible() || !makeNormalCurrent()) {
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
SbBool BrowserViewer<Base>::owesFirstFrames() const {
  return firstFrames != nullptr && (firstFrames->beforeLast() || firstFramesWorld != firstFrames->getWorldsPlaced());
}

template <class Base>
void BrowserViewer<Base>::drawFirstFrames() {
  if (!this->isVisible() || !makeNormalCurrent()) {
    redrawingNow = 0;
    return;
  }
  firstFramesWorld = firstFrames->getWorldsPlaced();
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
  for (int drawn = 0; firstFrames->beforeLast() && !renderEnded && (drawn == 0 || manager == nullptr || !eventsWait());
       drawn++) {
    const SbBool first = firstFrames->next() == FirstFrames::Frame::NEW_WORLD;
    actualRedraw();
    if (first && firstFrames->showsFirstAtOnce() && !renderEnded && this->isDoubleBuffer()) {
      // Nothing of a world is on the screen: the whole first render is
      // the first picture; the frames owed after it are the one shown at
      // rest (which records the render caches).
      glXSwapBuffers(SoXt::getDisplay(), this->getNormalWindow());
      firstFrames->firstShown();
      pictureShown();
      break;
    }
  }
  redrawingNow = 0;
  if (!renderEnded && firstFrames->beforeLast()) {
    manager->scheduleRedraw();
    return;
  }
  if (renderEnded) {
    // The world left is not shown under the new one meanwhile.
    clearToBackground();
    lowerDetail();
  } else if (manager != nullptr && eventsWait())
    manager->scheduleRedraw();
  else
    redraw();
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

template <class Base>
SbBool BrowserViewer<Base>::afterEvents(SoSensor *sensor) {
  if (!eventsWait()) return FALSE;
  static_cast<SoIdleSensor *>(sensor)->schedule();
  return TRUE;
}

template <class Base>
void BrowserViewer<Base>::lowerDetailCB(void *viewer, SoSensor *sensor) {
  if (!afterEvents(sensor)) static_cast<BrowserViewer<Base> *>(viewer)->redraw();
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
void BrowserViewer<Base>::showBackground() {
  pictureShown();
  clearToBackground();
}

template <class Base>
void BrowserViewer<Base>::clearToBackground() {
  if (!this->isVisible() || !makeNormalCurrent()) return;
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
void BrowserViewer<Base>::freeWaitingLists() {
  if (redrawingNow || finishing != nullptr) return;
  // The context current before stays so.
  GLXContext ctx = glXGetCurrentContext();
  GLXDrawable drawable = glXGetCurrentDrawable();
  if (!makeNormalCurrent()) return;
  SoGLCacheContextElement::freeWaitingLists(static_cast<int>(this->getGLRenderAction()->getCacheContext()));
  if (ctx != nullptr && ctx != this->getNormalContext()) glXMakeCurrent(SoXt::getDisplay(), drawable, ctx);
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

template class BrowserViewer<SoXtFullViewer>;
template class BrowserViewer<SoXtConstrainedViewer>;
