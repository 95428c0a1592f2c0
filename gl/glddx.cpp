// The device context layer: creating, binding and destroying the GL side of
// a GLX context, and the drawable records of the X drawables it draws on.
#include "glcontext.h"

extern "C" {

void __glDDXFinish(__glRenderContext *)
{
}

void __glDDXFlush(__glRenderContext *)
{
}

} // extern "C"
