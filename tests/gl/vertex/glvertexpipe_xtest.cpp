// The vertex pipeline seen from outside, through a real context on the
// private X server: lit pixels, feedback and selection buffers, the raster
// position and rectangles.
#include <gtest/gtest.h>

#include "GLWindow64.h"

#include <cstdlib>

using xtest::Window64;

namespace {

bool nearPixel(unsigned long pixel, unsigned long want, int tolerance = 1)
{
    for (int shift = 0; shift < 24; shift += 8) {
        int a = int((pixel >> shift) & 0xFF), b = int((want >> shift) & 0xFF);
        if (std::abs(a - b) > tolerance) {
            return false;
        }
    }
    return true;
}

void drawPipeTriangle(GLfloat z = 0.0f)
{
    glBegin(GL_TRIANGLES);
    glVertex3f(4, 4, z);
    glVertex3f(60, 4, z);
    glVertex3f(4, 60, z);
    glEnd();
}

// Polygon mode straight into the state (glPolygonMode arrives with the
// rasteriser modes).
void polygonMode(GLenum mode)
{
    __glRenderContext *gc = __gl.context;
    gc->state.polygon.frontMode = gc->state.polygon.backMode = mode;
    gc->procs.pickAllProcs(gc);
}

void loadIdentities()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

} // namespace

TEST(GLVertexPipelineInAWindow, LitTriangleShowsDiffusePlusSceneColour)
{
    Window64 w(Window64::kDouble);
    ASSERT_TRUE(w.made);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glNormal3f(0, 0, 1);
    drawPipeTriangle();
    w.show();
    EXPECT_TRUE(nearPixel(w.pixel(10, 10), 0xD6D6D6)) << std::hex << w.pixel(10, 10);
    EXPECT_EQ(w.pixel(60, 60), 0u);

    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_LIGHT0);
    drawPipeTriangle();
    w.show();
    EXPECT_TRUE(nearPixel(w.pixel(10, 10), 0x0A0A0A)) << std::hex << w.pixel(10, 10);

    // Two-sided lighting lights a clockwise triangle with the back material.
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_LIGHT0);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    const GLfloat red[4] = {1, 0, 0, 1};
    glMaterialfv(GL_BACK, GL_DIFFUSE, red);
    glNormal3f(0, 0, -1); // the back face's normal is +z
    glBegin(GL_TRIANGLES);
    glVertex2f(4, 4);
    glVertex2f(4, 60);
    glVertex2f(60, 4);
    glEnd();
    w.show();
    EXPECT_TRUE(nearPixel(w.pixel(10, 10), 0xFF0A0A)) << std::hex << w.pixel(10, 10);
}

TEST(GLVertexPipelineInAWindow, FeedbackBuffer)
{
    Window64 w(Window64::kDouble);
    ASSERT_TRUE(w.made);
    loadIdentities();
    glViewport(0, 0, 100, 100);

    GLfloat buf[64];
    glFeedbackBuffer(64, GL_3D, buf);
    EXPECT_EQ(glRenderMode(GL_FEEDBACK), 0);
    glBegin(GL_TRIANGLES);
    glVertex3f(0, 0, 0);
    glVertex3f(0.5f, 0, 0);
    glVertex3f(0, 0.5f, 0);
    glEnd();
    EXPECT_EQ(glRenderMode(GL_RENDER), 11);
    // Assembly hands a triangle over from its last vertex: c, a, b.
    const GLfloat want[11] = {1795, 3, 50, 75, 0.5f, 50, 50, 0.5f, 75, 50, 0.5f};
    for (int i = 0; i < 11; i++) {
        EXPECT_FLOAT_EQ(buf[i], want[i]) << i;
    }

    // A 4-float buffer takes one point; a second overflows.
    glFeedbackBuffer(4, GL_3D, buf);
    glRenderMode(GL_FEEDBACK);
    glBegin(GL_POINTS);
    glVertex2f(0, 0);
    glEnd();
    EXPECT_EQ(glRenderMode(GL_RENDER), 4);
    glRenderMode(GL_FEEDBACK);
    glBegin(GL_POINTS);
    glVertex2f(0, 0);
    glVertex2f(0.1f, 0);
    glEnd();
    EXPECT_EQ(glRenderMode(GL_RENDER), -1);

    // Pass-through tokens, line strips and GL_LINE polygons.
    glFeedbackBuffer(64, GL_2D, buf);
    glRenderMode(GL_FEEDBACK);
    glPassThrough(5);
    glBegin(GL_LINE_STRIP);
    glVertex2f(0, 0);
    glVertex2f(0.5f, 0);
    glVertex2f(0.5f, 0.5f);
    glEnd();
    polygonMode(GL_LINE);
    glBegin(GL_TRIANGLES);
    glVertex2f(0, 0);
    glEdgeFlag(GL_FALSE);
    glVertex2f(0.5f, 0);
    glEdgeFlag(GL_TRUE);
    glVertex2f(0, 0.5f);
    glEnd();
    const GLfloat lines[] = {1792, 5,    1799, 50, 50, 75, 50,   1794, 75, 50, 75,
                             75,   1799, 50,   75, 50, 50, 1794, 50,   50, 75, 50};
    const int n = int(sizeof lines / sizeof lines[0]);
    EXPECT_EQ(glRenderMode(GL_RENDER), n);
    for (int i = 0; i < n; i++) {
        EXPECT_FLOAT_EQ(buf[i], lines[i]) << i;
    }
    // Culled triangles write nothing.
    polygonMode(GL_FILL);
    glEnable(GL_CULL_FACE);
    glRenderMode(GL_FEEDBACK);
    glBegin(GL_TRIANGLES);
    glVertex2f(0, 0);
    glVertex2f(0, 0.5f);
    glVertex2f(0.5f, 0);
    glEnd();
    EXPECT_EQ(glRenderMode(GL_RENDER), 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // Nothing was drawn in feedback mode.
    w.show();
    EXPECT_EQ(w.pixel(50, 50), 0u);
}

TEST(GLVertexPipelineInAWindow, SelectionHitRecordsAndNameStack)
{
    Window64 w(Window64::kDouble);
    ASSERT_TRUE(w.made);
    GLuint buf[32];
    glSelectBuffer(32, buf);
    glRenderMode(GL_SELECT);
    glInitNames();
    glPushName(7);
    drawPipeTriangle(0.5f);  // window depth 0.25 of the range (z is negated by glOrtho)
    drawPipeTriangle(-0.5f); // and 0.75
    EXPECT_EQ(glRenderMode(GL_RENDER), 1);
    EXPECT_EQ(buf[0], 1u);
    EXPECT_LT(buf[1], buf[2]);
    EXPECT_NEAR(double(buf[1]) / 0xFFFFF708u, 0.25, 1e-6);
    EXPECT_NEAR(double(buf[2]) / 0xFFFFF708u, 0.75, 1e-6);
    EXPECT_EQ(buf[3], 7u);

    glRenderMode(GL_SELECT);
    glPushName(7);
    drawPipeTriangle(0.5f);
    glLoadName(8);
    drawPipeTriangle(-0.5f);
    glBegin(GL_POINTS);
    glVertex2f(100, 100); // outside the view volume: no hit
    glEnd();
    EXPECT_EQ(glRenderMode(GL_RENDER), 2);
    EXPECT_EQ(buf[3], 7u);
    EXPECT_EQ(buf[4], 1u);
    EXPECT_EQ(buf[7], 8u);

    glRenderMode(GL_SELECT);
    glPopName();
    EXPECT_EQ(glGetError(), GLenum(GL_STACK_UNDERFLOW));
    glLoadName(1);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_OPERATION));
    for (int i = 0; i < 128; i++) {
        glPushName(GLuint(i));
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    glPushName(128);
    EXPECT_EQ(glGetError(), GLenum(GL_STACK_OVERFLOW));
    GLint depth = 0;
    glGetIntegerv(GL_NAME_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 128);

    // A buffer too small for the record: overflow, -1.
    glRenderMode(GL_RENDER);
    glSelectBuffer(2, buf);
    glRenderMode(GL_SELECT);
    drawPipeTriangle();
    EXPECT_EQ(glRenderMode(GL_RENDER), -1);

    // Name-stack commands outside selection mode do nothing.
    glPopName();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(GLVertexPipelineInAWindow, RasterPositionAndRectangles)
{
    Window64 w(Window64::kDouble);
    ASSERT_TRUE(w.made);
    GLfloat before[4], after[4];
    glRasterPos2f(5, 6);
    glGetFloatv(GL_CURRENT_RASTER_POSITION, before);
    EXPECT_EQ(before[0], 5.0f);
    EXPECT_EQ(before[1], 6.0f);
    loadIdentities();
    glRasterPos3f(0, 0, 2);
    GLboolean valid = GL_TRUE;
    glGetBooleanv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
    EXPECT_EQ(valid, GL_FALSE);
    glGetFloatv(GL_CURRENT_RASTER_POSITION, after);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(after[i], before[i]) << i;
    }
    glRasterPos3f(1, 0, 0); // on a face of the view volume: valid
    glGetBooleanv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
    EXPECT_EQ(valid, GL_TRUE);

    // The lit colour of the current normal becomes the raster colour.
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glNormal3f(0, 0, 1);
    glRasterPos2f(0, 0);
    GLfloat color[4];
    glGetFloatv(GL_CURRENT_RASTER_COLOR, color);
    EXPECT_NEAR(color[0], 214.2f / 255.0f, 1e-5f);
    glDisable(GL_LIGHTING);

    glMatrixMode(GL_PROJECTION);
    glOrtho(0, 64, 0, 64, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glRectf(10, 10, 20, 20);
    glEnable(GL_CULL_FACE);
    glRectf(31, 30, 30, 31); // clockwise: back-facing, culled
    glRectf(41, 41, 40, 40); // counter-clockwise again
    w.show();
    for (int y = 8; y < 22; y++) {
        for (int x = 8; x < 22; x++) {
            bool inside = x >= 10 && x < 20 && y >= 10 && y < 20;
            ASSERT_EQ(w.pixel(x, y), inside ? 0xFFFFFFu : 0u) << x << "," << y;
        }
    }
    EXPECT_EQ(w.pixel(30, 30), 0u);
    EXPECT_EQ(w.pixel(40, 40), 0xFFFFFFu);

    glBegin(GL_POINTS);
    glRectf(0, 0, 1, 1);
    glEnd();
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_OPERATION));
}
