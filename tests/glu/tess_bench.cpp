// Tessellator throughput on one core: a 1000-vertex star polygon, with the
// std::sort of its 1000 projected points measured in the same run as the
// baseline ("ratio" is the time of one tessellation over one sort).
#include <benchmark/benchmark.h>

#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <vector>

namespace {

constexpr int kVertices = 1000;

// Even vertices lie at radius 100 and odd ones at 40, so 1000 vertices give 500 tips. The count
// must stay even for the alternation to hold where vertex 999 (40) meets vertex 0 (100).
std::vector<std::array<GLdouble, 3>> star()
{
    std::vector<std::array<GLdouble, 3>> v;
    for (int i = 0; i < kVertices; i++) {
        double a = 2 * M_PI * i / kVertices;
        double r = i % 2 ? 40.0 : 100.0;
        v.push_back({r * std::cos(a), r * std::sin(a), 0});
    }
    return v;
}

// Raised once per vertex callback, so a separate triangle adds three.
int triangles;
void onVertex(void *)
{
    triangles++;
}

// Never cleared here, so an error in any iteration still shows after the loop.
bool failed;
void onError(GLenum)
{
    failed = true;
}

// Seconds per std::sort of the star's projected points.
double sortSeconds(const std::vector<std::array<GLdouble, 3>> &points)
{
    std::vector<std::array<float, 2>> st(points.size());
    const int reps = 2000;
    auto t0 = std::chrono::steady_clock::now();
    for (int k = 0; k < reps; k++) {
        // Refilled on every repetition, since sorting already sorted data would change the
        // baseline; the copy is therefore part of the measured time.
        for (size_t i = 0; i < points.size(); i++) {
            st[i] = {float(points[i][0]), float(points[i][1])};
        }
        std::sort(st.begin(), st.end());
        benchmark::DoNotOptimize(st.data());
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / reps;
}

void BM_StarPolygon(benchmark::State &state)
{
    auto points = star();
    GLUtriangulatorObj *tobj = gluNewTess();
    gluTessCallback(tobj, GLU_VERTEX, reinterpret_cast<void (*)()>(onVertex));
    gluTessCallback(tobj, GLU_ERROR, reinterpret_cast<void (*)()>(onError));
    // Measured before t0 is taken, which keeps the sorts out of the tessellation time.
    double baseline = sortSeconds(points);
    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        gluBeginPolygon(tobj);
        for (auto &p : points) {
            // The same pointer serves as coordinates and as callback data, so points must stay
            // unchanged until gluEndPolygon returns.
            gluTessVertex(tobj, p.data(), p.data());
        }
        gluEndPolygon(tobj);
    }
    double per =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / double(state.iterations());
    gluDeleteTess(tobj);
    if (failed) {
        state.SkipWithError("the star polygon was not tessellated");
    }
    state.counters["polygons/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    // For example, 300 us per polygon against 100 us per sort gives 3.
    state.counters["ratio"] = per / baseline;
    benchmark::DoNotOptimize(triangles);
}
BENCHMARK(BM_StarPolygon);

} // namespace
