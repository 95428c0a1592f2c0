// The glimmora program started with nothing to show, as a newcomer starts
// it: the build tree's program and the program installed into a prefix of
// its own (cmake --install) each open the home world that comes with them,
// with its title and its colours and no Error box, and write a home
// document that is there into the new preferences file; a preferences file
// that names another home document has that one opened instead, and the
// Preferences dialog shows the home scene Home opens. A click on the home
// world's gateway opens the gallery, with no window manager and under one
// (openbox), and what its words say turns it under that window manager.
#include <gtest/gtest.h>

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "DesktopSession.h"
#include "GlimmoraProgram.h"
#include "TestFiles.h"

using namespace glimmora_program;
using glimmora_test::readFile;
using glimmora_test::TempDir;
using glimmora_test::writeFile;

namespace {

// The home world's background (its BackgroundColor hint "0 0.2 0.4").
constexpr unsigned long kHomeBackground = 0x003366;

// Installs the build tree's program and the worlds that come with it into
// prefix (cmake run as the tests run the program); its output into log.
// True when it went well.
bool installInto(const std::string &prefix, const std::string &log) {
  Launch l;
  l.program = GLIMMORA_CMAKE_COMMAND;
  l.args = {"--install", GLIMMORA_BINARY_DIR, "--prefix", prefix, "--component", "glimmora"};
  l.outPath = log;
  l.errPath = log + ".err";
  return waitForExit(startProgram(l), 120) == 0;
}

// What the viewer of the main window top shows, seen as a person would:
// the background in the corners and, over the middle, how many pixels
// differ from it and how many are mostly red, green or blue-violet.
struct Seen {
  unsigned long corner = 0;
  long other = 0, reddish = 0, greenish = 0, bluish = 0;
};

Seen look(Display *dpy, Window top) {
  Seen s;
  const Window view = viewerWindow(dpy, top);
  const Pixels p = view != None ? readPixels(dpy, view) : Pixels();
  if (p.width < 100 || p.height < 100) return s;
  s.corner = p.at(4, 4);
  for (int y = p.height / 8; y < p.height * 7 / 8; y++)
    for (int x = p.width / 8; x < p.width * 7 / 8; x++) {
      const unsigned long c = p.at(x, y);
      if (c == s.corner) continue;
      s.other++;
      const int r = static_cast<int>(c >> 16), g = static_cast<int>((c >> 8) & 0xFF), b = static_cast<int>(c & 0xFF);
      if (r > 2 * g && r > 2 * b) s.reddish++;
      if (g > 2 * r && g > b + b / 2) s.greenish++;
      if (b > 2 * g && b > 60) s.bluish++;
    }
  return s;
}

// The home world on screen: its background in the corner, the shapes and
// the gateway over the middle (a red cube, a green sphere, a blue
// cylinder and a violet door, each at least a 10x10 patch).
bool showsHomeWorld(const Seen &s) {
  return s.corner == kHomeBackground && s.other >= 4000 && s.reddish >= 100 && s.greenish >= 100 && s.bluish >= 100;
}

bool isFile(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string realPath(const std::string &path) {
  char found[PATH_MAX];
  return realpath(path.c_str(), found) != nullptr ? std::string(found) : path;
}

// The home world the build tree's program finds beside it.
std::string buildTreeHome() { return realPath(GLIMMORA_BINARY_DIR "/share/data/VRML/Lunestra/Lunestra.wrl.gz"); }

// The home document a preferences file names ("" for none).
std::string homeDocumentOf(const std::string &file) {
  const std::string text = readFile(file);
  const std::string key = "HOME_DOCUMENT:\t\t";
  const size_t at = text.find(key);
  if (at == std::string::npos) return "";
  const size_t from = at + key.size();
  return text.substr(from, text.find('\n', from) - from);
}

// The rows of the violet door of the home world's gateway in the middle
// column of the view; false when the door is not seen.
bool gatewayDoorRows(const Pixels &p, int &first, int &last) {
  if (p.width < 100 || p.height < 100) return false;
  first = last = -1;
  for (int row = 0; row < p.height; row++) {
    const unsigned long c = p.at(p.width / 2, row);
    const int r = static_cast<int>(c >> 16), g = static_cast<int>((c >> 8) & 0xFF), b = static_cast<int>(c & 0xFF);
    if (b > 180 && r > 0x70 && r > g + 40 && b > r) {
      if (first < 0) first = row;
      last = row;
    }
  }
  return first >= 0 && last - first >= 20;
}

// Where the door is in the view (in the middle column, a quarter up from
// the door's lower edge); false when the door is not seen.
bool gatewayDoor(const Pixels &p, int &x, int &y) {
  int first = -1, last = -1;
  if (!gatewayDoorRows(p, first, last)) return false;
  x = p.width / 2;
  y = last - (last - first) / 4;
  return true;
}

// The middle of the examiner dashboard's trackball, below the world: the
// box of the lines of its wire ball (light blue) in the lower half of the
// view; false when it is not seen.
bool dashboardBall(const Pixels &p, int &x, int &y) {
  int left = p.width, right = -1, upper = p.height, lower = -1;
  for (int row = p.height / 2; row < p.height; row++)
    for (int column = 0; column < p.width; column++) {
      const unsigned long c = p.at(column, row);
      const int r = static_cast<int>(c >> 16), g = static_cast<int>((c >> 8) & 0xFF), b = static_cast<int>(c & 0xFF);
      if (b < 230 || g < 180 || g > 225 || r < 110 || r > 170) continue;
      left = std::min(left, column);
      right = std::max(right, column);
      upper = std::min(upper, row);
      lower = std::max(lower, row);
    }
  if (right - left < 20 || lower - upper < 20) return false;
  x = (left + right) / 2;
  y = (upper + lower) / 2;
  return true;
}

// How many pixels two pictures of the same size differ in.
long differing(const Pixels &a, const Pixels &b) {
  if (a.width != b.width || a.height != b.height) return -1;
  long n = 0;
  for (size_t i = 0; i < a.rgb.size(); i++)
    if (a.rgb[i] != b.rgb[i]) n++;
  return n;
}

class HomeWorld : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(display.open()) << "no display, or another browser owns the selection"; }
  void TearDown() override {
    display.close();
    desktop.stop();
  }

  // Starts program (empty: the build tree's) with no argument and a home
  // of its own, holding a preferences file of prefs when prefs is not
  // empty; waits for its main window titled title. The window, or None
  // (also as soon as an Error box has come up).
  Window startWithNothing(const std::string &program, const std::string &name, const std::string &prefs,
                          const std::string &title, ShownWindows &errors) {
    home = tmp.file("home-" + name);
    mkdir(home.c_str(), 0700);
    if (!prefs.empty()) {
      EXPECT_TRUE(writeFile(home + "/.glimmora-preferences", prefs));
    }
    Launch l;
    l.program = program;
    l.home = home;
    l.outPath = tmp.file(name + ".out");
    l.errPath = tmp.file(name + ".err");
    errPath = l.errPath;
    outPath = l.outPath;
    pid = startProgram(l);
    programs.add(pid);
    Window top = None;
    within(90000, [&] {
      top = findWindow(display.dpy, DefaultRootWindow(display.dpy), title, nullptr);
      return top != None || errors.count() > 0 || !stillRunning(pid);
    });
    return top;
  }
  // Opens Options > Preferences of the main window top and reads the
  // home scene it shows back through the selection ("" when it cannot).
  std::string preferencesHomeScene(Window top) {
    const std::vector<Window> titles = menuTitles(display.dpy, top);
    if (titles.size() != 7u) return "";
    runXdotool({"mousemove", "--window", std::to_string(titles[5]), "10", "10"});  // "Options"
    runXdotool({"click", "1"});
    if (!within(30000, [&] { return postedMenu(display.dpy) != None; })) return "";
    runXdotool({"key", "Return"});  // its first item, "Preferences...", is the one armed
    const Window dialog = waitForWindow(display.dpy, "Glimmora Preferences", nullptr, pid, 30);
    if (dialog == None || !waitUntilIdle(pid, 60 * kSlower)) return "";
    // The home scene's field: the topmost one-line field of the dialog.
    Window child;
    const Window field = bestWindowBelow(display.dpy, dialog, [&](Window w, const XWindowAttributes &a) {
      int x = 0, y = 0;
      XTranslateCoordinates(display.dpy, w, DefaultRootWindow(display.dpy), 0, 0, &x, &y, &child);
      return a.height >= 18 && a.height <= 48 && a.width >= 150 ? 100000L - y : 0L;
    });
    if (field == None) return "";
    XWindowAttributes a;
    XGetWindowAttributes(display.dpy, field, &a);
    runXdotool(
        {"mousemove", "--window", std::to_string(field), std::to_string(a.width / 2), std::to_string(a.height / 2)});
    runXdotool({"click", "--repeat", "3", "--delay", "80", "1"});
    if (!waitUntilIdle(pid, 60 * kSlower)) return "";
    return primarySelection(display.dpy);
  }

  // Makes the desktop (1280x1024, under openbox) the display of the test
  // and of the program it starts; the display it leaves comes back when
  // the test ends.
  bool enterDesktop() {
    display.close();
    std::string why;
    const bool up = desktop.start("1280x1024", tmp.path(), why);
    EXPECT_TRUE(up) << why;
    return up && display.open();
  }

  // Starts the program with nothing, moves the pointer onto the gateway's
  // door and clicks there: the gallery opens.
  void clickTheGateway() {
    ShownWindows errors("Error");
    const Window top = startWithNothing("", "gateway", "", "Glimmora: Lunestra (Examiner Viewer)", errors);
    ASSERT_NE(top, None) << titleOf(display.dpy) << "\n" << readFile(errPath);
    if (desktop.running()) {
      ASSERT_TRUE(within(60000, [&] { return managed(display.dpy, top); })) << "taken in by the window manager";
    }
    ASSERT_TRUE(within(60000, [&] { return showsHomeWorld(look(display.dpy, top)); }));
    ASSERT_TRUE(waitUntilIdle(pid, 60 * kSlower));
    const Window view = viewerWindow(display.dpy, top);
    int x = 0, y = 0;
    ASSERT_TRUE(gatewayDoor(readPixels(display.dpy, view), x, y)) << "the gateway's door in the middle of the view";
    ASSERT_TRUE(runXdotool({"mousemove", "--window", std::to_string(view), std::to_string(x), std::to_string(y)}));
    ASSERT_TRUE(waitUntilIdle(pid, 60 * kSlower));
    ASSERT_TRUE(runXdotool({"click", "1"}));
    std::string title;
    EXPECT_TRUE(within(60000, [&] {
      return (title = windowName(display.dpy, top)) == "Glimmora: Gallery (Walk Viewer)";
    })) << title;
    EXPECT_TRUE(waitUntilIdle(pid, 60 * kSlower));
    EXPECT_EQ(errors.count(), 0);
    stop();
    EXPECT_EQ(readFile(errPath), "");
  }

  // Chooses the index-th camera (0 first) of the Viewpoints menu of the
  // main window top with the keyboard.
  void chooseViewpoint(Window top, int index) {
    const std::vector<Window> titles = menuTitles(display.dpy, top);
    ASSERT_EQ(titles.size(), 7u);
    ASSERT_TRUE(runXdotool({"mousemove", "--window", std::to_string(titles[4]), "10", "10"}));  // "Viewpoints"
    ASSERT_TRUE(runXdotool({"click", "1"}));
    // Posted: a viewable override-redirect window of some size (the menu of
    // three short names is narrower than postedMenu asks).
    ASSERT_TRUE(within(30000, [&] {
      Window rootRet, parent, *children = nullptr;
      unsigned int count = 0;
      bool posted = false;
      if (!XQueryTree(display.dpy, DefaultRootWindow(display.dpy), &rootRet, &parent, &children, &count)) return false;
      for (unsigned int i = 0; i < count && !posted; i++) {
        XWindowAttributes a;
        posted = XGetWindowAttributes(display.dpy, children[i], &a) && a.map_state == IsViewable &&
                 a.override_redirect && a.width >= 40 && a.height >= 40;
      }
      if (children != nullptr) XFree(children);
      return posted;
    }));
    // Its first item is the one armed.
    for (int i = 0; i < index; i++) ASSERT_TRUE(runXdotool({"key", "Down"}));
    ASSERT_TRUE(runXdotool({"key", "Return"}));
  }

  // Ends the program and waits until its windows and its selection are gone.
  void stop() {
    stopProgram(pid);
    EXPECT_TRUE(waitForNoWindow(display.dpy, "Glimmora", 30));
    EXPECT_TRUE(within(20000, [&] { return XGetSelectionOwner(display.dpy, viewerAtom(display.dpy)) == None; }));
  }

  ProgramDisplay display;
  Desktop desktop;  // the display when a test enters it
  TempDir tmp;
  StartedPrograms programs{tmp.path()};
  std::string home, errPath, outPath;
  pid_t pid = -1;
};

}  // namespace

TEST_F(HomeWorld, TheBuildTreesAndTheInstalledProgramOpenTheHomeWorld) {
  const std::string prefix = tmp.file("prefix");
  ASSERT_TRUE(installInto(prefix, tmp.file("install.log"))) << readFile(tmp.file("install.log.err"));
  const std::string installed = prefix + "/bin/glimmora";
  ASSERT_EQ(access(installed.c_str(), X_OK), 0) << readFile(tmp.file("install.log"));
  // The lookup program the installed program runs for each host name, where
  // it looks for it (the default libexec folder).
  EXPECT_EQ(access((prefix + "/libexec/glimmora/glimmora-lookup").c_str(), X_OK), 0)
      << readFile(tmp.file("install.log"));
  struct stat st;
  ASSERT_EQ(stat((prefix + "/share/data/VRML/Lunestra/Lunestra.wrl.gz").c_str(), &st), 0);

  struct Case {
    std::string name, program;
  };
  const Case cases[] = {{"build-tree", ""}, {"installed", installed}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ShownWindows errors("Error");
    const std::string title = "Glimmora: Lunestra (Examiner Viewer)";
    const Window top = startWithNothing(c.program, c.name, "", title, errors);
    ASSERT_NE(top, None) << titleOf(display.dpy) << "\n" << readFile(errPath);
    EXPECT_EQ(windowName(display.dpy, top), title);
    Seen seen;
    EXPECT_TRUE(within(60000, [&] { return showsHomeWorld(seen = look(display.dpy, top)); }))
        << std::hex << "corner " << seen.corner << std::dec << ", " << seen.other << " other pixels: " << seen.reddish
        << " red, " << seen.greenish << " green, " << seen.bluish << " blue";
    // All of it read and drawn once the program rests: no box came up.
    EXPECT_TRUE(waitUntilIdle(pid, 60 * kSlower));
    EXPECT_EQ(errors.count(), 0);
    EXPECT_TRUE(stillRunning(pid));
    // The new preferences file names a home world that is there: the one
    // under the prefix the program was built for when it is there, else
    // the program's own copy.
    const std::string own =
        c.name == "installed" ? prefix + "/share/data/VRML/Lunestra/Lunestra.wrl.gz" : buildTreeHome();
    const std::string expected = isFile(GLIMMORA_HOME_WORLD) ? GLIMMORA_HOME_WORLD : realPath(own);
    const std::string named = homeDocumentOf(home + "/.glimmora-preferences");
    EXPECT_EQ(named, "file:" + expected) << readFile(home + "/.glimmora-preferences");
    EXPECT_TRUE(named.size() > 5 && isFile(named.substr(5))) << named;
    stop();
    EXPECT_EQ(readFile(errPath), "");
    EXPECT_EQ(readFile(outPath), "");
  }
}

// The home document a preferences file names is the one opened: another
// world, or the default as written by a program built for /usr (opened
// from beside the program where /usr has none).
TEST_F(HomeWorld, ThePreferencesFileNamesTheHomeDocument) {
  const std::string other = tmp.file("elsewhere.wrl");
  ASSERT_TRUE(writeFile(other, cubeWorld("Elsewhere")));
  const std::string underUsr = "file:/usr/share/data/VRML/Lunestra/Lunestra.wrl.gz";
  struct Case {
    std::string name, homeDocument, title;
  };
  const Case cases[] = {
      {"other", "file:" + other, "Glimmora: Elsewhere (Walk Viewer)"},
      {"under-usr", underUsr, "Glimmora: Lunestra (Examiner Viewer)"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ShownWindows errors("Error");
    const Window top = startWithNothing("", c.name, "HOME_DOCUMENT:\t\t" + c.homeDocument + "\n", c.title, errors);
    ASSERT_NE(top, None) << titleOf(display.dpy) << "\n" << readFile(errPath);
    EXPECT_EQ(windowName(display.dpy, top), c.title);
    if (c.name == "other") {
      unsigned long centre = 0;
      EXPECT_TRUE(within(60000,
                         [&] {
                           const Window view = viewerWindow(display.dpy, top);
                           const Pixels p = view != None ? readPixels(display.dpy, view) : Pixels();
                           return p.width > 20 && (centre = p.at(p.width / 2, p.height / 2)) == 0xFF0000;
                         }))
          << std::hex << centre;
    } else {
      EXPECT_TRUE(within(60000, [&] { return showsHomeWorld(look(display.dpy, top)); }));
    }
    EXPECT_TRUE(waitUntilIdle(pid, 60 * kSlower));
    EXPECT_EQ(errors.count(), 0);
    if (c.name == "under-usr") {
      // Options > Preferences shows the home scene Home opens: the one
      // named where it is there, else the copy beside the program.
      const std::string opened = isFile(underUsr.substr(5)) ? underUsr : "file:" + buildTreeHome();
      EXPECT_EQ(preferencesHomeScene(top), opened);
      runXdotool({"key", "Escape"});
    }
    // The user's choice stays in the file.
    EXPECT_NE(readFile(home + "/.glimmora-preferences").find("HOME_DOCUMENT:\t\t" + c.homeDocument + "\n"),
              std::string::npos);
    stop();
  }
}

// The home world's gateway is an anchor: a click on its door opens the
// gallery next door, with no window manager and under one that grabs the
// pointer around the click (openbox, to focus and raise the window).
TEST_F(HomeWorld, AClickOnTheGatewayOpensTheGallery) { clickTheGateway(); }

TEST_F(HomeWorld, AClickOnTheGatewayOpensTheGalleryUnderAWindowManager) {
  if (openboxPath().empty()) GTEST_SKIP() << "openbox is not installed (scripts/setup.sh installs it)";
  ASSERT_TRUE(enterDesktop());
  clickTheGateway();
}

// A click on the gateway while the camera flies there (Viewpoints >
// Overview from the view of the shapes, a flight of two seconds) ends the
// flight and opens the gallery, under a window manager that grabs the
// pointer around a click.
TEST_F(HomeWorld, AClickOnTheGatewayDuringACameraFlightOpensTheGallery) {
  if (openboxPath().empty()) GTEST_SKIP() << "openbox is not installed (scripts/setup.sh installs it)";
  ASSERT_TRUE(enterDesktop());
  ShownWindows errors("Error");
  const Window top = startWithNothing("", "flight", "", "Glimmora: Lunestra (Examiner Viewer)", errors);
  ASSERT_NE(top, None) << titleOf(display.dpy) << "\n" << readFile(errPath);
  ASSERT_TRUE(within(60000, [&] { return managed(display.dpy, top); })) << "taken in by the window manager";
  ASSERT_TRUE(within(60000, [&] { return showsHomeWorld(look(display.dpy, top)); }));
  ASSERT_TRUE(waitUntilIdle(pid, 60 * kSlower));
  const Window view = viewerWindow(display.dpy, top);
  // The door's rows from the overview and from the shapes: a point on it
  // in both is on it all the flight between.
  int overFirst = 0, overLast = 0, shapesFirst = 0, shapesLast = 0;
  ASSERT_TRUE(gatewayDoorRows(readPixels(display.dpy, view), overFirst, overLast));
  chooseViewpoint(top, 1);
  const Pixels overview = readPixels(display.dpy, view);
  ASSERT_TRUE(within(30000, [&] { return differing(overview, readPixels(display.dpy, view)) > 1000; }))
      << "the camera moves to the shapes";
  ASSERT_TRUE(waitUntilIdle(pid, 60 * kSlower));
  ASSERT_TRUE(gatewayDoorRows(readPixels(display.dpy, view), shapesFirst, shapesLast));
  const int first = std::max(overFirst, shapesFirst), last = std::min(overLast, shapesLast);
  ASSERT_GT(last - first, 10) << "the door overlaps itself";
  const std::string x = std::to_string(readPixels(display.dpy, view).width / 2), y = std::to_string((first + last) / 2);

  const Pixels shapes = readPixels(display.dpy, view);
  chooseViewpoint(top, 0);
  ASSERT_TRUE(within(30000, [&] { return differing(shapes, readPixels(display.dpy, view)) > 1000; }))
      << "the flight to the overview is under way";
  ASSERT_TRUE(runXdotool({"mousemove", "--window", std::to_string(view), x, y}));
  ASSERT_TRUE(runXdotool({"click", "1"}));
  std::string title;
  EXPECT_TRUE(within(60000, [&] {
    return (title = windowName(display.dpy, top)) == "Glimmora: Gallery (Walk Viewer)";
  })) << title;
  EXPECT_TRUE(waitUntilIdle(pid, 60 * kSlower));
  EXPECT_EQ(errors.count(), 0);
  stop();
  EXPECT_EQ(readFile(errPath), "");
}

// What the home world's first screen says to do, done as written under a
// window manager that keeps Alt with a drag for moving windows (openbox's
// default): "Drag the ball below" (the dashboard's trackball) turns the
// world, and so does "hold an arrow key".
TEST_F(HomeWorld, WhatItsWordsSayTurnsTheWorldUnderAWindowManager) {
  if (openboxPath().empty()) GTEST_SKIP() << "openbox is not installed (scripts/setup.sh installs it)";
  // The words, as the world has them.
  const std::string source = readFile(GLIMMORA_SOURCE_DIR "/browser/worlds/Lunestra.wrl");
  const std::string saying = "Drag the ball below or hold an arrow key to turn the world";
  ASSERT_NE(source.find("AsciiText { string \"" + saying), std::string::npos) << "the words are: " << saying;
  EXPECT_EQ(source.find("Alt-drag"), std::string::npos) << "Alt-drag is the window manager's";
  ASSERT_TRUE(enterDesktop());
  ShownWindows errors("Error");
  const Window top = startWithNothing("", "turn", "", "Glimmora: Lunestra (Examiner Viewer)", errors);
  ASSERT_NE(top, None) << titleOf(display.dpy) << "\n" << readFile(errPath);
  ASSERT_TRUE(within(60000, [&] { return managed(display.dpy, top); })) << "taken in by the window manager";
  ASSERT_TRUE(within(60000, [&] { return showsHomeWorld(look(display.dpy, top)); }));
  ASSERT_TRUE(waitUntilIdle(pid, 60 * kSlower));
  const Window view = viewerWindow(display.dpy, top);
  const Pixels before = readPixels(display.dpy, view);
  ASSERT_GT(before.width, 100);

  // Alt with a drag is the window manager's: the window moves, the view
  // stays as it was.
  auto framePosition = [&] {
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(display.dpy, top, DefaultRootWindow(display.dpy), 0, 0, &x, &y, &child);
    return std::make_pair(x, y);
  };
  const auto placed = framePosition();
  runXdotool({"mousemove", "--window", std::to_string(view), std::to_string(before.width / 8),
              std::to_string(before.height / 5)});
  runXdotool({"keydown", "Alt_L"});
  runXdotool({"mousedown", "1"});
  for (int step = 1; step <= 8; step++) runXdotool({"mousemove_relative", "--", "20", "0"});
  runXdotool({"mouseup", "1"});
  runXdotool({"keyup", "Alt_L"});
  EXPECT_TRUE(within(30000, [&] { return framePosition() != placed; })) << "the window manager moves the window";
  ASSERT_TRUE(waitUntilIdle(pid, 60 * kSlower));
  EXPECT_EQ(differing(before, readPixels(display.dpy, view)), 0) << "an Alt-drag leaves the view";

  // "Drag the ball below": a drag from the middle of the dashboard's
  // trackball, below the world.
  int ballX = 0, ballY = 0;
  ASSERT_TRUE(dashboardBall(before, ballX, ballY)) << "the dashboard's ball below the world";
  runXdotool({"mousemove", "--window", std::to_string(view), std::to_string(ballX), std::to_string(ballY)});
  runXdotool({"mousedown", "1"});
  for (int step = 1; step <= 8; step++) runXdotool({"mousemove_relative", "--", "12", "0"});
  runXdotool({"mouseup", "1"});
  long changed = 0;
  EXPECT_TRUE(within(30000, [&] { return (changed = differing(before, readPixels(display.dpy, view))) > 20000; }))
      << changed << " pixels changed by dragging the ball";
  ASSERT_TRUE(waitUntilIdle(pid, 60 * kSlower));

  // "or hold an arrow key", with the pointer over the view.
  const Pixels turned = readPixels(display.dpy, view);
  ASSERT_TRUE(pointerIntoView(display.dpy, view));
  runXdotool({"keydown", "Left"});
  EXPECT_TRUE(within(30000, [&] { return (changed = differing(turned, readPixels(display.dpy, view))) > 20000; }))
      << changed << " pixels changed by holding Left";
  runXdotool({"keyup", "Left"});
  EXPECT_TRUE(waitUntilIdle(pid, 60 * kSlower));
  EXPECT_EQ(windowName(display.dpy, top), "Glimmora: Lunestra (Examiner Viewer)");
  EXPECT_EQ(errors.count(), 0);
  stop();
}
