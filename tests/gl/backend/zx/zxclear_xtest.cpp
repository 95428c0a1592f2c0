// ZX clears on the board model of this process: fill packets, fast clear
// with its preparation and background colour, and the raster-op code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "ZxBound.h"
#include "dga.h"

using zxtest::Bound;
using zxtest::mark;
using zxtest::model;
using zxtest::since;

using zxtest::starting;

namespace {

// A double-buffered RGB window drawing into its back buffer, cleared to
// (0.25, 0.5, 0.75).
void setUpRgb(Bound &b)
{
    __glRenderContext &gc = b.xgc->gc;
    gc.frontBuffer = &gc.front;
    gc.backBuffer = &gc.back;
    // The back buffer takes over the front's settings before the clear colour is stored in both.
    // Copying later would serve as well, but copying after a change to the back alone would lose
    // it.
    gc.back = gc.front;
    gc.drawBuffer = &gc.back;
    // The buffer pointer and the GL state are set together so that they name the same target.
    gc.state.raster.drawBuffer = GL_BACK;
    for (__glColorBuffer *c : {&gc.front, &gc.back}) {
        // Clear colours are held on the 0 to 255 scale, so 0.25 is stored as 63.75.
        c->clearColor.r = 0.25f * 255;
        c->clearColor.g = 0.5f * 255;
        c->clearColor.b = 0.75f * 255;
    }
}

// Upper case without leading zeros, the way the board model logs its numbers, so the text can be
// joined to an expected line.
std::string hex(unsigned v)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%X", v);
    return buf;
}

} // namespace

TEST(ZXClear, FastClearSendsOneTriggerAndTheSwapGivesTheBackgroundColour)
{
    ASSERT_NE(model().board, nullptr);
    Bound b(100, 50, 200, 100, false, true);
    setUpRgb(b);
    b.bind();
    __glLeoWinInfo *w = b.info();
    ASSERT_EQ(w->use_fc, 1);
    ASSERT_GE(w->fcs, 0);
    // The set number runs from 0 to 2; -1 stands for no set, as the test of windows that cannot
    // fast clear shows.
    ASSERT_LT(w->fcs, 3);
    EXPECT_EQ(w->fc[1].ready, 1);
    // The mask picks bit 10 and the three bank bits above bit 0. With set 1 the bank is 2 x 1 + 1
    // = 3, and the masked value is 0x406.
    EXPECT_EQ(w->bufsel[1] & 0x40E, 0x400 | ((2 * w->fcs + 1) << 1));
    const size_t m = mark();
    __glLeoRealFastClearBuffer(&b.xgc->gc.back);
    std::vector<std::string> lines = since(m);
    EXPECT_EQ(starting(lines, "PKT 40 "), std::vector<std::string>{"PKT 40 5000 20 4 EFF 0 14000000 20000000"});
    EXPECT_EQ(model().board->cur_planes, 0); // fast-clear planes enabled for the trigger only
    __glLeoSwapBuffers(&b.xgc->gc, b.xgc->drawableRecord);
    // Read again from the same mark, so the list now holds the lines of both the clear and the
    // swap.
    lines = since(m);
    const unsigned bank = unsigned(2 * w->fcs + 1);
    EXPECT_EQ(starting(lines, "IOCTL FB_FCBGC_PUT"),
              std::vector<std::string>{"IOCTL FB_FCBGC_PUT " + hex(bank) + " BF8040"});
    EXPECT_EQ(zxboard_fc_colour(int(bank)), 0xBF8040);
    EXPECT_EQ(zxboard_wid_entry(w->wid), 0x130 | 8 | int(bank & 7));
}

TEST(ZXClear, FillPacketsCarryTheWindowColourAndDepth)
{
    ASSERT_NE(model().board, nullptr);
    Bound b(100, 50, 200, 100, false, true, 0, true);
    setUpRgb(b);
    __glRenderContext &gc = b.xgc->gc;
    gc.state.depth.writeEnable = GL_TRUE;
    gc.state.depth.clear = 0.5;
    gc.depthBuffer.scale = 0xFFFF00;
    b.bind();
    __glLeoUpdateBuffer(b.dr, &b.mem, &gc.back);
    // Taken after the buffer update, so the comparison at the end sees only what the clears
    // themselves change.
    const GLint saved = b.info()->bufsel[1];
    size_t m = mark();
    __glLeoClearRGB24(&gc.back);
    // X 100, Y 618 (from the bottom), 200 x 100, max_y 767.
    const std::string colourOnly = "PKT 40 17000 20 16 9FF 1A300000 26B00000 3FFFFFC0 10000000 20000000 2FC00000 0 0 0 "
                                   "0 0 0 17100000 0 6500000 0 0 0 0 0 0";
    // The whole list is compared, so a second fill packet would fail the test as well as a wrong
    // word.
    EXPECT_EQ(starting(since(m), "PKT 40 "), std::vector<std::string>{colourOnly});
    m = mark();
    __glLeoClearRGB24Depth(&gc.back);
    std::vector<std::string> lines = since(m);
    const std::vector<std::string> fills = starting(lines, "PKT 40 ");
    ASSERT_EQ(fills.size(), 1u);
    // Half of the scale 0xFFFF00 is 0x7FFF80, and shifted left by six bits that is 1FFFE000. The
    // colour-only fill has 3FFFFFC0 in the same place, which is 0xFFFFFF shifted likewise.
    EXPECT_NE(fills[0].find(" 26B00000 1FFFE000 10000000 "), std::string::npos) << fills[0];
    // Depth writing was on for the fill only.
    EXPECT_EQ(starting(lines, "REG A2 " + hex(unsigned(saved | 0x10020))).size(), 1u);
    EXPECT_EQ(b.info()->bufsel[1], saved);
}

TEST(ZXClear, WindowsThatCannotFastClear)
{
    ASSERT_NE(model().board, nullptr);
    {
        Bound b(0, 0, 32, 32, true, true); // CI8: write mask at most 0xFF
        setUpRgb(b);
        b.xgc->gc.front.sourceMask = b.xgc->gc.back.sourceMask = 0xFF;
        b.bind();
        EXPECT_EQ(b.info()->use_fc, 0);
        EXPECT_EQ(b.info()->fc[1].ready, 0);
    }
    {
        Bound b(0, 0, 32, 32, false, true); // scissor on
        setUpRgb(b);
        // Set before the bind, because the check reads what the bind decided about fast clear.
        b.xgc->gc.state.enables.scissorTest = GL_TRUE;
        b.bind();
        EXPECT_EQ(b.info()->use_fc, 0);
    }
    {
        Bound b(0, 0, 32, 32, false, true); // no fast-clear set granted
        setUpRgb(b);
        // The failure is switched on around the bind alone and off again at once, so that later
        // windows can still be granted a set.
        dga_standin_set_failures(DGA_FAIL_FCS);
        b.bind();
        dga_standin_set_failures(0);
        EXPECT_EQ(b.info()->use_fc, 0);
        EXPECT_EQ(b.info()->fcs, -1);
    }
}

TEST(ZXClear, LogicOpBecomesTheRasterOpInColourIndexModeOnly)
{
    ASSERT_NE(model().board, nullptr);
    // The code is the operation's truth table: 8 for source and destination both 1, 4 for source
    // only, 2 for destination only, 1 for neither. XOR is 4 + 2 = 6, and COPY, which ignores the
    // destination, is 8 + 4 = 12.
    const struct {
        GLenum op;
        GLint code;
    } table[] = {{GL_CLEAR, 0},         {GL_AND, 8},          {GL_AND_REVERSE, 4}, {GL_COPY, 12},
                 {GL_AND_INVERTED, 2},  {GL_NOOP, 10},        {GL_XOR, 6},         {GL_OR, 14},
                 {GL_NOR, 1},           {GL_EQUIV, 9},        {GL_INVERT, 5},      {GL_OR_REVERSE, 13},
                 {GL_COPY_INVERTED, 3}, {GL_OR_INVERTED, 11}, {GL_NAND, 7},        {GL_SET, 15}};
    for (const auto &t : table) {
        EXPECT_EQ(__glLeoRasterOp(t.op), t.code) << t.op;
    }
    for (bool ci : {true, false}) {
        Bound b(0, 0, 16, 16, ci, true);
        b.bind();
        b.xgc->gc.state.enables.logicOp = GL_TRUE;
        b.xgc->gc.state.raster.logicOp = GL_XOR;
        __glLeoApplyLogicOp(&b.xgc->gc);
        // The operation is enabled in both modes, but an RGB window must keep 12, plain copy,
        // instead of the 6 of XOR.
        const GLint code = ci ? 6 : 12;
        // The code sits in bits 18 to 21, and both buffers' words must carry it.
        EXPECT_EQ((b.info()->bufsel[0] >> 18) & 0xF, code);
        EXPECT_EQ((b.info()->bufsel[1] >> 18) & 0xF, code);
    }
}

namespace {

// The stencil hook takes only the buffer, so the count is kept outside the test and set to zero
// before each case.
int stencilClears = 0;
void countStencilClear(__glStencilBuffer *)
{
    stencilClears++;
}

} // namespace

TEST(ZXClear, ClearChoosesFastClearFillsOrTheGenericClear)
{
    ASSERT_NE(model().board, nullptr);
    // In this table the trigger needs colour and depth cleared together, no scissor and a clear
    // depth of 1.0; otherwise fills are sent, one for each buffer drawn. Stencil is cleared by its
    // own hook even when the trigger handles the rest.
    struct Case {
        const char *what;
        GLbitfield mask;
        GLenum drawBuffer;
        bool doubleBuffered, scissor;
        double clearDepth;
        int triggers, fills, stencil;
    } cases[] = {
        {"colour only", GL_COLOR_BUFFER_BIT, GL_BACK, true, false, 1.0, 0, 1, 0},
        {"colour and depth", GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, GL_BACK, true, false, 1.0, 1, 0, 0},
        {"and stencil", GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT, GL_BACK, true, false, 1.0, 1,
         0, 1},
        {"scissored", GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, GL_BACK, true, true, 1.0, 0, 1, 0},
        {"depth 0.5", GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, GL_BACK, true, false, 0.5, 0, 1, 0},
        {"front and back", GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, GL_FRONT_AND_BACK, true, true, 1.0, 0, 2, 0},
    };
    for (const Case &c : cases) {
        Bound b(100, 50, 200, 100, false, c.doubleBuffered, 0, true);
        setUpRgb(b);
        __glRenderContext &gc = b.xgc->gc;
        gc.modes.haveStencilBuffer = GL_TRUE;
        gc.stencilBuffer.clear = countStencilClear;
        gc.state.depth.writeEnable = GL_TRUE;
        gc.state.depth.clear = c.clearDepth;
        gc.depthBuffer.scale = 0xFFFF00;
        gc.state.raster.drawBuffer = c.drawBuffer;
        gc.front.clear = gc.back.clear = __glLeoClearRGB24;
        b.bind();
        __glLeoUpdateBuffer(b.dr, &b.mem, &gc.back);
        // Turned on only after the bind, so the clear itself has to notice the scissor and fall
        // back to fills.
        gc.state.enables.scissorTest = c.scissor;
        stencilClears = 0;
        const size_t m = mark();
        __glLeoClearBuffers(&gc, c.mask);
        const std::vector<std::string> lines = since(m);
        EXPECT_EQ(starting(lines, "PKT 40 5000 ").size(), size_t(c.triggers)) << c.what;
        EXPECT_EQ(starting(lines, "PKT 40 17000 20 16 9FF").size(), size_t(c.fills)) << c.what;
        EXPECT_EQ(stencilClears, c.stencil) << c.what;
        // The flag follows what the clear did: it is 0 after a fill, even for the colour-only
        // case, where nothing but the mask rules out the trigger.
        EXPECT_EQ(b.info()->use_fc, c.triggers ? 1 : 0) << c.what;
    }
}

TEST(ZXClear, DitheredColourIndexClearsWriteTheDitheredIndexInsideTheClipBox)
{
    ASSERT_NE(model().board, nullptr);
    Bound b(100, 50, 64, 32, true, false);
    __glRenderContext &gc = b.xgc->gc;
    __glLeoInitCI8(&gc, &gc.front);
    gc.frontBuffer = gc.drawBuffer = &gc.front;
    gc.state.raster.writeMask = 0xFF;
    b.bind();
    __glLeoWinUpdate();
    // Dithering must be on before the procedures are picked, since the choice of the dithered
    // clear depends on it.
    gc.state.enables.dither = GL_TRUE;
    __glLeoPickCI8Procs(&gc, &gc.front);
    ASSERT_EQ(gc.front.clear, __glLeoDitherClearCI8);
    auto fetch = [&](GLint x, GLint y) {
        // Starting from -1 makes a fetch that stores nothing show up as a wrong index.
        __glColor out{-1, -1, -1, -1};
        __glLeoFetchCI8(&gc.front, x, y, &out);
        return int(out.r);
    };
    // A whole index: one fill packet.
    gc.front.clearIndex = 2.0f;
    size_t m = mark();
    __glLeoDitherClearCI8(&gc.front);
    EXPECT_EQ(fetch(5, 5), 2);
    const std::vector<std::string> fill = since(m);
    EXPECT_EQ(
        std::count_if(fill.begin(), fill.end(), [](const std::string &l) { return l.rfind("PKT 40 17000", 0) == 0; }),
        1);
    // 3.5 in sixteenths is 56: each pixel (56 + dither) / 16, inside the
    // clip box only, no packet.
    gc.clipBox = __glClipBox{4, 4, 20, 12};
    gc.front.clearIndex = 3.5f;
    m = mark();
    __glLeoDitherClearCI8(&gc.front);
    for (GLint y = 0; y < 16; y++) {
        for (GLint x = 0; x < 24; x++) {
            const bool inside = x >= 4 && x < 20 && y >= 4 && y < 12;
            // The table is four by four and repeats over the window: pixel (5, 6) uses entry 8 + 1
            // = 9. An entry of 7 gives 63 / 16 = 3, and an entry of 8 gives 64 / 16 = 4. The box's
            // upper limits are exclusive, so x = 20 and y = 12 keep the 2.
            const int expected = inside ? (56 + __glDitherTable[((y << 2) & 0xC) | (x & 3)]) >> 4 : 2;
            EXPECT_EQ(fetch(x, y), expected) << x << "," << y;
        }
    }
    for (const std::string &l : since(m)) {
        EXPECT_NE(l.rfind("PKT 40 17000", 0), 0u) << l;
    }
    // Colour and depth together: the fill, then the dithered pixels.
    gc.modes.haveDepthBuffer = GL_FALSE;
    gc.front.clearIndex = 1.25f;
    __glLeoClearCI8Depth(&gc.front);
    EXPECT_EQ(fetch(30, 20), 1); // the fill, outside the clip box
    // 1.25 in sixteenths is 20, so this pixel becomes 1 for a table entry below 12 and 2 from 12
    // up to 27. It must come after the fill, which would overwrite it with 1.
    EXPECT_EQ(fetch(5, 5), (20 + __glDitherTable[((5 << 2) & 0xC) | (5 & 3)]) >> 4);
}
