// The pickers, the span chain's first stage, the resource table and the
// visual configuration answers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "glcontext.h"
#include "glxconfig.h"

namespace {

// The context comes from calloc, so the default delete would be wrong. The tables held by the
// context are released before the block that points to them.
struct PickContextDeleter {
    void operator()(__glRenderContext *gc) const
    {
        __glFreeAlphaTest(gc);
        __glFreeEvaluatorState(gc);
        std::free(gc);
    }
};
using PickContextPtr = std::unique_ptr<__glRenderContext, PickContextDeleter>;

// Filled by colourSpan, one entry per call. The vectors are shared by the whole process, so a test
// must clear them before it counts.
std::vector<int> widths;
std::vector<GLint> starts;
int colourSpans = 0;
int depthSpans = 0;

// Serves as the last stage of the span chain. It copies x at the moment of the call, because the
// caller moves the fragment along between pieces and restores it afterwards.
void colourSpan(__glColorBuffer *, __glFragment *f, __glShade *, GLint w)
{
    colourSpans++;
    widths.push_back(w);
    starts.push_back(f->x);
}
// Never meant to draw; it only gives the buffer a valid address for the stippled chain.
void colourStippledSpan(__glColorBuffer *, __glFragment *, __glShade *, GLint, GLuint *) {}
void depthSpan(__glColorBuffer *, __glFragment *, __glShade *, GLint)
{
    depthSpans++;
}
void depthStippledSpan(__glColorBuffer *, __glFragment *, __glShade *, GLint, GLuint *) {}

// An RGBA, double-buffered context with front and back colour buffers and
// the generic pickers, at the initial state that matters to the pickers.
PickContextPtr newPickContext(bool depth = true)
{
    // Zeroed memory alone is not a usable start: GL_ALWAYS, GL_ONE, GL_FILL and the other
    // enumerants set below are not 0.
    auto *gc = static_cast<__glRenderContext *>(std::calloc(1, sizeof(__glRenderContext)));
    gc->dispatch = &__glImmedTable;
    gc->renderMode = GL_RENDER;
    gc->modes.rgbMode = GL_TRUE;
    gc->modes.doubleBufferMode = GL_TRUE;
    gc->modes.haveDepthBuffer = depth;
    gc->procs.vertexProc = __GL_NOP(__glVertexProc);
    // Both buffers share the same span procedure, so a test can recognise the colour stage
    // whichever buffer is drawn to.
    for (__glColorBuffer *cb : {&gc->front, &gc->back}) {
        cb->header.context = gc;
        cb->span = colourSpan;
        cb->stippledSpan = colourStippledSpan;
    }
    gc->frontBuffer = &gc->front;
    gc->backBuffer = &gc->back;
    gc->depthBuffer.header.context = gc;
    gc->depthBuffer.span = depthSpan;
    gc->depthBuffer.stippledSpan = depthStippledSpan;
    __glContextState &s = gc->state;
    s.raster.drawBuffer = GL_BACK;
    s.raster.alphaFunction = GL_ALWAYS;
    s.raster.blendSrc = GL_ONE;
    s.raster.blendDst = GL_ZERO;
    s.pixel.readBuffer = GL_BACK;
    s.polygon.frontMode = s.polygon.backMode = GL_FILL;
    s.light.shadeModel = GL_SMOOTH;
    // A size of one pixel is what selects __glRenderAliasedPoint1.
    s.point.aliasedSize = 1;
    s.hints.fog = GL_DONT_CARE;
    s.texture.env.mode = GL_MODULATE;
    s.texture.s.mode = s.texture.t.mode = GL_EYE_LINEAR;
    gc->drawableWidth = 100;
    gc->drawableHeight = 100;
    // Installs the pickers behind procs.pickAllProcs. The tests change the state after this and
    // then call that pointer to have the choices made.
    __glInitPickProcs(gc);
    return PickContextPtr(gc);
}

} // namespace

TEST(GLPickers, InitialStateChoosesFastPaths)
{
    PickContextPtr gc = newPickContext();
    gc->procs.pickAllProcs(gc.get());
    const __glProcTable &p = gc->procs;
    // The draw and read buffers are pointers derived from the GL_BACK settings, and they are valid
    // only after picking.
    EXPECT_EQ(gc->drawBuffer, &gc->back);
    EXPECT_EQ(gc->readBuffer, &gc->back);
    EXPECT_EQ(p.spanEntry, __glScissorSpan);
    EXPECT_EQ(p.spanAfterEntry, colourSpan);
    EXPECT_EQ(p.renderTriangleProc, __glRenderSmoothTriangle);
    EXPECT_EQ(p.fillFrontProc, __glFillRGBTriangle);
    EXPECT_EQ(p.renderPoint, __glRenderAliasedPoint1);
    EXPECT_EQ(p.point3, __glFastPoint3);
    EXPECT_EQ(p.renderLineProc, __glRenderAliasLine);
    EXPECT_EQ(p.clipTriangle, __glClipTriangle);
    EXPECT_EQ(p.texCoordProc, __glCalcTexture);
    // An unused texture or fog stage is a null pointer and not a no-op procedure.
    EXPECT_EQ(p.textureFragmentProc, nullptr);
    EXPECT_EQ(p.fogFragmentProc, nullptr);
    // With lighting, fog and texturing off a vertex needs only its window position; smooth shading
    // adds the front colour to the second mask.
    EXPECT_EQ(gc->vertex.vertexNeeds, GLuint(__GL_VX_WINDOW));
    EXPECT_EQ(gc->vertex.matValidateNeeds, GLuint(__GL_VX_WINDOW | __GL_VX_FRONT_COLOR));
    EXPECT_EQ(p.validateVertex3, __glValidateWindow);
    // The clip box is derived from the drawable, here 100 pixels wide.
    EXPECT_EQ(gc->clipBox.x1, 100);
}

TEST(GLPickers, AlphaNeverMakesSpanStageOneTheNoOp)
{
    PickContextPtr gc = newPickContext();
    gc->state.enables.alphaTest = GL_TRUE;
    gc->state.raster.alphaFunction = GL_NEVER;
    gc->procs.pickAllProcs(gc.get());
    // GL_NEVER rejects every fragment, so the entry itself becomes the no-op and no later stage
    // has to run.
    EXPECT_TRUE(__GL_IS_NOP(gc->procs.spanEntry));
    EXPECT_TRUE(__GL_IS_NOP(gc->procs.stippledSpanAfterEntry));
    // In colour-index mode the alpha test does not apply.
    gc->modes.rgbMode = GL_FALSE;
    // The alpha test is still enabled with GL_NEVER at this point; only the mode changes, and the
    // normal entry comes back.
    gc->modes.colorIndexMode = GL_TRUE;
    gc->procs.pickAllProcs(gc.get());
    EXPECT_EQ(gc->procs.spanEntry, __glScissorSpan);
}

TEST(GLPickers, SpanChainStages)
{
    PickContextPtr gc = newPickContext();
    // Four features are switched on at once to show their order: polygon stipple at the entry,
    // then alpha, then depth, then the write to both colour buffers.
    gc->state.enables.alphaTest = GL_TRUE;
    gc->state.raster.alphaFunction = GL_LESS;
    gc->state.enables.depthTest = GL_TRUE;
    gc->state.enables.polygonStipple = GL_TRUE;
    gc->state.raster.drawBuffer = GL_FRONT_AND_BACK;
    gc->procs.pickAllProcs(gc.get());
    const __glProcTable &p = gc->procs;
    EXPECT_EQ(p.spanEntry, __glPolygonStippleSpan);
    EXPECT_EQ(p.spanAfterEntry, __glAlphaTestSpan);
    EXPECT_EQ(p.stippledSpanAfterEntry, __glStippleAlphaTestSpan);
    // The depth stage is the depth buffer's own span procedure, whereas the fan-out to both colour
    // buffers is a library procedure.
    EXPECT_EQ(p.spanAfterAlpha, depthSpan);
    EXPECT_EQ(p.spanAfterDepth, __glFrontAndBackSpan);
    EXPECT_EQ(p.stippledSpanAfterDepth, __glStippleFrontAndBackSpan);
}

TEST(GLPickers, TestsWithoutTheirBufferPass)
{
    // Depth and stencil tests on a visual without those buffers: the chain
    // goes straight to the colour stage.
    PickContextPtr gc = newPickContext(false);
    // The visual has no depth buffer, and newPickContext never declares a stencil buffer, so
    // neither test may add a stage.
    gc->state.enables.depthTest = GL_TRUE;
    gc->state.enables.stencilTest = GL_TRUE;
    gc->procs.pickAllProcs(gc.get());
    EXPECT_EQ(gc->procs.spanAfterEntry, colourSpan);
    EXPECT_NE(gc->procs.spanAfterEntry, nullptr);
}

TEST(GLPickers, PolygonModes)
{
    struct Case {
        GLenum front, back;
        __glTriangleProc render;
        // A face has a fill procedure exactly when its own mode is GL_FILL. The mixed renderer is
        // used as soon as one face is not filled, even if both faces have the same mode.
        bool frontFill, backFill;
    } cases[] = {
        {GL_FILL, GL_LINE, __glRenderMixedTriangle, true, false},
        {GL_POINT, GL_FILL, __glRenderMixedTriangle, false, true},
        {GL_LINE, GL_LINE, __glRenderMixedTriangle, false, false},
        {GL_FILL, GL_FILL, __glRenderSmoothTriangle, true, true},
    };
    for (const Case &c : cases) {
        // A fresh context for each case keeps procedures picked for one pair of modes from showing
        // up in the next.
        PickContextPtr gc = newPickContext();
        gc->state.polygon.frontMode = c.front;
        gc->state.polygon.backMode = c.back;
        gc->procs.pickAllProcs(gc.get());
        EXPECT_EQ(gc->procs.renderTriangleProc, c.render) << c.front << " " << c.back;
        EXPECT_EQ(gc->procs.fillFrontProc != nullptr, c.frontFill);
        EXPECT_EQ(gc->procs.fillBackProc != nullptr, c.backFill);
    }
}

TEST(GLPickers, FillProcedureChoice)
{
    struct Case {
        // Changes one thing in the initial state. Smooth colour, flat colour and smooth colour
        // with depth have fillers of their own; fog, an alpha buffer and blending fall back to the
        // general one, and smoothing takes the antialiased one.
        void (*set)(__glRenderContext *);
        __glFillTriangleProc fill;
    } cases[] = {
        {[](__glRenderContext *) {}, __glFillRGBTriangle},
        {[](__glRenderContext *gc) { gc->state.light.shadeModel = GL_FLAT; }, __glFillFlatTriangle},
        {[](__glRenderContext *gc) { gc->state.enables.depthTest = GL_TRUE; }, __glFillRGBZTriangle},
        {[](__glRenderContext *gc) { gc->state.enables.fog = GL_TRUE; }, __glFillTriangle},
        {[](__glRenderContext *gc) { gc->modes.haveAlphaBuffer = GL_TRUE; }, __glFillTriangle},
        {[](__glRenderContext *gc) {
             // Blending with GL_ONE and GL_ZERO just yields the source colour, so a factor is
             // changed as well to make blending matter.
             gc->state.enables.blend = GL_TRUE;
             gc->state.raster.blendSrc = GL_SRC_ALPHA;
         },
         __glFillTriangle},
        {[](__glRenderContext *gc) { gc->state.enables.polygonSmooth = GL_TRUE; }, __glFillAntiAliasedTriangle},
    };
    for (const Case &c : cases) {
        PickContextPtr gc = newPickContext();
        c.set(gc.get());
        gc->procs.pickAllProcs(gc.get());
        EXPECT_EQ(gc->procs.fillFrontProc, c.fill);
    }
}

TEST(GLPickers, VertexNeeds)
{
    PickContextPtr gc = newPickContext();
    gc->state.enables.lighting = GL_TRUE;
    gc->state.enables.fog = GL_TRUE;
    gc->procs.pickAllProcs(gc.get());
    EXPECT_EQ(gc->vertex.vertexNeeds, 0x78u);
    EXPECT_EQ(gc->procs.validateVertex2, __glValidateVertex2);
    EXPECT_EQ(gc->procs.fogVertexProc, __glFogVertex);
    gc->state.light.model.twoSided = GL_TRUE;
    gc->procs.pickAllProcs(gc.get());
    // Two-sided lighting adds the two lowest bits to 0x78, giving 0x7b.
    EXPECT_EQ(gc->vertex.matValidateNeeds, 0x7bu);
    gc->state.light.shadeModel = GL_FLAT;
    gc->procs.pickAllProcs(gc.get());
    // Flat shading empties this mask although lighting and two-sided mode are still on.
    EXPECT_EQ(gc->vertex.matValidateNeeds, 0u);
}

TEST(GLPickers, TextureNeedsAndProcedures)
{
    PickContextPtr gc = newPickContext();
    // The levels keep a pointer to this array, so it is static and outlives the context.
    static GLfloat texels[16];
    gc->texture2D.dim = 2;
    gc->texture2D.level[0] = {texels, 2, 2, 2, 2, 2.0f, 2.0f, 1, 1, 0, 3};
    // Level 1 is 1 x 1, half of the 2 x 2 base in each direction, which completes the mipmap
    // chain.
    gc->texture2D.level[1] = {texels, 1, 1, 1, 1, 1.0f, 1.0f, 0, 0, 0, 3};
    gc->texture2D.maxLevel = 1;
    gc->texture2D.params.minFilter = GL_LINEAR_MIPMAP_NEAREST;
    gc->texture2D.params.magFilter = GL_LINEAR;
    gc->state.enables.texture2D = GL_TRUE;
    gc->state.enables.texGen[0] = gc->state.enables.texGen[1] = GL_TRUE;
    gc->state.texture.s.mode = gc->state.texture.t.mode = GL_SPHERE_MAP;
    gc->procs.pickAllProcs(gc.get());
    EXPECT_TRUE(gc->texturingActive);
    // Texturing with sphere mapping on both coordinates adds needs to the window position, 0x40.
    EXPECT_EQ(gc->vertex.vertexNeeds, GLuint(0x40 | 0x04 | 0x18));
    EXPECT_EQ(gc->procs.texCoordProc, __glCalcSphereMap);
    EXPECT_EQ(gc->procs.textureFragmentProc, __glMipMapFragment);
    EXPECT_EQ(gc->texture2D.c, 2.0f);
    EXPECT_EQ(gc->texture2D.envProc, __glTextureModulate3);
    EXPECT_EQ(gc->texture2D.minifyProc, __glLMNFilter);
    EXPECT_EQ(gc->texture2D.extractProc, __glExtractTexel3);
    EXPECT_EQ(gc->procs.fillFrontProc, __glFillTriangle);

    // An inconsistent 2D texture: no texturing, even with 1D enabled.
    gc->texture2D.level[1].width = 2;
    gc->texture1D.level[0] = {texels, 4, 1, 4, 1, 4.0f, 1.0f, 2, 0, 0, 1};
    gc->state.enables.texture1D = GL_TRUE;
    gc->procs.pickAllProcs(gc.get());
    EXPECT_FALSE(gc->texturingActive);
    EXPECT_EQ(gc->procs.textureFragmentProc, nullptr);
}

TEST(GLPickers, FeedbackAndSelection)
{
    PickContextPtr gc = newPickContext();
    // The render mode replaces all three primitive renderers, and the change takes effect only
    // when the pickers run again.
    gc->renderMode = GL_SELECT;
    gc->procs.pickAllProcs(gc.get());
    EXPECT_EQ(gc->procs.renderPoint, __glSelectPoint);
    EXPECT_EQ(gc->procs.renderLineProc, __glSelectLine);
    EXPECT_EQ(gc->procs.renderTriangleProc, __glSelectTriangle);
    gc->renderMode = GL_FEEDBACK;
    gc->procs.pickAllProcs(gc.get());
    EXPECT_EQ(gc->procs.renderTriangleProc, __glFeedbackTriangle);
}

TEST(GLSpans, ScissorSpanClipsAndSplitsWideRows)
{
    PickContextPtr gc = newPickContext();
    // The row must be wider than 2048 pixels for the splitting to happen, and the box of 100 would
    // cut it too short.
    gc->drawableWidth = 6000;
    gc->procs.pickAllProcs(gc.get());
    __glFragment f{};
    f.x = -100;
    f.y = 10;
    f.color = {1, 0, 0, 1};
    __glShade sh{};
    sh.smooth = GL_TRUE;
    // The red value grows by 0.5 per pixel, so skipping the 100 clipped pixels moves it by 50. The
    // check on f.color.r proves that the caller's fragment gets its old value back.
    sh.drdx = 0.5f;
    widths.clear();
    starts.clear();
    gc->procs.spanEntry(gc->drawBuffer, &f, &sh, 5100);
    // Clipping removes the 100 pixels left of 0, and the other 5000 are split as 2048 + 2048 +
    // 904, starting at 0, 2048 and 4096.
    EXPECT_EQ(widths, (std::vector<int>{2048, 2048, 904}));
    EXPECT_EQ(starts, (std::vector<GLint>{0, 2048, 4096}));
    EXPECT_EQ(f.x, -100);       // restored
    EXPECT_EQ(f.color.r, 1.0f); // restored

    // Rows outside the clip box draw nothing.
    widths.clear();
    // The drawable is 100 rows high, so rows 0 to 99 are inside and 100 is the first one outside.
    f.y = 100;
    gc->procs.spanEntry(gc->drawBuffer, &f, &sh, 10);
    EXPECT_TRUE(widths.empty());
}

TEST(GLResources, PairsAreUniqueAndKeysPointerWide)
{
    int a = 0, b = 0;
    const uintptr_t low = 0x1234;
    // If keys were cut to 32 bits, this one would equal low and the second add would be refused.
    // The shift itself needs a 64-bit uintptr_t.
    const uintptr_t high = (uintptr_t(1) << 40) | low; // differs only above bit 31
    EXPECT_TRUE(__glXAddResource(__GLX_RES_CONTEXT, low, &a));
    EXPECT_TRUE(__glXAddResource(__GLX_RES_CONTEXT, high, &b));
    // A repeated pair of type and key is refused and the first value stays, as the lookup of low
    // below confirms by finding &a.
    EXPECT_FALSE(__glXAddResource(__GLX_RES_CONTEXT, low, &b));
    EXPECT_TRUE(__glXAddResource(__GLX_RES_DRAWABLE, low, &b)); // other type
    void *v = nullptr;
    EXPECT_TRUE(__glXFindResource(__GLX_RES_CONTEXT, high, &v));
    EXPECT_EQ(v, &b);
    EXPECT_TRUE(__glXFindResource(__GLX_RES_CONTEXT, low, &v));
    EXPECT_EQ(v, &a);

    // Walk the type while deleting: every record is visited once.
    int visited = 0;
    // The returned position is handed back to continue the walk, and a negative one ends it.
    // Deleting the record just visited must not make the walk skip or repeat another.
    for (GLint pos = __glXFindNextResource(__GLX_RES_CONTEXT, &v, 0); pos >= 0;
         pos = __glXFindNextResource(__GLX_RES_CONTEXT, &v, pos)) {
        visited++;
        // The walk gives only the value, so the key is worked out from which variable it points
        // to.
        EXPECT_TRUE(__glXDeleteResource(__GLX_RES_CONTEXT, v == &a ? low : high));
    }
    EXPECT_EQ(visited, 2);
    EXPECT_FALSE(__glXFindResource(__GLX_RES_CONTEXT, low, &v));
    EXPECT_FALSE(__glXDeleteResource(__GLX_RES_CONTEXT, low));
    // The drawable record with the same key outlived the context deletions. Removing it leaves
    // nothing of this test in the shared table.
    EXPECT_TRUE(__glXDeleteResource(__GLX_RES_DRAWABLE, low));
}

TEST(GLVisualConfigs, AttributeAnswers)
{
    GLint v = -1;
    EXPECT_EQ(__glXFindData(7, GLX_RED_SIZE, &v), 0);
    EXPECT_EQ(v, 8);
    // Entry 6 answers level 1, which in GLX means an overlay above the main planes.
    EXPECT_EQ(__glXFindData(6, GLX_LEVEL, &v), 0);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(__glXFindData(0, GLX_DEPTH_SIZE, &v), 0);
    EXPECT_EQ(v, 32);
    EXPECT_EQ(__glXFindData(0, GLX_USE_GL, &v), 0);
    EXPECT_EQ(v, 1);
    v = -1;
    // 18 is just past GLX_ACCUM_ALPHA_SIZE, the last of the basic attributes. The answer 2 is
    // GLX_BAD_ATTRIBUTE, and the output must stay untouched.
    EXPECT_EQ(__glXFindData(0, 18, &v), 2);
    EXPECT_EQ(v, -1);
}
