// Separate triangles and triangle strips into the ZX vertex cache: header
// words, outline bits, incomplete primitives dropped at glEnd, room and
// carried vertices at a full cache (reset context bound to a board window).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ZxBound.h"

using zxtest::model;

namespace {

// Drives the begin, vertex and end procedures directly and reads the result back from the vertex
// cache. A begin procedure hooks the context's procs, each vertex then goes in through
// setClipCodes3, and endProc closes the primitive. The cache itself is global (the current buffer,
// its write pointer and the word and vertex counts), so the tests look at it through those globals
// rather than through the context. Polygon mode, facing and shading are set before begin. The
// picker tests at the end leave the cache alone and check which fill procedure is chosen and what
// one of them writes into the triangle packet.
struct TriangleContext : zxtest::ResetBound {
    __glRenderContext &gc() { return xgc->gc; }
    // Goes through the pointer in procs, so the vertex reaches whichever procedure the last begin
    // installed; call it between begin and endProc. The tests use x as a serial number to
    // recognise a vertex later.
    void vertex(GLfloat x, GLfloat y = 0.0f)
    {
        const GLfloat c[3] = {x, y, 0.0f};
        gc().procs.setClipCodes3(&gc(), nullptr, c);
    }
    // The header words of the current batch (7 words a vertex).
    std::vector<GLuint> headers() const
    {
        std::vector<GLuint> v;
        for (GLint i = 0; i < __glnCachePnts; i++) {
            v.push_back(__glLeoVertBuffer[__glLeoDmaBuf][7 * i]);
        }
        return v;
    }
    // Word `i` of vertex `n` in the current buffer, its bits copied unchanged into a float. Word 1
    // is x, and the colour starts at word 4. Once a batch has moved on, this reads the new buffer,
    // not the old one.
    GLfloat word(GLint n, GLint i) const
    {
        GLfloat f;
        std::memcpy(&f, __glLeoVertBuffer[__glLeoDmaBuf] + 7 * n + i, sizeof f);
        return f;
    }
    // Makes the cache look `n` vertices fuller without writing them: pointer, word count and
    // vertex count must advance together, 7 words a vertex. The skipped slots keep whatever they
    // held, so their headers mean nothing, and __glnPrimVerts does not count them.
    void filler(GLint n)
    {
        for (GLint i = 0; i < n; i++) {
            __glpLeoVertBuffer += 7;
            __glnCacheWords += 7;
            __glnCachePnts++;
        }
    }
    // Sends one whole primitive of any kind, despite the name, depending on `begin`. The vertices
    // zigzag between y 0 and 1.
    void strip(GLenum face, GLint n, void (*begin)(__glRenderContext *) = __glLeoBeginTStrip)
    {
        gc().state.polygon.frontFaceDirection = face;
        begin(&gc());
        for (GLint i = 0; i < n; i++) {
            vertex(GLfloat(i), GLfloat(i % 2));
        }
        // Looked up after begin, because begin installs the end procedure that belongs to its
        // primitive.
        gc().procs.endProc(&gc());
    }
};

} // namespace

// Five vertices make one triangle and two left over: endProc takes the two back, which leaves 3
// headers and 3 x 7 = 21 words. Counter-clockwise front faces add 0x10 to each header; outline
// mode adds 0x60 to the second and third, so 0x13 becomes 0x73.
TEST(ZXTriangles, SeparateTrianglesKeepWholeTrianglesWithTheirHeaders)
{
    ASSERT_NE(model().board, nullptr);
    const struct {
        GLenum face, mode;
        std::vector<GLuint> headers;
    } cases[] = {
        {GL_CCW, GL_FILL, {0x10, 0x13, 0x13}},
        {GL_CW, GL_FILL, {0x00, 0x03, 0x03}},
        {GL_CCW, GL_LINE, {0x10, 0x73, 0x73}},
    };
    for (const auto &c : cases) {
        TriangleContext t;
        t.gc().state.polygon.frontMode = c.mode;
        t.strip(c.face, 5, __glLeoBeginTriangles);
        EXPECT_EQ(__glnCacheType, 13); // VCACHE_RGB_TRI
        EXPECT_EQ(t.headers(), c.headers) << c.face << " " << c.mode;
        EXPECT_EQ(__glnCacheWords, 21);
        EXPECT_EQ(__glnHollowFlag, c.mode == GL_LINE ? 1 : 0);
        // The end procedure puts the generic vertex procedure back.
        EXPECT_EQ(t.gc().procs.setClipCodes3, __glSetClipCodes3);
    }
}

TEST(ZXTriangles, ATriangleStartsANewBatchWhenItWouldNotFit)
{
    ASSERT_NE(model().board, nullptr);
    TriangleContext t;
    __glLeoBeginTriangles(&t.gc());
    // Leaves the count three short of the limit. The triangle's first vertex already moves to
    // another buffer, so its three vertices stay together in one batch.
    t.filler(__glnMaxCacheVert3 - 3);
    const GLint buffer = __glLeoDmaBuf;
    t.vertex(1);
    EXPECT_NE(__glLeoDmaBuf, buffer);
    EXPECT_EQ(__glnCachePnts, 1);
    t.vertex(2);
    t.vertex(3);
    t.gc().procs.endProc(&t.gc());
    EXPECT_EQ(__glnCachePnts, 3);
}

// In point mode the vertices are cached under the point type, 1 instead of 13, and the general end
// procedure is used in place of one that trims incomplete triangles.
TEST(ZXTriangles, TrianglesInPointModeArePoints)
{
    ASSERT_NE(model().board, nullptr);
    TriangleContext t;
    t.gc().state.polygon.frontMode = GL_POINT;
    __glLeoBeginTriangles(&t.gc());
    EXPECT_EQ(__glnPrimClass, 1);
    EXPECT_EQ(t.gc().procs.endProc, __glLeoEndPrim);
    for (int i = 0; i < 9; i++) {
        t.vertex(GLfloat(i));
    }
    t.gc().procs.endProc(&t.gc());
    EXPECT_EQ(__glnCachePnts, 9);
    EXPECT_EQ(__glnCacheType, 1); // VCACHE_RGB_POINT
}

// From the fourth vertex on the facing bit 0x10 flips each time: 0x17, 0x07, 0x17 for
// counter-clockwise, the reverse for clockwise. Outline bits start at the third vertex here (0x17
// becomes 0x77), while separate triangles have them from the second.
TEST(ZXTriangles, StripHeadersAlternateTheFacingBit)
{
    ASSERT_NE(model().board, nullptr);
    const struct {
        GLenum face, mode;
        GLint vertices;
        std::vector<GLuint> headers;
    } cases[] = {
        {GL_CCW, GL_FILL, 5, {0x10, 0x13, 0x17, 0x07, 0x17}},
        {GL_CW, GL_FILL, 5, {0x00, 0x03, 0x07, 0x17, 0x07}},
        {GL_CCW, GL_LINE, 4, {0x10, 0x13, 0x77, 0x67}},
        {GL_CCW, GL_FILL, 2, {}}, // dropped at glEnd
    };
    for (const auto &c : cases) {
        TriangleContext t;
        t.gc().state.polygon.frontMode = c.mode;
        t.strip(c.face, c.vertices);
        EXPECT_EQ(t.headers(), c.headers) << c.face << " " << c.mode << " " << c.vertices;
    }
}

TEST(ZXTriangles, AStripCarriesItsTwoLastVerticesIntoTheNextBatch)
{
    ASSERT_NE(model().board, nullptr);
    TriangleContext t;
    t.gc().state.light.shadeModel = GL_FLAT;
    t.gc().state.current.currentColor = __glColor{255.0f, 255.0f, 255.0f, 255.0f};
    t.gc().state.polygon.frontFaceDirection = GL_CCW;
    __glLeoBeginTStrip(&t.gc());
    // Leaves room for exactly six vertices, so the seventh finds the cache full.
    t.filler(__glnMaxCacheVert4 - 6);
    for (int i = 0; i < 6; i++) {
        t.vertex(GLfloat(i + 1));
    }
    EXPECT_EQ(__glnCachePnts, __glnMaxCacheVert4);
    const GLint buffer = __glLeoDmaBuf;
    t.vertex(7);
    EXPECT_NE(__glLeoDmaBuf, buffer);
    EXPECT_EQ(__glnPrimVerts, 3);
    // Vertices 5, 6 and 7 have the headers they would have had in an unbroken strip. Restarting
    // with 0x10 and 0x13 would lose the alternation of the facing bit.
    EXPECT_EQ(t.headers(), (std::vector<GLuint>{0x17, 0x07, 0x17}));
    EXPECT_EQ(t.word(0, 1), 5.0f);
    EXPECT_EQ(t.word(1, 1), 6.0f);
    EXPECT_EQ(t.word(2, 1), 7.0f);
    t.gc().procs.endProc(&t.gc());
    // Flat shading zeroes the first two vertices' colours only.
    TriangleContext f;
    f.gc().state.light.shadeModel = GL_FLAT;
    f.gc().state.current.currentColor = __glColor{255.0f, 255.0f, 255.0f, 255.0f};
    f.strip(GL_CCW, 3);
    EXPECT_EQ(f.word(0, 4), 0.0f);
    EXPECT_EQ(f.word(1, 4), 0.0f);
    EXPECT_EQ(f.word(2, 4), 1.0f);
}

// In outline mode a polygon's middle vertices lack 0x40 (0x3B), while a fan's have it (0x7B). The
// polygon's last vertex has it too, which can be settled only at endProc, since begin is given no
// vertex count. Fans of one or two vertices leave nothing in the cache.
TEST(ZXTriangles, FanAndPolygonHeadersAndOutlines)
{
    ASSERT_NE(model().board, nullptr);
    const struct {
        void (*begin)(__glRenderContext *);
        GLenum mode;
        GLint vertices;
        std::vector<GLuint> headers;
    } cases[] = {
        {__glLeoBeginPolygon, GL_LINE, 5, {0x10, 0x73, 0x3B, 0x3B, 0x7B}},
        {__glLeoBeginTFan, GL_LINE, 5, {0x10, 0x73, 0x7B, 0x7B, 0x7B}},
        {__glLeoBeginTFan, GL_FILL, 4, {0x10, 0x13, 0x1B, 0x1B}},
        {__glLeoBeginTFan, GL_FILL, 2, {}},
        {__glLeoBeginTFan, GL_FILL, 1, {}},
    };
    for (const auto &c : cases) {
        TriangleContext t;
        t.gc().state.polygon.frontMode = c.mode;
        t.strip(GL_CCW, c.vertices, c.begin);
        EXPECT_EQ(t.headers(), c.headers) << c.vertices;
    }
}

TEST(ZXTriangles, LongFansCarryTheirCentreAndPreviousVertex)
{
    ASSERT_NE(model().board, nullptr);
    const struct {
        void (*begin)(__glRenderContext *);
        GLenum mode;
        std::vector<GLuint> headers; // of the second batch's first three vertices
        GLint primVerts;
    } cases[] = {
        {__glLeoBeginTFan, GL_FILL, {0x10, 0x1B, 0x1B}, 3},
        {__glLeoBeginPolygon, GL_LINE, {0x3B, 0x3B}, 2}, // a hollow polygon: no centre
    };
    for (const auto &c : cases) {
        TriangleContext t;
        t.gc().state.polygon.frontMode = c.mode;
        t.gc().state.polygon.frontFaceDirection = GL_CCW;
        c.begin(&t.gc());
        // Real vertices rather than filler, because the fan's centre has to be carried over from
        // the first batch.
        for (int i = 1; i <= 132; i++) {
            t.vertex(GLfloat(i));
        }
        const GLint buffer = __glLeoDmaBuf;
        t.vertex(133);
        EXPECT_NE(__glLeoDmaBuf, buffer);
        EXPECT_EQ(__glnPrimVerts, c.primVerts);
        // Read before endProc, so vertex 133 of the polygon still has 0x3B and not the closing
        // 0x7B.
        std::vector<GLuint> h = t.headers();
        h.resize(c.headers.size());
        EXPECT_EQ(h, c.headers);
        // The previous vertex is second to last in the expected list: index 1 behind a fan's
        // centre, index 0 for the hollow polygon.
        EXPECT_EQ(t.word(GLint(c.headers.size()) - 2, 1), 132.0f); // the previous vertex
        EXPECT_EQ(t.word(GLint(c.headers.size()) - 1, 1), 133.0f);
        t.gc().procs.endProc(&t.gc());
    }
}

TEST(ZXTriangles, QuadsKeepWholeQuadsAndTakeTheFourthVertexColourWhenFlat)
{
    ASSERT_NE(model().board, nullptr);
    TriangleContext t;
    t.gc().state.polygon.frontMode = GL_LINE;
    // Six vertices hold one quad; the last two are dropped. The third header, 0x33, lacks the 0x40
    // that its neighbours 0x73 and 0x7B have.
    t.strip(GL_CCW, 6, __glLeoBeginQuads);
    EXPECT_EQ(t.headers(), (std::vector<GLuint>{0x10, 0x73, 0x33, 0x7B}));
    // Flat: the third vertex ends with the fourth's colour, the first two
    // carry zero.
    TriangleContext f;
    f.gc().state.light.shadeModel = GL_FLAT;
    f.gc().state.polygon.frontFaceDirection = GL_CCW;
    __glLeoBeginQuads(&f.gc());
    f.vertex(1);
    f.vertex(2);
    f.vertex(3);
    // Changed between the third and fourth vertex, so the third can show these values only if its
    // colour is rewritten when the fourth arrives: 255 / 255 = 1 and 127.5 / 255 = 0.5. Its x
    // stays 3.
    f.gc().state.current.currentColor = __glColor{255.0f, 127.5f, 0.0f, 255.0f};
    f.vertex(4);
    f.gc().procs.endProc(&f.gc());
    EXPECT_EQ(f.word(0, 4), 0.0f);
    EXPECT_EQ(f.word(2, 4), 1.0f);
    EXPECT_EQ(f.word(2, 5), 0.5f);
    EXPECT_EQ(f.word(2, 1), 3.0f);
    // 32 quads fill 128 vertices; the 33rd quad starts a new batch.
    TriangleContext q;
    __glLeoBeginQuads(&q.gc());
    for (int i = 0; i < 128; i++) {
        q.vertex(GLfloat(i));
    }
    const GLint buffer = __glLeoDmaBuf;
    EXPECT_EQ(__glnCachePnts, 128);
    q.vertex(1);
    EXPECT_NE(__glLeoDmaBuf, buffer);
    q.gc().procs.endProc(&q.gc());
}

TEST(ZXTriangles, QuadStripsStartTheirOwnBatchAndCarryTwoVertices)
{
    ASSERT_NE(model().board, nullptr);
    {
        TriangleContext t;
        t.gc().state.polygon.frontMode = GL_LINE;
        t.gc().state.polygon.frontFaceDirection = GL_CCW;
        __glLeoBeginQStrip(&t.gc());
        for (int i = 0; i < 6; i++) {
            t.vertex(GLfloat(i));
        }
        // Checked before endProc, which flushes and moves to another buffer, where these headers
        // could no longer be read.
        EXPECT_EQ(t.headers(), (std::vector<GLuint>{0x10, 0x13, 0x57, 0x67, 0x57, 0x67}));
        const GLint buffer = __glLeoDmaBuf;
        t.gc().procs.endProc(&t.gc());
        EXPECT_NE(__glLeoDmaBuf, buffer); // flushed at the end
    }
    {
        // Three vertices send nothing.
        TriangleContext t;
        __glLeoBeginQStrip(&t.gc());
        // Taken after begin, so that a buffer change made by begin itself is not mistaken for a
        // flush at the end.
        const GLint buffer = __glLeoDmaBuf;
        for (int i = 0; i < 3; i++) {
            t.vertex(GLfloat(i));
        }
        t.gc().procs.endProc(&t.gc());
        EXPECT_EQ(__glLeoDmaBuf, buffer);
        EXPECT_EQ(__glnCachePnts, 0);
    }
    {
        // 200 vertices: the 133rd finds 132 and carries 131 and 132.
        TriangleContext t;
        __glLeoBeginQStrip(&t.gc());
        for (int i = 1; i <= 132; i++) {
            t.vertex(GLfloat(i));
        }
        testing::internal::CaptureStderr();
        t.vertex(133);
        EXPECT_EQ(__glnCachePnts, 3);
        EXPECT_EQ(__glnPrimVerts, 3);
        EXPECT_EQ(t.word(0, 1), 131.0f);
        EXPECT_EQ(t.word(1, 1), 132.0f);
        // The second batch grows from 3 to 3 + 67 = 70 vertices, and nothing may be reported on
        // stderr on the way.
        for (int i = 134; i <= 200; i++) {
            t.vertex(GLfloat(i));
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        t.gc().procs.endProc(&t.gc());
    }
}

TEST(ZXTrianglePicker, FillProceduresFollowTheDepthShadingAndPolygonModes)
{
    struct Case {
        const char *name;
        GLboolean depthTest;
        GLenum depthFunc, shade, backMode;
        GLboolean stipple;
        // For example, 6 = 4 + 2 is RGB, smooth, without depth; 7 adds depth; 5 is RGB and flat
        // with depth. GL_ALWAYS gives 6 although the depth test is on.
        GLint front, back; // -1 generic, else rgb * 4 + smooth * 2 + depth of the fill
    };
    const Case cases[] = {
        {"depth off", GL_FALSE, GL_LESS, GL_SMOOTH, GL_FILL, GL_FALSE, 6, 6},
        {"GL_LEQUAL", GL_TRUE, GL_LEQUAL, GL_SMOOTH, GL_FILL, GL_FALSE, 7, 7},
        {"GL_ALWAYS", GL_TRUE, GL_ALWAYS, GL_SMOOTH, GL_FILL, GL_FALSE, 6, 6},
        {"GL_GREATER", GL_TRUE, GL_GREATER, GL_SMOOTH, GL_FILL, GL_FALSE, -1, -1},
        {"flat", GL_TRUE, GL_LEQUAL, GL_FLAT, GL_FILL, GL_FALSE, 5, 5},
        {"back faces outlined", GL_FALSE, GL_LESS, GL_SMOOTH, GL_LINE, GL_FALSE, 6, -1},
        {"polygon stipple", GL_FALSE, GL_LESS, GL_SMOOTH, GL_FILL, GL_TRUE, -1, -1},
    };
    for (const Case &c : cases) {
        TriangleContext t;
        __glRenderContext &gc = t.gc();
        gc.state.enables.depthTest = c.depthTest;
        gc.state.depth.testFunc = c.depthFunc;
        gc.state.light.shadeModel = c.shade;
        gc.state.polygon.backMode = c.backMode;
        gc.state.enables.polygonStipple = c.stipple;
        // Has to run first: its choices are saved as the expected result for the cases where the
        // board's picker must leave a face to the generic code. Front and back are judged
        // separately, as the outlined back faces show.
        __glGenericPickTriangleProcs(&gc);
        const __glFillTriangleProc genericFront = gc.procs.fillFrontProc, genericBack = gc.procs.fillBackProc;
        __glLeoPickTriangleProcs(&gc);
        auto expected = [&](GLint k, __glFillTriangleProc generic) {
            return k < 0 ? generic : __glLeoTriangleFillProc(k & 4, k & 2, k & 1);
        };
        EXPECT_EQ(gc.procs.fillFrontProc, expected(c.front, genericFront)) << c.name;
        EXPECT_EQ(gc.procs.fillBackProc, expected(c.back, genericBack)) << c.name;
        // Without the geometry hint the begin procedures stay generic.
        EXPECT_EQ(gc.procs.beginProcs[GL_TRIANGLE_STRIP], __glBeginTStrip) << c.name;
    }
}

TEST(ZXTrianglePicker, AFlatColourIndexTriangleSendsItsIndexInTheRedWords)
{
    TriangleContext t;
    __glRenderContext &gc = t.gc();
    __glVertexRecord v[3] = {};
    const GLfloat xy[3][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.0f, 0.5f}};
    for (int k = 0; k < 3; k++) {
        v[k].clipCoord = {xy[k][0], xy[k][1], 0.25f, 1.0f};
        v[k].windowCoord.w = 1.0f;
        // Gives 17, 34 and 51, so the index in the packet tells which vertex it came from.
        v[k].frontColor.r = GLfloat(17 * (k + 1)); // the provoking vertex has 51
        v[k].color = &v[k].frontColor;
    }
    // Flat colour is taken through this pointer: all three vertices must carry 51 / 255 = 0.2, not
    // their own index.
    gc.vertex.provokingVertex = &v[2];
    __glLeoResetTripacket();
    __glLeoTriangleFillProc(0, 0, 0)(&gc, &v[0], &v[1], &v[2], nullptr);
    for (int k = 0; k < 3; k++) {
        GLfloat w[6];
        // One word precedes the vertices in the packet, then six follow for each: x, y, depth and
        // three colour words. The depth word is 0 here although the clip z is 0.25.
        std::memcpy(w, &__glLeoTripacket[1 + 6 * k], sizeof w);
        EXPECT_FLOAT_EQ(w[0], xy[k][0]);
        EXPECT_FLOAT_EQ(w[1], xy[k][1]);
        EXPECT_EQ(w[2], 0.0f); // no depth word without depth
        EXPECT_FLOAT_EQ(w[3], 0.2f);
        EXPECT_EQ(w[4], 0.0f);
        EXPECT_EQ(w[5], 0.0f);
    }
}
