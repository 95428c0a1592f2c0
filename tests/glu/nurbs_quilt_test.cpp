// Conversion of NURBS knot vectors into Bezier quilts, and the step sizes of
// patches and curves made from them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "nurbs/Backend.h"
#include "nurbs/Mapdesc.h"
#include "nurbs/Patch.h"
#include "nurbs/Quilt.h"

using namespace krvnurbs;

namespace {

// Each test turns knots and control values into a Quilt through Knotvector and toBezier, then
// reads the Bezier points back or builds a Patch, a Curve or a list over the quilt and asks for
// step sizes. Members are built in the order written, so the evaluators must come before the
// backend and the backend before the two maps. GoogleTest makes a new fixture for each test, so
// properties set on vertexMap do not carry over to the next one.
struct Engine : ::testing::Test {
    BasicCurveEvaluator curve;
    BasicSurfaceEvaluator surface;
    Backend backend{curve, surface};
    Mapdesc vertexMap{3511, 0, 3, backend};
    Mapdesc scalarMap{1, 0, 1, backend};
};

TEST_F(Engine, CubicWithOneInteriorKnotBecomesTwoSegments)
{
    float knots[9] = {0, 0, 0, 0, 1, 2, 2, 2, 2};
    float P[5] = {1, 7, 3, 11, 5};
    Knotvector kv;
    // Nine knots less the order 4 leave five control values. The stride is in bytes, here one
    // float.
    kv.init(9, 4, 4, knots);
    Quilt q(&scalarMap);
    q.toBezier(kv, P, 1);
    ASSERT_EQ(q.qspec[0].width, 2);
    EXPECT_EQ(q.qspec[0].order, 4);
    EXPECT_FLOAT_EQ(q.qspec[0].breakpoints[0], 0);
    EXPECT_FLOAT_EQ(q.qspec[0].breakpoints[1], 1);
    EXPECT_FLOAT_EQ(q.qspec[0].breakpoints[2], 2);
    // The knot 1 has to be inserted twice more to split the curve there. The first insertion gives
    // (7+3)/2 = 5 and (3+11)/2 = 7, the second their mean 6, so the segments are 1, 7, 5, 6 and 6,
    // 7, 11, 5, with the joint stored in both.
    float joint = (P[1] + 2 * P[2] + P[3]) / 4;
    float want[8] = {P[0], P[1], (P[1] + P[2]) / 2, joint, joint, (P[2] + P[3]) / 2, P[3], P[4]};
    const float *out = q.cpts + q.qspec[0].offset;
    for (int i = 0; i < 8; i++) {
        // The stride read back from the quilt counts floats, unlike the byte stride given to init.
        EXPECT_NEAR(out[i * q.qspec[0].stride], want[i], 1e-6) << i;
    }
}

TEST_F(Engine, ClampedCubicIsUnchanged)
{
    float knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    float P[4][3] = {{0, 0, 0}, {1, 2, 0}, {2, 2, 1}, {3, 0, 1}};
    Knotvector kv;
    // Without an interior knot the control points already are the Bezier points, so the conversion
    // must hand them on unchanged.
    kv.init(8, 12, 4, knots);
    Quilt q(&vertexMap);
    q.toBezier(kv, &P[0][0], 3);
    ASSERT_EQ(q.qspec[0].width, 1);
    EXPECT_EQ(q.qspec[0].offset, 0);
    for (int i = 0; i < 4; i++) {
        for (int k = 0; k < 3; k++) EXPECT_FLOAT_EQ(q.cpts[i * q.qspec[0].stride + k], P[i][k]);
    }
}

// Evaluates a uniform cubic B-spline surface point by de Boor and compares
// it with the Bezier patch the quilt gives for the cell.
static float bezier1(const float *p, int stride, int order, float u)
{
    // De Casteljau's scheme: each round replaces neighbours by their blend at u, and after order -
    // 1 rounds tmp[0] is the curve value. Working upwards in place is correct because tmp[i + 1]
    // still holds the previous round's value when tmp[i] is written. The array limits order to 24;
    // the callers here use 4.
    float tmp[24];
    for (int i = 0; i < order; i++) tmp[i] = p[i * stride];
    for (int r = 1; r < order; r++) {
        for (int i = 0; i < order - r; i++) tmp[i] = (1 - u) * tmp[i] + u * tmp[i + 1];
    }
    return tmp[0];
}

TEST_F(Engine, SurfaceQuiltMatchesTheCurveConversionInBothDirections)
{
    float knots[9] = {0, 0, 0, 0, 1, 2, 2, 2, 2};
    float P[5][5];
    for (int i = 0; i < 5; i++) {
        // The values are not symmetric in i and j (P[0][1] is 3, P[1][0] is 1), so exchanging s
        // and t would change the result.
        for (int j = 0; j < 5; j++) P[i][j] = static_cast<float>(i * i + 3 * j - i * j);
    }
    Knotvector ks, kt;
    // A step in s passes a row of five floats, 20 bytes, and a step in t a single float.
    ks.init(9, 20, 4, knots);
    kt.init(9, 4, 4, knots);
    Quilt q(&scalarMap);
    q.toBezier(ks, kt, &P[0][0], 1);
    ASSERT_EQ(q.dimensions(), 2);
    ASSERT_EQ(q.qspec[0].width, 2);
    ASSERT_EQ(q.qspec[1].width, 2);
    // Row by row conversion along t of each converted s column.
    for (int cell = 0; cell < 2; cell++) {
        float pta[2] = {static_cast<float>(cell), 1.0f}, ptb[2] = {static_cast<float>(cell + 1), 2.0f};
        q.select(pta, ptb);
        EXPECT_EQ(q.qspec[0].index, cell);
        EXPECT_EQ(q.qspec[1].index, 1);
    }
    // The surface at (s, t) = (0.5, 1.5) from cell (0, 1): the product of
    // two curve conversions.
    float pta[2] = {0, 1}, ptb[2] = {1, 2};
    // pieceStart takes no arguments and depends on the last select. The loop above left cell (1,
    // 1) selected, so cell (0, 1) has to be selected again first.
    q.select(pta, ptb);
    const float *piece = q.pieceStart();
    float col[4];
    // Each of the four rows is reduced along t first, at the local parameter 0.5 that stands for t
    // = 1.5 in [1, 2]. The four results are then the control values of a curve in s.
    for (int i = 0; i < 4; i++) col[i] = bezier1(piece + i * q.qspec[0].stride, q.qspec[1].stride, 4, 0.5f);
    float surf = bezier1(col, 1, 4, 0.5f);

    float viaCurves[5];
    for (int i = 0; i < 5; i++) {
        Knotvector k;
        k.init(9, 4, 4, knots);
        Quilt r(&scalarMap);
        r.toBezier(k, P[i], 1);
        // Skipping four points lands on the second segment, t in [1, 2]. Row 0 is 0, 3, 6, 9, 12,
        // whose segment 6, 7.5, 9, 12 gives 8.4375 at its middle.
        viaCurves[i] = bezier1(r.cpts + r.qspec[0].offset + 4 * r.qspec[0].stride, r.qspec[0].stride, 4, 0.5f);
    }
    Knotvector k;
    k.init(9, 4, 4, knots);
    Quilt c(&scalarMap);
    c.toBezier(k, viaCurves, 1);
    // The five row values 8.4375, 6.625, 6.8125, 9 and 13.1875 make a first segment 8.4375, 6.625,
    // 6.71875, 7.3125, which is about 6.9727 at its middle. The surface has to give the same,
    // since a tensor product may be evaluated in either order.
    float expect = bezier1(c.cpts + c.qspec[0].offset, c.qspec[0].stride, 4, 0.5f);
    EXPECT_NEAR(surf, expect, 1e-4);
}

TEST_F(Engine, SelectOfAStraddlingCellFindsNoSegment)
{
    float knots[9] = {0, 0, 0, 0, 1, 2, 2, 2, 2};
    float P[5] = {0, 1, 2, 3, 4};
    Knotvector kv;
    kv.init(9, 4, 4, knots);
    Quilt q(&scalarMap);
    q.toBezier(kv, P, 1);
    // The range crosses the breakpoint 1, so neither [0, 1] nor [1, 2] contains it and the index
    // becomes -1.
    float a = 0.5f, b = 1.5f;
    q.select(&a, &b);
    EXPECT_EQ(q.qspec[0].index, -1);
}

TEST_F(Engine, RangesOfTwoQuiltsIntersect)
{
    float k1[8] = {0, 0, 0, 0, 2, 2, 2, 2}, k2[8] = {1, 1, 1, 1, 3, 3, 3, 3};
    float P[4] = {0, 1, 2, 3};
    Knotvector a, b;
    a.init(8, 4, 4, k1);
    b.init(8, 4, 4, k2);
    Quilt qa(&scalarMap), qb(&scalarMap);
    qa.toBezier(a, P, 1);
    qb.toBezier(b, P, 1);
    qa.next = &qb;
    float from[1], to[1];
    Flist list;
    // getRange follows next, so the result covers both quilts: [0, 2] and [1, 3] share [1, 2]. The
    // list keeps the breakpoints inside that range, with end one past the last.
    qa.getRange(from, to, list);
    EXPECT_EQ(from[0], 1);
    EXPECT_EQ(to[0], 2);
    ASSERT_EQ(list.end - list.start, 2);
    EXPECT_EQ(list.pts[list.start], 1);
    EXPECT_EQ(list.pts[list.end - 1], 2);
}

// A bicubic quilt over [0,1]^2 of the plane points given by f.
struct PatchQuilt {
    float knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    float P[4][4][3];
    Knotvector ks, kt;
    Quilt q;
    template <class F>
    PatchQuilt(Mapdesc *m, F f) : q(m)
    {
        // f gives control points, not surface points. Control points at thirds reproduce an affine
        // f exactly on a cubic, and the functions passed in here are affine, so the surface equals
        // f everywhere.
        for (int i = 0; i < 4; i++) {
            for (int j = 0; j < 4; j++) f(i / 3.0f, j / 3.0f, P[i][j]);
        }
        ks.init(8, 48, 4, knots);
        kt.init(8, 12, 4, knots);
        q.toBezier(ks, kt, &P[0][0][0], 3);
    }
};

TEST_F(Engine, FixedRateSteps)
{
    PatchQuilt pq(&vertexMap, [](float s, float t, float *p) {
        p[0] = s;
        p[1] = t;
        p[2] = 0;
    });
    vertexMap.setProperty(PROP_SAMPLING, SAMPLING_FIXED);
    float pta[2] = {0, 0}, ptb[2] = {1, 1};
    // Half a step per unit would mean a step of 2 on a range of length 1. The step is held to the
    // whole range instead.
    vertexMap.setProperty(PROP_S_STEPS, 0.5f);
    vertexMap.setProperty(PROP_T_STEPS, 0.5f);
    {
        Patch p(&pq.q, pta, ptb, nullptr);
        p.getstepsize();
        EXPECT_FLOAT_EQ(p.pspec[0].stepsize, 1.0f);
        EXPECT_FALSE(p.needsSamplingSubdivision());
    }
    vertexMap.setProperty(PROP_S_STEPS, 10);
    {
        Patch p(&pq.q, pta, ptb, nullptr);
        p.getstepsize();
        EXPECT_FLOAT_EQ(p.pspec[0].stepsize, 0.1f);
        EXPECT_FLOAT_EQ(p.pspec[0].minstepsize, 0.1f);
        EXPECT_FALSE(p.needsSamplingSubdivision());
    }
}

TEST_F(Engine, PathLengthSplitsExactlyBelowTheMinimumStep)
{
    vertexMap.setProperty(PROP_SAMPLING, SAMPLING_PATH);
    vertexMap.setProperty(PROP_TOLERANCE, 1.0f);
    vertexMap.setProperty(PROP_S_STEPS, 100);
    vertexMap.setProperty(PROP_T_STEPS, 100);
    float pta[2] = {0, 0}, ptb[2] = {1, 1};
    struct Case {
        float length;
        int split;
    } cases[] = {{50, 0}, {99, 0}, {100, 0}, {101, 1}, {400, 1}};
    // With tolerance 1 the step along s is 1 / L, and 100 steps per unit set the minimum to 0.01.
    // So 50 gives 0.02 and stays whole, while 101 gives about 0.0099 and splits.
    for (const Case &c : cases) {
        float L = c.length;
        PatchQuilt pq(&vertexMap, [L](float s, float, float *p) {
            p[0] = L * s;
            p[1] = 0;
            p[2] = 0;
        });
        Patch p(&pq.q, pta, ptb, nullptr);
        p.getstepsize();
        EXPECT_FLOAT_EQ(p.pspec[0].stepsize, 1.0f / L) << L;
        EXPECT_FLOAT_EQ(p.pspec[0].minstepsize, 0.01f);
        // At L = 100 the step and the minimum are equal but for rounding, which may fall either
        // way. There the answer need only agree with the step actually computed.
        EXPECT_EQ(p.needsSubdivision(0), p.pspec[0].stepsize < 0.01f ? 1 : 0) << L;
        if (L != 100) {
            EXPECT_EQ(p.needsSubdivision(0), c.split) << L;
        }
        EXPECT_EQ(p.needsSubdivision(1), 0) << L;
    }
}

TEST_F(Engine, FlatParallelogramTakesOneStepUnderParametricError)
{
    vertexMap.setProperty(PROP_SAMPLING, SAMPLING_PARAMETRIC);
    vertexMap.setProperty(PROP_TOLERANCE, 0.5f);
    PatchQuilt pq(&vertexMap, [](float s, float t, float *p) {
        p[0] = 40 * s + 20 * t;
        p[1] = 30 * t;
        p[2] = 0;
    });
    float pta[2] = {0, 0}, ptb[2] = {1, 1};
    Patch p(&pq.q, pta, ptb, nullptr);
    // An affine surface has no second derivatives, so its parametric error is zero and one step
    // across each direction is enough at this tolerance.
    p.getstepsize();
    EXPECT_FLOAT_EQ(p.pspec[0].stepsize, 1.0f);
    EXPECT_FLOAT_EQ(p.pspec[1].stepsize, 1.0f);
}

TEST_F(Engine, ClampFactor)
{
    vertexMap.setProperty(PROP_SAMPLING, SAMPLING_PATH);
    vertexMap.setProperty(PROP_S_STEPS, 100);
    vertexMap.setProperty(PROP_T_STEPS, 100);
    PatchQuilt pq(&vertexMap, [](float s, float, float *p) {
        p[0] = 200 * s;
        p[1] = 0;
        p[2] = 0;
    });
    float pta[2] = {0, 0}, ptb[2] = {1, 1};
    {
        Patch p(&pq.q, pta, ptb, nullptr);
        // clamp works on the step that getstepsize has stored, so the order matters. Length 200
        // gives 1/200 = 0.005, below the minimum 0.01, and without a clamp factor it stays there.
        p.getstepsize();
        p.clamp();
        EXPECT_FLOAT_EQ(p.pspec[0].stepsize, 0.005f);
    }
    vertexMap.setProperty(PROP_CLAMP, 2);
    {
        Patch p(&pq.q, pta, ptb, nullptr);
        p.getstepsize();
        // With factor 2 the step is raised to twice the minimum, 2 * 0.01 = 0.02.
        p.clamp();
        EXPECT_FLOAT_EQ(p.pspec[0].stepsize, 0.02f);
    }
}

TEST_F(Engine, PatchBuiltForPartOfItsSegment)
{
    PatchQuilt pq(&vertexMap, [](float s, float t, float *p) {
        p[0] = s;
        p[1] = t;
        p[2] = 0;
    });
    float pta[2] = {0.5f, 0}, ptb[2] = {1, 1};
    Patch upper(&pq.q, pta, ptb, nullptr);
    EXPECT_FLOAT_EQ(upper.pspec[0].range[0], 0.5f);
    EXPECT_FLOAT_EQ(upper.pspec[0].range[1], 1.0f);
    // The third entry is the width of the range, 1 - 0.5.
    EXPECT_FLOAT_EQ(upper.pspec[0].range[2], 0.5f);
    float ptc[2] = {0, 0}, ptd[2] = {0.5f, 1};
    Patch lower(&pq.q, ptc, ptd, nullptr);
    EXPECT_FLOAT_EQ(lower.pspec[0].range[0], 0.0f);
    EXPECT_FLOAT_EQ(lower.pspec[0].range[1], 0.5f);
}

TEST_F(Engine, PatchListOfTwoMapsSplitsOnlyWhereAsked)
{
    Mapdesc other(3508, 0, 2, backend);
    vertexMap.setProperty(PROP_SAMPLING, SAMPLING_FIXED);
    vertexMap.setProperty(PROP_S_STEPS, 2);
    vertexMap.setProperty(PROP_T_STEPS, 2);
    other.setProperty(PROP_SAMPLING, SAMPLING_PATH);
    other.setProperty(PROP_S_STEPS, 10);
    other.setProperty(PROP_T_STEPS, 10);
    PatchQuilt pq(&vertexMap, [](float s, float t, float *p) {
        p[0] = s;
        p[1] = t;
        p[2] = 0;
    });
    float knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    float T[4][4][2];
    for (int i = 0; i < 4; i++) {
        for (int j = 0; j < 4; j++) {
            T[i][j][0] = 0;
            // The second surface has length 50 along t and none along s. Its t step 1/50 = 0.02 is
            // below the minimum 1/10, so t must split and s need not. The first surface has a
            // fixed step of 0.5, equal to its minimum, and asks for nothing.
            T[i][j][1] = 50 * j / 3.0f;
        }
    }
    Knotvector ks, kt;
    ks.init(8, 32, 4, knots);
    kt.init(8, 8, 4, knots);
    Quilt tq(&other);
    tq.toBezier(ks, kt, &T[0][0][0], 2);
    pq.q.next = &tq;
    float pta[2] = {0, 0}, ptb[2] = {1, 1};
    Patchlist list(&pq.q, pta, ptb);
    list.getstepsize();
    EXPECT_TRUE(list.needsSamplingSubdivision());
    EXPECT_FALSE(list.needsSubdivision(0));
    EXPECT_TRUE(list.needsSubdivision(1));
}

TEST_F(Engine, CurveClampOnlyWithAFactor)
{
    vertexMap.setProperty(PROP_SAMPLING, SAMPLING_PATH);
    vertexMap.setProperty(PROP_S_STEPS, 10);
    float knots[4] = {0, 0, 1, 1};
    float steep[2][3] = {{0, 0, 0}, {100, 0, 0}};
    Knotvector k;
    k.init(4, 12, 2, knots);
    Quilt q(&vertexMap);
    q.toBezier(k, &steep[0][0], 3);
    {
        Curve c(&q, 0, 1, nullptr);
        // The line is 100 long, so the step is 1/100, below the minimum 1/10. Clamping leaves it
        // alone until a factor is set; factor 2 then gives 2 * 0.1 = 0.2.
        c.getstepsize();
        c.clamp();
        EXPECT_FLOAT_EQ(c.stepsize, 0.01f);
        EXPECT_FLOAT_EQ(c.minstepsize, 0.1f);
    }
    vertexMap.setProperty(PROP_CLAMP, 2);
    {
        Curve c(&q, 0, 1, nullptr);
        c.getstepsize();
        c.clamp();
        EXPECT_FLOAT_EQ(c.stepsize, 0.2f);
    }
}

TEST_F(Engine, CurveListStopsAtTheFirstCurveThatNeedsSplitting)
{
    vertexMap.setProperty(PROP_SAMPLING, SAMPLING_PATH);
    vertexMap.setProperty(PROP_S_STEPS, 10);
    float knots[4] = {0, 0, 1, 1};
    float steep[2][3] = {{0, 0, 0}, {100, 0, 0}};
    float gentle[2][3] = {{0, 0, 0}, {2, 0, 0}};
    Knotvector k1, k2;
    k1.init(4, 12, 2, knots);
    k2.init(4, 12, 2, knots);
    Quilt a(&vertexMap), b(&vertexMap);
    a.toBezier(k1, &steep[0][0], 3);
    b.toBezier(k2, &gentle[0][0], 3);
    // Curves are listed in the opposite order of the quilts: b, then a.
    a.next = &b;
    Curvelist list(&a, 0, 1);
    list.getstepsize();
    EXPECT_EQ(list.needsSamplingSubdivision(), 1);
    // The gentle line, 2 long, gets a step of 0.5 and passes the minimum 0.1. The steep one gets
    // 0.01 and makes the list ask for a split, and its step is the one the list reports.
    EXPECT_FLOAT_EQ(list.stepsize, 0.01f);
}

} // namespace
