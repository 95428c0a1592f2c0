// The GLU NURBS functions without drawing: errors reaching the callback as
// GLU codes, property translation, null renderers and the error table.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <vector>

#include "nurbs/nurbserrors.h"

namespace {

// Drives the GLU NURBS calls and checks the codes that the error callback appends to the shared
// list received. The fixture empties the list and registers the callback, and tests empty it again
// between steps so that a comparison sees only the latest errors. Engine error n arrives as 100250
// + n, so 4 becomes 100254, while bad property names and values arrive as 100900 and 100901. The
// last two tests need no fixture: one passes null renderers, the other reads the error table by
// its plain numbers.
std::vector<int> received;
// The callback gets a code and no user pointer, which is why the list is global.
void record(int code)
{
    received.push_back(code);
}

struct GluNurbs : ::testing::Test {
    GLUnurbsObj *r = gluNewNurbsRenderer();
    // Eight knots less order 4 give four control points, matching each side of net.
    float knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    float net[4][4][3] = {};

    GluNurbs()
    {
        received.clear();
        gluNurbsCallback(r, GLU_ERROR, reinterpret_cast<void (*)()>(record));
        // Definition errors are found without drawing: no matrices needed.
        gluNurbsProperty(r, GLU_AUTO_LOAD_MATRIX, 0.0f);
    }
    // A test that deletes r itself sets it to null, which the delete call ignores.
    ~GluNurbs() override { gluDeleteNurbsRenderer(r); }
    float get(GLenum property)
    {
        // The getter may leave v unwritten, and -1 then shows up because no test expects a
        // negative value.
        float v = -1.0f;
        gluGetNurbsProperty(r, property, &v);
        return v;
    }
};

TEST_F(GluNurbs, DefinitionErrorsReachTheCallbackAsGluCodes)
{
    // The seventh knot, 0.5, falls below the 1 before it, which is engine error 4.
    float decreasing[8] = {0, 0, 0, 0, 1, 1, 0.5f, 1};
    gluBeginSurface(r);
    gluNurbsSurface(r, 8, decreasing, 8, knots, 12, 3, &net[0][0][0], 4, 4, GL_MAP2_VERTEX_3);
    gluEndSurface(r);
    // Only the first code is pinned down; later ones may follow from the same bad definition.
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received[0], 100254);

    received.clear();
    float square[10] = {0, 0, 1, 0, 1, 1, 0, 1, 0, 0};
    gluBeginSurface(r);
    gluNurbsSurface(r, 8, knots, 8, knots, 12, 3, &net[0][0][0], 4, 4, GL_MAP2_VERTEX_3);
    gluBeginTrim(r);
    gluPwlCurve(r, 5, square, 2, GL_MAP1_VERTEX_3); // not a trimming type: passed on untranslated
    gluEndTrim(r);
    gluEndSurface(r);
    ASSERT_FALSE(received.empty());
    // Engine error 22, improper usage of trim data type: 100250 + 22.
    EXPECT_EQ(received[0], 100272);

    received.clear();
    // No surface is open here, so the end call alone must give exactly one error, number 13.
    gluEndSurface(r);
    EXPECT_EQ(received, std::vector<int>{100263});
}

TEST_F(GluNurbs, PropertiesAndTheirErrors)
{
    gluNurbsProperty(r, 12345, 1.0f);
    EXPECT_EQ(received, std::vector<int>{100900});
    received.clear();
    // A failed get must not write through the pointer, so 42 has to survive.
    float untouched = 42.0f;
    gluGetNurbsProperty(r, 12345, &untouched);
    EXPECT_EQ(received, std::vector<int>{100900});
    EXPECT_EQ(untouched, 42.0f);

    received.clear();
    // Enum values are well below 2^24, so a float holds them exactly and plain equality works.
    EXPECT_EQ(get(GLU_DISPLAY_MODE), float(GLU_FILL));
    gluNurbsProperty(r, GLU_DISPLAY_MODE, float(GLU_OUTLINE_PATCH));
    EXPECT_EQ(get(GLU_DISPLAY_MODE), float(GLU_OUTLINE_PATCH));
    // A known property with a bad value gives 100901, not the 100900 of an unknown property, and
    // the earlier mode stays.
    gluNurbsProperty(r, GLU_DISPLAY_MODE, 7.0f);
    EXPECT_EQ(received, std::vector<int>{100901});
    EXPECT_EQ(get(GLU_DISPLAY_MODE), float(GLU_OUTLINE_PATCH)) << "the mode is unchanged";
    gluNurbsProperty(r, GLU_DISPLAY_MODE, float(GLU_OUTLINE_POLYGON));
    EXPECT_EQ(get(GLU_DISPLAY_MODE), float(GLU_OUTLINE_POLYGON));

    EXPECT_EQ(get(GLU_CULLING), 0.0f);
    // Culling is kept as a yes or no: 2.5 reads back as 1.
    gluNurbsProperty(r, GLU_CULLING, 2.5f);
    EXPECT_EQ(get(GLU_CULLING), 1.0f);
    gluNurbsProperty(r, GLU_CULLING, 0.0f);
    EXPECT_EQ(get(GLU_CULLING), 0.0f);

    EXPECT_EQ(get(GLU_SAMPLING_TOLERANCE), 50.0f);
    gluNurbsProperty(r, GLU_SAMPLING_TOLERANCE, 12.5f);
    EXPECT_EQ(get(GLU_SAMPLING_TOLERANCE), 12.5f);

    EXPECT_EQ(get(GLU_AUTO_LOAD_MATRIX), 0.0f);
    gluNurbsProperty(r, GLU_AUTO_LOAD_MATRIX, 3.0f);
    EXPECT_EQ(get(GLU_AUTO_LOAD_MATRIX), 1.0f);
}

TEST_F(GluNurbs, CallbackSelectors)
{
    // The plus sign turns the lambda into a plain function pointer, which the cast needs.
    gluNurbsCallback(r, 100100, reinterpret_cast<void (*)()>(+[] {}));
    EXPECT_EQ(received, std::vector<int>{100900}) << "the old callback hears of it and stays";
    received.clear();
    gluEndSurface(r);
    EXPECT_EQ(received, std::vector<int>{100263});

    // A null callback silences reporting: the two calls below gave 100263 and 100900 while one was
    // set.
    gluNurbsCallback(r, GLU_ERROR, nullptr);
    received.clear();
    gluEndSurface(r);
    gluNurbsProperty(r, 12345, 1.0f);
    EXPECT_TRUE(received.empty());
}

TEST_F(GluNurbs, DeletingWithAnOpenTrimReportsError12)
{
    float square[10] = {0, 0, 1, 0, 1, 1, 0, 1, 0, 0};
    gluBeginSurface(r);
    gluNurbsSurface(r, 8, knots, 8, knots, 12, 3, &net[0][0][0], 4, 4, GL_MAP2_VERTEX_3);
    gluBeginTrim(r);
    gluPwlCurve(r, 5, square, 2, GLU_MAP1_TRIM_2);
    // Drops anything reported during the definition, leaving only what deletion itself reports.
    received.clear();
    gluDeleteNurbsRenderer(r);
    // Keeps the fixture's destructor from deleting the renderer a second time.
    r = nullptr;
    EXPECT_EQ(received, std::vector<int>{100262});
}

TEST(GluNurbsNull, EveryFunctionIgnoresANullRenderer)
{
    float k[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    float p[12] = {};
    float v = 7.0f;
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const GLint viewport[4] = {0, 0, 64, 64};
    gluBeginSurface(nullptr);
    gluNurbsSurface(nullptr, 8, k, 8, k, 12, 3, p, 4, 4, GL_MAP2_VERTEX_3);
    gluBeginTrim(nullptr);
    gluPwlCurve(nullptr, 2, p, 2, GLU_MAP1_TRIM_2);
    gluNurbsCurve(nullptr, 8, k, 2, p, 4, GLU_MAP1_TRIM_2);
    gluEndTrim(nullptr);
    gluEndSurface(nullptr);
    gluBeginCurve(nullptr);
    gluEndCurve(nullptr);
    gluLoadSamplingMatrices(nullptr, m, m, viewport);
    gluNurbsProperty(nullptr, GLU_CULLING, 1.0f);
    gluGetNurbsProperty(nullptr, GLU_CULLING, &v);
    gluNurbsCallback(nullptr, GLU_ERROR, nullptr);
    gluDeleteNurbsRenderer(nullptr);
    // The getter above left v alone.
    EXPECT_EQ(v, 7.0f);
}

TEST(GluNurbsErrorTable, TextsByNumberAndNullOutsideTheTable)
{
    EXPECT_STREQ(reinterpret_cast<const char *>(__glNURBSErrorString(4)), "decreasing knot sequence knot");
    EXPECT_STREQ(reinterpret_cast<const char *>(__glNURBSErrorString(37)), "duplicate point on pwlcurve");
    // Number 0 is inside the table and holds a single space; -1 and 38 are the first numbers
    // outside it.
    EXPECT_STREQ(reinterpret_cast<const char *>(__glNURBSErrorString(0)), " ");
    for (int n : {-1, 38, 1000, -100000}) {
        EXPECT_EQ(__glNURBSErrorString(n), nullptr) << n;
    }
}

} // namespace
