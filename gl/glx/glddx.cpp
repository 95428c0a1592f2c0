// The device context layer: creating, binding and destroying the GL side of
// a GLX context, and the drawable records of the X drawables it draws on.
#include <X11/Xatom.h>

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "dlist.h"
#include "glxcontext.h"
#include "leo.h"

// Last: its macros must not reach the standard headers.
#include <X11/Xlibint.h>

extern "C" {

void __glDDXFinish(__glRenderContext *) {}

void __glDDXFlush(__glRenderContext *) {}

// ---------------------------------------------------------------------------
// Window identity stamps.  A window's id can be reused by a new window once
// the old one is gone; the stamp property tells the two apart.

static GLuint nextStamp = 1;

static Atom stampAtom(Display *dpy)
{
    return XInternAtom(dpy, "_KRV_GL_DRAWABLE", False);
}

static void writeStamp(__glDrawableRecord *dr)
{
    long value = long(dr->stamp);
    __glXBeginErrorTrap(dr->display);
    XChangeProperty(dr->display, dr->drawable, stampAtom(dr->display), XA_INTEGER, 32, PropModeReplace,
                    reinterpret_cast<unsigned char *>(&value), 1);
    __glXEndErrorTrap(dr->display);
}

// TRUE when the window still exists and carries the record's stamp.
static GLboolean windowMatches(Display *dpy, XID window, GLuint stamp)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    __glXBeginReplyTrap(dpy);
    int status =
        XGetWindowProperty(dpy, window, stampAtom(dpy), 0, 1, False, XA_INTEGER, &type, &format, &count, &after, &data);
    int error = __glXEndReplyTrap(dpy);
    GLboolean match = GL_FALSE;
    if (error == 0 && status == Success && data && type == XA_INTEGER && format == 32 && count == 1) {
        match = GLuint(*reinterpret_cast<long *>(data)) == stamp ? GL_TRUE : GL_FALSE;
    }
    if (data) {
        XFree(data);
    }
    return match;
}

// ---------------------------------------------------------------------------
// Contexts.

static GLint trailingZeros(unsigned long mask)
{
    if (mask == 0) {
        return 0;
    }
    GLint n = 0;
    while (!(mask & 1ul) && n < 63) {
        mask >>= 1;
        n++;
    }
    return n;
}

void __glDDXCreateContext(__glDDXVisualConfig *config, Visual *visual, __glXRenderContext *xgc,
                          __glXRenderContext *share)
{
    __glRenderContext *gc = &xgc->gc;
    if (config->rgba && visual) {
        xgc->redShift = trailingZeros(visual->red_mask);
        xgc->greenShift = trailingZeros(visual->green_mask);
        xgc->blueShift = trailingZeros(visual->blue_mask);
    }
    gc->dispatch = &__glImmedTable;
    gc->procs.pickMethods = __GL_NOP(__glProc);
    gc->procs.initDrawable = __GL_NOP(void (*)(__glRenderContext *, __glDrawableRecord *));
    gc->procs.makeDrawCurrent = __GL_NOP(void (*)(__glRenderContext *, __glDrawableRecord *, __glDrawableRecord *));
    gc->procs.destroyDrawable = __GL_NOP(void (*)(__glRenderContext *, __glDrawableRecord *));

    __glVisualModes &m = gc->modes;
    m.colorIndexMode = config->rgba ? GL_FALSE : GL_TRUE;
    m.rgbMode = config->rgba ? GL_TRUE : GL_FALSE;
    m.redBits = config->redSize;
    m.greenBits = config->greenSize;
    m.blueBits = config->blueSize;
    m.alphaBits = config->alphaSize;
    m.rgbBits = config->bufferSize;
    m.numAuxBuffers = config->auxBuffers;
    m.haveAccumBuffer =
        (config->accumRedSize || config->accumGreenSize || config->accumBlueSize || config->accumAlphaSize) ? GL_TRUE
                                                                                                            : GL_FALSE;
    m.doubleBufferMode = config->doubleBuffer ? GL_TRUE : GL_FALSE;
    m.haveDepthBuffer = config->depthSize ? GL_TRUE : GL_FALSE;
    m.haveStencilBuffer = config->stencilSize ? GL_TRUE : GL_FALSE;
    m.haveAlphaBuffer = config->alphaSize ? GL_TRUE : GL_FALSE;

    __glCreateDirtyState(gc);

    GLint type = xgc->frameStore ? xgc->frameStore->type : __GL_FS_NONE;
    if (xgc->direct && (type == __GL_FS_GX1 || type == __GL_FS_GX2 || type == __GL_FS_GX3)) {
        __glCG6InitBuffers(gc, config);
        __glCG6InitMethods(gc);
    } else if (xgc->direct && type == __GL_FS_BOARD) {
        __glLeoInitBuffers(gc, config);
        __glLeoInitMethods(gc);
    } else if (xgc->direct && type != __GL_FS_NONE) {
        __glImplementationError(gc, "framestore type (%d) not supported.", type);
    } else {
        __glXimgInitBuffers(gc, config, gc, visual);
        __glXimgInitMethods(gc);
    }

    // The reset gave the context a store of its own; a shared context
    // takes the share context's store instead.
    if (share && share->gc.lists.shared) {
        __glFreeListState(gc);
        gc->lists.shared = __glShareListSharedState(&share->gc);
    } else if (!gc->lists.shared) {
        gc->lists.shared = __glCreateListSharedState(gc);
    }
    xgc->destroyPending = GL_FALSE;
}

GLboolean __glDDXBoundContext(__glXRenderContext *gc)
{
    void *value = nullptr;
    for (GLint i = __glXFindNextResource(__GLX_RES_DRAWABLE, &value, 0); i >= 0;
         i = __glXFindNextResource(__GLX_RES_DRAWABLE, &value, i + 1)) {
        if (static_cast<__glDrawableRecord *>(value)->boundContext == gc) {
            return GL_TRUE;
        }
    }
    return GL_FALSE;
}

GLint __glDDXDrawableCount(void)
{
    GLint n = 0;
    void *value = nullptr;
    for (GLint i = __glXFindNextResource(__GLX_RES_DRAWABLE, &value, 0); i >= 0;
         i = __glXFindNextResource(__GLX_RES_DRAWABLE, &value, i + 1)) {
        n++;
    }
    return n;
}

void __glDDXDestroyContext(__glXRenderContext *xgc)
{
    if (__glDDXBoundContext(xgc)) {
        xgc->destroyPending = GL_TRUE;
        return;
    }
    __glRenderContext *gc = &xgc->gc;
    __glFreeEvaluatorState(gc);
    __glFreeListState(gc);
    __glFreePixelState(gc);
    __glFreeAlphaTest(gc);
    __glFreeAttributeState(gc);
    __glFreeTextureState(gc);
    __glFreeDirtyState(gc);
    __glPixmapForgetContext(xgc);
    if (__gl.context == gc) {
        __gl.context = &__glNullContext;
    }
    if (__glX == xgc) {
        __glX = &__glXNullContext;
    }
    std::free(xgc);
}

GLboolean __glDDXCopyContext(__glXRenderContext *dst, __glXRenderContext *src, GLuint mask)
{
    return __glCopyContext(&dst->gc, &src->gc, mask) >= 0 ? GL_TRUE : GL_FALSE;
}

// ---------------------------------------------------------------------------
// Drawable records.

// A context that was only waiting for its drawables goes once none holds it.
static void destroyIfReleased(__glXRenderContext *gc)
{
    if (gc && gc != &__glXNullContext && gc->destroyPending && !__glDDXBoundContext(gc)) {
        __glDDXDestroyContext(gc);
    }
}

// Releases one buffer's software memory of a drawable.  When the buffer
// currently uses that memory its own destroy procedure frees it (and lets
// the back end drop what wraps it); otherwise the context has since moved to
// another drawable and the block is freed here.
} // extern "C"

template <class Destroy>
static void releaseMemory(__glSoftMemory &mem, __glBufferHeader *header, Destroy destroy)
{
    if (header && mem.allocation && header->allocation == mem.allocation) {
        destroy();
        header->allocation = nullptr;
        header->base = nullptr;
    } else if (mem.allocation) {
        std::free(mem.allocation);
    }
    mem = __glSoftMemory{};
}

extern "C" {

void __glDDXFreeDrawable(XID drawable, __glDrawableRecord *dr)
{
    __glXRenderContext *owner = dr->ownerContext;
    if (owner) {
        __glRenderContext *gc = &owner->gc;
        if (gc->procs.destroyDrawable) {
            gc->procs.destroyDrawable(gc, dr);
        }
        auto call = [](auto proc, auto *arg) {
            return [proc, arg] {
                if (proc) {
                    proc(arg);
                }
            };
        };
        releaseMemory(dr->frontColor, &gc->front.header, call(gc->front.destroy, &gc->front));
        releaseMemory(dr->frontAlpha, &gc->front.alphaHeader, call(gc->front.destroyAlpha, &gc->front.alphaHeader));
        releaseMemory(dr->backColor, &gc->back.header, call(gc->back.destroy, &gc->back));
        releaseMemory(dr->backAlpha, &gc->back.alphaHeader, call(gc->back.destroyAlpha, &gc->back.alphaHeader));
        releaseMemory(dr->stencil, &gc->stencilBuffer.header,
                      call(gc->stencilBuffer.destroy, &gc->stencilBuffer.header));
        releaseMemory(dr->depth, &gc->depthBuffer.header, call(gc->depthBuffer.destroy, &gc->depthBuffer.header));
        releaseMemory(dr->accum, &gc->accumBuffer.header, call(gc->accumBuffer.destroy, &gc->accumBuffer.header));
    } else {
        auto none = [] {};
        for (__glSoftMemory *m :
             {&dr->frontColor, &dr->frontAlpha, &dr->backColor, &dr->backAlpha, &dr->stencil, &dr->depth, &dr->accum}) {
            releaseMemory(*m, nullptr, none);
        }
    }
    std::free(dr->clipRects);
    dr->clipRects = nullptr;
    dr->clipRectCount = 0;
    if (dr->dgaHandle) {
        __glXDisableDGA(dr);
    }
    // No context keeps pointing at a released record.
    for (__glXRenderContext *gc : {dr->boundContext, dr->ownerContext, __glX}) {
        if (gc && gc->drawableRecord == dr) {
            gc->drawableRecord = nullptr;
        }
    }
    __glXDeleteResource(__GLX_RES_DRAWABLE, drawable);
    std::free(dr);
}

// Releases a stale record and, when it was the last holder of a context
// waiting to be destroyed, that context.
static void releaseStale(__glDrawableRecord *dr)
{
    XID id = dr->drawable;
    dr->drawable = 0;
    __glXRenderContext *bound = dr->boundContext;
    __glDDXFreeDrawable(id, dr);
    destroyIfReleased(bound);
}

} // extern "C"

// Releases every record for which `gone` holds.
template <class Gone>
static void releaseRecords(Gone gone)
{
    void *value = nullptr;
    GLint i = 0;
    while ((i = __glXFindNextResource(__GLX_RES_DRAWABLE, &value, i)) >= 0) {
        auto *dr = static_cast<__glDrawableRecord *>(value);
        if (gone(dr)) {
            releaseStale(dr);
        } else {
            i++;
        }
    }
}

// The connections whose closing drops the records drawn through them.
static std::vector<Display *> closeHooked;

// A closing connection takes its GLX pixmaps and drawables with it: every
// record made through it is released, so that no record is left pointing at
// it (a drawable of a later connection can get the same id).  The hooks of
// the connection's other users may have run already (Xlib runs the newest
// first); the release asks the closing connection nothing through them
// (see releaseSegment in ximgshm.cpp).
static int closeDisplayHook(Display *dpy, XExtCodes *)
{
    __glXDestroyGLXPixmapsOf(dpy);
    releaseRecords([dpy](const __glDrawableRecord *dr) { return dr->display == dpy; });
    closeHooked.erase(std::remove(closeHooked.begin(), closeHooked.end(), dpy), closeHooked.end());
    return 0;
}

extern "C" {

void __glDDXFollowConnection(Display *dpy)
{
    if (!dpy || std::find(closeHooked.begin(), closeHooked.end(), dpy) != closeHooked.end()) {
        return;
    }
    if (XExtCodes *codes = XAddExtension(dpy)) {
        XESetCloseDisplay(dpy, codes->extension, closeDisplayHook);
        closeHooked.push_back(dpy);
    }
}

void __glDDXValidateDrawables(void)
{
    releaseRecords([](__glDrawableRecord *dr) {
        if (__glXIsGLXPixmap(dr->drawable) || !dr->display) {
            return false;
        }
        if (dr->dgaHandle) {
            return !__glXValidDGA(dr);
        }
        // Drawn through X: the window must still exist and be the one the
        // record was made for.
        return !windowMatches(dr->display, dr->drawable, dr->stamp);
    });
}

GLboolean __glDDXMakeCurrent(__glXRenderContext *xgc, __glXRenderContext *prev, XID drawable, char *errorName)
{
    if (prev && prev != &__glXNullContext && __glGetSyncXimgBeforeMakeCurHint()) {
        prev->gc.procs.beforeMakeCurrent(&prev->gc);
    }
    void *value = nullptr;
    if (xgc == &__glXNullContext) {
        if (drawable && __glXFindResource(__GLX_RES_DRAWABLE, drawable, &value)) {
            __glDDXFreeDrawable(drawable, static_cast<__glDrawableRecord *>(value));
        }
        return GL_TRUE;
    }
    __glRenderContext *gc = &xgc->gc;
    const GLboolean isPixmap = __glXIsGLXPixmap(drawable);

    __glDrawableRecord *dr = nullptr;
    if (__glXFindResource(__GLX_RES_DRAWABLE, drawable, &value)) {
        dr = static_cast<__glDrawableRecord *>(value);
        if (!isPixmap && dr->display && !windowMatches(dr->display, drawable, dr->stamp)) {
            // A new window under a destroyed window's id.
            releaseStale(dr);
            dr = nullptr;
        }
    }
    // A context moving between windows and pixmaps takes the back end of
    // the kind of drawable it is made current on.
    bool setUpPixmap = false;
    if (isPixmap) {
        setUpPixmap = __glPixmapEnter(xgc, dr ? GL_TRUE : GL_FALSE);
    } else {
        __glPixmapLeave(xgc);
    }
    if (setUpPixmap) {
        __glPixmapInitBuffers(gc, xgc->config);
        __glPixmapInitMethods(gc);
        __glPixmapInitGraphicsState(gc);
    }
    if (!dr) {
        if (!isPixmap) {
            __glDDXValidateDrawables();
        }
        dr = static_cast<__glDrawableRecord *>(__glCalloc(gc, 1, sizeof(__glDrawableRecord)));
        if (!dr) {
            __glDprintf("DIAG", "Memory allocation failed for drawable.");
            std::strcpy(errorName, "BadAlloc");
            return GL_FALSE;
        }
        if (!__glXAddResource(__GLX_RES_DRAWABLE, drawable, dr)) {
            __glFree(gc, dr);
            std::strcpy(errorName, "BadAlloc");
            return GL_FALSE;
        }
        dr->config = xgc->config;
        dr->initialised = 0;
    }

    __glXRenderContext *formerBound = dr->boundContext;
    xgc->drawableRecord = dr;
    dr->boundContext = xgc;
    dr->ownerContext = xgc;
    __gl.context = gc;
    gc->keptRows.asked = GL_FALSE; // the buffers' rows are asked for again
    if (formerBound != xgc) {
        destroyIfReleased(formerBound);
    }

    if (!dr->initialised) {
        dr->display = xgc->display;
        __glDDXFollowConnection(dr->display);
        dr->drawable = drawable;
        dr->frameStore = xgc->frameStore;
        if (isPixmap) {
            __glPixmapInitAncillaryBuffers(dr);
        } else {
            dr->stamp = nextStamp++;
            writeStamp(dr);
            __glXEnableDGA(dr);
            gc->procs.initDrawable(gc, dr);
        }
        dr->initialised = 1;
    }

    if (!isPixmap) {
        if ((xgc->direct && !dr->dgaHandle) || (!xgc->direct && dr->dgaHandle)) {
            // Set up again for this context's kind of access; a grab made
            // for the other kind is released, not dropped.
            __glXDisableDGA(dr);
            gc->procs.initDrawable(gc, dr);
            __glXEnableDGA(dr);
        }
        if (dr->dgaHandle) {
            __glXLockDGA(dr);
            __glXUpdateDGA(dr);
            __glXUnlockDGA(dr);
        } else {
            __glXUpdateDirectWindow(dr);
        }
    } else if (__glXPixmapRecord *px = __glXGetCurrentGLXPixmap()) {
        __glPixmapUpdateDrawable(dr, px);
    }

    // A context just set up for a pixmap was reset: it starts afresh there.
    if (!xgc->graphicsInitialised || setUpPixmap) {
        gc->dispatch = &__glImmedTable;
        __glPickAll(gc);
        xgc->graphicsInitialised = GL_TRUE;
        // The drawable's own size, also when its buffers could not be had.
        __glim_Viewport(0, 0, dr->width, dr->height);
        __glim_Scissor(0, 0, dr->width, dr->height);
    }

    if (!isPixmap) {
        __glDrawableRecord *prevRecord = prev && prev != &__glXNullContext ? prev->drawableRecord : nullptr;
        gc->procs.makeDrawCurrent(gc, prevRecord, dr);
    }
    return GL_TRUE;
}

} // extern "C"
