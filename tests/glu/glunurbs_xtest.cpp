// GLU NURBS surfaces drawn through our GL evaluators into a 64 x 64 window:
// a flat bicubic net filling the view, then the same net with a square hole.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include "GLWindow64.h"

using xtest::Window64;

namespace {

struct GluNurbsPixels : ::testing::Test {
    Window64 w;
    GLUnurbsObj *r = gluNewNurbsRenderer();
    float knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    float net[4][4][3];

    GluNurbsPixels()
    {
        for (int i = 0; i < 4; i++) {
            for (int j = 0; j < 4; j++) {
                net[i][j][0] = -1.0f + 2.0f * i / 3.0f;
                net[i][j][1] = -1.0f + 2.0f * j / 3.0f;
                net[i][j][2] = 0.0f;
            }
        }
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-1, 1, -1, 1, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glColor3f(1, 0, 0);
        gluNurbsProperty(r, GLU_DISPLAY_MODE, float(GLU_FILL));
    }
    ~GluNurbsPixels() override { gluDeleteNurbsRenderer(r); }

    void surface() { gluNurbsSurface(r, 8, knots, 8, knots, 12, 3, &net[0][0][0], 4, 4, GL_MAP2_VERTEX_3); }
    // Pixels that are red, and whether every other one is the clear colour
    // and lies in [lo, hi)^2.
    int red(int lo = 0, int hi = 0)
    {
        w.show();
        int n = 0;
        for (int y = 0; y < 64; y++) {
            for (int x = 0; x < 64; x++) {
                const unsigned long p = w.pixel(x, y);
                if (p == 0xFF0000ul) {
                    n++;
                } else {
                    EXPECT_EQ(p, 0ul) << x << "," << y;
                    EXPECT_TRUE(x >= lo && x < hi && y >= lo && y < hi) << x << "," << y;
                }
            }
        }
        return n;
    }
};

TEST_F(GluNurbsPixels, FlatNetFillsTheWindow)
{
    ASSERT_TRUE(w.made);
    gluBeginSurface(r);
    surface();
    gluEndSurface(r);
    EXPECT_EQ(red(), 4096);
    EXPECT_FALSE(glIsEnabled(GL_MAP2_VERTEX_3));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GluNurbsPixels, SquareHoleLeavesExactlyItsPixels)
{
    ASSERT_TRUE(w.made);
    float outer[10] = {0, 0, 1, 0, 1, 1, 0, 1, 0, 0};
    float hole[10] = {0.25f, 0.25f, 0.25f, 0.75f, 0.75f, 0.75f, 0.75f, 0.25f, 0.25f, 0.25f};
    gluBeginSurface(r);
    surface();
    gluBeginTrim(r);
    gluPwlCurve(r, 5, outer, 2, GLU_MAP1_TRIM_2);
    gluEndTrim(r);
    gluBeginTrim(r);
    gluPwlCurve(r, 5, hole, 2, GLU_MAP1_TRIM_2);
    gluEndTrim(r);
    gluEndSurface(r);
    EXPECT_EQ(red(16, 48), 4096 - 1024);
    EXPECT_FALSE(glIsEnabled(GL_MAP2_VERTEX_3));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GluNurbsPixels, SuppliedMatricesReplaceTheGLOnes)
{
    ASSERT_TRUE(w.made);
    // With automatic loading off the supplied matrices decide the sampling;
    // the picture is the same flat net.
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const GLint viewport[4] = {0, 0, 64, 64};
    gluNurbsProperty(r, GLU_AUTO_LOAD_MATRIX, 0.0f);
    gluLoadSamplingMatrices(r, identity, identity, viewport);
    gluBeginSurface(r);
    surface();
    gluEndSurface(r);
    EXPECT_EQ(red(), 4096);
}

} // namespace
