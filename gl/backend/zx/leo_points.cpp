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

GLuint __glLeoPointpacket[7] = {2, 0, 0, 0, 0, 0, 0};

} // extern "C"

namespace {

void putFloat(GLint word, double v)
{
    const GLfloat f = GLfloat(v);
    std::memcpy(&__glLeoPointpacket[word], &f, sizeof f);
}

// Words 1-6 of the packet from a vertex: normalised device coordinates
// (z only with depth) and the colour brought back to 0..1.
void fillPacket(__glRenderContext *gc, const __glVertexRecord *vx, bool rgb, bool depth)
{
    const double w = 1.0 / double(vx->clipCoord.w);
    putFloat(1, double(vx->clipCoord.x) * w);
    putFloat(2, double(vx->clipCoord.y) * w);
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
    __glLeoPointpacket[0] = 2;
    for (GLint i = 1; i < 7; i++) {
        putFloat(i, 0.0);
    }
}

} // namespace

extern "C" {

void __glLeoTransmitPointPacket(__glColorBuffer *cfb, GLint depth)
{
    __glLeoTransmitPacket(cfb, depth, GL_FALSE, __glLeoPointpacket, 7, 0x6005);
}

void __glLeoFillPoint(__glRenderContext *gc, GLint depth)
{
    __glLeoFillBuffers(gc, depth, __glLeoTransmitPointPacket);
}

void __glLeoSetPointProc(__glRenderContext *gc, __glVertexProc proc)
{
    gc->procs.renderPoint = proc;
    resetPacket();
}

static const __glLeoPrimitive kPoints = {1,
                                         __glLeoSelectPointCache,
                                         __glLeoEndPrim,
                                         __glLeoPointVertex2,
                                         __glLeoPointVertex3,
                                         __glLeoPointVertex4,
                                         GL_FALSE,
                                         GL_FALSE,
                                         0};

void __glLeoBeginPointsEither(__glRenderContext *gc, GLint depth)
{
    __glLeoBeginPrimitive(gc, depth, &kPoints);
}

void __glLeoBeginPoints(__glRenderContext *gc)
{
    __glLeoBeginPrimitive(gc, 0, &kPoints);
}

void __glLeoBeginDepthPoints(__glRenderContext *gc)
{
    __glLeoBeginPrimitive(gc, 1, &kPoints);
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
