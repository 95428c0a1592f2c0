// Matrix arithmetic and matrix stacks.  Minimal form: the matrix picker
// chooses nothing yet.
#include "glcontext.h"

extern "C" {


void __glGenericPickMatrixProcs(__glRenderContext *, __glMatrix *) {}

void __glInitTransformState(__glRenderContext *gc)
{
    gc->state.transform.matrixMode = GL_MODELVIEW;
    __glViewport &vp = gc->state.viewport;
    vp.zNear = 0.0;
    vp.zFar = 1.0;
    vp.zScale = GLfloat(gc->depthBuffer.scale) * 0.5f;
    vp.zCenter = GLfloat(gc->depthBuffer.scale) * 0.5f;
    gc->state.enables.normalize = GL_FALSE;
    gc->state.current.currentNormal.z = 1.0f;
}
} // extern "C"
