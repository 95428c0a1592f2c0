// Finding a stored list's vertex runs (listrun.h): its glBegin ... glEnd
// stretches of triangles, triangle strips and fans, quads and quad strips
// that hold only glNormal3f, glTexCoord2f and glVertex3f records are found
// once, at the list's replay where finding them starts to pay
// (findsRunsNow), and kept beside its records as packed arrays: each
// distinct (position, normal, texture coordinates) once, and the
// primitives as indices into them, each triangle of a strip or fan and
// each quad of a quad strip with its vertices in the order primitive
// assembly hands them on (every other triangle of a strip reversed).  A
// stretch followed at once by the Begin record of another of the same kind
// (triangles; quads; strips and fans; quad strips), as the strips of a
// sphere are, is replayed with it as one: the current normal and texture
// coordinates run on from the one to the next as they would, and the back
// end's rows are asked for once.  The replays before the one that finds
// them draw each run straight, from a run worked out for that replay alone
// (replayStraight: every glVertex record a vertex of its own).
//
// What a run found keeps:
// - Two vertices share a record only where their inputs are the same to
//   the bit (Key): the position, the normal and the texture coordinates,
//   and whether each is the one current at the run's glBegin.
// - Its schedule (scheduleRun) makes every vertex before the primitives
//   that read it, in segments such that every primitive reads the records
//   it would read with each vertex made at the primitive.
// - What a run leaves current (its last normal and texture coordinates)
//   and which of its vertices take the values current at its glBegin are
//   read from its records as primitive assembly would take them
//   (RunReading); a vertex of an incomplete last primitive draws nothing.
// - Its bounds (box and ball) and its pieces' hold every vertex they
//   stand for, where all are finite (bound); they are what listhidden.cpp
//   tests, a piece starting a segment of a schedule of its own.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <new>
#include <unordered_map>
#include <vector>

#include "listrun.h"

namespace listrun {

namespace {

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
    size_t placed = 0; // the vertices of the run, from the first of lr's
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
    sr.placed = placed;
    return true;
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

} // namespace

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
    if (gc->order.open) {
        // Drawn out of order, it is drawn with its item's stamp where the
        // rule of keeping would keep it, which takes its bounds.
        bound(straightRun.run, straightRun.lr.vertices.data(), straightRun.placed, [](size_t i) { return i; });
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

// Whether the replay of `list` (without runs) starting now finds its runs;
// where not, it is counted as one made with its records.  (A list is
// replayed by one thread at a time: a kept list by its program's rule, a
// context's list by its context's.)
bool findsRunsNow(__glDisplayList *list)
{
    if (list->plainReplays + 1 >= runsFoundAt.load(std::memory_order_relaxed)) {
        return true;
    }
    list->plainReplays++;
    return false;
}

} // namespace listrun

extern "C" {

void __glFreeListRuns(__glListRuns *runs)
{
    delete runs;
}

GLuint __glSetListRunsFoundAt(GLuint replay)
{
    return listrun::runsFoundAt.exchange(replay > 0 ? replay : 1, std::memory_order_relaxed);
}

} // extern "C"
