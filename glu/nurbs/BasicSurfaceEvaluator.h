// Surface evaluator interface of the back end; every operation is empty here.
#ifndef KRVGL_NURBS_BASICSURFACEEVALUATOR_H
#define KRVGL_NURBS_BASICSURFACEEVALUATOR_H

#include "CachingEvaluator.h"

namespace krvnurbs {

// Gives surface output a default that does nothing, from map definition through grids and meshes
// to strips and lines. A derived evaluator overrides the calls it can serve, and a call it leaves
// alone is dropped without an error.
class BasicSurfaceEvaluator : public CachingEvaluator {
public:
    virtual void range2f(long, float *, float *) {}
    virtual void domain2f(float, float, float, float) {}
    virtual void enable(long) {}
    virtual void disable(long) {}
    virtual void bgnmap2f(long) {}
    virtual void map2f(long, float, float, long, long, float, float, long, long, float *) {}
    virtual void mapgrid2f(long, float, float, long, float, float) {}
    virtual void mapmesh2f(long, long, long, long, long) {}
    virtual void evalcoord2f(long, float, float) {}
    // Takes integers where evalcoord2f takes floats: it addresses a point of the grid, not a
    // parameter pair.
    virtual void evalpoint2i(long, long) {}
    virtual void endmap2f() {}
    virtual void polymode(long) {}
    virtual void bgnline() {}
    virtual void endline() {}
    virtual void bgnclosedline() {}
    virtual void endclosedline() {}
    virtual void bgntmesh(long) {}
    virtual void swaptmesh() {}
    virtual void endtmesh() {}
    virtual void bgnqstrip() {}
    virtual void endqstrip() {}
};

} // namespace krvnurbs

#endif
