// Dispatch overhead of an entry point and the cost of a full re-pick.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <cstdlib>

#include "glcontext.h"

// Times two costs of the GL front end: a glVertex3f call that goes through the null context's
// table to an empty procedure, and a full run of the pick procedures after a state change. The
// first needs no context record of its own; the second builds one by hand and calls the picker
// straight through it, without making it current.
static void BM_DispatchNoOpTable(benchmark::State &state)
{
    // No context current: the null context's table holds empty procedures everywhere.
    __gl.context = &__glNullContext;
    GLfloat x = 0.0f;
    for (auto _ : state) {
        glVertex3f(x, 1.0f, 2.0f);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DispatchNoOpTable);

static void BM_RepickAllAfterStateChange(benchmark::State &state)
{
    auto *gc = static_cast<__glRenderContext *>(std::calloc(1, sizeof(__glRenderContext)));
    gc->renderMode = GL_RENDER;
    gc->modes.rgbMode = GL_TRUE;
    gc->modes.doubleBufferMode = GL_TRUE;
    gc->modes.haveDepthBuffer = GL_TRUE;
    gc->frontBuffer = &gc->front;
    gc->backBuffer = &gc->back;
    gc->state.raster.drawBuffer = GL_BACK;
    gc->state.raster.alphaFunction = GL_ALWAYS;
    gc->state.polygon.frontMode = gc->state.polygon.backMode = GL_FILL;
    gc->state.light.shadeModel = GL_SMOOTH;
    gc->state.point.aliasedSize = 1;
    gc->drawableWidth = gc->drawableHeight = 512;
    __glInitPickProcs(gc);
    GLboolean depth = GL_FALSE;
    for (auto _ : state) {
        // Flipping the depth test on each pass means that no pick sees the same state as the one
        // before.
        depth = !depth;
        gc->state.enables.depthTest = depth;
        gc->procs.pickAllProcs(gc);
        benchmark::DoNotOptimize(gc->procs.spanAfterEntry);
    }
    __glFreeAlphaTest(gc);
    __glFreeEvaluatorState(gc);
    std::free(gc);
}
BENCHMARK(BM_RepickAllAfterStateChange);
