// Speed of the toolkit's surface evaluator: a bicubic patch meshed on a
// 100 x 100 grid into a map that only sums what it receives (points and
// derivatives), and one strip replayed from the row cache against the same
// strip evaluated afresh, measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>

#include "_SoNurbsSurfaceEvaluator.h"

namespace {

using T = _SoNurbsTessellator;

struct SummingMap : _SoNurbsSurfaceMap {
    double sum = 0;
    SummingMap() : _SoNurbsSurfaceMap(T::N_V3D, 0, 3) {}
    void point(float *p) override { sum += p[0] + p[1] + p[2]; }
    void uderiv(float *d) override { sum += d[0] + d[1] + d[2]; }
    void vderiv(float *d) override { sum += d[0] + d[1] + d[2]; }
};

struct Patch {
    _SoNurbsSurfaceEvaluator eval;
    SummingMap *map = new SummingMap;
    float net[4][4][3];
    Patch()
    {
        for (int i = 0; i < 4; i++) {
            for (int j = 0; j < 4; j++) {
                net[i][j][0] = float(i);
                net[i][j][1] = float(j);
                net[i][j][2] = float((i * j) % 3);
            }
        }
        eval.addMap(map);
        eval.bgnmap2f(0);
        define();
        eval.enable(T::N_V3D);
        eval.mapgrid2f(100, 0, 1, 100, 0, 1);
    }
    // A new patch forgets the cached rows.
    void define() { eval.map2f(T::N_V3D, 0, 1, 12, 4, 0, 1, 3, 4, &net[0][0][0]); }
};

template <class Step>
double secondsPer(Step step, int n)
{
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < n; i++) step();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / n;
}

// Reports grid points evaluated per second (every point with its first and
// second derivatives).
void BM_MeshBicubicPatch100x100(benchmark::State &state)
{
    Patch p;
    long points = 0;
    for (auto _ : state) {
        p.define();
        const long before = p.eval.pointsEvaluated();
        p.eval.mapmesh2f(0, 0, 100, 0, 100);
        points += p.eval.pointsEvaluated() - before;
    }
    benchmark::DoNotOptimize(p.map->sum);
    state.counters["points_per_s"] = benchmark::Counter(double(points), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MeshBicubicPatch100x100);

// One strip of 99 columns (all cached) evaluated afresh against the same
// strip replayed from the cache; reports how many times faster the replay is.
void BM_ReplayCachedStrip(benchmark::State &state)
{
    Patch p;
    p.eval.mapmesh2f(0, 0, 98, 0, 1);
    for (auto _ : state) p.eval.mapmesh2f(0, 0, 98, 0, 1);
    const double fresh = secondsPer(
        [&] {
            p.define();
            p.eval.mapmesh2f(0, 0, 98, 0, 1);
        },
        2000);
    p.eval.mapmesh2f(0, 0, 98, 0, 1);
    const double replay = secondsPer([&] { p.eval.mapmesh2f(0, 0, 98, 0, 1); }, 2000);
    benchmark::DoNotOptimize(p.map->sum);
    state.counters["fresh_us"] = fresh * 1e6;
    state.counters["replay_us"] = replay * 1e6;
    state.counters["fresh_vs_replay"] = replay > 0 ? fresh / replay : 0;
}
BENCHMARK(BM_ReplayCachedStrip);

} // namespace
