// Colour scaling and clamping helpers, the current-colour and index procs,
// and the mask-word layout of stippled spans.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "VertexTestContext.h"

namespace {

// Each test gets a context from SetUp, alters scales, modes or enables on it, and then either
// calls a helper directly or goes through the GL entry points. The tests that check a picked proc
// write their state first and call pickAllProcs afterwards, because the choice depends on that
// state.
class GLColor : public ::testing::Test {
protected:
    void SetUp() override { gc = vertex_test::makeCurrentContext(); }
    void TearDown() override { vertex_test::releaseCurrentContext(); }
    void setScales(GLfloat r, GLfloat g, GLfloat b, GLfloat a)
    {
        __glColorBuffer &f = gc->front;
        f.redScale = r;
        f.greenScale = g;
        f.blueScale = b;
        f.alphaScale = a;
        // The reciprocals are stored separately, so they must change together with the scales or a
        // scale and unscale pair stops cancelling. No scale may be zero here.
        f.oneOverRedScale = 1.0f / r;
        f.oneOverGreenScale = 1.0f / g;
        f.oneOverBlueScale = 1.0f / b;
        f.oneOverAlphaScale = 1.0f / a;
    }
    __glRenderContext *gc = nullptr;
};

} // namespace

TEST_F(GLColor, IntegerRuleAndScaling)
{
    const GLint big[4] = {2147483647, 2147483647, 2147483647, 2147483647};
    __glColor c;
    // The integer mapping is not exact in float: the largest GLint lands just above 1.0, so the
    // plain scaling gives about 255.00014. Only the clamping variant below brings it back to
    // exactly 255.
    __glScaleColori(gc, &c, big);
    EXPECT_GT(c.r, 255.0f);
    EXPECT_NEAR(c.r, 255.00014f, 1e-4);
    __glClampAndScaleColori(gc, &c, big);
    EXPECT_EQ(c.r, 255.0f);
    EXPECT_EQ(c.a, 255.0f);

    GLfloat unit[4];
    __glClampColori(gc, reinterpret_cast<__glColor *>(unit), big);
    EXPECT_EQ(unit[0], 1.0f);
    const GLint zero[4] = {0, 0, 0, -2147483647 - 1};
    // Zero does not map to 0.0 but to about 1/(2^32 - 1), since the integer range has no exact
    // middle. The most negative value ends at 0.0 after the clamp.
    __glClampColori(gc, &c, zero);
    EXPECT_NEAR(c.r, 2.33e-10f, 1e-12);
    EXPECT_EQ(c.a, 0.0f);
}

TEST_F(GLColor, FloatClamping)
{
    setScales(255, 255, 255, 1);
    const GLfloat in[4] = {-0.5f, 0.5f, 1.5f, 1.0f};
    __glColor c;
    __glClampAndScaleColorf(gc, &c, in);
    EXPECT_EQ(c.r, 0.0f);
    EXPECT_EQ(c.g, 127.5f);
    EXPECT_EQ(c.b, 255.0f);
    EXPECT_EQ(c.a, 1.0f);
    __glClampColorf(gc, &c, in);
    EXPECT_EQ(c.r, 0.0f);
    EXPECT_EQ(c.g, 0.5f);
    EXPECT_EQ(c.b, 1.0f);
    EXPECT_EQ(c.a, 1.0f);

    __glColor buf = {-1.0f, 300.0f, 100.0f, 0.5f};
    // Source and destination are the same object, so the helper has to work in place. The limits
    // are in scaled units: 300 drops to 255, while 100 stays.
    __glClampRGBColor(gc, &buf, &buf);
    EXPECT_EQ(buf.r, 0.0f);
    EXPECT_EQ(buf.g, 255.0f);
    EXPECT_EQ(buf.b, 100.0f);
    EXPECT_EQ(buf.a, 0.5f);
}

TEST_F(GLColor, UnscalingRoundTrips)
{
    setScales(1, 1, 1, 1);
    const __glColor one = {1.0f, 0.0f, -1.0f, 0.5f};
    GLint i[4];
    __glUnScaleColori(gc, i, &one);
    EXPECT_EQ(i[0], 2147482500);
    EXPECT_EQ(i[1], 0);
    EXPECT_EQ(i[2], -2147482500);
    const __glColor huge = {1e10f, -1e10f, 0.0f, 0.0f};
    __glUnScaleColori(gc, i, &huge);
    EXPECT_EQ(i[0], 2147483647) << "saturates instead of overflowing";
    EXPECT_EQ(i[1], -2147483647 - 1);

    setScales(255, 31, 63, 255);
    const GLfloat given[4] = {0.3f, 0.7f, 0.1f, 0.9f};
    __glColor scaled;
    __glScaleColorf(gc, &scaled, given);
    GLfloat back[4];
    __glUnScaleColorf(gc, back, &scaled);
    // Multiplying by a rounded reciprocal such as 1/31 can miss by a few units in the last place,
    // hence the tolerant comparison.
    for (int k = 0; k < 4; k++) {
        EXPECT_FLOAT_EQ(back[k], given[k]) << k;
    }
}

TEST_F(GLColor, IndexWrapsIntoTheIndexRange)
{
    gc->modes.rgbMode = GL_FALSE;
    gc->modes.colorIndexMode = GL_TRUE;
    gc->front.indexMask = 0xff;
    gc->procs.pickAllProcs(gc);
    ASSERT_EQ(gc->procs.changeMaterialColor, __glUpdateIndex);
    struct Case {
        GLfloat in, out;
    };
    // Only the integer part is masked and the fraction survives. For -1.5 the floor is -2, which
    // masks to 254, and the remaining 0.5 gives 254.5. The 1e20 case leaves the index at 0, so the
    // -1.5 calls that follow start with a real change.
    for (const Case &c : {Case{3.5f, 3.5f}, Case{256.25f, 0.25f}, Case{511.0f, 255.0f}, Case{-1.5f, 254.5f},
                          Case{1e20f, GLfloat(GLuint(std::fmod(1e20, 4294967296.0)) & 0xff)}}) {
        glIndexf(c.in);
        EXPECT_EQ(gc->state.current.currentColor.r, c.out) << c.in;
    }
    gc->dirty->word[7] = 0;
    glIndexf(-1.5f);
    // The repeat must not clear the bit set by the first call.
    glIndexf(-1.5f);
    EXPECT_TRUE(gc->dirty->word[7] & 0x200);
    gc->dirty->word[7] = 0;
    glIndexf(-1.5f);
    EXPECT_FALSE(gc->dirty->word[7] & 0x200) << "an unchanged index marks nothing";
}

TEST_F(GLColor, LitColourIsNotClamped)
{
    gc->state.enables.lighting = GL_TRUE;
    gc->procs.pickAllProcs(gc);
    ASSERT_EQ(gc->procs.changeMaterialColor, __glUpdateColorLit);
    glColor4f(2.0f, -1.0f, 0.5f, 1.0f);
    const __glColor &cur = gc->state.current.currentColor;
    EXPECT_EQ(cur.r, 510.0f);
    EXPECT_EQ(cur.g, -255.0f);
    EXPECT_EQ(cur.b, 127.5f);
}

// Without lighting each channel is limited to [0, 1] and scaled; a channel
// in between is the float nearest to its product with the scale (the
// product in double rounded once).  glColor and the update proc agree.
TEST_F(GLColor, UnlitColourClampsAndScales)
{
    setScales(255, 31, 63, 1);
    gc->procs.pickAllProcs(gc);
    ASSERT_EQ(gc->procs.changeMaterialColor, __glUpdateColorUnlit);
    const GLfloat scales[4] = {255, 31, 63, 1};
    const GLfloat nan = std::nanf(""), inf = INFINITY;
    // The rows mix signed zero, NaN, infinities and denormals. Arithmetic that flushes denormals
    // to zero would fail on 1e-45f and 3e-39f, whose alpha scale is 1.
    const GLfloat in[][4] = {
        {0.0f, 1.0f, 0.5f, 1.0f}, {-0.0f, 2.0f, -3.0f, 0.999999f},        {nan, inf, -inf, 1e-45f},
        {0.1f, 0.2f, 0.3f, 0.7f}, {1.0f / 3, 0.99999994f, 1e-38f, 0.25f}, {0.123456789f, 0.87654321f, 5.5e-3f, 3e-39f},
    };
    const __glColor &cur = gc->state.current.currentColor;
    auto expected = [&](GLfloat v, int k) {
        // Written as a negated comparison so that NaN takes this branch along with negatives and
        // both zeros.
        if (!(v > 0.0f)) {
            return 0.0f;
        }
        return v >= 1.0f ? scales[k] : GLfloat(double(v) * scales[k]);
    };
    unsigned seed = 12345;
    for (int n = 0; n < 2000; n++) {
        GLfloat c[4];
        if (n < int(sizeof in / sizeof in[0])) {
            std::copy(in[n], in[n] + 4, c);
        } else {
            for (GLfloat &v : c) {
                seed = seed * 1103515245u + 12345u;
                // The top 24 bits fit a float exactly, so the quotient is exact and lies in [0,
                // 1). The fixed seed makes failures repeatable.
                v = GLfloat(seed >> 8) / GLfloat(1u << 24);
            }
        }
        glColor4f(c[0], c[1], c[2], c[3]);
        // Copied because cur refers to the live current colour, which is overwritten before the
        // second comparison.
        const GLfloat got[4] = {cur.r, cur.g, cur.b, cur.a};
        for (int k = 0; k < 4; k++) {
            EXPECT_EQ(got[k], expected(c[k], k)) << "case " << n << " channel " << k << " value " << c[k];
            // EXPECT_EQ treats -0.0 and 0.0 as equal, so the sign needs its own check.
            EXPECT_FALSE(std::signbit(got[k])) << "case " << n;
        }
        // The update proc gives the same from the user colour.
        gc->state.current.currentColor = __glColor{-1, -1, -1, -1};
        // Clamped results are never negative, so a channel the proc failed to write would still
        // show -1.
        gc->procs.changeMaterialColor(gc);
        EXPECT_EQ(cur.r, got[0]);
        EXPECT_EQ(cur.g, got[1]);
        EXPECT_EQ(cur.b, got[2]);
        EXPECT_EQ(cur.a, got[3]);
    }
    // Only a change marks the colour dirty.
    glColor4f(0.5f, 0.5f, 0.5f, 0.5f);
    gc->dirty->word[7] = 0;
    glColor4f(0.5f, 0.5f, 0.5f, 0.5f);
    EXPECT_FALSE(gc->dirty->word[7] & 0x100);
    // One differing channel is enough to set the bit.
    glColor4f(0.5f, 0.5f, 0.25f, 0.5f);
    EXPECT_TRUE(gc->dirty->word[7] & 0x100);
}

TEST_F(GLColor, SpanMaskWords)
{
    // A 33-pixel span: pixel 32 is the most significant bit of word 1.
    GLuint mask[2] = {0, 0};
    for (int j = 0; j < 33; j++) {
        mask[__GL_SPAN_MASK_WORD(j)] |= __GL_SPAN_MASK_BIT(j);
    }
    EXPECT_EQ(mask[0], 0xffffffffu);
    EXPECT_EQ(mask[1], 0x80000000u);
    EXPECT_EQ(__GL_SPAN_MASK_BIT(0), 0x80000000u);
    // At 32 pixels a word, 64 words cover a span of 2048 pixels.
    EXPECT_EQ(__GL_MAX_SPAN_MASK_WORDS, 64);
}
