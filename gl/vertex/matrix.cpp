// Matrix arithmetic, the transform procs and the three matrix stacks with
// the GL matrix commands.
//
// Matrices are kept in single precision; every product and sum is formed in
// double precision and rounded once when it is stored.  The current
// modelview entry keeps its inverse transpose and its product with the
// current projection (`mvp`); sequence numbers tell when that product was
// made with a projection that is no longer current.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "glcontext.h"
#include "vertexdone.h"
#include "xform.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// ---------------------------------------------------------------------------
// Transform procs (xform.h).

} // namespace

namespace xform {

#if defined(__SSE2__)
void xf2General(__glCoord *res, const GLfloat *v, const __glMatrix *mm)
{
    apply<2, false>(res, v, mm);
}

void xf3General(__glCoord *res, const GLfloat *v, const __glMatrix *mm)
{
    apply<3, false>(res, v, mm);
}

void xf4General(__glCoord *res, const GLfloat *v, const __glMatrix *mm)
{
    apply<4, false>(res, v, mm);
}

// Affine matrices: last column (0, 0, 0, 1), so the w sum is not kept (its
// lane is formed and dropped).
void xf2Affine(__glCoord *res, const GLfloat *v, const __glMatrix *mm)
{
    apply<2, true>(res, v, mm);
}

void xf3Affine(__glCoord *res, const GLfloat *v, const __glMatrix *mm)
{
    apply<3, true>(res, v, mm);
}

void xf4Affine(__glCoord *res, const GLfloat *v, const __glMatrix *mm)
{
    apply<4, true>(res, v, mm);
}
#else

void xf2General(__glCoord *res, const GLfloat *v, const __glMatrix *mm)
{
    const GLfloat *m = mm->matrix;
    double x = v[0], y = v[1];
    GLfloat r0 = GLfloat(x * m[0] + y * m[4] + m[12]);
    GLfloat r1 = GLfloat(x * m[1] + y * m[5] + m[13]);
    GLfloat r2 = GLfloat(x * m[2] + y * m[6] + m[14]);
    GLfloat r3 = GLfloat(x * m[3] + y * m[7] + m[15]);
    res->x = r0;
    res->y = r1;
    res->z = r2;
    res->w = r3;
}

void xf3General(__glCoord *res, const GLfloat *v, const __glMatrix *mm)
{
    const GLfloat *m = mm->matrix;
    double x = v[0], y = v[1], z = v[2];
    GLfloat r0 = GLfloat(x * m[0] + y * m[4] + z * m[8] + m[12]);
    GLfloat r1 = GLfloat(x * m[1] + y * m[5] + z * m[9] + m[13]);
    GLfloat r2 = GLfloat(x * m[2] + y * m[6] + z * m[10] + m[14]);
    GLfloat r3 = GLfloat(x * m[3] + y * m[7] + z * m[11] + m[15]);
    res->x = r0;
    res->y = r1;
    res->z = r2;
    res->w = r3;
}

void xf4General(__glCoord *res, const GLfloat *v, const __glMatrix *mm)
{
    if (v[3] == 1.0f) {
        xf3General(res, v, mm);
        return;
    }
    const GLfloat *m = mm->matrix;
    double x = v[0], y = v[1], z = v[2], w = v[3];
    GLfloat r0 = GLfloat(x * m[0] + y * m[4] + z * m[8] + w * m[12]);
    GLfloat r1 = GLfloat(x * m[1] + y * m[5] + z * m[9] + w * m[13]);
    GLfloat r2 = GLfloat(x * m[2] + y * m[6] + z * m[10] + w * m[14]);
    GLfloat r3 = GLfloat(x * m[3] + y * m[7] + z * m[11] + w * m[15]);
    res->x = r0;
    res->y = r1;
    res->z = r2;
    res->w = r3;
}

// Affine matrices: last column (0, 0, 0, 1), so the w sum is not formed.
void xf2Affine(__glCoord *res, const GLfloat *v, const __glMatrix *mm)
{
    const GLfloat *m = mm->matrix;
    double x = v[0], y = v[1];
    GLfloat r0 = GLfloat(x * m[0] + y * m[4] + m[12]);
    GLfloat r1 = GLfloat(x * m[1] + y * m[5] + m[13]);
    GLfloat r2 = GLfloat(x * m[2] + y * m[6] + m[14]);
    res->x = r0;
    res->y = r1;
    res->z = r2;
    res->w = 1.0f;
}

void xf3Affine(__glCoord *res, const GLfloat *v, const __glMatrix *mm)
{
    const GLfloat *m = mm->matrix;
    double x = v[0], y = v[1], z = v[2];
    GLfloat r0 = GLfloat(x * m[0] + y * m[4] + z * m[8] + m[12]);
    GLfloat r1 = GLfloat(x * m[1] + y * m[5] + z * m[9] + m[13]);
    GLfloat r2 = GLfloat(x * m[2] + y * m[6] + z * m[10] + m[14]);
    res->x = r0;
    res->y = r1;
    res->z = r2;
    res->w = 1.0f;
}

void xf4Affine(__glCoord *res, const GLfloat *v, const __glMatrix *mm)
{
    GLfloat w = v[3];
    if (w == 1.0f) {
        xf3Affine(res, v, mm);
        return;
    }
    const GLfloat *m = mm->matrix;
    double x = v[0], y = v[1], z = v[2], dw = w;
    GLfloat r0 = GLfloat(x * m[0] + y * m[4] + z * m[8] + dw * m[12]);
    GLfloat r1 = GLfloat(x * m[1] + y * m[5] + z * m[9] + dw * m[13]);
    GLfloat r2 = GLfloat(x * m[2] + y * m[6] + z * m[10] + dw * m[14]);
    res->x = r0;
    res->y = r1;
    res->z = r2;
    res->w = w;
}

#endif

} // namespace xform

namespace {

using xform::xf2Affine;
using xform::xf2General;
using xform::xf3Affine;
using xform::xf3General;
using xform::xf4Affine;
using xform::xf4General;

inline void pick(__glRenderContext *gc, __glMatrix *m)
{
    gc->procs.pickMatrixProcs(gc, m);
}

// Which stack the matrix commands change: 0 modelview, 1 projection, 2 texture.
inline int modeIndex(const __glRenderContext *gc)
{
    switch (gc->state.transform.matrixMode) {
    case GL_PROJECTION: return 1;
    case GL_TEXTURE: return 2;
    default: return 0;
    }
}

// Dirty-state word of each stack.
const int dirtyWord[3] = {__GL_DIRTY_MODELVIEW, __GL_DIRTY_PROJECTION, __GL_DIRTY_TEXTURE_MATRIX};

__glTransform *currentEntry(__glRenderContext *gc, int mode)
{
    __glTransformState &ts = gc->transform;
    return mode == 0 ? ts.modelviewTop : mode == 1 ? ts.projectionTop : ts.textureTop;
}

// Brings the current modelview entry's product up to date with the current
// projection.
void updateMvp(__glRenderContext *gc)
{
    __glTransformState &ts = gc->transform;
    __glTransform *mv = ts.modelviewTop;
    mv->sequence = ts.projectionTop->sequence;
    __glMultMatrix(&mv->matrix, &ts.projectionTop->matrix, &mv->mvp);
    pick(gc, &mv->mvp);
}

void renumber(__glRenderContext *gc)
{
    __glTransformState &ts = gc->transform;
    for (__glTransform &t : ts.modelviewStack) {
        t.sequence = 0;
    }
    for (int i = 0; i < __GL_MAX_PROJECTION_STACK_DEPTH; i++) {
        ts.projectionStack[i].sequence = GLuint(i + 1);
    }
    ts.projectionSequence = __GL_MAX_PROJECTION_STACK_DEPTH + 1;
}

// The derived values after the current matrix of `mode` got new elements.
void matrixChanged(__glRenderContext *gc, int mode, bool identity = false)
{
    __glTransformState &ts = gc->transform;
    if (mode == 0) {
        __glTransform *mv = ts.modelviewTop;
        if (identity) {
            __glMakeIdentity(&mv->inverseTranspose);
            pick(gc, &mv->inverseTranspose);
            mv->inverseStale = GL_FALSE;
        } else {
            // Inverted when normals, lights or planes first need it.
            mv->inverseStale = GL_TRUE;
        }
        pick(gc, &mv->matrix);
        updateMvp(gc);
    } else if (mode == 1) {
        pick(gc, &ts.projectionTop->matrix);
        if (++ts.projectionSequence != 0) {
            ts.projectionTop->sequence = ts.projectionSequence;
        } else {
            renumber(gc);
        }
        updateMvp(gc);
    } else {
        pick(gc, &ts.textureTop->matrix);
    }
}

void traceMatrixBlock(const char *tail, const double *v)
{
    __glTrace("{   GLdouble tmp_mat[16];\n");
    for (int k = 0; k < 16; k++) {
        __glTrace((k & 1) ? "    tmp_mat[%d] = %lf;\n" : "    tmp_mat[%d] = %lf;", k, v[k]);
    }
    __glTrace("%s", tail);
}

const char *const loadMatrixTail[3] = {"glLoadMatrixd(tmp_mat); /* ModelView */ }\n",
                                       "glLoadMatrixd(tmp_mat); /* Projection */ }\n",
                                       "glLoadMatrixd(tmp_mat); /* Texture */ }\n"};
const char *const multMatrixTail[3] = {"glMultMatrixd(tmp_mat); /* ModelView */ }\n",
                                       "glMultMatrixd(tmp_mat); /* Projection */ }\n",
                                       "glMultMatrixd(tmp_mat); /* Texture */ }\n"};

void loadMatrix(__glRenderContext *gc, const __glMatrix *m, const double *shown)
{
    int mode = modeIndex(gc);
    if (__gl_flg_debug) {
        traceMatrixBlock(loadMatrixTail[mode], shown);
    }
    __GL_MARK_DIRTY(gc, dirtyWord[mode], __GL_DIRTY_LOAD_MATRIX);
    __glDoLoadMatrix(gc, m);
}

void multMatrix(__glRenderContext *gc, const __glMatrix *m, const double *shown)
{
    int mode = modeIndex(gc);
    if (__gl_flg_debug) {
        traceMatrixBlock(multMatrixTail[mode], shown);
    }
    __GL_MARK_DIRTY(gc, dirtyWord[mode], __GL_DIRTY_MULT_MATRIX);
    __glDoMultMatrix(gc, m);
}

void rotate(__glRenderContext *gc, GLfloat angle, GLfloat x, GLfloat y, GLfloat z)
{
    static const char *const text[3] = {"glRotated(%lf, %lf, %lf, %lf);  /* ModelView */\n",
                                        "glRotated(%lf, %lf, %lf, %lf);  /* Projection */\n",
                                        "glRotated(%lf, %lf, %lf, %lf); /* Texture */\n"};
    int mode = modeIndex(gc);
    __glTrace(text[mode], double(angle), double(x), double(y), double(z));
    __GL_MARK_DIRTY(gc, dirtyWord[mode], __GL_DIRTY_ROTATE);
    __glDoRotate(gc, angle, x, y, z);
}

// A row of a's product with b, a's row `a` (four floats), to `result`
// (which may be b's row): the row __glMultMatrix makes, whose two code
// forms each form a row from a's row and b alone, with the same products
// and sums in the same order (each element x times row 0 plus y times row
// 1, plus z times row 2, plus w times row 3, in double, rounded once).
// With SSE2 the elements two by two in the lanes of registers, and in the
// code for AVX2 (__glWideStores) four by four: the same operations on the
// same values.
#if defined(__x86_64__)
[[__GL_WIDE_CODE]] void multRowWide(const GLfloat *a, const GLfloat *b, GLfloat *result)
{
    const __m256d b0 = _mm256_cvtps_pd(_mm_loadu_ps(b)), b1 = _mm256_cvtps_pd(_mm_loadu_ps(b + 4)),
                  b2 = _mm256_cvtps_pd(_mm_loadu_ps(b + 8)), b3 = _mm256_cvtps_pd(_mm_loadu_ps(b + 12));
    __m256d sum =
        _mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(double(a[0])), b0), _mm256_mul_pd(_mm256_set1_pd(double(a[1])), b1));
    sum = _mm256_add_pd(sum, _mm256_mul_pd(_mm256_set1_pd(double(a[2])), b2));
    sum = _mm256_add_pd(sum, _mm256_mul_pd(_mm256_set1_pd(double(a[3])), b3));
    _mm_storeu_ps(result, _mm256_cvtpd_ps(sum));
}
#endif

void multRow(const GLfloat *a, const GLfloat *b, GLfloat *result)
{
#if defined(__x86_64__)
    if (__glWideStores) {
        multRowWide(a, b, result);
        return;
    }
#endif
#if defined(__SSE2__)
    __m128d lo[4], hi[4];
    for (int k = 0; k < 4; k++) {
        const __m128 row = _mm_loadu_ps(b + 4 * k);
        lo[k] = _mm_cvtps_pd(row);
        hi[k] = _mm_cvtps_pd(_mm_movehl_ps(row, row));
    }
    const __m128d a0 = _mm_set1_pd(double(a[0])), a1 = _mm_set1_pd(double(a[1])), a2 = _mm_set1_pd(double(a[2])),
                  a3 = _mm_set1_pd(double(a[3]));
    __m128d sumLo = _mm_add_pd(_mm_mul_pd(a0, lo[0]), _mm_mul_pd(a1, lo[1]));
    __m128d sumHi = _mm_add_pd(_mm_mul_pd(a0, hi[0]), _mm_mul_pd(a1, hi[1]));
    sumLo = _mm_add_pd(sumLo, _mm_mul_pd(a2, lo[2]));
    sumHi = _mm_add_pd(sumHi, _mm_mul_pd(a2, hi[2]));
    sumLo = _mm_add_pd(sumLo, _mm_mul_pd(a3, lo[3]));
    sumHi = _mm_add_pd(sumHi, _mm_mul_pd(a3, hi[3]));
    _mm_storeu_ps(result, _mm_movelh_ps(_mm_cvtpd_ps(sumLo), _mm_cvtpd_ps(sumHi)));
#else
    const double a0 = a[0], a1 = a[1], a2 = a[2], a3 = a[3];
    GLfloat r[4];
    for (int c = 0; c < 4; c++) {
        r[c] = GLfloat(a0 * b[c] + a1 * b[4 + c] + a2 * b[8 + c] + a3 * b[12 + c]);
    }
    std::memcpy(result, r, sizeof r);
#endif
}

// Whether a translation's product with m (the translation first) leaves
// m's first three rows as they are, bit for bit: each element there is
// the element itself (times 1) plus three zeros (0 times the elements of
// the other rows), which is the element where all of m is finite (else a
// NaN may come in), but for a -0 plus a +0, which is +0.  So: true where
// every element is finite and none of the first three rows is -0.
bool translationKeepsFirstRows(const GLfloat *m)
{
#if defined(__SSE2__)
    const __m128i exponent = _mm_set1_epi32(0x7F800000), negativeZero = _mm_set1_epi32(int(0x80000000u));
    __m128i bad = _mm_setzero_si128();
    for (int r = 0; r < 4; r++) {
        const __m128i row = _mm_loadu_si128(reinterpret_cast<const __m128i *>(m + 4 * r));
        bad = _mm_or_si128(bad, _mm_cmpeq_epi32(_mm_and_si128(row, exponent), exponent));
        if (r < 3) {
            bad = _mm_or_si128(bad, _mm_cmpeq_epi32(row, negativeZero));
        }
    }
    return _mm_movemask_epi8(bad) == 0;
#else
    for (int k = 0; k < 16; k++) {
        if (!std::isfinite(m[k]) || (k < 12 && m[k] == 0.0f && std::signbit(m[k]))) {
            return false;
        }
    }
    return true;
#endif
}

// __glDoMultMatrix by the translation (x, y, z) for the modelview, which
// drawing many shapes one after another does between a push and a pop:
// the same product, and the same derived values.  Where the translation
// leaves the first three rows as they are (translationKeepsFirstRows),
// only the last row is made; and as each row of the modelview-projection
// product is made from the modelview's row and the projection alone, where
// that product was made with the current projection only its last row is
// made again.
void translateModelview(__glRenderContext *gc, GLfloat x, GLfloat y, GLfloat z)
{
    __glTransformState &ts = gc->transform;
    __glTransform *mv = ts.modelviewTop;
    GLfloat *m = mv->matrix.matrix;
    if (!translationKeepsFirstRows(m)) {
        __glMatrix t;
        __glMakeIdentity(&t);
        t.matrix[12] = x;
        t.matrix[13] = y;
        t.matrix[14] = z;
        __glMultMatrix(&t, &mv->matrix, &mv->matrix);
        matrixChanged(gc, 0);
        return;
    }
    const GLfloat row[4] = {x, y, z, 1.0f};
    multRow(row, m, m + 12);
    // matrixChanged's steps, with updateMvp's product made for the last
    // row only where the rest of it stands.
    mv->inverseStale = GL_TRUE;
    pick(gc, &mv->matrix);
    if (mv->sequence != ts.projectionTop->sequence) {
        updateMvp(gc);
        return;
    }
    multRow(m + 12, ts.projectionTop->matrix.matrix, mv->mvp.matrix + 12);
    pick(gc, &mv->mvp);
}

void translate(__glRenderContext *gc, GLfloat x, GLfloat y, GLfloat z)
{
    static const char *const text[3] = {"glTranslated(%lf, %lf, %lf);  /* ModelView */\n",
                                        "glTranslated(%lf, %lf, %lf);  /* Projection */\n",
                                        "glTranslated(%lf, %lf, %lf);  /* Texture */\n"};
    int mode = modeIndex(gc);
    __glTrace(text[mode], double(x), double(y), double(z));
    __GL_MARK_DIRTY(gc, dirtyWord[mode], __GL_DIRTY_TRANSLATE);
    if (mode == 0) {
        translateModelview(gc, x, y, z);
        return;
    }
    __glMatrix t;
    __glMakeIdentity(&t);
    t.matrix[12] = x;
    t.matrix[13] = y;
    t.matrix[14] = z;
    __glDoMultMatrix(gc, &t);
}

void scale(__glRenderContext *gc, GLfloat x, GLfloat y, GLfloat z)
{
    static const char *const text[3] = {"glScaled(%lf, %lf, %lf); /* ModelView */\n",
                                        "glScaled(%lf, %lf, %lf); /* Projection */\n",
                                        "glScaled(%lf, %lf, %lf);  /* Texture */\n"};
    int mode = modeIndex(gc);
    __glTrace(text[mode], double(x), double(y), double(z));
    __GL_MARK_DIRTY(gc, dirtyWord[mode], __GL_DIRTY_SCALE);
    __glMatrix s;
    __glMakeIdentity(&s);
    s.matrix[0] = x;
    s.matrix[5] = y;
    s.matrix[10] = z;
    __glDoMultMatrix(gc, &s);
}

#if defined(__SSE2__)
// N rows of the identity (lanes past N 0).
template <int N>
[[gnu::always_inline]] inline void unitRows(__m128 *d)
{
    for (int r = 0; r < N; r++) {
        alignas(16) GLfloat unit[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        unit[r] = 1.0f;
        d[r] = _mm_load_ps(unit);
    }
}

// Step i's pivot among the N rows of t (the elimination's below): column i
// of each row in `column`, for the pivot and the factors; the row from i
// on whose element is the greatest in magnitude (the first of equals)
// swapped into row i, d's rows and the column's values with it.  (Were a
// row taken only for beating the diagonal element, a turned view whose
// diagonal is nearly 0 would take a translation's tiny element as the
// pivot, and the inverse would be lost to rounding.)
template <int N>
[[gnu::always_inline]] inline void pivotRows(__m128 *t, __m128 *d, int i, GLfloat *column)
{
    for (int r = 0; r < N; r++) {
        alignas(16) GLfloat row[4];
        _mm_store_ps(row, t[r]);
        column[r] = row[i];
    }
    int p = i;
    for (int j = i + 1; j < N; j++) {
        if (std::fabs(column[j]) > std::fabs(column[p])) {
            p = j;
        }
    }
    if (p != i) {
        std::swap(t[i], t[p]);
        std::swap(d[i], d[p]);
        std::swap(column[i], column[p]);
    }
}

// __glInvertMatrix's elimination (below) on the N rows of t, the same steps
// applied to d's, with SSE2: the four lanes of a row divided side by side,
// their differences formed two by two.  False at a zero pivot, which stops
// it with the rows partly reduced.
template <int N>
[[gnu::always_inline]] inline bool eliminateLanes(__m128 *t, __m128 *d)
{
    alignas(16) GLfloat column[4];
    for (int i = 0; i < N; i++) {
        pivotRows<N>(t, d, i, column);
        const GLfloat pivot = column[i];
        if (pivot == 0.0f) {
            return false;
        }
        const __m128 divisor = _mm_set1_ps(pivot);
        t[i] = _mm_div_ps(t[i], divisor);
        d[i] = _mm_div_ps(d[i], divisor);
        const __m128d tLo = _mm_cvtps_pd(t[i]), tHi = _mm_cvtps_pd(_mm_movehl_ps(t[i], t[i]));
        const __m128d dLo = _mm_cvtps_pd(d[i]), dHi = _mm_cvtps_pd(_mm_movehl_ps(d[i], d[i]));
        for (int r = 0; r < N; r++) {
            if (r == i) {
                continue;
            }
            const __m128d f = _mm_set1_pd(double(column[r]));
            const auto less = [&](__m128 row, __m128d lo, __m128d hi) {
                const __m128d a = _mm_sub_pd(_mm_cvtps_pd(row), _mm_mul_pd(lo, f));
                const __m128d b = _mm_sub_pd(_mm_cvtps_pd(_mm_movehl_ps(row, row)), _mm_mul_pd(hi, f));
                return _mm_movelh_ps(_mm_cvtpd_ps(a), _mm_cvtpd_ps(b));
            };
            t[r] = less(t[r], tLo, tHi);
            d[r] = less(d[r], dLo, dHi);
        }
    }
    return true;
}
#endif

#if !defined(__SSE2__)
// __glInvertMatrix's elimination (below) on the N x N elements from m
// (rows 4 floats apart) into d, one element at a time: false at a zero
// pivot, which stops it with d's rows partly reduced.
template <int N>
bool eliminateElements(const GLfloat *m, GLfloat (*d)[N])
{
    GLfloat t[N][N];
    for (int r = 0; r < N; r++) {
        for (int c = 0; c < N; c++) {
            t[r][c] = m[4 * r + c];
            d[r][c] = r == c ? 1.0f : 0.0f;
        }
    }
    for (int i = 0; i < N; i++) {
        int p = i;
        for (int j = i + 1; j < N; j++) {
            if (std::fabs(t[j][i]) > std::fabs(t[p][i])) {
                p = j;
            }
        }
        if (p != i) {
            for (int k = 0; k < N; k++) {
                std::swap(t[i][k], t[p][k]);
                std::swap(d[i][k], d[p][k]);
            }
        }
        const GLfloat pivot = t[i][i];
        if (pivot == 0.0f) {
            return false;
        }
        for (int k = 0; k < N; k++) {
            t[i][k] = t[i][k] / pivot;
            d[i][k] = d[i][k] / pivot;
        }
        for (int r = 0; r < N; r++) {
            if (r == i) {
                continue;
            }
            const double f = t[r][i];
            for (int k = 0; k < N; k++) {
                t[r][k] = GLfloat(t[r][k] - t[i][k] * f);
                d[r][k] = GLfloat(d[r][k] - d[i][k] * f);
            }
        }
    }
    return true;
}
#endif

} // namespace

extern "C" {

// ---------------------------------------------------------------------------
// Matrix and vector operations.

void __glGenericPickMatrixProcs(__glRenderContext *, __glMatrix *m)
{
    const GLfloat *e = m->matrix;
    if (double(e[3]) == 0.0 && double(e[7]) == 0.0 && double(e[11]) == 0.0 && double(e[15]) == 1.0) {
        m->xf2 = xf2Affine;
        m->xf3 = xf3Affine;
        m->xf4 = xf4Affine;
    } else {
        m->xf2 = xf2General;
        m->xf3 = xf3General;
        m->xf4 = xf4General;
    }
}

void __glCopyMatrix(const __glMatrix *src, __glMatrix *dst)
{
    for (int i = 0; i < 16; i++) {
        dst->matrix[i] = src->matrix[i];
    }
}

void __glMakeIdentity(__glMatrix *m)
{
    for (int i = 0; i < 16; i++) {
        m->matrix[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    }
}

#if defined(__x86_64__)
// __glMultMatrix in the code for AVX2 (__glWideStores): the four elements
// of a row of the result summed side by side in one register, the same
// products and sums in the same order.
[[__GL_WIDE_CODE]] static void multMatrixWide(const __glMatrix *a, const __glMatrix *b, __glMatrix *result)
{
    const __m256d b0 = _mm256_cvtps_pd(_mm_loadu_ps(b->matrix)), b1 = _mm256_cvtps_pd(_mm_loadu_ps(b->matrix + 4)),
                  b2 = _mm256_cvtps_pd(_mm_loadu_ps(b->matrix + 8)), b3 = _mm256_cvtps_pd(_mm_loadu_ps(b->matrix + 12));
    for (int r = 0; r < 4; r++) {
        const __m256d ar = _mm256_cvtps_pd(_mm_loadu_ps(a->matrix + 4 * r));
        __m256d sum = _mm256_add_pd(_mm256_mul_pd(_mm256_permute4x64_pd(ar, 0x00), b0),
                                    _mm256_mul_pd(_mm256_permute4x64_pd(ar, 0x55), b1));
        sum = _mm256_add_pd(sum, _mm256_mul_pd(_mm256_permute4x64_pd(ar, 0xAA), b2));
        sum = _mm256_add_pd(sum, _mm256_mul_pd(_mm256_permute4x64_pd(ar, 0xFF), b3));
        _mm_storeu_ps(result->matrix + 4 * r, _mm256_cvtpd_ps(sum));
    }
}
#endif

void __glMultMatrix(const __glMatrix *a, const __glMatrix *b, __glMatrix *result)
{
#if defined(__x86_64__)
    if (__glWideStores) {
        multMatrixWide(a, b, result);
        return;
    }
#endif
    GLfloat bm[16];
    for (int i = 0; i < 16; i++) {
        bm[i] = b->matrix[i];
    }
    for (int r = 0; r < 4; r++) {
        double a0 = a->matrix[4 * r], a1 = a->matrix[4 * r + 1], a2 = a->matrix[4 * r + 2], a3 = a->matrix[4 * r + 3];
        for (int c = 0; c < 4; c++) {
            result->matrix[4 * r + c] = GLfloat(a0 * bm[c] + a1 * bm[4 + c] + a2 * bm[8 + c] + a3 * bm[12 + c]);
        }
    }
}

namespace {

// The inverse of the upper-left 3x3 of m (its first three rows' first three
// elements) by __glInvertMatrix's elimination and roundings, on three rows
// instead of four; false where a pivot is 0 (d is then not the inverse).
// With SSE2 (in both code forms) a row's three elements in the lanes of a
// register, as __glInvertMatrix's baseline has its four: the same
// operations on the same values.
bool invertLinear(const GLfloat *m, GLfloat d[3][3])
{
#if defined(__SSE2__)
    __m128 t[3], e[3];
    for (int r = 0; r < 3; r++) {
        t[r] = _mm_setr_ps(m[4 * r], m[4 * r + 1], m[4 * r + 2], 0.0f);
    }
    unitRows<3>(e);
    if (!eliminateLanes<3>(t, e)) {
        return false;
    }
    for (int r = 0; r < 3; r++) {
        alignas(16) GLfloat row[4];
        _mm_store_ps(row, e[r]);
        d[r][0] = row[0];
        d[r][1] = row[1];
        d[r][2] = row[2];
    }
    return true;
#else
    return eliminateElements<3>(m, d);
#endif
}

// Whether the first 12 floats at a and b are the same bits.
inline bool sameTwelve(const GLfloat *a, const GLfloat *b)
{
#if defined(__SSE2__)
    const auto differ = [&](int k) {
        return _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(a + k)),
                             _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + k)));
    };
    const __m128i d = _mm_or_si128(_mm_or_si128(differ(0), differ(4)), differ(8));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(d, _mm_setzero_si128())) == 0xFFFF;
#else
    return std::memcmp(a, b, 12 * sizeof(GLfloat)) == 0;
#endif
}

// The inverse transpose of an affine m (last column 0, 0, 0, 1), a
// translation t after a linear part A, written to `it`: A's inverse, and
// -t times it (each element's sum in double, rounded once).  A's inverse
// depends on A alone, so entries that differ only in t share it: the last
// one made is kept in the context.  False where A is singular (a pivot
// is 0).
bool inverseTransposeAffine(__glRenderContext *gc, const GLfloat *m, GLfloat *it)
{
    __glTransformState::LinearInverse &li = gc->transform.linearInverse;
    if (!li.held || !sameTwelve(li.key, m)) {
        li.held = GL_FALSE;
        if (!invertLinear(m, li.inverse)) {
            return false;
        }
        std::memcpy(li.key, m, sizeof li.key);
        // Column c of the inverse as row c (the translation's element
        // made below), and the inverse's rows in double.
        for (int c = 0; c < 3; c++) {
            for (int r = 0; r < 3; r++) {
                li.rows[4 * c + r] = li.inverse[r][c];
                li.wide[c][r] = li.inverse[c][r];
            }
            li.rows[4 * c + 3] = 0.0f;
            li.wide[c][3] = 0.0;
        }
        li.held = GL_TRUE;
    }
    // Column c of the inverse as row c: the linear part's, then (0 less the
    // sum: a zero translation gives +0, as the elimination of the whole
    // matrix does) the translation's.  With SSE2 the three sums side by
    // side in the lanes of registers: the same operations on the same
    // values.
    std::memcpy(it, li.rows, sizeof li.rows);
#if defined(__SSE2__)
    const __m128d tx = _mm_set1_pd(double(m[12])), ty = _mm_set1_pd(double(m[13])), tz = _mm_set1_pd(double(m[14]));
    __m128d lo = _mm_add_pd(_mm_mul_pd(tx, _mm_loadu_pd(li.wide[0])), _mm_mul_pd(ty, _mm_loadu_pd(li.wide[1])));
    __m128d hi = _mm_add_pd(_mm_mul_pd(tx, _mm_loadu_pd(li.wide[0] + 2)), _mm_mul_pd(ty, _mm_loadu_pd(li.wide[1] + 2)));
    lo = _mm_sub_pd(_mm_setzero_pd(), _mm_add_pd(lo, _mm_mul_pd(tz, _mm_loadu_pd(li.wide[2]))));
    hi = _mm_sub_pd(_mm_setzero_pd(), _mm_add_pd(hi, _mm_mul_pd(tz, _mm_loadu_pd(li.wide[2] + 2))));
    alignas(16) GLfloat t[4];
    _mm_store_ps(t, _mm_movelh_ps(_mm_cvtpd_ps(lo), _mm_cvtpd_ps(hi)));
    it[3] = t[0];
    it[7] = t[1];
    it[11] = t[2];
#else
    const double tx = m[12], ty = m[13], tz = m[14];
    for (int c = 0; c < 3; c++) {
        it[4 * c + 3] = GLfloat(0.0 - (tx * li.wide[0][c] + ty * li.wide[1][c] + tz * li.wide[2][c]));
    }
#endif
    it[12] = it[13] = it[14] = 0.0f;
    it[15] = 1.0f;
    return true;
}

} // namespace

void __glUpdateInverseTranspose(__glRenderContext *gc, __glTransform *mv)
{
    const GLfloat *m = mv->matrix.matrix;
    // An affine entry's from its linear part's inverse (whose rounding does
    // not depend on the translation); any other, or a singular linear
    // part, by the elimination of the whole matrix.
    const bool affine = m[3] == 0.0f && m[7] == 0.0f && m[11] == 0.0f && m[15] == 1.0f;
    if (!affine || !inverseTransposeAffine(gc, m, mv->inverseTranspose.matrix)) {
        __glMatrix inverse;
        __glInvertMatrix(gc, &mv->matrix, &inverse);
        __glTransposeMatrix(&inverse, &mv->inverseTranspose);
    }
    pick(gc, &mv->inverseTranspose);
    mv->inverseStale = GL_FALSE;
}

// Gauss-Jordan elimination with partial pivoting on the rows of t (the
// matrix's columns), the same steps applied to d (the identity at first);
// a zero pivot stops the elimination and leaves the partly reduced rows in
// dst.  The pivot row is divided by the pivot in single precision (the
// same value as dividing in double and rounding), then each other row r
// less the pivot row times f = t[r][i], each element's product and
// difference in double and rounded to single once.  (Where f is 0 and the
// pivot row finite an element is itself again but for a zero's sign, which
// the same difference gives: a -0 less a -0 product becomes +0.)  With
// SSE2 the four elements of a row are divided side by side, and their
// differences formed two by two in the lanes of registers: the same
// operations on the same values.
#if defined(__x86_64__)
// __glInvertMatrix's elimination in the code for AVX2 (__glWideStores): the
// four elements of a row widened, multiplied, subtracted and rounded in one
// register each step instead of two by two, the same operations on the same
// values.
[[__GL_WIDE_CODE]] static void invertMatrixWide(const __glMatrix *src, __glMatrix *dst)
{
    __m128 t[4], d[4];
    for (int r = 0; r < 4; r++) {
        t[r] = _mm_loadu_ps(src->matrix + 4 * r);
    }
    unitRows<4>(d);
    alignas(16) GLfloat column[4];
    for (int i = 0; i < 4; i++) {
        pivotRows<4>(t, d, i, column);
        const GLfloat pivot = column[i];
        if (pivot == 0.0f) {
            break;
        }
        const __m128 divisor = _mm_set1_ps(pivot);
        t[i] = _mm_div_ps(t[i], divisor);
        d[i] = _mm_div_ps(d[i], divisor);
        const __m256d tw = _mm256_cvtps_pd(t[i]), dw = _mm256_cvtps_pd(d[i]);
        for (int r = 0; r < 4; r++) {
            if (r == i) {
                continue;
            }
            const __m256d f = _mm256_set1_pd(double(column[r]));
            t[r] = _mm256_cvtpd_ps(_mm256_sub_pd(_mm256_cvtps_pd(t[r]), _mm256_mul_pd(tw, f)));
            d[r] = _mm256_cvtpd_ps(_mm256_sub_pd(_mm256_cvtps_pd(d[r]), _mm256_mul_pd(dw, f)));
        }
    }
    for (int r = 0; r < 4; r++) {
        _mm_storeu_ps(dst->matrix + 4 * r, d[r]);
    }
}
#endif

void __glInvertMatrix(__glRenderContext *, const __glMatrix *src, __glMatrix *dst)
{
#if defined(__x86_64__)
    if (__glWideStores) {
        invertMatrixWide(src, dst);
        return;
    }
#endif
#if defined(__SSE2__)
    __m128 t[4], d[4];
    for (int r = 0; r < 4; r++) {
        t[r] = _mm_loadu_ps(src->matrix + 4 * r);
    }
    unitRows<4>(d);
    // (A zero pivot leaves the rows partly reduced: stored as they are.)
    eliminateLanes<4>(t, d);
    for (int r = 0; r < 4; r++) {
        _mm_storeu_ps(dst->matrix + 4 * r, d[r]);
    }
#else
    GLfloat d[4][4];
    // (A zero pivot leaves the rows partly reduced: stored as they are.)
    eliminateElements<4>(src->matrix, d);
    for (int r = 0; r < 4; r++) {
        for (int c = 0; c < 4; c++) {
            dst->matrix[4 * r + c] = d[r][c];
        }
    }
#endif
}

void __glTransposeMatrix(const __glMatrix *src, __glMatrix *dst)
{
    for (int r = 0; r < 4; r++) {
        for (int c = 0; c < 4; c++) {
            dst->matrix[4 * c + r] = src->matrix[4 * r + c];
        }
    }
}

void __glNormalize(const GLfloat *src, GLfloat *dst)
{
    vertexdone::normalize(src, dst);
}

// ---------------------------------------------------------------------------
// Initial state.

void __glInitTransformState(__glRenderContext *gc)
{
    __glTransformState &ts = gc->transform;
    gc->state.transform.matrixMode = GL_MODELVIEW;

    __glViewport &vp = gc->state.viewport;
    double half = double(gc->depthBuffer.scale) * 0.5;
    vp.zNear = 0.0;
    vp.zFar = 1.0;
    vp.zScale = GLfloat(half);
    vp.zCenter = GLfloat(half);

    ts.linearInverse.held = GL_FALSE;
    ts.modelviewTop = &ts.modelviewStack[0];
    __glMakeIdentity(&ts.modelviewTop->matrix);
    __glMakeIdentity(&ts.modelviewTop->inverseTranspose);
    ts.modelviewTop->inverseStale = GL_FALSE;
    __glMakeIdentity(&ts.modelviewTop->mvp);
    pick(gc, &ts.modelviewTop->matrix);
    pick(gc, &ts.modelviewTop->inverseTranspose);
    pick(gc, &ts.modelviewTop->mvp);
    ts.projectionTop = &ts.projectionStack[0];
    __glMakeIdentity(&ts.projectionTop->matrix);
    pick(gc, &ts.projectionTop->matrix);
    ts.textureTop = &ts.textureStack[0];
    __glMakeIdentity(&ts.textureTop->matrix);
    pick(gc, &ts.textureTop->matrix);

    static const __glCoord frustum[6] = {{1, 0, 0, 1},  {-1, 0, 0, 1}, {0, 1, 0, 1},
                                         {0, -1, 0, 1}, {0, 0, 1, 1},  {0, 0, -1, 1}};
    for (int i = 0; i < 6; i++) {
        ts.frustumClipPlanes[i] = frustum[i];
    }
    for (__glVertexRecord &v : ts.clipTemp) {
        v.color = &v.frontColor;
        v.validate = __glValidateWindow;
    }
    ts.nextClipTemp = &ts.clipTemp[0];

    gc->state.enables.normalize = GL_FALSE;
    gc->state.current.currentNormal.z = 1.0f;
}

// ---------------------------------------------------------------------------
// Operations on the current matrix.

void __glDoLoadMatrix(__glRenderContext *gc, const __glMatrix *m)
{
    int mode = modeIndex(gc);
    __glCopyMatrix(m, &currentEntry(gc, mode)->matrix);
    matrixChanged(gc, mode);
}

void __glDoMultMatrix(__glRenderContext *gc, const __glMatrix *m)
{
    int mode = modeIndex(gc);
    __glTransform *t = currentEntry(gc, mode);
    __glMultMatrix(m, &t->matrix, &t->matrix);
    matrixChanged(gc, mode);
}

void __glDoRotate(__glRenderContext *gc, GLfloat angle, GLfloat ax, GLfloat ay, GLfloat az)
{
    GLfloat axis[3] = {ax, ay, az};
    __glNormalize(axis, axis);
    double x = axis[0], y = axis[1], z = axis[2];
    GLfloat a = GLfloat(double(angle) * double(GLfloat(3.14159265358979323846)) / 180.0);
    double s = GLfloat(std::sin(double(a)));
    double c = GLfloat(std::cos(double(a)));
    double omc = 1.0 - c;
    double xy = GLfloat(x * y * omc), yz = GLfloat(y * z * omc), zx = GLfloat(z * x * omc);
    double xx = GLfloat(x * x), yy = GLfloat(y * y), zz = GLfloat(z * z);

    __glMatrix r;
    __glMakeIdentity(&r);
    GLfloat *m = r.matrix;
    m[0] = GLfloat(xx + c * (1.0 - xx));
    m[1] = GLfloat(xy + z * s);
    m[2] = GLfloat(zx - y * s);
    m[4] = GLfloat(xy - z * s);
    m[5] = GLfloat(yy + c * (1.0 - yy));
    m[6] = GLfloat(yz + x * s);
    m[8] = GLfloat(zx + y * s);
    m[9] = GLfloat(yz - x * s);
    m[10] = GLfloat(zz + c * (1.0 - zz));
    __glDoMultMatrix(gc, &r);
}

void __glDoPushMatrix(__glRenderContext *gc)
{
    __glTransformState &ts = gc->transform;
    __glTransform **top;
    __glTransform *last;
    switch (modeIndex(gc)) {
    case 1:
        top = &ts.projectionTop;
        last = &ts.projectionStack[__GL_MAX_PROJECTION_STACK_DEPTH - 1];
        break;
    case 2:
        top = &ts.textureTop;
        last = &ts.textureStack[__GL_MAX_TEXTURE_STACK_DEPTH - 1];
        break;
    default:
        top = &ts.modelviewTop;
        last = &ts.modelviewStack[__GL_MAX_MODELVIEW_STACK_DEPTH - 1];
        break;
    }
    if (*top == last) {
        __glSetError(gc, GL_STACK_OVERFLOW);
        return;
    }
    (*top)[1] = **top;
    ++*top;
}

void __glDoPopMatrix(__glRenderContext *gc)
{
    __glTransformState &ts = gc->transform;
    __glTransform **top;
    __glTransform *bottom;
    switch (modeIndex(gc)) {
    case 1:
        top = &ts.projectionTop;
        bottom = &ts.projectionStack[0];
        break;
    case 2:
        top = &ts.textureTop;
        bottom = &ts.textureStack[0];
        break;
    default:
        top = &ts.modelviewTop;
        bottom = &ts.modelviewStack[0];
        break;
    }
    if (*top == bottom) {
        __glSetError(gc, GL_STACK_UNDERFLOW);
        return;
    }
    --*top;
    if (ts.modelviewTop->sequence != ts.projectionTop->sequence) {
        updateMvp(gc);
    }
}

void __glInvalidateSequenceNumbers(__glRenderContext *gc)
{
    renumber(gc);
}

// ---------------------------------------------------------------------------
// Commands.

void __glim_MatrixMode(GLenum mode)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    const char *text;
    switch (mode) {
    case GL_MODELVIEW: text = "glMatrixMode(GL_MODELVIEW);\n"; break;
    case GL_PROJECTION: text = "glMatrixMode(GL_PROJECTION);\n"; break;
    case GL_TEXTURE: text = "glMatrixMode(GL_TEXTURE);\n"; break;
    default: __glSetError(gc, GL_INVALID_ENUM); return;
    }
    gc->state.transform.matrixMode = mode;
    __glTrace("%s", text);
    __GL_MARK_DIRTY(gc, __GL_DIRTY_VIEW, __GL_DIRTY_DEPTH_RANGE_MATRIX_MODE);
}

void __glim_LoadIdentity(void)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    static const char *const text[3] = {"glLoadIdentity();  /* ModelView */\n", "glLoadIdentity(); /* Projection */\n",
                                        "glLoadIdentity(); /* Texture */\n"};
    int mode = modeIndex(gc);
    __glTrace("%s", text[mode]);
    __GL_MARK_DIRTY(gc, dirtyWord[mode], __GL_DIRTY_LOAD_IDENTITY);
    __glMakeIdentity(&currentEntry(gc, mode)->matrix);
    matrixChanged(gc, mode, true);
}

void __glim_LoadMatrixf(const GLfloat *m)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    __glMatrix tmp;
    double shown[16];
    for (int i = 0; i < 16; i++) {
        tmp.matrix[i] = m[i];
        shown[i] = m[i];
    }
    loadMatrix(gc, &tmp, shown);
}

void __glim_LoadMatrixd(const GLdouble *m)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    __glMatrix tmp;
    double shown[16];
    for (int i = 0; i < 16; i++) {
        tmp.matrix[i] = GLfloat(m[i]);
        shown[i] = tmp.matrix[i];
    }
    loadMatrix(gc, &tmp, shown);
}

void __glim_MultMatrixf(const GLfloat *m)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    __glMatrix tmp;
    double shown[16];
    for (int i = 0; i < 16; i++) {
        tmp.matrix[i] = m[i];
        shown[i] = m[i];
    }
    multMatrix(gc, &tmp, shown);
}

void __glim_MultMatrixd(const GLdouble *m)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    __glMatrix tmp;
    for (int i = 0; i < 16; i++) {
        tmp.matrix[i] = GLfloat(m[i]);
    }
    multMatrix(gc, &tmp, m);
}

void __glim_Rotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    rotate(gc, angle, x, y, z);
}

void __glim_Rotated(GLdouble angle, GLdouble x, GLdouble y, GLdouble z)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    rotate(gc, GLfloat(angle), GLfloat(x), GLfloat(y), GLfloat(z));
}

void __glim_Translatef(GLfloat x, GLfloat y, GLfloat z)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    translate(gc, x, y, z);
}

void __glim_Translated(GLdouble x, GLdouble y, GLdouble z)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    translate(gc, GLfloat(x), GLfloat(y), GLfloat(z));
}

void __glim_Scalef(GLfloat x, GLfloat y, GLfloat z)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    scale(gc, x, y, z);
}

void __glim_Scaled(GLdouble x, GLdouble y, GLdouble z)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    scale(gc, GLfloat(x), GLfloat(y), GLfloat(z));
}

void __glim_PushMatrix(void)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    static const char *const text[3] = {"glPushMatrix(); /* ModelView */\n", "glPushMatrix(); /* Projection */\n",
                                        "glPushMatrix();  /* Texture */\n"};
    int mode = modeIndex(gc);
    __glTrace("%s", text[mode]);
    __GL_MARK_DIRTY(gc, dirtyWord[mode], __GL_DIRTY_PUSH_POP_MATRIX);
    __glDoPushMatrix(gc);
}

void __glim_PopMatrix(void)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    static const char *const text[3] = {"glPopMatrix(); /* ModelView */\n", "glPopMatrix(); /* Projection */\n",
                                        "glPopMatrix(); /* Texture */\n"};
    int mode = modeIndex(gc);
    __glTrace("%s", text[mode]);
    __GL_MARK_DIRTY(gc, dirtyWord[mode], __GL_DIRTY_PUSH_POP_MATRIX);
    __glDoPopMatrix(gc);
}

void __glim_Frustum(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    double dx = GLfloat(r - l), dy = GLfloat(t - b), dz = GLfloat(f - n);
    if (n <= 0.0 || f <= 0.0 || dx == 0.0 || dy == 0.0 || dz == 0.0) {
        __glSetError(gc, GL_INVALID_VALUE);
        return;
    }
    static const char *const text[3] = {"glFrustum(%lf, %lf, %lf, %lf, %lf, %lf); /* ModelView */\n",
                                        "glFrustum(%lf, %lf, %lf, %lf, %lf, %lf); /* Projection */\n",
                                        "glFrustum(%lf, %lf, %lf, %lf, %lf, %lf);  /* Texture */\n"};
    int mode = modeIndex(gc);
    __glTrace(text[mode], l, r, b, t, n, f);
    __GL_MARK_DIRTY(gc, dirtyWord[mode], __GL_DIRTY_FRUSTUM);
    __glMatrix fm;
    __glMakeIdentity(&fm);
    GLfloat *m = fm.matrix;
    m[0] = GLfloat(2.0 * n / dx);
    m[5] = GLfloat(2.0 * n / dy);
    m[8] = GLfloat((r + l) / dx);
    m[9] = GLfloat((t + b) / dy);
    m[10] = GLfloat(-(f + n) / dz);
    m[11] = -1.0f;
    m[14] = GLfloat((n * -2.0) * f / dz);
    m[15] = 0.0f;
    __glDoMultMatrix(gc, &fm);
}

void __glim_Ortho(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    double dx = r - l, dy = t - b, dz = f - n;
    if (dx == 0.0 || dy == 0.0 || dz == 0.0) {
        __glSetError(gc, GL_INVALID_VALUE);
        return;
    }
    static const char *const text[3] = {"glOrtho(%lf, %lf, %lf, %lf, %lf, %lf); /* ModelView */\n",
                                        "glOrtho(%lf, %lf, %lf, %lf, %lf, %lf); /* Projection */\n",
                                        "glOrtho(%lf, %lf, %lf, %lf, %lf, %lf); /* Texture */\n"};
    int mode = modeIndex(gc);
    __glTrace(text[mode], l, r, b, t, n, f);
    __GL_MARK_DIRTY(gc, dirtyWord[mode], __GL_DIRTY_ORTHO);
    __glMatrix om;
    __glMakeIdentity(&om);
    GLfloat *m = om.matrix;
    m[0] = GLfloat(2.0 / dx);
    m[5] = GLfloat(2.0 / dy);
    m[10] = GLfloat(-2.0 / dz);
    m[12] = GLfloat(-(r + l) / dx);
    m[13] = GLfloat(-(t + b) / dy);
    m[14] = GLfloat(-(f + n) / dz);
    __glDoMultMatrix(gc, &om);
}

} // extern "C"
