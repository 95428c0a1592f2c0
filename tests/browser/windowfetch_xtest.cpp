// The main window at the edges of fetching: a reply cut inside its header
// or before its announced length says so in an Error box, for a world, an
// anchor and an inline alike; a world encoded as "gzip" is shown; a slow
// name service or a slow SOCKS rule command leaves the window live and
// Stop ends the fetch; slow inlines hold back no other; refused worlds
// share one Error box; and the single-instance owner takes two requests
// sent together in turn, refusing one too long with a reason, clears a
// request property left without its message, and answers requesters that
// waited behind each other, each within its time from its hand-over.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "EventPump.h"
#include "GlimmoraProgram.h"
#include "HostileHttpServer.h"
#include "LookupTask.h"
#include "MainWindowTestSupport.h"
#include "RequestQueue.h"
#include "ScriptedHttpServer.h"
#include "SingleInstance.h"
#include "Socks.h"
#include "SoXt.h"
#include "TestFiles.h"
#include "URL.h"
#include "VRML.h"
#include "VrmlViewer.h"
#include "WWWInline.h"

#include <X11/IntrinsicP.h>
#include <X11/CompositeP.h>
#include <Xm/MessageB.h>  // after the toolkit headers: its macros clash with them
#include "DialogTestSupport.h"
#include "WorldSession.h"

using glimmora_pump::pumpUntil;
using glimmora_pump::pumpUntilIdle;
using glimmora_test::Box;
using glimmora_test::takeErrorBoxes;

namespace {

bool queueEmpty() { return glimmora_test::mainWindowIdle(); }

// True when an Error box (of any title) is on show.
bool errorBoxShown() {
  std::vector<Widget> found;
  glimmora_test::findDialogs(SoXt::getTopLevelWidget(), "Error Dialog", found);
  return !found.empty();
}

// Milliseconds until the event loop has made done() hold (looked at for
// up to 30 s); -1 when it never did.
long msToPump(const std::function<bool()> &done) {
  const auto start = std::chrono::steady_clock::now();
  if (!pumpUntil(done, 30)) return -1;
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

void loadRequested(void *window, const char *file, const char *url) {
  static_cast<VrmlViewer *>(window)->loadURLData(file, url);
}

// A name service that takes its time: each lookup waits until released
// (or 10 s), then answers 127.0.0.1. Counts the lookups begun.
struct SlowNames {
  static std::mutex &lock() {
    static std::mutex m;
    return m;
  }
  static std::condition_variable &wake() {
    static std::condition_variable c;
    return c;
  }
  static bool &released() {
    static bool r = false;
    return r;
  }
  static int &begun() {
    static int n = 0;
    return n;
  }
  static bool lookup(const char *, std::vector<struct in_addr> &addresses) {
    std::unique_lock<std::mutex> hold(lock());
    begun()++;
    // The slow name server's answer time, not an ordering of the test.
    wake().wait_for(hold, std::chrono::seconds(10), [] { return released(); });
    struct in_addr a;
    a.s_addr = htonl(INADDR_LOOPBACK);
    addresses.push_back(a);
    return true;
  }
  static int lookupsBegun() {
    std::lock_guard<std::mutex> hold(lock());
    return begun();
  }
  static void release() {
    std::lock_guard<std::mutex> hold(lock());
    released() = true;
    wake().notify_all();
  }
  static void reset() {
    std::lock_guard<std::mutex> hold(lock());
    released() = false;
    begun() = 0;
  }
};

// Every window of the display, at any depth.
int countWindows(Display *dpy, Window w) {
  Window rootRet, parent, *children = nullptr;
  unsigned int count = 0;
  int n = 1;
  if (XQueryTree(dpy, w, &rootRet, &parent, &children, &count)) {
    for (unsigned int i = 0; i < count; i++) n += countWindows(dpy, children[i]);
    if (children) XFree(children);
  }
  return n;
}

// The loads asked of the single-instance owner, as (file, URL).
using Loads = std::vector<std::pair<std::string, std::string>>;
void recordLoad(void *data, const char *file, const char *url) {
  static_cast<Loads *>(data)->push_back({file != nullptr ? file : "", url != nullptr ? url : ""});
}

// "glimmora -remote arg" with its standard error into errPath; waitMs
// (when given) is how long it waits for the owner instead of its 10 s.
pid_t startRequester(const std::string &arg, const std::string &errPath, const std::string &home, int waitMs = 0) {
  glimmora_program::Launch l;
  l.args = {"-remote", arg};
  l.errPath = errPath;
  l.home = home;
  // It ends by exit with its toolkit in place.
  const char *asan = getenv("ASAN_OPTIONS");
  l.env = {{"ASAN_OPTIONS", std::string(asan != nullptr ? asan : "") + ":detect_leaks=0"}};
  if (waitMs > 0) l.env.push_back({"GLIMMORA_TEST_REMOTE_WAIT_MS", std::to_string(waitMs)});
  return glimmora_program::startProgram(l);
}

// The request property left on the owner's window, if any (its type).
Atom leftProperty() {
  Display *dpy = SoXt::getDisplay();
  const Atom atom = glimmora_program::viewerAtom(dpy);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char *data = nullptr;
  XGetWindowProperty(dpy, XGetSelectionOwner(dpy, atom), atom, 0, 0, False, AnyPropertyType, &type, &format, &count,
                     &after, &data);
  if (data != nullptr) XFree(data);
  return type;
}

class WindowFetch : public ::testing::Test {
 protected:
  void SetUp() override {
    w = glimmora_test::setUpMainWindow();
    takeErrorBoxes();
    SlowNames::reset();
    ASSERT_TRUE(glimmora_test::writeFile(tmp.file("start.wrl"), glimmora_program::cubeWorld("Start")));
  }
  void TearDown() override {
    w->stopLoading();
    SlowNames::release();
    // Every lookup's thread has ended before the next test.
    pumpUntil([] { return LookupTask::running() == 0; }, 30);
    URL::hostLookup = savedLookup;
    socks_conf = "/etc/socks.conf";
    Display *dpy = SoXt::getDisplay();
    if (owner) XSetSelectionOwner(dpy, glimmora_program::viewerAtom(dpy), None, CurrentTime);
    SingleInstance::setLoadCallback(nullptr, nullptr);
    w->getSession().show(nullptr, nullptr);
    pumpUntil(queueEmpty);
    takeErrorBoxes();
  }
  // This process serves single-instance requests, as the program does.
  void becomeOwner(SingleInstance::LoadCB *cb, void *data) {
    Display *dpy = SoXt::getDisplay();
    ASSERT_EQ(XGetSelectionOwner(dpy, glimmora_program::viewerAtom(dpy)), static_cast<Window>(None));
    SingleInstance::setLoadCallback(cb, data);
    SingleInstance::runOnceProc(SoXt::getTopLevelWidget(), SbString(""), SbString(""), 0);
    owner = true;
    // Owned as the server sees it, before any requester asks.
    XSync(dpy, False);
  }
  // The window stays live while the fetch waits on something slow: the
  // slow part begins while the loop runs on, a single-instance request is
  // then answered within 2 s, the slow part still under way, and Stop ends
  // the fetch without a word.
  void expectLiveThenStopped(const std::function<bool()> &underWay) {
    const long began = msToPump(underWay);
    EXPECT_TRUE(began >= 0 && began <= 2000) << "under way within 2 s: after " << began << " ms";
    {
      glimmora_program::RemoteProbe probe(SoXt::getDisplay());
      const long answered = msToPump([&] { return probe.answered(); });
      EXPECT_TRUE(answered >= 0 && answered <= 2000) << "a request answered within 2 s: after " << answered << " ms";
    }
    EXPECT_TRUE(underWay()) << "the slow part is still under way";
    EXPECT_EQ(w->getSession().getQueue()->getRequests().getLength(), 1);
    w->stopLoading();
    EXPECT_EQ(w->getSession().getQueue()->getRequests().getLength(), 0);
    pumpUntilIdle();
    EXPECT_TRUE(takeErrorBoxes().empty()) << "a fetch stopped says nothing";
  }

  VrmlViewer *w = nullptr;
  glimmora_test::TempDir tmp;
  URL::HostLookup savedLookup = URL::hostLookup;
  bool owner = false;
};

}  // namespace

// A reply that ends inside its header (closed after the status line,
// closed inside a field, or reset), or before its body's announced length,
// is an error of its own: the first world, an anchor's world and an
// inline's each bring the Error box that says so, and nothing goes to an
// outside browser.
TEST_F(WindowFetch, AReplyCutShortSaysSoOnEveryPath) {
  HostileHttpServer server(
      tmp.file("log"),
      [](int fd, const std::string &path) {
        if (path == "/status.wrl") {
          HostileHttpServer::send(fd, "HTTP/1.0 200 OK\r\n");
        } else if (path == "/body.wrl") {
          // Closed at half the body's announced length, though what came parses.
          const std::string world = "#VRML V1.0 ascii\nSeparator { Cube { } }\n";
          HostileHttpServer::send(fd, "HTTP/1.0 200 OK\r\nContent-Type: x-world/x-vrml\r\nContent-Length: " +
                                          std::to_string(2 * world.size()) + "\r\n\r\n" + world);
        } else if (path == "/field.wrl") {
          HostileHttpServer::send(fd, "HTTP/1.0 200 OK\r\nContent-Type: x-wor");
        } else {
          HostileHttpServer::send(fd, "HTTP/1.0 200 OK\r\nContent-Type: x-world/x-vrml\r\n");
          // Closed with a reset.
          struct linger reset = {1, 0};
          setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        }
      },
      120);
  const std::string cut = WorldSession::fetchErrorText(URL_REPLY_CUT);
  EXPECT_EQ(cut, "The server closed the connection before its reply was complete.");
  for (const char *path : {"/status.wrl", "/field.wrl", "/reset.wrl", "/body.wrl"}) {
    SCOPED_TRACE(path);
    const std::string url = server.url(path);
    {
      SCOPED_TRACE("the first world");
      w->getSession().show(nullptr, nullptr);
      w->loadURLData(nullptr, url.c_str());
      ASSERT_TRUE(pumpUntil(queueEmpty));
      const std::vector<Box> boxes = takeErrorBoxes();
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].title, "Error");
      EXPECT_EQ(boxes[0].message, cut + "\n" + url);
    }
    {
      SCOPED_TRACE("an anchor");
      glimmora_test::loadIntoMainWindow(tmp.file("start.wrl"));
      SoNode *shown = w->getScene();
      VrmlViewer::fetchAnchorURL(SbString(url.c_str()), w, nullptr);
      ASSERT_TRUE(pumpUntil(queueEmpty));
      const std::vector<Box> boxes = takeErrorBoxes();
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].message, cut + "\n" + url);
      EXPECT_EQ(w->getScene(), shown) << "the world on display stays";
      EXPECT_NE(w->getSession().getFetchingState(), VrmlViewer::FETCH_REQUESTED) << "no outside browser is asked";
    }
    {
      SCOPED_TRACE("an inline");
      ASSERT_TRUE(glimmora_test::writeFile(
          tmp.file("inline.wrl"), glimmora_program::cubeWorld("Inline", "WWWInline { name \"" + url + "\" }\n")));
      glimmora_test::loadIntoMainWindow(tmp.file("inline.wrl"));
      // The inline is asked for when the world is first drawn.
      ASSERT_TRUE(pumpUntil([&] { return queueEmpty() && errorBoxShown(); }));
      const std::vector<Box> boxes = takeErrorBoxes();
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].message, cut + "\n" + url);
    }
  }
}

// A name the name service takes 10 s to answer: the window stays live
// meanwhile, Stop ends the fetch, and the lookup's late answer reaches
// nothing.
TEST_F(WindowFetch, ASlowNameServiceLeavesTheWindowLive) {
  glimmora_test::loadIntoMainWindow(tmp.file("start.wrl"));
  becomeOwner(loadRequested, w);
  URL::hostLookup = SlowNames::lookup;
  w->loadURLData(nullptr, "http://slow.names.test:9/w.wrl");
  expectLiveThenStopped([] { return SlowNames::lookupsBegun() == 1 && LookupTask::running() == 1; });
  SlowNames::release();
  EXPECT_TRUE(pumpUntil([] { return LookupTask::running() == 0; }));
  pumpUntilIdle();
  EXPECT_TRUE(takeErrorBoxes().empty());
  EXPECT_EQ(VRML::currentURL.url.getString(), "file:" + tmp.file("start.wrl"));
}

namespace {
// Names beginning with "slow" are SlowNames'; any other is 127.0.0.1 at once.
bool slowUnlessOther(const char *name, std::vector<struct in_addr> &addresses) {
  if (strncmp(name, "slow", 4) == 0) return SlowNames::lookup(name, addresses);
  struct in_addr a;
  a.s_addr = htonl(INADDR_LOOPBACK);
  addresses.push_back(a);
  return true;
}
}  // namespace

// Five worlds in turn, each of 8 inlines on hosts whose name lookups hang,
// then a world on a named host: each world left gives its lookups up,
// their threads run on alone without holding a place, and the next world
// is asked for and shown at once (within 10 s; the connect time is 30 s),
// without an Error box.
TEST_F(WindowFetch, WorldsLeftWithTheirLookupsHangingHoldNoNextWorldBack) {
  ScriptedHttpServer server(
      {ScriptedHttpServer::reply("200 OK\r\nContent-Type: x-world/x-vrml", glimmora_program::cubeWorld("Next"))},
      tmp.file("log"));
  URL::hostLookup = slowUnlessOther;
  const int savedSlowAfter = RequestQueue::slowAfterMs;
  RequestQueue::slowAfterMs = 100;
  const int kWorlds = 5;
  for (int world = 0; world < kWorlds; world++) {
    SCOPED_TRACE(world);
    std::string inlines;
    for (int i = 0; i < LookupTask::maxThreads; i++)
      inlines += "WWWInline { name \"http://slow" + std::to_string(world) + "-" + std::to_string(i) +
                 ".names.test:9/i.wrl\" }\n";
    const std::string file = tmp.file("inlines" + std::to_string(world) + ".wrl");
    ASSERT_TRUE(glimmora_test::writeFile(file, glimmora_program::cubeWorld("Inlines", inlines)));
    w->loadURLData(file.c_str(), ("file:" + file).c_str());
    // The inlines are asked for when the world is first drawn.
    EXPECT_TRUE(pumpUntil([&] { return SlowNames::lookupsBegun() == (world + 1) * LookupTask::maxThreads; }));
    EXPECT_EQ(LookupTask::working(), LookupTask::maxThreads);
  }

  const std::string url = "http://world.names.test:" + std::to_string(server.port) + "/next.wrl";
  w->loadURLData(nullptr, url.c_str());
  const long shown = msToPump([&] { return VRML::currentURL.url.getString() == url && queueEmpty(); });
  EXPECT_TRUE(shown >= 0 && shown <= 10000) << "the next world shown after " << shown << " ms";
  EXPECT_EQ(server.requests(), "GET /next.wrl HTTP/1.0\r\n\r\n");
  for (const Box &b : takeErrorBoxes()) ADD_FAILURE() << b.title << ": " << b.message;
  EXPECT_EQ(LookupTask::working(), 0);
  EXPECT_EQ(SlowNames::lookupsBegun(), kWorlds * LookupTask::maxThreads);
  RequestQueue::slowAfterMs = savedSlowAfter;
}

// A SOCKS rule whose command takes 10 s: the command is started, and the
// window stays live while it runs; Stop ends the fetch.
TEST_F(WindowFetch, ASlowRuleCommandLeavesTheWindowLive) {
  glimmora_test::loadIntoMainWindow(tmp.file("start.wrl"));
  becomeOwner(loadRequested, w);
  // A server on 127.0.0.2 (the rules are asked about it) that never answers.
  ScriptedHttpServer server({""}, tmp.file("log"), {}, INADDR_LOOPBACK + 1);
  const std::string pidFile = tmp.file("command.pid");
  const std::string conf = tmp.file("socks.conf");
  ASSERT_TRUE(
      glimmora_test::writeFile(conf, "direct 127.0.0.2 255.255.255.255 : echo $$ > " + pidFile + "; exec sleep 10\n"));
  chmod(conf.c_str(), 0600);
  socks_conf = conf.c_str();
  struct KillCommand {
    std::string pidFile;
    ~KillCommand() {
      const pid_t pid = static_cast<pid_t>(atol(glimmora_test::readFile(pidFile).c_str()));
      if (pid > 0) kill(pid, SIGKILL);
    }
  } killCommand{pidFile};
  w->loadURLData(nullptr, ("http://127.0.0.2:" + std::to_string(server.port) + "/w.wrl").c_str());
  expectLiveThenStopped([&] {
    const pid_t pid = static_cast<pid_t>(atol(glimmora_test::readFile(pidFile).c_str()));
    return pid > 0 && kill(pid, 0) == 0;
  });
}

// Refused worlds, one after another, share one Error box: the latest
// stands in it, and the window's X windows are as many after 150 as after
// the first.
TEST_F(WindowFetch, RefusedWorldsShareOneErrorBox) {
  glimmora_test::loadIntoMainWindow(tmp.file("start.wrl"));
  Display *dpy = SoXt::getDisplay();
  int windowsAfterFirst = 0;
  std::string last;
  for (int i = 0; i < 150; i++) {
    last = tmp.file("missing" + std::to_string(i) + ".wrl");
    w->loadURLData(last.c_str(), ("file:" + last).c_str());
    ASSERT_TRUE(pumpUntil(queueEmpty)) << i;
    if (i == 0) {
      pumpUntilIdle();
      windowsAfterFirst = countWindows(dpy, DefaultRootWindow(dpy));
    }
  }
  pumpUntilIdle();
  EXPECT_EQ(countWindows(dpy, DefaultRootWindow(dpy)), windowsAfterFirst);
  const std::vector<Box> boxes = takeErrorBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "Error");
  EXPECT_EQ(boxes[0].message, "Could not find or open file, cannot transfer data.\nfile:" + last);
}

// Two requests sent together, before the owner reads either: each is
// taken, in turn, and each requester is told so. A request too long for
// the owner is refused with its reason; no request is left on the owner's
// window.
TEST_F(WindowFetch, RequestsSentTogetherAreTakenInTurnAndOneTooLongIsRefused) {
  Loads loads;
  becomeOwner(recordLoad, &loads);
  const std::string a = tmp.file("a.wrl"), b = tmp.file("b.wrl");
  const pid_t pa = startRequester(a, tmp.file("a.err"), tmp.path());
  const pid_t pb = startRequester(b, tmp.file("b.err"), tmp.path());
  // This window reads nothing until both requesters wait: each has made
  // its request, or waits to make it.
  EXPECT_TRUE(glimmora_program::waitUntilIdle(pa, 60));
  EXPECT_TRUE(glimmora_program::waitUntilIdle(pb, 60));
  int statusA = -1, statusB = -1;
  bool endedA = false, endedB = false;
  EXPECT_TRUE(pumpUntil(
      [&] {
        endedA = endedA || waitpid(pa, &statusA, WNOHANG) == pa;
        endedB = endedB || waitpid(pb, &statusB, WNOHANG) == pb;
        return endedA && endedB;
      },
      60));
  EXPECT_TRUE(WIFEXITED(statusA) && WEXITSTATUS(statusA) == 0) << glimmora_test::readFile(tmp.file("a.err"));
  EXPECT_TRUE(WIFEXITED(statusB) && WEXITSTATUS(statusB) == 0) << glimmora_test::readFile(tmp.file("b.err"));
  ASSERT_EQ(loads.size(), 2u);
  EXPECT_NE(loads[0].first, loads[1].first);
  for (const auto &load : loads) {
    EXPECT_TRUE(load.first == a || load.first == b) << load.first;
    EXPECT_EQ(load.second, "file://localhost" + load.first);
  }
  EXPECT_EQ(leftProperty(), static_cast<Atom>(None));

  // 70 KB: more than the owner reads.
  const std::string longName(70000, 'n');
  const pid_t pl = startRequester(longName, tmp.file("long.err"), tmp.path());
  int status = -1;
  EXPECT_TRUE(pumpUntil([&] { return waitpid(pl, &status, WNOHANG) == pl; }, 60));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_NE(glimmora_test::readFile(tmp.file("long.err")).find("refused the request: it is too long"),
            std::string::npos)
      << glimmora_test::readFile(tmp.file("long.err"));
  EXPECT_EQ(loads.size(), 2u);
  EXPECT_EQ(leftProperty(), static_cast<Atom>(None));
}

namespace {
// data in the gzip format.
std::string gzipped(const std::string &data) {
  z_stream z;
  memset(&z, 0, sizeof z);
  std::string out(data.size() + 64, '\0');
  deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef *>(&out[0]);
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}
}  // namespace

// A world served with the encoding named as HTTP/1.0 names it ("gzip", as
// "x-gzip") is decoded and shown, without an Error box.
TEST_F(WindowFetch, AWorldEncodedAsGzipIsShown) {
  const std::string world = glimmora_program::cubeWorld("Zipped");
  HostileHttpServer server(
      tmp.file("log"),
      [world](int fd, const std::string &) {
        HostileHttpServer::send(
            fd, "HTTP/1.0 200 OK\r\nContent-Type: x-world/x-vrml\r\nContent-Encoding: gzip\r\n\r\n" + gzipped(world));
      },
      120);
  w->loadURLData(nullptr, server.url("/w.wrl").c_str());
  ASSERT_TRUE(pumpUntil(queueEmpty));
  pumpUntilIdle();
  EXPECT_TRUE(takeErrorBoxes().empty());
  ASSERT_NE(w->getScene(), nullptr);
  EXPECT_EQ(VRML::currentURL.url.getString(), server.url("/w.wrl"));
}

// A world of five inlines served slowly (600 bytes a second: 100 s each)
// and three served at once: the three are in place while the slow ones
// still come. Each result is used as it comes, and a transfer that has
// held its place for RequestQueue::slowAfterMs (lowered to 300 ms) lets
// the next request start.
TEST_F(WindowFetch, SlowInlinesHoldBackNoOtherInline) {
  const std::string closed = tmp.file("closed");
  const std::string inlined = "#VRML V1.0 ascii\n# " + std::string(60000, 'x') + "\nSeparator { Cube { } }\n";
  HostileHttpServer server(
      tmp.file("log"),
      [closed, inlined](int fd, const std::string &path) {
        if (path.compare(0, 5, "/slow") == 0)
          HostileHttpServer::at600BytesASecond(fd, HostileHttpServer::world(inlined), path, closed);
        else
          HostileHttpServer::send(fd, HostileHttpServer::world("#VRML V1.0 ascii\nSeparator { Sphere { } }\n"));
      },
      300, true);
  std::string text = "#VRML V1.0 ascii\nSeparator {\n";
  for (int i = 0; i < 5; i++)
    text += "DEF Slow" + std::to_string(i) + " WWWInline { name \"" + server.url("/slow" + std::to_string(i) + ".wrl") +
            "\" }\n";
  for (int i = 0; i < 3; i++)
    text += "DEF Fast" + std::to_string(i) + " WWWInline { name \"" + server.url("/fast" + std::to_string(i) + ".wrl") +
            "\" }\n";
  text += "Cube { }\n}\n";
  ASSERT_TRUE(glimmora_test::writeFile(tmp.file("inlines.wrl"), text));
  const int savedSlowAfter = RequestQueue::slowAfterMs;
  RequestQueue::slowAfterMs = 300;
  w->loadURLData(tmp.file("inlines.wrl").c_str(), ("file:" + tmp.file("inlines.wrl")).c_str());
  auto loaded = [](const std::string &name) {
    WWWInline *in = static_cast<WWWInline *>(SoNode::getByName(name.c_str()));
    return in != nullptr && in->isLoaded();
  };
  const long fastIn = msToPump([&] { return loaded("Fast0") && loaded("Fast1") && loaded("Fast2"); });
  EXPECT_TRUE(fastIn >= 0 && fastIn <= 20000) << "the fast inlines in place after " << fastIn << " ms";
  for (int i = 0; i < 5; i++) EXPECT_FALSE(loaded("Slow" + std::to_string(i))) << i;
  EXPECT_EQ(w->getSession().getQueue()->getRequests().getLength(), 5);
  EXPECT_TRUE(takeErrorBoxes().empty());
  RequestQueue::slowAfterMs = savedSlowAfter;
}

// A request property left on the owner's window by a client that sends no
// message with it is cleared after a short wait (1 s): a requester that
// waits behind it hands its request over and is answered at once.
TEST_F(WindowFetch, ARequestPropertyLeftWithoutItsMessageIsCleared) {
  Loads loads;
  becomeOwner(recordLoad, &loads);
  Display *other = XOpenDisplay(nullptr);
  ASSERT_NE(other, nullptr);
  const Atom atom = glimmora_program::viewerAtom(other);
  const Window ownerWindow = XGetSelectionOwner(other, atom);
  XChangeProperty(other, ownerWindow, atom, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char *>("left"), 5);
  XSync(other, False);
  const std::string a = tmp.file("a.wrl");
  const pid_t pa = startRequester(a, tmp.file("a.err"), tmp.path());
  struct Stop {
    pid_t pid;
    ~Stop() {
      if (pid <= 0) return;
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  } stop{pa};
  // The owner reads nothing until the requester waits behind the property.
  EXPECT_TRUE(glimmora_program::waitUntilIdle(pa, 60));
  int status = -1;
  const long answered = msToPump([&] { return waitpid(pa, &status, WNOHANG) == pa; });
  stop.pid = -1;
  EXPECT_TRUE(answered >= 0 && answered <= 3000) << "answered after " << answered << " ms";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << glimmora_test::readFile(tmp.file("a.err"));
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_EQ(loads[0].first, a);
  EXPECT_EQ(leftProperty(), static_cast<Atom>(None));
  XCloseDisplay(other);
}

// A client that rewrites the request property every 0.7 s, never with a
// message, holds no requester back: the property is cleared a second after
// its first value however often it changes since, so each of three
// requesters waiting behind it is answered within 3 s (its request taken;
// or, where the client's value took the request's place before the owner
// read it, refused as unreadable) and none starts a browser of its own.
TEST_F(WindowFetch, APropertyKeptChangingHoldsNoRequesterBack) {
  Loads loads;
  becomeOwner(recordLoad, &loads);
  Display *other = XOpenDisplay(nullptr);
  ASSERT_NE(other, nullptr);
  const Atom atom = glimmora_program::viewerAtom(other);
  const Window ownerWindow = XGetSelectionOwner(other, atom);
  // The hostile client's pace: a new value every 700 ms; not text, so that
  // an owner reading it in a request's place refuses it.  (Not a pace that
  // divides the second after which a value is cleared: its next value
  // would then come with the clearing, before a waiting requester could
  // take the property, and the requester would wait a second more.)
  auto nextWrite = std::chrono::steady_clock::now();
  long written = 0;
  auto rewrite = [&] {
    if (std::chrono::steady_clock::now() < nextWrite) return;
    const long junk = written++;
    XChangeProperty(other, ownerWindow, atom, XA_INTEGER, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(&junk), 1);
    XFlush(other);
    nextWrite += std::chrono::milliseconds(700);
  };
  rewrite();
  XSync(other, False);
  for (int i = 0; i < 3; i++) {
    SCOPED_TRACE("requester " + std::to_string(i));
    const std::string file = tmp.file("r" + std::to_string(i) + ".wrl");
    const std::string err = tmp.file("r" + std::to_string(i) + ".err");
    const pid_t pr = startRequester(file, err, tmp.path());
    struct Stop {
      pid_t pid;
      ~Stop() {
        if (pid <= 0) return;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
      }
    } stop{pr};
    // The requester waits behind the property before the owner reads a thing.
    EXPECT_TRUE(glimmora_program::waitUntilIdle(pr, 60));
    int status = -1;
    const long answered = msToPump([&] {
      rewrite();
      return waitpid(pr, &status, WNOHANG) == pr;
    });
    if (answered >= 0) stop.pid = -1;
    const std::string said = glimmora_test::readFile(err);
    EXPECT_TRUE(answered >= 0 && answered <= 3000) << "answered after " << answered << " ms\n" << said;
    EXPECT_EQ(said.find("did not answer"), std::string::npos) << said;
    const bool taken = std::any_of(loads.begin(), loads.end(),
                                   [&](const std::pair<std::string, std::string> &l) { return l.first == file; });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == (taken ? 0 : 1)) << status << said;
    if (!taken) {
      EXPECT_NE(said.find("refused the request: it could not be read"), std::string::npos) << said;
    }
  }
  EXPECT_GE(written, 3) << "the property was rewritten while the requesters waited";
  // Left alone, the client's last value is cleared too.
  EXPECT_TRUE(pumpUntil([] { return leftProperty() == static_cast<Atom>(None); }));
  XCloseDisplay(other);
}

namespace {
// How long the requesters below wait for the owner (10 s as installed),
// and how long the owner's work on each request takes (a third of that,
// as the hand-over of a large world may): a duration of the owner's state,
// not an ordering of the test.
const int kRequesterWaitMs = 3000;
void slowLoad(void *data, const char *file, const char *url) {
  recordLoad(data, file, url);
  // The owner's slow work itself, not a wait for an event: the requesters
  // count their wait on the real clock, so the work must take real time.
  std::this_thread::sleep_for(std::chrono::milliseconds(kRequesterWaitMs / 3));
}
}  // namespace

// Six requesters at once to an owner that takes a third of a requester's
// wait over each request: the last hands its request over five thirds of
// that wait after the first, having waited behind the others for more
// than its wait, and each is answered, its wait counted from its own
// hand-over.
TEST_F(WindowFetch, ARequestersTimeCountsFromItsHandOver) {
  Loads loads;
  becomeOwner(slowLoad, &loads);
  std::vector<pid_t> requesters;
  struct Stop {
    std::vector<pid_t> &pids;
    ~Stop() {
      for (pid_t p : pids)
        if (p > 0) {
          kill(p, SIGKILL);
          waitpid(p, nullptr, 0);
        }
    }
  } stop{requesters};
  const int kRequesters = 6;
  for (int i = 0; i < kRequesters; i++)
    requesters.push_back(startRequester(tmp.file("r" + std::to_string(i) + ".wrl"),
                                        tmp.file("r" + std::to_string(i) + ".err"), tmp.path(), kRequesterWaitMs));
  std::vector<int> statuses(kRequesters, -1);
  EXPECT_TRUE(pumpUntil(
      [&] {
        bool all = true;
        for (int i = 0; i < kRequesters; i++) {
          if (requesters[i] > 0 && waitpid(requesters[i], &statuses[i], WNOHANG) == requesters[i]) requesters[i] = -1;
          all = all && requesters[i] < 0;
        }
        return all;
      },
      90));
  for (int i = 0; i < kRequesters; i++)
    EXPECT_TRUE(WIFEXITED(statuses[i]) && WEXITSTATUS(statuses[i]) == 0)
        << i << ": " << glimmora_test::readFile(tmp.file("r" + std::to_string(i) + ".err"));
  EXPECT_EQ(loads.size(), static_cast<size_t>(kRequesters));
}
