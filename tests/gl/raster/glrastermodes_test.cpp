// Point sizes, line widths and stipple factors, the alpha-test stage, the
// anti-aliased index and fog, on a context without a window.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "VertexTestContext.h"

namespace {

// Each test issues ordinary gl calls and then reads the outcome straight from gc, without drawing
// to a window. That only works while gc is the context those calls act on, so it is made current
// before each test and released after it.
class GLRasterModes : public ::testing::Test {
protected:
    void SetUp() override { gc = vertex_test::makeCurrentContext(); }
    void TearDown() override { vertex_test::releaseCurrentContext(); }
    __glRenderContext *gc = nullptr;
};

// What the alpha stage hands on.
struct AlphaResult {
    int plain = 0, masked = 0;
    // One bit per fragment of the span, the first fragment in the top bit.
    GLuint mask = 0;
};
// The recorders are called through plain function pointers with no argument for user data, so
// their results go into this global. Reset it before each span, or the counts add up across
// checks.
AlphaResult alphaResult;

void recordPlain(__glColorBuffer *, __glFragment *, __glShade *, GLint)
{
    alphaResult.plain++;
}

// Only the first mask word is kept, which is enough for spans of at most 32 fragments; the ones
// here have 3 or 4.
void recordMasked(__glColorBuffer *, __glFragment *, __glShade *, GLint, GLuint *mask)
{
    alphaResult.masked++;
    alphaResult.mask = mask[0];
}

} // namespace

TEST_F(GLRasterModes, SizesAndWidthsRound)
{
    struct Case {
        GLfloat in;
        GLint aliased;
        // Smooth sizes land on eighths between 0.875 and 10: 2.4 * 8 = 19.2 gives 19/8 = 2.375,
        // and 2.49 * 8 = 19.92 gives 20/8 = 2.5. Aliased sizes are whole numbers of at least 1,
        // and 1e30 saturates at the largest GLint.
        GLfloat smooth;
    } cases[] = {{0.5f, 1, 0.875f}, {1.0f, 1, 1.0f},  {2.4f, 2, 2.375f},         {12.0f, 12, 10.0f},
                 {0.6f, 1, 0.875f}, {2.49f, 2, 2.5f}, {1e30f, 2147483647, 10.0f}};
    for (const Case &c : cases) {
        glPointSize(c.in);
        EXPECT_EQ(gc->state.point.aliasedSize, c.aliased) << c.in;
        EXPECT_EQ(gc->state.point.smoothSize, c.smooth) << c.in;
        glLineWidth(c.in);
        EXPECT_EQ(gc->state.line.aliasedWidth, c.aliased) << c.in;
        EXPECT_EQ(gc->state.line.smoothWidth, c.smooth) << c.in;
    }
    // NaN compares false with everything, so a plain "size <= 0" test would let it through.
    for (GLfloat bad : {0.0f, -1.0f, std::numeric_limits<GLfloat>::quiet_NaN()}) {
        glPointSize(bad);
        EXPECT_EQ(glGetError(), GLenum(GL_INVALID_VALUE)) << bad;
        glLineWidth(bad);
        EXPECT_EQ(glGetError(), GLenum(GL_INVALID_VALUE)) << bad;
    }
    // A factor of 0 is raised to 1, while the pattern is stored unchanged.
    glLineStipple(0, 0xF0F0);
    EXPECT_EQ(gc->state.line.stippleFactor, 1);
    EXPECT_EQ(gc->state.line.stipple, 0xF0F0);
}

TEST_F(GLRasterModes, AlphaStageKeepsTheFraction)
{
    // The alpha table has one entry for each value from 0 to maxAlpha, so 255 gives 256 entries.
    gc->front.maxAlpha = 255;
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_LESS, 0.5f); // ref 127
    ASSERT_EQ(gc->front.alphaTestTableSize, 256);
    // The recorders go in after glAlphaFunc, and again after each later call to it, so that a new
    // choice of procs cannot leave another stage in their place.
    gc->procs.spanAfterAlpha = recordPlain;
    gc->procs.stippledSpanAfterAlpha = recordMasked;

    __glFragment frag{};
    __glShade sh{};
    frag.color.a = 126.0f;
    // Looked up by whole part, the alphas are 126, 126, 127 and 127. Two are below 127, which sets
    // the top two mask bits, 0xC0000000. A step cut to a whole number would be 0 and all four
    // would pass.
    sh.dadx = 0.5f; // 126, 126.5, 127, 127.5
    alphaResult = {};
    __glAlphaTestSpan(&gc->front, &frag, &sh, 4);
    EXPECT_EQ(alphaResult.masked, 1);
    EXPECT_EQ(alphaResult.mask, 0xC0000000u);

    // Alpha running past the top stays at the maximum.
    frag.color.a = 250.0f;
    // The alphas run 250, 350, 450. The last two must be held at 255, or they would index past the
    // 256 entries; held, they equal the reference, so the mask is 0x60000000.
    sh.dadx = 100.0f;
    glAlphaFunc(GL_EQUAL, 1.0f);
    gc->procs.spanAfterAlpha = recordPlain;
    gc->procs.stippledSpanAfterAlpha = recordMasked;
    alphaResult = {};
    __glAlphaTestSpan(&gc->front, &frag, &sh, 3);
    EXPECT_EQ(alphaResult.mask, 0x60000000u);

    // All pass: the plain next stage; none: nothing.
    glAlphaFunc(GL_GEQUAL, 0.0f);
    gc->procs.spanAfterAlpha = recordPlain;
    alphaResult = {};
    __glAlphaTestSpan(&gc->front, &frag, &sh, 3);
    EXPECT_EQ(alphaResult.plain, 1);
    glAlphaFunc(GL_LESS, 0.0f);
    gc->procs.spanAfterAlpha = recordPlain;
    gc->procs.stippledSpanAfterAlpha = recordMasked;
    alphaResult = {};
    __glAlphaTestSpan(&gc->front, &frag, &sh, 3);
    EXPECT_EQ(alphaResult.plain + alphaResult.masked, 0);

    // The table follows a change of the buffer's maximum alpha.
    gc->front.maxAlpha = 1;
    // Repicking the procs is what makes the new maximum count here: alphas 0 and 1 need two
    // entries.
    gc->procs.pickAllProcs(gc);
    EXPECT_EQ(gc->front.alphaTestTableSize, 2);
}

TEST_F(GLRasterModes, AntiAliasIndexAndFog)
{
    // The low four bits of the index carry the coverage: 0.75 * 15 = 11.25 gives 11, and 32 + 11 =
    // 43. Below, 47.9 loses its low bits and becomes 32, and a NaN index counts as 0.
    EXPECT_EQ(__glBuildAntiAliasIndex(gc, 32.0f, 0.75f), 43.0f);
    EXPECT_EQ(__glBuildAntiAliasIndex(gc, 47.9f, 0.0f), 32.0f);
    EXPECT_EQ(__glBuildAntiAliasIndex(gc, std::numeric_limits<GLfloat>::quiet_NaN(), 1.0f), 15.0f);

    // Fog factors by mode; the distance is |eye z|.
    struct Case {
        GLenum mode;
        // The vertex factor is not clamped: (10 - 20) / (10 - 2) = -1.25. Equal start and end give
        // 0 instead of a division by zero.
        GLfloat density, start, end, z, f;
    } cases[] = {
        {GL_LINEAR, 1, 0, 10, -5, 0.5f}, {GL_LINEAR, 1, 0, 10, 5, 0.5f},
        {GL_LINEAR, 1, 3, 3, -1, 0.0f},  {GL_LINEAR, 1, 2, 10, -20, -1.25f},
        {GL_EXP, 0, 0, 1, -7, 1.0f},     {GL_EXP2, 0.5f, 0, 1, -2, GLfloat(std::exp(-1.0))},
    };
    for (const Case &c : cases) {
        glFogi(GL_FOG_MODE, GLint(c.mode));
        glFogf(GL_FOG_DENSITY, c.density);
        glFogf(GL_FOG_START, c.start);
        glFogf(GL_FOG_END, c.end);
        __glVertexRecord v{};
        v.eyeCoord.z = c.z;
        EXPECT_NEAR(__glFogVertex(gc, &v), c.f, 1e-6f) << c.mode << " " << c.z;
    }
    // Application: clamped factor, colour scaled, colour-index offset.
    const GLfloat white[4] = {1, 1, 1, 1};
    glFogfv(GL_FOG_COLOR, white);
    EXPECT_EQ(gc->state.fog.color.r, 255.0f);
    __glFragment frag{};
    frag.color = {255, 0, 0, 255};
    // The factor -3 is clamped to 0, so the fragment takes the whole fog colour. Unclamped, green
    // would come to 4 * 255 = 1020.
    __glFogFragmentFast(gc, &frag, -3.0f);
    EXPECT_EQ(frag.color.g, 255.0f);
    EXPECT_EQ(frag.color.a, 255.0f);
    gc->modes.rgbMode = GL_FALSE;
    gc->modes.colorIndexMode = GL_TRUE;
    glFogf(GL_FOG_INDEX, 8);
    frag.color.r = 16;
    // Index fog adds the unfogged share of the fog index: 16 + (1 - 0.25) * 8 = 22.
    __glFogFragmentFast(gc, &frag, 0.25f);
    EXPECT_EQ(frag.color.r, 22.0f);
    EXPECT_EQ(__glFogfv_size(GL_FOG_COLOR), 4);
    EXPECT_EQ(__glFogiv_size(GL_FOG_END), 1);
    // A name that is no fog parameter gives the negated GL_INVALID_ENUM, 0x500, in place of a
    // count.
    EXPECT_EQ(__glFogfv_size(GL_FOG_HINT), -0x500);
}

TEST_F(GLRasterModes, PolygonCommandsTrace)
{
    // The trace flag is global and makes the commands print to stdout, so it is cleared again
    // before the test ends.
    __gl_flg_debug = 1;
    testing::internal::CaptureStdout();
    glCullFace(GL_FRONT_AND_BACK);
    glCullFace(GL_FRONT);
    glFrontFace(GL_CW);
    // FRONT_AND_BACK is traced as two commands, one for each face.
    glPolygonMode(GL_FRONT_AND_BACK, GL_POINT);
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glLineStipple(1, 0);
    std::string out = testing::internal::GetCapturedStdout();
    __gl_flg_debug = 0;
    EXPECT_EQ(out, "glCullFace(FRONT);\nglFrontFace(GL_CW);\nglPolygonMode(GL_FRONT, GL_POINT);\n"
                   "glPolygonMode(GL_BACK, GL_POINT);\nFLGSET_FOG_MODE;\nglLineStipple(?);\n");
    EXPECT_EQ(gc->state.polygon.backMode, GLenum(GL_POINT));
}
