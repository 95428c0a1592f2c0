// Stencil buffer.  Minimal form: the stencil tables are not built yet.
#include "glcontext.h"

extern "C" {


void __glValidateStencil(__glRenderContext *) {}
} // extern "C"
