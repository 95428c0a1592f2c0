// The XImage back end's knowledge of its windows' sizes and of their
// destruction (see ximage.h).
#include <algorithm>
#include <vector>

#include "ximage.h"

// Last: its macros must not reach the standard headers.
#include <X11/Xlibint.h>

namespace {

// The windows whose structure events are noted; process-wide, as the hooks
// are.  `onWatcher`: the watcher connection (below) has selected them.  An
// event carries the serial of the last request of its connection that the
// server had done when it was sent: one from before the serials `since`
// (the application's connection) and `sinceWatcher` (the watcher's
// selection) is about an earlier window of the same id.
struct Watched {
    Display *display;
    Window window;
    __glXimgDrawable *drawable;
    bool onWatcher;
    unsigned long since, sinceWatcher;
};

std::vector<Watched> watched;

// The event types noted, with the conversion each had before the hook.
constexpr int kNoted[] = {ConfigureNotify, DestroyNotify};
constexpr size_t kNotedCount = sizeof kNoted / sizeof kNoted[0];
using WireToEvent = Bool (*)(Display *, XEvent *, xEvent *);

// A connection of the application's: its hooks, and the watcher, a
// connection of the back end's own to the same server on which it selects
// the structure events of each window it draws into.  The application's
// own selections on its connection (XSelectInput replaces the whole mask)
// cannot take those away.
struct Connection {
    Display *display;
    WireToEvent previous[kNotedCount];
    Display *watcher; // NULL when it could not be opened
};
// Never destroyed: a connection still open when the process exits (the
// application's and so its watcher) stays reachable to the end.
std::vector<Connection> &connections = *new std::vector<Connection>;

Connection *connectionOf(Display *dpy)
{
    for (Connection &c : connections) {
        if (c.display == dpy) {
            return &c;
        }
    }
    return nullptr;
}

// A structure event of a window, read on the application's connection or
// the watcher: a new size (or place) makes the next clear read the size; a
// destroyed window is no longer the one its id names, nor watched.
void note(Display *dpy, const XEvent &ev, bool fromWatcher)
{
    const Window window = ev.type == ConfigureNotify ? ev.xconfigure.window : ev.xdestroywindow.window;
    for (Watched &w : watched) {
        if (w.display != dpy || w.window != window) {
            continue;
        }
        w.drawable->sizeKnown = 0;
        if (ev.type == DestroyNotify && ev.xany.serial >= (fromWatcher ? w.sinceWatcher : w.since)) {
            w.drawable->windowGone = 1;
            w.onWatcher = false;
        }
    }
}

Bool structureHook(Display *dpy, XEvent *ev, xEvent *wire)
{
    const Connection *c = connectionOf(dpy);
    const int type = wire->u.u.type & 0x7F;
    WireToEvent previous = nullptr;
    for (size_t i = 0; c && i < kNotedCount; i++) {
        if (kNoted[i] == type) {
            previous = c->previous[i];
        }
    }
    if (!previous || !previous(dpy, ev, wire)) {
        return False;
    }
    note(dpy, *ev, false);
    return True;
}

int connectionClose(Display *dpy, XExtCodes *)
{
    watched.erase(std::remove_if(watched.begin(), watched.end(), [dpy](const Watched &w) { return w.display == dpy; }),
                  watched.end());
    for (const Connection &c : connections) {
        if (c.display == dpy && c.watcher) {
            XCloseDisplay(c.watcher);
        }
    }
    connections.erase(
        std::remove_if(connections.begin(), connections.end(), [dpy](const Connection &c) { return c.display == dpy; }),
        connections.end());
    return 0;
}

// The connection's record: its structure events pass through the hook,
// and its watcher is open where the server lets it.  NULL where the hook
// cannot be set.
Connection *hooked(Display *dpy)
{
    if (Connection *c = connectionOf(dpy)) {
        return c;
    }
    XExtCodes *codes = XAddExtension(dpy);
    if (!codes) {
        return nullptr;
    }
    XESetCloseDisplay(dpy, codes->extension, connectionClose);
    Connection c{dpy, {}, nullptr};
    for (size_t i = 0; i < kNotedCount; i++) {
        c.previous[i] = XESetWireToEvent(dpy, kNoted[i], structureHook);
    }
    c.watcher = XOpenDisplay(DisplayString(dpy));
    connections.push_back(c);
    return &connections.back();
}

// Reads, without waiting, what the server has sent on the watcher, and
// notes it.  The watcher's own requests are all waited for where they are
// made, so nothing but events comes.
void drainWatcher(Display *watcher, Display *dpy)
{
    while (XEventsQueued(watcher, QueuedAfterReading) > 0) {
        XEvent ev;
        XNextEvent(watcher, &ev);
        if (ev.type == ConfigureNotify || ev.type == DestroyNotify) {
            note(dpy, ev, true);
        }
    }
}

} // namespace

void __glXimgUnwatchSize(const __glXimgDrawable *xd)
{
    watched.erase(std::remove_if(watched.begin(), watched.end(), [xd](const Watched &w) { return w.drawable == xd; }),
                  watched.end());
}

void __glXimgWatchSize(__glXimgDrawable *xd, long selected)
{
    __glDrawableRecord *dr = xd->drawable;
    Connection *c = hooked(dr->display);
    if (!c) {
        return;
    }
    if (!(selected & StructureNotifyMask)) {
        __glXBeginErrorTrap(dr->display);
        XSelectInput(dr->display, dr->drawable, selected | StructureNotifyMask);
        if (__glXEndErrorTrap(dr->display) != 0) {
            return;
        }
    }
    auto w = std::find_if(watched.begin(), watched.end(), [xd](const Watched &e) { return e.drawable == xd; });
    if (w == watched.end()) {
        watched.push_back(Watched{dr->display, dr->drawable, xd, false, NextRequest(dr->display), 0});
        w = watched.end() - 1;
    }
    if (!w->onWatcher && c->watcher && !xd->windowGone) {
        // Waited for: the selection holds before the size is next read.
        w->sinceWatcher = NextRequest(c->watcher);
        __glXBeginErrorTrap(c->watcher);
        XSelectInput(c->watcher, dr->drawable, StructureNotifyMask);
        w->onWatcher = __glXEndErrorTrap(c->watcher) == 0;
    }
}

GLboolean __glXimgSizeWatched(const __glXimgDrawable *xd)
{
    for (const Watched &w : watched) {
        if (w.drawable == xd) {
            return w.onWatcher ? GL_TRUE : GL_FALSE;
        }
    }
    return GL_FALSE;
}

void __glXimgReadEvents(Display *dpy)
{
    const Connection *c = connectionOf(dpy);
    if (!c) {
        return;
    }
    // Converting what is in the socket runs the hook; the events stay in
    // the queue for the application.
    LockDisplay(dpy);
    _XEventsQueued(dpy, QueuedAfterReading);
    UnlockDisplay(dpy);
    if (c->watcher) {
        drainWatcher(c->watcher, dpy);
    }
}

GLboolean __glXimgSameWindow(__glDrawableRecord *dr)
{
    const __glXimgDrawable *xd = static_cast<const __glXimgDrawable *>(dr->backEndPrivate);
    if (!xd || !__glXimgSizeWatched(xd)) {
        return GL_FALSE;
    }
    __glXimgReadEvents(dr->display);
    return xd->windowGone ? GL_FALSE : GL_TRUE;
}
