// Direct graphics access stand-in over Xlib (see dga.h).
#include "dga.h"

#include <X11/Xutil.h>
#include <fcntl.h>
#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "fbio.h"
#include "zxboard.h"

// Xlib's hook for a connection being closed (declared in its internal
// header, which defines min and max as macros).
extern "C" int (*XESetCloseDisplay(Display *dpy, int extension, int (*proc)(Display *, XExtCodes *)))(Display *,
                                                                                                        XExtCodes *);

namespace {

struct Rect {
    int x0, y0, x1, y1;  // x0 <= x < x1, y0 <= y < y1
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
    int grabs = 0;     // XDgaGrabWindow minus XDgaUnGrabWindow
    int handles = 0;   // live dga_win_grab handles
    unsigned long version = 1;  // moves whenever the state changes
    State state;
    char fbname[256] = {0};
    unsigned char widinfo[8] = {0};
    unsigned char dbinfo[64] = {0};
};

using Clock = std::chrono::steady_clock;

// The stand-in's own connection to a client's server.  While it holds the
// server (`held`), no other client is served: no window moves, changes size
// or stacking, or is covered.
struct Watcher {
    Display *app = nullptr;
    Display *conn = nullptr;
    bool busy = false;
    std::vector<SharedWindow *> windows;
    bool held = false;
    Clock::time_point heldSince, lastUnlock;
    // The handles' change counter: moves whenever the server is let go,
    // after which a window may have changed.
    volatile unsigned long releases = 1;
    unsigned long unlocks = 0;  // outermost unlocks of its handles so far
    unsigned long unlocksSeen = 0;
};

struct Handle : dga_window_rec {
    SharedWindow *shared = nullptr;
    unsigned long seenVersion = 0;
    State view;  // the client's copy, refreshed by the update routine
    volatile unsigned int word = 0;  // the lock and unlock word: 1 while locked
};

// The stand-in's records live for the whole process: the thread that lets
// the server go (below) may look at them until the very end.
std::vector<Watcher *> &watchers = *new std::vector<Watcher *>;
std::vector<Handle *> &handles = *new std::vector<Handle *>;
// Guards the records and the watching connections between the client's
// thread and the letting-go thread.
std::mutex &gate = *new std::mutex;
std::condition_variable &serverHeld = *new std::condition_variable;
bool letGoStarted = false;
unsigned int failures = 0;
Dga_token nextToken = 1;
short nextWid = 1;
// A counter that stands still, for handles whose client connection closed.
volatile unsigned long stillCounter = 0;

// ---------------------------------------------------------------------------
// Errors of the watching connection are the stand-in's own.

int (*savedHandler)(Display *, XErrorEvent *) = nullptr;
Display *trapDisplay = nullptr;
int trapped = 0;

int trapHandler(Display *d, XErrorEvent *e)
{
    if (d == trapDisplay) {
        if (!trapped) {
            trapped = e->error_code;
        }
        return 0;
    }
    return savedHandler ? savedHandler(d, e) : 0;
}

struct Trap {
    Display *prevDisplay;
    int (*prevHandler)(Display *, XErrorEvent *);
    int prevTrapped;
    explicit Trap(Display *d) : prevDisplay(trapDisplay), prevHandler(savedHandler), prevTrapped(trapped)
    {
        trapDisplay = d;
        trapped = 0;
        savedHandler = XSetErrorHandler(trapHandler);
    }
    ~Trap()
    {
        XSync(trapDisplay, False);
        XSetErrorHandler(savedHandler);
        trapDisplay = prevDisplay;
        savedHandler = prevHandler;
        trapped = prevTrapped;
    }
};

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

// The outer rectangle (border included) of a mapped child, in root
// coordinates, given its parent's inside origin; empty when it covers
// nothing.
Rect outerRect(Display *c, Window w, int originX, int originY)
{
    XWindowAttributes a;
    if (!XGetWindowAttributes(c, w, &a) || a.map_state != IsViewable || a.c_class != InputOutput) {
        return Rect{0, 0, 0, 0};
    }
    return Rect{originX + a.x, originY + a.y, originX + a.x + a.width + 2 * a.border_width,
                originY + a.y + a.height + 2 * a.border_width};
}

State compute(Display *c, Window win)
{
    State s;
    XWindowAttributes a;
    if (!XGetWindowAttributes(c, win, &a)) {
        return s;  // gone: box 0, nothing visible
    }
    int ax = 0, ay = 0;
    Window child;
    if (!XTranslateCoordinates(c, win, a.root, 0, 0, &ax, &ay, &child)) {
        return s;
    }
    s.x = ax;
    s.y = ay;
    s.width = a.width;
    s.height = a.height;
    const Rect box{ax, ay, ax + a.width, ay + a.height};
    std::vector<Rect> region;
    if (a.map_state == IsViewable) {
        const Rect screen{0, 0, WidthOfScreen(a.screen), HeightOfScreen(a.screen)};
        const Rect r = intersect(box, screen);
        if (!r.empty()) {
            region.push_back(r);
        }
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    // The window's own mapped children.
    if (!region.empty() && XQueryTree(c, win, &root, &parent, &children, &n)) {
        for (unsigned int i = 0; i < n; i++) {
            subtract(region, outerRect(c, children[i], ax, ay));
        }
    }
    if (children) {
        XFree(children);
        children = nullptr;
    }
    // Up the ancestors: clipped by each, covered by the siblings above.
    Window cur = win;
    while (!region.empty()) {
        n = 0;
        if (!XQueryTree(c, cur, &root, &parent, &children, &n) || parent == None) {
            if (children) XFree(children);
            break;
        }
        int px = 0, py = 0;
        XWindowAttributes pa;
        if (!XTranslateCoordinates(c, parent, root, 0, 0, &px, &py, &child) || !XGetWindowAttributes(c, parent, &pa)) {
            if (children) XFree(children);
            region.clear();
            break;
        }
        if (children) XFree(children);
        children = nullptr;
        Window r2, p2;
        unsigned int m = 0;
        if (XQueryTree(c, parent, &r2, &p2, &children, &m)) {
            if (parent != root) {
                const Rect inside{px, py, px + pa.width, py + pa.height};
                std::vector<Rect> clipped;
                for (const Rect &r : region) {
                    const Rect i = intersect(r, inside);
                    if (!i.empty()) clipped.push_back(i);
                }
                region.swap(clipped);
            }
            bool above = false;
            for (unsigned int i = 0; i < m && !region.empty(); i++) {  // bottom to top
                if (children[i] == cur) {
                    above = true;
                } else if (above) {
                    subtract(region, outerRect(c, children[i], px, py));
                }
            }
        }
        if (children) XFree(children);
        children = nullptr;
        cur = parent;
    }
    s.empty = region.empty();
    s.obscured = area(region) != long(a.width) * long(a.height);
    s.clip = toBands(region);
    return s;
}

// Structure events of the window, its children and every ancestor's
// children reach the watching connection.
void watch(Display *c, Window win)
{
    XSelectInput(c, win, StructureNotifyMask | SubstructureNotifyMask);
    Window cur = win;
    for (int depth = 0; depth < 64; depth++) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int n = 0;
        if (!XQueryTree(c, cur, &root, &parent, &children, &n)) {
            break;
        }
        if (children) XFree(children);
        if (parent == None) {
            break;
        }
        XSelectInput(c, parent, SubstructureNotifyMask | (parent == win ? StructureNotifyMask : 0));
        cur = parent;
    }
}

void recompute(SharedWindow *sw)
{
    Display *c = sw->watcher->conn;
    watch(c, sw->window);
    State s = compute(c, sw->window);
    if (!(s == sw->state)) {
        sw->state = std::move(s);
        sw->version++;
    }
}

// Reads the events the watching connection has after a round trip and
// recomputes the windows when any arrived.
void poll(Watcher *w)
{
    if (w->busy || !w->conn) {
        return;
    }
    w->busy = true;
    {
        Trap trap(w->conn);
        XSync(w->conn, False);
        bool any = false;
        while (XEventsQueued(w->conn, QueuedAlready) > 0) {
            XEvent ev;
            XNextEvent(w->conn, &ev);
            any = true;
        }
        if (any) {
            for (SharedWindow *sw : w->windows) {
                recompute(sw);
            }
        }
    }
    w->busy = false;
}

bool refresh(Handle *h)
{
    if (h->seenVersion == h->shared->version) {
        return false;
    }
    h->view = h->shared->state;
    h->seenVersion = h->shared->version;
    return true;
}

// ---------------------------------------------------------------------------
// Holding the server.  A real server waits for a locked window's unlock
// before it changes the window; this one cannot be asked to, so the
// stand-in holds the whole server (XGrabServer on the watching connection)
// from the first lock after a change could have happened until the client
// has stopped locking for a while (or has held it long enough for others
// to have a turn), and a thread of its own lets it go.  Each letting go
// moves the handles' change counter, so that the next lock holds the
// server again and learns, with one round trip, what changed meanwhile.

// How often the letting-go thread looks; how long the server is held at
// most while the client keeps locking; how long a lock may stand without
// any unlock before the server is let go all the same (a client blocked in
// a lock on its own connection's reply would otherwise wait for ever).
constexpr auto kLook = std::chrono::milliseconds(1);
constexpr auto kLongestHold = std::chrono::milliseconds(10);
constexpr auto kStuck = std::chrono::seconds(1);

// Whether every thread of the process can be made to pass a full memory
// barrier (asked once, by the letting-go thread).
bool barriers = false;

// After the counter moved: a lock that read the old count has its word
// stored where the letting-go thread sees it.  The lock itself makes no
// barrier between storing its word and reading the counter (the cost would
// fall on every fragment); the barrier is made here, on every thread.
void barrierEverywhere()
{
    if (barriers && syscall(__NR_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0) == 0) {
        return;
    }
    // Without the system call: a store reaches memory long before this.
    std::this_thread::sleep_for(std::chrono::microseconds(100));
}

void letGo(Watcher *w)
{
    __atomic_fetch_add(&w->releases, 1, __ATOMIC_SEQ_CST);
    XUngrabServer(w->conn);
    XFlush(w->conn);
    w->held = false;
}

bool anyLocked(const Watcher *w)
{
    for (const Handle *h : handles) {
        if (h->shared->watcher == w && __atomic_load_n(&h->word, __ATOMIC_SEQ_CST) != 0) {
            return true;
        }
    }
    return false;
}

// The letting-go thread: it runs for the rest of the process.
void letGoLoop()
{
    barriers = syscall(__NR_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0;
    std::unique_lock<std::mutex> lock(gate);
    for (;;) {
        const bool anyHeld = std::any_of(watchers.begin(), watchers.end(), [](const Watcher *w) { return w->held; });
        if (!anyHeld) {
            serverHeld.wait(lock);
            continue;
        }
        serverHeld.wait_for(lock, kLook);
        const Clock::time_point now = Clock::now();
        for (Watcher *w : watchers) {
            if (!w->held || !w->conn) {
                continue;
            }
            const unsigned long unlocks = __atomic_load_n(&w->unlocks, __ATOMIC_RELAXED);
            const bool idle = unlocks == w->unlocksSeen;
            if (!idle) {
                w->unlocksSeen = unlocks;
                w->lastUnlock = now;
                if (now - w->heldSince < kLongestHold) {
                    continue;
                }
            }
            // The counter moves before the lock words are read, and a lock
            // stores its word before it reads the counter: a lock either
            // finds the counter moved (and holds the server again before it
            // draws) or is seen here, and the server stays held.
            __atomic_fetch_add(&w->releases, 1, __ATOMIC_SEQ_CST);
            barrierEverywhere();
            if (anyLocked(w) && now - w->lastUnlock < kStuck) {
                continue;
            }
            letGo(w);
        }
    }
}

// Before a round trip on another connection than `w`'s (any, for null): a
// server held through a connection of this process would keep it waiting
// for ever.
void letOthersGo(const Watcher *w)
{
    for (Watcher *o : watchers) {
        if (o != w && o->held && o->conn) {
            letGo(o);
        }
    }
}

// Holds the server through the watching connection; after the round trip
// nothing changes until it is let go, and the events read with it bring the
// windows up to date with what changed before.
void hold(Watcher *w)
{
    letOthersGo(w);
    XGrabServer(w->conn);
    poll(w);
    w->held = true;
    w->heldSince = w->lastUnlock = Clock::now();
    w->unlocksSeen = __atomic_load_n(&w->unlocks, __ATOMIC_RELAXED);
    if (!letGoStarted) {
        letGoStarted = true;
        std::thread(letGoLoop).detach();
    }
    serverHeld.notify_one();
}

int updateRoutine(dga_window_rec *rec)
{
    Handle *h = static_cast<Handle *>(rec);
    Watcher *w = h->shared->watcher;
    std::lock_guard<std::mutex> lock(gate);
    if (w->conn && !w->held) {
        hold(w);
    }
    h->lastChange = *h->changeCounter;
    return refresh(h) ? 1 : 0;
}

void unlockRoutine(dga_window_rec *rec)
{
    // Only the client's thread counts: no locked instruction.
    Watcher *w = static_cast<Handle *>(rec)->shared->watcher;
    __atomic_store_n(&w->unlocks, __atomic_load_n(&w->unlocks, __ATOMIC_RELAXED) + 1, __ATOMIC_RELAXED);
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
    if (w->conn) {
        letOthersGo(w);
        Trap trap(w->conn);
        XSelectInput(w->conn, sw->window, NoEventMask);
    }
    delete sw;
    dropWatcherIfUnused(w);
}

// The client closes its connection: the handles stop following it.
int closeDisplayHook(Display *app, XExtCodes *)
{
    std::lock_guard<std::mutex> lock(gate);
    Watcher *w = findWatcher(app);
    if (!w) {
        return 0;
    }
    for (Handle *h : handles) {
        if (h->shared && h->shared->watcher == w) {
            h->changeCounter = &stillCounter;
            h->lastChange = stillCounter;
        }
    }
    if (w->conn) {
        letOthersGo(w);
        XCloseDisplay(w->conn);  // lets the server go, if held
        w->conn = nullptr;
    }
    w->held = false;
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

Watcher *watcherFor(Display *app)
{
    if (Watcher *w = findWatcher(app)) {
        return w;
    }
    Display *conn = XOpenDisplay(DisplayString(app));
    if (!conn) {
        return nullptr;
    }
    if (XExtCodes *codes = XAddExtension(app)) {
        XESetCloseDisplay(app, codes->extension, closeDisplayHook);
    }
    auto *w = new Watcher;
    w->app = app;
    w->conn = conn;
    watchers.push_back(w);
    return w;
}

// The configured device, when its header describes the screen.
bool deviceMatches(const Screen *screen, char *name, size_t size)
{
    const int zx = zxboard_screen();
    if (zx >= 0 && zx == XScreenNumberOfScreen(const_cast<Screen *>(screen))) {
        // The ZX board model's screen: the board holds 2048 x 1024 pixels.
        if (WidthOfScreen(screen) > ZX_WIDTH || HeightOfScreen(screen) > ZX_HEIGHT) {
            return false;
        }
        zxboard_note_screen(WidthOfScreen(screen), HeightOfScreen(screen));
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
    const bool ok = fbio_read_screen_info(fd, &info) == 0 && info.width == WidthOfScreen(screen) &&
                    info.height == HeightOfScreen(screen) && info.depth == DefaultDepthOfScreen(screen);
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

} // namespace

extern "C" {

int dga_init_version(int)
{
    return 1;
}

Dga_token XDgaGrabWindow(Display *dpy, Window window)
{
    if ((failures & DGA_FAIL_GRAB) || !dpy || !window || (!fbio_device_name() && zxboard_screen() < 0)) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(gate);
    letOthersGo(findWatcher(dpy));
    Watcher *w = watcherFor(dpy);
    if (!w || !w->conn) {
        return 0;
    }
    if (SharedWindow *sw = findWindow(w, window)) {
        sw->grabs++;
        return sw->token;
    }
    char name[256];
    bool ok;
    {
        Trap trap(w->conn);
        XWindowAttributes a;
        ok = XGetWindowAttributes(w->conn, window, &a) && deviceMatches(a.screen, name, sizeof name);
    }
    if (!ok) {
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
    {
        Trap trap(w->conn);
        recompute(sw);
    }
    return sw->token;
}

int XDgaUnGrabWindow(Display *dpy, Window window)
{
    std::lock_guard<std::mutex> lock(gate);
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
    std::lock_guard<std::mutex> lock(gate);
    SharedWindow *sw = findToken(token);
    if (!sw || sw->grabs <= 0 || !sw->watcher->app) {
        return nullptr;
    }
    auto *h = new Handle;
    h->lockCount = 0;
    h->lockWord = h->unlockWord = &h->word;
    h->changeCounter = &sw->watcher->releases;
    h->lastChange = sw->watcher->releases - 1;  // the first lock holds the server
    h->update = updateRoutine;
    h->unlock = unlockRoutine;
    h->changed = 0;
    h->shared = sw;
    h->view = sw->state;
    h->seenVersion = sw->version;
    sw->handles++;
    handles.push_back(h);
    return h;
}

void dga_win_ungrab(Dga_window handle, int)
{
    std::lock_guard<std::mutex> lock(gate);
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
    SharedWindow *sw = grabbedWindow(dpy, window);
    if (!sw || (failures & DGA_FAIL_WIDS)) {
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
    return handle && !(failures & DGA_FAIL_WIDINFO) ? static_cast<Handle *>(handle)->shared->widinfo : nullptr;
}

void *dga_win_dbinfop(Dga_window handle)
{
    return handle && !(failures & DGA_FAIL_DBINFO) ? static_cast<Handle *>(handle)->shared->dbinfo : nullptr;
}

int XDgaGrabBuffers(Display *dpy, Window window, int count)
{
    SharedWindow *sw = grabbedWindow(dpy, window);
    if (!sw || (failures & DGA_FAIL_BUFFERS) || count < 1) {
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
    SharedWindow *sw = grabbedWindow(dpy, window);
    return sw && !(failures & DGA_FAIL_FCS) && count > 0 ? count : 0;
}

int XDgaGrabZbuf(Display *dpy, Window window, int count)
{
    SharedWindow *sw = grabbedWindow(dpy, window);
    return sw && !(failures & DGA_FAIL_ZBUF) ? std::max(count, 1) : 0;
}

void dga_standin_set_failures(unsigned int mask)
{
    failures = mask;
}

void dga_standin_show(dga_standin_pixels pixels)
{
    std::lock_guard<std::mutex> lock(gate);
    for (Watcher *w : watchers) {
        if (!w->conn) {
            continue;
        }
        letOthersGo(w);
        Trap trap(w->conn);
        for (SharedWindow *sw : w->windows) {
            int32_t count;
            int16_t wid;
            std::memcpy(&count, sw->widinfo, 4);
            std::memcpy(&wid, sw->widinfo + 4, 2);
            const State &st = sw->state;
            if (count < 1 || st.width <= 0 || st.height <= 0) {
                continue;
            }
            XWindowAttributes a;
            if (!XGetWindowAttributes(w->conn, sw->window, &a) || (a.depth != 24 && a.depth != 8)) {
                continue;
            }
            const int bpp = a.depth == 24 ? 4 : 1;
            const int bpl = st.width * bpp;
            char *data = static_cast<char *>(std::calloc(size_t(bpl) * size_t(st.height), 1));
            const size_t pixelCount = size_t(st.width) * size_t(st.height);
            auto *shown = static_cast<unsigned char *>(std::malloc(pixelCount));
            if (!data || !shown) {
                std::free(data);
                std::free(shown);
                continue;
            }
            std::memset(shown, 1, pixelCount);
            if (!pixels(wid, a.depth, st.x, st.y, st.width, st.height, data, bpl, shown)) {
                std::free(data);
                std::free(shown);
                continue;
            }
            // Pixels left alone are cut out by a clip mask (bitmap rows
            // padded to whole bytes, first pixel in the lowest bit).
            Pixmap clip = None;
            if (std::memchr(shown, 0, pixelCount)) {
                const int stride = (st.width + 7) / 8;
                std::vector<char> bits(size_t(stride) * size_t(st.height), 0);
                for (int r = 0; r < st.height; r++) {
                    for (int c = 0; c < st.width; c++) {
                        if (shown[size_t(r) * size_t(st.width) + size_t(c)]) {
                            bits[size_t(r) * size_t(stride) + size_t(c / 8)] |= char(1 << (c % 8));
                        }
                    }
                }
                clip = XCreateBitmapFromData(w->conn, sw->window, bits.data(), unsigned(st.width),
                                             unsigned(st.height));
            }
            std::free(shown);
            XImage *image = XCreateImage(w->conn, a.visual, unsigned(a.depth), ZPixmap, 0, data, unsigned(st.width),
                                         unsigned(st.height), bpp * 8, bpl);
            if (!image) {
                std::free(data);
                if (clip != None) {
                    XFreePixmap(w->conn, clip);
                }
                continue;
            }
            GC gc = XCreateGC(w->conn, sw->window, 0, nullptr);
            if (clip != None) {
                XSetClipMask(w->conn, gc, clip);
            }
            XPutImage(w->conn, sw->window, gc, image, 0, 0, 0, 0, unsigned(st.width), unsigned(st.height));
            XFreeGC(w->conn, gc);
            if (clip != None) {
                XFreePixmap(w->conn, clip);
            }
            XDestroyImage(image);
        }
        XSync(w->conn, False);
    }
}

int dga_standin_handle_count(void)
{
    std::lock_guard<std::mutex> lock(gate);
    return int(handles.size());
}

} // extern "C"
