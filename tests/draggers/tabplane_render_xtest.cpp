// The tab plane dragger drawn in a window of the private X server: the
// first render sizes its scale tabs to 8 pixels, later renders leave them
// until a drag ends or a resize is asked for, and a render without a
// usable viewport keeps the request.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "GLTestWindow.h"
#include "SoCoordinate3.h"
#include "SoGLRenderAction.h"
#include "SoInteraction.h"
#include "SoOrthographicCamera.h"
#include "SoSFNode.h"
#include "SoSeparator.h"
#include "SoCube.h"
#include "SoPath.h"
#include "SoTabBoxDragger.h"
#include "SoTabBoxManip.h"
#include "SoTransform.h"
#include "SoTabPlaneDragger.h"
#include "event_scene.h"

namespace {

// EventScene's root { ... TabPlaneDragger }: 25 pixels per unit, the
// origin at (50, 50).
class TabPlaneRenderTest : public ::testing::Test, public EventScene {
 protected:
  void SetUp() override {
    dragger = new SoTabPlaneDragger;
    root->addChild(dragger);
  }

  void render(short width, short height) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SoGLRenderAction ra(SbViewportRegion(width, height));
    ra.apply(root);
    glFinish();
  }
  SoCoordinate3 *coords(const char *name) {
    return static_cast<SoCoordinate3 *>(static_cast<SoSFNode *>(dragger->getField(name))->getValue());
  }
  // The four points of edgeScaleTab0 are (-h, 1 - 2h), (h, 1 - 2h), (h, 1), (-h, 1).
  void expectEdgeTab0(float h) {
    const SoCoordinate3 *c = coords("edgeScaleCoords");
    const SbVec3f want[4] = {SbVec3f(-h, 1 - 2 * h, 0.002f), SbVec3f(h, 1 - 2 * h, 0.002f), SbVec3f(h, 1, 0.002f),
                             SbVec3f(-h, 1, 0.002f)};
    for (int i = 0; i < 4; i++)
      for (int j = 0; j < 3; j++) EXPECT_NEAR(c->point[i][j], want[i][j], 1e-5f) << i << "," << j;
  }

  SoTabPlaneDragger *dragger = nullptr;
};

TEST_F(TabPlaneRenderTest, TheFirstRenderMakesTheTabsEightPixelsAndLaterOnesKeepThem) {
  GLTestWindow w(100, 100);
  ASSERT_TRUE(w.ok());
  expectEdgeTab0(0.1f);
  render(100, 100);
  // 25 pixels per unit: 8 pixels are 0.32 units.
  expectEdgeTab0(0.16f);
  const SoCoordinate3 *corner = coords("cornerScaleCoords");
  EXPECT_NEAR(corner->point[0][0], 0.68f, 1e-5f);
  EXPECT_NEAR(corner->point[0][1], 0.68f, 1e-5f);

  // The tabs are seen: green over the +x +y corner, black in the middle
  // of the square (its outline only is drawn).
  const std::vector<unsigned char> px = w.readPixels();
  auto at = [&](int x, int y) { return &px[(size_t(y) * 100 + size_t(x)) * 4]; };
  const unsigned char *tab = at(71, 71);
  EXPECT_GT(tab[1], 90);
  EXPECT_LT(tab[0], 40);
  EXPECT_LT(tab[2], 40);
  const unsigned char *middle = at(50, 50);
  EXPECT_LT(middle[0] + middle[1] + middle[2], 30);

  // A second render without a drag changes nothing, not even under a
  // camera that has moved closer.
  const uint32_t stamp = coords("edgeScaleCoords")->getNodeId();
  static_cast<SoOrthographicCamera *>(root->getChild(0))->height.setValue(8);
  render(100, 100);
  EXPECT_EQ(coords("edgeScaleCoords")->getNodeId(), stamp);
  expectEdgeTab0(0.16f);

  // Asked for, the resize follows the new camera: 12.5 pixels per unit.
  dragger->adjustScaleTabSize();
  render(100, 100);
  expectEdgeTab0(0.32f);
}

TEST_F(TabPlaneRenderTest, AViewportOnePixelWideKeepsTheRequestForTheNextRender) {
  GLTestWindow w(100, 100);
  ASSERT_TRUE(w.ok());
  render(1, 100);
  expectEdgeTab0(0.1f);
  render(100, 100);
  expectEdgeTab0(0.16f);
}

TEST_F(TabPlaneRenderTest, ASquareSeenEdgeOnKeepsItsTabSize) {
  GLTestWindow w(100, 100);
  ASSERT_TRUE(w.ok());
  render(100, 100);
  expectEdgeTab0(0.16f);
  // Turned about x by a right angle: the y axis has no length on the screen.
  dragger->setMotionMatrix(SbMatrix(1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1));
  dragger->adjustScaleTabSize();
  render(100, 100);
  const SoCoordinate3 *c = coords("edgeScaleCoords");
  for (int i = 0; i < 16; i++)
    for (int j = 0; j < 3; j++) EXPECT_TRUE(std::isfinite(c->point[i][j])) << i;
  // Across x the size is still 8 pixels; along y the last size stays.
  EXPECT_NEAR(c->point[0][0], -0.16f, 1e-5f);
  EXPECT_NEAR(c->point[0][1], 0.68f, 1e-3f);
}

TEST_F(TabPlaneRenderTest, AfterOneFaceOfATabBoxIsDraggedAllSixResize) {
  GLTestWindow w(100, 100);
  ASSERT_TRUE(w.ok());
  root->removeChild(dragger);
  SoTabBoxDragger *box = new SoTabBoxDragger;
  root->addChild(box);
  render(100, 100);
  SoTabPlaneDragger *faces[6];
  for (int i = 0; i < 6; i++) {
    SoSFNode *f = static_cast<SoSFNode *>(box->getField(("tabPlane" + std::to_string(i + 1)).c_str()));
    faces[i] = static_cast<SoTabPlaneDragger *>(f->getValue());
  }
  auto edgeCoords = [&](int i) {
    const SoSFNode *f = static_cast<SoSFNode *>(faces[i]->getField("edgeScaleCoords"));
    return static_cast<SoCoordinate3 *>(f->getValue());
  };
  auto edgeTab0X = [&](int i) { return edgeCoords(i)->point[0][0]; };
  // All the tab corners of a face.
  auto corners = [&](int i) {
    std::vector<float> v;
    for (int k = 0; k < 16; k++)
      for (int j = 0; j < 2; j++) v.push_back(edgeCoords(i)->point[k][j]);
    return v;
  };
  EXPECT_NEAR(edgeTab0X(2), -0.16f, 1e-5f);  // the front face, 50 pixels across
  // The camera moves away: nothing is resized by renders alone.
  static_cast<SoOrthographicCamera *>(root->getChild(0))->height.setValue(8);
  render(100, 100);
  std::vector<float> before[6];
  for (int i = 0; i < 6; i++) before[i] = corners(i);
  EXPECT_NEAR(edgeTab0X(2), -0.16f, 1e-5f);

  // A drag of the front face, then a render: every face has new tabs.
  ASSERT_TRUE(button1(SoButtonEvent::DOWN, 50, 50));
  move(55, 50);
  button1(SoButtonEvent::UP, 55, 50);
  EXPECT_NEAR(box->translation.getValue()[0], 0.4f, 1e-4f);
  render(100, 100);
  EXPECT_NEAR(edgeTab0X(2), -0.32f, 1e-5f);
  // The faces seen edge-on keep the size across their hidden axis only;
  // the back face is flagged too.
  for (int i = 0; i < 6; i++) EXPECT_NE(corners(i), before[i]) << i;
}

TEST_F(TabPlaneRenderTest, ATabBoxManipulatorIsDrawnAroundWhatItMoves) {
  GLTestWindow w(100, 100);
  ASSERT_TRUE(w.ok());
  // Separator { camera, Transform { translation 1 0 0 }, Cube { } } seen
  // at 12.5 pixels per unit: the cube covers x 0..2, y -1..1.
  root->removeChild(dragger);
  static_cast<SoOrthographicCamera *>(root->getChild(0))->height.setValue(8);
  SoTransform *xf = new SoTransform;
  xf->translation.setValue(1, 0, 0);
  root->addChild(xf);
  root->addChild(new SoCube);
  SoPath *path = new SoPath(root);
  path->ref();
  path->append(xf);
  SoTabBoxManip *manip = new SoTabBoxManip;
  manip->ref();
  ASSERT_TRUE(manip->replaceNode(path));
  glEnable(GL_DEPTH_TEST);  // as a viewer draws
  render(100, 100);
  const std::vector<unsigned char> px = w.readPixels();
  auto at = [&](int x, int y) { return &px[(size_t(y) * 100 + size_t(x)) * 4]; };
  // The front face's +x +y corner tab sits on the cube's corner (2, 1).
  const unsigned char *tab = at(72, 59);
  EXPECT_GT(tab[1], 90);
  EXPECT_LT(tab[0], 40);
  EXPECT_LT(tab[2], 40);
  // Left of the cube nothing is drawn; the cube itself is.
  const unsigned char *left = at(30, 50);
  EXPECT_LT(left[0] + left[1] + left[2], 30);
  const unsigned char *cube = at(62, 50);  // unlit: only the ambient part
  EXPECT_GT(cube[0] + cube[1] + cube[2], 15);
  // A field edit moves the dragger: the tab follows the cube down.
  manip->translation.setValue(1, -1, 0);
  render(100, 100);
  const std::vector<unsigned char> moved = w.readPixels();
  const unsigned char *tabNow = &moved[(size_t(59 - 12) * 100 + 72) * 4];
  EXPECT_GT(tabNow[1], 90);
  EXPECT_LT(tabNow[0], 40);
  glDisable(GL_DEPTH_TEST);
  manip->unref();
  path->unref();
}

}  // namespace
