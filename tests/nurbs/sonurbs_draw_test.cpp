// Drawing surfaces and curves through the toolkit's tessellator, seen in
// parameter space: what is covered, in which orientation, and what each
// display mode and error leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "NurbsTestTessellator.h"
#include "ParamSpaceEvaluator.h"

namespace {

using T = _SoNurbsTessellator;

// The evaluators record what they are sent in parameter space, so a test can compare drawn areas
// with exact ones from the trim loops. They are declared before nt, which is built from them.
struct Draw : ::testing::Test {
    ParamSpaceCurve curve;
    ParamSpaceSurface surface;
    LoggingTessellator nt{curve, surface};
    BicubicPatch bicubic;
    float *knots = bicubic.knots;

    Draw() { fixedRate(8); }
    // k is the number of steps per unit of parameter, set for both directions. It also switches
    // the sampling method back, which tests that mix methods rely on.
    void fixedRate(float k)
    {
        nt.setnurbsproperty(T::N_V3D, T::PROP_SAMPLING_METHOD, T::SAMPLING_FIXED_RATE);
        nt.setnurbsproperty(T::N_V3D, T::PROP_S_STEPS, k);
        nt.setnurbsproperty(T::N_V3D, T::PROP_T_STEPS, k);
    }
    void definePatch() { bicubic.define(nt); }
    // Sends one closed loop as a polyline. The points must repeat the first one at the end, and
    // the list must not be empty because its first element is addressed. The stride of 8 bytes is
    // one pair of floats.
    void pwlLoop(const std::vector<std::array<float, 2>> &pts)
    {
        nt.bgntrim();
        nt.pwlcurve(static_cast<long>(pts.size()), &pts[0][0], 8, T::N_TRIM2D);
        nt.endtrim();
    }
    // The two sums agree only if all triangles wind the same way: one flipped triangle lowers the
    // signed sum but not the absolute one.
    void expectOneOrientation() { EXPECT_NEAR(surface.absArea(), std::fabs(surface.signedArea()), 1e-6); }
};

// Counterclockwise, so the region inside is kept; the loop named hole runs clockwise and removes
// its inside.
const std::vector<std::array<float, 2>> outerSquare = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
const std::vector<std::array<float, 2>> hole = {
    {0.25f, 0.25f}, {0.25f, 0.75f}, {0.75f, 0.75f}, {0.75f, 0.25f}, {0.25f, 0.25f}};

TEST_F(Draw, UntrimmedPatchCoversItsDomainOnce)
{
    definePatch();
    EXPECT_TRUE(nt.errors.empty());
    EXPECT_EQ(surface.count("bgnmap2f"), 1);
    EXPECT_EQ(surface.count("endmap2f"), 1);
    // The domain sent once in full shows that the patch was drawn in one piece, without halving.
    EXPECT_EQ(surface.count("domain2f(0,1,0,1)"), 1);
    EXPECT_EQ(surface.count("map2f"), 1);
    EXPECT_NEAR(std::fabs(surface.signedArea()), 1.0, 1e-5);
    expectOneOrientation();
    EXPECT_GT(surface.quads, 0);
}

TEST_F(Draw, TrimmedByASquareWithAHole)
{
    nt.bgnsurface(0);
    definePatch();
    pwlLoop(outerSquare);
    pwlLoop(hole);
    nt.endsurface();
    EXPECT_TRUE(nt.errors.empty());
    // The unit square less the 0.5 by 0.5 hole leaves 0.75.
    EXPECT_NEAR(std::fabs(surface.signedArea()), 0.75, 1e-5);
    expectOneOrientation();
    for (const ParamTriangle &t : surface.triangles) {
        bool inHole = t.cx() > 0.25f && t.cx() < 0.75f && t.cy() > 0.25f && t.cy() < 0.75f;
        EXPECT_FALSE(inHole) << t.cx() << "," << t.cy();
    }
    EXPECT_EQ(nt.renders, 1);
    EXPECT_EQ(nt.endRenders, 1);
}

TEST_F(Draw, CurvedTrimLoopCoversItsArea)
{
    // A circle of radius 0.3 about (0.5, 0.5) in four rational quadratic
    // pieces, as one NURBS trim curve.
    const float w = std::sqrt(0.5f);
    // Points are homogeneous, with the coordinates already multiplied by the weight: the corner
    // (0.8, 0.8) is stored as (0.8w, 0.8w, w).
    float cps[9][3] = {{0.8f, 0.5f, 1},         {0.8f * w, 0.8f * w, w}, {0.5f, 0.8f, 1},
                       {0.2f * w, 0.8f * w, w}, {0.2f, 0.5f, 1},         {0.2f * w, 0.2f * w, w},
                       {0.5f, 0.2f, 1},         {0.8f * w, 0.2f * w, w}, {0.8f, 0.5f, 1}};
    // Twelve knots less nine points give order 3. The doubled inner knots make the four quarter
    // arcs meet at control points that lie on the circle.
    float cknots[12] = {0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4};
    nt.defineMap(T::N_TRIM2DR, 1, 3);
    nt.bgnsurface(0);
    definePatch();
    nt.bgntrim();
    nt.nurbscurve(12, cknots, 12, &cps[0][0], 3, T::N_TRIM2DR);
    nt.endtrim();
    nt.endsurface();
    EXPECT_TRUE(nt.errors.empty());
    double circle = 3.14159265358979 * 0.09;
    // The circle's area is about 0.2827. The tolerance allows for the trim curve being drawn as a
    // polygon.
    EXPECT_NEAR(std::fabs(surface.signedArea()), circle, 0.01);
    expectOneOrientation();
}

struct Gap : Draw {
    // Two linear NURBS trim curves making the unit square; the second ends
    // `gap` short of where the first begins.
    void surfaceWithGap(float gap)
    {
        // Five knots and three points give order 2, so each curve is two straight segments through
        // its control points.
        float k[5] = {0, 0, 1, 2, 2};
        float a[3][2] = {{0, gap}, {1, 0}, {1, 1}};
        float b[3][2] = {{1, 1}, {0, 1}, {0, 0}};
        nt.bgnsurface(0);
        definePatch();
        nt.bgntrim();
        nt.bgncurve(1);
        nt.nurbscurve(5, k, 8, &a[0][0], 2, T::N_TRIM2D);
        nt.endcurve();
        nt.bgncurve(2);
        nt.nurbscurve(5, k, 8, &b[0][0], 2, T::N_TRIM2D);
        nt.endcurve();
        nt.endtrim();
        nt.endsurface();
    }
};

TEST_F(Gap, OpenLoopIsAbandonedAndTheNextSurfaceDrawn)
{
    // The two gaps bracket the closing tolerance: 2e-6 is rejected with error 31, while 5e-7
    // passes as closed.
    surfaceWithGap(2e-6f);
    EXPECT_EQ(nt.errors, (std::vector<int>{31}));
    // The open loop is found before anything is sent, so not even an opening bracket reaches the
    // evaluator. The render counters still advance in pairs.
    EXPECT_TRUE(surface.calls.empty());
    EXPECT_TRUE(surface.triangles.empty());
    EXPECT_EQ(nt.renders, 1);
    EXPECT_EQ(nt.endRenders, 1);

    nt.errors.clear();
    surfaceWithGap(5e-7f);
    EXPECT_TRUE(nt.errors.empty());
    EXPECT_NEAR(std::fabs(surface.signedArea()), 1.0, 1e-5);
    EXPECT_EQ(nt.renders, 2);
    EXPECT_EQ(nt.endRenders, 2);

    // Clears the previous surface's triangles, so the area below measures only the patch drawn
    // after it.
    surface.triangles.clear();
    definePatch();
    EXPECT_NEAR(std::fabs(surface.signedArea()), 1.0, 1e-5);
    EXPECT_EQ(nt.renders, 3);
    EXPECT_EQ(nt.endRenders, 3);
}

TEST_F(Draw, UserPolylinesMustCloseToo)
{
    float a[3][2] = {{0, 0}, {1, 0}, {1, 1}};
    // The polylines share (1, 1) exactly; only the return to (0, 0) misses, by 2e-6.
    float b[3][2] = {{1, 1}, {0, 1}, {0, 2e-6f}};
    nt.bgnsurface(0);
    definePatch();
    nt.bgntrim();
    nt.pwlcurve(3, &a[0][0], 8, T::N_TRIM2D);
    nt.pwlcurve(3, &b[0][0], 8, T::N_TRIM2D);
    nt.endtrim();
    nt.endsurface();
    EXPECT_EQ(nt.errors, (std::vector<int>{31}));
    EXPECT_TRUE(surface.calls.empty());
}

TEST_F(Draw, IntersectingTrimAbandonsWithBalancedBrackets)
{
    // A bow tie: its two halves cross at (0.5, 0.5).
    nt.bgnsurface(0);
    definePatch();
    pwlLoop({{0.1f, 0.1f}, {0.9f, 0.9f}, {0.9f, 0.1f}, {0.1f, 0.9f}, {0.1f, 0.1f}});
    nt.endsurface();
    ASSERT_EQ(nt.errors.size(), 1u);
    // Either code is accepted: the test fixes that the surface is abandoned with one error, not
    // which check notices the crossing.
    EXPECT_TRUE(nt.errors[0] == 28 || nt.errors[0] == 29) << nt.errors[0];
    // The surface may be given up after drawing has begun, so what matters is that every opened
    // map is closed again.
    EXPECT_EQ(surface.count("bgnmap2f"), surface.count("endmap2f"));
    EXPECT_EQ(nt.endRenders, 1);
}

TEST_F(Draw, PatchOutlineMode)
{
    nt.setnurbsproperty(T::PROP_DISPLAY_MODE, T::DISPLAY_PATCH_OUTLINE);
    definePatch();
    // One line for each side of the patch. At rate 8 a side takes nine steps, hence ten points.
    EXPECT_EQ(surface.count("line"), 4);
    EXPECT_TRUE(surface.triangles.empty());
    EXPECT_EQ(surface.quads, 0);
    for (const auto &strip : surface.strips) EXPECT_EQ(strip.size(), 10u); // 1 + trunc(1 / (1/8)) steps
}

TEST_F(Draw, LoopOutlineModeSendsOnlyOutlines)
{
    nt.setnurbsproperty(T::PROP_DISPLAY_MODE, T::DISPLAY_LOOP_OUTLINE);
    definePatch();
    // The exact list also shows what is absent: neither the map nor its domain is sent, only the
    // four sides between the brackets.
    EXPECT_EQ(surface.calls, (std::vector<std::string>{"bgnmap2f", "line", "line", "line", "line", "endmap2f"}));
}

TEST_F(Draw, OtherOutlineModesDrawNoTriangles)
{
    for (float mode : {T::DISPLAY_SPAN_S_OUTLINE, T::DISPLAY_SPAN_ST_OUTLINE, T::DISPLAY_SUBPATCH_OUTLINE,
                       T::DISPLAY_MONO_S_OUTLINE, T::DISPLAY_MONO_ST_OUTLINE, T::DISPLAY_ISOLINES}) {
        // The same tessellator serves every mode, so the records are emptied each time; otherwise
        // lines from an earlier mode would satisfy the check. Errors are left to pile up and are
        // checked once after the loop.
        surface.calls.clear();
        surface.triangles.clear();
        surface.strips.clear();
        nt.setnurbsproperty(T::PROP_DISPLAY_MODE, mode);
        nt.bgnsurface(0);
        definePatch();
        pwlLoop(outerSquare);
        pwlLoop(hole);
        nt.endsurface();
        EXPECT_TRUE(surface.triangles.empty()) << mode;
        EXPECT_GT(surface.count("line"), 0) << mode;
    }
    EXPECT_TRUE(nt.errors.empty());
}

TEST_F(Draw, OutlinePolygonModeDrawsEdgesOnly)
{
    nt.setnurbsproperty(T::PROP_DISPLAY_MODE, 2.0f);
    nt.bgnsurface(0);
    definePatch();
    pwlLoop(outerSquare);
    pwlLoop(hole);
    nt.endsurface();
    EXPECT_TRUE(surface.triangles.empty());
    EXPECT_GT(surface.count("closedline"), 0);
    EXPECT_GT(surface.count("line"), 0);
    EXPECT_TRUE(nt.errors.empty());
}

// Star-shaped loops (every ray from the centre meets the outline once), as
// holes inside the square or as outer loops: the drawn area is the loop's
// or the square's less the loop's, whatever the sampling.
TEST_F(Draw, RandomStarShapedLoops)
{
    // A fixed seed and a hand-written generator give the same loops on every run and platform, so
    // a failing round number can be reproduced.
    unsigned seed = 12345;
    auto rnd = [&seed] {
        seed = seed * 1103515245u + 12345u;
        // Sixteen middle bits of the state, scaled to [0, 1); 1 itself is not reached.
        return static_cast<float>((seed >> 8) & 0xffff) / 65536.0f;
    };
    for (int round = 0; round < 40; round++) {
        surface.triangles.clear();
        nt.errors.clear();
        // The rates run through 2, 5, 8 and so on up to 20. The call also undoes the path-length
        // sampling that an earlier round may have left.
        fixedRate(2 + static_cast<float>(round % 7) * 3);
        int n = 3 + static_cast<int>(rnd() * 40);
        // The centre stays in 0.4 to 0.6 and the radius below 0.35, so every point lies between
        // 0.05 and 0.95, clear of the patch border.
        float cx = 0.4f + 0.2f * rnd(), cy = 0.4f + 0.2f * rnd();
        std::vector<std::array<float, 2>> star;
        for (int k = 0; k < n; k++) {
            // Point k stays in the first 80 percent of its own sector, so the angles strictly
            // decrease and neighbours cannot swap places. The minus sign makes the loop clockwise,
            // ready to serve as a hole.
            double a = -2 * 3.14159265358979 * (k + 0.8 * rnd()) / n;
            float r = 0.05f + 0.3f * rnd();
            star.push_back({static_cast<float>(cx + r * std::cos(a)), static_cast<float>(cy + r * std::sin(a))});
        }
        star.push_back(star[0]);
        // Shoelace sum over the closed loop. It is negative for these clockwise loops, hence the
        // absolute values below.
        double area = 0;
        for (size_t i = 0; i + 1 < star.size(); i++) {
            area += 0.5 * (static_cast<double>(star[i][0]) * star[i + 1][1] -
                           static_cast<double>(star[i + 1][0]) * star[i][1]);
        }
        bool outer = round % 2 == 1;
        // Rounds 3, 7, 11 and so on are all odd, so path-length sampling is combined only with
        // stars used as outer loops.
        if (round % 4 == 3) {
            // Path sampling fine enough to make the engine halve the patch.
            nt.setnurbsproperty(T::N_V3D, T::PROP_SAMPLING_METHOD, T::SAMPLING_PATH_LENGTH);
            nt.setnurbsproperty(T::N_V3D, T::PROP_PIXEL_TOLERANCE, 0.05f);
        }
        nt.bgnsurface(0);
        definePatch();
        if (outer) {
            // Reversing turns the clockwise star counterclockwise, so its inside is drawn instead
            // of removed.
            std::reverse(star.begin(), star.end());
            pwlLoop(star);
        } else {
            pwlLoop(outerSquare);
            pwlLoop(star);
        }
        nt.endsurface();
        ASSERT_TRUE(nt.errors.empty()) << round;
        EXPECT_NEAR(std::fabs(surface.signedArea()), outer ? std::fabs(area) : 1.0 - std::fabs(area), 1e-4) << round;
        // A cove fans from one grid point over its trim side, so a sharply
        // bent side can fold a sliver over its neighbour; the folds are small.
        EXPECT_LT(surface.absArea() - std::fabs(surface.signedArea()), 2e-3) << round;
    }
}

// Arbitrary loops (self-intersecting, repeated points, touching the border,
// now and then a value that is not a number) either draw or abandon the
// surface with a trimming error: never a crash, a hang or an open bracket.
TEST_F(Draw, ArbitraryLoopsDrawOrAbandonCleanly)
{
    unsigned seed = 777;
    int drawn = 0, abandoned = 0;
    auto rnd = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<float>((seed >> 8) & 0xffff) / 65536.0f;
    };
    for (int round = 0; round < 300; round++) {
        surface.calls.clear();
        nt.errors.clear();
        fixedRate(1 + static_cast<float>(round % 5) * 4);
        nt.bgnsurface(0);
        definePatch();
        int loops = 1 + round % 3;
        for (int l = 0; l < loops; l++) {
            int n = 2 + static_cast<int>(rnd() * 10);
            std::vector<std::array<float, 2>> pts;
            for (int k = 0; k < n; k++) {
                float a = rnd(), b = rnd();
                // Every fourth round snaps the points to multiples of 0.25, which makes repeated
                // points, overlapping edges and points on the border likely.
                if (round % 4 == 0) {
                    a = std::round(a * 4) / 4;
                    b = std::round(b * 4) / 4;
                }
                pts.push_back({a, b});
            }
            // Rounds 5, 42, 79 and so on get the bad value. It goes into point 1, which exists
            // because n is at least 2, and not into point 0, whose copy closes the loop.
            if (round % 37 == 5) pts[1][0] = std::nanf("");
            pts.push_back(pts[0]);
            pwlLoop(pts);
        }
        nt.endsurface();
        for (int e : nt.errors) EXPECT_TRUE(e == 28 || e == 29 || e == 31) << round << ": " << e;
        // An abandoned surface reports once, even when several of its loops are bad.
        EXPECT_LE(nt.errors.size(), 1u) << round;
        EXPECT_EQ(surface.count("bgnmap2f"), surface.count("endmap2f")) << round;
        (nt.errors.empty() ? drawn : abandoned)++;
    }
    EXPECT_EQ(nt.renders, nt.endRenders);
    // Both outcomes are exercised.
    EXPECT_GE(drawn, 5);
    EXPECT_GT(abandoned, 50);
}

TEST_F(Draw, SubdivisionsZeroNeverHalves)
{
    nt.setnurbsproperty(T::N_V3D, T::PROP_SAMPLING_METHOD, T::SAMPLING_PATH_LENGTH);
    nt.setnurbsproperty(T::N_V3D, T::PROP_PIXEL_TOLERANCE, 0.01f);
    nt.setnurbsproperty(T::N_V3D, T::PROP_S_STEPS, 4);
    nt.setnurbsproperty(T::N_V3D, T::PROP_T_STEPS, 4);
    definePatch();
    // Counts pieces that span the whole domain. None means that the patch was halved at least once
    // before it was drawn.
    int halved = surface.count("domain2f(0,1,0,1)");
    EXPECT_EQ(halved, 0);
    EXPECT_GT(surface.calls.size(), 4u);
    surface.calls.clear();
    surface.triangles.clear();
    // The tolerance and step settings stay as they were, so the single whole-domain piece below is
    // due to this limit alone.
    nt.setnurbsproperty(T::PROP_SUBDIVISIONS, 0);
    definePatch();
    EXPECT_EQ(surface.count("domain2f(0,1,0,1)"), 1);
    EXPECT_NEAR(std::fabs(surface.signedArea()), 1.0, 1e-5);
}

TEST_F(Draw, CurveSpansAtAFixedRate)
{
    // Nine knots less five points give order 4, and the inner knot at 1 splits the curve into the
    // spans [0, 1] and [1, 2].
    float cknots[9] = {0, 0, 0, 0, 1, 2, 2, 2, 2};
    float cps[5][3] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}, {4, 0, 0}};
    for (float k : {3.0f, 5.0f, 7.0f}) {
        curve.calls.clear();
        fixedRate(k);
        nt.nurbscurve(9, cknots, 12, &cps[0][0], 4, T::N_V3D);
        // The step is rounded to float before it is inverted, and that decides the count. For k =
        // 3 the float is slightly above 1/3, so its inverse truncates to 2 and n is 3. Rates 5 and
        // 7 likewise give 5 and 7, whereas 8, whose inverse is exact, would give 9.
        float step = static_cast<float>(1.0 / k);
        long n = 1 + static_cast<long>(1.0 / static_cast<double>(step));
        char grid0[64], grid1[64], mesh[64];
        std::snprintf(grid0, sizeof grid0, "mapgrid1f(%ld,0,1)", n);
        std::snprintf(grid1, sizeof grid1, "mapgrid1f(%ld,1,2)", n);
        std::snprintf(mesh, sizeof mesh, "mapmesh1f(0,0,%ld)", n);
        // Both spans are sent inside one bracket pair, each with its own map, grid and mesh.
        EXPECT_EQ(curve.calls, (std::vector<std::string>{"bgnmap1f", "map1f(0,1)", grid0, mesh, "map1f(1,2)", grid1,
                                                         mesh, "endmap1f"}))
            << k;
    }
    EXPECT_TRUE(nt.errors.empty());
}

TEST_F(Draw, QuiltsThatDoNotOverlapDrawNothing)
{
    // The texture quilt lives on [2, 3] and the vertex quilt on [0, 1], so they share no parameter
    // range. That counts as nothing to draw, not as an error.
    float k2[8] = {2, 2, 2, 2, 3, 3, 3, 3};
    float tex[4][4][2] = {};
    nt.bgnsurface(0);
    definePatch();
    nt.nurbssurface(8, k2, 8, k2, 32, 8, &tex[0][0][0], 4, 4, T::N_T2D);
    pwlLoop(outerSquare);
    nt.endsurface();
    EXPECT_TRUE(surface.calls.empty());
    EXPECT_TRUE(surface.triangles.empty());
    EXPECT_TRUE(nt.errors.empty());
}

TEST_F(Draw, FewTrimPointsUnderAFineGrid)
{
    fixedRate(500);
    nt.bgnsurface(0);
    definePatch();
    pwlLoop({{0.1f, 0.1f}, {0.9f, 0.1f}, {0.5f, 0.9f}, {0.1f, 0.1f}});
    nt.endsurface();
    EXPECT_TRUE(nt.errors.empty());
    // The triangle has base 0.8 and height 0.8, so its area is 0.32. Its three long edges each
    // pass many grid lines at 500 steps.
    EXPECT_NEAR(std::fabs(surface.signedArea()), 0.32, 1e-4);
}

TEST_F(Draw, CulledSurfaceSendsNothing)
{
    nt.setnurbsproperty(T::N_V3D, T::PROP_CULLING, 1.0f);
    definePatch();
    // With culling on but the patch in view, it is still drawn in full, so the silence after the
    // shift comes from the matrix.
    EXPECT_EQ(surface.count("bgnmap2f"), 1);
    EXPECT_NEAR(std::fabs(surface.signedArea()), 1.0, 1e-5);

    surface.calls.clear();
    surface.triangles.clear();
    // Row vectors times the matrix: x moves by 5, outside |x| <= w.
    float shift[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 0, 0, 1};
    nt.setnurbsproperty(T::N_V3D, T::MATRIX_CULLING, shift, 4, 1);
    definePatch();
    EXPECT_TRUE(surface.calls.empty());
    EXPECT_TRUE(surface.triangles.empty());
    EXPECT_TRUE(nt.errors.empty());
}

TEST_F(Draw, BoundingBoxSubdivisionHalvesUntilSmall)
{
    // A quarter of the domain is the first size to pass the 0.3 limit, so each direction is halved
    // twice. The third limit of 10 is too large to force a cut.
    float sizes[3] = {0.3f, 0.3f, 10.0f};
    nt.setnurbsproperty(T::N_V3D, T::PROP_BBOX_SUBDIVIDE, 1.0f);
    nt.setnurbsproperty(T::N_V3D, T::PROP_BBOX_SIZE, sizes);
    nt.bgnsurface(0);
    definePatch();
    pwlLoop(outerSquare);
    pwlLoop(hole);
    nt.endsurface();
    EXPECT_TRUE(nt.errors.empty());
    int patches = 0;
    // The rfind from position 0 tests for a prefix, so it counts every piece whatever its domain
    // values.
    for (const std::string &c : surface.calls) patches += c.rfind("domain2f", 0) == 0;
    // Quarters of a quarter: 16 pieces, of which the 4 inside the hole hold no region.
    EXPECT_EQ(patches, 12);
    EXPECT_NEAR(std::fabs(surface.signedArea()), 0.75, 1e-5);
}

TEST_F(Draw, DegeneratePolylinesAreDropped)
{
    float one[2] = {0.5f, 0.5f};
    nt.bgnsurface(0);
    definePatch();
    pwlLoop(outerSquare);
    nt.bgntrim();
    // A polyline of one point or of none bounds no area. Its loop must vanish without an error and
    // without disturbing the outer square, which still covers everything.
    nt.pwlcurve(1, one, 8, T::N_TRIM2D);
    nt.endtrim();
    nt.bgntrim();
    nt.pwlcurve(0, one, 8, T::N_TRIM2D);
    nt.endtrim();
    nt.endsurface();
    EXPECT_TRUE(nt.errors.empty());
    EXPECT_NEAR(std::fabs(surface.signedArea()), 1.0, 1e-5);
}

TEST_F(Draw, ZigZagLeftSideOfFifteenHundredTurns)
{
    std::vector<std::array<float, 2>> loop;
    loop.push_back({0.3f, 0.1f});
    loop.push_back({0.9f, 0.1f});
    loop.push_back({0.9f, 0.9f});
    loop.push_back({0.3f, 0.9f});
    const int turns = 1500;
    // Walks down the left side from (0.3, 0.9) to (0.3, 0.1), with odd points pushed out to 0.2.
    // Consecutive points are only about 0.00053 apart in t, far finer than the grid of 8 steps.
    for (int i = 1; i < turns; i++) {
        float t = 0.9f - 0.8f * static_cast<float>(i) / turns;
        loop.push_back({(i % 2) ? 0.2f : 0.3f, t});
    }
    loop.push_back({0.3f, 0.1f});
    // The zigzag averages s = 0.25, so the area is 0.65 * 0.8 = 0.52. The loop is counterclockwise
    // and the sum positive, so no absolute value is needed.
    double area = 0;
    for (size_t i = 0; i + 1 < loop.size(); i++) {
        area +=
            0.5 * (static_cast<double>(loop[i][0]) * loop[i + 1][1] - static_cast<double>(loop[i + 1][0]) * loop[i][1]);
    }
    nt.bgnsurface(0);
    definePatch();
    pwlLoop(loop);
    nt.endsurface();
    EXPECT_TRUE(nt.errors.empty());
    EXPECT_NEAR(std::fabs(surface.signedArea()), area, 1e-4);
    expectOneOrientation();
}

TEST_F(Draw, RecordedSurfacePlaysTheSameTwice)
{
    krvnurbs::DisplayList *list = nt.beginRecording();
    nt.bgnsurface(0);
    definePatch();
    pwlLoop(outerSquare);
    pwlLoop(hole);
    nt.endsurface();
    nt.endRecording();
    // While recording, the calls go into the list and nothing is drawn until it is played.
    EXPECT_TRUE(surface.triangles.empty());
    nt.playRecording(list);
    std::vector<ParamTriangle> first = surface.triangles;
    // The first result was copied, so clearing here lets the second playback be compared alone.
    // Equal counts show that playing does not use up the list.
    surface.triangles.clear();
    nt.playRecording(list);
    ASSERT_EQ(first.size(), surface.triangles.size());
    EXPECT_NEAR(std::fabs(surface.signedArea()), 0.75, 1e-5);
    EXPECT_TRUE(nt.errors.empty());
    // The test owns the list until this call, which has to come after the last playback.
    nt.discardRecording(list);
}

} // namespace
