#ifndef GLIMMORA_REQUESTQUEUE_H
#define GLIMMORA_REQUESTQUEUE_H

#include <functional>
#include <map>

#include "SbPList.h"
#include "URL.h"

class SoAlarmSensor;
class SoIdleSensor;
class SoSensor;

// The browser's request queue: every world, inline and texture the
// browser fetches is one request (a URL) in it, first to last. The queue
// owns its requests and their transfers. It starts them (through its
// owner's start function), stands between the end of each transfer and
// the request's own fetch-done callback (the URL's completion hook),
// hands each result on, and ends them (Stop, a new world). A world's request is fetched alone, ahead of everything else
// queued, and its result is used once it stands first. Inlines and
// textures are fetched MAX_IN_FLIGHT at a time in the queue's order, and
// each result is used as it comes (none depends on another's): a slow
// one holds back nothing. A transfer still under way after slowAfterMs is
// set aside (it goes on) and leaves its place to the next request, up to
// MAX_TRANSFERS transfers at once. A request whose transfer found no file
// descriptor waits for other transfers to give theirs back (it holds none
// meanwhile), and starts again afresh, in its place; only once none has
// been given back for descriptorWaitMs does it fail so. The queue also knows whether the
// pointer is busy, which it is for as long as a world is being fetched,
// and what each world was asked for (its purpose, the owner's own number):
// its owner shows the one and reads the other.
class RequestQueue {
 public:
  enum { MAX_IN_FLIGHT = 4, MAX_TRANSFERS = 16 };
  // How long a transfer holds its place before it is set aside (2 s);
  // tests may lower it (in the programs they start, with
  // GLIMMORA_TEST_SLOW_AFTER_MS, in milliseconds).
  static int slowAfterMs;
  // How long a request whose transfer found no file descriptor waits
  // without one being given back before it fails so (5 s); tests may
  // lower it.
  static int descriptorWaitMs;

  // Starts the transfer of a request the queue has taken as started (it
  // prepares the request, and fetches it). The transfer's end comes back
  // to the queue through the request's completion hook.
  using StartFunction = std::function<void(URL *request)>;
  // What the queue tells its owner, who shows it.
  struct Owner {
    // Nothing is left to fetch after a request that failed: the fetching
    // state goes idle.
    std::function<void()> fetchingOver;
    // A world came into the queue, or the last one left it (busy: one is
    // in it now).
    std::function<void(bool busy)> busyChanged;
    // A request came into the empty queue, or the last one left it
    // (queued: one is in it now). May be empty.
    std::function<void(bool queued)> queuedChanged;
  };

  RequestQueue(StartFunction start, Owner owner);
  // Every request is destroyed, its transfer ended.
  ~RequestQueue();
  RequestQueue(const RequestQueue &) = delete;
  RequestQueue &operator=(const RequestQueue &) = delete;

  // A world replacing everything queued: the queue holds it alone, and it
  // starts at once. purpose: what it was asked for.
  void replaceAll(URL *world, int purpose = 0);
  // A world ahead of everything queued. The transfers under way end; each
  // starts afresh (a copy of its request, with its purpose) behind the
  // world, in its place.
  void putFirst(URL *world, int purpose = 0);
  // An inline or a texture at the end; it starts from the event loop.
  void append(URL *part);
  // Every request but keep is destroyed; keep stays, alone.
  void keepOnly(URL *keep);
  // Every request is destroyed (its transfer ended).
  void purge();
  // A request whose result has been used is destroyed, and what may start
  // next starts; unless ok, the fetching state goes idle once nothing is
  // left.
  void finish(URL *request, bool ok);
  // Starts what may start now: the first request when it is a world,
  // otherwise the next inlines and textures while fewer than MAX_IN_FLIGHT
  // are under way and not set aside. Each is started through the start
  // function.
  void fetchAnother();
  // The transfer of a request the queue started has ended with code (what
  // its completion hook reports): the result is handed on to the request's
  // fetch-done callback once it may be used.
  void transferEnded(URL *request, UrlFetchErrorCode code);
  // Destroys the requests of a kind (URL::Kind) but keep; answers how many.
  int drop(int kind, const URL *keep);

  const SbPList &getRequests() const { return requests; }
  // What a world queued was asked for (0 for any other request).
  int purposeOf(const URL *request) const;
  // Whether a world asked for purpose is queued.
  bool holds(int purpose) const;

  // A world is being fetched: its request is in the queue.
  bool isBusy() const { return busy; }

 private:
  // A request that was started: when, and the result once its transfer
  // has ended.
  struct Started {
    bool ended = false;
    UrlFetchErrorCode code = URL_OK;
    double startedAt = 0;  // seconds, SbTime::getTimeOfDay
  };
  // A request waiting for a file descriptor: since when, when its
  // transfer last found none, and when it is tried again unless one is
  // given back before (a tenth of a second after a failure, doubling up to
  // two seconds).
  struct Waiting {
    double since = 0, failedAt = 0, retryAt = 0, step = 0.1;
    bool renewed = false;  // a fresh copy of the request that failed
  };
  static void transferEndedCB(URL *url, void *queue, UrlFetchErrorCode code);
  static void sensorCB(void *queue, SoSensor *sensor);
  static void slowCB(void *queue, SoSensor *sensor);
  URL *at(int i) const { return static_cast<URL *>(requests.get(i)); }
  // Takes the request as started and starts its transfer.
  void start(URL *request);
  // Whether the request at index i may start now: yes, unless it waits
  // for a file descriptor that has not been given back nor its time to
  // try again come (when that is goes into wake).
  bool mayStart(int i, double now, double &wake);
  // Each request that waits for a file descriptor gives back what it held
  // (its completion pipe): it is replaced by a fresh copy of itself.
  void renewWaiting();
  // The request at index i replaced by a fresh copy of itself (with the
  // request's callbacks, and its file and viewpoint where asked), which
  // takes over its purpose; the request is destroyed. Returns the copy.
  URL *replaceWithCopyAt(int i, bool sameFileAndViewpoint);
  // A request's transfer found no file descriptor: whether it waits for
  // one (it is started again later), or has waited long enough.
  bool waitForDescriptor(URL *request, double now);
  // The request goes or its transfer ends: what it held is given back.
  void givenBack();
  // The request whose result may be used now: an inline or a texture whose
  // transfer has ended, or a world's that stands first. NULL when none.
  URL *deliverable() const;
  // Hands the results that may be used to their callbacks, one after
  // another, for a turn of the loop at most; the rest from the next.
  void deliver();
  // Destroys the request at index i and takes it out of the queue.
  void destroyAt(int i);
  void destroyAll();
  // Busy follows whether a world is in the queue (and queued whether any
  // request is).
  void updateBusyPointer();
  void updateQueued();

  StartFunction startTransfer;
  Owner owner;
  SbPList requests;
  std::map<const URL *, Started> started;
  std::map<const URL *, int> purposes;     // of the worlds queued
  std::map<const URL *, Waiting> waiting;  // requests waiting for a file descriptor
  double givenBackAt = 0;                  // when a transfer last gave descriptors back
  // Starts requests, and hands on results, from the event loop.
  SoIdleSensor *sensor;
  // Wakes the queue when a transfer under way is to be set aside.
  SoAlarmSensor *slowAlarm;
  bool busy = false;
  bool queued = false;
  bool delivering = false;
};

#endif
