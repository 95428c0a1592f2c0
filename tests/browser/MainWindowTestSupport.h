#ifndef GLIMMORA_TESTS_MAINWINDOWTESTSUPPORT_H
#define GLIMMORA_TESTS_MAINWINDOWTESTSUPPORT_H

// The test program's one main window (VrmlViewer), built on first use and
// shown on the test's Xvfb; every test file of the program shares it.
#include <cstdlib>
#include <string>

#include "BrowserTestSupport.h"
#include "EventPump.h"
#include "SoXt.h"
#include "TestFiles.h"
#include "VrmlViewer.h"

#include <Xm/Xm.h>

namespace glimmora_test {

inline VrmlViewer *mainWindow() {
  static VrmlViewer *w = nullptr;
  if (w == nullptr) {
    static TempDir home;
    setenv("HOME", home.path().c_str(), 1);
    Widget shell = SoXt::init("glimmora", "Glimmora");
    // The shell is shared with earlier tests of this program, which may
    // have made it small; the main window has its own size.
    XtVaSetValues(shell, XmNwidth, 870, XmNheight, 672, nullptr);
    initBrowserTests();
    w = new VrmlViewer(shell, nullptr, TRUE);
    viewer = w;
    w->show();
    SoXt::show(shell);
    w->preferences.tmpDir = home.path().c_str();
    w->preferences.httpProxy = "";
    // Shown: the shell's window is mapped on the screen.
    glimmora_pump::pumpUntil([shell] {
      XWindowAttributes a;
      return XtIsRealized(shell) && XGetWindowAttributes(SoXt::getDisplay(), XtWindow(shell), &a) != 0 &&
             a.map_state == IsViewable;
    }, 30);
    glimmora_pump::pumpUntilIdle();
  }
  return w;
}

// True when the main window's request queue is empty.
inline bool mainWindowIdle() { return mainWindow()->getRequests().getLength() == 0; }

// Loads a world file as the File menu does and waits until it is in place
// and the idle work after it (the Viewpoints menu) is done.
inline void loadIntoMainWindow(const std::string &path) {
  mainWindow()->loadURLData(path.c_str(), ("file:" + path).c_str());
  glimmora_pump::pumpUntil(mainWindowIdle);
  glimmora_pump::pumpUntil([] { return !mainWindow()->isCameraMenuStale(); });
  glimmora_pump::pumpUntilIdle();
}

}  // namespace glimmora_test

#endif
