// ZX clears: board fills, fast clear (the fast-clear planes cleared by one
// trigger packet, colour and depth together) and its preparation, and the
// colour-index logic op as the board's raster op.  Part of the module
// leo_bufs (its messages name it).
#include <cmath>
#include <cstdint>
#include <cstring>

#include "dga.h"
#include "fbio.h"
#include "framestore.h"
#include "glbuffers.h"
#include "glcontext.h"
#include "glcore.h"
#include "glxcontext.h"
#include "leo.h"
#include "zxboard.h"

namespace {

// The board index a buffer draws into.
GLint indexOf(const __glRenderContext *gc, const __glLeoWinInfo *w, const __glColorBuffer *cfb)
{
    return cfb == gc->frontBuffer ? w->front_idx : w->back_idx;
}

// Fast clear and its preparation work on the draw buffer's index.
GLint drawIndex(const __glRenderContext *gc, const __glLeoWinInfo *w)
{
    return gc->drawBuffer == gc->frontBuffer ? w->front_idx : w->back_idx;
}

// A colour component: NaN and range tested first, then rounded.
GLuint component(GLfloat v, GLint largest)
{
    // NaN is the one value not equal to itself. It has to be caught before the cast, because
    // converting NaN or an out-of-range float to an integer is undefined.
    if (!(v == v) || v <= 0.0f) {
        return 0;
    }
    // Components are already on the 0-255 scale: 127.4 becomes 127 and 127.5 becomes 128.
    const GLfloat r = v + 0.5f;
    return r >= GLfloat(largest) ? GLuint(largest) : GLuint(r);
}

GLuint packedClearColour(const __glRenderContext *gc)
{
    // The colour is read from the front buffer's record whichever buffer is cleared. Red is the
    // low byte: 255, 128, 0 packs to 0x0080FF.
    const __glColor &c = gc->frontBuffer->clearColor;
    return component(c.r, 255) | component(c.g, 255) << 8 | component(c.b, 255) << 16;
}

// The clear index in sixteenths, rounded (NaN and negative as 0, at most
// 255 and 15/16).
GLint ditherValue(const __glColorBuffer *cfb)
{
    const GLfloat i = cfb->clearIndex;
    // Written as a negated comparison so that NaN takes this branch too.
    if (!(i > 0.0f)) {
        return 0;
    }
    // The low four bits are the fraction that dithering has to show: index 3.25 gives 52, which is
    // 3 and 4/16.
    return i >= 255.9375f ? 4095 : GLint(i * 16.0f + 0.5f);
}

bool overlay8(const __glLeoWinInfo *w)
{
    return w->kind == 2 && __glX->config && __glX->config->bufferSize == 8;
}

} // namespace

extern "C" {

// Set until the first fast clear made through __glLeoClearBuffers, which then updates the DGA
// state once. It is global, not kept per window.
GLubyte __glnFirstFastClearFlag = 1;

// Register 162 (and 161) for access to the buffer of index `idx`.
void __glLeoBufferSetup(__glLeoBoard *b, const __glLeoWinInfo *w, GLint idx, GLint mask, GLboolean withMask)
{
    __glLeoBltLock(b);
    // Register writes are skipped when the board already holds the value. This is why selectors
    // can be edited in the record alone: the next setup notices the difference and loads the new
    // word.
    if (w->bufsel[idx] != b->cur_bufsel) {
        __glLeoRegWrite(b, 162, GLuint(w->bufsel[idx]));
        b->cur_bufsel = w->bufsel[idx];
    }
    if (withMask && mask != b->cur_wmask) {
        __glLeoRegWrite(b, 161, GLuint(mask));
        b->cur_wmask = mask;
    }
    __glLeoBltUnlock(b);
}

// Returns the window's fast-clear set, 0 to 2, or -1 when none could be had. A grabbed set is
// remembered in the record; after a failed grab the next call tries again.
GLint __glLeoGrabFcs(__glLeoWinInfo *w)
{
    if (w->fcs != -1) {
        return w->fcs;
    }
    if (__glXDgaGrabFCS(1)) {
        const auto *info = static_cast<const unsigned char *>(__glXDgaDbInfo(GL_TRUE));
        if (!info) {
            return -1;
        }
        // Read as signed so that a byte of 0xFF becomes -1 and is caught by the range test below.
        const signed char nfcs = static_cast<signed char>(info[43]);
        const signed char first = static_cast<signed char>(info[44]);
        if (nfcs != 1) {
            __glLeoAssertFailed("leo_util", 257, "wxleo->leo_nfcs == 1");
        }
        if (first < 0) {
            __glLeoAssertFailed("leo_util", 258, "wxleo->leo_fcs[0] >= 0");
        }
        if (first >= 3) {
            __glLeoAssertFailed("leo_util", 259, "wxleo->leo_fcs[0] < LEO_MAX_FCS");
        }
        w->fcs = first;
    }
    return w->fcs;
}

// Sends the background colour for the displayed buffer only. A colour wanted for the hidden buffer
// stays in bg_want until a swap brings that buffer to the front and the table update sends it.
void __glLeoUpdateFcBgColor(__glLeoWinInfo *w)
{
    __glLeoFlushCache();
    const GLint i = w->front_idx;
    __glLeoFcEntry &fc = w->fc[i];
    if (!fc.ready || fc.bg_want == fc.bg_sent) {
        return;
    }
    if (w->fcs == -1) {
        __glLeoAssertFailed("leo_bufs", 953, "leoWinInfo->fcs != -1");
    }
    __glLeoSyncPixels(w->board);
    int32_t put[2] = {2 * w->fcs + i, fc.bg_want};
    if (fbio_ioctl(w->board->fd, ZX_FB_FCBGC_PUT, put) == -1) {
        __glLeoFatal("leo_bufs", "ioctl(FB_FCBGC_PUT) failed");
    }
    // Recorded after the ioctl, so that an unchanged colour costs no further call.
    fc.bg_sent = fc.bg_want;
}

// Attaches the clear colour and value to the draw buffer's fast-clear slot. The caller must have a
// set already, because w->fcs enters the slot number.
void __glLeoUseFastClear(__glRenderContext *gc, GLint value, GLint colour)
{
    __glLeoWinInfo *w = __glLeoCurrentWin();
    if (!w) {
        return;
    }
    __glLeoBoard *b = w->board;
    const GLint i = drawIndex(gc, w);
    w->fc[i].bg_want = colour;
    w->fc[i].clear_val = value;
    if (w->fc[i].ready) {
        // With the slot already set up only the colour can have changed, and it matters at once
        // only if this buffer is on display.
        if (i == w->front_idx) {
            __glLeoUpdateFcBgColor(w);
        }
    } else {
        // Bits 1-3 take the slot number and 0x400 marks fast clear in use; bit 0 stays the buffer
        // index. Set 1 with buffer 0 is slot 2, so 0x300380 becomes 0x300784.
        w->bufsel[i] = (w->bufsel[i] & ~0xE) | ((2 * w->fcs + i) << 1) | 0x400;
        __glLeoBltLock(b);
        if (w->bufsel[i] != b->cur_bufsel) {
            __glLeoRegWrite(b, 162, GLuint(w->bufsel[i]));
            b->cur_bufsel = w->bufsel[i];
        }
        __glLeoBltUnlock(b);
        // The other buffer's selector gets its own slot at the same time, but its ready flag is
        // left alone and nothing is loaded into the register.
        w->bufsel[1 - i] = (w->bufsel[1 - i] & ~0xE) | ((2 * w->fcs + 1 - i) << 1) | 0x400;
        // Must be set before the table update, which puts the slot into the window's entry only
        // when ready is set.
        w->fc[i].ready = 1;
        if (i == w->front_idx) {
            __glLeoUpdateWindowIdLut(w);
        }
    }
    // The set and the clear value are published in the DGA info block under the window lock. The
    // value is copied bytewise, so its place in the block needs no alignment.
    __glLeoLockWindow();
    if (auto *info = static_cast<unsigned char *>(__glXDgaDbInfo(GL_FALSE))) {
        info[47 + i] = static_cast<unsigned char>(w->fcs);
        const int32_t v = value;
        std::memcpy(info + 56 + 4 * i, &v, sizeof v);
    }
    __glLeoUnlockWindow();
}

// Fast clear may be used (the mask condition aside).
static bool fastClearEligible(__glRenderContext *gc, __glLeoWinInfo *w)
{
    // A scissored clear covers only part of the window, and GL_NONE leaves no colour buffer to
    // clear, so both rule fast clear out.
    if (!w->board->fast_clear_ok || overlay8(w) || gc->state.enables.scissorTest ||
        gc->state.raster.drawBuffer == GL_NONE) {
        return false;
    }
    const __glColorBuffer *buf = gc->state.raster.drawBuffer == GL_FRONT ? gc->frontBuffer : gc->backBuffer;
    // All 24 colour bits must be writable, because a masked clear has to preserve some of the old
    // pixels.
    if (!buf || (buf->sourceMask & 0xFFFFFFu) != 0xFFFFFFu) {
        return false;
    }
    // Tested last since it may claim a fast-clear set, which should not happen for a clear that
    // fails the other conditions.
    return __glLeoGrabFcs(w) != -1;
}

void __glLeoPrepareFastClear(__glRenderContext *gc, __glLeoWinInfo *w)
{
    w->use_fc = fastClearEligible(gc, w) ? 1 : 0;
    if (!w->use_fc) {
        return;
    }
    if (w->fcs == -1) {
        __glLeoAssertFailed("leo_bufs", 301, "leoWinInfo->fcs != -1");
    }
    const GLuint packed = packedClearColour(gc);
    // Clearing the flag forces the full setup path in __glLeoUseFastClear. Make-current has just
    // rebuilt the low selector bits, so the slot and 0x400 have to be put back.
    w->fc[drawIndex(gc, w)].ready = 0;
    __glLeoUseFastClear(gc, GLint(packed), GLint(packed));
    // __glLeoUseFastClear refreshes the table only if the draw buffer is on display; this call
    // covers drawing to the hidden buffer.
    __glLeoUpdateWindowIdLut(w);
}

// Sets up the slot, loads colour, selector and plane mask, and then sends the packet that starts
// the clear. The registers must hold their values before the packet goes out.
void __glLeoRealFastClearBuffer(__glColorBuffer *cfb)
{
    __glLeoWinInfo *w = __glLeoCurrentWin();
    if (!w) {
        return;
    }
    __glRenderContext *gc = cfb->header.context ? cfb->header.context : &__glX->gc;
    __glLeoBoard *b = w->board;
    const GLint i = drawIndex(gc, w);
    if (w->fcs == -1) {
        __glLeoAssertFailed("leo_bufs", 301, "leoWinInfo->fcs != -1");
    }
    // Rounded as the fills round (truncation made a colour-and-depth clear
    // differ by one from a colour-only clear).
    const GLuint packed = packedClearColour(gc);
    __glLeoUseFastClear(gc, GLint(packed), GLint(packed));
    const uint32_t trigger[6] = {32, 4, 0xEFF, 0, 0x14000000, 0x20000000};
    __glLeoBltLock(b);
    __glLeoRegWrite(b, 160, packed);
    if (w->bufsel[i] != b->cur_bufsel) {
        __glLeoRegWrite(b, 162, GLuint(w->bufsel[i]));
        b->cur_bufsel = w->bufsel[i];
    }
    // Enables just the one plane that belongs to this slot: set 1 with buffer 1 is slot 3, giving
    // bit 13, or 0x2000.
    const GLint planes = 1 << (2 * w->fcs + i + 10);
    if (planes != b->cur_planes) {
        __glLeoRegWrite(b, 130, GLuint(planes));
        b->cur_planes = planes;
    }
    __glLeoPassThrough(b, 0x5000, 64, GL_FALSE);
    __glLeoWritePacket(b, trigger, 6);
    __glLeoBltUnlock(b);
    __glLeoLeaveDma(b);
    // Puts the plane mask back for ordinary drawing, where the bit set above must not remain.
    const GLint after = overlay8(w) ? 0x200 : 0;
    __glLeoBltLock(b);
    if (after != b->cur_planes) {
        __glLeoRegWrite(b, 130, GLuint(after));
        b->cur_planes = after;
    }
    __glLeoBltUnlock(b);
}

// Fills the whole window rectangle with one packet, optionally with depth. This is the path used
// when the fast-clear planes are not, and also for clearing depth alone.
void __glLeoFastClearBuffer(__glColorBuffer *cfb, GLint c1, GLint c2, GLint c3, GLint mask, GLboolean withDepth)
{
    __glLeoWinInfo *w = __glLeoCurrentWin();
    if (!w) {
        return;
    }
    __glRenderContext *gc = cfb->header.context ? cfb->header.context : &__glX->gc;
    __glLeoBoard *b = w->board;
    // The depth bits are wanted for this fill only, so the record's selectors are put back at the
    // end. The register keeps the modified word until a later setup sees that it differs.
    const GLint saved[2] = {w->bufsel[0], w->bufsel[1]};
    const bool depth = withDepth && gc->modes.haveDepthBuffer && gc->state.depth.writeEnable;
    // Largest 24-bit depth shifted up by 6, used when depth is not being cleared.
    GLuint depthWord = 0x3FFFFFC0u;
    if (depth) {
        w->bufsel[0] |= 0x10020;
        w->bufsel[1] |= 0x10020;
        double d = gc->state.depth.clear;
        d = d < 0.0 ? 0.0 : d > 1.0 ? 1.0 : d;
        // Clear depth 0.5 on the 0xFFFF00 scale gives 0x7FFF80, which packs to 0x1FFFE000.
        const GLuint z = GLuint(d * double(gc->depthBuffer.scale ? gc->depthBuffer.scale : 0xFFFF00u));
        depthWord = (z & 0xFFFFFFu) << 6;
    }
    __glLeoBufferSetup(b, w, indexOf(gc, w, cfb), mask, GL_TRUE);
    const GLint X = cfb->xOrigin, Y = cfb->yOrigin, W = cfb->header.width, H = cfb->header.height;
    uint32_t p[24] = {0};
    p[0] = 32;
    p[1] = 22;
    p[2] = 0x9FF;
    // Coordinates carry 20 fraction bits, and the bias of 319 starts one pixel left of the 320
    // used by the transform. X 100 and W 50 give 419 and 469 before the shift.
    p[3] = uint32_t(X + 319) << 20;
    p[4] = uint32_t(X + W + 319) << 20;
    p[5] = depthWord;
    p[6] = (uint32_t(c1) & 0xFF) << 22;
    p[7] = (uint32_t(c2) & 0xFF) << 22;
    p[8] = (uint32_t(c3) & 0xFF) << 22;
    // The top row, counted downward with the 320 bias: max_y 1023, Y 200 and H 40 give 1103.
    p[15] = uint32_t(b->max_y - Y - H + 320) << 20;
    p[17] = uint32_t(H + 1) << 20;
    __glLeoLockWindow();
    __glLeoBltLock(b);
    __glLeoPassThrough(b, 0x17000, 64, GL_FALSE);
    __glLeoWritePacket(b, p, 24);
    __glLeoBltUnlock(b);
    __glLeoUnlockWindow();
    w->bufsel[0] = saved[0];
    w->bufsel[1] = saved[1];
}

static void fillRGB(__glColorBuffer *cfb, GLboolean depth)
{
    const __glColor &c = cfb->clearColor;
    __glLeoFastClearBuffer(cfb, GLint(component(c.r, 255)), GLint(component(c.g, 255)), GLint(component(c.b, 255)),
                           GLint(cfb->sourceMask), depth);
}

static void fillCI(__glColorBuffer *cfb, GLboolean depth)
{
    // The index travels in the first component alone, and the mask is cut to the eight index
    // planes.
    __glLeoFastClearBuffer(cfb, GLint(component(cfb->clearIndex, 255)), 0, 0, GLint(cfb->sourceMask & 0xFF), depth);
}

void __glLeoClearRGB24(__glColorBuffer *cfb)
{
    fillRGB(cfb, GL_FALSE);
}

void __glLeoClearRGB24Depth(__glColorBuffer *cfb)
{
    fillRGB(cfb, GL_TRUE);
}

void __glLeoClearCI8(__glColorBuffer *cfb)
{
    fillCI(cfb, GL_FALSE);
}

void __glLeoClearCI8Depth(__glColorBuffer *cfb)
{
    fillCI(cfb, GL_TRUE);
    const __glRenderContext *gc = cfb->header.context;
    // The fill above has already cleared depth and laid down the rounded index. A second,
    // colour-only pass is needed just when the index has a fraction for dithering to show.
    if (gc && gc->state.enables.dither && (ditherValue(cfb) & 0xF)) {
        __glLeoDitherClearCI8(cfb);
    }
}

static void ditherRow(void *ctx, volatile unsigned char *p, GLint n, GLint x, GLint y)
{
    const GLint v = *static_cast<const GLint *>(ctx);
    for (GLint i = 0; i < n; i++) {
        const GLint xi = x + i;
        // The 4 x 4 pattern is picked by the low two bits of y and x. With v 52, a table entry of
        // 11 gives 63 >> 4 = 3 and one of 12 gives 64 >> 4 = 4.
        const GLint value = (v + __glDitherTable[((y << 2) & 0xC) | (xi & 3)]) >> 4;
        // The clamp is needed at the top end: v 4095 plus an entry of 1 already gives 256.
        zx_write8(p + i, GLubyte(value > 255 ? 255 : value < 0 ? 0 : value));
    }
}

void __glLeoDitherClearCI8(__glColorBuffer *cfb)
{
    GLint v = ditherValue(cfb);
    // A whole index looks the same everywhere, so the board's fill does the work without touching
    // single pixels.
    if (!(v & 0xF)) {
        __glLeoClearCI8(cfb);
        return;
    }
    __glLeoWinInfo *w = __glLeoCurrentWin();
    if (!w) {
        return;
    }
    __glRenderContext *gc = cfb->header.context;
    __glLeoFlushCache();
    __glLeoBufferSetup(w->board, w, indexOf(gc, w, cfb), GLint(cfb->sourceMask & 0xFF), GL_TRUE);
    // Pixels are written directly from here on, so the selector and mask are loaded and the board
    // synchronised first.
    __glLeoSyncPixels(w->board);
    __glLeoLockWindow();
    __glLeoClipBoxRows(cfb, ditherRow, &v);
    __glLeoUnlockWindow();
}

// Tries fast clear, then a single fill for colour and depth together, and passes whatever is left
// to the generic clear. Bits handled here are removed from the mask so that they are not cleared
// twice.
void __glLeoClearBuffers(__glRenderContext *gc, GLbitfield mask)
{
    __glLeoWinInfo *w = __glLeoCurrentWin();
    if (!w) {
        __glClearBuffers(gc, mask);
        return;
    }
    const GLbitfield both = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;
    // A context whose depth buffer is not the board's depth planes has its
    // depth cleared by the generic clear too.
    const GLbitfield softwareDepth = gc->depthBuffer.clear == __glLeoClearDepth ? 0 : mask & GL_DEPTH_BUFFER_BIT;
    __glColorBuffer *modeBuffer = gc->state.raster.drawBuffer == GL_FRONT ? gc->frontBuffer : gc->backBuffer;
    // Fast clear leaves depth at its largest value: only a clear depth of
    // 1.0 may use it.
    const bool eligible =
        (mask & both) == both && gc->state.depth.clear == 1.0 && modeBuffer && fastClearEligible(gc, w);
    w->use_fc = eligible ? 1 : 0;
    if (eligible) {
        if (!w->zbuf) {
            __glLeoAllocZbuf(gc);
        }
        __glLeoRealFastClearBuffer(modeBuffer);
        if (__glnFirstFastClearFlag) {
            __glXUpdateDGA(__glX->drawableRecord);
            __glnFirstFastClearFlag = 0;
        }
        // Stencil and accumulation bits still go to the generic clear, and so does depth if the
        // context keeps it off the board.
        __glClearBuffers(gc, (mask & ~both) | softwareDepth);
        return;
    }
    const GLint saved[2] = {w->bufsel[0], w->bufsel[1]};
    for (GLint &sel : w->bufsel) {
        // Clears bits 18-21 and bit 23, then sets raster-op code 12, so an active logic op cannot
        // alter the clear. The saved selectors are restored at the end.
        sel = (sel & GLint(0xFF43FFFF)) | 0x300000;
    }
    if ((mask & both) == both) {
        __glColorBuffer *chosen = nullptr;
        const bool dbl = gc->modes.doubleBufferMode && gc->backBuffer;
        switch (gc->state.raster.drawBuffer) {
        case GL_FRONT: chosen = gc->frontBuffer; break;
        // Without a back buffer nothing is chosen, and both mask bits remain for the generic
        // clear.
        case GL_BACK: chosen = dbl ? gc->backBuffer : nullptr; break;
        case GL_FRONT_AND_BACK:
            // The back buffer is cleared through its own colour clear, and depth goes along with
            // the front buffer, so it is cleared once.
            if (dbl && gc->backBuffer->clear) {
                gc->backBuffer->clear(gc->backBuffer);
            }
            chosen = gc->frontBuffer;
            break;
        default: break;
        }
        if (chosen) {
            if (gc->modes.haveDepthBuffer) {
                if (overlay8(w)) {
                    __glLeoClearV8Depth(chosen);
                } else if (w->kind == 1 || (w->kind == 2 && __glX->config && __glX->config->bufferSize != 24)) {
                    __glLeoClearCI8Depth(chosen);
                } else {
                    __glLeoClearRGB24Depth(chosen);
                }
            } else if (chosen->clear) {
                chosen->clear(chosen);
            }
            mask &= ~both;
        }
    }
    __glClearBuffers(gc, mask | softwareDepth);
    w->bufsel[0] = saved[0];
    w->bufsel[1] = saved[1];
}

// Bit 2 * s + d of the code is the result for source bit s and destination bit d. GL_AND is 1 only
// for s = d = 1, hence 8; GL_XOR sets bits 1 and 2, hence 6. Unknown values act as GL_COPY.
GLint __glLeoRasterOp(GLenum op)
{
    switch (op) {
    case GL_CLEAR: return 0;
    case GL_AND: return 8;
    case GL_AND_REVERSE: return 4;
    case GL_COPY: return 12;
    case GL_AND_INVERTED: return 2;
    case GL_NOOP: return 10;
    case GL_XOR: return 6;
    case GL_OR: return 14;
    case GL_NOR: return 1;
    case GL_EQUIV: return 9;
    case GL_INVERT: return 5;
    case GL_OR_REVERSE: return 13;
    case GL_COPY_INVERTED: return 3;
    case GL_OR_INVERTED: return 11;
    case GL_NAND: return 7;
    case GL_SET: return 15;
    default: return 12;
    }
}

// Puts the code into bits 18-21 of both selectors. No register is written here; the next buffer
// setup loads the changed word. RGB contexts, and index contexts with logic op off, get plain
// copy.
void __glLeoApplyLogicOp(__glRenderContext *gc)
{
    __glLeoWinInfo *w = __glLeoCurrentWin();
    if (!w) {
        return;
    }
    const GLint code =
        gc->modes.colorIndexMode && gc->state.enables.logicOp ? __glLeoRasterOp(gc->state.raster.logicOp) : 12;
    for (GLint &sel : w->bufsel) {
        sel = (sel & ~(0xF << 18)) | (code << 18);
    }
}

} // extern "C"
