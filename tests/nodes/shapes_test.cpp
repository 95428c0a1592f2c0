// The shape base and the four solids without a window: primitive
// generation through the callback action, bounding boxes, ray picks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ShapeTestNodes.h"
#include "SoComplexityElement.h"
#include "SoComplexityTypeElement.h"
#include "SoCone.h"
#include "SoConeDetail.h"
#include "SoCube.h"
#include "SoCubeDetail.h"
#include "SoCylinder.h"
#include "SoCylinderDetail.h"
#include "SoDebugError.h"
#include "SoInput.h"
#include "SoMaterialBindingElement.h"
#include "SoModelMatrixElement.h"
#include "SoPickStyleElement.h"
#include "SoPickedPoint.h"
#include "SoProjectionMatrixElement.h"
#include "SoShapeHintsElement.h"
#include "SoSphere.h"
#include "SoViewingMatrixElement.h"
#include "SoViewportRegionElement.h"

namespace {

// Checks without a window which triangles, boxes and picks the shapes yield. A test builds a
// shape, usually puts it in a group behind a node that sets state elements, and applies a
// callback, bounding box or ray pick action to it. The results come back as plain triangles or
// hits, which are compared with values worked out by hand from the default sizes: a cube from -1
// to 1, and a cone, a cylinder and a sphere of radius 1. Nodes kept by the fixture hold one
// reference each until TearDown, so a shape can serve several groups within one test.
class ShapesTest : public ::testing::Test {
 protected:
  void SetUp() override { initShapeTests(); }
  void TearDown() override {
    for (SoNode *n : owned) n->unref();
  }
  // Takes one reference and records the node so that TearDown gives it back. Inventor nodes start
  // with a count of zero, so a node that is passed to an action directly is kept first; one added
  // to a kept group is held by that group.
  template <class T>
  T *keep(T *n) {
    n->ref();
    owned.push_back(n);
    return n;
  }
  // A group of a state node running f, then the shape.
  SoGroup *under(std::function<void(SoState *, SoNode *)> f, SoNode *shape) {
    // Only the group is kept here: it references both children, so callers can pass in a new shape
    // without keeping it themselves.
    SoGroup *g = keep(new SoGroup);
    // The state node goes in first because children are traversed in order and the shape reads the
    // elements as they stand when it is reached.
    g->addChild(new StateNode(std::move(f)));
    g->addChild(shape);
    return g;
  }
  SoGroup *atComplexity(float c, SoNode *shape) {
    return under([c](SoState *s, SoNode *n) { SoComplexityElement::set(s, n, c); }, shape);
  }
  std::vector<SoNode *> owned;
};

// Makes a vertex in the plane z = 0. Its material index is 0 unless a test needs to tell the
// vertices apart by material.
SoPrimitiveVertex vtx(float x, float y, int material = 0) {
  SoPrimitiveVertex v;
  v.setPoint(SbVec3f(x, y, 0));
  v.setMaterialIndex(material);
  return v;
}

TEST_F(ShapesTest, TriangleCountsFollowTheComplexity) {
  struct Case {
    const char *name;
    // A captureless lambda converts to this plain function pointer, so each shape is made only
    // when its case runs.
    SoNode *(*make)();
    // Exact triangle counts at complexity 0, 0.5 and 1.
    size_t at0, atHalf, at1;
  };
  // The cube's counts are 12 times its divisions squared (12 * 16 * 16 = 3072) and the sphere's 8
  // times its depth squared (8 * 5 * 5 = 200, 8 * 30 * 30 = 7200). A change to how complexity maps
  // to divisions has to change these numbers too.
  const Case cases[] = {
      {"cube", [] { return static_cast<SoNode *>(new SoCube); }, 12, 12, 3072},
      {"cone", [] { return static_cast<SoNode *>(new SoCone); }, 9, 48, 1984},
      {"cylinder", [] { return static_cast<SoNode *>(new SoCylinder); }, 12, 64, 2944},
      {"sphere", [] { return static_cast<SoNode *>(new SoSphere); }, 8, 200, 7200},
  };
  for (const Case &c : cases) {
    // The first atComplexity() group takes the shape's first reference and lives until TearDown,
    // so the same shape can go into the four later groups.
    SoNode *shape = c.make();
    EXPECT_EQ(collectTriangles(atComplexity(0.0f, shape)).size(), c.at0) << c.name;
    EXPECT_EQ(collectTriangles(atComplexity(0.5f, shape)).size(), c.atHalf) << c.name;
    EXPECT_EQ(collectTriangles(atComplexity(1.0f, shape)).size(), c.at1) << c.name;
    // A file cannot ask for more than complexity 1 gives.
    EXPECT_EQ(collectTriangles(atComplexity(1e9f, shape)).size(), c.at1) << c.name;
    // Below the range the value acts as 0, just as 1e9 acts as 1.
    EXPECT_EQ(collectTriangles(atComplexity(-5.0f, shape)).size(), c.at0) << c.name;
  }
}

TEST_F(ShapesTest, GeneratedTrianglesFaceOutward) {
  // Every solid is closed: the signed volume its triangles enclose is
  // positive (counterclockwise seen from outside) and near the true one.
  struct Case {
    const char *name;
    SoNode *shape;
    // The tolerance is a fraction of the volume: 0.05 lets the sphere, about 4.19, be off by about
    // 0.21. Flat facets cut inside a round surface, so only the cube can be held to 1e-4.
    double volume, tolerance;
  };
  const Case cases[] = {
      {"cube", new SoCube, 8.0, 1e-4},
      {"cone", new SoCone, 2.0 * M_PI / 3.0, 0.05},
      {"cylinder", new SoCylinder, 2.0 * M_PI, 0.05},
      {"sphere", new SoSphere, 4.0 * M_PI / 3.0, 0.05},
  };
  for (const Case &c : cases) {
    double volume = 0.0;
    // Each triangle forms a tetrahedron with the origin, whose signed volume is p0 . (p1 x p2) /
    // 6. Facing outward it adds and facing inward it subtracts, so a solid wound the wrong way
    // round would sum to a negative volume.
    for (const Tri &t : collectTriangles(atComplexity(1.0f, c.shape)))
      volume += double(t.p[0].dot(t.p[1].cross(t.p[2]))) / 6.0;
    EXPECT_NEAR(volume, c.volume, c.volume * c.tolerance) << c.name;
  }
}

TEST_F(ShapesTest, SphereAtComplexityZeroIsTheOctahedron) {
  SoSphere *s = new SoSphere;
  // A radius other than the default shows that the generated points are scaled by the field.
  s->radius = 2.0f;
  for (const Tri &t : collectTriangles(atComplexity(0.0f, s)))
    for (const SbVec3f &p : t.p) {
      // Counts the coordinates that lie at distance 2 from zero. A corner of the octahedron, such
      // as (0, -2, 0), has exactly one; a point between the corners would have none.
      int onAxis = 0;
      for (int k = 0; k < 3; k++) onAxis += std::fabs(std::fabs(p[k]) - 2.0f) < 1e-5f ? 1 : 0;
      EXPECT_EQ(onAxis, 1);
    }
}

TEST_F(ShapesTest, BeginShapeSequencesMakeTheRightTriangles) {
  // The points form a ladder, two to a rung going up, so that a, b, c and the later strip
  // triangles can all be wound counterclockwise.
  SoPrimitiveVertex a = vtx(0, 0), b = vtx(1, 0), c = vtx(0, 1), d = vtx(1, 1), e = vtx(0, 2), f = vtx(1, 2),
                    g = vtx(0, 3);
  struct Case {
    const char *name;
    SoShape::TriangleShape kind;
    std::vector<const SoPrimitiveVertex *> in;
    std::vector<std::vector<const SoPrimitiveVertex *>> out;
  };
  // In the strip every second triangle has its first two vertices swapped: (c, b, d) rather than
  // (b, c, d), which keeps it counterclockwise. Seven vertices given as separate triangles make
  // two, and the leftover g makes none.
  const Case cases[] = {
      {"strip", SoShape::TRIANGLE_STRIP, {&a, &b, &c, &d, &e}, {{&a, &b, &c}, {&c, &b, &d}, {&c, &d, &e}}},
      {"fan", SoShape::TRIANGLE_FAN, {&a, &b, &c, &d}, {{&a, &b, &c}, {&a, &c, &d}}},
      {"triangles", SoShape::TRIANGLES, {&a, &b, &c, &d, &e, &f, &g}, {{&a, &b, &c}, {&d, &e, &f}}},
      // Under the convex face type a polygon is a fan.
      {"convex polygon", SoShape::POLYGON, {&a, &b, &d, &c}, {{&a, &b, &d}, {&a, &d, &c}}},
  };
  for (const Case &cs : cases) {
    FnShape *shape = new FnShape;
    // Capturing by reference works because the shape is traversed only within this iteration,
    // while cs is still there.
    shape->generate = [&](FnShape *s, SoAction *act) {
      s->begin(act, cs.kind);
      for (const SoPrimitiveVertex *v : cs.in) s->vertex(v);
      s->end();
    };
    auto tris = collectTriangles(under(
        [](SoState *s, SoNode *n) {
          SoShapeHintsElement::set(s, n, SoShapeHintsElement::UNKNOWN_ORDERING, SoShapeHintsElement::UNKNOWN_SHAPE_TYPE,
                                   SoShapeHintsElement::CONVEX);
        },
        shape));
    ASSERT_EQ(tris.size(), cs.out.size()) << cs.name;
    // Points are compared exactly and in order, so a triangle with the right corners but another
    // starting vertex fails as well.
    for (size_t i = 0; i < tris.size(); i++)
      for (int k = 0; k < 3; k++) EXPECT_EQ(tris[i].p[k], cs.out[i][size_t(k)]->getPoint()) << cs.name << " " << i;
  }
}

TEST_F(ShapesTest, NonConvexPolygonIsTessellatedWithItsPointIndices) {
  // A nine-point comb: concave, so the tessellator cuts it.
  std::vector<SbVec3f> outline = {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {3, 3, 0}, {3, 1, 0},
                                  {2, 1, 0}, {2, 3, 0}, {1, 3, 0}, {0, 3, 0}};
  FnShape *shape = keep(new FnShape);
  shape->generate = [&](FnShape *s, SoAction *act) {
    SoFaceDetail face;
    // Both vectors get their full size before begin(), so the addresses handed to setDetail() and
    // vertex() stay valid until end(), when the whole outline is known and can be cut.
    std::vector<SoPointDetail> points(outline.size());
    std::vector<SoPrimitiveVertex> verts(outline.size());
    s->begin(act, SoShape::POLYGON, &face);
    for (size_t i = 0; i < outline.size(); i++) {
      // Indices start at 100 so that a coordinate index cannot pass for a mere position in the
      // outline.
      points[i].setCoordinateIndex(long(100 + i));
      verts[i].setPoint(outline[i]);
      verts[i].setDetail(&points[i]);
      s->vertex(&verts[i]);
    }
    s->end();
  };
  auto tris = collectTriangles(shape);
  // Cutting a simple polygon of n points without adding any gives n - 2 triangles, here 7. The
  // point (1, 3) counts although it lies on a straight edge.
  ASSERT_EQ(tris.size(), outline.size() - 2);
  double area = 0.0;
  for (const Tri &t : tris) {
    ASSERT_EQ(t.coordIndices.size(), 3u);
    for (int k = 0; k < 3; k++) {
      long index = t.coordIndices[size_t(k)];
      // The range is asserted before the index is used to look into the outline; the valid ones
      // are 100 to 108.
      ASSERT_GE(index, 100);
      ASSERT_LT(index, 109);
      EXPECT_EQ(outline[size_t(index - 100)], t.p[k]) << "face detail point names the vertex";
    }
    // Half the z of the cross product is the signed area, so a clockwise triangle would lower the
    // sum. The expected 10 is the 4 by 3 rectangle less the notch, which is 1 wide and 2 deep.
    area += 0.5 * double((t.p[1] - t.p[0]).cross(t.p[2] - t.p[0])[2]);
  }
  EXPECT_NEAR(area, 12.0 - 2.0, 1e-4) << "the comb's area, counterclockwise";
}

TEST_F(ShapesTest, NestedGenerationLeavesTheOuterOneIntact) {
  // A triangle callback that generates a sphere's primitives again: the
  // outer sphere's triangles must be the same as without nesting.
  SoSphere *sphere = keep(new SoSphere);
  SoGroup *root = atComplexity(0.5f, sphere);
  std::vector<Tri> plain = collectTriangles(root);

  // The callback is a plain function with a data pointer and cannot capture, so all it needs
  // travels in this struct.
  struct Ctx {
    SoGroup *root;
    std::vector<Tri> outer;
    size_t inner = 0;
    // Above zero while a nested generation runs.
    int depth = 0;
  } ctx{root, {}, 0, 0};
  SoCallbackAction ca;
  ca.addTriangleCallback(
      SoSphere::getClassTypeId(),
      [](void *data, SoCallbackAction *, const SoPrimitiveVertex *v1, const SoPrimitiveVertex *v2,
         const SoPrimitiveVertex *v3) {
        Ctx *c = static_cast<Ctx *>(data);
        // A triangle that arrives here during a nested run is kept out of outer. It would also
        // raise inner past the expected total, since the nested run's own count is added below.
        if (c->depth > 0) {
          c->inner++;
          return;
        }
        // Copied before the nested run, to be compared with the same vertices after it: generation
        // that reused the outer vertices' storage would show up as a difference.
        SbVec3f before[3] = {v1->getPoint(), v2->getPoint(), v3->getPoint()};
        // The size is the number of outer triangles finished so far. With the 200 of a sphere at
        // complexity 0.5 this holds at 0, 50, 100 and 150, hence the four times plain.size()
        // expected at the end.
        if (c->outer.size() % 50 == 0) {
          c->depth++;
          c->inner += collectTriangles(c->root).size();
          c->depth--;
        }
        Tri t;
        t.p[0] = v1->getPoint();
        t.p[1] = v2->getPoint();
        t.p[2] = v3->getPoint();
        for (int k = 0; k < 3; k++) EXPECT_EQ(before[k], t.p[k]);
        c->outer.push_back(t);
      },
      &ctx);
  ca.apply(root);
  ASSERT_EQ(ctx.outer.size(), plain.size());
  for (size_t i = 0; i < plain.size(); i++)
    for (int k = 0; k < 3; k++) EXPECT_EQ(ctx.outer[i].p[k], plain[i].p[k]) << i;
  EXPECT_EQ(ctx.inner, 4 * plain.size());
}

TEST_F(ShapesTest, PerPartMaterialsOfGeneratedVertices) {
  auto perPart = [](SoState *s, SoNode *n) { SoMaterialBindingElement::set(s, n, SoMaterialBindingElement::PER_PART); };
  SoCone *cone = new SoCone;
  // Material 1 is expected only where all three vertices lie at y = -1, the base. A side triangle
  // can touch the base's rim with one or two vertices, so one vertex's height alone would not
  // tell.
  for (const Tri &t : collectTriangles(under(perPart, cone)))
    for (int k = 0; k < 3; k++)
      EXPECT_EQ(t.material[k], t.p[k][1] == -1.0f && t.p[0][1] == t.p[1][1] && t.p[1][1] == t.p[2][1] ? 1 : 0);
  SoCylinder *cyl = new SoCylinder;
  for (const Tri &t : collectTriangles(under(perPart, cyl))) {
    // A triangle whose vertices share one height lies in a cap; the sign of that height then tells
    // the top (material 1) from the bottom (material 2).
    bool cap = t.p[0][1] == t.p[1][1] && t.p[1][1] == t.p[2][1];
    int expected = !cap ? 0 : (t.p[0][1] > 0 ? 1 : 2);
    for (int k = 0; k < 3; k++) EXPECT_EQ(t.material[k], expected);
  }
  // Per face on a cube: the faces show materials 0 to 5; overall all 0.
  auto perFace = [](SoState *s, SoNode *n) { SoMaterialBindingElement::set(s, n, SoMaterialBindingElement::PER_FACE); };
  auto tris = collectTriangles(under(perFace, new SoCube));
  ASSERT_EQ(tris.size(), 12u);
  // Each face gives two triangles in a row, so triangles 0 and 1 show material 0, and 10 and 11
  // show material 5.
  for (size_t i = 0; i < tris.size(); i++) EXPECT_EQ(tris[i].material[0], int(i / 2));
  for (const Tri &t : collectTriangles(keep(new SoCube))) EXPECT_EQ(t.material[2], 0);
}

TEST_F(ShapesTest, BoundingBoxes) {
  struct Case {
    const char *text;
    SbVec3f min, max;
  };
  // Switching parts off shrinks the box to what is left: the cone's base alone is flat at y = -1,
  // the cylinder's top alone flat at y = 1.
  const Case cases[] = {
      {"Cube {}", {-1, -1, -1}, {1, 1, 1}},
      {"Cube { width 4 height 1 depth 0 }", {-2, -0.5f, 0}, {2, 0.5f, 0}},
      {"Cone { parts BOTTOM bottomRadius 2 }", {-2, -1, -2}, {2, -1, 2}},
      {"Cone { height 4 }", {-1, -2, -1}, {1, 2, 1}},
      {"Cylinder { parts TOP }", {-1, 1, -1}, {1, 1, 1}},
      {"Cylinder { parts (SIDES | BOTTOM) radius 3 }", {-3, -1, -3}, {3, 1, 3}},
      {"Sphere { radius 0.5 }", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
  };
  for (const Case &c : cases) {
    SoInput in;
    std::string text = std::string("#VRML V1.0 ascii\n") + c.text;
    in.setBuffer(text.data(), text.size());
    SoNode *node = nullptr;
    ASSERT_TRUE(SoDB::read(&in, node)) << c.text;
    ASSERT_NE(node, nullptr) << c.text;
    // Kept before the checks so that the node is released even when a later case ends the test
    // early.
    keep(node);
    SoGetBoundingBoxAction bb(SbViewportRegion(100, 100));
    bb.apply(node);
    EXPECT_EQ(bb.getBoundingBox().getMin(), c.min) << c.text;
    EXPECT_EQ(bb.getBoundingBox().getMax(), c.max) << c.text;
    // The centre is the shape's own origin, not the middle of the box: for the cone's base alone
    // the middle would be (0, -1, 0).
    EXPECT_EQ(bb.getCenter(), SbVec3f(0, 0, 0)) << c.text;
  }
}

// ---- Picking ------------------------------------------------------------

struct Hit {
  SbVec3f point, normal;
  SbVec4f tex;
  int material;
  // Null where the pick has no detail. Otherwise it is a copy that belongs to the holder of the
  // hit, not to the action.
  const SoDetail *detail;
};

// Gives the hits along a ray, nearest first, or just the nearest one when all is false.
std::vector<Hit> pick(SoNode *root, const SbVec3f &from, const SbVec3f &dir, bool all = true) {
  SoRayPickAction rp(SbViewportRegion(100, 100));
  // Negative near and far distances leave the ray unclipped at both ends.
  rp.setRay(from, dir, -1.0f, -1.0f);
  rp.setPickAll(all);
  rp.apply(root);
  std::vector<Hit> hits;
  for (int i = 0; i < rp.getPickedPointList().getLength(); i++) {
    SoPickedPoint *pp = rp.getPickedPoint(i);
    // The picked points belong to the action, which ends with this function, so the detail has to
    // be copied to outlive it.
    const SoDetail *d = pp->getDetail();
    hits.push_back({pp->getPoint(), pp->getNormal(), pp->getTextureCoords(), pp->getMaterialIndex(),
                    d != nullptr ? d->copy() : nullptr});
  }
  return hits;
}

// Allows 1e-4 in each component, for results that went through a division or a square root.
void expectNear(const SbVec3f &a, const SbVec3f &b, const char *what) {
  for (int k = 0; k < 3; k++) EXPECT_NEAR(a[k], b[k], 1e-4f) << what << " component " << k;
}

// Reduces the three detail types to their part number. -1 stands for no detail and -2 for a detail
// of another type, so neither can be taken for a part.
int partOf(const SoDetail *d) {
  if (d == nullptr) return -1;
  if (d->isOfType(SoCubeDetail::getClassTypeId())) return static_cast<const SoCubeDetail *>(d)->getPart();
  if (d->isOfType(SoConeDetail::getClassTypeId())) return static_cast<const SoConeDetail *>(d)->getPart();
  if (d->isOfType(SoCylinderDetail::getClassTypeId())) return static_cast<const SoCylinderDetail *>(d)->getPart();
  return -2;
}

TEST_F(ShapesTest, CubePicksReportTheFace) {
  SoCube *cube = keep(new SoCube);
  auto front = pick(cube, {0.2f, 0.3f, 10}, {0, 0, -1}, false);
  ASSERT_EQ(front.size(), 1u);
  expectNear(front[0].point, {0.2f, 0.3f, 1}, "front hit");
  expectNear(front[0].normal, {0, 0, 1}, "front normal");
  EXPECT_EQ(partOf(front[0].detail), 0);
  auto right = pick(cube, {10, 0.2f, 0.3f}, {-1, 0, 0}, false);
  ASSERT_EQ(right.size(), 1u);
  expectNear(right[0].point, {1, 0.2f, 0.3f}, "right hit");
  EXPECT_EQ(partOf(right[0].detail), 3);
  // The same ray as for the front, now with every hit: it enters by the front at z = 1 and leaves
  // by the back, part 1, at z = -1.
  auto through = pick(cube, {0.2f, 0.3f, 10}, {0, 0, -1}, true);
  ASSERT_EQ(through.size(), 2u);
  EXPECT_EQ(partOf(through[1].detail), 1);
  for (auto *h : {&front, &right, &through})
    for (Hit &x : *h) delete x.detail;
}

TEST_F(ShapesTest, PickStyles) {
  // Returns a function that holds s by value, because the state node runs it after this call has
  // returned.
  auto style = [](int32_t s) { return [s](SoState *st, SoNode *n) { SoPickStyleElement::set(st, n, s); }; };
  auto box = pick(under(style(SoPickStyleElement::BOUNDING_BOX), new SoCube), {0.2f, 0.3f, 10}, {0, 0, -1}, false);
  ASSERT_EQ(box.size(), 1u);
  expectNear(box[0].point, {0.2f, 0.3f, 1}, "box hit");
  EXPECT_EQ(box[0].detail, nullptr);
  EXPECT_TRUE(pick(under(style(SoPickStyleElement::UNPICKABLE), new SoCube), {0.2f, 0.3f, 10}, {0, 0, -1}).empty());

  // A flat shape picked through its box is a box 0.00001 thick.
  FnShape *flat = new FnShape;
  // The box has no depth of its own; the thickness is added half to each side of z = 0, so the two
  // hits lie at 0.000005 and -0.000005.
  flat->box.setBounds(-1, -1, 0, 1, 1, 0);
  auto thin = pick(under(style(SoPickStyleElement::BOUNDING_BOX), flat), {0.3f, 0.6f, 10}, {0, 0, -1});
  ASSERT_EQ(thin.size(), 2u);
  EXPECT_NEAR(thin[0].point[2], 0.000005f, 1e-6f);
  EXPECT_NEAR(thin[1].point[2], -0.000005f, 1e-6f);
  EXPECT_EQ(thin[0].detail, nullptr);
}

TEST_F(ShapesTest, SpherePicksBothSides) {
  // Seen along the z axis, the near point falls in the middle of the texture in both directions,
  // hence 0.5 and 0.5 below.
  auto hits = pick(keep(new SoSphere), {0, 0, 10}, {0, 0, -1});
  ASSERT_EQ(hits.size(), 2u);
  expectNear(hits[0].point, {0, 0, 1}, "enter");
  expectNear(hits[1].point, {0, 0, -1}, "exit");
  expectNear(hits[0].normal, {0, 0, 1}, "normal");
  EXPECT_NEAR(hits[0].tex[0], 0.5f, 1e-6f);
  EXPECT_NEAR(hits[0].tex[1], 0.5f, 1e-6f);
  EXPECT_EQ(hits[0].tex[2], 0.0f);
  EXPECT_EQ(hits[0].tex[3], 1.0f);
  EXPECT_EQ(hits[1].tex[3], 1.0f);
}

TEST_F(ShapesTest, ConeAndCylinderPicks) {
  auto perPart = [](SoState *s, SoNode *n) { SoMaterialBindingElement::set(s, n, SoMaterialBindingElement::PER_PART); };
  // Down beside the axis: one side hit in range, then the base.
  auto cone = pick(under(perPart, new SoCone), {0.5f, 10, 0}, {0, -1, 0});
  // At height y the cone's radius is (1 - y) / 2, so the ray at x = 0.5 meets the side at y = 0.
  // The equation's other root, y = 2, lies on the mirrored cone above the apex and must not become
  // a hit.
  ASSERT_EQ(cone.size(), 2u);
  expectNear(cone[0].point, {0.5f, 0, 0}, "side");
  EXPECT_EQ(partOf(cone[0].detail), SoCone::SIDES);
  expectNear(cone[1].point, {0.5f, -1, 0}, "base");
  EXPECT_EQ(partOf(cone[1].detail), SoCone::BOTTOM);
  EXPECT_EQ(cone[1].material, 1);
  expectNear(cone[1].normal, {0, -1, 0}, "base normal");
  // Horizontally through the middle: two side hits, normals leaning up.
  auto across = pick(keep(new SoCone), {-10, 0, 0}, {1, 0, 0});
  ASSERT_EQ(across.size(), 2u);
  expectNear(across[0].point, {-0.5f, 0, 0}, "side enter");
  // The side rises from (-1, -1) to (0, 1), that is along (1, 2), and (-2, 1) is perpendicular to
  // it. Dividing by the square root of 5 makes it unit length.
  expectNear(across[0].normal, SbVec3f(-2, 1, 0) / std::sqrt(5.0f), "side normal");

  auto cyl = pick(under(perPart, new SoCylinder), {0.5f, 10, 0}, {0, -1, 0});
  ASSERT_EQ(cyl.size(), 2u);
  expectNear(cyl[0].point, {0.5f, 1, 0}, "top");
  EXPECT_EQ(partOf(cyl[0].detail), SoCylinder::TOP);
  EXPECT_EQ(cyl[0].material, 1);
  EXPECT_EQ(partOf(cyl[1].detail), SoCylinder::BOTTOM);
  EXPECT_EQ(cyl[1].material, 2);
  // In through the side, out through the top.
  auto slanted = pick(keep(new SoCylinder), {-2, -0.5f, 0}, SbVec3f(1, 1, 0));
  ASSERT_EQ(slanted.size(), 2u);
  expectNear(slanted[0].point, {-1, 0.5f, 0}, "side");
  expectNear(slanted[1].point, {-0.5f, 1, 0}, "top");
  EXPECT_EQ(partOf(slanted[0].detail), SoCylinder::SIDES);
  EXPECT_EQ(partOf(slanted[1].detail), SoCylinder::TOP);
  for (auto *h : {&cone, &across, &cyl, &slanted})
    for (Hit &x : *h) delete x.detail;
}

TEST_F(ShapesTest, DegeneratePicksReportNoNaN) {
  SoCone *flatCone = new SoCone;
  flatCone->height = 0.0f;
  SoCylinder *thin = new SoCylinder;
  thin->radius = 0.0f;
  SoSphere *point = new SoSphere;
  point->radius = 0.0f;
  struct Case {
    const char *name;
    SoNode *node;
    SbVec3f from, dir;
    // Bounds on the number of hits, both inclusive; equal bounds ask for an exact count.
    size_t minHits, maxHits;
  };
  // The first three shapes have a size of zero and give no hit. In the last case the squared terms
  // of the side's equation cancel, so a plain quadratic formula would divide by zero; the ray
  // enters the base at (0, -1, 0) and meets the far side at (0.5, 0, 0).
  const Case cases[] = {
      {"flat cone", flatCone, {0, 10, 0}, {0, -1, 0}, 0, 0},
      {"thin cylinder", thin, {0, 10, 0}, {0, -1, 0}, 0, 0},
      {"point sphere", point, {0, 0, 10}, {0, 0, -1}, 0, 0},
      // Parallel to the axis: no side hit, the caps only.
      {"cylinder along its axis", new SoCylinder, {0.5f, 10, 0.5f}, {0, -1, 0}, 2, 2},
      // Parallel to the cone's surface (unit direction (1, 1, 0)).
      {"cone along its surface", new SoCone, {-0.5f, -2, 0.0f}, {1, 2, 0}, 1, 2},
  };
  for (const Case &c : cases) {
    auto hits = pick(keep(c.node), c.from, c.dir);
    EXPECT_GE(hits.size(), c.minHits) << c.name;
    EXPECT_LE(hits.size(), c.maxHits) << c.name;
    for (Hit &h : hits) {
      for (int k = 0; k < 3; k++) {
        EXPECT_TRUE(std::isfinite(h.point[k])) << c.name;
        EXPECT_TRUE(std::isfinite(h.normal[k])) << c.name;
      }
      delete h.detail;
    }
  }
}

TEST_F(ShapesTest, TrianglePickTakesTheMaterialOfTheSmallestWeight) {
  FnShape *tri = keep(new FnShape);
  // In this triangle a point's x is the weight of v2, its y that of v3, and the rest, 1 - x - y,
  // that of v1. Three different materials show which vertex the pick took its index from.
  tri->generate = [](FnShape *s, SoAction *a) {
    SoPrimitiveVertex v1 = vtx(0, 0, 1), v2 = vtx(1, 0, 2), v3 = vtx(0, 1, 3);
    s->begin(a, SoShape::TRIANGLES);
    s->vertex(&v1);
    s->vertex(&v2);
    s->vertex(&v3);
    s->end();
  };
  // Weights 0.8, 0.15, 0.05: v3 has the smallest.
  auto hits = pick(tri, {0.15f, 0.05f, 5}, {0, 0, -1});
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].material, 3);
}

TEST_F(ShapesTest, ScreenSizeIsClampedAndNaNFree) {
  SoCallbackAction ca;
  // Each starts with a value other than the expected one, so a call that left its result alone
  // would fail.
  SbVec2s big(0, 0), nan(1, 1), unit(0, 0);
  FnShape *probe = keep(new FnShape);
  // The sizes are taken inside a traversal because getScreenSize() needs the action's state.
  probe->generate = [&](FnShape *, SoAction *a) {
    SoState *s = a->getState();
    SoViewportRegionElement::set(s, SbViewportRegion(400, 200));
    // With no matrix set, a box from -1 to 1 fills the view, so its size is that of the viewport.
    // The next box is a million times as wide, 400 million pixels, and is held to 32767, the
    // largest short.
    SoShape::getScreenSize(s, SbBox3f(-1, -1, -1, 1, 1, 1), unit);
    SoShape::getScreenSize(s, SbBox3f(-1e6f, -1e6f, -1, 1e6f, 1e6f, 1), big);
    SoShape::getScreenSize(s, SbBox3f(NAN, NAN, NAN, NAN, NAN, NAN), nan);
  };
  // The callback does nothing; it is registered so that the action has a reason to generate
  // primitives, which is what runs the probe's function.
  ca.addTriangleCallback(
      SoShape::getClassTypeId(),
      [](void *, SoCallbackAction *, const SoPrimitiveVertex *, const SoPrimitiveVertex *, const SoPrimitiveVertex *) {
      },
      nullptr);
  ca.apply(probe);
  EXPECT_EQ(unit, SbVec2s(400, 200));
  EXPECT_EQ(big, SbVec2s(32767, 32767));
  EXPECT_EQ(nan, SbVec2s(0, 0));
}

TEST_F(ShapesTest, ScreenSpaceComplexityIsBounded) {
  // A sphere 400 pixels across at 0.5: depth 21. However close a solid
  // comes, screen-space complexity gives it at most 8192 triangles: a
  // sphere of depth 32, a cube of 26 divisions, rings of 41 sides and 32
  // sections (under 8192 triangles for the cylinder's body and caps).
  auto screen = [](float scale, float value) {
    // Both numbers are captured by value, since the returned function runs after the call that
    // made it has ended.
    return [scale, value](SoState *s, SoNode *n) {
      SoComplexityTypeElement::set(s, n, SoComplexityTypeElement::SCREEN_SPACE);
      SoComplexityElement::set(s, n, value);
      SoViewportRegionElement::set(s, SbViewportRegion(400, 400));
      SoModelMatrixElement::scaleBy(s, n, SbVec3f(scale, scale, scale));
    };
  };
  EXPECT_EQ(collectTriangles(under(screen(1.0f, 0.5f), new SoSphere)).size(), 8u * 21 * 21);
  struct Case {
    const char *name;
    SoNode *shape;
    // Zero means that no exact count is checked, only the bounds that hold for all four solids.
    size_t expected;
  };
  // 8 * 32 * 32 is exactly 8192. For the cube 12 * 26 * 26 = 8112 still fits, while 27 divisions
  // would give 8748.
  const Case cases[] = {
      {"sphere", new SoSphere, 8u * 32 * 32},
      {"cube", new SoCube, 12u * 26 * 26},
      {"cylinder", new SoCylinder, 0},
      {"cone", new SoCone, 0},
  };
  for (const Case &c : cases) {
    for (float value : {0.5f, 1.0f}) {
      // At a scale of ten million both complexity values ask for more than the limit, so they must
      // end at the same count. The lower bound of 1000 below catches a limit that cuts a solid
      // down too far.
      const size_t n = collectTriangles(under(screen(1e7f, value), c.shape)).size();
      if (c.expected > 0) {
        EXPECT_EQ(n, c.expected) << c.name << " at " << value;
      }
      EXPECT_GT(n, 1000u) << c.name << " at " << value;
      EXPECT_LE(n, 8192u) << c.name << " at " << value;
    }
  }
}

}  // namespace
