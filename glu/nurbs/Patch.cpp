/*
 * Works out how finely surface patches and curves are stepped, culls them and cuts them in two. A
 * Patchlist or Curvelist is built from a chain of quilts over one parameter range, one piece per
 * quilt, and each piece holds its own transformed control points for the tests it needs. The
 * list's getstepsize keeps the smallest step of the pieces it measures and leaves flags that tell
 * whether a cut is needed. Building a list from another one makes that cut: the new list takes the
 * lower part and the old one shrinks to the upper part.
 */
#include "Patch.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Mapdesc.h"
#include "Quilt.h"

namespace krvnurbs {

namespace {
// Room for the largest grid, so orders up to ORDER_LIMIT in both directions fit.
constexpr int GRID = ORDER_LIMIT * ORDER_LIMIT * COORD_LIMIT;
constexpr int MAXCOORDS = COORD_LIMIT;

// Rounds to REAL in one place; callers widen an operand first so that the arithmetic itself runs
// in double.
REAL f(double x)
{
    return static_cast<REAL>(x);
}
} // namespace

// Divides the range into max equal steps, or takes it whole when max is below 1: a range of 2
// gives 0.25 for max 8 and 2 for max 0.5. As minstepsize gets the same value, clamp leaves these
// steps alone.
void Patchspec::getstepsize(REAL max)
{
    stepsize = (max >= 1.0f) ? f(static_cast<double>(range[2]) / max) : range[2];
    minstepsize = sidestep[0] = sidestep[1] = stepsize;
}

void Patchspec::singleStep()
{
    stepsize = sidestep[0] = sidestep[1] = range[2];
}

// Raises a step below the minimum to clampfactor times the minimum: with factor 2 and minimum 0.1,
// a step of 0.03 becomes 0.2 while 0.15 stays.
void Patchspec::clamp(REAL clampfactor)
{
    if (sidestep[0] < minstepsize) sidestep[0] = f(static_cast<double>(clampfactor) * minstepsize);
    if (sidestep[1] < minstepsize) sidestep[1] = f(static_cast<double>(clampfactor) * minstepsize);
    if (stepsize < minstepsize) stepsize = f(static_cast<double>(clampfactor) * minstepsize);
}

void Patch::allocPoints()
{
    // All three grids are allocated at full size, whether or not their test is in use. Running out
    // of memory ends the program, so callers need no null check.
    cpts = static_cast<REAL *>(std::calloc(GRID, sizeof(REAL)));
    spts = static_cast<REAL *>(std::calloc(GRID, sizeof(REAL)));
    bpts = static_cast<REAL *>(std::calloc(GRID, sizeof(REAL)));
    if (!cpts || !spts || !bpts) {
        std::fputs("Bad calloc in Patch::alloc_pts(); exiting.\n", stderr);
        std::exit(1);
    }
}

Patch::~Patch()
{
    std::free(cpts);
    std::free(spts);
    std::free(bpts);
}

// Transforms the quilt's control points once for each active test, then trims the piece to the box
// from pta to ptb.
Patch::Patch(Quilt *q, REAL *pta, REAL *ptb, Patch *n) : mapdesc(q->mapdesc), next(nullptr)
{
    allocPoints();
    // Without culling the patch counts as inside from the start, so cpts is neither filled nor
    // tested.
    cullval = mapdesc->isCulling() ? CULL_STRADDLES : CULL_INSIDE;
    notInBbox = mapdesc->isBboxSubdividing();
    needsSampling = mapdesc->isRangeSampling();
    pspec[0].order = q->qspec[0].order;
    pspec[1].order = q->qspec[1].order;
    // Rows are packed by the second order: with order 3 there, one row step is 3 * MAXCOORDS.
    pspec[0].stride = pspec[1].order * MAXCOORDS;
    pspec[1].stride = MAXCOORDS;

    q->select(pta, ptb);
    REAL *ps = q->pieceStart();
    if (needsSampling) {
        mapdesc->xformSampling(ps, q->qspec[0].order, q->qspec[0].stride, q->qspec[1].order, q->qspec[1].stride, spts,
                               pspec[0].stride, pspec[1].stride);
    }
    if (cullval == CULL_STRADDLES) {
        mapdesc->xformCulling(ps, q->qspec[0].order, q->qspec[0].stride, q->qspec[1].order, q->qspec[1].stride, cpts,
                              pspec[0].stride, pspec[1].stride);
    }
    if (notInBbox) {
        mapdesc->xformBounding(ps, q->qspec[0].order, q->qspec[0].stride, q->qspec[1].order, q->qspec[1].stride, bpts,
                               pspec[0].stride, pspec[1].stride);
    }
    for (int d = 0; d < 2; d++) {
        // A negative index falls back to the first breakpoint interval.
        int idx = q->qspec[d].index < 0 ? 0 : q->qspec[d].index;
        pspec[d].range[0] = q->qspec[d].breakpoints[idx];
        pspec[d].range[1] = q->qspec[d].breakpoints[idx + 1];
        pspec[d].range[2] = f(static_cast<double>(pspec[d].range[1]) - pspec[d].range[0]);
    }
    // The piece can be wider than the box. The low side is cut first and split updates the range,
    // so the second fraction refers to what remains: trimming 0 to 4 down to 1 to 3 uses 1/4 and
    // then 2/3.
    for (int d = 0; d < 2; d++) {
        if (pspec[d].range[0] != pta[d]) split(*this, d, pta[d], 1);
        if (pspec[d].range[1] != ptb[d]) split(*this, d, ptb[d], 0);
    }
    if (notInBbox) checkBboxConstraint();
    next = n;
}

// Cuts this patch at value in direction param, keeping the upper or the
// lower piece in place.
void Patch::split(Patch &, int param, REAL value, int keepUpper)
{
    // Cut position as a fraction of the current width, which must not be zero.
    REAL d = f((static_cast<double>(value) - pspec[param].range[0]) / pspec[param].range[2]);
    // to and ts describe the direction being cut, so and ss the one left whole.
    int so = param == 0 ? pspec[1].order : pspec[0].order;
    int ss = param == 0 ? pspec[1].stride : pspec[0].stride;
    int to = param == 0 ? pspec[0].order : pspec[1].order;
    int ts = param == 0 ? pspec[0].stride : pspec[1].stride;
    REAL *tmp = static_cast<REAL *>(std::calloc(GRID, sizeof(REAL)));
    if (!tmp) {
        std::fputs("Bad calloc in Patch::alloc_pts(); exiting.\n", stderr);
        std::exit(1);
    }
    REAL *grids[3] = {needsSampling ? spts : nullptr, cullval == CULL_STRADDLES ? cpts : nullptr,
                      notInBbox ? bpts : nullptr};
    // Only grids still in use are cut. subdivide leaves the upper part in g and writes the lower
    // part to tmp, so keeping the lower part takes a copy back.
    for (REAL *g : grids) {
        if (!g) continue;
        mapdesc->subdivide(g, tmp, d, so, ss, to, ts);
        if (!keepUpper) std::memcpy(g, tmp, GRID * sizeof(REAL));
    }
    std::free(tmp);
    if (keepUpper) {
        pspec[param].range[0] = value;
    } else {
        pspec[param].range[1] = value;
    }
    pspec[param].range[2] = f(static_cast<double>(pspec[param].range[1]) - pspec[param].range[0]);
}

// Becomes the lower part of a cut at value and shrinks upper in place to the rest: cutting 0 to 1
// at 0.25 leaves 0 to 0.25 here and 0.25 to 1 in upper. Test states are inherited, so a question
// settled for the whole is not asked again for its parts.
Patch::Patch(Patch &upper, int param, REAL value, Patch *n)
    : mapdesc(upper.mapdesc), next(n), cullval(upper.cullval), notInBbox(upper.notInBbox),
      needsSampling(upper.needsSampling)
{
    allocPoints();
    pspec[0] = upper.pspec[0];
    pspec[1] = upper.pspec[1];
    std::memcpy(bb, upper.bb, sizeof bb);
    // Must be computed from upper's old range, before the lines below move its start to value.
    REAL d = f((static_cast<double>(value) - upper.pspec[param].range[0]) / upper.pspec[param].range[2]);
    int so = param == 0 ? pspec[1].order : pspec[0].order;
    int ss = param == 0 ? pspec[1].stride : pspec[0].stride;
    int to = param == 0 ? pspec[0].order : pspec[1].order;
    int ts = param == 0 ? pspec[0].stride : pspec[1].stride;
    if (needsSampling) mapdesc->subdivide(upper.spts, spts, d, so, ss, to, ts);
    if (cullval == CULL_STRADDLES) mapdesc->subdivide(upper.cpts, cpts, d, so, ss, to, ts);
    if (notInBbox) mapdesc->subdivide(upper.bpts, bpts, d, so, ss, to, ts);

    pspec[param].range[0] = upper.pspec[param].range[0];
    pspec[param].range[1] = value;
    pspec[param].range[2] = f(static_cast<double>(value) - upper.pspec[param].range[0]);
    upper.pspec[param].range[0] = value;
    upper.pspec[param].range[2] = f(static_cast<double>(upper.pspec[param].range[1]) - value);

    if (mapdesc->isBboxSubdividing() && !notInBbox) std::memcpy(bb, upper.bb, sizeof bb);
    // A part may pass the size test that the whole failed, so both are tested again.
    checkBboxConstraint();
    upper.checkBboxConstraint();
}

// Clears notInBbox once the box is no longer too big. Parts cut later inherit the cleared flag and
// skip both this test and the subdivision of bpts.
void Patch::checkBboxConstraint()
{
    if (notInBbox &&
        mapdesc->bboxTooBig(bpts, pspec[0].stride, pspec[1].stride, pspec[0].order, pspec[1].order, bb) != 1) {
        notInBbox = 0;
    }
}

void Patch::bbox()
{
    if (mapdesc->isBboxSubdividing()) mapdesc->surfbbox(bb);
}

// Only an undecided patch is tested. The verdict is stored, reused by later calls and inherited by
// parts cut afterwards.
int Patch::cullCheck()
{
    if (cullval == CULL_STRADDLES) {
        cullval = mapdesc->cullCheck(cpts, pspec[0].order, pspec[0].stride, pspec[1].order, pspec[1].stride);
    }
    return cullval;
}

void Patch::clamp()
{
    // A clampFactor of 0 turns clamping off.
    if (mapdesc->clampFactor != 0.0f) {
        pspec[0].clamp(mapdesc->clampFactor);
        pspec[1].clamp(mapdesc->clampFactor);
    }
}

// Chooses the steps by the sampling mode, then flags the directions that need a cut.
// Patchlist::getstepsize clamps only afterwards, because clamping raises short steps and could
// hide them from the comparison with minstepsize.
void Patch::getstepsize()
{
    pspec[0].minstepsize = pspec[1].minstepsize = 0;
    pspec[0].needsSubdivision = pspec[1].needsSubdivision = 0;
    const double w0 = pspec[0].range[2], w1 = pspec[1].range[2];

    if (mapdesc->isConstantSampling()) {
        // Here the rates count steps per patch, however wide it is.
        pspec[0].getstepsize(mapdesc->maxSRate);
        pspec[1].getstepsize(mapdesc->maxTRate);
    } else if (mapdesc->isDomainSampling()) {
        // Here the rates count steps per parameter unit: rate 10 over a width of 0.5 gives 5 steps
        // of 0.1.
        pspec[0].getstepsize(f(mapdesc->maxSRate * w0));
        pspec[1].getstepsize(f(mapdesc->maxTRate * w1));
    } else if (!needsSampling) {
        pspec[0].singleStep();
        pspec[1].singleStep();
    } else {
        // One buffer per thread, kept off the stack and overwritten by the next projection.
        static thread_local REAL tmp[ORDER_LIMIT][ORDER_LIMIT][COORD_LIMIT];
        const int trstride = ORDER_LIMIT * COORD_LIMIT, tcstride = COORD_LIMIT;
        if (!mapdesc->project(spts, pspec[0].stride, pspec[1].stride, &tmp[0][0][0], trstride, tcstride, pspec[0].order,
                              pspec[1].order)) {
            // Without projected points there is nothing to measure, so the fixed rates serve as in
            // constant sampling.
            pspec[0].getstepsize(mapdesc->maxSRate);
            pspec[1].getstepsize(mapdesc->maxTRate);
        } else {
            const double tol = mapdesc->getTolerance();
            const REAL *p = &tmp[0][0][0];
            int o0 = pspec[0].order, o1 = pspec[1].order;
            // Shortest step that keeps within the maximum rate: width 1 and rate 50 give 0.02. A
            // rate of 0 sets no lower limit.
            pspec[0].minstepsize = mapdesc->maxSRate > 0.0f ? f(w0 / mapdesc->maxSRate) : 0.0f;
            pspec[1].minstepsize = mapdesc->maxTRate > 0.0f ? f(w1 / mapdesc->maxTRate) : 0.0f;
            REAL method = mapdesc->getSamplingMethod();
            if (method == SAMPLING_PARAMETRIC) {
                REAL ssv[2], ttv[2];
                // Second-order partials: twice in s, once in each, twice in t. ssv and ttv take
                // one value for each of the two sides, used for the side steps.
                double ss = mapdesc->calcPartialVelocity(ssv, p, trstride, tcstride, o0, o1, 2, 0, f(w0), f(w1), 0);
                double st =
                    mapdesc->calcPartialVelocity(nullptr, p, trstride, tcstride, o0, o1, 1, 1, f(w0), f(w1), -1);
                double tt = mapdesc->calcPartialVelocity(ttv, p, trstride, tcstride, o0, o1, 0, 2, f(w0), f(w1), 1);
                auto sSides = [&] {
                    for (int k = 0; k < 2; k++) {
                        // The computed step is shorter than the width just when ssv[k] exceeds 2 *
                        // tol / (w0 * w0), and testing this first keeps a zero out of the
                        // division. With tol 0.5 and width 1, ssv 4 gives 0.5 and ssv 0.25 gives
                        // the whole width.
                        pspec[0].sidestep[k] =
                            ssv[k] > 2.0 * tol / (w0 * w0) ? f(std::sqrt(2.0 * tol / ssv[k])) : f(w0);
                    }
                };
                auto tSides = [&] {
                    for (int k = 0; k < 2; k++) {
                        pspec[1].sidestep[k] =
                            ttv[k] > 2.0 * tol / (w1 * w1) ? f(std::sqrt(2.0 * tol / ttv[k])) : f(w1);
                    }
                };
                if (ss != 0.0 && tt != 0.0) {
                    double a = std::sqrt(ss), b = std::sqrt(tt);
                    // Each step shrinks with its own second-order term and with the mixed term st.
                    // With tol 0.5, ss 8 and st 0, ds is sqrt(2 / 8) = 0.5. The results are capped
                    // at the patch width.
                    double ds = std::sqrt(4.0 * tol * a / (ss * a + st * b));
                    double dt = std::sqrt(4.0 * tol * b / (tt * b + st * a));
                    pspec[0].stepsize = ds < w0 ? f(ds) : f(w0);
                    pspec[1].stepsize = dt < w1 ? f(dt) : f(w1);
                    sSides();
                    tSides();
                } else if (ss != 0.0) {
                    // With tt zero, t takes a single step and ds is the positive root of ss * ds *
                    // ds + 2 * x * ds = 8 * tol. For tol 1, ss 2 and x 3 this is (5 - 3) / 2 = 1.
                    double x = w1 * st;
                    double ds = (std::sqrt(x * x + 8.0 * tol * ss) - x) / ss;
                    pspec[0].stepsize = ds < w0 ? f(ds) : f(w0);
                    sSides();
                    pspec[1].singleStep();
                } else if (tt != 0.0) {
                    // The same root with the two directions exchanged.
                    double x = w0 * st;
                    double dt = (std::sqrt(x * x + 8.0 * tol * tt) - x) / tt;
                    pspec[0].singleStep();
                    pspec[1].stepsize = dt < w1 ? f(dt) : f(w1);
                    tSides();
                } else {
                    // Only the mixed term is left. Single steps do while st times the patch area
                    // is below 4 * tol, which for a positive tolerance also catches st 0 before
                    // the division.
                    if (4.0 * tol > st * w0 * w1) {
                        pspec[0].singleStep();
                        pspec[1].singleStep();
                    } else {
                        double area = 4.0 * tol / st;
                        // Shapes the allowed cell like the patch: tol 0.25, st 4, w0 4 and w1 1
                        // give area 0.25 and steps 1 and 0.25, four each way.
                        double ds = std::sqrt(area * w0 / w1);
                        double dt = std::sqrt(area * w1 / w0);
                        pspec[0].stepsize = ds < w0 ? f(ds) : f(w0);
                        pspec[1].stepsize = dt < w1 ? f(dt) : f(w1);
                        pspec[0].sidestep[0] = pspec[0].sidestep[1] = f(w0);
                        pspec[1].sidestep[0] = pspec[1].sidestep[1] = f(w1);
                    }
                }
            } else if (method == SAMPLING_PATH || method == SAMPLING_AREA) {
                REAL msv[2], mtv[2];
                // First-order partials, again with one value per side, so the steps now limit
                // projected lengths instead of deviation.
                double ms = mapdesc->calcPartialVelocity(msv, p, trstride, tcstride, o0, o1, 1, 0, f(w0), f(w1), 0);
                double mt = mapdesc->calcPartialVelocity(mtv, p, trstride, tcstride, o0, o1, 0, 1, f(w0), f(w1), 1);
                double t = tol;
                bool area = method == SAMPLING_AREA;
                // With this factor the uncapped ds * dt comes to 2 * tol * tol / (ms * mt).
                if (area) t = tol * 1.4142135623730951;
                auto sSides = [&] {
                    for (int k = 0; k < 2; k++) {
                        // A side is divided only if its length bound msv[k] * w0 exceeds t; a zero
                        // msv[k] thus never reaches the division.
                        pspec[0].sidestep[k] = msv[k] * w0 > t ? f(t / msv[k]) : f(w0);
                    }
                };
                auto tSides = [&] {
                    for (int k = 0; k < 2; k++) {
                        pspec[1].sidestep[k] = mtv[k] * w1 > t ? f(t / mtv[k]) : f(w1);
                    }
                };
                if (area) {
                    // A patch that does not move in one direction covers no area, and the division
                    // below needs both values nonzero.
                    if (ms == 0.0 || mt == 0.0) {
                        pspec[0].singleStep();
                        pspec[1].singleStep();
                    } else {
                        double d = 1.0 / (ms * mt);
                        double ds = t * std::sqrt(d * w0 / w1);
                        double dt = t * std::sqrt(d * w1 / w0);
                        pspec[0].stepsize = ds < w0 ? f(ds) : f(w0);
                        pspec[1].stepsize = dt < w1 ? f(dt) : f(w1);
                        sSides();
                        tSides();
                    }
                } else if (ms != 0.0 && mt != 0.0) {
                    // Makes ds * ms equal to dt * mt, so both cell edges get the same length
                    // bound: t 25, ms 3 and mt 4 give steps 4 and 3, with 12 for each edge and 24
                    // for both together.
                    double d = t / (ms * ms + mt * mt);
                    double ds = mt * d, dt = ms * d;
                    pspec[0].stepsize = ds < w0 ? f(ds) : f(w0);
                    pspec[1].stepsize = dt < w1 ? f(dt) : f(w1);
                    sSides();
                    tSides();
                } else if (ms != 0.0) {
                    pspec[0].stepsize = t < ms * w0 ? f(t / ms) : f(w0);
                    sSides();
                    pspec[1].singleStep();
                } else if (mt != 0.0) {
                    pspec[0].singleStep();
                    pspec[1].stepsize = t < mt * w1 ? f(t / mt) : f(w1);
                    tSides();
                } else {
                    pspec[0].singleStep();
                    pspec[1].singleStep();
                }
            } else {
                // Other sampling methods get single steps.
                pspec[0].singleStep();
                pspec[1].singleStep();
            }
        }
    }

    if (mapdesc->minSavings != 0.0f) {
        // Estimates the cells saved by stepping at the average side step instead of the interior
        // step: on a unit square, steps of 0.1 and side steps of 0.2 give 100 - 25 = 75. A
        // minSavings of 0 turns the test off.
        double savings = (1.0 / (static_cast<double>(pspec[0].stepsize) * pspec[1].stepsize) -
                          (2.0 / (static_cast<double>(pspec[0].sidestep[0]) + pspec[0].sidestep[1])) *
                              (2.0 / (static_cast<double>(pspec[1].sidestep[0]) + pspec[1].sidestep[1]))) *
                         (w0 * w1);
        if (savings > mapdesc->minSavings) {
            pspec[0].needsSubdivision = pspec[1].needsSubdivision = 1;
        }
    }
    // A step below the minimum means more steps than the rate allows, so the patch must be cut in
    // that direction.
    if (pspec[0].stepsize < pspec[0].minstepsize) pspec[0].needsSubdivision = 1;
    if (pspec[1].stepsize < pspec[1].minstepsize) pspec[1].needsSubdivision = 1;
    // A patch that needs no cut drops sampling: a later call gives it single steps, and parts cut
    // from it carry no sampling points.
    needsSampling = needsSampling && (pspec[0].needsSubdivision || pspec[1].needsSubdivision);
}

// Each patch is put in front, so the list runs in reverse quilt order. The list owns its patches.
Patchlist::Patchlist(Quilt *quilts, REAL *pta, REAL *ptb)
{
    for (Quilt *q = quilts; q; q = q->next) {
        patch = new Patch(q, pta, ptb, patch);
    }
    for (int d = 0; d < 2; d++) {
        pspec[d].range[0] = pta[d];
        pspec[d].range[1] = ptb[d];
        pspec[d].range[2] = f(static_cast<double>(ptb[d]) - pta[d]);
    }
}

// Cuts each patch at the same value, so the patches of either list go on sharing one range.
Patchlist::Patchlist(Patchlist &upper, int param, REAL value)
{
    for (Patch *p = upper.patch; p; p = p->next) {
        patch = new Patch(*p, param, value, patch);
    }
    pspec[0] = upper.pspec[0];
    pspec[1] = upper.pspec[1];
    pspec[param].range[0] = upper.pspec[param].range[0];
    pspec[param].range[1] = value;
    pspec[param].range[2] = f(static_cast<double>(value) - upper.pspec[param].range[0]);
    upper.pspec[param].range[0] = value;
    upper.pspec[param].range[2] = f(static_cast<double>(upper.pspec[param].range[1]) - value);
}

Patchlist::~Patchlist()
{
    while (patch) {
        Patch *n = patch->next;
        delete patch;
        patch = n;
    }
}

// One patch outside rejects the whole list. Otherwise the answer is CULL_STRADDLES even when each
// patch is inside, so only the outside result is conclusive.
int Patchlist::cullCheck()
{
    for (Patch *p = patch; p; p = p->next) {
        if (p->cullCheck() == CULL_OUTSIDE) return CULL_OUTSIDE;
    }
    return CULL_STRADDLES;
}

// Starts from the full range and takes the smallest step in each direction and on each side, so
// that one grid is fine enough for all patches.
void Patchlist::getstepsize()
{
    for (int d = 0; d < 2; d++) {
        pspec[d].stepsize = pspec[d].range[2];
        pspec[d].sidestep[0] = pspec[d].range[2];
        pspec[d].sidestep[1] = pspec[d].range[2];
    }
    for (Patch *p = patch; p; p = p->next) {
        p->getstepsize();
        p->clamp();
        for (int d = 0; d < 2; d++) {
            if (p->pspec[d].stepsize < pspec[d].stepsize) pspec[d].stepsize = p->pspec[d].stepsize;
            if (p->pspec[d].sidestep[0] < pspec[d].sidestep[0]) pspec[d].sidestep[0] = p->pspec[d].sidestep[0];
            if (p->pspec[d].sidestep[1] < pspec[d].sidestep[1]) pspec[d].sidestep[1] = p->pspec[d].sidestep[1];
        }
    }
}

void Patchlist::bbox()
{
    for (Patch *p = patch; p; p = p->next) p->bbox();
}

// Collected afresh on each call, since a cut can clear the flags of the patches.
int Patchlist::needsNonSamplingSubdivision()
{
    notInBbox = 0;
    for (Patch *p = patch; p; p = p->next) notInBbox |= p->needsNonSamplingSubdivision();
    return notInBbox;
}

// Valid only after getstepsize, which sets the flags gathered here. They stay separate by
// direction, so it remains visible which one needs the cut.
int Patchlist::needsSamplingSubdivision()
{
    pspec[0].needsSubdivision = pspec[1].needsSubdivision = 0;
    for (Patch *p = patch; p; p = p->next) {
        pspec[0].needsSubdivision |= p->pspec[0].needsSubdivision;
        pspec[1].needsSubdivision |= p->pspec[1].needsSubdivision;
    }
    return pspec[0].needsSubdivision || pspec[1].needsSubdivision;
}

// Curve counterpart of building a patch from a quilt; the points lie in arrays inside the object,
// so nothing has to be freed.
Curve::Curve(Quilt *q, REAL pta, REAL ptb, Curve *n)
    : next(n), mapdesc(q->mapdesc), stride(MAXCOORDS), order(q->qspec[0].order)
{
    cullval = mapdesc->isCulling() ? CULL_STRADDLES : CULL_INSIDE;
    needsSampling = mapdesc->isRangeSampling();
    std::memset(cpts, 0, sizeof cpts);
    std::memset(spts, 0, sizeof spts);
    REAL a[1] = {pta}, b[1] = {ptb};
    q->select(a, b);
    REAL *ps = q->pieceStart();
    if (needsSampling) mapdesc->xformSampling(ps, order, q->qspec[0].stride, spts, stride);
    if (cullval == CULL_STRADDLES) mapdesc->xformCulling(ps, order, q->qspec[0].stride, cpts, stride);
    int idx = q->qspec[0].index < 0 ? 0 : q->qspec[0].index;
    range[0] = q->qspec[0].breakpoints[idx];
    range[1] = q->qspec[0].breakpoints[idx + 1];
    range[2] = f(static_cast<double>(range[1]) - range[0]);
    REAL tmp[ORDER_LIMIT * COORD_LIMIT];
    // The first pass removes what lies below pta, the second what lies above ptb. subdivide leaves
    // the upper part in place and the lower one in tmp, so only the second pass copies back. The
    // range is updated in between because the second fraction depends on it.
    for (int k = 0; k < 2; k++) {
        REAL value = k == 0 ? pta : ptb;
        if (range[k] == value) continue;
        REAL d = f((static_cast<double>(value) - range[0]) / range[2]);
        if (needsSampling) {
            mapdesc->subdivide(spts, tmp, d, stride, order);
            if (k == 1) std::memcpy(spts, tmp, sizeof tmp);
        }
        if (cullval == CULL_STRADDLES) {
            mapdesc->subdivide(cpts, tmp, d, stride, order);
            if (k == 1) std::memcpy(cpts, tmp, sizeof tmp);
        }
        range[k] = value;
        range[2] = f(static_cast<double>(range[1]) - range[0]);
    }
}

// Takes the part below value and leaves the rest in upper, whose range may change only after the
// fraction and both subdivisions are done.
Curve::Curve(Curve &upper, REAL value, Curve *n)
    : next(n), mapdesc(upper.mapdesc), stride(upper.stride), order(upper.order), cullval(upper.cullval),
      needsSampling(upper.needsSampling)
{
    std::memset(cpts, 0, sizeof cpts);
    std::memset(spts, 0, sizeof spts);
    REAL d = f((static_cast<double>(value) - upper.range[0]) / upper.range[2]);
    if (needsSampling) mapdesc->subdivide(upper.spts, spts, d, stride, order);
    if (cullval == CULL_STRADDLES) mapdesc->subdivide(upper.cpts, cpts, d, stride, order);
    range[0] = upper.range[0];
    range[1] = value;
    range[2] = f(static_cast<double>(value) - upper.range[0]);
    upper.range[0] = value;
    upper.range[2] = f(static_cast<double>(upper.range[1]) - value);
}

// A max below 1 gives one step over the whole range. Step and minimum are equal, so clamp does not
// act.
void Curve::setstepsize(REAL max)
{
    stepsize = (max >= 1.0f) ? f(static_cast<double>(range[2]) / max) : range[2];
    minstepsize = stepsize;
}

void Curve::getstepsize()
{
    minstepsize = 0;
    REAL method = mapdesc->getSamplingMethod();
    if (mapdesc->isConstantSampling()) {
        setstepsize(mapdesc->maxRate);
    } else if (mapdesc->isDomainSampling()) {
        setstepsize(f(static_cast<double>(mapdesc->maxRate) * range[2]));
    } else if (needsSampling && (method == SAMPLING_PARAMETRIC || method == SAMPLING_PATH)) {
        REAL tmp[ORDER_LIMIT][COORD_LIMIT];
        if (!mapdesc->project(spts, stride, &tmp[0][0], COORD_LIMIT, order)) {
            // Falls back to the fixed rate when the points cannot be projected.
            setstepsize(mapdesc->maxRate);
        } else {
            double t = mapdesc->getTolerance();
            if (method == SAMPLING_PARAMETRIC) {
                double v = mapdesc->calcPartialVelocity(&tmp[0][0], COORD_LIMIT, order, 2, range[2]);
                // A chord over a step h strays by at most v * h * h / 8, and solving for h gives
                // this step: t 0.5 and v 16 give 0.5. The result can exceed the range;
                // Curvelist::getstepsize caps it.
                stepsize = v > 0.0 ? f(std::sqrt(8.0 * t / v)) : range[2];
            } else {
                double v = mapdesc->calcPartialVelocity(&tmp[0][0], COORD_LIMIT, order, 1, range[2]);
                // With v as the speed bound, a step of t / v covers a length of at most t; a v of
                // 0 needs only one step.
                stepsize = v > 0.0 ? f(t / v) : range[2];
            }
            minstepsize = mapdesc->maxRate > 0.0f ? f(static_cast<double>(range[2]) / mapdesc->maxRate) : 0.0f;
        }
    } else {
        setstepsize(mapdesc->maxRate);
    }
}

void Curve::clamp()
{
    if (mapdesc->clampFactor != 0.0f && stepsize < minstepsize) {
        stepsize = f(static_cast<double>(mapdesc->clampFactor) * minstepsize);
    }
}

// Tests only while undecided and keeps the verdict, as Patch::cullCheck does.
int Curve::cullCheck()
{
    if (cullval == CULL_STRADDLES) cullval = mapdesc->cullCheck(cpts, order, stride);
    return cullval;
}

Curvelist::Curvelist(Quilt *quilts, REAL pta, REAL ptb)
{
    for (Quilt *q = quilts; q; q = q->next) curve = new Curve(q, pta, ptb, curve);
    range[0] = pta;
    range[1] = ptb;
    range[2] = f(static_cast<double>(ptb) - pta);
}

// Cuts each curve at value; the new curves form this list, in reverse order of upper's.
Curvelist::Curvelist(Curvelist &upper, REAL value)
{
    for (Curve *c = upper.curve; c; c = c->next) curve = new Curve(*c, value, curve);
    range[0] = upper.range[0];
    range[1] = value;
    range[2] = f(static_cast<double>(value) - upper.range[0]);
    upper.range[0] = value;
    upper.range[2] = f(static_cast<double>(upper.range[1]) - value);
}

Curvelist::~Curvelist()
{
    while (curve) {
        // next has to be read before the curve is deleted.
        Curve *n = curve->next;
        delete curve;
        curve = n;
    }
}

// One curve outside rejects the list; a list wholly inside still reports CULL_STRADDLES.
int Curvelist::cullCheck()
{
    for (Curve *c = curve; c; c = c->next) {
        if (c->cullCheck() == CULL_OUTSIDE) return CULL_OUTSIDE;
    }
    return CULL_STRADDLES;
}

void Curvelist::getstepsize()
{
    // Starting from the full range caps the step of each curve.
    stepsize = range[2];
    Curve *c;
    for (c = curve; c; c = c->next) {
        c->getstepsize();
        c->clamp();
        if (c->stepsize < stepsize) stepsize = c->stepsize;
        // Stops at the first curve that needs a cut, so the later ones stay unmeasured and
        // stepsize is only the minimum so far.
        if (c->needsSamplingSubdivision()) break;
    }
    // c is null only if the loop ran to the end, with no curve asking for a cut.
    needsSubdivision = c ? 1 : 0;
}

} // namespace krvnurbs
