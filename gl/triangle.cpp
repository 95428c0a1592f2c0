// Triangle set-up and span filling.  Minimal form: triangles are not
// filled yet.
#include "glcontext.h"

extern "C" {


// Supplies seven triangle procs that share one signature, a context and three vertex records, and
// have empty bodies: a call reads nothing, writes nothing and returns, so neither the vertices nor
// any context state changes and no pixel is drawn.
void __glFillTriangle(__glRenderContext *, __glVertexRecord *, __glVertexRecord *, __glVertexRecord *) {}
void __glFillRGBZTriangle(__glRenderContext *, __glVertexRecord *, __glVertexRecord *, __glVertexRecord *) {}
void __glFillFlatTriangle(__glRenderContext *, __glVertexRecord *, __glVertexRecord *, __glVertexRecord *) {}
void __glFillRGBTriangle(__glRenderContext *, __glVertexRecord *, __glVertexRecord *, __glVertexRecord *) {}
void __glRenderFlatTriangle(__glRenderContext *, __glVertexRecord *, __glVertexRecord *, __glVertexRecord *) {}
void __glRenderSmoothTriangle(__glRenderContext *, __glVertexRecord *, __glVertexRecord *, __glVertexRecord *) {}
void __glRenderMixedTriangle(__glRenderContext *, __glVertexRecord *, __glVertexRecord *, __glVertexRecord *) {}
} // extern "C"
