// Fast fill: a smooth-shaded RGB triangle without depth test; fragments
// carry full alpha.
#include "trifill.h"

extern "C" {

void __glFillRGBTriangle(__glRenderContext *gc, __glVertexRecord *p, __glVertexRecord *q, __glVertexRecord *r,
                         __glShade *sh)
{
    trifill::fill(gc, p, q, r, sh, trifill::RGBModes{});
}

} // extern "C"
