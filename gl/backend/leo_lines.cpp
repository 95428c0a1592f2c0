// ZX line procedures: the line picker and the line set-up that sends a
// screen line (transformed and clipped by the software pipeline) to the
// board's rasteriser as line packets in board pixel coordinates, fixed
// point; wide lines as parallel one-pixel lines.
#include <cmath>
#include <cstring>

#include "glcontext.h"
#include "glcore.h"
#include "glxcontext.h"
#include "leo.h"

extern "C" {

// Draws aliased lines by turning two vertices from the software pipeline into fixed-point packets,
// and chooses when this path or the cached vertex path replaces the generic one. The picker
// installs a render procedure with or without depth; both lead through the width choice to one
// set-up routine, which refills this shared packet for each parallel line and transmits it to the
// selected colour buffers. The packet is global scratch space, so it must be complete before a
// transmit.
GLuint __glLeoLinepacket[14] = {13};

} // extern "C"

namespace {

// Conversion toward zero, out-of-range values and NaN as 0.
GLint whole(double v)
{
    // NaN is the one value that fails v == v. Both limits are exclusive, so the cast never sees a
    // value a GLint cannot hold, which would be undefined behaviour: -3.7 gives -3, 3e9 gives 0.
    return v == v && v > -2147483648.0 && v < 2147483648.0 ? GLint(v) : 0;
}

// One line end in whole pixels. Slopes are derived from these truncated positions, not from the
// fractional window coordinates.
struct BoardPoint {
    GLint x, y, z;
    double colour[3];  // in the buffer's range
};

BoardPoint boardPoint(__glRenderContext *gc, const __glColorBuffer *cfb, const __glLeoBoard *b,
                      const __glVertexRecord *v)
{
    BoardPoint p;
    p.x = whole(double(v->windowCoord.x) - gc->xOffset) + cfb->xOrigin + 320;
    // Window y grows upwards and board y downwards, so the row is subtracted: max_y 1023, yOrigin
    // 100 and row 10 give 1023 - 100 - 10 + 320 = 1233.
    p.y = (b->max_y - cfb->yOrigin) - whole(double(v->windowCoord.y) - gc->yOffset) + 320;
    p.z = whole(double(v->windowCoord.z));
    const __glColor &c = v->color ? *v->color : v->frontColor;
    // In colour index mode the red field carries the index; the other two are zeroed so that they
    // add nothing to the slopes.
    p.colour[0] = c.r;
    p.colour[1] = gc->modes.colorIndexMode ? 0.0 : double(c.g);
    p.colour[2] = gc->modes.colorIndexMode ? 0.0 : double(c.b);
    return p;
}

GLuint fixed30(double v)
{
    // 1.0 becomes 0x40000000 and negative slopes become two's complement. The magnitude must stay
    // below 2, because 2.0 scales to 2147483648, which whole() turns into 0.
    return GLuint(whole(v * 1073741824.0));
}

} // namespace

extern "C" {

void __glLeoTransmitLinePacket(__glColorBuffer *cfb, GLint depth)
{
    GLuint words[15];
    words[0] = 0x20;
    // The packet is copied behind one leading word, so words must stay one longer than the
    // packet's 14.
    std::memcpy(words + 1, __glLeoLinepacket, sizeof __glLeoLinepacket);
    __glLeoTransmitPacket(cfb, depth, GL_FALSE, words, 15, 0xE000);
}

void __glLeoDrawWideLine(__glRenderContext *gc, __glVertexRecord *A, __glVertexRecord *B, GLint width,
                         GLint depth)
{
    __glLeoWinInfo *w = __glLeoCurrentWin();
    __glColorBuffer *cfb = gc->drawBuffer ? gc->drawBuffer : gc->frontBuffer;
    if (!w || !cfb) {
        return;
    }
    GLuint *rec = __glLeoLinepacket;
    rec[0] = 13;
    const bool ci = gc->modes.colorIndexMode;
    const double scale[3] = {ci ? 1.0 / 255.0 : double(cfb->oneOverRedScale),
                             ci ? 0.0 : double(cfb->oneOverGreenScale), ci ? 0.0 : double(cfb->oneOverBlueScale)};
    // The early return above comes before the lock, so it needs no unlock. From here the lock
    // covers reading the window origin as well as sending every packet computed from it.
    __glLeoLockWindow();
    const BoardPoint a = boardPoint(gc, cfb, w->board, A), bp = boardPoint(gc, cfb, w->board, B);
    const GLint adx = std::abs(bp.x - a.x), ady = std::abs(bp.y - a.y);
    const bool yMajor = ady > adx;
    const GLint majorA = yMajor ? a.y : a.x, majorB = yMajor ? bp.y : bp.x;
    const GLint minorA = yMajor ? a.x : a.y, minorB = yMajor ? bp.x : bp.y;
    // The start is the end with the smaller major coordinate; B's pixel is
    // never drawn.
    const bool aStart = majorA <= majorB;
    const BoardPoint &s = aStart ? a : bp, &e = aStart ? bp : a;
    const GLint extent = yMajor ? ady : adx;
    // Coinciding ends have no extent; a zero inverse makes all slopes 0 instead of dividing by
    // zero.
    const GLfloat inv = extent ? 1.0f / GLfloat(extent) : 0.0f;
    const double minorSlope = double(aStart ? minorB - minorA : minorA - minorB) * double(inv);
    const double zSlope = double(GLfloat(double(e.z - s.z) * double(inv)));
    const double depthScale = gc->depthBuffer.scale ? double(gc->depthBuffer.scale) : 16777215.0;
    double colourSlope[3];
    for (GLint j = 0; j < 3; j++) {
        colourSlope[j] = double(GLfloat((e.colour[j] - s.colour[j]) * double(inv)));
    }
    const bool smooth = gc->state.light.shadeModel != GL_FLAT;
    // Starting at B + 1, the minor coordinate, depth and colour start one
    // step along the line from B.
    const double step = aStart ? 0.0 : 1.0;
    // Offsets run along the minor axis: width 1 gives only 0, width 3 gives -1 to 1, and width 4
    // gives -2 to 1, the extra line lying on the lower side.
    for (GLint o = -(width >> 1); o < width - (width >> 1); o++) {
        rec[1] = yMajor ? 0x7FF : 0x6FF;
        // A at 330 and B at 340 cover 330 to 339; A at 340 and B at 330 cover 331 to 340. Both
        // draw ten pixels, including A and leaving out B.
        rec[2] = GLuint(aStart ? majorA : majorB + 1) << 20;
        // Positions carry 20 fraction bits. The slope term is added after the shift, so the part
        // of a pixel gained by the one-step start is kept.
        rec[3] = (GLuint((yMajor ? s.x : s.y) + o) << 20) + GLuint(whole(step * minorSlope * 1048576.0));
        rec[8] = GLuint(aStart ? majorB - 1 : majorA) << 20;
        rec[13] = GLuint(whole(minorSlope * 1048576.0));
        // Depth is cut to 24 bits and moved up 6, giving 30 fraction bits like the slope in word
        // 9: 0xFFFFFF becomes 0x3FFFFFC0, just below 1.0.
        rec[4] = (GLuint(whole(double(s.z) + step * zSlope)) & 0xFFFFFF) << 6;
        rec[9] = GLuint(whole(double(GLfloat(zSlope / depthScale)) * 1073741824.0));
        for (GLint j = 0; j < 3; j++) {
            if (smooth) {
                rec[5 + j] = fixed30((s.colour[j] + step * colourSlope[j]) * scale[j]);
                rec[10 + j] = fixed30(colourSlope[j] * scale[j]);
            } else {
                // Flat shading takes B's colour whichever end the line starts from, so this reads
                // bp and not s.
                rec[5 + j] = fixed30(bp.colour[j] * scale[j]);
                rec[10 + j] = 0;
            }
        }
        // Without a back buffer, GL_BACK sends nothing and GL_FRONT_AND_BACK sends to the front
        // only.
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
    // The generic choice comes first because the assignments below replace only the entries the
    // board can serve; each early return leaves the rest generic.
    __glGenericPickLineProcs(gc);
    gc->procs.beginProcs[GL_LINES] = __glBeginLines;
    gc->procs.beginProcs[GL_LINE_STRIP] = __glBeginLStrip;
    gc->procs.beginProcs[GL_LINE_LOOP] = __glBeginLLoop;
    if (gc->renderMode != GL_RENDER) {
        return;
    }
    // The board's line packets draw aliased lines: smooth lines (drawn
    // anti-aliased by the board's vector path only) stay generic, with
    // fog, stencil, texturing and stipple.
    if (gc->state.enables.lineSmooth || __glLeoSlowRender(gc) || gc->state.enables.lineStipple ||
        (gc->state.line.aliasedWidth != 1 && !gc->state.enables.boardWideLines)) {
        return;
    }
    // This asks whether a depth buffer exists, not whether the depth test is on. With one present,
    // __glLeoFastDepth must also agree, or neither board path is installed.
    const bool flat = __glLeoDepthDisabled(gc);
    const bool fast = !flat && __glLeoFastDepth(gc);
    if (!gc->state.enables.blend || lineBlend) {
        if (flat) {
            gc->procs.renderLineProc = __glLeoRenderAliasLine;
        } else if (fast) {
            gc->procs.renderLineProc = __glLeoRenderAliasDepthLine;
        }
    }
    // Untransformed one-pixel lines through the cache to the board's vector
    // path, for the draw buffers the cache serves (GL_FRONT, GL_BACK).
    const GLenum db = gc->state.raster.drawBuffer;
    // Other draw buffers must not get past this test: __glLeoBeginPrimitive reports an
    // implementation error for them.
    if (gc->state.line.aliasedWidth != 1 || __glLeoSlowVector(gc) || (db != GL_FRONT && db != GL_BACK)) {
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
