// The GX back end's pixel formats: what a store, a fetch and a clear put
// into the screen byte of a window pixel.
#include "GxServer.h"

#include <cmath>

#include "XTestWindow.h"
#include "framestore.h"
#include "glxcontext.h"

using gxtest::DirectWindow;
using gxtest::screenPixels;
using xtest::DisplayPtr;

namespace {

__glRenderContext *current()
{
    return &__glX->gc;
}

// The screen byte of window pixel (wx, wy) (y upwards) of a window at
// (left, top) of height h.
unsigned char screenByte(Display *dpy, int left, int top, int h, int wx, int wy)
{
    // Image rows run from the top, so the flip puts wy 0 of an 8-row window at top 600 on screen
    // row 607.
    return screenPixels(dpy, left + wx, top + h - 1 - wy, 1, 1)[0];
}

// Calls the front buffer's own store procedure, so no rasterizing or per-fragment test comes
// between the colour and the pixel. Colours are in buffer units (red 0 to 7 in an RGB window), not
// 0 to 1, and window coordinates must be shifted by the context's offsets first.
void store(GLint wx, GLint wy, __glColor c)
{
    __glRenderContext *gc = current();
    __glFragment f{};
    f.x = wx + gc->xOffset;
    f.y = wy + gc->yOffset;
    f.color = c;
    gc->front.store(&gc->front, &f);
}

} // namespace

// Red takes the low three bits of the byte, green the next three and blue the top two: {1, 2, 3}
// packs to 1 + (2 << 3) + (3 << 6) = 0xD1. Each case has its own column, because the checks after
// the loop reuse columns 0 and 1.
TEST(GXFormats, RGB8StoresPackLimitAndDither)
{
    DisplayPtr d;
    ASSERT_NE(d.dpy, nullptr);
    DirectWindow w(d.dpy, 50, 600, 16, 8);
    ASSERT_NE(w.ctx, nullptr);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    struct Case {
        __glColor color;
        bool dither;
        GLint wx;
        unsigned char expected;
    } cases[] = {
        {{1, 2, 3, 255}, false, 0, 0xD1},   {{7, 7, 3, 255}, false, 1, 0xFF},
        {{9, 0, 0, 255}, false, 2, 0x07},   // limited from above
        {{-3, 0, -1, 255}, false, 3, 0x00}, // and from below
        {{2.5f, 0, 0, 255}, true, 4, 0x02}, // dither 0 at (0, 0) of the 4x4 matrix
        {{2.5f, 0, 0, 255}, true, 5, 0x03}, // 8/16 at (1, 0)
    };
    for (const Case &c : cases) {
        if (c.dither) {
            glEnable(GL_DITHER);
        } else {
            glDisable(GL_DITHER);
        }
        store(c.wx, 0, c.color);
        EXPECT_EQ(screenByte(d.dpy, 50, 600, 8, c.wx, 0), c.expected) << "column " << c.wx;
    }
    // A fetch reads the fields back in buffer units.
    __glColor out{-1, -1, -1, -1};
    // Column 0 still holds 0xD1 from the first case.
    current()->front.fetch(&current()->front, 0 + current()->xOffset, current()->yOffset, &out);
    EXPECT_EQ(out.r, 1.0f);
    EXPECT_EQ(out.g, 2.0f);
    EXPECT_EQ(out.b, 3.0f);
    // Red only: the source mask 0x07 keeps the other five bits.
    glColorMask(GL_TRUE, GL_FALSE, GL_FALSE, GL_TRUE);
    EXPECT_EQ(current()->front.sourceMask, 0x07u);
    // Column 1 holds 0xFF from the second case; replacing its low three bits with 5 gives 0xF8 | 5
    // = 0xFD.
    store(1, 0, {5, 0, 0, 255});
    EXPECT_EQ(screenByte(d.dpy, 50, 600, 8, 1, 0), 0xFD);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

TEST(GXFormats, ClearsArePlainForWholeLevelsAndDitherOtherwise)
{
    DisplayPtr d;
    ASSERT_NE(d.dpy, nullptr);
    DirectWindow w(d.dpy, 80, 620, 8, 8);
    ASSERT_NE(w.ctx, nullptr);
    glEnable(GL_DITHER);
    glClearColor(1, 0, 1, 1); // 7, 0, 3: whole levels
    glClear(GL_COLOR_BUFFER_BIT);
    std::vector<unsigned char> px = screenPixels(d.dpy, 80, 620, 8, 8);
    for (unsigned char p : px) {
        EXPECT_EQ(p, 0xC7);
    }
    glClearColor(3.5f / 7, 0, 0, 1); // red 3.5: 3 and 4 in the 4x4 pattern
    glClear(GL_COLOR_BUFFER_BIT);
    px = screenPixels(d.dpy, 80, 620, 8, 8);
    int threes = 0, fours = 0;
    for (int y = 0; y < 8; y++) {
        for (int x = 0; x < 8; x++) {
            const int wy = 7 - y;
            // Red 3.5 is 56 sixteenths. A table entry of 8 or more lifts the sum to 64, hence 4; a
            // smaller one leaves 3. Green and blue are zero, so the byte is the red level alone.
            const unsigned char expected = (56 + __glDitherTable[(wy & 3) * 4 + (x & 3)]) >> 4;
            EXPECT_EQ(px[size_t(y) * 8 + size_t(x)], expected) << x << "," << wy;
            threes += expected == 3;
            fours += expected == 4;
        }
    }
    // The window holds four copies of the 4x4 pattern, each with eight entries on either side of
    // the threshold. The counts check the table itself, which the expected values above take for
    // granted.
    EXPECT_EQ(threes, 32);
    EXPECT_EQ(fours, 32);
    // A scissored clear clears the box only.
    glClearColor(0, 1, 0, 1);
    glEnable(GL_SCISSOR_TEST);
    glScissor(2, 2, 3, 3);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    px = screenPixels(d.dpy, 80, 620, 8, 8);
    int green = 0;
    for (unsigned char p : px) {
        green += p == 0x38;
    }
    // Full green is 7 << 3 = 0x38, and the box covers 3 x 3 pixels; those outside keep red 3 or 4.
    EXPECT_EQ(green, 9);
}

TEST(GXFormats, AlphaBufferFollowsTheAlphaMask)
{
    DisplayPtr d;
    ASSERT_NE(d.dpy, nullptr);
    DirectWindow w(d.dpy, 100, 640, 8, 8);
    ASSERT_NE(w.ctx, nullptr);
    __glRenderContext *gc = current();
    // The three colour fields use up the screen byte, so alpha is kept in a separate buffer in
    // memory.
    ASSERT_NE(gc->front.alphaHeader.base, nullptr);
    glClearColor(0, 0, 0, 0.5f);
    glClear(GL_COLOR_BUFFER_BIT);
    auto alphaAt = [&](int wx, int wy) {
        // Indexed by plain window coordinates, bottom row first, without the offsets that store
        // and fetch need.
        return static_cast<GLubyte *>(gc->front.alphaHeader.base)[wy * gc->front.alphaHeader.outerWidth + wx];
    };
    EXPECT_EQ(alphaAt(7, 7), 128);
    glDisable(GL_DITHER);
    store(1, 1, {0, 0, 0, 200});
    EXPECT_EQ(alphaAt(1, 1), 200);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    store(1, 1, {0, 0, 0, 10});
    glClear(GL_COLOR_BUFFER_BIT);
    // An unmasked store would have left 10 here, and an unmasked clear 128.
    EXPECT_EQ(alphaAt(1, 1), 200);
    EXPECT_EQ(alphaAt(0, 0), 128);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    __glColor out{};
    gc->front.fetch(&gc->front, 1 + gc->xOffset, 1 + gc->yOffset, &out);
    EXPECT_EQ(out.a, 200.0f);
}

TEST(GXFormats, ColourIndexStoresLimitAndApplyTheLogicOp)
{
    DisplayPtr d;
    ASSERT_NE(d.dpy, nullptr);
    DirectWindow w(d.dpy, 120, 660, 8, 8, PseudoColor);
    ASSERT_NE(w.ctx, nullptr);
    ASSERT_TRUE(glXIsDirect(d.dpy, w.ctx));
    glDisable(GL_DITHER);
    glClearIndex(3);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(screenByte(d.dpy, 120, 660, 8, 0, 0), 3);
    glEnable(GL_LOGIC_OP);
    glLogicOp(GL_XOR);
    // The index travels in the red component: 3 XOR 5 is 6.
    store(0, 0, {5, 0, 0, 0});
    EXPECT_EQ(screenByte(d.dpy, 120, 660, 8, 0, 0), 6);
    glDisable(GL_LOGIC_OP);
    // Limited, not wrapped: 300 modulo 256 would show 44.
    store(1, 0, {300, 0, 0, 0});
    EXPECT_EQ(screenByte(d.dpy, 120, 660, 8, 1, 0), 255);
    glIndexMask(0x0F);
    // Only the low four bits are writable: 0xFF keeps its high F and takes the 2 of 0x22.
    store(1, 0, {0x22, 0, 0, 0});
    EXPECT_EQ(screenByte(d.dpy, 120, 660, 8, 1, 0), 0xF2);
    glIndexMask(0xFF);
}
