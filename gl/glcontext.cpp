// The current context, the null context, error recording and glGetError.
#include "glcontext.h"

extern "C" {

// Zero-filled apart from its table, which does nothing in every slot.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
__glRenderContext __glNullContext = {.dispatch = &__glNullContextTable};
#pragma GCC diagnostic pop

__glGlobalRec __gl = {&__glNullContext};

void __glNop(void)
{
}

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

GLenum __glim_GetError(void)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN(0);
    GLenum code = gc->errorCode;
    gc->errorCode = GL_NO_ERROR;
    return code;
}

} // extern "C"
