// Vertex completion at vertex time (validate.cpp's __glSetClipCodesN and
// the vertex commands' direct call of it): clip codes, object coordinates,
// the current colour, normal and texture coordinates, then the primitive's
// vertex procedure.
#ifndef KRVGL_VERTEXDONE_H
#define KRVGL_VERTEXDONE_H

#include "glcontext.h"

namespace vertexdone {

// User clip codes of the planes in `mask`; the eye coordinates are valid.
inline GLuint userClipCodes(const __glRenderContext *gc, const __glVertexRecord *v, GLuint mask)
{
    GLuint codes = 0;
    const __glCoord &e = v->eyeCoord;
    const __glCoord *planes = gc->state.transform.eyeClipPlanes;
    for (GLuint i = 0; i < __GL_MAX_CLIP_PLANES; i++) {
        if (mask & (1u << i)) {
            const __glCoord &p = planes[i];
            GLfloat d = GLfloat(double(p.x) * e.x + double(p.y) * e.y + double(p.z) * e.z + double(p.w) * e.w);
            if (d < 0.0f) {
                codes |= __GL_CLIP_USER0 << i;
            }
        }
    }
    return codes;
}

// Codes of the six frustum planes: x, y, z below -w give LEFT, BOTTOM,
// NEAR, above w RIGHT, TOP, FAR (a NaN is inside every plane).  Formed
// without branches from scalar loads (the coordinates were just stored one
// by one).
inline GLuint frustumCodes(const __glCoord &cc)
{
    const GLfloat w = cc.w, nw = -w;
    return (GLuint(cc.x < nw) * __GL_CLIP_LEFT) | (GLuint(cc.x > w) * __GL_CLIP_RIGHT) |
           (GLuint(cc.y < nw) * __GL_CLIP_BOTTOM) | (GLuint(cc.y > w) * __GL_CLIP_TOP) |
           (GLuint(cc.z < nw) * __GL_CLIP_NEAR) | (GLuint(cc.z > w) * __GL_CLIP_FAR);
}

// The N object coordinates and the validator for an N-coordinate vertex.
template <int N>
inline void takeObject(const __glRenderContext *gc, __glVertexRecord *v, const GLfloat *c)
{
    v->objectCoord.x = c[0];
    v->objectCoord.y = c[1];
    if constexpr (N >= 3) {
        v->objectCoord.z = c[2];
    }
    if constexpr (N == 4) {
        v->objectCoord.w = c[3];
    }
    const __glProcTable &p = gc->procs;
    v->validate = N == 2 ? p.validateVertex2 : N == 3 ? p.validateVertex3 : p.validateVertex4;
}

template <int N>
inline void complete(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c)
{
    GLuint codes = frustumCodes(v->clipCoord);
    takeObject<N>(gc, v, c);
    // Where only window coordinates are ever derived (no lighting), the
    // front colour is the current colour copied below: valid at once, so
    // that no stage calls the validator for it.
    v->validMask = v->validate == __glValidateWindow ? GLuint(__GL_VX_FRONT_COLOR) : 0u;

    GLuint planes = gc->state.enables.clipPlanes;
    if (planes) {
        v->validate(gc, v, __GL_VX_EYE);
        codes |= userClipCodes(gc, v, planes);
    }
    v->clipCodes = codes;

    const __glCurrentState &cur = gc->state.current;
    v->frontColor = cur.currentColor;
    v->normal.x = cur.currentNormal.x;
    v->normal.y = cur.currentNormal.y;
    v->normal.z = cur.currentNormal.z;
    v->texture = cur.currentTexture;

    gc->procs.vertexProc(gc, v);
    if (!__GL_IS_NOP(gc->procs.afterPrimitive)) {
        gc->procs.afterPrimitive(gc);
    }
}

} // namespace vertexdone

#endif
