// The XImage back end's shared memory (see ximgshm.h): every call of
// MIT-SHM and of System V shared memory the back end makes.  Its images over
// shared segments, and the puts of those images in flight.  A put is sent
// and flushed without waiting; the connection's hooks take its completion
// event out of the stream before it reaches the event queue, and its error
// (a window the application destroyed) before it reaches any error handler.
// Waiting for a put costs nothing once something has read the connection
// past it, which the application's own event loop or the next
// synchronisation usually has.
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "ximage.h"
#include "ximgshm.h"

// Last: its macros must not reach the standard headers.
#include <X11/Xlibint.h>

namespace {

static_assert(sizeof(_XAsyncHandler) <= sizeof(__glXimgSharedPut::errorHook), "room for the error hook");

// A connection whose ShmCompletion events pass through completionHook.
struct Connection {
    Display *display;
    Bool (*previous)(Display *, XEvent *, xEvent *); // the event's own conversion
};

// Process-wide, as the connections' hooks are: the connections hooked so
// far, and the puts sent and not yet seen complete on any of them.
std::vector<Connection> connections;
std::vector<__glXimgSharedPut *> inFlight;

Connection *connectionOf(Display *dpy)
{
    for (Connection &c : connections) {
        if (c.display == dpy) {
            return &c;
        }
    }
    return nullptr;
}

_XAsyncHandler *hookOf(__glXimgSharedPut *put)
{
    return reinterpret_cast<_XAsyncHandler *>(put->errorHook);
}

// The put leaves the connection's hooks; it is no longer in flight.
void release(__glXimgSharedPut *put)
{
    Display *dpy = put->display;
    LockDisplay(dpy);
    DeqAsyncHandler(dpy, hookOf(put));
    UnlockDisplay(dpy);
    inFlight.erase(std::remove(inFlight.begin(), inFlight.end(), put), inFlight.end());
    put->serial = 0;
}

// The conversion of every ShmCompletion event the connection reads: ours
// are marked and dropped, any other goes on to the application.
Bool completionHook(Display *dpy, XEvent *ev, xEvent *wire)
{
    const Connection *c = connectionOf(dpy);
    if (!c || !c->previous || !c->previous(dpy, ev, wire)) {
        return False;
    }
    const auto *done = reinterpret_cast<const XShmCompletionEvent *>(ev);
    for (__glXimgSharedPut *put : inFlight) {
        if (put->display == dpy && !put->done && put->drawable == done->drawable && put->shmseg == done->shmseg) {
            put->done = 1;
            return False;
        }
    }
    return True;
}

// Sees every error and reply the connection reads while the put is in
// flight; takes the put's own error.
Bool errorHook(Display *dpy, xReply *rep, char *, int, XPointer data)
{
    auto *put = reinterpret_cast<__glXimgSharedPut *>(data);
    if (rep->generic.type != X_Error || put->done || X_DPY_GET_LAST_REQUEST_READ(dpy) != put->serial) {
        return False;
    }
    put->error = rep->error.errorCode;
    put->done = 1;
    return True;
}

// A closing connection answers nothing more: its puts end there.
int closeHook(Display *dpy, XExtCodes *)
{
    const std::vector<__glXimgSharedPut *> puts = inFlight;
    for (__glXimgSharedPut *put : puts) {
        if (put->display == dpy) {
            put->done = 1;
            release(put);
        }
    }
    connections.erase(
        std::remove_if(connections.begin(), connections.end(), [dpy](const Connection &c) { return c.display == dpy; }),
        connections.end());
    return 0;
}

bool hooked(Display *dpy)
{
    if (connectionOf(dpy)) {
        return true;
    }
    XExtCodes *codes = XAddExtension(dpy);
    if (!codes) {
        return false;
    }
    XESetCloseDisplay(dpy, codes->extension, closeHook);
    const int type = XShmGetEventBase(dpy) + ShmCompletion;
    connections.push_back(Connection{dpy, nullptr});
    connections.back().previous = XESetWireToEvent(dpy, type, completionHook);
    return true;
}

} // namespace

void __glXimgSendSharedPut(__glXimgSharedPut *put, Display *dpy, Drawable drawable, GC gc, XImage *im,
                           const XShmSegmentInfo *seg)
{
    *put = __glXimgSharedPut{};
    if (!hooked(dpy)) {
        // No hooks: the put is complete when the server has handled it.
        XShmPutImage(dpy, drawable, gc, im, 0, 0, 0, 0, unsigned(im->width), unsigned(im->height), False);
        XSync(dpy, False);
        return;
    }
    put->display = dpy;
    put->drawable = drawable;
    put->shmseg = seg->shmseg;
    put->serial = X_DPY_GET_REQUEST(dpy) + 1;
    _XAsyncHandler *hook = hookOf(put);
    LockDisplay(dpy);
    hook->next = dpy->async_handlers;
    hook->handler = errorHook;
    hook->data = reinterpret_cast<XPointer>(put);
    dpy->async_handlers = hook;
    UnlockDisplay(dpy);
    inFlight.push_back(put);
    XShmPutImage(dpy, drawable, gc, im, 0, 0, 0, 0, unsigned(im->width), unsigned(im->height), True);
    put->serial = X_DPY_GET_REQUEST(dpy); // the put is the last request
    XFlush(dpy);
}

int __glXimgAwaitSharedPut(__glXimgSharedPut *put)
{
    if (!__glXimgSharedPutInFlight(put)) {
        return 0;
    }
    Display *dpy = put->display;
    if (!put->done) {
        XEventsQueued(dpy, QueuedAfterReading); // what has come in
    }
    // Once the server has answered a later request it has handled the put,
    // and its completion or error is in.  A server that finishes with the
    // segment later is given a moment.
    for (int tries = 0; !put->done && __glXimgSharedPutInFlight(put) && tries < 100; tries++) {
        if (tries > 0) {
            const timespec pause{0, 1000000};
            nanosleep(&pause, nullptr);
        }
        XSync(dpy, False);
    }
    const int error = put->error;
    if (__glXimgSharedPutInFlight(put)) {
        release(put);
    }
    return error;
}

// Presentation through MIT-SHM.  Where the server offers it and can reach
// this client's memory, the pixels of each 32-bit image live in a shared
// segment: the colour buffer is drawn in it and XShmPutImage hands it to the
// server without sending the pixels.  The buffer's own block stays its owner
// token (allocated, never touched).  `state` is 0 until the server was
// asked, 1 when segments can be attached and -1 when this drawable puts its
// images with XPutImage.
struct __glXimgShm {
    GLint state;
    XShmSegmentInfo segment[2]; // per image slot (A, B); shmaddr NULL when none
    __glXimgSharedPut put[2];   // per image slot: its last put, until complete
};

namespace {

// Whether images are made over and put through shared segments at all
// (__glXimgUseSharedMemory), for every drawable of the process.
bool useShm = true;

// Only a client on this host can share memory with the server: a display
// name with a host part other than "unix" is remote.
bool displayIsLocal(Display *dpy)
{
    const char *name = DisplayString(dpy);
    const char *colon = name ? std::strrchr(name, ':') : nullptr;
    if (!colon) {
        return false;
    }
    const size_t host = size_t(colon - name);
    return host == 0 || (host == 4 && std::strncmp(name, "unix", 4) == 0) ||
           (host >= 5 && std::strncmp(name + host - 5, "/unix", 5) == 0); // a socket path
}

__glXimgShm *shmOf(__glXimgDrawable *xd)
{
    if (!xd->shm) {
        xd->shm = static_cast<__glXimgShm *>(std::calloc(1, sizeof(__glXimgShm)));
        if (!xd->shm) {
            return nullptr;
        }
        Display *dpy = xd->drawable->display;
        int major, minor;
        Bool pixmaps;
        if (displayIsLocal(dpy) && XShmQueryVersion(dpy, &major, &minor, &pixmaps)) {
            xd->shm->state = 1;
        } else {
            xd->shm->state = -1;
        }
    }
    return xd->shm;
}

void releaseSegment(Display *dpy, XShmSegmentInfo &seg)
{
    if (!seg.shmaddr) {
        return;
    }
    // A closing connection is asked nothing: the server detaches its
    // segments when it closes, and MIT-SHM, whose close hook may have run
    // already, would take the request for a new connection and keep a
    // record of it that outlives the connection (and that a later
    // connection at the same address would take for its own).
    if (dpy && !(dpy->flags & XlibDisplayClosing)) {
        __glXBeginReplyTrap(dpy);
        XShmDetach(dpy, &seg);
        XSync(dpy, False); // the detach is done (or refused) before the segment goes
        __glXEndReplyTrap(dpy);
    }
    shmdt(seg.shmaddr);
    seg = XShmSegmentInfo{};
}

// A segment of `bytes` attached on both sides; false (and the drawable
// goes on with XPutImage) when the server refuses it.
bool attachSegment(__glXimgDrawable *xd, XShmSegmentInfo &seg, size_t bytes)
{
    Display *dpy = xd->drawable->display;
    seg = XShmSegmentInfo{};
    seg.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (seg.shmid < 0) {
        return false;
    }
    void *addr = shmat(seg.shmid, nullptr, 0);
    if (addr == reinterpret_cast<void *>(-1)) {
        shmctl(seg.shmid, IPC_RMID, nullptr);
        seg = XShmSegmentInfo{};
        return false;
    }
    seg.shmaddr = static_cast<char *>(addr);
    seg.readOnly = False;
    // A server that cannot reach the segment (another host, another IPC
    // namespace) refuses the attach: trapped, never the application's.
    __glXBeginReplyTrap(dpy);
    const Status attached = XShmAttach(dpy, &seg);
    XSync(dpy, False); // the server's answer to the attach is in
    const int err = __glXEndReplyTrap(dpy);
    // Marked for removal now: it goes once both sides have detached, even
    // if the program dies.
    shmctl(seg.shmid, IPC_RMID, nullptr);
    if (err != 0 || !attached) {
        __glDprintf("DIAG", "putimage: shared memory refused (error %d), using XPutImage", err);
        shmdt(addr);
        seg = XShmSegmentInfo{};
        xd->shm->state = -1;
        return false;
    }
    return true;
}

// Returns once the last put of image `slot` is complete.
void awaitPut(__glXimgDrawable *xd, int slot)
{
    if (!xd->shm) {
        return;
    }
    const Drawable to = xd->shm->put[slot].drawable;
    if (__glXimgAwaitSharedPut(&xd->shm->put[slot]) != 0) {
        __glDprintf("DIAG", "putimage: drawable %lx is gone", static_cast<unsigned long>(to));
    }
}

} // namespace

// ---------------------------------------------------------------------------
// The XImage back end's images over shared segments.

XImage *__glXimgSharedImage(__glXimgDrawable *xd, int slot, __glSoftMemory *mem, __glColorBuffer *cfb)
{
    __glDrawableRecord *dr = xd->drawable;
    __glXimgShm *shm = useShm && xd->format == 0 ? shmOf(xd) : nullptr;
    if (!shm || shm->state != 1) {
        return nullptr;
    }
    XShmSegmentInfo &seg = shm->segment[slot];
    XImage *im = XShmCreateImage(dr->display, xd->attributes.visual, unsigned(xd->attributes.depth), ZPixmap, nullptr,
                                 &seg, unsigned(dr->width), unsigned(dr->height));
    if (!im) {
        return nullptr;
    }
    // The buffer's rows are contiguous, one element per pixel.
    const size_t bytes = size_t(im->bytes_per_line) * size_t(im->height);
    if (im->bytes_per_line != dr->width * mem->elementSize || bytes != mem->size ||
        im->byte_order != __glXimgHostByteOrder() || !attachSegment(xd, seg, bytes)) {
        XDestroyImage(im);
        return nullptr;
    }
    im->data = seg.shmaddr;
    mem->base = cfb->header.base = seg.shmaddr;
    return im;
}

void __glXimgDropSegment(__glXimgDrawable *xd, int slot, __glSoftMemory *mem, __glColorBuffer *cfb)
{
    if (!xd->shm || !xd->shm->segment[slot].shmaddr) {
        return;
    }
    awaitPut(xd, slot);
    const void *addr = xd->shm->segment[slot].shmaddr;
    if (mem && mem->base == addr) {
        mem->base = mem->allocation;
    }
    if (cfb && cfb->header.base == addr) {
        cfb->header.base = cfb->header.allocation;
    }
    releaseSegment(xd->drawable->display, xd->shm->segment[slot]);
}

void __glXimgKeepSegment(__glXimgDrawable *xd, const void *oldBlock, __glSoftMemory *mem, __glColorBuffer *cfb)
{
    if (!xd->shm) {
        return;
    }
    for (const XShmSegmentInfo &seg : xd->shm->segment) {
        if (seg.shmaddr && seg.shmaddr == oldBlock) {
            mem->base = cfb->header.base = seg.shmaddr;
        }
    }
}

bool __glXimgPutShared(__glXimgDrawable *xd, XImage *im)
{
    if (!useShm || !xd->shm) {
        return false;
    }
    __glDrawableRecord *dr = xd->drawable;
    for (int slot = 0; slot < 2; slot++) {
        const XShmSegmentInfo &seg = xd->shm->segment[slot];
        if (seg.shmaddr && im->data == seg.shmaddr) {
            awaitPut(xd, slot); // its last put
            __glXimgSendSharedPut(&xd->shm->put[slot], dr->display, dr->drawable, xd->gc, im, &seg);
            return true;
        }
    }
    return false;
}

bool __glXimgSlotInFlight(const __glXimgDrawable *xd, int slot)
{
    return xd->shm && __glXimgSharedPutInFlight(&xd->shm->put[slot]);
}

void __glXimgAwaitSlot(__glXimgDrawable *xd, int slot)
{
    awaitPut(xd, slot);
}

void __glXimgReleaseShared(__glXimgDrawable *xd)
{
    if (!xd->shm) {
        return;
    }
    for (int slot = 0; slot < 2; slot++) {
        awaitPut(xd, slot);
        releaseSegment(xd->drawable->display, xd->shm->segment[slot]);
    }
    std::free(xd->shm);
    xd->shm = nullptr;
}

void __glXimgUseSharedMemory(GLboolean on)
{
    useShm = on != GL_FALSE;
}
