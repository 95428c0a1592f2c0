// ZX line procedures: the line picker and the line set-up that sends a
// screen line (transformed and clipped by the software pipeline) to the
// board's rasteriser as line packets in board pixel coordinates, fixed
// point; wide lines as parallel one-pixel lines.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "glcontext.h"
#include "glcore.h"
#include "glxcontext.h"
#include "leo.h"
#include "linewalk.h"

extern "C" {

GLuint __glLeoLinepacket[14] = {13};

} // extern "C"

namespace {

// Conversion toward zero, out-of-range values and NaN as 0.
GLint whole(double v)
{
    return v == v && v > -2147483648.0 && v < 2147483648.0 ? GLint(v) : 0;
}

// End points beyond 2^24 are not drawn (as by the software rasteriser).
bool drawableEnd(const __glVertexRecord *v)
{
    return std::fabs(v->windowCoord.x) < 16777216.0f && std::fabs(v->windowCoord.y) < 16777216.0f;
}

GLuint fixed30(double v)
{
    return GLuint(whole(v * 1073741824.0));
}

} // namespace

extern "C" {

void __glLeoTransmitLinePacket(__glColorBuffer *cfb, GLint depth)
{
    GLuint words[15];
    words[0] = 0x20;
    std::memcpy(words + 1, __glLeoLinepacket, sizeof __glLeoLinepacket);
    __glLeoTransmitPacket(cfb, depth, GL_FALSE, words, 15, 0xE000);
}

void __glLeoDrawWideLine(__glRenderContext *gc, __glVertexRecord *A, __glVertexRecord *B, GLint width, GLint depth)
{
    __glLeoWinInfo *w = __glLeoCurrentWin();
    __glColorBuffer *cfb = gc->drawBuffer ? gc->drawBuffer : gc->frontBuffer;
    if (!w || !cfb || !drawableEnd(A) || !drawableEnd(B)) {
        return;
    }
    // The pixels are the software rasteriser's: end points in 16.16, the
    // first and end pixel along the major axis by the diamond rule (the end
    // pixel not drawn), the minor coordinate walked from the first pixel's
    // centre. The board walks from its smaller major coordinate, so a line
    // walked the other way is sent from its last pixel.
    const __glLineWalk lw =
        __glLineSetUp(A->windowCoord.x, A->windowCoord.y, B->windowCoord.x, B->windowCoord.y, width);
    const bool yMajor = lw.yMajor, increasing = lw.increasing;
    const int64_t first = lw.first, count = lw.count, minor0 = lw.minor0, minorStep = lw.minorStep;
    if (count == 0) {
        return;
    }
    // Board coordinates: columns x - xOffset + xOrigin + 320, rows
    // rowBase - y (rows grow downwards).
    const __glLeoBoard *b = w->board;
    const int64_t colBase = int64_t(cfb->xOrigin) + 320 - gc->xOffset;
    const int64_t rowBase = int64_t(b->max_y - cfb->yOrigin) + 320 + gc->yOffset;
    const bool boardIncreasing = yMajor ? !increasing : increasing;
    const int64_t i0 = boardIncreasing ? 0 : count - 1, dir = boardIncreasing ? 1 : -1;
    const int64_t majorStart = first + (increasing ? i0 : -i0);
    const int64_t boardFirst = yMajor ? rowBase - majorStart : colBase + majorStart;
    const int64_t F0 = minor0 + i0 * minorStep, FStep = dir * minorStep;

    GLuint *rec = __glLeoLinepacket;
    rec[0] = 13;
    const bool ci = gc->modes.colorIndexMode;
    const double scale[3] = {ci ? 1.0 / 255.0 : double(cfb->oneOverRedScale), ci ? 0.0 : double(cfb->oneOverGreenScale),
                             ci ? 0.0 : double(cfb->oneOverBlueScale)};
    // Values at the generic walk's pixel i: A's plus i steps of (B - A) /
    // the major length (flat lines in B's colour).
    const double e = 65536.0 / double(std::llabs(lw.dM));
    const bool smooth = gc->state.light.shadeModel != GL_FLAT;
    const __glColor &ca = smooth ? *A->color : *B->color, &cb = *B->color;
    const double c0[3] = {ca.r, ci ? 0.0 : double(ca.g), ci ? 0.0 : double(ca.b)};
    const double c1[3] = {cb.r, ci ? 0.0 : double(cb.g), ci ? 0.0 : double(cb.b)};
    const double z0 = A->windowCoord.z, zStep = (double(B->windowCoord.z) - z0) * e;
    const double depthScale = gc->depthBuffer.scale ? double(gc->depthBuffer.scale) : 16777215.0;
    __glLeoLockWindow();
    for (GLint k = 0; k < width; k++) {
        rec[1] = yMajor ? 0x7FF : 0x6FF;
        rec[2] = GLuint(boardFirst) << 20;
        rec[8] = GLuint(boardFirst + count - 1) << 20;
        // The board's minor pixel is round(m) for columns and
        // ceil(m - 1/2) for rows: both the walk's floor(F) (+ k).
        const int64_t m0 =
            yMajor ? 16 * F0 + ((colBase + k) << 20) - (1 << 19) : ((rowBase - k) << 20) - 16 * F0 + (1 << 19);
        rec[3] = GLuint(m0);
        rec[13] = GLuint(yMajor ? 16 * FStep : -16 * FStep);
        rec[4] = (GLuint(whole(z0 + double(i0) * zStep)) & 0xFFFFFF) << 6;
        rec[9] = GLuint(whole(double(GLfloat(double(dir) * zStep / depthScale)) * 1073741824.0));
        for (GLint j = 0; j < 3; j++) {
            const double d = (c1[j] - c0[j]) * e;
            rec[5 + j] = fixed30((c0[j] + double(i0) * d) * scale[j]);
            rec[10 + j] = fixed30(double(dir) * d * scale[j]);
        }
        const bool dbl = gc->modes.doubleBufferMode && gc->backBuffer;
        switch (gc->state.raster.drawBuffer) {
        case GL_FRONT: __glLeoTransmitLinePacket(gc->frontBuffer, depth); break;
        case GL_BACK:
            if (dbl) {
                __glLeoTransmitLinePacket(gc->backBuffer, depth);
            }
            break;
        case GL_FRONT_AND_BACK:
            if (dbl) {
                __glLeoTransmitLinePacket(gc->backBuffer, depth);
            }
            __glLeoTransmitLinePacket(gc->frontBuffer, depth);
            break;
        default: break;
        }
    }
    __glLeoUnlockWindow();
}

void __glLeoDrawThinLine(__glRenderContext *gc, __glVertexRecord *A, __glVertexRecord *B, GLint depth)
{
    __glLeoDrawWideLine(gc, A, B, 1, depth);
}

void __glLeoDrawLine(__glRenderContext *gc, __glVertexRecord *A, __glVertexRecord *B, GLint depth)
{
    const GLint width = gc->state.line.aliasedWidth;
    if (width == 1) {
        __glLeoDrawThinLine(gc, A, B, depth);
    } else {
        __glLeoDrawWideLine(gc, A, B, width, depth);
    }
}

void __glLeoRenderAliasLine(__glRenderContext *gc, __glVertexRecord *A, __glVertexRecord *B)
{
    __glLeoDrawLine(gc, A, B, 0);
}

void __glLeoRenderAliasDepthLine(__glRenderContext *gc, __glVertexRecord *A, __glVertexRecord *B)
{
    __glLeoDrawLine(gc, A, B, 1);
}

void __glLeoPickLineProcs(__glRenderContext *gc)
{
    const __glLeoBoard *b = __glLeoCurrentBoard();
    const bool lineBlend = b && (b->hints & 0x2000);
    __glLeoFlushCache();
    __glGenericPickLineProcs(gc);
    gc->procs.beginProcs[GL_LINES] = __glBeginLines;
    gc->procs.beginProcs[GL_LINE_STRIP] = __glBeginLStrip;
    gc->procs.beginProcs[GL_LINE_LOOP] = __glBeginLLoop;
    if (gc->renderMode != GL_RENDER) {
        return;
    }
    // Smoothing skips none of the checks: fog, stencil, texturing and
    // stipple keep the generic path for smooth lines too.
    const bool smooth = gc->state.enables.lineSmooth;
    if (__glLeoSlowRender(gc) || gc->state.enables.lineStipple ||
        (!smooth && gc->state.line.aliasedWidth != 1 && !gc->state.enables.boardWideLines)) {
        return;
    }
    const bool flat = __glLeoDepthDisabled(gc);
    const bool fast = !flat && __glLeoFastDepth(gc);
    // The line packets draw aliased lines: smooth ones keep the generic
    // line procedure.
    if (!smooth && (!gc->state.enables.blend || lineBlend)) {
        if (flat) {
            gc->procs.renderLineProc = __glLeoRenderAliasLine;
        } else if (fast) {
            gc->procs.renderLineProc = __glLeoRenderAliasDepthLine;
        }
    }
    // Untransformed one-pixel lines through the cache to the board's vector
    // path, for the draw buffers the cache serves (GL_FRONT, GL_BACK).
    const GLenum db = gc->state.raster.drawBuffer;
    if (gc->state.line.aliasedWidth != 1 || __glLeoSlowVector(gc) || (db != GL_FRONT && db != GL_BACK)) {
        return;
    }
    // The vector path anti-aliases one-pixel lines and blends them by
    // coverage times one alpha: GL's smooth lines when they are blended
    // (source alpha, one minus source alpha), one pixel wide and unlit.
    if (smooth && (!gc->modes.rgbMode || !gc->state.enables.blend || gc->state.line.smoothWidth != 1.0f ||
                   gc->state.enables.lighting)) {
        return;
    }
    if (flat) {
        gc->procs.beginProcs[GL_LINES] = __glLeoBeginLines;
        gc->procs.beginProcs[GL_LINE_STRIP] = __glLeoBeginLStrip;
        gc->procs.beginProcs[GL_LINE_LOOP] = __glLeoBeginLLoop;
    } else if (fast) {
        gc->procs.beginProcs[GL_LINES] = __glLeoBeginDepthLines;
        gc->procs.beginProcs[GL_LINE_STRIP] = __glLeoBeginDepthLStrip;
        gc->procs.beginProcs[GL_LINE_LOOP] = __glLeoBeginDepthLLoop;
    }
}

} // extern "C"
