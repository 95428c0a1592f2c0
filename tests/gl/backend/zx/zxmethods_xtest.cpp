// ZX fall-back predicates and method slots, with a window bound on the
// board model of this process.
#include <gtest/gtest.h>

#include <functional>

#include "ZxBound.h"

using zxtest::Bound;
using zxtest::model;

namespace {

// A bound RGB window whose context state is what the board draws.
struct BoardWindow : Bound {
    // Bound takes x, y, width, height, colour index, double buffering and level, so this is a
    // double-buffered 32 x 32 window at the origin. The state set below is the baseline from which
    // the tests make their changes; blending stays off, so the two blend factors matter only once
    // a test enables it.
    BoardWindow(bool colorIndex = false, int level = 0) : Bound(0, 0, 32, 32, colorIndex, true, level)
    {
        __glRenderContext &g = xgc->gc;
        g.renderMode = GL_RENDER;
        g.state.raster.drawBuffer = GL_BACK;
        g.state.light.shadeModel = GL_SMOOTH;
        g.state.depth.testFunc = GL_LESS;
        g.state.raster.blendSrc = GL_SRC_ALPHA;
        g.state.raster.blendDst = GL_ONE_MINUS_SRC_ALPHA;
        bind();
    }
    __glRenderContext &gc() { return xgc->gc; }
};

// Runs `body` with the board's hint word set to `hints` and fresh answers.
void withHints(GLint hints, const std::function<void()> &body)
{
    // The board pointer is used unchecked, so a test must assert that it is non-null before
    // calling this.
    __glLeoBoard *b = model().board;
    const GLint saved = b->hints;
    b->hints = hints;
    // Answers are dropped both after the word is changed and after it is put back, so none worked
    // out under one hint word is used under another.
    __glLeoResetHintAnswers();
    body();
    b->hints = saved;
    __glLeoResetHintAnswers();
}

} // namespace

// One window goes through three hint words, and state changed in one block carries over into the
// next.
TEST(ZXMethods, HintWordsDecideDepthBlendingAndGeometry)
{
    ASSERT_NE(model().board, nullptr);
    BoardWindow d;
    d.gc().state.enables.blend = GL_TRUE;
    withHints(LEO_HINT_LEO, [&] {
        EXPECT_TRUE(__glLeoFastDepth(&d.gc()));
        EXPECT_FALSE(__glLeoSlowRender(&d.gc())); // smooth alpha blending on the board
        EXPECT_FALSE(__glLeoSlowGeometry(&d.gc()));
        EXPECT_FALSE(__glLeoSlowVector(&d.gc()));
    });
    withHints(0, [&] {
        EXPECT_FALSE(__glLeoFastDepth(&d.gc())); // GL_LESS in software
        d.gc().state.depth.testFunc = GL_LEQUAL;
        EXPECT_TRUE(__glLeoFastDepth(&d.gc()));
        EXPECT_TRUE(__glLeoSlowRender(&d.gc()));
        d.gc().state.light.shadeModel = GL_FLAT; // flat blending passes whatever the hints
        EXPECT_FALSE(__glLeoSlowRender(&d.gc()));
        EXPECT_TRUE(__glLeoSlowGeometry(&d.gc()));
        EXPECT_TRUE(__glLeoSlowVector(&d.gc()));
    });
    // The window still has GL_LEQUAL and flat shading from the block before. This hint alone
    // separates the two predicates: vectors go to the board while other geometry stays in
    // software.
    withHints(LEO_HINT_VECTOR, [&] {
        EXPECT_TRUE(__glLeoSlowGeometry(&d.gc()));
        EXPECT_FALSE(__glLeoSlowVector(&d.gc()));
    });
}

TEST(ZXMethods, StatesTheBoardCannotDrawGoToSoftware)
{
    ASSERT_NE(model().board, nullptr);
    using Change = std::function<void(__glRenderContext &)>;
    // In each row a state that is slow to render is slow for geometry too; the reverse does not
    // hold, as the clip plane row shows.
    struct Case {
        const char *what;
        Change change;
        bool slowRender, slowGeometry;
    } cases[] = {
        {"nothing", [](__glRenderContext &) {}, false, false},
        {"feedback", [](__glRenderContext &g) { g.renderMode = GL_FEEDBACK; }, true, true},
        {"fog", [](__glRenderContext &g) { g.state.enables.fog = GL_TRUE; }, true, true},
        {"stencil", [](__glRenderContext &g) { g.state.enables.stencilTest = GL_TRUE; }, true, true},
        {"texturing", [](__glRenderContext &g) { g.texturingActive = GL_TRUE; }, true, true},
        {"alpha planes", [](__glRenderContext &g) { g.modes.alphaBits = 8; }, true, true},
        {"alpha test", [](__glRenderContext &g) { g.state.enables.alphaTest = GL_TRUE; }, true, true},
        {"blend one one",
         [](__glRenderContext &g) {
             // The baseline's alpha factors are accepted under the same hint in the test above, so
             // it is the GL_ONE pair that forces software here.
             g.state.enables.blend = GL_TRUE;
             g.state.raster.blendSrc = GL_ONE;
             g.state.raster.blendDst = GL_ONE;
         },
         true, true},
        {"front and back", [](__glRenderContext &g) { g.state.raster.drawBuffer = GL_FRONT_AND_BACK; }, false, true},
        {"clip plane", [](__glRenderContext &g) { g.state.enables.clipPlanes = 1; }, false, true},
        {"cull both",
         [](__glRenderContext &g) {
             g.state.enables.cullFace = GL_TRUE;
             g.state.polygon.cull = GL_FRONT_AND_BACK;
         },
         false, true},
        {"cull back",
         [](__glRenderContext &g) {
             g.state.enables.cullFace = GL_TRUE;
             g.state.polygon.cull = GL_BACK;
         },
         false, false},
    };
    // With this hint the unchanged baseline is fast, so a slow answer comes from the state a row
    // changes.
    withHints(LEO_HINT_LEO, [&] {
        for (const Case &c : cases) {
            // A new window for each row keeps one row's change out of the next.
            BoardWindow d;
            c.change(d.gc());
            EXPECT_EQ(bool(__glLeoSlowRender(&d.gc())), c.slowRender) << c.what;
            EXPECT_EQ(bool(__glLeoSlowGeometry(&d.gc())), c.slowGeometry) << c.what;
        }
        // Dithering matters in colour-index mode only; an 8-bit overlay is
        // always drawn in software.
        BoardWindow ci(true);
        ci.gc().state.enables.dither = GL_TRUE;
        EXPECT_TRUE(__glLeoSlowRender(&ci.gc()));
        BoardWindow rgb;
        rgb.gc().state.enables.dither = GL_TRUE;
        EXPECT_FALSE(__glLeoSlowRender(&rgb.gc()));
        BoardWindow overlay(true, 1);
        EXPECT_TRUE(__glLeoSlowRender(&overlay.gc()));
        // The switch for forcing software.
        __glnAccelOffFlag = 1;
        // The same window answered false just above, so only the flag can have turned the answer.
        EXPECT_TRUE(__glLeoSlowRender(&rgb.gc()));
        // The flag is global and outlives this test, so it has to be cleared for the tests that
        // follow.
        __glnAccelOffFlag = 0;
    });
}

// GL_ALWAYS passes every fragment, so its comparison rejects nothing; GL_NEVER rejects every
// fragment and so still counts as an enabled test.
TEST(ZXMethods, DepthAlwaysCountsAsDisabled)
{
    BoardWindow d;
    const struct {
        bool test;
        GLenum func;
        bool disabled;
    } cases[] = {{false, GL_LESS, true}, {true, GL_LESS, false}, {true, GL_ALWAYS, true}, {true, GL_NEVER, false}};
    for (const auto &c : cases) {
        // Both fields are set for each case, so sharing one window carries nothing over.
        d.gc().state.enables.depthTest = c.test;
        d.gc().state.depth.testFunc = c.func;
        EXPECT_EQ(bool(__glLeoDepthDisabled(&d.gc())), c.disabled) << c.test << " " << c.func;
    }
}

TEST(ZXMethods, ValidateInstallsTheHooksAndMarksTheGeometryStale)
{
    ASSERT_NE(model().board, nullptr);
    BoardWindow d(true);
    d.gc().state.enables.logicOp = GL_TRUE;
    d.gc().state.raster.logicOp = GL_XOR;
    // Cleared first, so that the 2 expected at the end must have been set by the validation.
    model().board->geom_state = 0;
    __glLeoValidateMethods(&d.gc());
    EXPECT_EQ(d.gc().procs.applyScissor, __glLeoApplyScissor);
    EXPECT_EQ(d.gc().procs.applyViewport, __glLeoApplyViewport);
    EXPECT_EQ(d.gc().procs.clearBuffers, __glLeoClearBuffers);
    // GL_XOR is 0x1506 and the sixteen logic operations start at 0x1500, so its low four bits, 6,
    // are what bits 18 to 21 of the buffer select word hold.
    EXPECT_EQ((d.info()->bufsel[0] >> 18) & 0xF, 6);
    EXPECT_EQ(model().board->geom_state, 2);
}
