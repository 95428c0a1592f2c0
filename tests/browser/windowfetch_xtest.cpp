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

#include <cstdlib>
#include <string>
#include <vector>

#include "../xt/XtTestSupport.h"
#include "DialogTestSupport.h"
#include "EventPump.h"
#include "GlimmoraProgram.h"
#include "LoopbackSocket.h"
#include "MainWindowTestSupport.h"
#include "SingleInstance.h"
#include "Socks.h"
#include "SoXtViewer.h"
#include "TestFiles.h"
#include "VrmlTexture2.h"
#include "VrmlViewer.h"
#include "WWWAnchor.h"

using glimmora_pump::pumpUntil;

namespace {

const unsigned long kRed = 0xFF0000, kGreen = 0x00FF00;

std::string cubeWorld(const std::string &title) {
  return "#VRML V1.0 ascii\nSeparator {\n  DEF BackgroundColor Info { string \"0 0 1\" }\n"
         "  DEF Title Info { string \"" + title + "\" }\n"
         "  LightModel { model BASE_COLOR }\n  Material { diffuseColor 1 0 0 }\n"
         "  Cube { width 4 height 4 depth 4 }\n}\n";
}

void loadRequested(void *window, const char *file, const char *url) {
  static_cast<VrmlViewer *>(window)->loadURLData(file, url);
}

}  // namespace

TEST(LiveFetchWindow, ASocksServerThatNeverRepliesLeavesTheWindowLive) {
  VrmlViewer *w = glimmora_test::mainWindow();
  // Other tests of this program set the nodes' hooks to their own.
  WWWAnchor::setFetchURLCallBack(VrmlViewer::fetchAnchorURL, w);
  WWWInline::setFetchURLCallBack(VrmlViewer::fetchInlineURL, w);
  VrmlTexture2::setFetchURLCallBack(VrmlViewer::fetchTextureURL, w);
  glimmora_test::takeErrorBoxes();
  glimmora_test::TempDir tmp;
  ASSERT_TRUE(glimmora_test::writeFile(tmp.file("start.wrl"), cubeWorld("Start")));
  ASSERT_TRUE(glimmora_test::writeFile(tmp.file("second.wrl"), cubeWorld("Second")));
  glimmora_test::loadIntoMainWindow(tmp.file("start.wrl"));
  Display *dpy = SoXt::getDisplay();
  ASSERT_EQ(XGetSelectionOwner(dpy, glimmora_program::viewerAtom(dpy)), static_cast<Window>(None));

  // This process serves single-instance requests, as the program does.
  SingleInstance::setLoadCallback(loadRequested, w);
  SingleInstance::runOnceProc(SoXt::getTopLevelWidget(), SbString(""), SbString(""), 0);

  int socksPort = 0;
  const int listener = bindLoopback(socksPort, 4);
  ASSERT_TRUE(glimmora_test::writeFile(tmp.file("socks.conf"), "sockd @=127.0.0.1 127.0.0.2 255.255.255.255\n"));
  chmod(tmp.file("socks.conf").c_str(), 0600);
  const std::string conf = tmp.file("socks.conf");
  socks_conf = conf.c_str();
  w->preferences.socksServer = "127.0.0.1";
  w->preferences.socksServerPort = socksPort;

  w->loadURLData(nullptr, "http://127.0.0.2:8080/s.wrl");
  // The server takes the connection and reads the request: VN, CD, port,
  // address, the user name and its zero byte. It never replies.
  int conn = -1;
  std::string request;
  ASSERT_TRUE(pumpUntil([&] {
    struct pollfd p = {listener, POLLIN, 0};
    if (conn < 0 && poll(&p, 1, 0) > 0) conn = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK);
    char buf[256];
    ssize_t n;
    while (conn >= 0 && (n = read(conn, buf, sizeof buf)) > 0) request.append(buf, static_cast<size_t>(n));
    return request.size() > 8 && request.back() == '\0';
  }, 30));
  EXPECT_EQ(w->getRequests().getLength(), 1);
  EXPECT_TRUE(XtIsSensitive(w->getToolbarButton(VrmlViewer::STOP_BUTTON)));

  {
    glimmora_program::RemoteProbe probe(dpy);
    EXPECT_TRUE(pumpUntil([&] { return probe.answered(); }, 2)) << "a request answered";
  }

  const Window view = w->getCurrentViewer()->getNormalWindow();
  XWindowAttributes a;
  ASSERT_TRUE(XGetWindowAttributes(dpy, view, &a));
  auto middle = [&] { return glimmora_program::pixelAt(dpy, view, a.width / 2, a.height / 2); };
  ASSERT_TRUE(pumpUntil([&] { return middle() == kRed; }, 30)) << "the cube is shown";
  glimmora_program::coverAndUncover(dpy, view, kGreen);
  EXPECT_TRUE(pumpUntil([&] { return middle() == kRed; }, 10)) << "the uncovered part painted again";

  const std::vector<Window> titles =
      glimmora_program::menuTitles(dpy, XtWindow(SoXt::getShellWidget(w->getWidget())));
  ASSERT_EQ(titles.size(), 7u);
  ASSERT_EQ(glimmora_program::postedMenu(dpy), static_cast<Window>(None));
  xttest::xdotool({"mousemove", "--window", std::to_string(titles[0]), "10", "10"});  // "File"
  xttest::xdotool({"click", "1"});
  EXPECT_TRUE(pumpUntil([&] { return glimmora_program::postedMenu(dpy) != None; }, 1)) << "the File menu opened";
  xttest::xdotool({"key", "Escape"});
  EXPECT_TRUE(pumpUntil([&] { return glimmora_program::postedMenu(dpy) == None; }, 10));
  EXPECT_EQ(w->getRequests().getLength(), 1) << "still waiting for the reply";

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
  EXPECT_TRUE(pumpUntil([&] { return w->getTitleHint() == "Second" && w->getRequests().getLength() == 0; }, 30));
  EXPECT_TRUE(pumpUntil([&] {
    char c;
    return conn >= 0 && read(conn, &c, 1) == 0;
  }, 10)) << "the SOCKS connection was closed";

  XSetSelectionOwner(dpy, glimmora_program::viewerAtom(dpy), None, CurrentTime);
  SingleInstance::setLoadCallback(nullptr, nullptr);
  socks_conf = "/etc/socks.conf";
  w->preferences.socksServer = "";
  w->preferences.socksServerPort = 0;
  if (conn >= 0) close(conn);
  close(listener);
  glimmora_pump::pumpUntilIdle();
  EXPECT_TRUE(glimmora_test::takeErrorBoxes().empty());
}
