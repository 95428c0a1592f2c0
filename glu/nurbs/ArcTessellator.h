// Turns Bezier trim arcs and border sides into polylines.
#ifndef KRVGL_NURBS_ARCTESSELLATOR_H
#define KRVGL_NURBS_ARCTESSELLATOR_H

#include "Arc.h"
#include "Pool.h"
#include "TrimVertexPool.h"

namespace krvnurbs {

class ArcTessellator {
public:
    ArcTessellator(TrimVertexPool &t, Pool &p) : pwlarcpool(p), trimvertexpool(t) {}

    void bezier(Arc *arc, REAL s1, REAL s2, REAL t1, REAL t2);
    void pwl(Arc *arc, REAL s1, REAL s2, REAL t1, REAL t2, REAL rate);
    void pwl_left(Arc *arc, REAL s, REAL t1, REAL t2, REAL rate);
    void pwl_right(Arc *arc, REAL s, REAL t1, REAL t2, REAL rate);
    void pwl_top(Arc *arc, REAL t, REAL s1, REAL s2, REAL rate);
    void pwl_bottom(Arc *arc, REAL t, REAL s1, REAL s2, REAL rate);
    void tessellateLinear(Arc *arc, REAL geo_stepsize, REAL arc_stepsize, int isrational);
    void tessellateNonlinear(Arc *arc, REAL geo_stepsize, REAL arc_stepsize, int isrational);
    static void trim_power_coeffs(BezierArc *bez_arc, REAL *p, int coord);
    static void power_coeffs(BezierArc *bez_arc, double *p, int coord);

    // Power-form matrices of orders 1 to ORDER_LIMIT: entry [k-1][i][j] is
    // the weight of control point j in the coefficient of p^(k-1-i).
    static const REAL (*bernstein())[ORDER_LIMIT][ORDER_LIMIT];

private:
    // A border side along coordinate coord from from to to, the other
    // coordinate fixed, in steps of at most rate.
    void side(Arc *arc, int coord, REAL fixed, REAL from, REAL to, bool descending, arc_side which, REAL rate);

    Pool &pwlarcpool;
    TrimVertexPool &trimvertexpool;
};

// Number of steps of a length cut by a rate: 1 + trunc(length / rate),
// formed in 64 bits; a rate that is not positive and finite gives one step,
// and counts are capped.
long stepCount(double length, double rate);

} // namespace krvnurbs

#endif
