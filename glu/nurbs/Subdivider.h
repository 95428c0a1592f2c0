// Draws what the front end collected for one surface or curve: splits the
// trim regions at breakpoints, for sampling and for monotonicity, and hands
// every final region to the slicer.
#ifndef KRVGL_NURBS_SUBDIVIDER_H
#define KRVGL_NURBS_SUBDIVIDER_H

#include "Arc.h"
#include "ArcTessellator.h"
#include "Flist.h"
#include "Pool.h"
#include "Slicer.h"
#include "TrimVertexPool.h"

namespace krvnurbs {

class Backend;
class Curvelist;
class Patchlist;
class Quilt;
class Renderhints;

class Subdivider {
public:
    // Both arguments are kept by reference and must outlive this object.
    Subdivider(Renderhints &r, Backend &b);
    ~Subdivider();
    Subdivider(const Subdivider &) = delete;
    Subdivider &operator=(const Subdivider &) = delete;

    void clear();
    // Forgets the list only; the quilts themselves are not freed. Call it before the first
    // addQuilt of a new surface or curve.
    void beginQuilts() { qlist = nullptr; }
    void addQuilt(Quilt *q);
    // Makes the next addArc start a separate loop instead of continuing the last one.
    void newLoop() { pjarc = nullptr; }
    void addArc(REAL *cpts, Quilt *quilt, long curveId);
    void addArc(int npts, TrimVertex *pts, long curveId);
    void drawSurfaces(long surfaceId);
    void drawCurves();

    // Splitting a region along a line (param 0: constant s, 1: constant t).
    void split(Bin &bin, Bin &left, Bin &right, int param, REAL value);
    int arc_split(Arc *arc, int param, REAL value, int dir);

    // Turn tests and loop preparation.
    int ccwTurn_sr(Arc *j1, Arc *j2);
    int ccwTurn_sl(Arc *j1, Arc *j2);
    int ccwTurn_tr(Arc *j1, Arc *j2);
    int ccwTurn_tl(Arc *j1, Arc *j2);
    static int bbox(REAL sa, REAL sb, REAL sc, REAL ta = 0, REAL tb = 0, REAL tc = 0);
    // Returns 1 for a counterclockwise triple, 0 for a clockwise one and -1 when the points are
    // nearly collinear.
    static int ccw(TrimVertex *a, TrimVertex *b, TrimVertex *c);
    // Returns 1 if some loop does not close, in which case no arc has been cut yet, and 0 on
    // success.
    int decompose(Bin &bin, REAL geo_stepsize);
    void tessellate(Arc *arc, REAL geo_stepsize);
    void monotonize(Arc *arc, Bin &bin);
    // Returns 1 if all segments share the direction of the first in both s and t.
    int isMonotone(Arc *arc);

    // Storage, for the front end and for tests.
    Pool &arcs() { return arcpool; }
    Pool &pwlArcs() { return pwlarcpool; }
    TrimVertexPool &vertices() { return trimvertexpool; }
    ArcTessellator &arcTessellator() { return arctessellator; }
    Bin &initialBin() { return initialbin; }

    int showDegenerate = 0;  // send the degenerate triangle of each cut
    int isArcTypeBezier = 1; // joins along split lines are placeholders

private:
    template <class Leaf>
    void bisect(Bin &source, int start, int end, int param, Flist &list, Leaf leaf);
    void subdivideInS(Bin &source);
    void splitInS(Bin &source, int start, int end);
    void splitInT(Bin &source, int start, int end);
    void samplingSplit(Bin &source, Patchlist &patchlist, int subdivisions, int param);
    void nonSamplingSplit(Bin &source, Patchlist &patchlist, int subdivisions, int param);
    void tessellation(Bin &bin, Patchlist &patchlist);
    void tessellate(Bin &bin, REAL rrate, REAL trate, REAL lrate, REAL brate);
    void monosplitInS(Bin &source, int start, int end);
    void monosplitInT(Bin &source, int start, int end);
    void findIrregularS(Bin &bin);
    void findIrregularT(Bin &bin);
    void samplingSplit(Curvelist &curvelist, int subdivisions);
    void render(Bin &bin);
    void outline(Bin &bin);
    void freejarcs(Bin &bin);
    void makeBorderTrim(const REAL *from, const REAL *to);

    void partition(Bin &bin, Bin &left, Bin &intersections, Bin &right, Bin &unknown, int param, REAL value);
    void classify(Bin &bin, Bin &in, Bin &out, REAL val, int param, bool tailOn, bool left);
    void check_s(Arc *a, Arc *b);
    void check_t(Arc *a, Arc *b);
    void join(Bin &left, Bin &right, Arc *a, Arc *b, int param);
    void simple_link(Arc *a, Arc *b);

    // Gives up the whole surface by exception; arcs still in the pools wait for clear.
    [[noreturn]] void abandon(int code) { throw NurbsAbandon{code}; }

    Slicer slicer;
    ArcTessellator arctessellator;
    Pool arcpool;
    Pool bezierarcpool;
    Pool pwlarcpool;
    TrimVertexPool trimvertexpool;
    Renderhints &renderhints;
    Backend &backend;

    // Owns the arcs from addArc until drawing splits or frees them.
    Bin initialbin;
    // Last arc of the loop being built, null between loops.
    Arc *pjarc = nullptr;
    // Index of the upper breakpoint of the current cell, so the cell starts at s_index - 1;
    // t_index works alike.
    int s_index = 0;
    int t_index = 0;
    Quilt *qlist = nullptr;
    // The first two hold the breakpoints of the whole surface. The other two are refilled during
    // drawing, smbrkpts for each patch and tmbrkpts for each s strip of it.
    Flist spbrkpts, tpbrkpts, smbrkpts, tmbrkpts;
    // Interior steps of the current patch by side: right, top, left, bottom.
    REAL stepsizes[4] = {0, 0, 0, 0};
};

} // namespace krvnurbs

#endif
