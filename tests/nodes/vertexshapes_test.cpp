// Face and line sets without a window: value bindings, decimation,
// default normals, segments with line details, and index safety.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "ShapeTestNodes.h"
#include "SoComplexityElement.h"
#include "SoCoordinate3.h"
#include "SoCoordinateElement.h"
#include "SoCreaseAngleElement.h"
#include "SoFaceSet.h"
#include "SoIndexedFaceSet.h"
#include "SoIndexedLineSet.h"
#include "SoInput.h"
#include "SoLineDetail.h"
#include "SoLineSet.h"
#include "SoMaterialBindingElement.h"
#include "SoNormalBindingElement.h"
#include "SoNormalElement.h"
#include "SoPickedPoint.h"
#include "SoShapeHints.h"

namespace {

// Groups made by under() hold one reference each, listed in owned and given back in TearDown. A
// shape lives through the groups it was added to, so a test never unrefs it itself.
class VertexShapesTest : public ::testing::Test {
 protected:
  void SetUp() override { initShapeTests(); }
  void TearDown() override {
    for (SoNode *n : owned) n->unref();
  }
  // Returns the node without taking a reference, or null when the read fails or yields no node.
  // The header is put in front here, so callers pass only the node text. The string file has to
  // live through the read, because the input is given a pointer into it.
  SoNode *read(const std::string &text) {
    SoInput in;
    std::string file = "#VRML V1.0 ascii\n" + text;
    in.setBuffer(file.data(), file.size());
    SoNode *node = nullptr;
    if (!SoDB::read(&in, node) || node == nullptr) return nullptr;
    return node;
  }
  // A group: a state node running f, then the shape.
  SoGroup *under(std::function<void(SoState *, SoNode *)> f, SoNode *shape) {
    SoGroup *g = new SoGroup;
    g->ref();
    owned.push_back(g);
    // The state node has to come before the shape: children are traversed in order, and the
    // elements f sets must be in place when the shape is reached.
    g->addChild(new StateNode(std::move(f)));
    g->addChild(shape);
    return g;
  }
  std::vector<SoNode *> owned;
};

// Index 0 is the segment's first vertex for p and material. For coord it is the line detail's
// point 0, which need not be the same end.
struct Segment {
  SbVec3f p[2];
  int material[2];
  long line, part;
  long coord[2];
};

// The callback is a plain function without captures, so the result vector travels through the data
// pointer. Line, part and coordinates are read from the first vertex's detail, which must be a
// SoLineDetail describing the whole segment.
std::vector<Segment> collectSegments(SoNode *root) {
  std::vector<Segment> segs;
  SoCallbackAction ca;
  ca.addLineSegmentCallback(
      SoShape::getClassTypeId(),
      [](void *data, SoCallbackAction *, const SoPrimitiveVertex *v1, const SoPrimitiveVertex *v2) {
        Segment s{};
        s.p[0] = v1->getPoint();
        s.p[1] = v2->getPoint();
        s.material[0] = v1->getMaterialIndex();
        s.material[1] = v2->getMaterialIndex();
        auto *ld = static_cast<const SoLineDetail *>(v1->getDetail());
        s.line = ld->getLineIndex();
        s.part = ld->getPartIndex();
        s.coord[0] = ld->getPoint0()->getCoordinateIndex();
        s.coord[1] = ld->getPoint1()->getCoordinateIndex();
        static_cast<std::vector<Segment> *>(data)->push_back(s);
      },
      &segs);
  ca.apply(root);
  return segs;
}

// Coordinates x = i (0 <= i < count), y and z as given.
std::vector<SbVec3f> &lineCoords(int count) {
  // The vector is static, so the returned reference stays valid after the call, but the next call
  // refills the same storage. A count of 3 gives the zigzag (0,0,0), (1,1,0), (2,0,0).
  static std::vector<SbVec3f> coords;
  coords.clear();
  for (int i = 0; i < count; i++) coords.emplace_back(float(i), float(i % 2), 0.0f);
  return coords;
}

TEST_F(VertexShapesTest, FortyTrianglesThinOutAtLowComplexityUnlessFacesAreKept) {
  // Triangle k lies in the plane z = -k, so a ray along -z meets all.
  static std::vector<SbVec3f> coords;
  // A static vector needs no capture in the state lambdas and outlives the groups kept until
  // TearDown. It also keeps its contents between runs of the test, hence the clear.
  coords.clear();
  std::string indices, counts;
  for (int k = 0; k < 40; k++) {
    coords.emplace_back(0.0f, 0.0f, float(-k));
    coords.emplace_back(1.0f, 0.0f, float(-k));
    coords.emplace_back(0.0f, 1.0f, float(-k));
    // For k = 2 this adds "6,7,8,-1,", so face k owns the coordinates 3k to 3k + 2 and shares none
    // with another face.
    indices += std::to_string(3 * k) + "," + std::to_string(3 * k + 1) + "," + std::to_string(3 * k + 2) + ",-1,";
    counts += "3,";
  }
  struct Case {
    const char *name;
    SoNode *shape;
    // The face indices left at complexity 0, five of the forty. They keep their numbers from the
    // full set, and the indexed and plain shapes keep different ones.
    std::vector<long> atZero;
  };
  const Case cases[] = {
      {"indexed", read("IndexedFaceSet { coordIndex [" + indices + "] }"), {0, 9, 19, 29, 39}},
      {"plain", read("FaceSet { numVertices [" + counts + "] }"), {0, 1, 10, 20, 30}},
  };
  // A part that keeps its faces (a world drawn at lower detail for speed)
  // draws them all at complexity 0 too.
  struct Level {
    float complexity;
    bool keepFaces;
  };
  const Level levels[] = {{0.0f, false}, {0.0f, true}, {0.5f, false}};
  for (const Case &c : cases) {
    ASSERT_NE(c.shape, nullptr) << c.name;
    for (const Level &level : levels) {
      // The same shape goes under a new group for each level. The earlier groups stay referenced
      // in owned, so the shape survives from one level to the next.
      SoGroup *root = under(
          [level](SoState *s, SoNode *n) {
            SoCoordinateElement::set3(s, n, int32_t(coords.size()), coords.data());
            if (level.keepFaces) SoComplexityElement::keepFaces(s, n);
            SoComplexityElement::set(s, n, level.complexity);
          },
          c.shape);
      std::vector<long> faces;
      for (const Tri &t : collectTriangles(root)) faces.push_back(t.faceIndex);
      // Only this level thins. Complexity 0.5, and 0 with faces kept, must both give all 40.
      if (level.complexity == 0.0f && !level.keepFaces) {
        EXPECT_EQ(faces, c.atZero) << c.name;
        // Picking never thins.
        SoRayPickAction rp(SbViewportRegion(100, 100));
        // The point (0.2, 0.2) lies inside every triangle, as 0.2 + 0.2 is less than 1. The ray
        // starts at z = 10 and meets z = 0 first and z = -39 last, so the picks, sorted nearest
        // first, have pick i on face i.
        rp.setRay(SbVec3f(0.2f, 0.2f, 10), SbVec3f(0, 0, -1));
        rp.setPickAll(TRUE);
        rp.apply(root);
        ASSERT_EQ(rp.getPickedPointList().getLength(), 40) << c.name;
        for (int i = 0; i < 40; i++) {
          auto *fd = static_cast<const SoFaceDetail *>(rp.getPickedPoint(i)->getDetail());
          ASSERT_NE(fd, nullptr);
          EXPECT_EQ(fd->getFaceIndex(), i) << c.name;
          ASSERT_EQ(fd->getNumPoints(), 3);
          EXPECT_EQ(fd->getPoint(1)->getCoordinateIndex(), 3 * i + 1) << c.name;
        }
      } else {
        EXPECT_EQ(faces.size(), 40u) << c.name << " at " << level.complexity << (level.keepFaces ? ", faces kept" : "");
      }
    }
  }
}

TEST_F(VertexShapesTest, PerFaceAndPerVertexMaterials) {
  // Two rows of three points, 0 to 2 below and 3 to 5 above. The faces 0,1,4,3 and 1,2,5,4 are
  // unit squares sharing the edge from 1 to 4.
  static const SbVec3f quad[6] = {{-1, -.5f, 0}, {0, -.5f, 0}, {1, -.5f, 0}, {-1, .5f, 0}, {0, .5f, 0}, {1, .5f, 0}};
  struct Case {
    const char *text;
    int32_t binding;
    // The material of the first vertex of each triangle, in drawing order. A square gives two
    // triangles, so two faces give four entries: materialIndex [5, 7] becomes 5, 5, 7, 7. In the
    // last case the face starts at coordinate 2 and its first material is 2 as well, so the
    // material follows the coordinate and does not restart at 0.
    std::vector<int> firstVertexMaterials;
  };
  const Case cases[] = {
      {"IndexedFaceSet { coordIndex [0,1,4,3,-1,1,2,5,4] }", SoMaterialBindingElement::PER_FACE, {0, 0, 1, 1}},
      {"IndexedFaceSet { coordIndex [0,1,4,3,-1,1,2,5,4] materialIndex [5, 7] }",
       SoMaterialBindingElement::PER_FACE_INDEXED,
       {5, 5, 7, 7}},
      // materialIndex [-1] takes the materials through coordIndex.
      {"IndexedFaceSet { coordIndex [0,1,4,3,-1,1,2,5,4] }",
       SoMaterialBindingElement::PER_VERTEX_INDEXED,
       {0, 0, 1, 1}},
      {"FaceSet { startIndex 2 numVertices [3] }", SoMaterialBindingElement::PER_VERTEX, {2}},
  };
  for (const Case &c : cases) {
    SoNode *shape = read(c.text);
    ASSERT_NE(shape, nullptr) << c.text;
    auto tris = collectTriangles(under(
        [&c](SoState *s, SoNode *n) {
          SoCoordinateElement::set3(s, n, 6, quad);
          SoMaterialBindingElement::set(s, n, c.binding);
        },
        shape));
    std::vector<int> got;
    for (const Tri &t : tris) got.push_back(t.material[0]);
    EXPECT_EQ(got, c.firstVertexMaterials) << c.text;
  }
}

TEST_F(VertexShapesTest, DefaultNormalsAreGeneratedOrTakenThroughTheIndices) {
  static const SbVec3f corners[8] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                     {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
  // Six squares wound so that their normals point outwards. The last one has no closing -1, so the
  // end of the list has to close it.
  const std::string cube = "coordIndex [0,3,2,1,-1, 4,5,6,7,-1, 0,1,5,4,-1, 2,3,7,6,-1, 0,4,7,3,-1, 1,2,6,5]";
  // No normals in the state: generated, and at crease angle 0.5 the cube's
  // faces stay flat.
  SoNode *generated = read("IndexedFaceSet { " + cube + " }");
  ASSERT_NE(generated, nullptr);
  auto tris = collectTriangles(under(
      [](SoState *s, SoNode *n) {
        SoCoordinateElement::set3(s, n, 8, corners);
        // Neighbouring faces of the cube meet at a normal angle of about 1.57, well above 0.5, so
        // no normal is averaged across an edge.
        SoCreaseAngleElement::set(s, n, 0.5f);
      },
      generated));
  ASSERT_EQ(tris.size(), 12u);
  for (const Tri &t : tris) {
    // The cross product follows the vertex order, so the comparison checks the sign of the
    // generated normals as well as their axis.
    SbVec3f face = (t.p[1] - t.p[0]).cross(t.p[2] - t.p[0]);
    face.normalize();
    for (int k = 0; k < 3; k++)
      for (int a = 0; a < 3; a++) EXPECT_NEAR(t.n[k][a], face[a], 1e-5f);
  }
  // Enough normals: through normalIndex, or coordIndex when it is [-1].
  static SbVec3f normals[8];
  // The x value makes each normal tell its own index. Most are not of unit length, and the exact
  // comparison below needs them to arrive unchanged.
  for (int i = 0; i < 8; i++) normals[i] = SbVec3f(float(i), 0, 1);
  struct Case {
    std::string text;
    int shift;  // normal of coordinate c is c + shift (mod 8)
  };
  std::string shifted = "normalIndex [";
  const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 4, 7, 3}, {1, 2, 6, 5}};
  for (auto &f : faces) {
    // The first face 0,3,2,1 becomes "1,4,3,2,-1,", and index 7 wraps round to 0. Every normal
    // index then differs from the coordinate index beside it, so mixing up the two lists would
    // show.
    for (int c : f) shifted += std::to_string((c + 1) % 8) + ",";
    shifted += "-1,";
  }
  shifted += "]";
  const Case cases[] = {{"IndexedFaceSet { " + cube + " }", 0}, {"IndexedFaceSet { " + cube + " " + shifted + " }", 1}};
  for (const Case &c : cases) {
    SoNode *shape = read(c.text);
    ASSERT_NE(shape, nullptr);
    for (const Tri &t : collectTriangles(under(
             [](SoState *s, SoNode *n) {
               SoCoordinateElement::set3(s, n, 8, corners);
               SoNormalElement::set(s, n, 8, normals);
             },
             shape)))
      for (int k = 0; k < 3; k++) {
        long coord = t.coordIndices[size_t(k)];
        // With shift 1, coordinate 7 expects normal 0; with shift 0 it expects normal 7.
        EXPECT_EQ(t.n[k], normals[(coord + c.shift) % 8]) << c.text;
      }
  }
}

// A face set keeps its generated normals between traversals, and a change
// of its coordinates, its crease angle or its faces is seen by the next
// one: the normals its triangles carry are those of a fresh copy of the
// scene every time.
TEST_F(VertexShapesTest, KeptNormalsFollowEveryChangeOfWhatTheyAreMadeFrom) {
  const std::string text =
      "Separator { ShapeHints { creaseAngle 0.5 }\n"
      "  Coordinate3 { point [ 0 0 0, 1 0 0, 1 1 0.2, 0 1 0, 2 0 0.4, 2 1 0 ] }\n"
      "  IndexedFaceSet { coordIndex [ 0, 1, 2, 3, -1, 1, 4, 5, 2, -1 ] } }\n";
  // Each call parses the text anew, so the scenes share no nodes and no kept normals. The
  // reference taken here is given back in TearDown.
  const auto scene = [&]() {
    SoNode *root = read(text);
    EXPECT_NE(root, nullptr);
    root->ref();
    owned.push_back(root);
    return static_cast<SoGroup *>(root);
  };
  // Children are addressed by their place in the text: 0 is the ShapeHints, 1 the Coordinate3, 2
  // the face set. Reordering the text would make these casts wrong. Step 0 changes nothing and
  // gives the starting state.
  const auto change = [](SoGroup *r, int step) {
    switch (step) {
      case 1:
        // Point 2 belongs to both faces, so raising it from z = 0.2 to 0.9 affects the normals of
        // both.
        static_cast<SoCoordinate3 *>(r->getChild(1))->point.set1Value(2, SbVec3f(1, 1, 0.9f));
        break;
      case 2:
        static_cast<SoShapeHints *>(r->getChild(0))->creaseAngle = 1.5f;
        break;
      case 3:
        static_cast<SoIndexedFaceSet *>(r->getChild(2))->coordIndex.set1Value(6, 4);
        break;
      default:
        break;
    }
  };
  const auto normalsOf = [](SoNode *root) {
    std::vector<SbVec3f> normals;
    for (const Tri &t : collectTriangles(root)) normals.insert(normals.end(), t.n, t.n + 3);
    return normals;
  };
  SoGroup *root = scene();
  for (int step = 0; step <= 3; step++) {
    SCOPED_TRACE(step);
    change(root, step);
    SoGroup *fresh = scene();
    // root collects one change per step, so the new scene has to repeat all of them so far: at
    // step 2 it gets changes 1 and 2.
    for (int s = 1; s <= step; s++) change(fresh, s);
    // root is traversed twice on purpose of the comparison: first must reflect the change just
    // made, and again must give the same normals with nothing changed in between.
    const std::vector<SbVec3f> want = normalsOf(fresh), first = normalsOf(root), again = normalsOf(root);
    ASSERT_FALSE(want.empty());
    ASSERT_EQ(first.size(), want.size());
    ASSERT_EQ(again.size(), want.size());
    // The normals must agree bit for bit, not just within a tolerance. The size checks above keep
    // memcmp inside all three vectors.
    EXPECT_EQ(memcmp(first.data(), want.data(), want.size() * sizeof(SbVec3f)), 0);
    EXPECT_EQ(memcmp(again.data(), want.data(), want.size() * sizeof(SbVec3f)), 0);
  }
}

TEST_F(VertexShapesTest, LineSetsMakeSegmentsWithLineDetails) {
  std::vector<SbVec3f> &coords = lineCoords(6);
  struct Case {
    const char *text;
    std::vector<std::vector<long>> segments;  // line, part, coord 0, coord 1, material
  };
  const Case cases[] = {
      {"IndexedLineSet { coordIndex [0,1,2,-1,3,4] }", {{0, 0, 0, 1, 0}, {0, 1, 1, 2, 1}, {1, 2, 3, 4, 2}}},
      {"LineSet { startIndex 1 numVertices [3,2] }", {{0, 0, 1, 2, 0}, {0, 1, 2, 3, 1}, {1, 2, 4, 5, 2}}},
      // A polyline of one index and an empty one make no segment but count.
      {"IndexedLineSet { coordIndex [0,-1,-1,1,2] }", {{2, 0, 1, 2, 0}}},
  };
  for (const Case &c : cases) {
    SoNode *shape = read(c.text);
    ASSERT_NE(shape, nullptr) << c.text;
    auto segs = collectSegments(under(
        [&coords](SoState *s, SoNode *n) {
          SoCoordinateElement::set3(s, n, int32_t(coords.size()), coords.data());
          SoMaterialBindingElement::set(s, n, SoMaterialBindingElement::PER_PART);
        },
        shape));
    ASSERT_EQ(segs.size(), c.segments.size()) << c.text;
    for (size_t i = 0; i < segs.size(); i++) {
      const auto &e = c.segments[i];
      EXPECT_EQ(segs[i].line, e[0]) << c.text << " " << i;
      EXPECT_EQ(segs[i].part, e[1]) << c.text << " " << i;
      // The line detail keeps an even vertex as point 0, an odd one as 1.
      EXPECT_EQ(std::min(segs[i].coord[0], segs[i].coord[1]), e[2]) << c.text << " " << i;
      EXPECT_EQ(std::max(segs[i].coord[0], segs[i].coord[1]), e[3]) << c.text << " " << i;
      // The sorted coordinates above lose the direction, so this checks that the segment really
      // starts at its first coordinate.
      EXPECT_EQ(segs[i].p[0], coords[size_t(e[2])]) << c.text << " " << i;
      EXPECT_EQ(segs[i].material[0], e[4]) << c.text << " " << i;
      EXPECT_EQ(segs[i].material[1], e[4]) << c.text << " " << i;
    }
  }
}

TEST_F(VertexShapesTest, IndicesOutsideTheElementsAreLeftOut) {
  static const SbVec3f three[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  static const SbVec3f oneNormal[1] = {{0, 0, 1}};
  // One state for all shapes in this test: three coordinates and a single normal, so the only
  // valid indices are 0 to 2 and 0.
  auto state = [](SoState *s, SoNode *n) {
    SoCoordinateElement::set3(s, n, 3, three);
    SoNormalElement::set(s, n, 1, oneNormal);
    SoNormalBindingElement::set(s, n, SoNormalBindingElement::PER_VERTEX_INDEXED);
  };
  // Face 0 names coordinate 99 and is dropped whole. Face 1 is valid except for the normal index
  // 7, and it keeps its number 1 although it is the only face drawn.
  SoNode *ifs = read("IndexedFaceSet { coordIndex [0,99,1,-1,0,1,2] normalIndex [0,0,0,-1,0,7,0] }");
  ASSERT_NE(ifs, nullptr);
  SoGroup *root = under(state, ifs);
  auto tris = collectTriangles(root);
  ASSERT_EQ(tris.size(), 1u);
  EXPECT_EQ(tris[0].faceIndex, 1);
  EXPECT_EQ(tris[0].n[1], oneNormal[0]) << "a normal index past the element takes its last normal";
  SoGetBoundingBoxAction bb(SbViewportRegion(100, 100));
  bb.apply(root);
  // Only the valid coordinates may extend the box, which gives the corner (1, 1, 0).
  EXPECT_EQ(bb.getBoundingBox().getMax(), SbVec3f(1, 1, 0));
  SoRayPickAction rp(SbViewportRegion(100, 100));
  rp.setRay(SbVec3f(0.2f, 0.2f, 10), SbVec3f(0, 0, -1));
  rp.setPickAll(TRUE);
  rp.apply(root);
  ASSERT_EQ(rp.getPickedPointList().getLength(), 1);
  EXPECT_EQ(static_cast<const SoFaceDetail *>(rp.getPickedPoint()->getDetail())->getFaceIndex(), 1);

  // Counts reaching past the coordinates read none of them.
  for (const char *text : {"FaceSet { numVertices [2, -1, 3] }", "FaceSet { numVertices [2147483647, 2147483647] }",
                           "LineSet { numVertices [2, -1, 3] }", "LineSet { startIndex 2 numVertices [5] }",
                           "IndexedLineSet { coordIndex [0, 5, -1, 1, 2] }"}) {
    SoNode *shape = read(text);
    ASSERT_NE(shape, nullptr) << text;
    SoGroup *g = under(state, shape);
    // A shape may give no triangles or no segments at all here; whatever it does give must use the
    // three known points.
    for (const Tri &t : collectTriangles(g))
      for (const SbVec3f &p : t.p) EXPECT_TRUE(p == three[0] || p == three[1] || p == three[2]) << text;
    for (const Segment &s : collectSegments(g)) {
      EXPECT_LT(s.coord[0], 3) << text;
      EXPECT_LT(s.coord[1], 3) << text;
    }
    // The box's value is not compared; the traversal only has to get through these counts and
    // indices.
    SoGetBoundingBoxAction box(SbViewportRegion(100, 100));
    box.apply(g);
  }
}

}  // namespace
