// The NURBS nodes without drawing: sampling from complexity, bounding boxes
// of control points (plain, indexed, homogeneous, hostile counts) and the
// node fields as read.
#include <gtest/gtest.h>

#include <string>

#include "SbViewportRegion.h"
#include "SoDB.h"
#include "SoFieldList.h"
#include "SoGetBoundingBoxAction.h"
#include "SoIndexedNurbsSurface.h"
#include "SoInput.h"
#include "SoSeparator.h"
#include "_SoNurbsNodeSupport.h"

namespace {

TEST(NurbsSampling, StepsAndTolerancesFromComplexity)
{
    // The curve steps fit two lines: 20c cut to a whole number below c = 0.5 (0.49 gives 9.8, so
    // 9) but at least 1, then 10 + 380(c - 0.5), so 0.95 gives 181 and 7.0 gives 2480. A
    // surfaceSteps of -1 marks a row whose surface value is not compared.
    struct Case {
        double c;
        float curveSteps, curveTolerance, surfaceSteps;
    } cases[] = {
        {0.0, 1, 10, 2}, {0.05, 1, 10, 2},        {0.2, 4, 6, 3},         {0.3, 6, 4, 4},          {0.49, 9, 2, 5},
        {0.5, 10, 1, 5}, {0.95, 181, 0.125f, 25}, {1.0, 200, 0.125f, 30}, {7.0, 2480, 0.125f, -1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(_SoNurbsCurveSteps(c.c), c.curveSteps) << c.c;
        EXPECT_EQ(_SoNurbsCurveTolerance(c.c), c.curveTolerance) << c.c;
        if (c.surfaceSteps > 0) {
            EXPECT_EQ(_SoNurbsSurfaceSteps(c.c), c.surfaceSteps) << c.c;
        }
    }
    // Both ends are clamped: a negative complexity still yields one step, and a huge one stops at
    // 65536.
    EXPECT_EQ(_SoNurbsCurveSteps(-3.0), 1.0f);
    EXPECT_EQ(_SoNurbsCurveSteps(1e12), 65536.0f);
    EXPECT_FLOAT_EQ(_SoNurbsSurfaceTolerance(0.0), 150.0f);
    EXPECT_FLOAT_EQ(_SoNurbsSurfaceTolerance(0.5), 50.0f);
    EXPECT_FLOAT_EQ(_SoNurbsSurfaceTolerance(1.0), 2.0f);
}

struct Box {
    bool read = false;
    SbBox3f box;
    SbVec3f center;
};

// Wraps body in a header and a Separator, reads it and applies a bounding box action. When the
// text does not parse, read stays false, so a caller can tell a failed read from a shape with an
// empty box.
Box boxOf(const std::string &body)
{
    Box b;
    const std::string text = "#Tessarin V2.0 ascii\nSeparator {\n" + body + "}\n";
    SoInput in;
    in.setBuffer(text.data(), text.size());
    SoSeparator *root = SoDB::readAll(&in);
    if (!root) return b;
    // A node just read has no reference. Without this one, the action's own ref and unref would
    // delete the scene under it.
    root->ref();
    SoGetBoundingBoxAction bb(SbViewportRegion(64, 64));
    bb.apply(root);
    b.read = true;
    b.box = bb.getBoundingBox();
    b.center = bb.getCenter();
    root->unref();
    return b;
}

TEST(NurbsBoxes, ControlPointsBoundTheShape)
{
    SoDB::init();
    // Homogeneous coordinates are projected.
    Box h = boxOf("Coordinate4 { point [ 2 0 0 2, 0 4 0 2, 0 0 6 2 ] }\n"
                  "NurbsCurve { numControlPoints 3 knotVector [ 0, 0, 0, 1, 1, 1 ] }\n");
    ASSERT_TRUE(h.read);
    // Divided by w = 2, the points are (1,0,0), (0,2,0) and (0,0,3). The center is their mean, not
    // the middle of the box, which would be (0.5, 1, 1.5).
    EXPECT_TRUE(h.box.getMin().equals(SbVec3f(0, 0, 0), 1e-6f));
    EXPECT_TRUE(h.box.getMax().equals(SbVec3f(1, 2, 3), 1e-6f));
    EXPECT_TRUE(h.center.equals(SbVec3f(1.0f / 3, 2.0f / 3, 1), 1e-6f));

    // Indexed: the indexed points, averaged over the indices.
    Box i = boxOf("Coordinate3 { point [ 0 0 0, 4 0 0, 0 8 0 ] }\n"
                  "IndexedNurbsCurve { numControlPoints 2 coordIndex [ 1, 1, 2, 1 ] knotVector [ 0, 0, 1, 1 ] }\n");
    ASSERT_TRUE(i.read);
    EXPECT_TRUE(i.box.getMin().equals(SbVec3f(0, 0, 0), 1e-6f));
    EXPECT_TRUE(i.box.getMax().equals(SbVec3f(4, 8, 0), 1e-6f));
    // Indices 1, 1, 2, 1 weight the mean by use: x = (4 + 4 + 0 + 4) / 4 = 3 and y = 8 / 4 = 2.
    EXPECT_TRUE(i.center.equals(SbVec3f(3, 2, 0), 1e-6f));

    // An index outside the coordinates: no box at all.
    Box bad = boxOf("Coordinate3 { point [ 0 0 0, 4 0 0 ] }\n"
                    "IndexedNurbsSurface { numUControlPoints 2 numVControlPoints 1 coordIndex [ 0, 7 ] }\n");
    ASSERT_TRUE(bad.read);
    EXPECT_TRUE(bad.box.isEmpty());

    // A net of 10^10 points over 2 coordinates: the walk over the
    // coordinates restarts, its mean is computed without walking it.
    Box huge = boxOf("Coordinate3 { point [ 0 0 0, 2 4 6 ] }\n"
                     "NurbsSurface { numUControlPoints 100000 numVControlPoints 100000 }\n");
    ASSERT_TRUE(huge.read);
    EXPECT_TRUE(huge.box.getMax().equals(SbVec3f(2, 4, 6), 1e-6f));
    // 10^10 does not fit in 32 bits. The count is even, so both coordinates are used equally often
    // and the mean is their midpoint.
    EXPECT_TRUE(huge.center.equals(SbVec3f(1, 2, 3), 1e-6f));

    // Zero control points: nothing.
    EXPECT_TRUE(boxOf("Coordinate3 { point [ 1 1 1 ] }\nNurbsCurve { }\n").box.isEmpty());
}

TEST(NurbsNodeFields, DefaultsAndOrderOfTheIndexedSurface)
{
    SoDB::init();
    SoIndexedNurbsSurface *s = new SoIndexedNurbsSurface;
    s->ref();
    EXPECT_EQ(s->numUControlPoints.getValue(), 0);
    ASSERT_EQ(s->textureCoordIndex.getNum(), 1);
    EXPECT_EQ(s->textureCoordIndex[0], -1);
    ASSERT_EQ(s->coordIndex.getNum(), 1);
    EXPECT_EQ(s->coordIndex[0], 0);
    SoFieldList fields;
    s->getFields(fields);
    // Asserted rather than expected, because fields[4] and fields[9] below need the full list.
    ASSERT_EQ(fields.getLength(), 10);
    SbName name;
    s->getFieldName(fields[4], name);
    EXPECT_STREQ(name.getString(), "coordIndex");
    s->getFieldName(fields[9], name);
    EXPECT_STREQ(name.getString(), "textureCoordIndex");
    s->unref();
}

} // namespace
