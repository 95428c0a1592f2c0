// The four solids and the shape base's draw tests on a window of the
// private X server; pixels are read back with XGetImage.
#include <gtest/gtest.h>

#include <X11/Xutil.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "GLTestWindow.h"
#include "ShapeTestNodes.h"
#include "SoComplexityTypeElement.h"
#include "SoCone.h"
#include "SoCube.h"
#include "SoCylinder.h"
#include "SoDiffuseColorElement.h"
#include "SoDrawStyleElement.h"
#include "SoCoordinateElement.h"
#include "SoIndexedFaceSet.h"
#include "SoInput.h"
#include "SoLightModelElement.h"
#include "SoLineSet.h"
#include "SoQuadMesh.h"
#include "SoTriangleStripSet.h"
#include "SoGLRenderCache.h"
#include "SoShapeHintsElement.h"
#include "SoMaterialBindingElement.h"
#include "SoModelMatrixElement.h"
#include "SbRotation.h"
#include "SoSphere.h"

namespace {

struct ShapePixel {
  int r, g, b;
  bool operator==(const ShapePixel &o) const { return r == o.r && g == o.g && b == o.b; }
};

std::ostream &operator<<(std::ostream &os, const ShapePixel &p) {
  return os << "(" << p.r << ", " << p.g << ", " << p.b << ")";
}

const ShapePixel black{0, 0, 0}, grey{204, 204, 204};

class ShapeRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    initShapeTests();
    setenv("TSR_LIGHT_HACK", "1", 1);
  }
  void TearDown() override {
    unsetenv("TSR_LIGHT_HACK");
    for (SoNode *n : owned) n->unref();
  }
  SoNode *read(const std::string &text) {
    SoInput in;
    std::string file = "#VRML V1.0 ascii\n" + text;
    in.setBuffer(file.data(), file.size());
    SoNode *node = nullptr;
    if (!SoDB::read(&in, node) || node == nullptr) return nullptr;
    node->ref();
    owned.push_back(node);
    return node;
  }
  SoGroup *under(std::function<void(SoState *, SoNode *)> f, SoNode *shape) {
    SoGroup *g = new SoGroup;
    g->ref();
    owned.push_back(g);
    g->addChild(new StateNode(std::move(f)));
    g->addChild(shape);
    return g;
  }
  static void render(GLTestWindow &w, SoNode *root) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SoGLRenderAction ra(SbViewportRegion(static_cast<short>(w.width), static_cast<short>(w.height)));
    ra.apply(root);
    glXSwapBuffers(w.dpy, w.win);
    glFinish();
  }
  // The pixel at (x, y), y counted from the top.
  static ShapePixel pixel(GLTestWindow &w, int x, int y) {
    XImage *img = XGetImage(w.dpy, w.win, x, y, 1, 1, AllPlanes, ZPixmap);
    if (img == nullptr) return {-1, -1, -1};
    unsigned long p = XGetPixel(img, 0, 0);
    ShapePixel px{static_cast<int>((p & img->red_mask) >> __builtin_ctzl(img->red_mask)),
                  static_cast<int>((p & img->green_mask) >> __builtin_ctzl(img->green_mask)),
                  static_cast<int>((p & img->blue_mask) >> __builtin_ctzl(img->blue_mask))};
    XDestroyImage(img);
    return px;
  }
  std::vector<SoNode *> owned;
};

TEST_F(ShapeRenderTest, SolidsDrawInTheirColourAndOnlyWhereTheyAre) {
  GLTestWindow w(100, 100);
  ASSERT_TRUE(w.ok());
  struct Case {
    const char *text;
    int insideX, insideY, outsideX, outsideY;
  };
  const Case cases[] = {
      {"Cube { width 1 height 1 depth 1 }", 50, 50, 10, 10},
      {"Sphere { radius 0.5 }", 50, 50, 72, 72},
      {"Cone { bottomRadius 0.5 height 1 }", 50, 70, 30, 30},
      {"Cylinder { radius 0.5 height 1 }", 30, 30, 20, 50},
      // The back faces are culled but the cylinder's front shows.
      {"Cylinder { radius 0.5 height 1 parts SIDES }", 50, 50, 50, 20},
  };
  for (const Case &c : cases) {
    SoNode *node = read(c.text);
    ASSERT_NE(node, nullptr) << c.text;
    render(w, node);
    EXPECT_EQ(pixel(w, c.insideX, c.insideY), grey) << c.text;
    EXPECT_EQ(pixel(w, c.outsideX, c.outsideY), black) << c.text;
  }
}

TEST_F(ShapeRenderTest, BoundingBoxComplexityDrawsTheBox) {
  GLTestWindow w(100, 100);
  ASSERT_TRUE(w.ok());
  SoNode *sphere = read("Sphere { radius 0.5 }");
  ASSERT_NE(sphere, nullptr);
  render(w,
         under([](SoState *s, SoNode *n) { SoComplexityTypeElement::set(s, n, SoComplexityTypeElement::BOUNDING_BOX); },
               sphere));
  EXPECT_EQ(pixel(w, 50, 50), grey);
  EXPECT_EQ(pixel(w, 72, 72), grey);
  EXPECT_EQ(pixel(w, 10, 10), black);
}

TEST_F(ShapeRenderTest, InvisibleShapesDrawNothingButKeepTheirBox) {
  GLTestWindow w(100, 100);
  ASSERT_TRUE(w.ok());
  SoNode *cube = read("Cube { width 1 height 1 depth 1 }");
  ASSERT_NE(cube, nullptr);
  SoGroup *root =
      under([](SoState *s, SoNode *n) { SoDrawStyleElement::set(s, n, SoDrawStyleElement::INVISIBLE); }, cube);
  render(w, root);
  EXPECT_EQ(pixel(w, 50, 50), black);
  SoGetBoundingBoxAction bb(SbViewportRegion(100, 100));
  bb.apply(root);
  EXPECT_EQ(bb.getBoundingBox().getMin(), SbVec3f(-0.5f, -0.5f, -0.5f));
  EXPECT_EQ(bb.getBoundingBox().getMax(), SbVec3f(0.5f, 0.5f, 0.5f));
}

TEST_F(ShapeRenderTest, PerPartMaterialsColourTheParts) {
  GLTestWindow w(100, 100);
  ASSERT_TRUE(w.ok());
  static const SbColor colours[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  auto perPart = [](SoState *s, SoNode *n) {
    SoMaterialBindingElement::set(s, n, SoMaterialBindingElement::PER_PART);
    SoDiffuseColorElement::set(s, n, 3, colours);
  };
  // Seen from the front the cylinder shows its sides (red); turned by the
  // test's matrix, a cone seen from below shows its base (green).
  SoNode *cyl = read("Cylinder { radius 0.5 height 1 }");
  ASSERT_NE(cyl, nullptr);
  render(w, under(perPart, cyl));
  EXPECT_EQ(pixel(w, 50, 50), (ShapePixel{255, 0, 0}));
  SoNode *cone = read("Cone { bottomRadius 0.5 height 1 }");
  ASSERT_NE(cone, nullptr);
  render(w, under(
                [&](SoState *s, SoNode *n) {
                  perPart(s, n);
                  SoModelMatrixElement::rotateBy(s, n, SbRotation(SbVec3f(1, 0, 0), float(-M_PI / 2)));
                },
                cone));
  EXPECT_EQ(pixel(w, 50, 50), (ShapePixel{0, 255, 0}));
}

// The whole window's pixels, row by row.
std::vector<unsigned long> windowPixels(GLTestWindow &w) {
  std::vector<unsigned long> out;
  XImage *img = XGetImage(w.dpy, w.win, 0, 0, static_cast<unsigned>(w.width), static_cast<unsigned>(w.height),
                          AllPlanes, ZPixmap);
  if (img == nullptr) return out;
  for (int y = 0; y < w.height; y++)
    for (int x = 0; x < w.width; x++) out.push_back(XGetPixel(img, x, y));
  XDestroyImage(img);
  return out;
}

// Cylinders and cones of one material draw from the list kept for their
// size and rings: one of another size, drawn between two of the same size,
// draws at its own.
TEST_F(ShapeRenderTest, KeptSolidsDrawAtTheirOwnSize) {
  GLTestWindow w(100, 100);
  ASSERT_TRUE(w.ok());
  struct Case {
    const char *text;
    int insideX, insideY, outsideX, outsideY;
  };
  const Case cases[] = {
      {"Cylinder { radius 0.5 height 1 }", 30, 30, 20, 50},   {"Cylinder { radius 0.25 height 1 }", 40, 30, 30, 30},
      {"Cylinder { radius 0.5 height 1 }", 30, 30, 20, 50},   {"Cone { bottomRadius 0.5 height 1 }", 50, 70, 30, 30},
      {"Cone { bottomRadius 0.3 height 1 }", 50, 70, 30, 70}, {"Cone { bottomRadius 0.5 height 1 }", 50, 70, 30, 30},
  };
  for (const Case &c : cases) {
    SoNode *node = read(c.text);
    ASSERT_NE(node, nullptr) << c.text;
    render(w, node);
    EXPECT_EQ(pixel(w, c.insideX, c.insideY), grey) << c.text;
    EXPECT_EQ(pixel(w, c.outsideX, c.outsideY), black) << c.text;
  }
}

// Spheres of one size share a kept list, those of another size, or lit
// and unlit, do not: each draws at its own size.
TEST_F(ShapeRenderTest, KeptSpheresDrawAtTheirOwnSize) {
  GLTestWindow w(100, 100);
  ASSERT_TRUE(w.ok());
  SoNode *big = read("Sphere { radius 0.5 }");
  SoNode *small = read("Sphere { radius 0.25 }");
  SoNode *bigAgain = read("Sphere { radius 0.5 }");
  ASSERT_NE(big, nullptr);
  ASSERT_NE(small, nullptr);
  ASSERT_NE(bigAgain, nullptr);
  render(w, big);
  const std::vector<unsigned long> bigPixels = windowPixels(w);
  EXPECT_EQ(pixel(w, 72, 72), black);
  EXPECT_EQ(pixel(w, 64, 50), grey);
  render(w, small);
  EXPECT_EQ(pixel(w, 50, 50), grey);
  EXPECT_EQ(pixel(w, 64, 50), black);
  render(w, bigAgain);
  EXPECT_TRUE(windowPixels(w) == bigPixels);
  render(w, under([](SoState *s, SoNode *n) { SoLightModelElement::set(s, n, SoLightModelElement::BASE_COLOR); },
                  bigAgain));
  EXPECT_EQ(pixel(w, 64, 50), grey);
  EXPECT_EQ(pixel(w, 72, 72), black);
}

// The lists kept for shapes count with the render caches against what
// those may hold: a sphere kept where there is room adds about what its
// list holds, one drawn where there is none keeps no list and looks the
// same, and so does one with room for what its vertices promised but not
// for what its list holds (a lit sphere's holds more); letting go of the
// kept lists gives their bytes back.
TEST_F(ShapeRenderTest, KeptListsCountWithTheRenderCaches) {
  GLTestWindow w(100, 100);
  ASSERT_TRUE(w.ok());
  SoShape::letGoOfKeptLists();
  const size_t allowed = SoGLRenderCache::getBytesAllowed();
  for (const bool lit : {false, true}) {
    SCOPED_TRACE(lit ? "lit" : "in its base colour");
    // (The fixture draws in base colour; lit, by the default light model.)
    if (lit) unsetenv("TSR_LIGHT_HACK");
    SoNode *kept = read("Sphere { radius 0.375 }");
    SoNode *unkept = read("Sphere { radius 0.375 }");
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(unkept, nullptr);
    const size_t before = SoGLRenderCache::getBytesBesides();
    render(w, kept);
    const std::vector<unsigned long> keptPixels = windowPixels(w);
    EXPECT_NE(pixel(w, 50, 50), black);
    const size_t one = SoGLRenderCache::getBytesBesides() - before;
    EXPECT_GT(one, size_t(4000)) << "its list's records, at least one vertex in four drawn";
    SoShape::letGoOfKeptLists();
    EXPECT_EQ(SoGLRenderCache::getBytesBesides(), before);

    // No room, or a byte less than its list holds: drawn without a list,
    // the same (its entry alone is held).
    for (const size_t room : {one / 2, one - 1}) {
      SoGLRenderCache::setBytesAllowed(SoGLRenderCache::getBytesHeld() + room);
      render(w, unkept);
      EXPECT_LT(SoGLRenderCache::getBytesBesides() - before, one / 8) << "a list kept in " << room << " bytes";
      EXPECT_TRUE(windowPixels(w) == keptPixels);
      SoShape::letGoOfKeptLists();
    }
    SoGLRenderCache::setBytesAllowed(allowed);
  }
}

// A render cache recorded over shapes drawn from kept lists calls those
// lists: it holds a few bytes for each, not copies of their vertices, and
// draws the same. A kept list a cache calls lives while the cache does,
// however the kept lists are let go, and goes, with the bytes it counted
// for, with the last cache that calls it.
TEST_F(ShapeRenderTest, RenderCachesCallTheKeptListsTheyDraw) {
  GLTestWindow w(100, 100);
  ASSERT_TRUE(w.ok());
  SoShape::letGoOfKeptLists();
  const auto spheres = [](const char *caching) {
    return std::string("Separator { renderCaching ") + caching +
           " Translation { translation -0.5 0 0 } Sphere { radius 0.3 }"
           " Translation { translation 1 0 0 } Sphere { radius 0.3 } }";
  };
  SoNode *plain = read(spheres("OFF"));
  ASSERT_NE(plain, nullptr);
  const size_t before = SoGLRenderCache::getBytesBesides();
  const size_t cachesBefore = SoGLRenderCache::getBytesHeld() - before;
  render(w, plain);
  const std::vector<unsigned long> plainPixels = windowPixels(w);
  EXPECT_NE(pixel(w, 25, 50), black);
  const size_t one = SoGLRenderCache::getBytesBesides() - before;
  ASSERT_GT(one, size_t(4000));
  SoShape::letGoOfKeptLists();
  // (What the separator drawn holds besides stays.)
  const size_t base = SoGLRenderCache::getBytesBesides();

  SoNode *cached = read(spheres("ON"));
  ASSERT_NE(cached, nullptr);
  for (int i = 0; i < 2; i++) {
    render(w, cached);
    EXPECT_TRUE(windowPixels(w) == plainPixels) << "render " << i;
  }
  const size_t caches = SoGLRenderCache::getBytesHeld() - SoGLRenderCache::getBytesBesides() - cachesBefore;
  EXPECT_GT(caches, size_t(0)) << "no cache recorded";
  EXPECT_LT(caches, one / 4) << "the cache holds copies of the kept list";
  SoShape::letGoOfKeptLists();
  EXPECT_GE(SoGLRenderCache::getBytesBesides() - base, one - (base - before)) << "a kept list a cache calls let go";
  render(w, cached);
  EXPECT_TRUE(windowPixels(w) == plainPixels);
  owned.pop_back();
  cached->unref();
  EXPECT_EQ(SoGLRenderCache::getBytesBesides(), base);
}

// Cylinders each of a height of its own keep a list each. Drawn in turn at
// two details whose lists together pass the bound of one of them (a
// molecule's bonds dragged and at rest), both details' lists stay kept:
// none is made again. Where one picture alone needs more than the bound,
// what does not fit is drawn directly, the same, render after render,
// and the lists kept are not made again either.
TEST_F(ShapeRenderTest, KeptListsOfShapesOfTheirOwnSizesAreNotMadeAgain) {
  GLTestWindow w(100, 100);
  ASSERT_TRUE(w.ok());
  SoShape::letGoOfKeptLists();
  const auto cylinders = [this](int n, const char *complexity) {
    // (No render caches, which would hold copies of the lists.)
    std::string text = std::string("Separator { renderCaching OFF Complexity { value ") + complexity +
                       " } OrthographicCamera { position 0 0 5 height 4 }";
    for (int i = 0; i < n; i++)
      text += " Separator { renderCaching OFF Translation { translation " +
              std::to_string(-1.9 + 3.8 * (i % 60) / 60.0) + " " + std::to_string(-1.9 + 3.8 * (i / 60 % 60) / 60.0) +
              " 0 } Cylinder { radius 0.02 height " + std::to_string(0.01 + 0.0001 * i) + " } }";
    return read(text + " }");
  };
  // (4 000 lists at each detail, about 720 000 vertices in all.)
  SoNode *fine = cylinders(4000, "0.5"), *coarse = cylinders(4000, "0.3");
  ASSERT_NE(fine, nullptr);
  ASSERT_NE(coarse, nullptr);
  render(w, fine);
  const std::vector<unsigned long> finePixels = windowPixels(w);
  render(w, coarse);
  const uint64_t made = SoShape::getKeptListsMade();
  for (int i = 0; i < 2; i++) {
    render(w, fine);
    EXPECT_TRUE(windowPixels(w) == finePixels);
    render(w, coarse);
  }
  EXPECT_EQ(SoShape::getKeptListsMade(), made) << "lists made again";
  EXPECT_EQ(SoShape::getNumKeptLists(), size_t(8000));
  SoShape::letGoOfKeptLists();

  // (20 000 lists of about 108 vertices each, past the bound.)
  SoNode *many = cylinders(20000, "0.5");
  ASSERT_NE(many, nullptr);
  for (int i = 0; i < 6; i++) render(w, many);
  const std::vector<unsigned long> manyPixels = windowPixels(w);
  const uint64_t kept = SoShape::getKeptListsMade();
  EXPECT_LT(SoShape::getNumKeptLists(), size_t(20000));
  for (int i = 0; i < 2; i++) {
    render(w, many);
    EXPECT_TRUE(windowPixels(w) == manyPixels);
  }
  EXPECT_EQ(SoShape::getKeptListsMade(), kept) << "lists made again";

  // Past the bound, the lists of a picture no longer drawn make room for
  // the next: drawn directly while the renders that used them are recent,
  // the coarse cylinders keep lists of their own once they are not, the
  // same picture; and those are not made again.
  for (int i = 0; i < 6; i++) render(w, coarse);
  const uint64_t coarseKept = SoShape::getKeptListsMade();
  EXPECT_GE(coarseKept - kept, 4000u) << "the lists no render uses were not let go";
  EXPECT_EQ(SoShape::getNumKeptLists(), size_t(4000));
  render(w, fine);
  EXPECT_TRUE(windowPixels(w) == finePixels);
  render(w, coarse);
  render(w, coarse);
  EXPECT_EQ(SoShape::getKeptListsMade(), coarseKept + 4000) << "only the fine lists are made";
  SoShape::letGoOfKeptLists();
}

TEST_F(ShapeRenderTest, FaceSetsDrawPerFaceColoursOnEveryPath) {
  GLTestWindow w(100, 100);
  ASSERT_TRUE(w.ok());
  static const SbVec3f coords[6] = {{-1, -.5f, 0}, {0, -.5f, 0}, {1, -.5f, 0}, {-1, .5f, 0}, {0, .5f, 0}, {1, .5f, 0}};
  static const SbColor colours[2] = {{1, 0, 0}, {0, 0, 1}};
  struct Case {
    const char *text;
    int faceType;
  };
  const Case cases[] = {
      {"IndexedFaceSet { coordIndex [0,1,4,3,-1,1,2,5,4] }", SoShapeHintsElement::CONVEX},
      {"IndexedFaceSet { coordIndex [0,1,4,3,-1,1,2,5,4] }", SoShapeHintsElement::UNKNOWN_FACE_TYPE},
  };
  for (const Case &c : cases) {
    SoNode *shape = read(c.text);
    ASSERT_NE(shape, nullptr);
    render(w, under(
                  [&c](SoState *s, SoNode *n) {
                    SoCoordinateElement::set3(s, n, 6, coords);
                    SoMaterialBindingElement::set(s, n, SoMaterialBindingElement::PER_FACE);
                    SoDiffuseColorElement::set(s, n, 2, colours);
                    SoShapeHintsElement::set(s, n, SoShapeHintsElement::UNKNOWN_ORDERING,
                                             SoShapeHintsElement::UNKNOWN_SHAPE_TYPE,
                                             static_cast<SoShapeHintsElement::FaceType>(c.faceType));
                  },
                  shape));
    EXPECT_EQ(pixel(w, 25, 50), (ShapePixel{255, 0, 0})) << c.text << " " << c.faceType;
    EXPECT_EQ(pixel(w, 75, 50), (ShapePixel{0, 0, 255})) << c.text << " " << c.faceType;
    EXPECT_EQ(pixel(w, 50, 10), black) << c.text << " " << c.faceType;
  }
}

TEST_F(ShapeRenderTest, StripsAndMeshesDrawTheirFacesAndParts) {
  GLTestWindow w(100, 100);
  ASSERT_TRUE(w.ok());
  // Two rows of two quads from x -1 to 1, y -1 to 1: as a mesh, and as two
  // strips (the rows).
  static const SbVec3f grid[9] = {{-1, -1, 0}, {0, -1, 0}, {1, -1, 0}, {-1, 0, 0}, {0, 0, 0},
                                  {1, 0, 0},   {-1, 1, 0}, {0, 1, 0},  {1, 1, 0}};
  static const SbVec3f strips[12] = {{-1, 0, 0}, {-1, -1, 0}, {0, 0, 0}, {0, -1, 0}, {1, 0, 0}, {1, -1, 0},
                                     {-1, 1, 0}, {-1, 0, 0},  {0, 1, 0}, {0, 0, 0},  {1, 1, 0}, {1, 0, 0}};
  static const SbColor colours[8] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0},
                                     {1, 0, 1}, {0, 1, 1}, {1, 1, 1}, {0.5f, 0.5f, 0.5f}};
  struct Case {
    const char *text;
    const SbVec3f *coords;
    int numCoords;
    int32_t binding;
    ShapePixel lowerLeft, upperRight;
  };
  const Case cases[] = {
      // Per quad: quad 0 lower left, quad 3 upper right.
      {"QuadMesh { verticesPerColumn 3 verticesPerRow 3 }",
       grid,
       9,
       SoMaterialBindingElement::PER_FACE,
       {255, 0, 0},
       {255, 255, 0}},
      // Per row.
      {"QuadMesh { verticesPerColumn 3 verticesPerRow 3 }",
       grid,
       9,
       SoMaterialBindingElement::PER_PART,
       {255, 0, 0},
       {0, 255, 0}},
      // Per strip, and per triangle: strip 1's last triangle is number 7.
      {"TriangleStripSet { numVertices [6, 6] }",
       strips,
       12,
       SoMaterialBindingElement::PER_PART,
       {255, 0, 0},
       {0, 255, 0}},
      {"TriangleStripSet { numVertices [6, 6] }",
       strips,
       12,
       SoMaterialBindingElement::PER_FACE,
       {255, 0, 0},
       {128, 128, 128}},
  };
  for (const Case &c : cases) {
    SoNode *shape = read(c.text);
    ASSERT_NE(shape, nullptr);
    render(w, under(
                  [&c](SoState *s, SoNode *n) {
                    SoCoordinateElement::set3(s, n, c.numCoords, c.coords);
                    SoMaterialBindingElement::set(s, n, c.binding);
                    SoDiffuseColorElement::set(s, n, 8, colours);
                  },
                  shape));
    // (5, 80) lies in the upper-left triangle of the lower-left quad,
    // (95, 20) in the lower-right triangle of the upper-right one.
    ShapePixel ll = pixel(w, 5, 80), ur = pixel(w, 95, 20);
    EXPECT_EQ(ll, c.lowerLeft) << c.text << " " << c.binding;
    EXPECT_NEAR(ur.r, c.upperRight.r, 1) << c.text << " " << c.binding;
    EXPECT_NEAR(ur.g, c.upperRight.g, 1) << c.text << " " << c.binding;
    EXPECT_NEAR(ur.b, c.upperRight.b, 1) << c.text << " " << c.binding;
  }
}

TEST_F(ShapeRenderTest, LinesWithoutNormalsDrawUnlitAndLightingComesBack) {
  unsetenv("TSR_LIGHT_HACK");
  GLTestWindow w(100, 100);
  ASSERT_TRUE(w.ok());
  static const SbVec3f coords[2] = {{-1, 0.01f, 0}, {1, 0.01f, 0}};
  SoNode *lines = read("LineSet { }");
  ASSERT_NE(lines, nullptr);
  SoGroup *root = under([](SoState *s, SoNode *n) { SoCoordinateElement::set3(s, n, 2, coords); }, lines);
  GLboolean lightingAfter = GL_FALSE;
  root->addChild(new StateNode([&](SoState *, SoNode *) { lightingAfter = glIsEnabled(GL_LIGHTING); }));
  render(w, root);
  EXPECT_TRUE(lightingAfter);
  bool unlitGrey = false;
  for (int y = 48; y <= 51; y++) unlitGrey = unlitGrey || pixel(w, 50, y) == grey;
  EXPECT_TRUE(unlitGrey) << "the line shows the diffuse colour";
}

}  // namespace
