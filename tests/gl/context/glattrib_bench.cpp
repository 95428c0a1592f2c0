// Cost of saving and restoring every attribute group.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <cstdlib>

#include "dlist.h"
#include "glcontext.h"

// Times a glPushAttrib of all groups followed by its glPopAttrib on a context built by hand. The
// dirty state, the reset and the first pick come before the context is made current, and it must
// be current before the loop, since the two GL calls find it through __gl.context.
static void BM_PushPopAllAttribBits(benchmark::State &state)
{
    auto *gc = static_cast<__glRenderContext *>(std::calloc(1, sizeof(__glRenderContext)));
    gc->dispatch = &__glImmedTable;
    gc->modes.rgbMode = GL_TRUE;
    gc->modes.doubleBufferMode = GL_TRUE;
    gc->modes.haveDepthBuffer = GL_TRUE;
    gc->frontBuffer = &gc->front;
    gc->backBuffer = &gc->back;
    gc->front.redScale = gc->front.greenScale = gc->front.blueScale = gc->front.alphaScale = 255.0f;
    gc->depthBuffer.scale = 4294965000u;
    gc->drawableWidth = gc->drawableHeight = 512;
    __glCreateDirtyState(gc);
    __glSoftResetContext(gc);
    gc->procs.pickAllProcs(gc);
    __gl.context = gc;
    for (auto _ : state) {
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glPopAttrib();
        benchmark::ClobberMemory();
    }
    // Stepping down first keeps __gl.context from pointing at a freed record.
    __gl.context = &__glNullContext;
    __glFreeAttributeState(gc);
    __glFreeListState(gc);
    __glFreePixelState(gc);
    __glFreeAlphaTest(gc);
    __glFreeDirtyState(gc);
    __glFreeEvaluatorState(gc);
    std::free(gc);
}
BENCHMARK(BM_PushPopAllAttribBits);
