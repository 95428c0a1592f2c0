// The 32-bit depth buffer: depth commands, the per-fragment test, the depth
// stage of the span chain, clearing, and reading and writing single values.
// Depth 1.0 is stored as the buffer's scale 0xFFFFF708.
#include <algorithm>
#include <cstdio>

#include "depthcompare.h"
#include "glcontext.h"

namespace {

// Compares fragments with stored 32-bit depths, one at a time or in spans, and clears and reads
// the stored values. Templates fix the comparison and write mode at compile time; tables indexed
// by the depth state select an instance, and the pick procedure installs it in the buffer's slots.
// A span stage walks depth across the row, builds a mask of passing pixels, runs the stencil
// operations and then calls the next stage in the context's procedures. Addresses are found by
// removing the context's offsets from window coordinates, so callers must stay inside the buffer.
// State commands therefore store the new value before picking again.
inline GLuint *element(__glDepthBuffer *dfb, GLint x, GLint y)
{
    const __glRenderContext *gc = dfb->header.context;
    return static_cast<GLuint *>(dfb->header.base) + ptrdiff_t(y - gc->yOffset) * dfb->header.outerWidth +
           (x - gc->xOffset);
}

template <GLenum F>
inline bool passes(GLuint z, GLuint stored)
{
    return __glDepthPasses<F>(z, stored);
}

// ---------------------------------------------------------------------------
// Fragment tests.

template <GLenum F, bool Write>
GLboolean fragmentTest(__glDepthBuffer *dfb, GLint x, GLint y, GLuint z)
{
    // F is a template constant, so this branch settles at compile time and GL_NEVER does not touch
    // depth memory.
    if (F == GL_NEVER) {
        return GL_FALSE;
    }
    GLuint *e = element(dfb, x, y);
    if (!passes<F>(z, *e)) {
        return GL_FALSE;
    }
    // The stored depth changes only after the comparison has succeeded.
    if (Write) {
        *e = z;
    }
    return GL_TRUE;
}

GLboolean alwaysNoWrite(__glDepthBuffer *, GLint, GLint, GLuint)
{
    return GL_TRUE;
}

// Skips reading the old depth, since no comparison is needed. The store returns 1, which becomes a
// pass.
GLboolean alwaysWrite(__glDepthBuffer *dfb, GLint x, GLint y, GLuint z)
{
    return __glDepth32Store(dfb, x, y, z) != 0;
}

typedef GLboolean (*FragmentTest)(__glDepthBuffer *, GLint, GLint, GLuint);

// Entries 0 to 7 write and 8 to 15 do not, each half in the order of the GL comparison enums.
// GL_LEQUAL with writes off is 3 + 8 = 11. Entry 8 may use the writing instance because GL_NEVER
// returns before any write.
const FragmentTest fragmentTests[16] = {
    fragmentTest<GL_NEVER, true>,    fragmentTest<GL_LESS, true>,
    fragmentTest<GL_EQUAL, true>,    fragmentTest<GL_LEQUAL, true>,
    fragmentTest<GL_GREATER, true>,  fragmentTest<GL_NOTEQUAL, true>,
    fragmentTest<GL_GEQUAL, true>,   alwaysWrite,
    fragmentTest<GL_NEVER, true>,    fragmentTest<GL_LESS, false>,
    fragmentTest<GL_EQUAL, false>,   fragmentTest<GL_LEQUAL, false>,
    fragmentTest<GL_GREATER, false>, fragmentTest<GL_NOTEQUAL, false>,
    fragmentTest<GL_GEQUAL, false>,  alwaysNoWrite,
};

// ---------------------------------------------------------------------------
// Stippled group tests: up to 32 pixels into one mask word (pixel j at bit
// 31 - j), only the pixels set in the incoming word.

typedef GLuint (*StippledSpanTest)(GLuint *e, GLuint *z, GLint dz, GLint n, GLuint in);

// Tests one group and returns the pixels that were both set in the incoming word and passed. On
// return *zp holds the depth for the pixel after the group, so the caller can continue with the
// next word.
template <GLenum F, bool Write>
GLuint stippledSpanTest(GLuint *e, GLuint *zp, GLint dz, GLint n, GLuint in)
{
    GLuint z = *zp;
    // Unsigned stepping wraps modulo 2^32, which makes a negative slope work: dz of -2 becomes
    // 0xFFFFFFFE, and 10 plus that is 8.
    const GLuint step = GLuint(dz);
    if (F == GL_NEVER) {
        *zp = z + GLuint(n) * step;
        // Even with nothing to test, the depth above moves on by the full group, as the loop below
        // would have moved it.
        return 0;
    }
    GLuint mask = 0;
    for (GLint j = 0; j < n; j++) {
        GLuint bit = 0x80000000u >> j;
        if ((in & bit) && passes<F>(z, e[j])) {
            mask |= bit;
            if (Write) {
                e[j] = z;
            }
        }
        // Depth advances for masked-out pixels too, since it follows the position in the row, not
        // the count of pixels tested.
        z += step;
    }
    *zp = z;
    return mask;
}

// The order must follow the enum values from GL_NEVER to GL_ALWAYS, because functionIndex uses the
// distance from GL_NEVER as the subscript.
#define DEPTH_TABLE(T, W)                                                                                              \
    {                                                                                                                  \
        T<GL_NEVER, W>, T<GL_LESS, W>, T<GL_EQUAL, W>, T<GL_LEQUAL, W>, T<GL_GREATER, W>, T<GL_NOTEQUAL, W>,           \
            T<GL_GEQUAL, W>, T<GL_ALWAYS, W>                                                                           \
    }

const StippledSpanTest stippledSpanTests[2][8] = {DEPTH_TABLE(stippledSpanTest, false),
                                                  DEPTH_TABLE(stippledSpanTest, true)};

// The subtraction is unsigned, so a value below GL_NEVER wraps to a huge index. Anything out of
// range ends up as 7, GL_ALWAYS, and table lookups stay in bounds.
inline GLuint functionIndex(const __glRenderContext *gc)
{
    GLuint i = gc->state.depth.testFunc - GL_NEVER;
    return i < 8 ? i : 7;
}

// An enabled stencil test counts only if the visual has a stencil buffer.
inline bool stencilOn(const __glRenderContext *gc)
{
    return gc->state.enables.stencilTest && gc->modes.haveStencilBuffer;
}

// The depth stage of the span chain for one test function: mask words of
// up to 32 pixels (pixel j at bit 31 - j), then the stencil operations and
// the next stage for the pixels that passed.
template <GLenum F, bool Write>
void depthSpan(__glColorBuffer *cfb, __glFragment *frag, __glShade *sh, GLint w)
{
    __glRenderContext *gc = cfb->header.context;
    __glDepthBuffer *dfb = &gc->depthBuffer;
    GLuint *e = element(dfb, frag->x, frag->y);
    GLuint z = frag->z;
    const GLuint step = GLuint(sh->dzdx);

    // Left unfilled for GL_ALWAYS; that case reaches only the branches that do not take a mask.
    GLuint mask[__GL_MAX_SPAN_MASK_WORDS];
    GLint count = 0;
    if (F == GL_ALWAYS) {
        // Every fragment passes (the mask is not read then).
        for (GLint j = 0; Write && j < w; j++, z += step) {
            e[j] = z;
        }
        // Setting the count to the full width selects the unmasked path below.
        count = w > 0 ? w : 0;
    }
    // A width of 40 makes two words, the first for 32 pixels and the second for 8 in bits 31 to
    // 24, with the remaining bits zero. For GL_ALWAYS the loop has no passes, as its work is done.
    for (GLint k = 0, left = F == GL_ALWAYS ? 0 : w; left > 0; k++, left -= 32) {
        const GLint n = left < 32 ? left : 32;
        GLuint m = 0;
        for (GLint j = 0; j < n; j++) {
            if (passes<F>(z, e[j])) {
                m |= 0x80000000u >> j;
                count++;
                if (Write) {
                    e[j] = z;
                }
            }
            z += step;
        }
        mask[k] = m;
        e += n;
    }

    __glStencilBuffer *sfb = &gc->stencilBuffer;
    // When the whole span passes, the plain procedures run and the mask is not needed.
    if (count == w) {
        if (stencilOn(gc) && sfb->depthPassSpan) {
            sfb->depthPassSpan(cfb, frag, sh, w);
        }
        gc->procs.spanAfterDepth(cfb, frag, sh, w);
    } else if (count != 0) {
        if (stencilOn(gc)) {
            if (sfb->depthPassStippledSpan) {
                sfb->depthPassStippledSpan(cfb, frag, sh, w, mask);
            }
            if (sfb->depthFailStippledSpan) {
                // The fail operation gets the same mask as the pass operation: here a clear bit
                // marks a pixel that failed.
                sfb->depthFailStippledSpan(cfb, frag, sh, w, mask);
            }
        }
        gc->procs.stippledSpanAfterDepth(cfb, frag, sh, w, mask);
    } else if (stencilOn(gc) && sfb->depthFailSpan) {
        sfb->depthFailSpan(cfb, frag, sh, w);
    }
}

typedef void (*DepthSpan)(__glColorBuffer *, __glFragment *, __glShade *, GLint);
// The first subscript is 1 when depth writes are on, the second comes from functionIndex.
const DepthSpan depthSpans[2][8] = {DEPTH_TABLE(depthSpan, false), DEPTH_TABLE(depthSpan, true)};

void updateDepth(__glDrawableRecord *dr, __glSoftMemory *mem, __glDepthBuffer *dfb)
{
    __glUpdateSoft(dr, mem, &dfb->header);
}

// Span stage for a visual without a depth buffer: every pixel passes.
void passSpan(__glColorBuffer *cfb, __glFragment *frag, __glShade *sh, GLint w)
{
    cfb->header.context->procs.spanAfterDepth(cfb, frag, sh, w);
}

// The incoming mask goes on unchanged, so pixels removed by an earlier stage stay removed.
void passStippledSpan(__glColorBuffer *cfb, __glFragment *frag, __glShade *sh, GLint w, GLuint *mask)
{
    cfb->header.context->procs.stippledSpanAfterDepth(cfb, frag, sh, w, mask);
}

} // namespace

extern "C" {

GLboolean __glDepthTestPass(__glDepthBuffer *, GLint, GLint, GLuint)
{
    return GL_TRUE;
}

// Fills the procedure slots but obtains no pixel memory; that comes when update runs with the
// drawable's size. The 4-byte element size must match the GLuint addressing used throughout.
void __glInitDepth32(__glRenderContext *gc, __glDepthBuffer *dfb)
{
    dfb->header.kind = __GL_DEPTH_BUFFER;
    dfb->header.context = gc;
    dfb->header.elementSize = 4;
    dfb->writeBits = 0xFFFFFFFFu;
    dfb->scale = __GL_DEPTH_SCALE;
    dfb->pick = __glDepth32Pick;
    dfb->span = __glDepth32Span;
    dfb->stippledSpan = __glDepth32StippledSpan;
    dfb->clear = __glDepth32Clear;
    dfb->store = __glDepth32Store;
    dfb->fetch = __glDepth32Fetch;
    dfb->update = updateDepth;
    dfb->destroy = __glDestroySoft;
    // Until the first pick every fragment passes.
    dfb->test = __glDepthTestPass;
}

// Makes the depth procedures of a visual without a depth buffer pass every
// fragment, so that an enabled depth test never reaches a missing buffer.
void __glInitNoDepth(__glRenderContext *gc, __glDepthBuffer *dfb)
{
    dfb->header.kind = __GL_DEPTH_BUFFER;
    dfb->header.context = gc;
    dfb->test = __glDepthTestPass;
    dfb->span = passSpan;
    dfb->stippledSpan = passStippledSpan;
}

// Chooses from the current test function and write mask, so it must run again whenever either
// changes. The stippledSpan slot needs no new choice, because that procedure looks up its test on
// each call.
void __glDepth32Pick(__glRenderContext *gc, __glDepthBuffer *dfb)
{
    GLuint i = functionIndex(gc) + (gc->state.depth.writeEnable ? 0 : 8);
    dfb->test = fragmentTests[i];
    // The span stage made for the test function (what __glDepth32Span
    // would choose on every span).
    dfb->span = __glDepth32SpanStage(gc);
}

__glSpanProc __glDepth32SpanStage(const __glRenderContext *gc)
{
    return depthSpans[gc->state.depth.writeEnable ? 1 : 0][functionIndex(gc)];
}

// Looks up the stage on each call, so it follows the current state even when no pick has been made
// yet.
void __glDepth32Span(__glColorBuffer *cfb, __glFragment *frag, __glShade *sh, GLint w)
{
    __glDepth32SpanStage(cfb->header.context)(cfb, frag, sh, w);
}

void __glDepth32StippledSpan(__glColorBuffer *cfb, __glFragment *frag, __glShade *sh, GLint w, GLuint *in)
{
    __glRenderContext *gc = cfb->header.context;
    __glDepthBuffer *dfb = &gc->depthBuffer;
    GLuint *e = element(dfb, frag->x, frag->y);
    GLuint z = frag->z;
    GLint dz = sh->dzdx;
    StippledSpanTest test = stippledSpanTests[gc->state.depth.writeEnable ? 1 : 0][functionIndex(gc)];

    GLuint pass[__GL_MAX_SPAN_MASK_WORDS], fail[__GL_MAX_SPAN_MASK_WORDS];
    GLuint any = 0;
    for (GLint k = 0, left = w; left > 0; k++, left -= 32) {
        GLint n = left < 32 ? left : 32;
        // The address of z is passed so that depth runs on from one word to the next.
        GLuint out = test(e, &z, dz, n, in[k]);
        pass[k] = out;
        // Pixels not in the incoming mask are set here so that the failure operation leaves them
        // alone; a clear bit means tested and failed. With in 0xC0000000 and out 0x80000000 the
        // result is 0xBFFFFFFF, where only pixel 1 is clear.
        fail[k] = out | ~in[k];
        any |= out;
        e += n;
    }
    __glStencilBuffer *sfb = &gc->stencilBuffer;
    if (stencilOn(gc)) {
        if (sfb->depthFailStippledSpan) {
            sfb->depthFailStippledSpan(cfb, frag, sh, w, fail);
        }
        if (any && sfb->depthPassStippledSpan) {
            sfb->depthPassStippledSpan(cfb, frag, sh, w, pass);
        }
    }
    // Later stages are skipped when no pixel in any word passed.
    if (any) {
        gc->procs.stippledSpanAfterDepth(cfb, frag, sh, w, pass);
    }
}

void __glDepth32Clear(__glDepthBuffer *dfb)
{
    __glRenderContext *gc = dfb->header.context;
    // A disabled depth mask also blocks clearing, and without memory there is nothing to fill.
    if (!gc->state.depth.writeEnable || !dfb->header.base) {
        return;
    }
    // Multiplying in double keeps the precision a 32-bit depth needs, which single precision could
    // not hold.
    GLuint value = GLuint(gc->state.depth.clear * double(dfb->scale));
    // The clip box, kept within the buffer's memory.
    GLint x0 = gc->clipBox.x0 - gc->xOffset, y0 = gc->clipBox.y0 - gc->yOffset;
    GLint x1 = gc->clipBox.x1 - gc->xOffset, y1 = gc->clipBox.y1 - gc->yOffset;
    x0 = x0 > 0 ? x0 : 0;
    y0 = y0 > 0 ? y0 : 0;
    x1 = x1 < dfb->header.width ? x1 : dfb->header.width;
    y1 = y1 < dfb->header.height ? y1 : dfb->header.height;
    // After the limits are applied the box can be empty or inverted; returning here keeps the
    // size_t counts below from being made out of negative numbers.
    if (x0 >= x1 || y0 >= y1) {
        return;
    }
    GLuint *base = static_cast<GLuint *>(dfb->header.base);
    const ptrdiff_t stride = dfb->header.outerWidth;
    const GLint n = x1 - x0;
    // x0 is at least 0 and the width equals the stride for memory set by __glUpdateSoft, so a run
    // as long as the stride must begin at column 0. That is why the fill address leaves out x0.
    if (n == stride) {
        // Whole rows: one run over every row at once.
        __glFillWords(base + y0 * stride, size_t(y1 - y0) * size_t(n), value);
        return;
    }
    for (GLint y = y0; y < y1; y++) {
        __glFillWords(base + y * stride + x0, size_t(n), value);
    }
}

// The result is 1 whatever was stored before; alwaysWrite relies on it to report a pass.
GLint __glDepth32Store(__glDepthBuffer *dfb, GLint x, GLint y, GLuint z)
{
    *element(dfb, x, y) = z;
    return 1;
}

GLuint __glDepth32Fetch(__glDepthBuffer *dfb, GLint x, GLint y)
{
    return *element(dfb, x, y);
}

// ---------------------------------------------------------------------------
// Commands.

void __glim_ClearDepth(GLdouble depth)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    // Limiting the value to 0 to 1 keeps its product with the scale inside a GLuint when the
    // buffer is cleared. No pick is needed, since the clear reads this state as it runs.
    depth = __glClamp01(depth);
    gc->state.depth.clear = depth;
    __glTrace("FLGSET_DEPTH_CLEAR_VALUE;\n");
    __GL_MARK_DIRTY(gc, __GL_DIRTY_VIEW, __GL_DIRTY_DEPTH_CLEAR_VALUE);
}

void __glim_DepthFunc(GLenum func)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    // The eight comparison enums are consecutive, so a range check is enough, and it also keeps
    // the index into names valid. A bad value leaves the current function in place.
    if (func < GL_NEVER || func > GL_ALWAYS) {
        __glSetError(gc, GL_INVALID_ENUM);
        return;
    }
    static const char *const names[8] = {"GL_NEVER",   "GL_LESS",     "GL_EQUAL",  "GL_LEQUAL",
                                         "GL_GREATER", "GL_NOTEQUAL", "GL_GEQUAL", "GL_ALWAYS"};
    gc->state.depth.testFunc = func;
    __glTrace("glDepthFunc(%s);\n", names[func - GL_NEVER]);
    __GL_MARK_DIRTY(gc, __GL_DIRTY_VIEW, __GL_DIRTY_DEPTH_FUNC);
    // The test and span slots were chosen for the previous function, so they must be picked again,
    // after testFunc has been stored.
    __glPickAll(gc);
}

void __glim_DepthMask(GLboolean flag)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    __glTrace("FLGSET_DEPTH_MASK;\n");
    __GL_MARK_DIRTY(gc, __GL_DIRTY_VIEW, __GL_DIRTY_DEPTH_MASK);
    // This has to come before the pick, which reads writeEnable to decide between writing and
    // non-writing instances.
    gc->state.depth.writeEnable = flag;
    __glPickAll(gc);
}

} // extern "C"
