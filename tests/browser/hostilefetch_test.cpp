// Fetches against hostile servers and paths: replies trickled or without
// end are given up, one too large or empty says so, and a local path is
// looked at before anything is opened; what a world from a server names is
// never read from a local file.
#include <sys/inotify.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "FetchTestSupport.h"
#include "HostileHttpServer.h"
#include "VrmlViewer.h"

namespace {

using fetch_test::Result;
using fetch_test::fetchWorld;

const std::string kWorld = "#VRML V1.0 ascii\nSeparator { Cube {} }\n";
const std::string kHead = "HTTP/1.0 200 OK\r\nContent-Type: x-world/x-vrml\r\n\r\n";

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

// Writes text in pieces of size bytes, pauseMs apart, until count pieces
// are out or the peer has gone (the server side's pace, not the test's).
void trickle(int fd, const std::string &text, size_t size, int pauseMs, int count) {
  for (int i = 0; i < count; i++) {
    const std::string piece = text.substr((i * size) % text.size(), size);
    if (write(fd, piece.data(), piece.size()) <= 0) return;
    usleep(static_cast<useconds_t>(pauseMs) * 1000);  // the hostile server's pace, not an ordering
  }
}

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
// it, 1.5 s in all.)
TEST_F(HostileFetch, RepliesTooSlowOrTooLongAreGivenUp) {
  URL::minRateAfterMs = 300;
  URL::minBytesPerSecond = 512;
  URL::transferTimeMs = 1500;
  std::string comment = "#";
  comment.append(2000, 'x');
  comment += "\n";
  struct Case {
    const char *name;
    HostileHttpServer::Answer answer;
    UrlFetchErrorCode code;
  } cases[] = {
      {"one byte every 100 ms", [](int fd, const std::string &) { trickle(fd, kHead + kWorld, 1, 100, 600); },
       URL_TOO_SLOW},
      {"header, then nothing", [](int fd, const std::string &) {
         HostileHttpServer::send(fd, kHead);
         usleep(20 * 1000 * 1000);  // the hostile server's silence, not an ordering
       },
       URL_TOO_SLOW},
      {"fast but without end",
       [&](int fd, const std::string &) {
         HostileHttpServer::send(fd, kHead + kWorld);
         trickle(fd, comment, comment.size(), 20, 3000);
       },
       URL_TOO_SLOW},
      {"at a good pace, whole",
       [](int fd, const std::string &) {
         HostileHttpServer::send(fd, kHead);
         usleep(200 * 1000);  // a slow but honest server's pace
         HostileHttpServer::send(fd, kWorld);
         usleep(200 * 1000);  // a slow but honest server's pace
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
    EXPECT_LT(seconds, 5.0);
  }
  EXPECT_STREQ(VrmlViewer::fetchErrorText(URL_TOO_SLOW), "Server sent data too slowly, cannot transfer data.");
}

// A reply past the size limit (one announced as such, or one without end)
// says it is too large, not that no temporary file could be made; a
// connection closed without a byte says nothing was received.
TEST_F(HostileFetch, TooLargeAndEmptyRepliesSaySo) {
  URL::maxBodyBytes = 4096;
  std::string big = kWorld;
  big.append(8000, '\n');
  std::string line = "# more\n";
  struct Case {
    const char *name;
    HostileHttpServer::Answer answer;
    UrlFetchErrorCode code;
  } cases[] = {
      {"past the limit", [&](int fd, const std::string &) { HostileHttpServer::send(fd, kHead + big); },
       URL_TOO_LARGE},
      {"without end",
       [&](int fd, const std::string &) {
         HostileHttpServer::send(fd, kHead + kWorld);
         trickle(fd, line, line.size(), 0, 100000000);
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
  EXPECT_STREQ(VrmlViewer::fetchErrorText(URL_TOO_LARGE), "File is too large, cannot load data.");
  EXPECT_STREQ(VrmlViewer::fetchErrorText(URL_NOTHING_RECEIVED),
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
  fetch_test::writeFile(dir + "/w.wrl", kWorld);
  ASSERT_EQ(symlink((dir + "/w.wrl").c_str(), (dir + "/link.wrl").c_str()), 0);
  EXPECT_EQ(fetchWorld("file:" + dir + "/link.wrl").code, URL_OK);
}

// A fetch named by a world from a server never opens a local file, in any
// form of file: URL (the scheme in any case), and its copy (a retried
// request) carries that on.
TEST_F(HostileFetch, AFetchNamedByAServedWorldOpensNoLocalFile) {
  const std::string path = dir + "/w.wrl";
  fetch_test::writeFile(path, kWorld);
  OpenWatch watch;
  watch.watch(path);
  const std::vector<std::string> forms = {"file:" + path,  "file://" + path, "file://localhost" + path,
                                          "FILE:" + path,  "File://" + path, "fIlE://localhost" + path};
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
  fetch_test::TestServer server({kHead + kWorld}, dir + "/log");
  Result r = fetchWorld("HTTP://127.0.0.1:" + std::to_string(server.port) + "/w.wrl");
  EXPECT_EQ(r.code, URL_OK);
  EXPECT_TRUE(r.hasScene);
  EXPECT_EQ(server.requests().rfind("GET /w.wrl HTTP/1.0", 0), 0u) << server.requests();
}
