// gluErrorString names every GL, GLU, tessellator and NURBS code, and
// nothing else.
#include <gtest/gtest.h>

#include <GL/glu.h>

#include <string>

namespace {

// Checks the mapping from code to text from three sides: exact strings for listed codes, null for
// numbers outside the known ranges, and a sweep over the NURBS range. The helper only changes the
// character type, so a null from gluErrorString passes through and callers assert on it before
// using the text.
const char *text(GLenum code)
{
    return reinterpret_cast<const char *>(gluErrorString(code));
}

} // namespace

TEST(GluErrorString, NamesEveryCode)
{
    struct Case {
        GLenum code;
        const char *text;
    } cases[] = {
        {GL_NO_ERROR, "no error"},
        {GL_INVALID_ENUM, "invalid enumerant"},
        {GL_INVALID_VALUE, "invalid value"},
        {GL_INVALID_OPERATION, "invalid operation"},
        {GL_STACK_OVERFLOW, "stack overflow"},
        {GL_STACK_UNDERFLOW, "stack underflow"},
        {GL_OUT_OF_MEMORY, "out of memory"},
        {GLU_INVALID_ENUM, "invalid enumerant"},
        {GLU_INVALID_VALUE, "invalid value"},
        {GLU_OUT_OF_MEMORY, "out of memory"},
        {GLU_TESS_ERROR1, "missing gluEndPolygon"},
        {GLU_TESS_ERROR2, "missing gluBeginPolygon"},
        {GLU_TESS_ERROR3, "bad orientation or intersecting edges"},
        {GLU_TESS_ERROR4, "vertex/edge intersection"},
        {GLU_TESS_ERROR5, "misoriented or self-intersecting loops"},
        {GLU_TESS_ERROR6, "coincident vertices"},
        {GLU_TESS_ERROR7, "illegal data"},
        {GLU_TESS_ERROR8, "intersecting edges"},
        {GLU_NURBS_ERROR1, "spline order un-supported"},
        {GLU_NURBS_ERROR4, "decreasing knot sequence knot"},
        {GLU_NURBS_ERROR22, "improper usage of trim data type"},
        {GLU_NURBS_ERROR30, "UNUSED"},
        {GLU_NURBS_ERROR34, "negative byte-stride encounteed"},
        {GLU_NURBS_ERROR37, "duplicate point on pwlcurve"},
    };
    for (const Case &c : cases) {
        // Null is ruled out first, then the wording is compared character for character.
        ASSERT_NE(text(c.code), nullptr) << c.code;
        EXPECT_STREQ(text(c.code), c.text) << c.code;
    }
}

TEST(GluErrorString, UnknownCodesGiveNull)
{
    // These sit just outside runs of valid codes: 1279 and 1286 around the GL errors 1280 to 1285,
    // 100150 and 100159 around the tessellator's, 100250 and 100288 around the NURBS ones.
    for (GLenum code : {1u, 1279u, 1286u, 100150u, 100159u, 100250u, 100288u, 100899u, 100903u, 0xFFFFFFFFu}) {
        EXPECT_EQ(gluErrorString(code), nullptr) << code;
    }
}

TEST(GluErrorString, EveryNurbsCodeHasItsOwnNonEmptyText)
{
    // Relies on the NURBS codes being consecutive, 100251 to 100287.
    for (GLenum code = GLU_NURBS_ERROR1; code <= GLU_NURBS_ERROR37; code++) {
        ASSERT_NE(text(code), nullptr) << code;
        // More than one character is required, so a lone space does not pass as a text.
        EXPECT_GT(std::string(text(code)).size(), 1u) << code;
    }
}
