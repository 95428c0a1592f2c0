// Line, triangle and polygon clipping.  Minimal form: primitives are not
// clipped or drawn yet.
#include "glcontext.h"

extern "C" {


void __glClipLine(__glRenderContext *, __glVertexRecord *, __glVertexRecord *) {}
void __glClipTriangle(__glRenderContext *, __glVertexRecord *, __glVertexRecord *, __glVertexRecord *) {}
void __glClipPolygon(__glRenderContext *, __glVertexRecord *, GLint) {}
void __glGenericPickParameterClipProcs(__glRenderContext *) {}
} // extern "C"
