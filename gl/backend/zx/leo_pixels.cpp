// ZX colour buffers: the RGB24 and CI8 buffer records, their pick procs and
// the per-fragment stores and fetches that write and read the board's pixel
// window (through the board accessors).  Part of the module leo_bufs.
#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "dga.h"
#include "framestore.h"
#include "glxconfig.h"
#include "glbuffers.h"
#include "glcontext.h"
#include "glcore.h"
#include "glxcontext.h"
#include "leo.h"
#include "zxboard.h"

namespace {

// A component converted to an integer in [0, largest]: NaN and the range
// are tested before the conversion (NaN counts as too large).
GLint limit(GLfloat v, GLint largest)
{
    // Converting an out-of-range float to an integer is undefined in C++, so such values never
    // reach the cast. With largest 255, 300.0 gives 255.
    if (!(v == v) || v >= GLfloat(largest)) {
        return largest;
    }
    // The cast truncates: 254.9 becomes 254.
    return v <= 0.0f ? 0 : GLint(v);
}

// Set-up, pipe flush and window lock before a pixel access; the address of
// window pixel (x, y), or null when no visible rectangle holds it (the
// window stays locked only when an address is returned).
volatile unsigned char *pixelAddress(__glColorBuffer *cfb, GLint x, GLint y, bool store, GLint *xr, GLint *yr)
{
    __glLeoWinInfo *w = __glLeoCurrentWin();
    if (!w) {
        return nullptr;
    }
    __glRenderContext *gc = cfb->header.context;
    // Cached primitives precede this access in drawing order, so they go out first: a fetch then
    // reads their pixels and a store lands on top of them.
    __glLeoFlushCache();
    // A buffer other than the context's front buffer is set up with the back index.
    const GLint idx = cfb == gc->frontBuffer ? w->front_idx : w->back_idx;
    __glLeoBufferSetup(w->board, w, idx, GLint(cfb->sourceMask), store ? GL_TRUE : GL_FALSE);
    return __glLeoLockPixel(cfb, x, y, xr, yr);
}

} // namespace

// Chooses the plain and stippled span procs as a pair, so both follow the same shading rule.
// Texturing or fog is tested first and overrides the shade model. The choice depends on current
// state and has to be made again when that state changes.
extern "C" void __glLeoPickSpans(__glRenderContext *gc, __glColorBuffer *cfb, GLboolean rgb)
{
    if (gc->texturingActive || gc->state.enables.fog) {
        cfb->span = __glSlowSpan;
        cfb->stippledSpan = __glStippleSlowSpan;
    } else if (gc->state.light.shadeModel == GL_FLAT) {
        cfb->span = rgb ? __glFlatRGBSpan : __glFlatCISpan;
        cfb->stippledSpan = rgb ? __glStippleFlatRGBSpan : __glStippleFlatCISpan;
    } else {
        cfb->span = rgb ? __glShadeRGBSpan : __glShadeCISpan;
        cfb->stippledSpan = rgb ? __glStippleShadeRGBSpan : __glStippleShadeCISpan;
    }
}

extern "C" {

// Needs a current window, which pixelAddress checks before calling. A non-null result leaves the
// window locked and the caller must unlock it after the access; on null the lock is already
// released and *xr and *yr are untouched.
volatile unsigned char *__glLeoLockPixel(__glColorBuffer *cfb, GLint x, GLint y, GLint *xr, GLint *yr)
{
    __glLeoWinInfo *w = __glLeoCurrentWin();
    __glRenderContext *gc = cfb->header.context;
    __glLeoBoard *b = w->board;
    __glLeoSyncPixels(b);
    __glDrawableRecord *dr = __glX->drawableRecord;
    __glLeoLockWindow();
    const GLint xw = x - gc->xOffset, yw = y - gc->yOffset;
    bool inside = false;
    for (GLint i = dr->clipRectCount - 1; i >= 0 && !inside; i--) {
        const __glClipRect &r = dr->clipRects[i];
        // Rectangles are half-open: x0 = 10 and x1 = 20 hold pixels 10 to 19, so abutting
        // rectangles do not share a pixel.
        inside = r.x0 <= xw && xw < r.x1 && r.y0 <= yw && yw < r.y1;
    }
    // Never outside the board's pixel window, whatever the rectangles say.
    const GLint sx = cfb->xOrigin + xw, row = b->max_y - (cfb->yOrigin + yw);
    // Board rows count down as window y goes up. With max_y 1023 and yOrigin 0, yw 0 is row 1023
    // and yw 1023 is row 0.
    if (!inside || sx < 0 || sx >= ZX_WIDTH || row < 0 || row > b->max_y || row >= ZX_HEIGHT) {
        __glLeoUnlockWindow();
        return nullptr;
    }
    *xr = xw;
    *yr = yw;
    // outerWidth counts pixels, and elementSize turns the sum into bytes. Widening yw first keeps
    // the product out of 32-bit arithmetic. With outerWidth 2048 and 4-byte pixels, (3, 2) lies
    // (4096 + 3) * 4 = 16396 bytes from base.
    return static_cast<volatile unsigned char *>(cfb->header.base) +
           (intptr_t(yw) * cfb->header.outerWidth + xw) * cfb->header.elementSize;
}

// Calls row once for each scanline of each clip rectangle's overlap with the clip box, passing
// ctx, the address of the leftmost pixel, the pixel count and the window-relative x and y. Without
// a current window it does nothing.
void __glLeoClipBoxRows(__glColorBuffer *cfb, __glLeoRowProc row, void *ctx)
{
    __glLeoWinInfo *w = __glLeoCurrentWin();
    if (!w) {
        return;
    }
    const __glRenderContext *gc = cfb->header.context;
    const __glLeoBoard *b = w->board;
    // The clip box, window-relative, cut to the board's pixel window.
    const GLint ox = gc->xOffset, oy = gc->yOffset;
    GLint bx0 = gc->clipBox.x0 - ox, bx1 = gc->clipBox.x1 - ox;
    GLint by0 = gc->clipBox.y0 - oy, by1 = gc->clipBox.y1 - oy;
    // These four limits solve the board column and row formulas of __glLeoLockPixel for x and y;
    // the upper ones are exclusive. With max_y 99 and yOrigin 20, by1 is at most 80, and the last
    // y, 79, is board row 0.
    bx0 = bx0 > -cfb->xOrigin ? bx0 : -cfb->xOrigin;
    bx1 = bx1 < ZX_WIDTH - cfb->xOrigin ? bx1 : ZX_WIDTH - cfb->xOrigin;
    by0 = by0 > b->max_y - (ZX_HEIGHT - 1) - cfb->yOrigin ? by0 : b->max_y - (ZX_HEIGHT - 1) - cfb->yOrigin;
    by1 = by1 < b->max_y + 1 - cfb->yOrigin ? by1 : b->max_y + 1 - cfb->yOrigin;
    const __glDrawableRecord *dr = __glX->drawableRecord;
    auto *base = static_cast<volatile unsigned char *>(cfb->header.base);
    const intptr_t stride = cfb->header.outerWidth;
    const GLint size = cfb->header.elementSize;
    for (GLint i = dr->clipRectCount - 1; i >= 0; i--) {
        const __glClipRect &r = dr->clipRects[i];
        const GLint x0 = r.x0 > bx0 ? r.x0 : bx0, x1 = r.x1 < bx1 ? r.x1 : bx1;
        const GLint y0 = r.y0 > by0 ? r.y0 : by0, y1 = r.y1 < by1 ? r.y1 : by1;
        // An overlap with no width or height fails this test at once, so row is never given a
        // count of zero or less.
        for (GLint y = y0; x0 < x1 && y < y1; y++) {
            row(ctx, base + (intptr_t(y) * stride + x0) * size, x1 - x0, x0, y);
        }
    }
}

void __glLeoStoreRGB24(__glColorBuffer *cfb, const __glFragment *frag)
{
    GLint x, y;
    volatile unsigned char *p = pixelAddress(cfb, frag->x, frag->y, true, &x, &y);
    if (!p) {
        return;
    }
    __glRenderContext *gc = cfb->header.context;
    __glColor c = frag->color;
    // Blending works on the copy in c, because the fragment is const. It runs before limit, so
    // results outside the range are still clamped.
    if (gc->state.enables.blend && gc->procs.blend) {
        gc->procs.blend(gc, cfb, frag, &c);
    }
    // Red sits in the lowest byte: r 255, g 128, b 0 packs to 0x0080FF. The top byte stays zero.
    const GLuint pixel = GLuint(limit(c.r, cfb->redMax)) | GLuint(limit(c.g, cfb->greenMax)) << 8 |
                         GLuint(limit(c.b, cfb->blueMax)) << 16;
    __glLeoBoard *b = __glLeoCurrentWin()->board;
    // The board lock is taken inside the window lock, and the two are released in reverse order.
    __glLeoBltLock(b);
    zx_write32(p, pixel);
    __glLeoBltUnlock(b);
    __glLeoUnlockWindow();
}

// The colour index travels in the red component; the other components are ignored.
void __glLeoStoreCI8(__glColorBuffer *cfb, const __glFragment *frag)
{
    GLint x, y;
    volatile unsigned char *p = pixelAddress(cfb, frag->x, frag->y, true, &x, &y);
    if (!p) {
        return;
    }
    __glRenderContext *gc = cfb->header.context;
    GLfloat v = frag->color.r;
    if (gc->state.enables.dither) {
        // The low two bits of x and y pick one of 16 entries: (5, 2) gives 1 | 8 = 9. The
        // coordinates are window-relative, so the pattern moves with the window. Since limit
        // truncates, 10.5 is stored as 10 undithered but as 11 with an offset of 0.5.
        v += __glFloatDitherTable[(x & 3) | (y & 3) << 2];
    }
    zx_write8(p, GLubyte(limit(v, 255)));
    __glLeoUnlockWindow();
}

void __glLeoFetchRGB24(__glColorBuffer *cfb, GLint x, GLint y, __glColor *out)
{
    GLint xw, yw;
    volatile unsigned char *p = pixelAddress(cfb, x, y, false, &xw, &yw);
    // For a pixel that is not visible, *out keeps what the caller had in it.
    if (!p) {
        return;
    }
    __glLeoBoard *b = __glLeoCurrentWin()->board;
    __glLeoBltLock(b);
    const GLuint pixel = zx_read32(p);
    __glLeoBltUnlock(b);
    __glLeoUnlockWindow();
    // Components stay on the 0 to 255 scale that the buffer's redScale and its companions set, so
    // a fetched colour can be stored again unchanged.
    out->r = GLfloat(pixel & 0xFF);
    out->g = GLfloat((pixel >> 8) & 0xFF);
    out->b = GLfloat((pixel >> 16) & 0xFF);
    // No alpha is read from the pixel, so it is reported as full.
    out->a = 255.0f;
}

void __glLeoFetchCI8(__glColorBuffer *cfb, GLint x, GLint y, __glColor *out)
{
    GLint xw, yw;
    volatile unsigned char *p = pixelAddress(cfb, x, y, false, &xw, &yw);
    if (!p) {
        return;
    }
    const GLubyte v = zx_read8(p);
    __glLeoUnlockWindow();
    out->r = GLfloat(v);
    out->g = out->b = out->a = 0.0f;
}

void __glLeoPickRGB24Procs(__glRenderContext *gc, __glColorBuffer *cfb)
{
    // Cached primitives go out under the write mask they were drawn with.
    __glLeoFlushCache();
    const __glRasterState &r = gc->state.raster;
    // With red and blue enabled and green off this gives 0xFF00FF, and destMask becomes
    // 0xFF00FF00. pixelAddress hands the mask to the board set-up at each access.
    cfb->sourceMask = (r.rMask ? 0xFFu : 0u) | (r.gMask ? 0xFF00u : 0u) | (r.bMask ? 0xFF0000u : 0u);
    cfb->destMask = ~cfb->sourceMask;
    cfb->clear = __glLeoClearRGB24;
    __glLeoPickSpans(gc, cfb, GL_TRUE);
}

void __glLeoPickCI8Procs(__glRenderContext *gc, __glColorBuffer *cfb)
{
    // Cached primitives go out under the write mask they were drawn with.
    __glLeoFlushCache();
    // Only the eight index bits count: a writeMask of 0x10F becomes 0x0F.
    cfb->sourceMask = gc->state.raster.writeMask & 0xFFu;
    cfb->destMask = ~cfb->sourceMask;
    // Dithered clearing is fixed here at pick time, whereas __glLeoStoreCI8 tests the dither
    // enable for every fragment.
    cfb->clear = gc->state.enables.dither ? __glLeoDitherClearCI8 : __glLeoClearCI8;
    __glLeoPickSpans(gc, cfb, GL_FALSE);
}

void __glLeoInitRGB24(__glRenderContext *gc, __glColorBuffer *cfb)
{
    // The generic set-up runs first so that the assignments below have the last word.
    __glInitGenericCB(gc, cfb);
    cfb->header.kind = 1;
    cfb->header.elementSize = 4;
    cfb->redMax = cfb->greenMax = cfb->blueMax = 255;
    cfb->iRedScale = cfb->iGreenScale = cfb->iBlueScale = cfb->iAlphaScale = 255;
    cfb->redScale = cfb->greenScale = cfb->blueScale = cfb->alphaScale = 255.0f;
    cfb->oneOverRedScale = cfb->oneOverGreenScale = cfb->oneOverBlueScale = cfb->oneOverAlphaScale = 1.0f / 255.0f;
    cfb->sourceMask = 0xFFFFFF;
    cfb->destMask = 0xFF000000u;
    cfb->pick = __glLeoPickRGB24Procs;
    cfb->store = __glLeoStoreRGB24;
    cfb->fetch = cfb->readColor = __glLeoFetchRGB24;
    cfb->update = __glLeoUpdateBuffer;
    cfb->swap = __glLeoSwapBuffers;
}

// Overlay visuals get the 8-bit overlay buffer.
static void initLeoColour(__glRenderContext *gc, __glColorBuffer *cfb, const __glDDXVisualConfig *config)
{
    // The level is tested before rgba, so an overlay visual gets the overlay buffer even when it
    // is an RGBA one.
    if (config->level != 0) {
        __glLeoInitV8(gc, cfb, config);
    } else if (config->rgba) {
        __glLeoInitRGB24(gc, cfb);
    } else {
        __glLeoInitCI8(gc, cfb);
    }
}

// The colour buffers on the board, the depth buffer in the board's depth
// planes, generic accumulation and stencil buffers.
void __glLeoInitBuffers(__glRenderContext *gc, __glDDXVisualConfig *config)
{
    __glFrameStoreInitBuffers(gc, config, initLeoColour);
    if (config->depthSize) {
        __glLeoInitDepth(gc, &gc->depthBuffer);
    }
}

void __glLeoInitCI8(__glRenderContext *gc, __glColorBuffer *cfb)
{
    __glInitGenericCB(gc, cfb);
    cfb->header.kind = 0;
    cfb->header.elementSize = 1;
    cfb->redMax = 255;
    cfb->indexMask = 0xFF;
    // Indices are kept unscaled, unlike RGB components; fillPacket therefore divides an index by
    // 255 itself instead of using oneOverRedScale.
    cfb->redScale = cfb->greenScale = cfb->blueScale = cfb->alphaScale = 1.0f;
    cfb->oneOverRedScale = cfb->oneOverGreenScale = cfb->oneOverBlueScale = cfb->oneOverAlphaScale = 1.0f;
    cfb->sourceMask = 0xFF;
    cfb->destMask = 0xFFFFFF00u;
    cfb->pick = __glLeoPickCI8Procs;
    cfb->store = __glLeoStoreCI8;
    cfb->fetch = cfb->readColor = __glLeoFetchCI8;
    cfb->update = __glLeoUpdateBuffer;
    cfb->swap = __glLeoSwapBuffers;
}

} // extern "C"
