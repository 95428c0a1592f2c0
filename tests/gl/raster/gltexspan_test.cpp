// The textured colour stage samples whole spans inline for the common
// textures (one level, no border): every stored colour must equal, bit for
// bit, what the texture fragment procedure gives for the same s/q and t/q.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "RasterTestContext.h"

namespace {

// Holds the colours of one span in the order the store procedure receives them. The test clears it
// before each span, draws with capture installed as the store, then walks the same pixels again
// and compares entry by entry.
std::vector<__glColor> stored;

void capture(__glColorBuffer *, const __glFragment *frag)
{
    stored.push_back(frag->color);
}

// One texture set-up: components goes to glTexImage2D as the internal format, filter serves both
// minification and magnification, and the wrap modes are set separately for s and t.
struct Case {
    GLint components;
    GLenum format;
    GLenum filter;
    GLenum env;
    GLenum wrapS, wrapT;
};

// Compares the raw bytes, so even a last-bit rounding difference fails, and 0.0 and -0.0 count as
// different.
bool sameBits(const __glColor &a, const __glColor &b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(GLTextureSpans, InlineSamplingMatchesTheFragmentProcedure)
{
    const Case cases[] = {
        {3, GL_RGB, GL_LINEAR, GL_MODULATE, GL_REPEAT, GL_REPEAT},
        {3, GL_RGB, GL_LINEAR, GL_DECAL, GL_CLAMP, GL_REPEAT},
        {3, GL_RGB, GL_NEAREST, GL_MODULATE, GL_REPEAT, GL_CLAMP},
        {4, GL_RGBA, GL_LINEAR, GL_MODULATE, GL_CLAMP, GL_CLAMP},
        {4, GL_RGBA, GL_NEAREST, GL_DECAL, GL_REPEAT, GL_REPEAT},
        {4, GL_RGBA, GL_LINEAR, GL_DECAL, GL_REPEAT, GL_REPEAT},
        {1, GL_LUMINANCE, GL_LINEAR, GL_BLEND, GL_REPEAT, GL_REPEAT},
        {1, GL_LUMINANCE, GL_NEAREST, GL_MODULATE, GL_CLAMP, GL_REPEAT},
        {2, GL_LUMINANCE_ALPHA, GL_LINEAR, GL_MODULATE, GL_REPEAT, GL_CLAMP},
        {2, GL_LUMINANCE_ALPHA, GL_NEAREST, GL_BLEND, GL_CLAMP, GL_CLAMP},
        // Decal of luminance leaves the colour alone: the procedures draw it.
        {1, GL_LUMINANCE, GL_LINEAR, GL_DECAL, GL_REPEAT, GL_REPEAT},
    };
    // The fixed seed gives the same texels on every run, so a failure can be repeated.
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> byte(0, 255);
    // Sized for four bytes a texel; formats with fewer components read only the front part. A row
    // of 16 texels is a multiple of 4 bytes in every format used, so the default unpack alignment
    // adds no padding.
    std::vector<GLubyte> image(16 * 8 * 4);
    for (GLubyte &b : image) {
        b = GLubyte(byte(rng));
    }
    const GLfloat border[4] = {0.25f, 0.5f, 0.75f, 0.4f};
    const GLfloat envColor[4] = {0.9f, 0.1f, 0.3f, 1.0f};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "components " << c.components << " filter 0x" << std::hex << c.filter
                                        << " env 0x" << c.env << " wrap 0x" << c.wrapS << "/0x" << c.wrapT);
        __glRenderContext *gc = raster_test::makeCurrentContext(32, 8);
        glTexImage2D(GL_TEXTURE_2D, 0, c.components, 16, 8, 0, c.format, GL_UNSIGNED_BYTE, image.data());
        // The initial minification filter needs mipmaps, and with level 0 alone the texture would
        // be incomplete. Using one filter for both cases also makes the choice between them
        // irrelevant.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(c.filter));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLint(c.filter));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLint(c.wrapS));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLint(c.wrapT));
        glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GLint(c.env));
        glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, envColor);
        glEnable(GL_TEXTURE_2D);
        gc->procs.pickAllProcs(gc);
        // The reference loop calls this procedure directly, so it must be the one the context
        // picked for this state.
        ASSERT_EQ(gc->procs.textureFragmentProc, __glFastTextureFragment);
        gc->front.store = capture;

        // Affine (q steps by 0) and projective spans, starting left of and
        // running past both ends of the texture; plain and under a mask
        // word (every third pixel left out).
        for (int pass = 0; pass < 4; pass++) {
            // Passes 0 and 2 are affine, 1 and 3 projective; the last two also use the mask. In
            // pass 0, s/q runs from -0.6 / 0.8 = -0.75 to about 1.82 at pixel 29.
            const GLfloat dq = pass % 2 ? 0.037f : 0.0f;
            const bool stippled = pass >= 2;
            __glShade sh{};
            sh.smooth = GL_TRUE;
            sh.textureOn = GL_TRUE;
            sh.drdx = 3.5f;
            sh.dgdx = -2.25f;
            sh.dbdx = 1.0f;
            sh.dadx = -0.5f;
            sh.dsdx = 0.071f;
            sh.dtdx = -0.043f;
            sh.dqdx = dq;
            __glFragment f{};
            f.x = 0;
            f.y = 3;
            f.color = __glColor{40.0f, 200.0f, 120.0f, 230.0f};
            f.s = -0.6f;
            f.t = 1.3f;
            f.q = 0.8f;
            const GLint w = 30;
            GLuint mask[__GL_MAX_SPAN_MASK_WORDS] = {};
            for (GLint i = 0; i < w; i++) {
                if (i % 3 != 1) {
                    // A set bit means the pixel is drawn; pixels 1, 4, ... 28 stay clear.
                    mask[__GL_SPAN_MASK_WORD(i)] |= __GL_SPAN_MASK_BIT(i);
                }
            }
            auto drawn = [&](GLint i) { return !stippled || i % 3 != 1; };
            stored.clear();
            if (stippled) {
                __glStippleSlowSpan(&gc->front, &f, &sh, w, mask);
            } else {
                __glSlowSpan(&gc->front, &f, &sh, w);
            }
            // Of 30 pixels the mask drops 10, leaving 20. A wrong count must stop the test here,
            // since the loop below indexes stored without a bounds check.
            ASSERT_EQ(stored.size(), size_t(stippled ? 20 : w));
            size_t next = 0;

            // The reference starts from f after the span was drawn, so it relies on the span
            // procedure leaving f unchanged.
            GLfloat s = f.s, t = f.t, q = f.q;
            __glColor color = f.color;
            for (GLint i = 0; i < w; i++) {
                const bool draw = drawn(i);
                __glFragment one{};
                one.x = i;
                one.y = f.y;
                one.color = color;
                // The reciprocal is taken in double and then narrowed to float; dividing s and t
                // by q directly could round differently and break the bitwise match.
                const GLfloat r = GLfloat(1.0 / double(q));
                __glFastTextureFragment(gc, &one, s * r, t * r, 0.0f);
                if (draw) {
                    const __glColor &got = stored[next++];
                    EXPECT_TRUE(sameBits(got, one.color))
                        << "pixel " << i << ": " << got.r << " " << got.g << " " << got.b << " " << got.a << " against "
                        << one.color.r << " " << one.color.g << " " << one.color.b << " " << one.color.a;
                }
                // Values advance by repeated addition, for masked pixels too. Computing s + i *
                // dsdx would accumulate different rounding, and skipping undrawn pixels would
                // shift all later ones.
                s += sh.dsdx;
                t += sh.dtdx;
                q += sh.dqdx;
                color.r += sh.drdx;
                color.g += sh.dgdx;
                color.b += sh.dbdx;
                color.a += sh.dadx;
            }
        }
        gc->front.store = raster_test::store;
    }
    raster_test::releaseCurrentContext();
}

} // namespace
