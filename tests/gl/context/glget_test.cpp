// State queries: the general query with its conversions, the limits, the
// per-group queries, glGetError and glGetString.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdlib>
#include <cstring>

#include "StateTestContext.h"
#include "dlist.h"
#include "glcontext.h"

using glstate_test::InsideBegin;
using glstate_test::StateContext;

TEST(GLGet, ImplementationLimits)
{
    StateContext ctx;
    struct Case {
        GLenum pname;
        // Number of values the query must write; the rest of values is not compared.
        GLint count;
        GLint values[2];
    } cases[] = {
        {GL_MAX_LIGHTS, 1, {8}},
        {GL_MAX_TEXTURE_SIZE, 1, {1024}},
        {GL_MAX_VIEWPORT_DIMS, 2, {2048, 2048}},
        {GL_MAX_EVAL_ORDER, 1, {30}},
        {GL_MAX_CLIP_PLANES, 1, {6}},
        {GL_MAX_PIXEL_MAP_TABLE, 1, {65536}},
        {GL_MAX_ATTRIB_STACK_DEPTH, 1, {16}},
        {GL_MAX_MODELVIEW_STACK_DEPTH, 1, {32}},
        {GL_MAX_NAME_STACK_DEPTH, 1, {128}},
        {GL_MAX_PROJECTION_STACK_DEPTH, 1, {10}},
        {GL_MAX_TEXTURE_STACK_DEPTH, 1, {10}},
        {GL_MAX_LIST_NESTING, 1, {64}},
        {GL_SUBPIXEL_BITS, 1, {3}},
        {GL_ACCUM_RED_BITS, 1, {16}},
        {GL_ACCUM_ALPHA_BITS, 1, {16}},
        {GL_MODELVIEW_STACK_DEPTH, 1, {1}},
        {GL_ATTRIB_STACK_DEPTH, 1, {0}},
        {GL_NAME_STACK_DEPTH, 1, {0}},
        {GL_RED_BITS, 1, {8}},
        {GL_INDEX_BITS, 1, {24}},
    };
    for (const Case &c : cases) {
        // There is one element more than the longest answer, and no expected value is -1. For
        // GL_MAX_VIEWPORT_DIMS the loop checks v[0] and v[1], and v[2] must still be -1.
        GLint v[3] = {-1, -1, -1};
        glGetIntegerv(c.pname, v);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << std::hex << c.pname;
        for (GLint k = 0; k < c.count; k++) {
            EXPECT_EQ(v[k], c.values[k]) << std::hex << c.pname << " value " << k;
        }
        EXPECT_EQ(v[c.count], -1) << std::hex << c.pname << " wrote too much";
    }
    // Any non-zero number reads as GL_TRUE, so the limit 8 does too.
    GLboolean b = GL_FALSE;
    glGetBooleanv(GL_MAX_LIGHTS, &b);
    EXPECT_EQ(b, GL_TRUE);
    // The start value -1 lets the 0 prove that the boolean was converted and stored.
    GLfloat f = -1.0f;
    glGetFloatv(GL_STEREO, &f);
    EXPECT_EQ(f, 0.0f);
    // 0.875, 10 and 0.125 are exact in binary floating point, so plain equality is enough.
    GLfloat range[2];
    glGetFloatv(GL_POINT_SIZE_RANGE, range);
    EXPECT_EQ(range[0], 0.875f);
    EXPECT_EQ(range[1], 10.0f);
    glGetFloatv(GL_LINE_WIDTH_GRANULARITY, &f);
    EXPECT_EQ(f, 0.125f);
}

TEST(GLGet, ConversionsOfEachHeldKind)
{
    StateContext ctx;
    // The tests write the state fields directly, so that values the commands would refuse or clamp
    // can be held as well.
    __glContextState &st = ctx.gc->state;
    st.current.userColor = {1.0f, 0.0f, -1.0f, 0.5f};
    GLint i[4];
    glGetIntegerv(GL_CURRENT_COLOR, i);
    // Colours are mapped linearly onto the integer range and not rounded: 1.0 becomes 2147482500,
    // 0.5 becomes half of it, 1073741250, and -1.0 gives the same magnitude with a minus sign.
    EXPECT_EQ(i[0], 2147482500);
    EXPECT_EQ(i[1], 0);
    EXPECT_EQ(i[2], -2147482500);
    EXPECT_EQ(i[3], 1073741250);

    // Reals: the nearest integer (halves upwards), negative values too.
    struct RealCase {
        GLfloat held;
        GLint expected;
    } reals[] = {{2.6f, 3},   {-2.7f, -3}, {2.5f, 3},  {0.4f, 0},   {-1.0f, -1},
                 {-2.0f, -2}, {-2.6f, -3}, {-0.4f, 0}, {-2.5f, -2}, {-0.5f, 0}};
    // The rule amounts to floor(x + 0.5): -2.5 gives floor(-2.0) = -2 and -2.7 gives floor(-2.2) =
    // -3. Adding 0.5 and truncating would turn -2.7 into -2, which is why the negative cases are
    // listed.
    for (const RealCase &c : reals) {
        // glLineWidth accepts only positive widths, so zero and negative values can be held only
        // by writing the field.
        st.line.requestedWidth = c.held;
        GLint v = 0;
        glGetIntegerv(GL_LINE_WIDTH, &v);
        EXPECT_EQ(v, c.expected) << c.held;
        GLfloat fv = 0;
        glGetFloatv(GL_LINE_WIDTH, &fv);
        // Floating-point reads return the held value unchanged; the rounding belongs to the
        // integer read alone.
        EXPECT_EQ(fv, c.held);
        GLdouble dv = 0;
        glGetDoublev(GL_LINE_WIDTH, &dv);
        EXPECT_EQ(dv, double(c.held));
    }

    // Beyond the integer range the read saturates.
    struct SaturatedCase {
        GLfloat held;
        GLint expected;
    } saturated[] = {{3.0e9f, 2147483647},        {-3.0e9f, -2147483647 - 1},  {1.0e38f, 2147483647},
                     {-1.0e38f, -2147483647 - 1}, {2147483520.0f, 2147483520}, {-2147483648.0f, -2147483647 - 1}};
    // Converting an out-of-range float to an integer is undefined in C++, so the limit has to be
    // applied before the cast. 2147483520 is the largest float below 2^31 and must pass unchanged,
    // as must exactly -2^31. The minimum is written as -2147483647 - 1 because 2147483648 does not
    // fit an int.
    for (const SaturatedCase &c : saturated) {
        st.line.requestedWidth = c.held;
        GLint v = 0;
        glGetIntegerv(GL_LINE_WIDTH, &v);
        EXPECT_EQ(v, c.expected) << c.held;
    }

    // Scaled colours are unscaled, not returned in buffer units.
    st.fog.color = {255.0f, 127.5f, 0.0f, 255.0f};
    GLfloat fc[4];
    glGetFloatv(GL_FOG_COLOR, fc);
    // 127.5 / 255 = 0.5. The comparison allows a few units of rounding, since unscaling may
    // multiply by an inexact reciprocal; zero stays exact.
    EXPECT_FLOAT_EQ(fc[0], 1.0f);
    EXPECT_FLOAT_EQ(fc[1], 0.5f);
    EXPECT_EQ(fc[2], 0.0f);
    EXPECT_FLOAT_EQ(fc[3], 1.0f);
    GLboolean fb[4];
    glGetBooleanv(GL_FOG_COLOR, fb);
    // The boolean answer depends only on the component being non-zero, so 127.5 reads as GL_TRUE.
    EXPECT_EQ(fb[0], GL_TRUE);
    EXPECT_EQ(fb[1], GL_TRUE);
    EXPECT_EQ(fb[2], GL_FALSE);
    EXPECT_EQ(fb[3], GL_TRUE);

    // Integers and booleans to every caller kind.
    st.stencil.writeMask = 0xFF;
    // Integers are converted by value, without the scaling that colours get: 0xFF reads as 255.0.
    GLfloat w = 0;
    glGetFloatv(GL_STENCIL_WRITEMASK, &w);
    EXPECT_EQ(w, 255.0f);
    st.depth.writeEnable = GL_TRUE;
    GLdouble dw = 0;
    glGetDoublev(GL_DEPTH_WRITEMASK, &dw);
    EXPECT_EQ(dw, 1.0);
    GLint iw = 0;
    glGetIntegerv(GL_DEPTH_WRITEMASK, &iw);
    EXPECT_EQ(iw, 1);
}

// Checks that the queries follow the live state, whether it was changed by a command or by writing
// the fields.
TEST(GLGet, CapabilitiesAndModesReadTheState)
{
    StateContext ctx;
    glEnable(GL_CLIP_PLANE1);
    glEnable(GL_MAP2_TEXTURE_COORD_2);
    GLboolean b = GL_FALSE;
    glGetBooleanv(GL_CLIP_PLANE1, &b);
    EXPECT_EQ(b, GL_TRUE);
    glGetBooleanv(GL_MAP2_TEXTURE_COORD_2, &b);
    EXPECT_EQ(b, GL_TRUE);
    // Plane 0 was never enabled, so it must read 0 although its neighbour, plane 1, is on.
    GLint v = -1;
    glGetIntegerv(GL_CLIP_PLANE0, &v);
    EXPECT_EQ(v, 0);

    // Clearing the whole structure first leaves only the fields set below with known non-zero
    // values.
    ctx.gc->state.viewport = {};
    ctx.gc->state.viewport.x = 5;
    ctx.gc->state.viewport.width = 640;
    ctx.gc->state.viewport.zNear = 0.25;
    ctx.gc->state.viewport.zFar = 0.75;
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    EXPECT_EQ(vp[0], 5);
    EXPECT_EQ(vp[2], 640);
    GLfloat dr[2];
    glGetFloatv(GL_DEPTH_RANGE, dr);
    // 0.25 and 0.75 are exact in both float and double, so the precision of the stored fields does
    // not matter.
    EXPECT_EQ(dr[0], 0.25f);
    EXPECT_EQ(dr[1], 0.75f);

    // The maps are indexed by the distance of their name from GL_PIXEL_MAP_I_TO_I, which is 4 for
    // GL_PIXEL_MAP_I_TO_B.
    ctx.gc->state.pixel.maps[4].size = 7;
    glGetIntegerv(GL_PIXEL_MAP_I_TO_B_SIZE, &v);
    EXPECT_EQ(v, 7);

    // Matrices come from the current entry of each stack.
    __glTransformState &tr = ctx.gc->transform;
    // The depth is counted from the top pointer: entry 2 of the stack, counting from 0, gives a
    // depth of 3.
    tr.modelviewTop = &tr.modelviewStack[2];
    tr.modelviewTop->matrix.matrix[12] = 4.5f;
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 3);
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    EXPECT_EQ(m[12], 4.5f);
    // The projection stack was not touched, so it still answers the identity; a query that read
    // the modelview stack would not be caught by m[0] and m[1] alone.
    glGetFloatv(GL_PROJECTION_MATRIX, m);
    EXPECT_EQ(m[0], 1.0f);
    EXPECT_EQ(m[1], 0.0f);
}

TEST(GLGet, ColourIndexModeRasterValues)
{
    StateContext ctx(true, true);
    ctx.gc->state.current.rasterPos.frontColor.r = 12.0f;
    GLfloat c[4];
    glGetFloatv(GL_CURRENT_RASTER_COLOR, c);
    for (GLfloat v : c) {
        EXPECT_EQ(v, 1.0f);
    }
    GLint index = 0;
    glGetIntegerv(GL_CURRENT_RASTER_INDEX, &index);
    EXPECT_EQ(index, 12);

    // In RGBA mode the roles are exchanged: the index has no meaning there and the query answers
    // 1.
    StateContext rgba;
    glGetIntegerv(GL_CURRENT_RASTER_INDEX, &index);
    EXPECT_EQ(index, 1);
}

TEST(GLGet, UnknownNameAndBeginEndWriteNothing)
{
    StateContext ctx;
    GLint v[4] = {7, 7, 7, 7};
    // GL_TEXTURE_ENV is a valid enumerant but not a name this query accepts, so the caller's array
    // must keep its 7s.
    glGetIntegerv(GL_TEXTURE_ENV, v);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_ENUM));
    EXPECT_EQ(v[0], 7);
    {
        // The inner scope ends the Begin/End state. It has to close before the error raised by the
        // query can be read.
        InsideBegin inside(ctx.gc);
        glGetIntegerv(GL_MAX_LIGHTS, v);
        EXPECT_EQ(v[0], 7);
        // glGetError inside Begin/End: 0, and the error stays recorded.
        EXPECT_EQ(glGetError(), GLenum(0));
    }
    // The recorded error is the one from the glGetIntegerv call between Begin and End. Reading it
    // clears it, so the next read finds none.
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_OPERATION));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The first call raises GL_INVALID_ENUM. After that one error is read the next read is clean, so
// nothing from the later glPushAttrib is queued behind it.
TEST(GLGetError, KeepsTheFirstErrorUntilRead)
{
    StateContext ctx;
    glEnable(0x1234);
    glPushAttrib(0xFFFFFFFF);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_ENUM));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(GLGetError, WithoutContextStoresInvalidOperation)
{
    // With no current context the commands work on the shared null context. Its error code is
    // cleared here and again at the end, because the object outlives this test.
    __gl.context = &__glNullContext;
    __glNullContext.errorCode = 0;
    EXPECT_EQ(glGetError(), GLenum(0));
    // The call itself returns 0, yet it leaves the error in the null context, where only a direct
    // look at the field finds it.
    EXPECT_EQ(__glNullContext.errorCode, GLenum(GL_INVALID_OPERATION));
    GLint v = 5;
    glGetIntegerv(GL_MAX_LIGHTS, &v);
    // A query without a context must leave the caller's memory alone, and the string query gives
    // null.
    EXPECT_EQ(v, 5);
    EXPECT_EQ(glGetString(GL_VENDOR), nullptr);
    __glNullContext.errorCode = 0;
}

TEST(GLGetString, IdentificationStrings)
{
    StateContext ctx;
    EXPECT_STREQ(reinterpret_cast<const char *>(glGetString(GL_VENDOR)), "Korvane, Inc.");
    EXPECT_STREQ(reinterpret_cast<const char *>(glGetString(GL_VERSION)), "1.0-2");
    // No extensions means an empty string, not a null pointer, because callers usually search the
    // result straight away.
    const GLubyte *ext = glGetString(GL_EXTENSIONS);
    ASSERT_NE(ext, nullptr);
    EXPECT_EQ(ext[0], 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // An unknown name is reported both ways, by a null result and by GL_INVALID_ENUM.
    EXPECT_EQ(glGetString(0), nullptr);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_ENUM));
}

// ---------------------------------------------------------------------------
// Per-group queries.

TEST(GLGetGroup, TextureQueries)
{
    StateContext ctx;
    __glRenderContext *gc = ctx.gc;
    // This colour is held in the 0 to 1 range, unlike the environment colour below, which is held
    // scaled by 255.
    gc->texture2D.params.borderColor = {1.0f, 0.5f, 0.0f, 1.0f};
    gc->texture2D.params.minFilter = GL_LINEAR_MIPMAP_NEAREST;
    gc->texture2D.level[3].width = 16;
    GLint iv[4];
    // The integer read of a border colour uses the colour mapping, so 0.5 becomes 1073741250 and
    // is not rounded to 1.
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, iv);
    EXPECT_EQ(iv[0], 2147482500);
    EXPECT_EQ(iv[1], 1073741250);
    GLfloat fv[4];
    glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, fv);
    // An enumerant read as float is simply its number, with no scaling.
    EXPECT_EQ(fv[0], GLfloat(GL_LINEAR_MIPMAP_NEAREST));
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 3, GL_TEXTURE_WIDTH, iv);
    EXPECT_EQ(iv[0], 16);

    // The pairs of faults fix the order of the checks: target, then level, then name. A bad target
    // with level 11 gives GL_INVALID_ENUM, while level 11 with a bad name gives GL_INVALID_VALUE.
    // The largest texture is 1024 = 2^10 wide, so levels run from 0 to 10 and 11 is the first one
    // refused.
    struct Case {
        GLenum target;
        GLint level;
        GLenum pname, error;
    } cases[] = {
        {GL_TEXTURE_2D, 11, GL_TEXTURE_WIDTH, GL_INVALID_VALUE},
        {GL_TEXTURE_ENV, 11, GL_TEXTURE_WIDTH, GL_INVALID_ENUM}, // target first
        {GL_TEXTURE_2D, 11, GL_TEXTURE_ENV_MODE, GL_INVALID_VALUE},
        {GL_TEXTURE_1D, -1, GL_TEXTURE_WIDTH, GL_INVALID_VALUE},
        {GL_TEXTURE_1D, 0, GL_TEXTURE_ENV_MODE, GL_INVALID_ENUM},
    };
    for (const Case &c : cases) {
        // The marker 77 must survive each refused query.
        iv[0] = 77;
        glGetTexLevelParameteriv(c.target, c.level, c.pname, iv);
        EXPECT_EQ(glGetError(), c.error);
        EXPECT_EQ(iv[0], 77);
    }

    gc->state.texture.env.mode = GL_DECAL;
    gc->state.texture.env.color = {255.0f, 0.0f, 127.5f, 255.0f};
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, iv);
    EXPECT_EQ(iv[0], GL_DECAL);
    glGetTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, fv);
    EXPECT_FLOAT_EQ(fv[0], 1.0f);
    EXPECT_FLOAT_EQ(fv[2], 0.5f);

    gc->state.texture.t.eyePlaneEquation = {1.5f, -2.5f, 0.0f, 3.0f};
    GLdouble dv[4];
    glGetTexGendv(GL_T, GL_EYE_PLANE, dv);
    EXPECT_EQ(dv[1], -2.5);
    // This integer read truncates towards zero: 1.5 gives 1 and -2.5 gives -2. The general query
    // would round 1.5 to 2.
    glGetTexGeniv(GL_T, GL_EYE_PLANE, iv);
    EXPECT_EQ(iv[0], 1);
    EXPECT_EQ(iv[1], -2);
    // The coordinate names run from GL_S to GL_S + 3, so this one names no coordinate.
    glGetTexGeniv(GL_S + 7, GL_EYE_PLANE, iv);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_ENUM));
}

TEST(GLGetGroup, LightsMaterialsAndClipPlanes)
{
    StateContext ctx;
    __glLightState &ls = ctx.gc->state.light;
    // Light colours are held multiplied by 255, and the query divides the scale out again.
    ls.source[2].diffuse = {255.0f, 0.0f, 0.0f, 255.0f};
    ls.source[2].spotCutoff = 45.7f;
    GLfloat fv[4];
    glGetLightfv(GL_LIGHT2, GL_DIFFUSE, fv);
    EXPECT_FLOAT_EQ(fv[0], 1.0f);
    GLint iv[4];
    glGetLightiv(GL_LIGHT2, GL_SPOT_CUTOFF, iv);
    // The cutoff is truncated, so 45.7 reads as 45 and not as 46.
    EXPECT_EQ(iv[0], 45);
    // Eight lights are supported, 0 to 7, so this is the first name past the end.
    glGetLightfv(GL_LIGHT0 + 8, GL_DIFFUSE, fv);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_ENUM));

    // The query returns the three indexes in the order ambient, diffuse, specular, which puts the
    // specular 3 in iv[2].
    ls.back.ambientIndex = 1.0f;
    ls.back.diffuseIndex = 2.0f;
    ls.back.specularIndex = 3.0f;
    glGetMaterialiv(GL_BACK, GL_COLOR_INDEXES, iv);
    EXPECT_EQ(iv[0], 1);
    EXPECT_EQ(iv[2], 3);
    // GL_FRONT_AND_BACK is accepted when a material is set, but a query must name one face.
    glGetMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, fv);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_ENUM));

    // The query returns the plane as held here, in eye coordinates, without applying the current
    // matrix.
    ctx.gc->state.transform.eyeClipPlanes[5] = {0.0f, 1.0f, 0.0f, -2.0f};
    GLdouble eq[4];
    glGetClipPlane(GL_CLIP_PLANE5, eq);
    EXPECT_EQ(eq[3], -2.0);
    // Only planes 0 to 5 exist.
    glGetClipPlane(GL_CLIP_PLANE0 + 6, eq);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_ENUM));
}

TEST(GLGetGroup, EvaluatorMapsAndPixelMaps)
{
    StateContext ctx;
    const GLfloat points[6] = {1, 2, 3, 4, 5, 6};
    // Stride 3 and order 2 describe two control points of three floats each, which uses all six
    // values of the array.
    glMap1f(GL_MAP1_VERTEX_3, 0.0f, 2.0f, 3, 2, points);
    GLfloat coeff[8] = {};
    glGetMapfv(GL_MAP1_VERTEX_3, GL_COEFF, coeff);
    // The query copies order times components, 2 x 3 = 6 values, so coeff[5] is the last one
    // written and coeff[6] keeps its zero.
    EXPECT_EQ(coeff[5], 6.0f);
    EXPECT_EQ(coeff[6], 0.0f);
    GLint order = 0;
    glGetMapiv(GL_MAP1_VERTEX_3, GL_ORDER, &order);
    EXPECT_EQ(order, 2);
    GLdouble dom[2];
    glGetMapdv(GL_MAP1_VERTEX_3, GL_DOMAIN, dom);
    EXPECT_EQ(dom[1], 2.0);
    // GL_MAP2_VERTEX_4 directly follows GL_MAP2_VERTEX_3 and ends the list, so two past it is not
    // a map.
    glGetMapfv(GL_MAP2_VERTEX_3 + 1 + 1, GL_ORDER, coeff);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_ENUM));

    // Component maps such as this one hold floats, whereas the index map used below holds
    // integers. The table pointer has no element type, so the cast must match the kind of map.
    __glPixelMap &rr = ctx.gc->state.pixel.maps[GL_PIXEL_MAP_R_TO_R - GL_PIXEL_MAP_I_TO_I];
    static_cast<GLfloat *>(rr.table)[0] = 0.5f;
    GLushort us = 0;
    glGetPixelMapusv(GL_PIXEL_MAP_R_TO_R, &us);
    // 0.5 x 65535 = 32767.5, and the fraction is dropped.
    EXPECT_EQ(us, 32767);
    GLuint ui = 0;
    glGetPixelMapuiv(GL_PIXEL_MAP_R_TO_R, &ui);
    // Unsigned reads use twice the signed scale, so 0.5 gives 2147482500 here and 1073741250 in a
    // signed read.
    EXPECT_EQ(ui, 2147482500u);
    __glPixelMap &ii = ctx.gc->state.pixel.maps[0];
    static_cast<GLint *>(ii.table)[0] = 70000;
    glGetPixelMapusv(GL_PIXEL_MAP_I_TO_I, &us);
    // Index maps are not scaled, and a short read keeps the low 16 bits: 70000 - 65536 = 4464.
    EXPECT_EQ(us, GLushort(70000));
    GLfloat f = 0;
    glGetPixelMapfv(GL_PIXEL_MAP_I_TO_I, &f);
    EXPECT_EQ(f, 70000.0f);
    glGetPixelMapfv(GL_PIXEL_MAP_A_TO_A + 1, &f);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_ENUM));
}

TEST(GLGetGroup, PolygonStippleHonoursPackParameters)
{
    StateContext ctx;
    GLubyte *pattern = ctx.gc->state.polygonStipple.stipple;
    for (int k = 0; k < 128; k++) {
        // Because 7 is odd, the 128 values are all different modulo 256, so a misplaced byte shows
        // up in the comparison.
        pattern[k] = GLubyte(k * 7 + 1);
    }
    // The pattern is 32 rows of 32 bits, that is 4 bytes a row and 128 bytes in all.
    GLubyte out[128];
    std::memset(out, 0, sizeof out);
    glGetPolygonStipple(out);
    EXPECT_EQ(std::memcmp(out, pattern, 128), 0);

    // Least significant bit first reverses the bits of every byte.
    ctx.gc->state.pixel.packModes.lsbFirst = GL_TRUE;
    glGetPolygonStipple(out);
    // Byte 9 is 9 x 7 + 1 = 64 = 0x40, so its only set bit, bit 6, moves to bit 1 and the expected
    // value is 0x02.
    GLubyte b = pattern[9], rev = 0;
    for (int k = 0; k < 8; k++) {
        rev |= GLubyte(((b >> k) & 1) << (7 - k));
    }
    EXPECT_EQ(out[9], rev);

    // Skipped rows and an 8-byte alignment.
    ctx.gc->state.pixel.packModes.lsbFirst = GL_FALSE;
    ctx.gc->state.pixel.packModes.alignment = 8;
    ctx.gc->state.pixel.packModes.skipRows = 1;
    // Each 4-byte row is padded to 8 bytes, and the skipped row takes a slot in front of the 32
    // real ones.
    GLubyte big[8 * 33];
    std::memset(big, 0xAA, sizeof big);
    glGetPolygonStipple(big);
    // Row r starts at byte 8 x (r + 1), so row 0 is at 8 and row 1 at 16. The skipped row and the
    // padding after each row must keep the 0xAA fill.
    EXPECT_EQ(big[0], 0xAA);
    EXPECT_EQ(big[8], pattern[0]);
    EXPECT_EQ(big[8 + 3], pattern[3]);
    EXPECT_EQ(big[8 + 4], 0xAA);
    EXPECT_EQ(big[16], pattern[4]);
}

// ---------------------------------------------------------------------------
// A context given its initial state by the reset.

namespace {

// Owns a context prepared by the library's own reset. The fields describing the visual and its
// buffers are set before __glSoftResetContext, because the initial state depends on them: a
// double-buffered context starts with GL_BACK as its draw buffer.
struct ResetContext {
    __glRenderContext *gc;
    explicit ResetContext(bool doubleBuffer)
    {
        // The zeroed block is plain C memory, so it has to be returned with std::free and never
        // with delete.
        gc = static_cast<__glRenderContext *>(std::calloc(1, sizeof(__glRenderContext)));
        gc->dispatch = &__glImmedTable;
        gc->modes.rgbMode = GL_TRUE;
        gc->modes.doubleBufferMode = doubleBuffer;
        gc->modes.haveDepthBuffer = GL_TRUE;
        gc->frontBuffer = &gc->front;
        gc->backBuffer = &gc->back;
        gc->front.redScale = gc->front.greenScale = gc->front.blueScale = gc->front.alphaScale = 255.0f;
        // The reciprocals have to agree with the scales above, or colours would not read back as
        // they were set.
        gc->front.oneOverRedScale = gc->front.oneOverGreenScale = 1.0f / 255.0f;
        gc->front.oneOverBlueScale = gc->front.oneOverAlphaScale = 1.0f / 255.0f;
        gc->depthBuffer.scale = 4294965000u;
        // Four bytes per depth value is what makes GL_DEPTH_BITS answer 32.
        gc->depthBuffer.header.elementSize = 4;
        gc->drawableWidth = gc->drawableHeight = 64;
        __glCreateDirtyState(gc);
        __glSoftResetContext(gc);
        __gl.context = gc;
    }
    ~ResetContext()
    {
        // The current pointer is moved away first, so that it never points to freed memory. The
        // parts held by the context are released next and the block itself last.
        __gl.context = &__glNullContext;
        __glFreeAttributeState(gc);
        __glFreeListState(gc);
        __glFreePixelState(gc);
        __glFreeAlphaTest(gc);
        __glFreeDirtyState(gc);
        __glFreeEvaluatorState(gc);
        std::free(gc);
    }
};

} // namespace

// Integer reads of reals set through the commands round to the nearest
// integer, whatever the sign.
TEST(GLGetAfterReset, IntegerReadsOfRealsRoundToTheNearest)
{
    ResetContext ctx(false);
    struct Case {
        GLfloat set;
        GLint expected;
    } cases[] = {{-1.0f, -1}, {-2.0f, -2}, {-2.6f, -3}, {-0.4f, 0}, {2.5f, 3}, {7.0f, 7}, {7.49f, 7}, {0.0f, 0}};
    for (const Case &c : cases) {
        // The fog start may be any real number, so negative values can be set through the command
        // itself.
        glFogf(GL_FOG_START, c.set);
        GLint v = 12345;
        glGetIntegerv(GL_FOG_START, &v);
        EXPECT_EQ(v, c.expected) << "fog start " << c.set;
        GLfloat f = 0.0f;
        glGetFloatv(GL_FOG_START, &f);
        // The exact value comes back as float, which shows that the rounding happens at the read
        // and not when the value is stored.
        EXPECT_EQ(f, c.set);
    }
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // glOrtho(0, 2, 0, 4, -1, 1): 1, 0.5, -1 on the diagonal, a translation
    // of -1, -1, 0.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glOrtho(0.0, 2.0, 0.0, 4.0, -1.0, 1.0);
    GLint m[16];
    glGetIntegerv(GL_MODELVIEW_MATRIX, m);
    // The elements are in column order. The y scale of 0.5 in element 5 rounds up to 1, and the
    // translation is in elements 12 to 14.
    const GLint expected[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1};
    for (int k = 0; k < 16; k++) {
        EXPECT_EQ(m[k], expected[k]) << "element " << k;
    }
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(GLGetAfterReset, FreshContextAnswersItsInitialState)
{
    // Both kinds of visual are tried because the initial draw buffer differs between them.
    for (bool db : {true, false}) {
        ResetContext ctx(db);
        GLint v[4] = {};
        glGetIntegerv(GL_DRAW_BUFFER, v);
        EXPECT_EQ(v[0], db ? GL_BACK : GL_FRONT);
        glGetIntegerv(GL_STENCIL_VALUE_MASK, v);
        EXPECT_EQ(v[0], 255);
        glGetIntegerv(GL_STENCIL_WRITEMASK, v);
        EXPECT_EQ(v[0], 255);
        glGetIntegerv(GL_MAX_VIEWPORT_DIMS, v);
        EXPECT_EQ(v[0], 2048);
        EXPECT_EQ(v[1], 2048);
        glGetIntegerv(GL_ATTRIB_STACK_DEPTH, v);
        EXPECT_EQ(v[0], 0);
        glGetIntegerv(GL_DEPTH_BITS, v);
        EXPECT_EQ(v[0], 32);
        // Zero means that no display list is being built.
        glGetIntegerv(GL_LIST_INDEX, v);
        EXPECT_EQ(v[0], 0);
        glGetIntegerv(GL_FOG_HINT, v);
        EXPECT_EQ(v[0], GL_DONT_CARE);
        GLfloat f[4];
        glGetFloatv(GL_CURRENT_COLOR, f);
        EXPECT_EQ(f[0], 1.0f);
        EXPECT_EQ(f[3], 1.0f);
        glGetFloatv(GL_DEPTH_CLEAR_VALUE, f);
        EXPECT_EQ(f[0], 1.0f);
        EXPECT_STREQ(reinterpret_cast<const char *>(glGetString(GL_EXTENSIONS)), "");
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

// Each state command must choose the span procedures again before it returns, which is why the
// entry is examined without drawing anything in between.
TEST(GLGetAfterReset, StateCommandsRevalidateThroughTheRealPickers)
{
    ResetContext ctx(true);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_NEVER, 0.5f);
    EXPECT_TRUE(__GL_IS_NOP(ctx.gc->procs.spanEntry)); // nothing can pass
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glAlphaFunc(GL_ALWAYS, 0.0f);
    EXPECT_FALSE(__GL_IS_NOP(ctx.gc->procs.spanEntry));
    // Restoring the saved state must run the pickers too. Otherwise the state would say GL_NEVER
    // while the chain still let fragments through.
    glPopAttrib();
    EXPECT_TRUE(__GL_IS_NOP(ctx.gc->procs.spanEntry));
    GLfloat ref = 0;
    glGetFloatv(GL_ALPHA_TEST_REF, &ref);
    // The reference is the pushed 0.5, not the 0.0 given after the push.
    EXPECT_EQ(ref, 0.5f);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
