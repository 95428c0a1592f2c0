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

void __glPixmapInitGraphicsState(__glRenderContext *) {}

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

} // extern "C"

// One back end of a context: its frame store, colour buffers, procedures and
// window bias.
struct __glPixmapBackEnd {
    __glFrameStore *frameStore;
    __glColorBuffer front, back;
    __glProcTable procs;
    GLint xOffset, yOffset;
};

// Per context: the window back end while it draws into pixmaps, the pixmap
// back end while it draws into windows.
struct __glPixmapSwitch {
    GLboolean onPixmap;
    GLboolean haveWindow, havePixmap;
    __glPixmapBackEnd window, pixmap;
};

namespace {

void capture(__glXRenderContext *xgc, __glPixmapBackEnd &set)
{
    __glRenderContext *gc = &xgc->gc;
    set.frameStore = xgc->frameStore;
    set.front = gc->front;
    set.back = gc->back;
    set.procs = gc->procs;
    set.xOffset = gc->xOffset;
    set.yOffset = gc->yOffset;
}

void install(__glXRenderContext *xgc, const __glPixmapBackEnd &set)
{
    __glRenderContext *gc = &xgc->gc;
    // The alpha-test table belongs to the context, whichever back end.
    GLubyte *table = gc->front.alphaTestTable;
    const GLint tableSize = gc->front.alphaTestTableSize;
    xgc->frameStore = set.frameStore;
    gc->front = set.front;
    gc->back = set.back;
    gc->front.alphaTestTable = table;
    gc->front.alphaTestTableSize = tableSize;
    gc->back.alphaTestTable = nullptr;
    gc->back.alphaTestTableSize = 0;
    gc->frontBuffer = &gc->front;
    gc->backBuffer = gc->modes.doubleBufferMode ? &gc->back : nullptr;
    gc->procs = set.procs;
    gc->xOffset = set.xOffset;
    gc->yOffset = set.yOffset;
}

__glPixmapSwitch *switchOf(__glXRenderContext *xgc)
{
    if (!xgc->pixmapSwitch) {
        xgc->pixmapSwitch = static_cast<__glPixmapSwitch *>(std::calloc(1, sizeof(__glPixmapSwitch)));
        if (!xgc->pixmapSwitch) {
            __glDprintf("DIAG", "software buffer allocation failed.");
            __glError(&xgc->gc, "out of memory.");
        }
    }
    return xgc->pixmapSwitch;
}

} // namespace

extern "C" {

GLboolean __glPixmapEnter(__glXRenderContext *xgc, GLboolean hasRecord)
{
    __glPixmapSwitch *sw = switchOf(xgc);
    if (sw->onPixmap) {
        return hasRecord ? GL_FALSE : GL_TRUE;
    }
    capture(xgc, sw->window);
    sw->haveWindow = GL_TRUE;
    sw->onPixmap = GL_TRUE;
    if (sw->havePixmap) {
        install(xgc, sw->pixmap);
        if (xgc->graphicsInitialised) {
            __glPickAll(&xgc->gc);
        }
        return hasRecord ? GL_FALSE : GL_TRUE;
    }
    return GL_TRUE;
}

void __glPixmapLeave(__glXRenderContext *xgc)
{
    __glPixmapSwitch *sw = xgc->pixmapSwitch;
    if (!sw || !sw->onPixmap) {
        return;
    }
    capture(xgc, sw->pixmap);
    sw->havePixmap = GL_TRUE;
    sw->onPixmap = GL_FALSE;
    if (!sw->haveWindow) {
        return;
    }
    install(xgc, sw->window);
    __glRenderContext *gc = &xgc->gc;
    if (xgc->graphicsInitialised) {
        __glPickAll(gc);
        // The window's size, as its front buffer last knew it.
        __glim_Viewport(0, 0, gc->front.header.width, gc->front.header.height);
    }
}

void __glPixmapForgetContext(__glXRenderContext *xgc)
{
    std::free(xgc->pixmapSwitch);
    xgc->pixmapSwitch = nullptr;
}

void __glPixmapResetContextToWindow(__glRenderContext *gc)
{
    __glPixmapLeave(__glXFromGL(gc));
}

void __glPixmapResetContextToPixmap(__glRenderContext *gc)
{
    __glPixmapEnter(__glXFromGL(gc), GL_TRUE);
}

void __glPixmapDDXFlush(__glRenderContext *gc)
{
    __glXimgFlush(gc);
}

// A context destroyed while this pixmap still held it goes with the record.
void __glPixmapDestroyDrawable(__glXPixmapRecord *pixmap, __glDrawableRecord *dr)
{
    __glXRenderContext *bound = dr->boundContext;
    // The pixmap's images are this back end's, whatever back end the
    // context that drew there uses now.
    __glXimgDestroyDrawable(dr);
    __glDDXFreeDrawable(pixmap->pixmap, dr);
    if (bound && bound != &__glXNullContext && bound->destroyPending && !__glDDXBoundContext(bound)) {
        __glDDXDestroyContext(bound);
    }
}

} // extern "C"
