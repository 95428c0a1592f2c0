// Triangle strip sets, quad meshes and point sets without a window:
// triangles with their face details, bindings, thinning, default normals,
// picks and coordinate ranges.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "ShapeTestNodes.h"
#include "SoComplexityElement.h"
#include "SoCoordinateElement.h"
#include "SoIndexedTriangleStripSet.h"
#include "SoInput.h"
#include "SoMaterialBindingElement.h"
#include "SoPickedPoint.h"
#include "SoPointSet.h"
#include "SoQuadMesh.h"
#include "SoTriangleStripSet.h"

namespace {

// Holds one reference on each group that scene() builds until the test ends, so a test can apply
// actions to the same shape through several groups without counting references itself.
class StripsTest : public ::testing::Test {
 protected:
  void SetUp() override { initShapeTests(); }
  void TearDown() override {
    for (SoNode *n : owned) n->unref();
  }
  // Returns nullptr both when reading fails and when it succeeds without yielding a node, so
  // callers need a single check. No reference is taken here; passing the node to scene() makes a
  // group hold it.
  SoNode *read(const std::string &text) {
    SoInput in;
    std::string file = "#VRML V1.0 ascii\n" + text;
    in.setBuffer(file.data(), file.size());
    SoNode *node = nullptr;
    if (!SoDB::read(&in, node) || node == nullptr) return nullptr;
    return node;
  }
  // A group: coordinates, a material binding and a complexity, then the shape.
  SoGroup *scene(const std::vector<SbVec3f> &coords, SoNode *shape, int32_t binding = 0, float complexity = 0.5f) {
    SoGroup *g = new SoGroup;
    g->ref();
    owned.push_back(g);
    // The lambda keeps this pointer, not a copy of the points, and uses it on every traversal. The
    // caller's vector must therefore outlive each apply() on the group, and a temporary must not
    // be passed and traversed later.
    const std::vector<SbVec3f> *c = &coords;
    // The state node has to be added before the shape: children are traversed in order, so the
    // elements are set by the time the shape reads them.
    g->addChild(new StateNode([c, binding, complexity](SoState *s, SoNode *n) {
      SoCoordinateElement::set3(s, n, int32_t(c->size()), c->data());
      SoMaterialBindingElement::set(s, n, binding);
      SoComplexityElement::set(s, n, complexity);
    }));
    g->addChild(shape);
    return g;
  }
  std::vector<SoNode *> owned;
};

// A zigzag in the z = 0 plane: point i at (i / 2, i % 2).
std::vector<SbVec3f> zigzag(int n) {
  std::vector<SbVec3f> c;
  // For n = 4 this gives (0,0), (0,1), (1,0), (1,1). Three consecutive points form a triangle of
  // area 1/2, and the turning direction alternates from one such triple to the next.
  for (int i = 0; i < n; i++) c.emplace_back(float(i / 2), float(i % 2), 0.0f);
  return c;
}

// Gives one (face index, part index) pair per triangle, in the order the callbacks arrive, read
// from the detail of the first vertex. The cast is unchecked, so the scene's shapes must attach
// face details.
std::vector<std::pair<long, long>> faceAndPart(SoNode *root) {
  std::vector<std::pair<long, long>> out;
  SoCallbackAction ca;
  ca.addTriangleCallback(
      SoShape::getClassTypeId(),
      [](void *data, SoCallbackAction *, const SoPrimitiveVertex *v, const SoPrimitiveVertex *,
         const SoPrimitiveVertex *) {
        auto *fd = static_cast<const SoFaceDetail *>(v->getDetail());
        static_cast<std::vector<std::pair<long, long>> *>(data)->push_back({fd->getFaceIndex(), fd->getPartIndex()});
      },
      &out);
  ca.apply(root);
  return out;
}

TEST_F(StripsTest, IndexedStripsNumberTheirTrianglesAndTakeTheirValues) {
  std::vector<SbVec3f> coords = zigzag(8);
  SoNode *strips = read("IndexedTriangleStripSet { coordIndex [0,1,2,3,-1,4,5,6] }");
  ASSERT_NE(strips, nullptr);
  // Strip 0,1,2,3 makes faces 0 and 1 of part 0, and strip 4,5,6 makes face 2 of part 1. The face
  // number runs on across strips instead of restarting.
  EXPECT_EQ(faceAndPart(scene(coords, strips)), (std::vector<std::pair<long, long>>{{0, 0}, {1, 0}, {2, 1}}));
  auto perFace = collectTriangles(scene(coords, strips, SoMaterialBindingElement::PER_FACE));
  ASSERT_EQ(perFace.size(), 3u);
  for (int k = 0; k < 3; k++) EXPECT_EQ(perFace[1].material[k], 1);
  auto perPart = collectTriangles(scene(coords, strips, SoMaterialBindingElement::PER_PART));
  ASSERT_EQ(perPart.size(), 3u);
  // Triangle 1 had material 1 per face, but it still belongs to the first strip, so per part it
  // has material 0.
  EXPECT_EQ(perPart[1].material[0], 0);
  EXPECT_EQ(perPart[2].material[0], 1);
  // Every triangle keeps the first one's orientation.
  float first = (perPart[0].p[1] - perPart[0].p[0]).cross(perPart[0].p[2] - perPart[0].p[0])[2];
  // The z component is twice the signed area, so a positive product means same direction and not
  // degenerate. Taken in plain index order, 0,1,2 gives -1 and 1,2,3 gives +1, so the second
  // triangle passes only if its vertices are reordered.
  for (const Tri &t : perPart) EXPECT_GT((t.p[1] - t.p[0]).cross(t.p[2] - t.p[0])[2] * first, 0.0f);
  // A strip of two indices makes nothing but keeps the numbering.
  SoNode *shortStrip = read("IndexedTriangleStripSet { coordIndex [0,1,-1,2,3,4] }");
  // The lone triangle is face 0, since the short strip used up no face number, but part 1, since
  // it did use up a part number.
  EXPECT_EQ(faceAndPart(scene(coords, shortStrip)), (std::vector<std::pair<long, long>>{{0, 1}}));
}

TEST_F(StripsTest, PlainStripsUseConsecutiveCoordinates) {
  std::vector<SbVec3f> coords = zigzag(8);
  // The strips take coordinates 1 to 4 and 5 to 7. Coordinate 0 stays unused, and the second strip
  // starts at 1 + 4 = 5 without sharing a point with the first.
  SoNode *strips = read("TriangleStripSet { startIndex 1 numVertices [4,3] }");
  ASSERT_NE(strips, nullptr);
  auto tris = collectTriangles(scene(coords, strips, SoMaterialBindingElement::PER_VERTEX));
  ASSERT_EQ(tris.size(), 3u);
  std::vector<long> firsts;
  for (const Tri &t : tris) firsts.push_back(t.coordIndices[0]);
  EXPECT_EQ(tris[0].material[0], 1) << "per-vertex materials start at the start index";
  for (const Tri &t : tris)
    for (long c : t.coordIndices) EXPECT_TRUE(c >= 1 && c <= 7);
  for (long c : tris[2].coordIndices) EXPECT_GE(c, 5);
  // A pick on the first triangle of the second strip: coordinates 5, 6, 7.
  SbVec3f centre = (coords[5] + coords[6] + coords[7]) / 3.0f;
  SoRayPickAction rp(SbViewportRegion(100, 100));
  // The centroid lies strictly inside the triangle, so the hit cannot fall on an edge shared with
  // a neighbour.
  rp.setRay(centre + SbVec3f(0, 0, 5), SbVec3f(0, 0, -1));
  rp.apply(scene(coords, strips));
  ASSERT_NE(rp.getPickedPoint(), nullptr);
  auto *fd = static_cast<const SoFaceDetail *>(rp.getPickedPoint()->getDetail());
  ASSERT_NE(fd, nullptr);
  EXPECT_EQ(fd->getPartIndex(), 1);
  EXPECT_EQ(fd->getFaceIndex(), 2);
}

TEST_F(StripsTest, FortyStripsThinOutAtComplexityZero) {
  std::vector<SbVec3f> coords = zigzag(120);
  std::string counts;
  for (int i = 0; i < 40; i++) counts += "3,";
  SoNode *strips = read("TriangleStripSet { numVertices [" + counts + "] }");
  ASSERT_NE(strips, nullptr);
  std::vector<long> parts;
  for (auto fp : faceAndPart(scene(coords, strips, 0, 0.0f))) parts.push_back(fp.second);
  // Each strip has one triangle, so the list names the strips drawn. The part index remains the
  // strip's position among all forty, not its rank among those kept.
  EXPECT_EQ(parts, (std::vector<long>{0, 1, 10, 20, 30}));
}

TEST_F(StripsTest, ShortIndexedStripsStillTakeAThinningStep) {
  // Forty strips, the second of two indices only: it is not drawn, but it
  // takes its step, so the strips kept are those of forty full ones.
  std::vector<SbVec3f> coords = zigzag(3);
  std::string indices = "0,1,2,-1,0,1,-1,";
  // Starts at 2 because the line above already holds strips 0 and 1. All strips reuse coordinates
  // 0 to 2, so only the part index tells them apart.
  for (int i = 2; i < 40; i++) indices += "0,1,2,-1,";
  SoNode *strips = read("IndexedTriangleStripSet { coordIndex [" + indices + "] }");
  ASSERT_NE(strips, nullptr);
  std::vector<long> parts;
  for (auto fp : faceAndPart(scene(coords, strips, 0, 0.0f))) parts.push_back(fp.second);
  EXPECT_EQ(parts, (std::vector<long>{0, 9, 19, 29, 39}));
}

TEST_F(StripsTest, QuadMeshTrianglesPicksAndSeamNormals) {
  std::vector<SbVec3f> coords;
  for (int i = 0; i < 3; i++) coords.emplace_back(100, 100, 100);  // before startIndex
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 4; c++) coords.emplace_back(float(c), float(r), 0.0f);
  SoNode *mesh = read("QuadMesh { startIndex 3 verticesPerColumn 3 verticesPerRow 4 }");
  ASSERT_NE(mesh, nullptr);
  // Three rows of four points make 2 x 3 = 6 quads of two triangles each.
  EXPECT_EQ(collectTriangles(scene(coords, mesh)).size(), 12u);
  SoRayPickAction rp(SbViewportRegion(100, 100));
  // The point is in column 2 and row 1, hence face 1 * 3 + 2 = 5 and part 1. Inside that quad it
  // sits at (0.3, 0.6), off both diagonals, so the hit is clear whichever way the quad is split.
  rp.setRay(SbVec3f(2.3f, 1.6f, 5), SbVec3f(0, 0, -1));
  rp.apply(scene(coords, mesh));
  ASSERT_NE(rp.getPickedPoint(), nullptr);
  auto *fd = static_cast<const SoFaceDetail *>(rp.getPickedPoint()->getDetail());
  ASSERT_NE(fd, nullptr);
  EXPECT_EQ(fd->getFaceIndex(), 5);
  EXPECT_EQ(fd->getPartIndex(), 1);
  ASSERT_EQ(fd->getNumPoints(), 4);
  // Row r, column c is coordinate 3 + 4r + c. The detail goes round the whole quad, from (row 1,
  // column 2) through row 2 and back to (row 1, column 3), though a single triangle was hit.
  const long corners[4] = {3 + 6, 3 + 10, 3 + 11, 3 + 7};
  for (int k = 0; k < 4; k++) EXPECT_EQ(fd->getPoint(k)->getCoordinateIndex(), corners[k]);

  // A tube: the first and last columns coincide, so the normals on both
  // sides of the seam are equal.
  std::vector<SbVec3f> tube;
  const int cols = 9;
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < cols; c++) {
      // The modulo gives column 8 the angle of column 0 exactly. Computing a full turn instead
      // would leave rounding differences between the two seam columns.
      float a = float(c % (cols - 1)) * float(2 * M_PI / (cols - 1));
      tube.emplace_back(std::cos(a), float(r), std::sin(a));
    }
  SoNode *tubeMesh = read("QuadMesh { verticesPerColumn 3 verticesPerRow 9 }");
  // Keyed by column and row, so the two seam copies stay separate entries although their positions
  // are equal.
  std::map<std::pair<int, int>, SbVec3f> normalAt;
  for (const Tri &t : collectTriangles(scene(tube, tubeMesh)))
    for (int k = 0; k < 3; k++)
      // The face detail lists the strip's points in its own order: find
      // the one at this vertex (a triangle never holds both seam copies).
      for (long ci : t.coordIndices)
        if (tube[size_t(ci)] == t.p[k]) normalAt[{int(ci % cols), int(ci / cols)}] = t.n[k];
  for (int r = 0; r < 3; r++) {
    // Checked before the lookups below, because operator[] would insert a default entry for a
    // missing vertex.
    ASSERT_TRUE(normalAt.count({0, r}) && normalAt.count({cols - 1, r}));
    const SbVec3f left = normalAt[std::make_pair(0, r)], right = normalAt[std::make_pair(cols - 1, r)];
    for (int a = 0; a < 3; a++) EXPECT_NEAR(left[a], right[a], 1e-5f) << r;
    // Two zero normals would also compare equal, so the length is checked too.
    EXPECT_NEAR(left.length(), 1.0f, 1e-5f);
  }
}

struct Pt {
  SbVec3f p, n;
  int material;
  long coord;
};

// Copies each point's values during the callback, so the result outlives the action. The cast
// needs shapes that attach point details.
std::vector<Pt> collectPoints(SoNode *root) {
  std::vector<Pt> pts;
  SoCallbackAction ca;
  ca.addPointCallback(
      SoShape::getClassTypeId(),
      [](void *data, SoCallbackAction *, const SoPrimitiveVertex *v) {
        static_cast<std::vector<Pt> *>(data)->push_back(
            {v->getPoint(), v->getNormal(), v->getMaterialIndex(),
             static_cast<const SoPointDetail *>(v->getDetail())->getCoordinateIndex()});
      },
      &pts);
  ca.apply(root);
  return pts;
}

TEST_F(StripsTest, PointSets) {
  std::vector<SbVec3f> ten = zigzag(10);
  SoNode *points = read("PointSet { startIndex 2 }");
  ASSERT_NE(points, nullptr);
  auto pts = collectPoints(scene(ten, points, SoMaterialBindingElement::PER_VERTEX));
  // With no numPoints given, the set runs to the last coordinate: 10 - 2 = 8 points.
  ASSERT_EQ(pts.size(), 8u);
  for (size_t i = 0; i < pts.size(); i++) {
    EXPECT_EQ(pts[i].coord, long(i + 2));
    EXPECT_EQ(pts[i].material, int(i + 2));
    EXPECT_EQ(pts[i].p, ten[i + 2]);
    EXPECT_EQ(pts[i].n, SbVec3f(0, 0, 1)) << "no normals in the state: the default one";
  }
  std::vector<SbVec3f> hundred = zigzag(100);
  std::vector<long> kept;
  for (const Pt &p : collectPoints(scene(hundred, read("PointSet { }"), 0, 0.0f))) kept.push_back(p.coord);
  // At complexity 0 eleven of the hundred points remain, still reported under their original
  // coordinate indices.
  EXPECT_EQ(kept, (std::vector<long>{0, 1, 10, 20, 30, 40, 50, 60, 70, 80, 90}));
}

TEST_F(StripsTest, RangesPastTheCoordinatesReadNone) {
  std::vector<SbVec3f> sixteen = zigzag(16), six = zigzag(6);
  struct Case {
    const char *text;
    const std::vector<SbVec3f> *coords;
  };
  // The requests are a million points from sixteen, a negative count, a negative strip length
  // between valid ones, 4 + 2147483647, which exceeds a 32-bit int, an index of 60 among six
  // points, and 3 + 100 points from six.
  const Case cases[] = {
      {"QuadMesh { verticesPerColumn 1000 verticesPerRow 1000 }", &sixteen},
      {"QuadMesh { verticesPerColumn -3 verticesPerRow 4 }", &sixteen},
      {"TriangleStripSet { numVertices [5, -1, 4] }", &six},
      {"TriangleStripSet { startIndex 4 numVertices [2147483647] }", &six},
      {"IndexedTriangleStripSet { coordIndex [0, 1, 2, 60, -1, 1, 2, 3] }", &six},
      {"PointSet { startIndex 3 numPoints 100 }", &six},
  };
  for (const Case &c : cases) {
    SoNode *shape = read(c.text);
    ASSERT_NE(shape, nullptr) << c.text;
    SoGroup *root = scene(*c.coords, shape);
    // How many triangles or points come out is left open; the rule is that each reported index
    // stays below the coordinate count.
    for (const Tri &t : collectTriangles(root))
      for (long ci : t.coordIndices) EXPECT_LT(ci, long(c.coords->size())) << c.text;
    for (const Pt &p : collectPoints(root)) EXPECT_LT(p.coord, long(c.coords->size())) << c.text;
    SoRayPickAction rp(SbViewportRegion(100, 100));
    // The ray passes through the zigzag's first triangle, (0,0), (0,1), (1,0). The pick and
    // bounding box results are not compared with anything; both actions run so that their
    // traversals also meet these ranges.
    rp.setRay(SbVec3f(0.3f, 0.3f, 5), SbVec3f(0, 0, -1));
    rp.setPickAll(TRUE);
    rp.apply(root);
    SoGetBoundingBoxAction bb(SbViewportRegion(100, 100));
    bb.apply(root);
  }
}

}  // namespace
