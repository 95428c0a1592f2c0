// ZX triangle procedures: the triangle picker, which puts the board's fill
// procedures (triangle packets) and the cached begin procedures of the six
// triangle-like primitives in place where the state allows, and the eight
// fill procedures.
#include <cstring>

#include "glcontext.h"
#include "glcore.h"
#include "leo.h"

namespace {

void putWord(GLint word, GLfloat f)
{
    std::memcpy(&__glLeoTripacket[word], &f, sizeof f);
}

// What a fill procedure writes: colour-index or RGBA colours, flat or
// smooth, with depth or without.
template <bool Rgb, bool Smooth, bool Depth>
void fillTriangle(__glRenderContext *gc, __glVertexRecord *p, __glVertexRecord *q, __glVertexRecord *r, __glShade *)
{
    const __glVertexRecord *vs[3] = {p, q, r};
    const __glColorBuffer *cfb = gc->drawBuffer ? gc->drawBuffer : gc->frontBuffer;
    const double scale[3] = {Rgb ? double(cfb->oneOverRedScale) : 1.0 / 255.0,
                             Rgb ? double(cfb->oneOverGreenScale) : 0.0, Rgb ? double(cfb->oneOverBlueScale) : 0.0};
    GLfloat flat[3] = {0.0f, 0.0f, 0.0f};
    if (!Smooth) {
        const __glVertexRecord *pv = gc->vertex.provokingVertex ? gc->vertex.provokingVertex : p;
        const __glColor &c = pv->color ? *pv->color : pv->frontColor;
        if (Rgb) {
            flat[0] = c.r * cfb->oneOverRedScale;
            flat[1] = c.g * cfb->oneOverGreenScale;
            flat[2] = c.b * cfb->oneOverBlueScale;
        } else {
            flat[0] = GLfloat(double(c.r) * scale[0]);
        }
    }
    for (GLint k = 0; k < 3; k++) {
        const __glVertexRecord *v = vs[k];
        const double w = double(v->windowCoord.w);
        putWord(1 + 6 * k, GLfloat(double(v->clipCoord.x) * w));
        putWord(2 + 6 * k, GLfloat(double(v->clipCoord.y) * w));
        if (Depth) {
            putWord(3 + 6 * k, GLfloat(double(v->clipCoord.z) * w));
        }
        const GLint colours = Rgb ? 3 : 1;
        if (Smooth) {
            const __glColor &c = v->color ? *v->color : v->frontColor;
            const GLfloat comp[3] = {c.r, c.g, c.b};
            for (GLint j = 0; j < colours; j++) {
                putWord(4 + 6 * k + j, GLfloat(double(comp[j]) * scale[j]));
            }
        } else {
            for (GLint j = 0; j < colours; j++) {
                putWord(4 + 6 * k + j, flat[j]);
            }
        }
    }
    __glLeoFillTriangle(gc, Depth ? 1 : 0);
}

// Indexed by colour-index (0) or RGBA (1), flat (0) or smooth (1), depth.
const __glFillTriangleProc kFills[2][2][2] = {
    {{fillTriangle<false, false, false>, fillTriangle<false, false, true>},
     {fillTriangle<false, true, false>, fillTriangle<false, true, true>}},
    {{fillTriangle<true, false, false>, fillTriangle<true, false, true>},
     {fillTriangle<true, true, false>, fillTriangle<true, true, true>}},
};

constexpr GLenum kTriangleTypes[] = {GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN,
                                     GL_QUADS,     GL_QUAD_STRIP,     GL_POLYGON};

} // namespace

extern "C" {

__glFillTriangleProc __glLeoTriangleFillProc(GLint rgb, GLint smooth, GLint depth)
{
    return kFills[rgb ? 1 : 0][smooth ? 1 : 0][depth ? 1 : 0];
}

void __glLeoPickTriangleProcs(__glRenderContext *gc)
{
    __glLeoFlushCache();
    // The next batch runs the draw-buffer fix-up and set-up again: a
    // colour or depth write mask changed between two primitives of one
    // class reached the board only at the next class change.
    if (__glLeoBoard *b = __glLeoCurrentBoard()) {
        b->setup_pending = 1;
    }
    __glGenericPickTriangleProcs(gc);
    static const __glProc generic[6] = {__glBeginTriangles, __glBeginTStrip, __glBeginTFan,
                                        __glBeginQuads,     __glBeginQStrip, __glBeginPolygon};
    static const __glProc plain[6] = {__glLeoBeginTriangles, __glLeoBeginTStrip, __glLeoBeginTFan,
                                      __glLeoBeginQuads,     __glLeoBeginQStrip, __glLeoBeginPolygon};
    static const __glProc depth[6] = {__glLeoBeginDepthTriangles, __glLeoBeginDepthTStrip, __glLeoBeginDepthTFan,
                                      __glLeoBeginDepthQuads,     __glLeoBeginDepthQStrip, __glLeoBeginDepthPolygon};
    for (GLint i = 0; i < 6; i++) {
        gc->procs.beginProcs[kTriangleTypes[i]] = generic[i];
    }
    if (__glLeoSlowRender(gc)) {
        return;
    }
    // A stippled polygon is the generic fill's: the board fills solid.
    if (gc->state.enables.polygonStipple) {
        return;
    }
    const bool flat = __glLeoDepthDisabled(gc);
    const bool fast = !flat && __glLeoFastDepth(gc);
    if (flat || fast) {
        const __glFillTriangleProc proc =
            __glLeoTriangleFillProc(!gc->modes.colorIndexMode, gc->state.light.shadeModel != GL_FLAT, fast);
        if (gc->state.polygon.frontMode == GL_FILL) {
            gc->procs.fillFrontProc = proc;
        }
        if (gc->state.polygon.backMode == GL_FILL) {
            gc->procs.fillBackProc = proc;
        }
        __glLeoResetTripacket();
    }
    if (__glLeoSlowGeometry(gc)) {
        return;
    }
    if (gc->state.enables.lighting && !gc->state.enables.boardLighting) {
        return;
    }
    // The board's geometry stage fills or outlines cached triangles by the
    // front polygon mode: both faces must share it.  Outlines are one-pixel
    // aliased lines; vertices (GL_POINT) stay with the generic path.
    const __glPolygonState &poly = gc->state.polygon;
    const bool outline = poly.frontMode == GL_LINE;
    if (poly.frontMode != poly.backMode || poly.frontMode == GL_POINT) {
        return;
    }
    if (outline &&
        (gc->state.line.aliasedWidth != 1 || gc->state.enables.lineStipple || gc->state.enables.lineSmooth)) {
        return;
    }
    if (flat || fast) {
        for (GLint i = 0; i < 6; i++) {
            gc->procs.beginProcs[kTriangleTypes[i]] = flat ? plain[i] : depth[i];
        }
        // The board colours a flat fan triangle by the vertex that
        // completes it; a flat polygon takes its first vertex's colour.
        if (gc->state.light.shadeModel == GL_FLAT) {
            gc->procs.beginProcs[GL_POLYGON] = __glBeginPolygon;
        }
    }
}

} // extern "C"
