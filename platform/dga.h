// Direct graphics access.  This machine has no direct graphics access
// library; this stand-in offers its calls over Xlib for X servers whose
// screen is the stand-in frame buffer of fbio.h (an Xvfb `-fbdir` screen
// file named by KRV_GX_DEVICE): a window of such a screen can be grabbed,
// and its handle then tells the window's box and its visible region, which
// the stand-in computes from the X stacking order (the window, minus the
// mapped windows above it and above each of its ancestors, minus its mapped
// children, inside its ancestors and the screen).
//
// What a server does in the real library (keeping each grabbed window's
// shared record up to date as windows move, and changing no window while
// its lock is held) the stand-in does through a connection of its own (an
// XCB connection: its failure only makes it dead, and never reaches the
// program's Xlib error handlers) that watches the windows' structure events
// and holds the server:
//  - The first lock after a change could have happened calls the update
//    routine, which holds the server (a server grab on the watching
//    connection) with one round trip, reads the events that brought and
//    recomputes the window when they concern it; its result says whether
//    the box or the region changed.  While the server is held no client
//    (the grabbing client's own connection included) moves, resizes,
//    restacks or covers a window, so drawing and clip changes exclude each
//    other.
//  - The server is let go before the client's own connection sends
//    requests while no lock is held; by a thread of the stand-in once the
//    handles have not been unlocked for a millisecond or so and none is
//    locked; and, while the client keeps drawing, every 10 ms or so by the
//    client's next lock, which lets go, waits for one round trip (the
//    server then serves the clients that waited) and holds the server
//    again; if another thread of the client holds a lock then, that next
//    lock first waits for the locks that stand to end.  The handle's shared change counter counts these releases: the
//    next lock after one holds the server again.
//  - A stop signal whose action is the default (Ctrl-Z) lets the server go
//    before the process stops.  A stop that cannot be caught (SIGSTOP, a
//    debugger) while the server is held leaves it held until the process
//    goes on or ends.
#ifndef PLATFORM_DGA_H
#define PLATFORM_DGA_H

#include <X11/Xlib.h>

#include <atomic>

extern "C" {

typedef unsigned long Dga_token;

// The handle of a grabbed window.  The lock protocol uses these fields
// directly: the outermost lock stores 1 in *lockWord and, when lastChange
// differs from *changeCounter, stores update(handle) in changed; the
// outermost unlock stores 0 in *unlockWord and calls unlock(handle).
// lockCount, lastChange and changed belong to the thread that locks the
// handle.  The lock word and the change counter are shared with the
// stand-in's other threads, which move the counter and then read the lock
// words to learn whether a window may change:
//  - the lock stores its word (relaxed) and then reads the counter
//    (relaxed): either it finds the counter moved and calls update, or the
//    side that moved the counter finds the word stored.  That needs a full
//    fence between the store and the read on both sides.  The side that
//    moves the counter makes it on every thread of the process at once (a
//    process-wide memory barrier); the lock then only keeps the compiler
//    from swapping the two, unless fenceLock is set (the system offers no
//    such barrier, or it failed once), and then makes the fence itself.
//    fenceLock is set by the stand-in's threads (relaxed) and read by the
//    lock;
//  - the unlock stores 0 with release order: what was drawn and read under
//    the lock comes before the window may change.
// update and unlock never throw: the lock protocol runs in code that
// expects none.
struct dga_window_rec {
    int lockCount;
    std::atomic<unsigned int> *lockWord;
    std::atomic<unsigned int> *unlockWord;
    unsigned long lastChange;
    const std::atomic<unsigned long> *changeCounter;
    int (*update)(struct dga_window_rec *handle) noexcept;
    void (*unlock)(struct dga_window_rec *handle) noexcept;
    int changed;
    std::atomic<int> fenceLock;
};
typedef struct dga_window_rec *Dga_window;

// End of a band and end of the clip list in dga_win_clipinfo's list.
#define DGA_BAND_END (-32767)
#define DGA_LIST_END (-32768)

int dga_init_version(int version);

// Grants a grab of the window (0 when the window's screen is not the
// stand-in frame buffer, the window does not exist, or failure was asked).
Dga_token XDgaGrabWindow(Display *dpy, Window window);
// 1, or 0 when the window was not grabbed.
int XDgaUnGrabWindow(Display *dpy, Window window);

Dga_window dga_win_grab(int devfd, Dga_token token);
void dga_win_ungrab(Dga_window handle, int cleanup);

// The frame-buffer device of the window's screen.
char *dga_win_fbname(Dga_window handle);
// Non-zero when no part of the window is visible.
int dga_win_empty(Dga_window handle);
// The visible region in screen coordinates (y downwards): bands of y0, y1,
// pairs x0, x1 and DGA_BAND_END, the list closed by DGA_LIST_END.
short *dga_win_clipinfo(Dga_window handle);
// Non-zero when part of the window is hidden.
int dga_win_obscured(Dga_window handle);
// The window's box in screen coordinates (y downwards); all 0 once the
// window is gone.
void dga_win_bbox(Dga_window handle, int *x, int *y, int *width, int *height);

// Window-ID planes: 1, or 0 when none are left.
int XDgaGrabWids(Display *dpy, Window window, int count);
// Window-ID information: the window ID is the 16-bit value at byte 4.
void *dga_win_widinfop(Dga_window handle);
// Double-buffer information: the 32-bit value at byte 28 is 1 once the
// window's double buffer is granted, else 0.
void *dga_win_dbinfop(Dga_window handle);
int XDgaGrabBuffers(Display *dpy, Window window, int count);
int dga_db_write(Dga_window handle, int buffer, int (*func)(void *), void *data);
int dga_db_read(Dga_window handle, int buffer, int (*func)(void *), void *data);
// Fast-clear sets and hardware Z buffer: the count granted, 0 on failure.
int XDgaGrabFCS(Display *dpy, Window window, int count);
int XDgaGrabZbuf(Display *dpy, Window window, int count);

// Stand-in only: grants to refuse from now on (a mask of the bits below).
#define DGA_FAIL_GRAB 0x01u
#define DGA_FAIL_WIDS 0x02u
#define DGA_FAIL_BUFFERS 0x04u
#define DGA_FAIL_FCS 0x08u
#define DGA_FAIL_ZBUF 0x10u
#define DGA_FAIL_WIDINFO 0x20u
#define DGA_FAIL_DBINFO 0x40u
// Not a grant: the process-wide memory barrier fails from now on (after its
// registration succeeded), as a system may refuse it at any time.
#define DGA_FAIL_BARRIER 0x80u
void dga_standin_set_failures(unsigned int mask);
// Stand-in only: shows frame-buffer contents in the grabbed windows that
// have a window ID.  `pixels` fills the window's image (rows top down,
// `bytesPerLine` apart; 4 bytes per pixel 0x00RRGGBB for depth 24, one byte
// for depth 8) and returns 0 to leave the window alone.  `shown` holds a
// byte per pixel (rows top down, `width` apart), all 1 on entry: a pixel
// whose byte `pixels` sets to 0 keeps what the window shows.
typedef int (*dga_standin_pixels)(int wid, int depth, int x, int y, int width, int height, char *out, int bytesPerLine,
                                  unsigned char *shown);
void dga_standin_show(dga_standin_pixels pixels);
// Stand-in only: grabbed windows (handles) alive now.
int dga_standin_handle_count(void);
// Stand-in only: watching connections that hold the server now.
int dga_standin_server_held(void);

} // extern "C"

#endif
