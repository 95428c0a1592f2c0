#ifndef GLIMMORA_WORLDSESSION_H
#define GLIMMORA_WORLDSESSION_H

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "SbString.h"
#include "SbViewportRegion.h"
#include "RenderBudget.h"
#include "SceneSize.h"
#include "SessionView.h"
#include "URL.h"
#include "WWWInline.h"
#include "VrmlHistory.h"
#include "WorldBudgets.h"
#include "WorldReader.h"

class InlineURL;
class RequestQueue;
class SoAction;
class SoCallback;
class SoIdleSensor;
class SoNode;
class SoSensor;
class TextureURL;
class VrmlTexture2;
class VrmlSeparator;
class VrmlURL;
class WorldArrival;
struct WorldHints;

// A world's whole life, from the ask to the screen: every way a world is
// asked for (open a URL, follow an anchor, Back, Forward, Go To, Reload,
// Stop), the requests made for it and its history; then the world on
// display and what it brings: the fetch-done handling of the world, its
// inlines and its textures, the inlines that share one fetch and the
// hand-out of what came to them, the world's budgets (WorldLimits) and its
// size count, the cap of its detail, the fetching state and the request
// queue every fetch goes through. It knows the window only as a
// SessionView, and shows through it.
class WorldSession {
 public:
  // transfer starts the transfer of a request the queue starts, once the
  // session has readied it (prepareFetch); none: the request's own fetch
  // (tests give transfers of their own making).
  explicit WorldSession(SessionView &view, std::function<void(URL *request)> transfer = nullptr);
  ~WorldSession();
  WorldSession(const WorldSession &) = delete;
  WorldSession &operator=(const WorldSession &) = delete;

  using FetchingState = SessionView::FetchingState;
  using FetchingKind = SessionView::FetchingKind;

  // --- how a world is asked for ---
  // A world opened (File > Open, Open Location, the command line, a
  // remote request): it gets a history entry of its own. fileName: the
  // file the world is in (NULL: fetched from url). left: the view of the
  // world on display, kept in its history entry (NULL: not taken).
  void open(const SbString &url, const char *fileName, const ViewMemento *left);
  // A world in place of the whole queue: with a history entry of its own
  // (withHistory), or moving to historyTarget's entry once it comes.
  void fetchWorld(const SbString &url, bool withHistory, const char *fileName);
  // An anchor's or a typed URL's request (namedByServer: named by a world
  // from a server, and the request has its trust): another viewpoint of
  // the world on display, a world ahead of what is queued, or a page for
  // the outside WWW browser once it has come.
  void follow(const SbString &url, SbBool namedByServer);
  // Back, Forward and the View History list's Go To: the world of
  // another entry, without adding one; the history moves there when the
  // world arrives, and not at all when it does not. A move still on its
  // way counts: Back pressed twice goes back two worlds.
  void back();
  void forward();
  void goTo(int i);
  // The world on display again, its history entry kept.
  void reload();
  // Stop: every request ends and the message line goes to rest.
  void stop();
  // The history entry of the world shown, or of the one a history move
  // under way brings.
  int indexAhead() const;
  // The view of the world on display kept in its history entry.
  void keepView(const ViewMemento &view);
  // A world given as it is (NULL: none) in place of the one on display,
  // with its hints when gathered.
  void show(VrmlSeparator *world, const WorldHints *hints);

  const VrmlHistory &getHistory() const { return history; }
  // The world on display (NULL: none).
  VrmlSeparator *getShownWorld() const { return shown; }

  // --- the fetching state ---
  // Shows the fetching state (and what is fetched, how far).
  void setFetchingState(FetchingState state, FetchingKind kind = SessionView::FETCH_NO_KIND, long bytes = -1,
                        long total = 0);
  FetchingState getFetchingState() const { return fetching; }
  // Something is being fetched, or waits to be: Stop has work to do.
  bool isActive() const;
  // A request's transfer says how it is getting on: the fetching state
  // follows when anything changed.
  void status(URL *request);

  // The queue every request of the session goes through.
  RequestQueue *getQueue() const { return queue; }

  // What each world may cost; tests may lower it.
  WorldLimits limits;
  // The warnings shown once a budget of a world is spent.
  static const char *const tooManyInlinesText;
  static const char *const tooManyTextureBytesText;
  // The first line of the Error box of a failed fetch of code; NULL for
  // a code that shows none.
  static const char *fetchErrorText(int code);
  // The text of the Error box of a failed fetch of code (empty: none);
  // refused: what a world refused as drawing too much draws at its
  // lowest detail (0: not known), which it names; memoryBudget: the read
  // budget of a world in force, which a refusal for memory names where
  // the program's limits lowered it.
  static std::string errorText(int code, uint64_t refused, size_t memoryBudget = WorldBudgets::readBytesHere());

  // An inline's and a texture's request, appended to the queue (none when
  // the world's budget is spent). Inlines naming the same URL share one
  // fetch.
  void fetchInline(const SbString &url, WWWInline *node, WWWInlineDataReadyCB *attach);
  void fetchTexture(const SbString &url, VrmlTexture2 *node);
  // Readies a request as its transfer starts: the memory it may make
  // reading, and the preparation it gets as it is read.
  void prepareFetch(URL *request);
  // What becomes of a request's result.
  void worldFetchDone(VrmlURL *request, bool withHistory, UrlFetchErrorCode code);
  void anchorFetchDone(VrmlURL *request, UrlFetchErrorCode code);
  void inlineFetchDone(InlineURL *request, UrlFetchErrorCode code);
  void textureFetchDone(TextureURL *request, UrlFetchErrorCode code);
  // A world request that brought no world: its error box, then it is
  // destroyed and the queue goes on; the world on display is not touched.
  void dropFailedWorld(VrmlURL *request, UrlFetchErrorCode code);
  // The world on display goes: its budgets, count, cap and inline fetches
  // start afresh.
  void forgetWorld();

  // One box each for the inlines and the textures of a world: an error
  // counts as shown only once its box was.
  // refused: as SessionView::showError's.
  void showInlineError(UrlFetchErrorCode code, const char *url, uint64_t refused = 0);
  void showTextureError(UrlFetchErrorCode code, const char *url);

  // The node in front of the world that holds its detail to the cap.
  SoCallback *capNode();
  // The most complexity the world on display is drawn at (1: as it asks).
  float getCap() const { return cap; }

 private:
  // Inline fetches of the world on display, by URL: the first inline that
  // names a URL fetches it, later ones wait for it or get a copy of what
  // came. Cleared whenever a world is set.
  struct InlineShare {
    bool done = false;
    SoNode *data = nullptr;            // what came (referenced), NULL when the fetch failed
    std::vector<WWWInline *> waiting;  // referenced
    size_t bytes = 0;                  // the size of the data it was read from
    // Whether the inlines get data itself (a node may have several
    // parents); with inlines inside, each gets a copy of its own, read
    // again from the text data was read from (kept mapped while the world
    // is on display).
    bool shared = true;
    SbBool trusted = FALSE;      // whether the data could name local files
    const void *text = nullptr;  // the text (mapped), for copies
  };
  // The copy of a shared inline fetch being read for an inline (none: no
  // node).
  struct InlineCopy {
    WWWInline *node = nullptr;  // referenced
    size_t bytes = 0;
    WorldReader::Reading *reading = nullptr;
    std::unique_ptr<WorldReader::Preparation> arrival;  // what the read prepares the copy with
  };
  // What one world (with its inlined worlds) has used of a budget, and
  // whether its warning was shown; both start afresh with each world.
  struct WorldBudget {
    size_t used = 0;
    bool warned = false;
    size_t left(size_t most) const { return used < most ? most - used : 0; }
  };

  // What a world request was asked for (RequestQueue's purpose).
  enum WorldAsk { ASK_OPEN = 1, ASK_MOVE = 2, ASK_ANCHOR = 3 };
  static void worldDoneCB(URL *url, void *session, UrlFetchErrorCode code);
  static void inlineDoneCB(URL *url, void *session, UrlFetchErrorCode code);
  static void textureDoneCB(URL *url, void *session, UrlFetchErrorCode code);
  static void statusCB(URL *url, void *session);
  static size_t textureAllowanceCB(const TextureURL *asking, void *session);
  static void capCB(void *session, SoAction *action);
  // Memory ran out while the world was drawn: its Error box, once for
  // each world.
  static void memoryRanOutCB(void *session);
  static void handOutCB(void *session, SoSensor *sensor);
  static std::string shareKey(const SbString &url, SbBool namedByServer);

  // Puts a world that came in place: its budgets, its history entry and
  // the view of the world left (handOverLeftView: kept in the entry
  // left), in one show call.
  void showArrived(VrmlURL *request, bool withHistory, bool handOverLeftView, UrlFetchErrorCode code);
  // The separator a world that came is shown under (NULL: none), readied
  // as it was prepared (arrival).
  VrmlSeparator *separatorFor(VrmlURL *request, std::unique_ptr<WorldArrival> &own, WorldArrival *&arrival);
  // Shows a budget's warning, once for each world.
  void warnOnce(WorldBudget &budget, const char *text);
  void setCap(float c);
  // The render caches held to what the world's memory budget has left.
  void allowCaches();
  void clearInlineShares();
  // Hands node the data of share, itself (shared), unless it would take
  // the world past what a redraw can visit or draw even at its lowest
  // detail (then its Error box says so and false is returned); adds the
  // steps it took to work. A copy that would be refused is refused before
  // it is made; otherwise the copy is read from the event loop, a slice a
  // turn (inlineCopy), and handed over once read.
  bool handOutInline(WWWInline *node, InlineShare &share, uint64_t &work);
  // Hands node given (a copy, or the shared data) once admitted; false and
  // its Error box when refused.
  bool giveInlineData(WWWInline *node, SoNode *given, size_t bytes, size_t memoryUsed, uint64_t &work);
  // Reads on the copy under way until deadline; true once it has ended
  // (handed over, or refused with its box), node in filled when handed.
  bool readInlineCopy(std::chrono::steady_clock::time_point deadline, std::vector<WWWInline *> &filled);
  // Ends the copy under way (node: its inline is let go too).
  void dropInlineCopy(bool node);
  void handOut();
  // Hands the view the progress its line shows at rest
  // (SessionView::keepResting).
  void handResting();

  SessionView &view;
  RequestQueue *queue = nullptr;
  VrmlHistory history;
  // The history entry a world fetched without a new entry moves to.
  int historyTarget = -1;
  VrmlSeparator *shown = nullptr;  // not referenced: the view holds it
  FetchingState fetching = SessionView::FETCH_IDLE;
  // The last progress a transfer reported (state, kind, bytes, total).
  bool statusSeen = false;
  long lastStatus[4] = {0, 0, 0, 0};
  std::map<std::string, InlineShare> inlineShares;
  std::vector<WWWInline *> inlinesToHandOut;  // referenced; for the hand-out sensor
  SoIdleSensor *handOutSensor;
  InlineCopy inlineCopy;
  SoCallback *capCallback = nullptr;
  float cap = 1.0f;
  bool inlineErrorShown = false;
  bool memoryErrorShown = false;
  // Who was told of memory that ran out before this session (it is again
  // once this one goes).
  RenderBudget::OutOfMemoryCB *toldBefore = nullptr;
  void *toldBeforeData = nullptr;
  bool textureErrorShown = false;
  WorldBudget inlineBudget;   // inlines filled
  WorldBudget textureBudget;  // bytes of texture pictures decoded
  WorldBudget memoryBudget;   // bytes reading the world and its inlined worlds made (its render caches the rest)
  // The count of the world on display, kept while its inlines fill.
  SceneSize::World worldSize;
};

#endif
