// Triangles drawn into a real 64 x 64 window through the XImage back end and
// read back with XGetImage.
#include <gtest/gtest.h>

#include <GL/glx.h>
#include <X11/Xutil.h>

#include "GLWindow64.h"

#include <cstdio>
#include <utility>
#include <vector>

using xtest::Window64;

TEST(GLTrianglesInAWindow, FillRuleShadingDepthAndBlending)
{
    Window64 w;
    ASSERT_NE(w.ctx, nullptr);
    // Fill rule: the 4 x 4 block split along its diagonal.
    glBegin(GL_TRIANGLES);
    glColor3f(1, 0, 0);
    glVertex2f(0, 0);
    glVertex2f(4, 0);
    glVertex2f(0, 4);
    glColor3f(0, 1, 0);
    glVertex2f(4, 0);
    glVertex2f(4, 4);
    glVertex2f(0, 4);
    glEnd();

    // Smooth shading: the centroid (27.5, 27.5) is a pixel centre.
    glBegin(GL_TRIANGLES);
    glColor3f(1, 0, 0);
    glVertex2f(10.5f, 10.5f);
    glColor3f(0, 1, 0);
    glVertex2f(61.5f, 10.5f);
    glColor3f(0, 0, 1);
    glVertex2f(10.5f, 61.5f);
    glEnd();

    // Depth: red nearer than blue (object z +0.5 is window depth 0.25)
    // wins under GL_LESS although drawn second.
    glEnable(GL_DEPTH_TEST);
    glBegin(GL_TRIANGLES);
    glColor3f(0, 0, 1);
    glVertex3f(0, 40, -0.5f);
    glVertex3f(8, 40, -0.5f);
    glVertex3f(0, 48, -0.5f);
    glColor3f(1, 0, 0);
    glVertex3f(0, 40, 0.5f);
    glVertex3f(8, 40, 0.5f);
    glVertex3f(0, 48, 0.5f);
    glEnd();
    glDisable(GL_DEPTH_TEST);

    // Half red over blue with SRC_ALPHA, ONE_MINUS_SRC_ALPHA.
    glColor3f(0, 0, 1);
    glBegin(GL_TRIANGLES);
    glVertex2f(0, 52);
    glVertex2f(8, 52);
    glVertex2f(0, 60);
    glEnd();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1, 0, 0, 0.5f);
    glBegin(GL_TRIANGLES);
    glVertex2f(0, 52);
    glVertex2f(8, 52);
    glVertex2f(0, 60);
    glEnd();
    glDisable(GL_BLEND);

    w.show();
    ASSERT_NE(w.image, nullptr);
    int red = 0, green = 0, other = 0;
    for (int y = 0; y < 6; y++) {
        for (int x = 0; x < 6; x++) {
            unsigned long p = w.pixel(x, y);
            red += p == 0xFF0000;
            green += p == 0x00FF00;
            other += (x >= 4 || y >= 4) && p != 0;
        }
    }
    EXPECT_EQ(red, 6);
    EXPECT_EQ(green, 10);
    EXPECT_EQ(other, 0);
    unsigned long c = w.pixel(27, 27);
    for (int shift : {16, 8, 0}) {
        EXPECT_NEAR(double((c >> shift) & 255), 85.0, 1.0) << std::hex << c;
    }
    EXPECT_EQ(w.pixel(2, 42), 0xFF0000ul);
    unsigned long b = w.pixel(2, 54);
    EXPECT_NEAR(double((b >> 16) & 255), 127.5, 1.0) << std::hex << b;
    EXPECT_EQ((b >> 8) & 255, 0ul);
    EXPECT_NEAR(double(b & 255), 127.5, 1.0) << std::hex << b;
}

TEST(GLTrianglesInAWindow, GreaterDepthCullingAndLeftEdgeClipping)
{
    Window64 w;
    ASSERT_NE(w.ctx, nullptr);
    // Red at clip z -0.5 (object z +0.5) after blue at clip z +0.5 loses
    // the overlap under GL_GREATER.
    glEnable(GL_DEPTH_TEST);
    glBegin(GL_TRIANGLES);
    glColor3f(0, 0, 1);
    glVertex3f(0, 40, -0.5f);
    glVertex3f(8, 40, -0.5f);
    glVertex3f(0, 48, -0.5f);
    glEnd();
    glDepthFunc(GL_GREATER);
    glBegin(GL_TRIANGLES);
    glColor3f(1, 0, 0);
    glVertex3f(0, 40, 0.5f);
    glVertex3f(8, 40, 0.5f);
    glVertex3f(0, 48, 0.5f);
    glEnd();
    glDepthFunc(GL_LESS);
    glDisable(GL_DEPTH_TEST);

    // A clockwise triangle draws nothing under GL_CULL_FACE.
    glEnable(GL_CULL_FACE);
    glColor3f(0, 1, 0);
    glBegin(GL_TRIANGLES);
    glVertex2f(30, 30);
    glVertex2f(30, 50);
    glVertex2f(50, 30);
    glEnd();
    glDisable(GL_CULL_FACE);

    // Crossing the left edge of the view volume: clipped at window x = 0.
    glColor3f(1, 1, 1);
    glBegin(GL_TRIANGLES);
    glVertex2f(-20, 0);
    glVertex2f(10, 0);
    glVertex2f(-20, 20);
    glEnd();

    w.show();
    ASSERT_NE(w.image, nullptr);
    EXPECT_EQ(w.pixel(2, 42), 0x0000FFul);
    int culled = 0;
    for (int y = 30; y < 50; y++) {
        for (int x = 30; x < 50; x++) {
            culled += w.pixel(x, y) != 0;
        }
    }
    EXPECT_EQ(culled, 0);
    // The covered part of the window starts at column 0: rows 0..5 at x = 0
    // are inside (the edge from (10,0) to (-20,20) passes x = 0.5 at y = 6.33).
    for (int y = 0; y < 6; y++) {
        EXPECT_EQ(w.pixel(0, y), 0xFFFFFFul) << y;
    }
    EXPECT_EQ(w.pixel(0, 6), 0ul);
    EXPECT_EQ(w.pixel(8, 0), 0xFFFFFFul);  // centre 8.5 left of the edge at 9.25
    EXPECT_EQ(w.pixel(9, 0), 0ul);
}

namespace {

// A red triangle with its right angle at (8, 8) and legs of 32 pixels.
void redTriangle()
{
    glColor3f(1, 0, 0);
    glBegin(GL_TRIANGLES);
    glVertex2f(8, 8);
    glVertex2f(40, 8);
    glVertex2f(8, 40);
    glEnd();
}

} // namespace

// Drawing into the front buffer reaches the window at glFlush and at
// glFinish, on double- and single-buffered visuals alike, with and without
// the depth test; GL_FRONT_AND_BACK on a double-buffered visual writes both
// buffers.
TEST(GLTrianglesInAWindow, FrontBufferDrawingIsShownByFlushAndFinish)
{
    struct Case {
        Window64::Buffering buffering;
        GLenum drawBuffer;
        bool depthTest;
        bool finish;  // glFinish instead of glFlush
    };
    const Case cases[] = {
        {Window64::kDouble, GL_FRONT, false, false},
        {Window64::kDouble, GL_FRONT, false, true},
        {Window64::kDouble, GL_FRONT, true, false},
        {Window64::kDouble, GL_FRONT, true, true},
        {Window64::kDouble, GL_FRONT_AND_BACK, false, false},
        {Window64::kDouble, GL_FRONT_AND_BACK, true, true},
        {Window64::kSingle, GL_FRONT, false, false},
        {Window64::kSingle, GL_FRONT, true, true},
        {Window64::kSingle, GL_FRONT_AND_BACK, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "buffering " << c.buffering << " draw buffer 0x" << std::hex
                                        << c.drawBuffer << " depth " << c.depthTest << " finish " << c.finish);
        Window64 w(c.buffering);
        ASSERT_NE(w.ctx, nullptr);
        GLboolean db = GL_FALSE;
        glGetBooleanv(GL_DOUBLEBUFFER, &db);
        ASSERT_EQ(bool(db), c.buffering == Window64::kDouble);
        glDrawBuffer(c.drawBuffer);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (c.depthTest) {
            glEnable(GL_DEPTH_TEST);
        }
        redTriangle();
        if (c.finish) {
            glFinish();
        } else {
            glFlush();
        }
        w.grab();
        ASSERT_NE(w.image, nullptr);
        EXPECT_EQ(w.pixel(10, 10), 0xFF0000ul);
        EXPECT_EQ(w.pixel(30, 12), 0xFF0000ul);
        EXPECT_EQ(w.pixel(50, 50), 0ul);
        if (db && c.drawBuffer == GL_FRONT_AND_BACK) {
            // The back buffer got the same fragments: a swap shows them.
            glXSwapBuffers(w.dpy, w.win);
            w.grab();
            EXPECT_EQ(w.pixel(10, 10), 0xFF0000ul);
            EXPECT_EQ(w.pixel(30, 12), 0xFF0000ul);
            EXPECT_EQ(w.pixel(50, 50), 0ul);
        }
    }
}

// Drawing into the back buffer of a double-buffered visual stays out of the
// window until the swap, whatever glFlush and glFinish do; after the swap
// the front buffer is the old back buffer and front drawing adds to it.
TEST(GLTrianglesInAWindow, BackBufferDrawingWaitsForTheSwap)
{
    Window64 w(Window64::kDouble);
    ASSERT_NE(w.ctx, nullptr);
    glDrawBuffer(GL_FRONT);
    glClearColor(0, 0, 1, 0);
    glClear(GL_COLOR_BUFFER_BIT);  // front: blue
    glDrawBuffer(GL_BACK);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);  // back: black with a red triangle
    redTriangle();
    glFlush();
    w.grab();
    EXPECT_EQ(w.pixel(10, 10), 0x0000FFul);
    EXPECT_EQ(w.pixel(50, 50), 0x0000FFul);
    glFinish();
    w.grab();
    EXPECT_EQ(w.pixel(10, 10), 0x0000FFul);

    glXSwapBuffers(w.dpy, w.win);
    w.grab();
    EXPECT_EQ(w.pixel(10, 10), 0xFF0000ul);
    EXPECT_EQ(w.pixel(50, 50), 0ul);

    // The front is now the image drawn as back: front drawing lands there.
    glDrawBuffer(GL_FRONT);
    glColor3f(0, 1, 0);
    glBegin(GL_TRIANGLES);
    glVertex2f(44, 44);
    glVertex2f(60, 44);
    glVertex2f(44, 60);
    glEnd();
    glFlush();
    w.grab();
    EXPECT_EQ(w.pixel(10, 10), 0xFF0000ul);
    EXPECT_EQ(w.pixel(46, 46), 0x00FF00ul);
    EXPECT_EQ(w.pixel(20, 50), 0ul);
}
