// The ZX depth span stage on a window that reaches past the screen's left
// edge: the pixels left of board column 0 are cut from the span (they would
// be the row above's last depth words), the rest is tested and handed on.
#include <gtest/gtest.h>

#include <vector>

#include "ZxBound.h"

using zxtest::Bound;
using zxtest::model;

namespace {

struct Handed {
    GLint n = -1;
    bool stippled = false;
    std::vector<bool> pass;
};
Handed handed;

void plainAfter(__glColorBuffer *, __glFragment *, __glShade *, GLint n)
{
    handed.n = n;
    handed.stippled = false;
    handed.pass.assign(size_t(n), true);
}

void stippledAfter(__glColorBuffer *, __glFragment *, __glShade *, GLint n, GLuint *mask)
{
    handed.n = n;
    handed.stippled = true;
    handed.pass.clear();
    for (GLint i = 0; i < n; i++) {
        handed.pass.push_back((mask[i / 32] >> (31 - i % 32)) & 1u);
    }
}

} // namespace

TEST(ZXDepthSpan, PixelsLeftOfTheBoardAreCutOnEveryRow)
{
    ASSERT_NE(model().board, nullptr);
    // 40 x 20 at X (-10, 50): board columns -10 .. 29, rows 50 .. 69.
    Bound b(-10, 50, 40, 20, false, false, 0, true);
    __glRenderContext &gc = b.xgc->gc;
    gc.frontBuffer = &gc.front;
    b.bind();
    __glLeoWinUpdate();
    ASSERT_EQ(gc.front.xOrigin, -10);
    __glLeoInitDepth(&gc, &gc.depthBuffer);
    __glLeoUpdateDepth(b.dr, &b.mem, &gc.depthBuffer);
    gc.state.depth.testFunc = GL_LESS;
    gc.state.depth.writeEnable = GL_TRUE;
    gc.procs.spanAfterDepth = plainAfter;
    gc.procs.stippledSpanAfterDepth = stippledAfter;
    auto *words = reinterpret_cast<uint32_t *>(model().board->fb);
    for (const GLint y : {5, 0}) {
        // Window row y is board row 69 - y; the row above ends at 2047.
        const GLint row = 69 - y;
        uint32_t *above = words + size_t(row - 1) * 2048;
        uint32_t *here = words + size_t(row) * 2048;
        for (int c = 2038; c < 2048; c++) {
            above[c] = 0x10;
        }
        for (int c = 0; c < 30; c++) {
            here[c] = 0xFFFFFF;
        }
        for (const bool stippled : {false, true}) {
            for (int c = 0; c < 30; c++) {
                here[c] = 0xFFFFFF;
            }
            __glFragment frag{};
            frag.x = 0;
            frag.y = y;
            frag.z = 0x1000;
            __glShade sh{};
            handed = Handed{};
            if (stippled) {
                GLuint stipple[__GL_MAX_SPAN_MASK_WORDS + 1] = {0xFFFFFFFFu, 0xFFFFFFFFu};
                __glLeoDepthStippleTestSpan(&gc.front, &frag, &sh, 40, stipple);
            } else {
                __glLeoDepthTestSpan(&gc.front, &frag, &sh, 40);
            }
            ASSERT_EQ(handed.n, 40) << y << stippled;
            EXPECT_TRUE(handed.stippled);
            for (int i = 0; i < 40; i++) {
                EXPECT_EQ(handed.pass[size_t(i)], i >= 10) << i;
            }
            for (int c = 2038; c < 2048; c++) {
                EXPECT_EQ(above[c], 0x10u) << c;
            }
            for (int c = 0; c < 30; c++) {
                EXPECT_EQ(here[c], 0x1000u) << c;
            }
        }
    }
}
