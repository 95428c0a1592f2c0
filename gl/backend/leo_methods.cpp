// ZX back-end methods.  So far only the depth question that binding a
// window asks; the method pickers and the software fall-back come with
// the board's drawing.
#include "leo.h"

extern "C" {

GLboolean __glLeoDepthDisabled(__glRenderContext *gc)
{
    return gc->modes.haveDepthBuffer ? GL_FALSE : GL_TRUE;
}

} // extern "C"
