// The board's depth test on 256-pixel spans (the chunk tests the ZX depth
// span stage runs, 32 pixels a call) against the generic 32-bit depth span
// stage, in the same run: pixels per second and the ratio.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <vector>

#include "glcontext.h"
#include "leo.h"

namespace {

constexpr int kSpan = 256;

double genericRate = 0;

double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void noNextStage(__glColorBuffer *, __glFragment *, __glShade *, GLint) {}

void noNextMaskedStage(__glColorBuffer *, __glFragment *, __glShade *, GLint, GLuint *) {}

void BM_GenericDepthSpan256(benchmark::State &state)
{
    auto *gc = static_cast<__glRenderContext *>(std::calloc(1, sizeof(__glRenderContext)));
    std::vector<GLuint> words(kSpan, 0xFFFFF708u);
    __glInitDepth32(gc, &gc->depthBuffer);
    gc->depthBuffer.header.base = words.data();
    gc->depthBuffer.header.outerWidth = kSpan;
    gc->state.depth.testFunc = GL_LESS;
    gc->state.depth.writeEnable = GL_TRUE;
    gc->procs.spanAfterDepth = noNextStage;
    gc->procs.stippledSpanAfterDepth = noNextMaskedStage;
    __glDepth32Pick(gc, &gc->depthBuffer);
    __glColorBuffer *cfb = &gc->front;
    cfb->header.context = gc;
    __glFragment frag{};
    __glShade sh{};
    sh.dzdx = 1;
    GLuint z = 0;
    const double start = cpuSeconds();
    for (auto _ : state) {
        frag.z = z--; // falling: every pixel passes and writes
        gc->depthBuffer.span(cfb, &frag, &sh, kSpan);
        benchmark::DoNotOptimize(words.data());
    }
    const double seconds = cpuSeconds() - start;
    genericRate = seconds > 0 ? double(kSpan) * double(state.iterations()) / seconds : 0;
    state.counters["pixels/s"] = genericRate;
    state.SetItemsProcessed(state.iterations() * kSpan);
    std::free(gc);
}

void BM_BoardDepthChunks256(benchmark::State &state)
{
    std::vector<GLuint> words(kSpan, 0xFFFF00u);
    const __glLeoDepthChunkProc test = __glLeoDepthChunkProcs[(GL_LESS - GL_NEVER) + 8];
    GLuint masks[kSpan / 32];
    GLuint z0 = 0;
    const double start = cpuSeconds();
    for (auto _ : state) {
        GLuint z = z0--;
        GLint count = 0;
        GLuint *e = words.data();
        for (int k = 0; k < kSpan / 32; k++, e += 32) {
            masks[k] = test(e, &z, 1, &count, 32);
        }
        benchmark::DoNotOptimize(masks);
        benchmark::DoNotOptimize(count);
    }
    const double seconds = cpuSeconds() - start;
    const double rate = seconds > 0 ? double(kSpan) * double(state.iterations()) / seconds : 0;
    state.counters["pixels/s"] = rate;
    // Needs the generic benchmark of the same run (registered first).
    state.counters["board_to_generic"] = genericRate > 0 ? rate / genericRate : 0;
    state.SetItemsProcessed(state.iterations() * kSpan);
}

} // namespace

BENCHMARK(BM_GenericDepthSpan256);
BENCHMARK(BM_BoardDepthChunks256);
