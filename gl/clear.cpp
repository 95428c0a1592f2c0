// Colour buffers and clearing.  Minimal form: the default clear procedure
// hands each named buffer to its own clear procedure.
#include "glcontext.h"

extern "C" {

void __glClearBuffers(__glRenderContext *gc, GLbitfield mask)
{
    if (mask & GL_COLOR_BUFFER_BIT) {
        GLenum db = gc->state.raster.drawBuffer;
        if ((db == GL_FRONT || db == GL_FRONT_AND_BACK) && gc->front.clear) {
            gc->front.clear(&gc->front);
        }
        if ((db == GL_BACK || db == GL_FRONT_AND_BACK) && gc->modes.doubleBufferMode && gc->back.clear) {
            gc->back.clear(&gc->back);
        }
    }
    if ((mask & GL_ACCUM_BUFFER_BIT) && gc->modes.haveAccumBuffer && gc->accumBuffer.clear) {
        gc->accumBuffer.clear(&gc->accumBuffer);
    }
    if ((mask & GL_STENCIL_BUFFER_BIT) && gc->modes.haveStencilBuffer && gc->stencilBuffer.clear) {
        gc->stencilBuffer.clear(&gc->stencilBuffer);
    }
    if ((mask & GL_DEPTH_BUFFER_BIT) && gc->modes.haveDepthBuffer && gc->depthBuffer.clear) {
        gc->depthBuffer.clear(&gc->depthBuffer);
    }
}

} // extern "C"
