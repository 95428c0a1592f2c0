// Slicing of one monotone trim region into bands between grid rows, with
// the trim lines that bound each band, the grid arrays, the boundary hull,
// the mesher and the cove-and-tiler that triangulate a band.
#ifndef KRVGL_NURBS_SLICER_H
#define KRVGL_NURBS_SLICER_H

#include <vector>

#include "Arc.h"
#include "GridTrimVertex.h"
#include "Pool.h"

namespace krvnurbs {

class Backend;

// A walk along a trim loop, forwards or backwards.
struct Jarcloc {
    Arc *arc = nullptr;
    int p = 0;
    // Index at which the walk leaves the arc: the last one going forwards, 0 going backwards. The
    // vertex there is not delivered from this arc.
    int plast = 0;
    void init(Arc *a, int first, int last)
    {
        arc = a;
        p = first;
        plast = last;
    }
    TrimVertex *getnextpt();
    TrimVertex *getprevpt();
};

// One side of the current band: an owned array of pointers to vertices that belong to the loop, or
// to t and b for the crossings with the rows. Copying is disabled because the array is freed here
// and tinterp and binterp point into the object itself.
class Trimline {
public:
    Trimline() = default;
    ~Trimline() { delete[] pts; }
    Trimline(const Trimline &) = delete;
    Trimline &operator=(const Trimline &) = delete;

    void init(TrimVertex *v);
    void init(long npts, Arc *jarc, long last);
    void getNextPt();
    void getPrevPt();
    void getNextPts(REAL vval, Backend &backend);
    void getPrevPts(REAL vval, Backend &backend);
    void getNextPts(Arc *botarc);
    void getPrevPts(Arc *botarc);
    static int interpvert(TrimVertex *a, TrimVertex *b, TrimVertex *c, REAL vval);

    // first() and last() also set the cursor that next() and prev() read from, and they need at
    // least one vertex. next() and prev() return null once past the ends.
    TrimVertex *first()
    {
        i = 0;
        return pts[i];
    }
    TrimVertex *last()
    {
        i = numverts - 1;
        return pts[i];
    }
    TrimVertex *next() { return (i < numverts) ? pts[i++] : nullptr; }
    TrimVertex *prev() { return (i >= 0) ? pts[i--] : nullptr; }
    long count() const { return numverts; }

private:
    void reset() { numverts = 0; }
    void grow(long npts);
    void append(TrimVertex *v);
    void swap()
    {
        TrimVertex *tmp = tinterp;
        tinterp = binterp;
        binterp = tmp;
    }

    // Within one band a side never takes more steps than its loop has
    // vertices; a walk that would is on a loop that is not monotone and
    // abandons the surface.
    void step();
    void startBand();

    TrimVertex **pts = nullptr;
    long walkLimit = 0;
    long walked = 0;
    long numverts = 0;
    long i = 0;
    long size = 0;
    Jarcloc jarcl;
    TrimVertex t{}, b{};
    // Top and bottom crossings of the band; swapping the pointers hands the bottom one on as the
    // next top without copying.
    TrimVertex *tinterp = &t;
    TrimVertex *binterp = &b;
};

// One grid row with the columns ustart to uend, both included, that lie between the sides. ustart
// > uend, as in the defaults, means no column.
struct GridBoundary {
    REAL vval = 0;
    long vindex = 0;
    long ustart = 0;
    long uend = -1;
};

struct Uarray {
    long init(REAL delta, Arc *lo, Arc *hi);
    std::vector<REAL> uarray;
    long ulines = 0;
};

// Row values from top to bottom. vval holds the numquads + 1 limits of the quads, varray the rows
// themselves, and voffset the index in varray where each quad begins; neighbouring quads share the
// row between them.
struct Varray {
    long init(REAL delta, Arc *toparc, Arc *botarc);
    std::vector<REAL> varray;
    std::vector<REAL> vval;
    std::vector<long> voffset;
    long numquads = 0;

private:
    void update(Arc *arc, long dir[2], REAL val);
    // Skips a repeat of the last limit, so no quad has zero height. vval must already hold its
    // first entry.
    void append(REAL v)
    {
        if (v != vval[static_cast<size_t>(numquads)]) {
            vval.push_back(v);
            numquads++;
        }
    }
};

class TrimRegion {
public:
    void init(long npts, Arc *extrema);
    void init(REAL vval);
    void getPts(Arc *extrema);
    void getPts(Backend &backend);
    void getGridExtent();
    void getGridExtent(TrimVertex *l, TrimVertex *r);
    int canTile();
    void setDu(REAL du) { oneOverDu = static_cast<REAL>(1.0 / du); }

    Trimline left;
    Trimline right;
    GridBoundary top;
    GridBoundary bot;
    Uarray uarray;
    REAL oneOverDu = 1.0f;
};

class Hull : virtual public TrimRegion {
public:
    void init();
    GridTrimVertex *nextlower(GridTrimVertex *);
    GridTrimVertex *nextupper(GridTrimVertex *);

private:
    // What remains of one chain: left line, grid row, right line, each null once it is used up.
    struct Side {
        Trimline *left = nullptr;
        GridBoundary *line = nullptr;
        Trimline *right = nullptr;
        long index = 0;
    };
    Side lower;
    Side upper;
    Trimline fakeleft;
    Trimline fakeright;
};

class Mesher : virtual public TrimRegion, public Hull {
public:
    explicit Mesher(Backend &b);
    ~Mesher();
    Mesher(const Mesher &) = delete;
    Mesher &operator=(const Mesher &) = delete;
    void init(unsigned int npts);
    void mesh();

private:
    static const REAL ZERO;
    GridTrimVertex *newVertex() { return poolNew<GridTrimVertex>(p); }
    void openMesh();
    void swapMesh();
    void closeMesh();
    int isCcw(int ilast);
    int isCw(int ilast);
    // Compares vertex addresses, not coordinates, with the pair that copy() stored.
    int equal(int x, int y) { return last[0] == vdata[x] && last[1] == vdata[y]; }
    void copy(int x, int y)
    {
        last[0] = vdata[x];
        last[1] = vdata[y];
    }
    void move(int x, int y) { vdata[x] = vdata[y]; }
    void output(int x);
    void addLast();
    void changeToUpper(int ilast);
    void changeToLower(int ilast);
    void addUpper();
    void addLower();
    void finishUpper(GridTrimVertex *);
    void finishLower(GridTrimVertex *);
    void push(GridTrimVertex *);

    Backend &backend;
    Pool p;
    std::vector<GridTrimVertex *> vdata;
    GridTrimVertex *last[2] = {nullptr, nullptr};
    int itop = -1;
    int lastedge = 0;
};

class CoveAndTiler : virtual public TrimRegion {
public:
    explicit CoveAndTiler(Backend &b) : backend(b) {}
    void coveAndTile();

private:
    static const int MAXSTRIPSIZE;
    void tile(long vindex, long ustart, long uend);
    void coveLowerLeft();
    void coveLowerRight();
    void coveUpperLeft();
    void coveUpperRight();
    void coveUpperLeftNoGrid(TrimVertex *bl);
    void coveUpperRightNoGrid(TrimVertex *br);
    void coveLowerLeftNoGrid(TrimVertex *tl);
    void coveLowerRightNoGrid(TrimVertex *tr);
    void coveLL();
    void coveLR();
    void coveUL();
    void coveUR();
    void output(GridTrimVertex &g);
    void output(GridVertex &g);
    void output(TrimVertex *v);

    Backend &backend;
};

// Both bases inherit TrimRegion virtually, so there is one set of sides, rows and columns, and
// what slice() fills in is what the mesher and the tiler read. Without that each base would have
// its own copy, and calls such as getPts() would be ambiguous.
class Slicer : public CoveAndTiler, public Mesher {
public:
    explicit Slicer(Backend &b);
    void slice(Arc *loop);
    void outline();
    void outline(Arc *jarc);
    void setstriptessellation(REAL du, REAL dv);
    void setisolines(int x) { isolines = x; }

private:
    Backend &backend;
    // Requested spacing; slice() may replace it for a single region without changing these values.
    REAL du = 1.0f;
    REAL dv = 1.0f;
    int isolines = 0;
};

} // namespace krvnurbs

#endif
