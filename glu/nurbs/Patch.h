// Step sizes, culling and split decisions for one Bezier patch or curve
// segment of one map, and for the lists that gather all maps of a piece.
#ifndef KRVGL_NURBS_PATCH_H
#define KRVGL_NURBS_PATCH_H

#include "nurbsconsts.h"

namespace krvnurbs {

// Holds the sampling state of a surface patch or a curve segment, per map and per gathered list.
// Patch and Curve objects chain through next, one for each map, and Patchlist and Curvelist hold
// the head of such a chain plus combined step sizes and split flags. The second constructor of
// each type takes an existing object and a parameter value, which is how a piece is divided. The
// inline queries only read stored results, so the matching computation, such as getstepsize, has
// to run before an answer means anything.
class Mapdesc;
class Quilt;

// One parameter direction of a patch. With the defaults, needsSubdivision is 0, so an unevaluated
// direction reports no split.
struct Patchspec {
    REAL range[3] = {0, 0, 0}; // from, to, width
    REAL sidestep[2] = {0, 0};
    REAL stepsize = 0;
    REAL minstepsize = 0;
    int needsSubdivision = 0;
    int order = 0;
    int stride = 0;

    void getstepsize(REAL max);
    void singleStep();
    void clamp(REAL factor);
};

class Patch {
public:
    Patch(Quilt *quilt, REAL *pta, REAL *ptb, Patch *next);
    Patch(Patch &upper, int param, REAL value, Patch *next);
    ~Patch();
    Patch(const Patch &) = delete;
    Patch &operator=(const Patch &) = delete;

    void getstepsize();
    void clamp();
    int cullCheck();
    void bbox();
    void checkBboxConstraint();
    // One direction asking for a split is enough; needsSubdivision(param) then tells which. The
    // index is unchecked and must be 0 or 1.
    int needsSamplingSubdivision() const { return pspec[0].needsSubdivision || pspec[1].needsSubdivision; }
    int needsNonSamplingSubdivision() const { return notInBbox; }
    int needsSubdivision(int param) const { return pspec[param].needsSubdivision; }
    REAL getStepsize(int param) const { return pspec[param].stepsize; }

    Mapdesc *mapdesc;
    Patch *next;
    int cullval;
    int notInBbox;
    int needsSampling;
    REAL *cpts;
    REAL *spts;
    REAL *bpts;
    Patchspec pspec[2];
    REAL bb[2][COORD_LIMIT];

private:
    void allocPoints();
    void split(Patch &upper, int param, REAL value, int keepUpper);
};

class Patchlist {
public:
    Patchlist(Quilt *quilts, REAL *pta, REAL *ptb);
    Patchlist(Patchlist &upper, int param, REAL value);
    ~Patchlist();
    Patchlist(const Patchlist &) = delete;
    Patchlist &operator=(const Patchlist &) = delete;

    int cullCheck();
    void getstepsize();
    void bbox();
    int needsNonSamplingSubdivision();
    int needsSamplingSubdivision();
    int needsSubdivision(int param) const { return pspec[param].needsSubdivision; }
    REAL getStepsize(int param) const { return pspec[param].stepsize; }
    // Writes both ends of direction 0, then of direction 1, and leaves out the widths: {0, 1, 1}
    // and {2, 5, 3} give 0, 1, 2, 5.
    void getRanges(REAL ranges[4]) const
    {
        ranges[0] = pspec[0].range[0];
        ranges[1] = pspec[0].range[1];
        ranges[2] = pspec[1].range[0];
        ranges[3] = pspec[1].range[1];
    }

    Patch *patch = nullptr;
    int notInBbox = 0;
    int needsNonSampling = 0;
    Patchspec pspec[2];
};

class Curve {
public:
    Curve(Quilt *quilt, REAL pta, REAL ptb, Curve *next);
    Curve(Curve &upper, REAL value, Curve *next);

    void getstepsize();
    void clamp();
    void setstepsize(REAL max);
    int cullCheck();
    // The comparison is strict, so a step equal to the minimum is accepted: with a minimum of 0.1,
    // 0.05 splits and 0.1 does not.
    int needsSamplingSubdivision() const { return stepsize < minstepsize; }

    Curve *next;
    Mapdesc *mapdesc;
    int stride;
    int order;
    int cullval;
    int needsSampling;
    // Points are stored inline at the largest order and coordinate count, whereas Patch reaches
    // its points through pointers.
    REAL cpts[ORDER_LIMIT * COORD_LIMIT];
    REAL spts[ORDER_LIMIT * COORD_LIMIT];
    REAL stepsize = 0;
    REAL minstepsize = 0;
    REAL range[3];
};

class Curvelist {
public:
    Curvelist(Quilt *quilts, REAL pta, REAL ptb);
    Curvelist(Curvelist &upper, REAL value);
    ~Curvelist();
    Curvelist(const Curvelist &) = delete;
    Curvelist &operator=(const Curvelist &) = delete;

    int cullCheck();
    void getstepsize();
    int needsSamplingSubdivision() const { return needsSubdivision; }

    Curve *curve = nullptr;
    REAL range[3];
    int needsSubdivision = 0;
    REAL stepsize = 0;
};

} // namespace krvnurbs

#endif
