// The request queue with transfers of its own making, no event loop and no
// window: what starts when, which results are handed on when, and what
// its owner is told.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FetchTestSupport.h"
#include "RequestQueue.h"
#include "SoDB.h"
#include "SoSensorManager.h"
#include "WorldSession.h"

namespace {

// A request whose transfer the test ends (end()), through the completion
// hook as a real transfer's end goes.
class FakeURL : public URL {
 public:
  FakeURL(const std::string &name, int kind) : URL(SbString(name.c_str())) { urlKind = kind; }
  URL *copy() const override {
    FakeURL *u = new FakeURL(urlString.getString(), urlKind);
    copyInto(u);
    return u;
  }
  void end(UrlFetchErrorCode code) {
    errorCode = code;
    complete();
  }

 protected:
  SbBool startData() override { return TRUE; }
  SbBool processData(const char *, unsigned int) override { return TRUE; }
  SbBool finishData() override { return TRUE; }
};

class RequestQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fetch_test::env();  // the preferences a URL needs
    savedSlowAfter = RequestQueue::slowAfterMs;
    // No transfer here is set aside unless a test says so.
    RequestQueue::slowAfterMs = 3600 * 1000;
    queue.reset(new RequestQueue(
        [this](URL *request) {
          starts.push_back(request);
          startNames.push_back(request->urlString.getString());
        },
        {[this] { fetchingOver++; }, [this](bool busy) { busyShown.push_back(busy); }, nullptr}));
  }
  void TearDown() override {
    queue.reset();
    RequestQueue::slowAfterMs = savedSlowAfter;
  }

  // A request named name, whose result is logged and its request finished
  // (ok when its code is URL_OK), as the window does.
  FakeURL *request(const std::string &name, int kind = URL::INLINE_URL) {
    FakeURL *u = new FakeURL(name, kind);
    u->setFetchDoneCallback(doneCB, this);
    return u;
  }
  static void doneCB(URL *url, void *data, UrlFetchErrorCode code) {
    RequestQueueTest *t = static_cast<RequestQueueTest *>(data);
    const std::string name = url->urlString.getString();
    t->handedOn.push_back(name + (code == URL_OK ? "" : ":failed"));
    if (t->whenHandedOn) t->whenHandedOn(name);
    if (t->finishWhenHandedOn) t->queue->finish(url, code == URL_OK);
  }

  // Runs the queue's sensors as the event loop would: idle ones until none
  // is left, and the timers that are due.
  void runLoop() {
    SoSensorManager *mgr = SoDB::getSensorManager();
    for (int i = 0; i < 100 && mgr->isDelaySensorPending(); i++) mgr->processDelayQueue(TRUE);
    mgr->processTimerQueue();
  }

  // The names of the requests started, first to last.
  std::vector<std::string> startedNames() const { return startNames; }
  std::vector<std::string> queuedNames() const {
    std::vector<std::string> names;
    const SbPList &all = queue->getRequests();
    for (int i = 0; i < all.getLength(); i++) names.push_back(static_cast<URL *>(all.get(i))->urlString.getString());
    return names;
  }
  // The request started last under name (those started before it may be
  // gone).
  FakeURL *startedAs(const std::string &name) const {
    for (size_t i = starts.size(); i-- > 0;)
      if (startNames[i] == name) return static_cast<FakeURL *>(starts[i]);
    return nullptr;
  }

  std::unique_ptr<RequestQueue> queue;
  // The requests started, first to last, and their names.
  std::vector<URL *> starts;
  std::vector<std::string> startNames;
  std::vector<std::string> handedOn;
  std::vector<bool> busyShown;
  int fetchingOver = 0;
  bool finishWhenHandedOn = true;
  std::function<void(const std::string &)> whenHandedOn;
  int savedSlowAfter = 0;
};

using Names = std::vector<std::string>;

TEST_F(RequestQueueTest, AWorldReplacingAllStartsAtOnceAloneAndKeepsThePointerBusy) {
  queue->append(request("i0"));
  queue->append(request("t0", URL::TEXTURE_URL));
  queue->replaceAll(request("w", URL::WORLD_URL));
  EXPECT_EQ(startedNames(), Names({"w"})) << "started at once, the others gone unstarted";
  EXPECT_EQ(queuedNames(), Names({"w"}));
  EXPECT_TRUE(queue->isBusy());
  EXPECT_EQ(busyShown, std::vector<bool>({true}));
  runLoop();
  EXPECT_EQ(startedNames(), Names({"w"}));

  startedAs("w")->end(URL_OK);
  EXPECT_EQ(handedOn, Names({"w"}));
  EXPECT_EQ(queuedNames(), Names());
  EXPECT_FALSE(queue->isBusy());
  EXPECT_EQ(busyShown, std::vector<bool>({true, false}));
  EXPECT_EQ(fetchingOver, 0) << "a request that succeeded leaves the fetching state to its owner";
}

TEST_F(RequestQueueTest, ALastRequestThatFailedEndsFetching) {
  queue->append(request("i0"));
  queue->append(request("i1"));
  runLoop();
  startedAs("i0")->end(URL_CANNOT_OPEN);
  EXPECT_EQ(fetchingOver, 0) << "another is still under way";
  startedAs("i1")->end(URL_CANNOT_OPEN);
  EXPECT_EQ(handedOn, Names({"i0:failed", "i1:failed"}));
  EXPECT_EQ(fetchingOver, 1);
  EXPECT_EQ(queue->getRequests().getLength(), 0);
}

TEST_F(RequestQueueTest, InlinesAndTexturesStartFromTheLoopAFewAtATimeInQueueOrder) {
  for (int i = 0; i < 7; i++)
    queue->append(request("p" + std::to_string(i), i % 2 ? URL::TEXTURE_URL : URL::INLINE_URL));
  EXPECT_TRUE(starts.empty()) << "nothing starts inside the call that queued it";
  EXPECT_FALSE(queue->isBusy());
  runLoop();
  ASSERT_EQ(int(starts.size()), int(RequestQueue::MAX_IN_FLIGHT));
  EXPECT_EQ(startedNames(), Names({"p0", "p1", "p2", "p3"}));
  runLoop();
  EXPECT_EQ(starts.size(), 4u) << "none more while four are under way";

  // Each result is used as it comes, and its place goes to the next.
  startedAs("p2")->end(URL_OK);
  EXPECT_EQ(handedOn, Names({"p2"}));
  EXPECT_EQ(startedNames(), Names({"p0", "p1", "p2", "p3", "p4"}));
  startedAs("p3")->end(URL_OK);
  startedAs("p0")->end(URL_OK);
  EXPECT_EQ(handedOn, Names({"p2", "p3", "p0"}));
  EXPECT_EQ(startedNames(), Names({"p0", "p1", "p2", "p3", "p4", "p5", "p6"}));
  EXPECT_EQ(queuedNames(), Names({"p1", "p4", "p5", "p6"}));
}

TEST_F(RequestQueueTest, ResultsThatEndWhileOneIsHandedOnFollowItInQueueOrder) {
  for (int i = 0; i < 4; i++) queue->append(request("p" + std::to_string(i)));
  runLoop();
  whenHandedOn = [this](const std::string &name) {
    if (name != "p3") return;
    startedAs("p2")->end(URL_OK);
    startedAs("p0")->end(URL_OK);
    EXPECT_EQ(handedOn, Names({"p3"})) << "none inside another's callback";
  };
  startedAs("p3")->end(URL_OK);
  EXPECT_EQ(handedOn, Names({"p3", "p0", "p2"}));
}

TEST_F(RequestQueueTest, ARequestHandedOnStaysQueuedUntilItIsFinished) {
  // A callback that keeps its request: the queue holds it, handed on once,
  // and the next starts once it is finished.
  finishWhenHandedOn = false;
  for (int i = 0; i < 5; i++) queue->append(request("p" + std::to_string(i)));
  runLoop();
  FakeURL *p1 = startedAs("p1");
  p1->end(URL_OK);
  runLoop();
  EXPECT_EQ(handedOn, Names({"p1"}));
  EXPECT_EQ(queuedNames(), Names({"p0", "p1", "p2", "p3", "p4"}));
  queue->finish(p1, true);
  EXPECT_EQ(queuedNames(), Names({"p0", "p2", "p3", "p4"}));
  EXPECT_EQ(startedNames().back(), "p4");
  EXPECT_EQ(handedOn, Names({"p1"}));
}

TEST_F(RequestQueueTest, AWorldPutFirstRestartsTheTransfersUnderWayAsCopiesBehindIt) {
  for (int i = 0; i < 5; i++) queue->append(request("p" + std::to_string(i)));
  runLoop();
  const std::vector<URL *> first(starts.begin(), starts.end());
  queue->putFirst(request("w", URL::WORLD_URL));
  EXPECT_EQ(startedNames(), Names({"p0", "p1", "p2", "p3", "w"}));
  EXPECT_EQ(queuedNames(), Names({"w", "p0", "p1", "p2", "p3", "p4"}));
  EXPECT_TRUE(queue->isBusy());
  const SbPList &all = queue->getRequests();
  for (int i = 1; i <= 4; i++)
    EXPECT_NE(all.get(i), static_cast<void *>(first[i - 1])) << "a fresh copy in the place of " << i;
  runLoop();
  EXPECT_EQ(starts.size(), 5u) << "nothing behind the world starts before it is done";

  startedAs("w")->end(URL_OK);
  EXPECT_EQ(handedOn, Names({"w"}));
  EXPECT_FALSE(queue->isBusy());
  EXPECT_EQ(busyShown, std::vector<bool>({true, false}));
  // The copies start afresh, in their places, with their requests' callbacks.
  EXPECT_EQ(startedNames(), Names({"p0", "p1", "p2", "p3", "w", "p0", "p1", "p2", "p3"}));
  startedAs("p1")->end(URL_UNREADABLE_DATA);
  EXPECT_EQ(handedOn, Names({"w", "p1:failed"}));
}

TEST_F(RequestQueueTest, AWorldBehindWaitsUntilItStandsFirst) {
  queue->append(request("p0"));
  queue->append(request("w", URL::WORLD_URL));
  queue->append(request("p1"));
  runLoop();
  EXPECT_EQ(startedNames(), Names({"p0"})) << "the queue stops at a world";
  startedAs("p0")->end(URL_OK);
  EXPECT_EQ(startedNames(), Names({"p0", "w"}));
  runLoop();
  EXPECT_EQ(startedNames(), Names({"p0", "w"})) << "a world is fetched alone";
}

TEST_F(RequestQueueTest, TransfersTooSlowAreSetAsideUpToTheLimitOfTransfers) {
  RequestQueue::slowAfterMs = 0;  // every transfer is slow at once
  for (int i = 0; i < 20; i++) queue->append(request("p" + std::to_string(i)));
  SoDB::getSensorManager()->processDelayQueue(TRUE);
  EXPECT_EQ(starts.size(), size_t(RequestQueue::MAX_IN_FLIGHT)) << "a few at once";
  // Each wake-up of the slow alarm lets the next few start.
  for (int i = 0; i < 100 && starts.size() < size_t(RequestQueue::MAX_TRANSFERS); i++) runLoop();
  runLoop();
  EXPECT_EQ(starts.size(), size_t(RequestQueue::MAX_TRANSFERS)) << "set aside, they still count as transfers";
  startedAs("p15")->end(URL_OK);
  startedAs("p0")->end(URL_OK);
  EXPECT_EQ(handedOn, Names({"p15", "p0"}));
  EXPECT_EQ(startedNames().back(), "p17");
  EXPECT_EQ(starts.size(), size_t(RequestQueue::MAX_TRANSFERS) + 2);
}

TEST_F(RequestQueueTest, DropKeepOnlyAndPurgeEndRequestsAndTheirTransfers) {
  queue->append(request("i0"));
  queue->append(request("t0", URL::TEXTURE_URL));
  queue->append(request("t1", URL::TEXTURE_URL));
  queue->append(request("i1"));
  queue->append(request("t2", URL::TEXTURE_URL));
  runLoop();
  FakeURL *t0 = startedAs("t0");
  EXPECT_EQ(queue->drop(URL::TEXTURE_URL, t0), 2);
  EXPECT_EQ(queuedNames(), Names({"i0", "t0", "i1"}));
  queue->keepOnly(t0);
  EXPECT_EQ(queuedNames(), Names({"t0"}));
  t0->end(URL_OK);
  EXPECT_EQ(handedOn, Names({"t0"}));

  queue->append(request("i2"));
  queue->replaceAll(request("w", URL::WORLD_URL));
  queue->purge();
  EXPECT_EQ(queuedNames(), Names());
  EXPECT_FALSE(queue->isBusy());
  EXPECT_EQ(busyShown, std::vector<bool>({true, false}));
  runLoop();
  EXPECT_EQ(handedOn, Names({"t0"})) << "nothing ended reaches a callback";
  EXPECT_EQ(fetchingOver, 0);
}

}  // namespace

// What a world was asked for stays with it while it is queued, through the
// fresh copy a world put ahead of it makes, and goes with it.
TEST_F(RequestQueueTest, AWorldsPurposeStaysWithItUntilItIsDone) {
  queue->replaceAll(request("move", URL::WORLD_URL), 2);
  ASSERT_EQ(startedNames(), Names({"move"}));
  EXPECT_TRUE(queue->holds(2));
  const URL *original = starts.back();
  EXPECT_EQ(queue->purposeOf(original), 2);
  queue->putFirst(request("anchor", URL::WORLD_URL), 3);
  EXPECT_EQ(queuedNames(), Names({"anchor", "move"}));
  const URL *copy = static_cast<const URL *>(queue->getRequests().get(1));
  EXPECT_NE(copy, original) << "started afresh as a copy";
  EXPECT_EQ(queue->purposeOf(copy), 2) << "the copy keeps what it was asked for";
  EXPECT_EQ(queue->purposeOf(static_cast<const URL *>(queue->getRequests().get(0))), 3);
  queue->keepOnly(static_cast<URL *>(queue->getRequests().get(0)));
  EXPECT_FALSE(queue->holds(2));
  EXPECT_TRUE(queue->holds(3));
  queue->purge();
  EXPECT_FALSE(queue->holds(3));
  queue->append(request("i0"));
  EXPECT_EQ(queue->purposeOf(static_cast<const URL *>(queue->getRequests().get(0))), 0) << "an inline has none";
}

// A request whose transfer finds no file descriptor is not handed on: it
// waits in its place, holding nothing (a fresh copy of itself takes its
// place), while another transfer holds its place; once one ends (its
// descriptors given back) it starts again, and what it brings is handed on
// as any result. A world waits the same way, keeping what it was asked
// for. One that finds none while nothing is given back for the wait
// (lowered to 300 ms) fails so, handed on once.
TEST_F(RequestQueueTest, ARequestWithoutADescriptorWaitsForOneToBeGivenBack) {
  const int savedWait = RequestQueue::descriptorWaitMs;
  EXPECT_EQ(RequestQueue::descriptorWaitMs, 5000);
  RequestQueue::descriptorWaitMs = 300;
  std::vector<UrlFetchErrorCode> codes;
  whenHandedOn = [&](const std::string &) {};
  for (int i = 0; i < 5; i++) queue->append(request("i" + std::to_string(i)));
  runLoop();
  ASSERT_EQ(startedNames(), Names({"i0", "i1", "i2", "i3"}));
  FakeURL *first = startedAs("i1");
  first->end(URL_NO_DESCRIPTORS);
  runLoop();
  EXPECT_TRUE(handedOn.empty()) << "not handed on";
  EXPECT_EQ(queuedNames(), Names({"i0", "i1", "i2", "i3", "i4"})) << "in its place";
  EXPECT_EQ(startedNames(), Names({"i0", "i1", "i2", "i3", "i4"})) << "the next took its place, it waits";
  EXPECT_NE(queue->getRequests().get(1), static_cast<void *>(first)) << "a fresh copy holds nothing of it";
  // A transfer ends: its descriptors are given back, and it starts again.
  startedAs("i0")->end(URL_OK);
  runLoop();
  EXPECT_EQ(handedOn, Names({"i0"}));
  ASSERT_EQ(startedNames(), Names({"i0", "i1", "i2", "i3", "i4", "i1"}));
  startedAs("i1")->end(URL_OK);
  runLoop();
  EXPECT_EQ(handedOn, Names({"i0", "i1"}));

  // Nothing given back: tried again a few times, then it fails so.
  const auto since = std::chrono::steady_clock::now();
  long failed = 0;
  for (int turn = 0; turn < 200 && handedOn.size() < 3; turn++) {
    // Each start of it finds none.
    if (std::count(startNames.begin(), startNames.end(), "i2") > failed) {
      failed++;
      startedAs("i2")->end(URL_NO_DESCRIPTORS);
    }
    usleep(20 * 1000);  // the queue's time to try again, polled under a bound
    runLoop();
  }
  EXPECT_EQ(handedOn, Names({"i0", "i1", "i2:failed"}));
  EXPECT_GE(std::chrono::steady_clock::now() - since, std::chrono::milliseconds(300));
  EXPECT_GE(std::count(startNames.begin(), startNames.end(), "i2"), 3) << "tried again meanwhile";
  EXPECT_EQ(fetchingOver, 0);

  // A world.
  queue->replaceAll(request("w", URL::WORLD_URL), 2);
  startedAs("w")->end(URL_NO_DESCRIPTORS);
  runLoop();
  EXPECT_EQ(handedOn.size(), 3u);
  EXPECT_TRUE(queue->holds(2));
  usleep(150 * 1000);  // past its time to try again
  runLoop();
  ASSERT_EQ(std::count(startNames.begin(), startNames.end(), "w"), 2);
  EXPECT_EQ(queue->purposeOf(startedAs("w")), 2);
  startedAs("w")->end(URL_OK);
  runLoop();
  EXPECT_EQ(handedOn.back(), "w");
  RequestQueue::descriptorWaitMs = savedWait;
  EXPECT_STREQ(WorldSession::fetchErrorText(URL_NO_DESCRIPTORS),
               "Too many files open, cannot transfer data.\n"
               "The program may not open another file or connection: close other programs, or raise its limit of "
               "open files (ulimit -n), and try again.");
}
