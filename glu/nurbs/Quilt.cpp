/*
 * Converts B-spline curves and surfaces to Bezier pieces by knot insertion, then selects, culls,
 * measures and downloads those pieces. toBezier drives a Splinespec through a fixed sequence:
 * analyse the knots, lay out the output array, hand that array to the quilt, copy the control
 * points in, and transform them in place. A surface uses two chained Knotspec objects, one per
 * direction, and is converted in one direction and then the other. Afterwards the breakpoints and
 * strides in qspec locate a piece, and quilts linked through next are treated as several maps over
 * the same parameters.
 */
#include "Quilt.h"

#include <cstring>

#include "Backend.h"
#include "Mapdesc.h"
#include "Patch.h"

namespace krvnurbs {

namespace {

// A distinct knot value. multi is how often it occurs and def is how many more copies would bring
// it to the order, the multiplicity at which neighbouring pieces share no control points.
struct Breakpt {
    REAL value;
    int multi;
    int def;
};

// One direction of the conversion to Bezier form.
class Knotspec {
public:
    ~Knotspec()
    {
        delete[] bbegin;
        delete[] sbegin;
        delete[] outkbegin;
    }

    void preselect();
    void select();
    void breakpoints();
    void knots();
    void factors();
    void copy(const char *inpt, REAL *outpt);
    void transform(REAL *p);
    void insert(REAL *p);

    long order = 0;
    const REAL *inkbegin = nullptr;
    const REAL *inkend = nullptr;
    REAL *outkbegin = nullptr;
    long outkcount = 0;
    long kleft = 0, kright = 0, kfirst = 0, klast = 0; // indices into the input knots
    REAL *sbegin = nullptr;
    Breakpt *bbegin = nullptr;
    Breakpt *bend = nullptr;
    int ncoords = 0;
    long prestride = 0;  // bytes
    long poststride = 0; // floats
    long preoffset = 0;
    long postoffset = 0;
    long prewidth = 0;
    long postwidth = 0;
    int istransformed = 0;
    Knotspec *next = nullptr;
    Knotspec *kspectotrans = nullptr;

private:
    // Sets x to a*y + b*z. x may be the same point as y, as in insert, because each coordinate is
    // read before it is written.
    void pt_oo_sum(REAL *x, const REAL *y, const REAL *z, REAL a, double b) const
    {
        for (int i = 0; i < ncoords; i++) {
            x[i] = static_cast<REAL>(static_cast<double>(a) * y[i] + b * z[i]);
        }
    }
};

// Finds the knots that matter. The valid range starts at the value of knot order-1 and ends at
// that of knot n-order; kfirst and klast each lie one past the run of equal knots holding that
// value. For order 4 and knots 0 0 0 0 1 2 2 2 2, kfirst is 4 and klast is 9.
void Knotspec::preselect()
{
    long n = inkend - inkbegin;
    long last = n - order;
    REAL kval = inkbegin[last];
    for (; last < n; last++) {
        if (!identical(inkbegin[last], kval)) break;
    }
    // A trailing run longer than the order (the toolkit's check lets one
    // through) ends the knots used: its surplus knot, like the control
    // point it would bring, has no influence on the valid range.
    long runStart = n - order;
    while (runStart > 0 && identical(inkbegin[runStart - 1], kval)) runStart--;
    if (last - runStart > order) last = runStart + order;
    klast = last;

    long first = order - 1;
    kval = inkbegin[first];
    for (; first < n; first++) {
        if (!identical(inkbegin[first], kval)) break;
    }
    kfirst = first;

    long k = first - 1;
    for (; k >= 0; k--) {
        if (!identical(kval, inkbegin[k])) break;
    }
    k++;

    // One entry for the start value plus one for each remaining knot, enough even if those knots
    // are all distinct.
    bbegin = new Breakpt[static_cast<size_t>(klast - kfirst + 1)];
    // A leading run longer than the order (which the toolkit's check lets
    // through) has its surplus knot ignored: that control point has no
    // influence on the valid range.
    long multi = kfirst - k;
    bbegin->multi = static_cast<int>(multi > order ? order : multi);
    bbegin->value = kval;
    bbegin->def = 0;
    kright = kleft = kfirst;
    bend = bbegin;
}

// Groups the knots from kfirst to klast into breakpoints and counts the blend factors. For order 4
// and knots 0 0 0 0 1 2 2 2 2, the values 0, 1, 2 get multi 4, 1, 4 and def 0, 3, 0, which makes
// two pieces and 3*2/2 = 3 factors.
void Knotspec::breakpoints()
{
    Breakpt *ubpt = bbegin;
    long nfactors = 0;
    kleft = kright;
    for (; kright != klast; kright++) {
        if (identical(inkbegin[kright], ubpt->value)) {
            ubpt->multi++;
        } else {
            ubpt->def = static_cast<int>(order - ubpt->multi);
            nfactors += (ubpt->def * (ubpt->def - 1)) / 2;
            (++ubpt)->value = inkbegin[kright];
            ubpt->multi = 1;
        }
    }
    ubpt->def = static_cast<int>(order - ubpt->multi);
    nfactors += (ubpt->def * (ubpt->def - 1)) / 2;
    bend = ubpt;
    // With no factors the pointer stays null; insert then never reads it, since no breakpoint has
    // a def above 1.
    sbegin = nfactors ? new REAL[static_cast<size_t>(nfactors)] : nullptr;
}

// Makes a private copy because factors overwrites knots as it inserts. The copy starts order knots
// before kleft and, when the end value is not fully repeated, includes the def knots after it that
// still influence the last piece.
void Knotspec::knots()
{
    long from = kleft - order;
    long to = kright + bend->def;
    outkcount = to - from;
    outkbegin = new REAL[static_cast<size_t>(outkcount > 0 ? outkcount : 1)];
    for (long i = 0; i < outkcount; i++) {
        outkbegin[i] = inkbegin[from + i];
    }
}

// Computes the blend factors from the last breakpoint to the first, the order in which insert
// consumes them; changing one loop means changing the other. For knots 0 0 0 0 1 2 2 2 2 and order
// 4, only the value 1 needs any, and each is (1 - 0) / (2 - 0) = 0.5.
void Knotspec::factors()
{
    // After the subtraction in the loop, mid is the index of the last knot before the current
    // breakpoint's run. In the example it starts at 8, becomes 4 for value 2 and 3 for value 1.
    long mid = (outkcount - 1) - order + bend->multi;
    REAL *fptr = sbegin;
    for (Breakpt *bpt = bend; bpt >= bbegin; bpt--) {
        mid -= bpt->multi;
        int def = bpt->def - 1;
        if (def <= 0) continue;
        REAL kv = bpt->value;
        // The last knot of the run itself. Entries above it are larger than kv and entries up to
        // mid are smaller, so the denominators are nonzero for ordered knots.
        long kf = (mid - def) + (order - 1);
        for (long kl = kf + def; kl != kf; kl--) {
            long kh = mid;
            for (long kt = kl; kt != kf; kh--, kt--) {
                *(fptr++) = static_cast<REAL>((static_cast<double>(kv) - outkbegin[kh]) /
                                              (static_cast<double>(outkbegin[kt]) - outkbegin[kh]));
            }
            // Records the inserted knot, so the following passes and the earlier breakpoints see
            // the refined knots.
            outkbegin[kl] = kv;
        }
    }
}

// Derives the sizes in units of points; layout later scales them by the strides. Nine knots of
// order 4 give a prewidth of 5 input points, and two pieces give a postwidth of 8.
void Knotspec::select()
{
    breakpoints();
    knots();
    factors();
    preoffset = kleft - (0 + order);
    postwidth = static_cast<long>((bend - bbegin) * order);
    prewidth = outkcount - order;
    // Slack at the front for a start value that is not fully repeated. insert fills the array from
    // the back, and without this gap it would overwrite source points it still has to blend.
    postoffset = (bbegin->def > 1) ? (bbegin->def - 1) : 0;
}

// Gathers the input points into the front of the output array, recursing through the directions.
// The input advances in bytes and the output in floats, so the two strides must not be mixed.
void Knotspec::copy(const char *inpt, REAL *outpt)
{
    inpt += preoffset;
    REAL *lpt = outpt + prewidth;
    if (next) {
        for (; outpt != lpt; outpt += poststride) {
            next->copy(inpt, outpt);
            inpt += prestride;
        }
    } else {
        for (; outpt != lpt; outpt += poststride) {
            std::memcpy(outpt, inpt, sizeof(REAL) * static_cast<size_t>(ncoords));
            inpt += prestride;
        }
    }
}

// Visits the points of the direction that is not being converted and runs insert at each. The
// direction being converted passes p on unchanged, since insert walks it by itself. A direction
// already converted is walked over its postwidth from postoffset, the other over its original
// prewidth.
void Knotspec::transform(REAL *p)
{
    if (next) {
        if (this == kspectotrans) {
            next->transform(p);
        } else if (istransformed) {
            p += postoffset;
            for (REAL *pend = p + postwidth; p != pend; p += poststride) next->transform(p);
        } else {
            for (REAL *pend = p + prewidth; p != pend; p += poststride) next->transform(p);
        }
    } else {
        if (this == kspectotrans) {
            insert(p);
        } else if (istransformed) {
            p += postoffset;
            for (REAL *pend = p + postwidth; p != pend; p += poststride) kspectotrans->insert(p);
        } else {
            for (REAL *pend = p + prewidth; p != pend; p += poststride) kspectotrans->insert(p);
        }
    }
}

// Expands one row of points in place, working from the end backwards so that sources are read
// before they are overwritten. With order 4, knots 0 0 0 0 1 2 2 2 2 and points A B C D E, the
// result is A, B, (B+C)/2, (B+2C+D)/4 and then (B+2C+D)/4, (C+D)/2, D, E.
void Knotspec::insert(REAL *p)
{
    const REAL *fptr = sbegin;
    // Offsets relative to p, in floats.
    long srcpt = prewidth - poststride;
    long dstpt = postwidth + postoffset - poststride;
    Breakpt *bpt = bend;

    // The end breakpoint only blends in place: points beyond the valid range are not stored, so
    // dstpt does not move here.
    for (long pend = srcpt - poststride * bpt->def; srcpt != pend; pend += poststride) {
        long p1 = srcpt;
        for (long p2 = srcpt - poststride; p2 != pend; p1 = p2, p2 -= poststride) {
            REAL f = *fptr++;
            pt_oo_sum(p + p1, p + p1, p + p2, f, static_cast<REAL>(1.0 - f));
        }
    }
    // Each breakpoint yields multi plain copies and then def blended points, together the order
    // points of the piece that starts there.
    for (--bpt; bpt >= bbegin; bpt--) {
        for (int multi = bpt->multi; multi > 0; multi--) {
            std::memmove(p + dstpt, p + srcpt, sizeof(REAL) * static_cast<size_t>(ncoords));
            dstpt -= poststride;
            srcpt -= poststride;
        }
        for (long pend = srcpt - poststride * bpt->def; srcpt != pend; pend += poststride, dstpt -= poststride) {
            std::memmove(p + dstpt, p + srcpt, sizeof(REAL) * static_cast<size_t>(ncoords));
            long p1 = srcpt;
            for (long p2 = srcpt - poststride; p2 != pend; p1 = p2, p2 -= poststride) {
                REAL f = *fptr++;
                pt_oo_sum(p + p1, p + p1, p + p2, f, static_cast<REAL>(1.0 - f));
            }
        }
    }
}

// The conversion of one curve or surface.
class Splinespec {
public:
    explicit Splinespec(int dim) : dim(dim) {}
    ~Splinespec()
    {
        while (kspec) {
            Knotspec *k = kspec->next;
            delete kspec;
            kspec = k;
        }
        if (ownsPoints) delete[] outcpts;
    }

    void kspecinit(Knotvector &kv)
    {
        kspec = new Knotspec;
        initOne(kspec, kv);
    }
    void kspecinit(Knotvector &skv, Knotvector &tkv)
    {
        kspec = new Knotspec;
        Knotspec *tkspec = new Knotspec;
        kspec->next = tkspec;
        initOne(kspec, skv);
        initOne(tkspec, tkv);
    }
    void select()
    {
        for (Knotspec *k = kspec; k; k = k->next) {
            k->preselect();
            k->select();
        }
    }
    // Needs the counts from select. Directions are nested: the first has a stride of ncoords and
    // the next steps over a whole converted row. With 4 coordinates, two pieces of order 4 and no
    // offset, the second stride is 4 * 8 = 32.
    void layout(long ncoords)
    {
        long stride = ncoords;
        for (Knotspec *k = kspec; k; k = k->next) {
            k->poststride = stride;
            // Must come before the scaling below, because it needs postoffset as a point count.
            stride *= static_cast<long>((k->bend - k->bbegin) * k->order + k->postoffset);
            k->preoffset *= k->prestride;
            k->prewidth *= k->poststride;
            k->postwidth *= k->poststride;
            k->postoffset *= k->poststride;
            k->ncoords = static_cast<int>(ncoords);
        }
        outcpts = new REAL[static_cast<size_t>(stride)]();
    }
    // Publishes the layout to the quilt. It must follow layout, which scales offset and allocates
    // the points.
    void setupquilt(Quilt *quilt)
    {
        quilt->qspecEnd = quilt->qspec + dim;
        QuiltAxis *qs = quilt->qspec;
        for (Knotspec *k = kspec; k; k = k->next, qs++) {
            qs->stride = static_cast<int>(k->poststride);
            qs->width = static_cast<int>(k->bend - k->bbegin);
            qs->order = static_cast<int>(k->order);
            qs->offset = static_cast<int>(k->postoffset);
            qs->index = 0;
            qs->bdry[0] = qs->bdry[1] = 1;
            qs->breakpoints = new REAL[static_cast<size_t>(qs->width + 1)];
            REAL *bptr = qs->breakpoints;
            for (Breakpt *bk = k->bbegin; bk <= k->bend; bk++) *(bptr++) = bk->value;
        }
        // The quilt now owns the array and frees it in its destructor. outcpts still points to it,
        // so the later copy and transform fill the quilt's own points.
        quilt->cpts = outcpts;
        ownsPoints = false;
        quilt->next = nullptr;
    }
    void copy(const REAL *in) { kspec->copy(reinterpret_cast<const char *>(in), outcpts); }
    // Converts one direction at a time. istransformed is set only after the whole pass, because
    // the next pass must walk the widened rows.
    void transform()
    {
        for (Knotspec *k = kspec; k; k = k->next) k->istransformed = 0;
        for (Knotspec *c = kspec; c; c = c->next) {
            for (Knotspec *k = kspec; k; k = k->next) k->kspectotrans = c;
            kspec->transform(outcpts);
            c->istransformed = 1;
        }
    }

private:
    static void initOne(Knotspec *k, Knotvector &kv)
    {
        k->inkbegin = kv.knotlist;
        k->inkend = kv.knotlist + kv.knotcount;
        k->prestride = kv.stride;
        k->order = kv.order;
    }

    Knotspec *kspec = nullptr;
    int dim;
    REAL *outcpts = nullptr;
    bool ownsPoints = true;
};

} // namespace

Quilt::~Quilt()
{
    for (QuiltAxis *q = qspec; q != qspecEnd; q++) {
        delete[] q->breakpoints;
        q->breakpoints = nullptr;
    }
    delete[] cpts;
}

void Quilt::toBezier(Knotvector &kv, const REAL *ctlarray, long ncoords)
{
    Splinespec spline(1);
    spline.kspecinit(kv);
    spline.select();
    spline.layout(ncoords);
    spline.setupquilt(this);
    spline.copy(ctlarray);
    spline.transform();
}

void Quilt::toBezier(Knotvector &skv, Knotvector &tkv, const REAL *ctlarray, long ncoords)
{
    Splinespec spline(2);
    spline.kspecinit(skv, tkv);
    spline.select();
    spline.layout(ncoords);
    spline.setupquilt(this);
    spline.copy(ctlarray);
    spline.transform();
}

void Quilt::deleteMe(Pool &pool)
{
    poolDelete(pool, this);
}

// Finds the piece that contains the whole range in each direction. With breakpoints 0, 1, 2, the
// range 1 to 2 gives index 1, while 0.5 to 1.5 fits no piece and leaves -1.
void Quilt::select(REAL *pta, REAL *ptb)
{
    int dim = dimensions();
    for (int i = 0; i < dim; i++) {
        int j;
        for (j = qspec[i].width - 1; j >= 0; j--) {
            if (qspec[i].breakpoints[j] <= pta[i] && ptb[i] <= qspec[i].breakpoints[j + 1]) break;
        }
        qspec[i].index = j;
    }
}

// Requires a nonnegative index in each direction, as set by select.
REAL *Quilt::pieceStart() const
{
    REAL *p = cpts;
    for (const QuiltAxis *q = qspec; q != qspecEnd; q++) {
        p += q->offset + q->index * q->order * q->stride;
    }
    return p;
}

void Quilt::download(Backend &backend)
{
    for (const QuiltAxis *q = qspec; q != qspecEnd; q++) {
        // The requested range lies in no single piece of this map, so nothing is sent for it.
        if (q->index < 0) return;
    }
    REAL *ps = pieceStart();
    if (dimensions() == 2) {
        backend.surfpts(mapdesc->getType(), ps, qspec[0].stride, qspec[1].stride, qspec[0].order, qspec[1].order,
                        qspec[0].breakpoints[qspec[0].index], qspec[0].breakpoints[qspec[0].index + 1],
                        qspec[1].breakpoints[qspec[1].index], qspec[1].breakpoints[qspec[1].index + 1]);
    } else {
        backend.curvpts(mapdesc->getType(), ps, qspec[0].stride, qspec[0].order, qspec[0].breakpoints[qspec[0].index],
                        qspec[0].breakpoints[qspec[0].index + 1]);
    }
}

void Quilt::downloadAll(REAL *pta, REAL *ptb, Backend &backend)
{
    for (Quilt *m = this; m; m = m->next) {
        m->select(pta, ptb);
        m->download(backend);
    }
}

// Tests the control points of all pieces of this map in one call, starting past the front slack.
// Without culling it reports a straddle, so nothing is rejected.
int Quilt::isCulled()
{
    if (mapdesc->isCulling()) {
        return mapdesc->xformAndCullCheck(cpts + qspec[0].offset + qspec[1].offset, qspec[0].order * qspec[0].width,
                                          qspec[0].stride, qspec[1].order * qspec[1].width, qspec[1].stride);
    }
    return CULL_STRADDLES;
}

void Quilt::getRange(REAL *from, REAL *to, Flist &slist, Flist &tlist)
{
    getRange(from, to, 0, slist);
    getRange(from, to, 1, tlist);
}

// Narrows the range to the part shared by all maps and gathers their breakpoints into one list.
// Ranges 0 to 3 and 1 to 4 give 1 to 3. The first loop also counts the points, so the list is
// grown before anything is added.
void Quilt::getRange(REAL *from, REAL *to, int i, Flist &list)
{
    from[i] = qspec[i].breakpoints[0];
    to[i] = qspec[i].breakpoints[qspec[i].width];
    int maxpts = 0;
    for (Quilt *m = this; m; m = m->next) {
        if (m->qspec[i].breakpoints[0] > from[i]) from[i] = m->qspec[i].breakpoints[0];
        if (m->qspec[i].breakpoints[m->qspec[i].width] < to[i]) to[i] = m->qspec[i].breakpoints[m->qspec[i].width];
        maxpts += m->qspec[i].width + 1;
    }
    list.grow(maxpts);
    for (Quilt *m = this; m; m = m->next) {
        for (int j = 0; j <= m->qspec[i].width; j++) list.add(m->qspec[i].breakpoints[j]);
    }
    list.filter();
    list.taper(from[i], to[i]);
}

// Takes the smallest step per direction over the linked maps, so one rate serves the most
// demanding of them.
void Quilt::findRates(Flist &slist, Flist &tlist, REAL rate[2])
{
    findSampleRates(slist, tlist);
    rate[0] = qspec[0].step_size;
    rate[1] = qspec[1].step_size;
    for (Quilt *q = next; q; q = q->next) {
        q->findSampleRates(slist, tlist);
        if (q->qspec[0].step_size < rate[0]) rate[0] = q->qspec[0].step_size;
        if (q->qspec[1].step_size < rate[1]) rate[1] = q->qspec[1].step_size;
    }
}

// Starts from a fifth of the parameter width, 0.4 for a range of 0 to 2, and lowers it to the
// smallest step found in any cell of the breakpoint grid. Empty lists leave the starting value.
void Quilt::findSampleRates(Flist &slist, Flist &tlist)
{
    qspec[0].step_size =
        static_cast<REAL>((static_cast<double>(qspec[0].breakpoints[qspec[0].width]) - qspec[0].breakpoints[0]) * 0.2);
    qspec[1].step_size =
        static_cast<REAL>((static_cast<double>(qspec[1].breakpoints[qspec[1].width]) - qspec[1].breakpoints[0]) * 0.2);
    // Neighbouring list entries bound a cell, so the last entry only closes one.
    for (int i = slist.start; i < slist.end - 1; i++) {
        for (int j = tlist.start; j < tlist.end - 1; j++) {
            REAL pta[2], ptb[2];
            pta[0] = slist.pts[i];
            ptb[0] = slist.pts[i + 1];
            pta[1] = tlist.pts[j];
            ptb[1] = tlist.pts[j + 1];
            Patchlist patchlist(this, pta, ptb);
            patchlist.getstepsize();
            REAL edgeLengthS = patchlist.getStepsize(0);
            REAL edgeLengthT = patchlist.getStepsize(1);
            if (edgeLengthS < qspec[0].step_size) qspec[0].step_size = edgeLengthS;
            if (edgeLengthT < qspec[1].step_size) qspec[1].step_size = edgeLengthT;
        }
    }
}

} // namespace krvnurbs
