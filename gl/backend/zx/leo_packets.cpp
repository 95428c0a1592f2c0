// ZX command packets for primitives the software pipeline transformed: the
// register state a packet needs and its framing (shared by point, triangle
// and line packets), the triangle packet and its blend step, the
// draw-buffer dispatch, and the raw triangle set-up packet.
#include <cstring>

#include "glcontext.h"
#include "glcore.h"
#include "glxcontext.h"
#include "leo.h"
#include "zxboard.h"

extern "C" {

// Shared packet image: all 19 words go out as they stand, so a word not refilled or reset carries
// over from the previous triangle.
GLuint __glLeoTripacket[19] = {10};

} // extern "C"

namespace {

// Register `reg` := value unless its shadow holds it.
void setRegister(__glLeoBoard *b, GLint reg, GLint *shadow, GLuint value)
{
    // The flush comes before the write so that primitives still in the cache are not drawn with
    // the new value. The shadow is right only while every change to the register goes through it.
    if (*shadow != GLint(value)) {
        __glLeoFlushCache();
        __glLeoRegWrite(b, reg, value);
        *shadow = GLint(value);
    }
}

GLuint floatWord(GLfloat f)
{
    // Copies the bit pattern instead of converting the value: 1.0f gives 0x3F800000.
    GLuint w;
    std::memcpy(&w, &f, sizeof w);
    return w;
}

// The packet entry of a primitive packet: length and kind through their
// shadows, pass-through mode, no register-write prefix.
void packetEntry(__glLeoBoard *b, GLint length)
{
    __glLeoLeaveDma(b);
    __glLeoPassThrough(b, length, 64, GL_FALSE);
}

} // namespace

extern "C" {

// Needs a non-null cfb, and sends nothing without a current window. The length argument has to
// agree with n: 15 words go with 0xE000 and 19 with 0x12007, n - 1 in the bits from 12 up.
void __glLeoTransmitPacket(__glColorBuffer *cfb, GLint depth, GLboolean blend, const GLuint *words, GLint n,
                           GLint length)
{
    __glLeoWinInfo *w = __glLeoCurrentWin();
    if (!w) {
        return;
    }
    __glLeoBoard *b = w->board;
    __glRenderContext *gc = cfb->header.context ? cfb->header.context : &__glX->gc;
    __glLeoBltLock(b);
    setRegister(b, 161, &b->cur_wmask, cfb->sourceMask);
    __glLeoFlushCache();
    const GLint idx = cfb == gc->frontBuffer ? w->front_idx : w->back_idx;
    // Starting again from the window's plain select drops the depth and blend bits the previous
    // packet left in the register; the bits for this packet are then added to the shadow's value.
    setRegister(b, 162, &b->cur_bufsel, GLuint(w->bufsel[idx]));
    GLuint v = GLuint(b->cur_bufsel);
    if (gc->state.depth.writeEnable) {
        v |= 0x10020;
    }
    if (depth & 0xFF) {
        v |= 0x20000;
    }
    setRegister(b, 162, &b->cur_bufsel, v);
    __glLeoBltUnlock(b);
    // The board lock is released first because the blend step takes it itself. It must follow the
    // select above, since it ORs its bits into that value.
    if (blend) {
        __glLeoSendBlendState(gc);
    }
    __glLeoBltLock(b);
    packetEntry(b, length);
    __glLeoWritePacket(b, words, n);
    __glLeoBltUnlock(b);
}

void __glLeoSendBlendState(__glRenderContext *gc)
{
    if (!gc->modes.rgbMode || !gc->state.enables.blend) {
        return;
    }
    __glLeoBoard *b = __glLeoCurrentBoard();
    if (!b) {
        return;
    }
    __glLeoBltLock(b);
    setRegister(b, 162, &b->cur_bufsel, GLuint(b->cur_bufsel) | 0x1800000u);
    __glLeoBltUnlock(b);
    const __glVertexRecord *pv = gc->vertex.provokingVertex;
    // One alpha serves the whole primitive: the provoking vertex's current colour, else its front
    // colour, else 0 without such a vertex.
    const GLfloat a = pv && pv->color ? pv->color->a : pv ? pv->frontColor.a : 0.0f;
    GLint alpha = a == a ? GLint(a) : 0;
    // Stretches 0..255 to 0..256 so that full alpha becomes 256: 127 stays 127, 128 becomes 129,
    // 255 becomes 256.
    alpha = alpha < 0 ? 0 : alpha > 255 ? 256 : alpha >= 128 ? alpha + 1 : alpha;
    __glLeoBltLock(b);
    setRegister(b, 148, &b->cur_alpha, GLuint(alpha));
    __glLeoBltUnlock(b);
}

void __glLeoTransmitTrianglePacket(__glColorBuffer *cfb, GLint depth)
{
    __glLeoTransmitPacket(cfb, depth, GL_TRUE, __glLeoTripacket, 19, 0x12007);
}

void __glLeoFillBuffers(__glRenderContext *gc, GLint depth, void (*transmit)(__glColorBuffer *, GLint))
{
    __glLeoBoard *b = __glLeoCurrentBoard();
    if (!b) {
        return;
    }
    // Picking methods sets this state to 2, so the first primitive afterwards turns geometry off,
    // once cached work is flushed; later ones skip the step.
    if (b->geom_state != 0) {
        __glLeoFlushCache();
        __glLeoDisableGeometry(b);
        b->geom_state = 0;
    }
    const bool dbl = gc->modes.doubleBufferMode && gc->backBuffer;
    switch (gc->state.raster.drawBuffer) {
    case GL_FRONT: transmit(gc->frontBuffer, depth); break;
    // A back buffer is drawn only in double-buffer mode; otherwise GL_BACK draws nothing.
    case GL_BACK:
        if (dbl) {
            transmit(gc->backBuffer, depth);
        }
        break;
    case GL_FRONT_AND_BACK:
        if (dbl) {
            transmit(gc->backBuffer, depth);
        }
        transmit(gc->frontBuffer, depth);
        break;
    default: break;
    }
}

void __glLeoFillTriangle(__glRenderContext *gc, GLint depth)
{
    __glLeoFillBuffers(gc, depth, __glLeoTransmitTrianglePacket);
}

void __glLeoResetTripacket(void)
{
    __glLeoTripacket[0] = 10;
    for (GLint i = 1; i < 19; i++) {
        __glLeoTripacket[i] = floatWord(0.0f);
    }
}

// Takes three vertices of six floats: x, y, depth, then three colour values. Depth and colour come
// from the lowest-y vertex alone. Returns 1 if the depth bits were added to the buffer select,
// else 0.
GLint __glLeoDrawTriangle(__glRenderContext *gc, GLint depth, const GLfloat *vertices)
{
    __glLeoWinInfo *w = __glLeoCurrentWin();
    if (!w) {
        return 0;
    }
    const GLfloat *p = vertices, *q = vertices + 6, *r = vertices + 12;
    const GLfloat *low, *mid, *high;
    // Sorts by y with at most three comparisons: y values 5, 1, 3 give low q, mid r, high p. With
    // all equal, low is r and high is p.
    if (p[1] < q[1]) {
        if (p[1] < r[1]) {
            low = p, mid = q[1] < r[1] ? q : r, high = q[1] < r[1] ? r : q;
        } else {
            low = r, mid = p, high = q;
        }
    } else if (q[1] < r[1]) {
        low = q, mid = p[1] < r[1] ? p : r, high = p[1] < r[1] ? r : p;
    } else {
        low = r, mid = q, high = p;
    }
    // Truncated to integers first (NaN and out-of-range values as 0).
    auto whole = [](GLfloat f) -> GLint { return f == f && f > -2147483648.0f && f < 2147483648.0f ? GLint(f) : 0; };
    uint32_t words[24] = {0};
    words[0] = 0x20;
    words[1] = 22;
    // Compares truncated x values, so 10.9 against 10.2 counts as equal and gives 0x8FF.
    words[2] = whole(mid[0]) > whole(high[0]) ? 0x9FF : 0x8FF;
    words[3] = GLuint(whole(low[0]) - 1) << 20;
    words[4] = GLuint(whole(high[0])) << 20;
    words[5] = (GLuint(whole(low[2])) & 0xFFFFFF) << 6;
    words[6] = (GLuint(whole(low[3])) & 0xFF) << 22;
    words[7] = (GLuint(whole(low[4])) & 0xFF) << 22;
    words[8] = (GLuint(whole(low[5])) & 0xFF) << 22;
    words[9] = GLuint(whole(mid[0])) << 20;
    words[15] = GLuint(whole(low[1])) << 20;
    words[16] = GLuint(whole(mid[1]) - whole(low[1]) + 1) << 20;
    // Row counts include both ends: y from 10 to 14 gives 5.
    words[17] = GLuint(whole(high[1]) - whole(low[1]) + 1) << 20;
    const GLint flag = (depth & 0xFF) && gc->modes.haveDepthBuffer && gc->depthBuffer.writeBits ? 1 : 0;
    // The depth bits are lent to the window's shared select words for this packet only; both
    // entries are saved, whichever index is used, and put back before returning.
    const GLint saved[2] = {w->bufsel[0], w->bufsel[1]};
    if (flag) {
        w->bufsel[0] |= 0x10020;
        w->bufsel[1] |= 0x10020;
    }
    __glLeoBoard *b = w->board;
    const GLint idx = gc->drawBuffer == gc->frontBuffer ? w->front_idx : w->back_idx;
    __glLeoBltLock(b);
    __glLeoFlushCache();
    setRegister(b, 162, &b->cur_bufsel, GLuint(w->bufsel[idx]));
    if (gc->drawBuffer) {
        setRegister(b, 161, &b->cur_wmask, gc->drawBuffer->sourceMask);
    }
    __glLeoBltUnlock(b);
    __glLeoLockWindow();
    __glLeoBltLock(b);
    __glLeoFlushCache();
    packetEntry(b, 0x17000);
    __glLeoWritePacket(b, words, 24);
    __glLeoBltUnlock(b);
    __glLeoUnlockWindow();
    if (flag) {
        w->bufsel[0] = saved[0];
        w->bufsel[1] = saved[1];
    }
    return flag;
}

} // extern "C"
