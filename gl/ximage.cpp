// XImage back end.  Minimal form: the colour format of the visual and the
// state reset; nothing is drawn or sent to the server yet.
#include "glxcontext.h"

extern "C" {

static GLfloat maxOf(GLint bits)
{
    return bits > 0 && bits < 32 ? GLfloat((1u << bits) - 1) : 255.0f;
}

void __glXimgInitBuffers(__glRenderContext *gc, __glDDXVisualConfig *config, __glRenderContext *, Visual *)
{
    __glColorBuffer &f = gc->front;
    f.header.context = gc;
    gc->back.header.context = gc;
    f.redScale = maxOf(config->redSize);
    f.greenScale = maxOf(config->greenSize);
    f.blueScale = maxOf(config->blueSize);
    f.alphaScale = maxOf(config->alphaSize);
    f.oneOverRedScale = 1.0f / f.redScale;
    f.oneOverGreenScale = 1.0f / f.greenScale;
    f.oneOverBlueScale = 1.0f / f.blueScale;
    f.oneOverAlphaScale = 1.0f / f.alphaScale;
    f.redMax = GLint(f.redScale);
    f.greenMax = GLint(f.greenScale);
    f.blueMax = GLint(f.blueScale);
    f.indexMask = config->bufferSize > 0 && config->bufferSize < 32 ? (1u << config->bufferSize) - 1 : 0xFFu;
    gc->depthBuffer.header.context = gc;
    gc->depthBuffer.scale = config->depthSize ? 4294965000u : 0;
    gc->stencilBuffer.header.context = gc;
    gc->accumBuffer.header.context = gc;
}

void __glXimgInitMethods(__glRenderContext *gc)
{
    __glSoftResetContext(gc);
}

void __glXimgInitDrawable(__glDrawableRecord *)
{
}

} // extern "C"
