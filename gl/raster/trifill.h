// The triangle walk shared by the fill procs (polydraw.cpp, triflat.cpp,
// trirgb.cpp, trirgbz.cpp): plane gradients, the edge set-up in 16.16 fixed
// point and the scanline loop that hands each span to the span chain.
//
// Fill rule: scanline iy belongs to a half from y0 to y1 when its centre
// iy + 0.5 lies in [y0, y1), exactly (firstScanline); pixel x belongs to a
// scanline's span when its centre x + 0.5 lies in [left edge x, right edge
// x), the edges' x at the scanline's centre in 16.16 fixed point.  So an
// edge is walked only over the scanlines whose centres lie within its own y
// range, never extrapolated past either of its ends, and a fragment's
// centre lies inside its triangle to the precision of the edges' fixed x.
// Which pixels that lets a fill store into is footprint.h's to say: what
// leaves a triangle out before its fill asks it.  Every edge is walked
// from its upper end (smaller y) with the same start value and integer
// step in every triangle that shares it, so a pixel on a shared edge is
// drawn exactly once.
//
// The kept fill (keptfill.h) does the work of `fill` again, for speed, with
// the same operations in the same order: a change to the arithmetic here
// must be made there too, and in footprint.h where it moves the pixels a
// triangle can reach.
#ifndef KRVGL_TRIFILL_H
#define KRVGL_TRIFILL_H

#include <cassert>
#include <cmath>
#include <cstdint>

#include "glcontext.h"

#if defined(__SSE2__) || defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace trifill {

// Which values a fill interpolates.  The fast fills use the constant
// descriptions below; the general fill fills a `Modes` from the state.
struct Modes {
    bool smooth;    // interpolate the colour (else the provoking colour)
    bool rgb;       // green and blue too (RGBA mode)
    bool alpha;     // alpha too
    bool fullAlpha; // fragments carry the buffer's full alpha
    bool depth;
    bool texture;
    bool fog;
};

struct FlatModes {
    static constexpr bool smooth = false, rgb = true, alpha = true, fullAlpha = false;
    static constexpr bool depth = false, texture = false, fog = false;
};
struct RGBModes {
    static constexpr bool smooth = true, rgb = true, alpha = false, fullAlpha = true;
    static constexpr bool depth = false, texture = false, fog = false;
};
struct RGBZModes {
    static constexpr bool smooth = true, rgb = true, alpha = false, fullAlpha = true;
    static constexpr bool depth = true, texture = false, fog = false;
};
struct SmoothZModes {
    static constexpr bool smooth = true, rgb = true, alpha = true, fullAlpha = false;
    static constexpr bool depth = true, texture = false, fog = false;
};

// Largest window coordinate a triangle may have and still be filled; the
// clipper keeps every drawn vertex within the viewport, far inside it.
constexpr double kMaxWindowCoord = 4194304.0;

inline GLint saturateInt(double v)
{
    if (!(v > -2147483648.0)) {
        return v != v ? 0 : INT32_MIN;
    }
    if (v >= 2147483647.0) {
        return INT32_MAX;
    }
    return GLint(v);
}

// v rounded to single, the single value held as the one later sums read:
// GCC's C++ front end (which has no -fexcess-precision=standard) may carry
// the double a value was rounded from into a later sum that reads the
// value again in double, and did so, in some fills' code and not in
// others', with a left edge's step (the span chain's textured spans then
// started a texel's fraction away from the fused fill's).  The empty asm
// takes the single value as it is.
inline GLfloat single(double v)
{
    GLfloat f = GLfloat(v);
#if defined(__SSE2__) || defined(__x86_64__)
    asm("" : "+x"(f));
#endif
    return f;
}

inline int64_t saturate64(double v)
{
    constexpr double lim = 4503599627370496.0; // 2^52
    if (!(v > -lim)) {
        return v != v ? 0 : -int64_t(1) << 52;
    }
    if (v >= lim) {
        return int64_t(1) << 52;
    }
    return int64_t(v);
}

// NaN and values up to 0 give 0, values from the largest word up give it.
inline GLuint depthValue(double z)
{
#if defined(__SSE2__) || defined(__x86_64__)
    // Without branches: maxsd gives its first operand if greater, else the
    // second (so NaN gives 0), minsd likewise; then the truncation.
    const __m128d x = _mm_min_sd(_mm_max_sd(_mm_set_sd(z), _mm_setzero_pd()), _mm_set_sd(4294967295.0));
    return GLuint(_mm_cvttsd_si64(x));
#else
    if (!(z > 0.0)) {
        return 0;
    }
    if (z >= 4294967295.0) {
        return 0xFFFFFFFFu;
    }
    return GLuint(z);
#endif
}

// How far a fragment's depth may lie beyond its triangle's vertices' own:
// far more than the plane's value at a pixel centre inside the triangle
// (or on its edges, to the fixed point's precision) strays from them by
// rounding, far less than a visible depth.  Beyond it lie only the values a
// nearly edge-on triangle's plane takes some way outside the triangle,
// where its gradient is huge and a pixel centre just beyond an edge as the
// fixed point walks it can get any depth (0 or the farthest, limited):
// such a triangle must not put a speck far nearer or farther than itself.
constexpr double kDepthSlack = 65536.0;

// The depths the fragments of a triangle whose vertices have the window z
// a, b and c are limited to: [low, high] within the buffer's words (the
// whole range where a z is NaN or infinite).
struct DepthBounds {
    double low, high;
};
inline DepthBounds depthBounds(GLfloat a, GLfloat b, GLfloat c)
{
    const GLfloat sum = a + b + c;
    if (!(sum - sum == 0.0f)) {
        return DepthBounds{0.0, 4294967295.0};
    }
    const GLfloat ab = b < a ? b : a, AB = b > a ? b : a;
    const double low = double(c < ab ? c : ab) - kDepthSlack;
    const double high = double(c > AB ? c : AB) + kDepthSlack;
    return DepthBounds{low > 0.0 ? low : 0.0, high < 4294967295.0 ? high : 4294967295.0};
}

// depthValue of z within a triangle's bounds b: the low bound for NaN and
// values up to it, the high bound for values from it up.
inline GLuint depthValueWithin(double z, const DepthBounds &b)
{
#if defined(__SSE2__) || defined(__x86_64__)
    const __m128d x = _mm_min_sd(_mm_max_sd(_mm_set_sd(z), _mm_set_sd(b.low)), _mm_set_sd(b.high));
    return GLuint(_mm_cvttsd_si64(x));
#else
    if (!(z > b.low)) {
        return GLuint(b.low);
    }
    if (z >= b.high) {
        return GLuint(b.high);
    }
    return GLuint(z);
#endif
}

// Whether a span of w pixels whose first depth is z (within the bounds b)
// and whose depths step by dzdx ends within them: so it does wherever the
// plane is the triangle's to the precision of the set-up, and then every
// depth of the span is within them.  A span of a triangle whose gradient
// the set-up could not find (one nearly edge-on) may leave them: it is
// drawn at its first depth throughout.
inline bool spanWithin(GLuint z, GLint dzdx, int64_t w, const DepthBounds &b)
{
    const double last = double(int64_t(z) + int64_t(dzdx) * (w - 1));
    return last >= b.low && last <= b.high;
}

// A triangle is tame when no fragment the walk can give it may stray more
// than kDepthSlack beyond its vertices' depths, so that the walk without
// the bounds (depthValue, every span stepped) stores what the walk within
// them stores; the others are steep.  Tame are the triangles whose edges
// from R span at most kTameSpan columns and rows each (W <= 2 * kTameSpan
// columns, H <= kTameSpan rows, at most H + 1 scanlines), whose integer
// depth gradients gx and gy are within kTameDzdx and kTameDzdy, along
// whose walked edges the depth gy + dx/dy * gx changes by at most
// kTameRate a row (the kept fill asks it of P-Q and Q-R, P-R's change
// lying between theirs; along an edge on a scanline it has no limit) and
// whose vertices' depths lie kTameZMargin or more inside the buffer's
// words.
//
// Why the walk keeps their fragments within half the slack (Z the plane of
// gx and gy through the left edge's upper vertex):
// - the walk against Z at a pixel centre: the left edge's depth step
//   truncated (< 1 a row: < 9), its first depth and the span's first
//   truncated (< 2), its dy rounded to single (2^-25 |gy| < 32), the edge's
//   fixed x against its dx/dy (2^-16 once and 2^-17 a row: < 7.63e-5 |gx|,
//   10240);
// - pixel centres beyond the triangle: sideways by the fixed x's error, by
//   the edges' dx/dy rounded to single (3.1 * 2^-24 W) and by the left
//   edge's dy rounded (2^-25 of its x step: its depth change and gy,
//   < 64): < 7.93e-5 |gx| + 64, 10704 (the scanlines' centres lie within
//   the edges' y ranges exactly: none strays up or down);
// - Z against the depths of the two other vertices (twice): the gradients
//   truncated (< W + H), computed from the single edge vectors, depth
//   differences and area (2^-24 (W |gx| + H |gy|) + 2^-23 2^32):
//   < 2 * 1176;
// together below 23 400, under half the slack; and with no depth near the
// words' limits (kTameZMargin) neither limit of depthValue is met and no
// step wraps.  The triangle tests draw random triangles of every kind both
// ways and check every fragment's depth against the bounds.  (The kept fill
// asks the same of longer edge vectors and smaller gradients along x, whose
// sum is smaller still: keptfill.cpp, keptTameStray.)
constexpr float kTameSpan = 8.0f;
constexpr double kTameDzdx = 134217728.0;  // 2^27
constexpr double kTameDzdy = 1073741824.0; // 2^30
constexpr double kTameRate = 1073741824.0; // 2^30
constexpr float kTameZMargin = 65536.0f;

// dxPR .. dyQR the edge vectors from R (the shade record's), dxdyPR ..
// dxdyQR the edges' dx/dy (0 for an edge without scanlines).
inline bool tame(GLfloat dxPR, GLfloat dxQR, GLfloat dyPR, GLfloat dyQR, GLint dzdx, GLint dzdy, GLfloat dxdyPR,
                 GLfloat dxdyPQ, GLfloat dxdyQR, GLfloat zP, GLfloat zQ, GLfloat zR)
{
    const auto span = [](GLfloat d) { return std::fabs(d) <= kTameSpan; };
    const auto rate = [&](GLfloat dxdy) { return std::fabs(double(dzdy) + double(dxdy) * double(dzdx)) <= kTameRate; };
    const auto inside = [](GLfloat z) { return z >= kTameZMargin && z <= 4294967296.0f - kTameZMargin; };
    return span(dxPR) && span(dxQR) && span(dyPR) && span(dyQR) && std::fabs(double(dzdx)) <= kTameDzdx &&
           std::fabs(double(dzdy)) <= kTameDzdy && rate(dxdyPR) && rate(dxdyPQ) && rate(dxdyQR) && inside(zP) &&
           inside(zQ) && inside(zR);
}

// The largest integer not above v (|v| far below 2^63): the conversion
// truncates toward zero, one too high for a negative fraction.
inline int64_t floorInt64(double v)
{
    const int64_t i = int64_t(v);
    return i - int64_t(double(i) > v);
}

// The first scanline whose centre is at or above y, exactly: the least iy
// with iy + 1/2 >= y, for every float y of magnitude up to 2^22 (above and
// below the window's origin: a viewport may start there), so that the
// first scanline's centre lies at or above y and less than one scanline
// above it.  It is the integer below y + kScanlineBias (1/2 less 2^-26):
// a float y at a scanline's centre gives that scanline, one above it by
// any amount the next (a float other than a centre lies at least 2^-25 from
// every centre), and the sum in double is exact where it lies near a whole
// number (y is then a float of magnitude near 1/2 or more, its bits ending
// at 2^-29 or above; a smaller y leaves the sum far from one).  The kept
// fill and the list replay's tests take the same sum, side by side.
constexpr double kScanlineBias = 0.5 - 1.0 / 67108864.0;
inline int64_t firstScanline(GLfloat y)
{
    return floorInt64(double(y) + kScanlineBias);
}

inline int64_t fixedX(double x)
{
    return saturate64(x * 65536.0 + 0.5) + 0x7FFF;
}

inline int64_t fixedStep(GLfloat dxdy)
{
    double v = double(dxdy) * 65536.0 + 0.5;
    int64_t i = saturate64(v); // truncated; floor for negative fractions
    return double(i) > v ? i - 1 : i;
}

// Interpolated values other than depth: r, g, b, a, s*w, t*w, q*w, fog.
enum { kR, kG, kB, kA, kS, kT, kQ, kFog, kValues };

template <class M>
inline bool active(const M &m, int k)
{
    switch (k) {
    case kR: return m.smooth;
    case kG:
    case kB: return m.smooth && m.rgb;
    case kA: return m.smooth && m.rgb && m.alpha;
    case kS:
    case kT:
    case kQ: return m.texture;
    default: return m.fog;
    }
}

// Calls f(k) for every value k the modes interpolate, in the order of the
// enum; written out so that the constant modes of the fast fills leave only
// their own values (a loop over k is not always unrolled).
template <class M, class F>
inline void forActive(const M &m, F &&f)
{
    if (active(m, kR)) {
        f(kR);
    }
    if (active(m, kG)) {
        f(kG);
    }
    if (active(m, kB)) {
        f(kB);
    }
    if (active(m, kA)) {
        f(kA);
    }
    if (active(m, kS)) {
        f(kS);
    }
    if (active(m, kT)) {
        f(kT);
    }
    if (active(m, kQ)) {
        f(kQ);
    }
    if (active(m, kFog)) {
        f(kFog);
    }
}

// The left edge: its fixed x and step, and the values on it.
struct LeftEdge {
    int64_t fx, step;
    GLfloat v[kValues], dv[kValues];
    int64_t z, dz;
    DepthBounds zBounds; // the triangle's (depthBounds)
};

template <class M>
[[gnu::always_inline]] inline void setLeft(const M &m, LeftEdge &e, const GLfloat *vs, GLfloat zs, GLfloat dy,
                                           GLfloat dxdy, const GLfloat *dvdx, const GLfloat *dvdy, GLint dzdx,
                                           GLint dzdy)
{
    forActive(m, [&](int k) {
        const GLfloat step = single(double(dvdy[k]) + double(dxdy) * dvdx[k]);
        e.dv[k] = step;
        e.v[k] = single(double(vs[k]) + double(dy) * step);
    });
    if (m.depth) {
        e.dz = saturateInt(double(dzdy) + double(dxdy) * double(dzdx));
        e.z = depthValue(double(zs) + double(dy) * double(e.dz));
    }
}

template <class M>
inline void advanceLeft(const M &m, LeftEdge &e, int64_t rows)
{
    e.fx += rows * e.step;
    forActive(m, [&](int k) { e.v[k] = single(double(e.v[k]) + double(rows) * e.dv[k]); });
    if (m.depth) {
        e.z += rows * e.dz;
    }
}

// Hands each span to the span chain.  The rows are clipped to the clip box
// by the walk already; when the first stage would only do that (and split
// rows wider than a span), the stage after it is called directly.
struct ChainSpans {
    __glColorBuffer *cfb;
    __glShade *sh;
    __glSpanProc span;

    ChainSpans(__glRenderContext *gc, __glColorBuffer *c, __glShade *s) : cfb(c), sh(s), span(gc->procs.spanEntry)
    {
        const __glClipBox &box = gc->clipBox;
        if (span == __glScissorSpan && box.x1 - box.x0 <= __GL_MAX_SPAN_WIDTH) {
            span = gc->procs.spanAfterEntry;
        }
    }
    void operator()(__glFragment &frag, GLint w) const { span(cfb, &frag, sh, w); }
};

// The span of a row between a left edge at fixed x fxLeft and a right edge
// at fxRight, limited to the clip box's columns bx0 .. bx1 - 1: false when
// it is empty; otherwise its pixels first .. last - 1 and `off`, how far the
// first pixel's centre lies right of the left edge's values.
[[gnu::always_inline]] inline bool rowSpan(int64_t fxLeft, int64_t fxRight, int64_t bx0, int64_t bx1, int64_t &first,
                                           int64_t &last, double &off)
{
    first = fxLeft >> 16;
    last = fxRight >> 16;
    if (last <= first) {
        return false;
    }
    // (first << 16) - fxLeft + 0xFFFF, from the fraction bits: 0 .. 0xFFFF,
    // so that off lies in [0, 1).  Scaling by 2^-16 is exact either way;
    // the product is the quotient.
    const int64_t frac = ~fxLeft & 0xFFFF;
    assert(frac >= 0 && frac < 0x10000 && "__GL_COORD_FIXED_TO_INT(fixeddx) == 0");
    off = double(frac) * (1.0 / 65536.0);
    if (first < bx0) {
        off += double(bx0 - first);
        first = bx0;
    }
    if (last > bx1) {
        last = bx1;
    }
    return last > first;
}

// Walks scanlines iy0 .. iy1 - 1, hands each span to `spans` and advances
// both edges past them.  The fragment (its constant parts set) and the span
// functor are the walk's own copies: where the functor keeps the fragment
// to itself, nothing it stores can make the loop reload them.
// Steep: the triangle is not tame (tame), and its fragments' depths are
// kept within its bounds; a tame triangle's never leave them.
template <bool Steep, class M, class Spans>
[[gnu::always_inline]] inline void walk(__glRenderContext *gc, __glShade *sh, const M &m, const __glFragment &fragment,
                                        const GLfloat *dvdx, LeftEdge &left, int64_t &fxRight, int64_t stepRight,
                                        int64_t iy0, int64_t iy1, Spans spans)
{
    const __glClipBox &box = gc->clipBox;
    int64_t rows = iy1 - iy0;
    if (rows <= 0) {
        return;
    }
    // Rows below the clip box are skipped in one step.
    int64_t y = iy0;
    if (y < box.y0) {
        int64_t skip = box.y0 - y;
        if (skip >= rows) {
            advanceLeft(m, left, rows);
            fxRight += rows * stepRight;
            return;
        }
        advanceLeft(m, left, skip);
        fxRight += skip * stepRight;
        y = box.y0;
    }
    int64_t yEnd = iy1 < box.y1 ? iy1 : box.y1;
    // The loop works on local copies (the span stores cannot then make it
    // reload them); the values and their order of operations are the same.
    const int64_t bx0 = box.x0, bx1 = box.x1;
    LeftEdge e = left;
    int64_t fr = fxRight;
    const double dzdx = double(sh->dzdx);
    double d[kValues] = {};
    forActive(m, [&](int k) { d[k] = dvdx[k]; });
    __glFragment frag = fragment;
    for (; y < yEnd; y++) {
        int64_t first, last;
        double off;
        if (rowSpan(e.fx, fr, bx0, bx1, first, last, off)) {
            frag.x = GLint(first);
            frag.y = GLint(y);
            if (m.smooth) {
                frag.color.r = GLfloat(double(e.v[kR]) + off * d[kR]);
                if (m.rgb) {
                    frag.color.g = GLfloat(double(e.v[kG]) + off * d[kG]);
                    frag.color.b = GLfloat(double(e.v[kB]) + off * d[kB]);
                    if (m.alpha) {
                        frag.color.a = GLfloat(double(e.v[kA]) + off * d[kA]);
                    }
                }
            }
            if (m.depth) {
                frag.z = Steep ? depthValueWithin(double(e.z) + off * dzdx, e.zBounds)
                               : depthValue(double(e.z) + off * dzdx);
            }
            if (m.texture) {
                frag.s = GLfloat(double(e.v[kS]) + off * d[kS]);
                frag.t = GLfloat(double(e.v[kT]) + off * d[kT]);
                frag.q = GLfloat(double(e.v[kQ]) + off * d[kQ]);
            }
            if (m.fog) {
                frag.fog = GLfloat(double(e.v[kFog]) + off * d[kFog]);
            }
            if (Steep && m.depth && !spanWithin(frag.z, sh->dzdx, last - first, e.zBounds)) [[unlikely]] {
                const GLint step = sh->dzdx;
                sh->dzdx = 0;
                spans(frag, GLint(last - first));
                sh->dzdx = step;
            } else {
                spans(frag, GLint(last - first));
            }
        }
        advanceLeft(m, e, 1);
        fr += stepRight;
    }
    left = e;
    fxRight = fr;
    // Rows above the clip box: the edges still pass them.
    if (y < iy1) {
        int64_t rest = iy1 - y;
        advanceLeft(m, left, rest);
        fxRight += rest * stepRight;
    }
}

// Values of one vertex in the order of the enum.
template <class M>
inline void vertexValues(__glRenderContext *gc, const M &m, const __glVertexRecord *v, GLfloat *out)
{
    if (m.smooth) {
        const __glColor *c = v->color;
        out[kR] = c->r;
        out[kG] = c->g;
        out[kB] = c->b;
        out[kA] = c->a;
    }
    if (m.texture) {
        GLfloat w = v->windowCoord.w;
        out[kS] = v->texture.s * w;
        out[kT] = v->texture.t * w;
        out[kQ] = v->texture.q * w;
    }
    if (m.fog) {
        if (gc->state.hints.fog == GL_NICEST || !gc->procs.fogVertexProc) {
            out[kFog] = v->eyeCoord.z;
        } else {
            out[kFog] = gc->procs.fogVertexProc(gc, const_cast<__glVertexRecord *>(v));
        }
    }
}

// Fills the triangle P, Q, R (sorted by window y; the render proc has
// filled the area, the edge vectors, `longEdgeLeft` and the flags of `sh`),
// handing the spans to `spans`.
template <class M, class Spans>
inline void fill(__glRenderContext *gc, __glVertexRecord *P, __glVertexRecord *Q, __glVertexRecord *R, __glShade *sh,
                 const M &m, Spans &spans)
{
    __glColorBuffer *cfb = gc->drawBuffer;
    if (!cfb) {
        return;
    }
    const GLfloat dxPR = sh->dxAC, dxQR = sh->dxBC, dyPR = sh->dyAC, dyQR = sh->dyBC;
    const double inverse = 1.0 / double(sh->area);

    // Plane gradients.
    GLfloat vP[kValues] = {}, vQ[kValues] = {}, vR[kValues] = {};
    GLfloat dvdx[kValues] = {}, dvdy[kValues] = {};
    vertexValues(gc, m, P, vP);
    vertexValues(gc, m, Q, vQ);
    vertexValues(gc, m, R, vR);
    forActive(m, [&](int k) {
        GLfloat ac = vP[k] - vR[k], bc = vQ[k] - vR[k];
        dvdx[k] = single((double(ac) * dyQR - double(bc) * dyPR) * inverse);
        dvdy[k] = single((double(bc) * dxPR - double(ac) * dxQR) * inverse);
    });
    GLint dzdx = 0, dzdy = 0;
    if (m.depth) {
        GLfloat ac = P->windowCoord.z - R->windowCoord.z, bc = Q->windowCoord.z - R->windowCoord.z;
        dzdx = saturateInt((double(ac) * dyQR - double(bc) * dyPR) * inverse);
        dzdy = saturateInt((double(bc) * dxPR - double(ac) * dxQR) * inverse);
    }
    sh->drdx = dvdx[kR];
    sh->dgdx = dvdx[kG];
    sh->dbdx = dvdx[kB];
    sh->dadx = dvdx[kA];
    sh->drdy = dvdy[kR];
    sh->dgdy = dvdy[kG];
    sh->dbdy = dvdy[kB];
    sh->dady = dvdy[kA];
    sh->dzdx = dzdx;
    sh->dzdy = dzdy;
    sh->dsdx = dvdx[kS];
    sh->dtdx = dvdx[kT];
    sh->dqdx = dvdx[kQ];
    sh->dsdy = dvdy[kS];
    sh->dtdy = dvdy[kT];
    sh->dqdy = dvdy[kQ];
    sh->dfogdx = dvdx[kFog];
    sh->dfogdy = dvdy[kFog];

    // The fragment's constant parts.
    __glFragment frag;
    if (!m.smooth) {
        frag.color = *(gc->vertex.provokingVertex ? gc->vertex.provokingVertex : P)->color;
    } else if (!m.rgb) {
        frag.color.g = frag.color.b = frag.color.a = 0.0f;
    } else if (m.fullAlpha) {
        frag.color.a = cfb->alphaScale;
    } else if (!m.alpha) {
        frag.color.a = 0.0f;
    }
    frag.z = 0;
    frag.s = frag.t = frag.q = 0.0f;
    frag.fog = 0.0f;

    // Edges.
    const GLfloat xP = P->windowCoord.x, yP = P->windowCoord.y;
    const GLfloat xQ = Q->windowCoord.x, yQ = Q->windowCoord.y;
    const GLfloat yR = R->windowCoord.y;
    const int64_t iyP = firstScanline(yP), iyQ = firstScanline(yQ), iyR = firstScanline(yR);
    const GLfloat dyP = GLfloat(double(iyP) + 0.5 - double(yP));
    const GLfloat dyQ = GLfloat(double(iyQ) + 0.5 - double(yQ));
    // (Each the single rounding of a distance in [0, 1): no edge is set up
    // before its upper end.)
    assert(dyP >= 0.0f && dyP <= 1.0f && dyQ >= 0.0f && dyQ <= 1.0f);
    const bool ccw = sh->longEdgeLeft;
    const GLfloat dxdyPR = dxPR / dyPR;
    const GLfloat zP = P->windowCoord.z, zQ = Q->windowCoord.z;

    // The long edge P-R, set up at P's first scanline; it runs through both
    // halves.
    int64_t fxLong = fixedX(double(xP) + double(dyP) * dxdyPR);
    int64_t stepLong = fixedStep(dxdyPR);

    LeftEdge left;
    bool steep = false;
    if (m.depth) {
        const GLfloat zR = R->windowCoord.z;
        steep = !tame(dxPR, dxQR, dyPR, dyQR, dzdx, dzdy, dxdyPR, iyQ > iyP ? (xP - xQ) / (yP - yQ) : 0.0f,
                      iyR > iyQ ? dxQR / dyQR : 0.0f, zP, zQ, zR);
        if (steep) {
            left.zBounds = depthBounds(zP, zQ, zR);
        }
    }
    const auto walkHalf = [&](int64_t &fxRight, int64_t stepRight, int64_t iy0, int64_t iy1) {
        if (steep) {
            walk<true>(gc, sh, m, frag, dvdx, left, fxRight, stepRight, iy0, iy1, spans);
        } else {
            walk<false>(gc, sh, m, frag, dvdx, left, fxRight, stepRight, iy0, iy1, spans);
        }
    };
    if (ccw) {
        left.fx = fxLong;
        left.step = stepLong;
        setLeft(m, left, vP, zP, dyP, dxdyPR, dvdx, dvdy, dzdx, dzdy);
        if (iyQ > iyP) {
            GLfloat dxdyPQ = (xP - xQ) / (yP - yQ);
            int64_t fxRight = fixedX(double(xP) + double(dyP) * dxdyPQ);
            walkHalf(fxRight, fixedStep(dxdyPQ), iyP, iyQ);
        }
        if (iyR > iyQ) {
            GLfloat dxdyQR = dxQR / dyQR;
            int64_t fxRight = fixedX(double(xQ) + double(dyQ) * dxdyQR);
            walkHalf(fxRight, fixedStep(dxdyQR), iyQ, iyR);
        }
    } else {
        int64_t fxRight = fxLong;
        if (iyQ > iyP) {
            GLfloat dxdyPQ = (xP - xQ) / (yP - yQ);
            left.fx = fixedX(double(xP) + double(dyP) * dxdyPQ);
            left.step = fixedStep(dxdyPQ);
            setLeft(m, left, vP, zP, dyP, dxdyPQ, dvdx, dvdy, dzdx, dzdy);
            walkHalf(fxRight, stepLong, iyP, iyQ);
        }
        if (iyR > iyQ) {
            GLfloat dxdyQR = dxQR / dyQR;
            left.fx = fixedX(double(xQ) + double(dyQ) * dxdyQR);
            left.step = fixedStep(dxdyQR);
            setLeft(m, left, vQ, zQ, dyQ, dxdyQR, dvdx, dvdy, dzdx, dzdy);
            walkHalf(fxRight, stepLong, iyQ, iyR);
        }
    }
}

// Fills a smooth, depth-tested triangle (RGBZModes or SmoothZModes) with
// its spans stored straight into the colour buffer's rows where the span
// chain allows it (trirgbz.cpp); false where it does not, nothing drawn.
template <class M>
bool fillDirect(__glRenderContext *gc, __glVertexRecord *P, __glVertexRecord *Q, __glVertexRecord *R, __glShade *sh,
                const ChainSpans &chain);

// The rows of the colour buffer over the whole clip box that the current
// primitive keeps (asked for once per primitive, as fillDirect asks), or
// NULL where the buffer does not grant them (trirgbz.cpp).  The buffer's
// directRows must be set.
const __glDirectRows *clipBoxKeptRows(__glRenderContext *gc);

// Fills a textured, depth-tested RGBA triangle without fog whose span
// chain is the 32-bit depth stage and the general colour stage with its
// texture, straight into the rows of the whole clip box: each span
// depth-tested, textured and stored in one loop with the values those
// stages store (texfill.cpp); false where the state or the buffer does not
// allow it, nothing drawn.
bool fillTexturedDirect(__glRenderContext *gc, __glVertexRecord *P, __glVertexRecord *Q, __glVertexRecord *R,
                        __glShade *sh, const Modes &m);

// Names the modes of the fill a primitive keeps (gc->keptRows.fillModes).
template <class M>
inline constexpr char modesTag = 0;

// Fills the triangle with the fused fill that fillDirect chose at an earlier
// triangle of the same primitive for the same modes; false where there is
// none, nothing drawn.
template <class M>
inline bool keptFill(__glRenderContext *gc, __glVertexRecord *P, __glVertexRecord *Q, __glVertexRecord *R,
                     __glShade *sh)
{
    const auto &kept = gc->keptRows;
    if (kept.asked && kept.fill && kept.fillModes == &modesTag<M>) {
        kept.fill(gc, P, Q, R, sh);
        return true;
    }
    return false;
}

// Whether __glFillTriangle fills a smooth-shaded triangle of the current
// state by SmoothZModes: its test of the shade record's flags, made on the
// state they are set from.
inline bool fillsSmoothZ(const __glRenderContext *gc)
{
    const __glEnableState &en = gc->state.enables;
    return gc->modes.rgbMode && en.depthTest && !gc->texturingActive && !en.fog;
}

// The fused fill that `fill` (a render proc's fill proc) would hand a
// smooth-shaded triangle of the current state to through keptFill, or
// NULL: the render proc calls it directly, the shade record holding only
// the area, the edge vectors and `longEdgeLeft`, all the kept fills read.
inline __glFillTriangleProc keptSmoothFill(const __glRenderContext *gc, __glFillTriangleProc fill)
{
    const auto &kept = gc->keptRows;
    if (!kept.asked || !kept.fill) {
        return nullptr;
    }
    if (fill == __glFillTriangle) {
        return fillsSmoothZ(gc) && kept.fillModes == &modesTag<SmoothZModes> ? kept.fill : nullptr;
    }
    if (fill == __glFillRGBZTriangle) {
        return kept.fillModes == &modesTag<RGBZModes> ? kept.fill : nullptr;
    }
    return nullptr;
}

// Asks for a primitive's kept rows and chooses its fused fill, as `fill` (a
// render proc's fill proc) would at the primitive's first smooth triangle
// (fillDirect), before any is drawn: what it finds depends on the state
// alone, so that the first triangle too can go to keptSmoothFill's fill.
void keepRowsFor(__glRenderContext *gc, __glFillTriangleProc fill);

// The counterpart of a kept fill (keptSmoothFill) that brings the
// vertices up to date itself, and only once a pixel of the triangle passes
// the depth test (keptfill.cpp); NULL where there is none.
__glFillTriangleProc lazyKeptFill(__glFillTriangleProc kept);

// How those fills bring a vertex up to date: by proc(ctx, ...) where a
// list replay's run has set it for its own records (the lighting it took
// for the run: the same values as the records' own validation), else by
// the record's own validation.
struct RunValidation {
    void (*proc)(const void *ctx, __glRenderContext *gc, __glVertexRecord *v, GLuint needs);
    const void *ctx;
};
[[gnu::tls_model("initial-exec")]] extern thread_local RunValidation runValidation;

inline void validateLazily(__glRenderContext *gc, __glVertexRecord *v, GLuint needs)
{
    const RunValidation &rv = runValidation;
    if (rv.proc) {
        rv.proc(rv.ctx, gc, v, needs);
    } else {
        v->validate(gc, v, needs);
    }
}

// The stamps of a list's runs drawn out of the list's order (nearest
// first), which the stamped kept fills read and store: a word per pixel,
// at the pixel's depth word's address plus `delta`, holding the stamp of
// the run that stored the pixel's depth, the runs' stamps growing in the
// list's order (`stamp`: the run being drawn).
struct Stamps {
    uintptr_t delta;
    GLuint stamp;
};
[[gnu::tls_model("initial-exec")]] extern thread_local Stamps stamps;

// The stamped counterpart of a GL_LEQUAL kept fill of a depth-writing
// primitive (keptSmoothFill's) or of its lazy fill (lazyKeptFill's); NULL
// for any other (and for all where kStampedFills is false).
__glFillTriangleProc stampedKeptFill(__glFillTriangleProc fill);
#if defined(__SSE2__) || defined(__x86_64__)
constexpr bool kStampedFills = true;
#else
constexpr bool kStampedFills = false;
#endif

// Fills the triangle through the span chain.
template <class M>
inline void fill(__glRenderContext *gc, __glVertexRecord *P, __glVertexRecord *Q, __glVertexRecord *R, __glShade *sh,
                 const M &m)
{
    ChainSpans spans(gc, gc->drawBuffer, sh);
    fill(gc, P, Q, R, sh, m, spans);
}

} // namespace trifill

#endif
