// The main window while its world waits for a SOCKS server that takes the
// connection and never replies (the rules send the destination through
// it): the window answers a single-instance request within 2 s, paints
// what an expose uncovers and opens its File menu within 1 s; a real
// "glimmora -remote" then hands it another world, which ends the SOCKS
// exchange.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "../xt/XtTestSupport.h"
#include "DialogTestSupport.h"
#include "EventPump.h"
#include "GlimmoraProgram.h"
#include "LoopbackSocket.h"
#include "MainWindowTestSupport.h"
#include "RequestQueue.h"
#include "SingleInstance.h"
#include "Socks.h"
#include "SoXtViewer.h"
#include "TestFiles.h"
#include "VrmlViewer.h"
#include "VrmlViewerChrome.h"
#include "WorldSession.h"

using glimmora_pump::pumpUntil;

namespace {

const unsigned long kRed = 0xFF0000, kGreen = 0x00FF00;

void loadRequested(void *window, const char *file, const char *url) {
  static_cast<VrmlViewer *>(window)->loadURLData(file, url);
}

// Milliseconds until the event loop has made done() hold (looked at for
// up to 30 s); -1 when it never did.
long msToPump(const std::function<bool()> &done) {
  const auto start = std::chrono::steady_clock::now();
  if (!pumpUntil(done, 30)) return -1;
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

// The main window with SOCKS rules of the test's own, serving single-
// instance requests as the program does. Whatever a test reaches, the
// rules, the preferences, the selection and the listener are given back.
class LiveFetchWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    w = glimmora_test::setUpMainWindow();
    glimmora_test::takeErrorBoxes();
  }
  void TearDown() override {
    // No request of the test stays: the SOCKS exchange ends first.
    w->stopLoading();
    Display *dpy = SoXt::getDisplay();
    XSetSelectionOwner(dpy, glimmora_program::viewerAtom(dpy), None, CurrentTime);
    SingleInstance::setLoadCallback(nullptr, nullptr);
    socks_conf = "/etc/socks.conf";
    w->preferences.socksServer = "";
    w->preferences.socksServerPort = 0;
    if (conn >= 0) close(conn);
    if (listener >= 0) close(listener);
    glimmora_pump::pumpUntilIdle();
  }
  // The rules send 127.0.0.2 through a SOCKS server on a listener of the
  // test (which accepts nothing by itself).
  void useSocksServer() {
    int port = 0;
    listener = bindLoopback(port, 4);
    conf = tmp.file("socks.conf");
    ASSERT_TRUE(glimmora_test::writeFile(conf, "sockd @=127.0.0.1 127.0.0.2 255.255.255.255\n"));
    chmod(conf.c_str(), 0600);
    socks_conf = conf.c_str();
    w->preferences.socksServer = "127.0.0.1";
    w->preferences.socksServerPort = port;
  }

  VrmlViewer *w = nullptr;
  glimmora_test::TempDir tmp;
  std::string conf;
  int listener = -1;
  int conn = -1;  // the connection the SOCKS server took
};

}  // namespace

TEST_F(LiveFetchWindow, ASocksServerThatNeverRepliesLeavesTheWindowLive) {
  ASSERT_TRUE(glimmora_test::writeFile(tmp.file("start.wrl"), glimmora_program::cubeWorld("Start")));
  ASSERT_TRUE(glimmora_test::writeFile(tmp.file("second.wrl"), glimmora_program::cubeWorld("Second")));
  glimmora_test::loadIntoMainWindow(tmp.file("start.wrl"));
  Display *dpy = SoXt::getDisplay();
  ASSERT_EQ(XGetSelectionOwner(dpy, glimmora_program::viewerAtom(dpy)), static_cast<Window>(None));

  // This process serves single-instance requests, as the program does.
  SingleInstance::setLoadCallback(loadRequested, w);
  SingleInstance::runOnceProc(SoXt::getTopLevelWidget(), SbString(""), SbString(""), 0);
  useSocksServer();

  w->loadURLData(nullptr, "http://127.0.0.2:8080/s.wrl");
  // The server takes the connection and reads the request: VN, CD, port,
  // address, the user name and its zero byte. It never replies.
  std::string request;
  ASSERT_TRUE(pumpUntil(
      [&] {
        struct pollfd p = {listener, POLLIN, 0};
        if (conn < 0 && poll(&p, 1, 0) > 0) conn = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK);
        char buf[256];
        ssize_t n;
        while (conn >= 0 && (n = read(conn, buf, sizeof buf)) > 0) request.append(buf, static_cast<size_t>(n));
        return request.size() > 8 && request.back() == '\0';
      },
      30));
  EXPECT_EQ(w->getSession().getQueue()->getRequests().getLength(), 1);
  EXPECT_TRUE(XtIsSensitive(w->getChrome().button(VrmlViewer::STOP_BUTTON)));

  {
    glimmora_program::RemoteProbe probe(dpy);
    const long answered = msToPump([&] { return probe.answered(); });
    EXPECT_TRUE(answered >= 0 && answered <= 2000) << "a request answered within 2 s: after " << answered << " ms";
  }

  const Window view = w->getCurrentViewer()->getNormalWindow();
  XWindowAttributes a;
  ASSERT_TRUE(XGetWindowAttributes(dpy, view, &a));
  auto middle = [&] { return glimmora_program::pixelAt(dpy, view, a.width / 2, a.height / 2); };
  ASSERT_TRUE(pumpUntil([&] { return middle() == kRed; }, 30)) << "the cube is shown";
  glimmora_program::coverAndUncover(dpy, view, kGreen);
  EXPECT_TRUE(pumpUntil([&] { return middle() == kRed; }, 10)) << "the uncovered part painted again";

  const std::vector<Window> titles = glimmora_program::menuTitles(dpy, XtWindow(SoXt::getShellWidget(w->getWidget())));
  ASSERT_EQ(titles.size(), 7u);
  ASSERT_EQ(glimmora_program::postedMenu(dpy), static_cast<Window>(None));
  xttest::xdotool({"mousemove", "--window", std::to_string(titles[0]), "10", "10"});  // "File"
  xttest::xdotool({"click", "1"});
  const long opened = msToPump([&] { return glimmora_program::postedMenu(dpy) != None; });
  EXPECT_TRUE(opened >= 0 && opened <= 1000) << "the File menu opened within 1 s: after " << opened << " ms";
  xttest::xdotool({"key", "Escape"});
  EXPECT_TRUE(pumpUntil([&] { return glimmora_program::postedMenu(dpy) == None; }, 10));
  EXPECT_EQ(w->getSession().getQueue()->getRequests().getLength(), 1) << "still waiting for the reply";

  // A real request hands over another world: the SOCKS exchange ends.
  glimmora_program::Launch l;
  l.args = {"-remote", tmp.file("second.wrl")};
  l.errPath = tmp.file("remote.err");
  l.home = tmp.path();
  // It ends by exit with its toolkit in place.
  const char *asan = getenv("ASAN_OPTIONS");
  l.env = {{"ASAN_OPTIONS", std::string(asan != nullptr ? asan : "") + ":detect_leaks=0"}};
  const pid_t pid = glimmora_program::startProgram(l);
  int status = -1;
  EXPECT_TRUE(pumpUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 30))
      << glimmora_test::readFile(l.errPath);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << glimmora_test::readFile(l.errPath);
  EXPECT_TRUE(pumpUntil(
      [&] { return w->getTitleHint() == "Second" && w->getSession().getQueue()->getRequests().getLength() == 0; }, 30));
  EXPECT_TRUE(pumpUntil(
      [&] {
        char c;
        return conn >= 0 && read(conn, &c, 1) == 0;
      },
      10))
      << "the SOCKS connection was closed";
  EXPECT_TRUE(glimmora_test::takeErrorBoxes().empty());
}
