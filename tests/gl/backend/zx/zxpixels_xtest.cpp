// ZX colour-buffer stores and fetches on the board model of this process:
// the pixel word in the board's pixel window, limits, and fragments outside
// the window's visible rectangles.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "ZxBound.h"

using zxtest::Bound;
using zxtest::model;

namespace {

// Buffer A (the front buffer of a single-buffered window) of the board.
uint32_t boardWord(int column, int row)
{
    return zxboard_pixel(0, column, row);
}

__glFragment fragment(GLint x, GLint y, GLfloat r, GLfloat g, GLfloat b)
{
    __glFragment f{};
    f.x = x;
    f.y = y;
    f.color.r = r;
    f.color.g = g;
    f.color.b = b;
    return f;
}

} // namespace

TEST(ZXPixels, RGB24StoresReachTheBoardWordAndReadBack)
{
    ASSERT_NE(model().board, nullptr);
    Bound b(100, 50, 200, 100, false, false);
    __glRenderContext &gc = b.xgc->gc;
    __glLeoInitRGB24(&gc, &gc.front);
    gc.frontBuffer = &gc.front;
    b.bind();
    __glLeoWinUpdate();
    ASSERT_GT(b.dr->clipRectCount, 0);
    // Window pixel (10, 20) counted from the lower-left corner: board row
    // 149 - 20, column 110.
    const struct {
        GLfloat r, g, b;
        uint32_t word;
    } cases[] = {
        {12.7f, 300.0f, NAN, 12u | 255u << 8 | 255u << 16},
        {-3.0f, 128.0f, 0.5f, 0u | 128u << 8 | 0u << 16},
        {255.0f, 0.0f, 254.99f, 255u | 0u << 8 | 254u << 16},
    };
    for (const auto &c : cases) {
        const __glFragment f = fragment(10, 20, c.r, c.g, c.b);
        __glLeoStoreRGB24(&gc.front, &f);
        EXPECT_EQ(boardWord(110, 129), c.word);
        __glColor out{-1, -1, -1, -1};
        __glLeoFetchRGB24(&gc.front, 10, 20, &out);
        EXPECT_EQ(out.r, GLfloat(c.word & 0xFF));
        EXPECT_EQ(out.g, GLfloat((c.word >> 8) & 0xFF));
        EXPECT_EQ(out.b, GLfloat(c.word >> 16));
        EXPECT_EQ(out.a, 255.0f);
    }
    // Fragments outside the window are dropped; fetches leave the output.
    const uint32_t before = boardWord(99, 129);
    const __glFragment outside = fragment(-1, 20, 1, 2, 3);
    __glLeoStoreRGB24(&gc.front, &outside);
    EXPECT_EQ(boardWord(99, 129), before);
    __glColor out{-1, -1, -1, -1};
    __glLeoFetchRGB24(&gc.front, 200, 20, &out);
    EXPECT_EQ(out.r, -1.0f);
}

TEST(ZXPixels, CoveredPixelsAreNotWritten)
{
    ASSERT_NE(model().board, nullptr);
    Bound b(300, 300, 100, 100, false, false);
    __glRenderContext &gc = b.xgc->gc;
    __glLeoInitRGB24(&gc, &gc.front);
    gc.frontBuffer = &gc.front;
    b.bind();
    // A window over the top-left quarter.
    XSetWindowAttributes a;
    a.override_redirect = True;
    const Window cover = XCreateWindow(b.dpy, RootWindow(b.dpy, 0), 300, 300, 50, 50, 0, CopyFromParent, InputOutput,
                                       CopyFromParent, CWOverrideRedirect, &a);
    XMapRaised(b.dpy, cover);
    XSync(b.dpy, False);
    __glLeoWinUpdate();
    // Board rows 300..399 hold the window; (5, 95) is row 304, covered;
    // (60, 95) is row 304, column 360, visible.
    const uint32_t covered = boardWord(305, 304);
    const __glFragment f1 = fragment(5, 95, 7, 7, 7), f2 = fragment(60, 95, 7, 7, 7);
    __glLeoStoreRGB24(&gc.front, &f1);
    __glLeoStoreRGB24(&gc.front, &f2);
    EXPECT_EQ(boardWord(305, 304), covered);
    EXPECT_EQ(boardWord(360, 304), 0x070707u);
    XDestroyWindow(b.dpy, cover);
    XSync(b.dpy, False);
}

TEST(ZXPixels, CI8StoresOneByteWithTheIndexLimited)
{
    ASSERT_NE(model().board, nullptr);
    Bound b(100, 50, 64, 32, true, false);
    __glRenderContext &gc = b.xgc->gc;
    __glLeoInitCI8(&gc, &gc.front);
    gc.frontBuffer = &gc.front;
    b.bind();
    __glLeoWinUpdate();
    for (const auto &c : {std::pair<GLfloat, GLfloat>{9.6f, 9}, {300, 255}, {NAN, 255}, {-2, 0}}) {
        const __glFragment f = fragment(3, 4, c.first, 0, 0);
        __glLeoStoreCI8(&gc.front, &f);
        __glColor out{-1, -1, -1, -1};
        __glLeoFetchCI8(&gc.front, 3, 4, &out);
        EXPECT_EQ(out.r, c.second) << c.first;
        EXPECT_EQ(out.g, 0.0f);
    }
}
