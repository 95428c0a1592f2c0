// Direct window access.  Minimal form: no window is ever grabbed (there is no
// direct graphics access); a window's size is read from X.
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

void __glXUpdateDirectWindow(__glDrawableRecord *dr)
{
    XWindowAttributes attrs;
    __glXBeginErrorTrap(dr->display);
    Status ok = XGetWindowAttributes(dr->display, dr->drawable, &attrs);
    if (__glXEndErrorTrap(dr->display) != 0 || !ok) {
        return;
    }
    dr->width = attrs.width;
    dr->height = attrs.height;
    if (dr->boundContext) {
        dr->boundContext->gc.drawableWidth = attrs.width;
        dr->boundContext->gc.drawableHeight = attrs.height;
    }
}

} // extern "C"
