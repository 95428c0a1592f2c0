// The replay of a stored list (__glExecuteList): its records one by one,
// each by its execute function, and each of its vertex runs (listrun.h,
// found by listfind.cpp) by one loop.  Nothing inside a run can change the
// state the vertex pipeline reads, so a replay transforms each distinct
// vertex once, keeps its record (clip codes, and the eye normal, lit
// colours and window coordinates that the triangle stages derive on
// demand) in a small cache, and hands the primitives to the clipper exactly
// as primitive assembly would, with the same records in the same order.
// A primitive that needs clipping gets fresh copies of its records, so the
// clipper's work on them is what it would be on new vertices; one that
// needs none goes to the render proc as the clipper would send it; a
// smooth triangle inside every plane has its set-up (sorting, area, facing,
// culling) done here with the state read once for the run and goes
// straight to the primitive's fused fill.  A run, or a piece of it, that
// nothing of can reach a pixel is not drawn (listhidden.cpp); a top-level
// replay may hold its runs and draw them nearest first (listdefer.cpp).
//
// What it keeps: a run's replay draws what its records would draw and
// leaves the state as they would leave it.  The run is replayed through
// the general records whenever the state at its glBegin is not the plain
// one this loop stands in for: tracing, the feedback and selection modes,
// another primitive already open, points, polygon modes other than fill,
// or a back end that completes vertices itself.
//
// The loop is compiled for the processors of the build's baseline
// (Baseline) and, as its twin, for those with AVX2 (Wide: the same
// operations on the same values, taken where __glWideStores says the
// processor has it and GLIMMORA_GL_BASELINE does not ask for the
// baseline); only the twins (Wide, the ...Wide functions) hold AVX2
// instructions (tests/gl/check_baseline_code.sh).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "listhidden.h"
#include "listmake.h"
#include "listrun.h"
#include "rendertri.h"
#include "vertexdone.h"
#include "vertexlit.h"
#include "widevec.h"
#include "xform.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace listrun {

thread_local uint64_t recordsMade = 0;
thread_local uint64_t runsOfSlivers = 0; // __glListRunsOfSlivers

// The records of the distinct vertices of the run being replayed: vertex k
// in slot k & (kCacheSize - 1) while the run's schedule says so.  One per
// thread, as the current context is.
struct VertexCache {
    CachedVertex record[kCacheSize + 4]; // the slots, then the spare records
    __glVertexRecord fresh[4];           // copies of a primitive's vertices for the clipper
};

VertexCache *vertexCache()
{
    static thread_local std::unique_ptr<VertexCache> cache;
    if (!cache) {
        cache.reset(new (std::nothrow) VertexCache);
        if (cache) {
            std::memset(static_cast<void *>(cache.get()), 0, sizeof(VertexCache));
        }
    }
    return cache.get();
}

namespace {

// The state the run's triangles are drawn with (rendertri::renderTriangle),
// read once for the run.  Every record it brings up to date is one the run
// made, with the validator the run's state gives; where that is lighting's,
// lighting validates it with what it reads taken once for the run.
struct ReplayState : rendertri::RunState {
    const vertexlit::Prepared *lit;
    ReplayState(__glRenderContext *gc, const vertexlit::Prepared *l) : rendertri::RunState(gc), lit(l) {}
    [[gnu::always_inline]] void validate(__glVertexRecord *v, GLuint needs) const
    {
        if (needs & ~v->validMask) {
            if (lit) {
                lit->validate(gc, v, needs);
            } else {
                v->validate(gc, v, needs);
            }
        }
    }
};

// How a run's records are made (makeSegment): each as the general way
// makes it, or the plain way with its own texture coordinates or with the
// ones current at glBegin.
constexpr int kGeneral = 0, kVertexTextures = 1, kEntryTextures = 2;

} // namespace

namespace {

// A kept fill's counterparts: the fill that brings the vertices up to date
// itself (trifill::lazyKeptFill), and the stamped ones of both
// (trifill::stampedKeptFill), each null where there is none.  Each depends
// on the fill alone (it is looked for in a table), so the last two fills'
// are kept on this thread: a run's front and back faces', which the runs
// after it mostly share.
struct Counterparts {
    __glFillTriangleProc fill, lazy, stamped, stampedLazy;
};

const Counterparts &counterpartsOf(__glFillTriangleProc fill)
{
    static thread_local Counterparts known[2] = {};
    static thread_local unsigned older = 0;
    for (const Counterparts &c : known) {
        if (c.fill == fill && fill) {
            return c;
        }
    }
    Counterparts &c = known[older];
    older ^= 1u;
    c.fill = fill;
    c.lazy = trifill::lazyKeptFill(fill);
    c.stamped = trifill::stampedKeptFill(fill);
    c.stampedLazy = c.lazy ? trifill::stampedKeptFill(c.lazy) : nullptr;
    return c;
}

// What a run's smooth triangles are looked at for before their fills
// (Replay::smoothInside): their depth words (TriangleLook), and whether
// they store nothing for holding no scanline's centre or reaching no
// column's on any scanline (slivers).
constexpr int kLookDepths = 1, kLookSlivers = 2;

} // namespace

// The replay of one run: what it reads of the state, taken at its glBegin.
struct Replay {
    __glRenderContext *gc;
    const __glListRuns::Vertex *vertices; // the run's distinct vertices
    VertexCache *cache;
    __glCoord entry; // the normal and texture coordinates current at glBegin
    __glTexCoord entryTexture;
    MakeState ms;
    ReplayState state;
    // The facing and culling as one triangle after another reads them:
    // whether clockwise triangles are front faces, and bit 1 (front) or 0
    // (back) where the face is culled; by the winding on the screen
    // (clockwise, counterclockwise), whether its face is culled.
    bool cwFront;
    GLuint culledFaces;
    bool culledWinding[2];
    // The primitive's fused fill of each face (back, front) and the kept
    // fill it was found from, as renderTriangle last found them (both null
    // where it found none); what a front face brings its vertices up to
    // date with.
    struct Fills {
        __glFillTriangleProc kept, from;
    };
    mutable Fills fills[2];
    const decltype(__glRenderContext::keptRows) *kept; // the primitive's kept rows
    // Whether each face's fused fill is the primitive's (RunState::kept):
    // its kept fill the one it was found from.  Only what finds fills
    // (renderTriangle and the fill procs it calls, the clipper's drawing)
    // changes the kept rows, so it is found again after those only, not
    // after the fused fills, the fills that bring vertices up to date and
    // lighting.
    mutable bool fused[2];
    // By the winding on the screen (clockwise, counterclockwise): the
    // front face's fused fill where it is the primitive's and front faces
    // are not culled, else null; null for the back face's winding.  What a
    // triangle needs no more than its winding to find.  directLazy: the
    // counterpart of such a fill that brings the vertices up to date itself
    // (trifill::lazyKeptFill), where it has one (else null), taken for
    // small triangles: a front face whose pixels are all hidden or that
    // covers no pixel centre then costs no lighting.  directBack: for the
    // back face's winding, the counterpart of the back face's fused fill
    // that brings the vertices up to date itself, where that fill is the
    // primitive's, back faces are not culled and it has one; else null
    // (and null for the front face's winding).
    mutable __glFillTriangleProc directFills[2], directLazy[2], directBack[2];
    // The bits of the area (twice the triangle's) below which a triangle
    // is small: 2.0f, a pixel.  (Most of a mesh's triangles are larger:
    // they are mostly seen, and the lazy fill costs them more than it saves
    // on the few that are not; most of a far molecule's spheres' are
    // smaller, and most of those are hidden or cover no pixel centre.)
    static constexpr GLuint kLazyArea = 0x40000000u;
    GLuint frontNeeds;
    // The look at its smooth triangles' depth words (listhidden.h).
    TriangleLook depthLook;
    // What __glDoPolygonClip derives on every vertex of a polygon it clips.
    GLuint clipFront, clipBack;
    bool clipTwoSided;

    // (Strips, fans and quad strips give every vertex the edge flag
    // GL_TRUE, `boundary`; triangles and quads the current one.)
    Replay(__glRenderContext *g, const __glListRuns::Vertex *v, VertexCache *c, const vertexlit::Prepared *lit,
           bool boundary)
        : gc(g), vertices(v), cache(c), ms(g), state(g, lit)
    {
        if (boundary) {
            ms.edge = GL_TRUE;
        }
        const __glCurrentState &cur = g->state.current;
        entry = cur.currentNormal;
        entryTexture = cur.currentTexture;
        cwFront = !state.ccwFront;
        culledFaces = (state.cullBack ? 1u : 0u) | (state.cullFront ? 2u : 0u);
        for (int ccw = 0; ccw < 2; ccw++) {
            culledWinding[ccw] = ((culledFaces >> GLuint(bool(ccw) != cwFront)) & 1u) != 0;
        }
        fills[0] = fills[1] = Fills{nullptr, nullptr};
        kept = &g->keptRows;
        fused[0] = fused[1] = false;
        directFills[0] = directFills[1] = directLazy[0] = directLazy[1] = directBack[0] = directBack[1] = nullptr;
        frontNeeds = state.vertexNeeds | __GL_VX_FRONT_COLOR;
        const GLuint needs = g->vertex.vertexNeeds & ~GLuint(__GL_VX_WINDOW);
        clipFront = needs | __GL_VX_FRONT_COLOR;
        clipBack = needs | __GL_VX_BACK_COLOR;
        clipTwoSided = g->state.enables.lighting && g->state.light.model.twoSided;
    }

    // The triangle a, b, c of a primitive that needs no clipping and has
    // window coordinates the set-up draws.  The clipper (procs.clipTriangle
    // is __glClipTriangle) would hand it to the render proc as it is: done
    // here without the calls.
    template <bool Smooth, int Look, bool WideCode>
    [[gnu::always_inline]] void inside(__glVertexRecord *a, __glVertexRecord *b, __glVertexRecord *c) const
    {
        if (Smooth) {
            smoothInside<Look, WideCode>(a, b, c);
        } else {
            rendertri::renderTriangle<false, ReplayState, false>(gc, state, a, b, c);
        }
    }

    // rendertri::renderTriangle for a smooth triangle whose vertices need
    // no checks, where the primitive's fused fill takes it with no colours
    // of the back face: the same decisions and the same values handed to
    // the fill, with the state read once for the run.  Other triangles are
    // left to renderTriangle.
    template <int Look, bool WideCode>
    [[gnu::always_inline]] void smoothInside(__glVertexRecord *a, __glVertexRecord *b, __glVertexRecord *c) const
    {
        // A triangle whose y range holds no scanline's centre stores
        // nothing, whichever face it shows and whichever fill would take it
        // (each fills the scanlines from its lowest vertex's first to its
        // highest's): most of the triangles of a run a few pixels high,
        // such as the spheres at the joints of a far molecule's thin
        // sticks, are such slivers.  (Where the replay sorts them out eight
        // at a time first, maySliversWide, it meets few.)
        trifill::PixelRange rows{0.0, 0.0};
        if (Look & kLookSlivers) {
            const GLfloat ya = a->windowCoord.y, yb = b->windowCoord.y, yc = c->windowCoord.y;
            rows = trifill::scanlinesOf<WideCode>(std::min(std::min(ya, yb), yc), std::max(std::max(ya, yb), yc));
            if (rows.empty()) {
                return;
            }
        }
        __glVertexRecord *P, *Q, *R;
        const bool odd = rendertri::sortByY(a, b, c, &P, &Q, &R);
        // One that reaches no column's centre on any of those scanlines
        // stores nothing either (asked only of a triangle that would be
        // filled: after its culling).
        // (Inlined in every build: in the code for AVX2 it must not stand
        // alone as a function of the baseline code.)
        const auto reachesNoColumn = [&]() __attribute__((always_inline))
        {
            return (Look & kLookSlivers) &&
                   trifill::reachesNoColumn<WideCode>(P->windowCoord.x, P->windowCoord.y, Q->windowCoord.x,
                                                      Q->windowCoord.y, R->windowCoord.x, R->windowCoord.y, rows);
        };
        __glShade sh;
        const GLfloat area = rendertri::setArea(&sh, P, Q, R);
        // The area is finite (the set-up draws the window coordinates), so
        // its bits say whether it is zero (either sign) and, where it is
        // not, whether it is positive.
        GLuint bits;
        std::memcpy(&bits, &area, sizeof bits);
        if ((bits << 1) == 0) {
            return;
        }
        const bool ccw = (bits >> 31) == 0;
        sh.longEdgeLeft = ccw;
        const bool screenCCW = ccw != odd;
        // The usual triangle: a front face, drawn, with the primitive's fill;
        // one of less than a pixel's area by the fill that brings its
        // vertices up to date itself, where there is one.  (Only a larger
        // one is looked at first: the lazy fill finds a small one's pixels
        // hidden, or none, for about what the look costs.)
        if (const __glFillTriangleProc fill = directFills[screenCCW]) {
            if (reachesNoColumn()) {
                return;
            }
            if ((bits & 0x7FFFFFFFu) < kLazyArea) {
                if (const __glFillTriangleProc lazy = directLazy[screenCCW]) {
                    lazy(gc, P, Q, R, &sh);
                    return;
                }
            }
            if ((Look & kLookDepths) && depthLook.looked<WideCode>(P, Q, R)) {
                return;
            }
            validateAll(P, Q, R);
            fill(gc, P, Q, R, &sh);
            return;
        }
        // A back face with its fill known by its winding.
        if (const __glFillTriangleProc lazy = directBack[screenCCW]) {
            if (reachesNoColumn() || ((Look & kLookDepths) && depthLook.looked<WideCode>(P, Q, R))) {
                return;
            }
            lazy(gc, P, Q, R, &sh);
            return;
        }
        if (culledWinding[screenCCW]) {
            return;
        }
        const bool front = screenCCW != cwFront;
        // The face's fused fill, while it is the primitive's.
        if (!fused[front]) {
            unfused(a, b, c, front);
            return;
        }
        if (reachesNoColumn() || ((Look & kLookDepths) && depthLook.looked<WideCode>(P, Q, R))) {
            return;
        }
        const Fills &f = fills[front];
        // A back face goes to the fill that brings its vertices up to date
        // itself, once a pixel passes the depth test (where there is one).
        if (!front) {
            if (const __glFillTriangleProc lazy = state.lazy(f.kept)) {
                lazy(gc, P, Q, R, &sh);
                return;
            }
        }
        validateAll(P, Q, R);
        f.kept(gc, P, Q, R, &sh);
    }

    // The vertices of a face drawn with its front colours, up to date.
    [[gnu::always_inline]] void validateAll(__glVertexRecord *P, __glVertexRecord *Q, __glVertexRecord *R) const
    {
        if (frontNeeds & ~(P->validMask & Q->validMask & R->validMask)) {
            state.validate(P, frontNeeds);
            state.validate(Q, frontNeeds);
            state.validate(R, frontNeeds);
        }
    }

    // A triangle of a face whose fused fill is not known to be the
    // primitive's: renderTriangle draws it, finding the fill, which is kept
    // for the triangles after it (not for back faces with their own colours).
    // The fill is looked for again after the drawing: the primitive's first
    // triangle asks the back end for the rows, which its fused fill needs,
    // only as it is filled.
    [[gnu::noinline]] void unfused(__glVertexRecord *a, __glVertexRecord *b, __glVertexRecord *c, bool front) const
    {
        unstampedPrimitives += trifill::stamps.stamp != 0;
        rendertri::renderTriangle<true, ReplayState, false>(gc, state, a, b, c);
        takeFill(front);
        findFused();
    }

    // The primitive's fused fills, found before its first triangle (the
    // rows asked for as that triangle's fill would ask for them), so that
    // it too goes to them.  For a smooth run.
    void keepFills() const
    {
        trifill::keepRowsFor(gc, state.fills[state.cullFront ? 0 : 1]);
        takeFill(false);
        takeFill(true);
        findFused();
    }

    // The face's fused fill as the kept rows now give it (not for back
    // faces with their own colours).
    void takeFill(bool front) const
    {
        if (front || !state.twoSided) {
            const __glFillTriangleProc k = state.kept(front, state.fill(front));
            fills[front] = k ? Fills{k, state.keptFrom[front]} : Fills{nullptr, nullptr};
        }
    }

    // Whether each face's fused fill is still the primitive's, after what
    // may have changed the kept rows.
    void findFused() const
    {
        for (int face = 0; face < 2; face++) {
            const __glFillTriangleProc from = fills[face].from;
            fused[face] = from && kept->fill == from && kept->asked;
        }
        // (A run drawn out of the list's order takes its fills' stamped
        // counterparts.)
        const bool stamped = trifill::stamps.stamp != 0;
        directFills[0] = directFills[1] = directLazy[0] = directLazy[1] = directBack[0] = directBack[1] = nullptr;
        if (fused[1] && !(culledFaces & 2u)) {
            const Counterparts &c = counterpartsOf(fills[1].kept);
            directFills[!cwFront] = stamped ? c.stamped : c.fill;
            directLazy[!cwFront] = stamped ? c.stampedLazy : c.lazy;
        }
        if (fused[0] && !(culledFaces & 1u)) {
            const Counterparts &c = counterpartsOf(fills[0].kept);
            directBack[cwFront] = stamped ? c.stampedLazy : c.lazy;
        }
    }

    template <GLuint Shape>
    void troubled(char *base, const GLuint *slot, GLuint trouble) const;
};

namespace {

// The record at a schedule's offset.
inline CachedVertex *recordAt(char *base, GLuint offset)
{
    return reinterpret_cast<CachedVertex *>(base + offset);
}

} // namespace

// A primitive some of whose vertices are outside a clip plane or have
// window coordinates the set-up does not draw: what primitive assembly
// and the clipper would do with it.
template <GLuint Shape>
[[gnu::noinline]] void Replay::troubled(char *base, const GLuint *slot, GLuint trouble) const
{
    constexpr GLuint Per = verticesOf(Shape);
    unstampedPrimitives += trifill::stamps.stamp != 0;
    __glVertexRecord *r[Per];
    GLuint outside = ~0u;
    for (GLuint j = 0; j < Per; j++) {
        r[j] = &recordAt(base, slot[j])->record;
        outside &= r[j]->clipCodes;
    }
    __glVertexState &vs = gc->vertex;
    const __glProcTable &procs = gc->procs;
    if (outside) {
        // Every vertex beyond one plane: the clipper would draw nothing of it.
        vs.provokingVertex = r[Per - 1];
        return;
    }
    const bool clipped = (trouble & ~kUndrawable) != 0;
    if (clipped) {
        // New records, as the clipper would get them from assembly: what
        // they hold is what new vertices would hold once derived, and the
        // window coordinates are derived again by the clipper.  The colours
        // the clipper derives first are derived on the cached records (the
        // same values), so that a vertex is lit once however many
        // primitives take it.
        for (GLuint j = 0; j < Per; j++) {
            __glVertexRecord *v = r[j];
            state.validate(v, clipFront);
            if (clipTwoSided && (clipBack & ~v->validMask)) {
                v->validate(gc, v, clipBack);
            }
            __glVertexRecord *copy = &cache->fresh[j];
            std::memcpy(static_cast<void *>(copy), static_cast<const void *>(v), sizeof(*copy));
            copy->color = &copy->frontColor;
            copy->validMask &= ~GLuint(__GL_VX_WINDOW);
            r[j] = copy;
        }
    }
    vs.provokingVertex = r[Per - 1];
    // Triangles the clipper does not get leave the edge flags as they are:
    // set once, where the record was made; quads clear two of them for
    // their diagonal.
    if (Per == 4 || clipped) {
        for (GLuint j = 0; j < Per; j++) {
            r[j]->edgeFlag = ms.edge;
        }
    }
    // Triangles go to the clipper, or, with window coordinates the set-up
    // does not draw, to the render proc, which drops such triangles.
    const __glTriangleProc draw = clipped ? procs.clipTriangle : procs.renderTriangleProc;
    if (Shape == kTriangles) {
        draw(gc, r[2], r[0], r[1]);
    } else if (Shape == kQuadStrips) {
        // Two triangles sharing the diagonal b-c, as quad strips assemble.
        __glVertexRecord *a = r[0], *b = r[1], *c = r[2], *d = r[3];
        b->edgeFlag = GL_FALSE;
        draw(gc, c, a, b);
        c->edgeFlag = GL_FALSE;
        b->edgeFlag = GL_TRUE;
        draw(gc, c, b, d);
        c->edgeFlag = GL_TRUE;
    } else {
        // Two triangles sharing the diagonal b-d, as quads assemble.
        __glVertexRecord *a = r[0], *b = r[1], *c = r[2], *d = r[3];
        const GLboolean bEdge = b->edgeFlag;
        b->edgeFlag = GL_FALSE;
        draw(gc, d, a, b);
        b->edgeFlag = bEdge;
        d->edgeFlag = GL_FALSE;
        draw(gc, d, b, c);
    }
}

namespace {

// The primitive whose vertices' cache records are at the offsets slot[0 ..
// Per - 1]: what primitive assembly and the clipper would do with it.
// Its provoking vertex, which no stage of a smooth triangle drawn here
// reads, is set where it is flat (a smooth run's last primitive gets it
// from replayPrimitives).
template <GLuint Shape, bool Smooth, int Look, bool WideCode>
[[gnu::always_inline]] inline void replayPrimitive(const Replay &rp, char *base, __glVertexRecord **provoking,
                                                   const GLuint *slot)
{
    constexpr GLuint Per = verticesOf(Shape);
    CachedVertex *cv[Per];
    GLuint trouble = 0;
    for (GLuint j = 0; j < Per; j++) {
        cv[j] = recordAt(base, slot[j]);
        trouble |= cv[j]->trouble;
    }
    if (trouble) {
        rp.troubled<Shape>(base, slot, trouble);
        if (Smooth) {
            rp.findFused();
        }
        return;
    }
    if (!Smooth) {
        *provoking = &cv[Per - 1]->record;
    }
    if (Shape == kTriangles) {
        // Triangles leave the edge flags as they are: set where the
        // record was made.
        rp.inside<Smooth, Look, WideCode>(&cv[2]->record, &cv[0]->record, &cv[1]->record);
    } else if (Shape == kQuadStrips) {
        // Two triangles sharing the diagonal b-c, as quad strips assemble
        // (every edge flag GL_TRUE before and after).
        __glVertexRecord *a = &cv[0]->record, *b = &cv[1]->record, *c = &cv[2]->record, *d = &cv[3]->record;
        a->edgeFlag = c->edgeFlag = d->edgeFlag = GL_TRUE;
        b->edgeFlag = GL_FALSE;
        rp.inside<Smooth, Look, WideCode>(c, a, b);
        c->edgeFlag = GL_FALSE;
        b->edgeFlag = GL_TRUE;
        rp.inside<Smooth, Look, WideCode>(c, b, d);
        c->edgeFlag = GL_TRUE;
    } else {
        // Two triangles sharing the diagonal b-d, as quads assemble.
        const GLboolean edge = rp.ms.edge;
        __glVertexRecord *a = &cv[0]->record, *b = &cv[1]->record, *c = &cv[2]->record, *d = &cv[3]->record;
        a->edgeFlag = c->edgeFlag = edge;
        b->edgeFlag = GL_FALSE;
        d->edgeFlag = edge;
        rp.inside<Smooth, Look, WideCode>(d, a, b);
        b->edgeFlag = edge;
        d->edgeFlag = GL_FALSE;
        rp.inside<Smooth, Look, WideCode>(d, b, c);
    }
}

// The vertices a segment of the schedule makes, from s; returns where its
// primitives start.
// Make kVertexTextures or kEntryTextures: the run's records are made the
// plain way, none takes the normal current at glBegin, and none or every
// one the texture coordinates current there.
// (In the code for AVX2 the plain ways are makeSegmentWide's.)
template <int Make>
[[gnu::always_inline]] inline const GLuint *makeSegment(const Replay &rp, char *base, const GLuint *s)
{
    const char *const vertices = reinterpret_cast<const char *>(rp.vertices);
    const __glTexCoord entryTexture = rp.entryTexture;
    const GLuint *const end = s + 1 + 2 * size_t(s[0]);
    // What making reads, copied where the records' stores are known not to
    // reach it (so that it stays in registers or is read in place).
    const MakeState ms = rp.ms;
    const __glCoord entry = rp.entry;
    for (s++; s != end; s += 2) {
        CachedVertex *cv = recordAt(base, s[0]);
        const auto &v = *reinterpret_cast<const __glListRuns::Vertex *>(vertices + s[1]);
        if (Make == kVertexTextures) {
            makeVertex<true>(rp.gc, ms, cv, v.position, v.normal, v.texture);
        } else if (Make == kEntryTextures) {
            makeVertex<true>(rp.gc, ms, cv, v.position, v.normal, entryTexture);
        } else {
            makeVertex<false>(rp.gc, ms, cv, v.position, v.entryNormal ? entry : v.normal,
                              v.entryTexture ? entryTexture : v.texture);
        }
    }
    return s;
}

#if defined(__x86_64__)
// makeSegment's plain ways in the code for AVX2: each vertex made by
// makeVertexWide.
template <int Make>
[[gnu::always_inline]] inline const GLuint *makeSegmentWide(const Replay &rp, char *base, const GLuint *s)
{
    const char *const vertices = reinterpret_cast<const char *>(rp.vertices);
    const __glTexCoord entryTexture = rp.entryTexture;
    const GLuint *const end = s + 1 + 2 * size_t(s[0]);
    const WideMake wm(rp.ms);
    for (s++; s != end; s += 2) {
        CachedVertex *cv = recordAt(base, s[0]);
        const auto &v = *reinterpret_cast<const __glListRuns::Vertex *>(vertices + s[1]);
        makeVertexWide(wm, cv, v.position, v.normal, Make == kVertexTextures ? v.texture : entryTexture);
    }
    return s;
}
#endif

// The fills that bring a run's records up to date themselves do it as the
// run does (ReplayState::validate): with the lighting taken for the run
// where it has one, for as long as this lives.
void validateByPrepared(const void *lit, __glRenderContext *gc, __glVertexRecord *v, GLuint needs)
{
    static_cast<const vertexlit::Prepared *>(lit)->validate(gc, v, needs);
}
struct LazyValidation {
    trifill::RunValidation saved;
    explicit LazyValidation(const vertexlit::Prepared *lit) : saved(trifill::runValidation)
    {
        trifill::runValidation = trifill::RunValidation{lit ? validateByPrepared : nullptr, lit};
    }
    ~LazyValidation() { trifill::runValidation = saved; }
    LazyValidation(const LazyValidation &) = delete;
    LazyValidation &operator=(const LazyValidation &) = delete;
};

#if defined(__x86_64__)
// Of the first `count` (at most 64) triangles whose vertices' cache records
// are at the offsets s[0 ..] (three each), those that are not slivers
// between two scanlines' centres (smoothInside's first test: their y
// ranges hold a scanline's centre, or a vertex is in trouble), as bits 0
// .. count - 1, eight at a time (those after the last eight always set,
// those from count on any):
// the same values compared (each float y widened, the bias added and the
// sum's floor taken in double, four at a time).
[[__GL_WIDE_CODE, gnu::noinline]] uint64_t maySliversWide(const char *base, const GLuint *s, unsigned count)
{
    const __m256i every3 = _mm256_setr_epi32(0, 3, 6, 9, 12, 15, 18, 21);
    const float *ys = reinterpret_cast<const float *>(base + offsetof(CachedVertex, record.windowCoord.y));
    const int *troubles = reinterpret_cast<const int *>(base + offsetof(CachedVertex, trouble));
    const __m256d bias = _mm256_set1_pd(trifill::kScanlineBias);
    uint64_t may = 0;
    unsigned k = 0;
    for (; k + 8 <= count; k += 8) {
        const int *slots = reinterpret_cast<const int *>(s + 3 * k);
        __m256i at = _mm256_i32gather_epi32(slots, every3, 4);
        __m256 lo = _mm256_i32gather_ps(ys, at, 1), hi = lo;
        __m256i trouble = _mm256_i32gather_epi32(troubles, at, 1);
        for (int j = 1; j < 3; j++) {
            at = _mm256_i32gather_epi32(slots + j, every3, 4);
            const __m256 y = _mm256_i32gather_ps(ys, at, 1);
            lo = _mm256_min_ps(lo, y);
            hi = _mm256_max_ps(hi, y);
            trouble = _mm256_or_si256(trouble, _mm256_i32gather_epi32(troubles, at, 1));
        }
        // (A vertex in trouble may have any window y: its triangle is taken
        // whatever its rows.)
        unsigned some =
            unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(trouble, _mm256_setzero_si256())))) ^
            0xFFu;
        for (int half = 0; half < 2; half++) {
            const __m128 l = half ? _mm256_extractf128_ps(lo, 1) : _mm256_castps256_ps128(lo);
            const __m128 h = half ? _mm256_extractf128_ps(hi, 1) : _mm256_castps256_ps128(hi);
            const __m256d first = _mm256_floor_pd(_mm256_add_pd(_mm256_cvtps_pd(l), bias));
            const __m256d end = _mm256_floor_pd(_mm256_add_pd(_mm256_cvtps_pd(h), bias));
            some |= unsigned(_mm256_movemask_pd(_mm256_cmp_pd(first, end, _CMP_NEQ_UQ))) << (4 * half);
        }
        may |= uint64_t(some) << k;
    }
    return k < count ? may | ~uint64_t(0) << k : may;
}
#endif

// The primitives of a run of a shape (kTriangles, kQuads, kQuadStrips),
// drawn smooth or flat, from the run's schedule s .. end: for each
// segment, the vertices it makes (as Make says, Code's makeSegment), then
// its primitives.
template <class Code, GLuint Shape, bool Smooth, int Make, int Look>
[[gnu::always_inline]] inline void replayPrimitives(const Replay &rp, const GLuint *s, const GLuint *const end)
{
    const LazyValidation lazyValidation(rp.state.lit);
    constexpr GLuint Per = verticesOf(Shape);
    const GLuint *const begin = s;
    char *const base = reinterpret_cast<char *>(rp.cache->record);
    __glVertexRecord **const provoking = &rp.gc->vertex.provokingVertex;
    while (s != end) {
        s = Code::template makeSegment<Make>(rp, base, s);
        const GLuint *const last = s + 1 + Per * size_t(s[0]);
        s++;
#if defined(__x86_64__)
        // Eight triangles at a time told apart first where most store
        // nothing: only those that may be drawn, in their order (the others
        // would leave before their set-up, having changed nothing).
        if constexpr (Code::kWide && Smooth && Shape == kTriangles && (Look & kLookSlivers) != 0) {
            while (s != last) {
                const unsigned count = unsigned(std::min<ptrdiff_t>((last - s) / 3, 64));
                for (uint64_t may = maySliversWide(base, s, count); may; may &= may - 1) {
                    const unsigned k = unsigned(__builtin_ctzll(may));
                    if (k >= count) {
                        break;
                    }
                    replayPrimitive<Shape, Smooth, Look, Code::kWide>(rp, base, provoking, s + 3 * k);
                }
                s += 3 * count;
            }
        }
#endif
        for (; s != last; s += Per) {
            replayPrimitive<Shape, Smooth, Look, Code::kWide>(rp, base, provoking, s);
        }
    }
    // The provoking vertex as the last primitive leaves it: set by
    // troubled where it took that way.
    if (Smooth && s != begin) {
        GLuint trouble = 0;
        const GLuint *const slot = s - Per;
        for (GLuint j = 0; j < Per; j++) {
            trouble |= recordAt(base, slot[j])->trouble;
        }
        if (!trouble) {
            *provoking = &recordAt(base, slot[Per - 1])->record;
        }
    }
}

// The replay compiled for the processors of the build's baseline
// (Baseline), and for those with AVX2 (Wide, taken where __glWideStores
// says the processor has it: the same operations in three-operand form).
// (Each makes a segment's vertices in a function of its own: inlined into
// the loop over the primitives, they took more instructions.)
struct Baseline {
    static constexpr bool kWide = false;
    template <int Make>
    [[gnu::noinline]] static const GLuint *makeSegment(const Replay &rp, char *base, const GLuint *s)
    {
        return listrun::makeSegment<Make>(rp, base, s);
    }
    template <GLuint Shape, bool Smooth, int Make, int Look>
    static void replayPrimitives(const Replay &rp, const GLuint *s, const GLuint *end)
    {
        listrun::replayPrimitives<Baseline, Shape, Smooth, Make, Look>(rp, s, end);
    }
};

#if defined(__x86_64__)
struct Wide {
    static constexpr bool kWide = true;
    template <int Make>
    [[__GL_WIDE_CODE, gnu::noinline]] static const GLuint *makeSegment(const Replay &rp, char *base, const GLuint *s)
    {
        if constexpr (Make == kGeneral) {
            return listrun::makeSegment<Make>(rp, base, s);
        } else {
            return makeSegmentWide<Make>(rp, base, s);
        }
    }
    template <GLuint Shape, bool Smooth, int Make, int Look>
    [[__GL_WIDE_CODE]] static void replayPrimitives(const Replay &rp, const GLuint *s, const GLuint *end)
    {
        listrun::replayPrimitives<Wide, Shape, Smooth, Make, Look>(rp, s, end);
    }
};
#else
using Wide = Baseline; // the one code for both settings
#endif

// Code's replay of each kind of run: [shape][how its records are
// made][smooth][what its smooth triangles are looked at for: kLookDepths,
// kLookSlivers, both or neither] (flat triangles are not).
template <class Code, GLuint Shape, int Make>
constexpr Primitives kLookPrimitives[2][4] = {
    {Code::template replayPrimitives<Shape, false, Make, 0>, Code::template replayPrimitives<Shape, false, Make, 0>,
     Code::template replayPrimitives<Shape, false, Make, 0>, Code::template replayPrimitives<Shape, false, Make, 0>},
    {Code::template replayPrimitives<Shape, true, Make, 0>, Code::template replayPrimitives<Shape, true, Make, 1>,
     Code::template replayPrimitives<Shape, true, Make, 2>, Code::template replayPrimitives<Shape, true, Make, 3>}};
using LookPrimitives = Primitives[4];
template <class Code, GLuint Shape>
constexpr const LookPrimitives *kShapePrimitives[3] = {kLookPrimitives<Code, Shape, kGeneral>,
                                                       kLookPrimitives<Code, Shape, kVertexTextures>,
                                                       kLookPrimitives<Code, Shape, kEntryTextures>};
template <class Code>
constexpr const LookPrimitives *const *kPrimitives[3] = {
    kShapePrimitives<Code, kTriangles>, kShapePrimitives<Code, kQuads>, kShapePrimitives<Code, kQuadStrips>};

inline GLuint wordAt(const GLubyte *p)
{
    return word(p);
}

} // namespace

// What a run leaves after its primitives: the normal and texture
// coordinates its last records made current (leaveCurrent), and its glEnd;
// the offset at which the list's replay goes on.
void leaveCurrent(__glRenderContext *gc, const __glListRuns &lr, const __glListRuns::Run &run)
{
    __glCurrentState &cur = gc->state.current;
    if (run.lastNormal >= 0) {
        const GLfloat *n = &lr.normals[size_t(run.lastNormal) * 3];
        cur.currentNormal.x = n[0];
        cur.currentNormal.y = n[1];
        cur.currentNormal.z = n[2];
        __GL_MARK_DIRTY(gc, __GL_DIRTY_CURRENT, __GL_DIRTY_NORMAL);
    }
    if (run.lastTexture >= 0) {
        const GLfloat *t = &lr.textures[size_t(run.lastTexture) * 2];
        cur.currentTexture = __glTexCoord{t[0], t[1], 0.0f, 1.0f};
        __GL_MARK_DIRTY(gc, __GL_DIRTY_TEXTURE, __GL_DIRTY_TEX_CRD);
    }
}

GLuint endRun(__glRenderContext *gc, const __glListRuns &lr, const __glListRuns::Run &run)
{
    leaveCurrent(gc, lr, run);
    __glim_End();
    return run.end;
}

// Whether most of a run's triangles are likely to store nothing, worth the
// tests for that (kLookSlivers: holding no scanline's centre, or reaching
// no column's on any): where its ball is in front of the eye and, at its
// centre's depth, less than kSliverRows scanlines high, or its box's
// section across its longest side less than kThinColumns pixels wide (a
// stick, whose triangles are long and thin).  (Spheres drawn so small have
// nearly all their triangles so; larger meshes, most of whose triangles
// cross a scanline and a column, would pay for the tests more than they
// save.)  Never where the fill may store beyond pixel centres (the
// antialiased fill).
[[gnu::always_inline]] inline bool slivers(const __glRenderContext *gc, const __glListRuns::Run &run)
{
    constexpr double kSliverRows = 4.0, kThinColumns = 2.0;
    if (!run.bounded || gc->state.enables.polygonSmooth) {
        return false;
    }
    const GLfloat *m = gc->transform.modelviewTop->mvp.matrix;
    const double w =
        double(m[3]) * run.centre[0] + double(m[7]) * run.centre[1] + double(m[11]) * run.centre[2] + double(m[15]);
    if (!(w > 0.0)) {
        return false;
    }
    // (Squared: 2 r |yScale| |the y row| < kSliverRows w.)
    const double yScale = double(gc->state.viewport.yScale), high = 2.0 * run.radius * yScale;
    const double row = double(m[1]) * double(m[1]) + double(m[5]) * double(m[5]) + double(m[9]) * double(m[9]);
    if (high * high * row < kSliverRows * kSliverRows * w * w) {
        return true;
    }
    // The section's diagonal squared, from the two shorter sides; the
    // pixels a unit across spans along x or y at most.
    double side[3];
    for (int k = 0; k < 3; k++) {
        side[k] = double(run.high[k]) - double(run.low[k]);
    }
    const double longest = std::max(std::max(side[0], side[1]), side[2]);
    const double across = side[0] * side[0] + side[1] * side[1] + side[2] * side[2] - longest * longest;
    const double xScale = double(gc->state.viewport.xScale);
    const double column = double(m[0]) * double(m[0]) + double(m[4]) * double(m[4]) + double(m[8]) * double(m[8]);
    const double gain = std::max(xScale * xScale * column, yScale * yScale * row);
    return across * gain < kThinColumns * kThinColumns * w * w;
}

// Replays the run whose Begin record is at `run.begin`; returns the offset
// at which the list's replay goes on.  `drawn`: the run's tests before its
// replay (runFate), where the caller made them and found it drawn.
GLuint replayRun(__glRenderContext *gc, const __glListRuns &lr, const __glListRuns::Run &run, const RunLook *drawn)
{
    const deferral::OrderedRun ordered(gc, run);
    // A run stamped in a scope drawn out of order found the colour
    // buffer's rows asked for (at it, or since the last glBegin or pick,
    // which nothing but this glBegin comes between): its primitive's fills
    // keep them rather than ask for them again as it begins.
    const GLboolean asked = gc->keptRows.asked;
    __glim_Begin(run.mode);
    if (gc->order.stamped) {
        gc->keptRows.asked = asked;
    }
    const __glProcTable &procs = gc->procs;
    VertexCache *cache = nullptr;
    if (__gl_flg_debug || gc->renderMode != GL_RENDER || __glAssemblingFirstVertex(gc) != run.mode ||
        !assemblyReplayed(procs) ||
        (procs.renderTriangleProc != __glRenderSmoothTriangle && procs.renderTriangleProc != __glRenderFlatTriangle) ||
        !(cache = vertexCache())) {
        if (gc->order.open) {
            gc->order.failed = GL_TRUE; // drawn by the records, without the stamps
        }
        return run.begin + 8; // the records themselves, after the Begin just made
    }
    if (run.anyVertex) {
        __GL_MARK_DIRTY(gc, __GL_DIRTY_CURRENT, __GL_DIRTY_VERTEX);
    }
    // (The caller's look is read where it is, not copied.)
    RunLook runLook;
    const RunLook *look = drawn;
    if (!look) {
        if (const RunFate fate = fateOf(gc, *gc->transform.modelviewTop, run, runLook); fate != kDrawn) {
            return skipRun(gc, lr, run, fate);
        }
        look = &runLook;
    }
    // Lighting validates the run's records with what it reads taken once
    // for the run, where they are lit.
    // (In storage of its own: an optional's would be cleared at every run.)
    static_assert(std::is_trivially_destructible_v<vertexlit::Prepared>, "left without a destructor");
    alignas(vertexlit::Prepared) unsigned char litStorage[sizeof(vertexlit::Prepared)];
    const vertexlit::Prepared *lit = nullptr;
    if (procs.validateVertex3 == __glValidateVertex3 && (gc->vertex.vertexNeeds & __GL_VX_NORMAL)) {
        lit = new (litStorage) vertexlit::Prepared();
    }
    const Replay rp(gc, lr.vertices.data() + run.firstVertex, cache, lit,
                    run.mode != GL_TRIANGLES && run.mode != GL_QUADS);
    // The members' glBegin (their glEnd marks what the last one marks).
    if (run.memberBegins) {
        __GL_MARK_DIRTY(gc, __GL_DIRTY_PRIMITIVE, run.memberBegins);
    }
    // Assembly restarts the line stipple at every primitive, which no
    // triangle drawn in fill mode steps on: once for them all.
    if (run.indexCount > 0) {
        gc->stippleBit = 0;
        gc->stippleRepeat = 0;
    }
    // The render proc is one of the two checked above: its set-up is drawn
    // through here, with the state it reads taken once for the run.
    const bool smooth = procs.renderTriangleProc == __glRenderSmoothTriangle;
    if (smooth) {
        rp.keepFills();
    }
    const int make = !rp.ms.plain() || (run.entryNormals & 1u) ? kGeneral
                     : run.entryTextures == 1u                 ? kEntryTextures
                     : run.entryTextures == 2u                 ? kVertexTextures
                                                               : kGeneral;
    const auto &primitives = __glWideStores ? kPrimitives<Wide> : kPrimitives<Baseline>;
    const bool kept = trifill::stamps.stamp != 0;
    const bool looked = rp.depthLook.lookFirst(gc, run.lookWait, kept);
    int looks = looked ? kLookDepths : 0;
    if (smooth && slivers(gc, run)) {
        looks |= kLookSlivers;
        runsOfSlivers++;
    }
    drawRun(gc, lr, run, rp, primitives[run.shape - kTriangles][make][smooth][looks], *look);
    rp.depthLook.lookAfter(looked, kept, run.lookWait, run.lookStops);
    return endRun(gc, lr, run);
}

// Executes the list record at pc (opcode op) by its execute function;
// returns its length in bytes.
size_t executeRecord(__glRenderContext *gc, const GLubyte *pc, GLuint op)
{
    const __glListExecProc fn = op < __GL_LIST_OPCODES ? __glListExecTable[op] : nullptr;
    if (!fn) {
        __glImplementationError(gc, "bad display-list opcode %u", op);
    }
    return 4 + size_t(fn(pc + 4));
}

} // namespace listrun

using namespace listrun;

extern "C" {

uint64_t __glListRunRecordsMade(void)
{
    return recordsMade;
}

uint64_t __glListRunsOfSlivers(void)
{
    return listrun::runsOfSlivers;
}

void __glExecuteList(__glRenderContext *gc, __glDisplayList *list)
{
    const __glListData *d = list->data;
    const GLubyte *const base = __GL_LIST_BYTES(const_cast<__glListData *>(d));
    const GLubyte *pc = base;
    // A closed list never changes while it runs (no command it holds can
    // edit or delete lists), so its end is read once.
    const GLubyte *const end = pc + d->used;
    // The replay that finds the runs (findsRunsNow) finds them as it meets
    // their Begin records (a record's length is known only to its execute
    // function); a replay of the same list inside that one (a list calling
    // itself) uses none, nor does one before it.
    __glListRuns *lr = list->runs;
    bool finding = false;
    if (!lr && d->used > 0 && findsRunsNow(list)) {
        lr = list->runs = new (std::nothrow) __glListRuns;
        finding = lr != nullptr;
    }
    // (A list is skipped whole, or its dirty marks taken, at a replay
    // where its runs are found already.)
    GLushort held[__GL_DIRTY_WORDS];
    RunLook wholeLook;
    bool tested = false;
    const whole::Before before =
        lr && lr->complete ? whole::before(gc, lr, base, end, wholeLook, tested) : whole::kReplay;
    if (before == whole::kSkipped) {
        return;
    }
    if (before == whole::kTaking) {
        std::memcpy(held, gc->dirty->word, sizeof held);
        std::memset(gc->dirty->word, 0, sizeof held);
    }
    bool use = lr && (lr->complete || finding);
    size_t next = 0;
    const deferral::Replaying replaying(gc, lr);
    deferral::Keeper &keeper = deferral::keeper;
    while (pc < end) {
        const GLuint op = wordAt(pc);
        if (op == kOpBegin && !lr) {
            // A replay before the list's runs are found: its runs drawn
            // straight (after the runs held, as a run that is not kept is).
            if (keeper.on) {
                deferral::flush(gc);
            }
            if (const GLubyte *after = replayStraight(gc, base, pc, end); after != pc) {
                pc = after;
                continue;
            }
        }
        if (op == kOpBegin && use) {
            // (A member's entry was made with the run it is replayed with.)
            if (finding && next == lr->runs.size()) {
                addRun(lr, base, pc, end);
            }
            const __glListRuns::Run *run = next < lr->runs.size() ? &lr->runs[next] : nullptr;
            if (!run || run->begin != GLuint(pc - base)) {
                use = false; // not the list the runs were found in: never so
            } else {
                next++;
                if (run->mode != GL_NONE && keeper.on && deferral::keep(gc, *lr, *run, base, finding)) {
                    next += run->members;
                    pc = base + run->end;
                    continue;
                }
                if (run->mode != GL_NONE) {
                    // (The list's one run, tested as the list was, is not
                    // tested again.)
                    const GLuint at = replayRun(gc, *lr, *run, tested ? &wholeLook : nullptr);
                    tested = false;
                    if (at == run->end) {
                        next += run->members; // replayed with it
                    }
                    pc = base + at;
                    continue;
                }
            }
        }
        if (keeper.on && !keeper.runs.empty()) {
            bool touches, waits;
            if (deferral::keepsRuns(gc, op, pc + 4, touches, waits)) {
                keeper.touched = keeper.touched || touches;
                // A material's validation waits for the kept runs' drawing
                // (each run's snapshot is put back then, and the state after
                // them last: put picks what changed or waits).
                if (waits) {
                    gc->light.pickMaterialsLater = GL_TRUE;
                    pc += executeRecord(gc, pc, op);
                    gc->light.pickMaterialsLater = GL_FALSE;
                    continue;
                }
            } else {
                deferral::flush(gc);
            }
        }
        pc += executeRecord(gc, pc, op);
    }
    if (finding) {
        lr->complete = true;
    }
    if (before == whole::kTaking) {
        // (Where runs may be kept, some of the marks come as they are drawn.)
        whole::taken(gc, lr, held, !keeper.on);
    }
}

} // extern "C"
