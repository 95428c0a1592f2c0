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

inline void freeContext(__glRenderContext *gc)
{
    __glFreeListState(gc);
    __glFreePixelState(gc);
    __glFreeAlphaTest(gc);
    __glFreeDirtyState(gc);
    __glFreeEvaluatorState(gc);
    std::free(gc);
}

// Makes a freshly reset RGBA context (colour scales 255, 300 x 200 drawable)
// current, with the recording primitive in every begin slot; frees the
// previous one.
inline __glRenderContext *makeCurrentContext()
{
    if (__gl.context != &__glNullContext) {
        freeContext(__gl.context);
        __gl.context = &__glNullContext;
    }
    recorded.clear();
    begins = ends = 0;

    auto *gc = static_cast<__glRenderContext *>(std::calloc(1, sizeof(__glRenderContext)));
    gc->dispatch = &__glImmedTable;
    gc->modes.rgbMode = GL_TRUE;
    gc->modes.haveDepthBuffer = GL_TRUE;
    __glColorBuffer &f = gc->front;
    f.header.context = gc;
    f.redScale = f.greenScale = f.blueScale = f.alphaScale = 255.0f;
    f.oneOverRedScale = f.oneOverGreenScale = f.oneOverBlueScale = f.oneOverAlphaScale = 1.0f / 255.0f;
    f.indexMask = 0xff;
    gc->frontBuffer = &gc->front;
    gc->backBuffer = &gc->back;
    gc->depthBuffer.scale = 0xFFFFF708u;
    __glCreateDirtyState(gc);
    __glSoftResetContext(gc);
    gc->drawableWidth = 300;
    gc->drawableHeight = 200;

    __glProcTable &p = gc->procs;
    for (__glProc &b : p.beginProcs) {
        b = recordingBegin;
    }
    p.endProc = countingEnd;
    __gl.context = gc;
    p.pickAllProcs(gc);
    return gc;
}

inline void releaseCurrentContext()
{
    if (__gl.context != &__glNullContext) {
        __glRenderContext *old = __gl.context;
        __gl.context = &__glNullContext;
        freeContext(old);
    }
}

} // namespace vertex_test

#endif
