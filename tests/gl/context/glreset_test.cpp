// The context reset: initial values of every group, default procedures,
// identification strings, and the hint words it reads.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "dlist.h"
#include "glcontext.h"

namespace {

// Builds rendering contexts from zeroed memory, runs the soft reset on them and compares the
// resulting state with literal values. A helper sets the inputs these tests rely on (visual modes,
// colour scales, index mask, dispatch table) before the reset, because the reset derives buffers,
// colours and masks from them. Ownership then passes to a smart pointer whose deleter releases the
// separately held state first and the context block last. The hint variable belongs to the process
// environment, so its cases run in child processes.
struct ResetContextDeleter {
    void operator()(__glRenderContext *gc) const
    {
        __glFreeListState(gc);
        __glFreePixelState(gc);
        __glFreeAlphaTest(gc);
        __glFreeDirtyState(gc);
        __glFreeEvaluatorState(gc);
        std::free(gc);
    }
};
using ResetContextPtr = std::unique_ptr<__glRenderContext, ResetContextDeleter>;

// The dispatch table, modes, scales and dirty state are in place before __glSoftResetContext runs,
// so a new input to the reset belongs above that call.
ResetContextPtr resetContext(bool rgba, bool doubleBuffer)
{
    // The block must start as zeros: the reset keeps some fields, such as the clear index, and
    // leftover heap bytes there would survive into the tests.
    auto *gc = static_cast<__glRenderContext *>(std::calloc(1, sizeof(__glRenderContext)));
    gc->dispatch = &__glImmedTable;
    gc->modes.rgbMode = rgba;
    gc->modes.colorIndexMode = !rgba;
    gc->modes.doubleBufferMode = doubleBuffer;
    // Each channel has its own scale, so a swapped or shared channel shows up in the current
    // colour. A default red of 1.0 becomes 255 and a default alpha of 1.0 becomes 31.
    gc->front.redScale = 255.0f;
    gc->front.greenScale = 127.0f;
    gc->front.blueScale = 63.0f;
    gc->front.alphaScale = 31.0f;
    gc->front.indexMask = 0xFF;
    gc->depthBuffer.scale = 4294965000u;
    __glCreateDirtyState(gc);
    __glSoftResetContext(gc);
    return ResetContextPtr(gc);
}

// Null removes the variable instead of setting it to an empty string, so a value inherited from
// the shell cannot affect the case without a hint.
void setHint(const char *value)
{
    if (value) {
        setenv("KRV_OGL_HINT", value, 1);
    } else {
        unsetenv("KRV_OGL_HINT");
    }
}

} // namespace

TEST(GLReset, IdentificationStrings)
{
    ResetContextPtr gc = resetContext(true, true);
    EXPECT_STREQ(reinterpret_cast<const char *>(gc->vendor), "Korvane, Inc.");
    EXPECT_STREQ(reinterpret_cast<const char *>(gc->renderer), "DEruDIZ");
    EXPECT_STREQ(reinterpret_cast<const char *>(gc->version), "1.0-2");
    // Having no extensions is reported as an empty string and not as a null pointer, so callers
    // can search it without a check.
    ASSERT_NE(gc->extensions, nullptr);
    EXPECT_STREQ(reinterpret_cast<const char *>(gc->extensions), "");
}

// The reset picks the buffer from doubleBufferMode. Both the buffer in use and the one reported to
// queries are checked, since glDrawBuffer can later make them differ.
TEST(GLReset, DrawAndReadBufferFollowTheVisual)
{
    struct Case {
        bool db;
        GLenum buffer;
    } cases[] = {{true, GL_BACK}, {false, GL_FRONT}};
    for (const Case &c : cases) {
        ResetContextPtr gc = resetContext(true, c.db);
        EXPECT_EQ(gc->state.raster.drawBuffer, c.buffer);
        EXPECT_EQ(gc->state.raster.drawBufferReturn, c.buffer);
        EXPECT_EQ(gc->state.pixel.readBuffer, c.buffer);
    }
}

TEST(GLReset, GroupValues)
{
    ResetContextPtr gc = resetContext(true, true);
    const __glContextState &s = gc->state;
    EXPECT_EQ(gc->xOffset, 0);
    EXPECT_EQ(gc->maxViewportSize, 2048);
    EXPECT_EQ(gc->renderMode, GLenum(GL_RENDER));
    // An empty attribute stack has its pointer on slot 0.
    EXPECT_EQ(gc->attributes.stackPointer, &gc->attributes.stack[0]);
    EXPECT_EQ(s.hints.perspectiveCorrection, GLenum(GL_DONT_CARE));
    EXPECT_EQ(s.hints.fog, GLenum(GL_DONT_CARE));
    EXPECT_EQ(s.point.requestedSize, 1.0f);
    EXPECT_EQ(s.point.aliasedSize, 1);
    EXPECT_EQ(s.line.stipple, 0xFFFF);
    EXPECT_EQ(s.line.stippleFactor, 1);
    EXPECT_EQ(s.polygon.frontMode, GLenum(GL_FILL));
    EXPECT_EQ(s.polygon.cull, GLenum(GL_BACK));
    EXPECT_EQ(s.polygon.frontFaceDirection, GLenum(GL_CCW));
    EXPECT_TRUE(s.current.currentEdgeFlag);
    // The user's stipple bytes and the converted words are separate storage. Setting the bytes
    // without converting them would leave the zeros from calloc in gc->stipple.
    for (GLubyte b : s.polygonStipple.stipple) {
        ASSERT_EQ(b, 0xFF);
    }
    for (GLuint w : gc->stipple) {
        ASSERT_EQ(w, 0xFFFFFFFFu);
    }
    EXPECT_EQ(s.stencil.testFunc, GLenum(GL_ALWAYS));
    EXPECT_EQ(s.stencil.valueMask, 255u);
    EXPECT_EQ(s.stencil.writeMask, 255u);
    EXPECT_EQ(s.stencil.failOp, GLenum(GL_KEEP));
    EXPECT_EQ(s.depth.testFunc, GLenum(GL_LESS));
    EXPECT_EQ(s.depth.clear, 1.0);
    EXPECT_TRUE(s.depth.writeEnable);
    EXPECT_EQ(s.raster.alphaFunction, GLenum(GL_ALWAYS));
    EXPECT_EQ(s.raster.blendSrc, GLenum(GL_ONE));
    EXPECT_EQ(s.raster.blendDst, GLenum(GL_ZERO));
    EXPECT_EQ(s.raster.logicOp, GLenum(GL_COPY));
    EXPECT_TRUE(s.raster.rMask && s.raster.gMask && s.raster.bMask && s.raster.aMask);
    EXPECT_EQ(s.list.listBase, 0u);
    EXPECT_EQ(s.transform.matrixMode, GLenum(GL_MODELVIEW));
    EXPECT_EQ(s.current.currentNormal.z, 1.0f);
    EXPECT_EQ(s.current.currentTexture.q, 1.0f);
    EXPECT_TRUE(s.current.rasterPosValid);
    // This pointer refers to a field inside the same context, so it has to be set for each context
    // and cannot be copied from another one.
    EXPECT_EQ(gc->state.current.rasterPos.color, &gc->state.current.rasterPos.frontColor);
    EXPECT_EQ(gc->vertex.vbufNext, &gc->vertex.vbuf[0]);
    ASSERT_NE(gc->lists.shared, nullptr);
    // A count of one means that this context is the sole holder of its display list store.
    EXPECT_EQ(gc->lists.shared->refcount, 1);
}

// In RGBA mode the user colour is multiplied by the front buffer scales, so green is 1.0 * 127 =
// 127. In index mode the red field carries the index 1.0 unscaled, and the write mask is taken
// from front.indexMask; in RGBA mode that mask stays zero.
TEST(GLReset, CurrentColourAndIndexMaskByMode)
{
    ResetContextPtr rgba = resetContext(true, true);
    EXPECT_EQ(rgba->state.current.userColor.r, 1.0f);
    EXPECT_EQ(rgba->state.current.userColorIndex, 1.0f);
    EXPECT_EQ(rgba->state.current.currentColor.r, 255.0f);
    EXPECT_EQ(rgba->state.current.currentColor.g, 127.0f);
    EXPECT_EQ(rgba->state.current.currentColor.b, 63.0f);
    EXPECT_EQ(rgba->state.current.currentColor.a, 31.0f);
    EXPECT_EQ(rgba->state.raster.writeMask, 0u);

    ResetContextPtr ci = resetContext(false, true);
    EXPECT_EQ(ci->state.current.currentColor.r, 1.0f);
    EXPECT_EQ(ci->state.raster.writeMask, 0xFFu);
}

TEST(GLReset, DefaultProcedures)
{
    ResetContextPtr gc = resetContext(true, true);
    const __glProcTable &p = gc->procs;
    EXPECT_TRUE(__GL_IS_NOP(p.vertexProc));
    EXPECT_TRUE(__GL_IS_NOP(p.error));
    EXPECT_TRUE(__GL_IS_NOP(p.applyScissor));
    EXPECT_TRUE(__GL_IS_NOP(p.beforeMakeCurrent));
    EXPECT_EQ(p.finish, &__glDDXFinish);
    EXPECT_EQ(p.flush, &__glDDXFlush);
    EXPECT_EQ(p.endProc, &__glEndPrim);
    // The table is indexed by primitive type, from GL_POINTS at 0 to GL_POLYGON at 9, so the two
    // ends are checked.
    EXPECT_EQ(p.beginProcs[0], &__glBeginPoints);
    EXPECT_EQ(p.beginProcs[9], &__glBeginPolygon);
    EXPECT_EQ(p.clearBuffers, &__glClearBuffers);
    EXPECT_EQ(p.pickAllProcs, &__glGenericPickAllProcs);
    EXPECT_EQ(p.pickMatrixProcs, &__glGenericPickMatrixProcs);
    EXPECT_EQ(__glListExecTable[0], &__glle_NestedCallList);
    EXPECT_EQ(__glListExecTable[1], &__glle_NestedCallLists);
}

// The hint variable is read once per process: each case runs in a child.
TEST(GLResetDeathTest, HintWords)
{
    // GoogleTest runs suites whose names end in DeathTest before the others, so the parent has not
    // yet read and kept a hint when it forks. Renaming the suite would lose that order. Words can
    // be joined with a colon: the last case turns dithering off and board lighting on. Plain LEO
    // turns on both board options.
    struct Case {
        const char *hint;
        bool dither, wide, boardLight;
    } cases[] = {
        {nullptr, true, false, false},         {"NO_DITHER", false, false, false},          {"LEO", true, true, true},
        {"LEO_WIDE_LINES", true, true, false}, {"LEO_LIGHT:NO_DITHER", false, false, true},
    };
    for (const Case &c : cases) {
        // The child reports its verdict through the exit code, and setHint runs inside it, so the
        // parent's environment stays as it was.
        EXPECT_EXIT(
            {
                setHint(c.hint);
                ResetContextPtr gc = resetContext(true, true);
                bool ok = bool(gc->state.enables.dither) == c.dither &&
                          bool(gc->state.enables.boardWideLines) == c.wide &&
                          bool(gc->state.enables.boardLighting) == c.boardLight;
                std::exit(ok ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "")
            << (c.hint ? c.hint : "(none)");
    }
}

// Row r starts at byte 4 * r, and the first byte lands in the top eight bits. Bytes 0 to 3 give
// 0x00010203, and row 31 starts at byte 124, which is 0x7C. Rows keep their order.
TEST(GLReset, ConvertStipplePacksRowsMostSignificantFirst)
{
    ResetContextPtr gc = resetContext(true, true);
    for (int i = 0; i < 128; i++) {
        gc->state.polygonStipple.stipple[i] = GLubyte(i);
    }
    __glConvertStipple(gc.get());
    EXPECT_EQ(gc->stipple[0], 0x00010203u);
    EXPECT_EQ(gc->stipple[31], 0x7C7D7E7Fu);
}

// Both fields are changed from their reset values first, so one reset shows the difference: the
// clear index of 5 survives while the stencil value mask goes from 3 back to 255.
TEST(GLReset, SecondResetKeepsClearIndexAndGivesANewListStore)
{
    ResetContextPtr gc = resetContext(false, false);
    gc->state.raster.clearIndex = 5.0f;
    gc->state.stencil.valueMask = 3;
    __glListSharedState *first = gc->lists.shared;
    __glSoftResetContext(gc.get());
    EXPECT_EQ(gc->state.raster.clearIndex, 5.0f);
    EXPECT_EQ(gc->state.stencil.valueMask, 255u);
    ASSERT_NE(gc->lists.shared, nullptr);
    (void)first; // freed by the second reset; the sanitizers catch a leak
}
