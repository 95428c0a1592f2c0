// The kept fill (keptfill.h).
#include "keptfill.h"

#include <algorithm>

#include "directspans.h"
#include "widevec.h"

namespace {

using trifill::storePixel;

// The rows of the buffers a kept fill stores into: pixel (x, y) of the
// depth buffer at depth + y * depthStride, as bytes, + x words; the colour
// word of the same pixel colour + y * colourStride bytes from its depth word
// (one multiply finds it from the depth word's address); pixel (x, y) of the
// alpha plane at alpha + y * alphaStride + x bytes (none when alpha is 0).
// Kept as integers: the row addresses may lie outside the buffers; only
// pixels inside the clip box are touched.
struct KeptCursor {
    uintptr_t depth, colour, alpha;
    ptrdiff_t depthStride, colourStride, alphaStride;
    GLint *dirty; // the rows' flag, set once a pixel is stored
};

// The cursor of the context's kept rows, made when a primitive's first
// triangle chooses its kept fill (fillDirect), so that the primitive's
// triangles need not work it out each; `gc` names the context it is for.
struct KeptCursorFor {
    const __glRenderContext *gc;
    KeptCursor cursor;
};
[[gnu::tls_model("initial-exec")]] thread_local KeptCursorFor keptCursorFor{nullptr, {}};

// The cursor of the context's kept rows.  The loops read it from memory at
// each span (the stores may alias it, as far as the optimizer knows) rather
// than hold addresses stepped along with y in registers.
[[gnu::always_inline]] inline const KeptCursor &keptCursor(const __glRenderContext *gc)
{
    if (keptCursorFor.gc != gc) [[unlikely]] {
        trifill::makeKeptCursor(gc);
    }
    return keptCursorFor.cursor;
}

#if defined(__SSE2__) || defined(__x86_64__)
// The fill into rows that cover the clip box, for triangles of a few
// pixels, whose set-up costs more than their spans: what trifill::fill with
// DirectSpans<F, Write, Alpha, true> stores, each value computed by the same
// operations in the same order, but only the values the triangle's rows
// use.  A triangle with no scanline centre in the clip box costs its three
// first scanlines; one left to the fill (Lazy) whose rows there hold no
// pixel centre inside it, its edges (coversCentre).  When Lazy (a back
// face, or a list replay's small front face, whose vertices are left to
// this fill), the vertices are brought up to date (lit) and the colours
// set up only at the first pixel that passes the depth test (walkHalves,
// Deferred): a triangle that covers no pixel centre or only hidden ones
// costs no lighting and no colour set-up.
// r, g, b and a go through the gradients and the left edges together, two
// in each double register; nothing is stored into the shade record (no
// span stage reads it).
// Everything the row loop steps lives in locals: the byte stores of the
// alpha plane could otherwise make it reload the values from memory.  The
// edges of a half a triangle does not have, and the values of edges that
// are not left edges, are never set and never read (the same flags decide
// both), which the compiler cannot tell.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
namespace kept {

// The depth function of the kept fills that draw a list's runs out of the
// list's order (trifill::stamps): GL_LEQUAL, a fragment of the depth it
// finds passing only where the run that stored that depth comes before it
// in the list.  testOf: the depth function the fill tests pixels with
// before that.
constexpr GLenum kStampedLequal = 0x10000 | GL_LEQUAL;
template <GLenum F>
constexpr GLenum testOf = F == kStampedLequal ? GL_LEQUAL : F;

// trifill::floorInt64 of the low lane.
[[gnu::always_inline]] inline int64_t floorFixed(__m128d v)
{
    const int64_t i = _mm_cvttsd_si64(v);
    return i - int64_t(double(i) > _mm_cvtsd_f64(v));
}

// trifill::rowSpan of the left and right edges' fixed x side by side, the
// fraction of the left edge's converted to double from the vector register
// (off in the low lane; the high lane is not used).
[[gnu::always_inline]] inline bool rowSpan(__m128i edges, int64_t bx0, int64_t bx1, int64_t &first, int64_t &last,
                                           __m128d &off)
{
    const int64_t fxLeft = _mm_cvtsi128_si64(edges);
    first = fxLeft >> 16;
    last = _mm_cvtsi128_si64(_mm_unpackhi_epi64(edges, edges)) >> 16;
    if (last <= first) {
        return false;
    }
    // ~fxLeft & 0xFFFF in the low 32-bit lane (the next lane 0).
    off = _mm_mul_sd(_mm_cvtepi32_pd(_mm_andnot_si128(edges, _mm_cvtsi32_si128(0xFFFF))), _mm_set_sd(1.0 / 65536.0));
    if (first < bx0) {
        off = _mm_add_sd(off, _mm_cvtsi64_sd(off, bx0 - first));
        first = bx0;
    }
    if (last > bx1) {
        last = bx1;
    }
    return last > first;
}

// trifill::depthValueWithin(double(z) + off * dzdx, the triangle's bounds
// low and high) of the low lanes (the high lanes are not used).
[[gnu::always_inline]] inline GLuint depthAt(int64_t z, __m128d off, __m128d dzdx, __m128d low, __m128d high)
{
    const __m128d v = _mm_add_sd(_mm_cvtsi64_sd(off, z), _mm_mul_sd(off, dzdx));
    return GLuint(_mm_cvttsd_si64(_mm_min_sd(_mm_max_sd(v, low), high)));
}

// An edge at its first scanline: trifill::fixedX and trifill::fixedStep
// (window coordinates are finite here: the render proc drew only drawable
// vertices, so x0 + dy * dxdy is not NaN).
struct Edge {
    int64_t fx, step;
};

// A left edge's depth at its first scanline and its depth step
// (trifill::setLeft).
struct Depth {
    int64_t z, dz;
};

// a + s * b for each of the four channels: in double, two channels to a
// register, rounded to single.
[[gnu::always_inline]] inline __m128 plusTimes(__m128 a, double s, __m128 b)
{
    const __m128d k = _mm_set1_pd(s);
    return _mm_movelh_ps(
        _mm_cvtpd_ps(_mm_add_pd(_mm_cvtps_pd(a), _mm_mul_pd(k, _mm_cvtps_pd(b)))),
        _mm_cvtpd_ps(_mm_add_pd(_mm_cvtps_pd(_mm_movehl_ps(a, a)), _mm_mul_pd(k, _mm_cvtps_pd(_mm_movehl_ps(b, b))))));
}

// In the code compiled for AVX2 (Wide) the four channels go through the
// double steps in one register (widevec.h); the baseline's two-lane
// intrinsics above and below do the same operations two channels at a time.
using widevec::broadcast;
using widevec::Doubles4;
using widevec::Floats4;
using widevec::narrow;
using widevec::widen;

typedef double Doubles2 __attribute__((vector_size(16)));
typedef int Ints4 __attribute__((vector_size(16)));

// The code for AVX2's roundings of four doubles (vroundpd): RoundDown to
// the integer below, else toward zero.  (GCC is given the one
// instruction; clang, which takes no 32-byte operand of inline assembly in
// the shared bodies, the rounding of each lane, which it makes one.)
template <bool RoundDown>
[[gnu::always_inline]] inline Doubles4 roundWide(Doubles4 v)
{
#if defined(__clang__)
    if constexpr (RoundDown) {
        return Doubles4{__builtin_floor(v[0]), __builtin_floor(v[1]), __builtin_floor(v[2]), __builtin_floor(v[3])};
    } else {
        return Doubles4{__builtin_trunc(v[0]), __builtin_trunc(v[1]), __builtin_trunc(v[2]), __builtin_trunc(v[3])};
    }
#else
    Doubles4 r;
    asm("vroundpd %2, %1, %0" : "=x"(r) : "x"(v), "i"(RoundDown ? 9 : 11));
    return r;
#endif
}

// _mm_max_pd and _mm_min_pd of four lanes: the second operand where either
// is NaN.
[[gnu::always_inline]] inline Doubles4 maxWide(Doubles4 a, Doubles4 b)
{
    return a > b ? a : b;
}
[[gnu::always_inline]] inline Doubles4 minWide(Doubles4 a, Doubles4 b)
{
    return a < b ? a : b;
}

// The tame test's comparisons of the code for AVX2, eight floats or four
// doubles at a time: all bits of a lane set where !(a <= b) (a the greater
// or either NaN), as the one instruction each; and whether any bit of v is
// set.
typedef long long Longs4 __attribute__((vector_size(32)));
typedef int Ints8 __attribute__((vector_size(32)));
typedef float Floats8 __attribute__((vector_size(32)));
[[gnu::always_inline]] inline Longs4 notAtMost(Doubles4 a, const Doubles4 &b)
{
#if defined(__clang__)
    return Longs4(~(a <= b));
#else
    Longs4 r;
    asm("vcmpnlepd %2, %1, %0" : "=x"(r) : "x"(a), "m"(b));
    return r;
#endif
}
[[gnu::always_inline]] inline Ints8 notAtMost(Floats8 a, const Floats8 &b)
{
#if defined(__clang__)
    return Ints8(~(a <= b));
#else
    Ints8 r;
    asm("vcmpnleps %2, %1, %0" : "=x"(r) : "x"(a), "m"(b));
    return r;
#endif
}
[[gnu::always_inline]] inline bool anySet(Ints8 v)
{
#if defined(__clang__)
    const Ints4 either = __builtin_shufflevector(v, v, 0, 1, 2, 3) | __builtin_shufflevector(v, v, 4, 5, 6, 7);
    return _mm_movemask_epi8(__m128i(either)) != 0;
#else
    bool nonzero;
    asm("vptest %1, %1" : "=@ccnz"(nonzero) : "x"(v));
    return nonzero;
#endif
}

// Lane K of v as an integer, truncated (cvttsd2si).
template <int K>
[[gnu::always_inline]] inline int64_t truncatedLane(Doubles4 v)
{
    const Doubles2 pair = K < 2 ? __builtin_shufflevector(v, v, 0, 1) : __builtin_shufflevector(v, v, 2, 3);
    const __m128d x = K % 2 ? _mm_unpackhi_pd(__m128d(pair), __m128d(pair)) : __m128d(pair);
    return _mm_cvttsd_si64(x);
}

// plusTimes of the code for AVX2.
template <bool Wide>
[[gnu::always_inline]] inline __m128 plusTimesOf(__m128 a, double s, __m128 b)
{
    if constexpr (Wide) {
        return narrow(widen(a) + broadcast(s) * widen(b));
    } else {
        return plusTimes(a, s, b);
    }
}

// A left edge's colour at its first scanline and its steps
// (trifill::setLeft): step = dvdy + dxdy * dvdx, v = vs + dy * step.  The
// four channels are in the lanes of the pixel walk (laneOrder).
struct Colour {
    __m128 v, dv;
};
// The colour gradients as single values widened to double, the first two
// channels in one register, the last two in another (what plusTimes would
// widen them to); in the code for AVX2 all four in one.
template <bool Wide>
struct Gradients {
    __m128d dxLo, dxHi, dyLo, dyHi;
};
template <>
struct Gradients<true> {
    Doubles4 dx, dy;
};
// The edge's dx/dy and its distance dy from its upper vertex (of single
// values), widened to double in both lanes.
template <bool Wide>
[[gnu::always_inline]] inline Colour colourAt(__m128d k, __m128d d, __m128 vs, const Gradients<Wide> &g)
{
    if constexpr (Wide) {
        const double kk = _mm_cvtsd_f64(k), dd = _mm_cvtsd_f64(d);
        const __m128 step = narrow(g.dy + broadcast(kk) * g.dx);
        return Colour{plusTimesOf<true>(vs, dd, step), step};
    } else {
        const __m128 stepLo = _mm_cvtpd_ps(_mm_add_pd(g.dyLo, _mm_mul_pd(k, g.dxLo)));
        const __m128 stepHi = _mm_cvtpd_ps(_mm_add_pd(g.dyHi, _mm_mul_pd(k, g.dxHi)));
        const __m128 vLo = _mm_cvtpd_ps(_mm_add_pd(_mm_cvtps_pd(vs), _mm_mul_pd(d, _mm_cvtps_pd(stepLo))));
        const __m128 vHi =
            _mm_cvtpd_ps(_mm_add_pd(_mm_cvtps_pd(_mm_movehl_ps(vs, vs)), _mm_mul_pd(d, _mm_cvtps_pd(stepHi))));
        return Colour{_mm_movelh_ps(vLo, vHi), _mm_movelh_ps(stepLo, stepHi)};
    }
}

// trifill::advanceLeft of the colour over n scanlines in one step: v + n *
// dv.
template <bool Wide>
[[gnu::always_inline]] inline __m128 advanceColour(__m128 v, __m128 dv, int64_t n)
{
    return plusTimesOf<Wide>(v, double(n), dv);
}

// The edges of a triangle's two halves: the long edge P-R runs through
// both, on the left when ccw; the lower half's other edge is P-Q, the upper
// half's Q-R.  The left edges carry depth (and colour once set up).
struct Halves {
    Edge longEdge, lower, upper;
    Depth longZ, lowerZ, upperZ;
    __m128d zLow, zHigh; // a steep triangle's depth bounds (trifill::depthBounds)
    Colour longC, lowerC, upperC;
    // The fixed x and steps of the long edge (low lane) and the lower
    // half's, when the lower half has rows.
    __m128i pairFx, pairStep;
    int64_t iyP, iyQ, iyR;
    bool ccw, hasLower, hasUpper;
};

// The lanes of the pixel walk's colour, from r, g, b, a: b, g, r, a without
// the alpha plane (a then 0, as in the span store), a, b, g, r with it (see
// storeKept).  The set-up takes the vertices' colours in this order: its
// operations act on each channel alone.
template <bool Alpha>
[[gnu::always_inline]] inline __m128 laneOrder(__m128 rgba)
{
    return Alpha ? _mm_shuffle_ps(rgba, rgba, _MM_SHUFFLE(0, 1, 2, 3))
                 : _mm_shuffle_ps(rgba, rgba, _MM_SHUFFLE(3, 0, 1, 2));
}

// storePixel of a kept fill's walk.  With the alpha plane its lanes are a,
// b, g, r: each is limited and truncated as storePixel does its lane of the
// same value, so that the packed bytes are alpha and then the pixel (one
// shift apart).
template <bool Write, bool Alpha, bool Wide>
[[gnu::always_inline]] inline void storeKept(GLuint *depth, uint32_t *colour, GLubyte *alpha, ptrdiff_t i, GLuint z,
                                             const __glRGB8Walk &c)
{
    if constexpr (Alpha) {
        if (Write) {
            depth[i] = z;
        }
        if constexpr (Wide) {
            // The lanes packed to words as the packs below (the words
            // 0 .. 255), the low bytes put in place by one shuffle: the
            // pixel (b, g, r and a zero byte) in the first word.
            typedef unsigned char Bytes16 __attribute__((vector_size(16)));
            typedef unsigned Words4 __attribute__((vector_size(16)));
            __m128i v = _mm_cvttps_epi32(_mm_min_ps(_mm_set1_ps(255.0f), c.c));
            // (vpackusdw: words limited to 0 .. 65535.)
            Bytes16 w;
            asm("vpackusdw %1, %1, %0" : "=x"(w) : "x"(v));
            alpha[i] = w[0];
            colour[i] = Words4(__builtin_shufflevector(w, w, 2, 4, 6, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0))[0];
        } else {
            __m128i v = _mm_cvttps_epi32(_mm_min_ps(_mm_set1_ps(255.0f), c.c));
            v = _mm_packs_epi32(v, v);
            v = _mm_packus_epi16(v, v);
            const GLuint bytes = GLuint(_mm_cvtsi128_si32(v));
            alpha[i] = GLubyte(bytes);
            colour[i] = bytes >> 8;
        }
    } else {
        storePixel<Write, false>(depth, colour, alpha, i, z, c);
    }
}

// The values a walk's row loop reads in place at each row or span (see
// walkHalves): the clip box's x limits and the left edge's depth step, and
// for a steep triangle the pixels' depth step and the whole words
// zFirst .. zFirst + zSpread a span's last depth may take.
template <bool Steep>
struct SpanLimits {
    int64_t x0, x1, dz;
};
template <>
struct SpanLimits<true> {
    int64_t x0, x1, dz, dzdx;
    uint64_t zFirst, zSpread;
};
template <bool Steep>
[[gnu::always_inline]] inline SpanLimits<Steep> spanLimits(int64_t x0, int64_t x1, int64_t dz, int64_t dzdx,
                                                           uint64_t zFirst, uint64_t zSpread)
{
    if constexpr (Steep) {
        return SpanLimits<true>{x0, x1, dz, dzdx, zFirst, zSpread};
    } else {
        return SpanLimits<false>{x0, x1, dz};
    }
}

// Whether a row of the triangle's within the clip box has a span inside
// it (trifill::rowSpan of the row's edges, as walkHalves steps them: each
// edge's fixed x at row y is its first scanline's plus a step a row, in
// the 64-bit words' arithmetic).  The triangle has rows in the box.
[[gnu::always_inline]] inline bool coversCentre(const Halves &h, const __glClipBox &box)
{
    const auto at = [](const Edge &e, int64_t n) { return int64_t(uint64_t(e.fx) + uint64_t(n) * uint64_t(e.step)); };
    const int64_t yEnd = std::min(h.iyR, int64_t(box.y1));
    for (int64_t y = std::max(h.iyP, int64_t(box.y0)); y < yEnd; y++) {
        const int64_t fxLong = at(h.longEdge, y - h.iyP);
        const int64_t fxOther = y < h.iyQ ? at(h.lower, y - h.iyP) : at(h.upper, y - h.iyQ);
        int64_t first, last;
        double off; // (not read)
        if (trifill::rowSpan(h.ccw ? fxLong : fxOther, h.ccw ? fxOther : fxLong, box.x0, box.x1, first, last, off)) {
            return true;
        }
    }
    return false;
}

// The edges at their first scanlines (trifill::fixedX(x0 + dy * dxdy))
// and their steps (trifill::fixedStep(dxdy)) into h: the long edge and
// the lower half's from P, the upper half's from Q, each where the
// triangle has its half.  xyP and xyQ are x and y of P and Q in double,
// dyd the distances of P and Q from their first scanlines' centres, dxdy
// the dx/dy of P-R, P-Q and Q-R.
template <bool Wide>
[[gnu::always_inline]] inline void setUpEdges(Halves &h, __m128d xyP, __m128d xyQ, __m128d dyd, __m128 dxdy)
{
    const __m128d k65536 = _mm_set1_pd(65536.0), half = _mm_set1_pd(0.5);
    // trifill::fixedX(x0 + dy * dxdy) and trifill::fixedStep(dxdy) of two
    // edges side by side (the long edge and the lower half's, from P),
    // and of the upper half's (from Q) in the low lane of a second pair:
    // trifill::saturate64 of values that are not NaN without branches
    // (maxpd/minpd give their first operand when it is the greater
    // (lesser)), the step rounded down.
    constexpr double lim = 4503599627370496.0; // 2^52
    const __m128d lo = _mm_set1_pd(-lim), hi = _mm_set1_pd(lim);
    struct Fixed {
        __m128d fx, st, stc;
    };
    // x0 and dy in both lanes.
    const auto fixedPair = [&](__m128d x0, __m128d dy, __m128d dd) {
        const __m128d fx =
            _mm_min_pd(_mm_max_pd(_mm_add_pd(_mm_mul_pd(_mm_add_pd(x0, _mm_mul_pd(dy, dd)), k65536), half), lo), hi);
        const __m128d st = _mm_add_pd(_mm_mul_pd(dd, k65536), half);
        return Fixed{fx, st, _mm_min_pd(_mm_max_pd(st, lo), hi)};
    };
    const auto floorStep = [](__m128d v, __m128d c) {
        const int64_t i = _mm_cvttsd_si64(c);
        return i - int64_t(double(i) > _mm_cvtsd_f64(v));
    };
    if constexpr (Wide) {
        // The three edges side by side (the long edge, the lower
        // half's and the upper half's; the fourth lane not used), each
        // lane the operations of fixedPair; the steps rounded down in
        // double (whole numbers of at most 2^52 + 1, exact), then
        // converted.  The lanes of a half the triangle does not have
        // are not read.
        const Doubles4 x0 = __builtin_shufflevector(Doubles2(xyP), Doubles2(xyQ), 0, 0, 2, 2);
        const Doubles4 dy = __builtin_shufflevector(Doubles2(dyd), Doubles2(dyd), 0, 0, 1, 1);
        const Doubles4 dd = widen(dxdy);
        const Doubles4 lo4 = broadcast(-lim), hi4 = broadcast(lim);
        const Doubles4 fx = minWide(maxWide((x0 + dy * dd) * 65536.0 + 0.5, lo4), hi4);
        const Doubles4 st = dd * 65536.0 + 0.5;
        const Doubles4 truncated = roundWide<false>(minWide(maxWide(st, lo4), hi4));
        typedef long long Longs4 __attribute__((vector_size(32)));
        const Doubles4 down = truncated - Doubles4((truncated > st) & Longs4(broadcast(1.0)));
        h.longEdge = Edge{truncatedLane<0>(fx) + 0x7FFF, truncatedLane<0>(down)};
        if (h.hasLower) {
            h.lower = Edge{truncatedLane<1>(fx) + 0x7FFF, truncatedLane<1>(down)};
            h.pairFx = _mm_set_epi64x(h.lower.fx, h.longEdge.fx);
            h.pairStep = _mm_set_epi64x(h.lower.step, h.longEdge.step);
        }
        if (h.hasUpper) {
            h.upper = Edge{truncatedLane<2>(fx) + 0x7FFF, truncatedLane<2>(down)};
        }
    } else {
        const Fixed f = fixedPair(_mm_unpacklo_pd(xyP, xyP), _mm_unpacklo_pd(dyd, dyd), _mm_cvtps_pd(dxdy));
        h.longEdge = Edge{_mm_cvttsd_si64(f.fx) + 0x7FFF, floorStep(f.st, f.stc)};
        if (h.hasLower) {
            h.lower = Edge{_mm_cvttsd_si64(_mm_unpackhi_pd(f.fx, f.fx)) + 0x7FFF,
                           floorStep(_mm_unpackhi_pd(f.st, f.st), _mm_unpackhi_pd(f.stc, f.stc))};
            h.pairFx = _mm_set_epi64x(h.lower.fx, h.longEdge.fx);
            h.pairStep = _mm_set_epi64x(h.lower.step, h.longEdge.step);
        }
        if (h.hasUpper) {
            const Fixed u = fixedPair(_mm_unpacklo_pd(xyQ, xyQ), _mm_unpackhi_pd(dyd, dyd),
                                      _mm_cvtps_pd(_mm_movehl_ps(dxdy, dxdy)));
            h.upper = Edge{_mm_cvttsd_si64(u.fx) + 0x7FFF, floorStep(u.st, u.stc)};
        }
    }
}

// Whether the one scanline of a triangle that has one (iyR = iyP + 1,
// inside the clip box) holds a pixel centre inside it: trifill::rowSpan of
// the two edges the walk takes there, each at its first scanline as
// setUpEdges makes it (trifill::fixedX of x0 + dy * dxdy, the same
// operations): the long edge P-R and the lower half's edge P-Q where Q
// lies above the scanline's centre, else the upper half's Q-R (from Q).
// The arguments are setUpEdges's.
[[gnu::always_inline]] inline bool oneRowHoldsCentre(const Halves &h, __m128d xyP, __m128d xyQ, __m128d dyd,
                                                     __m128 dxdy, const __glClipBox &box)
{
    constexpr double lim = 4503599627370496.0; // 2^52
    // The long edge in the low lane, the other in the high lane.
    const __m128d x0 = h.hasLower ? _mm_unpacklo_pd(xyP, xyP) : _mm_unpacklo_pd(xyP, xyQ);
    const __m128d dy = h.hasLower ? _mm_unpacklo_pd(dyd, dyd) : dyd;
    const __m128d dd = _mm_cvtps_pd(h.hasLower ? dxdy : _mm_shuffle_ps(dxdy, dxdy, _MM_SHUFFLE(3, 3, 2, 0)));
    const __m128d fx = _mm_min_pd(
        _mm_max_pd(_mm_add_pd(_mm_mul_pd(_mm_add_pd(x0, _mm_mul_pd(dy, dd)), _mm_set1_pd(65536.0)), _mm_set1_pd(0.5)),
                   _mm_set1_pd(-lim)),
        _mm_set1_pd(lim));
    const int64_t fxLong = _mm_cvttsd_si64(fx) + 0x7FFF, fxOther = _mm_cvttsd_si64(_mm_unpackhi_pd(fx, fx)) + 0x7FFF;
    int64_t first, last;
    double off; // (not read)
    return trifill::rowSpan(h.ccw ? fxLong : fxOther, h.ccw ? fxOther : fxLong, box.x0, box.x1, first, last, off);
}

// The state of a walk along the left and right edges, with the left
// edge's colour.
struct ColourWalker {
    int64_t fx, step, z, dz, fr, stepRight;
    __m128 v, dv;
};

// What the colour set-up gives the walk: the gradients along x in the
// walk's lanes (laneOrder) and widened to double (the left edges' colours
// it puts into the halves).
template <bool Wide>
struct ColourSetUp {
    __m128 dvdx;
    Gradients<Wide> g;
};

// Walks the halves' scanlines within the clip box (trifill::walk, both
// halves in one loop), storing each span and marking the rows dirty at
// each (no flag carried along).  The edges pass the rows below the
// clip box in the steps trifill::walk takes: a half's rows below it in one
// step, and the rest of a half that lies wholly below it in another.
// dzdxD is double(dzdx).
// Not Deferred, colours is the colours' set-up (a ColourSetUp<Wide>: dvdx
// in the walk's lanes, g the gradients, dvdx widened to double), made
// before the walk.
// Deferred, colours is a callable that makes it (bringing the vertices up
// to date first and putting the left edges' colours into h), called only
// at the first pixel that passes the depth test: most triangles of a scene
// of small ones cover no pixel centre or only hidden ones, and then cost
// no colour set-up and no lighting.  The left edge's colour at that row is
// made by the operations the walk not Deferred makes from the edge's first
// row (the advances past the rows below the box, then a step a row), so it
// is the same.  (For triangles whose pixels mostly pass, the set-up first
// costs less.)
template <GLenum F, bool Write, bool Alpha, bool Wide, bool Steep, bool Deferred, class Colours>
[[gnu::always_inline]] inline void walkHalves(Halves &h, const __glClipBox &box, const KeptCursor &cur, GLint dzdx,
                                              __m128d dzdxD, const Colours &colours)
{
    // The left and right edges' fixed x side by side (stepped together),
    // the left edge's depth and colour (Deferred: stepped before the
    // colours are set up whatever it holds).
    __m128i edges, steps;
    int64_t z, dz;
    __m128 v = _mm_undefined_ps(), dv = _mm_undefined_ps();
    ColourWalker w{};
    const auto takeLeft = [&](const Edge &e, const Depth &d, [[maybe_unused]] const Colour &c) {
        w.fx = e.fx;
        w.step = e.step;
        w.z = d.z;
        w.dz = d.dz;
        if constexpr (!Deferred) {
            w.v = c.v;
            w.dv = c.dv;
        }
    };
    const auto takeRight = [&](const Edge &e) {
        w.fr = e.fx;
        w.stepRight = e.step;
    };
    const auto high = [](__m128i both) { return _mm_cvtsi128_si64(_mm_unpackhi_epi64(both, both)); };
    const int64_t by0 = box.y0, by1 = box.y1;
    int64_t y, yEnd, ySwitch = INT64_MAX;
    if (h.hasLower && h.iyQ > by0) {
        // The lower half has rows in the box; the upper half follows it,
        // from iyQ (inside the box), when it has rows there.
        if (h.ccw) {
            edges = h.pairFx;
            steps = h.pairStep;
            z = h.longZ.z;
            dz = h.longZ.dz;
            if constexpr (!Deferred) {
                v = h.longC.v;
                dv = h.longC.dv;
            }
        } else {
            edges = _mm_shuffle_epi32(h.pairFx, _MM_SHUFFLE(1, 0, 3, 2));
            steps = _mm_shuffle_epi32(h.pairStep, _MM_SHUFFLE(1, 0, 3, 2));
            z = h.lowerZ.z;
            dz = h.lowerZ.dz;
            if constexpr (!Deferred) {
                v = h.lowerC.v;
                dv = h.lowerC.dv;
            }
        }
        y = h.iyP;
        yEnd = std::min(h.iyQ, by1);
        if (h.hasUpper) {
            ySwitch = yEnd;
            yEnd = std::min(h.iyR, by1);
        }
    } else {
        // Only the upper half has rows in the box; the long edge passes
        // the lower half first.
        if (h.ccw) {
            takeLeft(h.longEdge, h.longZ, h.longC);
            w.stepRight = 0;
            if (h.hasLower) {
                const int64_t n = h.iyQ - h.iyP;
                w.fx += n * w.step;
                if constexpr (!Deferred) {
                    w.v = advanceColour<Wide>(w.v, w.dv, n);
                }
                w.z += n * w.dz;
            }
            takeRight(h.upper);
        } else {
            takeRight(h.longEdge);
            if (h.hasLower) {
                w.fr += (h.iyQ - h.iyP) * w.stepRight;
            }
            takeLeft(h.upper, h.upperZ, h.upperC);
        }
        y = h.iyQ;
        yEnd = std::min(h.iyR, by1);
        edges = _mm_set_epi64x(w.fr, w.fx);
        steps = _mm_set_epi64x(w.stepRight, w.step);
        z = w.z;
        dz = w.dz;
        if constexpr (!Deferred) {
            v = w.v;
            dv = w.dv;
        }
    }
    if (y < by0) {
        const int64_t n = by0 - y;
        edges = _mm_set_epi64x(high(edges) + n * high(steps), _mm_cvtsi128_si64(edges) + n * _mm_cvtsi128_si64(steps));
        if constexpr (!Deferred) {
            v = advanceColour<Wide>(v, dv, n);
        }
        z += n * dz;
        y = by0;
    }

    // The clip box's x limits, read in place at each span, and the left
    // edge's depth step, at each row (their address given out, so that the
    // stores may alias them, as far as the optimizer knows): three values
    // less for the row loop to keep in registers or in its own spill slots.
    // With them, for a steep triangle, the depths a span may end at
    // (trifill::spanWithin): the whole words zFirst .. zFirst + zSpread
    // (with NaN bounds none, zFirst then the conversion's INT64_MIN), and
    // the pixels' depth step.  A tame triangle's spans are drawn as
    // trifill::walk<false> draws them: the bounds are the words'.
    const __m128d zLow = Steep ? h.zLow : _mm_setzero_pd(), zHigh = Steep ? h.zHigh : _mm_set_sd(4294967295.0);
    uint64_t zFirst = 0, zSpread = 0;
    if constexpr (Steep) {
        const int64_t zLowWord = _mm_cvttsd_si64(h.zLow);
        zFirst = uint64_t(zLowWord) + uint64_t(double(zLowWord) < _mm_cvtsd_f64(h.zLow));
        zSpread = uint64_t(_mm_cvttsd_si64(h.zHigh)) - zFirst;
    }
    SpanLimits<Steep> limits = spanLimits<Steep>(box.x0, box.x1, dz, dzdx, zFirst, zSpread);
    asm("" : : "r"(&limits) : "memory");
    const GLuint zStep = GLuint(dzdx);
    // The pixel walk's values and steps, without the alpha plane with a
    // 0 (as in the span store), and the gradients (Deferred: once the
    // colours are set up).
    const __m128 keep = Alpha ? _mm_castsi128_ps(_mm_set1_epi32(-1)) : _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
    __m128 pixelStep;
    if constexpr (!Deferred) {
        pixelStep = Alpha ? colours.dvdx : _mm_and_ps(colours.dvdx, keep);
    }
    Gradients<Wide> made;
    const Gradients<Wide> &g = [&]() -> const Gradients<Wide> & {
        if constexpr (Deferred) {
            return made;
        } else {
            return colours.g;
        }
    }();
    bool ready = false;
    // The left edge's colour at row yNow, where the colours are set up:
    // from the colour at the edge's first row, what the walk does to it
    // (where the walk starts worked out again from h, off the row loop).
    const auto colourAtRow = [&](int64_t yNow) {
        const int64_t y0 = box.y0;
        const bool lowerFirst = h.hasLower && h.iyQ > y0;
        const int64_t begin = lowerFirst ? h.iyP : h.iyQ;
        // The upper half's left edge, when not ccw, after the lower half:
        // it starts at iyQ, inside the box.
        const bool upperEdge = lowerFirst && !h.ccw && yNow >= h.iyQ;
        const Colour c = h.ccw ? h.longC : upperEdge || !lowerFirst ? h.upperC : h.lowerC;
        int64_t from = std::max(begin, y0);
        v = c.v;
        if (upperEdge) {
            from = h.iyQ;
        } else {
            if (!lowerFirst && h.ccw && h.hasLower) {
                v = advanceColour<Wide>(v, c.dv, h.iyQ - h.iyP);
            }
            if (begin < y0) {
                v = advanceColour<Wide>(v, c.dv, y0 - begin);
            }
        }
        dv = c.dv;
        for (int64_t i = from; i < yNow; i++) {
            v = _mm_add_ps(v, dv);
        }
    };
    [[maybe_unused]] const auto colourUp = [&](int64_t yNow) {
        if constexpr (Deferred) {
            const ColourSetUp<Wide> su = colours();
            made = su.g;
            pixelStep = Alpha ? su.dvdx : _mm_and_ps(su.dvdx, keep);
            colourAtRow(yNow);
            ready = true;
        }
    };
    // The cursor read through a plain pointer (not through the thread's
    // block, whose address each read would work out again).
    const KeptCursor *rows = &cur;
    asm("" : "+r"(rows));
    // Row y's depth words, stepped with y (by the stride read in place: a
    // copy would be one more value for the row loop to keep).
    uintptr_t depthRow = rows->depth + uintptr_t(y * rows->depthStride);
    // The rows up to ySwitch, then (the edges switched) those up to yEnd:
    // one loop, with no test of the switch in each row.
    int64_t yStop = std::min(ySwitch, yEnd);
    for (;;) {
        for (; y < yStop; y++) {
            int64_t first, last;
            __m128d off;
            if (rowSpan(edges, limits.x0, limits.x1, first, last, off)) {
                GLuint zz = depthAt(z, off, dzdxD, zLow, zHigh);
                // A steep triangle's span whose last depth would leave the
                // bounds keeps its first (trifill::spanWithin).
                GLuint step = zStep;
                if constexpr (Steep) {
                    if (uint64_t(int64_t(zz) + limits.dzdx * (last - first - 1)) - limits.zFirst > limits.zSpread)
                        [[unlikely]] {
                        step = 0;
                    }
                }
                // The row's depth words from y, pixel k counting up to 0
                // at the span's end.
                const GLuint *const eEnd = reinterpret_cast<const GLuint *>(depthRow) + last;
                ptrdiff_t k = ptrdiff_t(first - last);
                // Pixels that fail the test before the first that passes.
                if (!__glDepthPasses<testOf<F>>(zz, eEnd[k])) [[unlikely]] {
                    do {
                        zz += step;
                        if (++k == 0) {
                            goto next;
                        }
                    } while (!__glDepthPasses<testOf<F>>(zz, eEnd[k]));
                }
                if constexpr (Deferred) {
                    if (!ready) [[unlikely]] {
                        colourUp(y);
                    }
                }
                {
                    // value + off * step, in double, rounded to single.
                    __m128 first4;
                    if constexpr (Wide) {
                        first4 = narrow(widen(v) + broadcast(_mm_cvtsd_f64(off)) * g.dx);
                    } else {
                        const __m128d o = _mm_unpacklo_pd(off, off);
                        const __m128 lo = _mm_cvtpd_ps(_mm_add_pd(_mm_cvtps_pd(v), _mm_mul_pd(o, g.dxLo)));
                        const __m128 hi =
                            _mm_cvtpd_ps(_mm_add_pd(_mm_cvtps_pd(_mm_movehl_ps(v, v)), _mm_mul_pd(o, g.dxHi)));
                        first4 = _mm_movelh_ps(lo, hi);
                    }
                    __glRGB8Walk c{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
                    c.c = Alpha ? first4 : _mm_and_ps(first4, keep);
                    c.d = pixelStep;
                    for (ptrdiff_t j = ptrdiff_t(first - last); j < k; j++) {
                        c.step();
                    }
                    // From the first pixel that passes (tested again: one
                    // loop, its test and store in one pass per pixel).
                    GLuint *dEnd = const_cast<GLuint *>(eEnd);
                    uint32_t *pEnd = reinterpret_cast<uint32_t *>(uintptr_t(dEnd) +
                                                                  (rows->colour + uintptr_t(y * rows->colourStride)));
                    // The row addresses taken as they are (the colour's
                    // not as an offset from the depth word's): the loop
                    // then steps one index for the three rows.
                    asm("" : "+r"(pEnd), "+r"(dEnd));
                    GLubyte *const aEnd =
                        Alpha ? reinterpret_cast<GLubyte *>(rows->alpha + uintptr_t(y * rows->alphaStride)) + last
                              : nullptr;
                    do {
                        if constexpr (F == kStampedLequal) {
                            // Each pixel stored takes the run's stamp; a
                            // depth equal to the one stored passes where
                            // the stamp there is not later than the run's.
                            const trifill::Stamps &st = trifill::stamps;
                            GLuint *const stamp = reinterpret_cast<GLuint *>(uintptr_t(dEnd + k) + st.delta);
                            if (zz < dEnd[k] || (zz == dEnd[k] && *stamp <= st.stamp)) {
                                storeKept<Write, Alpha, Wide>(dEnd, pEnd, aEnd, k, zz, c);
                                *stamp = st.stamp;
                            }
                        } else if (__glDepthPasses<F>(zz, dEnd[k])) {
                            storeKept<Write, Alpha, Wide>(dEnd, pEnd, aEnd, k, zz, c);
                        }
                        zz += step;
                        c.step();
                    } while (++k != 0);
                    *rows->dirty = 1;
                }
            }
        next:
            edges = _mm_add_epi64(edges, steps);
            depthRow += uintptr_t(rows->depthStride);
            v = _mm_add_ps(v, dv);
            z += limits.dz;
        }
        if (yStop == yEnd) {
            break;
        }
        // The left edge goes on through the upper half when it is the
        // long edge.
        yStop = yEnd;
        if (h.ccw) {
            edges = _mm_unpacklo_epi64(edges, _mm_cvtsi64_si128(h.upper.fx));
            steps = _mm_unpacklo_epi64(steps, _mm_cvtsi64_si128(h.upper.step));
        } else {
            // The left edge's lane replaced, the right edge's kept.
            const auto low = [](__m128i both, int64_t x) {
                return _mm_castpd_si128(_mm_move_sd(_mm_castsi128_pd(both), _mm_castsi128_pd(_mm_cvtsi64_si128(x))));
            };
            edges = low(edges, h.upper.fx);
            steps = low(steps, h.upper.step);
            z = h.upperZ.z;
            limits.dz = h.upperZ.dz;
            if (!Deferred || ready) {
                v = h.upperC.v;
                dv = h.upperC.dv;
            }
        }
    }
}

// The colours' set-up of a triangle (the vertices' colours read): their
// gradients (dvdx, and grads), and the left edges' colours put into h.
// dys and dxs are dyPR, dyQR and dxPR, dxQR in double, inverse 1 / area
// (also in both lanes of inv), dxdyLeft the left edges' dx/dy and dyd
// their distances from their first scanlines (as the depth's set-up takes
// them).
template <bool Alpha, bool Wide>
[[gnu::always_inline]] inline void setUpColours(const __glVertexRecord *P, const __glVertexRecord *Q,
                                                const __glVertexRecord *R, Halves &h, __m128d dys, __m128d dxs,
                                                double inverse, __m128d inv, __m128d dxdyLeft, __m128d dyd,
                                                __m128 &dvdx, Gradients<Wide> &grads)
{
    // Colours: their gradients, (ac * dyQR - bc * dyPR) * inverse and
    // (bc * dxPR - ac * dxQR) * inverse, and the left edges' values.
    // The colours in the walk's lanes.
    const __m128 cP = laneOrder<Alpha>(_mm_loadu_ps(&P->color->r)), cQ = laneOrder<Alpha>(_mm_loadu_ps(&Q->color->r)),
                 cR = laneOrder<Alpha>(_mm_loadu_ps(&R->color->r));
    if constexpr (Wide) {
        const Doubles4 ac = widen(_mm_sub_ps(cP, cR)), bc = widen(_mm_sub_ps(cQ, cR));
        const Doubles4 yQR = broadcast(_mm_cvtsd_f64(_mm_unpackhi_pd(dys, dys))), yPR = broadcast(_mm_cvtsd_f64(dys));
        const Doubles4 xPR = broadcast(_mm_cvtsd_f64(dxs)), xQR = broadcast(_mm_cvtsd_f64(_mm_unpackhi_pd(dxs, dxs)));
        const Doubles4 inv4 = broadcast(inverse);
        dvdx = narrow((ac * yQR - bc * yPR) * inv4);
        grads.dx = widen(dvdx);
        grads.dy = widen(narrow((bc * xPR - ac * xQR) * inv4));
    } else {
        const __m128 ac = _mm_sub_ps(cP, cR), bc = _mm_sub_ps(cQ, cR);
        const __m128d acLo = _mm_cvtps_pd(ac), acHi = _mm_cvtps_pd(_mm_movehl_ps(ac, ac));
        const __m128d bcLo = _mm_cvtps_pd(bc), bcHi = _mm_cvtps_pd(_mm_movehl_ps(bc, bc));
        const __m128d yQR = _mm_unpackhi_pd(dys, dys), yPR = _mm_unpacklo_pd(dys, dys);
        const __m128d xPR = _mm_unpacklo_pd(dxs, dxs), xQR = _mm_unpackhi_pd(dxs, dxs);
        const auto dx = [&](__m128d a, __m128d b) {
            return _mm_cvtpd_ps(_mm_mul_pd(_mm_sub_pd(_mm_mul_pd(a, yQR), _mm_mul_pd(b, yPR)), inv));
        };
        const auto dy = [&](__m128d a, __m128d b) {
            return _mm_cvtpd_ps(_mm_mul_pd(_mm_sub_pd(_mm_mul_pd(b, xPR), _mm_mul_pd(a, xQR)), inv));
        };
        const __m128 dxLo = dx(acLo, bcLo), dxHi = dx(acHi, bcHi);
        dvdx = _mm_movelh_ps(dxLo, dxHi);
        const __m128 dyLo = dy(acLo, bcLo), dyHi = dy(acHi, bcHi);
        grads = Gradients<Wide>{_mm_cvtps_pd(dxLo), _mm_cvtps_pd(dxHi), _mm_cvtps_pd(dyLo), _mm_cvtps_pd(dyHi)};
    }
    // The same left edges as the depth's.
    if (h.ccw) {
        h.longC = colourAt(_mm_unpacklo_pd(dxdyLeft, dxdyLeft), _mm_unpacklo_pd(dyd, dyd), cP, grads);
    } else {
        if (h.hasLower) {
            h.lowerC = colourAt(_mm_unpacklo_pd(dxdyLeft, dxdyLeft), _mm_unpacklo_pd(dyd, dyd), cP, grads);
        }
        if (h.hasUpper) {
            h.upperC = colourAt(_mm_unpackhi_pd(dxdyLeft, dxdyLeft), _mm_unpackhi_pd(dyd, dyd), cQ, grads);
        }
    }
}

// The limits of trifill::tame in the lanes the kept fill compares them in
// (the code for AVX2 compares the edge vectors' and the depths' side by
// side, and the gradients' and the changes', with the bits but the
// sign's of eight floats and of four doubles).
struct alignas(32) TameLimits {
    union {
        struct {
            float span[4]; // the edge vectors'
            float room[4]; // the depths' from the middle
        };
        Floats8 lengths8;
    };
    union {
        struct {
            double gradients[2], rates[2];
        };
        Doubles4 changes4;
    };
    union {
        uint32_t abs[4]; // the bits but the sign's
        Ints8 abs8;
    };
    Longs4 abs4;
    float middle[4]; // the words' middle
};
constexpr TameLimits tameLimits{
    {{{trifill::kTameSpan, trifill::kTameSpan, trifill::kTameSpan, trifill::kTameSpan},
      {2147483648.0f - trifill::kTameZMargin, 2147483648.0f - trifill::kTameZMargin,
       2147483648.0f - trifill::kTameZMargin, 2147483648.0f - trifill::kTameZMargin}}},
    {{{trifill::kTameDzdx, trifill::kTameDzdy}, {trifill::kTameRate, trifill::kTameRate}}},
    {.abs8 = {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF}},
    {0x7FFFFFFFFFFFFFFF, 0x7FFFFFFFFFFFFFFF, 0x7FFFFFFFFFFFFFFF, 0x7FFFFFFFFFFFFFFF},
    {2147483648.0f, 2147483648.0f, 2147483648.0f, 2147483648.0f}};

// The triangle's scanlines (trifill::firstScanline): iyP, iyQ and iyR in
// the low three lanes of iy, where one of them is in the clip box; false
// where none is, and nothing is to be drawn.  Done before anything else,
// for the many triangles of a far scene that have none.
template <bool Wide>
[[gnu::always_inline]] inline bool scanlinesInBox(const __glVertexRecord *P, const __glVertexRecord *Q,
                                                  const __glVertexRecord *R, const __glClipBox &box, __m128i &iy)
{
    if constexpr (Wide) {
        // The three side by side: the fixed values y * 65536 + 0.5 rounded
        // down, and (f + 0x7FFF) >> 16 as the integer below (f + 32767) /
        // 65536.  Each step is exact in double, and the scanlines are
        // within int's: the render procs and the list replay hand the fill
        // only window coordinates within the set-up's range.
        static_assert(trifill::kMaxWindowCoord + 1.0 < 2147483647.0, "the scanlines fit an int");
        const Doubles4 ys = {double(P->windowCoord.y), double(Q->windowCoord.y), double(R->windowCoord.y), 0.0};
        const Doubles4 fixed = roundWide<true>(ys * 65536.0 + 0.5);
        const Doubles4 lines = roundWide<true>((fixed + 32767.0) * (1.0 / 65536.0));
        iy = __m128i(__builtin_convertvector(lines, Ints4));
        const int64_t iyP = _mm_cvtsi128_si32(iy), iyR = _mm_cvtsi128_si32(_mm_unpackhi_epi64(iy, iy));
        return std::max(iyP, int64_t(box.y0)) < std::min(iyR, int64_t(box.y1));
    } else {
        // The fixed values rounded down, below the window's origin too.
        const auto scanline = [](GLfloat y) {
            return (floorFixed(_mm_set_sd(double(y) * 65536.0 + 0.5)) + 0x7FFF) >> 16;
        };
        const int64_t iyP = scanline(P->windowCoord.y), iyR = scanline(R->windowCoord.y);
        if (std::max(iyP, int64_t(box.y0)) >= std::min(iyR, int64_t(box.y1))) {
            return false;
        }
        iy = _mm_setr_epi32(int(iyP), int(scanline(Q->windowCoord.y)), int(iyR), 0);
        return true;
    }
}

// The fill of a triangle with a scanline in the clip box (iy:
// scanlinesInBox's), inlined into each of the fills below, once for the
// processors of the build's baseline and once for those with AVX2 (the same
// operations in three-operand form, fewer register copies).
template <class M, GLenum F, bool Write, bool Alpha, bool Lazy, bool Wide>
[[gnu::always_inline]] inline void fillRows(__glRenderContext *gc, __glVertexRecord *P, __glVertexRecord *Q,
                                            __glVertexRecord *R, const __glShade *sh, __m128i iy)
{
    using namespace trifill;
    // The clip box read in place (a copy would be stored and read again).
    const __glClipBox &box = gc->clipBox;
    // The window coordinates, x and y of each vertex in double.
    const __m128 wP = _mm_loadu_ps(&P->windowCoord.x), wQ = _mm_loadu_ps(&Q->windowCoord.x),
                 wR = _mm_loadu_ps(&R->windowCoord.x);
    const __m128d xyP = _mm_cvtps_pd(wP), xyQ = _mm_cvtps_pd(wQ);
    const __m128d half = _mm_set1_pd(0.5);
    Halves h;
    h.iyP = _mm_cvtsi128_si32(iy);
    h.iyQ = _mm_cvtsi128_si32(_mm_shuffle_epi32(iy, _MM_SHUFFLE(1, 1, 1, 1)));
    h.iyR = _mm_cvtsi128_si32(_mm_unpackhi_epi64(iy, iy));
    // The scanlines of P and Q as doubles.
    const Doubles2 iyPQ = Doubles2(_mm_cvtepi32_pd(iy));

    // The edge vectors: dxPR, dxQR, dyPR, dyQR.
    const __m128 d4 = _mm_loadu_ps(&sh->dxAC);
    // Edges: dx/dy of P-R, P-Q and Q-R in one division; the long edge and
    // the lower half's edge start at P's first scanline, set up side by
    // side (the upper half's only where it has scanlines in the box).
    const __m128 dPQ = _mm_sub_ps(wP, wQ); // xP - xQ, yP - yQ
    const __m128 dxdy =
        _mm_div_ps(_mm_unpacklo_ps(d4, dPQ), _mm_unpackhi_ps(d4, _mm_shuffle_ps(dPQ, dPQ, _MM_SHUFFLE(1, 1, 1, 1))));
    // The distances of P and Q from their first scanlines' centres, in
    // single, and widened to double.
    const __m128 dyPQ = _mm_cvtpd_ps(_mm_sub_pd(_mm_add_pd(__m128d(iyPQ), half), _mm_unpackhi_pd(xyP, xyQ)));
    const __m128d dyd = _mm_cvtps_pd(dyPQ);
    // (Each below 1: firstScanline puts the first scanline's centre less
    // than one scanline above the vertex.)
    h.ccw = sh->longEdgeLeft;
    h.hasLower = h.iyQ > h.iyP;
    h.hasUpper = h.iyR > h.iyQ && h.iyQ < box.y1;
    // A triangle of one scanline (inside the clip box) whose span there
    // holds no pixel centre stores nothing: many of a far molecule's
    // triangles a pixel or less large.  It returns here, before the
    // edges', depths' and colours' set-up.
    if (h.iyR - h.iyP == 1 && !oneRowHoldsCentre(h, xyP, xyQ, dyd, dxdy, box)) {
        return;
    }
    setUpEdges<Wide>(h, xyP, xyQ, dyd, dxdy);
    // A triangle whose vertices are left to this fill and none of whose
    // rows in the clip box holds a pixel centre inside it (about half of
    // those a far molecule's spheres leave to it) stores nothing: it
    // returns before its depths are set up.  (Most of the triangles the
    // fill is given lit cover one: for them the test would cost more than
    // it saves.)
    if (Lazy && !coversCentre(h, box)) {
        return;
    }

    // Depth gradients: dz/dx = (ac * dyQR - bc * dyPR) * inverse and dz/dy
    // = (bc * dxPR - ac * dxQR) * inverse side by side, as (ac, bc) * (dyQR,
    // dxPR) - (bc, ac) * (dyPR, dxQR); trifill::saturateInt of both.
    const __m128d dxs = _mm_cvtps_pd(d4), dys = _mm_cvtps_pd(_mm_movehl_ps(d4, d4));
    const __m128d c1 = _mm_shuffle_pd(dys, dxs, 1), c2 = _mm_shuffle_pd(dys, dxs, 2);
    const double inverse = 1.0 / double(sh->area);
    const __m128d inv = _mm_set1_pd(inverse);
    GLint dzdx;
    __m128d dzd; // double(dzdx), double(dzdy)
    {
        const __m128 zd = _mm_sub_ps(_mm_unpackhi_ps(wP, wQ), _mm_shuffle_ps(wR, wR, _MM_SHUFFLE(2, 2, 2, 2)));
        const __m128d a = _mm_cvtps_pd(zd), b = _mm_shuffle_pd(a, a, 1);
        __m128d g = _mm_mul_pd(_mm_sub_pd(_mm_mul_pd(a, c1), _mm_mul_pd(b, c2)), inv);
        g = _mm_and_pd(g, _mm_cmpord_pd(g, g));
        g = _mm_min_pd(_mm_max_pd(g, _mm_set1_pd(-2147483648.0)), _mm_set1_pd(2147483647.0));
        const __m128i gi = _mm_cvttpd_epi32(g);
        dzdx = _mm_cvtsi128_si32(gi);
        dzd = _mm_cvtepi32_pd(gi);
    }

    // The left edges' depth (trifill::setLeft) side by side: the lower
    // half's left edge (the long edge when ccw, else P-Q; from P) and Q-R
    // (from Q; the upper half's left edge when not ccw and it has rows).
    // dz = saturateInt(dzdy + dxdy * dzdx), z = depthValue(zs + dy * dz).
    const __m128d dxdyLeft = _mm_cvtps_pd(h.ccw ? _mm_shuffle_ps(dxdy, dxdy, _MM_SHUFFLE(2, 2, 2, 0))
                                                : _mm_shuffle_ps(dxdy, dxdy, _MM_SHUFFLE(2, 2, 2, 1)));
    // The depth changes along P-Q and Q-R, dzdy + dxdy * dzdx (also what the
    // tame test bounds), and along the left edges: P-R's in the low lane
    // when ccw.
    const __m128d rates = _mm_add_pd(
        _mm_unpackhi_pd(dzd, dzd),
        _mm_mul_pd(_mm_cvtps_pd(_mm_shuffle_ps(dxdy, dxdy, _MM_SHUFFLE(2, 2, 2, 1))), _mm_unpacklo_pd(dzd, dzd)));
    {
        __m128d g = rates;
        if (h.ccw) {
            g = _mm_move_sd(g, _mm_add_sd(_mm_unpackhi_pd(dzd, dzd), _mm_mul_sd(dxdyLeft, dzd)));
        }
        g = _mm_and_pd(g, _mm_cmpord_pd(g, g));
        g = _mm_min_pd(_mm_max_pd(g, _mm_set1_pd(-2147483648.0)), _mm_set1_pd(2147483647.0));
        // dz as whole doubles (saturateInt's values).
        const __m128d dz = _mm_cvtepi32_pd(_mm_cvttpd_epi32(g));
        const __m128d zs = _mm_cvtps_pd(_mm_unpackhi_ps(wP, wQ));
        const __m128d z =
            _mm_min_pd(_mm_max_pd(_mm_add_pd(zs, _mm_mul_pd(dyd, dz)), _mm_setzero_pd()), _mm_set1_pd(4294967295.0));
        const Depth first{_mm_cvttsd_si64(z), _mm_cvttsd_si64(dz)};
        if (h.ccw) {
            h.longZ = first;
        } else {
            h.lowerZ = first;
            h.upperZ = Depth{_mm_cvttsd_si64(_mm_unpackhi_pd(z, z)), _mm_cvttsd_si64(_mm_unpackhi_pd(dz, dz))};
        }
    }
    // trifill::tame: the edge vectors, the depths (zP, zQ, zR, zR) at most
    // kTameZMargin from the words' middle (less by the single rounding of
    // the difference, a few words), the gradients and the depth changes
    // along P-Q and Q-R (gy + dx/dy * gx, in double); NaN is steep.  The
    // limits are read from memory by the comparisons.
    bool steep;
    {
        // (Through a pointer the optimizer does not follow: the values
        // known, it would load each into a register first.)
        const TameLimits *limit = &tameLimits;
        asm("" : "+r"(limit));
        const __m128 zs = _mm_shuffle_ps(_mm_unpackhi_ps(wP, wQ), wR, _MM_SHUFFLE(2, 2, 1, 0));
        const __m128 zMiddle = _mm_sub_ps(zs, _mm_load_ps(limit->middle));
        if constexpr (Wide) {
            // The edge vectors and the depths from the middle side by
            // side, and the gradients and the changes: each set compared
            // in one step.
            const Floats8 lengths = __builtin_shufflevector(Floats4(d4), Floats4(zMiddle), 0, 1, 2, 3, 4, 5, 6, 7);
            const Ints8 outside = notAtMost(Floats8(Ints8(lengths) & limit->abs8), limit->lengths8);
            const Doubles4 changes = __builtin_shufflevector(Doubles2(dzd), Doubles2(rates), 0, 1, 2, 3);
            const Longs4 beyond = notAtMost(Doubles4(Longs4(changes) & limit->abs4), limit->changes4);
            steep = anySet(outside | Ints8(beyond));
        } else {
            const __m128 abs = _mm_load_ps(reinterpret_cast<const float *>(limit->abs));
            const __m128d absD = _mm_castps_pd(abs);
            const __m128 outside = _mm_or_ps(_mm_cmpnle_ps(_mm_and_ps(d4, abs), _mm_load_ps(limit->span)),
                                             _mm_cmpnle_ps(_mm_and_ps(zMiddle, abs), _mm_load_ps(limit->room)));
            const __m128d beyond = _mm_or_pd(_mm_cmpnle_pd(_mm_and_pd(dzd, absD), _mm_load_pd(limit->gradients)),
                                             _mm_cmpnle_pd(_mm_and_pd(rates, absD), _mm_load_pd(limit->rates)));
            steep = _mm_movemask_ps(_mm_or_ps(outside, _mm_castpd_ps(beyond))) != 0;
        }
    }
    if (steep) {
        // trifill::depthBounds, in the z lanes: the least and the greatest
        // z side by side in double, widened by the slack and limited to the
        // words.  Where a z is NaN or infinite (never so for vertices
        // inside the clip volume) both bounds are NaN (the sum's 0 is then
        // NaN): the NaN bound passes through maxsd and minsd, and its
        // conversion gives the word 0, as depthValue gives for NaN.
        const __m128 sum = _mm_add_ps(_mm_add_ps(wP, wQ), wR), zero = _mm_sub_ps(sum, sum);
        const __m128 lowest = _mm_min_ps(_mm_min_ps(wP, wQ), wR), highest = _mm_max_ps(_mm_max_ps(wP, wQ), wR);
        __m128d b = _mm_cvtps_pd(
            _mm_add_ps(_mm_unpackhi_ps(lowest, highest), _mm_shuffle_ps(zero, zero, _MM_SHUFFLE(2, 2, 2, 2))));
        b = _mm_add_pd(b, _mm_setr_pd(-trifill::kDepthSlack, trifill::kDepthSlack));
        h.zLow = _mm_max_sd(_mm_setzero_pd(), b);
        h.zHigh = _mm_min_sd(_mm_set_sd(4294967295.0), _mm_unpackhi_pd(b, b));
    }
    // The colours, set up by the walk at the first pixel that passes the
    // depth test; vertices the render proc left to this fill are brought
    // up to date first.
    const auto setUp = [&]() {
        if (Lazy) {
            const GLuint needs =
                gc->vertex.vertexNeeds | (P->color == &P->backColor ? __GL_VX_BACK_COLOR : __GL_VX_FRONT_COLOR);
            if (needs & ~(P->validMask & Q->validMask & R->validMask)) {
                if (needs & ~P->validMask) {
                    validateLazily(gc, P, needs);
                }
                if (needs & ~Q->validMask) {
                    validateLazily(gc, Q, needs);
                }
                if (needs & ~R->validMask) {
                    validateLazily(gc, R, needs);
                }
            }
        }

        ColourSetUp<Wide> su;
        setUpColours<Alpha, Wide>(P, Q, R, h, dys, dxs, inverse, inv, dxdyLeft, dyd, su.dvdx, su.g);
        return su;
    };

    // The storing walk: the colours set up first, or (Lazy) at the first
    // pixel that passes the depth test; a steep triangle's depths within
    // its bounds.
    // (The rows' cursor looked up just before the walk, where its address
    // serves the walk too.)
    if (Lazy) {
        const KeptCursor &cur = keptCursor(gc);
        if (steep) {
            walkHalves<F, Write, Alpha, Wide, true, true>(h, box, cur, dzdx, dzd, setUp);
        } else {
            walkHalves<F, Write, Alpha, Wide, false, true>(h, box, cur, dzdx, dzd, setUp);
        }
    } else {
        ColourSetUp<Wide> su;
        setUpColours<Alpha, Wide>(P, Q, R, h, dys, dxs, inverse, inv, dxdyLeft, dyd, su.dvdx, su.g);
        const KeptCursor &cur = keptCursor(gc);
        if (steep) {
            walkHalves<F, Write, Alpha, Wide, true, false>(h, box, cur, dzdx, dzd, su);
        } else {
            walkHalves<F, Write, Alpha, Wide, false, false>(h, box, cur, dzdx, dzd, su);
        }
    }
}

} // namespace kept
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// The body of a fill, out of line: a triangle with no scanline in the clip
// box (most of a far scene's) returns before the body's registers are
// saved.  The code for the build's baseline, and for processors with AVX2.
template <class M, GLenum F, bool Write, bool Alpha, bool Lazy>
[[gnu::noinline]] void keptBody(__glRenderContext *gc, __glVertexRecord *p, __glVertexRecord *q, __glVertexRecord *r,
                                const __glShade *sh, __m128i iy)
{
    kept::fillRows<M, F, Write, Alpha, Lazy, false>(gc, p, q, r, sh, iy);
}

template <class M, GLenum F, bool Write, bool Alpha, bool Lazy>
[[__GL_WIDE_CODE]] [[gnu::noinline]] void keptBodyWide(__glRenderContext *gc, __glVertexRecord *p, __glVertexRecord *q,
                                                       __glVertexRecord *r, const __glShade *sh, __m128i iy)
{
    kept::fillRows<M, F, Write, Alpha, Lazy, true>(gc, p, q, r, sh, iy);
}

// A fill into the rows the primitive keeps, which cover the clip box.
template <class M, GLenum F, bool Write, bool Alpha>
void fillKeptRows(__glRenderContext *gc, __glVertexRecord *p, __glVertexRecord *q, __glVertexRecord *r, __glShade *sh)
{
    __m128i iy;
    if (gc->drawBuffer && kept::scanlinesInBox<false>(p, q, r, gc->clipBox, iy)) {
        keptBody<M, F, Write, Alpha, false>(gc, p, q, r, sh, iy);
    }
}

// The same fill for a triangle whose vertices may not be up to date (the
// render proc leaves back faces to it).
template <class M, GLenum F, bool Write, bool Alpha>
void fillKeptRowsLazily(__glRenderContext *gc, __glVertexRecord *p, __glVertexRecord *q, __glVertexRecord *r,
                        __glShade *sh)
{
    __m128i iy;
    if (gc->drawBuffer && kept::scanlinesInBox<false>(p, q, r, gc->clipBox, iy)) {
        keptBody<M, F, Write, Alpha, true>(gc, p, q, r, sh, iy);
    }
}

// The two, compiled for processors with AVX2 (__glWideStores).
template <class M, GLenum F, bool Write, bool Alpha>
[[__GL_WIDE_CODE]] void fillKeptRowsWide(__glRenderContext *gc, __glVertexRecord *p, __glVertexRecord *q,
                                         __glVertexRecord *r, __glShade *sh)
{
    __m128i iy;
    if (gc->drawBuffer && kept::scanlinesInBox<true>(p, q, r, gc->clipBox, iy)) {
        keptBodyWide<M, F, Write, Alpha, false>(gc, p, q, r, sh, iy);
    }
}

template <class M, GLenum F, bool Write, bool Alpha>
[[__GL_WIDE_CODE]] void fillKeptRowsLazilyWide(__glRenderContext *gc, __glVertexRecord *p, __glVertexRecord *q,
                                               __glVertexRecord *r, __glShade *sh)
{
    __m128i iy;
    if (gc->drawBuffer && kept::scanlinesInBox<true>(p, q, r, gc->clipBox, iy)) {
        keptBodyWide<M, F, Write, Alpha, true>(gc, p, q, r, sh, iy);
    }
}

// The fill of modes M, F, Write and Alpha for this processor.
template <class M, GLenum F, bool Write, bool Alpha>
__glFillTriangleProc keptFill()
{
    return __glWideStores ? fillKeptRowsWide<M, F, Write, Alpha> : fillKeptRows<M, F, Write, Alpha>;
}
#else
// A fill into the rows the primitive keeps, which cover the clip box.
template <class M, GLenum F, bool Write, bool Alpha>
void fillKeptRows(__glRenderContext *gc, __glVertexRecord *p, __glVertexRecord *q, __glVertexRecord *r, __glShade *sh)
{
    trifill::fillRows<M, F, Write, Alpha, true>(gc, p, q, r, sh, nullptr, gc->keptRows.rows);
}

template <class M, GLenum F, bool Write, bool Alpha>
__glFillTriangleProc keptFill()
{
    return fillKeptRows<M, F, Write, Alpha>;
}
#endif

template <class M, GLenum F>
__glFillTriangleProc keptFillOf(bool write, bool alpha)
{
    if (M::alpha && alpha) {
        return write ? keptFill<M, F, true, M::alpha>() : keptFill<M, F, false, M::alpha>();
    }
    return write ? keptFill<M, F, true, false>() : keptFill<M, F, false, false>();
}

} // namespace

namespace trifill {

[[gnu::tls_model("initial-exec")]] thread_local RunValidation runValidation{nullptr, nullptr};
[[gnu::tls_model("initial-exec")]] thread_local Stamps stamps{0, 0};

void makeKeptCursor(const __glRenderContext *gc)
{
    const __glDepthBuffer &dfb = gc->depthBuffer;
    const __glDirectRows &r = gc->keptRows.rows;
    const ptrdiff_t width = dfb.header.outerWidth;
    KeptCursor &c = keptCursorFor.cursor;
    c.depthStride = width * ptrdiff_t(sizeof(GLuint));
    c.depth = uintptr_t(dfb.header.base) -
              uintptr_t((ptrdiff_t(gc->yOffset) * width + gc->xOffset) * ptrdiff_t(sizeof(GLuint)));
    c.colourStride = -r.bytesPerLine - c.depthStride;
    c.colour = uintptr_t(r.data) +
               uintptr_t(ptrdiff_t(r.top) * r.bytesPerLine - ptrdiff_t(r.left) * ptrdiff_t(sizeof(uint32_t))) - c.depth;
    c.alphaStride = -r.alphaStride;
    c.alpha = r.alpha ? uintptr_t(r.alpha) + uintptr_t(ptrdiff_t(r.top) * r.alphaStride - ptrdiff_t(r.left)) : 0;
    c.dirty = r.dirty;
    keptCursorFor.gc = gc;
}

#if defined(__SSE2__) || defined(__x86_64__)
// A fill and its counterpart of some kind; the counterpart of `fill` in a
// table of them (NULL where it has none).
struct FillPair {
    __glFillTriangleProc fill, counterpart;
};
template <size_t N>
__glFillTriangleProc counterpartIn(const FillPair (&pairs)[N], __glFillTriangleProc fill)
{
    for (const FillPair &p : pairs) {
        if (p.fill == fill) {
            return p.counterpart;
        }
    }
    return nullptr;
}
#endif

template <class M>
__glFillTriangleProc keptRowsFill(GLenum func, bool write, bool alpha)
{
    return func == GL_LESS ? keptFillOf<M, GL_LESS>(write, alpha) : keptFillOf<M, GL_LEQUAL>(write, alpha);
}

// The kept fills of depth-writing primitives, the scenes' opaque surfaces,
// have a lazy counterpart; the others are left to the render proc.
__glFillTriangleProc lazyKeptFill(__glFillTriangleProc kept)
{
#if defined(__SSE2__) || defined(__x86_64__)
    static const FillPair kFills[] = {
#define KRVGL_LAZY(M, F, A)                                                                                            \
    {fillKeptRows<M, F, true, A>, fillKeptRowsLazily<M, F, true, A>},                                                  \
        {fillKeptRowsWide<M, F, true, A>, fillKeptRowsLazilyWide<M, F, true, A>}
        KRVGL_LAZY(SmoothZModes, GL_LESS, true),    KRVGL_LAZY(SmoothZModes, GL_LESS, false),
        KRVGL_LAZY(RGBZModes, GL_LESS, false),      KRVGL_LAZY(SmoothZModes, GL_LEQUAL, true),
        KRVGL_LAZY(SmoothZModes, GL_LEQUAL, false), KRVGL_LAZY(RGBZModes, GL_LEQUAL, false),
#undef KRVGL_LAZY
    };
    return counterpartIn(kFills, kept);
#else
    (void)kept;
    return nullptr;
#endif
}

// The stamped counterparts of the GL_LEQUAL kept fills of depth-writing
// primitives and of their lazy fills.
__glFillTriangleProc stampedKeptFill(__glFillTriangleProc fill)
{
#if defined(__SSE2__) || defined(__x86_64__)
    using kept::kStampedLequal;
    static const FillPair kFills[] = {
#define KRVGL_STAMPED(M, A)                                                                                            \
    {fillKeptRows<M, GL_LEQUAL, true, A>, fillKeptRows<M, kStampedLequal, true, A>},                                   \
        {fillKeptRowsLazily<M, GL_LEQUAL, true, A>, fillKeptRowsLazily<M, kStampedLequal, true, A>},                   \
        {fillKeptRowsWide<M, GL_LEQUAL, true, A>, fillKeptRowsWide<M, kStampedLequal, true, A>},                       \
        {fillKeptRowsLazilyWide<M, GL_LEQUAL, true, A>, fillKeptRowsLazilyWide<M, kStampedLequal, true, A>}
        KRVGL_STAMPED(SmoothZModes, true),
        KRVGL_STAMPED(SmoothZModes, false),
        KRVGL_STAMPED(RGBZModes, false),
#undef KRVGL_STAMPED
    };
    return counterpartIn(kFills, fill);
#else
    (void)fill;
    return nullptr;
#endif
}

template __glFillTriangleProc keptRowsFill<SmoothZModes>(GLenum, bool, bool);
template __glFillTriangleProc keptRowsFill<RGBZModes>(GLenum, bool, bool);

} // namespace trifill
