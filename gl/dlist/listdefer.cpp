// Drawing a list's runs nearest first.  A scene of many small solid shapes
// (a molecule's atoms) drawn in the list's order stores most of its pixels
// only for nearer shapes to store them again; drawn nearest first, most of
// the farther shapes' pixels fail the depth test and many of their runs
// are found hidden before they are drawn.  A top-level replay keeps (holds)
// the runs it meets, each with a snapshot of what the commands a scene
// sends between its shapes' runs set (the modelview matrix, the materials,
// the current colour, normal and texture coordinates, face culling, the
// front face and two-sided lighting: the table of commands between kept
// runs, listbetween.h, and keepsRuns), until another command or
// a run that is not kept comes, or the replay ends; then it draws them
// nearest first (flush), each with its snapshot put back, and leaves the
// state as the list left it.
//
// What keeps the pixels the list's:
// - The stamps.  Each kept run drawn stores a stamp with each pixel
//   (trifill::stamps), the stamps growing in the list's order, and a depth
//   equal to the one stored passes where the stored pixel's run does not
//   come later in the list, as GL_LEQUAL in the list's order has it.  Only
//   the stamped fills do that: a run is kept only where they draw every
//   one of its triangles (the rule of keeping, below).
// - The held runs are drawn before anything the list does after them but
//   what keepsRuns lets through (which sets only what a snapshot holds, or
//   calls a list whose commands meet the same test): before any other
//   command runs, and before a run that is not kept is drawn in place
//   (keep: a list's replay that finds its runs inside a replay that holds
//   runs among them), with the material validation that waits for them done (put).
// - A run met while a primitive is open is never kept, nor skipped
//   (startsPrimitive): its glBegin is an error and its records continue the
//   open primitive.
//
// The rule of keeping, written in mayKeep alone: a run met by a top-level
// replay that keeps runs may be kept (held, and drawn later nearest first,
// out of the list's order) only where
// - its list's runs are found (a list being found adds to its runs, which
//   the kept runs point into);
// - it starts a primitive of its own (startsPrimitive);
// - it is drawn by the stamped fills alone, which needs a run with
//   triangles (indexCount: a run of none draws nothing, kept or not) and a
//   box (run.bounded: a run with a vertex that is not finite has none),
//   every vertex inside every clip plane by a margin (boxKept: none is
//   clipped and none has window coordinates the set-up does not draw,
//   either of which would send its primitive to the clipper and the fills
//   without stamps), no user clip plane (whose clipping boxKept does not
//   see), hidden runs skipped (hidingTest: where they are not, runs are
//   not kept either), and a smooth, culled, filled triangle's fill with a
//   stamped counterpart (drawnStamped).  That last term holds what the
//   state asks of the fill: only the kept fills of the depth test
//   GL_LEQUAL into the context's own 32-bit buffer with depth writes and
//   no stencil test, storing straight into the colour buffer's rows, have
//   stamped counterparts, and blending and the alpha test take the span
//   chain (as do polygon modes other than fill, antialiased polygons,
//   feedback and selection): none of these is a term of its own (the
//   state parts of hidingTest are implied by it alike).  A logic op is
//   none either: RGBA drawing does not take it.  The primitive assembly
//   and clipping the replay stands in for (assemblyReplayed), which the
//   replay of any run asks, is implied by it where pictures are concerned
//   (a back end with its own vertex completion grants no rows), and keeps
//   the flush a hint word may ask after each primitive, which no replay
//   makes between its primitives.
// The runs' tests (tests/gl/dlist/gldlist_xtest.cpp, the nearest-first
// test's table) draw a case for each term that carries weight and for the
// states the stamped fills refuse.
// Each condition goes on holding until the run is drawn: the held runs are
// drawn before any command that could change what they read but for what
// a snapshot holds, which is put back for the run's drawing and which the
// rule reads at the run's keeping (keepsRuns).  A run drawn so that some
// primitive of it takes a fill without stamps is counted
// (__glListRunUnstampedPrimitives; none should be).
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <utility>
#include <vector>

#include "listhidden.h"
#include "rendertri.h"

namespace listrun {

thread_local uint64_t unstampedPrimitives = 0;

namespace deferral {

thread_local Keeper keeper;

namespace {

// The runs this thread's replays drew nearest first (__glListRunsDeferred).
thread_local uint64_t runsDeferred = 0;
std::atomic<bool> enabled{true};

// What a snapshot holds, taken and put back as the table of commands
// between kept runs says (listbetween.h).
using between::put;
using between::take;

// Whether every corner of a run's box lies inside every clip plane by
// unseen's margin under the modelview-projection matrix m (no vertex of the
// run is clipped); the least window depth of its corners (from -1 to 1) and
// the pixels of its window rectangle, where Measure (a run drawn out of
// order needs neither).
template <bool Measure>
bool boxKept(const GLfloat *m, const __glListRuns::Run &run, const __glViewport &vp, double &nearest, double &pixels)
{
    BoxClip bc;
    boxClip(m, run, bc);
    nearest = 1.0;
    double low[2] = {1.0, 1.0}, high[2] = {-1.0, -1.0};
    for (int c = 0; c < 8; c++) {
        const double q[4] = {bc.q[c][0][0], bc.q[c][0][1], bc.q[c][1][0], bc.q[c][1][1]};
        for (int k = 0; k < 3; k++) {
            if (!(std::fabs(q[k]) + (bc.reach[k] + bc.reach[3]) < q[3])) {
                return false;
            }
        }
        if (!Measure) {
            continue;
        }
        for (int k = 0; k < 2; k++) {
            low[k] = std::min(low[k], q[k] / q[3]);
            high[k] = std::max(high[k], q[k] / q[3]);
        }
        nearest = std::min(nearest, q[2] / q[3]);
    }
    if (!Measure) {
        return true;
    }
    pixels = (high[0] - low[0]) * double(vp.xScale) * (high[1] - low[1]) * double(vp.yScale);
    return true;
}

#if defined(__x86_64__)
// boxKept in the code for AVX2: each corner's four clip coordinates
// tested and divided in one step (w's lane taken as inside: its margin is
// minus infinity).  (What it finds orders the runs and weighs keeping
// them: the pixels do not depend on it.)
template <bool Measure>
[[__GL_WIDE_CODE]] bool boxKeptWide(const GLfloat *m, const __glListRuns::Run &run, const __glViewport &vp,
                                    double &nearest, double &pixels)
{
    using widevec::Doubles4;
    typedef long long Longs4 __attribute__((vector_size(32)));
    typedef widevec::UnalignedDoubles4 Stored;
    BoxClip bc;
    boxClipWide(m, run, bc);
    const Doubles4 margin = {bc.reach[0] + bc.reach[3], bc.reach[1] + bc.reach[3], bc.reach[2] + bc.reach[3],
                             -std::numeric_limits<double>::infinity()};
    const Longs4 bits = Longs4{} + 0x7FFFFFFFFFFFFFFFLL; // all but the sign
    Longs4 inside = Longs4{} - 1;
    Doubles4 low = Doubles4{} + 1.0, high = Doubles4{} - 1.0;
    for (int c = 0; c < 8; c++) {
        const Doubles4 q = *reinterpret_cast<const Stored *>(&bc.q[c][0]);
        const Doubles4 w = __builtin_shufflevector(q, q, 3, 3, 3, 3);
        inside &= Longs4(Doubles4(Longs4(q) & bits) + margin < w);
        if (!Measure) {
            continue;
        }
        const Doubles4 d = q / w;
        low = d < low ? d : low;
        high = d > high ? d : high;
    }
    if (!(inside[0] & inside[1] & inside[2] & inside[3])) {
        return false;
    }
    if (!Measure) {
        return true;
    }
    nearest = low[2];
    pixels = (high[0] - low[0]) * double(vp.xScale) * (high[1] - low[1]) * double(vp.yScale);
    return true;
}
#endif

// Whether a run's glBegin starts a primitive of its own: none is open.  A
// run met while one is open (a glBegin without its glEnd before it,
// continued across lists) is an error whose glBegin is ignored and whose
// vertices and glEnd are the open primitive's: its records are executed as
// they are, never kept or skipped.  (replayRun tests the same after its
// glBegin: the primitive it starts is the run's.)
inline bool startsPrimitive(const __glRenderContext *gc)
{
    return __GL_OUTSIDE_BEGIN(gc);
}

// Whether every triangle of a run drawn as the state is goes to the
// stamped counterpart of its primitive's kept fill, the fill the kept
// fills of its shape choose for it (Replay::keepFills, findFused): a front
// face goes to the kept fill of smooth, depth-tested, depth-writing
// GL_LEQUAL fills, or to that fill's lazy counterpart, each with a stamped
// counterpart; a back face is culled.  The fill and its span chain are
// asked for as the run's first triangle would ask for them (the rows of
// the clip box from the back end: a partial colour mask, polygon stipple,
// a stencil test, blending, anything else that keeps the kept fill from
// being chosen, is found so).  `first`: no run is held, and the rows are
// asked for again (rows asked for stay asked for until a glBegin or a
// pick, neither of which comes between runs held one after the other).
// For a later run, what was found for the one before stands while nothing
// has asked for the rows since and the fill is the same (nothing else
// that the finding reads changes between them).
[[gnu::always_inline]] inline bool drawnStamped(__glRenderContext *gc, bool first)
{
    const __glProcTable &procs = gc->procs;
    if (!trifill::kStampedFills || procs.renderTriangleProc != __glRenderSmoothTriangle ||
        !gc->state.enables.cullFace || gc->state.polygon.cull != GL_BACK) {
        return false;
    }
    Keeper &k = keeper;
    auto &rows = gc->keptRows;
    const __glFillTriangleProc fill = procs.fillFrontProc;
    if (!first && k.stampedKept && rows.asked && rows.fill == k.stampedKept && fill == k.stampedFill) {
        return true;
    }
    k.stampedFill = k.stampedKept = nullptr;
    if (first) {
        rows.asked = GL_FALSE;
    }
    trifill::keepRowsFor(gc, fill);
    const __glFillTriangleProc kept = trifill::keptSmoothFill(gc, fill);
    if (!kept || !trifill::stampedKeptFill(kept)) {
        return false;
    }
    const __glFillTriangleProc lazy = trifill::lazyKeptFill(kept);
    if (lazy && !trifill::stampedKeptFill(lazy)) {
        return false;
    }
    k.stampedFill = fill;
    k.stampedKept = kept;
    return true;
}

// Whether a run may be kept, by the rule of keeping (this file's head:
// blending, the alpha test, depth writes off and a logic op are not terms
// of it).  Where it may: the least window depth of its box (from -1 to 1)
// and the pixels of its box's window rectangle, where `measure`.
// `first`: no run is held.
bool mayKeep(__glRenderContext *gc, const __glListRuns::Run &run, bool finding, bool first, double &nearest,
             double &pixels, bool measure)
{
    const __glContextState &s = gc->state;
    if (finding || !startsPrimitive(gc) || !run.bounded || run.indexCount == 0 || hidingTest(gc) != GL_LEQUAL ||
        s.enables.clipPlanes || !assemblyReplayed(gc->procs) || !drawnStamped(gc, first)) {
        return false;
    }
    const GLfloat *m = gc->transform.modelviewTop->mvp.matrix;
#if defined(__x86_64__)
    if (__glWideStores) {
        return (measure ? boxKeptWide<true> : boxKeptWide<false>)(m, run, s.viewport, nearest, pixels);
    }
#endif
    return (measure ? boxKept<true> : boxKept<false>)(m, run, s.viewport, nearest, pixels);
}

// Whether the keeper's stamps were made for the depth buffer h (its block
// and its shape).
bool stampsMadeFor(const Keeper &k, const __glBufferHeader &h)
{
    return k.stampsFor == h.base && k.stampsWidth == h.outerWidth && k.stampsHeight == h.height;
}

// The stamps for the context's depth buffer, with room for n runs' stamps
// from keeper.nextStamp; false where there are none.
bool stampsReady(const __glRenderContext *gc, size_t n)
{
    Keeper &k = keeper;
    const __glBufferHeader &h = gc->depthBuffer.header;
    if (h.outerWidth <= 0 || h.height <= 0) {
        return false;
    }
    const bool other = !stampsMadeFor(k, h);
    if (other || n >= 0xFFFFFFF0u - k.nextStamp) {
        const size_t words = size_t(h.outerWidth) * size_t(h.height);
        if (other) {
            std::vector<GLuint>().swap(k.stamps);
        }
        try {
            k.stamps.assign(words, 0);
        } catch (const std::bad_alloc &) {
            k.stampsFor = nullptr;
            return false;
        }
        k.stampsFor = h.base;
        k.stampsWidth = h.outerWidth;
        k.stampsHeight = h.height;
        k.nextStamp = 1;
        if (n >= 0xFFFFFFF0u - k.nextStamp) {
            return false;
        }
    }
    trifill::stamps.delta = uintptr_t(k.stamps.data()) - uintptr_t(h.base);
    return true;
}

// Draws a kept run with its snapshot put back; the records themselves
// where the replay leaves them.  A run its tests find unseen or hidden
// (with the snapshot's matrices) draws nothing: its snapshot is not put
// back (flush leaves the state as it was after the draws), and what its
// replay does besides drawing is done; but where a primitive is open
// (which the rule of keeping leaves no way to), its records are executed.
// (The other conditions of its replay were the keeping's: mayKeep,
// Replaying.)
void drawKept(__glRenderContext *gc, const KeptRun &r)
{
    const Snapshot &n = keeper.snapshots[r.snapshot];
    const __glListRuns::Run &run = *r.run;
    RunLook look;
    const RunFate fate = fateOf(gc, n.modelview, run, look);
    if (fate != kDrawn && startsPrimitive(gc) && vertexCache()) {
        __glim_Begin(run.mode);
        if (run.anyVertex) {
            __GL_MARK_DIRTY(gc, __GL_DIRTY_CURRENT, __GL_DIRTY_VERTEX);
        }
        skipRun(gc, *r.lr, run, fate);
        return;
    }
    put(gc, n);
    GLuint at = replayRun(gc, *r.lr, run, fate == kDrawn ? &look : nullptr);
    if (at != r.run->end) {
        unstampedPrimitives += trifill::stamps.stamp != 0;
        while (at < r.run->end) {
            at += GLuint(executeRecord(gc, r.base + at, word(r.base + at)));
        }
    }
}

} // namespace

// Draws the kept runs, nearest first where there are stamps for them (in
// the list's order where not), and leaves the state as it was.
void flush(__glRenderContext *gc)
{
    Keeper &k = keeper;
    if (k.runs.empty()) {
        return;
    }
    Snapshot now;
    take(gc, now);
    const size_t n = k.runs.size();
    if (n > 1 && stampsReady(gc, n)) {
        k.order.clear();
        for (size_t i = 0; i < n; i++) {
            k.order.emplace_back(k.runs[i].nearest, GLuint(i));
        }
        std::sort(k.order.begin(), k.order.end());
        for (const auto &o : k.order) {
            trifill::stamps.stamp = k.nextStamp + o.second;
            drawKept(gc, k.runs[o.second]);
        }
        trifill::stamps.stamp = 0;
        k.nextStamp += GLuint(n);
    } else {
        for (const KeptRun &r : k.runs) {
            drawKept(gc, r);
        }
    }
    runsDeferred += n;
    k.flushes++;
    k.drawn += n;
    put(gc, now);
    k.runs.clear();
    k.snapshots.clear();
    k.touched = true;
}

// Keeps the run, as the state is, where the rule of keeping lets it
// (mayKeep); else draws the runs held so far, so that the run, which the
// caller then draws in place, comes after them (`finding`: the run's list
// is being found, at the replay that finds its runs).
bool keep(__glRenderContext *gc, const __glListRuns &lr, const __glListRuns::Run &run, const GLubyte *base,
          bool finding)
{
    Keeper &k = keeper;
    double nearest, pixels;
    if (!mayKeep(gc, run, finding, k.runs.empty(), nearest, pixels, true)) {
        flush(gc);
        return false;
    }
    if (k.touched || k.snapshots.empty()) {
        take(gc, k.snapshots.emplace_back());
        k.touched = false;
    }
    k.runs.push_back(KeptRun{&lr, &run, base, k.snapshots.size() - 1, nearest});
    k.pixels += pixels;
    // What the run's replay leaves current, for what comes after it.
    leaveCurrent(gc, lr, run);
    if (run.lastNormal >= 0 || run.lastTexture >= 0) {
        k.touched = true;
    }
    return true;
}

// The keeping of a replay: on for a top-level replay (where enabled, in
// render mode, outside glBegin/glEnd) of a list whose runs are found,
// unless paused for it; the kept runs drawn as it ends.  A replay that drew
// fewer than kWorthDrawing kept runs at a time (a list of a shape or two,
// or whose shapes are parted by other commands), or runs of fewer than
// kWorthPixels pixels each on average (a ball-and-stick molecule's, which
// hide little of each other), pauses it for the list's next kPause
// replays: drawn nearest first, they would cost more than they save.
constexpr size_t kWorthDrawing = 4;
constexpr double kWorthPixels = 64.0;
constexpr GLuint kPause = 64;
Replaying::Replaying(__glRenderContext *c, __glListRuns *runs) : gc(c), lr(runs), top(keeper.depth++ == 0)
{
    if (top) {
        keeper.on = false;
        if (lr && lr->keepingPaused > 0) {
            lr->keepingPaused--;
        } else {
            keeper.on = lr && lr->complete && enabled.load(std::memory_order_relaxed) && !__gl_flg_debug &&
                        gc->renderMode == GL_RENDER && __GL_OUTSIDE_BEGIN(gc) && !gc->order.open;
        }
        keeper.flushes = keeper.drawn = 0;
        keeper.pixels = 0.0;
    }
}

Replaying::~Replaying()
{
    Keeper &k = keeper;
    if (top) {
        if (!k.runs.empty()) {
            flush(gc);
        }
        if (k.on && (k.drawn < kWorthDrawing * k.flushes || k.pixels < kWorthPixels * double(k.drawn))) {
            lr->keepingPaused = kPause;
        }
        k.on = false;
    }
    k.depth--;
}

// ---- Drawing out of order (glBeginOrderKRV)
//
// A caller that draws items out of their order (a molecule's atoms nearest
// first, so that most of the farther ones are found hidden before they are
// drawn) opens a scope of n items and names the item it draws before each.
// The first run that may be kept in a scope asks for the rows of the colour
// buffer; a later one finds what the one before found while they stay
// asked for (drawnStamped).
// A run replayed in the scope that the rule of keeping would keep is drawn
// by the stamped fills with the item's stamp, as a kept run is; anything
// else drawn in it (a glBegin outside such a run's replay, a rectangle,
// pixels, a clear) marks the scope, whose end then answers GL_FALSE: such
// drawing keeps no stamps, and the pixels may differ from the order's
// where depths are equal.  The keeping of runs is off in the scope.

namespace {

// Whether the stamps made ready as the scope opened still stand for the
// context's depth buffer: a resize since (its block made again), or another
// scope's stamps made ready in their place, leaves none for this scope.
bool stampsStand(const __glRenderContext *gc)
{
    const Keeper &k = keeper;
    const __glBufferHeader &h = gc->depthBuffer.header;
    return h.base && stampsMadeFor(k, h) && trifill::stamps.delta == uintptr_t(k.stamps.data()) - uintptr_t(h.base);
}

} // namespace

void enterOrdered(__glRenderContext *gc, const __glListRuns::Run &run)
{
    double nearest, pixels; // (not measured)
    auto &order = gc->order;
    if (order.stamp != 0 && stampsStand(gc) && mayKeep(gc, run, false, !order.found, nearest, pixels, false)) {
        order.found = GL_TRUE;
        trifill::stamps.stamp = order.stamp;
        gc->order.stamped = GL_TRUE;
        runsDeferred++;
    } else {
        gc->order.failed = GL_TRUE;
    }
}

void leaveOrdered(__glRenderContext *gc)
{
    trifill::stamps.stamp = 0;
    gc->order.stamped = GL_FALSE;
}

namespace {

// Whether the state lets a scope of n items be opened: rendering outside
// glBegin/glEnd, nothing compiled, no runs held, the depth test GL_LEQUAL
// with depth writes into the context's own buffer, no blending, logic op,
// alpha test or user clip plane, and stamps for n items.
bool mayOrder(__glRenderContext *gc, GLuint n)
{
    const __glContextState &s = gc->state;
    return n > 0 && enabled.load(std::memory_order_relaxed) && !__gl_flg_debug && gc->renderMode == GL_RENDER &&
           keeper.depth == 0 && keeper.runs.empty() && !gc->lists.currentList && !gc->lists.keeping &&
           hidingTest(gc) == GL_LEQUAL && s.depth.writeEnable && !s.enables.blend && !s.enables.logicOp &&
           !s.enables.alphaTest && !s.enables.clipPlanes && stampsReady(gc, n);
}

} // namespace

} // namespace deferral

} // namespace listrun

extern "C" {

GLAPI GLboolean GLAPIENTRY glBeginOrderKRV(GLuint n)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN(GL_FALSE);
    if (gc->order.open) {
        __glSetError(gc, GL_INVALID_OPERATION);
        return GL_FALSE;
    }
    if (!listrun::deferral::mayOrder(gc, n)) {
        return GL_FALSE;
    }
    __glTrace("/* glBeginOrderKRV(%u); */\n", n);
    // (The scope's stamps are taken at once: a scope another context opens
    // meanwhile takes others.)
    auto &order = gc->order;
    order.base = listrun::deferral::keeper.nextStamp;
    listrun::deferral::keeper.nextStamp += n;
    order.count = n;
    order.stamp = 0;
    order.unstampedAt = listrun::unstampedPrimitives;
    order.found = GL_FALSE;
    order.open = GL_TRUE;
    order.stamped = GL_FALSE;
    order.failed = GL_FALSE;
    return GL_TRUE;
}

GLAPI void GLAPIENTRY glOrderItemKRV(GLuint item)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    auto &order = gc->order;
    if (!order.open) {
        __glSetError(gc, GL_INVALID_OPERATION);
        return;
    }
    if (item >= order.count) {
        __glSetError(gc, GL_INVALID_VALUE);
        order.stamp = 0; // what comes is drawn without a stamp
        return;
    }
    order.stamp = order.base + item;
}

GLAPI GLboolean GLAPIENTRY glEndOrderKRV(void)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN(GL_FALSE);
    auto &order = gc->order;
    if (!order.open) {
        __glSetError(gc, GL_INVALID_OPERATION);
        return GL_FALSE;
    }
    __glTrace("/* glEndOrderKRV(); */\n");
    const bool whole = !order.failed && listrun::unstampedPrimitives == order.unstampedAt;
    order = {};
    return whole ? GL_TRUE : GL_FALSE;
}

uint64_t __glListRunsDeferred(void)
{
    return listrun::deferral::runsDeferred;
}

uint64_t __glListRunUnstampedPrimitives(void)
{
    return listrun::unstampedPrimitives;
}

void __glSetListRunDeferral(GLboolean on)
{
    listrun::deferral::enabled.store(on != GL_FALSE, std::memory_order_relaxed);
}

} // extern "C"
