// Direct graphics access stand-in (see dga.h).  The stand-in's own
// connection is an XCB connection: a failure on it only marks it dead, and
// never reaches the process-wide Xlib error handlers of the program.
#include "dga.h"

#include <X11/Xutil.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <linux/membarrier.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "fbio.h"
#include "zxboard.h"

// Xlib's hooks for a connection being closed and for requests about to be
// sent (declared in its internal header, which defines min and max as
// macros).
extern "C" int (*XESetCloseDisplay(Display *dpy, int extension, int (*proc)(Display *, XExtCodes *)))(Display *,
                                                                                                      XExtCodes *);
extern "C" void (*XESetBeforeFlush(Display *dpy, int extension,
                                   void (*proc)(Display *, XExtCodes *, const char *, long)))(Display *, XExtCodes *,
                                                                                              const char *, long);

namespace {

struct Rect {
    int x0, y0, x1, y1; // x0 <= x < x1, y0 <= y < y1
    bool empty() const { return x0 >= x1 || y0 >= y1; }
};

Rect intersect(const Rect &a, const Rect &b)
{
    return Rect{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

// What the "server" knows of a grabbed window.
struct State {
    int x = 0, y = 0, width = 0, height = 0;
    bool empty = true;
    bool obscured = true;
    std::vector<short> clip{DGA_LIST_END};
    bool operator==(const State &o) const
    {
        return x == o.x && y == o.y && width == o.width && height == o.height && empty == o.empty &&
               obscured == o.obscured && clip == o.clip;
    }
};

struct Watcher;

struct SharedWindow {
    Watcher *watcher = nullptr;
    Window window = 0;
    Dga_token token = 0;
    int grabs = 0;             // XDgaGrabWindow minus XDgaUnGrabWindow
    int handles = 0;           // live dga_win_grab handles
    unsigned long version = 1; // moves whenever the state changes
    State state;
    char fbname[256] = {0};
    unsigned char widinfo[8] = {0};
    unsigned char dbinfo[64] = {0};
};

using Clock = std::chrono::steady_clock;

// The stand-in's own connection to a client's server.  While it holds the
// server (`held`), no other client is served: no window moves, changes size
// or stacking, or is covered.
// Every field is read and changed under the gate (below), but for the
// change counter and the unlock count, which the locking threads read and
// move without it.
struct Watcher {
    Display *app = nullptr;
    xcb_connection_t *conn = nullptr; // null once the client closed its connection
    bool dead = false;                // the connection failed: it is used no more
    bool busy = false;
    // Events came that the windows' states do not show yet (their
    // recomputation failed): the next reading of events recomputes them.
    bool stale = false;
    std::vector<SharedWindow *> windows;
    bool held = false;
    Clock::time_point heldSince, lastUnlock;
    // The handles' change counter: moves whenever the server is let go,
    // after which a window may have changed, and when the holder is asked to
    // give the other clients a turn.  Read by the locks without the gate
    // (dga.h); moved under it.
    std::atomic<unsigned long> releases{1};
    // Outermost unlocks of its handles so far: a sign of drawing that the
    // letting-go thread reads, moved by the unlocking threads.
    std::atomic<unsigned long> unlocks{0};
    unsigned long unlocksSeen = 0;
};

struct Handle : dga_window_rec {
    SharedWindow *shared = nullptr;
    unsigned long seenVersion = 0;
    State view;                        // the client's copy, refreshed by the update routine
    std::atomic<unsigned int> word{0}; // the lock and unlock word: 1 while locked
};

// The stand-in's records live for the whole process: the thread that lets
// the server go (below) may look at them until the very end.
std::vector<Watcher *> &watchers = *new std::vector<Watcher *>;
std::vector<Handle *> &handles = *new std::vector<Handle *>;
// Guards the records and the watching connections between the client's
// threads and the letting-go thread.
std::mutex &gate = *new std::mutex;
bool letGoStarted = false;
// Set by the tests at any time; read where a grant is asked for.
std::atomic<unsigned int> failures{0};
Dga_token nextToken = 1;
short nextWid = 1;
// A counter that stands still, for handles whose client connection closed.
const std::atomic<unsigned long> stillCounter{0};
// The gate as the client's threads take it.  A stop signal that comes to
// a thread while it is inside (using a watching connection, perhaps in the
// middle of a request) is taken when the thread leaves.
__attribute__((tls_model("initial-exec"))) thread_local int inGate = 0;
// A stop signal taken in the gate, raised when the thread leaves it: set by
// the signal handler, read by any thread leaving the gate.
std::atomic<int> deferredStop{0};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler may set it");

class Gate {
public:
    Gate()
    {
        inGate++;
        gate.lock();
    }
    ~Gate()
    {
        gate.unlock();
        if (--inGate == 0 && deferredStop.load(std::memory_order_relaxed) != 0) {
            const int sig = deferredStop.exchange(0, std::memory_order_relaxed);
            if (sig != 0) {
                raise(sig);
            }
        }
    }
    Gate(const Gate &) = delete;
    Gate &operator=(const Gate &) = delete;
};

// Whether any watcher holds the server: a hint read without the gate, and
// relaxed: a thread that reads it stale either takes the gate for nothing
// or sends a request that the letting-go thread lets through within a tick.
std::atomic<bool> someHeld{false};

void noteHeld()
{
    const bool any = std::any_of(watchers.begin(), watchers.end(), [](const Watcher *w) { return w->held; });
    someHeld.store(any, std::memory_order_relaxed);
}

// ---------------------------------------------------------------------------
// The watching connection.  Errors of its requests come back with the
// replies or as events, which are read and dropped; a failure of the
// connection itself makes it dead.

bool usable(Watcher *w)
{
    if (!w || !w->conn || w->dead) {
        return false;
    }
    if (xcb_connection_has_error(w->conn)) {
        // The server has let go of whatever the connection held.  Nothing
        // is known of the windows from now on: they read as gone, so that
        // nothing is drawn at a place they may have left.
        w->dead = true;
        w->held = false;
        noteHeld();
        for (SharedWindow *sw : w->windows) {
            sw->state = State();
            sw->version++;
        }
        // Relaxed: the locks that see it move read the new states under the
        // gate.
        w->releases.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    return true;
}

// A write on a connection whose other end went away raises SIGPIPE in the
// writing thread; on the stand-in's connection it only makes the write
// fail (and the connection dead).  Kept around the stand-in's requests on
// the client's threads; the letting-go thread blocks every signal.
class NoPipeSignal {
public:
    NoPipeSignal()
    {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        wasPending_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
    }
    ~NoPipeSignal()
    {
        sigset_t pending;
        sigpending(&pending);
        if (!wasPending_ && sigismember(&pending, SIGPIPE) == 1) {
            const timespec none{0, 0};
            sigtimedwait(&pipe_, nullptr, &none);
        }
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    NoPipeSignal(const NoPipeSignal &) = delete;
    NoPipeSignal &operator=(const NoPipeSignal &) = delete;

private:
    sigset_t pipe_, old_;
    bool wasPending_ = false;
};

// One round trip: every request sent before has been done, and the events
// it brought are queued.
bool roundTrip(Watcher *w)
{
    if (!usable(w)) {
        return false;
    }
    std::free(xcb_get_input_focus_reply(w->conn, xcb_get_input_focus(w->conn), nullptr));
    return usable(w);
}

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Reply<T> reply(T *p)
{
    return Reply<T>(p, &std::free);
}

const xcb_screen_t *screenOfRoot(xcb_connection_t *c, xcb_window_t root, int *number = nullptr)
{
    int i = 0;
    for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem; xcb_screen_next(&it), i++) {
        if (it.data->root == root) {
            if (number) {
                *number = i;
            }
            return it.data;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// The visible region of a window, from the stacking order.

void subtract(std::vector<Rect> &region, const Rect &s)
{
    if (s.empty()) {
        return;
    }
    std::vector<Rect> out;
    out.reserve(region.size() + 4);
    for (const Rect &r : region) {
        const Rect i = intersect(r, s);
        if (i.empty()) {
            out.push_back(r);
            continue;
        }
        if (r.y0 < i.y0) out.push_back(Rect{r.x0, r.y0, r.x1, i.y0});
        if (i.y1 < r.y1) out.push_back(Rect{r.x0, i.y1, r.x1, r.y1});
        if (r.x0 < i.x0) out.push_back(Rect{r.x0, i.y0, i.x0, i.y1});
        if (i.x1 < r.x1) out.push_back(Rect{i.x1, i.y0, r.x1, i.y1});
    }
    region.swap(out);
}

// The region as bands of the clip list.
std::vector<short> toBands(const std::vector<Rect> &region)
{
    std::vector<int> ys;
    for (const Rect &r : region) {
        ys.push_back(r.y0);
        ys.push_back(r.y1);
    }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    std::vector<short> list;
    for (size_t i = 0; i + 1 < ys.size(); i++) {
        const int ya = ys[i], yb = ys[i + 1];
        std::vector<std::pair<int, int>> xs;
        for (const Rect &r : region) {
            if (r.y0 <= ya && r.y1 >= yb) {
                xs.emplace_back(r.x0, r.x1);
            }
        }
        if (xs.empty()) {
            continue;
        }
        std::sort(xs.begin(), xs.end());
        std::vector<std::pair<int, int>> merged;
        for (const auto &p : xs) {
            if (!merged.empty() && p.first <= merged.back().second) {
                merged.back().second = std::max(merged.back().second, p.second);
            } else {
                merged.push_back(p);
            }
        }
        list.push_back(short(ya));
        list.push_back(short(yb));
        for (const auto &p : merged) {
            list.push_back(short(p.first));
            list.push_back(short(p.second));
        }
        list.push_back(short(DGA_BAND_END));
    }
    list.push_back(short(DGA_LIST_END));
    return list;
}

long area(const std::vector<Rect> &region)
{
    long a = 0;
    for (const Rect &r : region) {
        a += long(r.x1 - r.x0) * long(r.y1 - r.y0);
    }
    return a;
}

// Box, border, depth, root and map state of windows, asked together.
struct Box {
    bool ok = false;
    int x = 0, y = 0, width = 0, height = 0, border = 0, depth = 0;
    xcb_window_t root = 0;
    xcb_visualid_t visual = 0;
    bool viewable = false, inputOutput = false;
};

std::vector<Box> boxes(xcb_connection_t *c, const xcb_window_t *windows, size_t n)
{
    std::vector<xcb_get_geometry_cookie_t> geometry(n);
    std::vector<xcb_get_window_attributes_cookie_t> attributes(n);
    for (size_t i = 0; i < n; i++) {
        geometry[i] = xcb_get_geometry(c, windows[i]);
        attributes[i] = xcb_get_window_attributes(c, windows[i]);
    }
    std::vector<Box> out(n);
    for (size_t i = 0; i < n; i++) {
        auto g = reply(xcb_get_geometry_reply(c, geometry[i], nullptr));
        auto a = reply(xcb_get_window_attributes_reply(c, attributes[i], nullptr));
        if (g && a) {
            Box &b = out[i];
            b.ok = true;
            b.x = g->x;
            b.y = g->y;
            b.width = g->width;
            b.height = g->height;
            b.border = g->border_width;
            b.depth = g->depth;
            b.root = g->root;
            b.visual = a->visual;
            b.viewable = a->map_state == XCB_MAP_STATE_VIEWABLE;
            b.inputOutput = a->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT;
        }
    }
    return out;
}

Box boxOf(xcb_connection_t *c, xcb_window_t w)
{
    return boxes(c, &w, 1)[0];
}

// Subtracts the outer rectangles (borders included) of the mapped windows,
// children of a parent whose inside origin is (originX, originY).
void subtractWindows(xcb_connection_t *c, std::vector<Rect> &region, const xcb_window_t *windows, size_t n, int originX,
                     int originY)
{
    if (n == 0 || region.empty()) {
        return;
    }
    for (const Box &b : boxes(c, windows, n)) {
        if (b.ok && b.viewable && b.inputOutput) {
            subtract(region, Rect{originX + b.x, originY + b.y, originX + b.x + b.width + 2 * b.border,
                                  originY + b.y + b.height + 2 * b.border});
        }
    }
}

bool rootOrigin(xcb_connection_t *c, xcb_window_t w, xcb_window_t root, int *x, int *y)
{
    auto t = reply(xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, root, 0, 0), nullptr));
    if (!t) {
        return false;
    }
    *x = t->dst_x;
    *y = t->dst_y;
    return true;
}

State compute(xcb_connection_t *c, xcb_window_t win)
{
    State s;
    const Box a = boxOf(c, win);
    int ax = 0, ay = 0;
    if (!a.ok || !rootOrigin(c, win, a.root, &ax, &ay)) {
        return s; // gone: box 0, nothing visible
    }
    s.x = ax;
    s.y = ay;
    s.width = a.width;
    s.height = a.height;
    const Rect box{ax, ay, ax + a.width, ay + a.height};
    std::vector<Rect> region;
    const xcb_screen_t *screen = screenOfRoot(c, a.root);
    if (a.viewable && screen) {
        const Rect r = intersect(box, Rect{0, 0, screen->width_in_pixels, screen->height_in_pixels});
        if (!r.empty()) {
            region.push_back(r);
        }
    }
    // The window's own mapped children.
    if (!region.empty()) {
        if (auto t = reply(xcb_query_tree_reply(c, xcb_query_tree(c, win), nullptr))) {
            subtractWindows(c, region, xcb_query_tree_children(t.get()),
                            size_t(xcb_query_tree_children_length(t.get())), ax, ay);
        }
    }
    // Up the ancestors: clipped by each, covered by the siblings above.
    xcb_window_t cur = win;
    while (!region.empty()) {
        auto t = reply(xcb_query_tree_reply(c, xcb_query_tree(c, cur), nullptr));
        if (!t || t->parent == XCB_NONE) {
            break;
        }
        const xcb_window_t parent = t->parent, root = t->root;
        const xcb_query_tree_cookie_t siblingsAsked = xcb_query_tree(c, parent);
        const Box pa = boxOf(c, parent);
        int px = 0, py = 0;
        auto siblings = reply(xcb_query_tree_reply(c, siblingsAsked, nullptr));
        if (!pa.ok || !rootOrigin(c, parent, root, &px, &py)) {
            region.clear();
            break;
        }
        if (siblings) {
            if (parent != root) {
                const Rect inside{px, py, px + pa.width, py + pa.height};
                std::vector<Rect> clipped;
                for (const Rect &r : region) {
                    const Rect i = intersect(r, inside);
                    if (!i.empty()) clipped.push_back(i);
                }
                region.swap(clipped);
            }
            const xcb_window_t *all = xcb_query_tree_children(siblings.get());
            const size_t m = size_t(xcb_query_tree_children_length(siblings.get()));
            const xcb_window_t *self = std::find(all, all + m, cur); // bottom to top
            if (self != all + m) {
                subtractWindows(c, region, self + 1, size_t(all + m - self - 1), px, py);
            }
        }
        cur = parent;
    }
    s.empty = region.empty();
    s.obscured = area(region) != long(a.width) * long(a.height);
    s.clip = toBands(region);
    return s;
}

// Structure events of the window, its children and every ancestor's
// children reach the watching connection.
void watch(xcb_connection_t *c, xcb_window_t win)
{
    const uint32_t own = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    const uint32_t children = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, win, XCB_CW_EVENT_MASK, &own);
    xcb_window_t cur = win;
    for (int depth = 0; depth < 64; depth++) {
        auto t = reply(xcb_query_tree_reply(c, xcb_query_tree(c, cur), nullptr));
        if (!t || t->parent == XCB_NONE) {
            break;
        }
        xcb_change_window_attributes(c, t->parent, XCB_CW_EVENT_MASK, &children);
        cur = t->parent;
    }
}

void recompute(SharedWindow *sw)
{
    xcb_connection_t *c = sw->watcher->conn;
    watch(c, xcb_window_t(sw->window));
    State s = compute(c, xcb_window_t(sw->window));
    if (!(s == sw->state)) {
        sw->state = std::move(s);
        sw->version++;
    }
}

// Reads the events the watching connection has after a round trip and
// recomputes the windows when any arrived (errors of its own requests come
// as events too, and are dropped).  A recomputation that fails (out of
// memory) leaves the windows to be recomputed by the next reading.
void readEvents(Watcher *w)
{
    if (w->busy || !roundTrip(w)) {
        return;
    }
    while (xcb_generic_event_t *ev = xcb_poll_for_queued_event(w->conn)) {
        w->stale = w->stale || ev->response_type != 0;
        std::free(ev);
    }
    if (!w->stale) {
        return;
    }
    struct Busy {
        Watcher *w;
        explicit Busy(Watcher *watcher) : w(watcher) { w->busy = true; }
        ~Busy() { w->busy = false; }
    } busy(w);
    for (SharedWindow *sw : w->windows) {
        recompute(sw);
    }
    w->stale = false;
}

// The handle's view takes the window's state when it changed: copied first,
// so that a copy that fails leaves the old view whole.
bool refresh(Handle *h)
{
    if (h->seenVersion == h->shared->version) {
        return false;
    }
    State copy = h->shared->state;
    h->view = std::move(copy);
    h->seenVersion = h->shared->version;
    return true;
}

// ---------------------------------------------------------------------------
// Holding the server.  A real server waits for a locked window's unlock
// before it changes the window; this one cannot be asked to, so the
// stand-in holds the whole server (a server grab on the watching
// connection) from the first lock after a change could have happened
// until the client stops locking or sends requests of its own, and lets
// other clients have their turn while it keeps drawing.  Each letting go
// moves the handles' change counter, so that the next lock holds the
// server again and learns, with one round trip, what changed meanwhile.
//  - The client's own requests: before the client's connection sends any,
//    the server is let go when no lock is held (a request of the client
//    that waits for an answer would otherwise wait for the letting-go
//    thread).
//  - Continued drawing: once the server has been held for kLongestHold,
//    the letting-go thread moves the counter; the next lock lets the
//    server go, waits for one round trip (the server has then turned to
//    the clients that waited) and holds it again.  When another thread of
//    the client holds a lock, that next lock waits, unlocked, until no
//    other lock stands (each one's next lock comes to the update routine,
//    and waits likewise) or the server was let go meanwhile: the turn comes
//    once the locks that stand end, never under one of them.
//  - Idle: the letting-go thread lets the server go once no handle has
//    been unlocked for a tick and none is locked, or after kStuck when a
//    lock stands that long without any unlock (a client blocked in a lock
//    on its own connection's reply would otherwise wait for ever).  The
//    thread makes no Xlib call: only requests on the XCB connection, whose
//    failure makes it dead.

// How often the letting-go thread looks; how long the server is held at
// most while the client keeps locking; how long a lock may stand without
// any unlock before the server is let go all the same.
constexpr auto kLook = std::chrono::milliseconds(1);
constexpr auto kLongestHold = std::chrono::milliseconds(10);
constexpr auto kStuck = std::chrono::seconds(1);

// Whether every thread of the process can be made to pass a full memory
// barrier: asked once, at the first grab of a handle; a handle made without
// it has its locks make the fence themselves (fenceLock).
bool barriersAsked = false;
bool barriers = false;

bool processBarriers()
{
    if (!barriersAsked) {
        barriersAsked = true;
        barriers = syscall(__NR_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0;
    }
    return barriers;
}

// After the counter moved: the fence between moving it and reading the lock
// words.  A lock that read the old count has its word stored where the
// lock words are read after this.  The locks make no fence between storing
// their word and reading the counter (the cost would fall on every
// fragment); the fence is made here on every thread of the process, and is
// there on this one (a lock of a handle made without process-wide barriers
// makes its own).  Under the gate.
//
// False when the process-wide barrier failed (the system may refuse it
// even after the registration): the lock words read now prove nothing, so
// the caller lets nothing go this time.  From then on every lock makes its
// own fence, and no barrier is asked for again; a lock that began before
// the switch stored its word before this round, and the next round (a
// tick later at the soonest) sees it.
bool barrierEverywhere()
{
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (!barriers) {
        return true;
    }
    if (!(failures.load(std::memory_order_relaxed) & DGA_FAIL_BARRIER) &&
        syscall(__NR_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0) == 0) {
        return true;
    }
    barriers = false;
    for (Handle *h : handles) {
        h->fenceLock.store(1, std::memory_order_relaxed);
    }
    std::atomic_thread_fence(std::memory_order_seq_cst);
    return false;
}

void letGo(Watcher *w)
{
    // Relaxed: a caller that must not let go under a lock has moved the
    // counter and made the fence before it read the lock words
    // (letGoUnlessLocked, tryUpdate); the others let go whatever the locks
    // (a stop, another connection's turn).  A lock that sees the move reads
    // what changed under the gate.
    w->releases.fetch_add(1, std::memory_order_relaxed);
    w->held = false;
    noteHeld();
    if (usable(w)) {
        xcb_ungrab_server(w->conn);
        xcb_flush(w->conn);
        usable(w);
    }
}

// Whether a handle of the watcher other than `except` is locked.
bool anyLocked(const Watcher *w, const Handle *except = nullptr)
{
    for (const Handle *h : handles) {
        // Acquire: pairs with the unlock's release, so that what was drawn
        // under a lock that ended comes before the server is let go.
        if (h != except && h->shared->watcher == w && h->word.load(std::memory_order_acquire) != 0) {
            return true;
        }
    }
    return false;
}

// Lets the server go unless a lock is held (`stuckToo`: or a lock stood for
// kStuck without any unlock).  The counter moves before the lock words are
// read, and a lock stores its word before it reads the counter: a lock
// either finds the counter moved (and holds the server again before it
// draws) or is seen here, and the server stays held.
void letGoUnlessLocked(Watcher *w, Clock::time_point now, bool stuckToo)
{
    w->releases.fetch_add(1, std::memory_order_relaxed); // ordered by the fence below
    if (!barrierEverywhere()) {
        return;
    }
    if (anyLocked(w) && !(stuckToo && now - w->lastUnlock >= kStuck)) {
        return;
    }
    letGo(w);
}

// The letting-go thread is woken through a pipe: 'h' when a hold begins,
// 's' when the process is about to stop; it answers a stop through another.
int wakeFds[2] = {-1, -1};
int stoppedFds[2] = {-1, -1};

void wakeLetGo(char why)
{
    if (wakeFds[1] >= 0) {
        ssize_t ignored = write(wakeFds[1], &why, 1);
        (void)ignored;
    }
}

// A stop signal (Ctrl-Z, or a background process at its terminal) whose
// disposition was the default: the letting-go thread lets the server go
// before the process stops, waiting a fifth of a second at most (for
// another thread of the client that is using a watching connection; a
// stop that comes to such a thread waits until it is done).
// The process then stops as it would have; once continued, the next lock
// holds the server again.  Only system calls here.
void onStopSignal(int sig)
{
    if (inGate != 0) {
        deferredStop = sig;
        return;
    }
    const int savedErrno = errno;
    char stale[16];
    while (read(stoppedFds[0], stale, sizeof stale) > 0) {
    }
    wakeLetGo('s');
    pollfd answer{stoppedFds[0], POLLIN, 0};
    if (::poll(&answer, 1, 200) == 1) {
        ssize_t ignored = read(stoppedFds[0], stale, sizeof stale);
        (void)ignored;
    }
    struct sigaction plain {
    }, ours{};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    sigaction(sig, &plain, &ours);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(sig); // stops here until continued
    pthread_sigmask(SIG_BLOCK, &only, nullptr);
    sigaction(sig, &ours, nullptr);
    errno = savedErrno;
}

void followStops()
{
    for (int sig : {SIGTSTP, SIGTTIN, SIGTTOU}) {
        struct sigaction was {};
        if (sigaction(sig, nullptr, &was) != 0 || (was.sa_flags & SA_SIGINFO) || was.sa_handler != SIG_DFL) {
            continue; // the program's own handling stays
        }
        struct sigaction stop {};
        stop.sa_handler = onStopSignal;
        sigemptyset(&stop.sa_mask);
        stop.sa_flags = SA_RESTART;
        sigaction(sig, &stop, nullptr);
    }
}

// The letting-go thread: it runs for the rest of the process.
void letGoLoop()
{
    for (;;) {
        const bool anyHeld = someHeld.load(std::memory_order_relaxed);
        pollfd wake{wakeFds[0], POLLIN, 0};
        ::poll(&wake, 1, anyHeld || wakeFds[0] < 0 ? int(kLook.count()) : -1);
        bool stopping = false;
        char why[64];
        ssize_t n;
        while (wakeFds[0] >= 0 && (n = read(wakeFds[0], why, sizeof why)) > 0) {
            stopping = stopping || std::memchr(why, 's', size_t(n)) != nullptr;
        }
        std::lock_guard<std::mutex> lock(gate);
        if (stopping) {
            for (Watcher *w : watchers) {
                if (w->held) {
                    letGo(w);
                }
            }
            const char done = 'd';
            ssize_t ignored = write(stoppedFds[1], &done, 1);
            (void)ignored;
            continue;
        }
        const Clock::time_point now = Clock::now();
        for (Watcher *w : watchers) {
            if (!w->held || !usable(w)) {
                continue;
            }
            // Relaxed: only whether it moved counts.
            const unsigned long unlocks = w->unlocks.load(std::memory_order_relaxed);
            if (unlocks != w->unlocksSeen) {
                // Still drawing: past the longest hold, the next lock
                // gives the other clients their turn (relaxed: the lock
                // that sees the move takes the gate, which orders the rest).
                w->unlocksSeen = unlocks;
                w->lastUnlock = now;
                if (now - w->heldSince >= kLongestHold) {
                    w->releases.fetch_add(1, std::memory_order_relaxed);
                }
                continue;
            }
            letGoUnlessLocked(w, now, true);
        }
    }
}

// Runs the letting-go thread with every signal blocked: signals go to the
// program's own threads, and a write on a connection that went away fails
// instead of raising SIGPIPE.  Stops are followed when both pipes exist.
// A thread that cannot be started throws, and is asked for again by the
// next hold; the pipes are made once.
void startLetGo()
{
    static bool piped = false;
    if (!piped) {
        piped = true;
        if (pipe2(wakeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
            wakeFds[0] = wakeFds[1] = -1;
        } else if (pipe2(stoppedFds, O_CLOEXEC | O_NONBLOCK) == 0) {
            followStops();
        }
    }
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    struct Restore {
        sigset_t *old;
        ~Restore() { pthread_sigmask(SIG_SETMASK, old, nullptr); }
    } restore{&old};
    std::thread(letGoLoop).detach();
}

// Before a round trip on another connection than `w`'s (any, for null): a
// server held through a connection of this process would keep it waiting
// for ever.
void letOthersGo(const Watcher *w)
{
    for (Watcher *o : watchers) {
        if (o != w && o->held) {
            letGo(o);
        }
    }
}

// Holds the server through the watching connection; after the round trip
// nothing changes until it is let go, and the events read with it bring the
// windows up to date with what changed before.  The hold counts from the
// grab on, so that a failure after it (out of memory) still lets it go.
void hold(Watcher *w)
{
    letOthersGo(w);
    xcb_grab_server(w->conn);
    w->held = true;
    noteHeld();
    w->heldSince = w->lastUnlock = Clock::now();
    w->unlocksSeen = w->unlocks.load(std::memory_order_relaxed);
    readEvents(w);
    if (!usable(w)) {
        return; // not held: the connection failed
    }
    if (!letGoStarted) {
        startLetGo();
        letGoStarted = true;
    }
    wakeLetGo('h');
}

// Whether the holder's turn to let the other clients in has come: the
// server has been held for kLongestHold.
bool turnDue(const Watcher *w)
{
    return w->held && Clock::now() - w->heldSince >= kLongestHold;
}

// The update routine's work under the gate; false, with the handle's word
// cleared, when it has to wait for another thread's lock to end first.
bool tryUpdate(Handle *h, int *changed)
{
    Watcher *w = h->shared->watcher;
    Gate lock;
    // Locked again after a wait.  Relaxed: every reader of the word (the
    // letting-go thread, another thread's update) reads it under the gate.
    h->word.store(1, std::memory_order_relaxed);
    if (usable(w)) {
        NoPipeSignal quiet;
        if (turnDue(w)) {
            // The other clients' turn.  Another thread of the client that
            // draws under a lock of its own is not let go under: with the
            // counter moved, its next lock comes here, and this one waits,
            // unlocked, for that lock to end (or for the server to be let go
            // meanwhile).  Once the letting go has been read and answered,
            // the server serves the other clients before the next hold.
            w->releases.fetch_add(1, std::memory_order_relaxed); // ordered by the fence below
            if (!barrierEverywhere() || anyLocked(w, h)) {
                // Release, as an unlock: this thread drew nothing since its
                // word was stored, but its earlier drawing comes first.
                h->word.store(0, std::memory_order_release);
                return false;
            }
            letGo(w);
            roundTrip(w);
        }
        if (!w->held && usable(w)) {
            hold(w);
        }
    }
    // The view first: a failed copy leaves the counter unseen, and the next
    // lock comes here again.  Relaxed: read under the gate, which every
    // mover of the counter holds.
    *changed = refresh(h) ? 1 : 0;
    h->lastChange = h->changeCounter->load(std::memory_order_relaxed);
    return true;
}

// After an update that failed (out of memory copying or recomputing a clip
// list, no thread to let go): the handle stays locked as its lock counts it,
// with its last view; no hold is left standing that nothing would end; the
// next lock comes to the update again.
void updateFailed(Handle *h) noexcept
{
    Watcher *w = h->shared->watcher;
    Gate lock;
    h->word.store(1, std::memory_order_relaxed);
    if (w->held) {
        letGo(w); // moves the counter
    }
}

int updateRoutine(dga_window_rec *rec) noexcept
{
    auto *h = static_cast<Handle *>(rec);
    int changed = 0;
    try {
        while (!tryUpdate(h, &changed)) {
            std::this_thread::sleep_for(kLook);
        }
    } catch (...) {
        updateFailed(h);
        changed = 0;
    }
    return changed;
}

void unlockRoutine(dga_window_rec *rec) noexcept
{
    // Counted without a locked instruction (the cost would fall on every
    // fragment): two threads unlocking at once may count one, and only
    // whether the count moves is read.
    Watcher *w = static_cast<Handle *>(rec)->shared->watcher;
    w->unlocks.store(w->unlocks.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

// Before the client's connection sends requests: the server is let go
// when no lock is held, so that they are served.
void beforeClientFlush(Display *app, XExtCodes *, const char *, long)
{
    if (!someHeld.load(std::memory_order_relaxed)) {
        return;
    }
    Gate lock;
    for (Watcher *w : watchers) {
        if (w->app == app && w->held && usable(w)) {
            NoPipeSignal quiet;
            letGoUnlessLocked(w, Clock::now(), false);
        }
    }
}

SharedWindow *findWindow(Watcher *w, Window window)
{
    for (SharedWindow *sw : w->windows) {
        if (sw->window == window) {
            return sw;
        }
    }
    return nullptr;
}

Watcher *findWatcher(Display *app)
{
    for (Watcher *w : watchers) {
        if (w->app == app) {
            return w;
        }
    }
    return nullptr;
}

SharedWindow *findToken(Dga_token token)
{
    for (Watcher *w : watchers) {
        for (SharedWindow *sw : w->windows) {
            if (sw->token == token) {
                return sw;
            }
        }
    }
    return nullptr;
}

// A watcher whose client closed its connection goes with its last window.
void dropWatcherIfUnused(Watcher *w)
{
    if (w->app || !w->windows.empty()) {
        return;
    }
    watchers.erase(std::remove(watchers.begin(), watchers.end(), w), watchers.end());
    delete w;
}

void dropWindowIfUnused(SharedWindow *sw)
{
    if (sw->grabs > 0 || sw->handles > 0) {
        return;
    }
    Watcher *w = sw->watcher;
    w->windows.erase(std::remove(w->windows.begin(), w->windows.end(), sw), w->windows.end());
    if (usable(w)) {
        NoPipeSignal quiet;
        const uint32_t none = XCB_EVENT_MASK_NO_EVENT;
        xcb_change_window_attributes(w->conn, xcb_window_t(sw->window), XCB_CW_EVENT_MASK, &none);
        xcb_flush(w->conn);
    }
    delete sw;
    dropWatcherIfUnused(w);
}

// Client connections whose closing and requests the stand-in follows.
std::vector<Display *> &followed = *new std::vector<Display *>;

// The client closes its connection: the handles stop following it.
int closeDisplayHook(Display *app, XExtCodes *)
{
    Gate lock;
    followed.erase(std::remove(followed.begin(), followed.end(), app), followed.end());
    Watcher *w = findWatcher(app);
    if (!w) {
        return 0;
    }
    for (Handle *h : handles) {
        if (h->shared && h->shared->watcher == w) {
            h->changeCounter = &stillCounter;
            h->lastChange = stillCounter.load(std::memory_order_relaxed);
        }
    }
    if (w->conn) {
        xcb_disconnect(w->conn); // lets the server go, if held
        w->conn = nullptr;
    }
    w->held = false;
    noteHeld();
    w->app = nullptr;
    // Grabs the client never released end with its connection; windows
    // still held by handles stay until those are ungrabbed.
    for (SharedWindow *sw : std::vector<SharedWindow *>(w->windows)) {
        sw->grabs = 0;
        if (sw->handles == 0) {
            w->windows.erase(std::remove(w->windows.begin(), w->windows.end(), sw), w->windows.end());
            delete sw;
        }
    }
    dropWatcherIfUnused(w);
    return 0;
}

// Follows the client connection's closing and requests (Xlib calls on it,
// made outside the gate: the request hook takes the gate inside Xlib).
void follow(Display *app)
{
    {
        Gate lock;
        if (std::find(followed.begin(), followed.end(), app) != followed.end()) {
            return;
        }
    }
    XExtCodes *codes = XAddExtension(app);
    if (!codes) {
        return;
    }
    XESetCloseDisplay(app, codes->extension, closeDisplayHook);
    XESetBeforeFlush(app, codes->extension, beforeClientFlush);
    Gate lock;
    followed.push_back(app);
}

Watcher *watcherFor(Display *app)
{
    if (Watcher *w = findWatcher(app)) {
        return w;
    }
    xcb_connection_t *conn = xcb_connect(DisplayString(app), nullptr);
    if (xcb_connection_has_error(conn)) {
        xcb_disconnect(conn);
        return nullptr;
    }
    auto *w = new Watcher;
    w->app = app;
    w->conn = conn;
    watchers.push_back(w);
    return w;
}

// The configured device, when its header describes the screen (its number,
// size and depth).
bool deviceMatches(int screenNumber, int width, int height, int depth, char *name, size_t size)
{
    const int zx = zxboard_screen();
    if (zx >= 0 && zx == screenNumber) {
        // The ZX board model's screen: the board holds 2048 x 1024 pixels.
        if (width > ZX_WIDTH || height > ZX_HEIGHT) {
            return false;
        }
        zxboard_note_screen(width, height);
        std::snprintf(name, size, "%s", zxboard_device_name(zx));
        return true;
    }
    const char *dev = fbio_device_name();
    if (!dev || std::strlen(dev) >= size) {
        return false;
    }
    const int fd = open(dev, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return false;
    }
    fbio_screen_info info;
    const bool ok =
        fbio_read_screen_info(fd, &info) == 0 && info.width == width && info.height == height && info.depth == depth;
    close(fd);
    if (ok) {
        std::snprintf(name, size, "%s", dev);
    }
    return ok;
}

SharedWindow *grabbedWindow(Display *dpy, Window window)
{
    Watcher *w = findWatcher(dpy);
    return w ? findWindow(w, window) : nullptr;
}

// Puts rows of `stride` bytes into a drawable, in as many requests as the
// connection's longest request needs.
void putRows(xcb_connection_t *c, xcb_drawable_t drawable, xcb_gcontext_t gc, int depth, int width, int height,
             const unsigned char *rows, size_t stride)
{
    const size_t most = size_t(xcb_get_maximum_request_length(c)) * 4;
    const size_t header = 24;
    const int perRequest = int(std::max<size_t>(1, most > header + stride ? (most - header) / stride : 1));
    for (int y = 0; y < height; y += perRequest) {
        const int n = std::min(perRequest, height - y);
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, gc, uint16_t(width), uint16_t(n), 0, int16_t(y), 0,
                      uint8_t(depth), uint32_t(size_t(n) * stride), rows + size_t(y) * stride);
    }
}

size_t paddedStride(int width, int bitsPerPixel, int pad)
{
    const size_t bits = size_t(width) * size_t(bitsPerPixel);
    return (bits + size_t(pad) - 1) / size_t(pad) * size_t(pad) / 8;
}

// Shows one window's frame-buffer contents (dga_standin_show).
void show(xcb_connection_t *c, SharedWindow *sw, dga_standin_pixels pixels)
{
    int32_t count;
    int16_t wid;
    std::memcpy(&count, sw->widinfo, 4);
    std::memcpy(&wid, sw->widinfo + 4, 2);
    const State &st = sw->state;
    if (count < 1 || st.width <= 0 || st.height <= 0) {
        return;
    }
    const Box b = boxOf(c, xcb_window_t(sw->window));
    if (!b.ok || (b.depth != 24 && b.depth != 8)) {
        return;
    }
    // The server's layout of such pixels: 32 bits for depth 24, 8 for 8.
    const int bpp = b.depth == 24 ? 4 : 1;
    const xcb_setup_t *setup = xcb_get_setup(c);
    int pad = 0;
    for (xcb_format_iterator_t f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f)) {
        if (f.data->depth == b.depth && f.data->bits_per_pixel == bpp * 8) {
            pad = f.data->scanline_pad;
        }
    }
    if (pad == 0) {
        return;
    }
    const int bpl = st.width * bpp;
    const size_t pixelCount = size_t(st.width) * size_t(st.height);
    std::vector<char> data(size_t(bpl) * size_t(st.height), 0);
    std::vector<unsigned char> shown(pixelCount, 1);
    if (!pixels(wid, b.depth, st.x, st.y, st.width, st.height, data.data(), bpl, shown.data())) {
        return;
    }
    const bool swap =
        bpp == 4 && (setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST) != (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__);
    const size_t stride = paddedStride(st.width, bpp * 8, pad);
    std::vector<unsigned char> rows(stride * size_t(st.height), 0);
    for (int r = 0; r < st.height; r++) {
        unsigned char *out = rows.data() + size_t(r) * stride;
        std::memcpy(out, data.data() + size_t(r) * size_t(bpl), size_t(bpl));
        for (int x = 0; swap && x < st.width; x++) {
            std::reverse(out + 4 * x, out + 4 * x + 4);
        }
    }
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, xcb_window_t(sw->window), 0, nullptr);
    // Pixels left alone are cut out by a clip mask.
    xcb_pixmap_t clip = XCB_NONE;
    if (std::find(shown.begin(), shown.end(), 0) != shown.end()) {
        const size_t bitStride = paddedStride(st.width, 1, setup->bitmap_format_scanline_pad);
        const bool lsb = setup->bitmap_format_bit_order == XCB_IMAGE_ORDER_LSB_FIRST;
        std::vector<unsigned char> bits(bitStride * size_t(st.height), 0);
        for (int r = 0; r < st.height; r++) {
            for (int x = 0; x < st.width; x++) {
                if (shown[size_t(r) * size_t(st.width) + size_t(x)]) {
                    bits[size_t(r) * bitStride + size_t(x / 8)] |= uint8_t(1 << (lsb ? x % 8 : 7 - x % 8));
                }
            }
        }
        clip = xcb_generate_id(c);
        xcb_create_pixmap(c, 1, clip, xcb_window_t(sw->window), uint16_t(st.width), uint16_t(st.height));
        const xcb_gcontext_t bitGc = xcb_generate_id(c);
        xcb_create_gc(c, bitGc, clip, 0, nullptr);
        putRows(c, clip, bitGc, 1, st.width, st.height, bits.data(), bitStride);
        xcb_free_gc(c, bitGc);
        xcb_change_gc(c, gc, XCB_GC_CLIP_MASK, &clip);
    }
    putRows(c, xcb_window_t(sw->window), gc, b.depth, st.width, st.height, rows.data(), stride);
    xcb_free_gc(c, gc);
    if (clip != XCB_NONE) {
        xcb_free_pixmap(c, clip);
    }
}

} // namespace

extern "C" {

int dga_init_version(int)
{
    return 1;
}

Dga_token XDgaGrabWindow(Display *dpy, Window window)
{
    if ((failures.load(std::memory_order_relaxed) & DGA_FAIL_GRAB) || !dpy || !window ||
        (!fbio_device_name() && zxboard_screen() < 0)) {
        return 0;
    }
    follow(dpy);
    Gate lock;
    NoPipeSignal quiet;
    letOthersGo(findWatcher(dpy));
    Watcher *w = watcherFor(dpy);
    if (!usable(w)) {
        return 0;
    }
    if (SharedWindow *sw = findWindow(w, window)) {
        sw->grabs++;
        return sw->token;
    }
    char name[256];
    const Box b = boxOf(w->conn, xcb_window_t(window));
    int screenNumber = -1;
    const xcb_screen_t *screen = b.ok ? screenOfRoot(w->conn, b.root, &screenNumber) : nullptr;
    if (!screen || !deviceMatches(screenNumber, screen->width_in_pixels, screen->height_in_pixels, screen->root_depth,
                                  name, sizeof name)) {
        return 0;
    }
    auto *sw = new SharedWindow;
    sw->watcher = w;
    sw->window = window;
    sw->token = nextToken++;
    sw->grabs = 1;
    std::memcpy(sw->fbname, name, sizeof name);
    if (zxboard_is_device(name)) {
        // A ZX window's double-buffer record: one fast-clear set (sets 0-2
        // handed out in turn), given to both buffers.
        static unsigned char nextFcs = 0;
        sw->dbinfo[43] = 1;
        sw->dbinfo[44] = nextFcs;
        sw->dbinfo[47] = nextFcs;
        sw->dbinfo[48] = nextFcs;
        nextFcs = (nextFcs + 1) % 3;
    }
    w->windows.push_back(sw);
    recompute(sw);
    roundTrip(w); // the events asked for are selected from here on
    return sw->token;
}

int XDgaUnGrabWindow(Display *dpy, Window window)
{
    Gate lock;
    SharedWindow *sw = grabbedWindow(dpy, window);
    if (!sw || sw->grabs <= 0) {
        return 0;
    }
    sw->grabs--;
    dropWindowIfUnused(sw);
    return 1;
}

Dga_window dga_win_grab(int, Dga_token token)
{
    Gate lock;
    SharedWindow *sw = findToken(token);
    if (!sw || sw->grabs <= 0 || !sw->watcher->app) {
        return nullptr;
    }
    auto h = std::make_unique<Handle>();
    h->lockCount = 0;
    h->lockWord = h->unlockWord = &h->word;
    h->changeCounter = &sw->watcher->releases;
    // The first lock holds the server.
    h->lastChange = sw->watcher->releases.load(std::memory_order_relaxed) - 1;
    h->update = updateRoutine;
    h->unlock = unlockRoutine;
    h->changed = 0;
    h->fenceLock.store(processBarriers() ? 0 : 1, std::memory_order_relaxed);
    h->shared = sw;
    h->view = sw->state;
    h->seenVersion = sw->version;
    handles.push_back(h.get());
    sw->handles++;
    return h.release();
}

void dga_win_ungrab(Dga_window handle, int)
{
    Gate lock;
    auto *h = static_cast<Handle *>(handle);
    auto it = std::find(handles.begin(), handles.end(), h);
    if (!h || it == handles.end()) {
        return;
    }
    handles.erase(it);
    SharedWindow *sw = h->shared;
    delete h;
    sw->handles--;
    dropWindowIfUnused(sw);
}

char *dga_win_fbname(Dga_window handle)
{
    return handle ? static_cast<Handle *>(handle)->shared->fbname : nullptr;
}

int dga_win_empty(Dga_window handle)
{
    return handle ? static_cast<Handle *>(handle)->view.empty : 1;
}

short *dga_win_clipinfo(Dga_window handle)
{
    return handle ? static_cast<Handle *>(handle)->view.clip.data() : nullptr;
}

int dga_win_obscured(Dga_window handle)
{
    return handle ? static_cast<Handle *>(handle)->view.obscured : 1;
}

void dga_win_bbox(Dga_window handle, int *x, int *y, int *width, int *height)
{
    State none;
    const State &s = handle ? static_cast<Handle *>(handle)->view : none;
    *x = s.x;
    *y = s.y;
    *width = s.width;
    *height = s.height;
}

int XDgaGrabWids(Display *dpy, Window window, int)
{
    Gate lock;
    SharedWindow *sw = grabbedWindow(dpy, window);
    if (!sw || (failures.load(std::memory_order_relaxed) & DGA_FAIL_WIDS)) {
        return 0;
    }
    int32_t count = 1;
    const int16_t wid = nextWid++;
    std::memcpy(sw->widinfo, &count, 4);
    std::memcpy(sw->widinfo + 4, &wid, 2);
    return 1;
}

void *dga_win_widinfop(Dga_window handle)
{
    return handle && !(failures.load(std::memory_order_relaxed) & DGA_FAIL_WIDINFO)
               ? static_cast<Handle *>(handle)->shared->widinfo
               : nullptr;
}

void *dga_win_dbinfop(Dga_window handle)
{
    return handle && !(failures.load(std::memory_order_relaxed) & DGA_FAIL_DBINFO)
               ? static_cast<Handle *>(handle)->shared->dbinfo
               : nullptr;
}

int XDgaGrabBuffers(Display *dpy, Window window, int count)
{
    Gate lock;
    SharedWindow *sw = grabbedWindow(dpy, window);
    if (!sw || (failures.load(std::memory_order_relaxed) & DGA_FAIL_BUFFERS) || count < 1) {
        return 0;
    }
    const int32_t granted = 1;
    std::memcpy(sw->dbinfo + 28, &granted, 4);
    return count;
}

int dga_db_write(Dga_window handle, int, int (*)(void *), void *)
{
    return handle ? 0 : -1;
}

int dga_db_read(Dga_window handle, int, int (*)(void *), void *)
{
    return handle ? 0 : -1;
}

int XDgaGrabFCS(Display *dpy, Window window, int count)
{
    Gate lock;
    SharedWindow *sw = grabbedWindow(dpy, window);
    return sw && !(failures.load(std::memory_order_relaxed) & DGA_FAIL_FCS) && count > 0 ? count : 0;
}

int XDgaGrabZbuf(Display *dpy, Window window, int count)
{
    Gate lock;
    SharedWindow *sw = grabbedWindow(dpy, window);
    return sw && !(failures.load(std::memory_order_relaxed) & DGA_FAIL_ZBUF) ? std::max(count, 1) : 0;
}

void dga_standin_set_failures(unsigned int mask)
{
    failures.store(mask, std::memory_order_relaxed);
}

void dga_standin_show(dga_standin_pixels pixels)
{
    Gate lock;
    NoPipeSignal quiet;
    for (Watcher *w : watchers) {
        if (!usable(w)) {
            continue;
        }
        letOthersGo(w);
        for (SharedWindow *sw : w->windows) {
            show(w->conn, sw, pixels);
        }
        roundTrip(w);
    }
}

int dga_standin_handle_count(void)
{
    Gate lock;
    return int(handles.size());
}

int dga_standin_server_held(void)
{
    Gate lock;
    return int(std::count_if(watchers.begin(), watchers.end(), [](const Watcher *w) { return w->held; }));
}

} // extern "C"
