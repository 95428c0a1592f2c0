// Replay of vertex runs: a stored list's glBegin(GL_TRIANGLES or GL_QUADS)
// ... glEnd stretches that hold only glNormal3f, glTexCoord2f and
// glVertex3f records are found once, at the list's first replay, and kept
// beside its records as packed arrays: each distinct (position, normal,
// texture coordinates) once, and the primitives as indices into them.  Nothing inside such a run can change
// the state the vertex pipeline reads (matrices, lights, materials, the
// current colour), so a replay transforms each
// distinct vertex once, keeps its record (clip codes, and the eye normal,
// lit colours and window coordinates that the triangle stages derive on
// demand) in a small cache, and hands the primitives to the clipper exactly
// as primitive assembly would, with the same records in the same order.
// A primitive that needs clipping gets fresh copies of its records, so the
// clipper's work on them is what it would be on new vertices; one that
// needs none goes to the render proc as the clipper would send it.
//
// The run is replayed through the general records whenever the state at
// its glBegin is not the plain one this loop stands in for: tracing, the
// feedback and selection modes, another primitive already open, points,
// polygon modes other than fill, or a back end that completes vertices
// itself.
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "dlist.h"
#include "listops.h"
#include "rendertri.h"
#include "vertexdone.h"
#include "vertexlit.h"
#include "xform.h"

struct __glListRuns {
    struct Vertex {
        GLfloat position[3];
        GLfloat normal[3];
        GLfloat texture[2];
        GLboolean entryNormal;  // the normal current at the run's glBegin
        GLboolean entryTexture; // the texture coordinates current there
    };
    struct Run {
        GLuint begin;                  // offset of the Begin record in the list's bytes
        GLuint end;                    // offset just past the End record
        GLenum mode;                   // GL_TRIANGLES or GL_QUADS; GL_NONE: not a run
        GLuint firstVertex;            // its distinct vertices
        GLuint firstIndex, indexCount; // its whole primitives' vertices (`slots`)
        GLuint firstPrimitive;         // its entries in `makes`
        GLuint firstMade, madeCount;   // its entries in `made`
        GLint lastNormal;              // index in `normals` of its last normal, or -1
        GLint lastTexture;             // index in `textures` of its last coordinates, or -1
        GLboolean anyVertex;
    };
    std::vector<Run> runs; // in the order of the records
    std::vector<Vertex> vertices;
    // The replay's schedule (scheduleRun): the cache record of each vertex
    // of each primitive (its offset in bytes in the cache), which of a
    // primitive's vertices are made afresh (bit j for vertex j), and the
    // vertices made, in order, relative to the run's firstVertex.
    std::vector<GLuint> slots;
    std::vector<GLubyte> makes;
    std::vector<GLuint> made;
    std::vector<GLfloat> normals;  // 3 per run's last normal
    std::vector<GLfloat> textures; // 2 per run's last texture coordinates
    bool complete = false;         // every Begin record has its entry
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
constexpr GLuint kCacheSize = 1024;

void scheduleRun(__glListRuns *lr, __glListRuns::Run &run, const std::vector<GLuint> &indices, size_t per)
{
    std::vector<GLuint> holder(kCacheSize, ~0u);
    run.firstIndex = GLuint(lr->slots.size());
    run.firstPrimitive = GLuint(lr->makes.size());
    run.firstMade = GLuint(lr->made.size());
    for (size_t i = 0; i < run.indexCount; i += per) {
        GLuint slots[4];
        GLubyte make = 0;
        for (size_t j = 0; j < per; j++) {
            const GLuint k = indices[i + j], slot = k & (kCacheSize - 1);
            slots[j] = slot;
            if (holder[slot] == k) {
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
            make |= GLubyte(1u << j);
            lr->made.push_back(k);
        }
        for (size_t j = 0; j < per; j++) {
            lr->slots.push_back(slots[j] * GLuint(sizeof(__glVertexRecord)));
        }
        lr->makes.push_back(make);
    }
    run.madeCount = GLuint(lr->made.size() - run.firstMade);
}

// The entry of the Begin record at pc: a run when the records up to the
// next End are only normals and vertices of three floats and texture
// coordinates of two.
void addRun(__glListRuns *lr, const GLubyte *base, const GLubyte *pc, const GLubyte *end)
{
    __glListRuns::Run run{};
    run.begin = GLuint(pc - base);
    run.mode = GL_NONE;
    run.lastNormal = -1;
    run.lastTexture = -1;
    const GLenum mode = pc + 8 <= end ? word(pc + 4) : GL_NONE;
    if (mode != GL_TRIANGLES && mode != GL_QUADS) {
        lr->runs.push_back(run);
        return;
    }
    // First pass: is it a run, and how many vertices.
    const GLubyte *q = pc + 8;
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
    if (!closed || count > 0x3FFFFFFF) {
        lr->runs.push_back(run);
        return;
    }
    run.end = GLuint(q + 4 - base);
    run.mode = mode;
    run.firstVertex = GLuint(lr->vertices.size());
    const size_t per = mode == GL_TRIANGLES ? 3 : 4;
    const size_t whole = count - count % per;
    run.indexCount = GLuint(whole);
    run.anyVertex = count > 0;
    std::unordered_map<Key, GLuint, KeyHash> seen;
    seen.reserve(whole);
    std::vector<GLuint> indices; // relative to the run's firstVertex
    indices.reserve(whole);
    GLfloat normal[3] = {0.0f, 0.0f, 0.0f}, texture[2] = {0.0f, 0.0f};
    bool entry = true, entryTexture = true;
    size_t n = 0;
    for (q = pc + 8; word(q) != kOpEnd; q += word(q) == kOpTexCoord2fv ? 12 : 16) {
        if (word(q) == kOpNormal3fv) {
            std::memcpy(normal, q + 4, sizeof(normal));
            entry = false;
            continue;
        }
        if (word(q) == kOpTexCoord2fv) {
            std::memcpy(texture, q + 4, sizeof(texture));
            entryTexture = false;
            continue;
        }
        if (n++ >= whole) {
            continue; // an incomplete last primitive draws nothing
        }
        __glListRuns::Vertex v{};
        std::memcpy(v.position, q + 4, sizeof(v.position));
        if (!entry) {
            std::memcpy(v.normal, normal, sizeof(normal));
        }
        if (!entryTexture) {
            std::memcpy(v.texture, texture, sizeof(texture));
        }
        v.entryNormal = entry;
        v.entryTexture = entryTexture;
        Key k{};
        std::memcpy(k.bits, v.position, 12);
        std::memcpy(k.bits + 3, v.normal, 12);
        std::memcpy(k.bits + 6, v.texture, 8);
        k.bits[8] = entry;
        k.bits[9] = entryTexture;
        auto [it, added] = seen.emplace(k, GLuint(lr->vertices.size()) - run.firstVertex);
        if (added) {
            lr->vertices.push_back(v);
        }
        indices.push_back(it->second);
    }
    scheduleRun(lr, run, indices, per);
    if (!entry) {
        run.lastNormal = GLint(lr->normals.size() / 3);
        lr->normals.insert(lr->normals.end(), normal, normal + 3);
    }
    if (!entryTexture) {
        run.lastTexture = GLint(lr->textures.size() / 2);
        lr->textures.insert(lr->textures.end(), texture, texture + 2);
    }
    lr->runs.push_back(run);
}

// The records the replays of this thread have made (__glListRunRecordsMade).
thread_local uint64_t recordsMade = 0;

// The records of the distinct vertices of the run being replayed: vertex k
// in slot k & (kCacheSize - 1) while the run's schedule says so.  One per
// thread, as the current context is.
struct VertexCache {
    __glVertexRecord record[kCacheSize + 4]; // the slots, then the spare records
    // Whether the record in a slot has window coordinates the triangle
    // set-up does not draw (NaN or beyond its range): its primitives take
    // the render proc, which drops such triangles itself.
    GLboolean undrawable[kCacheSize + 4];
    __glVertexRecord fresh[4]; // copies of a primitive's vertices for the clipper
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
};

// What glVertex3f does to a new record, without handing it to primitive
// assembly: clip coordinates and codes, object coordinates, and the
// current colour with the vertex's own normal and texture coordinates.  A
// vertex inside every plane gets its window coordinates here (every
// primitive that uses it draws it with them); one outside gets them from
// the clipper, on a copy.  Returns whether the record has window
// coordinates the triangle set-up does not draw.
[[gnu::always_inline]] inline bool makeVertex(__glRenderContext *gc, const MakeState &ms, __glVertexRecord *v,
                                              const GLfloat *c, const GLfloat *normal, const __glTexCoord &texture)
{
    ms.clip(&v->clipCoord, c);
    GLuint codes = vertexdone::frustumCodes(v->clipCoord);
    v->objectCoord.x = c[0];
    v->objectCoord.y = c[1];
    v->objectCoord.z = c[2];
    v->validate = ms.validate;
    v->validMask = ms.validMask;
    if (ms.planes) {
        v->validate(gc, v, __GL_VX_EYE);
        codes |= vertexdone::userClipCodes(gc, v, ms.planes);
    }
    v->clipCodes = codes;
    v->frontColor = ms.color;
    v->normal.x = normal[0];
    v->normal.y = normal[1];
    v->normal.z = normal[2];
    v->texture = texture;
    v->color = &v->frontColor;
    v->edgeFlag = ms.edge;
    if (codes) {
        return false;
    }
    ms.window.apply(v);
    return !rendertri::drawable(v);
}

// The state the run's triangles are drawn with, whose vertices lighting
// validates with what it reads taken once for the run (where it lights).
struct LitRunState : rendertri::RunState {
    const vertexlit::Prepared *lit;
    LitRunState(__glRenderContext *gc, const vertexlit::Prepared *l) : rendertri::RunState(gc), lit(l) {}
    void validate(__glVertexRecord *v, GLuint needs) const
    {
        if (needs & ~v->validMask) {
            if (lit && v->validate == __glValidateVertex3) {
                lit->validate(gc, v, needs);
            } else {
                v->validate(gc, v, needs);
            }
        }
    }
};

// Replays the run whose Begin record is at `run.begin`; returns the offset
// at which the list's replay goes on.
GLuint replayRun(__glRenderContext *gc, const __glListRuns &lr, const __glListRuns::Run &run)
{
    __glim_Begin(run.mode);
    const __glProcTable &procs = gc->procs;
    VertexCache *cache = nullptr;
    if (__gl_flg_debug || gc->renderMode != GL_RENDER || __glAssemblingFirstVertex(gc) != run.mode ||
        procs.setClipCodes3 != __glSetClipCodes3 || procs.clipTriangle != __glClipTriangle ||
        !__GL_IS_NOP(procs.afterPrimitive) ||
        (procs.renderTriangleProc != __glRenderSmoothTriangle && procs.renderTriangleProc != __glRenderFlatTriangle) ||
        !(cache = vertexCache())) {
        return run.begin + 8; // the records themselves, after the Begin just made
    }
    __glCurrentState &cur = gc->state.current;
    const GLfloat entry[3] = {cur.currentNormal.x, cur.currentNormal.y, cur.currentNormal.z};
    const __glTexCoord entryTexture = cur.currentTexture;
    if (run.anyVertex) {
        __GL_MARK_DIRTY(gc, __GL_DIRTY_CURRENT, __GL_DIRTY_VERTEX);
    }
    const __glListRuns::Vertex *vertices = lr.vertices.data() + run.firstVertex;
    const GLuint *slots = lr.slots.data() + run.firstIndex;
    const GLubyte *makes = lr.makes.data() + run.firstPrimitive;
    const GLuint *made = lr.made.data() + run.firstMade;
    const MakeState ms(gc);
    const GLboolean edge = ms.edge;
    recordsMade += run.madeCount;
    __glVertexState &vs = gc->vertex;
    // The render proc is one of the two checked above: its set-up is drawn
    // through here, with the state it reads taken once for the run.
    const bool smooth = procs.renderTriangleProc == __glRenderSmoothTriangle;
    std::optional<vertexlit::Prepared> lit;
    if (ms.validate == __glValidateVertex3 && (vs.vertexNeeds & __GL_VX_NORMAL)) {
        lit.emplace(gc);
    }
    const LitRunState runState(gc, lit ? &*lit : nullptr);
    // What __glDoPolygonClip derives on every vertex of a polygon it clips.
    struct {
        GLuint front, back;
        bool twoSided;
    } clipNeeds;
    clipNeeds.front = (vs.vertexNeeds & ~GLuint(__GL_VX_WINDOW)) | __GL_VX_FRONT_COLOR;
    clipNeeds.back = (vs.vertexNeeds & ~GLuint(__GL_VX_WINDOW)) | __GL_VX_BACK_COLOR;
    clipNeeds.twoSided = gc->state.enables.lighting && gc->state.light.model.twoSided;
    __glVertexRecord *const records = cache->record;
    GLboolean *const undrawableAt = cache->undrawable;
    bool anyUndrawable = false; // made so far in this replay
    // Assembly restarts the line stipple at every primitive, which no
    // triangle drawn in fill mode steps on: once for them all.
    if (run.indexCount > 0) {
        gc->stippleBit = 0;
        gc->stippleRepeat = 0;
    }
    // The loop over the primitives, for triangles (3) or quads (4).
    const auto primitives = [&](auto perPrimitive) {
        constexpr GLuint per = decltype(perPrimitive)::value;
        const GLuint *s = slots;
        // The record at a schedule's offset, and its slot.
        const auto at = [records](GLuint offset) {
            return reinterpret_cast<__glVertexRecord *>(reinterpret_cast<char *>(records) + offset);
        };
        const auto slotOf = [](GLuint offset) { return offset / GLuint(sizeof(__glVertexRecord)); };
        for (GLuint p = 0, count = run.indexCount / per; p < count; p++, s += per) {
            __glVertexRecord *r[per];
            for (GLuint j = 0; j < per; j++) {
                r[j] = at(s[j]);
            }
            // The vertices made here, in their order in the primitive.
            for (GLuint make = makes[p]; make; make &= make - 1) {
                const GLuint j = GLuint(__builtin_ctz(make));
                const __glListRuns::Vertex &v = vertices[*made++];
                const bool bad =
                    makeVertex(gc, ms, r[j], v.position, v.entryNormal ? entry : v.normal,
                               v.entryTexture ? entryTexture : __glTexCoord{v.texture[0], v.texture[1], 0.0f, 1.0f});
                undrawableAt[slotOf(s[j])] = bad;
                anyUndrawable |= bad;
            }
            GLuint clipped = r[0]->clipCodes, outside = clipped;
            for (GLuint j = 1; j < per; j++) {
                clipped |= r[j]->clipCodes;
                outside &= r[j]->clipCodes;
            }
            bool undrawable = false;
            if (anyUndrawable) {
                for (GLuint j = 0; j < per; j++) {
                    undrawable |= undrawableAt[slotOf(s[j])] != 0;
                }
            }
            if (outside) {
                // Every vertex beyond one plane: the clipper would draw
                // nothing of it.
                vs.provokingVertex = r[per - 1];
                continue;
            }
            if (clipped) {
                // New records, as the clipper would get them from assembly:
                // what they hold is what new vertices would hold once derived,
                // and the window coordinates are derived again by the clipper.
                // The colours the clipper derives first are derived on the
                // cached records (the same values), so that a vertex is lit
                // once however many primitives take it.
                for (GLuint j = 0; j < per; j++) {
                    __glVertexRecord *v = r[j];
                    runState.validate(v, clipNeeds.front);
                    if (clipNeeds.twoSided && (clipNeeds.back & ~v->validMask)) {
                        v->validate(gc, v, clipNeeds.back);
                    }
                    __glVertexRecord *copy = &cache->fresh[j];
                    std::memcpy(static_cast<void *>(copy), static_cast<const void *>(r[j]), sizeof(*copy));
                    copy->color = &copy->frontColor;
                    copy->validMask &= ~GLuint(__GL_VX_WINDOW);
                    r[j] = copy;
                }
            }
            vs.provokingVertex = r[per - 1];
            // Triangles leave the edge flags as they are: set once, where the
            // record was made; quads clear two of them for their diagonal.
            if (per == 4 || clipped) {
                for (GLuint j = 0; j < per; j++) {
                    r[j]->edgeFlag = edge;
                }
            }
            // The clipper (procs.clipTriangle is __glClipTriangle) hands a
            // triangle that needs no clipping to the render proc once its
            // window coordinates are known: done here without the call.
            const auto triangle = [&](__glVertexRecord *a, __glVertexRecord *b, __glVertexRecord *c) {
                if (clipped) {
                    procs.clipTriangle(gc, a, b, c);
                } else if (undrawable) {
                    procs.renderTriangleProc(gc, a, b, c);
                } else if (smooth) {
                    rendertri::renderTriangle<true, LitRunState, false>(gc, runState, a, b, c);
                } else {
                    rendertri::renderTriangle<false, LitRunState, false>(gc, runState, a, b, c);
                }
            };
            if (per == 3) {
                triangle(r[2], r[0], r[1]);
            } else {
                // Two triangles sharing the diagonal b-d, as quads assemble.
                __glVertexRecord *a = r[0], *b = r[1], *c = r[2], *d = r[3];
                const GLboolean bEdge = b->edgeFlag;
                b->edgeFlag = GL_FALSE;
                triangle(d, a, b);
                b->edgeFlag = bEdge;
                d->edgeFlag = GL_FALSE;
                triangle(d, b, c);
            }
        }
    };
    if (run.mode == GL_TRIANGLES) {
        primitives(std::integral_constant<GLuint, 3>{});
    } else {
        primitives(std::integral_constant<GLuint, 4>{});
    }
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
    __glim_End();
    return run.end;
}

inline GLuint wordAt(const GLubyte *p)
{
    return word(p);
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

void __glExecuteList(__glRenderContext *gc, __glDisplayList *list)
{
    const __glListData *d = list->data;
    const GLubyte *const base = __GL_LIST_BYTES(const_cast<__glListData *>(d));
    const GLubyte *pc = base;
    // A closed list never changes while it runs (no command it holds can
    // edit or delete lists), so its end is read once.
    const GLubyte *const end = pc + d->used;
    // The first replay finds the runs as it meets their Begin records (a
    // record's length is known only to its execute function); a replay of
    // the same list inside that one (a list calling itself) uses none.
    __glListRuns *lr = list->runs;
    bool finding = false;
    if (!lr && d->used > 0) {
        lr = list->runs = new (std::nothrow) __glListRuns;
        finding = lr != nullptr;
    }
    bool use = lr && (lr->complete || finding);
    size_t next = 0;
    while (pc < end) {
        const GLuint op = wordAt(pc);
        if (op == kOpBegin && use) {
            if (finding) {
                addRun(lr, base, pc, end);
            }
            const __glListRuns::Run *run = next < lr->runs.size() ? &lr->runs[next] : nullptr;
            if (!run || run->begin != GLuint(pc - base)) {
                use = false; // not the list the runs were found in: never so
            } else {
                next++;
                if (run->mode != GL_NONE) {
                    pc = base + replayRun(gc, *lr, *run);
                    continue;
                }
            }
        }
        __glListExecProc fn = op < __GL_LIST_OPCODES ? __glListExecTable[op] : nullptr;
        if (!fn) {
            __glImplementationError(gc, "bad display-list opcode %u", op);
        }
        pc += 4 + size_t(fn(pc + 4));
    }
    if (finding) {
        lr->complete = true;
    }
}

} // extern "C"
