// The accumulation buffer on the 24-bit visual (16 bits per component).
#include <gtest/gtest.h>

#include <GL/glx.h>

#include <cstdlib>

#include "XTestWindow.h"
#include "glxcontext.h"

namespace {

using namespace xtest;

// Holds a current context on a 32 x 24 TrueColor window for as long as the object lives, so a test
// declares it before its first GL call. Drawing and reading both use the front buffer: a clear
// supplies the picture, glAccum takes it in and returns it, and pixel() sees the result without a
// swap. The tests that need another visual or a pixmap set up and tear down their own drawable.
struct AccumWindow {
    DisplayPtr d;
    XVisualInfo vi{};
    Window win = 0;
    GLXContext ctx = nullptr;
    AccumWindow()
    {
        vi = matchVisual(d.dpy, 0, 24, TrueColor);
        win = makeWindow(d.dpy, vi, 32, 24, true);
        ctx = glXCreateContext(d.dpy, &vi, nullptr, False);
        EXPECT_TRUE(glXMakeCurrent(d.dpy, win, ctx));
        glDrawBuffer(GL_FRONT);
        glReadBuffer(GL_FRONT);
    }
    ~AccumWindow()
    {
        // The context is released first because GLX puts off destroying one that is still current.
        glXMakeCurrent(d.dpy, 0, nullptr);
        glXDestroyContext(d.dpy, ctx);
        XDestroyWindow(d.dpy, win);
        // The window's record goes before the connection closes.
        XSync(d.dpy, False);
        // Runs after XSync, when the server has already handled the XDestroyWindow; d is a member,
        // so it outlives this body.
        __glDDXValidateDrawables();
    }
    // Reads whatever context is current and packs the pixel as 0xRRGGBB; being static, it also
    // serves the pixmap test, which has no AccumWindow.
    static unsigned pixel(int x, int y)
    {
        GLubyte p[4] = {};
        glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, p);
        return unsigned(p[0]) << 16 | unsigned(p[1]) << 8 | p[2];
    }
};

void clearTo(float r, float g, float b)
{
    glClearColor(r, g, b, 1);
    glClear(GL_COLOR_BUFFER_BIT);
}

// Allows one step per channel, since 0.5 * 255 = 127.5 may come back as 0x7F or 0x80. The casts to
// int keep a negative difference from wrapping.
bool nearAccum(unsigned got, unsigned want)
{
    for (int shift : {0, 8, 16}) {
        if (std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF)) > 1) {
            return false;
        }
    }
    return true;
}

} // namespace

TEST(GLAccum, ClearValueIsClampedAndReadBack)
{
    AccumWindow w;
    glClearAccum(2, -3, 0.5f, 0);
    GLfloat v[4] = {};
    glGetFloatv(GL_ACCUM_CLEAR_VALUE, v);
    EXPECT_FLOAT_EQ(v[0], 1);
    EXPECT_FLOAT_EQ(v[1], -1);
    EXPECT_FLOAT_EQ(v[2], 0.5f);
    EXPECT_FLOAT_EQ(v[3], 0);
    // Cleared to (1, -1, 0.5): returned, red is full, green clamps to 0.
    glClear(GL_ACCUM_BUFFER_BIT);
    glAccum(GL_RETURN, 1);
    EXPECT_TRUE(nearAccum(AccumWindow::pixel(5, 5), 0xFF007F)) << std::hex << AccumWindow::pixel(5, 5);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(GLAccum, AverageOfTwoPicturesComesBack)
{
    AccumWindow w;
    clearTo(1, 0, 0);
    // GL_LOAD replaces the contents and GL_ACCUM adds to them: half of red plus half of blue gives
    // (0.5, 0, 0.5).
    glAccum(GL_LOAD, 0.5f);
    clearTo(0, 0, 1);
    glAccum(GL_ACCUM, 0.5f);
    glAccum(GL_RETURN, 1);
    for (auto [x, y] : {std::pair{0, 0}, std::pair{31, 23}, std::pair{10, 12}}) {
        EXPECT_TRUE(nearAccum(AccumWindow::pixel(x, y), 0x7F007F)) << std::hex << AccumWindow::pixel(x, y);
    }
    // Loaded at full weight, the picture comes back as it was.
    clearTo(0.25f, 0.5f, 0.75f);
    glAccum(GL_LOAD, 1);
    // Blackens the window, so the colour read next can only come from the accumulation buffer.
    clearTo(0, 0, 0);
    glAccum(GL_RETURN, 1);
    EXPECT_TRUE(nearAccum(AccumWindow::pixel(3, 3), 0x4080BF)) << std::hex << AccumWindow::pixel(3, 3);
    // GL_MULT 0 empties it; GL_ADD adds a constant.
    glAccum(GL_MULT, 0);
    glAccum(GL_ADD, 0.5f);
    glAccum(GL_RETURN, 1);
    EXPECT_TRUE(nearAccum(AccumWindow::pixel(3, 3), 0x7F7F7F)) << std::hex << AccumWindow::pixel(3, 3);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(GLAccum, OnlyTheScissorBoxChanges)
{
    AccumWindow w;
    clearTo(0, 1, 0);
    glAccum(GL_LOAD, 1);
    clearTo(0, 0, 0);
    // The box covers x 4 to 11 and y 4 to 9, so (11, 9) is its last pixel while (12, 9) and (11,
    // 10) lie just outside. It is enabled after the load and the clear, which must cover the whole
    // window.
    glScissor(4, 4, 8, 6);
    glEnable(GL_SCISSOR_TEST);
    glAccum(GL_RETURN, 1);
    glDisable(GL_SCISSOR_TEST);
    EXPECT_TRUE(nearAccum(AccumWindow::pixel(4, 4), 0x00FF00));
    EXPECT_TRUE(nearAccum(AccumWindow::pixel(11, 9), 0x00FF00));
    EXPECT_EQ(AccumWindow::pixel(3, 4), 0u);
    EXPECT_EQ(AccumWindow::pixel(12, 9), 0u);
    EXPECT_EQ(AccumWindow::pixel(11, 10), 0u);
}

TEST(GLAccum, BadOperationIsAnEnumError)
{
    AccumWindow w;
    glAccum(0x0105, 1);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_ENUM));
    glBegin(GL_POINTS);
    // A valid operation, refused only for standing between glBegin and glEnd; the error is fetched
    // after glEnd because glGetError is not allowed there either.
    glAccum(GL_LOAD, 1);
    glEnd();
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_OPERATION));
}

TEST(GLAccum, ColourIndexVisualHasNoAccumulation)
{
    DisplayPtr d;
    XVisualInfo pc8 = matchVisual(d.dpy, 1, 8, PseudoColor);
    Window win = makeWindow(d.dpy, pc8, 16, 16, true);
    GLXContext ctx = glXCreateContext(d.dpy, &pc8, nullptr, False);
    ASSERT_TRUE(glXMakeCurrent(d.dpy, win, ctx));
    glAccum(GL_LOAD, 1);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_OPERATION));
    glXMakeCurrent(d.dpy, 0, nullptr);
    glXDestroyContext(d.dpy, ctx);
    XDestroyWindow(d.dpy, win);
    XSync(d.dpy, False);
    __glDDXValidateDrawables();
}

// A pixmap wider than the 2048-pixel row pieces: every column takes part.
TEST(GLAccum, RowsWiderThanASpanOnAPixmap)
{
    DisplayPtr d;
    XVisualInfo vi = matchVisual(d.dpy, 0, 24, TrueColor);
    const int w = 2100;
    Pixmap pm = XCreatePixmap(d.dpy, RootWindow(d.dpy, 0), w, 2, 24);
    GLXPixmap gp = glXCreateGLXPixmap(d.dpy, &vi, pm);
    GLXContext ctx = glXCreateContext(d.dpy, &vi, nullptr, False);
    ASSERT_TRUE(glXMakeCurrent(d.dpy, gp, ctx));
    clearTo(1, 0, 0);
    glAccum(GL_LOAD, 1);
    clearTo(0, 0, 0);
    glAccum(GL_RETURN, 1);
    // Both ends of the row, and the two columns on either side of the 2048 boundary.
    for (int x : {0, 2047, 2048, w - 1}) {
        EXPECT_TRUE(nearAccum(AccumWindow::pixel(x, 1), 0xFF0000)) << x;
    }
    glXMakeCurrent(d.dpy, 0, nullptr);
    glXDestroyGLXPixmap(d.dpy, gp);
    glXDestroyContext(d.dpy, ctx);
    XFreePixmap(d.dpy, pm);
}
