// Triangulation of a band with grid columns: the cells between the inner u
// lines go out as grid meshes, the four corners (coves) between grid and
// trim sides as triangle meshes.
#include "Backend.h"
#include "Slicer.h"

namespace krvnurbs {

// Fills the band between the top and bottom grid lines, bounded by a trim line on the left and
// another on the right. coveAndTile compares the u ranges of the two grid lines. Where they
// overlap, it tiles the shared columns and runs one cove per side; otherwise it triangulates each
// side against a constructed corner and joins the sides with one strip. The walks share the
// cursors inside left and right, so each cove first repositions its cursor with first or last.
const int CoveAndTiler::MAXSTRIPSIZE = 1000;

void CoveAndTiler::output(GridTrimVertex &g)
{
    backend.tmeshvert(&g);
}

void CoveAndTiler::output(GridVertex &g)
{
    backend.tmeshvert(&g);
}

void CoveAndTiler::output(TrimVertex *v)
{
    backend.tmeshvert(v);
}

void CoveAndTiler::coveAndTile()
{
    long ustart = (top.ustart >= bot.ustart) ? top.ustart : bot.ustart;
    long uend = (top.uend <= bot.uend) ? top.uend : bot.uend;
    // The lines share columns when the larger start is not past the smaller end. Top 3 to 8 and
    // bottom 5 to 10 share 5 to 8; top 3 to 4 and bottom 6 to 9 give 6 > 4 and take the path
    // below.
    if (ustart <= uend) {
        tile(bot.vindex, ustart, uend);
        // The line that reaches further left has columns the tiles did not cover. With top.ustart
        // 5 and bot.ustart 3, the upper left cove handles bottom columns 3 to 5.
        if (top.ustart >= bot.ustart) {
            coveUpperLeft();
        } else {
            coveLowerLeft();
        }
        if (top.uend <= bot.uend) {
            coveUpperRight();
        } else {
            coveLowerRight();
        }
        return;
    }

    const std::vector<REAL> &u = uarray.uarray;
    // Callers ask for ustart - 1 and uend + 1, which can step off either end, so the index is
    // clamped: -1 reads element 0. The array must not be empty.
    auto uAt = [&u](long k) {
        if (k < 0) k = 0;
        if (k >= static_cast<long>(u.size())) k = static_cast<long>(u.size()) - 1;
        return u[static_cast<size_t>(k)];
    };
    // The corners are locals reached through pointers, so every strip that uses them has to end
    // before this function returns.
    TrimVertex blv, tlv, *bl, *tl;
    GridTrimVertex bllv, tllv;
    TrimVertex *lf = left.first();
    TrimVertex *ll = left.last();
    // The corner takes u from the end further right and v from the other end. With lf at u 0.6 and
    // ll at u 0.2, bl gets u 0.6 and the v of ll, and the cove fills the space between the trim
    // line and that corner.
    if (lf->param[0] >= ll->param[0]) {
        blv.param[0] = lf->param[0];
        blv.param[1] = ll->param[1];
        blv.curveId = 0;
        bl = &blv;
        tl = lf;
        tllv.set(lf);
        if (ll->param[0] > uAt(top.ustart - 1)) {
            bllv.set(ll);
        } else {
            bllv.set(top.ustart - 1, bot.vindex);
        }
        coveUpperLeftNoGrid(bl);
    } else {
        tlv.param[0] = ll->param[0];
        tlv.param[1] = lf->param[1];
        tlv.curveId = 0;
        tl = &tlv;
        bl = ll;
        bllv.set(ll);
        if (lf->param[0] > uAt(bot.ustart - 1)) {
            tllv.set(lf);
        } else {
            tllv.set(bot.ustart - 1, top.vindex);
        }
        coveLowerLeftNoGrid(tl);
    }

    TrimVertex brv, trv, *br, *tr;
    GridTrimVertex brrv, trrv;
    TrimVertex *rf = right.first();
    TrimVertex *rl = right.last();
    if (rf->param[0] <= rl->param[0]) {
        brv.param[0] = rf->param[0];
        brv.param[1] = rl->param[1];
        brv.curveId = 0;
        br = &brv;
        tr = rf;
        trrv.set(rf);
        if (rl->param[0] < uAt(top.uend + 1)) {
            brrv.set(rl);
        } else {
            brrv.set(top.uend + 1, bot.vindex);
        }
        coveUpperRightNoGrid(br);
    } else {
        trv.param[0] = rl->param[0];
        trv.param[1] = rf->param[1];
        trv.curveId = 0;
        tr = &trv;
        br = rl;
        brrv.set(rl);
        if (rf->param[0] < uAt(bot.uend + 1)) {
            trrv.set(rf);
        } else {
            trrv.set(bot.uend + 1, top.vindex);
        }
        coveLowerRightNoGrid(tr);
    }

    // Right and left vertices alternate from the top pair to the bottom pair, so the strip spans
    // the band from side to side. Where a side built its corner under the first trim vertex, tllv
    // and tl are the same point and the triangle holding both has no area.
    backend.bgntmesh("doit");
    output(trrv);
    output(tllv);
    output(tr);
    output(tl);
    output(br);
    output(bl);
    output(brrv);
    output(bllv);
    backend.endtmesh();
}

void CoveAndTiler::tile(long vindex, long ustart, long uend)
{
    long numsteps = uend - ustart;
    // Lines that meet in a single column enclose no cells.
    if (numsteps == 0) return;
    // Halves long runs until each fits: 0 to 2500 becomes four meshes of 625 columns. Both halves
    // include umid, so no cell is lost between them.
    if (numsteps > MAXSTRIPSIZE) {
        long umid = ustart + (uend - ustart) / 2;
        tile(vindex, ustart, umid);
        tile(vindex, umid, uend);
    } else {
        backend.surfmesh(ustart, vindex - 1, numsteps, 1);
    }
}

// Seeds the strip with a trim vertex and the two grid points at top.uend. The result of first is
// dropped because only its effect on the cursor matters.
void CoveAndTiler::coveUpperRight()
{
    GridVertex tgv(top.uend, top.vindex);
    GridVertex gv(top.uend, bot.vindex);
    right.first();
    backend.bgntmesh("coveUpperRight");
    output(right.next());
    output(tgv);
    backend.swaptmesh();
    output(gv);
    coveUR();
    backend.endtmesh();
}

// Has no top grid point to start from, so two trim vertices and the corner br seed the strip
// instead.
void CoveAndTiler::coveUpperRightNoGrid(TrimVertex *br)
{
    backend.bgntmesh("coveUpperRight");
    output(right.first());
    output(right.next());
    backend.swaptmesh();
    output(br);
    coveUR();
    backend.endtmesh();
}

// Merges the right trim line with the bottom grid line in order of rising u. Between steps the
// strip's pending pair is the last trim vertex, then the last grid vertex. A new vertex replaces
// the older of the pair, so a trim vertex is sent before the swap and a grid vertex after it.
void CoveAndTiler::coveUR()
{
    GridVertex gv(top.uend, bot.vindex);
    TrimVertex *vert = right.next();
    if (vert == nullptr) return;
    // nextu returns the old column and then advances, so this tests whether the bottom line ends
    // at the start column and also steps past that column, which the seed already stands for.
    if (gv.nextu() >= bot.uend) {
        for (; vert; vert = right.next()) {
            output(vert);
            backend.swaptmesh();
        }
    } else {
        for (;;) {
            if (vert->param[0] < uarray.uarray[static_cast<size_t>(gv.gparam[0])]) {
                output(vert);
                backend.swaptmesh();
                vert = right.next();
                if (vert == nullptr) break;
            } else {
                backend.swaptmesh();
                output(gv);
                // Tells whether the point just sent was the last. With top.uend 3 and bot.uend 5,
                // columns 4 and 5 are sent, and the test then returns 5, leaving only trim
                // vertices.
                if (gv.nextu() == bot.uend) {
                    for (; vert; vert = right.next()) {
                        output(vert);
                        backend.swaptmesh();
                    }
                    break;
                }
            }
        }
    }
}

void CoveAndTiler::coveUpperLeft()
{
    GridVertex tgv(top.ustart, top.vindex);
    GridVertex gv(top.ustart, bot.vindex);
    left.first();
    backend.bgntmesh("coveUpperLeft");
    output(tgv);
    output(left.next());
    output(gv);
    backend.swaptmesh();
    coveUL();
    backend.endtmesh();
}

void CoveAndTiler::coveUpperLeftNoGrid(TrimVertex *bl)
{
    backend.bgntmesh("coveUpperLeftNoGrid");
    output(left.first());
    output(left.next());
    output(bl);
    backend.swaptmesh();
    coveUL();
    backend.endtmesh();
}

// Mirrors coveUR towards falling u, with prevu stepping the grid. Here the pending pair is the
// grid vertex, then the trim vertex, so the swap comes before a trim vertex and after a grid
// vertex. Exchanging the two orders would connect the wrong points.
void CoveAndTiler::coveUL()
{
    GridVertex gv(top.ustart, bot.vindex);
    TrimVertex *vert = left.next();
    if (vert == nullptr) return;
    if (gv.prevu() <= bot.ustart) {
        for (; vert; vert = left.next()) {
            backend.swaptmesh();
            output(vert);
        }
    } else {
        for (;;) {
            if (vert->param[0] > uarray.uarray[static_cast<size_t>(gv.gparam[0])]) {
                backend.swaptmesh();
                output(vert);
                vert = left.next();
                if (vert == nullptr) break;
            } else {
                output(gv);
                backend.swaptmesh();
                if (gv.prevu() == bot.ustart) {
                    for (; vert; vert = left.next()) {
                        backend.swaptmesh();
                        output(vert);
                    }
                    break;
                }
            }
        }
    }
}

// Used when the top line reaches further left than the bottom one; the walk therefore starts at
// the last trim vertex and runs back along the top line.
void CoveAndTiler::coveLowerLeft()
{
    GridVertex bgv(bot.ustart, bot.vindex);
    GridVertex gv(bot.ustart, top.vindex);
    left.last();
    backend.bgntmesh("coveLowerLeft");
    output(left.prev());
    output(bgv);
    backend.swaptmesh();
    output(gv);
    coveLL();
    backend.endtmesh();
}

void CoveAndTiler::coveLowerLeftNoGrid(TrimVertex *tl)
{
    backend.bgntmesh("coveLowerLeft");
    output(left.last());
    output(left.prev());
    backend.swaptmesh();
    output(tl);
    coveLL();
    backend.endtmesh();
}

// Keeps the pending pair in the same order as coveUR, but steps the trim line with prev and the
// top grid line with prevu.
void CoveAndTiler::coveLL()
{
    GridVertex gv(bot.ustart, top.vindex);
    TrimVertex *vert = left.prev();
    if (vert == nullptr) return;
    if (gv.prevu() <= top.ustart) {
        for (; vert; vert = left.prev()) {
            output(vert);
            backend.swaptmesh();
        }
    } else {
        for (;;) {
            if (vert->param[0] > uarray.uarray[static_cast<size_t>(gv.gparam[0])]) {
                output(vert);
                backend.swaptmesh();
                vert = left.prev();
                if (vert == nullptr) break;
            } else {
                backend.swaptmesh();
                output(gv);
                if (gv.prevu() == top.ustart) {
                    for (; vert; vert = left.prev()) {
                        output(vert);
                        backend.swaptmesh();
                    }
                    break;
                }
            }
        }
    }
}

void CoveAndTiler::coveLowerRight()
{
    GridVertex bgv(bot.uend, bot.vindex);
    GridVertex gv(bot.uend, top.vindex);
    right.last();
    backend.bgntmesh("coveLowerRight");
    output(bgv);
    output(right.prev());
    output(gv);
    backend.swaptmesh();
    coveLR();
    backend.endtmesh();
}

void CoveAndTiler::coveLowerRightNoGrid(TrimVertex *tr)
{
    backend.bgntmesh("coveLowerRIght");
    output(right.last());
    output(right.prev());
    output(tr);
    backend.swaptmesh();
    coveLR();
    backend.endtmesh();
}

// Keeps the pending pair in the same order as coveUL, but steps the trim line with prev and the
// top grid line with nextu.
void CoveAndTiler::coveLR()
{
    GridVertex gv(bot.uend, top.vindex);
    TrimVertex *vert = right.prev();
    if (vert == nullptr) return;
    if (gv.nextu() >= top.uend) {
        for (; vert; vert = right.prev()) {
            backend.swaptmesh();
            output(vert);
        }
    } else {
        for (;;) {
            if (vert->param[0] < uarray.uarray[static_cast<size_t>(gv.gparam[0])]) {
                backend.swaptmesh();
                output(vert);
                vert = right.prev();
                if (vert == nullptr) break;
            } else {
                output(gv);
                backend.swaptmesh();
                if (gv.nextu() == top.uend) {
                    for (; vert; vert = right.prev()) {
                        backend.swaptmesh();
                        output(vert);
                    }
                    break;
                }
            }
        }
    }
}

} // namespace krvnurbs
