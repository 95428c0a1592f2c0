// Trim arcs: border sides and Bezier trim arcs made into polylines, loops
// welded, float lists, turn tests and monotone pieces.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "nurbs/ArcTessellator.h"
#include "nurbs/Backend.h"
#include "nurbs/Flist.h"
#include "nurbs/Mapdesc.h"
#include "nurbs/Renderhints.h"
#include "nurbs/Subdivider.h"

using namespace krvnurbs;

namespace {

// Tests build arcs from the subdivider's pools, run the tessellator or the subdivider on them and
// read the resulting points. tess is a reference into sub, and sub needs hints and backend, so the
// member order matters. Arcs and vertices come from sub's pools and are not deleted one by one;
// the destructor clears sub while the other members still exist. newArc gives an arc without
// points, and polyline gives one with its points already set.
struct Trim : ::testing::Test {
    BasicCurveEvaluator curve;
    BasicSurfaceEvaluator surface;
    Backend backend{curve, surface};
    Renderhints hints;
    Subdivider sub{hints, backend};
    ArcTessellator &tess = sub.arcTessellator();

    ~Trim() override { sub.clear(); }

    Arc *newArc(arc_side side = side_none) { return poolNew<Arc>(sub.arcs(), side, 0L); }
    Arc *polyline(std::vector<std::vector<float>> pts, Arc *after = nullptr)
    {
        // The vertices of an arc are one consecutive block, so all are requested at once.
        TrimVertex *v = sub.vertices().get(static_cast<int>(pts.size()));
        for (size_t i = 0; i < pts.size(); i++) {
            v[i].param[0] = pts[i][0];
            v[i].param[1] = pts[i][1];
            v[i].curveId = 0;
        }
        Arc *a = newArc();
        a->pwlArc = poolNew<PwlArc>(sub.pwlArcs(), static_cast<int>(pts.size()), v);
        // Given another arc, the new one joins that arc's loop directly behind it. Given null, it
        // forms a loop of its own.
        return a->append(after);
    }
};

TEST_F(Trim, RightSideInEqualSteps)
{
    Arc *a = newArc();
    // A length of 1 at a rate of 0.3 needs 3.33 steps, rounded up to 4, so there are five points
    // 0.25 apart and no step exceeds the rate.
    tess.pwl_right(a, 0, 0, 1, 0.3f);
    ASSERT_EQ(a->pwlArc->npts, 5);
    float want[5] = {0, 0.25f, 0.5f, 0.75f, 1};
    for (int i = 0; i < 5; i++) {
        EXPECT_FLOAT_EQ(a->pwlArc->pts[i].param[1], want[i]);
        EXPECT_EQ(a->pwlArc->pts[i].param[0], 0);
    }
    // The last point is compared exactly, because neighbouring arcs have to meet at the same
    // coordinate and a sum of steps could miss it.
    EXPECT_EQ(a->pwlArc->pts[4].param[1], 1.0f);
    EXPECT_EQ(a->getside(), side_right);

    Arc *b = newArc();
    // A left side runs downwards, from t = 1 to t = 0, so the same values appear in reverse.
    tess.pwl_left(b, 0, 1, 0, 0.3f);
    ASSERT_EQ(b->pwlArc->npts, 5);
    for (int i = 0; i < 5; i++) EXPECT_FLOAT_EQ(b->pwlArc->pts[i].param[1], want[4 - i]);
    EXPECT_EQ(b->getside(), side_left);
}

TEST_F(Trim, RateAboveTheLengthGivesTheTwoEnds)
{
    Arc *a = newArc();
    // The side is 0.5 long and the rate 2, so a single step covers it and both ends are kept
    // exactly.
    tess.pwl_bottom(a, 0.5f, 0.25f, 0.75f, 2.0f);
    ASSERT_EQ(a->pwlArc->npts, 2);
    EXPECT_EQ(a->pwlArc->pts[0].param[0], 0.25f);
    EXPECT_EQ(a->pwlArc->pts[1].param[0], 0.75f);
}

TEST_F(Trim, RatesThatAreNotPositiveGiveOneStep)
{
    // Dividing by zero or by NaN gives no usable step count, and a negative rate gives a negative
    // one. All three must end as one step.
    for (float rate : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        Arc *a = newArc();
        tess.pwl_top(a, 1, 1, 0, rate);
        EXPECT_EQ(a->pwlArc->npts, 2);
    }
    Arc *a = newArc();
    // This rate would ask for about a thousand million steps. The count stops at MAXSTEPS, which
    // gives one more point than steps.
    tess.pwl_right(a, 0, 0, 1, 1e-9f);
    EXPECT_EQ(a->pwlArc->npts, MAXSTEPS + 1);
}

static Mapdesc *trimMap(Backend &b, int rational)
{
    static Mapdesc *maps[2];
    // rational also serves as the array index, so it must be 0 or 1. The rational map has a third
    // coordinate, the weight.
    if (!maps[rational]) maps[rational] = new Mapdesc(rational ? 13 : 8, rational, rational ? 3 : 2, b);
    return maps[rational];
}

TEST_F(Trim, CurvedArcAtRateThreeTenths)
{
    float cps[3][2] = {{0, 0}, {0.5f, 1}, {1, 0}};
    BezierArc b;
    b.cpts = &cps[0][0];
    b.order = 3;
    b.stride = 2;
    b.mapdesc = trimMap(backend, 0);
    Arc *a = newArc();
    a->bezierArc = &b;
    tess.tessellateNonlinear(a, 0.3f, 1.0f, 0);
    ASSERT_EQ(a->pwlArc->npts, 5);
    for (int i = 0; i < 5; i++) {
        float p = i / 4.0f;
        // With s control values 0, 0.5, 1 the curve has s = p, and the single raised point gives t
        // = 2p(1 - p), for example 0.375 at p = 0.25.
        EXPECT_NEAR(a->pwlArc->pts[i].param[0], p, 1e-6);
        EXPECT_NEAR(a->pwlArc->pts[i].param[1], 2 * p * (1 - p), 1e-6);
    }
    EXPECT_EQ(a->pwlArc->pts[0].param[0], 0.0f);
    EXPECT_EQ(a->pwlArc->pts[4].param[0], 1.0f);
}

TEST_F(Trim, HighOrderArcMatchesDeCasteljau)
{
    const int order = 12;
    float cps[order][3];
    for (int i = 0; i < order; i++) {
        cps[i][0] = static_cast<float>(i) / (order - 1) + 0.1f * ((i * 7) % 5);
        cps[i][1] = 0.3f * ((i * 3) % 4) - 0.2f;
        // The weights run from 1.0 to 1.2, so the division below never meets zero. The stride
        // stays 3 in both passes, and the plain pass ignores the third value.
        cps[i][2] = 1.0f + 0.1f * (i % 3);
    }
    for (int rational = 0; rational < 2; rational++) {
        BezierArc b;
        b.cpts = &cps[0][0];
        b.order = order;
        b.stride = 3;
        b.mapdesc = trimMap(backend, rational);
        Arc *a = newArc();
        a->bezierArc = &b;
        tess.tessellateNonlinear(a, 0.05f, 1.0f, rational);
        int n = a->pwlArc->npts;
        // Steps of 0.05 over the unit parameter range make 20 steps and 21 points.
        ASSERT_EQ(n, 21);
        for (int k = 0; k < n; k++) {
            double p = static_cast<double>(k) / (n - 1);
            // The reference is De Casteljau's scheme in double precision on all three coordinates.
            // The division by the weight comes last, so the control points count as already
            // multiplied by their weights.
            double tmp[order][3];
            for (int i = 0; i < order; i++) {
                for (int c = 0; c < 3; c++) tmp[i][c] = cps[i][c];
            }
            for (int r = 1; r < order; r++) {
                for (int i = 0; i < order - r; i++) {
                    for (int c = 0; c < 3; c++) tmp[i][c] = (1 - p) * tmp[i][c] + p * tmp[i + 1][c];
                }
            }
            double w = rational ? tmp[0][2] : 1.0;
            EXPECT_NEAR(a->pwlArc->pts[k].param[0], tmp[0][0] / w, 1e-5) << k;
            EXPECT_NEAR(a->pwlArc->pts[k].param[1], tmp[0][1] / w, 1e-5) << k;
        }
    }
}

TEST_F(Trim, StraightTrimSegmentGetsASide)
{
    float cps[2][2] = {{0.5f, 0.5f}, {0.5f, 0.5f}};
    BezierArc b{&cps[0][0], 2, 2, trimMap(backend, 0)};
    Arc *a = newArc();
    a->bezierArc = &b;
    // Both ends are the same point, so the segment has no length but must still get two points.
    // Its s is constant and its t does not rise, which makes it a left side.
    tess.tessellateLinear(a, 0.1f, 1.0f, 0);
    EXPECT_EQ(a->pwlArc->npts, 2);
    EXPECT_EQ(a->getside(), side_left);
}

TEST_F(Trim, NearlyMeetingEndsAreWelded)
{
    Arc *a = polyline({{0, 0}, {1, 0}});
    Arc *b = polyline({{1.0000005f, 0}, {0, 0}}, a);
    // isDisconnected is not a pure query. When the gap to the previous arc is tiny it moves both
    // ends to their midpoint, here from 1 and 1.0000005 to 1.00000025, and reports a connection. A
    // gap of 0.000002 is too wide, so both ends keep their values.
    EXPECT_EQ(b->isDisconnected(), 0);
    EXPECT_FLOAT_EQ(b->tail()[0], 1.00000025f);
    EXPECT_EQ(a->rhead()[0], b->tail()[0]);

    Arc *c = polyline({{0, 0}, {1, 0}});
    Arc *d = polyline({{1.000002f, 0}, {0, 0}}, c);
    EXPECT_EQ(d->isDisconnected(), 1);
    EXPECT_EQ(d->tail()[0], 1.000002f);
    EXPECT_EQ(c->rhead()[0], 1.0f);
}

TEST(NurbsFlist, FilterSortsAndDropsRepeats)
{
    Flist list;
    list.grow(4);
    for (float v : {3.0f, 1.0f, 3.0f, 2.0f}) list.add(v);
    list.filter();
    ASSERT_EQ(list.start, 0);
    ASSERT_EQ(list.end, 3);
    EXPECT_EQ(list.pts[0], 1);
    EXPECT_EQ(list.pts[1], 2);
    EXPECT_EQ(list.pts[2], 3);
    // Tapering moves start and end inwards past values outside [2, 3] without moving the array, so
    // start becomes 1.
    list.taper(2, 3);
    EXPECT_EQ(list.start, 1);
    EXPECT_EQ(list.end, 3);
    // add never writes past the room grow made.
    list.grow(1);
    for (int i = 0; i < 10; i++) list.add(static_cast<float>(i));
    EXPECT_LE(list.end, list.capacity);
}

TEST(NurbsFlist, QuicksortOrders)
{
    std::vector<std::vector<float>> inputs = {
        {1, 2, 3, 4, 5, 6, 7}, {7, 6, 5, 4, 3, 2, 1}, {2, 2, 2, 2, 2}, {5, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5}};
    for (std::vector<float> v : inputs) {
        Flist list;
        list.grow(static_cast<int>(v.size()));
        for (float x : v) list.add(x);
        list.filter();
        // The strict comparison checks order and the absence of repeats together. Sorted, reversed
        // and all-equal inputs are the usual hard cases for a quicksort.
        for (int i = list.start + 1; i < list.end; i++) EXPECT_LT(list.pts[i - 1], list.pts[i]);
    }
}

TEST(NurbsFloor, CeilingAndFloor)
{
    // Converting to an integer cuts towards zero, which is already right for the ceiling of -1.5
    // and the floor of 1.75. The floor of -1.5 and the ceiling of 2.25 need a correction by one.
    EXPECT_EQ(__glmyceilf(-1.5f), -1.0f);
    EXPECT_EQ(__glmyceilf(2.0f), 2.0f);
    EXPECT_EQ(__glmyceilf(2.25f), 3.0f);
    EXPECT_EQ(__glmyfloorf(-1.5f), -2.0f);
    EXPECT_EQ(__glmyfloorf(-2.0f), -2.0f);
    EXPECT_EQ(__glmyfloorf(1.75f), 1.0f);
}

TEST_F(Trim, OrientationAndIntervalTests)
{
    TrimVertex a{{0, 0}, 0}, b{{1, 0}, 0}, c{{0, 1}, 0};
    EXPECT_EQ(Subdivider::ccw(&a, &b, &c), 1);
    EXPECT_EQ(Subdivider::ccw(&a, &c, &b), 0);
    TrimVertex p{{0, 0}, 0}, q{{1, 1}, 0}, r{{2, 2.00001f}, 0};
    // The determinant is 1 * 2.00001 - 1 * 2, about 0.00001, too close to zero to name a side, so
    // the answer is -1 for undecided.
    EXPECT_EQ(Subdivider::ccw(&p, &q, &r), -1);
    // The third number is placed against the interval of the first two, in whichever order they
    // come: 0 between them, -1 at or below the lower end, 1 at or above the upper. An interval of
    // one point that equals the number gives 0.
    EXPECT_EQ(Subdivider::bbox(0, 1, 0.5f), 0);
    EXPECT_EQ(Subdivider::bbox(0, 1, 0), -1);
    EXPECT_EQ(Subdivider::bbox(1, 0, 1), 1);
    EXPECT_EQ(Subdivider::bbox(0, 0, 0), 0);
}

TEST_F(Trim, TurnTests)
{
    Arc *j1 = polyline({{2, 0}, {1, 0}});
    Arc *j2 = polyline({{1, 1}, {2, 1}});
    // Both arcs lie on the greater s side of s = 1. The path comes in leftwards along t = 0,
    // climbs and leaves rightwards along t = 1, a clockwise turn, hence 0.
    EXPECT_EQ(sub.ccwTurn_sr(j1, j2), 0);
    Arc *k1 = polyline({{0, 0}, {1, 0}});
    try {
        // k1 reaches s = 1 from the smaller side, which this test of a turn does not accept. It
        // throws, and the failure after the call catches a normal return.
        sub.ccwTurn_sr(k1, j2);
        ADD_FAILURE() << "no abandon";
    } catch (const NurbsAbandon &e) {
        EXPECT_EQ(e.code, 28);
    }
    Arc *back = polyline({{1, 1}, {0, 1}});
    try {
        sub.ccwTurn_sr(j1, back);
        ADD_FAILURE() << "no abandon";
    } catch (const NurbsAbandon &e) {
        EXPECT_EQ(e.code, 28);
    }
}

TEST_F(Trim, MonotonePieces)
{
    struct Case {
        const char *what;
        std::vector<std::vector<float>> pts;
        int pieces;
    } cases[] = {
        {"L shape", {{0, 0}, {1, 0}, {1, 1}}, 2},
        {"collinear", {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, 1},
        {"zig-zag", {{0, 0}, {1, 1}, {2, 0}, {3, 1}}, 3},
        {"two equal points", {{1, 1}, {1, 1}}, 0},
        {"one point", {{1, 1}}, 0},
    };
    for (const Case &c : cases) {
        Bin bin;
        // The anchor keeps the loop from becoming empty when an arc yields no pieces, and gives
        // the walk below a fixed start and end. It is in the bin too, hence the 1 subtracted from
        // the count.
        Arc *anchor = polyline({{5, 5}, {6, 6}});
        Arc *a = polyline(c.pts, anchor);
        bin.addarc(anchor);
        bin.addarc(a);
        sub.monotonize(a, bin);
        EXPECT_EQ(bin.numarcs() - 1, c.pieces) << c.what;
        int inLoop = 0;
        for (Arc *x = anchor->next; x != anchor; x = x->next) {
            inLoop++;
            EXPECT_TRUE(sub.isMonotone(x)) << c.what;
        }
        EXPECT_EQ(inLoop, c.pieces) << c.what;
        while (bin.removearc()) {
        }
    }
}

} // namespace
