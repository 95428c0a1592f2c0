// Pixmap back end.  Minimal form: a context taken over for a GLX pixmap is
// reset with the pixmap's colour format; nothing is drawn into the image yet.
#include "glxcontext.h"

extern "C" {

void __glPixmapInitBuffers(__glRenderContext *gc, __glDDXVisualConfig *config)
{
    __glXimgInitBuffers(gc, config, gc, __glXFromGL(gc)->visual);
}

void __glPixmapInitMethods(__glRenderContext *gc)
{
    __glSoftResetContext(gc);
}

void __glPixmapInitGraphicsState(__glRenderContext *)
{
}

void __glPixmapInitAncillaryBuffers(__glDrawableRecord *)
{
}

void __glPixmapResetContextToWindow(__glRenderContext *)
{
}

void __glPixmapResetContextToPixmap(__glRenderContext *)
{
}

void __glPixmapDDXFlush(__glRenderContext *)
{
}

void __glPixmapDestroyDrawable(__glXPixmapRecord *pixmap, __glDrawableRecord *dr)
{
    __glDDXFreeDrawable(pixmap->pixmap, dr);
}

} // extern "C"
