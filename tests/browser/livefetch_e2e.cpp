// The glimmora program while its fetches are slow or stuck: a world sent
// at 600 bytes a second, twenty inlines on a port whose accept queue is
// full, twenty inlines each sent at 600 bytes a second. Meanwhile the
// program answers a single-instance request within 2 s, paints what an
// expose uncovers, and opens its File menu within 1 s; a new world ends
// the transfer of the old one, and Escape (Stop Loading) ends every
// transfer at once, after which the program rests. A served world whose
// first line comes in two pieces loads, also through an anchor; and the X
// server going away during a fetch ends the program without leaving its
// temporary file.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "GlimmoraProgram.h"
#include "HostileHttpServer.h"
#include "LoopbackSocket.h"
#include "TestFiles.h"
#include "XvfbServer.h"

namespace {

using namespace glimmora_program;
using glimmora_test::readFile;
using glimmora_test::TempDir;
using glimmora_test::writeFile;

const unsigned long kRed = 0xFF0000, kGreen = 0x00FF00;

// A world of a red cube filling the middle of the view before a blue
// background, with a title and whatever more is given.
std::string cubeWorld(const std::string &title, const std::string &more = "") {
  return "#VRML V1.0 ascii\nSeparator {\n  DEF BackgroundColor Info { string \"0 0 1\" }\n"
         "  DEF Title Info { string \"" + title + "\" }\n"
         "  LightModel { model BASE_COLOR }\n  Material { diffuseColor 1 0 0 }\n"
         "  Cube { width 4 height 4 depth 4 }\n" + more + "}\n";
}

// The same with comment lines after its first line, size bytes in all.
std::string paddedWorld(const std::string &title, size_t size) {
  const std::string world = cubeWorld(title);
  const std::string header = "#VRML V1.0 ascii\n";
  std::string padding;
  while (header.size() + padding.size() + world.size() - header.size() < size) padding += "# padding\n";
  return header + padding + world.substr(header.size());
}

std::string inlines(const std::string &base, int count) {
  std::string text;
  for (int i = 0; i < count; i++) text += "  WWWInline { name \"" + base + "i" + std::to_string(i) + ".wrl\" }\n";
  return text;
}

// Sends text at about 600 bytes a second while the peer keeps the
// connection; when the peer has closed it first, "closed <path>" goes into
// the log file closedLog.
void at600BytesASecond(int fd, const std::string &text, const std::string &path, const std::string &closedLog) {
  for (size_t at = 0; at < text.size(); at += 60) {
    HostileHttpServer::send(fd, text.substr(at, 60));
    struct pollfd p = {fd, POLLIN, 0};
    char c;
    if (poll(&p, 1, 100) > 0 && read(fd, &c, 1) <= 0) {  // the pace, and the peer's end seen at once
      if (FILE *f = fopen(closedLog.c_str(), "ab")) {
        fprintf(f, "closed %s\n", path.c_str());
        fclose(f);
      }
      return;
    }
  }
}

class LiveFetch : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(display.open()) << "no display, or another browser owns the selection";
    dpy = display.dpy;
  }
  void TearDown() override { display.close(); }
  // The program on a world file (red cube titled "Start"), shown and at
  // rest; its top window is kept.
  pid_t startBrowser() {
    EXPECT_TRUE(writeFile(tmp.file("start.wrl"), cubeWorld("Start")));
    pid_t a = programs.start({tmp.file("start.wrl")}, "a.err");
    top = waitForWindow(dpy, "Glimmora: Start", nullptr, a, 60);
    EXPECT_NE(top, static_cast<Window>(None)) << readFile(tmp.file("a.err"));
    EXPECT_TRUE(waitUntilIdle(a, 60));
    return a;
  }
  // "glimmora -remote arg", ended with status 0 within 30 s.
  bool remote(const std::string &arg) {
    return programs.remote(arg, "remote.err", std::chrono::steady_clock::now() + std::chrono::seconds(30));
  }
  bool titled(const std::string &title) {
    return within(30000, [&] { return titleOf(dpy) == "Glimmora: " + title + " (Walk Viewer)"; });
  }
  unsigned long middle() {
    const Window view = viewerWindow(dpy, top);
    XWindowAttributes a;
    if (view == None || !XGetWindowAttributes(dpy, view, &a)) return 0xFFFFFFFFUL;
    return pixelAt(dpy, view, a.width / 2, a.height / 2);
  }
  // What the window does while a transfer is under way: the program
  // answers a request within 2 s, paints the part of the view an expose
  // uncovers, and opens the File menu within 1 s.
  void expectLiveWindow(const char *during) {
    SCOPED_TRACE(during);
    RemoteProbe probe(dpy);
    EXPECT_TRUE(within(2000, [&] { return probe.answered(); })) << "a request answered";

    const Window view = viewerWindow(dpy, top);
    ASSERT_NE(view, static_cast<Window>(None));
    ASSERT_TRUE(within(30000, [&] { return middle() == kRed; })) << "the cube is shown";
    coverAndUncover(dpy, view, kGreen);
    EXPECT_TRUE(within(10000, [&] { return middle() == kRed; })) << "the uncovered part painted again";

    const std::vector<Window> titles = menuTitles(dpy, top);
    ASSERT_EQ(titles.size(), 7u);
    ASSERT_EQ(postedMenu(dpy), static_cast<Window>(None));
    EXPECT_TRUE(runXdotool({"mousemove", "--window", std::to_string(titles[0]), "10", "10"}));  // "File"
    EXPECT_TRUE(runXdotool({"click", "1"}));
    EXPECT_TRUE(within(1000, [&] { return postedMenu(dpy) != None; })) << "the File menu opened";
    EXPECT_TRUE(runXdotool({"key", "Escape"}));
    EXPECT_TRUE(within(10000, [&] { return postedMenu(dpy) == None; })) << "and closed";
  }
  // Escape with the pointer in the view: Stop Loading.
  void pressEscapeInView() {
    const Window view = viewerWindow(dpy, top);
    XWindowAttributes a;
    XGetWindowAttributes(dpy, view, &a);
    EXPECT_TRUE(runXdotool({"mousemove", "--window", std::to_string(view), std::to_string(a.width / 8),
                            std::to_string(a.height * 7 / 8)}));
    EXPECT_TRUE(runXdotool({"key", "Escape"}));
  }

  TempDir tmp;
  StartedPrograms programs{tmp.path()};
  ProgramDisplay display;
  Display *dpy = nullptr;
  Window top = None;
};

size_t count(const std::string &text, const std::string &what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}

}  // namespace

// One program through three slow fetches: a world at 600 bytes a second,
// then a world whose twenty inlines name a port that never accepts, then
// one whose twenty inlines each come at 600 bytes a second. Each new world
// ends the transfer before it; Escape ends the last at once.
TEST_F(LiveFetch, SlowAndStuckTransfersLeaveTheWindowLiveAndStopEndsThem) {
  // A listener whose accept queue is full: connections to it are never
  // completed.
  int fullPort = 0;
  const int full = bindLoopback(fullPort, 0);
  listen(full, 0);
  const int filler = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
  {
    struct sockaddr_in a;
    memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(fullPort));
    connect(filler, reinterpret_cast<sockaddr *>(&a), sizeof a);
  }
  const std::string closedLog = tmp.file("closed");
  const std::string stuckBase = "http://127.0.0.1:" + std::to_string(fullPort) + "/";
  HostileHttpServer server(tmp.file("log"), [&](int fd, const std::string &path) {
    const std::string head = "HTTP/1.0 200 OK\r\nContent-Type: x-world/x-vrml\r\n\r\n";
    if (path == "/a.wrl")
      at600BytesASecond(fd, head + paddedWorld("Slow", 12000), path, closedLog);
    else if (path == "/b.wrl")
      HostileHttpServer::send(fd, head + cubeWorld("Never accepted", inlines(stuckBase, 20)));
    else if (path == "/d.wrl")
      HostileHttpServer::send(fd, head + cubeWorld("Trickled", inlines("", 20)));
    else
      at600BytesASecond(fd, head + paddedWorld("Inline", 6000), path, closedLog);
  }, 300);

  pid_t a = startBrowser();
  ASSERT_NE(top, static_cast<Window>(None));

  // (a) A world at 600 bytes a second: the world on display stays.
  ASSERT_TRUE(remote(server.url("/a.wrl"))) << readFile(tmp.file("remote.err"));
  ASSERT_TRUE(within(30000, [&] { return server.requests().find("GET /a.wrl") != std::string::npos; }));
  expectLiveWindow("a world at 600 bytes a second");

  // (b) The next world ends that transfer; its inlines wait on a port
  // that never accepts.
  ASSERT_TRUE(remote(server.url("/b.wrl"))) << readFile(tmp.file("remote.err"));
  EXPECT_TRUE(within(10000, [&] { return readFile(closedLog).find("closed /a.wrl") != std::string::npos; }))
      << "the slow world's transfer ended";
  ASSERT_TRUE(titled("Never accepted")) << titleOf(dpy);
  ASSERT_TRUE(within(30000, [&] { return connectingTo(fullPort); })) << "an inline is being connected";
  expectLiveWindow("inlines on a port that never accepts");

  // (d) Twenty inlines each at 600 bytes a second; Escape ends them.
  ASSERT_TRUE(remote(server.url("/d.wrl"))) << readFile(tmp.file("remote.err"));
  ASSERT_TRUE(titled("Trickled")) << titleOf(dpy);
  EXPECT_FALSE(connectingTo(fullPort)) << "the inlines of the world before were dropped";
  ASSERT_TRUE(within(30000, [&] { return server.requests().find("GET /i0.wrl") != std::string::npos; }));
  expectLiveWindow("inlines each at 600 bytes a second");

  const size_t before = count(server.requests(), "GET ");
  pressEscapeInView();
  EXPECT_TRUE(within(1000, [&] { return readFile(closedLog).find("closed /i") != std::string::npos; }))
      << "the inline's transfer ended at once";
  EXPECT_TRUE(waitUntilIdle(a, 5)) << "the program rests";
  EXPECT_EQ(count(server.requests(), "GET "), before) << server.requests();
  EXPECT_TRUE(stillRunning(a));
  close(filler);
  close(full);
}

// A served world whose first line comes in two pieces, a second apart,
// loads: given by a request, and reached through an anchor.
TEST_F(LiveFetch, AWorldWhoseFirstLineComesInTwoPiecesLoads) {
  HostileHttpServer server(tmp.file("log"), [&](int fd, const std::string &) {
    const std::string world = cubeWorld("Split");
    HostileHttpServer::send(fd, "HTTP/1.0 200 OK\r\nContent-Type: x-world/x-vrml\r\n\r\n#VRML V1");
    struct pollfd p = {fd, POLLIN, 0};
    poll(&p, 1, 1000);  // the server's pace between the pieces, not an ordering
    HostileHttpServer::send(fd, world.substr(8));
  }, 120);
  ASSERT_TRUE(writeFile(tmp.file("anchor.wrl"),
                        "#VRML V1.0 ascii\nSeparator {\n  DEF Title Info { string \"Anchor\" }\n"
                        "  WWWAnchor { name \"" + server.url("/split.wrl") + "\"\n"
                        "    Cube { width 4 height 4 depth 4 } }\n}\n"));
  pid_t a = startBrowser();
  ASSERT_NE(top, static_cast<Window>(None));

  ASSERT_TRUE(remote(server.url("/split.wrl"))) << readFile(tmp.file("remote.err"));
  EXPECT_TRUE(titled("Split")) << titleOf(dpy);

  ASSERT_TRUE(remote(tmp.file("anchor.wrl"))) << readFile(tmp.file("remote.err"));
  ASSERT_TRUE(titled("Anchor")) << titleOf(dpy);
  ASSERT_TRUE(waitUntilIdle(a, 60));
  const Window view = viewerWindow(dpy, top);
  XWindowAttributes attrs;
  ASSERT_TRUE(XGetWindowAttributes(dpy, view, &attrs));
  EXPECT_TRUE(runXdotool({"mousemove", "--window", std::to_string(view), std::to_string(attrs.width / 2),
                          std::to_string(attrs.height / 2)}));
  EXPECT_TRUE(runXdotool({"click", "1"}));
  EXPECT_TRUE(titled("Split")) << titleOf(dpy);
  EXPECT_TRUE(waitUntilIdle(a, 60));
  EXPECT_EQ(findWindow(dpy, DefaultRootWindow(dpy), "Error", nullptr), static_cast<Window>(None));
  EXPECT_EQ(count(server.requests(), "GET /split.wrl"), 2u);
  EXPECT_TRUE(stillRunning(a));
}

// The X server goes away while a world is still coming: the program ends
// within 5 s, and its temporary file is gone.
TEST_F(LiveFetch, TheXServerGoingAwayEndsTheProgramAndLeavesNoTemporaryFile) {
  glimmora_test::XvfbServer x;
  ASSERT_TRUE(x.start()) << x.error();
  const std::string tmpdir = tmp.file("tmp");
  mkdir(tmpdir.c_str(), 0700);
  const std::string closedLog = tmp.file("closed");
  HostileHttpServer server(tmp.file("log"), [&](int fd, const std::string &path) {
    at600BytesASecond(fd, "HTTP/1.0 200 OK\r\nContent-Type: x-world/x-vrml\r\n\r\n" + paddedWorld("Slow", 60000),
                      path, closedLog);
  }, 300);
  auto tempFiles = [&] { return glimmora_test::countFilesStartingWith(tmpdir, {"GMWRL", "GMTEX"}); };
  Launch l;
  l.args = {server.url("/slow.wrl")};
  l.errPath = tmp.file("x.err");
  l.home = tmp.path();
  l.env = {{"DISPLAY", x.display()}, {"TMPDIR", tmpdir}};
  pid_t pid = startProgram(l);
  programs.add(pid);
  ASSERT_TRUE(within(60000, [&] { return tempFiles() == 1; })) << readFile(l.errPath);
  x.stop();
  EXPECT_NE(waitForExit(pid, 5), -1) << "the program ended by itself";
  EXPECT_EQ(tempFiles(), 0) << readFile(l.errPath);
}
