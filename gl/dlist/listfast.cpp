// Replay of vertex runs: a stored list's glBegin ... glEnd stretches of
// triangles, triangle strips and fans, quads and quad strips that hold only
// glNormal3f, glTexCoord2f and glVertex3f records are found once, at the
// list's replay where finding them starts to pay (findsRunsNow; the replays
// before it execute the records), and kept beside its records as packed
// arrays: each distinct (position, normal, texture coordinates) once, and
// the primitives as indices into them, each triangle of a strip or fan and
// each quad of a quad strip with its vertices in the order primitive
// assembly hands them on (every other triangle of a strip reversed).  A
// stretch followed at once by the Begin record of another of the same kind
// (triangles; quads; strips and fans; quad strips), as the strips of a
// sphere are, is replayed with it as one: the current normal and texture
// coordinates run on from the one to the next as they would, and the back
// end's rows are asked for once.  Nothing inside such a run can change
// the state the vertex pipeline reads (matrices, lights, materials, the
// current colour), so a replay transforms each
// distinct vertex once, keeps its record (clip codes, and the eye normal,
// lit colours and window coordinates that the triangle stages derive on
// demand) in a small cache, and hands the primitives to the clipper exactly
// as primitive assembly would, with the same records in the same order.
// A primitive that needs clipping gets fresh copies of its records, so the
// clipper's work on them is what it would be on new vertices; one that
// needs none goes to the render proc as the clipper would send it; a
// smooth triangle inside every plane has its set-up (sorting, area, facing,
// culling) done here with the state read once for the run and goes
// straight to the primitive's fused fill.
//
// A run that nothing of can reach a pixel is not drawn at all (its state
// left as its records leave it): one wholly beyond a clip plane (unseen),
// or one whose every pixel already holds a depth nearer than any fragment
// of it can have (hidden; the triangle fills keep a triangle's fragments'
// depths within its vertices', trifill::depthBounds).
//
// The run is replayed through the general records whenever the state at
// its glBegin is not the plain one this loop stands in for: tracing, the
// feedback and selection modes, another primitive already open, points,
// polygon modes other than fill, or a back end that completes vertices
// itself.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "dlist.h"
#include "listops.h"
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

struct __glListRuns {
    // A distinct vertex, as its record takes it: the position with w 1,
    // the normal with w 0, the texture coordinates with r 0 and q 1.
    struct Vertex {
        __glCoord position;
        __glCoord normal;
        __glTexCoord texture;
        GLboolean entryNormal;  // the normal current at the run's glBegin
        GLboolean entryTexture; // the texture coordinates current there
    };
    // A box and a ball holding some vertices' positions (object
    // coordinates), where they are all finite (bounded).
    struct Bounds {
        GLfloat low[3], high[3];
        GLboolean bounded;
        double centre[3], radius; // the ball, about the box's centre
        double big[3];            // the box's greatest magnitude along each axis
    };
    struct Run : Bounds {
        GLuint begin;                // offset of the Begin record in the list's bytes
        GLuint end;                  // offset just past the (last) End record
        GLenum mode;                 // its glBegin's mode; GL_NONE: not a run
        GLuint shape;                // how its primitives are drawn (kTriangles, kQuads, kQuadStrips)
        GLuint members;              // the runs after it replayed with it (each with an entry of its own)
        GLushort memberBegins;       // their glBegin's dirty-state bits
        GLuint firstVertex;          // its distinct vertices
        GLuint indexCount;           // its whole primitives' vertices
        GLuint firstStep, stepCount; // its entries in `schedule`
        GLuint madeCount;            // the vertices it makes
        GLint lastNormal;            // index in `normals` of its last normal, or -1
        GLint lastTexture;           // index in `textures` of its last coordinates, or -1
        GLboolean anyVertex;
        // Which vertices take the normal, which the texture coordinates,
        // current at glBegin: bit 0 some, bit 1 not all.
        GLuint entryNormals, entryTextures;
        // Its pieces in `pieces` (none where it is tested for being hidden
        // only as a whole).
        GLuint firstPiece, pieceCount;
        // Where it has pieces, the product of its box's two greatest sides
        // over kPiecedPixelsPerTriangle times its triangles (worthPieces).
        double pieceArea;
        // The replays to come before its triangles' depth words are looked
        // at again (Replay::looked), where the last look did not pay.
        // (And how many replays in a row before it stopped looking.)
        mutable GLubyte lookWait, lookStops;
    };
    // A piece of a run: some of its primitives, in order, with the bounds
    // of their vertices, tested on its own for being hidden.  Its
    // primitives are whole segments of a schedule of their own (the
    // run's, cut where each piece starts), beside the run's; a piece may
    // read records that pieces before it made: where one of those was not
    // replayed, it starts with its entry segment instead of its first,
    // which makes those records too.
    struct Piece : Bounds {
        GLuint firstStep, stepCount;  // its segments in `schedule`
        GLuint secondStep;            // where its second segment starts (its end where it has one)
        GLuint entryStep, entryCount; // its entry segment in `schedule`
        GLuint primitives;
        // The first piece (of its run's) that made records it reads made
        // before it; its own index where it reads none.
        GLuint reach;
        GLuint madeCount;  // the records its segments make
        GLuint entryExtra; // the records its entry segment makes more than its first
    };
    std::vector<Piece> pieces;
    std::vector<Run> runs; // in the order of the records
    std::vector<Vertex> vertices;
    // The replay's schedule (scheduleRun), read once in order: for each
    // segment of primitives the number of vertices it makes, each as the
    // cache record it is made in (its offset in bytes in the cache) and
    // the vertex (its offset in bytes from the run's firstVertex), then the
    // number of its primitives and the cache record of each of their
    // vertices.
    std::vector<GLuint> schedule;
    std::vector<GLfloat> normals;  // 3 per run's last normal
    std::vector<GLfloat> textures; // 2 per run's last texture coordinates
    bool complete = false;         // every Begin record has its entry
    // The next replays of the list as a top-level one that draw its runs
    // in its order, not nearest first: its last that kept them drew too
    // few at a time for the order to pay (deferral below).
    GLuint keepingPaused = 0;
};

namespace {

constexpr GLuint kOpBegin = __GL_OP_Begin, kOpEnd = __GL_OP_End;
constexpr GLuint kOpNormal3fv = __GL_OP_Normal3fv, kOpVertex3fv = __GL_OP_Vertex3fv;
constexpr GLuint kOpTexCoord2fv = __GL_OP_TexCoord2fv;

inline GLuint word(const GLubyte *p)
{
    GLuint w;
    std::memcpy(&w, p, 4);
    return w;
}

// A distinct vertex: the bits of its position, normal and texture
// coordinates (entry values have their own marks), so that only identical
// inputs share a record.
struct Key {
    GLuint bits[10];
    bool operator==(const Key &o) const { return std::memcmp(bits, o.bits, sizeof(bits)) == 0; }
};
struct KeyHash {
    size_t operator()(const Key &k) const
    {
        uint64_t h = 1469598103934665603ull;
        for (GLuint b : k.bits) {
            h = (h ^ b) * 1099511628211ull;
        }
        return size_t(h ^ (h >> 29));
    }
};

// The replay of a run keeps the records of the vertices it makes in a
// cache of kCacheSize records (VertexCache below), which it starts empty:
// vertex k in slot k & (kCacheSize - 1) while no other vertex has taken
// the slot, and a vertex whose slot another vertex of the same primitive
// holds in the spare record kCacheSize + j (j its place in the primitive).
// What the replay does at each vertex is worked out here once, from the
// primitives' vertex indices: its record, and whether it is made there.
// The primitives go in segments, each of whose vertices are made before
// its first primitive: a segment ends where a vertex would be made in a
// record that a primitive of the segment has read or that the segment has
// made (so that every primitive reads the records it would read with each
// vertex made at the primitive).
constexpr GLuint kCacheSize = 1024;

// A record of the cache, and what the replay noted of it when it made it:
// its clip codes, or kUndrawable where its window coordinates are ones the
// triangle set-up does not draw (NaN or beyond its range; its primitives
// take the render proc, which drops such triangles itself).  Zero for
// every vertex of a primitive: it is drawn without the clipper.
constexpr GLuint kUndrawable = 0x80000000u;

#if defined(__SSE2__)
// The trouble of a vertex inside every clip plane with the window
// coordinates `window` (rendertri::drawable on them): 0 or kUndrawable.
inline GLuint windowTrouble(__m128 window)
{
    static_assert(double(GLfloat(trifill::kMaxWindowCoord)) == trifill::kMaxWindowCoord, "a float bound");
    const __m128 magnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), window);
    const __m128 bound = _mm_set1_ps(GLfloat(trifill::kMaxWindowCoord));
    // Ordered comparisons: false for NaN.
    return (_mm_movemask_ps(_mm_cmple_ps(magnitude, bound)) & 3) == 3 ? 0u : kUndrawable;
}
#endif
struct CachedVertex {
    __glVertexRecord record;
    GLuint trouble;
};

// The run's pieces (pieceStarts: the index in `indices` of each one's first
// primitive, the first 0; none where it has no pieces) each start a
// segment; their entries in lr->pieces are made here (their bounds aside),
// their entry segments following the run's schedule.
void scheduleRun(__glListRuns *lr, __glListRuns::Run &run, const std::vector<GLuint> &indices, size_t per,
                 const std::vector<GLuint> &pieceStarts)
{
    std::vector<GLuint> holder(kCacheSize, ~0u);
    // The segment that last read, that last made, each record (1 the first).
    std::vector<GLuint> read(kCacheSize + 4, 0), written(kCacheSize + 4, 0);
    // The piece that last made each record, and the last that read it as
    // one made before it (~0u: none).
    std::vector<GLuint> madeBy(kCacheSize, 0), borrowed(kCacheSize, ~0u);
    // The records each piece reads as made before it, and what makes them
    // (as its segments' makes).
    std::vector<std::vector<GLuint>> lent(pieceStarts.size());
    GLuint segment = 1;
    std::vector<GLuint> makes, primitives; // the segment's
    std::vector<GLuint> &out = lr->schedule;
    run.firstStep = GLuint(out.size());
    run.madeCount = 0;
    run.firstPiece = GLuint(lr->pieces.size());
    run.pieceCount = GLuint(pieceStarts.size());
    const auto flush = [&] {
        out.push_back(GLuint(makes.size() / 2));
        out.insert(out.end(), makes.begin(), makes.end());
        out.push_back(GLuint(primitives.size() / per));
        out.insert(out.end(), primitives.begin(), primitives.end());
        makes.clear();
        primitives.clear();
        segment++;
    };
    size_t piece = 0; // the piece of the primitive at i, plus 1 (0: none)
    for (size_t i = 0; i < run.indexCount; i += per) {
        if (piece < pieceStarts.size() && i == size_t(pieceStarts[piece]) * per) {
            if (!primitives.empty()) {
                flush();
            }
            if (piece > 0) {
                __glListRuns::Piece &last = lr->pieces.back();
                last.stepCount = GLuint(out.size()) - last.firstStep;
            }
            __glListRuns::Piece next{};
            next.firstStep = GLuint(out.size());
            next.reach = GLuint(piece);
            lr->pieces.push_back(next);
            piece++;
        }
        GLuint slots[4], made[4], madeSlots[4];
        GLuint count = 0;
        for (size_t j = 0; j < per; j++) {
            const GLuint k = indices[i + j], slot = k & (kCacheSize - 1);
            slots[j] = slot;
            if (holder[slot] == k) {
                if (piece > 0 && madeBy[slot] != piece && borrowed[slot] != piece) {
                    __glListRuns::Piece &now = lr->pieces.back();
                    borrowed[slot] = GLuint(piece);
                    now.reach = std::min(now.reach, madeBy[slot] - 1);
                    lent[piece - 1].push_back(slot * GLuint(sizeof(CachedVertex)));
                    lent[piece - 1].push_back(k * GLuint(sizeof(__glListRuns::Vertex)));
                }
                continue;
            }
            bool taken = false;
            for (size_t m = 0; m < j; m++) {
                taken |= slots[m] == slot;
            }
            if (taken) {
                slots[j] = kCacheSize + GLuint(j);
            } else {
                holder[slot] = k;
            }
            madeSlots[count] = slots[j];
            made[count++] = k;
            if (slots[j] < kCacheSize) {
                madeBy[slots[j]] = GLuint(piece);
            }
        }
        bool conflict = false;
        for (GLuint m = 0; m < count; m++) {
            conflict |= read[madeSlots[m]] == segment || written[madeSlots[m]] == segment;
        }
        if (conflict) {
            flush();
        }
        for (GLuint m = 0; m < count; m++) {
            written[madeSlots[m]] = segment;
            makes.push_back(madeSlots[m] * GLuint(sizeof(CachedVertex)));
            makes.push_back(made[m] * GLuint(sizeof(__glListRuns::Vertex)));
        }
        for (size_t j = 0; j < per; j++) {
            read[slots[j]] = segment;
            primitives.push_back(slots[j] * GLuint(sizeof(CachedVertex)));
        }
        run.madeCount += count;
        if (piece > 0) {
            lr->pieces.back().madeCount += count;
            lr->pieces.back().primitives++;
        }
    }
    if (!primitives.empty()) {
        flush();
    }
    run.stepCount = GLuint(out.size() - run.firstStep);
    if (piece > 0) {
        __glListRuns::Piece &last = lr->pieces.back();
        last.stepCount = GLuint(out.size()) - last.firstStep;
    }
    // Each piece's entry segment: its first segment with the records it
    // reads as made before it made first (none of them is one the first
    // segment makes: a record it reads stays until it is read).
    for (size_t p = 0; p < pieceStarts.size(); p++) {
        __glListRuns::Piece &pc = lr->pieces[run.firstPiece + p];
        const GLuint first = pc.firstStep, madeFirst = out[first];
        const GLuint primitivesAt = first + 1 + 2 * madeFirst, primitivesFirst = out[primitivesAt];
        pc.secondStep = primitivesAt + 1 + GLuint(per) * primitivesFirst;
        pc.entryExtra = GLuint(lent[p].size() / 2);
        if (pc.entryExtra == 0) {
            // (Never taken: such a piece's reach is itself.)
            pc.entryStep = first;
            pc.entryCount = pc.secondStep - first;
            continue;
        }
        pc.entryStep = GLuint(out.size());
        out.push_back(madeFirst + pc.entryExtra);
        out.insert(out.end(), lent[p].begin(), lent[p].end());
        // (Copied by index: out may grow as it is read.)
        for (GLuint q = first + 1; q < pc.secondStep; q++) {
            out.push_back(out[q]);
        }
        pc.entryCount = GLuint(out.size()) - pc.entryStep;
    }
}

// How a run's primitives are drawn: as independent triangles (GL_TRIANGLES,
// and the triangles of strips and fans, three vertices each), as
// independent quads, or as the quads of a quad strip (four vertices each).
constexpr GLuint kTriangles = 3, kQuads = 4, kQuadStrips = 5;

// The kind of run a glBegin mode starts (runs of one kind are replayed
// together): 0 triangles, 1 quads, 2 strips and fans, 3 quad strips; -1
// for the modes that make no run.
int runKind(GLenum mode)
{
    switch (mode) {
    case GL_TRIANGLES: return 0;
    case GL_QUADS: return 1;
    case GL_TRIANGLE_STRIP:
    case GL_TRIANGLE_FAN: return 2;
    case GL_QUAD_STRIP: return 3;
    default: return -1;
    }
}

// The vertices of a primitive of `mode` that count vertices make: the
// leading ones that some whole primitive takes.
size_t usedVertices(GLenum mode, size_t count)
{
    switch (mode) {
    case GL_TRIANGLES: return count - count % 3;
    case GL_QUADS: return count - count % 4;
    case GL_QUAD_STRIP: return count >= 4 ? count - count % 2 : 0;
    default: return count >= 3 ? count : 0; // strips and fans
    }
}

// The vertices of the primitives of `mode` made of count vertices (a
// count usedVertices gives), as addPrimitives lists them: a vertex of a
// strip or fan once for each triangle it is in, and so on.
size_t usedIndices(GLenum mode, size_t count)
{
    switch (mode) {
    case GL_TRIANGLES:
    case GL_QUADS: return count;
    case GL_QUAD_STRIP: return count >= 4 ? 4 * ((count - 2) / 2) : 0;
    default: return count >= 3 ? 3 * (count - 2) : 0; // strips and fans
    }
}

// Appends the primitives of `mode` made of the vertices `calls` (in the
// order they came) to `indices`, each with its vertices where the replay
// reads them (slot j of a triangle is the vertex primitive assembly hands
// the clipper at place (j + 1) % 3, the last the provoking vertex).
template <class Out>
Out addPrimitives(GLenum mode, const GLuint *calls, size_t n, Out out)
{
    switch (mode) {
    case GL_TRIANGLE_STRIP:
        // Vertex i completes (i - 2, i - 1, i) where i is even, (i - 1, i -
        // 2, i) where it is odd.
        for (size_t i = 2; i < n; i++) {
            const bool even = i % 2 == 0;
            *out++ = calls[even ? i - 2 : i - 1];
            *out++ = calls[even ? i - 1 : i - 2];
            *out++ = calls[i];
        }
        break;
    case GL_TRIANGLE_FAN:
        for (size_t i = 2; i < n; i++) {
            *out++ = calls[0];
            *out++ = calls[i - 1];
            *out++ = calls[i];
        }
        break;
    case GL_QUAD_STRIP:
        // Quad k: vertices 2k .. 2k + 3.
        for (size_t i = 0; i + 4 <= n; i += 2) {
            out = std::copy(calls + i, calls + i + 4, out);
        }
        break;
    default: // independent triangles and quads, as they came
        out = std::copy(calls, calls + n, out);
        break;
    }
    return out;
}

void addPrimitives(GLenum mode, const std::vector<GLuint> &calls, std::vector<GLuint> &indices)
{
    addPrimitives(mode, calls.data(), calls.size(), std::back_inserter(indices));
}

// The bounds of vertices: v[at(i)] for i < count (bounded where there are
// some, all finite).
template <class At>
void bound(__glListRuns::Bounds &b, const __glListRuns::Vertex *v, size_t count, At at)
{
    b.bounded = GL_FALSE;
    if (count == 0) {
        return;
    }
    for (int k = 0; k < 3; k++) {
        b.low[k] = b.high[k] = (&v[at(0)].position.x)[k];
    }
    for (size_t i = 0; i < count; i++) {
        for (int k = 0; k < 3; k++) {
            const GLfloat c = (&v[at(i)].position.x)[k];
            if (!(c - c == 0.0f)) {
                return; // infinite or NaN
            }
            b.low[k] = c < b.low[k] ? c : b.low[k];
            b.high[k] = c > b.high[k] ? c : b.high[k];
        }
    }
    b.bounded = GL_TRUE;
    double far = 0.0;
    for (int k = 0; k < 3; k++) {
        b.centre[k] = (double(b.low[k]) + double(b.high[k])) * 0.5;
        b.big[k] = std::max(std::fabs(double(b.low[k])), std::fabs(double(b.high[k])));
    }
    for (size_t i = 0; i < count; i++) {
        double d = 0.0;
        for (int k = 0; k < 3; k++) {
            const double e = double((&v[at(i)].position.x)[k]) - b.centre[k];
            d += e * e;
        }
        far = std::max(far, d);
    }
    // (Rounded up well beyond the rounding of the sums and the root.)
    b.radius = std::sqrt(far) * (1.0 + 1e-9);
}

// A run is cut into pieces only where it has at most kPiecedRun primitives
// (more are a mesh, mostly in sight, that would pay for more tests than
// they are likely to save) and at least two pieces.  A piece has at least
// kPieceLeast primitives (where the run has them) and at most kPieceMost;
// it ends where a glBegin starts another primitive of the run, or inside
// one where that has more than kPieceMost, and it takes the next
// primitive's stretch (from its glBegin to the next) unless that would
// widen its box by more than a quarter (the sum of its sides): a sphere's
// strips of one octant, say, go together.
constexpr size_t kPiecedRun = 4096, kPieceLeast = 8, kPieceMost = 32;
// Pieces are tested only where the run covers about this many pixels per
// triangle or more (worthPieces): the triangles of a run smaller on the
// screen cost little more to draw, hidden, than the tests would.
constexpr double kPiecedPixelsPerTriangle = 0.25;

// The pieces of a run (the first primitive of each), from its primitives'
// vertex indices (per of them each) and the first primitive of each of
// its glBegin's stretches (`starts`); none where it is not cut.
std::vector<GLuint> choosePieces(const std::vector<GLuint> &indices, size_t per, const std::vector<GLuint> &starts,
                                 const __glListRuns::Vertex *v)
{
    std::vector<GLuint> pieces;
    const size_t total = indices.size() / per;
    if (total > kPiecedRun || total < 2 * kPieceLeast) {
        return pieces;
    }
    // The chunks: each stretch, cut into equal parts of at most kPieceMost.
    std::vector<GLuint> chunks;
    for (size_t s = 0; s < starts.size(); s++) {
        const size_t a = starts[s], b = s + 1 < starts.size() ? starts[s + 1] : total;
        if (a >= b) {
            continue;
        }
        const size_t parts = (b - a + kPieceMost - 1) / kPieceMost;
        for (size_t k = 0; k < parts; k++) {
            chunks.push_back(GLuint(a + (b - a) * k / parts));
        }
    }
    chunks.push_back(GLuint(total));
    const auto extent = [](const GLfloat *low, const GLfloat *high) {
        return (double(high[0]) - double(low[0])) + (double(high[1]) - double(low[1])) +
               (double(high[2]) - double(low[2]));
    };
    GLfloat low[3] = {0.0f, 0.0f, 0.0f}, high[3] = {0.0f, 0.0f, 0.0f};
    size_t count = 0;
    for (size_t c = 0; c + 1 < chunks.size(); c++) {
        const size_t a = chunks[c], b = chunks[c + 1];
        GLfloat cl[3], ch[3];
        for (int k = 0; k < 3; k++) {
            cl[k] = ch[k] = (&v[indices[a * per]].position.x)[k];
        }
        for (size_t i = a * per; i < b * per; i++) {
            for (int k = 0; k < 3; k++) {
                const GLfloat x = (&v[indices[i]].position.x)[k];
                cl[k] = std::min(cl[k], x);
                ch[k] = std::max(ch[k], x);
            }
        }
        GLfloat wl[3], wh[3];
        for (int k = 0; k < 3; k++) {
            wl[k] = std::min(low[k], cl[k]);
            wh[k] = std::max(high[k], ch[k]);
        }
        // (NaN extents never cut: such a run has no bounds to test.)
        if (count == 0 ||
            (count >= kPieceLeast && (count + (b - a) > kPieceMost || extent(wl, wh) > 1.25 * extent(low, high)))) {
            pieces.push_back(GLuint(a));
            count = 0;
            std::copy(cl, cl + 3, low);
            std::copy(ch, ch + 3, high);
        } else {
            std::copy(wl, wl + 3, low);
            std::copy(wh, wh + 3, high);
        }
        count += b - a;
    }
    if (pieces.size() < 2) {
        pieces.clear();
    }
    return pieces;
}

// A stretch of a run: a glBegin ... glEnd of its records.
struct Span {
    const GLubyte *begin; // its Begin record
    GLenum mode;
    size_t count; // its glVertex records
};

// The stretches of the run whose Begin record is at pc (of run kind
// `kind`): each a Begin record whose records up to the next End
// are only normals and vertices of three floats and texture coordinates of
// two; with it those of its kind whose Begin records follow its End at
// once.  Returns where the last one's End record ends (pc where there are
// none); their glVertex records in all, in `total`.
const GLubyte *findSpans(const GLubyte *pc, const GLubyte *end, int kind, std::vector<Span> &spans, size_t &total)
{
    spans.clear();
    total = 0;
    const GLubyte *p = pc, *after = pc;
    for (;;) {
        const GLubyte *q = p + 8;
        size_t count = 0;
        bool closed = false;
        while (q + 4 <= end) {
            const GLuint op = word(q);
            if ((op == kOpNormal3fv || op == kOpVertex3fv) && q + 16 <= end) {
                count += op == kOpVertex3fv;
                q += 16;
            } else if (op == kOpTexCoord2fv && q + 12 <= end) {
                q += 12;
            } else {
                closed = op == kOpEnd;
                break;
            }
        }
        // (The schedule holds the vertices' offsets in bytes in 32 bits.)
        if (!closed || count > 0xFFFFFFFFu / sizeof(__glListRuns::Vertex) - total) {
            break;
        }
        spans.push_back(Span{p, word(p + 4), count});
        total += count;
        after = q + 4;
        p = after;
        if (!(p + 8 <= end && word(p) == kOpBegin && runKind(word(p + 4)) == kind)) {
            break;
        }
    }
    return after;
}

// What a run's records make current as they are read, from its glBegin
// on: the normal and texture coordinates of the last glNormal and
// glTexCoord records (or, before any, those current at glBegin: `entry`,
// `entryTexture`), which each vertex takes; and which vertices made took
// those current at glBegin (bit 0: some, bit 1: not all).
struct RunReading {
    // (Zeros with w 0, and r 0 and q 1, while they are those current at
    // glBegin.)
    __glCoord normal{0.0f, 0.0f, 0.0f, 0.0f};
    __glTexCoord texture{0.0f, 0.0f, 0.0f, 1.0f};
    bool entry = true, entryTexture = true;
    GLuint entryNormals = 0, entryTextures = 0;

    // Takes the glNormal3fv or glTexCoord2fv record at q; false where it
    // is neither.
    bool take(const GLubyte *q)
    {
        if (word(q) == kOpNormal3fv) {
            takeNormal(q);
            return true;
        }
        if (word(q) == kOpTexCoord2fv) {
            std::memcpy(&texture, q + 4, 2 * sizeof(GLfloat));
            entryTexture = false;
            return true;
        }
        return false;
    }
    // The glNormal3fv record at q.
    void takeNormal(const GLubyte *q)
    {
        std::memcpy(&normal, q + 4, 3 * sizeof(GLfloat));
        entry = false;
    }
    // The vertex of the glVertex3fv record at q: its position with w 1,
    // the current normal with w 0 and texture coordinates with r 0 and q 1
    // (zeros where they are those current at glBegin, which its marks say).
    void vertex(const GLubyte *q, __glListRuns::Vertex &v) const
    {
        std::memcpy(&v.position, q + 4, 3 * sizeof(GLfloat));
        v.position.w = 1.0f;
        v.normal = normal;
        v.texture = texture;
        v.entryNormal = entry;
        v.entryTexture = entryTexture;
    }
    // Vertices made (ones that some primitive takes), from first to last
    // as they were read: those before the first record that sets a value
    // take the one current at glBegin, and none after it.
    void made(const __glListRuns::Vertex &first, const __glListRuns::Vertex &last)
    {
        entryNormals |= (first.entryNormal ? 1u : 2u) | (last.entryNormal ? 1u : 2u);
        entryTextures |= (first.entryTexture ? 1u : 2u) | (last.entryTexture ? 1u : 2u);
    }
    // What the run learns from its records: which vertices take the values
    // current at its glBegin, and the last ones it leaves current (in
    // lr->normals and lr->textures).
    void finish(__glListRuns *lr, __glListRuns::Run &run) const
    {
        run.entryNormals = entryNormals;
        run.entryTextures = entryTextures;
        if (!entry) {
            run.lastNormal = GLint(lr->normals.size() / 3);
            lr->normals.insert(lr->normals.end(), {normal.x, normal.y, normal.z});
        }
        if (!entryTexture) {
            run.lastTexture = GLint(lr->textures.size() / 2);
            lr->textures.insert(lr->textures.end(), {texture.s, texture.t});
        }
    }
};

// The dirty bit of a member's glBegin of mode `mode`.
inline GLushort memberBegin(GLenum mode)
{
    static_assert(__GL_DIRTY_BEGIN_TRIANGLES == 1u << GL_TRIANGLES &&
                      __GL_DIRTY_BEGIN_QUAD_STRIP == 1u << GL_QUAD_STRIP,
                  "glBegin's dirty bits in mode order");
    return GLushort(1u << mode);
}

// Reads the vertices of a run's stretches (`spans`), each as `place`
// gives its index from the run's firstVertex (appending it to the run's
// vertices, or finding one the run has already), and hands each stretch's
// mode and vertices' indices (in the order they came) to `stretch`; sets
// what the run learns from its records besides (its members' glBegin, and
// RunReading::finish's).  `calls` is room for a stretch's vertices'
// indices.
template <class Place, class Stretch>
void readSpans(__glListRuns *lr, __glListRuns::Run &run, const std::vector<Span> &spans, std::vector<GLuint> &calls,
               Place place, Stretch stretch)
{
    RunReading reading;
    for (const Span &span : spans) {
        if (&span != &spans[0]) {
            run.memberBegins |= memberBegin(span.mode);
        }
        const size_t used = usedVertices(span.mode, span.count);
        calls.clear();
        size_t n = 0;
        for (const GLubyte *q = span.begin + 8; word(q) != kOpEnd; q += word(q) == kOpTexCoord2fv ? 12 : 16) {
            if (reading.take(q) || n++ >= used) {
                continue; // (a vertex of an incomplete last primitive draws nothing)
            }
            __glListRuns::Vertex v{};
            reading.vertex(q, v);
            reading.made(v, v);
            calls.push_back(place(v));
        }
        stretch(span.mode, calls);
    }
    reading.finish(lr, run);
}

// The entry of the Begin record at pc: a run where findSpans finds its
// stretches; with it the runs of its stretches after the first, each with
// an entry of its own (a member).
void addRun(__glListRuns *lr, const GLubyte *base, const GLubyte *pc, const GLubyte *end)
{
    __glListRuns::Run run{};
    run.begin = GLuint(pc - base);
    run.mode = GL_NONE;
    run.lastNormal = -1;
    run.lastTexture = -1;
    const GLenum mode = pc + 8 <= end ? word(pc + 4) : GL_NONE;
    const int kind = runKind(mode);
    if (kind < 0) {
        lr->runs.push_back(run);
        return;
    }
    std::vector<Span> spans;
    size_t total = 0;
    run.end = GLuint(findSpans(pc, end, kind, spans, total) - base);
    if (spans.empty()) {
        lr->runs.push_back(run);
        return;
    }
    run.mode = mode;
    run.shape = kind == 1 ? kQuads : kind == 3 ? kQuadStrips : kTriangles;
    run.members = GLuint(spans.size() - 1);
    run.firstVertex = GLuint(lr->vertices.size());
    run.anyVertex = total > 0;
    const size_t per = run.shape == kTriangles ? 3 : 4;
    std::unordered_map<Key, GLuint, KeyHash> seen;
    seen.reserve(total);
    std::vector<GLuint> indices, calls; // relative to the run's firstVertex
    std::vector<GLuint> starts;         // each stretch's first primitive
    indices.reserve(total * (run.shape == kQuads ? 1 : 3));
    const auto place = [lr, &run, &seen](const __glListRuns::Vertex &v) {
        Key k{};
        std::memcpy(k.bits, &v.position, 12);
        std::memcpy(k.bits + 3, &v.normal, 12);
        std::memcpy(k.bits + 6, &v.texture, 8);
        k.bits[8] = v.entryNormal;
        k.bits[9] = v.entryTexture;
        auto [it, added] = seen.emplace(k, GLuint(lr->vertices.size()) - run.firstVertex);
        if (added) {
            lr->vertices.push_back(v);
        }
        return it->second;
    };
    readSpans(lr, run, spans, calls, place, [per, &indices, &starts](GLenum stretchMode, const std::vector<GLuint> &c) {
        starts.push_back(GLuint(indices.size() / per));
        addPrimitives(stretchMode, c, indices);
    });
    run.indexCount = GLuint(indices.size());
    const __glListRuns::Vertex *const vertices = lr->vertices.data() + run.firstVertex;
    bound(run, vertices, lr->vertices.size() - run.firstVertex, [](size_t i) { return i; });
    const std::vector<GLuint> pieces = choosePieces(indices, per, starts, vertices);
    scheduleRun(lr, run, indices, per, {});
    if (!pieces.empty()) {
        // The pieces' own schedule (the run's, cut where each piece
        // starts), beside the run's: a segment more costs its making a
        // little, paid only where the pieces are tested.
        __glListRuns::Run cut = run;
        scheduleRun(lr, cut, indices, per, pieces);
        run.firstPiece = cut.firstPiece;
        run.pieceCount = cut.pieceCount;
        double side[3];
        for (int k = 0; k < 3; k++) {
            side[k] = double(run.high[k]) - double(run.low[k]);
        }
        std::sort(side, side + 3);
        const double triangles = double(indices.size() / per) * (run.shape == kTriangles ? 1.0 : 2.0);
        run.pieceArea = side[1] * side[2] / (kPiecedPixelsPerTriangle * triangles);
    }
    for (size_t p = 0; p < pieces.size(); p++) {
        const size_t first = size_t(pieces[p]) * per;
        const size_t last = p + 1 < pieces.size() ? size_t(pieces[p + 1]) * per : indices.size();
        bound(lr->pieces[run.firstPiece + p], vertices, last - first,
              [&indices, first](size_t i) { return indices[first + i]; });
    }
    lr->runs.push_back(run);
    // The members' entries: replayed with the first, or through their
    // records where it is.
    for (size_t i = 1; i < spans.size(); i++) {
        __glListRuns::Run member{};
        member.begin = GLuint(spans[i].begin - base);
        member.mode = GL_NONE;
        member.lastNormal = -1;
        member.lastTexture = -1;
        lr->runs.push_back(member);
    }
}

// The records the replays of this thread have made (__glListRunRecordsMade).
thread_local uint64_t recordsMade = 0;
// The runs of this thread's replays drawn as nothing, unseen (__glListRunsUnseen).
thread_local uint64_t runsUnseen = 0;
// The runs of this thread's replays drawn as nothing, hidden (__glListRunsHidden).
thread_local uint64_t runsHidden = 0;
// The pieces of runs this thread's replays skipped, hidden (__glListRunPiecesHidden).
thread_local uint64_t piecesHidden = 0;
// The runs this thread's replays drew nearest first (deferral below), and
// the primitives of those runs drawn other than by the stamped fills
// (which should be none: what the stamps are for is then not kept).
thread_local uint64_t runsDeferred = 0;
thread_local uint64_t unstampedPrimitives = 0;
// Whether runs hidden behind what the depth buffer holds are skipped
// (__glSetListRunOcclusion).
std::atomic<bool> occlusion{true};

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

// What making a vertex reads of the state, taken once for the run (nothing
// inside a run changes it).
struct MakeState {
    vertexlit::Taken mvp; // the modelview-projection matrix, its columns in double
    vertexdone::WindowTransform window;
    __glValidateProc validate;
    GLuint validMask; // a new record's: the front colour where only window coordinates are derived
    GLuint planes;    // enabled user clip planes
    __glColor color;  // the current colour
    GLboolean edge;   // the current edge flag

    explicit MakeState(__glRenderContext *gc)
        : mvp(gc->transform.modelviewTop->mvp), window(gc->state.viewport), validate(gc->procs.validateVertex3),
          validMask(validate == __glValidateWindow ? GLuint(__GL_VX_FRONT_COLOR) : 0u),
          planes(gc->state.enables.clipPlanes), color(gc->state.current.currentColor),
          edge(gc->state.current.currentEdgeFlag)
    {
    }

    // Clip coordinates of object coordinates c (the matrix's xf3).
    void clip(__glCoord *res, const GLfloat *c) const { mvp.transform<3>(res, c); }

    // Whether the run's records are made the plain way (makeVertex's
    // Plain): the matrix's xf3 the picker's general one, no user clip
    // plane enabled.
    bool plain() const
    {
#if defined(__SSE2__)
        return mvp.kind == 1 && !planes;
#else
        return false;
#endif
    }
};

// What glVertex3f does to a new record, without handing it to primitive
// assembly: clip coordinates and codes, object coordinates, and the
// current colour with the vertex's own normal and texture coordinates.  A
// vertex inside every plane gets its window coordinates here (every
// primitive that uses it draws it with them); one outside gets them from
// the clipper, on a copy.  Notes in `trouble` its clip codes, or
// kUndrawable where its window coordinates are ones the triangle set-up
// does not draw.  Plain (ms.plain()): the same with the transform written
// out for the general matrix, and the clip coordinates kept in a register
// for the codes and the window coordinates.
template <bool Plain>
[[gnu::always_inline]] inline void makeVertex(__glRenderContext *gc, const MakeState &ms, CachedVertex *cv,
                                              const __glCoord &position, const __glCoord &normal,
                                              const __glTexCoord &texture)
{
    __glVertexRecord *v = &cv->record;
#if defined(__SSE2__)
    if (Plain) {
        // xform::apply<3, false> with the columns taken for the run.
        __m128d lo, hi;
        xform::sums<3>(&position.x, ms.mvp.columns, lo, hi);
        const __m128 clip = xform::pack(lo, hi);
        _mm_storeu_ps(&v->clipCoord.x, clip);
        const GLuint codes = vertexdone::insideFrustum(clip) ? 0u : vertexdone::frustumCodes(v->clipCoord);
        v->objectCoord = position;
        v->validate = ms.validate;
        v->validMask = ms.validMask;
        v->clipCodes = codes;
        v->frontColor = ms.color;
        v->normal = normal;
        v->texture = texture;
        v->color = &v->frontColor;
        v->edgeFlag = ms.edge;
        if (codes) {
            cv->trouble = codes;
            return;
        }
        // (The general matrix is one whose w is seldom 1.)
        cv->trouble = windowTrouble(ms.window.apply<true>(v, clip));
        return;
    }
#endif
    ms.clip(&v->clipCoord, &position.x);
    GLuint codes = vertexdone::frustumCodes(v->clipCoord);
    v->objectCoord = position;
    v->validate = ms.validate;
    v->validMask = ms.validMask;
    if (ms.planes) {
        v->validate(gc, v, __GL_VX_EYE);
        codes |= vertexdone::userClipCodes(gc, v, ms.planes);
    }
    v->clipCodes = codes;
    v->frontColor = ms.color;
    v->normal = normal;
    v->texture = texture;
    v->color = &v->frontColor;
    v->edgeFlag = ms.edge;
    if (codes) {
        cv->trouble = codes;
        return;
    }
#if defined(__SSE2__)
    cv->trouble = windowTrouble(ms.window.apply(v));
#else
    ms.window.apply(v);
    cv->trouble = rendertri::drawable(v) ? 0u : kUndrawable;
#endif
}

#if defined(__x86_64__)
// What makeVertexWide reads of the state (MakeState's), taken once for a
// segment: the modelview-projection matrix's columns, and the viewport's
// scales and centres of x, y and z (then 0), as four doubles each; what a
// new record takes as it is.  (Read from the run's MakeState field by
// field, with no copy of the whole of it: the records' stores are known not
// to reach these.)
struct WideMake {
    widevec::Doubles4 column[4];
    widevec::Doubles4 scale, center;
    __glValidateProc validate;
    GLuint validMask;
    __glColor color;
    GLboolean edge;

    [[gnu::always_inline]] explicit WideMake(const MakeState &ms)
        : validate(ms.validate), validMask(ms.validMask), color(ms.color), edge(ms.edge)
    {
        for (int k = 0; k < 4; k++) {
            column[k] = widevec::load(reinterpret_cast<const double *>(&ms.mvp.columns.c[k]));
        }
        // (x and y from the pairs the transform keeps, z and 0 after them.)
        typedef double Doubles2 __attribute__((vector_size(16)));
        const vertexdone::WindowTransform &w = ms.window;
        scale = __builtin_shufflevector(Doubles2(w.xyScale), Doubles2{w.zScale, 0.0}, 0, 1, 2, 3);
        center = __builtin_shufflevector(Doubles2(w.xyCenter), Doubles2{w.zCenter, 0.0}, 0, 1, 2, 3);
    }
};

// makeVertex<true> in the code for AVX2 (inlined into Wide's makeSegment
// only): the four sums of the clip coordinates in one register (the same
// products and sums in the same order: x times column 0 plus y times
// column 1, plus z times column 2, plus column 3), and the window
// coordinates' x, y and z side by side (each clip coordinate in double
// times its scale, times the float 1 / w, plus its centre, rounded to
// float, as WindowTransform's projective steps form them), with 1 / w as
// the fourth.  The same values stored.
[[gnu::always_inline]] inline void makeVertexWide(const WideMake &wm, CachedVertex *cv, const __glCoord &position,
                                                  const __glCoord &normal, const __glTexCoord &texture)
{
    using widevec::Doubles4;
    __glVertexRecord *v = &cv->record;
    const Doubles4 p = widevec::widenFrom(&position.x);
    Doubles4 e = widevec::lane<0>(p) * wm.column[0] + widevec::lane<1>(p) * wm.column[1];
    e = e + widevec::lane<2>(p) * wm.column[2];
    e = e + wm.column[3];
    const __m128 clip = widevec::narrow(e);
    _mm_storeu_ps(&v->clipCoord.x, clip);
    v->objectCoord = position;
    v->validate = wm.validate;
    v->frontColor = wm.color;
    v->normal = normal;
    v->texture = texture;
    v->color = &v->frontColor;
    v->edgeFlag = wm.edge;
    // vertexdone::insideFrustum, with w's own comparison taken too: |w| up
    // to w where |x|, |y| and |z| are (w is then at least 0), so all four
    // hold just where the first three do.
    const __m128 magnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), clip);
    const __m128 within = _mm_cmple_ps(magnitude, _mm_shuffle_ps(clip, clip, _MM_SHUFFLE(3, 3, 3, 3)));
    if (_mm_movemask_ps(within) != 15) [[unlikely]] {
        const GLuint codes = vertexdone::frustumCodes(v->clipCoord);
        v->validMask = wm.validMask;
        v->clipCodes = codes;
        if (codes) {
            cv->trouble = codes;
            return;
        }
        // (NaN coordinates: inside every plane, as frustumCodes has it.)
    }
    v->clipCodes = 0;
    v->validMask = wm.validMask | __GL_VX_WINDOW;
    // 1 / w, or 0 where w is 0 (of either sign): the quotient cleared
    // there, with no branch.
    const __m128 cw = _mm_shuffle_ps(clip, clip, _MM_SHUFFLE(3, 3, 3, 3));
    const __m128 quotient = _mm_div_ss(_mm_set_ss(1.0f), cw);
    const GLfloat iw = _mm_cvtss_f32(_mm_andnot_ps(_mm_cmpeq_ss(cw, _mm_setzero_ps()), quotient));
    const Doubles4 t = widevec::widen(clip) * wm.scale * widevec::broadcast(double(iw)) + wm.center;
    const __m128 window = __m128(
        __builtin_shufflevector(widevec::Floats4(widevec::narrow(t)), widevec::Floats4(_mm_set1_ps(iw)), 0, 1, 2, 7));
    _mm_storeu_ps(&v->windowCoord.x, window);
    // windowTrouble with no branch: x and y's comparisons' bits (ordered:
    // false for NaN) less 3 are 0 where both hold, else below 0 (the sign
    // bit kUndrawable's).
    const __m128 bounded =
        _mm_cmple_ps(_mm_andnot_ps(_mm_set1_ps(-0.0f), window), _mm_set1_ps(GLfloat(trifill::kMaxWindowCoord)));
    cv->trouble = (GLuint(_mm_movemask_ps(bounded) & 3) - 3u) & kUndrawable;
}
#endif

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
    // What the look at a triangle's depth words reads (unreached), taken
    // where the run's triangles are looked at (lookFirst): the depth
    // buffer's words (null where they are not), the words between its rows,
    // the window bias, the clip box, and 1 for GL_LESS (0 for GL_LEQUAL).
    mutable const GLuint *depthWords;
    mutable ptrdiff_t depthStride;
    // (Each as the 64 bits the look's sums and comparisons take.)
    mutable int64_t xOffset, yOffset;
    mutable int64_t boxX0, boxY0, boxX1, boxY1;
    mutable double depthPass;
    mutable GLint lookCredit; // looked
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
        depthWords = nullptr;
        lookCredit = kLookStart;
    }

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
    [[gnu::always_inline]] bool looked(const __glVertexRecord *P, const __glVertexRecord *Q, const __glVertexRecord *R,
                                       const __glShade &sh) const
    {
        if (lookCredit <= 0) {
            return false;
        }
        const int found = unreached<WideCode>(P, Q, R, sh);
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
    bool lookFirst(GLubyte &wait, bool kept) const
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

    // The columns and scanlines a triangle's fill may store to, at
    // most this many of each (trifill::fill's fill rule: the scanlines
    // whose centres it finds in [yP, yR), and in each the pixels whose
    // centres lie between its edges as their fixed x walks them).
    static constexpr int64_t kLookSpan = 4;
    // How far the fixed x of an edge the fill walks may stray beyond the x
    // range of its ends, in pixels, where the edge is no flatter than
    // kGentle columns a scanline and the triangle has at most kLookSpan
    // scanlines and columns.  Why (s the edge's dx/dy, u its fixed x over
    // 65536 on a scanline k rows below its first; the fill draws pixel p
    // where u of the left edge < p + 1 <= u of the right edge):
    // - the scanlines' centres it walks lie within 2^-17 of the edge's y
    //   range (the fixed y is rounded to nearest), where its x strays at
    //   most |s| 2^-17 < 2^-8 beyond its ends';
    // - the float edge vectors, dx/dy and the first scanline's dy are each
    //   rounded once (s within 2^-22 of the exact quotient): less than
    //   1.3 * 2^-22 (|dx| + |s| 2^-16) along the edge, under 2^-17;
    // - the fixed start (the sum in double, the product exact, truncated)
    //   and step (rounded down): u - 1/2 against the edge's x under
    //   (1.51 + 0.51 k) 2^-16, under 2^-14;
    // together under 0.0041.  (An edge from one scanline to the same is
    // not walked at all.)
    static constexpr double kXMargin = 1.0 / 128.0;
    static constexpr float kGentle = 512.0f;
    // How far below its vertices' least depth a fragment may lie: the fill
    // keeps a triangle's fragments within trifill::kDepthSlack of its
    // vertices' depths (trifill::depthBounds, tame), twice that here.
    static constexpr double kLookSlack = 2.0 * trifill::kDepthSlack;

    // Whether the triangle P, Q, R (sorted by window y, drawable, its edge
    // vectors from R in sh) surely stores nothing: kNoPixel where its fill
    // reaches no pixel in the clip box, kHidden where every depth word it
    // may reach (in the columns and scanlines above) is nearer than any
    // fragment of it can be, so that the depth test passes none; kReached
    // where a word is not, and where the triangle is larger than the look
    // takes, or its edges flatter, or its depths not finite.
    // (WideCode: inlined into the code for AVX2, where the floors of the
    // window coordinates, far inside int64_t's range, are each one rounding:
    // trifill::floorInt64's values.)
    static constexpr int kReached = 0, kHidden = 1, kNoPixel = 2;
    template <bool WideCode>
    [[gnu::always_inline]] static int64_t floorOf(double v)
    {
        return WideCode ? int64_t(std::floor(v)) : trifill::floorInt64(v);
    }
    template <bool WideCode>
    [[gnu::always_inline]] int unreached(const __glVertexRecord *P, const __glVertexRecord *Q,
                                         const __glVertexRecord *R, const __glShade &sh) const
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
        const GLfloat yP = P->windowCoord.y, yQ = Q->windowCoord.y;
        const GLfloat xP = P->windowCoord.x;
        {
            const int64_t x = floorOf<WideCode>(double(xP)), y = floorOf<WideCode>(double(yP));
            if (x >= boxX0 && x < boxX1 && y >= boxY0 && y < boxY1 &&
                depthWords[(y - yOffset) * depthStride + (x - xOffset)] >= t) {
                return kReached;
            }
        }
        const int64_t iyP = trifill::firstScanline(yP), iyR = trifill::firstScanline(R->windowCoord.y);
        if (iyR - iyP > kLookSpan) {
            return kReached;
        }
        const GLfloat xQ = Q->windowCoord.x, xR = R->windowCoord.x;
        const GLfloat loPQ = xQ < xP ? xQ : xP, hiPQ = xQ > xP ? xQ : xP;
        const GLfloat lo = xR < loPQ ? xR : loPQ, hi = xR > hiPQ ? xR : hiPQ;
        // The pixels p with p + 1/2 in (lo - kXMargin, hi + kXMargin] (the
        // sums exact in double).
        const int64_t c0 = floorOf<WideCode>(double(lo) - (0.5 + kXMargin)) + 1;
        const int64_t c1 = floorOf<WideCode>(double(hi) - (0.5 - kXMargin)) + 1;
        if (c1 - c0 > kLookSpan) {
            return kReached;
        }
        const auto gentle = [](GLfloat dx, GLfloat dy) { return std::fabs(dx) <= kGentle * std::fabs(dy); };
        const GLfloat dxPQ = xP - xQ, dyPQ = yP - yQ;
        if (!gentle(sh.dxAC, sh.dyAC) || !(gentle(dxPQ, dyPQ) || dyPQ == 0.0f) ||
            !(gentle(sh.dxBC, sh.dyBC) || sh.dyBC == 0.0f)) {
            return kReached;
        }
        const int64_t x0 = std::max(c0, boxX0), x1 = std::min(c1, boxX1);
        const int64_t y0 = std::max(iyP, boxY0), y1 = std::min(iyR, boxY1);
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

    // The triangle a, b, c of a primitive that needs no clipping and has
    // window coordinates the set-up draws.  The clipper (procs.clipTriangle
    // is __glClipTriangle) would hand it to the render proc as it is: done
    // here without the calls.
    template <bool Smooth, bool Look, bool WideCode>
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
    template <bool Look, bool WideCode>
    [[gnu::always_inline]] void smoothInside(__glVertexRecord *a, __glVertexRecord *b, __glVertexRecord *c) const
    {
        __glVertexRecord *P, *Q, *R;
        const bool odd = rendertri::sortByY(a, b, c, &P, &Q, &R);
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
        // vertices up to date itself, where there is one.
        if (const __glFillTriangleProc fill = directFills[screenCCW]) {
            if (Look && looked<WideCode>(P, Q, R, sh)) {
                return;
            }
            if ((bits & 0x7FFFFFFFu) < kLazyArea) {
                if (const __glFillTriangleProc lazy = directLazy[screenCCW]) {
                    lazy(gc, P, Q, R, &sh);
                    return;
                }
            }
            validateAll(P, Q, R);
            fill(gc, P, Q, R, &sh);
            return;
        }
        // A back face with its fill known by its winding.
        if (const __glFillTriangleProc lazy = directBack[screenCCW]) {
            if (Look && looked<WideCode>(P, Q, R, sh)) {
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
        if (Look && looked<WideCode>(P, Q, R, sh)) {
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
        directFills[cwFront] = directLazy[cwFront] = nullptr;
        directFills[!cwFront] = fused[1] && !(culledFaces & 2u) ? fills[1].kept : nullptr;
        directLazy[!cwFront] = directFills[!cwFront] ? state.lazy(directFills[!cwFront]) : nullptr;
        directBack[!cwFront] = nullptr;
        directBack[cwFront] = fused[0] && !(culledFaces & 1u) ? state.lazy(fills[0].kept) : nullptr;
        if (trifill::stamps.stamp) [[unlikely]] {
            // A run drawn out of the list's order: its fills' stamped
            // counterparts.
            for (int w = 0; w < 2; w++) {
                for (__glFillTriangleProc *f : {&directFills[w], &directLazy[w], &directBack[w]}) {
                    if (*f) {
                        *f = trifill::stampedKeptFill(*f);
                    }
                }
            }
        }
    }

    template <GLuint Shape>
    void troubled(char *base, const GLuint *slot, GLuint trouble) const;
};

// The vertices of a primitive of a shape.
constexpr GLuint verticesOf(GLuint shape)
{
    return shape == kTriangles ? 3 : 4;
}

// The record at a schedule's offset.
inline CachedVertex *recordAt(char *base, GLuint offset)
{
    return reinterpret_cast<CachedVertex *>(base + offset);
}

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

// The primitive whose vertices' cache records are at the offsets slot[0 ..
// Per - 1]: what primitive assembly and the clipper would do with it.
// Its provoking vertex, which no stage of a smooth triangle drawn here
// reads, is set where it is flat (a smooth run's last primitive gets it
// from replayPrimitives).
template <GLuint Shape, bool Smooth, bool Look, bool WideCode>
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

// The primitives of a run of a shape (kTriangles, kQuads, kQuadStrips),
// drawn smooth or flat, from the run's schedule s .. end: for each
// segment, the vertices it makes (as Make says, Code's makeSegment), then
// its primitives.
template <class Code, GLuint Shape, bool Smooth, int Make, bool Look>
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
        for (s++; s != last; s += Per) {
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
        return ::makeSegment<Make>(rp, base, s);
    }
    template <GLuint Shape, bool Smooth, int Make, bool Look>
    static void replayPrimitives(const Replay &rp, const GLuint *s, const GLuint *end)
    {
        ::replayPrimitives<Baseline, Shape, Smooth, Make, Look>(rp, s, end);
    }
};

#if defined(__x86_64__)
struct Wide {
    static constexpr bool kWide = true;
    template <int Make>
    [[__GL_WIDE_CODE, gnu::noinline]] static const GLuint *makeSegment(const Replay &rp, char *base, const GLuint *s)
    {
        if constexpr (Make == kGeneral) {
            return ::makeSegment<Make>(rp, base, s);
        } else {
            return makeSegmentWide<Make>(rp, base, s);
        }
    }
    template <GLuint Shape, bool Smooth, int Make, bool Look>
    [[__GL_WIDE_CODE]] static void replayPrimitives(const Replay &rp, const GLuint *s, const GLuint *end)
    {
        ::replayPrimitives<Wide, Shape, Smooth, Make, Look>(rp, s, end);
    }
};
#else
using Wide = Baseline; // the one code for both settings
#endif

// Code's replay of each kind of run: [shape][smooth][how its records are
// made][whether its triangles' depth words are looked at]
// (Replay::looked; flat triangles are not).
using Primitives = void (*)(const Replay &, const GLuint *, const GLuint *);
template <class Code, GLuint Shape>
constexpr Primitives kShapePrimitives[2][3][2] = {
    {{Code::template replayPrimitives<Shape, false, kGeneral, false>,
      Code::template replayPrimitives<Shape, false, kGeneral, false>},
     {Code::template replayPrimitives<Shape, false, kVertexTextures, false>,
      Code::template replayPrimitives<Shape, false, kVertexTextures, false>},
     {Code::template replayPrimitives<Shape, false, kEntryTextures, false>,
      Code::template replayPrimitives<Shape, false, kEntryTextures, false>}},
    {{Code::template replayPrimitives<Shape, true, kGeneral, false>,
      Code::template replayPrimitives<Shape, true, kGeneral, true>},
     {Code::template replayPrimitives<Shape, true, kVertexTextures, false>,
      Code::template replayPrimitives<Shape, true, kVertexTextures, true>},
     {Code::template replayPrimitives<Shape, true, kEntryTextures, false>,
      Code::template replayPrimitives<Shape, true, kEntryTextures, true>}}};
template <class Code>
constexpr const Primitives (*kPrimitives[3])[3][2] = {
    kShapePrimitives<Code, kTriangles>, kShapePrimitives<Code, kQuads>, kShapePrimitives<Code, kQuadStrips>};

// Two doubles side by side (plain vector arithmetic: each lane's value is
// that of the same scalar step), and the mask of a comparison of two.
typedef double Pair __attribute__((vector_size(16)));
typedef long long PairMask __attribute__((vector_size(16)));

[[gnu::always_inline]] inline Pair magnitude(Pair v)
{
    return Pair(PairMask(v) & ~PairMask(Pair{-0.0, -0.0}));
}

// Each lane's std::min(a, b), std::max(a, b): b where b < a (a < b), else a.
[[gnu::always_inline]] inline Pair lesser(Pair a, Pair b)
{
#if defined(__SSE2__)
    return Pair(_mm_min_pd(__m128d(b), __m128d(a))); // (b < a ? b : a)
#else
    const PairMask m = b < a;
    return Pair((PairMask(b) & m) | (PairMask(a) & ~m));
#endif
}

[[gnu::always_inline]] inline Pair greater(Pair a, Pair b)
{
#if defined(__SSE2__)
    return Pair(_mm_max_pd(__m128d(b), __m128d(a))); // (b > a ? b : a)
#else
    const PairMask m = a < b;
    return Pair((PairMask(b) & m) | (PairMask(a) & ~m));
#endif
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

// The clip coordinates x, y, z, w of the point c under the
// modelview-projection matrix m, in double, in the code for the baseline
// or (Wide) for AVX2 (the four rows' sums side by side there): the same
// products and sums in the same order.
template <bool Wide>
[[gnu::always_inline]] inline void clipOfPoint(const GLfloat *m, const double c[3], double q[4])
{
#if defined(__x86_64__)
    if (Wide) {
        *reinterpret_cast<widevec::UnalignedDoubles4 *>(q) =
            ((widevec::widenFrom(m) * widevec::broadcast(c[0]) + widevec::widenFrom(m + 4) * widevec::broadcast(c[1])) +
             widevec::widenFrom(m + 8) * widevec::broadcast(c[2])) +
            widevec::widenFrom(m + 12);
        return;
    }
#endif
    for (int r = 0; r < 4; r++) {
        q[r] = ((double(m[r]) * c[0] + double(m[4 + r]) * c[1]) + double(m[8 + r]) * c[2]) + double(m[12 + r]);
    }
}

[[gnu::always_inline]] inline void boxClip(const GLfloat *m, const __glListRuns::Bounds &run, BoxClip &bc)
{
    const Pair big0 = {run.big[0], run.big[0]}, big1 = {run.big[1], run.big[1]}, big2 = {run.big[2], run.big[2]};
    for (int h = 0; h < 2; h++) {
        const int r = 2 * h;
        const Pair c0 = {double(m[r]), double(m[r + 1])}, c1 = {double(m[4 + r]), double(m[5 + r])},
                   c2 = {double(m[8 + r]), double(m[9 + r])}, c3 = {double(m[12 + r]), double(m[13 + r])};
        Pair a = magnitude(c3);
        a = a + magnitude(c0) * big0;
        a = a + magnitude(c1) * big1;
        a = a + magnitude(c2) * big2;
        a = a * 1e-5;
        bc.reach[r] = a[0];
        bc.reach[r + 1] = a[1];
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
// boxClip in the code for AVX2 (inlined there only): each corner's four
// clip coordinates in one register, and the four rows' reaches likewise
// (the same products and sums in the same order).
[[gnu::always_inline]] inline void boxClipWide(const GLfloat *m, const __glListRuns::Bounds &run, BoxClip &bc)
{
    using widevec::Doubles4;
    typedef long long Longs4 __attribute__((vector_size(32)));
    typedef widevec::UnalignedDoubles4 Stored;
    const Doubles4 c0 = widevec::widenFrom(m), c1 = widevec::widenFrom(m + 4), c2 = widevec::widenFrom(m + 8),
                   c3 = widevec::widenFrom(m + 12);
    const Longs4 bits = Longs4{} + 0x7FFFFFFFFFFFFFFFLL; // all but the sign
    Doubles4 a = Doubles4(Longs4(c3) & bits);
    a = a + Doubles4(Longs4(c0) & bits) * widevec::broadcast(run.big[0]);
    a = a + Doubles4(Longs4(c1) & bits) * widevec::broadcast(run.big[1]);
    a = a + Doubles4(Longs4(c2) & bits) * widevec::broadcast(run.big[2]);
    *reinterpret_cast<Stored *>(bc.reach) = a * 1e-5;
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

// boxClip in the code for the baseline or (Wide) for AVX2.
template <bool Wide>
[[gnu::always_inline]] inline void boxClipIn(const GLfloat *m, const __glListRuns::Bounds &run, BoxClip &bc)
{
#if defined(__x86_64__)
    if (Wide) {
        boxClipWide(m, run, bc);
        return;
    }
#endif
    boxClip(m, run, bc);
}

// Whether nothing of a run with a box can reach a pixel: where the
// modelview-projection matrix puts every corner of its box (bc) beyond one
// clip plane, so that every vertex of the run is beyond it too and the
// clipper drops every primitive (the margin stands far above what
// rounding the vertices' transform to single precision can bring one back
// inside).  (What the depth buffer already hides is found by runFate.)
[[gnu::always_inline]] inline bool unseen(const __glListRuns::Run &run, const BoxClip &bc)
{
    if (!run.bounded) {
        return false;
    }
    const double *reach = bc.reach;
    GLuint outside = 0x3F; // the planes every corner is beyond so far
    for (int c = 0; c < 8 && outside; c++) {
        const double q[4] = {bc.q[c][0][0], bc.q[c][0][1], bc.q[c][1][0], bc.q[c][1][1]};
        GLuint beyond = 0;
        for (int k = 0; k < 3; k++) {
            const double e = reach[k] + reach[3];
            beyond |= (q[k] - q[3] > e ? 1u : 0u) << (2 * k);
            beyond |= (-q[k] - q[3] > e ? 2u : 0u) << (2 * k);
        }
        outside &= beyond;
    }
    return outside != 0;
}

// The pixels of each row of a rectangle of the depth buffer that a run
// may reach: the whole row, or, where the run's ball is known to project
// as a ball does through a perspective projection, the pixels whose
// centres lie where the rays through them pass within the ball's radius
// of its centre (in eye coordinates).
struct RowSpans {
    GLint w;              // the rectangle's width
    bool round;           // the ball's rows (else the whole rows)
    double cx, cy, cz, k; // the ball's centre, its squared distance less its squared radius
    double a;             // the quadratic's first coefficient: cy^2 + cz^2 - radius^2
    double v0, dv;        // the ray's y / -z at the rectangle's first row's centres, and its step
    double ux, uc;        // pixel x = u * ux + uc (u the ray's x / -z), from the rectangle's left

    // The pixels x0 .. x1 - 1 (from the rectangle's left) of row y of the
    // rectangle: false where there are none.
    [[gnu::always_inline]] bool span(GLint y, GLint &x0, GLint &x1) const
    {
        if (!round) {
            x0 = 0;
            x1 = w;
            return true;
        }
        const double v = v0 + double(y) * dv, g = cy * v - cz;
        const double b = -2.0 * cx * g, c = k * (v * v + 1.0) - g * g;
        const double d = b * b - 4.0 * a * c;
        if (!(d >= 0.0)) {
            return false;
        }
        const double root = std::sqrt(d), u0 = (-b - root) / (2.0 * a), u1 = (-b + root) / (2.0 * a);
        double p0 = u0 * ux + uc, p1 = u1 * ux + uc;
        if (p0 > p1) {
            std::swap(p0, p1);
        }
        // The pixels whose centres (x + 0.5) lie in p0 .. p1.
        const double first = std::max(std::ceil(p0 - 0.5), 0.0), last = std::min(std::floor(p1 - 0.5) + 1.0, double(w));
        if (!(first < last)) {
            return false;
        }
        x0 = GLint(first);
        x1 = GLint(last);
        return true;
    }
};

// The rows of a rectangle of height h from `rows` (rows `stride` words
// apart) from the middle out: row (h - 1) / 2, then the one above it, the
// one below it, and so on, each once; next gives each row's y and first
// word in turn, and false after the last.  (A run in front of what is drawn
// is most likely seen in the middle rows: the nearest part of a round
// thing.)  A plain stepper, so that the loops of both code forms test
// their rows inline.
class MiddleOut {
public:
    [[gnu::always_inline]] MiddleOut(const GLuint *rows, ptrdiff_t stride, GLint h)
        : up(rows + ptrdiff_t((h - 1) / 2) * stride), down(up), stride(stride), yUp((h - 1) / 2), yDown(yUp), left(h),
          k(0)
    {
    }
    [[gnu::always_inline]] bool next(GLint &y, const GLuint *&row)
    {
        if (left <= 0) {
            return false;
        }
        left--;
        if (k++ == 0) {
            y = yUp;
            row = up;
        } else if (k % 2 == 0) {
            up += stride;
            y = ++yUp;
            row = up;
        } else {
            down -= stride;
            y = --yDown;
            row = down;
        }
        return true;
    }

private:
    const GLuint *up, *down;
    ptrdiff_t stride;
    GLint yUp, yDown, left, k;
};

// Whether every word of the depth buffer over the spans of a rectangle of
// height h from `rows` (rows `stride` words apart) is below t, the rows
// read from the middle out, the reading stopped at the first word that is
// not.
bool depthsBelow(const GLuint *rows, ptrdiff_t stride, const RowSpans &spans, GLint h, GLuint t)
{
    GLint y, x0, x1;
    const GLuint *row;
    for (MiddleOut m(rows, stride, h); m.next(y, row);) {
        if (!spans.span(y, x0, x1)) {
            continue;
        }
        GLuint reached = 0;
        for (GLint x = x0; x < x1; x++) {
            reached |= GLuint(row[x] >= t);
        }
        if (reached) {
            return false;
        }
    }
    return true;
}

#if defined(__x86_64__)
// Whether any of the w words of a row from `row` is at least `limit`'s,
// eight words at a time (a word is at least t where the greater of the two
// is the word), the last ones read with the mask `last` of the lanes
// below w & 7 (masked lanes read as 0, below any t the test is made with).
[[__GL_WIDE_CODE, gnu::always_inline]] inline bool rowReached(const GLuint *row, GLint w, __m256i limit, __m256i last)
{
    const GLint whole = w & ~7;
    __m256i reached = _mm256_setzero_si256();
    for (GLint x = 0; x < whole; x += 8) {
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(row + x));
        reached = _mm256_or_si256(reached, _mm256_cmpeq_epi32(_mm256_max_epu32(d, limit), d));
    }
    if (whole < w) {
        const __m256i d = _mm256_maskload_epi32(reinterpret_cast<const int *>(row + whole), last);
        reached = _mm256_or_si256(reached, _mm256_cmpeq_epi32(_mm256_max_epu32(d, limit), d));
    }
    return !_mm256_testz_si256(reached, reached);
}

// The mask of the lanes below w & 7.
[[__GL_WIDE_CODE, gnu::always_inline]] inline __m256i lastLanes(GLint w)
{
    static constexpr int32_t kLanes[16] = {-1, -1, -1, -1, -1, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0};
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(kLanes + 8 - (w & 7)));
}

// depthsBelow, a row's words by rowReached.
[[__GL_WIDE_CODE]] bool depthsBelowWide(const GLuint *rows, ptrdiff_t stride, const RowSpans &spans, GLint h, GLuint t)
{
    const __m256i limit = _mm256_set1_epi32(int(t));
    GLint y, x0, x1;
    const GLuint *row;
    MiddleOut m(rows, stride, h);
    if (!spans.round) {
        const __m256i last = lastLanes(spans.w);
        while (m.next(y, row)) {
            if (rowReached(row, spans.w, limit, last)) {
                return false;
            }
        }
        return true;
    }
    while (m.next(y, row)) {
        if (spans.span(y, x0, x1) && rowReached(row + x0, x1 - x0, limit, lastLanes(x1 - x0))) {
            return false;
        }
    }
    return true;
}
#endif

// Sets `spans` to the ball's rows where the modelview matrix keeps
// lengths in proportion (a turn, a move and a uniform scale) and the
// projection is a perspective one (glFrustum's form), the ball lies in
// front of the eye, and a rectangle's rows are few enough to be worth it;
// leaves the whole rows otherwise.  `margin` (pixels) is how far rounding
// may move a vertex in the window: the ball is widened so that its rays
// take that in (a ball's outline seen from the eye widens by at least the
// angle its radius grows by over its distance, and a ray's y / -z and
// x / -z move by at least the angle it turns by).
void roundSpans(const __glRenderContext *gc, const GLfloat *m, const __glListRuns::Bounds &run, double left,
                double bottom, double margin, RowSpans &spans)
{
    const GLfloat *p = gc->transform.projectionTop->matrix.matrix;
    // glFrustum's form: x' = p0 x + p8 z, y' = p5 y + p9 z, w' = -z.
    if (p[1] != 0.0f || p[2] != 0.0f || p[3] != 0.0f || p[4] != 0.0f || p[6] != 0.0f || p[7] != 0.0f ||
        p[11] != -1.0f || p[12] != 0.0f || p[13] != 0.0f || p[15] != 0.0f || m[3] != 0.0f || m[7] != 0.0f ||
        m[11] != 0.0f || m[15] != 1.0f) {
        return;
    }
    // The columns' lengths alike and the columns square to each other,
    // to a millionth.
    double len[3], dot[3];
    for (int c = 0; c < 3; c++) {
        len[c] = 0.0;
        for (int r = 0; r < 3; r++) {
            len[c] += double(m[4 * c + r]) * double(m[4 * c + r]);
        }
    }
    for (int c = 0; c < 3; c++) {
        const int e = (c + 1) % 3;
        dot[c] = 0.0;
        for (int r = 0; r < 3; r++) {
            dot[c] += double(m[4 * c + r]) * double(m[4 * e + r]);
        }
    }
    const double big = std::max({len[0], len[1], len[2]}), small = std::min({len[0], len[1], len[2]});
    if (!(small > 0.0) || big - small > 1e-6 * big || std::fabs(dot[0]) > 1e-6 * big ||
        std::fabs(dot[1]) > 1e-6 * big || std::fabs(dot[2]) > 1e-6 * big) {
        return;
    }
    double c[3];
    for (int r = 0; r < 3; r++) {
        c[r] = double(m[r]) * run.centre[0] + double(m[4 + r]) * run.centre[1] + double(m[8 + r]) * run.centre[2] +
               double(m[12 + r]);
    }
    const __glViewport &vp = gc->state.viewport;
    const double gainX = std::fabs(double(p[0]) * double(vp.xScale)),
                 gainY = std::fabs(double(p[5]) * double(vp.yScale));
    const double distance = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    const double radius = run.radius * std::sqrt(big) * (1.0 + 1e-5) + margin * distance / std::min(gainX, gainY);
    if (!(c[2] + radius < 0.0) || !(gainX > 0.0) || !(gainY > 0.0)) {
        return;
    }
    spans.round = true;
    spans.cx = c[0];
    spans.cy = c[1];
    spans.cz = c[2];
    spans.k = distance * distance - radius * radius;
    spans.a = c[1] * c[1] + c[2] * c[2] - radius * radius;
    // Row y's centres: window y = bottom + y + 0.5; y / -z = (yn + p9) / p5.
    const double yn0 = (bottom + 0.5 - double(vp.yCenter)) / double(vp.yScale);
    spans.v0 = (yn0 + double(p[9])) / double(p[5]);
    spans.dv = 1.0 / (double(vp.yScale) * double(p[5]));
    // Window x = ((u p0 - p8) xScale + xCenter), less the rectangle's left.
    spans.ux = double(p[0]) * double(vp.xScale);
    spans.uc = -double(p[8]) * double(vp.xScale) + double(vp.xCenter) - left;
}

// The pixels a hidden run's box is read over may be at most this many per
// triangle (and kHiddenArea more): a run spread over much of the view
// (a mesh) would pay more for the reading than it is likely to save.
constexpr double kHiddenAreaPerTriangle = 16.0, kHiddenArea = 256.0;
// How far below its box's nearest corner a run's fragments may lie, in
// depth words, besides the rounding of the vertices' transform (at most a
// few hundred words; the margin below stands far above it): the fill
// limits a fragment to its triangle's vertices' depths widened by
// trifill::kDepthSlack, and the depths a span steps to from its first
// pixel stray from the plane's by a little more.
constexpr double kHiddenSlack = trifill::kDepthSlack + 1048576.0;

// The window rectangle a run's box (bc) may cover, each corner's window
// coordinates widened by what rounding may move a vertex's, and the least
// window depth of its corners less its margin; false where a corner is not
// inside every clip plane by the margin.
struct BoxWindow {
    double x0, x1, y0, y1, zLow;
    double moved; // the widest a corner's x or y was widened
};

// What the tests of a run and of its pieces read of the viewport and the
// clip box (in double, as they take them) and of the depth buffer, taken
// once for the run: nothing its drawing does changes them.
struct WindowLook {
    double xScale, yScale, zScale, xCenter, yCenter, zCenter;
    double boxX0, boxY0, boxX1, boxY1;
    const GLuint *words; // the depth buffer's
    ptrdiff_t stride, xOffset, yOffset;

    void take(const __glRenderContext *gc)
    {
        const __glViewport &vp = gc->state.viewport;
        xScale = double(vp.xScale);
        yScale = double(vp.yScale);
        zScale = double(vp.zScale);
        xCenter = double(vp.xCenter);
        yCenter = double(vp.yCenter);
        zCenter = double(vp.zCenter);
        const __glClipBox &box = gc->clipBox;
        boxX0 = double(box.x0);
        boxY0 = double(box.y0);
        boxX1 = double(box.x1);
        boxY1 = double(box.y1);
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

bool boxWindow(const BoxClip &bc, const WindowLook &vp, BoxWindow &bw)
{
    // Each corner's window x and y side by side, and their margins, as the
    // scalar steps form them; the rectangle's low and high corners kept
    // as std::min and std::max keep them (a NaN never taken).
    const double *reach = bc.reach;
    const Pair reachXY = {reach[0], reach[1]}, reachW = {reach[3], reach[3]};
    const Pair scaleXY = {vp.xScale, vp.yScale}, centreXY = {vp.xCenter, vp.yCenter};
    const Pair gainXY = magnitude(scaleXY);
    const double zScale = vp.zScale, zCenter = vp.zCenter, zGain = std::fabs(zScale);
    Pair low = {HUGE_VAL, HUGE_VAL}, high = {-HUGE_VAL, -HUGE_VAL};
    double zLow = HUGE_VAL, moved = 0.0;
    for (int c = 0; c < 8; c++) {
        const Pair qXY = bc.q[c][0];
        const double qz = bc.q[c][1][0], qw = bc.q[c][1][1];
        // Inside every clip plane, by the margin (NaN fails).
        const PairMask insideXY = (magnitude(qXY) + reachXY) + reachW < Pair{qw, qw};
        if (!((insideXY[0] & insideXY[1]) && std::fabs(qz) + reach[2] + reach[3] < qw)) {
            return false;
        }
        // The window coordinates, each widened by what rounding may move a
        // vertex's (the margin of the coordinate over w's, and a 64th of a
        // pixel for the window transform in single precision and the fixed
        // point of the edges).
        const double iw = 1.0 / qw;
        const Pair sXY = qXY * iw;
        const Pair xy = sXY * scaleXY + centreXY;
        const Pair dXY = (reachXY + magnitude(sXY) * reachW) * iw * gainXY + 1.0 / 64.0;
        low = lesser(low, xy - dXY);
        high = greater(high, xy + dXY);
        const double sz = qz * iw;
        const double z = sz * zScale + zCenter;
        zLow = std::min(zLow, z - (reach[2] + std::fabs(sz) * reach[3]) * iw * zGain);
        moved = std::max({moved, dXY[0], dXY[1]});
    }
    bw.x0 = low[0];
    bw.y0 = low[1];
    bw.x1 = high[0];
    bw.y1 = high[1];
    bw.zLow = zLow;
    bw.moved = moved;
    return true;
}

#if defined(__x86_64__)
// boxWindow, four corners at a time (the same steps on each corner's
// coordinates; the least and greatest of the values that are not NaN, as
// std::min and std::max keep them, whatever their order: which of two
// zeros is kept changes nothing made from them).
[[__GL_WIDE_CODE]] bool boxWindowWide(const BoxClip &bc, const WindowLook &vp, BoxWindow &bw)
{
    const double *reach = bc.reach;
    const __m256d sign = _mm256_set1_pd(-0.0);
    const __m256d r0 = _mm256_set1_pd(reach[0]), r1 = _mm256_set1_pd(reach[1]), r2 = _mm256_set1_pd(reach[2]),
                  r3 = _mm256_set1_pd(reach[3]);
    const __m256d xScale = _mm256_set1_pd(vp.xScale), yScale = _mm256_set1_pd(vp.yScale),
                  zScale = _mm256_set1_pd(vp.zScale);
    const __m256d xCenter = _mm256_set1_pd(vp.xCenter), yCenter = _mm256_set1_pd(vp.yCenter),
                  zCenter = _mm256_set1_pd(vp.zCenter);
    const __m256d xGain = _mm256_andnot_pd(sign, xScale), yGain = _mm256_andnot_pd(sign, yScale),
                  zGain = _mm256_andnot_pd(sign, zScale);
    const __m256d one = _mm256_set1_pd(1.0), edge = _mm256_set1_pd(1.0 / 64.0);
    __m256d x0 = _mm256_set1_pd(HUGE_VAL), x1 = _mm256_set1_pd(-HUGE_VAL), y0 = x0, y1 = x1, zLow = x0,
            moved = _mm256_setzero_pd();
    for (int h = 0; h < 2; h++) {
        // Corners 4h .. 4h + 3, each coordinate in a register.
        const double *q = reinterpret_cast<const double *>(&bc.q[4 * h][0]);
        const __m256d a = _mm256_loadu_pd(q), b = _mm256_loadu_pd(q + 4), c = _mm256_loadu_pd(q + 8),
                      d = _mm256_loadu_pd(q + 12);
        const __m256d t0 = _mm256_unpacklo_pd(a, b), t1 = _mm256_unpackhi_pd(a, b);
        const __m256d t2 = _mm256_unpacklo_pd(c, d), t3 = _mm256_unpackhi_pd(c, d);
        const __m256d X = _mm256_permute2f128_pd(t0, t2, 0x20), Y = _mm256_permute2f128_pd(t1, t3, 0x20);
        const __m256d Z = _mm256_permute2f128_pd(t0, t2, 0x31), W = _mm256_permute2f128_pd(t1, t3, 0x31);
        // Inside every clip plane, by the margin (NaN fails).
        const __m256d inX =
            _mm256_cmp_pd(_mm256_add_pd(_mm256_add_pd(_mm256_andnot_pd(sign, X), r0), r3), W, _CMP_LT_OQ);
        const __m256d inY =
            _mm256_cmp_pd(_mm256_add_pd(_mm256_add_pd(_mm256_andnot_pd(sign, Y), r1), r3), W, _CMP_LT_OQ);
        const __m256d inZ =
            _mm256_cmp_pd(_mm256_add_pd(_mm256_add_pd(_mm256_andnot_pd(sign, Z), r2), r3), W, _CMP_LT_OQ);
        if (_mm256_movemask_pd(_mm256_and_pd(_mm256_and_pd(inX, inY), inZ)) != 0xF) {
            return false;
        }
        const __m256d iw = _mm256_div_pd(one, W);
        const __m256d sx = _mm256_mul_pd(X, iw), sy = _mm256_mul_pd(Y, iw), sz = _mm256_mul_pd(Z, iw);
        const __m256d dx = _mm256_add_pd(
            _mm256_mul_pd(_mm256_mul_pd(_mm256_add_pd(r0, _mm256_mul_pd(_mm256_andnot_pd(sign, sx), r3)), iw), xGain),
            edge);
        const __m256d dy = _mm256_add_pd(
            _mm256_mul_pd(_mm256_mul_pd(_mm256_add_pd(r1, _mm256_mul_pd(_mm256_andnot_pd(sign, sy), r3)), iw), yGain),
            edge);
        const __m256d dz =
            _mm256_mul_pd(_mm256_mul_pd(_mm256_add_pd(r2, _mm256_mul_pd(_mm256_andnot_pd(sign, sz), r3)), iw), zGain);
        const __m256d x = _mm256_add_pd(_mm256_mul_pd(sx, xScale), xCenter);
        const __m256d y = _mm256_add_pd(_mm256_mul_pd(sy, yScale), yCenter);
        const __m256d z = _mm256_add_pd(_mm256_mul_pd(sz, zScale), zCenter);
        // (min(v, m) is v < m ? v : m; max(v, m) is v > m ? v : m.)
        x0 = _mm256_min_pd(_mm256_sub_pd(x, dx), x0);
        x1 = _mm256_max_pd(_mm256_add_pd(x, dx), x1);
        y0 = _mm256_min_pd(_mm256_sub_pd(y, dy), y0);
        y1 = _mm256_max_pd(_mm256_add_pd(y, dy), y1);
        zLow = _mm256_min_pd(_mm256_sub_pd(z, dz), zLow);
        moved = _mm256_max_pd(dx, moved);
        moved = _mm256_max_pd(dy, moved);
    }
    alignas(32) double v[6][4];
    _mm256_store_pd(v[0], x0);
    _mm256_store_pd(v[1], x1);
    _mm256_store_pd(v[2], y0);
    _mm256_store_pd(v[3], y1);
    _mm256_store_pd(v[4], zLow);
    _mm256_store_pd(v[5], moved);
    bw.x0 = std::min({v[0][0], v[0][1], v[0][2], v[0][3]});
    bw.x1 = std::max({v[1][0], v[1][1], v[1][2], v[1][3]});
    bw.y0 = std::min({v[2][0], v[2][1], v[2][2], v[2][3]});
    bw.y1 = std::max({v[3][0], v[3][1], v[3][2], v[3][3]});
    bw.zLow = std::min({v[4][0], v[4][1], v[4][2], v[4][3]});
    bw.moved = std::max({v[5][0], v[5][1], v[5][2], v[5][3]});
    return true;
}
#endif

// Whether the depth word under the window position of clip coordinates
// q (x, y, z, w) is not nearer than its depth: where it is a point of some
// bounds (not nearer than the bounds' nearest corner), what the bounds
// hold may be seen there.
[[gnu::always_inline]] inline bool seenAtCentre(const WindowLook &wl, const double q[4])
{
    if (!(q[3] > 0.0)) {
        return true;
    }
    const double iw = 1.0 / q[3];
    const double x = std::floor(q[0] * iw * wl.xScale + wl.xCenter);
    const double y = std::floor(q[1] * iw * wl.yScale + wl.yCenter);
    const double z = q[2] * iw * wl.zScale + wl.zCenter;
    return x >= wl.boxX0 && x < wl.boxX1 && y >= wl.boxY0 && y < wl.boxY1 && double(wl.word(x, y)) >= z;
}

// Whether nothing within some bounds (with the clip coordinates of its
// box, bc) can pass the depth test `func` (hidingTest's): where the box
// lies inside every clip plane, its window rectangle (the pixels whose
// centres it may cover) inside the clip box, and every depth word over
// that rectangle is nearer than the nearest depth a fragment of the
// primitives within can have: the least window depth of the box's corners
// (a depth of the box, with every point of it in front of the eye, is
// least at a corner) less the margins.  Every fragment of those
// primitives (`triangles` of them) would then fail the depth test.  (The
// callers look first at the word under the box's centre: seenAtCentre, the
// cheaper for what is in sight.)  For a whole run (`whole`, the modelview
// matrix it is drawn with) only the pixels its ball may cover are read
// (roundSpans); a piece's ball is hardly smaller than its rectangle, whose
// rows are read whole.  Wide: in the code for AVX2 (the corners and the
// words through boxWindowWide and depthsBelowWide).
template <bool Wide>
[[gnu::always_inline]] inline bool hiddenBehind(const __glRenderContext *gc, const WindowLook &wl, GLenum func,
                                                const __glListRuns::Bounds &b, double triangles, const BoxClip &bc,
                                                const GLfloat *whole)
{
    const ptrdiff_t stride = wl.stride;
    BoxWindow bw;
#if defined(__x86_64__)
    const bool inside = Wide ? boxWindowWide(bc, wl, bw) : boxWindow(bc, wl, bw);
#else
    const bool inside = boxWindow(bc, wl, bw);
#endif
    if (!inside) {
        return false;
    }
    const double x0 = bw.x0, x1 = bw.x1, y0 = bw.y0, y1 = bw.y1;
    double zLow = bw.zLow;
    const double moved = bw.moved;
    zLow -= kHiddenSlack;
    // The scanlines whose centres lie in the rectangle: the only ones a
    // fragment can be on, the margin taking in how far the fill's scanlines
    // stray from its vertices' y (2^-17); where there are none, what is
    // within is drawn (it draws nothing).  The columns as they were read:
    // from the one below those whose centres lie in it.
    const double left = std::floor(x0 - 0.5), right = std::floor(x1 - 0.5) + 1.0;
    const double bottom = std::ceil(y0 - 0.5), top = std::floor(y1 - 0.5) + 1.0;
    if (!(left >= wl.boxX0 && right <= wl.boxX1 && bottom >= wl.boxY0 && top <= wl.boxY1 && left < right &&
          bottom < top) ||
        !(zLow >= 1.0) || (right - left) * (top - bottom) > kHiddenAreaPerTriangle * triangles + kHiddenArea) {
        return false;
    }
    // LESS passes no fragment at z >= zLow where every word is at most
    // floor(zLow); LEQUAL none where every word is below it.
    const double bound = std::floor(zLow) + (func == GL_LESS ? 1.0 : 0.0);
    const GLuint t = bound >= 4294967295.0 ? 0xFFFFFFFFu : GLuint(bound);
    const GLint w = GLint(right - left), h = GLint(top - bottom);
    const GLuint *row = wl.words + (ptrdiff_t(bottom) - wl.yOffset) * stride + (ptrdiff_t(left) - wl.xOffset);
    // A look at the rectangle's middle word first (a word it may cover).
    if (row[ptrdiff_t(h / 2) * stride + w / 2] >= t) {
        return false;
    }
    RowSpans spans{};
    spans.w = w;
    if (w > 4 && h > 4 && whole) {
        roundSpans(gc, whole, b, left, bottom, moved, spans);
    }
#if defined(__x86_64__)
    if (Wide) {
        return depthsBelowWide(row, stride, spans, h, t);
    }
#endif
    return depthsBelow(row, stride, spans, h, t);
}

// The triangles a run's primitives draw, or some of them.
inline double trianglesOf(const __glListRuns::Run &run, double primitives)
{
    return run.shape == kTriangles ? primitives : 2.0 * primitives;
}

// How far from the centre of some bounds (in their ball's radii on the
// screen) the words around it are looked at (seenAround).
constexpr double kLookAround = 0.5;

// The greater of the x and y rows' gains of the modelview-projection matrix
// m in the viewport, in pixels per unit of w.
[[gnu::always_inline]] inline double windowGain(const __glRenderContext *gc, const GLfloat *m)
{
    const __glViewport &vp = gc->state.viewport;
    return std::max(std::fabs(double(vp.xScale)) * std::sqrt(double(m[0]) * double(m[0]) + double(m[4]) * double(m[4]) +
                                                             double(m[8]) * double(m[8])),
                    std::fabs(double(vp.yScale)) * std::sqrt(double(m[1]) * double(m[1]) + double(m[5]) * double(m[5]) +
                                                             double(m[9]) * double(m[9])));
}

// Whether some bounds with the clip coordinates q of their centre (in front
// of the eye) are most likely seen: where a word under the centre (from
// `first` 0) or at four points around it, kLookAround of their ball's
// radius away along the diagonals (`gain`, windowGain's), holds a depth
// not nearer than the centre's.  (Where such a point lies in the window
// rectangle of the bounds' box, as it mostly does, hiddenBehind would find
// them not hidden; where it does not, what is hidden is drawn.)
[[gnu::always_inline]] inline bool seenAround(const WindowLook &wl, const double q[4], double radius, double gain,
                                              int first)
{
    const double iw = 1.0 / q[3];
    const double x = q[0] * iw * wl.xScale + wl.xCenter;
    const double y = q[1] * iw * wl.yScale + wl.yCenter;
    const double z = q[2] * iw * wl.zScale + wl.zCenter;
    const double d = kLookAround * radius * gain * iw;
    static constexpr double kAround[5][2] = {{0.0, 0.0}, {-1.0, -1.0}, {1.0, 1.0}, {-1.0, 1.0}, {1.0, -1.0}};
    for (int i = first; i < 5; i++) {
        const double px = std::floor(x + kAround[i][0] * d), py = std::floor(y + kAround[i][1] * d);
        if (px >= wl.boxX0 && px < wl.boxX1 && py >= wl.boxY0 && py < wl.boxY1 && double(wl.word(px, py)) >= z) {
            return true;
        }
    }
    return false;
}

// Whether nothing of a piece of a run can pass the depth test `func`
// (hiddenBehind), under the modelview-projection matrix m (whose
// windowGain is `gain`): seenAround looks first, before its box's corners
// are transformed.
template <bool Wide>
[[gnu::always_inline]] inline bool pieceHidden(const __glRenderContext *gc, const WindowLook &wl, GLenum func,
                                               const __glListRuns::Run &run, const __glListRuns::Piece &pc,
                                               const GLfloat *m, double gain)
{
    if (!pc.bounded) {
        return false;
    }
    double q[4];
    clipOfPoint<Wide>(m, pc.centre, q);
    if (!(q[3] > 0.0) || seenAround(wl, q, pc.radius, gain, 0)) {
        return false;
    }
    BoxClip bc;
    boxClipIn<Wide>(m, pc, bc);
    return hiddenBehind<Wide>(gc, wl, func, pc, trianglesOf(run, double(pc.primitives)), bc, nullptr);
}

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

// What the tests of a whole run before its replay find (runFate, below).
enum RunFate { kDrawn, kUnseen, kHiddenRun };

// What the replay of a run found unseen or hidden (`fate`) does besides
// drawing nothing: the state its records would leave; the run counted.
GLuint skipRun(__glRenderContext *gc, const __glListRuns &lr, const __glListRuns::Run &run, RunFate fate)
{
    (fate == kUnseen ? runsUnseen : runsHidden)++;
    if (run.memberBegins) {
        __GL_MARK_DIRTY(gc, __GL_DIRTY_PRIMITIVE, run.memberBegins);
    }
    if (run.indexCount > 0) {
        gc->stippleBit = 0;
        gc->stippleRepeat = 0;
    }
    return endRun(gc, lr, run);
}

// What the tests of a whole run with a box (runFate) found that its
// drawing reads again: the clip w of its centre (clipOfPoint's), the
// depth test hidingTest gives and, where that is not GL_NONE, what the
// tests read of the window (none of which changes within the run).
struct RunLook {
    double w;
    GLenum func;
    WindowLook window;
};

// Whether a run with pieces (under the modelview-projection matrix m and
// the viewport) looks large enough on the screen for them to be tested: the
// pixels it covers taken as the product of its box's two greatest sides (a
// thin thing, a cylinder, covers little more than its length times its
// width) times the square of the greater of the x and y rows' gains over
// the depth w of its centre (an estimate only: what is tested for being
// hidden is exact anyway).
[[gnu::always_inline]] inline bool worthPieces(const __glRenderContext *gc, const __glListRuns::Run &run,
                                               const GLfloat *m, double w)
{
    const __glViewport &vp = gc->state.viewport;
    // (Squares of the gains, and of the scale.)
    const auto gain = [m](int r) {
        return double(m[r]) * double(m[r]) + double(m[4 + r]) * double(m[4 + r]) + double(m[8 + r]) * double(m[8 + r]);
    };
    const double xs = double(vp.xScale), ys = double(vp.yScale);
    return !(w > 0.0 && w * w > run.radius * run.radius * gain(3)) || // near the eye (or beyond it): large
           run.pieceArea * std::max(xs * xs * gain(0), ys * ys * gain(1)) >= w * w;
}

// Draws a run's primitives by Code's `draw` (with their records made
// within it): all of them, or, where the run has pieces, the state lets
// what is hidden be skipped (`look`, runFate's) and the run looks large
// enough on the screen (worthPieces), those of its pieces that are not
// hidden.  A piece after one skipped that reads records the skipped one
// (or one before it) made starts with its entry segment.  Consecutive
// pieces are drawn in one call.
void drawPieces(const __glRenderContext *gc, const __glListRuns &lr, const __glListRuns::Run &run, const Replay &rp,
                Primitives draw, const RunLook &look);
#if defined(__x86_64__)
void drawPiecesWide(const __glRenderContext *gc, const __glListRuns &lr, const __glListRuns::Run &run, const Replay &rp,
                    Primitives draw, const RunLook &look);
#endif

void drawRun(const __glRenderContext *gc, const __glListRuns &lr, const __glListRuns::Run &run, const Replay &rp,
             Primitives draw, const RunLook &look)
{
    const GLuint *const schedule = lr.schedule.data();
    const GLfloat *m = gc->transform.modelviewTop->mvp.matrix;
    if (!run.pieceCount || !run.bounded || look.func == GL_NONE || !worthPieces(gc, run, m, look.w)) {
        recordsMade += run.madeCount;
        draw(rp, schedule + run.firstStep, schedule + run.firstStep + run.stepCount);
        return;
    }
#if defined(__x86_64__)
    if (__glWideStores) {
        drawPiecesWide(gc, lr, run, rp, draw, look);
        return;
    }
#endif
    drawPieces(gc, lr, run, rp, draw, look);
}

// drawRun's pieces, under the depth test look.func (hidingTest's), their
// tests in the code for the baseline or (Wide) for AVX2.
template <bool Wide>
[[gnu::always_inline]] inline void drawPiecesIn(const __glRenderContext *gc, const __glListRuns &lr,
                                                const __glListRuns::Run &run, const Replay &rp, Primitives draw,
                                                const RunLook &look)
{
    const GLenum func = look.func;
    const WindowLook wl = look.window;
    const GLuint *const schedule = lr.schedule.data();
    const GLfloat *m = gc->transform.modelviewTop->mvp.matrix;
    const __glListRuns::Piece *const pieces = lr.pieces.data() + run.firstPiece;
    const double gain = windowGain(gc, m);
    // The last piece skipped, plus 1 (0: none); the steps to draw at the next.
    GLuint skipped = 0;
    const GLuint *from = nullptr, *to = nullptr;
    uint64_t made = 0;
    for (GLuint p = 0; p < run.pieceCount; p++) {
        const __glListRuns::Piece &pc = pieces[p];
        if (pieceHidden<Wide>(gc, wl, func, run, pc, m, gain)) {
            piecesHidden++;
            skipped = p + 1;
            if (from != to) {
                draw(rp, from, to);
            }
            from = to = nullptr;
            continue;
        }
        made += pc.madeCount;
        if (pc.reach >= skipped) {
            // Every record it reads as made before it was made.
            if (!from) {
                from = schedule + pc.firstStep;
            }
            to = schedule + pc.firstStep + pc.stepCount;
            continue;
        }
        if (from != to) {
            draw(rp, from, to);
        }
        draw(rp, schedule + pc.entryStep, schedule + pc.entryStep + pc.entryCount);
        made += pc.entryExtra;
        from = schedule + pc.secondStep;
        to = schedule + pc.firstStep + pc.stepCount;
    }
    if (from != to) {
        draw(rp, from, to);
    }
    recordsMade += made;
}

[[gnu::noinline]] void drawPieces(const __glRenderContext *gc, const __glListRuns &lr, const __glListRuns::Run &run,
                                  const Replay &rp, Primitives draw, const RunLook &look)
{
    drawPiecesIn<false>(gc, lr, run, rp, draw, look);
}

#if defined(__x86_64__)
[[__GL_WIDE_CODE, gnu::noinline]] void drawPiecesWide(const __glRenderContext *gc, const __glListRuns &lr,
                                                      const __glListRuns::Run &run, const Replay &rp, Primitives draw,
                                                      const RunLook &look)
{
    drawPiecesIn<true>(gc, lr, run, rp, draw, look);
}
#endif

// Whether the clip coordinates q of the centre of a run's box lie inside
// every clip plane (x, y and z within w; NaN fails): then `unseen` finds
// the run seen, with no need of its box's corners.  For a plane whose
// rows of the matrix are finite, the centre is a point of the box, so
// were every corner beyond the plane by unseen's margin (1e-5 of the
// magnitudes of the rows' terms over the box), the centre would be
// beyond it by that margin less what rounding the corners' and the
// centre's sums can move them (a few units in the last place of those
// magnitudes), far above 0; where they are not finite, the margin is
// infinite or NaN and no corner is found beyond it.
[[gnu::always_inline]] inline bool centreInside(const double q[4])
{
    return std::fabs(q[0]) <= q[3] && std::fabs(q[1]) <= q[3] && std::fabs(q[2]) <= q[3];
}

// What the tests of a whole run before its replay find: kDrawn, or
// kUnseen (unseen) or kHiddenRun (nothing of it can pass the depth test,
// hiddenBehind), in the code for the baseline or (Wide) for AVX2; for a
// run with a box, what its drawing reads again in `look`.  The centre is
// looked at first: a run whose centre is in sight needs its box's corners
// only where the word under the centre does not show it seen
// (seenAtCentre), seenAround then looking before hiddenBehind.
template <bool Wide>
[[gnu::always_inline]] inline RunFate runFateIn(const __glRenderContext *gc, const __glTransform &mv,
                                                const __glListRuns::Run &run, RunLook &look)
{
    if (!run.bounded) {
        return kDrawn;
    }
    const GLfloat *m = mv.mvp.matrix;
    double q[4];
    clipOfPoint<Wide>(m, run.centre, q);
    look.w = q[3];
    BoxClip bc;
    const bool inside = centreInside(q);
    if (!inside) {
        boxClipIn<Wide>(m, run, bc);
        if (unseen(run, bc)) {
            return kUnseen;
        }
    }
    look.func = hidingTest(gc);
    if (look.func == GL_NONE) {
        return kDrawn;
    }
    look.window.take(gc);
    if (seenAtCentre(look.window, q)) {
        return kDrawn;
    }
    if (inside) {
        boxClipIn<Wide>(m, run, bc);
    }
    return !seenAround(look.window, q, run.radius, windowGain(gc, m), 1) &&
                   hiddenBehind<Wide>(gc, look.window, look.func, run,
                                      trianglesOf(run, double(run.indexCount) / double(verticesOf(run.shape))), bc,
                                      mv.matrix.matrix)
               ? kHiddenRun
               : kDrawn;
}

RunFate runFate(const __glRenderContext *gc, const __glTransform &mv, const __glListRuns::Run &run, RunLook &look)
{
    return runFateIn<false>(gc, mv, run, look);
}

#if defined(__x86_64__)
[[__GL_WIDE_CODE]] RunFate runFateWide(const __glRenderContext *gc, const __glTransform &mv,
                                       const __glListRuns::Run &run, RunLook &look)
{
    return runFateIn<true>(gc, mv, run, look);
}
#endif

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

// Whether the procs that assemble and clip primitives are those the replay
// stands in for.
inline bool assemblyReplayed(const __glProcTable &procs)
{
    return procs.setClipCodes3 == __glSetClipCodes3 && procs.clipTriangle == __glClipTriangle &&
           __GL_IS_NOP(procs.afterPrimitive);
}

// Replays the run whose Begin record is at `run.begin`; returns the offset
// at which the list's replay goes on.  `drawn`: the run's tests before its
// replay (runFate), where the caller made them and found it drawn.
GLuint replayRun(__glRenderContext *gc, const __glListRuns &lr, const __glListRuns::Run &run,
                 const RunLook *drawn = nullptr)
{
    __glim_Begin(run.mode);
    const __glProcTable &procs = gc->procs;
    VertexCache *cache = nullptr;
    if (__gl_flg_debug || gc->renderMode != GL_RENDER || __glAssemblingFirstVertex(gc) != run.mode ||
        !assemblyReplayed(procs) ||
        (procs.renderTriangleProc != __glRenderSmoothTriangle && procs.renderTriangleProc != __glRenderFlatTriangle) ||
        !(cache = vertexCache())) {
        return run.begin + 8; // the records themselves, after the Begin just made
    }
    if (run.anyVertex) {
        __GL_MARK_DIRTY(gc, __GL_DIRTY_CURRENT, __GL_DIRTY_VERTEX);
    }
    RunLook runLook;
    if (drawn) {
        runLook = *drawn;
    } else if (const RunFate fate = fateOf(gc, *gc->transform.modelviewTop, run, runLook); fate != kDrawn) {
        return skipRun(gc, lr, run, fate);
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
    const bool look = rp.lookFirst(run.lookWait, kept);
    drawRun(gc, lr, run, rp, primitives[run.shape - kTriangles][smooth][make][look], runLook);
    rp.lookAfter(look, kept, run.lookWait, run.lookStops);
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

// The runs of a list replayed before they are found (findsRunsNow): a
// stretch of records that would be a run is drawn by the run's replay all
// the same, from a run worked out for this one replay (findStraightRun)
// at a small part of what finding the list's runs costs: its vertices as
// the records give them (one per glVertex record, none looked up among
// the others), its primitives in segments that each make every vertex
// they read (scheduleStretch; nothing carried from one to the next), no
// pieces and no bounds (never tested for being hidden or unseen).  It
// draws what the records draw, as a found run does (a found run's vertices
// are a straight one's with the identical ones made once), for about what
// a found run's replay costs; it is held in this thread's storage, whose
// room the next straight run uses again.
struct StraightRun {
    // (Its vectors are room only, never made smaller: what a run holds is
    // counted by the run.)
    __glListRuns lr;
    __glListRuns::Run run;
};
thread_local StraightRun straightRun;
// The vertices' room (and eight times as many words of schedule) that
// straightRun keeps for the next straight run.
constexpr size_t kStraightRoomKept = size_t(1) << 16;

// Room for n values in v, from its start.
template <class T>
T *room(std::vector<T> &v, size_t n)
{
    if (v.size() < n) {
        v.resize(std::max(n, 2 * v.size()));
    }
    return v.data();
}

// The offset of each record of the cache, in order.
struct RecordOffsets {
    GLuint offset[kCacheSize];
    constexpr RecordOffsets() : offset()
    {
        for (GLuint i = 0; i < kCacheSize; i++) {
            offset[i] = i * GLuint(sizeof(CachedVertex));
        }
    }
};
constexpr RecordOffsets kRecords;

// Appends the schedule of a stretch of a straight run (of `mode`, its n
// vertices from `first` on, from the run's firstVertex) to `out` from
// `at`: segments of as many of its primitives as the cache's records hold
// the vertices of, each making those vertices (a fan's first in record 0,
// the others in the order they came), then its primitives as addPrimitives
// orders their vertices.  Returns where it ends; adds the records it makes
// to `made`.
size_t scheduleStretch(GLenum mode, GLuint first, size_t n, std::vector<GLuint> &out, size_t at, GLuint &made)
{
    // Primitive k reads the vertices from step * k to step * k + reach - 1
    // (a fan's: its first, and k + 1 and k + 2); a segment of `most` of
    // them reads at most kCacheSize (a strip's starting at an even one, so
    // that its triangles turn as the stretch's do).
    size_t step = 1, reach = 3, per = 3, primitives = n >= 3 ? n - 2 : 0; // strips and fans
    if (mode == GL_TRIANGLES) {
        step = reach = 3;
        primitives = n / 3;
    } else if (mode == GL_QUADS) {
        step = reach = per = 4;
        primitives = n / 4;
    } else if (mode == GL_QUAD_STRIP) {
        step = 2;
        reach = per = 4;
        primitives = n >= 4 ? (n - 2) / 2 : 0;
    }
    const bool fan = mode == GL_TRIANGLE_FAN;
    const size_t most = ((kCacheSize - reach) / step + 1) & ~size_t(1);
    for (size_t a = 0; a < primitives; a += most) {
        const size_t b = std::min(primitives, a + most);
        const size_t lo = step * a + (fan ? 1 : 0), hi = step * (b - 1) + reach;
        const GLuint count = GLuint(hi - lo + (fan ? 1 : 0));
        GLuint *o = room(out, at + 2 + 2 * size_t(count) + per * (b - a)) + at;
        *o++ = count;
        const GLuint *record = kRecords.offset;
        if (fan) {
            *o++ = *record++;
            *o++ = first * GLuint(sizeof(__glListRuns::Vertex));
        }
        for (size_t v = lo; v < hi; v++) {
            *o++ = *record++;
            *o++ = (first + GLuint(v)) * GLuint(sizeof(__glListRuns::Vertex));
        }
        made += count;
        *o++ = GLuint(b - a);
        o = addPrimitives(mode, kRecords.offset, count, o);
        at = size_t(o - out.data());
    }
    return at;
}

// The straight run of the Begin record at pc of a list's records (from
// base, to end), in straightRun; false where its records make no run.
// Its records are read once, as findSpans and readSpans read them.
bool findStraightRun(const GLubyte *base, const GLubyte *pc, const GLubyte *end)
{
    const GLenum mode = pc + 8 <= end ? word(pc + 4) : GL_NONE;
    const int kind = runKind(mode);
    if (kind < 0) {
        return false;
    }
    StraightRun &sr = straightRun;
    __glListRuns &lr = sr.lr;
    __glListRuns::Run &run = sr.run;
    run = __glListRuns::Run{};
    RunReading reading;
    size_t placed = 0, steps = 0, stretches = 0;
    __glListRuns::Vertex *vertices = lr.vertices.data();
    size_t roomFor = lr.vertices.size(); // (its size, read once)
    const GLubyte *p = pc, *after = pc;
    for (;;) {
        // A stretch: its records read up to the End record, taken where it
        // is one (else the run ends before it, as if it were never read).
        const RunReading before = reading;
        const size_t from = placed;
        const GLubyte *q = p + 8;
        bool closed = false;
        while (q + 4 <= end) {
            const GLuint op = word(q);
            if (op == kOpVertex3fv && q + 16 <= end) {
                if (placed == roomFor) {
                    vertices = room(lr.vertices, placed + 1);
                    roomFor = lr.vertices.size();
                }
                reading.vertex(q, vertices[placed++]);
                q += 16;
            } else if (op == kOpNormal3fv && q + 16 <= end) {
                reading.takeNormal(q);
                q += 16;
            } else if (op == kOpTexCoord2fv && q + 12 <= end) {
                reading.take(q);
                q += 12;
            } else {
                closed = op == kOpEnd;
                break;
            }
        }
        // (The schedule holds the vertices' offsets in bytes in 32 bits.)
        if (!closed || placed > 0xFFFFFFFFu / sizeof(__glListRuns::Vertex)) {
            reading = before;
            placed = from;
            break;
        }
        const GLenum stretchMode = word(p + 4);
        if (stretches++ > 0) {
            run.memberBegins |= memberBegin(stretchMode);
        }
        run.anyVertex = run.anyVertex || placed > from;
        // (A vertex of an incomplete last primitive draws nothing.)
        const size_t used = usedVertices(stretchMode, placed - from);
        placed = from + used;
        if (used > 0) {
            reading.made(vertices[from], vertices[placed - 1]);
        }
        steps = scheduleStretch(stretchMode, GLuint(from), used, lr.schedule, steps, run.madeCount);
        run.indexCount += GLuint(usedIndices(stretchMode, used));
        after = q + 4;
        p = after;
        if (!(p + 8 <= end && word(p) == kOpBegin && runKind(word(p + 4)) == kind)) {
            break;
        }
    }
    if (stretches == 0) {
        return false;
    }
    run.begin = GLuint(pc - base);
    run.end = GLuint(after - base);
    run.mode = mode;
    run.shape = kind == 1 ? kQuads : kind == 3 ? kQuadStrips : kTriangles;
    run.members = GLuint(stretches - 1);
    run.lastNormal = -1;
    run.lastTexture = -1;
    lr.normals.clear();
    lr.textures.clear();
    reading.finish(&lr, run);
    run.stepCount = GLuint(steps);
    return true;
}

// Replays the straight run of the Begin record at pc (findStraightRun)
// where its records make one; returns where the list's replay goes on (pc
// where they make none: the Begin record is executed as it is).
const GLubyte *replayStraight(__glRenderContext *gc, const GLubyte *base, const GLubyte *pc, const GLubyte *end)
{
    // (Where there is no room for it, the records are executed.)
    bool found = false;
    try {
        found = findStraightRun(base, pc, end);
    } catch (const std::bad_alloc &) {
        found = false;
    }
    if (!found) {
        return pc;
    }
    const GLuint at = replayRun(gc, straightRun.lr, straightRun.run);
    // The room a large run took is given back, not held by the thread.
    __glListRuns &lr = straightRun.lr;
    if (lr.vertices.size() > kStraightRoomKept || lr.schedule.size() > 8 * kStraightRoomKept) {
        std::vector<__glListRuns::Vertex>().swap(lr.vertices);
        std::vector<GLuint>().swap(lr.schedule);
    }
    return base + at;
}

// Drawing a list's runs nearest first.  A scene of many small solid shapes
// (a molecule's atoms) drawn in the list's order stores most of its pixels
// only for nearer shapes to store them again; drawn nearest first, most of
// the farther shapes' pixels fail the depth test and many of their runs
// are found hidden before they are drawn.  A top-level replay keeps (holds)
// the runs it meets, each with a snapshot of what the commands a scene
// sends between its shapes' runs set (the modelview matrix, the materials,
// the current colour, normal and texture coordinates, face culling, the
// front face and two-sided lighting; keepsRuns), until another command or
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
//   one of its triangles (mayKeep, the rule of keeping, written there
//   alone).
// - The held runs are drawn before anything the list does after them but
//   what keepsRuns lets through (which sets only what a snapshot holds, or
//   calls a list whose commands meet the same test): before any other
//   command runs, and before a run that is not kept is drawn in place
//   (keep: a list's replay that finds its runs inside a replay that holds
//   runs among them), with the material validation that waits for them done (put).
// - A run met while a primitive is open is never kept, nor skipped
//   (startsPrimitive): its glBegin is an error and its records continue the
//   open primitive.
namespace deferral {

struct Snapshot {
    __glTransform modelview;
    __glMaterial front, back;
    __glColor userColor;
    __glCoord normal;
    __glTexCoord texture;
    GLenum cullMode, frontFace;
    GLboolean cull, twoSided;
};

struct KeptRun {
    const __glListRuns *lr;
    const __glListRuns::Run *run;
    const GLubyte *base; // the list's records
    size_t snapshot;
    double nearest; // the least window depth of its box's corners, from -1 to 1
};

struct Keeper {
    int depth = 0;   // list replays under way on this thread
    bool on = false; // the top-level replay keeps runs
    // The top-level replay's draws of kept runs, the runs they drew and
    // the pixels of those runs' window rectangles.
    size_t flushes = 0, drawn = 0;
    double pixels = 0.0;
    bool touched = true; // what a snapshot holds may have changed since the last
    std::vector<Snapshot> snapshots;
    std::vector<KeptRun> runs;
    std::vector<std::pair<double, GLuint>> order;
    // The stamps: a word for each depth word of the buffer they were made
    // for (its base, row width and rows), and the first of the next
    // replay's stamps (0 stands before every run).
    std::vector<GLuint> stamps;
    const void *stampsFor = nullptr;
    GLint stampsWidth = 0, stampsHeight = 0;
    GLuint nextStamp = 1;
    // The front faces' fill and the kept fill drawnStamped last found
    // stamped (both null where it found none).
    __glFillTriangleProc stampedFill = nullptr, stampedKept = nullptr;
};
thread_local Keeper keeper;
std::atomic<bool> enabled{true};

void take(const __glRenderContext *gc, Snapshot &n)
{
    const __glContextState &s = gc->state;
    std::memcpy(static_cast<void *>(&n.modelview), gc->transform.modelviewTop, sizeof n.modelview);
    n.front = s.light.front;
    n.back = s.light.back;
    n.userColor = s.current.userColor;
    n.normal = s.current.currentNormal;
    n.texture = s.current.currentTexture;
    n.cullMode = s.polygon.cull;
    n.frontFace = s.polygon.frontFaceDirection;
    n.cull = s.enables.cullFace;
    n.twoSided = s.light.model.twoSided;
}

// Makes what a snapshot holds current, by the steps of the commands that
// set it (a matrix as glPopMatrix brings one back).
void put(__glRenderContext *gc, const Snapshot &n)
{
    __glContextState &s = gc->state;
    if (std::memcmp(gc->transform.modelviewTop, &n.modelview, sizeof n.modelview) != 0) {
        std::memcpy(static_cast<void *>(gc->transform.modelviewTop), &n.modelview, sizeof n.modelview);
        __GL_MARK_DIRTY(gc, __GL_DIRTY_MODELVIEW, __GL_DIRTY_PUSH_POP_MATRIX);
    }
    if (std::memcmp(&s.current.userColor, &n.userColor, sizeof n.userColor) != 0) {
        __glim_Color4f(n.userColor.r, n.userColor.g, n.userColor.b, n.userColor.a);
    }
    if (gc->light.materialsUnpicked || std::memcmp(&s.light.front, &n.front, sizeof n.front) != 0 ||
        std::memcmp(&s.light.back, &n.back, sizeof n.back) != 0) {
        s.light.front = n.front;
        s.light.back = n.back;
        constexpr GLushort face =
            __GL_DIRTY_EMISSION | __GL_DIRTY_AMBIENT | __GL_DIRTY_DIFFUSE | __GL_DIRTY_SHININESS | __GL_DIRTY_SPECULAR;
        __GL_MARK_DIRTY(gc, __GL_DIRTY_MATERIAL, GLushort(face | face << 5));
        gc->light.materialsUnpicked = GL_FALSE;
        __glPickAfterMaterialChange(gc);
    }
    if (std::memcmp(&s.current.currentNormal, &n.normal, sizeof n.normal) != 0) {
        s.current.currentNormal = n.normal;
        __GL_MARK_DIRTY(gc, __GL_DIRTY_CURRENT, __GL_DIRTY_NORMAL);
    }
    if (std::memcmp(&s.current.currentTexture, &n.texture, sizeof n.texture) != 0) {
        s.current.currentTexture = n.texture;
        __GL_MARK_DIRTY(gc, __GL_DIRTY_TEXTURE, __GL_DIRTY_TEX_CRD);
    }
    if (s.enables.cullFace != n.cull) {
        n.cull ? __glim_Enable(GL_CULL_FACE) : __glim_Disable(GL_CULL_FACE);
    }
    if (s.polygon.cull != n.cullMode) {
        __glim_CullFace(n.cullMode);
    }
    if (s.polygon.frontFaceDirection != n.frontFace) {
        __glim_FrontFace(n.frontFace);
    }
    if (s.light.model.twoSided != n.twoSided) {
        __glim_LightModeli(GL_LIGHT_MODEL_TWO_SIDE, n.twoSided);
    }
}

// Whether the command of a list at opcode `op` (its arguments at args)
// leaves kept runs kept: it sets only what a snapshot holds (`touches`),
// or runs a list.
bool keepsRuns(const __glRenderContext *gc, GLuint op, const GLubyte *args, bool &touches)
{
    touches = true;
    switch (op) {
    case __GL_OP_CallList: touches = false; return true;
    case __GL_OP_Materialf:
    case __GL_OP_Materialfv:
    case __GL_OP_Color3f:
    case __GL_OP_Color4f:
    case __GL_OP_FrontFace:
    case __GL_OP_CullFace: return true;
    case __GL_OP_PushMatrix:
    case __GL_OP_PopMatrix:
    case __GL_OP_Translatef:
    case __GL_OP_Rotatef:
    case __GL_OP_Scalef: return gc->state.transform.matrixMode == GL_MODELVIEW;
    case __GL_OP_Enable:
    case __GL_OP_Disable: return word(args) == GL_CULL_FACE;
    case __GL_OP_LightModeli: return word(args) == GL_LIGHT_MODEL_TWO_SIDE;
    default: return false;
    }
}

// Whether every corner of a run's box lies inside every clip plane by
// unseen's margin under the modelview-projection matrix m (no vertex of the
// run is clipped); the least window depth of its corners (from -1 to 1) and
// the pixels of its window rectangle.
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
        for (int k = 0; k < 2; k++) {
            low[k] = std::min(low[k], q[k] / q[3]);
            high[k] = std::max(high[k], q[k] / q[3]);
        }
        nearest = std::min(nearest, q[2] / q[3]);
    }
    pixels = (high[0] - low[0]) * double(vp.xScale) * (high[1] - low[1]) * double(vp.yScale);
    return true;
}

#if defined(__x86_64__)
// boxKept in the code for AVX2: each corner's four clip coordinates
// tested and divided in one step (w's lane taken as inside: its margin is
// minus infinity).  (What it finds orders the runs and weighs keeping
// them: the pixels do not depend on it.)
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
        const Doubles4 d = q / w;
        low = d < low ? d : low;
        high = d > high ? d : high;
    }
    if (!(inside[0] & inside[1] & inside[2] & inside[3])) {
        return false;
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
bool drawnStamped(__glRenderContext *gc, bool first)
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

// The rule of keeping, written here alone: a run met by a top-level replay
// that keeps runs may be kept (held, and drawn later nearest first, out of
// the list's order) only where
// - its list's runs are found (a list being found adds to its runs, which
//   the kept runs point into);
// - it starts a primitive of its own (startsPrimitive);
// - it is drawn by the stamped fills alone (drawnStamped), which needs a
//   smooth run with a box and triangles (run.bounded, indexCount), every
//   vertex inside every clip plane by a margin (boxKept: none is clipped
//   and none has window coordinates the set-up does not draw, either of
//   which would send its primitive to the clipper and the fills without
//   stamps), no user clip plane, the primitive assembly and clipping the
//   replay stands in for, the depth test GL_LEQUAL into the context's own
//   32-bit buffer with depth writes and no stencil test, polygons filled
//   (hidingTest, which also keeps runs from being kept where hidden runs
//   are not skipped), and no blending, logic op or alpha test.
// Each condition goes on holding until the run is drawn: the held runs are
// drawn before any command that could change what they read but for what
// a snapshot holds, which is put back for the run's drawing and which the
// rule reads at the run's keeping (keepsRuns).  A run drawn so that some
// primitive of it takes a fill without stamps is counted
// (__glListRunUnstampedPrimitives; none should be).
// Where it may be kept: the least window depth of its box (from -1 to 1)
// and the pixels of its box's window rectangle.  `first`: no run is held.
bool mayKeep(__glRenderContext *gc, const __glListRuns::Run &run, bool finding, bool first, double &nearest,
             double &pixels)
{
    const __glContextState &s = gc->state;
    if (finding || !startsPrimitive(gc) || !run.bounded || run.indexCount == 0 || hidingTest(gc) != GL_LEQUAL ||
        !s.depth.writeEnable || s.enables.blend || s.enables.logicOp || s.enables.alphaTest || s.enables.clipPlanes ||
        !assemblyReplayed(gc->procs) || !drawnStamped(gc, first)) {
        return false;
    }
    const GLfloat *m = gc->transform.modelviewTop->mvp.matrix;
#if defined(__x86_64__)
    if (__glWideStores) {
        return boxKeptWide(m, run, s.viewport, nearest, pixels);
    }
#endif
    return boxKept(m, run, s.viewport, nearest, pixels);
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
    const bool other = k.stampsFor != h.base || k.stampsWidth != h.outerWidth || k.stampsHeight != h.height;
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
    if (!mayKeep(gc, run, finding, k.runs.empty(), nearest, pixels)) {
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
struct Replaying {
    __glRenderContext *gc;
    __glListRuns *lr;
    bool top;
    Replaying(__glRenderContext *c, __glListRuns *runs) : gc(c), lr(runs), top(keeper.depth++ == 0)
    {
        if (top) {
            keeper.on = false;
            if (lr && lr->keepingPaused > 0) {
                lr->keepingPaused--;
            } else {
                keeper.on = lr && lr->complete && enabled.load(std::memory_order_relaxed) && !__gl_flg_debug &&
                            gc->renderMode == GL_RENDER && __GL_OUTSIDE_BEGIN(gc);
            }
            keeper.flushes = keeper.drawn = 0;
            keeper.pixels = 0.0;
        }
    }
    ~Replaying()
    {
        if (top) {
            flush(gc);
            if (keeper.on && (keeper.drawn < kWorthDrawing * keeper.flushes ||
                              keeper.pixels < kWorthPixels * double(keeper.drawn))) {
                lr->keepingPaused = kPause;
            }
            keeper.on = false;
        }
        keeper.depth--;
    }
    Replaying(const Replaying &) = delete;
    Replaying &operator=(const Replaying &) = delete;
};

} // namespace deferral

inline GLuint wordAt(const GLubyte *p)
{
    return word(p);
}

// When a list's runs are found.  Finding them (addRun: each distinct
// vertex looked up, the schedule and the pieces worked out) costs about
// as much as several replays of the list; what a replay of the runs saves
// on one of the records themselves pays that back only over replays to
// come.  A list replayed once or twice (a shape's geometry kept for one
// picture, the list of a render cache rebuilt before it is drawn again)
// never pays it back: the first kRunsFoundAt - 1 replays of a list execute
// its records, as a list without runs is replayed, and the kRunsFoundAt-th
// finds its runs and replays them, as every replay after it does.
// (Nothing of what is drawn depends on it: a replay of the runs draws what
// the records draw.)
constexpr GLuint kRunsFoundAt = 3;
std::atomic<GLuint> runsFoundAt{kRunsFoundAt};

// Whether the replay of `list` (without runs) starting now finds its runs;
// where not, it is counted as one made with its records.  (A list is
// replayed by one thread at a time: a kept list by its program's rule, a
// context's list by its context's.)
inline bool findsRunsNow(__glDisplayList *list)
{
    if (list->plainReplays + 1 >= runsFoundAt.load(std::memory_order_relaxed)) {
        return true;
    }
    list->plainReplays++;
    return false;
}

} // namespace

extern "C" {

void __glFreeListRuns(__glListRuns *runs)
{
    delete runs;
}

uint64_t __glListRunRecordsMade(void)
{
    return recordsMade;
}

uint64_t __glListRunsUnseen(void)
{
    return runsUnseen;
}

uint64_t __glListRunsHidden(void)
{
    return runsHidden;
}

uint64_t __glListRunPiecesHidden(void)
{
    return piecesHidden;
}

void __glSetListRunOcclusion(GLboolean on)
{
    occlusion.store(on != GL_FALSE, std::memory_order_relaxed);
}

uint64_t __glListRunsDeferred(void)
{
    return runsDeferred;
}

uint64_t __glListRunUnstampedPrimitives(void)
{
    return unstampedPrimitives;
}

void __glSetListRunDeferral(GLboolean on)
{
    deferral::enabled.store(on != GL_FALSE, std::memory_order_relaxed);
}

GLuint __glSetListRunsFoundAt(GLuint replay)
{
    return runsFoundAt.exchange(replay > 0 ? replay : 1, std::memory_order_relaxed);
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
                    const GLuint at = replayRun(gc, *lr, *run);
                    if (at == run->end) {
                        next += run->members; // replayed with it
                    }
                    pc = base + at;
                    continue;
                }
            }
        }
        if (keeper.on && !keeper.runs.empty()) {
            bool touches;
            if (deferral::keepsRuns(gc, op, pc + 4, touches)) {
                keeper.touched = keeper.touched || touches;
                // A material's validation waits for the kept runs' drawing
                // (each run's snapshot is put back then, and the state after
                // them last: put picks what changed or waits).
                if ((op == __GL_OP_Materialf || op == __GL_OP_Materialfv) && !gc->state.enables.colorMaterial) {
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
}

} // extern "C"
