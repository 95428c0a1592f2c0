// ZX 8-bit overlay buffer: a colour-index buffer of one byte per pixel in
// the board's overlay planes, written and read by the processor.  Every
// primitive of an overlay context takes the software road into it.  Part of
// the module leo_bufs.
#include <cstdint>

#include "dga.h"
#include "glbuffers.h"
#include "glcontext.h"
#include "glcore.h"
#include "glxcontext.h"
#include "leo.h"
#include "zxboard.h"

namespace {

constexpr GLint kLargestIndex = 255;

// The buffer select of the displayed buffer and, for stores and clears,
// the overlay's write mask (the top byte of register 161).
void prepare(__glLeoBoard *b, const __glLeoWinInfo *w, const __glColorBuffer *cfb, bool withMask)
{
    __glLeoBufferSetup(b, w, w->front_idx, GLint(cfb->sourceMask << 24), withMask ? GL_TRUE : GL_FALSE);
}

void sendDbl(__glLeoBoard *b, GLint dbl)
{
    __glLeoBltLock(b);
    __glLeoRegWrite(b, 129, GLuint(dbl));
    __glLeoBltUnlock(b);
}

// An index as the byte stored: NaN and the range are tested first.
GLubyte indexByte(double v)
{
    if (!(v == v) || v >= double(kLargestIndex)) {
        return GLubyte(kLargestIndex);
    }
    return v <= 0.0 ? 0 : GLubyte(GLint(v));
}

struct FillWords {
    GLubyte byte;
    uint32_t word;
};

// One row of a clear: single bytes up to the next word boundary, whole
// words, then the rest; a row narrower than 4 pixels byte by byte.
void fillRow(void *ctx, volatile unsigned char *p, GLint n, GLint, GLint)
{
    const FillWords &f = *static_cast<const FillWords *>(ctx);
    volatile unsigned char *end = p + n;
    if (n >= 4) {
        for (GLint lead = GLint(4 - (uintptr_t(p) & 3)); lead > 0 && p < end; lead--) {
            zx_write8(p++, f.byte);
        }
        for (; end - p >= 4; p += 4) {
            zx_write32(p, f.word);
        }
    }
    while (p < end) {
        zx_write8(p++, f.byte);
    }
}

} // namespace

extern "C" {

void __glLeoStoreV8(__glColorBuffer *cfb, const __glFragment *frag)
{
    __glLeoWinInfo *w = __glLeoCurrentWin();
    if (!w) {
        return;
    }
    __glRenderContext *gc = cfb->header.context;
    __glLeoBoard *b = w->board;
    __glLeoFlushCache();
    prepare(b, w, cfb, true);
    // Index 0 is written with the window-ID bits cleared (the pixel turns
    // transparent); the word is put back after the pixel step.
    const GLint kept = w->dbl;
    const bool zeroIndex = GLint(gc->state.current.userColorIndex) == 0 && (kept & 0xF) != 0;
    if (zeroIndex) {
        w->dbl = kept & ~0xF;
        sendDbl(b, w->dbl);
    }
    GLint x, y;
    volatile unsigned char *p = __glLeoLockPixel(cfb, frag->x, frag->y, &x, &y);
    if (p) {
        double v = double(frag->color.r);
        if (gc->state.enables.dither) {
            v += double(__glFloatDitherTable[(y & 3) * 4 + (x & 3)]);
        }
        const GLubyte i = indexByte(v);
        __glLeoBltLock(b);
        zx_write8(p, i);
        __glLeoBltUnlock(b);
        __glLeoUnlockWindow();
    }
    if (zeroIndex) {
        w->dbl = kept;
        sendDbl(b, kept);
    }
}

void __glLeoFetchV8(__glColorBuffer *cfb, GLint x, GLint y, __glColor *out)
{
    __glLeoWinInfo *w = __glLeoCurrentWin();
    if (!w) {
        return;
    }
    __glLeoBoard *b = w->board;
    __glLeoFlushCache();
    prepare(b, w, cfb, false);
    GLint xw, yw;
    volatile unsigned char *p = __glLeoLockPixel(cfb, x, y, &xw, &yw);
    if (!p) {
        return;
    }
    __glLeoBltLock(b);
    const GLubyte v = zx_read8(p);
    __glLeoBltUnlock(b);
    __glLeoUnlockWindow();
    out->r = GLfloat(v);
    out->g = out->b = out->a = 0.0f;
}

void __glLeoClearV8(__glColorBuffer *cfb)
{
    __glLeoWinInfo *w = __glLeoCurrentWin();
    if (!w) {
        return;
    }
    __glLeoBoard *b = w->board;
    const double rounded = double(cfb->clearIndex) + 0.5;
    const GLuint byte = !(rounded == rounded) || rounded < 0.0 ? 0u : indexByte(rounded);
    const uint32_t word = byte * 0x01010101u;
    __glLeoFlushCache();
    __glLeoBltLock(b);
    prepare(b, w, cfb, true);
    // Cleared pixels are transparent: the window-ID bits are 0 meanwhile.
    __glLeoRegWrite(b, 129, GLuint(w->dbl & ~0xF));
    __glLeoBltUnlock(b);
    __glLeoSyncPixels(b);
    __glLeoLockWindow();
    __glLeoBltLock(b);
    FillWords fill = {GLubyte(byte), word};
    __glLeoClipBoxRows(cfb, fillRow, &fill);
    __glLeoBltUnlock(b);
    __glLeoUnlockWindow();
    sendDbl(b, w->dbl);
}

void __glLeoClearV8Depth(__glColorBuffer *cfb)
{
    __glLeoClearV8(cfb);
    __glRenderContext *gc = cfb->header.context ? cfb->header.context : &__glX->gc;
    if (gc->depthBuffer.clear) {
        gc->depthBuffer.clear(&gc->depthBuffer);
    }
}

void __glLeoPickV8Procs(__glRenderContext *gc, __glColorBuffer *cfb)
{
    cfb->sourceMask = gc->state.raster.writeMask & 0xFFu;
    cfb->destMask = ~cfb->sourceMask;
    __glLeoPickSpans(gc, cfb, GL_FALSE);
}

// The colour-index record of the 8-bit buffers with the overlay's
// procedures.
void __glLeoInitV8(__glRenderContext *gc, __glColorBuffer *cfb, const __glDDXVisualConfig *)
{
    __glLeoInitCI8(gc, cfb);
    cfb->pick = __glLeoPickV8Procs;
    cfb->store = __glLeoStoreV8;
    cfb->fetch = cfb->readColor = __glLeoFetchV8;
    // Set once here: the pick never changes it.
    cfb->clear = __glLeoClearV8;
}

} // extern "C"
