// ZX drawables and windows on the board model of this process: a real X
// window on screen 0, grabbed through the direct-access stand-in, bound by
// a context record set up as the GLX layer sets one up for its drawable.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ZxBound.h"
#include "ZxModel.h"
#include "ZxRun.h"
#include "glbuffers.h"
#include "glxcontext.h"

using zxtest::mark;
using zxtest::model;
using zxtest::since;

namespace {

using zxtest::Bound;

int count(const std::vector<std::string> &v, const std::string &line)
{
    return int(std::count(v.begin(), v.end(), line));
}

} // namespace

TEST(ZXWindow, WindowIdEntriesFollowKindAndSwaps)
{
    ASSERT_NE(model().board, nullptr);
    struct Case {
        bool colorIndex, dbl;
        int level;
        std::vector<int> entries; // before the first swap, after each of two swaps
    } cases[] = {
        {false, false, 0, {0x030, 0x130, 0x030}}, // single-buffered: the swap is never asked for
        {false, true, 0, {0x030, 0x130, 0x030}},
        {true, true, 0, {0x200, 0x300, 0x200}},
        {true, false, 1, {0x030, 0x130, 0x030}}, // overlay
    };
    for (const Case &c : cases) {
        Bound b(10, 10, 64, 32, c.colorIndex, c.dbl, c.level);
        ASSERT_NE(b.dr->dgaHandle, nullptr);
        b.bind();
        __glLeoWinInfo *w = b.info();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->board, model().board);
        EXPECT_EQ(w->kind, c.level ? 2 : c.colorIndex ? 1 : 0);
        EXPECT_EQ(w->back_idx, c.dbl ? 1 : 0);
        EXPECT_EQ(zxboard_wid_entry(w->wid), c.entries[0]) << c.colorIndex << c.dbl;
        __glLeoSwapBuffers(&b.xgc->gc, b.xgc->drawableRecord);
        EXPECT_EQ(zxboard_wid_entry(w->wid), c.entries[1]);
        EXPECT_EQ(w->front_idx, 1);
        EXPECT_EQ(w->back_idx, 0);
        __glLeoSwapBuffers(&b.xgc->gc, b.xgc->drawableRecord);
        EXPECT_EQ(zxboard_wid_entry(w->wid), c.entries[2]);
    }
}

// The swap of a window that is not the current one changes the buffer
// that window shows, and no other's.
TEST(ZXWindow, SwapOfAWindowNotCurrentFlipsThatWindow)
{
    ASSERT_NE(model().board, nullptr);
    Bound first(10, 10, 64, 32, false, true);
    first.bind();
    Bound second(100, 10, 64, 32, false, true);
    second.bind();
    ASSERT_EQ(__glX, second.xgc);
    __glLeoWinInfo *w1 = first.info(), *w2 = second.info();
    ASSERT_NE(w1, nullptr);
    ASSERT_NE(w2, nullptr);
    ASSERT_NE(w1->wid, w2->wid);
    EXPECT_EQ(zxboard_wid_entry(w1->wid), 0x030);
    EXPECT_EQ(zxboard_wid_entry(w2->wid), 0x030);
    __glLeoSwapBuffers(&first.xgc->gc, first.dr);
    EXPECT_EQ(w1->front_idx, 1);
    EXPECT_EQ(w1->back_idx, 0);
    EXPECT_EQ(w2->front_idx, 0);
    EXPECT_EQ(zxboard_wid_entry(w1->wid), 0x130);
    EXPECT_EQ(zxboard_wid_entry(w2->wid), 0x030);
    __glLeoSwapBuffers(&second.xgc->gc, second.dr);
    EXPECT_EQ(w1->front_idx, 1);
    EXPECT_EQ(w2->front_idx, 1);
    EXPECT_EQ(zxboard_wid_entry(w1->wid), 0x130);
    EXPECT_EQ(zxboard_wid_entry(w2->wid), 0x130);
}

TEST(ZXWindow, PlanesDoubleBufferWordAndWriteMaskReachTheBoard)
{
    ASSERT_NE(model().board, nullptr);
    struct Case {
        bool colorIndex;
        int level;
        GLuint group, planes, sel;
    } cases[] = {
        {false, 0, 0, 0, 0x380},
        {true, 0, 11, 0, 0x200},
        {true, 1, 8, 15, 0x850},
        {false, 1, 0, 0, 0x380}, // a 24-bit overlay visual
    };
    for (const Case &c : cases) {
        Bound b(20, 20, 40, 30, c.colorIndex, true, c.level);
        const size_t m = mark();
        b.bind();
        __glLeoWinInfo *w = b.info();
        const std::vector<std::string> lines = since(m);
        EXPECT_EQ(zxboard_register(130), c.planes);
        EXPECT_EQ(w->bufsel[0] & 0xFFF, GLint(c.sel));
        EXPECT_EQ(w->bufsel[1] & 0xFFF, GLint(c.sel | 1));
        EXPECT_EQ(zxboard_register(129), GLuint(w->dbl));
        if (c.level && c.colorIndex) {
            EXPECT_EQ(w->dbl & 0xF, w->qwid & 0xF);
            EXPECT_EQ(count(
                          lines, "IOCTL FBIO_WID_ALLOC 2 " +
                                     [&] {
                                         char buf[16];
                                         std::snprintf(buf, sizeof buf, "%X", unsigned(w->qwid));
                                         return std::string(buf);
                                     }()),
                      1);
        }
        EXPECT_EQ(zxboard_register(161), 0xFFFFFFu);
        EXPECT_EQ(model().board->geom_state, 2);
        char group[32];
        std::snprintf(group, sizeof group, "LC 414 %X", c.group);
        EXPECT_EQ(count(lines, group), 1) << c.colorIndex << c.level;
    }
    // Overlay IDs are given back with the drawable.
    const size_t m = mark();
    {
        Bound b(0, 0, 8, 8, true, false, 1);
        b.bind();
    }
    const std::vector<std::string> lines = since(m);
    int allocs = 0, frees = 0;
    for (const std::string &l : lines) {
        allocs += l.rfind("IOCTL FBIO_WID_ALLOC", 0) == 0;
        frees += l.rfind("IOCTL FBIO_WID_FREE", 0) == 0;
    }
    EXPECT_EQ(allocs, 1);
    EXPECT_EQ(frees, 1);
}

TEST(ZXWindow, ClipRectangleAndScreenTransformFollowTheWindowBox)
{
    ASSERT_NE(model().board, nullptr);
    Bound b(100, 50, 200, 100, false, false);
    b.bind();
    // Board rows grow downward: the window's rows are 50..149.
    EXPECT_EQ(b.xgc->gc.front.xOrigin, 100);
    EXPECT_EQ(b.xgc->gc.front.yOrigin, 768 - 50 - 100);
    EXPECT_EQ(zxboard_register(132), (50u << 16) | 100u);
    EXPECT_EQ(zxboard_register(133), (149u << 16) | 299u);
    const float *t = zxboard_screen_transform();
    EXPECT_FLOAT_EQ(t[0], 100.0f);
    EXPECT_FLOAT_EQ(t[1], -50.0f);
    EXPECT_FLOAT_EQ(t[2], 0.5f);
    EXPECT_FLOAT_EQ(t[3], 100.0f + 100.0f + 319.5f);
    EXPECT_FLOAT_EQ(t[4], (149.0f - 50.0f) + 320.5f);
    EXPECT_FLOAT_EQ(t[5], 0.5f); // near 0 + z scale: z -1 maps to the near value
    // A scissored clip box, through the scissor hook.
    b.xgc->gc.clipBox = __glClipBox{10, 20, 30, 40};
    __glLeoApplyScissor(&b.xgc->gc);
    EXPECT_EQ(zxboard_register(132), ((149u - 39u) << 16) | 110u);
    EXPECT_EQ(zxboard_register(133), ((149u - 20u) << 16) | 129u);
    // Boxes cut at the board's edges, and one wholly off the board.
    struct Case {
        GLint x, y; // window origin, GL convention
        GLuint minimum, maximum;
    } cases[] = {
        {-50, 618, (50u << 16) | 0u, (149u << 16) | 149u},
        {1900, 618, (50u << 16) | 1900u, (149u << 16) | 2047u},
        {100, 700, (0u << 16) | 100u, (67u << 16) | 299u},
        {100, -300, (968u << 16) | 100u, (1023u << 16) | 299u},
        {100, -400, 0x03FF07FFu, 0u},
        {2100, 618, 0x03FF07FFu, 0u},
        {-300, 618, 0x03FF07FFu, 0u},
    };
    b.xgc->gc.clipBox = __glClipBox{0, 0, 200, 100};
    for (const Case &c : cases) {
        b.xgc->gc.front.xOrigin = c.x;
        b.xgc->gc.front.yOrigin = c.y;
        __glLeoSetClipRegion(&b.xgc->gc, &b.xgc->gc.front);
        EXPECT_EQ(zxboard_register(132), c.minimum) << c.x << "," << c.y;
        EXPECT_EQ(zxboard_register(133), c.maximum) << c.x << "," << c.y;
    }
}

TEST(ZXWindow, InterruptedWindowIdWritesAreRetried)
{
    ASSERT_NE(model().board, nullptr);
    Bound b(0, 0, 16, 16, false, true);
    const size_t m = mark();
    zxboard_set_failures("WIDPUT_EINTR");
    testing::internal::CaptureStdout();
    b.bind();
    const std::string out = testing::internal::GetCapturedStdout();
    zxboard_set_failures("");
    EXPECT_EQ(zxtest::count(out, "KRV OpenGL Debug DIAG: retrying ioctl(FBIO_WID_PUT) ...\n"), 2) << out;
    const std::vector<std::string> lines = since(m);
    int puts = 0;
    for (const std::string &l : lines) {
        puts += l.rfind("IOCTL FBIO_WID_PUT", 0) == 0;
    }
    EXPECT_EQ(puts, 3); // two interrupted, then written
    EXPECT_EQ(zxboard_wid_entry(b.info()->wid), 0x030);
}

// Connections closed while their windows are drawn by direct contexts on the
// board, with GLX pixmaps drawn through X and contexts live: the program
// exits 0 with nothing on standard error.
TEST(ZXWindow, ConnectionsClosedWithBoardWindowsLiveEndCleanly)
{
    const zxtest::Result r = zxtest::run({GLX_CLOSE_PROGRAM, "direct"}, {"GLIMMORA_ZX_BOARD=0"});
    EXPECT_TRUE(r.exited(0)) << r.out << r.err;
    EXPECT_EQ(r.out, "3 rounds\n");
    EXPECT_EQ(r.err, "");
}

TEST(ZXWindow, DestroyingADrawableWithoutRecordDoesNothing)
{
    __glDrawableRecord dr{};
    __glLeoDestroyDrawable(nullptr, &dr);
    EXPECT_EQ(dr.backEndPrivate, nullptr);
}

TEST(ZXWindowDeathTest, RefusedWindowIdWriteIsAWindowSystemError)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    ASSERT_NE(model().board, nullptr);
    Bound b(0, 0, 16, 16, false, false);
    b.bind();
    __glLeoWinInfo *w = b.info();
    const GLint wid = w->wid;
    w->wid = 5000; // outside the board's table: refused
    // The pipe is flushed here, so that the child makes no X request on the
    // connections it shares with this process.
    __glLeoSyncPixels(w->board);
    EXPECT_DEATH(__glLeoUpdateWindowIdLut(w), "KRV OpenGL Error: window system error.");
    w->wid = wid;
}
