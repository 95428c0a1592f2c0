// Shared-memory puts in flight (see ximgshm.h).  A put is sent and flushed
// without waiting; the connection's hooks take its completion event out of
// the stream before it reaches the event queue, and its error (a window the
// application destroyed) before it reaches any error handler.  Waiting for a
// put costs nothing once something has read the connection past it, which the
// application's own event loop or the next synchronisation usually has.
#include <algorithm>
#include <ctime>
#include <vector>

#include "ximgshm.h"

// Last: its macros must not reach the standard headers.
#include <X11/Xlibint.h>

namespace {

static_assert(sizeof(_XAsyncHandler) <= sizeof(__glXimgSharedPut::errorHook), "room for the error hook");

// A connection whose ShmCompletion events pass through completionHook.
struct Connection {
    Display *display;
    Bool (*previous)(Display *, XEvent *, xEvent *);  // the event's own conversion
};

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
    connections.erase(std::remove_if(connections.begin(), connections.end(),
                                     [dpy](const Connection &c) { return c.display == dpy; }),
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
    put->serial = X_DPY_GET_REQUEST(dpy);  // the put is the last request
    XFlush(dpy);
}

int __glXimgAwaitSharedPut(__glXimgSharedPut *put)
{
    if (!__glXimgSharedPutInFlight(put)) {
        return 0;
    }
    Display *dpy = put->display;
    if (!put->done) {
        XEventsQueued(dpy, QueuedAfterReading);  // what has come in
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
