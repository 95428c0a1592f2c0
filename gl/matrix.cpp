// Matrix arithmetic and matrix stacks.  Minimal form: the matrix picker
// chooses nothing yet.
#include "glcontext.h"

extern "C" {


void __glGenericPickMatrixProcs(__glRenderContext *, __glMatrix *) {}
} // extern "C"
