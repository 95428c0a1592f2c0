// The glimmora program against hostile servers: a reply trickled one byte
// at a time, and worlds that inline others four times over without end.
// Within 10 s of the hostile fetch starting, the program still answers a
// "glimmora -remote" request and then shows the world it names. And a
// world larger than the files the program may write, and a lookup whose
// name service never answers when the program ends.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dirent.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "GlimmoraProgram.h"
#include "HostileHttpServer.h"
#include "TestFiles.h"

namespace {

using namespace glimmora_program;
using glimmora_test::readFile;
using glimmora_test::TempDir;
using glimmora_test::writeFile;

const char kWorld[] = "#VRML V1.0 ascii\nSeparator { Cube { } }\n";

class HostileServers : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(display.open()) << "no display, or another browser owns the selection";
    dpy = display.dpy;
    ASSERT_TRUE(writeFile(tmp.file("w1.wrl"), kWorld));
    ASSERT_TRUE(writeFile(tmp.file("w2.wrl"), kWorld));
  }
  void TearDown() override { display.close(); }
  pid_t start(const std::vector<std::string> &args, const std::string &errName) {
    return programs.start(args, errName);
  }
  // Starts the browser on w1.wrl and waits until it shows it and rests.
  pid_t startBrowser() {
    pid_t a = start({tmp.file("w1.wrl")}, "a.err");
    EXPECT_TRUE(within(60000, [&] { return titleOf(dpy) == "Glimmora: w1.wrl (Walk Viewer)"; }))
        << readFile(tmp.file("a.err"));
    EXPECT_TRUE(waitUntilIdle(a, 60 * kSlower));
    return a;
  }
  bool remote(const std::string &arg, const std::string &errName, std::chrono::steady_clock::time_point deadline) {
    return programs.remote(arg, errName, deadline);
  }
  TempDir tmp;
  StartedPrograms programs{tmp.path()};
  ProgramDisplay display;
  Display *dpy = nullptr;
};

}  // namespace

// A server that sends a valid world one byte every 20 s: the program gives
// the transfer up and answers a remote request within 10 s of the request
// the server saw, then shows the world that request names.
TEST_F(HostileServers, ASlowReplyLeavesTheProgramAnswering) {
  pid_t a = startBrowser();
  HostileHttpServer server(
      tmp.file("log"),
      [&](int fd, const std::string &) { HostileHttpServer::trickle(fd, HostileHttpServer::world(kWorld), 1, 20000); },
      120);
  // Handed over to the browser, which starts the fetch.
  pid_t first = start({"-remote", server.url("/slow.wrl")}, "r1.err");
  ASSERT_TRUE(within(30000, [&] { return server.requestCount() == 1; })) << readFile(tmp.file("a.err"));
  const auto asked = std::chrono::steady_clock::now();
  EXPECT_TRUE(remote(tmp.file("w2.wrl"), "r2.err", asked + std::chrono::seconds(10)))
      << readFile(tmp.file("r2.err")) << readFile(tmp.file("a.err"));
  EXPECT_TRUE(within(10000, [&] { return titleOf(dpy) == "Glimmora: w2.wrl (Walk Viewer)"; })) << titleOf(dpy);
  EXPECT_TRUE(stillRunning(a));
  int status = 0;
  EXPECT_TRUE(within(10000, [&] { return waitpid(first, &status, WNOHANG) == first; }));
}

// Each world inlines the next four times (l1.wrl in l0.wrl, l2.wrl in
// l1.wrl...; the nesting depth alone lets 4^16 fetches through). While the
// program works through it, a remote request is answered within 10 s of
// the first request and its world shown. Given the world again and left to
// it, the program comes to rest with one fetch per world and a warning
// that the world's inlines are spent.
TEST_F(HostileServers, AnInlineFanOutLeavesTheProgramAnswering) {
  pid_t a = startBrowser();
  HostileHttpServer server(
      tmp.file("log"),
      [&](int fd, const std::string &path) {
        const int level = atoi(path.c_str() + 2);  // "/l<n>.wrl"
        std::string world = "#VRML V1.0 ascii\nSeparator {\n";
        for (int i = 0; i < 4; i++)
          world += "  Separator { Translation { translation " + std::to_string(i) + " 0 0 } WWWInline { name \"l" +
                   std::to_string(level + 1) + ".wrl\" } }\n";
        world += "  Cube { }\n}\n";
        HostileHttpServer::send(fd, HostileHttpServer::world(world));
      },
      300);
  pid_t first = start({"-remote", server.url("/l0.wrl")}, "r1.err");
  ASSERT_TRUE(within(30000, [&] { return server.requestCount() >= 1; })) << readFile(tmp.file("a.err"));
  const auto asked = std::chrono::steady_clock::now();
  EXPECT_TRUE(remote(tmp.file("w2.wrl"), "r2.err", asked + std::chrono::seconds(10)))
      << readFile(tmp.file("r2.err")) << readFile(tmp.file("a.err"));
  EXPECT_TRUE(within(10000, [&] { return titleOf(dpy) == "Glimmora: w2.wrl (Walk Viewer)"; })) << titleOf(dpy);
  int status = 0;
  EXPECT_TRUE(within(10000, [&] { return waitpid(first, &status, WNOHANG) == first; }));

  const size_t before = server.requestCount();
  EXPECT_TRUE(remote(server.url("/l0.wrl"), "r3.err", std::chrono::steady_clock::now() + std::chrono::seconds(20)))
      << readFile(tmp.file("r3.err"));
  ASSERT_TRUE(within(30000, [&] { return server.requestCount() > before; }));
  EXPECT_TRUE(waitUntilIdle(a, 120 * kSlower)) << server.requestCount() - before << " requests";
  EXPECT_LE(server.requestCount() - before, 18u) << server.requests();
  EXPECT_NE(findWindow(dpy, DefaultRootWindow(dpy), "Warning", nullptr), static_cast<Window>(None));
  EXPECT_TRUE(stillRunning(a));
}

// Files the program writes may not grow past 64 KB (its file size limit,
// set in its own process) and the world it is given is 200 KB, more than
// the temporary file it is read from may hold: the program is not ended by
// the signal such a write sends, an Error box says why the world did not
// come, and the program goes on to show a world under the limit.
TEST_F(HostileServers, AWorldPastTheFileSizeLimitLeavesTheProgramStanding) {
  std::string big = kWorld;
  while (big.size() < 200000) big += "# a comment line that only takes room in the world's file\n";
  ASSERT_TRUE(writeFile(tmp.file("big.wrl"), big));
  Launch l;
  l.args = {tmp.file("big.wrl")};
  l.home = tmp.path();
  l.errPath = tmp.file("a.err");
  l.fileSizeLimit = 64 << 10;
  const pid_t pid = startProgram(l);
  programs.add(pid);
  ASSERT_NE(waitForWindow(dpy, "Error", nullptr, pid, 60), static_cast<Window>(None))
      << "running: " << stillRunning(pid) << "\n"
      << readFile(tmp.file("a.err"));
  EXPECT_TRUE(stillRunning(pid));
  EXPECT_TRUE(remote(tmp.file("w2.wrl"), "r.err", std::chrono::steady_clock::now() + std::chrono::seconds(60)))
      << readFile(tmp.file("r.err"));
  EXPECT_TRUE(within(30000, [&] { return titleOf(dpy) == "Glimmora: w2.wrl (Walk Viewer)"; })) << titleOf(dpy);
  EXPECT_TRUE(stillRunning(pid));
}

namespace {

// The processes whose parent is parent and whose command line holds word,
// still running (not ended).
std::vector<pid_t> childrenRunning(pid_t parent, const std::string &word) {
  std::vector<pid_t> found;
  DIR *d = opendir("/proc");
  if (d == nullptr) return found;
  while (struct dirent *e = readdir(d)) {
    const pid_t pid = static_cast<pid_t>(atol(e->d_name));
    if (pid <= 0) continue;
    const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    const size_t close = stat.rfind(')');
    char state = 0;
    int ppid = 0;
    if (close == std::string::npos || sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) != 2) continue;
    if (state == 'Z' || state == 'X' || (parent > 0 && ppid != parent)) continue;
    std::string line = readFile("/proc/" + std::to_string(pid) + "/cmdline");
    for (char &c : line)
      if (c == '\0') c = ' ';
    if (line.find(word) != std::string::npos) found.push_back(pid);
  }
  closedir(d);
  return found;
}

}  // namespace

// A world whose inline names a host whose name service never answers (a
// stand-in preloaded into the program and the lookup program it runs):
// however the program ends (Ctrl+Q, File > Exit, SIGTERM, or killed), the
// lookup program it started for that name ends with it.
TEST_F(HostileServers, TheLookupProgramEndsWithTheProgram) {
  ASSERT_TRUE(writeFile(tmp.file("hung.wrl"),
                        "#VRML V1.0 ascii\nSeparator { DEF Title Info { string \"Hung\" } Cube { }\n"
                        " WWWInline { name \"http://never.hung.test/i.wrl\" } }\n"));
  const char *asan = getenv("ASAN_OPTIONS");
  // The program ends by exit with its window in place; the stand-in is
  // preloaded before any sanitizer's runtime.
  const std::string asanOptions =
      (asan != nullptr ? std::string(asan) + ":" : std::string()) + "detect_leaks=0:verify_asan_link_order=0";
  const char *const ways[] = {"Ctrl+Q", "File > Exit", "SIGTERM", "killed"};
  for (const char *way : ways) {
    SCOPED_TRACE(way);
    Launch l;
    l.args = {tmp.file("hung.wrl")};
    l.home = tmp.path();
    l.errPath = tmp.file("a.err");
    l.env = {{"LD_PRELOAD", GLIMMORA_HUNG_NAMES}, {"ASAN_OPTIONS", asanOptions}};
    const pid_t pid = startProgram(l);
    Window top = waitForWindow(dpy, "Glimmora: Hung", nullptr, pid, 60);
    ASSERT_NE(top, static_cast<Window>(None)) << readFile(l.errPath);
    std::vector<pid_t> lookups;
    ASSERT_TRUE(within(60000, [&] {
      lookups = childrenRunning(pid, "never.hung.test");
      return !lookups.empty();
    })) << "no lookup began";
    // Ended while the name is looked up (long before the connect time is
    // over).
    const std::string how = way;
    if (how == "Ctrl+Q") {
      ASSERT_TRUE(pointerIntoView(dpy, viewerWindow(dpy, top)));
      EXPECT_TRUE(runXdotool({"key", "ctrl+q"}));
    } else if (how == "File > Exit") {
      const std::vector<Window> titles = menuTitles(dpy, top);
      ASSERT_EQ(titles.size(), 7u);
      EXPECT_TRUE(runXdotool({"mousemove", "--window", std::to_string(titles[0]), "10", "10", "click", "1"}));
      EXPECT_TRUE(within(20000, [&] { return postedMenu(dpy) != None; })) << "the File menu opened";
      // Exit is the last item: up from the first.
      EXPECT_TRUE(runXdotool({"key", "Up", "Return"}));
    } else {
      kill(pid, how == "SIGTERM" ? SIGTERM : SIGKILL);
    }
    int status = 0;
    EXPECT_TRUE(waitForEnd(pid, 60, &status)) << "the program did not end";
    if (how == "Ctrl+Q" || how == "File > Exit") {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    const bool ended = within(10000, [&] {
      const std::vector<pid_t> running = childrenRunning(0, "never.hung.test");
      return std::none_of(lookups.begin(), lookups.end(),
                          [&](pid_t p) { return std::find(running.begin(), running.end(), p) != running.end(); });
    });
    EXPECT_TRUE(ended) << "the lookup program runs on";
    for (pid_t lookup : childrenRunning(0, "never.hung.test")) kill(lookup, SIGKILL);
  }
}
