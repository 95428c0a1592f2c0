// Fast fill: a flat-shaded RGBA triangle without depth test; every fragment
// takes the provoking vertex's colour.
#include "trifill.h"

extern "C" {

void __glFillFlatTriangle(__glRenderContext *gc, __glVertexRecord *p, __glVertexRecord *q, __glVertexRecord *r,
                          __glShade *sh)
{
    trifill::fill(gc, p, q, r, sh, trifill::FlatModes{});
}

} // extern "C"
