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
#include "SceneSize.h"
#include "URL.h"
#include "WWWInline.h"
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
class VrmlURL;

// What a world session asks of the window that shows its world. The
// window implements it; tests give a fake one.
class SessionView {
 public:
  virtual ~SessionView() = default;
  // The world on display (NULL: none).
  virtual SoNode *shownWorld() const = 0;
  // The viewport a world is prepared for as it is read.
  virtual SbViewportRegion viewport() const = 0;
  // The fetch progress the message line shows (VrmlViewer::FetchingState).
  virtual void fetchState(int state) = 0;
  // A world is being fetched (the pointer shows it), or none is any more.
  virtual void busy(bool on) = 0;
  // How a transfer under way is getting on.
  virtual void status(URL *request) = 0;
  // The Error box of a failed fetch of a kind (NULL: a world, else
  // "inline" or "texture"); false when the code has no text (no box).
  virtual bool fetchError(UrlFetchErrorCode code, const char *url, const char *kind) = 0;
  // A Warning box about the world on display.
  virtual void warning(const char *text) = 0;
  // A world came (request->scene; NULL: the window is left empty): the
  // view puts it in place of the world on display.
  virtual void showWorld(VrmlURL *request, bool withHistory) = 0;
  // Then, with its budgets set: its history, its camera, its messages
  // (empty: it holds no nodes).
  virtual void worldShown(VrmlURL *request, bool withHistory, UrlFetchErrorCode code, bool empty) = 0;
  // An inline got its world, fetched for it.
  virtual void inlineFilled(WWWInline *node) = 0;
  // Inlines got a world fetched for another inline (a pass over the world
  // for all of them).
  virtual void inlinesHandedOut(const std::vector<WWWInline *> &nodes) = 0;
  // A texture's picture is in place.
  virtual void textureFilled() = 0;
};

// One world on display and what it brings: the fetch-done handling of the
// world, its inlines and its textures, the inlines that share one fetch and
// the hand-out of what came to them, the world's budgets (WorldLimits) and
// its size count, the cap of its detail, and the request queue every
// fetch goes through. It knows the window only as a SessionView.
class WorldSession {
 public:
  // transfer starts the transfer of a request the queue starts, once the
  // session has readied it (prepareFetch).
  WorldSession(SessionView &view, std::function<void(URL *request)> transfer);
  ~WorldSession();
  WorldSession(const WorldSession &) = delete;
  WorldSession &operator=(const WorldSession &) = delete;

  // The queue every request of the session goes through (the window's
  // worlds' too).
  RequestQueue *getQueue() const { return queue; }

  // What each world may cost; tests may lower it.
  WorldLimits limits;
  // The warnings shown once a budget of a world is spent.
  static const char *const tooManyInlinesText;
  static const char *const tooManyTextureBytesText;
  // The first line of the Error box of a failed fetch of code; NULL for
  // a code that shows none.
  static const char *fetchErrorText(int code);
  // The history entry a world fetched without a new entry moves to.
  int historyTarget = -1;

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
  void inlineFetchDone(InlineURL *request, UrlFetchErrorCode code);
  void textureFetchDone(TextureURL *request, UrlFetchErrorCode code);
  // A world request that brought no world: its error box, then it is
  // destroyed and the queue goes on; the world on display is not touched.
  void dropFailedWorld(URL *request, UrlFetchErrorCode code);
  // The world on display goes: its budgets, count, cap and inline fetches
  // start afresh.
  void forgetWorld();

  // One box each for the inlines and the textures of a world: an error
  // counts as shown only once its box was.
  void showInlineError(UrlFetchErrorCode code, const char *url);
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

  static void inlineDoneCB(URL *url, void *session, UrlFetchErrorCode code);
  static void textureDoneCB(URL *url, void *session, UrlFetchErrorCode code);
  static void statusCB(URL *url, void *session);
  static size_t textureAllowanceCB(const TextureURL *asking, void *session);
  static void capCB(void *session, SoAction *action);
  static void handOutCB(void *session, SoSensor *sensor);
  static std::string shareKey(const SbString &url, SbBool namedByServer);

  // Shows a budget's warning, once for each world.
  void warnOnce(WorldBudget &budget, const char *text);
  void setCap(float c);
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

  SessionView &view;
  RequestQueue *queue = nullptr;
  std::map<std::string, InlineShare> inlineShares;
  std::vector<WWWInline *> inlinesToHandOut;  // referenced; for the hand-out sensor
  SoIdleSensor *handOutSensor;
  InlineCopy inlineCopy;
  SoCallback *capCallback = nullptr;
  float cap = 1.0f;
  bool inlineErrorShown = false;
  bool textureErrorShown = false;
  WorldBudget inlineBudget;   // inlines filled
  WorldBudget textureBudget;  // bytes of texture pictures decoded
  WorldBudget memoryBudget;   // bytes reading the world and its inlined worlds made
  // The count of the world on display, kept while its inlines fill.
  SceneSize::World worldSize;
};

#endif
