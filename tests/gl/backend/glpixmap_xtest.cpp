// Drawing into GLX pixmaps: the picture reaches the X pixmap at glFinish, in
// the pixmap visual's layout, with a depth buffer; a context moves between a
// pixmap and a window.
#include <gtest/gtest.h>

#include <GL/glx.h>

#include "XTestWindow.h"
#include "glxcontext.h"

namespace {

using namespace xtest;

unsigned long pixelAt(Display *dpy, Drawable d, int x, int y)
{
    XImage *im = XGetImage(dpy, d, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!im) {
        return ~0ul;
    }
    unsigned long p = XGetPixel(im, 0, 0);
    XDestroyImage(im);
    return p;
}

// Clears to (0.25, 0.5, 0.75) and draws a red triangle over the lower-left
// part of the drawable, the depth test on.
void drawScene(int w, int h)
{
    glViewport(0, 0, w, h);
    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, w, 0, h, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3f(1, 0, 0);
    glBegin(GL_TRIANGLES);
    glVertex3f(0, 0, 0.5f);
    glVertex3f(float(w) / 2, 0, 0.5f);
    glVertex3f(0, float(h) / 2, 0.5f);
    glEnd();
    // Behind the red triangle: hidden by the depth test.
    glColor3f(0, 1, 0);
    glBegin(GL_TRIANGLES);
    glVertex3f(0, 0, -0.9f);
    glVertex3f(float(w) / 2, 0, -0.9f);
    glVertex3f(0, float(h) / 2, -0.9f);
    glEnd();
    glFinish();
}

} // namespace

TEST(GLXPixmapDrawing, ClearAndDepthTestedTriangleReachThePixmapBottomUp)
{
    DisplayPtr d;
    ASSERT_NE(d.dpy, nullptr);
    XVisualInfo tc24 = matchVisual(d.dpy, 0, 24, TrueColor);
    const int w = 40, h = 30;
    Pixmap pm = XCreatePixmap(d.dpy, RootWindow(d.dpy, 0), w, h, 24);
    GLXPixmap gp = glXCreateGLXPixmap(d.dpy, &tc24, pm);
    GLXContext ctx = glXCreateContext(d.dpy, &tc24, nullptr, False);
    ASSERT_TRUE(glXMakeCurrent(d.dpy, gp, ctx));
    drawScene(w, h);
    // X rows run top down: GL row 0 is the pixmap's last row.
    EXPECT_EQ(pixelAt(d.dpy, pm, 2, h - 3), 0xFF0000ul);
    EXPECT_EQ(pixelAt(d.dpy, pm, w - 3, 2), 0x4080BFul);
    EXPECT_EQ(pixelAt(d.dpy, pm, 2, 2), 0x4080BFul);
    EXPECT_EQ(pixelAt(d.dpy, pm, w - 3, h - 3), 0x4080BFul);

    // The same context on a window draws there, at the window's size.
    Window win = makeWindow(d.dpy, tc24, 64, 48, true);
    ASSERT_TRUE(glXMakeCurrent(d.dpy, win, ctx));
    EXPECT_EQ(ctx->gc.drawableWidth, 64);
    drawScene(64, 48);
    glXSwapBuffers(d.dpy, win);
    XSync(d.dpy, False);
    EXPECT_EQ(pixelAt(d.dpy, win, 2, 45), 0xFF0000ul);
    EXPECT_EQ(pixelAt(d.dpy, win, 61, 2), 0x4080BFul);
    // ... and back on the pixmap.
    ASSERT_TRUE(glXMakeCurrent(d.dpy, gp, ctx));
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
    EXPECT_EQ(pixelAt(d.dpy, pm, w - 1, 0), 0x0000FFul);

    glXMakeCurrent(d.dpy, 0, nullptr);
    glXDestroyContext(d.dpy, ctx);
    glXDestroyGLXPixmap(d.dpy, gp);
    XFreePixmap(d.dpy, pm);
    XDestroyWindow(d.dpy, win);
    XSync(d.dpy, False);
    __glDDXValidateDrawables();
}

TEST(GLXPixmapDrawing, EightBitTrueColorPixmapUsesTheVisualsMasks)
{
    DisplayPtr d;
    ASSERT_NE(d.dpy, nullptr);
    XVisualInfo tc8 = matchVisual(d.dpy, 1, 8, TrueColor);
    Pixmap pm = XCreatePixmap(d.dpy, RootWindow(d.dpy, 1), 16, 8, 8);
    GLXPixmap gp = glXCreateGLXPixmap(d.dpy, &tc8, pm);
    GLXContext ctx = glXCreateContext(d.dpy, &tc8, nullptr, False);
    ASSERT_TRUE(glXMakeCurrent(d.dpy, gp, ctx));
    glClearColor(1 / 7.f, 2 / 7.f, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
    const unsigned long expected =
        ((tc8.red_mask / 7) & tc8.red_mask) | ((tc8.green_mask / 7 * 2) & tc8.green_mask) | tc8.blue_mask;
    for (int y : {0, 7}) {
        for (int x : {0, 15}) {
            EXPECT_EQ(pixelAt(d.dpy, pm, x, y), expected) << x << "," << y;
        }
    }
    glXMakeCurrent(d.dpy, 0, nullptr);
    glXDestroyContext(d.dpy, ctx);
    glXDestroyGLXPixmap(d.dpy, gp);
    XFreePixmap(d.dpy, pm);
}
