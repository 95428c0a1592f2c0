// Fragment store procedures: single fragments (points, bitmaps, pixel
// rectangles) pass the clip box, alpha, stencil and depth tests and are
// stored into the draw buffer, into both buffers, or nowhere.  One procedure
// per combination; the picker chooses it once per state change.
#include "glcontext.h"

namespace {

// The test bits combine into both the template argument and the row number of storeTable, so
// changing a value means reordering that table.
enum : unsigned { kAlpha = 1, kStencil = 2, kDepth = 4 };
enum Dest { kOwn, kBoth, kNone };

// Runs one fragment through the selected tests in the fixed order clip, alpha, stencil, depth.
// Each `if constexpr` drops an unselected stage at compile time, so a procedure pays only for its
// own tests. The order matters: a fragment rejected by clip or alpha must leave the stencil and
// depth buffers untouched.
template <unsigned Tests, Dest D>
void storeFragment(__glColorBuffer *cfb, const __glFragment *frag)
{
    __glRenderContext *gc = cfb->header.context;
    const __glClipBox &box = gc->clipBox;
    const GLint x = frag->x, y = frag->y;
    // The lower edges are inside the box and the upper edges outside: with x0 = 0 and x1 = 640, x
    // = 639 passes and x = 640 is dropped.
    if (x < box.x0 || y < box.y0 || x >= box.x1 || y >= box.y1) {
        return;
    }
    if constexpr ((Tests & kAlpha) != 0) {
        const GLfloat a = frag->color.a;
        // Alpha is truncated to a table index and limited at both ends. With 256 entries, 300.7
        // reads entry 255, 12.9 reads entry 12, and a negative value reads entry 0.
        const GLint i = a > 0.0f ? GLint(a) : 0;
        const GLint top = gc->front.alphaTestTableSize - 1;
        if (!gc->front.alphaTestTable[i < top ? i : top]) {
            return;
        }
    }
    __glStencilBuffer *sfb = &gc->stencilBuffer;
    if constexpr ((Tests & kStencil) != 0) {
        if (!sfb->test(sfb, x, y)) {
            sfb->failOpProc(sfb, x, y);
            return;
        }
    }
    if constexpr ((Tests & kDepth) != 0) {
        __glDepthBuffer *dfb = &gc->depthBuffer;
        if (!dfb->test(dfb, x, y, frag->z)) {
            // The stencil test has passed by now, so this failure takes the depth-fail operation,
            // not the fail one.
            if constexpr ((Tests & kStencil) != 0) {
                sfb->depthFailOpProc(sfb, x, y);
            }
            return;
        }
    }
    // Also reached when no depth test is selected: a missing depth test counts as passed, so the
    // depth-pass operation still applies.
    if constexpr ((Tests & kStencil) != 0) {
        sfb->depthPassOpProc(sfb, x, y);
    }
    // With kNone neither branch is compiled. The fragment is not stored, but its stencil and depth
    // effects above have already happened.
    if constexpr (D == kOwn) {
        cfb->store(cfb, frag);
    } else if constexpr (D == kBoth) {
        // kBoth ignores `cfb` as a destination and uses the context's two buffers, so both must
        // exist; the picker checks for the back buffer before choosing this column.
        gc->backBuffer->store(gc->backBuffer, frag);
        gc->frontBuffer->store(gc->frontBuffer, frag);
    }
}

} // namespace

extern "C" {

// Generates the own-buffer and front-and-back variants of one test combination as plain functions
// whose addresses storeTable can hold.
#define __GL_STORE_FAMILY(name, tests)                                                                                 \
    void __glStore##name(__glColorBuffer *cfb, const __glFragment *frag)                                               \
    {                                                                                                                  \
        storeFragment<tests, kOwn>(cfb, frag);                                                                         \
    }                                                                                                                  \
    void __glStore##name##FrontAndBack(__glColorBuffer *cfb, const __glFragment *frag)                                 \
    {                                                                                                                  \
        storeFragment<tests, kBoth>(cfb, frag);                                                                        \
    }

__GL_STORE_FAMILY(AlphaStencilDepth, kAlpha | kStencil | kDepth)
__GL_STORE_FAMILY(AlphaStencil, kAlpha | kStencil)
__GL_STORE_FAMILY(AlphaDepth, kAlpha | kDepth)
__GL_STORE_FAMILY(StencilDepth, kStencil | kDepth)
__GL_STORE_FAMILY(Alpha, kAlpha)
__GL_STORE_FAMILY(Stencil, kStencil)
__GL_STORE_FAMILY(Depth, kDepth)
#undef __GL_STORE_FAMILY

void __glTestAlphaStencilDepth(__glColorBuffer *cfb, const __glFragment *frag)
{
    storeFragment<kAlpha | kStencil | kDepth, kNone>(cfb, frag);
}

void __glTestAlphaStencil(__glColorBuffer *cfb, const __glFragment *frag)
{
    storeFragment<kAlpha | kStencil, kNone>(cfb, frag);
}

void __glTestAlphaDepth(__glColorBuffer *cfb, const __glFragment *frag)
{
    storeFragment<kAlpha | kDepth, kNone>(cfb, frag);
}

void __glTestStencilDepth(__glColorBuffer *cfb, const __glFragment *frag)
{
    storeFragment<kStencil | kDepth, kNone>(cfb, frag);
}

// There is no alpha-only counterpart: an alpha test changes no buffer, so with nothing to draw
// into, storeTable uses __glStoreNothing for that row.
void __glTestStencil(__glColorBuffer *cfb, const __glFragment *frag)
{
    storeFragment<kStencil, kNone>(cfb, frag);
}

void __glTestDepth(__glColorBuffer *cfb, const __glFragment *frag)
{
    storeFragment<kDepth, kNone>(cfb, frag);
}

void __glStoreFrontAndBack(__glColorBuffer *cfb, const __glFragment *frag)
{
    storeFragment<0, kBoth>(cfb, frag);
}

void __glStoreNothing(__glColorBuffer *, const __glFragment *) {}

// Rows indexed by A + 2S + 4D; columns front-and-back, own, none.  Row 0
// has no own entry: the draw buffer's own store serves.
static const __glStoreProc storeTable[8][3] = {
    {__glStoreFrontAndBack, nullptr, __glStoreNothing},
    {__glStoreAlphaFrontAndBack, __glStoreAlpha, __glStoreNothing},
    {__glStoreStencilFrontAndBack, __glStoreStencil, __glTestStencil},
    {__glStoreAlphaStencilFrontAndBack, __glStoreAlphaStencil, __glTestAlphaStencil},
    {__glStoreDepthFrontAndBack, __glStoreDepth, __glTestDepth},
    {__glStoreAlphaDepthFrontAndBack, __glStoreAlphaDepth, __glTestAlphaDepth},
    {__glStoreStencilDepthFrontAndBack, __glStoreStencilDepth, __glTestStencilDepth},
    {__glStoreAlphaStencilDepthFrontAndBack, __glStoreAlphaStencilDepth, __glTestAlphaStencilDepth},
};

// Reduces the state to a row of active tests and a column for the destination, then installs one
// procedure. It has to run again after a change to the enables, the draw buffer, or the buffers'
// test procedures, since the installed procedure does not look at these itself.
void __glGenericPickStoreProcs(__glRenderContext *gc)
{
    const __glEnableState &en = gc->state.enables;
    // A test whose buffer the visual lacks (or whose test is not set up)
    // lets every fragment pass: it adds no stage.
    GLuint row = 0;
    // Alpha and depth without stencil, for example, give 1 + 4 = row 5.
    if (en.alphaTest && gc->modes.rgbMode && gc->front.alphaTestTable) {
        row |= kAlpha;
    }
    if (en.stencilTest && gc->modes.haveStencilBuffer && gc->stencilBuffer.test) {
        row |= kStencil;
    }
    if (en.depthTest && gc->modes.haveDepthBuffer && gc->depthBuffer.test) {
        row |= kDepth;
    }
    GLint column;
    switch (gc->state.raster.drawBuffer) {
    case GL_NONE: column = 2; break;
    case GL_FRONT_AND_BACK:
        // A single-buffered visual draws into its front buffer only.
        column = gc->modes.doubleBufferMode && gc->backBuffer ? 0 : 1;
        break;
    case GL_FRONT:
    case GL_BACK:
    case GL_AUX0:
    case GL_AUX1:
    case GL_AUX2:
    case GL_AUX3: column = 1; break;
    // An unrecognised draw buffer leaves the installed procedure as it was.
    default: return;
    }
    // This is the one null entry of the table, so it must be handled before the lookup. Calling
    // the buffer's own store directly also saves a wrapper. If there is no draw buffer or it has
    // no store, the previous procedure stays installed.
    if (column == 1 && row == 0) {
        if (gc->drawBuffer && gc->drawBuffer->store) {
            gc->procs.storeFragment = gc->drawBuffer->store;
        }
        return;
    }
    gc->procs.storeFragment = storeTable[row][column];
}

} // extern "C"
