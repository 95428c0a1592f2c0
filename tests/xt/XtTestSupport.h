// What the component tests on the private X server share: the started
// library, running the event loop for a while or until a condition holds,
// and running outside programs (xdotool, helpers) on the test display.
#ifndef GLIMMORA_TESTS_XT_XTTESTSUPPORT_H
#define GLIMMORA_TESTS_XT_XTTESTSUPPORT_H

#include <gtest/gtest.h>

#include <X11/Intrinsic.h>
#include <X11/Shell.h>
#include <X11/Xutil.h>
#include <Xm/Form.h>
#include <Xm/Xm.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ChildWatch.h"
#include "SbTime.h"
#include "SoDB.h"
#include "SoInput.h"
#include "SoKeyboardEvent.h"
#include "SoMouseButtonEvent.h"
#include "SoSensorManager.h"
#include "SoSeparator.h"
#include "SoXt.h"

extern char **environ;

namespace xttest {

// The library started once for the whole program, as "probe"/"Probe".
inline Widget topLevel() {
  static Widget top = SoXt::init("probe", "Probe");
  return top;
}

// Ends a runFor: XtAppNextEvent returns only with an X event, so an event
// for no window (which XtDispatchEvent ignores) is put on the queue.
inline void timeoutFlagCB(XtPointer data, XtIntervalId *) {
  *static_cast<bool *>(data) = true;
  XEvent wake;
  memset(&wake, 0, sizeof(wake));
  wake.xclient.type = ClientMessage;
  wake.xclient.display = SoXt::getDisplay();
  wake.xclient.window = None;
  wake.xclient.format = 8;
  XPutBackEvent(SoXt::getDisplay(), &wake);
}

// Runs the library's event loop (XtAppNextEvent and SoXt::dispatchEvent)
// for ms milliseconds.
inline void runFor(unsigned long ms) {
  XtAppContext ctx = SoXt::getAppContext();
  bool done = false;
  XtIntervalId id = XtAppAddTimeOut(ctx, ms, timeoutFlagCB, &done);
  (void)id;
  XEvent ev;
  while (!done) {
    XtAppNextEvent(ctx, &ev);
    SoXt::dispatchEvent(&ev);
  }
}

// Runs the loop until cond holds or ms milliseconds have passed; answers
// cond.
inline bool runUntil(const std::function<bool()> &cond, unsigned long ms = 30000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!cond()) {
    if (std::chrono::steady_clock::now() > end) return false;
    runFor(10);
  }
  return true;
}

// True when the loop has nothing to do now: every event the server has
// for us is handled (after a round trip), no Xt timer is due, no input is
// waiting, and no scene sensor waits for idle time or is due. A timer set
// for later does not count: a test that waits for one waits for what it
// does.
inline bool loopIdle() {
  XtAppContext ctx = SoXt::getAppContext();
  XSync(SoXt::getDisplay(), False);
  if (XtAppPending(ctx) != 0) return false;
  SoSensorManager *sm = SoDB::getSensorManager();
  if (sm->isDelaySensorPending()) return false;
  SbTime when;
  return !(sm->isTimerSensorPending(when) && when <= SbTime::getTimeOfDay());
}

// Runs the loop until it is idle (see loopIdle), however slow the machine;
// answers FALSE when it is still busy after ms milliseconds.
inline bool runUntilIdle(unsigned long ms = 30000, const char *file = __builtin_FILE(), int line = __builtin_LINE()) {
  if (runUntil(loopIdle, ms)) return true;
  fprintf(stderr, "%s:%d: the event loop was still busy after %lu ms\n", file, line, ms);
  return false;
}

// Handles every event the server has sent so far.
inline void drain() {
  XSync(SoXt::getDisplay(), False);
  XtAppContext ctx = SoXt::getAppContext();
  XEvent ev;
  while (XtAppPending(ctx) & XtIMXEvent) {
    XtAppNextEvent(ctx, &ev);
    SoXt::dispatchEvent(&ev);
  }
}

// A scene read from VRML text (the library started first), or NULL.
inline SoSeparator *readScene(const char *text) {
  topLevel();
  SoInput in;
  in.setBuffer(text, strlen(text));
  return SoDB::readAll(&in);
}

// One line into the display's resource database.
inline void putResource(const char *line) {
  Display *dpy = SoXt::getDisplay();
  XrmDatabase db = XrmGetDatabase(dpy);
  XrmPutLineResource(&db, line);
  XrmSetDatabase(dpy, db);
}

// Starts a program with arguments, its standard output into a pipe whose
// reading end is answered in outFd; answers FALSE when it cannot run.
inline bool spawnWithOutput(const std::vector<std::string> &args, pid_t &pid, int &outFd) {
  int out[2];
  if (pipe(out) != 0) return false;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  posix_spawn_file_actions_addclose(&fa, out[0]);
  std::vector<char *> argv;
  for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);  // a group of its own, for the watchdog
  int rc = posix_spawn(&pid, argv[0], &fa, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&fa);
  if (rc == 0) glimmora_test::watchChild(pid);
  close(out[1]);
  if (rc != 0) {
    close(out[0]);
    return false;
  }
  outFd = out[0];
  return true;
}

// Runs a program with arguments (found on PATH) and waits for it; answers
// its exit status, or -1 when it could not run.
inline int runProgram(const std::vector<std::string> &args) {
  std::vector<char *> argv;
  for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// xdotool on the test display; the events it causes are handled before
// it answers.
inline void xdotool(const std::vector<std::string> &args) {
  std::vector<std::string> all = {"xdotool"};
  all.insert(all.end(), args.begin(), args.end());
  ASSERT_EQ(runProgram(all), 0) << "xdotool " << args[0];
  drain();
}

// What a window manager sends a window the user closes from its title
// bar.
inline void sendDeleteWindow(Display *dpy, Window w) {
  XEvent ev;
  memset(&ev, 0, sizeof(ev));
  ev.xclient.type = ClientMessage;
  ev.xclient.window = w;
  ev.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
  ev.xclient.data.l[1] = CurrentTime;
  XSendEvent(dpy, w, False, NoEventMask, &ev);
  XFlush(dpy);
}

// The shell's WM_COLORMAP_WINDOWS list (empty when it has none).
inline std::vector<Window> colormapWindows(Widget shell) {
  Window *list = nullptr;
  int count = 0;
  std::vector<Window> out;
  if (XGetWMColormapWindows(XtDisplay(shell), XtWindow(shell), &list, &count)) {
    out.assign(list, list + count);
    XFree(list);
  }
  return out;
}

// A managed form, of the given size unless 0.
inline Widget makeForm(Widget parent, const char *name, int width = 0, int height = 0) {
  Arg args[2];
  Cardinal n = 0;
  // XtSetArg names its first argument twice: no n++ inside it.
  if (width > 0) {
    XtSetArg(args[n], XmNwidth, width);
    n++;
  }
  if (height > 0) {
    XtSetArg(args[n], XmNheight, height);
    n++;
  }
  return XtCreateManagedWidget(name, xmFormWidgetClass, parent, args, n);
}

// The text a label or button shows.
inline std::string labelOf(Widget w) {
  XmString xs = nullptr;
  XtVaGetValues(w, XmNlabelString, &xs, nullptr);
  char *text = nullptr;
  std::string out;
  if (xs != nullptr && XmStringGetLtoR(xs, XmFONTLIST_DEFAULT_TAG, &text) && text != nullptr) {
    out = text;
    XtFree(text);
  }
  if (xs != nullptr) XmStringFree(xs);
  return out;
}

// A top-level shell of its own under the application's.
inline Widget makeShell(const char *name) {
  return XtCreatePopupShell(name, topLevelShellWidgetClass, topLevel(), nullptr, 0);
}

// The colour at a point of a window, as 8-bit components (empty when the
// window cannot be read).
inline std::vector<int> pixel(Display *dpy, Window w, int x, int y) {
  XImage *img = XGetImage(dpy, w, x, y, 1, 1, AllPlanes, ZPixmap);
  if (img == nullptr) return {};
  unsigned long p = XGetPixel(img, 0, 0);
  std::vector<int> rgb = {int((p & img->red_mask) >> 16), int((p & img->green_mask) >> 8), int(p & img->blue_mask)};
  XDestroyImage(img);
  return rgb;
}

// What a toolkit event said, in the terms the tests check.
struct Seen {
  int kind;  // 'b' button, 'l' location, 'k' key
  int which;
  int state;
  short x, y;
  bool shift;
};

inline Seen describe(const SoEvent *ev) {
  Seen s{};
  s.kind = 'l';
  s.x = ev->getPosition()[0];
  s.y = ev->getPosition()[1];
  s.shift = ev->wasShiftDown();
  if (ev->isOfType(SoMouseButtonEvent::getClassTypeId())) {
    auto *b = static_cast<const SoMouseButtonEvent *>(ev);
    s.kind = 'b';
    s.which = b->getButton();
    s.state = b->getState();
  } else if (ev->isOfType(SoKeyboardEvent::getClassTypeId())) {
    auto *k = static_cast<const SoKeyboardEvent *>(ev);
    s.kind = 'k';
    s.which = static_cast<int>(k->getKey());
    s.state = k->getState();
  }
  return s;
}

inline std::vector<Seen> ofKind(const std::vector<Seen> &seen, int kind) {
  std::vector<Seen> out;
  for (const Seen &s : seen)
    if (s.kind == kind) out.push_back(s);
  return out;
}

// A button-1 click at the top-left pixel of a 400x400 drawing area, as
// the button events it gave.
inline void expectTopLeftClick(const std::vector<Seen> &buttons) {
  ASSERT_EQ(buttons.size(), 2u);
  EXPECT_EQ(buttons[0].which, SoMouseButtonEvent::BUTTON1);
  EXPECT_EQ(buttons[0].state, SoButtonEvent::DOWN);
  EXPECT_EQ(buttons[1].state, SoButtonEvent::UP);
  for (const Seen &s : buttons) {
    EXPECT_EQ(s.x, 0);
    EXPECT_EQ(s.y, 399);
  }
}

}  // namespace xttest

#endif
