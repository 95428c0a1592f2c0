/*
 * Turns trim arcs into polylines whose vertices come from a pool. The step count follows from a
 * length and a rate; straight segments are sorted into axis-parallel sides and slanted lines,
 * while curves are evaluated from power-form coefficients built with a shared table. End points
 * are stored directly instead of being reached by adding steps, so rounding along the way cannot
 * open gaps between neighbouring arcs.
 */
#include "ArcTessellator.h"

#include <cmath>

#include "Mapdesc.h"

namespace krvnurbs {

// For lengths of zero or more the result is at least 1, so callers can divide by it. Length 1 with
// rate 0.3 gives 1 + trunc(3.33) = 4 steps; an exact fit such as rate 0.25 still gets the extra
// step and gives 5.
long stepCount(double length, double rate)
{
    if (!(rate > 0.0) || !std::isfinite(rate) || !std::isfinite(length)) {
        return 1;
    }
    double q = length / rate;
    // Tested before the cast, because a quotient too large for a long could not be converted; the
    // negated form also sends NaN to the cap.
    if (!(q < static_cast<double>(MAXSTEPS))) {
        return MAXSTEPS;
    }
    long n = 1 + static_cast<long>(q);
    return n > MAXSTEPS ? MAXSTEPS : n;
}

namespace {

// Holds, for every order k, the matrix that takes Bezier control points to power coefficients,
// highest power first. For k = 3 the rows are (1, -2, 1), (-2, 2, 0) and (1, 0, 0), which are the
// weights for p^2, p and 1.
struct PowerTable {
    REAL m[ORDER_LIMIT][ORDER_LIMIT][ORDER_LIMIT];
    PowerTable()
    {
        double binom[ORDER_LIMIT][ORDER_LIMIT] = {};
        for (int n = 0; n < ORDER_LIMIT; n++) {
            binom[n][0] = 1.0;
            for (int k = 1; k <= n; k++) {
                // Pascal's rule; the last entry of a row has no upper right neighbour, so 0 is
                // added there.
                binom[n][k] = binom[n - 1][k - 1] + (k <= n - 1 ? binom[n - 1][k] : 0.0);
            }
        }
        for (int k = 1; k <= ORDER_LIMIT; k++) {
            for (int i = 0; i < ORDER_LIMIT; i++) {
                for (int j = 0; j < ORDER_LIMIT; j++) {
                    double v = 0.0;
                    if (i < k && j < k && i + j <= k - 1) {
                        v = binom[k - 1][i] * binom[k - 1 - i][j];
                        // The sign comes from expanding (1 - p)^(k-1-j): it is negative when
                        // k-1-i-j is odd.
                        if ((k - 1 - i - j) & 1) v = -v;
                    }
                    m[k - 1][i][j] = static_cast<REAL>(v);
                }
            }
        }
    }
};

} // namespace

const REAL (*ArcTessellator::bernstein())[ORDER_LIMIT][ORDER_LIMIT]
{
    // Built on the first call and shared by all later ones.
    static const PowerTable table;
    return table.m;
}

// Gives the arc a polyline of just its two end points and tags it as a Bezier arc; no steps are
// computed here.
void ArcTessellator::bezier(Arc *arc, REAL s1, REAL s2, REAL t1, REAL t2)
{
    TrimVertex *p = trimvertexpool.get(2);
    arc->pwlArc = poolNew<PwlArc>(pwlarcpool, 2, p);
    p[0].param[0] = s1;
    p[0].param[1] = t1;
    p[1].param[0] = s2;
    p[1].param[1] = t2;
    p[0].curveId = p[1].curveId = arc->nuid;
    arc->setbezier();
}

// A polyline of n + 1 points along one coordinate from lo to hi (ascending
// construction), the other coordinate fixed; reversed when descending.
static void sidePoints(TrimVertex *p, long n, int coord, REAL fixed, REAL from, REAL to, bool descending, double length)
{
    int other = 1 - coord;
    REAL step = static_cast<REAL>(length / static_cast<double>(n));
    for (long i = 0; i <= n; i++) {
        p[i].param[other] = fixed;
        p[i].curveId = 0;
    }
    if (!descending) {
        p[0].param[coord] = from;
        for (long i = 1; i < n; i++) p[i].param[coord] = p[i - 1].param[coord] + step;
        p[n].param[coord] = to;
    } else {
        p[n].param[coord] = to;
        // Descending sides are also built upwards from the low end, so that a side run in the
        // other direction over the same range and step count gets the same rounded values. From 1
        // to 0 in 4 steps, p[4] = 0, p[3] = 0.25, and so on up to p[0] = 1.
        for (long i = n - 1; i > 0; i--) p[i].param[coord] = p[i + 1].param[coord] + step;
        p[0].param[coord] = from;
    }
}

void ArcTessellator::side(Arc *arc, int coord, REAL fixed, REAL from, REAL to, bool descending, arc_side which,
                          REAL rate)
{
    // The length must come out positive, so from has to be the larger end exactly when descending
    // is set.
    double len = descending ? static_cast<double>(from) - to : static_cast<double>(to) - from;
    long n = stepCount(len, rate);
    TrimVertex *p = trimvertexpool.get(static_cast<int>(n + 1));
    sidePoints(p, n, coord, fixed, from, to, descending, len);
    arc->makeSide(poolNew<PwlArc>(pwlarcpool, static_cast<int>(n + 1), p), which);
}

void ArcTessellator::pwl_right(Arc *arc, REAL s, REAL t1, REAL t2, REAL rate)
{
    side(arc, 1, s, t1, t2, false, side_right, rate);
}

void ArcTessellator::pwl_left(Arc *arc, REAL s, REAL t1, REAL t2, REAL rate)
{
    side(arc, 1, s, t1, t2, true, side_left, rate);
}

void ArcTessellator::pwl_bottom(Arc *arc, REAL t, REAL s1, REAL s2, REAL rate)
{
    side(arc, 0, t, s1, s2, false, side_bottom, rate);
}

void ArcTessellator::pwl_top(Arc *arc, REAL t, REAL s1, REAL s2, REAL rate)
{
    side(arc, 0, t, s1, s2, true, side_top, rate);
}

// Both coordinates share the larger of the two step counts, so neither moves by more than the rate
// unless the count was capped. With extents 1 and 0.5 and rate 0.3 the counts are 4 and 2, giving
// 4 steps of 0.25 and 0.125.
void ArcTessellator::pwl(Arc *arc, REAL s1, REAL s2, REAL t1, REAL t2, REAL rate)
{
    long snsteps = stepCount(std::fabs(static_cast<double>(s2) - s1), rate);
    long tnsteps = stepCount(std::fabs(static_cast<double>(t2) - t1), rate);
    long nsteps = snsteps > tnsteps ? snsteps : tnsteps;
    REAL sstepsize = static_cast<REAL>((static_cast<double>(s2) - s1) / nsteps);
    REAL tstepsize = static_cast<REAL>((static_cast<double>(t2) - t1) / nsteps);
    TrimVertex *newvert = trimvertexpool.get(static_cast<int>(nsteps + 1));
    newvert[0].param[0] = s1;
    newvert[0].param[1] = t1;
    newvert[0].curveId = 0;
    for (long i = 1; i < nsteps; i++) {
        newvert[i].param[0] = newvert[i - 1].param[0] + sstepsize;
        newvert[i].param[1] = newvert[i - 1].param[1] + tstepsize;
        newvert[i].curveId = 0;
    }
    newvert[nsteps].param[0] = s2;
    newvert[nsteps].param[1] = t2;
    newvert[nsteps].curveId = 0;
    arc->pwlArc = poolNew<PwlArc>(pwlarcpool, static_cast<int>(nsteps + 1), newvert);
    arc->clearbezier();
    arc->setside(side_none);
}

// Reads only the first two control points, so the order must be at least 2. Rational points are
// divided by their weight first, since the direction tests below need the real coordinates.
void ArcTessellator::tessellateLinear(Arc *arc, REAL geo_stepsize, REAL arc_stepsize, int isrational)
{
    BezierArc *b = arc->bezierArc;
    REAL s1, s2, t1, t2;
    REAL *p0 = b->cpts, *p1 = b->cpts + b->stride;
    if (isrational) {
        s1 = static_cast<REAL>(static_cast<double>(p0[0]) / p0[2]);
        t1 = static_cast<REAL>(static_cast<double>(p0[1]) / p0[2]);
        s2 = static_cast<REAL>(static_cast<double>(p1[0]) / p1[2]);
        t2 = static_cast<REAL>(static_cast<double>(p1[1]) / p1[2]);
    } else {
        s1 = p0[0];
        t1 = p0[1];
        s2 = p1[0];
        t2 = p1[1];
    }
    REAL stepsize = static_cast<REAL>(static_cast<double>(geo_stepsize) * arc_stepsize);
    // Exact equality is meant: only a truly vertical or horizontal segment may become a border
    // side. The direction picks the side, counter-clockwise: up is right, down is left, rightwards
    // is bottom, leftwards is top. A segment of zero length ends up in pwl_left() with two equal
    // points.
    if (s1 == s2) {
        if (t1 < t2)
            pwl_right(arc, s1, t1, t2, stepsize);
        else
            pwl_left(arc, s1, t1, t2, stepsize);
    } else if (t1 == t2) {
        if (s1 < s2)
            pwl_bottom(arc, t1, s1, s2, stepsize);
        else
            pwl_top(arc, t1, s1, s2, stepsize);
    } else {
        pwl(arc, s1, s2, t1, t2, stepsize);
    }
}

void ArcTessellator::tessellateNonlinear(Arc *arc, REAL geo_stepsize, REAL arc_stepsize, int isrational)
{
    BezierArc *b = arc->bezierArc;
    REAL stepsize = static_cast<REAL>(static_cast<double>(geo_stepsize) * arc_stepsize);
    // The steps divide the parameter range from 0 to 1, not the length of the curve; a step size
    // of 0.25 gives 5 steps with dp = 0.2.
    long nsteps = stepCount(1.0, stepsize);
    REAL dp = static_cast<REAL>(1.0 / nsteps);

    TrimVertex *vert = trimvertexpool.get(static_cast<int>(nsteps + 1));
    arc->pwlArc = poolNew<PwlArc>(pwlarcpool);
    arc->pwlArc->pts = vert;

    // Power-form coefficients and Horner steps in double precision: in
    // single precision high orders lose the accuracy a trim loop needs.
    double ucoeff[ORDER_LIMIT], vcoeff[ORDER_LIMIT], wcoeff[ORDER_LIMIT];
    power_coeffs(b, ucoeff, 0);
    power_coeffs(b, vcoeff, 1);
    if (isrational) power_coeffs(b, wcoeff, 2);

    const REAL *first = b->cpts;
    const REAL *last = b->cpts + (b->order - 1) * b->stride;
    if (isrational) {
        // A Bezier curve passes through its first and last control points, so both ends are taken
        // from there and only the inner points are evaluated.
        vert[0].param[0] = static_cast<REAL>(static_cast<double>(first[0]) / first[2]);
        vert[0].param[1] = static_cast<REAL>(static_cast<double>(first[1]) / first[2]);
    } else {
        vert[0].param[0] = first[0];
        vert[0].param[1] = first[1];
    }
    vert[0].curveId = arc->nuid;
    for (long i = 1; i < nsteps; i++) {
        // Multiplied afresh for each point, so that rounding errors in the parameter do not add up
        // along the curve.
        double p = static_cast<REAL>(static_cast<double>(dp) * i);
        double u = ucoeff[0], v = vcoeff[0], w = isrational ? wcoeff[0] : 1.0;
        // Horner's scheme, which relies on the coefficients being ordered from the highest power
        // down. Without weights w stays 1 and the division below changes nothing.
        for (int j = 1; j < b->order; j++) {
            u = u * p + ucoeff[j];
            v = v * p + vcoeff[j];
            if (isrational) w = w * p + wcoeff[j];
        }
        vert[i].param[0] = static_cast<REAL>(u / w);
        vert[i].param[1] = static_cast<REAL>(v / w);
        vert[i].curveId = arc->nuid;
    }
    if (isrational) {
        vert[nsteps].param[0] = static_cast<REAL>(static_cast<double>(last[0]) / last[2]);
        vert[nsteps].param[1] = static_cast<REAL>(static_cast<double>(last[1]) / last[2]);
    } else {
        vert[nsteps].param[0] = last[0];
        vert[nsteps].param[1] = last[1];
    }
    vert[nsteps].curveId = arc->nuid;
    arc->pwlArc->npts = static_cast<int>(nsteps + 1);
}

// Multiplies the matrix of this order by one coordinate of the control points, which lie stride
// values apart. The order must be from 1 to ORDER_LIMIT, as it indexes the table.
void ArcTessellator::power_coeffs(BezierArc *bez_arc, double *p, int coord)
{
    int order = bez_arc->order;
    const REAL(*mat)[ORDER_LIMIT] = bernstein()[order - 1];
    for (int i = 0; i < order; i++) {
        double s = 0.0;
        for (int j = 0; j < order; j++) {
            s += static_cast<double>(mat[i][j]) * bez_arc->cpts[j * bez_arc->stride + coord];
        }
        p[i] = s;
    }
}

void ArcTessellator::trim_power_coeffs(BezierArc *bez_arc, REAL *p, int coord)
{
    int order = bez_arc->order;
    const REAL(*mat)[ORDER_LIMIT] = bernstein()[order - 1];
    for (int i = 0; i < order; i++) {
        REAL s = 0.0f;
        for (int j = 0; j < order; j++) {
            // Unlike in power_coeffs(), the sum is rounded to REAL after each term, so the two can
            // differ in the last digits.
            s = static_cast<REAL>(s + static_cast<double>(mat[i][j]) * bez_arc->cpts[j * bez_arc->stride + coord]);
        }
        p[i] = s;
    }
}

} // namespace krvnurbs
