// The GLX client interface and the device context layer on the private X
// server (24-bit screen 0, 8-bit screen 1).
#include <gtest/gtest.h>

#include <GL/glx.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "XTestWindow.h"
#include "dlist.h"
#include "glxconfig.h"
#include "glxcontext.h"

#include "Sanitizers.h"

#if defined(GLIMMORA_ASAN)
extern "C" size_t __sanitizer_get_current_allocated_bytes(void);
#endif

namespace {

using namespace xtest;

std::string lineFor(const std::string &report, const char *prefix)
{
    size_t at = report.find(prefix);
    if (at == std::string::npos) {
        return "";
    }
    return report.substr(at, report.find('\n', at) - at);
}

char hexId[32];
const char *visualPrefix(int screen, VisualID id)
{
    std::snprintf(hexId, sizeof hexId, "screen %d visual 0x%lx ", screen, id);
    return hexId;
}

// Clears the window blue through a new context of the visual (direct as
// asked), and returns the pixel the window then shows at (x, y); the
// context is released and destroyed again.
unsigned long clearBlue(Display *dpy, Window w, XVisualInfo &vi, bool direct, int x, int y)
{
    GLXContext ctx = glXCreateContext(dpy, &vi, nullptr, direct ? True : False);
    if (!ctx || !glXMakeCurrent(dpy, w, ctx)) {
        return ~0ul;
    }
    glDrawBuffer(GL_FRONT);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
    XImage *im = XGetImage(dpy, w, x, y, 1, 1, AllPlanes, ZPixmap);
    const unsigned long pixel = im ? XGetPixel(im, 0, 0) : ~0ul;
    if (im) {
        XDestroyImage(im);
    }
    glXMakeCurrent(dpy, 0, nullptr);
    glXDestroyContext(dpy, ctx);
    return pixel;
}

} // namespace

TEST(GLXInfo, ReportsTheConfigurationOfEachVisual)
{
    DisplayPtr d;
    ASSERT_NE(d.dpy, nullptr);
    XVisualInfo tc24 = matchVisual(d.dpy, 0, 24, TrueColor);
    XVisualInfo pc8 = matchVisual(d.dpy, 1, 8, PseudoColor);
    XVisualInfo tc8 = matchVisual(d.dpy, 1, 8, TrueColor);

    std::string report = runProgram({KRV_GLXINFO_PATH});
    EXPECT_NE(lineFor(report, visualPrefix(0, tc24.visualid))
                  .find("TrueColor depth 24: rgba 1 buffer 24 rgba-sizes 8/8/8/8 depth 24 stencil 8 "
                        "accum 16/16/16/16 double 1"),
              std::string::npos)
        << report;
    EXPECT_NE(lineFor(report, visualPrefix(1, pc8.visualid)).find("rgba 0 buffer 8 "), std::string::npos) << report;
    EXPECT_NE(lineFor(report, visualPrefix(1, tc8.visualid)).find("rgba 1 buffer 8 rgba-sizes 3/3/2/"),
              std::string::npos)
        << report;

    std::string hinted = runProgram({KRV_GLXINFO_PATH}, {"KRV_OGL_HINT=NO_DOUBLE_BUFFER:NO_ALPHA_BUFFER"});
    int lines = 0;
    for (size_t at = 0; (at = hinted.find("screen ", at)) != std::string::npos; at++) {
        std::string line = hinted.substr(at, hinted.find('\n', at) - at);
        EXPECT_NE(line.find("double 0"), std::string::npos) << line;
        EXPECT_NE(line.find("rgba-sizes "), std::string::npos);
        size_t sizes = line.find("rgba-sizes ") + 11;
        std::string rgbaSizes = line.substr(sizes, line.find(' ', sizes) - sizes);
        EXPECT_EQ(rgbaSizes.substr(rgbaSizes.rfind('/')), "/0") << line;
        lines++;
    }
    EXPECT_EQ(lines, 3) << hinted;
}

TEST(GLXConfig, EdgeCases)
{
    DisplayPtr d;
    XVisualInfo dc24 = matchVisual(d.dpy, 0, 24, DirectColor);
    XVisualInfo tc24 = matchVisual(d.dpy, 0, 24, TrueColor);
    int value = -1;
    EXPECT_EQ(glXGetConfig(d.dpy, &dc24, GLX_USE_GL, &value), 0);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(glXGetConfig(d.dpy, &dc24, GLX_RGBA, &value), GLX_BAD_VISUAL);
    EXPECT_EQ(glXGetConfig(d.dpy, &tc24, 18, &value), GLX_BAD_ATTRIBUTE);
    XVisualInfo bad = tc24;
    bad.screen = 7;
    EXPECT_EQ(glXGetConfig(d.dpy, &bad, GLX_RGBA, &value), GLX_BAD_SCREEN);
    int major = -1, minor = -1;
    EXPECT_TRUE(glXQueryVersion(d.dpy, &major, &minor));
    EXPECT_EQ(major, 0);
    EXPECT_EQ(minor, 0);
}

TEST(GLXChooseVisual, Requests)
{
    DisplayPtr d;
    XVisualInfo tc24 = matchVisual(d.dpy, 0, 24, TrueColor);
    XVisualInfo pc8 = matchVisual(d.dpy, 1, 8, PseudoColor);
    XVisualInfo tc8 = matchVisual(d.dpy, 1, 8, TrueColor);
    struct Case {
        int screen;
        std::vector<int> attribs;
        VisualID expected; // 0: no visual
    } cases[] = {
        {0, {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_DEPTH_SIZE, 16, 0}, tc24.visualid},
        {0, {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 8, 0}, tc24.visualid},
        {0, {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 9, 0}, 0},
        {0, {GLX_DOUBLEBUFFER, GLX_BUFFER_SIZE, 8, 0}, 0},
        {0, {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_LEVEL, 1, 0}, 0},
        {0, {GLX_RGBA, 999, 0}, 0},
        {1, {GLX_BUFFER_SIZE, 8, GLX_DOUBLEBUFFER, GLX_DEPTH_SIZE, 1, 0}, pc8.visualid}, // score below zero
        {1, {GLX_RGBA, GLX_USE_GL, GLX_STEREO, GLX_DOUBLEBUFFER, 0}, tc8.visualid},
        {1, {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_LEVEL, 0, GLX_RED_SIZE, 3, 0}, tc8.visualid},
        // The double-buffer flag is matched exactly: every configuration
        // here is double-buffered, so a request without it finds none.
        {0, {GLX_RGBA, GLX_DEPTH_SIZE, 16, 0}, 0},
        {1, {GLX_BUFFER_SIZE, 8, GLX_DEPTH_SIZE, 1, 0}, 0},
        {1, {GLX_RGBA, GLX_USE_GL, GLX_STEREO, 0}, 0},
    };
    for (Case &c : cases) {
        XVisualInfo *vi = glXChooseVisual(d.dpy, c.screen, c.attribs.data());
        if (c.expected == 0) {
            EXPECT_EQ(vi, nullptr);
        } else {
            ASSERT_NE(vi, nullptr) << "screen " << c.screen << " first attribute " << c.attribs[0];
            EXPECT_EQ(vi->visualid, c.expected);
            XFree(vi);
        }
    }
    // Configurations made single-buffered (as the NO_DOUBLE_BUFFER hint
    // makes them): now only a request without the flag finds one.
    std::vector<__glDDXVisualConfig> saved(__glDDXVisualConfigs, __glDDXVisualConfigs + __glXVisualConfigSize);
    for (int i = 0; i < __glXVisualConfigSize; i++) {
        __glDDXVisualConfigs[i].doubleBuffer = 0;
    }
    int single[] = {GLX_RGBA, GLX_DEPTH_SIZE, 16, 0};
    int dbl[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_DEPTH_SIZE, 16, 0};
    XVisualInfo *vi = glXChooseVisual(d.dpy, 0, single);
    ASSERT_NE(vi, nullptr);
    EXPECT_EQ(vi->visualid, tc24.visualid);
    XFree(vi);
    EXPECT_EQ(glXChooseVisual(d.dpy, 0, dbl), nullptr);
    std::copy(saved.begin(), saved.end(), __glDDXVisualConfigs);
}

// Overlay planes asked of a frame buffer that has none (every one here):
// no context, and GLX reports BadMatch, as for a main visual no overlay can
// lie over. An indirect overlay is never made, and says nothing.
TEST(GLXOverlay, AFrameBufferWithoutOverlayPlanesGivesNoContext)
{
    DisplayPtr d;
    XVisualInfo tc24 = matchVisual(d.dpy, 0, 24, TrueColor);
    XVisualInfo pc8 = matchVisual(d.dpy, 1, 8, PseudoColor);
    XVisualInfo tc8 = matchVisual(d.dpy, 1, 8, TrueColor);
    XVisualInfo badScreen = tc24;
    badScreen.screen = 7;
    struct Case {
        XVisualInfo *visual;
        Bool direct;
        const char *printed;
    } cases[] = {
        {&tc24, True, "KRV OpenGL GLX error: BadMatch\n"},
        {&tc8, True, "KRV OpenGL GLX error: BadMatch\n"},
        {&tc24, False, ""}, // an indirect overlay is never made
        {&pc8, True, "KRV OpenGL GLX error: BadMatch\n"},
        {&badScreen, True, "KRV OpenGL GLX error: BadMatch\n"},
        {nullptr, True, "KRV OpenGL GLX error: BadMatch\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.visual != nullptr ? c.visual->visualid : 0);
        testing::internal::CaptureStdout();
        GLXContext ctx = glXCreateOverlayKRV(d.dpy, c.visual, nullptr, c.direct);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
        EXPECT_EQ(ctx, nullptr);
    }
}

TEST(GLXMakeCurrent, StringsErrorsAndDestroyedWindows)
{
    DisplayPtr d;
    XVisualInfo tc24 = matchVisual(d.dpy, 0, 24, TrueColor);
    XVisualInfo dc24 = matchVisual(d.dpy, 0, 24, DirectColor);
    GLXContext ctx = glXCreateContext(d.dpy, &tc24, nullptr, True);
    ASSERT_NE(ctx, nullptr);
    EXPECT_FALSE(glXIsDirect(d.dpy, ctx)); // no frame buffer: indirect
    Window w = makeWindow(d.dpy, tc24);
    ASSERT_TRUE(glXMakeCurrent(d.dpy, w, ctx));
    EXPECT_EQ(glXGetCurrentContext(), ctx);
    EXPECT_EQ(glXGetCurrentDrawable(), w);
    EXPECT_EQ(__gl.context, &ctx->gc);
    EXPECT_EQ(ctx->gc.drawableWidth, 64);
    EXPECT_EQ(ctx->gc.drawableHeight, 48);
    // The identification strings the reset stored (glGetString reads them).
    EXPECT_STREQ(reinterpret_cast<const char *>(ctx->gc.vendor), "Korvane, Inc.");
    EXPECT_STREQ(reinterpret_cast<const char *>(ctx->gc.renderer), "DEruDIZ");
    EXPECT_STREQ(reinterpret_cast<const char *>(ctx->gc.version), "1.0-2");
    ASSERT_NE(ctx->gc.extensions, nullptr);
    EXPECT_STREQ(reinterpret_cast<const char *>(ctx->gc.extensions), "");
    EXPECT_EQ(ctx->gc.state.raster.drawBuffer, GLenum(GL_BACK));

    // A window of another visual.
    Window other = makeWindow(d.dpy, dc24);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(glXMakeCurrent(d.dpy, other, ctx));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "KRV OpenGL GLX error: BadMatch\n");
    EXPECT_EQ(glXGetCurrentContext(), ctx);
    EXPECT_EQ(glXGetCurrentDrawable(), w);

    // A destroyed window.
    Window gone = makeWindow(d.dpy, tc24);
    XDestroyWindow(d.dpy, gone);
    XSync(d.dpy, False);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(glXMakeCurrent(d.dpy, gone, ctx));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "KRV OpenGL GLX error: BadMatch\n");
    EXPECT_EQ(glXGetCurrentContext(), ctx);

    // In selection mode the context cannot be switched.
    ctx->gc.renderMode = GL_SELECT;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(glXMakeCurrent(d.dpy, w, ctx));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "KRV OpenGL GLX error: BadMatch\n");
    ctx->gc.renderMode = GL_RENDER;

    EXPECT_TRUE(glXMakeCurrent(d.dpy, 0, nullptr));
    EXPECT_EQ(glXGetCurrentContext(), nullptr);
    EXPECT_EQ(__gl.context, &__glNullContext);
    glXDestroyContext(d.dpy, ctx);
    XDestroyWindow(d.dpy, w);
    XDestroyWindow(d.dpy, other);
    XSync(d.dpy, False);
    __glDDXValidateDrawables();
    EXPECT_EQ(__glDDXDrawableCount(), 0);
}

TEST(GLXMakeCurrent, GetStringAnswersOnAWindow)
{
    DisplayPtr d;
    XVisualInfo tc24 = matchVisual(d.dpy, 0, 24, TrueColor);
    GLXContext ctx = glXCreateContext(d.dpy, &tc24, nullptr, True);
    ASSERT_NE(ctx, nullptr);
    Window w = makeWindow(d.dpy, tc24);
    ASSERT_TRUE(glXMakeCurrent(d.dpy, w, ctx));
    struct Case {
        GLenum name;
        const char *expected;
    } cases[] = {{GL_VENDOR, "Korvane, Inc."}, {GL_RENDERER, "DEruDIZ"}, {GL_VERSION, "1.0-2"}, {GL_EXTENSIONS, ""}};
    for (const Case &c : cases) {
        const GLubyte *s = glGetString(c.name);
        ASSERT_NE(s, nullptr) << std::hex << c.name;
        EXPECT_STREQ(reinterpret_cast<const char *>(s), c.expected);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(glGetString(0), nullptr);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_ENUM));
    glXMakeCurrent(d.dpy, 0, nullptr);
    glXDestroyContext(d.dpy, ctx);
    XDestroyWindow(d.dpy, w);
    XSync(d.dpy, False);
    __glDDXValidateDrawables();
    EXPECT_EQ(__glDDXDrawableCount(), 0);
}

TEST(GLXMakeCurrent, ClearIndexLooksUpTheWindowColormap)
{
    DisplayPtr d;
    XVisualInfo pc8 = matchVisual(d.dpy, 1, 8, PseudoColor);
    XSetWindowAttributes attrs{};
    attrs.colormap = XCreateColormap(d.dpy, RootWindow(d.dpy, 1), pc8.visual, AllocAll);
    XColor entry{};
    entry.pixel = 4;
    entry.red = 0xFFFF;
    entry.green = 0;
    entry.blue = 0x8000;
    entry.flags = DoRed | DoGreen | DoBlue;
    XStoreColor(d.dpy, attrs.colormap, &entry);
    XQueryColor(d.dpy, attrs.colormap, &entry); // as the server keeps it
    attrs.border_pixel = 0;
    Window w = XCreateWindow(d.dpy, RootWindow(d.dpy, 1), 0, 0, 16, 16, 0, 8, InputOutput, pc8.visual,
                             CWColormap | CWBorderPixel, &attrs);
    GLXContext ctx = glXCreateContext(d.dpy, &pc8, nullptr, False);
    ASSERT_NE(ctx, nullptr);
    ASSERT_TRUE(glXMakeCurrent(d.dpy, w, ctx));
    glClearIndex(3.7f); // pixel 4
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    GLfloat index = -1;
    glGetFloatv(GL_INDEX_CLEAR_VALUE, &index);
    EXPECT_EQ(index, 3.6875f);
    const __glColor &cc = ctx->gc.state.raster.clear;
    // Colormap entries are 16-bit; the clear colour is kept in 0..1.
    EXPECT_EQ(cc.r, 1.0f);
    EXPECT_EQ(cc.g, 0.0f);
    EXPECT_EQ(cc.b, GLfloat(double(entry.blue) / 65535.0));
    EXPECT_GT(cc.b, 0.49f);
    EXPECT_LT(cc.b, 0.51f);
    EXPECT_EQ(cc.a, 1.0f);

    // Current on a GLX pixmap: no window colormap, and no X error.
    Pixmap pm = XCreatePixmap(d.dpy, RootWindow(d.dpy, 1), 8, 8, 8);
    GLXPixmap gp = glXCreateGLXPixmap(d.dpy, &pc8, pm);
    ASSERT_TRUE(glXMakeCurrent(d.dpy, gp, ctx));
    glClearIndex(4.0f);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(ctx->gc.state.raster.clear.r, 0.0f);

    glXMakeCurrent(d.dpy, 0, nullptr);
    glXDestroyGLXPixmap(d.dpy, gp);
    XFreePixmap(d.dpy, pm);
    glXDestroyContext(d.dpy, ctx);
    XDestroyWindow(d.dpy, w);
    XFreeColormap(d.dpy, attrs.colormap);
    XSync(d.dpy, False);
    __glDDXValidateDrawables();
    EXPECT_EQ(__glDDXDrawableCount(), 0);
}

TEST(GLXContexts, SharedListsAndCleanDestruction)
{
    DisplayPtr d;
    XVisualInfo tc24 = matchVisual(d.dpy, 0, 24, TrueColor);
    Window w = makeWindow(d.dpy, tc24);
    GLXContext a = glXCreateContext(d.dpy, &tc24, nullptr, False);
    GLXContext b = glXCreateContext(d.dpy, &tc24, a, False);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->gc.lists.shared, b->gc.lists.shared);
    EXPECT_EQ(a->gc.lists.shared->refcount, 2);

    ASSERT_TRUE(glXMakeCurrent(d.dpy, w, a));
    EXPECT_EQ(glGenLists(3), 1u);
    EXPECT_EQ(glGenLists(2), 4u);
    glDeleteLists(2, 1);
    EXPECT_EQ(glGenLists(1), 2u);
    glNewList(1, GL_COMPILE);
    glListBase(42);
    glEndList();

    // Two contexts on one window share its record.
    ASSERT_TRUE(glXMakeCurrent(d.dpy, w, b));
    EXPECT_EQ(__glDDXDrawableCount(), 1);
    EXPECT_EQ(a->drawableRecord, b->drawableRecord);
    EXPECT_TRUE(glIsList(1));
    EXPECT_TRUE(glIsList(5));
    glCallList(1);
    EXPECT_EQ(b->gc.state.list.listBase, 42u);
    glNewList(6, GL_COMPILE);
    glEndList();
    ASSERT_TRUE(glXMakeCurrent(d.dpy, w, a));
    EXPECT_TRUE(glIsList(6));

    // Copying state between contexts.
    glListBase(7);
    glXCopyContext(d.dpy, a, b, GL_LIST_BIT);
    EXPECT_EQ(b->gc.state.list.listBase, 7u);

    // The current context is destroyed: it waits for its window.
    glXDestroyContext(d.dpy, a);
    EXPECT_EQ(glXGetCurrentContext(), nullptr);
    EXPECT_EQ(__gl.context, &__glNullContext);
    testing::internal::CaptureStdout();
    glXDestroyContext(d.dpy, a); // no longer registered
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "KRV OpenGL GLX error: BadMatch\n");
    glXDestroyContext(d.dpy, b);
    XDestroyWindow(d.dpy, w);
    XSync(d.dpy, False);
    __glDDXValidateDrawables(); // frees the record and both contexts
    EXPECT_EQ(__glDDXDrawableCount(), 0);
}

TEST(GLXFonts, FixedFontBecomesLists)
{
    DisplayPtr d;
    XVisualInfo tc24 = matchVisual(d.dpy, 0, 24, TrueColor);
    Window w = makeWindow(d.dpy, tc24);
    GLXContext ctx = glXCreateContext(d.dpy, &tc24, nullptr, False);
    ASSERT_TRUE(glXMakeCurrent(d.dpy, w, ctx));
    Font font = XLoadFont(d.dpy, "fixed");
    GLuint base = glGenLists(96);
    ASSERT_NE(base, 0u);
    glDeleteLists(base, 96);
    glXUseXFont(font, 32, 96, GLint(base));
    for (GLuint i = 0; i < 96; i++) {
        EXPECT_TRUE(glIsList(base + i)) << i;
        EXPECT_NE(__glLookupList(&ctx->gc, base + i), nullptr) << i;
    }
    EXPECT_FALSE(glIsList(base + 96));
    EXPECT_EQ(ctx->gc.state.pixel.unpackModes.alignment, 4); // restored
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // While a list is being compiled nothing happens.
    glNewList(5000, GL_COMPILE);
    glXUseXFont(font, 32, 10, 6000);
    glEndList();
    EXPECT_FALSE(glIsList(6000));

    XUnloadFont(d.dpy, font);

    // A font id the server does not know: reported, and the process goes on.
    testing::internal::CaptureStdout();
    glXUseXFont(font, 32, 10, 7000);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "KRV OpenGL GLX error: BadFont\n");
    EXPECT_FALSE(glIsList(7000));
    glXMakeCurrent(d.dpy, 0, nullptr);
    glXDestroyContext(d.dpy, ctx);
    XDestroyWindow(d.dpy, w);
    XSync(d.dpy, False);
    __glDDXValidateDrawables();
}

#if defined(GLIMMORA_ASAN)
// Under the address sanitizer freed blocks stay resident in its quarantine:
// count the live heap instead of the resident size.
static long residentKiB()
{
    return long(__sanitizer_get_current_allocated_bytes() / 1024);
}
#else
static long residentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::atol(line.c_str() + 6);
        }
    }
    return 0;
}
#endif

TEST(GLXDrawables, TwoHundredWindowsKeepRecordsAndSizeFlat)
{
    DisplayPtr d;
    XVisualInfo tc24 = matchVisual(d.dpy, 0, 24, TrueColor);
    GLXContext ctx = glXCreateContext(d.dpy, &tc24, nullptr, False);
    ASSERT_NE(ctx, nullptr);
    long sizeAt50 = 0;
    int maxRecords = 0;
    for (int i = 0; i < 200; i++) {
        Window w = makeWindow(d.dpy, tc24);
        ASSERT_TRUE(glXMakeCurrent(d.dpy, w, ctx));
        maxRecords = std::max(maxRecords, __glDDXDrawableCount());
        XDestroyWindow(d.dpy, w);
        XSync(d.dpy, False);
        if (i == 50) {
            sizeAt50 = residentKiB();
        }
    }
    EXPECT_LE(maxRecords, 2);
    EXPECT_LT(residentKiB() - sizeAt50, 4096);
    glXMakeCurrent(d.dpy, 0, nullptr);
    glXDestroyContext(d.dpy, ctx); // sweeps the last record
    EXPECT_EQ(__glDDXDrawableCount(), 0);
}

// A window whose buffers cannot be had (40000 x 40000 pixels of four bytes
// are more than a buffer can hold) gives GL_OUT_OF_MEMORY and draws,
// clears and reads nothing; the process goes on, and once the window is
// made smaller the GL draws into it again.
TEST(GLXDrawables, AWindowTooLargeForItsBuffersDrawsNothingAndTheProcessGoesOn)
{
    DisplayPtr d;
    XVisualInfo tc24 = matchVisual(d.dpy, 0, 24, TrueColor);
    Window w = makeWindow(d.dpy, tc24, 40000, 40000, true);
    GLXContext ctx = glXCreateContext(d.dpy, &tc24, nullptr, True);
    ASSERT_NE(ctx, nullptr);
    ASSERT_TRUE(glXMakeCurrent(d.dpy, w, ctx));
    EXPECT_EQ(glGetError(), GLenum(GL_OUT_OF_MEMORY));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    GLint viewport[4] = {0, 0, 0, 0}, most[2] = {0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, most);
    EXPECT_EQ(viewport[2], std::min(40000, most[0])) << "the window's size";
    glDrawBuffer(GL_FRONT);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_ACCUM_BUFFER_BIT);
    glAccum(GL_LOAD, 1.0f);
    glRecti(-1, -1, 1, 1);
    GLubyte read[4];
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, read);
    glCopyPixels(0, 0, 8, 8, GL_COLOR);
    glFinish();
    glGetError(); // each look at the window's size asks for the buffers again

    XResizeWindow(d.dpy, w, 64, 48);
    XSync(d.dpy, False);
    ASSERT_TRUE(glXMakeCurrent(d.dpy, w, ctx));
    glViewport(0, 0, 64, 48);
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    XImage *im = XGetImage(d.dpy, w, 0, 0, 64, 48, AllPlanes, ZPixmap);
    ASSERT_NE(im, nullptr);
    EXPECT_EQ(XGetPixel(im, 0, 0), 0xFF0000ul);
    EXPECT_EQ(XGetPixel(im, 63, 47), 0xFF0000ul);
    XDestroyImage(im);

    // The window goes first, so that destroying the context releases its
    // record before the connection closes.
    XDestroyWindow(d.dpy, w);
    XSync(d.dpy, False);
    glXMakeCurrent(d.dpy, 0, nullptr);
    glXDestroyContext(d.dpy, ctx);
    EXPECT_EQ(__glDDXDrawableCount(), 0);
}

// A connection closed while the GL still holds the record of one of its
// windows takes the record with it; a window of a later connection (which
// can get the same id) draws through its own connection.
TEST(GLXDrawables, AClosedConnectionTakesItsRecordsWithIt)
{
    {
        DisplayPtr d;
        XVisualInfo tc24 = matchVisual(d.dpy, 0, 24, TrueColor);
        Window w = makeWindow(d.dpy, tc24);
        GLXContext ctx = glXCreateContext(d.dpy, &tc24, nullptr, True);
        ASSERT_NE(ctx, nullptr);
        ASSERT_TRUE(glXMakeCurrent(d.dpy, w, ctx));
        glClear(GL_COLOR_BUFFER_BIT);
        glFinish();
        glXMakeCurrent(d.dpy, 0, nullptr);
        glXDestroyContext(d.dpy, ctx);
        EXPECT_EQ(__glDDXDrawableCount(), 1) << "the record outlives the context";
    }
    EXPECT_EQ(__glDDXDrawableCount(), 0) << "and goes with the connection";

    DisplayPtr d;
    XVisualInfo tc24 = matchVisual(d.dpy, 0, 24, TrueColor);
    Window w = makeWindow(d.dpy, tc24, 64, 48, true);
    EXPECT_EQ(clearBlue(d.dpy, w, tc24, true, 0, 0), 0x0000FFul);
    XDestroyWindow(d.dpy, w);
    XSync(d.dpy, False);
    __glDDXValidateDrawables();
}

// A program that ends its connections with XCloseDisplay while GLX windows,
// contexts and pixmaps made through them live exits 0 with nothing on
// standard error, and each later connection draws as the first did.
TEST(GLXDrawables, AProgramClosesItsConnectionsWithGLXResourcesLive)
{
    EXPECT_EQ(runProgram({GLX_CLOSE_PROGRAM}, {}, true), "3 rounds\n");
}

TEST(GLXDrawables, ReusedWindowIdGetsAFreshRecord)
{
    DisplayPtr d;
    XVisualInfo tc24 = matchVisual(d.dpy, 0, 24, TrueColor);
    Window w = makeWindow(d.dpy, tc24);
    GLXContext a = glXCreateContext(d.dpy, &tc24, nullptr, False);
    GLXContext b = glXCreateContext(d.dpy, &tc24, nullptr, False);
    ASSERT_TRUE(glXMakeCurrent(d.dpy, w, a));
    __glDrawableRecord *first = a->drawableRecord;
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(glXMakeCurrent(d.dpy, 0, nullptr));
    // Stand-in for a new window under the same id: the window no longer
    // carries the record's identity stamp.
    XDeleteProperty(d.dpy, w, XInternAtom(d.dpy, "_KRV_GL_DRAWABLE", False));
    XSync(d.dpy, False);
    ASSERT_TRUE(glXMakeCurrent(d.dpy, w, b));
    EXPECT_NE(b->drawableRecord, nullptr);
    EXPECT_EQ(b->drawableRecord->boundContext, b);
    EXPECT_EQ(a->drawableRecord, nullptr);
    EXPECT_EQ(__glDDXDrawableCount(), 1);
    glXMakeCurrent(d.dpy, 0, nullptr);
    glXDestroyContext(d.dpy, a);
    glXDestroyContext(d.dpy, b);
    XDestroyWindow(d.dpy, w);
    XSync(d.dpy, False);
    __glDDXValidateDrawables();
    EXPECT_EQ(__glDDXDrawableCount(), 0);
}

// The GLX pixmaps of a closed connection go with it: a window of a later
// connection under the id of one of them is drawn as a window.
TEST(GLXPixmaps, AClosedConnectionTakesItsGLXPixmapsWithIt)
{
    Pixmap closed = 0;
    {
        DisplayPtr d;
        XVisualInfo tc24 = matchVisual(d.dpy, 0, 24, TrueColor);
        // A colormap first, as makeWindow makes before its window.
        XCreateColormap(d.dpy, RootWindow(d.dpy, 0), tc24.visual, AllocNone);
        closed = XCreatePixmap(d.dpy, RootWindow(d.dpy, 0), 16, 8, 24);
        ASSERT_EQ(glXCreateGLXPixmap(d.dpy, &tc24, closed), closed);
    }
    EXPECT_FALSE(__glXIsGLXPixmap(closed));

    DisplayPtr d;
    XVisualInfo tc24 = matchVisual(d.dpy, 0, 24, TrueColor);
    Window w = makeWindow(d.dpy, tc24, 64, 48, true);
    ASSERT_EQ(w, closed) << "the server gives the new connection the closed one's ids";
    EXPECT_EQ(clearBlue(d.dpy, w, tc24, false, 10, 10), 0x0000FFul);
    XDestroyWindow(d.dpy, w);
    XSync(d.dpy, False);
    __glDDXValidateDrawables();
}

TEST(GLXPixmaps, CreateMakeCurrentAndDestroy)
{
    DisplayPtr d;
    XVisualInfo tc24 = matchVisual(d.dpy, 0, 24, TrueColor);
    Pixmap pm = XCreatePixmap(d.dpy, RootWindow(d.dpy, 0), 33, 17, 24);
    GLXPixmap gp = glXCreateGLXPixmap(d.dpy, &tc24, pm);
    ASSERT_EQ(gp, pm);
    __glXPixmapRecord *rec = __glXGetCurrentGLXPixmap();
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->width, 33);
    EXPECT_EQ(rec->height, 17);
    ASSERT_NE(rec->image, nullptr);
    EXPECT_GE(rec->image->bytes_per_line, 33 * 4);

    GLXContext ctx = glXCreateContext(d.dpy, &tc24, nullptr, False);
    ASSERT_TRUE(glXMakeCurrent(d.dpy, gp, ctx));
    EXPECT_EQ(ctx->gc.drawableWidth, 33);
    EXPECT_EQ(__glDDXDrawableCount(), 1);
    glXSwapBuffers(d.dpy, gp);
    glXMakeCurrent(d.dpy, 0, nullptr);
    glXDestroyGLXPixmap(d.dpy, gp);
    EXPECT_FALSE(__glXIsGLXPixmap(gp));
    EXPECT_EQ(__glDDXDrawableCount(), 0);
    glXDestroyContext(d.dpy, ctx);
    XFreePixmap(d.dpy, pm);

    // A bad pixmap id is reported, and the process goes on.
    testing::internal::CaptureStdout();
    EXPECT_EQ(glXCreateGLXPixmap(d.dpy, &tc24, 0x1234567), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "KRV OpenGL GLX error: BadMatch\n");
}

// glXSwapBuffers swaps the window it names, whichever window is current:
// with a context for each window, and with one context moved from the
// first window to the second between their frames.  A window no context
// was made current on has nothing to swap.
TEST(GLXSwapBuffers, SwapsTheWindowNamedWhicheverIsCurrent)
{
    DisplayPtr d;
    ASSERT_NE(d.dpy, nullptr);
    int rgbaDouble[] = {GLX_RGBA, GLX_DOUBLEBUFFER, 0};
    XVisualInfo *vi = glXChooseVisual(d.dpy, 0, rgbaDouble);
    ASSERT_NE(vi, nullptr);
    ASSERT_EQ(vi->depth, 24);
    Window w1 = makeWindow(d.dpy, *vi, 40, 30, true);
    Window w2 = makeWindow(d.dpy, *vi, 40, 30, true);
    Window plain = makeWindow(d.dpy, *vi, 40, 30, true);
    XMoveWindow(d.dpy, w2, 200, 100);
    XMoveWindow(d.dpy, plain, 300, 100);
    XSync(d.dpy, False);
    auto shows = [&](Window w) {
        XImage *im = XGetImage(d.dpy, w, 0, 0, 40, 30, AllPlanes, ZPixmap);
        if (!im) {
            return ~0ul;
        }
        // One colour over the whole window, else ~0.
        const unsigned long first = XGetPixel(im, 0, 0);
        unsigned long seen = first;
        for (int y = 0; y < 30; y++) {
            for (int x = 0; x < 40; x++) {
                if (XGetPixel(im, x, y) != first) {
                    seen = ~0ul;
                }
            }
        }
        XDestroyImage(im);
        return seen;
    };
    auto clearBack = [](float r, float g, float b) {
        glDrawBuffer(GL_BACK);
        glClearColor(r, g, b, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    };

    struct Case {
        const char *name;
        bool oneContext;
        float first[3], second[3];
        unsigned long firstPixel, secondPixel;
    } cases[] = {
        {"a context each", false, {1, 0, 0}, {0, 1, 0}, 0xFF0000ul, 0x00FF00ul},
        {"one context moved", true, {0, 0, 1}, {1, 1, 0}, 0x0000FFul, 0xFFFF00ul},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GLXContext c1 = glXCreateContext(d.dpy, vi, nullptr, True);
        GLXContext c2 = c.oneContext ? c1 : glXCreateContext(d.dpy, vi, nullptr, True);
        ASSERT_NE(c1, nullptr);
        ASSERT_NE(c2, nullptr);
        ASSERT_TRUE(glXMakeCurrent(d.dpy, w1, c1));
        clearBack(c.first[0], c.first[1], c.first[2]);
        ASSERT_TRUE(glXMakeCurrent(d.dpy, w2, c2));
        clearBack(c.second[0], c.second[1], c.second[2]);
        const unsigned long before1 = shows(w1), before2 = shows(w2);
        EXPECT_NE(before1, c.firstPixel);
        EXPECT_NE(before2, c.secondPixel);

        glXSwapBuffers(d.dpy, w1);
        XSync(d.dpy, False);
        EXPECT_EQ(shows(w1), c.firstPixel) << "the first window shows its frame";
        EXPECT_EQ(shows(w2), before2) << "the second window is not swapped";
        glXSwapBuffers(d.dpy, w2);
        XSync(d.dpy, False);
        EXPECT_EQ(shows(w1), c.firstPixel);
        EXPECT_EQ(shows(w2), c.secondPixel) << "the second window shows its frame";

        // Nothing to swap in a window without a record: no window changes,
        // and the current window draws on.
        glXSwapBuffers(d.dpy, plain);
        XSync(d.dpy, False);
        EXPECT_EQ(shows(w1), c.firstPixel);
        EXPECT_EQ(shows(w2), c.secondPixel);
        EXPECT_EQ(shows(plain), 0ul);
        EXPECT_EQ(glXGetCurrentDrawable(), w2);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

        // Back on the first window, the context draws into the buffer the
        // swap made the back one (the one shown before it) and reads the
        // frame it drew from the front buffer.
        ASSERT_TRUE(glXMakeCurrent(d.dpy, w1, c1));
        GLubyte front[4] = {0, 0, 0, 0};
        glReadBuffer(GL_FRONT);
        glReadPixels(5, 5, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, front);
        EXPECT_EQ(front[0], GLubyte(c.first[0] * 255));
        EXPECT_EQ(front[1], GLubyte(c.first[1] * 255));
        EXPECT_EQ(front[2], GLubyte(c.first[2] * 255));
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

        glXMakeCurrent(d.dpy, 0, nullptr);
        glXDestroyContext(d.dpy, c1);
        if (c2 != c1) {
            glXDestroyContext(d.dpy, c2);
        }
    }
    XDestroyWindow(d.dpy, w1);
    XDestroyWindow(d.dpy, w2);
    XDestroyWindow(d.dpy, plain);
    XSync(d.dpy, False);
    XFree(vi);
}
