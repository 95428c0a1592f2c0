// Map descriptors, pools and render hints of the NURBS engine.
#include <gtest/gtest.h>

#include <cmath>

#include "nurbs/Backend.h"
#include "nurbs/Mapdesc.h"
#include "nurbs/Maplist.h"
#include "nurbs/Pool.h"
#include "nurbs/Renderhints.h"

using namespace krvnurbs;

namespace {

// Checks the numeric rules of map descriptors, the list that holds them, the record pool and the
// render hints. The fixture builds a Backend on the basic evaluators, so no GL context is set up
// here, and declares the evaluators first because the Backend is built from them. Tests make their
// own descriptors from a type, a rational flag and a coordinate count, then feed them small point
// arrays with the weight last in each point. The pool and hint tests stand alone.
struct Maps : ::testing::Test {
    BasicCurveEvaluator curve;
    BasicSurfaceEvaluator surface;
    Backend backend{curve, surface};
};

TEST_F(Maps, CoordinateCountsAndClipMask)
{
    // A non-rational map gains a weight, so 3 coordinates become 4; a rational one already counts
    // it. The mask has two bits per coordinate without the weight: 3 give 63, 2 give 15, 1 gives
    // 3.
    struct Case {
        int rational, coords, hom, inhom, mask;
    } cases[] = {{0, 3, 4, 3, 63}, {1, 4, 4, 3, 63}, {1, 3, 3, 2, 15}, {0, 2, 3, 2, 15}, {0, 1, 2, 1, 3}};
    for (const Case &c : cases) {
        Mapdesc m(1, c.rational, c.coords, backend);
        EXPECT_EQ(m.getHomCount(), c.hom);
        EXPECT_EQ(m.getInhomCount(), c.inhom);
        EXPECT_EQ(m.getClipMask(), c.mask);
        for (int i = 0; i < 5; i++) {
            for (int j = 0; j < 5; j++) {
                // The culling matrix starts as an identity of the homogeneous size, with zeros in
                // the rest of the 5 by 5 array.
                EXPECT_EQ(m.cullingMatrix[i][j], (i == j && i < c.hom) ? 1.0f : 0.0f);
            }
        }
    }
}

TEST_F(Maps, PropertyRules)
{
    Mapdesc m(76, 0, 3, backend);
    // Negative steps, clamp and savings are stored as 0, but a negative tolerance is kept as it
    // is.
    struct Case {
        long tag;
        float value, stored;
    } cases[] = {{PROP_S_STEPS, -5, 0},    {PROP_T_STEPS, -1, 0}, {PROP_CLAMP, -1, 0}, {PROP_CLAMP, 0.5f, 0.5f},
                 {PROP_TOLERANCE, -1, -1}, {PROP_SAVINGS, -2, 0}, {PROP_BBOX, 2, 2},   {PROP_SAMPLING, 6, 6}};
    for (const Case &c : cases) {
        m.setProperty(c.tag, c.value);
        EXPECT_EQ(m.getProperty(c.tag), c.stored) << c.tag;
    }
    // Setting the s steps moves two fields together, and both see the value after clamping.
    m.setProperty(PROP_S_STEPS, 7);
    EXPECT_EQ(m.maxRate, 7);
    EXPECT_EQ(m.maxSRate, 7);
    m.setProperty(PROP_S_STEPS, -5);
    EXPECT_EQ(m.maxRate, 0);
    EXPECT_EQ(m.maxSRate, 0);
    for (long tag : {3L, 4L, 5L, 8L, 9L, 11L, 12L, 15L, 16L, 18L, 0L}) {
        EXPECT_FALSE(m.isProperty(tag)) << tag;
    }
}

TEST_F(Maps, ClipBitsAndCulling)
{
    Mapdesc m(76, 1, 4, backend);
    // A set bit means the point is on the inner side of that plane. 5 <= 0 is false, so comparison
    // alone could not give 63: a zero weight counts as inside everywhere.
    float zeroW[4] = {5, 5, 5, 0};
    EXPECT_EQ(m.clipbits(zeroW), 63u);
    // A coordinate equal to plus or minus the weight still counts as inside.
    float onPlane[4] = {1, -1, 0.5f, 1};
    EXPECT_EQ(m.clipbits(onPlane), 63u);

    // Each x exceeds its weight, so one plane rejects the whole set.
    float beyond[3][4] = {{2, 0, 0, 1}, {3, 0.5f, 0, 1}, {1.5f, -0.5f, 0, 1}};
    EXPECT_EQ(m.cullCheck(&beyond[0][0], 3, 4), CULL_OUTSIDE);
    // Both points are out of view, but on opposite sides; no single plane rejects both, so the set
    // cannot be culled.
    float both[2][4] = {{2, 0, 0, 1}, {-2, 0, 0, 1}};
    EXPECT_EQ(m.cullCheck(&both[0][0], 2, 4), CULL_STRADDLES);
    float inside[2][4] = {{0.5f, 0, 0, 1}, {-0.5f, 0.2f, 0.1f, 1}};
    EXPECT_EQ(m.cullCheck(&inside[0][0], 2, 4), CULL_INSIDE);
}

TEST_F(Maps, SubdivideSplitsACubicAtHalf)
{
    Mapdesc m(1, 0, 1, backend);
    float src[4][2] = {{0, 1}, {1, 1}, {2, 1}, {3, 1}};
    float dst[4][2] = {};
    // Works in place: src ends up with the upper half and dst gets the lower. Halving 0,1,2,3
    // gives 0.5,1.5,2.5, then 1,2, then 1.5, the point both halves share.
    m.subdivide(&src[0][0], &dst[0][0], 0.5f, 2, 4);
    float upper[4] = {1.5f, 2, 2.5f, 3}, lower[4] = {0, 0.5f, 1, 1.5f};
    for (int i = 0; i < 4; i++) {
        EXPECT_FLOAT_EQ(src[i][0], upper[i]);
        EXPECT_FLOAT_EQ(dst[i][0], lower[i]);
        EXPECT_FLOAT_EQ(src[i][1], 1);
        EXPECT_FLOAT_EQ(dst[i][1], 1);
    }
}

TEST_F(Maps, ProjectionFailsOnMixedWeights)
{
    Mapdesc m(1, 1, 2, backend);
    float out[3][5];
    // The last weight is negative while the others are positive, so the division is refused and 0
    // returned.
    float mixed[3][2] = {{1, 1}, {2, 2}, {1, -1}};
    EXPECT_EQ(m.project(&mixed[0][0], 2, &out[0][0], 5, 3), 0);
    float good[3][2] = {{1, 1}, {2, 2}, {3, 3}};
    EXPECT_EQ(m.project(&good[0][0], 2, &out[0][0], 5, 3), 1);
    // The third point is divided by its weight: 3 / 3.
    EXPECT_FLOAT_EQ(out[2][0], 1.0f);
}

TEST_F(Maps, BoundingBoxRounding)
{
    Mapdesc m(1, 0, 1, backend);
    m.setProperty(PROP_BBOX, BBOX_ROUND);
    float box[2][COORD_LIMIT];
    // Points of a non-rational map with one coordinate: (x, 1).
    float narrow[4] = {0.2f, 1, 0.9f, 1};
    EXPECT_EQ(m.bboxTooBig(narrow, 2, 2, 2, 1, box), 0);
    // The box is only 0.9 long, as 1.1 - 0.2, but it passes the integer 1. Rounding mode looks at
    // unit intervals crossed, not at length.
    float wide[4] = {0.2f, 1, 1.1f, 1};
    EXPECT_EQ(m.bboxTooBig(wide, 2, 2, 2, 1, box), 1);
    m.setProperty(PROP_BBOX, 1.0f);
    // With this setting size is no longer judged, yet the box is still filled in.
    EXPECT_EQ(m.bboxTooBig(wide, 2, 2, 2, 1, box), 0);
    EXPECT_FLOAT_EQ(box[0][0], 0.2f);
    EXPECT_FLOAT_EQ(box[1][0], 1.1f);
}

TEST_F(Maps, VelocityOfALine)
{
    Mapdesc m(1, 0, 1, backend);
    float line[2] = {0, 3};
    EXPECT_FLOAT_EQ(m.calcPartialVelocity(line, 1, 2, 1, 1.0f), 3.0f);
    // The difference 3 is divided by the parameter range, so half the range doubles the speed: 3 /
    // 0.5.
    EXPECT_FLOAT_EQ(m.calcPartialVelocity(line, 1, 2, 1, 0.5f), 6.0f);
    EXPECT_FLOAT_EQ(m.calcVelocityNonrational(line, 1, 2), 3.0f);
}

TEST_F(Maps, RationalVelocityWithMixedWeightsIsFinite)
{
    Mapdesc m(13, 1, 3, backend);
    // The weight changes sign along the curve, so a division near zero threatens. Only a finite
    // result is required, not a particular one.
    float pts[4][3] = {{0, 0, 1}, {1, 1, 1}, {5, 5, -1}, {3, 0, 1}};
    float v = m.calcVelocityRational(&pts[0][0], 3, 4);
    EXPECT_TRUE(std::isfinite(v));
}

TEST_F(Maps, ListKeepsTheFirstDefinitionOfAType)
{
    Maplist list(backend);
    list.initialize();
    ASSERT_NE(list.find(8), nullptr);
    ASSERT_NE(list.find(13), nullptr);
    EXPECT_TRUE(list.find(13)->isRational());
    list.define(76, 0, 3);
    // Both definitions stay in the list; find gives the earlier one until it is removed, and then
    // the second shows.
    list.define(76, 1, 4);
    EXPECT_EQ(list.find(76)->getNcoords(), 3);
    list.remove(list.find(76));
    EXPECT_EQ(list.find(76)->getNcoords(), 4);
    EXPECT_EQ(list.locate(99), nullptr);
}

TEST(NurbsPool, BlocksDoubleAndClearHalvesOnce)
{
    Pool pool(24, 32, "test");
    // 224 records fill three blocks of 32, 64 and 128 exactly. At 24 bytes each these are 768,
    // 1536 and 3072 bytes.
    for (int i = 0; i < 32 + 64 + 128; i++) pool.allocate();
    ASSERT_EQ(pool.blocksHeld(), 3);
    EXPECT_EQ(pool.blockSize(0), 768);
    EXPECT_EQ(pool.blockSize(1), 1536);
    EXPECT_EQ(pool.blockSize(2), 3072);
    pool.clear();
    EXPECT_EQ(pool.blocksHeld(), 0);
    pool.allocate();
    // After three doublings the next block would be 6144 bytes; clear halves that once, not back
    // to the first size.
    EXPECT_EQ(pool.blockSize(0), 3072);
}

TEST(NurbsPool, RecordsAreAtLeastPointerSizedAndReused)
{
    // The requested 2 bytes are raised to at least a pointer's size. The positive difference a - b
    // also shows records being handed out from high addresses to low.
    Pool pool(2, 4, "small");
    void *a = pool.allocate();
    void *b = pool.allocate();
    EXPECT_GE(static_cast<char *>(a) - static_cast<char *>(b), static_cast<long>(sizeof(void *)));
    pool.free(a);
    EXPECT_EQ(pool.allocate(), a);
}

TEST(NurbsRenderhints, InitDerivesLimitsAndWireFlags)
{
    Renderhints h;
    struct Case {
        // Limits lose their fraction and do not go below zero: 6.9 becomes 6, and -2.5 becomes 0.
        float subdivisions;
        int max;
    } cases[] = {{-2.5f, 0}, {6.9f, 6}, {0.5f, 0}, {3, 3}};
    for (const Case &c : cases) {
        h.setProperty(HINT_SUBDIVISIONS, c.subdivisions);
        h.init();
        EXPECT_EQ(h.maxSubdivisions, c.max);
    }
    struct Mode {
        float mode;
        int tri, quad;
    } modes[] = {{1, 0, 0}, {2, 1, 1}, {3, 1, 0}, {4, 0, 1}, {5, 1, 1}};
    for (const Mode &m : modes) {
        h.setProperty(HINT_DISPLAY, m.mode);
        // The wire flags are derived in init, so it must run again after a display mode is set.
        h.init();
        EXPECT_EQ(h.wireTriangles, m.tri) << m.mode;
        EXPECT_EQ(h.wireQuads, m.quad) << m.mode;
    }
    EXPECT_TRUE(h.isProperty(9));
    EXPECT_FALSE(h.isProperty(1));
}

} // namespace
