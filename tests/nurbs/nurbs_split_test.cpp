// Cutting trim regions along a line of constant s or t.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "nurbs/Backend.h"
#include "nurbs/Renderhints.h"
#include "nurbs/Subdivider.h"

using namespace krvnurbs;
using Pts = std::vector<std::array<float, 2>>;

namespace {

// Declaration order matters: backend is built from the two evaluators, and sub from hints and
// backend.
struct Split : ::testing::Test {
    BasicCurveEvaluator curve;
    BasicSurfaceEvaluator surface;
    Backend backend{curve, surface};
    Renderhints hints;
    Subdivider sub{hints, backend};

    // The destructor body runs before any member is destroyed, so sub still has its backend and
    // hints while it clears.
    ~Split() override { sub.clear(); }

    // Builds one arc through pts with vertices and arcs from the pools of sub. The arc gets nuid
    // 1, which lets the tests tell it from the arcs a split adds, whose nuid is 0. A null after
    // starts a new loop; otherwise the arc is linked to the given one.
    Arc *polyline(const Pts &pts, Arc *after)
    {
        TrimVertex *v = sub.vertices().get(static_cast<int>(pts.size()));
        for (size_t i = 0; i < pts.size(); i++) v[i] = TrimVertex{{pts[i][0], pts[i][1]}, 0};
        Arc *a = poolNew<Arc>(sub.arcs(), side_none, 1L);
        a->pwlArc = poolNew<PwlArc>(sub.pwlArcs(), static_cast<int>(pts.size()), v);
        return a->append(after);
    }
    // A closed loop of two-point arcs through the points, all in bin.
    Arc *loop(const Pts &pts, Bin &bin)
    {
        Arc *last = nullptr, *first = nullptr;
        for (size_t i = 0; i < pts.size(); i++) {
            // The index wraps, so the last arc runs back to the first point: four points give four
            // arcs, the fourth from point 3 to point 0.
            last = polyline({pts[i], pts[(i + 1) % pts.size()]}, last);
            if (!first) first = last;
            bin.addarc(last);
        }
        return first;
    }
    // The tails of the loop through the arcs of bin, starting at the given
    // point; every arc of bin must be in that one loop.
    static Pts loopOf(Bin &bin, std::array<float, 2> start)
    {
        Arc *a = bin.firstarc();
        Pts out;
        if (!a) return out;
        Arc *s = a;
        // Looks for the arc whose tail is the start point, so that lists can be compared whatever
        // arc the bin yields first. If no tail matches, s comes back round to a and the comparison
        // fails on a rotated list.
        do {
            if (s->tail()[0] == start[0] && s->tail()[1] == start[1]) break;
            s = s->next;
        } while (s != a);
        Arc *x = s;
        do {
            out.push_back({x->tail()[0], x->tail()[1]});
            x = x->next;
        } while (x != s);
        return out;
    }
};

TEST_F(Split, SquareAtHalf)
{
    Bin bin, left, right;
    loop({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, bin);
    sub.split(bin, left, right, 0, 0.5f);
    EXPECT_FALSE(bin.isnonempty());
    EXPECT_EQ(loopOf(left, {0, 0}), (Pts{{0, 0}, {0.5f, 0}, {0.5f, 1}, {0, 1}}));
    EXPECT_EQ(loopOf(right, {0.5f, 0}), (Pts{{0.5f, 0}, {1, 0}, {1, 1}, {0.5f, 1}}));
    // The bottom and top sides are cut at s = 0.5, and each half is closed by one new arc along
    // the line. Only that joining arc has nuid 0; the pieces of the cut sides do not.
    int madeLeft = 0, madeRight = 0;
    for (Arc *a = left.firstarc(); a; a = left.nextarc()) madeLeft += a->nuid == 0;
    for (Arc *a = right.firstarc(); a; a = right.nextarc()) madeRight += a->nuid == 0;
    EXPECT_EQ(madeLeft, 1);
    EXPECT_EQ(madeRight, 1);
    EXPECT_EQ(left.numarcs(), 4);
    EXPECT_EQ(right.numarcs(), 4);
}

TEST_F(Split, SquareInTAtHalf)
{
    Bin bin, below, above;
    loop({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, bin);
    // The fourth argument picks the direction: 0 cuts at constant s, 1 at constant t.
    sub.split(bin, below, above, 1, 0.5f);
    EXPECT_EQ(loopOf(below, {0, 0}), (Pts{{0, 0}, {1, 0}, {1, 0.5f}, {0, 0.5f}}));
    EXPECT_EQ(loopOf(above, {0, 0.5f}), (Pts{{0, 0.5f}, {1, 0.5f}, {1, 1}, {0, 1}}));
}

TEST_F(Split, SquareAtItsRightSide)
{
    Bin bin, left, right;
    loop({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, bin);
    sub.split(bin, left, right, 0, 1.0f);
    EXPECT_FALSE(right.isnonempty());
    EXPECT_EQ(left.numarcs(), 4);
    // The line runs along an existing side, so the square stays whole in left and no joining arc
    // is made.
    for (Arc *a = left.firstarc(); a; a = left.nextarc()) EXPECT_EQ(a->nuid, 1);
}

TEST_F(Split, CutsOfAFivePointPolyline)
{
    struct Case {
        float value;
        int result;
        int pieces;
    } cases[] = {{1.5f, 4, 4}, {0.5f, 32, 3}, {3.5f, 31, 3}, {2.0f, 2, 2}};
    // The piece counts fit a crossed segment being isolated and then cut. At 1.5 that gives 0 to
    // 1, 1 to 1.5, 1.5 to 2 and 2 to 4. At 0.5 or 3.5 the segment is at an end, so one piece fewer
    // remains, and at 2.0 the cut falls on a vertex and leaves two.
    for (const Case &c : cases) {
        Arc *a = polyline({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}, nullptr);
        // The return arc closes the loop, and its tail at s = 4 is what stops the counting walk
        // below.
        polyline({{4, 0}, {0, 0}}, a);
        EXPECT_EQ(sub.arc_split(a, 0, c.value, 1), c.result) << c.value;
        int n = 0;
        for (Arc *x = a; x->tail()[0] != 4; x = x->next) {
            n++;
            EXPECT_EQ(x->rhead()[0], x->next->tail()[0]);
            EXPECT_EQ(x->rhead()[1], x->next->tail()[1]);
        }
        EXPECT_EQ(n, c.pieces) << c.value;
        EXPECT_TRUE(a->check()) << c.value;
    }
}

TEST_F(Split, OddCrossingsAbandonBeforeJoining)
{
    Bin all, bin, left, right;
    Arc *first = loop({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, all);
    // Emptying the bin leaves the arcs linked to each other, so first can go into another bin
    // alone while its loop stays whole.
    while (all.removearc()) {
    }
    bin.addarc(first); // only the bottom side
    try {
        sub.split(bin, left, right, 0, 0.5f);
        ADD_FAILURE() << "no abandon";
    } catch (const NurbsAbandon &e) {
        EXPECT_EQ(e.code, 29);
    }
    int made = 0;
    // Walks the loop itself rather than a bin, since the abandoned split may have left arcs in any
    // of the three. No arc with nuid 0 means that the odd count was noticed before anything was
    // joined.
    for (Arc *a = first;; a = a->next) {
        made += a->nuid == 0;
        if (a->next == first) break;
    }
    EXPECT_EQ(made, 0);
}

TEST_F(Split, TwoLoopsTouchingTheLineAtOnePointAreRelinked)
{
    Bin bin, left, right;
    loop({{0, 0}, {0.5f, 0.5f}, {0, 1}}, bin);
    loop({{1, 1}, {0.5f, 0.5f}, {1, 0}}, bin);
    sub.split(bin, left, right, 0, 0.5f);
    // The loops meet the line only at (0.5, 0.5), where one arrives and the other leaves, so
    // linking the existing arcs is enough and no zero-length joining arc may appear.
    for (Arc *a = left.firstarc(); a; a = left.nextarc()) EXPECT_NE(a->nuid, 0);
    for (Arc *a = right.firstarc(); a; a = right.nextarc()) EXPECT_NE(a->nuid, 0);
    for (Arc *a = left.firstarc(); a; a = left.nextarc()) EXPECT_LE(a->tail()[0], 0.5f);
    for (Arc *a = right.firstarc(); a; a = right.nextarc()) EXPECT_GE(a->tail()[0], 0.5f);
}

} // namespace
