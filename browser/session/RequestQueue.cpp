#include "RequestQueue.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <utility>

#include "SbTime.h"
#include "SoAlarmSensor.h"
#include "SoIdleSensor.h"
#include "TestSeam.h"
#include "WorldBudgets.h"

// A test seam: GLIMMORA_TEST_SLOW_AFTER_MS=n (a whole number of
// milliseconds, 1 to 600000) makes a transfer hold its place n ms, so that
// the tests of many slow transfers in a program they start take a fraction
// of the time; anything else leaves it at 2 s.
int RequestQueue::slowAfterMs = TestSeam::milliseconds("GLIMMORA_TEST_SLOW_AFTER_MS", 2000);
int RequestQueue::descriptorWaitMs = 5000;

RequestQueue::RequestQueue(StartFunction start, Owner o)
    : startTransfer(std::move(start)),
      owner(std::move(o)),
      sensor(new SoIdleSensor(sensorCB, this)),
      slowAlarm(new SoAlarmSensor(slowCB, this)) {}

RequestQueue::~RequestQueue() {
  destroyAll();
  delete sensor;
  delete slowAlarm;
}

void RequestQueue::replaceAll(URL *world, int purpose) {
  destroyAll();
  requests.append(world);
  purposes[world] = purpose;
  updateBusyPointer();
  start(world);
}

void RequestQueue::putFirst(URL *world, int purpose) {
  // A transfer under way ends here; its request starts afresh behind the
  // world, where it stood (the copy has the request's callbacks).
  for (int i = 0; i < requests.getLength(); i++) {
    URL *request = at(i);
    auto s = started.find(request);
    if (s == started.end()) continue;
    started.erase(s);
    replaceWithCopyAt(i, false);
  }
  requests.insert(world, 0);
  purposes[world] = purpose;
  updateBusyPointer();
  fetchAnother();
}

void RequestQueue::append(URL *part) {
  requests.append(part);
  updateQueued();
  sensor->schedule();
}

void RequestQueue::keepOnly(URL *keep) {
  for (int i = requests.getLength() - 1; i >= 0; i--)
    if (at(i) != keep) destroyAt(i);
  updateBusyPointer();
}

void RequestQueue::purge() {
  destroyAll();
  updateBusyPointer();
}

void RequestQueue::finish(URL *request, bool ok) {
  const int i = requests.find(request);
  if (i >= 0) {
    destroyAt(i);
  } else {
    started.erase(request);
    purposes.erase(request);
    waiting.erase(request);
    givenBack();
    request->destroy();
  }
  updateBusyPointer();
  if (!ok && requests.getLength() == 0) owner.fetchingOver();
  fetchAnother();
}

void RequestQueue::fetchAnother() {
  if (requests.getLength() == 0) {
    slowAlarm->unschedule();
    return;
  }
  // A result that came early and may now be used is handed on from the
  // loop, not inside the call that made it usable.
  if (!delivering && deliverable() != nullptr) sensor->schedule();
  renewWaiting();
  const double now = SbTime::getTimeOfDay().getValue();
  // When the queue wakes to look again (-1: no need).
  double nextSlow = -1;
  if (at(0)->urlKind == URL::WORLD_URL) {
    if (started.count(at(0)) == 0 && mayStart(0, now, nextSlow)) start(at(0));
    slowAlarm->unschedule();
    if (nextSlow >= 0) {
      slowAlarm->setTime(SbTime(nextSlow));
      slowAlarm->schedule();
    }
    return;
  }
  // The transfers under way: in all, and those not yet set aside (with the
  // time the first of these is to be).
  const double slow = slowAfterMs / 1000.0;
  int underWay = 0, holding = 0;
  for (const auto &s : started) {
    if (s.second.ended) continue;
    underWay++;
    if (now - s.second.startedAt < slow) {
      holding++;
      const double at = s.second.startedAt + slow;
      if (nextSlow < 0 || at < nextSlow) nextSlow = at;
    }
  }
  for (int i = 0; i < requests.getLength() && holding < MAX_IN_FLIGHT && underWay < MAX_TRANSFERS; i++) {
    URL *request = at(i);
    if (request->urlKind == URL::WORLD_URL) break;  // starts once it stands first
    if (started.count(request) != 0 || !mayStart(i, now, nextSlow)) continue;
    start(request);
    // (The start function may have ended the queue's requests meanwhile.)
    if (requests.find(request) < 0 || started.count(request) == 0) break;
    underWay++;
    holding++;
    const double at = started[request].startedAt + slow;
    if (nextSlow < 0 || at < nextSlow) nextSlow = at;
  }
  // Once the first of them has held its place too long, the next may start.
  slowAlarm->unschedule();
  if (nextSlow >= 0) {
    slowAlarm->setTime(SbTime(nextSlow));
    slowAlarm->schedule();
  }
}

void RequestQueue::start(URL *request) {
  if (started.count(request) != 0) return;  // under way already
  started[request].startedAt = SbTime::getTimeOfDay().getValue();
  request->setCompletionHook(transferEndedCB, this);
  // Only starts the transfer: it runs from the event loop, which goes on
  // serving the window meanwhile.
  startTransfer(request);
}

int RequestQueue::drop(int kind, const URL *keep) {
  int dropped = 0;
  for (int i = requests.getLength() - 1; i >= 0; i--) {
    if (at(i) == keep || at(i)->urlKind != kind) continue;
    destroyAt(i);
    dropped++;
  }
  updateBusyPointer();
  fetchAnother();
  return dropped;
}

int RequestQueue::purposeOf(const URL *request) const {
  auto p = purposes.find(request);
  return p != purposes.end() ? p->second : 0;
}

bool RequestQueue::holds(int purpose) const {
  for (const auto &p : purposes)
    if (p.second == purpose) return true;
  return false;
}

void RequestQueue::transferEnded(URL *request, UrlFetchErrorCode code) {
  auto s = started.find(request);
  if (s == started.end()) return;  // not the queue's (or no longer)
  if (code == URL_NO_DESCRIPTORS && waitForDescriptor(request, SbTime::getTimeOfDay().getValue())) {
    // Started again, afresh, once another transfer gives one back (or
    // its time has come): from the loop.
    started.erase(s);
    sensor->schedule();
    return;
  }
  waiting.erase(request);
  givenBack();
  s->second.ended = true;
  s->second.code = code;
  deliver();
}

void RequestQueue::transferEndedCB(URL *url, void *queue, UrlFetchErrorCode code) {
  static_cast<RequestQueue *>(queue)->transferEnded(url, code);
}

void RequestQueue::sensorCB(void *data, SoSensor *) {
  RequestQueue *q = static_cast<RequestQueue *>(data);
  q->deliver();
  q->fetchAnother();
}

void RequestQueue::slowCB(void *data, SoSensor *) { static_cast<RequestQueue *>(data)->fetchAnother(); }

URL *RequestQueue::deliverable() const {
  for (int i = 0; i < requests.getLength(); i++) {
    URL *request = at(i);
    auto s = started.find(request);
    if (s == started.end() || !s->second.ended) continue;
    if (request->urlKind != URL::WORLD_URL || i == 0) return request;
  }
  return nullptr;
}

void RequestQueue::deliver() {
  // A callback may end requests, add others or purge the queue: the queue
  // is looked at afresh after each.
  if (delivering) return;
  delivering = true;
  // Handed on for a turn's time at most (at least one result): what a
  // result sets going (an inlined world counted in, a texture taken) can
  // take a while, and the rest waits for the next turn of the loop.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WorldBudgets::turnMs);
  bool handed = false;
  while (URL *request = deliverable()) {
    if (handed && std::chrono::steady_clock::now() >= deadline) {
      sensor->schedule();
      break;
    }
    handed = true;
    const UrlFetchErrorCode code = started[request].code;
    started.erase(request);
    request->setCompletionHook(nullptr, nullptr);
    request->reportFetchDone(code);
  }
  delivering = false;
}

bool RequestQueue::mayStart(int i, double now, double &wake) {
  auto w = waiting.find(at(i));
  if (w == waiting.end()) return true;
  // Nothing given back since it found none, and its time not come.
  if (givenBackAt > w->second.failedAt || now >= w->second.retryAt) return true;
  if (wake < 0 || w->second.retryAt < wake) wake = w->second.retryAt;
  return false;
}

void RequestQueue::renewWaiting() {
  for (int i = 0; i < requests.getLength(); i++) {
    URL *request = at(i);
    auto w = waiting.find(request);
    if (w == waiting.end() || w->second.renewed || started.count(request) != 0) continue;
    Waiting kept = w->second;
    kept.renewed = true;
    waiting.erase(w);
    // The same request in all: its file and viewpoint too.
    waiting[replaceWithCopyAt(i, true)] = kept;
  }
}

URL *RequestQueue::replaceWithCopyAt(int i, bool sameFileAndViewpoint) {
  URL *request = at(i);
  URL *fresh = request->copy();
  if (sameFileAndViewpoint) {
    fresh->fileName = request->fileName;
    fresh->cameraName = request->cameraName;
  }
  auto p = purposes.find(request);
  if (p != purposes.end()) {
    purposes[fresh] = p->second;
    purposes.erase(p);
  }
  request->destroy();
  requests[i] = fresh;
  return fresh;
}

bool RequestQueue::waitForDescriptor(URL *request, double now) {
  auto w = waiting.find(request);
  Waiting &wait = w != waiting.end() ? w->second : waiting[request];
  if (w == waiting.end()) wait.since = now;
  // Nothing given back for long enough: it fails so.
  if (now - std::max(wait.since, givenBackAt) >= descriptorWaitMs / 1000.0) {
    waiting.erase(request);
    return false;
  }
  wait.failedAt = now;
  wait.renewed = false;
  wait.retryAt = now + wait.step;
  wait.step = std::min(wait.step * 2, 2.0);
  return true;
}

void RequestQueue::givenBack() {
  givenBackAt = SbTime::getTimeOfDay().getValue();
  // Those waiting for a descriptor may try again.
  if (!waiting.empty()) sensor->schedule();
}

void RequestQueue::destroyAt(int i) {
  URL *request = at(i);
  requests.remove(i);
  started.erase(request);
  purposes.erase(request);
  waiting.erase(request);
  givenBack();
  request->destroy();
}

void RequestQueue::destroyAll() {
  for (int i = requests.getLength() - 1; i >= 0; i--) destroyAt(i);
}

void RequestQueue::updateQueued() {
  const bool any = requests.getLength() > 0;
  if (any == queued) return;
  queued = any;
  if (owner.queuedChanged) owner.queuedChanged(queued);
}

void RequestQueue::updateBusyPointer() {
  updateQueued();
  bool world = false;
  for (int i = 0; i < requests.getLength() && !world; i++) world = at(i)->urlKind == URL::WORLD_URL;
  if (world == busy) return;
  busy = world;
  owner.busyChanged(busy);
}
