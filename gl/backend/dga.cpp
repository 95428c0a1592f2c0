// Direct window access.  Minimal form: no window is ever grabbed (there is no
// direct graphics access); a window drawn through X has one clip rectangle
// covering it and its size is read from X.
#include <cstdlib>

#include "glxcontext.h"

extern "C" {

const char *__glXFrameBufferName(Display *, GLint)
{
    return "NoFB";
}

void __glXEnableDGA(__glDrawableRecord *dr)
{
    dr->dgaHandle = nullptr;
}

void __glXDisableDGA(__glDrawableRecord *dr)
{
    dr->dgaHandle = nullptr;
}

GLboolean __glXValidDGA(__glDrawableRecord *dr)
{
    return dr->dgaHandle != nullptr;
}

void __glXUpdateDGA(__glDrawableRecord *)
{
}

// The context whose buffers follow the drawable: the current one when it
// draws on it, else the one bound to it.
static __glXRenderContext *contextOf(__glDrawableRecord *dr)
{
    if (__glX && __glX != &__glXNullContext && __glX->drawableRecord == dr) {
        return __glX;
    }
    return dr->boundContext;
}

void __glXUpdateWindowGeometry(__glDrawableRecord *dr)
{
    XWindowAttributes attrs;
    __glXBeginErrorTrap(dr->display);
    Status ok = XGetWindowAttributes(dr->display, dr->drawable, &attrs);
    if (__glXEndErrorTrap(dr->display) != 0 || !ok) {
        return;
    }
    __glXResizeDrawable(dr, attrs.width, attrs.height);
}

void __glXResizeDrawable(__glDrawableRecord *dr, GLint width, GLint height)
{
    dr->width = width;
    dr->height = height;
    __glXRenderContext *xgc = contextOf(dr);
    if (!xgc) {
        return;
    }
    __glRenderContext *gc = &xgc->gc;
    gc->drawableWidth = width;
    gc->drawableHeight = height;
    __glComputeClipBox(gc);

    const __glDDXVisualConfig *c = dr->config;
    if (gc->front.update) {
        gc->front.update(dr, &dr->frontColor, &gc->front);
    }
    if (gc->front.updateAlpha) {
        gc->front.updateAlpha(dr, &dr->frontAlpha, &gc->front.alphaHeader);
    }
    if (c && c->doubleBuffer) {
        if (gc->back.update) {
            gc->back.update(dr, &dr->backColor, &gc->back);
        }
        if (gc->back.updateAlpha) {
            gc->back.updateAlpha(dr, &dr->backAlpha, &gc->back.alphaHeader);
        }
    }
    if (c && c->stencilSize && gc->stencilBuffer.update) {
        gc->stencilBuffer.update(dr, &dr->stencil, &gc->stencilBuffer);
    }
    if (c && c->depthSize && gc->depthBuffer.update) {
        gc->depthBuffer.update(dr, &dr->depth, &gc->depthBuffer);
    }
    if (c && (c->accumRedSize || c->accumGreenSize || c->accumBlueSize || c->accumAlphaSize) &&
        gc->accumBuffer.update) {
        gc->accumBuffer.update(dr, &dr->accum, &gc->accumBuffer);
    }
}

void __glXUpdateDirectWindow(__glDrawableRecord *dr)
{
    std::free(dr->clipRects);
    dr->clipRectCount = 0;
    dr->clipRects = static_cast<__glClipRect *>(std::calloc(1, sizeof(__glClipRect)));
    if (!dr->clipRects) {
        __glDprintf("DIAG", "directwin: Failed malloc for clip list.");
        __glError(&__glNullContext, "out of memory.");
    }
    dr->clipRectCount = 1;
    XWindowAttributes attrs;
    __glXBeginErrorTrap(dr->display);
    Status ok = XGetWindowAttributes(dr->display, dr->drawable, &attrs);
    if (__glXEndErrorTrap(dr->display) != 0 || !ok) {
        attrs.width = dr->width;
        attrs.height = dr->height;
    }
    dr->clipRects[0] = __glClipRect{0, 0, GLshort(attrs.width), GLshort(attrs.height)};
    dr->visibility = 1;
    __glXUpdateWindowGeometry(dr);
}

} // extern "C"
