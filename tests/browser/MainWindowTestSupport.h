#ifndef GLIMMORA_TESTS_MAINWINDOWTESTSUPPORT_H
#define GLIMMORA_TESTS_MAINWINDOWTESTSUPPORT_H

// The test program's one main window (VrmlViewer), built on first use and
// shown on the test's Xvfb; every test file of the program shares it.
#include <cstdlib>
#include <string>

#include "BrowserTestSupport.h"
#include "EventPump.h"
#include "../xt/XtTestSupport.h"
#include "RequestQueue.h"
#include "SoBaseColor.h"
#include "SoCube.h"
#include "SoLightModel.h"
#include "SoOrthographicCamera.h"
#include "SoXt.h"
#include "TestFiles.h"
#include "VrmlSeparator.h"
#include "VrmlTexture2.h"
#include "VrmlViewer.h"
#include "VrmlViewerChrome.h"
#include "WWWAnchor.h"
#include "WWWInline.h"
#include "WorldSession.h"

#include <Xm/Xm.h>

namespace glimmora_test {

// The main window's size in its tests.
const Dimension kMainWindowWidth = 870, kMainWindowHeight = 672;

inline VrmlViewer *mainWindow() {
  static VrmlViewer *w = nullptr;
  if (w == nullptr) {
    static TempDir home;
    setenv("HOME", home.path().c_str(), 1);
    Widget shell = SoXt::init("glimmora", "Glimmora");
    // The shell is shared with earlier tests of this program, which may
    // have made it small; the main window has its own size.
    XtVaSetValues(shell, XmNwidth, kMainWindowWidth, XmNheight, kMainWindowHeight, nullptr);
    initBrowserTests();
    w = new VrmlViewer(shell, nullptr, TRUE);
    viewer = w;
    w->show();
    SoXt::show(shell);
    w->preferences.tmpDir = home.path().c_str();
    w->preferences.httpProxy = "";
    // Shown: the shell's window is mapped on the screen.
    glimmora_pump::pumpUntil(
        [shell] {
          XWindowAttributes a;
          return XtIsRealized(shell) && XGetWindowAttributes(SoXt::getDisplay(), XtWindow(shell), &a) != 0 &&
                 a.map_state == IsViewable;
        },
        30);
    glimmora_pump::pumpUntilIdle();
  }
  return w;
}

// The main window as each of its tests begins with it, whatever the tests
// before (in any order) did with what the program shares: the nodes' hooks
// are the window's again, and the shell, which any test may resize, has
// the main window's size again (waited for until the server has made it
// so and the window is laid out).
inline VrmlViewer *setUpMainWindow() {
  VrmlViewer *w = mainWindow();
  WWWAnchor::setFetchURLCallBack(VrmlViewer::fetchAnchorURL, w);
  WWWAnchor::setHighlightURLCallBack(VrmlViewer::highlightURL, w);
  WWWInline::setFetchURLCallBack(VrmlViewer::fetchInlineURL, w);
  VrmlTexture2::setFetchURLCallBack(VrmlViewer::fetchTextureURL, w);
  Widget shell = SoXt::getShellWidget(w->getWidget());
  auto sized = [shell] {
    XWindowAttributes a;
    return XGetWindowAttributes(SoXt::getDisplay(), XtWindow(shell), &a) != 0 && a.width == kMainWindowWidth &&
           a.height == kMainWindowHeight;
  };
  if (!sized()) {
    XtVaSetValues(shell, XmNwidth, kMainWindowWidth, XmNheight, kMainWindowHeight, nullptr);
    glimmora_pump::pumpUntil(sized, 30);
    glimmora_pump::pumpUntilIdle();
  }
  return w;
}

// True when the main window's request queue is empty.
inline bool mainWindowIdle() { return mainWindow()->getSession().getQueue()->getRequests().getLength() == 0; }

// Loads a world file as the File menu does and waits until it is in place
// and the idle work after it (the Viewpoints menu) is done, waiting at most
// `seconds` for each (a big world on a busy machine takes longer).
inline void loadIntoMainWindow(const std::string &path, int seconds = 20) {
  mainWindow()->loadURLData(path.c_str(), ("file:" + path).c_str());
  glimmora_pump::pumpUntil(mainWindowIdle, seconds);
  glimmora_pump::pumpUntil([] { return !mainWindow()->getChrome().cameraMenuStale; }, seconds);
  glimmora_pump::pumpUntilIdle();
}

// A world of one plain-coloured square filling the middle of the view,
// then the node last (when given).
inline VrmlSeparator *squareWorld(const SbColor &color, SoNode *last = nullptr) {
  VrmlSeparator *sep = new VrmlSeparator;
  SoOrthographicCamera *camera = new SoOrthographicCamera;
  camera->position.setValue(0, 0, 5);
  camera->height = 4;
  sep->addChild(camera);
  SoLightModel *model = new SoLightModel;
  model->model = SoLightModel::BASE_COLOR;
  sep->addChild(model);
  SoBaseColor *base = new SoBaseColor;
  base->rgb = color;
  sep->addChild(base);
  SoCube *cube = new SoCube;
  cube->width = 2.4f;
  cube->height = 2.4f;
  sep->addChild(cube);
  if (last != nullptr) sep->addChild(last);
  return sep;
}

// A motion from the keyboard, as a person starts one: the Left key held
// down over the view until the viewer moves; endKeyboardMotion lets it go
// and waits until the motion has ended.
inline void startKeyboardMotion(Window win) {
  int rootX = 0, rootY = 0;
  Window child;
  Display *dpy = SoXt::getDisplay();
  XTranslateCoordinates(dpy, win, DefaultRootWindow(dpy), 0, 0, &rootX, &rootY, &child);
  xttest::xdotool({"mousemove", std::to_string(rootX + 100), std::to_string(rootY + 100)});
  XSetInputFocus(dpy, win, RevertToParent, CurrentTime);
  xttest::drain();
  xttest::xdotool({"keydown", "Left"});
  EXPECT_TRUE(glimmora_pump::pumpUntil([] { return FrameGovernor::getTiming().isMoving != 0; }, 30));
}

inline void endKeyboardMotion() {
  xttest::xdotool({"keyup", "Left"});
  EXPECT_TRUE(glimmora_pump::pumpUntil([] { return FrameGovernor::getTiming().isMoving == 0; }, 30));
}

// The pixel of the window as the screen shows it now (0xRRGGBB).
inline unsigned long screenPixel(Window win, int x, int y) {
  XImage *im = XGetImage(SoXt::getDisplay(), win, x, y, 1, 1, AllPlanes, ZPixmap);
  if (im == nullptr) return 0xdeadbeef;
  const unsigned long p = XGetPixel(im, 0, 0) & 0xffffff;
  XDestroyImage(im);
  return p;
}

using xttest::labelOf;

}  // namespace glimmora_test

#endif
