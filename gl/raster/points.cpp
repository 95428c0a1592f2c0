// Points and the alpha test.  Minimal form: points are not drawn and the
// alpha-test stage passes spans on unchanged.
#include "glcontext.h"

extern "C" {


void __glPoint2(__glRenderContext *, __glVertexRecord *) {}
void __glPoint3(__glRenderContext *, __glVertexRecord *) {}
void __glPoint4(__glRenderContext *, __glVertexRecord *) {}
void __glFastPoint2(__glRenderContext *, __glVertexRecord *) {}
void __glFastPoint3(__glRenderContext *, __glVertexRecord *) {}
void __glFastPoint4(__glRenderContext *, __glVertexRecord *) {}
void __glFastLitPoint2(__glRenderContext *, __glVertexRecord *) {}
void __glFastLitPoint3(__glRenderContext *, __glVertexRecord *) {}
void __glRenderAliasedPoint1(__glRenderContext *, __glVertexRecord *) {}
void __glRenderAliasedPointN(__glRenderContext *, __glVertexRecord *) {}
void __glRenderAntiAliasedCIPoint(__glRenderContext *, __glVertexRecord *) {}
void __glRenderAntiAliasedRGBPoint(__glRenderContext *, __glVertexRecord *) {}
void __glValidateAlphaTest(__glRenderContext *) {}
void __glAlphaTestSpan(__glColorBuffer *cfb, __glFragment *frag, __glShade *sh, GLint w)
{
    cfb->header.context->procs.spanAfterAlpha(cfb, frag, sh, w);
}
void __glStippleAlphaTestSpan(__glColorBuffer *cfb, __glFragment *frag, __glShade *sh, GLint w, GLuint *mask)
{
    cfb->header.context->procs.stippledSpanAfterAlpha(cfb, frag, sh, w, mask);
}
} // extern "C"
