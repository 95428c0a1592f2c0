// The vertex state and the immediate-mode per-vertex commands: glBegin,
// glEnd, glColor, glIndex, glNormal, glTexCoord, glEdgeFlag, glVertex,
// glFinish and glFlush.
//
// The attribute commands store converted values and make no context or
// nesting test; glVertex transforms to clip coordinates and hands the record
// on through the setClipCodes slots (validate.cpp).
#include <cstdio>
#include <cstring>

#include "glcontext.h"
#include "vertexdone.h"

namespace {

// Conversions of colour and normal components.
inline GLfloat cvUByte(GLubyte c)
{
    // Maps 0 to 0 and 255 to 1. The division is done in double and rounded to single once.
    return GLfloat(c / 255.0);
}
inline GLfloat cvByte(GLbyte c)
{
    // Maps the signed range evenly onto -1 to 1: 127 gives 255/255 = 1 and -128 gives -255/255 =
    // -1. Zero has no exact image and becomes 1/255.
    return GLfloat((2 * c + 1) / 255.0);
}
inline GLfloat cvUShort(GLushort c)
{
    return GLfloat(c / 65535.0);
}
inline GLfloat cvShort(GLshort c)
{
    // The same mapping as for bytes: 32767 gives 1, -32768 gives -1 and 0 gives 1/65535. The sum
    // is made in int, where it cannot overflow.
    return GLfloat((2 * c + 1) / 65535.0);
}
inline GLfloat cvUInt(GLuint c)
{
    return GLfloat(c / __GL_UINT_COLOR_DIVISOR);
}
inline GLfloat cvInt(GLint c)
{
    // The doubling is done in floating point because 2 * c would overflow an int for large values.
    return GLfloat((2.0 * c + 1.0) / __GL_UINT_COLOR_DIVISOR);
}
inline GLfloat cvFloat(GLfloat c)
{
    // Nothing is clamped, so a component outside 0 to 1 reaches the current state unchanged.
    return c;
}
inline GLfloat cvDouble(GLdouble c)
{
    return GLfloat(c);
}

// Index, texture and vertex coordinates are plain conversions.
template <typename T>
inline GLfloat plain(T c)
{
    // Integers are not scaled to a unit range. Values beyond 2^24 may be rounded, for example
    // 16777217 becomes 16777216.
    return GLfloat(c);
}

// All colour commands end here with converted components. The values go into the current state
// before either branch runs, because a changeMaterialColor procedure is handed only the context
// and can get the new colour only from there.
inline void color(GLfloat r, GLfloat g, GLfloat b, GLfloat a)
{
    __glRenderContext *gc = __gl.context;
    __glColor &c = gc->state.current.userColor;
    c.r = r;
    c.g = g;
    c.b = b;
    c.a = a;
    // The unlit colour is made here directly from the values just stored.
    if (gc->procs.changeMaterialColor == __glUpdateColorUnlit) {
        // Comparing the slot with the usual procedure saves an indirect call for each colour. The
        // direct call has to give the same result as __glUpdateColorUnlit, or the colour would
        // depend on the path taken.
        vertexdone::unlitColor(gc, r, g, b, a);
    } else {
        gc->procs.changeMaterialColor(gc);
    }
}

// Follows the same order as color: the index is stored first, then the procedure in the slot is
// told through the context.
inline void index(GLfloat i)
{
    __glRenderContext *gc = __gl.context;
    gc->state.current.userColorIndex = i;
    gc->procs.changeMaterialColor(gc);
}

// x, y and z are the converted components that are kept; rx, ry and rz are the caller's own
// numbers and serve only the trace. The normal is stored as given, with no scaling to unit length
// here.
inline void normal(GLfloat x, GLfloat y, GLfloat z, double rx, double ry, double rz)
{
    __glRenderContext *gc = __gl.context;
    __glCoord &n = gc->state.current.currentNormal;
    n.x = x;
    n.y = y;
    n.z = z;
    __glTrace("glNormal3d(%lf, %lf, %lf);\n", rx, ry, rz);
    __GL_MARK_DIRTY(gc, __GL_DIRTY_CURRENT, __GL_DIRTY_NORMAL);
}

// Takes all four components, so that each command overwrites the whole current coordinate and no
// t, r or q survives from an earlier call.
inline void texCoord(GLfloat s, GLfloat t, GLfloat r, GLfloat q)
{
    __glRenderContext *gc = __gl.context;
    __glTexCoord &tc = gc->state.current.currentTexture;
    tc.s = s;
    tc.t = t;
    tc.r = r;
    tc.q = q;
    __glTrace("FLGSET_TEX_CRD;\n");
    __GL_MARK_DIRTY(gc, __GL_DIRTY_TEXTURE, __GL_DIRTY_TEX_CRD);
}

// Builds one trace line from several pieces; the components past n are placeholders and are not
// printed.
void traceVertex(int n, double x, double y, double z, double w)
{
    __glTrace("glVertex3d(%lf, %lf", x, y);
    if (n >= 3) {
        __glTrace(", %f", z);
    }
    if (n == 4) {
        __glTrace(", %f", w);
    }
    __glTrace(");\n");
}

// Transform the n coordinates at c to clip coordinates into the next pool
// record and complete it.
template <int N>
inline void vertex(__glRenderContext *gc, const GLfloat *c)
{
    __GL_MARK_DIRTY(gc, __GL_DIRTY_CURRENT, __GL_DIRTY_VERTEX);
    // The record is filled in place and vbufNext is not moved here; that is left to the completion
    // or to whatever procedure sits in the slot.
    __glVertexRecord *v = gc->vertex.vbufNext;
    // The combined matrix of the top modelview entry leads from object to clip coordinates in one
    // step. Eye coordinates are not made here but on demand by validation.
    const __glMatrix &mvp = gc->transform.modelviewTop->mvp;
    // The usual completion is called directly (the slots hold other
    // procedures while points are drawn).
    if constexpr (N == 2) {
        // The clip coordinates must be written before the completion runs, which derives the clip
        // codes from them. The matrix brings its own procedure for each number of coordinates.
        mvp.xf2(&v->clipCoord, c, &mvp);
        if (gc->procs.setClipCodes2 == __glSetClipCodes2) {
            vertexdone::complete<2>(gc, v, c);
        } else {
            gc->procs.setClipCodes2(gc, v, c);
        }
    } else if constexpr (N == 3) {
        mvp.xf3(&v->clipCoord, c, &mvp);
        // The test is made for each vertex, since the slot may have been changed since the last
        // one. While another procedure is installed, calling complete directly would bypass it.
        if (gc->procs.setClipCodes3 == __glSetClipCodes3) {
            vertexdone::complete<3>(gc, v, c);
        } else {
            gc->procs.setClipCodes3(gc, v, c);
        }
    } else {
        mvp.xf4(&v->clipCoord, c, &mvp);
        if (gc->procs.setClipCodes4 == __glSetClipCodes4) {
            vertexdone::complete<4>(gc, v, c);
        } else {
            gc->procs.setClipCodes4(gc, v, c);
        }
    }
}

// The three scalar templates work alike: they trace the caller's values before narrowing, if
// debugging is on, then convert them to a float array and pass that to vertex. The array lives
// only for this call, so the completion must copy what it wants to keep.
template <typename T>
inline void vertex2(T x, T y)
{
    __glRenderContext *gc = __gl.context;
    // Tests the flag here so that the conversions to double and the several trace calls cost
    // nothing in normal running.
    if (__gl_flg_debug) {
        traceVertex(2, double(x), double(y), 0, 0);
    }
    const GLfloat c[2] = {plain(x), plain(y)};
    vertex<2>(gc, c);
}

template <typename T>
inline void vertex3(T x, T y, T z)
{
    __glRenderContext *gc = __gl.context;
    if (__gl_flg_debug) {
        traceVertex(3, double(x), double(y), double(z), 0);
    }
    const GLfloat c[3] = {plain(x), plain(y), plain(z)};
    vertex<3>(gc, c);
}

template <typename T>
inline void vertex4(T x, T y, T z, T w)
{
    __glRenderContext *gc = __gl.context;
    if (__gl_flg_debug) {
        traceVertex(4, double(x), double(y), double(z), double(w));
    }
    const GLfloat c[4] = {plain(x), plain(y), plain(z), plain(w)};
    vertex<4>(gc, c);
}

// The float array forms use the caller's array as it is.
template <int N>
inline void vertexfv(const GLfloat *v)
{
    __glRenderContext *gc = __gl.context;
    if (__gl_flg_debug) {
        // The tests on N keep the trace from reading past the end of a two or three element array.
        traceVertex(N, v[0], v[1], N >= 3 ? v[2] : 0.0, N == 4 ? v[3] : 0.0);
    }
    vertex<N>(gc, v);
}

} // namespace

extern "C" {

// ---------------------------------------------------------------------------
// Vertex state.

void __glInitVertexState(__glRenderContext *gc)
{
    // Sets the current raster position and the vertex pool to their starting values. It reads the
    // window offsets and the colour mode, so both must be set in the context beforehand.
    __glCurrentState &cur = gc->state.current;
    __glVertexRecord &rp = cur.rasterPos;
    rp.texture = {0.0f, 0.0f, 0.0f, 1.0f};
    rp.clipCoord = {0.0f, 0.0f, 0.0f, 1.0f};
    // The raster position starts at the window origin, which internally lies at the drawing offset
    // and not at 0.
    rp.windowCoord.x = GLfloat(gc->xOffset);
    rp.windowCoord.y = GLfloat(gc->yOffset);
    if (gc->modes.rgbMode) {
        static const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        // White goes through the scaling used for colours in this context, so the stored value is
        // in internal units and need not be 1.
        __glScaleColorf(gc, &rp.frontColor, white);
    } else {
        // In colour index mode the index travels in the red component; the initial index is 1.
        rp.frontColor = {1.0f, 0.0f, 0.0f, 0.0f};
    }
    rp.color = &rp.frontColor;
    cur.rasterPosValid = GL_TRUE;
    cur.rasterDistance = 0.0f;

    __glVertexState &vs = gc->vertex;
    vs.vbufNext = &vs.vbuf[0];
    // Each record's colour pointer refers to a field of the same record. A plain copy of a record
    // would therefore still point at the colour of the original and has to be repointed.
    for (__glVertexRecord &v : vs.vbuf) {
        v.color = &v.frontColor;
    }
}

// ---------------------------------------------------------------------------
// glBegin, glEnd, glFinish, glFlush.

void __glim_Begin(GLenum mode)
{
    // This table and the next are indexed by mode and rely on the primitive constants running from
    // GL_POINTS = 0 to GL_POLYGON = 9. Their order must match those values.
    static const char *const text[10] = {"glBegin(GL_POINTS);\n",       "glBegin(GL_LINES);\n",
                                         "glBegin(GL_LINE_LOOP);\n",    "glBegin(GL_LINE_STRIP);\n",
                                         "glBegin(GL_TRIANGLES);\n",    "glBegin(GL_TRIANGLE_STRIP);\n",
                                         "glBegin(GL_TRIANGLE_FAN);\n", "glBegin(GL_QUADS);\n",
                                         "glBegin(GL_QUAD_STRIP);\n",   "glBegin(GL_POLYGON);\n"};
    static const GLushort bit[10] = {__GL_DIRTY_BEGIN_POINTS,       __GL_DIRTY_BEGIN_LINES,
                                     __GL_DIRTY_BEGIN_LINE_LOOP,    __GL_DIRTY_BEGIN_LINE_STRIP,
                                     __GL_DIRTY_BEGIN_TRIANGLES,    __GL_DIRTY_BEGIN_TRIANGLE_STRIP,
                                     __GL_DIRTY_BEGIN_TRIANGLE_FAN, __GL_DIRTY_BEGIN_QUADS,
                                     __GL_DIRTY_BEGIN_QUAD_STRIP,   __GL_DIRTY_BEGIN_POLYGON};
    // Comes first because mode indexes two tables and the procedure array below. GLenum is
    // unsigned, so one comparison covers every bad value. There is no gc yet at this point, hence
    // the null context in the error call.
    if (mode > GL_POLYGON) {
        __glSetError(nullptr, GL_INVALID_ENUM);
        return;
    }
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    __glTrace("%s", text[mode]);
    __glDrawnOutOfOrder(gc);
    __GL_MARK_DIRTY(gc, __GL_DIRTY_PRIMITIVE, bit[mode]);
    // The procedure for the primitive type takes over from here; the mode itself is not stored by
    // this function.
    gc->procs.beginProcs[mode](gc);
}

void __glim_End(void)
{
    // Uses the setup without the nesting test, since this command is legal only inside a begin;
    // the opposite test follows by hand.
    __GL_SETUP_OR_RETURN();
    if (__GL_OUTSIDE_BEGIN(gc)) {
        __glSetError(gc, GL_INVALID_OPERATION);
        return;
    }
    __glTrace("glEnd();\n");
    __GL_MARK_DIRTY(gc, __GL_DIRTY_PRIMITIVE, __GL_DIRTY_END);
    // The primitive is finished first, through the procedure its type installed, and only then
    // does the follow-up work run.
    gc->procs.endProc(gc);
    gc->procs.afterPrimitive(gc);
}

void __glim_Finish(void)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    __glTrace("glFinish();\n");
    __GL_MARK_DIRTY(gc, __GL_DIRTY_RASTER_OPS, __GL_DIRTY_FINISH);
    // The hook is optional; without one the command only leaves its trace and dirty mark.
    if (gc->procs.finish) {
        gc->procs.finish(gc);
    }
}

void __glim_Flush(void)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    __glTrace("glFlush();\n");
    __GL_MARK_DIRTY(gc, __GL_DIRTY_RASTER_OPS, __GL_DIRTY_FLUSH);
    // Optional in the same way as the finish hook.
    if (gc->procs.flush) {
        gc->procs.flush(gc);
    }
}

// ---------------------------------------------------------------------------
// Edge flag.

void __glim_EdgeFlag(GLboolean flag)
{
    // Stored as given, without reducing other nonzero values to GL_TRUE.
    __glRenderContext *gc = __gl.context;
    gc->state.current.currentEdgeFlag = flag;
    __glTrace("FLGSET_EDGE_FLAG;\n");
    __GL_MARK_DIRTY(gc, __GL_DIRTY_CURRENT, __GL_DIRTY_EDGE_FLAG);
}

void __glim_EdgeFlagv(const GLboolean *flag)
{
    __glim_EdgeFlag(flag[0]);
}

// ---------------------------------------------------------------------------
// Colour: 3 or 4 components of each type, scalar and array.

void __glim_Color3b(GLbyte r, GLbyte g, GLbyte b)
{
    // The three-component forms supply alpha as 1 directly, without conversion, so a colour
    // without alpha is opaque for every argument type.
    color(cvByte(r), cvByte(g), cvByte(b), 1.0f);
}

void __glim_Color3bv(const GLbyte *v)
{
    color(cvByte(v[0]), cvByte(v[1]), cvByte(v[2]), 1.0f);
}

void __glim_Color4b(GLbyte r, GLbyte g, GLbyte b, GLbyte a)
{
    color(cvByte(r), cvByte(g), cvByte(b), cvByte(a));
}

void __glim_Color4bv(const GLbyte *v)
{
    // The four-element array forms read v[3], so the caller's array must really hold four values;
    // the three-element forms stop at v[2].
    color(cvByte(v[0]), cvByte(v[1]), cvByte(v[2]), cvByte(v[3]));
}

void __glim_Color3ub(GLubyte r, GLubyte g, GLubyte b)
{
    // For example (255, 0, 51) becomes (1, 0, 0.2).
    color(cvUByte(r), cvUByte(g), cvUByte(b), 1.0f);
}

void __glim_Color3ubv(const GLubyte *v)
{
    color(cvUByte(v[0]), cvUByte(v[1]), cvUByte(v[2]), 1.0f);
}

void __glim_Color4ub(GLubyte r, GLubyte g, GLubyte b, GLubyte a)
{
    color(cvUByte(r), cvUByte(g), cvUByte(b), cvUByte(a));
}

void __glim_Color4ubv(const GLubyte *v)
{
    color(cvUByte(v[0]), cvUByte(v[1]), cvUByte(v[2]), cvUByte(v[3]));
}

void __glim_Color3s(GLshort r, GLshort g, GLshort b)
{
    // A zero component becomes 1/65535 here, whereas the unsigned and floating forms give exactly
    // 0.
    color(cvShort(r), cvShort(g), cvShort(b), 1.0f);
}

void __glim_Color3sv(const GLshort *v)
{
    color(cvShort(v[0]), cvShort(v[1]), cvShort(v[2]), 1.0f);
}

void __glim_Color4s(GLshort r, GLshort g, GLshort b, GLshort a)
{
    color(cvShort(r), cvShort(g), cvShort(b), cvShort(a));
}

void __glim_Color4sv(const GLshort *v)
{
    color(cvShort(v[0]), cvShort(v[1]), cvShort(v[2]), cvShort(v[3]));
}

void __glim_Color3us(GLushort r, GLushort g, GLushort b)
{
    // 65535 is full intensity, so passing byte values such as 255 gives only about 0.004.
    color(cvUShort(r), cvUShort(g), cvUShort(b), 1.0f);
}

void __glim_Color3usv(const GLushort *v)
{
    color(cvUShort(v[0]), cvUShort(v[1]), cvUShort(v[2]), 1.0f);
}

void __glim_Color4us(GLushort r, GLushort g, GLushort b, GLushort a)
{
    color(cvUShort(r), cvUShort(g), cvUShort(b), cvUShort(a));
}

void __glim_Color4usv(const GLushort *v)
{
    color(cvUShort(v[0]), cvUShort(v[1]), cvUShort(v[2]), cvUShort(v[3]));
}

void __glim_Color3i(GLint r, GLint g, GLint b)
{
    // Integers are fractions of the full 32-bit range, not intensities: a component of 1 is
    // practically black.
    color(cvInt(r), cvInt(g), cvInt(b), 1.0f);
}

void __glim_Color3iv(const GLint *v)
{
    color(cvInt(v[0]), cvInt(v[1]), cvInt(v[2]), 1.0f);
}

void __glim_Color4i(GLint r, GLint g, GLint b, GLint a)
{
    color(cvInt(r), cvInt(g), cvInt(b), cvInt(a));
}

void __glim_Color4iv(const GLint *v)
{
    color(cvInt(v[0]), cvInt(v[1]), cvInt(v[2]), cvInt(v[3]));
}

void __glim_Color3ui(GLuint r, GLuint g, GLuint b)
{
    color(cvUInt(r), cvUInt(g), cvUInt(b), 1.0f);
}

void __glim_Color3uiv(const GLuint *v)
{
    color(cvUInt(v[0]), cvUInt(v[1]), cvUInt(v[2]), 1.0f);
}

void __glim_Color4ui(GLuint r, GLuint g, GLuint b, GLuint a)
{
    color(cvUInt(r), cvUInt(g), cvUInt(b), cvUInt(a));
}

void __glim_Color4uiv(const GLuint *v)
{
    color(cvUInt(v[0]), cvUInt(v[1]), cvUInt(v[2]), cvUInt(v[3]));
}

void __glim_Color3f(GLfloat r, GLfloat g, GLfloat b)
{
    // Floats are already in the internal form and pass through unchanged.
    color(cvFloat(r), cvFloat(g), cvFloat(b), 1.0f);
}

void __glim_Color3fv(const GLfloat *v)
{
    color(cvFloat(v[0]), cvFloat(v[1]), cvFloat(v[2]), 1.0f);
}

void __glim_Color4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a)
{
    color(cvFloat(r), cvFloat(g), cvFloat(b), cvFloat(a));
}

void __glim_Color4fv(const GLfloat *v)
{
    color(cvFloat(v[0]), cvFloat(v[1]), cvFloat(v[2]), cvFloat(v[3]));
}

void __glim_Color3d(GLdouble r, GLdouble g, GLdouble b)
{
    // The excess precision of a double is dropped here, before anything is stored.
    color(cvDouble(r), cvDouble(g), cvDouble(b), 1.0f);
}

void __glim_Color3dv(const GLdouble *v)
{
    color(cvDouble(v[0]), cvDouble(v[1]), cvDouble(v[2]), 1.0f);
}

void __glim_Color4d(GLdouble r, GLdouble g, GLdouble b, GLdouble a)
{
    color(cvDouble(r), cvDouble(g), cvDouble(b), cvDouble(a));
}

void __glim_Color4dv(const GLdouble *v)
{
    color(cvDouble(v[0]), cvDouble(v[1]), cvDouble(v[2]), cvDouble(v[3]));
}

// ---------------------------------------------------------------------------
// Colour index.

void __glim_Indexd(GLdouble c)
{
    // A fractional index is kept: 3.5 is stored as 3.5.
    index(plain(c));
}

void __glim_Indexdv(const GLdouble *c)
{
    index(plain(c[0]));
}

void __glim_Indexf(GLfloat c)
{
    index(plain(c));
}

void __glim_Indexfv(const GLfloat *c)
{
    index(plain(c[0]));
}

void __glim_Indexi(GLint c)
{
    // The index is held as a float, so integers are exact only up to 2^24 in magnitude.
    index(plain(c));
}

void __glim_Indexiv(const GLint *c)
{
    index(plain(c[0]));
}

void __glim_Indexs(GLshort c)
{
    index(plain(c));
}

void __glim_Indexsv(const GLshort *c)
{
    index(plain(c[0]));
}

// ---------------------------------------------------------------------------
// Normal.

void __glim_Normal3b(GLbyte x, GLbyte y, GLbyte z)
{
    // Signed components use the colour mapping, so (0, 0, 127) becomes (1/255, 1/255, 1) and not a
    // normal exactly along z. The trace still shows 0, 0, 127.
    normal(cvByte(x), cvByte(y), cvByte(z), double(x), double(y), double(z));
}

void __glim_Normal3bv(const GLbyte *v)
{
    normal(cvByte(v[0]), cvByte(v[1]), cvByte(v[2]), double(v[0]), double(v[1]), double(v[2]));
}

void __glim_Normal3s(GLshort x, GLshort y, GLshort z)
{
    normal(cvShort(x), cvShort(y), cvShort(z), double(x), double(y), double(z));
}

void __glim_Normal3sv(const GLshort *v)
{
    normal(cvShort(v[0]), cvShort(v[1]), cvShort(v[2]), double(v[0]), double(v[1]), double(v[2]));
}

void __glim_Normal3i(GLint x, GLint y, GLint z)
{
    // The trace arguments are exact, since a double holds every 32-bit integer; only the stored
    // components are scaled.
    normal(cvInt(x), cvInt(y), cvInt(z), double(x), double(y), double(z));
}

void __glim_Normal3iv(const GLint *v)
{
    normal(cvInt(v[0]), cvInt(v[1]), cvInt(v[2]), double(v[0]), double(v[1]), double(v[2]));
}

void __glim_Normal3f(GLfloat x, GLfloat y, GLfloat z)
{
    normal(cvFloat(x), cvFloat(y), cvFloat(z), double(x), double(y), double(z));
}

void __glim_Normal3fv(const GLfloat *v)
{
    normal(cvFloat(v[0]), cvFloat(v[1]), cvFloat(v[2]), double(v[0]), double(v[1]), double(v[2]));
}

void __glim_Normal3d(GLdouble x, GLdouble y, GLdouble z)
{
    // The normal is stored in single precision while the trace gets the doubles as they came in.
    normal(cvDouble(x), cvDouble(y), cvDouble(z), double(x), double(y), double(z));
}

void __glim_Normal3dv(const GLdouble *v)
{
    normal(cvDouble(v[0]), cvDouble(v[1]), cvDouble(v[2]), double(v[0]), double(v[1]), double(v[2]));
}

// ---------------------------------------------------------------------------
// Texture coordinates: missing t and r are 0, a missing q is 1.

void __glim_TexCoord1d(GLdouble s)
{
    // Sets the complete coordinate (s, 0, 0, 1), like every one-component form below.
    texCoord(plain(s), 0.0f, 0.0f, 1.0f);
}

void __glim_TexCoord1dv(const GLdouble *v)
{
    texCoord(plain(v[0]), 0.0f, 0.0f, 1.0f);
}

void __glim_TexCoord2d(GLdouble s, GLdouble t)
{
    texCoord(plain(s), plain(t), 0.0f, 1.0f);
}

void __glim_TexCoord2dv(const GLdouble *v)
{
    texCoord(plain(v[0]), plain(v[1]), 0.0f, 1.0f);
}

void __glim_TexCoord3d(GLdouble s, GLdouble t, GLdouble r)
{
    texCoord(plain(s), plain(t), plain(r), 1.0f);
}

void __glim_TexCoord3dv(const GLdouble *v)
{
    texCoord(plain(v[0]), plain(v[1]), plain(v[2]), 1.0f);
}

void __glim_TexCoord4d(GLdouble s, GLdouble t, GLdouble r, GLdouble q)
{
    // The only scalar form for doubles in which the caller chooses q; it is stored as given, even
    // if it is 0.
    texCoord(plain(s), plain(t), plain(r), plain(q));
}

void __glim_TexCoord4dv(const GLdouble *v)
{
    texCoord(plain(v[0]), plain(v[1]), plain(v[2]), plain(v[3]));
}

void __glim_TexCoord1f(GLfloat s)
{
    texCoord(plain(s), 0.0f, 0.0f, 1.0f);
}

void __glim_TexCoord1fv(const GLfloat *v)
{
    texCoord(plain(v[0]), 0.0f, 0.0f, 1.0f);
}

void __glim_TexCoord2f(GLfloat s, GLfloat t)
{
    texCoord(plain(s), plain(t), 0.0f, 1.0f);
}

void __glim_TexCoord2fv(const GLfloat *v)
{
    texCoord(plain(v[0]), plain(v[1]), 0.0f, 1.0f);
}

void __glim_TexCoord3f(GLfloat s, GLfloat t, GLfloat r)
{
    texCoord(plain(s), plain(t), plain(r), 1.0f);
}

void __glim_TexCoord3fv(const GLfloat *v)
{
    texCoord(plain(v[0]), plain(v[1]), plain(v[2]), 1.0f);
}

void __glim_TexCoord4f(GLfloat s, GLfloat t, GLfloat r, GLfloat q)
{
    texCoord(plain(s), plain(t), plain(r), plain(q));
}

void __glim_TexCoord4fv(const GLfloat *v)
{
    texCoord(plain(v[0]), plain(v[1]), plain(v[2]), plain(v[3]));
}

void __glim_TexCoord1i(GLint s)
{
    // Unlike integer colours, integer texture coordinates keep their value: 1 means 1.0, not a
    // fraction of the integer range.
    texCoord(plain(s), 0.0f, 0.0f, 1.0f);
}

void __glim_TexCoord1iv(const GLint *v)
{
    texCoord(plain(v[0]), 0.0f, 0.0f, 1.0f);
}

void __glim_TexCoord2i(GLint s, GLint t)
{
    texCoord(plain(s), plain(t), 0.0f, 1.0f);
}

void __glim_TexCoord2iv(const GLint *v)
{
    texCoord(plain(v[0]), plain(v[1]), 0.0f, 1.0f);
}

void __glim_TexCoord3i(GLint s, GLint t, GLint r)
{
    texCoord(plain(s), plain(t), plain(r), 1.0f);
}

void __glim_TexCoord3iv(const GLint *v)
{
    texCoord(plain(v[0]), plain(v[1]), plain(v[2]), 1.0f);
}

void __glim_TexCoord4i(GLint s, GLint t, GLint r, GLint q)
{
    texCoord(plain(s), plain(t), plain(r), plain(q));
}

void __glim_TexCoord4iv(const GLint *v)
{
    texCoord(plain(v[0]), plain(v[1]), plain(v[2]), plain(v[3]));
}

void __glim_TexCoord1s(GLshort s)
{
    // Every short fits a float exactly, so no precision is lost.
    texCoord(plain(s), 0.0f, 0.0f, 1.0f);
}

void __glim_TexCoord1sv(const GLshort *v)
{
    texCoord(plain(v[0]), 0.0f, 0.0f, 1.0f);
}

void __glim_TexCoord2s(GLshort s, GLshort t)
{
    texCoord(plain(s), plain(t), 0.0f, 1.0f);
}

void __glim_TexCoord2sv(const GLshort *v)
{
    texCoord(plain(v[0]), plain(v[1]), 0.0f, 1.0f);
}

void __glim_TexCoord3s(GLshort s, GLshort t, GLshort r)
{
    texCoord(plain(s), plain(t), plain(r), 1.0f);
}

void __glim_TexCoord3sv(const GLshort *v)
{
    texCoord(plain(v[0]), plain(v[1]), plain(v[2]), 1.0f);
}

void __glim_TexCoord4s(GLshort s, GLshort t, GLshort r, GLshort q)
{
    texCoord(plain(s), plain(t), plain(r), plain(q));
}

void __glim_TexCoord4sv(const GLshort *v)
{
    texCoord(plain(v[0]), plain(v[1]), plain(v[2]), plain(v[3]));
}

// ---------------------------------------------------------------------------
// Vertex.

void __glim_Vertex2d(GLdouble x, GLdouble y)
{
    // The double is narrowed before the transform, so the vertex is computed from single-precision
    // coordinates, though the trace prints the original values.
    vertex2<GLdouble>(x, y);
}

void __glim_Vertex2dv(const GLdouble *v)
{
    vertex2<GLdouble>(v[0], v[1]);
}

void __glim_Vertex3d(GLdouble x, GLdouble y, GLdouble z)
{
    vertex3<GLdouble>(x, y, z);
}

void __glim_Vertex3dv(const GLdouble *v)
{
    // Goes through the scalar template because the elements need converting; only float arrays can
    // be handed on directly.
    vertex3<GLdouble>(v[0], v[1], v[2]);
}

void __glim_Vertex4d(GLdouble x, GLdouble y, GLdouble z, GLdouble w)
{
    vertex4<GLdouble>(x, y, z, w);
}

void __glim_Vertex4dv(const GLdouble *v)
{
    vertex4<GLdouble>(v[0], v[1], v[2], v[3]);
}

void __glim_Vertex2i(GLint x, GLint y)
{
    // Coordinates beyond 2^24 may be rounded when they are converted to float.
    vertex2<GLint>(x, y);
}

void __glim_Vertex2iv(const GLint *v)
{
    vertex2<GLint>(v[0], v[1]);
}

void __glim_Vertex3i(GLint x, GLint y, GLint z)
{
    vertex3<GLint>(x, y, z);
}

void __glim_Vertex3iv(const GLint *v)
{
    vertex3<GLint>(v[0], v[1], v[2]);
}

void __glim_Vertex4i(GLint x, GLint y, GLint z, GLint w)
{
    vertex4<GLint>(x, y, z, w);
}

void __glim_Vertex4iv(const GLint *v)
{
    vertex4<GLint>(v[0], v[1], v[2], v[3]);
}

void __glim_Vertex2s(GLshort x, GLshort y)
{
    vertex2<GLshort>(x, y);
}

void __glim_Vertex2sv(const GLshort *v)
{
    vertex2<GLshort>(v[0], v[1]);
}

void __glim_Vertex3s(GLshort x, GLshort y, GLshort z)
{
    vertex3<GLshort>(x, y, z);
}

void __glim_Vertex3sv(const GLshort *v)
{
    vertex3<GLshort>(v[0], v[1], v[2]);
}

void __glim_Vertex4s(GLshort x, GLshort y, GLshort z, GLshort w)
{
    vertex4<GLshort>(x, y, z, w);
}

void __glim_Vertex4sv(const GLshort *v)
{
    vertex4<GLshort>(v[0], v[1], v[2], v[3]);
}

void __glim_Vertex2f(GLfloat x, GLfloat y)
{
    vertex2<GLfloat>(x, y);
}

void __glim_Vertex2fv(const GLfloat *v)
{
    // Saves the copy into a local array that the scalar form makes; v must hold at least as many
    // floats as the template argument says.
    vertexfv<2>(v);
}

void __glim_Vertex3f(GLfloat x, GLfloat y, GLfloat z)
{
    vertex3<GLfloat>(x, y, z);
}

void __glim_Vertex3fv(const GLfloat *v)
{
    vertexfv<3>(v);
}

void __glim_Vertex4f(GLfloat x, GLfloat y, GLfloat z, GLfloat w)
{
    vertex4<GLfloat>(x, y, z, w);
}

void __glim_Vertex4fv(const GLfloat *v)
{
    vertexfv<4>(v);
}

// Display-list execution of the per-vertex records replayed most: the
// command's work straight from the record (floats at 4-byte offsets), one
// call less than going through the entry point.  Each returns its record's
// argument bytes.
static inline GLfloat recordFloat(const GLubyte *pc, int i)
{
    GLfloat v;
    // Copies the bytes because pc is only a byte pointer: reading through a cast would assume
    // float alignment and break the aliasing rules. The i counts floats, not bytes.
    std::memcpy(&v, pc + 4 * i, 4);
    return v;
}

// Must keep doing exactly what __glim_Color3f does, so that a replayed list gives the same state
// as the direct call. The result is 3 floats of 4 bytes = 12.
GLint __glle_Color3f(const GLubyte *pc)
{
    color(recordFloat(pc, 0), recordFloat(pc, 1), recordFloat(pc, 2), 1.0f);
    return 12;
}

GLint __glle_Color4f(const GLubyte *pc)
{
    color(recordFloat(pc, 0), recordFloat(pc, 1), recordFloat(pc, 2), recordFloat(pc, 3));
    return 16;
}

GLint __glle_Normal3f(const GLubyte *pc)
{
    // Read into locals because each value is used twice, once to store and once for the trace.
    const GLfloat x = recordFloat(pc, 0), y = recordFloat(pc, 1), z = recordFloat(pc, 2);
    normal(x, y, z, double(x), double(y), double(z));
    return 12;
}

GLint __glle_TexCoord2f(const GLubyte *pc)
{
    // Only s and t are in the record, hence 8 bytes; r and q get the same defaults as in the
    // direct command.
    texCoord(recordFloat(pc, 0), recordFloat(pc, 1), 0.0f, 1.0f);
    return 8;
}

GLint __glle_Vertex2f(const GLubyte *pc)
{
    // Uses the scalar template, which gathers the values in an aligned local array, and not
    // vertexfv, which would need a float pointer into the record.
    vertex2<GLfloat>(recordFloat(pc, 0), recordFloat(pc, 1));
    return 8;
}

GLint __glle_Vertex3f(const GLubyte *pc)
{
    vertex3<GLfloat>(recordFloat(pc, 0), recordFloat(pc, 1), recordFloat(pc, 2));
    return 12;
}

} // extern "C"
