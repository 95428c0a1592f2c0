// The glimmora program's menu keys and location line seen from outside:
// Ctrl+A hands the world's location and title to the outside browser (the
// recorder playing "netscape"), a refused request brings up the "Warning"
// box, Ctrl+Q ends the program with status 0, and a "-URL" word that is no
// URL shows as "Browser did not send URL"; a view from straight above and
// the Preferences dialog; "-remote" hand-overs under the leak checker.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "GlimmoraProgram.h"
#include "OutsideBrowserTestSupport.h"
#include "TestFiles.h"

using namespace glimmora_program;
using glimmora_test::readFile;

namespace {

void xdotool(const std::vector<std::string> &args) { ASSERT_TRUE(runXdotool(args)) << "xdotool " << args[0]; }

std::string iconName(Display *dpy, Window w) {
  char *name = nullptr;
  std::string s;
  if (XGetIconName(dpy, w, &name) && name != nullptr) {
    s = name;
    XFree(name);
  }
  return s;
}

class Menus : public outside_test::Outside {
 protected:
  void SetUp() override {
    Outside::SetUp();
    install("netscape");
    oldAsan = getenv("ASAN_OPTIONS") != nullptr ? getenv("ASAN_OPTIONS") : "";
    // The program ends by exit with its window in place.
    setenv("ASAN_OPTIONS", (oldAsan + ":detect_leaks=0").c_str(), 1);
    dpy = XOpenDisplay(nullptr);
    ASSERT_NE(dpy, nullptr);
    XSetErrorHandler(ignoreErrors);
  }
  void TearDown() override {
    if (pid > 0) stopProgram(pid);
    if (dpy != nullptr) XCloseDisplay(dpy);
    setenv("ASAN_OPTIONS", oldAsan.c_str(), 1);
    Outside::TearDown();
  }
  // Keys typed with the pointer in the view's lower left part (boxes
  // appear over its middle).
  void keys(Window top, const char *what) {
    Window view = viewerWindow(dpy, top);
    ASSERT_NE(view, None);
    XWindowAttributes a;
    XGetWindowAttributes(dpy, view, &a);
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(dpy, view, DefaultRootWindow(dpy), a.width / 8, a.height * 7 / 8, &x, &y, &child);
    xdotool({"mousemove", std::to_string(x), std::to_string(y)});
    xdotool({"key", what});
  }
  // A launch in the directory "w" (made here, holding the world file
  // name with text), HOME and standard error in the test's directory.
  Launch inWorkDir(const std::string &name, const std::string &text, std::vector<std::string> args) {
    work = dir.file("w");
    mkdir(work.c_str(), 0700);
    EXPECT_TRUE(glimmora_test::writeFile(work + "/" + name, text));
    Launch l;
    l.args = std::move(args);
    l.workDir = work;
    l.home = dir.file("home");
    mkdir(l.home.c_str(), 0700);
    l.errPath = dir.file("err");
    return l;
  }
  std::string oldAsan, work;
  Display *dpy = nullptr;
  pid_t pid = -1;
};

}  // namespace

TEST_F(Menus, CtrlABookmarksTheWorldAndCtrlQEnds) {
  const Launch l = inWorkDir("room.wrl",
                             "#VRML V1.0 ascii\nSeparator {\n"
                             "  DEF Title Info { string \"My \\\"Room\\\"\" }\n"
                             "  Cube {}\n}\n",
                             {"room.wrl"});

  // The browser hands the bookmark over; Ctrl+Q ends the program.
  pid = startProgram(l);
  Window top = waitForWindow(dpy, "Glimmora: My \"Room\"", nullptr, pid, 60);
  ASSERT_NE(top, None) << readFile(l.errPath);
  keys(top, "ctrl+a");
  const std::string sent = "netscape [-remote] [addBookmark(file://localhost" + work + "/room.wrl,\"My 'Room'\")]";
  EXPECT_TRUE(outside_test::waitForText(log, sent)) << readFile(log);
  keys(top, "ctrl+q");
  EXPECT_EQ(waitForExit(pid, 10), 0);
  pid = -1;

  // netscape not running (its "-remote" fails): the program says so in a
  // box of its own and runs on.
  setenv("RECORDER_REMOTE_STATUS", "1", 1);
  pid = startProgram(l);
  top = waitForWindow(dpy, "Glimmora: My \"Room\"", nullptr, pid, 60);
  ASSERT_NE(top, None) << readFile(l.errPath);
  keys(top, "ctrl+a");
  EXPECT_NE(waitForWindow(dpy, "Warning", nullptr, pid, 10), None);
  EXPECT_TRUE(stillRunning(pid));
}

// "glimmora -URL foo w.wrl": the file is shown, and the location line says
// that no URL came with it.
TEST_F(Menus, AUrlWordWithoutAColonShowsThatNoUrlCame) {
  const Launch l =
      inWorkDir("w.wrl", "#VRML V1.0 ascii\nSeparator {\n  DEF Title Info { string \"Hall\" }\n  Cube {}\n}\n",
                {"-URL", "foo", "w.wrl"});
  pid = startProgram(l);
  Window top = waitForWindow(dpy, "Glimmora: Hall", nullptr, pid, 60);
  ASSERT_NE(top, None) << readFile(l.errPath);
  ASSERT_TRUE(waitUntilIdle(pid, 60 * kSlower));  // laid out and drawn
  EXPECT_EQ(locationLine(dpy, top, pid), "Browser did not send URL");
  EXPECT_TRUE(stillRunning(pid));
}

// A world whose camera looks straight down, written as a quarter turn as
// worlds write it: the walk viewer the program starts in shows the floor as
// set, its far (red) half at the top of the view and its near (green) half
// at the bottom. Options > Preferences then opens its dialog, and the main
// window keeps the title and icon name the world gave it.
TEST_F(Menus, AViewFromAboveAndThePreferencesDialogKeepWhatTheWorldSet) {
  const Launch l = inWorkDir("top.wrl",
                             "#VRML V1.0 ascii\nSeparator {\n"
                             "  PerspectiveCamera { position 0 10 0 orientation 1 0 0 -1.5708 }\n"
                             "  LightModel { model BASE_COLOR }\n"
                             "  Separator { Material { diffuseColor 1 0 0 } Translation { translation 0 0 -5 }\n"
                             "    Cube { width 20 height 0.5 depth 10 } }\n"
                             "  Separator { Material { diffuseColor 0 1 0 } Translation { translation 0 0 5 }\n"
                             "    Cube { width 20 height 0.5 depth 10 } }\n"
                             "}\n",
                             {"top.wrl"});
  pid = startProgram(l);
  const std::string title = "Glimmora: top.wrl (Walk Viewer)";
  Window top = waitForWindow(dpy, title, nullptr, pid, 60);
  ASSERT_NE(top, None) << readFile(l.errPath);
  unsigned long upper = 0, lower = 0;
  within(30000, [&] {
    Window view = viewerWindow(dpy, top);
    Pixels p = view != None ? readPixels(dpy, view) : Pixels();
    if (p.width < 100 || p.height < 100) return false;
    upper = p.at(p.width / 2, p.height / 5);
    lower = p.at(p.width / 2, p.height * 3 / 5);
    return upper == 0xFF0000 && lower == 0x00FF00;
  });
  EXPECT_EQ(upper, 0xFF0000UL) << "the far half at the top";
  EXPECT_EQ(lower, 0x00FF00UL) << "the near half below the middle";

  ASSERT_TRUE(waitUntilIdle(pid, 60 * kSlower));
  const std::vector<Window> titles = menuTitles(dpy, top);
  ASSERT_EQ(titles.size(), 7u);
  xdotool({"mousemove", "--window", std::to_string(titles[5]), "10", "10"});  // "Options"
  xdotool({"click", "1"});
  ASSERT_TRUE(within(30000, [&] { return postedMenu(dpy) != None; }));
  xdotool({"key", "Return"});  // its first item, "Preferences...", is the one armed
  EXPECT_NE(waitForWindow(dpy, "Glimmora Preferences", nullptr, pid, 30), None);
  ASSERT_TRUE(waitUntilIdle(pid, 60 * kSlower));  // the dialog mapped and its first showing handled
  EXPECT_EQ(windowName(dpy, top), title);
  EXPECT_EQ(iconName(dpy, top), "Glimmora");
}

// "glimmora -remote" with no browser running starts one; a second
// "glimmora -remote" hands it a world and ends; Ctrl+Q ends the first.
// Under the sanitizer build with leak checking on, both end with status 0
// and the leak checker has nothing to report.
TEST_F(Menus, RemoteHandOversEndCleanlyUnderTheLeakChecker) {
  setenv("ASAN_OPTIONS", (oldAsan + ":detect_leaks=1").c_str(), 1);
  ASSERT_TRUE(within(20000, [&] { return XGetSelectionOwner(dpy, viewerAtom(dpy)) == None; }))
      << "another browser owns the selection";
  const char world[] = "#VRML V1.0 ascii\nSeparator { Cube {} }\n";
  Launch first = inWorkDir("w1.wrl", world, {"-remote", "w1.wrl"});
  ASSERT_TRUE(glimmora_test::writeFile(work + "/w2.wrl", world));
  pid = startProgram(first);
  Window top = waitForWindow(dpy, "Glimmora: w1.wrl", nullptr, pid, 60);
  ASSERT_NE(top, None) << readFile(first.errPath);
  ASSERT_TRUE(within(20000, [&] { return XGetSelectionOwner(dpy, viewerAtom(dpy)) != None; }));
  ASSERT_TRUE(waitUntilIdle(pid, 60 * kSlower));

  Launch second = first;
  second.args = {"-remote", "w2.wrl"};
  second.errPath = dir.file("second.err");
  const pid_t handing = startProgram(second);
  EXPECT_EQ(waitForExit(handing, 60), 0) << readFile(second.errPath);
  EXPECT_EQ(readFile(second.errPath), "");
  EXPECT_NE(waitForWindow(dpy, "Glimmora: w2.wrl", nullptr, pid, 30), None);

  keys(top, "ctrl+q");
  EXPECT_EQ(waitForExit(pid, 60), 0) << readFile(first.errPath);
  pid = -1;
  EXPECT_EQ(readFile(first.errPath).find("LeakSanitizer"), std::string::npos) << readFile(first.errPath);
}
