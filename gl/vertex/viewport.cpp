// Viewport, depth range, scissor, user clip planes and the window clip box.
#include <cstdint>
#include <cstdio>

#include "glcontext.h"

extern "C" {

void __glComputeClipBox(__glRenderContext *gc)
{
    // In 64 bits: a scissor box's far corner may lie past the GLint range.
    int64_t x0 = 0, y0 = 0, x1 = gc->drawableWidth, y1 = gc->drawableHeight;
    if (gc->state.enables.scissorTest) {
        const __glScissor &s = gc->state.scissor;
        const int64_t w = gc->drawableWidth, h = gc->drawableHeight;
        x0 = s.x;
        y0 = s.y;
        x1 = x0 + int64_t(s.width);
        y1 = y0 + int64_t(s.height);
        if (x1 < 0 || y1 < 0 || x1 <= x0 || y1 <= y0 || x0 >= w || y0 >= h) {
            x0 = y0 = x1 = y1 = 0;
        } else {
            x0 = x0 > 0 ? x0 : 0;
            y0 = y0 > 0 ? y0 : 0;
            x1 = x1 < w ? x1 : w;
            y1 = y1 < h ? y1 : h;
        }
    }
    // Now within the drawable.
    gc->clipBox.x0 = GLint(x0) + gc->xOffset;
    gc->clipBox.y0 = GLint(y0) + gc->yOffset;
    gc->clipBox.x1 = GLint(x1) + gc->xOffset;
    gc->clipBox.y1 = GLint(y1) + gc->yOffset;
}

void __glim_Viewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    if (width < 0 || height < 0) {
        __glSetError(gc, GL_INVALID_VALUE);
        return;
    }
    __glTrace("glViewport(%d, %d, %d, %d);\n", x, y, width, height);
    __GL_MARK_DIRTY(gc, __GL_DIRTY_VIEW, __GL_DIRTY_VIEWPORT_DEPTH_TEST);
    if (width > gc->maxViewportSize) {
        width = gc->maxViewportSize;
    }
    if (height > gc->maxViewportSize) {
        height = gc->maxViewportSize;
    }
    __glViewport &vp = gc->state.viewport;
    vp.x = x;
    vp.y = y;
    vp.width = width;
    vp.height = height;
    // The stored values are exact in single precision (|size| <= 2048; the
    // origin is converted as an int to float would be).
    double fx = GLfloat(x), fy = GLfloat(y), fw = GLfloat(width), fh = GLfloat(height);
    vp.xScale = GLfloat(fw * 0.5);
    vp.xCenter = GLfloat(fx + fw * 0.5 + gc->xOffset);
    vp.yScale = GLfloat(fh * 0.5);
    vp.yCenter = GLfloat(fy + fh * 0.5 + gc->yOffset);
    gc->procs.applyViewport(gc);
}

void __glim_DepthRange(GLclampd zNear, GLclampd zFar)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    __glTrace("glDepthRange(%lf, %lf);\n", zNear, zFar);
    __GL_MARK_DIRTY(gc, __GL_DIRTY_VIEW, __GL_DIRTY_DEPTH_RANGE_MATRIX_MODE);
    zNear = __glClamp01(zNear);
    zFar = __glClamp01(zFar);
    __glViewport &vp = gc->state.viewport;
    vp.zNear = zNear;
    vp.zFar = zFar;
    double half = double(gc->depthBuffer.scale) * 0.5;
    vp.zScale = GLfloat((zFar - zNear) * half);
    vp.zCenter = GLfloat((zFar + zNear) * half);
    gc->procs.applyViewport(gc);
}

void __glim_Scissor(GLint x, GLint y, GLsizei width, GLsizei height)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    if (width < 0 || height < 0) {
        __glSetError(gc, GL_INVALID_VALUE);
        return;
    }
    __glTrace("glScissor(%d, %d, %d, %d);\n", x, y, width, height);
    __GL_MARK_DIRTY(gc, __GL_DIRTY_RASTER_OPS, __GL_DIRTY_SCISSOR);
    __glScissor &s = gc->state.scissor;
    s.x = x;
    s.y = y;
    s.width = width;
    s.height = height;
    __glComputeClipBox(gc);
    gc->procs.applyScissor(gc);
}

void __glim_ClipPlane(GLenum plane, const GLdouble *equation)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    GLuint i = plane - GL_CLIP_PLANE0;
    if (i >= __GL_MAX_CLIP_PLANES) {
        __glSetError(gc, GL_INVALID_ENUM);
        return;
    }
    __glTrace("glClipPlane(%u, %lf, %lf, %lf, %lf);\n", i, equation[0], equation[1], equation[2], equation[3]);
    __GL_MARK_DIRTY(gc, __GL_DIRTY_CLIP, __GL_DIRTY_CLIP_PLANE0 << i);
    GLfloat e[4] = {GLfloat(equation[0]), GLfloat(equation[1]), GLfloat(equation[2]), GLfloat(equation[3])};
    // The plane in eye coordinates: e times the inverse of the modelview
    // matrix current now, i.e. e transformed by its inverse transpose.
    __glTransform *mv = gc->transform.modelviewTop;
    __glCoord &eye = gc->state.transform.eyeClipPlanes[i];
    const __glMatrix &it = *__glInverseTranspose(gc, mv);
    it.xf4(&eye, e, &it);
    // The same plane as glGetClipPlane reports it.
    GLdouble *kept = gc->state.transform.clipPlanes[i];
    kept[0] = eye.x;
    kept[1] = eye.y;
    kept[2] = eye.z;
    kept[3] = eye.w;
    gc->procs.clipPlanesChanged(gc);
}

} // extern "C"
