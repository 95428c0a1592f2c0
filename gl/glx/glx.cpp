// The GLX client interface: contexts, making them current, visuals,
// configurations, GLX pixmaps and buffer swaps.  Everything runs in the
// process; there is no GLX protocol.
#include <climits>
#include <cstdint>
#include <initializer_list>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dlist.h"
#include "glxcontext.h"
#include "leo.h"
#include "ximage.h"

extern "C" {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
// Stands for "no context current": __glX points here instead of being null, so code may read its
// fields without a test. Its zero display and drawable let glXWaitX and glXGetCurrentDrawable do
// without a special case, and its dispatch table makes GL calls do nothing.
__glXRenderContext __glXNullContext = {.gc = {.dispatch = &__glNullContextTable}};
#pragma GCC diagnostic pop

__glXRenderContext *__glX = &__glXNullContext;
// Raised by glXCreateContext for a direct context and lowered on destruction or a failed
// registration. Overlay contexts are not counted when made, so the places that lower it test for
// level 0 first.
GLint __glnNumDirect = 0;

namespace {
GLboolean initialised = GL_FALSE;
// These two flags tell which kind of drawable the current context was last bound to.
// glXMakeCurrent clears both when a different context comes in, and uses them to spot one context
// moving between a window and a pixmap.
GLboolean windowContext = GL_FALSE;
GLboolean pixmapContext = GL_FALSE;
// The order of this list carries meaning: its head is the "current" GLX pixmap that
// __glXGetCurrentGLXPixmap returns.
__glXPixmapRecord *pixmapList = nullptr;
GLint directHintCreate = 0; // 0 unread, 1 absent, 2 present
GLint directHintOverlay = 0;
GLboolean warnDirectLimit = GL_TRUE;
const GLint maxDirect = 12;

// X error trap.
int trappedError = 0;
// There is one saved handler and one error slot, so traps must not nest: a second begin would save
// trapHandler itself and lose the application's handler.
int (*savedHandler)(Display *, XErrorEvent *) = nullptr;

// First request of a reply trap (0: the trap catches every error).
unsigned long trapFirstSerial = 0;

// Sorts errors by request serial. If the trap began at request 120, an error of request 118 goes
// to the earlier handler, while one of request 120 or later is recorded and swallowed.
int trapHandler(Display *dpy, XErrorEvent *e)
{
    if (trapFirstSerial != 0 && e->serial < trapFirstSerial) {
        // An earlier request's error, met while waiting for the reply: it
        // goes where it would have gone without the trap.
        return savedHandler ? savedHandler(dpy, e) : 0;
    }
    // Only the first error is kept, since later ones are often just consequences of it.
    if (trappedError == 0) {
        trappedError = e->error_code;
    }
    return 0;
}

// Tells an application's context from both a null pointer and the null context; code that uses a
// context's config, visual or buffers asks this first.
bool isReal(const __glXRenderContext *gc)
{
    return gc && gc != &__glXNullContext;
}

// The cache is passed by reference because each caller keeps its own. The hint is looked up once
// per cache, so a change made later in the run is not seen.
GLint readDirectHint(GLint &cache)
{
    if (cache == 0) {
        cache = __glTestExternalHint("DIRECT_CONNECTION") ? 2 : 1;
    }
    return cache;
}

// The context's address is its key in the resource table, so a handle can be looked up without
// being dereferenced. That makes the test usable on a pointer whose context has already been
// freed.
bool registered(__glXRenderContext *gc)
{
    void *value = nullptr;
    return gc && __glXFindResource(__GLX_RES_CONTEXT, reinterpret_cast<uintptr_t>(gc), &value);
}
} // namespace

// For requests that have no reply, such as XChangeProperty. Pair it with __glXEndErrorTrap, which
// waits for their errors.
void __glXBeginErrorTrap(Display *dpy)
{
    // No round trip here: errors of earlier requests are told apart by their
    // serial and passed on to the handler installed before.
    trapFirstSerial = NextRequest(dpy);
    trappedError = 0;
    savedHandler = XSetErrorHandler(trapHandler);
}

int __glXEndErrorTrap(Display *dpy)
{
    // Requests without a reply may still sit in the output buffer. The sync sends them and brings
    // in their errors while trapHandler is still installed; restoring the handler first would hand
    // those errors to the application.
    XSync(dpy, False);
    XSetErrorHandler(savedHandler);
    savedHandler = nullptr;
    trapFirstSerial = 0;
    return trappedError;
}

// For requests that wait for a reply, such as XGetWindowAttributes. Their errors have arrived by
// the time the call returns, so the matching end needs no XSync and costs no extra round trip.
void __glXBeginReplyTrap(Display *dpy)
{
    trapFirstSerial = NextRequest(dpy);
    trappedError = 0;
    savedHandler = XSetErrorHandler(trapHandler);
}

// Returns 0 when no error was caught. A request without a reply issued last inside this kind of
// trap could fail after the handler is restored, so such requests belong in the other trap.
int __glXEndReplyTrap(Display *)
{
    XSetErrorHandler(savedHandler);
    savedHandler = nullptr;
    trapFirstSerial = 0;
    return trappedError;
}

void __glXErrorHandler(const char *name)
{
    std::printf("KRV OpenGL GLX error: %s\n", name);
    std::fflush(stdout);
}

void __glXInitScreens(Display *dpy)
{
    // The screen table is sized from the connection that triggers initialisation. It is built
    // once, and contexts of later connections index the same table.
    GLint n = ScreenCount(dpy);
    __glXScreens = static_cast<__glXScreenRec *>(std::calloc(size_t(n), sizeof(__glXScreenRec)));
    if (!__glXScreens) {
        __glXErrorHandler("BadAlloc");
        std::exit(1);
    }
    __glXScreenCount = n;
    for (GLint s = 0; s < n; s++) {
        // Each screen gets two records: slot 0 serves contexts drawn through X and slot 1 serves
        // direct ones. glXCreateContext picks the slot by gc->direct.
        __glXScreens[s].frameStore[0] = __glFrameStoreInit(__glXFrameBufferName(dpy, s), GL_TRUE);
    }
    for (GLint s = 0; s < n; s++) {
        __glXScreens[s].frameStore[1] = __glFrameStoreInit(__glXFrameBufferName(dpy, s), GL_FALSE);
    }
    __glXModifyDatabase();
    __glXNullContext.gc.dispatch = &__glNullContextTable;
    initialised = GL_TRUE;
    __glX = &__glXNullContext;
}

// Entry points that take a Display call this before they use the screen table or look up a
// visual's entry.
static void ensureInit(Display *dpy)
{
    if (!initialised) {
        __glXInitScreens(dpy);
    }
}

// ---------------------------------------------------------------------------
// Contexts.

static GLXContext finishCreate(__glXRenderContext *gc, GLXContext share)
{
    // The caller must have filled in config, visual, direct and frameStore, since the back end is
    // chosen from them. A share argument that is the null context is passed on as null, giving the
    // new context display lists of its own.
    __glDDXCreateContext(gc->config, gc->visual, gc, isReal(share) ? share : nullptr);
    // Registration is what makes the handle valid for glXDestroyContext and glXCopyContext. If it
    // fails, the direct count is taken back and the context, already fully built, is torn down by
    // the normal path.
    if (!__glXAddResource(__GLX_RES_CONTEXT, reinterpret_cast<uintptr_t>(gc), gc)) {
        if (gc->direct && !gc->config->level && __glnNumDirect > 0) {
            __glnNumDirect--;
        }
        __glDDXDestroyContext(gc);
        __glXErrorHandler("BadAlloc");
        return nullptr;
    }
    return gc;
}

GLAPI GLXContext glXCreateContext(Display *dpy, XVisualInfo *vis, GLXContext shareList, Bool direct)
{
    __glGlxPxRelease();
    readDirectHint(directHintCreate);
    if (__glTestExternalHint("X_RENDERING")) {
        direct = False;
    }
    if (__glnNumDirect > maxDirect && direct) {
        if (warnDirectLimit) {
            std::fprintf(stderr, "Warning:  Maximum direct connections exceeded, forcing Indirect connection\n");
            warnDirectLimit = GL_FALSE;
        }
        direct = False;
    }
    // This must come before the screen check below, because __glXScreenCount is set during
    // initialisation.
    ensureInit(dpy);
    if (!vis || vis->screen < 0 || vis->screen >= __glXScreenCount) {
        __glXErrorHandler("BadMatch");
        return nullptr;
    }
    auto *gc = static_cast<__glXRenderContext *>(std::calloc(1, sizeof(__glXRenderContext)));
    if (!gc) {
        return nullptr;
    }
    gc->display = dpy;
    gc->screen = vis->screen;
    gc->visual = vis->visual;
    __glFrameStore *directStore = __glXScreens[vis->screen].frameStore[1];
    // A request for direct access is only a wish: it holds if the screen's direct record was
    // opened that way. Otherwise the context silently becomes one that draws through X, and
    // glXIsDirect reports it.
    gc->direct = (direct && directStore && directStore->direct) ? GL_TRUE : GL_FALSE;
    // The entry depends on the kind of access, so gc->direct has to be settled first.
    GLint entry = __glXFindEntry(dpy, vis->screen, vis->visualid, gc->direct);
    if (entry < 0) {
        std::free(gc);
        __glXErrorHandler("BadMatch");
        return nullptr;
    }
    gc->config = &__glDDXVisualConfigs[entry];
    gc->frameStore = __glXScreens[vis->screen].frameStore[gc->direct ? 1 : 0];
    // Counted only after the last early return, so the failure paths above have nothing to undo.
    if (gc->direct) {
        __glnNumDirect++;
    }
    return finishCreate(gc, shareList);
}

// Makes a direct context on the overlay entry that goes with a main visual. The caller passes the
// main window's visual, not an overlay one, and gets null when direct access is neither requested
// nor hinted.
GLAPI GLXContext glXCreateOverlayKRV(Display *dpy, XVisualInfo *vis, GLXContext shareList, Bool direct)
{
    GLboolean allowDirect = __glTestExternalHint("X_RENDERING") ? GL_FALSE : GL_TRUE;
    if (!direct && readDirectHint(directHintOverlay) == 2) {
        direct = True;
    }
    if (!direct) {
        return nullptr;
    }
    ensureInit(dpy);
    if (!vis || vis->screen < 0 || vis->screen >= __glXScreenCount) {
        __glXErrorHandler("BadMatch");
        return nullptr;
    }
    // The ZX board's overlay planes lie over windows of every main kind: a
    // colour-index main visual is taken there too.
    GLint main = __glXFindEntry(dpy, vis->screen, vis->visualid, allowDirect);
    // A colour-index main visual passes only with frame store type 5, which is __GL_FS_BOARD; an
    // RGBA one passes with any type.
    if (main < 0 || (!__glDDXVisualConfigs[main].rgba && __glDDXVisualConfigs[main].frameStoreType != 5)) {
        __glXErrorHandler("BadMatch");
        return nullptr;
    }
    auto *gc = static_cast<__glXRenderContext *>(std::calloc(1, sizeof(__glXRenderContext)));
    if (!gc) {
        return nullptr;
    }
    // The second lookup, from the same visual id, yields the configuration the context really
    // uses; the main entry served only as a check.
    GLint overlay = __glXFindOverlayEntry(dpy, vis->screen, vis->visualid, allowDirect);
    if (overlay < 0) {
        std::free(gc);
        __glXErrorHandler("BadMatch");
        return nullptr;
    }
    gc->display = dpy;
    gc->screen = vis->screen;
    gc->visual = vis->visual;
    gc->direct = GL_TRUE;
    gc->config = &__glDDXVisualConfigs[overlay];
    gc->frameStore = __glXScreens[vis->screen].frameStore[1];
    return finishCreate(gc, shareList);
}

GLAPI Bool glXIsOverlayKRV(void)
{
    return isReal(__glX) && __glX->config && __glX->config->level == 1 ? True : False;
}

// Vertices the ZX board's cache still holds belong to the context that is
// current: they are sent before another context (or none) becomes current.
static void flushBoardCache()
{
    // The __glnInFlush test keeps a flush from being started inside another one.
    if (isReal(__glX) && __glnCachePnts > 0 && __glnInFlush == 0) {
        __glLeoFlushVertexCache(&__glX->gc);
    }
}

static void makeNullCurrent()
{
    // The flush sends the vertices through __glX, so it has to run before __glX is replaced.
    flushBoardCache();
    // The old context's drawable record stays bound to it, so its buffers are still there if it is
    // made current on that drawable again.
    __glX = &__glXNullContext;
    __glXNullContext.drawable = 0;
    // GL commands issued with no context current do nothing.
    __gl.context = &__glNullContext;
}

GLAPI void glXDestroyContext(Display *, GLXContext ctx)
{
    if (!isReal(ctx)) {
        return;
    }
    // Checked before any field is read. A context whose destruction was put off is no longer
    // registered either, so destroying it twice ends here with a message.
    if (!registered(ctx)) {
        __glXErrorHandler("BadMatch");
        return;
    }
    if (ctx->direct && ctx->config->level == 0 && __glnNumDirect > 0) {
        __glnNumDirect--;
    }
    // The handle becomes invalid at once, even if the context itself lives on until the last
    // drawable record bound to it is released.
    __glXDeleteResource(__GLX_RES_CONTEXT, reinterpret_cast<uintptr_t>(ctx));
    if (ctx == __glX) {
        makeNullCurrent();
    }
    if (!ctx->gc.drawBuffer || !ctx->gc.drawBuffer->glxPixmap) {
        // Drops the records of windows that no longer exist. Without this, such a record could
        // still count as bound to the context and put off its destruction. The context itself
        // survives the call, as its destroyPending is not yet set.
        __glDDXValidateDrawables();
    }
    // Frees the context now, or only marks it when a drawable record still holds it; the release
    // of that record then finishes the job.
    __glDDXDestroyContext(ctx);
}

// Whether the record's drawable is still the one it was set up for, as far
// as the client can tell without asking the server: a GLX pixmap's record
// goes with the pixmap; a window's direct-access handle tells whether the
// window is still there; a window drawn through X is the same while no event
// says it was destroyed (its id could name a new window).
static bool sameDrawable(__glDrawableRecord *dr)
{
    if (__glXIsGLXPixmap(dr->drawable)) {
        return true;
    }
    if (dr->dgaHandle) {
        return __glXValidDGA(dr);
    }
    return __glXimgSameWindow(dr);
}

GLAPI Bool glXMakeCurrent(Display *dpy, GLXDrawable drawable, GLXContext ctx)
{
    if (drawable == 0 && !ctx) {
        makeNullCurrent();
        return True;
    }
    // A null context with a non-zero drawable goes the long way round: __glDDXMakeCurrent then
    // frees that drawable's record.
    __glXRenderContext *gc = ctx ? ctx : &__glXNullContext;
    if (gc != __glX) {
        windowContext = GL_FALSE;
        pixmapContext = GL_FALSE;
    }
    // The current context cannot be replaced while it is in selection or feedback mode.
    if (isReal(__glX) && __glX->gc.renderMode != GL_RENDER) {
        __glXErrorHandler("BadMatch");
        return False;
    }
    if (isReal(gc) && gc->display != dpy) {
        __glXErrorHandler("BadDisplay");
        return False;
    }
    // The context already current on this drawable (toolkits make it
    // current before every frame): nothing to do, nothing to ask the
    // server. The drawable's size changes reach its back end by themselves.
    if (isReal(gc) && gc == __glX && drawable != 0 && drawable == gc->drawable && gc->drawableRecord &&
        gc->drawableRecord->drawable == drawable && gc->drawableRecord->boundContext == gc &&
        !__glGetSyncXimgBeforeMakeCurHint() && sameDrawable(gc->drawableRecord)) {
        return True;
    }
    const GLboolean isPixmap = __glXIsGLXPixmap(drawable);
    const GLint access = gc->direct ? __GL_ACCESS_DIRECT : __GL_ACCESS_X;

    // The visual and screen are checked only when the drawable differs from the context's last
    // one, which saves a round trip when a program alternates between contexts that each keep
    // their window.
    if (isReal(gc) && drawable != gc->drawable) {
        if (isPixmap) {
            // This lookup also moves the pixmap to the head of the list, where __glDDXMakeCurrent
            // and the code below fetch it as the current GLX pixmap.
            __glXPixmapRecord *px = __glXGetGLXPixmap(drawable);
            if (!px->image || px->visual != gc->visual || px->screen != gc->screen) {
                __glXErrorHandler("BadMatch");
                return False;
            }
        } else {
            XWindowAttributes attrs;
            // The window id comes from the application and may name nothing. Without the trap the
            // X error would reach the default handler, which ends the program.
            __glXBeginReplyTrap(dpy);
            Status ok = XGetWindowAttributes(dpy, drawable, &attrs);
            int error = __glXEndReplyTrap(dpy);
            if (error || !ok || attrs.visual != gc->visual || XScreenNumberOfScreen(attrs.screen) != gc->screen) {
                __glXErrorHandler("BadMatch");
                return False;
            }
        }
    }
    // The same context goes from a pixmap back to a window. This runs before the binding below,
    // while pixmapContext still describes the old drawable.
    if (gc == __glX && pixmapContext && !isPixmap) {
        __glPixmapResetContextToWindow(&gc->gc);
    }

    // Must precede the change of __glX, because the cached vertices belong to the outgoing
    // context.
    flushBoardCache();
    __glXRenderContext *prev = __glX;
    // Kept for the failure path: __glX and gc->drawable are changed before the call that can fail,
    // and both are put back if it does.
    XID prevDrawable = gc->drawable;
    __glX = gc;
    if (isReal(gc)) {
        gc->drawable = drawable;
    }
    char errorName[32] = "";
    if (!__glDDXMakeCurrent(gc, prev, drawable, errorName)) {
        __glX = prev;
        if (isReal(gc)) {
            gc->drawable = prevDrawable;
        }
        __gl.context = isReal(prev) ? &prev->gc : &__glNullContext;
        __glXErrorHandler(errorName);
        return False;
    }
    if (!isReal(gc)) {
        // For the null context __glDDXMakeCurrent returns before it touches __gl.context, so the
        // switch to the do-nothing table is made here.
        __gl.context = &__glNullContext;
        return True;
    }
    if (gc->drawableRecord) {
        gc->drawableRecord->access = access;
    }
    // windowContext still describes the previous binding here, as it is cleared early only when
    // the context changes; it is updated just below.
    if (gc == prev && windowContext && isPixmap) {
        __glPixmapResetContextToPixmap(&gc->gc);
    }
    if (isPixmap) {
        if (gc->gc.drawBuffer) {
            // Ties the draw buffer to its pixmap. glXDestroyContext reads this mark to decide
            // whether to check the window records.
            gc->gc.drawBuffer->glxPixmap = __glXGetCurrentGLXPixmap();
        }
        pixmapContext = GL_TRUE;
        windowContext = GL_FALSE;
    } else {
        pixmapContext = GL_FALSE;
        windowContext = GL_TRUE;
    }
    return True;
}

GLAPI void glXCopyContext(Display *, GLXContext src, GLXContext dst, unsigned long mask)
{
    // Both contexts must be registered and on the same screen; the current context is not
    // involved.
    if (!isReal(src) || !isReal(dst) || !registered(src) || !registered(dst) || src->screen != dst->screen) {
        __glXErrorHandler("BadMatch");
        return;
    }
    if (!__glDDXCopyContext(dst, src, GLuint(mask))) {
        __glXErrorHandler("BadValue");
        return;
    }
    if (dst->gc.drawBuffer && src->gc.drawBuffer) {
        dst->gc.drawBuffer->glxPixmap = src->gc.drawBuffer->glxPixmap;
    }
}

// Reads the colour an index has in the current window's colormap. On success rgb holds X's 16-bit
// values, 0 to 65535; on failure it is left untouched. A GLX pixmap is refused because it has no
// window attributes to take a colormap from.
GLboolean __glXQueryIndexColor(__glRenderContext *gc, GLuint pixel, GLuint rgb[3])
{
    if (!isReal(__glX) || &__glX->gc != gc || !__glX->display || !__glX->drawable ||
        __glXIsGLXPixmap(__glX->drawable)) {
        return GL_FALSE;
    }
    Display *dpy = __glX->display;
    XWindowAttributes attrs{};
    XColor color{};
    __glXBeginReplyTrap(dpy);
    Status ok = XGetWindowAttributes(dpy, __glX->drawable, &attrs);
    // XQueryColor is skipped when the window has no colormap; the test after the trap then turns
    // that case into GL_FALSE.
    if (ok && attrs.colormap != None) {
        color.pixel = pixel;
        color.flags = DoRed | DoGreen | DoBlue;
        ok = XQueryColor(dpy, attrs.colormap, &color);
    }
    const int error = __glXEndReplyTrap(dpy);
    if (error != 0 || !ok || attrs.colormap == None) {
        return GL_FALSE;
    }
    rgb[0] = color.red;
    rgb[1] = color.green;
    rgb[2] = color.blue;
    return GL_TRUE;
}

GLAPI Bool glXIsDirect(Display *, GLXContext ctx)
{
    return ctx && ctx->direct ? True : False;
}

GLAPI GLXContext glXGetCurrentContext(void)
{
    return isReal(__glX) ? __glX : nullptr;
}

GLAPI GLXDrawable glXGetCurrentDrawable(void)
{
    return __glX->drawable;
}

GLAPI void glXSwapBuffers(Display *, GLXDrawable drawable)
{
    __glDrawableRecord *dr = nullptr;
    if (isReal(__glX) && drawable == __glX->drawable && __glX->drawableRecord) {
        dr = __glX->drawableRecord;
    } else {
        // The drawable need not be the current one: any drawable with a record can be swapped,
        // through the context that last had it current.
        void *value = nullptr;
        if (__glXFindResource(__GLX_RES_DRAWABLE, drawable, &value)) {
            dr = static_cast<__glDrawableRecord *>(value);
        }
    }
    if (!dr || !dr->ownerContext) {
        return;
    }
    __glRenderContext *owner = &dr->ownerContext->gc;
    // A GLX pixmap has no buffers to exchange, so the call only flushes the drawing to it. A
    // window of a single-buffered context is left alone.
    if (__glXIsGLXPixmap(drawable)) {
        __glPixmapDDXFlush(owner);
    } else if (owner->modes.doubleBufferMode && owner->front.swap) {
        owner->front.swap(owner, dr);
    }
}

GLAPI void glXWaitGL(void)
{
    glFinish();
}

GLAPI void glXWaitX(void)
{
    if (__glX->display) {
        XSync(__glX->display, False);
    }
}

GLAPI Bool glXQueryVersion(Display *, int *maj, int *min)
{
    if (maj) {
        *maj = 0;
    }
    if (min) {
        *min = 0;
    }
    return True;
}

GLAPI Bool glXQueryExtension(Display *, int *errorb, int *event)
{
    if (errorb) {
        *errorb = 0;
    }
    if (event) {
        *event = 0;
    }
    return True;
}

// ---------------------------------------------------------------------------
// Visuals and configurations.

GLAPI XVisualInfo *glXChooseVisual(Display *dpy, int screen, int *attribList)
{
    GLboolean allowDirect = __glTestExternalHint("X_RENDERING") ? GL_FALSE : GL_TRUE;
    ensureInit(dpy);
    XVisualInfo templ;
    std::memset(&templ, 0, sizeof(templ));
    templ.screen = screen;
    int count = 0;
    XVisualInfo *list = XGetVisualInfo(dpy, VisualScreenMask, &templ, &count);
    if (!list) {
        return nullptr;
    }
    // Indexed directly by the GLX attribute numbers, which run from GLX_USE_GL (1) to
    // GLX_ACCUM_ALPHA_SIZE (17), hence 18 slots. Attributes not asked for stay 0 and so accept any
    // size.
    GLint want[18] = {};
    GLboolean rgba = GL_FALSE, doubleBuffer = GL_FALSE;
    for (int *a = attribList; a && *a; a++) {
        switch (*a) {
        case GLX_USE_GL:
        case GLX_STEREO: break;
        case GLX_RGBA: rgba = GL_TRUE; break;
        case GLX_DOUBLEBUFFER: doubleBuffer = GL_TRUE; break;
        case GLX_BUFFER_SIZE:
        case GLX_LEVEL:
        case GLX_AUX_BUFFERS:
        case GLX_RED_SIZE:
        case GLX_GREEN_SIZE:
        case GLX_BLUE_SIZE:
        case GLX_ALPHA_SIZE:
        case GLX_DEPTH_SIZE:
        case GLX_STENCIL_SIZE:
        case GLX_ACCUM_RED_SIZE:
        case GLX_ACCUM_GREEN_SIZE:
        case GLX_ACCUM_BLUE_SIZE:
        case GLX_ACCUM_ALPHA_SIZE: {
            int attribute = *a;
            // Takes the value that follows the attribute and steps past it, so that the loop does
            // not read it as another attribute.
            want[attribute] = *++a;
            break;
        }
        // An unknown attribute fails the whole request. The visual list is freed first, as it is
        // on the other ways out.
        default: XFree(list); return nullptr;
        }
    }
    long long best = LLONG_MIN;
    VisualID chosen = 0;
    bool found = false;
    for (int i = 0; i < count; i++) {
        GLint e = __glXFindEntry(dpy, screen, list[i].visualid, allowDirect);
        if (e < 0) {
            continue;
        }
        const __glDDXVisualConfig &c = __glDDXVisualConfigs[e];
        // Level, colour mode and double buffering must match exactly: a
        // single-buffered program that never swaps gets no back buffer.
        if (c.level != want[GLX_LEVEL] || bool(c.rgba) != bool(rgba) || bool(c.doubleBuffer) != bool(doubleBuffer)) {
            continue;
        }
        // Laid out in the order of the GLX attribute numbers, so that have[k] and want[k] speak of
        // the same attribute. Entries must not be reordered.
        const GLint have[18] = {0,
                                1,
                                c.bufferSize,
                                c.level,
                                c.rgba,
                                c.doubleBuffer,
                                c.stereo,
                                c.auxBuffers,
                                c.redSize,
                                c.greenSize,
                                c.blueSize,
                                c.alphaSize,
                                c.depthSize,
                                c.stencilSize,
                                c.accumRedSize,
                                c.accumGreenSize,
                                c.accumBlueSize,
                                c.accumAlphaSize};
        bool ok = true;
        for (int k : {GLX_BUFFER_SIZE, GLX_AUX_BUFFERS, GLX_DEPTH_SIZE, GLX_STENCIL_SIZE}) {
            ok = ok && have[k] >= want[k];
        }
        // Colour and accumulation sizes are ignored for a colour-index request, which is judged by
        // its buffer size instead.
        if (rgba) {
            for (int k = GLX_RED_SIZE; k <= GLX_ALPHA_SIZE; k++) {
                ok = ok && have[k] >= want[k];
            }
            for (int k = GLX_ACCUM_RED_SIZE; k <= GLX_ACCUM_ALPHA_SIZE; k++) {
                ok = ok && have[k] >= want[k];
            }
        }
        if (!ok) {
            continue;
        }
        // Ranks visuals that already meet every minimum. Extra colour bits weigh 4, extra depth 2,
        // and unrequested stencil bits count against. Asking for 1 bit each of red, green and blue
        // and 16 of depth, a visual with 8/8/8, depth 24 and stencil 8 scores 4*21 + 2*8 - 8 = 92.
        long long score = (have[GLX_AUX_BUFFERS] - want[GLX_AUX_BUFFERS]) +
                          2LL * (have[GLX_DEPTH_SIZE] - want[GLX_DEPTH_SIZE]) -
                          (have[GLX_STENCIL_SIZE] - want[GLX_STENCIL_SIZE]);
        if (rgba) {
            for (int k = GLX_RED_SIZE; k <= GLX_ALPHA_SIZE; k++) {
                score += 4LL * (have[k] - want[k]);
            }
            for (int k = GLX_ACCUM_RED_SIZE; k <= GLX_ACCUM_ALPHA_SIZE; k++) {
                score += have[k] - want[k];
            }
        } else {
            // For colour-index visuals a larger buffer than requested costs points, so the closest
            // fit is preferred.
            score -= have[GLX_BUFFER_SIZE] - want[GLX_BUFFER_SIZE];
        }
        // Strictly greater, so on a tie the visual the server lists first is kept.
        if (!found || score > best) {
            best = score;
            chosen = list[i].visualid;
            found = true;
        }
    }
    XFree(list);
    if (!found) {
        return nullptr;
    }
    templ.visualid = chosen;
    // The first list is already freed, so the chosen visual is fetched again by id and screen. The
    // caller owns the result and releases it with XFree.
    return XGetVisualInfo(dpy, VisualIDMask | VisualScreenMask, &templ, &count);
}

GLAPI int glXGetConfig(Display *dpy, XVisualInfo *vis, int attrib, int *value)
{
    GLboolean xRendering = __glTestExternalHint("X_RENDERING") ? GL_TRUE : GL_FALSE;
    ensureInit(dpy);
    if (!vis || vis->screen < 0 || vis->screen >= ScreenCount(dpy)) {
        return GLX_BAD_SCREEN;
    }
    GLint entry = __glXFindEntry(dpy, vis->screen, vis->visualid, !xRendering);
    if (entry < 0) {
        // A visual without an entry is still a valid question for GLX_USE_GL, and the answer is 0.
        // Any other attribute gets an error code.
        if (attrib == GLX_USE_GL) {
            *value = 0;
            return 0;
        }
        return GLX_BAD_VISUAL;
    }
    return __glXFindData(entry, attrib, value);
}

// ---------------------------------------------------------------------------
// GLX pixmaps.

GLboolean __glXIsGLXPixmap(XID id)
{
    // Leaves the list order alone, unlike __glXGetGLXPixmap, so it can be asked at any time
    // without changing the current GLX pixmap.
    for (__glXPixmapRecord *p = pixmapList; p; p = p->next) {
        if (p->pixmap == id) {
            return GL_TRUE;
        }
    }
    return GL_FALSE;
}

__glXPixmapRecord *__glXGetGLXPixmap(XID id)
{
    // Finds the record and moves it to the head, making it current: with A, B, C in the list,
    // asking for C leaves C, A, B. Walking by link pointer lets the head be unlinked like any
    // other record. An unknown id changes nothing.
    for (__glXPixmapRecord **link = &pixmapList; *link; link = &(*link)->next) {
        __glXPixmapRecord *p = *link;
        if (p->pixmap == id) {
            *link = p->next;
            p->next = pixmapList;
            pixmapList = p;
            return pixmapList;
        }
    }
    return nullptr;
}

__glXPixmapRecord *__glXGetCurrentGLXPixmap(void)
{
    return pixmapList;
}

// Gives a record its client-side image; FALSE (with the message) on failure.
static GLboolean makeImage(__glXPixmapRecord *p, unsigned depth, const char *prefix)
{
    // A one-bit pixmap gets a bitmap-style image with rows padded to 32 bits; up to 8 bits deep
    // rows are padded to whole bytes, beyond that to 32 bits.
    int format = depth == 1 ? XYPixmap : ZPixmap;
    int pad = depth == 1 ? 32 : depth <= 8 ? 8 : 32;
    XImage *image =
        XCreateImage(p->display, p->visual, depth, format, 0, nullptr, unsigned(p->width), unsigned(p->height), pad, 0);
    if (!image) {
        std::printf("%sXCreateImage failed\n", prefix);
        std::fflush(stdout);
        return GL_FALSE;
    }
    // One image row is bytes_per_line bytes (for an XY image, per plane).
    size_t planes = format == XYPixmap ? depth : 1;
    // The size uses the row length Xlib worked out, padding included. A 10 by 5 image of depth 1
    // has rows of 4 bytes, so 20 bytes in all.
    size_t size = size_t(image->bytes_per_line) * size_t(p->height) * planes;
    // The block must come from the C allocator because XDestroyImage releases it with the image.
    // At least one byte is asked for, so that a null result can only mean failure.
    image->data = static_cast<char *>(std::calloc(size ? size : 1, 1));
    if (!image->data) {
        std::printf("%smalloc failed\n", prefix);
        std::fflush(stdout);
        XDestroyImage(image);
        return GL_FALSE;
    }
    p->image = image;
    return GL_TRUE;
}

static __glXPixmapRecord *newPixmapRecord(Display *dpy, Visual *visual, GLint screen, Drawable drawable,
                                          const char *prefix)
{
    Window root;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    // Asks the server for the size and depth, which also proves that the drawable exists. The size
    // is fixed in the record from here on.
    __glXBeginReplyTrap(dpy);
    Status ok = XGetGeometry(dpy, drawable, &root, &x, &y, &width, &height, &border, &depth);
    int error = __glXEndReplyTrap(dpy);
    if (error || !ok) {
        __glXErrorHandler("BadMatch");
        return nullptr;
    }
    auto *p = static_cast<__glXPixmapRecord *>(std::calloc(1, sizeof(__glXPixmapRecord)));
    if (!p) {
        __glXErrorHandler("BadAlloc");
        return nullptr;
    }
    p->pixmap = drawable;
    p->visual = visual;
    p->screen = screen;
    p->x = x;
    p->y = y;
    p->width = GLint(width);
    p->height = GLint(height);
    p->display = dpy;
    if (!makeImage(p, depth, prefix)) {
        // Not registered: the id stays an ordinary drawable.
        std::free(p);
        return nullptr;
    }
    // Past this point nothing can fail, so the record is linked in only once it is complete. It
    // goes to the head and is thus the current GLX pixmap.
    p->gc = XCreateGC(dpy, drawable, 0, nullptr);
    p->next = pixmapList;
    pixmapList = p;
    // Registers the close hook, so that the record is released if the connection is closed before
    // the pixmap is destroyed.
    __glDDXFollowConnection(dpy);
    return p;
}

__glXPixmapRecord *__glXCreateXImage(Display *dpy, Visual *visual, GLint screen, Drawable drawable)
{
    return newPixmapRecord(dpy, visual, screen, drawable, "__glXCreateXImage - ");
}

GLAPI GLXPixmap glXCreateGLXPixmap(Display *dpy, XVisualInfo *visual, Pixmap pixmap)
{
    if (!visual) {
        __glXErrorHandler("BadMatch");
        return 0;
    }
    __glXPixmapRecord *p = newPixmapRecord(dpy, visual->visual, visual->screen, pixmap, "");
    return p ? p->pixmap : 0;
}

// Releases the record of the GLX pixmap at the head of the list (where
// __glXGetGLXPixmap put it) and its drawable record.
static void destroyCurrentPixmap(Display *dpy)
{
    __glXPixmapRecord *p = pixmapList;
    void *value = nullptr;
    if (__glXFindResource(__GLX_RES_DRAWABLE, p->pixmap, &value)) {
        // Comes first because it is handed the pixmap record, whose image and graphics context are
        // released below.
        __glPixmapDestroyDrawable(p, static_cast<__glDrawableRecord *>(value));
    }
    if (p->image) {
        XDestroyImage(p->image); // frees the pixel buffer as well
    }
    if (p->gc) {
        XFreeGC(dpy, p->gc);
    }
    pixmapList = p->next;
    std::free(p);
}

GLAPI void glXDestroyGLXPixmap(Display *dpy, GLXPixmap pix)
{
    // The lookup does double duty: it tells whether the id is known and brings its record to the
    // head, where destroyCurrentPixmap expects it. An unknown id is ignored.
    if (__glXGetGLXPixmap(pix)) {
        destroyCurrentPixmap(dpy);
    }
}

void __glXDestroyGLXPixmapsOf(Display *dpy)
{
    // Every removal reorders and shortens the list, so the search starts again from the head each
    // time. It ends when no record of this connection is left.
    for (;;) {
        __glXPixmapRecord *p = pixmapList;
        while (p && p->display != dpy) {
            p = p->next;
        }
        if (!p) {
            return;
        }
        __glXGetGLXPixmap(p->pixmap);
        destroyCurrentPixmap(dpy);
    }
}

// ---------------------------------------------------------------------------
// X fonts.

GLAPI void glXUseXFont(Font font, int first, int count, int list)
{
    // Refused while a display list is being compiled, as the glyph lists have to be built as lists
    // of their own.
    if (!isReal(__glX) || __glX->gc.lists.currentList || count <= 0) {
        return;
    }
    // Turns a start and a count into an inclusive last character: first 32 with count 96 gives
    // 127. The comparison is made in 64 bits, so a range running past the largest int is cut off
    // there instead of wrapping.
    __glXMakeFont(font, first, GLint(int64_t(first) + count - 1 > INT_MAX ? INT_MAX : first + count - 1), list);
}

} // extern "C"
