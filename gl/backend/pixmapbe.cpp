// Pixmap back end.  A context drawing into a GLX pixmap uses the XImage back
// end's buffers: the colour buffer is a client-side image of the pixmap's
// depth and visual layout, the depth, stencil and accumulation buffers are
// software memory of the pixmap's size, and glFlush/glFinish put the image
// into the pixmap.
#include <cstdlib>

#include "glxcontext.h"
#include "ximage.h"

extern "C" {

void __glPixmapInitBuffers(__glRenderContext *gc, __glDDXVisualConfig *config)
{
    __glXimgInitBuffers(gc, config, gc, __glXFromGL(gc)->visual);
}

void __glPixmapInitMethods(__glRenderContext *gc)
{
    __glXimgInitMethods(gc);
}

void __glPixmapInitGraphicsState(__glRenderContext *)
{
}

// Sets up the drawable's images for the current GLX pixmap: the layout
// follows the pixmap's own visual and depth (a pixmap has no window
// attributes to read).
void __glPixmapInitAncillaryBuffers(__glDrawableRecord *dr)
{
    __glXPixmapRecord *px = __glXGetCurrentGLXPixmap();
    __glXimgInitDrawable(dr);
    if (px && px->image) {
        __glXimgSetLayout(dr, px->visual, px->image->depth);
    }
}

// The pixmap's size never changes: one clip rectangle covers it and the
// buffers follow it (they may hold another drawable's size when the context
// drew elsewhere since).
void __glPixmapUpdateDrawable(__glDrawableRecord *dr, __glXPixmapRecord *px)
{
    auto *rect = static_cast<__glClipRect *>(std::calloc(1, sizeof(__glClipRect)));
    if (rect) {
        *rect = __glClipRect{0, 0, GLshort(px->width), GLshort(px->height)};
        std::free(dr->clipRects);
        dr->clipRects = rect;
        dr->clipRectCount = 1;
    }
    dr->visibility = 1;
    __glXResizeDrawable(dr, px->width, px->height);
}

void __glPixmapResetContextToWindow(__glRenderContext *)
{
}

void __glPixmapResetContextToPixmap(__glRenderContext *)
{
}

void __glPixmapDDXFlush(__glRenderContext *gc)
{
    __glXimgFlush(gc);
}

// A context destroyed while this pixmap still held it goes with the record.
void __glPixmapDestroyDrawable(__glXPixmapRecord *pixmap, __glDrawableRecord *dr)
{
    __glXRenderContext *bound = dr->boundContext;
    __glDDXFreeDrawable(pixmap->pixmap, dr);
    if (bound && bound != &__glXNullContext && bound->destroyPending && !__glDDXBoundContext(bound)) {
        __glDDXDestroyContext(bound);
    }
}

} // extern "C"
