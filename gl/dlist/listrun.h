// The vertex runs of a stored list: their record (__glListRuns, kept beside
// the list's records) and what the four files of their replay share.
// - listfind.cpp finds a list's runs, at the replay where finding them
//   starts to pay, and works out the straight runs the replays before it
//   draw.
// - listfast.cpp replays a list: its records one by one, and each run by
//   one loop, compiled for the build's baseline and, as its twin, for AVX2.
// - listhidden.cpp (with listhidden.h) finds a run, or a piece of one,
//   that nothing of can reach a pixel before it is drawn: beyond a clip
//   plane, or behind what the depth buffer holds.
// - listdefer.cpp holds the runs a top-level replay meets and draws them
//   nearest first, each pixel stamped so that the list's order stands.
// - listwhole.cpp skips a whole list of a few known state commands around
//   its runs where the one bound of its runs is unseen or hidden.
//
// What a run is, which all four rely on: a glBegin ... glEnd stretch of
// triangles, triangle strips or fans, quads or quad strips whose records
// are only glNormal3f, glTexCoord2f and glVertex3f ones (with it, those of
// its kind whose Begin records follow its End at once).  Nothing inside a
// run can change the state the vertex pipeline reads (matrices, lights,
// materials, the current colour), so its replay reads that state once, at
// its glBegin.  A list's runs hold offsets into its own records: a replay
// follows them only while each Begin record it meets is the next run's.
#ifndef KRVGL_LISTRUN_H
#define KRVGL_LISTRUN_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "dlist.h"
#include "listbetween.h"
#include "listops.h"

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
        // at again (TriangleLook::looked), where the last look did not pay.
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
    // few at a time for the order to pay (listdefer.cpp).
    GLuint keepingPaused = 0;
    // What skips the whole list where its one bound is found unseen or
    // hidden (listwhole.cpp): none until its records are looked at.
    struct Whole;
    Whole *whole = nullptr;
    GLubyte wholeState = 0; // listrun::whole::State
    __glListRuns() = default;
    __glListRuns(const __glListRuns &) = delete;
    __glListRuns &operator=(const __glListRuns &) = delete;
    ~__glListRuns();
};

namespace listrun {

constexpr GLuint kOpBegin = __GL_OP_Begin, kOpEnd = __GL_OP_End;
constexpr GLuint kOpNormal3fv = __GL_OP_Normal3fv, kOpVertex3fv = __GL_OP_Vertex3fv;
constexpr GLuint kOpTexCoord2fv = __GL_OP_TexCoord2fv;

inline GLuint word(const GLubyte *p)
{
    GLuint w;
    std::memcpy(&w, p, 4);
    return w;
}

// The replay of a run keeps the records of the vertices it makes in a
// cache of kCacheSize records (VertexCache, listfast.cpp), which it starts
// empty: vertex k in slot k & (kCacheSize - 1) while no other vertex has
// taken the slot, and a vertex whose slot another vertex of the same
// primitive holds in the spare record kCacheSize + j (j its place in the
// primitive).  What the replay does at each vertex is worked out once, as
// the run is found (scheduleRun, listfind.cpp), from the primitives'
// vertex indices: its record, and whether it is made there.  The
// primitives go in segments, each of whose vertices are made before its
// first primitive: a segment ends where a vertex would be made in a record
// that a primitive of the segment has read or that the segment has made
// (so that every primitive reads the records it would read with each
// vertex made at the primitive).
constexpr GLuint kCacheSize = 1024;

// A record of the cache, and what the replay noted of it when it made it:
// its clip codes, or kUndrawable where its window coordinates are ones the
// triangle set-up does not draw (NaN or beyond its range; its primitives
// take the render proc, which drops such triangles itself).  Zero for
// every vertex of a primitive: it is drawn without the clipper.
constexpr GLuint kUndrawable = 0x80000000u;
struct CachedVertex {
    __glVertexRecord record;
    GLuint trouble;
};

// How a run's primitives are drawn: as independent triangles (GL_TRIANGLES,
// and the triangles of strips and fans, three vertices each), as
// independent quads, or as the quads of a quad strip (four vertices each).
constexpr GLuint kTriangles = 3, kQuads = 4, kQuadStrips = 5;

// The vertices of a primitive of a shape.
constexpr GLuint verticesOf(GLuint shape)
{
    return shape == kTriangles ? 3 : 4;
}

// ---- Finding runs (listfind.cpp)

// The entry of the Begin record at pc: a run where its records make one;
// with it the runs of its stretches after the first (members).
void addRun(__glListRuns *lr, const GLubyte *base, const GLubyte *pc, const GLubyte *end);
// Replays the straight run of the Begin record at pc (a list's replay
// before its runs are found); returns where the list's replay goes on (pc
// where its records make no run).
const GLubyte *replayStraight(__glRenderContext *gc, const GLubyte *base, const GLubyte *pc, const GLubyte *end);
// Whether the replay of `list` (without runs) starting now finds its runs.
bool findsRunsNow(__glDisplayList *list);

// ---- The replay (listfast.cpp)

struct Replay;      // the replay of one run: what it reads of the state
struct VertexCache; // the records of the distinct vertices of the run being replayed
struct RunLook;     // what the tests of a whole run found (listhidden.h)
// A run's primitives from a stretch of its schedule (s .. end), drawn in
// the code the replay chose for its kind of run.
using Primitives = void (*)(const Replay &, const GLuint *, const GLuint *);

// The records the replays of this thread have made (__glListRunRecordsMade).
extern thread_local uint64_t recordsMade;

// This thread's vertex cache; null where there is no room for it.
VertexCache *vertexCache();
// What a run's last records leave current (its last normal and texture
// coordinates).
void leaveCurrent(__glRenderContext *gc, const __glListRuns &lr, const __glListRuns::Run &run);
// That, and the run's glEnd; the offset at which the list's replay goes on.
GLuint endRun(__glRenderContext *gc, const __glListRuns &lr, const __glListRuns::Run &run);
// Replays the run whose Begin record is at `run.begin`; returns the offset
// at which the list's replay goes on.  `drawn`: the run's tests before its
// replay (runFate), where the caller made them and found it drawn.
GLuint replayRun(__glRenderContext *gc, const __glListRuns &lr, const __glListRuns::Run &run,
                 const RunLook *drawn = nullptr);
// Executes the list record at pc (opcode op) by its execute function;
// returns its length in bytes.
size_t executeRecord(__glRenderContext *gc, const GLubyte *pc, GLuint op);

// Whether the procs that assemble and clip primitives are those the replay
// stands in for.
inline bool assemblyReplayed(const __glProcTable &procs)
{
    return procs.setClipCodes3 == __glSetClipCodes3 && procs.clipTriangle == __glClipTriangle &&
           __GL_IS_NOP(procs.afterPrimitive);
}

// ---- Skipping a whole list (listwhole.cpp)

namespace whole {

// What a list's replay does about skipping it whole (before): skipped
// (kSkipped), or its records replayed, the marks they leave in the dirty
// state taken for later skips where kTaking.  Where its one run was
// tested and found drawn (`tested`), `drawn` holds what its replay would
// find testing it again.
enum Before { kReplay, kSkipped, kTaking };
Before before(__glRenderContext *gc, __glListRuns *lr, const GLubyte *base, const GLubyte *end, RunLook &drawn,
              bool &tested);
// The marks of a replay before() answered kTaking, kept for later skips
// where `whole` (they are all the replay's): `held` the words the replay
// started from (each cleared for it), put back.
void taken(__glRenderContext *gc, __glListRuns *lr, const GLushort *held, bool whole);

} // namespace whole

// ---- Drawing runs nearest first (listdefer.cpp)

// The primitives of the runs drawn nearest first that took a fill other
// than the stamped ones (__glListRunUnstampedPrimitives), which should be
// none: what the stamps are for is then not kept.
extern thread_local uint64_t unstampedPrimitives;

namespace deferral {

using between::Snapshot;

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
extern thread_local Keeper keeper;

// Whether the command of a list at opcode `op` leaves kept runs kept: the
// rule and its table (listbetween.h).
using between::keepsRuns;
// Draws the kept runs and leaves the state as it was.
void flush(__glRenderContext *gc);
// Keeps the run where the rule of keeping lets it; else draws the runs
// held so far.
bool keep(__glRenderContext *gc, const __glListRuns &lr, const __glListRuns::Run &run, const GLubyte *base,
          bool finding);

// Drawing out of order (glBeginOrderKRV; the scope is the context's,
// gc->order).  A run's replay inside an open scope: drawn with the item's
// stamp where the rule of keeping would keep it (its fills then the
// stamped ones), else the scope is marked as drawn into without it.
void enterOrdered(__glRenderContext *gc, const __glListRuns::Run &run);
void leaveOrdered(__glRenderContext *gc);
struct OrderedRun {
    __glRenderContext *gc;
    OrderedRun(__glRenderContext *c, const __glListRuns::Run &run) : gc(c)
    {
        if (gc->order.open) [[unlikely]] {
            enterOrdered(gc, run);
        }
    }
    ~OrderedRun()
    {
        if (gc->order.open) [[unlikely]] {
            leaveOrdered(gc);
        }
    }
    OrderedRun(const OrderedRun &) = delete;
    OrderedRun &operator=(const OrderedRun &) = delete;
};

// The keeping of a list's replay (listdefer.cpp): on for a top-level
// replay that may keep runs, the kept runs drawn as it ends.
struct Replaying {
    __glRenderContext *gc;
    __glListRuns *lr;
    bool top;
    Replaying(__glRenderContext *c, __glListRuns *runs);
    ~Replaying();
    Replaying(const Replaying &) = delete;
    Replaying &operator=(const Replaying &) = delete;
};

} // namespace deferral

} // namespace listrun

#endif // KRVGL_LISTRUN_H
