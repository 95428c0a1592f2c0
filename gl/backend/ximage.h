// Records of the XImage back end: its frame-store record and the per-drawable
// record that holds the drawable's images.
#ifndef KRVGL_XIMAGE_H
#define KRVGL_XIMAGE_H

#include "glxcontext.h"

extern "C" {

// The back end's frame-store record: a copy of the device descriptor.
struct __glXimgFrameStore {
    void *reserved;
    GLint fd;
};

// The shared-memory images a drawable is presented through (ximgshm.cpp).
struct __glXimgShm;

// One per drawable record, in the record's back-end private field.
struct __glXimgDrawable {
    __glXimgFrameStore *frameStore;
    __glDrawableRecord *drawable;
    XWindowAttributes attributes;
    XImage *image[2]; // image A, image B
    GC gc;
    GLint frontIndex; // image of the front buffer (0 A, 1 B)
    GLint backIndex;  // image of the back buffer; equals frontIndex when single-buffered
    GLint format;     // 0 RGB24/RGBA24, 1 RGB8/RGBA8, 2 CI8
    GLint redShift, greenShift, blueShift;
    GLint redBits, greenBits, blueBits;
    GLint dirty[2];    // image changed since glFlush/glFinish last put it
    GLuint colorBits;  // every colour bit of a pixel
    __glXimgShm *shm;  // presentation through MIT-SHM; NULL until first put
    GLint sizeKnown;   // the window's size was read since it could last change
    GLint viewport[4]; // the viewport when the size was last looked at
    GLint windowGone;  // the window was destroyed (its id may name another now)
};

// Fills the shifts, bit counts and colour bits of `layout` from the
// visual's channel masks.
void __glXimgGetVisualShifts(Display *dpy, Visual *visual, __glXimgDrawable *layout);

// Gives the drawable's images the layout of `visual` at `depth` (pixmaps,
// whose attributes cannot be read as a window's).
void __glXimgSetLayout(__glDrawableRecord *dr, Visual *visual, GLint depth);

// Size changes of the windows drawn into come as ConfigureNotify events, and
// their end as DestroyNotify, through two selections of StructureNotifyMask
// on each window (ximagesize.cpp):
// - on the application's connection, added to its selection (which the
//   application's own later selections may replace: it is added again
//   whenever the size is read); a hook on the connection notes every such
//   event as the client converts it, before the application sees it (the
//   event goes on to the application unchanged);
// - on the watcher, a connection of the back end's own to the same server,
//   whose selection nothing the application does can take away; its events
//   are read, without waiting, at every clear.
// A window so noted has its size read again at its next clear.  `selected`
// is the event mask this client has selected on the window.
void __glXimgWatchSize(__glXimgDrawable *xd, long selected);
void __glXimgUnwatchSize(const __glXimgDrawable *xd);
// Whether the window's size changes reach the drawable that way, whatever
// the application selects (without, every clear after a swap or flush
// reads the size).
GLboolean __glXimgSizeWatched(const __glXimgDrawable *xd);
// Notes the events the server has already sent on the connection (read
// from its socket without waiting; they stay queued for the application)
// and on its watcher.
void __glXimgReadEvents(Display *dpy);
// GL_TRUE when the record's window is watched and no event says it was
// destroyed since it was set up: its id still names the window the record
// was made for.  Reads the events already sent first.
GLboolean __glXimgSameWindow(__glDrawableRecord *dr);

// Whether buffers are presented through MIT-SHM where the server offers it
// (on by default; off presents every image with XPutImage).  Takes effect
// for images made after the call (ximgshm.cpp).
void __glXimgUseSharedMemory(GLboolean on);

} // extern "C"

#endif
