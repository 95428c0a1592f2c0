// Immediate-mode vertex commands, the vertex record, clip codes and lazy
// vertex validation.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <iterator>

#include "VertexTestContext.h"

using vertex_test::recorded;

namespace {

// Drives the immediate-mode commands on a context made current before each test, then reads back
// what they left. Current values, dirty words and the vertex pool are read straight from gc;
// vertices that reach the recording primitive are read from recorded, which keeps growing over
// successive primitives in a test. Tests that write gc->state directly call pickAllProcs where the
// vertex procedures or their needs must follow the new state. Fields are often filled with odd
// values first, so that both a missing write and an unwanted one show.
class GLVertex : public ::testing::Test {
protected:
    void SetUp() override { gc = vertex_test::makeCurrentContext(); }
    void TearDown() override { vertex_test::releaseCurrentContext(); }
    __glRenderContext *gc = nullptr;
};

} // namespace

TEST_F(GLVertex, BeginEndNestingAndErrors)
{
    glBegin(GL_TRIANGLES);
    EXPECT_EQ(vertex_test::begins, 1);
    EXPECT_FALSE(__GL_OUTSIDE_BEGIN(gc));

    // A bad mode is refused even inside glBegin/glEnd; the primitive goes on.
    glBegin(10);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "glGetError inside glBegin is itself refused";
    glBegin(GL_POINTS);
    EXPECT_EQ(vertex_test::begins, 1);
    glEnd();
    EXPECT_EQ(vertex_test::ends, 1);
    EXPECT_TRUE(__GL_OUTSIDE_BEGIN(gc));
    // glGetError inside glBegin/glEnd read and discarded the GL_INVALID_ENUM
    // and stored GL_INVALID_OPERATION in its place.
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_OPERATION));
    // Reading an error clears it, so the second read shows that the refused calls above left a
    // single error and not a queue.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    glEnd();
    EXPECT_EQ(vertex_test::ends, 1) << "no end proc runs outside glBegin/glEnd";
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_OPERATION));

    // The nested glBegin is refused without closing the open primitive: begins goes from 1 to 2
    // for this pair, not 3, and the one glEnd is legal, so the error read back is the nested
    // call's.
    glBegin(GL_POINTS);
    glBegin(GL_LINES);
    glEnd();
    EXPECT_EQ(vertex_test::begins, 2);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_OPERATION));
}

TEST_F(GLVertex, FinishAndFlushRefusedInsideBegin)
{
    // Static, because the lambdas below must capture nothing to convert to plain procedure
    // pointers. Statics outlive a test run, hence the reset on the next line.
    static int finishes, flushes;
    finishes = flushes = 0;
    gc->procs.finish = [](__glRenderContext *) { finishes++; };
    gc->procs.flush = [](__glRenderContext *) { flushes++; };
    glFinish();
    glFlush();
    EXPECT_EQ(finishes, 1);
    EXPECT_EQ(flushes, 1);
    // Compared with the whole mask, since a plain truth test would pass with only one of the two
    // bits set.
    EXPECT_EQ(gc->dirty->word[23] & 0x3000, 0x3000);
    glBegin(GL_LINES);
    glFinish();
    glFlush();
    glEnd();
    // The counts still stand at 1 from the calls before glBegin, so a refused command never
    // reaches its procedure.
    EXPECT_EQ(finishes, 1);
    EXPECT_EQ(flushes, 1);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_OPERATION));
}

TEST_F(GLVertex, NoContextStoresErrorInNullContext)
{
    // Released here to run the commands without a context. TearDown still runs afterwards, so in
    // this test releaseCurrentContext is called twice and has to tolerate that.
    vertex_test::releaseCurrentContext();
    // glBegin and glEnd dispatch through the null context's table, which
    // does nothing; their command functions make the test themselves.
    using Call = void (*)();
    const Call calls[] = {[] { __glim_Begin(GL_POINTS); }, [] { __glim_End(); }, [] { glFinish(); }, [] { glFlush(); }};
    for (Call c : calls) {
        // Cleared before each call, or an error left by the previous command would satisfy the
        // check for this one.
        __glNullContext.errorCode = GL_NO_ERROR;
        c();
        EXPECT_EQ(__glNullContext.errorCode, GLenum(GL_INVALID_OPERATION));
    }
    __glNullContext.errorCode = GL_NO_ERROR;
    // Both errors apply here, as 42 is no primitive mode and there is no context either.
    // GL_INVALID_ENUM therefore reveals which test runs first.
    __glim_Begin(42);
    EXPECT_EQ(__glNullContext.errorCode, GLenum(GL_INVALID_ENUM)) << "the mode test comes first";
    __glNullContext.errorCode = GL_NO_ERROR;
    // The context behind this pointer was released at the top of the test, so nothing may reach it
    // through the fixture any more.
    gc = nullptr;
}

TEST_F(GLVertex, ColorConversions)
{
    struct Case {
        const char *name;
        void (*call)();
        GLfloat r, g, b, a;
    };
    // Signed components convert as (2c + 1) / (2^n - 1): for bytes -128 gives -255/255 = -1, 127
    // gives 1, and 0 gives 1/255, so signed zero is not black. Unsigned ones are c / (2^n - 1),
    // where 0 stays 0. The 32-bit forms divide by 4294965000 instead of 2^32 - 1. Three-component
    // forms set alpha to 1.
    const Case cases[] = {
        {"3ub", [] { glColor3ub(255, 0, 128); }, 1.0f, 0.0f, 0.50196081f, 1.0f},
        {"3b", [] { glColor3b(-128, 127, 0); }, -1.0f, 1.0f, GLfloat(1 / 255.0), 1.0f},
        {"4us", [] { glColor4us(65535, 0, 32768, 65535); }, 1.0f, 0.0f, GLfloat(32768 / 65535.0), 1.0f},
        {"3s", [] { glColor3s(-32768, 32767, 0); }, -1.0f, 1.0f, GLfloat(1 / 65535.0), 1.0f},
        {"4ui", [] { glColor4ui(4294967295u, 0, 0, 0); }, GLfloat(4294967295.0 / 4294965000.0), GLfloat(0.0), 0.0f,
         0.0f},
        {"3i", [] { glColor3i(2147483647, 0, -2147483647 - 1); }, GLfloat(4294967295.0 / 4294965000.0),
         GLfloat(1 / 4294965000.0), GLfloat(-4294967295.0 / 4294965000.0), 1.0f},
        {"3fv",
         [] {
             const GLfloat v[3] = {0.25f, 0.5f, 0.75f};
             glColor3fv(v);
         },
         0.25f, 0.5f, 0.75f, 1.0f},
        {"4dv",
         [] {
             const GLdouble v[4] = {0.1, 0.2, 0.3, 0.4};
             glColor4dv(v);
         },
         0.1f, 0.2f, 0.3f, 0.4f},
        {"3usv",
         [] {
             const GLushort v[3] = {0, 0, 0};
             glColor3usv(v);
         },
         0.0f, 0.0f, 0.0f, 1.0f},
        {"3bv",
         [] {
             const GLbyte v[3] = {0, 0, 0};
             glColor3bv(v);
         },
         GLfloat(1 / 255.0), GLfloat(1 / 255.0), GLfloat(1 / 255.0), 1.0f},
    };
    for (const Case &c : cases) {
        // None of the cases expects 9, so a component that a command fails to store, such as the
        // implied alpha, cannot pass on a value left by the case before.
        gc->state.current.userColor = {9, 9, 9, 9};
        c.call();
        const __glColor &u = gc->state.current.userColor;
        EXPECT_EQ(u.r, c.r) << c.name;
        EXPECT_EQ(u.g, c.g) << c.name;
        EXPECT_EQ(u.b, c.b) << c.name;
        EXPECT_EQ(u.a, c.a) << c.name;
    }
    // The quotient is about 1.0000005, several float steps above 1, so the excess survives
    // rounding. The user colour is thus stored unclamped, and code that reads it may not assume a
    // range of 0 to 1.
    EXPECT_GT(GLfloat(4294967295.0 / 4294965000.0), 1.0f);
}

TEST_F(GLVertex, CurrentColorIsClampedAndScaledOnlyOnChange)
{
    glColor3ub(255, 0, 128);
    // A reference into the live state, so the checks after each later glColor see the new value
    // without fetching it again.
    const __glColor &cur = gc->state.current.currentColor;
    EXPECT_EQ(cur.r, 255.0f);
    EXPECT_EQ(cur.g, 0.0f);
    // Follows the two roundings of the code under test: 128/255 is first rounded to float, then
    // scaled in double and rounded again. Scaling the unrounded quotient could differ in the last
    // bit and break the exact comparison.
    EXPECT_EQ(cur.b, GLfloat(double(GLfloat(128 / 255.0)) * 255.0));
    EXPECT_EQ(cur.a, 255.0f);
    EXPECT_TRUE(gc->dirty->word[7] & 0x100);

    glColor4f(-1.0f, 2.0f, 0.5f, 1.0f);
    EXPECT_EQ(cur.r, 0.0f);
    EXPECT_EQ(cur.g, 255.0f);
    EXPECT_EQ(cur.b, 127.5f);

    // The earlier colours have set this bit, so it is cleared by hand before the same colour is
    // sent again. Only a fresh mark could then set it.
    gc->dirty->word[7] = 0;
    glColor4f(-1.0f, 2.0f, 0.5f, 1.0f);
    EXPECT_EQ(gc->dirty->word[7] & 0x100, 0) << "an unchanged colour marks nothing";
}

TEST_F(GLVertex, NormalTexCoordIndexEdgeFlag)
{
    // The extreme integers land slightly beyond 1 and -1, and normals are not clamped, so both
    // comparisons are strict.
    glNormal3i(2147483647, 0, -2147483647 - 1);
    const __glCoord &n = gc->state.current.currentNormal;
    EXPECT_GT(n.x, 1.0f);
    EXPECT_LT(n.z, -1.0f);
    glNormal3b(127, -128, 0);
    EXPECT_EQ(n.x, 1.0f);
    EXPECT_EQ(n.y, -1.0f);
    // A marker in the word that glNormal does not supply; it must survive the next call.
    gc->state.current.currentNormal.w = 7.0f;
    glNormal3f(0.0f, 0.0f, 2.0f);
    EXPECT_EQ(n.z, 2.0f) << "not normalised";
    EXPECT_EQ(n.w, 7.0f) << "the fourth word is left alone";
    EXPECT_TRUE(gc->dirty->word[7] & 0x1000);

    struct Case {
        const char *name;
        void (*call)();
        GLfloat s, t, r, q;
    };
    // Coordinates not given default to t = 0, r = 0 and q = 1. Integers are converted by value,
    // not scaled as colours are: 3 becomes 3.0. 16777217 is 2^24 + 1, which a float cannot hold,
    // so it rounds to 16777216.
    const Case cases[] = {
        {"2f", [] { glTexCoord2f(0.5f, 0.25f); }, 0.5f, 0.25f, 0.0f, 1.0f},
        {"1i", [] { glTexCoord1i(3); }, 3.0f, 0.0f, 0.0f, 1.0f},
        {"3s", [] { glTexCoord3s(-1, 2, 3); }, -1.0f, 2.0f, 3.0f, 1.0f},
        {"4dv",
         [] {
             const GLdouble v[4] = {1, 2, 3, 4};
             glTexCoord4dv(v);
         },
         1.0f, 2.0f, 3.0f, 4.0f},
        {"1i big", [] { glTexCoord1i(16777217); }, 16777216.0f, 0.0f, 0.0f, 1.0f},
    };
    for (const Case &c : cases) {
        c.call();
        const __glTexCoord &t = gc->state.current.currentTexture;
        EXPECT_EQ(t.s, c.s) << c.name;
        EXPECT_EQ(t.t, c.t) << c.name;
        EXPECT_EQ(t.r, c.r) << c.name;
        EXPECT_EQ(t.q, c.q) << c.name;
    }
    EXPECT_TRUE(gc->dirty->word[19] & 0x80);

    glIndexs(-3);
    EXPECT_EQ(gc->state.current.userColorIndex, -3.0f);
    // The temporary array lives until the end of the full expression, so the pointer is valid for
    // the whole call.
    glIndexdv(std::array<GLdouble, 1>{2.5}.data());
    EXPECT_EQ(gc->state.current.userColorIndex, 2.5f);

    glEdgeFlag(2);
    EXPECT_EQ(gc->state.current.currentEdgeFlag, 2) << "stored as given";
    const GLboolean f = 0;
    glEdgeFlagv(&f);
    EXPECT_EQ(gc->state.current.currentEdgeFlag, 0);
    EXPECT_TRUE(gc->dirty->word[7] & 0x10);
}

TEST_F(GLVertex, VertexRecordCarriesCurrentValues)
{
    glColor3f(1.0f, 0.5f, 0.0f);
    glNormal3f(0.0f, 1.0f, 0.0f);
    glTexCoord2f(0.25f, 0.75f);
    // With no other transform in effect, the clip coordinates are the object coordinates plus w
    // times this translation: (1, 1, 0, 1) becomes (2, 3, 3, 1), and z = 3 in the second vertex
    // becomes 6.
    glTranslatef(1.0f, 2.0f, 3.0f);
    glBegin(GL_POINTS);
    glVertex2i(1, 1);
    glVertex3s(1, 2, 3);
    glVertex4d(1, 2, 3, 2);
    glEnd();
    // An assertion rather than an expectation, because the indexing below would run past the end
    // if vertices were missing.
    ASSERT_EQ(recorded.size(), 3u);
    const __glVertexRecord &a = recorded[0];
    EXPECT_EQ(a.objectCoord.x, 1.0f);
    EXPECT_EQ(a.objectCoord.y, 1.0f);
    EXPECT_EQ(a.clipCoord.x, 2.0f);
    EXPECT_EQ(a.clipCoord.y, 3.0f);
    EXPECT_EQ(a.clipCoord.z, 3.0f);
    EXPECT_EQ(a.clipCoord.w, 1.0f);
    // The record carries the scaled current colour, not the user's: 0.5 arrives as 127.5.
    EXPECT_EQ(a.frontColor.r, 255.0f);
    EXPECT_EQ(a.frontColor.g, 127.5f);
    EXPECT_EQ(a.normal.y, 1.0f);
    EXPECT_EQ(a.texture.s, 0.25f);
    EXPECT_EQ(a.texture.t, 0.75f);
    EXPECT_EQ(a.texture.q, 1.0f);
    EXPECT_EQ(recorded[1].clipCoord.z, 6.0f);
    // (1, 2, 3, 2) under a translation adds twice the translation.
    EXPECT_EQ(recorded[2].clipCoord.x, 3.0f);
    EXPECT_EQ(recorded[2].clipCoord.y, 6.0f);
    EXPECT_EQ(recorded[2].clipCoord.z, 9.0f);
    EXPECT_EQ(recorded[2].clipCoord.w, 2.0f);
    EXPECT_EQ(recorded[2].objectCoord.w, 2.0f);
    EXPECT_TRUE(gc->dirty->word[7] & 0x1);
}

TEST_F(GLVertex, VertexOutsideBeginFillsThePoolAndDrawsNothing)
{
    glVertex3f(4.0f, 5.0f, 6.0f);
    EXPECT_TRUE(recorded.empty());
    // The command writes its vertex into slot 0 but does not advance the pointer, so a further
    // stray vertex would land in the same slot.
    EXPECT_EQ(gc->vertex.vbufNext, &gc->vertex.vbuf[0]);
    EXPECT_EQ(gc->vertex.vbuf[0].clipCoord.x, 4.0f);
    EXPECT_EQ(gc->vertex.vbuf[0].objectCoord.z, 6.0f);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GLVertex, ClipCodes)
{
    glViewport(0, 0, 100, 100);
    struct Case {
        const char *name;
        GLfloat x, y, z, w;
        GLuint codes;
    };
    // A bit is set only by a strict x > w or x < -w, and likewise for y and z. With w = -1 and x =
    // 0 both hold, 0 > -1 and 0 < 1, so opposite bits appear together. A NaN fails every
    // comparison and sets none.
    const Case cases[] = {
        {"x = w is inside", 1, 0, 0, 1, 0},
        {"x = -w is inside", -1, 0, 0, 1, 0},
        {"right", 1.5f, 0, 0, 1, __GL_CLIP_RIGHT},
        {"left", -1.5f, 0, 0, 1, __GL_CLIP_LEFT},
        {"w < 0, x = 0", 0, 0, 0, -1,
         __GL_CLIP_LEFT | __GL_CLIP_RIGHT | __GL_CLIP_BOTTOM | __GL_CLIP_TOP | __GL_CLIP_NEAR | __GL_CLIP_FAR},
        {"top and far", 0, 2, 3, 1, __GL_CLIP_TOP | __GL_CLIP_FAR},
        {"bottom and near", 0, -2, -3, 1, __GL_CLIP_BOTTOM | __GL_CLIP_NEAR},
        {"NaN sets nothing", std::nanf(""), 0, 0, 1, 0},
    };
    glBegin(GL_POINTS);
    for (const Case &c : cases) {
        // No matrix is set in this test, so the object coordinates serve directly as clip
        // coordinates, and recorded keeps the order of the cases.
        glVertex4f(c.x, c.y, c.z, c.w);
    }
    glEnd();
    ASSERT_EQ(recorded.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); i++) {
        // The mask keeps the six frustum bits; user plane bits lie above them.
        EXPECT_EQ(recorded[i].clipCodes & 0x3f, cases[i].codes) << cases[i].name;
    }
    // w < 0 with x = 0: both horizontal bits, as the acceptance table says.
    EXPECT_EQ(recorded[4].clipCodes & (__GL_CLIP_LEFT | __GL_CLIP_RIGHT), GLuint(__GL_CLIP_LEFT | __GL_CLIP_RIGHT));
}

TEST_F(GLVertex, UserClipPlaneCodes)
{
    const GLdouble plane[4] = {1, 0, 0, -0.5}; // visible where x >= 0.5
    glClipPlane(GL_CLIP_PLANE3, plane);
    // Written past glEnable, so the procedures have to be picked again by hand before vertices are
    // tested against the plane.
    gc->state.enables.clipPlanes = 1u << 3;
    gc->procs.pickAllProcs(gc);
    glBegin(GL_POINTS);
    glVertex2f(0.25f, 0.0f); // negative side
    glVertex2f(0.5f, 0.0f);  // on the plane
    glVertex2f(0.75f, 0.0f);
    glEnd();
    ASSERT_EQ(recorded.size(), 3u);
    // User plane bits follow the six frustum bits: plane 3 is 0x40 << 3 = 0x200. At x = 0.25 the
    // plane equation gives 0.25 - 0.5 = -0.25, which is outside; at 0.5 it gives 0, which counts
    // as inside.
    EXPECT_EQ(recorded[0].clipCodes, 0x200u);
    EXPECT_EQ(recorded[1].clipCodes, 0u);
    EXPECT_EQ(recorded[2].clipCodes, 0u);
    // The eye coordinates were computed at vertex time.
    EXPECT_TRUE(recorded[0].validMask & __GL_VX_EYE);
    EXPECT_EQ(recorded[0].eyeCoord.x, 0.25f);
    EXPECT_EQ(recorded[0].eyeCoord.w, 1.0f);

    __glVertexRecord v = recorded[0];
    // The last argument selects the planes to test. With none selected the result is 0, even
    // though this vertex lies outside plane 3.
    EXPECT_EQ(__glComputeUserClipCodes(gc, &v, 0), 0u);
    EXPECT_EQ(__glComputeUserClipCodes(gc, &v, 1u << 3), 0x200u);
}

TEST_F(GLVertex, ViewportMapsClipToWindow)
{
    glViewport(10, 20, 100, 50);
    glBegin(GL_POINTS);
    glVertex4f(1.0f, 1.0f, 0.0f, 1.0f);
    glVertex4f(-2.0f, -2.0f, 0.0f, 2.0f);
    glEnd();
    ASSERT_EQ(recorded.size(), 2u);
    // Window x is 10 + (1 + 1) * 100 / 2 = 110 and y is 20 + (1 + 1) * 50 / 2 = 70. The second
    // vertex is divided by w = 2 first, giving -1 and so the lower left corner, and its window w
    // holds 1/w = 0.5.
    EXPECT_EQ(recorded[0].windowCoord.x, 110.0f);
    EXPECT_EQ(recorded[0].windowCoord.y, 70.0f);
    // Depth 0 is the middle of the -1 to 1 range, so it maps to half the depth scale.
    EXPECT_EQ(recorded[0].windowCoord.z, GLfloat(0xFFFFF708u * 0.5));
    EXPECT_EQ(recorded[0].windowCoord.w, 1.0f);
    EXPECT_EQ(recorded[1].windowCoord.x, 10.0f);
    EXPECT_EQ(recorded[1].windowCoord.y, 20.0f);
    EXPECT_EQ(recorded[1].windowCoord.w, 0.5f);
}

TEST_F(GLVertex, AllZeroClipVertexDoesNotDivideByZero)
{
    glViewport(0, 0, 100, 100);
    glBegin(GL_POINTS);
    glVertex4f(0.0f, 0.0f, 0.0f, 0.0f);
    glEnd();
    ASSERT_EQ(recorded.size(), 1u);
    const __glVertexRecord &v = recorded[0];
    // With every coordinate and w at 0 no strict comparison holds, so the vertex counts as inside
    // and goes on to the perspective division. That is why the division itself must cope with w =
    // 0.
    EXPECT_EQ(v.clipCodes, 0u);
    EXPECT_TRUE(std::isfinite(v.windowCoord.x));
    EXPECT_TRUE(std::isfinite(v.windowCoord.y));
    EXPECT_TRUE(std::isfinite(v.windowCoord.z));
    // The reciprocal of w is taken as 0, which puts the vertex at the centre of the 100 pixel
    // viewport.
    EXPECT_EQ(v.windowCoord.x, 50.0f);
    EXPECT_EQ(v.windowCoord.w, 0.0f);

    // The general validation takes the same care.
    __glVertexRecord g = v;
    // Marks nothing as computed, so the window coordinates are asked for as on a fresh record.
    g.validMask = 0;
    __glValidateVertex4(gc, &g, __GL_VX_WINDOW);
    EXPECT_EQ(g.windowCoord.x, 50.0f);
    EXPECT_EQ(g.windowCoord.w, 0.0f);
}

TEST_F(GLVertex, LazyValidationComputesOnlyWindowCoordinates)
{
    // The fast validation is chosen only for a state this plain, so these defaults are
    // preconditions of the checks that follow.
    ASSERT_FALSE(gc->state.enables.lighting);
    ASSERT_FALSE(gc->state.enables.fog);
    ASSERT_FALSE(gc->texturingActive);
    EXPECT_EQ(gc->vertex.vertexNeeds, GLuint(__GL_VX_WINDOW));
    EXPECT_EQ(gc->procs.validateVertex3, __glValidateWindow);
    // Vertices are built in these slots, so any write to eye coordinates or the normal's fourth
    // word would replace the -7.
    for (__glVertexRecord &v : gc->vertex.vbuf) {
        v.eyeCoord = {-7, -7, -7, -7};
        v.normal.w = -7;
    }
    glViewport(0, 0, 100, 100);
    glNormal3f(0.0f, 0.0f, 1.0f);
    glBegin(GL_TRIANGLES);
    glVertex2f(0.5f, 0.5f);
    glVertex3f(0.0f, 0.5f, 0.0f);
    glVertex4f(0.5f, 0.0f, 0.0f, 1.0f);
    glEnd();
    ASSERT_EQ(recorded.size(), 3u);
    // Window coordinates computed; the front colour is the current colour
    // copied at vertex time, valid from the start.
    for (const __glVertexRecord &v : recorded) {
        EXPECT_EQ(v.validMask, GLuint(__GL_VX_WINDOW | __GL_VX_FRONT_COLOR));
        EXPECT_EQ(v.validate, __glValidateWindow);
        EXPECT_EQ(v.eyeCoord.x, -7.0f) << "eye coordinates untouched";
        EXPECT_EQ(v.normal.w, -7.0f) << "normal not validated";
    }
    EXPECT_EQ(recorded[0].windowCoord.x, 75.0f);

    // Asking the fast path for anything else changes nothing.
    __glVertexRecord v = recorded[0];
    // This procedure disregards the bits it is asked for. Anything needing more than window
    // coordinates must therefore be in vertexNeeds when the procedures are picked.
    v.validate(gc, &v, __GL_VX_FRONT_COLOR | __GL_VX_EYE);
    EXPECT_EQ(v.validMask, GLuint(__GL_VX_WINDOW | __GL_VX_FRONT_COLOR));
    EXPECT_EQ(v.frontColor.r, 255.0f);
}

TEST_F(GLVertex, GeneralValidationOfEyeNormalAndTexture)
{
    gc->state.enables.lighting = GL_TRUE;
    gc->procs.pickAllProcs(gc);
    EXPECT_EQ(gc->vertex.vertexNeeds, GLuint(__GL_VX_WINDOW | __GL_VX_EYE | __GL_VX_NORMAL));
    ASSERT_EQ(gc->procs.validateVertex2, __glValidateVertex2);

    // A quarter turn about z takes (1, 0, 0) to (0, 1, 0), for position and normal alike. The x
    // results are compared with a tolerance because the cosine of 90 degrees may leave a tiny
    // residue.
    glRotatef(90.0f, 0.0f, 0.0f, 1.0f);
    glNormal3f(1.0f, 0.0f, 0.0f);
    glBegin(GL_POINTS);
    glVertex3f(1.0f, 0.0f, 0.0f);
    glVertex4f(1.0f, 1.0f, 1.0f, 0.0f);
    glEnd();
    ASSERT_EQ(recorded.size(), 2u);
    const __glVertexRecord &a = recorded[0];
    // The fog eye bit was not among the needs; validating the eye coordinates sets it as well.
    EXPECT_EQ(a.validMask, GLuint(__GL_VX_WINDOW | __GL_VX_EYE | __GL_VX_FOG_EYE | __GL_VX_NORMAL));
    EXPECT_NEAR(a.eyeCoord.x, 0.0f, 1e-7);
    EXPECT_EQ(a.eyeCoord.y, 1.0f);
    EXPECT_NEAR(a.normal.x, 0.0f, 1e-7);
    EXPECT_EQ(a.normal.y, 1.0f) << "eye-space normal";
    // A 4-coordinate vertex with w = 0 has plane offset 0.
    EXPECT_EQ(recorded[1].normal.w, 0.0f);

    // Normalisation.
    gc->state.enables.normalize = GL_TRUE;
    glNormal3f(0.0f, 0.0f, 3.0f);
    glBegin(GL_POINTS);
    glVertex2f(0.0f, 0.0f);
    glEnd();
    // Index 2, as the two vertices of the first primitive are still recorded. The rotation about z
    // leaves this normal's direction alone, so its length of 3 reduced to 1 is due to
    // normalisation.
    EXPECT_EQ(recorded[2].normal.z, 1.0f);

    // A 2-coordinate vertex gets z = 0 and w = 1 only when its texture
    // coordinates are validated.
    __glVertexRecord v = recorded[2];
    v.objectCoord.z = 9.0f;
    v.objectCoord.w = 9.0f;
    __glValidateVertex2(gc, &v, __GL_VX_WINDOW);
    EXPECT_EQ(v.objectCoord.z, 9.0f);
    __glValidateVertex2(gc, &v, __GL_VX_TEXTURE);
    EXPECT_EQ(v.objectCoord.z, 0.0f);
    EXPECT_EQ(v.objectCoord.w, 1.0f);
    EXPECT_TRUE(v.validMask & __GL_VX_TEXTURE);
}

TEST_F(GLVertex, MatValidateCompletesPendingVertices)
{
    gc->state.enables.fog = GL_TRUE;
    gc->procs.pickAllProcs(gc);
    EXPECT_EQ(gc->vertex.matValidateNeeds, gc->vertex.vertexNeeds | __GL_VX_FRONT_COLOR);
    // A primitive that keeps its vertices in the pool.
    gc->procs.beginProcs[GL_TRIANGLES] = [](__glRenderContext *g) {
        g->vertex.vbufNext = &g->vertex.vbuf[0];
        g->procs.vertexProc = [](__glRenderContext *h, __glVertexRecord *) { h->vertex.vbufNext++; };
        g->procs.matValidate = __glMatValidateVbuf0N;
    };
    glBegin(GL_TRIANGLES);
    glVertex2f(0.0f, 0.0f);
    glVertex2f(1.0f, 0.0f);
    gc->procs.matValidate(gc);
    glEnd();
    for (int i = 0; i < 2; i++) {
        // Comparing with the full set demands every needed bit; a non-zero test would accept a
        // half-validated vertex.
        EXPECT_EQ(gc->vertex.vbuf[i].validMask & gc->vertex.matValidateNeeds, gc->vertex.matValidateNeeds) << i;
    }
    EXPECT_EQ(gc->vertex.vbuf[2].validMask, 0u) << "beyond vbufNext";

    // Flat shading completes nothing early.
    gc->state.light.shadeModel = GL_FLAT;
    gc->procs.pickAllProcs(gc);
    EXPECT_EQ(gc->vertex.matValidateNeeds, 0u);
}

TEST_F(GLVertex, EndPrimRestoresIdleSlots)
{
    // Both slots are given values other than the idle ones, so that __glEndPrim has something to
    // restore. It is called directly, with no primitive open.
    gc->procs.vertexProc = vertex_test::recordVertex;
    gc->procs.endProc = nullptr;
    __glEndPrim(gc);
    EXPECT_TRUE(__GL_OUTSIDE_BEGIN(gc));
    EXPECT_EQ(gc->procs.endProc, __glEndPrim);
}

TEST_F(GLVertex, InitialVertexState)
{
    const __glCurrentState &cur = gc->state.current;
    EXPECT_EQ(cur.rasterPos.texture.q, 1.0f);
    EXPECT_EQ(cur.rasterPos.clipCoord.w, 1.0f);
    EXPECT_EQ(cur.rasterPos.frontColor.r, 255.0f);
    // The colour pointer refers to the record's own front colour. A plain structure copy keeps the
    // old address, so a copied record needs its pointer set again if it is to use its own colour.
    EXPECT_EQ(cur.rasterPos.color, &cur.rasterPos.frontColor);
    EXPECT_TRUE(cur.rasterPosValid);
    EXPECT_EQ(cur.currentNormal.z, 1.0f);
    for (const __glVertexRecord &v : gc->vertex.vbuf) {
        ASSERT_EQ(v.color, &v.frontColor);
    }
    // The clipping temporaries need a validate procedure from the start, as well as the colour
    // pointer that the pool's records have.
    for (const __glVertexRecord &v : gc->transform.clipTemp) {
        ASSERT_EQ(v.color, &v.frontColor);
        ASSERT_EQ(v.validate, __glValidateWindow);
    }
}
