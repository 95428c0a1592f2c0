// Tessellation speed of the NURBS engine with evaluators that only count:
// a bicubic patch with a 64-point circular hole against the same patch
// untrimmed, both at a fixed rate of 64 steps.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "_SoNurbsTessellator.h"

namespace {

using T = _SoNurbsTessellator;

// Each callback only bumps a counter, so the benchmark times the tessellator's own work and not
// the evaluation of points.
struct CountingSurface : _SoNurbsBasicSurfaceEvaluator {
    long calls = 0;
    void mapmesh2f(long, long, long, long, long) override { calls++; }
    void evalcoord2f(long, float, float) override { calls++; }
    void evalpoint2i(long, long) override { calls++; }
};

struct Scene {
    _SoNurbsBasicCurveEvaluator curve;
    CountingSurface surface;
    // Members are constructed in declaration order, so curve and surface must stay above nt, whose
    // constructor takes them.
    T nt{curve, surface};
    float knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    float patch[4][4][3];
    std::vector<float> outer, hole;

    Scene()
    {
        nt.redefineMaps();
        nt.defineMap(T::N_V3D, 0, 3);
        nt.setnurbsproperty(T::N_V3D, T::PROP_SAMPLING_METHOD, T::SAMPLING_FIXED_RATE);
        nt.setnurbsproperty(T::N_V3D, T::PROP_S_STEPS, 64);
        nt.setnurbsproperty(T::N_V3D, T::PROP_T_STEPS, 64);
        for (int i = 0; i < 4; i++) {
            for (int j = 0; j < 4; j++) {
                patch[i][j][0] = i / 3.0f;
                patch[i][j][1] = j / 3.0f;
                patch[i][j][2] = 0.2f * static_cast<float>((i + j) % 2);
            }
        }
        outer = {0, 0, 1, 0, 1, 1, 0, 1, 0, 0};
        // The k % 64 makes point 64 use the same angle as point 0, so the loop closes bit for bit.
        // The negative angle runs clockwise, against the counterclockwise outer square, which
        // makes this loop a hole.
        for (int k = 0; k <= 64; k++) {
            double a = -2 * 3.14159265358979 * (k % 64) / 64;
            hole.push_back(static_cast<float>(0.5 + 0.3 * std::cos(a)));
            hole.push_back(static_cast<float>(0.5 + 0.3 * std::sin(a)));
        }
    }
    // Strides are in bytes: 12 for one point of three floats and 48 for a row of four. Eight knots
    // less four points give order 4 in each direction.
    void untrimmed() { nt.nurbssurface(8, knots, 8, knots, 48, 12, &patch[0][0][0], 4, 4, T::N_V3D); }
    void trimmed()
    {
        nt.bgnsurface(0);
        // The patch has to be sent inside the surface brackets for the trim loops after it to
        // apply to it.
        untrimmed();
        nt.bgntrim();
        nt.pwlcurve(5, outer.data(), 8, T::N_TRIM2D);
        nt.endtrim();
        nt.bgntrim();
        nt.pwlcurve(65, hole.data(), 8, T::N_TRIM2D);
        nt.endtrim();
        nt.endsurface();
    }
};

double secondsPer(Scene &s, void (Scene::*draw)(), int n)
{
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < n; i++) (s.*draw)();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / n;
}

void BM_UntrimmedPatch(benchmark::State &state)
{
    Scene s;
    for (auto _ : state) s.untrimmed();
    benchmark::DoNotOptimize(s.surface.calls);
}
BENCHMARK(BM_UntrimmedPatch);

// Also reports the time per surface and its ratio to the untrimmed patch,
// measured in the same run.
void BM_PatchWithCircularHole(benchmark::State &state)
{
    Scene s;
    for (auto _ : state) s.trimmed();
    benchmark::DoNotOptimize(s.surface.calls);
    // Both timings run after the benchmark loop has ended, so these 100 extra draws do not count
    // towards its reported time.
    double trimmed = secondsPer(s, &Scene::trimmed, 50);
    double untrimmed = secondsPer(s, &Scene::untrimmed, 50);
    state.counters["ms_per_surface"] = trimmed * 1e3;
    state.counters["vs_untrimmed"] = untrimmed > 0 ? trimmed / untrimmed : 0;
}
BENCHMARK(BM_PatchWithCircularHole);

} // namespace
