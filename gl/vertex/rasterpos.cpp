// Raster position and rectangles.  glRasterPos runs the vertex
// transformation, clipping and validation into the context's own record
// `rasterPos`, with a validity flag instead of a primitive; glRect draws a
// four-vertex polygon through the ordinary primitive procs.
#include <cmath>
#include <cstdio>

#include "glcontext.h"

namespace {

// The typed commands at the end of the file narrow to two templates, which refuse a call inside
// glBegin/glEnd and turn the arguments into floats. A raster position then comes here directly,
// while a rectangle goes through the context's rect proc. Here the clip coordinates decide first:
// a point outside leaves by an early return with rasterPosValid false, and its colour, texture and
// distance stay those of the last accepted position. Only an accepted point is given the current
// attributes and validated.
template <int N>
void rasterPos(__glRenderContext *gc, const GLfloat *c)
{
    __glTrace("FLGSET_RASTER_POS;\n");
    // Marked before the clip tests, because a rejected position changes state too: it clears
    // rasterPosValid.
    __GL_MARK_DIRTY(gc, __GL_DIRTY_PIXEL_DRAW, __GL_DIRTY_RASTER_POS);
    __glCurrentState &cur = gc->state.current;
    __glVertexRecord &rp = cur.rasterPos;
    const __glMatrix &mvp = gc->transform.modelviewTop->mvp;
    (N == 2 ? mvp.xf2 : N == 3 ? mvp.xf3 : mvp.xf4)(&rp.clipCoord, c, &mvp);
    rp.objectCoord.x = c[0];
    rp.objectCoord.y = c[1];
    if constexpr (N >= 3) {
        rp.objectCoord.z = c[2];
    }
    if constexpr (N == 4) {
        rp.objectCoord.w = c[3];
    }
    // The record lives on in the context from call to call, and validation skips what its mask
    // says is already there. Without this reset the new position would keep the eye coordinates
    // and colour of the previous one.
    rp.validMask = 0;
    const __glProcTable &p = gc->procs;
    rp.validate = N == 2 ? p.validateVertex2 : N == 3 ? p.validateVertex3 : p.validateVertex4;

    const __glCoord &cc = rp.clipCoord;
    const GLfloat w = cc.w, nw = -w;
    // Points exactly on a plane are kept: with w = 2, x = -2 passes and x = 2.5 fails. A negative
    // w rejects everything, since with w = -1 x would have to be at least 1 and at most -1.
    if (cc.x < nw || cc.x > w || cc.y < nw || cc.y > w || cc.z < nw || cc.z > w) {
        cur.rasterPosValid = GL_FALSE;
        return;
    }
    if (GLuint planes = gc->state.enables.clipPlanes) {
        // A nonzero code means that at least one enabled plane has the point outside, which is
        // enough to reject it.
        if (__glComputeUserClipCodes(gc, &rp, planes)) {
            cur.rasterPosValid = GL_FALSE;
            return;
        }
    }
    cur.rasterPosValid = GL_TRUE;
    // Validation works on these copies and can overwrite them in place, as the run validation does
    // when it stores the eye normal over the object normal. They are therefore taken afresh for
    // each position, and the current values stay as the application set them.
    rp.normal = cur.currentNormal;
    rp.frontColor = cur.currentColor;
    rp.texture = cur.currentTexture;
    rp.validate(gc, &rp,
                gc->vertex.vertexNeeds | __GL_VX_WINDOW | __GL_VX_FOG_EYE | __GL_VX_NORMAL | __GL_VX_TEXTURE |
                    __GL_VX_FRONT_COLOR);
    // The texture coordinates (generated and through the texture matrix)
    // and the eye position are the raster position's whatever the state
    // draws with; where vertices need window coordinates only, the
    // validation above computed nothing else.
    (N == 2   ? __glValidateVertex2
     : N == 3 ? __glValidateVertex3
              : __glValidateVertex4)(gc, &rp, __glTextureNeeds(gc) | __GL_VX_FOG_EYE | __GL_VX_NORMAL);
    // Needs the eye coordinates, so it must follow the validation that asks for __GL_VX_FOG_EYE.
    // An eye z of -5 gives a distance of 5.
    cur.rasterDistance = std::fabs(rp.eyeCoord.z);
    // Reached only by positions that passed the clip tests, so a rejected one registers no
    // selection point.
    if (gc->renderMode == GL_SELECT) {
        __glSelectPoint(gc, &rp);
    }
}

// Converts N components to float after the begin/end check, so a refused call never reads v. Large
// integers round on the way: 16777217 becomes 16777216.
template <int N, typename T>
void rasterPosCommand(const T *v)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    GLfloat c[N];
    for (int i = 0; i < N; i++) {
        c[i] = GLfloat(v[i]);
    }
    rasterPos<N>(gc, c);
}

// Overload resolution prefers this more specialised form for GLfloat, which hands on the caller's
// array without a copy.
template <int N>
void rasterPosCommand(const GLfloat *v)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    rasterPos<N>(gc, v);
}

// Walks the corners from (x1, y1) along x first: 0, 0, 2, 1 gives (0,0), (2,0), (2,1), (0,1),
// which is counterclockwise. Swapping just one pair of coordinates reverses the winding, and with
// it which face is seen.
template <typename T>
void rectCommand(T x1, T y1, T x2, T y2)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    const GLfloat c0[2] = {GLfloat(x1), GLfloat(y1)};
    const GLfloat c1[2] = {GLfloat(x2), GLfloat(y1)};
    const GLfloat c2[2] = {GLfloat(x2), GLfloat(y2)};
    const GLfloat c3[2] = {GLfloat(x1), GLfloat(y2)};
    __glTrace("FLGSET_RECT;\n");
    __GL_MARK_DIRTY(gc, __GL_DIRTY_PRIMITIVE, __GL_DIRTY_RECT);
    gc->procs.rect(gc, c0, c1, c2, c3);
}

} // namespace

extern "C" {

// The context forms make no begin/end check of their own, unlike rasterPosCommand, so that is left
// to the caller.
void __glRasterPos2(__glRenderContext *gc, const GLfloat *c)
{
    rasterPos<2>(gc, c);
}

void __glRasterPos3(__glRenderContext *gc, const GLfloat *c)
{
    rasterPos<3>(gc, c);
}

void __glRasterPos4(__glRenderContext *gc, const GLfloat *c)
{
    rasterPos<4>(gc, c);
}

// Draws the four corners in the order given as one GL_POLYGON. It repeats the begin/end check
// because it can be called with a context directly, without passing through rectCommand.
void __glRect(__glRenderContext *gc, const GLfloat *c0, const GLfloat *c1, const GLfloat *c2, const GLfloat *c3)
{
    if (gc == &__glNullContext) {
        __glNullContext.errorCode = GL_INVALID_OPERATION;
        return;
    }
    if (!__GL_OUTSIDE_BEGIN(gc)) {
        __glSetError(gc, GL_INVALID_OPERATION);
        return;
    }
    __glDrawnOutOfOrder(gc);
    // Must come before the loop and before endProc is read: __glBeginPolygon resets vbufNext to
    // slot 0 and installs __glEndPolygon as the end proc.
    gc->procs.beginProcs[GL_POLYGON](gc);
    const GLfloat *corners[4] = {c0, c1, c2, c3};
    for (const GLfloat *c : corners) {
        // Fetched again for each corner, since the loop does not advance it; the vertex proc does.
        // With polygonVertex the corners fill slots 0 to 3, and __glEndPolygon then counts n = 4.
        __glVertexRecord *v = gc->vertex.vbufNext;
        const __glMatrix &mvp = gc->transform.modelviewTop->mvp;
        // The clip coordinates have to be in the record before setClipCodes2 is handed it.
        mvp.xf2(&v->clipCoord, c, &mvp);
        gc->procs.setClipCodes2(gc, v, c);
    }
    gc->procs.endProc(gc);
    gc->procs.afterPrimitive(gc);
}

// In the vector forms the template argument fixes how many elements are read from v, and the
// element type is deduced from the pointer.
void __glim_RasterPos2dv(const GLdouble *v)
{
    rasterPosCommand<2>(v);
}
void __glim_RasterPos2fv(const GLfloat *v)
{
    rasterPosCommand<2>(v);
}
void __glim_RasterPos2iv(const GLint *v)
{
    rasterPosCommand<2>(v);
}
void __glim_RasterPos2sv(const GLshort *v)
{
    rasterPosCommand<2>(v);
}
void __glim_RasterPos3dv(const GLdouble *v)
{
    rasterPosCommand<3>(v);
}
void __glim_RasterPos3fv(const GLfloat *v)
{
    rasterPosCommand<3>(v);
}
void __glim_RasterPos3iv(const GLint *v)
{
    rasterPosCommand<3>(v);
}
void __glim_RasterPos3sv(const GLshort *v)
{
    rasterPosCommand<3>(v);
}
void __glim_RasterPos4dv(const GLdouble *v)
{
    rasterPosCommand<4>(v);
}
void __glim_RasterPos4fv(const GLfloat *v)
{
    rasterPosCommand<4>(v);
}
void __glim_RasterPos4iv(const GLint *v)
{
    rasterPosCommand<4>(v);
}
void __glim_RasterPos4sv(const GLshort *v)
{
    rasterPosCommand<4>(v);
}

// The scalar forms gather their arguments into a local array and so share the path of the vector
// forms.
void __glim_RasterPos2d(GLdouble x, GLdouble y)
{
    const GLdouble v[2] = {x, y};
    rasterPosCommand<2>(v);
}
void __glim_RasterPos2f(GLfloat x, GLfloat y)
{
    const GLfloat v[2] = {x, y};
    rasterPosCommand<2>(v);
}
void __glim_RasterPos2i(GLint x, GLint y)
{
    const GLint v[2] = {x, y};
    rasterPosCommand<2>(v);
}
void __glim_RasterPos2s(GLshort x, GLshort y)
{
    const GLshort v[2] = {x, y};
    rasterPosCommand<2>(v);
}
void __glim_RasterPos3d(GLdouble x, GLdouble y, GLdouble z)
{
    const GLdouble v[3] = {x, y, z};
    rasterPosCommand<3>(v);
}
void __glim_RasterPos3f(GLfloat x, GLfloat y, GLfloat z)
{
    const GLfloat v[3] = {x, y, z};
    rasterPosCommand<3>(v);
}
void __glim_RasterPos3i(GLint x, GLint y, GLint z)
{
    const GLint v[3] = {x, y, z};
    rasterPosCommand<3>(v);
}
void __glim_RasterPos3s(GLshort x, GLshort y, GLshort z)
{
    const GLshort v[3] = {x, y, z};
    rasterPosCommand<3>(v);
}
void __glim_RasterPos4d(GLdouble x, GLdouble y, GLdouble z, GLdouble w)
{
    const GLdouble v[4] = {x, y, z, w};
    rasterPosCommand<4>(v);
}
void __glim_RasterPos4f(GLfloat x, GLfloat y, GLfloat z, GLfloat w)
{
    const GLfloat v[4] = {x, y, z, w};
    rasterPosCommand<4>(v);
}
void __glim_RasterPos4i(GLint x, GLint y, GLint z, GLint w)
{
    const GLint v[4] = {x, y, z, w};
    rasterPosCommand<4>(v);
}
void __glim_RasterPos4s(GLshort x, GLshort y, GLshort z, GLshort w)
{
    const GLshort v[4] = {x, y, z, w};
    rasterPosCommand<4>(v);
}

void __glim_Rectd(GLdouble x1, GLdouble y1, GLdouble x2, GLdouble y2)
{
    rectCommand(x1, y1, x2, y2);
}
void __glim_Rectf(GLfloat x1, GLfloat y1, GLfloat x2, GLfloat y2)
{
    rectCommand(x1, y1, x2, y2);
}
void __glim_Recti(GLint x1, GLint y1, GLint x2, GLint y2)
{
    rectCommand(x1, y1, x2, y2);
}
void __glim_Rects(GLshort x1, GLshort y1, GLshort x2, GLshort y2)
{
    rectCommand(x1, y1, x2, y2);
}
// The two arrays hold opposite corners, x then y. Their elements are read to make the call, so
// before rectCommand checks the begin/end state.
void __glim_Rectdv(const GLdouble *v1, const GLdouble *v2)
{
    rectCommand(v1[0], v1[1], v2[0], v2[1]);
}
void __glim_Rectfv(const GLfloat *v1, const GLfloat *v2)
{
    rectCommand(v1[0], v1[1], v2[0], v2[1]);
}
void __glim_Rectiv(const GLint *v1, const GLint *v2)
{
    rectCommand(v1[0], v1[1], v2[0], v2[1]);
}
void __glim_Rectsv(const GLshort *v1, const GLshort *v2)
{
    rectCommand(v1[0], v1[1], v2[0], v2[1]);
}

} // extern "C"
