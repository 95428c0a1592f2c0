// Triangle-strip vertices (normal and colour) into the cache against the
// same strip sent as triangle packets through the software geometry path.
//
// Points into the ZX vertex cache through GL (glColor3f and glVertex3f in
// one glBegin(GL_POINTS)), the board model taking the DMA batches without
// drawing them (GLIMMORA_ZX_DISCARD=1), against a bare loop that stores the
// same six words a vertex into a buffer of the cache's size, in the same
// run: vertices per second and the ratio.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>

#include "fbio.h"
#include "framestore.h"
#include "glcontext.h"
#include "glxcontext.h"
#include "leo.h"
#include "zxboard.h"

namespace {

constexpr int kBatch = 4096;

// A context on the board model of this process, bound to a drawable record
// of the board (no X window: the cache only needs the board).
__glRenderContext *boardContext()
{
    // Made once, kept for the whole run.
    static __glRenderContext *made = nullptr;
    if (made) {
        return made;
    }
    static __glFrameStore fs{};
    setenv("GLIMMORA_ZX_BOARD", "0", 1);
    setenv("GLIMMORA_ZX_DISCARD", "1", 1);
    setenv("KRV_OGL_HINT", "LEO", 1);
    setenv("GLIMMORA_ZX_RELEASE", "5.4", 1);
    if (!fs.backEndPrivate) {
        fs.fd = fbio_open(zxboard_device_name(0), O_RDWR);
        fs.height = 768;
        fs.type = __GL_FS_BOARD;
        if (fs.fd < 0 || __glLeoInitFrameStore(&fs, 0) != 1) {
            return nullptr;
        }
    }
    auto *xgc = static_cast<__glXRenderContext *>(std::calloc(1, sizeof(__glXRenderContext)));
    auto *dr = static_cast<__glDrawableRecord *>(std::calloc(1, sizeof(__glDrawableRecord)));
    auto *w = static_cast<__glLeoWinInfo *>(std::calloc(1, sizeof(__glLeoWinInfo)));
    w->board = static_cast<__glLeoBoard *>(fs.backEndPrivate);
    w->bufsel[0] = 0x300380;
    w->bufsel[1] = 0x300381;
    dr->frameStore = &fs;
    dr->backEndPrivate = w;
    xgc->drawableRecord = dr;
    xgc->frameStore = &fs;
    __glX = xgc;
    __glRenderContext *gc = &xgc->gc;
    gc->dispatch = &__glImmedTable;
    gc->modes.rgbMode = GL_TRUE;
    gc->front.redScale = gc->front.greenScale = gc->front.blueScale = gc->front.alphaScale = 255.0f;
    gc->front.oneOverRedScale = gc->front.oneOverGreenScale = gc->front.oneOverBlueScale = 1.0f / 255.0f;
    gc->front.sourceMask = 0xFFFFFF;
    gc->front.header.context = gc;
    gc->frontBuffer = gc->drawBuffer = &gc->front;
    __glCreateDirtyState(gc);
    __glSoftResetContext(gc);
    gc->procs.pickPointProcs = __glLeoPickPointProcs;
    gc->procs.pickMatrixProcs = __glLeoPickMatrixProcs;
    gc->procs.pickTriangleProcs = __glLeoPickTriangleProcs;
    gc->drawableWidth = gc->drawableHeight = 512;
    __gl.context = gc;
    gc->procs.pickAllProcs(gc);
    glViewport(0, 0, 512, 512);
    made = gc;
    return gc;
}

double bareRate = 0;

void BM_BarePointWords(benchmark::State &state)
{
    // The words the cache holds for an RGB point, stored with a counter and
    // a full-buffer check as the point writer does.
    const int capacity = 132;
    auto *buffer = static_cast<GLfloat *>(std::calloc(size_t(capacity) * 6, sizeof(GLfloat)));
    using Clock = std::chrono::steady_clock;
    double seconds = 0.0;
    GLfloat x = 0.0f;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        GLfloat *p = buffer;
        int n = 0;
        for (int i = 0; i < kBatch; i++) {
            if (n >= capacity) {
                p = buffer;
                n = 0;
            }
            const GLfloat r = 1.0f, g = 0.5f, b = 0.25f;
            p[0] = x + GLfloat(i);
            p[1] = 1.0f;
            p[2] = 2.0f;
            p[3] = r * (1.0f / 255.0f);
            p[4] = g * (1.0f / 255.0f);
            p[5] = b * (1.0f / 255.0f);
            p += 6;
            n++;
        }
        benchmark::DoNotOptimize(buffer);
        benchmark::ClobberMemory();
        seconds += std::chrono::duration<double>(Clock::now() - t0).count();
        x += 1e-3f;
    }
    bareRate = double(state.iterations()) * kBatch / seconds;
    state.counters["vertices_per_s"] = bareRate;
    std::free(buffer);
}
BENCHMARK(BM_BarePointWords);

void BM_CachedColourPoints(benchmark::State &state)
{
    __glRenderContext *gc = boardContext();
    if (!gc) {
        state.SkipWithError("no board model");
        return;
    }
    using Clock = std::chrono::steady_clock;
    double seconds = 0.0;
    GLfloat x = 0.0f;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        glBegin(GL_POINTS);
        for (int i = 0; i < kBatch; i++) {
            glColor3f(1.0f, 0.5f, 0.25f);
            glVertex3f(x + GLfloat(i), 1.0f, 2.0f);
        }
        glEnd();
        seconds += std::chrono::duration<double>(Clock::now() - t0).count();
        x += 1e-3f;
    }
    glFinish();
    const double rate = double(state.iterations()) * kBatch / seconds;
    state.counters["vertices_per_s"] = rate;
    if (bareRate > 0) {
        state.counters["cache_to_bare"] = rate / bareRate;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kBatch);
}
BENCHMARK(BM_CachedColourPoints);

// A triangle strip of kBatch vertices with a normal and a colour each,
// zig-zagging across the viewport (window coordinates 0..512).
void strip()
{
    glBegin(GL_TRIANGLE_STRIP);
    for (int i = 0; i < kBatch; i++) {
        const GLfloat x = GLfloat(i % 256) * 2.0f + 0.25f, y = (i & 1) ? 300.0f : 200.0f;
        glNormal3f(0.0f, 0.0f, 1.0f);
        glColor3f(1.0f, 0.5f, 0.25f);
        glVertex3f(x, y, 0.0f);
    }
    glEnd();
}

// Runs the strip under the current state: vertices per second.
double timeStrip(benchmark::State &state)
{
    using Clock = std::chrono::steady_clock;
    double seconds = 0.0;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        strip();
        seconds += std::chrono::duration<double>(Clock::now() - t0).count();
    }
    glFinish();
    state.SetItemsProcessed(int64_t(state.iterations()) * kBatch);
    return double(state.iterations()) * kBatch / seconds;
}

// Window coordinates as object coordinates.
void windowProjection()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, 512.0, 0.0, 512.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

double packetRate = 0;

void BM_SoftwareStripPackets(benchmark::State &state)
{
    __glRenderContext *gc = boardContext();
    if (!gc) {
        state.SkipWithError("no board model");
        return;
    }
    windowProjection();
    // A user clip plane that keeps everything puts the geometry in
    // software: every triangle goes to the board as a triangle packet.
    const GLdouble plane[4] = {0.0, 0.0, 0.0, 1.0};
    glClipPlane(GL_CLIP_PLANE0, plane);
    glEnable(GL_CLIP_PLANE0);
    packetRate = timeStrip(state);
    glDisable(GL_CLIP_PLANE0);
    state.counters["vertices_per_s"] = packetRate;
}
BENCHMARK(BM_SoftwareStripPackets);

void BM_CachedStrip(benchmark::State &state)
{
    __glRenderContext *gc = boardContext();
    if (!gc) {
        state.SkipWithError("no board model");
        return;
    }
    windowProjection();
    const double rate = timeStrip(state);
    state.counters["vertices_per_s"] = rate;
    if (packetRate > 0) {
        state.counters["cache_to_packets"] = rate / packetRate;
    }
    if (gc->procs.beginProcs[GL_TRIANGLE_STRIP] != __glLeoBeginTStrip) {
        state.SkipWithError("the strip did not go to the cache");
    }
}
BENCHMARK(BM_CachedStrip);

} // namespace
