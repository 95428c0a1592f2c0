// The shared memory of the XImage back end.  Where the server offers
// MIT-SHM and can reach this client's memory, the pixels of each 32-bit
// image of a drawable live in a shared segment that takes the place of the
// colour buffer's block, and XShmPutImage hands them to the server without
// sending them.  The server reads a segment after XShmPutImage has
// returned, so an image is written again only once the server has reported
// its put complete.  Everything here is called by ximage.cpp.
#ifndef KRVGL_XIMGSHM_H
#define KRVGL_XIMGSHM_H

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

struct __glXimgDrawable;
struct __glSoftMemory;
struct __glColorBuffer;

// One put of a shared image.  Its completion event and an error of the put
// are taken from the connection by hooks of ximgshm.cpp, whichever call reads
// them: the application sees neither.
struct __glXimgSharedPut {
    Display *display;
    unsigned long serial; // the put request; 0 when none is in flight
    Drawable drawable;
    ShmSeg shmseg;
    int done;           // the completion (or the put's error) has been read
    int error;          // error code of a failed put, 0 otherwise
    void *errorHook[3]; // the connection's hook for the put's error while in flight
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

// The image of `slot` over a new shared segment that takes the place of
// the buffer's pixels; NULL when the drawable cannot share memory or the
// layouts differ (the caller makes an ordinary image).
XImage *__glXimgSharedImage(__glXimgDrawable *xd, int slot, __glSoftMemory *mem, __glColorBuffer *cfb);

// Drops the shared segment of `slot` once its last put is complete; the
// buffer (`mem`, `cfb`, either may be NULL) goes back to its own block.
void __glXimgDropSegment(__glXimgDrawable *xd, int slot, __glSoftMemory *mem, __glColorBuffer *cfb);

// A block kept at its size keeps its shared segment: points the buffer at
// the segment that stood in for `oldBlock`, if any.
void __glXimgKeepSegment(__glXimgDrawable *xd, const void *oldBlock, __glSoftMemory *mem, __glColorBuffer *cfb);

// Sends the put of `im` when its pixels are a shared segment of the
// drawable (once the segment's last put is complete) and returns true;
// false for an image the caller puts with XPutImage.
bool __glXimgPutShared(__glXimgDrawable *xd, XImage *im);

// Whether the last put of image `slot` is in flight; returns once it is
// complete.
bool __glXimgSlotInFlight(const __glXimgDrawable *xd, int slot);
void __glXimgAwaitSlot(__glXimgDrawable *xd, int slot);

// Waits for the drawable's puts and releases its segments (a drawable that
// goes).
void __glXimgReleaseShared(__glXimgDrawable *xd);

// The host's byte order, LSBFirst or MSBFirst (ximage.cpp).
int __glXimgHostByteOrder();

#endif
