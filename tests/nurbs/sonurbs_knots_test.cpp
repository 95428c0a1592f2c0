// Knot vector checks as the toolkit's tessellator and the GLU engine apply
// them: the toolkit leaves the outermost knot pair at each end unexamined.
#include <gtest/gtest.h>

#include <vector>

#include "NurbsTestTessellator.h"

namespace {

using T = _SoNurbsTessellator;

// Runs the same knot vectors through two tessellators that differ in how strictly they check the
// ends, and compares the codes they log. Later tests use the toolkit's rules alone: a negative
// count, the order of the surface checks, and mixed trim pieces. The last test goes below the
// tessellator, to the knot vector and the conversion to Bezier form, to show what an accepted
// extra end knot does to the curve.
struct GluModeTessellator : krvnurbs::NurbsTessellator {
    std::vector<int> errors;
    GluModeTessellator(_SoNurbsBasicCurveEvaluator &c, _SoNurbsBasicSurfaceEvaluator &s) : NurbsTessellator(c, s)
    {
        redefineMaps();
        // Three coordinates per point. N_V3D is the one type the tests pass to this tessellator.
        defineMap(T::N_V3D, 0, 3);
    }
    void errorHandler(int code) override { errors.push_back(code); }
};

struct KnotCase {
    const char *what;
    int order;
    std::vector<float> knots;
    // Expected code for each tessellator; 0 stands for no error and becomes an empty list below.
    int toolkit;
    int glu;
};

TEST(NurbsKnots, ToolkitAndGluRules)
{
    std::vector<float> order24(48);
    // 24 zeros and 24 ones are twice the order, the fewest knots that order 24 can have.
    for (int i = 0; i < 48; i++) order24[i] = i < 24 ? 0.0f : 1.0f;
    // Orders up to 24 pass and 25 gives 1. Order 4 needs at least 8 knots, so seven give 2. A run
    // of equal knots may be as long as the order: four inner ones pass in order 4 and give 5 in
    // order 3. Five at an end exceed order 4 for the GLU rules, but the toolkit does not look at
    // the outermost pair. A total range of 0.00005 counts as no range and gives 3, like eight
    // zeros.
    KnotCase cases[] = {
        {"order 25", 25, std::vector<float>(50, 0.0f), 1, 1},
        {"order 4, seven knots", 4, {0, 0, 0, 0, 1, 1, 1}, 2, 2},
        {"eight zeros", 4, {0, 0, 0, 0, 0, 0, 0, 0}, 3, 3},
        {"decreasing", 2, {0, 0, 1, 0.5f, 2, 2}, 4, 4},
        {"clamped cubic", 4, {0, 0, 0, 0, 1, 1, 1, 1}, 0, 0},
        {"five zeros", 4, {0, 0, 0, 0, 0, 1, 1, 1, 1}, 0, 5},
        {"five ones", 4, {0, 0, 0, 0, 1, 1, 1, 1, 1}, 0, 5},
        {"inner run of the order", 4, {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2}, 0, 0},
        {"inner run of four in order 3", 3, {0, 0, 0, 1, 1, 1, 1, 2, 2, 2}, 5, 5},
        {"order 24, 48 knots", 24, order24, 0, 0},
        {"range below the tolerance", 2, {0, 0, 0.00005f, 0.00005f}, 3, 3},
    };
    _SoNurbsBasicCurveEvaluator curve;
    _SoNurbsBasicSurfaceEvaluator surface;
    LoggingTessellator toolkit(curve, surface);
    GluModeTessellator glu(curve, surface);
    for (const KnotCase &c : cases) {
        // There are as many control points as knots less the order: 9 knots of order 4 make 5. The
        // sizes are unsigned, so the comparison keeps the subtraction from wrapping round.
        size_t ncp = c.knots.size() > static_cast<size_t>(c.order) ? c.knots.size() - c.order : 1;
        std::vector<float> cps(ncp * 3 + 3, 0.5f);
        for (size_t i = 0; i < ncp; i++) cps[i * 3] = static_cast<float>(i);
        toolkit.errors.clear();
        glu.errors.clear();
        toolkit.nurbscurve(static_cast<long>(c.knots.size()), c.knots.data(), 12, cps.data(), c.order, T::N_V3D);
        glu.nurbscurve(static_cast<long>(c.knots.size()), c.knots.data(), 12, cps.data(), c.order, T::N_V3D);
        // At most one code per vector: the first failed check ends the examination.
        std::vector<int> want = c.toolkit ? std::vector<int>{c.toolkit} : std::vector<int>{};
        std::vector<int> wantGlu = c.glu ? std::vector<int>{c.glu} : std::vector<int>{};
        EXPECT_EQ(toolkit.errors, want) << c.what;
        EXPECT_EQ(glu.errors, wantGlu) << c.what;
    }
}

TEST(NurbsKnots, NegativeCountIsTooFewKnots)
{
    _SoNurbsBasicCurveEvaluator curve;
    _SoNurbsBasicSurfaceEvaluator surface;
    LoggingTessellator nt(curve, surface);
    float knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    float cps[12] = {};
    // The knots themselves are valid, so the count alone causes the code, the same 2 that seven
    // knots get in order 4.
    nt.nurbscurve(-3, knots, 12, cps, 4, T::N_V3D);
    EXPECT_EQ(nt.errors, (std::vector<int>{2}));
}

TEST(NurbsKnots, SurfaceChecksSBeforeT)
{
    _SoNurbsBasicCurveEvaluator curve;
    _SoNurbsBasicSurfaceEvaluator surface;
    LoggingTessellator nt(curve, surface);
    float bad[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    float decreasing[8] = {0, 0, 0, 0, 1, 0.5f, 1, 1};
    float cps[16 * 3] = {};
    // Both vectors are faulty, but only the 3 of the first is expected. With a good first vector
    // the same second one gives its 4.
    nt.nurbssurface(8, bad, 8, decreasing, 48, 12, cps, 4, 4, T::N_V3D);
    EXPECT_EQ(nt.errors, (std::vector<int>{3}));
    nt.errors.clear();
    float good[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    nt.nurbssurface(8, good, 8, decreasing, 48, 12, cps, 4, 4, T::N_V3D);
    EXPECT_EQ(nt.errors, (std::vector<int>{4}));
}

TEST(NurbsKnots, PwlPieceAfterANurbsPiece)
{
    _SoNurbsBasicCurveEvaluator curve;
    _SoNurbsBasicSurfaceEvaluator surface;
    LoggingTessellator nt(curve, surface);
    float knots[4] = {0, 0, 1, 1};
    float line[2][2] = {{0, 0}, {1, 0}};
    // Starts where the NURBS piece ends and returns to its start, so the loop is closed and the
    // code concerns just the mixing of kinds.
    float pwl[2][2] = {{1, 0}, {0, 0}};
    nt.bgnsurface(0);
    nt.bgntrim();
    nt.bgncurve(0);
    nt.nurbscurve(4, knots, 8, &line[0][0], 2, T::N_TRIM2D);
    nt.pwlcurve(2, &pwl[0][0], 8, T::N_TRIM2D);
    nt.endcurve();
    nt.endtrim();
    nt.endsurface();
    EXPECT_EQ(nt.errors, (std::vector<int>{21}));
}

TEST(NurbsKnots, LeadingRunOfOrderPlusOneConverts)
{
    // The toolkit accepts five equal leading knots in order 4: the first
    // control point has no influence and the curve is that of the rest.
    _SoNurbsBasicCurveEvaluator curve;
    _SoNurbsBasicSurfaceEvaluator surface;
    LoggingTessellator nt(curve, surface);
    krvnurbs::Mapdesc *m = nt.maps().find(T::N_V3D);
    float knots[9] = {0, 0, 0, 0, 0, 1, 1, 1, 1};
    // The first point lies far off, so any influence on the curve would show in the numbers
    // compared below.
    float cps[5][3] = {{100, 100, 100}, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    krvnurbs::Knotvector kv;
    kv.init(9, 12, 4, knots);
    // Without skipping the end pairs these knots would give 5, as in the table above.
    ASSERT_EQ(kv.validate(krvnurbs::Knotvector::skipEndPairs), 0);
    krvnurbs::Quilt q(m);
    q.toBezier(kv, &cps[0][0], 3);
    // A single Bezier piece is left, so its four control points must be the last four given, with
    // x running from 0 to 3.
    ASSERT_EQ(q.qspec[0].width, 1);
    for (int i = 0; i < 4; i++) {
        EXPECT_FLOAT_EQ(q.cpts[q.qspec[0].offset + i * q.qspec[0].stride], static_cast<float>(i)) << i;
    }

    // The same at the end: five equal trailing knots drop the last point.
    float tail[9] = {0, 0, 0, 0, 1, 1, 1, 1, 1};
    // Mirrors the case above: here the far point is the last one and the first four must remain.
    float tcps[5][3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {100, 100, 100}};
    krvnurbs::Knotvector tk;
    tk.init(9, 12, 4, tail);
    ASSERT_EQ(tk.validate(krvnurbs::Knotvector::skipEndPairs), 0);
    krvnurbs::Quilt tq(m);
    tq.toBezier(tk, &tcps[0][0], 3);
    ASSERT_EQ(tq.qspec[0].width, 1);
    for (int i = 0; i < 4; i++) {
        EXPECT_FLOAT_EQ(tq.cpts[tq.qspec[0].offset + i * tq.qspec[0].stride], static_cast<float>(i)) << i;
    }
}

} // namespace
