// The kept fill (keptfill.h).
#include "keptfill.h"

#include <algorithm>

#include "directspans.h"
#include "keptwide.h"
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
// set up only at the first pixel that passes the depth test (walkRows,
// Deferred): a triangle that covers no pixel centre or only hidden ones
// costs no lighting and no colour set-up.
// r, g, b and a go through the gradients and the left edges together, two
// in each double register (four in the code for AVX2); nothing is stored
// into the shade record (no span stage reads it).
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

// rowSpan's mask of a fixed x's bits below the point and its scale of
// them, for the baseline's code.
struct alignas(16) OffConstants {
    __m128i mask;
    __m128d scale;
};
constexpr OffConstants kOffConstants{{0xFFFF0000FFFFll, 0xFFFF0000FFFFll}, {1.0 / 65536.0, 1.0 / 65536.0}};

// trifill::rowSpan of the left and right edges' fixed x side by side, the
// fraction of the left edge's converted to double from the vector register
// (off in the low lane; the high lane is not used by the code for AVX2, and
// holds off too in the baseline's, whose span then takes it as it is for
// its colours' two lanes).
template <bool Wide>
[[gnu::always_inline]] inline bool rowSpan(__m128i edges, const int64_t &bx0, const int64_t &bx1, int64_t &first,
                                           int64_t &last, __m128d &off)
{
    const int64_t fxLeft = _mm_cvtsi128_si64(edges);
    first = fxLeft >> 16;
    last = _mm_cvtsi128_si64(_mm_unpackhi_epi64(edges, edges)) >> 16;
    if (last <= first) {
        return false;
    }
    if constexpr (Wide) {
        // ~fxLeft & 0xFFFF in the low 32-bit lane (the next lane 0).
        off =
            _mm_mul_sd(_mm_cvtepi32_pd(_mm_andnot_si128(edges, _mm_cvtsi32_si128(0xFFFF))), _mm_set_sd(1.0 / 65536.0));
    } else {
        // The same in both lanes (the shuffle copies the low lane where the
        // mask would need a copy of the edges).  The mask and the scale are
        // read by the instructions where they are held, leaving two
        // registers to the walk.
        __m128i low = _mm_shuffle_epi32(edges, _MM_SHUFFLE(0, 0, 0, 0));
        asm("pandn %1, %0" : "+x"(low) : "m"(kOffConstants.mask));
        off = _mm_cvtepi32_pd(low);
        asm("mulpd %1, %0" : "+x"(off) : "m"(kOffConstants.scale));
    }
    // (The limits compared where they are, in memory: read into
    // registers, they would be one instruction more each.)
    bool beforeBox, pastBox;
    asm("cmp %1, %2" : "=@ccl"(beforeBox) : "m"(bx0), "r"(first));
    if (beforeBox) [[unlikely]] {
        if constexpr (Wide) {
            off = _mm_add_sd(off, _mm_cvtsi64_sd(off, bx0 - first));
        } else {
            off = _mm_add_pd(off, _mm_set1_pd(double(bx0 - first)));
        }
        first = bx0;
    }
    asm("cmp %1, %2" : "=@ccg"(pastBox) : "m"(bx1), "r"(last));
    if (pastBox) [[unlikely]] {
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

// double(z) in the low lane (the high lane not used): _mm_cvtsi64_sd(v,
// z).  The baseline's code converts into a register of its own choice
// rather than into a copy of v (a move less; v is read again after).
template <bool Wide>
[[gnu::always_inline]] inline __m128d lowLane(__m128d v, int64_t z)
{
#if defined(__GNUC__) && !defined(__clang__)
    if constexpr (!Wide) {
        __m128d r;
        asm("cvtsi2sdq %1, %0" : "=x"(r) : "r"(z));
        return r;
    }
#endif
    return _mm_cvtsi64_sd(v, z);
}

// An edge at its first scanline: trifill::fixedX and trifill::fixedStep.
struct Edge {
    int64_t fx, step;
};

// A left edge's depth at its first scanline and its depth step
// (trifill::setLeft).
struct Depth {
    int64_t z, dz;
};

// The last two floats of v in the first two lanes (one instruction that
// leaves v as it is: movhlps would need a copy first).
[[gnu::always_inline]] inline __m128 highPair(__m128 v)
{
    return _mm_castsi128_ps(_mm_shuffle_epi32(_mm_castps_si128(v), _MM_SHUFFLE(3, 2, 3, 2)));
}

// The floats of v in the lanes K says (_MM_SHUFFLE's order), as shufps of
// v with itself gives them, by one shuffle into a register of its own (v
// left as it is, with no copy first where v is read again).
template <int K>
[[gnu::always_inline]] inline __m128 lanesOf(__m128 v)
{
    return _mm_castsi128_ps(_mm_shuffle_epi32(_mm_castps_si128(v), K));
}

// Element 0 (lowBoth) or 1 (highBoth) of d in both lanes, and d's two
// elements swapped: in the baseline's code one shuffle each that leaves d
// as it is (an unpack or shuffle of d with itself would need a copy first
// where d is read again); in the code for AVX2, whose three-operand forms
// leave it anyway, the unpacks.
template <bool Wide>
[[gnu::always_inline]] inline __m128d lowBoth(__m128d d)
{
    return Wide ? _mm_unpacklo_pd(d, d)
                : _mm_castsi128_pd(_mm_shuffle_epi32(_mm_castpd_si128(d), _MM_SHUFFLE(1, 0, 1, 0)));
}
template <bool Wide>
[[gnu::always_inline]] inline __m128d highBoth(__m128d d)
{
    return Wide ? _mm_unpackhi_pd(d, d)
                : _mm_castsi128_pd(_mm_shuffle_epi32(_mm_castpd_si128(d), _MM_SHUFFLE(3, 2, 3, 2)));
}
template <bool Wide>
[[gnu::always_inline]] inline __m128d swapped(__m128d d)
{
    return Wide ? _mm_shuffle_pd(d, d, 1)
                : _mm_castsi128_pd(_mm_shuffle_epi32(_mm_castpd_si128(d), _MM_SHUFFLE(1, 0, 3, 2)));
}

// a + s * b for each of the four channels: in double, two channels to a
// register, rounded to single.
[[gnu::always_inline]] inline __m128 plusTimes(__m128 a, double s, __m128 b)
{
    const __m128d k = _mm_set1_pd(s);
    return _mm_movelh_ps(_mm_cvtpd_ps(_mm_add_pd(_mm_cvtps_pd(a), _mm_mul_pd(k, _mm_cvtps_pd(b)))),
                         _mm_cvtpd_ps(_mm_add_pd(_mm_cvtps_pd(highPair(a)), _mm_mul_pd(k, _mm_cvtps_pd(highPair(b))))));
}

// In the code compiled for AVX2 (Wide) the four channels go through the
// double steps in one register (widevec.h); the baseline's two-lane
// intrinsics above and below do the same operations two channels at a time.
using widevec::broadcast;
using widevec::Doubles4;
using widevec::Floats4;
using widevec::narrow;
using widevec::widen;

using namespace keptwide;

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

// trifill::advanceLeft of the colour over n scanlines in one step: v + n *
// dv.
template <bool Wide>
[[gnu::always_inline]] inline __m128 advanceColour(__m128 v, __m128 dv, int64_t n)
{
    return plusTimesOf<Wide>(v, double(n), dv);
}

// The set-up's constants.  Its operations read them from memory, through
// a pointer the optimizer does not follow (heldConstants): knowing them,
// it would make each in a register at each use (a broadcast, or a load and
// a shuffle), one instruction more each time.
struct alignas(32) SetUpConstants {
    double fixedScale[4]; // 65536: 16.16 fixed point
    double half[4];       // 0.5
    double fixedLow[4];   // -2^52 and 2^52, trifill::saturate64's limits
    double fixedHigh[4];
    // trifill::firstScanline(y) is the integer below y + scanlineBias (see
    // scanlinesInBox), and scanlineShifted - 2^23 the one below y +
    // scanlineShift, for y above -2^23, as it is truncated.
    double scanlineBias[4];
    double scanlineShift[2];
    int32_t scanlineShifted[4];
    // Added to and taken from a double of at most 2^51 (the steps of the
    // edges the walk steps along) it rounds it to the nearest integer.
    double nearest[2];
    double one[2];
    double intLow[2], intHigh[2]; // trifill::saturateInt's limits
    double depthHigh[2];          // the largest depth word
    // coloursSmall's: the bits of a float but its sign's, the multiple of
    // the steps and the limit.
    uint32_t colourAbs[4];
    float colourSteps[4], colourLimit[4];
};
constexpr double kScanlineBias = trifill::kScanlineBias;
static_assert(kScanlineBias * 67108864.0 == 33554431.0, "the bias has 26 bits below the point");
constexpr SetUpConstants kSetUp{{65536.0, 65536.0, 65536.0, 65536.0},
                                {0.5, 0.5, 0.5, 0.5},
                                {-4503599627370496.0, -4503599627370496.0, -4503599627370496.0, -4503599627370496.0},
                                {4503599627370496.0, 4503599627370496.0, 4503599627370496.0, 4503599627370496.0},
                                {kScanlineBias, kScanlineBias, kScanlineBias, kScanlineBias},
                                {8388608.0 + kScanlineBias, 8388608.0 + kScanlineBias},
                                {8388608, 8388608, 8388608, 8388608},
                                {6755399441055744.0, 6755399441055744.0},
                                {1.0, 1.0},
                                {-2147483648.0, -2147483648.0},
                                {2147483647.0, 2147483647.0},
                                {4294967295.0, 4294967295.0},
                                {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF},
                                {128.0f, 128.0f, 128.0f, 128.0f},
                                {1073741824.0f, 1073741824.0f, 1073741824.0f, 1073741824.0f}};

[[gnu::always_inline]] inline const SetUpConstants *heldConstants()
{
    const SetUpConstants *k = &kSetUp;
    asm("" : "+r"(k));
    return k;
}
[[gnu::always_inline]] inline Doubles4 wide(const double (&v)[4])
{
    return *reinterpret_cast<const Doubles4 *>(v);
}
[[gnu::always_inline]] inline __m128d pair(const double *v)
{
    return _mm_load_pd(v);
}

// The triangle's scanlines (trifill::firstScanline): iyP, iyQ and iyR in
// the low three lanes of iy, where one of them is in the clip box; false
// where none is, and nothing is to be drawn.  Done before anything else,
// for the many triangles of a far scene that have none.
// firstScanline(y) is the integer below y + kScanlineBias, the sum taken
// in double as firstScanline takes it.  Likewise with 2^23 added, where
// the sum is positive (y above -2^22), truncated: 2^23 + kScanlineBias is
// a double (its bits from 2^23 down to 2^-26), the sum with y is exact
// where y has no bit below 2^-29 (53 bits at most: window coordinates are
// within 2^22), and where y is smaller than 2^-6 it lies far from a whole
// number, so that its rounding does not move it past one.
template <bool Wide>
[[gnu::always_inline]] inline bool scanlinesInBox(const __glVertexRecord *P, const __glVertexRecord *Q,
                                                  const __glVertexRecord *R, const __glClipBox &box, __m128i &iy)
{
    static_assert(trifill::kMaxWindowCoord * 2.0 <= 8388608.0, "the shifted sums are positive");
    const SetUpConstants *k = heldConstants();
    if constexpr (Wide) {
        const __m128 ys = _mm_setr_ps(P->windowCoord.y, Q->windowCoord.y, R->windowCoord.y, 0.0f);
        const Doubles4 lines = roundWide<true>(widen(ys) + wide(k->scanlineBias));
        iy = __m128i(__builtin_convertvector(lines, Ints4));
    } else {
        const __m128d shift = pair(k->scanlineShift);
        const __m128d yPQ =
            _mm_cvtps_pd(_mm_unpacklo_ps(_mm_load_ss(&P->windowCoord.y), _mm_load_ss(&Q->windowCoord.y)));
        const __m128d yR = _mm_cvtps_pd(_mm_load_ss(&R->windowCoord.y));
        iy = _mm_sub_epi32(
            _mm_unpacklo_epi64(_mm_cvttpd_epi32(_mm_add_pd(yPQ, shift)), _mm_cvttpd_epi32(_mm_add_pd(yR, shift))),
            _mm_load_si128(reinterpret_cast<const __m128i *>(k->scanlineShifted)));
    }
    // (iyR read by a shuffle into a register of its own: iy is handed on
    // as it is, with no copy.)
    const int64_t iyP = _mm_cvtsi128_si32(iy), iyR = _mm_cvtsi128_si32(_mm_shuffle_epi32(iy, _MM_SHUFFLE(3, 2, 3, 2)));
    return std::max(iyP, int64_t(box.y0)) < std::min(iyR, int64_t(box.y1));
}

// The vertices as the set-up takes them.
struct Corners {
    __m128 wP, wQ, wR; // window x, y, z and w
    __m128 d4;         // the edge vectors: dxPR, dxQR, dyPR, dyQR
    __m128 dxdy;       // dx/dy of P-R, P-Q and Q-R (a fourth lane not read)
    __m128d xPQ;       // xP and xQ in double
    __m128d dyd;       // the distances of P and Q from their first scanlines' centres (single values), in double
    int64_t iyP, iyQ, iyR;
    bool ccw, hasLower, hasUpper;
};

// The corners of a triangle whose scanlines are iy (scanlinesInBox's).
[[gnu::always_inline]] inline Corners cornersOf(const __glVertexRecord *P, const __glVertexRecord *Q,
                                                const __glVertexRecord *R, const __glShade *sh, __m128i iy,
                                                const __glClipBox &box, const SetUpConstants *k)
{
    Corners c;
    c.wP = _mm_loadu_ps(&P->windowCoord.x);
    c.wQ = _mm_loadu_ps(&Q->windowCoord.x);
    c.wR = _mm_loadu_ps(&R->windowCoord.x);
    c.d4 = _mm_loadu_ps(&sh->dxAC);
    c.iyP = _mm_cvtsi128_si32(iy);
    c.iyQ = _mm_cvtsi128_si32(_mm_shuffle_epi32(iy, _MM_SHUFFLE(1, 1, 1, 1)));
    c.iyR = _mm_cvtsi128_si32(_mm_shuffle_epi32(iy, _MM_SHUFFLE(3, 2, 3, 2)));
    // xP, xQ, yP, yQ.
    const __m128 xy = _mm_unpacklo_ps(c.wP, c.wQ);
    c.xPQ = _mm_cvtps_pd(xy);
    // (Each below 1: firstScanline puts the first scanline's centre less
    // than one scanline above the vertex.)
    c.dyd = _mm_cvtps_pd(
        _mm_cvtpd_ps(_mm_sub_pd(_mm_add_pd(_mm_cvtepi32_pd(iy), pair(k->half)), _mm_cvtps_pd(highPair(xy)))));
    // dx/dy of P-R, P-Q and Q-R in one division.
    const __m128 dPQ = _mm_sub_ps(c.wP, c.wQ); // xP - xQ, yP - yQ
    c.dxdy = _mm_div_ps(_mm_unpacklo_ps(c.d4, dPQ), _mm_unpackhi_ps(c.d4, lanesOf<_MM_SHUFFLE(1, 1, 1, 1)>(dPQ)));
    c.ccw = sh->longEdgeLeft;
    c.hasLower = c.iyQ > c.iyP;
    c.hasUpper = c.iyR > c.iyQ && c.iyQ < box.y1;
    return c;
}

// The edges at their first scanlines (trifill::fixedX(x0 + dy * dxdy))
// and their steps (trifill::fixedStep(dxdy)): the long edge P-R and the
// lower half's P-Q from P, the upper half's Q-R from Q.  The values of an
// edge without scanlines are not read.
// A step is read only of an edge the walk steps along, past a scanline of
// its own to another: such an edge is more than a scanline tall, so its
// dx/dy is within the window's width (2^23) and its step, within 2^40, is
// the integer below dxdy * 65536 + 0.5 (fixedStep's limits are not met).
struct Edges {
    Edge pr, pq, qr;
};
template <bool Wide>
[[gnu::always_inline]] inline Edges edgesOf(const Corners &c, const SetUpConstants *k)
{
    Edges e;
    if constexpr (Wide) {
        // The three edges side by side (the fourth lane not read): x0 + dy
        // * dxdy as fixed point, saturate64 of values that are not NaN
        // (maxpd and minpd give their first operand when it is the greater
        // or the lesser), and the steps rounded down.
        const Doubles4 dd = widen(c.dxdy);
        const Doubles4 x0 = __builtin_shufflevector(Doubles2(c.xPQ), Doubles2(c.xPQ), 0, 0, 1, 1);
        const Doubles4 dy = __builtin_shufflevector(Doubles2(c.dyd), Doubles2(c.dyd), 0, 0, 1, 1);
        const Doubles4 fx = minWide(maxWide((x0 + dy * dd) * wide(k->fixedScale) + wide(k->half), wide(k->fixedLow)),
                                    wide(k->fixedHigh));
        const Doubles4 st = roundWide<true>(dd * wide(k->fixedScale) + wide(k->half));
        e.pr = Edge{truncatedLane<0>(fx) + 0x7FFF, truncatedLane<0>(st)};
        e.pq = Edge{truncatedLane<1>(fx) + 0x7FFF, truncatedLane<1>(st)};
        e.qr = Edge{truncatedLane<2>(fx) + 0x7FFF, truncatedLane<2>(st)};
    } else {
        // The same, P-R and P-Q side by side, Q-R in the low lane of a
        // second pair; the steps rounded to the nearest integer (through
        // `nearest`) and then down.
        const __m128d scale = pair(k->fixedScale), half = pair(k->half);
        const auto fixed = [&](__m128d x0, __m128d dy, __m128d dd) {
            const __m128d v = _mm_add_pd(_mm_mul_pd(_mm_add_pd(x0, _mm_mul_pd(dy, dd)), scale), half);
            return _mm_min_pd(_mm_max_pd(v, pair(k->fixedLow)), pair(k->fixedHigh));
        };
        const auto step = [&](__m128d dd) {
            const __m128d v = _mm_add_pd(_mm_mul_pd(dd, scale), half);
            const __m128d r = _mm_sub_pd(_mm_add_pd(v, pair(k->nearest)), pair(k->nearest));
            return _mm_sub_pd(r, _mm_and_pd(_mm_cmplt_pd(v, r), pair(k->one)));
        };
        const __m128d ddA = _mm_cvtps_pd(c.dxdy), ddB = _mm_cvtps_pd(highPair(c.dxdy));
        const __m128d fxA = fixed(lowBoth<Wide>(c.xPQ), lowBoth<Wide>(c.dyd), ddA);
        const __m128d fxB = fixed(highBoth<Wide>(c.xPQ), highBoth<Wide>(c.dyd), ddB);
        const __m128d stA = step(ddA), stB = step(ddB);
        e.pr = Edge{_mm_cvttsd_si64(fxA) + 0x7FFF, _mm_cvttsd_si64(stA)};
        e.pq = Edge{_mm_cvttsd_si64(highBoth<Wide>(fxA)) + 0x7FFF, _mm_cvttsd_si64(highBoth<Wide>(stA))};
        e.qr = Edge{_mm_cvttsd_si64(fxB) + 0x7FFF, _mm_cvttsd_si64(stB)};
    }
    return e;
}

// The upper half's other edge: P-Q, which the lower half has, or Q-R.
[[gnu::always_inline]] inline const Edge &lowestOther(const Corners &c, const Edges &e)
{
    return c.hasLower ? e.pq : e.qr;
}

// Whether the one scanline of a triangle that has one (iyR = iyP + 1,
// inside the clip box) holds a pixel centre inside it: trifill::rowSpan of
// the two edges the walk takes there, the long edge P-R and the lower
// half's P-Q where Q lies above the scanline's centre, else the upper
// half's Q-R.
[[gnu::always_inline]] inline bool oneRowHoldsCentre(const Corners &c, const Edges &e, const __glClipBox &box)
{
    const int64_t other = lowestOther(c, e).fx;
    int64_t first, last;
    double off; // (not read)
    return trifill::rowSpan(c.ccw ? e.pr.fx : other, c.ccw ? other : e.pr.fx, box.x0, box.x1, first, last, off);
}

// Whether a row of the triangle's within the clip box has a span inside
// it (trifill::rowSpan of the row's edges, as the walk steps them: each
// edge's fixed x at row y is its first scanline's plus a step a row, in
// the 64-bit words' arithmetic).  The triangle has rows in the box.
[[gnu::always_inline]] inline bool coversCentre(const Corners &c, const Edges &e, const __glClipBox &box)
{
    const auto at = [](const Edge &edge, int64_t n) {
        return int64_t(uint64_t(edge.fx) + uint64_t(n) * uint64_t(edge.step));
    };
    const int64_t yEnd = std::min(c.iyR, int64_t(box.y1));
    for (int64_t y = std::max(c.iyP, int64_t(box.y0)); y < yEnd; y++) {
        const int64_t fxLong = at(e.pr, y - c.iyP);
        const int64_t fxOther = y < c.iyQ ? at(e.pq, y - c.iyP) : at(e.qr, y - c.iyQ);
        int64_t first, last;
        double off; // (not read)
        if (trifill::rowSpan(c.ccw ? fxLong : fxOther, c.ccw ? fxOther : fxLong, box.x0, box.x1, first, last, off)) {
            return true;
        }
    }
    return false;
}

// The kept fill's own limits of a tame triangle: trifill::tame's with the
// edge vectors up to kKeptTameSpan long and the gradient along x up to
// kKeptTameDzdx.  trifill.h's account of how far the walk's depths stray
// from the triangle's, for edge vectors up to S long (W <= 2S columns, H <=
// S rows, S + 1 scanlines) and limits G of |gx| and Rt of |gy| and of the
// changes along the edges, is keptTameStray's sum (the walk's truncations;
// the first depth's dy in single; the fixed x against the edge's dx/dy,
// once in the walk and once for the pixel centres beyond the triangle, with
// the edges' dx/dy in single and the left edge's dy; the plane against the
// other vertices, twice; the scanlines' centres lie within the edges' y
// ranges exactly, adding nothing): trifill::tame's S = 8,
// G = 2^27 give 23 336, S = 32, G = 2^24 14 474, both below half the slack,
// so that a triangle tame by either is drawn as trifill::walk<false> draws
// it.  The kept fill asks the second: the larger triangles of a mesh seen
// near (up to 32 pixels), whose gradients lie far below either limit, are
// tame by it, and are drawn without the bounds.
constexpr float kKeptTameSpan = 32.0f;
constexpr double kKeptTameDzdx = 16777216.0; // 2^24
constexpr double keptTameStray(double S, double G, double Rt)
{
    constexpr double p16 = 1.0 / 65536.0, p17 = p16 / 2.0, p24 = p16 / 256.0, p25 = p24 / 2.0;
    return (S + 1.0) + 2.0 + p25 * Rt + 2.0 * (p16 + S * p17) * G + 3.1 * p24 * 2.0 * S * G + 64.0 +
           2.0 * (3.0 * S + p24 * (2.0 * S * G + S * Rt) + 512.0);
}
static_assert(keptTameStray(trifill::kTameSpan, trifill::kTameDzdx, trifill::kTameDzdy) < 23400.0, "trifill's");
static_assert(keptTameStray(kKeptTameSpan, kKeptTameDzdx, trifill::kTameDzdy) < 23400.0, "the kept fill's");
static_assert(trifill::kTameRate == trifill::kTameDzdy, "one limit of the changes");

// The limits of a tame triangle in the lanes the kept fill compares them
// in (the code for AVX2 compares the edge vectors' and the depths' side by
// side, and the gradients' and the changes', with the bits but the sign's
// of eight floats and of four doubles).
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
    {{{kKeptTameSpan, kKeptTameSpan, kKeptTameSpan, kKeptTameSpan},
      {2147483648.0f - trifill::kTameZMargin, 2147483648.0f - trifill::kTameZMargin,
       2147483648.0f - trifill::kTameZMargin, 2147483648.0f - trifill::kTameZMargin}}},
    {{{kKeptTameDzdx, trifill::kTameDzdy}, {trifill::kTameRate, trifill::kTameRate}}},
    {.abs8 = {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF}},
    {0x7FFFFFFFFFFFFFFF, 0x7FFFFFFFFFFFFFFF, 0x7FFFFFFFFFFFFFFF, 0x7FFFFFFFFFFFFFFF},
    {2147483648.0f, 2147483648.0f, 2147483648.0f, 2147483648.0f}};

// The depth's set-up of a triangle: its gradients, its left edges' depths
// (trifill::setLeft: P-R when ccw, else P-Q and Q-R) and whether it is
// steep, with its bounds then.
struct DepthPlane {
    GLint dzdx;
    __m128d dzd;         // double(dzdx), double(dzdy)
    Depth first, second; // the left edges': P-R (ccw) or P-Q, and Q-R
    __m128d zLow, zHigh; // a steep triangle's depth bounds (trifill::depthBounds)
    __m128d dxdyLeft;    // the left edges' dx/dy: P-R (ccw) or P-Q, and Q-R
    __m128d dxs, dys;    // dxPR, dxQR and dyPR, dyQR in double
    double inverse;      // 1 / area
    bool steep;
};

// trifill::saturateInt of both lanes as whole doubles (NaN 0).
[[gnu::always_inline]] inline __m128i saturatedInts(__m128d g, const SetUpConstants *k)
{
    g = _mm_and_pd(g, _mm_cmpord_pd(g, g));
    return _mm_cvttpd_epi32(_mm_min_pd(_mm_max_pd(g, pair(k->intLow)), pair(k->intHigh)));
}

// trifill::tame with the kept fill's limits (kKeptTameSpan,
// kKeptTameDzdx): the edge vectors, the depths (zP, zQ, zR, zR) at most
// kTameZMargin from the words' middle (less by the single rounding of the
// difference, a few words), the gradients and the depth changes along P-Q
// and Q-R (gy + dx/dy * gx, in double); NaN is steep.  The limits are read
// from memory by the comparisons.
template <bool Wide>
[[gnu::always_inline]] inline bool steepOf(const Corners &c, __m128d dzd, __m128d rates)
{
    // (Through a pointer the optimizer does not follow: the values known,
    // it would load each into a register first.)
    const TameLimits *limit = &tameLimits;
    asm("" : "+r"(limit));
    const __m128 zs = _mm_shuffle_ps(_mm_unpackhi_ps(c.wP, c.wQ), c.wR, _MM_SHUFFLE(2, 2, 1, 0));
    const __m128 zMiddle = _mm_sub_ps(zs, _mm_load_ps(limit->middle));
    if constexpr (Wide) {
        // The edge vectors and the depths from the middle side by side,
        // and the gradients and the changes: each set compared in one
        // step.
        const Floats8 lengths = __builtin_shufflevector(Floats4(c.d4), Floats4(zMiddle), 0, 1, 2, 3, 4, 5, 6, 7);
        const Ints8 outside = notAtMost(Floats8(Ints8(lengths) & limit->abs8), limit->lengths8);
        const Doubles4 changes = __builtin_shufflevector(Doubles2(dzd), Doubles2(rates), 0, 1, 2, 3);
        const Longs4 beyond = notAtMost(Doubles4(Longs4(changes) & limit->abs4), limit->changes4);
        return anySet(outside | Ints8(beyond));
    } else {
        const __m128 abs = _mm_load_ps(reinterpret_cast<const float *>(limit->abs));
        const __m128d absD = _mm_castps_pd(abs);
        const __m128 outside = _mm_or_ps(_mm_cmpnle_ps(_mm_and_ps(c.d4, abs), _mm_load_ps(limit->span)),
                                         _mm_cmpnle_ps(_mm_and_ps(zMiddle, abs), _mm_load_ps(limit->room)));
        const __m128d beyond = _mm_or_pd(_mm_cmpnle_pd(_mm_and_pd(dzd, absD), _mm_load_pd(limit->gradients)),
                                         _mm_cmpnle_pd(_mm_and_pd(rates, absD), _mm_load_pd(limit->rates)));
        return _mm_movemask_ps(_mm_or_ps(outside, _mm_castpd_ps(beyond))) != 0;
    }
}

template <bool Wide, bool Ccw>
[[gnu::always_inline]] inline DepthPlane depthPlaneOf(const Corners &c, const __glShade *sh, const SetUpConstants *k)
{
    DepthPlane d;
    // Gradients: dz/dx = (ac * dyQR - bc * dyPR) * inverse and dz/dy = (bc *
    // dxPR - ac * dxQR) * inverse side by side, as (ac, bc) * (dyQR, dxPR) -
    // (bc, ac) * (dyPR, dxQR); trifill::saturateInt of both.
    d.dxs = _mm_cvtps_pd(c.d4);
    d.dys = _mm_cvtps_pd(highPair(c.d4));
    const __m128d c1 = _mm_shuffle_pd(d.dys, d.dxs, 1), c2 = _mm_shuffle_pd(d.dys, d.dxs, 2);
    d.inverse = 1.0 / double(sh->area);
    const __m128d inv = _mm_set1_pd(d.inverse);
    {
        const __m128 zd = _mm_sub_ps(_mm_unpackhi_ps(c.wP, c.wQ), lanesOf<_MM_SHUFFLE(2, 2, 2, 2)>(c.wR));
        const __m128d a = _mm_cvtps_pd(zd), b = swapped<Wide>(a);
        const __m128i gi = saturatedInts(_mm_mul_pd(_mm_sub_pd(_mm_mul_pd(a, c1), _mm_mul_pd(b, c2)), inv), k);
        d.dzdx = _mm_cvtsi128_si32(gi);
        d.dzd = _mm_cvtepi32_pd(gi);
    }
    // The left edges' depth (trifill::setLeft) side by side: the lower
    // half's left edge (the long edge when ccw, else P-Q; from P) and Q-R
    // (from Q; the upper half's left edge when not ccw and it has rows).
    // dz = saturateInt(dzdy + dxdy * dzdx), z = depthValue(zs + dy * dz).
    d.dxdyLeft =
        _mm_cvtps_pd(Ccw ? lanesOf<_MM_SHUFFLE(2, 2, 2, 0)>(c.dxdy) : lanesOf<_MM_SHUFFLE(2, 2, 2, 1)>(c.dxdy));
    // The depth changes along P-Q and Q-R, dzdy + dxdy * dzdx (also what
    // the tame test bounds), and along the left edges: P-R's in the low
    // lane when ccw.
    const __m128d dzdy = highBoth<Wide>(d.dzd);
    const __m128d rates =
        _mm_add_pd(dzdy, _mm_mul_pd(_mm_cvtps_pd(lanesOf<_MM_SHUFFLE(2, 2, 2, 1)>(c.dxdy)), lowBoth<Wide>(d.dzd)));
    {
        __m128d g = rates;
        if constexpr (Ccw) {
            g = _mm_move_sd(g, _mm_add_sd(dzdy, _mm_mul_sd(d.dxdyLeft, d.dzd)));
        }
        // dz as whole doubles (saturateInt's values).
        const __m128d dz = _mm_cvtepi32_pd(saturatedInts(g, k));
        const __m128d zs = _mm_cvtps_pd(_mm_unpackhi_ps(c.wP, c.wQ));
        const __m128d z =
            _mm_min_pd(_mm_max_pd(_mm_add_pd(zs, _mm_mul_pd(c.dyd, dz)), _mm_setzero_pd()), pair(k->depthHigh));
        d.first = Depth{_mm_cvttsd_si64(z), _mm_cvttsd_si64(dz)};
        d.second = Depth{_mm_cvttsd_si64(highBoth<Wide>(z)), _mm_cvttsd_si64(highBoth<Wide>(dz))};
    }
    d.steep = steepOf<Wide>(c, d.dzd, rates);
    if (d.steep) {
        // trifill::depthBounds, in the z lanes: the least and the greatest
        // z side by side in double, widened by the slack and limited to the
        // words.  Where a z is NaN or infinite (never so for vertices
        // inside the clip volume) both bounds are NaN (the sum's 0 is then
        // NaN): the NaN bound passes through maxsd and minsd, and its
        // conversion gives the word 0, as depthValue gives for NaN.
        const __m128 sum = _mm_add_ps(_mm_add_ps(c.wP, c.wQ), c.wR), zero = _mm_sub_ps(sum, sum);
        const __m128 lowest = _mm_min_ps(_mm_min_ps(c.wP, c.wQ), c.wR);
        const __m128 highest = _mm_max_ps(_mm_max_ps(c.wP, c.wQ), c.wR);
        __m128d b = _mm_cvtps_pd(_mm_add_ps(_mm_unpackhi_ps(lowest, highest), lanesOf<_MM_SHUFFLE(2, 2, 2, 2)>(zero)));
        b = _mm_add_pd(b, _mm_setr_pd(-trifill::kDepthSlack, trifill::kDepthSlack));
        d.zLow = _mm_max_sd(_mm_setzero_pd(), b);
        d.zHigh = _mm_min_sd(pair(k->depthHigh), highBoth<Wide>(b));
    }
    return d;
}

// A left edge's colour at its first scanline and its steps
// (trifill::setLeft): step = dvdy + dxdy * dvdx, v = vs + dy * step.  The
// four channels are in the lanes of the pixel walk (laneOrder).
struct Colour {
    __m128 v, dv;
};
// The colour gradients as single values widened to double, the first two
// channels in one register, the last two in another; in the code for AVX2
// all four in one.
template <bool Wide>
struct Gradients {
    __m128d dxLo, dxHi, dyLo, dyHi;
};
template <>
struct Gradients<true> {
    Doubles4 dx, dy;
};
// The colours' set-up: the gradients along x in the walk's lanes
// (laneOrder) and widened to double, and the left edges' colours: P-R's
// (ccw) or P-Q's, and Q-R's.
template <bool Wide>
struct ColourPlane {
    __m128 dvdx;
    Gradients<Wide> g;
    Colour first, second;
    bool small; // every colour of the walk small (coloursSmall; set where asked)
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

// The left edge's colour from the vertex colour vs (the edge's dx/dy k and
// its distance d from its upper vertex, single values in double, in both
// lanes).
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
        const __m128 vHi = _mm_cvtpd_ps(_mm_add_pd(_mm_cvtps_pd(highPair(vs)), _mm_mul_pd(d, _mm_cvtps_pd(stepHi))));
        return Colour{_mm_movelh_ps(vLo, vHi), _mm_movelh_ps(stepLo, stepHi)};
    }
}

// Whether every colour a tame triangle's walk makes lies below 2^31 in
// magnitude, none NaN: then limiting it to 255 before its truncation
// changes no pixel (a value from 255 up to 2^31 truncates to a whole
// number the saturating packs make 255 as they make 255 itself), and the
// store leaves the limit out.  A tame triangle's edge vectors are at most
// kKeptTameSpan (32) long: it has at most 33 rows and spans of at most 65
// pixels, a span's first pixel at most 66 pixels right of the left edge
// (the clip box's left limit included).  Each colour is a vertex's colour
// moved by the left edge's step for at most 34 rows (the first row's
// distance below one) and by the gradient along x for at most 131 pixels,
// each operation rounded (a relative 2^-24 each): bounded by |c| + 34 |dv|
// + 131 |dvdx| and a little, where |c| + 128 (|dv| + 2 |dvdx|) is below
// 2^30 (the left edges' steps added, each or both).  NaN and infinities
// fail the comparison.  (The constants read where they are.)
template <bool Ccw>
[[gnu::always_inline]] inline bool coloursSmall(__m128 cP, __m128 cQ, __m128 cR, const __m128 &dvdx,
                                                const Colour &first, const Colour &second, bool lower, bool upper)
{
    const SetUpConstants *k = heldConstants();
    const __m128 abs = _mm_load_ps(reinterpret_cast<const float *>(k->colourAbs));
    const __m128 most = _mm_max_ps(_mm_max_ps(_mm_and_ps(cP, abs), _mm_and_ps(cQ, abs)), _mm_and_ps(cR, abs));
    __m128 steps = _mm_and_ps(dvdx, abs);
    steps = _mm_add_ps(steps, steps);
    if (Ccw || lower) {
        steps = _mm_add_ps(steps, _mm_and_ps(first.dv, abs));
    }
    if (!Ccw && upper) {
        steps = _mm_add_ps(steps, _mm_and_ps(second.dv, abs));
    }
    const __m128 bound = _mm_add_ps(most, _mm_mul_ps(steps, _mm_load_ps(k->colourSteps)));
    return _mm_movemask_ps(_mm_cmpnlt_ps(bound, _mm_load_ps(k->colourLimit))) == 0;
}

// The colours' set-up of a triangle (the vertices' colours read): their
// gradients, (ac * dyQR - bc * dyPR) * inverse and (bc * dxPR - ac * dxQR) *
// inverse, and the left edges' colours: the same left edges as the
// depth's, P-R's when ccw, else P-Q's when lower and Q-R's when upper.
template <bool Alpha, bool Wide, bool Ccw, bool Bound = false>
[[gnu::always_inline]] inline ColourPlane<Wide> colourPlaneOf(const __glVertexRecord *P, const __glVertexRecord *Q,
                                                              const __glVertexRecord *R, const Corners &c,
                                                              const DepthPlane &d, bool lower, bool upper)
{
    ColourPlane<Wide> p;
    const __m128 cP = laneOrder<Alpha>(_mm_loadu_ps(&P->color->r)), cQ = laneOrder<Alpha>(_mm_loadu_ps(&Q->color->r)),
                 cR = laneOrder<Alpha>(_mm_loadu_ps(&R->color->r));
    if constexpr (Wide) {
        const Doubles4 ac = widen(_mm_sub_ps(cP, cR)), bc = widen(_mm_sub_ps(cQ, cR));
        const Doubles4 yQR = broadcast(_mm_cvtsd_f64(highBoth<Wide>(d.dys)));
        const Doubles4 yPR = broadcast(_mm_cvtsd_f64(d.dys));
        const Doubles4 xPR = broadcast(_mm_cvtsd_f64(d.dxs));
        const Doubles4 xQR = broadcast(_mm_cvtsd_f64(highBoth<Wide>(d.dxs)));
        const Doubles4 inv4 = broadcast(d.inverse);
        p.dvdx = narrow((ac * yQR - bc * yPR) * inv4);
        p.g.dx = widen(p.dvdx);
        p.g.dy = widen(narrow((bc * xPR - ac * xQR) * inv4));
    } else {
        const __m128 ac = _mm_sub_ps(cP, cR), bc = _mm_sub_ps(cQ, cR);
        const __m128d acLo = _mm_cvtps_pd(ac), acHi = _mm_cvtps_pd(highPair(ac));
        const __m128d bcLo = _mm_cvtps_pd(bc), bcHi = _mm_cvtps_pd(highPair(bc));
        const __m128d yQR = highBoth<Wide>(d.dys), yPR = lowBoth<Wide>(d.dys);
        const __m128d xPR = lowBoth<Wide>(d.dxs), xQR = highBoth<Wide>(d.dxs);
        const __m128d inv = _mm_set1_pd(d.inverse);
        const auto dx = [&](__m128d a, __m128d b) {
            return _mm_cvtpd_ps(_mm_mul_pd(_mm_sub_pd(_mm_mul_pd(a, yQR), _mm_mul_pd(b, yPR)), inv));
        };
        const auto dy = [&](__m128d a, __m128d b) {
            return _mm_cvtpd_ps(_mm_mul_pd(_mm_sub_pd(_mm_mul_pd(b, xPR), _mm_mul_pd(a, xQR)), inv));
        };
        const __m128 dxLo = dx(acLo, bcLo), dxHi = dx(acHi, bcHi);
        p.dvdx = _mm_movelh_ps(dxLo, dxHi);
        const __m128 dyLo = dy(acLo, bcLo), dyHi = dy(acHi, bcHi);
        p.g = Gradients<Wide>{_mm_cvtps_pd(dxLo), _mm_cvtps_pd(dxHi), _mm_cvtps_pd(dyLo), _mm_cvtps_pd(dyHi)};
    }
    if (Ccw || lower) {
        p.first = colourAt(lowBoth<Wide>(d.dxdyLeft), lowBoth<Wide>(c.dyd), cP, p.g);
    }
    if (!Ccw && upper) {
        p.second = colourAt(highBoth<Wide>(d.dxdyLeft), highBoth<Wide>(c.dyd), cQ, p.g);
    }
    if constexpr (Bound) {
        p.small = coloursSmall<Ccw>(cP, cQ, cR, p.dvdx, p.first, p.second, lower, upper);
    }
    return p;
}

// storePixel of a kept fill's walk.  With the alpha plane its lanes are a,
// b, g, r: each is limited and truncated as storePixel does its lane of the
// same value, so that the packed bytes are alpha and then the pixel (one
// shift apart).  Not Clamped (the baseline's code, where coloursSmall
// holds), the limit to 255 is left out.
template <bool Write, bool Alpha, bool Wide, bool Clamped = true>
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
            __m128i v = _mm_cvttps_epi32(Clamped ? _mm_min_ps(_mm_set1_ps(255.0f), c.c) : c.c);
            v = _mm_packs_epi32(v, v);
            v = _mm_packus_epi16(v, v);
            const GLuint bytes = GLuint(_mm_cvtsi128_si32(v));
            alpha[i] = GLubyte(bytes);
            colour[i] = bytes >> 8;
        }
    } else if constexpr (Clamped) {
        storePixel<Write, false>(depth, colour, alpha, i, z, c);
    } else {
        if (Write) {
            depth[i] = z;
        }
        __m128i v = _mm_cvttps_epi32(c.c);
        v = _mm_packs_epi32(v, v);
        v = _mm_packus_epi16(v, v);
        colour[i] = GLuint(_mm_cvtsi128_si32(v)) & 0xFFFFFFu;
    }
}

// The values a walk's row loop reads in place at each row or span (their
// address given out, so that the stores may alias them, as far as the
// optimizer knows: it reads each where it is used, rather than keep it in
// a register or a spill slot of its own): the clip box's x limits, the left
// edge's depth step, the rows' strides and their flag, the pixels' depth
// step, and for a steep triangle the whole words zFirst .. zFirst +
// zSpread a span's last depth may take (trifill::spanWithin; with NaN
// bounds none, zFirst then the conversion's INT64_MIN).
struct SpanLimits {
    int64_t x0, x1, dz, dzdx;
    ptrdiff_t depthStride, colourStride, alphaStride;
    GLint *dirty;
    uint64_t zFirst, zSpread;
    GLuint zStep;
};

// Where a walk starts (trifill::walk at its first row in the clip box):
// its first rows' edges (the left and right edges' fixed x side by side,
// and their steps), the rows y .. ySwitch - 1, then (the edges switched)
// ySwitch .. yEnd - 1 (ySwitch INT64_MAX without a switch), and the steps
// in which the left edge's values pass the rows below the box: the rows
// of a lower half that lies wholly below it (lowerRows, when only the
// upper half has rows in the box), then those of the half the walk starts
// in (rowsBelow).
struct WalkStart {
    __m128i edges, steps;
    int64_t y, ySwitch, yEnd;
    int64_t lowerRows, rowsBelow;
    bool upperOnly;
};

// What the walk takes over at the switch to the upper half: the upper
// half's edge Q-R (the right edge when ccw, else the left edge, with its
// depth and colour).  Written by the set-up where it works each value out,
// and read at the switch, in memory (its address given out: copies of it
// would be one more store and load each).
struct UpperEdge {
    int64_t fx, step, z, dz;
    __m128 v, dv;
};

// The walk's start: the edges as they pass the rows below the box, in the
// steps trifill::walk takes (a half's rows below it in one step, and the
// rest of a half that lies wholly below it in another); the upper half's
// edge into u.
template <bool Ccw>
[[gnu::always_inline]] inline WalkStart walkStartOf(const Corners &c, const Edges &e, int64_t y0, int64_t y1,
                                                    UpperEdge &u)
{
    int64_t fxLeft, stepLeft, fxRight, stepRight;
    WalkStart w;
    w.ySwitch = INT64_MAX;
    w.lowerRows = 0;
    w.upperOnly = !(c.hasLower && c.iyQ > y0);
    if (!w.upperOnly) {
        // The lower half has rows in the box; the upper half follows it,
        // from iyQ (inside the box), when it has rows there.
        const Edge &left = Ccw ? e.pr : e.pq, &right = Ccw ? e.pq : e.pr;
        fxLeft = left.fx;
        stepLeft = left.step;
        fxRight = right.fx;
        stepRight = right.step;
        w.y = c.iyP;
        w.yEnd = std::min(c.iyQ, y1);
        if (c.hasUpper) {
            w.ySwitch = w.yEnd;
            w.yEnd = std::min(c.iyR, y1);
            u.fx = e.qr.fx;
            u.step = e.qr.step;
        }
    } else {
        // Only the upper half has rows in the box; the long edge passes
        // the lower half (if any) first.
        const int64_t n = c.iyQ - c.iyP;
        w.lowerRows = n;
        const Edge &left = Ccw ? e.pr : e.qr, &right = Ccw ? e.qr : e.pr;
        fxLeft = left.fx + (Ccw ? n * left.step : 0);
        stepLeft = left.step;
        fxRight = right.fx + (Ccw ? 0 : n * right.step);
        stepRight = right.step;
        w.y = c.iyQ;
        w.yEnd = std::min(c.iyR, y1);
    }
    w.rowsBelow = 0;
    if (w.y < y0) [[unlikely]] {
        const int64_t n = y0 - w.y;
        fxLeft += n * stepLeft;
        fxRight += n * stepRight;
        w.rowsBelow = n;
        w.y = y0;
    }
    w.edges = _mm_set_epi64x(fxRight, fxLeft);
    w.steps = _mm_set_epi64x(stepRight, stepLeft);
    return w;
}

// The left edge's depth at the walk's first row: P-R's when ccw, else
// P-Q's or (upper only) Q-R's; the upper half's left edge's into u.
template <bool Ccw>
[[gnu::always_inline]] inline Depth leftDepthOf(const WalkStart &w, const DepthPlane &d, UpperEdge &u)
{
    Depth z = Ccw || !w.upperOnly ? d.first : d.second;
    if (!Ccw && w.ySwitch != INT64_MAX) {
        u.z = d.second.z;
        u.dz = d.second.dz;
    }
    z.z += (Ccw ? w.lowerRows + w.rowsBelow : w.rowsBelow) * z.dz;
    return z;
}

// The left edge's colour at the walk's first row (as leftDepthOf), and the
// upper half's left edge's into u.
template <bool Ccw, bool Wide>
[[gnu::always_inline]] inline Colour leftColourOf(const WalkStart &w, const ColourPlane<Wide> &p, UpperEdge &u)
{
    Colour v = Ccw || !w.upperOnly ? p.first : p.second;
    if (!Ccw && w.ySwitch != INT64_MAX) {
        u.v = p.second.v;
        u.dv = p.second.dv;
    }
    if (Ccw && w.lowerRows > 0) {
        v.v = advanceColour<Wide>(v.v, v.dv, w.lowerRows);
    }
    if (w.rowsBelow > 0) [[unlikely]] {
        v.v = advanceColour<Wide>(v.v, v.dv, w.rowsBelow);
    }
    return v;
}

// A row's pointers, stepped with y: its depth words (as an address), its
// colour words' distance from its depth words, and its alpha bytes.
struct RowPointers {
    uintptr_t depth, colour, alpha;
};

// The values a span's store reads besides its row: the triangle's depth
// gradient along x and bounds (Steep), and the pixel walk's step.
struct SpanPlane {
    __m128d dzdx, zLow, zHigh;
    __m128 pixelStep, keep;
};

// Stores the span first .. last - 1 of a row (rowSpan's, off its first
// pixel's distance right of the left edge), whose left edge has the depth
// z and the colour v: the depth test of each pixel, and the depth, colour
// and alpha of those that pass.  Deferred, the colours are set up
// (colourUp) at the first pixel that passes.
template <GLenum F, bool Write, bool Alpha, bool Wide, bool Steep, bool Clamped, bool Deferred, class ColourUp>
[[gnu::always_inline]] inline void storeSpan(const RowPointers &row, int64_t first, int64_t last, __m128d off,
                                             int64_t z, const __m128 &v, const SpanPlane &s,
                                             const ColourPlane<Wide> &plane, const SpanLimits &limits, bool &ready,
                                             const ColourUp &colourUp)
{
    GLuint zz;
    GLuint step = limits.zStep;
    // The next pixel's depth: a tame triangle's step read where it is
    // (leaving a register to the loops).
    const auto stepDepth = [&]() {
        if constexpr (Steep) {
            zz += step;
        } else {
            asm("add %1, %0" : "+r"(zz) : "m"(limits.zStep));
        }
    };
    if constexpr (Steep) {
        zz = depthAt(z, off, s.dzdx, s.zLow, s.zHigh);
        // A steep triangle's span whose last depth would leave the bounds
        // keeps its first (trifill::spanWithin).
        if (uint64_t(int64_t(zz) + limits.dzdx * (last - first - 1)) - limits.zFirst > limits.zSpread) [[unlikely]] {
            step = 0;
        }
    } else {
        // A tame triangle's depths lie well within the words (trifill::
        // tame): depthValue limits none of them.
        zz = GLuint(_mm_cvttsd_si64(_mm_add_sd(lowLane<Wide>(off, z), _mm_mul_sd(off, s.dzdx))));
    }
    // The row's depth words, pixel k counting up to 0 at the span's end.
    GLuint *dEnd = reinterpret_cast<GLuint *>(row.depth) + last;
    ptrdiff_t k = ptrdiff_t(first - last);
    // Pixels that fail the test before the first that passes.
    if (!__glDepthPasses<testOf<F>>(zz, dEnd[k])) [[unlikely]] {
        do {
            stepDepth();
            if (++k == 0) {
                return;
            }
        } while (!__glDepthPasses<testOf<F>>(zz, dEnd[k]));
    }
    if constexpr (Deferred) {
        if (!ready) [[unlikely]] {
            colourUp();
        }
    }
    // value + off * step, in double, rounded to single.
    __m128 first4;
    if constexpr (Wide) {
        first4 = narrow(widen(v) + broadcast(_mm_cvtsd_f64(off)) * plane.g.dx);
    } else {
        const __m128d o = off; // (both lanes: rowSpan<false>)
        const __m128 lo = _mm_cvtpd_ps(_mm_add_pd(_mm_cvtps_pd(v), _mm_mul_pd(o, plane.g.dxLo)));
        const __m128 hi = _mm_cvtpd_ps(_mm_add_pd(_mm_cvtps_pd(highPair(v)), _mm_mul_pd(o, plane.g.dxHi)));
        first4 = _mm_movelh_ps(lo, hi);
    }
    __glRGB8Walk px{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    px.c = Alpha ? first4 : _mm_and_ps(first4, s.keep);
    px.d = s.pixelStep;
    for (ptrdiff_t j = ptrdiff_t(first - last); j < k; j++) {
        px.step();
    }
    // From the first pixel that passes (tested again: one loop, its test
    // and store in one pass per pixel).  The row addresses taken as they
    // are (the colour's not as an offset from the depth word's): the loop
    // then steps one index for the three rows.
    uint32_t *pEnd = reinterpret_cast<uint32_t *>(uintptr_t(dEnd) + row.colour);
    GLubyte *aEnd = Alpha ? reinterpret_cast<GLubyte *>(row.alpha) + last : nullptr;
    asm("" : "+r"(pEnd), "+r"(dEnd));
    do {
        if constexpr (F == kStampedLequal) {
            // Each pixel stored takes the run's stamp; a depth equal to
            // the one stored passes where the stamp there is not later
            // than the run's.
            const trifill::Stamps &st = trifill::stamps;
            GLuint *const stamp = reinterpret_cast<GLuint *>(uintptr_t(dEnd + k) + st.delta);
            if (zz < dEnd[k] || (zz == dEnd[k] && *stamp <= st.stamp)) {
                storeKept<Write, Alpha, Wide, Clamped>(dEnd, pEnd, aEnd, k, zz, px);
                *stamp = st.stamp;
            }
        } else if (__glDepthPasses<F>(zz, dEnd[k])) {
            storeKept<Write, Alpha, Wide, Clamped>(dEnd, pEnd, aEnd, k, zz, px);
        }
        stepDepth();
        px.step();
    } while (++k != 0);
    *limits.dirty = 1;
}

// Walks the halves' scanlines within the clip box (trifill::walk, both
// halves in one loop) from w, the left edge's depth z and colour v,
// storing each span and marking the rows dirty at each (no flag carried
// along); at the switch the upper half's edge u takes over.
// Not Deferred, colours is the colours' set-up (a ColourPlane<Wide>), made
// before the walk.  Deferred, colours is a callable that makes it
// (bringing the vertices up to date first), called only at the first pixel
// that passes the depth test: most triangles of a scene of small ones
// cover no pixel centre or only hidden ones, and then cost no colour
// set-up and no lighting.  The left edge's colour at that row is made by
// the operations the walk not Deferred makes from the edge's first row
// (leftColourOf, then a step a row), so it is the same.  (For triangles
// whose pixels mostly pass, the set-up first costs less.)
template <GLenum F, bool Write, bool Alpha, bool Wide, bool Steep, bool Clamped, bool Ccw, bool Deferred, class Colours>
[[gnu::always_inline]] inline void walkRows(const WalkStart &w, Depth z0, Colour v0, UpperEdge &u, const DepthPlane &d,
                                            const __glClipBox &box, const KeptCursor &cur, const Colours &colours)
{
    __m128i edges = w.edges, steps = w.steps;
    int64_t z = z0.z;
    __m128 v = v0.v, dv = v0.dv;
    SpanLimits limits;
    limits.x0 = box.x0;
    limits.x1 = box.x1;
    limits.dz = z0.dz;
    limits.zStep = GLuint(d.dzdx);
    // (The strides read once, for the limits and the rows' first
    // addresses.)
    const ptrdiff_t depthStride = cur.depthStride, colourStride = cur.colourStride, alphaStride = cur.alphaStride;
    limits.depthStride = depthStride;
    limits.colourStride = colourStride;
    limits.alphaStride = alphaStride;
    limits.dirty = cur.dirty;
    if constexpr (Steep) {
        limits.dzdx = d.dzdx;
        const int64_t zLowWord = _mm_cvttsd_si64(d.zLow);
        limits.zFirst = uint64_t(zLowWord) + uint64_t(double(zLowWord) < _mm_cvtsd_f64(d.zLow));
        limits.zSpread = uint64_t(_mm_cvttsd_si64(d.zHigh)) - limits.zFirst;
    }
    asm("" : : "r"(&limits) : "memory");
    // The pixel walk's step, without the alpha plane with a 0 (as in the
    // span store), and the gradients (Deferred: once the colours are set
    // up).
    SpanPlane s;
    s.dzdx = d.dzd;
    s.zLow = d.zLow;
    s.zHigh = d.zHigh;
    s.keep = Alpha ? _mm_castsi128_ps(_mm_set1_epi32(-1)) : _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
    if constexpr (!Deferred) {
        s.pixelStep = Alpha ? colours.dvdx : _mm_and_ps(colours.dvdx, s.keep);
    }
    ColourPlane<Wide> made;
    const ColourPlane<Wide> &plane = [&]() -> const ColourPlane<Wide> & {
        if constexpr (Deferred) {
            return made;
        } else {
            return colours;
        }
    }();
    bool ready = false;
    RowPointers row{cur.depth + uintptr_t(w.y * depthStride), cur.colour + uintptr_t(w.y * colourStride),
                    Alpha ? cur.alpha + uintptr_t(w.y * alphaStride) : 0};
    // The rows up to ySwitch, then (the edges switched) those up to yEnd:
    // one loop, with no test of the switch in each row, counting the rows
    // left down.
    int64_t yStop = std::min(w.ySwitch, w.yEnd);
    for (int64_t n = yStop - w.y;;) {
        for (bool more = n > 0; more;) {
            int64_t first, last;
            __m128d off;
            if (rowSpan<Wide>(edges, limits.x0, limits.x1, first, last, off)) {
                const auto colourUp = [&]() {
                    if constexpr (Deferred) {
                        made = colours();
                        s.pixelStep = Alpha ? made.dvdx : _mm_and_ps(made.dvdx, s.keep);
                        const int64_t yNow = yStop - n;
                        int64_t from = w.y;
                        if (!Ccw && !w.upperOnly && yNow >= w.ySwitch) {
                            v = made.second.v;
                            dv = made.second.dv;
                            from = w.ySwitch;
                        } else {
                            const Colour left = leftColourOf<Ccw, Wide>(w, made, u);
                            v = left.v;
                            dv = left.dv;
                        }
                        for (int64_t i = from; i < yNow; i++) {
                            v = _mm_add_ps(v, dv);
                        }
                        ready = true;
                    }
                };
                storeSpan<F, Write, Alpha, Wide, Steep, Clamped, Deferred>(row, first, last, off, z, v, s, plane,
                                                                           limits, ready, colourUp);
            }
            edges = _mm_add_epi64(edges, steps);
            row.depth += uintptr_t(limits.depthStride);
            row.colour += uintptr_t(limits.colourStride);
            if constexpr (Alpha) {
                row.alpha += uintptr_t(limits.alphaStride);
            }
            v = _mm_add_ps(v, dv);
            z += limits.dz;
            // (One instruction counts down and sets the flag the loop
            // tests.)
            asm("dec %0" : "+r"(n), "=@ccnz"(more));
        }
        if (yStop == w.yEnd) {
            break;
        }
        n = w.yEnd - yStop;
        yStop = w.yEnd;
        if constexpr (Ccw) {
            // The left edge, the long edge, goes on through the upper half.
            edges = _mm_unpacklo_epi64(edges, _mm_cvtsi64_si128(u.fx));
            steps = _mm_unpacklo_epi64(steps, _mm_cvtsi64_si128(u.step));
        } else {
            // The left edge's lane replaced, the right edge's kept.
            const auto low = [](__m128i both, int64_t x) {
                return _mm_castpd_si128(_mm_move_sd(_mm_castsi128_pd(both), _mm_castsi128_pd(_mm_cvtsi64_si128(x))));
            };
            edges = low(edges, u.fx);
            steps = low(steps, u.step);
            z = u.z;
            limits.dz = u.dz;
            if (!Deferred || ready) {
                v = u.v;
                dv = u.dv;
            }
        }
    }
}

// The fill of a triangle of the winding Ccw (the long edge on the left)
// with rows in the clip box that hold a pixel centre.
template <class M, GLenum F, bool Write, bool Alpha, bool Lazy, bool Wide, bool Ccw>
[[gnu::always_inline]] inline void fillHalves(__glRenderContext *gc, __glVertexRecord *P, __glVertexRecord *Q,
                                              __glVertexRecord *R, const __glShade *sh, const Corners &c,
                                              const Edges &e, const SetUpConstants *k)
{
    const __glClipBox &box = gc->clipBox;
    // (Given out: kept in memory, see UpperEdge.)
    UpperEdge u;
    asm("" : : "r"(&u));
    const WalkStart w = walkStartOf<Ccw>(c, e, box.y0, box.y1, u);
    const DepthPlane d = depthPlaneOf<Wide, Ccw>(c, sh, k);
    const Depth z = leftDepthOf<Ccw>(w, d, u);
    // The left edges whose colours the walk takes.
    const bool lower = Ccw || !w.upperOnly, upper = !Ccw && (w.upperOnly || w.ySwitch != INT64_MAX);
    // The storing walk: the colours set up first, or (Lazy) at the first
    // pixel that passes the depth test, the vertices the render proc left
    // to this fill brought up to date first; a steep triangle's depths
    // within its bounds.  (The rows' cursor looked up just before the walk,
    // where its address serves the walk too.)
    if constexpr (Lazy) {
        const auto setUp = [&]() {
            const GLuint needs =
                gc->vertex.vertexNeeds | (P->color == &P->backColor ? __GL_VX_BACK_COLOR : __GL_VX_FRONT_COLOR);
            if (needs & ~(P->validMask & Q->validMask & R->validMask)) {
                if (needs & ~P->validMask) {
                    trifill::validateLazily(gc, P, needs);
                }
                if (needs & ~Q->validMask) {
                    trifill::validateLazily(gc, Q, needs);
                }
                if (needs & ~R->validMask) {
                    trifill::validateLazily(gc, R, needs);
                }
            }
            return colourPlaneOf<Alpha, Wide, Ccw>(P, Q, R, c, d, lower, upper);
        };
        const Colour none{_mm_undefined_ps(), _mm_undefined_ps()};
        const KeptCursor &cur = keptCursor(gc);
        if (d.steep) {
            walkRows<F, Write, Alpha, Wide, true, true, Ccw, true>(w, z, none, u, d, box, cur, setUp);
        } else {
            walkRows<F, Write, Alpha, Wide, false, true, Ccw, true>(w, z, none, u, d, box, cur, setUp);
        }
    } else {
        // (The baseline's code of a tame triangle whose colours are small
        // stores them without their limit: coloursSmall.  The code for
        // AVX2's packs need it.)
        constexpr bool kBound = !Wide;
        const ColourPlane<Wide> p = colourPlaneOf<Alpha, Wide, Ccw, kBound>(P, Q, R, c, d, lower, upper);
        const Colour v = leftColourOf<Ccw, Wide>(w, p, u);
        const KeptCursor &cur = keptCursor(gc);
        // (The code for AVX2 gives the walk the gradients alone, in a plane
        // of their own: p, whose address is then not given out, keeps the
        // left edges' colours in registers.  In the baseline's code, with
        // half as many registers for them, the copy costs more.)
        ColourPlane<Wide> gradients;
        gradients.dvdx = p.dvdx;
        if constexpr (Wide) {
            gradients.g = p.g;
        } else {
            gradients.g.dxLo = p.g.dxLo;
            gradients.g.dxHi = p.g.dxHi;
        }
        const ColourPlane<Wide> &plane = gradients;
        if (d.steep) {
            walkRows<F, Write, Alpha, Wide, true, true, Ccw, false>(w, z, v, u, d, box, cur, plane);
        } else if (kBound && p.small) {
            walkRows<F, Write, Alpha, Wide, false, !kBound, Ccw, false>(w, z, v, u, d, box, cur, plane);
        } else {
            walkRows<F, Write, Alpha, Wide, false, true, Ccw, false>(w, z, v, u, d, box, cur, plane);
        }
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
    const SetUpConstants *k = heldConstants();
    // The clip box read in place (a copy would be stored and read again).
    const __glClipBox &box = gc->clipBox;
    const Corners c = cornersOf(P, Q, R, sh, iy, box, k);
    const Edges e = edgesOf<Wide>(c, k);
    // A triangle of one scanline (inside the clip box) whose span there
    // holds no pixel centre stores nothing: many of a far molecule's
    // triangles a pixel or less large.  It returns here, before the
    // depths' and colours' set-up.
    if (c.iyR - c.iyP == 1 && !oneRowHoldsCentre(c, e, box)) {
        return;
    }
    // A triangle whose vertices are left to this fill and none of whose
    // rows in the clip box holds a pixel centre inside it (about half of
    // those a far molecule's spheres leave to it) stores nothing: it
    // returns before its depths are set up.  (Most of the triangles the
    // fill is given lit cover one: for them the test would cost more than
    // it saves.)
    if (Lazy && !coversCentre(c, e, box)) {
        return;
    }
    if (c.ccw) {
        fillHalves<M, F, Write, Alpha, Lazy, Wide, true>(gc, P, Q, R, sh, c, e, k);
    } else {
        fillHalves<M, F, Write, Alpha, Lazy, Wide, false>(gc, P, Q, R, sh, c, e, k);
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
