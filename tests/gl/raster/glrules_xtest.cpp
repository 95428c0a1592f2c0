// GL 1.0 rules a program meets in a real 64 x 64 window: no colour buffer
// after glDrawBuffer(GL_NONE), the smallest mipmap level, texture
// coordinates of feedback and the raster position with texturing off, the
// raster distance, glMapGrid's counts, the raster position's w, the largest
// texture image and the index bits of drawn index pixels.  Pixels are read
// back from the window.
#include <gtest/gtest.h>

#include "GLWindow64.h"
#include "XTestWindow.h"

#include <cmath>
#include <string>
#include <vector>

using xtest::rect;
using xtest::Window64;

namespace {

void identity()
{
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

} // namespace

// With no colour buffer to draw into, every way of writing colour writes
// none, while the depth and stencil buffers still take their values; the
// query reports GL_NONE.
TEST(GLDrawBufferNone, NothingReachesAColourBuffer)
{
    struct Case {
        const char *name;
        void (*draw)();
    } cases[] = {
        {"clear", [] { glClear(GL_COLOR_BUFFER_BIT); }},
        {"flat quad", [] { rect(8, 8, 56, 56); }},
        {"smooth quad",
         [] {
             glShadeModel(GL_SMOOTH);
             glBegin(GL_QUADS);
             glColor3f(1, 0, 0);
             glVertex2f(8, 8);
             glColor3f(0, 0, 1);
             glVertex2f(56, 8);
             glVertex2f(56, 56);
             glColor3f(1, 0, 0);
             glVertex2f(8, 56);
             glEnd();
         }},
        {"depth-tested quad",
         [] {
             glEnable(GL_DEPTH_TEST);
             rect(8, 8, 56, 56);
             glDisable(GL_DEPTH_TEST);
         }},
        {"blended quad",
         [] {
             glEnable(GL_BLEND);
             glBlendFunc(GL_ONE, GL_ONE);
             rect(8, 8, 56, 56);
             glDisable(GL_BLEND);
         }},
        {"wide points",
         [] {
             glPointSize(5);
             glBegin(GL_POINTS);
             glVertex2f(32.5f, 32.5f);
             glEnd();
             glPointSize(1);
         }},
        {"lines",
         [] {
             glBegin(GL_LINES);
             glVertex2f(8, 32.5f);
             glVertex2f(56, 32.5f);
             glEnd();
         }},
        {"bitmap",
         [] {
             static const GLubyte ones[8 * 4] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
             glRasterPos2f(30, 30);
             glBitmap(32, 8, 0, 0, 0, 0, ones);
         }},
        {"draw pixels",
         [] {
             std::vector<GLubyte> red(16 * 16 * 3, 0);
             for (size_t i = 0; i < red.size(); i += 3) {
                 red[i] = 255;
             }
             glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
             glRasterPos2f(24, 24);
             glDrawPixels(16, 16, GL_RGB, GL_UNSIGNED_BYTE, red.data());
         }},
        {"accumulation return",
         [] {
             glClearAccum(1, 0, 0, 1);
             glClear(GL_ACCUM_BUFFER_BIT);
             glAccum(GL_RETURN, 1.0f);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Window64 w(Window64::kDouble);
        ASSERT_TRUE(w.made);
        glClearColor(0, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDrawBuffer(GL_NONE);
        GLint mode = 0;
        glGetIntegerv(GL_DRAW_BUFFER, &mode);
        EXPECT_EQ(mode, GL_NONE);
        glClearColor(1, 0, 0, 1);
        glColor3f(1, 0, 0);
        c.draw();
        glDrawBuffer(GL_BACK);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        w.show();
        int other = 0;
        for (int y = 0; y < 64; y++) {
            for (int x = 0; x < 64; x++) {
                other += w.pixel(x, y) != 0x00FF00ul;
            }
        }
        EXPECT_EQ(other, 0);
        // The same draw into the back buffer changes pixels: the case
        // does draw something.
        glClearColor(0, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glClearColor(1, 0, 0, 1);
        glColor3f(1, 0, 0);
        c.draw();
        w.show();
        int drawn = 0;
        for (int y = 0; y < 64; y++) {
            for (int x = 0; x < 64; x++) {
                drawn += w.pixel(x, y) != 0x00FF00ul;
            }
        }
        EXPECT_GT(drawn, 0);
    }
}

// A depth-only pass: its depth hides what is drawn behind it later, and its
// stencil values mask a later draw.
TEST(GLDrawBufferNone, DepthAndStencilStillTakeTheirValues)
{
    Window64 w(Window64::kDouble);
    ASSERT_TRUE(w.made);
    glClearColor(0, 0, 0, 1);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 1, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    glDrawBuffer(GL_NONE);
    glColor3f(1, 0, 0);
    rect(0, 0, 32, 64, 0.5f); // near, left half: depth and stencil 1
    glDrawBuffer(GL_BACK);
    glStencilFunc(GL_ALWAYS, 0, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glColor3f(0, 0, 1);
    rect(0, 0, 64, 32, -0.5f); // far, bottom half
    glDisable(GL_DEPTH_TEST);
    glStencilFunc(GL_EQUAL, 1, 0xFF);
    glColor3f(1, 1, 0);
    rect(0, 32, 64, 64); // top half, only where the stencil is 1
    glDisable(GL_STENCIL_TEST);
    w.show();
    EXPECT_EQ(w.pixel(16, 16), 0x000000ul); // hidden by the depth-only pass
    EXPECT_EQ(w.pixel(48, 16), 0x0000FFul);
    EXPECT_EQ(w.pixel(16, 48), 0xFFFF00ul); // stencil 1
    EXPECT_EQ(w.pixel(48, 48), 0x000000ul);
}

// A mipmapped square texture of side 2^k, each level one colour, minified
// so far that lambda passes the last level: both mipmap filters sample the
// 1 x 1 level k.
TEST(GLMipmaps, TheSmallestLevelIsSampled)
{
    static const GLubyte colours[7][3] = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},    {255, 255, 0},
                                          {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
    Window64 w(Window64::kDouble);
    ASSERT_TRUE(w.made);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glEnable(GL_TEXTURE_2D);
    for (int k = 1; k <= 6; k++) {
        for (GLenum filter : {GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_LINEAR}) {
            SCOPED_TRACE("side " + std::to_string(1 << k) + (filter == GL_NEAREST_MIPMAP_NEAREST ? " NMN" : " LML"));
            for (int level = 0; level <= k; level++) {
                const int side = 1 << (k - level);
                std::vector<GLubyte> img;
                for (int i = 0; i < side * side; i++) {
                    img.insert(img.end(), colours[level], colours[level] + 3);
                }
                glTexImage2D(GL_TEXTURE_2D, level, 3, side, side, 0, GL_RGB, GL_UNSIGNED_BYTE, img.data());
            }
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(filter));
            glClear(GL_COLOR_BUFFER_BIT);
            // Two repeats of the texture per pixel: lambda is k + 1 (up to
            // float rounding), beyond the last level.
            glBegin(GL_QUADS);
            glTexCoord2f(0, 0);
            glVertex2f(8, 8);
            glTexCoord2f(8, 0);
            glVertex2f(12, 8);
            glTexCoord2f(8, 8);
            glVertex2f(12, 12);
            glTexCoord2f(0, 8);
            glVertex2f(8, 12);
            glEnd();
            w.show();
            const unsigned long want = (unsigned long)colours[k][0] << 16 | colours[k][1] << 8 | colours[k][2];
            EXPECT_EQ(w.pixel(10, 10), want);
        }
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Texture-coordinate generation and the texture matrix apply to the texture
// coordinates that feedback reports and to the raster position's, whether
// or not texturing is enabled.
TEST(GLTextureCoordinates, FeedbackAndRasterPositionWithTexturingOff)
{
    struct Case {
        const char *name;
        void (*setUp)();
        GLfloat s, t; // expected at object (0.75, 0.5, 0), current (0.25, 0.5)
    } cases[] = {
        {"texture matrix",
         [] {
             glMatrixMode(GL_TEXTURE);
             glScalef(2, 2, 1);
             glMatrixMode(GL_MODELVIEW);
         },
         0.5f, 1.0f},
        {"object-linear s and t",
         [] {
             static const GLfloat s[4] = {2, 0, 0, 0}, t[4] = {0, 0, 0, 3};
             glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
             glTexGenfv(GL_S, GL_OBJECT_PLANE, s);
             glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
             glTexGenfv(GL_T, GL_OBJECT_PLANE, t);
             glEnable(GL_TEXTURE_GEN_S);
             glEnable(GL_TEXTURE_GEN_T);
         },
         1.5f, 3.0f},
        {"eye-linear s and the matrix",
         [] {
             static const GLfloat s[4] = {1, 0, 0, 0};
             glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
             glTexGenfv(GL_S, GL_EYE_PLANE, s);
             glEnable(GL_TEXTURE_GEN_S);
             glTranslatef(0.125f, 0, 0); // eye x 0.875
             glMatrixMode(GL_TEXTURE);
             glScalef(2, 1, 1);
             glMatrixMode(GL_MODELVIEW);
         },
         1.75f, 0.5f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Window64 w(Window64::kDouble);
        ASSERT_TRUE(w.made);
        identity();
        glDisable(GL_TEXTURE_2D);
        glTexCoord2f(0.25f, 0.5f);
        c.setUp();

        GLfloat buf[16] = {};
        glFeedbackBuffer(16, GL_3D_COLOR_TEXTURE, buf);
        glRenderMode(GL_FEEDBACK);
        glBegin(GL_POINTS);
        glVertex3f(0.75f, 0.5f, 0);
        glEnd();
        ASSERT_EQ(glRenderMode(GL_RENDER), 12); // token, x y z, r g b a, s t r q
        EXPECT_FLOAT_EQ(buf[8], c.s);
        EXPECT_FLOAT_EQ(buf[9], c.t);

        glRasterPos3f(0.75f, 0.5f, 0);
        GLfloat coords[4] = {};
        glGetFloatv(GL_CURRENT_RASTER_TEXTURE_COORDS, coords);
        EXPECT_FLOAT_EQ(coords[0], c.s);
        EXPECT_FLOAT_EQ(coords[1], c.t);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

// The raster distance is the eye-space distance of the raster position
// (its eye depth, as fog takes it), kept while a later position is invalid.
TEST(GLRasterPosition, DistanceIsTheEyeDepth)
{
    Window64 w(Window64::kDouble);
    ASSERT_TRUE(w.made);
    identity();
    glMatrixMode(GL_PROJECTION);
    glOrtho(-1, 1, -1, 1, 0, 10);
    glMatrixMode(GL_MODELVIEW);
    GLfloat d = -1;
    glRasterPos3f(0, 0, -4);
    glGetFloatv(GL_CURRENT_RASTER_DISTANCE, &d);
    EXPECT_FLOAT_EQ(d, 4.0f);
    glTranslatef(0.5f, 0, -2);
    glRasterPos3f(0, 0.25f, -1);
    glGetFloatv(GL_CURRENT_RASTER_DISTANCE, &d);
    EXPECT_FLOAT_EQ(d, 3.0f);
    glRasterPos3f(0, 0, -20); // beyond the far plane: invalid
    GLboolean valid = GL_TRUE;
    glGetBooleanv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
    EXPECT_EQ(valid, GL_FALSE);
    glGetFloatv(GL_CURRENT_RASTER_DISTANCE, &d);
    EXPECT_FLOAT_EQ(d, 3.0f);
}

// A grid of no segments, or fewer, is refused and leaves the grid as it was.
TEST(GLMapGrid, CountsBelowOneAreInvalid)
{
    Window64 w(Window64::kDouble);
    ASSERT_TRUE(w.made);
    glMapGrid1f(4, 0, 1);
    glMapGrid2f(5, 0, 1, 6, 0, 1);
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    struct Case {
        const char *name;
        void (*call)();
    } cases[] = {
        {"1f 0", [] { glMapGrid1f(0, 2, 3); }},
        {"1d -1", [] { glMapGrid1d(-1, 2, 3); }},
        {"2f nu 0", [] { glMapGrid2f(0, 2, 3, 7, 2, 3); }},
        {"2d nv -3", [] { glMapGrid2d(7, 2, 3, -3, 2, 3); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.call();
        EXPECT_EQ(glGetError(), GLenum(GL_INVALID_VALUE));
        GLint n1 = 0, n2[2] = {};
        GLfloat d1[2] = {}, d2[4] = {};
        glGetIntegerv(GL_MAP1_GRID_SEGMENTS, &n1);
        glGetIntegerv(GL_MAP2_GRID_SEGMENTS, n2);
        glGetFloatv(GL_MAP1_GRID_DOMAIN, d1);
        glGetFloatv(GL_MAP2_GRID_DOMAIN, d2);
        EXPECT_EQ(n1, 4);
        EXPECT_EQ(n2[0], 5);
        EXPECT_EQ(n2[1], 6);
        EXPECT_EQ(d1[0], 0.0f);
        EXPECT_EQ(d1[1], 1.0f);
        EXPECT_EQ(d2[0], 0.0f);
        EXPECT_EQ(d2[3], 1.0f);
    }
}

namespace {

// An 8-bit PseudoColor GLX pixmap of 16 x 16 on the second screen with a
// current colour-index context; its pixels read back as indices.
struct IndexPixmap {
    xtest::DisplayPtr d;
    XVisualInfo vi = xtest::matchVisual(d.dpy, 1, 8, PseudoColor);
    Pixmap pm = XCreatePixmap(d.dpy, RootWindow(d.dpy, 1), 16, 16, 8);
    GLXPixmap gp = glXCreateGLXPixmap(d.dpy, &vi, pm);
    GLXContext ctx = glXCreateContext(d.dpy, &vi, nullptr, False);
    Bool made = glXMakeCurrent(d.dpy, gp, ctx);
    ~IndexPixmap()
    {
        glXMakeCurrent(d.dpy, 0, nullptr);
        glXDestroyContext(d.dpy, ctx);
        glXDestroyGLXPixmap(d.dpy, gp);
        XFreePixmap(d.dpy, pm);
        XSync(d.dpy, False);
        __glDDXValidateDrawables();
    }
    unsigned long index(int x, int y) const
    {
        glFinish();
        XSync(d.dpy, False);
        XImage *image = XGetImage(d.dpy, pm, x, 15 - y, 1, 1, AllPlanes, ZPixmap);
        unsigned long pixel = image ? XGetPixel(image, 0, 0) : ~0ul;
        if (image) {
            XDestroyImage(image);
        }
        return pixel;
    }
};

// GL_CURRENT_RASTER_POSITION reads the clip w as its fourth value: 1 on a
// fresh context, 2 after glRasterPos4f(20, 30, 0, 2), whose window position
// (object coordinates divided by w) is where glDrawPixels then draws.
void rasterPositionW()
{
    Window64 w(Window64::kDouble);
    ASSERT_TRUE(w.made);
    GLfloat pos[4] = {-1, -1, -1, -1};
    glGetFloatv(GL_CURRENT_RASTER_POSITION, pos);
    EXPECT_EQ(pos[0], 0.0f);
    EXPECT_EQ(pos[1], 0.0f);
    EXPECT_EQ(pos[2], 0.0f);
    EXPECT_EQ(pos[3], 1.0f);
    glRasterPos4f(20, 30, 0, 2);
    glGetFloatv(GL_CURRENT_RASTER_POSITION, pos);
    EXPECT_FLOAT_EQ(pos[0], 10.0f);
    EXPECT_FLOAT_EQ(pos[1], 15.0f);
    EXPECT_FLOAT_EQ(pos[2], 0.5f);
    EXPECT_EQ(pos[3], 2.0f);
    static const GLubyte red[2 * 2 * 3] = {255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0};
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glDrawPixels(2, 2, GL_RGB, GL_UNSIGNED_BYTE, red);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    w.show();
    EXPECT_EQ(w.pixel(10, 15), 0xFF0000ul);
    EXPECT_EQ(w.pixel(11, 16), 0xFF0000ul);
    EXPECT_EQ(w.pixel(9, 15), 0x000000ul);
    EXPECT_EQ(w.pixel(12, 15), 0x000000ul);
}

// A texture image wider or higher than GL_MAX_TEXTURE_SIZE plus its border
// is refused with GL_INVALID_VALUE and leaves the texture as it was; the
// largest size is accepted.
void largestTextureImage()
{
    Window64 w(Window64::kDouble);
    ASSERT_TRUE(w.made);
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    EXPECT_EQ(largest, 1024);
    static const GLubyte green[2 * 2 * 3] = {0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0};
    static const std::vector<GLubyte> red = [] {
        std::vector<GLubyte> v(2050 * 4 * 3, 0);
        for (size_t i = 0; i < v.size(); i += 3) {
            v[i] = 255;
        }
        return v;
    }();
    struct Load {
        const char *name;
        GLsizei width, height; // height 0: a 1D image
        GLint border;
        GLenum error;
    } loads[] = {
        {"1D 2050 with border", 2050, 0, 1, GL_INVALID_VALUE},
        {"1D 2048", 2048, 0, 0, GL_INVALID_VALUE},
        {"1D 1026 with border", 1026, 0, 1, GL_NO_ERROR},
        {"2D 2048 x 2", 2048, 2, 0, GL_INVALID_VALUE},
        {"2D 2 x 2048", 2, 2048, 0, GL_INVALID_VALUE},
        {"2D 2050 x 4 with border", 2050, 4, 1, GL_INVALID_VALUE},
        {"2D 1024 x 2", 1024, 2, 0, GL_NO_ERROR},
        {"2D 1026 x 4 with border", 1026, 4, 1, GL_NO_ERROR},
    };
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
    for (GLenum target : {GL_TEXTURE_1D, GL_TEXTURE_2D}) {
        glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    for (const Load &l : loads) {
        SCOPED_TRACE(l.name);
        const GLenum target = l.height ? GL_TEXTURE_2D : GL_TEXTURE_1D;
        if (l.height) {
            glTexImage2D(GL_TEXTURE_2D, 0, 3, 2, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, green);
        } else {
            glTexImage1D(GL_TEXTURE_1D, 0, 3, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, green);
        }
        ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        if (l.height) {
            glTexImage2D(GL_TEXTURE_2D, 0, 3, l.width, l.height, l.border, GL_RGB, GL_UNSIGNED_BYTE, red.data());
        } else {
            glTexImage1D(GL_TEXTURE_1D, 0, 3, l.width, l.border, GL_RGB, GL_UNSIGNED_BYTE, red.data());
        }
        EXPECT_EQ(glGetError(), l.error);
        glEnable(target);
        glClear(GL_COLOR_BUFFER_BIT);
        glBegin(GL_QUADS);
        glTexCoord2f(0.25f, 0.25f);
        glVertex2f(8, 8);
        glVertex2f(24, 8);
        glVertex2f(24, 24);
        glVertex2f(8, 24);
        glEnd();
        glDisable(target);
        w.show();
        EXPECT_EQ(w.pixel(16, 16), l.error == GL_NO_ERROR ? 0xFF0000ul : 0x00FF00ul);
    }
}

// In colour-index mode an index drawn by glDrawPixels keeps the buffer's
// eight index bits (after the index shift and offset), as the current
// index of glIndexi does: 0x1FA and -6 both store 0xFA.
void drawnIndexBits()
{
    IndexPixmap w;
    ASSERT_TRUE(w.made);
    glViewport(0, 0, 16, 16);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 16, 0, 16, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glClearIndex(0);
    glClear(GL_COLOR_BUFFER_BIT);
    glIndexi(0x1FA);
    glBegin(GL_QUADS);
    glVertex2f(0, 0);
    glVertex2f(4, 0);
    glVertex2f(4, 4);
    glVertex2f(0, 4);
    glEnd();
    EXPECT_EQ(w.index(2, 2), 0xFAul);

    static const GLushort wide = 0x1FA;
    static const GLint negative = -6;
    static const GLubyte small = 0xFA;
    struct Draw {
        const char *name;
        GLenum type;
        const void *data;
        GLint offset;
    } draws[] = {
        {"unsigned short 0x1FA", GL_UNSIGNED_SHORT, &wide, 0},
        {"int -6", GL_INT, &negative, 0},
        {"unsigned byte 0xFA", GL_UNSIGNED_BYTE, &small, 0},
        {"unsigned byte 0xFA offset by 0x300", GL_UNSIGNED_BYTE, &small, 0x300},
    };
    int x = 6;
    for (const Draw &d : draws) {
        SCOPED_TRACE(d.name);
        glPixelTransferi(GL_INDEX_OFFSET, d.offset);
        glRasterPos2i(x, 8);
        glDrawPixels(1, 1, GL_COLOR_INDEX, d.type, d.data);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        EXPECT_EQ(w.index(x, 8), 0xFAul);
        x += 2;
    }
}

} // namespace

// Three rules, each in its own window: the raster position's w, the largest
// texture image and the index bits of drawn index pixels.
TEST(GLRules, RasterWTextureSizeAndDrawnIndices)
{
    struct Case {
        const char *name;
        void (*check)();
    } cases[] = {
        {"raster position w is the clip w", rasterPositionW},
        {"texture images beyond the largest size are refused", largestTextureImage},
        {"drawn indices keep the buffer's index bits", drawnIndexBits},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.check();
    }
}
