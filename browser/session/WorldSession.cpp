// A world on display with its inlines and textures: what becomes of each
// fetch's result, the inlines that share one fetch, and the world's budgets.
#include "WorldSession.h"

#include <strings.h>
#include <sys/mman.h>

#include <algorithm>

#include "GraphDisposal.h"
#include "InlineURL.h"
#include "RequestQueue.h"
#include "SoAction.h"
#include "SoCallback.h"
#include "SoComplexityElement.h"
#include "SoIdleSensor.h"
#include "TextureURL.h"
#include "VrmlSeparator.h"
#include "VrmlTexture2.h"
#include "VrmlURL.h"
#include "WorldArrival.h"

namespace {
WorldSession *sessionOf(void *data) { return static_cast<WorldSession *>(data); }

// The fetch states the session reports (VrmlViewer::FetchingState).
enum { STATE_IDLE = 0, STATE_TRANSFERRING = 4 };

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
        transfer(request);
      },
      {[this] { view.fetchState(STATE_IDLE); }, [this](bool busy) { view.busy(busy); }});
}

WorldSession::~WorldSession() {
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

void WorldSession::statusCB(URL *url, void *session) { sessionOf(session)->view.status(url); }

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
  view.fetchState(STATE_TRANSFERRING);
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

void WorldSession::dropFailedWorld(URL *request, UrlFetchErrorCode code) {
  view.fetchError(code, request->urlString.getString(), nullptr);
  // Nothing left in progress: the message line and the Stop button say so,
  // instead of the progress of the request just dropped.
  view.fetchState(STATE_IDLE);
  queue->finish(request, false);
}

void WorldSession::showInlineError(UrlFetchErrorCode code, const char *url) {
  if (!inlineErrorShown && view.fetchError(code, url, "inline")) inlineErrorShown = true;
}

void WorldSession::showTextureError(UrlFetchErrorCode code, const char *url) {
  if (!textureErrorShown && view.fetchError(code, url, "texture")) textureErrorShown = true;
}

void WorldSession::warnOnce(WorldBudget &budget, const char *text) {
  if (budget.warned) return;
  budget.warned = true;
  view.warning(text);
}

void WorldSession::worldFetchDone(VrmlURL *request, bool withHistory, UrlFetchErrorCode code) {
  if (request->scene == nullptr && (!withHistory || view.shownWorld() != nullptr)) {
    // A world asked for that did not come (File > Open, a remote request,
    // Back, Forward, Reload, the history list): the world on display stays
    // as it was, with its URL, title and history position, and the error
    // box says what went wrong.
    dropFailedWorld(request, code);
    return;
  }
  inlineErrorShown = false;
  textureErrorShown = false;
  const bool came = request->scene != nullptr;
  const bool empty = came && request->scene->getNumChildren() == 0;
  // The world on display goes with its budgets and inline fetches.
  forgetWorld();
  view.showWorld(request, withHistory);
  if (came) {
    // What reading it made, what it was read from and the detail its count
    // found it fits at: the start of the world's budgets.
    memoryBudget.used = request->memoryUsed;
    worldSize.start(request->worldBytes, request->complexityCap, request->counted.get());
    request->counted.reset();
    setCap(request->complexityCap);
  }
  view.worldShown(request, withHistory, code, empty);
  queue->finish(request, came);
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
    view.textureFilled();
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
  SoNode *world = view.shownWorld();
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
      } else {
        // What reading it made stays while the world does.
        memoryBudget.used += request->memoryUsed;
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
    view.inlineFilled(request->inlineNode);
    result->unref();
  } else {
    showInlineError(code, request->urlString.getString());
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
  SoNode *world = view.shownWorld();
  if (world != nullptr) {
    const SceneSize::Verdict verdict = worldSize.wouldAdmit(world, node, share.data, share.bytes);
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

void WorldSession::dropInlineCopy(bool node) {
  delete inlineCopy.reading;
  if (node && inlineCopy.node != nullptr) inlineCopy.node->unref();
  inlineCopy = InlineCopy();
}

bool WorldSession::giveInlineData(WWWInline *node, SoNode *given, size_t bytes, size_t memoryUsed, uint64_t &work) {
  // Each use counts on its own: together they stay within what a redraw
  // can visit and draw.
  SoNode *world = view.shownWorld();
  const SceneSize::Verdict verdict = world != nullptr ? worldSize.admit(world, node, given, bytes) : SceneSize::FITS;
  work += worldSize.lastSteps() + 1;
  if (!SceneSize::accepted(verdict)) {
    showInlineError(WorldReader::refusal(verdict), node->expandedURL.getString());
    return false;
  }
  memoryBudget.used += memoryUsed;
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
  if (!filled.empty()) view.inlinesHandedOut(filled);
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
  // Every world has budgets of its own.
  inlineBudget = WorldBudget();
  textureBudget = WorldBudget();
  memoryBudget = WorldBudget();
  worldSize.forget();
  setCap(SceneSize::noCap);
  clearInlineShares();
}

SoCallback *WorldSession::capNode() {
  if (capCallback == nullptr) {
    capCallback = new SoCallback;
    capCallback->ref();
    capCallback->setCallback(capCB, this);
  }
  return capCallback;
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
  if (capCallback != nullptr) capCallback->startNotify();
  if (queue != nullptr && queue->getState() == STATE_IDLE) view.fetchState(STATE_IDLE);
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
      return "The world has more triangles than can be drawn, even at its lowest detail, cannot load data.";
    case URL_TOO_LARGE:
      return "File is too large, cannot load data.";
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
    default:
      return nullptr;
  }
}
