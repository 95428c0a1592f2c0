// The viewer base: the camera it finds or makes, its headlight, draw-style
// overrides, automatic clipping planes, seeking, home position, camera
// toggling, interaction callbacks and the keys every viewer understands.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/keysym.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "SbColor.h"
#include "SoCube.h"
#include "SoDB.h"
#include "SoDirectionalLight.h"
#include "SoGroup.h"
#include "SoInput.h"
#include "SoMatrixTransform.h"
#include "SoOrthographicCamera.h"
#include "SoPerspectiveCamera.h"
#include "SoRotation.h"
#include "SoSeparator.h"
#include "SoTranslation.h"
#include "SoXtViewer.h"
#include "XtTestSupport.h"

using namespace xttest;

namespace {

// A viewer that draws and counts, with the protected services reachable.
class TestViewer : public SoXtViewer {
 public:
  explicit TestViewer(Type type = CAMERA_IN_VIEWER) : SoXtViewer(nullptr, "viewer", TRUE, type, TRUE) {}
  int redraws = 0;
  SoSeparator *root() const { return viewerRoot; }
  using SoXtViewer::adjustCameraClippingPlanes;
  using SoXtViewer::drawViewerCrossFeedback;
  using SoXtViewer::interactiveCountDec;
  using SoXtViewer::interactiveCountInc;
  using SoXtViewer::isZbufferOff;
  using SoXtViewer::processCommonEvents;
  using SoXtViewer::restoreGLStateAfterFeedback;
  using SoXtViewer::seekToPoint;
  using SoXtViewer::setFeedbackOrthoProjection;

  // A key press of sym on the viewer's window, through the common keys.
  SbBool press(KeySym sym) {
    XKeyEvent ev;
    memset(&ev, 0, sizeof ev);
    ev.type = KeyPress;
    ev.display = SoXt::getDisplay();
    ev.window = getNormalWindow();
    ev.keycode = XKeysymToKeycode(ev.display, sym);
    return processCommonEvents(reinterpret_cast<XAnyEvent *>(&ev));
  }

 protected:
  void actualRedraw() override {
    redraws++;
    SoXtViewer::actualRedraw();
  }
};

// A shown viewer of a scene, drawn at least once.
struct ViewerShown {
  bool started = topLevel() != nullptr;
  TestViewer viewer;
  explicit ViewerShown(SoNode *scene, SoXtViewer::Type type = SoXtViewer::CAMERA_IN_VIEWER) : viewer(type) {
    // Shapes are lit here, whatever light-model setting an earlier test left,
    // and on black whatever background resource an earlier test put.
    unsetenv("TSR_LIGHT_HACK");
    viewer.setBackgroundColor(SbColor(0, 0, 0));
    viewer.setSceneGraph(scene);
    viewer.show();
    runUntil([&] { return viewer.redraws > 0; });
  }
  std::vector<int> at(int x, int y) { return pixel(SoXt::getDisplay(), viewer.getNormalWindow(), x, y); }
  int brightness(int x, int y) {
    std::vector<int> p = at(x, y);
    return p.empty() ? -1 : p[0] + p[1] + p[2];
  }
};

void countViewerCB(void *data, SoXtViewer *) { ++*static_cast<int *>(data); }

}  // namespace

TEST(SoXtViewer, MakesAndPlacesACameraThatFramesTheScene) {
  topLevel();
  {
    // In the viewer: the camera sits in the viewer's root right after the
    // draw-style switch, and the whole cube is in view.
    ViewerShown s(readScene("#VRML V1.0 ascii\nSeparator { Cube { width 2 height 2 depth 2 } }"));
    SoCamera *cam = s.viewer.getCamera();
    ASSERT_NE(cam, nullptr);
    EXPECT_TRUE(cam->isOfType(SoPerspectiveCamera::getClassTypeId()));
    EXPECT_EQ(s.viewer.root()->getChild(1), cam);
    // The headlight group follows the camera.
    ASSERT_TRUE(s.viewer.root()->getChild(2)->isOfType(SoGroup::getClassTypeId()));
    EXPECT_EQ(static_cast<SoGroup *>(s.viewer.root()->getChild(2))->getChild(1), s.viewer.getHeadlight());
    EXPECT_GT(cam->position.getValue()[2], 1.0f);
    // The first frame may still be on its way on a loaded machine.
    EXPECT_TRUE(runUntil([&] { return s.brightness(200, 200) > 60; })) << "the lit cube shows at the centre";
    EXPECT_LT(s.brightness(5, 5), 10) << "the background shows at the corner";
  }
  {
    // In the scene, a group gets the camera as its first child.
    SoSeparator *scene = readScene("#VRML V1.0 ascii\nSeparator { Cube {} }");
    scene->ref();
    TestViewer v(SoXtViewer::CAMERA_IN_SCENE);
    v.setSceneGraph(scene);
    EXPECT_EQ(scene->getChild(0), v.getCamera());
    EXPECT_EQ(v.getSceneGraph(), scene);
    v.setSceneGraph(nullptr);
    EXPECT_EQ(v.getCamera(), nullptr);
    scene->unref();
  }
  {
    // In the scene, a lone shape is wrapped in a group that holds the
    // camera first (then the headlight, then the shape).
    SoCube *cube = new SoCube;
    cube->ref();
    TestViewer v(SoXtViewer::CAMERA_IN_SCENE);
    v.setSceneGraph(cube);
    ASSERT_TRUE(v.getSceneGraph()->isOfType(SoGroup::getClassTypeId()));
    SoGroup *wrap = static_cast<SoGroup *>(v.getSceneGraph());
    EXPECT_EQ(wrap->getChild(0), v.getCamera());
    EXPECT_EQ(wrap->getChild(wrap->getNumChildren() - 1), cube);
    cube->unref();
  }
  {
    // A scene's own camera is used; setting the scene again finds it again.
    SoSeparator *scene = readScene("#VRML V1.0 ascii\nSeparator { OrthographicCamera { height 4 } Cube {} }");
    scene->ref();
    TestViewer v;
    v.setCameraType(SoType::badType());  // refused
    EXPECT_EQ(v.getCameraType(), SoPerspectiveCamera::getClassTypeId());
    v.setSceneGraph(scene);
    SoCamera *cam = v.getCamera();
    EXPECT_TRUE(cam->isOfType(SoOrthographicCamera::getClassTypeId()));
    v.setSceneGraph(scene);
    EXPECT_EQ(v.getCamera(), cam);
    EXPECT_EQ(v.root()->findChild(scene), v.root()->getNumChildren() - 1);
    scene->unref();
  }
}

TEST(SoXtViewer, HeadlightLightsTheSceneAndFollowsTheCamera) {
  ViewerShown s(readScene("#VRML V1.0 ascii\nSeparator { Cube { width 2 height 2 depth 2 } }"));
  ASSERT_TRUE(runUntil([&] { return s.brightness(200, 200) > 60; }));
  int lit = s.brightness(200, 200);
  s.viewer.setHeadlight(FALSE);
  EXPECT_FALSE(s.viewer.isHeadlight());
  EXPECT_TRUE(runUntil([&] { return s.brightness(200, 200) < 60; })) << "without a light the cube is dark";
  s.viewer.setHeadlight(TRUE);
  EXPECT_TRUE(runUntil([&] { return s.brightness(200, 200) == lit; }));

  // Turning the camera turns the headlight with it.
  SoCamera *cam = s.viewer.getCamera();
  SbRotation turn(SbVec3f(0, 1, 0), 0.5f);
  cam->orientation = turn;
  SoGroup *group = static_cast<SoGroup *>(s.viewer.root()->getChild(2));
  SoRotation *rot = static_cast<SoRotation *>(group->getChild(0));
  runUntil([&] { return rot->rotation.getValue().equals(turn, 1e-6f) != 0; }, 30000);
  EXPECT_TRUE(rot->rotation.getValue().equals(turn, 1e-6f));
}

TEST(SoXtViewer, DrawStylesOverrideTheSceneWhileStillAndWhileMoving) {
  ViewerShown s(readScene("#VRML V1.0 ascii\nSeparator { Cube { width 2 height 2 depth 2 } }"));
  // The first frame can come late on a loaded machine.
  ASSERT_TRUE(runUntil([&] { return s.brightness(200, 200) > 60; }));

  // A still style of "same as still" is refused.
  s.viewer.setDrawStyle(SoXtViewer::STILL_STYLE, SoXtViewer::STYLE_SAME_AS_STILL);
  EXPECT_EQ(s.viewer.getDrawStyle(SoXtViewer::STILL_STYLE), SoXtViewer::STYLE_AS_IS);

  // Wireframe leaves the face's middle empty.
  s.viewer.setDrawStyle(SoXtViewer::STILL_STYLE, SoXtViewer::STYLE_WIREFRAME);
  EXPECT_TRUE(runUntil([&] { return s.brightness(200, 200) < 10; }));
  s.viewer.setDrawStyle(SoXtViewer::STILL_STYLE, SoXtViewer::STYLE_AS_IS);
  EXPECT_TRUE(runUntil([&] { return s.brightness(200, 200) > 60; }));

  // The move style holds only between the start and finish of a motion,
  // and the callbacks run once per outermost motion.
  int starts = 0, finishes = 0;
  s.viewer.addStartCallback(countViewerCB, &starts);
  s.viewer.addFinishCallback(countViewerCB, &finishes);
  s.viewer.setDrawStyle(SoXtViewer::MOVE_STYLE, SoXtViewer::STYLE_LOW_RES_WIREFRAME);
  EXPECT_GT(s.brightness(200, 200), 60);
  EXPECT_FALSE(s.viewer.isZbufferOff());
  s.viewer.interactiveCountInc();
  s.viewer.interactiveCountInc();
  EXPECT_TRUE(s.viewer.isZbufferOff());
  EXPECT_TRUE(runUntil([&] { return s.brightness(200, 200) < 10; }));
  s.viewer.interactiveCountDec();
  s.viewer.interactiveCountDec();
  s.viewer.interactiveCountDec();  // below zero changes nothing
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(finishes, 1);
  EXPECT_TRUE(runUntil([&] { return s.brightness(200, 200) > 60; }));

  // "s" during a motion ends it: the finish callbacks run once.
  s.viewer.interactiveCountInc();
  EXPECT_TRUE(s.viewer.press(XK_s));
  EXPECT_TRUE(s.viewer.isSeekMode());
  EXPECT_EQ(finishes, 2);
  s.viewer.interactiveCountDec();
  EXPECT_EQ(finishes, 2);
  s.viewer.removeStartCallback(countViewerCB, &starts);
  s.viewer.removeFinishCallback(countViewerCB, &finishes);
}

TEST(SoXtViewer, AutomaticClippingBracketsTheScene) {
  ViewerShown s(readScene("#VRML V1.0 ascii\nSeparator { Cube { width 2 height 2 depth 2 } }"));
  SoCamera *cam = s.viewer.getCamera();
  cam->position = SbVec3f(0, 0, 10);
  cam->orientation = SbRotation::identity();
  s.viewer.adjustCameraClippingPlanes();
  EXPECT_NEAR(cam->nearDistance.getValue(), 9.0f * 0.999f, 1e-3f);
  EXPECT_NEAR(cam->farDistance.getValue(), 11.0f * 1.001f, 1e-3f);

  // Very close, near is held at a thousandth of far.
  cam->position = SbVec3f(0, 0, 1.0f);
  s.viewer.adjustCameraClippingPlanes();
  EXPECT_NEAR(cam->nearDistance.getValue(), 2.0f * 0.001f * 0.999f, 1e-5f);

  // A scene wholly behind the eye leaves the planes alone.
  cam->position = SbVec3f(0, 0, -10);
  float n = cam->nearDistance.getValue(), f = cam->farDistance.getValue();
  s.viewer.adjustCameraClippingPlanes();
  EXPECT_EQ(cam->nearDistance.getValue(), n);
  EXPECT_EQ(cam->farDistance.getValue(), f);
}

TEST(SoXtViewer, SeekHomeArrowKeysAndCameraToggle) {
  ViewerShown s(readScene("#VRML V1.0 ascii\nSeparator { Cube { width 2 height 2 depth 2 } }"));
  SoCamera *cam = s.viewer.getCamera();
  cam->position = SbVec3f(0, 0, 10);
  cam->orientation = SbRotation::identity();
  cam->focalDistance = 3.0f;
  cam->nearDistance = 1.0f;
  cam->farDistance = 100.0f;
  s.viewer.saveHomePosition();

  // An instant seek lands focalDistance in front of the picked face and
  // leaves seek mode on.
  s.viewer.setSeekTime(0.0f);
  s.viewer.setSeekMode(TRUE);
  ASSERT_TRUE(s.viewer.seekToPoint(SbVec2s(200, 200)));
  SbVec3f p = cam->position.getValue();
  EXPECT_NEAR(p[0], 0.0f, 1e-3f);
  EXPECT_NEAR(p[2], 4.0f, 1e-3f);
  EXPECT_TRUE(s.viewer.isSeekMode());

  // A miss switches seek mode off.
  EXPECT_FALSE(s.viewer.seekToPoint(SbVec2s(2, 2)));
  EXPECT_FALSE(s.viewer.isSeekMode());

  // A timed seek runs from the event loop as one motion and ends at the
  // same place.
  int starts = 0, finishes = 0;
  s.viewer.addStartCallback(countViewerCB, &starts);
  s.viewer.addFinishCallback(countViewerCB, &finishes);
  s.viewer.resetToHomePosition();
  s.viewer.setSeekTime(0.2f);
  s.viewer.setSeekMode(TRUE);
  ASSERT_TRUE(s.viewer.seekToPoint(SbVec2s(200, 200)));
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(cam->position.getValue(), SbVec3f(0, 0, 10)) << "nothing moves before the loop runs";
  EXPECT_TRUE(runUntil([&] { return !s.viewer.isSeekMode(); }));
  EXPECT_EQ(finishes, 1);
  EXPECT_NEAR(cam->position.getValue()[2], 4.0f, 1e-3f);
  s.viewer.removeStartCallback(countViewerCB, &starts);
  s.viewer.removeFinishCallback(countViewerCB, &finishes);

  // Home puts the saved camera back.
  EXPECT_TRUE(s.viewer.press(XK_Home));
  EXPECT_EQ(cam->position.getValue(), SbVec3f(0, 0, 10));

  // Right moves along the camera's x axis, Up along its y axis.
  EXPECT_TRUE(s.viewer.press(XK_Right));
  EXPECT_GT(cam->position.getValue()[0], 0.0f);
  EXPECT_TRUE(s.viewer.press(XK_Up));
  EXPECT_GT(cam->position.getValue()[1], 0.0f);
  EXPECT_FALSE(s.viewer.press(XK_a));

  // Escape hands events to the application and back.
  EXPECT_TRUE(s.viewer.press(XK_Escape));
  EXPECT_FALSE(s.viewer.isViewing());
  s.viewer.setSeekMode(TRUE);
  EXPECT_FALSE(s.viewer.isSeekMode()) << "no seeking outside viewing mode";
  EXPECT_TRUE(s.viewer.press(XK_Escape));
  EXPECT_TRUE(s.viewer.isViewing());

  // Toggling keeps what the camera shows at the focal distance.
  SoPerspectiveCamera *persp = static_cast<SoPerspectiveCamera *>(cam);
  float angle = persp->heightAngle.getValue();
  s.viewer.toggleCameraType();
  SoCamera *ortho = s.viewer.getCamera();
  ASSERT_TRUE(ortho->isOfType(SoOrthographicCamera::getClassTypeId()));
  EXPECT_EQ(s.viewer.root()->getChild(1), ortho);
  EXPECT_NEAR(static_cast<SoOrthographicCamera *>(ortho)->height.getValue(), 2.0f * 3.0f * std::tan(angle / 2), 1e-4f);
  s.viewer.toggleCameraType();
  ASSERT_TRUE(s.viewer.getCamera()->isOfType(SoPerspectiveCamera::getClassTypeId()));
  EXPECT_NEAR(static_cast<SoPerspectiveCamera *>(s.viewer.getCamera())->heightAngle.getValue(), angle, 1e-4f);
  EXPECT_GT(s.brightness(200, 200), -1);
}

TEST(SoXtViewer, CrossFeedbackDrawsADarkCrossOnALightOne) {
  ViewerShown s(readScene("#VRML V1.0 ascii\nSeparator { }"));
  Display *dpy = SoXt::getDisplay();
  ASSERT_TRUE(glXMakeCurrent(dpy, s.viewer.getNormalWindow(), s.viewer.getNormalContext()));
  glDrawBuffer(GL_FRONT);
  s.viewer.setFeedbackOrthoProjection(s.viewer.getGlxSize());
  s.viewer.drawViewerCrossFeedback(SbVec2s(100, 100));
  s.viewer.restoreGLStateAfterFeedback();
  glFinish();
  glDrawBuffer(GL_BACK);
  GLubyte centre[4], off[4], column[9][4];
  glReadBuffer(GL_FRONT);
  glReadPixels(100, 100, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, centre);
  glReadPixels(120, 120, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, off);
  // Across the right arm: the wide light line shows on both sides of the
  // narrow dark one.
  glReadPixels(104, 96, 1, 9, GL_RGBA, GL_UNSIGNED_BYTE, column[0]);
  EXPECT_EQ(centre[0], 90);
  std::vector<int> across;
  for (auto &c : column)
    if (across.empty() || across.back() != c[0]) across.push_back(c[0]);
  EXPECT_EQ(across, (std::vector<int>{0, 230, 90, 230, 0}));
  EXPECT_EQ(off[0], 0);
}

TEST(SoXtViewer, TheSceneSetAgainFindsItsCameraAgain) {
  topLevel();
  // A lone shape in a CAMERA_IN_SCENE viewer: the group the viewer made is
  // the scene; setting it again (held by nobody else) finds its camera.
  SoCube *cube = new SoCube;
  cube->ref();
  TestViewer v(SoXtViewer::CAMERA_IN_SCENE);
  v.setSceneGraph(cube);
  SoGroup *wrap = static_cast<SoGroup *>(v.getSceneGraph());
  SoCamera *cam = v.getCamera();
  ASSERT_TRUE(cam->isOfType(SoPerspectiveCamera::getClassTypeId()));
  v.setSceneGraph(wrap);
  EXPECT_EQ(v.getSceneGraph(), wrap);
  EXPECT_EQ(v.getCamera(), cam);
  EXPECT_EQ(wrap->getChild(0), cam);
  EXPECT_EQ(wrap->getChild(wrap->getNumChildren() - 1), cube);
  v.setSceneGraph(nullptr);
  cube->unref();
}

TEST(SoXtViewer, RedrawFitsThePlanesAndLeavesThemForAWorldBehind) {
  SoSeparator *scene = readScene("#VRML V1.0 ascii\nSeparator { Translation { } Cube {} }");
  ViewerShown s(scene);
  SoCamera *cam = s.viewer.getCamera();
  cam->position = SbVec3f(0, 0, 10);
  cam->orientation = SbRotation::identity();
  int before = s.viewer.redraws;
  EXPECT_TRUE(runUntil([&] { return s.viewer.redraws > before; }));
  EXPECT_NEAR(cam->nearDistance.getValue(), 8.991f, 1e-4f);
  EXPECT_NEAR(cam->farDistance.getValue(), 11.011f, 1e-4f);

  // The cube behind the camera: the planes stay.
  SoTranslation *t = static_cast<SoTranslation *>(scene->getChild(0));
  t->translation = SbVec3f(0, 0, 20);
  before = s.viewer.redraws;
  EXPECT_TRUE(runUntil([&] { return s.viewer.redraws > before; }));
  EXPECT_NEAR(cam->nearDistance.getValue(), 8.991f, 1e-4f);
  EXPECT_NEAR(cam->farDistance.getValue(), 11.011f, 1e-4f);

  // The scene's near side on the eye's plane (far 0) leaves them too.
  t->translation = SbVec3f(0, 0, 11);
  s.viewer.adjustCameraClippingPlanes();
  EXPECT_NEAR(cam->nearDistance.getValue(), 8.991f, 1e-4f);
  EXPECT_NEAR(cam->farDistance.getValue(), 11.011f, 1e-4f);
}

// A camera placed by a transformation above it (one a CAD writer puts in a
// TransformSeparator): the planes are fitted where drawing puts the eye,
// in the camera's own units, and follow when the placement changes or the
// transformation goes.
TEST(SoXtViewer, ClippingPlanesFollowTheCamerasPlacementInTheScene) {
  SoSeparator *scene = readScene(
      "#VRML V1.0 ascii\n"
      "Separator {\n"
      "  TransformSeparator {\n"
      "    MatrixTransform { matrix 2 0 0 0  0 2 0 0  0 0 2 0  0 0 -1000 1 }\n"
      "    PerspectiveCamera { position 0 0 505 }\n"
      "  }\n"
      "  Cube { width 2 height 2 depth 2 }\n"
      "}\n");
  ViewerShown s(scene, SoXtViewer::CAMERA_IN_SCENE);
  SoCamera *cam = s.viewer.getCamera();
  ASSERT_TRUE(cam->isOfType(SoPerspectiveCamera::getClassTypeId()));
  // The eye is at z 10 of the scene; the cube 9 to 11 away, 4.5 to 5.5 in
  // the camera's units (its frame is scaled by 2).
  int before = s.viewer.redraws;
  s.viewer.render();
  EXPECT_GT(s.viewer.redraws, before);
  EXPECT_NEAR(cam->nearDistance.getValue(), 4.5f * 0.999f, 1e-3f);
  EXPECT_NEAR(cam->farDistance.getValue(), 5.5f * 1.001f, 1e-3f);
  SbVec2s size = s.viewer.getGlxSize();
  // On a loaded machine the window may be shown after that render: its
  // exposure draws the same picture.
  EXPECT_TRUE(runUntil([&] { return s.brightness(size[0] / 2, size[1] / 2) > 60; })) << "the cube, lit in the middle";

  // The placement moves the eye back to z 20 of the scene: the kept way
  // down to the camera sees the new matrix.
  SoGroup *holder = static_cast<SoGroup *>(scene->getChild(0));
  SoMatrixTransform *place = static_cast<SoMatrixTransform *>(holder->getChild(0));
  SbMatrix m;
  m.setScale(2.0f);
  m[3][2] = -990.0f;
  place->matrix = m;
  s.viewer.adjustCameraClippingPlanes();
  EXPECT_NEAR(cam->nearDistance.getValue(), 9.5f * 0.999f, 1e-3f);
  EXPECT_NEAR(cam->farDistance.getValue(), 10.5f * 1.001f, 1e-3f);

  // Without the transformation the camera's own fields place it.
  holder->removeChild(0);
  cam->position = SbVec3f(0, 0, 10);
  s.viewer.adjustCameraClippingPlanes();
  EXPECT_NEAR(cam->nearDistance.getValue(), 9.0f * 0.999f, 1e-3f);
  EXPECT_NEAR(cam->farDistance.getValue(), 11.0f * 1.001f, 1e-3f);
}

TEST(SoXtViewer, HeadlightWireframeAndHiddenLineGreys) {
  ViewerShown s(readScene("#VRML V1.0 ascii\nSeparator { Cube {} }"));
  s.viewer.viewAll();
  SbVec2s size = s.viewer.getGlxSize();
  int cx = size[0] / 2, cy = size[1] / 2;
  auto grey = [&](int x, int y) {
    std::vector<int> p = s.at(x, y);
    return p.empty() ? -1 : p[1];
  };
  // The default material lit by the headlight alone.
  EXPECT_TRUE(runUntil([&] { return std::abs(grey(cx, cy) - 206) <= 4; })) << grey(cx, cy);
  // Without it only the global ambient light remains.
  s.viewer.setHeadlight(FALSE);
  EXPECT_TRUE(runUntil([&] { return std::abs(grey(cx, cy) - 10) <= 2; })) << grey(cx, cy);
  s.viewer.setHeadlight(TRUE);
  EXPECT_TRUE(runUntil([&] { return std::abs(grey(cx, cy) - 206) <= 4; }));

  // Wireframe: the face's middle shows the background, its edges the base
  // colour (the diffuse grey, unlit).
  s.viewer.setDrawStyle(SoXtViewer::STILL_STYLE, SoXtViewer::STYLE_WIREFRAME);
  EXPECT_TRUE(runUntil([&] { return grey(cx, cy) == 0; }));
  // The first lit pixel right of the centre: its x and grey.
  auto firstEdge = [&](int &grey204) {
    for (int x = cx; x < size[0]; x++) {
      int g = grey(x, cy);
      if (g > 100) {
        grey204 = g;
        return x;
      }
    }
    return -1;
  };
  int edge = -1;
  int wireX = firstEdge(edge);
  EXPECT_NEAR(edge, 204, 2);

  // Hidden line: the faces filled with the background hide the back
  // edges, so the first edge right of the centre is the front face's.
  s.viewer.setDrawStyle(SoXtViewer::STILL_STYLE, SoXtViewer::STYLE_HIDDEN_LINE);
  EXPECT_TRUE(runUntil([&] {
    int g = 0;
    return firstEdge(g) > wireX + 5;
  }));
  EXPECT_EQ(grey(cx, cy), 0);
  edge = -1;
  firstEdge(edge);
  EXPECT_NEAR(edge, 204, 2);

  // "Same as still" is no still style.
  s.viewer.setDrawStyle(SoXtViewer::STILL_STYLE, SoXtViewer::STYLE_SAME_AS_STILL);
  EXPECT_EQ(s.viewer.getDrawStyle(SoXtViewer::STILL_STYLE), SoXtViewer::STYLE_HIDDEN_LINE);
}

TEST(SoXtViewer, SeekToAPointWithoutANormalComesFromTheCamerasSide) {
  // A point whose normal is the zero vector.
  ViewerShown s(
      readScene("#VRML V1.0 ascii\nSeparator { Normal { vector 0 0 0 } NormalBinding { value PER_VERTEX } "
                "Coordinate3 { point 0 0 0 } PointSet {} }"));
  SoCamera *cam = s.viewer.getCamera();
  cam->position = SbVec3f(0, 0, 10);
  cam->orientation = SbRotation::identity();
  cam->focalDistance = 4.0f;
  cam->nearDistance = 1.0f;
  cam->farDistance = 100.0f;
  s.viewer.setAutoClipping(FALSE);
  s.viewer.setSeekTime(0.0f);
  s.viewer.setSeekMode(TRUE);
  SbVec2s size = s.viewer.getGlxSize();
  ASSERT_TRUE(s.viewer.seekToPoint(SbVec2s(size[0] / 2, size[1] / 2)));
  SbVec3f p = cam->position.getValue();
  EXPECT_NEAR(p[0], 0.0f, 1e-3f);
  EXPECT_NEAR(p[1], 0.0f, 1e-3f);
  EXPECT_NEAR(p[2], 4.0f, 1e-3f);
  SbVec3f dir;
  cam->orientation.getValue().multVec(SbVec3f(0, 0, -1), dir);
  EXPECT_NEAR(dir[2], -1.0f, 1e-4f);
}

TEST(SoXtViewer, StereoDrawsTwoEyesAndPutsTheCameraBackQuietly) {
  ViewerShown s(readScene("#VRML V1.0 ascii\nSeparator { Cube {} }"));
  SoCamera *cam = s.viewer.getCamera();
  SbVec3f pos = cam->position.getValue();
  SbRotation rot = cam->orientation.getValue();
  s.viewer.setStereoViewing(TRUE);
  if (!s.viewer.isStereoViewing()) GTEST_SKIP() << "no stereo visual";
  int before = s.viewer.redraws;
  EXPECT_TRUE(runUntil([&] { return s.viewer.redraws > before; }));
  // Idle: a redraw that asked for another would keep the loop busy.
  EXPECT_TRUE(runUntilIdle());
  int settled = s.viewer.redraws;
  runUntilIdle();
  EXPECT_EQ(s.viewer.redraws, settled) << "a stereo redraw asks for no further redraw";
  EXPECT_EQ(cam->position.getValue(), pos);
  EXPECT_TRUE(cam->orientation.getValue().equals(rot, 1e-6f));
  s.viewer.setStereoViewing(FALSE);
  EXPECT_FALSE(s.viewer.isStereoViewing());
}
