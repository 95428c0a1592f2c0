// Counting the node instances a world stands for: one pass over its
// distinct nodes, however often each is used; the count stops past its
// limit, and graphs that loop count as over it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "BrowserTestSupport.h"
#include "DeepWorlds.h"
#include "SceneSize.h"
#include "SoChildList.h"
#include "SoCallback.h"
#include "SoCallbackAction.h"
#include "SoComplexity.h"
#include "SoComplexityElement.h"
#include "SoCoordinate3.h"
#include "SoCube.h"
#include "SoGroup.h"
#include "SoIndexedFaceSet.h"
#include "SoSphere.h"
#include "WWWInline.h"
#include "WorldReader.h"
#include "WorldSession.h"

namespace {

using deep_worlds::nested;
using deep_worlds::stacked;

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
  SoSeparator *world =
      readBrowserScene("#VRML V1.0 ascii\nSeparator { DEF I WWWInline { name \"x.wrl\" } USE I USE I USE I }");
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

// What the shapes draw is counted at the complexity in effect for each: a
// small world whose instances are few may still draw more triangles than a
// redraw can take.
TEST_F(SceneSizeTest, CountsWhatTheShapesDraw) {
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
      // Depth 5 at the default complexity, 30 at 1 (after the Complexity
      // node only).
      {"sphere", "#VRML V1.0 ascii\nSeparator { Sphere { } }", 8 * 5 * 5},
      {"sphere before its complexity", "#VRML V1.0 ascii\nSeparator { Sphere { } Complexity { value 1 } }", 8 * 5 * 5},
      {"complex sphere", "#VRML V1.0 ascii\nSeparator { Complexity { value 1 } Sphere { } }", 8 * 30 * 30},
      {"cylinder", "#VRML V1.0 ascii\nSeparator { Complexity { value 1 } Cylinder { } }", 6 * 64 * 8},
      // The rest of the coordinates: at most the 4 there are; a triangle.
      {"face set of the rest",
       "#VRML V1.0 ascii\nSeparator { Coordinate3 { point [0 0 0, 1 0 0, 1 1 0, 0 1 0] }"
       " FaceSet { numVertices -1 } IndexedFaceSet { coordIndex [0, 1, 2, -1] } }",
       4 + 1},
      // A face of n vertices is n - 2 triangles, a polyline n - 1 segments,
      // a strip n - 2 triangles; the ends of index lists draw nothing.
      {"indexed sets",
       "#VRML V1.0 ascii\nSeparator { IndexedFaceSet { coordIndex [0, 1, 2, -1, 0, 1, 2, 3, -1, 0, 1, 2, 3, 4] }"
       " IndexedLineSet { coordIndex [0, 1, -1, 0, 1, 2, -1] }"
       " IndexedTriangleStripSet { coordIndex [0, 1, 2, 3, -1, 0, 1, -1, -1] } }",
       (1 + 2 + 3) + (1 + 2) + 2},
      {"sets",
       "#VRML V1.0 ascii\nSeparator { Coordinate3 { point [0 0 0, 1 0 0, 1 1 0, 0 1 0] }"
       " FaceSet { numVertices [4, 3] } LineSet { numVertices [2, 3] } TriangleStripSet { numVertices [5] }"
       " PointSet { numPoints 7 } QuadMesh { verticesPerRow 3 verticesPerColumn 4 } }",
       (2 + 1) + (1 + 2) + 3 + 7 + 2 * 2 * 3},
      // Runs too short to draw count nothing; a line of text at least one.
      {"faces of no vertices",
       "#VRML V1.0 ascii\nSeparator { FaceSet { numVertices [0, 0, 0] }"
       " LineSet { numVertices [0, 2] } AsciiText { string [\"\", \"\"] } }",
       0 + 1 + 2},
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
      {"switch",
       "#VRML V1.0 ascii\nSeparator { Switch { whichChild 1 Cube { } Sphere { } }"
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

// An indexed face set of n triangles, each written 0, 1, 2, -1 over three
// coordinates.
SoSeparator *triangleMesh(int triangles) {
  SoSeparator *root = new SoSeparator;
  root->ref();
  SoCoordinate3 *points = new SoCoordinate3;
  const SbVec3f corners[3] = {SbVec3f(0, 0, 0), SbVec3f(1, 0, 0), SbVec3f(0, 1, 0)};
  points->point.setValues(0, 3, corners);
  root->addChild(points);
  SoIndexedFaceSet *faces = new SoIndexedFaceSet;
  std::vector<int32_t> indices(size_t(triangles) * 4);
  for (size_t i = 0; i < indices.size(); i++) indices[i] = i % 4 == 3 ? -1 : int32_t(i % 4);
  faces->coordIndex.setValues(0, int(indices.size()), indices.data());
  root->addChild(faces);
  return root;
}

// The triangle cap holds the triangles drawn, not the entries of the index
// lists: a mesh of 2 million triangles fits, one more is refused with its
// count, which its Error box names.
TEST_F(SceneSizeTest, TheTriangleCapCountsTrianglesAsDrawn) {
  struct Case {
    int triangles;
    SceneSize::Verdict verdict;
  } cases[] = {
      {500001, SceneSize::FITS},
      {1999999, SceneSize::FITS},
      {2000000, SceneSize::FITS},
      {2000001, SceneSize::TOO_MANY_PRIMITIVES},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.triangles);
    SoSeparator *root = triangleMesh(c.triangles);
    const SceneSize::Fit fit = SceneSize::fit(root, size_t(c.triangles) * 9);
    EXPECT_EQ(fit.verdict, c.verdict);
    EXPECT_EQ(fit.lowestPrimitives(), uint64_t(c.triangles));
    EXPECT_EQ(SceneSize::countPrimitives(root, SceneSize::primitiveLimit),
              std::min<uint64_t>(c.triangles, SceneSize::primitiveLimit + 1));
    root->unref();
  }
  EXPECT_EQ(WorldSession::errorText(URL_TOO_MANY_TRIANGLES, 2000001),
            "The world has more triangles than can be drawn, even at its lowest detail, cannot load data.\n"
            "It draws 2 000 001 triangles (lines, points) at its lowest detail; one picture of a world may hold at "
            "most 2 million.");
  EXPECT_EQ(WorldSession::errorText(URL_TOO_MANY_TRIANGLES, 0), WorldSession::fetchErrorText(URL_TOO_MANY_TRIANGLES));
}

// Entries that draw nothing have a cap of their own, the triangle cap
// counting only triangles: faces of no vertices, index runs too short to
// draw (their ends included) and polylines of one vertex count at every
// use, and a world that goes through more than 30 million of them in a
// redraw is refused, whatever it draws; 30 million fit. Runs that draw
// count nothing here.
TEST_F(SceneSizeTest, EntriesThatDrawNothingHaveACapOfTheirOwn) {
  // A part of 5000 entries used uses times after its definition.
  auto world = [](const std::string &part, const std::string &entry, int uses) {
    std::string list;
    for (int i = 0; i < 5000; i++) list += entry;
    std::string text = "#VRML V1.0 ascii\nSeparator {\nCoordinate3 { point [ 0 0 0, 1 0 0, 1 1 0 ] }\n";
    text += "DEF P " + part.substr(0, part.find('@')) + list + part.substr(part.find('@') + 1) + "\n";
    for (int i = 0; i < uses; i++) text += "USE P\n";
    return text + "}\n";
  };
  const uint64_t cap = SceneSize::idleEntryLimit;
  struct Case {
    std::string name, part, entry;
    int uses;
    uint64_t idle, primitives;
    SceneSize::Verdict verdict;
  } cases[] = {
      {"faces of no vertices, at the cap", "FaceSet { numVertices [ @ ] }", "0,", 5999, cap, 0, SceneSize::FITS},
      {"faces of no vertices, past it", "FaceSet { numVertices [ @ ] }", "0,", 6000, cap + 5000, 0,
       SceneSize::TOO_MANY_IDLE_ENTRIES},
      {"faces of two vertices", "FaceSet { numVertices [ @ ] }", "2,", 6000, cap + 5000, 0,
       SceneSize::TOO_MANY_IDLE_ENTRIES},
      {"index ends alone", "IndexedFaceSet { coordIndex [ @ ] }", "-1,", 6000, cap + 5000, 0,
       SceneSize::TOO_MANY_IDLE_ENTRIES},
      {"index runs of two", "IndexedFaceSet { coordIndex [ @ ] }", "0, 1, -1,", 1999, 3 * 5000 * 2000, 0,
       SceneSize::FITS},
      {"index runs of two, past", "IndexedFaceSet { coordIndex [ @ ] }", "0, 1, -1,", 2000, 3 * 5000 * 2001, 0,
       SceneSize::TOO_MANY_IDLE_ENTRIES},
      {"polylines of one vertex", "LineSet { numVertices [ @ ] }", "1,", 6000, cap + 5000, 0,
       SceneSize::TOO_MANY_IDLE_ENTRIES},
      {"strips of two", "IndexedTriangleStripSet { coordIndex [ @ ] }", "0, 1, -1,", 2000, 3 * 5000 * 2001, 0,
       SceneSize::TOO_MANY_IDLE_ENTRIES},
      // Triangles are the triangle cap's: none of their entries is idle.
      {"triangles", "IndexedFaceSet { coordIndex [ @ ] }", "0, 1, 2, -1,", 99, 0, 5000 * 100, SceneSize::FITS},
      {"faces of three", "FaceSet { numVertices [ @ ] }", "3,", 399, 0, 5000 * 400, SceneSize::FITS},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = world(c.part, c.entry, c.uses);
    SoSeparator *root = readBrowserScene(text);
    ASSERT_NE(root, nullptr);
    const SceneSize::Fit fit = SceneSize::fit(root, text.size());
    EXPECT_EQ(fit.verdict, c.verdict);
    EXPECT_EQ(fit.tally.idleEntries, c.idle);
    EXPECT_EQ(fit.lowestPrimitives(), c.primitives);
    EXPECT_EQ(WorldReader::refusal(fit.verdict), c.verdict == SceneSize::FITS ? URL_OK : URL_TOO_MANY_IDLE_ENTRIES);
    root->unref();
  }
  // An inline that brings them past the cap is refused, and not counted in.
  SoSeparator *inlining = readBrowserScene("#VRML V1.0 ascii\nSeparator { WWWInline { name \"a.wrl\" } }");
  ASSERT_NE(inlining, nullptr);
  const std::string text = world("FaceSet { numVertices [ @ ] }", "0,", 6000);
  SoSeparator *zeros = readBrowserScene(text);
  ASSERT_NE(zeros, nullptr);
  SceneSize::World size;
  size.start(100, SceneSize::noCap);
  EXPECT_EQ(size.admit(inlining, inlining->getChild(0), zeros, text.size()), SceneSize::TOO_MANY_IDLE_ENTRIES);
  EXPECT_EQ(size.tally().idleEntries, 0u);
  zeros->unref();
  inlining->unref();
  EXPECT_STREQ(WorldSession::fetchErrorText(URL_TOO_MANY_IDLE_ENTRIES),
               "The world has too many faces or lines that draw nothing, cannot load data.\n"
               "One picture of a world may go through at most 30 million of them.");
}

// An inlined world that takes the world past the cap is refused with the
// count the whole world would draw.
TEST_F(SceneSizeTest, AnInlineRefusedForItsTrianglesNamesTheCount) {
  SoSeparator *world =
      readBrowserScene("#VRML V1.0 ascii\nSeparator { WWWInline { name \"a.wrl\" } WWWInline { name \"b.wrl\" } }");
  ASSERT_NE(world, nullptr);
  SceneSize::World size;
  size.start(100, SceneSize::noCap);
  SoSeparator *first = triangleMesh(1500000), *second = triangleMesh(600000);
  // Each read from its text, 9 bytes a triangle.
  EXPECT_EQ(size.admit(world, world->getChild(0), first, 1500000 * 9), SceneSize::FITS);
  EXPECT_EQ(size.refusedPrimitives(), 0u);
  EXPECT_EQ(size.admit(world, world->getChild(1), second, 600000 * 9), SceneSize::TOO_MANY_PRIMITIVES);
  EXPECT_EQ(size.refusedPrimitives(), 2100000u);
  EXPECT_EQ(size.tally().drawnPrimitives(), 1500000u) << "the refused world is not counted in";
  first->unref();
  second->unref();
  world->unref();
}

// A Complexity node holds for what follows it up to the end of the
// separator (array copy) around it, so one part of a world drawn finely
// leaves the rest counted as it is drawn; a node under several
// complexities counts under each. Where a traversal draws one child of
// several (a level of detail, a switch that inherits its choice), what
// follows counts at the most any of them leaves.
TEST_F(SceneSizeTest, ComplexityHoldsOnlyWhereItIsInScope) {
  std::string spheres;
  for (int i = 0; i < 1500; i++)
    spheres += "Separator { Translation { translation " + std::to_string(i) + " 0 0 } Sphere { } }\n";
  const uint64_t sphere = 8 * 5 * 5, fineSphere = 8 * 30 * 30, fineCube = 12 * 16 * 16, screen = 8192;
  struct Case {
    std::string name, text;
    uint64_t primitives;
  } cases[] = {
      {"1500 spheres", "#VRML V1.0 ascii\nSeparator {\n" + spheres + "}", 1500 * sphere},
      {"1500 spheres and a fine cube",
       "#VRML V1.0 ascii\nSeparator {\n" + spheres + "Separator { Complexity { value 1 } Cube { } } }",
       1500 * sphere + fineCube},
      {"1500 spheres and a cube in screen space",
       "#VRML V1.0 ascii\nSeparator {\n" + spheres +
           "Separator { Complexity { type SCREEN_SPACE value 0.1 } Cube { } } }",
       1500 * sphere + screen},
      {"a group passes it on", "#VRML V1.0 ascii\nSeparator { Group { Complexity { value 1 } } Sphere { } }",
       fineSphere},
      {"a separator keeps it", "#VRML V1.0 ascii\nSeparator { Separator { Complexity { value 1 } } Sphere { } }",
       sphere},
      {"each array copy keeps it",
       "#Tessarin V2.0 ascii\nSeparator { Array { numElements1 2 Complexity { value 1 } Sphere { } } Sphere { } }",
       2 * fineSphere + sphere},
      {"a shared part under two complexities",
       "#VRML V1.0 ascii\nSeparator { DEF S Separator { Sphere { } } Complexity { value 1 } USE S }",
       sphere + fineSphere},
      {"an ignored value", "#VRML V1.0 ascii\nSeparator { Complexity { value 1 ~ } Sphere { } }", sphere},
      {"after a level of detail",
       "#VRML V1.0 ascii\nSeparator { LOD { range [ 1 ] Complexity { value 1 } Sphere { } } Sphere { } }",
       sphere + fineSphere},
      {"after a switch that inherits",
       "#Tessarin V2.0 ascii\nSeparator { Array { numElements1 2"
       " Switch { whichChild -2 Complexity { value 1 } Sphere { } } Sphere { } } }",
       2 * (sphere + fineSphere)},
      {"a switch's chosen child",
       "#VRML V1.0 ascii\nSeparator { Switch { whichChild 1 Sphere { } Complexity { value 1 } } Sphere { } }",
       fineSphere},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    SoSeparator *root = readBrowserScene(c.text);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(SceneSize::countPrimitives(root, SceneSize::primitiveLimit), c.primitives);
    EXPECT_TRUE(SceneSize::withinLimit(root));
    root->unref();
  }
}

// The count takes steps linear in the world's bytes, whatever it asks
// for: a list used many times is looked at once, a shape's part is worked
// out once (for each complexity it is drawn at where that matters), and a
// group with nothing below it that complexity changes is walked once
// whatever complexity it is reached under. Each world of the table stays
// within the steps its bytes allow, and so does each twice as large.
TEST_F(SceneSizeTest, StepsAreLinearInTheBytesOfTheWorld) {
  // uses times: a Complexity node (one of complexities values) and a use
  // of a part that holds a list of length entries.
  auto world = [](const std::string &part, int length, int uses, int complexities) {
    std::string list;
    for (int i = 0; i < length; i++) list += "0,";
    std::string text = "#VRML V1.0 ascii\nSeparator {\nCoordinate3 { point [ 0 0 0, 1 0 0, 1 1 0 ] }\n";
    text += "DEF P " + part.substr(0, part.find('@')) + list + part.substr(part.find('@') + 1) + "\n";
    for (int i = 0; i < uses; i++)
      text += "Complexity { value " + std::to_string(double(i % complexities + 1) / complexities) + " } USE P\n";
    return text + "}\n";
  };
  struct Case {
    std::string name, part;
  } cases[] = {
      {"faces of no vertices", "FaceSet { numVertices [ @ ] }"},
      {"indexed faces", "IndexedFaceSet { coordIndex [ @ ] }"},
      {"faces in a separator", "Separator { FaceSet { numVertices [ @ ] } }"},
      {"faces and spheres in a separator", "Separator { Sphere { } FaceSet { numVertices [ @ ] } Cube { } }"},
      {"a text of empty lines", "AsciiText { string [ @ ] }"},
  };
  for (const Case &c : cases) {
    for (int scale : {1, 2}) {
      for (const int complexities : {1, 2000}) {
        const std::string text = world(c.part, 5000 * scale, 2000 * scale, complexities);
        SCOPED_TRACE(c.name + " x" + std::to_string(scale) + ", complexities " + std::to_string(complexities));
        SoSeparator *root = readBrowserScene(text);
        ASSERT_NE(root, nullptr);
        const SceneSize::Fit fit = SceneSize::fit(root, text.size());
        EXPECT_NE(fit.verdict, SceneSize::TOO_COSTLY) << fit.steps << " steps for " << text.size() << " bytes";
        // Well within the budget: a few steps a byte.
        EXPECT_LE(fit.steps, 4 * text.size());
        root->unref();
      }
    }
  }
}

// A part that changes the complexity and is used under thousands of
// complexities must be walked under each: past the steps its bytes allow,
// the world counts as using its parts too many times over, and the count
// stops there.
TEST_F(SceneSizeTest, ACountPastItsStepsStopsAndRefusesTheWorld) {
  auto world = [](int children, int complexities) {
    std::string text = "#VRML V1.0 ascii\nSeparator {\nDEF G Group { Complexity { value 0.5 }\n";
    for (int i = 0; i < children; i++) text += "Cube { }\n";
    text += "}\nSeparator {\n";
    for (int i = 1; i <= complexities; i++)
      text += "Complexity { value " + std::to_string(i / double(complexities)) + " } USE G\n";
    return text + "} }\n";
  };
  struct Case {
    int children, complexities;
    bool refused;
  } cases[] = {{1000, 10, false}, {20000, 2000, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.children) + " children under " + std::to_string(c.complexities));
    const std::string text = world(c.children, c.complexities);
    SoSeparator *root = readBrowserScene(text);
    ASSERT_NE(root, nullptr);
    const SceneSize::Fit fit = SceneSize::fit(root, text.size());
    EXPECT_EQ(fit.verdict == SceneSize::TOO_COSTLY, c.refused);
    EXPECT_LE(fit.steps, SceneSize::stepBudget(text.size()) + 1);
    root->unref();
  }
}

// A node only one list holds is met once by a count, unless a group above
// it is entered again at another complexity: the count takes the same
// steps and comes to the same tally whatever else holds the world's nodes.
TEST_F(SceneSizeTest, ACountIsTheSameWhateverElseHoldsTheNodes) {
  const std::string text =
      "#VRML V1.0 ascii\nSeparator {\n"
      "DEF G Group { Complexity { value 0.5 } Coordinate3 { point [ 0 0 0, 1 0 0, 0 1 0 ] }\n"
      "  IndexedFaceSet { coordIndex [ 0, 1, 2, -1, 0, 2, 1, -1 ] } Separator { Material { } Sphere { } }\n"
      "  FaceSet { numVertices [ 3, -1 ] } }\n"
      "Separator { Complexity { value 0.2 } USE G }\n"
      "Separator { Complexity { value 0.9 } USE G }\n"
      "Separator { Material { } Cube { } Separator { Cylinder { } } }\n"
      "}\n";
  SoSeparator *root = readBrowserScene(text);
  ASSERT_NE(root, nullptr);
  const SceneSize::Fit alone = SceneSize::fit(root, text.size());
  // Every node held once more from outside.
  std::vector<SoNode *> held, todo{root};
  while (!todo.empty()) {
    SoNode *n = todo.back();
    todo.pop_back();
    n->ref();
    held.push_back(n);
    const SoChildList *children = n->getChildren();
    for (int i = 0; children != nullptr && i < children->getLength(); i++) todo.push_back((*children)[i]);
  }
  const SceneSize::Fit shared = SceneSize::fit(root, text.size());
  EXPECT_EQ(alone.verdict, shared.verdict);
  EXPECT_EQ(alone.steps, shared.steps);
  EXPECT_EQ(alone.tally.instances, shared.tally.instances);
  EXPECT_EQ(alone.tally.primitives, shared.tally.primitives);
  EXPECT_EQ(alone.tally.restOfCoordinates, shared.tally.restOfCoordinates);
  EXPECT_EQ(alone.tally.mostCoordinates, shared.tally.mostCoordinates);
  EXPECT_EQ(alone.tally.byCap, shared.tally.byCap);
  EXPECT_EQ(alone.tally.depth, shared.tally.depth);
  for (SoNode *n : held) n->unrefNoDelete();
  root->unref();
}

// A world that draws more than a redraw may at the complexities it asks
// for fits under a cap: the highest hundredth at which it does. One over
// the limit even at a cap of 0 is refused for its triangles, one that
// stands for too many instances for them, whatever the cap.
TEST_F(SceneSizeTest, AWorldThatDrawsTooMuchFitsUnderTheHighestCapThatHolds) {
  auto spheres = [](int count, const std::string &complexity) {
    std::string text = "#VRML V1.0 ascii\nSeparator {\n" + complexity + "\nDEF S Sphere { }\n";
    for (int i = 1; i < count; i++) text += "USE S\n";
    return text + "}\n";
  };
  struct Case {
    std::string name, text;
    SceneSize::Verdict verdict;
    float cap;
    uint64_t primitives;  // under the cap
  } cases[] = {
      {"250 fine spheres", spheres(250, "Complexity { value 1 }"), SceneSize::FITS, 1.0f, 250u * 8 * 30 * 30},
      // 7200 triangles each at 1, 1352 (depth 13) from 0.66 to 0.67.
      {"1400 fine spheres", spheres(1400, "Complexity { value 1 }"), SceneSize::LOWERED, 0.67f, 1400u * 8 * 13 * 13},
      // 200 each as asked; depth 2 (32) from 0.12 to 0.22, 3 from 0.23.
      {"60000 spheres", spheres(60000, ""), SceneSize::LOWERED, 0.22f, 60000u * 8 * 2 * 2},
      // Screen space gives the least only at 0.
      {"screen-space spheres", spheres(2000, "Complexity { type SCREEN_SPACE value 0.5 }"), SceneSize::LOWERED, 0.0f,
       2000u * 8},
      {"two million cubes", doubling(20), SceneSize::TOO_MANY_PRIMITIVES, 0.0f, 12 * ((uint64_t(1) << 21) - 1)},
      {"doubled forty times", doubling(40), SceneSize::TOO_MANY_INSTANCES, 1.0f, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    SoSeparator *root = readBrowserScene(c.text);
    ASSERT_NE(root, nullptr);
    const SceneSize::Fit fit = SceneSize::fit(root, c.text.size());
    EXPECT_EQ(fit.verdict, c.verdict);
    EXPECT_FLOAT_EQ(fit.cap, c.cap);
    if (c.primitives > 0) {
      EXPECT_EQ(fit.tally.drawnPrimitives(fit.cap), c.primitives);
    }
    root->unref();
  }
}

// A world arriving for an inline that would take the world on display
// past the limit at its detail lowers the detail of the whole, as far as
// it must; the cap never rises again while the world is on display.
TEST_F(SceneSizeTest, AnInlinedWorldLowersTheDetailOfTheWholeWorld) {
  std::string world = "#VRML V1.0 ascii\nSeparator { Complexity { value 1 } DEF S Sphere { }\n";
  for (int i = 1; i < 150; i++) world += "USE S\n";
  SoSeparator *root = readBrowserScene(world + "DEF I WWWInline { name \"i.wrl\" } }\n");
  ASSERT_NE(root, nullptr);
  WWWInline *in = static_cast<WWWInline *>(SoNode::getByName("I"));
  ASSERT_NE(in, nullptr);
  std::string more = "#VRML V1.0 ascii\nSeparator { DEF T Sphere { }\n";
  for (int i = 1; i < 150; i++) more += "USE T\n";
  SoSeparator *data = readBrowserScene(more + "}\n");
  ASSERT_NE(data, nullptr);

  SceneSize::World size;
  size.start(world.size(), SceneSize::noCap);
  // 300 spheres drawn at 1 (7200 triangles each) are too many; at 0.97
  // (depth 28) they fit.
  EXPECT_EQ(size.admit(root, in, data, more.size()), SceneSize::LOWERED);
  EXPECT_FLOAT_EQ(size.cap(), 0.97f);
  EXPECT_EQ(size.tally().drawnPrimitives(size.cap()), 300u * 8 * 28 * 28);
  data->unref();
  root->unref();
}

// The cap holds for whatever is drawn, looked at or picked below where it
// is put in place: every Complexity value and the default are lowered to
// it, and a sphere gives the triangles the count weighs it at.
TEST_F(SceneSizeTest, ACapLowersEveryComplexityBelowIt) {
  SoSeparator *root = readBrowserScene(
      "#VRML V1.0 ascii\nSeparator { DEF A Sphere { } Complexity { value 1 } DEF B Sphere { }"
      " Complexity { value 0.2 } DEF C Sphere { } }");
  ASSERT_NE(root, nullptr);
  for (const float cap : {1.0f, 0.6f, 0.3f, 0.0f}) {
    SCOPED_TRACE(cap);
    SoSeparator *capped = new SoSeparator;
    capped->ref();
    SoCallback *capNode = new SoCallback;
    capNode->setCallback(
        [](void *data, SoAction *action) {
          SoComplexityElement::setCap(action->getState(), nullptr, *static_cast<float *>(data));
        },
        const_cast<float *>(&cap));
    capped->addChild(capNode);
    capped->addChild(root);
    // The triangles each sphere gives, in the order drawn.
    struct Counted {
      std::vector<uint64_t> triangles;
      std::vector<float> complexities;
    } counted;
    SoCallbackAction action;
    action.addPreCallback(
        SoSphere::getClassTypeId(),
        [](void *data, SoCallbackAction *a, const SoNode *) {
          Counted *c = static_cast<Counted *>(data);
          c->triangles.push_back(0);
          c->complexities.push_back(a->getComplexity());
          return SoCallbackAction::CONTINUE;
        },
        &counted);
    action.addTriangleCallback(
        SoSphere::getClassTypeId(),
        [](void *data, SoCallbackAction *, const SoPrimitiveVertex *, const SoPrimitiveVertex *,
           const SoPrimitiveVertex *) { static_cast<Counted *>(data)->triangles.back()++; },
        &counted);
    action.apply(capped);
    const float asked[3] = {0.5f, 1.0f, 0.2f};
    ASSERT_EQ(counted.triangles.size(), 3u);
    for (int i = 0; i < 3; i++) {
      const float c = std::min(asked[i], cap);
      EXPECT_FLOAT_EQ(counted.complexities[size_t(i)], c) << i;
      const uint64_t d = uint64_t(SoSphere::objectSpaceDepth(c));
      EXPECT_EQ(counted.triangles[size_t(i)], 8 * d * d) << i;
    }
    capped->unref();
  }
  root->unref();
}

// The count of a world on display is kept while its inlines fill: a world
// arriving for an inline counts once for every way to the inline, at the
// complexity of each way (a hidden way counts its instances only), and so
// do the inlines inside it. What is kept is the count of the whole world
// as it then hangs together; a world that would take it past a limit is
// refused and leaves it as it was.
TEST_F(SceneSizeTest, AWorldKeepsItsCountWhileItsInlinesFill) {
  // Started from nothing (the whole world counted at the first inline), or
  // from a count of the world as its read made it: the same counts.
  for (const bool fromRead : {false, true}) {
    SCOPED_TRACE(fromRead ? "started from the read's count" : "started from nothing");
    SoSeparator *world = readBrowserScene(
        "#Tessarin V2.0 ascii\nSeparator { DEF K WWWInline { name \"k.wrl\" } Sphere { }\n"
        "DEF L WWWInline { name \"l.wrl\" }\n"
        "DEF I WWWInline { name \"a.wrl\" } Complexity { value 1 } USE I\n"
        "Array { numElements1 3 USE I } Switch { whichChild -1 USE I } }");
    ASSERT_NE(world, nullptr);
    WWWInline *k = static_cast<WWWInline *>(SoNode::getByName("K"));
    WWWInline *l = static_cast<WWWInline *>(SoNode::getByName("L"));
    WWWInline *i = static_cast<WWWInline *>(SoNode::getByName("I"));
    ASSERT_TRUE(k != nullptr && l != nullptr && i != nullptr);
    SoSeparator *a = readBrowserScene("#VRML V1.0 ascii\nSeparator { Sphere { } DEF J WWWInline { name \"b.wrl\" } }");
    ASSERT_NE(a, nullptr);
    WWWInline *j = static_cast<WWWInline *>(SoNode::getByName("J"));
    SoSeparator *b = readBrowserScene("#VRML V1.0 ascii\nCube { }");
    ASSERT_NE(b, nullptr);
    // K's world changes the complexity of what follows K.
    SoGroup *leaky = new SoGroup;
    leaky->ref();
    SoComplexity *fine = new SoComplexity;
    fine->value = 1.0f;
    leaky->addChild(fine);
    SoSeparator *big = readBrowserScene(doubling(20));
    ASSERT_NE(big, nullptr);

    SceneSize::World size;
    if (fromRead) {
      SceneSize::Counted counted;
      ASSERT_TRUE(SceneSize::countWorld(world, 100, counted));
      EXPECT_EQ(counted.cap, SceneSize::noCap);
      EXPECT_FALSE(counted.waiting.empty()) << "the inlines that wait";
      size.start(100, counted.cap, &counted);
    }
    auto expectWhole = [&](uint64_t primitives) {
      EXPECT_EQ(size.tally().instances, SceneSize::countInstances(world, uint64_t(1) << 40));
      EXPECT_EQ(size.tally().drawnPrimitives(), SceneSize::countPrimitives(world, uint64_t(1) << 40));
      EXPECT_EQ(size.tally().drawnPrimitives(), primitives);
    };
    const uint64_t sphere = 8 * 5 * 5, fineSphere = 8 * 30 * 30, cube = 12, fineCube = 12 * 16 * 16;
    // I is drawn once at the default complexity and four times at 1, and
    // used once more where nothing draws it.
    ASSERT_EQ(size.admit(world, i, a, 100), SceneSize::FITS);
    i->setChildData(a);
    expectWhole(sphere + sphere + 4 * fineSphere);
    ASSERT_EQ(size.admit(world, j, b, 100), SceneSize::FITS);
    j->setChildData(b);
    expectWhole(2 * sphere + 4 * fineSphere + cube + 4 * fineCube);
    ASSERT_EQ(size.admit(world, k, leaky, 100), SceneSize::FITS);
    k->setChildData(leaky);
    expectWhole(fineSphere + 5 * fineSphere + 5 * fineCube);
    const SceneSize::Tally before = size.tally();
    EXPECT_EQ(size.admit(world, l, big, 1000), SceneSize::TOO_MANY_PRIMITIVES) << "two million cubes";
    EXPECT_EQ(size.tally().instances, before.instances);
    EXPECT_EQ(size.tally().drawnPrimitives(), before.drawnPrimitives());

    big->unref();
    leaky->unref();
    b->unref();
    a->unref();
    world->unref();
  }
}

// The depth of a world is that of its deepest way down as a traversal
// goes: a node used again counts again at every place it is used. Past
// the limit a world is refused as too deep; an inlined world counts its
// levels below its inline's way.
TEST_F(SceneSizeTest, TheDeepestWayDownCountsEveryUseAndIsBounded) {
  const int fitting = int((SceneSize::depthLimit - 2) / 300);
  SoSeparator *fits = readBrowserScene(stacked(fitting, 300));
  ASSERT_NE(fits, nullptr);
  const SceneSize::Fit fit = SceneSize::fit(fits, 100000);
  EXPECT_EQ(fit.verdict, SceneSize::FITS);
  EXPECT_EQ(fit.tally.depth, 300u * fitting + 2u) << "the root, the nests, the cube";
  fits->unref();
  SoSeparator *deep = readBrowserScene(stacked(fitting + 1, 300));
  ASSERT_NE(deep, nullptr);
  EXPECT_EQ(SceneSize::fit(deep, 100000).verdict, SceneSize::TOO_DEEP);
  deep->unref();

  // An inline 902 levels down, and once more through a shallow way: below
  // it, a world fits as long as the two ways' levels stay within the limit.
  SoSeparator *world = readBrowserScene("#VRML V1.0 ascii\nSeparator { " +
                                        nested(900, "DEF I WWWInline { name \"a.wrl\" }") + " USE I }");
  ASSERT_NE(world, nullptr);
  WWWInline *in = static_cast<WWWInline *>(SoNode::getByName("I"));
  ASSERT_NE(in, nullptr);
  const int below = int((SceneSize::depthLimit - 902 - 2) / 300);
  SoSeparator *tooDeep = readBrowserScene(stacked(below + 1, 300));
  SoSeparator *fitsBelow = readBrowserScene(stacked(below, 300));
  ASSERT_TRUE(tooDeep != nullptr && fitsBelow != nullptr);
  SceneSize::World size;
  EXPECT_EQ(size.admit(world, in, tooDeep, 10000), SceneSize::TOO_DEEP);
  EXPECT_EQ(size.admit(world, in, fitsBelow, 10000), SceneSize::FITS);
  EXPECT_EQ(size.tally().depth, 902u + 300u * below + 2u);
  tooDeep->unref();
  fitsBelow->unref();
  world->unref();
}

// Whether a copy of a graph would be taken is told before it is made: as
// the count of the world stands, with the graph's inlines counted without
// their worlds (as a copy's come), and nothing counted in.
TEST_F(SceneSizeTest, ACopyThatWouldBeRefusedIsToldBeforeItIsMade) {
  SoSeparator *world = readBrowserScene(
      "#VRML V1.0 ascii\nSeparator { DEF A WWWInline { name \"p.wrl\" } DEF B WWWInline { name \"p.wrl\" } }");
  ASSERT_NE(world, nullptr);
  WWWInline *a = static_cast<WWWInline *>(SoNode::getByName("A"));
  WWWInline *b = static_cast<WWWInline *>(SoNode::getByName("B"));
  std::string points = "#VRML V1.0 ascii\nSeparator { DEF N WWWInline { name \"n.wrl\" } Coordinate3 { point [";
  for (int i = 0; i < 1200000; i++) points += "0 0 0,";
  points += "] } PointSet { } }";
  SoSeparator *data = readBrowserScene(points);
  ASSERT_NE(data, nullptr);
  // The inline inside the first world has a world of its own by now: a
  // copy would come without it.
  WWWInline *n = static_cast<WWWInline *>(SoNode::getByName("N"));
  SoSeparator *inner = readBrowserScene("#VRML V1.0 ascii\nSeparator { Array { numElements1 100 Cube { } } }");
  ASSERT_TRUE(n != nullptr && inner != nullptr);
  SceneSize::World size;
  ASSERT_EQ(size.admit(world, a, data, 100000), SceneSize::FITS);
  a->setChildData(data);
  ASSERT_EQ(size.admit(world, n, inner, 1000), SceneSize::FITS);
  n->setChildData(inner);
  const SceneSize::Tally before = size.tally();
  // Two sets of 1.2 million points draw more than a redraw may.
  EXPECT_EQ(size.wouldAdmit(world, b, data, 100000), SceneSize::TOO_MANY_PRIMITIVES);
  EXPECT_EQ(size.tally().instances, before.instances);
  EXPECT_EQ(size.tally().drawnPrimitives(), before.drawnPrimitives());
  inner->unref();
  data->unref();
  world->unref();
}

}  // namespace
