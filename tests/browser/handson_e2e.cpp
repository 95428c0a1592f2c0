// The glimmora program in a user's hands, seen from outside: the busy
// pointer while a world is fetched, however the fetch was asked for; a URL
// of any scheme on the command line or through "-remote" is a URL.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/cursorfont.h>
#include <X11/extensions/Xfixes.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "GlimmoraProgram.h"
#include "HostileHttpServer.h"
#include "TestFiles.h"

namespace {

using namespace glimmora_program;
using glimmora_test::readFile;
using glimmora_test::TempDir;

// A world of one cube of the given colour ("r g b") filling the middle of
// the view before a black background, titled.
std::string cubeOf(const std::string &title, const std::string &colour) {
  return "#VRML V1.0 ascii\nSeparator {\n  DEF Title Info { string \"" + title +
         "\" }\n"
         "  LightModel { model BASE_COLOR }\n  Material { diffuseColor " +
         colour +
         " }\n"
         "  Cube { width 4 height 4 depth 4 }\n}\n";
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
// Through "-remote" the same, in the same box.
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
  ASSERT_TRUE(waitUntilIdle(pid, 60 * kSlower));
  EXPECT_EQ(locationLine(dpy, top, pid), "ftp://127.0.0.1:9/x.wrl");

  ASSERT_TRUE(remote("gopher://127.0.0.1:9/y.wrl")) << readFile(tmp.file("remote.err"));
  ASSERT_TRUE(within(30000, [&] { return locationLine(dpy, top, pid) == "gopher://127.0.0.1:9/y.wrl"; }));
  ASSERT_TRUE(waitUntilIdle(pid, 60 * kSlower));
  // The second refusal stands in the first one's Error box.
  EXPECT_EQ(countWindows(dpy, DefaultRootWindow(dpy), "Error"), 1);
  EXPECT_TRUE(stillRunning(pid));
}

namespace {

// The picture the server shows for the busy pointer: the program's (the
// font's watch), shown over a window of the test's own.
CursorPicture busyPicture(Display *dpy) {
  XSetWindowAttributes set;
  set.override_redirect = True;
  Window mine = XCreateWindow(dpy, DefaultRootWindow(dpy), 0, 0, 40, 40, 0, CopyFromParent, InputOutput, CopyFromParent,
                              CWOverrideRedirect, &set);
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
      HostileHttpServer::send(
          fd, HostileHttpServer::world(cubeOf(path.substr(1, 1), path == "/b.wrl" ? "0 1 0" : "1 0 0")));
  });
  const CursorPicture busy = busyPicture(dpy);
  ASSERT_GT(busy.width, 0) << "the server shows pointer pictures";

  const pid_t pid = programs.start({server.url("/a.wrl")}, "a.err");
  gate.release();
  top = waitForWindow(dpy, "Glimmora: a", nullptr, pid, 60);
  ASSERT_NE(top, static_cast<Window>(None)) << readFile(tmp.file("a.err"));
  ASSERT_TRUE(waitUntilIdle(pid, 60 * kSlower));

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
         // Three clicks that come too far apart (a loaded machine) select
         // no line, and what is typed would go beside the URL shown: the
         // line is selected again until it is whole, the clicks handled
         // before the selection is read.
         ASSERT_TRUE(within(30000, [&] {
           if (!selectLocationLine(dpy, top) || !waitUntilIdle(pid, 60)) return false;
           const std::string selected = primarySelection(dpy);
           if (selected.compare(0, 7, "http://") == 0 && selected.find("/b.wrl") != std::string::npos) return true;
           // The next clicks come past the text's multi-click time (Xt's
           // default 200 ms, kept here well clear of it), or they would
           // go on with this selection instead of starting a new one.
           usleep(500000);
           return false;
         }));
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
