// The current context, the null context and error recording.
#include "glcontext.h"

extern "C" {

// Zero-filled apart from its table, which does nothing in every slot.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
__glRenderContext __glNullContext = {.dispatch = &__glNullContextTable};
#pragma GCC diagnostic pop

__glGlobalRec __gl = {&__glNullContext};

void __glSetError(__glRenderContext *gc, GLenum code)
{
    if (!gc) {
        gc = __gl.context;
    }
    if (gc->errorCode == GL_NO_ERROR) {
        gc->errorCode = code;
    }
    if (gc->procs.error) {
        gc->procs.error(gc, code);
    }
}

} // extern "C"
