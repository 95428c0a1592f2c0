// A current RGBA context for the vertex front end tests, with a recording
// primitive in the begin and vertex slots: every vertex handed to the
// primitive is validated with the context's vertex needs (as a rasteriser
// would) and copied into `recorded`.
#ifndef GLIMMORA_TESTS_GL_VERTEXTESTCONTEXT_H
#define GLIMMORA_TESTS_GL_VERTEXTESTCONTEXT_H

#include <GL/gl.h>

#include <cstdlib>
#include <vector>

#include "glcontext.h"

namespace vertex_test {

inline std::vector<__glVertexRecord> recorded;
inline int begins = 0;
inline int ends = 0;

inline void recordVertex(__glRenderContext *gc, __glVertexRecord *v)
{
    if (gc->vertex.vertexNeeds & ~v->validMask) {
        v->validate(gc, v, gc->vertex.vertexNeeds);
    }
    recorded.push_back(*v);
}

inline void recordingBegin(__glRenderContext *gc)
{
    begins++;
    gc->vertex.vbufNext = &gc->vertex.vbuf[0];
    gc->procs.vertexProc = recordVertex;
    gc->procs.matValidate = __glMatValidateVbuf0N;
}

inline void countingEnd(__glRenderContext *gc)
{
    ends++;
    __glEndPrim(gc);
    gc->procs.endProc = countingEnd;
}

inline void noop(__glRenderContext *) {}

// Makes a fresh context current; frees the previous one.
inline __glRenderContext *makeCurrentContext()
{
    if (__gl.context != &__glNullContext) {
        __glRenderContext *old = __gl.context;
        __glFreeDirtyState(old);
        std::free(old);
    }
    recorded.clear();
    begins = ends = 0;

    auto *gc = static_cast<__glRenderContext *>(std::calloc(1, sizeof(__glRenderContext)));
    gc->dispatch = &__glImmedTable;
    gc->renderMode = GL_RENDER;
    gc->modes.rgbMode = GL_TRUE;
    gc->modes.haveDepthBuffer = GL_TRUE;
    __glColorBuffer &f = gc->front;
    f.header.context = gc;
    f.redScale = f.greenScale = f.blueScale = f.alphaScale = 255.0f;
    f.oneOverRedScale = f.oneOverGreenScale = f.oneOverBlueScale = f.oneOverAlphaScale = 1.0f / 255.0f;
    gc->frontBuffer = &gc->front;
    gc->backBuffer = &gc->back;
    gc->depthBuffer.scale = 0xFFFFF708u;
    gc->maxViewportSize = 2048;
    gc->drawableWidth = 300;
    gc->drawableHeight = 200;

    __glContextState &s = gc->state;
    s.raster.drawBuffer = GL_FRONT;
    s.raster.alphaFunction = GL_ALWAYS;
    s.raster.blendSrc = GL_ONE;
    s.raster.blendDst = GL_ZERO;
    s.pixel.readBuffer = GL_FRONT;
    s.polygon.frontMode = s.polygon.backMode = GL_FILL;
    s.light.shadingModel = GL_SMOOTH;
    s.point.aliasedSize = 1;
    s.hints.fog = GL_DONT_CARE;
    s.texture.env.mode = GL_MODULATE;
    s.texture.s.mode = s.texture.t.mode = GL_EYE_LINEAR;

    __glProcTable &p = gc->procs;
    __glInitPickProcs(gc);
    p.pickMatrixProcs = __glGenericPickMatrixProcs;
    p.setClipCodes2 = __glSetClipCodes2;
    p.setClipCodes3 = __glSetClipCodes3;
    p.setClipCodes4 = __glSetClipCodes4;
    p.validateVertex2 = __glValidateVertex2;
    p.validateVertex3 = __glValidateVertex3;
    p.validateVertex4 = __glValidateVertex4;
    p.vertexProc = __GL_NOP(__glVertexProc);
    p.endProc = countingEnd;
    p.error = __GL_NOP(void (*)(__glRenderContext *, GLenum));
    p.afterPrimitive = noop;
    p.applyViewport = noop;
    p.applyScissor = noop;
    p.clipPlanesChanged = noop;
    for (__glProc &b : p.beginProcs) {
        b = recordingBegin;
    }

    __glCreateDirtyState(gc);
    __glInitVertexState(gc);
    __glInitTransformState(gc);
    s.current.userColor = {1.0f, 1.0f, 1.0f, 1.0f};
    s.current.userColorIndex = 1.0f;
    s.current.currentColor = {255.0f, 255.0f, 255.0f, 255.0f};
    s.current.currentTexture.q = 1.0f;
    s.current.currentEdgeFlag = GL_TRUE;
    __glInitDirtyState(gc);
    __gl.context = gc;
    p.pickAllProcs(gc);
    return gc;
}

inline void releaseCurrentContext()
{
    if (__gl.context != &__glNullContext) {
        __glRenderContext *old = __gl.context;
        __gl.context = &__glNullContext;
        __glFreeDirtyState(old);
        std::free(old);
    }
}

} // namespace vertex_test

#endif
