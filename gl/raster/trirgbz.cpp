// Fast fill: a smooth-shaded, depth-tested RGB triangle; fragments carry
// full alpha.
#include "trifill.h"

extern "C" {

void __glFillRGBZTriangle(__glRenderContext *gc, __glVertexRecord *p, __glVertexRecord *q, __glVertexRecord *r,
                          __glShade *sh)
{
    trifill::fill(gc, p, q, r, sh, trifill::RGBZModes{});
}

} // extern "C"
