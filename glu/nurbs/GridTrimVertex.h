// Grid points of the slicer and band vertices that are either a grid point
// or a trim vertex.
#ifndef KRVGL_NURBS_GRIDTRIMVERTEX_H
#define KRVGL_NURBS_GRIDTRIMVERTEX_H

#include "TrimVertex.h"

namespace krvnurbs {

// Names a grid point by its u and v indices rather than by coordinates. GridTrimVertex wraps
// either such a point or a trim vertex, and a non-null g marks the grid case.
struct GridVertex {
    long gparam[2] = {0, 0};
    GridVertex() = default;
    GridVertex(long u, long v) : gparam{u, v} {}
    void set(long u, long v)
    {
        gparam[0] = u;
        gparam[1] = v;
    }
    // Returns the column before the step, which the cove loops compare with the end of the line.
    long nextu() { return gparam[0]++; }
    long prevu() { return gparam[0]--; }
};

// After some set calls t or g points into the object itself, so a plain copy would still refer to
// the source object.
struct GridTrimVertex {
    TrimVertex dummyt{};
    GridVertex dummyg;
    TrimVertex *t = nullptr;
    GridVertex *g = nullptr;

    void set(TrimVertex *v)
    {
        g = nullptr;
        t = v;
    }
    void set(REAL s, REAL tt)
    {
        g = nullptr;
        dummyt.param[0] = s;
        dummyt.param[1] = tt;
        dummyt.curveId = 0;
        t = &dummyt;
    }
    void set(long i, long j)
    {
        dummyg.set(i, j);
        g = &dummyg;
    }
    void set(GridVertex *v) { g = v; }
    int isGridVert() const { return g != nullptr; }
    int isTrimVert() const { return g == nullptr; }
    // Valid only for a trim vertex, since t may be null or stale for a grid point.
    REAL s() const { return t->param[0]; }
    REAL tcoord() const { return t->param[1]; }
};

} // namespace krvnurbs

#endif
