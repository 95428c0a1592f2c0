// ZX drawables and windows: the per-drawable record, window IDs and the
// window-ID table entry, the clip rectangle and the screen transform.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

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

// A placeholder context object stands in when nothing is current, so a plain null test on __glX
// would not catch that case. Callers here test the returned pointer instead.
__glXRenderContext *currentX()
{
    return __glX != &__glXNullContext ? __glX : nullptr;
}

__glDrawableRecord *currentDrawable()
{
    __glXRenderContext *x = currentX();
    return x ? x->drawableRecord : nullptr;
}

// The 8-bit overlay: an overlay window of an 8-bit visual.
bool overlay8(const __glLeoWinInfo *w)
{
    // The depth comes from the current context's config, not from the record, so with no current
    // context the answer is false even for an overlay record.
    __glXRenderContext *x = currentX();
    return w->kind == 2 && x && x->config && x->config->bufferSize == 8;
}

// Shared by drawable setup and make-current. An 8-bit overlay gets neither a depth buffer nor fast
// clear. For other records the depth buffer is requested only while w->zbuf is 0, so a request
// that failed is repeated on the next call.
void zbufAndFastClear(__glRenderContext *gc, __glLeoWinInfo *w)
{
    if (overlay8(w)) {
        return;
    }
    if (!w->zbuf && !__glLeoDepthDisabled(gc)) {
        __glLeoAllocZbuf(gc);
    }
    // Both buffers must exist because the preparation compares drawBuffer with frontBuffer and
    // reads the clear colour from frontBuffer.
    if (w->board->fast_clear_ok && gc->drawBuffer && gc->frontBuffer) {
        __glLeoPrepareFastClear(gc, w);
    }
}

// The row goes in bits 16-25 and the column in bits 0-10: x 100, y 50 gives 0x00320064. The masks
// wrap rather than clamp (-5 would become column 2047 - 4 = 2043), so callers must clamp first.
GLuint packClip(GLint x, GLint y)
{
    return ((GLuint(y) << 16) & 0x3FF0000u) | (GLuint(x) & 0x7FFu);
}

} // namespace

extern "C" {

void __glLeoInitDrawable(__glRenderContext *gc, __glDrawableRecord *dr)
{
    // The main planes and the overlay planes of a window are kept apart: a
    // record for the kind of the current context, set up afresh when the
    // window has one already (an overlay keeps its window ID).
    __glXRenderContext *x = currentX();
    // A config level other than 0 marks an overlay context. It decides which of the window's two
    // possible records is set up.
    const bool overlay = x && x->config && x->config->level != 0;
    __glLeoWinInfo *w = dr->backEndPrivate ? __glLeoDrawableWin(dr, overlay ? GL_TRUE : GL_FALSE) : nullptr;
    GLint qwid = -1;
    __glLeoWinInfo *other = nullptr;
    const bool reused = w != nullptr;
    if (w) {
        // The window ID and the link to the partner record must be read before the memset below
        // wipes them. -1 means there is no overlay ID to carry over.
        qwid = w->kind == 2 ? w->qwid : -1;
        other = w->other;
        std::memset(w, 0, sizeof *w);
    } else {
        // Zeroed: every field is read by some path before the first write.
        w = static_cast<__glLeoWinInfo *>(std::calloc(1, sizeof(__glLeoWinInfo)));
        if (!w) {
            __glLeoFatal("leo_bufs", "malloc() failed");
        }
        // backEndPrivate holds the first record made for the window, so a second one finds its
        // partner here. For a window's first record this is null.
        other = static_cast<__glLeoWinInfo *>(dr->backEndPrivate);
    }
    w->board = static_cast<__glLeoBoard *>(dr->frameStore->backEndPrivate);
    if (other && !reused) {
        // The window has its window ID already.
        w->wid = other->wid;
        // The low four bits are dropped because make-current keeps an 8-bit overlay's own window
        // ID there, and the partner must not inherit it.
        w->dbl = other->dbl & ~0xF;
    } else {
        // Reached for a window's first record and for a record being set up afresh. In the second
        // case the partner is given the new ID, so that both records keep naming the same window.
        __glXGrabWids(&w->wid, &w->dbl);
        if (other) {
            other->wid = w->wid;
        }
    }
    if (overlay) {
        w->qwid = qwid >= 0 ? qwid : __glLeoGrabQWid(w->board);
        w->kind = 2;
    } else {
        // The kinds are 0 for RGB main planes, 1 for colour-index main planes and 2 for overlay
        // planes.
        w->kind = gc->modes.colorIndexMode ? 1 : 0;
    }
    // The two records point at each other, and only the first is stored in the drawable.
    // Destroying the drawable relies on this link to reach the second.
    w->other = other;
    if (other) {
        other->other = w;
    } else {
        dr->backEndPrivate = w;
    }
    w->front_idx = 0;
    // A single-buffered window uses index 0 for both front and back, so drawing to either lands in
    // the same buffer.
    w->back_idx = gc->modes.doubleBufferMode ? 1 : 0;
    // One selector word per buffer, with the buffer index in bit 0. 0x300000 is 12 << 18, the
    // raster-op code for GL_COPY in the field that __glLeoApplyLogicOp changes.
    w->bufsel[0] = 0x300000;
    w->bufsel[1] = 0x300001;
    for (__glLeoFcEntry &e : w->fc) {
        e.ready = 0;
        // -1 cannot equal a packed 24-bit colour, so the first background colour wanted always
        // counts as unsent.
        e.bg_sent = -1;
        e.bg_want = 0;
        e.clear_val = 0;
    }
    w->fcs = -1;
    w->zbuf = 0;
    w->use_fc = 0;
    zbufAndFastClear(gc, w);
    // Comes last because the table entry is computed from the kind, the front index and the
    // fast-clear state, which are settled by now.
    __glLeoUpdateWindowIdLut(w);
}

void __glLeoMakeDrawCurrent(__glRenderContext *gc, __glDrawableRecord *, __glDrawableRecord *dr)
{
    if (!dr->backEndPrivate) {
        return;
    }
    const GLboolean overlay = __glLeoOverlayContext();
    __glLeoWinInfo *w = __glLeoDrawableWin(dr, overlay);
    if (!w) {
        // The window has a record for the other planes only. Initialisation adds the missing one
        // and links the pair, so the second lookup finds it.
        __glLeoInitDrawable(gc, dr);
        w = __glLeoDrawableWin(dr, overlay);
    }
    __glLeoBoard *b = w->board;
    __glLeoSyncPixels(b);
    // Only the low 12 bits are rebuilt for the kind; the raster-op field above them survives. A
    // new RGB record goes from 0x300000 and 0x300001 to 0x300380 and 0x300381.
    GLint sel = w->bufsel[0] & ~0xFFF;
    w->dbl &= ~0xF;
    GLint group, planes, low;
    switch (w->kind) {
    case 0: group = 0, planes = 0, low = 0x380; break;
    case 1: group = 11, planes = 0, low = 0x200; break;
    default:
        if (overlay8(w)) {
            group = 8, planes = 15, low = 0x850;
            // The overlay's window ID travels in the low four bits of the word written to register
            // 129 below. They were cleared above so that an old ID is not merged in.
            w->dbl |= w->qwid & 0xF;
        } else {
            group = 0, planes = 0, low = 0x380;
        }
        break;
    }
    __glLeoBltLock(b);
    // The plane group always (CI8 and RGB24 share register 130's value);
    // register 130 when it changes.
    zx_write32(b->lc + LEO_LC_PLANE_GROUP / 4, GLuint(group));
    // The board record remembers the last value written to this register. Code that writes
    // register 130 must update cur_planes too, or a later write would be skipped wrongly.
    if (b->cur_planes != planes) {
        __glLeoRegWrite(b, 130, GLuint(planes));
        b->cur_planes = planes;
    }
    __glLeoBltUnlock(b);
    w->bufsel[0] = sel | low;
    w->bufsel[1] = sel | low | 1;
    // Runs after the selectors are rebuilt, since fast-clear preparation adds its own bits to
    // them, and outside the lock, which that path takes itself.
    zbufAndFastClear(gc, w);
    __glLeoBltLock(b);
    __glLeoRegWrite(b, 129, GLuint(w->dbl));
    // With no draw buffer the mask becomes -1, which enables all planes.
    const GLint mask = gc->drawBuffer ? GLint(gc->drawBuffer->sourceMask) : -1;
    if (mask != b->cur_wmask) {
        __glLeoRegWrite(b, 161, GLuint(mask));
        b->cur_wmask = mask;
    }
    __glLeoBltUnlock(b);
    if (gc->drawBuffer) {
        __glLeoSetClipRegion(gc, gc->drawBuffer);
        __glLeoUpdateScreenTransform(gc, gc->drawBuffer);
    }
    __glLeoBltLock(b);
    b->geom_state = 2;
    __glLeoBltUnlock(b);
}

void __glLeoDestroyDrawable(__glRenderContext *, __glDrawableRecord *dr)
{
    auto *w = static_cast<__glLeoWinInfo *>(dr->backEndPrivate);
    if (!w) {
        return;
    }
    // The braces copy both pointers before the loop body runs, so w->other is not read after a
    // free. It is null for a window with one record.
    for (__glLeoWinInfo *r : {w->other, w}) {
        // Only overlay records own an ID from the overlay pool; it must be given back before the
        // record is freed.
        if (r && r->kind == 2) {
            __glLeoFreeQWid(r->board, r->qwid);
        }
        std::free(r);
    }
    // Makes a second destroy of the same drawable return early instead of freeing again.
    dr->backEndPrivate = nullptr;
}

// Computes the table entry for the displayed buffer. With fast clear ready, bit 3 is set and the
// low three bits hold the slot 2 * fcs + front_idx: an RGB window showing buffer 1 with set 2
// gives 0x130 | 8 | 5 = 0x13D.
GLint __glLeoWidEntry(const __glLeoWinInfo *w)
{
    GLint value = w->kind == 1 ? (w->front_idx ? 0x300 : 0x200) : ((w->front_idx ? 0x100 : 0) | 0x30);
    if (w->fc[w->front_idx].ready) {
        value |= 8 | ((2 * w->fcs + w->front_idx) & 7);
    }
    return value;
}

// Makes the board show what the record says: first the background colour of the displayed buffer's
// fast-clear slot, if it changed, then the window-ID entry that refers to the slot.
void __glLeoUpdateWindowIdLut(__glLeoWinInfo *w)
{
    __glLeoBoard *b = w->board;
    __glLeoFlushCache();
    __glLeoSyncPixels(b);
    const __glLeoFcEntry &fc = w->fc[w->front_idx];
    if (fc.ready && w->fcs == -1) {
        __glLeoAssertFailed("leo_bufs", 1032, "leoWinInfo->fcs != -1");
    }
    const GLint value = __glLeoWidEntry(w);
    __glLeoFlushCache();
    if (fc.ready && fc.bg_want != fc.bg_sent) {
        if (w->fcs == -1) {
            __glLeoAssertFailed("leo_bufs", 953, "leoWinInfo->fcs != -1");
        }
        __glLeoSyncPixels(b);
        // Each fast-clear set covers two slots, one per buffer, so set 1 with buffer 1 displayed
        // is slot 3.
        int32_t put[2] = {2 * w->fcs + w->front_idx, fc.bg_want};
        if (fbio_ioctl(b->fd, ZX_FB_FCBGC_PUT, put) == -1) {
            __glLeoFatal("leo_bufs", "ioctl(FB_FCBGC_PUT) failed");
        }
        w->fc[w->front_idx].bg_sent = fc.bg_want;
    }
    // The window's own entry shows its main planes once it has them; an
    // overlay record of such a window keeps its entry under the overlay
    // window ID.
    zx_wid_item item = {3, w->kind == 2 && w->other ? w->qwid : w->wid, 1, value};
    zx_wid_list list = {0, 1, &item};
    // An interrupted call is repeated until it goes through; any other error is fatal.
    while (fbio_ioctl(b->fd, ZX_FBIO_WID_PUT, &list) == -1) {
        if (errno != EINTR) {
            __glLeoFatal("leo_bufs", "ioctl(FBIO_WID_PUT) failed");
        }
        __glDprintf("DIAG", "retrying ioctl(FBIO_WID_PUT) ...");
    }
}

// Swaps the window named, current or not: the record of the planes of
// `gc` (the context that last drew into it) changes its displayed buffer.
void __glLeoSwapBuffers(__glRenderContext *gc, __glDrawableRecord *dr)
{
    __glLeoWinInfo *w = nullptr;
    if (__glX != &__glXNullContext && __glX->drawableRecord == dr) {
        // For the current drawable the current context picks the planes, and gc is not consulted.
        w = __glLeoCurrentWin();
    } else if (dr && dr->frameStore && dr->frameStore->type == __GL_FS_BOARD && gc) {
        const __glXRenderContext *xgc = __glXFromGL(gc);
        w = __glLeoDrawableWin(dr, xgc->config && xgc->config->level != 0 ? GL_TRUE : GL_FALSE);
    }
    if (!w) {
        return;
    }
    __glLeoFlushCache();
    // No pixels are copied: the two indices trade places, and the table update below makes the
    // board display the other buffer.
    w->front_idx = w->front_idx ? 0 : 1;
    w->back_idx = w->front_idx ? 0 : 1;
    __glLeoUpdateWindowIdLut(w);
}

// Works on the current window and ignores its argument. If the grab fails nothing changes and zbuf
// stays 0. On success both selectors get bit 0x20.
void __glLeoAllocZbuf(__glRenderContext *)
{
    __glLeoWinInfo *w = __glLeoCurrentWin();
    if (w && __glXDgaGrabZbuf(1)) {
        w->bufsel[0] |= 0x20;
        w->bufsel[1] |= 0x20;
        w->zbuf = 1;
    }
}

// Last transform sent: scales for x, y and z, then offsets for x, y and z. Both functions that
// fill it go through sendScreenTransform.
GLfloat __glLeoScreenXform[6];

static void sendScreenTransform(__glLeoBoard *b)
{
    __glLeoWaitDmaDone(b);
    uint32_t packet[7];
    packet[0] = 0x45;
    // The floats are copied bit for bit into words 1 to 6, after the header word.
    std::memcpy(packet + 1, __glLeoScreenXform, sizeof __glLeoScreenXform);
    __glLeoBltLock(b);
    __glLeoPassThrough(b, 0x6000, 12, GL_FALSE);
    __glLeoWritePacket(b, packet, 7);
    __glLeoBltUnlock(b);
}

void __glLeoUpdateScreenTransform(__glRenderContext *gc, __glColorBuffer *cfb)
{
    __glLeoWinInfo *w = __glLeoCurrentWin();
    if (!w) {
        return;
    }
    __glLeoBoard *b = w->board;
    __glLeoFlushCache();
    const __glViewport &vp = gc->state.viewport;
    // Scales depth from the 24-bit integer range, whose largest value is 16777215, down to 0..1.
    const double zs = double(vp.zScale) / 16777215.0;
    const GLfloat xSum = GLfloat(cfb->xOrigin) + vp.xCenter;
    // GL rows run upward and board rows downward, so y is measured from max_y and its scale is
    // negated below.
    const GLfloat ySum = GLfloat(b->max_y - cfb->yOrigin) - vp.yCenter;
    __glLeoScreenXform[0] = vp.xScale;
    __glLeoScreenXform[1] = -vp.yScale;
    __glLeoScreenXform[2] = GLfloat(zs);
    // Adds the board's 320-pixel bias and a half-pixel shift: origin 100 with centre 200 gives
    // 619.5.
    __glLeoScreenXform[3] = GLfloat(double(xSum) + 320.0 - 0.5);
    __glLeoScreenXform[4] = GLfloat(double(ySum) + 320.0 + 0.5);
    __glLeoScreenXform[5] = GLfloat(vp.zNear + zs);
    sendScreenTransform(b);
}

void __glLeoIdentityScreenTransform(void)
{
    __glLeoWinInfo *w = __glLeoCurrentWin();
    if (!w) {
        return;
    }
    // Keeps y flipped and leaves out the bias. The viewport's own transform returns only with the
    // next __glLeoUpdateScreenTransform.
    const GLfloat identity[6] = {1, -1, 1, 0, 0, 0};
    std::memcpy(__glLeoScreenXform, identity, sizeof identity);
    sendScreenTransform(w->board);
}

void __glLeoSetClipRegion(__glRenderContext *gc, __glColorBuffer *cfb)
{
    __glLeoWinInfo *w = __glLeoCurrentWin();
    if (!w) {
        return;
    }
    __glLeoBoard *b = w->board;
    const __glClipBox &c = gc->clipBox;
    const GLint ox = gc->xOffset, oy = gc->yOffset;
    const GLint left = cfb->xOrigin + (c.x0 - ox);
    const GLint right = cfb->xOrigin + (c.x1 - ox);
    // y0 is the lowest row inside the box and y1 the first row outside it, so the top row drawn is
    // rowAbove + 1. With max_y 1023, yOrigin 200, no offset and a box 40 high, the rows are 784 to
    // 823.
    const GLint lowRow = (b->max_y - cfb->yOrigin) - (c.y0 - oy);
    const GLint rowAbove = (b->max_y - cfb->yOrigin) - (c.y1 - oy);
    GLuint minimum, maximum;
    if (right - 1 < 0 || lowRow < 0 || left > ZX_WIDTH - 1 || rowAbove + 1 > ZX_HEIGHT - 1) {
        // The box misses the board entirely. A minimum above the maximum in both axes admits no
        // pixel.
        minimum = 0x03FF07FFu;
        maximum = 0;
    } else {
        // Clamping to the board comes before packing because packClip would wrap a negative or
        // oversized coordinate. The maximum is inclusive, hence right - 1.
        minimum = packClip(left > 0 ? left : 0, rowAbove + 1 > 0 ? rowAbove + 1 : 0);
        maximum = packClip(right - 1 < ZX_WIDTH - 1 ? right - 1 : ZX_WIDTH - 1,
                           lowRow < ZX_HEIGHT - 1 ? lowRow : ZX_HEIGHT - 1);
    }
    __glLeoBltLock(b);
    __glLeoRegWrite(b, 132, minimum);
    __glLeoRegWrite(b, 133, maximum);
    __glLeoBltUnlock(b);
}

void __glLeoWinUpdate(void)
{
    __glDrawableRecord *dr = currentDrawable();
    if (!dr) {
        return;
    }
    if (!dr->dgaHandle) {
        __glXUpdateDirectWindow(dr);
    } else {
        // The DGA state is updated only while its lock is held; windows without a handle take the
        // direct path above.
        __glXLockDGA(dr);
        __glXUpdateDGA(dr);
        __glXUnlockDGA(dr);
    }
}

static bool windowChanged()
{
    __glDrawableRecord *dr = currentDrawable();
    return dr && dr->dgaHandle && static_cast<Dga_window>(dr->dgaHandle)->changed;
}

// The viewport and scissor hooks: a window changed since its last lock is
// updated whole; otherwise `apply` sends the one changed setting.
static void applyChange(__glRenderContext *gc, void (*apply)(__glRenderContext *, __glColorBuffer *))
{
    __glLeoFlushCache();
    if (!__glLeoCurrentWin()) {
        return;
    }
    if (windowChanged()) {
        __glLeoWinUpdate();
    } else if (gc->drawBuffer) {
        apply(gc, gc->drawBuffer);
    }
}

void __glLeoApplyViewport(__glRenderContext *gc)
{
    applyChange(gc, __glLeoUpdateScreenTransform);
}

void __glLeoApplyScissor(__glRenderContext *gc)
{
    applyChange(gc, __glLeoSetClipRegion);
}

// Shared by colour and depth buffers. The caller must set h->elementSize beforehand, because the
// base address is computed from it.
void __glLeoUpdateBufferGeometry(__glDrawableRecord *dr, __glSoftMemory *mem, __glBufferHeader *h, GLint *xOrigin,
                                 GLint *yOrigin)
{
    const __glFrameStore *fs = dr->frameStore;
    __glDrawableRecord *cur = currentDrawable();
    GLint x = 0, y = 0, width = 0, height = 0;
    if (cur && cur->dgaHandle) {
        __glXLockDGA(cur);
        int bx, by, bw, bh;
        dga_win_bbox(static_cast<Dga_window>(cur->dgaHandle), &bx, &by, &bw, &bh);
        __glXUnlockDGA(cur);
        x = bx;
        // DGA gives the top edge counted downward; this turns it into the bottom edge counted
        // upward. Height 1024, top 100 and 300 rows give 1024 - 100 - 300 = 624.
        y = fs->height - by - bh;
        width = bw;
        height = bh;
    } else {
        __glXGetXWindowBox(&x, &y, &width, &height);
    }
    h->width = width;
    h->height = height;
    *xOrigin = x;
    *yOrigin = y;
    mem->width = width;
    mem->height = height;
    mem->x = x;
    mem->y = y;
    mem->elementSize = h->elementSize;
    // A negative size becomes 0 before the unsigned multiply, which would otherwise produce a huge
    // pixel count.
    const GLint w0 = width > 0 ? width : 0, h0 = height > 0 ? height : 0;
    mem->size = GLuint(w0) * GLuint(h0);
    // The base below is the window's lower-left pixel, and the negative stride makes a larger y
    // move to lower addresses.
    h->outerWidth = -fs->lineLength;
    h->allocation = fs->frontBuffer;
    h->base =
        static_cast<char *>(fs->frontBuffer) + (intptr_t(fs->height - 1 - y) * fs->lineLength + x) * h->elementSize;
    h->size = GLuint(w0) * GLuint(h0);
    h->clipRectCount = dr->clipRectCount;
}

void __glLeoUpdateBuffer(__glDrawableRecord *dr, __glSoftMemory *mem, __glColorBuffer *cfb)
{
    // The origin must be refreshed first, since the clip rectangle and the transform are both
    // computed from it.
    __glLeoUpdateBufferGeometry(dr, mem, &cfb->header, &cfb->xOrigin, &cfb->yOrigin);
    if (currentX() && __glLeoCurrentWin()) {
        __glLeoSetClipRegion(&__glX->gc, cfb);
        __glLeoUpdateScreenTransform(&__glX->gc, cfb);
    }
}

void __glLeoUpdateClipAndTransform(__glColorBuffer *cfb)
{
    if (currentX() && __glLeoCurrentWin()) {
        __glLeoSetClipRegion(&__glX->gc, cfb);
        __glLeoUpdateScreenTransform(&__glX->gc, cfb);
    }
}

} // extern "C"
