// What of the occlusion tests of a list's runs (listhidden.cpp) the replay
// (listfast.cpp) and the keeping (listdefer.cpp) inline or share: when
// hidden runs may be skipped at all (hidingTest), the clip coordinates of a
// run's box (boxClip), what a run's tests found (RunLook), and the look at
// a smooth triangle's depth words before its fill (TriangleLook).
//
// What they keep: nothing is skipped that could store a pixel.  A failed
// depth test discards a fragment with no other effect only under the state
// hidingTest accepts; a triangle is skipped only where every depth word it
// may reach (its fill's footprint, trifill::footprintOf) is nearer than any
// fragment of it can be (the fill keeps a triangle's fragments' depths
// within its vertices' widened by trifill::kDepthSlack,
// trifill::depthBounds), or where its fill reaches no pixel in the clip
// box.
#ifndef KRVGL_LISTHIDDEN_H
#define KRVGL_LISTHIDDEN_H

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "footprint.h"
#include "listrun.h"
#include "trifill.h"
#include "widevec.h"

namespace listrun {

// Whether runs hidden behind what the depth buffer holds are skipped
// (__glSetListRunOcclusion).
extern std::atomic<bool> occlusion;

// The depth test's function where the state lets a failed depth test
// discard a fragment with no other effect (depth test GL_LESS or GL_LEQUAL
// into the context's own 32-bit depth buffer, no stencil test, polygons
// filled and not antialiased) and hidden runs are skipped; else GL_NONE.
inline GLenum hidingTest(const __glRenderContext *gc)
{
    if (!occlusion.load(std::memory_order_relaxed)) {
        return GL_NONE;
    }
    const __glContextState &st = gc->state;
    const GLenum func = st.depth.testFunc;
    const __glDepthBuffer &dfb = gc->depthBuffer;
    if (!st.enables.depthTest || !gc->modes.haveDepthBuffer || (func != GL_LESS && func != GL_LEQUAL) ||
        (st.enables.stencilTest && gc->modes.haveStencilBuffer) || st.enables.polygonSmooth ||
        st.polygon.frontMode != GL_FILL || st.polygon.backMode != GL_FILL || !dfb.header.base ||
        dfb.pick != __glDepth32Pick || dfb.header.elementSize != 4) {
        return GL_NONE;
    }
    return func;
}

// What the tests of a whole run before its replay find (runFate, below).
enum RunFate { kDrawn, kUnseen, kHiddenRun };

// Two doubles side by side (plain vector arithmetic: each lane's value is
// that of the same scalar step), and the mask of a comparison of two.
typedef double Pair __attribute__((vector_size(16)));
typedef long long PairMask __attribute__((vector_size(16)));

[[gnu::always_inline]] inline Pair magnitude(Pair v)
{
    return Pair(PairMask(v) & ~PairMask(Pair{-0.0, -0.0}));
}

// The clip coordinates of the corners of a run's box under the
// modelview-projection matrix m (corner c at the high x where bit 0 of c is
// set, else the low, y by bit 1, z by bit 2): each coordinate
// m[r] x + m[4 + r] y + m[8 + r] z + m[12 + r] with its products and sums
// in that order, the corners sharing the partial sums they have alike
// (the same values as each corner's own sums).  And each row's greatest
// magnitude of terms over the box times 1e-5, for the margins that allow
// for rounding the vertices' transform.
struct BoxClip {
    Pair q[8][2]; // x, y; z, w
    double reach[4];
};

// Each row's greatest magnitude of terms under m over a box whose greatest
// magnitudes along the axes are `big`, times 1e-5 (BoxClip's reach).
[[gnu::always_inline]] inline void rowReach(const GLfloat *m, const double big[3], double reach[4])
{
    const Pair big0 = {big[0], big[0]}, big1 = {big[1], big[1]}, big2 = {big[2], big[2]};
    for (int r = 0; r < 4; r += 2) {
        Pair a = magnitude(Pair{double(m[12 + r]), double(m[13 + r])});
        a = a + magnitude(Pair{double(m[r]), double(m[r + 1])}) * big0;
        a = a + magnitude(Pair{double(m[4 + r]), double(m[5 + r])}) * big1;
        a = a + magnitude(Pair{double(m[8 + r]), double(m[9 + r])}) * big2;
        a = a * 1e-5;
        reach[r] = a[0];
        reach[r + 1] = a[1];
    }
}

[[gnu::always_inline]] inline void boxClip(const GLfloat *m, const __glListRuns::Bounds &run, BoxClip &bc)
{
    rowReach(m, run.big, bc.reach);
    for (int h = 0; h < 2; h++) {
        const int r = 2 * h;
        const Pair c0 = {double(m[r]), double(m[r + 1])}, c1 = {double(m[4 + r]), double(m[5 + r])},
                   c2 = {double(m[8 + r]), double(m[9 + r])}, c3 = {double(m[12 + r]), double(m[13 + r])};
        const Pair x0 = c0 * double(run.low[0]), x1 = c0 * double(run.high[0]);
        const Pair y0 = c1 * double(run.low[1]), y1 = c1 * double(run.high[1]);
        const Pair z0 = c2 * double(run.low[2]), z1 = c2 * double(run.high[2]);
        const Pair xy[4] = {x0 + y0, x1 + y0, x0 + y1, x1 + y1};
        for (int c = 0; c < 4; c++) {
            bc.q[c][h] = (xy[c] + z0) + c3;
            bc.q[c + 4][h] = (xy[c] + z1) + c3;
        }
    }
}

#if defined(__x86_64__)
// rowReach in the code for AVX2 (inlined there only): the four rows side
// by side (the same products and sums in the same order).
[[gnu::always_inline]] inline void rowReachWide(const GLfloat *m, const double big[3], double reach[4])
{
    using widevec::Doubles4;
    typedef long long Longs4 __attribute__((vector_size(32)));
    const Longs4 bits = Longs4{} + 0x7FFFFFFFFFFFFFFFLL; // all but the sign
    const auto magnitude = [bits](const GLfloat *p) { return Doubles4(Longs4(widevec::widenFrom(p)) & bits); };
    Doubles4 a = magnitude(m + 12);
    a = a + magnitude(m) * widevec::broadcast(big[0]);
    a = a + magnitude(m + 4) * widevec::broadcast(big[1]);
    a = a + magnitude(m + 8) * widevec::broadcast(big[2]);
    *reinterpret_cast<widevec::UnalignedDoubles4 *>(reach) = a * 1e-5;
}

// boxClip in the code for AVX2 (inlined there only): each corner's four
// clip coordinates in one register, and the four rows' reaches likewise
// (the same products and sums in the same order).
[[gnu::always_inline]] inline void boxClipWide(const GLfloat *m, const __glListRuns::Bounds &run, BoxClip &bc)
{
    using widevec::Doubles4;
    typedef widevec::UnalignedDoubles4 Stored;
    const Doubles4 c0 = widevec::widenFrom(m), c1 = widevec::widenFrom(m + 4), c2 = widevec::widenFrom(m + 8),
                   c3 = widevec::widenFrom(m + 12);
    rowReachWide(m, run.big, bc.reach);
    const Doubles4 x0 = c0 * widevec::broadcast(double(run.low[0])), x1 = c0 * widevec::broadcast(double(run.high[0]));
    const Doubles4 y0 = c1 * widevec::broadcast(double(run.low[1])), y1 = c1 * widevec::broadcast(double(run.high[1]));
    const Doubles4 z0 = c2 * widevec::broadcast(double(run.low[2])), z1 = c2 * widevec::broadcast(double(run.high[2]));
    const Doubles4 xy[4] = {x0 + y0, x1 + y0, x0 + y1, x1 + y1};
    for (int c = 0; c < 4; c++) {
        *reinterpret_cast<Stored *>(&bc.q[c][0]) = (xy[c] + z0) + c3;
        *reinterpret_cast<Stored *>(&bc.q[c + 4][0]) = (xy[c] + z1) + c3;
    }
}
#endif

// What the tests of a run and of its pieces read of the viewport and the
// clip box (in double, as they take them) and of the depth buffer, taken
// once for the run: nothing its drawing does changes them.
struct WindowLook {
    // (In the order of the viewport's and the clip box's own members, so
    // that each group is taken in one step: the same values.)
    double xScale, xCenter, yScale, yCenter, zScale, zCenter;
    double boxX0, boxY0, boxX1, boxY1;
    const GLuint *words; // the depth buffer's
    ptrdiff_t stride, xOffset, yOffset;

    void take(const __glRenderContext *gc)
    {
        typedef float Floats4 __attribute__((vector_size(16)));
        typedef float Floats2 __attribute__((vector_size(8)));
        typedef int Ints4 __attribute__((vector_size(16)));
        typedef double Doubles4 __attribute__((vector_size(32)));
        typedef double Doubles2 __attribute__((vector_size(16)));
        const __glViewport &vp = gc->state.viewport;
        static_assert(offsetof(__glViewport, yCenter) == offsetof(__glViewport, xScale) + 3 * sizeof(GLfloat) &&
                          offsetof(__glViewport, zCenter) == offsetof(__glViewport, zScale) + sizeof(GLfloat) &&
                          offsetof(WindowLook, yCenter) == offsetof(WindowLook, xScale) + 3 * sizeof(double) &&
                          offsetof(WindowLook, zCenter) == offsetof(WindowLook, zScale) + sizeof(double) &&
                          offsetof(__glClipBox, y1) == 3 * sizeof(GLint) &&
                          offsetof(WindowLook, boxY1) == offsetof(WindowLook, boxX0) + 3 * sizeof(double),
                      "the members taken together lie side by side");
        Floats4 xy;
        Floats2 z;
        Ints4 box;
        std::memcpy(&xy, &vp.xScale, sizeof xy);
        std::memcpy(&z, &vp.zScale, sizeof z);
        std::memcpy(&box, &gc->clipBox, sizeof box);
        const Doubles4 xyWide = __builtin_convertvector(xy, Doubles4), boxWide = __builtin_convertvector(box, Doubles4);
        const Doubles2 zWide = __builtin_convertvector(z, Doubles2);
        std::memcpy(&xScale, &xyWide, sizeof xyWide);
        std::memcpy(&zScale, &zWide, sizeof zWide);
        std::memcpy(&boxX0, &boxWide, sizeof boxWide);
        words = static_cast<const GLuint *>(gc->depthBuffer.header.base);
        stride = gc->depthBuffer.header.outerWidth;
        xOffset = gc->xOffset;
        yOffset = gc->yOffset;
    }
    // The depth word at window pixel (x, y), one inside the clip box.
    [[gnu::always_inline]] GLuint word(double x, double y) const
    {
        return words[(ptrdiff_t(y) - yOffset) * stride + (ptrdiff_t(x) - xOffset)];
    }
};

// What the tests of a whole run with a box (runFate) found that its
// drawing reads again: the clip w of its centre (clipOfPoint's), the
// depth test hidingTest gives and, where that is not GL_NONE, what the
// tests read of the window (none of which changes within the run).
struct RunLook {
    double w;
    GLenum func;
    WindowLook window;
};

// What the tests of a whole run before its replay find (listhidden.cpp),
// in the code for the baseline or for AVX2.
RunFate runFate(const __glRenderContext *gc, const __glTransform &mv, const __glListRuns::Run &run, RunLook &look);
#if defined(__x86_64__)
[[__GL_WIDE_CODE]] RunFate runFateWide(const __glRenderContext *gc, const __glTransform &mv,
                                       const __glListRuns::Run &run, RunLook &look);
#endif

// What runFate leaves in `look` for a run it finds drawn, without its
// tests (for a run drawn whatever they would find).
void seenLook(const __glRenderContext *gc, const __glTransform &mv, const __glListRuns::Run &run, RunLook &look);

// The bounds of a ball (its centre and radius, finite, the radius not
// below 0: the ball, and the box about it widened by far more than the
// rounding of its sides to single precision) in `b`, false where a side of
// that box is not finite; and what the test of the ball by its own window
// rectangle and front finds (`fate`): kHiddenRun or kDrawn as runFate
// finds them for the box as the bound of `triangles` triangles; kUnseen
// where it does not tell (runFate of the box then tells), in the code for
// the baseline or for AVX2.
bool ballFate(const __glRenderContext *gc, const __glTransform &mv, const GLfloat centre[3], GLfloat radius,
              double triangles, __glListRuns::Bounds &b, RunFate &fate);
#if defined(__x86_64__)
[[__GL_WIDE_CODE]] bool ballFateWide(const __glRenderContext *gc, const __glTransform &mv, const GLfloat centre[3],
                                     GLfloat radius, double triangles, __glListRuns::Bounds &b, RunFate &fate);
#endif

// ballFate in the code for this processor.
inline bool ballFateOf(const __glRenderContext *gc, const __glTransform &mv, const GLfloat centre[3], GLfloat radius,
                       double triangles, __glListRuns::Bounds &b, RunFate &fate)
{
#if defined(__x86_64__)
    return __glWideStores ? ballFateWide(gc, mv, centre, radius, triangles, b, fate)
                          : ballFate(gc, mv, centre, radius, triangles, b, fate);
#else
    return ballFate(gc, mv, centre, radius, triangles, b, fate);
#endif
}

// runFate in the code for this processor, with the modelview matrices mv.
inline RunFate fateOf(const __glRenderContext *gc, const __glTransform &mv, const __glListRuns::Run &run, RunLook &look)
{
    look.func = GL_NONE;
#if defined(__x86_64__)
    return __glWideStores ? runFateWide(gc, mv, run, look) : runFate(gc, mv, run, look);
#else
    return runFate(gc, mv, run, look);
#endif
}

// Counts `runs` runs as drawn as nothing, unseen or hidden (`fate`).
void countSkipped(RunFate fate, uint64_t runs);
// What the replay of a run found unseen or hidden does besides drawing
// nothing; returns the offset at which the list's replay goes on.
GLuint skipRun(__glRenderContext *gc, const __glListRuns &lr, const __glListRuns::Run &run, RunFate fate);
// Draws a run's primitives by `draw`: all of them, or those of its pieces
// that are not hidden.
void drawRun(const __glRenderContext *gc, const __glListRuns &lr, const __glListRuns::Run &run, const Replay &rp,
             Primitives draw, const RunLook &look);

// The look at a smooth triangle's depth words before its fill, which the
// replay of a run takes (Replay::depthLook): a triangle that surely stores
// nothing is not filled.
struct TriangleLook {
    // What the look at a triangle's depth words reads (unreached), taken
    // where the run's triangles are looked at (lookFirst): the depth
    // buffer's words (null where they are not), the words between its rows,
    // the window bias, the clip box, and 1 for GL_LESS (0 for GL_LEQUAL).
    mutable const GLuint *depthWords = nullptr;
    mutable ptrdiff_t depthStride;
    // (Each as the 64 bits the look's sums and comparisons take.)
    mutable int64_t xOffset, yOffset;
    mutable int64_t boxX0, boxY0, boxX1, boxY1;
    mutable double depthPass;
    mutable GLint lookCredit = kLookStart; // looked

    // Whether the look (unreached) is taken for a triangle, and where it
    // is, whether it found that the triangle stores nothing.  It is taken
    // while it pays: while the run's looks find such a triangle at least
    // one time in four (each finding one earns kLookEarned credits, up
    // to kLookCredit, each finding none spends one; the run starts with
    // kLookStart).  A run whose looks stopped waits before its triangles
    // are looked at again: 2^k * 16 - 1 replays after its k-th replay in a
    // row whose looks stopped (up to 255), as a mesh in sight, most of
    // whose triangles are seen, would otherwise pay for the look at every
    // replay.
    static constexpr GLint kLookStart = 16, kLookCredit = 48, kLookEarned = 3;
    template <bool WideCode>
    [[gnu::always_inline]] bool looked(const __glVertexRecord *P, const __glVertexRecord *Q,
                                       const __glVertexRecord *R) const
    {
        if (lookCredit <= 0) {
            return false;
        }
        const int found = unreached<WideCode>(P, Q, R);
        if (found == kHidden) {
            lookCredit = std::min(lookCredit + kLookEarned, kLookCredit);
            return true;
        }
        // (A triangle the fill finds no pixel of costs the fill little:
        // finding one earns nothing.)
        lookCredit--;
        return found == kNoPixel;
    }
    // Whether a run's triangles are looked at (its wait counted down),
    // and what the look leaves for the run's next replays.  (The wait is
    // read and written as an atomic: a list may be replayed by two threads
    // at once.)  A run drawn among the kept runs of a list, nearest first,
    // is looked at whatever its wait, which it leaves as it is, and with
    // the whole credit: the wait stands for the run's replays at one place
    // (a mesh in sight, frame after frame), while the kept runs are
    // replays of one list at many places (a molecule's atoms), each the
    // more hidden the later it is drawn.
    bool lookFirst(const __glRenderContext *gc, GLubyte &wait, bool kept) const
    {
        const GLubyte w = __atomic_load_n(&wait, __ATOMIC_RELAXED);
        if (w > 0 && !kept) {
            __atomic_store_n(&wait, GLubyte(w - 1), __ATOMIC_RELAXED);
            return false;
        }
        const GLenum func = hidingTest(gc);
        if (func == GL_NONE) {
            return false;
        }
        const __glDepthBuffer &dfb = gc->depthBuffer;
        depthWords = static_cast<const GLuint *>(dfb.header.base);
        depthStride = dfb.header.outerWidth;
        xOffset = gc->xOffset;
        yOffset = gc->yOffset;
        boxX0 = gc->clipBox.x0;
        boxY0 = gc->clipBox.y0;
        boxX1 = gc->clipBox.x1;
        boxY1 = gc->clipBox.y1;
        depthPass = func == GL_LESS ? 1.0 : 0.0;
        if (kept) {
            lookCredit = kLookCredit;
        }
        return true;
    }
    void lookAfter(bool look, bool kept, GLubyte &wait, GLubyte &stops) const
    {
        if (!look || kept) {
            return;
        }
        if (lookCredit > 0) {
            __atomic_store_n(&stops, GLubyte(0), __ATOMIC_RELAXED);
            return;
        }
        const GLubyte k = __atomic_load_n(&stops, __ATOMIC_RELAXED);
        const GLubyte next = k < 4 ? GLubyte(k + 1) : GLubyte(4);
        __atomic_store_n(&stops, next, __ATOMIC_RELAXED);
        __atomic_store_n(&wait, GLubyte(((16u << next) - 1u) & 0xFFu), __ATOMIC_RELAXED);
    }

    // The columns and scanlines a triangle's fill may store to
    // (trifill::footprintOf), at most this many of each.
    static constexpr double kLookSpan = 4.0;
    // How far below its vertices' least depth a fragment may lie: the fill
    // keeps a triangle's fragments within trifill::kDepthSlack of its
    // vertices' depths (trifill::depthBounds, tame), twice that here.
    static constexpr double kLookSlack = 2.0 * trifill::kDepthSlack;

    // Whether the triangle P, Q, R (sorted by window y, drawable) surely
    // stores nothing: kNoPixel where its fill reaches no pixel in the clip
    // box, kHidden where every depth word it may reach (its footprint) is
    // nearer than any fragment of it can be, so that the depth test passes
    // none; kReached where a word is not, and where the triangle is larger
    // than the look takes or its depths are not finite.  (WideCode:
    // inlined into the code for AVX2, where the floors are each one
    // rounding.)
    static constexpr int kReached = 0, kHidden = 1, kNoPixel = 2;
    template <bool WideCode>
    [[gnu::always_inline]] int unreached(const __glVertexRecord *P, const __glVertexRecord *Q,
                                         const __glVertexRecord *R) const
    {
        if (!depthWords) {
            return kReached;
        }
        const GLfloat zP = P->windowCoord.z, zQ = Q->windowCoord.z, zR = R->windowCoord.z;
        const GLfloat sum = zP + zQ + zR;
        if (!(sum - sum == 0.0f)) {
            return kReached;
        }
        const GLfloat zPQ = zQ < zP ? zQ : zP;
        const double zLow = double(zR < zPQ ? zR : zPQ) - kLookSlack;
        if (!(zLow >= 1.0)) {
            return kReached;
        }
        // GL_LESS passes no fragment at z >= zLow where every word is at
        // most floor(zLow); GL_LEQUAL none where every word is below it.
        const double bound = std::floor(zLow) + depthPass;
        const GLuint t = bound >= 4294967295.0 ? 0xFFFFFFFFu : GLuint(bound);
        // A look at the word under P first, the cheaper for the triangles
        // in sight (any word that is not below t lets the triangle be
        // drawn: so does the fill, if the triangle reaches it or not).
        const GLfloat yP = P->windowCoord.y, xP = P->windowCoord.x;
        {
            const int64_t x = int64_t(trifill::floorOf<WideCode>(double(xP)));
            const int64_t y = int64_t(trifill::floorOf<WideCode>(double(yP)));
            if (x >= boxX0 && x < boxX1 && y >= boxY0 && y < boxY1 &&
                depthWords[(y - yOffset) * depthStride + (x - xOffset)] >= t) {
                return kReached;
            }
        }
        const trifill::PixelRange rows = trifill::scanlinesOf<WideCode>(yP, R->windowCoord.y);
        if (!(rows.count() <= kLookSpan)) {
            return kReached;
        }
        const GLfloat xQ = Q->windowCoord.x, xR = R->windowCoord.x;
        const GLfloat loPQ = xQ < xP ? xQ : xP, hiPQ = xQ > xP ? xQ : xP;
        const GLfloat lo = xR < loPQ ? xR : loPQ, hi = xR > hiPQ ? xR : hiPQ;
        const trifill::PixelRange columns = trifill::columnsOf<WideCode>(double(lo), double(hi), rows.count());
        if (!(columns.count() <= kLookSpan)) {
            return kReached;
        }
        const int64_t x0 = std::max(int64_t(columns.first), boxX0), x1 = std::min(int64_t(columns.end), boxX1);
        const int64_t y0 = std::max(int64_t(rows.first), boxY0), y1 = std::min(int64_t(rows.end), boxY1);
        if (x0 >= x1 || y0 >= y1) {
            return kNoPixel;
        }
        // (Word by word, stopping at the first that is not below t: a
        // triangle in sight is most often seen at its first.)
        ptrdiff_t row = (y0 - yOffset) * depthStride - xOffset;
        for (int64_t y = y0; y < y1; y++, row += depthStride) {
            for (int64_t x = x0; x < x1; x++) {
                if (depthWords[row + x] >= t) {
                    return kReached;
                }
            }
        }
        return kHidden;
    }
};

} // namespace listrun

#endif // KRVGL_LISTHIDDEN_H
