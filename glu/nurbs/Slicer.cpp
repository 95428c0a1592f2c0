/*
 * Cuts one trim loop into bands between grid rows and has each band tiled, meshed or outlined.
 * slice() settles the grid spacing, builds columns and rows, then walks the loop down from its top
 * vertex, forwards for the left side and backwards for the right. For each band the old bottom row
 * becomes the top, both sides advance to the new row, and the columns between them are found.
 * These results live in the shared TrimRegion, so they must be complete before a band is drawn.
 */
#include "Slicer.h"

#include <cmath>

#include "ArcTessellator.h"
#include "Backend.h"

namespace krvnurbs {

// At plast the walk moves to the next arc without delivering the vertex there, because adjoining
// arcs both hold their shared end. An arc of 4 points gives indices 0, 1 and 2; the next arc's
// index 0 supplies the join.
TrimVertex *Jarcloc::getnextpt()
{
    if (p == plast) {
        arc = arc->next;
        p = 0;
        plast = arc->pwlArc->npts - 1;
    }
    return &arc->pwlArc->pts[p++];
}

TrimVertex *Jarcloc::getprevpt()
{
    if (p == plast) {
        arc = arc->prev;
        p = arc->pwlArc->npts - 1;
        plast = 0;
    }
    return &arc->pwlArc->pts[p--];
}

// Loses the old contents when it reallocates, unlike append(), so call it only while they are not
// needed.
void Trimline::grow(long npts)
{
    if (size < npts) {
        size = 2 * npts;
        delete[] pts;
        pts = new TrimVertex *[static_cast<size_t>(size)];
    }
}

void Trimline::append(TrimVertex *v)
{
    if (numverts == size) {
        // Keep what is there when a side has more vertices than expected.
        long nsize = size ? 2 * size : 4;
        TrimVertex **np = new TrimVertex *[static_cast<size_t>(nsize)];
        for (long k = 0; k < numverts; k++) np[k] = pts[k];
        delete[] pts;
        pts = np;
        size = nsize;
    }
    pts[numverts++] = v;
}

void Trimline::init(TrimVertex *v)
{
    reset();
    grow(1);
    append(v);
}

void Trimline::init(long npts, Arc *jarc, long last)
{
    jarcl.init(jarc, 0, static_cast<int>(last));
    grow(npts + 2);
    walkLimit = npts + 2;
}

void Trimline::step()
{
    if (++walked > walkLimit) throw NurbsAbandon{28};
}

void Trimline::getNextPt()
{
    *binterp = *jarcl.getnextpt();
}

void Trimline::getPrevPt()
{
    *binterp = *jarcl.getprevpt();
}

// Finds where edge a-b meets t = vval and writes the point to c. Returns 1 for a new point, whose
// curveId the caller must set; an end already on the line, or a for a level edge, is copied with
// its curveId and gives 0. With a = (0, 4), b = (2, 0) and vval = 1, r is 0.75 and c becomes (1.5,
// 1).
int Trimline::interpvert(TrimVertex *a, TrimVertex *b, TrimVertex *c, REAL vval)
{
    REAL denom = a->param[1] - b->param[1];
    if (denom != 0.0f) {
        if (vval == a->param[1]) {
            c->param[0] = a->param[0];
            c->param[1] = a->param[1];
            c->curveId = a->curveId;
            return 0;
        }
        if (vval == b->param[1]) {
            c->param[0] = b->param[0];
            c->param[1] = b->param[1];
            c->curveId = b->curveId;
            return 0;
        }
        REAL r = static_cast<REAL>((static_cast<double>(a->param[1]) - vval) / denom);
        c->param[0] =
            static_cast<REAL>(a->param[0] - static_cast<double>(r) * (static_cast<double>(a->param[0]) - b->param[0]));
        c->param[1] = vval;
        return 1;
    }
    c->param[0] = a->param[0];
    c->param[1] = a->param[1];
    c->curveId = a->curveId;
    return 0;
}

// Gathers the left side from the previous crossing down to the row at vval. Vertices on the row
// still belong to this band; the first one below it ends the walk, so there must be one.
void Trimline::getNextPts(REAL vval, Backend &backend)
{
    startBand();
    TrimVertex *p;
    for (p = jarcl.getnextpt(); p->param[1] >= vval; p = jarcl.getnextpt()) {
        step();
        append(p);
    }
    // A result of 0 means the last gathered vertex already lies on the row. It is not appended
    // twice, but binterp now holds its copy as the start of the next band.
    if (interpvert(pts[numverts - 1], p, binterp, vval)) {
        binterp->curveId = p->curveId;
        // The three points are almost in line; the sliver covers what rounding may open between
        // the whole edge and its two halves.
        backend.triangle(p, binterp, pts[numverts - 1]);
        append(binterp);
    }
    jarcl.p--; // deliver p again for the next band
}

void Trimline::getPrevPts(REAL vval, Backend &backend)
{
    startBand();
    TrimVertex *q;
    for (q = jarcl.getprevpt(); q->param[1] >= vval; q = jarcl.getprevpt()) {
        step();
        append(q);
    }
    // The arguments are in loop order here too, as q precedes the gathered vertex, so an edge is
    // interpolated alike on either side.
    if (interpvert(q, pts[numverts - 1], binterp, vval)) {
        binterp->curveId = q->curveId;
        backend.triangle(pts[numverts - 1], binterp, q);
        append(binterp);
    }
    jarcl.p++;
}

// Used for the last band: runs to the bottom vertex, recognised by address. This works because
// getnextpt() delivers index 0 of each arc it enters.
void Trimline::getNextPts(Arc *botarc)
{
    startBand();
    TrimVertex *lastpt2 = botarc->pwlArc->pts;
    TrimVertex *p = jarcl.getnextpt();
    for (append(p); p != lastpt2; append(p)) {
        step();
        p = jarcl.getnextpt();
    }
}

void Trimline::getPrevPts(Arc *botarc)
{
    startBand();
    TrimVertex *lastpt1 = &botarc->prev->pwlArc->pts[botarc->prev->pwlArc->npts - 1];
    TrimVertex *q = jarcl.getprevpt();
    for (append(q); q != lastpt1; append(q)) {
        step();
        q = jarcl.getprevpt();
    }
}

// Each band starts with the vertex where the side crossed the previous line.
void Trimline::startBand()
{
    walked = 0;
    reset();
    // The previous bottom crossing becomes this band's top, and the old top's storage is free for
    // the next crossing.
    swap();
    append(tinterp);
}

// Both sides take the top vertex as their first crossing; the right one reads it from the end of
// the previous arc.
void TrimRegion::init(long npts, Arc *extrema)
{
    left.init(npts, extrema, extrema->pwlArc->npts - 1);
    left.getNextPt();
    right.init(npts, extrema, 0);
    right.getPrevPt();
}

void TrimRegion::init(REAL vval)
{
    bot.vval = vval;
}

void TrimRegion::getPts(Arc *extrema)
{
    left.getNextPts(extrema);
    right.getPrevPts(extrema);
}

void TrimRegion::getPts(Backend &backend)
{
    left.getNextPts(bot.vval, backend);
    right.getPrevPts(bot.vval, backend);
}

void TrimRegion::getGridExtent()
{
    getGridExtent(left.last(), right.last());
}

// Picks the columns between l and r; ustart > uend means there are none. With columns at -0.5,
// 0.5, 1.5 and 2.5, l at 1.2 gives index 1, moved on to 2 because column 1 is not right of l, and
// r at 3 gives 3, kept because 2.5 lies left of it.
void TrimRegion::getGridExtent(TrimVertex *l, TrimVertex *r)
{
    long n = uarray.ulines;
    const std::vector<REAL> &u = uarray.uarray;
    auto clampIndex = [n](double x) -> long {
        if (!(x > 0.0)) return 0;
        if (x >= static_cast<double>(n - 1)) return n - 1;
        return static_cast<long>(x);
    };
    bot.ustart = clampIndex((static_cast<double>(l->param[0]) - u[0]) * oneOverDu);
    if (l->param[0] >= u[static_cast<size_t>(bot.ustart)]) bot.ustart++;
    bot.uend = clampIndex((static_cast<double>(r->param[0]) - u[0]) * oneOverDu);
    if (u[static_cast<size_t>(bot.uend)] >= r->param[0]) bot.uend--;
}

// Tests whether a rectangle fits between the sides, judged by their end vertices alone. Moves the
// cursors of both sides.
int TrimRegion::canTile()
{
    TrimVertex *lf = left.first();
    TrimVertex *ll = left.last();
    TrimVertex *l = (ll->param[0] > lf->param[0]) ? ll : lf;
    TrimVertex *rf = right.first();
    TrimVertex *rl = right.last();
    TrimVertex *r = (rl->param[0] < rf->param[0]) ? rl : rf;
    return l->param[0] <= r->param[0];
}

// Columns begin half a step left of lo. With lo at 0, delta 1 and a stepCount() of 3 there are 5
// columns, from -0.5 to 3.5.
long Uarray::init(REAL delta, Arc *lo, Arc *hi)
{
    double extent = static_cast<double>(hi->tail()[0]) - lo->tail()[0];
    ulines = stepCount(extent, delta) + 2;
    uarray.resize(static_cast<size_t>(ulines));
    uarray[0] = static_cast<REAL>(lo->tail()[0] - delta / 2.0);
    for (long i = 1; i != ulines; i++) {
        uarray[static_cast<size_t>(i)] = static_cast<REAL>(uarray[0] + static_cast<double>(i) * delta);
    }
    return ulines;
}

static long sgn(REAL x)
{
    return x < 0.0f ? -1 : (x > 0.0f ? 1 : 0);
}

void Varray::update(Arc *arc, long dir[2], REAL val)
{
    long ds = sgn(arc->tail()[0] - arc->prev->tail()[0]);
    long dt = sgn(arc->tail()[1] - arc->prev->tail()[1]);
    if (dir[0] != ds || dir[1] != dt) {
        dir[0] = ds;
        dir[1] = dt;
        append(val);
    }
}

// Collects t values where a side changes direction, then fills the stretches between them with
// rows. With vval = {4, 1, 0}, delta 1 and a stepCount() of 3 for the first stretch, varray
// becomes {4, 3, 2, 1, 0}, voffset {0, 3, 4}, and the result is 4, the index of the last row.
long Varray::init(REAL delta, Arc *toparc, Arc *botarc)
{
    Arc *left = toparc->next;
    Arc *right = toparc;
    long ldir[2], rdir[2];
    ldir[0] = sgn(left->tail()[0] - left->prev->tail()[0]);
    ldir[1] = sgn(left->tail()[1] - left->prev->tail()[1]);
    rdir[0] = sgn(right->tail()[0] - right->prev->tail()[0]);
    rdir[1] = sgn(right->tail()[1] - right->prev->tail()[1]);

    vval.assign(1, toparc->tail()[1]);
    numquads = 0;

    long arcs = 0;
    Arc *a = toparc;
    do {
        arcs++;
        a = a->next;
    } while (a != toparc);
    // Each step moves one chain by one arc: a closed loop is done within
    // twice its arc count.
    for (long guard = 2 * arcs + 2; guard > 0; guard--) {
        // Compares the lower ends of the two current edges and advances the side whose end is
        // higher, so that breaks are met from top to bottom.
        long c = sgn(left->tail()[1] - right->prev->tail()[1]);
        if (c == 1) {
            left = left->next;
            update(left, ldir, left->prev->tail()[1]);
        } else if (c == -1) {
            right = right->prev;
            update(right, rdir, right->tail()[1]);
        } else {
            if (left->tail()[1] == botarc->tail()[1]) break;
            left = left->next;
        }
    }
    append(botarc->tail()[1]);

    voffset.assign(static_cast<size_t>(numquads + 1), 0);
    varray.clear();
    long index = 0;
    for (long q = 0; q < numquads; q++) {
        voffset[static_cast<size_t>(q)] = index;
        REAL v0 = vval[static_cast<size_t>(q)];
        varray.push_back(v0);
        index++;
        double dist = static_cast<double>(v0) - vval[static_cast<size_t>(q + 1)];
        if (dist > delta) {
            long steps = stepCount(dist, delta);
            REAL deltav = static_cast<REAL>(-dist / steps);
            for (long j = 1; j < steps; j++) {
                varray.push_back(static_cast<REAL>(v0 + static_cast<double>(j) * deltav));
                index++;
            }
        }
    }
    voffset[static_cast<size_t>(numquads)] = index;
    varray.push_back(vval[static_cast<size_t>(numquads)]);
    return index;
}

// Splits the band's outline into an upper and a lower chain, both running from the leftmost end
// vertex to the rightmost. On each flank the whole side goes to one chain and the other gets a
// one-vertex line with the shared extreme vertex. A left side going from s = 1 at the top to s = 2
// at the bottom belongs to the lower chain.
void Hull::init()
{
    TrimVertex *lfirst = left.first();
    TrimVertex *llast = left.last();
    if (lfirst->param[0] <= llast->param[0]) {
        fakeleft.init(left.first());
        upper.left = &fakeleft;
        lower.left = &left;
    } else {
        fakeleft.init(left.last());
        lower.left = &fakeleft;
        upper.left = &left;
    }
    upper.left->last();
    lower.left->first();

    if (top.ustart <= top.uend) {
        upper.line = &top;
        upper.index = top.ustart;
    } else {
        upper.line = nullptr;
    }
    if (bot.ustart <= bot.uend) {
        lower.line = &bot;
        lower.index = bot.ustart;
    } else {
        lower.line = nullptr;
    }

    TrimVertex *rfirst = right.first();
    TrimVertex *rlast = right.last();
    if (rfirst->param[0] <= rlast->param[0]) {
        fakeright.init(right.last());
        lower.right = &fakeright;
        upper.right = &right;
    } else {
        fakeright.init(right.first());
        upper.right = &fakeright;
        lower.right = &right;
    }
    upper.right->first();
    lower.right->last();
}

// Delivers the left line, the grid row and the right line in turn, then nullptr. Used-up parts are
// set to null, so Hull::init() must run before another pass.
GridTrimVertex *Hull::nextupper(GridTrimVertex *gv)
{
    if (upper.left) {
        TrimVertex *tv = upper.left->prev();
        if (tv) {
            gv->set(tv);
            return gv;
        }
        upper.left = nullptr;
    }
    if (upper.line) {
        gv->set(uarray.uarray[static_cast<size_t>(upper.index)], upper.line->vval);
        gv->set(upper.index, upper.line->vindex);
        if (upper.index++ == upper.line->uend) upper.line = nullptr;
        return gv;
    }
    if (upper.right) {
        TrimVertex *tv = upper.right->next();
        if (tv) {
            gv->set(tv);
            return gv;
        }
        upper.right = nullptr;
    }
    return nullptr;
}

GridTrimVertex *Hull::nextlower(GridTrimVertex *gv)
{
    if (lower.left) {
        TrimVertex *tv = lower.left->next();
        if (tv) {
            gv->set(tv);
            return gv;
        }
        lower.left = nullptr;
    }
    if (lower.line) {
        gv->set(uarray.uarray[static_cast<size_t>(lower.index)], lower.line->vval);
        gv->set(lower.index, lower.line->vindex);
        if (lower.index++ == lower.line->uend) lower.line = nullptr;
        return gv;
    }
    if (lower.right) {
        TrimVertex *tv = lower.right->prev();
        if (tv) {
            gv->set(tv);
            return gv;
        }
        lower.right = nullptr;
    }
    return nullptr;
}

Slicer::Slicer(Backend &b) : CoveAndTiler(b), Mesher(b), backend(b) {}

void Slicer::setstriptessellation(REAL x, REAL y)
{
    du = x;
    dv = y;
    setDu(du);
}

void Slicer::slice(Arc *loop)
{
    loop->markverts();
    Arc *extrema[4];
    loop->getextrema(extrema);
    unsigned int npts = static_cast<unsigned int>(loop->numpts());

    // Grid spacing that the region can hold: never below its extent over
    // the step cap, never zero, negative or not finite.
    REAL sdu = du, sdv = dv;
    double sExtent = static_cast<double>(extrema[3]->tail()[0]) - extrema[1]->tail()[0];
    double tExtent = static_cast<double>(extrema[0]->tail()[1]) - extrema[2]->tail()[1];
    if (!(sdu > 0.0f) || !std::isfinite(sdu) || sExtent / sdu > MAXSTEPS) {
        sdu = static_cast<REAL>(sExtent > 0.0 ? sExtent / (MAXSTEPS - 4) : 1.0);
    }
    if (!(sdv > 0.0f) || !std::isfinite(sdv) || tExtent / sdv > MAXSTEPS) {
        sdv = static_cast<REAL>(tExtent > 0.0 ? tExtent / (MAXSTEPS - 4) : 1.0);
    }
    // getGridExtent() relies on this step, so it has to match the spacing given to uarray.init().
    setDu(sdu);

    TrimRegion::init(npts, extrema[0]);
    Mesher::init(npts);
    long ulines = uarray.init(sdu, extrema[1], extrema[3]);
    Varray varray;
    long lastRow = varray.init(sdv, extrema[0], extrema[2]);
    TrimRegion::init(varray.varray[0]);
    // The top vertex as both sides gives an empty column range, which becomes the top row of the
    // first band.
    getGridExtent(&extrema[0]->pwlArc->pts[0], &extrema[0]->pwlArc->pts[0]);

    for (long quad = 0; quad < varray.numquads; quad++) {
        size_t q = static_cast<size_t>(quad);
        backend.surfgrid(uarray.uarray[0], uarray.uarray[static_cast<size_t>(ulines - 1)], ulines - 1, varray.vval[q],
                         varray.vval[q + 1], varray.voffset[q + 1] - varray.voffset[q]);
        for (long i = varray.voffset[q] + 1; i <= varray.voffset[q + 1]; i++) {
            top.vindex = i - 1 - varray.voffset[q];
            bot.vindex = i - varray.voffset[q];
            top.vval = bot.vval;
            bot.vval = varray.varray[static_cast<size_t>(i)];
            top.ustart = bot.ustart;
            top.uend = bot.uend;
            // A walk by value ends at the first vertex below the row, and nothing lies below the
            // bottom, so the last band walks to the bottom vertex itself.
            if (i == lastRow) {
                getPts(extrema[2]);
            } else {
                getPts(backend);
            }
            getGridExtent();
            if (isolines) {
                outline();
            } else if (canTile()) {
                coveAndTile();
            } else {
                mesh();
            }
        }
    }
}

void Slicer::outline()
{
    GridTrimVertex upper, lower;
    Hull::init();
    backend.bgnoutline();
    while (nextupper(&upper)) {
        if (upper.isGridVert()) {
            backend.linevert(upper.g);
        } else {
            backend.linevert(upper.t);
        }
    }
    backend.endoutline();
    backend.bgnoutline();
    while (nextlower(&lower)) {
        if (lower.isGridVert()) {
            backend.linevert(lower.g);
        } else {
            backend.linevert(lower.t);
        }
    }
    backend.endoutline();
}

// Sends the arc from its last vertex to its first; with fewer than 2 points nothing is drawn.
void Slicer::outline(Arc *jarc)
{
    jarc->markverts();
    if (jarc->pwlArc->npts >= 2) {
        backend.bgnoutline();
        for (int j = jarc->pwlArc->npts - 1; j >= 0; j--) {
            backend.linevert(&jarc->pwlArc->pts[j]);
        }
        backend.endoutline();
    }
}

} // namespace krvnurbs
