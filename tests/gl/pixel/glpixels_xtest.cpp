// Pixel rectangles, bitmaps and the stencil buffer in a real 64 x 64
// double-buffered window with 8 stencil bits, read back with glReadPixels
// (from the back buffer) and XGetImage (after a swap).
#include <gtest/gtest.h>

#include "GLWindow64.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

using xtest::Window64;

namespace {

// The RGBA bytes of a w x h rectangle of the read buffer.
std::vector<GLubyte> readRGBA(GLint x, GLint y, GLsizei w, GLsizei h)
{
    std::vector<GLubyte> out(size_t(w) * size_t(h) * 4, 0xEE);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    return out;
}

// Red channel of one pixel.
GLubyte red(GLint x, GLint y)
{
    return readRGBA(x, y, 1, 1)[0];
}

bool lit(GLint x, GLint y)
{
    return red(x, y) != 0;
}

} // namespace

TEST(GLPixelsInAWindow, DrawAndReadBackImages)
{
    Window64 w(Window64::kDouble);
    ASSERT_TRUE(w.made);
    GLint stencilBits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    EXPECT_EQ(stencilBits, 8);

    // 4 x 3 RGBA bytes round trip (alpha reads back as 255: no alpha plane).
    GLubyte image[48];
    for (int i = 0; i < 48; i++) {
        image[i] = GLubyte(i % 4 == 3 ? 255 : 17 * i % 251);
    }
    glRasterPos2i(10, 20);
    glDrawPixels(4, 3, GL_RGBA, GL_UNSIGNED_BYTE, image);
    std::vector<GLubyte> back = readRGBA(10, 20, 4, 3);
    EXPECT_EQ(std::memcmp(back.data(), image, 48), 0);
    EXPECT_EQ(readRGBA(14, 20, 1, 1)[0], 0); // nothing beyond the image

    // 3 x 2 RGB: 18 bytes with alignment 1 draw what 24 bytes with
    // alignment 4 draw.
    const GLubyte tight[18] = {200, 0, 0, 0, 200, 0, 0, 0, 200, 50, 60, 70, 80, 90, 100, 110, 120, 130};
    GLubyte padded[24] = {};
    std::memcpy(padded, tight, 9);
    std::memcpy(padded + 12, tight + 9, 9);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glRasterPos2i(30, 30);
    glDrawPixels(3, 2, GL_RGB, GL_UNSIGNED_BYTE, tight);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glRasterPos2i(40, 30);
    glDrawPixels(3, 2, GL_RGB, GL_UNSIGNED_BYTE, padded);
    EXPECT_EQ(readRGBA(30, 30, 3, 2), readRGBA(40, 30, 3, 2));
    EXPECT_EQ(readRGBA(31, 30, 1, 1)[1], 200);

    glPixelStorei(GL_PACK_ALIGNMENT, 3);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_VALUE));
    GLint alignment = 0;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 1); // the last accepted value

    // Pixels off the drawable read as 0 and nothing outside is touched.
    std::vector<GLubyte> edge = readRGBA(62, 19, 4, 2);
    EXPECT_EQ(edge[0], 0);         // (62, 19): on the drawable, black
    EXPECT_EQ(edge[4 * 2], 0);     // (64, 19): off the drawable
    EXPECT_EQ(edge[4 * 2 + 3], 0); // ... alpha 0 too

    // What the back buffer shows after a swap is what was read.
    w.show();
    EXPECT_EQ(w.pixel(10, 20), (unsigned long)(image[0] << 16 | image[1] << 8 | image[2]));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(GLPixelsInAWindow, TransferAndZoom)
{
    Window64 w(Window64::kDouble);
    ASSERT_TRUE(w.made);
    const GLubyte px[4] = {200, 0, 0, 255};
    glPixelTransferf(GL_RED_SCALE, 0.5f);
    glRasterPos2i(5, 5);
    glDrawPixels(1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    glPixelTransferf(GL_RED_SCALE, 1.0f);
    EXPECT_NEAR(red(5, 5), 100, 1);

    // Zoom (2, 3): each pixel a 2 x 3 block.
    const GLubyte two[8] = {255, 0, 0, 255, 0, 255, 0, 255};
    glPixelZoom(2, 3);
    glRasterPos2i(10, 10);
    glDrawPixels(2, 1, GL_RGBA, GL_UNSIGNED_BYTE, two);
    for (int y = 9; y <= 13; y++) {
        for (int x = 9; x <= 14; x++) {
            std::vector<GLubyte> c = readRGBA(x, y, 1, 1);
            bool inRed = x >= 10 && x < 12 && y >= 10 && y < 13;
            bool inGreen = x >= 12 && x < 14 && y >= 10 && y < 13;
            EXPECT_EQ(c[0], inRed ? 255 : 0) << x << "," << y;
            EXPECT_EQ(c[1], inGreen ? 255 : 0) << x << "," << y;
        }
    }
    // Zoom (-1, 1): mirrored to the left of the raster position.
    glPixelZoom(-1, 1);
    glRasterPos2i(30, 10);
    glDrawPixels(2, 1, GL_RGBA, GL_UNSIGNED_BYTE, two);
    EXPECT_EQ(readRGBA(29, 10, 1, 1)[0], 255);
    EXPECT_EQ(readRGBA(28, 10, 1, 1)[1], 255);
    EXPECT_EQ(readRGBA(30, 10, 1, 1)[0], 0);
    // Zoom (0, 1): nothing, no error.
    glPixelZoom(0, 1);
    glRasterPos2i(40, 40);
    glDrawPixels(2, 1, GL_RGBA, GL_UNSIGNED_BYTE, two);
    EXPECT_FALSE(lit(40, 40));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // A huge zoom visits only the window: the whole window turns red.
    glPixelZoom(1e30f, 1e30f);
    glRasterPos2i(0, 0);
    glDrawPixels(1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    EXPECT_EQ(red(63, 63), 200);
    glPixelZoom(1, 1);
}

TEST(GLPixelsInAWindow, BitmapsDrawMoveAndFeedBack)
{
    Window64 w(Window64::kDouble);
    ASSERT_TRUE(w.made);
    const GLubyte rows[2] = {0xA5, 0xFF};  // row 0 (bottom) first
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1); // rows one byte apart
    glColor3f(1, 1, 1);
    glRasterPos2f(10.7f, 5.2f);
    glBitmap(8, 2, 0.5f, 0.0f, 8.0f, 1.0f, rows);
    const bool row5[8] = {true, false, true, false, false, true, false, true};
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(lit(10 + i, 5), row5[i]) << i;
        EXPECT_TRUE(lit(10 + i, 6)) << i;
    }
    EXPECT_FALSE(lit(18, 5));
    EXPECT_FALSE(lit(9, 6));
    GLfloat pos[4];
    glGetFloatv(GL_CURRENT_RASTER_POSITION, pos);
    EXPECT_NEAR(pos[0], 18.7f, 1e-5f);
    EXPECT_NEAR(pos[1], 6.2f, 1e-5f);

    // Selection: nothing drawn, still moves.
    GLuint names[4];
    glSelectBuffer(4, names);
    glRenderMode(GL_SELECT);
    glRasterPos2i(40, 40);
    glBitmap(8, 2, 0, 0, 3, 0, rows);
    glGetFloatv(GL_CURRENT_RASTER_POSITION, pos);
    glRenderMode(GL_RENDER);
    EXPECT_EQ(pos[0], 43.0f);
    EXPECT_FALSE(lit(40, 41));

    // Feedback: the bitmap token and the position.
    GLfloat fb[8];
    glFeedbackBuffer(8, GL_2D, fb);
    glRenderMode(GL_FEEDBACK);
    glRasterPos2i(20, 30);
    glBitmap(8, 2, 0, 0, 1, 0, rows);
    EXPECT_EQ(glRenderMode(GL_RENDER), 3);
    EXPECT_EQ(fb[0], 1796.0f);
    EXPECT_EQ(fb[1], 20.0f);
    EXPECT_EQ(fb[2], 30.0f);
    EXPECT_FALSE(lit(20, 30));

    // glDrawPixels in feedback mode writes its own token.
    const GLubyte px[4] = {255, 255, 255, 255};
    glRenderMode(GL_FEEDBACK);
    glRasterPos2i(1, 2);
    glDrawPixels(1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    EXPECT_EQ(glRenderMode(GL_RENDER), 3);
    EXPECT_EQ(fb[0], 1797.0f);
    EXPECT_FALSE(lit(1, 2));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(GLPixelsInAWindow, CopyPixelsOntoItselfShifted)
{
    Window64 w(Window64::kDouble);
    ASSERT_TRUE(w.made);
    // A 10 x 10 block with a distinct value in every column.
    std::vector<GLubyte> block(10 * 10 * 4);
    for (int y = 0; y < 10; y++) {
        for (int x = 0; x < 10; x++) {
            GLubyte *p = &block[size_t(y * 10 + x) * 4];
            p[0] = GLubyte(20 * x + 10);
            p[1] = GLubyte(20 * y + 10);
            p[2] = 0;
            p[3] = 255;
        }
    }
    glRasterPos2i(5, 5);
    glDrawPixels(10, 10, GL_RGBA, GL_UNSIGNED_BYTE, block.data());
    glRasterPos2i(6, 5);
    glCopyPixels(5, 5, 10, 10, GL_COLOR);
    std::vector<GLubyte> after = readRGBA(6, 5, 10, 10);
    EXPECT_EQ(after, block) << "copied as the source was, no smear";
    EXPECT_EQ(red(5, 5), 10); // the column left of the copy is untouched

    // A copy reaching off the drawable draws black for those pixels.
    glRasterPos2i(0, 40);
    glCopyPixels(60, 5, 8, 1, GL_COLOR);
    EXPECT_EQ(red(0, 40), 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(GLPixelsInAWindow, StencilMasksDrawing)
{
    Window64 w(Window64::kDouble);
    ASSERT_TRUE(w.made);
    glClearStencil(0);
    glClear(GL_STENCIL_BUFFER_BIT);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 1, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glBegin(GL_TRIANGLES);
    glVertex2f(8, 8);
    glVertex2f(56, 8);
    glVertex2f(8, 56);
    glEnd();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    EXPECT_FALSE(lit(10, 10)) << "colour writes were off";

    glStencilFunc(GL_EQUAL, 1, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glColor3f(1, 0, 0);
    glRectf(0, 0, 64, 64);
    glDisable(GL_STENCIL_TEST);

    std::vector<GLubyte> stencil(64 * 64, 0xEE);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 64, 64, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, stencil.data());
    std::vector<GLubyte> colour = readRGBA(0, 0, 64, 64);
    int inside = 0;
    for (int i = 0; i < 64 * 64; i++) {
        ASSERT_TRUE(stencil[i] == 0 || stencil[i] == 1) << i;
        EXPECT_EQ(colour[size_t(i) * 4] == 255, stencil[i] == 1) << "pixel " << i % 64 << "," << i / 64;
        inside += stencil[i];
    }
    EXPECT_GT(inside, 1000);
    EXPECT_EQ(stencil[10 * 64 + 10], 1);
    EXPECT_EQ(stencil[60 * 64 + 60], 0);

    // Write mask 0x0F, GL_REPLACE with reference 0xAB over 0x50: 0x5B.
    glClearStencil(0x50);
    glClear(GL_STENCIL_BUFFER_BIT);
    glEnable(GL_STENCIL_TEST);
    glStencilMask(0x0F);
    glStencilFunc(GL_ALWAYS, 0xAB, 0xFF);
    glStencilOp(GL_REPLACE, GL_REPLACE, GL_REPLACE);
    glRectf(0, 0, 4, 4);
    GLubyte s = 0;
    glReadPixels(1, 1, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &s);
    EXPECT_EQ(s, 0x5B);

    // GL_INCR at 255 stays 255.
    glStencilMask(0xFF);
    glClearStencil(255);
    glClear(GL_STENCIL_BUFFER_BIT);
    glStencilOp(GL_INCR, GL_INCR, GL_INCR);
    glRectf(0, 0, 4, 4);
    glReadPixels(1, 1, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &s);
    EXPECT_EQ(s, 255);

    // Stencil drawn with glDrawPixels ignores the tests and only changes
    // the stencil buffer.
    const GLubyte sevens[4] = {7, 7, 7, 7};
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glRasterPos2i(20, 20);
    glDrawPixels(2, 2, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, sevens);
    glReadPixels(21, 21, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &s);
    EXPECT_EQ(s, 7);
    glDisable(GL_STENCIL_TEST);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
