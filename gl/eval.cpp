// Evaluators.  Minimal form: only the per-target size of a control point.
#include "glcontext.h"

extern "C" {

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
