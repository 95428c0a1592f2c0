// Which children a Switch lets each action reach.
#include <gtest/gtest.h>

#include <string>

#include "NodeTestShape.h"
#include "SoCallbackAction.h"
#include "SoCube.h"
#include "SoLevelOfDetail.h"
#include "SoPath.h"
#include "SoPathSwitch.h"
#include "SoPickedPoint.h"
#include "SoRayPickAction.h"
#include "SoTransformSeparator.h"
#include "SoInfo.h"
#include "SoSearchAction.h"
#include "SoSwitch.h"

namespace {

SoCallbackAction::Response visitNode(void *data, SoCallbackAction *, const SoNode *node) {
  *static_cast<std::string *>(data) += static_cast<const SoInfo *>(node)->string.getValue().getString();
  return SoCallbackAction::CONTINUE;
}

// The Info strings a callback action reaches, in order.
std::string visited(const std::string &text) {
  SoSeparator *root = readScene("#VRML V1.0 ascii\n" + text);
  EXPECT_NE(root, nullptr) << text;
  if (root == nullptr) return "?";
  std::string seen;
  SoCallbackAction ca;
  ca.addPreCallback(SoInfo::getClassTypeId(), visitNode, &seen);
  ca.apply(root);
  root->unref();
  return seen;
}

class SwitchTest : public ::testing::Test {
 protected:
  void SetUp() override { initNodeTests(); }
};

TEST_F(SwitchTest, WhichChildChoosesTheChildren) {
  const std::string abc = "Info { string \"a\" } Info { string \"b\" } Info { string \"c\" }";
  struct Case {
    std::string text;
    const char *expected;
  };
  const Case cases[] = {
      {"Switch { " + abc + " }", ""},
      {"Switch { whichChild -1 " + abc + " }", ""},
      {"Switch { whichChild -3 " + abc + " }", "abc"},
      {"Switch { whichChild 1 " + abc + " }", "b"},
      {"Switch { whichChild 1 ~ " + abc + " }", ""},
      // Outside any switch an inheriting switch chooses nothing.
      {"Switch { whichChild -2 " + abc + " }", ""},
      // Inherited 5 from a switch of six children: child 5 mod 3.
      {"Switch { whichChild 5 Info { string \"0\" } Info { string \"1\" } Info { string \"2\" } "
       "Info { string \"3\" } Info { string \"4\" } Switch { whichChild -2 " +
           abc + " } }",
       "c"},
      {"Switch { whichChild -3 Info { string \"x\" } Switch { whichChild -2 " + abc + " } }", "xabc"},
      // Values that name no child choose nothing.
      {"Switch { whichChild 3 " + abc + " }", ""},
      {"Switch { whichChild -7 " + abc + " }", ""},
      {"Switch { whichChild 1 Switch { whichChild -2 } }", ""},
      // A switch saves no state: its choice reaches the nodes after it.
      {"Switch { whichChild 2 } Switch { whichChild -2 " + abc + " }", "c"},
  };
  for (const Case &c : cases) EXPECT_EQ(visited(c.text), c.expected) << c.text;
}

TEST_F(SwitchTest, SearchingAllFindsWhatTheSwitchHides) {
  SoSeparator *root = readScene("#VRML V1.0 ascii\nSwitch { Info { string \"hidden\" } }");
  ASSERT_NE(root, nullptr);
  SoSearchAction sa;
  sa.setType(SoInfo::getClassTypeId());
  sa.apply(root);
  EXPECT_EQ(sa.getPath(), nullptr);
  sa.reset();
  sa.setType(SoInfo::getClassTypeId());
  sa.setSearchingAll(TRUE);
  sa.apply(root);
  EXPECT_NE(sa.getPath(), nullptr);
  root->unref();
}

// Three children of equal size, each a cube tagged by an Info string.
const char *const kLodChildren =
    "Separator { Cube {} Info { string \"0\" } } Separator { Cube {} Info { string \"1\" } } "
    "Separator { Cube {} Info { string \"2\" } }";

TEST_F(SwitchTest, LevelOfDetailChoosesByScreenAreaAndComplexity) {
  // The callback action's viewport is 100x100 pixels: with a view volume
  // 4 units tall the 2-unit cube covers 50x50 = 2500 square pixels.
  struct Case {
    const char *prefix;
    const char *areas;
    const char *expected;
  };
  const Case cases[] = {
      {"Complexity { value 0.5 }", "[2000, 1000]", "0"},
      {"Complexity { value 0.3 }", "[2000, 1000]", "1"},  // 1500
      {"Complexity { value 0.1 }", "[2000, 1000]", "2"},  // 500
      {"", "[2000, 1000]", "0"},                          // starting value 0.5
      // Above 0.5 the area grows towards the first value: 1 reaches it.
      {"Complexity { value 1 }", "[5000, 1000]", "0"},
      {"Complexity { value 0.75 }", "[5000, 1000]", "1"},  // 3750
      {"Complexity { value 0.5 }", "[5000, 1000]", "1"},
      {"Complexity { type BOUNDING_BOX value 1 }", "[2000, 1000]", "2"},
      {"", "[]", "0"},
      // More values than children never reach past the last child.
      {"Complexity { value 0 }", "[5, 4, 3, 2, 1]", "2"},
  };
  for (const Case &c : cases) {
    const std::string text = std::string("OrthographicCamera { height 4 } ") + c.prefix +
                             " LevelOfDetail { screenArea " + c.areas + " " + kLodChildren + " }";
    EXPECT_EQ(visited(text), c.expected) << text;
  }
  EXPECT_EQ(visited("LevelOfDetail { screenArea [1000, 100] Info { string \"only\" } }"), "only");
  EXPECT_EQ(visited("LevelOfDetail { screenArea [1000, 100] }"), "");
}

// The child of the level of detail that a pick through the middle of a
// 400x400 viewport hits (-1: nothing hit).
int pickedChild(float complexity) {
  const std::string text = "#VRML V1.0 ascii\nOrthographicCamera { height 4 } Complexity { value " +
                           std::to_string(complexity) + " } LevelOfDetail { screenArea [30000, 10000] " + kLodChildren +
                           " }";
  SoSeparator *root = readScene(text);
  EXPECT_NE(root, nullptr);
  if (root == nullptr) return -2;
  SoRayPickAction rp(SbViewportRegion(400, 400));
  rp.setPoint(SbVec2s(200, 200));
  rp.apply(root);
  int child = -1;
  SoPickedPoint *pp = rp.getPickedPoint();
  if (pp != nullptr) {
    const SoPath *path = pp->getPath();
    for (int i = 0; i < path->getLength(); i++)
      if (path->getNode(i)->isOfType(SoLevelOfDetail::getClassTypeId())) child = path->getIndex(i + 1);
  }
  root->unref();
  return child;
}

TEST_F(SwitchTest, LevelOfDetailPicksTheChildItWouldDraw) {
  // The cube covers about 200x200 = 40000 square pixels.
  EXPECT_EQ(pickedChild(0.5f), 0);
  EXPECT_EQ(pickedChild(0.3f), 1);
  EXPECT_EQ(pickedChild(0.1f), 2);
}

SbMatrix cubeMatrix;
SbColor cubeDiffuse;

SoCallbackAction::Response atCube(void *, SoCallbackAction *action, const SoNode *) {
  cubeMatrix = action->getModelMatrix();
  SbColor ambient, specular, emission;
  float shininess, transparency;
  action->getMaterial(ambient, cubeDiffuse, specular, emission, shininess, transparency);
  return SoCallbackAction::CONTINUE;
}

TEST_F(SwitchTest, TransformSeparatorRestoresOnlyTheMatrix) {
  SoSeparator *root = readScene(
      "#VRML V1.0 ascii\nTranslation { translation 0 1 0 } "
      "TransformSeparator { Translation { translation 5 0 0 } Scale { scaleFactor 2 2 2 } "
      "Material { diffuseColor 1 0 0 } } Cube {}");
  ASSERT_NE(root, nullptr);
  SoCallbackAction ca;
  ca.addPreCallback(SoCube::getClassTypeId(), atCube, nullptr);
  cubeMatrix = SbMatrix::identity();
  cubeDiffuse.setValue(0, 0, 0);
  ca.apply(root);
  SbVec3f p;
  cubeMatrix.multVecMatrix(SbVec3f(1, 1, 1), p);
  EXPECT_NEAR(p[0], 1.0f, 1e-5f);
  EXPECT_NEAR(p[1], 2.0f, 1e-5f);
  EXPECT_NEAR(p[2], 1.0f, 1e-5f);
  EXPECT_EQ(cubeDiffuse, SbColor(1, 0, 0));

  // The bounding box after it is not moved either.
  SoGetBoundingBoxAction bba(SbViewportRegion(100, 100));
  bba.apply(root);
  const SbBox3f box = bba.getBoundingBox();
  EXPECT_NEAR(box.getMin()[0], -1.0f, 1e-5f);
  EXPECT_NEAR(box.getMax()[0], 1.0f, 1e-5f);
  EXPECT_NEAR(box.getMax()[1], 2.0f, 1e-5f);
  root->unref();
}

TEST_F(SwitchTest, PathSwitchTraversesOnlyUnderItsPath) {
  // root -> g (twice) -> path switch -> Info.
  SoSeparator *root = new SoSeparator;
  root->ref();
  SoGroup *g = new SoGroup;
  SoPathSwitch *ps = new SoPathSwitch;
  SoInfo *info = new SoInfo;
  ps->addChild(info);
  g->addChild(ps);
  root->addChild(g);
  root->addChild(g);

  auto found = [&]() {
    SoSearchAction sa;
    sa.setNode(info);
    sa.setInterest(SoSearchAction::INTEREST_ALL);
    sa.apply(root);
    return sa.getPaths().getLength();
  };
  auto callbackVisits = [&]() {
    int n = 0;
    SoCallbackAction ca;
    ca.addPreCallback(
        SoInfo::getClassTypeId(),
        [](void *d, SoCallbackAction *, const SoNode *) {
          ++*static_cast<int *>(d);
          return SoCallbackAction::CONTINUE;
        },
        &n);
    ca.apply(root);
    return n;
  };

  // No path: nothing, except in the callback traversal.
  EXPECT_EQ(found(), 0);
  EXPECT_EQ(callbackVisits(), 2);
  SoGetBoundingBoxAction bba(SbViewportRegion(100, 100));
  ps->addChild(new SoCube);
  bba.apply(root);
  EXPECT_TRUE(bba.getBoundingBox().isEmpty());

  SoPath *empty = new SoPath;
  ps->path.setValue(empty);
  EXPECT_EQ(found(), 2);

  SoPath *anyG = new SoPath(g);
  ps->path.setValue(anyG);
  EXPECT_EQ(found(), 2);

  // Only the second instance of g under root.
  SoPath *second = new SoPath(root);
  second->append(1);
  ps->path.setValue(second);
  EXPECT_EQ(found(), 1);

  // A path no shorter than the one reaching the switch never matches.
  SoPath *longer = new SoPath(root);
  longer->append(0);
  longer->append(0);
  ps->path.setValue(longer);
  EXPECT_EQ(found(), 0);
  ps->path.setValue(nullptr);  // the paths hold root: break the cycle
  root->unref();
}

}  // namespace
