// The toolkit's CPU evaluators and the maps built on them: segment
// evaluation, the row cache of the surface evaluator, normals and strips of
// the vertex maps, and the curve renderer that collects profile vertices.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "_SoNurbsCurveRender.h"
#include "_SoNurbsSurfaceEvaluator.h"
#include "_SoNurbsVertexSurfaceMaps.h"

namespace {

using T = _SoNurbsTessellator;

TEST(IsocurveEvaluator, ValueAndDerivativesOfBezierSegments)
{
    struct Case {
        std::vector<float> cp;
        float t, t1, t2;
        float value, deriv, deriv2;
    } cases[] = {
        {{5}, 0.3f, 0, 1, 5, 0, 0},                 // order 1: the value alone
        {{1, 3}, 0.25f, 0, 1, 1.5f, 2, 0},          // linear
        {{0, 1, 0}, 0.5f, 0, 1, 0.5f, 0, -4},       // quadratic: 2(b0 - 2b1 + b2)
        {{0, 1, 2, 3}, 0.5f, 0, 2, 0.75f, 1.5f, 0}, // a line as a cubic over [0, 2]
        {{0, 2, 2, 0}, 0.5f, 0, 1, 1.5f, 0, -12},   // 6 (b0 - 2b1 + b2) at the middle
    };
    for (const Case &c : cases) {
        _SoNurbsIsocurveEvaluator e;
        e.init(int(c.cp.size()), 1, c.t, c.t1, c.t2);
        float v = -9, d = -9, d2 = -9;
        e.evaluate(c.cp.data(), &v, &d, &d2);
        EXPECT_NEAR(v, c.value, 1e-6) << c.cp.size();
        EXPECT_NEAR(d, c.deriv, 1e-5) << c.cp.size();
        EXPECT_NEAR(d2, c.deriv2, 1e-4) << c.cp.size();
    }
    // Strided control values; null outputs are left alone.
    const float strided[6] = {1, 100, 3, 100, 5, 100};
    _SoNurbsIsocurveEvaluator e;
    e.init(3, 2, 0.5f, 0, 1);
    float v = 0;
    e.evaluate(strided, &v, nullptr, nullptr);
    EXPECT_FLOAT_EQ(v, 3.0f);
}

// A vertex map that keeps the triangles it would draw.
struct TriangleMap : _SoNurbsVertexSurfaceMap {
    std::vector<std::vector<_SoNurbsStripVertex>> triangles;
    std::vector<std::vector<float>> points;
    TriangleMap(long type, int rational, int n, _SoNurbsStripState &s) : _SoNurbsVertexSurfaceMap(type, rational, n, s)
    {
    }
    void point(float *p) override
    {
        points.push_back({p[0], p[1], p[2]});
        _SoNurbsVertexSurfaceMap::point(p);
    }
    void triangle(const _SoNurbsStripVertex &a, const _SoNurbsStripVertex &b, const _SoNurbsStripVertex &c) override
    {
        triangles.push_back({a, b, c});
    }
};

// A flat bicubic net over [0, 3]^2 (x = 3u, y = 3v), u index first.
struct SurfaceEval : ::testing::Test {
    _SoNurbsStripState strip;
    _SoNurbsSurfaceEvaluator eval;
    TriangleMap *map = new TriangleMap(T::N_V3D, 0, 3, strip);
    float net[4][4][3];
    SurfaceEval()
    {
        for (int i = 0; i < 4; i++) {
            for (int j = 0; j < 4; j++) {
                net[i][j][0] = float(i);
                net[i][j][1] = float(j);
                net[i][j][2] = 0;
            }
        }
        eval.addMap(map);
    }
    void begin()
    {
        eval.bgnmap2f(0);
        eval.map2f(T::N_V3D, 0, 1, 12, 4, 0, 1, 3, 4, &net[0][0][0]);
        eval.enable(T::N_V3D);
    }
};

TEST_F(SurfaceEval, RowsAreEvaluatedOncePerVAndReusedByTheNextStrip)
{
    begin();
    eval.mapgrid2f(4, 0, 1, 3, 0, 1);
    eval.mapmesh2f(0, 0, 4, 0, 3);
    EXPECT_EQ(eval.rowsEvaluated(), 4) << "three strips of a three-row mesh share their rows";
    EXPECT_EQ(eval.pointsEvaluated(), 4 * 5) << "every grid point evaluated once";
    // Three strips of ten vertices: eight triangles each.
    ASSERT_EQ(map->triangles.size(), 24u);
    for (const auto &t : map->triangles) {
        for (const auto &v : t) {
            EXPECT_NEAR(v.normal[2], 1.0f, 1e-6f);
        }
    }
    // The first strip: lower row before upper row, column by column; the
    // triangles of a strip with consistent winding.
    const auto &t0 = map->triangles[0], &t1 = map->triangles[1];
    EXPECT_FLOAT_EQ(t0[0].position[1], 0.0f);
    EXPECT_FLOAT_EQ(t0[1].position[1], 1.0f);
    EXPECT_FLOAT_EQ(t0[2].position[0], 0.75f);
    EXPECT_FLOAT_EQ(t1[0].position[0], 0.75f); // (v2, v1, v3)
    EXPECT_FLOAT_EQ(t1[1].position[1], 1.0f);
    EXPECT_FLOAT_EQ(t1[2].position[0], 0.75f);
    EXPECT_FLOAT_EQ(t1[2].position[1], 1.0f);

    // Replaying the last strip's rows: nothing is evaluated again.
    const long before = eval.pointsEvaluated();
    eval.mapmesh2f(0, 0, 4, 2, 3);
    EXPECT_EQ(eval.pointsEvaluated(), before);
    EXPECT_EQ(eval.rowsEvaluated(), 4);
}

TEST_F(SurfaceEval, ColumnsFrom99UseTheScratchEntry)
{
    begin();
    eval.mapgrid2f(200, 0, 1, 2, 0, 1);
    eval.mapmesh2f(0, 0, 3, 0, 1); // caches columns 0 .. 3 (entries 1 .. 4) in both rows
    int lo = 0, hi = 0;
    eval.cachedRange(1, lo, hi);
    ASSERT_EQ(lo, 1);
    ASSERT_EQ(hi, 5);
    for (long column : {98L, 99L, 150L, 199L, -1L}) {
        for (int k = 0; k < 2; k++) {
            const long before = eval.pointsEvaluated();
            eval.evalpoint2i(column, 0);
            // Column 98 (entry 99) is not next to the cached range: it is
            // evaluated into its entry without joining the range.
            EXPECT_EQ(eval.pointsEvaluated(), before + 1) << column;
        }
    }
    eval.cachedRange(1, lo, hi);
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 5);
    // Grid point 3 is still replayed from the cache.
    const long before = eval.pointsEvaluated();
    eval.evalpoint2i(3, 0);
    EXPECT_EQ(eval.pointsEvaluated(), before);
    EXPECT_FLOAT_EQ(map->points.back()[0], 3.0f * 3 / 200);
}

TEST_F(SurfaceEval, ArbitraryPointsReuseMatchingRows)
{
    begin();
    eval.mapgrid2f(4, 0, 1, 2, 0, 1);
    eval.mapmesh2f(0, 0, 4, 0, 1);
    const long rows = eval.rowsEvaluated();
    eval.evalcoord2f(0, 0.3f, 0.0f);
    EXPECT_EQ(eval.rowsEvaluated(), rows);
    EXPECT_NEAR(map->points.back()[0], 0.9f, 1e-6f);
    eval.evalcoord2f(0, 0.3f, 0.25f);
    EXPECT_EQ(eval.rowsEvaluated(), rows + 1);
    EXPECT_NEAR(map->points.back()[1], 0.75f, 1e-6f);
    // The cached grid points survive the scratch evaluations.
    const long before = eval.pointsEvaluated();
    eval.evalpoint2i(2, 0);
    EXPECT_EQ(eval.pointsEvaluated(), before);
    EXPECT_FLOAT_EQ(map->points.back()[0], 1.5f);
}

TEST_F(SurfaceEval, VanishingDerivativeGivesAZeroNormal)
{
    // The v = 0 row collapsed to one point: no u-derivative there.
    for (int i = 0; i < 4; i++) {
        net[i][0][0] = 0;
        net[i][0][1] = 0;
    }
    begin();
    eval.evalcoord2f(0, 0.5f, 0.0f);
    EXPECT_EQ(map->normal[0], 0.0f);
    EXPECT_EQ(map->normal[1], 0.0f);
    EXPECT_EQ(map->normal[2], 0.0f);
    eval.evalcoord2f(0, 0.5f, 0.5f);
    EXPECT_NEAR(map->normal[2], 1.0f, 1e-6f);
}

TEST(VertexSurfaceMaps, StripsSwapsAndRationalNormals)
{
    _SoNurbsStripState strip;
    TriangleMap m(T::N_V3D, 0, 3, strip);
    float du[3] = {1, 0, 0}, dv[3] = {0, 1, 0};
    auto feed = [&](TriangleMap &map, float x, float y) {
        float p[4] = {x, y, 0, 1};
        map.uderiv(du);
        map.vderiv(dv);
        map.point(p);
    };
    m.startNewTriStrip();
    m.swapTriStripVertices(); // nothing drawn yet: no effect
    feed(m, 0, 0);
    feed(m, 0, 1);
    EXPECT_TRUE(m.triangles.empty()) << "two vertices draw nothing";
    feed(m, 1, 0);
    feed(m, 1, 1);
    ASSERT_EQ(m.triangles.size(), 2u);
    std::vector<float> first;
    for (const auto &v : m.triangles[0]) first.push_back(v.position[0] + 10 * v.position[1]);
    EXPECT_EQ(first, (std::vector<float>{0, 10, 1})) << "(v0 v1 v2): the early swap changed nothing";
    m.swapTriStripVertices(); // now v4 replaces v3: the next triangles fan around v2
    feed(m, 2, 2);
    feed(m, 3, 3);
    ASSERT_EQ(m.triangles.size(), 4u);
    std::vector<float> xs;
    for (const auto &v : m.triangles[3]) xs.push_back(v.position[0]);
    EXPECT_EQ(xs, (std::vector<float>{1, 2, 3}));

    // A rational map takes the normal from the partials of the projected
    // surface: here the plane y = 2 seen from below.
    TriangleMap r(T::N_V3DR, 1, 4, strip);
    float p[4] = {2, 4, 6, 2};
    float rdu[4] = {2, 0, 0, 0}, rdv[4] = {0, 0, 2, 0};
    r.startNewTriStrip();
    r.uderiv(rdu);
    r.vderiv(rdv);
    r.point(p);
    EXPECT_NEAR(r.normal[0], 0.0f, 1e-6f);
    EXPECT_NEAR(r.normal[1], -1.0f, 1e-6f);
    EXPECT_NEAR(r.normal[2], 0.0f, 1e-6f);
}

// The cubic (0,0), (1,2), (2,2), (3,0) handed to a curve renderer; its
// collected vertices.
std::vector<SbVec2f> cubicThrough(_SoNurbsCurveRender &r)
{
    float knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    float pts[4][3] = {{0, 0, 0}, {1, 2, 0}, {2, 2, 0}, {3, 0, 0}};
    r.bgncurve(0);
    r.nurbscurve(8, knots, 12, &pts[0][0], 4, T::N_V3D);
    r.endcurve();
    long n = 0;
    SbVec2f *v = nullptr;
    r.getVertices(n, v);
    return std::vector<SbVec2f>(v, v + n);
}

TEST(CurveRender, CollectsTheEvaluatedPolyline)
{
    _SoNurbsCurveRender r;
    r.setnurbsproperty(T::N_V3D, T::PROP_SAMPLING_METHOD, T::SAMPLING_FIXED_RATE);
    r.setnurbsproperty(T::N_V3D, T::PROP_S_STEPS, 10);
    const std::vector<SbVec2f> v = cubicThrough(r);
    ASSERT_EQ(v.size(), 11u);
    EXPECT_TRUE(v[0].equals(SbVec2f(0, 0), 1e-5f));
    EXPECT_TRUE(v[5].equals(SbVec2f(1.5f, 1.5f), 1e-5f));
    EXPECT_TRUE(v[10].equals(SbVec2f(3, 0), 1e-5f));
}

TEST(CurveRender, RationalPointsAreProjected)
{
    _SoNurbsCurveRender r;
    r.setnurbsproperty(T::N_V3DR, T::PROP_SAMPLING_METHOD, T::SAMPLING_FIXED_RATE);
    r.setnurbsproperty(T::N_V3DR, T::PROP_S_STEPS, 1);
    float knots[4] = {0, 0, 1, 1};
    float pts[2][4] = {{4, 6, 0, 2}, {4, 6, 0, 2}};
    r.bgncurve(0);
    r.nurbscurve(4, knots, 16, &pts[0][0], 2, T::N_V3DR);
    r.endcurve();
    long n = 0;
    SbVec2f *v = nullptr;
    r.getVertices(n, v);
    ASSERT_GE(n, 2);
    for (long i = 0; i < n; i++) {
        EXPECT_TRUE(v[i].equals(SbVec2f(2, 3), 1e-6f)) << i;
    }

    // The maps alone: (4, 6, 5) as (4, 6); a point of weight 0 is skipped.
    _SoNurbsCurveVertices out;
    _SoNurbsCurveV3Map v3;
    _SoNurbsCurveV4Map v4;
    v3.bind(&out);
    v4.bind(&out);
    float a[3] = {4, 6, 5}, b[4] = {1, 1, 0, 0};
    v3.point(a);
    v4.point(b);
    ASSERT_EQ(out.numVertices, 1);
    EXPECT_TRUE(out.vertices[0].equals(SbVec2f(4, 6), 0));
    delete[] out.vertices;
}

TEST(CurveRender, VertexArrayGrowsByTwenty)
{
    _SoNurbsCurveVertices out;
    for (int i = 0; i < 21; i++) {
        out.add(float(i), float(-i));
        EXPECT_EQ(out.capacity, i < 20 ? 20 : 40);
    }
    ASSERT_EQ(out.numVertices, 21);
    for (int i = 0; i < 21; i++) {
        EXPECT_EQ(out.vertices[i], SbVec2f(float(i), float(-i)));
    }
    delete[] out.vertices;
}

TEST(CurveRender, NothingTessellatedGivesNothing)
{
    _SoNurbsCurveRender r;
    long n = -1;
    SbVec2f *v = reinterpret_cast<SbVec2f *>(&n);
    r.getVertices(n, v);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(v, nullptr);

    // A rejected knot vector tessellates nothing either; a surface handed to
    // the curve renderer produces nothing.
    float knots[8] = {0, 0, 0, 1, 0, 1, 1, 1};
    float pts[4][3] = {};
    float net[4][4][3] = {};
    float good[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    r.bgncurve(0);
    r.nurbscurve(8, knots, 12, &pts[0][0], 4, T::N_V3D);
    r.endcurve();
    r.bgnsurface(0);
    r.nurbssurface(8, good, 8, good, 48, 12, &net[0][0][0], 4, 4, T::N_V3D);
    r.endsurface();
    r.getVertices(n, v);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(v, nullptr);
}

TEST(CurveRender, MatricesWithoutAContextStayFinite)
{
    // No GL context: the viewport reads as empty and the sampling still
    // yields finite points.
    _SoNurbsCurveRender r;
    SbMatrix total;
    total.makeIdentity();
    r.setnurbsproperty(T::N_V3D, T::PROP_SAMPLING_METHOD, T::SAMPLING_PATH_LENGTH);
    r.loadMatrices(total);
    const std::vector<SbVec2f> v = cubicThrough(r);
    const long n = long(v.size());
    ASSERT_GE(n, 2);
    for (long i = 0; i < n; i++) {
        EXPECT_TRUE(std::isfinite(v[i][0]) && std::isfinite(v[i][1]));
    }
    EXPECT_TRUE(v[n - 1].equals(SbVec2f(3, 0), 1e-5f));
}

} // namespace
