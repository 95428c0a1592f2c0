// The ways a world is asked for through the window: each asks the world
// session (WorldSession), which does the work. Then how a world the session
// shows replaces the one under the common root.
#include <X11/Intrinsic.h>
#include <malloc.h>

#include "GraphDisposal.h"
#include "SoCallback.h"
#include "SoGLRenderCache.h"
#include "SoShape.h"
#include "SoXtViewer.h"
#include "VrmlSeparator.h"
#include "VrmlViewer.h"
#include "WWWAnchor.h"
#include "WorldSession.h"

namespace {
VrmlViewer *windowOf(void *data) { return static_cast<VrmlViewer *>(data); }
}  // namespace

const char *const VrmlViewer::emptyWorldText = "The world is empty, there is nothing to show.";
const char *const VrmlViewer::loweredDetailText =
    "The world is drawn at lower detail than it asks for: it has too many triangles.";

// --- asking the session ------------------------------------------------------

void VrmlViewer::stopLoading() { session->stop(); }

void VrmlViewer::loadURLData(const char *fileName, const char *url) {
  const ViewMemento left = currentView();
  session->open(SbString(url != nullptr ? url : ""), fileName, url != nullptr ? &left : nullptr);
}

void VrmlViewer::fetchURL(const SbString &url, SbBool namedByServer) { session->follow(url, namedByServer); }

void VrmlViewer::fetchAnchorURL(const SbString &url, void *window, WWWAnchor *anchor) {
  VrmlViewer *w = windowOf(window);
  // The pointer stays busy while the anchor's world is fetched (the
  // session's queue keeps it so).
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

void VrmlViewer::saveCameraInHistory() { session->keepView(currentView()); }

// --- a world in place --------------------------------------------------------

void VrmlViewer::worldGoneCB(void *window) {
  VrmlViewer *w = windowOf(window);
  // What waits for a render of the viewers (the display lists of its render
  // caches) goes now, and the allocator hands back to the system what the
  // world held: the process shrinks to what the world on display needs.
  if (w->walkViewer != nullptr) w->walkViewer->freeWaitingLists();
  if (w->examinerViewer != nullptr) w->examinerViewer->freeWaitingLists();
  malloc_trim(0);
}

SoNode *pickingGraph(const VrmlViewer &window) {
  SoXtViewer *shown = window.getCurrentViewer();
  SoNode *graph = shown != nullptr ? shown->getSceneGraph() : nullptr;
  return graph != nullptr ? graph : window.getRoot();
}

void VrmlViewer::putWorldInPlace(VrmlSeparator *sep, const WorldHints *hints, SoNode *cap) {
  governor.worldLeft();
  WWWInline::clearDeferredDataList();
  // A picture of the world left being finished ends before its graph goes.
  if (walkViewer != nullptr) walkViewer->stopFinishing();
  if (examinerViewer != nullptr) examinerViewer->stopFinishing();
  if (walkViewer != nullptr) walkViewer->stopAnimating();
  if (examinerViewer != nullptr) examinerViewer->stopAnimating();
  // The render caches of the world left (and the few of the dashboard)
  // go at once, their lists with the next render in their context: the
  // new world's caches have the whole of what the caches may hold.
  SoGLRenderCache::dropBelow(SoGLRenderCache::MAX_VALUE + 1, nullptr);
  // So do the lists kept for its shapes: the new world keeps its own from
  // its first render. (Not once the world left is gone, which may come
  // after the new world's renders: its shapes would then find no room to
  // keep theirs again where its caches have taken the room, and be drawn
  // directly, which the GL cannot keep in the order of a world of atoms
  // drawn nearest first.)
  SoShape::letGoOfKeptLists();
  // The world left, once gone, gives its memory back through this window.
  GraphDisposal::setGoneCallback(worldGoneCB, this);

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
  // With no world on show, the first render of this one is shown at once.
  const bool noWorldShown = scene == nullptr;
  // The world left goes a slice at a time, from the event loop.
  GraphDisposal::release(scene);
  scene = sep;
  scene->ref();
  root->removeAllChildren();
  // The cap of the world's detail holds for the world alone.
  root->addChild(cap);
  root->addChild(scene);

  governor.worldPlaced(noWorldShown);
  extractHints(scene, hints);
  if (docInfoDialog != nullptr) showDocumentInfo();

  SoCallback *start = new SoCallback;
  start->setCallback(FrameGovernor::startRenderCB, &governor);
  root->insertChild(start, 0);
  SoCallback *finish = new SoCallback;
  finish->setCallback(FrameGovernor::finishRenderCB, &governor);
  root->addChild(finish);

  if (!autoClipOff) {
    if (walkViewer != nullptr) walkViewer->setAutoClippingNoRedraw(TRUE);
    if (examinerViewer != nullptr) examinerViewer->setAutoClippingNoRedraw(TRUE);
  }
  sep->unref();
}
