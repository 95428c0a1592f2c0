// The XImage back end's knowledge of its windows' sizes (see ximage.h).
#include <algorithm>
#include <vector>

#include "ximage.h"

// Last: its macros must not reach the standard headers.
#include <X11/Xlibint.h>

namespace {

// The windows whose ConfigureNotify events are noted, and the connections
// whose events pass through the hook; process-wide, as the hooks are.
struct Watched {
    Display *display;
    Window window;
    __glXimgDrawable *drawable;
};

std::vector<Watched> watched;

struct SizeHook {
    Display *display;
    Bool (*previous)(Display *, XEvent *, xEvent *);  // the event's own conversion
};
std::vector<SizeHook> sizeHooks;

Bool configureHook(Display *dpy, XEvent *ev, xEvent *wire)
{
    Bool (*previous)(Display *, XEvent *, xEvent *) = nullptr;
    for (const SizeHook &h : sizeHooks) {
        if (h.display == dpy) {
            previous = h.previous;
        }
    }
    if (!previous || !previous(dpy, ev, wire)) {
        return False;
    }
    for (const Watched &w : watched) {
        if (w.display == dpy && w.window == ev->xconfigure.window) {
            w.drawable->sizeKnown = 0;
        }
    }
    return True;
}

int sizeHookClose(Display *dpy, XExtCodes *)
{
    watched.erase(std::remove_if(watched.begin(), watched.end(), [dpy](const Watched &w) { return w.display == dpy; }),
                  watched.end());
    sizeHooks.erase(std::remove_if(sizeHooks.begin(), sizeHooks.end(),
                                   [dpy](const SizeHook &h) { return h.display == dpy; }),
                    sizeHooks.end());
    return 0;
}

// Whether the connection's ConfigureNotify events pass through the hook.
bool sizeHooked(Display *dpy)
{
    for (const SizeHook &h : sizeHooks) {
        if (h.display == dpy) {
            return true;
        }
    }
    XExtCodes *codes = XAddExtension(dpy);
    if (!codes) {
        return false;
    }
    XESetCloseDisplay(dpy, codes->extension, sizeHookClose);
    sizeHooks.push_back(SizeHook{dpy, nullptr});
    sizeHooks.back().previous = XESetWireToEvent(dpy, ConfigureNotify, configureHook);
    return true;
}

} // namespace

void __glXimgUnwatchSize(const __glXimgDrawable *xd)
{
    watched.erase(
        std::remove_if(watched.begin(), watched.end(), [xd](const Watched &w) { return w.drawable == xd; }),
        watched.end());
}

void __glXimgWatchSize(__glXimgDrawable *xd, long selected)
{
    __glDrawableRecord *dr = xd->drawable;
    if (!sizeHooked(dr->display)) {
        return;
    }
    if (!(selected & StructureNotifyMask)) {
        __glXBeginErrorTrap(dr->display);
        XSelectInput(dr->display, dr->drawable, selected | StructureNotifyMask);
        if (__glXEndErrorTrap(dr->display) != 0) {
            return;
        }
    }
    for (const Watched &w : watched) {
        if (w.drawable == xd) {
            return;
        }
    }
    watched.push_back(Watched{dr->display, dr->drawable, xd});
}

GLboolean __glXimgSizeWatched(const __glXimgDrawable *xd)
{
    for (const Watched &w : watched) {
        if (w.drawable == xd) {
            return GL_TRUE;
        }
    }
    return GL_FALSE;
}

