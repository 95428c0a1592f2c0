/*
 * Holds the settings, matrices and point arithmetic for one map type. Control points are
 * transformed to homogeneous form, tested against a clip volume, split, projected by dividing
 * through the weight, and measured for box size or derivative magnitude. homCount counts
 * coordinates including the weight, inhomCount those without it, and the weight is read at index
 * inhomCount. Strides count REAL values, not bytes. Most sums run in double and are rounded once
 * on storing.
 */
#include "Mapdesc.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Backend.h"

float __glmyceilf(float x)
{
    if (x < 0) {
        return static_cast<float>(-static_cast<int>(-x));
    }
    int i = static_cast<int>(x);
    return x == static_cast<float>(i) ? x : static_cast<float>(i + 1);
}

float __glmyfloorf(float x)
{
    if (x >= 0) {
        return static_cast<float>(static_cast<int>(x));
    }
    float c = -x;
    // Truncating the positive magnitude rounds toward zero, so a fraction needs one more step
    // down: -2.5 gives d = 2 and returns -3, while -2 is returned unchanged.
    int d = static_cast<int>(c);
    return c == static_cast<float>(d) ? x : static_cast<float>(-d - 1);
}

namespace krvnurbs {

// A nonrational map gains an implied weight: 3 coordinates give homCount 4 and inhomCount 3, the
// same as a rational map with 4. clipMask has two bits per coordinate without the weight, here (1
// << 6) - 1 = 63.
Mapdesc::Mapdesc(long type, int rational, int ncoords, Backend &b)
    : pixelTolerance(1.0f), clampFactor(0.0f), minSavings(0.0f), maxRate(0.0f), maxSRate(0.0f), maxTRate(0.0f),
      mapType(type), isrational(rational), coordCount(ncoords), homCount(rational ? ncoords : ncoords + 1),
      inhomCount(rational ? ncoords - 1 : ncoords), clipMask((1 << (2 * (rational ? ncoords - 1 : ncoords))) - 1),
      sSteps(0.0f), tSteps(0.0f), samplingMethod(SAMPLING_OFF), cullingMethod(0.0f), bboxSubdivision(BBOX_OFF),
      backend(b)
{
    for (REAL &v : bboxSize) {
        v = 0.0f;
    }
    for (int i = 0; i < inhomCount; i++) {
        bboxSize[i] = 1.0f;
    }
    // identify reads homCount, so the counts must be set before these calls.
    identify(boundingMatrix);
    identify(cullingMatrix);
    identify(samplingMatrix);
}

// getProperty and setProperty abort on an unknown tag, so a caller with an unchecked tag has to
// ask here first.
int Mapdesc::isProperty(long tag) const
{
    switch (tag) {
    case PROP_TOLERANCE:
    case PROP_CULLING:
    case PROP_S_STEPS:
    case PROP_T_STEPS:
    case PROP_SAMPLING:
    case PROP_CLAMP:
    case PROP_SAVINGS:
    case PROP_BBOX: return 1;
    default: return 0;
    }
}

REAL Mapdesc::getProperty(long tag) const
{
    switch (tag) {
    case PROP_TOLERANCE: return pixelTolerance;
    case PROP_CULLING: return cullingMethod;
    case PROP_S_STEPS: return sSteps;
    case PROP_T_STEPS: return tSteps;
    case PROP_SAMPLING: return samplingMethod;
    case PROP_CLAMP: return clampFactor;
    case PROP_SAVINGS: return minSavings;
    case PROP_BBOX: return bboxSubdivision;
    default: std::abort();
    }
}

// Step counts, clamp factor, savings and box subdivision are raised to at least 0; tolerance,
// culling and sampling are stored as given.
void Mapdesc::setProperty(long tag, REAL value)
{
    switch (tag) {
    case PROP_TOLERANCE: pixelTolerance = value; break;
    case PROP_CULLING: cullingMethod = value; break;
    case PROP_S_STEPS:
        sSteps = value < 0.0f ? 0.0f : value;
        // The s step count also sets the general maxRate; the t step count touches maxTRate alone.
        maxRate = maxSRate = sSteps;
        break;
    case PROP_T_STEPS:
        tSteps = value < 0.0f ? 0.0f : value;
        maxTRate = tSteps;
        break;
    case PROP_SAMPLING: samplingMethod = value; break;
    case PROP_CLAMP: clampFactor = value > 0.0f ? value : 0.0f; break;
    case PROP_SAVINGS: minSavings = value > 0.0f ? value : 0.0f; break;
    case PROP_BBOX: bboxSubdivision = value > 0.0f ? value : 0.0f; break;
    default: std::abort();
    }
}

// Reads inhomCount values, one limit for each coordinate that bboxTooBig compares.
void Mapdesc::setBboxsize(const REAL *sizes)
{
    for (int i = 0; i < inhomCount; i++) {
        bboxSize[i] = sizes[i];
    }
}

// The two strides choose the source layout: rstride 4 with cstride 1 reads rows of four in order,
// and swapping them transposes.
void Mapdesc::copy(Maxmatrix dest, long n, const REAL *src, long rstride, long cstride)
{
    for (long i = 0; i != n; i++) {
        for (long j = 0; j != n; j++) {
            dest[i][j] = src[i * rstride + j * cstride];
        }
    }
}

// Clears the whole matrix, then sets ones for the homCount coordinates in use.
void Mapdesc::identify(Maxmatrix m)
{
    std::memset(m, 0, sizeof(Maxmatrix));
    for (int i = 0; i != homCount; i++) {
        m[i][i] = 1.0f;
    }
}

void Mapdesc::copyPt(REAL *d, const REAL *s) const
{
    for (int i = 0; i != homCount; i++) {
        d[i] = s[i];
    }
}

// d may be the same point as a or b, because each coordinate is read before it is written;
// subdivide depends on this.
void Mapdesc::sumPt(REAL *d, const REAL *a, const REAL *b, REAL alpha, REAL beta) const
{
    for (int i = 0; i != homCount; i++) {
        d[i] = static_cast<REAL>(static_cast<double>(a[i]) * alpha + static_cast<double>(b[i]) * beta);
    }
}

// Multiplies the point as a row vector by m. d must not overlap s, since later columns still read
// all of s.
void Mapdesc::xformRational(Maxmatrix m, REAL *d, const REAL *s) const
{
    for (int j = 0; j != homCount; j++) {
        double sum = 0.0;
        for (int i = 0; i != homCount; i++) {
            sum += static_cast<double>(s[i]) * m[i][j];
        }
        d[j] = static_cast<REAL>(sum);
    }
}

void Mapdesc::xformNonrational(Maxmatrix m, REAL *d, const REAL *s) const
{
    for (int j = 0; j != homCount; j++) {
        // The implied weight is 1, so the last matrix row enters the sum directly. The input has
        // inhomCount values but the output has homCount, weight included.
        double sum = m[inhomCount][j];
        for (int i = 0; i != inhomCount; i++) {
            sum += static_cast<double>(s[i]) * m[i][j];
        }
        d[j] = static_cast<REAL>(sum);
    }
}

// Writes homCount values per point, so outstride must leave room for the weight even when the
// input has none.
void Mapdesc::xformMat(Maxmatrix m, const REAL *pts, int order, int stride, REAL *cp, int outstride) const
{
    for (int k = 0; k != order; k++) {
        if (isrational) {
            xformRational(m, cp + k * outstride, pts + k * stride);
        } else {
            xformNonrational(m, cp + k * outstride, pts + k * stride);
        }
    }
}

void Mapdesc::xformMat(Maxmatrix m, const REAL *pts, int uorder, int ustride, int vorder, int vstride, REAL *cp,
                       int outustride, int outvstride) const
{
    for (int i = 0; i != uorder; i++) {
        xformMat(m, pts + i * ustride, vorder, vstride, cp + i * outustride, outvstride);
    }
}

// Sets a bit for each bound the point satisfies: bit 2i for the lower and bit 2i + 1 for the upper
// bound of coordinate i. With w = 2, the point (1, -3, 2) fails only the lower bound of its second
// coordinate, so bit 2 is missing and the result is 59 out of 63.
unsigned int Mapdesc::clipbits(const REAL *p) const
{
    if (inhomCount > 3) {
        std::abort();
    }
    REAL w = p[inhomCount];
    if (w == 0.0f) {
        // No range can be formed around a zero weight, so the point counts as satisfying all
        // bounds and cannot by itself put a patch outside.
        return static_cast<unsigned int>(clipMask);
    }
    unsigned int bits = 0;
    REAL nw = -w;
    for (int i = 0; i != inhomCount; i++) {
        if (w > 0.0f) {
            if (p[i] >= nw) bits |= 1u << (2 * i);
            if (p[i] <= w) bits |= 1u << (2 * i + 1);
        } else {
            // A negative weight turns the range around: w is now the lower bound and -w the upper,
            // so the test remains a range of width 2|w| around 0.
            if (p[i] >= w) bits |= 1u << (2 * i);
            if (p[i] <= nw) bits |= 1u << (2 * i + 1);
        }
    }
    return bits;
}

namespace {

// The clip bits of a set of points, accumulated one point at a time.
struct CullAccumulator {
    // outBits is the union of the bits and starts empty; inBits is the intersection and starts
    // full.
    unsigned int mask, inBits, outBits = 0;
    explicit CullAccumulator(int clipMask) : mask(static_cast<unsigned int>(clipMask)), inBits(mask) {}
    // False once the answer is known to straddle.
    bool add(unsigned int bits)
    {
        outBits |= bits;
        inBits &= bits;
        // More points can only add to the union and remove from the intersection, so once the
        // union is full and the intersection is not, the result is fixed.
        return !(outBits == mask && inBits != mask);
    }
    int result() const
    {
        // A bit missing from the union means that every point fails the same bound. With no points
        // the union is empty, so the answer is outside.
        if (outBits != mask) return CULL_OUTSIDE;
        if (inBits == mask) return CULL_INSIDE;
        return CULL_STRADDLES;
    }
};

} // namespace

int Mapdesc::cullCheck(const REAL *pts, int order, int stride) const
{
    // Treats the curve as a grid with a single row, so its row stride is never applied.
    return cullCheck(pts, 1, 0, order, stride);
}

// Expects points already in homogeneous clip coordinates; xformAndCullCheck is the variant for
// points still to be transformed.
int Mapdesc::cullCheck(const REAL *pts, int uorder, int ustride, int vorder, int vstride) const
{
    CullAccumulator acc(clipMask);
    for (int i = 0; i != uorder; i++) {
        for (int j = 0; j != vorder; j++) {
            if (!acc.add(clipbits(pts + i * ustride + j * vstride))) return CULL_STRADDLES;
        }
    }
    return acc.result();
}

int Mapdesc::xformAndCullCheck(const REAL *pts, int uorder, int ustride, int vorder, int vstride)
{
    CullAccumulator acc(clipMask);
    REAL cpts[COORD_LIMIT];
    for (int i = 0; i != uorder; i++) {
        for (int j = 0; j != vorder; j++) {
            // Transforms one point at a time into a local, leaving the control points untouched
            // and skipping the rest of the grid after an early exit.
            xformMat(cullingMatrix, pts + i * ustride + j * vstride, 1, 0, cpts, 0);
            if (!acc.add(clipbits(cpts))) return CULL_STRADDLES;
        }
    }
    return acc.result();
}

// Splits Bezier points at v by repeated blending of neighbours. dst receives the part before v,
// and src is overwritten with the part after it. For 0, 4, 0 and v = 0.5, dst becomes 0, 2, 2 and
// src becomes 2, 2, 0. The two buffers must not overlap.
void Mapdesc::subdivide(REAL *src, REAL *dst, REAL v, int stride, int order) const
{
    REAL mv = static_cast<REAL>(1.0 - v);
    // Each pass has one point fewer to blend; the first point of the pass is final for dst, and
    // the point left at send is final for src.
    for (REAL *send = src + stride * order; src != send; send -= stride, dst += stride) {
        copyPt(dst, src);
        REAL *qpnt = src + stride;
        for (REAL *qp = src; qpnt != send; qp = qpnt, qpnt += stride) {
            sumPt(qp, qp, qpnt, mv, v);
        }
    }
}

// Splits along the direction that has to points spaced ts apart, once for each of the so rows.
// Exchanging the two count and stride pairs splits in the other direction.
void Mapdesc::subdivide(REAL *src, REAL *dst, REAL v, int so, int ss, int to, int ts) const
{
    for (int i = 0; i != so; i++) {
        subdivide(src + i * ss, dst + i * ss, v, ts, to);
    }
}

static int sign(REAL x)
{
    return x > 0.0f ? 1 : (x < 0.0f ? -1 : 0);
}

// Divides by the weight, requiring every weight to have the sign of the first. On a mismatch it
// returns 0 with the points before it already written to dest, so callers must not take dest as
// complete.
int Mapdesc::project(const REAL *src, int stride, REAL *dest, int dstride, int ncols) const
{
    if (ncols <= 0) return 1;
    int s = sign(src[inhomCount]);
    for (int k = 0; k != ncols; k++) {
        const REAL *p = src + k * stride;
        if (sign(p[inhomCount]) != s) {
            return 0;
        }
        REAL *d = dest + k * dstride;
        for (int i = 0; i != inhomCount; i++) {
            d[i] = static_cast<REAL>(static_cast<double>(p[i]) / p[inhomCount]);
        }
    }
    return 1;
}

// Applies the same sign rule across the whole grid, with the top left weight as reference. An
// empty grid counts as success and writes nothing.
int Mapdesc::project(const REAL *src, int rstride, int cstride, REAL *dest, int trstride, int tcstride, int nrows,
                     int ncols) const
{
    if (nrows <= 0 || ncols <= 0) return 1;
    int s = sign(src[inhomCount]);
    for (int r = 0; r != nrows; r++) {
        for (int c = 0; c != ncols; c++) {
            const REAL *p = src + r * rstride + c * cstride;
            if (sign(p[inhomCount]) != s) {
                return 0;
            }
            REAL *d = dest + r * trstride + c * tcstride;
            for (int i = 0; i != inhomCount; i++) {
                d[i] = static_cast<REAL>(static_cast<double>(p[i]) / p[inhomCount]);
            }
        }
    }
    return 1;
}

void Mapdesc::bbox(REAL bb[2][COORD_LIMIT], const REAL *p, int rstride, int cstride, int nrows, int ncols) const
{
    for (int k = 0; k != inhomCount; k++) {
        // Starting from the first point keeps minimum <= maximum, which is why one else-if
        // suffices below. The grid must therefore have at least one point.
        bb[0][k] = bb[1][k] = p[k];
    }
    for (int i = 0; i != nrows; i++) {
        for (int j = 0; j != ncols; j++) {
            const REAL *q = p + i * rstride + j * cstride;
            for (int k = 0; k != inhomCount; k++) {
                if (q[k] < bb[0][k]) {
                    bb[0][k] = q[k];
                } else if (q[k] > bb[1][k]) {
                    bb[1][k] = q[k];
                }
            }
        }
    }
}

// Returns 1 if any side of the projected box exceeds its limit, 0 if all fit, and -1 if weights of
// mixed sign prevent projection, in which case bb is not filled. Row and column counts may not
// exceed ORDER_LIMIT.
int Mapdesc::bboxTooBig(const REAL *p, int rstride, int cstride, int nrows, int ncols, REAL bb[2][COORD_LIMIT]) const
{
    static_assert(ORDER_LIMIT * COORD_LIMIT == 120, "row stride of the projection grid");
    REAL bbpts[ORDER_LIMIT][ORDER_LIMIT][COORD_LIMIT];
    const int trstride = ORDER_LIMIT * COORD_LIMIT, tcstride = COORD_LIMIT;
    if (!project(p, rstride, cstride, &bbpts[0][0][0], trstride, tcstride, nrows, ncols)) {
        return -1;
    }
    bbox(bb, &bbpts[0][0][0], trstride, tcstride, nrows, ncols);
    for (int k = 0; k != inhomCount; k++) {
        double extent;
        if (bboxSubdivision == BBOX_ROUND) {
            // Rounds the box outward to whole units: 0.4 to 2.3 becomes 0 to 3, so its extent is 3
            // rather than 1.9 and exceeds a limit of 2.
            extent = static_cast<double>(__glmyceilf(bb[1][k])) - __glmyfloorf(bb[0][k]);
        } else {
            extent = static_cast<double>(bb[1][k]) - bb[0][k];
        }
        if (static_cast<REAL>(extent) > bboxSize[k]) {
            return 1;
        }
    }
    return 0;
}

void Mapdesc::surfbbox(REAL bb[2][COORD_LIMIT])
{
    backend.surfbbox(mapType, bb[0], bb[1]);
}

// Projects first, because the weights would otherwise distort the differences, then bounds the
// first derivative of the projected control points over a unit range.
REAL Mapdesc::calcVelocityRational(const REAL *p, int stride, int ncols) const
{
    // Zero-filled: with weights of mixed sign the projection stops early and
    // the rest of the temporary must still hold finite values.
    REAL tmp[ORDER_LIMIT][COORD_LIMIT] = {};
    project(p, stride, &tmp[0][0], COORD_LIMIT, ncols);
    return calcPartialVelocity(&tmp[0][0], COORD_LIMIT, ncols, 1, 1.0f);
}

REAL Mapdesc::calcVelocityNonrational(const REAL *p, int stride, int ncols) const
{
    return calcPartialVelocity(p, stride, ncols, 1, 1.0f);
}

// Differences the control points partial times, takes the longest result and scales it by the
// degree factors. For 0, 1, 3, 4 with partial 1 and range 1, the differences are 1, 2, 1, and the
// result is 3 * 2 = 6. A range of 2 halves it to 3.
REAL Mapdesc::calcPartialVelocity(const REAL *p, int stride, int ncols, int partial, REAL range) const
{
    REAL tmp[ORDER_LIMIT][COORD_LIMIT];
    for (int j = 0; j != ncols; j++) {
        for (int k = 0; k != inhomCount; k++) {
            tmp[j][k] = p[j * stride + k];
        }
    }
    for (int t = 0; t != partial; t++) {
        for (int j = 0; j < ncols - t - 1; j++) {
            for (int k = 0; k != inhomCount; k++) {
                // Works in place because j rises: tmp[j + 1] still holds its value from the
                // previous round.
                tmp[j][k] = static_cast<REAL>(static_cast<double>(tmp[j + 1][k]) - tmp[j][k]);
            }
        }
    }
    REAL max = 0.0f;
    for (int j = 0; j < ncols - partial; j++) {
        double mag = 0.0;
        for (int k = 0; k != inhomCount; k++) {
            mag += static_cast<double>(tmp[j][k]) * tmp[j][k];
        }
        // Compares squared lengths, so a single square root at the end is enough.
        if (static_cast<REAL>(mag) > max) {
            max = static_cast<REAL>(mag);
        }
    }
    double fac = 1.0;
    double invt = 1.0 / range;
    // Multiplies one factor per derivative, counting down from the degree, and divides by the
    // range each time.
    for (int t = ncols - 1; t != ncols - 1 - partial && t >= 0; t--) {
        fac *= t * invt;
    }
    if (max == 0.0f) return 0.0f;
    return static_cast<REAL>(fac * std::sqrt(static_cast<double>(max)));
}

// Differences along the rows spartial times and along the columns tpartial times, then returns the
// scaled maximum. With side 0, dist gets the maxima along the first and last column; with side 1,
// along the first and last row. Any other side leaves dist unwritten.
REAL Mapdesc::calcPartialVelocity(REAL *dist, const REAL *p, int rstride, int cstride, int nrows, int ncols,
                                  int spartial, int tpartial, REAL srange, REAL trange, int side) const
{
    REAL tmp[ORDER_LIMIT][ORDER_LIMIT][COORD_LIMIT];
    REAL mag[ORDER_LIMIT][ORDER_LIMIT];
    for (int i = 0; i != nrows; i++) {
        for (int j = 0; j != ncols; j++) {
            for (int k = 0; k != inhomCount; k++) {
                tmp[i][j][k] = p[i * rstride + j * cstride + k];
            }
        }
    }
    for (int s = 0; s != spartial; s++) {
        for (int i = 0; i < nrows - s - 1; i++) {
            for (int j = 0; j != ncols; j++) {
                for (int k = 0; k != inhomCount; k++) {
                    tmp[i][j][k] = static_cast<REAL>(static_cast<double>(tmp[i + 1][j][k]) - tmp[i][j][k]);
                }
            }
        }
    }
    for (int t = 0; t != tpartial; t++) {
        // Rows from nrows - spartial on hold leftovers of the first differencing and are excluded
        // from here on.
        for (int i = 0; i < nrows - spartial; i++) {
            for (int j = 0; j < ncols - t - 1; j++) {
                for (int k = 0; k != inhomCount; k++) {
                    tmp[i][j][k] = static_cast<REAL>(static_cast<double>(tmp[i][j + 1][k]) - tmp[i][j][k]);
                }
            }
        }
    }
    // The edge scans can read mag[i][0] or mag[0][j] even when differencing left no entry there,
    // so unset entries must be 0.
    std::memset(mag, 0, sizeof mag);
    REAL max = 0.0f;
    for (int i = 0; i < nrows - spartial; i++) {
        for (int j = 0; j < ncols - tpartial; j++) {
            double m = 0.0;
            for (int k = 0; k != inhomCount; k++) {
                m += static_cast<double>(tmp[i][j][k]) * tmp[i][j][k];
            }
            mag[i][j] = static_cast<REAL>(m);
            if (mag[i][j] > max) {
                max = mag[i][j];
            }
        }
    }
    double fac = 1.0;
    double invs = 1.0 / srange, invt = 1.0 / trange;
    // With 4 rows, 3 columns, one derivative each way, srange 2 and trange 1, the factor is 3 / 2
    // * 2 = 3.
    for (int s = nrows - 1; s >= nrows - spartial && s >= 0; s--) {
        fac *= s * invs;
    }
    for (int t = ncols - 1; t >= ncols - tpartial && t >= 0; t--) {
        fac *= t * invt;
    }
    if (side == 0) {
        REAL a = 0.0f, b = 0.0f;
        for (int i = 0; i < nrows - spartial; i++) {
            if (mag[i][0] > a) a = mag[i][0];
            if (ncols - tpartial - 1 >= 0 && mag[i][ncols - tpartial - 1] > b) b = mag[i][ncols - tpartial - 1];
        }
        dist[0] = static_cast<REAL>(fac * std::sqrt(static_cast<double>(a)));
        dist[1] = static_cast<REAL>(fac * std::sqrt(static_cast<double>(b)));
    } else if (side == 1) {
        REAL a = 0.0f, b = 0.0f;
        for (int j = 0; j < ncols - tpartial; j++) {
            if (mag[0][j] > a) a = mag[0][j];
            if (nrows - spartial - 1 >= 0 && mag[nrows - spartial - 1][j] > b) b = mag[nrows - spartial - 1][j];
        }
        dist[0] = static_cast<REAL>(fac * std::sqrt(static_cast<double>(a)));
        dist[1] = static_cast<REAL>(fac * std::sqrt(static_cast<double>(b)));
    }
    return static_cast<REAL>(fac * std::sqrt(static_cast<double>(max)));
}

} // namespace krvnurbs
