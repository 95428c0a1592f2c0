// Throughput of the vertex front end: unlit vertices into a primitive that
// does nothing, lit vertices against unlit ones into a primitive that asks
// for each vertex's colour, the cost of the common matrix commands, and
// the lighting of a vertex under two lights with its specular power
// against how it was computed before.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "BenchSupport.h"
#include "glcontext.h"
#include "lightpower.h"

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

// The specular power of the lighting procedures against the C library's
// pow rounded to float, which they computed before, on the same bases (n .
// H of a lit heightfield: 0.5 .. 1) and exponents (the toolkit's shininess
// 0.2 .. 0.8 times 128), timed in alternation in the same run (the
// calling thread's CPU time): counters
// "pow_to_power", the library's time over ours, and "differing", how many
// of the results differ (0 expected); and the same powers two at a time
// (power2, as the lighting takes two lights' powers) against one at a
// time: "power_to_pairs", the time one at a time over two at a time, and
// "pairs_differing" (0 expected).
static void BM_SpecularPowerVsLibraryPow(benchmark::State &state)
{
    constexpr int kCount = 4096;
    std::vector<float> base(kCount), exponent(kCount);
    unsigned seed = 17;
    for (int i = 0; i < kCount; i++) {
        seed = seed * 1103515245u + 12345u;
        base[i] = 0.5f + 0.5f * float(seed >> 8) / float(1u << 24);
        exponent[i] = 128.0f * (0.2f + 0.2f * float(i % 4));
    }
    std::vector<float> ours(kCount), library(kCount), pairs(kCount);
    double oursSeconds = 0.0, librarySeconds = 0.0, pairsSeconds = 0.0;
    for (auto _ : state) {
        const double t0 = glimmora_test::threadSeconds();
        for (int i = 0; i < kCount; i++) {
            ours[i] = lightpower::power(base[i], exponent[i]);
        }
        benchmark::DoNotOptimize(ours.data());
        const double t1 = glimmora_test::threadSeconds();
        for (int i = 0; i < kCount; i++) {
            library[i] = float(std::pow(double(base[i]), double(exponent[i])));
        }
        benchmark::DoNotOptimize(library.data());
        const double t2 = glimmora_test::threadSeconds();
        // Two bases of one exponent at a time, as two lights take them.
        for (int i = 0; i < kCount; i += 2) {
            lightpower::power2(base[i], base[i + 1], exponent[i], &pairs[i], &pairs[i + 1]);
        }
        benchmark::DoNotOptimize(pairs.data());
        const double t3 = glimmora_test::threadSeconds();
        oursSeconds += t1 - t0;
        librarySeconds += t2 - t1;
        pairsSeconds += t3 - t2;
    }
    long differing = 0, pairsDiffering = 0;
    for (int i = 0; i < kCount; i++) {
        differing += std::memcmp(&ours[i], &library[i], sizeof(float)) != 0;
        const float single = lightpower::power(base[i], exponent[i & ~1]);
        pairsDiffering += std::memcmp(&pairs[i], &single, sizeof(float)) != 0;
    }
    state.counters["pow_to_power"] = librarySeconds / oursSeconds;
    state.counters["power_to_pairs"] = oursSeconds / pairsSeconds;
    state.counters["differing"] = double(differing);
    state.counters["pairs_differing"] = double(pairsDiffering);
    state.SetItemsProcessed(int64_t(state.iterations()) * kCount);
}
BENCHMARK(BM_SpecularPowerVsLibraryPow);

namespace {

// The colour of a vertex under infinite lights as the short way of RGBA
// lighting computed it before the channels went side by side: light by
// light along the chain, channel by channel, the specular power from the C
// library's pow.  The baseline of BM_TwoLightsLitVertexVsPrevious.
void previousInfiniteRGB(__glRenderContext *gc, __glVertexRecord *vx)
{
    const __glLightCache &cache = gc->light;
    const __glInfiniteFace &ff = cache.infinite[0];
    const GLfloat n[3] = {vx->normal.x, vx->normal.y, vx->normal.z};
    const __glMaterial &m = gc->state.light.front;
    const GLfloat *mAmb = &m.ambient.r, *mDif = &m.diffuse.r, *mSpe = &m.specular.r;
    const auto dot3 = [](const GLfloat *a, const GLfloat *b) {
        return GLfloat(double(a[0]) * b[0] + double(a[1]) * b[1] + double(a[2]) * b[2]);
    };
    GLfloat out[3] = {ff.base[0], ff.base[1], ff.base[2]};
    for (const __glLightSourceCache *lc = cache.enabledSources; lc; lc = lc->next) {
        if (lc != cache.enabledSources) {
            for (int k = 0; k < 3; k++) {
                out[k] = GLfloat(double(out[k]) + double(mAmb[k]) * lc->ambient[k]);
            }
        }
        GLfloat nL = dot3(n, lc->unitDirection);
        nL = nL < 0.0f ? 0.0f : nL;
        if (nL == 0.0f) {
            continue;
        }
        GLfloat nH = dot3(n, lc->unitHalfVector);
        nH = nH < 0.0f ? 0.0f : nH;
        for (int k = 0; k < 3; k++) {
            out[k] = GLfloat(double(out[k]) + double(nL * mDif[k]) * lc->diffuse[k]);
        }
        if (ff.noSpecular && nH <= 1.0f) {
            continue;
        }
        const GLfloat pw =
            m.specularExponent == 0.0f ? 1.0f : GLfloat(std::pow(double(nH), double(m.specularExponent)));
        for (int k = 0; k < 3; k++) {
            out[k] = GLfloat(double(out[k]) + double(pw * mSpe[k]) * lc->specular[k]);
        }
    }
    const __glColorBuffer &f = gc->front;
    const GLfloat scale[3] = {f.redScale, f.greenScale, f.blueScale};
    for (int k = 0; k < 3; k++) {
        (&vx->frontColor.r)[k] = out[k] > 0.0f ? (out[k] < scale[k] ? out[k] : scale[k]) : 0.0f;
    }
    vx->frontColor.a = cache.frontCache.alpha;
}

} // namespace

// The front colours of vertices with distinct unit normals (a heightfield's)
// under two directional lights with a specular material (shininess 38.4),
// through the context's lighting procedure (calcColor) against the same
// colours computed as that procedure's short way computed them before,
// timed in alternation in the same run (the calling thread's CPU time):
// counter "previous_to_now", the
// previous time over today's, and "differing", how many colours differ
// (0 expected: the same sums in the same order).
static void BM_TwoLightsLitVertexVsPrevious(benchmark::State &state)
{
    __glRenderContext *gc = makeCurrent();
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHT1);
    const GLfloat head[4] = {-0.2f, 0.2f, 0.979796f, 0.0f}, world[4] = {0.3f, 0.5f, 1.0f, 0.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, head);
    glLightfv(GL_LIGHT1, GL_POSITION, world);
    const GLfloat diffuse[4] = {0.8f, 0.6f, 0.3f, 1.0f}, specular[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 38.4f);
    constexpr int kCount = 4096;
    std::vector<__glVertexRecord> now(kCount), previous(kCount);
    for (int i = 0; i < kCount; i++) {
        const float x = -2.0f + 4.0f * float(i % 64) / 64.0f, y = -2.0f + 4.0f * float(i / 64) / 64.0f;
        const float dx = 0.45f * std::cos(3.0f * x) * std::cos(4.0f * y);
        const float dy = -0.6f * std::sin(3.0f * x) * std::sin(4.0f * y);
        const float l = std::sqrt(dx * dx + dy * dy + 1.0f);
        __glVertexRecord &v = now[i];
        v = __glVertexRecord{};
        v.normal = __glCoord{-dx / l, -dy / l, 1.0f / l, 0.0f};
        v.eyeCoord = __glCoord{x, y, -5.0f, 1.0f};
        v.color = &v.frontColor;
        previous[i] = v;
        previous[i].color = &previous[i].frontColor;
    }
    double nowSeconds = 0.0, previousSeconds = 0.0;
    for (auto _ : state) {
        const double t0 = glimmora_test::threadSeconds();
        for (__glVertexRecord &v : now) {
            gc->procs.calcColor(gc, 1, &v);
        }
        const double t1 = glimmora_test::threadSeconds();
        for (__glVertexRecord &v : previous) {
            previousInfiniteRGB(gc, &v);
        }
        const double t2 = glimmora_test::threadSeconds();
        nowSeconds += t1 - t0;
        previousSeconds += t2 - t1;
    }
    long differing = 0;
    for (int i = 0; i < kCount; i++) {
        differing += std::memcmp(&now[i].frontColor, &previous[i].frontColor, sizeof(__glColor)) != 0;
    }
    state.counters["previous_to_now"] = previousSeconds / nowSeconds;
    state.counters["differing"] = double(differing);
    state.SetItemsProcessed(int64_t(state.iterations()) * kCount);
    release(gc);
}
BENCHMARK(BM_TwoLightsLitVertexVsPrevious);
