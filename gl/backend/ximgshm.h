// Shared-memory puts of the XImage back end still in flight: the server
// reads an image's segment after XShmPutImage has returned, so the image is
// written again only once the server has reported its put complete.
#ifndef KRVGL_XIMGSHM_H
#define KRVGL_XIMGSHM_H

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

// One put of a shared image.  Its completion event and an error of the put
// are taken from the connection by hooks of ximgshm.cpp, whichever call reads
// them: the application sees neither.
struct __glXimgSharedPut {
    Display *display;
    unsigned long serial;  // the put request; 0 when none is in flight
    Drawable drawable;
    ShmSeg shmseg;
    int done;   // the completion (or the put's error) has been read
    int error;  // error code of a failed put, 0 otherwise
    void *errorHook[3];  // the connection's hook for the put's error while in flight
};

// Sends XShmPutImage of the whole of `im`, whose pixels are segment `seg`,
// to `drawable`, asking for the completion event, and flushes.  `put` must
// not be in flight.
void __glXimgSendSharedPut(__glXimgSharedPut *put, Display *dpy, Drawable drawable, GC gc, XImage *im,
                           const XShmSegmentInfo *seg);

// Returns once the put in flight is complete, has failed or its connection
// was closed (at once when none is in flight): the image may be written
// again.  Returns the put's error code, 0 when it succeeded.
int __glXimgAwaitSharedPut(__glXimgSharedPut *put);

// Whether the put is in flight.
inline bool __glXimgSharedPutInFlight(const __glXimgSharedPut *put)
{
    return put->serial != 0;
}

#endif
