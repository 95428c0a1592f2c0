// Evaluators in a real 64 x 64 window: one-dimensional maps through
// feedback, the grid end points, map errors, and an automatically lit
// two-dimensional patch read back from the window.
#include <gtest/gtest.h>

#include "GLWindow64.h"

#include <vector>

using xtest::Window64;

namespace {

// The x window coordinates of the GL_POINT_TOKEN/GL_LINE_*_TOKEN records of
// a 2D feedback buffer holding `n` values.
std::vector<GLfloat> feedbackX(const std::vector<GLfloat> &buf, GLint n)
{
    std::vector<GLfloat> xs;
    for (GLint i = 0; i < n;) {
        const GLint token = GLint(buf[size_t(i)]);
        if (token == GL_POINT_TOKEN) {
            xs.push_back(buf[size_t(i) + 1]);
            i += 3;
        } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            xs.push_back(buf[size_t(i) + 1]);
            xs.push_back(buf[size_t(i) + 3]);
            i += 5;
        } else {
            ADD_FAILURE() << "token " << token;
            break;
        }
    }
    return xs;
}

} // namespace

TEST(GLEvaluatorsInAWindow, OneDimensionalMapsAndGrids)
{
    Window64 w;
    ASSERT_TRUE(w.made);
    const GLfloat P[6] = {0, 0, 0, 64, 32, 0};
    glMap1f(GL_MAP1_VERTEX_3, 0, 1, 3, 2, P);
    glEnable(GL_MAP1_VERTEX_3);
    std::vector<GLfloat> buf(256);
    glFeedbackBuffer(GLsizei(buf.size()), GL_2D, buf.data());
    glRenderMode(GL_FEEDBACK);
    glBegin(GL_POINTS);
    glEvalCoord1f(0.25f);
    glEnd();
    GLint n = glRenderMode(GL_RENDER);
    ASSERT_EQ(n, 3);
    EXPECT_FLOAT_EQ(buf[1], 16.0f); // 0.75 P0 + 0.25 P1
    EXPECT_FLOAT_EQ(buf[2], 8.0f);

    // Grid of 4 on [0, 1]: 0, 0.25, 0.5, 0.75 and exactly 1.
    glMapGrid1f(4, 0, 1);
    glFeedbackBuffer(GLsizei(buf.size()), GL_2D, buf.data());
    glRenderMode(GL_FEEDBACK);
    glEvalMesh1(GL_LINE, 0, 4);
    n = glRenderMode(GL_RENDER);
    const std::vector<GLfloat> xs = feedbackX(buf, n);
    const std::vector<GLfloat> want = {0, 16, 16, 32, 32, 48, 48, 64};
    EXPECT_EQ(xs, want);

    // Order 31: GL_INVALID_VALUE, the old points stay.
    std::vector<GLfloat> many(31 * 3, 5.0f);
    glMap1f(GL_MAP1_VERTEX_3, 0, 1, 3, 31, many.data());
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_VALUE));
    glMap1f(GL_MAP1_VERTEX_3, 0, 1, 2, 2, P); // stride below k
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_VALUE));
    glMap1f(GL_MAP1_VERTEX_3, 1, 1, 3, 2, P); // empty domain
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_VALUE));
    glMap1f(GL_MAP2_VERTEX_3, 0, 1, 3, 2, P);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_ENUM));
    GLfloat got[6] = {};
    glGetMapfv(GL_MAP1_VERTEX_3, GL_COEFF, got);
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(got[i], P[i]) << i;
    }
    GLint order = 0;
    glGetMapiv(GL_MAP1_VERTEX_3, GL_ORDER, &order);
    EXPECT_EQ(order, 2);

    // A grid of no segments is refused (glrules_xtest has the cases).
    glMapGrid1f(0, 0, 1);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_VALUE));
    glEvalMesh1(GL_FILL, 0, 1);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_ENUM));

    // Evaluation leaves the current colour, normal and texture alone.
    const GLfloat red[8] = {1, 0, 0, 1, 1, 0, 0, 1};
    glMap1f(GL_MAP1_COLOR_4, 0, 1, 4, 2, red);
    glEnable(GL_MAP1_COLOR_4);
    glColor3f(0, 1, 0);
    glBegin(GL_POINTS);
    glEvalCoord1f(0.5f);
    glEnd();
    GLfloat c[4];
    glGetFloatv(GL_CURRENT_COLOR, c);
    EXPECT_FLOAT_EQ(c[0], 0.0f);
    EXPECT_FLOAT_EQ(c[1], 1.0f);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(GLEvaluatorsInAWindow, AutoNormalPatchIsLitLikeAFlatQuad)
{
    Window64 w;
    ASSERT_TRUE(w.made);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    const GLfloat pos[4] = {0, 0, 1, 0};
    glLightfv(GL_LIGHT0, GL_POSITION, pos);
    // Patch on the left half, z = 0, u along +x, v along +y.
    const GLfloat patch[2][2][3] = {{{0, 0, 0}, {0, 64, 0}}, {{32, 0, 0}, {32, 64, 0}}};
    glMap2f(GL_MAP2_VERTEX_3, 0, 1, 6, 2, 0, 1, 3, 2, &patch[0][0][0]);
    glEnable(GL_MAP2_VERTEX_3);
    glEnable(GL_AUTO_NORMAL);
    glNormal3f(1, 0, 0); // the patch must not use it
    glMapGrid2f(4, 0, 1, 4, 0, 1);
    glEvalMesh2(GL_FILL, 0, 4, 0, 4);
    // The same lighting on a quad with normal (0, 0, 1) on the right half.
    glNormal3f(0, 0, 1);
    glBegin(GL_QUADS);
    glVertex2f(32, 0);
    glVertex2f(64, 0);
    glVertex2f(64, 64);
    glVertex2f(32, 64);
    glEnd();
    w.show();
    const unsigned long quad = w.pixel(48, 32);
    EXPECT_NE(quad, 0ul);
    for (int y = 4; y < 64; y += 8) {
        for (int x = 4; x < 32; x += 8) {
            const unsigned long p = w.pixel(x, y);
            for (int shift = 0; shift < 24; shift += 8) {
                const int a = int((p >> shift) & 0xFF), b = int((quad >> shift) & 0xFF);
                EXPECT_LE(std::abs(a - b), 1) << x << "," << y << std::hex << " " << p << " vs " << quad;
            }
        }
    }
    // Lines and points of the same mesh evaluate without error.
    glEvalMesh2(GL_LINE, 0, 4, 0, 4);
    glEvalMesh2(GL_POINT, 0, 4, 0, 4);
    glEvalMesh2(GL_LINE_STRIP, 0, 4, 0, 4);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_ENUM));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(GLEvaluatorsInAWindow, MapsInDisplayListsAreCopiedAtCompileTime)
{
    Window64 w;
    ASSERT_TRUE(w.made);
    GLfloat P[8] = {0, 0, 0, 99, 64, 32, 0, 99}; // stride 4: the 99s are skipped
    glNewList(7, GL_COMPILE);
    glMap1f(GL_MAP1_VERTEX_3, 0, 1, 4, 2, P);
    glMap1f(GL_MAP1_VERTEX_3, 0, 1, 2, 2, P); // stride below k: an error at replay
    glEndList();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    P[4] = 0; // changing the caller's array after compilation changes nothing
    glCallList(7);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_VALUE));
    GLfloat got[6] = {};
    glGetMapfv(GL_MAP1_VERTEX_3, GL_COEFF, got);
    const GLfloat want[6] = {0, 0, 0, 64, 32, 0};
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(got[i], want[i]) << i;
    }
    // A double map of a bad order compiles silently and fails at replay.
    const GLdouble D[3] = {1, 2, 3};
    glNewList(8, GL_COMPILE);
    glMap2d(GL_MAP2_VERTEX_3, 0, 1, 3, 31, 0, 1, 3, 1, D);
    glEndList();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    glCallList(8);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_VALUE));
}

// glEvalMesh2(GL_FILL) hands a strip's second column on to the next strip
// instead of evaluating it again: the fed-back triangles (lit colours from
// the automatic normals, the colour and texture maps) must equal those of
// the same quad strips made of glEvalCoord2f calls.
TEST(GLEvaluatorsInAWindow, FilledMeshEqualsTheSameStripsOfEvalCoords)
{
    Window64 w;
    ASSERT_TRUE(w.made);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_COLOR_MATERIAL);
    // A bicubic bump over the window.
    GLfloat patch[4][4][3];
    for (int i = 0; i < 4; i++) {
        for (int j = 0; j < 4; j++) {
            patch[i][j][0] = GLfloat(4 + 18 * i);
            patch[i][j][1] = GLfloat(2 + 20 * j);
            patch[i][j][2] = (i == 1 || i == 2) && (j == 1 || j == 2) ? 0.8f : -0.3f * GLfloat(i - j);
        }
    }
    const GLfloat colors[2][2][4] = {{{1, 0, 0, 1}, {0, 1, 0, 1}}, {{0, 0, 1, 1}, {1, 1, 0.5f, 0.5f}}};
    const GLfloat tex[2][2][2] = {{{0, 0}, {0, 1}}, {{1, 0}, {1, 1}}};
    glMap2f(GL_MAP2_VERTEX_3, 0, 1, 12, 4, 0, 1, 3, 4, &patch[0][0][0]);
    glMap2f(GL_MAP2_COLOR_4, 0, 1, 8, 2, 0, 1, 4, 2, &colors[0][0][0]);
    glMap2f(GL_MAP2_TEXTURE_COORD_2, 0, 1, 4, 2, 0, 1, 2, 2, &tex[0][0][0]);
    glEnable(GL_MAP2_VERTEX_3);
    glEnable(GL_MAP2_COLOR_4);
    glEnable(GL_MAP2_TEXTURE_COORD_2);
    glEnable(GL_AUTO_NORMAL);
    const GLint nu = 5, nv = 3;
    const GLfloat u1 = 0.1f, u2 = 0.9f, v1 = 0.0f, v2 = 1.0f;
    glMapGrid2f(nu, u1, u2, nv, v1, v2);

    auto feedback = [](auto draw) {
        std::vector<GLfloat> buf(8192);
        glFeedbackBuffer(GLsizei(buf.size()), GL_3D_COLOR_TEXTURE, buf.data());
        glRenderMode(GL_FEEDBACK);
        draw();
        const GLint n = glRenderMode(GL_RENDER);
        buf.resize(size_t(n > 0 ? n : 0));
        return buf;
    };
    const std::vector<GLfloat> mesh = feedback([&] { glEvalMesh2(GL_FILL, 1, 5, 0, 3); });
    const std::vector<GLfloat> coords = feedback([&] {
        // The grid points as the mesh takes them (the last exactly u2, v2).
        auto at = [](GLint i, GLint n, GLfloat a, GLfloat b) {
            return i == n ? b : GLfloat(double(a) + double(i) * double(GLfloat((double(b) - double(a)) / n)));
        };
        for (GLint i = 1; i < 5; i++) {
            glBegin(GL_QUAD_STRIP);
            for (GLint j = 3; j >= 0; j--) {
                glEvalCoord2f(at(i, nu, u1, u2), at(j, nv, v1, v2));
                glEvalCoord2f(at(i + 1, nu, u1, u2), at(j, nv, v1, v2));
            }
            glEnd();
        }
    });
    ASSERT_GT(mesh.size(), 100u);
    ASSERT_EQ(mesh.size(), coords.size());
    for (size_t i = 0; i < mesh.size(); i++) {
        ASSERT_EQ(mesh[i], coords[i]) << "value " << i;
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
