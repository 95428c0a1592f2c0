// GL 1.0 rules a program meets in a real 64 x 64 window: no colour buffer
// after glDrawBuffer(GL_NONE), the smallest mipmap level, texture
// coordinates of feedback and the raster position with texturing off, the
// raster distance and glMapGrid's counts.  Pixels are read back from the
// window.
#include <gtest/gtest.h>

#include "GLWindow64.h"

#include <cmath>
#include <string>
#include <vector>

using xtest::Window64;

namespace {

void rect(GLfloat x0, GLfloat y0, GLfloat x1, GLfloat y1, GLfloat z = 0.0f)
{
    glBegin(GL_QUADS);
    glVertex3f(x0, y0, z);
    glVertex3f(x1, y0, z);
    glVertex3f(x1, y1, z);
    glVertex3f(x0, y1, z);
    glEnd();
}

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
    rect(0, 0, 32, 64, 0.5f);  // near, left half: depth and stencil 1
    glDrawBuffer(GL_BACK);
    glStencilFunc(GL_ALWAYS, 0, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glColor3f(0, 0, 1);
    rect(0, 0, 64, 32, -0.5f);  // far, bottom half
    glDisable(GL_DEPTH_TEST);
    glStencilFunc(GL_EQUAL, 1, 0xFF);
    glColor3f(1, 1, 0);
    rect(0, 32, 64, 64);  // top half, only where the stencil is 1
    glDisable(GL_STENCIL_TEST);
    w.show();
    EXPECT_EQ(w.pixel(16, 16), 0x000000ul);  // hidden by the depth-only pass
    EXPECT_EQ(w.pixel(48, 16), 0x0000FFul);
    EXPECT_EQ(w.pixel(16, 48), 0xFFFF00ul);  // stencil 1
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
        GLfloat s, t;  // expected at object (0.75, 0.5, 0), current (0.25, 0.5)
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
             glTranslatef(0.125f, 0, 0);  // eye x 0.875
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
        ASSERT_EQ(glRenderMode(GL_RENDER), 12);  // token, x y z, r g b a, s t r q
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
    glRasterPos3f(0, 0, -20);  // beyond the far plane: invalid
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
