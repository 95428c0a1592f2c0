// An Xt program showing a trackball dragger in a render area, for the
// end-to-end test. Once the window is on the screen it prints
// "window X Y" (the render area's origin on the root window); after every
// drag it prints "rotation X Y Z ANGLE" (the dragger's rotation field as
// axis and angle). It runs until it is stopped.
#include <X11/Intrinsic.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>

#include "SbRotation.h"
#include "SoDB.h"
#include "SoInput.h"
#include "SoSeparator.h"
#include "SoTrackballDragger.h"
#include "SoXt.h"
#include "SoXtRenderArea.h"

namespace {

const char scene[] =
    "#Tessarin V2.0 ascii\n"
    "Separator { OrthographicCamera { position 0 0 5 height 4 } DEF BALL TrackballDragger { } }\n";

void finishCB(void *, SoDragger *dragger) {
  SbVec3f axis;
  float angle;
  static_cast<SoTrackballDragger *>(dragger)->rotation.getValue().getValue(axis, angle);
  printf("rotation %.6f %.6f %.6f %.6f\n", axis[0], axis[1], axis[2], angle);
  fflush(stdout);
}

}  // namespace

int main() {
  Widget top = SoXt::init("trackballprobe", "TrackballProbe");
  if (top == nullptr) return 2;
  SoInput in;
  in.setBuffer(scene, strlen(scene));
  SoSeparator *root = SoDB::readAll(&in);
  if (root == nullptr) return 3;
  root->ref();
  SoNode *ball = SoNode::getByName("BALL");
  if (ball == nullptr || !ball->isOfType(SoTrackballDragger::getClassTypeId())) return 4;
  static_cast<SoTrackballDragger *>(ball)->addFinishCallback(finishCB);

  // In a shell of its own, with the visual the area chooses.
  SoXtRenderArea *area = new SoXtRenderArea(nullptr, "trackball");
  area->setSceneGraph(root);
  area->show();

  Display *dpy = SoXt::getDisplay();
  XtAppContext ctx = SoXt::getAppContext();
  for (;;) {
    XWindowAttributes attrs;
    Window w = area->getNormalWindow();
    if (w != 0 && XGetWindowAttributes(dpy, w, &attrs) && attrs.map_state == IsViewable) break;
    XEvent ev;
    XtAppNextEvent(ctx, &ev);
    SoXt::dispatchEvent(&ev);
  }
  int x = 0, y = 0;
  Window child;
  XTranslateCoordinates(dpy, area->getNormalWindow(), DefaultRootWindow(dpy), 0, 0, &x, &y, &child);
  printf("window %d %d\n", x, y);
  fflush(stdout);
  SoXt::mainLoop();
  return 0;
}
