// Vertex completion: clip codes at vertex time, and the lazy validation that
// computes eye coordinates, eye-space normals, texture coordinates, lit
// colours and window coordinates only when a later stage asks for them.
#include "glcontext.h"
#include "vertexdone.h"
#include "vertexlit.h"
#include "xform.h"

namespace {

// 1 / clip w.  A vertex with clip w = 0 (the all-zero clip vertex is the
// only one that no clip code rejects) maps onto the viewport centre instead
// of dividing by zero.
inline GLfloat inverseW(GLfloat w)
{
    return w == 0.0f ? 0.0f : GLfloat(1.0 / double(w));
}

template <int N>
void validateVertex(__glRenderContext *gc, __glVertexRecord *v, GLuint needed)
{
    GLuint mask = v->validMask;
    GLuint missing = needed & ~mask;
    if (!missing) {
        return;
    }
    __glTransform *mv = gc->transform.modelviewTop;

    if (missing & __GL_VX_NORMAL) {
        vertexlit::eyeNormal<N>(v, vertexlit::Direct{*__glInverseTranspose(gc, mv)}, gc->state.enables.normalize);
        mask |= __GL_VX_NORMAL;
    }
    // The eye coordinates after the normal, which nothing here waits for:
    // they are made while the normal's square root and division are still
    // on their way.
    if (missing & (__GL_VX_EYE | __GL_VX_FOG_EYE)) {
        xform::transform<N>(&v->eyeCoord, &v->objectCoord.x, mv->matrix);
        mask |= __GL_VX_EYE | __GL_VX_FOG_EYE;
    }
    if (missing & __GL_VX_TEXTURE) {
        if (N == 2) {
            v->objectCoord.z = 0.0f;
            v->objectCoord.w = 1.0f;
        } else if (N == 3) {
            v->objectCoord.w = 1.0f;
        }
        gc->procs.texCoordProc(gc, v);
        mask |= __GL_VX_TEXTURE;
    }
    if (missing & __GL_VX_FRONT_COLOR) {
        gc->procs.calcColor(gc, 1, v);
        mask |= __GL_VX_FRONT_COLOR;
    }
    if (missing & __GL_VX_BACK_COLOR) {
        gc->procs.calcColor(gc, 2, v);
        mask |= __GL_VX_BACK_COLOR;
    }
    if (missing & __GL_VX_WINDOW) {
        const __glViewport &vp = gc->state.viewport;
        const __glCoord &c = v->clipCoord;
        GLfloat invW = inverseW(c.w);
        v->windowCoord.x = GLfloat(double(c.x) * vp.xScale * invW + vp.xCenter);
        v->windowCoord.y = GLfloat(double(c.y) * vp.yScale * invW + vp.yCenter);
        v->windowCoord.z = GLfloat(double(c.z) * vp.zScale * invW + vp.zCenter);
        v->windowCoord.w = invW;
        mask |= __GL_VX_WINDOW;
    }
    v->validMask = mask;
}

inline void matValidate(__glRenderContext *gc, __glVertexRecord *r)
{
    GLuint needs = gc->vertex.matValidateNeeds;
    if (needs & ~r->validMask) {
        r->validate(gc, r, needs);
    }
}

} // namespace

void vertexlit::Prepared::generic(const Prepared &pr, __glRenderContext *gc, __glVertexRecord *v, GLuint needed)
{
    const GLuint missing = needed & ~v->validMask;
    if (!missing) {
        return;
    }
    constexpr GLuint handled = __GL_VX_NORMAL | __GL_VX_EYE | __GL_VX_FOG_EYE | __GL_VX_FRONT_COLOR;
    if (missing & ~handled) {
        validateVertex<3>(gc, v, needed);
        return;
    }
    if (missing & __GL_VX_NORMAL) {
        eyeNormal<3>(v, pr.inverseTranspose, pr.normalize);
    }
    if (missing & (__GL_VX_EYE | __GL_VX_FOG_EYE)) {
        pr.modelview.transform<3>(&v->eyeCoord, &v->objectCoord.x);
    }
    if (missing & __GL_VX_FRONT_COLOR) {
        if (pr.front.proc && v->eyeCoord.w != 0.0f) {
            pr.front.proc(pr.front, gc, v);
        } else {
            gc->procs.calcColor(gc, 1, v);
        }
    }
    v->validMask |= (missing & (__GL_VX_EYE | __GL_VX_FOG_EYE)) ? missing | __GL_VX_EYE | __GL_VX_FOG_EYE : missing;
}

extern "C" {

void __glSetClipCodes2(__glRenderContext *gc, __glVertexRecord *vx, const GLfloat *coords)
{
    vertexdone::complete<2>(gc, vx, coords);
}

void __glSetClipCodes3(__glRenderContext *gc, __glVertexRecord *vx, const GLfloat *coords)
{
    vertexdone::complete<3>(gc, vx, coords);
}

void __glSetClipCodes4(__glRenderContext *gc, __glVertexRecord *vx, const GLfloat *coords)
{
    vertexdone::complete<4>(gc, vx, coords);
}

GLuint __glComputeUserClipCodes(__glRenderContext *gc, __glVertexRecord *vx, GLuint mask)
{
    vx->validate(gc, vx, __GL_VX_EYE);
    return vertexdone::userClipCodes(gc, vx, mask);
}

void __glValidateVertex2(__glRenderContext *gc, __glVertexRecord *vx, GLuint needs)
{
    validateVertex<2>(gc, vx, needs);
}

void __glValidateVertex3(__glRenderContext *gc, __glVertexRecord *vx, GLuint needs)
{
    validateVertex<3>(gc, vx, needs);
}

void __glValidateVertex4(__glRenderContext *gc, __glVertexRecord *vx, GLuint needs)
{
    validateVertex<4>(gc, vx, needs);
}

// Window coordinates only; other requests are ignored.  The same values as
// every other way of making them (validateVertex, the clipper's and the
// list replay's vertexdone::WindowTransform): the products and the sum in
// double, rounded to single once, so that a primitive is placed alike
// whatever else the state asks of its vertices.
void __glValidateWindow(__glRenderContext *gc, __glVertexRecord *vx, GLuint needs)
{
    if (!(needs & __GL_VX_WINDOW) || (vx->validMask & __GL_VX_WINDOW)) {
        return;
    }
    vertexdone::windowCoords(gc->state.viewport, vx);
}

void __glMatValidateVbuf0N(__glRenderContext *gc)
{
    __glVertexState &vs = gc->vertex;
    for (__glVertexRecord *r = vs.vbuf; r < vs.vbufNext; r++) {
        matValidate(gc, r);
    }
}

void __glMatValidateVbuf0V1(__glRenderContext *gc)
{
    matValidate(gc, &gc->vertex.vbuf[0]);
    matValidate(gc, gc->vertex.v1);
}

void __glMatValidateV1(__glRenderContext *gc)
{
    matValidate(gc, gc->vertex.v1);
}

void __glMatValidateV1V2(__glRenderContext *gc)
{
    matValidate(gc, gc->vertex.v1);
    matValidate(gc, gc->vertex.v2);
}

void __glMatValidateV1V2V3(__glRenderContext *gc)
{
    matValidate(gc, gc->vertex.v1);
    matValidate(gc, gc->vertex.v2);
    matValidate(gc, gc->vertex.v3);
}

void __glMatValidateV2V3(__glRenderContext *gc)
{
    matValidate(gc, gc->vertex.v2);
    matValidate(gc, gc->vertex.v3);
}

void __glEndPrim(__glRenderContext *gc)
{
    gc->procs.vertexProc = __GL_NOP(__glVertexProc);
    gc->procs.endProc = __glEndPrim;
}

} // extern "C"
