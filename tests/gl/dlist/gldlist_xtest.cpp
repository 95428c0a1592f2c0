// Display lists in a real 64 x 64 window: recorded fixed-size commands
// replay the same pixels as the immediate calls.
#include <gtest/gtest.h>

#include "GLWindow64.h"
#include <GL/glu.h>
#include "dlist.h"
#include "CodeFormKept.h"
#include "RunsFoundAt.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

using xtest::Window64;

namespace {

void scene()
{
    glColor3b(127, 0, 64);
    glPushMatrix();
    glTranslatef(32, 32, 0);
    glRotated(30.0, 0, 0, 1);
    glBegin(GL_TRIANGLES);
    glVertex3f(-20, -20, 0);
    glVertex3f(20, -20, 0);
    const GLfloat top[3] = {0, 25, 0};
    glVertex3fv(top);
    glEnd();
    glPopMatrix();
    const GLshort a[2] = {2, 2}, b[2] = {6, 6};
    glRectsv(a, b);
}

std::vector<unsigned long> pixels(Window64 &w)
{
    w.show();
    std::vector<unsigned long> out;
    for (int y = 0; y < 64; y++) {
        for (int x = 0; x < 64; x++) {
            out.push_back(w.pixel(x, y));
        }
    }
    return out;
}

} // namespace

TEST(GLDisplayListsInAWindow, ReplayDrawsWhatTheCallsDraw)
{
    Window64 w;
    ASSERT_TRUE(w.made);
    scene();
    const std::vector<unsigned long> immediate = pixels(w);
    int lit = 0;
    for (unsigned long p : immediate) {
        lit += p != 0;
    }
    ASSERT_GT(lit, 400);

    glClear(GL_COLOR_BUFFER_BIT);
    glNewList(1, GL_COMPILE);
    scene();
    glEndList();
    EXPECT_EQ(pixels(w), std::vector<unsigned long>(64 * 64, 0ul)); // compiled only
    glCallList(1);
    EXPECT_EQ(pixels(w), immediate);

    // Compile and execute draws during compilation and again at each call.
    glClear(GL_COLOR_BUFFER_BIT);
    glNewList(2, GL_COMPILE_AND_EXECUTE);
    scene();
    glEndList();
    EXPECT_EQ(pixels(w), immediate);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(0, 1, 0);
    glCallList(2);
    EXPECT_EQ(pixels(w), immediate);
    // The replayed colour is the current colour afterwards.
    GLfloat c[4];
    glGetFloatv(GL_CURRENT_COLOR, c);
    EXPECT_NEAR(c[0], 1.0f, 1e-6);
    EXPECT_NEAR(c[1], 1.0f / 255.0f, 1e-6); // a byte 0 is (2 * 0 + 1) / 255
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(GLDisplayListsInAWindow, ArrayCommandsAndReplayErrors)
{
    Window64 w;
    ASSERT_TRUE(w.made);
    auto lit = [] {
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        const GLfloat diffuse[4] = {0.2f, 0.8f, 0.4f, 1.0f};
        glMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
        const GLfloat pos[4] = {0, 0, 1, 0};
        glLightfv(GL_LIGHT0, GL_POSITION, pos);
        const GLfloat m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 5, 0, 1};
        glMultMatrixf(m);
        glFogi(GL_FOG_MODE, GL_LINEAR);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
        glNormal3f(0, 0, 1);
        glBegin(GL_TRIANGLES);
        glVertex2f(0, 0);
        glVertex2f(40, 0);
        glVertex2f(0, 40);
        glEnd();
        glLoadIdentity();
        glDisable(GL_LIGHTING);
    };
    lit();
    const std::vector<unsigned long> immediate = pixels(w);
    glClear(GL_COLOR_BUFFER_BIT);
    const GLfloat grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    glMaterialfv(GL_FRONT, GL_DIFFUSE, grey);
    glNewList(3, GL_COMPILE);
    lit();
    glEndList();
    glCallList(3);
    EXPECT_EQ(pixels(w), immediate);

    // A bad name compiles silently and reports at replay; later records run.
    glNewList(4, GL_COMPILE);
    const GLfloat v[4] = {1, 1, 1, 1};
    glLightfv(GL_LIGHT0, 0x9999, v);
    glColor3f(0, 0, 1);
    glEndList();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    glColor3f(1, 0, 0);
    glCallList(4);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_ENUM));
    GLfloat c[4];
    glGetFloatv(GL_CURRENT_COLOR, c);
    EXPECT_EQ(c[2], 1.0f);

    // A list calling itself stops at the nesting limit.
    glNewList(5, GL_COMPILE);
    glCallList(5);
    glEndList();
    glCallList(5);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_OPERATION));
}

TEST(GLDisplayListsInAWindow, TexImagesAreFrozenAtCompileTime)
{
    Window64 w;
    ASSERT_TRUE(w.made);
    // A 2x2 RGB image in rows of 3 pixels (row length 3, alignment 1).
    const GLubyte rows[] = {255, 0, 0, 0, 255, 0, 9, 9, 9, 0, 0, 255, 255, 255, 255, 9, 9, 9};
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 3);
    glNewList(6, GL_COMPILE);
    glTexImage2D(GL_TEXTURE_2D, 0, 3, 2, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, rows);
    glTexImage2D(GL_TEXTURE_2D, 11, 3, 2, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, rows);
    glEndList();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glCallList(6);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_VALUE)); // level 11, at replay
    GLubyte out[2 * 2 * 3];
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, out);
    const GLubyte want[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    EXPECT_EQ(0, std::memcmp(out, want, sizeof want));
}

TEST(GLDisplayListsInAWindow, PixelRectanglesAndStipplesAreFrozenAtCompileTime)
{
    Window64 w;
    ASSERT_TRUE(w.made);
    // A 10 x 2 red/green image inside rows of 100 pixels.
    std::vector<GLubyte> rows(100 * 2 * 3, 0);
    for (int x = 0; x < 10; x++) {
        rows[size_t(x) * 3] = 255;           // row 0 red
        rows[size_t(100 + x) * 3 + 1] = 255; // row 1 green
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 100);
    glRasterPos2i(5, 5);
    glDrawPixels(10, 2, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
    const std::vector<unsigned long> immediate = pixels(w);
    EXPECT_EQ(w.pixel(5, 5), 0xFF0000ul);
    EXPECT_EQ(w.pixel(14, 6), 0x00FF00ul);
    glNewList(9, GL_COMPILE);
    glDrawPixels(10, 2, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
    glEndList();
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glCallList(9);
    EXPECT_EQ(pixels(w), immediate);

    // A stipple compiled with LSB first: every other column, whatever the
    // unpack state at replay.
    GLubyte mask[128];
    for (GLubyte &b : mask) {
        b = 0x55; // LSB first: columns 0, 2, 4, ... set
    }
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_TRUE);
    glNewList(10, GL_COMPILE);
    glPolygonStipple(mask);
    glEndList();
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
    glPolygonStipple(mask); // MSB first: the odd columns
    glCallList(10);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_POLYGON_STIPPLE);
    glColor3f(1, 1, 1);
    glRectf(0, 0, 64, 64);
    glDisable(GL_POLYGON_STIPPLE);
    w.show();
    EXPECT_EQ(w.pixel(0, 10), 0xFFFFFFul);
    EXPECT_EQ(w.pixel(1, 10), 0ul);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(GLDisplayListsInAWindow, BitmapsAreFrozenAtCompileTime)
{
    Window64 w;
    ASSERT_TRUE(w.made);
    // One row of 8 bits, 0x01: LSB first it is the leftmost pixel.
    const GLubyte bits[1] = {0x01};
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_TRUE);
    glNewList(11, GL_COMPILE);
    glBitmap(8, 1, 0, 0, 10, 0, bits);
    glEndList();
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
    glColor3f(1, 1, 1);
    glRasterPos2i(20, 20);
    glCallList(11);
    glCallList(11); // the raster position moved by 10
    w.show();
    EXPECT_EQ(w.pixel(20, 20), 0xFFFFFFul);
    EXPECT_EQ(w.pixel(27, 20), 0ul);
    EXPECT_EQ(w.pixel(30, 20), 0xFFFFFFul);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(GLDisplayListsInAWindow, PixelMapsAreCopiedAtCompileTime)
{
    Window64 w;
    ASSERT_TRUE(w.made);
    GLfloat half[2] = {0.0f, 0.5f};
    glNewList(12, GL_COMPILE);
    glPixelMapfv(GL_PIXEL_MAP_R_TO_R, 2, half);
    glEndList();
    std::vector<GLfloat> big(65537, 0.0f);
    glNewList(13, GL_COMPILE);
    glPixelMapfv(GL_PIXEL_MAP_R_TO_R, 65537, big.data());
    glEndList();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    half[1] = 1.0f; // the list holds its own copy
    glCallList(12);
    GLint size = 0;
    glGetIntegerv(GL_PIXEL_MAP_R_TO_R_SIZE, &size);
    EXPECT_EQ(size, 2);
    GLfloat got[2] = {};
    glGetPixelMapfv(GL_PIXEL_MAP_R_TO_R, got);
    EXPECT_EQ(got[1], 0.5f);
    glCallList(13);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_VALUE));
}

namespace {

// The colour and depth buffers of the current context's window.
std::vector<unsigned char> buffers()
{
    glFinish();
    const __glRenderContext *gc = __gl.context;
    const auto *colour = static_cast<const unsigned char *>(gc->drawBuffer->header.base);
    const auto *depth = static_cast<const unsigned char *>(gc->depthBuffer.header.base);
    const size_t bytes = size_t(64) * 64 * 4;
    std::vector<unsigned char> out(2 * bytes);
    std::copy_n(colour, bytes, out.begin());
    std::copy_n(depth, bytes, out.begin() + ptrdiff_t(bytes));
    return out;
}

// What `draw` draws, compiled into a list and replayed three times by the
// replay compiled for processors with AVX2 (where `wide`: this one has
// it), then by the baseline's, each replay after `before`: the first two
// before the list's runs are found, the third with them.  Every replay
// leaves the colour and depth buffers `immediate` (those of the calls),
// and `after` checks what else it leaves.  The code form is left as
// `wide` gives it.
template <class Draw, class Before, class After>
void expectReplaysDraw(const std::vector<unsigned char> &immediate, bool wide, Draw draw, Before before, After after)
{
    for (bool form : {true, false}) {
        __glWideStores = form && wide;
        SCOPED_TRACE(__glWideStores ? "AVX2 code" : "baseline code");
        glNewList(7, GL_COMPILE);
        draw();
        glEndList();
        for (int replay = 0; replay < 3; replay++) {
            SCOPED_TRACE(replay == 0 ? "first replay" : replay == 1 ? "second replay" : "third replay");
            before();
            glCallList(7);
            EXPECT_TRUE(buffers() == immediate);
            after();
        }
        glDeleteLists(7, 1);
    }
    __glWideStores = wide;
}

// A sheet of n x n quads in perspective, sticking out of the window on
// the left and through the near plane at the bottom, with a normal per
// vertex (or none: the normal current before the primitive) and texture
// coordinates per vertex where asked; the vertex at grid point (nan, nan)
// where asked has a NaN x, so that no triangle is drawn from it.  The
// first `bareNormals` vertices take no normal, the first `bareTextures` no
// texture coordinates (they keep those current before the primitive).
void sheet(GLenum mode, int n, bool normals, bool extra, bool texture = false, int nan = -1, int bareNormals = 0,
           int bareTextures = 0)
{
    int made = 0;
    auto vertex = [&](int i, int j) {
        const float x =
            i == nan && j == nan ? std::numeric_limits<float>::quiet_NaN() : -1.6f + 3.0f * float(i) / float(n);
        const float y = -1.3f + 2.4f * float(j) / float(n);
        const float z = 0.3f * std::sin(2.0f * x + 1.0f) * std::cos(3.0f * y) + (j == 0 ? 1.2f : 0.0f);
        const int k = made++;
        if (normals && k >= bareNormals) {
            const float nv[3] = {0.4f * std::cos(2.0f * x), 0.3f * std::sin(3.0f * y), 1.0f};
            glNormal3fv(nv);
        }
        if (texture && k >= bareTextures) {
            const float st[2] = {0.7f * x + 0.1f, 0.9f * y - 0.2f};
            glTexCoord2fv(st);
        }
        const float v[3] = {x, y, z};
        glVertex3fv(v);
    };
    glBegin(mode);
    for (int j = 0; j < n; j++) {
        for (int i = 0; i < n; i++) {
            if (mode == GL_QUADS) {
                vertex(i, j);
                vertex(i + 1, j);
                vertex(i + 1, j + 1);
                vertex(i, j + 1);
            } else {
                vertex(i, j);
                vertex(i + 1, j);
                vertex(i + 1, j + 1);
                vertex(i, j);
                vertex(i + 1, j + 1);
                vertex(i, j + 1);
            }
        }
    }
    if (extra) {
        // An incomplete last primitive: drawn by neither, its normal current
        // afterwards.
        glNormal3f(0.25f, -0.5f, 0.75f);
        if (texture) {
            glTexCoord2f(0.3f, 0.6f);
        }
        glVertex3f(0.0f, 0.0f, 0.0f);
    }
    glEnd();
}

// Point (i, j) of the sheet of n x n cells that `sheet` draws, with its
// normal and texture coordinates where asked; NaN in x where i and j are
// both `nan`.
void sheetPoint(int i, int j, int n, bool normals, bool texture, int nan = -1)
{
    const float x = i == nan && j == nan ? std::numeric_limits<float>::quiet_NaN() : -1.6f + 3.0f * float(i) / float(n);
    const float y = -1.3f + 2.4f * float(j) / float(n);
    const float z = 0.3f * std::sin(2.0f * x + 1.0f) * std::cos(3.0f * y) + (j == 0 ? 1.2f : 0.0f);
    if (normals) {
        glNormal3f(0.4f * std::cos(2.0f * x), 0.3f * std::sin(3.0f * y), 1.0f);
    }
    if (texture) {
        glTexCoord2f(0.7f * x + 0.1f, 0.9f * y - 0.2f);
    }
    glVertex3f(x, y, z);
}

// The same sheet as one triangle strip or quad strip per row of cells,
// each in a glBegin/glEnd of its own (the rows share their points); a quad
// strip ends with an odd point, which draws nothing.  Rows after `flip`
// run the other way (their triangles wound the other way round).
void stripSheet(GLenum mode, int n, bool normals, bool texture = false, int nan = -1, int flip = 1 << 20)
{
    for (int j = 0; j < n; j++) {
        glBegin(mode);
        for (int k = 0; k <= n; k++) {
            const int i = j >= flip ? n - k : k;
            sheetPoint(i, j + 1, n, normals, texture, nan);
            sheetPoint(i, j, n, normals, texture, nan);
        }
        if (mode == GL_QUAD_STRIP) {
            sheetPoint(0, 0, n, normals, texture);
        }
        glEnd();
    }
}

// A disc around (0, 0, 0.1) as `fans` triangle fans, each with its centre
// and `rim` + 1 points of the rim.
void fanDisc(int fans, int rim, bool normals)
{
    for (int f = 0; f < fans; f++) {
        glBegin(GL_TRIANGLE_FAN);
        if (normals) {
            glNormal3f(0.0f, 0.0f, 1.0f);
        }
        glVertex3f(0.0f, 0.0f, 0.1f);
        for (int i = 0; i <= rim; i++) {
            const float a = 6.2831853f * float(f * rim + i) / float(fans * rim);
            if (normals) {
                glNormal3f(std::cos(a), std::sin(a), 0.6f);
            }
            glVertex3f(1.3f * std::cos(a), 1.1f * std::sin(a), 0.3f * std::cos(3.0f * a));
        }
        glEnd();
    }
}

// A fan whose centre is at the origin and whose rim lies at z -1, with
// normals (under the projection of the case "a point at w 0", the centre's
// clip coordinates are all 0).
void fanFromTheOrigin()
{
    glBegin(GL_TRIANGLE_FAN);
    glNormal3f(0.0f, 0.0f, 1.0f);
    glVertex3f(0.0f, 0.0f, 0.0f);
    for (int i = 0; i <= 24; i++) {
        const float a = 6.2831853f * float(i) / 24.0f;
        glNormal3f(0.3f * std::cos(a), 0.3f * std::sin(a), 1.0f);
        glVertex3f(0.9f * std::cos(a), 0.9f * std::sin(a), -1.0f);
    }
    glEnd();
}

// Strips of no area and too few points: strips and fans of no, one and two
// points, a quad strip of three, a strip whose points repeat (its joined
// rows separated by triangles of no area), and a fan whose rim folds back.
void degenerateStrips()
{
    const GLenum modes[3] = {GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN, GL_QUAD_STRIP};
    for (GLenum mode : modes) {
        for (int points = 0; points < 4; points++) {
            glBegin(mode);
            for (int i = 0; i < points; i++) {
                glNormal3f(0.1f * float(i), 0.2f, 1.0f);
                glVertex3f(-0.8f + 0.5f * float(i), 0.4f * float(i % 2), 0.0f);
            }
            glEnd();
        }
    }
    const int n = 8;
    glBegin(GL_TRIANGLE_STRIP);
    for (int j = 0; j < 4; j++) {
        if (j > 0) {
            sheetPoint(0, j + 1, n, true, false); // the join: two triangles of no area
        }
        for (int i = 0; i <= n; i++) {
            sheetPoint(i, j + 1, n, true, false);
            sheetPoint(i, j, n, true, false);
        }
        sheetPoint(n, j, n, true, false);
    }
    glEnd();
    glBegin(GL_TRIANGLE_FAN);
    glNormal3f(0.0f, 0.0f, 1.0f);
    glVertex3f(0.2f, -0.6f, 0.2f);
    for (int i = 0; i < 12; i++) {
        const float a = 0.5f * float(i < 6 ? i : 11 - i);
        glVertex3f(0.2f + 0.9f * std::cos(a), -0.6f + 0.9f * std::sin(a), 0.2f);
    }
    glEnd();
}

// Runs of every kind one after another: strips and fans (replayed
// together), then triangles, quad strips, quads, and strips again.
void mixedRuns()
{
    stripSheet(GL_TRIANGLE_STRIP, 4, true);
    fanDisc(2, 10, true);
    glBegin(GL_TRIANGLES);
    glVertex3f(-1.0f, 0.9f, 0.0f);
    glVertex3f(-0.4f, 0.9f, 0.1f);
    glVertex3f(-0.7f, 1.3f, 0.2f);
    glEnd();
    glPushMatrix();
    glTranslatef(0.3f, 0.2f, 0.0f);
    stripSheet(GL_QUAD_STRIP, 3, false);
    sheet(GL_QUADS, 3, true, false);
    glTranslatef(-0.6f, -0.4f, 0.1f);
    stripSheet(GL_TRIANGLE_STRIP, 3, false);
    glPopMatrix();
}

// A disc of many thin triangles around one centre: more distinct vertices
// than the replay keeps at once, the centre shared by every triangle.
void disc()
{
    glBegin(GL_TRIANGLES);
    const int rim = 1500;
    for (int i = 0; i < rim; i++) {
        const float a0 = 6.2831853f * float(i) / rim, a1 = 6.2831853f * float(i + 1) / rim;
        glNormal3f(0.0f, 0.0f, 1.0f);
        glVertex3f(0.0f, 0.0f, 0.0f);
        glNormal3f(std::cos(a0), std::sin(a0), 1.0f);
        glVertex3f(1.2f * std::cos(a0), 1.2f * std::sin(a0), 0.2f);
        glNormal3f(std::cos(a1), std::sin(a1), 1.0f);
        glVertex3f(1.2f * std::cos(a1), 1.2f * std::sin(a1), 0.2f);
    }
    glEnd();
}

// A disc of 1100 thin triangles around one centre, then one triangle of
// rim points only, the first of which was last used many triangles before
// (another point has since taken its place among those the replay keeps).
void discAndALateTriangle()
{
    const int rim = 1100;
    auto point = [](int i) {
        const float a = 6.2831853f * float(i) / rim;
        glNormal3f(std::cos(a), std::sin(a), 1.0f);
        glVertex3f(1.2f * std::cos(a), 1.2f * std::sin(a), 0.2f);
    };
    glBegin(GL_TRIANGLES);
    for (int i = 0; i < rim; i++) {
        glNormal3f(0.0f, 0.0f, 1.0f);
        glVertex3f(0.0f, 0.0f, 0.0f);
        point(i);
        point(i + 1);
    }
    point(1023);
    point(rim);
    point(rim - 1);
    glEnd();
}

// A disc whose triangles alternate with triangles of no area: two corners
// at one point, or three corners on one line.
void discWithDegenerateTriangles()
{
    glBegin(GL_TRIANGLES);
    const int rim = 48;
    for (int i = 0; i < rim; i++) {
        const float a0 = 6.2831853f * float(i) / rim, a1 = 6.2831853f * float(i + 1) / rim;
        const float x0 = 1.1f * std::cos(a0), y0 = 1.1f * std::sin(a0);
        const float x1 = 1.1f * std::cos(a1), y1 = 1.1f * std::sin(a1);
        glNormal3f(0.0f, 0.0f, 1.0f);
        glVertex3f(0.0f, 0.0f, 0.1f);
        glNormal3f(std::cos(a0), std::sin(a0), 1.0f);
        glVertex3f(x0, y0, 0.2f);
        glNormal3f(std::cos(a1), std::sin(a1), 1.0f);
        glVertex3f(x1, y1, 0.2f);
        glVertex3f(x1, y1, 0.2f);
        glVertex3f(x0, y0, 0.2f);
        glVertex3f(x1, y1, 0.2f);
        glNormal3f(0.0f, 0.0f, 1.0f);
        glVertex3f(0.0f, 0.0f, 0.1f);
        glVertex3f(0.5f * x0, 0.5f * y0, 0.15f);
        glVertex3f(x0, y0, 0.2f);
    }
    glEnd();
}

void litPerspective()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-0.5, 0.5, -0.5, 0.5, 1.0, 10.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -3.0f);
    glRotatef(-20.0f, 1.0f, 0.0f, 0.0f);
    const GLfloat direction[4] = {0.3f, 0.5f, 1.0f, 0.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, direction);
    const GLfloat point[4] = {-1.0f, 1.0f, 1.0f, 1.0f};
    glLightfv(GL_LIGHT1, GL_POSITION, point);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHT1);
    const GLfloat diffuse[4] = {0.8f, 0.6f, 0.3f, 1.0f}, specular[4] = {0.6f, 0.6f, 0.6f, 1.0f};
    const GLfloat back[4] = {0.2f, 0.7f, 0.9f, 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glMaterialfv(GL_BACK, GL_DIFFUSE, back);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 12.0f);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_NORMALIZE);
}

// A 4 x 4 texture of distinct colours, repeated, nearest texels.
void checkerTexture()
{
    GLubyte texels[4 * 4 * 3];
    for (int i = 0; i < 4 * 4 * 3; i++) {
        texels[i] = GLubyte(37 * i + 11);
    }
    glTexImage2D(GL_TEXTURE_2D, 0, 3, 4, 4, 0, GL_RGB, GL_UNSIGNED_BYTE, texels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_TEXTURE_2D);
}

// The cases of the test below: the state each sets and what it draws.
struct VertexRunCase {
    const char *name;
    void (*state)();
    void (*draw)();
};

const VertexRunCase vertexRunCases[] = {
    {"lit triangles", [] {}, [] { sheet(GL_TRIANGLES, 12, true, true); }},
    {"lit quads", [] {}, [] { sheet(GL_QUADS, 12, true, true); }},
    // Wholly inside the frustum: no primitive goes through the clipper.
    {"triangles inside the frustum", [] { glScalef(0.45f, 0.45f, 0.45f); },
     [] { sheet(GL_TRIANGLES, 12, true, false); }},
    {"quads inside the frustum", [] { glScalef(0.45f, 0.45f, 0.45f); }, [] { sheet(GL_QUADS, 12, true, false); }},
    {"normal from before the list", [] { glNormal3f(0.1f, 0.2f, 0.9f); }, [] { sheet(GL_TRIANGLES, 9, false, false); }},
    {"two-sided",
     [] {
         glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
         glRotatef(160.0f, 0, 1, 0);
     },
     [] { sheet(GL_QUADS, 10, true, false); }},
    {"culled",
     [] {
         glEnable(GL_CULL_FACE);
         glRotatef(150.0f, 1, 1, 0);
     },
     [] { sheet(GL_TRIANGLES, 10, true, false); }},
    {"front faces of triangles culled",
     [] {
         glEnable(GL_CULL_FACE);
         glCullFace(GL_FRONT);
         glRotatef(150.0f, 1, 1, 0);
     },
     [] { sheet(GL_TRIANGLES, 10, true, false); }},
    {"two-sided triangles",
     [] {
         glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
         glRotatef(160.0f, 0, 1, 0);
     },
     [] { sheet(GL_TRIANGLES, 10, true, false); }},
    {"triangles of no area", [] {}, discWithDegenerateTriangles},
    {"clockwise, front faces culled",
     [] {
         glFrontFace(GL_CW);
         glEnable(GL_CULL_FACE);
         glCullFace(GL_FRONT);
         glRotatef(150.0f, 1, 1, 0);
     },
     [] { sheet(GL_QUADS, 10, true, false); }},
    {"flat", [] { glShadeModel(GL_FLAT); }, [] { sheet(GL_QUADS, 10, true, false); }},
    {"user clip plane",
     [] {
         const GLdouble plane[4] = {1.0, 0.5, 0.0, 0.2};
         glClipPlane(GL_CLIP_PLANE0, plane);
         glEnable(GL_CLIP_PLANE0);
     },
     [] { sheet(GL_TRIANGLES, 10, true, false); }},
    {"unlit",
     [] {
         glDisable(GL_LIGHTING);
         glColor3f(0.9f, 0.4f, 0.2f);
     },
     [] { sheet(GL_TRIANGLES, 10, true, true); }},
    {"line mode", [] { glPolygonMode(GL_FRONT_AND_BACK, GL_LINE); }, [] { sheet(GL_QUADS, 8, true, false); }},
    {"many vertices", [] {}, disc},
    {"a point made again long after", [] {}, discAndALateTriangle},
    // Rows of more distinct vertices than the loop keeps, each row
    // taking vertices of the row before.
    {"a sheet of many triangles", [] { glScalef(0.45f, 0.45f, 0.45f); }, [] { sheet(GL_TRIANGLES, 40, true, false); }},
    {"a sheet of many quads", [] {}, [] { sheet(GL_QUADS, 40, true, true); }},
    // Window coordinates the triangle set-up does not draw, on vertices
    // inside every clip plane (NaN is).
    {"a vertex at NaN", [] { glScalef(0.45f, 0.45f, 0.45f); }, [] { sheet(GL_TRIANGLES, 12, true, false, false, 5); }},
    {"a vertex of quads at NaN", [] { glScalef(0.45f, 0.45f, 0.45f); },
     [] { sheet(GL_QUADS, 12, true, false, false, 5); }},
    {"textured", checkerTexture, [] { sheet(GL_QUADS, 10, true, true, true); }},
    {"texture coordinates from before the list", checkerTexture, [] { sheet(GL_TRIANGLES, 8, true, false); }},
    // Some vertices take the normal and texture coordinates current
    // before the primitive, the others their own.
    {"normals given from the middle", checkerTexture, [] { sheet(GL_TRIANGLES, 8, true, false, true, -1, 100); }},
    {"texture coordinates given from the middle", checkerTexture,
     [] { sheet(GL_QUADS, 8, true, false, true, -1, 0, 30); }},
    // An affine modelview-projection.
    {"orthographic",
     [] {
         glMatrixMode(GL_PROJECTION);
         glLoadIdentity();
         glOrtho(-1.5, 1.5, -1.5, 1.5, 1.0, 10.0);
         glMatrixMode(GL_MODELVIEW);
     },
     [] { sheet(GL_TRIANGLES, 12, true, true); }},
    // The lights of the short way (directional, no local viewer).
    {"one directional light", [] { glDisable(GL_LIGHT1); }, [] { sheet(GL_TRIANGLES, 12, true, true); }},
    {"two directional lights",
     [] {
         const GLfloat direction[4] = {-0.4f, 0.2f, 1.0f, 0.0f};
         glLightfv(GL_LIGHT1, GL_POSITION, direction);
     },
     [] { sheet(GL_QUADS, 12, true, true); }},
    {"normals scaled, not normalised",
     [] {
         glDisable(GL_NORMALIZE);
         glScalef(0.8f, 0.8f, 0.8f);
     },
     [] { sheet(GL_TRIANGLES, 12, true, true); }},
    {"a projective modelview",
     [] {
         const GLfloat m[16] = {1, 0, 0, 0.02f, 0, 1, 0, 0.01f, 0, 0, 1, 0, 0, 0, 0, 1};
         glMultMatrixf(m);
     },
     [] { sheet(GL_TRIANGLES, 12, true, true); }},
    // Triangle strips, fans and quad strips, partly outside the view
    // (the sheet) or inside it.
    {"lit triangle strips", [] {}, [] { stripSheet(GL_TRIANGLE_STRIP, 12, true); }},
    {"lit quad strips", [] {}, [] { stripSheet(GL_QUAD_STRIP, 12, true); }},
    {"triangle fans", [] {}, [] { fanDisc(5, 24, true); }},
    {"fans sticking out of the view", [] { glScalef(1.7f, 1.7f, 1.7f); }, [] { fanDisc(3, 30, true); }},
    {"strips inside the frustum", [] { glScalef(0.45f, 0.45f, 0.45f); },
     [] { stripSheet(GL_TRIANGLE_STRIP, 12, true, false, -1, 6); }},
    {"quad strips inside the frustum", [] { glScalef(0.45f, 0.45f, 0.45f); },
     [] { stripSheet(GL_QUAD_STRIP, 12, true, false, -1, 6); }},
    {"strips culled",
     [] {
         glEnable(GL_CULL_FACE);
         glRotatef(150.0f, 1, 1, 0);
     },
     [] { stripSheet(GL_TRIANGLE_STRIP, 10, true, false, -1, 5); }},
    {"strips' front faces culled",
     [] {
         glEnable(GL_CULL_FACE);
         glCullFace(GL_FRONT);
         glScalef(0.6f, 0.6f, 0.6f);
     },
     [] { stripSheet(GL_TRIANGLE_STRIP, 10, true, false, -1, 5); }},
    {"fans culled, clockwise",
     [] {
         glFrontFace(GL_CW);
         glEnable(GL_CULL_FACE);
         glRotatef(150.0f, 1, 1, 0);
     },
     [] {
         fanDisc(4, 16, true);
         glPushMatrix();
         glRotatef(180.0f, 1, 0, 0);
         fanDisc(4, 16, true);
         glPopMatrix();
     }},
    {"quad strips culled",
     [] {
         glEnable(GL_CULL_FACE);
         glRotatef(150.0f, 1, 1, 0);
     },
     [] { stripSheet(GL_QUAD_STRIP, 10, true, false, -1, 5); }},
    {"flat strips", [] { glShadeModel(GL_FLAT); }, [] { stripSheet(GL_TRIANGLE_STRIP, 10, true, false, -1, 5); }},
    {"flat fans", [] { glShadeModel(GL_FLAT); }, [] { fanDisc(3, 20, true); }},
    {"flat quad strips", [] { glShadeModel(GL_FLAT); }, [] { stripSheet(GL_QUAD_STRIP, 10, true, false, -1, 5); }},
    {"flat quad strips inside the frustum",
     [] {
         glShadeModel(GL_FLAT);
         glScalef(0.45f, 0.45f, 0.45f);
     },
     [] { stripSheet(GL_QUAD_STRIP, 10, true); }},
    {"two-sided strips",
     [] {
         glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
         glRotatef(160.0f, 0, 1, 0);
     },
     [] { stripSheet(GL_TRIANGLE_STRIP, 10, true, false, -1, 5); }},
    {"strips of no area and too few points", [] {}, degenerateStrips},
    {"strips with the normal from before the list", [] {}, [] { stripSheet(GL_TRIANGLE_STRIP, 9, false, false); }},
    {"textured quad strips", checkerTexture, [] { stripSheet(GL_QUAD_STRIP, 10, true, true); }},
    {"textured strips, coordinates from before the list", checkerTexture,
     [] { stripSheet(GL_TRIANGLE_STRIP, 8, true, false); }},
    {"strips with a vertex at NaN", [] { glScalef(0.45f, 0.45f, 0.45f); },
     [] { stripSheet(GL_TRIANGLE_STRIP, 12, true, false, 5); }},
    {"quad strips with a vertex at NaN", [] { glScalef(0.45f, 0.45f, 0.45f); },
     [] { stripSheet(GL_QUAD_STRIP, 12, true, false, 5); }},
    {"strips clipped by a user plane",
     [] {
         const GLdouble plane[4] = {1.0, 0.5, 0.0, 0.2};
         glClipPlane(GL_CLIP_PLANE0, plane);
         glEnable(GL_CLIP_PLANE0);
     },
     [] { stripSheet(GL_QUAD_STRIP, 10, true, false, -1, 5); }},
    {"unlit strips",
     [] {
         glDisable(GL_LIGHTING);
         glColor3f(0.9f, 0.4f, 0.2f);
     },
     [] { stripSheet(GL_TRIANGLE_STRIP, 10, true); }},
    {"strips in line mode", [] { glPolygonMode(GL_FRONT_AND_BACK, GL_LINE); },
     [] {
         stripSheet(GL_TRIANGLE_STRIP, 6, true);
         stripSheet(GL_QUAD_STRIP, 6, true);
         fanDisc(2, 8, true);
     }},
    {"strips of more points than the loop keeps", [] {}, [] { stripSheet(GL_TRIANGLE_STRIP, 40, true); }},
    // Strips, fans and quad strips under one directional light whose
    // specular terms take the power (the run validation written out for
    // it): some points turned from the light, some culled, some with
    // powers the tables' quick way does not give.
    {"strips under one directional light", [] { glDisable(GL_LIGHT1); },
     [] { stripSheet(GL_TRIANGLE_STRIP, 12, true); }},
    {"fans under one directional light, partly turned from it",
     [] {
         glDisable(GL_LIGHT1);
         glRotatef(75.0f, 0, 1, 0);
     },
     [] { fanDisc(5, 24, true); }},
    {"quad strips under one directional light, culled",
     [] {
         glDisable(GL_LIGHT1);
         glEnable(GL_CULL_FACE);
         glRotatef(150.0f, 1, 1, 0);
     },
     [] { stripSheet(GL_QUAD_STRIP, 10, true, false, -1, 5); }},
    {"strips under one directional light, a high shininess",
     [] {
         glDisable(GL_LIGHT1);
         glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 128.0f);
     },
     [] { stripSheet(GL_TRIANGLE_STRIP, 40, true); }},
    {"runs of every kind in a row", [] {}, mixedRuns},
    // A point inside every plane at w 0 (its clip coordinates all 0):
    // 1 / w taken as 0, its window coordinates the viewport's centre.
    {"a point at w 0",
     [] {
         static const GLfloat wFromZ[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.5f, -1, 0, 0, 0, 0};
         glMatrixMode(GL_PROJECTION);
         glLoadMatrixf(wFromZ);
         glMatrixMode(GL_MODELVIEW);
         glLoadIdentity();
     },
     fanFromTheOrigin},
};

// One case drawn by the calls themselves, then replayed from a list: the
// same buffers, current normal and texture coordinates.
void expectRunReplaysTheCalls(const VertexRunCase &c, bool wide)
{
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    litPerspective();
    glEnable(GL_LIGHTING);
    c.state();
    const auto before = [] {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glNormal3f(0.1f, 0.2f, 0.9f);
        glTexCoord2f(0.4f, 0.3f);
    };
    before();
    c.draw();
    const std::vector<unsigned char> immediate = buffers();
    GLfloat normal[3], replayed[3], texture[4], replayedTexture[4];
    glGetFloatv(GL_CURRENT_NORMAL, normal);
    glGetFloatv(GL_CURRENT_TEXTURE_COORDS, texture);
    size_t drawn = 0;
    for (size_t i = 0; i < size_t(64) * 64 * 4; i++) {
        drawn += immediate[i] != 0;
    }
    EXPECT_GT(drawn, 1000u);

    expectReplaysDraw(immediate, wide, c.draw, before, [&] {
        glGetFloatv(GL_CURRENT_NORMAL, replayed);
        EXPECT_EQ(std::memcmp(normal, replayed, sizeof(normal)), 0);
        glGetFloatv(GL_CURRENT_TEXTURE_COORDS, replayedTexture);
        EXPECT_EQ(std::memcmp(texture, replayedTexture, sizeof(texture)), 0);
    });
    glPopAttrib();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

} // namespace

// Lists of glBegin(GL_TRIANGLES, GL_QUADS, GL_TRIANGLE_STRIP,
// GL_TRIANGLE_FAN or GL_QUAD_STRIP) ... glEnd holding only normals,
// texture coordinates and vertices are replayed by their own loop
// (each distinct vertex transformed and lit once): the colour and depth
// buffers, the current normal and the current texture coordinates after a
// replay are those of the same calls made immediately, at the first replay
// and at later ones, lit or not, inside the frustum or clipped by it and by
// user planes, with a point inside every plane at w 0,
// two-sided, culled (back or front faces), flat-shaded, with triangles of
// no area, in line mode (the general replay),
// textured, with more distinct vertices than the loop keeps, under
// directional lights only (the short way of lighting), with normals not
// normalised and under a projective modelview; strips whose every other
// triangle is wound the other way, flat-shaded by their last point, of no
// area or too few points, and runs of every kind in a row; the replay
// compiled for processors with AVX2 and for the baseline alike.
TEST(GLDisplayListsInAWindow, VertexRunsReplayWhatTheCallsDraw)
{
    Window64 w;
    ASSERT_TRUE(w.made);
    // (The processor's setting given back however the test ends.)
    const CodeFormKept processor;
    for (const VertexRunCase &c : vertexRunCases) {
        SCOPED_TRACE(c.name);
        expectRunReplaysTheCalls(c, processor.wide);
    }
}

// A lit run's specular powers take what was made for the exponent of the
// run before where the exponent is the same: runs replayed under
// exponents that change from one to the next and back, under directional
// lights only (the short way) and with a positional light, leave the
// pixels the calls leave, in both code forms.
TEST(GLDisplayListsInAWindow, LitRunsUnderChangingShininessDrawWhatTheCallsDraw)
{
    Window64 w;
    ASSERT_TRUE(w.made);
    const CodeFormKept processor;
    const auto draw = [] { sheet(GL_TRIANGLES, 6, true, false); };
    const auto clear = [] { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); };
    for (bool positional : {false, true}) {
        SCOPED_TRACE(positional ? "a positional light" : "directional lights");
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        litPerspective();
        glEnable(GL_LIGHTING);
        if (!positional) {
            glDisable(GL_LIGHT1);
        }
        std::vector<unsigned char> before;
        for (GLfloat shininess : {12.0f, 40.0f, 12.0f, 128.0f, 1.5f, 40.0f}) {
            SCOPED_TRACE(shininess);
            glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, shininess);
            clear();
            draw();
            const std::vector<unsigned char> immediate = buffers();
            EXPECT_FALSE(immediate == before); // (the exponent shows)
            before = immediate;
            expectReplaysDraw(immediate, processor.wide, draw, clear, [] {});
        }
        glPopAttrib();
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The strips of a sheet, each row in a glBegin/glEnd of its own, and a
// disc of fans: their replay transforms (and lights) each distinct point
// once, however many strips and triangles take it.
TEST(GLDisplayListsInAWindow, StripsAndFansReplayEachPointOnce)
{
    const RunsFoundAt foundAtFirst(1); // the runs' replay from each list's first
    Window64 w;
    ASSERT_TRUE(w.made);
    litPerspective();
    glEnable(GL_LIGHTING);
    glScalef(0.45f, 0.45f, 0.45f);
    struct Case {
        const char *name;
        void (*draw)();
        uint64_t points;
    };
    const Case cases[] = {
        {"triangle strips", [] { stripSheet(GL_TRIANGLE_STRIP, 12, true); }, 13 * 13},
        {"quad strips", [] { stripSheet(GL_QUAD_STRIP, 12, true); }, 13 * 13},
        {"fans", [] { fanDisc(4, 16, true); }, 2 + 4 * 16}, // the last rim point is not the first
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        glNewList(7, GL_COMPILE);
        c.draw();
        glEndList();
        for (int replay = 0; replay < 2; replay++) {
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            const uint64_t before = __glListRunRecordsMade();
            glCallList(7);
            EXPECT_EQ(__glListRunRecordsMade() - before, c.points);
        }
        glDeleteLists(7, 1);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// A list whose run is called from another list, and a list calling itself
// while its runs are being found, replay what the calls draw.
TEST(GLDisplayListsInAWindow, NestedListsWithVertexRuns)
{
    Window64 w;
    ASSERT_TRUE(w.made);
    litPerspective();
    glEnable(GL_LIGHTING);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    sheet(GL_TRIANGLES, 6, true, false);
    glTranslatef(0.2f, 0.1f, 0.0f);
    sheet(GL_QUADS, 6, true, false);
    const std::vector<unsigned char> immediate = buffers();

    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -3.0f);
    glRotatef(-20.0f, 1.0f, 0.0f, 0.0f);
    glNewList(1, GL_COMPILE);
    sheet(GL_TRIANGLES, 6, true, false);
    glEndList();
    glNewList(2, GL_COMPILE);
    glCallList(1);
    glTranslatef(0.2f, 0.1f, 0.0f);
    sheet(GL_QUADS, 6, true, false);
    glEndList();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glPushMatrix();
    glCallList(2);
    glPopMatrix();
    EXPECT_TRUE(buffers() == immediate);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glCallList(2);
    EXPECT_TRUE(buffers() == immediate);

    // A list drawing a run and then calling itself: each level draws the
    // run again, nested 64 deep.
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -3.0f);
    glRotatef(-20.0f, 1.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDepthFunc(GL_LEQUAL);
    sheet(GL_TRIANGLES, 5, true, false);
    const std::vector<unsigned char> once = buffers();
    glNewList(3, GL_COMPILE);
    sheet(GL_TRIANGLES, 5, true, false);
    glCallList(3);
    glEndList();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glCallList(3);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_OPERATION)); // the 65th level
    EXPECT_TRUE(buffers() == once);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glCallList(3);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_OPERATION));
    EXPECT_TRUE(buffers() == once);
}

// Strips and fans in a kept list draw what the calls draw: called alone
// (each distinct point transformed once, as a list's runs are), and inside
// a list compiled and run, which draws them again after the kept list is
// gone.
TEST(GLDisplayListsInAWindow, KeptListsDrawWhatTheCallsDraw)
{
    const RunsFoundAt foundAtFirst(1); // the runs' replay from each list's first
    Window64 w;
    ASSERT_TRUE(w.made);
    litPerspective();
    glEnable(GL_LIGHTING);
    glEnable(GL_CULL_FACE);
    glScalef(0.45f, 0.45f, 0.45f);
    auto draw = [] {
        stripSheet(GL_TRIANGLE_STRIP, 12, true);
        fanDisc(4, 16, true);
    };
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    draw();
    const std::vector<unsigned char> immediate = buffers();

    ASSERT_TRUE(glNewKeptListKRV());
    draw();
    GLkeptListKRV *kept = glEndKeptListKRV();
    ASSERT_NE(kept, nullptr);
    for (int call = 0; call < 2; call++) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        const uint64_t before = __glListRunRecordsMade();
        glCallKeptListKRV(kept);
        EXPECT_EQ(__glListRunRecordsMade() - before, uint64_t(13 * 13 + 2 + 4 * 16));
        EXPECT_TRUE(buffers() == immediate);
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glNewList(5, GL_COMPILE_AND_EXECUTE);
    glCallKeptListKRV(kept);
    glEndList();
    EXPECT_TRUE(buffers() == immediate);
    glDeleteKeptListKRV(kept);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glCallList(5);
    EXPECT_TRUE(buffers() == immediate);
    glDeleteLists(5, 1);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// A list may be dropped between glBegin and glEnd, where glEndList and
// glDeleteLists are refused: by glListLimitKRV(name, 0) (a drawing that
// finds it may not be kept), or as it grows past its limit. The primitive
// goes on, drawn directly: the pixels are those of the calls, no list is
// left open or stored, and the next list opens.
TEST(GLDisplayListsInAWindow, AListDroppedInsideBeginEndLeavesThePrimitiveDrawn)
{
    Window64 w;
    ASSERT_TRUE(w.made);
    litPerspective();
    glScalef(0.45f, 0.45f, 0.45f);
    // One primitive of the sheet's 2 x 12 x 12 triangles; at vertex
    // dropAt, list 7 is dropped.
    auto draw = [](int dropAt) {
        const int n = 12;
        int made = 0;
        auto vertex = [&](int i, int j) {
            if (made++ == dropAt) {
                glListLimitKRV(7, 0);
            }
            sheetPoint(i, j, n, true, false);
        };
        glBegin(GL_TRIANGLES);
        for (int j = 0; j < n; j++) {
            for (int i = 0; i < n; i++) {
                vertex(i, j);
                vertex(i + 1, j);
                vertex(i + 1, j + 1);
                vertex(i, j);
                vertex(i + 1, j + 1);
                vertex(i, j + 1);
            }
        }
        glEnd();
    };
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    draw(-1);
    const std::vector<unsigned char> immediate = buffers();
    struct Case {
        const char *what;
        GLint limit; // -1: none
        int dropAt;  // -1: none
    };
    const Case cases[] = {
        {"dropped by its name, halfway", -1, 431},
        {"dropped by its name, at the first vertex", -1, 0},
        {"grown past its limit", 4000, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glNewList(7, GL_COMPILE_AND_EXECUTE);
        if (c.limit >= 0) {
            glListLimitKRV(7, GLuint(c.limit));
        }
        draw(c.dropAt);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        GLint index = -1;
        glGetIntegerv(GL_LIST_INDEX, &index);
        EXPECT_EQ(index, 0);
        EXPECT_TRUE(buffers() == immediate);
        EXPECT_FALSE(glIsList(7));
        glEndList();
        EXPECT_EQ(glGetError(), GLenum(GL_INVALID_OPERATION));
    }
    glNewList(7, GL_COMPILE);
    draw(-1);
    glEndList();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glCallList(7);
    EXPECT_TRUE(buffers() == immediate);
    glDeleteLists(7, 1);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// A run whose every vertex is beyond one side of the view draws nothing
// and leaves what the calls leave; one partly inside, or inside but behind
// a wall, is drawn.  Each case draws the wall and then the run by the
// calls and by a list (twice, the first replay finding its runs), and
// compares the colour and depth buffers.
TEST(GLDisplayListsInAWindow, RunsBeyondTheViewDrawNothing)
{
    const RunsFoundAt foundAtFirst(1); // the runs' replay from each list's first
    Window64 w;
    ASSERT_TRUE(w.made);
    struct Case {
        const char *name;
        GLfloat wallRight; // the wall covers x from -2 to this, at z -1.5 in eye coordinates
        GLfloat shift[3];  // the disc's shift
        GLenum depthFunc;  // GL_NONE: no depth test
        bool unseen;
    };
    const Case cases[] = {
        {"beyond the right side", -2.0f, {4.0f, 0.0f, 0.0f}, GL_LESS, true},
        {"beyond the bottom, no depth test", -2.0f, {0.0f, -4.5f, 0.0f}, GL_NONE, true},
        {"behind the eye", -2.0f, {0.0f, 0.0f, 6.0f}, GL_LESS, true},
        {"beyond the far plane", -2.0f, {0.0f, 0.0f, -12.0f}, GL_LESS, true},
        {"partly beyond the right side", -2.0f, {1.3f, 0.0f, 0.0f}, GL_LESS, false},
        {"in the view", -2.0f, {0.0f, 0.0f, 0.0f}, GL_LESS, false},
        {"behind a wall", 2.0f, {0.0f, 0.0f, 0.0f}, GL_LESS, false},
        {"behind a wall, less or equal", 2.0f, {0.0f, 0.0f, 0.0f}, GL_LEQUAL, false},
        {"behind a wall, greater", 2.0f, {0.0f, 0.0f, 0.0f}, GL_GREATER, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        litPerspective();
        glEnable(GL_LIGHTING);
        glEnable(GL_CULL_FACE);
        if (c.depthFunc == GL_NONE) {
            glDisable(GL_DEPTH_TEST);
        } else {
            glDepthFunc(c.depthFunc);
        }
        auto wall = [&] {
            glPushMatrix();
            glLoadIdentity();
            glDisable(GL_LIGHTING);
            glColor3f(0.2f, 0.5f, 0.3f);
            glBegin(GL_QUADS);
            glVertex3f(-2.0f, -2.0f, -1.5f);
            glVertex3f(c.wallRight, -2.0f, -1.5f);
            glVertex3f(c.wallRight, 2.0f, -1.5f);
            glVertex3f(-2.0f, 2.0f, -1.5f);
            glEnd();
            glEnable(GL_LIGHTING);
            glPopMatrix();
        };
        auto disc = [&] {
            glPushMatrix();
            glTranslatef(c.shift[0], c.shift[1], c.shift[2]);
            glScalef(0.3f, 0.3f, 0.3f);
            fanDisc(4, 16, true);
            glPopMatrix();
        };
        glClearDepth(c.depthFunc == GL_GREATER ? 0.0 : 1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        wall();
        disc();
        const std::vector<unsigned char> immediate = buffers();
        glNewList(9, GL_COMPILE);
        disc();
        glEndList();
        for (int replay = 0; replay < 2; replay++) {
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            wall();
            const uint64_t before = __glListRunsUnseen();
            glCallList(9);
            EXPECT_EQ(__glListRunsUnseen() - before, c.unseen ? 1u : 0u);
            EXPECT_TRUE(buffers() == immediate);
        }
        glDeleteLists(9, 1);
        glDepthFunc(GL_LESS);
        glClearDepth(1.0);
        glDisable(GL_CULL_FACE);
        glDisable(GL_LIGHTING);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// A list replayed once or twice is drawn without its runs being found
// (finding them would cost more than those replays save): a disc beyond
// the view, which a found run skips as unseen, is drawn through the
// pipeline at the first two replays of a list and of a kept list, and
// skipped from the third on; every replay draws what the calls draw.
TEST(GLDisplayListsInAWindow, RunsAreFoundOnlyOnceAListIsReplayedAgainAndAgain)
{
    Window64 w;
    ASSERT_TRUE(w.made);
    litPerspective();
    glEnable(GL_LIGHTING);
    const auto draw = [] {
        glPushMatrix();
        glTranslatef(0.5f, 0.0f, 0.0f);
        glScalef(0.3f, 0.3f, 0.3f);
        fanDisc(4, 16, true); // in the view
        glTranslatef(14.0f, 0.0f, 0.0f);
        fanDisc(4, 16, true); // beyond the right side
        glPopMatrix();
    };
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    draw();
    const std::vector<unsigned char> immediate = buffers();
    for (bool keptList : {false, true}) {
        SCOPED_TRACE(keptList ? "a kept list" : "a list");
        GLkeptListKRV *kept = nullptr;
        if (keptList) {
            ASSERT_TRUE(glNewKeptListKRV());
            draw();
            kept = glEndKeptListKRV();
            ASSERT_NE(kept, nullptr);
        } else {
            glNewList(9, GL_COMPILE);
            draw();
            glEndList();
        }
        std::vector<uint64_t> unseen;
        for (int replay = 0; replay < 4; replay++) {
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            const uint64_t before = __glListRunsUnseen();
            keptList ? glCallKeptListKRV(kept) : glCallList(9);
            unseen.push_back(__glListRunsUnseen() - before);
            EXPECT_TRUE(buffers() == immediate) << "replay " << replay + 1;
        }
        EXPECT_EQ(unseen, (std::vector<uint64_t>{0, 0, 1, 1}));
        keptList ? glDeleteKeptListKRV(kept) : glDeleteLists(9, 1);
    }
    glDisable(GL_LIGHTING);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

namespace {

// Small lit discs, each a run of its own (a triangle fan with a normal
// and texture coordinates at every point), at the given places in the
// coordinates litPerspective sets up.
void discsAt(const std::vector<std::array<GLfloat, 3>> &places)
{
    for (const auto &at : places) {
        glPushMatrix();
        glTranslatef(at[0], at[1], at[2]);
        glScalef(0.2f, 0.2f, 0.2f);
        glBegin(GL_TRIANGLE_FAN);
        glNormal3f(0.0f, 0.0f, 1.0f);
        glTexCoord2f(0.5f, 0.5f);
        glVertex3f(0.0f, 0.0f, 0.2f);
        for (int i = 0; i <= 40; i++) {
            const float a = 6.2831853f * float(i) / 40.0f;
            glNormal3f(std::cos(a), std::sin(a), 0.5f + at[0]);
            glTexCoord2f(0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a));
            glVertex3f(1.3f * std::cos(a), 1.1f * std::sin(a), 0.2f * std::cos(3.0f * a));
        }
        glEnd();
        glPopMatrix();
    }
}

// A wall at z -1.5 in eye coordinates (nearer than the discs) from x -2 to
// `right` and from y `bottom` to `top`, unlit.
void wallTo(GLfloat right, GLfloat bottom, GLfloat top)
{
    glPushMatrix();
    glLoadIdentity();
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glDisable(GL_LIGHTING);
    glColor3f(0.2f, 0.5f, 0.3f);
    glBegin(GL_QUADS);
    glVertex3f(-2.0f, bottom, -1.5f);
    glVertex3f(right, bottom, -1.5f);
    glVertex3f(right, top, -1.5f);
    glVertex3f(-2.0f, top, -1.5f);
    glEnd();
    glPopAttrib();
    glPopMatrix();
}

// What a scene draws after the discs with the state they leave: a lit
// triangle in front of the wall taking the current normal (no normal of
// its own), and its colour and depth.
void afterDiscs()
{
    glPushMatrix();
    glLoadIdentity();
    glBegin(GL_TRIANGLES);
    glVertex3f(-0.3f, -0.3f, -1.2f);
    glVertex3f(0.3f, -0.25f, -1.2f);
    glVertex3f(0.0f, 0.3f, -1.25f);
    glEnd();
    glPopMatrix();
}

// The colour and depth buffers, the current normal and texture
// coordinates after `scene`.
struct Drawn {
    std::vector<unsigned char> buffers;
    GLfloat normal[3], texture[4];
    bool operator==(const Drawn &o) const
    {
        return buffers == o.buffers && std::memcmp(normal, o.normal, sizeof(normal)) == 0 &&
               std::memcmp(texture, o.texture, sizeof(texture)) == 0;
    }
};
template <class Scene>
Drawn drawnBy(Scene scene)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glNormal3f(0.1f, 0.2f, 0.9f);
    glTexCoord2f(0.4f, 0.3f);
    scene();
    Drawn d;
    d.buffers = buffers();
    glGetFloatv(GL_CURRENT_NORMAL, d.normal);
    glGetFloatv(GL_CURRENT_TEXTURE_COORDS, d.texture);
    afterDiscs();
    const std::vector<unsigned char> after = buffers();
    d.buffers.insert(d.buffers.end(), after.begin(), after.end());
    return d;
}

// Compares a scene of a wall and discs drawn by the calls with the same
// scene replayed from a list, with runs (and pieces of runs) hidden behind
// what the depth buffer holds skipped and not skipped (the replay compiled
// for AVX2 and for the baseline), and counts the runs and pieces skipped.
// (A disc is a run of two pieces: its upper half, then its lower half,
// which reads the centre and a rim point that the upper half makes.)
struct OcclusionCase {
    const char *name;
    GLfloat wallRight;           // the wall covers x from -2 to this
    GLfloat wallBottom, wallTop; // and y from the one to the other
    bool wallFirst;              // the wall drawn before the discs (else after)
    GLenum depthFunc;            // GL_NONE: no depth test
    bool stencil;                // a stencil test that passes every fragment
    std::vector<std::array<GLfloat, 3>> discs;
    uint64_t hidden; // the runs a replay skips
    uint64_t pieces; // the pieces of runs drawn that it skips
};

void checkOcclusion(const OcclusionCase &c)
{
    SCOPED_TRACE(c.name);
    const struct Restore : CodeFormKept {
        ~Restore() { __glSetListRunOcclusion(GL_TRUE); }
    } processor;
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    litPerspective();
    glEnable(GL_LIGHTING);
    glEnable(GL_CULL_FACE);
    if (c.depthFunc == GL_NONE) {
        glDisable(GL_DEPTH_TEST);
    } else {
        glDepthFunc(c.depthFunc);
    }
    if (c.stencil) {
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(GL_ALWAYS, 1, 0xFF);
        glStencilOp(GL_KEEP, GL_INCR, GL_INCR);
    }
    glClearDepth(c.depthFunc == GL_GREATER ? 0.0 : 1.0);
    const auto scene = [&](auto discs) {
        if (c.wallFirst) {
            wallTo(c.wallRight, c.wallBottom, c.wallTop);
        }
        discs();
        if (!c.wallFirst) {
            wallTo(c.wallRight, c.wallBottom, c.wallTop);
        }
    };
    const Drawn immediate = drawnBy([&] { scene([&] { discsAt(c.discs); }); });
    size_t drawn = 0;
    for (size_t i = 0; i < size_t(64) * 64 * 4; i++) {
        drawn += immediate.buffers[i] != 0;
    }
    EXPECT_GT(drawn, 1000u);
    glNewList(8, GL_COMPILE);
    discsAt(c.discs);
    glEndList();
    for (bool wide : {true, false}) {
        __glWideStores = wide && processor.wide;
        SCOPED_TRACE(__glWideStores ? "AVX2 code" : "baseline code");
        for (bool skip : {true, false}) {
            SCOPED_TRACE(skip ? "hidden runs skipped" : "every run replayed");
            __glSetListRunOcclusion(skip ? GL_TRUE : GL_FALSE);
            for (int replay = 0; replay < 2; replay++) {
                const uint64_t before = __glListRunsHidden(), piecesBefore = __glListRunPiecesHidden();
                const Drawn replayed = drawnBy([&] { scene([] { glCallList(8); }); });
                EXPECT_EQ(__glListRunsHidden() - before, skip ? c.hidden : 0u);
                EXPECT_EQ(__glListRunPiecesHidden() - piecesBefore, skip ? c.pieces : 0u);
                EXPECT_TRUE(replayed == immediate);
            }
        }
    }
    glDeleteLists(8, 1);
    glPopAttrib();
    glClearDepth(1.0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

const std::vector<std::array<GLfloat, 3>> kSixDiscs = {{-0.8f, -0.5f, 0.0f}, {0.0f, -0.5f, 0.0f}, {0.8f, -0.5f, 0.0f},
                                                       {-0.8f, 0.5f, 0.0f},  {0.0f, 0.5f, 0.0f},  {0.8f, 0.5f, 0.0f}};

} // namespace

// A run of a list whose every pixel already holds a nearer depth than any
// of its fragments can have is skipped: the colour and depth buffers, and
// the current normal and texture coordinates it leaves (seen by what is
// drawn next), are those of the calls.  Runs partly in front of what is
// drawn, drawn before it, crossing the view's edge, or drawn under a
// depth test that may pass farther fragments (or none) are replayed.
TEST(GLDisplayListsInAWindow, RunsHiddenBehindWhatIsDrawnAreSkipped)
{
    const RunsFoundAt foundAtFirst(1); // the runs' replay from each list's first
    Window64 w;
    ASSERT_TRUE(w.made);
    std::vector<std::array<GLfloat, 3>> crossing = kSixDiscs;
    crossing.push_back({1.45f, 0.0f, 0.0f}); // partly beyond the right side
    const OcclusionCase cases[] = {
        {"behind a wall", 2.0f, -2.0f, 2.0f, true, GL_LESS, false, kSixDiscs, 6, 0},
        {"behind a wall, less or equal", 2.0f, -2.0f, 2.0f, true, GL_LEQUAL, false, kSixDiscs, 6, 0},
        {"half behind a wall", 0.0f, -2.0f, 2.0f, true, GL_LESS, false, kSixDiscs, 2, 0},
        {"half behind a wall, less or equal", 0.0f, -2.0f, 2.0f, true, GL_LEQUAL, false, kSixDiscs, 2, 0},
        {"crossing the view's edge", 2.0f, -2.0f, 2.0f, true, GL_LESS, false, crossing, 6, 0},
        {"poking through a wall", 2.0f, -2.0f, 2.0f, true, GL_LESS, false, {{0.0f, 0.0f, 1.5f}}, 0, 1},
        {"poking through a wall, less or equal", 2.0f, -2.0f, 2.0f, true, GL_LEQUAL, false, {{0.0f, 0.0f, 1.5f}}, 0, 1},
        {"just behind a wall", 2.0f, -2.0f, 2.0f, true, GL_LESS, false, {{0.0f, 0.0f, 1.3f}, {0.0f, 0.0f, 1.5f}}, 1, 1},
        {"behind a wall but for a sliver", 0.52f, -2.0f, 2.0f, true, GL_LESS, false, {{0.8f, -0.2f, 0.0f}}, 0, 0},
        {"behind a wall but for a sliver, less or equal",
         0.52f,
         -2.0f,
         2.0f,
         true,
         GL_LEQUAL,
         false,
         {{0.8f, -0.2f, 0.0f}},
         0,
         0},
        {"behind a wall, a sliver beyond it", 0.7f, -2.0f, 2.0f, true, GL_LESS, false, {{0.8f, -0.2f, 0.0f}}, 1, 0},
        {"the wall drawn after", 2.0f, -2.0f, 2.0f, false, GL_LESS, false, kSixDiscs, 0, 0},
        {"behind a wall, greater", 2.0f, -2.0f, 2.0f, true, GL_GREATER, false, kSixDiscs, 0, 0},
        {"behind a wall, no depth test", 2.0f, -2.0f, 2.0f, true, GL_NONE, false, kSixDiscs, 0, 0},
        {"upper halves behind a wall", 2.0f, 0.17f, 2.0f, true, GL_LESS, false, kSixDiscs, 0, 3},
        {"upper halves behind a wall, less or equal", 2.0f, 0.17f, 2.0f, true, GL_LEQUAL, false, kSixDiscs, 0, 3},
        {"the upper row and upper halves behind a wall", 2.0f, -0.27f, 2.0f, true, GL_LESS, false, kSixDiscs, 3, 3},
        {"the lower row and lower halves behind a wall", 2.0f, -2.0f, 0.28f, true, GL_LESS, false, kSixDiscs, 3, 3},
        {"upper halves behind a wall drawn after", 2.0f, 0.17f, 2.0f, false, GL_LESS, false, kSixDiscs, 0, 0},
    };
    for (const OcclusionCase &c : cases) {
        checkOcclusion(c);
    }
}

// With a stencil buffer, a stencil test counts the fragments that fail the
// depth test: no run is skipped under it (and without it, hidden runs are).
TEST(GLDisplayListsInAWindow, RunsBehindWhatIsDrawnAreReplayedUnderAStencilTest)
{
    const RunsFoundAt foundAtFirst(1); // the runs' replay from each list's first
    Display *dpy = XOpenDisplay(nullptr);
    ASSERT_NE(dpy, nullptr);
    int attrs[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_DEPTH_SIZE, 1, GLX_STENCIL_SIZE, 1, None};
    XVisualInfo *vi = glXChooseVisual(dpy, 0, attrs);
    ASSERT_NE(vi, nullptr);
    XSetWindowAttributes wa{};
    wa.colormap = XCreateColormap(dpy, RootWindow(dpy, vi->screen), vi->visual, AllocNone);
    wa.override_redirect = True;
    const Window win = XCreateWindow(dpy, RootWindow(dpy, vi->screen), 300, 300, 64, 64, 0, vi->depth, InputOutput,
                                     vi->visual, CWColormap | CWOverrideRedirect, &wa);
    XMapWindow(dpy, win);
    XSync(dpy, False);
    GLXContext ctx = glXCreateContext(dpy, vi, nullptr, False);
    XFree(vi);
    ASSERT_TRUE(glXMakeCurrent(dpy, win, ctx));
    glViewport(0, 0, 64, 64);
    GLint stencilBits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    EXPECT_GT(stencilBits, 0);
    checkOcclusion({"stencil test", 2.0f, -2.0f, 2.0f, true, GL_LESS, true, kSixDiscs, 0, 0});
    checkOcclusion({"no stencil test", 2.0f, -2.0f, 2.0f, true, GL_LESS, false, kSixDiscs, 6, 0});
    glXMakeCurrent(dpy, 0, nullptr);
    glXDestroyContext(dpy, ctx);
    XDestroyWindow(dpy, win);
    XSync(dpy, False);
    __glDDXValidateDrawables();
    XCloseDisplay(dpy);
}

// Tiles drawn by runs of their own, each pair of runs at a place drawing
// the same two triangles (the same depths) in two materials: where the
// list's second run at a place also holds a triangle nearer the eye, a
// replay that draws nearest first draws it first, and the first run's
// triangles, of depths equal to those stored, must then leave the second's
// pixels (as GL_LEQUAL in the list's order does); where the first holds
// it, the order is the list's.  Between the runs, what a scene sends
// between its shapes (matrices, materials, colours, culling, the front
// face, two-sided lighting); in the middle, a tile drawn over the others
// with no depth test, which comes after the runs before it and before
// those after it.  With kBehind, each place's runs start with a smaller
// tile behind the pair, hidden by them where they are drawn first; with
// kUnbounded, each place's second tile ends with a triangle one of whose
// vertices lies at infinity (its run has no box: the clipper takes that
// triangle).
namespace {
enum class Extra { kNone, kOverlay, kBehind, kUnbounded };

void tiledScene(Extra extra)
{
    const bool overlay = extra == Extra::kOverlay, behind = extra == Extra::kBehind;
    const auto tile = [extra](float x, float y, bool nearer, bool second = false) {
        glBegin(GL_TRIANGLES);
        const GLfloat corners[4][2] = {{0.0f, 0.0f}, {0.6f, 0.0f}, {0.6f, 0.6f}, {0.0f, 0.6f}};
        for (int t : {0, 1, 2, 0, 2, 3}) {
            glNormal3f(0.2f * corners[t][0], 0.1f, 1.0f);
            glVertex3f(x + corners[t][0], y + corners[t][1], 0.0f);
        }
        if (nearer) {
            glNormal3f(0.0f, 0.0f, 1.0f);
            glVertex3f(x + 0.05f, y + 0.65f, 0.4f);
            glVertex3f(x + 0.15f, y + 0.65f, 0.4f);
            glVertex3f(x + 0.1f, y + 0.7f, 0.4f);
        }
        if (second && extra == Extra::kUnbounded) {
            glVertex3f(x, y, 0.0f);
            glVertex3f(x + 0.3f, y, 0.0f);
            glVertex3f(x, std::numeric_limits<float>::infinity(), 0.0f);
        }
        glEnd();
    };
    const auto material = [](int k) {
        const GLfloat diffuse[4] = {0.2f + 0.1f * float(k % 7), 0.9f - 0.1f * float(k % 5), 0.3f + 0.15f * float(k % 3),
                                    1.0f};
        glMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    };
    int k = 0;
    for (int row = 0; row < 2; row++) {
        for (int place = 0; place < 3; place++, k++) {
            glPushMatrix();
            glTranslatef(-0.9f + 0.6f * float(place), -0.6f + 0.7f * float(row), 0.1f * float(place));
            glRotatef(10.0f * float(k), 0.0f, 0.0f, 1.0f);
            glEnable(GL_CULL_FACE);
            glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
            if (behind) {
                glPushMatrix();
                glTranslatef(0.1f, 0.1f, -0.3f);
                glScalef(0.6f, 0.6f, 1.0f);
                material(3 * k + 2);
                tile(0.0f, 0.0f, false);
                glPopMatrix();
            }
            material(2 * k);
            tile(0.0f, 0.0f, k % 2 == 0);
            material(2 * k + 1);
            glColor4f(0.1f * float(k), 0.5f, 0.2f, 1.0f);
            tile(0.0f, 0.0f, k % 2 == 1, true);
            glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
            glDisable(GL_CULL_FACE);
            glPopMatrix();
        }
        if (overlay && row == 0) {
            glPushAttrib(GL_ENABLE_BIT);
            glDisable(GL_DEPTH_TEST);
            glDisable(GL_LIGHTING);
            glColor3f(0.9f, 0.1f, 0.6f);
            glBegin(GL_TRIANGLES);
            glVertex3f(-0.5f, -0.8f, 0.0f);
            glVertex3f(0.6f, -0.8f, 0.0f);
            glVertex3f(0.0f, 0.6f, 0.0f);
            glEnd();
            glPopAttrib();
        }
    }
}

} // namespace

// A list's runs drawn nearest first, out of the list's order, leave the
// list's pixels, depths and state: runs whose triangles meet others of
// equal depth, with and without a tile drawn between them with no depth
// test, with and without runs that are hidden once the nearer runs are
// drawn, under a depth test that passes equal depths (where runs are drawn
// so) and one that does not (where they are not).  A table of the rule of
// keeping's cases: where the stamped fills would not draw every triangle
// of a run (a user clip plane through some of the tiles, whose pieces the
// clipper takes; a run with a vertex at infinity, which has no box), runs
// are not kept, nor where the state makes the fills refuse them
// (blending, the alpha test, depth writes off) or hidden runs are not
// skipped; a logic op, which RGBA drawing does not take, keeps none out.
TEST(GLDisplayListsInAWindow, RunsDrawnNearestFirstLeaveTheListsPixels)
{
    const RunsFoundAt foundAtFirst(1); // the runs' replay from each list's first
    Window64 w;
    ASSERT_TRUE(w.made);
    const CodeFormKept processor;
    const struct Restore {
        ~Restore()
        {
            __glSetListRunDeferral(GL_TRUE);
            __glSetListRunOcclusion(GL_TRUE);
        }
    } restore;
    struct Case {
        const char *name;
        Extra extra;
        void (*state)(); // set after the scene's own state (may be null)
        uint64_t kept;   // the runs each nearest-first replay under GL_LEQUAL keeps,
        bool atMost;     // or at most (between runs it may not keep, it soon stops keeping)
    };
    static const Case cases[] = {
        {"runs only", Extra::kNone, nullptr, 12, false},
        {"with a tile drawn over", Extra::kOverlay, nullptr, 12, false},
        {"with tiles behind", Extra::kBehind, nullptr, 18, false},
        {"under a clip plane", Extra::kNone,
         [] {
             const GLdouble plane[4] = {1.0, 0.3, 0.0, 0.1};
             glClipPlane(GL_CLIP_PLANE0, plane);
             glEnable(GL_CLIP_PLANE0);
         },
         0, false},
        {"with a vertex at infinity", Extra::kUnbounded, nullptr, 6, true},
        {"blending GL_ONE, GL_ZERO", Extra::kNone,
         [] {
             glBlendFunc(GL_ONE, GL_ZERO);
             glEnable(GL_BLEND);
         },
         0, false},
        {"the alpha test GL_GEQUAL 0", Extra::kNone,
         [] {
             glAlphaFunc(GL_GEQUAL, 0.0f);
             glEnable(GL_ALPHA_TEST);
         },
         0, false},
        {"depth writes off", Extra::kNone,
         [] {
             glClear(GL_DEPTH_BUFFER_BIT);
             glDepthMask(GL_FALSE);
         },
         0, false},
        {"a logic op (which RGBA does not take)", Extra::kNone, [] { glEnable(GL_LOGIC_OP); }, 12, false},
        {"hidden runs not skipped", Extra::kNone, [] { __glSetListRunOcclusion(GL_FALSE); }, 0, false},
    };
    for (GLenum func : {GL_LEQUAL, GL_LESS}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(func == GL_LEQUAL ? "less or equal" : "less");
            SCOPED_TRACE(c.name);
            glPushAttrib(GL_ALL_ATTRIB_BITS);
            litPerspective();
            glEnable(GL_LIGHTING);
            glDepthFunc(func);
            if (c.state) {
                c.state();
            }
            const auto state = [] {
                std::vector<GLfloat> v(16 + 4 + 4 + 3);
                glGetFloatv(GL_MODELVIEW_MATRIX, v.data());
                glGetMaterialfv(GL_FRONT, GL_DIFFUSE, v.data() + 16);
                glGetFloatv(GL_CURRENT_COLOR, v.data() + 20);
                glGetFloatv(GL_CURRENT_NORMAL, v.data() + 24);
                v.push_back(glIsEnabled(GL_CULL_FACE) ? 1.0f : 0.0f);
                GLint twoSided = 0;
                glGetIntegerv(GL_LIGHT_MODEL_TWO_SIDE, &twoSided);
                v.push_back(GLfloat(twoSided));
                return v;
            };
            const Drawn immediate = drawnBy([&] { tiledScene(c.extra); });
            const std::vector<GLfloat> immediateState = state();
            size_t drawn = 0;
            for (size_t i = 0; i < size_t(64) * 64 * 4; i++) {
                drawn += immediate.buffers[i] != 0;
            }
            EXPECT_GT(drawn, 1000u);
            glNewList(9, GL_COMPILE);
            tiledScene(c.extra);
            glEndList();
            // (The first replay finds the list's runs, drawing each as it
            // finds it.)
            EXPECT_TRUE(drawnBy([] { glCallList(9); }) == immediate);
            for (bool wide : {true, false}) {
                __glWideStores = wide && processor.wide;
                SCOPED_TRACE(__glWideStores ? "AVX2 code" : "baseline code");
                for (bool nearestFirst : {true, false}) {
                    SCOPED_TRACE(nearestFirst ? "nearest first" : "in the list's order");
                    __glSetListRunDeferral(nearestFirst ? GL_TRUE : GL_FALSE);
                    for (int replay = 0; replay < 2; replay++) {
                        const uint64_t deferred = __glListRunsDeferred();
                        const uint64_t unstamped = __glListRunUnstampedPrimitives();
                        const uint64_t hidden = __glListRunsHidden();
                        const Drawn replayed = drawnBy([] { glCallList(9); });
                        EXPECT_TRUE(replayed == immediate);
                        EXPECT_EQ(state(), immediateState);
                        const bool kept = nearestFirst && func == GL_LEQUAL;
                        const uint64_t runs = __glListRunsDeferred() - deferred;
                        if (kept && c.atMost) {
                            EXPECT_LE(runs, c.kept);
                        } else {
                            EXPECT_EQ(runs, kept ? c.kept : 0u);
                        }
                        EXPECT_EQ(__glListRunUnstampedPrimitives(), unstamped);
                        // Tiles behind are found hidden where they are
                        // drawn after the tiles in front of them.
                        if (kept && c.extra == Extra::kBehind) {
                            EXPECT_GT(__glListRunsHidden() - hidden, 0u);
                        } else {
                            EXPECT_EQ(__glListRunsHidden() - hidden, 0u);
                        }
                    }
                }
            }
            glDeleteLists(9, 1);
            __glSetListRunOcclusion(GL_TRUE);
            glPopAttrib();
        }
    }
    // A list of one run is drawn nearest first once, then in its order
    // for a while: one run at a time gains nothing by it.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    litPerspective();
    glEnable(GL_LIGHTING);
    glEnable(GL_CULL_FACE);
    glDepthFunc(GL_LEQUAL);
    __glSetListRunDeferral(GL_TRUE);
    glNewList(10, GL_COMPILE);
    glBegin(GL_TRIANGLES);
    glNormal3f(0.0f, 0.0f, 1.0f);
    glVertex3f(-0.5f, -0.5f, 0.0f);
    glVertex3f(0.5f, -0.5f, 0.0f);
    glVertex3f(0.0f, 0.5f, 0.0f);
    glVertex3f(-0.5f, -0.5f, 0.0f);
    glVertex3f(0.0f, 0.5f, 0.0f);
    glVertex3f(-0.6f, 0.4f, 0.0f);
    glEnd();
    glEndList();
    std::vector<uint64_t> kept;
    for (int replay = 0; replay < 4; replay++) {
        const uint64_t before = __glListRunsDeferred();
        glCallList(10);
        kept.push_back(__glListRunsDeferred() - before);
    }
    EXPECT_EQ(kept, (std::vector<uint64_t>{0, 1, 0, 0}));
    glDeleteLists(10, 1);
    glPopAttrib();
    // Runs parted by materials alone, the nearest last: the run drawn first
    // has the material the list leaves, set while the runs before were
    // kept, and what is drawn after the list has it too; under a
    // directional and a point light, and under the directional alone.
    for (bool pointLight : {true, false}) {
        SCOPED_TRACE(pointLight ? "two lights" : "one light");
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        litPerspective();
        glEnable(GL_LIGHTING);
        if (!pointLight) {
            glDisable(GL_LIGHT1);
        }
        glEnable(GL_CULL_FACE);
        glDepthFunc(GL_LEQUAL);
        const auto materials = [] {
            for (int k = 0; k < 4; k++) {
                const GLfloat colour[4] = {0.2f + 0.2f * float(k), 0.8f - 0.15f * float(k), 0.5f, 1.0f};
                const GLfloat emission[4] = {0.1f * float(k), 0.0f, 0.05f * float(k), 1.0f};
                glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, colour);
                glMaterialfv(GL_FRONT, GL_EMISSION, emission);
                const float x = -0.8f + 0.4f * float(k), z = 0.1f * float(k);
                glBegin(GL_TRIANGLES);
                glNormal3f(0.0f, 0.0f, 1.0f);
                glVertex3f(x, -0.3f, z);
                glVertex3f(x + 0.5f, -0.3f, z);
                glVertex3f(x + 0.25f, 0.4f, z);
                glEnd();
            }
        };
        const Drawn byCalls = drawnBy(materials);
        glNewList(11, GL_COMPILE);
        materials();
        glEndList();
        EXPECT_TRUE(drawnBy([] { glCallList(11); }) == byCalls);
        for (int replay = 0; replay < 2; replay++) {
            const uint64_t deferred = __glListRunsDeferred();
            EXPECT_TRUE(drawnBy([] { glCallList(11); }) == byCalls);
            EXPECT_EQ(__glListRunsDeferred() - deferred, 4u);
        }
        glDeleteLists(11, 1);
        glPopAttrib();
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

namespace {

// Tile i of the twelve the tests of items and fills draw: two at each of
// six places (i / 2), the same two triangles, lit, in two materials.
void placeTile(int i)
{
    const int k = i / 2;
    glPushMatrix();
    glTranslatef(-0.9f + 0.6f * float(k % 3), -0.6f + 0.7f * float(k / 3), 0.1f * float(k % 3));
    glRotatef(10.0f * float(k), 0.0f, 0.0f, 1.0f);
    const GLfloat diffuse[4] = {0.2f + 0.6f * float(i % 2), 0.9f - 0.1f * float(k % 5), 0.3f, 1.0f};
    glMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    glBegin(GL_TRIANGLES);
    const GLfloat corners[4][2] = {{0.0f, 0.0f}, {0.6f, 0.0f}, {0.6f, 0.6f}, {0.0f, 0.6f}};
    for (int t : {0, 1, 2, 0, 2, 3}) {
        glNormal3f(0.2f * corners[t][0], 0.1f, 1.0f);
        glVertex3f(corners[t][0], corners[t][1], 0.0f);
    }
    glEnd();
    glPopMatrix();
}

} // namespace

// Runs one after another whose primitives take other kept fills (each
// list sets the depth test GL_LESS or GL_LEQUAL, with depth writes on or
// off), in turn so that no run's fill is the one of the run before it or
// of the one before that: every replay leaves the pixels the calls leave,
// in both code forms.  (Each place's two tiles lie at equal depths, so
// the depth test each one takes shows.)
TEST(GLDisplayListsInAWindow, RunsTakingOtherFillsInTurnDrawWhatTheCallsDraw)
{
    Window64 w;
    ASSERT_TRUE(w.made);
    const CodeFormKept processor;
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    litPerspective();
    glEnable(GL_LIGHTING);
    glEnable(GL_CULL_FACE);
    constexpr int kItems = 12;
    const auto item = [](int i, bool plain = false) {
        glDepthFunc(i % 3 == 1 && !plain ? GL_LESS : GL_LEQUAL);
        glDepthMask(i % 3 == 2 && !plain ? GL_FALSE : GL_TRUE);
        placeTile(i);
    };
    const auto pixelsBy = [](auto draw) {
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (int i = 0; i < kItems; i++) {
            draw(i);
        }
        return buffers();
    };
    const std::vector<unsigned char> calls = pixelsBy([&](int i) { item(i); });
    // (The test sees the depth tests: GL_LEQUAL with depth writes for all
    // leaves other pixels.)
    EXPECT_FALSE(pixelsBy([&](int i) { item(i, true); }) == calls);
    const GLuint lists = glGenLists(kItems);
    for (int i = 0; i < kItems; i++) {
        glNewList(lists + GLuint(i), GL_COMPILE);
        item(i);
        glEndList();
    }
    for (bool wide : {true, false}) {
        __glWideStores = wide && processor.wide;
        SCOPED_TRACE(__glWideStores ? "AVX2 code" : "baseline code");
        for (int replay = 0; replay < 4; replay++) {
            SCOPED_TRACE(replay);
            EXPECT_TRUE(pixelsBy([&](int i) { glCallList(lists + GLuint(i)); }) == calls);
        }
    }
    glDeleteLists(lists, kItems);
    glPopAttrib();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Items drawn out of their order in a scope (glBeginOrderKRV) leave the
// pixels of the items drawn in their order: each place's two tiles, the
// same triangles (equal depths) in two materials, are two items of lists
// of their own, replayed last item first (their runs drawn from each
// list's records at the first replays, found at the third); the second's
// colour stays, as GL_LEQUAL in the items' order leaves it, where a plain
// replay in that order leaves the first's.  What the scope cannot keep in
// order it draws as it comes and says so at its end; it is not opened
// where the state does not let it keep the order.
TEST(GLDisplayListsInAWindow, ItemsDrawnOutOfOrderLeaveTheOrdersPixels)
{
    Window64 w;
    ASSERT_TRUE(w.made);
    const CodeFormKept processor;
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    litPerspective();
    glEnable(GL_LIGHTING);
    glEnable(GL_CULL_FACE);
    glDepthFunc(GL_LEQUAL);
    constexpr int kItems = 12;
    const auto item = [](int i) { placeTile(i); };
    // (The pixels alone: what the items leave current differs by the one
    // drawn last.)
    const auto pixelsBy = [](auto scene) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        scene();
        return buffers();
    };
    const std::vector<unsigned char> inOrder = pixelsBy([&] {
        for (int i = 0; i < kItems; i++) {
            item(i);
        }
    });
    const GLuint lists = glGenLists(kItems);
    for (int i = 0; i < kItems; i++) {
        glNewList(lists + GLuint(i), GL_COMPILE);
        item(i);
        glEndList();
    }
    const auto lastFirst = [&](bool scoped, GLboolean &whole) {
        return pixelsBy([&] {
            const GLboolean opened = scoped ? glBeginOrderKRV(kItems) : GL_FALSE;
            EXPECT_EQ(opened, scoped ? GL_TRUE : GL_FALSE);
            for (int i = kItems - 1; i >= 0; i--) {
                if (opened) {
                    glOrderItemKRV(GLuint(i));
                }
                glCallList(lists + GLuint(i));
            }
            whole = opened ? glEndOrderKRV() : GL_FALSE;
        });
    };
    GLboolean whole = GL_FALSE;
    EXPECT_FALSE(lastFirst(false, whole) == inOrder); // the test sees the order
    for (bool wide : {true, false}) {
        __glWideStores = wide && processor.wide;
        SCOPED_TRACE(__glWideStores ? "AVX2 code" : "baseline code");
        for (int replay = 0; replay < 4; replay++) {
            SCOPED_TRACE(replay);
            EXPECT_TRUE(lastFirst(true, whole) == inOrder);
            EXPECT_EQ(whole, GL_TRUE);
        }
    }
    // Drawn otherwise inside it: a triangle of glBegin/glEnd, faces not
    // culled (not drawn with the stamps): said at the end.
    const auto told = [&](auto inside) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        EXPECT_EQ(glBeginOrderKRV(kItems), GL_TRUE);
        glOrderItemKRV(3);
        inside();
        return glEndOrderKRV();
    };
    EXPECT_EQ(told([&] { glCallList(lists + 3); }), GL_TRUE);
    EXPECT_EQ(told([&] { item(3); }), GL_FALSE);
    EXPECT_EQ(told([&] {
                  glDisable(GL_CULL_FACE);
                  glCallList(lists + 3);
                  glEnable(GL_CULL_FACE);
              }),
              GL_FALSE);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // An item out of range draws without a stamp; names and ends outside a
    // scope, and a scope inside one, are errors.
    EXPECT_EQ(told([&] {
                  glOrderItemKRV(kItems);
                  EXPECT_EQ(glGetError(), GLenum(GL_INVALID_VALUE));
                  glCallList(lists + 3);
              }),
              GL_FALSE);
    glOrderItemKRV(0);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_OPERATION));
    EXPECT_EQ(glEndOrderKRV(), GL_FALSE);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_OPERATION));
    ASSERT_EQ(glBeginOrderKRV(2), GL_TRUE);
    EXPECT_EQ(glBeginOrderKRV(2), GL_FALSE);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_OPERATION));
    EXPECT_EQ(glEndOrderKRV(), GL_TRUE);
    // Not opened where equal depths fail, under blending, while a list is
    // compiled, or for no items.
    glDepthFunc(GL_LESS);
    EXPECT_EQ(glBeginOrderKRV(2), GL_FALSE);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_BLEND);
    EXPECT_EQ(glBeginOrderKRV(2), GL_FALSE);
    glDisable(GL_BLEND);
    glNewList(lists, GL_COMPILE_AND_EXECUTE);
    EXPECT_EQ(glBeginOrderKRV(2), GL_FALSE);
    glEndList();
    EXPECT_EQ(glBeginOrderKRV(0), GL_FALSE);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    glDeleteLists(lists, kItems);
    glPopAttrib();
}

// Spheres a few pixels across, as a molecule's far away are drawn: strips
// of triangles of a pixel or two, most of which cover one pixel centre or
// none, and many of which are hidden behind spheres drawn before them.
// Their replay, where a front face's vertices are lit only once one of its
// pixels passes the depth test and its colours are set up only then, draws
// what the calls draw: culled or not, two-sided, under one light or two,
// with the vertices anywhere or on quarter pixels (pixel centres on the
// triangles' edges and corners); the replay compiled for processors with
// AVX2 and for the baseline alike.
TEST(GLDisplayListsInAWindow, TinySpheresReplayWhatTheCallsDraw)
{
    Window64 w;
    ASSERT_TRUE(w.made);
    struct Case {
        const char *name;
        bool cull, twoSided, twoLights, quarters;
        GLenum depthFunc;
    };
    const Case cases[] = {
        {"culled", true, false, false, false, GL_LESS},
        {"culled, on quarter pixels", true, false, true, true, GL_LESS},
        {"not culled, two-sided", false, true, false, false, GL_LEQUAL},
        {"not culled, on quarter pixels, two lights", false, false, true, true, GL_LEQUAL},
    };
    const CodeFormKept processor;
    // A sphere of radius r pixels about (cx, cy, cz), in strips from pole
    // to pole.
    const auto sphere = [](float cx, float cy, float cz, float r, int slices, int stacks, bool quarters) {
        const float pi = 3.14159265f;
        for (int j = 0; j < stacks; j++) {
            glBegin(GL_TRIANGLE_STRIP);
            for (int i = 0; i <= slices; i++) {
                for (int k = 0; k < 2; k++) {
                    const float theta = pi * float(j + k) / float(stacks), phi = 2.0f * pi * float(i) / float(slices);
                    const float nx = std::sin(theta) * std::cos(phi), ny = std::sin(theta) * std::sin(phi),
                                nz = std::cos(theta);
                    float x = cx + r * nx, y = cy + r * ny;
                    if (quarters) {
                        x = std::round(x * 4.0f) * 0.25f;
                        y = std::round(y * 4.0f) * 0.25f;
                    }
                    glNormal3f(nx, ny, nz);
                    glVertex3f(x, y, cz + r * nz);
                }
            }
            glEnd();
        }
    };
    const auto molecule = [&](bool quarters) {
        unsigned seed = 17;
        const auto next = [&seed](float range) {
            seed = seed * 1103515245u + 12345u;
            return float(seed >> 8) / float(1u << 24) * range;
        };
        for (int k = 0; k < 140; k++) {
            const float r = 0.8f + next(4.0f);
            sphere(next(70.0f) - 3.0f, next(70.0f) - 3.0f, next(40.0f) - 20.0f, r, 6 + int(2.0f * r), 4 + int(r),
                   quarters);
        }
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0.0, 64.0, 0.0, 64.0, -30.0, 30.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        const GLfloat direction[4] = {0.3f, 0.5f, 1.0f, 0.0f}, point[4] = {10.0f, 50.0f, 40.0f, 1.0f};
        glLightfv(GL_LIGHT0, GL_POSITION, direction);
        glEnable(GL_LIGHT0);
        if (c.twoLights) {
            glLightfv(GL_LIGHT1, GL_POSITION, point);
            glEnable(GL_LIGHT1);
        }
        const GLfloat diffuse[4] = {0.8f, 0.6f, 0.3f, 1.0f}, specular[4] = {0.6f, 0.6f, 0.6f, 1.0f};
        const GLfloat back[4] = {0.2f, 0.7f, 0.9f, 1.0f};
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
        glMaterialfv(GL_BACK, GL_DIFFUSE, back);
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 12.0f);
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, c.twoSided ? 1 : 0);
        glEnable(GL_LIGHTING);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(c.depthFunc);
        if (c.cull) {
            glEnable(GL_CULL_FACE);
        }
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        molecule(c.quarters);
        const std::vector<unsigned char> immediate = buffers();
        size_t drawn = 0;
        for (size_t i = 0; i < size_t(64) * 64 * 4; i += 4) {
            drawn += immediate[i] != 0 || immediate[i + 1] != 0 || immediate[i + 2] != 0;
        }
        EXPECT_GT(drawn, size_t(64) * 64 / 3);
        expectReplaysDraw(
            immediate, processor.wide, [&] { molecule(c.quarters); },
            [] { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); }, [] {});
        glPopAttrib();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

// Triangles of about a pixel, as a far molecule's spheres are made of,
// drawn over depth words that hold, pixel by pixel at random, a depth in
// front of them or behind them: their replay, which looks at the depth
// words a small triangle may reach and leaves it out where none would let
// a fragment of it pass, draws what the calls draw.  Their corners lie
// anywhere, on pixel centres and a fraction of a fixed-point step beside
// them; half of them have an edge nearly flat across a scanline centre,
// a sixth their lowest corner on a scanline's centre, the others less
// than a scanline above it (so that the centre's scanline is their only
// one), and a sixth an upright edge a hair beside a column's centre (the
// fill's fixed x rounded onto it).  All of them in one primitive, and each in a primitive of its own
// (a run of its own, which the replay tests whole for being hidden and,
// being a few scanlines high, for holding no scanline's centre, each test
// asking the fill's footprint); under GL_LESS and GL_LEQUAL, the replay
// compiled for processors with AVX2 and for the baseline alike.
TEST(GLDisplayListsInAWindow, SmallTrianglesOverDepthsReplayWhatTheCallsDraw)
{
    Window64 w;
    ASSERT_TRUE(w.made);
    const CodeFormKept processor;
    unsigned seed = 29;
    const auto next = [&seed](float range) {
        seed = seed * 1103515245u + 12345u;
        return float(seed >> 8) / float(1u << 24) * range;
    };
    // A corner near (x, y): anywhere, on a pixel centre, or a little beside
    // one (a fixed-point step of 2^-16, or less).
    const auto corner = [&](float x, float y) {
        const auto snap = [&](float v) {
            const float kind = next(4.0f);
            if (kind < 1.0f) {
                return v;
            }
            const float centre = std::floor(v) + 0.5f;
            return kind < 2.0f   ? centre
                   : kind < 3.0f ? centre + (next(2.0f) - 1.0f) / 65536.0f
                                 : centre + (next(2.0f) - 1.0f) / 4194304.0f;
        };
        return std::array<float, 2>{snap(x), snap(y)};
    };
    std::vector<std::array<float, 9>> triangles;
    for (int k = 0; k < 6000; k++) {
        const float cx = 1.0f + next(62.0f), cy = 1.0f + next(62.0f), z = next(0.6f) - 0.3f;
        std::array<float, 2> a = corner(cx + next(1.6f) - 0.8f, cy + next(1.6f) - 0.8f);
        std::array<float, 2> b = corner(cx + next(1.6f) - 0.8f, cy + next(1.6f) - 0.8f);
        std::array<float, 2> c = corner(cx + next(1.6f) - 0.8f, cy + next(1.6f) - 0.8f);
        if (k % 2 == 0) {
            // An edge nearly flat, a fraction of a fixed-point step from a
            // scanline centre (both ends above it, or one below it).  (Low
            // in the window, where a float holds y to 2^-21.)
            const float line = std::floor(next(6.0f)) + 1.5f;
            const bool above = k % 4 == 0;
            a[1] = line + (above ? 0.3f + next(0.19f) : -next(1.0f)) / 65536.0f;
            b[1] = line + (0.51f + next(0.19f)) / 65536.0f;
            b[0] = a[0] + (next(1.0f) < 0.5f ? -1.0f : 1.0f) * (0.2f + next(1.2f));
            c[1] = line + 0.2f + next(0.6f);
        } else if (k % 6 == 1) {
            // The lowest corner on a scanline's centre, the others less
            // than a scanline above it.
            const float line = std::floor(cy) + 0.5f;
            a[1] = line;
            b[1] = line + next(0.95f);
            c[1] = line + next(0.95f);
        } else if (k % 6 == 3) {
            // An upright edge 2^-18 right of a column's centre across a
            // scanline's: its fixed x, rounded to 2^-16, is the centre's,
            // and the fill takes the centre's pixel.
            const float column = std::floor(cx) + 0.5f + 1.0f / 262144.0f, line = std::floor(cy) + 0.5f;
            a = {column, line - 0.9f};
            b = {column, line + 0.9f};
            c = {column + 1.0f + next(0.5f), line + next(0.4f) - 0.2f};
        }
        triangles.push_back({a[0], a[1], z + next(0.02f), b[0], b[1], z + next(0.02f), c[0], c[1], z + next(0.02f)});
    }
    bool apart = false; // each triangle a primitive of its own
    const auto draw = [&triangles, &apart]() {
        glBegin(GL_TRIANGLES);
        for (const auto &t : triangles) {
            if (apart && &t != &triangles.front()) {
                // (A command between two primitives parts their runs.)
                glEnd();
                glColor3f(1.0f, 1.0f, 1.0f);
                glBegin(GL_TRIANGLES);
            }
            for (int v = 0; v < 3; v++) {
                glNormal3f(0.3f * float(v), 0.2f, 0.9f);
                glVertex3f(t[3 * v], t[3 * v + 1], t[3 * v + 2]);
            }
        }
        glEnd();
    };
    // The depth words: in front of every triangle or (one in four) behind
    // every one, at random pixel by pixel (points drawn with the depth test
    // always passing).
    const auto depths = [&]() {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDepthFunc(GL_ALWAYS);
        glDisable(GL_LIGHTING);
        glBegin(GL_POINTS);
        unsigned pattern = 7;
        for (int y = 0; y < 64; y++) {
            for (int x = 0; x < 64; x++) {
                pattern = pattern * 1103515245u + 12345u;
                glVertex3f(float(x) + 0.5f, float(y) + 0.5f, (pattern >> 16) % 4 == 0 ? -0.9f : 0.9f);
            }
        }
        glEnd();
        glEnable(GL_LIGHTING);
    };
    struct Way {
        GLenum func;
        bool apart;
    };
    for (const Way way : {Way{GL_LESS, false}, Way{GL_LEQUAL, false}, Way{GL_LESS, true}, Way{GL_LEQUAL, true}}) {
        const GLenum func = way.func;
        SCOPED_TRACE(func == GL_LESS ? "GL_LESS" : "GL_LEQUAL");
        SCOPED_TRACE(way.apart ? "a primitive each" : "one primitive");
        apart = way.apart;
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0.0, 64.0, 0.0, 64.0, -1.0, 1.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        const GLfloat direction[4] = {0.3f, 0.5f, 1.0f, 0.0f};
        glLightfv(GL_LIGHT0, GL_POSITION, direction);
        glEnable(GL_LIGHT0);
        glEnable(GL_LIGHTING);
        glEnable(GL_DEPTH_TEST);
        depths();
        glDepthFunc(func);
        draw();
        const std::vector<unsigned char> immediate = buffers();
        depths();
        const std::vector<unsigned char> before = buffers();
        EXPECT_NE(before, immediate);
        const uint64_t slivers = __glListRunsOfSlivers(), hidden = __glListRunsHidden();
        expectReplaysDraw(
            immediate, processor.wide, draw,
            [&] {
                depths();
                glDepthFunc(func);
            },
            [] {});
        // (A primitive each is a run each, tested whole.)
        if (way.apart) {
            EXPECT_GT(__glListRunsOfSlivers() - slivers, 0u);
            EXPECT_GT(__glListRunsHidden() - hidden, 0u);
        }
        glPopAttrib();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

namespace {

// Clears the window, turns on the depth test (GL_LESS) and draws a wall:
// the rectangle x0 .. x1, y0 .. y1 at z.
void drawWall(GLfloat x0, GLfloat x1, GLfloat y0, GLfloat y1, GLfloat z)
{
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    xtest::rect(x0, y0, x1, y1, z);
}

} // namespace

// Whether a box is hidden: behind a wall drawn at depth 0.5 of the view
// (glOrtho's z from -1 to 1, the wall at z = 0 over x, y 8 .. 56), in
// both code forms; refused where the state or the box does not let it be
// told.  A ball is told by its front.
TEST(GLDisplayListsInAWindow, BoxesHiddenBehindTheDepthBufferOrOutsideTheView)
{
    Window64 w;
    ASSERT_TRUE(w.made);
    struct Case {
        const char *what;
        GLfloat low[3], high[3];
        GLboolean hidden;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // (glOrtho(0, 64, 0, 64, -1, 1): z 0.5 is window depth 0.25, in front
    // of the wall; z -0.5 is depth 0.75, behind it.)
    const Case cases[] = {
        {"behind the wall", {20, 20, -0.8f}, {40, 40, -0.2f}, GL_TRUE},
        {"in front of the wall", {20, 20, 0.2f}, {40, 40, 0.8f}, GL_FALSE},
        {"through the wall", {20, 20, -0.2f}, {40, 40, 0.2f}, GL_FALSE},
        {"behind it, past its edge", {50, 20, -0.8f}, {60, 40, -0.2f}, GL_FALSE},
        {"beyond the far plane", {20, 20, -3.0f}, {40, 40, -2.0f}, GL_TRUE},
        {"left of the view", {-30, 20, -0.8f}, {-10, 40, -0.2f}, GL_TRUE},
        {"a NaN corner", {20, 20, -0.8f}, {40, nan, -0.2f}, GL_FALSE},
        {"low above high", {40, 20, -0.8f}, {20, 40, -0.2f}, GL_FALSE},
    };
    const CodeFormKept processor;
    for (bool wide : {true, false}) {
        __glWideStores = wide && processor.wide;
        SCOPED_TRACE(__glWideStores ? "AVX2 code" : "baseline code");
        drawWall(8, 56, 8, 56, 0);
        for (const Case &c : cases) {
            SCOPED_TRACE(c.what);
            EXPECT_EQ(glBoxHiddenKRV(c.low, c.high), c.hidden);
        }
        const Case &behind = cases[0];
        // Under a translation that brings it in front, it is not hidden.
        glPushMatrix();
        glTranslatef(0, 0, 1.0f);
        EXPECT_EQ(glBoxHiddenKRV(behind.low, behind.high), GL_FALSE);
        glPopMatrix();
        // Nothing is told without the depth test, in feedback mode, inside
        // glBegin/glEnd or while a list is compiled.
        glDisable(GL_DEPTH_TEST);
        EXPECT_EQ(glBoxHiddenKRV(behind.low, behind.high), GL_FALSE);
        glEnable(GL_DEPTH_TEST);
        GLfloat feedback[64];
        glFeedbackBuffer(64, GL_3D, feedback);
        glRenderMode(GL_FEEDBACK);
        EXPECT_EQ(glBoxHiddenKRV(behind.low, behind.high), GL_FALSE);
        glRenderMode(GL_RENDER);
        glBegin(GL_POINTS);
        EXPECT_EQ(glBoxHiddenKRV(behind.low, behind.high), GL_FALSE);
        glEnd();
        const GLuint list = glGenLists(1);
        glNewList(list, GL_COMPILE_AND_EXECUTE);
        EXPECT_EQ(glBoxHiddenKRV(behind.low, behind.high), GL_FALSE);
        glEndList();
        glDeleteLists(list, 1);
        // Lines drawn in place of polygons are not told either.
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        EXPECT_EQ(glBoxHiddenKRV(behind.low, behind.high), GL_FALSE);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        EXPECT_EQ(glBoxHiddenKRV(behind.low, behind.high), GL_TRUE);
        // A ball behind the wall, turned so that its box's corner comes in
        // front of the wall: told by its front, the ball is hidden, its
        // box not; moved in front, neither is.  (glOrtho's z from -100 to
        // 100: the wall at depth 0.5, the ball's front 2 behind it, the
        // corner 2.1 in front.)
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glOrtho(0, 64, 0, 64, -100, 100);
        glMatrixMode(GL_MODELVIEW);
        for (float z : {-12.0f, 12.0f}) {
            SCOPED_TRACE(z < 0 ? "ball behind" : "ball in front");
            glPushMatrix();
            glTranslatef(32, 32, z);
            glRotatef(45.0f, 0.0f, 1.0f, 0.0f);
            const GLfloat centre[3] = {0, 0, 0}, low[3] = {-10, -10, -10}, high[3] = {10, 10, 10};
            EXPECT_EQ(glBallHiddenKRV(centre, 10.0f), z < 0 ? GL_TRUE : GL_FALSE);
            EXPECT_EQ(glBoxHiddenKRV(low, high), GL_FALSE);
            glPopMatrix();
        }
        const GLfloat centre[3] = {32, 32, -12}, nan = std::numeric_limits<float>::quiet_NaN();
        EXPECT_EQ(glBallHiddenKRV(centre, -1.0f), GL_FALSE);
        EXPECT_EQ(glBallHiddenKRV(centre, nan), GL_FALSE);
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        glDisable(GL_DEPTH_TEST);
    }
}

// A small box (its window rectangle one or two registers of eight words
// wide) behind the wall is hidden only where every word over its
// rectangle is nearer: a word of the far plane left at any corner of the
// pixels whose centres it covers, or inside an edge, shows it.  In both
// code forms.
TEST(GLDisplayListsInAWindow, ASmallBoxIsSeenThroughAnyWordLeftFar)
{
    Window64 w;
    ASSERT_TRUE(w.made);
    struct Hole {
        GLint x, y;
    };
    // (glOrtho(0, 64, 0, 64, -1, 1): each box's pixels are columns 20 ..
    // `right` and rows 20 .. 25, its depth behind the wall's.)
    const struct {
        GLint right;
        std::vector<Hole> holes;
    } boxes[] = {
        {25, {{20, 20}, {25, 20}, {20, 25}, {25, 25}, {22, 20}, {25, 23}, {23, 25}, {20, 22}}},
        {33, {{20, 20}, {33, 20}, {20, 25}, {33, 25}, {29, 20}, {33, 23}, {30, 25}, {20, 22}}},
    };
    const CodeFormKept processor;
    for (bool wide : {true, false}) {
        __glWideStores = wide && processor.wide;
        SCOPED_TRACE(__glWideStores ? "AVX2 code" : "baseline code");
        for (const auto &box : boxes) {
            SCOPED_TRACE(::testing::Message() << "box to column " << box.right);
            const GLfloat low[3] = {20.2f, 20.2f, -0.8f}, high[3] = {GLfloat(box.right) + 0.8f, 25.8f, -0.2f};
            drawWall(8, 56, 8, 56, 0);
            EXPECT_EQ(glBoxHiddenKRV(low, high), GL_TRUE);
            for (const Hole &hole : box.holes) {
                SCOPED_TRACE(::testing::Message() << "far word at " << hole.x << ", " << hole.y);
                drawWall(8, 56, 8, 56, 0);
                glEnable(GL_SCISSOR_TEST);
                glScissor(hole.x, hole.y, 1, 1);
                glClear(GL_DEPTH_BUFFER_BIT);
                glDisable(GL_SCISSOR_TEST);
                EXPECT_EQ(glBoxHiddenKRV(low, high), GL_FALSE);
            }
        }
        glDisable(GL_DEPTH_TEST);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// A ball found seen spares the list replayed next the tests of its bound
// (it is drawn, and draws nothing behind the wall); the list after it, or
// one after a box's or a hidden ball's test, is tested and skipped whole.
TEST(GLDisplayListsInAWindow, ABallFoundSeenSparesOnlyTheNextListItsTests)
{
    const RunsFoundAt foundAtFirst(1);
    Window64 w;
    ASSERT_TRUE(w.made);
    // (Lists replayed at the top level are skipped whole where their runs
    // are not kept for drawing nearest first.)
    const struct Restore {
        ~Restore()
        {
            __glSetListRunDeferral(GL_TRUE);
            glMatrixMode(GL_PROJECTION);
            glPopMatrix();
            glMatrixMode(GL_MODELVIEW);
        }
    } restore;
    __glSetListRunDeferral(GL_FALSE);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, 64, 0, 64, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    drawWall(8, 56, 8, 56, 0);
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glColor3f(1, 0, 0);
    glBegin(GL_TRIANGLES);
    glVertex3f(28, 28, -5);
    glVertex3f(36, 28, -5);
    glVertex3f(32, 36, -5);
    glEnd();
    glEndList();
    for (int i = 0; i < 4; i++) {
        glCallList(list); // its runs found, the list looked at and its marks taken
    }
    std::vector<unsigned char> wall(64 * 64 * 4), now(64 * 64 * 4);
    glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, wall.data());
    const GLfloat front[3] = {32, 32, 10}, behind[3] = {32, 32, -10};
    const GLfloat low[3] = {28, 28, -8}, high[3] = {36, 36, -2};
    struct Step {
        const char *what;
        int balls; // 0: none, 1: one seen, 2: one seen and a box, 3: one hidden
        bool skipped;
    };
    const Step steps[] = {
        {"alone", 0, true},
        {"after a ball seen", 1, false},
        {"the next after it", 0, true},
        {"after a ball seen and a box", 2, true},
        {"after a hidden ball", 3, true},
        {"after a ball seen again", 1, false},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        if (s.balls == 1 || s.balls == 2) {
            EXPECT_EQ(glBallHiddenKRV(front, 3.0f), GL_FALSE);
        }
        if (s.balls == 2) {
            EXPECT_EQ(glBoxHiddenKRV(low, high), GL_TRUE);
        }
        if (s.balls == 3) {
            EXPECT_EQ(glBallHiddenKRV(behind, 3.0f), GL_TRUE);
        }
        const uint64_t hidden = __glListRunsHidden();
        glCallList(list);
        EXPECT_EQ(__glListRunsHidden() - hidden, s.skipped ? 1u : 0u);
        glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, now.data());
        EXPECT_TRUE(now == wall);
    }
    glDeleteLists(list, 1);
    glDisable(GL_DEPTH_TEST);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Under a perspective, a ball is told by its own outline: behind a wall
// over the view's left 40 columns (z = -5), a ball of radius 4 at z = -20
// whose outline ends a column short of the wall's edge is hidden where the
// box about it, turned, reaches past the edge; a little to the right it is
// not.  A ball across the view's left edge is not hidden, one wholly left
// of it is (unseen); one behind a round wall is told by its rows; in both
// code forms.
TEST(GLDisplayListsInAWindow, BallsUnderAPerspectiveAreToldByTheirOutline)
{
    Window64 w;
    ASSERT_TRUE(w.made);
    const CodeFormKept processor;
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glFrustum(-1, 1, -1, 1, 1, 100);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    for (bool wide : {true, false}) {
        __glWideStores = wide && processor.wide;
        SCOPED_TRACE(__glWideStores ? "AVX2 code" : "baseline code");
        // (At z = -5 the view spans x from -5 to 5: window column 40 is x 1.25.)
        drawWall(-6, 1.25f, -6, 6, -5);
        struct Case {
            const char *what;
            float x;
            GLboolean ball, box;
        };
        // (At z = -20 a unit is 1.6 columns: the ball's outline reaches 6.4
        // columns from its centre, the turned box's 9.)
        const Case cases[] = {
            {"its outline behind the wall", 0.5f, GL_TRUE, GL_FALSE},
            {"its outline past the wall's edge", 1.5f, GL_FALSE, GL_FALSE},
            {"across the view's edge", -19.0f, GL_FALSE, GL_FALSE},
            {"left of the view", -40.0f, GL_TRUE, GL_TRUE},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.what);
            glPushMatrix();
            glTranslatef(c.x, 0, -20);
            glRotatef(45.0f, 0.0f, 1.0f, 0.0f);
            const GLfloat centre[3] = {0, 0, 0}, low[3] = {-4, -4, -4}, high[3] = {4, 4, 4};
            EXPECT_EQ(glBallHiddenKRV(centre, 4.0f), c.ball);
            EXPECT_EQ(glBoxHiddenKRV(low, high), c.box);
            glPopMatrix();
        }
        // Moved in front of the wall, it is not hidden.
        glPushMatrix();
        glTranslatef(0.1f, 0, -3);
        const GLfloat centre[3] = {0, 0, 0};
        EXPECT_EQ(glBallHiddenKRV(centre, 0.5f), GL_FALSE);
        glPopMatrix();
        // Behind a round wall, a ball is told by its rows where the corners
        // of its window rectangle show past the wall: the same ball in the
        // view's middle (its outline 6.5 columns about it, its rectangle's
        // corners 9.2 columns away) is hidden behind a disc at z = -5 of 8
        // columns' radius, and not behind one of 5.8.
        for (const float wall : {1.25f, 0.9f}) {
            glClearDepth(1.0);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LESS);
            glBegin(GL_POLYGON);
            for (int k = 0; k < 64; k++) {
                const double a = 2.0 * M_PI * k / 64.0;
                glVertex3f(wall * float(std::cos(a)), wall * float(std::sin(a)), -5.0f);
            }
            glEnd();
            glPushMatrix();
            glTranslatef(0, 0, -20);
            const GLfloat centre[3] = {0, 0, 0};
            EXPECT_EQ(glBallHiddenKRV(centre, 4.0f), wall > 1.0f ? GL_TRUE : GL_FALSE) << "wall of radius " << wall;
            glPopMatrix();
        }
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        glDisable(GL_DEPTH_TEST);
    }
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

namespace {

// One to four walls (quads) at about eye depth zw, each up to three units
// behind it and tilted in z by up to a unit (at zw itself where `flat`),
// reaching over x / -z and y / -z by up to `spread`.
void wallsAbout(std::mt19937 &rng, std::uniform_real_distribution<float> &u, float zw, bool flat, float spread)
{
    for (int k = 1 + int(u(rng) * 4); k > 0; k--) {
        const float z0 = flat ? zw : zw - 3.0f * u(rng), z1 = flat ? zw : z0 + (u(rng) - 0.5f) * 2.0f;
        const float x0 = (u(rng) - 0.7f) * -zw * spread, x1 = x0 + u(rng) * -zw * spread;
        const float y0 = (u(rng) - 0.7f) * -zw * spread, y1 = y0 + u(rng) * -zw * spread;
        glBegin(GL_QUADS);
        glVertex3f(x0, y0, z0);
        glVertex3f(x1, y0, z1);
        glVertex3f(x1, y1, z1);
        glVertex3f(x0, y1, z0);
        glEnd();
    }
}

} // namespace

// A ball the GL finds hidden draws nothing: a sphere of its radius drawn
// there leaves every pixel as it was.  Under glFrustum's of many shapes and
// modelviews that turn, scale alike and move, behind walls at random depths
// (some tilted; half of the balls just behind a flat wall, their fronts
// within a hundredth of their radius of it), under GL_LESS and GL_LEQUAL,
// in both code forms.
TEST(GLDisplayListsInAWindow, BallsFoundHiddenDrawNothing)
{
    Window64 w;
    ASSERT_TRUE(w.made);
    const CodeFormKept processor;
    std::mt19937 rng(12345);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    GLUquadricObj *q = gluNewQuadric();
    int hidden = 0;
    std::vector<unsigned char> before(64 * 64 * 4), after(64 * 64 * 4);
    for (int t = 0; t < 4000; t++) {
        __glWideStores = (t & 1) && processor.wide;
        const bool tight = (t & 2) != 0;
        const float a = 0.2f + u(rng), b = 0.2f + u(rng), n = 0.5f + 2.0f * u(rng), f = 30.0f + 100.0f * u(rng);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glFrustum(-a, a * (0.5f + u(rng)), -b, b * (0.5f + u(rng)), n, f);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        const float zw = -(n + 1.0f + 20.0f * u(rng));
        glColor3f(0.3f, 0.3f, 0.3f);
        wallsAbout(rng, u, zw, tight, 1.0f);
        glDepthFunc(u(rng) < 0.5f ? GL_LESS : GL_LEQUAL);
        const float scale = 0.3f + 2.0f * u(rng), r = (0.01f + 2.0f * u(rng) * u(rng)) * scale;
        const float z = tight ? zw - r * (1.0f + 0.01f * u(rng)) : zw - 0.5f - 10.0f * u(rng);
        glTranslatef((u(rng) - 0.5f) * -z * 1.2f, (u(rng) - 0.5f) * -z * 1.2f, z);
        glRotatef(360.0f * u(rng), u(rng) - 0.5f, u(rng) - 0.5f, u(rng) - 0.5f + 1e-3f);
        glScalef(scale, scale, scale);
        const GLfloat centre[3] = {(u(rng) - 0.5f) * 0.2f, 0, 0};
        if (glBallHiddenKRV(centre, r / scale) != GL_TRUE) {
            continue;
        }
        hidden++;
        glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, before.data());
        glTranslatef(centre[0], centre[1], centre[2]);
        glColor3f(1, 0, 0);
        gluSphere(q, r / scale, 40, 20);
        glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, after.data());
        EXPECT_TRUE(before == after) << "ball " << t;
    }
    gluDeleteQuadric(q);
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 64, 0, 64, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    EXPECT_GT(hidden, 1000);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The ball test finds the same in both code forms, for every ball: many
// balls to a view, each moved from the last as a molecule's atoms are (the
// matrices' turns and scales kept), under glFrustum's of many shapes (and
// glOrtho's) and modelviews that turn and scale alike (some not alike),
// before tilted walls at random depths with holes cleared through them,
// the balls near the walls' depths, across the view's edges and the near
// plane too, under GL_LESS and GL_LEQUAL.  Both answers come often.  (The
// digest of the answers, a property of the test, lets builds that should
// answer alike be compared.)
TEST(GLDisplayListsInAWindow, BallTestsOfBothCodeFormsAgree)
{
    Window64 w;
    ASSERT_TRUE(w.made);
    const CodeFormKept processor;
    std::mt19937 rng(271828);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    GLUquadricObj *q = gluNewQuadric();
    int hidden = 0, seen = 0;
    uint64_t digest = 1469598103934665603ull;
    for (int s = 0; s < 1000; s++) {
        const bool ortho = s % 7 == 3, uneven = s % 5 == 2;
        const float a = 0.2f + u(rng), b = 0.2f + u(rng), n = 0.5f + 2.0f * u(rng), f = 30.0f + 100.0f * u(rng);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        if (ortho) {
            glOrtho(-a * 20.0f, a * 20.0f, -b * 20.0f, b * 20.0f, n, f);
        } else {
            glFrustum(-a, a * (0.5f + u(rng)), -b, b * (0.5f + u(rng)), n, f);
        }
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        const float zw = -(n + 1.0f + 20.0f * u(rng));
        // (How far x / -z reaches at the view's edges, about.)
        const float spread = ortho ? 20.0f / -zw : 1.0f;
        wallsAbout(rng, u, zw, false, spread);
        // Balls drawn about the walls' depth in half of the views (as
        // atoms hide atoms: the corners of a ball's rectangle behind one
        // mostly show what is behind, its rows read then).
        std::vector<std::array<float, 4>> drawn; // each ball's eye centre and radius
        for (int k = s % 2 ? 2 + int(u(rng) * 10) : 0; k > 0; k--) {
            const float z = zw - 3.0f * u(rng), r = (0.1f + u(rng)) * -z * 0.15f;
            drawn.push_back({(u(rng) - 0.5f) * -z * spread * a * 1.4f, (u(rng) - 0.5f) * -z * spread * b * 1.4f, z, r});
            glPushMatrix();
            glTranslatef(drawn.back()[0], drawn.back()[1], z);
            gluSphere(q, r, 16, 8);
            glPopMatrix();
        }
        glEnable(GL_SCISSOR_TEST);
        for (int k = int(u(rng) * 4); k > 0; k--) {
            glScissor(GLint(u(rng) * 64), GLint(u(rng) * 64), 1 + GLint(u(rng) * 3), 1 + GLint(u(rng) * 3));
            glClear(GL_DEPTH_BUFFER_BIT);
        }
        glDisable(GL_SCISSOR_TEST);
        glDepthFunc(u(rng) < 0.5f ? GL_LESS : GL_LEQUAL);
        // The view's turn and scale, kept for its balls.
        const float scale = 0.3f + 2.0f * u(rng);
        glRotatef(360.0f * u(rng), u(rng) - 0.5f, u(rng) - 0.5f, u(rng) - 0.5f + 1e-3f);
        glScalef(scale, uneven ? scale * (0.5f + u(rng)) : scale, scale);
        GLfloat mv[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, mv);
        for (int i = 0; i < 200; i++) {
            // A place in eye coordinates: mostly about the walls' depth,
            // some nearer, a few across the near plane or the edges.
            const float pick = u(rng);
            const float z = pick < 0.6f    ? zw - 4.0f * (u(rng) - 0.3f)
                            : pick < 0.95f ? -n - (f - n) * u(rng) * u(rng)
                                           : -n * 2.0f * u(rng);
            const float reach = (ortho ? 20.0f : -z) * 1.4f;
            float eye[3] = {(u(rng) - 0.5f) * reach * a, (u(rng) - 0.5f) * reach * b, z};
            float radius = (0.02f + 1.5f * u(rng) * u(rng)) * (i % 50 == 7 ? 20.0f : 1.0f);
            if (!drawn.empty() && i % 3 == 1) {
                // Just behind a ball drawn, its outline about that one's.
                const auto &front = drawn[size_t(u(rng) * float(drawn.size())) % drawn.size()];
                const float further = 1.0f + 0.3f * u(rng);
                for (int k = 0; k < 3; k++) {
                    eye[k] = front[k] * further;
                }
                radius = front[3] * further * (0.6f + 0.5f * u(rng)) / scale;
            }
            // Moved there in the turned and scaled object coordinates.
            float at[3];
            for (int r = 0; r < 3; r++) {
                const float d[3] = {mv[4 * r], mv[4 * r + 1], mv[4 * r + 2]};
                const float len2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
                at[r] = (d[0] * eye[0] + d[1] * eye[1] + d[2] * eye[2]) / len2;
            }
            glPushMatrix();
            glTranslatef(at[0], at[1], at[2]);
            const GLfloat centre[3] = {i % 3 == 0 ? (u(rng) - 0.5f) * radius : 0.0f, 0.0f,
                                       i % 4 == 0 ? (u(rng) - 0.5f) * radius : 0.0f};
            __glWideStores = false;
            const GLboolean baseline = glBallHiddenKRV(centre, radius);
            if (processor.wide) {
                __glWideStores = true;
                EXPECT_EQ(glBallHiddenKRV(centre, radius), baseline) << "view " << s << " ball " << i;
            }
            glPopMatrix();
            (baseline ? hidden : seen)++;
            digest = (digest ^ baseline) * 1099511628211ull;
        }
    }
    gluDeleteQuadric(q);
    ::testing::Test::RecordProperty("answers", std::to_string(digest));
    EXPECT_GT(hidden, 20000);
    EXPECT_GT(seen, 20000);
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 64, 0, 64, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
