// Primitive generation through a callback action with one triangle
// callback.
// A sphere's primitives through a callback action with one triangle
// callback, at complexity 0.75 (depth 17) and 1 (depth 30): triangles per
// second, and the time per triangle at 1 against 0.75 (same run), which
// stays near 1 when generation costs the same per triangle at any size.
#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "LitWorldText.h"
#include "NodeTestShape.h"
#include "SoCallbackAction.h"
#include "SoComplexityElement.h"
#include "SoCoordinateElement.h"
#include "SoIndexedFaceSet.h"
#include "SoNormalElement.h"
#include "SoQuadMesh.h"
#include "SoShape.h"
#include "SoDB.h"
#include "SoGroup.h"
#include "SoRayPickAction.h"
#include "SoSeparator.h"
#include "SoShapeHints.h"
#include "SoSphere.h"
#include "SoState.h"

namespace {

// Sets the complexity for what follows it.
class ComplexityNode : public SoNode {
 public:
  explicit ComplexityNode(float c) : value(c) {}
  static void initClass() {
    if (!classTypeId.isBad()) return;
    classTypeId = SoType::createType(SoNode::getClassTypeId(), "BenchComplexity", nullptr,
                                     static_cast<short>(nextActionMethodIndex++));
  }
  SoType getTypeId() const override { return classTypeId; }
  void callback(SoCallbackAction *a) override { SoComplexityElement::set(a->getState(), this, value); }

 private:
  float value;
  static inline SoType classTypeId;
};

double cpuSeconds() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Seconds per triangle the callback action receives from the root's
// shapes, over repeats traversals; the root is unreferenced.
double secondsPerTriangle(SoGroup *root, int repeats) {
  root->ref();
  long count = 0;
  SoCallbackAction ca;
  ca.addTriangleCallback(
      SoShape::getClassTypeId(),
      [](void *data, SoCallbackAction *, const SoPrimitiveVertex *, const SoPrimitiveVertex *,
         const SoPrimitiveVertex *) { ++*static_cast<long *>(data); },
      &count);
  // Thread CPU time: other work on a shared machine does not count.
  double t0 = cpuSeconds();
  for (int r = 0; r < repeats; r++) ca.apply(root);
  double seconds = cpuSeconds() - t0;
  root->unref();
  return seconds / double(count);
}

double secondsPerSphereTriangle(float complexity, int repeats) {
  SoGroup *root = new SoGroup;
  root->addChild(new ComplexityNode(complexity));
  root->addChild(new SoSphere);
  return secondsPerTriangle(root, repeats);
}

void BM_SphereTriangles(benchmark::State &st) {
  SoDB::init();
  ComplexityNode::initClass();
  double at075 = 0, at1 = 0;
  for (auto _ : st) {
    at075 = secondsPerSphereTriangle(0.75f, 200);
    at1 = secondsPerSphereTriangle(1.0f, 64);
  }
  st.counters["triangles_per_s_075"] = 1.0 / at075;
  st.counters["triangles_per_s_1"] = 1.0 / at1;
  st.counters["ratio_1_to_075"] = at1 / at075;
}
BENCHMARK(BM_SphereTriangles)->Unit(benchmark::kMillisecond)->Iterations(3);

// Coordinates (and normals) of an n x n grid of quads for what follows.
class GridNode : public SoNode {
 public:
  GridNode(int n, bool withNormals) : normals(withNormals) {
    for (int y = 0; y <= n; y++)
      for (int x = 0; x <= n; x++) {
        coords.emplace_back(float(x), float(y), float((x * y) % 3) * 0.1f);
        normalList.emplace_back(0.0f, 0.0f, 1.0f);
      }
  }
  static void initClass() {
    if (!classTypeId.isBad()) return;
    classTypeId =
        SoType::createType(SoNode::getClassTypeId(), "BenchGrid", nullptr, static_cast<short>(nextActionMethodIndex++));
  }
  SoType getTypeId() const override { return classTypeId; }
  void callback(SoCallbackAction *a) override {
    SoCoordinateElement::set3(a->getState(), this, int32_t(coords.size()), coords.data());
    if (normals) SoNormalElement::set(a->getState(), this, int32_t(normalList.size()), normalList.data());
  }

 private:
  bool normals;
  std::vector<SbVec3f> coords, normalList;
  static inline SoType classTypeId;
};

double secondsPerGridTriangle(int n, bool withNormals, int repeats) {
  SoGroup *root = new SoGroup;
  root->addChild(new GridNode(n, withNormals));
  SoIndexedFaceSet *ifs = new SoIndexedFaceSet;
  std::vector<int32_t> idx;
  for (int y = 0; y < n; y++)
    for (int x = 0; x < n; x++) {
      int a = y * (n + 1) + x;
      idx.insert(idx.end(), {a, a + 1, a + n + 2, a + n + 1, -1});
    }
  ifs->coordIndex.setValues(0, int(idx.size()), idx.data());
  root->addChild(ifs);
  return secondsPerTriangle(root, repeats);
}

// Indexed face set grids of 64 x 64 and 256 x 256 quads: triangles per
// second with given normals and with generated ones, and the time per
// triangle of the large grid against the small one (same run).
void BM_IndexedFaceSetGrids(benchmark::State &st) {
  SoDB::init();
  GridNode::initClass();
  double small = 0, large = 0, generated = 0;
  for (auto _ : st) {
    small = secondsPerGridTriangle(64, true, 16);
    large = secondsPerGridTriangle(256, true, 1);
    generated = secondsPerGridTriangle(256, false, 1);
  }
  st.counters["triangles_per_s_64"] = 1.0 / small;
  st.counters["triangles_per_s_256"] = 1.0 / large;
  st.counters["triangles_per_s_generated_normals_256"] = 1.0 / generated;
  st.counters["ratio_256_to_64"] = large / small;
}
BENCHMARK(BM_IndexedFaceSetGrids)->Unit(benchmark::kMillisecond)->Iterations(3);

// Quad meshes of 256 x 256 and 1024 x 1024 vertices with default normals:
// triangles per second and the time per triangle of the large mesh
// against the small one (same run).
double secondsPerMeshTriangle(int n, int repeats) {
  SoGroup *root = new SoGroup;
  root->addChild(new GridNode(n - 1, false));
  SoQuadMesh *mesh = new SoQuadMesh;
  mesh->verticesPerColumn = n;
  mesh->verticesPerRow = n;
  root->addChild(mesh);
  return secondsPerTriangle(root, repeats);
}

void BM_QuadMeshes(benchmark::State &st) {
  SoDB::init();
  GridNode::initClass();
  double small = 0, large = 0;
  for (auto _ : st) {
    small = secondsPerMeshTriangle(256, 16);
    large = secondsPerMeshTriangle(1024, 1);
  }
  st.counters["triangles_per_s_256"] = 1.0 / small;
  st.counters["triangles_per_s_1024"] = 1.0 / large;
  st.counters["ratio_1024_to_256"] = large / small;
}
BENCHMARK(BM_QuadMeshes)->Unit(benchmark::kMillisecond)->Iterations(3);

// Picks at the middle of the lit world of 51 200 triangles, read from its
// file (no normals given: the face set generates them for every pick),
// each pick after the first taking the normals the shape kept, against
// picks of a second copy whose crease angle flips between 0.5 and the next
// float before each pick (so that it generates them afresh every time),
// timed in alternation: "fresh_to_kept" is the ratio of their times.
void BM_PickLitWorldKeptAgainstFreshNormals(benchmark::State &st) {
  SoDB::init();
  SoSeparator *kept = readScene(glimmora_test::litWorldText()), *fresh = readScene(glimmora_test::litWorldText());
  if (kept == nullptr || fresh == nullptr) {
    st.SkipWithError("the lit world was not read");
    return;
  }
  SoShapeHints *hints = new SoShapeHints;
  fresh->insertChild(hints, 0);
  const float creases[2] = {0.5f, std::nextafter(0.5f, 1.0f)};
  SoRayPickAction pick(SbViewportRegion(640, 480));
  pick.setPoint(SbVec2s(320, 240));
  pick.apply(kept);
  double withKept = 0, withFresh = 0;
  long hits = 0, flips = 0;
  for (auto _ : st) {
    const double t0 = glimmora_test::threadSeconds();
    pick.apply(kept);
    hits += pick.getPickedPoint() != nullptr;
    const double t1 = glimmora_test::threadSeconds();
    hints->creaseAngle = creases[flips++ & 1];
    pick.apply(fresh);
    hits += pick.getPickedPoint() != nullptr;
    const double t2 = glimmora_test::threadSeconds();
    withKept += t1 - t0;
    withFresh += t2 - t1;
  }
  if (hits != 2 * long(st.iterations())) st.SkipWithError("a pick missed the world");
  st.counters["kept_ms_per_pick"] = withKept / double(st.iterations()) * 1e3;
  st.counters["fresh_to_kept"] = withFresh / withKept;
  kept->unref();
  fresh->unref();
}
BENCHMARK(BM_PickLitWorldKeptAgainstFreshNormals)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
