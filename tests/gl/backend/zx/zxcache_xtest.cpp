// The ZX vertex cache and float packets on the board model of this
// process: block packets, face activation, the cache's size, the flush's
// buffer switch and DMA registers, the dump and the set-up check, and the
// lighting terms the board is sent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ZxBound.h"

using zxtest::Bound;
using zxtest::mark;
using zxtest::model;
using zxtest::since;

namespace {

// Drops the register, LC and IOCTL lines of the log and keeps the packets in order. The tests
// compare the whole vector, so an extra, missing or reordered packet fails them.
std::vector<std::string> packets(const std::vector<std::string> &lines)
{
    return zxtest::starting(lines, "PKT ");
}

// Each word is printed with a space before it, so the result can be appended straight to a
// packet's head: hexWords(0x100, 3) gives " 100 101 102". With n at 0 the string is empty.
std::string hexWords(GLuint first, GLint n)
{
    std::string s;
    char buf[16];
    for (GLint i = 0; i < n; i++) {
        std::snprintf(buf, sizeof buf, " %X", first + GLuint(i));
        s += buf;
    }
    return s;
}

// An RGB window context ready for cached points.
struct PointContext : Bound {
    PointContext() : Bound(10, 10, 64, 32, false, false)
    {
        __glRenderContext &g = xgc->gc;
        g.frontBuffer = &g.front;
        // Colours here run from 0 to 255, and these scales bring them to 0 to 1, so the 127.5
        // green of point() is cached as 0.5.
        g.front.oneOverRedScale = g.front.oneOverGreenScale = g.front.oneOverBlueScale = 1.0f / 255.0f;
        g.state.raster.drawBuffer = GL_FRONT;
        bind();
        // The cache and its counters are globals shared by the tests. Points left by an earlier
        // one would be added to the counts checked here, so they are flushed once this context is
        // bound.
        if (__glnCachePnts > 0) {
            __glLeoFlushVertexCache(&g);
        }
        __glnVertexKind = 2;
    }
    // Caches one point of six words: x, y, z, then red, green, blue; alpha takes no word. The
    // second point thus starts at word 6 and its colour at word 9.
    void point(GLfloat x)
    {
        const GLfloat c[3] = {x, 2.0f, 3.0f};
        xgc->gc.state.current.currentColor = __glColor{255.0f, 127.5f, 0.0f, 255.0f};
        __glLeoPointVertex3(&xgc->gc, nullptr, c);
    }
};

} // namespace

TEST(ZXFloat, BlocksGoInPacketsOfTwentyNineWordsWithTheirOffsetLast)
{
    // Without a board the calls below would have nothing to send to, so the test stops here rather
    // than going on after a failure.
    ASSERT_NE(model().board, nullptr);
    __glLeoBoard *b = model().board;
    std::vector<GLuint> data(35);
    for (size_t i = 0; i < data.size(); i++) {
        // Each word tells its own index, so the log shows which part of the block a packet
        // carried.
        data[i] = GLuint(0x100 + i);
    }
    size_t m = mark();
    __glLeoSendFloatBlock(b, 54, data.data(), 6);
    // The register is logged in hex (54 is 36), followed by the offset and the data. The 7 in 7000
    // is the six words plus the offset.
    EXPECT_EQ(packets(since(m)), (std::vector<std::string>{"PKT C 7000 36 0" + hexWords(0x100, 6)}));
    m = mark();
    __glLeoSendFloatBlock(b, 51, data.data(), 35);
    // 35 words split into 29 and 6. The second packet's offset is 1D, which is 29, and its head
    // stays 1E000 (30: the offset and 29 words) although only six words are listed.
    EXPECT_EQ(packets(since(m)), (std::vector<std::string>{"PKT C 1E000 33 0" + hexWords(0x100, 29),
                                                           "PKT C 1E000 33 1D" + hexWords(0x100 + 29, 6)}));
    // No data: the entry is made (length 0x2000), no packet is sent.
    m = mark();
    __glLeoSendFloatBlock(b, 49, data.data(), 0);
    const std::vector<std::string> lines = since(m);
    EXPECT_TRUE(packets(lines).empty());
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "LC 420 2000"), 1);
}

TEST(ZXFloat, FaceActivationSendsThreeCodesForEachPass)
{
    ASSERT_NE(model().board, nullptr);
    const size_t m = mark();
    __glLeoActivateFace(model().board, 2);
    // The order is part of the check: codes 41, 40 and 3F go out with a last word of 1, and then
    // the same three with 0.
    EXPECT_EQ(packets(since(m)),
              (std::vector<std::string>{"PKT C 2000 41 2 1", "PKT C 2000 40 2 1", "PKT C 2000 3F 2 1",
                                        "PKT C 2000 41 2 0", "PKT C 2000 40 2 0", "PKT C 2000 3F 2 0"}));
}

TEST(ZXCache, DefaultSizeAndTheFlushSwitchesBuffers)
{
    ASSERT_NE(model().board, nullptr);
    EXPECT_EQ(__glnMaxCacheVert, 128);
    EXPECT_EQ(__glnMaxCacheVert3, 129);
    EXPECT_EQ(__glnMaxCacheVert4, 132);
    EXPECT_EQ(__glnMaxCacheWords, 1717);
    // The byte limit is the word limit times four: 1717 x 4 = 6868.
    EXPECT_EQ(__glnMaxCacheBytes, 6868);
    PointContext p;
    // Which of the two buffers is current depends on how many flushes ran before, so the index is
    // read rather than assumed. Two rounds of 1 - buffer must lead back to it.
    const GLint before = __glLeoDmaBuf;
    for (int round = 0; round < 2; round++) {
        const GLint buffer = __glLeoDmaBuf;
        p.point(1.0f);
        p.point(2.0f);
        EXPECT_EQ(__glnCachePnts, 2);
        EXPECT_EQ(__glnCacheWords, 12);
        // Uses the index taken before the points were added, because the flush moves on to the
        // other buffer. The words are read in place, before they are sent.
        const GLfloat *words = reinterpret_cast<const GLfloat *>(__glLeoVertBuffer[buffer]);
        EXPECT_EQ(words[6], 2.0f);
        EXPECT_EQ(words[9], 1.0f); // 255 x 1/255
        EXPECT_EQ(words[10], 0.5f);
        const size_t m = mark();
        __glLeoFlushVertexCache(&p.xgc->gc);
        const std::vector<std::string> lines = since(m);
        char start[32];
        // The address sent must be the handle of the buffer just filled, not of the one the flush
        // switches to.
        std::snprintf(start, sizeof start, "LC 810 %X", __glLeoVertHandle[buffer]);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string(start)), 1);
        // C is 12, the two points of six words each.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "LC 808 C"), 1);
        EXPECT_EQ(__glLeoDmaBuf, 1 - buffer);
        EXPECT_EQ(__glnCachePnts, 0);
        // The write pointer has to move together with the buffer index, or the next points would
        // land in the buffer just handed to the board.
        EXPECT_EQ(__glpLeoVertBuffer, __glLeoVertBuffer[1 - buffer]);
        EXPECT_EQ(__glnLastPrimClass, -1);
    }
    EXPECT_EQ(__glLeoDmaBuf, before);
}

TEST(ZXCache, DumpReportsCountsAndWords)
{
    ASSERT_NE(model().board, nullptr);
    PointContext p;
    p.point(1.5f);
    testing::internal::CaptureStdout();
    __glLeoDumpCache(1);
    std::string out = testing::internal::GetCapturedStdout();
    // The text is compared exactly, including the narrower indent of a vertex's first word; the
    // other five words are indented two columns further.
    EXPECT_EQ(out, "*** Dump VCACHE_RGB_POINT -  num Cache Points = 1\n"
                   "     1.500000\n       2.000000\n       3.000000\n"
                   "       1.000000\n       0.500000\n       0.000000\n");
    // Counts that disagree: both error lines before the vertices.
    __glnCacheWords = 7;
    // Only the word counter is raised and no word is written. Both cross-checks therefore see 6
    // against 7: one point times six words, and the distance between the cache's begin and its
    // write pointer.
    testing::internal::CaptureStdout();
    __glLeoDumpCache(1);
    out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("*** ERROR: num cache points 1 * vert size 6 <> num cache words 7\n"), std::string::npos);
    EXPECT_NE(out.find("*** ERROR: offset between cache begin and end 6 <> num cache words 7\n"), std::string::npos);
    // The true count goes back before the flush at the end, which would otherwise work from a
    // length that does not match the cached point.
    __glnCacheWords = 6;
    testing::internal::CaptureStdout();
    // An unknown type prints this text alone, with no line end, no count and no vertices.
    __glLeoDumpCache(12);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "*** Dump type undefined - ");
    __glLeoFlushVertexCache(&p.xgc->gc);
}

TEST(ZXCache, SetUpCheckNamesTheTypeWhoseSetUpIsNotLoaded)
{
    // Each row pairs the type asked about with the set-up procedure installed at that moment; an
    // empty message means they match. The same RGB point procedure fails type 0 and passes type 1,
    // type 12 is undefined whatever is loaded, and a null procedure counts as a mismatch.
    const struct {
        GLint type;
        __glLeoSetupProc loaded;
        const char *message;
    } cases[] = {
        {0, __glLeoSetupRGBPoint, "Verify ERROR: LeoSetup <> VCACHE_XYZ_POINT Setup\n"},
        {1, __glLeoSetupRGBPoint, ""},
        {9, __glLeoSetupRGBVector, ""},
        {10, __glLeoSetupRGBVector, "Verify ERROR: LeoSetup <> VCACHE_NORM_POLYLINE\n"},
        {12, __glLeoSetupRGBTri, "Verify ERROR type undefined \n"},
        {15, nullptr, "Verify ERROR: LeoSetup <> VCACHE_NORM_RGB_TRI\n"},
    };
    // The installed procedure is global state, so it is kept here and put back after the loop for
    // the tests that follow.
    const __glLeoSetupProc saved = __glLeoSetupVertexMode;
    for (const auto &c : cases) {
        __glLeoSetupVertexMode = c.loaded;
        testing::internal::CaptureStdout();
        __glLeoVerifySetupVertexMode(c.type);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message) << c.type;
    }
    __glLeoSetupVertexMode = saved;
}

TEST(ZXCache, FanThatNeverCompletedATriangleLeavesNothing)
{
    ASSERT_NE(model().board, nullptr);
    PointContext p;
    // One real point goes in first, to show that the clean-up stops at the start of the fan and
    // does not empty the cache.
    p.point(1.0f);
    GLuint *kept = __glpLeoVertBuffer;
    // Two fan vertices of seven words (header, x y z, colour).
    for (int v = 0; v < 2; v++) {
        // The header pointer is taken before the write pointer advances, so it marks the start of
        // the newest vertex. After both rounds the cache counts 3 points and 6 + 14 = 20 words.
        __glLeopLastHdr = __glpLeoVertBuffer;
        __glpLeoVertBuffer += 7;
        __glnCacheWords += 7;
        __glnCachePnts++;
    }
    // Two vertices are one short of a triangle, which is the case under test.
    __glnPrimVerts = 2;
    __glRenderContext &gc = p.xgc->gc;
    gc.state.polygon.frontMode = GL_FILL;
    gc.transform.modelviewTop = &gc.transform.modelviewStack[0];
    gc.procs.endProc = __glEndPrim;
    __glLeoEndFanPrim(&gc);
    // The 14 fan words are taken back: the pointer returns to the end of the point, the points go
    // from 3 to 1 and the words from 20 to 6.
    EXPECT_EQ(__glpLeoVertBuffer, kept);
    EXPECT_EQ(__glnCachePnts, 1);
    EXPECT_EQ(__glnCacheWords, 6);
    __glLeoFlushVertexCache(&p.xgc->gc);
}

TEST(ZXLighting, SpotConeExponentAndShininessIndexes)
{
    ASSERT_NE(model().board, nullptr);
    Bound b(10, 10, 32, 32, false, false);
    b.bind();
    __glRenderContext &gc = b.xgc->gc;
    gc.frontBuffer = &gc.front;
    gc.front.oneOverRedScale = gc.front.oneOverGreenScale = gc.front.oneOverBlueScale = 1.0f;
    __glLeoBoard *board = model().board;
    // Shininess 0 and 33 give index 0, 60 the first entry >= 28 (19).
    for (const auto &[shininess, index] : std::vector<std::pair<float, float>>{{0, 0}, {33, 0}, {60, 19}}) {
        gc.state.light.front.specularExponent = shininess;
        // Black specular gives mode 2 for each shininess tried. In the two-sided test below, the
        // back material with a red specular gets mode 3.
        gc.state.light.front.specular = __glColor{0, 0, 0, 1};
        __glLeoevalFaceMatProps(&gc, 0);
        EXPECT_EQ(board->face_record[0][3], index) << shininess;
        EXPECT_EQ(board->face_mode[0], 2);
        EXPECT_EQ(board->face_mode[1], 2);
    }
    // One spot light, cutoff 90, exponents 0 and 300.
    gc.state.enables.light[0] = GL_TRUE;
    gc.light.source[0].isNotSpot = GL_FALSE;
    gc.light.source[0].positionEye = __glCoord{0, 0, 5, 1};
    gc.light.source[0].unitSpotDirection[2] = -1.0f;
    // Slot 17 is expected to hold the cosine of half this angle: cos 45 = 0.7071.
    gc.state.light.source[0].spotCutoff = 90.0f;
    // The exponent is sent as an index too: 0 gives entry 0 and 300 gives entry 31.
    for (const auto &[exponent, index] : std::vector<std::pair<float, float>>{{0, 0}, {300, 31}}) {
        gc.state.light.source[0].spotExponent = exponent;
        __glLeoComputeLightState(&gc);
        EXPECT_EQ(board->light_counts[2], 1);
        EXPECT_NEAR(board->light_slots[0][17], 0.70710678f, 1e-6f);
        EXPECT_EQ(board->light_slots[0][14], index);
        EXPECT_EQ(board->light_slots[0][12], 1.0f); // the direction negated
    }
    gc.state.enables.light[0] = GL_FALSE;
}

TEST(ZXTrianglePacket, TheBoardFillsThePixelsWhoseCentresLieInside)
{
    ASSERT_NE(model().board, nullptr);
    PointContext p;
    __glRenderContext &gc = p.xgc->gc;
    // The window cleared first (other tests draw on the same board).
    gc.front.clearColor = __glColor{0, 0, 0, 0};
    // A pixel counts as covered below when its word is not zero, so the window must start at zero.
    __glLeoClearRGB24(&gc.front);
    __glLeoResetTripacket();
    // The window's lower-left half: corners (-1, -1), (1, -1), (-1, 1) in
    // normalised device coordinates; red, green and blue corners.
    const GLfloat words[18] = {-1, -1, 0, 1, 0, 0, 1, -1, 0, 0, 1, 0, -1, 1, 0, 0, 0, 1};
    // The copy starts at word 1 and leaves word 0 as the reset set it. Each corner takes six
    // floats, x, y, z and then red, green, blue.
    std::memcpy(__glLeoTripacket + 1, words, sizeof words);
    const size_t m = mark();
    __glLeoFillTriangle(&gc, 0);
    const std::vector<std::string> lines = packets(since(m));
    // Calling back() on an empty vector is undefined, so the test must stop here if no packet was
    // sent.
    ASSERT_FALSE(lines.empty());
    // rfind with position 0 matches only at the start of the line. BF800000 is -1 and 3F800000 is
    // 1, so this is the first corner and its red colour.
    EXPECT_EQ(lines.back().rfind("PKT 40 12007 A BF800000 BF800000 0 3F800000 0 0 ", 0), 0u) << lines.back();
    // Window (10, 10), 64 x 32 on a 768-row screen: window pixel (x, y) is
    // board column 10 + x, row 41 - y.
    int covered = 0, expected = 0;
    for (int y = 0; y < 32; y++) {
        for (int x = 0; x < 64; x++) {
            // No centre falls exactly on the slanted edge: that would need x + 2y = 62.5, which
            // whole numbers cannot give. The expected count thus needs no rule for ties.
            const bool inside = (x + 0.5) / 64.0 + (y + 0.5) / 32.0 < 1.0;
            expected += inside;
            const uint32_t word = zxboard_pixel(0, 10 + x, 41 - y);
            // The three corner colours sum to 1 at each point of the triangle, so a filled pixel
            // cannot be black and be missed here.
            covered += word != 0;
            if (inside) {
                // Red falls from the left, green rises to the right.
                const double red = 1.0 - (x + 0.5) / 64.0 - (y + 0.5) / 32.0;
                EXPECT_NEAR(double(word & 0xFF), red * 255.0, 1.0) << x << "," << y;
                EXPECT_NEAR(double((word >> 8) & 0xFF), (x + 0.5) / 64.0 * 255.0, 1.0) << x << "," << y;
            } else {
                EXPECT_EQ(word, 0u) << x << "," << y;
            }
        }
    }
    EXPECT_EQ(covered, expected);
}

TEST(ZXLighting, TwoSidedLightingSendsTheBackMaterialsOwnTerms)
{
    ASSERT_NE(model().board, nullptr);
    zxtest::ResetBound r;
    __glRenderContext &gc = r.xgc->gc;
    gc.state.light.model.twoSided = GL_TRUE;
    gc.state.light.front.specular = __glColor{0, 0, 0, 255};
    gc.state.light.front.specularExponent = 0;
    gc.state.light.back.specular = __glColor{127.5f, 0, 0, 255};
    gc.state.light.back.specularExponent = 60;
    // The material fields were written directly, not through GL calls, so their change bit is
    // raised by hand for the update to act on.
    gc.dirty->word[13] |= 0x1;
    const size_t m = mark();
    __glLeoUpdateAttributes(&gc);
    const std::vector<std::string> sent = packets(since(m));
    auto has = [&](const std::string &p) { return std::find(sent.begin(), sent.end(), p) != sent.end(); };
    EXPECT_TRUE(has("PKT C 2000 2B 2")); // front: no specular
    EXPECT_TRUE(has("PKT C 2000 2A 1"));
    // The back face's record (shininess index 19), its mode and specular.
    EXPECT_TRUE(has("PKT C 4000 35 3F800000 3F800000 3F800000 41980000"));
    EXPECT_TRUE(has("PKT C 2000 42 3"));
    // 3F000000 is 0.5, the 127.5 red brought to the range 0 to 1.
    EXPECT_TRUE(has("PKT C 3000 39 3F000000 0 0"));
    for (const std::string &p : sent) {
        EXPECT_EQ(p.rfind("PKT C 3000 38 ", 0), std::string::npos) << p; // no front specular
    }
    // Nothing changed: nothing is sent again.
    const size_t again = mark();
    // A second update with no state written in between has to be silent, so the first must have
    // cleared the marks it acted on.
    __glLeoUpdateAttributes(&gc);
    EXPECT_TRUE(packets(since(again)).empty());
}
