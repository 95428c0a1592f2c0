#ifndef GLIMMORA_SESSIONVIEW_H
#define GLIMMORA_SESSIONVIEW_H

#include <cstdint>
#include <vector>

#include "SbString.h"
#include "SbViewportRegion.h"
#include "URL.h"
#include "ViewMemento.h"

class SoCallback;
class VrmlHistory;
class VrmlSeparator;
class WWWInline;
struct WorldHints;

// What a world session shows through the window that shows its world: a
// few show calls, each one way, from the session to the window. The main
// window implements it; tests give a fake one.
class SessionView {
 public:
  // How the fetches of the session are getting on, as the message line
  // says it.
  enum FetchingState : int {
    FETCH_IDLE = 0,
    FETCH_CONTACTING = 1,
    FETCH_CONNECTED = 2,
    FETCH_REQUESTED = 3,
    FETCH_TRANSFERRING = 4,
    FETCH_DONE = 5,
    FETCH_PREPARING_SCENE = 6
  };
  // What a request fetches, as the message line names it.
  enum FetchingKind : int { FETCH_NO_KIND = 0, FETCH_WORLD = 1, FETCH_INLINE = 2, FETCH_TEXTURE = 3 };

  // One step of the fetches: the state, the kind fetched (none: the line
  // at rest), the bytes come so far (-1: none to show) of total (0: not
  // known).
  struct Progress {
    FetchingState state = FETCH_IDLE;
    FetchingKind kind = FETCH_NO_KIND;
    long bytes = -1;
    long total = 0;
    // Something is fetched or waits to be (Stop has work to do).
    bool active = false;
    // The world on display is drawn at lower detail than it asks for.
    bool detailLowered = false;
  };

  // A world to put in place of the one on display, with what the session
  // knows of it.
  struct WorldToShow {
    // The world (NULL: the window is left empty), under the node that
    // holds its detail to the session's cap.
    VrmlSeparator *world = nullptr;
    SoCallback *cap = nullptr;
    // Its hints, gathered as it was prepared (NULL: to be gathered).
    const WorldHints *hints = nullptr;
    // What its preparation found.
    bool holdsAnchor = false, hasTextures = false, hasLOD = false;
    // Whether it came for a request (the rest below is then set): a world
    // given as it is (loadScene) is only put in place.
    bool arrived = false;
    // Its location (empty: none), shown on the location line.
    SbString location;
    // The worlds visited, this one current: the window's history list,
    // Back, Forward and the bookmark show them.
    const VrmlHistory *history = nullptr;
    // The view of the world left is handed back (ViewMemento), for its
    // history entry.
    bool handOverLeftView = false;
    // The view to take back once it is in place: the one just handed over
    // when backToLeftView and one was, else camera/cameraIndex (NULL:
    // the world's own view).
    bool backToLeftView = false;
    SoCamera *camera = nullptr;
    int cameraIndex = -1;
    // The viewpoint the request named (empty: none).
    SbString cameraName;
    // How the fetch ended (an error box for a world read with errors), and
    // whether the world holds no nodes (a warning says so).
    UrlFetchErrorCode code = URL_OK;
    bool empty = false;
  };

  virtual ~SessionView() = default;
  // The viewport a world is prepared for as it is read.
  virtual SbViewportRegion viewport() const = 0;
  // The fetch progress on the message line, Stop and the spinning logo.
  virtual void showProgress(const Progress &progress) = 0;
  // The progress the line shows once the fetches are at rest, handed
  // whenever it changes: a request came into the queue or the last one left
  // it (Stop has work to do even at rest), or the detail cap changed. Only
  // kept: the line shows it when it next comes to rest, as the window's
  // own resting text follows the picture shown. Before the first, the line
  // rests with nothing queued and the detail as the world asks.
  virtual void keepResting(const Progress &resting) = 0;
  // A world is being fetched (the pointer shows it), or none is any more.
  virtual void showBusy(bool on) = 0;
  // The Error box of a failed fetch of a kind (NULL: a world, else
  // "inline" or "texture"); false when the code has no text (no box).
  // refused: for URL_TOO_MANY_TRIANGLES, the triangles the world would
  // draw at its lowest detail (0: not known).
  virtual bool showError(UrlFetchErrorCode code, const char *url, const char *kind, uint64_t refused) = 0;
  // A Warning box about the world on display.
  virtual void showWarning(const char *text) = 0;
  // A page that is not a world, for the outside WWW browser (with
  // "#camera" when given); false when it is not handed over.
  virtual bool showElsewhere(const SbString &url, const SbString &camera, SbBool namedByServer) = 0;
  // Another viewpoint of the world on display, by name.
  virtual void showViewpoint(const SbString &name) = 0;
  // Puts a world in place; answers the view of the world left when asked
  // to hand it over (WorldToShow::handOverLeftView).
  virtual ViewMemento showWorld(const WorldToShow &world) = 0;
  // Inlines got their worlds: one fetched for it (handedOut false), or
  // several handed what was fetched for another (one pass over the world
  // for all of them).
  virtual void showInlines(const std::vector<WWWInline *> &nodes, bool handedOut) = 0;
  // A texture's picture is in place.
  virtual void showTexture() = 0;
};

#endif
