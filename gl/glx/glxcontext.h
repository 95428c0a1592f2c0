// The GLX side of a context, the per-drawable record, GLX pixmaps, and the
// operations of the device context layer and the GLX layer.
#ifndef KRVGL_GLXCONTEXT_H
#define KRVGL_GLXCONTEXT_H

#include <GL/glx.h>

#include "glcontext.h"
#include "glxconfig.h"

extern "C" {

struct __glXPixmapRecord;

// A GLX context: the GL context record followed by the GLX fields.
struct __glXRenderContextRec {
    __glRenderContext gc;
    __glDDXVisualConfig *config;
    __glDrawableRecord *drawableRecord;
    __glFrameStore *frameStore;
    GLboolean direct;
    GLboolean graphicsInitialised;
    GLboolean destroyPending;
    GLint redShift, greenShift, blueShift;
    GLint redBits, greenBits, blueBits; // channel widths of the visual's masks
    Display *display;
    XID drawable;
    Visual *visual;
    GLint screen;
    // The back end the context does not use now, kept while it draws into
    // a GLX pixmap or a window (pixmapbe.cpp).
    struct __glPixmapSwitch *pixmapSwitch;
};
typedef struct __glXRenderContextRec __glXRenderContext;

static inline __glXRenderContext *__glXFromGL(__glRenderContext *gc)
{
    return reinterpret_cast<__glXRenderContext *>(gc);
}

// Drawable access modes.
#define __GL_ACCESS_X 1
#define __GL_ACCESS_DIRECT 2

// A clip rectangle in window coordinates (origin bottom left, y upwards):
// x0 <= x < x1, y0 <= y < y1.
struct __glClipRect {
    GLshort x0, y0, x1, y1;
};

// One record per X drawable a context was made current on.
struct __glDrawableRecord {
    Display *display;
    XID drawable;
    GLint access;
    __glDDXVisualConfig *config;
    // Software memory of each buffer, in update order.
    __glSoftMemory frontColor, frontAlpha, backColor, backAlpha, stencil, depth, accum;
    void *dgaHandle;
    __glFrameStore *frameStore;
    GLint initialised;
    __glXRenderContext *boundContext;
    __glXRenderContext *ownerContext;
    // Identity stamp written on the window, so that a new window that
    // reuses a destroyed window's id is not taken for it.
    GLuint stamp;
    GLint width, height;
    GLint visibility;
    GLint clipRectCount;
    __glClipRect *clipRects; // owned by the record
    void *backEndPrivate;    // the XImage back end's __glXimgDrawable
};

// One GLX pixmap.
struct __glXPixmapRecord {
    XImage *image;
    Pixmap pixmap;
    Visual *visual;
    GLint screen;
    GLint reserved[2];
    GLint x, y, width, height;
    Display *display;
    GC gc;
    __glXPixmapRecord *next;
};

// The current GLX context; __glXNullContext when none is bound.
extern __glXRenderContext *__glX;
extern __glXRenderContext __glXNullContext;
extern GLint __glnNumDirect;

// Device context layer (glddx.cpp).
void __glDDXCreateContext(__glDDXVisualConfig *config, Visual *visual, __glXRenderContext *gc,
                          __glXRenderContext *share);
void __glDDXDestroyContext(__glXRenderContext *gc);
GLboolean __glDDXCopyContext(__glXRenderContext *dst, __glXRenderContext *src, GLuint mask);
GLboolean __glDDXMakeCurrent(__glXRenderContext *gc, __glXRenderContext *prev, XID drawable, char *errorName);
void __glDDXValidateDrawables(void);
GLboolean __glDDXBoundContext(__glXRenderContext *gc);
void __glDDXFreeDrawable(XID drawable, __glDrawableRecord *dr);
GLint __glDDXDrawableCount(void);
// Follows the connection's closing, which takes the GLX pixmaps and the
// drawable records made through it (once per connection).
void __glDDXFollowConnection(Display *dpy);

// Attribute stack and copy (glattrib.cpp).
GLint __glCopyContext(__glRenderContext *dst, const __glRenderContext *src, GLuint mask);
void __glFreeAttributeState(__glRenderContext *gc);

// GLX layer (glx.cpp).
void __glXInitScreens(Display *dpy);
GLboolean __glXIsGLXPixmap(XID id);
__glXPixmapRecord *__glXGetGLXPixmap(XID id);
__glXPixmapRecord *__glXGetCurrentGLXPixmap(void);
__glXPixmapRecord *__glXCreateXImage(Display *dpy, Visual *visual, GLint screen, Drawable drawable);
// Destroys the GLX pixmaps of a connection, as glXDestroyGLXPixmap does.
void __glXDestroyGLXPixmapsOf(Display *dpy);
void __glXErrorHandler(const char *name);

// X error trap: errors raised between begin and end are caught; end returns
// the first error code (0 when none). End waits for the server (one round
// trip); errors of requests sent before the trap began reach the handler
// installed before it.
void __glXBeginErrorTrap(Display *dpy);
int __glXEndErrorTrap(Display *dpy);
// The same for requests that wait for their reply (XGetGeometry and the
// like), without round trips of its own: by the time the reply is in, the
// server has reported every error up to the request.  Errors of requests
// sent before the trap began reach the handler installed before it.
void __glXBeginReplyTrap(Display *dpy);
int __glXEndReplyTrap(Display *dpy);

// X fonts (glxfont.cpp).
void __glXMakeFont(Font font, GLint first, GLint last, GLint list);

// Frame-store probe (fbprobe.cpp) and direct window access (dga.cpp).
__glFrameStore *__glFrameStoreInit(const char *deviceName, GLboolean xRendering);
const char *__glXFrameBufferName(Display *dpy, GLint screen);
void __glXEnableDGA(__glDrawableRecord *dr);
void __glXDisableDGA(__glDrawableRecord *dr);
GLboolean __glXValidDGA(__glDrawableRecord *dr);
void __glXUpdateDGA(__glDrawableRecord *dr);
void __glXUpdateDirectWindow(__glDrawableRecord *dr);
void __glXUpdateWindowGeometry(__glDrawableRecord *dr);
void __glXEnableDirectWindow(__glDrawableRecord *dr);
// The window lock of a drawable with a direct-access handle (nothing for
// one without): the outermost lock learns whether the window changed;
// __glXLockAndCheckDGA also rebuilds the clip rectangles and the buffers
// when it did.  Locks nest.
void __glXLockDGA(__glDrawableRecord *dr);
void __glXUnlockDGA(__glDrawableRecord *dr);
void __glXLockAndCheckDGA(__glDrawableRecord *dr);
void *__glXGrabDGAWindow(Display *dpy, Window window);
GLint __glXCountClipRects(__glDrawableRecord *dr);
// Window pixel (wx, wy) lies in one of the drawable's clip rectangles
// (walked from the last to the first).
GLboolean __glXInClipRects(const __glDrawableRecord *dr, GLint wx, GLint wy);
void __glXBuildClipRects(__glDrawableRecord *dr, GLint count);
void __glXPrintDirectWindow(__glDrawableRecord *dr);
// The current window's box from X: bottom-left corner on the screen (y
// upwards from the screen's bottom) and size.
void __glXGetXWindowBox(GLint *x, GLint *y, GLint *width, GLint *height);
void __glXGrabWids(GLint *wid, GLint *dbl);
void *__glXDgaWidInfo(GLboolean lock);
void *__glXDgaDbInfo(GLboolean lock);
GLint __glXDgaGrabFCS(GLint count);
GLint __glXDgaGrabZbuf(GLint count);
// Gives the drawable and the buffers of the context drawing on it the size.
void __glXResizeDrawable(__glDrawableRecord *dr, GLint width, GLint height);

// XImage back end (ximage.cpp).
void __glXimgInitBuffers(__glRenderContext *gc, __glDDXVisualConfig *config, __glRenderContext *gc2, Visual *visual);
void __glXimgInitMethods(__glRenderContext *gc);
void __glXimgInitDrawable(__glDrawableRecord *dr);
void __glXimgMakeDrawCurrent(__glDrawableRecord *prev, __glDrawableRecord *dr);
void __glXimgDestroyDrawable(__glDrawableRecord *dr);
void __glXimgFlush(__glRenderContext *gc);
void __glXimgFinish(__glRenderContext *gc);
void __glXimgClearBuffers(__glRenderContext *gc, GLbitfield mask);
void __glXimgPickMethods(__glRenderContext *gc);
void __glXimgSwapBuffers(__glRenderContext *gc, __glDrawableRecord *dr);

// GX frame-buffer back end (cg6fstore.cpp).
void __glCG6InitBuffers(__glRenderContext *gc, __glDDXVisualConfig *config);
void __glCG6InitMethods(__glRenderContext *gc);
void __glCG6InitRGB8(__glRenderContext *gc, __glColorBuffer *cfb);
void __glCG6InitRGBA8(__glRenderContext *gc, __glColorBuffer *cfb);
void __glCG6InitCI8(__glRenderContext *gc, __glColorBuffer *cfb);
void __glCG6CopyBuffer(__glBufferHeader *dst, __glBufferHeader *src);
void __glCG6SwapBuffers(__glRenderContext *gc, __glDrawableRecord *dr);
void __glCG6SwapBuffersWithAlpha(__glRenderContext *gc, __glDrawableRecord *dr);
void __glCG6UpdateFront(__glDrawableRecord *dr, __glSoftMemory *mem, __glColorBuffer *cfb);

// Pixmap back end (pixmapbe.cpp).
void __glPixmapInitBuffers(__glRenderContext *gc, __glDDXVisualConfig *config);
void __glPixmapInitMethods(__glRenderContext *gc);
void __glPixmapInitGraphicsState(__glRenderContext *gc);
void __glPixmapInitAncillaryBuffers(__glDrawableRecord *dr);
void __glPixmapUpdateDrawable(__glDrawableRecord *dr, __glXPixmapRecord *px);
void __glPixmapResetContextToWindow(__glRenderContext *gc);
void __glPixmapResetContextToPixmap(__glRenderContext *gc);
void __glPixmapDDXFlush(__glRenderContext *gc);
void __glPixmapDestroyDrawable(__glXPixmapRecord *pixmap, __glDrawableRecord *dr);
// Before a context is made current on a GLX pixmap (with or without a
// record) or on a window: installs the pixmap's or the window's back end of
// that context when the other one is in place.  Returns GL_TRUE when the
// pixmap back end still has to be set up for the context.
GLboolean __glPixmapEnter(__glXRenderContext *gc, GLboolean hasRecord);
void __glPixmapLeave(__glXRenderContext *gc);
void __glPixmapForgetContext(__glXRenderContext *gc);

} // extern "C"

#endif
