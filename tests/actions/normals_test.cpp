// The normal generator: face normals, smoothing within the crease angle,
// coincident vertices within the tolerance.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "SoNormalGenerator.h"

namespace {

// The six faces of the unit cube, counter-clockwise seen from outside.
void feedCube(SoNormalGenerator &gen, bool clockwise = false) {
  const SbVec3f c[8] = {SbVec3f(0, 0, 0), SbVec3f(1, 0, 0), SbVec3f(1, 1, 0), SbVec3f(0, 1, 0),
                        SbVec3f(0, 0, 1), SbVec3f(1, 0, 1), SbVec3f(1, 1, 1), SbVec3f(0, 1, 1)};
  const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 4, 7, 3}, {1, 2, 6, 5}};
  for (const auto &f : faces) {
    gen.beginPolygon();
    for (int k = 0; k < 4; k++) gen.polygonVertex(c[f[clockwise ? 3 - k : k]]);
    gen.endPolygon();
  }
}

bool near(const SbVec3f &a, const SbVec3f &b) {
  return std::fabs(a[0] - b[0]) < 1e-5 && std::fabs(a[1] - b[1]) < 1e-5 && std::fabs(a[2] - b[2]) < 1e-5;
}

}  // namespace

TEST(NormalGeneratorTest, CubeKeepsFaceNormalsBelowTheCreaseAndSmoothsAbove) {
  const SbVec3f faceNormals[6] = {SbVec3f(0, 0, -1), SbVec3f(0, 0, 1), SbVec3f(0, -1, 0),
                                  SbVec3f(0, 1, 0),  SbVec3f(-1, 0, 0), SbVec3f(1, 0, 0)};
  SoNormalGenerator sharp;
  feedCube(sharp);
  sharp.generate(0.5f);
  ASSERT_EQ(sharp.getNumNormals(), 24);
  for (int i = 0; i < 24; i++) EXPECT_TRUE(near(sharp.getNormal(i), faceNormals[i / 4])) << i;

  SoNormalGenerator smooth;
  feedCube(smooth);
  smooth.generate(1.6f);
  const float k = 1.0f / std::sqrt(3.0f);
  for (int i = 0; i < 24; i++) {
    SbVec3f n = smooth.getNormal(i);
    for (int a = 0; a < 3; a++) EXPECT_NEAR(std::fabs(n[a]), k, 1e-5) << i;
  }
}

TEST(NormalGeneratorTest, ClockwiseFacesPointAway) {
  SoNormalGenerator gen;
  feedCube(gen, true);
  gen.generate(0.5f);
  EXPECT_TRUE(near(gen.getNormal(4), SbVec3f(0, 0, -1))) << "the top face turned inside";
}

TEST(NormalGeneratorTest, VerticesWithinTheToleranceShareANormal) {
  // Two triangles meeting at an angle, their shared corner 0.0002 apart,
  // inside points spanning the unit cube (tolerance 0.0003).
  struct Case {
    float gap;
    bool shared;
  } cases[] = {{0.0002f, true}, {0.0004f, false}};
  for (const Case &c : cases) {
    SoNormalGenerator gen;
    gen.triangle(SbVec3f(0, 0, 0), SbVec3f(1, 0, 0), SbVec3f(0.5f, 0.5f, 0));
    gen.triangle(SbVec3f(0.5f + c.gap, 0.5f, 0), SbVec3f(1, 0, 0), SbVec3f(0.5f, 0.5f, 1));
    gen.generate(3.0f);
    EXPECT_EQ(near(gen.getNormal(2), gen.getNormal(3)), c.shared) << c.gap;
  }
}

TEST(NormalGeneratorTest, CoordinatesThatAreNotNumbersStayInTheHash) {
  SoNormalGenerator gen;
  gen.triangle(SbVec3f(0, 0, 0), SbVec3f(NAN, 0, 0), SbVec3f(0, INFINITY, 0));
  gen.triangle(SbVec3f(0, 0, 0), SbVec3f(1, 0, 0), SbVec3f(0, 1, 0));
  gen.generate(0.5f);
  EXPECT_EQ(gen.getNumNormals(), 6);
  EXPECT_TRUE(near(gen.getNormal(5), SbVec3f(0, 0, 1)));
}
