// Tessellated polygons drawn for real, the way the toolkit's 3D text does
// it: glBegin, glEnd and glVertex2fv installed as the callbacks, the vertex
// data the address of two floats.  Every pixel inside is written exactly
// once (no overlap, no gap), none outside; fed back, the polygon arrives as
// V + 2H - 2 triangles of its area.
#include <gtest/gtest.h>

#include <GL/glu.h>

#include <array>
#include <cmath>
#include <vector>

#include "../gl/RasterTestContext.h"
#include "FeedbackCount.h"

using raster_test::memory;

namespace {

using FloatContour = std::vector<std::array<float, 2>>;

// Even-odd inclusion of a pixel centre, and whether it lies within a pixel
// of any edge (where the fill rule decides).
bool inside(const std::vector<FloatContour> &contours, double x, double y)
{
    bool in = false;
    for (const FloatContour &c : contours) {
        for (size_t i = 0, j = c.size() - 1; i < c.size(); j = i++) {
            double xi = c[i][0], yi = c[i][1], xj = c[j][0], yj = c[j][1];
            if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) {
                in = !in;
            }
        }
    }
    return in;
}

bool nearEdge(const std::vector<FloatContour> &contours, double x, double y)
{
    for (const FloatContour &c : contours) {
        for (size_t i = 0, j = c.size() - 1; i < c.size(); j = i++) {
            double ax = c[j][0], ay = c[j][1], bx = c[i][0], by = c[i][1];
            double dx = bx - ax, dy = by - ay;
            double t = ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy);
            t = t < 0 ? 0 : t > 1 ? 1 : t;
            double ex = ax + t * dx - x, ey = ay + t * dy - y;
            if (ex * ex + ey * ey < 1.0) {
                return true;
            }
        }
    }
    return false;
}

// The vertex callback has the type the tessellator calls (a vertex's data
// pointer); glVertex2fv itself has another.
void drawVertex(void *data)
{
    glVertex2fv(static_cast<const GLfloat *>(data));
}

} // namespace

TEST(TessellatorDrawing, NonConvexPolygonWithHolesCoversItsPixelsOnce)
{
    raster_test::makeCurrentContext();
    const std::vector<FloatContour> polygons[] = {
        // A U with a square hole in its base and a slanted hole in one arm.
        {{{8, 8}, {56, 8}, {56, 56}, {40, 56}, {40, 24}, {24, 24}, {24, 56}, {8, 56}},
         {{12, 12}, {20, 12}, {20, 20}, {12, 20}},
         {{44, 30}, {52, 34}, {50, 50}, {45, 48}}},
        // A clockwise zig-zag band.
        {{{4, 60}, {60, 60}, {60, 4}, {50, 30}, {40, 6}, {30, 30}, {20, 6}, {10, 30}, {4, 4}}},
    };
    GLUtriangulatorObj *tobj = gluNewTess();
    gluTessCallback(tobj, GLU_BEGIN, reinterpret_cast<void (*)()>(glBegin));
    gluTessCallback(tobj, GLU_VERTEX, reinterpret_cast<void (*)()>(drawVertex));
    gluTessCallback(tobj, GLU_END, reinterpret_cast<void (*)()>(glEnd));
    for (const auto &contours : polygons) {
        memory.reset();
        gluBeginPolygon(tobj);
        for (const FloatContour &c : contours) {
            gluNextContour(tobj, GLU_UNKNOWN);
            for (const auto &p : c) {
                GLdouble v[3] = {p[0], p[1], 0};
                gluTessVertex(tobj, v, const_cast<float *>(p.data()));
            }
        }
        gluEndPolygon(tobj);
        int covered = 0;
        for (int y = 0; y < 64; y++) {
            for (int x = 0; x < 64; x++) {
                double cx = x + 0.5, cy = y + 0.5;
                if (nearEdge(contours, cx, cy)) {
                    EXPECT_LE(memory.hitsAt(x, y), 1) << x << "," << y;
                    continue;
                }
                int expect = inside(contours, cx, cy) ? 1 : 0;
                EXPECT_EQ(memory.hitsAt(x, y), expect) << x << "," << y;
                covered += expect;
            }
        }
        EXPECT_GT(covered, 500);
    }
    gluDeleteTess(tobj);
    raster_test::releaseCurrentContext();
}

TEST(TessellatorDrawing, FeedsBackItsTrianglesWithTheirArea)
{
    raster_test::makeCurrentContext();
    // A U with two holes: 8 + 4 + 4 vertices, 2 holes.
    const std::vector<FloatContour> contours = {
        {{8, 8}, {56, 8}, {56, 56}, {40, 56}, {40, 24}, {24, 24}, {24, 56}, {8, 56}},
        {{12, 12}, {20, 12}, {20, 20}, {12, 20}},
        {{44, 30}, {52, 34}, {50, 50}, {45, 48}},
    };
    double area2 = 0;
    for (size_t k = 0; k < contours.size(); k++) {
        const FloatContour &c = contours[k];
        double a = 0;
        for (size_t i = 0; i < c.size(); i++) {
            const auto &p = c[i], &q = c[(i + 1) % c.size()];
            a += double(p[0]) * q[1] - double(p[1]) * q[0];
        }
        area2 += k == 0 ? std::fabs(a) : -std::fabs(a);
    }
    GLUtriangulatorObj *tobj = gluNewTess();
    gluTessCallback(tobj, GLU_BEGIN, reinterpret_cast<void (*)()>(glBegin));
    gluTessCallback(tobj, GLU_VERTEX, reinterpret_cast<void (*)()>(drawVertex));
    gluTessCallback(tobj, GLU_END, reinterpret_cast<void (*)()>(glEnd));
    feedback_test::Counts got = feedback_test::feedback([&] {
        gluBeginPolygon(tobj);
        for (const FloatContour &c : contours) {
            gluNextContour(tobj, GLU_UNKNOWN);
            for (const auto &p : c) {
                GLdouble v[3] = {p[0], p[1], 0};
                gluTessVertex(tobj, v, const_cast<float *>(p.data()));
            }
        }
        gluEndPolygon(tobj);
    });
    EXPECT_TRUE(got.valid);
    EXPECT_EQ(got.polygons, 16 + 2 * 2 - 2);
    EXPECT_NEAR(got.area2, area2, 1e-3);
    gluDeleteTess(tobj);
    raster_test::releaseCurrentContext();
}
