// What a person sees of the composite draggers in a render area: the grey
// outlines of a handle box and of a trackball's stripes, nothing where
// they are open or invisible, and the yellow active looks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "../xt/XtTestSupport.h"
#include "SbColor.h"
#include "SoHandleBoxDragger.h"
#include "SoInteraction.h"
#include "SoTrackballDragger.h"
#include "SoXtRenderArea.h"

namespace {

using Colour = std::vector<int>;

bool isGrey(const Colour &c) {
  return c.size() == 3 && c[0] > 60 && std::abs(c[0] - c[1]) < 12 && std::abs(c[1] - c[2]) < 12;
}
bool isYellow(const Colour &c) { return c.size() == 3 && c[0] > 60 && std::abs(c[0] - c[1]) < 12 && c[2] < c[0] / 2; }
bool isBackground(const Colour &c) { return c == Colour{0, 0, 0}; }

// Draggers can be made once the library is started.
bool startLibrary() {
  xttest::topLevel();
  SoInteraction::init();
  return true;
}

// A 400 x 400 render area on black showing 4 units around the origin
// (100 pixels per unit, the origin at (200, 200)) and one dragger.
struct DraggerArea {
  bool started = startLibrary();
  SoXtRenderArea area{nullptr, "dragger"};
  SoSeparator *scene = nullptr;

  explicit DraggerArea(SoNode *dragger) {
    setenv("TSR_LIGHT_HACK", "1", 1);
    area.setBackgroundColor(SbColor(0, 0, 0));
    scene = xttest::readScene("#VRML V1.0 ascii\nSeparator { OrthographicCamera { position 0 0 5 height 4 } }");
    scene->addChild(dragger);
    area.setSceneGraph(scene);
    area.show();
  }
  ~DraggerArea() { unsetenv("TSR_LIGHT_HACK"); }
  // Whether any pixel of the 3 x 3 around (x, y) passes the test, waiting
  // for the drawing to come.
  bool shows(int x, int y, const std::function<bool(const Colour &)> &test) {
    Display *dpy = SoXt::getDisplay();
    return xttest::runUntil([&] {
      for (int dy = -1; dy <= 1; dy++)
        for (int dx = -1; dx <= 1; dx++)
          if (test(xttest::pixel(dpy, area.getNormalWindow(), x + dx, y + dy))) return true;
      return false;
    });
  }
  Colour at(int x, int y) { return xttest::pixel(SoXt::getDisplay(), area.getNormalWindow(), x, y); }
};

TEST(DraggerLooks, AHandleBoxIsAGreyOutlineThatTurnsYellowWhenActive) {
  startLibrary();
  SoHandleBoxDragger *box = new SoHandleBoxDragger;
  DraggerArea a(box);
  // The front face's right edge, the corner cube at (1, 1, 1) and the +X
  // extruder's cube.
  EXPECT_TRUE(a.shows(300, 250, isGrey)) << a.at(300, 250)[0];
  EXPECT_TRUE(a.shows(300, 100, isGrey));
  EXPECT_TRUE(a.shows(325, 200, isGrey));
  // Inside the face nothing is drawn: the faces are outlines.
  EXPECT_TRUE(isBackground(a.at(150, 150)));
  box->setAllPartsActive(TRUE);
  EXPECT_TRUE(a.shows(300, 250, isYellow)) << a.at(300, 250)[0] << " " << a.at(300, 250)[2];
  EXPECT_TRUE(a.shows(300, 100, isYellow));
}

TEST(DraggerLooks, ATrackballShowsItsStripesButNotItsBall) {
  startLibrary();
  SoTrackballDragger *ball = new SoTrackballDragger;
  DraggerArea a(ball);
  // The Z stripe: a circle of radius 1.038 sqrt(3) units (180 pixels),
  // seen at 45 degrees; the X and Y stripes' outlines 9 pixels off the axes.
  EXPECT_TRUE(a.shows(327, 73, isGrey)) << a.at(327, 73)[0];
  EXPECT_TRUE(a.shows(209, 100, isGrey));
  EXPECT_TRUE(a.shows(100, 191, isGrey));
  // The ball itself is invisible.
  EXPECT_TRUE(isBackground(a.at(260, 140)));
  ball->setAllPartsActive(TRUE);
  EXPECT_TRUE(a.shows(327, 73, isYellow));
}

}  // namespace
