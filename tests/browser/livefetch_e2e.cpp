// The glimmora program while its fetches are slow or stuck: a world sent
// at 600 bytes a second, twenty inlines on a port whose accept queue is
// full, twenty inlines each sent at 600 bytes a second. Meanwhile the
// program answers a single-instance request within 2 s, paints what an
// expose uncovers, and opens its File menu within 1 s; a new world ends
// the transfer of the old one, and Escape (Stop Loading) ends every
// transfer at once, after which the program rests. A served world whose
// first line comes in two pieces loads, also through an anchor; and the X
// server going away, or a signal, during a fetch ends the program without
// leaving its temporary file.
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
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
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

class LiveFetch : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(display.open()) << "no display, or another browser owns the selection";
    dpy = display.dpy;
  }
  void TearDown() override { display.close(); }
  // The program on a world file (red cube titled "Start"), shown and at
  // rest; its top window is kept.
  // The program on its start world, with env set in its environment.
  pid_t startBrowser(const std::vector<std::pair<std::string, std::string>> &env = {}) {
    EXPECT_TRUE(writeFile(tmp.file("start.wrl"), cubeWorld("Start")));
    Launch l;
    l.args = {tmp.file("start.wrl")};
    l.errPath = tmp.file("a.err");
    l.home = tmp.path();
    l.env = env;
    pid_t a = startProgram(l);
    programs.add(a);
    top = waitForWindow(dpy, "Glimmora: Start", nullptr, a, 60);
    EXPECT_NE(top, static_cast<Window>(None)) << readFile(tmp.file("a.err"));
    EXPECT_TRUE(waitUntilIdle(a, 60 * kSlower));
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
    const long answered = msUntil(30000, [&] { return probe.answered(); });
    EXPECT_TRUE(answered >= 0 && answered <= 2000) << "a request answered within 2 s: after " << answered << " ms";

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
    const long opened = msUntil(30000, [&] { return postedMenu(dpy) != None; });
    EXPECT_TRUE(opened >= 0 && opened <= 1000) << "the File menu opened within 1 s: after " << opened << " ms";
    EXPECT_TRUE(runXdotool({"key", "Escape"}));
    EXPECT_TRUE(within(10000, [&] { return postedMenu(dpy) == None; })) << "and closed";
  }
  // A server that sends every request a 60 KB world at 600 B/s.
  std::unique_ptr<HostileHttpServer> tricklingServer() {
    const std::string closedLog = tmp.file("closed");
    return std::make_unique<HostileHttpServer>(
        tmp.file("log"),
        [closedLog](int fd, const std::string &path) {
          HostileHttpServer::at600BytesASecond(fd, HostileHttpServer::world(paddedWorld("Slow", 60000)), path,
                                               closedLog);
        },
        300);
  }
  // The program on `url` with a home of its own (the preferences file a
  // run writes names its temporary directory) and home/tmp as its
  // temporary directory.
  Launch launchWithOwnHome(const std::string &url, const std::string &home) {
    mkdir(home.c_str(), 0700);
    mkdir((home + "/tmp").c_str(), 0700);
    Launch l;
    l.args = {url};
    l.errPath = home + "/err";
    l.home = home;
    l.env = {{"TMPDIR", home + "/tmp"}};
    return l;
  }
  // Starts the program as `l` says; its PID once it holds its temporary
  // file in `tmpdir` open (the file has no name there), or -1.
  pid_t startUntilTempFile(const Launch &l, const std::string &tmpdir) {
    pid_t pid = startProgram(l);
    programs.add(pid);
    return within(60000, [&] { return glimmora_test::countOpenFilesIn(std::to_string(pid), tmpdir) == 1; }) ? pid : -1;
  }
  // Escape with the pointer in the view: Stop Loading.
  void pressEscapeInView() {
    EXPECT_TRUE(pointerIntoView(dpy, viewerWindow(dpy, top)));
    EXPECT_TRUE(runXdotool({"key", "Escape"}));
  }

  TempDir tmp;
  StartedPrograms programs{tmp.path()};
  ProgramDisplay display;
  Display *dpy = nullptr;
  Window top = None;
};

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
  // An inline takes 100 s: none can end between the count of requests and
  // the Escape.
  HostileHttpServer server(
      tmp.file("log"),
      [&](int fd, const std::string &path) {
        if (path == "/a.wrl")
          HostileHttpServer::at600BytesASecond(fd, HostileHttpServer::world(paddedWorld("Slow", 12000)), path,
                                               closedLog);
        else if (path == "/b.wrl")
          HostileHttpServer::send(fd, HostileHttpServer::world(cubeWorld("Never accepted", inlines(stuckBase, 20))));
        else if (path == "/d.wrl")
          HostileHttpServer::send(fd, HostileHttpServer::world(cubeWorld("Trickled", inlines("", 20))));
        else
          HostileHttpServer::at600BytesASecond(fd, HostileHttpServer::world(paddedWorld("Inline", 60000)), path,
                                               closedLog);
      },
      300, true);

  // A transfer holds its place for 0.5 s before it is set aside (2 s as
  // installed).
  pid_t a = startBrowser({{"GLIMMORA_TEST_SLOW_AFTER_MS", "500"}});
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

  // Four inlines are fetched side by side, and each four that hold their
  // places too long are set aside for the next, up to sixteen transfers:
  // all sixteen under way, the last four inlines waiting.
  ASSERT_TRUE(within(30000, [&] { return server.requestCount() == 3 + 16; })) << server.requests();
  const size_t before = server.requestCount();
  pressEscapeInView();
  const long ended = msUntil(30000, [&] { return readFile(closedLog).find("closed /i") != std::string::npos; });
  EXPECT_TRUE(ended >= 0 && ended <= 1000) << "the inline's transfer ended within 1 s: after " << ended << " ms";
  EXPECT_TRUE(waitUntilIdle(a, 5)) << "the program rests";
  EXPECT_EQ(server.requestCount(), before) << server.requests();
  EXPECT_TRUE(stillRunning(a));
  close(filler);
  close(full);
}

// A served world whose first line comes in two pieces, a second apart,
// loads: given by a request, and reached through an anchor.
TEST_F(LiveFetch, AWorldWhoseFirstLineComesInTwoPiecesLoads) {
  HostileHttpServer server(
      tmp.file("log"),
      [&](int fd, const std::string &) {
        const std::string world = cubeWorld("Split");
        HostileHttpServer::send(fd, HostileHttpServer::world(world.substr(0, 8)));
        struct pollfd p = {fd, POLLIN, 0};
        poll(&p, 1, 1000);  // the server's pace between the pieces, not an ordering
        HostileHttpServer::send(fd, world.substr(8));
      },
      120);
  ASSERT_TRUE(writeFile(tmp.file("anchor.wrl"),
                        "#VRML V1.0 ascii\nSeparator {\n  DEF Title Info { string \"Anchor\" }\n"
                        "  WWWAnchor { name \"" +
                            server.url("/split.wrl") +
                            "\"\n"
                            "    Cube { width 4 height 4 depth 4 } }\n}\n"));
  pid_t a = startBrowser();
  ASSERT_NE(top, static_cast<Window>(None));

  ASSERT_TRUE(remote(server.url("/split.wrl"))) << readFile(tmp.file("remote.err"));
  EXPECT_TRUE(titled("Split")) << titleOf(dpy);

  ASSERT_TRUE(remote(tmp.file("anchor.wrl"))) << readFile(tmp.file("remote.err"));
  ASSERT_TRUE(titled("Anchor")) << titleOf(dpy);
  ASSERT_TRUE(waitUntilIdle(a, 60 * kSlower));
  const Window view = viewerWindow(dpy, top);
  XWindowAttributes attrs;
  ASSERT_TRUE(XGetWindowAttributes(dpy, view, &attrs));
  EXPECT_TRUE(runXdotool({"mousemove", "--window", std::to_string(view), std::to_string(attrs.width / 2),
                          std::to_string(attrs.height / 2)}));
  EXPECT_TRUE(runXdotool({"click", "1"}));
  EXPECT_TRUE(titled("Split")) << titleOf(dpy);
  EXPECT_TRUE(waitUntilIdle(a, 60 * kSlower));
  EXPECT_EQ(findWindow(dpy, DefaultRootWindow(dpy), "Error", nullptr), static_cast<Window>(None));
  EXPECT_EQ(server.requestCount(), 2u) << server.requests();
  EXPECT_TRUE(stillRunning(a));
}

// The X server goes away while a world is still coming: the program ends
// within 5 s, and its temporary file is gone.
TEST_F(LiveFetch, TheXServerGoingAwayEndsTheProgramAndLeavesNoTemporaryFile) {
  glimmora_test::XvfbServer x;
  ASSERT_TRUE(x.start()) << x.error();
  const std::string tmpdir = tmp.file("tmp");
  mkdir(tmpdir.c_str(), 0700);
  auto server = tricklingServer();
  Launch l;
  l.args = {server->url("/slow.wrl")};
  l.errPath = tmp.file("x.err");
  l.home = tmp.path();
  l.env = {{"DISPLAY", x.display()}, {"TMPDIR", tmpdir}};
  const pid_t pid = startUntilTempFile(l, tmpdir);
  ASSERT_NE(pid, -1) << readFile(l.errPath);
  x.stop();
  EXPECT_NE(waitForExit(pid, 5), -1) << "the program ended by itself";
  EXPECT_EQ(glimmora_test::countTempFiles(tmpdir), 0) << readFile(l.errPath);
}

// SIGTERM, SIGINT or SIGHUP while a world is still coming: the program
// ends by that signal, and its temporary file is gone.
TEST_F(LiveFetch, ASignalEndsTheProgramAndLeavesNoTemporaryFile) {
  auto server = tricklingServer();
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    const std::string home = tmp.file("home" + std::to_string(sig));
    const Launch l = launchWithOwnHome(server->url("/slow.wrl"), home);
    const pid_t pid = startUntilTempFile(l, home + "/tmp");
    ASSERT_NE(pid, -1) << readFile(l.errPath);
    kill(pid, sig);
    int status = 0;
    EXPECT_TRUE(waitForEnd(pid, 30, &status)) << "the program ended";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "status " << status;
    EXPECT_EQ(glimmora_test::countTempFiles(home + "/tmp"), 0) << readFile(l.errPath);
  }
}

// A program started with SIGHUP ignored (as under nohup) keeps ignoring it:
// after the hang-up it still answers requests, and a later SIGTERM still
// ends the program and removes its temporary file.
TEST_F(LiveFetch, ASignalIgnoredAtStartStaysIgnored) {
  auto server = tricklingServer();
  const std::string home = tmp.file("home");
  const Launch l = launchWithOwnHome(server->url("/slow.wrl"), home);
  // The child inherits the ignored hang-up through exec.
  struct sigaction ignore, before;
  memset(&ignore, 0, sizeof ignore);
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGHUP, &ignore, &before);
  const pid_t pid = startUntilTempFile(l, home + "/tmp");
  sigaction(SIGHUP, &before, nullptr);
  ASSERT_NE(pid, -1) << readFile(l.errPath);
  kill(pid, SIGHUP);
  // Two requests answered one after the other: the loop has gone round
  // since the hang-up arrived.
  for (int i = 0; i < 2; ++i) {
    RemoteProbe probe(dpy);
    EXPECT_TRUE(within(30000, [&] { return probe.answered(); })) << "request " << i << " answered";
  }
  EXPECT_TRUE(stillRunning(pid)) << "the hang-up is ignored";
  kill(pid, SIGTERM);
  int status = 0;
  EXPECT_TRUE(waitForEnd(pid, 30, &status)) << "the program ended";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
  EXPECT_EQ(glimmora_test::countTempFiles(home + "/tmp"), 0) << readFile(l.errPath);
}

namespace {
// True while process pid has a signal sig sent to it and not yet taken.
bool signalPending(pid_t pid, int sig) {
  std::istringstream lines(readProcFile("/proc/" + std::to_string(pid) + "/status"));
  std::string line;
  while (std::getline(lines, line))
    if (line.compare(0, 7, "ShdPnd:") == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (sig - 1) & 1) != 0;
  return false;
}
}  // namespace

// Two SIGTERMs while the program is held up reading a world (its decoder
// runs, and does not end): whatever ends the program, no temporary file
// is left behind, neither the data as it came nor what it decodes to.
TEST_F(LiveFetch, TwoSignalsWhileAWorldIsReadLeaveNoFile) {
  const std::string home = tmp.file("home");
  const std::string bin = tmp.file("bin"), decoderPid = tmp.file("decoder.pid");
  mkdir(bin.c_str(), 0700);
  // The decoder the program finds first on its PATH: it says it runs,
  // then takes its time (a stuck decoder, not an ordering of the test).
  ASSERT_TRUE(writeFile(bin + "/gzip", "#!/bin/sh\necho $$ > " + decoderPid + "\nexec sleep 60\n"));
  chmod((bin + "/gzip").c_str(), 0700);
  HostileHttpServer server(
      tmp.file("log"),
      [](int fd, const std::string &) {
        HostileHttpServer::send(fd,
                                "HTTP/1.0 200 OK\r\nContent-Type: x-world/x-vrml\r\nContent-Encoding: x-gzip\r\n\r\n" +
                                    std::string(20000, 'z'));
      },
      120);
  Launch l = launchWithOwnHome(server.url("/w.wrl.gz"), home);
  const char *path = getenv("PATH");
  l.env.push_back({"PATH", bin + ":" + (path != nullptr ? path : "/usr/bin:/bin")});
  const pid_t pid = startProgram(l);
  programs.add(pid);
  ASSERT_TRUE(within(60000, [&] { return !readFile(decoderPid).empty(); })) << readFile(l.errPath);
  const pid_t decoder = static_cast<pid_t>(atol(readFile(decoderPid).c_str()));
  struct KillDecoder {
    pid_t pid;
    ~KillDecoder() {
      if (pid > 0) kill(pid, SIGKILL);
    }
  } killDecoder{decoder};
  kill(pid, SIGTERM);
  // The first is taken (or has ended the program) before the second comes.
  ASSERT_TRUE(within(30000, [&] { return !stillRunning(pid) || !signalPending(pid, SIGTERM); }));
  kill(pid, SIGTERM);
  int status = 0;
  EXPECT_TRUE(!stillRunning(pid) || waitForEnd(pid, 30, &status)) << "the program ended";
  EXPECT_EQ(glimmora_test::countTempFiles(home + "/tmp"), 0) << readFile(l.errPath);
}
