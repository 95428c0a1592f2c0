// Fog.  Minimal form: fog is not applied yet.
#include "glcontext.h"

extern "C" {


GLfloat __glFogVertex(__glRenderContext *, __glVertexRecord *) { return 1.0f; }
void __glFogFragmentFast(__glRenderContext *, __glFragment *, GLfloat) {}
void __glFogFragmentSlow(__glRenderContext *, __glFragment *, GLfloat) {}

void __glInitFogState(__glRenderContext *gc)
{
    __glFogState &f = gc->state.fog;
    f.mode = GL_EXP;
    f.density = 1.0f;
    f.start = 0.0f;
    f.end = 1.0f;
    f.index = 0.0f;
    f.color = __glColor{0.0f, 0.0f, 0.0f, 0.0f};
}
} // extern "C"
