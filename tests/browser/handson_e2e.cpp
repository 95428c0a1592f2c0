// The glimmora program in a user's hands, seen from outside: the busy
// pointer while a world is fetched, however the fetch was asked for; a URL
// of any scheme on the command line or through "-remote" is a URL; the
// inlines of a world come side by side, from a server that answers each
// after a delay of its own.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/cursorfont.h>
#include <X11/extensions/Xfixes.h>
#include <poll.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GlimmoraProgram.h"
#include "HostileHttpServer.h"
#include "TestFiles.h"

namespace {

using namespace glimmora_program;
using glimmora_test::readFile;
using glimmora_test::TempDir;
using glimmora_test::writeFile;

// A world of one cube of the given colour ("r g b") filling the middle of
// the view before a black background, titled, with whatever more is given.
std::string cubeOf(const std::string &title, const std::string &colour, const std::string &more = "") {
  return "#VRML V1.0 ascii\nSeparator {\n  DEF Title Info { string \"" + title + "\" }\n"
         "  LightModel { model BASE_COLOR }\n  Material { diffuseColor " + colour + " }\n"
         "  Cube { width 4 height 4 depth 4 }\n" + more + "}\n";
}

// The pointer's picture as the server shows it now.
struct CursorPicture {
  int width = 0, height = 0, xhot = 0, yhot = 0;
  std::vector<unsigned long> pixels;
  bool operator==(const CursorPicture &o) const {
    return width == o.width && height == o.height && xhot == o.xhot && yhot == o.yhot && pixels == o.pixels;
  }
};

CursorPicture cursorNow(Display *dpy) {
  CursorPicture c;
  XFixesCursorImage *image = XFixesGetCursorImage(dpy);
  if (image == nullptr) return c;
  c.width = image->width;
  c.height = image->height;
  c.xhot = image->xhot;
  c.yhot = image->yhot;
  c.pixels.assign(image->pixels, image->pixels + static_cast<size_t>(image->width) * image->height);
  XFree(image);
  return c;
}

void pointerTo(Display *dpy, Window w, int x, int y) {
  XWarpPointer(dpy, None, w, 0, 0, 0, 0, x, y);
  XSync(dpy, False);
}

class HandsOn : public ::testing::Test {
 protected:
  void SetUp() override {
    // Pointers are the cursor font's, here and in the programs started: a
    // theme's pictures may be animated.
    setenv("XCURSOR_CORE", "1", 1);
    ASSERT_TRUE(display.open()) << "no display, or another browser owns the selection";
    dpy = display.dpy;
  }
  void TearDown() override {
    display.close();
    unsetenv("XCURSOR_CORE");
  }
  // The program with args, its window titled title shown and at rest.
  pid_t startShowing(const std::vector<std::string> &args, const std::string &title) {
    const pid_t pid = programs.start(args, "a.err");
    top = waitForWindow(dpy, "Glimmora: " + title, nullptr, pid, 60);
    EXPECT_NE(top, static_cast<Window>(None)) << readFile(tmp.file("a.err"));
    EXPECT_TRUE(waitUntilIdle(pid, 60));
    return pid;
  }
  // "glimmora -remote arg", ended with status 0 within 30 s.
  bool remote(const std::string &arg) {
    return programs.remote(arg, "remote.err", std::chrono::steady_clock::now() + std::chrono::seconds(30));
  }
  bool titled(const std::string &title) {
    return within(30000, [&] { return titleOf(dpy).compare(0, 10 + title.size(), "Glimmora: " + title) == 0; });
  }
  Window view() { return viewerWindow(dpy, top); }
  // Keys typed with the pointer in the view's lower left part.
  void keysInView(const std::string &keys) {
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(dpy, view(), &a));
    ASSERT_TRUE(runXdotool({"mousemove", "--window", std::to_string(view()), std::to_string(a.width / 8),
                            std::to_string(a.height * 7 / 8)}));
    ASSERT_TRUE(runXdotool({"key", keys}));
  }
  // Posts the menu of the bar at index and activates its item at index
  // item (by keys: the first item is the one armed).
  void menuItem(int menu, int item) {
    const std::vector<Window> titles = menuTitles(dpy, top);
    ASSERT_EQ(titles.size(), 7u);
    ASSERT_TRUE(runXdotool({"mousemove", "--window", std::to_string(titles[menu]), "10", "10"}));
    ASSERT_TRUE(runXdotool({"click", "1"}));
    ASSERT_TRUE(within(30000, [&] { return postedMenu(dpy) != None; }));
    for (int i = 0; i < item; i++) ASSERT_TRUE(runXdotool({"key", "Down"}));
    ASSERT_TRUE(runXdotool({"key", "Return"}));
  }

  TempDir tmp;
  StartedPrograms programs{tmp.path()};
  ProgramDisplay display;
  Display *dpy = nullptr;
  Window top = None;
};

}  // namespace

// A URL of any scheme is a URL: given on the command line, an ftp: URL is
// not read as a file under the working directory; it names the window
// (its location line shows it) and an Error box says why nothing came.
// Through "-remote" the same.
TEST_F(HandsOn, AnyUrlSchemeOnTheCommandLineIsAUrl) {
  const std::string work = tmp.file("w");
  mkdir(work.c_str(), 0700);
  Launch l;
  l.args = {"ftp://127.0.0.1:9/x.wrl"};
  l.workDir = work;
  l.home = tmp.path();
  l.errPath = tmp.file("a.err");
  const pid_t pid = startProgram(l);
  programs.add(pid);
  top = waitForWindow(dpy, "Glimmora", nullptr, pid, 60);
  ASSERT_NE(top, static_cast<Window>(None)) << readFile(l.errPath);
  ASSERT_NE(waitForWindow(dpy, "Error", nullptr, pid, 60), static_cast<Window>(None));
  ASSERT_TRUE(waitUntilIdle(pid, 60));
  EXPECT_EQ(locationLine(dpy, top, pid), "ftp://127.0.0.1:9/x.wrl");

  ASSERT_TRUE(remote("gopher://127.0.0.1:9/y.wrl")) << readFile(tmp.file("remote.err"));
  ASSERT_TRUE(within(30000, [&] { return countWindows(dpy, DefaultRootWindow(dpy), "Error") == 2; }));
  ASSERT_TRUE(waitUntilIdle(pid, 60));
  EXPECT_EQ(locationLine(dpy, top, pid), "gopher://127.0.0.1:9/y.wrl");
  EXPECT_TRUE(stillRunning(pid));
}

namespace {

// The picture the server shows for the busy pointer: the program's (the
// font's watch), shown over a window of the test's own.
CursorPicture busyPicture(Display *dpy) {
  XSetWindowAttributes set;
  set.override_redirect = True;
  Window mine = XCreateWindow(dpy, DefaultRootWindow(dpy), 0, 0, 40, 40, 0, CopyFromParent, InputOutput,
                              CopyFromParent, CWOverrideRedirect, &set);
  Cursor watch = XCreateFontCursor(dpy, XC_watch);
  XDefineCursor(dpy, mine, watch);
  XMapRaised(dpy, mine);
  XWindowAttributes a;
  within(10000, [&] { return viewable(dpy, mine, &a); });
  CursorPicture picture;
  within(10000, [&] {
    pointerTo(dpy, mine, 20, 20);
    picture = cursorNow(dpy);
    return picture.width > 1;
  });
  XDestroyWindow(dpy, mine);
  XFreeCursor(dpy, watch);
  XSync(dpy, False);
  return picture;
}

}  // namespace

// A world asked for by "-remote", typed into the location line, reloaded
// or reached by Back: while it is fetched (the server holds its reply
// until the test lets it go) the pointer is the busy one over the view and
// over the message line below it; once the world is in place it is not.
TEST_F(HandsOn, TheBusyPointerShowsWhileAWorldIsFetchedHoweverAskedFor) {
  ReplyGate gate;
  HostileHttpServer server(tmp.file("log"), [&](int fd, const std::string &path) {
    if (gate.wait(fd) == 'y')
      HostileHttpServer::send(fd, HostileHttpServer::world(cubeOf(path.substr(1, 1), path == "/b.wrl" ? "0 1 0" : "1 0 0")));
  });
  const CursorPicture busy = busyPicture(dpy);
  ASSERT_GT(busy.width, 0) << "the server shows pointer pictures";

  const pid_t pid = programs.start({server.url("/a.wrl")}, "a.err");
  gate.release();
  top = waitForWindow(dpy, "Glimmora: a", nullptr, pid, 60);
  ASSERT_NE(top, static_cast<Window>(None)) << readFile(tmp.file("a.err"));
  ASSERT_TRUE(waitUntilIdle(pid, 60));

  // Where the pointer is looked at: the view's middle, and the message
  // line at the foot of the main window.
  auto pointerIsBusy = [&](bool overView) {
    XWindowAttributes a;
    if (overView) {
      XGetWindowAttributes(dpy, view(), &a);
      pointerTo(dpy, view(), a.width / 2, a.height / 2);
    } else {
      XGetWindowAttributes(dpy, top, &a);
      pointerTo(dpy, top, 40, a.height - 6);
    }
    return cursorNow(dpy) == busy;
  };
  struct Path {
    std::string name, path;
    std::function<void()> ask;
  };
  const Path paths[] = {
      {"-remote", "/b.wrl", [&] { ASSERT_TRUE(remote(server.url("/b.wrl"))) << readFile(tmp.file("remote.err")); }},
      {"typed", "/c.wrl",
       [&] {
         ASSERT_TRUE(selectLocationLine(dpy, top));
         ASSERT_TRUE(runXdotool({"type", server.url("/c.wrl")}));
         ASSERT_TRUE(runXdotool({"key", "Return"}));
       }},
      {"Reload", "/c.wrl", [&] { keysInView("ctrl+r"); }},
      {"Back", "/b.wrl", [&] { keysInView("ctrl+Prior"); }},
  };
  for (const Path &p : paths) {
    SCOPED_TRACE(p.name);
    const size_t before = server.requestCount();
    p.ask();
    ASSERT_TRUE(within(30000, [&] { return server.requestCount() > before; })) << server.requests();
    EXPECT_TRUE(within(10000, [&] { return pointerIsBusy(true); })) << "over the view";
    EXPECT_TRUE(within(10000, [&] { return pointerIsBusy(false); })) << "over the message line";
    gate.release();
    EXPECT_TRUE(titled(p.path.substr(1, 1))) << titleOf(dpy);
    EXPECT_TRUE(within(30000, [&] { return !pointerIsBusy(true) && !pointerIsBusy(false); })) << "once in place";
  }
  EXPECT_TRUE(stillRunning(pid));
}

namespace {

// Cubes in a row along x (at -7, -5, ... 7) seen through a camera that
// shows them all, each the inline "iN.wrl" of its own colour.
const int kInlines = 8;
const char *const kColours[kInlines] = {"1 0 0", "0 1 0", "0 0 1", "1 1 0", "1 0 1", "0 1 1", "1 1 1", "1 0.5 0"};
const unsigned long kPixels[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};
std::string rowOfInlines(const std::string &title, int count) {
  std::string text = "#VRML V1.0 ascii\nSeparator {\n  DEF Title Info { string \"" + title + "\" }\n"
                     "  PerspectiveCamera { position 0 0 25 }\n";
  for (int i = 0; i < count; i++) text += "  WWWInline { name \"i" + std::to_string(i) + ".wrl\" }\n";
  return text + "}\n";
}
std::string inlineCube(int i) {
  return "#VRML V1.0 ascii\nSeparator {\n  Translation { translation " + std::to_string(-7 + 2 * i) +
         " 0 0 }\n  LightModel { model BASE_COLOR }\n  Material { diffuseColor " + kColours[i] + " }\n"
         "  Cube { width 1.5 height 1.5 depth 1.5 }\n}\n";
}
int inlineIndex(const std::string &path) { return path.size() > 2 && path[1] == 'i' ? atoi(path.c_str() + 2) : -1; }

// Milliseconds of the monotonic clock (the same in every process).
long msNow() {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now().time_since_epoch())
                               .count());
}

// Appends a line to a log file (each write whole: the server's processes
// share it).
void note(const std::string &log, const std::string &line) {
  if (FILE *f = fopen(log.c_str(), "ab")) {
    fputs((line + "\n").c_str(), f);
    fclose(f);
  }
}

// How many cubes the middle row of the view crosses: runs of pixels other
// than the black background.
int cubesAcross(const Pixels &p) {
  int runs = 0;
  for (int x = 0; x < p.width; x++)
    if (p.at(x, p.height / 2) != 0 && (x == 0 || p.at(x - 1, p.height / 2) == 0)) runs++;
  return runs;
}

// Whether the view shows any pixel of the colour.
bool showsColour(const Pixels &p, unsigned long colour) {
  return std::find(p.rgb.begin(), p.rgb.end(), colour) != p.rgb.end();
}

// The most replies under way at once: lines "open ..." and "sent ..." in
// the order they were written.
int mostAtOnce(const std::string &text) {
  int now = 0, most = 0;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find('\n', at);
    const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (line.compare(0, 5, "open ") == 0) most = std::max(most, ++now);
    if (line.compare(0, 5, "sent ") == 0) now--;
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return most;
}

}  // namespace

// A world of eight inlines on a server that answers each inline after
// 1.5 s (a delay the server counts itself) is complete within 6 s of its
// request: the inlines are fetched side by side, at most four at once.
TEST_F(HandsOn, EightSlowInlinesAreFetchedSideBySide) {
  const std::string times = tmp.file("times");
  HostileHttpServer server(tmp.file("log"), [&](int fd, const std::string &path) {
    if (path == "/row.wrl") {
      note(times, "asked " + std::to_string(msNow()));
      HostileHttpServer::send(fd, HostileHttpServer::world(rowOfInlines("Row", kInlines)));
      return;
    }
    note(times, "open " + path);
    struct pollfd p = {fd, POLLIN, 0};
    poll(&p, 1, 1500);  // the server's own delay before it answers, not an ordering
    HostileHttpServer::send(fd, HostileHttpServer::world(inlineCube(inlineIndex(path))));
    note(times, "sent " + path);
  }, 300, true);
  ASSERT_TRUE(writeFile(tmp.file("start.wrl"), cubeOf("Start", "1 0 0")));
  const pid_t pid = startShowing({tmp.file("start.wrl")}, "Start");
  ASSERT_NE(top, static_cast<Window>(None));

  auto complete = [&] {
    return titleOf(dpy).compare(0, 13, "Glimmora: Row") == 0 && cubesAcross(readPixels(dpy, view())) == kInlines;
  };
  ASSERT_TRUE(remote(server.url("/row.wrl"))) << readFile(tmp.file("remote.err"));
  const bool done = within(60000, complete);
  const std::string log = readFile(times);
  const size_t asked = log.find("asked ");
  ASSERT_NE(asked, std::string::npos) << log;
  const long ms = msNow() - atol(log.c_str() + asked + 6);
  EXPECT_TRUE(done && ms <= 6000) << "the world complete within 6 s of its request: after " << ms << " ms";
  const int most = mostAtOnce(readFile(times));
  EXPECT_GE(most, 2) << readFile(times);
  EXPECT_LE(most, 4) << readFile(times);
  EXPECT_TRUE(stillRunning(pid));
}

// Of four inlines, the first is held by the server: the three after it
// have come, and still wait for it before they are shown; once it comes,
// all four are. With the first held again in a world of its own, Escape
// ends the wait, and the three that had come are never shown.
TEST_F(HandsOn, InlinesThatComeEarlyWaitForTheOnesBeforeThem) {
  const std::string times = tmp.file("times");
  ReplyGate gate;
  HostileHttpServer server(tmp.file("log"), [&](int fd, const std::string &path) {
    if (path == "/four.wrl" || path == "/again.wrl") {
      HostileHttpServer::send(fd, HostileHttpServer::world(rowOfInlines(path == "/four.wrl" ? "Four" : "Again", 4)));
      return;
    }
    if (inlineIndex(path) == 0 && gate.wait(fd) != 'y') {
      note(times, "closed " + path);
      return;
    }
    HostileHttpServer::send(fd, HostileHttpServer::world(inlineCube(inlineIndex(path))));
    note(times, "sent " + path);
  }, 300, true);
  ASSERT_TRUE(writeFile(tmp.file("start.wrl"), cubeOf("Start", "1 0 0")));
  const pid_t pid = startShowing({tmp.file("start.wrl")}, "Start");
  ASSERT_NE(top, static_cast<Window>(None));

  auto shown = [&](const Pixels &p, int i) { return showsColour(p, kPixels[i]); };
  auto threeSent = [&] {
    const std::string t = readFile(times);
    return t.find("sent /i1.wrl") != std::string::npos && t.find("sent /i2.wrl") != std::string::npos &&
           t.find("sent /i3.wrl") != std::string::npos;
  };

  ASSERT_TRUE(remote(server.url("/four.wrl"))) << readFile(tmp.file("remote.err"));
  ASSERT_TRUE(titled("Four")) << titleOf(dpy);
  ASSERT_TRUE(within(30000, threeSent)) << readFile(times);
  ASSERT_TRUE(waitUntilIdle(pid, 60));
  Pixels p = readPixels(dpy, view());
  ASSERT_GT(p.width, 200);
  for (int i = 1; i < 4; i++) EXPECT_FALSE(shown(p, i)) << "inline " << i << " waits for inline 0";
  gate.release();
  EXPECT_TRUE(within(30000, [&] {
    p = readPixels(dpy, view());
    return p.width > 200 && shown(p, 0) && shown(p, 1) && shown(p, 2) && shown(p, 3);
  })) << "all four once the first has come";

  ASSERT_TRUE(writeFile(times, ""));
  ASSERT_TRUE(remote(server.url("/again.wrl"))) << readFile(tmp.file("remote.err"));
  ASSERT_TRUE(titled("Again")) << titleOf(dpy);
  ASSERT_TRUE(within(30000, threeSent)) << readFile(times);
  ASSERT_TRUE(waitUntilIdle(pid, 60));
  keysInView("Escape");
  EXPECT_TRUE(within(10000, [&] { return readFile(times).find("closed /i0.wrl") != std::string::npos; }))
      << "Escape ends the transfer held";
  EXPECT_TRUE(waitUntilIdle(pid, 60));
  p = readPixels(dpy, view());
  ASSERT_GT(p.width, 200);
  for (int i = 0; i < 4; i++) EXPECT_FALSE(shown(p, i)) << "inline " << i;
  EXPECT_TRUE(stillRunning(pid));
}
