// Clearing and swapping through the XImage back end on a private X server.
#include <benchmark/benchmark.h>

#include <GL/glx.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "BenchSupport.h"
#include "XvfbServer.h"
#include "glxcontext.h"
#include "ximage.h"
#include "TriangleFrames.h"

namespace {

// One private server for the whole program, started on first use.
Display *benchDisplay()
{
    static glimmora_test::XvfbServer server;
    static Display *dpy = nullptr;
    static bool tried = false;
    if (!tried) {
        tried = true;
        if (server.start()) {
            dpy = XOpenDisplay(server.display().c_str());
        }
    }
    return dpy;
}

struct Window24 {
    Display *dpy;
    Window win = 0;
    GLXContext ctx = nullptr;
    __glDDXVisualConfig *config = nullptr;
    __glDDXVisualConfig saved{};

    // doubleBuffer, where 0 or 1, chooses the visual's buffers (else the
    // configuration's own).
    Window24(Display *d, int w, int h, int alpha, int doubleBuffer = -1) : dpy(d)
    {
        XVisualInfo vi{};
        XMatchVisualInfo(dpy, 0, 24, TrueColor, &vi);
        for (__glDDXVisualConfig &c : __glDDXVisualConfigs) {
            if (c.frameStoreType == __GL_FS_NONE && c.visualClass == TrueColor && c.bufferSize == 24) {
                config = &c;
            }
        }
        saved = *config;
        config->alphaSize = alpha;
        if (doubleBuffer >= 0) {
            config->doubleBuffer = doubleBuffer;
        }
        XSetWindowAttributes attrs{};
        attrs.colormap = XCreateColormap(dpy, RootWindow(dpy, 0), vi.visual, AllocNone);
        attrs.override_redirect = True;
        win = XCreateWindow(dpy, RootWindow(dpy, 0), 0, 0, unsigned(w), unsigned(h), 0, 24, InputOutput, vi.visual,
                            CWColormap | CWOverrideRedirect, &attrs);
        XMapWindow(dpy, win);
        XSync(dpy, False);
        ctx = glXCreateContext(dpy, &vi, nullptr, False);
        glXMakeCurrent(dpy, win, ctx);
    }
    ~Window24()
    {
        glXMakeCurrent(dpy, 0, nullptr);
        glXDestroyContext(dpy, ctx);
        XDestroyWindow(dpy, win);
        XSync(dpy, False);
        *config = saved;
    }
};

using glimmora_test::secondsSince;

} // namespace

// glClear of the colour buffer and the depth buffer of a 1024x768 RGB24
// window (the XImage back end's own image and depth block); the counter
// "vs_memset" is the ratio of one clear to a memset of the same bytes
// (colour and depth) into a block of the same size, the two timed in
// alternation over the whole run so that both see the same load on the
// machine.  Both sides in the calling thread's CPU time: a clear in steady
// state waits for nothing outside it.
static void BM_ClearColorAndDepth1024x768(benchmark::State &state)
{
    Display *dpy = benchDisplay();
    if (!dpy) {
        state.SkipWithError("no X server: Xvfb could not be started");
        return;
    }
    Window24 w(dpy, 1024, 768, 0);
    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const size_t bytes = size_t(1024) * 768 * 4 * 2;
    std::vector<unsigned char> block(bytes, 1);
    double clear = 0.0, memset = 0.0;
    long iterations = 0;
    for (auto _ : state) {
        const double t0 = glimmora_test::threadSeconds();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        const double t1 = glimmora_test::threadSeconds();
        std::memset(block.data(), int(iterations & 0xFF), bytes);
        benchmark::ClobberMemory();
        const double t2 = glimmora_test::threadSeconds();
        clear += t1 - t0;
        memset += t2 - t1;
        iterations++;
    }
    state.counters["vs_memset"] = clear / (memset > 0.0 ? memset : 1e-12);
    state.counters["clear_ms"] = 1e3 * clear / double(iterations ? iterations : 1);
    state.counters["memset_ms"] = 1e3 * memset / double(iterations ? iterations : 1);
    state.SetBytesProcessed(int64_t(iterations) * int64_t(bytes));
}
BENCHMARK(BM_ClearColorAndDepth1024x768)->Unit(benchmark::kMicrosecond);

// glXSwapBuffers of a 640x480 window with 32-bit pixels.  The counter
// "vs_xputimage" is the ratio of one swap to one through XPutImage (shared
// memory off) on the same window, the two measured in alternating blocks of
// 16 swaps over the whole run, so that both see the same load on the
// machine.  Every timed block ends when the server has taken all its frames
// (XSync); `syncEach` waits for that after each swap (the latency of one
// swap), otherwise only at the end of the block (an application swapping
// frame after frame).  One iteration is one block of shared-memory swaps.
static void swapBlocks(benchmark::State &state, bool syncEach)
{
    Display *dpy = benchDisplay();
    if (!dpy) {
        state.SkipWithError("no X server: Xvfb could not be started");
        return;
    }
    Window24 w(dpy, 640, 480, 8);
    glClearColor(0.0f, 0.5f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glXSwapBuffers(dpy, w.win);
    glClear(GL_COLOR_BUFFER_BIT);
    XSync(dpy, False);
    const int block = 16;
    // Seconds of one block of swaps.
    auto swaps = [&] {
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < block; i++) {
            glXSwapBuffers(dpy, w.win);
            if (syncEach) {
                XSync(dpy, False);
            }
        }
        XSync(dpy, False);
        return secondsSince(t0);
    };
    double put = 0.0, shared = 0.0;
    long blocks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        __glXimgUseSharedMemory(GL_FALSE);
        glXSwapBuffers(dpy, w.win); // the first after a change of method is not timed
        XSync(dpy, False);
        put += swaps();
        __glXimgUseSharedMemory(GL_TRUE);
        glXSwapBuffers(dpy, w.win);
        XSync(dpy, False);
        state.ResumeTiming();
        shared += swaps();
        blocks++;
    }
    state.counters["vs_xputimage"] = shared / (put > 0.0 ? put : 1.0);
    state.SetBytesProcessed(int64_t(blocks) * block * 640 * 480 * 4);
}

static void BM_Swap640x480(benchmark::State &state)
{
    swapBlocks(state, true);
}
BENCHMARK(BM_Swap640x480)->Unit(benchmark::kMicrosecond);

static void BM_Swap640x480Stream(benchmark::State &state)
{
    swapBlocks(state, false);
}
BENCHMARK(BM_Swap640x480Stream)->Unit(benchmark::kMicrosecond);

// Frames as a toolkit draws them at 640x480: the context made current again
// on its window, the viewport set again, a clear and a swap; against the
// same frames without the make-current and the viewport, in alternating
// blocks of 16 over the whole run.  "vs_bare_frame" is their ratio: a
// make-current of the current pair and an unchanged viewport cost nothing
// (no request, no wait for the server).
static void BM_ToolkitFrame640x480(benchmark::State &state)
{
    Display *dpy = benchDisplay();
    if (!dpy) {
        state.SkipWithError("no X server: Xvfb could not be started");
        return;
    }
    Window24 w(dpy, 640, 480, 8);
    glClearColor(0.0f, 0.5f, 0.0f, 1.0f);
    const int block = 16;
    auto frames = [&](bool toolkit) {
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < block; i++) {
            if (toolkit) {
                glXMakeCurrent(dpy, w.win, w.ctx);
                glViewport(0, 0, 640, 480);
            }
            glClear(GL_COLOR_BUFFER_BIT);
            glXSwapBuffers(dpy, w.win);
        }
        XSync(dpy, False);
        return secondsSince(t0);
    };
    frames(true);
    double toolkit = 0.0, bare = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        bare += frames(false);
        state.ResumeTiming();
        toolkit += frames(true);
    }
    state.counters["vs_bare_frame"] = toolkit / (bare > 0.0 ? bare : 1.0);
}
BENCHMARK(BM_ToolkitFrame640x480)->Unit(benchmark::kMicrosecond);

namespace {

// Seconds of one memcpy of `bytes`, the baseline of the pixel benchmarks.
double memcpySeconds(size_t bytes)
{
    std::vector<unsigned char> a(bytes, 1), b(bytes);
    const int reps = 50;
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < reps; i++) {
        a[size_t(i)] = static_cast<unsigned char>(i);
        std::memcpy(b.data(), a.data(), bytes);
        benchmark::ClobberMemory();
    }
    return secondsSince(t0) / reps;
}

// A 512 x 512 window with glOrtho(0, 512, 0, 512) and the raster position
// at the origin.
void setUpPixelWindow()
{
    glViewport(0, 0, 512, 512);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 512, 0, 512, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRasterPos2i(0, 0);
}

} // namespace

// glDrawPixels (read = false) or glReadPixels (read = true) of a 512x512
// GL_RGBA/GL_UNSIGNED_BYTE image; counters: pixels per second and the ratio
// of one call to a memcpy of the image.
static void pixelRectangle(benchmark::State &state, bool read)
{
    Display *dpy = benchDisplay();
    if (!dpy) {
        state.SkipWithError("no X server: Xvfb could not be started");
        return;
    }
    Window24 w(dpy, 512, 512, 0);
    setUpPixelWindow();
    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    const size_t bytes = size_t(512) * 512 * 4;
    std::vector<GLubyte> image(bytes);
    for (size_t i = 0; i < bytes; i++) {
        image[i] = GLubyte(i * 7);
    }
    long iterations = 0;
    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (read) {
            glReadPixels(0, 0, 512, 512, GL_RGBA, GL_UNSIGNED_BYTE, image.data());
        } else {
            glDrawPixels(512, 512, GL_RGBA, GL_UNSIGNED_BYTE, image.data());
        }
        benchmark::ClobberMemory();
        iterations++;
    }
    const double each = secondsSince(t0) / double(iterations ? iterations : 1);
    state.counters["pixels_per_s"] = 512.0 * 512.0 / each;
    state.counters["vs_memcpy"] = each / memcpySeconds(bytes);
    state.SetBytesProcessed(int64_t(iterations) * int64_t(bytes));
}

static void BM_DrawPixels512(benchmark::State &state)
{
    pixelRectangle(state, false);
}
BENCHMARK(BM_DrawPixels512)->Unit(benchmark::kMillisecond);

static void BM_ReadPixels512(benchmark::State &state)
{
    pixelRectangle(state, true);
}
BENCHMARK(BM_ReadPixels512)->Unit(benchmark::kMillisecond);

// Triangles in a 512x512 window through the XImage back end: argument 0
// two covering it, smooth and depth-tested; 1 the same flat without depth;
// 2 1024 smooth depth-tested triangles of 10 pixels (legs 4.5) scattered
// over it.  "pixels/s" and "triangles/s" are the rates; "speedup_vs_store"
// the time of the same frame stored pixel by pixel through the store
// procedure (the general colour stage), measured in the same run, over the
// time with the back end's row stage (both in the calling thread's CPU
// time: our GL renders in it, and other work on the machine does not count).
static void BM_WindowTriangles(benchmark::State &state)
{
    Display *dpy = benchDisplay();
    if (!dpy) {
        state.SkipWithError("no X server: Xvfb could not be started");
        return;
    }
    const bool smooth = state.range(0) != 1;
    const bool small = state.range(0) == 2;
    const int size = 512;
    std::vector<float> xy(2 * 1024);
    unsigned seed = 7;
    for (float &v : xy) {
        seed = seed * 1103515245u + 12345u;
        v = 4.0f + float(seed >> 8) / float(1u << 24) * float(size - 12);
    }
    Window24 w(dpy, size, size, 0);
    setUpPixelWindow();
    glShadeModel(smooth ? GL_SMOOTH : GL_FLAT);
    if (smooth) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    auto frame = [&] {
        if (small) {
            glimmora_test::drawSmallTriangles(xy);
        } else {
            glimmora_test::drawCoveringTriangles(size);
        }
    };
    frame(); // validates: the spans are picked
    // The stage after the tests is the colour buffer's, copied into the
    // procedure table when the spans were picked.
    __glRenderContext *gc = &w.ctx->gc;
    const __glSpanProc row = gc->drawBuffer->span;
    const __glSpanProc general = smooth ? __glShadeRGBSpan : __glFlatRGBSpan;
    auto useStage = [&](__glSpanProc from, __glSpanProc to) {
        for (__glSpanProc *p : {&gc->procs.spanAfterEntry, &gc->procs.spanAfterAlpha, &gc->procs.spanAfterStencil,
                                &gc->procs.spanAfterDepth}) {
            if (*p == from) {
                *p = to;
            }
        }
    };
    useStage(row, general);
    const int reps = 20;
    double t0 = glimmora_test::threadSeconds();
    for (int i = 0; i < reps; i++) {
        frame();
    }
    const double generalSeconds = (glimmora_test::threadSeconds() - t0) / reps;
    useStage(general, row);
    long iterations = 0;
    t0 = glimmora_test::threadSeconds();
    for (auto _ : state) {
        frame();
        iterations++;
    }
    const double fast = (glimmora_test::threadSeconds() - t0) / double(iterations ? iterations : 1);
    state.counters["speedup_vs_store"] = generalSeconds / fast;
    if (small) {
        state.counters["triangles/s"] =
            benchmark::Counter(1024.0 * double(state.iterations()), benchmark::Counter::kIsRate);
    } else {
        state.counters["pixels/s"] =
            benchmark::Counter(double(size) * size * double(state.iterations()), benchmark::Counter::kIsRate);
    }
}
BENCHMARK(BM_WindowTriangles)->Arg(0)->Arg(1)->Arg(2);

// Large triangles in a 1024x768 window through the XImage back end: two
// covering it flat-shaded without depth test against the same two smooth
// and depth-tested, timed in alternation over the whole run (the calling
// thread's CPU time), and the smooth ones without depth test too.
// "flat_to_smooth" is the flat fill's pixel rate over the smooth
// depth-tested one's (at least 1: the flat fill does strictly less work),
// "smooth_undepth_to_smooth" the same for the smooth fill without depth
// test; "flat_pixels/s" and "smooth_pixels/s" the rates.  The
// argument is the visual's alpha size: 8 gives the window an alpha plane
// that both fills write too.
static void BM_FlatVsSmoothFill1024x768(benchmark::State &state)
{
    Display *dpy = benchDisplay();
    if (!dpy) {
        state.SkipWithError("no X server: Xvfb could not be started");
        return;
    }
    const int width = 1024, height = 768;
    Window24 w(dpy, width, height, int(state.range(0)));
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width, 0, height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDepthFunc(GL_LEQUAL);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    auto frame = [&](bool smooth, bool depth) {
        glShadeModel(smooth ? GL_SMOOTH : GL_FLAT);
        if (depth) {
            glEnable(GL_DEPTH_TEST);
        } else {
            glDisable(GL_DEPTH_TEST);
        }
        glimmora_test::drawCoveringTriangles(float(width), float(height));
    };
    frame(true, true); // validates each: the spans are picked
    frame(false, false);
    frame(true, false);
    double flat = 0.0, smooth = 0.0, undepth = 0.0;
    long iterations = 0;
    for (auto _ : state) {
        const double t0 = glimmora_test::threadSeconds();
        frame(false, false);
        const double t1 = glimmora_test::threadSeconds();
        frame(true, true);
        const double t2 = glimmora_test::threadSeconds();
        frame(true, false);
        const double t3 = glimmora_test::threadSeconds();
        flat += t1 - t0;
        smooth += t2 - t1;
        undepth += t3 - t2;
        iterations++;
    }
    const double pixels = double(width) * height * double(iterations);
    state.counters["flat_to_smooth"] = smooth / (flat > 0.0 ? flat : 1e-12);
    state.counters["smooth_undepth_to_smooth"] = smooth / (undepth > 0.0 ? undepth : 1e-12);
    state.counters["flat_pixels/s"] = pixels / (flat > 0.0 ? flat : 1e-12);
    state.counters["smooth_pixels/s"] = pixels / (smooth > 0.0 ? smooth : 1e-12);
}
BENCHMARK(BM_FlatVsSmoothFill1024x768)->Arg(0)->Arg(8)->ArgName("alpha")->Unit(benchmark::kMicrosecond);

namespace {

// A lit, smooth-shaded mesh of 2 x columns x rows triangles (a rippled
// sheet seen in perspective, filling most of the window), drawn as
// glBegin(GL_TRIANGLES) with a glNormal3fv and glVertex3fv per vertex.
struct RippledSheet {
    int columns, rows;
    std::vector<float> position, normal; // (columns + 1) x (rows + 1) points

    RippledSheet(int c, int r) : columns(c), rows(r)
    {
        for (int j = 0; j <= rows; j++) {
            for (int i = 0; i <= columns; i++) {
                const float x = -2.0f + 4.0f * float(i) / float(columns);
                const float y = -1.5f + 3.0f * float(j) / float(rows);
                const float z = 0.15f * std::sin(3.0f * x) * std::cos(4.0f * y);
                const float dx = 0.45f * std::cos(3.0f * x) * std::cos(4.0f * y);
                const float dy = -0.6f * std::sin(3.0f * x) * std::sin(4.0f * y);
                const float len = std::sqrt(dx * dx + dy * dy + 1.0f);
                position.insert(position.end(), {x, y, z});
                normal.insert(normal.end(), {-dx / len, -dy / len, 1.0f / len});
            }
        }
    }
    // Calls f with the number of each point the triangles take, in order.
    template <class F>
    void forEachCorner(F f) const
    {
        for (int j = 0; j < rows; j++) {
            for (int i = 0; i < columns; i++) {
                const int corners[6][2] = {{i, j}, {i + 1, j}, {i + 1, j + 1}, {i, j}, {i + 1, j + 1}, {i, j + 1}};
                for (const auto &c : corners) {
                    f(size_t(c[1]) * size_t(columns + 1) + size_t(c[0]));
                }
            }
        }
    }
    void draw() const
    {
        glBegin(GL_TRIANGLES);
        forEachCorner([&](size_t v) {
            glNormal3fv(&normal[3 * v]);
            glVertex3fv(&position[3 * v]);
        });
        glEnd();
    }
};

// Perspective view, one directional light, a material, depth test.
void setUpLitScene(int width, int height)
{
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-0.4, 0.4, -0.3, 0.3, 1.0, 20.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -4.2f);
    glRotatef(-25.0f, 1.0f, 0.0f, 0.0f);
    const GLfloat direction[4] = {0.3f, 0.5f, 1.0f, 0.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, direction);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
    const GLfloat diffuse[4] = {0.8f, 0.6f, 0.3f, 1.0f};
    const GLfloat specular[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 20.0f);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_DEPTH_TEST);
}

// A 640x480 window current with the lit scene set up; none (the benchmark
// skipped) without an X server.
std::unique_ptr<Window24> openLitWindow(benchmark::State &state)
{
    Display *dpy = benchDisplay();
    if (!dpy) {
        state.SkipWithError("no X server: Xvfb could not be started");
        return nullptr;
    }
    auto w = std::make_unique<Window24>(dpy, 640, 480, 0);
    setUpLitScene(640, 480);
    return w;
}

// Frames a and b drawn in alternation over the run, each after a clear of
// its own that is not counted: the calling thread's CPU seconds of each
// added to aSeconds and bSeconds.
template <class A, class B>
void alternateFrames(benchmark::State &state, A a, B b, double &aSeconds, double &bSeconds)
{
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        const double t0 = glimmora_test::threadSeconds();
        a();
        const double t1 = glimmora_test::threadSeconds();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        const double t2 = glimmora_test::threadSeconds();
        b();
        const double t3 = glimmora_test::threadSeconds();
        aSeconds += t1 - t0;
        bSeconds += t3 - t2;
    }
}

} // namespace

// A compiled list of a lit, smooth-shaded mesh of 50 000 triangles replayed
// by glCallList against the same calls made immediately, in a 640x480
// window: the two frames timed in alternation over the whole run (the
// calling thread's CPU time, clears not counted).  "list_to_immediate" is
// the ratio of their rates; "list_triangles/s" and
// "immediate_triangles/s" the rates.
static void BM_LitMeshListVsImmediate(benchmark::State &state)
{
    const std::unique_ptr<Window24> w = openLitWindow(state);
    if (!w) {
        return;
    }
    const RippledSheet sheet(250, 100);
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    sheet.draw();
    glEndList();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glCallList(list); // the first replay finds the list's vertex runs
    double listed = 0.0, immediate = 0.0;
    alternateFrames(
        state, [&] { sheet.draw(); }, [&] { glCallList(list); }, immediate, listed);
    glDeleteLists(list, 1);
    const double triangles = 50000.0 * double(state.iterations());
    state.counters["list_to_immediate"] = immediate / (listed > 0.0 ? listed : 1e-12);
    state.counters["list_triangles/s"] = triangles / (listed > 0.0 ? listed : 1e-12);
    state.counters["immediate_triangles/s"] = triangles / (immediate > 0.0 ? immediate : 1e-12);
}
BENCHMARK(BM_LitMeshListVsImmediate)->Unit(benchmark::kMillisecond);

// The rippled sheet drawn immediately, each vertex with its one normal
// wherever it comes again (the lit colour of a normal already lit is taken
// again), against the same sheet where each use of a vertex has a normal
// of its own (the x component moved by as many units in the last place as
// the vertex was used before: the same lighting work, nothing repeated),
// timed in alternation: "distinct_to_shared" is the ratio of their times.
static void BM_LitMeshImmediateSharedVsDistinctNormals(benchmark::State &state)
{
    const std::unique_ptr<Window24> w = openLitWindow(state);
    if (!w) {
        return;
    }
    const RippledSheet sheet(250, 100);
    std::vector<float> shared, distinct, position; // per use of a vertex
    std::vector<int> uses(sheet.position.size() / 3, 0);
    sheet.forEachCorner([&](size_t v) {
        const float *n = &sheet.normal[3 * v], *p = &sheet.position[3 * v];
        shared.insert(shared.end(), {n[0], n[1], n[2]});
        float x = n[0];
        for (int k = 0; k < uses[v]; k++) x = std::nextafter(x, 2.0f);
        uses[v]++;
        distinct.insert(distinct.end(), {x, n[1], n[2]});
        position.insert(position.end(), {p[0], p[1], p[2]});
    });
    const auto draw = [&](const std::vector<float> &normals) {
        glBegin(GL_TRIANGLES);
        for (size_t k = 0; k < position.size(); k += 3) {
            glNormal3fv(&normals[k]);
            glVertex3fv(&position[k]);
        }
        glEnd();
    };
    double withShared = 0.0, withDistinct = 0.0;
    alternateFrames(
        state, [&] { draw(shared); }, [&] { draw(distinct); }, withShared, withDistinct);
    state.counters["distinct_to_shared"] = withDistinct / (withShared > 0.0 ? withShared : 1e-12);
    state.counters["shared_triangles/s"] =
        50000.0 * double(state.iterations()) / (withShared > 0.0 ? withShared : 1e-12);
}
BENCHMARK(BM_LitMeshImmediateSharedVsDistinctNormals)->Unit(benchmark::kMillisecond);

namespace {

// A grid of columns x rows cells, each cell w x h pixels split into two
// triangles (counter-clockwise, each spanning the cell's height, a normal
// at each vertex), its lower left corner at (x0, y0) in window pixels, a
// row of cells every `pitch` pixels; the vertices lie off the scanline
// centres, so that each triangle's rows are those of its cell.
struct CellGrid {
    int columns, rows;
    float x0, y0, w, h, pitch;

    // The normals depend on the corners' numbers alone: each grid's
    // vertices cost the same lighting.
    void draw() const
    {
        glBegin(GL_TRIANGLES);
        for (int j = 0; j < rows; j++) {
            for (int i = 0; i < columns; i++) {
                const float z = 0.5f - 0.001f * float((i + j) % 97);
                const int corners[6][2] = {{i, j}, {i + 1, j}, {i + 1, j + 1}, {i, j}, {i + 1, j + 1}, {i, j + 1}};
                for (const auto &c : corners) {
                    const float nx = 0.4f * std::sin(0.13f * float(c[0])), ny = 0.4f * std::cos(0.17f * float(c[1]));
                    const float len = std::sqrt(nx * nx + ny * ny + 1.0f);
                    glNormal3f(nx / len, ny / len, 1.0f / len);
                    const float y = y0 + pitch * float(c[1] - (c[1] > j)) + (c[1] > j ? h : 0.0f);
                    glVertex3f(x0 + w * float(c[0]), y, z);
                }
            }
        }
        glEnd();
    }
    // The scanline steps of the triangles (centres iy + 0.5 in [ya, yb)).
    double steps() const
    {
        double n = 0.0;
        for (int j = 0; j < rows; j++) {
            const float ya = y0 + pitch * float(j), yb = ya + h;
            n += std::ceil(double(yb) - 0.5) - std::ceil(double(ya) - 0.5);
        }
        return 2.0 * double(columns) * n;
    }
};

// The frames of BM_KeptFillSetUpAndWalk, each a call of its own, so that
// callgrind can count the instructions of each
// (--toggle-collect='*keptFillSmallFrame*', '*keptFillTallFrame*').
[[gnu::noinline]] void keptFillSmallFrame(GLuint list)
{
    glCallList(list);
    asm volatile("" ::: "memory");
}
[[gnu::noinline]] void keptFillTallFrame(GLuint list)
{
    glCallList(list);
    asm volatile("" ::: "memory");
}

} // namespace

// The set-up of a triangle and the scanline walk of the kept fill (the
// fill of a primitive's smooth, depth-tested triangles into the rows the
// back end keeps: the meshes of the worlds users open), from frames of
// 4096 lit triangles replayed from display lists in a 640x480 window with
// an alpha plane: "small", cells of 2.5 x 2.5 pixels (each triangle 2 or 3
// scanlines, about 3 pixels, as in a dragged world's mesh), and "tall",
// the same cells 8 times as tall (the same triangles, vertices and
// lighting, with 8 times the scanlines, each of as many pixels).  Each is
// drawn by the code for AVX2 (where the processor has it) and by the
// baseline code, all four timed in alternation in the same run (the
// calling thread's CPU time; the depth clears between them not counted).
// Counters: "walk_ns_per_step", the tall frame's time over the small
// one's per scanline step more; "triangle_ns_less_walk", the small frame's
// time per triangle less its steps' walk (the set-up, with the vertices'
// replay and lighting); "baseline_to_wide_walk" and
// "baseline_to_wide_triangle", the same of the baseline code over the AVX2
// code's.  Instructions: callgrind --toggle-collect='*keptFillTallFrame*'
// (and '*keptFillSmallFrame*'), with GLIMMORA_GL_BASELINE set or not: the
// difference over the steps more is the walk per step (each count holds
// one frame of each code form, the baseline's as the AVX2 code's where
// the processor has no AVX2).
static void BM_KeptFillSetUpAndWalk(benchmark::State &state)
{
    Display *dpy = benchDisplay();
    if (!dpy) {
        state.SkipWithError("no X server: Xvfb could not be started");
        return;
    }
    const int width = 640, height = 480;
    Window24 w(dpy, width, height, 8, 1);
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width, 0, height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const GLfloat direction[4] = {0.3f, 0.5f, 1.0f, 0.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, direction);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
    const GLfloat diffuse[4] = {0.8f, 0.6f, 0.3f, 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); // the back end makes its image
    const CellGrid small{128, 16, 8.25f, 8.25f, 2.5f, 2.5f, 2.5f}, tall{128, 16, 8.25f, 8.25f, 2.5f, 20.0f, 20.0f};
    const double triangles = 2.0 * 128 * 16;
    const GLuint lists = glGenLists(2);
    glNewList(lists, GL_COMPILE);
    small.draw();
    glEndList();
    glNewList(lists + 1, GL_COMPILE);
    tall.draw();
    glEndList();
    const bool processorHasWideStores = __glWideStores;
    const auto frame = [&](void (*draw)(GLuint), GLuint list, bool wide, double &seconds) {
        __glWideStores = wide && processorHasWideStores;
        glClear(GL_DEPTH_BUFFER_BIT);
        const double t0 = glimmora_test::threadSeconds();
        draw(list);
        seconds += glimmora_test::threadSeconds() - t0;
    };
    // The first replays find the lists' vertex runs (not counted).
    for (int k = 0; k < 2; k++) {
        for (GLuint i = 0; i < 2; i++) {
            glClear(GL_DEPTH_BUFFER_BIT);
            glCallList(lists + i);
        }
    }
    double smallWide = 0.0, tallWide = 0.0, smallBaseline = 0.0, tallBaseline = 0.0;
    for (auto _ : state) {
        frame(keptFillSmallFrame, lists, true, smallWide);
        frame(keptFillTallFrame, lists + 1, true, tallWide);
        frame(keptFillSmallFrame, lists, false, smallBaseline);
        frame(keptFillTallFrame, lists + 1, false, tallBaseline);
    }
    __glWideStores = processorHasWideStores;
    glDeleteLists(lists, 2);
    const double n = double(state.iterations()), stepsMore = tall.steps() - small.steps();
    const auto walk = [&](double smallSeconds, double tallSeconds) {
        return (tallSeconds - smallSeconds) / n / stepsMore;
    };
    const auto triangle = [&](double smallSeconds, double tallSeconds) {
        return smallSeconds / n / triangles - walk(smallSeconds, tallSeconds) * small.steps() / triangles;
    };
    const auto ratio = [](double a, double b) { return a / (b > 0.0 ? b : 1e-12); };
    state.counters["walk_ns_per_step"] = walk(smallWide, tallWide) * 1e9;
    state.counters["triangle_ns_less_walk"] = triangle(smallWide, tallWide) * 1e9;
    state.counters["baseline_to_wide_walk"] = ratio(walk(smallBaseline, tallBaseline), walk(smallWide, tallWide));
    state.counters["baseline_to_wide_triangle"] =
        ratio(triangle(smallBaseline, tallBaseline), triangle(smallWide, tallWide));
    state.counters["steps_per_small_triangle"] = small.steps() / triangles;
}
BENCHMARK(BM_KeptFillSetUpAndWalk)->Unit(benchmark::kMillisecond);
