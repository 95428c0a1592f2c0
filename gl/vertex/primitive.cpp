// Primitive assembly: the begin procedures and the vertex procedures they
// install.  Each vertex proc receives the vertex just written into the pool
// slot `vbufNext`, decides which vertices form the next line, triangle or
// polygon, sets edge flags and the provoking vertex, hands complete
// primitives to the clip procs and installs the proc for the next vertex.
// Nothing here tests clip codes or draws.
#include <cstring>

#include "glcontext.h"

namespace {

inline void restartStipple(__glRenderContext *gc)
{
    gc->stippleBit = 0;
    gc->stippleRepeat = 0;
}

inline void start(__glRenderContext *gc, __glVertexProc first)
{
    gc->keptRows.asked = GL_FALSE;
    gc->vertex.vbufNext = &gc->vertex.vbuf[0];
    gc->procs.vertexProc = first;
    gc->procs.matValidate = __glMatValidateVbuf0N;
}

inline void takeEdgeFlag(__glRenderContext *gc, __glVertexRecord *v)
{
    v->edgeFlag = gc->state.current.currentEdgeFlag;
}

// Keeps v in the vertex pool and lets the next vertex go to `next`.
inline void holdVertex(__glRenderContext *gc, __glVertexRecord *v, __glVertexProc next)
{
    gc->vertex.vbufNext = v + 1;
    gc->procs.vertexProc = next;
}

// ---------------------------------------------------------------------------
// Points: each vertex inside every clip plane is drawn at once.

// Points go from the vertex commands straight to the point procs (the
// setClipCodes slots hold them while GL_POINTS is open); the vertex slot
// only marks the context as inside glBegin/glEnd.
void pointVertex(__glRenderContext *, __glVertexRecord *) {}

// ---------------------------------------------------------------------------
// Independent lines.

void linesSecondVertex(__glRenderContext *gc, __glVertexRecord *v);

void linesFirstVertex(__glRenderContext *gc, __glVertexRecord *v)
{
    holdVertex(gc, v, linesSecondVertex);
}

void linesSecondVertex(__glRenderContext *gc, __glVertexRecord *v)
{
    restartStipple(gc);
    gc->procs.clipLine(gc, v - 1, v);
    gc->vertex.vbufNext = v - 1;
    gc->procs.vertexProc = linesFirstVertex;
}

// ---------------------------------------------------------------------------
// Line strips and loops.

void lStripNextVertex(__glRenderContext *gc, __glVertexRecord *v)
{
    __glVertexState &vs = gc->vertex;
    gc->procs.clipLine(gc, vs.v1, v);
    vs.vbufNext = vs.v1;
    vs.v1 = v;
}

void lStripFirstVertex(__glRenderContext *gc, __glVertexRecord *v)
{
    __glVertexState &vs = gc->vertex;
    vs.v1 = v;
    vs.vbufNext = v + 1;
    gc->procs.matValidate = __glMatValidateV1;
    gc->procs.vertexProc = lStripNextVertex;
}

void lLoopNextVertex(__glRenderContext *gc, __glVertexRecord *v)
{
    lStripNextVertex(gc, v);
}

void lLoopSecondVertex(__glRenderContext *gc, __glVertexRecord *v)
{
    __glVertexState &vs = gc->vertex;
    gc->procs.clipLine(gc, &vs.vbuf[0], v);
    vs.v1 = v;
    vs.vbufNext = v + 1;
    gc->procs.matValidate = __glMatValidateVbuf0V1;
    gc->procs.vertexProc = lLoopNextVertex;
}

void lLoopFirstVertex(__glRenderContext *gc, __glVertexRecord *v)
{
    holdVertex(gc, v, lLoopSecondVertex);
}

// ---------------------------------------------------------------------------
// Independent triangles.

void trianglesSecondVertex(__glRenderContext *gc, __glVertexRecord *v);
void trianglesThirdVertex(__glRenderContext *gc, __glVertexRecord *v);

void trianglesFirstVertex(__glRenderContext *gc, __glVertexRecord *v)
{
    takeEdgeFlag(gc, v);
    holdVertex(gc, v, trianglesSecondVertex);
}

void trianglesSecondVertex(__glRenderContext *gc, __glVertexRecord *v)
{
    takeEdgeFlag(gc, v);
    holdVertex(gc, v, trianglesThirdVertex);
}

void trianglesThirdVertex(__glRenderContext *gc, __glVertexRecord *v)
{
    __glVertexState &vs = gc->vertex;
    takeEdgeFlag(gc, v);
    restartStipple(gc);
    vs.provokingVertex = v;
    gc->procs.clipTriangle(gc, v, &vs.vbuf[0], &vs.vbuf[1]);
    vs.vbufNext = &vs.vbuf[0];
    gc->procs.vertexProc = trianglesFirstVertex;
}

// ---------------------------------------------------------------------------
// Triangle strips: every edge is a boundary edge.

void tStripOddVertex(__glRenderContext *gc, __glVertexRecord *v);

void tStripEvenVertex(__glRenderContext *gc, __glVertexRecord *v)
{
    __glVertexState &vs = gc->vertex;
    v->edgeFlag = GL_TRUE;
    restartStipple(gc);
    vs.provokingVertex = v;
    gc->procs.clipTriangle(gc, v, vs.v2, vs.v1);
    vs.vbufNext = vs.v2;
    vs.v2 = vs.v1;
    vs.v1 = v;
    gc->procs.vertexProc = tStripOddVertex;
}

void tStripOddVertex(__glRenderContext *gc, __glVertexRecord *v)
{
    __glVertexState &vs = gc->vertex;
    v->edgeFlag = GL_TRUE;
    restartStipple(gc);
    vs.provokingVertex = v;
    gc->procs.clipTriangle(gc, v, vs.v1, vs.v2);
    vs.vbufNext = vs.v2;
    vs.v2 = vs.v1;
    vs.v1 = v;
    gc->procs.vertexProc = tStripEvenVertex;
}

void tStripSecondVertex(__glRenderContext *gc, __glVertexRecord *v)
{
    __glVertexState &vs = gc->vertex;
    v->edgeFlag = GL_TRUE;
    vs.v1 = v;
    vs.vbufNext = v + 1;
    gc->procs.matValidate = __glMatValidateV1V2;
    gc->procs.vertexProc = tStripEvenVertex;
}

void tStripFirstVertex(__glRenderContext *gc, __glVertexRecord *v)
{
    __glVertexState &vs = gc->vertex;
    v->edgeFlag = GL_TRUE;
    vs.v2 = v;
    vs.vbufNext = v + 1;
    gc->procs.vertexProc = tStripSecondVertex;
}

// ---------------------------------------------------------------------------
// Triangle fans: the first vertex stays in slot 0.

void tFanNextVertex(__glRenderContext *gc, __glVertexRecord *v)
{
    __glVertexState &vs = gc->vertex;
    v->edgeFlag = GL_TRUE;
    restartStipple(gc);
    vs.provokingVertex = v;
    gc->procs.clipTriangle(gc, v, &vs.vbuf[0], vs.v1);
    vs.vbufNext = vs.v1;
    vs.v1 = v;
}

void tFanSecondVertex(__glRenderContext *gc, __glVertexRecord *v)
{
    __glVertexState &vs = gc->vertex;
    v->edgeFlag = GL_TRUE;
    vs.v1 = v;
    vs.vbufNext = v + 1;
    gc->procs.matValidate = __glMatValidateVbuf0V1;
    gc->procs.vertexProc = tFanNextVertex;
}

void tFanFirstVertex(__glRenderContext *gc, __glVertexRecord *v)
{
    v->edgeFlag = GL_TRUE;
    holdVertex(gc, v, tFanSecondVertex);
}

// ---------------------------------------------------------------------------
// Independent quads: two triangles sharing the diagonal b-d, which is never
// a boundary edge.

void quadsSecondVertex(__glRenderContext *gc, __glVertexRecord *v);
void quadsThirdVertex(__glRenderContext *gc, __glVertexRecord *v);
void quadsFourthVertex(__glRenderContext *gc, __glVertexRecord *v);

void quadsFirstVertex(__glRenderContext *gc, __glVertexRecord *v)
{
    takeEdgeFlag(gc, v);
    holdVertex(gc, v, quadsSecondVertex);
}

void quadsSecondVertex(__glRenderContext *gc, __glVertexRecord *v)
{
    takeEdgeFlag(gc, v);
    holdVertex(gc, v, quadsThirdVertex);
}

void quadsThirdVertex(__glRenderContext *gc, __glVertexRecord *v)
{
    takeEdgeFlag(gc, v);
    holdVertex(gc, v, quadsFourthVertex);
}

void quadsFourthVertex(__glRenderContext *gc, __glVertexRecord *d)
{
    __glVertexState &vs = gc->vertex;
    __glVertexRecord *a = &vs.vbuf[0], *b = &vs.vbuf[1], *c = &vs.vbuf[2];
    takeEdgeFlag(gc, d);
    restartStipple(gc);
    vs.provokingVertex = d;
    GLboolean bEdge = b->edgeFlag;
    b->edgeFlag = GL_FALSE;
    gc->procs.clipTriangle(gc, d, a, b);
    b->edgeFlag = bEdge;
    d->edgeFlag = GL_FALSE;
    gc->procs.clipTriangle(gc, d, b, c);
    vs.vbufNext = &vs.vbuf[0];
    gc->procs.vertexProc = quadsFirstVertex;
}

// ---------------------------------------------------------------------------
// Quad strips: held2 = a, held1 = b, held0 = c; the even vertex d completes
// the quad a, b, d, c, handed on as (c, a, b) and (c, b, d).

void qStripFourthVertex(__glRenderContext *gc, __glVertexRecord *v);

void qStripThirdVertex(__glRenderContext *gc, __glVertexRecord *v)
{
    __glVertexState &vs = gc->vertex;
    v->edgeFlag = GL_TRUE;
    vs.v1 = v;
    vs.vbufNext = v + 1;
    gc->procs.matValidate = __glMatValidateV1V2V3;
    gc->procs.vertexProc = qStripFourthVertex;
}

void qStripFourthVertex(__glRenderContext *gc, __glVertexRecord *d)
{
    __glVertexState &vs = gc->vertex;
    __glVertexRecord *c = vs.v1, *b = vs.v2, *a = vs.v3;
    d->edgeFlag = GL_TRUE;
    restartStipple(gc);
    vs.provokingVertex = d;
    b->edgeFlag = GL_FALSE;
    gc->procs.clipTriangle(gc, c, a, b);
    c->edgeFlag = GL_FALSE;
    b->edgeFlag = GL_TRUE;
    gc->procs.clipTriangle(gc, c, b, d);
    c->edgeFlag = GL_TRUE;
    vs.vbufNext = a;
    vs.v2 = d;
    vs.v3 = c;
    gc->procs.matValidate = __glMatValidateV2V3;
    gc->procs.vertexProc = qStripThirdVertex;
}

void qStripSecondVertex(__glRenderContext *gc, __glVertexRecord *v)
{
    __glVertexState &vs = gc->vertex;
    v->edgeFlag = GL_TRUE;
    vs.v2 = v;
    vs.vbufNext = v + 1;
    gc->procs.vertexProc = qStripThirdVertex;
}

void qStripFirstVertex(__glRenderContext *gc, __glVertexRecord *v)
{
    __glVertexState &vs = gc->vertex;
    v->edgeFlag = GL_TRUE;
    vs.v3 = v;
    vs.vbufNext = v + 1;
    gc->procs.vertexProc = qStripSecondVertex;
}

// ---------------------------------------------------------------------------
// Polygons gather their vertices in the pool; a full pool is drawn as one
// piece and gathering goes on with the first vertex and the last two.

// Copies a whole record; its colour reference keeps designating its own
// front colour, not the source record's.
inline void copyRecord(__glVertexRecord *dst, const __glVertexRecord *src)
{
    std::memcpy(static_cast<void *>(dst), static_cast<const void *>(src), sizeof(*dst));
    dst->color = &dst->frontColor;
}

void polygonVertex(__glRenderContext *gc, __glVertexRecord *v)
{
    __glVertexState &vs = gc->vertex;
    takeEdgeFlag(gc, v);
    __glVertexRecord *last = &vs.vbuf[__GL_VERTEX_POOL_SIZE - 1];
    if (v != last) {
        vs.vbufNext = v + 1;
        return;
    }
    __glVertexRecord *closing = last - 1;
    GLboolean closingEdge = closing->edgeFlag;
    closing->edgeFlag = GL_FALSE;
    gc->procs.clipPolygon(gc, &vs.vbuf[0], __GL_VERTEX_POOL_SIZE - 1);
    closing->edgeFlag = closingEdge;
    copyRecord(&vs.vbuf[1], closing);
    copyRecord(&vs.vbuf[2], last);
    vs.vbuf[0].edgeFlag = GL_FALSE;
    vs.vbufNext = &vs.vbuf[3];
}

} // namespace

extern "C" {

void __glBeginPoints(__glRenderContext *gc)
{
    __glProcTable &p = gc->procs;
    gc->vertex.vbufNext = &gc->vertex.vbuf[0];
    p.vertexProc = pointVertex;
    p.endProc = __glEndPoints;
    p.setClipCodes2 = p.point2;
    p.setClipCodes3 = p.point3;
    p.setClipCodes4 = p.point4;
    p.matValidate = __GL_NOP(__glProc);
}

void __glEndPoints(__glRenderContext *gc)
{
    __glProcTable &p = gc->procs;
    p.vertexProc = __GL_NOP(__glVertexProc);
    p.setClipCodes2 = __glSetClipCodes2;
    p.setClipCodes3 = __glSetClipCodes3;
    p.setClipCodes4 = __glSetClipCodes4;
    p.endProc = __glEndPrim;
}

void __glBeginLines(__glRenderContext *gc)
{
    start(gc, linesFirstVertex);
}

void __glBeginLStrip(__glRenderContext *gc)
{
    start(gc, lStripFirstVertex);
    restartStipple(gc);
}

void __glBeginLLoop(__glRenderContext *gc)
{
    start(gc, lLoopFirstVertex);
    restartStipple(gc);
    gc->procs.endProc = __glEndLLoop;
}

GLenum __glAssemblingFirstVertex(const __glRenderContext *gc)
{
    const __glVertexProc next = gc->procs.vertexProc;
    if (next == trianglesFirstVertex && gc->vertex.vbufNext == &gc->vertex.vbuf[0]) {
        return GL_TRIANGLES;
    }
    if (next == quadsFirstVertex && gc->vertex.vbufNext == &gc->vertex.vbuf[0]) {
        return GL_QUADS;
    }
    if (next == tStripFirstVertex && gc->vertex.vbufNext == &gc->vertex.vbuf[0]) {
        return GL_TRIANGLE_STRIP;
    }
    if (next == tFanFirstVertex && gc->vertex.vbufNext == &gc->vertex.vbuf[0]) {
        return GL_TRIANGLE_FAN;
    }
    if (next == qStripFirstVertex && gc->vertex.vbufNext == &gc->vertex.vbuf[0]) {
        return GL_QUAD_STRIP;
    }
    return GL_NONE;
}

void __glBeginTriangles(__glRenderContext *gc)
{
    start(gc, trianglesFirstVertex);
}

void __glBeginTStrip(__glRenderContext *gc)
{
    start(gc, tStripFirstVertex);
}

void __glBeginTFan(__glRenderContext *gc)
{
    start(gc, tFanFirstVertex);
}

void __glBeginQuads(__glRenderContext *gc)
{
    start(gc, quadsFirstVertex);
}

void __glBeginQStrip(__glRenderContext *gc)
{
    start(gc, qStripFirstVertex);
}

void __glBeginPolygon(__glRenderContext *gc)
{
    start(gc, polygonVertex);
    restartStipple(gc);
    gc->procs.endProc = __glEndPolygon;
}

void __glEndLLoop(__glRenderContext *gc)
{
    // After at least two vertices the next-vertex proc is installed.
    __glVertexProc vp = gc->procs.vertexProc;
    if (vp != lLoopFirstVertex && vp != lLoopSecondVertex) {
        gc->procs.clipLine(gc, gc->vertex.v1, &gc->vertex.vbuf[0]);
    }
    __glEndPrim(gc);
}

void __glEndPolygon(__glRenderContext *gc)
{
    __glVertexState &vs = gc->vertex;
    GLint n = GLint(vs.vbufNext - &vs.vbuf[0]);
    if (n > 2) {
        gc->procs.clipPolygon(gc, &vs.vbuf[0], n);
    }
    __glEndPrim(gc);
}

} // extern "C"
