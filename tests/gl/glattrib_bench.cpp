// Cost of saving and restoring every attribute group.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <cstdlib>

#include "glcontext.h"

// Times a glPushAttrib and glPopAttrib pair over all groups on a context built by hand, with no
// window. Fields not set here stay zero from calloc. The dirty state and pick procedures are set
// up before the context becomes current.
static void BM_PushPopAllAttribBits(benchmark::State &state)
{
    auto *gc = static_cast<__glRenderContext *>(std::calloc(1, sizeof(__glRenderContext)));
    gc->dispatch = &__glImmedTable;
    gc->procs.vertexProc = __GL_NOP(__glVertexProc);
    gc->renderMode = GL_RENDER;
    gc->modes.rgbMode = GL_TRUE;
    gc->modes.doubleBufferMode = GL_TRUE;
    gc->modes.haveDepthBuffer = GL_TRUE;
    gc->frontBuffer = &gc->front;
    gc->backBuffer = &gc->back;
    gc->state.raster.drawBuffer = GL_BACK;
    gc->state.raster.alphaFunction = GL_ALWAYS;
    gc->state.polygon.frontMode = gc->state.polygon.backMode = GL_FILL;
    gc->state.light.shadingModel = GL_SMOOTH;
    gc->state.point.aliasedSize = 1;
    gc->drawableWidth = gc->drawableHeight = 512;
    gc->attributes.stackPointer = gc->attributes.stack;
    __glCreateDirtyState(gc);
    __glInitPickProcs(gc);
    __gl.context = gc;
    // Each pass pops what it pushed, so the attribute stack is back at its base and cannot
    // overflow however many passes run.
    for (auto _ : state) {
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glPopAttrib();
        benchmark::ClobberMemory();
    }
    // Detach first, so that the current context never points at freed memory.
    __gl.context = &__glNullContext;
    __glFreeAttributeState(gc);
    __glFreeDirtyState(gc);
    std::free(gc);
}
BENCHMARK(BM_PushPopAllAttribBits);
