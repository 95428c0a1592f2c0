// Lines.  Minimal form: lines are not drawn yet.
#include "glcontext.h"

extern "C" {


void __glRenderAliasLine(__glRenderContext *, __glVertexRecord *, __glVertexRecord *) {}
void __glRenderAntiAliasLine(__glRenderContext *, __glVertexRecord *, __glVertexRecord *) {}
} // extern "C"
