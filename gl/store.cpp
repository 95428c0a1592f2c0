// Fragment store procedures.  Minimal form: the store picker chooses
// nothing yet.
#include "glcontext.h"

extern "C" {


void __glGenericPickStoreProcs(__glRenderContext *) {}
} // extern "C"
