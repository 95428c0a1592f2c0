// ZX primitive procedures: the begin procedure every cached primitive
// shares, and the vertex states of separate lines (points use the cache's
// point writers).  A primitive is a small state machine: each vertex
// procedure writes its vertex into the cache and installs the next state's
// procedures in the context's vertex slots.
#include "glcontext.h"
#include "glcore.h"
#include "glxcontext.h"
#include "leo.h"

namespace {

void install(__glRenderContext *gc, __glClipCodesProc v2, __glClipCodesProc v3, __glClipCodesProc v4)
{
    gc->procs.setClipCodes2 = v2;
    gc->procs.setClipCodes3 = v3;
    gc->procs.setClipCodes4 = v4;
}

// Writes x, y, z and the attribute words of a point/line vertex; the
// vertex's first word becomes the last header.
void writeVertex(__glRenderContext *gc, const GLfloat *c, bool zeroed)
{
    __glLeopLastHdr = __glpLeoVertBuffer;
    GLfloat *p = reinterpret_cast<GLfloat *>(__glpLeoVertBuffer);
    p[0] = c[0];
    p[1] = c[1];
    p[2] = c[2];
    const GLint words = 3 + __glLeoAttributeWords(gc, p + 3, zeroed ? GL_TRUE : GL_FALSE);
    __glpLeoVertBuffer += words;
    __glnCacheWords += words;
    __glnCachePnts += 1;
}

// The fourth coordinate of a vertex after a primitive's first: 0 records
// GL_INVALID_VALUE and draws (x, y, z); any other w but 1 cannot be
// cached (the vertices before it are already there): it is reported and
// the vertex drawn as (x/w, y/w, z/w).
void laterVertex4(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c, __glClipCodesProc three)
{
    const double w = double(c[3]);
    if (w == 0.0) {
        __glSetError(gc, GL_INVALID_VALUE);
        three(gc, v, c);
    } else if (w == 1.0) {
        three(gc, v, c);
    } else {
        __glDprintf("DIAG", "Leo cannot support homogenous coordinates.");
        const GLfloat xyz[3] = {GLfloat(c[0] / w), GLfloat(c[1] / w), GLfloat(c[2] / w)};
        three(gc, v, xyz);
    }
}

const __glLeoPrimitive kLines = {2,
                                 __glLeoSelectLineCache,
                                 __glLeoEndLinesPrim,
                                 __glLeoLinesVertex2A,
                                 __glLeoLinesVertex3A,
                                 __glLeoLinesVertex4A,
                                 GL_TRUE};

} // namespace

extern "C" {

void __glLeoBeginPrimitive(__glRenderContext *gc, GLint depth, const __glLeoPrimitive *p)
{
    gc->vertex.vbufNext = &gc->vertex.vbuf[0];
    GLint cls = p->primClass;
    __glProc select = p->select;
    if (cls == 4 && gc->state.polygon.frontMode == GL_POINT) {
        // Every vertex a point.
        install(gc, __glLeoPointVertex2, __glLeoPointVertex3, __glLeoPointVertex4);
        cls = 1;
    } else {
        install(gc, p->vertex2, p->vertex3, p->vertex4);
    }
    if (p->countsVertices) {
        __glnPrimVerts = 0;
    }
    __glnPrimClass = cls;
    select(gc);
    __glnFrontFaceBit = gc->state.polygon.frontFaceDirection == GL_CCW ? 16 : 0;
    __glnFlatFlag = gc->state.light.shadeModel == GL_FLAT ? 1 : 0;
    __glLastColor[0] = gc->state.current.currentColor.r;
    __glLastColor[1] = gc->state.current.currentColor.g;
    __glLastColor[2] = gc->state.current.currentColor.b;
    const GLenum db = gc->state.raster.drawBuffer;
    if (db != GL_FRONT && db != GL_BACK) {
        __glImplementationError(gc, "LEO: BeginVertex() for GL_FRONT_AND_BACK.");
    }
    gc->procs.endProc = p->end;
    gc->procs.vertexProc = __glLeoVertexMark;
    __glMatrix &mvp = gc->transform.modelviewTop->mvp;
    mvp.xf2 = mvp.xf3 = mvp.xf4 = __GL_NOP(__glXformProc);
    if (__glLeoBoard *b = __glLeoCurrentBoard()) {
        b->prim_depth = GLubyte(depth);
    }
}

void __glLeoLinesVertex3A(__glRenderContext *gc, __glVertexRecord *, const GLfloat *c)
{
    // Room for the whole line: its two vertices share a batch.
    if (__glnCachePnts >= __glnMaxCacheVert4 - 2) {
        __glLeoFlushVertexCache(gc);
    }
    writeVertex(gc, c, __glnFlatFlag != 0);
    __glnPrimVerts += 1;
    install(gc, __glLeoLinesVertex2B, __glLeoLinesVertex3B, __glLeoLinesVertex4B);
}

void __glLeoLinesVertex3B(__glRenderContext *gc, __glVertexRecord *, const GLfloat *c)
{
    writeVertex(gc, c, false);
    __glnPrimVerts += 1;
    install(gc, __glLeoLinesVertex2A, __glLeoLinesVertex3A, __glLeoLinesVertex4A);
}

void __glLeoLinesVertex2A(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c)
{
    const GLfloat xyz[3] = {c[0], c[1], 0.0f};
    __glLeoLinesVertex3A(gc, v, xyz);
}

void __glLeoLinesVertex2B(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c)
{
    const GLfloat xyz[3] = {c[0], c[1], 0.0f};
    __glLeoLinesVertex3B(gc, v, xyz);
}

void __glLeoLinesVertex4A(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c)
{
    if (double(c[3]) == 1.0) {
        __glLeoLinesVertex3A(gc, v, c);
        return;
    }
    __glLeoFallBack(gc, v, c, __glBeginLines);
}

void __glLeoLinesVertex4B(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c)
{
    laterVertex4(gc, v, c, __glLeoLinesVertex3B);
}

void __glLeoEndLinesPrim(__glRenderContext *gc)
{
    if (__glnPrimVerts & 1) {
        // An unpaired last vertex.
        const GLint size = GLint(__glpLeoVertBuffer - __glLeopLastHdr);
        __glpLeoVertBuffer -= size;
        __glnCacheWords -= size;
        __glnCachePnts -= 1;
    }
    __glLeoEndPrim(gc);
}

void __glLeoBeginLinesEither(__glRenderContext *gc, GLint depth)
{
    __glLeoBeginPrimitive(gc, depth, &kLines);
}

void __glLeoBeginLines(__glRenderContext *gc)
{
    __glLeoBeginPrimitive(gc, 0, &kLines);
}

void __glLeoBeginDepthLines(__glRenderContext *gc)
{
    __glLeoBeginPrimitive(gc, 1, &kLines);
}

} // extern "C"
