// Triangles nearly edge-on in the window, whose plane the set-up cannot
// find to any precision: their fragments' depths stay within their
// vertices' (so that such a triangle far behind a wall puts no speck
// through it), drawn by the fused fill and by the span chain, compiled for
// AVX2 and for the baseline.
#include <gtest/gtest.h>

#include "GLWindow64.h"
#include "glcore.h"

#include <algorithm>
#include <cstdint>
#include <vector>

using xtest::Window64;

namespace {

struct Sliver {
    GLfloat v[3][3]; // x, y (window pixels) and z (-1 near .. 1 far) of each vertex
};

// Slivers whose fragments once took depths far outside their vertices'
// (0, the nearest, among them), some of them along spans many pixels long.
const Sliver kSlivers[] = {
    {{{43.2099571f, 40.0764885f, 0.767926574f}, {9.07626915f, 0.992215753f, 0.150738761f}, {28.8304443f, 23.5828342f, 0.656048179f}}},
    {{{11.7586355f, 36.7695694f, -0.724920988f}, {28.36623f, 73.4529343f, 0.703627646f}, {22.6793041f, 60.9301147f, -0.40915221f}}},
    {{{33.4793701f, 9.00913811f, -0.910609484f}, {52.2541847f, 31.3703213f, 0.412937939f}, {33.6485443f, 9.36402988f, 0.588255048f}}},
    {{{16.1677742f, 48.2537346f, 0.948771f}, {44.9898415f, 14.1938992f, 0.736922503f}, {21.1089363f, 42.4176025f, -0.0552446134f}}},
    {{{29.2878323f, 41.2756119f, -0.610959768f}, {-11.4285688f, 41.8067436f, 0.0676350296f}, {12.3035603f, 41.4232674f, 0.970756054f}}},
    {{{31.7884941f, 35.5739746f, 0.797545016f}, {59.5100822f, 35.2691841f, -0.106638186f}, {41.9095764f, 35.4937019f, 0.0458705835f}}},
};

std::vector<GLuint> depthWords()
{
    glFinish();
    const auto *d = static_cast<const GLuint *>(__gl.context->depthBuffer.header.base);
    return std::vector<GLuint>(d, d + 64 * 64);
}

std::vector<GLuint> colourWords()
{
    glFinish();
    const auto *c = static_cast<const GLuint *>(__gl.context->drawBuffer->header.base);
    return std::vector<GLuint>(c, c + 64 * 64);
}

void drawSliver(const Sliver &s)
{
    glBegin(GL_TRIANGLES);
    const GLfloat colours[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int k = 0; k < 3; k++) {
        glColor3fv(colours[k]);
        // glOrtho(0, 64, 0, 64, -1, 1) looks down -z: the depth is -z.
        glVertex3f(s.v[k][0], s.v[k][1], -s.v[k][2]);
    }
    glEnd();
}

} // namespace

TEST(GLDepthBounds, NearlyEdgeOnTrianglesKeepTheirDepths)
{
    Window64 w;
    ASSERT_TRUE(w.made);
    const struct Restore {
        bool wide = __glWideStores;
        ~Restore() { __glWideStores = wide; }
    } processor;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glShadeModel(GL_SMOOTH);
    const GLuint clear = __GL_DEPTH_SCALE;
    for (bool wide : {true, false}) {
        __glWideStores = wide && processor.wide;
        SCOPED_TRACE(__glWideStores ? "AVX2 code" : "baseline code");
        for (bool chain : {false, true}) {
            // Blending (that changes nothing) takes the span chain.
            SCOPED_TRACE(chain ? "span chain" : "fused fill");
            if (chain) {
                glEnable(GL_BLEND);
                glBlendFunc(GL_ONE, GL_ZERO);
            }
            size_t drawn = 0;
            for (const Sliver &s : kSlivers) {
                SCOPED_TRACE(&s - kSlivers);
                // Alone: every depth stored within the vertices' (to the
                // window transform's rounding and the fill's slack).
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                drawSliver(s);
                double low = 1e300, high = -1e300;
                for (const auto &v : s.v) {
                    const double z = (double(v[2]) * 0.5 + 0.5) * double(clear);
                    low = std::min(low, z);
                    high = std::max(high, z);
                }
                for (GLuint d : depthWords()) {
                    if (d != clear) {
                        drawn++;
                        EXPECT_GE(double(d), low - 65536.0 - 1024.0);
                        EXPECT_LE(double(d), high + 65536.0 + 1024.0);
                    }
                }
                // Behind a wall nearer than every vertex: nothing of it shows.
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                glColor3f(0.3f, 0.3f, 0.3f);
                const GLfloat wall = -GLfloat(low / double(clear) * 2.0 - 1.0) + 0.01f;
                glBegin(GL_QUADS);
                glVertex3f(0, 0, wall);
                glVertex3f(64, 0, wall);
                glVertex3f(64, 64, wall);
                glVertex3f(0, 64, wall);
                glEnd();
                const std::vector<GLuint> colour = colourWords(), depth = depthWords();
                drawSliver(s);
                EXPECT_TRUE(colourWords() == colour);
                EXPECT_TRUE(depthWords() == depth);
            }
            EXPECT_GT(drawn, 0u);
            glDisable(GL_BLEND);
        }
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
