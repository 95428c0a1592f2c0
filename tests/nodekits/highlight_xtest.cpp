// On a window drawn through our GLX: the highlight render actions (a red
// wire box around the selected cube, the selected cube redrawn as red
// lines) and a shape kit drawn with its appearance parts.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <string>
#include <vector>

#include "GLTestWindow.h"
#include "SoBoxHighlightRenderAction.h"
#include "SoCube.h"
#include "SoDB.h"
#include "SoInput.h"
#include "SoInteraction.h"
#include "SoLineHighlightRenderAction.h"
#include "SoSelection.h"
#include "SoSeparator.h"

namespace {

// The tests draw small scenes into a 64 by 64 window, read the pixels back and check single pixels
// or count the red ones. The fixture reads a Selection with one named cube, which a test selects
// before applying a highlight action. Buffers are cleared before a picture is drawn for reading,
// so that earlier drawing does not count. Expected positions come from the camera: a height of 4
// units over 64 pixels is 16 pixels per unit, with the origin at pixel 32, so a change to this
// size or to a camera height moves them all.
constexpr int kSize = 64;

class HighlightTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SoDB::init();
    SoInteraction::init();
    // 4 units across 64 pixels: the unit cube covers columns 24 to 39.
    const std::string text =
        "#VRML V1.0 ascii\n"
        "Selection { OrthographicCamera { position 0 0 5 height 4 } DEF box Cube { width 1 height 1 depth 1 } }";
    SoInput in;
    in.setBuffer(text.data(), text.size());
    root = SoDB::readAll(&in);
    ASSERT_NE(root, nullptr);
    root->ref();
    // This check has to come before the cast below, which is valid only if the file's top node is
    // itself the Selection.
    ASSERT_EQ(root->getTypeId(), SoSelection::getClassTypeId());
    selection = static_cast<SoSelection *>(static_cast<SoNode *>(root));
  }
  void TearDown() override {
    // gtest calls TearDown even after a fatal failure in SetUp, so root can still be null here.
    if (root != nullptr) root->unref();
  }
  static const unsigned char *at(const std::vector<unsigned char> &px, int x, int y) {
    // Four bytes per pixel, row after row: x 23, y 32 starts at byte (32 * 64 + 23) * 4 = 8284.
    return &px[(size_t(y) * kSize + size_t(x)) * 4];
  }
  // An exact match, so a blended or shaded red does not count.
  static bool isRed(const unsigned char *p) { return p[0] == 255 && p[1] == 0 && p[2] == 0; }
  static int redCount(const std::vector<unsigned char> &px) {
    int n = 0;
    for (int y = 0; y < kSize; y++)
      for (int x = 0; x < kSize; x++) n += isRed(at(px, x, y));
    return n;
  }
  SoSeparator *root = nullptr;
  SoSelection *selection = nullptr;
};

TEST_F(HighlightTest, BoxActionDrawsARedWireBoxAroundTheSelection) {
  GLTestWindow w(kSize, kSize);
  ASSERT_TRUE(w.ok());
  SoBoxHighlightRenderAction action(SbViewportRegion(kSize, kSize));
  EXPECT_EQ(action.getLineWidth(), 3.0f);
  EXPECT_EQ(action.getLinePattern(), 0xffff);
  EXPECT_EQ(action.getColor(), SbColor(1, 0, 0));

  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  action.apply(root);
  std::vector<unsigned char> plain = w.readPixels();
  EXPECT_EQ(redCount(plain), 0) << "nothing selected, nothing highlighted";

  selection->select(SoNode::getByName("box"));
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  action.apply(root);
  std::vector<unsigned char> px = w.readPixels();
  // Just outside the silhouette on the left and right, and above it.
  EXPECT_TRUE(isRed(at(px, 23, 32))) << int(at(px, 23, 32)[0]) << "," << int(at(px, 23, 32)[1]);
  EXPECT_TRUE(isRed(at(px, 40, 32)));
  EXPECT_TRUE(isRed(at(px, 32, 40)));
  EXPECT_FALSE(isRed(at(px, 32, 32))) << "the cube's face is not covered";
  EXPECT_FALSE(isRed(at(px, 10, 32)));
  // Thick lines: three columns wide.
  int redColumns = 0;
  // Columns 18 to 29 take in the left edge of the box only. Under the orthographic camera the
  // front and back edges fall on each other and add no further column.
  for (int x = 18; x < 30; x++) redColumns += isRed(at(px, x, 32));
  EXPECT_EQ(redColumns, 3);

  // The same action is applied again with the cube still selected, so only the width differs.
  action.setLineWidth(1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  action.apply(root);
  std::vector<unsigned char> thin = w.readPixels();
  redColumns = 0;
  for (int x = 18; x < 30; x++) redColumns += isRed(at(thin, x, 32));
  EXPECT_EQ(redColumns, 1);
}

TEST_F(HighlightTest, LineActionRedrawsTheSelectionAsLines) {
  GLTestWindow w(kSize, kSize);
  ASSERT_TRUE(w.ok());
  SoLineHighlightRenderAction action(SbViewportRegion(kSize, kSize));
  EXPECT_EQ(action.getLinePattern(), 0xffff);
  selection->select(SoNode::getByName("box"));
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  action.apply(root);
  EXPECT_EQ(action.getHighlightRoot()->getNumChildren(), 4);
  std::vector<unsigned char> px = w.readPixels();
  // The outline of a 16 pixel square has 4 * 16 - 4 = 60 pixels even at width one, so 20 is a
  // loose lower bound.
  EXPECT_GT(redCount(px), 20);
  EXPECT_FALSE(isRed(at(px, 32, 32)));
  EXPECT_FALSE(isRed(at(px, 10, 32)));
  selection->deselectAll();
  action.apply(root);
  // The count is 4 with or without a selection, so it does not show whether anything is
  // highlighted.
  EXPECT_EQ(action.getHighlightRoot()->getNumChildren(), 4);
}

TEST_F(HighlightTest, ShapeKitDrawsWithItsAppearance) {
  GLTestWindow w(kSize, kSize);
  ASSERT_TRUE(w.ok());
  const std::string text =
      "#VRML V1.0 ascii\n"
      "Separator { OrthographicCamera { position 0 0 5 height 4 }"
      " ShapeKit { appearance AppearanceKit { lightModel LightModel { model BASE_COLOR }"
      " material Material { diffuseColor 0 1 0 } } } }";
  SoInput in;
  in.setBuffer(text.data(), text.size());
  SoSeparator *scene = SoDB::readAll(&in);
  ASSERT_NE(scene, nullptr);
  scene->ref();
  SoGLRenderAction action(SbViewportRegion(kSize, kSize));
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  action.apply(scene);
  std::vector<unsigned char> px = w.readPixels();
  // The default cube (2 units) covers columns 16 to 47.
  const unsigned char *centre = at(px, 32, 32);
  // BASE_COLOR shows the diffuse colour without lighting, so the exact green is expected although
  // the scene has no light.
  EXPECT_EQ(int(centre[0]), 0);
  EXPECT_EQ(int(centre[1]), 255);
  EXPECT_EQ(int(centre[2]), 0);
  const unsigned char *outside = at(px, 8, 32);
  EXPECT_EQ(int(outside[1]), 0);
  scene->unref();
}

}  // namespace
