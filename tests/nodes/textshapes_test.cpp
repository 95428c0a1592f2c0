// 3D text without a window: its box, the triangles it hands to callback
// actions (normals, winding, materials per part, details), the outline font
// cache's sharing and geometry helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "TextTestScene.h"
#include "SoCallback.h"
#include "SoCallbackAction.h"
#include "SoFontOutline.h"
#include "SoOutlineFontCache.h"
#include "SoPickedPoint.h"
#include "SoPrimitiveVertex.h"
#include "SoSearchAction.h"
#include "SoText3.h"
#include "SoTextDetail.h"

namespace {

// One triangle as the shape hands it over: points, normals, material indices and texture
// coordinates per corner, and one part, line and character for the whole triangle.
struct Triangle {
  SbVec3f p[3], n[3];
  int material[3];
  // Taken from the first corner's text detail; all three are -1 when that corner carries no
  // detail.
  int part, line, character;
  SbVec4f tex[3];
  // Twice the signed area of the triangle's projection on the xy plane.
  float xyArea() const {
    // The z component of the cross product of two edges: positive when the corners run
    // counterclockwise seen from +z. For (0,0), (1,0), (0,1) it is 1 * 1 - 0 * 0 = 1, twice the
    // area of 0.5.
    SbVec3f a = p[1] - p[0], b = p[2] - p[0];
    return a[0] * b[1] - a[1] * b[0];
  }
};

// Triangle callback: copies what the tests need out of the three vertices and appends it to the
// vector passed as data.
void addTriangle(void *data, SoCallbackAction *, const SoPrimitiveVertex *v1, const SoPrimitiveVertex *v2,
                 const SoPrimitiveVertex *v3) {
  Triangle t;
  const SoPrimitiveVertex *v[3] = {v1, v2, v3};
  for (int i = 0; i < 3; i++) {
    t.p[i] = v[i]->getPoint();
    t.n[i] = v[i]->getNormal();
    t.material[i] = v[i]->getMaterialIndex();
    t.tex[i] = v[i]->getTextureCoords();
  }
  // The detail is cast without a type check, so scenes given to triangles() must hold no shape but
  // text.
  const SoTextDetail *d = static_cast<const SoTextDetail *>(v1->getDetail());
  t.part = d ? d->getPart() : -1;
  t.line = d ? static_cast<int>(d->getStringIndex()) : -1;
  t.character = d ? static_cast<int>(d->getCharacterIndex()) : -1;
  static_cast<std::vector<Triangle> *>(data)->push_back(t);
}

class Text3Test : public TextSceneTest {
 protected:
  // Runs a callback action over the scene and returns the triangles in the order they arrive. A
  // scene that could not be made gives an empty vector, which is why several tests first check
  // that it is not empty.
  std::vector<Triangle> triangles(const std::string &text) {
    std::vector<Triangle> tris;
    SoSeparator *root = scene(text);
    if (root == nullptr) return tris;
    SoCallbackAction ca;
    // Registering for the shape base class catches the text node too. The action keeps a pointer
    // to tris, which therefore has to live until apply() is done.
    ca.addTriangleCallback(SoShape::getClassTypeId(), addTriangle, &tris);
    ca.apply(root);
    return tris;
  }
  // The box the bounding box action reports, as opposed to the extent of the triangles from
  // triangles(); ProfileShapesTheSides compares the two.
  SbBox3f box(const std::string &text) {
    SoSeparator *root = scene(text);
    SoGetBoundingBoxAction bba(SbViewportRegion(100, 100));
    if (root != nullptr) bba.apply(root);
    return bba.getBoundingBox();
  }
};

TEST_F(Text3Test, AllPartsWithoutProfileSpanDepthZeroToMinusOne) {
  SbBox3f b = box("Text3 { string \"I\" parts ALL }");
  ASSERT_FALSE(b.isEmpty());
  EXPECT_FLOAT_EQ(b.getMin()[2], -1.0f);
  EXPECT_FLOAT_EQ(b.getMax()[2], 0.0f);
  // The "I" of a 10-unit font stands on the baseline, a few units wide.
  EXPECT_NEAR(b.getMin()[1], 0.0f, 0.5f);
  EXPECT_GT(b.getMax()[1], 5.0f);
  EXPECT_LT(b.getMax()[1], 10.0f);
  // Front alone stays at depth 0; sides with a one-point profile add
  // nothing.
  SbBox3f front = box("Text3 { string \"I\" parts FRONT }");
  EXPECT_FLOAT_EQ(front.getMin()[2], 0.0f);
  EXPECT_FLOAT_EQ(front.getMax()[2], 0.0f);
  EXPECT_TRUE(
      box("ProfileCoordinate2 { point 0 0 } LinearProfile { index 0 } Text3 { string \"I\" parts SIDES }").isEmpty());
  EXPECT_TRUE(box("Text3 { string \"\" parts ALL }").isEmpty());
}

// Sorts the triangles of all parts by their detail and checks each kind: flat faces at the two
// depths with opposite normals and windings, and walls between them.
TEST_F(Text3Test, FacesHaveTheirNormalsAndWindings) {
  std::vector<Triangle> tris = triangles("Text3 { string \"IO\" parts ALL }");
  int front = 0, back = 0, sides = 0;
  for (const Triangle &t : tris) {
    if (t.part == SoText3::FRONT) {
      front++;
      for (int i = 0; i < 3; i++) {
        EXPECT_FLOAT_EQ(t.p[i][2], 0.0f);
        EXPECT_EQ(t.n[i], SbVec3f(0, 0, 1));
      }
      EXPECT_GT(t.xyArea(), 0.0f);
    } else if (t.part == SoText3::BACK) {
      back++;
      for (int i = 0; i < 3; i++) {
        EXPECT_FLOAT_EQ(t.p[i][2], -1.0f);
        EXPECT_EQ(t.n[i], SbVec3f(0, 0, -1));
      }
      // The back is seen from -z, so its counterclockwise triangles run clockwise in the xy
      // projection and the area turns negative.
      EXPECT_LT(t.xyArea(), 0.0f);
    } else {
      ASSERT_EQ(t.part, SoText3::SIDES);
      sides++;
      for (int i = 0; i < 3; i++) {
        // Without a profile a wall has corners only at the two face depths, and its normals lie in
        // the xy plane.
        EXPECT_TRUE(t.p[i][2] == 0.0f || t.p[i][2] == -1.0f);
        EXPECT_NEAR(t.n[i][2], 0.0f, 1e-6);
        EXPECT_NEAR(t.n[i].length(), 1.0f, 1e-4);
      }
    }
  }
  EXPECT_GT(front, 0);
  // The faces share one outline, so the back must have as many triangles as the front.
  EXPECT_EQ(front, back);
  EXPECT_GT(sides, 0);
  // The walls face outward: at the right and left edges of the "I" the
  // normals point right and left.
  SbBox3f i = box("Text3 { string \"I\" }");
  // The "I" is the first character and starts at the origin in both scenes, so the box of "I"
  // alone can be compared with character 0 of "IO". The counters prove that the loop really met
  // vertices on both edges.
  int right = 0, left = 0;
  for (const Triangle &t : tris) {
    if (t.part != SoText3::SIDES || t.character != 0) continue;
    for (int k = 0; k < 3; k++) {
      // Exact comparison picks only vertices on the outermost edge; a y component of 0 leaves out
      // normals that belong to horizontal walls or are averaged at corners.
      if (t.p[k][0] == i.getMax()[0] && t.n[k][1] == 0.0f) {
        EXPECT_GT(t.n[k][0], 0.9f);
        right++;
      }
      if (t.p[k][0] == i.getMin()[0] && t.n[k][1] == 0.0f) {
        EXPECT_LT(t.n[k][0], -0.9f);
        left++;
      }
    }
  }
  EXPECT_GT(right, 0);
  EXPECT_GT(left, 0);
  // The "O"'s face has a hole: the face area is less than the ring's.
  double area = 0;
  for (const Triangle &t : tris)
    if (t.part == SoText3::FRONT && t.character == 1) area += t.xyArea() / 2;
  SbBox3f o = box("Text3 { string \"O\" }");
  // A filled ellipse would cover pi/4, about 0.79, of its box. Staying below 0.6 therefore shows
  // the hole is left open, and the lower bound shows the ring itself is there.
  SbVec3f size = o.getMax() - o.getMin();
  EXPECT_LT(area, 0.6 * size[0] * size[1]);
  EXPECT_GT(area, 0.1 * size[0] * size[1]);
}

TEST_F(Text3Test, MaterialsPerPart) {
  for (const char *binding : {"PER_PART", "PER_PART_INDEXED", "OVERALL"}) {
    SCOPED_TRACE(binding);
    std::vector<Triangle> tris =
        triangles(std::string("MaterialBinding { value ") + binding + " } Text3 { string \"I\" parts ALL }");
    bool perPart = std::string(binding) != "OVERALL";
    ASSERT_FALSE(tris.empty());
    for (const Triangle &t : tris) {
      // Per part, the indices follow the order front 0, sides 1, back 2; with OVERALL each part
      // uses index 0.
      int want = !perPart ? 0 : t.part == SoText3::FRONT ? 0 : t.part == SoText3::SIDES ? 1 : 2;
      for (int i = 0; i < 3; i++) EXPECT_EQ(t.material[i], want);
    }
  }
}

TEST_F(Text3Test, LinesAndJustification) {
  // Lines lie fontSize x spacing apart; RIGHT ends each at x 0.
  std::vector<Triangle> tris =
      triangles("Font { size 4 } Text3 { string [\"MM\", \"I\"] spacing 2 justification RIGHT }");
  SbBox3f lines[2];
  for (const Triangle &t : tris)
    for (int i = 0; i < 3; i++) lines[t.line].extendBy(t.p[i]);
  ASSERT_FALSE(lines[0].isEmpty());
  ASSERT_FALSE(lines[1].isEmpty());
  // Both letters stand on their baselines, so their lowest points differ by the line pitch: 4 * 2
  // = 8, the second line lying lower.
  EXPECT_NEAR(lines[0].getMin()[1] - lines[1].getMin()[1], 8.0f, 1e-3);
  EXPECT_LE(lines[0].getMax()[0], 0.0f);
  // The ink may stop short of x 0 by the blank space at the glyph's right, here allowed to be less
  // than one unit.
  EXPECT_GT(lines[0].getMax()[0], -1.0f);
  EXPECT_LE(lines[1].getMax()[0], 0.0f);
  EXPECT_GT(lines[1].getMax()[0], -1.0f);
  // Both values are negative, so this says that two wide letters reach more than twice as far left
  // as the single "I".
  EXPECT_LT(lines[0].getMin()[0], 2 * lines[1].getMin()[0]);
  // Each character's triangles carry its index.
  for (const Triangle &t : tris)
    if (t.line == 0) {
      EXPECT_TRUE(t.character == 0 || t.character == 1);
    }
}

TEST_F(Text3Test, DefaultTextureCoordinatesRepeatPerFontSizeAndMirrorTheBack) {
  std::vector<Triangle> tris = triangles("Font { size 2 } Text3 { string \"I\" parts ALL }");
  ASSERT_FALSE(tris.empty());
  for (const Triangle &t : tris) {
    if (t.part == SoText3::SIDES) continue;
    for (int i = 0; i < 3; i++) {
      // On the back s is mirrored so that a texture reads the right way from behind; undoing the
      // sign lets both faces be checked against x / 2.
      float s = t.part == SoText3::BACK ? -t.tex[i][0] : t.tex[i][0];
      EXPECT_NEAR(s, t.p[i][0] / 2.0f, 1e-5);
      EXPECT_NEAR(t.tex[i][1], t.p[i][1] / 2.0f, 1e-5);
    }
  }
  // Sides run 1/fontSize (at the front) to 0 (at the back) along the depth.
  for (const Triangle &t : tris) {
    if (t.part != SoText3::SIDES) continue;
    for (int i = 0; i < 3; i++) EXPECT_NEAR(t.tex[i][0], t.p[i][2] == 0.0f ? 0.5f : 0.0f, 1e-5);
  }
}

// A profile moves the faces to its first and last depth and bevels the
// walls outward by its y.
TEST_F(Text3Test, ProfileShapesTheSides) {
  // The first coordinate of a profile point is the depth behind the face, the second the push
  // outward. The walls widen by 0.5 down to z -0.5, then run straight back to z -2.
  const char *prof = "ProfileCoordinate2 { point [0 0, 0.5 0.5, 2 0.5] } LinearProfile { index [0, 1, 2] } ";
  SbBox3f b = box(std::string(prof) + "Text3 { string \"I\" parts ALL }");
  EXPECT_FLOAT_EQ(b.getMax()[2], 0.0f);
  EXPECT_FLOAT_EQ(b.getMin()[2], -2.0f);
  // The front face alone gives the outline before any push, the reference for the limits below.
  SbBox3f plain = box("Text3 { string \"I\" parts FRONT }");
  std::vector<Triangle> tris = triangles(std::string(prof) + "Text3 { string \"I\" parts SIDES }");
  SbBox3f sides;
  for (const Triangle &t : tris)
    for (int i = 0; i < 3; i++) sides.extendBy(t.p[i]);
  // Pushed out by up to 0.5 (less at corners, where the averaged normal
  // is not stretched).
  EXPECT_GT(sides.getMax()[0], plain.getMax()[0] + 0.3f);
  // At a square corner the averaged normal has components of about 0.71, so the push along one
  // axis is 0.5 * 0.71 = 0.35, still above the lower limit of 0.3. The upper limit is the full 0.5
  // plus room for rounding.
  EXPECT_LT(sides.getMax()[0], plain.getMax()[0] + 0.51f);
  EXPECT_LT(sides.getMin()[1], plain.getMin()[1] - 0.3f);
  EXPECT_GT(sides.getMin()[1], plain.getMin()[1] - 0.51f);
  EXPECT_FLOAT_EQ(sides.getMin()[2], -2.0f);
  // The box holds the bevelled walls and nothing in front of the face.
  SbBox3f all = box(std::string(prof) + "Text3 { string \"I\" parts SIDES }");
  EXPECT_FLOAT_EQ(all.getMax()[2], 0.0f);
  EXPECT_FLOAT_EQ(all.getMin()[2], -2.0f);
  // The box may be looser than the walls but must not cut into them.
  EXPECT_GE(all.getMax()[0], sides.getMax()[0]);
  EXPECT_LE(all.getMin()[1], sides.getMin()[1]);
}

TEST_F(Text3Test, PickingTheSideReportsSides) {
  SoSeparator *root = scene("Text3 { string [\"\", \"AI\"] parts ALL }");
  SoRayPickAction rpa(SbViewportRegion(100, 100));
  // From the right towards -x, halfway through the depth, so the first thing met is the right wall
  // of the "I" and not a face.
  rpa.setRay(SbVec3f(20, -7, -0.5f), SbVec3f(-1, 0, 0));
  rpa.apply(root);
  SoPickedPoint *pp = rpa.getPickedPoint();
  ASSERT_NE(pp, nullptr);
  const SoTextDetail *d = static_cast<const SoTextDetail *>(pp->getDetail());
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->getPart(), SoText3::SIDES);
  EXPECT_EQ(d->getStringIndex(), 1);
  EXPECT_EQ(d->getCharacterIndex(), 1);
  // Straight on, just inside that wall: the front of the "I".
  float x = pp->getPoint()[0] - 0.3f;
  EXPECT_NEAR(pp->getPoint()[2], -0.5f, 1e-4);
  SoRayPickAction front(SbViewportRegion(100, 100));
  front.setRay(SbVec3f(x, -7, 10), SbVec3f(0, 0, -1));
  front.apply(root);
  pp = front.getPickedPoint();
  ASSERT_NE(pp, nullptr);
  d = static_cast<const SoTextDetail *>(pp->getDetail());
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->getPart(), SoText3::FRONT);
  EXPECT_EQ(d->getCharacterIndex(), 1);
  EXPECT_NEAR(pp->getPoint()[2], 0.0f, 1e-5);
}

TEST_F(Text3Test, CharacterPlacesBeforeAndAfterATraversal) {
  // The node is used without a scene around it; the reference keeps it alive through the action,
  // and the unref at the end releases it.
  SoText3 *text = new SoText3;
  text->ref();
  text->string.setValue("AB");
  // No traversal yet: no font, so nothing to measure.
  EXPECT_EQ(text->getCharacterOffset(0, 1), SbVec2f(0, 0));
  SoGetBoundingBoxAction bba(SbViewportRegion(100, 100));
  bba.apply(text);
  // The offset of "B" is the width taken up by "A". Character 0 starts its line at the origin, and
  // a line that does not exist also gives (0, 0).
  SbVec2f b = text->getCharacterOffset(0, 1);
  EXPECT_GT(b[0], 4.0f);
  EXPECT_LT(b[0], 10.0f);
  EXPECT_EQ(text->getCharacterOffset(0, 0), SbVec2f(0, 0));
  EXPECT_EQ(text->getCharacterOffset(5, 0), SbVec2f(0, 0));
  text->unref();
}

// ---- The outline font cache ------------------------------------------

// The cache in effect at a Callback node, referenced.
struct CacheProbe {
  // Both vectors get one entry per Callback node, in traversal order, so an index stands for a
  // place in the scene text. Whoever receives the probe must unref each cache.
  std::vector<SoOutlineFontCache *> caches;
  std::vector<float> tolerances;
};

// A Callback node calls its function for whichever action passes it; entries are added only for
// the callback action, so other traversals cannot shift the indices.
void probe(void *data, SoAction *action) {
  if (!action->isOfType(SoCallbackAction::getClassTypeId())) return;
  CacheProbe &p = *static_cast<CacheProbe *>(data);
  SoState *state = action->getState();
  p.caches.push_back(SoOutlineFontCache::getFont(state));
  p.tolerances.push_back(SoOutlineFontCache::computeTolerance(state, 10.0f));
}

// Scene text cannot name a C++ function, so the Callback nodes are searched for after reading and
// given probe() before the action runs. The caches returned outlive the scene through the
// references in the probe.
CacheProbe probeScene(const std::string &text) {
  CacheProbe p;
  SoSeparator *root = readScene("#VRML V1.0 ascii\n" + text);
  EXPECT_NE(root, nullptr);
  if (root == nullptr) return p;
  SoCallbackAction ca;
  std::vector<SoCallback *> callbacks;
  SoSearchAction sa;
  sa.setType(SoCallback::getClassTypeId());
  // Without this the search would stop at the first Callback node and the others would record
  // nothing.
  sa.setInterest(SoSearchAction::INTEREST_ALL);
  sa.apply(root);
  for (int i = 0; i < sa.getPaths().getLength(); i++)
    static_cast<SoCallback *>(sa.getPaths()[i]->getTail())->setCallback(probe, &p);
  ca.apply(root);
  root->unref();
  return p;
}

TEST_F(Text3Test, CachesAreSharedForEqualState) {
  // Each inner separator restores the state on leaving, so entries 2 to 5 each differ from entry 0
  // in a single setting. Entry 6 adds a crease angle to the state of entry 5.
  CacheProbe p = probeScene(
      "Separator { Callback {} Callback {} "
      "Separator { ShapeHints { creaseAngle 1 } Callback {} } "
      "Separator { Complexity { value 1 } Callback {} } "
      "Separator { Font { size 3 } Callback {} } "
      "Separator { ProfileCoordinate2 { point 0 0 } LinearProfile { index 0 } Callback {} "
      "  ShapeHints { creaseAngle 1 } Callback {} } }");
  ASSERT_EQ(p.caches.size(), 7u);
  for (SoOutlineFontCache *c : p.caches) ASSERT_NE(c, nullptr);
  EXPECT_EQ(p.caches[0], p.caches[1]);
  EXPECT_NE(p.caches[2], p.caches[0]);  // crease angle, with a two-point profile
  EXPECT_NE(p.caches[3], p.caches[0]);  // complexity
  EXPECT_NE(p.caches[4], p.caches[0]);  // size
  EXPECT_NE(p.caches[5], p.caches[0]);  // profile
  // A single profile point makes no walls, so there are no wall normals for the crease angle to
  // change and the cache can be shared.
  EXPECT_EQ(p.caches[6], p.caches[5]);  // crease angle, one-point profile
  EXPECT_EQ(p.caches[4]->getFontSize(), 3.0f);
  for (SoOutlineFontCache *c : p.caches) c->unref();
}

TEST_F(Text3Test, ComplexitySetsTheOutlineTolerance) {
  // One Callback after each setting, in the order of the wanted values. BOUNDING_BOX gives 20
  // although its value is 1.
  CacheProbe p = probeScene(
      "Separator { Complexity { type BOUNDING_BOX value 1 } Callback {} "
      "Complexity { type OBJECT_SPACE value 0.75 } Callback {} "
      "Complexity { value 1 } Callback {} Complexity { value 0.5 } Callback {} "
      "Complexity { value 0 } Callback {} Complexity { type SCREEN_SPACE value 0 } Callback {} "
      "OrthographicCamera { height 0.01 } Complexity { type SCREEN_SPACE value 1 } Callback {} }");
  ASSERT_EQ(p.tolerances.size(), 7u);
  // The last: text thousands of pixels tall would ask for less than 1,
  // the finest the font library takes.
  const float want[] = {20.0f, 10.5f, 1.0f, 20.0f, 250.0f, 250.0f, 1.0f};
  // Value 0.5 gives 20 and value 1 gives 1; 0.75 lies halfway between them, at (20 + 1) / 2 =
  // 10.5.
  for (int i = 0; i < 7; i++) EXPECT_FLOAT_EQ(p.tolerances[i], want[i]) << i;
  for (SoOutlineFontCache *c : p.caches) c->unref();
}

// Normals of a square corner: kept apart at a crease angle of 0.5, averaged
// above 90 degrees.
TEST(OutlineGeometry, SegmentNormalsFollowTheCreaseAngle) {
  // Two segments, rightwards then upwards. Each gets a normal for its start and one for its end,
  // so n needs 2 * (3 - 1) = 4 entries; the normal points to the right of the direction of travel.
  const SbVec2f open[3] = {SbVec2f(0, 0), SbVec2f(1, 0), SbVec2f(1, 1)};
  SbVec2f n[4];
  // The function takes the cosine of the crease angle. The two normals have a dot product of 0,
  // below cos(0.5) = 0.88, so the joint stays sharp.
  SoOutlineFontCache::figureSegmentNorms(n, 3, open, std::cos(0.5f), FALSE);
  EXPECT_EQ(n[0], SbVec2f(0, -1));
  EXPECT_EQ(n[1], SbVec2f(0, -1));
  EXPECT_EQ(n[2], SbVec2f(1, 0));
  EXPECT_EQ(n[3], SbVec2f(1, 0));
  // Now cos(1.6) is about -0.03, below the dot product of 0, so the joint is smoothed: (0, -1) +
  // (1, 0), scaled to length 1, is (0.71, -0.71). The free ends of an open line have no neighbour
  // and keep their own normals.
  SoOutlineFontCache::figureSegmentNorms(n, 3, open, std::cos(1.6f), FALSE);
  float h = std::sqrt(0.5f);
  EXPECT_NEAR(n[1][0], h, 1e-6);
  EXPECT_NEAR(n[1][1], -h, 1e-6);
  EXPECT_EQ(n[1], n[2]);
  EXPECT_EQ(n[0], SbVec2f(0, -1));
  EXPECT_EQ(n[3], SbVec2f(1, 0));
  // A closed square: every joint is a 90-degree turn.
  const SbVec2f square[4] = {SbVec2f(0, 0), SbVec2f(1, 0), SbVec2f(1, 1), SbVec2f(0, 1)};
  // Closing the square adds a fourth segment, hence 8 normals. The last one and the first meet at
  // the same corner and must agree, here the average of (-1, 0) and (0, -1).
  SbVec2f c[8];
  SoOutlineFontCache::figureSegmentNorms(c, 4, square, std::cos(2.0f), TRUE);
  EXPECT_EQ(c[7], c[0]);
  EXPECT_NEAR(c[0][0], -h, 1e-6);
  EXPECT_NEAR(c[0][1], -h, 1e-6);
}

TEST(OutlineGeometry, TextureCoordinatesMeasureArcLength) {
  const SbVec2f square[4] = {SbVec2f(0, 0), SbVec2f(2, 0), SbVec2f(2, 2), SbVec2f(0, 2)};
  // The closed outline needs one value more than it has points, because the first point is reached
  // again with a different coordinate.
  float open[4], closed[5];
  SoOutlineFontCache::figureSegmentTexCoords(open, 4, square, 2.0f, FALSE);
  // Each side is 2 long and lengths are divided by the given size of 2, so every side adds 1.
  const float wantOpen[] = {0, 1, 2, 3};
  for (int i = 0; i < 4; i++) EXPECT_FLOAT_EQ(open[i], wantOpen[i]);
  SoOutlineFontCache::figureSegmentTexCoords(closed, 4, square, 2.0f, TRUE);
  // For a closed outline the coordinate runs downwards, from the whole length 8 / 2 = 4 at the
  // first point to 0 on returning to it.
  const float wantClosed[] = {4, 3, 2, 1, 0};
  for (int i = 0; i < 5; i++) EXPECT_FLOAT_EQ(closed[i], wantClosed[i]);
}

TEST(OutlineGeometry, BevelPushesTheProfileOutward) {
  const SbVec2f profile[2] = {SbVec2f(0, 0), SbVec2f(1, 0.5f)};
  SbVec3f ring[2];
  // The profile is placed at the outline point (3, 4) and pushed along the average of the two
  // normals, scaled to length 1. Its second point, depth 1 and push 0.5, lands at 3 + 0.5 * 0.71 =
  // 3.35, 4.35 and z -1; the first has no push and stays on the outline.
  SoOutlineFontCache::fillBevel(ring, 2, profile, SbVec2f(3, 4), SbVec2f(1, 0), SbVec2f(0, 1));
  float h = std::sqrt(0.5f);
  EXPECT_EQ(ring[0], SbVec3f(3, 4, 0));
  EXPECT_NEAR(ring[1][0], 3 + 0.5f * h, 1e-6);
  EXPECT_NEAR(ring[1][1], 4 + 0.5f * h, 1e-6);
  EXPECT_FLOAT_EQ(ring[1][2], -1.0f);
}

}  // namespace
