// The polygon tessellator seen through its callbacks: the primitives and
// vertices it delivers, edge flags, nesting of contours and its errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "TessRecorder.h"
#include "tess.h"

using namespace tess_test;

namespace {

using Contour = std::vector<std::array<double, 2>>;

Point P(double x, double y)
{
    return {x, y, 0};
}

const Contour ccwSquare = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
const Contour cwSquare = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};

double shoelace2(const Contour &c)
{
    double a = 0;
    for (size_t i = 0; i < c.size(); i++) {
        const auto &p = c[i], &q = c[(i + 1) % c.size()];
        a += p[0] * q[1] - p[1] * q[0];
    }
    return a;
}

Contour reversed(Contour c)
{
    std::reverse(c.begin(), c.end());
    return c;
}

} // namespace

TEST(Tessellator, CounterClockwiseSquareIsOneTrianglesPrimitive)
{
    Recorder r;
    r.polygon({ccwSquare});
    ASSERT_EQ(events.size(), 8u);
    EXPECT_EQ(events[0].kind, Event::BEGIN);
    EXPECT_EQ(events[0].value, GLenum(GL_TRIANGLES));
    EXPECT_EQ(events[7].kind, Event::END);
    std::vector<Triangle> expect = {{P(1, 0), P(0, 1), P(0, 0)}, {P(1, 1), P(0, 1), P(1, 0)}};
    EXPECT_EQ(triangles(), expect);
}

TEST(Tessellator, ClockwiseSquareKeepsItsWinding)
{
    Recorder r;
    r.polygon({cwSquare});
    std::vector<Triangle> expect = {{P(0, 1), P(1, 0), P(0, 0)}, {P(1, 1), P(1, 0), P(0, 1)}};
    EXPECT_EQ(triangles(), expect);
    EXPECT_EQ(count(Event::BEGIN), 1);
    EXPECT_TRUE(balanced());
}

TEST(Tessellator, VertexDataComesBackUnchanged)
{
    Recorder r;
    r.polygon({ccwSquare});
    for (const Event &e : events) {
        if (e.kind == Event::VERTEX) {
            bool ours = false;
            for (const Point &p : r.store) {
                ours |= e.point == &p;
            }
            EXPECT_TRUE(ours);
        }
    }
}

TEST(Tessellator, EdgeFlagsMarkTheCallersEdges)
{
    Recorder r(true);
    r.polygon({ccwSquare});
    std::vector<std::pair<Event::Kind, std::string>> got;
    for (const Event &e : events) {
        if (e.kind == Event::EDGE_FLAG) {
            got.push_back({e.kind, std::to_string(e.value)});
        } else if (e.kind == Event::VERTEX) {
            got.push_back({e.kind, std::to_string(int((*e.point)[0])) + "," + std::to_string(int((*e.point)[1]))});
        } else {
            got.push_back({e.kind, e.kind == Event::BEGIN ? std::to_string(e.value) : ""});
        }
    }
    std::vector<std::pair<Event::Kind, std::string>> expect = {
        {Event::BEGIN, std::to_string(GL_TRIANGLES)},
        {Event::EDGE_FLAG, "0"},
        {Event::VERTEX, "1,0"},
        {Event::EDGE_FLAG, "1"},
        {Event::VERTEX, "0,1"},
        {Event::VERTEX, "0,0"},
        {Event::VERTEX, "1,1"},
        {Event::EDGE_FLAG, "0"},
        {Event::VERTEX, "0,1"},
        {Event::EDGE_FLAG, "1"},
        {Event::VERTEX, "1,0"},
        {Event::END, ""},
    };
    EXPECT_EQ(got, expect);
}

TEST(Tessellator, SquareWithHoleGivesTheSameTrianglesWhicheverWayTheHoleRuns)
{
    const Contour outer = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    const Contour hole = {{1, 1}, {1, 3}, {3, 3}, {3, 1}};
    std::vector<std::vector<Contour>> forms = {
        {outer, hole}, {outer, reversed(hole)}, {hole, outer}, {reversed(hole), outer}};
    std::vector<Triangle> first;
    for (size_t f = 0; f < forms.size(); f++) {
        SCOPED_TRACE(f);
        Recorder r;
        r.polygon(forms[f]);
        EXPECT_TRUE(balanced());
        EXPECT_TRUE(errors().empty());
        std::vector<Triangle> tris = triangles();
        ASSERT_EQ(tris.size(), 8u);
        double area = 0;
        for (const Triangle &t : tris) {
            EXPECT_GE(area2(t), 0);
            area += area2(t);
        }
        EXPECT_DOUBLE_EQ(area, 2 * 12.0);
        if (f == 0) {
            first = tris;
        } else {
            EXPECT_EQ(tris, first);
        }
    }
}

TEST(Tessellator, FansArriveAsTheirOwnPrimitives)
{
    // A convex hexagon is cut into single triangles, gathered in one
    // GL_TRIANGLES primitive.  A reflex upper chain is cut as one fan when
    // the lower chain's vertex sees it all; a comb mixes both, and a
    // triangles primitive left open is ended before a fan begins.
    Contour hexagon;
    for (int i = 0; i < 6; i++) {
        double a = 2 * M_PI * i / 6 + 0.1;
        hexagon.push_back({std::cos(a), std::sin(a)});
    }
    const Contour reflex = {{0, 0}, {10, 0}, {10, 10}, {6, 2.5}, {3, 1}};
    const Contour comb = {{0, 0}, {10, 0}, {10, 3}, {9, 1}, {8, 3}, {7, 1}, {6, 3},
                          {5, 1}, {4, 3},  {3, 1},  {2, 3}, {1, 1}, {0, 3}};
    struct Case {
        const char *name;
        Contour contour;
        std::vector<GLenum> begins;
    } cases[] = {
        {"hexagon", hexagon, {GL_TRIANGLES}},
        {"reflex", reflex, {GL_TRIANGLE_FAN, GL_TRIANGLES}},
        {"comb", comb, {}},
    };
    Recorder r;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        r.polygon({c.contour});
        EXPECT_TRUE(balanced());
        EXPECT_TRUE(errors().empty());
        std::vector<Triangle> tris = triangles();
        EXPECT_EQ(tris.size(), c.contour.size() - 2);
        double area = 0;
        for (const Triangle &t : tris) {
            EXPECT_GE(area2(t), 0);
            area += area2(t);
        }
        EXPECT_NEAR(area, shoelace2(c.contour), 1e-9);
        std::vector<GLenum> begins;
        for (const Event &e : events) {
            if (e.kind == Event::BEGIN) {
                begins.push_back(e.value);
            }
        }
        if (!c.begins.empty()) {
            EXPECT_EQ(begins, c.begins);
        } else {
            // Both kinds, never two triangles primitives in a row.
            EXPECT_NE(std::count(begins.begin(), begins.end(), GLenum(GL_TRIANGLE_FAN)), 0);
            EXPECT_NE(std::count(begins.begin(), begins.end(), GLenum(GL_TRIANGLES)), 0);
            for (size_t i = 1; i < begins.size(); i++) {
                EXPECT_FALSE(begins[i] == GL_TRIANGLES && begins[i - 1] == GL_TRIANGLES);
            }
        }
    }
}

TEST(Tessellator, PolygonIn3DIsProjectedOnItsLargestPlane)
{
    // A square in the plane x = 2, given counter-clockwise seen from +x.
    Recorder r;
    gluBeginPolygon(r.tobj);
    r.vertex(2, 0, 0);
    r.vertex(2, 1, 0);
    r.vertex(2, 1, 1);
    r.vertex(2, 0, 1);
    gluEndPolygon(r.tobj);
    std::vector<Triangle> tris = triangles();
    ASSERT_EQ(tris.size(), 2u);
    for (const Triangle &t : tris) {
        // Counter-clockwise in (y, z).
        double a = (t.b[1] - t.a[1]) * (t.c[2] - t.a[2]) - (t.b[2] - t.a[2]) * (t.c[1] - t.a[1]);
        EXPECT_GT(a, 0);
    }
}

// ---------------------------------------------------------------------------
// Errors.

TEST(Tessellator, CoincidentVerticesGiveNoTriangles)
{
    Recorder r;
    r.polygon({{{0, 0}, {1, 0}, {1, 1}, {1, 0}, {0, 1}}});
    EXPECT_EQ(count(Event::VERTEX), 0);
    EXPECT_EQ(errors(), std::vector<GLenum>{GLU_TESS_ERROR6});
    EXPECT_STREQ(reinterpret_cast<const char *>(gluErrorString(errors()[0])), "coincident vertices");
}

TEST(Tessellator, ProtocolErrors)
{
    Recorder r;
    double p[3] = {0, 0, 0};
    gluTessVertex(r.tobj, p, p);
    EXPECT_EQ(errors(), std::vector<GLenum>{GLU_TESS_ERROR2});
    events.clear();
    gluNextContour(r.tobj, GLU_CW);
    gluEndPolygon(r.tobj);
    EXPECT_EQ(errors(), (std::vector<GLenum>{GLU_TESS_ERROR2, GLU_TESS_ERROR2}));

    // Twice begun: the open polygon is lost and none is left open.
    events.clear();
    gluBeginPolygon(r.tobj);
    r.contour(ccwSquare);
    gluBeginPolygon(r.tobj);
    EXPECT_EQ(errors(), std::vector<GLenum>{GLU_TESS_ERROR1});
    r.vertex(5, 5);
    gluEndPolygon(r.tobj);
    EXPECT_EQ(errors(), (std::vector<GLenum>{GLU_TESS_ERROR1, GLU_TESS_ERROR2, GLU_TESS_ERROR2}));
    EXPECT_EQ(count(Event::VERTEX), 0);

    // The object takes a new polygon at once.
    events.clear();
    r.polygon({ccwSquare});
    EXPECT_TRUE(errors().empty());
    EXPECT_EQ(triangles().size(), 2u);
}

TEST(Tessellator, ErrorAfterTrianglesEndsThePrimitiveFirst)
{
    // The square on the left is finished before the sweep reaches the
    // two-vertex contour on the right.
    Recorder r;
    r.polygon({ccwSquare, {{5, 0}, {6, 0}}});
    ASSERT_GE(events.size(), 3u);
    EXPECT_GT(count(Event::VERTEX), 0);
    EXPECT_EQ(events[events.size() - 2].kind, Event::END);
    EXPECT_EQ(events.back().kind, Event::ERROR);
    EXPECT_EQ(events.back().value, GLenum(GLU_TESS_ERROR4));
    EXPECT_TRUE(balanced());
}

TEST(Tessellator, DegenerateContours)
{
    struct Case {
        const char *name;
        std::vector<Contour> contours;
        std::vector<GLenum> errors;
        size_t triangles;
    } cases[] = {
        {"single-vertex contour is ignored", {ccwSquare, {{5, 5}}}, {}, 2},
        {"given right to left", {{{3, 0}, {2, 1}, {1, 0.5}, {0, 0}}}, {}, 2},
        {"two-vertex contour", {{{0, 0}, {1, 1}}}, {GLU_TESS_ERROR4}, 0},
        {"collinear", {{{0, 0}, {1, 1}, {2, 2}}}, {GLU_TESS_ERROR4}, 0},
        {"collinear and coincident", {{{0, 0}, {1, 1}, {0, 0}}}, {GLU_TESS_ERROR6}, 0},
        {"crossing contours",
         {{{0, 0}, {2, 0}, {2, 2}, {0, 2}}, {{1, 1}, {3, 1}, {3, 3}, {1, 3}}},
         {GLU_TESS_ERROR8},
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Recorder r;
        r.polygon(c.contours);
        EXPECT_EQ(errors(), c.errors);
        if (c.errors.empty()) {
            EXPECT_EQ(triangles().size(), c.triangles);
        }
        EXPECT_TRUE(balanced());
    }
}

TEST(Tessellator, NextContourBeforeAnyVertexOnlyStartsTheContour)
{
    Recorder r;
    gluBeginPolygon(r.tobj);
    gluNextContour(r.tobj, GLU_EXTERIOR);
    r.contour(ccwSquare);
    gluEndPolygon(r.tobj);
    EXPECT_TRUE(errors().empty());
    EXPECT_EQ(triangles().size(), 2u);
}

TEST(Tessellator, CallbacksAreOptional)
{
    GLUtriangulatorObj *tobj = gluNewTess();
    for (int withEdgeFlag = 0; withEdgeFlag < 2; withEdgeFlag++) {
        gluTessCallback(tobj, GLU_EDGE_FLAG, withEdgeFlag ? reinterpret_cast<void (*)()>(onEdgeFlag) : nullptr);
        events.clear();
        gluBeginPolygon(tobj);
        double pts[4][3] = {{0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {0, 2, 0}};
        for (auto &p : pts) {
            gluTessVertex(tobj, p, p);
        }
        gluEndPolygon(tobj);
        gluTessVertex(tobj, pts[0], pts[0]); // error 2, nobody listens
    }
    gluTessCallback(tobj, 12345, reinterpret_cast<void (*)()>(onBegin)); // ignored
    gluDeleteTess(tobj);
    EXPECT_EQ(count(Event::BEGIN), 0);
}

// ---------------------------------------------------------------------------
// Large and random input.

TEST(Tessellator, ConvexPolygonOf70000Vertices)
{
    // More vertices than a 16-bit count holds, in one monotone loop.
    Recorder r;
    const int n = 70000;
    gluBeginPolygon(r.tobj);
    for (int i = 0; i < n; i++) {
        double a = 2 * M_PI * i / n;
        r.vertex(1000 * std::cos(a), 1000 * std::sin(a));
    }
    gluEndPolygon(r.tobj);
    EXPECT_TRUE(errors().empty());
    EXPECT_TRUE(balanced());
    EXPECT_EQ(triangles().size(), size_t(n - 2));
}

TEST(Tessellator, RandomSimplePolygonsTriangulateExactly)
{
    // Star-shaped polygons around the origin are simple: every one must
    // come out as n - 2 counter-clockwise triangles covering its area.
    std::mt19937 rng(25);
    std::uniform_real_distribution<double> radius(0.2, 1.0);
    for (int k = 0; k < 300; k++) {
        int n = 3 + int(rng() % 120);
        Contour c;
        for (int i = 0; i < n; i++) {
            double a = 2 * M_PI * (i + 0.5 * (rng() % 1000) / 1000.0) / n;
            double rr = radius(rng);
            c.push_back({std::round(rr * std::cos(a) * 4096) / 4096, std::round(rr * std::sin(a) * 4096) / 4096});
        }
        if (k % 2) {
            c = reversed(c);
        }
        Recorder r;
        r.polygon({c});
        SCOPED_TRACE(k);
        ASSERT_TRUE(errors().empty() || errors() == std::vector<GLenum>{GLU_TESS_ERROR4})
            << "error " << (errors().empty() ? 0 : errors()[0]);
        if (!errors().empty()) {
            continue; // three collinear points on the 1/4096 grid
        }
        std::vector<Triangle> tris = triangles();
        EXPECT_EQ(tris.size(), size_t(n - 2));
        double area = 0, sign = shoelace2(c) > 0 ? 1 : -1;
        for (const Triangle &t : tris) {
            EXPECT_GE(sign * area2(t), -1e-12);
            area += area2(t);
        }
        EXPECT_NEAR(area, shoelace2(c), 1e-9);
    }
}

TEST(Tessellator, RandomPolygonsWithHolesTriangulateExactly)
{
    // A star-shaped outline with up to five star-shaped holes on a ring
    // well inside it, each contour in a random direction: V vertices and H
    // holes make V + 2H - 2 triangles, all turning one way, covering the
    // outline's area less the holes'.
    std::mt19937 rng(1025);
    auto star = [&](double cx, double cy, double rmin, double rmax, int n) {
        Contour c;
        for (int i = 0; i < n; i++) {
            double a = 2 * M_PI * (i + 0.4 * (rng() % 1000) / 1000.0) / n;
            double r = rmin + (rmax - rmin) * (rng() % 1000) / 1000.0;
            c.push_back({std::round((cx + r * std::cos(a)) * 65536) / 65536,
                         std::round((cy + r * std::sin(a)) * 65536) / 65536});
        }
        if (rng() % 2) {
            c = reversed(c);
        }
        return c;
    };
    int done = 0;
    for (int k = 0; k < 300; k++) {
        SCOPED_TRACE(k);
        // At least 16 outline vertices keep the ring of holes inside.
        std::vector<Contour> contours = {star(0, 0, 0.6, 1.0, 16 + int(rng() % 60))};
        int holes = int(rng() % 6);
        size_t vertices = contours[0].size();
        double area = std::fabs(shoelace2(contours[0]));
        for (int h = 0; h < holes; h++) {
            double a = 2 * M_PI * h / 6;
            contours.push_back(star(0.3 * std::cos(a), 0.3 * std::sin(a), 0.03, 0.1, 3 + int(rng() % 12)));
            vertices += contours.back().size();
            area -= std::fabs(shoelace2(contours.back()));
        }
        std::shuffle(contours.begin(), contours.end(), rng);
        Recorder r;
        r.polygon(contours);
        ASSERT_TRUE(balanced());
        if (!errors().empty()) {
            // Collinear points on the grid can still meet a vertex exactly.
            ASSERT_EQ(errors(), std::vector<GLenum>{GLU_TESS_ERROR4});
            continue;
        }
        done++;
        std::vector<Triangle> tris = triangles();
        EXPECT_EQ(tris.size(), vertices + 2 * size_t(holes) - 2);
        double sum = 0;
        int pos = 0, neg = 0;
        for (const Triangle &t : tris) {
            sum += area2(t);
            pos += area2(t) > 0;
            neg += area2(t) < 0;
        }
        EXPECT_TRUE(pos == 0 || neg == 0);
        EXPECT_NEAR(std::fabs(sum), area, 1e-9);
    }
    EXPECT_GT(done, 250);
}

TEST(Tessellator, RandomBadPolygonsNeverAbort)
{
    // Self-intersecting contours, collinear runs, repeated points, NaN and
    // infinite coordinates, holes anywhere: each polygon triangulates or
    // reports one of the eight tessellator codes.  A third of the polygons
    // are stars with a few vertices swapped and holes thrown at random, so
    // that most of them reach the sweep and break it in many ways.
    std::mt19937 rng(2025);
    Recorder r;
    std::vector<int> outcomes(9);
    for (int k = 0; k < 10000; k++) {
        events.clear();
        int contours = 1 + int(rng() % 3);
        gluBeginPolygon(r.tobj);
        for (int c = 0; c < contours; c++) {
            if (c > 0) {
                gluNextContour(r.tobj, GLU_UNKNOWN);
            }
            int n = 1 + int(rng() % (200 / contours));
            std::vector<std::array<double, 2>> pts;
            if (k % 3 == 0) {
                double cx = c == 0 ? 0 : (double(rng() % 200) - 100) / 100;
                double cy = c == 0 ? 0 : (double(rng() % 200) - 100) / 100;
                double size = c == 0 ? 1.5 : 0.1 + double(rng() % 100) / 200;
                for (int i = 0; i < n; i++) {
                    double a = 2 * M_PI * i / n, rr = size * (0.5 + double(rng() % 100) / 200);
                    pts.push_back(
                        {std::round((cx + rr * std::cos(a)) * 64) / 64, std::round((cy + rr * std::sin(a)) * 64) / 64});
                }
                for (int swaps = int(rng() % 3); swaps > 0; swaps--) {
                    std::swap(pts[rng() % size_t(n)], pts[rng() % size_t(n)]);
                }
            } else {
                // Small grids repeat points; fine ones reach the sweep with crossings.
                int grid = k % 3 == 1 ? 4096 : 2 + int(rng() % 30);
                for (int i = 0; i < n; i++) {
                    pts.push_back({double(rng() % unsigned(grid)), double(rng() % unsigned(grid))});
                }
            }
            for (auto &p : pts) {
                switch (rng() % 60) {
                case 0: p[0] = std::numeric_limits<double>::quiet_NaN(); break;
                case 1:
                    p[1] = p[0]; // collinear runs
                    break;
                case 2: p[0] = std::numeric_limits<double>::infinity(); break;
                default: break;
                }
                r.vertex(p[0], p[1], (k % 5 == 0) ? p[0] * 0.5 : 0);
            }
        }
        gluEndPolygon(r.tobj);
        ASSERT_TRUE(balanced()) << k;
        std::vector<GLenum> e = errors();
        ASSERT_LE(e.size(), 1u) << k;
        if (e.empty()) {
            outcomes[0]++;
        } else {
            ASSERT_GE(e[0], GLenum(GLU_TESS_ERROR1)) << k;
            ASSERT_LE(e[0], GLenum(GLU_TESS_ERROR8)) << k;
            outcomes[e[0] - GLU_TESS_ERROR1 + 1]++;
        }
    }
    // Successes and the sweep's own errors all occur.
    for (int o : {0, 3, 4, 6, 8}) {
        EXPECT_GT(outcomes[size_t(o)], 50) << o;
    }
}

TEST(Tessellator, ExhaustedPoolEndsThePrimitiveAndReportsOutOfMemory)
{
    // The square on the left is delivered first; cutting the notched shape
    // on the right needs new vertex records from a pool whose 32-entry
    // block table is full.
    Recorder r;
    gluBeginPolygon(r.tobj);
    r.contour(ccwSquare);
    gluNextContour(r.tobj, GLU_UNKNOWN);
    r.contour({{5, 0}, {8, 0}, {8, 2}, {5, 2}, {6, 1}});
    __gl_pool *pool = r.tobj->vertpool;
    for (int i = pool->nblocks; i < __GL_POOL_BLOCKS; i++) {
        pool->blocks[i] = nullptr;
    }
    pool->nblocks = __GL_POOL_BLOCKS;
    pool->left = 0;
    pool->freelist = nullptr;
    gluEndPolygon(r.tobj);
    ASSERT_GE(events.size(), 3u);
    EXPECT_GT(count(Event::VERTEX), 0);
    EXPECT_EQ(events[events.size() - 2].kind, Event::END);
    EXPECT_EQ(errors(), std::vector<GLenum>{GLU_OUT_OF_MEMORY});
    EXPECT_TRUE(balanced());

    // The pool is whole again for the next polygon.
    events.clear();
    r.polygon({ccwSquare, {{5, 0}, {8, 0}, {8, 2}, {5, 2}, {6, 1}}});
    EXPECT_TRUE(errors().empty());
    EXPECT_EQ(triangles().size(), 5u);
}
