// The transform procs of a matrix (x, y[, z[, w]] times the matrix, each
// element summed in double from the first term on and rounded to single
// once; affine matrices leave w at 1 or the given w), written out inline
// for the stages that transform every vertex, and the procs themselves
// (matrix.cpp) for the matrix picker.  Every input is read before the
// result is written, so the result may be the input.
#ifndef KRVGL_XFORM_H
#define KRVGL_XFORM_H

#include "glcontext.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace xform {

void xf2General(__glCoord *res, const GLfloat *v, const __glMatrix *mm);
void xf3General(__glCoord *res, const GLfloat *v, const __glMatrix *mm);
void xf4General(__glCoord *res, const GLfloat *v, const __glMatrix *mm);
void xf2Affine(__glCoord *res, const GLfloat *v, const __glMatrix *mm);
void xf3Affine(__glCoord *res, const GLfloat *v, const __glMatrix *mm);
void xf4Affine(__glCoord *res, const GLfloat *v, const __glMatrix *mm);

#if defined(__SSE2__)

// With SSE2 two elements are formed side by side in the lanes of a
// register: the same products and the same sums in the same order, each
// lane rounded as the scalar code rounds.

// Elements i and i + 1 (lo), i + 2 and i + 3 (hi) of a column, in double.
struct Column {
    __m128d lo, hi;
};

inline Column column(const GLfloat *m, int c)
{
    const __m128 f = _mm_loadu_ps(m + 4 * c);
    return Column{_mm_cvtps_pd(f), _mm_cvtps_pd(_mm_movehl_ps(f, f))};
}

// A matrix's columns in double: converted at each transform by the procs,
// once for many vertices where one matrix transforms them all.
struct Columns {
    Column c[4];
    Columns() = default;
    explicit Columns(const GLfloat *m) : c{column(m, 0), column(m, 1), column(m, 2), column(m, 3)} {}
};

inline __m128d splat(GLfloat v)
{
    return _mm_set1_pd(double(v));
}

// The four elements of lo and hi, rounded to single, in order.
inline __m128 pack(__m128d lo, __m128d hi)
{
    return _mm_movelh_ps(_mm_cvtpd_ps(lo), _mm_cvtpd_ps(hi));
}

// Elements 0, 1, 2 of lo and hi and the single `w` as the fourth.
inline __m128 packW(__m128d lo, __m128d hi, GLfloat w)
{
    return _mm_movelh_ps(_mm_cvtpd_ps(lo), _mm_unpacklo_ps(_mm_cvtpd_ps(hi), _mm_set_ss(w)));
}

// Elements 0 and 1 (lo), 2 and 3 (hi) of the sum over the first N
// coordinates of v times the matrix's columns, in that order, then column 3
// added (N < 4) or w times column 3 (N == 4).
template <int N>
[[gnu::always_inline]] inline void sums(const GLfloat *v, const Columns &m, __m128d &lo, __m128d &hi)
{
    const __m128d x = splat(v[0]), y = splat(v[1]);
    const Column &c0 = m.c[0], &c1 = m.c[1], &c3 = m.c[3];
    lo = _mm_add_pd(_mm_mul_pd(x, c0.lo), _mm_mul_pd(y, c1.lo));
    hi = _mm_add_pd(_mm_mul_pd(x, c0.hi), _mm_mul_pd(y, c1.hi));
    if constexpr (N >= 3) {
        const __m128d z = splat(v[2]);
        const Column &c2 = m.c[2];
        lo = _mm_add_pd(lo, _mm_mul_pd(z, c2.lo));
        hi = _mm_add_pd(hi, _mm_mul_pd(z, c2.hi));
    }
    if constexpr (N == 4) {
        const __m128d w = splat(v[3]);
        lo = _mm_add_pd(lo, _mm_mul_pd(w, c3.lo));
        hi = _mm_add_pd(hi, _mm_mul_pd(w, c3.hi));
    } else {
        lo = _mm_add_pd(lo, c3.lo);
        hi = _mm_add_pd(hi, c3.hi);
    }
}

// The proc of N coordinates for a general (!Affine) or affine matrix, with
// its columns in double.
template <int N, bool Affine>
[[gnu::always_inline]] inline void apply(__glCoord *res, const GLfloat *v, const Columns &m)
{
    __m128d lo, hi;
    if constexpr (N == 4) {
        const GLfloat w = v[3];
        if (w == 1.0f) {
            sums<3>(v, m, lo, hi);
            _mm_storeu_ps(&res->x, Affine ? packW(lo, hi, 1.0f) : pack(lo, hi));
            return;
        }
        sums<4>(v, m, lo, hi);
        _mm_storeu_ps(&res->x, Affine ? packW(lo, hi, w) : pack(lo, hi));
    } else {
        sums<N>(v, m, lo, hi);
        _mm_storeu_ps(&res->x, Affine ? packW(lo, hi, 1.0f) : pack(lo, hi));
    }
}

// The same, converting the columns as it goes.
template <int N, bool Affine>
[[gnu::always_inline]] inline void apply(__glCoord *res, const GLfloat *v, const __glMatrix *mm)
{
    apply<N, Affine>(res, v, Columns(mm->matrix));
}

#endif

// The matrix's proc for N coordinates, written out here when it is one of
// the two the picker installs (a board back end may install its own).
template <int N>
[[gnu::always_inline]] inline void transform(__glCoord *res, const GLfloat *v, const __glMatrix &m)
{
    const auto proc = N == 2 ? m.xf2 : N == 3 ? m.xf3 : m.xf4;
#if defined(__SSE2__)
    if (proc == (N == 2 ? xf2General : N == 3 ? xf3General : xf4General)) {
        apply<N, false>(res, v, &m);
        return;
    }
    if (proc == (N == 2 ? xf2Affine : N == 3 ? xf3Affine : xf4Affine)) {
        apply<N, true>(res, v, &m);
        return;
    }
#endif
    proc(res, v, &m);
}

} // namespace xform

#endif
