// Separate lines into the ZX vertex cache (the vertex states of GL_LINES
// and its end), on the board model of this process, with a reset context
// bound to a board window.
#include <gtest/gtest.h>

#include <cstring>

#include "ZxBound.h"

using zxtest::Bound;
using zxtest::model;

namespace {

// Drives the line code as a GL client would: the begin call under test goes straight to the
// board's function, while vertices and the end go through the context's procs, which must be
// fetched anew each time because beginning and ending a primitive change them.
struct LineContext : zxtest::ResetBound {
    __glRenderContext &gc() { return xgc->gc; }
    void vertex(GLfloat x, GLfloat y, GLfloat z = 0.0f)
    {
        // The vertex argument is null here, so what ends up in the cache comes from these
        // coordinates and the context's current colour.
        const GLfloat c[3] = {x, y, z};
        gc().procs.setClipCodes3(&gc(), nullptr, c);
    }
    void vertex4(GLfloat x, GLfloat y, GLfloat z, GLfloat w)
    {
        const GLfloat c[4] = {x, y, z, w};
        gc().procs.setClipCodes4(&gc(), &gc().vertex.vbuf[0], c);
    }
    // Word i of cached vertex n (6 words a vertex) of the current batch.
    GLfloat word(GLint n, GLint i) const
    {
        GLfloat f;
        // Reads from the buffer now being filled, so after a switch of __glLeoDmaBuf vertex
        // numbers start again at 0 and the earlier batch is out of reach. Words 0 to 2 are the
        // position and 3 to 5 red, green and blue; word(1, 3) is at offset 6 * 1 + 3 = 9.
        std::memcpy(&f, __glLeoVertBuffer[__glLeoDmaBuf] + 6 * n + i, sizeof f);
        return f;
    }
};

} // namespace

TEST(ZXLines, AnUnpairedLastVertexIsDroppedAtTheEnd)
{
    ASSERT_NE(model().board, nullptr);
    LineContext l;
    // The context holds colours on a 0 to 255 scale and the cache on 0 to 1, so blue 127.5 must
    // come out as 0.5.
    l.gc().state.current.currentColor = __glColor{255.0f, 0.0f, 127.5f, 255.0f};
    __glLeoBeginLines(&l.gc());
    EXPECT_EQ(__glnVertexKind, 2);
    EXPECT_EQ(__glnCacheType, 5); // VCACHE_RGB_VECTOR
    EXPECT_EQ(__glnPrimClass, 2);
    l.vertex(1, 2);
    l.vertex(3, 4);
    l.vertex(5, 6);
    l.gc().procs.endProc(&l.gc());
    // Three vertices went in but only the pair counts: 2 vertices of 6 words make 12. The third
    // must not remain, or it would pair up with the next primitive's first vertex.
    EXPECT_EQ(__glnCachePnts, 2);
    EXPECT_EQ(__glnCacheWords, 12);
    EXPECT_EQ(l.word(1, 0), 3.0f);
    EXPECT_EQ(l.word(1, 3), 1.0f);
    EXPECT_EQ(l.word(1, 5), 0.5f);
    EXPECT_EQ(l.gc().procs.setClipCodes3, __glSetClipCodes3);
    // A second primitive starts a new pair.
    __glLeoBeginLines(&l.gc());
    l.vertex(7, 8);
    l.vertex(9, 10);
    l.gc().procs.endProc(&l.gc());
    EXPECT_EQ(__glnCachePnts, 4);
    // The new pair follows (3, 4) directly, in the place the dropped (5, 6) would have had.
    EXPECT_EQ(l.word(2, 0), 7.0f);
}

TEST(ZXLines, FlatShadingZeroesTheFirstVertexOfEachLine)
{
    ASSERT_NE(model().board, nullptr);
    LineContext l;
    l.gc().state.light.shadeModel = GL_FLAT;
    l.gc().state.current.currentColor = __glColor{255.0f, 255.0f, 255.0f, 255.0f};
    __glLeoBeginLines(&l.gc());
    for (int v = 0; v < 4; v++) {
        l.vertex(GLfloat(v), 0);
    }
    l.gc().procs.endProc(&l.gc());
    for (int v = 0; v < 4; v++) {
        // The second vertex alone carries the line's colour, as GL flat shading of separate lines
        // takes it from there.
        EXPECT_EQ(l.word(v, 3), v % 2 ? 1.0f : 0.0f) << v;
    }
}

TEST(ZXLines, ALineNeverSplitsAcrossBatches)
{
    ASSERT_NE(model().board, nullptr);
    const struct {
        GLint cached; // vertices in the cache when the line begins
        GLint after;  // and after it
        // Room is checked for the whole line: from max - 2 the pair would bring the count to
        // exactly the maximum, and that already moves it to a new batch, leaving 2. From max - 3
        // it ends at max - 1 and stays.
        bool flushed;
    } cases[] = {{__glnMaxCacheVert4 - 2, 2, true}, {__glnMaxCacheVert4 - 3, __glnMaxCacheVert4 - 1, false}};
    for (const auto &c : cases) {
        LineContext l;
        __glLeoBeginLines(&l.gc());
        // Filler vertices of the line's size.
        for (GLint i = 0; i < c.cached; i++) {
            // Pointer, word count and vertex count have to advance together; the filler's contents
            // are never looked at.
            __glpLeoVertBuffer += 6;
            __glnCacheWords += 6;
            __glnCachePnts++;
        }
        const GLint buffer = __glLeoDmaBuf;
        l.vertex(1, 1);
        l.vertex(2, 2);
        l.gc().procs.endProc(&l.gc());
        EXPECT_EQ(__glnCachePnts, c.after) << c.cached;
        EXPECT_EQ(__glLeoDmaBuf != buffer, c.flushed) << c.cached;
    }
}

TEST(ZXLines, FourCoordinateVerticesAfterTheFirst)
{
    ASSERT_NE(model().board, nullptr);
    LineContext l;
    // Cleared first so that the error checked below can only come from the w = 0 vertex.
    l.gc().errorCode = GL_NO_ERROR;
    __glLeoBeginLines(&l.gc());
    l.vertex(0, 0);
    l.vertex4(1, 2, 3, 0.0f); // w = 0: an error, drawn as (1, 2, 3)
    EXPECT_EQ(l.gc().errorCode, GLenum(GL_INVALID_VALUE));
    EXPECT_EQ(l.word(1, 2), 3.0f);
    // Starts a second line, so that the next four-coordinate vertex is again the second of its
    // pair, cached vertex 3.
    l.vertex(0, 0);
    testing::internal::CaptureStdout();
    l.vertex4(2, 4, 6, 2.0f); // w = 2: reported, drawn as (1, 2, 3)
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("DIAG: Leo cannot support homogenous coordinates."), std::string::npos) << out;
    EXPECT_EQ(l.word(3, 0), 1.0f);
    EXPECT_EQ(l.word(3, 2), 3.0f);
    l.gc().procs.endProc(&l.gc());
    EXPECT_EQ(__glnCachePnts, 4);
}

TEST(ZXLines, StripsTakeABatchOfTheirOwnAndCarryTheirPreviousVertex)
{
    ASSERT_NE(model().board, nullptr);
    LineContext l;
    __glLeoBeginLStrip(&l.gc());
    EXPECT_EQ(__glnCacheType, 9); // VCACHE_RGB_POLYLINE
    l.vertex(1, 1);
    l.vertex(2, 2);
    l.gc().procs.endProc(&l.gc());
    // Taken after the end, since the check is that the next strip's start, at the latest by its
    // first vertex, changes the buffer.
    const GLint first = __glLeoDmaBuf;
    __glLeoBeginLStrip(&l.gc());
    l.vertex(3, 3);
    EXPECT_NE(__glLeoDmaBuf, first); // the first strip went alone
    EXPECT_EQ(__glnCachePnts, 1);
    // With (3, 3) as the first, these 131 vertices make 132. The next one opens a new batch, which
    // must repeat vertex 132 or the segment from 132 to 133 would be lost.
    for (int i = 2; i <= 132; i++) {
        l.vertex(GLfloat(i), 0);
    }
    const GLint full = __glLeoDmaBuf;
    l.vertex(133, 0);
    EXPECT_NE(__glLeoDmaBuf, full);
    EXPECT_EQ(__glnCachePnts, 2);
    EXPECT_EQ(l.word(0, 0), 132.0f);
    EXPECT_EQ(l.word(1, 0), 133.0f);
    l.gc().procs.endProc(&l.gc());
}

TEST(ZXLines, LoopsCloseWithTheFirstVertexAndItsOwnColour)
{
    ASSERT_NE(model().board, nullptr);
    const __glColor red{255.0f, 0.0f, 0.0f, 255.0f}, blue{0.0f, 0.0f, 255.0f, 255.0f};
    for (const int n : {3, 2, 1}) {
        LineContext l;
        l.gc().state.light.shadeModel = GL_FLAT;
        __glLeoBeginLLoop(&l.gc());
        for (int i = 0; i < n; i++) {
            // Blue is still current when the loop ends, so a closing vertex that took the current
            // colour instead of the saved one would show up as blue.
            l.gc().state.current.currentColor = i == 0 ? red : blue;
            l.vertex(GLfloat(i + 1), 0);
        }
        l.gc().procs.endProc(&l.gc());
        // Closing adds one vertex, so 3 give 4 and 2 give 3; a single vertex has no segment to
        // close and stays alone.
        ASSERT_EQ(__glnCachePnts, n == 1 ? 1 : n + 1) << n;
        // Real colours in every shade model.
        EXPECT_EQ(l.word(0, 3), 1.0f);
        if (n > 1) {
            EXPECT_EQ(l.word(n - 1, 5), 1.0f);
            EXPECT_EQ(l.word(n, 0), 1.0f); // the first vertex's position
            EXPECT_EQ(l.word(n, 3), 1.0f); // and its own colour
            EXPECT_EQ(l.word(n, 5), 0.0f);
        }
    }
    // A loop whose last vertex fills the cache closes in the next batch.
    LineContext l;
    __glLeoBeginLLoop(&l.gc());
    for (int i = 1; i <= 132; i++) {
        l.vertex(GLfloat(i), 0);
    }
    const GLint buffer = __glLeoDmaBuf;
    // The closing segment needs both its ends in the new batch: vertex 132 is repeated, then
    // vertex 1 follows.
    l.gc().procs.endProc(&l.gc());
    EXPECT_NE(__glLeoDmaBuf, buffer);
    EXPECT_EQ(__glnCachePnts, 2);
    EXPECT_EQ(l.word(0, 0), 132.0f);
    EXPECT_EQ(l.word(1, 0), 1.0f);
}

TEST(ZXLinePicker, SmoothLinesReachTheVectorPathOnlyBlendedOnePixelWideAndUnlit)
{
    ASSERT_NE(model().board, nullptr);
    struct Case {
        const char *name;
        GLboolean smooth, blend, stipple, fog, lighting;
        GLfloat smoothWidth;
        GLenum drawBuffer, depthFunc; // GL_NEVER: no depth test
        __glProc begin;               // nullptr: the generic one
        // Whether the board's picker replaces the generic line procedure; the smooth rows keep the
        // generic one even where their begin is the board's.
        bool zxLineProc;
    };
    // Each row that expects nullptr differs from "smooth, blended" in a single setting, so the
    // name of a failing row points at the condition concerned.
    const Case cases[] = {
        {"aliased", GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE, 1.0f, GL_FRONT, GL_NEVER, __glLeoBeginLines,
         true},
        {"smooth, blended", GL_TRUE, GL_TRUE, GL_FALSE, GL_FALSE, GL_FALSE, 1.0f, GL_FRONT, GL_NEVER, __glLeoBeginLines,
         false},
        {"smooth, blended, GL_LEQUAL", GL_TRUE, GL_TRUE, GL_FALSE, GL_FALSE, GL_FALSE, 1.0f, GL_BACK, GL_LEQUAL,
         __glLeoBeginDepthLines, false},
        {"smooth, unblended", GL_TRUE, GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE, 1.0f, GL_FRONT, GL_NEVER, nullptr,
         false},
        {"smooth, blended, stippled", GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE, GL_FALSE, 1.0f, GL_FRONT, GL_NEVER, nullptr,
         false},
        {"smooth, blended, fogged", GL_TRUE, GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE, 1.0f, GL_FRONT, GL_NEVER, nullptr,
         false},
        {"smooth, blended, lit", GL_TRUE, GL_TRUE, GL_FALSE, GL_FALSE, GL_TRUE, 1.0f, GL_FRONT, GL_NEVER, nullptr,
         false},
        {"smooth, blended, 1.25 wide", GL_TRUE, GL_TRUE, GL_FALSE, GL_FALSE, GL_FALSE, 1.25f, GL_FRONT, GL_NEVER,
         nullptr, false},
        {"smooth, blended, both buffers", GL_TRUE, GL_TRUE, GL_FALSE, GL_FALSE, GL_FALSE, 1.0f, GL_FRONT_AND_BACK,
         GL_NEVER, nullptr, false},
    };
    // The board model is shared by the tests of this process, so its hints are put back at the
    // end. The EXPECT checks in the loop do not leave the function, so a mismatch still gets
    // there.
    const GLint hints = model().board->hints;
    model().board->hints |= LEO_HINT_LEO;
    __glLeoResetHintAnswers();
    for (const Case &c : cases) {
        LineContext l;
        __glRenderContext &gc = l.gc();
        gc.state.enables.lineSmooth = c.smooth;
        gc.state.enables.blend = c.blend;
        gc.state.raster.blendSrc = GL_SRC_ALPHA;
        gc.state.raster.blendDst = GL_ONE_MINUS_SRC_ALPHA;
        gc.state.enables.lineStipple = c.stipple;
        gc.state.enables.fog = c.fog;
        gc.state.enables.lighting = c.lighting;
        gc.state.line.smoothWidth = c.smoothWidth;
        gc.state.raster.drawBuffer = c.drawBuffer;
        gc.state.enables.depthTest = c.depthFunc != GL_NEVER;
        gc.state.depth.testFunc = c.depthFunc;
        __glGenericPickLineProcs(&gc);
        // Read between the two pickers: it is the baseline that shows whether the second one
        // changed the procedure.
        const __glLineProc generic = gc.procs.renderLineProc;
        __glLeoPickLineProcs(&gc);
        EXPECT_EQ(gc.procs.beginProcs[GL_LINES], c.begin ? c.begin : __glBeginLines) << c.name;
        EXPECT_EQ(gc.procs.renderLineProc == generic, !c.zxLineProc) << c.name;
    }
    model().board->hints = hints;
    __glLeoResetHintAnswers();
}
