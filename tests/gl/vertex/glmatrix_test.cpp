// Matrix arithmetic and stacks, viewport, depth range, scissor and user
// clip planes.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "VertexTestContext.h"
#include "CodeFormKept.h"

namespace {

class GLMatrix : public ::testing::Test {
protected:
    void SetUp() override { gc = vertex_test::makeCurrentContext(); }
    void TearDown() override { vertex_test::releaseCurrentContext(); }

    const GLfloat *modelview() const { return gc->transform.modelviewTop->matrix.matrix; }

    // The product every vertex is transformed by, recomputed from scratch.
    void expectMvpCurrent() const
    {
        const __glTransform *mv = gc->transform.modelviewTop;
        __glMatrix expect;
        __glMultMatrix(&mv->matrix, &gc->transform.projectionTop->matrix, &expect);
        for (int i = 0; i < 16; i++) {
            ASSERT_EQ(mv->mvp.matrix[i], expect.matrix[i]) << i;
        }
        EXPECT_EQ(mv->sequence, gc->transform.projectionTop->sequence);
    }

    __glRenderContext *gc = nullptr;
};

} // namespace

TEST_F(GLMatrix, RotateAboutZInSinglePrecision)
{
    glRotatef(90.0f, 0.0f, 0.0f, 1.0f);
    const GLfloat *m = modelview();
    EXPECT_EQ(m[0], -4.3711388e-08f);
    EXPECT_EQ(m[1], 1.0f);
    EXPECT_EQ(m[4], -1.0f);
    EXPECT_EQ(m[5], -4.3711388e-08f);
    EXPECT_EQ(m[10], 1.0f);
    EXPECT_EQ(m[15], 1.0f);
    EXPECT_TRUE(gc->dirty->word[2] & 0x10);
    expectMvpCurrent();

    // (1, 0, 0, 1) maps to (cos 90 in single precision, 1, 0, 1).
    __glCoord out;
    const GLfloat p[3] = {1, 0, 0};
    const __glMatrix &mm = gc->transform.modelviewTop->matrix;
    mm.xf3(&out, p, &mm);
    EXPECT_EQ(out.x, -4.3711388e-08f);
    EXPECT_EQ(out.y, 1.0f);
}

// A translation of the modelview makes again only the last row of its
// product with the projection where the first three rows keep their bits:
// each case's translations, some of which change those rows' bits (zeros'
// signs, values that are not finite), or come after the projection
// changed, leave the modelview the whole product of the translation with
// the one before, and the modelview-projection product the whole product
// too, bit for bit, in both code forms.
TEST_F(GLMatrix, TranslationLeavesTheWholeProducts)
{
    const GLfloat inf = std::numeric_limits<GLfloat>::infinity();
    const GLfloat nan = std::numeric_limits<GLfloat>::quiet_NaN();
    const struct Case {
        const char *name;
        GLfloat modelview[16];
        GLfloat translation[3];
    } cases[] = {
        {"usual",
         {0.5f, 0.25f, -0.75f, 0, -0.25f, 0.875f, 0.125f, 0, 0.75f, 0.0625f, 0.5f, 0, 1, 2, -30, 1},
         {3, -4, 5}},
        // A first row of negative zeros: a translation makes them +0.
        {"negative zeros", {-0.0f, -0.0f, -0.0f, -0.0f, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}, {1, 1, 1}},
        {"zero translation", {-0.0f, 2, 0, 0, 0, -0.0f, 3, 0, 4, 0, -0.0f, 0, 0, 0, -9, 1}, {0, -0.0f, 0}},
        // Not finite: zero times them fills the first rows with NaN.
        {"infinite translation", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, inf, 0, -5, 1}, {1, 2, 3}},
        {"NaN", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -5, 1}, {nan, 2, 3}},
        // Not affine: the last column is kept by the product.
        {"projective", {1, 0, 0, 0.5f, 0, 1, 0, 0, 0, 0, 1, 0.25f, 0, 0, -5, 2}, {1, -2, 0.5f}},
    };
    const auto expectWhole = [this](const __glMatrix &before, const __glMatrix &t, const char *name, int step) {
        const __glTransform *mv = gc->transform.modelviewTop;
        __glMatrix expect;
        __glMultMatrix(&t, &before, &expect);
        ASSERT_EQ(0, std::memcmp(expect.matrix, mv->matrix.matrix, sizeof expect.matrix)) << name << step;
        __glMultMatrix(&mv->matrix, &gc->transform.projectionTop->matrix, &expect);
        ASSERT_EQ(0, std::memcmp(expect.matrix, mv->mvp.matrix, sizeof expect.matrix)) << name << step;
        __glGenericPickMatrixProcs(gc, &expect);
        EXPECT_EQ(mv->mvp.xf3, expect.xf3) << name << step;
        expect = mv->matrix;
        __glGenericPickMatrixProcs(gc, &expect);
        EXPECT_EQ(mv->matrix.xf3, expect.xf3) << name << step;
        EXPECT_TRUE(mv->inverseStale) << name << step;
        EXPECT_EQ(mv->sequence, gc->transform.projectionTop->sequence) << name << step;
    };
    const CodeFormKept processor;
    for (bool wide : {true, false}) {
        __glWideStores = wide && processor.wide;
        for (const Case &c : cases) {
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            glFrustum(-1.0, 1.0, -0.75, 0.75, 1.0, 100.0);
            glMatrixMode(GL_MODELVIEW);
            glLoadMatrixf(c.modelview);
            __glMatrix t;
            __glMakeIdentity(&t);
            std::memcpy(t.matrix + 12, c.translation, sizeof c.translation);
            for (int step = 0; step < 4; step++) {
                const __glMatrix before = gc->transform.modelviewTop->matrix;
                glPushMatrix();
                glTranslatef(c.translation[0], c.translation[1], c.translation[2]);
                expectWhole(before, t, c.name, step);
                glPopMatrix();
                glTranslatef(c.translation[0], c.translation[1], c.translation[2]);
                expectWhole(before, t, c.name, step);
                // The projection changed before the next translation.
                glMatrixMode(GL_PROJECTION);
                glTranslatef(0.0f, 0.0f, -0.5f);
                glMatrixMode(GL_MODELVIEW);
            }
        }
    }
}

TEST_F(GLMatrix, RotateWithZeroAxisScalesByCosine)
{
    glRotated(60.0, 0.0, 0.0, 0.0);
    const GLfloat *m = modelview();
    GLfloat c = GLfloat(std::cos(double(GLfloat(60.0 * double(GLfloat(3.14159265358979323846)) / 180.0))));
    EXPECT_EQ(m[0], c);
    EXPECT_EQ(m[5], c);
    EXPECT_EQ(m[10], c);
    EXPECT_EQ(m[1], 0.0f);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GLMatrix, StackDepthsAndErrors)
{
    struct Case {
        GLenum mode;
        int pushes;
        int word;
    };
    for (const Case &c : {Case{GL_MODELVIEW, 31, 2}, Case{GL_PROJECTION, 9, 3}, Case{GL_TEXTURE, 9, 4}}) {
        glMatrixMode(c.mode);
        glPopMatrix();
        EXPECT_EQ(glGetError(), GLenum(GL_STACK_UNDERFLOW)) << c.mode;
        for (int i = 0; i < c.pushes; i++) {
            glPushMatrix();
            ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << c.mode << " push " << i;
        }
        gc->dirty->word[c.word] = 0;
        glPushMatrix();
        EXPECT_EQ(glGetError(), GLenum(GL_STACK_OVERFLOW)) << c.mode;
        EXPECT_TRUE(gc->dirty->word[c.word] & 0x2) << "marked even when it overflows";
        for (int i = 0; i < c.pushes; i++) {
            glPopMatrix();
        }
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    EXPECT_EQ(gc->transform.modelviewTop, &gc->transform.modelviewStack[0]);
    EXPECT_EQ(gc->transform.projectionTop, &gc->transform.projectionStack[0]);
    EXPECT_EQ(gc->transform.textureTop, &gc->transform.textureStack[0]);

    glMatrixMode(GL_COLOR);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_ENUM));
    EXPECT_EQ(gc->state.transform.matrixMode, GLenum(GL_TEXTURE));

    glBegin(GL_POINTS);
    glLoadIdentity();
    glEnd();
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_OPERATION));
}

TEST_F(GLMatrix, FrustumAndOrthoArguments)
{
    glMatrixMode(GL_PROJECTION);
    gc->dirty->word[3] = 0;
    glFrustum(-1, 1, -1, 1, 0, 10);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_VALUE));
    glFrustum(-1, 1, -1, 1, 1, -10);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_VALUE));
    glFrustum(1, 1, -1, 1, 1, 10);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_VALUE));
    glFrustum(0, 1e-50, -1, 1, 1, 10); // width is 0 once rounded to single precision
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_VALUE));
    EXPECT_EQ(gc->dirty->word[3], 0) << "refused commands mark nothing";
    glOrtho(0, 1, 2, 2, 0, 1);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_VALUE));

    glFrustum(-1, 3, -2, 2, 1, 3);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    const GLfloat *p = gc->transform.projectionTop->matrix.matrix;
    EXPECT_EQ(p[0], 0.5f);
    EXPECT_EQ(p[5], 0.5f);
    EXPECT_EQ(p[8], 0.5f);
    EXPECT_EQ(p[10], -2.0f);
    EXPECT_EQ(p[11], -1.0f);
    EXPECT_EQ(p[14], -3.0f);
    EXPECT_EQ(p[15], 0.0f);
    EXPECT_EQ(gc->transform.projectionTop->matrix.xf4, gc->transform.modelviewTop->mvp.xf4);
    expectMvpCurrent();

    glLoadIdentity();
    glOrtho(0, 4, 0, 2, -1, 1);
    EXPECT_EQ(p[0], 0.5f);
    EXPECT_EQ(p[5], 1.0f);
    EXPECT_EQ(p[10], -1.0f);
    EXPECT_EQ(p[12], -1.0f);
    EXPECT_EQ(p[13], -1.0f);
    EXPECT_EQ(p[14], -0.0f);
    expectMvpCurrent();
}

TEST_F(GLMatrix, ProductFollowsProjectionAcrossPushAndPop)
{
    glTranslatef(1, 2, 3);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glScalef(2, 2, 2);
    expectMvpCurrent();
    glPopMatrix();
    expectMvpCurrent();
    EXPECT_EQ(gc->transform.modelviewTop->mvp.matrix[12], 1.0f);

    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glMatrixMode(GL_PROJECTION);
    glFrustum(-1, 1, -1, 1, 1, 10);
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    expectMvpCurrent();

    // The sequence numbers wrap: everything is renumbered.
    gc->transform.projectionSequence = 0xFFFFFFFFu;
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    EXPECT_EQ(gc->transform.projectionSequence, 11u);
    EXPECT_EQ(gc->transform.projectionTop->sequence, 2u);
    expectMvpCurrent();
    glPopMatrix();
    expectMvpCurrent();
}

TEST_F(GLMatrix, LoadAndMultMatrixOrder)
{
    const GLfloat t[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    const GLdouble s[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
    glLoadMatrixf(t);
    glMultMatrixd(s); // applies the scale first, then the translation
    __glCoord out;
    const GLfloat p[3] = {1, 1, 1};
    const __glMatrix &m = gc->transform.modelviewTop->matrix;
    m.xf3(&out, p, &m);
    EXPECT_EQ(out.x, 7.0f);
    EXPECT_EQ(out.y, 8.0f);
    EXPECT_EQ(out.z, 9.0f);
    EXPECT_TRUE(gc->dirty->word[2] & 0x0300);
    // The inverse transpose undoes it.
    const GLfloat *it = __glInverseTranspose(gc, gc->transform.modelviewTop)->matrix;
    EXPECT_FLOAT_EQ(it[0], 0.5f);
    EXPECT_FLOAT_EQ(it[3], -2.5f);
    EXPECT_FLOAT_EQ(it[7], -3.0f);
    EXPECT_FLOAT_EQ(it[11], -3.5f);
    expectMvpCurrent();
}

TEST_F(GLMatrix, TransformProcsOfAffineAndGeneralMatrices)
{
    __glMatrix m;
    __glMakeIdentity(&m);
    m.matrix[12] = 1;
    m.matrix[13] = 2;
    m.matrix[14] = 3;
    __glGenericPickMatrixProcs(gc, &m);
    __glCoord out;
    const GLfloat p[4] = {1, 1, 1, 2};
    m.xf4(&out, p, &m);
    EXPECT_EQ(out.x, 3.0f);
    EXPECT_EQ(out.y, 5.0f);
    EXPECT_EQ(out.z, 7.0f);
    EXPECT_EQ(out.w, 2.0f);
    m.xf2(&out, p, &m);
    EXPECT_EQ(out.z, 3.0f);
    EXPECT_EQ(out.w, 1.0f);

    m.matrix[3] = 1; // general: w = x + 1 for xf3
    __glGenericPickMatrixProcs(gc, &m);
    m.xf3(&out, p, &m);
    EXPECT_EQ(out.w, 2.0f);
    // In place.
    GLfloat v[4] = {1, 1, 1, 1};
    m.xf4(reinterpret_cast<__glCoord *>(v), v, &m);
    EXPECT_EQ(v[0], 2.0f);
    EXPECT_EQ(v[3], 2.0f);
}

// Each transform proc, affine and general, gives bit for bit the element
// sums formed in double from the first term on and rounded once, for a
// table of matrices and vectors with zeros of both signs, denormals, huge,
// infinite and NaN elements (NaNs compared as NaNs), also in place.
TEST_F(GLMatrix, TransformProcsRoundEachSumOnceInOrder)
{
    const GLfloat inf = std::numeric_limits<GLfloat>::infinity(), nan = std::numeric_limits<GLfloat>::quiet_NaN(),
                  tiny = std::numeric_limits<GLfloat>::denorm_min(), big = 3e38f;
    std::vector<std::array<GLfloat, 16>> matrices = {
        {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
        {0.1f, 0.7f, -0.3f, 0, 1.3f, -0.2f, 0.9f, 0, 0.4f, 0.6f, 1.1f, 0, 5.5f, -3.25f, 7.1f, 1},
        {0.1f, 0.7f, -0.3f, 0.2f, 1.3f, -0.2f, 0.9f, -0.4f, 0.4f, 0.6f, 1.1f, 0.8f, 5.5f, -3.25f, 7.1f, 0.5f},
        {1.7320508f, 0, 0, 0, 0, 2.4142137f, 0, 0, 0, 0, -1.002002f, -1, 0, 0, -0.2002002f, 0},
        {-0.0f, 0, -0.0f, 0, 0, -0.0f, 0, 0, -0.0f, 0, 0, 0, 0, -0.0f, 0, 1},
        {tiny, big, -big, 0, 1e-30f, 1e30f, 3, 0, big, big, big, 0, -tiny, tiny, 1, 1},
        {inf, 1, 0, 0, 0, nan, 0, 0, 0, 0, -inf, 0, 1, 2, 3, 1},
        {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
        // Sums whose value depends on their order.
        {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
        {1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 1},
    };
    for (int k = 0; k < 12; k++) {
        std::array<GLfloat, 16> m;
        for (int i = 0; i < 16; i++) {
            m[i] = GLfloat(std::sin(k * 16.0 + i) * std::pow(10.0, (k * 7 + i) % 9 - 4));
        }
        if (k % 2 == 0) {
            m[3] = m[7] = m[11] = 0.0f;
            m[15] = 1.0f;
        }
        matrices.push_back(m);
    }
    const std::vector<std::array<GLfloat, 4>> vectors = {
        {0, 0, 0, 1},
        {1, 2, 3, 1},
        {-0.5f, 0.25f, 8, 2},
        {0.3f, -0.7f, 0.1f, 0},
        {-0.0f, -0.0f, -0.0f, -0.0f},
        {tiny, -tiny, tiny, 1},
        {big, big, -big, 1},
        {1e-20f, 1e20f, 7, -3},
        {inf, 1, 1, 1},
        {1, nan, 1, 1},
        {1, 1, 1, inf},
        {123.456f, -654.321f, 0.001f, 0.5f},
        {1e20f, 1, -1e20f, 1},
        {1e20f, 1, -1e20f, 3},
        {1, 1e20f, 1, -1e20f},
        {1e20f, -1e20f, 1, 1},
    };
    auto same = [](GLfloat a, GLfloat b) {
        return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
    };
    for (const auto &e : matrices) {
        __glMatrix m;
        std::memcpy(m.matrix, e.data(), sizeof m.matrix);
        __glGenericPickMatrixProcs(gc, &m);
        const bool affine = e[3] == 0.0f && e[7] == 0.0f && e[11] == 0.0f && e[15] == 1.0f;
        for (const auto &v : vectors) {
            const double x = v[0], y = v[1], z = v[2], w = v[3];
            for (int n = 2; n <= 4; n++) {
                GLfloat expect[4];
                for (int i = 0; i < 4; i++) {
                    if (n == 2) {
                        expect[i] = GLfloat(x * e[i] + y * e[4 + i] + e[12 + i]);
                    } else if (n == 3 || v[3] == 1.0f) {
                        expect[i] = GLfloat(x * e[i] + y * e[4 + i] + z * e[8 + i] + e[12 + i]);
                    } else {
                        expect[i] = GLfloat(x * e[i] + y * e[4 + i] + z * e[8 + i] + w * e[12 + i]);
                    }
                }
                if (affine) {
                    expect[3] = n == 4 ? v[3] : 1.0f;
                }
                __glXformProc proc = n == 2 ? m.xf2 : n == 3 ? m.xf3 : m.xf4;
                __glCoord out;
                proc(&out, v.data(), &m);
                GLfloat inPlace[4] = {v[0], v[1], v[2], v[3]};
                proc(reinterpret_cast<__glCoord *>(inPlace), inPlace, &m);
                const GLfloat got[4] = {out.x, out.y, out.z, out.w};
                for (int i = 0; i < 4; i++) {
                    EXPECT_TRUE(same(got[i], expect[i]))
                        << "xf" << n << (affine ? " affine" : " general") << " element " << i << ": " << got[i]
                        << " against " << expect[i] << " (vector " << v[0] << " " << v[1] << " " << v[2] << " " << v[3]
                        << ")";
                    EXPECT_TRUE(same(inPlace[i], expect[i])) << "in place, xf" << n << " element " << i;
                }
            }
        }
    }
}

TEST_F(GLMatrix, SingularModelviewRaisesNothing)
{
    glScalef(0, 0, 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    expectMvpCurrent();
}

TEST_F(GLMatrix, NormalizeAndInvert)
{
    GLfloat v[3] = {3, 0, 4};
    __glNormalize(v, v);
    EXPECT_FLOAT_EQ(v[0], 0.6f);
    EXPECT_FLOAT_EQ(v[2], 0.8f);
    GLfloat z[3] = {0, 0, 0};
    __glNormalize(z, z);
    EXPECT_EQ(z[0], 0.0f);

    __glMatrix a, inv, prod;
    const GLfloat e[16] = {2, 1, 0, 0, 0, 3, 1, 0, 1, 0, 4, 0, 1, 2, 3, 1};
    for (int i = 0; i < 16; i++) {
        a.matrix[i] = e[i];
    }
    __glInvertMatrix(gc, &a, &inv);
    __glMultMatrix(&a, &inv, &prod);
    for (int i = 0; i < 16; i++) {
        EXPECT_NEAR(prod.matrix[i], i % 5 == 0 ? 1.0f : 0.0f, 1e-6) << i;
    }
}

// Each element of a product is its four products summed in double in
// order and rounded once, to the bit, in the code for AVX2 and the
// baseline's alike: random matrices, and ones with zeros of both signs,
// infinities and huge values (NaNs compared as NaNs), the product written
// over either factor too.
TEST_F(GLMatrix, ProductBitsAreTheSumsInOrder)
{
    unsigned seed = 12345u;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return float(seed >> 8) / float(1u << 24) * 8.0f - 4.0f;
    };
    std::vector<std::array<GLfloat, 16>> matrices;
    for (int k = 0; k < 12; k++) {
        std::array<GLfloat, 16> m;
        for (GLfloat &e : m) {
            e = next();
        }
        matrices.push_back(m);
    }
    const GLfloat inf = std::numeric_limits<GLfloat>::infinity();
    matrices.push_back({-0.0f, 0.0f, 1, 0, 0, -0.0f, 0, 1, 1, 0, -0.0f, 0, 2, -3, 0.5f, 1});
    matrices.push_back({inf, 0, 0, 0, 0, 1, 0, 0, 0, 0, -inf, 0, 1, 2, 3, 1});
    matrices.push_back({3e38f, -3e38f, 1, 0, 1e-30f, 2, 0, 0, 0, 0, 1, 0, -1, 1e20f, 0, 1});
    const auto expected = [](const GLfloat *a, const GLfloat *b, int i) {
        const int r = i / 4, c = i % 4;
        return GLfloat(double(a[4 * r]) * b[c] + double(a[4 * r + 1]) * b[4 + c] + double(a[4 * r + 2]) * b[8 + c] +
                       double(a[4 * r + 3]) * b[12 + c]);
    };
    const auto same = [](GLfloat x, GLfloat y) {
        return std::memcmp(&x, &y, sizeof x) == 0 || (std::isnan(x) && std::isnan(y));
    };
    const CodeFormKept processor;
    for (bool wide : {true, false}) {
        __glWideStores = wide && processor.wide;
        SCOPED_TRACE(__glWideStores ? "AVX2 code" : "baseline code");
        for (size_t x = 0; x < matrices.size(); x++) {
            for (size_t y = 0; y < matrices.size(); y++) {
                __glMatrix a, b, prod;
                std::memcpy(a.matrix, matrices[x].data(), sizeof a.matrix);
                std::memcpy(b.matrix, matrices[y].data(), sizeof b.matrix);
                __glMultMatrix(&a, &b, &prod);
                for (int i = 0; i < 16; i++) {
                    ASSERT_TRUE(same(prod.matrix[i], expected(a.matrix, b.matrix, i)))
                        << "matrices " << x << " and " << y << ", element " << i;
                }
                __glMatrix onA = a, onB = b;
                __glMultMatrix(&onA, &b, &onA);
                __glMultMatrix(&a, &onB, &onB);
                EXPECT_EQ(std::memcmp(onA.matrix, prod.matrix, sizeof prod.matrix), 0);
                EXPECT_EQ(std::memcmp(onB.matrix, prod.matrix, sizeof prod.matrix), 0);
            }
        }
    }
}

// The inverse is the elimination's to the bit (partial pivoting on the
// matrix's columns, each difference formed in double and rounded once):
// a sheared matrix, a turned view whose translation outweighs the
// diagonal (rows swapped), one with negative zeros and a tiny element, a
// singular one (the elimination stops), one whose first column has two
// elements above the diagonal's (the greatest of them is the pivot), and a
// projection (negative zeros in the inverse).
TEST_F(GLMatrix, InverseBitsAreTheEliminations)
{
    struct Case {
        GLfloat m[16];
        GLuint inverse[16];
    };
    const Case cases[] = {
        {{2, 1, 0, 0, 0, 3, 1, 0, 1, 0, 4, 0, 1, 2, 3, 1},
         {0x3ef5c28fu, 0xbe23d70bu, 0x3d23d70bu, 0x00000000u, 0x3d23d70bu, 0x3ea3d70bu, 0xbda3d70bu, 0x00000000u,
          0xbdf5c290u, 0x3d23d70bu, 0x3e75c290u, 0x00000000u, 0xbe4cccccu, 0xbf19999au, 0xbf19999au, 0x3f800000u}},
        {{0.8253356f, 0.1746644f, -0.5367729f, 0, 0.1746644f, 0.8253356f, 0.5367729f, 0, 0.5367729f, -0.5367729f,
          0.6506712f, 0, 40.25f, -35.5f, -120.125f, 1},
         {0x3f53513bu, 0x3e32bb16u, 0x3f097734u, 0x00000000u, 0x3e32bb11u, 0x3f53513du, 0xbf097733u, 0x00000000u,
          0xbf097734u, 0x3f097734u, 0x3f26a274u, 0x00000000u, 0xc2b710b1u, 0x42ad90b1u, 0x42160fd5u, 0x3f800000u}},
        {{2, -0.0f, 0, 0, 0, -0.0f, 3, 0, 0, 0.5f, 0, 0, 1e-3f, 2, 3, 1},
         {0x3f000000u, 0x00000000u, 0x00000000u, 0x00000000u, 0x00000000u, 0x00000000u, 0x40000000u, 0x00000000u,
          0x00000000u, 0x3eaaaaabu, 0x00000000u, 0x00000000u, 0xba03126fu, 0xbf800000u, 0xc0800000u, 0x3f800000u}},
        {{1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 0, 0, 0, 1, 1},
         {0x00000000u, 0x3f000000u, 0xc0000000u, 0xc0400000u, 0x00000000u, 0x00000000u, 0x3f800000u, 0x00000000u,
          0x00000000u, 0x00000000u, 0x00000000u, 0x3f800000u, 0x3f800000u, 0xbf000000u, 0x00000000u, 0x00000000u}},
        {{1, 0.25f, -2, 0.5f, 5, 1.5f, 0.75f, -1, 3, -0.5f, 2.5f, 0.125f, 0.5f, 4, -1.25f, 2},
         {0x3e5e217au, 0x3d9be429u, 0x3e0d9d92u, 0xbccb4966u, 0xbea05d44u, 0x3e3104f7u, 0xbe5a83a7u, 0x3e365957u,
          0xbeae8b7fu, 0xbd190940u, 0x3e2a8c36u, 0x3d65ef53u, 0x3eb7df29u, 0xbec6b7f2u, 0x3efe1bc5u, 0x3e3d9503u}},
        {{1.3032253f, 0, 0, 0, 0, 1.7376337f, 0, 0, 0, 0, -1.0020020f, -1, 0, 0, -0.2002002f, 0},
         {0x3f446f8cu, 0x00000000u, 0x00000000u, 0x00000000u, 0x00000000u, 0x3f1353a9u, 0x00000000u, 0x00000000u,
          0x80000000u, 0x80000000u, 0x00000000u, 0xc09fd70au, 0x00000000u, 0x00000000u, 0xbf800000u, 0x40a028f6u}},
    };
    // The code for processors with AVX2 (where this one has it) and the
    // baseline's alike.
    const CodeFormKept processor;
    for (bool wide : {true, false}) {
        __glWideStores = wide && processor.wide;
        for (size_t c = 0; c < sizeof(cases) / sizeof(cases[0]); c++) {
            __glMatrix a, inv;
            std::memcpy(a.matrix, cases[c].m, sizeof(a.matrix));
            __glInvertMatrix(gc, &a, &inv);
            for (int i = 0; i < 16; i++) {
                GLuint bits;
                std::memcpy(&bits, &inv.matrix[i], sizeof bits);
                EXPECT_EQ(bits, cases[c].inverse[i])
                    << "case " << c << ", element " << i << (__glWideStores ? ", AVX2 code" : ", baseline code");
            }
        }
    }
}

// A view turned a quarter about y (its diagonal nearly 0, as glRotatef
// leaves it) with the eye moved back: the translation's row holds tiny
// elements in the columns of that diagonal, greater than it.  The inverse
// undoes the matrix, in both code forms: such a row is never the pivot
// (taken as one, the inverse was lost to rounding, and the normals of a
// shape seen so were turned wrong).
TEST_F(GLMatrix, InverseOfAQuarterTurnUndoesIt)
{
    const GLfloat turns[][16] = {
        // A gallery's view of a ring of balls, a quarter turned.
        {1.68587391e-07f, 0, -0.99999994f, 0, 0, 1, 0, 0, 0.99999994f, 0, 1.68587391e-07f, 0, 2.5288108e-07f,
         -1.1500001f, -12.5f, 1},
        {-5.05762159e-07f, 0, 0.999999881f, 0, 0, 1, 0, 0, -0.999999881f, 0, -5.05762159e-07f, 0, -7.58643239e-07f,
         -1.1500001f, -9.5f, 1},
        // About x, the translation's tiny elements of both signs.
        {1, 0, 0, 0, 0, -4.37113883e-08f, 1, 0, 0, -1, -4.37113883e-08f, 0, 3, -9e-08f, 6e-08f, 1},
    };
    const CodeFormKept processor;
    for (bool wide : {true, false}) {
        __glWideStores = wide && processor.wide;
        for (size_t t = 0; t < sizeof(turns) / sizeof(turns[0]); t++) {
            __glMatrix a, inv;
            std::memcpy(a.matrix, turns[t], sizeof a.matrix);
            __glInvertMatrix(gc, &a, &inv);
            for (int r = 0; r < 4; r++) {
                for (int c = 0; c < 4; c++) {
                    double sum = 0.0;
                    for (int k = 0; k < 4; k++) {
                        sum += double(a.matrix[4 * r + k]) * double(inv.matrix[4 * k + c]);
                    }
                    EXPECT_NEAR(sum, r == c ? 1.0 : 0.0, 1e-5)
                        << "matrix " << t << ", row " << r << ", column " << c << (wide ? ", AVX2 code" : "");
                }
            }
        }
    }
}

// The inverse transpose of an affine modelview: its upper-left 3x3 (what
// normals are turned by) is the inverse of the matrix's linear part alone,
// the same bits whatever translation follows it, and what a whole
// elimination of the linear part with no translation gives; the rest
// undoes the translation.  Two linear parts in turn are each inverted for
// themselves; a singular linear part falls back to the whole matrix's
// elimination.
TEST_F(GLMatrix, AffineInverseTransposeTurnsNormalsTheSameWhereverTheShapeIs)
{
    const auto inverseTranspose = [&] { return *__glInverseTranspose(gc, gc->transform.modelviewTop); };
    const auto expectUndoes = [&](const __glMatrix &it) {
        // p times the matrix times the inverse (the transpose of it) is p.
        const GLfloat *m = modelview();
        const double p[4] = {0.5, -2, 3, 1};
        double q[4], back[4];
        for (int c = 0; c < 4; c++) {
            q[c] = p[0] * m[c] + p[1] * m[4 + c] + p[2] * m[8 + c] + p[3] * m[12 + c];
        }
        for (int c = 0; c < 4; c++) {
            back[c] = q[0] * it.matrix[4 * c] + q[1] * it.matrix[4 * c + 1] + q[2] * it.matrix[4 * c + 2] +
                      q[3] * it.matrix[4 * c + 3];
        }
        for (int c = 0; c < 4; c++) {
            EXPECT_NEAR(back[c], p[c], 2e-3) << c;
        }
    };
    const auto linearPart = [](const __glMatrix &it) {
        std::array<GLfloat, 9> l;
        for (int r = 0; r < 3; r++) {
            for (int c = 0; c < 3; c++) {
                l[3 * r + c] = it.matrix[4 * r + c];
            }
        }
        return l;
    };
    // The camera's turn and a scale: its inverse by the whole elimination.
    const auto camera = [] {
        glLoadIdentity();
        glRotatef(37.0f, 1.0f, 2.0f, 3.0f);
        glScalef(1.5f, 0.75f, 2.0f);
    };
    camera();
    __glMatrix whole;
    __glInvertMatrix(gc, &gc->transform.modelviewTop->matrix, &whole);
    __glMatrix wholeTransposed;
    __glTransposeMatrix(&whole, &wholeTransposed);
    const std::array<GLfloat, 9> expect = linearPart(wholeTransposed);
    EXPECT_EQ(linearPart(inverseTranspose()), expect);
    // Shapes far from the origin: the translation's row would be the whole
    // elimination's first pivot.
    for (const std::array<GLfloat, 3> t :
         {std::array<GLfloat, 3>{1000.0f, -2000.0f, 3000.0f}, {-7.25f, 0.5f, 123.0f}, {0.0f, 0.0f, 0.0f}}) {
        camera();
        glTranslatef(t[0], t[1], t[2]);
        const __glMatrix it = inverseTranspose();
        EXPECT_EQ(linearPart(it), expect) << t[0];
        EXPECT_EQ(it.matrix[12], 0.0f);
        EXPECT_EQ(it.matrix[13], 0.0f);
        EXPECT_EQ(it.matrix[14], 0.0f);
        EXPECT_EQ(it.matrix[15], 1.0f);
        expectUndoes(it);
    }
    // Another linear part in turn with the first.
    for (int k = 0; k < 2; k++) {
        glLoadIdentity();
        glScalef(4.0f, 0.5f, 0.25f);
        glTranslatef(1.0f, 2.0f, 3.0f);
        const __glMatrix it = inverseTranspose();
        EXPECT_EQ(it.matrix[0], 0.25f);
        EXPECT_EQ(it.matrix[5], 2.0f);
        EXPECT_EQ(it.matrix[10], 4.0f);
        EXPECT_EQ(it.matrix[3], -1.0f);
        EXPECT_EQ(it.matrix[7], -2.0f);
        EXPECT_EQ(it.matrix[11], -3.0f);
        camera();
        glTranslatef(10.0f, 20.0f, 30.0f);
        EXPECT_EQ(linearPart(inverseTranspose()), expect);
    }
    // Linear parts in turn that differ in their third row alone (a scale
    // along z after the camera's): each is inverted for itself.
    for (const GLfloat z : {1.0f, 3.0f, 1.0f}) {
        camera();
        glScalef(1.0f, 1.0f, z);
        __glInvertMatrix(gc, &gc->transform.modelviewTop->matrix, &whole);
        __glTransposeMatrix(&whole, &wholeTransposed);
        glTranslatef(5.0f, 6.0f, 7.0f);
        EXPECT_EQ(linearPart(inverseTranspose()), linearPart(wholeTransposed)) << z;
    }
    // Random linear parts, with a translation: the same as the whole
    // elimination of the linear part alone finds (but for zeros' signs),
    // in both code forms.
    const CodeFormKept processor;
    uint32_t seed = 12345u;
    const auto random = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return GLfloat(int32_t(seed >> 8) - (1 << 23)) / GLfloat(1 << 20);
    };
    for (bool wide : {true, false}) {
        __glWideStores = wide && processor.wide;
        for (int n = 0; n < 200; n++) {
            GLfloat e[16] = {};
            for (int r = 0; r < 3; r++) {
                for (int c = 0; c < 3; c++) {
                    e[4 * r + c] = random();
                }
            }
            e[15] = 1.0f;
            glLoadMatrixf(e);
            __glInvertMatrix(gc, &gc->transform.modelviewTop->matrix, &whole);
            __glTransposeMatrix(&whole, &wholeTransposed);
            // Two translations in turn: the second finds the linear part's
            // inverse kept.
            for (int k = 0; k < 2; k++) {
                e[12] = random() * 100.0f;
                e[13] = random();
                e[14] = -random() * 1000.0f;
                glLoadMatrixf(e);
                const __glMatrix it = inverseTranspose();
                ASSERT_EQ(linearPart(it), linearPart(wholeTransposed)) << n << (wide ? " AVX2" : "");
                // The translation's elements: 0 less the translation times
                // each column of the inverse (row c of it), summed in double.
                for (int c = 0; c < 3; c++) {
                    const GLfloat t =
                        GLfloat(0.0 - (double(e[12]) * it.matrix[4 * c] + double(e[13]) * it.matrix[4 * c + 1] +
                                       double(e[14]) * it.matrix[4 * c + 2]));
                    ASSERT_EQ(0, std::memcmp(&t, &it.matrix[4 * c + 3], sizeof t)) << n << " " << k << " " << c;
                }
            }
        }
    }
    // A singular linear part: the whole matrix's elimination, as before.
    glLoadIdentity();
    glTranslatef(5.0f, 6.0f, 7.0f);
    glScalef(0.0f, 1.0f, 1.0f);
    __glInvertMatrix(gc, &gc->transform.modelviewTop->matrix, &whole);
    __glTransposeMatrix(&whole, &wholeTransposed);
    const __glMatrix it = inverseTranspose();
    EXPECT_EQ(0, std::memcmp(it.matrix, wholeTransposed.matrix, sizeof it.matrix));
}

TEST_F(GLMatrix, Viewport)
{
    glViewport(10, 20, 100, 50);
    const __glViewport &vp = gc->state.viewport;
    EXPECT_EQ(vp.xScale, 50.0f);
    EXPECT_EQ(vp.xCenter, 60.0f);
    EXPECT_EQ(vp.yScale, 25.0f);
    EXPECT_EQ(vp.yCenter, 45.0f);
    EXPECT_TRUE(gc->dirty->word[6] & 0x10);

    glViewport(0, 0, 4000, 100);
    EXPECT_EQ(vp.width, 2048);
    glViewport(0, 0, -1, 10);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_VALUE));
    EXPECT_EQ(vp.width, 2048);

    // The window bias moves the centres.
    gc->xOffset = 7;
    gc->yOffset = 3;
    glViewport(0, 0, 10, 10);
    EXPECT_EQ(vp.xCenter, 12.0f);
    EXPECT_EQ(vp.yCenter, 8.0f);
}

TEST_F(GLMatrix, DepthRange)
{
    const double half = 0xFFFFF708u * 0.5;
    const __glViewport &vp = gc->state.viewport;
    EXPECT_EQ(vp.zScale, GLfloat(half));
    glDepthRange(-1, 2);
    EXPECT_EQ(vp.zNear, 0.0);
    EXPECT_EQ(vp.zFar, 1.0);
    glDepthRange(1, 0);
    EXPECT_EQ(vp.zScale, GLfloat(-half));
    EXPECT_EQ(vp.zCenter, GLfloat(half));
    EXPECT_TRUE(gc->dirty->word[6] & 0x1);
}

TEST_F(GLMatrix, ScissorAndClipBox)
{
    struct Case {
        const char *name;
        GLboolean enabled;
        GLint x, y, w, h;
        GLint x0, y0, x1, y1;
    };
    // Drawable 300 x 200, window bias (5, 6).
    const Case cases[] = {
        {"disabled: whole drawable", GL_FALSE, 10, 10, 5, 5, 5, 6, 305, 206},
        {"inside", GL_TRUE, 10, 20, 30, 40, 15, 26, 45, 66},
        {"width 0", GL_TRUE, 10, 20, 0, 40, 5, 6, 5, 6},
        {"wholly left", GL_TRUE, -50, 0, 10, 10, 5, 6, 5, 6},
        {"beyond the top", GL_TRUE, 0, 200, 10, 10, 5, 6, 5, 6},
        {"larger than the drawable", GL_TRUE, -10, -10, 1000, 1000, 5, 6, 305, 206},
    };
    gc->xOffset = 5;
    gc->yOffset = 6;
    for (const Case &c : cases) {
        gc->state.enables.scissorTest = c.enabled;
        glScissor(c.x, c.y, c.w, c.h);
        EXPECT_EQ(gc->clipBox.x0, c.x0) << c.name;
        EXPECT_EQ(gc->clipBox.y0, c.y0) << c.name;
        EXPECT_EQ(gc->clipBox.x1, c.x1) << c.name;
        EXPECT_EQ(gc->clipBox.y1, c.y1) << c.name;
    }
    glScissor(0, 0, 5, -1);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_VALUE));
    EXPECT_EQ(gc->state.scissor.width, 1000);
}

TEST_F(GLMatrix, ClipPlaneIsStoredInEyeCoordinates)
{
    glTranslatef(5, 0, 0);
    const GLdouble eq[4] = {1, 0, 0, 0};
    glClipPlane(GL_CLIP_PLANE0, eq);
    const __glCoord &e = gc->state.transform.eyeClipPlanes[0];
    EXPECT_EQ(e.x, 1.0f);
    EXPECT_EQ(e.y, 0.0f);
    EXPECT_EQ(e.z, 0.0f);
    EXPECT_EQ(e.w, -5.0f);
    EXPECT_EQ(gc->state.transform.clipPlanes[0][3], -5.0);
    EXPECT_TRUE(gc->dirty->word[5] & 0x1);

    // Later modelview changes do not move it.
    glLoadIdentity();
    EXPECT_EQ(e.w, -5.0f);

    glClipPlane(GL_CLIP_PLANE0 + 6, eq);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_ENUM));
}

// The values the vertex front end stores, read back through the queries an
// application uses.
TEST_F(GLMatrix, ValuesReadBackThroughTheQueries)
{
    glRotatef(90.0f, 0.0f, 0.0f, 1.0f);
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    EXPECT_EQ(m[0], -4.3711388e-08f);
    EXPECT_EQ(m[1], 1.0f);
    EXPECT_EQ(m[4], -1.0f);

    glLoadIdentity();
    glTranslatef(5.0f, 0.0f, 0.0f);
    const GLdouble eq[4] = {1, 0, 0, 0};
    glClipPlane(GL_CLIP_PLANE0, eq);
    GLdouble back[4] = {9, 9, 9, 9};
    glGetClipPlane(GL_CLIP_PLANE0, back);
    EXPECT_EQ(back[0], 1.0);
    EXPECT_EQ(back[1], 0.0);
    EXPECT_EQ(back[2], 0.0);
    EXPECT_EQ(back[3], -5.0);

    glColor3ub(255, 0, 128);
    GLfloat c[4];
    glGetFloatv(GL_CURRENT_COLOR, c);
    EXPECT_EQ(c[0], 1.0f);
    EXPECT_EQ(c[1], 0.0f);
    EXPECT_EQ(c[2], 0.50196081f);
    EXPECT_EQ(c[3], 1.0f);

    glTexCoord1i(3);
    GLfloat t[4];
    glGetFloatv(GL_CURRENT_TEXTURE_COORDS, t);
    EXPECT_EQ(t[0], 3.0f);
    EXPECT_EQ(t[1], 0.0f);
    EXPECT_EQ(t[2], 0.0f);
    EXPECT_EQ(t[3], 1.0f);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
