// Textures in a real 64 x 64 window: image and parameter errors, sampling
// with the texture functions, mipmap completeness and the GLU mipmap
// builder, read back from the window.
#include <gtest/gtest.h>

#include <GL/glu.h>

#include "GLWindow64.h"

#include <cstring>
#include <limits>
#include <vector>

using xtest::Window64;

namespace {

void quad(GLfloat s0 = 0, GLfloat t0 = 0, GLfloat s1 = 1, GLfloat t1 = 1)
{
    glBegin(GL_QUADS);
    glTexCoord2f(s0, t0);
    glVertex2f(0, 0);
    glTexCoord2f(s1, t0);
    glVertex2f(64, 0);
    glTexCoord2f(s1, t1);
    glVertex2f(64, 64);
    glTexCoord2f(s0, t1);
    glVertex2f(0, 64);
    glEnd();
}

// The 2x2 texture red, green (bottom row) / blue, white (top row).
void loadQuadrants()
{
    static const GLubyte rgb[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, 3, 2, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

bool nearTexel(unsigned long got, unsigned long want, int tol)
{
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = int((got >> shift) & 0xFF), b = int((want >> shift) & 0xFF);
        if (a - b > tol || b - a > tol) {
            return false;
        }
    }
    return true;
}

} // namespace

TEST(GLTextureInAWindow, ImageAndParameterErrors)
{
    Window64 w;
    ASSERT_TRUE(w.made);
    std::vector<GLubyte> pixels(18 * 18 * 4);
    struct Case {
        const char *what;
        void (*call)(const GLubyte *);
        GLenum error;
    };
    const Case cases[] = {
        {"2^n+1 with border 1",
         [](const GLubyte *p) { glTexImage2D(GL_TEXTURE_2D, 0, 3, 17, 17, 1, GL_RGB, GL_UNSIGNED_BYTE, p); },
         GL_INVALID_VALUE},
        {"2^n+2 with border 1",
         [](const GLubyte *p) { glTexImage2D(GL_TEXTURE_2D, 0, 3, 18, 18, 1, GL_RGB, GL_UNSIGNED_BYTE, p); },
         GL_NO_ERROR},
        {"border 2", [](const GLubyte *p) { glTexImage2D(GL_TEXTURE_2D, 0, 3, 4, 4, 2, GL_RGB, GL_UNSIGNED_BYTE, p); },
         GL_INVALID_VALUE},
        {"bitmap with RGB", [](const GLubyte *p) { glTexImage2D(GL_TEXTURE_2D, 0, 3, 4, 4, 0, GL_RGB, GL_BITMAP, p); },
         GL_INVALID_ENUM},
        {"bitmap with colour index",
         [](const GLubyte *p) { glTexImage2D(GL_TEXTURE_2D, 0, 1, 8, 8, 0, GL_COLOR_INDEX, GL_BITMAP, p); },
         GL_NO_ERROR},
        {"1D image into the 2D target",
         [](const GLubyte *p) { glTexImage1D(GL_TEXTURE_2D, 0, 3, 4, 0, GL_RGB, GL_UNSIGNED_BYTE, p); },
         GL_INVALID_ENUM},
        {"level 11", [](const GLubyte *p) { glTexImage2D(GL_TEXTURE_2D, 11, 3, 4, 4, 0, GL_RGB, GL_UNSIGNED_BYTE, p); },
         GL_INVALID_VALUE},
        {"5 components",
         [](const GLubyte *p) { glTexImage2D(GL_TEXTURE_2D, 0, 5, 4, 4, 0, GL_RGB, GL_UNSIGNED_BYTE, p); },
         GL_INVALID_VALUE},
        {"depth component format",
         [](const GLubyte *p) { glTexImage2D(GL_TEXTURE_2D, 0, 1, 4, 4, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE, p); },
         GL_INVALID_ENUM},
        {"scalar border colour", [](const GLubyte *) { glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, 0); },
         GL_INVALID_ENUM},
        {"wrap mode GL_LINEAR", [](const GLubyte *) { glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_LINEAR); },
         GL_INVALID_ENUM},
        {"sphere map for r", [](const GLubyte *) { glTexGeni(GL_R, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP); },
         GL_INVALID_ENUM},
        {"sphere map for s", [](const GLubyte *) { glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP); }, GL_NO_ERROR},
        {"env mode GL_REPLACE-like value",
         [](const GLubyte *) { glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_ADD); }, GL_INVALID_ENUM},
        {"env colour through the scalar form",
         [](const GLubyte *) { glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, 1.0f); }, GL_INVALID_ENUM},
    };
    for (const Case &c : cases) {
        while (glGetError() != GL_NO_ERROR) {
        }
        c.call(pixels.data());
        EXPECT_EQ(glGetError(), c.error) << c.what;
    }
    // The accepted bordered image is there with its size; a refused one
    // changed nothing.
    GLint width = 0, border = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_BORDER, &border);
    EXPECT_EQ(width, 8); // the colour-index bitmap came last
    EXPECT_EQ(border, 0);
    GLfloat env[4];
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, std::vector<GLfloat>{1.0f, 0.5f, 2.0f, -1.0f}.data());
    glGetTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, env);
    EXPECT_FLOAT_EQ(env[0], 1.0f);
    EXPECT_NEAR(env[1], 0.5f, 1e-6);
    EXPECT_FLOAT_EQ(env[2], 1.0f);
    EXPECT_FLOAT_EQ(env[3], 0.0f);
}

TEST(GLTextureInAWindow, NearestDecalAndModulate)
{
    Window64 w;
    ASSERT_TRUE(w.made);
    loadQuadrants();
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
    quad();
    w.show();
    for (int y = 0; y < 64; y++) {
        for (int x = 0; x < 64; x++) {
            const unsigned long want = y < 32 ? (x < 32 ? 0xFF0000ul : 0x00FF00ul) : (x < 32 ? 0x0000FFul : 0xFFFFFFul);
            ASSERT_EQ(w.pixel(x, y), want) << x << "," << y;
        }
    }
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glColor3f(0.5f, 0.5f, 0.5f);
    quad();
    w.show();
    const unsigned long white = w.pixel(48, 48);
    EXPECT_TRUE(white == 0x7F7F7Ful || white == 0x808080ul) << std::hex << white;
    const unsigned long red = w.pixel(10, 10);
    EXPECT_TRUE(red == 0x7F0000ul || red == 0x800000ul) << std::hex << red;

    // Texturing off: the plain colour.
    glDisable(GL_TEXTURE_2D);
    glColor3f(0, 0, 1);
    quad();
    w.show();
    EXPECT_EQ(w.pixel(48, 48), 0x0000FFul);

    // GL_REPEAT wraps coordinates beyond 1; GL_CLAMP holds the edge texel.
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
    quad(1.0f, 1.0f, 2.0f, 2.0f);
    w.show();
    EXPECT_EQ(w.pixel(10, 10), 0xFF0000ul);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    quad(1.0f, 1.0f, 2.0f, 2.0f);
    w.show();
    EXPECT_EQ(w.pixel(10, 10), 0xFFFFFFul);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(GLTextureInAWindow, LinearFilterBlendsNeighbours)
{
    Window64 w;
    ASSERT_TRUE(w.made);
    // A 2x1 luminance texture black, white, linear, clamped: the middle of
    // the quad is grey, the ends hold their texels.
    static const GLubyte lum[] = {0, 255};
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, 1, 2, 1, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, lum);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glEnable(GL_TEXTURE_2D);
    glColor3f(1, 1, 1);
    quad();
    w.show();
    // Between the texel centres (s 1/4 .. 3/4) the weight of white is
    // u - 0.5 with u = 2s; outside them the clamped edge mixes in the
    // border colour (black): the left quarter is black, the right one
    // fades from white towards black.
    for (int x = 16; x < 48; x++) {
        const double a = 2.0 * (x + 0.5) / 64.0 - 0.5;
        const unsigned long v = (unsigned long)(a * 255.0 + 0.5);
        EXPECT_TRUE(nearTexel(w.pixel(x, 32), v * 0x010101ul, 2)) << x << " " << std::hex << w.pixel(x, 32);
    }
    EXPECT_EQ(w.pixel(2, 32), 0ul);
    EXPECT_TRUE(nearTexel(w.pixel(63, 32), 0x848484ul, 3)) << std::hex << w.pixel(63, 32);
    // GL_BLEND with the environment colour: (1 - L) Cf + L Cc.
    const GLfloat cc[4] = {1, 0, 0, 1};
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, cc);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_BLEND);
    glColor3f(0, 0, 1);
    quad();
    w.show();
    EXPECT_TRUE(nearTexel(w.pixel(32, 32), 0x7F007Ful, 6)) << std::hex << w.pixel(32, 32);
}

TEST(GLTextureInAWindow, MipmapCompleteness)
{
    Window64 w;
    ASSERT_TRUE(w.made);
    // 8x2 texture; each level one colour: red, green, blue, white.
    const GLubyte colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    const int sizes[4][2] = {{8, 2}, {4, 1}, {2, 1}, {1, 1}};
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int level = 0; level < 4; level++) {
        std::vector<GLubyte> img;
        for (int i = 0; i < sizes[level][0] * sizes[level][1]; i++) {
            img.insert(img.end(), colours[level], colours[level] + 3);
        }
        glTexImage2D(GL_TEXTURE_2D, level, 3, sizes[level][0], sizes[level][1], 0, GL_RGB, GL_UNSIGNED_BYTE,
                     img.data());
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
    glEnable(GL_TEXTURE_2D);
    glColor3f(1, 1, 0);
    // Magnified: level 0 (red).
    quad();
    w.show();
    EXPECT_EQ(w.pixel(32, 32), 0xFF0000ul);
    // 8 texels over 2 pixels in s (rho 16, lambda 2): level 2 (blue).
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(0, 0);
    glTexCoord2f(1, 0);
    glVertex2f(2, 0);
    glTexCoord2f(1, 1);
    glVertex2f(2, 2);
    glTexCoord2f(0, 1);
    glVertex2f(0, 2);
    glEnd();
    w.show();
    EXPECT_EQ(w.pixel(0, 0), 0x0000FFul);

    // Level 1 of the wrong size: texturing is off, the quad shows glColor.
    const GLubyte wrong[6 * 3] = {};
    glTexImage2D(GL_TEXTURE_2D, 1, 3, 2, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, wrong);
    quad();
    w.show();
    EXPECT_EQ(w.pixel(32, 32), 0xFFFF00ul);
    // Linear minification needs level 0 only.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    quad();
    w.show();
    EXPECT_EQ(w.pixel(32, 32), 0xFF0000ul);

    // A 1x1 mipmapped texture samples level 0, never an empty level 1.
    const GLubyte one[3] = {0, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, 3, 1, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, one);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(0, 0);
    glTexCoord2f(40, 0);
    glVertex2f(4, 0);
    glTexCoord2f(40, 40);
    glVertex2f(4, 4);
    glTexCoord2f(0, 40);
    glVertex2f(0, 4);
    glEnd();
    w.show();
    EXPECT_EQ(w.pixel(1, 1), 0x00FFFFul);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(GLTextureInAWindow, HugeAndNaNCoordinatesStayInside)
{
    Window64 w;
    ASSERT_TRUE(w.made);
    loadQuadrants();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glEnable(GL_TEXTURE_2D);
    const GLfloat nan = std::numeric_limits<GLfloat>::quiet_NaN();
    const GLfloat big = 3e30f;
    for (GLenum wrap : {GL_REPEAT, GL_CLAMP}) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLint(wrap));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLint(wrap));
        quad(-big, nan, big, -big);
        quad(nan, nan, nan, nan);
    }
    w.show();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(GLTextureInAWindow, GeneratedCoordinates)
{
    Window64 w;
    ASSERT_TRUE(w.made);
    loadQuadrants();
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
    // Object-linear s = x / 64, t = y / 64: the four quadrants again,
    // whatever the vertices' own coordinates.
    const GLfloat sPlane[4] = {1.0f / 64, 0, 0, 0}, tPlane[4] = {0, 1.0f / 64, 0, 0};
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
    glTexGenfv(GL_S, GL_OBJECT_PLANE, sPlane);
    glTexGenfv(GL_T, GL_OBJECT_PLANE, tPlane);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    quad(0.9f, 0.9f, 0.9f, 0.9f);
    w.show();
    EXPECT_EQ(w.pixel(10, 10), 0xFF0000ul);
    EXPECT_EQ(w.pixel(50, 10), 0x00FF00ul);
    EXPECT_EQ(w.pixel(10, 50), 0x0000FFul);
    EXPECT_EQ(w.pixel(50, 50), 0xFFFFFFul);
    // Eye-linear planes take the modelview matrix of the glTexGen call: set
    // under a translation by -32 in x, s is (x + 32) / 64 at drawing time
    // without it, so the left half already samples the right column.
    glPushMatrix();
    glTranslatef(-32, 0, 0);
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
    glTexGenfv(GL_S, GL_EYE_PLANE, sPlane);
    glPopMatrix();
    glDisable(GL_TEXTURE_GEN_T);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
    glEnable(GL_TEXTURE_GEN_T);
    glTexGenfv(GL_T, GL_EYE_PLANE, tPlane);
    quad();
    w.show();
    EXPECT_EQ(w.pixel(10, 10), 0x00FF00ul);
    // The texture matrix applies to generated coordinates too.
    glMatrixMode(GL_TEXTURE);
    glTranslatef(0.5f, 0, 0);
    glMatrixMode(GL_MODELVIEW);
    quad();
    w.show();
    EXPECT_EQ(w.pixel(10, 10), 0xFF0000ul);
}

TEST(GLTextureInAWindow, GetTexImageReturnsTheTexels)
{
    Window64 w;
    ASSERT_TRUE(w.made);
    loadQuadrants();
    GLubyte out[2 * 2 * 4];
    std::memset(out, 0x55, sizeof out);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, out);
    const GLubyte want[] = {255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0, 255, 255, 255, 0};
    EXPECT_EQ(0, std::memcmp(out, want, sizeof want));
    glGetTexImage(GL_TEXTURE_2D, 0, GL_COLOR_INDEX, GL_UNSIGNED_BYTE, out);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_ENUM));
    glGetTexImage(GL_TEXTURE_2D, 11, GL_RGBA, GL_UNSIGNED_BYTE, out);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_VALUE));
}

TEST(GLUMipmaps, BuildLevelsOfAnySize)
{
    Window64 w;
    ASSERT_TRUE(w.made);
    std::vector<GLubyte> image(300 * 200 * 3, 200);
    EXPECT_EQ(gluBuild2DMipmaps(GL_TEXTURE_2D, 3, 300, 200, GL_RGB, GL_UNSIGNED_BYTE, image.data()), 0);
    GLint width = 0, height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    EXPECT_EQ(width, 256);
    EXPECT_EQ(height, 256);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 8, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, 1);
    // The unpack modes the builder changed are back.
    GLint alignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 4);

    // 5x3 becomes 4x4, 2x2, 1x1 and nothing more.
    EXPECT_EQ(gluBuild2DMipmaps(GL_TEXTURE_2D, 3, 5, 3, GL_RGB, GL_UNSIGNED_BYTE, image.data()), 0);
    const int want[3] = {4, 2, 1};
    for (int level = 0; level < 3; level++) {
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &height);
        EXPECT_EQ(width, want[level]) << level;
        EXPECT_EQ(height, want[level]) << level;
    }
    // The texture is complete and draws its colour under mipmapping.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
    glEnable(GL_TEXTURE_2D);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(0, 0);
    glTexCoord2f(8, 0);
    glVertex2f(8, 0);
    glTexCoord2f(8, 8);
    glVertex2f(8, 8);
    glTexCoord2f(0, 8);
    glVertex2f(0, 8);
    glEnd();
    w.show();
    EXPECT_TRUE(nearTexel(w.pixel(3, 3), 0xC8C8C8ul, 1)) << std::hex << w.pixel(3, 3);

    EXPECT_EQ(gluBuild2DMipmaps(GL_TEXTURE_2D, 3, 0, 3, GL_RGB, GL_UNSIGNED_BYTE, image.data()), GLU_INVALID_VALUE);
    EXPECT_EQ(gluBuild2DMipmaps(GL_TEXTURE_2D, 3, 4, 4, GL_RGB, GL_RGB, image.data()), GLU_INVALID_ENUM);
    EXPECT_EQ(gluBuild1DMipmaps(GL_TEXTURE_1D, 3, 6, GL_RGB, GL_UNSIGNED_BYTE, image.data()), 0);
    glGetTexLevelParameteriv(GL_TEXTURE_1D, 0, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, 8);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(GLUMipmaps, ScaleImage)
{
    Window64 w;
    ASSERT_TRUE(w.made);
    const GLushort quadIn[4] = {0, 1, 1, 1};
    GLushort out[4] = {7, 7, 7, 7};
    EXPECT_EQ(gluScaleImage(GL_LUMINANCE, 2, 2, GL_UNSIGNED_SHORT, quadIn, 1, 1, GL_UNSIGNED_SHORT, out), 0);
    EXPECT_EQ(out[0], 1);
    // The box filter truncates: 2x1 values 0, 1 halve to 0.
    out[0] = 7;
    EXPECT_EQ(gluScaleImage(GL_LUMINANCE, 2, 1, GL_UNSIGNED_SHORT, quadIn, 1, 1, GL_UNSIGNED_SHORT, out), 0);
    EXPECT_EQ(out[0], 0);
    out[0] = 7;
    EXPECT_EQ(gluScaleImage(GL_LUMINANCE, 2, 2, GL_UNSIGNED_SHORT, quadIn, 0, 1, GL_UNSIGNED_SHORT, out), 0);
    EXPECT_EQ(out[0], 7);
    EXPECT_EQ(gluScaleImage(GL_LUMINANCE, 2, 2, GL_UNSIGNED_SHORT, quadIn, -1, 1, GL_UNSIGNED_SHORT, out), 100901);
    EXPECT_EQ(gluScaleImage(GL_RGB + 100, 2, 2, GL_UNSIGNED_SHORT, quadIn, 1, 1, GL_UNSIGNED_SHORT, out), 100900);
    EXPECT_EQ(gluScaleImage(GL_LUMINANCE, 2, 2, GL_UNSIGNED_SHORT, quadIn, 1, 1, GL_RGB, out), 100900);

    // Byte round trips and types.
    const GLubyte bytes[2] = {255, 0};
    GLubyte back[2] = {};
    EXPECT_EQ(gluScaleImage(GL_LUMINANCE, 2, 1, GL_UNSIGNED_BYTE, bytes, 2, 1, GL_UNSIGNED_BYTE, back), 0);
    EXPECT_EQ(back[0], 255);
    EXPECT_EQ(back[1], 0);
    const GLbyte sb[1] = {127};
    GLbyte sback[1] = {};
    EXPECT_EQ(gluScaleImage(GL_LUMINANCE, 1, 1, GL_BYTE, sb, 1, 1, GL_BYTE, sback), 0);
    EXPECT_EQ(sback[0], 127);
    // Floats beyond 0..1 are clamped, NaN gives 0.
    const GLfloat f[3] = {2.0f, -1.0f, std::numeric_limits<GLfloat>::quiet_NaN()};
    GLushort us[3] = {1, 1, 1};
    EXPECT_EQ(gluScaleImage(GL_LUMINANCE, 3, 1, GL_FLOAT, f, 3, 1, GL_UNSIGNED_SHORT, us), 0);
    EXPECT_EQ(us[0], 65535);
    EXPECT_EQ(us[1], 0);
    EXPECT_EQ(us[2], 0);
    // Unpack alignment 4: a 3-pixel RGB row is read 12 bytes apart.
    GLubyte rows[24] = {};
    rows[12] = 255; // row 1, pixel 0, red
    GLubyte rgbOut[18] = {};
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    EXPECT_EQ(gluScaleImage(GL_RGB, 3, 2, GL_UNSIGNED_BYTE, rows, 3, 2, GL_UNSIGNED_BYTE, rgbOut), 0);
    EXPECT_EQ(rgbOut[9], 255);
    // Enlarging wraps round: the first of four pixels takes part of the last
    // input pixel.
    const GLushort two[2] = {0, 65535};
    GLushort four[4] = {};
    EXPECT_EQ(gluScaleImage(GL_LUMINANCE, 2, 1, GL_UNSIGNED_SHORT, two, 4, 1, GL_UNSIGNED_SHORT, four), 0);
    EXPECT_GT(four[0], 0);
    EXPECT_LT(four[0], 65535);
}

TEST(GLUMipmaps, WithoutAContextTheSnapshotKeepsInitialValues)
{
    // No current context: the pixel-store queries answer nothing, and the
    // scaling still reads rows with the initial alignment of 4.
    const GLubyte rows[8] = {10, 20, 0, 0, 30, 40, 0, 0};
    // Packing with alignment 4 too: rows 4 bytes apart in the output.
    GLubyte packed[8] = {};
    EXPECT_EQ(gluScaleImage(GL_LUMINANCE, 2, 2, GL_UNSIGNED_BYTE, rows, 2, 2, GL_UNSIGNED_BYTE, packed), 0);
    EXPECT_EQ(packed[0], 10);
    EXPECT_EQ(packed[1], 20);
    EXPECT_EQ(packed[4], 30);
    EXPECT_EQ(packed[5], 40);
}

TEST(GLSmoothPolygons, SharedEdgeCoverageAddsUpToOne)
{
    Window64 w;
    ASSERT_TRUE(w.made);
    glEnable(GL_POLYGON_SMOOTH);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    for (GLenum hint : {GL_NICEST, GL_FASTEST}) {
        glHint(GL_POLYGON_SMOOTH_HINT, hint);
        glClear(GL_COLOR_BUFFER_BIT);
        glColor4f(0.5f, 0.5f, 0.5f, 1.0f);
        // Two triangles splitting the square (8.3, 8.3) .. (55.7, 55.7)
        // along a diagonal that cuts many pixels off-centre.
        glBegin(GL_TRIANGLES);
        glVertex2f(8.3f, 8.3f);
        glVertex2f(55.7f, 8.3f);
        glVertex2f(55.7f, 55.7f);
        glVertex2f(8.3f, 8.3f);
        glVertex2f(55.7f, 55.7f);
        glVertex2f(8.3f, 55.7f);
        glEnd();
        w.show();
        int partial = 0;
        for (int y = 0; y < 64; y++) {
            for (int x = 0; x < 64; x++) {
                const unsigned long p = w.pixel(x, y);
                const int g = int((p >> 8) & 0xFF);
                ASSERT_LE(g, 0x81) << x << "," << y << " hint " << hint;
                if (x >= 9 && x <= 54 && y >= 9 && y <= 54) {
                    // Inside the square the two coverages add up to the whole pixel
                    // (each store may round its half down).
                    ASSERT_GE(g, 0x7E) << x << "," << y << " hint " << hint;
                } else if (g != 0) {
                    partial++;
                    EXPECT_LT(g, 0x80) << x << "," << y;
                }
            }
        }
        EXPECT_GT(partial, 4 * 40); // the square's border pixels are partly covered
    }
    // Collinear once snapped to 1/8 pixel: nothing is drawn.
    glClear(GL_COLOR_BUFFER_BIT);
    glBegin(GL_TRIANGLES);
    glVertex2f(10.0f, 10.01f);
    glVertex2f(50.0f, 10.02f);
    glVertex2f(30.0f, 10.1f);
    glEnd();
    w.show();
    for (int y = 0; y < 64; y++) {
        for (int x = 0; x < 64; x++) {
            ASSERT_EQ(w.pixel(x, y), 0ul) << x << "," << y;
        }
    }
}
