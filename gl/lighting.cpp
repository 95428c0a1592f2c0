// Lighting computation and colour material.  Minimal form: nothing is
// precomputed and the colour procedures are not chosen yet.
#include "glcontext.h"

extern "C" {


void __glValidateLighting(__glRenderContext *) {}
void __glGenericPickLightVertexProcs(__glRenderContext *) {}
void __glGenericPickColorMaterialProcs(__glRenderContext *) {}
} // extern "C"
