#ifndef GLIMMORA_TESTS_DESKTOPSESSION_H
#define GLIMMORA_TESTS_DESKTOPSESSION_H

// A desktop for the end-to-end tests: an X server of their own (Xvfb with
// one screen of the size given) under openbox, a window manager with its
// default settings (a click focuses and raises a window, grabbing the
// pointer around it; Alt with a drag of button 1 moves a window), made the
// display of the test and of the programs it starts (DISPLAY) while it
// lasts. openbox and the server are stopped by their PIDs.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "GlimmoraProgram.h"
#include "TestFiles.h"
#include "XvfbServer.h"

namespace glimmora_program {

// Where openbox is installed ("" when it is not; scripts/setup.sh installs
// it).
inline std::string openboxPath() {
  const char *path = getenv("PATH");
  std::istringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    const std::string candidate = (dir.empty() ? "." : dir) + "/openbox";
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

// Whether the window has been taken in by a window manager: its parent is
// a frame of the manager's, no longer the root window.
inline bool managed(Display *dpy, Window w) {
  Window root = None, parent = None, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(dpy, w, &root, &parent, &children, &count)) return false;
  if (children != nullptr) XFree(children);
  return parent != None && parent != root;
}

class Desktop {
 public:
  Desktop() = default;
  ~Desktop() { stop(); }
  Desktop(const Desktop &) = delete;
  Desktop &operator=(const Desktop &) = delete;

  // Starts the server with a screen of size ("1024x768") and openbox on
  // it, its home and output in dir, and makes it the display; false (with
  // the reason in why) when either does not come up, openbox within a
  // minute (stretched for the sanitizer build) of a busy machine.
  bool start(const std::string &size, const std::string &dir, std::string &why) {
    const std::string openbox = openboxPath();
    if (openbox.empty()) {
      why = "openbox is not installed";
      return false;
    }
    server.setScreenArguments({"-screen", "0", size + "x24"});
    if (!server.start()) {
      why = "cannot start Xvfb: " + server.error();
      return false;
    }
    const char *display = getenv("DISPLAY");
    oldDisplay = display != nullptr ? display : "";
    hadDisplay = display != nullptr;
    switched = true;
    setenv("DISPLAY", server.display().c_str(), 1);
    const std::string config = dir + "/openbox-config";
    mkdir(config.c_str(), 0700);
    Launch l;
    l.program = openbox;
    l.home = dir;
    l.env = {{"XDG_CONFIG_HOME", config}};
    l.outPath = dir + "/openbox.out";
    l.errPath = dir + "/openbox.err";
    wm = startProgram(l);
    Display *dpy = XOpenDisplay(server.display().c_str());
    if (dpy == nullptr) {
      why = "cannot open " + server.display();
      return false;
    }
    // Managing: it owns the selection of the screen's window manager and
    // names its check window on the root window.
    const Atom selection = XInternAtom(dpy, "WM_S0", False);
    const Atom check = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False);
    const bool up = within(60000 * static_cast<int>(kSlower), [&] {
      if (!stillRunning(wm)) return false;
      Atom type = None;
      int format = 0;
      unsigned long items = 0, after = 0;
      unsigned char *data = nullptr;
      const bool named = XGetWindowProperty(dpy, DefaultRootWindow(dpy), check, 0, 1, False, XA_WINDOW, &type, &format,
                                            &items, &after, &data) == Success &&
                         items == 1;
      if (data != nullptr) XFree(data);
      return XGetSelectionOwner(dpy, selection) != None && named;
    });
    XCloseDisplay(dpy);
    if (!up) why = "openbox did not start: " + glimmora_test::readFile(l.errPath);
    return up;
  }

  bool running() const { return wm > 0; }

  // Stops openbox and the server and gives the test its display back.
  void stop() {
    if (wm > 0) {
      kill(wm, SIGTERM);
      int status = 0;
      waitForEnd(wm, 30, &status);  // killed when it does not end
      wm = -1;
    }
    server.stop();
    if (!switched) return;
    if (hadDisplay)
      setenv("DISPLAY", oldDisplay.c_str(), 1);
    else
      unsetenv("DISPLAY");
    switched = false;
  }

 private:
  glimmora_test::XvfbServer server;
  pid_t wm = -1;
  std::string oldDisplay;
  bool hadDisplay = false, switched = false;
};

}  // namespace glimmora_program

#endif
