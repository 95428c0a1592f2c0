// Triangles from glBegin to the colour buffer: primitive assembly, clipping,
// set-up and the fill rule, shading, the depth buffer and blending, drawn
// into a 64 x 64 memory window with glOrtho(0, 64, 0, 64, -1, 1).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "RasterTestContext.h"
#include "footprint.h"

using raster_test::memory;

namespace {

// Draws primitives through the GL entry points and checks what reaches memory: hit counts and
// colours per pixel, writes outside the window, and stored depth. Expected results are worked out
// separately, by integer edge tests, by spelling a primitive out as plain triangles, or by
// repeating the arithmetic step for step. The fixture makes a fresh context before a test and
// releases it afterwards; gc gives tests access to its state and its procedure pointers, which
// some of them replace to watch clipped vertices. The pixel store is one global shared by the
// tests, so a test that draws several scenes resets it between them. The last two tests need no
// context and exercise the packed colour walk directly.
struct TriangleFixture : ::testing::Test {
    __glRenderContext *gc = nullptr;
    void SetUp() override { gc = raster_test::makeCurrentContext(); }
    void TearDown() override { raster_test::releaseCurrentContext(); }
};

using GLTriangles = TriangleFixture;

// A point in object units. Under the test projection one unit is one pixel, so pixel (x, y) has
// its centre at (x + 0.5, y + 0.5).
struct V {
    float x, y;
};

// Draws with the current colour at z = 0, which is window depth 0.5. The winding is passed on as
// given, which matters only once culling is enabled.
void triangle(V a, V b, V c)
{
    glBegin(GL_TRIANGLES);
    glVertex2f(a.x, a.y);
    glVertex2f(b.x, b.y);
    glVertex2f(c.x, c.y);
    glEnd();
}

// Exact orientation of c against the edge a -> b for coordinates on a
// 1/8 grid (scaled to integers).
int64_t orient(V a, V b, V c)
{
    // Multiplying by 8 turns grid coordinates into whole numbers, so the products below have no
    // rounding and a result of 0 really means collinear. Pixel centres are on the grid too (0.5
    // becomes 4). For (0,0), (4,0), (0,4) the result is 32 * 32 - 0 = 1024, positive for
    // counter-clockwise order. A coordinate off the grid would be rounded and the answer would no
    // longer be exact.
    auto s = [](float v) { return int64_t(std::lround(double(v) * 8.0)); };
    return (s(b.x) - s(a.x)) * (s(c.y) - s(a.y)) - (s(b.y) - s(a.y)) * (s(c.x) - s(a.x));
}

// -1 strictly outside, 0 on the boundary, 1 strictly inside.
int classify(V a, V b, V c, V p)
{
    // The sign of the whole triangle gives its winding. For a clockwise one the three edge values
    // are negated, so that positive means inside for both windings. A triangle of zero area has no
    // inside to normalise to; the caller filters those out beforehand.
    int64_t o = orient(a, b, c);
    int64_t e0 = orient(a, b, p), e1 = orient(b, c, p), e2 = orient(c, a, p);
    if (o < 0) {
        e0 = -e0, e1 = -e1, e2 = -e2;
    }
    if (e0 < 0 || e1 < 0 || e2 < 0) {
        return -1;
    }
    return (e0 > 0 && e1 > 0 && e2 > 0) ? 1 : 0;
}

} // namespace

// ---------------------------------------------------------------------------
// Fill rule.

TEST_F(GLTriangles, FillRuleSplitsTheSquareExactly)
{
    // The two triangles share the diagonal x + y = 4 of a 4 x 4 square, and four pixel centres lie
    // exactly on it. Each must be drawn once, by one triangle or the other.
    glColor3f(1, 0, 0);
    triangle({0, 0}, {4, 0}, {0, 4});
    glColor3f(0, 1, 0);
    triangle({4, 0}, {4, 4}, {0, 4});
    int red = 0, green = 0;
    for (int y = 0; y < 64; y++) {
        for (int x = 0; x < 64; x++) {
            int h = memory.hitsAt(x, y);
            if (x >= 4 || y >= 4) {
                EXPECT_EQ(h, 0) << x << "," << y;
                continue;
            }
            EXPECT_EQ(h, 1) << x << "," << y;
            red += memory.at(x, y).r == 255.0f;
            green += memory.at(x, y).g == 255.0f;
        }
    }
    // Red owns only the centres strictly below the diagonal, 1 + 2 + 3 = 6. Green has the 6
    // strictly above it plus the 4 on it, which makes 10 of the 16 pixels.
    EXPECT_EQ(red, 6);
    EXPECT_EQ(green, 10);
    EXPECT_EQ(memory.outside, 0);
}

TEST_F(GLTriangles, PairsSharingAnEdgeNeverOverlapNorLeaveGaps)
{
    // Additive blending shows an overlap in the colour as well as in the hit count: a pixel drawn
    // once over black holds 0.5 * 255 = 127.5, one drawn twice would hold 255.
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glColor3f(0.5f, 0.5f, 0.5f);
    std::mt19937 rng(15);
    std::uniform_int_distribution<int> coord(0, 8 * 40);
    // Coordinates run from 4 to 44 in steps of 1/8. This keeps every triangle inside the window
    // and on the grid that orient() needs for exact answers.
    auto point = [&] { return V{4.0f + coord(rng) / 8.0f, 4.0f + coord(rng) / 8.0f}; };
    int pairs = 0;
    while (pairs < 1000) {
        V u = point(), v = point(), a = point(), b = point();
        int64_t oa = orient(u, v, a), ob = orient(u, v, b);
        // Orientation 0 means a third vertex lies on the line through u and v, giving an empty
        // triangle. Rejected draws don't count, so the loop still checks 1000 usable pairs.
        if (oa == 0 || ob == 0 || (oa > 0) == (ob > 0)) {
            continue; // both third vertices must lie on opposite sides
        }
        pairs++;
        memory.reset();
        triangle(u, v, a);
        triangle(v, u, b); // opposite winding: culling is off
        for (int y = 0; y < 64; y++) {
            for (int x = 0; x < 64; x++) {
                V p{x + 0.5f, y + 0.5f};
                int ca = classify(u, v, a, p), cb = classify(u, v, b, p);
                int h = memory.hitsAt(x, y);
                float r = memory.at(x, y).r;
                ASSERT_LE(h, 1) << "pair " << pairs << " pixel " << x << "," << y;
                if (h == 1) {
                    ASSERT_EQ(r, 127.5f);
                }
                bool interior = ca == 1 || cb == 1;
                bool between = false; // on the shared edge, strictly between its ends
                // Orientation 0 only puts the centre somewhere on the infinite line through u and
                // v. The dot product measures how far along it lies, scaled by the edge length, so
                // 0 < along < len keeps the points between the two ends and leaves out the ends
                // themselves.
                if (orient(u, v, p) == 0) {
                    double along =
                        (double(p.x) - u.x) * (double(v.x) - u.x) + (double(p.y) - u.y) * (double(v.y) - u.y);
                    double len = (double(v.x) - u.x) * (double(v.x) - u.x) + (double(v.y) - u.y) * (double(v.y) - u.y);
                    between = along > 0.0 && along < len;
                }
                // Three outcomes are told apart. A centre inside either triangle or within the
                // shared edge must be hit exactly once, and one strictly outside both must not be
                // hit. A centre on an outer edge or at a corner may go either way, since the fill
                // rule decides there, and is held only to the limit of one hit.
                if (interior || between) {
                    ASSERT_EQ(h, 1) << "missed pixel " << x << "," << y << " of pair " << pairs;
                } else if (ca < 0 && cb < 0) {
                    ASSERT_EQ(h, 0) << "stray pixel " << x << "," << y << " of pair " << pairs;
                }
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Primitive assembly.

namespace {

// Vertices run counter-clockwise around the window's middle. The default radius of 28 keeps them
// between 4 and 60, so nothing is clipped, and the turn of 0.1 radian moves the first vertex off
// the horizontal through the centre.
std::vector<V> regularPolygon(int n, float radius = 28.0f)
{
    std::vector<V> v;
    for (int i = 0; i < n; i++) {
        double a = 2.0 * M_PI * i / n + 0.1;
        v.push_back({float(32.0 + radius * std::cos(a)), float(32.0 + radius * std::sin(a))});
    }
    return v;
}

// Returns a copy of the hit counts, so the result survives the reset made by the next call. They
// are counts and not flags: a pixel drawn twice shows as 2, which lets callers detect overlap.
std::vector<int> coverage(const std::function<void()> &draw)
{
    memory.reset();
    draw();
    EXPECT_EQ(memory.outside, 0);
    return memory.hits;
}

// Sends the vertices as they are, without checking their number against the mode; the test of
// incomplete primitives depends on that.
void emit(GLenum mode, const std::vector<V> &v)
{
    glBegin(mode);
    for (const V &p : v) {
        glVertex2f(p.x, p.y);
    }
    glEnd();
}

// Each run of three indices is one triangle. The indices must be valid for v, as nothing checks
// them here.
void emitTriangles(const std::vector<V> &v, const std::vector<int> &idx)
{
    glBegin(GL_TRIANGLES);
    for (int i : idx) {
        glVertex2f(v[size_t(i)].x, v[size_t(i)].y);
    }
    glEnd();
}

} // namespace

// Each primitive is drawn twice, once in its own mode and once as GL_TRIANGLES from a hand-written
// index list, and the two hit maps must be identical.
TEST_F(GLTriangles, EveryPrimitiveTypeCoversWhatItsTrianglesCover)
{
    // A zig-zag band for strips and quad strips, a fan and quads.
    std::vector<V> band;
    for (int i = 0; i < 12; i++) {
        band.push_back({4.0f + i * 5.0f, (i % 2) ? 40.5f : 10.25f + i});
    }
    std::vector<V> qband;
    for (int i = 0; i < 6; i++) {
        qband.push_back({4.0f + i * 10.0f, 8.0f + i});
        qband.push_back({4.0f + i * 10.0f, 50.0f - i});
    }
    std::vector<V> quads = {{2, 2}, {20, 3}, {22, 25}, {3, 20}, {30, 30}, {60, 33}, {58, 60}, {33, 55}};

    struct Case {
        const char *name;
        GLenum mode;
        std::vector<V> v;
        std::vector<int> tris;
    };
    std::vector<Case> cases;
    {
        Case c{"strip", GL_TRIANGLE_STRIP, band, {}};
        // Twelve band vertices give ten triangles, each made of three consecutive vertices. Their
        // winding alternates, which has no effect on coverage while culling is off.
        for (int i = 0; i + 2 < int(band.size()); i++) {
            c.tris.insert(c.tris.end(), {i, i + 1, i + 2});
        }
        cases.push_back(c);
    }
    {
        std::vector<V> fan = regularPolygon(9);
        fan.insert(fan.begin(), V{32, 31});
        // Repeating the first rim vertex closes the fan. The hub, nine rim points and the repeat
        // make 11 vertices and so 9 triangles; without the repeat the last wedge would be missing.
        fan.push_back(fan[1]);
        Case c{"fan", GL_TRIANGLE_FAN, fan, {}};
        for (int i = 1; i + 1 < int(fan.size()); i++) {
            c.tris.insert(c.tris.end(), {0, i, i + 1});
        }
        cases.push_back(c);
    }
    cases.push_back({"quads", GL_QUADS, quads, {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}});
    {
        Case c{"quad strip", GL_QUAD_STRIP, qband, {}};
        for (int i = 0; i + 3 < int(qband.size()); i += 2) {
            // A quad strip lists its vertices in pairs, so going round one quad the order is i, i
            // + 1, i + 3, i + 2. Both triangles use the diagonal from i to i + 3; taking the four
            // in plain order would describe a crossed shape instead.
            c.tris.insert(c.tris.end(), {i, i + 1, i + 3, i, i + 3, i + 2});
        }
        cases.push_back(c);
    }
    // A convex polygon of n vertices is a fan of n - 2 triangles around its first vertex. The
    // sizes run from a single triangle up to 248 of them.
    for (int n : {3, 4, 5, 6, 7, 99, 100, 101, 250}) {
        std::vector<V> poly = regularPolygon(n);
        Case c{"polygon", GL_POLYGON, poly, {}};
        for (int i = 1; i + 1 < n; i++) {
            c.tris.insert(c.tris.end(), {0, i, i + 1});
        }
        cases.push_back(c);
    }
    for (const Case &c : cases) {
        std::vector<int> asPrimitive = coverage([&] { emit(c.mode, c.v); });
        std::vector<int> asTriangles = coverage([&] { emitTriangles(c.v, c.tris); });
        int covered = 0;
        for (size_t i = 0; i < asPrimitive.size(); i++) {
            covered += asPrimitive[i] != 0;
        }
        // Without this lower limit two empty hit maps would compare equal and the case would pass
        // with nothing drawn.
        EXPECT_GT(covered, 20) << c.name << " " << c.v.size();
        EXPECT_EQ(asPrimitive, asTriangles) << c.name << " " << c.v.size();
        for (int h : asPrimitive) {
            ASSERT_LE(h, 1) << c.name << " " << c.v.size();
        }
    }
}

// Thin triangles, as the sides of a far molecule's sticks: one that is
// walked on no scanline, or whose span reaches no column's centre on any
// scanline it is walked on (trifill::reachesNoColumn, which the list
// replay asks before a triangle's set-up), stores no pixel.  Short and
// up to 40 scanlines long, at any slope (upright ones too), a few
// hundredths of a pixel to a pixel wide; in two of three the long side, at
// the centre of a scanline it crosses, lies a hair (a fixed-point step or
// less, either side) from a column's centre.  Their window coordinates are
// read back by feedback; the question is asked of both code forms' floors
// (the AVX2 one's where the processor has it), which must agree.
TEST_F(GLTriangles, ThinTrianglesReachingNoColumnStoreNothing)
{
    std::mt19937 rng(165);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // The AVX2 form may run only on a processor that has those instructions, so the choice is made
    // at run time.
    const bool wide = __builtin_cpu_supports("avx2");
    const float hairs[] = {0.0f,
                           1.0f / 65536.0f,
                           -1.0f / 65536.0f,
                           1.0f / 131072.0f,
                           -1.0f / 131072.0f,
                           1.0f / 1048576.0f,
                           -1.0f / 1048576.0f,
                           0.3f / 65536.0f};
    int noScanline = 0, noColumn = 0, stored = 0;
    for (int k = 0; k < 20000; k++) {
        const float length = 1.0f + unit(rng) * 39.0f, angle = unit(rng) * 6.2831853f;
        const float dx = k % 7 == 0 ? 0.0f : length * std::cos(angle), dy = length * std::sin(angle);
        // The product of three random numbers favours small values: widths run from 0.01 to 1.01
        // pixels, but most lie near the lower end. The third vertex sits beside the long side at
        // the fraction given by along.
        const float width = 0.01f + unit(rng) * unit(rng) * unit(rng) * 1.0f, along = unit(rng);
        const float norm = std::sqrt(dx * dx + dy * dy);
        // (Its middle in the window's middle, so that nothing is clipped.)
        V a{22.0f + unit(rng) * 20.0f - 0.5f * dx, 22.0f + unit(rng) * 20.0f - 0.5f * dy};
        // A height of at least one pixel ensures that the chosen scanline centre lies on the long
        // side, and it also keeps the division by dy away from zero. If the side crosses that row
        // at x = 31.2, a.x moves by 0.3 plus the hair and the crossing ends up at 31.5 plus the
        // hair.
        if (k % 3 != 0 && std::fabs(dy) >= 1.0f) {
            // The long side a hair from a column's centre at the centre of
            // a scanline it crosses.
            const float c = std::floor(a.y + 0.5f * dy) + 0.5f;
            const float x = a.x + (c - a.y) * dx / dy;
            a.x += std::floor(x) + 0.5f + hairs[rng() % 8] - x;
        }
        const V b{a.x + dx, a.y + dy};
        // (-dy, dx) / norm is the unit normal of the long side, so width is the triangle's true
        // thickness, measured across that side at any slope.
        const V c{a.x + along * dx - width * dy / norm, a.y + along * dy + width * dx / norm};
        GLfloat feedback[16] = {};
        glFeedbackBuffer(16, GL_2D, feedback);
        glRenderMode(GL_FEEDBACK);
        triangle(a, b, c);
        // On leaving feedback mode glRenderMode returns the number of values written. An unclipped
        // GL_2D triangle takes 8: the polygon token, the vertex count and three x, y pairs, which
        // is why the coordinates start at index 2. Another count would mean that the triangle was
        // clipped or dropped.
        ASSERT_EQ(glRenderMode(GL_RENDER), 8);
        ASSERT_EQ(feedback[0], GLfloat(GL_POLYGON_TOKEN));
        V w[3];
        for (int j = 0; j < 3; j++) {
            w[j] = V{feedback[2 + 2 * j], feedback[3 + 2 * j]};
        }
        // Sorted by y, the first and last vertices bound the scanlines the triangle can touch, and
        // the column question below receives its vertices from lowest to highest.
        std::sort(std::begin(w), std::end(w), [](V p, V q) { return p.y < q.y; });
        memory.reset();
        triangle(a, b, c);
        // Writes outside the window are added in, so a stray pixel can't hide from the check that
        // nothing was stored.
        int stores = memory.outside;
        for (int h : memory.hits) {
            stores += h;
        }
        stored += stores > 0;
        const trifill::PixelRange rows = trifill::scanlinesOf<false>(w[0].y, w[2].y);
        if (rows.empty()) {
            noScanline++;
            EXPECT_EQ(stores, 0) << "triangle " << k << " holds no scanline's centre";
            continue;
        }
        // Asked only when at least one scanline is walked. The check goes one way: a yes must mean
        // that no pixel is stored, while a no promises nothing and is not tested.
        const bool none = trifill::reachesNoColumn<false>(w[0].x, w[0].y, w[1].x, w[1].y, w[2].x, w[2].y, rows);
        if (wide) {
            EXPECT_EQ(trifill::reachesNoColumn<true>(w[0].x, w[0].y, w[1].x, w[1].y, w[2].x, w[2].y, rows), none)
                << "triangle " << k;
        }
        if (none) {
            noColumn++;
            EXPECT_EQ(stores, 0) << "triangle " << k << " (" << w[0].x << ", " << w[0].y << "), (" << w[1].x << ", "
                                 << w[1].y << "), (" << w[2].x << ", " << w[2].y << ") reaches no column";
        }
    }
    // These limits show that the random triangles really reach each outcome often enough out of
    // 20000. Changing the seed, the widths or the hairs shifts the counts and may need new limits.
    EXPECT_GT(noColumn, 2000);
    EXPECT_GT(noScanline, 500);
    EXPECT_GT(stored, 6000);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GLTriangles, IncompletePrimitivesAreDroppedAtEnd)
{
    // Five vertices make one triangle and leave two over. The primitives after the reset are each
    // one or more vertices short, so they draw nothing, provided that no left-over vertex is
    // carried past glEnd into the next glBegin.
    emit(GL_TRIANGLES, {{1, 1}, {30, 1}, {1, 30}, {40, 40}, {50, 40}});
    int one = memory.covered();
    EXPECT_GT(one, 0);
    memory.reset();
    emit(GL_QUADS, {{1, 1}, {30, 1}, {30, 30}});
    emit(GL_QUAD_STRIP, {{1, 1}, {1, 30}, {30, 1}});
    emit(GL_POLYGON, {{1, 1}, {30, 1}});
    emit(GL_TRIANGLE_STRIP, {{1, 1}, {30, 1}});
    EXPECT_EQ(memory.covered(), 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GLTriangles, FlatShadingTakesTheProvokingVertexColour)
{
    raster_test::setShadeModel(GL_FLAT);
    const GLfloat colours[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}};
    // Vertex i gets colour i modulo 4: red, green, blue, yellow. The colour found in a pixel
    // therefore names the vertex it was taken from.
    auto draw = [&](GLenum mode, const std::vector<V> &v) {
        memory.reset();
        glBegin(mode);
        for (size_t i = 0; i < v.size(); i++) {
            glColor3fv(colours[i % 4]);
            glVertex2f(v[i].x, v[i].y);
        }
        glEnd();
    };
    // Quad: its fourth vertex.
    draw(GL_QUADS, {{2, 2}, {40, 2}, {40, 40}, {2, 40}});
    // Pixels (10, 30) and (30, 10) lie on opposite sides of the diagonal from (2, 2) to (40, 40).
    // Reading both shows that the two halves of the quad agree on yellow, which has red and green
    // at full and no blue.
    EXPECT_EQ(memory.at(10, 30).r, 255.0f);
    EXPECT_EQ(memory.at(30, 10).g, 255.0f);
    EXPECT_EQ(memory.at(30, 10).b, 0.0f);
    // Polygon: its first vertex.
    draw(GL_POLYGON, {{2, 2}, {40, 2}, {40, 40}, {2, 40}});
    EXPECT_EQ(memory.at(10, 30).r, 255.0f);
    EXPECT_EQ(memory.at(10, 30).g, 0.0f);
    EXPECT_EQ(memory.at(30, 10).r, 255.0f);
    EXPECT_EQ(memory.at(30, 10).g, 0.0f);
    // Strip: each triangle its last vertex (2: blue, 3: yellow).
    draw(GL_TRIANGLE_STRIP, {{2, 2}, {2, 40}, {40, 2}, {40, 40}});
    // The strip's inner edge is x + y = 42. Pixel (8, 8) is in the first triangle (vertices 0, 1,
    // 2) and pixel (34, 34) in the second (1, 2, 3).
    EXPECT_EQ(memory.at(8, 8).b, 255.0f);
    EXPECT_EQ(memory.at(8, 8).r, 0.0f);
    EXPECT_EQ(memory.at(34, 34).r, 255.0f);
    EXPECT_EQ(memory.at(34, 34).g, 255.0f);
    EXPECT_EQ(memory.at(34, 34).b, 0.0f);
}

// ---------------------------------------------------------------------------
// Shading, depth, blending, culling.

TEST_F(GLTriangles, SmoothTriangleIsGreyAtItsCentroid)
{
    glBegin(GL_TRIANGLES);
    glColor3f(1, 0, 0);
    glVertex2f(0.5f, 0.5f);
    glColor3f(0, 1, 0);
    glVertex2f(60.5f, 0.5f);
    glColor3f(0, 0, 1);
    glVertex2f(0.5f, 60.5f);
    glEnd();
    // The vertices average to (20.5, 20.5), the centre of this pixel. Each primary has weight one
    // third there, so each channel should be 255 / 3 = 85.
    const __glColor &c = memory.at(20, 20);
    EXPECT_NEAR(c.r, 85.0f, 1.0f);
    EXPECT_NEAR(c.g, 85.0f, 1.0f);
    EXPECT_NEAR(c.b, 85.0f, 1.0f);
}

TEST_F(GLTriangles, DepthTestDecidesTheOverlap)
{
    // With glOrtho(..., -1, 1) object z = +0.5 lies at window depth 0.25
    // (in front) and z = -0.5 at 0.75.
    auto scene = [&](GLenum func, float redZ, float blueZ) {
        // The previous scene leaves its own comparison behind, so GL_LESS is set again before blue
        // is drawn; under GL_GREATER blue would fail against the cleared depth of 1.0.
        glDepthFunc(GL_LESS);
        glClear(GL_DEPTH_BUFFER_BIT);
        memory.reset();
        glEnable(GL_DEPTH_TEST);
        glBegin(GL_QUADS);
        glColor3f(0, 0, 1);
        glVertex3f(0, 0, blueZ);
        glVertex3f(40, 0, blueZ);
        glVertex3f(40, 40, blueZ);
        glVertex3f(0, 40, blueZ);
        glEnd();
        glDepthFunc(func);
        glBegin(GL_QUADS);
        glColor3f(1, 0, 0);
        glVertex3f(20, 20, redZ);
        glVertex3f(60, 20, redZ);
        glVertex3f(60, 60, redZ);
        glVertex3f(20, 60, redZ);
        glEnd();
        // Pixel (30, 30) is in the overlap of the two squares, which spans 20 to 40 on both axes.
        // The colour is returned by value, so a later scene can't change it.
        return memory.at(30, 30);
    };
    // Red nearer (window depth 0.25 against 0.75).
    EXPECT_EQ(scene(GL_LESS, 0.5f, -0.5f).r, 255.0f);
    EXPECT_EQ(scene(GL_GREATER, 0.5f, -0.5f).b, 255.0f);
    // Red farther.
    EXPECT_EQ(scene(GL_LESS, -0.5f, 0.5f).b, 255.0f);
    EXPECT_EQ(scene(GL_GREATER, -0.5f, 0.5f).r, 255.0f);
    // Outside the overlap red is drawn either way (cleared depth is 1.0).
    scene(GL_LESS, -0.5f, 0.5f);
    EXPECT_EQ(memory.at(50, 50).r, 255.0f);
    // Window depth is (1 - z) / 2, so z = -0.5 gives 0.75. The divisor is the stored value that
    // stands for depth 1.0.
    EXPECT_NEAR(double(memory.depth[size_t(50) * 64 + 50]) / 0xFFFFF708u, 0.75, 1e-6);
}

TEST_F(GLTriangles, DepthFunctionsAndWriteMask)
{
    // Each row says whether a fragment passes when its depth is equal to, less than or greater
    // than the stored one.
    struct Case {
        GLenum func;
        bool drawsEqual, drawsNearer, drawsFarther;
    } cases[] = {
        {GL_NEVER, false, false, false}, {GL_LESS, false, true, false},    {GL_EQUAL, true, false, false},
        {GL_LEQUAL, true, true, false},  {GL_GREATER, false, false, true}, {GL_NOTEQUAL, false, true, true},
        {GL_GEQUAL, true, false, true},  {GL_ALWAYS, true, true, true},
    };
    glEnable(GL_DEPTH_TEST);
    for (const Case &c : cases) {
        for (int mask = 0; mask < 2; mask++) {
            for (float z : {0.0f, 0.5f, -0.5f}) {
                // The write mask has to be on before the clear, because the clear obeys it, and
                // the preceding round may have left it off. GL_ALWAYS then lays down a known depth
                // of 0.5 whatever function was tested last.
                glDepthMask(GL_TRUE);
                glDepthFunc(GL_ALWAYS);
                glClear(GL_DEPTH_BUFFER_BIT);
                triangle({0, 0}, {64, 0}, {0, 64}); // window depth 0.5
                GLuint before = memory.depth[size_t(5) * 64 + 5];
                memory.reset();
                glDepthMask(mask ? GL_TRUE : GL_FALSE);
                glDepthFunc(c.func);
                glBegin(GL_TRIANGLES);
                glVertex3f(0, 0, z);
                glVertex3f(64, 0, z);
                glVertex3f(0, 64, z);
                glEnd();
                // Positive z is nearer: z = 0.5 gives window depth 0.25 and z = -0.5 gives 0.75.
                // At z = 0 the new triangle has the same geometry as the first, so the depths
                // match exactly and the equal column applies.
                bool expect = z == 0.0f ? c.drawsEqual : z > 0.0f ? c.drawsNearer : c.drawsFarther;
                EXPECT_EQ(memory.hitsAt(5, 5), expect ? 1 : 0) << c.func << " z " << z;
                GLuint after = memory.depth[size_t(5) * 64 + 5];
                // Stored depth may change only if the fragment passes and the mask is on. Passing
                // with the mask off still writes colour, which is why the hit count is checked
                // apart from the depth.
                if (!mask || !expect) {
                    EXPECT_EQ(after, before) << c.func;
                } else {
                    EXPECT_NEAR(double(after) / 0xFFFFF708u, 0.5 - z / 2, 1e-6) << c.func;
                }
            }
        }
    }
    glDepthMask(GL_FALSE);
    memory.depth.assign(memory.depth.size(), 7);
    glClear(GL_DEPTH_BUFFER_BIT);
    EXPECT_EQ(memory.depth[0], 7u); // the clear obeys the write mask
}

TEST_F(GLTriangles, DepthCommandsCheckAndClampTheirArguments)
{
    // The valid functions are the consecutive values 0x200 (GL_NEVER) to 0x207 (GL_ALWAYS); 0x1FF
    // and 0x208 are the nearest values on either side. A rejected call must leave the earlier
    // function in force.
    glDepthFunc(0x1FF);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_ENUM));
    glDepthFunc(0x208);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_ENUM));
    EXPECT_EQ(gc->state.depth.testFunc, GLenum(GL_LESS));
    glClearDepth(2.0);
    glClear(GL_DEPTH_BUFFER_BIT);
    // 2.0 is clamped to 1.0, whose stored value is 0xFFFFF708. A clear depth of 0.5 stores exactly
    // half of that, 0x7FFFFB84, and -1.0 is clamped to 0.
    EXPECT_EQ(memory.depth[100], 0xFFFFF708u);
    glClearDepth(0.5);
    glClear(GL_DEPTH_BUFFER_BIT);
    EXPECT_EQ(memory.depth[100], 0x7FFFFB84u);
    glClearDepth(-1.0);
    glClear(GL_DEPTH_BUFFER_BIT);
    EXPECT_EQ(memory.depth[100], 0u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // State commands are errors between glBegin and glEnd. The error is read after glEnd, since
    // glGetError is itself not allowed inside the pair.
    glBegin(GL_TRIANGLES);
    glDepthFunc(GL_ALWAYS);
    glEnd();
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_OPERATION));
    EXPECT_EQ(gc->state.depth.testFunc, GLenum(GL_LESS));
}

TEST_F(GLTriangles, DepthSpanOf33PixelsPassesInTwoGroups)
{
    // Stored values alternate nearer/farther; a flat span at depth 0.5.
    glEnable(GL_DEPTH_TEST);
    for (int x = 0; x < 64; x++) {
        memory.depth[size_t(3) * 64 + size_t(x)] = (x % 3 == 0) ? 0u : 0xFFFFF708u;
    }
    // The span starts at x = 1 and covers pixels 1 to 33. The zeroed shade record gives no depth
    // step, so each pixel is compared at depth 0.5 under the default GL_LESS. Columns divisible by
    // 3 hold 0 and reject it, which leaves 22 of the 33 drawn.
    __glFragment f{};
    f.x = 1;
    f.y = 3;
    f.z = 0x7FFFFB84u;
    f.color = {255, 255, 255, 255};
    __glShade sh{};
    gc->depthBuffer.span(gc->drawBuffer, &f, &sh, 33);
    for (int x = 0; x < 64; x++) {
        bool drawn = x >= 1 && x < 34 && x % 3 != 0;
        EXPECT_EQ(memory.hitsAt(x, 3), drawn ? 1 : 0) << x;
    }
    // The span procedure must hand back the caller's fragment with its position and depth as they
    // were.
    EXPECT_EQ(f.x, 1);
    EXPECT_EQ(f.z, 0x7FFFFB84u);
}

TEST(GLTrianglesNoDepthBuffer, DepthTestPassesEveryFragment)
{
    // The last argument asks for a context without a depth buffer. GL_NEVER would reject every
    // fragment if a depth comparison took place, so a hit shows that none does. The test procedure
    // must still be there and answer true, as it can be called directly.
    __glRenderContext *gc = raster_test::makeCurrentContext(64, 64, false);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_NEVER);
    triangle({0, 0}, {64, 0}, {0, 64});
    EXPECT_EQ(memory.hitsAt(5, 5), 1);
    ASSERT_NE(gc->depthBuffer.test, nullptr);
    EXPECT_TRUE(gc->depthBuffer.test(&gc->depthBuffer, 3, 3, 0));
    raster_test::releaseCurrentContext();
}

TEST_F(GLTriangles, HalfRedOverBlueBlendsExactly)
{
    glColor3f(0, 0, 1);
    triangle({0, 0}, {64, 0}, {0, 64});
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1, 0, 0, 0.5f);
    triangle({0, 0}, {64, 0}, {0, 64});
    // The comparisons below are exact, so the expected values follow the same order of single and
    // double precision steps as the blend. With a about 0.5 the channels come to about 127.5, and
    // alpha to 127.5 * 0.5 + 255 * 0.5 = 191.25.
    const __glColor &c = memory.at(10, 10);
    // a = As * (1 / Am) in single precision, b = 1 - a rounded to single.
    GLfloat a = 127.5f * (1.0f / 255.0f);
    GLfloat b = GLfloat(1.0 - double(a));
    EXPECT_EQ(c.r, GLfloat(255.0 * double(a)));
    EXPECT_EQ(c.g, 0.0f);
    EXPECT_EQ(c.b, GLfloat(255.0 * double(b)));
    EXPECT_EQ(c.a, GLfloat(127.5 * double(a) + 255.0 * double(b)));
    EXPECT_EQ(gc->procs.blend, Blend_SA_MSA);
}

TEST_F(GLTriangles, BlendProcChoiceAndEdgeCases)
{
    glEnable(GL_BLEND);
    // GL_ONE, GL_ZERO replaces the destination, so the procedure that does no blending is chosen
    // and the triangle must not read a single pixel back.
    glBlendFunc(GL_ONE, GL_ZERO);
    EXPECT_EQ(gc->procs.blend, NoBlend);
    glColor4f(1, 1, 1, 1);
    triangle({0, 0}, {64, 0}, {0, 64});
    EXPECT_EQ(memory.fetches, 0);

    // Full scale plus full scale stays at the scale.
    glBlendFunc(GL_ONE, GL_ONE);
    EXPECT_EQ(gc->procs.blend, Blend);
    triangle({0, 0}, {64, 0}, {0, 64});
    EXPECT_EQ(memory.at(3, 3).r, 255.0f);
    EXPECT_EQ(memory.at(3, 3).a, 255.0f);

    // SRC_ALPHA, ZERO never reads the destination: alpha becomes As * As/Am.
    glBlendFunc(GL_SRC_ALPHA, GL_ZERO);
    EXPECT_EQ(gc->procs.blend, Blend_SA_ZERO);
    // The additive triangle before this one read the destination, so the counter restarts here.
    // The expected alpha is 127.5 * 0.5 = 63.75.
    memory.fetches = 0;
    glColor4f(1, 1, 1, 0.5f);
    triangle({0, 0}, {64, 0}, {0, 64});
    EXPECT_EQ(memory.fetches, 0);
    GLfloat a = 127.5f * (1.0f / 255.0f);
    EXPECT_EQ(memory.at(3, 3).a, GLfloat(127.5 * double(a)));

    // Saturate: alpha factor 1; with As = Am and Ad = 0 the colour factor is 1.
    glClearColor(0, 0, 0, 0);
    gc->front.clearColor = __glColor{0, 0, 0, 0};
    memory.reset();
    glBlendFunc(GL_SRC_ALPHA_SATURATE, GL_ZERO);
    glColor4f(0.25f, 0.5f, 1.0f, 1.0f);
    triangle({0, 0}, {64, 0}, {0, 64});
    EXPECT_EQ(memory.at(3, 3).g, 127.5f);
    EXPECT_EQ(memory.at(3, 3).a, 255.0f);
    GLfloat f[4];
    __glFragment frag{};
    frag.x = 60; // outside the triangle: destination alpha 0
    frag.y = 60;
    frag.color = {10, 20, 30, 51};
    // The saturate factor is the smaller of source alpha and the room left in destination alpha,
    // over the full scale. Here that is min(51, 255 - 0) / 255 = 0.2 for colour, while the alpha
    // factor is fixed at 1.
    Factor_SAT(gc->drawBuffer, &frag, f);
    EXPECT_EQ(f[3], 1.0f);
    EXPECT_EQ(f[0], 51.0f * (1.0f / 255.0f));

    // Colour-index contexts keep their blend procs.
    gc->modes.colorIndexMode = GL_TRUE;
    // The null pointer serves as a marker: if the pick function stored any procedure in
    // colour-index mode, the pointer would no longer be null.
    gc->procs.blend = nullptr;
    __glGenericPickBlendProcs(gc);
    EXPECT_EQ(gc->procs.blend, nullptr);
    gc->modes.colorIndexMode = GL_FALSE;
}

TEST_F(GLTriangles, CullingDropsClockwiseTrianglesByDefault)
{
    glEnable(GL_CULL_FACE);
    triangle({0, 0}, {0, 30}, {30, 0}); // clockwise on screen
    EXPECT_EQ(memory.covered(), 0);
    triangle({0, 0}, {30, 0}, {0, 30});
    EXPECT_GT(memory.covered(), 0);
    memory.reset();
    // Making clockwise the front face reverses which winding survives. Coverage adds up from one
    // triangle to the next, so it is reset wherever a count of zero is expected after something
    // was drawn.
    raster_test::setCull(GL_BACK, GL_CW);
    triangle({0, 0}, {0, 30}, {30, 0});
    EXPECT_GT(memory.covered(), 0);
    memory.reset();
    triangle({0, 0}, {30, 0}, {0, 30});
    EXPECT_EQ(memory.covered(), 0);
    raster_test::setCull(GL_FRONT_AND_BACK);
    triangle({0, 0}, {0, 30}, {30, 0});
    triangle({0, 0}, {30, 0}, {0, 30});
    EXPECT_EQ(memory.covered(), 0);
}

TEST_F(GLTriangles, DegenerateTrianglesDrawNothing)
{
    // These are three ways to cover no pixel centre: collinear vertices, a single repeated point,
    // and a sliver between y = 10.2 and 10.4, which misses the row centres at 9.5 and 10.5.
    triangle({0, 0}, {30, 30}, {60, 60});
    triangle({10, 10}, {10, 10}, {10, 10});
    triangle({0, 10.2f}, {60, 10.3f}, {30, 10.4f}); // between pixel centres
    EXPECT_EQ(memory.covered(), 0);
}

// ---------------------------------------------------------------------------
// Clipping.

namespace {

// Filled by recordTriangle. It sits at namespace scope because the render hook is a plain function
// pointer and has no argument through which a container could be passed.
std::vector<__glVertexRecord> rendered;

// Stands in for the triangle renderer and draws nothing. The records are copied because the test
// reads their window coordinates and edge flags after glEnd.
void recordTriangle(__glRenderContext *, __glVertexRecord *a, __glVertexRecord *b, __glVertexRecord *c)
{
    rendered.push_back(*a);
    rendered.push_back(*b);
    rendered.push_back(*c);
}

} // namespace

TEST_F(GLTriangles, TriangleCrossingTheLeftEdgeIsClippedAtWindowXZero)
{
    glBegin(GL_TRIANGLES);
    glColor3f(1, 0, 0);
    glVertex2f(-20, 10);
    glColor3f(0, 1, 0);
    glVertex2f(30, 5);
    glColor3f(0, 0, 1);
    glVertex2f(30, 50);
    glEnd();
    EXPECT_EQ(memory.outside, 0);
    // The full triangle has area 1125. The corner cut off at x = 0 is 20/50 of its width, so it
    // takes 0.16 of that area and leaves about 945 pixels, well above this limit.
    EXPECT_GT(memory.covered(), 300);
    for (int y = 0; y < 64; y++) {
        EXPECT_LE(memory.hitsAt(0, y), 1);
    }

    rendered.clear();
    __glTriangleProc saved = gc->procs.renderTriangleProc;
    // The hook is in place for one triangle only, and the saved procedure is put back right after
    // it.
    gc->procs.renderTriangleProc = recordTriangle;
    triangle({-20, 10}, {30, 5}, {30, 50});
    gc->procs.renderTriangleProc = saved;
    // The left plane cuts two sides, at (0, 8) and (0, 26), which turns the triangle into a
    // quadrilateral and hence two triangles of three records each.
    ASSERT_EQ(rendered.size(), 6u); // a quadrilateral as two triangles
    int onEdge = 0;
    for (const __glVertexRecord &v : rendered) {
        EXPECT_GE(v.windowCoord.x, 0.0f);
        onEdge += v.windowCoord.x == 0.0f;
    }
    EXPECT_GE(onEdge, 2);
    // The fan's inner edge is not a boundary edge.
    EXPECT_FALSE(rendered[2].edgeFlag && rendered[3].edgeFlag && rendered[5].edgeFlag);
}

TEST_F(GLTriangles, TrianglesWhollyOutsideOnePlaneDrawNothing)
{
    // In each of the three cases all vertices lie beyond the same plane: left, right, and then z
    // above 1, in front of the near plane.
    triangle({-30, 10}, {-20, 5}, {-10, 50});
    triangle({70, 10}, {80, 5}, {90, 50});
    glBegin(GL_TRIANGLES);
    glVertex3f(10, 10, 2);
    glVertex3f(50, 10, 3);
    glVertex3f(10, 50, 2);
    glEnd();
    EXPECT_EQ(memory.covered(), 0);
}

TEST_F(GLTriangles, UserPlanesAndTheViewVolumeCanNeedMoreThanTwelveClipVertices)
{
    // Six user planes 20 from (32, 32) bound a hexagon; a large triangle
    // tilted in z (z = (x - 32) / 10) also crosses the near and far planes,
    // which keep the band |x - 32| <= 10.
    for (int i = 0; i < 6; i++) {
        // Each normal points inward. The plane's value is 20 at (32, 32) and falls to 0 at
        // distance 20 in direction a, and the side with values of 0 or more is kept.
        double a = M_PI / 3 * i;
        double nx = -std::cos(a), ny = -std::sin(a);
        GLdouble eq[4] = {nx, ny, 0, 20.0 - (nx * 32 + ny * 32)};
        glClipPlane(GL_CLIP_PLANE0 + i, eq);
        glEnable(GL_CLIP_PLANE0 + i);
    }
    glBegin(GL_TRIANGLES);
    glVertex3f(-200, -200, -23.2f);
    glVertex3f(300, -200, 26.8f);
    glVertex3f(32, 300, 0);
    glEnd();
    EXPECT_EQ(memory.outside, 0);
    EXPECT_GT(memory.covered(), 100);
    // Only one triangle was drawn, so the distance between the two pointers is the number of
    // temporary vertices its clipping used. It must pass 12 for the test to mean anything, and
    // must stay within the array.
    ptrdiff_t used = gc->transform.nextClipTemp - gc->transform.clipTemp;
    EXPECT_GT(used, 12);
    EXPECT_LE(used, __GL_MAX_CLIP_TEMP);
    for (int y = 0; y < 64; y++) {
        for (int x = 0; x < 64; x++) {
            // A hexagon whose sides are 20 from the centre has its corners at 20 / cos 30 degrees,
            // about 23.09, so no pixel centre beyond 23.2 may be drawn. The band of 10 to either
            // side gets half a pixel of slack.
            double d = std::hypot(x + 0.5 - 32, y + 0.5 - 32);
            if (d > 23.2 || std::fabs(x + 0.5 - 32) > 10.5) {
                ASSERT_EQ(memory.hitsAt(x, y), 0) << x << "," << y;
            }
        }
    }
}

TEST_F(GLTriangles, LinesAreClippedToTheViewVolume)
{
    std::vector<__glVertexRecord> ends;
    // A lambda without captures is needed to convert to the hook's function pointer type. It can't
    // reach the local vector, but it can use a static pointer to it.
    static std::vector<__glVertexRecord> *sink;
    sink = &ends;
    gc->procs.renderLineProc = [](__glRenderContext *, __glVertexRecord *a, __glVertexRecord *b) {
        sink->push_back(*a);
        sink->push_back(*b);
    };
    glBegin(GL_LINES);
    glColor3f(1, 0, 0);
    glVertex2f(-32, 10);
    glColor3f(0, 0, 1);
    glVertex2f(32, 10);
    glVertex2f(-10, 70); // both ends above the top plane
    glVertex2f(10, 80);
    glEnd();
    // Only the first line arrives. It is cut at x = 0, halfway from -32 to 32, where red and blue
    // are both at half, 127.5. The second line has both ends above y = 64 and is dropped.
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[0].windowCoord.x, 0.0f);
    EXPECT_EQ(ends[1].windowCoord.x, 32.0f);
    EXPECT_NEAR(ends[0].color->r, 127.5f, 0.01f); // interpolated at the plane
    EXPECT_NEAR(ends[0].color->b, 127.5f, 0.01f);
}

// ---------------------------------------------------------------------------
// Robustness: random, degenerate, sliver, huge and off-screen triangles.

TEST_F(GLTriangles, HundredThousandRandomTrianglesStayInsideTheWindow)
{
    std::mt19937 rng(2024);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const float specials[] = {0.0f, -0.0f, 1e-30f, 1e30f, -1e30f, 1e9f, -1e9f, 64.0f, 32.5f, 0.5f};
    // One kind is used for a whole primitive, so its vertices are all near the window, all huge,
    // all special or all within a 2 x 2 area, apart from the deliberate exceptions below.
    auto value = [&](int kind) -> float {
        switch (kind) {
        case 0: return -16.0f + unit(rng) * 96.0f; // around the window
        case 1: return (unit(rng) - 0.5f) * 2e6f;  // huge
        case 2: return specials[rng() % 10];       // special values
        default: return 31.0f + unit(rng) * 2.0f;  // tiny
        }
    };
    const GLenum modes[] = {GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN, GL_QUADS, GL_QUAD_STRIP, GL_POLYGON};
    int triangles = 0;
    for (int batch = 0; triangles < 100000; batch++) {
        // The four settings change like the digits of a binary counter, every 50, 100, 200 and 400
        // batches, so all 16 combinations come round once in 800 batches.
        if (batch % 50 == 0) {
            (batch / 50) % 2 ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
            raster_test::setShadeModel((batch / 100) % 2 ? GL_FLAT : GL_SMOOTH);
            (batch / 200) % 2 ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
            (batch / 400) % 2 ? glEnable(GL_CLIP_PLANE0) : glDisable(GL_CLIP_PLANE0);
        }
        GLenum mode = modes[rng() % 6];
        int n = 3 + int(rng() % 8);
        int kind = int(rng() % 4);
        glBegin(mode);
        for (int i = 0; i < n; i++) {
            glColor4f(unit(rng), unit(rng), unit(rng), unit(rng));
            float x = value(kind), y = value(kind);
            if (kind == 3 && i == 2) {
                x = value(0); // a sliver
            }
            // About one vertex in sixteen gets its own w between -0.5 and 1.5, so that clipping
            // meets negative and near-zero w. For the others z runs from -1.25 to 1.25, and some
            // cross the near or far plane.
            if (rng() % 16 == 0) {
                glVertex4f(x, y, value(2) * 1e-30f, (unit(rng) - 0.25f) * 2.0f);
            } else {
                glVertex3f(x, y, (unit(rng) - 0.5f) * 2.5f);
            }
        }
        glEnd();
        // This is a work budget, not a count of what was drawn: n - 2 is right for strips, fans
        // and polygons, but too high for separate triangles and quads.
        triangles += n - 2;
    }
    EXPECT_EQ(memory.outside, 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The packed colour of a smooth span's walk is what the channel store
// stores of each channel, for values in range, out of range, beyond the
// 32-bit integers, infinite and NaN.
TEST(GLRGB8Walk, PacksWhatTheChannelStoreStores)
{
    const GLfloat specials[] = {0.0f,           -0.0f, 0.5f,   254.99f,       255.0f,        255.5f, 256.0f,
                                -1.0f,          -0.5f, 1e-40f, 2147483520.0f, 2147483648.0f, 4e9f,   1e30f,
                                -2147483648.0f, -3e9f, -1e30f, INFINITY,      -INFINITY,     NAN};
    std::mt19937 rng(11);
    // A third of the values come from the table, a third from a range a little wider than 0 to
    // 255, and the rest are random bit patterns, which also reach denormals, infinities and NaNs.
    auto value = [&]() -> GLfloat {
        switch (rng() % 3) {
        case 0: return specials[rng() % (sizeof specials / sizeof specials[0])];
        case 1: return std::uniform_real_distribution<float>(-40.0f, 300.0f)(rng);
        default: {
            const uint32_t bits = uint32_t(rng());
            GLfloat f;
            std::memcpy(&f, &bits, sizeof f);
            return f;
        }
        }
    };
    int wrong = 0;
    for (int i = 0; i < 200000; i++) {
        const GLfloat r = value(), g = value(), b = value(), a = value();
        // All steps are zero, so only the packing is tested. Alpha goes in the top byte, then red,
        // green and blue.
        const __glRGB8Walk w(r, g, b, 0.0f, 0.0f, 0.0f, a, 0.0f);
        const GLuint expected =
            (__glChannel255(a) << 24) | (__glChannel255(r) << 16) | (__glChannel255(g) << 8) | __glChannel255(b);
        wrong += w.packed() != expected;
    }
    EXPECT_EQ(wrong, 0);
}

// A row stored four pixels at a time holds what the walk gives pixel by
// pixel, colours stepping out of range included, and nothing past its end.
TEST(GLRGB8Walk, StoresARowAsItsPixelsOneByOne)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> start(-60.0f, 320.0f), step(-40.0f, 40.0f);
    int wrong = 0;
    for (int round = 0; round < 4000; round++) {
        // Widths from 0 to 13 take in the empty row, whole groups of four and each possible
        // remainder; 13 is three groups and one pixel.
        const GLint w = GLint(rng() % 14);
        const bool withAlpha = round % 2 != 0;
        const __glRGB8Walk first(start(rng), start(rng), start(rng), step(rng), step(rng), step(rng),
                                 withAlpha ? start(rng) : 0.0f, withAlpha ? step(rng) : 0.0f);
        // The extra element at the end is a guard. It keeps its fill value in the expected rows,
        // so a write past the row makes the comparison fail.
        std::vector<uint32_t> pixels(size_t(w) + 1, 0xA5A5A5A5u), expectedPixels = pixels;
        std::vector<GLubyte> alpha(size_t(w) + 1, 0x5A), expectedAlpha = alpha;
        __glRGB8Walk one = first;
        for (GLint i = 0; i < w; i++) {
            const GLuint v = one.packed();
            // A stored row keeps colour and alpha apart: the pixel word has a zero top byte and
            // alpha goes to its own array. When no alpha array is passed, the 0x5A fill must
            // remain untouched.
            expectedPixels[size_t(i)] = v & 0xFFFFFFu;
            expectedAlpha[size_t(i)] = withAlpha ? GLubyte(v >> 24) : GLubyte(0x5A);
            one.step();
        }
        __glRGB8Walk row = first;
        row.storeRow(pixels.data(), withAlpha ? alpha.data() : nullptr, w);
        wrong += pixels != expectedPixels || alpha != expectedAlpha;
        // The walk ends where the pixel-by-pixel walk ends.
        wrong += row.packed() != one.packed();
    }
    EXPECT_EQ(wrong, 0);
}
