// Throughput of the vertex front end: unlit vertices into a primitive that
// does nothing, lit vertices against unlit ones into a primitive that asks
// for each vertex's colour, and the cost of the common matrix commands.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <chrono>
#include <cstdlib>

#include "glcontext.h"

namespace {

void ignoreVertex(__glRenderContext *, __glVertexRecord *) {}

// Asks for the vertex's colour (and whatever else the state needs), as a
// rasteriser would, then drops it.
void colourVertex(__glRenderContext *gc, __glVertexRecord *v)
{
    GLuint needs = gc->vertex.vertexNeeds | __GL_VX_FRONT_COLOR;
    if (needs & ~v->validMask) {
        v->validate(gc, v, needs);
    }
}

void beginColour(__glRenderContext *gc)
{
    gc->vertex.vbufNext = &gc->vertex.vbuf[0];
    gc->procs.vertexProc = colourVertex;
}

void beginNoOp(__glRenderContext *gc)
{
    gc->vertex.vbufNext = &gc->vertex.vbuf[0];
    gc->procs.vertexProc = ignoreVertex;
}

// A reset RGBA context made current, every primitive a no-op.
__glRenderContext *makeCurrent()
{
    auto *gc = static_cast<__glRenderContext *>(std::calloc(1, sizeof(__glRenderContext)));
    gc->dispatch = &__glImmedTable;
    gc->modes.rgbMode = GL_TRUE;
    gc->front.redScale = gc->front.greenScale = gc->front.blueScale = gc->front.alphaScale = 255.0f;
    gc->frontBuffer = &gc->front;
    gc->depthBuffer.scale = 0xFFFFF708u;
    __glCreateDirtyState(gc);
    __glSoftResetContext(gc);
    gc->drawableWidth = gc->drawableHeight = 512;
    for (__glProc &b : gc->procs.beginProcs) {
        b = beginNoOp;
    }
    __gl.context = gc;
    gc->procs.pickAllProcs(gc);
    glViewport(0, 0, 512, 512);
    glMatrixMode(GL_PROJECTION);
    glFrustum(-1, 1, -1, 1, 1, 100);
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(0, 0, -5);
    return gc;
}

void release(__glRenderContext *gc)
{
    __gl.context = &__glNullContext;
    __glFreeListState(gc);
    __glFreePixelState(gc);
    __glFreeAlphaTest(gc);
    __glFreeDirtyState(gc);
    __glFreeEvaluatorState(gc);
    std::free(gc);
}

} // namespace

static void BM_UnlitVertex3f(benchmark::State &state)
{
    __glRenderContext *gc = makeCurrent();
    glBegin(GL_TRIANGLES);
    GLfloat x = 0.0f;
    for (auto _ : state) {
        glVertex3f(x, 1.0f, 2.0f);
        x += 1e-6f;
    }
    glEnd();
    state.SetItemsProcessed(state.iterations());
    release(gc);
}
BENCHMARK(BM_UnlitVertex3f);

static void BM_UnlitColorVertex3fv(benchmark::State &state)
{
    __glRenderContext *gc = makeCurrent();
    static const GLfloat v[3] = {0.5f, 0.25f, 0.125f};
    glBegin(GL_TRIANGLES);
    for (auto _ : state) {
        glColor3f(1.0f, 0.5f, 0.25f);
        glVertex3fv(v);
    }
    glEnd();
    state.SetItemsProcessed(state.iterations());
    release(gc);
}
BENCHMARK(BM_UnlitColorVertex3fv);

static void BM_Translatef(benchmark::State &state)
{
    __glRenderContext *gc = makeCurrent();
    for (auto _ : state) {
        glTranslatef(0.0f, 0.0f, 1e-7f);
    }
    release(gc);
}
BENCHMARK(BM_Translatef);

static void BM_Rotatef(benchmark::State &state)
{
    __glRenderContext *gc = makeCurrent();
    for (auto _ : state) {
        glRotatef(1.0f, 0.0f, 1.0f, 0.0f);
    }
    release(gc);
}
BENCHMARK(BM_Rotatef);

// Lit vertices (one directional light, infinite viewer, smooth shading)
// against unlit ones, both into a primitive that asks for the colour,
// measured in the same run: counters lit and unlit vertices per second and
// their ratio.
static void BM_LitVertexRatio(benchmark::State &state)
{
    __glRenderContext *gc = makeCurrent();
    for (__glProc &b : gc->procs.beginProcs) {
        b = beginColour;
    }
    glEnable(GL_LIGHT0);
    glShadeModel(GL_SMOOTH);
    constexpr int kBatch = 4096;
    using Clock = std::chrono::steady_clock;
    double litSeconds = 0.0, unlitSeconds = 0.0;
    auto batch = [](GLfloat x0) {
        glBegin(GL_TRIANGLES);
        for (int i = 0; i < kBatch; i++) {
            glNormal3f(0.0f, 0.6f, 0.8f);
            glVertex3f(x0 + GLfloat(i) * 1e-4f, 1.0f, 2.0f);
        }
        glEnd();
    };
    GLfloat x = 0.0f;
    for (auto _ : state) {
        glDisable(GL_LIGHTING);
        Clock::time_point t0 = Clock::now();
        batch(x);
        Clock::time_point t1 = Clock::now();
        glEnable(GL_LIGHTING);
        Clock::time_point t2 = Clock::now();
        batch(x);
        Clock::time_point t3 = Clock::now();
        unlitSeconds += std::chrono::duration<double>(t1 - t0).count();
        litSeconds += std::chrono::duration<double>(t3 - t2).count();
        x += 1e-3f;
    }
    double vertices = double(state.iterations()) * kBatch;
    state.counters["lit_per_s"] = vertices / litSeconds;
    state.counters["unlit_per_s"] = vertices / unlitSeconds;
    state.counters["lit_to_unlit"] = unlitSeconds / litSeconds;
    state.SetItemsProcessed(int64_t(vertices) * 2);
    release(gc);
}
BENCHMARK(BM_LitVertexRatio);
