// Evaluators.  Minimal form: the initial grids; maps are not kept or
// evaluated yet.
#include "glcontext.h"

extern "C" {

void __glInitEvaluatorState(__glRenderContext *gc)
{
    __glEvaluatorGridState &e = gc->state.evaluator;
    e.u1 = __glEvaluatorGrid1{1, 0.0f, 1.0f};
    e.u2 = __glEvaluatorGrid2{1, 1, 0.0f, 1.0f, 0.0f, 1.0f};
}

void __glFreeEvaluatorState(__glRenderContext *) {}
void __glDoEvalCoord1(__glRenderContext *, GLfloat) {}
void __glDoEvalCoord2(__glRenderContext *, GLfloat, GLfloat) {}

} // extern "C"
