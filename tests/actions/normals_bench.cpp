// The normal generator on flat grids of 64 x 64 and 256 x 256
// quadrilaterals: points per second, and the time per point on the large
// grid against the small one (same run), which stays near 1 when finding
// coincident vertices is near linear.  And on the wavy grid of the lit
// world (51 200 triangles, 153 600 face vertices) fed with the coordinate
// index of each point, as an indexed face set feeds it, against the
// generator as it was (every point looked up in the spatial hash,
// HashNormals.h) in the same run, in the thread's CPU time: "vs_hash" =
// time / the old time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "BenchSupport.h"
#include "HashNormals.h"
#include "SoNormalGenerator.h"

namespace {

double secondsPerPoint(int n, int repeats) {
  double total = 0;
  for (int r = 0; r < repeats; r++) {
    auto t0 = std::chrono::steady_clock::now();
    SoNormalGenerator gen(n * n * 4);
    for (int y = 0; y < n; y++)
      for (int x = 0; x < n; x++) {
        gen.beginPolygon();
        gen.polygonVertex(SbVec3f(float(x), float(y), 0));
        gen.polygonVertex(SbVec3f(float(x + 1), float(y), 0));
        gen.polygonVertex(SbVec3f(float(x + 1), float(y + 1), 0));
        gen.polygonVertex(SbVec3f(float(x), float(y + 1), 0));
        gen.endPolygon();
      }
    gen.generate(0.5f);
    benchmark::DoNotOptimize(gen.getNormals());
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  return total / repeats / (double(n) * n * 4);
}

void BM_NormalGeneratorGrids(benchmark::State &st) {
  double small = 0, large = 0;
  for (auto _ : st) {
    small = secondsPerPoint(64, 16);
    large = secondsPerPoint(256, 1);
  }
  st.counters["points_per_s_64"] = 1.0 / small;
  st.counters["points_per_s_256"] = 1.0 / large;
  st.counters["ratio_256_to_64"] = large / small;
}
BENCHMARK(BM_NormalGeneratorGrids)->Unit(benchmark::kMillisecond)->Iterations(3);

// The lit world's sheet: 161 x 161 points, and three indices per triangle
// (two per quad).
struct LitSheet {
  std::vector<SbVec3f> coords;
  std::vector<int32_t> index;
  LitSheet() {
    const int quads = 160;
    for (int j = 0; j <= quads; j++)
      for (int i = 0; i <= quads; i++) {
        const float x = -2.0f + 4.0f * float(i) / quads, y = -2.0f + 4.0f * float(j) / quads;
        coords.emplace_back(x, y, 0.15f * std::sin(3.0f * x) * std::cos(4.0f * y));
      }
    for (int j = 0; j < quads; j++)
      for (int i = 0; i < quads; i++) {
        const int32_t a = j * (quads + 1) + i, b = a + 1, c = b + quads + 1, d = a + quads + 1;
        for (int32_t k : {a, b, c, a, c, d}) index.push_back(k);
      }
  }
  // The normals through a generator, kept ones taken from kept.
  void generate(SoNormalGenerator::Kept *kept) const {
    SoNormalGenerator gen(int(index.size()));
    for (size_t f = 0; f < index.size(); f += 3) {
      gen.beginPolygon();
      for (size_t v = f; v < f + 3; v++) gen.polygonVertex(coords[size_t(index[v])], index[v]);
      gen.endPolygon();
    }
    gen.generate(0.5f, kept);
    benchmark::DoNotOptimize(gen.getNormals());
  }
};

void BM_LitWorldNormalsAgainstTheHash(benchmark::State &st) {
  const LitSheet sheet;
  const std::vector<SbVec3f> &coords = sheet.coords;
  const std::vector<int32_t> &index = sheet.index;
  std::vector<std::vector<SbVec3f>> polygons;
  for (size_t f = 0; f < index.size(); f += 3)
    polygons.push_back({coords[size_t(index[f])], coords[size_t(index[f + 1])], coords[size_t(index[f + 2])]});
  double now = 0, old = 0;
  for (auto _ : st) {
    const double t0 = glimmora_test::threadSeconds();
    sheet.generate(nullptr);
    const double t1 = glimmora_test::threadSeconds();
    std::vector<SbVec3f> reference = hash_normals::normals(polygons, 0.5f);
    benchmark::DoNotOptimize(reference.data());
    const double t2 = glimmora_test::threadSeconds();
    now += t1 - t0;
    old += t2 - t1;
  }
  st.counters["ns_per_face_vertex"] = now / double(st.iterations()) / double(index.size()) * 1e9;
  st.counters["hash_ns_per_face_vertex"] = old / double(st.iterations()) / double(index.size()) * 1e9;
  st.counters["vs_hash"] = now / old;
}
BENCHMARK(BM_LitWorldNormalsAgainstTheHash)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The lit world's normals generated again from the same points (a second
// render, a pick) with the normals kept from the first generation, against
// the same generation without them, timed in alternation in one run:
// counter "fresh_to_kept", the time without over the time with.
void BM_LitWorldNormalsKeptAgainstFresh(benchmark::State &st) {
  const LitSheet sheet;
  SoNormalGenerator::Kept kept;
  sheet.generate(&kept);
  double withKept = 0, fresh = 0;
  for (auto _ : st) {
    const double t0 = glimmora_test::threadSeconds();
    sheet.generate(&kept);
    const double t1 = glimmora_test::threadSeconds();
    sheet.generate(nullptr);
    const double t2 = glimmora_test::threadSeconds();
    withKept += t1 - t0;
    fresh += t2 - t1;
  }
  st.counters["kept_ns_per_face_vertex"] = withKept / double(st.iterations()) / double(sheet.index.size()) * 1e9;
  st.counters["fresh_to_kept"] = fresh / withKept;
}
BENCHMARK(BM_LitWorldNormalsKeptAgainstFresh)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
