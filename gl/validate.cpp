// Vertex validation and clip codes.  Minimal form: derived values are not
// computed yet; the validation procedures only mark what was asked for.
#include "glcontext.h"

extern "C" {


void __glSetClipCodes2(__glRenderContext *, __glVertexRecord *) {}
void __glSetClipCodes3(__glRenderContext *, __glVertexRecord *) {}
void __glSetClipCodes4(__glRenderContext *, __glVertexRecord *) {}
void __glValidateVertex2(__glRenderContext *, __glVertexRecord *vx, GLuint needs) { vx->validMask |= needs; }
void __glValidateVertex3(__glRenderContext *, __glVertexRecord *vx, GLuint needs) { vx->validMask |= needs; }
void __glValidateVertex4(__glRenderContext *, __glVertexRecord *vx, GLuint needs) { vx->validMask |= needs; }
void __glValidateWindow(__glRenderContext *, __glVertexRecord *vx, GLuint needs) { vx->validMask |= needs; }

void __glEndPrim(__glRenderContext *gc)
{
    gc->procs.vertexProc = __GL_NOP(__glVertexProc);
    gc->procs.endProc = __glEndPrim;
}
} // extern "C"
