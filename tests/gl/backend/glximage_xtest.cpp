// Drawing into X windows through client-side XImages, read back from the
// private X server (24-bit screen 0, 8-bit screen 1).
#include <gtest/gtest.h>

#include <GL/glx.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <poll.h>
#include <sys/syscall.h>
#include <xcb/xcbext.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "RunsFoundAt.h"
#include "XTestWindow.h"
#include "XimgSession.h"
#include "framestore.h"
#include "glxcontext.h"
#include "trifill.h"
#include "ximage.h"

// Every wait of Xlib for a reply passes here on its way to the connection
// library (Xlib may ask twice for the same reply): each new request waited
// for is one round trip to the server.
static unsigned long repliesAwaited = 0;

extern "C" void *xcb_wait_for_reply64(xcb_connection_t *c, uint64_t request, xcb_generic_error_t **e)
{
    using Wait = void *(*)(xcb_connection_t *, uint64_t, xcb_generic_error_t **);
    static Wait next = reinterpret_cast<Wait>(dlsym(RTLD_NEXT, "xcb_wait_for_reply64"));
    static uint64_t last = 0;
    if (request != last) {
        repliesAwaited++;
        last = request;
    }
    return next(c, request, e);
}

namespace {

using namespace xtest;

// The window's pixels, row by row from the top.
struct Pixels {
    int w = 0, h = 0;
    std::vector<unsigned long> p;
    unsigned long at(int x, int y) const { return p[size_t(y) * size_t(w) + size_t(x)]; }
};

Pixels readWindow(Display *dpy, Window win)
{
    XSync(dpy, False);
    XWindowAttributes a;
    XGetWindowAttributes(dpy, win, &a);
    Pixels px;
    px.w = a.width;
    px.h = a.height;
    XImage *im = XGetImage(dpy, win, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
    EXPECT_NE(im, nullptr);
    if (!im) {
        return px;
    }
    px.p.resize(size_t(a.width) * size_t(a.height));
    for (int y = 0; y < a.height; y++) {
        for (int x = 0; x < a.width; x++) {
            px.p[size_t(y) * size_t(a.width) + size_t(x)] = XGetPixel(im, x, y) & 0xFFFFFFul;
        }
    }
    XDestroyImage(im);
    return px;
}

// Two pictures of the same frame agree byte for byte (else the first
// difference is reported).
void expectSameImageBytes(const std::vector<unsigned char> &a, const std::vector<unsigned char> &b)
{
    ASSERT_EQ(a.size(), b.size());
    size_t differ = 0;
    while (differ < a.size() && a[differ] == b[differ]) {
        differ++;
    }
    EXPECT_EQ(differ, a.size()) << "first difference at byte " << differ << ": " << int(a[differ]) << " vs "
                                << int(b[differ]);
}

// Number of pixels that differ from `value`.
int countOther(const Pixels &px, unsigned long value)
{
    int n = 0;
    for (unsigned long v : px.p) {
        n += v != value;
    }
    return n;
}

} // namespace

TEST(XimgBackEnd, DoubleBufferedClearShowsOnlyAfterSwap)
{
    Session s(200, 100);
    ASSERT_TRUE(s.gc()->modes.doubleBufferMode);
    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glFlush(); // the front image is untouched: nothing is sent
    Pixels before = readWindow(s.d.dpy, s.win);
    EXPECT_EQ(countOther(before, 0), 0);

    glXSwapBuffers(s.d.dpy, s.win);
    Pixels after = readWindow(s.d.dpy, s.win);
    ASSERT_EQ(after.w, 200);
    ASSERT_EQ(after.h, 100);
    EXPECT_EQ(countOther(after, 0x4080BF), 0);
}

TEST(XimgBackEnd, ScissoredClearFillsTheBoxFromTheBottomLeft)
{
    Session s(200, 100);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(10, 20, 30, 40);
    glEnable(GL_SCISSOR_TEST);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glXSwapBuffers(s.d.dpy, s.win);
    Pixels px = readWindow(s.d.dpy, s.win);
    int wrong = 0;
    for (int y = 0; y < px.h; y++) {
        for (int x = 0; x < px.w; x++) {
            bool inside = x >= 10 && x <= 39 && y >= 40 && y <= 79;
            wrong += px.at(x, y) != (inside ? 0x00FF00ul : 0ul);
        }
    }
    EXPECT_EQ(wrong, 0);
}

// A clear under a colour mask rewrites only the unmasked channels, inside
// the scissor box only.
TEST(XimgBackEnd, MaskedClearKeepsTheMaskedChannels)
{
    Session s(200, 100);
    glClearColor(0.2f, 0.4f, 0.6f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(10, 20, 30, 40);
    glEnable(GL_SCISSOR_TEST);
    glColorMask(GL_FALSE, GL_TRUE, GL_FALSE, GL_TRUE);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glXSwapBuffers(s.d.dpy, s.win);
    Pixels px = readWindow(s.d.dpy, s.win);
    const unsigned long before = px.at(0, 0);
    EXPECT_EQ(before, 0x336699ul);
    int wrong = 0;
    for (int y = 0; y < px.h; y++) {
        for (int x = 0; x < px.w; x++) {
            bool inside = x >= 10 && x <= 39 && y >= 40 && y <= 79;
            wrong += px.at(x, y) != (inside ? 0x33FF99ul : before);
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(XimgBackEnd, SwapExchangesTheImagesWithoutCopying)
{
    Session s(40, 30);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT); // back = image B
    glXSwapBuffers(s.d.dpy, s.win);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT); // back is now image A
    glXSwapBuffers(s.d.dpy, s.win);
    EXPECT_EQ(countOther(readWindow(s.d.dpy, s.win), 0x0000FF), 0);
    glXSwapBuffers(s.d.dpy, s.win); // image B, still red, is the front again
    EXPECT_EQ(countOther(readWindow(s.d.dpy, s.win), 0xFF0000), 0);
}

// The alpha plane goes with its image: after a swap the front buffer reads
// back the alpha drawn into the back one, and the new back buffer holds
// the old front's (never stale memory).
TEST(XimgBackEnd, SwapExchangesTheAlphaPlanesWithTheImages)
{
    Session s(40, 30, 0, 24, TrueColor, 1, 8);
    GLint alphaBits = 0;
    glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
    ASSERT_EQ(alphaBits, 8);
    const size_t n = size_t(40) * 30 * 4;
    auto read = [&](GLenum buffer) {
        std::vector<unsigned char> px(n);
        glReadBuffer(buffer);
        glReadPixels(0, 0, 40, 30, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        return px;
    };
    auto every = [&](const std::vector<unsigned char> &px, unsigned r, unsigned g, unsigned b, unsigned a) {
        int wrong = 0;
        for (size_t i = 0; i < px.size(); i += 4) {
            wrong += px[i] != r || px[i + 1] != g || px[i + 2] != b || px[i + 3] != a;
        }
        return wrong;
    };
    // Neither buffer cleared yet: nothing but zeros.
    EXPECT_EQ(every(read(GL_FRONT), 0, 0, 0, 0), 0);
    EXPECT_EQ(every(read(GL_BACK), 0, 0, 0, 0), 0);
    glClearColor(1, 0, 0, 0.2f);
    glClear(GL_COLOR_BUFFER_BIT);
    const std::vector<unsigned char> first = read(GL_BACK);
    ASSERT_EQ(every(first, 255, 0, 0, first[3]), 0);
    ASSERT_NE(first[3], 0);
    glXSwapBuffers(s.d.dpy, s.win);
    expectSameImageBytes(read(GL_FRONT), first);
    EXPECT_EQ(every(read(GL_BACK), 0, 0, 0, 0), 0);
    glClearColor(0, 0, 1, 0.8f);
    glClear(GL_COLOR_BUFFER_BIT);
    const std::vector<unsigned char> second = read(GL_BACK);
    ASSERT_EQ(every(second, 0, 0, 255, second[3]), 0);
    ASSERT_NE(second[3], first[3]);
    expectSameImageBytes(read(GL_FRONT), first);
    glXSwapBuffers(s.d.dpy, s.win);
    expectSameImageBytes(read(GL_FRONT), second);
    expectSameImageBytes(read(GL_BACK), first);
}

// The swap of a window that is not current exchanges its alpha planes with
// its images too, with a context for each window and with the window's
// context moved on to the other window (whose planes it then holds).
TEST(XimgBackEnd, SwapOfAWindowNotCurrentExchangesItsAlphaPlanes)
{
    for (bool oneContext : {false, true}) {
        SCOPED_TRACE(oneContext ? "one context moved" : "a context each");
        Session s(40, 30, 0, 24, TrueColor, 1, 8);
        GLint alphaBits = 0;
        glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
        ASSERT_EQ(alphaBits, 8);
        Window other = makeWindow(s.d.dpy, s.vi, 40, 30, true);
        XMoveWindow(s.d.dpy, other, 200, 100);
        XSync(s.d.dpy, False);
        GLXContext second = oneContext ? s.ctx : glXCreateContext(s.d.dpy, &s.vi, nullptr, False);
        ASSERT_NE(second, nullptr);
        auto readAt = [](GLenum buffer) {
            GLubyte px[4] = {0, 0, 0, 0};
            glReadBuffer(buffer);
            glReadPixels(3, 3, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
            return (unsigned(px[0]) << 24) | (unsigned(px[1]) << 16) | (unsigned(px[2]) << 8) | px[3];
        };

        glDrawBuffer(GL_BACK);
        glClearColor(1, 0, 0, 0.2f);
        glClear(GL_COLOR_BUFFER_BIT);
        const unsigned firstFrame = readAt(GL_BACK);
        ASSERT_EQ(firstFrame >> 8, 0xFF0000u);
        ASSERT_NE(firstFrame & 0xFF, 0u);
        ASSERT_TRUE(glXMakeCurrent(s.d.dpy, other, second));
        glDrawBuffer(GL_BACK);
        glClearColor(0, 0, 1, 0.8f);
        glClear(GL_COLOR_BUFFER_BIT);
        const unsigned secondFrame = readAt(GL_BACK);
        ASSERT_NE(secondFrame & 0xFF, firstFrame & 0xFF);

        glXSwapBuffers(s.d.dpy, s.win);
        // The current window's buffers are untouched.
        EXPECT_EQ(readAt(GL_BACK), secondFrame);
        EXPECT_EQ(readAt(GL_FRONT), 0u);
        glXSwapBuffers(s.d.dpy, other);
        EXPECT_EQ(readAt(GL_FRONT), secondFrame);
        EXPECT_EQ(readAt(GL_BACK), 0u);
        EXPECT_EQ(countOther(readWindow(s.d.dpy, other), 0x0000FF), 0);

        ASSERT_TRUE(glXMakeCurrent(s.d.dpy, s.win, s.ctx));
        EXPECT_EQ(readAt(GL_FRONT), firstFrame) << "the frame drawn, its alpha with it";
        EXPECT_EQ(readAt(GL_BACK), 0u) << "the former front buffer, never cleared";
        EXPECT_EQ(countOther(readWindow(s.d.dpy, s.win), 0xFF0000), 0);

        if (second != s.ctx) {
            glXDestroyContext(s.d.dpy, second);
        }
        XDestroyWindow(s.d.dpy, other);
        XSync(s.d.dpy, False);
    }
}

namespace {

// Scenes for drawing out of order: a disc of radius 6 facing the eye as a
// list, drawn at (x, y) of a pixel projection, depths not farther passing,
// back faces culled.
struct DiscScene {
    GLuint disc = 0;
    explicit DiscScene(int w, int h)
    {
        Session::pixelProjection(w, h);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        disc = glGenLists(1);
        glNewList(disc, GL_COMPILE);
        glColor3f(1, 0, 0);
        glBegin(GL_TRIANGLE_FAN);
        glVertex3f(0, 0, 0);
        for (int i = 0; i <= 16; i++) {
            const float a = 6.2831853f * float(i) / 16.0f;
            glVertex3f(6.0f * std::cos(a), 6.0f * std::sin(a), 0);
        }
        glEnd();
        glEndList();
        at(10, 10); // its runs found
    }
    void at(float x, float y) const
    {
        glPushMatrix();
        glTranslatef(x, y, 0);
        glCallList(disc);
        glPopMatrix();
    }
    // Whether the pixel at (x, y) shows the disc.
    static bool shown(int x, int y)
    {
        GLubyte px[4] = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
        return px[0] == 255 && px[1] == 0 && px[2] == 0;
    }
};

} // namespace

// A window resized while items are drawn out of order: a run drawn after
// the resize is drawn into the new buffers (the stamps made ready for the
// old depth buffer are not used), and the scope answers that its order's
// picture was not kept.
TEST(XimgBackEnd, ItemsDrawnOutOfOrderAcrossAResizeFillTheNewBuffers)
{
    const RunsFoundAt foundAtFirst(1);
    Session s(64, 64);
    const DiscScene scene(64, 64);
    ASSERT_TRUE(glBeginOrderKRV(2));
    glOrderItemKRV(0);
    scene.at(20, 20);
    XResizeWindow(s.d.dpy, s.win, 128, 128);
    XSync(s.d.dpy, False);
    glClear(GL_DEPTH_BUFFER_BIT); // the new size taken
    ASSERT_EQ(s.gc()->drawableWidth, 128);
    Session::pixelProjection(128, 128);
    glMatrixMode(GL_MODELVIEW);
    glOrderItemKRV(1);
    scene.at(100, 100);
    EXPECT_FALSE(glEndOrderKRV());
    EXPECT_TRUE(DiscScene::shown(100, 100));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Another context's scope opened and closed while one is open (a render
// paused and another window's drawn meanwhile): the first scope's runs
// after it are drawn without stamps, into their own buffers, and its end
// answers that its order's picture was not kept.
TEST(XimgBackEnd, ItemsDrawnOutOfOrderAroundAnotherContextsScope)
{
    const RunsFoundAt foundAtFirst(1);
    Session first(64, 64);
    const DiscScene one(64, 64);
    Session second(96, 96);
    const DiscScene two(96, 96);
    ASSERT_TRUE(glXMakeCurrent(first.d.dpy, first.win, first.ctx));
    ASSERT_TRUE(glBeginOrderKRV(2));
    glOrderItemKRV(0);
    one.at(20, 20);
    ASSERT_TRUE(glXMakeCurrent(second.d.dpy, second.win, second.ctx));
    ASSERT_TRUE(glBeginOrderKRV(1));
    glOrderItemKRV(0);
    two.at(70, 70);
    EXPECT_TRUE(glEndOrderKRV());
    EXPECT_TRUE(DiscScene::shown(70, 70));
    ASSERT_TRUE(glXMakeCurrent(first.d.dpy, first.win, first.ctx));
    glOrderItemKRV(1);
    one.at(40, 40);
    EXPECT_FALSE(glEndOrderKRV());
    EXPECT_TRUE(DiscScene::shown(20, 20));
    EXPECT_TRUE(DiscScene::shown(40, 40));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    ASSERT_TRUE(glXMakeCurrent(second.d.dpy, second.win, second.ctx));
    EXPECT_FALSE(DiscScene::shown(40, 40));
    EXPECT_TRUE(DiscScene::shown(70, 70));
}

TEST(XimgBackEnd, ResizeToTheSameAreaMakesNewImages)
{
    Session s(200, 100);
    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glXSwapBuffers(s.d.dpy, s.win);
    XResizeWindow(s.d.dpy, s.win, 100, 200);
    XSync(s.d.dpy, False);
    for (int i = 0; i < 3; i++) {
        glClearColor(0.0f, 0.5f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glXSwapBuffers(s.d.dpy, s.win);
    }
    Pixels px = readWindow(s.d.dpy, s.win);
    ASSERT_EQ(px.w, 100);
    ASSERT_EQ(px.h, 200);
    EXPECT_EQ(countOther(px, 0x008000), 0);
    EXPECT_EQ(s.gc()->drawableWidth, 100);
    EXPECT_EQ(s.gc()->drawableHeight, 200);
    EXPECT_EQ(s.gc()->front.header.width, 100);
    EXPECT_EQ(s.gc()->depthBuffer.header.height, 200);
}

namespace {

int earlierErrors = 0;
unsigned char earlierErrorCode = 0;

int countingHandler(Display *, XErrorEvent *e)
{
    earlierErrors++;
    earlierErrorCode = e->error_code;
    return 0;
}

} // namespace

// The back end's row stages store exactly what the store procedure stores
// pixel by pixel: smooth and flat, depth-tested (spans partly hidden take
// the stippled stage) or not, polygon-stippled, colours beyond the buffer's
// range, spans cut by the scissor box, and the alpha plane.
class RowStages : public ::testing::TestWithParam<int> {};

TEST_P(RowStages, StoreWhatTheStoreProcedureStores)
{
    Session s(97, 61, 0, 24, TrueColor, 1, GetParam());
    __glRenderContext *gc = s.gc();
    glViewport(0, 0, 97, 61);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 97, 0, 61, -1, 1);
    glEnable(GL_DEPTH_TEST);
    GLubyte stipple[128];
    for (int i = 0; i < 128; i++) {
        stipple[i] = GLubyte(i * 37 + 11);
    }
    glPolygonStipple(stipple);
    auto picture = [&](bool general) {
        std::vector<unsigned char> out;
        for (GLenum shade : {GL_SMOOTH, GL_FLAT}) {
            for (int pass = 0; pass < 4; pass++) {
                glShadeModel(shade);
                glClearColor(0.1f, 0.2f, 0.3f, 0.4f);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                if (pass == 1) {
                    glEnable(GL_POLYGON_STIPPLE);
                }
                if (pass == 2) {
                    glEnable(GL_SCISSOR_TEST);
                    glScissor(7, 5, 61, 43);
                }
                if (pass == 3) {
                    glDisable(GL_DEPTH_TEST); // whole spans straight to the colour stage
                }
                auto tri = [](float z0, float x0, float y0, float x1, float y1, float x2, float y2) {
                    glBegin(GL_TRIANGLES);
                    glColor4f(1.3f, -0.2f, 0.5f, 0.25f);
                    glVertex3f(x0, y0, z0);
                    glColor4f(0.0f, 1.0f, 0.77f, 1.2f);
                    glVertex3f(x1, y1, 0.0f);
                    glColor4f(0.33f, 0.66f, -0.1f, 0.6f);
                    glVertex3f(x2, y2, -z0);
                    glEnd();
                };
                // The driver's pick copies the buffer's span into the table.
                tri(0.5f, 0.3f, 0.7f, 96.2f, 3.1f, 40.5f, 60.4f);
                if (general) {
                    for (__glSpanProc *p :
                         {&gc->procs.spanEntry, &gc->procs.spanAfterEntry, &gc->procs.spanAfterDepth}) {
                        if (*p == gc->drawBuffer->span) {
                            *p = shade == GL_SMOOTH ? __glShadeRGBSpan : __glFlatRGBSpan;
                        }
                    }
                    for (__glStippledSpanProc *p :
                         {&gc->procs.stippledSpanAfterEntry, &gc->procs.stippledSpanAfterDepth}) {
                        if (*p == gc->drawBuffer->stippledSpan) {
                            *p = shade == GL_SMOOTH ? __glStippleShadeRGBSpan : __glStippleFlatRGBSpan;
                        }
                    }
                    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                    tri(0.5f, 0.3f, 0.7f, 96.2f, 3.1f, 40.5f, 60.4f);
                }
                tri(-0.9f, 90.0f, 0.2f, 2.5f, 30.3f, 80.1f, 58.8f); // crosses the first in depth
                glDisable(GL_POLYGON_STIPPLE);
                glDisable(GL_SCISSOR_TEST);
                glEnable(GL_DEPTH_TEST);
                const __glColorBuffer *cfb = gc->drawBuffer;
                const auto *img = static_cast<const unsigned char *>(cfb->header.base);
                out.insert(out.end(), img, img + size_t(97) * 61 * 4);
                const auto *alpha = static_cast<const unsigned char *>(cfb->alphaHeader.base);
                EXPECT_EQ(alpha != nullptr, GetParam() != 0);
                if (alpha) {
                    out.insert(out.end(), alpha, alpha + size_t(97) * 61);
                }
            }
        }
        return out;
    };
    expectSameImageBytes(picture(false), picture(true));
}

// Without and with the alpha plane.
INSTANTIATE_TEST_SUITE_P(XimgBackEnd, RowStages, ::testing::Values(0, 8));

// A smooth, depth-tested fill that stores its spans straight into the
// image's rows (depth test and colour store in one loop) leaves the same
// colour, alpha and depth buffers as the depth and colour stages of the
// span chain, for every depth function, with and without depth writes and
// the alpha plane, for
// small and large triangles crossing in depth, cut by the scissor box and
// reaching the window's edges.
class FusedSpans : public ::testing::TestWithParam<std::tuple<GLenum, GLboolean, int>> {};

TEST_P(FusedSpans, StoreWhatTheSpanChainStores)
{
    const GLenum func = std::get<0>(GetParam());
    const GLboolean write = std::get<1>(GetParam());
    const int alphaBits = std::get<2>(GetParam()); // 0: no alpha plane
    Session s(83, 67, 0, 24, TrueColor, 1, alphaBits);
    __glRenderContext *gc = s.gc();
    glViewport(0, 0, 83, 67);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 83, 0, 67, -1, 1);
    glEnable(GL_DEPTH_TEST);
    glShadeModel(GL_SMOOTH);
    auto picture = [&](bool chain) {
        std::vector<unsigned char> out;
        for (int pass = 0; pass < 2; pass++) {
            glClearColor(0.1f, 0.2f, 0.3f, 0.4f);
            glClearDepth(0.5);
            glDepthMask(GL_TRUE);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glDepthFunc(GL_ALWAYS);
            if (pass == 1) {
                glEnable(GL_SCISSOR_TEST);
                glScissor(9, 4, 51, 40);
            }
            // The same triangles twice: first with every depth written,
            // then in other colours with the function under test (so that
            // equal depths occur too).
            for (int round = 0; round < 2; round++) {
                if (round == 1) {
                    glDepthFunc(func);
                    glDepthMask(write);
                }
                glBegin(GL_TRIANGLES);
                glEnd(); // picks the procedures for the state
                if (chain && gc->procs.spanAfterDepth == gc->drawBuffer->span) {
                    // The general colour stage: no rows to store into.
                    gc->procs.spanAfterDepth = __glShadeRGBSpan;
                }
                unsigned seed = 11;
                auto next = [&seed](float range) {
                    seed = seed * 1103515245u + 12345u;
                    return float(seed >> 8) / float(1u << 24) * range;
                };
                const float hue = round == 0 ? 0.0f : 0.5f;
                glBegin(GL_TRIANGLES);
                for (int i = 0; i < 60; i++) {
                    const float size = i % 3 == 0 ? 60.0f : 5.5f;
                    const float x = next(83.0f) - 4.0f, y = next(67.0f) - 4.0f;
                    glColor4f(next(1.4f) - 0.2f, hue, next(1.0f), next(1.4f) - 0.2f);
                    glVertex3f(x, y, next(2.0f) - 1.0f);
                    glColor4f(next(1.0f), next(1.4f) - 0.2f, hue, next(1.0f));
                    glVertex3f(x + next(size), y + next(size * 0.5f), next(2.0f) - 1.0f);
                    glColor4f(hue, next(1.0f), next(1.4f) - 0.2f, 0.5f);
                    glVertex3f(x + next(size * 0.5f), y + next(size), next(2.0f) - 1.0f);
                }
                glEnd();
            }
            glDisable(GL_SCISSOR_TEST);
            const __glColorBuffer *cfb = gc->drawBuffer;
            const auto *img = static_cast<const unsigned char *>(cfb->header.base);
            out.insert(out.end(), img, img + size_t(83) * 67 * 4);
            const auto *alpha = static_cast<const unsigned char *>(cfb->alphaHeader.base);
            EXPECT_EQ(alpha != nullptr, alphaBits != 0);
            for (int y = 0; alpha && y < 67; y++) {
                const unsigned char *row = alpha + size_t(y) * size_t(cfb->alphaHeader.outerWidth);
                out.insert(out.end(), row, row + 83);
            }
            const auto *depth = static_cast<const unsigned char *>(gc->depthBuffer.header.base);
            for (int y = 0; y < 67; y++) {
                const unsigned char *row = depth + size_t(y) * size_t(gc->depthBuffer.header.outerWidth) * 4;
                out.insert(out.end(), row, row + 83 * 4);
            }
        }
        return out;
    };
    const std::vector<unsigned char> fused = picture(false);
    expectSameImageBytes(fused, picture(true));
    // The triangles cover most of the window.
    size_t cleared = 0;
    for (size_t i = 0; i < size_t(83) * 67 * 4; i += 4) {
        cleared += fused[i] == 76 && fused[i + 1] == 51 && fused[i + 2] == 26;
    }
    EXPECT_LT(cleared, size_t(83) * 67 / 4);
}

INSTANTIATE_TEST_SUITE_P(
    XimgBackEnd, FusedSpans,
    ::testing::Combine(::testing::Values(GLenum(GL_NEVER), GLenum(GL_LESS), GLenum(GL_EQUAL), GLenum(GL_LEQUAL),
                                         GLenum(GL_GREATER), GLenum(GL_NOTEQUAL), GLenum(GL_GEQUAL), GLenum(GL_ALWAYS)),
                       ::testing::Values(GLboolean(GL_TRUE), GLboolean(GL_FALSE)), ::testing::Values(0, 8)));

// The fill of smooth, depth-tested triangles into the rows a primitive
// keeps (for small triangles it sets up only what their scanlines use, and
// the render proc leaves the lighting of a back face to it until a pixel of
// the face passes the depth test) leaves the same colour, alpha and depth
// buffers as the span chain, where the render proc lights every vertex
// first.  Each case draws two layers of small triangles: front faces, then
// faces of both windings at depths in front of and behind them, so that
// back faces are drawn, hidden and half hidden; tiny triangles that cover
// no pixel centre, slivers, and triangles crossing the edges of the window
// or of a scissor box are among them.
struct KeptFillCase {
    const char *name;
    GLenum primitive;
    bool lit, twoSided;
    bool materialInside; // glMaterial between the vertices of a primitive
    GLenum depthFunc;
    GLboolean depthWrite;
    int alphaBits;
    bool scissor;
    float size;        // largest extent of a triangle, pixels
    bool scattered;    // vertices anywhere within `size` around a point: any winding, tall and flat
    bool slivers;      // a pixel or less wide and up to 2 * `size` tall: rows without a pixel centre, either winding
    bool redrawn;      // the second layer the first one again, at the same depths, in other colours
    bool flat = false; // up to 2 * `size` wide and a pixel or less tall: edges of steep x steps, rows or none
    // Vertices on quarter pixels: pixel centres on edges, on the lowest and
    // highest scanlines and at corners, where the fill rule decides.
    bool onQuarters = false;
    // The depths' spread within a layer (of the depth range's 2): less
    // makes gradients about the limits under which the kept fill draws a
    // triangle without its depth bounds.
    float depthSpread = 1.0f;
    // The colour buffer's scales the vertices' colours are made with (0:
    // as they are): far above 255, the walks' colours pass 2^31, where the
    // stores' limit to 255 decides every channel.
    float colourScale = 0.0f;
};

class KeptFills : public ::testing::TestWithParam<KeptFillCase> {};

TEST_P(KeptFills, DrawWhatTheSpanChainDraws)
{
    const KeptFillCase &c = GetParam();
    constexpr int kW = 71, kH = 53;
    Session s(kW, kH, 0, 24, TrueColor, 1, c.alphaBits);
    __glRenderContext *gc = s.gc();
    Session::pixelProjection(kW, kH);
    glEnable(GL_DEPTH_TEST);
    glShadeModel(GL_SMOOTH);
    if (c.lit) {
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        const GLfloat dir[4] = {0.3f, 0.4f, 1.0f, 0.0f};
        glLightfv(GL_LIGHT0, GL_POSITION, dir);
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, c.twoSided ? 1 : 0);
    }
    if (c.scissor) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(7, 5, 50, 39);
    }
    if (c.colourScale > 0.0f) {
        __glColorBuffer &front = gc->front;
        front.redScale = front.greenScale = front.blueScale = front.alphaScale = c.colourScale;
    }
    bool keptFillUsed = false, lazyFillAvailable = false;
    auto picture = [&](bool chain) {
        if (c.lit) {
            // The materials the primitives start with (they change them).
            const GLfloat front[4] = {0.2f, 0.6f, 0.8f, 1.0f}, back[4] = {0.9f, 0.2f, 0.1f, 0.7f};
            glMaterialfv(GL_FRONT, GL_DIFFUSE, front);
            glMaterialfv(GL_BACK, GL_DIFFUSE, back);
        }
        glClearColor(0.1f, 0.2f, 0.3f, 0.4f);
        glClearDepth(1.0);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        unsigned seed = 29;
        auto next = [&seed](float range) {
            seed = seed * 1103515245u + 12345u;
            return float(seed >> 8) / float(1u << 24) * range;
        };
        for (int layer = 0; layer < 2; layer++) {
            const bool again = layer == 1 && c.redrawn;
            if (again) {
                seed = 29;
                if (c.lit) {
                    const GLfloat other[4] = {0.7f, 0.3f, 0.1f, 0.4f};
                    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, other);
                }
            }
            glDepthFunc(layer == 0 ? GL_LESS : c.depthFunc);
            glDepthMask(layer == 0 ? GL_TRUE : c.depthWrite);
            glBegin(c.primitive);
            glEnd(); // picks the procedures for the state
            if (chain && gc->procs.spanAfterDepth == gc->drawBuffer->span) {
                // The general colour stage: no rows to store into.
                gc->procs.spanAfterDepth = __glShadeRGBSpan;
            }
            for (int strip = 0; strip < 12; strip++) {
                // Each primitive in a region of its own, crossing the
                // window's and the scissor box's edges now and then.
                float x = next(kW + 8.0f) - 6.0f, y = next(kH + 8.0f) - 6.0f;
                glBegin(c.primitive);
                for (int i = 0; i < 24; i++) {
                    if (c.lit && c.materialInside && i % 5 == 4) {
                        const GLfloat diffuse[4] = {next(1.0f), next(1.0f), next(1.0f), next(1.0f)};
                        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
                    }
                    // Front faces (counter-clockwise) in the first layer;
                    // both windings, in front and behind, in the second.
                    const bool flip = layer == 1 && !again && next(1.0f) < 0.5f;
                    const float dx = next(c.size), dy = (i % 3 == 2 ? 0.15f : 1.0f) * next(c.size);
                    float vx = x + (i % 3 == 1 ? dx : 0.0f) + (i % 3 == 2 ? 0.3f * dx : 0.0f);
                    float vy =
                        y + (i % 3 == 1 ? (flip ? dy : -0.2f * dy) : 0.0f) + (i % 3 == 2 ? (flip ? -dy : dy) : 0.0f);
                    if (c.scattered) {
                        vx = x + next(c.size) - 0.5f * c.size;
                        vy = y + next(c.size) - 0.5f * c.size;
                    }
                    if (c.slivers) {
                        vx = x + next(1.2f) - 0.6f;
                        vy = y + (i % 3 == 0 ? 0.0f : i % 3 == 1 ? next(c.size) : -next(c.size));
                    }
                    if (c.flat) {
                        vx = x + (i % 3 == 0 ? 0.0f : i % 3 == 1 ? next(c.size) : -next(c.size));
                        vy = y + next(1.2f) - 0.6f;
                    }
                    if (c.onQuarters) {
                        vx = std::round(vx * 4.0f) * 0.25f;
                        vy = std::round(vy * 4.0f) * 0.25f;
                    }
                    if (c.lit) {
                        glNormal3f(next(2.0f) - 1.0f, next(2.0f) - 1.0f, next(1.0f) + 0.2f);
                    } else {
                        const float r = next(1.2f) - 0.1f, g = next(1.0f), b = next(1.2f) - 0.1f, a = next(1.2f) - 0.1f;
                        if (again) {
                            glColor4f(b, a, r, g);
                        } else {
                            glColor4f(r, g, b, a);
                        }
                    }
                    glVertex3f(vx, vy, (layer == 0 || again ? 0.0f : -0.5f * c.depthSpread) + next(c.depthSpread));
                    if (i % 3 == 2) {
                        x += next(c.size * 0.7f) - c.size * 0.2f;
                        y += next(c.size * 0.7f) - c.size * 0.2f;
                    }
                }
                glEnd();
                if (!chain && gc->keptRows.fill) {
                    keptFillUsed = true;
                    lazyFillAvailable = lazyFillAvailable || trifill::lazyKeptFill(gc->keptRows.fill) != nullptr;
                }
            }
        }
        std::vector<unsigned char> out;
        const __glColorBuffer *cfb = gc->drawBuffer;
        const auto *img = static_cast<const unsigned char *>(cfb->header.base);
        out.insert(out.end(), img, img + size_t(kW) * kH * 4);
        const auto *alpha = static_cast<const unsigned char *>(cfb->alphaHeader.base);
        EXPECT_EQ(alpha != nullptr, c.alphaBits != 0);
        for (int y = 0; alpha && y < kH; y++) {
            const unsigned char *row = alpha + size_t(y) * size_t(cfb->alphaHeader.outerWidth);
            out.insert(out.end(), row, row + kW);
        }
        const auto *depth = static_cast<const unsigned char *>(gc->depthBuffer.header.base);
        for (int y = 0; y < kH; y++) {
            const unsigned char *row = depth + size_t(y) * size_t(gc->depthBuffer.header.outerWidth) * 4;
            out.insert(out.end(), row, row + kW * 4);
        }
        return out;
    };
    // The kept fills compiled for processors with AVX2, where this one has
    // it, and for the baseline.
    std::vector<std::vector<unsigned char>> kept;
    const bool processorHasWideStores = __glWideStores;
    for (bool wide : {true, false}) {
        __glWideStores = wide && processorHasWideStores;
        keptFillUsed = lazyFillAvailable = false;
        kept.push_back(picture(false));
        EXPECT_TRUE(keptFillUsed) << "the primitives went through the span chain";
#if defined(__SSE__) || defined(__x86_64__)
        if (c.depthWrite && (c.depthFunc == GL_LESS || c.depthFunc == GL_LEQUAL)) {
            EXPECT_TRUE(lazyFillAvailable) << "no back face was left to the kept fill";
        }
#endif
    }
    __glWideStores = processorHasWideStores;
    const std::vector<unsigned char> chain = picture(true);
    for (size_t i = 0; i < kept.size(); i++) {
        SCOPED_TRACE(testing::Message() << (i == 0 ? "wide code" : "baseline code"));
        expectSameImageBytes(kept[i], chain);
    }
    // The triangles cover a good part of the window.
    size_t drawn = 0;
    for (size_t i = 0; i < size_t(kW) * kH * 4; i += 4) {
        drawn += !(kept[0][i] == 76 && kept[0][i + 1] == 51 && kept[0][i + 2] == 26);
    }
    EXPECT_GT(drawn, size_t(kW) * kH / 8);
}

const KeptFillCase kKeptFillCases[] = {
    {"TinyTriangles", GL_TRIANGLES, false, false, false, GL_LESS, GL_TRUE, 8, false, 2.5f, false, false, false},
    {"TinyTrianglesNoAlphaPlane", GL_TRIANGLES, false, false, false, GL_LESS, GL_TRUE, 0, false, 2.5f, false, false,
     false},
    {"SmallStripsLit", GL_TRIANGLE_STRIP, true, false, false, GL_LESS, GL_TRUE, 8, false, 6.0f, false, false, false},
    {"SmallStripsLitTwoSided", GL_TRIANGLE_STRIP, true, true, false, GL_LESS, GL_TRUE, 8, false, 6.0f, false, false,
     false},
    {"FansLitMaterialInside", GL_TRIANGLE_FAN, true, false, true, GL_LESS, GL_TRUE, 8, false, 7.0f, false, false,
     false},
    {"StripsLitTwoSidedMaterialInside", GL_TRIANGLE_STRIP, true, true, true, GL_LEQUAL, GL_TRUE, 0, false, 5.0f, false,
     false, false},
    {"LitTrianglesScissored", GL_TRIANGLES, true, false, false, GL_LESS, GL_TRUE, 8, true, 12.0f, false, false, false},
    {"LitTrianglesLessEqualScissored", GL_TRIANGLES, true, true, false, GL_LEQUAL, GL_TRUE, 8, true, 9.0f, false, false,
     false},
    {"LitStripsNoDepthWrite", GL_TRIANGLE_STRIP, true, false, false, GL_LESS, GL_FALSE, 8, false, 6.0f, false, false,
     false},
    {"LargerTrianglesScissored", GL_TRIANGLES, false, false, false, GL_LEQUAL, GL_TRUE, 8, true, 25.0f, false, false,
     false},
    // Many triangles with rows below or above the scissor box, some with a
    // whole half outside it.
    {"ScatteredTrianglesAcrossTheScissorBox", GL_TRIANGLES, false, false, false, GL_LESS, GL_TRUE, 8, true, 30.0f, true,
     false, false},
    {"ScatteredLitTrianglesAcrossTheScissorBox", GL_TRIANGLES, true, true, false, GL_LESS, GL_TRUE, 8, true, 24.0f,
     true, false, false},
    {"ScatteredTinyTrianglesScissored", GL_TRIANGLES, false, false, false, GL_LEQUAL, GL_TRUE, 0, true, 4.0f, true,
     false, false},
    // Spans of many pixels, ending anywhere up to the window's right side.
    {"LargeStripsLitTwoSided", GL_TRIANGLE_STRIP, true, true, false, GL_LEQUAL, GL_TRUE, 8, false, 40.0f, false, false,
     false},
    {"LargeScatteredTrianglesNoAlphaPlane", GL_TRIANGLES, false, false, false, GL_LESS, GL_FALSE, 0, false, 45.0f, true,
     false, false},
    // Thin triangles whose halves begin and end above, inside and below
    // the scissor box.
    {"TallSliversAcrossTheScissorBox", GL_TRIANGLES, true, true, false, GL_LEQUAL, GL_TRUE, 8, true, 30.0f, false, true,
     false},
    // Wide triangles whose edges step far in x from one scanline to the
    // next, their rows (if any) near their vertices, across the scissor
    // box.
    {"FlatSliversAcrossTheScissorBox", GL_TRIANGLES, true, true, false, GL_LEQUAL, GL_TRUE, 8, true, 40.0f, false,
     false, false, true},
    {"FlatSliversNoAlphaPlane", GL_TRIANGLES, false, false, false, GL_LESS, GL_TRUE, 0, false, 60.0f, false, false,
     false, true},
    // Ties: the first layer drawn again at the same depths, which nothing
    // of passes under GL_LESS and all passes under GL_LEQUAL.
    {"RedrawnAtTheSameDepthsLess", GL_TRIANGLES, false, false, false, GL_LESS, GL_TRUE, 8, false, 9.0f, false, false,
     true},
    {"RedrawnAtTheSameDepthsLessEqualLit", GL_TRIANGLE_STRIP, true, false, false, GL_LEQUAL, GL_TRUE, 8, false, 7.0f,
     false, false, true},
    {"RedrawnAtTheSameDepthsLessEqualNoDepthWriteScissored", GL_TRIANGLES, false, false, false, GL_LEQUAL, GL_FALSE, 0,
     true, 14.0f, false, false, true},
    // Triangles of a pixel or two (most covering one pixel centre or
    // none, many hidden by the first layer) with their vertices on quarter
    // pixels: the centres they touch lie on their edges and corners.
    {"SubPixelStripsOnQuartersLit", GL_TRIANGLE_STRIP, true, false, false, GL_LESS, GL_TRUE, 8, false, 1.5f, false,
     false, false, false, true},
    {"SubPixelTrianglesOnQuartersScissored", GL_TRIANGLES, false, false, false, GL_LEQUAL, GL_TRUE, 0, true, 2.0f,
     false, false, false, false, true},
    {"SubPixelSliversOnQuartersLitTwoSided", GL_TRIANGLES, true, true, false, GL_LEQUAL, GL_TRUE, 8, false, 3.0f, false,
     true, false, false, true},
    {"SubPixelScatteredOnQuartersNoAlphaPlane", GL_TRIANGLE_FAN, true, false, false, GL_LESS, GL_TRUE, 0, false, 1.25f,
     true, false, false, false, true},
    // Triangles of 8 to 32 pixels whose depths spread little: their
    // gradients along x below and about 2^24 words a pixel, at the limit of
    // the tame triangles the kept fill draws without their depth bounds.
    {"MidSizeTrianglesFlatInDepth", GL_TRIANGLES, false, false, false, GL_LESS, GL_TRUE, 8, false, 30.0f, true, false,
     false, false, false, 0.01f},
    {"MidSizeStripsAboutTheGradientLimitLit", GL_TRIANGLE_STRIP, true, true, false, GL_LEQUAL, GL_TRUE, 8, true, 24.0f,
     false, false, false, false, false, 0.12f},
    {"MidSizeScatteredAboutTheGradientLimit", GL_TRIANGLES, false, false, false, GL_LEQUAL, GL_TRUE, 0, false, 28.0f,
     true, false, true, false, false, 0.2f},
    // Colours of up to 2^40: every channel that is not 0 stored as 255.
    {"ColoursFarAbove255", GL_TRIANGLES, false, false, false, GL_LESS, GL_TRUE, 8, false, 9.0f, false, false, false,
     false, false, 0.2f, 1099511627776.0f},
    {"ColoursFarAbove255NoAlphaPlane", GL_TRIANGLE_STRIP, false, false, false, GL_LEQUAL, GL_TRUE, 0, true, 12.0f,
     false, false, false, false, false, 0.2f, 1099511627776.0f},
};

INSTANTIATE_TEST_SUITE_P(XimgBackEnd, KeptFills, ::testing::ValuesIn(kKeptFillCases),
                         [](const ::testing::TestParamInfo<KeptFillCase> &info) {
                             return std::string(info.param.name);
                         });

// The fused fill of textured, depth-tested triangles (the depth test, the
// texture and the store of each span in one loop, into the rows of the
// clip box) leaves the same colour, alpha and depth buffers as the depth
// stage and the general colour stage of the span chain, for the textures
// it samples itself (one filter, level 0; a magnification and a
// minification filter; the nearest mipmap level) and those it leaves to
// the fragment procedures, each texture function, and flat and smooth
// colours; triangles of every size cross in depth, their texture
// coordinates beyond the texture and their q not 1.
struct TexturedFillCase {
    const char *name;
    GLint components; // 1, 3 or 4
    GLenum minify, magnify;
    GLenum env;
    GLenum wrap;
    GLenum depthFunc;
    GLboolean depthWrite;
    int alphaBits;
    GLenum shade;
};

class TexturedFills : public ::testing::TestWithParam<TexturedFillCase> {};

TEST_P(TexturedFills, DrawWhatTheSpanChainDraws)
{
    const TexturedFillCase &c = GetParam();
    constexpr int kW = 67, kH = 59;
    Session s(kW, kH, 0, 24, TrueColor, 1, c.alphaBits);
    __glRenderContext *gc = s.gc();
    Session::pixelProjection(kW, kH);
    glEnable(GL_DEPTH_TEST);
    glShadeModel(c.shade);
    // Levels of 8 x 8 down to 1 x 1 texels.
    unsigned seed = 7;
    auto next = [&seed](float range) {
        seed = seed * 1103515245u + 12345u;
        return float(seed >> 8) / float(1u << 24) * range;
    };
    const GLenum format = c.components == 1 ? GL_LUMINANCE : c.components == 3 ? GL_RGB : GL_RGBA;
    // The texels' rows packed without padding (the smaller levels' rows
    // of RGB and luminance texels are not whole words).
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int level = 0, size = 8; size >= 1; level++, size /= 2) {
        std::vector<GLubyte> texels(size_t(size) * size * c.components);
        for (GLubyte &t : texels) {
            t = GLubyte(next(256.0f));
        }
        glTexImage2D(GL_TEXTURE_2D, level, c.components, size, size, 0, format, GL_UNSIGNED_BYTE, texels.data());
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(c.minify));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLint(c.magnify));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLint(c.wrap));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLint(c.wrap));
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GLint(c.env));
    const GLfloat envColour[4] = {0.9f, 0.3f, 0.5f, 0.7f};
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, envColour);
    glEnable(GL_TEXTURE_2D);
    bool fused = false;
    auto picture = [&](bool chain) {
        std::vector<unsigned char> out;
        glClearColor(0.1f, 0.2f, 0.3f, 0.4f);
        glClearDepth(1.0);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        seed = 41;
        for (int layer = 0; layer < 2; layer++) {
            glDepthFunc(layer == 0 ? GL_LESS : c.depthFunc);
            glDepthMask(layer == 0 ? GL_TRUE : c.depthWrite);
            glBegin(GL_TRIANGLES);
            glEnd(); // picks the procedures for the state
            if (chain) {
                // The colour buffer grants no rows: the span chain draws.
                gc->drawBuffer->directRows = nullptr;
            }
            glBegin(GL_TRIANGLES);
            for (int i = 0; i < 90; i++) {
                const float size = i % 9 < 3 ? 50.0f : i % 9 < 6 ? 9.0f : 1.5f;
                const float x = next(kW + 10.0f) - 5.0f, y = next(kH + 10.0f) - 5.0f;
                for (int k = 0; k < 3; k++) {
                    glColor4f(next(1.3f) - 0.1f, next(1.0f), next(1.3f) - 0.1f, next(1.0f));
                    const float q = 0.5f + next(1.5f);
                    glTexCoord4f((next(6.0f) - 2.0f) * q, (next(6.0f) - 2.0f) * q, 0.0f, q);
                    glVertex3f(x + next(size), y + next(size), next(2.0f) - 1.0f);
                }
            }
            glEnd();
            if (!chain) {
                fused = fused || (gc->keptRows.asked && gc->keptRows.granted);
            }
        }
        const __glColorBuffer *cfb = gc->drawBuffer;
        const auto *img = static_cast<const unsigned char *>(cfb->header.base);
        out.insert(out.end(), img, img + size_t(kW) * kH * 4);
        const auto *alpha = static_cast<const unsigned char *>(cfb->alphaHeader.base);
        EXPECT_EQ(alpha != nullptr, c.alphaBits != 0);
        for (int y = 0; alpha && y < kH; y++) {
            const unsigned char *row = alpha + size_t(y) * size_t(cfb->alphaHeader.outerWidth);
            out.insert(out.end(), row, row + kW);
        }
        const auto *depth = static_cast<const unsigned char *>(gc->depthBuffer.header.base);
        for (int y = 0; y < kH; y++) {
            const unsigned char *row = depth + size_t(y) * size_t(gc->depthBuffer.header.outerWidth) * 4;
            out.insert(out.end(), row, row + kW * 4);
        }
        return out;
    };
    const std::vector<unsigned char> direct = picture(false);
    EXPECT_TRUE(fused) << "the fused fill was not offered the rows";
    expectSameImageBytes(direct, picture(true));
    size_t cleared = 0;
    for (size_t i = 0; i < size_t(kW) * kH * 4; i += 4) {
        cleared += direct[i] == 76 && direct[i + 1] == 51 && direct[i + 2] == 26;
    }
    EXPECT_LT(cleared, size_t(kW) * kH / 2);
}

const TexturedFillCase kTexturedFillCases[] = {
    {"NearestModulateRepeat", 3, GL_NEAREST, GL_NEAREST, GL_MODULATE, GL_REPEAT, GL_LEQUAL, GL_TRUE, 0, GL_SMOOTH},
    {"LinearDecalClamp", 4, GL_LINEAR, GL_LINEAR, GL_DECAL, GL_CLAMP, GL_LESS, GL_TRUE, 8, GL_SMOOTH},
    {"LinearModulateRepeat", 4, GL_LINEAR, GL_LINEAR, GL_MODULATE, GL_REPEAT, GL_LEQUAL, GL_FALSE, 8, GL_FLAT},
    {"MipmapLinearNearestModulate", 3, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, GL_MODULATE, GL_REPEAT, GL_LEQUAL, GL_TRUE,
     8, GL_SMOOTH},
    {"MipmapNearestDecal", 4, GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST, GL_DECAL, GL_CLAMP, GL_LESS, GL_TRUE, 0,
     GL_SMOOTH},
    {"MipmapLinearLinearModulate", 3, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_MODULATE, GL_CLAMP, GL_LEQUAL, GL_TRUE, 0,
     GL_FLAT},
    {"MinifyLinearMagnifyNearest", 4, GL_LINEAR, GL_NEAREST, GL_MODULATE, GL_REPEAT, GL_LESS, GL_FALSE, 8, GL_SMOOTH},
    {"MinifyNearestMagnifyLinearDecal", 3, GL_NEAREST, GL_LINEAR, GL_DECAL, GL_REPEAT, GL_LEQUAL, GL_TRUE, 0,
     GL_SMOOTH},
    {"LuminanceBlend", 1, GL_LINEAR, GL_LINEAR, GL_BLEND, GL_REPEAT, GL_LEQUAL, GL_TRUE, 8, GL_SMOOTH},
    {"LuminanceMipmapModulate", 1, GL_NEAREST_MIPMAP_LINEAR, GL_NEAREST, GL_MODULATE, GL_CLAMP, GL_LESS, GL_TRUE, 0,
     GL_SMOOTH},
};

INSTANTIATE_TEST_SUITE_P(XimgBackEnd, TexturedFills, ::testing::ValuesIn(kTexturedFillCases),
                         [](const ::testing::TestParamInfo<TexturedFillCase> &info) {
                             return std::string(info.param.name);
                         });

// Aliased points stored straight into the rows of the clip box leave the
// same colour, alpha and depth buffers as the fragment store and the
// colour buffer's store: points of one to three pixels, crossing the
// window's and the scissor box's edges, in front of and behind each
// other, with each depth function the direct store takes (and without the
// depth test), with and without depth writes and the alpha plane.
class DirectPoints : public ::testing::TestWithParam<std::tuple<GLenum, GLboolean, int>> {};

TEST_P(DirectPoints, StoreWhatTheFragmentStoreStores)
{
    const GLenum func = std::get<0>(GetParam());
    const GLboolean write = std::get<1>(GetParam());
    const int alphaBits = std::get<2>(GetParam());
    constexpr int kW = 53, kH = 47;
    Session s(kW, kH, 0, 24, TrueColor, 1, alphaBits);
    __glRenderContext *gc = s.gc();
    Session::pixelProjection(kW, kH);
    glEnable(GL_SCISSOR_TEST);
    glScissor(3, 2, 45, 40);
    bool direct = false;
    auto picture = [&](bool chain) {
        std::vector<unsigned char> out;
        glDepthMask(GL_TRUE);
        glClearColor(0.1f, 0.2f, 0.3f, 0.4f);
        glClearDepth(0.6);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (func == GL_NONE) {
            glDisable(GL_DEPTH_TEST);
        } else {
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(func);
        }
        glDepthMask(write);
        unsigned seed = 5;
        auto next = [&seed](float range) {
            seed = seed * 1103515245u + 12345u;
            return float(seed >> 8) / float(1u << 24) * range;
        };
        for (int size = 1; size <= 3; size++) {
            glPointSize(float(size));
            glBegin(GL_POINTS);
            glEnd(); // picks the procedures for the state
            if (chain) {
                gc->drawBuffer->directRows = nullptr;
            }
            glBegin(GL_POINTS);
            for (int i = 0; i < 150; i++) {
                glColor4f(next(1.3f) - 0.1f, next(1.0f), next(1.3f) - 0.1f, next(1.3f) - 0.1f);
                glVertex3f(next(kW + 4.0f) - 2.0f, next(kH + 4.0f) - 2.0f, next(2.0f) - 1.0f);
            }
            glEnd();
            if (!chain) {
                direct = direct || (gc->keptRows.asked && gc->keptRows.granted);
            }
        }
        const __glColorBuffer *cfb = gc->drawBuffer;
        const auto *img = static_cast<const unsigned char *>(cfb->header.base);
        out.insert(out.end(), img, img + size_t(kW) * kH * 4);
        const auto *alpha = static_cast<const unsigned char *>(cfb->alphaHeader.base);
        for (int y = 0; alpha && y < kH; y++) {
            const unsigned char *row = alpha + size_t(y) * size_t(cfb->alphaHeader.outerWidth);
            out.insert(out.end(), row, row + kW);
        }
        const auto *depth = static_cast<const unsigned char *>(gc->depthBuffer.header.base);
        for (int y = 0; y < kH; y++) {
            const unsigned char *row = depth + size_t(y) * size_t(gc->depthBuffer.header.outerWidth) * 4;
            out.insert(out.end(), row, row + kW * 4);
        }
        return out;
    };
    const std::vector<unsigned char> stored = picture(false);
    EXPECT_TRUE(direct) << "the points were not offered the rows";
    expectSameImageBytes(stored, picture(true));
}

INSTANTIATE_TEST_SUITE_P(
    XimgBackEnd, DirectPoints,
    ::testing::Combine(::testing::Values(GLenum(GL_NONE), GLenum(GL_LESS), GLenum(GL_LEQUAL), GLenum(GL_ALWAYS)),
                       ::testing::Values(GLboolean(GL_TRUE), GLboolean(GL_FALSE)), ::testing::Values(0, 8)));

// A swap shows the same picture through shared memory as through
// XPutImage, across a resize, and leaves no completion event in the
// application's queue.
TEST(XimgBackEnd, SharedMemorySwapShowsWhatXPutImageShows)
{
    for (GLboolean shm : {GL_TRUE, GL_FALSE}) {
        SCOPED_TRACE(int(shm));
        __glXimgUseSharedMemory(shm);
        Session s(64, 48);
        for (int size : {48, 80}) {
            XResizeWindow(s.d.dpy, s.win, unsigned(size + 16), unsigned(size));
            glViewport(0, 0, size + 16, size);
            glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            glXSwapBuffers(s.d.dpy, s.win);
            Pixels px = readWindow(s.d.dpy, s.win);
            ASSERT_EQ(px.w, size + 16);
            ASSERT_EQ(px.h, size);
            EXPECT_EQ(countOther(px, 0x0000FF), 0);
        }
        XSync(s.d.dpy, False);
        // The window's configure events go on to the application; nothing else.
        XEvent ev;
        while (XCheckTypedWindowEvent(s.d.dpy, s.win, ConfigureNotify, &ev)) {
        }
        EXPECT_EQ(XPending(s.d.dpy), 0);
    }
    __glXimgUseSharedMemory(GL_TRUE);
}

namespace {

// The scheduling state of thread tid of this process ('R', 'S', ...), or 0.
char threadState(pid_t tid)
{
    char path[64];
    snprintf(path, sizeof path, "/proc/self/task/%d/stat", int(tid));
    std::ifstream in(path);
    std::string stat;
    std::getline(in, stat);
    const size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : 0;
}

// A second client holds the server (XGrabServer): until it lets go the
// server handles none of the application's requests.  It lets go only
// after go() and once the application's thread is seen asleep (blocked on
// the held server), so however the threads are scheduled, nothing the
// application does before go() finds the server free.  `released` is set
// just before the server is let go, so an application call that returns
// with it set has waited for the server.
struct ServerHold {
    DisplayPtr other;
    const pid_t app = pid_t(syscall(SYS_gettid));
    std::atomic<bool> go{false}, released{false};
    std::thread letGo;

    ServerHold()
    {
        XGrabServer(other.dpy);
        XSync(other.dpy, False);
        letGo = std::thread([this] {
            // A minute at most, so that a fault cannot hang the test.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (!(go && threadState(app) == 'S') && std::chrono::steady_clock::now() < deadline) {
                usleep(1000); // poll: the application's state, under a deadline
            }
            released = true;
            XUngrabServer(other.dpy);
            XSync(other.dpy, False);
        });
    }
    ~ServerHold()
    {
        go = true;
        letGo.join();
    }
};

// The whole window in one colour (identity matrices: the rectangle covers
// the clip volume).  No request of its own reaches the server.
void fillWindow(float r, float g, float b)
{
    glColor3f(r, g, b);
    glRectf(-1.0f, -1.0f, 1.0f, 1.0f);
}

} // namespace

// An image is put while the server is held, and drawn into right away: the
// image just shown (drawing into the front buffer after a swap, or after a
// single-buffered glFlush), or the back image after a second swap.  Whatever
// writes the image first waits until the server has taken the put, so the
// window shows the earlier frame whole, and the new drawing only when its
// own image is put.  With shared memory the swap itself does not wait.
TEST(XimgBackEnd, AnImageIsWrittenOnlyAfterTheServerHasTakenItsPut)
{
    int opcode, event, error;
    const bool shm = [&] {
        DisplayPtr probe;
        return XQueryExtension(probe.dpy, "MIT-SHM", &opcode, &event, &error) != 0;
    }();
    enum Case { kFrontAfterSwap, kSingleBufferedFlush, kBackAfterTwoSwaps };
    for (Case c : {kFrontAfterSwap, kSingleBufferedFlush, kBackAfterTwoSwaps}) {
        SCOPED_TRACE(c);
        Session s(64, 48, 0, 24, TrueColor, c == kSingleBufferedFlush ? 0 : 1);
        glDrawBuffer(c == kSingleBufferedFlush ? GL_FRONT : GL_BACK);
        fillWindow(0, 1, 0);
        glFinish();
        {
            ServerHold hold;
            fillWindow(1, 0, 0);
            if (c == kSingleBufferedFlush) {
                hold.go = true;
                glFlush();
            } else {
                if (!shm) {
                    hold.go = true;
                }
                glXSwapBuffers(s.d.dpy, s.win);
                if (shm) {
                    EXPECT_FALSE(hold.released) << "the swap waited for the server";
                    hold.go = true;
                }
            }
            if (c == kFrontAfterSwap) {
                glDrawBuffer(GL_FRONT);
            }
            if (c == kBackAfterTwoSwaps) {
                fillWindow(0, 1, 0);
                glXSwapBuffers(s.d.dpy, s.win); // the red image becomes the back one
            }
            fillWindow(0, 0, 1);
            EXPECT_TRUE(hold.released) << "the image was written before the server had taken it";
        }
        Pixels shown = readWindow(s.d.dpy, s.win);
        EXPECT_EQ(countOther(shown, c == kBackAfterTwoSwaps ? 0x00FF00 : 0xFF0000), 0);
        if (c == kBackAfterTwoSwaps) {
            glXSwapBuffers(s.d.dpy, s.win);
        } else {
            glFlush();
        }
        EXPECT_EQ(countOther(readWindow(s.d.dpy, s.win), 0x0000FF), 0);
    }
}

// In steady state glClear sends no request at all, after a swap too; once
// the client has read the window's ConfigureNotify (which the back end
// selects) the next clear reads the window's size (a request of its own),
// resizes, and leaves the errors of the application's earlier requests to
// the application's own handler.
TEST(XimgBackEnd, ClearSendsNoRequestInSteadyState)
{
    Session s(60, 40);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    unsigned long before = NextRequest(s.d.dpy);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(NextRequest(s.d.dpy) - before, 0ul);
    glXSwapBuffers(s.d.dpy, s.win);
    XSync(s.d.dpy, False);
    before = NextRequest(s.d.dpy);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(NextRequest(s.d.dpy) - before, 0ul) << "after a swap";

    XResizeWindow(s.d.dpy, s.win, 30, 70);
    XSync(s.d.dpy, False); // the application's event loop reads the connection
    int (*old)(Display *, XErrorEvent *) = XSetErrorHandler(countingHandler);
    earlierErrors = 0;
    XUnmapWindow(s.d.dpy, s.win + 1000); // no such window: BadWindow, not waited for
    before = NextRequest(s.d.dpy);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_GT(NextRequest(s.d.dpy) - before, 1ul) << "the size is read";
    XSync(s.d.dpy, False);
    XSetErrorHandler(old);
    EXPECT_EQ(earlierErrors, 1);
    EXPECT_EQ(earlierErrorCode, BadWindow);
    EXPECT_EQ(s.gc()->front.header.width, 30);
    EXPECT_EQ(s.gc()->front.header.height, 70);
    glXSwapBuffers(s.d.dpy, s.win);
    Pixels px = readWindow(s.d.dpy, s.win);
    ASSERT_EQ(px.w, 30);
    ASSERT_EQ(px.h, 70);
    EXPECT_EQ(countOther(px, 0x0000FF), 0);
}

// The error traps of a make-current on a new window, its first clear and
// swap (stamp, graphics context, attributes, shared segments) catch their
// own requests' errors only: an error of a request the application sent
// before, not yet waited for, reaches the application's handler once.
TEST(XimgBackEnd, TrapsLeaveEarlierErrorsToTheApplication)
{
    Session s(60, 40);
    Window other = makeWindow(s.d.dpy, s.vi, 50, 30, true);
    int (*old)(Display *, XErrorEvent *) = XSetErrorHandler(countingHandler);
    earlierErrors = 0;
    XUnmapWindow(s.d.dpy, s.win + 1000); // no such window: BadWindow, not waited for
    EXPECT_TRUE(glXMakeCurrent(s.d.dpy, other, s.ctx));
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glXSwapBuffers(s.d.dpy, other);
    XSync(s.d.dpy, False);
    XSetErrorHandler(old);
    EXPECT_EQ(earlierErrors, 1);
    EXPECT_EQ(earlierErrorCode, BadWindow);
    Pixels px = readWindow(s.d.dpy, other);
    ASSERT_EQ(px.w, 50);
    ASSERT_EQ(px.h, 30);
    EXPECT_EQ(countOther(px, 0x00FF00), 0);
    EXPECT_TRUE(glXMakeCurrent(s.d.dpy, s.win, s.ctx));
    XDestroyWindow(s.d.dpy, other);
    XSync(s.d.dpy, False);

    // Both kinds of trap on their own: the earlier error goes on, the
    // trapped one is returned.
    for (bool replyTrap : {false, true}) {
        SCOPED_TRACE(replyTrap ? "reply trap" : "error trap");
        old = XSetErrorHandler(countingHandler);
        earlierErrors = 0;
        XUnmapWindow(s.d.dpy, s.win + 1000);
        replyTrap ? __glXBeginReplyTrap(s.d.dpy) : __glXBeginErrorTrap(s.d.dpy);
        XMapWindow(s.d.dpy, s.win + 1001);
        if (replyTrap) {
            XSync(s.d.dpy, False);
        }
        const int trapped = replyTrap ? __glXEndReplyTrap(s.d.dpy) : __glXEndErrorTrap(s.d.dpy);
        XSync(s.d.dpy, False);
        XSetErrorHandler(old);
        EXPECT_EQ(trapped, BadWindow);
        EXPECT_EQ(earlierErrors, 1);
    }
}

// A make-current of the context already current on the window (as toolkits
// do before every frame) sends nothing and waits for nothing; a resize that
// the client has read still reaches the next clear.
TEST(XimgBackEnd, MakeCurrentOfTheCurrentWindowSendsNothing)
{
    Session s(60, 40);
    glClear(GL_COLOR_BUFFER_BIT);
    glXSwapBuffers(s.d.dpy, s.win);
    XSync(s.d.dpy, False);
    const unsigned long before = NextRequest(s.d.dpy);
    EXPECT_TRUE(glXMakeCurrent(s.d.dpy, s.win, s.ctx));
    EXPECT_EQ(NextRequest(s.d.dpy) - before, 0ul);
    XResizeWindow(s.d.dpy, s.win, 50, 30);
    XSync(s.d.dpy, False);
    EXPECT_TRUE(glXMakeCurrent(s.d.dpy, s.win, s.ctx));
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glXSwapBuffers(s.d.dpy, s.win);
    Pixels px = readWindow(s.d.dpy, s.win);
    ASSERT_EQ(px.w, 50);
    EXPECT_EQ(countOther(px, 0x0000FF), 0);
}

// A frame as a toolkit draws it (the context made current again, the same
// viewport, a clear, a triangle, a swap) waits for the server at most once
// in steady state, for the put of the image through XPutImage; everything
// before the swap waits for nothing (through shared memory the swap waits
// only while the server has not yet taken the image to be drawn next,
// which depends on the server's pace).  The same when the application has
// replaced its selection of the window's events with its own.
TEST(XimgBackEnd, AFrameWaitsForTheServerAtMostOnce)
{
    using Case = std::pair<GLboolean, bool>; // shared memory, the application's own selection
    for (auto [shm, ownSelection] :
         {Case{GL_TRUE, false}, Case{GL_FALSE, false}, Case{GL_TRUE, true}, Case{GL_FALSE, true}}) {
        SCOPED_TRACE(testing::Message() << int(shm) << (ownSelection ? ", the application's own selection" : ""));
        __glXimgUseSharedMemory(shm);
        Session s(80, 60);
        if (ownSelection) {
            XSelectInput(s.d.dpy, s.win, ExposureMask | KeyPressMask);
        }
        unsigned long beforeSwaps = 0;
        auto frame = [&](int i) {
            const unsigned long before = repliesAwaited;
            EXPECT_TRUE(glXMakeCurrent(s.d.dpy, s.win, s.ctx));
            glViewport(0, 0, 80, 60);
            glClearColor(0, 0, 1, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glBegin(GL_TRIANGLES);
            glColor3f(1, float(i % 2), 0);
            glVertex2f(-1, -1);
            glVertex2f(1, -1);
            glVertex2f(0, 1);
            glEnd();
            beforeSwaps += repliesAwaited - before;
            glXSwapBuffers(s.d.dpy, s.win);
        };
        for (int i = 0; i < 3; i++) {
            frame(i);
        }
        XSync(s.d.dpy, False);
        const int frames = 20;
        const unsigned long before = repliesAwaited;
        beforeSwaps = 0;
        for (int i = 0; i < frames; i++) {
            frame(i);
        }
        const unsigned long waits = repliesAwaited - before;
        EXPECT_EQ(beforeSwaps, 0ul);
        if (!shm) {
            EXPECT_LE(waits, unsigned(frames)) << waits << " waits";
        }
        EXPECT_GT(repliesAwaited, 0ul) << "the count sees Xlib's waits";
        Pixels px = readWindow(s.d.dpy, s.win);
        EXPECT_EQ(px.at(0, 0), 0x0000FFul);
    }
    __glXimgUseSharedMemory(GL_TRUE);
}

// Each of the moments when the window can have changed makes the next
// clear read its size again: a new glViewport, a make-current on another
// window and back, a ConfigureNotify of the window read by the client (the
// back end selects them; the event stays there for the application), or one
// the application selected itself waiting in the queue. Before any of them,
// a clear sends nothing and keeps the old size.
TEST(XimgBackEnd, ClearNoticesAResizeAtEachRecheck)
{
    enum Trigger { kViewport, kMakeCurrent, kEventRead, kQueued };
    for (Trigger t : {kViewport, kMakeCurrent, kEventRead, kQueued}) {
        SCOPED_TRACE(int(t));
        Session s(60, 40);
        Window other = makeWindow(s.d.dpy, s.vi, 20, 20, true);
        if (t == kQueued) {
            XSelectInput(s.d.dpy, s.win, StructureNotifyMask);
        }
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glXSwapBuffers(s.d.dpy, s.win);
        XResizeWindow(s.d.dpy, s.win, 50, 20); // not yet sent
        const unsigned long before = NextRequest(s.d.dpy);
        glClear(GL_COLOR_BUFFER_BIT); // nothing says the window changed yet
        EXPECT_EQ(s.gc()->front.header.width, 60);
        EXPECT_EQ(NextRequest(s.d.dpy), before);
        switch (t) {
        case kViewport: glViewport(0, 0, 50, 20); break;
        case kMakeCurrent:
            glXMakeCurrent(s.d.dpy, other, s.ctx);
            glXMakeCurrent(s.d.dpy, s.win, s.ctx);
            break;
        case kEventRead:
        case kQueued: XSync(s.d.dpy, False); break;
        }
        glClear(GL_COLOR_BUFFER_BIT);
        EXPECT_EQ(s.gc()->front.header.width, 50);
        EXPECT_EQ(s.gc()->front.header.height, 20);
        XEvent ev;
        EXPECT_TRUE(XCheckTypedWindowEvent(s.d.dpy, s.win, ConfigureNotify, &ev));
        XDestroyWindow(s.d.dpy, other);
    }
}

// A window resized between two frames by another client (a window manager),
// with no GL call in between: once the application has read its events,
// the next frame fills the whole new size.  The same for a window whose
// application replaced the back end's selection of its events afterwards:
// it is taken up again at the next make-current.
TEST(XimgBackEnd, AResizeBetweenFramesReachesTheNextFrame)
{
    for (bool replaced : {false, true}) {
        SCOPED_TRACE(replaced);
        Session s(60, 40);
        DisplayPtr wm;
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glXSwapBuffers(s.d.dpy, s.win);
        if (replaced) {
            XSelectInput(s.d.dpy, s.win, ExposureMask);
            Window other = makeWindow(s.d.dpy, s.vi, 20, 20, true);
            glXMakeCurrent(s.d.dpy, other, s.ctx);
            glXMakeCurrent(s.d.dpy, s.win, s.ctx);
            XDestroyWindow(s.d.dpy, other);
        }
        for (int size : {90, 30}) {
            XResizeWindow(wm.dpy, s.win, unsigned(size), unsigned(size + 10));
            XSync(wm.dpy, False);
            XSync(s.d.dpy, False); // the application's event loop
            glClearColor(0, 0, 1, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            glXSwapBuffers(s.d.dpy, s.win);
            Pixels px = readWindow(s.d.dpy, s.win);
            ASSERT_EQ(px.w, size);
            ASSERT_EQ(px.h, size + 10);
            EXPECT_EQ(countOther(px, 0x0000FF), 0);
        }
    }
}

namespace {

// A frame as a toolkit draws it: the context made current, a clear in
// `colour` (0xRRGGBB), a swap.
void clearFrame(const Session &s, Window win, unsigned long colour)
{
    EXPECT_TRUE(glXMakeCurrent(s.d.dpy, win, s.ctx));
    glClearColor(float((colour >> 16) & 255) / 255.0f, float((colour >> 8) & 255) / 255.0f,
                 float(colour & 255) / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glXSwapBuffers(s.d.dpy, win);
}

// Whether the whole window, at w x h, shows the colour.
bool showsAll(Display *dpy, Window win, int w, int h, unsigned long colour)
{
    const Pixels px = readWindow(dpy, win);
    return px.w == w && px.h == h && countOther(px, colour) == 0;
}

} // namespace

// The application selects its own events on the window after the first
// frame (XSelectInput replaces the whole of this client's selection, the
// back end's part too); the window then grows, by the application's own
// request or another client's.  The frames that follow fill the new size:
// the back end learns of it without asking the server, as soon as the
// server has told it (a frame begun before that may still have the old
// size), and keeps it.
TEST(XimgBackEnd, AResizeAfterTheApplicationsOwnSelectionReachesTheFrames)
{
    for (bool byAnother : {false, true}) {
        SCOPED_TRACE(byAnother ? "resized by another client" : "resized by the application");
        Session s(64, 64);
        DisplayPtr other;
        clearFrame(s, s.win, 0xFF0000);
        XSelectInput(s.d.dpy, s.win, ExposureMask);
        XSync(s.d.dpy, False);
        Display *by = byAnother ? other.dpy : s.d.dpy;
        XResizeWindow(by, s.win, 160, 120);
        XSync(by, False);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        int frames = 0;
        bool whole = false;
        while (!whole && std::chrono::steady_clock::now() < deadline) {
            const unsigned long colour = frames++ % 2 ? 0x00FF00 : 0x0000FF;
            clearFrame(s, s.win, colour);
            whole = showsAll(s.d.dpy, s.win, 160, 120, colour);
        }
        ASSERT_TRUE(whole) << frames << " frames at the old size";
        for (unsigned long colour : {0xFFFF00ul, 0x00FFFFul}) {
            clearFrame(s, s.win, colour);
            EXPECT_TRUE(showsAll(s.d.dpy, s.win, 160, 120, colour)) << std::hex << colour;
        }
        EXPECT_EQ(s.gc()->front.header.width, 160);
        EXPECT_EQ(s.gc()->front.header.height, 120);
    }
}

// Another client (a window manager) resizes the window; the application
// has not read the ConfigureNotify yet, which is still in its connection's
// socket when the next frame begins: that frame already has the new size,
// growing and shrinking.
TEST(XimgBackEnd, TheFirstFrameAfterAnotherClientsResizeHasTheNewSize)
{
    Session s(60, 40);
    DisplayPtr wm;
    clearFrame(s, s.win, 0xFF0000);
    const struct {
        int w, h;
        unsigned long colour;
    } sizes[] = {{90, 100, 0x0000FF}, {30, 20, 0x00FF00}, {200, 150, 0xFFFF00}, {200, 40, 0x00FFFF}};
    for (const auto &size : sizes) {
        SCOPED_TRACE(testing::Message() << size.w << "x" << size.h);
        // The application has handled every event so far.
        XSync(s.d.dpy, False);
        while (XQLength(s.d.dpy) > 0) {
            XEvent ev;
            XNextEvent(s.d.dpy, &ev);
        }
        XResizeWindow(wm.dpy, s.win, unsigned(size.w), unsigned(size.h));
        XSync(wm.dpy, False);
        pollfd fd{ConnectionNumber(s.d.dpy), POLLIN, 0};
        ASSERT_EQ(poll(&fd, 1, 20000), 1) << "no event came";
        ASSERT_EQ(XQLength(s.d.dpy), 0);
        clearFrame(s, s.win, size.colour);
        EXPECT_TRUE(showsAll(s.d.dpy, s.win, size.w, size.h, size.colour));
    }
}

namespace {

// The id a window made by makeWindowWithId is given.
XID idToReuse = 0;

// A mapped w x h window of the visual under a given id (the server takes
// any unused id of the client's range: the id of a window the client has
// destroyed, say).
Window makeWindowWithId(Display *dpy, const XVisualInfo &vi, XID id, int w, int h)
{
    XSetWindowAttributes attrs{};
    attrs.colormap = XCreateColormap(dpy, RootWindow(dpy, vi.screen), vi.visual, AllocNone);
    attrs.border_pixel = 0;
    attrs.background_pixel = 0;
    attrs.override_redirect = True;
    auto *priv = reinterpret_cast<_XPrivDisplay>(dpy);
    XID (*const alloc)(struct _XDisplay *) = priv->resource_alloc;
    idToReuse = id;
    priv->resource_alloc = [](struct _XDisplay *) { return idToReuse; };
    const unsigned long mask = CWColormap | CWBorderPixel | CWBackPixel | CWOverrideRedirect;
    const Window win = XCreateWindow(dpy, RootWindow(dpy, vi.screen), 100, 100, unsigned(w), unsigned(h), 0, vi.depth,
                                     InputOutput, vi.visual, mask, &attrs);
    priv->resource_alloc = alloc;
    XMapWindow(dpy, win);
    return win;
}

} // namespace

// The window of the current context is destroyed and a new window of
// another size takes its id; glXMakeCurrent of that id and the same context
// sets the context up on the new window (the id no longer names the window
// the context was current on), whether the application read the old
// window's end before it created the new one or after.
TEST(XimgBackEnd, MakeCurrentOnAReusedIdTakesTheNewWindow)
{
    for (bool readBetween : {true, false}) {
        SCOPED_TRACE(readBetween ? "destruction read before the new window" : "read after");
        Session s(64, 64);
        clearFrame(s, s.win, 0xFF0000);
        const Window old = s.win;
        XDestroyWindow(s.d.dpy, old);
        if (readBetween) {
            XSync(s.d.dpy, False);
        }
        s.win = makeWindowWithId(s.d.dpy, s.vi, old, 150, 110);
        XSync(s.d.dpy, False); // the application's event loop reads the connection
        ASSERT_EQ(s.win, old);
        clearFrame(s, s.win, 0x0000FF);
        EXPECT_EQ(s.gc()->front.header.width, 150);
        EXPECT_EQ(s.gc()->front.header.height, 110);
        EXPECT_TRUE(showsAll(s.d.dpy, s.win, 150, 110, 0x0000FF));
        // From then on the context is current there as on any window.
        const unsigned long before = NextRequest(s.d.dpy);
        EXPECT_TRUE(glXMakeCurrent(s.d.dpy, s.win, s.ctx));
        EXPECT_EQ(NextRequest(s.d.dpy) - before, 0ul);
    }
}

// A window that the application destroys mid-frame: the swap, flush and
// finish that follow draw nothing and the program goes on. No X error
// reaches the application's handler (nor Xlib's default one, which would end
// the program).
TEST(XimgBackEnd, SwapFlushAndFinishToADestroyedWindowGoOn)
{
    for (int doubleBuffer : {1, 0}) {
        SCOPED_TRACE(doubleBuffer ? "double-buffered" : "single-buffered");
        Session s(40, 30, 0, 24, TrueColor, doubleBuffer);
        Window gone = makeWindow(s.d.dpy, s.vi, 40, 30, true);
        ASSERT_TRUE(glXMakeCurrent(s.d.dpy, gone, s.ctx));
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        XDestroyWindow(s.d.dpy, gone);
        XSync(s.d.dpy, False);

        int (*old)(Display *, XErrorEvent *) = XSetErrorHandler(countingHandler);
        earlierErrors = 0;
        glXSwapBuffers(s.d.dpy, gone);
        glClear(GL_COLOR_BUFFER_BIT);
        glFlush();
        glClear(GL_COLOR_BUFFER_BIT);
        glFinish();
        XSync(s.d.dpy, False);
        XSetErrorHandler(old);
        EXPECT_EQ(earlierErrors, 0) << "X error " << int(earlierErrorCode);

        // The context still draws on a live window.
        ASSERT_TRUE(glXMakeCurrent(s.d.dpy, s.win, s.ctx));
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glXSwapBuffers(s.d.dpy, s.win);
        glFinish();
        EXPECT_EQ(countOther(readWindow(s.d.dpy, s.win), 0x0000FF), 0);
    }
}

TEST(XimgBackEnd, SingleBufferedFlushFinishAndFrontAndBack)
{
    Session s(50, 40, 0, 24, TrueColor, /*doubleBuffer=*/0);
    __glRenderContext *gc = s.gc();
    ASSERT_FALSE(gc->modes.doubleBufferMode);
    glDrawBuffer(GL_FRONT_AND_BACK);
    // One destination: the front buffer's own store, nothing of the back.
    EXPECT_EQ(reinterpret_cast<void *>(gc->procs.storeFragment), reinterpret_cast<void *>(gc->front.store));
    glClearColor(1, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(countOther(readWindow(s.d.dpy, s.win), 0), 0); // not sent yet
    glFlush();
    EXPECT_EQ(countOther(readWindow(s.d.dpy, s.win), 0xFFFF00), 0);
    glClearColor(0, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
    EXPECT_EQ(countOther(readWindow(s.d.dpy, s.win), 0x00FFFF), 0);
}

TEST(XimgBackEnd, StoreFetchAndSpansInRgba24)
{
    Session s(64, 32);
    __glRenderContext *gc = s.gc();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    ASSERT_EQ(gc->drawBuffer, gc->backBuffer);

    // One fragment through the store picker's choice.
    __glFragment f{};
    f.x = 5;
    f.y = 7;
    f.color = {255.0f, 128.0f, 1.0f, 77.0f};
    gc->procs.storeFragment(gc->drawBuffer, &f);
    __glColor got{-1, -1, -1, -1};
    gc->drawBuffer->fetch(gc->drawBuffer, 5, 7, &got);
    EXPECT_EQ(got.r, 255.0f);
    EXPECT_EQ(got.g, 128.0f);
    EXPECT_EQ(got.b, 1.0f);
    EXPECT_EQ(got.a, 77.0f); // the software alpha plane

    // A smooth span entering left of the scissor box.
    glScissor(10, 0, 20, 32);
    glEnable(GL_SCISSOR_TEST);
    __glShade sh{};
    sh.smooth = GL_TRUE;
    sh.drdx = 10.0f;
    __glFragment first{};
    first.x = 5;
    first.y = 3;
    first.color = {0.0f, 0.0f, 200.0f, 255.0f};
    gc->procs.spanEntry(gc->drawBuffer, &first, &sh, 40);
    EXPECT_EQ(first.x, 5);
    EXPECT_EQ(first.color.r, 0.0f);

    // Colour writes with red masked off keep the stored red.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_FALSE, GL_TRUE, GL_TRUE, GL_TRUE);
    f.x = 6;
    f.color = {200.0f, 50.0f, 60.0f, 255.0f};
    gc->procs.storeFragment(gc->drawBuffer, &f);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    glXSwapBuffers(s.d.dpy, s.win);
    Pixels px = readWindow(s.d.dpy, s.win);
    EXPECT_EQ(px.at(5, 31 - 7), 0xFF8001ul);
    EXPECT_EQ(px.at(6, 31 - 7), 0x00323Cul);
    EXPECT_EQ(px.at(9, 31 - 3), 0ul);         // left of the box
    EXPECT_EQ(px.at(10, 31 - 3), 0x3200C8ul); // 5 pixels in: red 50
    EXPECT_EQ(px.at(20, 31 - 3), 0x9600C8ul); // red 150
    EXPECT_EQ(px.at(29, 31 - 3), 0xF000C8ul); // red 240, the last pixel inside
    EXPECT_EQ(px.at(30, 31 - 3), 0ul);
}

TEST(XimgBackEnd, StorePickerChoosesByTestsAndDrawBuffer)
{
    Session s(16, 16);
    __glRenderContext *gc = s.gc();
    auto addr = [](auto p) { return reinterpret_cast<void *>(p); };
    glDrawBuffer(GL_BACK);
    EXPECT_EQ(addr(gc->procs.storeFragment), addr(gc->back.store));
    glDrawBuffer(GL_FRONT_AND_BACK);
    EXPECT_EQ(addr(gc->procs.storeFragment), addr(__glStoreFrontAndBack));
    // No colour buffer: the no-colour column.
    glDrawBuffer(GL_NONE);
    EXPECT_EQ(addr(gc->procs.storeFragment), addr(__glStoreNothing));

    // Both buffers receive a fragment stored with GL_FRONT_AND_BACK.
    glDrawBuffer(GL_FRONT_AND_BACK);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    __glFragment f{};
    f.x = 2;
    f.y = 3;
    f.color = {10.0f, 20.0f, 30.0f, 255.0f};
    gc->procs.storeFragment(gc->drawBuffer, &f);
    __glColor front{}, back{};
    gc->front.fetch(&gc->front, 2, 3, &front);
    gc->back.fetch(&gc->back, 2, 3, &back);
    EXPECT_EQ(front.g, 20.0f);
    EXPECT_EQ(back.b, 30.0f);
}

TEST(XimgBackEnd, DepthClearFillsTheClipBox)
{
    Session s(30, 20);
    __glRenderContext *gc = s.gc();
    ASSERT_TRUE(gc->modes.haveDepthBuffer);
    ASSERT_NE(gc->depthBuffer.header.base, nullptr);
    glClear(GL_DEPTH_BUFFER_BIT);
    const GLuint *z = static_cast<const GLuint *>(gc->depthBuffer.header.base);
    int wrong = 0;
    for (int i = 0; i < 30 * 20; i++) {
        wrong += z[i] != 0xFFFFF708u;
    }
    EXPECT_EQ(wrong, 0);
    gc->state.depth.clear = 0.5; // as glClearDepth(0.5) keeps it
    glScissor(1, 2, 3, 4);
    glEnable(GL_SCISSOR_TEST);
    glClear(GL_DEPTH_BUFFER_BIT);
    EXPECT_EQ(z[2 * 30 + 1], 0x7FFFFB84u);
    EXPECT_EQ(z[5 * 30 + 3], 0x7FFFFB84u);
    EXPECT_EQ(z[6 * 30 + 3], 0xFFFFF708u);
    EXPECT_EQ(z[2 * 30 + 4], 0xFFFFF708u);
}

// Clears of the alpha plane that cover whole rows (all of them or some,
// odd widths, dithered or not) leave the bytes that clears of the same rows
// in two pieces (the first column, then the rest) leave.
TEST(XimgBackEnd, AlphaClearOfWholeRowsMatchesClearsOfTheirPieces)
{
    struct Case {
        int w, h;
        float alpha;
        bool dither;
        int y0, rows; // the scissor box's rows; rows 0: no scissor box
    } cases[] = {{37, 13, 0.5f, false, 0, 0}, {40, 30, 1.0f, false, 0, 0}, {33, 7, 0.25f, true, 0, 0},
                 {64, 3, 0.0f, false, 0, 0},  {35, 11, 0.7f, false, 2, 5}, {41, 9, 0.3f, true, 0, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " alpha " << c.alpha << " rows " << c.rows);
        Session s(c.w, c.h, 0, 24, TrueColor, 1, 8);
        __glRenderContext *gc = s.gc();
        const __glColorBuffer *cfb = gc->drawBuffer;
        ASSERT_NE(cfb->alphaHeader.base, nullptr);
        (c.dither ? glEnable : glDisable)(GL_DITHER);
        const int y0 = c.rows ? c.y0 : 0, rows = c.rows ? c.rows : c.h;
        const auto plane = [&] {
            const auto *a = static_cast<const unsigned char *>(cfb->alphaHeader.base);
            std::vector<unsigned char> bytes;
            for (int y = 0; y < c.h; y++) {
                const unsigned char *row = a + size_t(y) * size_t(cfb->alphaHeader.outerWidth);
                bytes.insert(bytes.end(), row, row + c.w);
            }
            return bytes;
        };
        const auto clearBox = [&](int x, int y, int w, int h, float alpha) {
            glScissor(x, y, w, h);
            glEnable(GL_SCISSOR_TEST);
            glClearColor(0.1f, 0.2f, 0.3f, alpha);
            glClear(GL_COLOR_BUFFER_BIT);
            glDisable(GL_SCISSOR_TEST);
        };
        clearBox(0, 0, c.w, c.h, 0.9f);
        clearBox(0, y0, 1, rows, c.alpha);
        clearBox(1, y0, c.w - 1, rows, c.alpha);
        const std::vector<unsigned char> pieces = plane();
        clearBox(0, 0, c.w, c.h, 0.9f);
        if (c.rows) {
            clearBox(0, y0, c.w, rows, c.alpha);
        } else {
            glClearColor(0.1f, 0.2f, 0.3f, c.alpha);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        EXPECT_EQ(plane(), pieces);
    }
}

TEST(XimgBackEnd, EightBitTrueColorStoresWithTheVisualsMasks)
{
    Session s(16, 8, 1, 8, TrueColor);
    const XVisualInfo &vi = s.vi;
    __glRenderContext *gc = s.gc();
    const __glXRenderContext *x = s.ctx;
    EXPECT_EQ(gc->front.redMax, (1 << x->redBits) - 1);
    EXPECT_EQ((((1ul << x->redBits) - 1) << x->redShift), vi.red_mask);
    EXPECT_EQ((((1ul << x->greenBits) - 1) << x->greenShift), vi.green_mask);
    EXPECT_EQ((((1ul << x->blueBits) - 1) << x->blueShift), vi.blue_mask);
    glDisable(GL_DITHER);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    __glFragment f{};
    f.x = 1;
    f.y = 1;
    f.color = {GLfloat(gc->front.redMax), 0.0f, GLfloat(gc->front.blueMax), 255.0f};
    gc->procs.storeFragment(gc->drawBuffer, &f);
    glXSwapBuffers(s.d.dpy, s.win);
    Pixels px = readWindow(s.d.dpy, s.win);
    EXPECT_EQ(px.at(1, 8 - 1 - 1), vi.red_mask | vi.blue_mask);
    EXPECT_EQ(px.at(0, 0), 0ul);
}

TEST(XimgBackEnd, VisualShiftsOfSixteenBitMasksDoNotOverlap)
{
    Visual v{};
    v.red_mask = 0xF800;
    v.green_mask = 0x07E0;
    v.blue_mask = 0x001F;
    __glXimgDrawable layout{};
    __glXimgGetVisualShifts(nullptr, &v, &layout);
    EXPECT_EQ(layout.redShift, 11);
    EXPECT_EQ(layout.greenShift, 5);
    EXPECT_EQ(layout.blueShift, 0);
    EXPECT_EQ(layout.redBits, 5);
    EXPECT_EQ(layout.greenBits, 6);
    EXPECT_EQ(layout.blueBits, 5);
    EXPECT_EQ(layout.colorBits, 0xFFFFu);
    Visual none{};
    __glXimgGetVisualShifts(nullptr, &none, &layout);
    EXPECT_EQ(layout.redShift, 24);
    EXPECT_EQ(layout.redBits, 0);
}

TEST(XimgBackEnd, DitheredClearsOfTheEightBitVisuals)
{
    struct Case {
        const char *mode;
        const char *hint;
        const char *expected;
    } cases[] = {
        {"rgb", nullptr, "pattern: 3 4 3 4 / 4 3 4 3 / 3 4 3 4 / 4 3 4 3\nrepeats: yes\n"},
        {"rgb", "KRV_OGL_HINT=NO_DITHER_CLEAR", "pattern: 4 4 4 4 / 4 4 4 4 / 4 4 4 4 / 4 4 4 4\nrepeats: yes\n"},
        {"ci", nullptr, "pattern: 2 3 2 3 / 3 2 3 2 / 2 3 2 3 / 3 2 3 2\nrepeats: yes\n"},
        {"ci", "KRV_OGL_HINT=NO_DITHER_CLEAR", "pattern: 3 3 3 3 / 3 3 3 3 / 3 3 3 3 / 3 3 3 3\nrepeats: yes\n"},
    };
    for (const Case &c : cases) {
        std::vector<std::string> env;
        if (c.hint) {
            env.emplace_back(c.hint);
        }
        EXPECT_EQ(runProgram({XIMAGE_CLEAR_PROGRAM, c.mode}, env), c.expected)
            << c.mode << " " << (c.hint ? c.hint : "");
    }
}

TEST(XimgBackEnd, ProbeReportsTheUndefinedFrameStore)
{
    std::string out = runProgram({XIMAGE_CLEAR_PROGRAM, "rgb"}, {"KRV_OGL_DEBUG=FBIO"});
    EXPECT_NE(out.find("KRV OpenGL Debug FBIO: found 1152x1152x1 byte UNDEFINED framestore.\n"), std::string::npos)
        << out;
    EXPECT_NE(out.find("done.\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("front buffer @"), std::string::npos) << out;
}

TEST(XimgBackEnd, ProbeFallsBackForAnUnusableDevice)
{
    // /dev/null opens but answers no frame-buffer request.
    __glFrameStore *fs = __glFrameStoreInit("/dev/null", GL_FALSE);
    ASSERT_NE(fs, nullptr);
    EXPECT_EQ(fs->type, __GL_FS_NONE);
    EXPECT_FALSE(fs->direct);
    EXPECT_EQ(fs->fd, -1);
    EXPECT_EQ(fs->width, 1152);
    EXPECT_EQ(fs->height, 1152);
    EXPECT_EQ(fs->bytesPerPixel, 1);
    EXPECT_STREQ(fs->deviceName, "/dev/null");
    EXPECT_NE(fs->backEndPrivate, nullptr);
    std::free(fs->backEndPrivate);
    std::free(fs);

    __glFrameStore *x = __glFrameStoreInit("/dev/null", GL_TRUE);
    EXPECT_EQ(x->deviceName[0], '\0'); // never opened, name not copied
    EXPECT_EQ(x->type, __GL_FS_NONE);
    std::free(x->backEndPrivate);
    std::free(x);
    EXPECT_STREQ(__glFrameStoreTypeName(3), "CG6_DB");
    EXPECT_STREQ(__glFrameStoreTypeName(7), "UNDEFINED");
}

// The twins compiled for AVX2 run where the processor has AVX2, BMI1 and
// BMI2, unless GLIMMORA_GL_BASELINE asks for the baseline code (the GL X
// tests run once each way).
TEST(GLXimageWideCode, ChosenByTheProcessorUnlessTheBaselineIsAskedFor)
{
    const char *asked = std::getenv("GLIMMORA_GL_BASELINE");
    const bool baseline = asked && *asked && std::strcmp(asked, "0") != 0;
    bool processorHasIt = false;
#if defined(__x86_64__)
    __builtin_cpu_init();
    processorHasIt = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
#endif
    EXPECT_EQ(__glWideStores, processorHasIt && !baseline) << (baseline ? "baseline asked for" : "");
    std::printf("running the %s code\n", __glWideStores ? "AVX2" : "baseline");
}
