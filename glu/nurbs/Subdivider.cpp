/*
 * Turns the trim arcs and quilts gathered for one surface or curve into back-end calls by repeated
 * halving. Surface arcs collect in initialbin; stage after stage cuts a bin in two and hands the
 * pieces on, first at the s and t breakpoints, then until the sampling steps suffice, then where a
 * trim loop turns back on itself. The last pieces go to the slicer and their arcs return to the
 * pools. The flags isArcTypeBezier and showDegenerate are shared by all cuts, so a stage sets them
 * before cutting and puts them back afterwards. Arcs and quilts must be added before drawing
 * starts.
 */
#include "Subdivider.h"

#include <cmath>
#include <cstdlib>

#include "Backend.h"
#include "Mapdesc.h"
#include "Patch.h"
#include "Quilt.h"
#include "Renderhints.h"

namespace krvnurbs {

// Members are built in declaration order, so arctessellator receives references to two pools that
// are not constructed yet. Its constructor may keep the references but must not allocate through
// them.
Subdivider::Subdivider(Renderhints &r, Backend &b)
    : slicer(b), arctessellator(trimvertexpool, pwlarcpool), arcpool(sizeof(Arc), 1, "arcpool"),
      bezierarcpool(sizeof(BezierArc), 1, "Bezarcpool"), pwlarcpool(sizeof(PwlArc), 1, "Pwlarcpool"), renderhints(r),
      backend(b)
{
}

Subdivider::~Subdivider() = default;

// Releases all storage at once, whatever state the last surface ended in. The quilt list is left
// alone; beginQuilts empties that.
void Subdivider::clear()
{
    trimvertexpool.clear();
    arcpool.clear();
    pwlarcpool.clear();
    bezierarcpool.clear();
    // The arcs the pools held are gone: forget any the initial bin still
    // links (after an abandoned surface or one without quilts).
    initialbin.clear();
    // pjarc would otherwise point into the emptied arc pool and the next addArc would link to it.
    pjarc = nullptr;
}

// Links through the quilt's own next field, so a quilt can be in one list at a time, and the quilt
// added last becomes the head.
void Subdivider::addQuilt(Quilt *q)
{
    q->next = qlist;
    qlist = q;
}

// Adds a curved trim piece without computing any points. The null pwlArc is the sign by which
// decompose later knows it must tessellate the arc. Only the cpts pointer is stored, so the
// control points must stay valid until then.
void Subdivider::addArc(REAL *cpts, Quilt *quilt, long curveId)
{
    BezierArc *bezierArc = poolNew<BezierArc>(bezierarcpool);
    Arc *jarc = poolNew<Arc>(arcpool, side_none, curveId);
    jarc->pwlArc = nullptr;
    jarc->bezierArc = bezierArc;
    bezierArc->order = quilt->qspec[0].order;
    bezierArc->stride = quilt->qspec[0].stride;
    bezierArc->mapdesc = quilt->mapdesc;
    bezierArc->cpts = cpts;
    initialbin.addarc(jarc);
    // With pjarc null the arc starts a new loop; otherwise it joins the loop after pjarc. append
    // returns the arc just added, which becomes the next link point.
    pjarc = jarc->append(pjarc);
}

void Subdivider::addArc(int npts, TrimVertex *pts, long curveId)
{
    // A polyline of fewer than two points bounds nothing.
    if (npts < 2) return;
    Arc *jarc = poolNew<Arc>(arcpool, side_none, curveId);
    jarc->pwlArc = poolNew<PwlArc>(pwlarcpool, npts, pts);
    initialbin.addarc(jarc);
    pjarc = jarc->append(pjarc);
}

// Builds the default trim, a counterclockwise rectangle, for a surface without trim arcs. With
// from (0,0) and to (1,1) it runs (0,0), (1,0), (1,1), (0,1) and back. Each edge carries its side,
// because tessellate later picks the stepping rate by side and aborts on side_none.
void Subdivider::makeBorderTrim(const REAL *from, const REAL *to)
{
    REAL smin = from[0], smax = to[0], tmin = from[1], tmax = to[1];
    pjarc = nullptr;
    Arc *jarc = poolNew<Arc>(arcpool, side_bottom, 0L);
    arctessellator.bezier(jarc, smin, smax, tmin, tmin);
    initialbin.addarc(jarc);
    pjarc = jarc->append(pjarc);

    jarc = poolNew<Arc>(arcpool, side_right, 0L);
    arctessellator.bezier(jarc, smax, smax, tmin, tmax);
    initialbin.addarc(jarc);
    pjarc = jarc->append(pjarc);

    jarc = poolNew<Arc>(arcpool, side_top, 0L);
    arctessellator.bezier(jarc, smax, smin, tmax, tmax);
    initialbin.addarc(jarc);
    pjarc = jarc->append(pjarc);

    jarc = poolNew<Arc>(arcpool, side_left, 0L);
    arctessellator.bezier(jarc, smin, smin, tmax, tmin);
    initialbin.addarc(jarc);
    jarc->append(pjarc);
}

// Empties the bin and returns each arc with its polyline and Bezier records to the pools. The
// vertex arrays are not released one by one, since arcs cut by monotonize share a single array;
// they go with trimvertexpool.
void Subdivider::freejarcs(Bin &bin)
{
    bin.adopt();
    Arc *jarc;
    while ((jarc = bin.removearc()) != nullptr) {
        if (jarc->pwlArc) poolDelete(pwlarcpool, jarc->pwlArc);
        jarc->pwlArc = nullptr;
        if (jarc->bezierArc) poolDelete(bezierarcpool, jarc->bezierArc);
        jarc->bezierArc = nullptr;
        poolDelete(arcpool, jarc);
    }
}

// Draws the current quilts inside the collected trim loops. Each normal exit leaves initialbin
// empty, so the early returns free the arcs too. A single quilt that is wholly outside drops the
// entire surface.
void Subdivider::drawSurfaces(long surfaceId)
{
    renderhints.init();
    if (qlist == nullptr) {
        freejarcs(initialbin);
        return;
    }
    for (Quilt *q = qlist; q; q = q->next) {
        if (q->isCulled() == CULL_OUTSIDE) {
            freejarcs(initialbin);
            return;
        }
    }

    REAL from[2], to[2];
    // Besides the range this fills both breakpoint lists, which the s and t splits walk later. The
    // negated comparisons below also reject a NaN range.
    qlist->getRange(from, to, spbrkpts, tpbrkpts);
    // Quilts whose ranges do not overlap leave no common cell to draw.
    if (!(from[0] < to[0]) || !(from[1] < to[1]) || spbrkpts.end - spbrkpts.start < 2 ||
        tpbrkpts.end - tpbrkpts.start < 2) {
        freejarcs(initialbin);
        return;
    }

    if (!initialbin.isnonempty()) {
        makeBorderTrim(from, to);
    } else {
        REAL rate[2];
        qlist->findRates(spbrkpts, tpbrkpts, rate);
        // The smaller of the two rates is used, so trim curves are fine enough for both
        // directions. A nonzero result means a loop does not close, and the surface is abandoned
        // before bgnsurf is called.
        if (decompose(initialbin, rate[0] < rate[1] ? rate[0] : rate[1])) {
            throw NurbsAbandon{31};
        }
    }

    backend.bgnsurf(renderhints.wireTriangles, renderhints.wireQuads, surfaceId);
    try {
        subdivideInS(initialbin);
    } catch (...) {
        // Keep the back end's begin and end paired.
        backend.endsurf();
        throw;
    }
    backend.endsurf();
}

void Subdivider::subdivideInS(Bin &source)
{
    if (renderhints.displayMode == DISPLAY_LOOP_OUTLINE) {
        outline(source);
        freejarcs(source);
    } else {
        // Step sizes are not known yet, so edges made by these cuts stay placeholders until
        // tessellation replaces them.
        isArcTypeBezier = 1;
        showDegenerate = 0;
        splitInS(source, spbrkpts.start, spbrkpts.end);
    }
}

// Cuts a region at the middle value of list[start, end] and recurses on
// both halves until one cell is left, which goes to leaf.
template <class Leaf>
void Subdivider::bisect(Bin &source, int start, int end, int param, Flist &list, Leaf leaf)
{
    if (!source.isnonempty()) return;
    if (start != end) {
        // Cell k lies between pts[k - 1] and pts[k], and pts[end] is never read. With values 0 and
        // 1, start is 0 and end is 2: the cut at 1 splits off cell 2 above it, then the cut at 0
        // separates cell 0 below from cell 1 between. The values must ascend for this to hold.
        int i = start + (end - start) / 2;
        Bin left, right;
        split(source, left, right, param, list.pts[i]);
        bisect(left, start, i, param, list, leaf);
        bisect(right, i + 1, end, param, list, leaf);
    } else {
        leaf(source, start);
    }
}

void Subdivider::splitInS(Bin &source, int start, int end)
{
    bisect(source, start, end, 0, spbrkpts, [this](Bin &cell, int s) {
        // The first and last cells lie outside the outermost breakpoints, so nothing is drawn
        // there.
        if (s == spbrkpts.start || s == spbrkpts.end) {
            freejarcs(cell);
        } else if (renderhints.displayMode == DISPLAY_SPAN_S_OUTLINE) {
            outline(cell);
            freejarcs(cell);
        } else {
            // Set again for every cell, because the t splits and the drawing below them change
            // both flags.
            isArcTypeBezier = 1;
            showDegenerate = 0;
            s_index = s;
            splitInT(cell, tpbrkpts.start, tpbrkpts.end);
        }
    });
}

void Subdivider::splitInT(Bin &source, int start, int end)
{
    bisect(source, start, end, 1, tpbrkpts, [this](Bin &cell, int t) {
        if (t == tpbrkpts.start || t == tpbrkpts.end) {
            freejarcs(cell);
        } else if (renderhints.displayMode == DISPLAY_SPAN_ST_OUTLINE) {
            outline(cell);
            freejarcs(cell);
        } else {
            t_index = t;
            isArcTypeBezier = 1;
            showDegenerate = 1;
            REAL pta[2], ptb[2];
            // The indexes name the upper breakpoint of the cell. With s breakpoints 0, 0.5 and 1,
            // s_index 2 gives the span from 0.5 to 1.
            pta[0] = spbrkpts.pts[s_index - 1];
            pta[1] = tpbrkpts.pts[t_index - 1];
            ptb[0] = spbrkpts.pts[s_index];
            ptb[1] = tpbrkpts.pts[t_index];
            qlist->downloadAll(pta, ptb, backend);
            Patchlist patchlist(qlist, pta, ptb);
            samplingSplit(cell, patchlist, renderhints.maxSubdivisions, 0);
            // bisect still has cuts to make after this cell returns, and those need placeholder
            // joins and no degenerate triangles.
            showDegenerate = 0;
            isArcTypeBezier = 1;
        }
    });
}

// Halves the patch until its sampling steps are acceptable or the depth budget runs out, then
// passes the unused budget to nonSamplingSplit. Takes ownership of the arcs in source, culled or
// drawn.
void Subdivider::samplingSplit(Bin &source, Patchlist &patchlist, int subdivisions, int param)
{
    if (!source.isnonempty()) return;
    if (patchlist.cullCheck() == CULL_OUTSIDE) {
        freejarcs(source);
        return;
    }
    patchlist.getstepsize();
    if (renderhints.displayMode == DISPLAY_OUTLINE_PATCH) {
        tessellation(source, patchlist);
        outline(source);
        freejarcs(source);
        return;
    }
    // Must follow getstepsize, whose results it reads, and precede the cut, so that placeholder
    // edges get real points at this patch's rate.
    tessellation(source, patchlist);
    if (patchlist.needsSamplingSubdivision() && subdivisions > 0) {
        // If only one direction is too coarse, that one is cut; if both are, the directions
        // alternate from level to level.
        if (!patchlist.needsSubdivision(0)) {
            param = 1;
        } else if (!patchlist.needsSubdivision(1)) {
            param = 0;
        } else {
            param = 1 - param;
        }
        Bin left, right;
        REAL mid = static_cast<REAL>(
            (static_cast<double>(patchlist.pspec[param].range[0]) + patchlist.pspec[param].range[1]) * 0.5);
        split(source, left, right, param, mid);
        // The constructor also changes patchlist: the new list serves the left half and patchlist
        // itself then serves the right. mid therefore has to be computed first.
        Patchlist subpatchlist(patchlist, param, mid);
        samplingSplit(left, subpatchlist, subdivisions - 1, param);
        samplingSplit(right, patchlist, subdivisions - 1, param);
    } else {
        // No tessellation pass follows from here on, so the joins of later cuts must be final
        // points rather than placeholders.
        isArcTypeBezier = 0;
        showDegenerate = 1;
        nonSamplingSplit(source, patchlist, subdivisions, param);
        showDegenerate = 1;
        isArcTypeBezier = 1;
    }
}

// Cuts further for reasons other than sampling, switching direction at every level, then draws the
// patch. Culling is checked on each half before recursing, as there is no check on entry.
void Subdivider::nonSamplingSplit(Bin &source, Patchlist &patchlist, int subdivisions, int param)
{
    if (patchlist.needsNonSamplingSubdivision() && subdivisions > 0) {
        param = 1 - param;
        Bin left, right;
        REAL mid = static_cast<REAL>(
            (static_cast<double>(patchlist.pspec[param].range[0]) + patchlist.pspec[param].range[1]) * 0.5);
        split(source, left, right, param, mid);
        Patchlist subpatchlist(patchlist, param, mid);
        if (left.isnonempty()) {
            if (subpatchlist.cullCheck() == CULL_OUTSIDE) {
                freejarcs(left);
            } else {
                nonSamplingSplit(left, subpatchlist, subdivisions - 1, param);
            }
        }
        if (right.isnonempty()) {
            if (patchlist.cullCheck() == CULL_OUTSIDE) {
                freejarcs(right);
            } else {
                nonSamplingSplit(right, patchlist, subdivisions - 1, param);
            }
        }
    } else {
        patchlist.bbox();
        // Announces the parameter rectangle before any piece of this patch reaches the slicer.
        backend.patch(patchlist.pspec[0].range[0], patchlist.pspec[0].range[1], patchlist.pspec[1].range[0],
                      patchlist.pspec[1].range[1]);
        if (renderhints.displayMode == DISPLAY_SUBPATCH_OUTLINE) {
            outline(source);
            freejarcs(source);
        } else {
            isArcTypeBezier = 0;
            showDegenerate = 1;
            findIrregularS(source);
            monosplitInS(source, smbrkpts.start, smbrkpts.end);
        }
    }
}

void Subdivider::tessellation(Bin &bin, Patchlist &patchlist)
{
    // The right and left sides run along t and take their rates from pspec[1]; top and bottom run
    // along s and use pspec[0]. stepsizes below keeps the same order: right, top, left, bottom.
    tessellate(bin, patchlist.pspec[1].sidestep[1], patchlist.pspec[0].sidestep[1], patchlist.pspec[1].sidestep[0],
               patchlist.pspec[0].sidestep[0]);
    slicer.setstriptessellation(patchlist.pspec[0].stepsize, patchlist.pspec[1].stepsize);
    stepsizes[0] = patchlist.pspec[1].stepsize;
    stepsizes[1] = patchlist.pspec[0].stepsize;
    stepsizes[2] = patchlist.pspec[1].stepsize;
    stepsizes[3] = patchlist.pspec[0].stepsize;
}

// Replaces placeholder edges by stepped polylines. Only the first two points are read, as the ends
// of a straight edge, and they are copied out before the old polyline is released.
void Subdivider::tessellate(Bin &bin, REAL rrate, REAL trate, REAL lrate, REAL brate)
{
    for (Arc *jarc = bin.firstarc(); jarc; jarc = bin.nextarc()) {
        if (!jarc->isbezier()) continue;
        TrimVertex *pts = jarc->pwlArc->pts;
        REAL s1 = pts[0].param[0], t1 = pts[0].param[1];
        REAL s2 = pts[1].param[0], t2 = pts[1].param[1];
        poolDelete(pwlarcpool, jarc->pwlArc);
        jarc->pwlArc = nullptr;
        switch (jarc->getside()) {
        case side_right: arctessellator.pwl_right(jarc, s1, t1, t2, rrate); break;
        case side_top: arctessellator.pwl_top(jarc, t1, s1, s2, trate); break;
        case side_left: arctessellator.pwl_left(jarc, s1, t1, t2, lrate); break;
        case side_bottom: arctessellator.pwl_bottom(jarc, t1, s1, s2, brate); break;
        case side_none: std::abort();
        }
    }
}

// Collects the s values at which the region must be cut because a loop has a low or high point in
// t that does not turn counterclockwise. For tails (1,1), (0.5,0) and head (0,1) it records 0.5;
// in the reverse direction it records nothing.
void Subdivider::findIrregularS(Bin &bin)
{
    // Each arc adds at most one value, so numarcs is room enough.
    smbrkpts.grow(bin.numarcs());
    for (Arc *jarc = bin.firstarc(); jarc; jarc = bin.nextarc()) {
        REAL *a = jarc->prev->tail();
        REAL *b = jarc->tail();
        REAL *c = jarc->head();
        if (b[1] == a[1] && b[1] == c[1]) continue;
        if (b[1] <= a[1] && b[1] <= c[1]) {
            if (!ccwTurn_tr(jarc->prev, jarc)) smbrkpts.add(b[0]);
        } else if (b[1] >= a[1] && b[1] >= c[1]) {
            if (!ccwTurn_tl(jarc->prev, jarc)) smbrkpts.add(b[0]);
        }
    }
    smbrkpts.filter();
}

void Subdivider::findIrregularT(Bin &bin)
{
    tmbrkpts.grow(bin.numarcs());
    for (Arc *jarc = bin.firstarc(); jarc; jarc = bin.nextarc()) {
        REAL *a = jarc->prev->tail();
        REAL *b = jarc->tail();
        REAL *c = jarc->head();
        if (b[0] == a[0] && b[0] == c[0]) continue;
        if (b[0] <= a[0] && b[0] <= c[0]) {
            // Unlike in the s pass, an extreme counts only if at least one of the two arcs starts
            // and ends at the same t.
            if (a[1] != b[1] && b[1] != c[1]) continue;
            if (!ccwTurn_sr(jarc->prev, jarc)) tmbrkpts.add(b[1]);
        } else if (b[0] >= a[0] && b[0] >= c[0]) {
            if (a[1] != b[1] && b[1] != c[1]) continue;
            if (!ccwTurn_sl(jarc->prev, jarc)) tmbrkpts.add(b[1]);
        }
    }
    tmbrkpts.filter();
}

void Subdivider::monosplitInS(Bin &source, int start, int end)
{
    // Here the first and last strips are real parts of the region and are drawn. With no
    // breakpoints the whole bin is a single strip.
    bisect(source, start, end, 0, smbrkpts, [this](Bin &cell, int) {
        if (renderhints.displayMode == DISPLAY_MONO_S_OUTLINE) {
            outline(cell);
            freejarcs(cell);
        } else {
            isArcTypeBezier = 0;
            showDegenerate = 1;
            // Rebuilds tmbrkpts for this strip alone. smbrkpts must stay untouched, since bisect
            // is still walking it.
            findIrregularT(cell);
            monosplitInT(cell, tmbrkpts.start, tmbrkpts.end);
        }
    });
}

void Subdivider::monosplitInT(Bin &source, int start, int end)
{
    bisect(source, start, end, 1, tmbrkpts, [this](Bin &cell, int) {
        if (renderhints.displayMode == DISPLAY_MONO_ST_OUTLINE) {
            outline(cell);
        } else {
            render(cell);
        }
        freejarcs(cell);
    });
}

// Slices each loop once. Walking a loop clears its marks and ends on the arc it began with, so the
// bin walk skips the loop's other arcs. This relies on next forming a closed ring.
void Subdivider::render(Bin &bin)
{
    bin.markall();
    slicer.setisolines(renderhints.displayMode == DISPLAY_ISOLINES ? 1 : 0);
    for (Arc *jarc = bin.firstarc(); jarc; jarc = bin.nextarc()) {
        if (jarc->ismarked()) {
            Arc *jarchead = jarc;
            do {
                jarc->clearmark();
                jarc = jarc->next;
            } while (jarc != jarchead);
            slicer.slice(jarc);
        }
    }
}

void Subdivider::outline(Bin &bin)
{
    bin.markall();
    for (Arc *jarc = bin.firstarc(); jarc; jarc = bin.nextarc()) {
        if (jarc->ismarked()) {
            Arc *jarchead = jarc;
            do {
                slicer.outline(jarc);
                jarc->clearmark();
                jarc = jarc->prev;
            } while (jarc != jarchead);
        }
    }
}

void Subdivider::drawCurves()
{
    REAL from[1], to[1];
    Flist bpts;
    qlist->getRange(from, to, bpts);
    renderhints.init();
    backend.bgncurv();
    try {
        // Curves have no trim region, so the spans are visited in order without bisect; three
        // breakpoints give two spans.
        for (int i = bpts.start; i < bpts.end - 1; i++) {
            REAL pta = bpts.pts[i], ptb = bpts.pts[i + 1];
            qlist->downloadAll(&pta, &ptb, backend);
            Curvelist curvelist(qlist, pta, ptb);
            samplingSplit(curvelist, renderhints.maxSubdivisions);
        }
    } catch (...) {
        backend.endcurv();
        throw;
    }
    backend.endcurv();
}

void Subdivider::samplingSplit(Curvelist &curvelist, int subdivisions)
{
    if (curvelist.cullCheck() == CULL_OUTSIDE) return;
    curvelist.getstepsize();
    if (curvelist.needsSamplingSubdivision() && subdivisions > 0) {
        REAL mid = static_cast<REAL>((static_cast<double>(curvelist.range[0]) + curvelist.range[1]) * 0.5);
        // As with patches, the constructor leaves curvelist holding the upper half. Drawing the
        // lower half first keeps the pieces in rising parameter order.
        Curvelist lowerlist(curvelist, mid);
        samplingSplit(lowerlist, subdivisions - 1);
        samplingSplit(curvelist, subdivisions - 1);
    } else {
        // Also reached when the depth budget is spent, in which case the piece is drawn with the
        // step size it has.
        long nu = stepCount(curvelist.range[2], curvelist.stepsize);
        backend.curvgrid(curvelist.range[0], curvelist.range[1], nu);
        backend.curvmesh(0, nu);
    }
}

} // namespace krvnurbs
