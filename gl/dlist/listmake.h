// The records a list run's replay makes of its distinct vertices
// (listfast.cpp): what glVertex3f would make of each, without handing it
// to primitive assembly, made once for every primitive of the run that
// uses it.  Each record holds what the vertex pipeline would hold of a new
// vertex (its clip coordinates and codes, object coordinates, the current
// colour and edge flag, its own normal and texture coordinates), and, for
// a vertex inside every clip plane, its window coordinates; what the
// replay notes of it (CachedVertex::trouble) says whether its primitives
// may go straight to the triangle set-up.  Made the general way (any
// matrix, user clip planes), or the plain way (makeVertexPairs in SSE2's
// lanes) and its twin for AVX2 (makeVertexWide): the same operations on
// the same values, so the same records.
#ifndef KRVGL_LISTMAKE_H
#define KRVGL_LISTMAKE_H

#include "listrun.h"
#include "rendertri.h"
#include "vertexdone.h"
#include "vertexlit.h"
#include "widevec.h"
#include "xform.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace listrun {

#if defined(__SSE2__)
// The trouble of a vertex inside every clip plane with the window
// coordinates `window` (rendertri::drawable on them): 0 or kUndrawable.
inline GLuint windowTrouble(__m128 window)
{
    static_assert(double(GLfloat(trifill::kMaxWindowCoord)) == trifill::kMaxWindowCoord, "a float bound");
    const __m128 magnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), window);
    const __m128 bound = _mm_set1_ps(GLfloat(trifill::kMaxWindowCoord));
    // Ordered comparisons: false for NaN.  The bits of x's and y's less 3
    // are 0 where both hold, else below 0 (kUndrawable the sign bit).
    static_assert(kUndrawable == 0x80000000u, "the sign bit");
    return (GLuint(_mm_movemask_ps(_mm_cmple_ps(magnitude, bound)) & 3) - 3u) & kUndrawable;
}
#endif

// What making a vertex reads of the state, taken once for the run (nothing
// inside a run changes it).
struct MakeState {
    vertexlit::Taken mvp; // the modelview-projection matrix, its columns in double
    vertexdone::WindowTransform window;
    __glValidateProc validate;
    GLuint validMask; // a new record's: the front colour where only window coordinates are derived
    GLuint planes;    // enabled user clip planes
    __glColor color;  // the current colour
    GLboolean edge;   // the current edge flag

    explicit MakeState(__glRenderContext *gc)
        : mvp(gc->transform.modelviewTop->mvp), window(gc->state.viewport), validate(gc->procs.validateVertex3),
          validMask(validate == __glValidateWindow ? GLuint(__GL_VX_FRONT_COLOR) : 0u),
          planes(gc->state.enables.clipPlanes), color(gc->state.current.currentColor),
          edge(gc->state.current.currentEdgeFlag)
    {
    }

    // Clip coordinates of object coordinates c (the matrix's xf3).
    void clip(__glCoord *res, const GLfloat *c) const { mvp.transform<3>(res, c); }

    // Whether the run's records are made the plain way (makeVertex's
    // Plain): the matrix's xf3 the picker's general one, no user clip
    // plane enabled.
    bool plain() const
    {
#if defined(__SSE2__)
        return mvp.kind == 1 && !planes;
#else
        return false;
#endif
    }
};

#if defined(__SSE2__)
// The frustum codes of a vertex seen to be outside a plane, or with a NaN
// coordinate (vertexdone::planeCodes, with no second look inside; out of
// the loop, which keeps its registers for the rest).
[[gnu::noinline, gnu::cold]] inline GLuint outsideCodes(const __glCoord &cc)
{
    return vertexdone::planeCodes(cc);
}

// What makeVertexPairs and makeVertexWide make alike of a record, from
// the state s (MakeState or WideMake): what it takes of the state, with
// its own normal and texture coordinates ...
template <class State>
[[gnu::always_inline]] inline void takeCurrent(__glVertexRecord *v, const State &s, const __glCoord &normal,
                                               const __glTexCoord &texture)
{
    v->validate = s.validate;
    v->frontColor = s.color;
    v->normal = normal;
    v->texture = texture;
    v->color = &v->frontColor;
    v->edgeFlag = s.edge;
}

// ... and its codes, from the comparisons of its clip coordinates'
// magnitudes with w (`within`, their four bits): vertexdone::insideFrustum
// with w's own comparison taken too (|w| is up to w where |x|, |y| and |z|
// are, w then at least 0, so all four hold just where the first three do);
// the codes formed out of the loop only for a vertex outside a plane or
// with a NaN coordinate (inside every plane, as frustumCodes has it).
// Returns whether it is outside a plane (its trouble then its codes, and
// no window coordinates to make); the valid bits of one inside take its
// window coordinates, which the caller makes.
template <class State>
[[gnu::always_inline]] inline bool outsideAPlane(CachedVertex *cv, const State &s, int within)
{
    __glVertexRecord *v = &cv->record;
    if (within != 15) [[unlikely]] {
        const GLuint codes = outsideCodes(v->clipCoord);
        v->validMask = s.validMask;
        v->clipCodes = codes;
        if (codes) {
            cv->trouble = codes;
            return true;
        }
    }
    v->clipCodes = 0;
    v->validMask = s.validMask | __GL_VX_WINDOW;
    return false;
}

// makeVertex<true> (the general matrix, no user clip plane) written out for
// the lanes of SSE2, as makeVertexWide is for AVX2: the clip coordinates'
// sums in two registers of two doubles (xform::sums<3>: x times column 0
// plus y times column 1, plus z times column 2, plus column 3, in that
// order), the codes from one comparison of the four (the slow frustumCodes
// only for a vertex outside a plane), and the window coordinates' x, y and
// z (each clip coordinate in double times its scale, times the float
// 1 / w, plus its centre, rounded to float, as WindowTransform's
// projective steps form them) with 1 / w as the fourth, 1 / w formed in
// every lane with no branch.  The same values stored.
[[gnu::always_inline]] inline void makeVertexPairs(const MakeState &ms, CachedVertex *cv, const __glCoord &position,
                                                   const __glCoord &normal, const __glTexCoord &texture)
{
    __glVertexRecord *v = &cv->record;
    const xform::Columns &m = ms.mvp.columns;
    // x and y, z and w of the position in double (the position loaded
    // once, for these and for the record).
    const __m128 p = _mm_loadu_ps(&position.x);
    const __m128d xy = _mm_cvtps_pd(p);
    const __m128d x = vertexlit::splatLo(xy), y = vertexlit::splatHi(xy);
    const __m128d z = vertexlit::splatWidened<2>(p);
    __m128d lo = _mm_add_pd(_mm_mul_pd(x, m.c[0].lo), _mm_mul_pd(y, m.c[1].lo));
    __m128d hi = _mm_add_pd(_mm_mul_pd(x, m.c[0].hi), _mm_mul_pd(y, m.c[1].hi));
    lo = _mm_add_pd(lo, _mm_mul_pd(z, m.c[2].lo));
    hi = _mm_add_pd(hi, _mm_mul_pd(z, m.c[2].hi));
    lo = _mm_add_pd(lo, m.c[3].lo);
    hi = _mm_add_pd(hi, m.c[3].hi);
    const __m128 clipZW = _mm_cvtpd_ps(hi); // z, w, 0, 0
    const __m128 clip = _mm_movelh_ps(_mm_cvtpd_ps(lo), clipZW);
    _mm_storeu_ps(&v->clipCoord.x, clip);
    _mm_storeu_ps(&v->objectCoord.x, p);
    takeCurrent(v, ms, normal, texture);
    const __m128 cw = _mm_castsi128_ps(_mm_shuffle_epi32(_mm_castps_si128(clip), _MM_SHUFFLE(3, 3, 3, 3)));
    if (outsideAPlane(cv, ms, _mm_movemask_ps(_mm_cmple_ps(_mm_andnot_ps(_mm_set1_ps(-0.0f), clip), cw)))) {
        return;
    }
    // 1 / w in every lane, or 0 where w is 0 (of either sign): the
    // quotient cleared there, with no branch.
    const __m128 iw = _mm_and_ps(_mm_cmpneq_ps(cw, _mm_setzero_ps()), _mm_div_ps(_mm_set1_ps(1.0f), cw));
    const __m128d iiw = _mm_cvtps_pd(iw);
    const vertexdone::WindowTransform &t = ms.window;
    const __m128d windowXY = _mm_add_pd(_mm_mul_pd(_mm_mul_pd(_mm_cvtps_pd(clip), t.xyScale), iiw), t.xyCenter);
    const __m128d windowZ = _mm_add_pd(_mm_mul_pd(_mm_mul_pd(_mm_cvtps_pd(clipZW), t.zScale0), iiw), t.zCenter0);
    const __m128 xy0 = _mm_cvtpd_ps(windowXY); // x, y, 0, 0
    _mm_storeu_ps(&v->windowCoord.x, _mm_movelh_ps(xy0, _mm_unpacklo_ps(_mm_cvtpd_ps(windowZ), iw)));
    // windowTrouble with no branch: |x| and |y| up to the bound (ordered:
    // false for NaN), and 0 in the other two lanes, so all four bits are
    // set just where both hold; less 15 that is 0, else below 0 (the sign
    // bit kUndrawable's).
    static_assert(kUndrawable == 0x80000000u, "the sign bit");
    const __m128 bounded =
        _mm_cmple_ps(_mm_andnot_ps(_mm_set1_ps(-0.0f), xy0), _mm_set1_ps(GLfloat(trifill::kMaxWindowCoord)));
    cv->trouble = (GLuint(_mm_movemask_ps(bounded)) - 15u) & kUndrawable;
}
#endif

// What glVertex3f does to a new record, without handing it to primitive
// assembly: clip coordinates and codes, object coordinates, and the
// current colour with the vertex's own normal and texture coordinates.  A
// vertex inside every plane gets its window coordinates here (every
// primitive that uses it draws it with them); one outside gets them from
// the clipper, on a copy.  Notes in `trouble` its clip codes, or
// kUndrawable where its window coordinates are ones the triangle set-up
// does not draw.  Plain (ms.plain()): the same, made by makeVertexPairs.
template <bool Plain>
[[gnu::always_inline]] inline void makeVertex(__glRenderContext *gc, const MakeState &ms, CachedVertex *cv,
                                              const __glCoord &position, const __glCoord &normal,
                                              const __glTexCoord &texture)
{
    __glVertexRecord *v = &cv->record;
#if defined(__SSE2__)
    if (Plain) {
        makeVertexPairs(ms, cv, position, normal, texture);
        return;
    }
#endif
    ms.clip(&v->clipCoord, &position.x);
    GLuint codes = vertexdone::frustumCodes(v->clipCoord);
    v->objectCoord = position;
    v->validate = ms.validate;
    v->validMask = ms.validMask;
    if (ms.planes) {
        v->validate(gc, v, __GL_VX_EYE);
        codes |= vertexdone::userClipCodes(gc, v, ms.planes);
    }
    v->clipCodes = codes;
    v->frontColor = ms.color;
    v->normal = normal;
    v->texture = texture;
    v->color = &v->frontColor;
    v->edgeFlag = ms.edge;
    if (codes) {
        cv->trouble = codes;
        return;
    }
#if defined(__SSE2__)
    cv->trouble = windowTrouble(ms.window.apply(v));
#else
    ms.window.apply(v);
    cv->trouble = rendertri::drawable(v) ? 0u : kUndrawable;
#endif
}

#if defined(__x86_64__)
// What makeVertexWide reads of the state (MakeState's), taken once for a
// segment: the modelview-projection matrix's columns, and the viewport's
// scales and centres of x, y and z (then 0), as four doubles each; what a
// new record takes as it is.  (Read from the run's MakeState field by
// field, with no copy of the whole of it: the records' stores are known not
// to reach these.)
struct WideMake {
    widevec::Doubles4 column[4];
    widevec::Doubles4 scale, center;
    __glValidateProc validate;
    GLuint validMask;
    __glColor color;
    GLboolean edge;

    [[gnu::always_inline]] explicit WideMake(const MakeState &ms)
        : validate(ms.validate), validMask(ms.validMask), color(ms.color), edge(ms.edge)
    {
        for (int k = 0; k < 4; k++) {
            column[k] = widevec::load(reinterpret_cast<const double *>(&ms.mvp.columns.c[k]));
        }
        // (x and y from the pairs the transform keeps, z and 0 after them.)
        typedef double Doubles2 __attribute__((vector_size(16)));
        const vertexdone::WindowTransform &w = ms.window;
        scale = __builtin_shufflevector(Doubles2(w.xyScale), Doubles2{w.zScale, 0.0}, 0, 1, 2, 3);
        center = __builtin_shufflevector(Doubles2(w.xyCenter), Doubles2{w.zCenter, 0.0}, 0, 1, 2, 3);
    }
};

// makeVertex<true> in the code for AVX2 (inlined into Wide's makeSegment
// only): the four sums of the clip coordinates in one register (the same
// products and sums in the same order: x times column 0 plus y times
// column 1, plus z times column 2, plus column 3), and the window
// coordinates' x, y and z side by side (each clip coordinate in double
// times its scale, times the float 1 / w, plus its centre, rounded to
// float, as WindowTransform's projective steps form them), with 1 / w as
// the fourth.  The same values stored.
[[gnu::always_inline]] inline void makeVertexWide(const WideMake &wm, CachedVertex *cv, const __glCoord &position,
                                                  const __glCoord &normal, const __glTexCoord &texture)
{
    using widevec::Doubles4;
    __glVertexRecord *v = &cv->record;
    const Doubles4 p = widevec::widenFrom(&position.x);
    Doubles4 e = widevec::lane<0>(p) * wm.column[0] + widevec::lane<1>(p) * wm.column[1];
    e = e + widevec::lane<2>(p) * wm.column[2];
    e = e + wm.column[3];
    const __m128 clip = widevec::narrow(e);
    _mm_storeu_ps(&v->clipCoord.x, clip);
    v->objectCoord = position;
    takeCurrent(v, wm, normal, texture);
    const __m128 magnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), clip);
    if (outsideAPlane(cv, wm,
                      _mm_movemask_ps(_mm_cmple_ps(magnitude, _mm_shuffle_ps(clip, clip, _MM_SHUFFLE(3, 3, 3, 3)))))) {
        return;
    }
    // 1 / w, or 0 where w is 0 (of either sign): the quotient cleared
    // there, with no branch.
    const __m128 cw = _mm_shuffle_ps(clip, clip, _MM_SHUFFLE(3, 3, 3, 3));
    const __m128 quotient = _mm_div_ss(_mm_set_ss(1.0f), cw);
    const GLfloat iw = _mm_cvtss_f32(_mm_andnot_ps(_mm_cmpeq_ss(cw, _mm_setzero_ps()), quotient));
    const Doubles4 t = widevec::widen(clip) * wm.scale * widevec::broadcast(double(iw)) + wm.center;
    const __m128 window = __m128(
        __builtin_shufflevector(widevec::Floats4(widevec::narrow(t)), widevec::Floats4(_mm_set1_ps(iw)), 0, 1, 2, 7));
    _mm_storeu_ps(&v->windowCoord.x, window);
    // windowTrouble with no branch: x and y's comparisons' bits (ordered:
    // false for NaN) less 3 are 0 where both hold, else below 0 (the sign
    // bit kUndrawable's).
    const __m128 bounded =
        _mm_cmple_ps(_mm_andnot_ps(_mm_set1_ps(-0.0f), window), _mm_set1_ps(GLfloat(trifill::kMaxWindowCoord)));
    cv->trouble = (GLuint(_mm_movemask_ps(bounded) & 3) - 3u) & kUndrawable;
}
#endif

} // namespace listrun

#endif // KRVGL_LISTMAKE_H
