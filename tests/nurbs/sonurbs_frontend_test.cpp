// The definition protocol of the toolkit's NURBS tessellator: nesting,
// argument checks, properties and recordings, with every error code logged.
#include <gtest/gtest.h>

#include <vector>

#include "NurbsTestTessellator.h"

namespace {

using T = _SoNurbsTessellator;

// Feeds short call sequences to a tessellator that logs its error codes, then compares the log,
// and in some tests the counts of render brackets opened and closed, with what is expected. A test
// calls nt directly or passes its steps through run, which starts from an empty log. The codes
// stand in the order they arise, so an expected list checks their number and order as well as
// their values.
struct Frontend : ::testing::Test {
    _SoNurbsBasicCurveEvaluator curve;
    _SoNurbsBasicSurfaceEvaluator surface;
    // Members are built in this order and destroyed in reverse, so both evaluators exist for as
    // long as nt refers to them.
    LoggingTessellator nt{curve, surface};

    BicubicPatch bicubic;
    // Points into bicubic, which therefore has to be declared above it.
    float *knots = bicubic.knots;
    float (*patch)[4][3] = bicubic.points;
    // Five points, the last repeating the first to close the loop. Two floats per point give the
    // stride of 8 bytes passed with it.
    float square[5][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};

    void definePatchOn(LoggingTessellator &t) { bicubic.define(t); }
    void definePatch() { definePatchOn(nt); }
    std::vector<int> run(void (*steps)(Frontend &))
    {
        // Drops the codes of earlier steps but not the state of nt, which carries over from one
        // case to the next.
        nt.errors.clear();
        steps(*this);
        return nt.errors;
    }
};

TEST_F(Frontend, NestingErrors)
{
    struct Case {
        const char *what;
        // Lambdas without captures convert to a plain function pointer, so the fixture comes in as
        // a parameter.
        void (*steps)(Frontend &);
        std::vector<int> errors;
    } cases[] = {
        {"endsurface alone", [](Frontend &f) { f.nt.endsurface(); }, {13}},
        {"endcurve alone", [](Frontend &f) { f.nt.endcurve(); }, {7}},
        {"endtrim alone", [](Frontend &f) { f.nt.endtrim(); }, {17}},
        {"bgntrim without surface",
         [](Frontend &f) {
             // Four calls, one code: after the refused bgntrim the others must stay silent, though
             // endtrim and endsurface called alone report 17 and 13.
             f.nt.bgntrim();
             f.nt.pwlcurve(5, &f.square[0][0], 8, T::N_TRIM2D);
             f.nt.endtrim();
             f.nt.endsurface();
         },
         {15}},
        {"bgntrim twice",
         [](Frontend &f) {
             f.nt.bgnsurface(0);
             f.nt.bgntrim();
             f.nt.pwlcurve(5, &f.square[0][0], 8, T::N_TRIM2D);
             f.nt.bgntrim();
             f.nt.pwlcurve(5, &f.square[0][0], 8, T::N_TRIM2D);
             f.nt.endtrim();
             f.nt.endsurface();
         },
         {16}},
        {"empty trim",
         [](Frontend &f) {
             f.nt.bgnsurface(0);
             f.nt.bgntrim();
             f.nt.endtrim();
             f.nt.endsurface();
         },
         {18}},
        {"pwlcurve outside a trim", [](Frontend &f) { f.nt.pwlcurve(5, &f.square[0][0], 8, T::N_TRIM2D); }, {19}},
        {"pwlcurve of a vertex type", [](Frontend &f) { f.nt.pwlcurve(5, &f.square[0][0], 8, T::N_V3D); }, {22}},
        {"pwlcurve count -1", [](Frontend &f) { f.nt.pwlcurve(-1, &f.square[0][0], 8, T::N_TRIM2D); }, {33}},
        {"pwlcurve stride -4", [](Frontend &f) { f.nt.pwlcurve(5, &f.square[0][0], -4, T::N_TRIM2D); }, {34}},
        {"pwlcurve of an undefined type", [](Frontend &f) { f.nt.pwlcurve(5, &f.square[0][0], 8, 999); }, {35}},
        {"empty standalone curve",
         [](Frontend &f) {
             f.nt.bgncurve(0);
             f.nt.endcurve();
         },
         {9}},
        {"bgncurve twice",
         [](Frontend &f) {
             f.nt.bgncurve(0);
             // Code 9 is what the case above gets for ending an empty curve. It is expected twice
             // although endcurve is called once, which fits the second bgncurve reporting 6 and
             // ending the first curve before it opens another.
             f.nt.bgncurve(0);
             f.nt.endcurve();
         },
         {6, 9, 9}},
        {"bgnsurface twice",
         [](Frontend &f) {
             f.nt.bgnsurface(0);
             // Neither surface holds anything, yet 27 stands alone: an empty surface adds no code,
             // unlike an empty curve.
             f.nt.bgnsurface(0);
             f.nt.endsurface();
         },
         {27}},
        {"endsurface with a trim open",
         [](Frontend &f) {
             f.nt.bgnsurface(0);
             f.nt.bgntrim();
             f.nt.pwlcurve(5, &f.square[0][0], 8, T::N_TRIM2D);
             f.nt.endsurface();
         },
         {12}},
        {"nurbscurve without control points",
         [](Frontend &f) { f.nt.nurbscurve(8, f.knots, 12, nullptr, 4, T::N_V3D); },
         {36}},
        {"nurbssurface without control points",
         [](Frontend &f) { f.nt.nurbssurface(8, f.knots, 8, f.knots, 48, 12, nullptr, 4, 4, T::N_V3D); },
         {36}},
        {"nurbssurface with a negative stride",
         [](Frontend &f) { f.nt.nurbssurface(8, f.knots, 8, f.knots, -48, 12, &f.patch[0][0][0], 4, 4, T::N_V3D); },
         {34}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(run(c.steps), c.errors) << c.what;
    }
}

TEST_F(Frontend, PropertyErrorsLeaveValuesAlone)
{
    nt.setnurbsproperty(999, T::PROP_S_STEPS, 5.0f);
    EXPECT_EQ(nt.errors, (std::vector<int>{35}));
    float v = 42;
    // The getter must leave v untouched for an undefined type; 42 is a value that no call here
    // sets.
    nt.getnurbsproperty(999, T::PROP_S_STEPS, &v);
    EXPECT_EQ(v, 42);
    nt.errors.clear();

    nt.setnurbsproperty(1, 0.5f);
    nt.getnurbsproperty(1, &v);
    nt.setnurbsproperty(T::N_V3D, T::PROP_DISPLAY_MODE, 2.0f);
    // One code each for setting property 1, reading it, and setting the display mode through a map
    // type.
    EXPECT_EQ(nt.errors, (std::vector<int>{26, 26, 26}));
    EXPECT_EQ(v, 42);

    nt.errors.clear();
    // The same property that failed with type 999 is accepted for a defined type, so the earlier
    // 35 was about the type.
    nt.setnurbsproperty(T::N_V3D, T::PROP_S_STEPS, 5.0f);
    nt.getnurbsproperty(T::N_V3D, T::PROP_S_STEPS, &v);
    EXPECT_EQ(v, 5.0f);
    nt.setnurbsproperty(T::PROP_SUBDIVISIONS, 3.0f);
    nt.getnurbsproperty(T::PROP_SUBDIVISIONS, &v);
    EXPECT_EQ(v, 3.0f);
    EXPECT_TRUE(nt.errors.empty());
}

TEST_F(Frontend, MatrixOfAnUndefinedTypeSpoilsTheObject)
{
    float m[16] = {};
    nt.bgnsurface(0);
    definePatch();
    nt.setnurbsproperty(999, T::MATRIX_CULLING, m, 4, 1);
    nt.endsurface();
    EXPECT_EQ(nt.errors, (std::vector<int>{35}));
    // The patch comes before the bad call, so a render bracket is opened, but the error keeps
    // endsurface from closing it as a finished object.
    EXPECT_EQ(nt.renders, 1);
    EXPECT_EQ(nt.endRenders, 0);
}

TEST_F(Frontend, CullingNeedsAtMostThreeCoordinates)
{
    nt.defineMap(T::N_C4DR, 1, 5);
    nt.defineMap(T::N_C4D, 0, 4);
    nt.setnurbsproperty(T::N_C4D, T::PROP_CULLING, 1.0f);
    nt.setnurbsproperty(T::N_C4DR, T::PROP_CULLING, 1.0f);
    nt.setnurbsproperty(T::N_C4D, T::PROP_CULLING, 0.0f);
    nt.setnurbsproperty(T::N_V3D, T::PROP_CULLING, 1.0f);
    // Four calls give two codes, for switching culling on with more than three coordinates.
    // Switching it off for N_C4D and on for N_V3D is accepted.
    EXPECT_EQ(nt.errors, (std::vector<int>{26, 26}));
}

TEST_F(Frontend, TrimCurveOutsideATrimIsDropped)
{
    float trimKnots[4] = {0, 0, 1, 1};
    float line[2][2] = {{0, 0}, {1, 1}};
    nt.bgnsurface(0);
    definePatch();
    // Order 2 with two points needs the four knots 0, 0, 1, 1 and describes a straight line. The
    // call itself is well formed, so what is refused is its place outside bgntrim and endtrim.
    nt.nurbscurve(4, trimKnots, 8, &line[0][0], 2, T::N_TRIM2D);
    nt.endsurface();
    EXPECT_EQ(nt.errors, (std::vector<int>{14}));
    // The surface was still drawn: one render bracket, closed once.
    EXPECT_EQ(nt.renders, 1);
    EXPECT_EQ(nt.endRenders, 1);
}

TEST_F(Frontend, MixedPiecesSpoilTheObject)
{
    float trimKnots[4] = {0, 0, 1, 1};
    float line[2][2] = {{0, 0}, {1, 0}};
    nt.bgnsurface(0);
    definePatch();
    nt.bgntrim();
    // The two curves mix the same pieces in opposite order: a piecewise linear piece after a NURBS
    // piece gives 21, the reverse gives 24. Both codes are expected, so the first error must not
    // stop the checks on the second curve.
    nt.bgncurve(0);
    nt.nurbscurve(4, trimKnots, 8, &line[0][0], 2, T::N_TRIM2D);
    nt.pwlcurve(5, &square[0][0], 8, T::N_TRIM2D);
    nt.endcurve();
    nt.bgncurve(0);
    nt.pwlcurve(5, &square[0][0], 8, T::N_TRIM2D);
    nt.nurbscurve(4, trimKnots, 8, &line[0][0], 2, T::N_TRIM2D);
    nt.endcurve();
    nt.endtrim();
    nt.endsurface();
    EXPECT_EQ(nt.errors, (std::vector<int>{21, 24}));
    EXPECT_EQ(nt.endRenders, 0);
}

TEST_F(Frontend, RecordedEndsurfaceReportsAtEveryPlay)
{
    _SoNurbsSoNurbDisplayList *list = nt.beginRecording();
    nt.endsurface();
    nt.endRecording();
    // Nesting is not judged while recording; the stray endsurface is just stored, and 13 appears
    // when the list is played.
    EXPECT_TRUE(nt.errors.empty());
    nt.playRecording(list);
    nt.playRecording(list);
    EXPECT_EQ(nt.errors, (std::vector<int>{13, 13}));
    nt.discardRecording(list);
}

TEST_F(Frontend, DiscardingARecordingReleasesItsRecords)
{
    float trimKnots[4] = {0, 0, 1, 1};
    float line[2][2] = {{0, 0}, {1, 0}};
    _SoNurbsSoNurbDisplayList *list = nt.beginRecording();
    nt.bgnsurface(3);
    definePatch();
    nt.bgntrim();
    nt.pwlcurve(5, &square[0][0], 8, T::N_TRIM2D);
    nt.endtrim();
    nt.bgntrim();
    nt.nurbscurve(4, trimKnots, 8, &line[0][0], 2, T::N_TRIM2D);
    nt.endtrim();
    nt.endsurface();
    nt.setnurbsproperty(T::PROP_SUBDIVISIONS, 2.0f);
    nt.setnurbsproperty(T::N_V3D, T::PROP_S_STEPS, 4.0f);
    nt.endRecording();
    // The recording is never played, so none of its calls may have begun a render.
    EXPECT_EQ(nt.renders, 0);
    nt.discardRecording(list);
    EXPECT_TRUE(nt.errors.empty());
}

TEST_F(Frontend, DestroyingWithObjectsOpenReleasesThem)
{
    // Nothing may leak (the sanitizer build checks): an open surface with an
    // open trim and curve, and an open standalone curve.
    float trimKnots[4] = {0, 0, 1, 1};
    // Serves both blocks. Read with stride 8 as trim points it gives (0, 0) and (0, 1); with
    // stride 12 it gives (0, 0, 0) and (1, 0, 0). Both readings stay inside the six floats.
    float line[2][3] = {{0, 0, 0}, {1, 0, 0}};
    {
        // A local object in its own block, so that its destructor runs here with the trim and
        // curve still open, while the evaluators it refers to still exist.
        LoggingTessellator t(curve, surface);
        t.bgnsurface(0);
        definePatchOn(t);
        t.bgntrim();
        t.bgncurve(1);
        t.nurbscurve(4, trimKnots, 8, &line[0][0], 2, T::N_TRIM2D);
    }
    {
        LoggingTessellator t(curve, surface);
        t.bgncurve(0);
        t.nurbscurve(4, trimKnots, 12, &line[0][0], 2, T::N_V3D);
    }
}

} // namespace
