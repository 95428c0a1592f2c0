// Blending.  Minimal form: the blend picker chooses nothing yet.
#include "glcontext.h"

extern "C" {


void __glGenericPickBlendProcs(__glRenderContext *) {}
} // extern "C"
