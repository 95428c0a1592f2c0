// Quadrics: the primitives, vertices, normals and texture coordinates that
// cylinders, disks and spheres give to GL in every style, their errors, and
// a filled disk drawn into the 64 x 64 memory window.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "QuadricRecorder.h"

using namespace quadric_test;
using raster_test::memory;

namespace {

// GL's callback carries no user pointer, so onError has to leave its codes in a variable outside
// the fixture. SetUp empties it for each test, and tests that check several calls clear it
// themselves. The shapes are drawn through the recorder, which keeps primitives in rec; the
// helpers below turn these into triangles and judge their winding. The last two tests switch the
// dispatch table and count pixels in memory instead.
std::vector<GLenum> quadricErrors;
void onError(GLenum code)
{
    quadricErrors.push_back(code);
}

// start comes before the quadric is made and stop after it is deleted, so the recording covers its
// whole life. A new quadric is filled, smooth, outside and without texture, which the tests rely
// on when they set nothing.
struct Quadrics : ::testing::Test, Recording {
    GLUquadricObj *q = nullptr;
    void SetUp() override
    {
        start();
        q = gluNewQuadric();
        quadricErrors.clear();
        // GLU takes callbacks as functions without arguments, hence the cast. For GLU_ERROR it
        // calls them with the error code.
        gluQuadricCallback(q, GLU_ERROR, reinterpret_cast<void (*)()>(onError));
    }
    void TearDown() override
    {
        gluDeleteQuadric(q);
        stop();
    }
};

float len(const Vec3 &v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

Vec3 sub(const Vec3 &a, const Vec3 &b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

Vec3 cross(const Vec3 &a, const Vec3 &b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

float dot(const Vec3 &a, const Vec3 &b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The triangles of the filled primitives, in GL's winding.
std::vector<std::array<Vec3, 3>> filledTriangles()
{
    std::vector<std::array<Vec3, 3>> out;
    for (const Primitive &p : rec.prims) {
        const auto &v = p.vertices;
        if (p.mode == GL_TRIANGLE_FAN) {
            // A fan of n vertices gives n - 2 triangles around vertex 0. Writing i + 1 < size
            // avoids the unsigned wrap that size - 1 would cause on an empty list.
            for (size_t i = 1; i + 1 < v.size(); i++) {
                out.push_back({v[0].pos, v[i].pos, v[i + 1].pos});
            }
        } else if (p.mode == GL_QUAD_STRIP) {
            // The corners of a strip quad in drawing order are i, i + 1, i + 3, i + 2. Cutting
            // along i to i + 3 gives two triangles with the quad's own winding.
            for (size_t i = 0; i + 3 < v.size(); i += 2) {
                out.push_back({v[i].pos, v[i + 1].pos, v[i + 3].pos});
                out.push_back({v[i].pos, v[i + 3].pos, v[i + 2].pos});
            }
        }
    }
    return out;
}

// Facing of each non-degenerate filled triangle against a direction that
// depends on its centre: +1 when all face along it, -1 when all face away,
// 0 when mixed.
template <typename Dir>
int facing(Dir dir)
{
    int pos = 0, neg = 0;
    for (const auto &t : filledTriangles()) {
        // The cross product of two edges points to the side from which the triangle is seen
        // counter-clockwise, and its length is twice the area. A collapsed triangle has no
        // direction and is skipped.
        Vec3 n = cross(sub(t[1], t[0]), sub(t[2], t[0]));
        if (len(n) < 1e-6f) {
            continue;
        }
        Vec3 c = {(t[0][0] + t[1][0] + t[2][0]) / 3, (t[0][1] + t[1][1] + t[2][1]) / 3,
                  (t[0][2] + t[1][2] + t[2][2]) / 3};
        float d = dot(n, dir(c));
        pos += d > 0;
        neg += d < 0;
    }
    // No triangles at all also gives 0, so a test that expects 1 or -1 fails when nothing was
    // drawn.
    return neg == 0 && pos > 0 ? 1 : pos == 0 && neg > 0 ? -1 : 0;
}

} // namespace

TEST_F(Quadrics, DiskIsAFanAndAStrip)
{
    // With inner radius 0 the first of the two loops collapses to the centre and becomes a fan out
    // to radius 0.5. The second is a strip from 0.5 to 1.
    gluDisk(q, 0, 1, 20, 2);
    EXPECT_EQ(rec.normalsOutside, 1);
    EXPECT_EQ(rec.normal, (Vec3{0, 0, 1}));
    ASSERT_EQ(rec.prims.size(), 2u);
    const Primitive &fan = rec.prims[0];
    ASSERT_EQ(fan.mode, GLenum(GL_TRIANGLE_FAN));
    ASSERT_EQ(fan.vertices.size(), 22u);
    EXPECT_EQ(fan.vertices[0].pos, (Vec3{0, 0, 0}));
    for (int k = 1; k <= 21; k++) {
        // Angles start at +y and run clockwise towards +x, as x = sin and y = cos show. The fan
        // therefore walks its columns backwards, from 20 to 0, to be counter-clockwise seen from
        // +z.
        int column = 20 - (k - 1);
        double a = 2 * M_PI * (column % 20) / 20;
        const Vec3 &p = fan.vertices[size_t(k)].pos;
        EXPECT_NEAR(p[0], 0.5 * std::sin(a), 1e-6) << k;
        EXPECT_NEAR(p[1], 0.5 * std::cos(a), 1e-6) << k;
        EXPECT_EQ(p[2], 0.0f);
    }
    EXPECT_EQ(fan.vertices[1].pos, fan.vertices[21].pos); // column 20 repeats column 0
    const Primitive &strip = rec.prims[1];
    ASSERT_EQ(strip.mode, GLenum(GL_QUAD_STRIP));
    ASSERT_EQ(strip.vertices.size(), 42u);
    for (size_t i = 0; i < 42; i++) {
        // The strip has 21 columns of two vertices, the outer one first.
        EXPECT_NEAR(len(strip.vertices[i].pos), i % 2 ? 0.5f : 1.0f, 1e-6) << i;
    }
    // The fan has 20 triangles and the strip 20 quads of two each, 60 together.
    EXPECT_EQ(triangleCount(), 60);
    EXPECT_EQ(facing([](const Vec3 &) { return Vec3{0, 0, 1}; }), 1);
}

TEST_F(Quadrics, InsideDiskFacesDown)
{
    gluQuadricOrientation(q, GLU_INSIDE);
    gluDisk(q, 0, 1, 20, 2);
    EXPECT_EQ(rec.normal, (Vec3{0, 0, -1}));
    // Turning the normal is not enough, the winding has to turn as well: measured against +z the
    // triangles now face away.
    EXPECT_EQ(facing([](const Vec3 &) { return Vec3{0, 0, 1}; }), -1);
    reset();
    gluDisk(q, 0.25, 1, 20, 2); // strips only
    ASSERT_EQ(rec.prims.size(), 2u);
    EXPECT_EQ(rec.prims[0].mode, GLenum(GL_QUAD_STRIP));
    EXPECT_EQ(facing([](const Vec3 &) { return Vec3{0, 0, 1}; }), -1);
}

TEST_F(Quadrics, SphereSlicesAndStacksStopAt239)
{
    gluSphere(q, 1, 300, 10);
    ASSERT_EQ(rec.prims.size(), 10u);
    EXPECT_EQ(rec.prims[0].mode, GLenum(GL_TRIANGLE_FAN));
    // The 300 slices are cut to 239. A cap is the pole plus 240 rim vertices, the last closing the
    // circle, and a strip is 240 columns of two.
    EXPECT_EQ(rec.prims[0].vertices.size(), 241u);
    EXPECT_EQ(rec.prims[1].mode, GLenum(GL_TRIANGLE_FAN));
    for (size_t i = 2; i < rec.prims.size(); i++) {
        EXPECT_EQ(rec.prims[i].mode, GLenum(GL_QUAD_STRIP));
        EXPECT_EQ(rec.prims[i].vertices.size(), 480u);
    }
    // Ten stacks make two caps of 239 triangles and eight strips of 478, in all 4302. Since the
    // centre is the origin, a triangle's own centre serves as its outward direction.
    EXPECT_EQ(triangleCount(), 2 * 239 + 8 * 2 * 239);
    EXPECT_EQ(facing([](const Vec3 &c) { return c; }), 1);

    reset();
    gluSphere(q, 1, 8, 300);
    // There is one primitive per stack, so their number shows that stacks are limited in the same
    // way.
    EXPECT_EQ(rec.prims.size(), 239u);
}

TEST_F(Quadrics, CylinderSlicesStopAt239)
{
    gluCylinder(q, 1, 1, 1, 1000, 1);
    ASSERT_EQ(rec.prims.size(), 1u);
    EXPECT_EQ(rec.prims[0].vertices.size(), 480u);
    // The height is left out of the direction, because only the distance from the axis tells
    // outside from inside on a cylinder.
    EXPECT_EQ(facing([](const Vec3 &c) { return Vec3{c[0], c[1], 0}; }), 1);
}

TEST_F(Quadrics, BadArgumentsDrawNothing)
{
    // The lambdas capture nothing, so they convert to plain function pointers. Height 0 is refused
    // here because the radii are equal and leave no surface; with different radii it is a legal
    // flat ring, as the cone test shows.
    struct Case {
        const char *name;
        void (*draw)(GLUquadricObj *);
    } cases[] = {
        {"cylinder of length 0", [](GLUquadricObj *o) { gluCylinder(o, 1, 1, 0, 8, 1); }},
        {"cylinder of one slice", [](GLUquadricObj *o) { gluCylinder(o, 1, 1, 1, 1, 1); }},
        {"cylinder without stacks", [](GLUquadricObj *o) { gluCylinder(o, 1, 1, 1, 8, 0); }},
        {"cylinder of negative radius", [](GLUquadricObj *o) { gluCylinder(o, -1, 1, 1, 8, 1); }},
        {"cylinder of negative height", [](GLUquadricObj *o) { gluCylinder(o, 1, 1, -1, 8, 1); }},
        {"disk of outer radius 0", [](GLUquadricObj *o) { gluDisk(o, 0, 0, 8, 1); }},
        {"disk inner above outer", [](GLUquadricObj *o) { gluDisk(o, 2, 1, 8, 1); }},
        {"disk of negative inner radius", [](GLUquadricObj *o) { gluDisk(o, -1, 1, 8, 1); }},
        {"disk without loops", [](GLUquadricObj *o) { gluPartialDisk(o, 0, 1, 8, 0, 0, 90); }},
        {"sphere of negative radius", [](GLUquadricObj *o) { gluSphere(o, -1, 8, 8); }},
        {"sphere without stacks", [](GLUquadricObj *o) { gluSphere(o, 1, 8, 0); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        quadricErrors.clear();
        c.draw(q);
        // Comparing the whole vector demands exactly one error per call. No primitive and no
        // normal may come before it, so the arguments have to be checked ahead of any drawing.
        EXPECT_EQ(quadricErrors, std::vector<GLenum>{GLU_INVALID_VALUE});
        EXPECT_TRUE(rec.prims.empty());
        EXPECT_EQ(rec.normalsOutside, 0);
    }
    // Without an error callback errors pass silently.
    gluQuadricCallback(q, GLU_ERROR, nullptr);
    quadricErrors.clear();
    gluSphere(q, -1, 8, 8);
    EXPECT_TRUE(quadricErrors.empty());
}

TEST_F(Quadrics, IllegalSettingsAreRefusedAndKeepTheOldValue)
{
    gluQuadricDrawStyle(q, GLU_LINE);
    // Each of these four calls passes a constant that is no legal value for that setting, though
    // three of them are legal GLU constants elsewhere.
    gluQuadricDrawStyle(q, GLU_SILHOUETTE + 1);
    gluQuadricNormals(q, GLU_FILL);
    gluQuadricOrientation(q, GLU_SMOOTH);
    gluQuadricCallback(q, GLU_BEGIN, nullptr);
    EXPECT_EQ(quadricErrors, std::vector<GLenum>(4, GLU_INVALID_ENUM));
    // The drawing shows which settings survived: line strips prove that GLU_LINE still holds.
    gluDisk(q, 0.5, 1, 8, 1);
    ASSERT_FALSE(rec.prims.empty());
    for (const Primitive &p : rec.prims) {
        EXPECT_EQ(p.mode, GLenum(GL_LINE_STRIP));
    }
    EXPECT_EQ(rec.normal, (Vec3{0, 0, 1})); // still smooth and outside
}

TEST_F(Quadrics, ConeNormals)
{
    // A flat cone faces along the sign of baseRadius - topRadius.
    for (auto [base, top, z] : {std::tuple{1.0, 0.5, 1.0f}, std::tuple{0.5, 1.0, -1.0f}}) {
        reset();
        // With height 0 the slope alone sets the normal, so it has no x or y part, and z is 1 when
        // the base is wider and -1 when the top is.
        gluCylinder(q, base, top, 0, 6, 1);
        ASSERT_EQ(rec.prims.size(), 1u);
        for (const Vertex &v : rec.prims[0].vertices) {
            EXPECT_NEAR(v.normal[0], 0, 1e-6);
            EXPECT_NEAR(v.normal[1], 0, 1e-6);
            EXPECT_EQ(v.normal[2], z);
        }
    }
    // Inside, x and y turn inwards and z keeps its outward sign.
    for (GLenum orientation : {GLU_OUTSIDE, GLU_INSIDE}) {
        reset();
        gluQuadricOrientation(q, orientation);
        // The radius falls by 1 over a height of 1, so the slanted length is the square root of 2
        // and the normal's z is 1 / 1.4142, about 0.7071.
        gluCylinder(q, 2, 1, 1, 12, 2);
        float sign = orientation == GLU_OUTSIDE ? 1 : -1;
        for (const Primitive &p : rec.prims) {
            for (const Vertex &v : p.vertices) {
                Vec3 radial = {v.pos[0], v.pos[1], 0};
                // Multiplying by sign lets one comparison serve both orientations: the x and y
                // part points away from the axis outside and towards it inside.
                EXPECT_GT(sign * dot(v.normal, radial), 0);
                EXPECT_NEAR(v.normal[2], 1 / std::sqrt(2.0f), 1e-6);
            }
        }
    }
}

TEST_F(Quadrics, PartialDiskWithNegativeSweep)
{
    gluQuadricDrawStyle(q, GLU_POINT);
    // A sweep of -90 from 0 covers the same sector as a sweep of 90 from -90. Columns then start
    // on -x and end on +y, and within a column the outer radius comes first, so the ten points run
    // from (-1, 0) to (0, 0.5).
    gluPartialDisk(q, 0.5, 1, 4, 1, 0, -90);
    ASSERT_EQ(rec.prims.size(), 1u);
    const auto &v = rec.prims[0].vertices;
    ASSERT_EQ(v.size(), 10u); // 5 columns of 2 loops
    EXPECT_NEAR(v[0].pos[0], -1, 1e-6);
    EXPECT_NEAR(v[0].pos[1], 0, 1e-6);
    EXPECT_NEAR(v[9].pos[0], 0, 1e-6);
    EXPECT_NEAR(v[9].pos[1], 0.5, 1e-6);
    for (const Vertex &p : v) {
        EXPECT_LE(p.pos[0], 1e-6);
        EXPECT_GE(p.pos[1], -1e-6);
    }
}

TEST_F(Quadrics, EveryStyleKeepsToTheSurface)
{
    // Every shape in every style, normal mode, orientation and texture
    // setting: well-formed primitives of the style's kind, vertices on the
    // surface, normals only when asked for and of unit length, texture
    // coordinates only when asked for and inside the unit square.
    struct Shape {
        const char *name;
        void (*draw)(GLUquadricObj *);
        float (*offSurface)(const Vec3 &);
    } shapes[] = {
        {"cylinder", [](GLUquadricObj *o) { gluCylinder(o, 1, 1, 2, 7, 3); },
         [](const Vec3 &p) { return std::fabs(std::hypot(p[0], p[1]) - 1) + (p[2] < 0 || p[2] > 2); }},
        {"disk", [](GLUquadricObj *o) { gluDisk(o, 0.5, 1, 7, 3); },
         [](const Vec3 &p) {
             float r = std::hypot(p[0], p[1]);
             return std::fabs(p[2]) + (r < 0.5f - 1e-6f || r > 1 + 1e-6f);
         }},
        {"full disk", [](GLUquadricObj *o) { gluDisk(o, 0, 1, 7, 3); },
         [](const Vec3 &p) { return std::fabs(p[2]) + (std::hypot(p[0], p[1]) > 1 + 1e-6f); }},
        {"partial disk", [](GLUquadricObj *o) { gluPartialDisk(o, 0.5, 1, 7, 3, 30, 100); },
         [](const Vec3 &p) {
             // atan2 takes x first because disk angles start at +y. The sweep of 100 from 30 ends
             // at 130 degrees.
             float a = float(std::atan2(p[0], p[1]) * 180 / M_PI);
             return std::fabs(p[2]) + (a < 30 - 1e-3f || a > 130 + 1e-3f);
         }},
        {"sphere", [](GLUquadricObj *o) { gluSphere(o, 2, 7, 5); },
         [](const Vec3 &p) { return std::fabs(len(p) - 2); }},
    };
    const GLenum styles[] = {GLU_FILL, GLU_POINT, GLU_LINE, GLU_SILHOUETTE};
    const GLenum normalModes[] = {GLU_SMOOTH, GLU_FLAT, GLU_NONE};
    for (const Shape &shape : shapes) {
        for (GLenum style : styles) {
            for (GLenum normals : normalModes) {
                for (GLenum orientation : {GLU_OUTSIDE, GLU_INSIDE}) {
                    for (GLboolean texture : {GL_FALSE, GL_TRUE}) {
                        SCOPED_TRACE(std::string(shape.name) + " style " + std::to_string(style) + " normals " +
                                     std::to_string(normals) + " orientation " + std::to_string(orientation) +
                                     " texture " + std::to_string(texture));
                        // The quadric keeps its settings between passes, so all four are set again
                        // for each combination.
                        gluQuadricDrawStyle(q, style);
                        gluQuadricNormals(q, normals);
                        gluQuadricOrientation(q, orientation);
                        gluQuadricTexture(q, texture);
                        reset();
                        shape.draw(q);
                        EXPECT_TRUE(quadricErrors.empty());
                        EXPECT_EQ(rec.misplaced, 0);
                        EXPECT_FALSE(rec.open);
                        ASSERT_FALSE(rec.prims.empty());
                        // Flat disks can send one normal for the whole shape before the first
                        // primitive, curved shapes send theirs inside. Both counts are added so
                        // that one check fits all shapes.
                        int normalCalls = rec.normalsOutside;
                        for (const Primitive &p : rec.prims) {
                            normalCalls += p.normals;
                        }
                        EXPECT_EQ(normalCalls > 0, normals != GLU_NONE);
                        for (const Primitive &p : rec.prims) {
                            GLenum mode = p.mode;
                            if (style == GLU_POINT) {
                                EXPECT_EQ(mode, GLenum(GL_POINTS));
                            } else if (style == GLU_FILL) {
                                EXPECT_TRUE(mode == GL_TRIANGLE_FAN || mode == GL_QUAD_STRIP) << mode;
                            } else {
                                // Silhouettes are drawn with line strips too, so both remaining
                                // styles share this case.
                                EXPECT_EQ(mode, GLenum(GL_LINE_STRIP));
                            }
                            for (const Vertex &v : p.vertices) {
                                EXPECT_LT(shape.offSurface(v.pos), 1e-5f)
                                    << v.pos[0] << " " << v.pos[1] << " " << v.pos[2];
                                if (v.hasNormal) {
                                    EXPECT_NEAR(len(v.normal), 1, 1e-5);
                                }
                                EXPECT_EQ(v.hasTex, texture != 0);
                                if (v.hasTex) {
                                    EXPECT_GE(v.tex[0], -1e-6f);
                                    EXPECT_LE(v.tex[0], 1 + 1e-6f);
                                    EXPECT_GE(v.tex[1], -1e-6f);
                                    EXPECT_LE(v.tex[1], 1 + 1e-6f);
                                }
                            }
                        }
                        if (style == GLU_FILL && std::string(shape.name) == "sphere") {
                            // A sphere's winding has to follow the orientation in every normal
                            // mode, including GLU_NONE, where no normal could show it.
                            int outward = orientation == GLU_OUTSIDE ? 1 : -1;
                            EXPECT_EQ(facing([](const Vec3 &c) { return c; }), outward);
                        }
                    }
                }
            }
        }
    }
}

TEST_F(Quadrics, SmoothSphereNormalsPointFromTheCentre)
{
    for (GLenum orientation : {GLU_OUTSIDE, GLU_INSIDE}) {
        reset();
        gluQuadricOrientation(q, orientation);
        gluSphere(q, 3, 9, 6);
        float sign = orientation == GLU_OUTSIDE ? 1 : -1;
        for (const Primitive &p : rec.prims) {
            for (const Vertex &v : p.vertices) {
                for (int k = 0; k < 3; k++) {
                    // On a sphere around the origin the unit normal is the position over the
                    // radius 3, negated inside. The pole (0, 0, 3), for example, has (0, 0, 1)
                    // outside.
                    EXPECT_NEAR(v.normal[size_t(k)], sign * v.pos[size_t(k)] / 3, 1e-5);
                }
            }
        }
    }
}

TEST_F(Quadrics, FilledDiskCoversItsPixelsOnce)
{
    // Drawn for real: every pixel well inside is written exactly once (the
    // fan and the strip neither overlap nor leave a gap), none outside.
    gc->dispatch = &__glImmedTable;
    glTranslatef(32, 32, 0);
    gluDisk(q, 0, 20, 24, 3);
    int inside = 0;
    for (int y = 0; y < 64; y++) {
        for (int x = 0; x < 64; x++) {
            // Pixels are judged by their centres, hence the 0.5.
            double r = std::hypot(x + 0.5 - 32, y + 0.5 - 32);
            // With 24 slices the straight edges come as near as 20 * cos(7.5 degrees), about 19.8,
            // so radius 19 lies fully inside. Pixels between 19 and 20.5 depend on how the edge
            // falls and are not checked.
            if (r < 19) {
                EXPECT_EQ(memory.hitsAt(x, y), 1) << x << "," << y;
                inside++;
            } else if (r > 20.5) {
                EXPECT_EQ(memory.hitsAt(x, y), 0) << x << "," << y;
            }
        }
    }
    // A circle of radius 19 holds about 1134 pixels, so this shows that the loop did check the
    // interior.
    EXPECT_GT(inside, 1000);
}

TEST_F(Quadrics, LineAndPointStylesDrawOnTheirOutlines)
{
    // A disk of radius 20 around the window centre: the silhouette lights
    // pixels on its rim only, the line style also its inner loops and
    // spokes, the point style its vertices only.
    gc->dispatch = &__glImmedTable;
    glBegin(GL_LINES);
    glVertex2f(2, 2);
    glVertex2f(20, 2);
    glEnd();
    glBegin(GL_POINTS);
    glVertex2f(2, 10);
    glEnd();
    // The line covers 18 pixels and the point one. Without this check, a GL that drew no lines or
    // points would leave later failures hard to explain.
    ASSERT_GE(memory.covered(), 19); // the GL draws lines and points
    memory.reset();
    // The translation comes after the trial drawing, whose vertices are in window coordinates, and
    // stands outside the loop because each call would add to the matrix.
    glTranslatef(32, 32, 0);
    struct Case {
        GLenum style;
        double ring; // radius of a loop between rim and centre
        bool ringDrawn;
    } cases[] = {{GLU_SILHOUETTE, 10, false}, {GLU_LINE, 10, true}, {GLU_POINT, 10, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.style);
        memory.reset();
        gluQuadricDrawStyle(q, c.style);
        // Two loops put vertices at radius 0, 10 and 20. The silhouette leaves out radius 10, and
        // with inner radius 0 it has no inner edge.
        gluDisk(q, 0, 20, 16, 2);
        int rim = 0, ring = 0, elsewhere = 0;
        for (int y = 0; y < 64; y++) {
            for (int x = 0; x < 64; x++) {
                if (memory.hitsAt(x, y) == 0) {
                    continue;
                }
                double r = std::hypot(x + 0.5 - 32, y + 0.5 - 32);
                // Sixteen slices are pi / 8 apart, so the angle times 8 / pi is a whole number on
                // a spoke. The difference from it times r is the sideways distance in units of pi
                // / 8, and 1.5 of these are about 0.6 pixels.
                double a = std::atan2(x + 0.5 - 32, y + 0.5 - 32) * 8 / M_PI; // spokes at whole numbers
                bool spoke = std::fabs(a - std::round(a)) * r < 1.5;
                // Rim and ring are tested before spokes, so a pixel where a spoke crosses a loop
                // counts for the loop. Pixels within 1.5 of the centre are ignored, as the spokes
                // and the centre vertex meet there.
                if (std::fabs(r - 20) < 1.5) {
                    rim++;
                } else if (std::fabs(r - c.ring) < 1.5) {
                    ring++;
                } else if (!(spoke && c.style == GLU_LINE) && r > 1.5) {
                    elsewhere++;
                }
            }
        }
        // The point style has 16 rim vertices, with the repeated column on the same pixel. A line
        // lights one pixel per step along its longer axis, which makes about 113 for a circle of
        // radius 20.
        EXPECT_GT(rim, c.style == GLU_POINT ? 15 : 100);
        EXPECT_EQ(ring > 0, c.ringDrawn);
        EXPECT_EQ(elsewhere, 0);
    }
}
