// Fetches against hostile servers and paths: replies trickled or without
// end are given up, one too large or empty says so, and a local path is
// looked at before anything is opened; what a world from a server names is
// never read from a local file.
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <zlib.h>
#include <sys/inotify.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "FetchTestSupport.h"
#include "FileSizeLimit.h"
#include "HostileHttpServer.h"
#include "ChildProcess.h"
#include "ChildWatch.h"
#include "LookupTask.h"
#include "Mailcap.h"
#include "RequestQueue.h"
#include "SoDB.h"
#include "SoSensorManager.h"
#include "Socks.h"
#include "SoTimerSensor.h"
#include "VrmlViewer.h"
#include "WorldSession.h"

namespace {

using fetch_test::fetchWorld;
using fetch_test::Result;

const std::string kHostileWorld = "#VRML V1.0 ascii\nSeparator { Cube {} }\n";
const std::string kHead = HostileHttpServer::world("");

class HostileFetch : public fetch_test::Fetch {
 protected:
  void TearDown() override {
    URL::transferTimeMs = 120000;
    URL::minRateAfterMs = 5000;
    URL::minBytesPerSecond = 512;
    URL::maxBodyBytes = 256L * 1024 * 1024;
    fetch_test::Fetch::TearDown();
  }
};

// Seconds a fetch of url takes, with its result.
Result timedFetch(const std::string &url, double &seconds) {
  const auto start = std::chrono::steady_clock::now();
  Result r = fetchWorld(url);
  seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return r;
}

}  // namespace

// A reply that falls behind the minimum rate, or outlasts the transfer
// time at a good rate, is given up within its limits; one that keeps pace
// arrives whole. (Limits lowered: 300 ms grace, 512 bytes a second after
// it, 3 s in all; the honest server takes about 0.2 s.)
TEST_F(HostileFetch, RepliesTooSlowOrTooLongAreGivenUp) {
  URL::minRateAfterMs = 300;
  URL::minBytesPerSecond = 512;
  URL::transferTimeMs = 3000;
  std::string comment = "#";
  comment.append(2000, 'x');
  comment += "\n";
  struct Case {
    const char *name;
    HostileHttpServer::Answer answer;
    UrlFetchErrorCode code;
  } cases[] = {
      {"one byte every 100 ms",
       [](int fd, const std::string &) { HostileHttpServer::trickle(fd, kHead + kHostileWorld, 1, 100); },
       URL_TOO_SLOW},
      {"header, then nothing",
       [](int fd, const std::string &) {
         HostileHttpServer::send(fd, kHead);
         usleep(20 * 1000 * 1000);  // the hostile server's silence, not an ordering
       },
       URL_TOO_SLOW},
      {"fast but without end",
       [&](int fd, const std::string &) {
         HostileHttpServer::send(fd, kHead + kHostileWorld);
         HostileHttpServer::trickle(fd, comment, comment.size(), 20, 3000);
       },
       URL_TOO_SLOW},
      {"at a good pace, whole",
       [](int fd, const std::string &) {
         HostileHttpServer::send(fd, kHead);
         usleep(100 * 1000);  // a slow but honest server's pace
         HostileHttpServer::send(fd, kHostileWorld);
         usleep(100 * 1000);  // a slow but honest server's pace
         HostileHttpServer::send(fd, "# the end\n");
       },
       URL_OK},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    HostileHttpServer server(dir + "/log", c.answer, 120);
    double seconds = 0;
    Result r = timedFetch(server.url("/w.wrl"), seconds);
    EXPECT_TRUE(r.called);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.hasScene, c.code == URL_OK);
    EXPECT_LT(seconds, 10.0) << "given up after the transfer time, not at its limit";
  }
  EXPECT_STREQ(WorldSession::fetchErrorText(URL_TOO_SLOW), "Server sent data too slowly, cannot transfer data.");
}

// Behind an HTTP proxy: the proxy's server errors for a server it cannot
// reach (500, 502, 503, 504) say the connection could not be made, as a
// direct fetch of that server does (a server's own 500 reached directly is
// still an error of unknown kind); a proxy that takes 1 s to answer at all
// (it looks the name up) is held to the minimum rate (lowered: 300 ms
// grace, 512 bytes a second) only from its first byte on, so the world
// arrives; one that says nothing is given up at the read time-out
// (lowered to 1 s).
TEST_F(HostileFetch, BehindAProxyTheReplysOwnTimeAndTheConnectMessage) {
  URL::minRateAfterMs = 300;
  URL::minBytesPerSecond = 512;
  URL::transferTimeMs = 20000;
  struct Case {
    const char *name;
    HostileHttpServer::Answer answer;
    bool proxy;
    UrlFetchErrorCode code;
  } cases[] = {
      {"500 from the proxy",
       [](int fd, const std::string &) { HostileHttpServer::send(fd, "HTTP/1.0 500 Unable to connect\r\n\r\n"); }, true,
       URL_CANNOT_CONNECT},
      {"502 from the proxy",
       [](int fd, const std::string &) { HostileHttpServer::send(fd, "HTTP/1.0 502 Bad Gateway\r\n\r\n"); }, true,
       URL_CANNOT_CONNECT},
      {"503 from the proxy",
       [](int fd, const std::string &) { HostileHttpServer::send(fd, "HTTP/1.0 503 Service Unavailable\r\n\r\n"); },
       true, URL_CANNOT_CONNECT},
      {"504 from the proxy",
       [](int fd, const std::string &) { HostileHttpServer::send(fd, "HTTP/1.0 504 Gateway Timeout\r\n\r\n"); }, true,
       URL_CANNOT_CONNECT},
      {"404 from the proxy",
       [](int fd, const std::string &) { HostileHttpServer::send(fd, "HTTP/1.0 404 Not Found\r\n\r\n"); }, true,
       URL_CANNOT_OPEN},
      {"500 from the server itself",
       [](int fd, const std::string &) { HostileHttpServer::send(fd, "HTTP/1.0 500 Oops\r\n\r\n"); }, false,
       URL_UNKNOWN_ERROR},
      {"the proxy answers after 1 s",
       [](int fd, const std::string &) {
         usleep(1000 * 1000);  // the proxy's own name lookup, not an ordering
         HostileHttpServer::send(fd, kHead + kHostileWorld);
       },
       true, URL_OK},
      {"the proxy says nothing",
       [](int, const std::string &) {
         usleep(20 * 1000 * 1000);  // the hostile proxy's silence, not an ordering
       },
       true, URL_CANNOT_CONNECT},
  };
  const int savedRead = URL::readTimeoutMs;
  URL::readTimeoutMs = 5000;
  int n = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    if (std::string(c.name) == "the proxy says nothing") URL::readTimeoutMs = 1000;
    HostileHttpServer server(dir + "/proxy" + std::to_string(n++) + ".log", c.answer, 120);
    std::string url = server.url("/w.wrl");
    if (c.proxy) {
      fetch_test::env().prefs->httpProxy = "127.0.0.1";
      fetch_test::env().prefs->httpProxyPort = server.port;
      url = "http://world.example:8080/w.wrl";  // the proxy's to look up
    }
    Result r = fetchWorld(url);
    fetch_test::env().prefs->httpProxy = "";
    EXPECT_TRUE(r.called);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.hasScene, c.code == URL_OK);
    if (c.proxy) {
      EXPECT_EQ(server.requests(), "GET " + url + "\n");
    }
  }
  URL::readTimeoutMs = savedRead;
}

// A reply past the size limit (one announced as such, or one without end)
// says it is too large, not that no temporary file could be made; a
// connection closed without a byte says nothing was received.
TEST_F(HostileFetch, TooLargeAndEmptyRepliesSaySo) {
  URL::maxBodyBytes = 4096;
  std::string big = kHostileWorld;
  big.append(8000, '\n');
  std::string line = "# more\n";
  struct Case {
    const char *name;
    HostileHttpServer::Answer answer;
    UrlFetchErrorCode code;
  } cases[] = {
      {"past the limit", [&](int fd, const std::string &) { HostileHttpServer::send(fd, kHead + big); }, URL_TOO_LARGE},
      {"without end",
       [&](int fd, const std::string &) {
         HostileHttpServer::send(fd, kHead + kHostileWorld);
         HostileHttpServer::trickle(fd, line, line.size(), 0, 100000000);
       },
       URL_TOO_LARGE},
      {"closed at once", [](int, const std::string &) {}, URL_NOTHING_RECEIVED},
      {"empty world body", [](int fd, const std::string &) { HostileHttpServer::send(fd, kHead); }, URL_NOT_VRML},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    HostileHttpServer server(dir + "/log", c.answer, 120);
    Result r = fetchWorld(server.url("/w.wrl"));
    EXPECT_TRUE(r.called);
    EXPECT_EQ(r.code, c.code);
    EXPECT_FALSE(r.hasScene);
  }
  fetch_test::writeFile(dir + "/big.wrl", big);
  EXPECT_EQ(fetchWorld("file:" + dir + "/big.wrl").code, URL_TOO_LARGE);
  EXPECT_STREQ(WorldSession::fetchErrorText(URL_TOO_LARGE), "File is too large, cannot load data.");
  EXPECT_STREQ(WorldSession::fetchErrorText(URL_NOTHING_RECEIVED),
               "Nothing was received from server, cannot load data.");
}

namespace {
// Watches paths for being opened (inotify); opened() tells whether any was
// since the watch began.
struct OpenWatch {
  int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  void watch(const std::string &path) { inotify_add_watch(fd, path.c_str(), IN_OPEN); }
  bool opened() const {
    alignas(struct inotify_event) char buf[4096];
    return read(fd, buf, sizeof buf) > 0;
  }
  ~OpenWatch() { close(fd); }
};
}  // namespace

// Only regular files are read, and a name is looked at before anything is
// opened: a FIFO, a directory or a device is never opened.
TEST_F(HostileFetch, LocalPathsAreLookedAtBeforeAnythingIsOpened) {
  const std::string fifo = dir + "/fifo.wrl";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(mkdir((dir + "/folder.wrl").c_str(), 0700), 0);
  OpenWatch watch;
  watch.watch(fifo);
  watch.watch(dir + "/folder.wrl");
  for (const std::string &path : {fifo, dir + "/folder.wrl", std::string("/dev/zero"), std::string("/dev/null")}) {
    Result r = fetchWorld("file:" + path);
    EXPECT_EQ(r.code, URL_CANNOT_OPEN) << path;
  }
  EXPECT_FALSE(watch.opened()) << "a FIFO or a directory was opened";
  // A symbolic link to a regular file still reads it.
  fetch_test::writeFile(dir + "/w.wrl", kHostileWorld);
  ASSERT_EQ(symlink((dir + "/w.wrl").c_str(), (dir + "/link.wrl").c_str()), 0);
  EXPECT_EQ(fetchWorld("file:" + dir + "/link.wrl").code, URL_OK);
}

// A fetch named by a world from a server never opens a local file, in any
// form of file: URL (the scheme in any case), and its copy (a retried
// request) carries that on.
TEST_F(HostileFetch, AFetchNamedByAServedWorldOpensNoLocalFile) {
  const std::string path = dir + "/w.wrl";
  fetch_test::writeFile(path, kHostileWorld);
  OpenWatch watch;
  watch.watch(path);
  const std::vector<std::string> forms = {"file:" + path, "file://" + path, "file://localhost" + path,
                                          "FILE:" + path, "File://" + path, "fIlE://localhost" + path};
  for (const std::string &url : forms) {
    SCOPED_TRACE(url);
    Result r;
    VrmlURL *u = new VrmlURL(SbString(url.c_str()));
    u->namedByServer = TRUE;
    URL *again = u->copy();
    u->destroy();
    EXPECT_TRUE(again->namedByServer);
    again->setFetchDoneCallback(fetch_test::doneCB, &r);
    fetch_test::fetchAndWait(again, r.called);
    again->destroy();
    EXPECT_TRUE(r.called);
    EXPECT_EQ(r.code, URL_CANNOT_OPEN);
    EXPECT_FALSE(r.hasScene);
  }
  EXPECT_FALSE(watch.opened());
  // Named by the user, the same file reads, in every form.
  for (const std::string &url : forms) EXPECT_EQ(fetchWorld(url).code, URL_OK) << url;
  EXPECT_TRUE(watch.opened());
}

// The scheme of an HTTP URL is read in any case too.
TEST_F(HostileFetch, AnHttpSchemeInCapitalsIsFetched) {
  fetch_test::TestServer server({kHead + kHostileWorld}, dir + "/log");
  Result r = fetchWorld("HTTP://127.0.0.1:" + std::to_string(server.port) + "/w.wrl");
  EXPECT_EQ(r.code, URL_OK);
  EXPECT_TRUE(r.hasScene);
  EXPECT_EQ(server.requests().rfind("GET /w.wrl HTTP/1.0", 0), 0u) << server.requests();
}

namespace {

// Writes text, then, while the peer reads on, filler at 1 KB/s (100 bytes
// every 100 ms) that reads as a world of comments, were it taken for the
// body; once the peer has closed the connection the file closedPath is
// made: the server saw the end of the connection.
void thenPadUntilClosed(int fd, const std::string &text, const std::string &closedPath) {
  HostileHttpServer::send(fd, text + "#VRML V1.0 ascii\n");
  if (HostileHttpServer::trickle(fd, "# padding" + std::string(90, '.') + "\n", 100, 100, 1000000))
    fetch_test::writeFile(closedPath, "closed");
}

bool exists(const std::string &path) { return access(path.c_str(), F_OK) == 0; }

}  // namespace

// A reply that honours its Content-Length and then keeps sending is whole
// at that length, a length of 0 too (nothing is read after the header):
// the fetch ends at once, and the connection is closed. (The transfer time
// is lowered, so that a fetch that reads on fails in seconds.)
TEST_F(HostileFetch, ContentLengthEndsTheReplyWhateverFollows) {
  URL::transferTimeMs = 10000;
  struct Case {
    const char *name;
    std::string body;
    UrlFetchErrorCode code;
  } cases[] = {
      {"a world of the announced length", kHostileWorld, URL_OK},
      {"a length of 0: an empty world", "", URL_NOT_VRML},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string closed = dir + "/closed";
    unlink(closed.c_str());
    const std::string head =
        "HTTP/1.0 200 OK\r\nContent-Type: x-world/x-vrml\r\nContent-Length: " + std::to_string(c.body.size()) +
        "\r\n\r\n";
    HostileHttpServer server(
        dir + "/log", [&](int fd, const std::string &) { thenPadUntilClosed(fd, head + c.body, closed); }, 120);
    Result r = fetchWorld(server.url("/w.wrl"));
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.hasShape, c.code == URL_OK);
    EXPECT_TRUE(fetch_test::runLoopUntil([&] { return exists(closed); })) << "the server saw the connection end";
  }
}

// The first line of a served world may come in pieces (a long reply header
// leaves only a few bytes of the body in the first segment): it is judged
// once it is whole, at its newline or at the end of the reply.
TEST_F(HostileFetch, AFirstLineInPiecesIsJudgedWhenWhole) {
  struct Case {
    const char *name;
    std::vector<std::string> pieces;
    UrlFetchErrorCode code;
  } cases[] = {
      {"split inside the header line", {kHead + "#VRML V1", ".0 ascii\nSeparator { Cube {} }\n"}, URL_OK},
      {"one byte after the reply header", {kHead + "#", "VRML V1.0 ascii\nSeparator { Cube {} }\n"}, URL_OK},
      {"the reply header alone first", {kHead, "#VRML V1.0 ascii\nSeparator { Cube {} }\n"}, URL_OK},
      {"text that is no world, in pieces", {kHead + "just some", " text\n"}, URL_NOT_VRML},
      {"a header cut short by the end of the reply", {kHead + "#VRML V1", ".0 asc"}, URL_NOT_VRML},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    HostileHttpServer server(
        dir + "/log",
        [&](int fd, const std::string &) {
          for (const std::string &piece : c.pieces) {
            HostileHttpServer::send(fd, piece);
            usleep(300 * 1000);  // the server's pace between the pieces, not an ordering
          }
        },
        120);
    Result r = fetchWorld(server.url("/w.wrl"));
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.hasShape, c.code == URL_OK);
  }
}

// fetch() only starts a transfer: the event loop runs on while the reply
// is awaited and read, and destroy() ends the transfer at once (the server
// sees the connection closed), with no callback and no temporary file
// left behind.
TEST_F(HostileFetch, TheTransferRunsFromTheEventLoopAndDestroyEndsIt) {
  const std::string closed = dir + "/closed";
  HostileHttpServer server(
      dir + "/log", [&](int fd, const std::string &) { thenPadUntilClosed(fd, kHead + kHostileWorld, closed); }, 120);
  Result r;
  VrmlURL *u = new VrmlURL(SbString(server.url("/w.wrl").c_str()));
  u->setFetchDoneCallback(fetch_test::doneCB, &r);
  u->fetch();
  EXPECT_EQ(u->fetchState, URL::FETCH_STARTED) << "nothing is opened inside fetch()";
  bool ticked = false;
  XtAppAddTimeOut(
      fetch_test::env().ctx, 10, [](XtPointer data, XtIntervalId *) { *static_cast<bool *>(data) = true; }, &ticked);
  // Part of the reply is in its temporary file (open, without a name)
  // while the loop serves the timer; the transfer is still under way.
  EXPECT_TRUE(fetch_test::runLoopUntil(
      [&] { return ticked && glimmora_test::countOpenFilesIn("self", dir) == 1 && u->bytesRead > 0; }));
  EXPECT_EQ(fetch_test::countTempFiles(dir), 0) << "the temporary file has no name";
  EXPECT_FALSE(r.called);
  u->destroy();
  EXPECT_EQ(glimmora_test::countOpenFilesIn("self", dir), 0);
  EXPECT_TRUE(fetch_test::runLoopUntil([&] { return exists(closed); })) << "the server saw the connection end";
  EXPECT_FALSE(r.called);
}

namespace {
// Every descriptor the process may have but one is in use while it lives
// (the limit lowered to what is open plus a few, those few taken): no pipe
// can be made.
struct DescriptorsUsedUp {
  DescriptorsUsedUp() {
    getrlimit(RLIMIT_NOFILE, &saved);
    int highest = 0;
    if (DIR *d = opendir("/proc/self/fd")) {
      while (struct dirent *e = readdir(d)) highest = std::max(highest, atoi(e->d_name));
      closedir(d);
    }
    struct rlimit low = saved;
    low.rlim_cur = static_cast<rlim_t>(highest + 8);
    setrlimit(RLIMIT_NOFILE, &low);
    for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) taken.push_back(fd);
    if (!taken.empty()) {
      close(taken.back());
      taken.pop_back();
    }
  }
  ~DescriptorsUsedUp() {
    for (int fd : taken) close(fd);
    setrlimit(RLIMIT_NOFILE, &saved);
  }
  struct rlimit saved;
  std::vector<int> taken;
};
}  // namespace

// A fetch that cannot make its completion pipe (descriptors used up) never
// runs its transfer inside fetch(): it fails from the event loop, saying
// that no descriptor could be had (its queue then waits for one), and
// reads nothing.
TEST_F(HostileFetch, WithoutADescriptorLeftAFetchFailsFromTheLoop) {
  fetch_test::writeFile(dir + "/w.wrl", kHostileWorld);
  // With descriptors to spare it loads (and the sanitizers have checked
  // the calls of a fetch before they are short of descriptors).
  EXPECT_EQ(fetchWorld("file:" + dir + "/w.wrl").code, URL_OK);
  OpenWatch watch;
  watch.watch(dir + "/w.wrl");
  Result r;
  VrmlURL *u = new VrmlURL(SbString(("file:" + dir + "/w.wrl").c_str()));
  u->setFetchDoneCallback(fetch_test::doneCB, &r);
  {
    DescriptorsUsedUp full;
    ASSERT_FALSE(full.taken.empty());
    fetch_test::insideFetch = true;
    u->fetch();
    fetch_test::insideFetch = false;
  }
  EXPECT_TRUE(fetch_test::runLoopUntil([&] { return r.called; }));
  EXPECT_FALSE(r.calledInsideFetch);
  EXPECT_EQ(r.code, URL_NO_DESCRIPTORS);
  EXPECT_FALSE(r.hasScene);
  u->destroy();
  EXPECT_FALSE(watch.opened()) << "the file was read all the same";
  EXPECT_EQ(fetch_test::countTempFiles(dir), 0);
}

// Fetched a second time, a URL begins afresh: the first transfer ends
// unreported, the callback runs once, and nothing of the first fetch is
// left for the event loop to serve.
TEST_F(HostileFetch, FetchingAgainBeginsAfresh) {
  fetch_test::writeFile(dir + "/w.wrl", kHostileWorld);
  struct Count {
    int calls = 0;
    UrlFetchErrorCode code = URL_UNKNOWN_ERROR;
  } count;
  VrmlURL *u = new VrmlURL(SbString(("file:" + dir + "/w.wrl").c_str()));
  u->setFetchDoneCallback(
      [](URL *, void *data, UrlFetchErrorCode code) {
        Count *c = static_cast<Count *>(data);
        c->calls++;
        c->code = code;
      },
      &count);
  u->fetch();
  u->fetch();
  EXPECT_TRUE(fetch_test::runLoopUntil([&] { return count.calls > 0; }));
  EXPECT_EQ(count.code, URL_OK);
  EXPECT_EQ(XtAppPending(fetch_test::env().ctx) & XtIMAlternateInput, 0u) << "a second input on the completion";
  u->destroy();
  EXPECT_EQ(count.calls, 1);
}

// Fetched again and again while its reply is still coming, a URL ends
// each earlier transfer's temporary file: forty re-fetches leave no
// descriptor behind. And a URL destroyed while the status timer serves
// another's fetch leaves that timer running.
TEST_F(HostileFetch, FetchingAgainEndsTheEarlierDataAndTheTimerServesTheLatest) {
  HostileHttpServer server(
      dir + "/log",
      [](int fd, const std::string &) {
        // The reply over and over, 8 bytes every 20 ms, until the connection
        // is closed.
        HostileHttpServer::trickle(fd, kHead + kHostileWorld, 8, 20, 1000000);
      },
      120);
  Result r;
  VrmlURL *u = new VrmlURL(SbString(server.url("/w.wrl").c_str()));
  u->setFetchDoneCallback(fetch_test::doneCB, &r);
  for (int i = 0; i < 40; i++) {
    u->fetch();
    // This fetch's reply has begun: its temporary file is open.
    ASSERT_TRUE(fetch_test::runLoopUntil([&] { return server.requestCount() > size_t(i) && u->bytesRead > 0; })) << i;
  }
  EXPECT_EQ(glimmora_test::countOpenFilesIn("self", dir), 1) << "one transfer's file, the latest";
  EXPECT_FALSE(r.called);

  VrmlURL *other = new VrmlURL(SbString(server.url("/x.wrl").c_str()));
  other->setFetchDoneCallback(fetch_test::doneCB, &r);
  other->fetch();
  ASSERT_NE(URL::statusTimer, nullptr);
  EXPECT_EQ(URL::statusTimer->getData(), other);
  u->destroy();
  EXPECT_EQ(glimmora_test::countOpenFilesIn("self", dir), 0);
  EXPECT_TRUE(URL::statusTimer->isScheduled()) << "the timer serves the fetch still under way";
  EXPECT_EQ(URL::statusTimer->getData(), other);
  other->destroy();
  EXPECT_FALSE(URL::statusTimer->isScheduled());
  EXPECT_FALSE(r.called);
}

namespace {
// A name service that answers (127.0.0.1) only when released, or after
// 10 s: each lookup counts itself, then waits. One serves the fetch's own
// lookups (lookup), one the SOCKS client's (socksLookup).
struct HeldNames {
  std::mutex lock;
  std::condition_variable wake;
  bool released = false;
  int begun = 0;
  static HeldNames &the() {
    static HeldNames *h = new HeldNames;
    return *h;
  }
  static HeldNames &socks() {
    static HeldNames *h = new HeldNames;
    return *h;
  }
  // Counts a lookup, and waits.
  void await() {
    std::unique_lock<std::mutex> hold(lock);
    begun++;
    // The slow name server's answer time, not an ordering of the test.
    wake.wait_for(hold, std::chrono::seconds(10), [&] { return released; });
  }
  static bool lookup(const char *, std::vector<struct in_addr> &addresses) {
    the().await();
    struct in_addr a;
    a.s_addr = htonl(INADDR_LOOPBACK);
    addresses.push_back(a);
    return true;
  }
  static bool socksLookup(const char *, struct in_addr *out) {
    socks().await();
    out->s_addr = htonl(INADDR_LOOPBACK);
    return true;
  }
  int lookupsBegun() {
    std::lock_guard<std::mutex> hold(lock);
    return begun;
  }
  void release() {
    std::lock_guard<std::mutex> hold(lock);
    released = true;
    wake.notify_all();
  }
  // Holds the lookups from now on (until released again).
  void hold() {
    std::lock_guard<std::mutex> holding(lock);
    released = false;
  }
};
}  // namespace

// A host name is looked up off the event loop, within the connect time
// limit (lowered to 500 ms): a name service that does not answer in time
// fails the fetch while the loop runs on. A fetch destroyed while its name
// is looked up ends at once; the late answer reaches nothing.
TEST_F(HostileFetch, NamesAreLookedUpOffTheLoopWithinTheConnectLimit) {
  const URL::HostLookup saved = URL::hostLookup;
  const int savedLimit = socks_timeout_ms;
  URL::hostLookup = HeldNames::lookup;
  socks_timeout_ms = 500;
  bool ticked = false;
  XtAppAddTimeOut(
      fetch_test::env().ctx, 10, [](XtPointer data, XtIntervalId *) { *static_cast<bool *>(data) = true; }, &ticked);
  double seconds = 0;
  Result r = timedFetch("http://held.names.test:9/w.wrl", seconds);
  EXPECT_EQ(r.code, URL_HOST_NOT_FOUND);
  EXPECT_TRUE(ticked) << "the loop ran while the name was looked up";
  EXPECT_LT(seconds, 5.0);
  EXPECT_EQ(HeldNames::the().lookupsBegun(), 1);

  Result late;
  VrmlURL *u = new VrmlURL(SbString("http://held.names.test:9/w.wrl"));
  u->setFetchDoneCallback(fetch_test::doneCB, &late);
  u->fetch();
  EXPECT_TRUE(fetch_test::runLoopUntil([] { return HeldNames::the().lookupsBegun() == 2; }));
  u->destroy();
  HeldNames::the().release();
  EXPECT_TRUE(fetch_test::runLoopUntil([] { return LookupTask::running() == 0; }));
  EXPECT_FALSE(late.called);
  URL::hostLookup = saved;
  socks_timeout_ms = savedLimit;
}

namespace {

void writeGzipFile(const std::string &path, const std::string &data) {
  gzFile g = gzopen(path.c_str(), "wb");
  ASSERT_NE(g, nullptr);
  gzwrite(g, data.data(), static_cast<unsigned>(data.size()));
  gzclose(g);
}

void tick(XtPointer data, XtIntervalId *) { *static_cast<bool *>(data) = true; }

// Whether the event loop serves a timer (set now, due at once) before
// stop() holds; false when stop() held first.
bool loopServesATimer(const std::function<bool()> &stop) {
  bool ticked = false;
  XtIntervalId id = XtAppAddTimeOut(fetch_test::env().ctx, 1, tick, &ticked);
  fetch_test::runLoopUntil([&] { return ticked || stop(); });
  if (!ticked) XtRemoveTimeOut(id);
  return ticked;
}

// The decoder found first on PATH while the object lives: it says it runs
// (its process id into a file), then waits for the test's word through a
// FIFO before it runs the real gzip.
struct HeldDecoder {
  explicit HeldDecoder(const std::string &dir)
      : bin(dir + "/bin"), started(dir + "/decoder.pid"), go(dir + "/decoder.go") {
    const char *path = getenv("PATH");
    savedPath = path != nullptr ? path : "/usr/bin:/bin";
    char gzip[4096];
    EXPECT_TRUE(ChildProcess::findOnPath("gzip", gzip, sizeof gzip));
    mkdir(bin.c_str(), 0700);
    mkfifo(go.c_str(), 0600);
    fetch_test::writeFile(bin + "/gzip",
                          "#!/bin/sh\necho $$ > " + started + "\nread line < " + go + "\nexec " + gzip + " \"$@\"\n");
    chmod((bin + "/gzip").c_str(), 0700);
    setenv("PATH", (bin + ":" + savedPath).c_str(), 1);
  }
  ~HeldDecoder() { setenv("PATH", savedPath.c_str(), 1); }
  bool running() const { return access(started.c_str(), F_OK) == 0; }
  // Lets the waiting decoder go on (once it waits).
  bool release() const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
      const int fd = open(go.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) {
        const bool said = write(fd, "go\n", 3) == 3;
        close(fd);
        return said;
      }
      usleep(1000);  // poll: the decoder's reading end, under a deadline
    }
    return false;
  }
  std::string bin, started, go, savedPath;
};

}  // namespace

// Encoded data is decoded by a decoder whose output the event loop reads
// as it comes, never waiting for it: while the decoder runs the loop
// serves a timer, and the world arrives once the decoder ends. A decoder
// that does not end within its time (lowered to 1 s) is stopped and the
// world said to be unreadable.
TEST_F(HostileFetch, TheDecoderIsReadFromTheLoopAndNeverWaitedFor) {
  const std::string world = dir + "/w.wrl.gz";
  writeGzipFile(world, kHostileWorld);
  HeldDecoder decoder(dir);
  const int savedSeconds = Mailcap::maxSeconds;
  Mailcap::maxSeconds = 20;
  Result r;
  VrmlURL *u = new VrmlURL(SbString(("file:" + world).c_str()));
  u->setFetchDoneCallback(fetch_test::doneCB, &r);
  u->fetch();
  ASSERT_TRUE(fetch_test::runLoopUntil([&] { return decoder.running() || r.called; }));
  EXPECT_TRUE(loopServesATimer([&] { return r.called; })) << "the loop waited for the decoder";
  EXPECT_FALSE(r.called) << "the world came before its decoder ended";
  EXPECT_TRUE(decoder.release());
  EXPECT_TRUE(fetch_test::runLoopUntil([&] { return r.called; }));
  EXPECT_EQ(r.code, URL_OK);
  EXPECT_TRUE(r.hasShape);
  u->destroy();

  unlink(decoder.started.c_str());
  Mailcap::maxSeconds = 1;
  double seconds = 0;
  Result stuck = timedFetch("file:" + world, seconds);
  EXPECT_TRUE(decoder.running());
  EXPECT_EQ(stuck.code, URL_UNREADABLE_DATA);
  EXPECT_LT(seconds, 10.0);
  Mailcap::maxSeconds = savedSeconds;
  EXPECT_EQ(fetch_test::countTempFiles(dir), 0);
}

// Decoded data that finds no room in the temporary directory (the files
// of the process may not grow past 64 KB here, the encoded world takes a
// few hundred bytes) says so: the file size limit, not data that could not
// be read.
TEST_F(HostileFetch, DecodedDataWithoutRoomIsNoTemporaryFile) {
  std::string text = "#VRML V1.0 ascii\n";
  for (int i = 0; i < 8000; i++) text += "# a comment line that takes room once decoded\n";
  text += "Separator { Cube { } }\n";
  const std::string world = dir + "/big.wrl.gz";
  writeGzipFile(world, text);
  EXPECT_EQ(fetchWorld("file:" + world).code, URL_OK);
  const pid_t child = fork();
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit;
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 64 << 10;
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(100);
    _exit(fetchWorld("file:" + world).code);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), URL_PAST_FILE_SIZE_LIMIT);
  EXPECT_STREQ(WorldSession::fetchErrorText(URL_NO_TEMP_FILE), "Cannot create temporary disk file, cannot load data.");
}

// Names whose lookups hang hold at most LookupTask::maxThreads places at
// once: the lookups beyond wait for one, in turn, and those that get none
// within the connect time (lowered to 1.5 s) fail as the lookups under way
// do, the host not found (never too many processes). A lookup that can
// have no pipe fails at once for want of a descriptor, and is never done
// on the loop's own thread.
TEST_F(HostileFetch, LookupThreadsStayWithinTheirCap) {
  const URL::HostLookup saved = URL::hostLookup;
  const int savedLimit = socks_timeout_ms;
  const char *savedConf = socks_conf;
  const std::string noConf = dir + "/socks.conf";
  socks_conf = noConf.c_str();
  URL::hostLookup = HeldNames::lookup;
  socks_timeout_ms = 1500;
  HeldNames &names = HeldNames::the();
  names.hold();
  ASSERT_TRUE(fetch_test::runLoopUntil([] { return LookupTask::running() == 0; }));
  const int before = names.lookupsBegun();

  const int kFetches = 12;
  std::vector<Result> results(kFetches);
  std::vector<VrmlURL *> urls;
  for (int i = 0; i < kFetches; i++) {
    urls.push_back(new VrmlURL(SbString(("http://h" + std::to_string(i) + ".names.test:9/w.wrl").c_str())));
    urls.back()->setFetchDoneCallback(fetch_test::doneCB, &results[i]);
    urls.back()->fetch();
  }
  int most = 0;
  EXPECT_TRUE(fetch_test::runLoopUntil([&] {
    most = std::max(most, LookupTask::working());
    return std::all_of(results.begin(), results.end(), [](const Result &r) { return r.called; });
  }));
  EXPECT_EQ(most, LookupTask::maxThreads);
  EXPECT_GE(names.lookupsBegun() - before, LookupTask::maxThreads);
  for (const Result &r : results) EXPECT_EQ(r.code, URL_HOST_NOT_FOUND);
  for (VrmlURL *u : urls) u->destroy();
  EXPECT_STREQ(WorldSession::fetchErrorText(URL_HOST_NOT_FOUND), "Could not find host, cannot transfer data.");
  EXPECT_STREQ(WorldSession::fetchErrorText(URL_TOO_MANY_PROCESSES),
               "Too many processes running, cannot transfer data.");

  // No pipe for the lookup (the completion pipe took the last two
  // descriptors): it fails, and the name is never looked up.
  Result r;
  VrmlURL *u = new VrmlURL(SbString("http://nopipe.names.test:9/w.wrl"));
  u->setFetchDoneCallback(fetch_test::doneCB, &r);
  {
    DescriptorsUsedUp full;
    ASSERT_FALSE(full.taken.empty());
    close(full.taken.back());
    full.taken.pop_back();
    u->fetch();
    EXPECT_TRUE(fetch_test::runLoopUntil([&] { return r.called; }));
  }
  EXPECT_EQ(r.code, URL_NO_DESCRIPTORS);
  u->destroy();

  names.release();
  EXPECT_TRUE(fetch_test::runLoopUntil([] { return LookupTask::running() == 0; }));
  // (A lookup given up as its thread came to it may have begun.)
  EXPECT_LE(names.lookupsBegun() - before, kFetches) << "the name without a pipe was looked up";
  URL::hostLookup = saved;
  socks_timeout_ms = savedLimit;
  socks_conf = savedConf;
}

namespace {
// Names beginning with "held" wait on HeldNames; any other is 127.0.0.1 at once.
bool heldOrAtOnce(const char *name, std::vector<struct in_addr> &addresses) {
  if (strncmp(name, "held", 4) == 0) return HeldNames::lookup(name, addresses);
  struct in_addr a;
  a.s_addr = htonl(INADDR_LOOPBACK);
  addresses.push_back(a);
  return true;
}
}  // namespace

// A world left with its lookups hanging (8 inlines on hosts whose name
// service never answers, and one more waiting behind them) gives them up:
// their threads run on alone but hold no place, so the next world's name
// is looked up at once and the world arrives, long before the connect
// time (10 s) is over. The threads given up end when their lookups do.
TEST_F(HostileFetch, ALeftWorldsLookupsLeaveTheirPlaces) {
  const URL::HostLookup saved = URL::hostLookup;
  const int savedLimit = socks_timeout_ms;
  const char *savedConf = socks_conf;
  const std::string noConf = dir + "/socks.conf";
  socks_conf = noConf.c_str();
  URL::hostLookup = heldOrAtOnce;
  socks_timeout_ms = 10000;
  HeldNames &names = HeldNames::the();
  names.hold();
  ASSERT_TRUE(fetch_test::runLoopUntil([] { return LookupTask::running() == 0; }));
  const int before = names.lookupsBegun();
  fetch_test::TestServer server({fetch_test::reply("200 OK\r\nContent-Type: x-world/x-vrml", kHostileWorld)},
                                dir + "/log");

  const int kLeft = LookupTask::maxThreads + 1;
  std::vector<Result> results(kLeft);
  std::vector<VrmlURL *> urls;
  for (int i = 0; i < kLeft; i++) {
    urls.push_back(new VrmlURL(SbString(("http://held" + std::to_string(i) + ".names.test:9/i.wrl").c_str())));
    urls.back()->setFetchDoneCallback(fetch_test::doneCB, &results[i]);
    urls.back()->fetch();
  }
  ASSERT_TRUE(fetch_test::runLoopUntil([&] { return names.lookupsBegun() - before == LookupTask::maxThreads; }));
  EXPECT_EQ(LookupTask::working(), LookupTask::maxThreads);
  // The world is left: its fetches end (the one waiting first, so that no
  // place freed meanwhile goes to it).
  for (auto u = urls.rbegin(); u != urls.rend(); ++u) (*u)->destroy();
  EXPECT_EQ(LookupTask::working(), 0);
  EXPECT_EQ(LookupTask::running(), LookupTask::maxThreads) << "the threads given up run on alone";

  double seconds = 0;
  Result next = timedFetch("http://world.names.test:" + std::to_string(server.port) + "/w.wrl", seconds);
  EXPECT_EQ(next.code, URL_OK);
  EXPECT_TRUE(next.hasScene);
  EXPECT_LT(seconds, 5.0);
  EXPECT_EQ(server.requests(), "GET /w.wrl HTTP/1.0\r\n\r\n");
  for (const Result &r : results) EXPECT_FALSE(r.called);

  names.release();
  EXPECT_TRUE(fetch_test::runLoopUntil([] { return LookupTask::running() == 0; }));
  EXPECT_EQ(names.lookupsBegun() - before, LookupTask::maxThreads) << "the lookup that waited ran";
  URL::hostLookup = saved;
  socks_timeout_ms = savedLimit;
  socks_conf = savedConf;
}

namespace {
// A name service that answers at once (127.0.0.1), counting its lookups.
std::atomic<int> quickLookups{0};
bool quickLookup(const char *, std::vector<struct in_addr> &addresses) {
  quickLookups++;
  struct in_addr a;
  a.s_addr = htonl(INADDR_LOOPBACK);
  addresses.push_back(a);
  return true;
}
}  // namespace

// Without a SOCKS rules file a fetch looks up nothing but the server's
// name (an address: nothing at all). With one, the SOCKS client's own
// lookups run once for the configuration, under a time limit of their own
// (lowered to 500 ms): fetches that come while they are overdue fail
// without starting them again (this host, by its address, needs no rules
// and loads), and once they have ended every fetch goes through the rules
// without any.
TEST_F(HostileFetch, TheSocksSetUpLooksUpOnlyWhenConfiguredAndOnce) {
  const URL::HostLookup savedLookup = URL::hostLookup;
  const SocksHostLookup savedSocksLookup = socks_host_lookup;
  const char *savedConf = socks_conf;
  const int savedLimit = socks_timeout_ms;
  URL::hostLookup = quickLookup;
  socks_host_lookup = HeldNames::socksLookup;
  socks_timeout_ms = 2000;
  HeldNames &socksNames = HeldNames::socks();
  fetch_test::TestServer server({fetch_test::reply("200 OK\r\nContent-Type: x-world/x-vrml", kHostileWorld)},
                                dir + "/log");
  const std::string port = std::to_string(server.port);

  const std::string noConf = dir + "/none.conf";
  socks_conf = noConf.c_str();
  quickLookups = 0;
  EXPECT_EQ(fetchWorld("http://127.0.0.1:" + port + "/w.wrl").code, URL_OK);
  EXPECT_EQ(quickLookups.load(), 0);
  EXPECT_EQ(fetchWorld("http://world.names.test:" + port + "/w.wrl").code, URL_OK);
  EXPECT_EQ(quickLookups.load(), 1);
  EXPECT_EQ(socksNames.lookupsBegun(), 0);

  const std::string conf = dir + "/rules.conf";
  fetch_test::writeFile(conf, "direct 0.0.0.0 0.0.0.0\n");
  chmod(conf.c_str(), 0600);
  socks_conf = conf.c_str();
  URL::socksSetupTimeMs = 500;
  double seconds = 0;
  EXPECT_EQ(timedFetch("http://world.names.test:" + port + "/w.wrl", seconds).code, URL_CANNOT_CONNECT);
  EXPECT_LT(seconds, 5.0);
  const int setUpLookups = socksNames.lookupsBegun();
  EXPECT_GE(setUpLookups, 1);
  EXPECT_EQ(fetchWorld("http://world.names.test:" + port + "/w.wrl").code, URL_CANNOT_CONNECT);
  EXPECT_EQ(socksNames.lookupsBegun(), setUpLookups) << "the set-up was started again";
  // This host by its address is reached directly: no rules are needed.
  EXPECT_EQ(fetchWorld("http://127.0.0.1:" + port + "/w.wrl").code, URL_OK);

  socksNames.release();
  EXPECT_TRUE(fetch_test::runLoopUntil([] { return LookupTask::running() == 0; }));
  const int allSetUpLookups = socksNames.lookupsBegun();
  EXPECT_EQ(fetchWorld("http://world.names.test:" + port + "/w.wrl").code, URL_OK);
  EXPECT_EQ(fetchWorld("http://world.names.test:" + port + "/w.wrl").code, URL_OK);
  EXPECT_EQ(socksNames.lookupsBegun(), allSetUpLookups);

  URL::socksSetupTimeMs = 30000;
  URL::hostLookup = savedLookup;
  socks_host_lookup = savedSocksLookup;
  socks_conf = savedConf;
  socks_timeout_ms = savedLimit;
}

namespace {

// The descriptors this process holds.
int openDescriptors() {
  int n = 0;
  if (DIR *d = opendir("/proc/self/fd")) {
    while (struct dirent *e = readdir(d)) n += e->d_name[0] != '.';
    closedir(d);
  }
  return n - 1;  // the directory's own
}

// An executable shell script at path.
void writeScript(const std::string &path, const std::string &body) {
  fetch_test::writeFile(path, "#!/bin/sh\n" + body);
  chmod(path.c_str(), 0700);
}

// The names and the lookup program a test sets, put back as they were.
struct LookupsAsSet {
  LookupsAsSet(const std::string &dir, URL::HostLookup lookup, int connectMs = 30000) {
    noConf = dir + "/socks.conf";
    socks_conf = noConf.c_str();
    URL::hostLookup = lookup;
    socks_timeout_ms = connectMs;
  }
  ~LookupsAsSet() {
    URL::hostLookup = savedLookup;
    socks_timeout_ms = savedLimit;
    socks_conf = savedConf;
    setHostLookupProgram(nullptr);
  }
  const URL::HostLookup savedLookup = URL::hostLookup;
  const int savedLimit = socks_timeout_ms;
  const char *savedConf = socks_conf;
  std::string noConf;
};

// worlds worlds in turn, each with LookupTask::maxThreads inlines on hosts
// whose names begin with prefix, each left (its fetches ended in the order
// they began) once begun(), the count of lookups under way, shows all of
// its own begun: none of them is ever reported, and none holds a place.
void leaveWorldsOfHungLookups(const std::string &prefix, int worlds, const std::function<int()> &begun) {
  for (int world = 0; world < worlds; world++) {
    SCOPED_TRACE(world);
    std::vector<Result> results(static_cast<size_t>(LookupTask::maxThreads));
    std::vector<VrmlURL *> urls;
    for (int i = 0; i < LookupTask::maxThreads; i++) {
      const std::string url =
          "http://" + prefix + std::to_string(world) + "-" + std::to_string(i) + ".names.test:9/i.wrl";
      urls.push_back(new VrmlURL(SbString(url.c_str())));
      urls.back()->setFetchDoneCallback(fetch_test::doneCB, &results[size_t(i)]);
      urls.back()->fetch();
    }
    EXPECT_TRUE(fetch_test::runLoopUntil([&] { return begun() == (world + 1) * LookupTask::maxThreads; }));
    EXPECT_EQ(LookupTask::working(), LookupTask::maxThreads);
    for (VrmlURL *u : urls) u->destroy();
    EXPECT_EQ(LookupTask::working(), 0);
    for (const Result &r : results) EXPECT_FALSE(r.called);
  }
}

bool noSuchName(const char *, std::vector<struct in_addr> &) { return false; }

bool thisHost(const char *, std::vector<struct in_addr> &addresses) {
  struct in_addr a;
  a.s_addr = htonl(INADDR_LOOPBACK);
  addresses.push_back(a);
  return true;
}

}  // namespace

// A host name that cannot be found says so at once (far within the 30 s
// connect time), whether the name service says there is no such name or
// fails (the lookup program saying so, or ending by a signal); a name
// found on a port that refuses could not be connected to. The lookup
// program as built answers for the system's resolver (here for a name
// given by its numbers, which asks no name server).
TEST_F(HostileFetch, AHostNotFoundSaysSoAtOnceAndARefusedPortCannotConnect) {
  int closedPort = 0;
  close(bindLoopback(closedPort, 0));
  const std::string port = std::to_string(closedPort);
  writeScript(dir + "/none", "exit 1\n");
  writeScript(dir + "/fails", "exit 2\n");
  writeScript(dir + "/dies", "kill -SEGV $$\n");
  writeScript(dir + "/here", "echo 127.0.0.1\n");
  writeScript(dir + "/garbled", "echo 127.0.0\n");
  struct Case {
    const char *what;
    URL::HostLookup lookup;
    std::string program;  // for systemHostLookup
    UrlFetchErrorCode code;
  };
  const Case cases[] = {
      {"no such name, at once", noSuchName, "", URL_HOST_NOT_FOUND},
      {"the lookup program finds no such name", systemHostLookup, dir + "/none", URL_HOST_NOT_FOUND},
      {"the name service fails", systemHostLookup, dir + "/fails", URL_HOST_NOT_FOUND},
      {"the name service dies", systemHostLookup, dir + "/dies", URL_HOST_NOT_FOUND},
      {"the name service answers nonsense", systemHostLookup, dir + "/garbled", URL_HOST_NOT_FOUND},
      {"a refused port", thisHost, "", URL_CANNOT_CONNECT},
      {"a refused port of a name the lookup program finds", systemHostLookup, dir + "/here", URL_CANNOT_CONNECT},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    LookupsAsSet set(dir, c.lookup);
    if (!c.program.empty()) setHostLookupProgram(c.program.c_str());
    double seconds = 0;
    const Result r = timedFetch("http://nowhere.names.test:" + port + "/w.wrl", seconds);
    EXPECT_EQ(r.code, c.code);
    EXPECT_LT(seconds, 10.0);
  }
  EXPECT_STREQ(WorldSession::fetchErrorText(URL_HOST_NOT_FOUND), "Could not find host, cannot transfer data.");
  EXPECT_STREQ(WorldSession::fetchErrorText(URL_CANNOT_CONNECT), "Could not connect to server, cannot transfer data.");

  setHostLookupProgram(GLIMMORA_LOOKUP_PROGRAM);
  std::vector<struct in_addr> found;
  EXPECT_TRUE(systemHostLookup("127.0.0.1", found));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].s_addr, htonl(INADDR_LOOPBACK));
  setHostLookupProgram(nullptr);
}

namespace {

// A listener on 127.0.0.1 whose queue of connections is full: a connect
// to it is never answered (its requests are dropped), as a host that is
// down or behind a silent firewall.
struct SilentPort {
  int listener = -1, filler = -1, port = 0;
  SilentPort() {
    listener = bindLoopback(port, 0);
    listen(listener, 0);
    filler = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    struct sockaddr_in a;
    memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    connect(filler, reinterpret_cast<sockaddr *>(&a), sizeof a);
  }
  ~SilentPort() {
    close(filler);
    close(listener);
  }
};

// A name of twenty addresses, each of them 127.0.0.1.
bool twentyAddresses(const char *, std::vector<struct in_addr> &addresses) {
  struct in_addr a;
  a.s_addr = htonl(INADDR_LOOPBACK);
  addresses.assign(20, a);
  return true;
}

}  // namespace

// A host whose name gives twenty addresses, none of which answers a
// connect: each address is tried within the connect time (lowered to
// 1 s), and all of them within the bound of the whole connect (lowered to
// 2.5 s, 60 s as installed), which ends the fetch with "Could not connect
// to server" long before twenty connect times have passed.
TEST_F(HostileFetch, AHostOfManySilentAddressesIsGivenUpWithinOneBound) {
  SilentPort silent;
  LookupsAsSet set(dir, twentyAddresses, 1000);
  const int savedWhole = URL::connectTimeMs;
  EXPECT_EQ(URL::connectTimeMs, 60000);
  URL::connectTimeMs = 2500;
  double seconds = 0;
  const Result r = timedFetch("http://silent.names.test:" + std::to_string(silent.port) + "/w.wrl", seconds);
  URL::connectTimeMs = savedWhole;
  EXPECT_EQ(r.code, URL_CANNOT_CONNECT);
  EXPECT_GE(seconds, 2.4) << "given up before its time";
  EXPECT_LT(seconds, 12.0) << "the addresses were given twenty connect times";
  EXPECT_STREQ(WorldSession::fetchErrorText(URL_CANNOT_CONNECT), "Could not connect to server, cannot transfer data.");
}

// Five worlds left in turn, each with 8 inlines on hosts whose name
// lookups hang (a name service that answers none of them for 10 s), then a
// world by name: its name is looked up and it is requested at once. The
// 40 lookups given up hold no place and no descriptor; their threads run
// on alone (a name service of the test's, which nothing can stop) and end
// when it answers.
TEST_F(HostileFetch, FiveLeftWorldsOfHungLookupsHoldNothingTheNextNeeds) {
  LookupsAsSet set(dir, heldOrAtOnce, 10000);
  HeldNames &names = HeldNames::the();
  names.hold();
  ASSERT_TRUE(fetch_test::runLoopUntil([] { return LookupTask::running() == 0; }));
  const int before = names.lookupsBegun();
  const int descriptors = openDescriptors();
  fetch_test::TestServer server({fetch_test::reply("200 OK\r\nContent-Type: x-world/x-vrml", kHostileWorld)},
                                dir + "/log");
  const int kWorlds = 5;
  leaveWorldsOfHungLookups("held", kWorlds, [&] { return names.lookupsBegun() - before; });
  EXPECT_EQ(LookupTask::running(), kWorlds * LookupTask::maxThreads) << "the threads given up run on alone";
  EXPECT_LE(openDescriptors(), descriptors + 1) << "the lookups given up hold their pipes";  // + the server's

  double seconds = 0;
  const Result next = timedFetch("http://world.names.test:" + std::to_string(server.port) + "/w.wrl", seconds);
  EXPECT_EQ(next.code, URL_OK);
  EXPECT_LT(seconds, 5.0);
  EXPECT_EQ(server.requests(), "GET /w.wrl HTTP/1.0\r\n\r\n");

  names.release();
  EXPECT_TRUE(fetch_test::runLoopUntil([] { return LookupTask::running() == 0; }));
}

// The system's lookups of five worlds left, each with 8 inlines on hosts
// whose name service never answers (a lookup program that waits 10
// minutes): each lookup given up ends its process at once, and so its
// thread; nothing is left running, and the next world is requested at
// once.
TEST_F(HostileFetch, LookupsGivenUpEndAtOnce) {
  LookupsAsSet set(dir, systemHostLookup, 10000);
  const std::string pids = dir + "/pids";
  writeScript(dir + "/hangs",
              "case \"$1\" in world.*) echo 127.0.0.1; exit 0;; esac\n"
              "echo $$ >> '" +
                  pids + "'\nexec sleep 600\n");
  setHostLookupProgram((dir + "/hangs").c_str());
  ASSERT_TRUE(fetch_test::runLoopUntil([] { return LookupTask::running() == 0; }));
  const int descriptors = openDescriptors();
  auto started = [&] {
    const std::string text = fetch_test::readFile(pids);
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  };
  leaveWorldsOfHungLookups("hung", 5, started);
  const bool ended = fetch_test::runLoopUntil([] { return LookupTask::running() == 0; });
  EXPECT_TRUE(ended) << LookupTask::running() << " threads still run";
  std::vector<pid_t> left;
  for (size_t at = 0, end; (end = fetch_test::readFile(pids).find('\n', at)) != std::string::npos; at = end + 1) {
    const pid_t pid = static_cast<pid_t>(atol(fetch_test::readFile(pids).substr(at, end - at).c_str()));
    if (pid > 0 && kill(pid, 0) == 0) left.push_back(pid);
  }
  EXPECT_TRUE(left.empty()) << left.size() << " lookup processes still run";
  for (pid_t pid : left) kill(pid, SIGKILL);
  EXPECT_LE(openDescriptors(), descriptors);

  fetch_test::TestServer server({fetch_test::reply("200 OK\r\nContent-Type: x-world/x-vrml", kHostileWorld)},
                                dir + "/log");
  double seconds = 0;
  const Result next = timedFetch("http://world.names.test:" + std::to_string(server.port) + "/w.wrl", seconds);
  EXPECT_EQ(next.code, URL_OK);
  EXPECT_LT(seconds, 5.0);
}

// The lookup program's answer is taken only as it writes it: each line
// one IPv4 address in dots ended by its newline. An answer with any line
// of another kind, beside good ones or alone, finds no host, and no
// address of it is connected to (the server it would reach sees nothing);
// the good answers are connected to.
TEST_F(HostileFetch, TheLookupProgramsMalformedAnswersAreNoAddress) {
  fetch_test::TestServer server({fetch_test::reply("200 OK\r\nContent-Type: x-world/x-vrml", kHostileWorld)},
                                dir + "/log");
  struct Case {
    const char *what;
    std::string answer;
    bool found;
  };
  const Case cases[] = {
      {"an address", "127.0.0.1\n", true},
      {"two addresses", "127.0.0.1\n127.0.0.1\n", true},
      {"nothing", "", false},
      {"an empty line", "\n", false},
      {"an empty line after an address", "127.0.0.1\n\n", false},
      {"nonsense after an address", "127.0.0.1\nnonsense\n", false},
      {"nonsense before an address", "nonsense\n127.0.0.1\n", false},
      {"three parts", "127.0.0\n", false},
      {"three parts after an address", "127.0.0.1\n127.0.0\n", false},
      {"five parts", "127.0.0.1.1\n", false},
      {"a part past 255", "127.0.0.256\n", false},
      {"a space after", "127.0.0.1 \n", false},
      {"a space before", " 127.0.0.1\n", false},
      {"a carriage return", "127.0.0.1\r\n", false},
      {"a tab between", "127.0.0.1\t127.0.0.1\n", false},
      {"a last line cut short", "127.0.0.1\n127.0.0.1", false},
      {"no newline at all", "127.0.0.1", false},
      {"a zero byte", std::string("127.0.0.1\0\n", 11), false},
      {"an IPv6 address", "::1\n", false},
      {"an IPv6 address after one", "127.0.0.1\n::ffff:127.0.0.1\n", false},
      {"hexadecimal", "0x7f.0.0.1\n", false},
      {"a leading zero", "127.0.0.01\n", false},
      {"a sign", "+127.0.0.1\n", false},
  };
  const std::string port = std::to_string(server.port);
  int requests = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<struct in_addr> parsed;
    EXPECT_EQ(parseLookupAnswer(c.answer, parsed), c.found);
    EXPECT_EQ(parsed.empty(), !c.found);
    // The same answer from the program, its exit status 0.
    fetch_test::writeFile(dir + "/answer", c.answer);
    writeScript(dir + "/answers", "cat '" + dir + "/answer'\n");
    LookupsAsSet set(dir, systemHostLookup, 10000);
    setHostLookupProgram((dir + "/answers").c_str());
    const Result r = fetchWorld("http://answered.names.test:" + port + "/w.wrl");
    EXPECT_EQ(r.code, c.found ? URL_OK : URL_HOST_NOT_FOUND);
    if (c.found) requests++;
    const std::string log = server.requests();
    EXPECT_EQ(static_cast<int>(std::count(log.begin(), log.end(), 'G')), requests) << "an address was connected to";
  }
}

// A lookup program that closes its output and waits, or that answers and
// leaves a child holding its output: the answer is taken once the program
// itself has ended (the child is ended then), and a program that ends
// never is given up at the connect time (lowered to 1 s), with all it
// started. No process of theirs is left, and no thread.
TEST_F(HostileFetch, ALookupProgramIsReadUntilItEndsAndItsGroupEndsWithIt) {
  fetch_test::TestServer server({fetch_test::reply("200 OK\r\nContent-Type: x-world/x-vrml", kHostileWorld)},
                                dir + "/log");
  const std::string pids = dir + "/pids";
  struct Case {
    const char *what;
    std::string script;
    UrlFetchErrorCode code;
  };
  const Case cases[] = {
      {"closes its output and waits", "echo $$ >> '" + pids + "'\nexec 1>&-\nexec sleep 600\n", URL_HOST_NOT_FOUND},
      {"answers and leaves a child holding its output",
       "sleep 600 &\necho $! >> '" + pids + "'\necho 127.0.0.1\nexit 0\n", URL_OK},
      {"waits with a child holding its output",
       "sleep 600 &\necho $! >> '" + pids + "'\necho $$ >> '" + pids + "'\nwait\n", URL_HOST_NOT_FOUND},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    unlink(pids.c_str());
    writeScript(dir + "/lookup", c.script);
    LookupsAsSet set(dir, systemHostLookup, 1000);
    setHostLookupProgram((dir + "/lookup").c_str());
    ASSERT_TRUE(fetch_test::runLoopUntil([] { return LookupTask::running() == 0; }));
    double seconds = 0;
    const Result r = timedFetch("http://odd.names.test:" + std::to_string(server.port) + "/w.wrl", seconds);
    EXPECT_EQ(r.code, c.code);
    EXPECT_LT(seconds, 10.0);
    EXPECT_TRUE(fetch_test::runLoopUntil([] { return LookupTask::running() == 0; }))
        << LookupTask::running() << " threads still run";
    const std::string text = fetch_test::readFile(pids);
    std::vector<pid_t> started;
    for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
      const pid_t pid = static_cast<pid_t>(atol(text.substr(at, end - at).c_str()));
      if (pid > 0) started.push_back(pid);
    }
    // Each gone, or ended and waiting to be reaped by whoever took it over
    // (a kill takes a moment to land).
    auto running = [&] {
      std::vector<pid_t> left;
      for (pid_t pid : started) {
        const std::string stat = fetch_test::readFile("/proc/" + std::to_string(pid) + "/stat");
        const size_t close = stat.rfind(')');
        if (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z') left.push_back(pid);
      }
      return left;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!running().empty() && std::chrono::steady_clock::now() < deadline)
      usleep(10 * 1000);  // polling /proc, under a deadline
    const std::vector<pid_t> left = running();
    EXPECT_TRUE(left.empty()) << left.size() << " processes of the lookup left running";
    for (pid_t pid : left) kill(pid, SIGKILL);
  }
}

namespace {

// A process as /proc tells it: its parent, its group, and whether it has
// ended (and waits to be reaped); false when there is none.
struct ProcessState {
  pid_t parent = 0, group = 0;
  bool ended = false;
};
bool processState(pid_t pid, ProcessState &state) {
  const std::string stat = fetch_test::readFile("/proc/" + std::to_string(pid) + "/stat");
  const size_t close = stat.rfind(')');
  if (close == std::string::npos || close + 2 >= stat.size()) return false;
  char st = 0;
  int parent = 0, group = 0;
  if (sscanf(stat.c_str() + close + 2, "%c %d %d", &st, &parent, &group) != 3) return false;
  state.parent = parent;
  state.group = group;
  state.ended = st == 'Z' || st == 'X';
  return true;
}

// The processes running (not ended) that match.
std::vector<pid_t> runningProcesses(const std::function<bool(pid_t, const ProcessState &)> &match) {
  std::vector<pid_t> found;
  if (DIR *d = opendir("/proc")) {
    while (struct dirent *e = readdir(d)) {
      const pid_t pid = static_cast<pid_t>(atol(e->d_name));
      ProcessState state;
      if (pid > 0 && processState(pid, state) && !state.ended && match(pid, state)) found.push_back(pid);
    }
    closedir(d);
  }
  return found;
}

// Until done() holds, for at most seconds.
bool within(int seconds, const std::function<bool()> &done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    usleep(20 * 1000);  // polling /proc, under a deadline
  }
  return true;
}

}  // namespace

// A lookup under way when the program that started it ends: the lookup
// program, and all it started, end with it. The program exits (its exit
// ends every lookup program's group: here a stand-in that waits with a
// child of its own, and the lookup program as built, whose name service
// never answers), or is killed (the lookup program as built ends with its
// parent); a lookup program whose parent is gone before it took hold of
// it ends at once.
TEST_F(HostileFetch, ALookupProgramEndsWithTheProgramThatStartedIt) {
  writeScript(dir + "/waits", "sleep 600 &\nwait\n");
  const std::string preload = std::string(GLIMMORA_HUNG_NAMES);
  struct Case {
    const char *what;
    std::string program;
    bool killed;
  };
  const Case cases[] = {
      {"a stand-in with a child, the program exits", dir + "/waits", false},
      {"the lookup program, the program exits", GLIMMORA_LOOKUP_PROGRAM, false},
      {"the lookup program, the program killed", GLIMMORA_LOOKUP_PROGRAM, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    int go[2];
    ASSERT_EQ(pipe2(go, O_CLOEXEC), 0);
    fflush(stdout);
    fflush(stderr);
    const pid_t child = fork();
    if (child == 0) {
      glimmora_test::childAfterFork();
      close(go[1]);
      // Names ending in ".hung.test" are never answered in the lookup
      // program (preloaded before any sanitizer's runtime).
      setenv("LD_PRELOAD", preload.c_str(), 1);
      const char *asan = getenv("ASAN_OPTIONS");
      setenv("ASAN_OPTIONS",
             ((asan != nullptr ? std::string(asan) + ":" : std::string()) + "verify_asan_link_order=0").c_str(), 1);
      setHostLookupProgram(c.program.c_str());
      std::thread([] {
        std::vector<struct in_addr> found;
        systemHostLookup("never.hung.test", found);
      }).detach();
      char byte;
      while (read(go[0], &byte, 1) < 0 && errno == EINTR) {
      }
      exit(0);
    }
    close(go[0]);
    glimmora_test::watchChild(child);
    // The lookup program, and the group it leads.
    std::vector<pid_t> programs;
    EXPECT_TRUE(within(30, [&] {
      programs = runningProcesses([&](pid_t, const ProcessState &s) { return s.parent == child; });
      return !programs.empty() &&
             (c.program == GLIMMORA_LOOKUP_PROGRAM ||
              runningProcesses([&](pid_t, const ProcessState &s) { return s.group == programs[0]; }).size() == 2);
    }));
    ASSERT_EQ(programs.size(), 1u);
    const pid_t group = programs[0];
    if (c.killed)
      kill(child, SIGKILL);
    else
      close(go[1]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (c.killed) close(go[1]);
    const bool ended = within(
        10, [&] { return runningProcesses([&](pid_t, const ProcessState &s) { return s.group == group; }).empty(); });
    EXPECT_TRUE(ended) << "the lookup left running";
    for (pid_t pid : runningProcesses([&](pid_t, const ProcessState &s) { return s.group == group; }))
      kill(pid, SIGKILL);
  }

  // Its parent gone before it took hold: it ends at once, looking nothing
  // up. (Its parent here is this process: the number given is another's.)
  const char *const argv[] = {GLIMMORA_LOOKUP_PROGRAM, "127.0.0.1", "1", nullptr};
  EXPECT_EQ(ChildProcess::run(GLIMMORA_LOOKUP_PROGRAM, argv), 2);
  const std::string other = std::to_string(getpid() + 1);
  const char *const elsewhere[] = {GLIMMORA_LOOKUP_PROGRAM, "127.0.0.1", other.c_str(), nullptr};
  EXPECT_EQ(ChildProcess::run(GLIMMORA_LOOKUP_PROGRAM, elsewhere), 2);
  const std::string self = std::to_string(getpid());
  const char *const mine[] = {GLIMMORA_LOOKUP_PROGRAM, "127.0.0.1", self.c_str(), nullptr};
  EXPECT_EQ(ChildProcess::run(GLIMMORA_LOOKUP_PROGRAM, mine), 0);
}

namespace {
// A name service that never answers (for 10 s), as the lookup made on a
// thread when the lookup program is missing: nothing can end it.
bool neverAnswers(const char *name, std::vector<struct in_addr> &addresses) {
  return HeldNames::lookup(name, addresses);
}
}  // namespace

// Lookups that cannot be ended (made on a thread: the lookup program is
// missing, and the name service never answers), worlds of them left one
// after another: the threads alive, those given up included, never pass
// their cap (lowered to 24); once it is reached a world's lookups wait for
// a thread and fail at the connect time (lowered to 1 s) as hosts not
// found, never as too many processes; once the name service answers the
// threads end and the next world's names are looked up again.
TEST_F(HostileFetch, LookupsThatCannotBeEndedStayWithinTheThreadCap) {
  LookupsAsSet set(dir, neverAnswers, 1000);
  HeldNames &names = HeldNames::the();
  names.hold();
  ASSERT_TRUE(fetch_test::runLoopUntil([] { return LookupTask::running() == 0; }));
  const int savedAlive = LookupTask::maxAlive;
  EXPECT_EQ(LookupTask::maxAlive, 64);
  LookupTask::maxAlive = 24;
  int most = 0;
  std::vector<UrlFetchErrorCode> codes;
  for (int world = 0; world < 6; world++) {
    SCOPED_TRACE(world);
    std::vector<Result> results(static_cast<size_t>(LookupTask::maxThreads));
    std::vector<VrmlURL *> urls;
    for (int i = 0; i < LookupTask::maxThreads; i++) {
      const std::string url = "http://w" + std::to_string(world) + "-" + std::to_string(i) + ".names.test:9/i.wrl";
      urls.push_back(new VrmlURL(SbString(url.c_str())));
      urls.back()->setFetchDoneCallback(fetch_test::doneCB, &results[size_t(i)]);
      urls.back()->fetch();
    }
    // Left after a while (or once every fetch has failed).
    const auto leave = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    fetch_test::runLoopUntil([&] {
      most = std::max(most, LookupTask::running());
      return std::chrono::steady_clock::now() >= leave &&
             (LookupTask::working() == LookupTask::maxThreads ||
              std::all_of(results.begin(), results.end(), [](const Result &r) { return r.called; }));
    });
    for (VrmlURL *u : urls) u->destroy();
    for (const Result &r : results)
      if (r.called) codes.push_back(r.code);
  }
  EXPECT_LE(most, 24);
  EXPECT_EQ(LookupTask::running(), 24);
  ASSERT_FALSE(codes.empty()) << "no world's lookups waited past the cap";
  for (UrlFetchErrorCode code : codes) EXPECT_EQ(code, URL_HOST_NOT_FOUND);
  // A world's name now: no thread is to be had, and it is not found.
  EXPECT_EQ(fetchWorld("http://late.names.test:9/w.wrl").code, URL_HOST_NOT_FOUND);

  names.release();
  EXPECT_TRUE(fetch_test::runLoopUntil([] { return LookupTask::running() == 0; }));
  fetch_test::TestServer server({fetch_test::reply("200 OK\r\nContent-Type: x-world/x-vrml", kHostileWorld)},
                                dir + "/log");
  EXPECT_EQ(fetchWorld("http://next.names.test:" + std::to_string(server.port) + "/w.wrl").code, URL_OK);
  LookupTask::maxAlive = savedAlive;
}

// Twenty-four inlines on a named host, fetched through the request queue
// by a process whose limit of open files leaves a dozen to spare (set in
// a child of the test): the fetches that find no descriptor (for a
// completion pipe, a lookup's pipes, a socket, a temporary file) wait for
// others to give theirs back, and every inline arrives; none is lost for
// want of a descriptor. Then with no descriptor left at all and nothing
// to give one back, a request fails once its wait (lowered to 300 ms) is
// over, saying so.
TEST_F(HostileFetch, RequestsShortOfDescriptorsWaitForOthersAndAllArrive) {
  const int kInlines = 24;
  std::map<std::string, std::string> routes;
  for (int i = 0; i < kInlines; i++)
    routes["/i" + std::to_string(i) + ".wrl"] =
        fetch_test::reply("200 OK\r\nContent-Type: x-world/x-vrml", kHostileWorld);
  fetch_test::TestServer server({}, dir + "/log", routes);
  const std::string base = "http://localhost:" + std::to_string(server.port) + "/i";
  fflush(stdout);
  fflush(stderr);
  const pid_t child = fork();
  if (child == 0) {
    glimmora_test::childAfterFork();
    LookupsAsSet set(dir, systemHostLookup, 10000);
    setHostLookupProgram(GLIMMORA_LOOKUP_PROGRAM);
    int arrived = 0, failed = 0, noDescriptor = 0;
    RequestQueue *queue = nullptr;
    struct Done {
      int *arrived, *failed, *noDescriptor;
      RequestQueue **queue;
    } done{&arrived, &failed, &noDescriptor, &queue};
    queue = new RequestQueue([](URL *request) { request->fetch(); }, {[] {}, [](bool) {}, nullptr});
    auto loopUntil = [&](const std::function<bool()> &over) {
      SoSensorManager *sensors = SoDB::getSensorManager();
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (!over() && std::chrono::steady_clock::now() < deadline) {
        const XtInputMask pending = XtAppPending(fetch_test::env().ctx) & (XtIMTimer | XtIMAlternateInput);
        if (pending != 0) XtAppProcessEvent(fetch_test::env().ctx, pending);
        if (sensors->isDelaySensorPending()) sensors->processDelayQueue(TRUE);
        sensors->processTimerQueue();
        if (pending == 0) usleep(1000);  // the loop's wait, under a deadline
      }
    };
    auto append = [&](int i) {
      VrmlURL *u = new VrmlURL(SbString((base + std::to_string(i) + ".wrl").c_str()));
      u->urlKind = URL::INLINE_URL;
      u->setFetchDoneCallback(
          [](URL *url, void *data, UrlFetchErrorCode code) {
            Done *d = static_cast<Done *>(data);
            ++*(code == URL_OK && static_cast<VrmlURL *>(url)->scene != nullptr ? d->arrived : d->failed);
            if (code == URL_NO_DESCRIPTORS) ++*d->noDescriptor;
            (*d->queue)->finish(url, code == URL_OK);
          },
          &done);
      queue->append(u);
    };
    // One fetched first with descriptors to spare (the sanitizers check
    // the calls of a fetch before they are short of descriptors).
    append(0);
    loopUntil([&] { return arrived + failed == 1; });
    if (arrived != 1) _exit(101);
    arrived = 0;
    // A dozen descriptors to spare, all others taken.
    DescriptorsUsedUp limited;
    for (int i = 0; i < 11 && !limited.taken.empty(); i++) {
      close(limited.taken.back());
      limited.taken.pop_back();
    }
    for (int i = 0; i < kInlines; i++) append(i);
    loopUntil([&] { return arrived + failed == kInlines; });
    const int all = arrived;
    // No descriptor at all, and none to come back.
    RequestQueue::descriptorWaitMs = 300;
    {
      DescriptorsUsedUp full;
      VrmlURL *u = new VrmlURL(SbString((base + "0.wrl").c_str()));
      u->urlKind = URL::INLINE_URL;
      u->setFetchDoneCallback(
          [](URL *url, void *data, UrlFetchErrorCode code) {
            Done *d = static_cast<Done *>(data);
            ++*d->failed;
            if (code == URL_NO_DESCRIPTORS) ++*d->noDescriptor;
            (*d->queue)->finish(url, false);
          },
          &done);
      queue->append(u);
      loopUntil([&] { return arrived + failed == kInlines + 1; });
    }
    _exit(all == kInlines && failed == 1 && noDescriptor == 1 ? 0 : 10 + all);
  }
  glimmora_test::watchChild(child);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0) << WEXITSTATUS(status) - 10 << " of " << kInlines << " arrived";
}

// A world larger than the files the process may write (its file size
// limit, 64 KB here, the signal ignored as the program has it) cannot be
// kept in the temporary file it is read from: refused with a message that
// says why. (Decoded data past it: above.) A world under the limit is
// read.
TEST_F(HostileFetch, AWorldPastTheFileSizeLimitIsRefusedWithAMessage) {
  std::string big = kHostileWorld;
  while (big.size() < 100000) big += "# a comment line that only takes room in the world's file\n";
  fetch_test::writeFile(dir + "/big.wrl", big);
  fetch_test::writeFile(dir + "/small.wrl", kHostileWorld);
  Result plain, under;
  ASSERT_TRUE(glimmora_test::underFileSizeLimit(64 << 10, [&] {
    plain = fetchWorld("file:" + dir + "/big.wrl");
    under = fetchWorld("file:" + dir + "/small.wrl");
  }));
  EXPECT_EQ(plain.code, URL_PAST_FILE_SIZE_LIMIT);
  EXPECT_EQ(under.code, URL_OK);
  EXPECT_TRUE(under.hasScene);
  EXPECT_STREQ(WorldSession::fetchErrorText(URL_PAST_FILE_SIZE_LIMIT),
               "File is too large, cannot load data.\nA file is kept on disk while it is read, and this one is larger "
               "than the file size limit (ulimit -f) lets the program write.");
  EXPECT_EQ(fetch_test::countTempFiles(dir), 0);
}
