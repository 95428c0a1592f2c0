// The NURBS back end and the GL evaluator pair, seen through a GL context
// whose command table records what reaches GL.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RecordingGL.h"
#include "nurbs/Backend.h"
#include "nurbs/NurbsTessellator.h"
#include "nurbs/OpenGLCurveEvaluator.h"
#include "nurbs/OpenGLSurfaceEvaluator.h"

using namespace krvnurbs;
using recording_gl::calls;
using Calls = std::vector<std::string>;

namespace {

// Drives the NURBS output classes and compares the GL commands they issue. GLPair calls the
// evaluators directly or through a Backend, which forwards to them, and expects exact command
// lists; GLSurface puts a whole tessellator on top and checks counts and bracketing instead.
// Output ends up in the shared list calls, which several tests clear after bgnsurf to leave out
// its attribute push. The recording context is the first member of both fixtures, so it is current
// before the evaluators exist and until they are gone.
struct GLPair : ::testing::Test {
    recording_gl::Context gl;
    OpenGLSurfaceEvaluator surface;
    OpenGLCurveEvaluator curve;
    Backend backend{curve, surface};
};

TEST_F(GLPair, TriangleMeshOfFourVerticesGivesTwoTriangles)
{
    surface.bgntmesh(0);
    surface.evalcoord2f(0, 1, 1);
    surface.evalcoord2f(0, 2, 2);
    surface.evalcoord2f(0, 3, 3);
    surface.evalcoord2f(0, 4, 4);
    surface.endtmesh();
    // Begin(4) is GL_TRIANGLES: the strip is cut into separate triangles. Vertex 4 takes the place
    // of vertex 1 and comes out as 3,2,4, which keeps the winding of 1,2,3.
    EXPECT_EQ(calls, (Calls{"Begin(4)", "EvalCoord2f(1,1)", "EvalCoord2f(2,2)", "EvalCoord2f(3,3)", "EvalCoord2f(3,3)",
                            "EvalCoord2f(2,2)", "EvalCoord2f(4,4)", "End"}));
}

TEST_F(GLPair, SwapBeforeAVertexMakesAFanStep)
{
    surface.bgntmesh(0);
    surface.evalpoint2i(0, 0);
    surface.evalpoint2i(1, 0);
    surface.evalpoint2i(1, 1);
    // The swap shows one vertex late. (0,1) joins (1,1) and (1,0) as in a plain strip, but (2,2)
    // then joins (0,1) and (1,0), where a plain strip would have dropped (1,0).
    surface.swaptmesh();
    surface.evalpoint2i(0, 1);
    surface.evalpoint2i(2, 2);
    surface.endtmesh();
    // The vertex after the swap replaces the newest entry, so (1,0) stays in
    // every triangle.
    EXPECT_EQ(calls, (Calls{"Begin(4)", "EvalPoint2(0,0)", "EvalPoint2(1,0)", "EvalPoint2(1,1)", "EvalPoint2(1,1)",
                            "EvalPoint2(1,0)", "EvalPoint2(0,1)", "EvalPoint2(0,1)", "EvalPoint2(1,0)",
                            "EvalPoint2(2,2)", "End"}));
}

TEST_F(GLPair, VertexOutsideAMeshGoesStraightToGL)
{
    surface.evalpoint2i(3, 4);
    EXPECT_EQ(calls, (Calls{"EvalPoint2(3,4)"}));
}

TEST_F(GLPair, SurfaceMapsAreBracketedByTheEvalAttributes)
{
    // 65536 is GL_EVAL_BIT; the push here is undone by the pop in endsurf, which also restores the
    // map enables.
    backend.bgnsurf(0, 0, 7);
    float pts[16 * 3] = {};
    // Strides 12 and 3 count floats. Map2f takes range, stride and order together for each
    // direction, so the arguments are regrouped on the way.
    backend.surfpts(GL_MAP2_VERTEX_3, pts, 12, 3, 4, 4, 0, 1, 0, 1);
    backend.surfgrid(0, 1, 4, 0, 1, 2);
    // The mesh is given as start and count, while GL wants first and last: 1 and 2 become 1 to 3,
    // 0 and 1 become 0 to 1.
    backend.surfmesh(1, 0, 2, 1);
    backend.endsurf();
    EXPECT_EQ(calls, (Calls{"PushAttrib(65536)", "Map2f(3511,0,1,12,4,0,1,3,4)", "Enable(3511)",
                            "MapGrid2d(4,0,1,2,0,1)", "EvalMesh2(6914,1,3,0,1)", "PopAttrib"}));
}

TEST_F(GLPair, CurveOutput)
{
    float pts[4 * 3] = {};
    backend.bgncurv();
    backend.curvpts(GL_MAP1_VERTEX_3, pts, 3, 4, 0, 1);
    backend.curvgrid(0, 1, 5);
    // Start 3 and count 5 become the range 3 to 8, drawn as GL_LINE (6913).
    backend.curvmesh(3, 5);
    backend.curvpt(0.5f);
    backend.endcurv();
    EXPECT_EQ(calls, (Calls{"PushAttrib(65536)", "Map1f(3479,0,1,3,4)", "Enable(3479)", "MapGrid1f(5,0,1)",
                            "EvalMesh1(6913,3,8)", "EvalCoord1f(0.5)", "PopAttrib"}));
}

TEST_F(GLPair, OutlineGridMeshDrawsOneStripMoreThanRows)
{
    backend.bgnsurf(1, 1, 0);
    calls.clear();
    // One row gives two line strips. The first runs along row 0 with each point issued twice; the
    // second crosses between rows 0 and 1, changing side at each column.
    backend.surfmesh(0, 0, 2, 1);
    EXPECT_EQ(calls,
              (Calls{"Begin(3)", "EvalPoint2(0,0)", "EvalPoint2(0,0)", "EvalPoint2(1,0)", "EvalPoint2(1,0)",
                     "EvalPoint2(2,0)", "EvalPoint2(2,0)", "End", "Begin(3)", "EvalPoint2(0,0)", "EvalPoint2(0,1)",
                     "EvalPoint2(1,1)", "EvalPoint2(1,0)", "EvalPoint2(2,0)", "EvalPoint2(2,1)", "End"}));
    calls.clear();
    // With no rows the outline path draws nothing at all, unlike the fill path.
    backend.surfmesh(0, 0, 2, 0);
    EXPECT_TRUE(calls.empty());
}

TEST_F(GLPair, FillGridMeshWithNoRowsStillEvaluates)
{
    backend.bgnsurf(0, 0, 0);
    calls.clear();
    // The ranges become 2 to 2 + 4 and 3 to 3 + 0, and the empty second range is still passed to
    // GL.
    backend.surfmesh(2, 3, 4, 0);
    EXPECT_EQ(calls, (Calls{"EvalMesh2(6914,2,6,3,3)"}));
}

TEST_F(GLPair, OutlineTrianglesCloseEachTriangleOnce)
{
    backend.bgnsurf(1, 0, 0);
    calls.clear();
    TrimVertex a{{0, 0}, 1}, b{{1, 0}, 1}, c{{0, 1}, 1}, d{{1, 1}, 1};
    backend.triangle(&a, &b, &c);
    backend.triangle(&b, &d, &c);
    // Begin(2) is GL_LINE_LOOP, which closes itself, so three vertices are enough. The edge shared
    // by b and c is drawn by both loops.
    EXPECT_EQ(calls, (Calls{"Begin(2)", "EvalCoord2f(0,0)", "EvalCoord2f(1,0)", "EvalCoord2f(0,1)", "End", "Begin(2)",
                            "EvalCoord2f(1,0)", "EvalCoord2f(1,1)", "EvalCoord2f(0,1)", "End"}));
}

TEST_F(GLPair, OutlineMeshMixesGridAndTrimVertices)
{
    backend.bgnsurf(1, 0, 0);
    calls.clear();
    // A trim vertex carries its own parameters and goes out as EvalCoord2f; a grid vertex carries
    // indices and goes out as EvalPoint2.
    TrimVertex t{{0.5f, 0.25f}, 3};
    GridVertex g0(0, 0), g1(1, 0);
    backend.bgntmesh("test");
    backend.tmeshvert(&g0);
    backend.tmeshvert(&t);
    // The first two vertices are only held, since a loop needs a complete triangle.
    EXPECT_TRUE(calls.empty());
    backend.tmeshvert(&g1);
    backend.endtmesh();
    EXPECT_EQ(calls, (Calls{"Begin(2)", "EvalPoint2(0,0)", "EvalCoord2f(0.5,0.25)", "EvalPoint2(1,0)", "End"}));
}

TEST_F(GLPair, PolygonModeAndClosedLines)
{
    // 1032 is GL_FRONT_AND_BACK, so both faces change mode together.
    surface.polymode(MESH_LINE);
    surface.polymode(MESH_POINT);
    surface.polymode(MESH_FILL);
    surface.bgnqstrip();
    surface.endqstrip();
    EXPECT_EQ(calls,
              (Calls{"PolygonMode(1032,6913)", "PolygonMode(1032,6912)", "PolygonMode(1032,6914)", "Begin(8)", "End"}));
}

} // namespace

namespace {

struct GLSurface : ::testing::Test {
    recording_gl::Context gl;
    OpenGLSurfaceEvaluator surface;
    OpenGLCurveEvaluator curve;
    // Collects engine error numbers in place of the base class's handling. It is declared after
    // the evaluators because it is built from them.
    struct Tess : NurbsTessellator {
        std::vector<int> errors;
        using NurbsTessellator::NurbsTessellator;
        void errorHandler(int e) override { errors.push_back(e); }
    } nt{curve, surface};
    float knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    float patch[4][4][3] = {};

    GLSurface()
    {
        nt.redefineMaps();
        nt.defineMap(GL_MAP2_VERTEX_3, 0, 3);
        nt.setnurbsproperty(GL_MAP2_VERTEX_3, PROP_SAMPLING, SAMPLING_FIXED);
        nt.setnurbsproperty(GL_MAP2_VERTEX_3, PROP_S_STEPS, 16);
        nt.setnurbsproperty(GL_MAP2_VERTEX_3, PROP_T_STEPS, 16);
        for (int i = 0; i < 4; i++) {
            for (int j = 0; j < 4; j++) {
                patch[i][j][0] = static_cast<float>(i);
                patch[i][j][1] = static_cast<float>(j);
            }
        }
    }
    // rfind with position 0 can match only at the start, so this counts by prefix:
    // "EvalMesh2(6914" matches whatever grid range follows.
    int count(const std::string &prefix) const
    {
        int n = 0;
        for (const std::string &c : calls) n += c.rfind(prefix, 0) == 0;
        return n;
    }
};

TEST_F(GLSurface, SurfaceIsDrawnInsideOneEvalAttributeBracket)
{
    // The hole runs clockwise and the outer square counterclockwise. A trim loop keeps the region
    // on its left, so the two together leave a frame.
    float hole[5][2] = {{0.25f, 0.25f}, {0.25f, 0.75f}, {0.75f, 0.75f}, {0.75f, 0.25f}, {0.25f, 0.25f}};
    float square[5][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
    nt.bgnsurface(0);
    // These strides count bytes: 48 is a row of four points of three floats, 12 is one point. The
    // recorded Map2f strides, 3 and 12, count floats.
    nt.nurbssurface(8, knots, 8, knots, 48, 12, &patch[0][0][0], 4, 4, GL_MAP2_VERTEX_3);
    nt.bgntrim();
    nt.pwlcurve(5, &square[0][0], 8, TRIM_MAP_2D);
    nt.endtrim();
    nt.bgntrim();
    nt.pwlcurve(5, &hole[0][0], 8, TRIM_MAP_2D);
    nt.endtrim();
    nt.endsurface();
    EXPECT_TRUE(nt.errors.empty());
    // front and back need a non-empty list, so the test stops here otherwise.
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "PushAttrib(65536)");
    EXPECT_EQ(calls.back(), "PopAttrib");
    EXPECT_EQ(count("PushAttrib"), 1);
    EXPECT_EQ(count("Map2f(3511,0,1,3,4,0,1,12,4)"), 1); // s varies fastest
    EXPECT_EQ(count("Enable(3511)"), 1);
    EXPECT_GT(count("EvalMesh2(6914"), 0);
    EXPECT_EQ(count("Begin("), count("End"));
    EXPECT_GT(count("EvalCoord2f"), 0);
}

TEST_F(GLSurface, AbandonedSurfaceStillPopsItsAttributes)
{
    // The edges from (0.1,0.1) to (0.9,0.9) and from (0.9,0.1) to (0.1,0.9) cross at (0.5,0.5),
    // making the loop invalid.
    float bowtie[5][2] = {{0.1f, 0.1f}, {0.9f, 0.9f}, {0.9f, 0.1f}, {0.1f, 0.9f}, {0.1f, 0.1f}};
    nt.bgnsurface(0);
    nt.nurbssurface(8, knots, 8, knots, 48, 12, &patch[0][0][0], 4, 4, GL_MAP2_VERTEX_3);
    nt.bgntrim();
    nt.pwlcurve(5, &bowtie[0][0], 8, TRIM_MAP_2D);
    nt.endtrim();
    nt.endsurface();
    ASSERT_EQ(nt.errors.size(), 1u);
    // Pushes and pops are compared with each other, not with a fixed number, so the check holds
    // wherever the surface is given up.
    EXPECT_EQ(count("PushAttrib"), count("PopAttrib"));
    EXPECT_EQ(count("Begin("), count("End"));
}

} // namespace
