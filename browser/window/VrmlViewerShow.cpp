// What the world session shows through the main window (SessionView): the
// fetch progress on the message line, the busy pointer, the error and
// warning boxes, a page for the outside browser, a viewpoint, a world put
// in place with the view it is shown from, and the inlines and textures
// that arrived.
#include <X11/Intrinsic.h>

#include <strings.h>

#include <cstdio>
#include <set>
#include <string>

#include "FrameGovernor.h"
#include "HistoryList.h"
#include "RenderBudget.h"
#include "SoCallback.h"
#include "SoCamera.h"
#include "SoIdleSensor.h"
#include "SoPath.h"
#include "SoSearchAction.h"
#include "SoXtViewer.h"
#include "VRML.h"
#include "VrmlSeparator.h"
#include "VrmlHistory.h"
#include "VrmlViewer.h"
#include "WorldBudgets.h"
#include "WorldSession.h"

namespace {

const char *const fetchingMessages[] = {
    "Fetching in progress... ", "Attempting host contact...", "Host contacted. Waiting for reply...",
    "Browser contacted...",     "Transferring data",          "Loading...",
    "Preparing scene..."};
const char *const fetchTypeMessages[] = {" ", "World", "Inline", "Texture"};

// The message line's text at rest: what the picture of the world lacks and
// why, or nothing.
const char *restingText(bool worldShown, const FrameGovernor::Picture &shown, bool detailLowered) {
  if (!worldShown) return " ";
  if (shown.drawingPercent >= 0) {
    static char drawing[64];
    snprintf(drawing, sizeof drawing, VrmlViewer::drawingText, shown.drawingPercent);
    return drawing;
  }
  if (shown.capped) {
    static char capped[160];
    const int at = !shown.drawn
                       ? RenderBudget::LOWEST_DETAIL + 1
                       : (shown.detail > RenderBudget::FULL_DETAIL && shown.detail <= RenderBudget::LOWEST_DETAIL
                              ? shown.detail
                              : RenderBudget::FULL_DETAIL);
    snprintf(capped, sizeof capped, VrmlViewer::cappedTexts[at], WorldBudgets::kRestingPictureSeconds);
    if (at != RenderBudget::FULL_DETAIL) return capped;
  }
  if (!shown.drawn) {
    // Motion is named only after one: a world just come (or changed at
    // rest) that could not be drawn is being drawn whole.
    if (shown.moved) return VrmlViewer::notDrawnText;
    static char drawing[64];
    snprintf(drawing, sizeof drawing, VrmlViewer::drawingText, 0);
    return drawing;
  }
  if (shown.detail > RenderBudget::FULL_DETAIL && shown.detail <= RenderBudget::LOWEST_DETAIL)
    return VrmlViewer::budgetDetailTexts[shown.detail];
  return detailLowered ? VrmlViewer::loweredDetailText : " ";
}

// An inline's world or a texture came: the picture at rest being finished
// starts again with what came, with its whole allowance.
void worldArrived(WalkViewerClass *walk, ExaminerViewerClass *examiner) {
  if (walk != nullptr) walk->worldArrived();
  if (examiner != nullptr) examiner->worldArrived();
}

}  // namespace

// The shown viewer's, else the main window's first size.
SbViewportRegion VrmlViewer::viewport() const {
  return currentViewer != nullptr ? currentViewer->getViewportRegion() : SbViewportRegion(870, 672);
}

void VrmlViewer::showProgress(const Progress &p) {
  shownProgress = p;
  // At rest, the line says when the world on display is drawn at lower
  // detail than it asks for, or not drawn.
  SbString message(p.state == FETCH_IDLE && p.kind == FETCH_NO_KIND
                       ? restingText(scene != nullptr, governor.getPicture(), p.detailLowered)
                       : " ");
  if (p.kind != FETCH_NO_KIND) {
    if (p.kind >= 0 && p.kind < 4) {
      message += fetchTypeMessages[p.kind];
      message += ": ";
    }
    if (p.state >= 0 && p.state <= FETCH_PREPARING_SCENE) message += fetchingMessages[p.state];
    if (p.bytes >= 0) {
      char buf[64];
      message += " (";
      long n = p.bytes;
      if (p.total > 0) {
        snprintf(buf, sizeof buf, "%ld%% of ", static_cast<long>(p.bytes * 100.0 / p.total + 0.5));
        message += buf;
        n = p.total;
      }
      if (n > 9999999)
        snprintf(buf, sizeof buf, "%ldMb)...", static_cast<long>(n / 1000000.0 + 0.5));
      else if (n > 9999)
        snprintf(buf, sizeof buf, "%ldKb)...", static_cast<long>(n / 1000.0 + 0.5));
      else
        snprintf(buf, sizeof buf, "%ldbytes)...", n);
      message += buf;
    }
  }
  messageLine.showFetching(message.getString());
  if (p.active) {
    enableStopLoadingButton(TRUE);
    incrementSpinningLogo();
  } else {
    enableStopLoadingButton(FALSE);
    resetSpinningLogo();
  }
}

void VrmlViewer::keepResting(const Progress &resting) { restingProgress = resting; }

void VrmlViewer::showBusy(bool on) {
  worldBusy = on;
  setCursor(on ? BUSY_CURSOR : NORMAL_CURSOR);
}

bool VrmlViewer::showError(UrlFetchErrorCode code, const char *url, const char *kind, uint64_t refused) {
  // No ftp: transfer is made; the user is told so rather than that the
  // protocol is unknown.
  if (code == URL_UNKNOWN_PROTOCOL && url != nullptr && VRML::schemeLength(url) == 3 && strncasecmp(url, "ftp", 3) == 0)
    code = URL_FTP_NOT_SUPPORTED;
  const std::string text = WorldSession::errorText(code, refused);
  if (text.empty() || getWidget() == nullptr) return false;
  MyCreateSimpleErrorDialog(getWidget(), "Error", kind, text.c_str(), url);
  return true;
}

void VrmlViewer::showWarning(const char *text) {
  if (getWidget() != nullptr) MyCreateSimpleErrorDialog(getWidget(), "Warning", text, VRML::currentURL.url.getString());
}

bool VrmlViewer::showElsewhere(const SbString &url, const SbString &camera, SbBool namedByServer) {
  // The location line goes back to the world on display.
  setCurrentURLString(VRML::currentURL.url.getLength() > 0 ? VRML::currentURL.url.getString() : nullptr);
  return fetchHTMLFromBrowser(url, camera, namedByServer) != FALSE;
}

void VrmlViewer::showViewpoint(const SbString &name) { changeCamera(name); }

ViewMemento VrmlViewer::currentView() const {
  if (currentViewer == nullptr || scene == nullptr) return ViewMemento();
  return ViewMemento(currentViewer->getCamera(), vistaPoints.getChosenIndex());
}

const VrmlHistory &VrmlViewer::history() const {
  // None before the first world came.
  static const VrmlHistory none;
  return shownHistory != nullptr ? *shownHistory : none;
}

ViewMemento VrmlViewer::showWorld(const WorldToShow &w) {
  if (w.history != nullptr) shownHistory = w.history;
  // The view of the world left, handed over before it goes.
  const ViewMemento left = w.handOverLeftView ? currentView() : ViewMemento();
  if (w.arrived) setCurrentURLString(w.location.getLength() > 0 ? w.location.getString() : nullptr);
  putWorldInPlace(w.world, w.hints, w.cap);
  if (!w.arrived) return left;
  if (w.world != nullptr) {
    // The way to its anchors was made pickable as it was prepared; the
    // common root above it too, when it holds one.
    if (w.holdsAnchor) root->pickable = 1;
    // What searchForTexLOD does, from what was found as it was prepared.
    resetFetchMessageSensor->schedule();
    if (!governor.worldHolds(w.hasTextures, w.hasLOD)) governor.scheduleWireframeTest();
  }
  HistoryList::fill(historyList, history());
  // The view taken back: the one just left (the same world again), or the
  // one its history entry kept.
  SoCamera *camera = w.camera;
  int index = w.cameraIndex;
  if (w.backToLeftView && left.taken()) {
    camera = left.camera();
    index = left.index();
  }
  if (camera != nullptr) {
    vistaPoints.chooseCamera(index, camera);
    mover.giveChosen(currentViewer);
  }
  if (w.cameraName.getLength() > 0) {
    vistaPoints.chooseCamera(w.cameraName);
    mover.giveChosen(currentViewer);
  }
  updateToolbarHistoryAvailability();
  updateMenuHistoryAvailability();
  showError(w.code, w.location.getString(), nullptr, 0);
  // A file that holds a header and nothing else (or one empty separator)
  // reads as a world without nodes: the window stays blank, so say why.
  if (w.empty && w.code == URL_OK && getWidget() != nullptr)
    MyCreateSimpleErrorDialog(getWidget(), "Warning", emptyWorldText, w.location.getString());
  return left;
}

void VrmlViewer::showInlines(const std::vector<WWWInline *> &nodes, bool handedOut) {
  if (!nodes.empty()) worldArrived(walkViewer, examinerViewer);
  SoNode *graph = pickingGraph(*this);
  if (!handedOut) {
    for (WWWInline *node : nodes) enableAnchorPicking(graph, node);
    return;
  }
  if (graph == nullptr || nodes.empty()) return;
  // One pass over the world for all of them (one per inline would make the
  // hand-out quadratic): anchors that arrived become pickable, with the
  // way to them, and textures or levels of detail are noted.
  enableAnchorPicking(graph);
  // The separators above the inlines drop their caches, so that the new
  // children are drawn.
  const std::set<SoNode *> fresh(nodes.begin(), nodes.end());
  SoSearchAction search;
  search.setType(WWWInline::getClassTypeId());
  search.setInterest(SoSearchAction::INTEREST_ALL);
  search.setSearchingAll(TRUE);
  search.apply(graph);
  const SoPathList &paths = search.getPaths();
  for (int i = 0; i < paths.getLength(); i++) {
    const SoPath *path = paths[i];
    if (fresh.count(path->getTail()) == 0) continue;
    for (int j = 0; j < path->getFullLength() - 1; j++)
      if (path->getNode(j)->isOfType(VrmlSeparator::getClassTypeId()))
        static_cast<VrmlSeparator *>(path->getNode(j))->deleteCacheList();
  }
}

void VrmlViewer::showTexture() {
  worldArrived(walkViewer, examinerViewer);
  resetFetchMessageSensor->schedule();
}
