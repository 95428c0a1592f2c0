// Turn tests and the preparation of trim loops: tessellating curved trim
// arcs, checking that loops close, and cutting polylines into monotone
// pieces.
#include <cmath>

#include "Mapdesc.h"
#include "Subdivider.h"

namespace krvnurbs {

// Places c against the interval between a and b, in either order: -1 at or below it, 1 at or above
// it, 0 strictly inside. For the interval 0 to 1, c = 0.5 gives 0 and c = 1 gives 1. If all three
// are equal the result is 0.
int Subdivider::bbox(REAL a, REAL b, REAL c, REAL, REAL, REAL)
{
    if (a < b) {
        if (c <= a) return -1;
        if (b <= c) return 1;
        return 0;
    }
    if (a > b) {
        if (c >= a) return 1;
        if (c <= b) return -1;
        return 0;
    }
    if (c > a) return 1;
    if (c < b) return -1;
    return 0;
}

// Computes twice the signed area of the triangle, in double to limit cancellation. (0,0), (1,0),
// (0,1) gives 1 and so returns 1. A right triangle with legs of 0.005 gives 0.000025, below the
// threshold, and returns -1 as collinear.
int Subdivider::ccw(TrimVertex *a, TrimVertex *b, TrimVertex *c)
{
    double d = static_cast<double>(a->param[0]) * (static_cast<double>(b->param[1]) - c->param[1]) +
               static_cast<double>(b->param[0]) * (static_cast<double>(c->param[1]) - a->param[1]) +
               static_cast<double>(c->param[0]) * (static_cast<double>(a->param[1]) - b->param[1]);
    REAL r = static_cast<REAL>(d);
    if (std::fabs(r) < 0.0001f) return -1;
    return r < 0.0f ? 0 : 1;
}

namespace {

// One turn test. p is the main coordinate; right: both arcs lie on the side
// of larger p near the shared point; flip: the outcomes of the s-left and
// t-right tests, which are the complements of the other two.
int turnTest(Arc *j1, Arc *j2, int p, bool right, bool flip)
{
    int q = 1 - p;
    int n1 = j1->pwlArc->npts, n2 = j2->pwlArc->npts;
    if (n1 < 2 || n2 < 2) return 0;
    TrimVertex *v1 = j1->pwlArc->pts, *v2 = j2->pwlArc->pts;
    // P walks backward from the end of j1 and Q forward from the start of j2, so both move away
    // from the shared point.
    int iP = n1 - 1, iPn = n1 - 2, iQ = 0, iQn = 1;
    auto res = [flip](int x) { return flip ? 1 - x : x; };

    // Two segments that are both flat in p give no turn to measure.
    if (v1[iP].param[p] == v1[iPn].param[p] && v2[iQ].param[p] == v2[iQn].param[p]) return 0;
    if (right) {
        // Both arcs must lead away from the corner on the side the caller named; otherwise the
        // surface is abandoned.
        if (v2[iQn].param[p] < v2[iQ].param[p] || v1[iPn].param[p] < v1[iP].param[p]) throw NurbsAbandon{28};
    } else {
        if (v2[iQn].param[p] > v2[iQ].param[p] || v1[iPn].param[p] > v1[iP].param[p]) throw NurbsAbandon{28};
    }
    // If the two ends do not coincide exactly in q, their order alone decides.
    if (v1[iP].param[q] < v2[iQ].param[q]) return res(0);
    if (v1[iP].param[q] > v2[iQ].param[q]) return res(1);

    for (;;) {
        TrimVertex *P = &v1[iP], *Pn = &v1[iPn], *Q = &v2[iQ], *Qn = &v2[iQn];
        REAL pn = Pn->param[p], qn = Qn->param[p];
        // Whichever next point is nearer in p is compared with the other arc's current segment.
        // bbox settles it when the point is clear of the segment's q range, ccw when it is not.
        bool case1 = right ? pn < qn : pn > qn;
        bool case2 = right ? pn > qn : pn < qn;
        if (case1) {
            int b = right ? Subdivider::bbox(Q->param[q], Qn->param[q], Pn->param[q])
                          : Subdivider::bbox(Qn->param[q], Q->param[q], Pn->param[q]);
            if (b == -1) return res(0);
            if (b == 1) return res(1);
            int c = Subdivider::ccw(Pn, Q, Qn);
            if (c != -1) return c;
            // Collinear so far: step along the arc with the nearer point and try again. An arc
            // that runs out leaves the answer at 0.
            iP = iPn;
            iPn--;
            if (iP == 0) return 0;
        } else if (case2) {
            int b = right ? Subdivider::bbox(P->param[q], Pn->param[q], Qn->param[q])
                          : Subdivider::bbox(Pn->param[q], P->param[q], Qn->param[q]);
            if (b == -1) return res(1);
            if (b == 1) return res(0);
            int c = Subdivider::ccw(Pn, P, Qn);
            if (c != -1) return c;
            iQ = iQn;
            iQn++;
            if (iQ == n2 - 1) return 0;
        } else {
            if (Pn->param[q] < Qn->param[q]) return res(0);
            if (Pn->param[q] > Qn->param[q]) return res(1);
            iQ = iQn;
            iQn++;
            if (iQ == n2 - 1) return 0;
        }
    }
}

} // namespace

// For a corner at the smallest s. When the arcs start from the same point, 1 means j1 comes in
// from the larger t, a counterclockwise turn.
int Subdivider::ccwTurn_sr(Arc *j1, Arc *j2)
{
    return turnTest(j1, j2, 0, true, false);
}

int Subdivider::ccwTurn_sl(Arc *j1, Arc *j2)
{
    return turnTest(j1, j2, 0, false, true);
}

// For a corner at the smallest t. The outcome is flipped because here a counterclockwise turn has
// j1 coming in from the smaller s.
int Subdivider::ccwTurn_tr(Arc *j1, Arc *j2)
{
    return turnTest(j1, j2, 1, true, true);
}

int Subdivider::ccwTurn_tl(Arc *j1, Arc *j2)
{
    return turnTest(j1, j2, 1, false, false);
}

void Subdivider::tessellate(Arc *arc, REAL geo_stepsize)
{
    BezierArc *b = arc->bezierArc;
    Mapdesc *m = b->mapdesc;
    REAL v = m->isRational() ? m->calcVelocityRational(b->cpts, b->stride, b->order)
                             : m->calcVelocityNonrational(b->cpts, b->stride, b->order);
    // The step shrinks as the curve gets faster: a velocity of 4 gives 0.25. At 1 or less the step
    // stays 1, which also avoids dividing by zero.
    REAL arc_stepsize = v > 1.0f ? static_cast<REAL>(1.0 / v) : 1.0f;
    if (b->order == 2) {
        arctessellator.tessellateLinear(arc, geo_stepsize, arc_stepsize, m->isRational());
    } else {
        arctessellator.tessellateNonlinear(arc, geo_stepsize, arc_stepsize, m->isRational());
    }
}

int Subdivider::decompose(Bin &bin, REAL geo_stepsize)
{
    // Arcs given as polylines already have points and are skipped. This pass must finish first, so
    // that every arc has end points when closure is checked.
    for (Arc *jarc = bin.firstarc(); jarc; jarc = bin.nextarc()) {
        if (!jarc->pwlArc) tessellate(jarc, geo_stepsize);
    }
    // Every loop must close, curved pieces and user polylines alike; ends
    // that nearly meet are welded.
    for (Arc *jarc = bin.firstarc(); jarc; jarc = bin.nextarc()) {
        if (jarc->isDisconnected()) return 1;
    }
    for (Arc *jarc = bin.firstarc(); jarc; jarc = bin.nextarc()) {
        // This adds and removes arcs in the bin being walked. Meeting a new piece again does no
        // harm, since it is already monotone and stays whole.
        monotonize(jarc, bin);
    }
    return 0;
}

namespace {
// none equals no real direction, so the first segment of an arc always registers as a change.
enum dir { down, same, up, none };
}

// Cuts an arc wherever the sign of its s or t direction changes. (0,0), (1,1), (2,0) becomes two
// arcs of two points each, because t turns from up to down at (1,1). No vertices are copied: the
// pieces point into the same array and share the cut vertex.
void Subdivider::monotonize(Arc *jarc, Bin &bin)
{
    int count = jarc->pwlArc->npts;
    if (count < 2) {
        // A single point (or none) is degenerate: drop the arc.
        jarc->prev->next = jarc->next;
        jarc->next->prev = jarc->prev;
        bin.remove_this_arc(jarc);
        poolDelete(pwlarcpool, jarc->pwlArc);
        poolDelete(arcpool, jarc);
        return;
    }
    TrimVertex *firstvert = jarc->pwlArc->pts;
    TrimVertex *lastvert = firstvert + (count - 1);
    long uid = jarc->nuid;
    arc_side side = jarc->getside();
    dir sdir = none, tdir = none;
    int degenerate = 1;
    TrimVertex *vert;
    for (vert = firstvert; vert != lastvert; vert++) {
        int nudegenerate = 1;
        int change = 0;
        REAL sdiff = vert[1].param[0] - vert[0].param[0];
        dir ns = sdiff == 0.0f ? same : (sdiff < 0.0f ? down : up);
        if (ns != same) nudegenerate = 0;
        if (ns != sdir) {
            sdir = ns;
            change = 1;
        }
        REAL tdiff = vert[1].param[1] - vert[0].param[1];
        dir nt = tdiff == 0.0f ? same : (tdiff < 0.0f ? down : up);
        if (nt != same) nudegenerate = 0;
        if (nt != tdir) {
            tdir = nt;
            change = 1;
        }
        if (change) {
            if (!degenerate) {
                // Closes the current piece at vert, inclusive, and links a new arc after it with
                // the same side and id.
                jarc->pwlArc->npts = static_cast<int>(vert - firstvert + 1);
                jarc = poolNew<Arc>(arcpool, side, uid)->append(jarc);
                jarc->pwlArc = poolNew<PwlArc>(pwlarcpool);
                bin.addarc(jarc);
            }
            // If the run so far had no length, no arc was made above; moving the start forward
            // simply drops the repeated points.
            firstvert = jarc->pwlArc->pts = vert;
            degenerate = nudegenerate;
        }
    }
    jarc->pwlArc->npts = static_cast<int>(vert - firstvert + 1);
    // The last run never moved, for instance after a repeated end point, so its arc is unlinked
    // from the loop and freed.
    if (degenerate) {
        jarc->prev->next = jarc->next;
        jarc->next->prev = jarc->prev;
        bin.remove_this_arc(jarc);
        poolDelete(pwlarcpool, jarc->pwlArc);
        poolDelete(arcpool, jarc);
    }
}

int Subdivider::isMonotone(Arc *jarc)
{
    TrimVertex *firstvert = jarc->pwlArc->pts;
    TrimVertex *lastvert = firstvert + (jarc->pwlArc->npts - 1);
    if (firstvert == lastvert) return 1;
    TrimVertex *vert = firstvert;
    auto sign = [](REAL d) { return d == 0.0f ? same : (d < 0.0f ? down : up); };
    dir sdir = sign(vert[1].param[0] - vert[0].param[0]);
    dir tdir = sign(vert[1].param[1] - vert[0].param[1]);
    // A first segment without length has no direction to compare with, so the arc counts as not
    // monotone.
    if (sdir == same && tdir == same) return 0;
    for (++vert; vert != lastvert; vert++) {
        if (sign(vert[1].param[0] - vert[0].param[0]) != sdir) return 0;
        if (sign(vert[1].param[1] - vert[0].param[1]) != tdir) return 0;
    }
    return 1;
}

} // namespace krvnurbs
