#ifndef GLIMMORA_TESTS_GLIMMORAPROGRAM_H
#define GLIMMORA_TESTS_GLIMMORAPROGRAM_H

// Running the glimmora program from a test and looking at its windows
// from outside: started by fork/exec with an argument vector (standard
// output and error into files, HOME and the working directory chosen),
// windows found by name on the test's Xvfb, pixels read with XGetImage.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ChildWatch.h"

namespace glimmora_program {

inline std::string programPath() { return std::string(GLIMMORA_BINARY_DIR) + "/bin/glimmora"; }

struct Launch {
  std::vector<std::string> args;
  std::string outPath = "/dev/null";
  std::string errPath = "/dev/null";
  std::string home;          // empty: unchanged
  std::string workDir;       // empty: unchanged
  bool noDisplay = false;    // start without DISPLAY
  // A program the glimmora program runs under, with its arguments before
  // the program's path (e.g. strace and its options); empty: none.
  std::vector<std::string> wrapper;
};

inline pid_t startProgram(const Launch &l) {
  pid_t pid = fork();
  if (pid == 0) {
    glimmora_test::childAfterFork();
    int out = open(l.outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open(l.errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out >= 0) dup2(out, 1);
    if (err >= 0) dup2(err, 2);
    if (!l.home.empty()) setenv("HOME", l.home.c_str(), 1);
    if (l.noDisplay) unsetenv("DISPLAY");
    if (!l.workDir.empty() && chdir(l.workDir.c_str()) != 0) _exit(126);
    std::string path = programPath();
    std::vector<char *> argv;
    for (const std::string &a : l.wrapper) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(const_cast<char *>(path.c_str()));
    for (const std::string &a : l.args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  glimmora_test::watchChild(pid);  // stopped even if the test program is killed
  return pid;
}

inline bool stillRunning(pid_t pid) {
  int status;
  return waitpid(pid, &status, WNOHANG) == 0;
}

// Ends a running program by its PID; true when it was still running.
inline bool stopProgram(pid_t pid) {
  if (!stillRunning(pid)) return false;
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  return true;
}

// The exit status of a program that ends by itself within the limit, or -1.
inline int waitForExit(pid_t pid, int seconds) {
  int status = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // poll: the condition is looked at again, under a deadline
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// True as soon as pred() holds; false when the deadline passes first.
template <class Pred>
bool pollUntil(std::chrono::steady_clock::time_point deadline, Pred pred) {
  for (;;) {
    if (pred()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // poll: the condition is looked at again, under a deadline
  }
}

// True as soon as pred() holds within ms milliseconds.
template <class Pred>
bool within(int ms, Pred pred) {
  return pollUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(ms), pred);
}

// The atom the running browser owns as its selection and reads requests
// from (named after the host).
inline Atom viewerAtom(Display *dpy) {
  char host[100];
  gethostname(host, sizeof host);
  host[sizeof host - 1] = '\0';
  return XInternAtom(dpy, (std::string(host) + "_VRML_VIEWER").c_str(), False);
}

inline int ignoreErrors(Display *, XErrorEvent *) { return 0; }

// What a test that drives the program sets up first and undoes last:
// AddressSanitizer's leak check off in the programs it starts (they end by
// a signal or by exit, with their windows in place; extraAsan adds
// options), a connection of its own to the display that ignores X errors
// (windows may vanish while it looks at them), and no browser of an
// earlier test owning the selection (one just stopped holds it until the
// server has seen its connection close: waited for up to 20 s).
struct ProgramDisplay {
  // False when the display cannot be opened or the selection stays owned.
  bool open(const std::string &extraAsan = "") {
    const char *asan = getenv("ASAN_OPTIONS");
    oldAsan = asan != nullptr ? asan : "";
    setenv("ASAN_OPTIONS", (oldAsan + ":detect_leaks=0" + extraAsan).c_str(), 1);
    dpy = XOpenDisplay(nullptr);
    if (dpy == nullptr) return false;
    XSetErrorHandler(ignoreErrors);
    return within(20000, [&] { return XGetSelectionOwner(dpy, viewerAtom(dpy)) == None; });
  }
  void close() {
    if (dpy != nullptr) XCloseDisplay(dpy);
    dpy = nullptr;
    setenv("ASAN_OPTIONS", oldAsan.c_str(), 1);
  }
  Display *dpy = nullptr;
  std::string oldAsan;
};

inline std::string windowName(Display *dpy, Window w) {
  XTextProperty prop;
  std::string name;
  if (XGetWMName(dpy, w, &prop) && prop.value != nullptr) {
    name.assign(reinterpret_cast<char *>(prop.value), prop.nitems);
    XFree(prop.value);
  }
  return name;
}

inline bool viewable(Display *dpy, Window w, XWindowAttributes *attr) {
  return XGetWindowAttributes(dpy, w, attr) && attr->map_state == IsViewable;
}

// The first viewable window below w whose name starts with prefix.
inline Window findWindow(Display *dpy, Window w, const std::string &prefix, std::string *name) {
  std::string n = windowName(dpy, w);
  XWindowAttributes attr;
  if (!n.empty() && n.compare(0, prefix.size(), prefix) == 0 && viewable(dpy, w, &attr)) {
    if (name != nullptr) *name = n;
    return w;
  }
  Window rootRet, parent, *children = nullptr;
  unsigned int count = 0;
  Window found = None;
  if (XQueryTree(dpy, w, &rootRet, &parent, &children, &count)) {
    for (unsigned int i = 0; i < count && found == None; i++) found = findWindow(dpy, children[i], prefix, name);
    if (children) XFree(children);
  }
  return found;
}

// Number of viewable windows below the root whose name is exactly name.
inline int countWindows(Display *dpy, Window w, const std::string &name) {
  XWindowAttributes attr;
  int n = windowName(dpy, w) == name && viewable(dpy, w, &attr) ? 1 : 0;
  Window rootRet, parent, *children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(dpy, w, &rootRet, &parent, &children, &count)) {
    for (unsigned int i = 0; i < count; i++) n += countWindows(dpy, children[i], name);
    if (children) XFree(children);
  }
  return n;
}

// The viewable window below top (at any depth) that scores highest; a
// score of 0 or less never wins. None when no window scores.
inline Window bestWindowBelow(Display *dpy, Window top,
                              const std::function<long(Window, const XWindowAttributes &)> &score) {
  Window best = None;
  long bestScore = 0;
  std::function<void(Window)> walk = [&](Window w) {
    Window rootRet, parent, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(dpy, w, &rootRet, &parent, &children, &count)) return;
    for (unsigned int i = 0; i < count; i++) {
      XWindowAttributes a;
      if (!viewable(dpy, children[i], &a)) continue;
      const long s = score(children[i], a);
      if (s > bestScore) {
        bestScore = s;
        best = children[i];
      }
      walk(children[i]);
    }
    if (children) XFree(children);
  };
  walk(top);
  return best;
}

// The same, scoring by the attributes alone.
inline Window bestWindowBelow(Display *dpy, Window top, const std::function<long(const XWindowAttributes &)> &score) {
  return bestWindowBelow(dpy, top, [&](Window, const XWindowAttributes &a) { return score(a); });
}

// The largest viewable window below top that is clearly smaller than it:
// the viewer's drawing area inside the main window's form.
inline Window viewerWindow(Display *dpy, Window top) {
  XWindowAttributes topAttr;
  if (!XGetWindowAttributes(dpy, top, &topAttr)) return None;
  const long limit = static_cast<long>(topAttr.width) * topAttr.height * 95 / 100;
  return bestWindowBelow(dpy, top, [limit](const XWindowAttributes &a) {
    const long area = static_cast<long>(a.width) * a.height;
    return area < limit ? area : 0;
  });
}

// The window's pixels (0xRRGGBB), row by row; empty when unreadable.
struct Pixels {
  int width = 0, height = 0;
  std::vector<unsigned long> rgb;
  unsigned long at(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
};

inline Pixels readPixels(Display *dpy, Window w) {
  Pixels p;
  XWindowAttributes attr;
  if (!XGetWindowAttributes(dpy, w, &attr)) return p;
  XImage *img = XGetImage(dpy, w, 0, 0, attr.width, attr.height, AllPlanes, ZPixmap);
  if (img == nullptr) return p;
  p.width = attr.width;
  p.height = attr.height;
  p.rgb.resize(static_cast<size_t>(p.width) * p.height);
  for (int y = 0; y < p.height; y++)
    for (int x = 0; x < p.width; x++) p.rgb[static_cast<size_t>(y) * p.width + x] = XGetPixel(img, x, y) & 0xFFFFFF;
  XDestroyImage(img);
  return p;
}

// Waits (up to seconds) until a viewable window named with prefix exists.
inline Window waitForWindow(Display *dpy, const std::string &prefix, std::string *name, pid_t pid, int seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < deadline && stillRunning(pid)) {
    Window w = findWindow(dpy, DefaultRootWindow(dpy), prefix, name);
    if (w != None) return w;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // poll: the condition is looked at again, under a deadline
  }
  return None;
}

// Waits (up to seconds) until no viewable window named with prefix is left
// (the server destroys a program's windows when it has handled the end of
// the program's connection).
inline bool waitForNoWindow(Display *dpy, const std::string &prefix, int seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (findWindow(dpy, DefaultRootWindow(dpy), prefix, nullptr) != None) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // poll: the windows, under a deadline
  }
  return true;
}

// A /proc file's text ("" when it cannot be read).
inline std::string readProcFile(const std::string &path) {
  std::string text;
  FILE *f = fopen(path.c_str(), "r");
  if (f == nullptr) return text;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  fclose(f);
  return text;
}

inline long cpuTicks(pid_t pid) {
  const std::string stat = readProcFile("/proc/" + std::to_string(pid) + "/stat");
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  long ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; i++)
    if (i >= 14) ticks += atol(field.c_str());  // utime, stime
  return ticks;
}

// Waits until the program has used no processor time for a second and a
// half (its event loop waits); false when that does not happen in time.
inline bool waitUntilIdle(pid_t pid, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  long last = cpuTicks(pid);
  int still = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));  // poll: processor time sampled, under a deadline
    const long now = cpuTicks(pid);
    if (now < 0) return false;
    still = now == last ? still + 1 : 0;
    last = now;
    if (still >= 6) return true;
  }
  return false;
}

// The title of the browser's main window ("Glimmora..."), or "".
inline std::string titleOf(Display *dpy) {
  std::string title;
  findWindow(dpy, DefaultRootWindow(dpy), "Glimmora", &title);
  return title;
}

// A value in kB from /proc/PID/status ("VmHWM": the peak resident memory,
// "VmRSS"), or -1.
inline long statusKB(pid_t pid, const std::string &key) {
  std::istringstream lines(readProcFile("/proc/" + std::to_string(pid) + "/status"));
  std::string line;
  while (std::getline(lines, line))
    if (line.compare(0, key.size() + 1, key + ":") == 0) return atol(line.c_str() + key.size() + 1);
  return -1;
}

// The process id of the program an strace run started: the first process
// its trace shows running a program (strace's own child), or 0 before it has.
inline pid_t tracedProgram(const std::string &trace) {
  std::istringstream lines(trace);
  std::string line;
  while (std::getline(lines, line))
    if (line.find("execve(") != std::string::npos) return static_cast<pid_t>(atol(line.c_str()));
  return 0;
}

}  // namespace glimmora_program

#endif
