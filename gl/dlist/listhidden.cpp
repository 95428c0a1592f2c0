// Occlusion of a list's runs: a run that nothing of can reach a pixel is
// not drawn at all (its state left as its records leave it): one wholly
// beyond a clip plane (unseen), or one whose every pixel already holds a
// depth nearer than any fragment of it can have (hidden; the triangle
// fills keep a triangle's fragments' depths within its vertices',
// trifill::depthBounds).  A run of a few thousand primitives at most is
// also tested piece by piece as it is drawn (drawRun), each piece that is
// hidden skipped.  The tests are compiled for the build's baseline and, as
// their twins, for AVX2 (the ...Wide functions, taken where
// __glWideStores says the processor has it: the same values).
//
// What they keep:
// - A run is unseen only where every corner of its box lies beyond one
//   clip plane by a margin far above what rounding the vertices' transform
//   can bring one of them back inside (unseen): the clipper would drop
//   every primitive of it.
// - Hidden runs and pieces are skipped only where a failed depth test
//   discards a fragment with no other effect (hidingTest, listhidden.h),
//   and only where every depth word over the window rectangle the box may
//   cover (each corner widened by what rounding may move a vertex, and the
//   fill's footprint of that, trifill::footprintWithin) is nearer than the
//   nearest depth a fragment of it can have, less the fill's slack
//   (hiddenBehind).
// - What a skipped run leaves is what its records would leave: the current
//   normal and texture coordinates, its glBegin and glEnd (skipRun); a
//   piece after one skipped that reads records the skipped one made starts
//   with its entry segment, which makes them (drawPiecesIn).
// Each test looks first where what it tests is most likely seen, the
// cheaper for what is in sight.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "listhidden.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace listrun {

std::atomic<bool> occlusion{true};

namespace {

// The runs of this thread's replays drawn as nothing, unseen (__glListRunsUnseen).
thread_local uint64_t runsUnseen = 0;
// The runs of this thread's replays drawn as nothing, hidden (__glListRunsHidden).
thread_local uint64_t runsHidden = 0;
// The pieces of runs this thread's replays skipped, hidden (__glListRunPiecesHidden).
thread_local uint64_t piecesHidden = 0;

// Each lane's std::min(a, b), std::max(a, b): b where b < a (a < b), else a.
[[gnu::always_inline]] inline Pair lesser(Pair a, Pair b)
{
#if defined(__SSE2__)
    return Pair(_mm_min_pd(__m128d(b), __m128d(a))); // (b < a ? b : a)
#else
    const PairMask m = b < a;
    return Pair((PairMask(b) & m) | (PairMask(a) & ~m));
#endif
}

[[gnu::always_inline]] inline Pair greater(Pair a, Pair b)
{
#if defined(__SSE2__)
    return Pair(_mm_max_pd(__m128d(b), __m128d(a))); // (b > a ? b : a)
#else
    const PairMask m = a < b;
    return Pair((PairMask(b) & m) | (PairMask(a) & ~m));
#endif
}

// The clip coordinates x, y, z, w of the point c under the
// modelview-projection matrix m, in double, in the code for the baseline
// or (Wide) for AVX2 (the four rows' sums side by side there): the same
// products and sums in the same order.
template <bool Wide>
[[gnu::always_inline]] inline void clipOfPoint(const GLfloat *m, const double c[3], double q[4])
{
#if defined(__x86_64__)
    if (Wide) {
        *reinterpret_cast<widevec::UnalignedDoubles4 *>(q) =
            ((widevec::widenFrom(m) * widevec::broadcast(c[0]) + widevec::widenFrom(m + 4) * widevec::broadcast(c[1])) +
             widevec::widenFrom(m + 8) * widevec::broadcast(c[2])) +
            widevec::widenFrom(m + 12);
        return;
    }
#endif
    for (int r = 0; r < 4; r++) {
        q[r] = ((double(m[r]) * c[0] + double(m[4 + r]) * c[1]) + double(m[8 + r]) * c[2]) + double(m[12 + r]);
    }
}

// boxClip in the code for the baseline or (Wide) for AVX2.
template <bool Wide>
[[gnu::always_inline]] inline void boxClipIn(const GLfloat *m, const __glListRuns::Bounds &run, BoxClip &bc)
{
#if defined(__x86_64__)
    if (Wide) {
        boxClipWide(m, run, bc);
        return;
    }
#endif
    boxClip(m, run, bc);
}

// Whether nothing of a run with a box can reach a pixel: where the
// modelview-projection matrix puts every corner of its box (bc) beyond one
// clip plane, so that every vertex of the run is beyond it too and the
// clipper drops every primitive (the margin stands far above what
// rounding the vertices' transform to single precision can bring one back
// inside).  (What the depth buffer already hides is found by runFate.)
[[gnu::always_inline]] inline bool unseen(const __glListRuns::Run &run, const BoxClip &bc)
{
    if (!run.bounded) {
        return false;
    }
    const double *reach = bc.reach;
    GLuint outside = 0x3F; // the planes every corner is beyond so far
    for (int c = 0; c < 8 && outside; c++) {
        const double q[4] = {bc.q[c][0][0], bc.q[c][0][1], bc.q[c][1][0], bc.q[c][1][1]};
        GLuint beyond = 0;
        for (int k = 0; k < 3; k++) {
            const double e = reach[k] + reach[3];
            beyond |= (q[k] - q[3] > e ? 1u : 0u) << (2 * k);
            beyond |= (-q[k] - q[3] > e ? 2u : 0u) << (2 * k);
        }
        outside &= beyond;
    }
    return outside != 0;
}

// The pixels of each row of a rectangle of the depth buffer that a run
// may reach: the whole row, or, where the run's ball is known to project
// as a ball does through a perspective projection, the pixels whose
// centres lie where the rays through them pass within the ball's radius
// of its centre (in eye coordinates), widened by how far the fill's
// columns reach beyond its triangles (trifill::columnsWithin's rounding
// with the rectangle's footprint's margin).
struct RowSpans {
    GLint w;              // the rectangle's width
    bool round;           // the ball's rows (else the whole rows)
    double lowHalf;       // 1/2 and the widening (above)
    double highHalf;      // 1/2 less it
    double cx, cy, cz, k; // the ball's centre, its squared distance less its squared radius
    double a;             // the quadratic's first coefficient: cy^2 + cz^2 - radius^2
    double v0, dv;        // the ray's y / -z at the rectangle's first row's centres, and its step
    double ux, uc;        // pixel x = u * ux + uc (u the ray's x / -z), from the rectangle's left

    // The pixels x0 .. x1 - 1 (from the rectangle's left) of row y of the
    // rectangle: false where there are none.
    [[gnu::always_inline]] bool span(GLint y, GLint &x0, GLint &x1) const
    {
        if (!round) {
            x0 = 0;
            x1 = w;
            return true;
        }
        const double v = v0 + double(y) * dv, g = cy * v - cz;
        const double b = -2.0 * cx * g, c = k * (v * v + 1.0) - g * g;
        const double d = b * b - 4.0 * a * c;
        if (!(d >= 0.0)) {
            return false;
        }
        const double root = std::sqrt(d), u0 = (-b - root) / (2.0 * a), u1 = (-b + root) / (2.0 * a);
        double p0 = u0 * ux + uc, p1 = u1 * ux + uc;
        if (p0 > p1) {
            std::swap(p0, p1);
        }
        // The pixels whose centres (x + 0.5) lie in p0 .. p1, widened.
        const double first = std::max(std::ceil(p0 - lowHalf), 0.0),
                     last = std::min(std::floor(p1 - highHalf) + 1.0, double(w));
        if (!(first < last)) {
            return false;
        }
        x0 = GLint(first);
        x1 = GLint(last);
        return true;
    }
};

// The rows of a rectangle of height h from `rows` (rows `stride` words
// apart) from the middle out: row (h - 1) / 2, then the one above it, the
// one below it, and so on, each once; next gives each row's y and first
// word in turn, and false after the last.  (A run in front of what is drawn
// is most likely seen in the middle rows: the nearest part of a round
// thing.)  A plain stepper, so that the loops of both code forms test
// their rows inline.
class MiddleOut {
public:
    [[gnu::always_inline]] MiddleOut(const GLuint *rows, ptrdiff_t stride, GLint h)
        : up(rows + ptrdiff_t((h - 1) / 2) * stride), down(up), stride(stride), yUp((h - 1) / 2), yDown(yUp), left(h),
          k(0)
    {
    }
    [[gnu::always_inline]] bool next(GLint &y, const GLuint *&row)
    {
        if (left <= 0) {
            return false;
        }
        left--;
        if (k++ == 0) {
            y = yUp;
            row = up;
        } else if (k % 2 == 0) {
            up += stride;
            y = ++yUp;
            row = up;
        } else {
            down -= stride;
            y = --yDown;
            row = down;
        }
        return true;
    }

private:
    const GLuint *up, *down;
    ptrdiff_t stride;
    GLint yUp, yDown, left, k;
};

// Whether every word of the depth buffer over the spans of a rectangle of
// height h from `rows` (rows `stride` words apart) is below t, the rows
// read from the middle out, the reading stopped at the first word that is
// not.
bool depthsBelow(const GLuint *rows, ptrdiff_t stride, const RowSpans &spans, GLint h, GLuint t)
{
    GLint y, x0, x1;
    const GLuint *row;
    for (MiddleOut m(rows, stride, h); m.next(y, row);) {
        if (!spans.span(y, x0, x1)) {
            continue;
        }
        GLuint reached = 0;
        for (GLint x = x0; x < x1; x++) {
            reached |= GLuint(row[x] >= t);
        }
        if (reached) {
            return false;
        }
    }
    return true;
}

#if defined(__x86_64__)
// Whether any of the w words of a row from `row` is at least `limit`'s,
// eight words at a time (a word is at least t where the greater of the two
// is the word), the last ones read with the mask `last` of the lanes
// below w & 7 (masked lanes read as 0, below any t the test is made with).
[[__GL_WIDE_CODE, gnu::always_inline]] inline bool rowReached(const GLuint *row, GLint w, __m256i limit, __m256i last)
{
    const GLint whole = w & ~7;
    __m256i reached = _mm256_setzero_si256();
    for (GLint x = 0; x < whole; x += 8) {
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(row + x));
        reached = _mm256_or_si256(reached, _mm256_cmpeq_epi32(_mm256_max_epu32(d, limit), d));
    }
    if (whole < w) {
        const __m256i d = _mm256_maskload_epi32(reinterpret_cast<const int *>(row + whole), last);
        reached = _mm256_or_si256(reached, _mm256_cmpeq_epi32(_mm256_max_epu32(d, limit), d));
    }
    return !_mm256_testz_si256(reached, reached);
}

// The mask of the lanes below w & 7.
[[__GL_WIDE_CODE, gnu::always_inline]] inline __m256i lastLanes(GLint w)
{
    static constexpr int32_t kLanes[16] = {-1, -1, -1, -1, -1, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0};
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(kLanes + 8 - (w & 7)));
}

// depthsBelow, a row's words by rowReached.
[[__GL_WIDE_CODE]] bool depthsBelowWide(const GLuint *rows, ptrdiff_t stride, const RowSpans &spans, GLint h, GLuint t)
{
    const __m256i limit = _mm256_set1_epi32(int(t));
    GLint y;
    const GLuint *row;
    if (!spans.round && spans.w <= 16) {
        // A rectangle no wider than two registers (most balls' and boxes'
        // that are tested): each row one load or two, in order from the
        // first (whether every word is below t does not depend on the
        // order; the middle word has been looked at already).
        const __m256i all = _mm256_set1_epi32(-1), last = spans.w & 7 ? lastLanes(spans.w) : all;
        row = rows;
        if (spans.w <= 8) {
            // (Two rows a step, the last alone where h is odd.)
            for (y = 1; y < h; y += 2, row += 2 * stride) {
                const __m256i d0 = _mm256_maskload_epi32(reinterpret_cast<const int *>(row), last);
                const __m256i d1 = _mm256_maskload_epi32(reinterpret_cast<const int *>(row + stride), last);
                const __m256i reached = _mm256_or_si256(_mm256_cmpeq_epi32(_mm256_max_epu32(d0, limit), d0),
                                                        _mm256_cmpeq_epi32(_mm256_max_epu32(d1, limit), d1));
                if (!_mm256_testz_si256(reached, reached)) {
                    return false;
                }
            }
            if (h & 1) {
                const __m256i d = _mm256_maskload_epi32(reinterpret_cast<const int *>(row), last);
                const __m256i reached = _mm256_cmpeq_epi32(_mm256_max_epu32(d, limit), d);
                return _mm256_testz_si256(reached, reached);
            }
            return true;
        }
        for (y = 0; y < h; y++, row += stride) {
            const __m256i d0 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(row));
            const __m256i d1 = _mm256_maskload_epi32(reinterpret_cast<const int *>(row + 8), last);
            const __m256i reached = _mm256_or_si256(_mm256_cmpeq_epi32(_mm256_max_epu32(d0, limit), d0),
                                                    _mm256_cmpeq_epi32(_mm256_max_epu32(d1, limit), d1));
            if (!_mm256_testz_si256(reached, reached)) {
                return false;
            }
        }
        return true;
    }
    MiddleOut m(rows, stride, h);
    if (!spans.round) {
        const __m256i last = lastLanes(spans.w);
        while (m.next(y, row)) {
            if (rowReached(row, spans.w, limit, last)) {
                return false;
            }
        }
        return true;
    }
    // The ball's rows four at a time, in the stepper's order: their spans
    // worked out side by side (each lane's steps those of RowSpans::span,
    // so the same pixels), then their words read one row after another.
    const __m256d v0 = _mm256_set1_pd(spans.v0), dv = _mm256_set1_pd(spans.dv), cy = _mm256_set1_pd(spans.cy),
                  cz = _mm256_set1_pd(spans.cz), k = _mm256_set1_pd(spans.k), ux = _mm256_set1_pd(spans.ux),
                  uc = _mm256_set1_pd(spans.uc), width = _mm256_set1_pd(double(spans.w));
    const __m256d cx2 = _mm256_set1_pd(-2.0 * spans.cx), a4 = _mm256_set1_pd(4.0 * spans.a),
                  a2 = _mm256_set1_pd(2.0 * spans.a);
    const __m256d one = _mm256_set1_pd(1.0), lowHalf = _mm256_set1_pd(spans.lowHalf),
                  highHalf = _mm256_set1_pd(spans.highHalf), zero = _mm256_setzero_pd(), sign = _mm256_set1_pd(-0.0);
    for (;;) {
        alignas(16) GLint ys[4];
        const GLuint *rowsAt[4];
        int n = 0;
        while (n < 4 && m.next(ys[n], rowsAt[n])) {
            n++;
        }
        if (n == 0) {
            return true;
        }
        for (int i = n; i < 4; i++) {
            ys[i] = ys[0];
        }
        const __m256d v = _mm256_add_pd(
            v0, _mm256_mul_pd(_mm256_cvtepi32_pd(_mm_load_si128(reinterpret_cast<const __m128i *>(ys))), dv));
        const __m256d g = _mm256_sub_pd(_mm256_mul_pd(cy, v), cz);
        const __m256d b = _mm256_mul_pd(cx2, g);
        const __m256d c = _mm256_sub_pd(_mm256_mul_pd(k, _mm256_add_pd(_mm256_mul_pd(v, v), one)), _mm256_mul_pd(g, g));
        const __m256d d = _mm256_sub_pd(_mm256_mul_pd(b, b), _mm256_mul_pd(a4, c));
        __m256d some = _mm256_cmp_pd(d, zero, _CMP_GE_OQ);
        const __m256d root = _mm256_sqrt_pd(d), minusB = _mm256_xor_pd(b, sign);
        const __m256d u0 = _mm256_div_pd(_mm256_sub_pd(minusB, root), a2),
                      u1 = _mm256_div_pd(_mm256_add_pd(minusB, root), a2);
        const __m256d q0 = _mm256_add_pd(_mm256_mul_pd(u0, ux), uc), q1 = _mm256_add_pd(_mm256_mul_pd(u1, ux), uc);
        // (p0, p1 swapped where p0 > p1.)
        const __m256d swapped = _mm256_cmp_pd(q0, q1, _CMP_GT_OQ);
        const __m256d p0 = _mm256_blendv_pd(q0, q1, swapped), p1 = _mm256_blendv_pd(q1, q0, swapped);
        // std::max(ceil(p0 - lowHalf), 0.0): 0 where the ceiling is below
        // it; std::min(floor(p1 - highHalf) + 1, w): w where w is below the
        // sum.
        const __m256d up = _mm256_round_pd(_mm256_sub_pd(p0, lowHalf), _MM_FROUND_TO_POS_INF | _MM_FROUND_NO_EXC);
        const __m256d first = _mm256_blendv_pd(up, zero, _mm256_cmp_pd(up, zero, _CMP_LT_OQ));
        const __m256d down =
            _mm256_add_pd(_mm256_round_pd(_mm256_sub_pd(p1, highHalf), _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC), one);
        const __m256d last = _mm256_blendv_pd(down, width, _mm256_cmp_pd(width, down, _CMP_LT_OQ));
        some = _mm256_and_pd(some, _mm256_cmp_pd(first, last, _CMP_LT_OQ));
        const int spanned = _mm256_movemask_pd(some);
        if (spanned) {
            alignas(16) GLint from[4], to[4];
            _mm_store_si128(reinterpret_cast<__m128i *>(from), _mm256_cvttpd_epi32(first));
            _mm_store_si128(reinterpret_cast<__m128i *>(to), _mm256_cvttpd_epi32(last));
            for (int i = 0; i < n; i++) {
                if ((spanned >> i & 1) &&
                    rowReached(rowsAt[i] + from[i], to[i] - from[i], limit, lastLanes(to[i] - from[i]))) {
                    return false;
                }
            }
        }
        if (n < 4) {
            return true;
        }
    }
}
#endif

// Where the projection p has glFrustum's form (x' = p0 x + p8 z,
// y' = p5 y + p9 z, w' = -z) and the modelview matrix m keeps lengths in
// proportion (a turn, a move and a uniform scale: its columns' lengths
// alike and the columns square to each other, to a millionth), the
// greatest of its columns' squared lengths; else 0.
double similarFrustum(const GLfloat *p, const GLfloat *m)
{
    if (p[1] != 0.0f || p[2] != 0.0f || p[3] != 0.0f || p[4] != 0.0f || p[6] != 0.0f || p[7] != 0.0f ||
        p[11] != -1.0f || p[12] != 0.0f || p[13] != 0.0f || p[15] != 0.0f || m[3] != 0.0f || m[7] != 0.0f ||
        m[11] != 0.0f || m[15] != 1.0f) {
        return 0.0;
    }
    double len[3], dot[3];
    for (int c = 0; c < 3; c++) {
        len[c] = 0.0;
        for (int r = 0; r < 3; r++) {
            len[c] += double(m[4 * c + r]) * double(m[4 * c + r]);
        }
    }
    for (int c = 0; c < 3; c++) {
        const int e = (c + 1) % 3;
        dot[c] = 0.0;
        for (int r = 0; r < 3; r++) {
            dot[c] += double(m[4 * c + r]) * double(m[4 * e + r]);
        }
    }
    const double big = std::max({len[0], len[1], len[2]}), small = std::min({len[0], len[1], len[2]});
    if (!(small > 0.0) || big - small > 1e-6 * big || std::fabs(dot[0]) > 1e-6 * big ||
        std::fabs(dot[1]) > 1e-6 * big || std::fabs(dot[2]) > 1e-6 * big) {
        return 0.0;
    }
    return big;
}

// The radius (in eye coordinates) of a ball of radius r whose centre lies
// `distance` from the eye, widened so that its rays take in `margin`
// pixels more (a ray's x / -z and y / -z moving by `gain` pixels a unit),
// at its far side too.
[[gnu::always_inline]] inline double widened(double r, double distance, double margin, double gain)
{
    return r * (1.0 + 1e-5) + margin * (distance + r) / gain;
}

// Sets `spans` to the rows of a ball whose centre's eye coordinates are c,
// `distance` from the eye, of radius `radius` (widened already), in front
// of the eye, under a projection of glFrustum's form whose x and y rows'
// gains in the viewport are above 0: roundSpans's, below.
[[gnu::always_inline]] inline void ballSpans(const __glRenderContext *gc, const double c[3], double distance,
                                             double radius, double left, double bottom, RowSpans &spans)
{
    const GLfloat *p = gc->transform.projectionTop->matrix.matrix;
    const __glViewport &vp = gc->state.viewport;
    spans.round = true;
    spans.cx = c[0];
    spans.cy = c[1];
    spans.cz = c[2];
    spans.k = distance * distance - radius * radius;
    spans.a = c[1] * c[1] + c[2] * c[2] - radius * radius;
    // Row y's centres: window y = bottom + y + 0.5; y / -z = (yn + p9) / p5.
    const double yn0 = (bottom + 0.5 - double(vp.yCenter)) / double(vp.yScale);
    spans.v0 = (yn0 + double(p[9])) / double(p[5]);
    spans.dv = 1.0 / (double(vp.yScale) * double(p[5]));
    // Window x = ((u p0 - p8) xScale + xCenter), less the rectangle's left.
    spans.ux = double(p[0]) * double(vp.xScale);
    spans.uc = -double(p[8]) * double(vp.xScale) + double(vp.xCenter) - left;
}

// Sets `spans` to the ball's rows where the modelview matrix keeps
// lengths in proportion (a turn, a move and a uniform scale) and the
// projection is a perspective one (glFrustum's form), the ball lies in
// front of the eye, and a rectangle's rows are few enough to be worth it;
// leaves the whole rows otherwise.  `margin` (pixels) is how far rounding
// may move a vertex in the window: the ball is widened so that its rays
// take that in (a ball's outline seen from the eye widens by at least the
// angle its radius grows by over its distance, and a ray's y / -z and
// x / -z move by at least the angle it turns by).
void roundSpans(const __glRenderContext *gc, const GLfloat *m, const __glListRuns::Bounds &run, double left,
                double bottom, double margin, RowSpans &spans)
{
    const GLfloat *p = gc->transform.projectionTop->matrix.matrix;
    const double big = similarFrustum(p, m);
    if (!(big > 0.0)) {
        return;
    }
    double c[3];
    for (int r = 0; r < 3; r++) {
        c[r] = double(m[r]) * run.centre[0] + double(m[4 + r]) * run.centre[1] + double(m[8 + r]) * run.centre[2] +
               double(m[12 + r]);
    }
    const __glViewport &vp = gc->state.viewport;
    const double gainX = std::fabs(double(p[0]) * double(vp.xScale)),
                 gainY = std::fabs(double(p[5]) * double(vp.yScale));
    const double distance = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    const double radius = widened(run.radius * std::sqrt(big), distance, margin, std::min(gainX, gainY));
    if (!(c[2] + radius < 0.0) || !(gainX > 0.0) || !(gainY > 0.0)) {
        return;
    }
    ballSpans(gc, c, distance, radius, left, bottom, spans);
}

// What roundSpans works out for a ball before its rows, where the ball's
// test (ballFateIn) has worked it out already: the eye coordinates of its
// centre, their distance from the eye, and its radius widened.
struct BallEye {
    double c[3], distance, radius;
};

// The pixels a hidden run's box is read over may be at most this many per
// triangle (and kHiddenArea more): a run spread over much of the view
// (a mesh) would pay more for the reading than it is likely to save.
constexpr double kHiddenAreaPerTriangle = 16.0, kHiddenArea = 256.0;
// How far below its box's nearest corner a run's fragments may lie, in
// depth words, besides the rounding of the vertices' transform (at most a
// few hundred words; the margin below stands far above it): the fill
// limits a fragment to its triangle's vertices' depths widened by
// trifill::kDepthSlack, and the depths a span steps to from its first
// pixel stray from the plane's by a little more.
constexpr double kHiddenSlack = trifill::kDepthSlack + 1048576.0;

// The window rectangle a run's box (bc) may cover, each corner's window
// coordinates widened by what rounding may move a vertex's, and the least
// window depth of its corners less its margin; false where a corner is not
// inside every clip plane by the margin.
struct BoxWindow {
    double x0, x1, y0, y1, zLow;
    double moved; // the widest a corner's x or y was widened
};

bool boxWindow(const BoxClip &bc, const WindowLook &vp, BoxWindow &bw)
{
    // Each corner's window x and y side by side, and their margins, as the
    // scalar steps form them; the rectangle's low and high corners kept
    // as std::min and std::max keep them (a NaN never taken).
    const double *reach = bc.reach;
    const Pair reachXY = {reach[0], reach[1]}, reachW = {reach[3], reach[3]};
    const Pair scaleXY = {vp.xScale, vp.yScale}, centreXY = {vp.xCenter, vp.yCenter};
    const Pair gainXY = magnitude(scaleXY);
    const double zScale = vp.zScale, zCenter = vp.zCenter, zGain = std::fabs(zScale);
    Pair low = {HUGE_VAL, HUGE_VAL}, high = {-HUGE_VAL, -HUGE_VAL};
    double zLow = HUGE_VAL, moved = 0.0;
    for (int c = 0; c < 8; c++) {
        const Pair qXY = bc.q[c][0];
        const double qz = bc.q[c][1][0], qw = bc.q[c][1][1];
        // Inside every clip plane, by the margin (NaN fails).
        const PairMask insideXY = (magnitude(qXY) + reachXY) + reachW < Pair{qw, qw};
        if (!((insideXY[0] & insideXY[1]) && std::fabs(qz) + reach[2] + reach[3] < qw)) {
            return false;
        }
        // The window coordinates, each widened by what rounding may move a
        // vertex's (the margin of the coordinate over w's, and a 64th of a
        // pixel for the window transform in single precision).
        const double iw = 1.0 / qw;
        const Pair sXY = qXY * iw;
        const Pair xy = sXY * scaleXY + centreXY;
        const Pair dXY = (reachXY + magnitude(sXY) * reachW) * iw * gainXY + 1.0 / 64.0;
        low = lesser(low, xy - dXY);
        high = greater(high, xy + dXY);
        const double sz = qz * iw;
        const double z = sz * zScale + zCenter;
        zLow = std::min(zLow, z - (reach[2] + std::fabs(sz) * reach[3]) * iw * zGain);
        moved = std::max({moved, dXY[0], dXY[1]});
    }
    bw.x0 = low[0];
    bw.y0 = low[1];
    bw.x1 = high[0];
    bw.y1 = high[1];
    bw.zLow = zLow;
    bw.moved = moved;
    return true;
}

#if defined(__x86_64__)
// boxWindow, four corners at a time (the same steps on each corner's
// coordinates; the least and greatest of the values that are not NaN, as
// std::min and std::max keep them, whatever their order: which of two
// zeros is kept changes nothing made from them).
[[__GL_WIDE_CODE]] bool boxWindowWide(const BoxClip &bc, const WindowLook &vp, BoxWindow &bw)
{
    const double *reach = bc.reach;
    const __m256d sign = _mm256_set1_pd(-0.0);
    const __m256d r0 = _mm256_set1_pd(reach[0]), r1 = _mm256_set1_pd(reach[1]), r2 = _mm256_set1_pd(reach[2]),
                  r3 = _mm256_set1_pd(reach[3]);
    const __m256d xScale = _mm256_set1_pd(vp.xScale), yScale = _mm256_set1_pd(vp.yScale),
                  zScale = _mm256_set1_pd(vp.zScale);
    const __m256d xCenter = _mm256_set1_pd(vp.xCenter), yCenter = _mm256_set1_pd(vp.yCenter),
                  zCenter = _mm256_set1_pd(vp.zCenter);
    const __m256d xGain = _mm256_andnot_pd(sign, xScale), yGain = _mm256_andnot_pd(sign, yScale),
                  zGain = _mm256_andnot_pd(sign, zScale);
    const __m256d one = _mm256_set1_pd(1.0), edge = _mm256_set1_pd(1.0 / 64.0);
    __m256d x0 = _mm256_set1_pd(HUGE_VAL), x1 = _mm256_set1_pd(-HUGE_VAL), y0 = x0, y1 = x1, zLow = x0,
            moved = _mm256_setzero_pd();
    for (int h = 0; h < 2; h++) {
        // Corners 4h .. 4h + 3, each coordinate in a register.
        const double *q = reinterpret_cast<const double *>(&bc.q[4 * h][0]);
        const __m256d a = _mm256_loadu_pd(q), b = _mm256_loadu_pd(q + 4), c = _mm256_loadu_pd(q + 8),
                      d = _mm256_loadu_pd(q + 12);
        const __m256d t0 = _mm256_unpacklo_pd(a, b), t1 = _mm256_unpackhi_pd(a, b);
        const __m256d t2 = _mm256_unpacklo_pd(c, d), t3 = _mm256_unpackhi_pd(c, d);
        const __m256d X = _mm256_permute2f128_pd(t0, t2, 0x20), Y = _mm256_permute2f128_pd(t1, t3, 0x20);
        const __m256d Z = _mm256_permute2f128_pd(t0, t2, 0x31), W = _mm256_permute2f128_pd(t1, t3, 0x31);
        // Inside every clip plane, by the margin (NaN fails).
        const __m256d inX =
            _mm256_cmp_pd(_mm256_add_pd(_mm256_add_pd(_mm256_andnot_pd(sign, X), r0), r3), W, _CMP_LT_OQ);
        const __m256d inY =
            _mm256_cmp_pd(_mm256_add_pd(_mm256_add_pd(_mm256_andnot_pd(sign, Y), r1), r3), W, _CMP_LT_OQ);
        const __m256d inZ =
            _mm256_cmp_pd(_mm256_add_pd(_mm256_add_pd(_mm256_andnot_pd(sign, Z), r2), r3), W, _CMP_LT_OQ);
        if (_mm256_movemask_pd(_mm256_and_pd(_mm256_and_pd(inX, inY), inZ)) != 0xF) {
            return false;
        }
        const __m256d iw = _mm256_div_pd(one, W);
        const __m256d sx = _mm256_mul_pd(X, iw), sy = _mm256_mul_pd(Y, iw), sz = _mm256_mul_pd(Z, iw);
        const __m256d dx = _mm256_add_pd(
            _mm256_mul_pd(_mm256_mul_pd(_mm256_add_pd(r0, _mm256_mul_pd(_mm256_andnot_pd(sign, sx), r3)), iw), xGain),
            edge);
        const __m256d dy = _mm256_add_pd(
            _mm256_mul_pd(_mm256_mul_pd(_mm256_add_pd(r1, _mm256_mul_pd(_mm256_andnot_pd(sign, sy), r3)), iw), yGain),
            edge);
        const __m256d dz =
            _mm256_mul_pd(_mm256_mul_pd(_mm256_add_pd(r2, _mm256_mul_pd(_mm256_andnot_pd(sign, sz), r3)), iw), zGain);
        const __m256d x = _mm256_add_pd(_mm256_mul_pd(sx, xScale), xCenter);
        const __m256d y = _mm256_add_pd(_mm256_mul_pd(sy, yScale), yCenter);
        const __m256d z = _mm256_add_pd(_mm256_mul_pd(sz, zScale), zCenter);
        // (min(v, m) is v < m ? v : m; max(v, m) is v > m ? v : m.)
        x0 = _mm256_min_pd(_mm256_sub_pd(x, dx), x0);
        x1 = _mm256_max_pd(_mm256_add_pd(x, dx), x1);
        y0 = _mm256_min_pd(_mm256_sub_pd(y, dy), y0);
        y1 = _mm256_max_pd(_mm256_add_pd(y, dy), y1);
        zLow = _mm256_min_pd(_mm256_sub_pd(z, dz), zLow);
        moved = _mm256_max_pd(dx, moved);
        moved = _mm256_max_pd(dy, moved);
    }
    alignas(32) double v[6][4];
    _mm256_store_pd(v[0], x0);
    _mm256_store_pd(v[1], x1);
    _mm256_store_pd(v[2], y0);
    _mm256_store_pd(v[3], y1);
    _mm256_store_pd(v[4], zLow);
    _mm256_store_pd(v[5], moved);
    bw.x0 = std::min({v[0][0], v[0][1], v[0][2], v[0][3]});
    bw.x1 = std::max({v[1][0], v[1][1], v[1][2], v[1][3]});
    bw.y0 = std::min({v[2][0], v[2][1], v[2][2], v[2][3]});
    bw.y1 = std::max({v[3][0], v[3][1], v[3][2], v[3][3]});
    bw.zLow = std::min({v[4][0], v[4][1], v[4][2], v[4][3]});
    bw.moved = std::max({v[5][0], v[5][1], v[5][2], v[5][3]});
    return true;
}
#endif

// What ballLow reads of the matrices alone: whether the projection p has
// glFrustum's form (perspective) or glOrtho's and the modelview matrix m is
// affine (told), and the length of m's row for z.
struct LowForm {
    bool told, perspective;
    double rowLength;
};

LowForm lowForm(const GLfloat *p, const GLfloat *m)
{
    LowForm f{false, false, 0.0};
    if (p[2] != 0.0f || p[6] != 0.0f || p[3] != 0.0f || p[7] != 0.0f || m[3] != 0.0f || m[7] != 0.0f || m[11] != 0.0f ||
        m[15] != 1.0f) {
        return f;
    }
    f.perspective = p[11] == -1.0f && p[15] == 0.0f;
    if (!f.perspective && !(p[11] == 0.0f && p[15] == 1.0f)) {
        return f;
    }
    const double r0 = double(m[2]), r1 = double(m[6]), r2 = double(m[10]);
    f.told = true;
    f.rowLength = std::sqrt(r0 * r0 + r1 * r1 + r2 * r2);
    return f;
}

// ballLow of a ball whose centre's eye z is `centre`, the matrices' form
// (lowForm's) given.
[[gnu::always_inline]] inline double ballLowIn(const LowForm &f, const GLfloat *p, const WindowLook &wl,
                                               const __glListRuns::Bounds &b, const GLfloat *m, double centre)
{
    if (!f.told) {
        return -HUGE_VAL;
    }
    const double r0 = double(m[2]), r1 = double(m[6]), r2 = double(m[10]), t = double(m[14]);
    const double reach = b.radius * f.rowLength;
    // (What rounding may add to a vertex's eye z, far below the margin.)
    const double rounding =
        1e-5 * (std::fabs(r0) * b.big[0] + std::fabs(r1) * b.big[1] + std::fabs(r2) * b.big[2] + std::fabs(t));
    const double ze = centre + reach + rounding;
    const double p10 = double(p[10]), p14 = double(p[14]);
    // The window depth falls as the eye's z grows.
    const double slope = wl.zScale * (f.perspective ? p14 : p10);
    if (!(slope < 0.0) || (f.perspective && !(ze < 0.0))) {
        return -HUGE_VAL;
    }
    const double sz = f.perspective ? (p10 * ze + p14) / -ze : p10 * ze + p14;
    return sz * wl.zScale + wl.zCenter - 1e-5 * std::fabs(wl.zScale) * (1.0 + std::fabs(sz));
}

// The least window depth a point of some bounds' ball can have, less what
// rounding may move a vertex's, under the modelview matrix m (affine) and a
// projection of glFrustum's or glOrtho's form (the depth then set by the
// eye's z alone, least where the eye's z is greatest: at the ball's point
// nearest the eye, the ball's centre's eye z plus its radius times the
// length of m's row for z); -HUGE_VAL where it is not told so.  For a round
// run (a sphere) it is the depth of its front, where its box's nearest
// corner lies in front of it by up to 0.7 of its radius.
double ballLow(const __glRenderContext *gc, const WindowLook &wl, const __glListRuns::Bounds &b, const GLfloat *m)
{
    const GLfloat *p = gc->transform.projectionTop->matrix.matrix;
    const double centre =
        double(m[2]) * b.centre[0] + double(m[6]) * b.centre[1] + double(m[10]) * b.centre[2] + double(m[14]);
    return ballLowIn(lowForm(p, m), p, wl, b, m, centre);
}

// Whether some bounds' ball is well inside the ball about their box (a
// sphere's is, a box's is not): only then may its front lie behind the
// box's nearest corner.
inline bool roundish(const __glListRuns::Bounds &b)
{
    double half = 0.0;
    for (int k = 0; k < 3; k++) {
        const double side = double(b.high[k]) - double(b.low[k]);
        half += side * side;
    }
    return b.radius * b.radius < 0.2 * half; // (radius below 0.9 of the half-diagonal)
}

// Whether the depth word under the window position of clip coordinates
// q (x, y, z, w) is not nearer than its depth: where it is a point of some
// bounds (not nearer than the bounds' nearest corner), what the bounds
// hold may be seen there.
[[gnu::always_inline]] inline bool seenAtCentre(const WindowLook &wl, const double q[4])
{
    if (!(q[3] > 0.0)) {
        return true;
    }
    const double iw = 1.0 / q[3];
    const double x = std::floor(q[0] * iw * wl.xScale + wl.xCenter);
    const double y = std::floor(q[1] * iw * wl.yScale + wl.yCenter);
    const double z = q[2] * iw * wl.zScale + wl.zCenter;
    return x >= wl.boxX0 && x < wl.boxX1 && y >= wl.boxY0 && y < wl.boxY1 && double(wl.word(x, y)) >= z;
}

// What hiddenBehind reads of the depth buffer, given the window rectangle
// x0 .. x1, y0 .. y1 what is tested may cover (each side widened by what
// rounding may move a vertex, by `moved` pixels at most) and zLow, the
// least window depth a fragment of it can have before the fill's slack:
// whether every word over the rectangle (for a whole run, over its ball's
// rows) is nearer than that.
template <bool Wide>
[[gnu::always_inline]] inline bool rectHidden(const __glRenderContext *gc, const WindowLook &wl, GLenum func,
                                              const __glListRuns::Bounds &b, double triangles, double x0, double x1,
                                              double y0, double y1, double zLow, double moved, const GLfloat *whole,
                                              GLint least = 5, const BallEye *eye = nullptr)
{
    const ptrdiff_t stride = wl.stride;
    zLow -= kHiddenSlack;
    // The pixels a fragment of what lies in the rectangle can be on (the
    // fill's footprint); where there are none, what is within is drawn (it
    // draws nothing).
    const trifill::Footprint reach = trifill::footprintWithin<Wide>(x0, x1, y0, y1);
    const double left = reach.columns.first, right = reach.columns.end;
    const double bottom = reach.rows.first, top = reach.rows.end;
    if (!(left >= wl.boxX0 && right <= wl.boxX1 && bottom >= wl.boxY0 && top <= wl.boxY1 && left < right &&
          bottom < top) ||
        !(zLow >= 1.0) || (right - left) * (top - bottom) > kHiddenAreaPerTriangle * triangles + kHiddenArea) {
        return false;
    }
    // LESS passes no fragment at z >= zLow where every word is at most
    // floor(zLow); LEQUAL none where every word is below it.
    const double bound = trifill::floorOf<Wide>(zLow) + (func == GL_LESS ? 1.0 : 0.0);
    const GLuint t = bound >= 4294967295.0 ? 0xFFFFFFFFu : GLuint(bound);
    const GLint w = GLint(right - left), h = GLint(top - bottom);
    const GLuint *row = wl.words + (ptrdiff_t(bottom) - wl.yOffset) * stride + (ptrdiff_t(left) - wl.xOffset);
    // A look at the rectangle's middle word first (a word it may cover).
    if (row[ptrdiff_t(h / 2) * stride + w / 2] >= t) {
        return false;
    }
    const auto below = [&](const RowSpans &spans) {
#if defined(__x86_64__)
        if (Wide) {
            return depthsBelowWide(row, stride, spans, h, t);
        }
#endif
        return depthsBelow(row, stride, spans, h, t);
    };
    // (The rest of the spans is set where they are the ball's rows.)
    RowSpans spans;
    spans.w = w;
    spans.round = false;
    spans.lowHalf = 0.5 + reach.margin;
    spans.highHalf = 0.5 - reach.margin;
    if (w >= least && h >= least && whole) {
        // The whole rows first: most balls that are hidden are hidden over
        // all of their rectangle, told by its words alone (eight at a
        // time), without the ball's rows worked out.  Where some word is
        // not below, the ball's rows (within the rectangle) are read.
        if (below(spans)) {
            return true;
        }
        if (eye) {
            ballSpans(gc, eye->c, eye->distance, eye->radius, left, bottom, spans);
        } else {
            roundSpans(gc, whole, b, left, bottom, moved, spans);
            if (!spans.round) {
                return false;
            }
        }
    }
    return below(spans);
}

// Whether nothing within some bounds (with the clip coordinates of its
// box, bc) can pass the depth test `func` (hidingTest's): where the box
// lies inside every clip plane, its window rectangle (the pixels whose
// centres it may cover) inside the clip box, and every depth word over
// that rectangle is nearer than the nearest depth a fragment of the
// primitives within can have: the least window depth of the box's corners
// (a depth of the box, with every point of it in front of the eye, is
// least at a corner) less the margins.  Every fragment of those
// primitives (`triangles` of them) would then fail the depth test; for a
// whole run, the least depth of its ball where that is greater (ballLow).  (The
// callers look first at the word under the box's centre: seenAtCentre, the
// cheaper for what is in sight.)  For a whole run (`whole`, the modelview
// matrix it is drawn with) only the pixels its ball may cover are read
// (roundSpans); a piece's ball is hardly smaller than its rectangle, whose
// rows are read whole.  Wide: in the code for AVX2 (the corners and the
// words through boxWindowWide and depthsBelowWide).
template <bool Wide>
[[gnu::always_inline]] inline bool hiddenBehind(const __glRenderContext *gc, const WindowLook &wl, GLenum func,
                                                const __glListRuns::Bounds &b, double triangles, const BoxClip &bc,
                                                const GLfloat *whole)
{
    BoxWindow bw;
#if defined(__x86_64__)
    const bool inside = Wide ? boxWindowWide(bc, wl, bw) : boxWindow(bc, wl, bw);
#else
    const bool inside = boxWindow(bc, wl, bw);
#endif
    if (!inside) {
        return false;
    }
    double zLow = bw.zLow;
    if (whole && roundish(b)) {
        zLow = std::max(zLow, ballLow(gc, wl, b, whole));
    }
    return rectHidden<Wide>(gc, wl, func, b, triangles, bw.x0, bw.x1, bw.y0, bw.y1, zLow, bw.moved, whole);
}

// The triangles a run's primitives draw, or some of them.
inline double trianglesOf(const __glListRuns::Run &run, double primitives)
{
    return run.shape == kTriangles ? primitives : 2.0 * primitives;
}

// How far from the centre of some bounds (in their ball's radii on the
// screen) the words around it are looked at (seenAround).
constexpr double kLookAround = 0.5;

// The greater of the x and y rows' gains of the modelview-projection matrix
// m in the viewport, in pixels per unit of w.
[[gnu::always_inline]] inline double windowGain(const __glRenderContext *gc, const GLfloat *m)
{
    const __glViewport &vp = gc->state.viewport;
    return std::max(std::fabs(double(vp.xScale)) * std::sqrt(double(m[0]) * double(m[0]) + double(m[4]) * double(m[4]) +
                                                             double(m[8]) * double(m[8])),
                    std::fabs(double(vp.yScale)) * std::sqrt(double(m[1]) * double(m[1]) + double(m[5]) * double(m[5]) +
                                                             double(m[9]) * double(m[9])));
}

#if defined(__x86_64__)
// Whether the word under any of the four points (x, y) + (-d, -d),
// (d, d), (-d, d), (d, -d) in the window (each floored, as seenAround
// takes them) that lies inside the clip box holds a depth not nearer than
// z: seenAround's last four looks, side by side, the words of those inside
// read at once (the same sums, floors and comparisons, each word widened
// to double exactly; whether any is seen does not depend on the order).
[[__GL_WIDE_CODE]] bool aroundWide(const WindowLook &wl, double x, double y, double z, double d)
{
    const __m256d D = _mm256_set1_pd(d);
    const __m256d px =
        _mm256_round_pd(_mm256_add_pd(_mm256_set1_pd(x), _mm256_mul_pd(_mm256_setr_pd(-1.0, 1.0, -1.0, 1.0), D)),
                        _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
    const __m256d py =
        _mm256_round_pd(_mm256_add_pd(_mm256_set1_pd(y), _mm256_mul_pd(_mm256_setr_pd(-1.0, 1.0, 1.0, -1.0), D)),
                        _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
    const __m256d inside = _mm256_and_pd(_mm256_and_pd(_mm256_cmp_pd(px, _mm256_set1_pd(wl.boxX0), _CMP_GE_OQ),
                                                       _mm256_cmp_pd(px, _mm256_set1_pd(wl.boxX1), _CMP_LT_OQ)),
                                         _mm256_and_pd(_mm256_cmp_pd(py, _mm256_set1_pd(wl.boxY0), _CMP_GE_OQ),
                                                       _mm256_cmp_pd(py, _mm256_set1_pd(wl.boxY1), _CMP_LT_OQ)));
    if (_mm256_testz_pd(inside, inside)) {
        return false;
    }
    // The words' offsets (WindowLook::word's) of the points inside the clip
    // box, whose coordinates GLint holds (others' lanes are not read).
    const __m128i ix = _mm256_cvttpd_epi32(px), iy = _mm256_cvttpd_epi32(py);
    const __m256i rows = _mm256_cvtepi32_epi64(_mm_sub_epi32(iy, _mm_set1_epi32(GLint(wl.yOffset))));
    const __m256i columns = _mm256_cvtepi32_epi64(_mm_sub_epi32(ix, _mm_set1_epi32(GLint(wl.xOffset))));
    const __m256i at = _mm256_add_epi64(_mm256_mul_epi32(rows, _mm256_set1_epi64x(wl.stride)), columns);
    const __m128i read = _mm256_castsi256_si128(
        _mm256_permutevar8x32_epi32(_mm256_castpd_si256(inside), _mm256_setr_epi32(0, 2, 4, 6, 0, 0, 0, 0)));
    const __m128i words =
        _mm256_mask_i64gather_epi32(_mm_setzero_si128(), reinterpret_cast<const int *>(wl.words), at, read, 4);
    // (Each word in double: its value less 2^31 as a signed one, plus 2^31.)
    const __m256d depth = _mm256_add_pd(_mm256_cvtepi32_pd(_mm_xor_si128(words, _mm_set1_epi32(INT32_MIN))),
                                        _mm256_set1_pd(2147483648.0));
    const __m256d seen = _mm256_and_pd(inside, _mm256_cmp_pd(depth, _mm256_set1_pd(z), _CMP_GE_OQ));
    return !_mm256_testz_pd(seen, seen);
}
#endif

// Whether some bounds with the clip coordinates q of their centre (in front
// of the eye) are most likely seen: where a word under the centre (from
// `first` 0) or at four points around it, kLookAround of their ball's
// radius away along the diagonals (`gain`, windowGain's), holds a depth
// not nearer than the centre's.  (Where such a point lies in the window
// rectangle of the bounds' box, as it mostly does, hiddenBehind would find
// them not hidden; where it does not, what is hidden is drawn.)  Wide: in
// the code for AVX2 (the four points around through aroundWide).
template <bool Wide>
[[gnu::always_inline]] inline bool seenAround(const WindowLook &wl, const double q[4], double radius, double gain,
                                              int first)
{
    const double iw = 1.0 / q[3];
    const double x = q[0] * iw * wl.xScale + wl.xCenter;
    const double y = q[1] * iw * wl.yScale + wl.yCenter;
    const double z = q[2] * iw * wl.zScale + wl.zCenter;
    const double d = kLookAround * radius * gain * iw;
    static constexpr double kAround[5][2] = {{0.0, 0.0}, {-1.0, -1.0}, {1.0, 1.0}, {-1.0, 1.0}, {1.0, -1.0}};
    const auto seenAt = [&](int i) {
        const double px = std::floor(x + kAround[i][0] * d), py = std::floor(y + kAround[i][1] * d);
        return px >= wl.boxX0 && px < wl.boxX1 && py >= wl.boxY0 && py < wl.boxY1 && double(wl.word(px, py)) >= z;
    };
#if defined(__x86_64__)
    if (Wide) {
        return (first == 0 && seenAt(0)) || aroundWide(wl, x, y, z, d);
    }
#endif
    for (int i = first; i < 5; i++) {
        if (seenAt(i)) {
            return true;
        }
    }
    return false;
}

// Whether nothing of a piece of a run can pass the depth test `func`
// (hiddenBehind), under the modelview-projection matrix m (whose
// windowGain is `gain`): seenAround looks first, before its box's corners
// are transformed.
template <bool Wide>
[[gnu::always_inline]] inline bool pieceHidden(const __glRenderContext *gc, const WindowLook &wl, GLenum func,
                                               const __glListRuns::Run &run, const __glListRuns::Piece &pc,
                                               const GLfloat *m, double gain)
{
    if (!pc.bounded) {
        return false;
    }
    double q[4];
    clipOfPoint<Wide>(m, pc.centre, q);
    if (!(q[3] > 0.0) || seenAround<Wide>(wl, q, pc.radius, gain, 0)) {
        return false;
    }
    BoxClip bc;
    boxClipIn<Wide>(m, pc, bc);
    return hiddenBehind<Wide>(gc, wl, func, pc, trianglesOf(run, double(pc.primitives)), bc, nullptr);
}

// Whether a run with pieces (under the modelview-projection matrix m and
// the viewport) looks large enough on the screen for them to be tested: the
// pixels it covers taken as the product of its box's two greatest sides (a
// thin thing, a cylinder, covers little more than its length times its
// width) times the square of the greater of the x and y rows' gains over
// the depth w of its centre (an estimate only: what is tested for being
// hidden is exact anyway).
[[gnu::always_inline]] inline bool worthPieces(const __glRenderContext *gc, const __glListRuns::Run &run,
                                               const GLfloat *m, double w)
{
    const __glViewport &vp = gc->state.viewport;
    // (Squares of the gains, and of the scale.)
    const auto gain = [m](int r) {
        return double(m[r]) * double(m[r]) + double(m[4 + r]) * double(m[4 + r]) + double(m[8 + r]) * double(m[8 + r]);
    };
    const double xs = double(vp.xScale), ys = double(vp.yScale);
    return !(w > 0.0 && w * w > run.radius * run.radius * gain(3)) || // near the eye (or beyond it): large
           run.pieceArea * std::max(xs * xs * gain(0), ys * ys * gain(1)) >= w * w;
}

// drawRun's pieces, under the depth test look.func (hidingTest's), their
// tests in the code for the baseline or (Wide) for AVX2.
template <bool Wide>
[[gnu::always_inline]] inline void drawPiecesIn(const __glRenderContext *gc, const __glListRuns &lr,
                                                const __glListRuns::Run &run, const Replay &rp, Primitives draw,
                                                const RunLook &look)
{
    const GLenum func = look.func;
    const WindowLook wl = look.window;
    const GLuint *const schedule = lr.schedule.data();
    const GLfloat *m = gc->transform.modelviewTop->mvp.matrix;
    const __glListRuns::Piece *const pieces = lr.pieces.data() + run.firstPiece;
    const double gain = windowGain(gc, m);
    // The last piece skipped, plus 1 (0: none); the steps to draw at the next.
    GLuint skipped = 0;
    const GLuint *from = nullptr, *to = nullptr;
    uint64_t made = 0;
    for (GLuint p = 0; p < run.pieceCount; p++) {
        const __glListRuns::Piece &pc = pieces[p];
        if (pieceHidden<Wide>(gc, wl, func, run, pc, m, gain)) {
            piecesHidden++;
            skipped = p + 1;
            if (from != to) {
                draw(rp, from, to);
            }
            from = to = nullptr;
            continue;
        }
        made += pc.madeCount;
        if (pc.reach >= skipped) {
            // Every record it reads as made before it was made.
            if (!from) {
                from = schedule + pc.firstStep;
            }
            to = schedule + pc.firstStep + pc.stepCount;
            continue;
        }
        if (from != to) {
            draw(rp, from, to);
        }
        draw(rp, schedule + pc.entryStep, schedule + pc.entryStep + pc.entryCount);
        made += pc.entryExtra;
        from = schedule + pc.secondStep;
        to = schedule + pc.firstStep + pc.stepCount;
    }
    if (from != to) {
        draw(rp, from, to);
    }
    recordsMade += made;
}

[[gnu::noinline]] void drawPieces(const __glRenderContext *gc, const __glListRuns &lr, const __glListRuns::Run &run,
                                  const Replay &rp, Primitives draw, const RunLook &look)
{
    drawPiecesIn<false>(gc, lr, run, rp, draw, look);
}

#if defined(__x86_64__)
[[__GL_WIDE_CODE, gnu::noinline]] void drawPiecesWide(const __glRenderContext *gc, const __glListRuns &lr,
                                                      const __glListRuns::Run &run, const Replay &rp, Primitives draw,
                                                      const RunLook &look)
{
    drawPiecesIn<true>(gc, lr, run, rp, draw, look);
}
#endif

// Whether the clip coordinates q of the centre of a run's box lie inside
// every clip plane (x, y and z within w; NaN fails): then `unseen` finds
// the run seen, with no need of its box's corners.  For a plane whose
// rows of the matrix are finite, the centre is a point of the box, so
// were every corner beyond the plane by unseen's margin (1e-5 of the
// magnitudes of the rows' terms over the box), the centre would be
// beyond it by that margin less what rounding the corners' and the
// centre's sums can move them (a few units in the last place of those
// magnitudes), far above 0; where they are not finite, the margin is
// infinite or NaN and no corner is found beyond it.
[[gnu::always_inline]] inline bool centreInside(const double q[4])
{
    return std::fabs(q[0]) <= q[3] && std::fabs(q[1]) <= q[3] && std::fabs(q[2]) <= q[3];
}

// What the tests of a whole run before its replay find: kDrawn, or
// kUnseen (unseen) or kHiddenRun (nothing of it can pass the depth test,
// hiddenBehind), in the code for the baseline or (Wide) for AVX2; for a
// run with a box, what its drawing reads again in `look`.  The centre is
// looked at first: a run whose centre is in sight needs its box's corners
// only where the word under the centre does not show it seen
// (seenAtCentre), seenAround then looking before hiddenBehind.
template <bool Wide>
[[gnu::always_inline]] inline RunFate runFateIn(const __glRenderContext *gc, const __glTransform &mv,
                                                const __glListRuns::Run &run, RunLook &look)
{
    if (!run.bounded) {
        return kDrawn;
    }
    const GLfloat *m = mv.mvp.matrix;
    double q[4];
    clipOfPoint<Wide>(m, run.centre, q);
    look.w = q[3];
    BoxClip bc;
    const bool inside = centreInside(q);
    if (!inside) {
        boxClipIn<Wide>(m, run, bc);
        if (unseen(run, bc)) {
            return kUnseen;
        }
    }
    look.func = hidingTest(gc);
    if (look.func == GL_NONE) {
        return kDrawn;
    }
    look.window.take(gc);
    if (seenAtCentre(look.window, q)) {
        return kDrawn;
    }
    if (inside) {
        boxClipIn<Wide>(m, run, bc);
    }
    return !seenAround<Wide>(look.window, q, run.radius, windowGain(gc, m), 1) &&
                   hiddenBehind<Wide>(gc, look.window, look.func, run,
                                      trianglesOf(run, double(run.indexCount) / double(verticesOf(run.shape))), bc,
                                      mv.matrix.matrix)
               ? kHiddenRun
               : kDrawn;
}

// The ranges of x / -z and of y / -z over a ball of radius r about the
// point whose eye coordinates are c (c's x and y, side by side) and z, in
// front of the eye (z + r < 0): the slopes of the planes through the eye
// and the other axis that touch it, lo <= hi in each lane (false where
// rounding finds none for either).
[[gnu::always_inline]] inline bool slopes(Pair c, double z, double r, Pair &lo, Pair &hi)
{
    const double a = z * z - r * r;
    const Pair b = c * z, d = b * b - a * (c * c - r * r);
    if (!(d[0] >= 0.0) || !(d[1] >= 0.0) || !(a > 0.0)) {
        return false;
    }
#if defined(__SSE2__)
    const Pair root = Pair(_mm_sqrt_pd(__m128d(d)));
#else
    const Pair root = {std::sqrt(d[0]), std::sqrt(d[1])};
#endif
    lo = (-b - root) / a;
    hi = (-b + root) / a;
    return true;
}

// Whether the 12 floats from a and from b, and the 16 from c and from d,
// are the same bits (the differences of all of them taken together: in
// the code for AVX2, 32 bytes at a time).
[[gnu::always_inline]] inline bool sameBits(const GLfloat *a, const GLfloat *b, const GLfloat *c, const GLfloat *d)
{
#if defined(__SSE2__)
    typedef long long Bits4 __attribute__((vector_size(32), aligned(4), __may_alias__));
    typedef long long Bits2 __attribute__((vector_size(16), aligned(4), __may_alias__));
    const Bits4 wide = (*reinterpret_cast<const Bits4 *>(a) ^ *reinterpret_cast<const Bits4 *>(b)) |
                       (*reinterpret_cast<const Bits4 *>(c) ^ *reinterpret_cast<const Bits4 *>(d)) |
                       (*reinterpret_cast<const Bits4 *>(c + 8) ^ *reinterpret_cast<const Bits4 *>(d + 8));
    const Bits2 differ = (*reinterpret_cast<const Bits2 *>(a + 8) ^ *reinterpret_cast<const Bits2 *>(b + 8)) |
                         __builtin_shufflevector(wide, wide, 0, 1) | __builtin_shufflevector(wide, wide, 2, 3);
    return (differ[0] | differ[1]) == 0;
#else
    return std::memcmp(a, b, 12 * sizeof(GLfloat)) == 0 && std::memcmp(c, d, 16 * sizeof(GLfloat)) == 0;
#endif
}

// What glBallHiddenKRV's test of a ball (b: its centre and radius, and the
// box about it) under the modelview matrices mv finds where the projection
// has glFrustum's form and the modelview matrix keeps lengths in
// proportion: kHiddenRun or kDrawn as runFateIn finds them for the box,
// but with the window rectangle of the ball itself (the planes through the
// eye that touch it, widened as boxWindow widens a corner) and the depth
// of its front; kUnseen where it does not tell (elsewhere, or where the
// ball is not wholly inside the clip planes): the box's test then tells.
template <bool Wide>
[[gnu::always_inline]] inline RunFate ballFateIn(const __glRenderContext *gc, const __glTransform &mv,
                                                 const __glListRuns::Bounds &b, double triangles)
{
    const GLfloat *m = mv.matrix.matrix, *mvp = mv.mvp.matrix, *p = gc->transform.projectionTop->matrix.matrix;
    // What depends on the matrices' turns and scales and the viewport's
    // scale alone, kept from the last ball's test (the balls of one world
    // mostly differ in their moves only).
    // (root: big's square root; gainX, gainY: the projection's x and y
    // rows' gains in the viewport, least their lesser.)
    struct Turned {
        GLfloat m[12], p[16], xScale, yScale;
        double big, gain, root, gainX, gainY, least;
        bool gains; // both gains above 0
        Pair p0p5, p8p9;
        LowForm low;
    };
    thread_local Turned last{};
    const __glViewport &vp = gc->state.viewport;
    if (!sameBits(last.m, m, last.p, p) || !(last.xScale == vp.xScale) || !(last.yScale == vp.yScale) ||
        m[15] != 1.0f) {
        std::memcpy(last.m, m, sizeof last.m);
        std::memcpy(last.p, p, sizeof last.p);
        last.xScale = vp.xScale;
        last.yScale = vp.yScale;
        last.big = similarFrustum(p, m);
        last.gain = windowGain(gc, mvp);
        last.low = lowForm(p, m);
        last.root = std::sqrt(last.big);
        last.gainX = std::fabs(double(p[0]) * double(vp.xScale));
        last.gainY = std::fabs(double(p[5]) * double(vp.yScale));
        last.least = std::min(last.gainX, last.gainY);
        last.gains = last.gainX > 0.0 && last.gainY > 0.0;
        last.p0p5 = Pair{double(p[0]), double(p[5])};
        last.p8p9 = Pair{double(p[8]), double(p[9])};
    }
    const double big = last.big;
    if (!(big > 0.0)) {
        return kUnseen;
    }
    double q[4];
    clipOfPoint<Wide>(mvp, b.centre, q);
    if (!centreInside(q)) {
        return kUnseen;
    }
    const GLenum func = hidingTest(gc);
    if (func == GL_NONE) {
        return kDrawn;
    }
    WindowLook wl;
    wl.take(gc);
    if (seenAtCentre(wl, q) || seenAround<Wide>(wl, q, b.radius, last.gain, 1)) {
        return kDrawn;
    }
    // The centre's eye coordinates (the fourth unused), and each clip
    // row's margin for rounding, as boxClip's.
    double c[4], reach[4];
    clipOfPoint<Wide>(m, b.centre, c);
#if defined(__x86_64__)
    if (Wide) {
        rowReachWide(mvp, b.big, reach);
    } else
#endif
        rowReach(mvp, b.big, reach);
    const double radius = b.radius * last.root, wNear = -(c[2] + radius), wFar = radius - c[2];
    // Its nearest and farthest points inside the near and far planes by
    // the margin (the depth of a point of the ball lies between theirs).
    const double p10 = double(p[10]), p14 = double(p[14]), zMargin = (reach[2] + reach[3]) / wNear;
    if (!(wNear > 0.0) || !(std::fabs(p14 / wNear - p10) + zMargin < 1.0) ||
        !(std::fabs(p14 / wFar - p10) + zMargin < 1.0)) {
        return kUnseen;
    }
    // What rounding may move a vertex's window x and y by, as boxWindow
    // takes it at a corner of the box, at the ball's nearest w.
    const double xScale = wl.xScale, yScale = wl.yScale, xGain = std::fabs(xScale), yGain = std::fabs(yScale);
    const double moved =
        std::max((reach[0] + reach[3]) / wNear * xGain, (reach[1] + reach[3]) / wNear * yGain) + 1.0 / 64.0;
    const double distance = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    const double wide = widened(radius, distance, moved, last.least);
    // (x's slopes and window coordinates, and y's, side by side.)
    Pair u0, u1;
    if (!last.gains || !(c[2] + wide < 0.0) || !slopes(Pair{c[0], c[1]}, c[2], wide, u0, u1)) {
        return kUnseen;
    }
    // Window x = (u p0 - p8) xScale + xCenter, y = (v p5 - p9) yScale + yCenter.
    const Pair scale = {xScale, yScale}, centre = {wl.xCenter, wl.yCenter}, gain = {xGain, yGain};
    const Pair q0 = (u0 * last.p0p5 - last.p8p9) * scale + centre, q1 = (u1 * last.p0p5 - last.p8p9) * scale + centre;
    // (Swapped where the second is below the first.)
    const Pair qa = lesser(q0, q1), qb = greater(q1, q0);
    // Inside the x and y clip planes by the margin (the rectangle is
    // widened by more than it).
    const PairMask inside = (qa > centre - gain) & (qb < centre + gain);
    if (!(inside[0] & inside[1])) {
        return kUnseen;
    }
    const double xa = qa[0], xb = qb[0], ya = qa[1], yb = qb[1];
    const double zLow = ballLowIn(last.low, p, wl, b, m, c[2]);
    if (!(zLow > -HUGE_VAL)) {
        return kUnseen;
    }
    // (The ball's rows as roundSpans would find them from m and big: the
    // same eye coordinates and widened radius, in front of the eye.)
    const BallEye eye = {{c[0], c[1], c[2]}, distance, wide};
    return rectHidden<Wide>(gc, wl, func, b, triangles, xa, xb, ya, yb, zLow, moved, m, 3, &eye) ? kHiddenRun : kDrawn;
}

// ballFate's bounds of a ball, in the code for the baseline or (Wide) for
// AVX2, where the three axes go side by side (the fourth lane a copy of
// x's): each lane's steps are those of one axis in the scalar code, so the
// same values.
template <bool Wide>
[[gnu::always_inline]] inline bool ballBounds(const GLfloat centre[3], GLfloat radius, __glListRuns::Bounds &ball)
{
    ball.bounded = GL_TRUE;
    ball.radius = double(radius) * (1.0 + 1e-9);
#if defined(__x86_64__)
    if (Wide) {
        using widevec::Doubles4;
        using widevec::Floats4;
        typedef long long Longs4 __attribute__((vector_size(32)));
        typedef int Ints4 __attribute__((vector_size(16)));
        const Longs4 bits = Longs4{} + 0x7FFFFFFFFFFFFFFFLL; // all but the sign
        const Doubles4 c = __builtin_convertvector(Floats4{centre[0], centre[1], centre[2], centre[0]}, Doubles4);
        const Doubles4 r = widevec::broadcast(double(radius));
        const Doubles4 margin = (Doubles4(Longs4(c) & bits) + r) * 1e-6;
        const Floats4 low = __builtin_convertvector(c - r - margin, Floats4),
                      high = __builtin_convertvector(c + r + margin, Floats4);
        // (Finite where the difference of each with itself is 0: not for
        // an infinity or a NaN.)
        const Ints4 finite = ((low - low) == 0.0f) & ((high - high) == 0.0f);
        if (!(finite[0] & finite[1] & finite[2])) {
            return false;
        }
        // (std::max(a, b): b where a < b, else a.)
        const Doubles4 lowMag = Doubles4(Longs4(__builtin_convertvector(low, Doubles4)) & bits),
                       highMag = Doubles4(Longs4(__builtin_convertvector(high, Doubles4)) & bits);
        const Longs4 higher = lowMag < highMag;
        const Doubles4 big = Doubles4((Longs4(highMag) & higher) | (Longs4(lowMag) & ~higher));
        for (int k = 0; k < 3; k++) {
            ball.low[k] = low[k];
            ball.high[k] = high[k];
            ball.centre[k] = c[k];
            ball.big[k] = big[k];
        }
        return true;
    }
#endif
    for (int k = 0; k < 3; k++) {
        const double c = double(centre[k]), r = double(radius), margin = (std::fabs(c) + r) * 1e-6;
        const GLfloat low = GLfloat(c - r - margin), high = GLfloat(c + r + margin);
        if (!std::isfinite(low) || !std::isfinite(high)) {
            return false;
        }
        ball.low[k] = low;
        ball.high[k] = high;
        ball.centre[k] = c;
        ball.big[k] = std::max(std::fabs(double(low)), std::fabs(double(high)));
    }
    return true;
}

} // namespace

void countSkipped(RunFate fate, uint64_t runs)
{
    (fate == kUnseen ? runsUnseen : runsHidden) += runs;
}

// What the replay of a run found unseen or hidden (`fate`) does besides
// drawing nothing: the state its records would leave; the run counted.
GLuint skipRun(__glRenderContext *gc, const __glListRuns &lr, const __glListRuns::Run &run, RunFate fate)
{
    (fate == kUnseen ? runsUnseen : runsHidden)++;
    if (run.memberBegins) {
        __GL_MARK_DIRTY(gc, __GL_DIRTY_PRIMITIVE, run.memberBegins);
    }
    if (run.indexCount > 0) {
        gc->stippleBit = 0;
        gc->stippleRepeat = 0;
    }
    return endRun(gc, lr, run);
}

// Draws a run's primitives by Code's `draw` (with their records made
// within it): all of them, or, where the run has pieces, the state lets
// what is hidden be skipped (`look`, runFate's) and the run looks large
// enough on the screen (worthPieces), those of its pieces that are not
// hidden.  A piece after one skipped that reads records the skipped one
// (or one before it) made starts with its entry segment.  Consecutive
// pieces are drawn in one call.
void drawRun(const __glRenderContext *gc, const __glListRuns &lr, const __glListRuns::Run &run, const Replay &rp,
             Primitives draw, const RunLook &look)
{
    const GLuint *const schedule = lr.schedule.data();
    const GLfloat *m = gc->transform.modelviewTop->mvp.matrix;
    if (!run.pieceCount || !run.bounded || look.func == GL_NONE || !worthPieces(gc, run, m, look.w)) {
        recordsMade += run.madeCount;
        draw(rp, schedule + run.firstStep, schedule + run.firstStep + run.stepCount);
        return;
    }
#if defined(__x86_64__)
    if (__glWideStores) {
        drawPiecesWide(gc, lr, run, rp, draw, look);
        return;
    }
#endif
    drawPieces(gc, lr, run, rp, draw, look);
}

RunFate runFate(const __glRenderContext *gc, const __glTransform &mv, const __glListRuns::Run &run, RunLook &look)
{
    return runFateIn<false>(gc, mv, run, look);
}

#if defined(__x86_64__)
[[__GL_WIDE_CODE]] RunFate runFateWide(const __glRenderContext *gc, const __glTransform &mv,
                                       const __glListRuns::Run &run, RunLook &look)
{
    return runFateIn<true>(gc, mv, run, look);
}
#endif

void seenLook(const __glRenderContext *gc, const __glTransform &mv, const __glListRuns::Run &run, RunLook &look)
{
    look.func = GL_NONE;
    if (!run.bounded) {
        return;
    }
    double q[4];
    clipOfPoint<false>(mv.mvp.matrix, run.centre, q);
    look.w = q[3];
    look.func = hidingTest(gc);
    if (look.func != GL_NONE) {
        look.window.take(gc);
    }
}

bool ballFate(const __glRenderContext *gc, const __glTransform &mv, const GLfloat centre[3], GLfloat radius,
              double triangles, __glListRuns::Bounds &b, RunFate &fate)
{
    if (!ballBounds<false>(centre, radius, b)) {
        return false;
    }
    fate = ballFateIn<false>(gc, mv, b, triangles);
    return true;
}

#if defined(__x86_64__)
[[__GL_WIDE_CODE]] bool ballFateWide(const __glRenderContext *gc, const __glTransform &mv, const GLfloat centre[3],
                                     GLfloat radius, double triangles, __glListRuns::Bounds &b, RunFate &fate)
{
    if (!ballBounds<true>(centre, radius, b)) {
        return false;
    }
    fate = ballFateIn<true>(gc, mv, b, triangles);
    return true;
}
#endif

} // namespace listrun

extern "C" {

uint64_t __glListRunsUnseen(void)
{
    return listrun::runsUnseen;
}

uint64_t __glListRunsHidden(void)
{
    return listrun::runsHidden;
}

uint64_t __glListRunPiecesHidden(void)
{
    return listrun::piecesHidden;
}

void __glSetListRunOcclusion(GLboolean on)
{
    listrun::occlusion.store(on != GL_FALSE, std::memory_order_relaxed);
}

} // extern "C"
