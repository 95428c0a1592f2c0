// The GX back end on the stand-in frame buffer (a private Xvfb whose 8-bit
// 1152x900 screen is a file): clearing a 640x480 window against a memset of
// the same bytes measured in the same run, and smooth-shaded fill rate.
#include <benchmark/benchmark.h>

#include <GL/glx.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "XvfbServer.h"

namespace {

// The server and its screen file, for the whole program; stopped by its
// process id and the directory removed at exit.
struct GxServer {
    glimmora_test::XvfbServer server;
    std::string dir, file;
    Display *dpy = nullptr;
    GxServer()
    {
        char tmpl[] = "/tmp/glimmora-gxbench-XXXXXX";
        if (!mkdtemp(tmpl)) {
            return;
        }
        dir = tmpl;
        file = dir + "/Xvfb_screen0";
        server.setScreenArguments({"-screen", "0", "1152x900x8", "-fbdir", dir});
        if (!server.start()) {
            return;
        }
        setenv("KRV_GX_DEVICE", file.c_str(), 1);
        dpy = XOpenDisplay(server.display().c_str());
    }
    ~GxServer()
    {
        if (dpy) {
            XCloseDisplay(dpy);
        }
        server.stop();
        if (!file.empty()) {
            unlink(file.c_str());
        }
        if (!dir.empty()) {
            rmdir(dir.c_str());
        }
    }
};

Display *benchDisplay()
{
    static GxServer s;
    return s.dpy;
}

// A mapped 640x480 window with a direct context drawing into the front
// buffer, in pixel coordinates.
struct GxWindow {
    Display *dpy;
    Window win = 0;
    GLXContext ctx = nullptr;
    explicit GxWindow(Display *d) : dpy(d)
    {
        XVisualInfo vi{};
        XMatchVisualInfo(dpy, 0, 8, TrueColor, &vi);
        XSetWindowAttributes attrs{};
        attrs.colormap = XCreateColormap(dpy, RootWindow(dpy, 0), vi.visual, AllocNone);
        attrs.override_redirect = True;
        win = XCreateWindow(dpy, RootWindow(dpy, 0), 100, 100, 640, 480, 0, 8, InputOutput, vi.visual,
                            CWColormap | CWOverrideRedirect, &attrs);
        XMapWindow(dpy, win);
        XSync(dpy, False);
        ctx = glXCreateContext(dpy, &vi, nullptr, True);
        glXMakeCurrent(dpy, win, ctx);
        glDrawBuffer(GL_FRONT);
        glViewport(0, 0, 640, 480);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 640, 0, 480, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    bool direct() const { return ctx && glXIsDirect(dpy, ctx); }
    ~GxWindow()
    {
        XDestroyWindow(dpy, win);
        XSync(dpy, False);
        glXMakeCurrent(dpy, 0, nullptr);
        glXDestroyContext(dpy, ctx);
    }
};

using glimmora_test::secondsSince;

// The window of a benchmark, or null (the benchmark skipped) without a
// server or a direct context.
std::unique_ptr<GxWindow> openWindow(benchmark::State &state)
{
    Display *dpy = benchDisplay();
    if (!dpy) {
        state.SkipWithError("no X server: Xvfb could not be started");
        return nullptr;
    }
    auto w = std::make_unique<GxWindow>(dpy);
    if (!w->direct()) {
        state.SkipWithError("no direct context on the stand-in GX");
        return nullptr;
    }
    return w;
}

} // namespace

// glClear of the window: its 640x480 bytes in the screen and, with the
// alpha mask on (argument 1), also the 640x480 bytes of the visual's
// software alpha buffer. "vs_memset" is one clear's time over one memset
// of as many bytes, measured in the same run.
static void BM_GXClear640x480(benchmark::State &state)
{
    std::unique_ptr<GxWindow> w = openWindow(state);
    if (!w) {
        return;
    }
    const bool alpha = state.range(0) != 0;
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, alpha ? GL_TRUE : GL_FALSE);
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    long iterations = 0;
    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT);
        iterations++;
    }
    const double clear = secondsSince(t0) / double(iterations ? iterations : 1);
    const size_t bytes = size_t(640) * 480 * (alpha ? 2 : 1);
    state.counters["vs_memset"] = clear / glimmora_test::memsetSeconds(bytes, 500);
    state.SetBytesProcessed(int64_t(iterations) * int64_t(bytes));
}
BENCHMARK(BM_GXClear640x480)->ArgName("alpha")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Two smooth-shaded triangles covering the window; "Mpix_per_s" is the
// fill rate.
static void BM_GXSmoothFill640x480(benchmark::State &state)
{
    std::unique_ptr<GxWindow> w = openWindow(state);
    if (!w) {
        return;
    }
    glShadeModel(GL_SMOOTH);
    glDisable(GL_DITHER);
    long iterations = 0;
    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        glBegin(GL_TRIANGLES);
        glColor3f(1, 0, 0);
        glVertex2f(0, 0);
        glColor3f(0, 1, 0);
        glVertex2f(640, 0);
        glColor3f(0, 0, 1);
        glVertex2f(640, 480);
        glColor3f(1, 0, 0);
        glVertex2f(0, 0);
        glColor3f(0, 0, 1);
        glVertex2f(640, 480);
        glColor3f(1, 1, 1);
        glVertex2f(0, 480);
        glEnd();
        iterations++;
    }
    const double seconds = secondsSince(t0);
    state.counters["Mpix_per_s"] = double(iterations) * 640.0 * 480.0 / seconds / 1e6;
}
BENCHMARK(BM_GXSmoothFill640x480)->Unit(benchmark::kMillisecond);
