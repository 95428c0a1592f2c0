// Fog.  Minimal form: fog is not applied yet.
#include "glcontext.h"

extern "C" {


void __glFogVertex(__glRenderContext *, __glVertexRecord *) {}
void __glFogFragmentFast(__glRenderContext *, __glFragment *, GLfloat) {}
void __glFogFragmentSlow(__glRenderContext *, __glFragment *, GLfloat) {}
} // extern "C"
