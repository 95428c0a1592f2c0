// Quadrics as GL feeds them back: polygons, lines and points counted in
// GL_FEEDBACK mode, with the shapes scaled into the middle of the 64 x 64
// memory window so that nothing is clipped.
#include <gtest/gtest.h>

#include <GL/glu.h>

#include <functional>
#include <vector>

#include "../gl/RasterTestContext.h"
#include "FeedbackCount.h"

using feedback_test::Counts;
using feedback_test::feedback;

namespace {

std::vector<GLenum> feedbackErrors;
void onFeedbackError(GLenum code)
{
    feedbackErrors.push_back(code);
}

struct QuadricFeedback : ::testing::Test {
    GLUquadricObj *q = nullptr;
    void SetUp() override
    {
        raster_test::makeCurrentContext();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 64, 0, 64, -100, 100);
        glMatrixMode(GL_MODELVIEW);
        glTranslatef(32, 32, 0);
        glScalef(10, 10, 10);
        q = gluNewQuadric();
        feedbackErrors.clear();
        gluQuadricCallback(q, GLU_ERROR, reinterpret_cast<void (*)()>(onFeedbackError));
        // One triangle feeds back as one polygon.
        Counts probe = feedback([] {
            glBegin(GL_TRIANGLES);
            glVertex2f(0, 0);
            glVertex2f(1, 0);
            glVertex2f(0, 1);
            glEnd();
        });
        ASSERT_TRUE(probe.valid);
        ASSERT_EQ(probe.polygons, 1);
    }
    void TearDown() override
    {
        gluDeleteQuadric(q);
        raster_test::releaseCurrentContext();
    }
};

} // namespace

TEST_F(QuadricFeedback, DiskIsSixtyPolygons)
{
    Counts c = feedback([this] { gluDisk(q, 0, 1, 20, 2); });
    EXPECT_TRUE(c.valid);
    EXPECT_EQ(c.polygons, 60); // a 20-triangle fan and a 40-triangle strip
    EXPECT_EQ(c.lines + c.points, 0);
}

TEST_F(QuadricFeedback, SphereDrawsAs239Slices)
{
    Counts c = feedback([this] { gluSphere(q, 1, 300, 10); });
    EXPECT_TRUE(c.valid);
    EXPECT_EQ(c.polygons, 2 * 239 + 8 * 2 * 239);
}

TEST_F(QuadricFeedback, FlatCylinderIsAnErrorAndDrawsNothing)
{
    Counts c = feedback([this] { gluCylinder(q, 1, 1, 0, 10, 2); });
    EXPECT_TRUE(c.valid);
    EXPECT_EQ(c.polygons + c.lines + c.points, 0);
    EXPECT_EQ(feedbackErrors, std::vector<GLenum>{GLU_INVALID_VALUE});
}

TEST_F(QuadricFeedback, EveryStyle)
{
    // Lines and points of the outline styles: counted from the strips each
    // style draws.
    struct Case {
        const char *name;
        GLenum style;
        std::function<void(GLUquadricObj *)> draw;
        int polygons, lines, points;
    } cases[] = {
        {"cylinder fill", GLU_FILL, [](GLUquadricObj *o) { gluCylinder(o, 1, 0.5, 2, 8, 3); }, 48, 0, 0},
        // 2 inner rings and 2 rims of 8 segments, 8 sides of 3 segments.
        {"cylinder line", GLU_LINE, [](GLUquadricObj *o) { gluCylinder(o, 1, 0.5, 2, 8, 3); }, 0, 56, 0},
        {"cylinder silhouette", GLU_SILHOUETTE, [](GLUquadricObj *o) { gluCylinder(o, 1, 0.5, 2, 8, 3); }, 0, 40, 0},
        {"cylinder point", GLU_POINT, [](GLUquadricObj *o) { gluCylinder(o, 1, 0.5, 2, 8, 3); }, 0, 0, 32},
        // 3 loops of 8 segments, 8 spokes of 2 segments.
        {"disk line", GLU_LINE, [](GLUquadricObj *o) { gluDisk(o, 0.5, 1, 8, 2); }, 0, 40, 0},
        {"disk silhouette", GLU_SILHOUETTE, [](GLUquadricObj *o) { gluDisk(o, 0.5, 1, 8, 2); }, 0, 16, 0},
        {"partial disk silhouette", GLU_SILHOUETTE, [](GLUquadricObj *o) { gluPartialDisk(o, 0.5, 1, 8, 2, 0, 90); }, 0,
         20, 0},
        {"partial disk point", GLU_POINT, [](GLUquadricObj *o) { gluPartialDisk(o, 0.5, 1, 8, 2, 0, 90); }, 0, 0, 27},
        // 5 inner rings of 8 segments, 8 meridians of 6 segments.
        {"sphere line", GLU_LINE, [](GLUquadricObj *o) { gluSphere(o, 1, 8, 6); }, 0, 88, 0},
        {"sphere point", GLU_POINT, [](GLUquadricObj *o) { gluSphere(o, 1, 8, 6); }, 0, 0, 56},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        gluQuadricDrawStyle(q, c.style);
        Counts got = feedback([&] { c.draw(q); });
        EXPECT_TRUE(got.valid);
        EXPECT_EQ(got.polygons, c.polygons);
        EXPECT_EQ(got.lines, c.lines);
        EXPECT_EQ(got.points, c.points);
    }
    EXPECT_TRUE(feedbackErrors.empty());
}
