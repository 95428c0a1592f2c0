// The NURBS shape nodes read from scene files and drawn into a 64 x 64
// window (orthographic camera of height 2 at z = 5, base colour red, no
// lighting): object-space and screen-space surfaces with a trimmed hole,
// picking, primitives, curves, bounding boxes and hostile fields.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "GLTestWindow.h"
#include "RenderReadback.h"
#include "SbViewportRegion.h"
#include "SoCallbackAction.h"
#include "SoComplexity.h"
#include "SoDB.h"
#include "SoGLRenderAction.h"
#include "SoGetBoundingBoxAction.h"
#include "SoInput.h"
#include "SoPickedPoint.h"
#include "SoPrimitiveVertex.h"
#include "SoRayPickAction.h"
#include "SceneText.h"
#include "SoSeparator.h"
#include "SoShape.h"

namespace {

// A 4 x 4 net in the plane z = 0, x running fastest. Its points are evenly spaced, so with the
// knots below the surface is linear in its parameters: x = 2u - 1 and y = 2v - 1. Expected pixels,
// pick points and areas in the tests follow from that.
const char *kNet = "Coordinate3 { point [ -1 -1 0, -0.333333 -1 0, 0.333333 -1 0, 1 -1 0,"
                   " -1 -0.333333 0, -0.333333 -0.333333 0, 0.333333 -0.333333 0, 1 -0.333333 0,"
                   " -1 0.333333 0, -0.333333 0.333333 0, 0.333333 0.333333 0, 1 0.333333 0,"
                   " -1 1 0, -0.333333 1 0, 0.333333 1 0, 1 1 0 ] }\n";
// Eight knots for four control points make the order 4 (cubic), and the fourfold end knots make
// the surface reach the edges of the net.
const char *kKnots = "uKnotVector [ 0, 0, 0, 0, 1, 1, 1, 1 ] vKnotVector [ 0, 0, 0, 0, 1, 1, 1, 1 ]";
// Trim loops in (u, v): the outer one runs counterclockwise around the unit square, the inner one
// clockwise around [0.25, 0.75]^2, which cuts a hole. START_NEW keeps the inner loop separate
// instead of joining it to the outer one. In a 64 pixel window the hole covers 0.25 * 64 = 16 up
// to 0.75 * 64 = 48.
const char *kTrims = "ProfileCoordinate2 { point [ 0 0, 1 0, 1 1, 0 1, 0.25 0.25, 0.25 0.75, 0.75 0.75, 0.75 0.25 ] }\n"
                     "LinearProfile { index [ 0, 1, 2, 3, 0 ] }\n"
                     "LinearProfile { index [ 4, 5, 6, 7, 4 ] linkage START_NEW }\n";

// Camera, light model, colour and complexity precede body because they apply only to the shapes
// after them. A view of height 2 over 64 pixels makes a pixel 1/32 wide, so a coordinate x falls
// at pixel (x + 1) * 32.
std::string scene(const std::string &complexity, const std::string &body)
{
    return "#Tessarin V2.0 ascii\nSeparator {\n OrthographicCamera { position 0 0 5 height 2 }\n"
           " LightModel { model BASE_COLOR }\n BaseColor { rgb 1 0 0 }\n Complexity { " +
           complexity + " }\n" + body + "}\n";
}

// Profiles are put before the surface since it takes its trimming from the traversal state. The
// indexed form lists 0 to 15 in order, so it describes the same shape and can be held to the same
// expectations.
std::string surface(bool trimmed, bool indexed = false)
{
    std::string s = kNet;
    if (trimmed) s += kTrims;
    if (indexed) {
        s += "IndexedNurbsSurface { numUControlPoints 4 numVControlPoints 4 coordIndex [ 0, 1, 2, 3, 4, 5, 6, 7, 8,"
             " 9, 10, 11, 12, 13, 14, 15 ] " +
             std::string(kKnots) + " }\n";
    } else {
        s += "NurbsSurface { numUControlPoints 4 numVControlPoints 4 " + std::string(kKnots) + " }\n";
    }
    return s;
}

struct NurbsNodes : ::testing::Test {
    GLTestWindow w{64, 64};
    void SetUp() override
    {
        SoDB::init();
        // A fatal failure in SetUp keeps the test body from running, so no test draws without a
        // working window.
        ASSERT_TRUE(w.ok());
    }
    // The window's pixels after drawing, bottom row first: true where red.
    std::vector<bool> draw(const std::string &text)
    {
        SoNode *root = readNode(text);
        EXPECT_NE(root, nullptr) << text;
        if (!root) return {};
        std::vector<unsigned char> px = renderPixels(w, root);
        root->unref();
        std::vector<bool> red;
        for (size_t i = 0; i < px.size(); i += 4) {
            // With unlit red on black, a pixel of another colour is an error in itself. This check
            // is also what lets the red byte alone stand for the pixel below.
            EXPECT_TRUE((px[i] == 255 || px[i] == 0) && px[i + 1] == 0 && px[i + 2] == 0) << i / 4;
            red.push_back(px[i] == 255);
        }
        return red;
    }
    static int count(const std::vector<bool> &px)
    {
        int n = 0;
        for (bool b : px) n += b;
        return n;
    }
    // Exactly the pixels outside [16, 48)^2 are red.
    static void expectHole(const std::vector<bool> &px, const std::string &what)
    {
        // draw() returns an empty vector when the scene cannot be read. Stopping here keeps the
        // loop from indexing past it.
        ASSERT_EQ(px.size(), 4096u);
        int wrong = 0;
        for (int y = 0; y < 64; y++) {
            for (int x = 0; x < 64; x++) {
                const bool hole = x >= 16 && x < 48 && y >= 16 && y < 48;
                // A pixel is wrong when red and hole agree: red inside the hole, or black outside
                // it.
                wrong += px[size_t(y) * 64 + size_t(x)] == hole;
            }
        }
        EXPECT_EQ(wrong, 0) << what;
    }
};

TEST_F(NurbsNodes, SurfacesFillTheViewAndHoleTheTrim)
{
    // Untrimmed, the surface covers [-1, 1]^2, the whole view, so 64 * 64 = 4096 pixels are red.
    EXPECT_EQ(count(draw(scene("type OBJECT_SPACE value 1", surface(false)))), 4096);
    expectHole(draw(scene("type OBJECT_SPACE value 1", surface(true))), "object space");
    expectHole(draw(scene("type SCREEN_SPACE value 1", surface(true))), "screen space (GLU)");
    expectHole(draw(scene("type OBJECT_SPACE value 1", surface(true, true))), "indexed");
    expectHole(draw(scene("type SCREEN_SPACE value 0.5", surface(true, true))), "indexed, screen space");
}

TEST_F(NurbsNodes, PicksExactPointsOnTheTrimmedSurface)
{
    SoNode *root = readNode(scene("type OBJECT_SPACE value 1", surface(true)));
    ASSERT_NE(root, nullptr);
    SoRayPickAction pick(SbViewportRegion(64, 64));
    // Pixel 8 lies at 8 / 32 - 1 = -0.75. The default texture coordinates follow the parameters,
    // here (-0.75 + 1) / 2 = 0.125.
    pick.setPoint(SbVec2s(8, 8));
    pick.apply(root);
    const SoPickedPoint *pp = pick.getPickedPoint();
    ASSERT_NE(pp, nullptr);
    // Copied out by value; the picked point itself belongs to the pick action and lives no longer
    // than it.
    const SbVec3f p = pp->getObjectPoint();
    EXPECT_NEAR(p[0], -0.75f, 1e-4f);
    EXPECT_NEAR(p[1], -0.75f, 1e-4f);
    EXPECT_NEAR(p[2], 0.0f, 1e-4f);
    const SbVec3f n = pp->getObjectNormal();
    EXPECT_NEAR(n[2], 1.0f, 1e-5f);
    const SbVec4f t = pp->getObjectTextureCoords();
    EXPECT_NEAR(t[0], 0.125f, 1e-4f);
    EXPECT_NEAR(t[1], 0.125f, 1e-4f);
    EXPECT_EQ(t[2], 0.0f);
    EXPECT_EQ(t[3], 1.0f);

    SoRayPickAction hole(SbViewportRegion(64, 64));
    // The middle of the window is the middle of the trimmed hole, so the ray must pass through
    // without a hit.
    hole.setPoint(SbVec2s(32, 32));
    hole.apply(root);
    EXPECT_EQ(hole.getPickedPoint(), nullptr);
    root->unref();
}

// What the callbacks below gather over one traversal. The summed area shows gaps (too small) and
// overlaps (too large) that a triangle count would not.
struct Primitives {
    double area = 0;
    int triangles = 0, segments = 0, badNormals = 0;
    std::vector<SbVec3f> segmentNormals;
};

void triangleCB(void *data, SoCallbackAction *, const SoPrimitiveVertex *a, const SoPrimitiveVertex *b,
                const SoPrimitiveVertex *c)
{
    Primitives &p = *static_cast<Primitives *>(data);
    p.triangles++;
    // Half the z component of the cross product is the triangle's area because the tested surfaces
    // lie in a plane of constant z. The absolute value keeps triangles of opposite winding from
    // cancelling out.
    p.area += 0.5 * std::fabs(((b->getPoint() - a->getPoint()).cross(c->getPoint() - a->getPoint()))[2]);
    for (const SoPrimitiveVertex *v : {a, b, c}) {
        if (!v->getNormal().equals(SbVec3f(0, 0, 1), 1e-5f)) p.badNormals++;
    }
}

void segmentCB(void *data, SoCallbackAction *, const SoPrimitiveVertex *a, const SoPrimitiveVertex *b)
{
    Primitives &p = *static_cast<Primitives *>(data);
    p.segments++;
    p.segmentNormals.push_back(a->getNormal());
    p.segmentNormals.push_back(b->getNormal());
}

// Works on a scene already read, so a test can change nodes before counting. Registering for
// SoShape's type covers the shapes derived from it.
Primitives primitives(SoNode *root)
{
    Primitives p;
    SoCallbackAction ca;
    ca.addTriangleCallback(SoShape::getClassTypeId(), triangleCB, &p);
    ca.addLineSegmentCallback(SoShape::getClassTypeId(), segmentCB, &p);
    ca.apply(root);
    return p;
}

Primitives primitives(const std::string &text)
{
    SoNode *root = readNode(text);
    EXPECT_NE(root, nullptr);
    if (!root) return Primitives();
    Primitives p = primitives(root);
    root->unref();
    return p;
}

TEST_F(NurbsNodes, CallbackActionGetsTrianglesAndSegments)
{
    Primitives s = primitives(scene("type OBJECT_SPACE value 1", surface(true)));
    // A square with a square hole can be filled with 8 triangles (8 corners + 2 for the hole - 2),
    // so more than 8 means the surface really was sampled.
    EXPECT_GT(s.triangles, 8);
    // The 2 x 2 surface less the 1 x 1 hole: 4 - 1 = 3.
    EXPECT_NEAR(s.area, 3.0, 1e-4);
    EXPECT_EQ(s.badNormals, 0);

    Primitives c = primitives(scene("type OBJECT_SPACE value 0.5",
                                    "Normal { vector [ 0.6 0.8 0, 0 0 1 ] }\n"
                                    "Coordinate3 { point [ 0 0 0, 1 1 0, 2 1 0, 3 0 0 ] }\n"
                                    "NurbsCurve { numControlPoints 4 knotVector [ 0, 0, 0, 0, 1, 1, 1, 1 ] }\n"));
    // One cubic span at complexity 0.5 gives 10 steps, hence 10 segments. Their ends all carry the
    // first vector of the Normal node; the second is there to show that it is not used.
    EXPECT_EQ(c.segments, 10);
    for (const SbVec3f &n : c.segmentNormals) EXPECT_TRUE(n.equals(SbVec3f(0.6f, 0.8f, 0), 1e-6f));
}

TEST_F(NurbsNodes, CurvesDrawLinesAndBoundTheirControlPoints)
{
    // y = 0.015625 is 1/64, half a pixel: (1/64 + 1) * 32 = 32.5, the centre of row 32. At y = 0
    // the line would run on the border between rows 31 and 32, and the lit row would depend on
    // rounding.
    std::vector<bool> px = draw(scene("type OBJECT_SPACE value 1",
                                      "Coordinate3 { point [ -0.75 0.015625 0, -0.25 0.015625 0, 0.25 0.015625 0,"
                                      " 0.75 0.015625 0 ] }\n"
                                      "NurbsCurve { numControlPoints 4 knotVector [ 0, 0, 0, 0, 1, 1, 1, 1 ] }\n"));
    ASSERT_EQ(px.size(), 4096u);
    int lit = 0;
    for (int y = 0; y < 64; y++) {
        for (int x = 0; x < 64; x++) {
            if (px[size_t(y) * 64 + size_t(x)]) {
                lit++;
                EXPECT_EQ(y, 32) << x;
            }
        }
    }
    // From -0.75 to 0.75 the line runs from pixel 8 to 56, 48 pixels. One more or less is allowed
    // for how the ends of segments are rasterized.
    EXPECT_NEAR(lit, 48, 1);

    SoNode *root =
        readNode(scene("value 1", "Coordinate3 { point [ 0 0 0, 3 0 0, 0 6 3 ] }\n"
                                  "NurbsCurve { numControlPoints 5 knotVector [ 0, 0, 0, 0, 1, 2, 2, 2, 2 ] }\n"));
    ASSERT_NE(root, nullptr);
    SoGetBoundingBoxAction bb(SbViewportRegion(64, 64));
    bb.apply(root);
    const SbBox3f box = bb.getBoundingBox();
    EXPECT_TRUE(box.getMin().equals(SbVec3f(0, 0, 0), 1e-6f));
    EXPECT_TRUE(box.getMax().equals(SbVec3f(3, 6, 3), 1e-6f));
    // Five control points over three coordinates start again at the first: 0, 1, 2, 0, 1. The sums
    // are 6, 6 and 3, each divided by 5.
    EXPECT_TRUE(bb.getCenter().equals(SbVec3f(6.0f / 5, 6.0f / 5, 3.0f / 5), 1e-5f)) << bb.getCenter()[0];
    root->unref();

    // More control points than coordinates: nothing drawn, nothing read
    // past the coordinates.
    EXPECT_EQ(
        count(draw(scene("value 1",
                         "Coordinate3 { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0 ] }\n"
                         "NurbsCurve { numControlPoints 9 knotVector [ 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 6, 6, 6 ] }\n"))),
        0);
}

TEST_F(NurbsNodes, TexturedSurfacesAndControlPoints)
{
    // Red, red, black, black along s: the default texture map runs s with
    // u, so the left half stays red and the right half turns black.
    const std::string textured = "Texture2 { image 4 1 3 0xff0000 0xff0000 0x000000 0x000000 }\n" + surface(false);
    for (const char *complexity : {"type OBJECT_SPACE value 1", "type SCREEN_SPACE value 1"}) {
        SoNode *root = readNode(scene(complexity, textured));
        ASSERT_NE(root, nullptr);
        // Rendered directly instead of through draw(), which would report any blended colour where
        // red meets black.
        std::vector<unsigned char> px = renderPixels(w, root);
        root->unref();
        for (int y : {4, 32, 60}) {
            // Columns 8 and 56 have their centres at s = 0.13 and 0.88, well inside the first and
            // the last of the four texels, and the limits 200 and 50 leave room for filtering.
            EXPECT_GT(px[(size_t(y) * 64 + 8) * 4], 200) << complexity << " y " << y;
            EXPECT_LT(px[(size_t(y) * 64 + 56) * 4], 50) << complexity << " y " << y;
        }
    }
    // Screen-space complexity with the points draw style: the 16 control
    // points alone (those inside the window), no surface.
    const int points = count(draw(scene("type SCREEN_SPACE value 1", "DrawStyle { style POINTS }\n" + surface(false))));
    EXPECT_GT(points, 0);
    // The outer control points lie right on the window's edge and may be clipped, so only the
    // upper limit of one pixel per point is certain.
    EXPECT_LE(points, 16);
}

TEST_F(NurbsNodes, PicksCurves)
{
    SoNode *root = readNode(scene("type OBJECT_SPACE value 1",
                                  "Coordinate3 { point [ -0.75 0 0, -0.25 0 0, 0.25 0 0, 0.75 0 0 ] }\n"
                                  "NurbsCurve { numControlPoints 4 knotVector [ 0, 0, 0, 0, 1, 1, 1, 1 ] }\n"));
    ASSERT_NE(root, nullptr);
    SoRayPickAction pick(SbViewportRegion(64, 64));
    // Pixel (40, 32) lies at x = 40 / 32 - 1 = 0.25, y = 0, on the line. The x tolerance is wide
    // because a curve is hit near the ray rather than exactly on it.
    pick.setPoint(SbVec2s(40, 32));
    pick.apply(root);
    const SoPickedPoint *pp = pick.getPickedPoint();
    ASSERT_NE(pp, nullptr);
    EXPECT_NEAR(pp->getObjectPoint()[0], 0.25f, 0.02f);
    EXPECT_NEAR(pp->getObjectPoint()[1], 0.0f, 1e-4f);
    EXPECT_TRUE(pp->getObjectNormal().equals(SbVec3f(0, 0, 1), 1e-5f));

    SoRayPickAction miss(SbViewportRegion(64, 64));
    // Row 50 is 18 pixels above the curve, too far for the pick radius.
    miss.setPoint(SbVec2s(40, 50));
    miss.apply(root);
    EXPECT_EQ(miss.getPickedPoint(), nullptr);
    root->unref();
}

TEST_F(NurbsNodes, HostileFieldsDrawNothingWrong)
{
    // A red texture, so that textured pixels stay red.
    const std::string texture =
        "Texture2 { image 1 1 3 0xff0000 }\nTextureCoordinate2 { point [ 0 0, 1 0, 0 1, 1 1 ] }\n";
    // In order: a net far larger than its coordinates; negative counts, whose product is still the
    // 16 points present; an index below zero; an index far past the end; too few indices; 25
    // texture control points over 4 texture coordinates; and many more u knots than the 8 that
    // four cubic control points take, which implies an order above the number of points.
    const std::string cases[] = {
        kNet + std::string("NurbsSurface { numUControlPoints 100000 numVControlPoints 100000 ") + kKnots + " }\n",
        kNet + std::string("NurbsSurface { numUControlPoints -4 numVControlPoints -4 ") + kKnots + " }\n",
        kNet +
            std::string("IndexedNurbsSurface { numUControlPoints 4 numVControlPoints 4 coordIndex [ 0, 1, 2, 3,"
                        " 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, -5, 15 ] ") +
            kKnots + " }\n",
        kNet +
            std::string("IndexedNurbsSurface { numUControlPoints 4 numVControlPoints 4 coordIndex [ 0, 1, 2, 3,"
                        " 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 1000000000, 15 ] ") +
            kKnots + " }\n",
        kNet + std::string("IndexedNurbsSurface { numUControlPoints 4 numVControlPoints 4 coordIndex [ 0, 1, 2 ] ") +
            kKnots + " }\n",
        texture + kNet +
            "NurbsSurface { numUControlPoints 4 numVControlPoints 4 numSControlPoints 5"
            " numTControlPoints 5 " +
            kKnots + " sKnotVector [ 0, 0, 1, 1 ] tKnotVector [ 0, 0, 1, 1 ] }\n",
        kNet + std::string(
                   "NurbsSurface { numUControlPoints 4 numVControlPoints 4 uKnotVector [ 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,"
                   " 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1 ] vKnotVector [ 0, 0, 0, 0, 1, 1, 1, 1 ] "
                   "}\n"),
    };
    for (const std::string &body : cases) {
        for (const char *complexity : {"type OBJECT_SPACE value 1", "type SCREEN_SPACE value 1"}) {
            EXPECT_EQ(count(draw(scene(complexity, body))), 0) << body;
            // The callback path is checked beside the GL one, since a surface refused by one could
            // still be generated by the other.
            Primitives p = primitives(scene(complexity, body));
            EXPECT_EQ(p.triangles, 0) << body;
        }
    }
    // Texture knots beside the surface's range: whatever the texture map
    // yields, the surface stays within its own pixels and nothing breaks.
    const std::string misplaced = texture + kNet +
                                  "NurbsSurface { numUControlPoints 4 numVControlPoints 4 numSControlPoints 2"
                                  " numTControlPoints 2 " +
                                  kKnots + " sKnotVector [ 2, 2, 3, 3 ] tKnotVector [ 2, 2, 3, 3 ] }\n";
    for (const char *complexity : {"type OBJECT_SPACE value 1", "type SCREEN_SPACE value 1"}) {
        // The count is ignored, but draw() still checks that each pixel is plain red or black,
        // which the red texture makes possible.
        draw(scene(complexity, misplaced));
        primitives(scene(complexity, misplaced));
    }
    // The next frame renders normally.
    expectHole(draw(scene("type OBJECT_SPACE value 1", surface(true))), "after the hostile frames");
}

// The points of a flat net of n x n control points over [-scale,
// scale]^2.
std::string netPoints(int n, double scale = 1.0)
{
    std::string s;
    for (int j = 0; j < n; j++) {
        for (int i = 0; i < n; i++) {
            s += std::to_string(scale * (-1.0 + 2.0 * i / (n - 1))) + " " +
                 std::to_string(scale * (-1.0 + 2.0 * j / (n - 1))) + " 0,";
        }
    }
    return s;
}

// A flat net of n x n control points over [-1, 1]^2 with uniform cubic
// knots: (n - 3)^2 patches.
std::string largeNet(int n)
{
    std::string s = "Coordinate3 { point [" + netPoints(n);
    std::string knots;
    // n + 4 knots make the order 4. They are not repeated at the ends, so the surface stops short
    // of the net's edge: for n = 40 the knots run from 0 to 43, but the surface covers only 3 to
    // 40, which is 37 spans.
    for (int k = 0; k < n + 4; k++) knots += std::to_string(k) + ", ";
    return s + "] }\nNurbsSurface { numUControlPoints " + std::to_string(n) + " numVControlPoints " +
           std::to_string(n) + " uKnotVector [" + knots + "] vKnotVector [" + knots + "] }\n";
}

// However many control points a surface has, its tessellation stays
// bounded: 137^2 patches are too many to tessellate at all (nothing drawn
// or generated), 37^2 at full complexity are sampled within 2^17 quads
// together, in object and screen space.
TEST_F(NurbsNodes, TessellationIsBoundedHoweverLargeTheNet)
{
    for (const char *complexity : {"type OBJECT_SPACE value 1", "type SCREEN_SPACE value 1"}) {
        SCOPED_TRACE(complexity);
        const std::string tooMany = scene(complexity, largeNet(140));
        EXPECT_EQ(count(draw(tooMany)), 0);
        EXPECT_EQ(primitives(tooMany).triangles, 0);
        const std::string many = scene(complexity, largeNet(40));
        EXPECT_GT(count(draw(many)), 3000);
        const Primitives p = primitives(many);
        // 37^2 = 1369 patches; more than two triangles for each means that patches were subdivided
        // and not just drawn as single quads.
        EXPECT_GT(p.triangles, 1369 * 2);
        EXPECT_LE(p.triangles, 2 * (1 << 17));
        // The uniform spline spans [-0.95, 0.95]^2 of the net.
        EXPECT_NEAR(p.area, 3.6, 1e-3);
    }
}

// The triangles (polygons) a render of root into a size x size viewport
// hands on, counted in feedback mode; -1 when they do not fit the buffer.
int polygonsDrawn(SoNode *root, int size)
{
    std::vector<GLfloat> buffer(size_t(1) << 23);
    // GL needs the buffer before it enters feedback mode. With GL_3D a vertex takes 3 values, so a
    // triangle takes 11 with its token and count, and 2^18 triangles need about 2.9 million of the
    // 8.4 million values here.
    glFeedbackBuffer(GLsizei(buffer.size()), GL_3D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    SoGLRenderAction ra{SbViewportRegion(static_cast<short>(size), static_cast<short>(size))};
    ra.apply(root);
    // Leaving feedback mode returns the number of values written, or a negative number when the
    // buffer overflowed.
    const GLint n = glRenderMode(GL_RENDER);
    if (n < 0) return -1;
    int polygons = 0;
    for (GLint at = 0; at < n;) {
        const GLint token = GLint(buffer[size_t(at++)]);
        if (token == GL_POLYGON_TOKEN) {
            polygons++;
            // at already points past the token, at the vertex count. The count is read rather than
            // taken as 3 because clipping can add corners; a triangle advances by 1 + 9 values.
            at += 1 + 3 * GLint(buffer[size_t(at)]);
        } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            at += 6;
        } else if (token == GL_PASS_THROUGH_TOKEN) {
            at += 1;
        } else {
            at += 3; // a point, bitmap or pixel rectangle
        }
    }
    return polygons;
}

// The tolerance a surface of many patches is sampled at grows with how
// large its net looks: kept from one render to the next, it still follows
// the net's coordinates and the camera (the same triangles are drawn as
// for the same scene read afresh).
TEST_F(NurbsNodes, TheToleranceOfALargeNetFollowsItsPointsAndItsView)
{
    // 5 x 5 patches, at most 2^17 steps together.
    auto scene = [](double scale, double height) {
        std::string knots;
        for (int k = 0; k < 12; k++) knots += std::to_string(k) + ", ";
        return "#Tessarin V2.0 ascii\nSeparator {\n DEF Eye OrthographicCamera { position 0 0 5 height " +
               std::to_string(height) +
               " }\n Complexity { type SCREEN_SPACE value 1 }\n DEF Net Coordinate3 { point [" + netPoints(8, scale) +
               "] }\nNurbsSurface { numUControlPoints 8 numVControlPoints 8 uKnotVector [" + knots + "] vKnotVector [" +
               knots + "] }\n}\n";
    };
    // The reference value: a newly read scene has nothing kept from an earlier render.
    auto fresh = [&](double scale, double height) {
        SoNode *root = readNode(scene(scale, height));
        const int n = root != nullptr ? polygonsDrawn(root, 1024) : -1;
        if (root != nullptr) root->unref();
        return n;
    };
    SoNode *root = readNode(scene(1, 2));
    ASSERT_NE(root, nullptr);
    // Looked up before fresh() reads further scenes that use the same names, so these are the
    // nodes under root.
    SoNode *eye = SoNode::getByName("Eye");
    SoNode *net = SoNode::getByName("Net");
    ASSERT_TRUE(eye != nullptr && net != nullptr);
    // The first render gives the surface something to keep. A count above 0 also rules out the -1
    // of an overflow.
    const int large = polygonsDrawn(root, 1024);
    ASSERT_GT(large, 0);
    // The net made smaller, in place.
    ASSERT_TRUE(net->set(("point [" + netPoints(8, 0.5) + "]").c_str()));
    const int smaller = polygonsDrawn(root, 1024);
    EXPECT_EQ(smaller, fresh(0.5, 2));
    // The camera made to see more.
    ASSERT_TRUE(eye->set("height 4"));
    const int wider = polygonsDrawn(root, 1024);
    // The net is still at half size from the step before, so the scene to compare with has both
    // changes.
    EXPECT_EQ(wider, fresh(0.5, 4));
    root->unref();
}

// A complexity that is not a number (a binary file may hold one) draws
// and generates a surface as complexity 0 does, as the other shapes take
// it.
TEST_F(NurbsNodes, AComplexityThatIsNotANumberCountsAsZero)
{
    for (const char *type : {"OBJECT_SPACE", "SCREEN_SPACE"}) {
        SCOPED_TRACE(type);
        const std::string text =
            "#Tessarin V2.0 ascii\nSeparator { OrthographicCamera { position 0 0 5 height 2 }\n"
            " LightModel { model BASE_COLOR }\n BaseColor { rgb 1 0 0 }\n DEF C Complexity { type " +
            std::string(type) + " value 0 }\n" + surface(true) + "}\n";
        SoNode *root = readNode(text);
        ASSERT_NE(root, nullptr);
        // Set after reading, so that text itself keeps value 0 and serves as the reference. The
        // lookup comes before text is read again below, which defines the same name once more.
        static_cast<SoComplexity *>(SoNode::getByName("C"))->value = NAN;
        // draw() takes text and could not show the changed node, so the scene is rendered by hand.
        // The window still holds the previous frame and must be cleared first.
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        SoGLRenderAction ra{SbViewportRegion(64, 64)};
        ra.apply(root);
        // Read back before draw(text) below overwrites the window.
        std::vector<unsigned char> px = w.readPixels();
        std::vector<bool> red;
        for (size_t i = 0; i < px.size(); i += 4) red.push_back(px[i] == 255);
        EXPECT_EQ(red, draw(text));
        EXPECT_EQ(primitives(root).triangles, primitives(text).triangles);
        root->unref();
    }
}

} // namespace
