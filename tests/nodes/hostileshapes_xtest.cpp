// Shapes whose fields claim far more than their coordinates hold: start
// indices and vertex counts near 2^31, coordinate and normal indices of
// 2^31 - 1, with default normals (which the shapes generate). Each scene is
// drawn on a window of the private X server, bounded, ray-picked and
// turned into primitives: nothing crashes, nothing large is allocated, the
// hostile shape draws nothing, and the cube drawn after it is still there.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <sys/resource.h>

#include <string>
#include <vector>

#include "AbortAt.h"
#include "GLTestWindow.h"
#include "AllocationWatch.h"
#include "SbViewportRegion.h"
#include "SoCallbackAction.h"
#include "SoDB.h"
#include "SoGLRenderAction.h"
#include "SoGetBoundingBoxAction.h"
#include "SoInput.h"
#include "SoPickedPoint.h"
#include "SoPath.h"
#include "SoRayPickAction.h"
#include "SoSearchAction.h"
#include "SoSeparator.h"
#include "SoShape.h"

namespace {

// Four corners of the window (the default view is the cube -1..1).
const char kCorners[] = "Coordinate3 { point [ -1 -1 0, 1 -1 0, 1 1 0, -1 1 0 ] }\n";

struct HostileShape {
  const char *name;
  std::string shape;
};

std::vector<HostileShape> hostileShapes() {
  return {
      {"face set, start 2e9", "FaceSet { startIndex 2000000000 numVertices [ 4 ] }"},
      {"face set, start 2^31-1", "FaceSet { startIndex 2147483647 numVertices [ -1 ] }"},
      {"face set, start 2e9, all", "FaceSet { startIndex 2000000000 }"},
      {"face set, counts 2^31-1", "FaceSet { numVertices [ 2147483647, 2147483647, 4 ] }"},
      {"strip set, start 2e9", "TriangleStripSet { startIndex 2000000000 numVertices [ 4 ] }"},
      {"strip set, start 2^31-1", "TriangleStripSet { startIndex 2147483647 }"},
      {"quad mesh, start 2e9", "QuadMesh { startIndex 2000000000 verticesPerRow 2 verticesPerColumn 2 }"},
      {"quad mesh, rows 2^31-1", "QuadMesh { verticesPerRow 2147483647 verticesPerColumn 2147483647 }"},
      {"indexed face set, index 2e9", "IndexedFaceSet { coordIndex [ 0, 1, 2000000000, -1 ] }"},
      {"indexed face set, index 2^31-1", "IndexedFaceSet { coordIndex [ 0, 1, 2147483647, -1 ] }"},
      {"indexed face set, normal index 2^31-1",
       "IndexedFaceSet { coordIndex [ 0, 1, 2, 99, -1 ] normalIndex [ 2147483647, 0, 1, 2 ] }"},
      {"indexed strip set, index 2^31-1", "IndexedTriangleStripSet { coordIndex [ 0, 1, 2147483647, 3, -1 ] }"},
      {"indexed strip set, normal index 2e9",
       "IndexedTriangleStripSet { coordIndex [ 0, 1, 99, 3 ] normalIndex [ 2000000000, 1, 2, 3 ] }"},
      {"point set, start 2e9", "PointSet { startIndex 2000000000 numPoints 2000000000 }"},
      {"line set, start 2e9", "LineSet { startIndex 2000000000 numVertices [ 2000000000 ] }"},
      {"indexed line set, index 2^31-1", "IndexedLineSet { coordIndex [ 0, 2147483647, 1, -1 ] }"},
      {"nurbs surface, 2^31-1 points",
       "NurbsSurface { numUControlPoints 2147483647 numVControlPoints 2147483647"
       " uKnotVector [ 0, 0, 1, 1 ] vKnotVector [ 0, 0, 1, 1 ] }"},
      {"nurbs curve, 2^31-1 points", "NurbsCurve { numControlPoints 2147483647 knotVector [ 0, 0, 1, 1 ] }"},
  };
}

// Seen through a camera whose view is the square -1..1: the coordinates at
// its corners, the shape (lit, so that it wants normals), and an unlit red
// cube in the middle.
std::string sceneWith(const std::string &shape) {
  std::string scene =
      "#VRML V1.0 ascii\nSeparator {\n"
      "OrthographicCamera { position 0 0 5 height 2 }\n";
  scene.append(kCorners).append("Separator { ").append(shape).append(" }\n");
  scene.append(
      "LightModel { model BASE_COLOR } Material { diffuseColor 1 0 0 }\n"
      "Cube { width 0.5 height 0.5 depth 0.5 }\n}\n");
  return scene;
}

SoSeparator *readHostileScene(const std::string &text) {
  SoInput in;
  in.setBuffer(text.data(), text.size());
  SoSeparator *root = SoDB::readAll(&in);
  if (root != nullptr) root->ref();
  return root;
}

int triangles = 0;
void countTriangle(void *, SoCallbackAction *, const SoPrimitiveVertex *, const SoPrimitiveVertex *,
                   const SoPrimitiveVertex *) {
  triangles++;
}

class HostileShapes : public ::testing::Test {
 protected:
  void SetUp() override { SoDB::init(); }
};

#if !defined(GLIMMORA_ASAN)
// Without the sanitizer's allocation hooks, the address space is what
// bounds the test: a 24 GB allocation fails instead of being counted.
struct AddressSpaceLimit {
  rlimit saved{};
  explicit AddressSpaceLimit(rlim_t bytes) {
    getrlimit(RLIMIT_AS, &saved);
    rlimit l = saved;
    if (l.rlim_cur == RLIM_INFINITY || l.rlim_cur > bytes) l.rlim_cur = bytes;
    setrlimit(RLIMIT_AS, &l);
  }
  ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &saved); }
};
#endif

TEST_F(HostileShapes, DrawNothingAndAllocateLittle) {
  GLTestWindow w(64, 64);
  ASSERT_TRUE(w.ok());
  const SbViewportRegion region(64, 64);
  for (const HostileShape &c : hostileShapes()) {
    SCOPED_TRACE(c.name);
    SoSeparator *root = readHostileScene(sceneWith(c.shape));
    ASSERT_NE(root, nullptr);
    SbBox3f box;
    const SoPickedPoint *picked = nullptr;
    SoRayPickAction pick(region);
    triangles = 0;
    {
#if defined(GLIMMORA_ASAN)
      glimmora_test::AllocationWatch watch;
#else
      AddressSpaceLimit limit(rlim_t(8) << 30);
#endif
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      SoGLRenderAction render(region);
      render.apply(root);
      glFinish();

      SoGetBoundingBoxAction bbox(region);
      bbox.apply(root);
      box = bbox.getBoundingBox();

      pick.setPoint(SbVec2s(32, 32));
      pick.apply(root);
      picked = pick.getPickedPoint();

      SoCallbackAction cb;
      cb.addTriangleCallback(SoShape::getClassTypeId(), countTriangle, nullptr);
      cb.apply(root);
#if defined(GLIMMORA_ASAN)
      EXPECT_LT(watch.largestAllocation(), size_t(16) << 20);
#endif
    }
    std::vector<unsigned char> px = w.readPixels();
    auto at = [&](int x, int y) {
      size_t i = (size_t(y) * 64 + size_t(x)) * 4;
      return std::vector<int>{px[i], px[i + 1], px[i + 2]};
    };
    EXPECT_EQ(at(32, 32), (std::vector<int>{255, 0, 0})) << "the cube after the shape is drawn";
    EXPECT_EQ(at(4, 4), (std::vector<int>{0, 0, 0})) << "the hostile shape draws nothing";
    EXPECT_EQ(at(60, 60), (std::vector<int>{0, 0, 0})) << "the hostile shape draws nothing";
    ASSERT_FALSE(box.isEmpty());
    // The box may take in coordinates a shape names without drawing them
    // (a face set's counts), never more.
    for (int i = 0; i < 3; i++) {
      EXPECT_LE(box.getMax()[i], 1.0f);
      EXPECT_GE(box.getMin()[i], -1.0f);
    }
    ASSERT_NE(picked, nullptr);
    EXPECT_NEAR(picked->getPoint()[2], 0.25f, 1e-4f) << "the cube's front is picked";
    EXPECT_EQ(triangles, 12) << "only the cube's triangles";
    root->unref();
  }
}

// Shapes of many primitives spread over a 64 x 64 window: one shape node
// each, seen through a camera whose view is the square -1..1.
struct LargeShape {
  const char *name;
  std::string text;
};

std::string point(float x, float y) { return std::to_string(x) + " " + std::to_string(y) + " 0,"; }

std::vector<LargeShape> largeShapes() {
  // A 32 x 32 grid of squares, a strip of 64 slivers, one line and 64
  // points on every row of pixels.
  std::string squares, squareCounts, squareIndex, strip, rows, rowCounts, rowIndex, points, meshPoints;
  for (int j = 0; j < 32; j++)
    for (int i = 0; i < 32; i++) {
      const float x0 = -1.0f + i / 16.0f, y0 = -1.0f + j / 16.0f, x1 = x0 + 1 / 16.0f, y1 = y0 + 1 / 16.0f;
      squares += point(x0, y0) + point(x1, y0) + point(x1, y1) + point(x0, y1);
      squareCounts += "4,";
      const int k = 4 * (32 * j + i);
      for (int c = 0; c < 4; c++) squareIndex += std::to_string(k + c) + ",";
      squareIndex += "-1,";
    }
  for (int k = 0; k <= 64; k++) strip += point(-1.0f + k / 32.0f, -1.0f) + point(-1.0f + k / 32.0f, 1.0f);
  for (int r = 0; r < 64; r++) {
    const float y = -1.0f + (r + 0.5f) / 32.0f;
    rows += point(-1.0f, y) + point(1.0f, y);
    rowCounts += "2,";
    rowIndex += std::to_string(2 * r) + "," + std::to_string(2 * r + 1) + ",-1,";
    for (int c = 0; c < 64; c++) points += point(-1.0f + (c + 0.5f) / 32.0f, y);
  }
  for (int j = 0; j <= 32; j++)
    for (int i = 0; i <= 32; i++) meshPoints += point(-1.0f + i / 16.0f, -1.0f + j / 16.0f);
  auto coords = [](const std::string &p) { return "Coordinate3 { point [ " + p + " ] }\n"; };
  return {
      {"face set", coords(squares) + "FaceSet { numVertices [ " + squareCounts + " ] }"},
      {"indexed face set", coords(squares) + "IndexedFaceSet { coordIndex [ " + squareIndex + " ] }"},
      {"indexed face set of faces of unknown shape",
       coords(squares) + "ShapeHints { faceType UNKNOWN_FACE_TYPE }\nIndexedFaceSet { coordIndex [ " + squareIndex +
           " ] }"},
      {"triangle strip", coords(strip) + "TriangleStripSet { numVertices [ 130 ] }"},
      {"quad mesh", coords(meshPoints) + "QuadMesh { verticesPerRow 33 verticesPerColumn 33 }"},
      {"line set", coords(rows) + "LineSet { numVertices [ " + rowCounts + " ] }"},
      {"indexed line set", coords(rows) + "IndexedLineSet { coordIndex [ " + rowIndex + " ] }"},
      {"point set", coords(points) + "PointSet { }"},
  };
}

// An aborted render ends inside one large shape, between its primitives,
// and a separator that was recording a cache of it keeps no part of it:
// the next render draws the whole shape, as does the one after (from the
// cache, which a separator whose caching is on makes at once).
TEST_F(HostileShapes, AnAbortEndsALargeShapeBetweenItsPrimitives) {
  GLTestWindow w(64, 64);
  ASSERT_TRUE(w.ok());
  const SbViewportRegion region(64, 64);
  for (const LargeShape &c : largeShapes()) {
    SCOPED_TRACE(c.name);
    SoSeparator *root = readHostileScene(std::string("#VRML V1.0 ascii\nSeparator {\n"
                                                     "OrthographicCamera { position 0 0 5 height 2 }\n"
                                                     "LightModel { model BASE_COLOR } Material { diffuseColor 1 0 0 }\n"
                                                     "Separator { renderCaching ON\n") +
                                         c.text + " }\n}\n");
    ASSERT_NE(root, nullptr);
    SoSearchAction search;
    search.setType(SoShape::getClassTypeId());
    search.apply(root);
    ASSERT_NE(search.getPath(), nullptr);
    SoGLRenderAction render(region);
    // Ended the second time it asks while the shape draws: the first time
    // is before the shape draws anything.
    AbortAt abort{&render, search.getPath()->getTail(), 2};
    abort.install();
    auto litAfterRender = [&] {
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      render.apply(root);
      glFinish();
      const std::vector<unsigned char> px = w.readPixels();
      int lit = 0;
      for (size_t i = 0; i + 3 < px.size(); i += 4) lit += px[i] != 0 ? 1 : 0;
      return lit;
    };
    const int partial = litAfterRender();
    EXPECT_TRUE(render.hasTerminated());
    EXPECT_LT(partial, 64 * 64 / 2) << "the shape stopped part way";
    abort.armed = false;
    EXPECT_GT(litAfterRender(), 64 * 64 * 9 / 10) << "drawn whole afterwards";
    EXPECT_GT(litAfterRender(), 64 * 64 * 9 / 10) << "and from its cache";
    root->unref();
  }
}

// Faces of fewer than three vertices draw nothing and make no GL call: a
// face set of thousands of them records no more into a list than one of a
// face of each (a world of millions of them would otherwise fill the
// render caches' lists with nothing, and take seconds to replay). So for
// each kind of face that draws nothing, and both face sets.
TEST_F(HostileShapes, FacesOfFewerThanThreeVerticesRecordNothing) {
  GLTestWindow w(64, 64);
  ASSERT_TRUE(w.ok());
  const SbViewportRegion region(64, 64);
  auto repeated = [](const std::string &s, int n) {
    std::string r;
    for (int i = 0; i < n; i++) r += s;
    return r;
  };
  // Points enough for every face of a face set of 3 000 faces.
  const std::string points = "Coordinate3 { point [ " + repeated("0 0 0,", 6000) + " ] }\n";
  auto recorded = [&](const std::string &shape) {
    SoSeparator *root =
        readHostileScene("#VRML V1.0 ascii\nSeparator { renderCaching OFF\n" + points + shape + "\n}\n");
    EXPECT_NE(root, nullptr);
    if (root == nullptr) return GLint(-1);
    SoGLRenderAction render(region);
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    render.apply(root);
    GLint bytes = 0;
    glGetIntegerv(GL_LIST_SIZE_KRV, &bytes);
    glEndList();
    glDeleteLists(list, 1);
    root->unref();
    return bytes;
  };
  const struct {
    const char *what;
    std::string face, index;
  } kinds[] = {{"no vertex", "0,", "-1,"}, {"one vertex", "1,", "0,-1,"}, {"two vertices", "2,", "0,1,-1,"}};
  for (const auto &k : kinds) {
    SCOPED_TRACE(k.what);
    const GLint one = recorded("FaceSet { numVertices [ " + k.face + " ] }");
    EXPECT_EQ(recorded("FaceSet { numVertices [ " + repeated(k.face, 3000) + " ] }"), one);
    const GLint indexedOne = recorded("IndexedFaceSet { coordIndex [ " + k.index + " ] }");
    EXPECT_EQ(recorded("IndexedFaceSet { coordIndex [ " + repeated(k.index, 3000) + " ] }"), indexedOne);
  }
}

}  // namespace
