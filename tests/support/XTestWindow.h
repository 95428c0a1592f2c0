// What the GL tests on the private X server share: a display connection,
// visuals, windows, and running a helper program to read its output.
#ifndef GLIMMORA_TESTS_SUPPORT_XTESTWINDOW_H
#define GLIMMORA_TESTS_SUPPORT_XTESTWINDOW_H

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ChildWatch.h"

namespace xtest {

// A connection to the server named by DISPLAY, closed at scope end.
struct DisplayPtr {
  Display *dpy = XOpenDisplay(nullptr);
  DisplayPtr() = default;
  DisplayPtr(const DisplayPtr &) = delete;
  DisplayPtr &operator=(const DisplayPtr &) = delete;
  ~DisplayPtr() {
    if (dpy) {
      XCloseDisplay(dpy);
    }
  }
};

// The first visual of a depth and class, as the configuration table uses.
inline XVisualInfo matchVisual(Display *dpy, int screen, int depth, int cls) {
  XVisualInfo vi{};
  EXPECT_TRUE(XMatchVisualInfo(dpy, screen, depth, cls, &vi));
  return vi;
}

// A window of the visual with its own colormap and no border. A mapped
// window has a black background, bypasses the window manager and lies
// away from the top-left corner where the server's pointer sprite starts;
// an unmapped one lies at the corner.
inline Window makeWindow(Display *dpy, const XVisualInfo &vi, int w = 64, int h = 48, bool mapped = false) {
  XSetWindowAttributes attrs{};
  attrs.colormap = XCreateColormap(dpy, RootWindow(dpy, vi.screen), vi.visual, AllocNone);
  attrs.border_pixel = 0;
  unsigned long mask = CWColormap | CWBorderPixel;
  int at = 0;
  if (mapped) {
    attrs.background_pixel = 0;
    attrs.override_redirect = True;
    mask |= CWBackPixel | CWOverrideRedirect;
    at = 100;
  }
  Window win = XCreateWindow(dpy, RootWindow(dpy, vi.screen), at, at, unsigned(w), unsigned(h), 0, vi.depth,
                             InputOutput, vi.visual, mask, &attrs);
  if (mapped) {
    XMapWindow(dpy, win);
  }
  XSync(dpy, False);
  return win;
}

// Runs args[0] with the arguments args and returns what it writes to its
// standard output (and, with withStderr, to its standard error, in the same
// stream); it must exit with status 0. The child starts without the
// library's KRV_OGL_HINT and KRV_OGL_DEBUG variables, then gets the
// "NAME=value" entries of env.
inline std::string runProgram(const std::vector<std::string> &args, const std::vector<std::string> &env = {},
                              bool withStderr = false) {
  int fds[2];
  if (pipe(fds) != 0) {
    return "";
  }
  pid_t pid = fork();
  if (pid == 0) {
    glimmora_test::childAfterFork();
    dup2(fds[1], 1);
    if (withStderr) {
      dup2(fds[1], 2);
    }
    close(fds[0]);
    close(fds[1]);
    unsetenv("KRV_OGL_HINT");
    unsetenv("KRV_OGL_DEBUG");
    for (const std::string &e : env) {
      putenv(strdup(e.c_str()));
    }
    std::vector<char *> argv;
    for (const std::string &a : args) {
      argv.push_back(const_cast<char *>(a.c_str()));
    }
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  glimmora_test::watchChild(pid);
  close(fds[1]);
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) {
    out.append(buf, size_t(n));
  }
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
  return out;
}

}  // namespace xtest

#endif
