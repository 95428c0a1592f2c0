// Raster-operation state commands, capabilities and hints, the attribute
// stack and the copy of state between contexts.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdlib>
#include <string>

#include "StateTestContext.h"
#include "glcontext.h"

using glstate_test::InsideBegin;
using glstate_test::StateContext;
using ::testing::ExitedWithCode;

namespace {

// Drives the GL entry points against a test context and checks the error code, the values read
// back, the dirty bits and how often the pickers ran. The picker, clear and clip-plane hook
// counters are shared by the tests, so many checks save a count first and compare the difference.
// Reading an error also clears it, which is why error checks directly follow the command they
// judge. Tracing is a process-wide switch, so a scope object turns it on and its destructor turns
// it off, even when a test returns early.
struct TraceOn {
    TraceOn() { __gl_flg_debug = 1; }
    ~TraceOn() { __gl_flg_debug = 0; }
};

// The start value of -99 matches no expected result, so a query that writes nothing fails the
// comparison instead of returning an indeterminate value.
GLfloat getFloat(GLenum pname)
{
    GLfloat v = -99.0f;
    glGetFloatv(pname, &v);
    return v;
}

// Enum state is read through this as well, which is why some callers cast the result back to
// GLenum before comparing.
GLint getInt(GLenum pname)
{
    GLint v = -99;
    glGetIntegerv(pname, &v);
    return v;
}

} // namespace

// ---------------------------------------------------------------------------
// Raster-operation state.

TEST(GLRasterState, AlphaFuncClampsAndRejectsBadFunction)
{
    StateContext ctx;
    // The reference is clamped to the range 0 to 1, so 1.5 is stored as 1.0 and is not an error.
    glAlphaFunc(GL_LESS, 1.5f);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(getFloat(GL_ALPHA_TEST_REF), 1.0f);
    EXPECT_EQ(getInt(GL_ALPHA_TEST_FUNC), GL_LESS);
    EXPECT_EQ(ctx.dirty(23) & 0x8000, 0x8000);

    // 0x0208 is the first value after GL_ALWAYS, the last comparison function. The valid reference
    // of 0.5 in the same call must be dropped too, and the pickers must not run.
    int picks = glstate_test::pickCount;
    glAlphaFunc(0x0208, 0.5f);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_ENUM));
    EXPECT_EQ(getFloat(GL_ALPHA_TEST_REF), 1.0f);
    EXPECT_EQ(getInt(GL_ALPHA_TEST_FUNC), GL_LESS);
    EXPECT_EQ(glstate_test::pickCount, picks);

    glAlphaFunc(GL_GREATER, -3.0f);
    EXPECT_EQ(getFloat(GL_ALPHA_TEST_REF), 0.0f);
}

// The saturate factor is accepted as a source and refused as a destination. The two lists differ
// in the same way for the colour factors, so each argument needs its own check.
TEST(GLRasterState, BlendFuncChecksSourceThenDestination)
{
    StateContext ctx;
    struct Case {
        GLenum src, dst, error;
    } cases[] = {
        {GL_SRC_COLOR, GL_ZERO, GL_INVALID_ENUM}, // not a source factor
        {GL_ONE, GL_DST_COLOR, GL_INVALID_ENUM},  // not a destination factor
        {GL_SRC_ALPHA_SATURATE, GL_SRC_ALPHA_SATURATE, GL_INVALID_ENUM},
        {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_NO_ERROR},
        {GL_SRC_ALPHA_SATURATE, GL_ONE_MINUS_SRC_COLOR, GL_NO_ERROR},
    };
    // These hold the last accepted pair. The first three cases are refused, so GL_ONE and GL_ZERO
    // must still be read back after each of them, even where one of the two arguments was valid.
    GLenum expectSrc = GL_ONE, expectDst = GL_ZERO;
    for (const Case &c : cases) {
        glBlendFunc(c.src, c.dst);
        EXPECT_EQ(glGetError(), c.error) << std::hex << c.src << " " << c.dst;
        if (c.error == GL_NO_ERROR) {
            expectSrc = c.src;
            expectDst = c.dst;
        }
        EXPECT_EQ(GLenum(getInt(GL_BLEND_SRC)), expectSrc);
        EXPECT_EQ(GLenum(getInt(GL_BLEND_DST)), expectDst);
    }
}

// Clamping comes before scaling: green goes from 2.0 to 1.0 and then to 255 in the buffer, and red
// goes from -1.0 to 0.
TEST(GLRasterState, ClearColorClampsAndScalesTheBufferClearValues)
{
    StateContext ctx;
    glClearColor(-1.0f, 2.0f, 0.5f, 0.5f);
    GLfloat f[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, f);
    EXPECT_EQ(f[0], 0.0f);
    EXPECT_EQ(f[1], 1.0f);
    EXPECT_EQ(f[2], 0.5f);
    EXPECT_EQ(f[3], 0.5f);
    GLint i[4];
    glGetIntegerv(GL_COLOR_CLEAR_VALUE, i);
    EXPECT_EQ(i[0], 0);
    // Integer queries map full intensity to 2147482500, not to the largest GLint, and 0.5 gives
    // exactly half of that.
    EXPECT_EQ(i[1], 2147482500);
    EXPECT_EQ(i[2], 1073741250);
    EXPECT_EQ(i[3], 1073741250);
    GLboolean b[4];
    glGetBooleanv(GL_COLOR_CLEAR_VALUE, b);
    // Boolean queries treat any nonzero component as true, so 0.5 reads as GL_TRUE.
    EXPECT_EQ(b[0], GL_FALSE);
    EXPECT_EQ(b[1], GL_TRUE);
    EXPECT_EQ(b[2], GL_TRUE);
    EXPECT_EQ(b[3], GL_TRUE);
    // The clear values are in buffer units.
    EXPECT_EQ(ctx.gc->front.clearColor.g, 255.0f);
    // Both the front and back buffers get the value, and 0.5 * 255 = 127.5 is kept without
    // rounding.
    EXPECT_EQ(ctx.gc->back.clearColor.b, 127.5f);
    EXPECT_EQ(ctx.dirty(22) & 0x0200, 0x0200);
    EXPECT_EQ(glstate_test::pickCount, 0); // clear values choose no procedure
}

// The index is truncated to sixteenths: 3.7 * 16 = 59.2, cut to 59, gives 3.6875. The whole part
// is then masked to the index bits: with four bits 17 & 15 = 1, and the fraction .25 stays, giving
// 1.25. The buffer's red field holds the index without colour scaling.
TEST(GLRasterState, ClearIndexKeepsFourFractionBitsWithinTheIndexBits)
{
    StateContext ctx(true, true, 4);
    glClearIndex(3.7f);
    EXPECT_EQ(getFloat(GL_INDEX_CLEAR_VALUE), 3.6875f);
    EXPECT_EQ(ctx.gc->front.clearColor.r, 3.6875f);
    glClearIndex(17.25f); // 17 is beyond four index bits
    EXPECT_EQ(getFloat(GL_INDEX_CLEAR_VALUE), 1.25f);
}

TEST(GLRasterState, ClearChecksMaskOnlyInRenderMode)
{
    StateContext ctx;
    // One bit that names no buffer refuses the whole call, so the valid colour bit beside it
    // clears nothing.
    glClear(GL_COLOR_BUFFER_BIT | 0x0001);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_VALUE));
    EXPECT_EQ(glstate_test::clearedMask, 0u);

    glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(glstate_test::clearedMask, GLbitfield(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT));
    // A depth or stencil clear marks the same dirty words that the depth test and stencil test
    // enables use, with different bits.
    EXPECT_EQ(ctx.dirty(6) & 0x0008, 0x0008);
    EXPECT_EQ(ctx.dirty(21) & 0x0800, 0x0800);

    // The recorded mask still holds the previous clear, so it is zeroed before checking that
    // select mode clears nothing. Outside render mode the mask is not examined, and even all ones
    // raises no error.
    glstate_test::clearedMask = 0;
    ctx.gc->renderMode = GL_SELECT;
    glClear(0xFFFFFFFF);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(glstate_test::clearedMask, 0u);
}

// A known buffer name that the visual lacks gives GL_INVALID_OPERATION, while a value that names
// no buffer gives GL_INVALID_ENUM. Left and right variants reduce to front and back: GL_BACK_LEFT
// becomes GL_BACK, and GL_LEFT becomes GL_FRONT_AND_BACK even with a single buffer. An auxiliary
// buffer is accepted once numAuxBuffers covers it.
TEST(GLRasterState, DrawBufferDerivesTheBufferInUse)
{
    struct Case {
        bool doubleBuffered;
        GLint aux;
        GLenum mode, error, inUse;
    } cases[] = {
        {false, 0, GL_BACK, GL_INVALID_OPERATION, GL_FRONT},
        {false, 0, GL_LEFT, GL_NO_ERROR, GL_FRONT_AND_BACK},
        {true, 0, GL_BACK_LEFT, GL_NO_ERROR, GL_BACK},
        {true, 0, GL_FRONT_LEFT, GL_NO_ERROR, GL_FRONT},
        {true, 0, GL_RIGHT, GL_INVALID_OPERATION, GL_BACK},
        {true, 0, GL_AUX0, GL_INVALID_OPERATION, GL_BACK},
        {true, 2, GL_AUX1, GL_NO_ERROR, GL_AUX1},
        {true, 0, GL_NONE, GL_NO_ERROR, GL_NONE}, // no colour buffer is written
        {true, 0, GL_TEXTURE_2D, GL_INVALID_ENUM, GL_BACK},
    };
    for (const Case &c : cases) {
        // A new context for each case means that a refused mode must leave the initial buffer,
        // GL_BACK when double buffered and GL_FRONT otherwise.
        StateContext ctx(c.doubleBuffered);
        ctx.gc->modes.numAuxBuffers = c.aux;
        glDrawBuffer(c.mode);
        EXPECT_EQ(glGetError(), c.error) << std::hex << c.mode;
        EXPECT_EQ(ctx.gc->state.raster.drawBuffer, c.inUse) << std::hex << c.mode;
    }
    // Queries return the mode as the caller gave it, so GL_FRONT_LEFT reads back unchanged
    // although the buffer in use is GL_FRONT.
    StateContext ctx(true);
    glDrawBuffer(GL_FRONT_LEFT);
    EXPECT_EQ(getInt(GL_DRAW_BUFFER), GL_FRONT_LEFT);
    glDrawBuffer(GL_NONE);
    EXPECT_EQ(getInt(GL_DRAW_BUFFER), GL_NONE);
}

TEST(GLRasterState, MasksAndLogicOp)
{
    StateContext ctx(true, true, 4);
    // Bits beyond the four index bits are dropped, leaving 0xF, and no error is raised.
    glIndexMask(0xFFFF);
    EXPECT_EQ(getInt(GL_INDEX_WRITEMASK), 0xF);
    // Alternating values expose a result that is shifted by one channel.
    glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE);
    GLboolean m[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, m);
    EXPECT_EQ(m[0], GL_TRUE);
    EXPECT_EQ(m[1], GL_FALSE);
    EXPECT_EQ(m[2], GL_TRUE);
    EXPECT_EQ(m[3], GL_FALSE);
    glLogicOp(GL_XOR);
    EXPECT_EQ(getInt(GL_LOGIC_OP_MODE), GL_XOR);
    // 0x1510 is the first value after GL_SET, the last logic operation. The refused call must
    // leave GL_XOR in place.
    glLogicOp(0x1510);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_ENUM));
    EXPECT_EQ(getInt(GL_LOGIC_OP_MODE), GL_XOR);
    EXPECT_EQ(ctx.dirty(23) & 0x0002, 0x0002);
}

// The return value describes the mode being left: the hit count when leaving select mode, and 0
// when leaving render mode. A later change must therefore compute the result before it switches
// modes.
TEST(GLRasterState, RenderModeSelectWithoutBufferAndHitCounts)
{
    StateContext ctx;
    EXPECT_EQ(glRenderMode(GL_SELECT), 0);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_OPERATION));
    // The missing buffer raises an error, yet the mode still changes to GL_SELECT. Callers cannot
    // take the error to mean that they are still rendering.
    EXPECT_EQ(getInt(GL_RENDER_MODE), GL_SELECT);
    EXPECT_EQ(glRenderMode(GL_RENDER), 0); // no hits

    GLuint buffer[16];
    // The buffer is placed in the context directly, so only glRenderMode is exercised. Entering
    // select mode must then empty the name stack by moving its top back to the base.
    ctx.gc->select.buffer = buffer;
    ctx.gc->select.bufferSize = 16;
    EXPECT_EQ(glRenderMode(GL_SELECT), 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(ctx.gc->select.nameStackTop, ctx.gc->select.nameStack);
    ctx.gc->select.hitCount = 3;
    EXPECT_EQ(glRenderMode(GL_RENDER), 3);
    // Writing the mode directly skips the setup done on entry, so the overflow flag set next is
    // what leaving select mode sees. Overflow is reported as -1 in place of a count.
    ctx.gc->renderMode = GL_SELECT;
    ctx.gc->select.overflow = GL_TRUE;
    EXPECT_EQ(glRenderMode(GL_RENDER), -1);

    EXPECT_EQ(glRenderMode(GL_TEXTURE), 0);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_ENUM));
}

// The word count is the distance between the current pointer and the start of the buffer. Entering
// feedback mode must rewind that pointer, or words from an earlier pass would be counted again.
// Moving it on by seven stands for seven written words.
TEST(GLRasterState, RenderModeFeedbackCountsWords)
{
    StateContext ctx;
    GLfloat buffer[32];
    ctx.gc->feedback.buffer = buffer;
    ctx.gc->feedback.bufferSize = 32;
    glRenderMode(GL_FEEDBACK);
    EXPECT_EQ(ctx.gc->feedback.current, buffer);
    ctx.gc->feedback.current = buffer + 7;
    EXPECT_EQ(glRenderMode(GL_RENDER), 7);
}

// ---------------------------------------------------------------------------
// Capabilities and hints.

TEST(GLEnable, EveryCapabilityTogglesItsFlagAndDirtyBit)
{
    // Each row names the dirty word and the single bit that belongs to the capability. A new
    // capability needs a row with its own pair.
    StateContext ctx;
    struct Case {
        GLenum cap;
        int word;
        GLushort mask;
    } cases[] = {
        {GL_POINT_SMOOTH, 20, 0x0001},    {GL_LINE_SMOOTH, 20, 0x0010},
        {GL_LINE_STIPPLE, 15, 0x0004},    {GL_POLYGON_SMOOTH, 20, 0x0100},
        {GL_POLYGON_STIPPLE, 15, 0x0020}, {GL_CULL_FACE, 15, 0x0001},
        {GL_LIGHTING, 12, 0x0010},        {GL_FOG, 21, 0x0080},
        {GL_DEPTH_TEST, 6, 0x0010},       {GL_STENCIL_TEST, 21, 0x8000},
        {GL_NORMALIZE, 7, 0x2000},        {GL_ALPHA_TEST, 23, 0x0004},
        {GL_BLEND, 23, 0x0008},           {GL_LOGIC_OP, 23, 0x0020},
        {GL_SCISSOR_TEST, 23, 0x0100},    {GL_TEXTURE_GEN_R, 19, 0x4000},
        {GL_TEXTURE_1D, 19, 0x8000},      {GL_AUTO_NORMAL, 26, 0x0080},
        {GL_MAP1_INDEX, 25, 0x2000},      {GL_MAP1_TEXTURE_COORD_3, 25, 0x0200},
        {GL_MAP2_VERTEX_4, 26, 0x8000},   {GL_MAP2_NORMAL, 26, 0x1000},
        {GL_LIGHT3, 12, 0x0800},          {GL_CLIP_PLANE4, 5, 0x1000},
        {GL_COLOR_MATERIAL, 14, 0x0001},  {GL_DITHER, 23, 0x0010},
    };
    for (const Case &c : cases) {
        // The words are emptied for each row because the dirty check is an exact match: enabling
        // must set its own bit and no other in that word.
        ctx.clearDirty();
        // The count is taken again on each pass, since the glDisable at the end of the previous
        // pass can run the pickers as well.
        int picks = glstate_test::pickCount;
        glEnable(c.cap);
        EXPECT_EQ(glIsEnabled(c.cap), GL_TRUE) << std::hex << c.cap;
        EXPECT_EQ(ctx.dirty(c.word), c.mask) << std::hex << c.cap;
        EXPECT_EQ(glstate_test::pickCount, picks + 1);
        glDisable(c.cap);
        EXPECT_EQ(glIsEnabled(c.cap), GL_FALSE) << std::hex << c.cap;
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Plane n is bit n of the mask, so plane 2 sets 1 << 2 = 4 and plane 3 still reads as disabled.
// Enabling a plane also calls the clip-plane hook once.
TEST(GLEnable, ClipPlanesAreBitsOfOneMask)
{
    StateContext ctx;
    glEnable(GL_CLIP_PLANE2);
    EXPECT_EQ(ctx.gc->state.enables.clipPlanes, 0x4u);
    EXPECT_EQ(glIsEnabled(GL_CLIP_PLANE2), GL_TRUE);
    EXPECT_EQ(glIsEnabled(GL_CLIP_PLANE3), GL_FALSE);
    EXPECT_EQ(glstate_test::clipPlaneHookCount, 1);
    // The values tried are the first ones after the six clip planes and the eight lights, and
    // zero. glIsEnabled raises its own error for them besides returning false, so the error is
    // read after each of the two calls.
    for (GLenum bad : {GLenum(GL_CLIP_PLANE0 + 6), GLenum(GL_LIGHT0 + 8), GLenum(0)}) {
        glEnable(bad);
        EXPECT_EQ(glGetError(), GLenum(GL_INVALID_ENUM));
        EXPECT_EQ(glIsEnabled(bad), GL_FALSE);
        EXPECT_EQ(glGetError(), GLenum(GL_INVALID_ENUM));
    }
}

// The derived lighting values are rebuilt by the pickers, so every change
// of a lighting enable must run them; an enable set to what it holds
// changes nothing they choose from.
TEST(GLEnable, LightingEnablesRunThePickers)
{
    StateContext ctx;
    // The light is turned on before the count is taken, so that the glDisable below is a real
    // change.
    glEnable(GL_LIGHT5);
    int picks = glstate_test::pickCount;
    glDisable(GL_LIGHT5);
    EXPECT_EQ(glstate_test::pickCount, picks + 1);
    glEnable(GL_LIGHTING);
    EXPECT_EQ(glstate_test::pickCount, picks + 2);
    // Both calls ask for what is already held, so the count stays at two above the start and the
    // flags keep their values.
    glEnable(GL_LIGHTING);
    glDisable(GL_LIGHT5);
    EXPECT_EQ(glstate_test::pickCount, picks + 2);
    EXPECT_EQ(glIsEnabled(GL_LIGHTING), GL_TRUE);
    EXPECT_EQ(glIsEnabled(GL_LIGHT5), GL_FALSE);
}

// A material or light model set to what it holds changes nothing the
// pickers choose from; a new value runs them, and is what is read back.
TEST(GLEnable, UnchangedLightingValuesRunNoPickers)
{
    StateContext ctx;
    const GLfloat red[4] = {1, 0, 0, 1};
    // These first calls only put known values in place. The count is taken after them, and the
    // identical calls that follow must not raise it.
    glMaterialfv(GL_FRONT, GL_DIFFUSE, red);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    int picks = glstate_test::pickCount;
    glMaterialfv(GL_FRONT, GL_DIFFUSE, red);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    EXPECT_EQ(glstate_test::pickCount, picks);
    const GLfloat green[4] = {0, 1, 0, 1};
    // Both faces change in this one call, but the pickers run once for the call and not once for
    // each face.
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, green);
    EXPECT_EQ(glstate_test::pickCount, picks + 1);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);
    EXPECT_EQ(glstate_test::pickCount, picks + 2);
    // Reading the back face shows that GL_FRONT_AND_BACK reached it, since the earlier red was set
    // on the front alone.
    GLfloat back[4] = {};
    glGetMaterialfv(GL_BACK, GL_DIFFUSE, back);
    EXPECT_EQ(back[1], 1.0f);
    EXPECT_EQ(getInt(GL_LIGHT_MODEL_TWO_SIDE), 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(GLEnable, ScissorRecomputesTheClipBox)
{
    StateContext ctx;
    // The fields are x, y, width and height, while the clip box holds corners, so y1 is 20 + 40 =
    // 60. After the disable x1 returns to 300 instead of the scissor's 10 + 50 = 60.
    ctx.gc->state.scissor = {10, 20, 50, 40};
    glEnable(GL_SCISSOR_TEST);
    EXPECT_EQ(ctx.gc->clipBox.x0, 10);
    EXPECT_EQ(ctx.gc->clipBox.y1, 60);
    glDisable(GL_SCISSOR_TEST);
    EXPECT_EQ(ctx.gc->clipBox.x1, 300);
}

TEST(GLEnable, ColorMaterialAppliesTheCurrentColourOnEnableOnly)
{
    StateContext ctx;
    __glLightState &ls = ctx.gc->state.light;
    ls.colorMaterialFace = GL_FRONT_AND_BACK;
    ls.colorMaterialParam = GL_AMBIENT_AND_DIFFUSE;
    // Blue is above 1 on purpose: the material takes 1.2 * 255 = 306, while the unlit current
    // colour stops at 255.
    ctx.gc->state.current.userColor = {0.2f, 0.4f, 1.2f, 1.0f};
    glEnable(GL_COLOR_MATERIAL);
    // The expected value is multiplied in double and then narrowed to GLfloat. Exact equality
    // depends on this matching the rounding of the stored value.
    EXPECT_EQ(ls.front.ambient.g, GLfloat(0.4f * 255.0));
    EXPECT_EQ(ls.back.diffuse.r, GLfloat(0.2f * 255.0));
    EXPECT_EQ(ls.front.diffuse.b, GLfloat(1.2f * 255.0));    // materials are not clamped
    EXPECT_EQ(ctx.gc->state.current.currentColor.b, 255.0f); // the unlit current colour is
    // The user colour is set to zero so that a disable which applied it again would turn the
    // ambient green from 102 to 0.
    ctx.gc->state.current.userColor = {0, 0, 0, 0};
    glDisable(GL_COLOR_MATERIAL);
    EXPECT_EQ(ls.front.ambient.g, GLfloat(0.4f * 255.0));
}

TEST(GLEnable, InsideBeginEndIsRefused)
{
    StateContext ctx;
    {
        // GL refuses glIsEnabled and glGetError between begin and end too. The false result inside
        // the scope therefore proves little, so the flag is read straight from the state and the
        // error is read once the scope has closed.
        InsideBegin inside(ctx.gc);
        glEnable(GL_FOG);
        EXPECT_EQ(glIsEnabled(GL_FOG), GL_FALSE);
    }
    EXPECT_EQ(ctx.gc->state.enables.fog, GL_FALSE);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_OPERATION));
}

// The hint is read once per process, so this runs in a child, and the suite name puts it ahead of
// ordinary tests that might read the hint first. Enabling is accepted silently: no error and no
// dirty bit, yet the pickers still run once. The flag is then forced on by hand to show that
// glDisable still clears it under the hint.
TEST(GLEnableDeathTest, NoDitherHintKeepsDitheringOff)
{
    EXPECT_EXIT(
        {
            setenv("KRV_OGL_HINT", "NO_DITHER", 1);
            StateContext ctx;
            ctx.gc->state.enables.dither = GL_FALSE;
            glEnable(GL_DITHER);
            bool ok = glIsEnabled(GL_DITHER) == GL_FALSE && glGetError() == GL_NO_ERROR && ctx.dirty(23) == 0 &&
                      glstate_test::pickCount == 1;
            ctx.gc->state.enables.dither = GL_TRUE;
            glDisable(GL_DITHER);
            ok = ok && glIsEnabled(GL_DITHER) == GL_FALSE;
            std::exit(ok ? 0 : 1);
        },
        ExitedWithCode(0), "");
}

TEST(GLHint, ModeIsCheckedBeforeTarget)
{
    StateContext ctx;
    // GL_TRUE is not a hint mode, and 0x0C55 is the first value after GL_FOG_HINT. After both
    // refusals the fog hint must still hold its default.
    glHint(GL_FOG_HINT, GL_TRUE);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_ENUM));
    glHint(0x0C55, GL_NICEST);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_ENUM));
    EXPECT_EQ(getInt(GL_FOG_HINT), GL_DONT_CARE);
    struct Case {
        GLenum target;
        int word;
        GLushort mask;
    } cases[] = {{GL_PERSPECTIVE_CORRECTION_HINT, 23, 0x0001},
                 {GL_POINT_SMOOTH_HINT, 20, 0x0002},
                 {GL_LINE_SMOOTH_HINT, 20, 0x0020},
                 {GL_POLYGON_SMOOTH_HINT, 20, 0x0200},
                 {GL_FOG_HINT, 21, 0x0040}};
    // Clearing the dirty words on each pass lets the check demand exactly the one bit of that
    // hint.
    for (const Case &c : cases) {
        ctx.clearDirty();
        glHint(c.target, GL_NICEST);
        EXPECT_EQ(getInt(c.target), GL_NICEST);
        EXPECT_EQ(ctx.dirty(c.word), c.mask);
    }
}

TEST(GLTrace, StateCommandsPrintTheirLinesAndRejectedOnesNothing)
{
    StateContext ctx;
    TraceOn on;
    testing::internal::CaptureStdout();
    glAlphaFunc(GL_LESS, 0.25f);
    glAlphaFunc(0x0208, 0.5f); // rejected: no line
    glEnable(GL_LIGHT3);
    glDisable(GL_FOG);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_CLIP_PLANE0 + 6); // rejected
    glHint(GL_POLYGON_SMOOTH_HINT, GL_FASTEST);
    glClearColor(0.0f, 0.5f, 1.0f, 2.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBlendFunc(GL_ONE, GL_ONE);
    glLogicOp(GL_SET);
    glRenderMode(GL_RENDER);
    glPushAttrib(GL_HINT_BIT);
    glPopAttrib();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "FLGSET_ALPHA_FUNC\t;\n"
                   "glEnable(GL_LIGHT3);\n"
                   "glDisable(GL_FOG);\n "
                   "glDisable(GL_SCISSOR_TEST); \n"
                   "FLGSET_POLY_SMOOTH_HINT;\n"
                   "glClearColor(0.000000, 0.500000, 1.000000, 1.000000);\n"
                   "glClear(GL_COLOR_BUFFER_BIT);\n"
                   "glClear(GL_DEPTH_BUFFER_BIT);\n"
                   "FLGSET_BLEND_FUNC;\n"
                   "FLGSET_LOGIC_OP;\n"
                   "FLGSET_RENDER_MODE;\n"
                   "FLGSET_PUSH_ATTRIB;\n"
                   "glPopAttrib();\n"
                   "FLGSET_PUSH_ATTRIB;\n"
                   "*****FLGSET_HINT_ATTRBS;\n"
                   "*****;\n");
}

TEST(GLTrace, EveryStateCommandPrintsItsOwnLine)
{
    // The lambdas capture nothing, so they convert to plain function pointers, and each acts on
    // whichever context is current.
    struct Case {
        const char *name;
        void (*call)();
        const char *line; // "" for a rejected command
    } cases[] = {
        {"AlphaFunc", [] { glAlphaFunc(GL_GREATER, 0.5f); }, "FLGSET_ALPHA_FUNC\t;\n"},
        {"AlphaFunc bad", [] { glAlphaFunc(0x0208, 0.5f); }, ""},
        {"BlendFunc", [] { glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); }, "FLGSET_BLEND_FUNC;\n"},
        {"BlendFunc bad", [] { glBlendFunc(GL_SRC_COLOR, GL_ZERO); }, ""},
        {"ClearColor", [] { glClearColor(-1.0f, 2.0f, 0.5f, 0.25f); },
         "glClearColor(0.000000, 1.000000, 0.500000, 0.250000);\n"},
        {"ClearIndex", [] { glClearIndex(3.0f); }, "FLGSET_INDEX_CLEAR_VALUE;\n"},
        {"ColorMask", [] { glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE); }, "FLGSET_COLOR_MASK;\n"},
        {"DrawBuffer", [] { glDrawBuffer(GL_FRONT); }, "FLGSET_DRAW_BUFF;\n"},
        {"DrawBuffer bad", [] { glDrawBuffer(GL_RIGHT); }, ""},
        {"IndexMask", [] { glIndexMask(0x0F); }, "FLGSET_INDEX_MASK;\n"},
        {"LogicOp", [] { glLogicOp(GL_XOR); }, "FLGSET_LOGIC_OP;\n"},
        {"LogicOp bad", [] { glLogicOp(0x1510); }, ""},
        {"RenderMode", [] { glRenderMode(GL_RENDER); }, "FLGSET_RENDER_MODE;\n"},
        {"RenderMode bad", [] { glRenderMode(GL_TEXTURE); }, ""},
        {"Clear all",
         [] { glClear(GL_COLOR_BUFFER_BIT | GL_ACCUM_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); },
         "glClear(GL_COLOR_BUFFER_BIT);\nglClear(GL_ACCUM_BUFFER_BIT);\nglClear(GL_STENCIL_BUFFER_BIT);\n"
         "glClear(GL_DEPTH_BUFFER_BIT);\n"},
        {"Clear bad", [] { glClear(GL_COLOR_BUFFER_BIT | 0x0001); }, ""},
        {"Enable", [] { glEnable(GL_TEXTURE_GEN_Q); }, "glEnable(GL_TEXTURE_GEN_Q);\n"},
        {"Enable bad", [] { glEnable(GL_LIGHT0 + 8); }, ""},
        {"Disable", [] { glDisable(GL_MAP2_VERTEX_4); }, "glDisable(GL_MAP2_VERTEX_4);\n "},
        {"Disable bad", [] { glDisable(0x1234); }, ""},
        {"Perspective hint", [] { glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST); }, "FLGSET_PERSPECTIVE_HINT;\n"},
        {"Point hint", [] { glHint(GL_POINT_SMOOTH_HINT, GL_NICEST); }, "FLGSET_POINT_SMOOTH_HINT;\n"},
        {"Line hint", [] { glHint(GL_LINE_SMOOTH_HINT, GL_NICEST); }, "FLGSET_LINE_SMOOTH_HINT;\n"},
        {"Polygon hint", [] { glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST); }, "FLGSET_POLY_SMOOTH_HINT;\n"},
        {"Fog hint", [] { glHint(GL_FOG_HINT, GL_NICEST); }, "FLGSET_FOG_HINT;\n"},
        {"Hint bad", [] { glHint(GL_FOG_HINT, GL_TRUE); }, ""},
        {"PushAttrib", [] { glPushAttrib(GL_POINT_BIT); }, "FLGSET_PUSH_ATTRIB;\n"},
        {"PushAttrib bad", [] { glPushAttrib(0x00100000); }, ""},
        {"PopAttrib", [] { glPopAttrib(); },
         "glPopAttrib();\nFLGSET_PUSH_ATTRIB;\n*****FLGSET_POINT_ATTRBS;\n*****;\n"},
    };
    // The rows share one context and run in order. The last row pops the point group saved by the
    // accepted push two rows earlier; the refused push between them leaves no entry on the stack.
    StateContext ctx;
    TraceOn on;
    for (const Case &c : cases) {
        testing::internal::CaptureStdout();
        c.call();
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, c.line) << c.name;
        // An empty line must go with an error and a printed line with none. Reading the error here
        // also clears it, so one refused row cannot affect the next.
        EXPECT_EQ(glGetError() == GL_NO_ERROR, *c.line != 0) << c.name;
    }
}

// Groups are printed in ascending order of their mask bits, not in the order used in the push:
// lighting, fog, accumulation, viewport, then scissor. Fog and scissor are enabled beforehand so
// that their restored flags are traced as glEnable lines.
TEST(GLTrace, PopAttribPrintsEachRestoredGroup)
{
    StateContext ctx;
    glEnable(GL_FOG);
    glEnable(GL_SCISSOR_TEST);
    __glViewport &v = ctx.gc->state.viewport;
    // Different numbers in each field make it visible in the trace if two of them are exchanged.
    v.x = 1;
    v.y = 2;
    v.width = 30;
    v.height = 40;
    v.zNear = 0.25;
    v.zFar = 1.0;
    glPushAttrib(GL_FOG_BIT | GL_VIEWPORT_BIT | GL_ACCUM_BUFFER_BIT | GL_SCISSOR_BIT | GL_LIGHTING_BIT);
    // Tracing starts after the push, so the captured text comes from the pop alone.
    TraceOn on;
    testing::internal::CaptureStdout();
    glPopAttrib();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "glPopAttrib();\n"
                                                      "FLGSET_PUSH_ATTRIB;\n"
                                                      "**FLGSET_LIGHTING_ATTRBS;\n"
                                                      "*****;\n"
                                                      "FLGSET_FOG;\n"
                                                      "glEnable(GL_FOG);\n"
                                                      "FLGSET_ACCUM_ATTRBS;\n"
                                                      "*****FLGSET_VIEWPORT_ATTRBS;\n"
                                                      "glViewport(1, 2, 30, 40);\n"
                                                      "glDepthRange(0.250000, 1.000000);\n"
                                                      "*****;\n"
                                                      "FLGSET_SCISSOR_ALL;\n"
                                                      "glEnable(GL_SCISSOR_TEST);\n");
}

// ---------------------------------------------------------------------------
// Attribute stack.

TEST(GLAttribStack, SixteenPushesThenOverflowAndUnderflow)
{
    StateContext ctx;
    for (int k = 0; k < 16; k++) {
        // Each level saves a different width, from 1 to 16, so the value restored by a pop tells
        // which level it came from.
        ctx.gc->state.line.requestedWidth = GLfloat(k + 1);
        glPushAttrib(GL_LINE_BIT);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << k;
    }
    EXPECT_EQ(getInt(GL_ATTRIB_STACK_DEPTH), 16);
    // The seventeenth push is refused and must not save this 99 or move the stack pointer. The
    // next pop therefore gives 16, and fifteen more bring back 1.
    ctx.gc->state.line.requestedWidth = 99.0f;
    glPushAttrib(GL_LINE_BIT);
    EXPECT_EQ(glGetError(), GLenum(GL_STACK_OVERFLOW));
    EXPECT_EQ(getInt(GL_ATTRIB_STACK_DEPTH), 16);
    glPopAttrib();
    EXPECT_EQ(ctx.gc->state.line.requestedWidth, 16.0f); // what the sixteenth saved
    for (int k = 0; k < 15; k++) {
        glPopAttrib();
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(ctx.gc->state.line.requestedWidth, 1.0f);
    // A pop on the empty stack raises underflow and leaves the depth at 0 instead of going
    // negative.
    glPopAttrib();
    EXPECT_EQ(glGetError(), GLenum(GL_STACK_UNDERFLOW));
    EXPECT_EQ(getInt(GL_ATTRIB_STACK_DEPTH), 0);
}

TEST(GLAttribStack, PopRestoresEnableFlagsWithTheirGroup)
{
    // The line stipple flag is saved by the line group and by the enable group, so either bit
    // alone must bring it back.
    for (GLbitfield bit : {GLbitfield(GL_LINE_BIT), GLbitfield(GL_ENABLE_BIT)}) {
        StateContext ctx;
        glEnable(GL_LINE_STIPPLE);
        glPushAttrib(bit);
        glDisable(GL_LINE_STIPPLE);
        EXPECT_EQ(glIsEnabled(GL_LINE_STIPPLE), GL_FALSE);
        glPopAttrib();
        EXPECT_EQ(glIsEnabled(GL_LINE_STIPPLE), GL_TRUE) << std::hex << bit;
    }
    // A group that does not own the flag leaves it alone.
    StateContext ctx;
    glEnable(GL_LINE_STIPPLE);
    // The polygon group does not save the line stipple flag, so the disable made after this push
    // has to survive the pop.
    glPushAttrib(GL_POLYGON_BIT);
    glDisable(GL_LINE_STIPPLE);
    glPopAttrib();
    EXPECT_EQ(glIsEnabled(GL_LINE_STIPPLE), GL_FALSE);
}

TEST(GLAttribStack, BadMaskAndEmptyMask)
{
    StateContext ctx;
    // This is bit 20, just above the group bits 0 to 19. The refused push leaves the depth at 0.
    glPushAttrib(0x00100000);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_VALUE));
    EXPECT_EQ(getInt(GL_ATTRIB_STACK_DEPTH), 0);
    glPushAttrib(GL_ALL_ATTRIB_BITS); // the twenty group bits
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    glPopAttrib();
    // An empty mask still takes a stack entry, so its pop succeeds without underflow.
    glPushAttrib(0);
    int picks = glstate_test::pickCount;
    int clipHooks = glstate_test::clipPlaneHookCount;
    glPopAttrib();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(glstate_test::pickCount, picks + 1); // re-validation runs whatever the mask
    EXPECT_EQ(glstate_test::clipPlaneHookCount, clipHooks + 1);
}

// The clear values in the buffers are derived from the saved colour, so restoring the group alone
// would leave red at 255. The pop has to scale them again for both front and back.
TEST(GLAttribStack, ColorBufferPopRecomputesClearValues)
{
    StateContext ctx;
    glClearColor(0.0f, 0.0f, 1.0f, 0.0f);
    glPushAttrib(GL_COLOR_BUFFER_BIT);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_EQ(ctx.gc->front.clearColor.r, 255.0f);
    glPopAttrib();
    EXPECT_EQ(ctx.gc->front.clearColor.r, 0.0f);
    EXPECT_EQ(ctx.gc->back.clearColor.b, 255.0f);
    // This mask contains 0x0200, the bit that glClearColor sets, along with four others. The
    // comparison requires all of them.
    EXPECT_EQ(ctx.dirty(22) & 0x4A30, 0x4A30);
}

TEST(GLAttribStack, PolygonStipplePopRebuildsTheConvertedStipple)
{
    StateContext ctx;
    glPushAttrib(GL_POLYGON_STIPPLE_BIT);
    // Byte 4 opens row 1 of the pattern, which is why the converted word checked below is word 1.
    ctx.gc->state.polygonStipple.stipple[4] = 0x12;
    glPopAttrib();
    EXPECT_EQ(ctx.gc->state.polygonStipple.stipple[4], 0xFF);
    EXPECT_EQ(ctx.gc->stipple[1], 0xFFFFFFFFu);
}

// The pixel mode group covers transfer values such as rScale, but not the pack settings or map
// tables. The alignment set after the push therefore stays at 8, while the scale returns to the 0
// it held when pushed.
TEST(GLAttribStack, PixelModePushPopLeavesPixelStoreAndMapsAlone)
{
    StateContext ctx;
    __glPixelState &px = ctx.gc->state.pixel;
    void *map = px.maps[3].table;
    glPushAttrib(GL_PIXEL_MODE_BIT);
    px.packModes.alignment = 8;
    px.rScale = 2.0f;
    glPopAttrib();
    EXPECT_EQ(px.packModes.alignment, 8);
    EXPECT_EQ(px.rScale, 0.0f);
    EXPECT_EQ(px.maps[3].table, map);
}

TEST(GLAttribStack, CopyContextCopiesGroupsButNeverSharesOwnedStorage)
{
    StateContext dst, src;
    src.makeCurrent();
    glEnable(GL_FOG);
    glAlphaFunc(GL_EQUAL, 0.75f);
    src.gc->state.pixel.packModes.alignment = 2;
    src.gc->state.pixel.rBias = 0.5f;
    // This gives the source a saved record of its own, so copying its stack slots would leave both
    // contexts pointing at one record.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    void *dstMaps[10];
    for (int k = 0; k < 10; k++) {
        // The destination's own tables and stack slot are noted before the copy, so that the
        // checks afterwards can show they were not replaced.
        dstMaps[k] = dst.gc->state.pixel.maps[k].table;
    }
    __glAttributeRecord *dstSlot = dst.gc->attributes.stack[0];

    // A mask with an unknown bit returns -1 and copies nothing, which the fog flag confirms before
    // the valid copy.
    EXPECT_EQ(__glCopyContext(dst.gc, src.gc, 0x00100000), -1);
    EXPECT_EQ(dst.gc->state.enables.fog, GL_FALSE);
    EXPECT_EQ(__glCopyContext(dst.gc, src.gc, GL_ALL_ATTRIB_BITS), 0);
    EXPECT_EQ(dst.gc->state.enables.fog, GL_TRUE);
    EXPECT_EQ(dst.gc->state.raster.alphaReference, 0.75f);
    // Unlike a push and pop of the pixel mode group, a full copy carries the pack alignment
    // across.
    EXPECT_EQ(dst.gc->state.pixel.packModes.alignment, 2);
    EXPECT_EQ(dst.gc->state.pixel.rBias, 0.5f);
    for (int k = 0; k < 10; k++) {
        EXPECT_EQ(dst.gc->state.pixel.maps[k].table, dstMaps[k]);
    }
    EXPECT_EQ(dst.gc->attributes.stack[0], dstSlot);
    EXPECT_EQ(dst.gc->front.clearColor.r, 0.0f); // no buffer clear values touched
    // Both destructors free their own maps and records: ASan reports any
    // storage shared by the copy.
}

// The colour buffer bit takes the blend flag along with the blend factors, because that flag
// belongs to the same group. Fog belongs elsewhere and stays off. The source is filled in
// directly, so the zero picker count shows that the copy itself runs none.
TEST(GLAttribStack, CopyContextWithColorBufferBitMovesRasterStateOnly)
{
    StateContext dst, src;
    src.gc->state.raster.blendSrc = GL_DST_COLOR;
    src.gc->state.enables.blend = GL_TRUE;
    src.gc->state.enables.fog = GL_TRUE;
    __glCopyContext(dst.gc, src.gc, GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(dst.gc->state.raster.blendSrc, GLenum(GL_DST_COLOR));
    EXPECT_EQ(dst.gc->state.enables.blend, GL_TRUE);
    EXPECT_EQ(dst.gc->state.enables.fog, GL_FALSE);
    EXPECT_EQ(glstate_test::pickCount, 0);
}
