// The pixels a triangle's fill can store into: which scanlines and which
// columns trifill::fill walks, its own rounding included, and with it
// every fill that walks as it does (the fused fills, directspans.h and
// texfill.cpp, and the kept fill, keptfill.h).  What leaves a triangle or
// a run out before its fill asks these instead of working the fill rule
// out again: the list replay's test for slivers (listfast.cpp), its look
// at a small triangle's depth words and its test of a run hidden behind
// the depth buffer (listhidden.h, listhidden.cpp).
//
// Scanlines: a triangle is walked on the scanlines whose centres lie in
// [its least window y, its greatest), exactly (firstScanline of each).
//
// Columns: on each of those, the pixels whose centres lie in [left edge x,
// right edge x), each edge's x its 16.16 fixed x there (trifill::rowSpan).
// That strays from the edge's exact x at the scanline's centre (an x
// between its ends': the edge is walked only between them) by at most
// columnMargin(n, w), where the triangle has n scanlines and its
// vertices' x span w columns.  Why (s the edge's dx/dy, k the rows it was
// stepped since its first):
// - its start, fixedX of x0 + dy s (the product exact in double, the sum
//   rounded at 2^-52 of it), truncated: within 1.5 2^-16 (toward zero for
//   a negative x: a viewport may start left of the window);
// - its step, fixedStep(s), rounded down from s 2^16 + 1/2: within 2^-17
//   a row, k 2^-17 in all;
// - s from the single edge vectors, each rounded once, and their single
//   quotient (within 3 2^-24 of it), and dy, the single rounding of the
//   distance from the edge's upper end to its first scanline's centre: the
//   edge's x moved along it by (dy + k) s, which is at most its dx (the
//   centres it is walked at lie within its y range), off by at most
//   2^-22 of its dx.
// So every pixel a triangle stores lies on those scanlines and in the
// columns whose centres lie within [least x - margin, greatest x + margin]
// (footprintOf).
#ifndef KRVGL_FOOTPRINT_H
#define KRVGL_FOOTPRINT_H

#include <cmath>
#include <cstdint>

#include "trifill.h"

namespace trifill {

// How far a fill's fixed x of an edge may stray from the edge's exact x at
// a scanline's centre, in pixels, for a triangle of `rows` scanlines
// whose vertices' x span `width` columns (twice the bounds above).
constexpr double columnMargin(double rows, double width)
{
    return (3.0 + rows) / 65536.0 + width / 2097152.0;
}

// The largest whole number not above v, as a double: in code compiled for
// AVX2 (WideCode) one rounding instruction (the compiler may leave a call
// of the library's floor there, which clobbers every register), else the
// conversion to an integer and back where |v| is below 2^52 and the
// library's floor elsewhere (NaN and infinities included).
template <bool WideCode>
[[gnu::always_inline]] inline double floorOf(double v)
{
#if defined(__x86_64__)
    if constexpr (WideCode) {
        double r;
        asm("vroundsd $9, %1, %1, %0" : "=x"(r) : "x"(v));
        return r;
    }
#endif
    return std::fabs(v) < 4503599627370496.0 ? double(floorInt64(v)) : std::floor(v);
}

// Pixels first .. end - 1 of a row or a column (none where end <= first),
// whole numbers in double.
struct PixelRange {
    double first, end;
    bool empty() const { return !(first < end); }
    double count() const { return end - first; }
};

// The scanlines and the columns of a footprint, and how far beyond its
// vertices' x range its columns reach (their columnMargin).
struct Footprint {
    PixelRange rows, columns;
    double margin;
    bool empty() const { return rows.empty() || columns.empty(); }
};

// The scanlines a triangle whose vertices' least and greatest window y are
// lo and hi (floats within kMaxWindowCoord) is walked on: firstScanline(lo)
// .. firstScanline(hi) - 1.
template <bool WideCode>
[[gnu::always_inline]] inline PixelRange scanlinesOf(GLfloat lo, GLfloat hi)
{
    return PixelRange{floorOf<WideCode>(double(lo) + kScanlineBias), floorOf<WideCode>(double(hi) + kScanlineBias)};
}

// Whether such a triangle is walked on no scanline (it stores nothing,
// whichever fill takes it).
template <bool WideCode>
[[gnu::always_inline]] inline bool walksNoScanline(GLfloat lo, GLfloat hi)
{
    return scanlinesOf<WideCode>(lo, hi).empty();
}

// The scanlines whose centres lie in [lo, hi]: every scanline a triangle
// whose vertices' window y lie there (any doubles, NaN none) can be walked
// on.
template <bool WideCode>
[[gnu::always_inline]] inline PixelRange scanlinesWithin(double lo, double hi)
{
    // (The least whole number at or above lo - 1/2, the largest at or
    // below hi - 1/2, plus 1.)
    return PixelRange{-floorOf<WideCode>(0.5 - lo), floorOf<WideCode>(hi - 0.5) + 1.0};
}

// The columns whose centres lie in [lo - margin, hi + margin].
template <bool WideCode>
[[gnu::always_inline]] inline PixelRange columnsWithin(double lo, double hi, double margin)
{
    return PixelRange{-floorOf<WideCode>(0.5 - (lo - margin)), floorOf<WideCode>(hi + margin - 0.5) + 1.0};
}

// The columns a triangle of `rows` scanlines whose vertices' window x lie
// in [lo, hi] can store into on them.
template <bool WideCode>
[[gnu::always_inline]] inline PixelRange columnsOf(double lo, double hi, double rows)
{
    return columnsWithin<WideCode>(lo, hi, columnMargin(rows, hi - lo));
}

// The pixels a triangle whose vertices' window coordinates lie in [xLow,
// xHigh] x [yLow, yHigh] (floats within kMaxWindowCoord, its own least and
// greatest y) can store into.
template <bool WideCode>
[[gnu::always_inline]] inline Footprint footprintOf(GLfloat xLow, GLfloat xHigh, GLfloat yLow, GLfloat yHigh)
{
    const PixelRange rows = scanlinesOf<WideCode>(yLow, yHigh);
    const double margin = columnMargin(rows.count(), double(xHigh) - double(xLow));
    return Footprint{rows, columnsWithin<WideCode>(double(xLow), double(xHigh), margin), margin};
}

// The pixels any triangle whose vertices lie in the window rectangle x0 ..
// x1, y0 .. y1 (doubles) can store into.
template <bool WideCode>
[[gnu::always_inline]] inline Footprint footprintWithin(double x0, double x1, double y0, double y1)
{
    const PixelRange rows = scanlinesWithin<WideCode>(y0, y1);
    const double margin = columnMargin(rows.count(), x1 - x0);
    return Footprint{rows, columnsWithin<WideCode>(x0, x1, margin), margin};
}

} // namespace trifill

#endif // KRVGL_FOOTPRINT_H
