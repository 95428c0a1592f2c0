// Evaluators.  Minimal form: the initial grids and the per-target size of a
// control point; maps are not kept or evaluated yet.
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

// Floats per control point of a map target; -1 for anything else.
GLint __glEvalComputeK(GLenum target)
{
    static const GLint k[9] = {4, 1, 3, 1, 2, 3, 4, 3, 4};
    if (target >= GL_MAP1_COLOR_4 && target <= GL_MAP1_VERTEX_4) {
        return k[target - GL_MAP1_COLOR_4];
    }
    if (target >= GL_MAP2_COLOR_4 && target <= GL_MAP2_VERTEX_4) {
        return k[target - GL_MAP2_COLOR_4];
    }
    return -1;
}

} // extern "C"
