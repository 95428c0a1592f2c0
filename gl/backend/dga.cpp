// Direct window access: grabbing windows through direct graphics access,
// the window lock, the clip rectangles of a window (window coordinates, y
// upwards) and its size; windows drawn through X get one clip rectangle
// covering the window.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dga.h"
#include "framestore.h"
#include "glxcontext.h"

namespace {

GLint dgaInitialised = 0;
GLint dgaDebugState = 0; // 0 not asked, 1 off, 2 on
// Result storage for __glXFrameBufferName: each call overwrites it, so a caller that needs the
// name later must copy it.
char deviceName[256];

// Takes a null drawable too, so callers can pass currentDrawable() straight in and test only the
// handle.
Dga_window handleOf(const __glDrawableRecord *dr)
{
    return dr ? static_cast<Dga_window>(dr->dgaHandle) : nullptr;
}

// "No context" has two forms here, a null pointer and the placeholder __glXNullContext; both must
// be ruled out before fields such as direct or drawableRecord mean anything.
bool isReal(const __glXRenderContext *gc)
{
    return gc && gc != &__glXNullContext;
}

__glDrawableRecord *currentDrawable()
{
    return isReal(__glX) ? __glX->drawableRecord : nullptr;
}

// Prefers the drawable's own frame store, then the current context's, and gives 0 when neither has
// one.
GLint screenHeight(const __glDrawableRecord *dr)
{
    if (dr && dr->frameStore) {
        return dr->frameStore->height;
    }
    if (isReal(__glX) && __glX->frameStore) {
        return __glX->frameStore->height;
    }
    return 0;
}

// Callers rely on this not returning: __glXGrabWids, for one, copies out of the pointers it has
// just tested without a further null check.
[[noreturn]] void windowSystemError(const char *call)
{
    __glDprintf("DIAG", "directwin: %s.", call);
    __glError(isReal(__glX) ? &__glX->gc : &__glNullContext, "window system error.");
}

// The context whose buffers follow the drawable: the current one when it
// draws on it, else the one bound to it.
__glXRenderContext *contextOf(__glDrawableRecord *dr)
{
    if (isReal(__glX) && __glX->drawableRecord == dr) {
        return __glX;
    }
    // May be null when no context is bound to the drawable; __glXResizeDrawable tests for that.
    return dr->boundContext;
}

// The window's root, position, size, border and depth (one round trip; the
// other attributes are not read); false when the window is gone.
bool windowAttributes(Display *dpy, Window w, XWindowAttributes *attrs)
{
    Window root;
    int x, y;
    unsigned int width, height, border, depth;
    // The window can be destroyed by its owner at any moment. The trap catches the resulting X
    // error, and either a trapped error or a zero status counts as "gone".
    __glXBeginReplyTrap(dpy);
    Status ok = XGetGeometry(dpy, w, &root, &x, &y, &width, &height, &border, &depth);
    if (__glXEndReplyTrap(dpy) != 0 || !ok) {
        return false;
    }
    *attrs = XWindowAttributes{};
    // The structure was cleared just before, so every attribute not set here reads as zero rather
    // than as stack garbage.
    attrs->root = root;
    attrs->x = x;
    attrs->y = y;
    attrs->width = int(width);
    attrs->height = int(height);
    attrs->border_width = int(border);
    attrs->depth = int(depth);
    return true;
}

// Walks the library's clip list, calling `each` for every pair of every
// band (y0, y1, x0, x1 in screen coordinates) until it returns false.
template <class Each>
void walkClipList(const short *list, Each each)
{
    if (!list) {
        return;
    }
    // A list is never longer than this; a damaged one ends here.
    const int limit = 1 << 20;
    int i = 0;
    // The list is a run of bands: y0, y1, then x pairs up to DGA_BAND_END, with DGA_LIST_END after
    // the last band. For example 10, 20, 0, 50, 60, 90, band end, list end gives each(10, 20, 0,
    // 50) and each(10, 20, 60, 90).
    while (i < limit && list[i] != DGA_LIST_END) {
        const short y0 = list[i], y1 = list[i + 1];
        i += 2;
        // Also stops at the list end, so a last band without its own end mark still finishes
        // properly.
        while (i < limit && list[i] != DGA_BAND_END && list[i] != DGA_LIST_END) {
            if (!each(y0, y1, list[i], list[i + 1])) {
                return;
            }
            i += 2;
        }
        // Steps over the band mark; otherwise the next round would take it for the y0 of a new
        // band.
        if (i < limit && list[i] == DGA_BAND_END) {
            i++;
        }
    }
}

} // namespace

extern "C" {

// ---------------------------------------------------------------------------
// The lock protocol.

void __glXLockDGA(__glDrawableRecord *dr)
{
    // Without a handle there is nothing to lock, so callers may lock and unlock any drawable
    // without testing it first.
    Dga_window h = handleOf(dr);
    if (!h) {
        return;
    }
    // Locks nest. Only the outermost one stores the lock word and looks for changes; an inner lock
    // leaves h->changed as the outer one set it.
    if (++h->lockCount == 1) {
        // The word, then the counter, with a full fence between (dga.h):
        // the library makes it on this thread's behalf when it moves the
        // counter, unless the handle asks for it here.  Relaxed, both: the
        // update reads what it needs under the library's own lock.
        h->lockWord->store(1, std::memory_order_relaxed);
        if (h->fenceLock.load(std::memory_order_relaxed)) {
            std::atomic_thread_fence(std::memory_order_seq_cst);
        } else {
            std::atomic_signal_fence(std::memory_order_seq_cst);
        }
        // An unmoved counter means the window is as it was last seen, so the library's update call
        // is skipped. Otherwise update's result tells __glXLockAndCheckDGA whether to rebuild the
        // clip data.
        if (h->lastChange == h->changeCounter->load(std::memory_order_relaxed)) {
            h->changed = 0;
        } else {
            h->changed = h->update(h);
        }
    }
}

// Must pair with each __glXLockDGA. With two locks held, the first unlock only lowers the count
// from 2 to 1; the second releases the window.
void __glXUnlockDGA(__glDrawableRecord *dr)
{
    Dga_window h = handleOf(dr);
    if (!h) {
        return;
    }
    if (--h->lockCount == 0) {
        // Release: the drawing done under the lock comes before the window
        // may change.
        h->unlockWord->store(0, std::memory_order_release);
        // The hook is optional and runs only after the lock word has been cleared.
        if (h->unlock) {
            h->unlock(h);
        }
    }
}

// Returns with the lock still held, so that drawing can follow on the clip rectangles just
// checked; the caller ends it with __glXUnlockDGA.
void __glXLockAndCheckDGA(__glDrawableRecord *dr)
{
    Dga_window h = handleOf(dr);
    if (!h) {
        return;
    }
    __glXLockDGA(dr);
    if (h->changed) {
        // Takes the lock again inside this one. Its unlock only lowers the count, so the window
        // cannot change between the rebuild and the drawing.
        __glXUpdateDGA(dr);
    }
    h->changed = 0;
}

// ---------------------------------------------------------------------------
// Grabs.

void *__glXGrabDGAWindow(Display *dpy, Window window)
{
    // An indirect current context or the X_RENDERING hint rules out direct access. With no real
    // context current, only the hint is looked at.
    if ((isReal(__glX) && !__glX->direct) || __glTestExternalHint("X_RENDERING")) {
        return nullptr;
    }
    // The library is set up once, at the first grab that gets this far.
    if (!dgaInitialised) {
        __glDprintf("DGA", "initialising DGA.");
        dga_init_version(1);
        dgaInitialised = 1;
    }
    // Two steps: the server grants a token for the window, then the library turns it into a
    // handle. Both are undone together, the handle first, as in __glXDisableDGA.
    Dga_token token = XDgaGrabWindow(dpy, window);
    if (!token) {
        return nullptr;
    }
    return dga_win_grab(-1, token);
}

const char *__glXFrameBufferName(Display *dpy, GLint screen)
{
    const Window root = RootWindow(dpy, screen);
    __glDprintf("DGA", "enabling DGA for root window %d.", GLint(root));
    // The root window is grabbed only long enough to ask for the device name; a refused grab gives
    // "NoFB".
    Dga_window h = static_cast<Dga_window>(__glXGrabDGAWindow(dpy, root));
    if (!h) {
        std::snprintf(deviceName, sizeof deviceName, "%s", "NoFB");
        return deviceName;
    }
    const char *name = dga_win_fbname(h);
    // Copied before the ungrab below, so the result does not depend on storage belonging to the
    // handle.
    std::snprintf(deviceName, sizeof deviceName, "%s", name ? name : "NoFB");
    __glDprintf("DGA", "disabling DGA for root window %d.", GLint(root));
    dga_win_ungrab(h, 1);
    if (root != 0 && !XDgaUnGrabWindow(dpy, root)) {
        windowSystemError("XDgaUnGrabWindow() failed");
    }
    return deviceName;
}

void __glXEnableDGA(__glDrawableRecord *dr)
{
    __glDprintf("DGA", "enabling DGA for window %d.", GLint(dr->drawable));
    dr->dgaHandle = __glXGrabDGAWindow(dr->display, dr->drawable);
    __glDprintf("DIAG", "direct ID = %p\n", dr->dgaHandle);
    if (!dr->dgaHandle) {
        __glDprintf("DGA", "DGA disabled, clipping moving and resizing will not work.\n");
    }
}

void __glXDisableDGA(__glDrawableRecord *dr)
{
    Dga_window h = handleOf(dr);
    if (!h) {
        return;
    }
    __glDprintf("DGA", "disabling DGA for window %d.", GLint(dr->drawable));
    // The library's handle goes first, then the server's grab. dgaHandle is cleared in between, so
    // even the error path leaves no stale handle in the drawable.
    dga_win_ungrab(h, 1);
    dr->dgaHandle = nullptr;
    if (dr->drawable != 0 && !XDgaUnGrabWindow(dr->display, dr->drawable)) {
        windowSystemError("XDgaUnGrabWindow() failed");
    }
}

// Gives up direct access for the drawable (the grab is released, not
// dropped).
void __glXEnableDirectWindow(__glDrawableRecord *dr)
{
    __glDprintf("DGA", "DGA disabled, clipping moving and resizing will not work.\n");
    __glXDisableDGA(dr);
}

// A window without a handle is drawn through X and is checked there.
GLboolean __glXValidDGA(__glDrawableRecord *dr)
{
    Dga_window h = handleOf(dr);
    if (!h) {
        return GL_TRUE;
    }
    int x, y, w, ht;
    __glXLockDGA(dr);
    dga_win_bbox(h, &x, &y, &w, &ht);
    __glXUnlockDGA(dr);
    // An empty bounding box is the sign of a window that is gone; both sides must be 0, so a box
    // of 0 by 10 still counts as valid.
    if (w == 0 && ht == 0) {
        __glDprintf("DGA", "window id %d is no longer valid.", GLint(dr->drawable));
        return GL_FALSE;
    }
    return GL_TRUE;
}

// ---------------------------------------------------------------------------
// Clip rectangles.

GLboolean __glXInClipRects(const __glDrawableRecord *dr, GLint wx, GLint wy)
{
    // An empty list gives GL_FALSE: with no clip rectangles, no point is visible.
    for (GLint i = dr->clipRectCount - 1; i >= 0; i--) {
        const __glClipRect &r = dr->clipRects[i];
        // The low edges are inside and the high edges outside: a rectangle from x 10 to 50 holds
        // 10 and 49 but not 50, so rectangles that touch share no pixel.
        if (wx >= r.x0 && wx < r.x1 && wy >= r.y0 && wy < r.y1) {
            return GL_TRUE;
        }
    }
    return GL_FALSE;
}

// First of two passes over the clip list: this one sizes the array that __glXBuildClipRects fills.
// Both must run under one lock, as in __glXUpdateDGA, or the list could change between them.
GLint __glXCountClipRects(__glDrawableRecord *dr)
{
    Dga_window h = handleOf(dr);
    if (!h || dga_win_empty(h)) {
        return 0;
    }
    GLint count = 0;
    walkClipList(dga_win_clipinfo(h), [&](short, short, short, short) {
        count++;
        return true;
    });
    return count;
}

void __glXBuildClipRects(__glDrawableRecord *dr, GLint count)
{
    // The old array is dropped and the count zeroed before anything can fail, so the record never
    // pairs a count with freed memory.
    std::free(dr->clipRects);
    dr->clipRects = nullptr;
    dr->clipRectCount = 0;
    int x = 0, y = 0, w = 0, h = 0;
    __glDrawableRecord *cur = currentDrawable();
    if (Dga_window handle = handleOf(cur)) {
        dga_win_bbox(handle, &x, &y, &w, &h);
    } else if (cur) {
        XWindowAttributes attrs;
        if (windowAttributes(cur->display, cur->drawable, &attrs)) {
            w = attrs.width;
            h = attrs.height;
            Window child;
            __glXBeginReplyTrap(cur->display);
            XTranslateCoordinates(cur->display, cur->drawable, attrs.root, 0, 0, &x, &y, &child);
            __glXEndReplyTrap(cur->display);
        }
    }
    const GLint wx = x;
    // Screen y runs downwards and clip rectangles run upwards from the window's bottom edge, which
    // lies at y + h on the screen. The screen height cancels out, so it need not be known.
    const GLint top = y + h; // screen height - (screen height - y - h)
    dr->clipRects = static_cast<__glClipRect *>(std::calloc(size_t(count), sizeof(__glClipRect)));
    if (!dr->clipRects) {
        __glDprintf("DIAG", "directwin: Failed malloc for dga clip list.\n");
        __glError(isReal(__glX) ? &__glX->gc : &__glNullContext, "out of memory.");
    }
    GLint n = 0;
    walkClipList(dga_win_clipinfo(handleOf(dr)), [&](short y0, short y1, short x0, short x1) {
        if (n >= count) {
            return false; // never more than counted
        }
        // y0 and y1 swap roles in the flip. With the box at 100, 50 and 200 high, top is 250; a
        // band from 60 to 90 with x from 110 to 150 becomes 10,160 to 50,190.
        dr->clipRects[n++] = __glClipRect{GLshort(x0 - wx), GLshort(top - y1), GLshort(x1 - wx), GLshort(top - y0)};
        return true;
    });
    // The number really written, not the number asked for, so a shorter list leaves no all-zero
    // rectangles in use.
    dr->clipRectCount = n;
}

void __glXPrintDirectWindow(__glDrawableRecord *dr)
{
    if (!dr->dgaHandle) {
        return;
    }
    std::printf("\nKRV OpenGL direct window information:\n");
    std::printf("\tWindow ID = %d\n", GLint(dr->drawable));
    std::printf("\tDirect Window ID = %p\n", dr->dgaHandle);
    switch (dr->visibility) {
    case 1: std::printf("\tVisibility = UNOBSCURED\n"); break;
    case 0: std::printf("\tVisibility = OBSCURED\n"); break;
    default: std::printf("\tVisibility field corrupted.\n"); break;
    }
    std::printf("\tOrigin = %d, %d\n", dr->frontColor.x, dr->frontColor.y);
    std::printf("\tWidth = %d\n", dr->frontColor.width);
    std::printf("\tHeight = %d\n", dr->frontColor.height);
    std::printf("\tClipping rectangles = %d\n", dr->clipRectCount);
    for (GLshort i = 0; i < dr->clipRectCount; i++) {
        const __glClipRect &r = dr->clipRects[i];
        std::printf("\t\tClip rectangle %d = %d,%d to %d,%d\n", i, r.x0, r.y0, r.x1, r.y1);
    }
    std::printf("\n");
    std::fflush(stdout);
}

void __glXUpdateDGA(__glDrawableRecord *dr)
{
    // The debug setting is asked for at the first update and kept; changing it later has no effect
    // in the same process.
    if (dgaDebugState == 0) {
        dgaDebugState = __glTestDebug("DGA") == 1 ? 2 : 1;
    }
    Dga_window h = handleOf(dr);
    // Counted and built from one state of the window.
    __glXLockDGA(dr);
    const GLint count = __glXCountClipRects(dr);
    if (count != 0) {
        __glXBuildClipRects(dr, count);
    } else {
        // Nothing visible: the count alone is cleared, and the array stays until the next build
        // frees it.
        dr->clipRectCount = 0;
    }
    // 1: the whole window is visible.
    dr->visibility = h && dga_win_obscured(h) ? 0 : 1;
    // The rectangles now match the window, so the change noted by the lock has been dealt with.
    if (h) {
        h->changed = 0;
    }
    __glXUnlockDGA(dr);
    // Comes after the unlock because it takes the lock itself; under __glXLockAndCheckDGA the
    // outer lock is still held here.
    __glXUpdateWindowGeometry(dr);
    if (dgaDebugState == 2) {
        __glXPrintDirectWindow(dr);
    }
}

void __glXUpdateDirectWindow(__glDrawableRecord *dr)
{
    std::free(dr->clipRects);
    dr->clipRectCount = 0;
    dr->clipRects = static_cast<__glClipRect *>(std::calloc(1, sizeof(__glClipRect)));
    if (!dr->clipRects) {
        __glDprintf("DIAG", "directwin: Failed malloc for clip list.\n");
        __glError(&__glNullContext, "out of memory.");
    }
    dr->clipRectCount = 1;
    XWindowAttributes attrs;
    const bool known = windowAttributes(dr->display, dr->drawable, &attrs);
    // If the window cannot be asked, its last known size is used for the rectangle.
    if (!known) {
        attrs.width = dr->width;
        attrs.height = dr->height;
    }
    dr->clipRects[0] = __glClipRect{0, 0, GLshort(attrs.width), GLshort(attrs.height)};
    dr->visibility = 1;
    // Without a handle the size just read is passed on, which saves a second round trip. With a
    // handle, the library's bounding box decides; after a failed read, the geometry call asks once
    // more.
    if (known && !handleOf(dr)) {
        __glXResizeDrawable(dr, attrs.width, attrs.height); // the size just read
    } else {
        __glXUpdateWindowGeometry(dr);
    }
}

// ---------------------------------------------------------------------------
// Window size.

void __glXUpdateWindowGeometry(__glDrawableRecord *dr)
{
    // A direct window gets its size from the library's bounding box, with no request to the
    // server. The box is read under the lock, but the resize runs after this lock is dropped.
    if (Dga_window h = handleOf(dr)) {
        int x, y, w, ht;
        __glXLockDGA(dr);
        dga_win_bbox(h, &x, &y, &w, &ht);
        __glXUnlockDGA(dr);
        __glXResizeDrawable(dr, w, ht);
        return;
    }
    XWindowAttributes attrs;
    // A window that is gone keeps its recorded size and buffers.
    if (!windowAttributes(dr->display, dr->drawable, &attrs)) {
        return;
    }
    __glXResizeDrawable(dr, attrs.width, attrs.height);
}

void __glXResizeDrawable(__glDrawableRecord *dr, GLint width, GLint height)
{
    // The drawable's size is recorded even when no context follows it; only the buffer updates
    // further down need one.
    dr->width = width;
    dr->height = height;
    __glXRenderContext *xgc = contextOf(dr);
    if (!xgc) {
        return;
    }
    __glRenderContext *gc = &xgc->gc;
    // The context's size and clip box are set before the buffer updates run, since a failing
    // update reports itself by changing this size.
    gc->drawableWidth = width;
    gc->drawableHeight = height;
    __glComputeClipBox(gc);

    const __glDDXVisualConfig *c = dr->config;
    // A buffer that cannot be had leaves the drawable without pixels (the
    // context's size 0): the buffers after it are not asked for.
    auto had = [&] { return gc->drawableWidth == width && gc->drawableHeight == height; };
    // Order matters: each later buffer is tried only while had() holds. In a resize to 800 by 600,
    // a front update that sets the context's size to 0 by 0 makes had() false, and back, stencil,
    // depth and accumulation are all skipped.
    if (gc->front.update) {
        gc->front.update(dr, &dr->frontColor, &gc->front);
    }
    if (had() && gc->front.updateAlpha) {
        gc->front.updateAlpha(dr, &dr->frontAlpha, &gc->front.alphaHeader);
    }
    // The front buffers are updated for any drawable; the others depend on the visual's
    // configuration, and a missing one skips them all.
    if (c && c->doubleBuffer) {
        if (had() && gc->back.update) {
            gc->back.update(dr, &dr->backColor, &gc->back);
        }
        if (had() && gc->back.updateAlpha) {
            gc->back.updateAlpha(dr, &dr->backAlpha, &gc->back.alphaHeader);
        }
    }
    if (had() && c && c->stencilSize && gc->stencilBuffer.update) {
        gc->stencilBuffer.update(dr, &dr->stencil, &gc->stencilBuffer);
    }
    if (had() && c && c->depthSize && gc->depthBuffer.update) {
        gc->depthBuffer.update(dr, &dr->depth, &gc->depthBuffer);
    }
    // One channel with accumulation bits is enough to need the buffer.
    if (had() && c && (c->accumRedSize || c->accumGreenSize || c->accumBlueSize || c->accumAlphaSize) &&
        gc->accumBuffer.update) {
        gc->accumBuffer.update(dr, &dr->accum, &gc->accumBuffer);
    }
}

// Gives the current window's box with y measured from the bottom of the screen. On a screen 1024
// high, a window 300 high whose top is at 100 gets y = 1024 - 100 - 300 = 624. All four results
// stay 0 when there is no drawable or the window is gone.
void __glXGetXWindowBox(GLint *x, GLint *y, GLint *width, GLint *height)
{
    *x = *y = *width = *height = 0;
    __glDrawableRecord *dr = currentDrawable();
    if (!dr || !dr->display) {
        return;
    }
    XWindowAttributes attrs;
    if (!windowAttributes(dr->display, dr->drawable, &attrs)) {
        return;
    }
    int sx = 0, sy = 0;
    Window child;
    __glXBeginReplyTrap(dr->display);
    // Maps the window's own 0, 0 to the root. The x and y of XGetGeometry are relative to the
    // parent, which is often a window manager's frame, so they would not do.
    XTranslateCoordinates(dr->display, dr->drawable, attrs.root, 0, 0, &sx, &sy, &child);
    __glXEndReplyTrap(dr->display);
    *x = sx;
    *y = screenHeight(dr) - sy - attrs.height;
    *width = attrs.width;
    *height = attrs.height;
}

// ---------------------------------------------------------------------------
// Window IDs, double buffer, fast-clear sets and Z buffer of the current
// window.

static void grabDoubleBuffer(__glDrawableRecord *dr)
{
    __glDprintf("DGA", "grabbing double buffer for window %d.\n", GLint(dr->drawable));
    XDgaGrabBuffers(dr->display, dr->drawable, 2);
    // Waits until the server has handled the buffer grab, before the library is told to write to
    // and read from buffer 0.
    XSync(dr->display, False);
    dga_db_write(handleOf(dr), 0, nullptr, nullptr);
    dga_db_read(handleOf(dr), 0, nullptr, nullptr);
}

void __glXGrabWids(GLint *wid, GLint *dbl)
{
    __glDrawableRecord *dr = currentDrawable();
    // Without a handle both results are left untouched, so the caller should set them beforehand.
    if (!handleOf(dr)) {
        return;
    }
    __glDprintf("DGA", "grabbing WID for window %d.", GLint(dr->drawable));
    if (!XDgaGrabWids(dr->display, dr->drawable, 1)) {
        // With no window ID to be had, direct access is given up altogether and both results are
        // 0.
        __glXDisableDGA(dr);
        std::fputs("Warning:  Window IDs exhausted\n", stderr);
        *wid = 0;
        *dbl = 0;
        return;
    }
    // Only colour index contexts grab the double buffer here.
    if (handleOf(dr) && __glX->gc.modes.colorIndexMode) {
        grabDoubleBuffer(dr);
    }
    __glDprintf("DGA", "Get WID info for window %d.", GLint(dr->drawable));
    __glXLockDGA(dr);
    void *widInfo = dga_win_widinfop(handleOf(dr));
    void *dbInfo = dga_win_dbinfop(handleOf(dr));
    __glXUnlockDGA(dr);
    if (!widInfo) {
        windowSystemError("dga_win_widinfop() failed");
    }
    if (!dbInfo) {
        windowSystemError("dga_win_dbinfop() failed");
    }
    GLshort w;
    GLint d;
    // The fields are copied from fixed byte offsets, 4 and 28, which ties this to the library's
    // layout of the two structures. The window ID is a 16-bit value, widened to GLint on return.
    std::memcpy(&w, static_cast<const char *>(widInfo) + 4, sizeof w);
    std::memcpy(&d, static_cast<const char *>(dbInfo) + 28, sizeof d);
    *wid = w;
    *dbl = d;
    __glDprintf("DGA", "window %d has WID = %d.", GLint(dr->drawable), *wid);
    __glDprintf("DGA", "window %d has DBL = %d.", GLint(dr->drawable), *dbl);
}

void *__glXDgaWidInfo(GLboolean lock)
{
    __glDrawableRecord *dr = currentDrawable();
    if (!handleOf(dr)) {
        return nullptr;
    }
    // Since locks nest, asking for the lock is also fine when the caller already holds it.
    if (lock) {
        __glXLockDGA(dr);
    }
    void *info = dga_win_widinfop(handleOf(dr));
    if (lock) {
        __glXUnlockDGA(dr);
    }
    return info;
}

void *__glXDgaDbInfo(GLboolean lock)
{
    __glDrawableRecord *dr = currentDrawable();
    if (!handleOf(dr)) {
        return nullptr;
    }
    if (lock) {
        __glXLockDGA(dr);
    }
    void *info = dga_win_dbinfop(handleOf(dr));
    if (lock) {
        __glXUnlockDGA(dr);
    }
    return info;
}

// Hands the library's result to the caller, who must deal with a 0; __glXDgaGrabZbuf, by contrast,
// treats 0 as fatal.
GLint __glXDgaGrabFCS(GLint count)
{
    __glDrawableRecord *dr = currentDrawable();
    if (!dr || !dr->display) {
        return 0;
    }
    __glDprintf("DGA", "grabbing FCS for window %d.", GLint(dr->drawable));
    __glXLockDGA(dr);
    const GLint r = XDgaGrabFCS(dr->display, dr->drawable, count);
    __glXUnlockDGA(dr);
    return r;
}

// A failed grab ends in windowSystemError, so a 0 that does come back means there was no current
// drawable or no display.
GLint __glXDgaGrabZbuf(GLint count)
{
    __glDrawableRecord *dr = currentDrawable();
    if (!dr || !dr->display) {
        return 0;
    }
    __glDprintf("DGA", "grabbing zbuf for window %d.", GLint(dr->drawable));
    __glXLockDGA(dr);
    const GLint r = XDgaGrabZbuf(dr->display, dr->drawable, count);
    if (r == 0) {
        windowSystemError("XDgaGrabZbuf() failed");
    }
    __glXUnlockDGA(dr);
    return r;
}

} // extern "C"
