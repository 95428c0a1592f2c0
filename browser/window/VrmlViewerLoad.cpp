// What the main window asks its request queue for (every world, inline
// and texture fetch) and does with each result, and how a fetched world
// replaces the one under the common root.
#include <X11/Intrinsic.h>

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>

#include "GraphDisposal.h"
#include "WorldArrival.h"
#include "InlineURL.h"
#include "RequestQueue.h"
#include "SceneSize.h"
#include "SoCallback.h"
#include "SoCallbackAction.h"
#include "SoCamera.h"
#include "SoDB.h"
#include "SoPath.h"
#include "SoGroup.h"
#include "SoInfo.h"
#include "SoIdleSensor.h"
#include "SoSearchAction.h"
#include "SoXt.h"
#include "SoXtViewer.h"
#include "VRML.h"
#include "TextureURL.h"
#include "VrmlSeparator.h"
#include "VrmlTexture2.h"
#include "VrmlURL.h"
#include "VrmlUnknownNode.h"
#include "VrmlViewer.h"
#include "WWWAnchor.h"
#include "WorldBudgets.h"
#include "WindowSessionView.h"
#include "WorldReader.h"
#include "WorldSession.h"

namespace {
VrmlViewer *windowOf(void *data) { return static_cast<VrmlViewer *>(data); }
}  // namespace

SoNode *WindowSessionView::shownWorld() const { return window->scene; }

SbViewportRegion WindowSessionView::viewport() const {
  return VrmlViewer::currentViewer != nullptr ? VrmlViewer::currentViewer->getViewportRegion()
                                              : SbViewportRegion(870, 672);
}

void WindowSessionView::fetchState(int state) { window->setFetchingState(state); }

void WindowSessionView::busy(bool on) { window->setCursor(on ? VrmlViewer::BUSY_CURSOR : VrmlViewer::NORMAL_CURSOR); }

void WindowSessionView::status(URL *request) { window->doURLStatus(request); }

namespace {
// The Error box for a failed fetch of url on window's widget.
bool showFetchError(Widget window, UrlFetchErrorCode code, const char *url, const char *kind) {
  // No ftp: transfer is made; the user is told so rather than that the
  // protocol is unknown.
  if (code == URL_UNKNOWN_PROTOCOL && url != nullptr && VRML::schemeLength(url) == 3 && strncasecmp(url, "ftp", 3) == 0)
    code = URL_FTP_NOT_SUPPORTED;
  const char *text = WorldSession::fetchErrorText(code);
  if (text == nullptr || window == nullptr) return false;
  MyCreateSimpleErrorDialog(window, "Error", kind, text, url);
  return true;
}
}  // namespace

bool WindowSessionView::fetchError(UrlFetchErrorCode code, const char *url, const char *kind) {
  return showFetchError(window->getWidget(), code, url, kind);
}

void WindowSessionView::warning(const char *text) {
  if (window->getWidget() != nullptr)
    MyCreateSimpleErrorDialog(window->getWidget(), "Warning", text, VRML::currentURL.url.getString());
}

void WindowSessionView::inlineFilled(WWWInline *node) { window->enableAnchorPicking(pickingGraph(*window), node); }

void WindowSessionView::textureFilled() { window->resetFetchMessageSensor->schedule(); }

const char *const VrmlViewer::emptyWorldText = "The world is empty, there is nothing to show.";
const char *const VrmlViewer::loweredDetailText =
    "The world is drawn at lower detail than it asks for: it has too many triangles.";

void VrmlViewer::loadURLData(const char *fileName, const char *url) {
  if (url != nullptr) {
    saveCameraInHistory();
    fetchRootURL(SbString(url), TRUE, fileName);
  } else {
    fetchRootURL(SbString(""), TRUE, fileName);
  }
}

void VrmlViewer::fetchRootURL(const SbString &url, int withHistory, const char *fileName) {
  // The world on display stays, with its location, title and history
  // position, until the new one arrives.
  purgeOutstandingURLRequests();
  VrmlURL *request = new VrmlURL(url);
  if (fileName != nullptr) request->fileName = fileName;
  request->setFetchDoneCallback(withHistory ? rootFetchWithHistoryDoneCB : rootFetchNoHistoryDoneCB, this);
  request->setStatusUpdateCallback(doURLStatusCB, this);
  requests->replaceAll(request);
}

void VrmlViewer::fetchURL(const SbString &url, SbBool namedByServer) {
  VrmlURL *request = new VrmlURL(url);
  request->namedByServer = namedByServer;
  request->setFetchDoneCallback(anchorFetchDoneCB, this);
  request->setStatusUpdateCallback(doURLStatusCB, this);

  // Nothing named (a blank location line or Open Location): nothing to
  // fetch, and no empty address for the outside WWW browser either.
  if (request->urlString.getLength() == 0 && request->cameraName.getLength() == 0) {
    request->destroy();
    return;
  }

  // Another view of the world on display: the URL before the '#' must
  // equal the current world's in full ("w.wrl#V" is not "w.wrl.gz"), and a
  // query after '?' makes another document.
  const SbString &current = VRML::currentURL.url;
  const bool sameDocument = current.getLength() > 0 && request->urlString == current;
  if (sameDocument) {
    changeCamera(request->cameraName);
    request->destroy();
    return;
  }
  // The fetches under way end here; they start afresh after this one.
  requests->putFirst(request);
}

void VrmlViewer::fetchAnchorURL(const SbString &url, void *window, WWWAnchor *anchor) {
  VrmlViewer *w = windowOf(window);
  // The pointer stays busy while the anchor's world is fetched (the queue
  // keeps it so).
  w->setCursor(BUSY_CURSOR);
  w->fetchURL(url, anchor != nullptr && anchor->namedByServer);
  w->setCursor(NORMAL_CURSOR);
}

void VrmlViewer::fetchInlineURL(const SbString &url, void *window, WWWInline *node, WWWInlineDataReadyCB *attach) {
  windowOf(window)->session->fetchInline(url, node, attach);
}

void VrmlViewer::fetchTextureURL(const SbString &url, void *window, VrmlTexture2 *node) {
  windowOf(window)->session->fetchTexture(url, node);
}

void VrmlViewer::purgeOutstandingURLRequests() {
  // Every transfer under way ends with its request.
  requests->purge();
}

void VrmlViewer::fetchAnotherURL() { requests->fetchAnother(); }

void VrmlViewer::issueFetchRequest(URL *request) {
  // Readied by the world session as the queue started it.
  request->fetch();
}

void VrmlViewer::rootFetchWithHistoryDoneCB(URL *url, void *window, UrlFetchErrorCode code) {
  windowOf(window)->setNewScene(static_cast<VrmlURL *>(url), TRUE, code);
}

void VrmlViewer::rootFetchNoHistoryDoneCB(URL *url, void *window, UrlFetchErrorCode code) {
  windowOf(window)->setNewScene(static_cast<VrmlURL *>(url), FALSE, code);
}

void VrmlViewer::anchorFetchDoneCB(URL *url, void *window, UrlFetchErrorCode code) {
  VrmlViewer *w = windowOf(window);
  VrmlURL *request = static_cast<VrmlURL *>(url);
  const bool mayHaveScene =
      code == URL_OK || code == URL_UNREADABLE_DATA || code == URL_UNKNOWN_PROTOCOL || code == URL_NOT_VRML;
  // A world that came as one but could not be read is an error of its
  // own, not a document for the outside WWW browser (which would show
  // the user nothing, or hand the world back).
  const bool forOutsideBrowser = code == URL_OK || code == URL_UNKNOWN_PROTOCOL || code == URL_NOT_VRML;
  if (mayHaveScene && request->scene != nullptr) {
    w->saveCameraInHistory();
    w->requests->keepOnly(request);
    w->setNewScene(request, TRUE, code);
    return;
  }
  if (forOutsideBrowser) {
    // Not a world: the outside WWW browser shows it.
    w->setCurrentURLString(VRML::currentURL.url.getLength() > 0 ? VRML::currentURL.url.getString() : nullptr);
    if (w->fetchHTMLFromBrowser(request->urlString, request->cameraName, request->namedByServer)) {
      // Nothing left in progress unless the outside browser is still being
      // asked: the message line and the Stop button say so.
      w->requests->finish(request, w->requests->getState() == FETCH_REQUESTED);
      return;
    }
    // Not handed over (no outside browser, it could not be asked, or the
    // URL may not go there, which is then of no protocol this browser
    // knows): the user is told why nothing is shown, as for a world that
    // failed.
    if (code == URL_OK) code = URL_NOT_VRML;
  }
  w->session->dropFailedWorld(request, code);
}

void VrmlViewer::showInlineError(UrlFetchErrorCode code, const char *url) { session->showInlineError(code, url); }

void VrmlViewer::showTextureError(UrlFetchErrorCode code, URL *request) {
  session->showTextureError(code, request->urlString.getString());
}

void VrmlViewer::textureFetchDoneCB(URL *url, void *window, UrlFetchErrorCode code) {
  windowOf(window)->session->textureFetchDone(static_cast<TextureURL *>(url), code);
}

void VrmlViewer::inlineFetchDoneCB(URL *url, void *window, UrlFetchErrorCode code) {
  windowOf(window)->session->inlineFetchDone(static_cast<InlineURL *>(url), code);
}

void WindowSessionView::inlinesHandedOut(const std::vector<WWWInline *> &nodes) {
  SoNode *graph = pickingGraph(*window);
  if (graph == nullptr || nodes.empty()) return;
  // One pass over the world for all of them (one per inline would make the
  // hand-out quadratic): anchors that arrived become pickable, with the
  // way to them, and textures or levels of detail are noted.
  window->enableAnchorPicking(graph);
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

void VrmlViewer::setNewScene(VrmlURL *request, int withHistory, UrlFetchErrorCode code) {
  session->worldFetchDone(request, withHistory != 0, code);
}

void WindowSessionView::showWorld(VrmlURL *request, bool withHistory) {
  VrmlViewer *w = window;
  if (!withHistory) {
    // The world left keeps its view in its history entry; the history
    // moves to the entry of the world that came.
    w->saveCameraInHistory();
    const int target = w->session->historyTarget;
    if (target >= 0 && target < w->history.getNumEntries()) w->history.goTo(target, w->historyMoves.list);
  }
  w->setFetchingState(VrmlViewer::FETCH_PREPARING_SCENE);
  w->setCurrentURLString(request->urlString.getLength() > 0 ? request->urlString.getString() : nullptr);
  if (request->scene == nullptr) {
    w->loadScene(nullptr);
    return;
  }
  // Prepared as it was read (WorldSession::prepareFetch), a slice at a
  // time: its unknown nodes resolved, its names absolute, the way to its
  // anchors pickable, its hints gathered and its boxes worked out. A world
  // that came another way is prepared now.
  WorldArrival *arrival = dynamic_cast<WorldArrival *>(request->preparation.get());
  std::unique_ptr<WorldArrival> own;
  if (arrival == nullptr || !arrival->prepared) {
    own.reset(new WorldArrival(WorldArrival::WORLD, request->urlString, viewport()));
    own->prepareNode(request->scene);
    arrival = own.get();
  }
  VrmlSeparator *sep;
  if (request->scene->isOfType(VrmlSeparator::getClassTypeId())) {
    sep = static_cast<VrmlSeparator *>(request->scene);
  } else {
    sep = new VrmlSeparator;
    sep->addChild(request->scene);
    if (arrival->holdsAnchor) sep->pickable = 1;
  }
  sep->ref();
  w->loadScene(sep, &arrival->hints);
  // The way to its anchors was made pickable as it was prepared; the
  // common root above it too, when it holds one.
  if (arrival->holdsAnchor) w->root->pickable = 1;
  // What searchForTexLOD does, from what was found as it was prepared.
  w->resetFetchMessageSensor->schedule();
  if (arrival->hasTextures) w->governor.hasTextures = 1;
  if (arrival->hasLOD) w->governor.hasLOD = 1;
  if (!w->governor.hasTextures && !w->governor.hasLOD) w->governor.scheduleWireframeTest();
  sep->unref();
}

void WindowSessionView::worldShown(VrmlURL *request, bool withHistory, UrlFetchErrorCode code, bool empty) {
  VrmlViewer *w = window;
  if (withHistory) {
    w->history.addURL(VRML::currentURL.url, w->title, w->historyMoves.list);
  } else {
    URLData *entry = w->history.getCurrentData();
    if (entry != nullptr && entry->camera != nullptr) {
      w->vistaPoints.chooseCamera(entry->cameraIndex, entry->camera);
      w->mover.giveChosen(w->currentViewer);
    }
  }
  if (request->cameraName.getLength() > 0) {
    w->vistaPoints.chooseCamera(request->cameraName);
    w->mover.giveChosen(w->currentViewer);
  }
  w->updateToolbarHistoryAvailability();
  w->updateMenuHistoryAvailability();
  w->displayFetchErr(code, request);
  // A file that holds a header and nothing else (or one empty separator)
  // reads as a world without nodes: the window stays blank, so say why.
  if (empty && code == URL_OK && w->getWidget() != nullptr)
    MyCreateSimpleErrorDialog(w->getWidget(), "Warning", VrmlViewer::emptyWorldText, request->urlString.getString());
}

SoNode *pickingGraph(const VrmlViewer &window) {
  SoXtViewer *shown = window.getCurrentViewer();
  SoNode *graph = shown != nullptr ? shown->getSceneGraph() : nullptr;
  return graph != nullptr ? graph : window.getRoot();
}

void VrmlViewer::loadScene(VrmlSeparator *sep, const WorldHints *hints) {
  governor.hasTextures = 0;
  governor.hasLOD = 0;
  // Every world has budgets of its own.
  session->forgetWorld();
  WWWInline::clearDeferredDataList();
  // A picture of the world left being finished ends before its graph goes.
  if (walkViewer != nullptr) walkViewer->stopFinishing();
  if (examinerViewer != nullptr) examinerViewer->stopFinishing();
  if (walkViewer != nullptr) walkViewer->stopAnimating();
  if (examinerViewer != nullptr) examinerViewer->stopAnimating();

  if (sep == nullptr) {
    WWWAnchor::turnOffCurrentHighlight();
    GraphDisposal::release(scene);
    scene = nullptr;
    root->removeAllChildren();
    extractHints(nullptr);
    title = "";
    updateWindowTitle();
    if (walkViewer != nullptr) walkViewer->setDashboardEnabled(FALSE);
    if (examinerViewer != nullptr) examinerViewer->setDashboardEnabled(FALSE);
    return;
  }

  sep->ref();
  if (walkViewer != nullptr) {
    walkViewer->setDashboardEnabled(preferences.showDashboard);
    walkViewer->setAutoClippingNoRedraw(FALSE);
  }
  if (examinerViewer != nullptr) {
    examinerViewer->setDashboardEnabled(preferences.showDashboard);
    examinerViewer->setAutoClippingNoRedraw(FALSE);
  }
  WWWAnchor::turnOffCurrentHighlight();
  // The world left goes a slice at a time, from the event loop.
  GraphDisposal::release(scene);
  scene = sep;
  scene->ref();
  root->removeAllChildren();
  // The cap of the world's detail holds for the world alone.
  root->addChild(session->capNode());
  root->addChild(scene);

  governor.renderInFrontCountdown = 3;
  extractHints(scene, hints);
  if (docInfoDialog != nullptr) showDocumentInfo();

  SoCallback *start = new SoCallback;
  start->setCallback(startTimerCB, this);
  root->insertChild(start, 0);
  SoCallback *finish = new SoCallback;
  finish->setCallback(finishedTimerCB, this);
  root->addChild(finish);

  if (walkViewer != nullptr) walkViewer->renderCountdown = governor.renderInFrontCountdown;
  if (examinerViewer != nullptr) examinerViewer->renderCountdown = governor.renderInFrontCountdown;
  if (!autoClipOff) {
    if (walkViewer != nullptr) walkViewer->setAutoClippingNoRedraw(TRUE);
    if (examinerViewer != nullptr) examinerViewer->setAutoClippingNoRedraw(TRUE);
  }
  governor.wireframeIsFaster = 0;
  sep->unref();
}

VrmlSeparator *VrmlViewer::readAll(SoInput *in) { return WorldReader::readAll(in); }

void VrmlViewer::resolveNestedURLs(SoNode *node, const URLInfo &base) { WorldArrival::resolveNames(node, base); }

bool VrmlViewer::displayFetchErr(UrlFetchErrorCode code, URL *request, const char *kind) {
  return showFetchError(getWidget(), code, request->urlString.getString(), kind);
}
