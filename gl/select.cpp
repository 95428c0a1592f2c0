// Selection.  Minimal form: hits are not recorded yet.
#include "glcontext.h"

extern "C" {


void __glSelectPoint(__glRenderContext *, __glVertexRecord *) {}
void __glSelectLine(__glRenderContext *, __glVertexRecord *, __glVertexRecord *) {}
void __glSelectTriangle(__glRenderContext *, __glVertexRecord *, __glVertexRecord *, __glVertexRecord *) {}
} // extern "C"
