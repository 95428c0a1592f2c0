// ZX depth planes: the chunk tests, single depth values through the board's
// pixel window, the per-fragment tests, the depth span stages, the depth
// clear and the depth buffer record of a context on the board.
//
// The depth words live in the board's pixel window (32 bits a pixel, rows
// of 2048, rows running upward from the window's lower-left pixel) and are
// read and written directly while the plane-group word is 1.
#include <cstdint>

#include "depthcompare.h"
#include "glbuffers.h"
#include "glcontext.h"
#include "glcore.h"
#include "glxcontext.h"
#include "leo.h"
#include "zxboard.h"

namespace {

constexpr GLuint kPlaneGroupDepth = 1;
// Selector bits for depth access: 0x20, which a successful depth buffer grab also sets, and
// 0x10000, which is added around depth writes.
constexpr GLuint kDepthAccessBits = 0x10020;
// The largest 24-bit depth, returned when a pixel cannot be read.
constexpr GLuint kNotVisible = 0xFFFFFF;

template <GLenum F>
inline bool passes(GLuint z, GLuint stored)
{
    return __glDepthPasses<F>(z, stored);
}

// Tests up to 32 pixels and returns their results with pixel 0 in bit 31: passes at pixels 0 and 2
// give 0xA0000000. Depth and pass count go back through the pointers, so the next chunk continues
// from there. More than 32 pixels would shift out of range.
template <GLenum F, bool Write>
GLuint chunk(GLuint *e, GLuint *zp, GLint dz, GLint *count, GLint n)
{
    GLuint z = *zp;
    // The step is added as unsigned, so a negative slope works by wrapping round instead of
    // overflowing a signed value.
    const GLuint step = GLuint(dz);
    GLuint mask = 0;
    GLint c = *count;
    for (GLint i = 0; i < n; i++) {
        // F is a template constant. GL_ALWAYS and GL_NEVER are settled without reading the stored
        // word, which saves a read from the board.
        if (F == GL_ALWAYS || (F != GL_NEVER && passes<F>(z, e[i]))) {
            mask |= 0x80000000u >> i;
            c++;
            if (Write) {
                e[i] = z;
            }
        }
        z += step;
    }
    *zp = z;
    *count = c;
    return mask;
}

// As chunk, but pixels with a clear stipple bit are neither read nor written. Their depth step
// still happens, so later pixels keep the right z.
template <GLenum F, bool Write>
GLuint stippleChunk(GLuint *e, GLuint *zp, GLint dz, GLint n, GLuint stipple)
{
    GLuint z = *zp;
    const GLuint step = GLuint(dz);
    GLuint mask = 0;
    for (GLint i = 0; i < n; i++) {
        const GLuint bit = 0x80000000u >> i;
        if ((stipple & bit) && (F == GL_ALWAYS || (F != GL_NEVER && passes<F>(z, e[i])))) {
            mask |= bit;
            if (Write) {
                e[i] = z;
            }
        }
        z += step;
    }
    *zp = z;
    return mask;
}

// The order must follow the numbering of the GL constants from GL_NEVER to GL_ALWAYS, because
// functionIndex subtracts GL_NEVER to index these tables.
#define LEO_DEPTH_HALF(T, W)                                                                                           \
    T<GL_NEVER, W>, T<GL_LESS, W>, T<GL_EQUAL, W>, T<GL_LEQUAL, W>, T<GL_GREATER, W>, T<GL_NOTEQUAL, W>,               \
        T<GL_GEQUAL, W>, T<GL_ALWAYS, W>

GLuint functionIndex(const __glRenderContext *gc)
{
    // A value below GL_NEVER wraps to a large unsigned number, so one comparison catches both
    // ends; bad values fall back to GL_ALWAYS.
    const GLuint i = gc->state.depth.testFunc - GL_NEVER;
    return i < 8 ? i : 7;
}

bool stencilOn(const __glRenderContext *gc)
{
    return gc->state.enables.stencilTest && gc->modes.haveStencilBuffer;
}

GLuint *element(__glDepthBuffer *dfb, GLint xw, GLint yw)
{
    // outerWidth is negative for board memory, so the row must be widened as a signed value before
    // the multiply. Nothing is checked here; callers test the position first.
    return static_cast<GLuint *>(dfb->header.base) + ptrdiff_t(yw) * dfb->header.outerWidth + xw;
}

// Window pixel (xw, yw) is inside some clip rectangle (searched last to
// first) and inside the board's pixel window.
bool visible(const __glLeoBoard *b, const __glRenderContext *gc, GLint xw, GLint yw)
{
    const __glDrawableRecord *dr = __glX->drawableRecord;
    bool inside = false;
    // Without a current drawable the loop starts at -1 and the pixel counts as hidden.
    for (GLint i = dr ? dr->clipRectCount - 1 : -1; i >= 0 && !inside; i--) {
        const __glClipRect &r = dr->clipRects[i];
        inside = r.x0 <= xw && xw < r.x1 && r.y0 <= yw && yw < r.y1;
    }
    const __glColorBuffer *cfb = gc->frontBuffer;
    // Clip rectangles are relative to the window, while the board test needs absolute positions
    // with rows counted downward from max_y.
    const GLint col = cfb->xOrigin + xw, row = b->max_y - (cfb->yOrigin + yw);
    return inside && col >= 0 && col < ZX_WIDTH && row >= 0 && row <= b->max_y && row < ZX_HEIGHT;
}

// Callers hold the board lock. Output still queued is flushed before the selector changes under
// it.
void selectBufsel(__glLeoBoard *b, GLint v)
{
    if (b->cur_bufsel != v) {
        __glLeoFlushCache();
        __glLeoRegWrite(b, 162, GLuint(v));
        b->cur_bufsel = v;
    }
}

void setPlaneGroup(__glLeoBoard *b, GLuint group)
{
    __glLeoBltLock(b);
    __glLeoFlushCache();
    zx_write32(b->lc + LEO_LC_PLANE_GROUP / 4, group);
    __glLeoBltUnlock(b);
}

// Test-only and test-and-store fragment tests.
template <GLenum F, bool Write>
GLboolean fragmentTest(__glDepthBuffer *dfb, GLint x, GLint y, GLuint z)
{
    if (F == GL_NEVER) {
        return GL_FALSE;
    }
    if (F == GL_ALWAYS) {
        // For GL_ALWAYS with storing, the result is whether the store happened, so a pixel outside
        // the clip box fails. The test-only form has nothing to check.
        return Write ? GLboolean(__glLeoStoreDepth(dfb, x, y, z) != 0) : GL_TRUE;
    }
    if (!passes<F>(z, __glLeoFetchDepth(dfb, x, y))) {
        return GL_FALSE;
    }
    if (Write) {
        __glLeoStoreDepth(dfb, x, y, z);
    }
    return GL_TRUE;
}

// Bounds guard: a span is cut to the board's columns 0-2047 on every row
// (past the right edge its pixels would be the next row's depth words):
// *lead pixels cut at the left, *n shortened at the right. False when the
// span is dropped (a row off the board, or nothing left).
bool guardSpan(const __glLeoBoard *b, const __glRenderContext *gc, GLint xw, GLint yw, GLint *lead, GLint *n)
{
    // The row is rejected or kept whole, while columns are trimmed. Column -3 with 10 pixels gives
    // lead 3 and n still 10; column 2040 with 20 gives n 8. n counts from the original start, so n
    // - lead pixels are left to test.
    const __glColorBuffer *cfb = gc->frontBuffer;
    const GLint row = (b->max_y - cfb->yOrigin) - yw, col = xw + cfb->xOrigin;
    if (row < 0 || row > b->max_y || row >= ZX_HEIGHT) {
        return false;
    }
    *lead = col < 0 ? -col : 0;
    if (col + *n > ZX_WIDTH) {
        *n = ZX_WIDTH - col;
    }
    return *n > *lead;
}

// Span masks: pixel i is bit 31 - i % 32 of word i / 32.
bool maskBit(const GLuint *m, GLint i)
{
    return (m[i / 32] >> (31 - i % 32)) & 1u;
}

void setMaskBit(GLuint *m, GLint i)
{
    m[i / 32] |= 1u << (31 - i % 32);
}

// The bits of pixels start .. start + n - 1 of `from`, as pixels 0 .. n - 1
// of `to` (zeroed first), or back (`toStart`).
void moveBits(const GLuint *from, GLint fromStart, GLuint *to, GLint toStart, GLint n)
{
    for (GLint i = 0; i < n; i++) {
        if (maskBit(from, fromStart + i)) {
            setMaskBit(to, toStart + i);
        }
    }
}

// Everything before the chunk tests; false when the span is dropped (the
// window is then unlocked again).
bool beginSpan(__glRenderContext *gc, __glLeoBoard *b, GLint xw, GLint yw, GLint *lead, GLint *n)
{
    // On success both the window lock and the board lock are held when this returns, and the plane
    // group is switched to depth. endSpan has to follow.
    __glLeoLockWindow();
    if (!guardSpan(b, gc, xw, yw, lead, n)) {
        __glLeoUnlockWindow();
        return false;
    }
    // The depth access bits are needed only if the tests may store. They go in before the
    // synchronisation, and the board lock is let go around that call.
    if (gc->state.depth.writeEnable) {
        __glLeoBltLock(b);
        selectBufsel(b, b->cur_bufsel | GLint(kDepthAccessBits));
        __glLeoBltUnlock(b);
    }
    __glLeoSyncPixels(b);
    __glLeoBltLock(b);
    __glLeoFlushCache();
    zx_write32(b->lc + LEO_LC_PLANE_GROUP / 4, kPlaneGroupDepth);
    return true;
}

// Drops both locks, then takes the board lock again to restore the plane group and leaves it held.
// The stencil and colour stages therefore run under the board lock, and the span functions release
// it at their end.
void endSpan(__glLeoBoard *b, GLuint savedGroup)
{
    __glLeoBltUnlock(b);
    __glLeoUnlockWindow();
    __glLeoBltLock(b);
    __glLeoFlushCache();
    zx_write32(b->lc + LEO_LC_PLANE_GROUP / 4, savedGroup);
}

} // namespace

extern "C" {

// Entries 0-7 only test and entries 8-15 also store, so span code adds 8 when depth writes are on.
const __glLeoDepthChunkProc __glLeoDepthChunkProcs[16] = {LEO_DEPTH_HALF(chunk, false), LEO_DEPTH_HALF(chunk, true)};
const __glLeoStippleDepthChunkProc __glLeoStippleDepthChunkProcs[16] = {LEO_DEPTH_HALF(stippleChunk, false),
                                                                        LEO_DEPTH_HALF(stippleChunk, true)};
// The halves are the other way round from the chunk tables: entries 0-7 store and 8-15 only test.
const __glLeoDepthTestProc __glLeoDepthTestProcs[16] = {LEO_DEPTH_HALF(fragmentTest, true),
                                                        LEO_DEPTH_HALF(fragmentTest, false)};

GLuint __glLeoFetchDepth(__glDepthBuffer *dfb, GLint x, GLint y)
{
    __glLeoWinInfo *w = __glLeoCurrentWin();
    __glRenderContext *gc = dfb->header.context;
    if (!w || !dfb->header.base) {
        return kNotVisible;
    }
    __glLeoBoard *b = w->board;
    // The plane group is read back from the board so that whatever was selected before can be
    // restored afterwards.
    const GLuint savedGroup = zx_read32(b->lc + LEO_LC_PLANE_GROUP / 4);
    __glLeoSyncPixels(b);
    __glLeoLockWindow();
    const GLint xw = x - gc->xOffset, yw = y - gc->yOffset;
    if (!visible(b, gc, xw, yw)) {
        // This exit comes before the plane group is changed, so only the window lock has to be
        // undone.
        __glLeoUnlockWindow();
        return kNotVisible;
    }
    __glLeoBltLock(b);
    __glLeoFlushCache();
    zx_write32(b->lc + LEO_LC_PLANE_GROUP / 4, kPlaneGroupDepth);
    const GLuint z = *element(dfb, xw, yw);
    __glLeoBltUnlock(b);
    __glLeoUnlockWindow();
    // Called after the board lock is released, since setPlaneGroup takes that lock itself.
    setPlaneGroup(b, savedGroup);
    return z;
}

GLint __glLeoStoreDepth(__glDepthBuffer *dfb, GLint x, GLint y, GLuint z)
{
    __glLeoWinInfo *w = __glLeoCurrentWin();
    __glRenderContext *gc = dfb->header.context;
    if (!w || !dfb->header.base) {
        return 0;
    }
    __glLeoBoard *b = w->board;
    const GLuint savedGroup = zx_read32(b->lc + LEO_LC_PLANE_GROUP / 4);
    const GLint savedSel = b->cur_bufsel;
    __glLeoLockWindow();
    const __glClipBox &box = gc->clipBox;
    const GLint xw = x - gc->xOffset, yw = y - gc->yOffset;
    // Stores also respect the clip box, which a fetch does not test. The box is compared with x
    // and y before the offset is removed, the clip rectangles after.
    if (x < box.x0 || x >= box.x1 || y < box.y0 || y >= box.y1 || !visible(b, gc, xw, yw)) {
        __glLeoUnlockWindow();
        return 0;
    }
    __glLeoBltLock(b);
    __glLeoFlushCache();
    zx_write32(b->lc + LEO_LC_PLANE_GROUP / 4, kPlaneGroupDepth);
    selectBufsel(b, savedSel | GLint(kDepthAccessBits));
    __glLeoBltUnlock(b);
    // The new selector and plane group must be in effect before the direct write that follows.
    __glLeoSyncPixels(b);
    *element(dfb, xw, yw) = z;
    __glLeoUnlockWindow();
    __glLeoBltLock(b);
    // Selector and plane group both go back to their earlier values, so colour drawing afterwards
    // is not aimed at the depth planes.
    selectBufsel(b, savedSel);
    __glLeoFlushCache();
    zx_write32(b->lc + LEO_LC_PLANE_GROUP / 4, savedGroup);
    __glLeoBltUnlock(b);
    return 1;
}

void __glLeoPickDepthProcs(__glRenderContext *gc, __glDepthBuffer *dfb)
{
    // Adds 8 when writes are off, the reverse of the span code, because this table begins with the
    // storing tests.
    dfb->test = __glLeoDepthTestProcs[functionIndex(gc) + (gc->state.depth.writeEnable ? 0 : 8)];
}

void __glLeoDepthTestSpan(__glColorBuffer *cfb, __glFragment *frag, __glShade *sh, GLint n)
{
    __glRenderContext *gc = cfb->header.context;
    __glDepthBuffer *dfb = &gc->depthBuffer;
    __glLeoWinInfo *w = __glLeoCurrentWin();
    if (!w || !dfb->header.base) {
        return;
    }
    __glLeoBoard *b = w->board;
    const GLuint savedGroup = zx_read32(b->lc + LEO_LC_PLANE_GROUP / 4);
    const GLint xw = frag->x - gc->xOffset, yw = frag->y - gc->yOffset;
    // kept is the span length after trimming at the right, and lead the number of pixels cut at
    // the left. Later stages still start at the original first pixel.
    GLint kept = n, lead = 0;
    if (!beginSpan(gc, b, xw, yw, &lead, &kept)) {
        return;
    }
    const __glLeoDepthChunkProc test =
        __glLeoDepthChunkProcs[functionIndex(gc) + (gc->state.depth.writeEnable ? 8 : 0)];
    // The extra word at the end is not pixel data; it carries a marker for the stages that take a
    // mask.
    GLuint mask[__GL_MAX_SPAN_MASK_WORDS + 1] = {0}, tested[__GL_MAX_SPAN_MASK_WORDS + 1] = {0};
    GLuint *e = element(dfb, xw, yw) + lead;
    // Depth is moved past the cut pixels, so the first tested one has the z it would have had in
    // the full span.
    GLuint z = frag->z + GLuint(lead) * GLuint(sh->dzdx);
    GLint count = 0;
    // With pixels cut at the left, results go into a scratch mask first, because the chunks number
    // the first tested pixel 0.
    GLuint *out = lead ? tested : mask;
    // A span of 70 pixels is tested as 32, 32 and 6.
    for (GLint k = 0, left = kept - lead; left > 0; k++, left -= 32, e += 32) {
        out[k] = test(e, &z, sh->dzdx, &count, left < 32 ? left : 32);
    }
    if (lead) {
        // The cut pixels fail.
        moveBits(tested, 0, mask, lead, kept - lead);
    }
    endSpan(b, savedGroup);
    __glStencilBuffer *sfb = &gc->stencilBuffer;
    // Every pixel passed, so the cheaper stages without a mask can be used. A left cut rules this
    // out, since its pixels count as failed.
    if (count == kept && lead == 0) {
        if (stencilOn(gc) && sfb->depthPassSpan) {
            sfb->depthPassSpan(cfb, frag, sh, kept);
        }
        // The later stages get the length trimmed at the right, so they do not run past the
        // board's edge either.
        gc->procs.spanAfterDepth(cfb, frag, sh, kept);
    } else if (count != 0) {
        mask[__GL_MAX_SPAN_MASK_WORDS] = 2;
        // Both stencil steps get the same mask of passed pixels; the fail step has to act on the
        // clear bits.
        if (stencilOn(gc)) {
            if (sfb->depthPassStippledSpan) {
                sfb->depthPassStippledSpan(cfb, frag, sh, kept, mask);
            }
            if (sfb->depthFailStippledSpan) {
                sfb->depthFailStippledSpan(cfb, frag, sh, kept, mask);
            }
        }
        gc->procs.stippledSpanAfterDepth(cfb, frag, sh, kept, mask);
    } else if (stencilOn(gc) && sfb->depthFailSpan) {
        sfb->depthFailSpan(cfb, frag, sh, kept);
    }
    // Releases the board lock that endSpan left held.
    __glLeoBltUnlock(b);
}

void __glLeoDepthStippleTestSpan(__glColorBuffer *cfb, __glFragment *frag, __glShade *sh, GLint n, GLuint *stipple)
{
    __glRenderContext *gc = cfb->header.context;
    __glDepthBuffer *dfb = &gc->depthBuffer;
    __glLeoWinInfo *w = __glLeoCurrentWin();
    if (!w || !dfb->header.base) {
        return;
    }
    __glLeoBoard *b = w->board;
    const GLuint savedGroup = zx_read32(b->lc + LEO_LC_PLANE_GROUP / 4);
    const GLint xw = frag->x - gc->xOffset, yw = frag->y - gc->yOffset;
    GLint kept = n, lead = 0;
    if (!beginSpan(gc, b, xw, yw, &lead, &kept)) {
        return;
    }
    const __glLeoStippleDepthChunkProc test =
        __glLeoStippleDepthChunkProcs[functionIndex(gc) + (gc->state.depth.writeEnable ? 8 : 0)];
    // pass marks the pixels that go on to be drawn. keep marks those the depth-fail step must
    // leave alone, which also covers pixels the stipple had already removed.
    GLuint pass[__GL_MAX_SPAN_MASK_WORDS + 1] = {0}, keep[__GL_MAX_SPAN_MASK_WORDS + 1] = {0};
    // With pixels cut at the left, the chunk tests see the rest from bit 31
    // on: the stipple moved down, the result moved back (cut pixels fail
    // and are not kept).
    GLuint in[__GL_MAX_SPAN_MASK_WORDS + 1] = {0}, tested[__GL_MAX_SPAN_MASK_WORDS + 1] = {0};
    const GLuint *st = stipple;
    if (lead) {
        moveBits(stipple, lead, in, 0, kept - lead);
        st = in;
    }
    GLuint *e = element(dfb, xw, yw) + lead;
    GLuint z = frag->z + GLuint(lead) * GLuint(sh->dzdx);
    GLuint any = 0;
    for (GLint k = 0, left = kept - lead; left > 0; k++, left -= 32, e += 32) {
        tested[k] = test(e, &z, sh->dzdx, left < 32 ? left : 32, st[k]);
        any |= tested[k];
    }
    if (lead) {
        moveBits(tested, 0, pass, lead, kept - lead);
        for (GLint k = 0; k * 32 < kept; k++) {
            // Cut pixels count as kept: no depth-fail step touches them.
            const GLint cut = lead - k * 32;
            // Shifting a 32-bit value by 32 is undefined, hence the separate case for a wholly cut
            // word. A lead of 40 gives all ones in word 0 and 0xFF000000 in word 1.
            const GLuint cutBits = cut >= 32 ? ~0u : cut > 0 ? ~(~0u >> cut) : 0u;
            keep[k] = pass[k] | ~stipple[k] | cutBits;
        }
    } else {
        for (GLint k = 0; k * 32 < kept; k++) {
            pass[k] = tested[k];
            // Stipple 0xF0000000 with passes 0xA0000000 gives 0xAFFFFFFF, leaving pixels 1 and 3
            // as the ones that failed the depth test.
            keep[k] = pass[k] | ~stipple[k];
        }
    }
    endSpan(b, savedGroup);
    pass[__GL_MAX_SPAN_MASK_WORDS] = any ? 2 : 0;
    __glStencilBuffer *sfb = &gc->stencilBuffer;
    if (stencilOn(gc)) {
        // Runs even when nothing passed, because the stippled pixels that failed still need their
        // stencil update.
        if (sfb->depthFailStippledSpan) {
            sfb->depthFailStippledSpan(cfb, frag, sh, kept, keep);
        }
        if (any && sfb->depthPassStippledSpan) {
            sfb->depthPassStippledSpan(cfb, frag, sh, kept, pass);
        }
    }
    if (any) {
        gc->procs.stippledSpanAfterDepth(cfb, frag, sh, kept, pass);
    }
    __glLeoBltUnlock(b);
}

// One fill packet that rewrites the window's depth planes and no colour
// plane.
void __glLeoClearDepth(__glDepthBuffer *dfb)
{
    __glRenderContext *gc = dfb->header.context;
    if (gc->drawBuffer && gc->state.depth.writeEnable) {
        // A colour mask of 0 keeps the colour planes unchanged while the packet writes depth.
        __glLeoFastClearBuffer(gc->drawBuffer, 0, 0, 0, 0, GL_TRUE);
    }
}

void __glLeoUpdateDepth(__glDrawableRecord *dr, __glSoftMemory *mem, __glDepthBuffer *dfb)
{
    GLint x, y;
    // The shared geometry code reads the element size to compute the base address, so it has to be
    // set before the call. The origin it returns is not kept here, since the depth code uses the
    // front buffer's.
    dfb->header.elementSize = 4;
    __glLeoUpdateBufferGeometry(dr, mem, &dfb->header, &x, &y);
}

// The depth words belong to the board's mapped memory, so destroying the record frees nothing.
static void keepBoardMemory(__glBufferHeader *) {}

void __glLeoInitDepth(__glRenderContext *gc, __glDepthBuffer *dfb)
{
    dfb->header.kind = __GL_DEPTH_BUFFER;
    dfb->header.context = gc;
    dfb->header.elementSize = 4;
    dfb->writeBits = 0xFFFFFFFFu;
    // Largest depth value used for this buffer; the clear multiplies the 0..1 clear depth by it.
    dfb->scale = 0xFFFF00u;
    dfb->pick = __glLeoPickDepthProcs;
    // Starts as GL_LESS with storing, GL's default state, until pick chooses again.
    dfb->test = __glLeoDepthTestProcs[GL_LESS - GL_NEVER];
    dfb->span = __glLeoDepthTestSpan;
    dfb->stippledSpan = __glLeoDepthStippleTestSpan;
    // __glLeoClearBuffers compares this pointer to tell whether depth lives on the board. A
    // different clear function makes it send the depth bit to the generic clear.
    dfb->clear = __glLeoClearDepth;
    dfb->store = __glLeoStoreDepth;
    dfb->fetch = __glLeoFetchDepth;
    dfb->update = __glLeoUpdateDepth;
    dfb->destroy = keepBoardMemory;
}

} // extern "C"
