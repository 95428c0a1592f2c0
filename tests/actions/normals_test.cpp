// The normal generator: face normals, smoothing within the crease angle,
// coincident vertices within the tolerance.
#include <gtest/gtest.h>

#include <dirent.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "HashNormals.h"
#include "SoCallbackAction.h"
#include "SoCoordinateElement.h"
#include "SoDB.h"
#include "SoIndexedFaceSet.h"
#include "SoInput.h"
#include "SoNormalGenerator.h"
#include "SoSeparator.h"
#include "SoUnknownNode.h"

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
  const SbVec3f faceNormals[6] = {SbVec3f(0, 0, -1), SbVec3f(0, 0, 1),  SbVec3f(0, -1, 0),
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

// --- The same normals as the spatial hash gave ---

namespace {

struct Mesh {
  std::vector<SbVec3f> coords;
  std::vector<std::vector<int32_t>> faces;  // coordinate indices per polygon
};

// The generator's normals for the mesh, the points given with their
// coordinate indices or without.
std::vector<SbVec3f> generated(const Mesh &m, float crease, bool withIndex) {
  SoNormalGenerator gen(4);
  for (const std::vector<int32_t> &f : m.faces) {
    gen.beginPolygon();
    for (int32_t i : f) {
      if (withIndex)
        gen.polygonVertex(m.coords[size_t(i)], i);
      else
        gen.polygonVertex(m.coords[size_t(i)]);
    }
    gen.endPolygon();
  }
  gen.generate(crease);
  return std::vector<SbVec3f>(gen.getNormals(), gen.getNormals() + gen.getNumNormals());
}

std::vector<SbVec3f> byHash(const Mesh &m, float crease) {
  std::vector<std::vector<SbVec3f>> polygons;
  for (const std::vector<int32_t> &f : m.faces) {
    polygons.emplace_back();
    for (int32_t i : f) polygons.back().push_back(m.coords[size_t(i)]);
  }
  return hash_normals::normals(polygons, crease);
}

// Bit for bit, the points given with and without their indices.
void expectSameAsHash(const Mesh &m, float crease) {
  const std::vector<SbVec3f> want = byHash(m, crease);
  for (bool withIndex : {true, false}) {
    SCOPED_TRACE(withIndex ? "with indices" : "without");
    const std::vector<SbVec3f> got = generated(m, crease, withIndex);
    ASSERT_EQ(got.size(), want.size());
    size_t differ = 0;
    while (differ < got.size() && memcmp(&got[differ], &want[differ], sizeof(SbVec3f)) == 0) differ++;
    EXPECT_EQ(differ, got.size()) << "first difference at vertex " << differ;
  }
}

// A grid of (n + 1)^2 points as quads cut into two triangles, heights by f.
template <class F>
Mesh grid(int n, float size, F f) {
  Mesh m;
  for (int j = 0; j <= n; j++)
    for (int i = 0; i <= n; i++) {
      const float x = -size + 2 * size * float(i) / float(n), y = -size + 2 * size * float(j) / float(n);
      m.coords.emplace_back(x, y, f(x, y));
    }
  for (int j = 0; j < n; j++)
    for (int i = 0; i < n; i++) {
      const int32_t a = j * (n + 1) + i, b = a + 1, c = b + n + 1, d = a + n + 1;
      m.faces.push_back({a, b, c});
      m.faces.push_back({a, c, d});
    }
  return m;
}

// A sphere whose seam and poles repeat coordinates under other indices.
Mesh sphere(int slices) {
  Mesh m;
  for (int j = 0; j <= slices; j++)
    for (int i = 0; i <= slices; i++) {
      const float phi = float(M_PI) * float(j) / float(slices),
                  theta = 2.0f * float(M_PI) * float(i % slices) / float(slices);
      m.coords.emplace_back(std::sin(phi) * std::cos(theta), std::sin(phi) * std::sin(theta), std::cos(phi));
    }
  for (int j = 0; j < slices; j++)
    for (int i = 0; i < slices; i++) {
      const int32_t a = j * (slices + 1) + i, b = a + 1, c = b + slices + 1, d = a + slices + 1;
      m.faces.push_back({a, d, c, b});
    }
  return m;
}

}  // namespace

TEST(NormalGeneratorTest, SameNormalsAsTheHashOnGeneratedShapes) {
  const float creases[] = {0.0f, 0.5f, 1.6f, 3.2f};
  for (float crease : creases) {
    SCOPED_TRACE(crease);
    expectSameAsHash(grid(40, 2.0f, [](float x, float y) { return 0.15f * std::sin(3 * x) * std::cos(4 * y); }),
                     crease);
    expectSameAsHash(grid(12, 1.0f, [](float, float) { return 0.0f; }), crease);
    expectSameAsHash(sphere(24), crease);
    Mesh cube;
    cube.coords = {SbVec3f(0, 0, 0), SbVec3f(1, 0, 0), SbVec3f(1, 1, 0), SbVec3f(0, 1, 0),
                   SbVec3f(0, 0, 1), SbVec3f(1, 0, 1), SbVec3f(1, 1, 1), SbVec3f(0, 1, 1)};
    cube.faces = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 4, 7, 3}, {1, 2, 6, 5}};
    expectSameAsHash(cube, crease);
  }
}

// Shapes where positions lie within the tolerance without being equal, or
// coordinates are not numbers, signed zeros, one point, scales at the ends
// of the float range, degenerate faces: whichever way the coincidences are
// found, the normals are the hash's.
TEST(NormalGeneratorTest, SameNormalsAsTheHashAtTheEdges) {
  Mesh near;  // two triangles meeting at an angle, a corner 0.0002 apart
  near.coords = {SbVec3f(0, 0, 0), SbVec3f(1, 0, 0), SbVec3f(0.5f, 0.5f, 0), SbVec3f(0.5002f, 0.5f, 0),
                 SbVec3f(0.5f, 0.5f, 1)};
  near.faces = {{0, 1, 2}, {3, 1, 4}};
  Mesh notNumbers;
  notNumbers.coords = {SbVec3f(0, 0, 0), SbVec3f(NAN, 0, 0), SbVec3f(0, INFINITY, 0), SbVec3f(1, 0, 0),
                       SbVec3f(0, 1, 0)};
  notNumbers.faces = {{0, 1, 2}, {0, 3, 4}, {1, 3, 4}};
  Mesh zeros;
  zeros.coords = {SbVec3f(0, 0, 0), SbVec3f(-0.0f, 0, -0.0f), SbVec3f(1, 0, 0), SbVec3f(0, 1, 0), SbVec3f(0, 0, 1)};
  zeros.faces = {{0, 2, 3}, {1, 4, 2}, {1, 3, 4}};
  Mesh point;
  point.coords = {SbVec3f(3, 3, 3)};
  point.faces = {{0, 0, 0}, {0, 0, 0, 0}};
  Mesh degenerate;
  degenerate.coords = {SbVec3f(0, 0, 0), SbVec3f(1, 0, 0), SbVec3f(2, 0, 0), SbVec3f(0, 1, 0)};
  degenerate.faces = {{0, 1, 2}, {0, 1, 3}, {1, 2, 3}};
  const Mesh tiny = grid(6, 1e-34f, [](float x, float) { return x; });
  const Mesh huge = grid(6, 1e37f, [](float x, float y) { return x - y; });
  const Mesh dense = grid(30, 1.0f, [](float x, float y) { return 1e-5f * x * y; });
  for (const Mesh *m :
       std::vector<const Mesh *>{&near, &notNumbers, &zeros, &point, &degenerate, &tiny, &huge, &dense}) {
    for (float crease : {0.5f, 3.2f}) expectSameAsHash(*m, crease);
  }
}

// Random meshes of random polygons over few coordinates, some repeated
// under other indices, some moved by less than the tolerance.
TEST(NormalGeneratorTest, SameNormalsAsTheHashOnRandomMeshes) {
  std::mt19937 random(99u);
  auto unit = [&] { return float(random() % 2001) / 1000.0f - 1.0f; };
  for (int round = 0; round < 200; round++) {
    SCOPED_TRACE(round);
    Mesh m;
    const int points = 3 + int(random() % 60);
    for (int i = 0; i < points; i++) {
      const int kind = int(random() % 8);
      if (kind == 0 && i > 0) {
        m.coords.push_back(m.coords[random() % m.coords.size()]);  // the same position again
      } else if (kind == 1 && i > 0 && round % 2 == 0) {
        SbVec3f p = m.coords[random() % m.coords.size()];
        p[0] += 1e-5f;  // within the tolerance
        m.coords.push_back(p);
      } else {
        m.coords.emplace_back(unit(), unit(), unit());
      }
    }
    const int faces = 1 + int(random() % 40);
    for (int f = 0; f < faces; f++) {
      std::vector<int32_t> face;
      for (int k = 3 + int(random() % 3); k > 0; k--) face.push_back(int32_t(random() % m.coords.size()));
      m.faces.push_back(face);
    }
    expectSameAsHash(m, round % 3 == 0 ? 0.0f : 0.8f);
  }
}

// Every indexed face set of the corpus worlds, under the coordinates in
// force where it stands.
TEST(NormalGeneratorTest, SameNormalsAsTheHashOnTheCorpusWorlds) {
  SoDB::init();
  if (SoType::fromName("WWWAnchor").isBad())
    SoType::createType(
        SoGroup::getClassTypeId(), "WWWAnchor", []() -> void * { return SoUnknownNode::createStandIn("WWWAnchor"); },
        static_cast<short>(SoNode::getNextActionMethodIndex()));
  const std::string dir = std::string(GLIMMORA_CORPUS_DIR) + "/vrml1";
  DIR *d = opendir(dir.c_str());
  if (d == nullptr) GTEST_SKIP() << "no corpus at " << dir;
  std::vector<std::string> files;
  while (dirent *e = readdir(d)) {
    const std::string name = e->d_name;
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".wrl") == 0) files.push_back(dir + "/" + name);
  }
  closedir(d);
  int shapes = 0;
  for (const std::string &file : files) {
    SCOPED_TRACE(file);
    SoInput in;
    ASSERT_TRUE(in.openFile(file.c_str()));
    SoSeparator *root = SoDB::readAll(&in);
    ASSERT_NE(root, nullptr);
    root->ref();
    std::vector<Mesh> meshes;
    SoCallbackAction action;
    action.addPreCallback(
        SoIndexedFaceSet::getClassTypeId(),
        [](void *data, SoCallbackAction *a, const SoNode *node) {
          const SoCoordinateElement *ce = SoCoordinateElement::getInstance(a->getState());
          const SoMFLong &index = static_cast<const SoIndexedFaceSet *>(node)->coordIndex;
          Mesh m;
          for (int32_t i = 0; i < ce->getNum(); i++) m.coords.push_back(ce->get3(i));
          std::vector<int32_t> face;
          for (int i = 0; i <= index.getNum(); i++) {
            const int32_t c = i < index.getNum() ? index[i] : -1;
            if (c >= 0 && c < ce->getNum()) {
              face.push_back(c);
            } else if (!face.empty()) {
              m.faces.push_back(face);
              face.clear();
            }
          }
          static_cast<std::vector<Mesh> *>(data)->push_back(m);
          return SoCallbackAction::CONTINUE;
        },
        &meshes);
    action.apply(root);
    for (const Mesh &m : meshes) {
      shapes++;
      for (float crease : {0.0f, 0.5f, 1.5f}) expectSameAsHash(m, crease);
    }
    root->unref();
  }
  EXPECT_GT(shapes, 0);
}

// A generator given what a shape kept from its last generation takes those
// normals only when made from the same points, polygons and crease angle:
// each generation of a sequence that changes one of them at a time is bit
// for bit a generation without anything kept. What is kept is counted
// while it is kept.
TEST(NormalGeneratorTest, KeptNormalsServeOnlyTheSameInput) {
  const auto wave = [](float x, float y) { return 0.15f * std::sin(3 * x) * std::cos(4 * y); };
  const Mesh base = grid(24, 2.0f, wave);
  Mesh moved = base;
  moved.coords[300][2] += 0.25f;
  Mesh recut = base;  // the same points, each quad cut along its other diagonal
  for (size_t f = 0; f + 1 < recut.faces.size(); f += 2) {
    const std::vector<int32_t> first = recut.faces[f], second = recut.faces[f + 1];  // a b c, a c d
    recut.faces[f] = {first[0], first[1], second[2]};
    recut.faces[f + 1] = {first[1], first[2], second[2]};
  }
  Mesh fewer = base;
  fewer.faces.pop_back();
  Mesh squares = base;  // the same points again, as quads
  squares.faces.clear();
  for (size_t f = 0; f + 1 < base.faces.size(); f += 2)
    squares.faces.push_back({base.faces[f][0], base.faces[f][1], base.faces[f][2], base.faces[f + 1][2]});
  struct Step {
    const char *what;
    const Mesh *mesh;
    float crease;
  };
  const Step steps[] = {
      {"a first generation", &base, 0.5f},
      {"the same again", &base, 0.5f},
      {"one point moved", &moved, 0.5f},
      {"another crease angle", &moved, 0.1f},
      {"the quads cut the other way", &recut, 0.1f},
      {"one face fewer", &fewer, 0.1f},
      {"the same points as quads", &squares, 0.1f},
      {"the first again", &base, 0.5f},
      {"the first again, once more", &base, 0.5f},
  };
  const size_t before = SoNormalGenerator::Kept::totalBytes();
  {
    SoNormalGenerator::Kept kept;
    for (const Step &s : steps) {
      SCOPED_TRACE(s.what);
      SoNormalGenerator gen(4);
      for (const std::vector<int32_t> &f : s.mesh->faces) {
        gen.beginPolygon();
        for (int32_t i : f) gen.polygonVertex(s.mesh->coords[size_t(i)], i);
        gen.endPolygon();
      }
      gen.generate(s.crease, &kept);
      const std::vector<SbVec3f> want = generated(*s.mesh, s.crease, true);
      ASSERT_EQ(size_t(gen.getNumNormals()), want.size());
      EXPECT_EQ(memcmp(gen.getNormals(), want.data(), want.size() * sizeof(SbVec3f)), 0);
      EXPECT_EQ(SoNormalGenerator::Kept::totalBytes(), before + want.size() * sizeof(SbVec3f));
    }
  }
  EXPECT_EQ(SoNormalGenerator::Kept::totalBytes(), before);
}

// --- One sum per position, and work that grows with the points ---

namespace {

// The generator fed a mesh, the points with their coordinate indices.
struct Fed {
  SoNormalGenerator gen{4};
  explicit Fed(const Mesh &m, float crease) {
    for (const std::vector<int32_t> &f : m.faces) {
      gen.beginPolygon();
      for (int32_t i : f) gen.polygonVertex(m.coords[size_t(i)], i);
      gen.endPolygon();
    }
    gen.generate(crease);
  }
};

// One triangle given `copies` times.
Mesh repeatedTriangle(int copies) {
  Mesh m;
  m.coords = {SbVec3f(0, 0, 0), SbVec3f(1, 0, 0), SbVec3f(0, 1, 0.5f)};
  m.faces.assign(size_t(copies), std::vector<int32_t>{0, 1, 2});
  return m;
}

// A fan of `segments` triangles around a centre `rise` above its rim.
Mesh fan(int segments, float rise) {
  Mesh m;
  m.coords.emplace_back(0, 0, rise);
  for (int i = 0; i < segments; i++) {
    const double a = 2 * M_PI * i / segments;
    m.coords.emplace_back(float(std::cos(a)), float(std::sin(a)), 0.0f);
  }
  for (int i = 0; i < segments; i++) m.faces.push_back({0, 1 + i, 1 + (i + 1) % segments});
  return m;
}

}  // namespace

// Positions of tens of points (the generator gathers their faces' normals
// by value there): the same normals as the reference, faces repeated or
// not, within the crease angle of each other or not.
TEST(NormalGeneratorTest, SameNormalsAsTheHashAtCrowdedPositions) {
  Mesh twice = fan(30, 1.0f);  // each face given twice, one after the other
  twice.faces.clear();
  for (int i = 0; i < 30; i++)
    for (int copy = 0; copy < 2; copy++) twice.faces.push_back({0, 1 + i, 1 + (i + 1) % 30});
  Mesh mixed = fan(50, 0.8f);  // every fifth face flat on the rim's plane
  for (size_t f = 0; f < mixed.faces.size(); f += 5) mixed.faces[f] = {int32_t(f % 50) + 1, 0, 0};
  for (const Mesh *m : {&twice, &mixed}) {
    for (float crease : {0.0f, 0.3f, 0.9f, 3.2f}) {
      SCOPED_TRACE(crease);
      expectSameAsHash(*m, crease);
    }
  }
  for (float crease : {0.2f, 1.0f}) expectSameAsHash(fan(60, 1.0f), crease);
  expectSameAsHash(repeatedTriangle(40), 0.5f);
}

// Every point of a position whose faces are all within the crease angle of
// each other gets the one normal, bit for bit: on the lit world's wavy grid
// there are as many distinct (position, normal) pairs as positions.
TEST(NormalGeneratorTest, APositionWithinTheCreaseHasOneNormal) {
  const Mesh m = grid(160, 2.0f, [](float x, float y) { return 0.15f * std::sin(3 * x) * std::cos(4 * y); });
  for (bool withIndex : {true, false}) {
    SCOPED_TRACE(withIndex ? "with indices" : "without");
    const std::vector<SbVec3f> normals = generated(m, 0.5f, withIndex);
    std::vector<SbVec3f> firstAt(m.coords.size());
    std::vector<bool> seen(m.coords.size(), false);
    size_t point = 0, differ = 0;
    for (const std::vector<int32_t> &f : m.faces)
      for (int32_t i : f) {
        const SbVec3f &n = normals[point++];
        if (!seen[size_t(i)]) {
          seen[size_t(i)] = true;
          firstAt[size_t(i)] = n;
        } else if (memcmp(&firstAt[size_t(i)], &n, sizeof n) != 0) {
          differ++;
        }
      }
    EXPECT_EQ(differ, 0u) << "points whose normal differs from the first at their position";
  }
}

// One triangle repeated, a fan with its centre in the plane of its rim and
// a fan with its centre raised (a cone, each face turned its own way): the
// steps are a few per point, not as many as there are points at one
// position, and the normals are what a person expects.
TEST(NormalGeneratorTest, ManyFacesAtOnePositionTakeWorkInProportion) {
  struct Case {
    const char *what;
    Mesh small, large;
    float crease;
  };
  const Case cases[] = {
      {"one triangle repeated", repeatedTriangle(3000), repeatedTriangle(12000), 0.5f},
      {"a flat fan", fan(3000, 0.0f), fan(12000, 0.0f), 0.5f},
      {"a cone, smooth", fan(3000, 0.3f), fan(12000, 0.3f), 1.0f},
      {"a cone, creased", fan(3000, 1.0f), fan(12000, 1.0f), 0.5f},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    for (const Mesh *m : {&c.small, &c.large}) {
      const Fed f(*m, c.crease);
      const double points = double(f.gen.getNumNormals());
      // Each point visited once or twice, with the points and normals near
      // it: not every other point of its position (thousands here).
      EXPECT_LE(double(f.gen.getSteps()), 32.0 * points) << f.gen.getSteps() << " steps for " << points << " points";
    }
  }
  // The repeated triangle and the flat fan: every normal the face's.
  {
    const Fed f(repeatedTriangle(12000), 0.5f);
    SbVec3f face = SbVec3f(1, 0, 0).cross(SbVec3f(0, 1, 0.5f));
    face.normalize();
    for (int i = 0; i < f.gen.getNumNormals(); i += 997) EXPECT_TRUE(near(f.gen.getNormal(i), face)) << i;
  }
  {
    const Fed f(fan(12000, 0.0f), 0.5f);
    for (int i = 0; i < f.gen.getNumNormals(); i += 997) EXPECT_TRUE(near(f.gen.getNormal(i), SbVec3f(0, 0, 1))) << i;
  }
  // The smooth cone's centre: all its faces lie within the crease angle of
  // each other, so the centre points straight up, the same at every face.
  {
    const Fed f(fan(12000, 0.3f), 1.0f);
    const SbVec3f first = f.gen.getNormal(0);
    EXPECT_TRUE(near(first, SbVec3f(0, 0, 1)));
    for (int i = 0; i < f.gen.getNumNormals(); i += 3)
      EXPECT_EQ(memcmp(&f.gen.getNormal(i), &first, sizeof first), 0) << i;
  }
  // The creased cone's centre: a face takes only the faces within the
  // crease angle of it, about an eighth of the way round to each side, so
  // its centre normal leans its own way, near the exact average (the
  // crease is tested between directions gathered about a tenth of a
  // radian wide).
  {
    const Mesh m = fan(12000, 1.0f);
    const Fed f(m, 0.5f);
    const float cosCrease = float(std::cos(0.5));
    std::vector<SbVec3f> faces;
    for (int i = 0; i < f.gen.getNumNormals(); i += 3) {
      const SbVec3f a = m.coords[0], b = m.coords[size_t(m.faces[size_t(i / 3)][1])],
                    c = m.coords[size_t(m.faces[size_t(i / 3)][2])];
      SbVec3f n = a.cross(b) + b.cross(c) + c.cross(a);
      n.normalize();
      faces.push_back(n);
    }
    for (size_t t = 0; t < faces.size(); t += 1499) {
      SbVec3f exact(0, 0, 0);
      for (const SbVec3f &g : faces)
        if (g.dot(faces[t]) > cosCrease) exact += g;
      exact.normalize();
      const SbVec3f got = f.gen.getNormal(int(t * 3));
      EXPECT_GT(got.dot(exact), std::cos(0.15)) << t;
      EXPECT_GT(got.dot(faces[t]), std::cos(0.5)) << t;
    }
  }
}

namespace {

// `count` triangles with all three corners at one point, as many at a
// point 2.5 tolerances beside it, a triangle spanning the unit square (the
// tolerance is 2e-4) and two corners closer than the tolerance, so that
// coincidences are looked up point by point in the spatial hash.
Mesh twoCrowdedPoints(int count) {
  const float tol = 2.0f / 10000.0f;
  Mesh m;
  m.coords = {SbVec3f(0, 0, 0),
              SbVec3f(1, 0, 0),
              SbVec3f(0, 1, 0),
              SbVec3f(0.5f, 0.5f, 0),
              SbVec3f(0.5f + 2.5f * tol, 0.5f, 0),
              SbVec3f(0.2f, 0.2f, 0),
              SbVec3f(0.2f + 0.5f * tol, 0.2f, 0)};
  m.faces = {{0, 1, 2}, {5, 1, 2}, {6, 2, 0}};
  for (int i = 0; i < count; i++) m.faces.push_back({3, 3, 3});
  for (int i = 0; i < count; i++) m.faces.push_back({4, 4, 4});
  return m;
}

// A disk of `segments` segments round the origin (the tolerance is 4e-4):
// a fan from its centre to an inner ring 1.5 tolerances out, whose
// neighbouring points lie far closer than the tolerance, and quads from
// there to the rim. The rim rises `rise` above the centre.
Mesh diskWithAFineInnerRing(int segments, float rise) {
  const float inner = 1.5f * 4.0f / 10000.0f;
  Mesh m;
  m.coords.emplace_back(0, 0, 0);
  for (int i = 0; i < segments; i++) {
    const double a = 2 * M_PI * i / segments;
    m.coords.emplace_back(inner * float(std::cos(a)), inner * float(std::sin(a)), 0.0f);
  }
  for (int i = 0; i < segments; i++) {
    const double a = 2 * M_PI * i / segments;
    m.coords.emplace_back(float(std::cos(a)), float(std::sin(a)), rise);
  }
  const int32_t n = segments;
  for (int32_t i = 0; i < n; i++) m.faces.push_back({0, 1 + i, 1 + (i + 1) % n});
  for (int32_t i = 0; i < n; i++) m.faces.push_back({1 + i, 1 + n + i, 1 + n + (i + 1) % n, 1 + (i + 1) % n});
  return m;
}

// A grid of n x n quads whose corners' coordinates are whole numbers (the
// low bits of each coordinate's float the same, 0), with one triangle two
// of whose corners lie within the tolerance of each other, so that the
// hash decides.
Mesh wholeNumberGrid(int n) {
  Mesh m;
  for (int j = 0; j <= n; j++)
    for (int i = 0; i <= n; i++) m.coords.emplace_back(float(i), float(j), float((i + j) % 2));
  for (int32_t j = 0; j < n; j++)
    for (int32_t i = 0; i < n; i++) {
      const int32_t a = j * (n + 1) + i;
      m.faces.push_back({a, a + 1, a + n + 2, a + n + 1});
    }
  const int32_t at = int32_t(m.coords.size());
  m.coords.emplace_back(0.5f, 0.5f, 3.0f);
  m.coords.emplace_back(0.5f + 0.0001f * float(n), 0.5f, 3.0f);
  m.coords.emplace_back(0.5f, 1.5f, 3.0f);
  m.faces.push_back({at, at + 1, at + 2});
  return m;
}

}  // namespace

// Where the position table gives up (positions within the tolerance of
// each other), the points are looked up in the spatial hash: a point costs
// the distinct positions it looks past, not the points there, and never
// more than a few hundred; the normals are the reference's wherever no
// point looks past that many.
TEST(NormalGeneratorTest, TheSpatialHashTakesWorkInProportionToThePoints) {
  struct Case {
    const char *what;
    Mesh small, large;
    double perPoint;  // steps per point at most
  };
  const Case cases[] = {
      {"two crowded points 2.5 tolerances apart", twoCrowdedPoints(4000), twoCrowdedPoints(16000), 16.0},
      {"a flat disk with a fine inner ring", diskWithAFineInnerRing(3000, 0.0f), diskWithAFineInnerRing(12000, 0.0f),
       300.0},
      {"a grid of whole numbers", wholeNumberGrid(60), wholeNumberGrid(120), 16.0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    for (const Mesh *m : {&c.small, &c.large}) {
      const Fed f(*m, 0.5f);
      const double points = double(f.gen.getNumNormals());
      EXPECT_LE(double(f.gen.getSteps()), c.perPoint * points)
          << f.gen.getSteps() << " steps for " << points << " points";
    }
  }
  // Every normal of the flat disk points up.
  {
    const Fed f(diskWithAFineInnerRing(12000, 0.0f), 0.5f);
    int differ = 0;
    for (int i = 0; i < f.gen.getNumNormals(); i++) differ += !near(f.gen.getNormal(i), SbVec3f(0, 0, 1));
    EXPECT_EQ(differ, 0);
  }
  // Bit for bit the reference's where it is quick.
  for (float crease : {0.5f, 3.2f}) {
    expectSameAsHash(twoCrowdedPoints(200), crease);
    expectSameAsHash(diskWithAFineInnerRing(100, 0.0f), crease);
    expectSameAsHash(diskWithAFineInnerRing(100, 0.2f), crease);
  }
}

namespace {

// Quads whose corners lie in distinct cells of the spatial hash (cells
// twice the tolerance wide in a box of 1000 a side, its corners at the
// first quad's), the first quad with two points within the tolerance of
// each other (so that the hash decides), 2^15 points in all. aimed: every
// cell one that the hash of old, a fixed one, sent to bucket 0 of 2^15 (a
// multiple of 2^15 in its low bits, found in an instant from its
// multipliers); otherwise random cells.
Mesh quadsInCells(bool aimed) {
  constexpr int kPoints = 1 << 15;
  constexpr float kSide = 1000.0f;
  const float tol = (3 * kSide) / 10000.0f;
  const double w = 2.0 * tol;
  const long long cells = static_cast<long long>(kSide / w) - 1;
  Mesh m;
  m.coords = {SbVec3f(0, 0, 0), SbVec3f(kSide, kSide, kSide), SbVec3f(0.25f * tol, 0, 0), SbVec3f(kSide, 0, 0)};
  std::unordered_set<long long> taken;
  auto add = [&](long long x, long long y, long long z) {
    if (x < 1 || y < 1 || z < 1 || x >= cells || y >= cells || z >= cells) return;
    if (!taken.insert((x * cells + y) * cells + z).second) return;
    m.coords.emplace_back(float((x + 0.5) * w), float((y + 0.5) * w), float((z + 0.5) * w));
  };
  const uint64_t mask = kPoints - 1;
  uint64_t inverseOfY = 1;  // 19349663^-1 modulo 2^15 (Newton's steps)
  for (int i = 0; i < 5; i++) inverseOfY *= 2 - 19349663ULL * inverseOfY;
  std::mt19937 random(7u);
  for (long long x = 1, z = 1; m.coords.size() < size_t(kPoints);) {
    if (aimed) {
      // y * 19349663 = x * 73856093 ^ z * 83492791 in the low 15 bits.
      const uint64_t wanted = (uint64_t(x) * 73856093ULL ^ uint64_t(z) * 83492791ULL) & mask;
      const long long y = static_cast<long long>((wanted * inverseOfY) & mask);
      EXPECT_EQ(hash_normals::bucketOf(x, y, z, kPoints), 0);
      add(x, y, z);
      if (++z == cells) z = 1, x++;
    } else {
      add(1 + random() % (cells - 1), 1 + random() % (cells - 1), 1 + random() % (cells - 1));
    }
  }
  for (int32_t i = 0; i < kPoints; i += 4) m.faces.push_back({i, i + 1, i + 2, i + 3});
  return m;
}

}  // namespace

// Points in cells a file has aimed at one bucket of the spatial hash (a
// fixed hash's) take the work of points in random cells, within a factor
// of two: the buckets are the run's own. Both make the same normals as
// the reference would where no bucket is crowded.
TEST(NormalGeneratorTest, CellsAimedAtOneBucketTakeTheWorkOfRandomCells) {
  const Mesh aimed = quadsInCells(true), random = quadsInCells(false);
  ASSERT_EQ(aimed.coords.size(), size_t(1 << 15));
  const Fed a(aimed, 0.5f), r(random, 0.5f);
  const double aimedPerPoint = double(a.gen.getSteps()) / double(1 << 15);
  const double randomPerPoint = double(r.gen.getSteps()) / double(1 << 15);
  EXPECT_LE(aimedPerPoint, 2.0 * randomPerPoint) << aimedPerPoint << " steps a point against " << randomPerPoint;
  // Each corner is a position of its own: every normal is its quad's.
  for (const Fed *f : {&a, &r}) {
    int differ = 0;
    for (int i = 4; i < f->gen.getNumNormals(); i++) {
      SbVec3f face(0, 0, 0);
      const SbVec3f *c = &(f == &a ? aimed : random).coords[size_t(i & ~3)];
      for (int k = 0; k < 4; k++) face += c[k].cross(c[(k + 1) % 4]);
      face.normalize();
      differ += !near(f->gen.getNormal(i), face);
    }
    EXPECT_EQ(differ, 0);
  }
}

// The run's seed decides which slots and buckets points take, never what
// is found: under two seeds the same points make the same normals, to the
// bit, by other steps, whether their positions are found in the table of
// positions (all apart) or through the spatial hash (one within the
// tolerance of another). Normals kept under one seed are not taken under
// the other (the fingerprint is the run's own), and are under their own.
TEST(NormalGeneratorTest, AnotherSeedMakesTheSameNormalsThroughOtherSlotsAndBuckets) {
  const Mesh within = quadsInCells(false);
  Mesh apart = within;
  apart.coords[2] = SbVec3f(0, 1000.0f, 0);  // no longer within the tolerance of the first corner
  const struct {
    const char *what;
    const Mesh *mesh;
  } cases[] = {{"positions apart", &apart}, {"positions within the tolerance", &within}};
  const uint64_t seeds[2][3] = {{1, 2, 3}, {0x9E3779B97F4A7C15ULL, 0xC2B2AE3D27D4EB4FULL, 0x165667B19E3779F9ULL}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const uint64_t points = c.mesh->coords.size();
    SoNormalGenerator::Kept kept;
    std::vector<SbVec3f> normals[2];
    uint64_t steps[2] = {0, 0};
    for (int s = 0; s < 2; s++) {
      SoNormalGenerator::setHashSeed(seeds[s][0], seeds[s][1], seeds[s][2]);
      for (int again = 0; again < 2; again++) {
        SoNormalGenerator gen(4);
        for (const std::vector<int32_t> &f : c.mesh->faces) {
          gen.beginPolygon();
          for (int32_t i : f) gen.polygonVertex(c.mesh->coords[size_t(i)], i);
          gen.endPolygon();
        }
        gen.generate(0.5f, &kept);
        ASSERT_EQ(uint64_t(gen.getNumNormals()), points);
        if (again == 0) {
          normals[s].assign(gen.getNormals(), gen.getNormals() + points);
          steps[s] = gen.getSteps();
          EXPECT_GT(steps[s], points) << "seed " << s << ": made, not taken from what another seed kept";
        } else {
          EXPECT_EQ(gen.getSteps(), points) << "seed " << s << ": taken from what it kept";
          EXPECT_EQ(memcmp(gen.getNormals(), normals[s].data(), points * sizeof(SbVec3f)), 0);
        }
      }
    }
    EXPECT_EQ(memcmp(normals[0].data(), normals[1].data(), points * sizeof(SbVec3f)), 0);
    EXPECT_NE(steps[0], steps[1]);
  }
  std::random_device drawn;  // the run's seed unforeseen again
  SoNormalGenerator::setHashSeed(uint64_t(drawn()) << 32 | drawn(), uint64_t(drawn()) << 32 | drawn(),
                                 uint64_t(drawn()) << 32 | drawn());
}

namespace {

// A mesh for the tests of the seed: a box of 10 000 round (tolerance 1,
// the hash's cells 2 wide from 0), then triangles, each a corner and two
// others, in the order given.
struct SeedMesh {
  Mesh mesh;
  SeedMesh() {
    mesh.coords = {SbVec3f(0, 0, 0), SbVec3f(4000, 3000, 3000), SbVec3f(0, 3000, 0)};
    mesh.faces = {{0, 1, 2}};
  }
  // A triangle at corner c whose other corners lie along u and v from it;
  // the index of its corner's point.
  int32_t add(const SbVec3f &c, const SbVec3f &u, const SbVec3f &v) {
    const int32_t at = int32_t(mesh.coords.size());
    mesh.coords.insert(mesh.coords.end(), {c, c + u, c + v});
    mesh.faces.push_back({at, at + 1, at + 2});
    return at;
  }
};

}  // namespace

// A point within the tolerance of earlier positions joins the ring of the
// one the search through its cells meets first, the cells in their order
// and each cell's positions newest first: which other cells share a bucket
// with those searched (the seed's doing), and how many of their positions
// it passes over there, change nothing. Few points make few buckets, so
// that cells share them under many of the seeds.
TEST(NormalGeneratorTest, APointJoinsTheSameRingUnderEverySeed) {
  struct Case {
    const char *what;
    SeedMesh m;
    int32_t point, joins, notJoins;
  };
  std::vector<Case> cases(2);
  {
    // p at 2.2 (cell 1) within the tolerance of a at 1.7 (cell 0) and of
    // d at 2.9 (cell 1), which are not within it of each other.
    Case &c = cases[0];
    c.what = "a point between two positions in two cells";
    c.joins = c.m.add(SbVec3f(1.7f, 0, 0), SbVec3f(0, 30, 0), SbVec3f(0, 0, 30));
    c.notJoins = c.m.add(SbVec3f(2.9f, 0, 0), SbVec3f(6, 40, 0), SbVec3f(0, 0, 40));
    c.point = c.m.add(SbVec3f(2.2f, 0, 0), SbVec3f(0, 50, 9), SbVec3f(-10, 0, 50));
  }
  {
    // p at 2.05 within the tolerance of m at 1.5 alone, both of cell 0
    // along x, which holds 250 positions more, below 0.93, that came after
    // m: p's search passes over them and any other cell's positions that
    // share their bucket before it meets m, the oldest there. Sixty other
    // cells of eight positions each came after m too.
    Case &c = cases[1];
    c.what = "a point past 250 positions of its cell";
    const SbVec3f far(500, 20, 0), farther(0, 20, 500);
    c.joins = c.m.add(SbVec3f(1.5f, 10.5f, 10.5f), SbVec3f(0, 30, 0), SbVec3f(0, 0, 30));
    for (int cell = 0; cell < 60; cell++)
      for (int k = 0; k < 8; k++) c.m.add(SbVec3f(100.1f + 2 * cell + 0.2f * k, 10.5f, 10.5f), far, farther);
    for (int k = 0; k < 250; k++) c.m.add(SbVec3f(0.05f + 0.0035f * k, 10.5f, 10.5f), far, farther);
    c.point = c.m.add(SbVec3f(2.05f, 10.5f, 10.5f), SbVec3f(0, 50, 9), SbVec3f(-10, 0, 50));
    c.notJoins = c.point - 3;
  }
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const Mesh &m = c.m.mesh;
    std::vector<SbVec3f> first;
    for (uint64_t seed = 1; seed <= 256; seed++) {
      SCOPED_TRACE(testing::Message() << "seed " << seed);
      SoNormalGenerator::setHashSeed(seed, seed * 0x9E3779B97F4A7C15ULL, ~seed);
      const Fed f(m, 3.2f);
      ASSERT_EQ(size_t(f.gen.getNumNormals()), m.coords.size());
      if (first.empty())
        first.assign(f.gen.getNormals(), f.gen.getNormals() + m.coords.size());
      else
        ASSERT_EQ(memcmp(f.gen.getNormals(), first.data(), first.size() * sizeof(SbVec3f)), 0);
    }
    // Every face taken (the crease past a half turn): the point and the
    // position it joined share their normal.
    EXPECT_TRUE(near(first[size_t(c.point)], first[size_t(c.joins)]));
    EXPECT_FALSE(near(first[size_t(c.point)], first[size_t(c.notJoins)]));
  }
  std::random_device drawn;  // the run's seed unforeseen again
  SoNormalGenerator::setHashSeed(uint64_t(drawn()) << 32 | drawn(), uint64_t(drawn()) << 32 | drawn(),
                                 uint64_t(drawn()) << 32 | drawn());
}
