// Anti-aliased triangles.  Minimal form: not filled yet.
#include "glcontext.h"

extern "C" {


void __glFillAntiAliasedTriangle(__glRenderContext *, __glVertexRecord *, __glVertexRecord *, __glVertexRecord *,
                                 __glShade *)
{
}
} // extern "C"
