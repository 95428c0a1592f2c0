// Curve evaluator interface of the back end; every operation is empty here.
#ifndef KRVGL_NURBS_BASICCURVEEVALUATOR_H
#define KRVGL_NURBS_BASICCURVEEVALUATOR_H

#include "CachingEvaluator.h"

namespace krvnurbs {

// Gives curve output a default that does nothing: each virtual function ignores its arguments, so
// a derived evaluator overrides just what it supports. None is pure, so the class can also be
// instantiated to discard curve output.
class BasicCurveEvaluator : public CachingEvaluator {
public:
    virtual void domain1f(float, float) {}
    virtual void range1f(long, float *, float *) {}
    virtual void enable(long) {}
    virtual void disable(long) {}
    virtual void bgnmap1f(long) {}
    virtual void map1f(long, float, float, long, long, float *) {}
    virtual void mapgrid1f(long, float, float) {}
    virtual void mapmesh1f(long, long, long) {}
    virtual void evalcoord1f(long, float) {}
    virtual void endmap1f() {}
    virtual void bgnline() {}
    virtual void endline() {}
};

} // namespace krvnurbs

#endif
