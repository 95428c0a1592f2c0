// Triangle throughput on one core: smooth, depth-tested pixels of large
// triangles, small (about 10 pixel) triangles per second, and the colour
// clear of the same 512 x 512 window for comparison.  The window is a
// memory colour buffer of packed 32-bit pixels whose store converts and
// writes one fragment as a frame-buffer back end does; the span chain,
// depth buffer and everything before them are the library's own.  The
// ratio benchmarks time both sides by the calling thread's CPU time (the
// library renders in the calling thread; other work on a shared machine
// does not count).
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "TriangleFrames.h"

#include "BenchSupport.h"
#include "glcontext.h"

namespace {

constexpr int kSize = 512;
std::vector<GLuint> pixels(size_t(kSize) * kSize);
std::vector<GLuint> depth(size_t(kSize) * kSize);

inline GLuint channel(GLfloat v)
{
    return GLuint(std::min(std::max(v, 0.0f), 255.0f));
}

void store(__glColorBuffer *cfb, const __glFragment *frag)
{
    __glRenderContext *gc = cfb->header.context;
    const __glClipBox &box = gc->clipBox;
    if (frag->x < box.x0 || frag->x >= box.x1 || frag->y < box.y0 || frag->y >= box.y1) {
        return;
    }
    __glColor c = frag->color;
    if (gc->state.enables.blend) {
        gc->procs.blend(gc, cfb, frag, &c);
    }
    pixels[size_t(frag->y) * kSize + size_t(frag->x)] =
        (channel(c.r) << 16) | (channel(c.g) << 8) | channel(c.b) | (channel(c.a) << 24);
}

void fetch(__glColorBuffer *, GLint x, GLint y, __glColor *out)
{
    GLuint p = pixels[size_t(y) * kSize + size_t(x)];
    *out = __glColor{GLfloat((p >> 16) & 255), GLfloat((p >> 8) & 255), GLfloat(p & 255), GLfloat(p >> 24)};
}

void pick(__glRenderContext *gc, __glColorBuffer *cfb)
{
    // Textured or fogged spans take the general colour stage, as in the
    // window back ends.
    if (gc->texturingActive || gc->state.enables.fog) {
        cfb->span = __glSlowSpan;
        cfb->stippledSpan = __glStippleSlowSpan;
        return;
    }
    bool smooth = gc->state.light.shadeModel == GL_SMOOTH;
    cfb->span = smooth ? __glShadeRGBSpan : __glFlatRGBSpan;
    cfb->stippledSpan = smooth ? __glStippleShadeRGBSpan : __glStippleFlatRGBSpan;
}

void clear(__glColorBuffer *cfb)
{
    const __glColor &c = cfb->clearColor;
    GLuint v = (channel(c.r) << 16) | (channel(c.g) << 8) | channel(c.b) | (channel(c.a) << 24);
    const __glClipBox &box = cfb->header.context->clipBox;
    for (GLint y = box.y0; y < box.y1; y++) {
        std::fill_n(pixels.begin() + ptrdiff_t(y) * kSize + box.x0, box.x1 - box.x0, v);
    }
}

__glRenderContext *makeCurrent()
{
    auto *gc = static_cast<__glRenderContext *>(std::calloc(1, sizeof(__glRenderContext)));
    gc->dispatch = &__glImmedTable;
    gc->modes.rgbMode = GL_TRUE;
    gc->modes.haveDepthBuffer = GL_TRUE;
    __glColorBuffer &f = gc->front;
    f.header.context = gc;
    f.redScale = f.greenScale = f.blueScale = f.alphaScale = 255.0f;
    f.oneOverRedScale = f.oneOverGreenScale = f.oneOverBlueScale = f.oneOverAlphaScale = 1.0f / 255.0f;
    f.pick = pick;
    f.store = store;
    f.fetch = fetch;
    f.clear = clear;
    gc->frontBuffer = &gc->front;
    gc->backBuffer = &gc->back;
    __glInitDepth32(gc, &gc->depthBuffer);
    gc->depthBuffer.header.base = depth.data();
    gc->depthBuffer.header.width = gc->depthBuffer.header.height = kSize;
    gc->depthBuffer.header.outerWidth = kSize;
    __glCreateDirtyState(gc);
    __glSoftResetContext(gc);
    gc->drawableWidth = gc->drawableHeight = kSize;
    __gl.context = gc;
    gc->procs.pickAllProcs(gc);
    glViewport(0, 0, kSize, kSize);
    glDepthRange(0, 1);
    glMatrixMode(GL_PROJECTION);
    glOrtho(0, kSize, 0, kSize, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    gc->procs.pickAllProcs(gc);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDepthFunc(GL_LEQUAL);
    return gc;
}

// 2 x count coordinates spread evenly over [lo, hi), from a fixed seed.
std::vector<float> scattered(size_t count, unsigned seed, float lo, float hi)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> pos(lo, hi);
    std::vector<float> xy(2 * count);
    for (float &v : xy) {
        v = pos(rng);
    }
    return xy;
}

__glRenderContext *context()
{
    static __glRenderContext *gc = makeCurrent();
    return gc;
}

// Two triangles covering the whole window, smooth and depth-tested.
void BM_LargeSmoothDepthTestedTriangles(benchmark::State &state)
{
    context();
    glEnable(GL_DEPTH_TEST);
    for (auto _ : state) {
        glimmora_test::drawCoveringTriangles(kSize);
    }
    state.counters["pixels/s"] =
        benchmark::Counter(double(kSize) * kSize * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LargeSmoothDepthTestedTriangles);

// Smooth triangles of 10 pixels (legs 4.5 and 4.5) scattered over the
// window; argument 1 turns the depth test on.
void BM_SmallTriangles(benchmark::State &state)
{
    context();
    if (state.range(0)) {
        glEnable(GL_DEPTH_TEST);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    const std::vector<float> xy = scattered(1024, 7, 4.0f, kSize - 8.0f);
    for (auto _ : state) {
        glimmora_test::drawSmallTriangles(xy);
    }
    glDisable(GL_DEPTH_TEST);
    state.counters["triangles/s"] =
        benchmark::Counter(1024.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SmallTriangles)->Arg(0)->Arg(1);

void BM_ColorClear(benchmark::State &state)
{
    context();
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT);
        benchmark::ClobberMemory();
    }
    state.counters["pixels/s"] =
        benchmark::Counter(double(kSize) * kSize * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ColorClear);

// Aliased lines of 10 pixels scattered over the window (lines per second).
void BM_AliasedLines10(benchmark::State &state)
{
    context();
    glDisable(GL_DEPTH_TEST);
    const std::vector<float> xy = scattered(1024, 11, 4.0f, kSize - 16.0f);
    glColor3f(1, 1, 1);
    for (auto _ : state) {
        glBegin(GL_LINES);
        for (size_t i = 0; i < 1024; i++) {
            float x = xy[2 * i], y = xy[2 * i + 1];
            glVertex2f(x, y);
            glVertex2f(x + 10.0f, y + 3.0f);
        }
        glEnd();
    }
    state.counters["lines/s"] = benchmark::Counter(1024.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AliasedLines10);

// Size-1 points scattered over the window (points per second).
void BM_Points1(benchmark::State &state)
{
    context();
    glDisable(GL_DEPTH_TEST);
    glPointSize(1);
    const std::vector<float> xy = scattered(4096, 13, 0.0f, kSize - 1.0f);
    glColor3f(1, 1, 1);
    for (auto _ : state) {
        glBegin(GL_POINTS);
        for (size_t i = 0; i < 4096; i++) {
            glVertex2f(xy[2 * i], xy[2 * i + 1]);
        }
        glEnd();
    }
    state.counters["points/s"] = benchmark::Counter(4096.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Points1);

// Smooth window-filling triangles with GL_LINEAR fog under GL_FASTEST
// against the same without fog, timed in the same run: counter
// fogged_to_unfogged is the ratio of their pixel rates.
void BM_FogFillRatio(benchmark::State &state)
{
    context();
    glDisable(GL_DEPTH_TEST);
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glFogf(GL_FOG_START, 0);
    glFogf(GL_FOG_END, 2);
    glHint(GL_FOG_HINT, GL_FASTEST);
    auto fill = [] {
        glBegin(GL_TRIANGLES);
        glColor3f(1, 0, 0);
        glVertex3f(0, 0, 0.5f);
        glColor3f(0, 1, 0);
        glVertex3f(kSize, 0, 0.0f);
        glColor3f(0, 0, 1);
        glVertex3f(0, kSize, -0.5f);
        glEnd();
    };
    using glimmora_test::threadSeconds;
    double fogged = 0.0, plain = 0.0;
    for (auto _ : state) {
        glDisable(GL_FOG);
        const double t0 = threadSeconds();
        fill();
        const double t1 = threadSeconds();
        glEnable(GL_FOG);
        const double t2 = threadSeconds();
        fill();
        const double t3 = threadSeconds();
        plain += t1 - t0;
        fogged += t3 - t2;
    }
    glDisable(GL_FOG);
    state.counters["fogged_to_unfogged"] = plain / fogged;
}
BENCHMARK(BM_FogFillRatio);

// Bilinear GL_MODULATE texturing (a 256 x 256 RGB texture) of two
// window-filling triangles against the untextured smooth depth-tested fill
// of the same run: counter textured_to_untextured is the ratio of their
// pixel rates, textured_pixels/s the textured rate.
void BM_BilinearTextureFillRatio(benchmark::State &state)
{
    context();
    std::vector<GLubyte> image(256 * 256 * 3);
    for (size_t i = 0; i < image.size(); i++) {
        image[i] = GLubyte(i * 37u);
    }
    glTexImage2D(GL_TEXTURE_2D, 0, 3, 256, 256, 0, GL_RGB, GL_UNSIGNED_BYTE, image.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_DEPTH_TEST);
    auto fill = [] {
        glBegin(GL_TRIANGLES);
        glColor3f(1, 0, 0);
        glTexCoord2f(0, 0);
        glVertex3f(0, 0, 0.25f);
        glColor3f(0, 1, 0);
        glTexCoord2f(1, 0);
        glVertex3f(kSize, 0, 0.0f);
        glColor3f(0, 0, 1);
        glTexCoord2f(0, 1);
        glVertex3f(0, kSize, 0.0f);
        glColor3f(0, 1, 0);
        glTexCoord2f(1, 0);
        glVertex3f(kSize, 0, 0.0f);
        glColor3f(1, 1, 1);
        glTexCoord2f(1, 1);
        glVertex3f(kSize, kSize, -0.25f);
        glColor3f(0, 0, 1);
        glTexCoord2f(0, 1);
        glVertex3f(0, kSize, 0.0f);
        glEnd();
    };
    using glimmora_test::threadSeconds;
    double textured = 0.0, plain = 0.0;
    for (auto _ : state) {
        glDisable(GL_TEXTURE_2D);
        glClear(GL_DEPTH_BUFFER_BIT);
        const double t0 = threadSeconds();
        fill();
        const double t1 = threadSeconds();
        glEnable(GL_TEXTURE_2D);
        glClear(GL_DEPTH_BUFFER_BIT);
        const double t2 = threadSeconds();
        fill();
        const double t3 = threadSeconds();
        plain += t1 - t0;
        textured += t3 - t2;
    }
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    state.counters["textured_to_untextured"] = plain / textured;
    state.counters["textured_pixels/s"] = double(kSize) * kSize * double(state.iterations()) / textured;
}
BENCHMARK(BM_BilinearTextureFillRatio);

// 10 000 glColor3f + glVertex3f pairs (points outside the window, so the
// per-vertex work dominates) replayed by glCallList against the same calls
// made immediately, timed in the same run: counter list_to_immediate is the
// ratio of their rates; compiled_records/s the compile rate.
void BM_CallListVsImmediate(benchmark::State &state)
{
    context();
    glDisable(GL_DEPTH_TEST);
    auto calls = [] {
        glBegin(GL_POINTS);
        for (int i = 0; i < 10000; i++) {
            glColor3f(GLfloat(i & 1), 0.5f, 0.25f);
            glVertex3f(-10.0f - GLfloat(i & 7), -10.0f, 0.0f);
        }
        glEnd();
    };
    using glimmora_test::threadSeconds;
    const double c0 = threadSeconds();
    glNewList(1, GL_COMPILE);
    calls();
    glEndList();
    const double compile = threadSeconds() - c0;
    double listed = 0.0, immediate = 0.0;
    for (auto _ : state) {
        const double t0 = threadSeconds();
        calls();
        const double t1 = threadSeconds();
        glCallList(1);
        const double t2 = threadSeconds();
        immediate += t1 - t0;
        listed += t2 - t1;
    }
    glDeleteLists(1, 1);
    state.counters["list_to_immediate"] = immediate / listed;
    state.counters["compiled_records/s"] = 20002.0 / compile;
}
BENCHMARK(BM_CallListVsImmediate);

// glEvalMesh2(GL_FILL) of a bicubic patch with automatic normals on a
// 32 x 32 grid (outside the window, so evaluation and the vertex work
// dominate) against the same quad strips of glEvalCoord2f calls, timed in
// the same run: counter mesh_to_evalcoords is the ratio of their rates (the
// mesh keeps each strip's second column for the next strip and the bases
// it computed last).
void BM_EvalMesh2VsEvalCoords(benchmark::State &state)
{
    context();
    glDisable(GL_DEPTH_TEST);
    GLfloat patch[4][4][3];
    for (int i = 0; i < 4; i++) {
        for (int j = 0; j < 4; j++) {
            patch[i][j][0] = GLfloat(-600 + 20 * i);
            patch[i][j][1] = GLfloat(-600 + 20 * j);
            patch[i][j][2] = GLfloat((i * 7 + j * 3) % 5) * 0.1f - 0.2f;
        }
    }
    glMap2f(GL_MAP2_VERTEX_3, 0, 1, 12, 4, 0, 1, 3, 4, &patch[0][0][0]);
    glEnable(GL_MAP2_VERTEX_3);
    glEnable(GL_AUTO_NORMAL);
    constexpr GLint n = 32;
    glMapGrid2f(n, 0, 1, n, 0, 1);
    auto coords = [] {
        const GLfloat d = GLfloat(1.0 / n);
        for (GLint i = 0; i < n; i++) {
            const GLfloat u0 = GLfloat(double(i) * double(d));
            const GLfloat u1 = i + 1 == n ? 1.0f : GLfloat(double(i + 1) * double(d));
            glBegin(GL_QUAD_STRIP);
            for (GLint j = n; j >= 0; j--) {
                const GLfloat v = j == n ? 1.0f : GLfloat(double(j) * double(d));
                glEvalCoord2f(u0, v);
                glEvalCoord2f(u1, v);
            }
            glEnd();
        }
    };
    using glimmora_test::threadSeconds;
    double meshed = 0.0, single = 0.0;
    for (auto _ : state) {
        const double t0 = threadSeconds();
        glEvalMesh2(GL_FILL, 0, n, 0, n);
        const double t1 = threadSeconds();
        coords();
        const double t2 = threadSeconds();
        meshed += t1 - t0;
        single += t2 - t1;
    }
    glDisable(GL_AUTO_NORMAL);
    glDisable(GL_MAP2_VERTEX_3);
    state.counters["mesh_to_evalcoords"] = single / meshed;
    state.counters["mesh_vertices/s"] = 2.0 * n * (n + 1) * double(state.iterations()) / meshed;
}
BENCHMARK(BM_EvalMesh2VsEvalCoords);

// gluBuild2DMipmaps of a 512 x 512 RGB image (milliseconds per build in
// the time column).
void BM_Build2DMipmaps512(benchmark::State &state)
{
    context();
    std::vector<GLubyte> image(512 * 512 * 3);
    for (size_t i = 0; i < image.size(); i++) {
        image[i] = GLubyte(i * 13u);
    }
    for (auto _ : state) {
        gluBuild2DMipmaps(GL_TEXTURE_2D, 3, 512, 512, GL_RGB, GL_UNSIGNED_BYTE, image.data());
    }
}
BENCHMARK(BM_Build2DMipmaps512)->Unit(benchmark::kMillisecond);

} // namespace
