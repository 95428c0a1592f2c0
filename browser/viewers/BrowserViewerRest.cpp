// The viewers' picture at rest (BrowserViewer.h): after a picture below
// full detail, or a whole one out of date, the world at full detail is
// tried again from the loop; through a back buffer it is finished over
// turns on a stack of its own (SideStack) while the last picture stays on
// screen, until it ends, is stopped, or passes its cap.
#include "BrowserViewer.h"

#include "RealTime.h"
#include "RenderBudget.h"
#include "SideStack.h"
#include "SoIdleSensor.h"
#include "SoLocateHighlightSeparator.h"
#include "SoSceneManager.h"
#include "SoXtConstrainedViewer.h"
#include "SoXtFullViewer.h"
#include "WWWInline.h"
#include "WorldBudgets.h"

template <class Base>
void BrowserViewer<Base>::fullDetailCB(void *viewer, SoSensor *sensor) {
  if (!afterEvents(sensor)) static_cast<BrowserViewer<Base> *>(viewer)->tryFullDetail();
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
  if (redrawingNow || fullDetailGivenUp || isInteracting() || owesFirstFrames()) return;
  if (wholeShown && !fullDetailOwed) return;
  if (!this->isVisible() || !makeNormalCurrent()) return;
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
  if (redrawingNow || isInteracting() || !this->isVisible() || !makeNormalCurrent()) return;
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
void BrowserViewer<Base>::stopFinishing() {
  if (finishing == nullptr || SideStack::current() == finishing) return;
  if (finishing->isStarted()) {
    // Resumed only to end: its abort callback answers ABORT at once.
    const int was = redrawingNow;
    redrawingNow = 1;
    makeNormalCurrent();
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

template class BrowserViewer<SoXtFullViewer>;
template class BrowserViewer<SoXtConstrainedViewer>;
