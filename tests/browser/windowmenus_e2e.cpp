// The glimmora program's menu keys seen from outside: Ctrl+A hands the
// world's location and title to the outside browser (the recorder playing
// "netscape"), a refused request brings up the "Warning" box, and Ctrl+Q
// ends the program with status 0.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "GlimmoraProgram.h"
#include "OutsideBrowserTestSupport.h"
#include "TestFiles.h"

extern char **environ;

using namespace glimmora_program;
using glimmora_test::readFile;

namespace {

void xdotool(const std::vector<std::string> &args) {
  std::vector<char *> argv;
  std::string name = "xdotool";
  argv.push_back(const_cast<char *>(name.c_str()));
  for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawnp(&pid, "xdotool", nullptr, nullptr, argv.data(), environ), 0);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "xdotool " << args[0];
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
  std::string oldAsan;
  Display *dpy = nullptr;
  pid_t pid = -1;
};

}  // namespace

TEST_F(Menus, CtrlABookmarksTheWorldAndCtrlQEnds) {
  const std::string work = dir.file("w");
  mkdir(work.c_str(), 0700);
  ASSERT_TRUE(glimmora_test::writeFile(work + "/room.wrl", "#VRML V1.0 ascii\nSeparator {\n"
                                                           "  DEF Title Info { string \"My \\\"Room\\\"\" }\n"
                                                           "  Cube {}\n}\n"));
  Launch l;
  l.args = {"room.wrl"};
  l.workDir = work;
  l.home = dir.file("home");
  mkdir(l.home.c_str(), 0700);
  l.errPath = dir.file("err");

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
