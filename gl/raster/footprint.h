// The pixels a triangle's fill can store into: which scanlines and which
// columns trifill::fill walks, its own rounding included, and with it
// every fill that walks as it does (the fused fills, directspans.h and
// texfill.cpp, and the kept fill, keptfill.h).  What leaves a triangle or
// a run out before its fill asks these instead of working the fill rule
// out again: the list replay's tests for slivers and for thin triangles
// whose spans reach no column (listfast.cpp), its look at a small
// triangle's depth words and its test of a run hidden behind the depth
// buffer (listhidden.h, listhidden.cpp).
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

#include <algorithm>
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
// .. firstScanline(hi) - 1 (where there are none, it stores nothing,
// whichever fill takes it).
template <bool WideCode>
[[gnu::always_inline]] inline PixelRange scanlinesOf(GLfloat lo, GLfloat hi)
{
    return PixelRange{floorOf<WideCode>(double(lo) + kScanlineBias), floorOf<WideCode>(double(hi) + kScanlineBias)};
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

// How far the long edge's x and the width of the span worked out in double
// by reachesNoColumn may stray from their exact values, in pixels.  Every
// value they are formed of is below 2^24 in magnitude (coordinates within
// kMaxWindowCoord, their differences, and (c - yP) s, which is at most
// xR - xP as c - yP is at most yR - yP), so each of the few roundings in
// double is within 2^-29 of it; this bound is ample.
constexpr double kComputedColumnSlack = 1.0 / 4194304.0;

// The most scanlines reachesNoColumn walks; a triangle with more is taken
// to reach a column (the longer a triangle, the likelier it does).
constexpr double kMostColumnRows = 48.0;

// Whether a triangle stores into no pixel although it is walked on some
// scanlines: on none of them does its span reach a column's centre.  Its
// vertices sorted by window y: P's the least, R's the greatest (floats
// within kMaxWindowCoord); `rows` its scanlines (scanlinesOf P's y and
// R's, not empty).  False where it may store a pixel, or has more than
// kMostColumnRows scanlines.
//
// Why: a scanline it is walked on has its centre c in [yP, yR) (exactly,
// firstScanline).  There the triangle's section runs from the long edge's
// x, xPR(c) = xP + (c - yP) s with s = (xR - xP) / (yR - yP), to the other
// edge's, which lies between xPR(c) and xPR(c) + d, d = xQ - xPR(yQ): the
// section widens evenly from nothing at P's height to d at Q's and narrows
// again to nothing at R's.  The fill stores the pixels whose centres lie
// between its edges' fixed x, each within columnMargin of the section's
// end (above); xPR(c) and d are worked out here within
// kComputedColumnSlack.  So every pixel it stores on that scanline lies in
// columnsWithin(xPR(c) + min(0, d), xPR(c) + max(0, d), columnMargin +
// kComputedColumnSlack).
template <bool WideCode>
[[gnu::always_inline]] inline bool reachesNoColumn(GLfloat xP, GLfloat yP, GLfloat xQ, GLfloat yQ, GLfloat xR,
                                                   GLfloat yR, PixelRange rows)
{
    const double n = rows.count();
    if (n > kMostColumnRows) {
        return false;
    }
    const double x0 = double(xP), y0 = double(yP);
    const double s = (double(xR) - x0) / (double(yR) - y0);
    const double d = double(xQ) - (x0 + (double(yQ) - y0) * s);
    const double width = double(std::max(std::max(xP, xQ), xR)) - double(std::min(std::min(xP, xQ), xR));
    const double margin = columnMargin(n, width) + kComputedColumnSlack;
    const double lo = std::min(0.0, d) - margin, hi = std::max(0.0, d) + margin - 0.5;
    for (double c = rows.first + 0.5; c < rows.end; c += 1.0) {
        // The columns whose centres lie in [x + lo, x + hi + 1/2] (lo and
        // hi with the margin, their few roundings within the slack): none
        // where the greatest centre at or below its upper end, k + 1/2,
        // lies below its lower end (k + 1/2 exact, as every whole number
        // below 2^52 and its half are; one floor a scanline).
        const double x = x0 + (c - y0) * s;
        if (floorOf<WideCode>(x + hi) + 0.5 >= x + lo) {
            return false;
        }
    }
    return true;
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
