// The toolkit's GL NURBS renderer in a 64 x 64 window: a flat bicubic net
// fills the view, lit exactly like a quad with the normal (0, 0, 1), and a
// rational net of weight 2 draws the same pixels.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <vector>

#include "GLWindow64.h"
#include "_SoNurbsGLRender.h"

using xtest::Window64;

namespace {

using T = _SoNurbsTessellator;

// Draws one flat square in several ways and compares window pixels. The fixture holds the window
// and two 4 x 4 nets for the same square, one plain and one weighted. Its constructor already
// makes GL calls, so the window has to be the first member. A test draws and then calls pixels,
// which reads the whole window and clears it for the next drawing, so images to be compared are
// taken one after another.
struct GLRender : ::testing::Test {
    Window64 w;
    float knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    float net[4][4][3];
    float rational[4][4][4];

    GLRender()
    {
        for (int i = 0; i < 4; i++) {
            for (int j = 0; j < 4; j++) {
                // Even steps of 2/3 give -1, -1/3, 1/3 and 1, the full width of the projection set
                // below.
                net[i][j][0] = -1.0f + 2.0f * i / 3.0f;
                net[i][j][1] = -1.0f + 2.0f * j / 3.0f;
                net[i][j][2] = 0.0f;
                // Homogeneous points store coordinates already multiplied by the weight: (1, 1, 0)
                // becomes (2, 2, 0, 2), and dividing by the last value gives the same point back.
                for (int c = 0; c < 3; c++) rational[i][j][c] = 2 * net[i][j][c];
                rational[i][j][3] = 2.0f;
            }
        }
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-1, 1, -1, 1, -1, 1);
        // Left current as the identity, because GL transforms a light position by the modelview
        // matrix in force when it is set.
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    void draw(bool homogeneous)
    {
        _SoNurbsGLRender r;
        const long type = homogeneous ? T::N_V3DR : T::N_V3D;
        // The renderer is new for each draw and properties belong to a map type, so they are set
        // again for the type about to be used.
        r.setnurbsproperty(type, T::PROP_SAMPLING_METHOD, T::SAMPLING_FIXED_RATE);
        r.setnurbsproperty(type, T::PROP_S_STEPS, 8);
        r.setnurbsproperty(type, T::PROP_T_STEPS, 8);
        SbMatrix identity;
        identity.makeIdentity();
        r.loadMatrices(identity, SbVec2s(64, 64));
        r.bgnsurface(0);
        if (homogeneous) {
            // Strides are in bytes: four floats make 16 per point and four points make 64 per row.
            // The plain net has 12 and 48.
            r.nurbssurface(8, knots, 8, knots, 64, 16, &rational[0][0][0], 4, 4, type);
        } else {
            r.nurbssurface(8, knots, 8, knots, 48, 12, &net[0][0][0], 4, 4, type);
        }
        r.endsurface();
    }
    std::vector<unsigned long> pixels()
    {
        w.show();
        std::vector<unsigned long> px;
        for (int y = 0; y < 64; y++) {
            // Row after row, so pixel (x, y) is found at index y * 64 + x.
            for (int x = 0; x < 64; x++) px.push_back(w.pixel(x, y));
        }
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return px;
    }
    void light()
    {
        // The last value 0 makes the light directional, so equal normals get the same shade all
        // over the window.
        const float direction[4] = {0, 0, 1, 0}; // shining along -z
        const float white[4] = {1, 1, 1, 1};
        const float diffuse[4] = {0.7f, 0.3f, 0.2f, 1};
        glLightfv(GL_LIGHT0, GL_POSITION, direction);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
        glEnable(GL_LIGHT0);
        glEnable(GL_LIGHTING);
    }
};

TEST_F(GLRender, FlatNetFillsTheWindow)
{
    ASSERT_TRUE(w.made);
    glColor3f(1, 0, 0);
    draw(false);
    const std::vector<unsigned long> px = pixels();
    int red = 0;
    for (unsigned long p : px) red += p == 0xFF0000ul;
    // 64 * 64 = 4096, so a single pixel left out or of another shade fails the test.
    EXPECT_EQ(red, 4096);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GLRender, LitLikeAQuadFacingTheViewer)
{
    ASSERT_TRUE(w.made);
    light();
    glBegin(GL_QUADS);
    glNormal3f(0, 0, 1);
    glVertex2f(-1, -1);
    glVertex2f(1, -1);
    glVertex2f(1, 1);
    glVertex2f(-1, 1);
    glEnd();
    const std::vector<unsigned long> quad = pixels();
    // A black reference would also match a surface that drew nothing, so the quad must be visibly
    // lit before it is compared.
    ASSERT_NE(quad[0], 0ul);
    ASSERT_NE(quad[0], 0xFF0000ul);

    draw(false);
    const std::vector<unsigned long> plain = pixels();
    draw(true);
    const std::vector<unsigned long> weighted = pixels();
    int differ = 0, differWeighted = 0;
    for (size_t i = 0; i < quad.size(); i++) {
        differ += plain[i] != quad[i];
        differWeighted += weighted[i] != quad[i];
    }
    EXPECT_EQ(differ, 0) << std::hex << plain[0] << " vs " << quad[0];
    EXPECT_EQ(differWeighted, 0) << std::hex << weighted[0] << " vs " << quad[0];
}

TEST_F(GLRender, CurvesAreLineStrips)
{
    ASSERT_TRUE(w.made);
    // A straight cubic along the row y = 0.015625 (pixel row 32).
    _SoNurbsGLRender r;
    r.setnurbsproperty(T::N_V3D, T::PROP_SAMPLING_METHOD, T::SAMPLING_FIXED_RATE);
    r.setnurbsproperty(T::N_V3D, T::PROP_S_STEPS, 10);
    float line[4][3];
    for (int i = 0; i < 4; i++) {
        // x runs from -0.75 to 0.75. At 32 pixels per unit that is 1.5 * 32 = 48 pixels, the count
        // expected below.
        line[i][0] = -0.75f + 0.5f * i;
        // (1 + 0.015625) * 32 = 32.5, the middle of a pixel row, so rounding cannot move the line
        // to a neighbour.
        line[i][1] = 0.015625f;
        line[i][2] = 0;
    }
    glColor3f(1, 1, 1);
    r.bgncurve(0);
    r.nurbscurve(8, knots, 12, &line[0][0], 4, T::N_V3D);
    r.endcurve();
    const std::vector<unsigned long> px = pixels();
    int lit = 0;
    for (int y = 0; y < 64; y++) {
        for (int x = 0; x < 64; x++) {
            if (px[size_t(y) * 64 + size_t(x)] != 0) {
                lit++;
                EXPECT_EQ(y, 32) << x;
            }
        }
    }
    // The tolerance of one allows for whether the pixel at an end of the line is drawn.
    EXPECT_NEAR(lit, 48, 1);
}

} // namespace
