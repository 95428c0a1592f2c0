// ZX primitive procedures: the begin procedure every cached primitive
// shares, and the vertex states of separate lines (points use the cache's
// point writers).  A primitive is a small state machine: each vertex
// procedure writes its vertex into the cache and installs the next state's
// procedures in the context's vertex slots.
#include <cstdio>
#include <cstring>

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

// Writes a vertex: the header word (triangle types), x, y, z and the
// attribute words; the vertex's first word becomes the last header.
void writeVertex(__glRenderContext *gc, const GLfloat *c, bool zeroed, const GLuint *header = nullptr)
{
    __glLeopLastHdr = __glpLeoVertBuffer;
    GLuint *w = __glpLeoVertBuffer;
    if (header) {
        *w++ = *header;
    }
    GLfloat *p = reinterpret_cast<GLfloat *>(w);
    p[0] = c[0];
    p[1] = c[1];
    p[2] = c[2];
    const GLint words =
        GLint(w - __glpLeoVertBuffer) + 3 + __glLeoAttributeWords(gc, p + 3, zeroed ? GL_TRUE : GL_FALSE);
    __glpLeoVertBuffer += words;
    __glnCacheWords += words;
    __glnCachePnts += 1;
}

// The header of a triangle vertex: the facing bit and the vertex code,
// with the outline bits in front polygon mode GL_LINE (which marks the
// batch hollow).
GLuint triangleHeader(const __glRenderContext *gc, GLuint code, GLuint outline)
{
    GLuint h = GLuint(__glnFrontFaceBit) | code;
    if (outline && gc->state.polygon.frontMode == GL_LINE) {
        h |= outline;
        __glnHollowFlag = 1;
    }
    return h;
}

// Drops the last n vertices of the batch (an unfinished primitive; all of
// the last vertex's size).
void dropVertices(GLint n)
{
    if (n <= 0) {
        return;
    }
    const GLint size = GLint(__glpLeoVertBuffer - __glLeopLastHdr);
    __glpLeoVertBuffer -= n * size;
    __glnCacheWords -= n * size;
    __glnCachePnts -= n;
    __glLeopLastHdr = __glpLeoVertBuffer - size;
}

// A state: its three vertex procedures.
struct State {
    __glClipCodesProc v2, v3, v4;
};
#define LEO_STATE(prefix, state)                                                                                       \
    State                                                                                                              \
    {                                                                                                                  \
        prefix##2##state, prefix##3##state, prefix##4##state                                                           \
    }

// One vertex of a triangle type: the header (vertex code, outline bits
// when hollow), the words (zero attributes when `zeroed` under flat
// shading), `verts` as the primitive's vertex count (-1: one more), the
// next state installed.
void triangleVertex(__glRenderContext *gc, const GLfloat *c, GLuint code, GLuint outline, bool zeroedWhenFlat,
                    GLint verts, const State &next)
{
    const GLuint h = triangleHeader(gc, code, outline);
    writeVertex(gc, c, zeroedWhenFlat && __glnFlatFlag != 0, &h);
    __glnPrimVerts = verts < 0 ? __glnPrimVerts + 1 : verts;
    gc->procs.setClipCodes2 = next.v2;
    gc->procs.setClipCodes3 = next.v3;
    gc->procs.setClipCodes4 = next.v4;
}

// In front polygon mode GL_LINE the primitive's last header gets the
// outline end bit.
void outlineMark(const __glRenderContext *gc)
{
    if (gc->state.polygon.frontMode == GL_LINE && __glnCachePnts > 0) {
        *__glLeopLastHdr |= 0x40;
        __glnHollowFlag = 1;
    }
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
                                 GL_TRUE,
                                 GL_FALSE,
                                 0};

const __glLeoPrimitive kTriangles = {4,
                                     __glLeoSelectTriCache,
                                     __glLeoEndTrianglesPrim,
                                     __glLeoTrianglesVertex2A,
                                     __glLeoTrianglesVertex3A,
                                     __glLeoTrianglesVertex4A,
                                     GL_TRUE,
                                     GL_FALSE,
                                     0};

const __glLeoPrimitive kTStrip = {4,
                                  __glLeoSelectTriCache,
                                  __glLeoEndTStripPrim,
                                  __glLeoTStripVertex2A,
                                  __glLeoTStripVertex3A,
                                  __glLeoTStripVertex4A,
                                  GL_TRUE,
                                  GL_FALSE,
                                  0};

const __glLeoPrimitive kLStrip = {3,
                                  __glLeoSelectPolylineCache,
                                  __glLeoEndPrim,
                                  __glLeoLStripVertex2A,
                                  __glLeoLStripVertex3A,
                                  __glLeoLStripVertex4A,
                                  GL_FALSE,
                                  GL_FALSE,
                                  0};
const __glLeoPrimitive kLLoop = {3,
                                 __glLeoSelectPolylineCache,
                                 __glLeoEndLLoopPrim,
                                 __glLeoLLoopVertex2A,
                                 __glLeoLLoopVertex3A,
                                 __glLeoLLoopVertex4A,
                                 GL_FALSE,
                                 GL_FALSE,
                                 0};
const __glLeoPrimitive kTFan = {4,
                                __glLeoSelectTriCache,
                                __glLeoEndFanPrim,
                                __glLeoTFanVertex2A,
                                __glLeoTFanVertex3A,
                                __glLeoTFanVertex4A,
                                GL_TRUE,
                                GL_TRUE,
                                0x60};
const __glLeoPrimitive kPolygon = {4,
                                   __glLeoSelectTriCache,
                                   __glLeoEndPolygonPrim,
                                   __glLeoPolygonVertex2A,
                                   __glLeoPolygonVertex3A,
                                   __glLeoPolygonVertex4A,
                                   GL_TRUE,
                                   GL_TRUE,
                                   0x20};
const __glLeoPrimitive kQuads = {4,
                                 __glLeoSelectTriCache,
                                 __glLeoEndQuadsPrim,
                                 __glLeoQuadsVertex2A,
                                 __glLeoQuadsVertex3A,
                                 __glLeoQuadsVertex4A,
                                 GL_TRUE,
                                 GL_FALSE,
                                 0};
const __glLeoPrimitive kQStrip = {4,
                                  __glLeoSelectTriCache,
                                  __glLeoEndQStripPrim,
                                  __glLeoQStripVertex2A,
                                  __glLeoQStripVertex3A,
                                  __glLeoQStripVertex4A,
                                  GL_TRUE,
                                  GL_FALSE,
                                  0};

// The two- and four-coordinate procedures of a state after a primitive's
// first vertex, from its three-coordinate one.
#define LEO_LATER_STATE(prefix, state)                                                                                 \
    void prefix##2##state(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c)                                \
    {                                                                                                                  \
        const GLfloat xyz[3] = {c[0], c[1], 0.0f};                                                                     \
        prefix##3##state(gc, v, xyz);                                                                                  \
    }                                                                                                                  \
    void prefix##4##state(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c)                                \
    {                                                                                                                  \
        laterVertex4(gc, v, c, prefix##3##state);                                                                      \
    }

// The two- and four-coordinate procedures of a primitive's first state: a
// w other than 1 hands the primitive to the core's `genericBegin`.
#define LEO_FIRST_STATE(prefix, genericBegin)                                                                          \
    void prefix##2A(__glRenderContext * gc, __glVertexRecord * v, const GLfloat *c)                                    \
    {                                                                                                                  \
        const GLfloat xyz[3] = {c[0], c[1], 0.0f};                                                                     \
        prefix##3A(gc, v, xyz);                                                                                        \
    }                                                                                                                  \
    void prefix##4A(__glRenderContext * gc, __glVertexRecord * v, const GLfloat *c)                                    \
    {                                                                                                                  \
        if (double(c[3]) == 1.0) {                                                                                     \
            prefix##3A(gc, v, c);                                                                                      \
            return;                                                                                                    \
        }                                                                                                              \
        __glLeoFallBack(gc, v, c, genericBegin);                                                                       \
    }

// The three begin procedures of a primitive type.
#define LEO_BEGINS(name, record)                                                                                       \
    void __glLeoBegin##name##Either(__glRenderContext *gc, GLint depth)                                                \
    {                                                                                                                  \
        __glLeoBeginPrimitive(gc, depth, &record);                                                                     \
    }                                                                                                                  \
    void __glLeoBegin##name(__glRenderContext *gc)                                                                     \
    {                                                                                                                  \
        __glLeoBeginPrimitive(gc, 0, &record);                                                                         \
    }                                                                                                                  \
    void __glLeoBeginDepth##name(__glRenderContext *gc)                                                                \
    {                                                                                                                  \
        __glLeoBeginPrimitive(gc, 1, &record);                                                                         \
    }

// Appends whole cached vertices (header words as written) to the batch.
void appendWords(const GLuint *from, const GLuint *end)
{
    const GLint words = GLint(end - from);
    if (words <= 0) {
        return;
    }
    std::memcpy(__glpLeoVertBuffer, from, size_t(words) * sizeof(GLuint));
    __glLeopLastHdr = __glpLeoVertBuffer;
    __glpLeoVertBuffer += words;
    __glnCacheWords += words;
    __glnCachePnts += 1;
}

// Flat shading: the last vertex's normal and colour words over the vertex
// before it (the quad's colour is its fourth vertex's).
void copyFlatWords()
{
    if (!__glnFlatFlag) {
        return;
    }
    const GLint size = GLint(__glpLeoVertBuffer - __glLeopLastHdr);
    const GLint n = __glnVertexKind == 3 ? 6 : __glnVertexKind ? 3 : 0;
    std::memcpy(__glLeopLastHdr - size + (size - n), __glpLeoVertBuffer - n, size_t(n) * sizeof(GLuint));
}

} // namespace

extern "C" {

GLint __glnFanEdgeBits = 0;

void __glLeoBeginPrimitive(__glRenderContext *gc, GLint depth, const __glLeoPrimitive *p)
{
    gc->vertex.vbufNext = &gc->vertex.vbuf[0];
    GLint cls = p->primClass;
    __glProc select = p->select;
    __glProc end = p->end;
    if (cls == 4 && gc->state.polygon.frontMode == GL_POINT) {
        // Every vertex a point.
        install(gc, __glLeoPointVertex2, __glLeoPointVertex3, __glLeoPointVertex4);
        cls = 1;
        if (!p->ownEndAsPoints) {
            end = __glLeoEndPrim;
        }
    } else {
        install(gc, p->vertex2, p->vertex3, p->vertex4);
    }
    if (p->countsVertices) {
        __glnPrimVerts = 0;
    }
    if (p->fanEdgeBits) {
        __glnFanEdgeBits = p->fanEdgeBits;
    }
    __glnPrimClass = cls;
    if (__glLeoBoard *b = __glLeoCurrentBoard()) {
        // A depth write mask changed since the cached primitives began:
        // they are sent under their own mask, the next batch sets up the
        // new one.
        const GLubyte write = gc->state.depth.writeEnable ? 1 : 0;
        if (b->prim_depth_write != write) {
            __glLeoFlushCache();
            b->prim_depth_write = write;
            b->setup_pending = 1;
        }
    }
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
    gc->procs.endProc = end;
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

LEO_FIRST_STATE(__glLeoLinesVertex, __glBeginLines)

LEO_LATER_STATE(__glLeoLinesVertex, B)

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

// Separate triangles: room for the whole triangle at its first vertex.
void __glLeoTrianglesVertex3A(__glRenderContext *gc, __glVertexRecord *, const GLfloat *c)
{
    if (__glnCachePnts >= __glnMaxCacheVert3 - 3) {
        __glLeoFlushVertexCache(gc);
    }
    triangleVertex(gc, c, 0, 0, true, 1, LEO_STATE(__glLeoTrianglesVertex, B));
}

void __glLeoTrianglesVertex3B(__glRenderContext *gc, __glVertexRecord *, const GLfloat *c)
{
    triangleVertex(gc, c, 3, 0x60, true, 2, LEO_STATE(__glLeoTrianglesVertex, C));
}

void __glLeoTrianglesVertex3C(__glRenderContext *gc, __glVertexRecord *, const GLfloat *c)
{
    triangleVertex(gc, c, 3, 0x60, false, 3, LEO_STATE(__glLeoTrianglesVertex, A));
}

LEO_FIRST_STATE(__glLeoTrianglesVertex, __glBeginTriangles)

LEO_LATER_STATE(__glLeoTrianglesVertex, B)
LEO_LATER_STATE(__glLeoTrianglesVertex, C)

void __glLeoEndTrianglesPrim(__glRenderContext *gc)
{
    if (__glnPrimVerts > 0 && __glnPrimVerts < 3) {
        dropVertices(__glnPrimVerts);
    }
    outlineMark(gc);
    __glLeoEndPrim(gc);
}

LEO_BEGINS(Triangles, kTriangles)

// Triangle strips: the first two vertices, then C and D alternating, each
// completing a triangle and flipping the facing bit.
void __glLeoTStripVertex3A(__glRenderContext *gc, __glVertexRecord *, const GLfloat *c)
{
    triangleVertex(gc, c, 0, 0, true, 1, LEO_STATE(__glLeoTStripVertex, B));
}

void __glLeoTStripVertex3B(__glRenderContext *gc, __glVertexRecord *, const GLfloat *c)
{
    triangleVertex(gc, c, 3, 0, true, 2, LEO_STATE(__glLeoTStripVertex, C));
}

// A later strip vertex (triangle and quad strips): the two last vertices
// carried at a full cache, the vertex, the facing bit flipped.
static void stripLater(__glRenderContext *gc, const GLfloat *c, GLuint outline, const State &next)
{
    if (__glnCachePnts >= __glnMaxCacheVert4) {
        __glLeoCarryVertices(gc, 2);
        __glnPrimVerts = 2;
    }
    triangleVertex(gc, c, 7, outline, false, -1, next);
    __glnFrontFaceBit ^= 0x10;
}

void __glLeoTStripVertex3C(__glRenderContext *gc, __glVertexRecord *, const GLfloat *c)
{
    stripLater(gc, c, 0x60, LEO_STATE(__glLeoTStripVertex, D));
}

void __glLeoTStripVertex3D(__glRenderContext *gc, __glVertexRecord *, const GLfloat *c)
{
    stripLater(gc, c, 0x60, LEO_STATE(__glLeoTStripVertex, C));
}

LEO_FIRST_STATE(__glLeoTStripVertex, __glBeginTStrip)

LEO_LATER_STATE(__glLeoTStripVertex, B)
LEO_LATER_STATE(__glLeoTStripVertex, C)
LEO_LATER_STATE(__glLeoTStripVertex, D)

void __glLeoEndTStripPrim(__glRenderContext *gc)
{
    if (__glnPrimVerts > 0 && __glnPrimVerts < 3) {
        dropVertices(__glnPrimVerts);
    }
    __glLeoEndPrim(gc);
}

LEO_BEGINS(TStrip, kTStrip)

// Line strips and loops: a batch of their own; at a full cache the
// previous vertex starts the next batch, so no segment is lost or drawn
// twice.
static void carryPrevious(__glRenderContext *gc)
{
    if (__glnCachePnts >= __glnMaxCacheVert4) {
        const GLint words = GLint(__glpLeoVertBuffer - __glLeopLastHdr);
        std::memcpy(__glLeoCarryVerts2, __glLeopLastHdr, size_t(words) * sizeof(GLuint));
        __glLeoCarryEnd2 = __glLeoCarryVerts2 + words;
        __glLeoFlushVertexCache(gc);
        appendWords(__glLeoCarryVerts2, __glLeoCarryEnd2);
    }
}

void __glLeoLStripVertex3A(__glRenderContext *gc, __glVertexRecord *, const GLfloat *c)
{
    if (__glnCachePnts > 0) {
        __glLeoFlushVertexCache(gc);
    }
    writeVertex(gc, c, __glnFlatFlag != 0);
    install(gc, __glLeoLStripVertex2B, __glLeoLStripVertex3B, __glLeoLStripVertex4B);
}

void __glLeoLStripVertex3B(__glRenderContext *gc, __glVertexRecord *, const GLfloat *c)
{
    carryPrevious(gc);
    writeVertex(gc, c, false);
}

void __glLeoLLoopVertex3A(__glRenderContext *gc, __glVertexRecord *, const GLfloat *c)
{
    if (__glnCachePnts > 0) {
        __glLeoFlushVertexCache(gc);
    }
    writeVertex(gc, c, false);
    const GLint words = GLint(__glpLeoVertBuffer - __glLeopLastHdr);
    std::memcpy(__glLeoCarryVerts1, __glLeopLastHdr, size_t(words) * sizeof(GLuint));
    __glLeoCarryEnd1 = __glLeoCarryVerts1 + words;
    install(gc, __glLeoLLoopVertex2B, __glLeoLLoopVertex3B, __glLeoLLoopVertex4B);
}

void __glLeoLLoopVertex3B(__glRenderContext *gc, __glVertexRecord *, const GLfloat *c)
{
    writeVertex(gc, c, false);
    install(gc, __glLeoLLoopVertex2C, __glLeoLLoopVertex3C, __glLeoLLoopVertex4C);
}

void __glLeoLLoopVertex3C(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c)
{
    __glLeoLStripVertex3B(gc, v, c);
}

LEO_FIRST_STATE(__glLeoLStripVertex, __glBeginLStrip)
LEO_FIRST_STATE(__glLeoLLoopVertex, __glBeginLLoop)
LEO_LATER_STATE(__glLeoLStripVertex, B)
LEO_LATER_STATE(__glLeoLLoopVertex, B)
LEO_LATER_STATE(__glLeoLLoopVertex, C)

// A loop of two or more vertices is closed by its first vertex again, with
// the first vertex's own normal and colour.
void __glLeoEndLLoopPrim(__glRenderContext *gc)
{
    if (gc->procs.setClipCodes3 == __glLeoLLoopVertex3C) {
        carryPrevious(gc);
        appendWords(__glLeoCarryVerts1, __glLeoCarryEnd1);
    }
    __glLeoEndPrim(gc);
}

LEO_BEGINS(LStrip, kLStrip)
LEO_BEGINS(LLoop, kLLoop)

// Fans and polygons: the first vertex (the centre) is kept for a split.
void __glLeoTFanVertex3A(__glRenderContext *gc, __glVertexRecord *, const GLfloat *c)
{
    if (__glnCachePnts >= __glnMaxCacheVert4 - 3) {
        __glLeoFlushVertexCache(gc);
    }
    triangleVertex(gc, c, 0, 0, true, 1, LEO_STATE(__glLeoTFanVertex, B));
    const GLint words = GLint(__glpLeoVertBuffer - __glLeopLastHdr);
    std::memcpy(__glLeoCarryVerts1, __glLeopLastHdr, size_t(words) * sizeof(GLuint));
    __glLeoCarryEnd1 = __glLeoCarryVerts1 + words;
}

void __glLeoPolygonVertex3A(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c)
{
    __glLeoTFanVertex3A(gc, v, c);
}

void __glLeoTFanVertex3B(__glRenderContext *gc, __glVertexRecord *, const GLfloat *c)
{
    triangleVertex(gc, c, 3, 0x60, true, 2, LEO_STATE(__glLeoTFanVertex, C));
}

void __glLeoTFanVertex3C(__glRenderContext *gc, __glVertexRecord *, const GLfloat *c)
{
    if (__glnCachePnts >= __glnMaxCacheVert4) {
        // Split: the centre (not for a hollow polygon) and the previous
        // vertex again in the new batch.
        const GLint words = GLint(__glpLeoVertBuffer - __glLeopLastHdr);
        std::memcpy(__glLeoCarryVerts2, __glLeopLastHdr, size_t(words) * sizeof(GLuint));
        __glLeoCarryEnd2 = __glLeoCarryVerts2 + words;
        __glLeoFlushVertexCache(gc);
        const bool centre = !(gc->procs.endProc == __glLeoEndPolygonPrim && gc->state.polygon.frontMode == GL_LINE);
        if (centre) {
            appendWords(__glLeoCarryVerts1, __glLeoCarryEnd1);
        }
        appendWords(__glLeoCarryVerts2, __glLeoCarryEnd2);
        __glnPrimVerts = centre ? 2 : 1;
    }
    triangleVertex(gc, c, 0xB, GLuint(__glnFanEdgeBits), false, -1, LEO_STATE(__glLeoTFanVertex, C));
}

LEO_FIRST_STATE(__glLeoTFanVertex, __glBeginTFan)
LEO_FIRST_STATE(__glLeoPolygonVertex, __glBeginPolygon)
LEO_LATER_STATE(__glLeoTFanVertex, B)
LEO_LATER_STATE(__glLeoTFanVertex, C)

void __glLeoEndPolygonPrim(__glRenderContext *gc)
{
    __glLeoEndFanPrim(gc);
}

LEO_BEGINS(TFan, kTFan)
LEO_BEGINS(Polygon, kPolygon)

// Independent quads: room for the whole quad at its first vertex.
void __glLeoQuadsVertex3A(__glRenderContext *gc, __glVertexRecord *, const GLfloat *c)
{
    if (__glnCachePnts >= __glnMaxCacheVert4 - 4) {
        __glLeoFlushVertexCache(gc);
    }
    triangleVertex(gc, c, 0, 0, true, 1, LEO_STATE(__glLeoQuadsVertex, B));
}

void __glLeoQuadsVertex3B(__glRenderContext *gc, __glVertexRecord *, const GLfloat *c)
{
    triangleVertex(gc, c, 3, 0x60, true, 2, LEO_STATE(__glLeoQuadsVertex, C));
}

void __glLeoQuadsVertex3C(__glRenderContext *gc, __glVertexRecord *, const GLfloat *c)
{
    triangleVertex(gc, c, 3, 0x20, true, 3, LEO_STATE(__glLeoQuadsVertex, D));
}

void __glLeoQuadsVertex3D(__glRenderContext *gc, __glVertexRecord *, const GLfloat *c)
{
    triangleVertex(gc, c, 0xB, 0x60, false, 4, LEO_STATE(__glLeoQuadsVertex, A));
    copyFlatWords();
}

LEO_FIRST_STATE(__glLeoQuadsVertex, __glBeginQuads)
LEO_LATER_STATE(__glLeoQuadsVertex, B)
LEO_LATER_STATE(__glLeoQuadsVertex, C)
LEO_LATER_STATE(__glLeoQuadsVertex, D)

void __glLeoEndQuadsPrim(__glRenderContext *gc)
{
    if (__glnPrimVerts > 0 && __glnPrimVerts < 4) {
        dropVertices(__glnPrimVerts);
    }
    outlineMark(gc);
    __glLeoEndPrim(gc);
}

LEO_BEGINS(Quads, kQuads)

// Quad strips: a batch of their own, the two last vertices carried at a
// split, the facing bit flipped from the third vertex on.
void __glLeoQStripVertex3A(__glRenderContext *gc, __glVertexRecord *, const GLfloat *c)
{
    __glLeoFlushCache();
    triangleVertex(gc, c, 0, 0, true, 1, LEO_STATE(__glLeoQStripVertex, B));
}

void __glLeoQStripVertex3B(__glRenderContext *gc, __glVertexRecord *, const GLfloat *c)
{
    triangleVertex(gc, c, 3, 0, true, 2, LEO_STATE(__glLeoQStripVertex, C));
}

void __glLeoQStripVertex3C(__glRenderContext *gc, __glVertexRecord *, const GLfloat *c)
{
    stripLater(gc, c, 0x40, LEO_STATE(__glLeoQStripVertex, D));
}

void __glLeoQStripVertex3D(__glRenderContext *gc, __glVertexRecord *, const GLfloat *c)
{
    if (__glnCachePnts >= __glnMaxCacheVert4) {
        std::fputs("__glLeo:  quad strip problem, please report to KRV hotline\n", stderr);
        return;
    }
    triangleVertex(gc, c, 7, 0x60, false, -1, LEO_STATE(__glLeoQStripVertex, C));
    copyFlatWords();
    __glnFrontFaceBit ^= 0x10;
}

LEO_FIRST_STATE(__glLeoQStripVertex, __glBeginQStrip)
LEO_LATER_STATE(__glLeoQStripVertex, B)
LEO_LATER_STATE(__glLeoQStripVertex, C)
LEO_LATER_STATE(__glLeoQStripVertex, D)

void __glLeoEndQStripPrim(__glRenderContext *gc)
{
    if (__glnPrimVerts > 0 && __glnPrimVerts < 4) {
        dropVertices(__glnPrimVerts);
    }
    __glLeoFlushCache();
    __glLeoEndPrim(gc);
}

LEO_BEGINS(QStrip, kQStrip)

GLuint __glLeoCarryVerts1[39];
GLuint *__glLeoCarryEnd1 = __glLeoCarryVerts1;
GLuint __glLeoCarryVerts2[39];
GLuint *__glLeoCarryEnd2 = __glLeoCarryVerts2;

void __glLeoCarryVertices(__glRenderContext *gc, GLint n)
{
    const GLint size = GLint(__glpLeoVertBuffer - __glLeopLastHdr);
    const GLint words = n * size;
    std::memcpy(__glLeoCarryVerts1, __glpLeoVertBuffer - words, size_t(words) * sizeof(GLuint));
    __glLeoCarryEnd1 = __glLeoCarryVerts1 + words;
    __glLeoFlushVertexCache(gc);
    std::memcpy(__glpLeoVertBuffer, __glLeoCarryVerts1, size_t(words) * sizeof(GLuint));
    __glpLeoVertBuffer += words;
    __glLeopLastHdr = __glpLeoVertBuffer - size;
    __glnCachePnts += n;
    __glnCacheWords += words;
}

LEO_BEGINS(Lines, kLines)

} // extern "C"
