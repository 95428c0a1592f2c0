#ifndef GLIMMORA_TESTS_PROGRAMFIXTURES_H
#define GLIMMORA_TESTS_PROGRAMFIXTURES_H

// Fixtures of the tests that run the glimmora program and look at it from
// outside on the test's display.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "GlimmoraProgram.h"
#include "TestFiles.h"

namespace glimmora_program {

// A connection of its own to the display (X errors ignored) and a
// temporary directory; the program is there to be run.
class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(access(programPath().c_str(), X_OK), 0);
    dpy = XOpenDisplay(nullptr);
    ASSERT_NE(dpy, nullptr);
    XSetErrorHandler(ignoreErrors);
  }
  void TearDown() override {
    if (dpy != nullptr) XCloseDisplay(dpy);
  }
  Display *dpy = nullptr;
  glimmora_test::TempDir tmp;
};

// The program run as one browser (pid, its home the temporary directory,
// a temporary directory of its own in tmpdir), no other browser owning the
// selection, and the program's window looked at from outside.
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(display.open()) << "no display, or another browser owns the selection";
    dpy = display.dpy;
    tmpdir = tmp.file("tmp");
    ASSERT_EQ(mkdir(tmpdir.c_str(), 0700), 0);
  }
  void TearDown() override { display.close(); }

  // "glimmora -remote arg" run to its end (status 0) within limitMs.
  bool remote(const std::string &arg, long limitMs) {
    return programs.remote(arg, "remote.err", std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs));
  }
  // Whether the window shows the world titled title within limitMs.
  bool titled(const std::string &title, long limitMs) {
    return msUntil(static_cast<int>(limitMs),
                   [&] { return titleOf(dpy) == "Glimmora: " + title + " (Walk Viewer)"; }) >= 0;
  }
  // The share of the view's pixels of colour, in thousandths.
  long permille(unsigned long colour) {
    const Window top = findWindow(dpy, DefaultRootWindow(dpy), "Glimmora", nullptr);
    if (top == None) return 0;
    const Pixels p = readPixels(dpy, viewerWindow(dpy, top));
    long found = 0;
    for (unsigned long c : p.rgb)
      if (c == colour) found++;
    return p.rgb.empty() ? 0 : found * 1000 / static_cast<long>(p.rgb.size());
  }

  glimmora_test::TempDir tmp;
  std::string tmpdir;
  StartedPrograms programs{tmp.path()};
  ProgramDisplay display;
  Display *dpy = nullptr;
  pid_t pid = -1;
};

}  // namespace glimmora_program

#endif
