// Curve evaluator that turns the back end's output into GL evaluator commands.
#ifndef KRVGL_NURBS_OPENGLCURVEEVALUATOR_H
#define KRVGL_NURBS_OPENGLCURVEEVALUATOR_H

#include "BasicCurveEvaluator.h"

namespace krvnurbs {

// Keeps no state of its own: the working overrides act on the current GL context, so evalcoord1f
// belongs between bgnline and endline, while domain1f and range1f do nothing and the parameter
// limits reach GL through map1f and mapgrid1f.
class OpenGLCurveEvaluator : public BasicCurveEvaluator {
public:
    void domain1f(float, float) override {}
    void range1f(long, float *, float *) override {}
    void enable(long type) override;
    void disable(long type) override;
    void bgnmap1f(long) override;
    void map1f(long type, float ulo, float uhi, long stride, long order, float *pts) override;
    void mapgrid1f(long n, float u0, float u1) override;
    void mapmesh1f(long style, long from, long to) override;
    void evalcoord1f(long id, float u) override;
    void endmap1f() override;
    void bgnline() override;
    void endline() override;
};

} // namespace krvnurbs

#endif
