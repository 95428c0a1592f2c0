// ZX points: the point picker, the point packets that carry points the
// software pipeline transformed, and the GL_POINTS begin procedures that
// send untransformed points through the vertex cache.
#include <cstring>

#include "glcontext.h"
#include "glcore.h"
#include "glxcontext.h"
#include "leo.h"
#include "zxboard.h"

extern "C" {

// Draws one-pixel points on the board by two routes. Points already transformed by the software
// pipeline are written into this shared packet as floats and sent to each selected colour buffer,
// after geometry processing has been switched off. Untransformed points instead go through begin
// procedures that install the cache's point writers in the vertex slots. The picker sets up both
// routes separately, so one can be on while the other stays generic. Register writes are spared by
// comparing with the values remembered in the board record.
GLuint __glLeoPointpacket[7] = {2, 0, 0, 0, 0, 0, 0};

} // extern "C"

namespace {

void putFloat(GLint word, double v)
{
    // The packet is an array of integers, but the float's bit pattern is stored without
    // conversion: 1.0 goes in as 0x3F800000.
    const GLfloat f = GLfloat(v);
    std::memcpy(&__glLeoPointpacket[word], &f, sizeof f);
}

void regWrite(__glLeoBoard *b, GLint reg, GLuint value)
{
    // The transmit routine calls this while it already holds the lock, so lock and unlock calls
    // have to nest.
    __glLeoBltLock(b);
    __glLeoRegWrite(b, reg, value);
    __glLeoBltUnlock(b);
}

// Words 1-6 of the packet from a vertex: normalised device coordinates
// (z only with depth) and the colour brought back to 0..1.
void fillPacket(__glRenderContext *gc, const __glVertexRecord *vx, bool rgb, bool depth)
{
    // Clip w must not be zero here. Clip coordinates (2, 1, 0, 4) give 0.5, 0.25 and 0.
    const double w = 1.0 / double(vx->clipCoord.w);
    putFloat(1, double(vx->clipCoord.x) * w);
    putFloat(2, double(vx->clipCoord.y) * w);
    // Without depth, word 3 is not written and keeps the zero that resetPacket left there; words 5
    // and 6 do the same in colour index mode.
    if (depth) {
        putFloat(3, double(vx->clipCoord.z) * w);
    }
    const __glColor &c = vx->color ? *vx->color : vx->frontColor;
    const __glColorBuffer *cfb = gc->drawBuffer ? gc->drawBuffer : gc->frontBuffer;
    if (rgb) {
        putFloat(4, double(c.r) * double(cfb->oneOverRedScale));
        putFloat(5, double(c.g) * double(cfb->oneOverGreenScale));
        putFloat(6, double(c.b) * double(cfb->oneOverBlueScale));
    } else {
        putFloat(4, double(c.r) * (1.0 / 255.0));
    }
}

void renderPoint(__glRenderContext *gc, __glVertexRecord *vx, bool rgb, bool depth)
{
    // The packet is filled once and can then be sent to two buffers, since nothing in it depends
    // on which buffer receives it.
    fillPacket(gc, vx, rgb, depth);
    __glLeoFillPoint(gc, depth ? 1 : 0);
}

void RenderAliasedRGB24Point(__glRenderContext *gc, __glVertexRecord *vx)
{
    renderPoint(gc, vx, true, false);
}

void RenderAliasedRGB24DepthPoint(__glRenderContext *gc, __glVertexRecord *vx)
{
    renderPoint(gc, vx, true, true);
}

void RenderAliasedCI8Point(__glRenderContext *gc, __glVertexRecord *vx)
{
    renderPoint(gc, vx, false, false);
}

void RenderAliasedCI8DepthPoint(__glRenderContext *gc, __glVertexRecord *vx)
{
    renderPoint(gc, vx, false, true);
}

void resetPacket()
{
    // Clears words that the next point procedure may not write, so that a depth left by an RGB
    // depth point cannot reach a later point drawn without depth.
    __glLeoPointpacket[0] = 2;
    for (GLint i = 1; i < 7; i++) {
        putFloat(i, 0.0);
    }
}

} // namespace

extern "C" {

void __glLeoTransmitPointPacket(__glColorBuffer *cfb, GLint depth)
{
    __glLeoWinInfo *w = __glLeoCurrentWin();
    if (!w) {
        return;
    }
    __glLeoBoard *b = w->board;
    // A colour buffer with no context of its own uses the current one, which supplies the front
    // buffer and the depth write state tested below.
    __glRenderContext *gc = cfb->header.context ? cfb->header.context : &__glX->gc;
    __glLeoBltLock(b);
    if (b->cur_wmask != GLint(cfb->sourceMask)) {
        regWrite(b, 161, cfb->sourceMask);
        b->cur_wmask = GLint(cfb->sourceMask);
    }
    // Cached vertices are flushed before the buffer selection changes, so they do not go out under
    // the selection made for this point.
    __glLeoFlushCache();
    const GLint idx = cfb == gc->frontBuffer ? w->front_idx : w->back_idx;
    // The remembered selection may still hold depth bits from the previous point. Returning to the
    // plain value first lets the bits be added afresh below; otherwise 0x20000 from a depth point
    // would carry over to one without depth.
    if (b->cur_bufsel != w->bufsel[idx]) {
        regWrite(b, 162, GLuint(w->bufsel[idx]));
        b->cur_bufsel = w->bufsel[idx];
    }
    GLuint v = GLuint(b->cur_bufsel);
    if (gc->state.depth.writeEnable) {
        v |= 0x10020;
    }
    if (depth & 0xFF) {
        v |= 0x20000;
    }
    // With neither depth bit wanted, the plain selection is already in place and the second write
    // is skipped.
    if (GLint(v) != b->cur_bufsel) {
        regWrite(b, 162, v);
        b->cur_bufsel = GLint(v);
    }
    __glLeoBltUnlock(b);
    __glLeoBltLock(b);
    __glLeoPassThrough(b, 0x6005, 64, GL_FALSE);
    __glLeoWritePacket(b, __glLeoPointpacket, 7);
    __glLeoBltUnlock(b);
}

void __glLeoFillPoint(__glRenderContext *gc, GLint depth)
{
    __glLeoBoard *b = __glLeoCurrentBoard();
    if (!b) {
        return;
    }
    // The flush must come before geometry is disabled, because the cached vertices still rely on
    // it. Recording 0 lets the following points skip this step.
    if (b->geom_state != 0) {
        __glLeoFlushCache();
        __glLeoDisableGeometry(b);
        b->geom_state = 0;
    }
    // GL_BACK draws nothing when there is no back buffer; with GL_FRONT_AND_BACK the front is
    // still drawn.
    const bool dbl = gc->modes.doubleBufferMode && gc->backBuffer;
    switch (gc->state.raster.drawBuffer) {
    case GL_FRONT: __glLeoTransmitPointPacket(gc->frontBuffer, depth); break;
    case GL_BACK:
        if (dbl) {
            __glLeoTransmitPointPacket(gc->backBuffer, depth);
        }
        break;
    case GL_FRONT_AND_BACK:
        if (dbl) {
            __glLeoTransmitPointPacket(gc->backBuffer, depth);
        }
        __glLeoTransmitPointPacket(gc->frontBuffer, depth);
        break;
    default: break;
    }
}

void __glLeoSetPointProc(__glRenderContext *gc, __glVertexProc proc)
{
    gc->procs.renderPoint = proc;
    // Changing the procedure can change which words are written, so the packet starts again from
    // zeros.
    resetPacket();
}

// The begin procedure of every cached primitive, in the steps they share;
// points: class 1, the point writers, the point cache selection.
static void beginPoints(__glRenderContext *gc, GLint depth)
{
    gc->vertex.vbufNext = &gc->vertex.vbuf[0];
    // The cache writers take the slots where clip codes would be computed, so each vertex goes
    // into the cache instead of on through the software pipeline.
    gc->procs.setClipCodes2 = __glLeoPointVertex2;
    gc->procs.setClipCodes3 = __glLeoPointVertex3;
    gc->procs.setClipCodes4 = __glLeoPointVertex4;
    __glnPrimClass = 1;
    __glLeoSelectPointCache(gc);
    __glnFrontFaceBit = gc->state.polygon.frontFaceDirection == GL_CCW ? 16 : 0;
    __glnFlatFlag = gc->state.light.shadeModel == GL_FLAT ? 1 : 0;
    __glLastColor[0] = gc->state.current.currentColor.r;
    __glLastColor[1] = gc->state.current.currentColor.g;
    __glLastColor[2] = gc->state.current.currentColor.b;
    const GLenum db = gc->state.raster.drawBuffer;
    // The error is only reported; the set-up below still runs to its end.
    if (db != GL_FRONT && db != GL_BACK) {
        __glImplementationError(gc, "LEO: BeginVertex() for GL_FRONT_AND_BACK.");
    }
    gc->procs.endProc = __glLeoEndPrim;
    gc->procs.vertexProc = __glLeoVertexMark;
    __glMatrix &mvp = gc->transform.modelviewTop->mvp;
    // The transforms are replaced by no-ops so that the writers receive the coordinates as the
    // application gave them. This changes the matrix that is on top of the modelview stack at this
    // moment.
    mvp.xf2 = mvp.xf3 = mvp.xf4 = __GL_NOP(__glXformProc);
    if (__glLeoBoard *b = __glLeoCurrentBoard()) {
        b->prim_depth = GLubyte(depth);
    }
}

void __glLeoBeginPointsEither(__glRenderContext *gc, GLint depth)
{
    beginPoints(gc, depth);
}

void __glLeoBeginPoints(__glRenderContext *gc)
{
    beginPoints(gc, 0);
}

void __glLeoBeginDepthPoints(__glRenderContext *gc)
{
    beginPoints(gc, 1);
}

void __glLeoPickPointProcs(__glRenderContext *gc)
{
    __glLeoFlushCache();
    __glGenericPickPointProcs(gc);
    gc->procs.beginProcs[GL_POINTS] = __glBeginPoints;
    // The board draws one-pixel aliased points: larger or smooth points
    // keep the generic procedures.
    if (__glLeoSlowRender(gc) || gc->state.enables.pointSmooth || gc->state.point.aliasedSize != 1) {
        return;
    }
    const bool flat = __glLeoDepthDisabled(gc);
    const bool fast = !flat && __glLeoFastDepth(gc);
    // Null keeps the generic procedure: for a depth buffer the fast path cannot serve, or for
    // blended RGB points. Colour index points are chosen without looking at blending.
    __glVertexProc proc = nullptr;
    if (gc->modes.colorIndexMode) {
        proc = flat ? RenderAliasedCI8Point : fast ? RenderAliasedCI8DepthPoint : nullptr;
    } else if (!gc->state.enables.blend) {
        proc = flat ? RenderAliasedRGB24Point : fast ? RenderAliasedRGB24DepthPoint : nullptr;
    }
    if (proc) {
        __glLeoSetPointProc(gc, proc);
        // The core's fast point paths store fragments themselves: the
        // general ones hand every point to the point proc.
        gc->procs.point2 = __glPoint2;
        gc->procs.point3 = __glPoint3;
        gc->procs.point4 = __glPoint4;
    }
    // This test is made whether or not a point procedure was found above, so the cached route may
    // be installed beside a generic renderPoint.
    if (__glLeoSlowGeometry(gc)) {
        return;
    }
    if (flat) {
        gc->procs.beginProcs[GL_POINTS] = __glLeoBeginPoints;
    } else if (fast) {
        gc->procs.beginProcs[GL_POINTS] = __glLeoBeginDepthPoints;
    }
}

} // extern "C"
