// Counting the node instances a world stands for: one pass over its
// distinct nodes, however often each is used; the count stops past its
// limit, and graphs that loop count as over it.
#include <gtest/gtest.h>

#include <string>

#include "BrowserTestSupport.h"
#include "SceneSize.h"
#include "SoCube.h"
#include "SoGroup.h"
#include "WWWInline.h"

namespace {

class SceneSizeTest : public ::testing::Test {
 protected:
  void SetUp() override { initBrowserTests(); }
};

// levels separators, each using the one before twice, over a cube: the
// text grows linearly, the instances as 2^levels.
std::string doubling(int levels) {
  std::string text = "#VRML V1.0 ascii\nSeparator {\nDEF L0 Cube { }\n";
  for (int i = 1; i <= levels; i++)
    text += "DEF L" + std::to_string(i) + " Separator { USE L" + std::to_string(i - 1) + " USE L" +
            std::to_string(i - 1) + " }\n";
  return text + "}\n";
}

// The instances of doubling(levels) (the outer separator is the root
// readBrowserScene gives): level i stands for 2^(i+1) - 1.
uint64_t doublingCount(int levels) {
  uint64_t sum = 0;
  for (int i = 0; i <= levels; i++) sum += (uint64_t(1) << (i + 1)) - 1;
  return sum + 1;
}

TEST_F(SceneSizeTest, CountsEveryUseOnce) {
  const uint64_t over = SceneSize::instanceLimit + 1;
  struct Case {
    std::string text;
    uint64_t count;
  } cases[] = {
      {"#VRML V1.0 ascii\nSeparator { Cube { } }", 2},
      {"#VRML V1.0 ascii\nSeparator { DEF C Cube { } USE C USE C Separator { USE C } }", 6},
      {doubling(3), doublingCount(3)},
      {doubling(20), doublingCount(20)},
      {doubling(40), over},
      {doubling(1000), over},
      // Copies of the children count once per copy.
      {"#Tessarin V2.0 ascii\nArray { numElements1 3 numElements2 2 Cube { } Cube { } }", 1 + 1 + 6 * 2},
      {"#Tessarin V2.0 ascii\nArray { numElements1 0 Cube { } }", 2},
      {"#Tessarin V2.0 ascii\nArray { numElements1 -5 Cube { } }", 2},
      {"#Tessarin V2.0 ascii\nArray { numElements1 32767 numElements2 32767 numElements3 32767 Cube { } }", over},
      {"#Tessarin V2.0 ascii\nMultipleCopy { matrix [ 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1,"
       " 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 ] Cube { } }",
       1 + 1 + 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text.substr(0, 120));
    SoSeparator *root = readBrowserScene(c.text);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(SceneSize::countInstances(root, SceneSize::instanceLimit), c.count);
    // Within the limit of instances, 2 million cubes still draw more
    // triangles than a redraw may.
    const bool drawable = c.text != doubling(20);
    EXPECT_EQ(SceneSize::withinLimit(root), c.count <= SceneSize::instanceLimit && drawable);
    root->unref();
  }
}

TEST_F(SceneSizeTest, StopsPastTheLimit) {
  SoSeparator *root = readBrowserScene(doubling(3));
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(SceneSize::countInstances(root, doublingCount(3)), doublingCount(3));
  EXPECT_EQ(SceneSize::countInstances(root, doublingCount(3) - 1), doublingCount(3));
  EXPECT_EQ(SceneSize::countInstances(root, 5), 6u);
  EXPECT_EQ(SceneSize::countInstances(nullptr, 5), 0u);
  root->unref();
}

TEST_F(SceneSizeTest, GraphThatLoopsIsOverTheLimit) {
  SoGroup *a = new SoGroup;
  a->ref();
  SoGroup *b = new SoGroup;
  a->addChild(new SoCube);
  a->addChild(b);
  // Without notification: a change inside a loop would notify for ever.
  b->enableNotify(FALSE);
  a->enableNotify(FALSE);
  b->addChild(a);
  EXPECT_EQ(SceneSize::countInstances(a, 100), 101u);
  EXPECT_FALSE(SceneSize::withinLimit(a));
  b->removeAllChildren();  // undoes the loop, so that the group can go
  EXPECT_EQ(SceneSize::countInstances(a, 100), 3u);
  a->unref();
}

// A world about to be inlined counts once for every use of its inline.
TEST_F(SceneSizeTest, WorldToBeInlinedCountsUnderEveryUseOfItsInline) {
  SoSeparator *world = readBrowserScene(
      "#VRML V1.0 ascii\nSeparator { DEF I WWWInline { name \"x.wrl\" } USE I USE I USE I }");
  ASSERT_NE(world, nullptr);
  SoSeparator *inlined = readBrowserScene(doubling(20));
  ASSERT_NE(inlined, nullptr);
  SoNode *inlineNode = SoNode::getByName("I");
  ASSERT_NE(inlineNode, nullptr);
  ASSERT_TRUE(inlineNode->isOfType(WWWInline::getClassTypeId()));
  EXPECT_EQ(SceneSize::countInstances(world, SceneSize::instanceLimit), 5u);
  const uint64_t each = 1 + doublingCount(20);
  EXPECT_EQ(SceneSize::countInstances(world, uint64_t(1) << 40, inlineNode, inlined), 1 + 4 * each);
  EXPECT_FALSE(SceneSize::withinLimit(world, inlineNode, inlined)) << "4 x 4 million";
  SoSeparator *small = readBrowserScene("#VRML V1.0 ascii\nCube { }");
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(SceneSize::countInstances(world, SceneSize::instanceLimit, inlineNode, small), 1 + 4 * 3u);
  small->unref();
  inlined->unref();
  world->unref();
}


// What the shapes draw is counted at the world's highest complexity: a
// small world whose instances are few may still draw more triangles than a
// redraw can take.
TEST_F(SceneSizeTest, CountsWhatTheShapesDrawAtTheWorldsComplexity) {
  const uint64_t over = SceneSize::primitiveLimit + 1;
  // A sphere used twice in each of levels separators.
  auto spheres = [](int levels, const std::string &complexity) {
    std::string text = "#VRML V1.0 ascii\nSeparator {\n" + complexity + "\nDEF L0 Sphere { }\n";
    for (int i = 1; i <= levels; i++)
      text += "DEF L" + std::to_string(i) + " Separator { USE L" + std::to_string(i - 1) + " USE L" +
              std::to_string(i - 1) + " }\n";
    return text + "}\n";
  };
  std::string net = "#VRML V1.0 ascii\nSeparator { Complexity { value 1 } Coordinate3 { point [";
  for (int i = 0; i < 300 * 300; i++) net += "0 0 0,";
  net += "] } NurbsSurface { numUControlPoints 300 numVControlPoints 300 uKnotVector [";
  for (int i = 0; i < 304; i++) net += std::to_string(i) + ", ";
  net += "] vKnotVector [";
  for (int i = 0; i < 304; i++) net += std::to_string(i) + ", ";
  net += "] } }";
  struct Case {
    std::string name, text;
    uint64_t primitives;
  } cases[] = {
      {"cube", "#VRML V1.0 ascii\nSeparator { Cube { } }", 12},
      // Depth 5 at the default complexity, 30 at 1, whichever Complexity
      // node comes first.
      {"sphere", "#VRML V1.0 ascii\nSeparator { Sphere { } }", 8 * 5 * 5},
      {"complex sphere", "#VRML V1.0 ascii\nSeparator { Sphere { } Complexity { value 1 } }", 8 * 30 * 30},
      {"cylinder", "#VRML V1.0 ascii\nSeparator { Complexity { value 1 } Cylinder { } }", 6 * 64 * 8},
      {"face set of the rest", "#VRML V1.0 ascii\nSeparator { Coordinate3 { point [0 0 0, 1 0 0, 1 1 0, 0 1 0] }"
                               " FaceSet { numVertices -1 } IndexedFaceSet { coordIndex [0, 1, 2, -1] } }",
       4 + 4},
      // Screen-space complexity counts each solid at the most it may give.
      // 127 spheres: 1 + 2 + ... + 64.
      {"close spheres", spheres(6, "Complexity { type SCREEN_SPACE value 1 }"), 127u * 8192},
      {"doubled spheres", spheres(20, "Complexity { value 1 }"), over},
      // Lines are drawn up to 1024 characters, some 16 triangles each.
      {"long text", "#VRML V1.0 ascii\nSeparator { AsciiText { string \"" + std::string(100000, 'W') + "\" } }",
       1024u * 16},
      // 297 x 297 patches: too many to tessellate at all.
      {"large net", net, 0},
      // A switch draws the child it chooses.
      {"switch", "#VRML V1.0 ascii\nSeparator { Switch { whichChild 1 Cube { } Sphere { } }"
                 " Switch { whichChild -1 Cube { } } Switch { whichChild -3 Cube { } Cube { } } }",
       8 * 5 * 5 + 2 * 12},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    SoSeparator *root = readBrowserScene(c.text);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(SceneSize::countPrimitives(root, SceneSize::primitiveLimit), c.primitives);
    EXPECT_EQ(SceneSize::withinLimit(root), c.primitives <= SceneSize::primitiveLimit);
    root->unref();
  }
}

}  // namespace
