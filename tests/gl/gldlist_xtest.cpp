// Display lists in a real 64 x 64 window: recorded fixed-size commands
// replay the same pixels as the immediate calls.
#include <gtest/gtest.h>

#include "GLWindow64.h"

#include <cstring>
#include <vector>

using xtest::Window64;

namespace {

// Draws through GL into a 64 x 64 window and checks that a display list gives the result of the
// immediate calls. scene() is the shared drawing and pixels() takes the whole window as a vector,
// so two images compare with one equality. The tests compile a list, then change the current
// state, unpack modes or source memory before calling it, so a list that depended on those at
// replay would give another result.
void scene()
{
    // Sets its own colour, so the image does not depend on the colour current at the call.
    glColor3b(127, 0, 64);
    glPushMatrix();
    glTranslatef(32, 32, 0);
    glRotated(30.0, 0, 0, 1);
    glBegin(GL_TRIANGLES);
    glVertex3f(-20, -20, 0);
    glVertex3f(20, -20, 0);
    // This array is gone once scene() returns, so a later replay needs the three floats copied
    // into the list.
    const GLfloat top[3] = {0, 25, 0};
    glVertex3fv(top);
    glEnd();
    glPopMatrix();
    const GLshort a[2] = {2, 2}, b[2] = {6, 6};
    // Drawn after the pop, so the square from (2, 2) to (6, 6) is neither moved nor rotated.
    glRectsv(a, b);
}

// Row by row: pixel (x, y) is at index y * 64 + x, so (5, 6) is entry 389.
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
    // Guards against comparing two blank images. The triangle has base 40 and height 45, about 900
    // pixels, so 400 leaves ample room.
    ASSERT_GT(lit, 400);

    glClear(GL_COLOR_BUFFER_BIT);
    glNewList(1, GL_COMPILE);
    scene();
    glEndList();
    EXPECT_EQ(pixels(w), std::vector<unsigned long>(64 * 64, 0ul));  // compiled only
    glCallList(1);
    EXPECT_EQ(pixels(w), immediate);

    // Compile and execute draws during compilation and again at each call.
    glClear(GL_COLOR_BUFFER_BIT);
    glNewList(2, GL_COMPILE_AND_EXECUTE);
    scene();
    glEndList();
    EXPECT_EQ(pixels(w), immediate);
    glClear(GL_COLOR_BUFFER_BIT);
    // Green would show in the triangle if the list did not carry its own colour.
    glColor3f(0, 1, 0);
    glCallList(2);
    EXPECT_EQ(pixels(w), immediate);
    // The replayed colour is the current colour afterwards.
    GLfloat c[4];
    glGetFloatv(GL_CURRENT_COLOR, c);
    EXPECT_NEAR(c[0], 1.0f, 1e-6);
    EXPECT_NEAR(c[1], 1.0f / 255.0f, 1e-6);  // a byte 0 is (2 * 0 + 1) / 255
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(GLDisplayListsInAWindow, ArrayCommandsAndReplayErrors)
{
    Window64 w;
    ASSERT_TRUE(w.made);
    // Ends by loading the identity, so a second run starts from the same matrix; otherwise the
    // translation by (10, 5) would add up and the images would differ.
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
    // Replaces the diffuse colour left by the immediate run, so the replay matches only if the
    // list sets the material itself.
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
    // Red has no blue part, so the blue of 1 read below must come from the record after the
    // refused one.
    glColor3f(1, 0, 0);
    glCallList(4);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_ENUM));
    GLfloat c[4];
    glGetFloatv(GL_CURRENT_COLOR, c);
    EXPECT_EQ(c[2], 1.0f);

    // A list calling itself stops at the nesting limit.
    glNewList(5, GL_COMPILE);
    // Only recorded here; the name is looked up at replay, which is how list 5 can call itself
    // before it is complete.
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
    // Rows are 3 * 3 = 9 bytes apart, and the 9, 9, 9 pixels are padding that must not reach the
    // texture.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 3);
    glNewList(6, GL_COMPILE);
    glTexImage2D(GL_TEXTURE_2D, 0, 3, 2, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, rows);
    glTexImage2D(GL_TEXTURE_2D, 11, 3, 2, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, rows);
    glEndList();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // Under these modes a row would be 6 bytes rounded up to 8, so unpacking at replay would start
    // the second row at byte 8 instead of 9.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glCallList(6);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_VALUE));  // level 11, at replay
    GLubyte out[2 * 2 * 3];
    // Packs rows of 6 bytes without padding. At the default alignment of 4 the second row would
    // start at byte 8 and end past the 12 bytes of out.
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
        rows[size_t(x) * 3] = 255;             // row 0 red
        // Row 1 starts at pixel 100, so its first green byte is 100 * 3 + 1 = 301.
        rows[size_t(100 + x) * 3 + 1] = 255;   // row 1 green
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 100);
    glRasterPos2i(5, 5);
    glDrawPixels(10, 2, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
    const std::vector<unsigned long> immediate = pixels(w);
    EXPECT_EQ(w.pixel(5, 5), 0xFF0000ul);
    // The last pixel of the upper row: x = 5 + 9, y = 5 + 1.
    EXPECT_EQ(w.pixel(14, 6), 0x00FF00ul);
    glNewList(9, GL_COMPILE);
    glDrawPixels(10, 2, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
    glEndList();
    // With row length 0 the second row would be read from pixel 10, which is black, and the green
    // row would be lost.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    // glDrawPixels leaves the raster position alone, so the replay lands at (5, 5) again.
    glCallList(9);
    EXPECT_EQ(pixels(w), immediate);

    // A stipple compiled with LSB first: every other column, whatever the
    // unpack state at replay.
    GLubyte mask[128];
    for (GLubyte &b : mask) {
        b = 0x55;  // LSB first: columns 0, 2, 4, ... set
    }
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_TRUE);
    glNewList(10, GL_COMPILE);
    glPolygonStipple(mask);
    glEndList();
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
    // Loads the opposite pattern, so the even columns can only come from list 10.
    glPolygonStipple(mask);  // MSB first: the odd columns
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
    // Comes before glRasterPos2i because a bitmap is drawn in the colour stored with the raster
    // position.
    glColor3f(1, 1, 1);
    glRasterPos2i(20, 20);
    glCallList(11);
    glCallList(11);  // the raster position moved by 10
    w.show();
    EXPECT_EQ(w.pixel(20, 20), 0xFFFFFFul);
    // Read MSB first, 0x01 would light this eighth pixel instead of the one at 20.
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
    // One entry more than 65536: compiling it raises nothing, and the error appears when list 13
    // is called.
    std::vector<GLfloat> big(65537, 0.0f);
    glNewList(13, GL_COMPILE);
    glPixelMapfv(GL_PIXEL_MAP_R_TO_R, 65537, big.data());
    glEndList();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    half[1] = 1.0f;  // the list holds its own copy
    glCallList(12);
    GLint size = 0;
    glGetIntegerv(GL_PIXEL_MAP_R_TO_R_SIZE, &size);
    EXPECT_EQ(size, 2);
    GLfloat got[2] = {};
    // Writes as many values as the map has entries, so got needs room for the 2 that list 12
    // loads.
    glGetPixelMapfv(GL_PIXEL_MAP_R_TO_R, got);
    EXPECT_EQ(got[1], 0.5f);
    glCallList(13);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_VALUE));
}
