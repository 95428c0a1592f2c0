// Points, the alpha test, lines, polygon state and fog in a real 64 x 64
// window, read back with glReadPixels.
#include <gtest/gtest.h>

#include "GLWindow64.h"

#include <cstdlib>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

using xtest::Window64;

namespace {

using Pixel = std::pair<int, int>;

// The pixels of the back buffer whose red channel is set.
std::set<Pixel> litPixels()
{
    std::vector<GLubyte> rgba(64 * 64 * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // In a double-buffered context the default read buffer is the back one, so no swap is needed
    // before reading.
    glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    std::set<Pixel> out;
    for (int y = 0; y < 64; y++) {
        for (int x = 0; x < 64; x++) {
            // Red is byte 0 of each pixel, and row 0 is the bottom of the window. A purely green
            // or blue pixel counts as unlit.
            if (rgba[size_t(y * 64 + x) * 4] != 0) {
                out.insert({x, y});
            }
        }
    }
    return out;
}

std::set<Pixel> rectPixels(int x0, int x1, int y0, int y1) // inclusive bounds
{
    std::set<Pixel> out;
    for (int y = y0; y <= y1; y++) {
        for (int x = x0; x <= x1; x++) {
            out.insert({x, y});
        }
    }
    return out;
}

std::vector<GLubyte> rgbaAt(int x, int y)
{
    std::vector<GLubyte> c(4);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, c.data());
    return c;
}

void clear()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void point(GLfloat x, GLfloat y)
{
    glBegin(GL_POINTS);
    glVertex2f(x, y);
    glEnd();
}

void line(GLfloat x0, GLfloat y0, GLfloat x1, GLfloat y1)
{
    glBegin(GL_LINES);
    glVertex2f(x0, y0);
    glVertex2f(x1, y1);
    glEnd();
}

void triangle()
{
    // The vertices run counter-clockwise, which the culling checks rely on. The slanted edge is x
    // + y = 64.
    glBegin(GL_TRIANGLES);
    glVertex2f(8, 8);
    glVertex2f(56, 8);
    glVertex2f(8, 56);
    glEnd();
}

} // namespace

TEST(GLRasterModesInAWindow, PointsOfEverySize)
{
    Window64 w(Window64::kDouble);
    ASSERT_TRUE(w.made);
    glColor3f(1, 1, 1);
    struct Case {
        // Odd sizes centre on the pixel that holds the point: 10.3 with size 3 gives 9 to 11. Even
        // sizes centre on the nearest pixel corner: 20.7 with size 2 rounds to 21 and gives rows
        // 20 and 21.
        GLfloat size, x, y;
        std::set<Pixel> want;
    } cases[] = {
        {1, 10.9f, 20.2f, rectPixels(10, 10, 20, 20)},
        {2, 10.3f, 20.7f, rectPixels(9, 10, 20, 21)},
        {3, 10.3f, 20.7f, rectPixels(9, 11, 19, 21)},
        {5, 1.5f, 1.5f, rectPixels(0, 3, 0, 3)}, // the square leaves the window: the rest is drawn
    };
    for (const Case &c : cases) {
        clear();
        glPointSize(c.size);
        point(c.x, c.y);
        EXPECT_EQ(litPixels(), c.want) << "size " << c.size;
    }
    // A point whose centre is outside the view volume draws nothing.
    clear();
    glPointSize(5);
    // A 5-wide square around x = -0.5 would still reach columns 0 and 1, so an empty window shows
    // that the centre decides.
    point(-0.5f, 10);
    EXPECT_TRUE(litPixels().empty());
    // A huge point covers the window and nothing else (and finishes).
    glPointSize(1e30f);
    point(32, 32);
    EXPECT_EQ(litPixels().size(), 64u * 64u);
    // The refused size must leave the earlier one in place, and the query returns 1e30 as it was
    // set, not a clamped size.
    glPointSize(0);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_VALUE));
    GLfloat size = 0;
    glGetFloatv(GL_POINT_SIZE, &size);
    EXPECT_EQ(size, 1e30f);

    // The fast lit point lights its vertex (default light 0, normal +z).
    clear();
    glPointSize(1);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glNormal3f(0, 0, 1);
    point(7.5f, 7.5f);
    glDisable(GL_LIGHTING);
    // With the default material, ambient 0.2 * 0.2 plus diffuse 0.8 * 1 is 0.84, and 0.84 * 255 =
    // 214 = 0xD6. The current colour plays no part because colour material is off.
    EXPECT_NEAR(rgbaAt(7, 7)[0], 0xD6, 1);

    // Smooth points: coverage into alpha, a disc.
    clear();
    glEnable(GL_POINT_SMOOTH);
    glEnable(GL_BLEND);
    // Blending white over black by source alpha turns coverage into the red value that is read
    // back.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glPointSize(6);
    point(32, 32);
    glDisable(GL_BLEND);
    glDisable(GL_POINT_SMOOTH);
    EXPECT_EQ(rgbaAt(32, 32)[0], 255);
    // The pixel's centre, (29.5, 29.5), lies about 3.54 from the point's centre, beyond the disc's
    // radius of 3.
    EXPECT_EQ(rgbaAt(29, 29)[0], 0) << "corner of the square outside the disc";
    // This pixel straddles the rim: its centre is about 2.55 away and its far corner about 3.16.
    const GLubyte edge = rgbaAt(34, 32)[0];
    EXPECT_GT(edge, 0);
    EXPECT_LE(edge, 255);
}

TEST(GLRasterModesInAWindow, AlphaTest)
{
    Window64 w(Window64::kDouble);
    ASSERT_TRUE(w.made);
    glEnable(GL_ALPHA_TEST);
    // The reference 0.5 becomes 127 on the 0 to 255 scale, so 126 and 127 sit on either side of
    // the decision.
    glAlphaFunc(GL_LESS, 0.5f);
    glColor4ub(255, 255, 255, 126);
    triangle();
    EXPECT_FALSE(litPixels().empty()) << "alpha 126 < 127 passes";
    clear();
    glColor4ub(255, 255, 255, 127);
    triangle();
    EXPECT_TRUE(litPixels().empty()) << "alpha 127 fails";
    // Points take the same test.
    glColor4ub(255, 255, 255, 10);
    point(5, 5);
    EXPECT_EQ(litPixels().size(), 1u);
    clear();
    // GL_NEVER must reject even an alpha equal to the reference.
    glAlphaFunc(GL_NEVER, 0);
    glColor4ub(255, 255, 255, 0);
    triangle();
    point(5, 5);
    EXPECT_TRUE(litPixels().empty());
    // Smoothly varying alpha across a triangle: only the part below the
    // reference draws, split within the triangle.
    glAlphaFunc(GL_GREATER, 0.5f);
    // Alpha grows as x / 64 across this triangle, and GL_GREATER keeps the part above one half.
    // Column 60 has about 0.95 and is drawn; column 10 has about 0.16 and is not.
    glShadeModel(GL_SMOOTH);
    glBegin(GL_TRIANGLES);
    glColor4f(1, 1, 1, 0);
    glVertex2f(0, 0);
    glColor4f(1, 1, 1, 1);
    glVertex2f(64, 0);
    glVertex2f(64, 64);
    glEnd();
    std::set<Pixel> lit = litPixels();
    EXPECT_TRUE(lit.count({60, 2}));
    EXPECT_FALSE(lit.count({10, 2}));
    glDisable(GL_ALPHA_TEST);
}

TEST(GLRasterModesInAWindow, AliasedLines)
{
    Window64 w(Window64::kDouble);
    ASSERT_TRUE(w.made);
    glColor3f(1, 1, 1);
    // A line lights a pixel when it leaves the diamond |dx| + |dy| < 0.5 around that pixel's
    // centre. A line that ends inside a diamond therefore leaves that pixel dark, which is why the
    // last pixel is missing from the longer cases.
    struct Case {
        const char *what;
        GLfloat x0, y0, x1, y1;
        std::set<Pixel> want;
    } cases[] = {
        {"centre to next centre", 2.5f, 2.5f, 3.5f, 2.5f, {{2, 2}}},
        {"both ends outside their diamonds", 2.1f, 2.1f, 2.9f, 2.1f, {{2, 2}}},
        {"both ends in one diamond", 2.4f, 2.5f, 2.6f, 2.5f, {}},
        {"x-major", 10.5f, 10.5f, 14.5f, 11.7f, {{10, 10}, {11, 10}, {12, 11}, {13, 11}}},
        {"y-major downwards", 30.5f, 20.5f, 30.5f, 16.5f, {{30, 20}, {30, 19}, {30, 18}, {30, 17}}},
    };
    for (const Case &c : cases) {
        clear();
        line(c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(litPixels(), c.want) << c.what;
    }
    // Width 3: three rows of an x-major line.
    clear();
    glLineWidth(3);
    // Widening adds pixels along y only, so the columns stay 10 to 14, as for a line of width 1.
    line(10.5f, 20.5f, 15.5f, 20.5f);
    EXPECT_EQ(litPixels(), rectPixels(10, 14, 19, 21));
    // A huge width covers what the window can show of it, and finishes.
    clear();
    glLineWidth(1e30f);
    // The columns are still 10 to 14; only the rows grow, and they are cut to the window's 0 to
    // 63.
    line(10.5f, 20.5f, 15.5f, 20.5f);
    EXPECT_EQ(litPixels(), rectPixels(10, 14, 0, 63));
    glLineWidth(1);
    glLineWidth(-1);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_VALUE));
    glLineWidth(std::numeric_limits<GLfloat>::quiet_NaN());
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_VALUE));

    // Flat shading: the second vertex's colour.
    clear();
    glShadeModel(GL_FLAT);
    glBegin(GL_LINES);
    // Pixel (1, 5) lies next to the green vertex, so interpolated colours would leave it mostly
    // green. Full red there shows that the second vertex decides.
    glColor3f(0, 1, 0);
    glVertex2f(0.5f, 5.5f);
    glColor3f(1, 0, 0);
    glVertex2f(8.5f, 5.5f);
    glEnd();
    EXPECT_EQ(rgbaAt(1, 5)[0], 255);
    EXPECT_EQ(rgbaAt(1, 5)[1], 0);
    glShadeModel(GL_SMOOTH);
}

TEST(GLRasterModesInAWindow, LineStipple)
{
    Window64 w(Window64::kDouble);
    ASSERT_TRUE(w.made);
    glColor3f(1, 1, 1);
    glEnable(GL_LINE_STIPPLE);
    // The pattern is used from its lowest bit up: eight pixels on, then eight off.
    glLineStipple(1, 0x00FF);
    // Builds the expected set on row 4, where the lines at y = 4.5 fall, from runs with inclusive
    // ends.
    auto row = [](std::initializer_list<std::pair<int, int>> runs) {
        std::set<Pixel> out;
        for (auto [a, b] : runs) {
            for (int x = a; x <= b; x++) {
                out.insert({x, 4});
            }
        }
        return out;
    };
    clear();
    // The 24 pixels share one stipple count: 0 to 7 on, 8 to 15 off, 16 to 23 on. The joint at x =
    // 12 falls inside the gap, and a restart there would light 12 to 19 instead.
    glBegin(GL_LINE_STRIP);
    glVertex2f(0.5f, 4.5f);
    glVertex2f(12.5f, 4.5f);
    glVertex2f(24.5f, 4.5f);
    glEnd();
    EXPECT_EQ(litPixels(), row({{0, 7}, {16, 23}})) << "a strip continues the pattern";
    clear();
    glBegin(GL_LINES);
    glVertex2f(0.5f, 4.5f);
    glVertex2f(12.5f, 4.5f);
    glVertex2f(12.5f, 4.5f);
    glVertex2f(24.5f, 4.5f);
    glEnd();
    EXPECT_EQ(litPixels(), row({{0, 7}, {12, 19}})) << "independent lines restart it";
    // Factor 2 doubles every bit.
    clear();
    // Bits 0 and 1 are set and each lasts two pixels, so pixels 0 to 3 are lit.
    glLineStipple(2, 0x0003);
    line(0.5f, 4.5f, 12.5f, 4.5f);
    EXPECT_EQ(litPixels(), row({{0, 3}}));
    glDisable(GL_LINE_STIPPLE);
    GLint factor = 0;
    // The repeat factor is clamped to 255 without an error.
    glLineStipple(300, 1);
    glGetIntegerv(GL_LINE_STIPPLE_REPEAT, &factor);
    EXPECT_EQ(factor, 255);
}

TEST(GLRasterModesInAWindow, SmoothLinesCoverTheirRectangle)
{
    Window64 w(Window64::kDouble);
    ASSERT_TRUE(w.made);
    glColor3f(1, 1, 1);
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glLineWidth(2);
    // On y = 32 the band runs from 31 to 33, exactly on pixel edges, so its rows get full coverage
    // and blend to 255.
    line(10, 32, 50, 32);
    glDisable(GL_BLEND);
    glDisable(GL_LINE_SMOOTH);
    // Rows 31 and 32 are fully inside the 2-wide band, 30 and 33 outside.
    EXPECT_EQ(rgbaAt(30, 31)[0], 255);
    EXPECT_EQ(rgbaAt(30, 32)[0], 255);
    EXPECT_EQ(rgbaAt(30, 30)[0], 0);
    EXPECT_EQ(rgbaAt(30, 33)[0], 0);
    EXPECT_EQ(rgbaAt(52, 32)[0], 0) << "nothing beyond the end";
}

TEST(GLRasterModesInAWindow, PolygonState)
{
    Window64 w(Window64::kDouble);
    ASSERT_TRUE(w.made);
    glColor3f(1, 1, 1);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    triangle();
    std::set<Pixel> edges = litPixels();
    // (20, 8) lies on the bottom edge, while (20, 20) is well inside, since 20 + 20 is less than
    // 64.
    EXPECT_TRUE(edges.count({20, 8}));
    EXPECT_FALSE(edges.count({20, 20})) << "interior unpainted";
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);

    clear();
    glEnable(GL_CULL_FACE);
    // Culling both faces discards polygons only. The five pixels expected below are one for the
    // point and four for the line, whose end pixel is not drawn.
    glCullFace(GL_FRONT_AND_BACK);
    triangle();
    EXPECT_TRUE(litPixels().empty());
    point(5.5f, 5.5f);
    line(0.5f, 60.5f, 4.5f, 60.5f);
    EXPECT_EQ(litPixels().size(), 5u) << "points and lines still draw";
    glDisable(GL_CULL_FACE);

    // Checkerboard stipple: alternate pixels.
    clear();
    GLubyte checker[128];
    for (int r = 0; r < 32; r++) {
        for (int b = 0; b < 4; b++) {
            // The highest bit of a byte is the leftmost pixel, so 0xAA lights even columns on even
            // rows and 0x55 odd columns on odd rows. The lit pixels are those where x + y is even.
            checker[r * 4 + b] = (r & 1) ? 0x55 : 0xAA;
        }
    }
    glPolygonStipple(checker);
    glEnable(GL_POLYGON_STIPPLE);
    glRectf(0, 0, 64, 64);
    glDisable(GL_POLYGON_STIPPLE);
    std::set<Pixel> lit = litPixels();
    EXPECT_EQ(lit.size(), 64u * 64u / 2);
    for (auto [x, y] : lit) {
        ASSERT_EQ((x + y) & 1, 0) << x << "," << y;
    }

    glPolygonMode(GL_FRONT, 0x1234);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_ENUM));
    // Two bad arguments still raise a single error.
    glPolygonMode(0x1234, 0x1234);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_ENUM));
    // With clockwise as the front, the counter-clockwise triangle becomes a back face, which
    // GL_BACK then removes.
    glFrontFace(GL_CW);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    clear();
    triangle(); // counter-clockwise: back-facing now
    EXPECT_TRUE(litPixels().empty());
}

TEST(GLRasterModesInAWindow, Fog)
{
    Window64 w(Window64::kDouble);
    ASSERT_TRUE(w.made);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The near and far planes at 1 and 20 keep z = -5 inside the volume. At distance 5 the linear
    // factor is (10 - 5) / 10 = 0.5.
    glOrtho(0, 64, 0, 64, 1, 20);
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_FOG);
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glFogf(GL_FOG_START, 0);
    glFogf(GL_FOG_END, 10);
    const GLfloat white[4] = {1, 1, 1, 1};
    glFogfv(GL_FOG_COLOR, white);
    glColor3f(1, 0, 0);
    auto fogged = [](GLenum hint) {
        glHint(GL_FOG_HINT, hint);
        clear();
        glBegin(GL_TRIANGLES);
        glVertex3f(8, 8, -5);
        glVertex3f(56, 8, -5);
        glVertex3f(8, 56, -5);
        glEnd();
        return rgbaAt(20, 20);
    };
    // The depth is constant over the triangle, so both hints must give the same colour: half red
    // and half white leaves red at 255 and the other channels near 127.
    for (GLenum hint : {GLenum(GL_NICEST), GLenum(GL_FASTEST)}) {
        std::vector<GLubyte> c = fogged(hint);
        EXPECT_EQ(c[0], 255) << hint;
        EXPECT_NEAR(c[1], 127, 1) << hint;
        EXPECT_NEAR(c[2], 127, 1) << hint;
    }
    // Points and lines are fogged too.
    clear();
    glBegin(GL_POINTS);
    glVertex3f(5, 5, -5);
    glEnd();
    EXPECT_NEAR(rgbaAt(5, 5)[1], 127, 1);

    glFogi(GL_FOG_MODE, GL_EXP);
    // With density 0 the factor is e^0 = 1, so the red comes through without fog.
    glFogf(GL_FOG_DENSITY, 0);
    std::vector<GLubyte> c = fogged(GL_NICEST);
    EXPECT_EQ(c[0], 255);
    EXPECT_EQ(c[1], 0);

    // The scalar form carries one value and cannot supply the four of a colour.
    glFogf(GL_FOG_COLOR, 1);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_ENUM));
    glFogf(GL_FOG_DENSITY, -0.5f);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_VALUE));
    // Enums given as floats: NaN and huge values are no mode.
    glFogf(GL_FOG_MODE, std::numeric_limits<GLfloat>::quiet_NaN());
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_ENUM));
    // 1e30 does not fit in an integer, and converting it unchecked would be undefined in C++.
    glFogf(GL_FOG_MODE, 1e30f);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_ENUM));
    // GL_EXP2 is a small integer that a float holds exactly, so the mode survives the conversion.
    glFogf(GL_FOG_MODE, GLfloat(GL_EXP2));
    GLint mode = 0;
    glGetIntegerv(GL_FOG_MODE, &mode);
    EXPECT_EQ(mode, GL_EXP2);
}
