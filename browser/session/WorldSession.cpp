// A world's life: how it is asked for, what becomes of each fetch's
// result, the world on display with its inlines and textures, the inlines
// that share one fetch, and the world's budgets.
#include "WorldSession.h"

#include <strings.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstring>

#include "GraphDisposal.h"
#include "InlineURL.h"
#include "RenderBudget.h"
#include "RequestQueue.h"
#include "SoAction.h"
#include "SoCallback.h"
#include "SoComplexityElement.h"
#include "SoGLRenderCache.h"
#include "SoIdleSensor.h"
#include "TextureURL.h"
#include "VRML.h"
#include "VrmlSeparator.h"
#include "VrmlTexture2.h"
#include "VrmlURL.h"
#include "WorldArrival.h"

namespace {
WorldSession *sessionOf(void *data) { return static_cast<WorldSession *>(data); }

// The preparation an inline's request made (see prepareFetch), done now
// when the world came without it (a request made another way).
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

const char *const WorldSession::tooManyInlinesText = "The world inlines too many worlds, the rest are not loaded.";
const char *const WorldSession::tooManyTextureBytesText =
    "The world's textures take too much memory, the rest are not loaded.";

WorldSession::WorldSession(SessionView &v, std::function<void(URL *request)> transfer)
    : view(v), handOutSensor(new SoIdleSensor(handOutCB, this)) {
  queue = new RequestQueue(
      [this, transfer](URL *request) {
        prepareFetch(request);
        if (transfer)
          transfer(request);
        else
          request->fetch();
      },
      {[this] { setFetchingState(SessionView::FETCH_IDLE); }, [this](bool busy) { view.showBusy(busy); },
       [this](bool) { handResting(); }});
  toldBefore = RenderBudget::getOutOfMemoryCallback(toldBeforeData);
  RenderBudget::setOutOfMemoryCallback(memoryRanOutCB, this);
}

WorldSession::~WorldSession() {
  void *told = nullptr;
  if (RenderBudget::getOutOfMemoryCallback(told) == memoryRanOutCB && told == this)
    RenderBudget::setOutOfMemoryCallback(toldBefore, toldBeforeData);
  delete queue;
  queue = nullptr;
  clearInlineShares();
  worldSize.forget();
  delete handOutSensor;
  if (capCallback != nullptr) capCallback->unref();
}

std::string WorldSession::shareKey(const SbString &url, SbBool namedByServer) {
  // What a world from a server names is fetched under its own rules.
  return std::string(namedByServer ? "S " : "U ") + url.getString();
}

void WorldSession::statusCB(URL *url, void *session) { sessionOf(session)->status(url); }

void WorldSession::status(URL *request) {
  const long now[4] = {request->fetchState, request->urlKind, request->bytesRead, request->contentLength};
  if (statusSeen && memcmp(now, lastStatus, sizeof now) == 0) return;
  statusSeen = true;
  memcpy(lastStatus, now, sizeof now);
  FetchingState state;
  switch (request->fetchState) {
    case URL::FETCH_STARTED:
      state = SessionView::FETCH_CONTACTING;
      break;
    case URL::FETCH_OPENED:
      state = SessionView::FETCH_CONNECTED;
      break;
    case URL::FETCH_TRANSFERRING:
      state = SessionView::FETCH_TRANSFERRING;
      break;
    case URL::FETCH_FINISHED:
      state = SessionView::FETCH_DONE;
      break;
    default:
      state = SessionView::FETCH_IDLE;
      break;
  }
  FetchingKind kind = SessionView::FETCH_WORLD;
  if (request->urlKind == URL::TEXTURE_URL) kind = SessionView::FETCH_TEXTURE;
  if (request->urlKind == URL::INLINE_URL) kind = SessionView::FETCH_INLINE;
  setFetchingState(state, kind, state == SessionView::FETCH_TRANSFERRING ? request->bytesRead : -1,
                   request->contentLength);
}

void WorldSession::setFetchingState(FetchingState state, FetchingKind kind, long bytes, long total) {
  fetching = state;
  SessionView::Progress progress;
  progress.state = state;
  progress.kind = kind;
  progress.bytes = bytes;
  progress.total = total;
  progress.active = isActive();
  progress.detailLowered = cap < SceneSize::noCap;
  view.showProgress(progress);
}

void WorldSession::handResting() {
  // What setFetchingState(FETCH_IDLE) shows: at rest, Stop has work while
  // a request is queued.
  SessionView::Progress resting;
  resting.active = queue != nullptr && queue->getRequests().getLength() > 0;
  resting.detailLowered = cap < SceneSize::noCap;
  view.keepResting(resting);
}

bool WorldSession::isActive() const {
  return fetching != SessionView::FETCH_IDLE || (queue != nullptr && queue->getRequests().getLength() > 0);
}

// --- how a world is asked for ---------------------------------------------

void WorldSession::open(const SbString &url, const char *fileName, const ViewMemento *left) {
  if (left != nullptr) keepView(*left);
  fetchWorld(url, true, fileName);
}

void WorldSession::fetchWorld(const SbString &url, bool withHistory, const char *fileName) {
  // The world on display stays, with its location, title and history
  // position, until the new one arrives.
  queue->purge();
  VrmlURL *request = new VrmlURL(url);
  if (fileName != nullptr) request->fileName = fileName;
  request->setFetchDoneCallback(worldDoneCB, this);
  request->setStatusUpdateCallback(statusCB, this);
  queue->replaceAll(request, withHistory ? ASK_OPEN : ASK_MOVE);
}

void WorldSession::follow(const SbString &url, SbBool namedByServer) {
  VrmlURL *request = new VrmlURL(url);
  request->namedByServer = namedByServer;
  request->setFetchDoneCallback(worldDoneCB, this);
  request->setStatusUpdateCallback(statusCB, this);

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
    const SbString name = request->cameraName;
    request->destroy();
    view.showViewpoint(name);
    return;
  }
  // The fetches under way end here; they start afresh after this one.
  queue->putFirst(request, ASK_ANCHOR);
}

int WorldSession::indexAhead() const { return queue->holds(ASK_MOVE) ? historyTarget : history.getCurrentIndex(); }

void WorldSession::back() {
  const int from = indexAhead();
  if (from > 0) goTo(from - 1);
}

void WorldSession::forward() {
  const int from = indexAhead();
  if (from < history.getNumEntries() - 1) goTo(from + 1);
}

// The view of the world left is kept in its entry when the new world
// arrives (showArrived), with the view the user has then.
void WorldSession::goTo(int i) {
  URLData *entry = i >= 0 && i < history.getNumEntries() ? history.getEntry(i) : nullptr;
  if (entry == nullptr) return;
  historyTarget = i;
  fetchWorld(entry->location, false, nullptr);
}

void WorldSession::reload() {
  const SbString url = VRML::currentURL.url;
  if (url.getLength() == 0) return;
  historyTarget = history.getCurrentIndex();
  fetchWorld(url, false, nullptr);
}

void WorldSession::stop() {
  // Every transfer under way ends with its request.
  queue->purge();
  setFetchingState(SessionView::FETCH_IDLE);
}

void WorldSession::keepView(const ViewMemento &left) {
  if (left.taken()) history.setCurrentCamera(left.camera(), left.index());
}

void WorldSession::worldDoneCB(URL *url, void *session, UrlFetchErrorCode code) {
  WorldSession *s = sessionOf(session);
  VrmlURL *request = static_cast<VrmlURL *>(url);
  switch (s->queue->purposeOf(url)) {
    case ASK_ANCHOR:
      s->anchorFetchDone(request, code);
      break;
    case ASK_MOVE:
      s->worldFetchDone(request, false, code);
      break;
    default:
      s->worldFetchDone(request, true, code);
      break;
  }
}

void WorldSession::anchorFetchDone(VrmlURL *request, UrlFetchErrorCode code) {
  const bool mayHaveScene =
      code == URL_OK || code == URL_UNREADABLE_DATA || code == URL_UNKNOWN_PROTOCOL || code == URL_NOT_VRML;
  // A world that came as one but could not be read is an error of its
  // own, not a document for the outside WWW browser (which would show
  // the user nothing, or hand the world back).
  const bool forOutsideBrowser = code == URL_OK || code == URL_UNKNOWN_PROTOCOL || code == URL_NOT_VRML;
  if (mayHaveScene && request->scene != nullptr) {
    queue->keepOnly(request);
    showArrived(request, true, true, code);
    return;
  }
  if (forOutsideBrowser) {
    // Not a world: the outside WWW browser shows it.
    if (view.showElsewhere(request->urlString, request->cameraName, request->namedByServer)) {
      // Nothing left in progress unless the outside browser is still being
      // asked: the message line and the Stop button say so.
      queue->finish(request, fetching == SessionView::FETCH_REQUESTED);
      return;
    }
    // Not handed over (no outside browser, it could not be asked, or the
    // URL may not go there, which is then of no protocol this browser
    // knows): the user is told why nothing is shown, as for a world that
    // failed.
    if (code == URL_OK) code = URL_NOT_VRML;
  }
  dropFailedWorld(request, code);
}

void WorldSession::fetchInline(const SbString &url, WWWInline *node, WWWInlineDataReadyCB *attach) {
  // Each world fills a bounded number of inlines: a world inlining others
  // that inline others again, several times each, would otherwise grow
  // without end (the nesting depth alone lets 4^16 through).
  if (inlineBudget.left(size_t(limits.inlineRequests)) == 0) {
    warnOnce(inlineBudget, tooManyInlinesText);
    return;
  }
  inlineBudget.used++;
  // Inlines naming the same URL share one fetch.
  const std::string key = shareKey(url, node->namedByServer);
  auto found = inlineShares.find(key);
  if (found != inlineShares.end()) {
    node->ref();
    if (found->second.done) {
      // Handed out from the event loop, not inside the traversal that asked.
      inlinesToHandOut.push_back(node);
      handOutSensor->schedule();
    } else {
      found->second.waiting.push_back(node);
    }
    return;
  }
  inlineShares[key];
  InlineURL *request = new InlineURL(url, node, attach);
  request->namedByServer = node->namedByServer;
  request->setFetchDoneCallback(inlineDoneCB, this);
  request->setStatusUpdateCallback(statusCB, this);
  queue->append(request);
}

void WorldSession::fetchTexture(const SbString &url, VrmlTexture2 *node) {
  if (textureBudget.left(limits.textureBytes) == 0) {
    warnOnce(textureBudget, tooManyTextureBytesText);
    return;
  }
  TextureURL *request = new TextureURL(url, node);
  request->allowanceCB = textureAllowanceCB;
  request->allowanceData = this;
  request->namedByServer = node->namedByServer;
  request->setFetchDoneCallback(textureDoneCB, this);
  request->setStatusUpdateCallback(statusCB, this);
  queue->append(request);
}

void WorldSession::prepareFetch(URL *request) {
  setFetchingState(SessionView::FETCH_TRANSFERRING);
  // An inlined world is read within what its world's memory budget has
  // left (a world on its own within the whole budget). A texture asks for
  // its allowance as it is decoded (textureAllowanceCB).
  // Either is prepared as it is read (WorldArrival): its names made
  // absolute, the way to its anchors pickable, its hints and boxes
  // gathered, a slice at a time.
  if (request->urlKind == URL::INLINE_URL) {
    InlineURL *in = static_cast<InlineURL *>(request);
    in->memoryAllowance = memoryBudget.left(limits.readBytes);
    in->preparation.reset(new WorldArrival(WorldArrival::INLINED, in->inlineNode->expandedURL, view.viewport()));
  } else if (request->urlKind != URL::TEXTURE_URL) {
    VrmlURL *world = static_cast<VrmlURL *>(request);
    world->memoryAllowance = limits.readBytes;
    world->preparation.reset(new WorldArrival(WorldArrival::WORLD, world->urlString, view.viewport()));
  }
}

void WorldSession::dropFailedWorld(VrmlURL *request, UrlFetchErrorCode code) {
  view.showError(code, request->urlString.getString(), nullptr,
                 code == URL_TOO_MANY_TRIANGLES ? request->refusedPrimitives : 0);
  // Nothing left in progress: the message line and the Stop button say so,
  // instead of the progress of the request just dropped.
  setFetchingState(SessionView::FETCH_IDLE);
  queue->finish(request, false);
}

void WorldSession::showInlineError(UrlFetchErrorCode code, const char *url, uint64_t refused) {
  if (!inlineErrorShown && view.showError(code, url, "inline", refused)) inlineErrorShown = true;
}

void WorldSession::showTextureError(UrlFetchErrorCode code, const char *url) {
  if (!textureErrorShown && view.showError(code, url, "texture", 0)) textureErrorShown = true;
}

void WorldSession::warnOnce(WorldBudget &budget, const char *text) {
  if (budget.warned) return;
  budget.warned = true;
  view.showWarning(text);
}

void WorldSession::worldFetchDone(VrmlURL *request, bool withHistory, UrlFetchErrorCode code) {
  if (request->scene == nullptr && (!withHistory || shown != nullptr)) {
    // A world asked for that did not come (File > Open, a remote request,
    // Back, Forward, Reload, the history list): the world on display stays
    // as it was, with its URL, title and history position, and the error
    // box says what went wrong.
    dropFailedWorld(request, code);
    return;
  }
  // A history move keeps the view of the world left in its entry; a world
  // opened kept it as it was asked for.
  showArrived(request, withHistory, !withHistory, code);
}

VrmlSeparator *WorldSession::separatorFor(VrmlURL *request, std::unique_ptr<WorldArrival> &own,
                                          WorldArrival *&arrival) {
  arrival = nullptr;
  if (request->scene == nullptr) return nullptr;
  // Prepared as it was read (prepareFetch), a slice at a time: its unknown
  // nodes resolved, its names absolute, the way to its anchors pickable,
  // its hints gathered and its boxes worked out. A world that came another
  // way is prepared now.
  arrival = dynamic_cast<WorldArrival *>(request->preparation.get());
  if (arrival == nullptr || !arrival->prepared) {
    own.reset(new WorldArrival(WorldArrival::WORLD, request->urlString, view.viewport()));
    own->prepareNode(request->scene);
    arrival = own.get();
  }
  if (request->scene->isOfType(VrmlSeparator::getClassTypeId())) return static_cast<VrmlSeparator *>(request->scene);
  VrmlSeparator *sep = new VrmlSeparator;
  sep->addChild(request->scene);
  if (arrival->holdsAnchor) sep->pickable = 1;
  return sep;
}

void WorldSession::showArrived(VrmlURL *request, bool withHistory, bool handOverLeftView, UrlFetchErrorCode code) {
  inlineErrorShown = false;
  textureErrorShown = false;
  const bool came = request->scene != nullptr;
  setFetchingState(SessionView::FETCH_PREPARING_SCENE);
  std::unique_ptr<WorldArrival> own;
  WorldArrival *arrival = nullptr;
  VrmlSeparator *sep = separatorFor(request, own, arrival);
  if (sep != nullptr) sep->ref();

  // Its location becomes the current one.
  if (request->urlString.getLength() > 0)
    VRML::setCurrentURLString(request->urlString);
  else
    VRML::makeCurrentURLStringEmpty();

  // The world on display goes with its budgets and inline fetches.
  forgetWorld();
  if (came) {
    // What reading it made, what it was read from and the detail its count
    // found it fits at: the start of the world's budgets.
    memoryBudget.used = request->memoryUsed;
    allowCaches();
    worldSize.start(request->worldBytes, request->complexityCap, request->counted.get());
    request->counted.reset();
    setCap(request->complexityCap);
  }

  // The history: the entry left keeps the view it was left with (handed
  // over as the world is shown); the world that came has an entry of its
  // own, or is the one a history move went to (whose view is taken back).
  URLData *left = history.getCurrentData();
  SessionView::WorldToShow show;
  show.world = sep;
  show.cap = capNode();
  show.arrived = true;
  show.location = request->urlString;
  show.history = &history;
  show.handOverLeftView = handOverLeftView;
  show.cameraName = request->cameraName;
  show.code = code;
  show.empty = came && request->scene->getNumChildren() == 0;
  if (arrival != nullptr) {
    show.hints = &arrival->hints;
    show.holdsAnchor = arrival->holdsAnchor;
    show.hasTextures = arrival->hasTextures;
    show.hasLOD = arrival->hasLOD;
  }
  if (withHistory) {
    const bool titled = arrival != nullptr && arrival->hints.title;
    history.addURL(VRML::currentURL.url, titled ? arrival->hints.titleText : SbString(""));
  } else {
    if (historyTarget >= 0 && historyTarget < history.getNumEntries()) history.goTo(historyTarget);
    URLData *entry = history.getCurrentData();
    show.backToLeftView = entry == left;
    if (entry != nullptr) {
      show.camera = entry->camera;
      show.cameraIndex = entry->cameraIndex;
    }
  }
  shown = sep;
  const ViewMemento leftView = view.showWorld(show);
  if (left != nullptr && leftView.taken()) left->setCameraInfo(leftView.camera(), leftView.index());
  if (sep != nullptr) sep->unref();
  queue->finish(request, came);
}

void WorldSession::show(VrmlSeparator *world, const WorldHints *hints) {
  forgetWorld();
  if (world != nullptr) world->ref();
  SessionView::WorldToShow show;
  show.world = world;
  show.cap = capNode();
  show.hints = hints;
  shown = world;
  view.showWorld(show);
  if (world != nullptr) world->unrefNoDelete();
}

size_t WorldSession::textureAllowanceCB(const TextureURL *asking, void *session) {
  // What the world's budget has left, less the pictures of the textures
  // fetched beside this one that are decoded and wait for their turn to be
  // used: together they never decode past the budget.
  const WorldSession *s = sessionOf(session);
  size_t left = s->textureBudget.left(s->limits.textureBytes);
  const SbPList &all = s->queue->getRequests();
  for (int i = 0; i < all.getLength(); i++) {
    const URL *other = static_cast<const URL *>(all.get(i));
    if (other == asking || other->urlKind != URL::TEXTURE_URL) continue;
    const TextureURL *t = static_cast<const TextureURL *>(other);
    if (t->imageBytes != nullptr) left = t->decodedBytes < left ? left - t->decodedBytes : 0;
  }
  return left;
}

void WorldSession::textureDoneCB(URL *url, void *session, UrlFetchErrorCode code) {
  sessionOf(session)->textureFetchDone(static_cast<TextureURL *>(url), code);
}

void WorldSession::textureFetchDone(TextureURL *request, UrlFetchErrorCode code) {
  // The readers refuse a picture larger than what its world's budget had
  // left when the request was made: that texture alone is not loaded. So
  // does a picture that no longer fits, the budget having shrunk since by
  // textures fetched beside it.
  const bool decoded = request->imageBytes != nullptr;
  const bool ok = decoded && request->decodedBytes <= textureBudget.left(limits.textureBytes);
  if (ok) {
    textureBudget.used += request->decodedBytes;
    request->fitImageToGL();
    request->texture->image.setValue(request->imageSize, request->numComponents, request->imageBytes);
    // The message line and Stop go back to rest once nothing else waits.
    view.showTexture();
  } else if (request->overBudget || decoded) {
    warnOnce(textureBudget, tooManyTextureBytesText);
  } else {
    showTextureError(code, request->urlString.getString());
  }
  // Nothing left: the textures still queued would be refused as they came.
  if (textureBudget.left(limits.textureBytes) == 0 && queue->drop(URL::TEXTURE_URL, request) > 0)
    warnOnce(textureBudget, tooManyTextureBytesText);
  queue->finish(request, ok);
}

void WorldSession::inlineDoneCB(URL *url, void *session, UrlFetchErrorCode code) {
  sessionOf(session)->inlineFetchDone(static_cast<InlineURL *>(url), code);
}

void WorldSession::inlineFetchDone(InlineURL *request, UrlFetchErrorCode code) {
  SoNode *result = nullptr;
  std::unique_ptr<WorldArrival> own;
  bool holdsInlines = false;
  uint64_t refused = 0;
  SoNode *world = shown;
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
    if (world != nullptr) {
      const SceneSize::Verdict verdict = worldSize.admit(world, request->inlineNode, result, request->worldBytes);
      if (!SceneSize::accepted(verdict)) {
        GraphDisposal::release(result);
        result = nullptr;
        code = WorldReader::refusal(verdict);
        refused = worldSize.refusedPrimitives();
      } else {
        // What reading it made stays while the world does.
        memoryBudget.used += request->memoryUsed;
        allowCaches();
        if (verdict == SceneSize::LOWERED) setCap(worldSize.cap());
      }
    }
  }
  // The inlines of this world that wait for the same URL (none when the
  // request belongs to a world no longer on display).
  auto share = inlineShares.find(shareKey(request->inlineNode->expandedURL, request->inlineNode->namedByServer));
  std::vector<WWWInline *> waiting;
  if (share != inlineShares.end() && !share->second.done) {
    share->second.done = true;
    waiting.swap(share->second.waiting);
  } else {
    share = inlineShares.end();
  }
  if (result != nullptr) {
    if (share != inlineShares.end()) {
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
    view.showInlines({request->inlineNode}, false);
    result->unref();
  } else {
    showInlineError(code, request->urlString.getString(),
                    code == URL_TOO_MANY_TRIANGLES ? (refused > 0 ? refused : request->refusedPrimitives) : 0);
  }
  // The inlines that waited get theirs from the event loop, a few at a
  // time.
  if (!waiting.empty()) {
    inlinesToHandOut.insert(inlinesToHandOut.end(), waiting.begin(), waiting.end());
    handOutSensor->schedule();
  }
  queue->finish(request, result != nullptr);
}

bool WorldSession::handOutInline(WWWInline *node, InlineShare &share, uint64_t &work) {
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
  SoNode *world = shown;
  if (world != nullptr) {
    const SceneSize::Verdict verdict = worldSize.wouldAdmit(world, node, share.data, share.bytes);
    work += worldSize.lastSteps() + 1;
    if (!SceneSize::accepted(verdict)) {
      showInlineError(WorldReader::refusal(verdict), url, worldSize.refusedPrimitives());
      return false;
    }
  }
  if (share.text == nullptr) {
    // (Its text could not be mapped: no room for it.)
    showInlineError(URL_OUT_OF_MEMORY, url);
    return false;
  }
  // Read again from the text, a slice each turn, within what the world's
  // memory budget has left.
  node->ref();
  inlineCopy.node = node;
  inlineCopy.bytes = share.bytes;
  inlineCopy.arrival.reset(new WorldArrival(WorldArrival::INLINED, node->expandedURL, SbViewportRegion(1, 1)));
  inlineCopy.reading = new WorldReader::Reading(share.text, share.bytes, share.trusted,
                                                memoryBudget.left(limits.readBytes), inlineCopy.arrival.get());
  return false;
}

bool WorldSession::readInlineCopy(std::chrono::steady_clock::time_point deadline, std::vector<WWWInline *> &filled) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  if (!inlineCopy.reading->step(static_cast<int>(std::max<long>(0, static_cast<long>(left.count()))))) return false;
  const WorldReader::Result read = inlineCopy.reading->result();
  WWWInline *node = inlineCopy.node;
  const size_t bytes = inlineCopy.bytes;
  dropInlineCopy(false);
  if (read.scene == nullptr) {
    // A copy that could not be made is refused, and says why.
    showInlineError(read.error, node->expandedURL.getString(), read.refusedPrimitives);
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

void WorldSession::dropInlineCopy(bool node) {
  delete inlineCopy.reading;
  if (node && inlineCopy.node != nullptr) inlineCopy.node->unref();
  inlineCopy = InlineCopy();
}

bool WorldSession::giveInlineData(WWWInline *node, SoNode *given, size_t bytes, size_t memoryUsed, uint64_t &work) {
  // Each use counts on its own: together they stay within what a redraw
  // can visit and draw.
  SoNode *world = shown;
  const SceneSize::Verdict verdict = world != nullptr ? worldSize.admit(world, node, given, bytes) : SceneSize::FITS;
  work += worldSize.lastSteps() + 1;
  if (!SceneSize::accepted(verdict)) {
    showInlineError(WorldReader::refusal(verdict), node->expandedURL.getString(), worldSize.refusedPrimitives());
    return false;
  }
  memoryBudget.used += memoryUsed;
  allowCaches();
  if (verdict == SceneSize::LOWERED) setCap(worldSize.cap());
  WWWInline::dataReadyCB(node, given);
  return true;
}

void WorldSession::handOutCB(void *session, SoSensor *) { sessionOf(session)->handOut(); }

void WorldSession::handOut() {
  // A bounded amount of work each turn of the event loop (at least one
  // inline), in steps and in time; the rest waits for the next. A copy
  // counts the bytes it is read from, whether it is taken or not, and one
  // that does not end within the turn's time goes on in the next.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WorldBudgets::turnMs);
  uint64_t work = 0;
  std::vector<WWWInline *> nodes, filled;
  for (;;) {
    if (inlineCopy.reading != nullptr) {
      const size_t bytes = inlineCopy.bytes;
      if (!readInlineCopy(deadline, filled)) break;
      work += bytes;
    }
    if (inlinesToHandOut.empty()) break;
    if (!nodes.empty() && (work >= WorldBudgets::handOutStepsPerTurn || std::chrono::steady_clock::now() >= deadline))
      break;
    WWWInline *node = inlinesToHandOut.front();
    inlinesToHandOut.erase(inlinesToHandOut.begin());
    nodes.push_back(node);
    auto share = inlineShares.find(shareKey(node->expandedURL, node->namedByServer));
    if (share == inlineShares.end() || share->second.data == nullptr) continue;
    if (handOutInline(node, share->second, work)) {
      node->ref();
      filled.push_back(node);
    }
  }
  if (!inlinesToHandOut.empty() || inlineCopy.reading != nullptr) handOutSensor->schedule();
  if (!filled.empty()) view.showInlines(filled, true);
  for (WWWInline *node : nodes) node->unref();
  for (WWWInline *node : filled) node->unref();
}

void WorldSession::clearInlineShares() {
  dropInlineCopy(true);
  for (auto &entry : inlineShares) {
    if (entry.second.data != nullptr) entry.second.data->unref();
    if (entry.second.text != nullptr) munmap(const_cast<void *>(entry.second.text), entry.second.bytes);
    for (WWWInline *node : entry.second.waiting) node->unref();
  }
  inlineShares.clear();
  for (WWWInline *node : inlinesToHandOut) node->unref();
  inlinesToHandOut.clear();
  handOutSensor->unschedule();
}

void WorldSession::forgetWorld() {
  // Every world has budgets of its own, and a box of its own for memory
  // that runs out while it is drawn.
  memoryErrorShown = false;
  inlineBudget = WorldBudget();
  textureBudget = WorldBudget();
  memoryBudget = WorldBudget();
  allowCaches();
  worldSize.forget();
  setCap(SceneSize::noCap);
  clearInlineShares();
}

void WorldSession::allowCaches() {
  // What reading the world (its inlined worlds included) left of its
  // memory budget is what its render caches may hold, at every detail.
  SoGLRenderCache::setBytesAllowed(memoryBudget.left(limits.readBytes));
}

SoCallback *WorldSession::capNode() {
  if (capCallback == nullptr) {
    capCallback = new SoCallback;
    capCallback->ref();
    capCallback->setCallback(capCB, this);
  }
  return capCallback;
}

void WorldSession::memoryRanOutCB(void *session) {
  WorldSession *s = sessionOf(session);
  if (!s->memoryErrorShown && s->view.showError(URL_OUT_OF_MEMORY, VRML::currentURL.url.getString(), nullptr, 0))
    s->memoryErrorShown = true;
}

void WorldSession::capCB(void *session, SoAction *action) {
  const float c = sessionOf(session)->cap;
  // Drawing, bounding boxes and picking alike.
  if (c < SceneSize::noCap) SoComplexityElement::setCap(action->getState(), nullptr, c);
}

void WorldSession::setCap(float c) {
  if (c == cap) return;
  cap = c;
  // Everything the world drew under the cap before is drawn again; the
  // message line says whether its detail is lowered.
  handResting();
  if (capCallback != nullptr) capCallback->startNotify();
  if (queue != nullptr && fetching == SessionView::FETCH_IDLE) setFetchingState(SessionView::FETCH_IDLE);
}

// The caps the refusals below name.
static_assert(WorldBudgets::primitives == 2000000, "the refusal names the triangle cap");
static_assert(WorldBudgets::readBytes == size_t(320) << 20, "the refusal names the memory cap");
static_assert(WorldBudgets::idleEntries == 30000000, "the refusal names the cap of entries that draw nothing");

namespace {
// A count in digits grouped by threes, a space between groups (as the
// message line and the boxes write figures, whatever the locale).
std::string groupedDigits(uint64_t n) {
  std::string digits = std::to_string(n), grouped;
  for (size_t i = 0; i < digits.size(); i++) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ' ';
    grouped += digits[i];
  }
  return grouped;
}
}  // namespace

std::string WorldSession::errorText(int code, uint64_t refused, size_t budget) {
  const char *text = fetchErrorText(code);
  if (text == nullptr) return std::string();
  // A memory budget lowered to the room the program's limit leaves it
  // names the budget in force, and the limit.
  if (code == URL_TOO_MUCH_MEMORY && budget < WorldBudgets::readBytes) {
    const char *end = strchr(text, '\n');
    std::string named(text, end != nullptr ? size_t(end - text) : strlen(text));
    named += "\nReading it takes more than the " + std::to_string(budget >> 20) +
             " MB of memory one world may use here, its inlined worlds included: the program's memory limit "
             "(ulimit -v) leaves no more. Raise the limit to load it.";
    return named;
  }
  if (code != URL_TOO_MANY_TRIANGLES || refused == 0) return text;
  // The first line, then the count it was refused with against the cap.
  const char *end = strchr(text, '\n');
  std::string named(text, end != nullptr ? size_t(end - text) : strlen(text));
  named += "\nIt draws " + groupedDigits(refused) +
           " triangles (lines, points) at its lowest detail; one picture of a world may hold at most 2 million.";
  return named;
}

const char *WorldSession::fetchErrorText(int code) {
  switch (code) {
    case URL_TOO_MANY_PROCESSES:
      return "Too many processes running, cannot transfer data.";
    case URL_CANNOT_CONNECT:
      return "Could not connect to server, cannot transfer data.";
    case URL_CANNOT_OPEN:
      return "Could not find or open file, cannot transfer data.";
    case URL_UNREADABLE_DATA:
      return "File had unreadable data, cannot load data.";
    case URL_NO_TEMP_FILE:
      return "Cannot create temporary disk file, cannot load data.";
    case URL_FTP_NOT_SUPPORTED:
      return "Ftp is not yet supported, cannot load data.";
    case URL_UNKNOWN_PROTOCOL:
      return "Unknown protocol, cannot load data.";
    case URL_NOT_VRML:
      return "File does not contain valid VRML data.";
    case URL_UNKNOWN_ERROR:
      return "An unknown error occurred, cannot load data.";
    case URL_TOO_MANY_INSTANCES:
      return "The world uses its parts too many times over, cannot load data.";
    case URL_TOO_MANY_TRIANGLES:
      return "The world has more triangles than can be drawn, even at its lowest detail, cannot load data.\n"
             "One picture of a world may hold at most 2 million triangles (lines, points).";
    case URL_TOO_LARGE:
      return "File is too large, cannot load data.";
    case URL_TOO_MUCH_MEMORY:
      return "File is too large, cannot load data.\n"
             "Reading it takes more than the 320 MB of memory one world may use, its inlined worlds included.";
    case URL_TOO_SLOW:
      return "Server sent data too slowly, cannot transfer data.";
    case URL_NOTHING_RECEIVED:
      return "Nothing was received from server, cannot load data.";
    case URL_REPLY_CUT:
      return "The server closed the connection before its reply was complete.";
    case URL_TOO_DEEP:
      return "The world nests its parts too deeply to be drawn, cannot load data.";
    case URL_HOST_NOT_FOUND:
      return "Could not find host, cannot transfer data.";
    case URL_PAST_FILE_SIZE_LIMIT:
      return "File is too large, cannot load data.\n"
             "A file is kept on disk while it is read, and this one is larger than the file size limit (ulimit -f) "
             "lets the program write.";
    case URL_NO_DESCRIPTORS:
      return "Too many files open, cannot transfer data.\n"
             "The program may not open another file or connection: close other programs, or raise its limit of "
             "open files (ulimit -n), and try again.";
    case URL_OUT_OF_MEMORY:
      return "Memory ran out, cannot load data.\n"
             "The program may not take the memory this world needs: close other programs, or raise its memory "
             "limit (ulimit -v), and try again.";
    case URL_TOO_MANY_IDLE_ENTRIES:
      return "The world has too many faces or lines that draw nothing, cannot load data.\n"
             "One picture of a world may go through at most 30 million of them.";
    default:
      return nullptr;
  }
}
