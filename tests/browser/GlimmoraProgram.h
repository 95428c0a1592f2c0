#ifndef GLIMMORA_TESTS_GLIMMORAPROGRAM_H
#define GLIMMORA_TESTS_GLIMMORAPROGRAM_H

// Running the glimmora program from a test and looking at its windows
// from outside: started by fork/exec with an argument vector (standard
// output and error into files, HOME and the working directory chosen),
// windows found by name on the test's Xvfb, pixels read with XGetImage.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ChildWatch.h"
#include "Sanitizers.h"

namespace glimmora_program {

inline std::string programPath() { return std::string(GLIMMORA_BINARY_DIR) + "/bin/glimmora"; }

// How many times the wall-time limits of the tests are stretched: the
// sanitizer build runs the program several times slower, and its tests
// share the machine with each other.
#if defined(GLIMMORA_ASAN)
inline constexpr long kSlower = 6;
#else
inline constexpr long kSlower = 1;
#endif

struct Launch {
  std::string program;  // empty: the build tree's (programPath())
  std::vector<std::string> args;
  std::string outPath = "/dev/null";
  std::string errPath = "/dev/null";
  std::string home;                                      // empty: unchanged
  std::string workDir;                                   // empty: unchanged
  bool noDisplay = false;                                // start without DISPLAY
  std::vector<std::pair<std::string, std::string>> env;  // set in the program's environment
  // A program the glimmora program runs under, with its arguments before
  // the program's path (e.g. strace and its options); empty: none.
  std::vector<std::string> wrapper;
};

// A launch of the program on args as the tests of hostile worlds make
// it: HOME in home, TMPDIR tmpdir, standard error into errPath, and
// (outside AddressSanitizer, which reserves more than that) 4 GB of
// address space.
inline Launch boundedLaunch(const std::vector<std::string> &args, const std::string &home, const std::string &tmpdir,
                            const std::string &errPath) {
  Launch l;
  l.args = args;
  l.errPath = errPath;
  l.home = home;
  l.env = {{"TMPDIR", tmpdir}};
#if !defined(GLIMMORA_ASAN)
  l.wrapper = {"/bin/sh", "-c", "ulimit -v 4000000 && exec \"$0\" \"$@\""};
#endif
  return l;
}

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
    for (const auto &e : l.env) setenv(e.first.c_str(), e.second.c_str(), 1);
    if (!l.workDir.empty() && chdir(l.workDir.c_str()) != 0) _exit(126);
    std::string path = l.program.empty() ? programPath() : l.program;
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

// Whether a program ends by itself within the limit; its wait status in
// *status. One that does not is killed.
inline bool waitForEnd(pid_t pid, int seconds, int *status) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (waitpid(pid, status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, status, 0);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // poll: looked at again, under a deadline
  }
  return true;
}

// The exit status of a program that ends by itself within the limit, or -1.
inline int waitForExit(pid_t pid, int seconds) {
  int status = 0;
  if (!waitForEnd(pid, seconds, &status)) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// True as soon as pred() holds; false when the deadline passes first.
template <class Pred>
bool pollUntil(std::chrono::steady_clock::time_point deadline, Pred pred) {
  for (;;) {
    if (pred()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // poll: looked at again, under a deadline
  }
}

// True as soon as pred() holds within ms milliseconds.
template <class Pred>
bool within(int ms, Pred pred) {
  return pollUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(ms), pred);
}

// The milliseconds until pred() holds, looked at for up to limitMs; -1
// when it never did. (For bounds that a test reports the measured time of.)
template <class Pred>
long msUntil(int limitMs, Pred pred) {
  const auto start = std::chrono::steady_clock::now();
  if (!within(limitMs, pred)) return -1;
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

// A world of a red cube filling the middle of the view before a blue
// background, with a title and whatever more is given.
inline std::string cubeWorld(const std::string &title, const std::string &more = "") {
  return "#VRML V1.0 ascii\nSeparator {\n  DEF BackgroundColor Info { string \"0 0 1\" }\n"
         "  DEF Title Info { string \"" +
         title +
         "\" }\n"
         "  LightModel { model BASE_COLOR }\n  Material { diffuseColor 1 0 0 }\n"
         "  Cube { width 4 height 4 depth 4 }\n" +
         more + "}\n";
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

// The glimmora programs a test starts, HOME and their standard error
// files in dir; the ones still running are killed when it goes.
class StartedPrograms {
 public:
  explicit StartedPrograms(std::string directory) : dir(std::move(directory)) {}
  ~StartedPrograms() {
    for (pid_t p : pids)
      if (p > 0) {
        kill(p, SIGKILL);
        waitpid(p, nullptr, 0);
      }
  }
  StartedPrograms(const StartedPrograms &) = delete;
  StartedPrograms &operator=(const StartedPrograms &) = delete;

  // The program with args, its standard error into dir/errName.
  pid_t start(const std::vector<std::string> &args, const std::string &errName) {
    Launch l;
    l.args = args;
    l.errPath = dir + "/" + errName;
    l.home = dir;
    const pid_t pid = startProgram(l);
    pids.push_back(pid);
    return pid;
  }
  // Runs "glimmora -remote arg"; true when it ends with status 0 before
  // the deadline.
  bool remote(const std::string &arg, const std::string &errName, std::chrono::steady_clock::time_point deadline) {
    const pid_t r = start({"-remote", arg}, errName);
    int status = -1;
    if (!pollUntil(deadline, [&] { return waitpid(r, &status, WNOHANG) == r; })) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  // Adds one started otherwise.
  void add(pid_t pid) { pids.push_back(pid); }

 private:
  std::string dir;
  std::vector<pid_t> pids;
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

// Counts the windows of the screen named name that come up (are mapped,
// for the first time or again) from the watch's making on: a program that
// shows a message in a box already on show maps that box again. Watches
// on a connection of its own, so the test's own events stay as they were.
class ShownWindows {
 public:
  explicit ShownWindows(std::string windowName) : name(std::move(windowName)) {
    dpy = XOpenDisplay(nullptr);
    if (dpy == nullptr) return;
    XSetErrorHandler(ignoreErrors);
    XSelectInput(dpy, DefaultRootWindow(dpy), SubstructureNotifyMask);
    XSync(dpy, False);
  }
  ~ShownWindows() {
    if (dpy != nullptr) XCloseDisplay(dpy);
  }
  ShownWindows(const ShownWindows &) = delete;
  ShownWindows &operator=(const ShownWindows &) = delete;
  // How many have come up so far. Under a window manager a window comes
  // up in a frame of the manager's: its map is reported to the frame, and
  // its move into the frame (the root's) is what counts.
  int count() {
    if (dpy == nullptr) return 0;
    XSync(dpy, False);
    XEvent ev;
    while (XCheckTypedEvent(dpy, MapNotify, &ev))
      if (windowName(dpy, ev.xmap.window) == name) shown++;
    while (XCheckTypedEvent(dpy, ReparentNotify, &ev))
      if (ev.xreparent.parent != DefaultRootWindow(dpy) && windowName(dpy, ev.xreparent.window) == name) shown++;
    return shown;
  }

 private:
  std::string name;
  Display *dpy = nullptr;
  int shown = 0;
};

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
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // poll: looked at again, under a deadline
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
// half (its event loop waits); false when that does not happen in time
// (callers stretch the time by kSlower where it bounds a wait, not a
// measured limit).
inline bool waitUntilIdle(pid_t pid, long seconds) {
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

// A request to the running browser that asks for nothing: the
// single-instance ClientMessage naming a private FIFO, with no property of
// file and URL (so nothing is loaded), sent when made. answered() tells
// whether the browser's 4-byte answer has come.
class RemoteProbe {
 public:
  explicit RemoteProbe(Display *dpy) {
    char tmpl[] = "/tmp/gmpXXXXXX";
    if (mkdtemp(tmpl) == nullptr) return;
    dir = tmpl;
    path = dir + "/p";  // shorter than the message's 20 bytes
    if (mkfifo(path.c_str(), 0600) != 0) return;
    fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    const Atom atom = viewerAtom(dpy);
    const Window owner = XGetSelectionOwner(dpy, atom);
    if (fd < 0 || owner == None) return;
    XClientMessageEvent msg;
    memset(&msg, 0, sizeof msg);
    msg.type = ClientMessage;
    msg.display = dpy;
    msg.window = owner;
    msg.message_type = atom;
    msg.format = 8;
    memcpy(msg.data.b, path.c_str(), path.size() + 1);
    XSendEvent(dpy, owner, False, 0, reinterpret_cast<XEvent *>(&msg));
    XFlush(dpy);
  }
  ~RemoteProbe() {
    if (fd >= 0) close(fd);
    if (!path.empty()) unlink(path.c_str());
    if (!dir.empty()) rmdir(dir.c_str());
  }
  RemoteProbe(const RemoteProbe &) = delete;
  RemoteProbe &operator=(const RemoteProbe &) = delete;
  bool answered() {
    char reply[4];
    while (fd >= 0 && got < sizeof reply) {
      const ssize_t n = read(fd, reply, sizeof reply - got);
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    return got == sizeof reply;
  }

 private:
  std::string dir, path;
  int fd = -1;
  size_t got = 0;
};

// Sends an empty single-instance request, waits for its answer, and again,
// from a thread with a display connection of its own, from construction
// to destruction; notes the longest wait (one still out counts as it
// stands).
class AnswerWatch {
 public:
  AnswerWatch() : thread([this] { run(); }) {}
  ~AnswerWatch() {
    stopping = true;
    thread.join();
  }
  AnswerWatch(const AnswerWatch &) = delete;
  AnswerWatch &operator=(const AnswerWatch &) = delete;
  long longestMs() const { return longest; }
  int answered() const { return answers; }

 private:
  void run() {
    Display *d = XOpenDisplay(nullptr);
    if (d == nullptr) return;
    while (!stopping) {
      const auto sent = std::chrono::steady_clock::now();
      RemoteProbe probe(d);
      bool answer = false;
      while (!stopping && !(answer = probe.answered())) {
        note(sent);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));  // poll: the answer, looked at again
      }
      note(sent);
      if (answer) answers++;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the pace of the requests, not an ordering
    }
    XCloseDisplay(d);
  }
  void note(std::chrono::steady_clock::time_point sent) {
    const long waited = static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent).count());
    if (waited > longest) longest = waited;
  }
  std::atomic<bool> stopping{false};
  std::atomic<long> longest{0};
  std::atomic<int> answers{0};
  std::thread thread;
};

// The colour (0xRRGGBB) of one pixel of a window; 0xFFFFFFFF when
// unreadable.
inline unsigned long pixelAt(Display *dpy, Window w, int x, int y) {
  XImage *img = XGetImage(dpy, w, x, y, 1, 1, AllPlanes, ZPixmap);
  if (img == nullptr) return 0xFFFFFFFFUL;
  const unsigned long p = XGetPixel(img, 0, 0) & 0xFFFFFF;
  XDestroyImage(img);
  return p;
}

// Puts a window of colour over w's middle and takes it away again: w is
// left to paint the uncovered part itself (until it does, the part keeps
// the colour).
inline void coverAndUncover(Display *dpy, Window w, unsigned long colour) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(dpy, w, &a)) return;
  int x = 0, y = 0;
  Window child;
  XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), a.width / 4, a.height / 4, &x, &y, &child);
  XSetWindowAttributes set;
  set.override_redirect = True;
  set.background_pixel = colour;
  Window cover = XCreateWindow(dpy, DefaultRootWindow(dpy), x, y, static_cast<unsigned>(a.width / 2),
                               static_cast<unsigned>(a.height / 2), 0, CopyFromParent, InputOutput, CopyFromParent,
                               CWOverrideRedirect | CWBackPixel, &set);
  XMapRaised(dpy, cover);
  XSync(dpy, False);
  XDestroyWindow(dpy, cover);
  XSync(dpy, False);
}

// Runs xdotool with args on the display; true when it ends with status 0.
inline bool runXdotool(const std::vector<std::string> &args) {
  std::vector<char *> argv;
  std::string name = "xdotool";
  argv.push_back(const_cast<char *>(name.c_str()));
  for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    execvp("xdotool", argv.data());
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Moves the pointer into the lower left part of a viewer's window (away
// from the boxes that come up over its middle), where keys reach it.
inline bool pointerIntoView(Display *dpy, Window view) {
  XWindowAttributes a;
  if (view == None || !XGetWindowAttributes(dpy, view, &a)) return false;
  return runXdotool(
      {"mousemove", "--window", std::to_string(view), std::to_string(a.width / 8), std::to_string(a.height * 7 / 8)});
}

// A menu the program has posted: a viewable override-redirect window of
// the screen as tall as a menu of several items; None until there is one.
inline Window postedMenu(Display *dpy) {
  Window rootRet, parent, *children = nullptr;
  unsigned int count = 0;
  Window found = None;
  if (!XQueryTree(dpy, DefaultRootWindow(dpy), &rootRet, &parent, &children, &count)) return None;
  for (unsigned int i = 0; i < count && found == None; i++) {
    XWindowAttributes a;
    if (viewable(dpy, children[i], &a) && a.override_redirect && a.height > 60 && a.width > 60) found = children[i];
  }
  if (children) XFree(children);
  return found;
}

// The titles of the main window's menu bar (the window right at its top
// holding seven), from the left; empty when there is none.
inline std::vector<Window> menuTitles(Display *dpy, Window top) {
  std::vector<Window> titles;
  Window child;
  int topX = 0, topY = 0;
  XTranslateCoordinates(dpy, top, DefaultRootWindow(dpy), 0, 0, &topX, &topY, &child);
  const Window bar = bestWindowBelow(dpy, top, [&](Window w, const XWindowAttributes &a) {
    int x = 0, y = 0;
    XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), 0, 0, &x, &y, &child);
    Window rootRet, parent, *children = nullptr;
    unsigned int count = 0;
    if (y != topY || a.height > 48 || !XQueryTree(dpy, w, &rootRet, &parent, &children, &count)) return 0L;
    if (children) XFree(children);
    return count == 7 ? 1L : 0L;
  });
  if (bar == None) return titles;
  Window rootRet, parent, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(dpy, bar, &rootRet, &parent, &children, &count)) return titles;
  titles.assign(children, children + count);
  if (children) XFree(children);
  std::sort(titles.begin(), titles.end(), [&](Window a, Window b) {
    XWindowAttributes aa, ba;
    XGetWindowAttributes(dpy, a, &aa);
    XGetWindowAttributes(dpy, b, &ba);
    return aa.x < ba.x;
  });
  return titles;
}

// The text of the PRIMARY selection, asked for by a window of our own;
// empty when no one answers within 5 s.
inline std::string primarySelection(Display *dpy) {
  Window me = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
  const Atom property = XInternAtom(dpy, "GLIMMORA_TEST_SELECTION", False);
  XConvertSelection(dpy, XA_PRIMARY, XA_STRING, property, me, CurrentTime);
  XFlush(dpy);
  std::string text;
  for (int i = 0; i < 500; i++) {
    XEvent ev;
    if (XCheckTypedWindowEvent(dpy, me, SelectionNotify, &ev)) {
      if (ev.xselection.property != None) {
        Atom type;
        int format;
        unsigned long count = 0, after = 0;
        unsigned char *data = nullptr;
        if (XGetWindowProperty(dpy, me, property, 0, 4096, True, AnyPropertyType, &type, &format, &count, &after,
                               &data) == Success &&
            data != nullptr) {
          text.assign(reinterpret_cast<char *>(data), count);
          XFree(data);
        }
      }
      break;
    }
    usleep(10000);  // poll: the condition is looked at again, under a deadline
  }
  XDestroyWindow(dpy, me);
  return text;
}

// Selects the whole text of the location line of the main window top
// with a triple click; false when there is no such line. The line: the
// widest one-line window in the top third below the menu bar (the field
// itself or the row holding it; the point three quarters across is in the
// field either way).
inline bool selectLocationLine(Display *dpy, Window top) {
  int topX = 0, topY = 0;
  Window child;
  XTranslateCoordinates(dpy, top, DefaultRootWindow(dpy), 0, 0, &topX, &topY, &child);
  XWindowAttributes topAttr;
  if (!XGetWindowAttributes(dpy, top, &topAttr)) return false;
  const Window field = bestWindowBelow(dpy, top, [&](Window w, const XWindowAttributes &a) {
    int x = 0, y = 0;
    XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), 0, 0, &x, &y, &child);
    const bool oneLineInTopThird = a.height >= 18 && a.height <= 48 && y >= topY + 30 && y < topY + topAttr.height / 3;
    return oneLineInTopThird ? static_cast<long>(a.width) : 0L;
  });
  if (field == None) return false;
  int fieldX = 0, fieldY = 0;
  XTranslateCoordinates(dpy, field, DefaultRootWindow(dpy), 0, 0, &fieldX, &fieldY, &child);
  XWindowAttributes fieldAttr;
  if (!XGetWindowAttributes(dpy, field, &fieldAttr)) return false;
  return runXdotool({"mousemove", std::to_string(fieldX + fieldAttr.width * 3 / 4),
                     std::to_string(fieldY + fieldAttr.height / 2)}) &&
         runXdotool({"click", "--repeat", "3", "--delay", "80", "1"});
}

// The text of the location line of the program pid's main window top,
// read back through the selection.
inline std::string locationLine(Display *dpy, Window top, pid_t pid) {
  if (!selectLocationLine(dpy, top) || !waitUntilIdle(pid, 60)) return "";  // the clicks handled
  return primarySelection(dpy);
}

// True when a connection from this machine to 127.0.0.1:port is being
// made (SYN sent, not yet answered).
inline bool connectingTo(int port) {
  std::istringstream lines(readProcFile("/proc/net/tcp"));
  std::string line;
  char want[16];
  snprintf(want, sizeof want, "0100007F:%04X", port);
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state;
    if (fields >> slot >> local >> remote >> state && remote == want && state == "02") return true;
  }
  return false;
}

}  // namespace glimmora_program

#endif
