// The ZX 8-bit overlay buffer on the board model of this process: stores
// with their limits, dithering and the window-ID bits of index 0, fetches,
// clears inside the clip box, and the buffer select of double-buffered
// overlay contexts.
#include <gtest/gtest.h>

#include <cmath>

#include "ZxBound.h"

using zxtest::Bound;
using zxtest::mark;
using zxtest::model;
using zxtest::since;

namespace {

// Register 129's writes.
std::vector<std::string> registerWrites(const std::vector<std::string> &lines)
{
    return zxtest::starting(lines, "REG 81 ");
}

// A bound overlay window at (100, 50), 200 x 100: window pixel (x, y) is
// board column 100 + x, row 149 - y.
struct Overlay : Bound {
    explicit Overlay(bool dbl = false) : Bound(100, 50, 200, 100, true, dbl, 1)
    {
        __glRenderContext &g = xgc->gc;
        g.frontBuffer = &g.front;
        __glLeoInitV8(&g, &g.front, &config);
        if (dbl) {
            g.backBuffer = &g.back;
            __glLeoInitV8(&g, &g.back, &config);
        }
        g.drawBuffer = &g.front;
        bind();
        if (dbl) {
            __glLeoUpdateBuffer(dr, &mem, &g.back);
        }
        __glLeoWinUpdate();
    }
    __glRenderContext &gc() { return xgc->gc; }
};

int overlayIndex(int x, int y)
{
    return zxboard_overlay_pixel(100 + x, 149 - y) & 0xFF;
}

int widBits(int x, int y)
{
    return zxboard_overlay_pixel(100 + x, 149 - y) >> 8;
}

void store(__glColorBuffer *cfb, GLint x, GLint y, GLfloat i)
{
    __glFragment f{};
    f.x = x;
    f.y = y;
    f.color.r = i;
    __glLeoStoreV8(cfb, &f);
}

} // namespace

TEST(ZXOverlay, StoresLimitDitherAndCarryTheOverlayWindowIdBits)
{
    ASSERT_NE(model().board, nullptr);
    Overlay o;
    ASSERT_GT(o.dr->clipRectCount, 0);
    __glLeoWinInfo *w = o.info();
    ASSERT_EQ(w->kind, 2);
    o.gc().state.current.userColorIndex = 1;
    const struct {
        GLfloat index;
        bool dither;
        GLint x, y;
        int stored;
    } cases[] = {
        {300.7f, false, 4, 4, 255}, {-2.0f, false, 4, 4, 0}, {NAN, false, 4, 4, 255},
        {3.6f, true, 5, 4, 4},      {3.6f, true, 4, 4, 3},   {9.0f, false, 7, 9, 9},
    };
    for (const auto &c : cases) {
        o.gc().state.enables.dither = c.dither;
        store(&o.gc().front, c.x, c.y, c.index);
        EXPECT_EQ(overlayIndex(c.x, c.y), c.stored) << c.index << " at " << c.x;
        EXPECT_EQ(widBits(c.x, c.y), w->qwid & 0xF);
        __glColor out{-1, -1, -1, -1};
        __glLeoFetchV8(&o.gc().front, c.x, c.y, &out);
        EXPECT_EQ(out.r, GLfloat(c.stored));
        EXPECT_EQ(out.g, 0.0f);
    }
    o.gc().state.enables.dither = GL_FALSE;
    // Outside the window: nothing written, the fetch leaves its result.
    __glColor out{-1, -1, -1, -1};
    __glLeoFetchV8(&o.gc().front, 250, 20, &out);
    EXPECT_EQ(out.r, -1.0f);
}

TEST(ZXOverlay, IndexZeroIsWrittenTransparentAndTheDoubleBufferWordRestored)
{
    ASSERT_NE(model().board, nullptr);
    Overlay o;
    __glLeoWinInfo *w = o.info();
    w->dbl = (w->dbl & ~0xF) | 0x5;
    const GLint dbl = w->dbl;
    char cleared[32], restored[32];
    std::snprintf(cleared, sizeof cleared, "REG 81 %X", unsigned(dbl & ~0xF));
    std::snprintf(restored, sizeof restored, "REG 81 %X", unsigned(dbl));
    // Current index 0: register 129 without the window-ID bits around the
    // pixel write, then as it was; also for a pixel outside the window.
    o.gc().state.current.userColorIndex = 0;
    for (GLint x : {12, -5}) {
        const size_t m = mark();
        store(&o.gc().front, x, 3, 0.0f);
        EXPECT_EQ(registerWrites(since(m)), (std::vector<std::string>{cleared, restored})) << x;
        EXPECT_EQ(w->dbl, dbl);
        EXPECT_EQ(zxboard_register(129), GLuint(dbl));
    }
    EXPECT_EQ(widBits(12, 3), 0);
    // Current index 1: no register 129 write; the pixel carries the bits.
    o.gc().state.current.userColorIndex = 1;
    const size_t m = mark();
    store(&o.gc().front, 13, 3, 0.0f);
    for (const std::string &l : since(m)) {
        EXPECT_EQ(l.rfind("REG 81 ", 0), std::string::npos) << l;
    }
    EXPECT_EQ(widBits(13, 3), 5);
}

TEST(ZXOverlay, ClearsFillTheClipBoxTransparentWithTheRoundedIndex)
{
    ASSERT_NE(model().board, nullptr);
    Overlay o;
    o.gc().state.current.userColorIndex = 1;
    store(&o.gc().front, 150, 60, 7.0f);
    // The clip box: window columns 10-139 (not 4-byte aligned at either
    // end), rows 5-24.
    o.gc().clipBox = __glClipBox{10, 5, 139, 25};
    const struct {
        GLfloat clearIndex;
        int filled;
    } cases[] = {{3.0f, 3}, {255.9375f, 255}, {-4.0f, 0}, {2.5f, 3}};
    for (const auto &c : cases) {
        o.gc().front.clearIndex = c.clearIndex;
        const size_t m = mark();
        __glLeoClearV8(&o.gc().front);
        for (GLint x : {10, 11, 13, 14, 80, 137, 138}) {
            for (GLint y : {5, 24}) {
                EXPECT_EQ(overlayIndex(x, y), c.filled) << c.clearIndex << " at " << x << "," << y;
                EXPECT_EQ(widBits(x, y), 0);
            }
        }
        // Outside the box nothing changes.
        EXPECT_EQ(overlayIndex(9, 5), 0);
        EXPECT_EQ(overlayIndex(150, 60), 7);
        EXPECT_EQ(overlayIndex(139, 10), 0) << "the column past the box";
        // Register 129 without the window-ID bits during the clear, then
        // as it was.
        const std::vector<std::string> lines = registerWrites(since(m));
        char restored[32];
        std::snprintf(restored, sizeof restored, "REG 81 %X", unsigned(o.info()->dbl));
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), restored);
    }
}

TEST(ZXOverlay, DoubleBufferedOverlayRecordsBothSelectTheDisplayedBuffer)
{
    ASSERT_NE(model().board, nullptr);
    Overlay o(true);
    __glLeoWinInfo *w = o.info();
    ASSERT_NE(o.gc().backBuffer, nullptr);
    EXPECT_EQ(o.gc().back.store, o.gc().front.store);
    EXPECT_EQ(o.gc().back.clear, __glLeoClearV8);
    o.gc().state.current.userColorIndex = 1;
    store(&o.gc().back, 20, 20, 42.0f);
    EXPECT_EQ(zxboard_register(162), GLuint(w->bufsel[w->front_idx]));
    EXPECT_EQ(overlayIndex(20, 20), 42);
    // The overlay's write mask is the top byte of register 161.
    o.gc().state.raster.writeMask = 0x0F;
    __glLeoPickV8Procs(&o.gc(), &o.gc().front);
    store(&o.gc().front, 20, 20, 0xF5);
    EXPECT_EQ(zxboard_register(161), 0x0F000000u);
    EXPECT_EQ(overlayIndex(20, 20), 0x25);
}
