// What the main window asks its request queue for (every world, inline
// and texture fetch) and does with each result, and how a fetched world
// replaces the one under the common root.
#include <X11/Intrinsic.h>

#include <strings.h>
#include <sys/mman.h>

#include <algorithm>
#include <chrono>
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
#include "SoComplexityElement.h"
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
#include "WorldReader.h"

namespace {
VrmlViewer *windowOf(void *data) { return static_cast<VrmlViewer *>(data); }

// The preparation an inline's request made (see issueFetchRequest), done
// now when the world came without it (a request made another way).
WorldArrival &preparedInline(VrmlURL *request, const SbString &base, std::unique_ptr<WorldArrival> &own) {
  WorldArrival *arrival = dynamic_cast<WorldArrival *>(request->preparation.get());
  if (arrival == nullptr || !arrival->prepared) {
    own.reset(new WorldArrival(WorldArrival::INLINED, base, SbViewportRegion(1, 1)));
    own->prepareNode(request->scene);
    arrival = own.get();
  }
  return *arrival;
}

}  // namespace

const char *VrmlViewer::fetchErrorText(int code) {
  switch (code) {
    case URL_TOO_MANY_PROCESSES: return "Too many processes running, cannot transfer data.";
    case URL_CANNOT_CONNECT: return "Could not connect to server, cannot transfer data.";
    case URL_CANNOT_OPEN: return "Could not find or open file, cannot transfer data.";
    case URL_UNREADABLE_DATA: return "File had unreadable data, cannot load data.";
    case URL_NO_TEMP_FILE: return "Cannot create temporary disk file, cannot load data.";
    case URL_FTP_NOT_SUPPORTED: return "Ftp is not yet supported, cannot load data.";
    case URL_UNKNOWN_PROTOCOL: return "Unknown protocol, cannot load data.";
    case URL_NOT_VRML: return "File does not contain valid VRML data.";
    case URL_UNKNOWN_ERROR: return "An unknown error occurred, cannot load data.";
    case URL_TOO_MANY_INSTANCES:
      return "The world uses its parts too many times over, cannot load data.";
    case URL_TOO_MANY_TRIANGLES:
      return "The world has more triangles than can be drawn, even at its lowest detail, cannot load data.";
    case URL_TOO_LARGE: return "File is too large, cannot load data.";
    case URL_TOO_SLOW: return "Server sent data too slowly, cannot transfer data.";
    case URL_NOTHING_RECEIVED: return "Nothing was received from server, cannot load data.";
    case URL_REPLY_CUT: return "The server closed the connection before its reply was complete.";
    case URL_TOO_DEEP: return "The world nests its parts too deeply to be drawn, cannot load data.";
    default: return nullptr;
  }
}

const char *const VrmlViewer::emptyWorldText = "The world is empty, there is nothing to show.";
const char *const VrmlViewer::tooManyInlinesText = "The world inlines too many worlds, the rest are not loaded.";
int VrmlViewer::maxInlineRequests = WorldBudgets::inlineRequests;
const char *const VrmlViewer::tooManyTextureBytesText =
    "The world's textures take too much memory, the rest are not loaded.";
size_t VrmlViewer::maxTextureBytes = WorldBudgets::textureBytes;
size_t VrmlViewer::maxReadBytes = WorldBudgets::readBytes;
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

std::string VrmlViewer::inlineShareKey(const SbString &url, SbBool namedByServer) {
  // What a world from a server names is fetched under its own rules.
  return std::string(namedByServer ? "S " : "U ") + url.getString();
}

void VrmlViewer::fetchInlineURL(const SbString &url, void *window, WWWInline *node, WWWInlineDataReadyCB *attach) {
  VrmlViewer *w = windowOf(window);
  // Each world fills a bounded number of inlines: a world inlining others
  // that inline others again, several times each, would otherwise grow
  // without end (the nesting depth alone lets 4^16 through).
  if (w->inlineBudget.left(size_t(maxInlineRequests)) == 0) {
    w->warnOnce(w->inlineBudget, tooManyInlinesText);
    return;
  }
  w->inlineBudget.used++;
  // Inlines naming the same URL share one fetch.
  const std::string key = inlineShareKey(url, node->namedByServer);
  auto found = w->inlineShares.find(key);
  if (found != w->inlineShares.end()) {
    node->ref();
    if (found->second.done) {
      // Handed out from the event loop, not inside the traversal that asked.
      w->inlinesToHandOut.push_back(node);
      w->inlineHandOutSensor->schedule();
    } else {
      found->second.waiting.push_back(node);
    }
    return;
  }
  w->inlineShares[key];
  InlineURL *request = new InlineURL(url, node, attach);
  request->namedByServer = node->namedByServer;
  request->setFetchDoneCallback(inlineFetchDoneCB, w);
  request->setStatusUpdateCallback(doURLStatusCB, w);
  w->requests->append(request);
}

void VrmlViewer::fetchTextureURL(const SbString &url, void *window, VrmlTexture2 *node) {
  VrmlViewer *w = windowOf(window);
  if (w->textureBudget.left(maxTextureBytes) == 0) {
    w->warnOnce(w->textureBudget, tooManyTextureBytesText);
    return;
  }
  TextureURL *request = new TextureURL(url, node);
  request->allowanceCB = textureAllowanceCB;
  request->allowanceData = w;
  request->namedByServer = node->namedByServer;
  request->setFetchDoneCallback(textureFetchDoneCB, w);
  request->setStatusUpdateCallback(doURLStatusCB, w);
  w->requests->append(request);
}

void VrmlViewer::purgeOutstandingURLRequests() {
  // Every transfer under way ends with its request.
  requests->purge();
}

void VrmlViewer::fetchAnotherURL() { requests->fetchAnother(); }

const SbPList &VrmlViewer::getRequests() const { return requests->getRequests(); }

void VrmlViewer::issueFetchRequest(URL *request) {
  setFetchingState(FETCH_TRANSFERRING);
  // An inlined world is read within what its world's memory budget has
  // left (a world on its own within the whole budget). A texture asks for
  // its allowance as it is decoded (textureAllowanceCB).
  // Either is prepared as it is read (WorldArrival): its names made
  // absolute, the way to its anchors pickable, its hints and boxes
  // gathered, a slice at a time.
  const SbViewportRegion region = currentViewer != nullptr ? currentViewer->getViewportRegion()
                                                           : SbViewportRegion(870, 672);
  if (request->urlKind == URL::INLINE_URL) {
    InlineURL *in = static_cast<InlineURL *>(request);
    in->memoryAllowance = memoryBudget.left(maxReadBytes);
    in->preparation.reset(new WorldArrival(WorldArrival::INLINED, in->inlineNode->expandedURL, region));
  } else if (request->urlKind != URL::TEXTURE_URL) {
    VrmlURL *world = static_cast<VrmlURL *>(request);
    world->memoryAllowance = maxReadBytes;
    world->preparation.reset(new WorldArrival(WorldArrival::WORLD, world->urlString, region));
  }
  request->fetch();
}

void VrmlViewer::giveChosenCameraToViewer() {
  SoNode *chosen = vistaPoints.getChosenCamera();
  if (currentViewer != nullptr && chosen != nullptr && chosen->isOfType(SoCamera::getClassTypeId())) {
    chosen->ref();
    currentViewer->setCamera(static_cast<SoCamera *>(chosen));
    followViewerCamera(currentViewer, static_cast<SoCamera *>(chosen));
    chosen->unref();
  }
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
  const bool mayHaveScene = code == URL_OK || code == URL_UNREADABLE_DATA || code == URL_UNKNOWN_PROTOCOL ||
                            code == URL_NOT_VRML;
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
      w->requests->finish(request, w->getFetchingState() == FETCH_REQUESTED);
      return;
    }
    // Not handed over (no outside browser, it could not be asked, or the
    // URL may not go there, which is then of no protocol this browser
    // knows): the user is told why nothing is shown, as for a world that
    // failed.
    if (code == URL_OK) code = URL_NOT_VRML;
  }
  w->dropFailedWorldRequest(request, code);
}

void VrmlViewer::dropFailedWorldRequest(URL *request, UrlFetchErrorCode code) {
  displayFetchErr(code, request);
  // Nothing left in progress: the message line and the Stop button say so,
  // instead of the progress of the request just dropped.
  setFetchingState(FETCH_IDLE);
  requests->finish(request, false);
}

// One box each for the inlines and the textures of a world: an error
// counts as shown only once its box was.
void VrmlViewer::showInlineError(UrlFetchErrorCode code, const char *url) {
  if (!inlineErrorShown && displayFetchErr(code, url, "inline")) inlineErrorShown = 1;
}

void VrmlViewer::showTextureError(UrlFetchErrorCode code, URL *request) {
  if (!textureErrorShown && displayFetchErr(code, request, "texture")) textureErrorShown = 1;
}

void VrmlViewer::warnOnce(WorldBudget &budget, const char *text) {
  if (budget.warned || getWidget() == nullptr) return;
  budget.warned = true;
  MyCreateSimpleErrorDialog(getWidget(), "Warning", text, VRML::currentURL.url.getString());
}

size_t VrmlViewer::textureAllowanceCB(const TextureURL *asking, void *window) {
  // What the world's budget has left, less the pictures of the textures
  // fetched beside this one that are decoded and wait for their turn to be
  // used: together they never decode past the budget.
  const VrmlViewer *w = windowOf(window);
  size_t left = w->textureBudget.left(maxTextureBytes);
  const SbPList &all = w->requests->getRequests();
  for (int i = 0; i < all.getLength(); i++) {
    const URL *other = static_cast<const URL *>(all.get(i));
    if (other == asking || other->urlKind != URL::TEXTURE_URL) continue;
    const TextureURL *t = static_cast<const TextureURL *>(other);
    if (t->imageBytes != nullptr) left = t->decodedBytes < left ? left - t->decodedBytes : 0;
  }
  return left;
}

void VrmlViewer::textureFetchDoneCB(URL *url, void *window, UrlFetchErrorCode code) {
  VrmlViewer *w = windowOf(window);
  TextureURL *request = static_cast<TextureURL *>(url);
  // The readers refuse a picture larger than what its world's budget had
  // left when the request was made: that texture alone is not loaded. So
  // does a picture that no longer fits, the budget having shrunk since by
  // textures fetched beside it.
  const bool decoded = request->imageBytes != nullptr;
  const bool ok = decoded && request->decodedBytes <= w->textureBudget.left(maxTextureBytes);
  if (ok) {
    w->textureBudget.used += request->decodedBytes;
    request->fitImageToGL();
    request->texture->image.setValue(request->imageSize, request->numComponents, request->imageBytes);
    // The message line and Stop go back to rest once nothing else waits.
    w->resetFetchMessageSensor->schedule();
  } else if (request->overBudget || decoded) {
    w->warnOnce(w->textureBudget, tooManyTextureBytesText);
  } else {
    w->showTextureError(code, request);
  }
  // Nothing left: the textures still queued would be refused as they came.
  if (w->textureBudget.left(maxTextureBytes) == 0 && w->requests->drop(URL::TEXTURE_URL, request) > 0)
    w->warnOnce(w->textureBudget, tooManyTextureBytesText);
  w->requests->finish(request, ok);
}

void VrmlViewer::inlineFetchDoneCB(URL *url, void *window, UrlFetchErrorCode code) {
  VrmlViewer *w = windowOf(window);
  InlineURL *request = static_cast<InlineURL *>(url);
  SoNode *result = nullptr;
  std::unique_ptr<WorldArrival> own;
  bool holdsInlines = false;
  if (request->scene != nullptr) {
    // Its unknown nodes resolved, its names absolute, its cameras
    // disarmed (an inlined world's cameras are never viewpoints: each is
    // an empty Info in its place, so switches keep their numbering).
    holdsInlines = preparedInline(request, request->inlineNode->expandedURL, own).hasInlines;
    result = request->scene;
    result->ref();
    // The inlined world counts once for every use of its inline in the
    // world on display: together they stay within what a redraw can visit
    // and draw, at the world's detail or a lower one.
    if (w->scene != nullptr) {
      const SceneSize::Verdict verdict = w->worldSize.admit(w->scene, request->inlineNode, result, request->worldBytes);
      if (!SceneSize::accepted(verdict)) {
        GraphDisposal::release(result);
        result = nullptr;
        code = WorldReader::refusal(verdict);
      } else {
        // What reading it made stays while the world does.
        w->memoryBudget.used += request->memoryUsed;
        if (verdict == SceneSize::LOWERED) w->setComplexityCap(w->worldSize.cap());
      }
    }
  }
  // The inlines of this world that wait for the same URL (none when the
  // request belongs to a world no longer on display).
  auto share = w->inlineShares.find(inlineShareKey(request->inlineNode->expandedURL, request->inlineNode->namedByServer));
  std::vector<WWWInline *> waiting;
  if (share != w->inlineShares.end() && !share->second.done) {
    share->second.done = true;
    waiting.swap(share->second.waiting);
  } else {
    share = w->inlineShares.end();
  }
  if (result != nullptr) {
    if (share != w->inlineShares.end()) {
      // Kept for later inlines naming it: one graph for all of them, or
      // a copy for each when inlines inside it hold state of their own.
      result->ref();
      share->second.data = result;
      share->second.bytes = request->worldBytes;
      share->second.shared = !holdsInlines;
      share->second.trusted =
          strncasecmp(request->urlString.getString(), "http://", 7) != 0 && !request->namedByServer ? TRUE : FALSE;
      // Copies are read again from the text it was read from.
      if (!share->second.shared && request->tempFd >= 0 && request->worldBytes > 0) {
        void *text = mmap(nullptr, request->worldBytes, PROT_READ, MAP_PRIVATE, request->tempFd, 0);
        if (text != MAP_FAILED) share->second.text = text;
      }
    }
    if (request->inlineCB != nullptr) request->inlineCB(request->inlineNode, result);
    w->enableAnchorPicking(w->pickingGraph(), request->inlineNode);
    result->unref();
  } else {
    w->showInlineError(code, request->urlString.getString());
  }
  // The inlines that waited get theirs from the event loop, a few at a
  // time.
  if (!waiting.empty()) {
    w->inlinesToHandOut.insert(w->inlinesToHandOut.end(), waiting.begin(), waiting.end());
    w->inlineHandOutSensor->schedule();
  }
  w->requests->finish(request, result != nullptr);
}

bool VrmlViewer::handOutInline(WWWInline *node, InlineShare &share, uint64_t &work) {
  if (share.shared) {
    SoNode *given = share.data;
    given->ref();
    const bool given_ = giveInlineData(node, given, share.bytes, 0, work);
    given->unref();
    return given_;
  }
  // A graph of its own: its inlines fill (and nest) on their own. A copy
  // the world would refuse is not made: a copy costs what reading its
  // world did.
  const char *url = node->expandedURL.getString();
  if (scene != nullptr) {
    const SceneSize::Verdict verdict = worldSize.wouldAdmit(scene, node, share.data, share.bytes);
    work += worldSize.lastSteps() + 1;
    if (!SceneSize::accepted(verdict)) {
      showInlineError(WorldReader::refusal(verdict), url);
      return false;
    }
  }
  if (share.text == nullptr) {
    showInlineError(URL_TOO_LARGE, url);
    return false;
  }
  // Read again from the text, a slice each turn, within what the world's
  // memory budget has left.
  node->ref();
  inlineCopy.node = node;
  inlineCopy.bytes = share.bytes;
  inlineCopy.arrival.reset(new WorldArrival(WorldArrival::INLINED, node->expandedURL, SbViewportRegion(1, 1)));
  inlineCopy.reading = new WorldReader::Reading(share.text, share.bytes, share.trusted, memoryBudget.left(maxReadBytes),
                                                inlineCopy.arrival.get());
  return false;
}

bool VrmlViewer::readInlineCopy(std::chrono::steady_clock::time_point deadline, std::vector<WWWInline *> &filled) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  if (!inlineCopy.reading->step(static_cast<int>(std::max<long>(0, static_cast<long>(left.count()))))) return false;
  const WorldReader::Result read = inlineCopy.reading->result();
  WWWInline *node = inlineCopy.node;
  const size_t bytes = inlineCopy.bytes;
  dropInlineCopy(false);
  if (read.scene == nullptr) {
    // A copy that could not be made is refused, and says why.
    showInlineError(read.error, node->expandedURL.getString());
  } else {
    // Prepared as it was read: names absolute against the inline's URL,
    // cameras disarmed.
    SoNode *given = read.scene;
    uint64_t work = 0;
    if (giveInlineData(node, given, bytes, read.memoryUsed, work)) {
      node->ref();
      filled.push_back(node);
    }
    GraphDisposal::release(given);
  }
  node->unref();
  return true;
}

void VrmlViewer::dropInlineCopy(bool node) {
  delete inlineCopy.reading;
  if (node && inlineCopy.node != nullptr) inlineCopy.node->unref();
  inlineCopy = InlineCopy();
}

bool VrmlViewer::giveInlineData(WWWInline *node, SoNode *given, size_t bytes, size_t memoryUsed, uint64_t &work) {
  // Each use counts on its own: together they stay within what a redraw
  // can visit and draw.
  const SceneSize::Verdict verdict =
      scene != nullptr ? worldSize.admit(scene, node, given, bytes) : SceneSize::FITS;
  work += worldSize.lastSteps() + 1;
  if (!SceneSize::accepted(verdict)) {
    showInlineError(WorldReader::refusal(verdict), node->expandedURL.getString());
    return false;
  }
  memoryBudget.used += memoryUsed;
  if (verdict == SceneSize::LOWERED) setComplexityCap(worldSize.cap());
  WWWInline::dataReadyCB(node, given);
  return true;
}

void VrmlViewer::inlinesHandedOut(const std::vector<WWWInline *> &nodes) {
  SoNode *graph = pickingGraph();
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

void VrmlViewer::inlineHandOutCB(void *window, SoSensor *) {
  VrmlViewer *w = windowOf(window);
  // A bounded amount of work each turn of the event loop (at least one
  // inline), in steps and in time; the rest waits for the next. A copy
  // counts the bytes it is read from, whether it is taken or not, and one
  // that does not end within the turn's time goes on in the next.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WorldBudgets::turnMs);
  uint64_t work = 0;
  std::vector<WWWInline *> nodes, filled;
  for (;;) {
    if (w->inlineCopy.reading != nullptr) {
      const size_t bytes = w->inlineCopy.bytes;
      if (!w->readInlineCopy(deadline, filled)) break;
      work += bytes;
    }
    if (w->inlinesToHandOut.empty()) break;
    if (!nodes.empty() && (work >= WorldBudgets::handOutStepsPerTurn || std::chrono::steady_clock::now() >= deadline))
      break;
    WWWInline *node = w->inlinesToHandOut.front();
    w->inlinesToHandOut.erase(w->inlinesToHandOut.begin());
    nodes.push_back(node);
    auto share = w->inlineShares.find(inlineShareKey(node->expandedURL, node->namedByServer));
    if (share == w->inlineShares.end() || share->second.data == nullptr) continue;
    if (w->handOutInline(node, share->second, work)) {
      node->ref();
      filled.push_back(node);
    }
  }
  if (!w->inlinesToHandOut.empty() || w->inlineCopy.reading != nullptr) w->inlineHandOutSensor->schedule();
  w->inlinesHandedOut(filled);
  for (WWWInline *node : nodes) node->unref();
  for (WWWInline *node : filled) node->unref();
}

void VrmlViewer::clearInlineShares() {
  dropInlineCopy(true);
  for (auto &entry : inlineShares) {
    if (entry.second.data != nullptr) entry.second.data->unref();
    if (entry.second.text != nullptr) munmap(const_cast<void *>(entry.second.text), entry.second.bytes);
    for (WWWInline *node : entry.second.waiting) node->unref();
  }
  inlineShares.clear();
  for (WWWInline *node : inlinesToHandOut) node->unref();
  inlinesToHandOut.clear();
  if (inlineHandOutSensor != nullptr) inlineHandOutSensor->unschedule();
}

void VrmlViewer::setNewScene(VrmlURL *request, int withHistory, UrlFetchErrorCode code) {
  if (request->scene == nullptr && (!withHistory || scene != nullptr)) {
    // A world asked for that did not come (File > Open, a remote request,
    // Back, Forward, Reload, the history list): the world on display stays
    // as it was, with its URL, title and history position, and the error
    // box says what went wrong.
    dropFailedWorldRequest(request, code);
    return;
  }
  if (!withHistory) {
    // The world left keeps its view in its history entry; the history
    // moves to the entry of the world that came.
    saveCameraInHistory();
    if (historyTarget >= 0 && historyTarget < history.getNumEntries()) history.goTo(historyTarget, historyList);
  }
  inlineErrorShown = 0;
  textureErrorShown = 0;
  setFetchingState(FETCH_PREPARING_SCENE);
  setCurrentURLString(request->urlString.getLength() > 0 ? request->urlString.getString() : nullptr);

  bool failed = false, emptyWorld = false;
  if (request->scene != nullptr) {
    emptyWorld = request->scene->getNumChildren() == 0;
    // Prepared as it was read (issueFetchRequest), a slice at a time: its
    // unknown nodes resolved, its names absolute, the way to its anchors
    // pickable, its hints gathered and its boxes worked out. A world that
    // came another way is prepared now.
    WorldArrival *arrival = dynamic_cast<WorldArrival *>(request->preparation.get());
    std::unique_ptr<WorldArrival> own;
    if (arrival == nullptr || !arrival->prepared) {
      SbViewportRegion region = currentViewer != nullptr ? currentViewer->getViewportRegion()
                                                         : SbViewportRegion(870, 672);
      own.reset(new WorldArrival(WorldArrival::WORLD, request->urlString, region));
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
    loadScene(sep, &arrival->hints);
    // What reading it made, what it was read from and the detail its count
    // found it fits at: the start of the world's budgets.
    memoryBudget.used = request->memoryUsed;
    worldSize.start(request->worldBytes, request->complexityCap);
    setComplexityCap(request->complexityCap);
    // The way to its anchors was made pickable as it was prepared; the
    // common root above it too, when it holds one.
    if (arrival->holdsAnchor) root->pickable = 1;
    worldPicked(arrival->hasTextures, arrival->hasLOD);
    sep->unref();
  } else {
    loadScene(nullptr);
    failed = true;
  }

  if (withHistory) {
    history.addURL(VRML::currentURL.url, title, historyList);
  } else {
    URLData *entry = history.getCurrentData();
    if (entry != nullptr && entry->camera != nullptr) {
      vistaPoints.chooseCamera(entry->cameraIndex, entry->camera);
      giveChosenCameraToViewer();
    }
  }
  if (request->cameraName.getLength() > 0) {
    vistaPoints.chooseCamera(request->cameraName);
    giveChosenCameraToViewer();
  }
  updateToolbarHistoryAvailability();
  updateMenuHistoryAvailability();
  displayFetchErr(code, request);
  // A file that holds a header and nothing else (or one empty separator)
  // reads as a world without nodes: the window stays blank, so say why.
  if (emptyWorld && code == URL_OK && getWidget() != nullptr)
    MyCreateSimpleErrorDialog(getWidget(), "Warning", emptyWorldText, request->urlString.getString());

  requests->finish(request, !failed);
}

SoNode *VrmlViewer::pickingGraph() const {
  SoNode *graph = currentViewer != nullptr ? currentViewer->getSceneGraph() : nullptr;
  return graph != nullptr ? graph : root;
}

void VrmlViewer::loadScene(VrmlSeparator *sep) { loadScene(sep, nullptr); }

void VrmlViewer::loadScene(VrmlSeparator *sep, const WorldHints *hints) {
  hasTextures = 0;
  hasLOD = 0;
  // Every world has budgets of its own.
  inlineBudget = WorldBudget();
  textureBudget = WorldBudget();
  memoryBudget = WorldBudget();
  worldSize.forget();
  setComplexityCap(SceneSize::noCap);
  clearInlineShares();
  WWWInline::clearDeferredDataList();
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
  root->addChild(complexityCapNode());
  root->addChild(scene);

  renderInFrontCountdown = 3;
  if (hints != nullptr)
    applyHints(scene, *hints);
  else
    extractHints(scene);
  if (docInfoDialog != nullptr) fillDocumentInfo();

  SoCallback *start = new SoCallback;
  start->setCallback(startTimerCB, this);
  root->insertChild(start, 0);
  SoCallback *finish = new SoCallback;
  finish->setCallback(finishedTimerCB, this);
  root->addChild(finish);

  if (walkViewer != nullptr) walkViewer->renderCountdown = renderInFrontCountdown;
  if (examinerViewer != nullptr) examinerViewer->renderCountdown = renderInFrontCountdown;
  if (!autoClipOff) {
    if (walkViewer != nullptr) walkViewer->setAutoClippingNoRedraw(TRUE);
    if (examinerViewer != nullptr) examinerViewer->setAutoClippingNoRedraw(TRUE);
  }
  wireframeIsFaster = 0;
  sep->unref();
}

VrmlSeparator *VrmlViewer::readAll(SoInput *in) { return WorldReader::readAll(in); }

SoCallback *VrmlViewer::complexityCapNode() {
  if (capNode == nullptr) {
    capNode = new SoCallback;
    capNode->ref();
    capNode->setCallback(complexityCapCB, this);
  }
  return capNode;
}

void VrmlViewer::complexityCapCB(void *window, SoAction *action) {
  const float cap = windowOf(window)->complexityCap;
  // Drawing, bounding boxes and picking alike.
  if (cap < SceneSize::noCap) SoComplexityElement::setCap(action->getState(), nullptr, cap);
}

void VrmlViewer::setComplexityCap(float cap) {
  if (cap == complexityCap) return;
  complexityCap = cap;
  // Everything the world drew under the cap before is drawn again; the
  // message line says whether its detail is lowered.
  if (capNode != nullptr) capNode->startNotify();
  if (requests->getState() == FETCH_IDLE) setFetchingState(FETCH_IDLE);
}

bool VrmlViewer::displayFetchErr(UrlFetchErrorCode code, URL *request, const char *kind) {
  return displayFetchErr(code, request->urlString.getString(), kind);
}

bool VrmlViewer::displayFetchErr(UrlFetchErrorCode code, const char *url, const char *kind) {
  // No ftp: transfer is made; the user is told so rather than that the
  // protocol is unknown.
  if (code == URL_UNKNOWN_PROTOCOL && url != nullptr && VRML::schemeLength(url) == 3 && strncasecmp(url, "ftp", 3) == 0)
    code = URL_FTP_NOT_SUPPORTED;
  const char *text = fetchErrorText(code);
  if (text == nullptr || getWidget() == nullptr) return false;
  MyCreateSimpleErrorDialog(getWidget(), "Error", kind, text, url);
  return true;
}

