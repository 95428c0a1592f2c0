// Skipping a whole list by one bound.  A scene graph's list of one shape
// (a molecule's atom: its materials, a matrix pushed and moved, the
// winding, culling and two-sided lighting set around the shape's runs, the
// matrix popped) called at many places is, where the shape is hidden,
// mostly state commands around a run drawn as nothing.  Such a list is
// looked at once (look): where every record is one of a few commands whose
// effect is known (the rows of listbetween.h's table a whole skip takes)
// and its runs are drawn under one matrix, its runs' bounds are joined
// into one, and a replay that finds that bound unseen or
// hidden (runFate, under the matrix the runs would be drawn with) skips the
// list, doing only what its records would leave: the materials, colours,
// normals, winding, cull face and two-sided lighting they set (their
// records executed), the culling they leave (set only where it differs),
// the current normal and texture coordinates its runs leave, the line
// stipple its primitives restart, and the marks in the dirty state (those
// a replay of the list left, taken once: taken).
//
// What keeps the skip exact:
// - The matrix: the list pushes the modelview matrix at most once and pops
//   it again, moving it in between only by glTranslatef and glScalef
//   before its first run; the skip multiplies them into the current matrix
//   and the product with the projection by the same functions in the same
//   order as those commands would, so the test is made with the very
//   matrices the runs would be drawn with.  The push must find room in the
//   stack (no overflow error), the matrix mode must be the modelview's.
// - Nothing a skipped record sets is read by a record executed: the
//   commands executed set state no skipped command reads, and the skipped
//   ones (matrix moves, glEnable/glDisable of culling but the last, the
//   runs) set nothing those executed read.  None of the skipped commands
//   can raise an error under the conditions the skip checks (outside
//   glBegin/glEnd, render mode, room in the stack).
// - What is drawn as nothing: the conditions of a run's replay that may
//   skip it (replayRun's: the replay's assembly and render procs, no
//   tracing) hold as the list starts, and none of the commands before its
//   runs changes what they read but for culling and the winding (which
//   change no procedure the replay checks); the joined bound holds every
//   vertex of every run.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>

#include "listhidden.h"

struct __glListRuns::Whole {
    // The records a skip executes (their offsets), and runs (kRunStep and
    // the run's index), in the list's order.
    std::vector<GLuint> steps;
    // The matrices the list's glTranslatef and glScalef records multiply
    // the modelview matrix by, in order (pushes: whether it pushes it).
    std::vector<__glMatrix> moves;
    bool pushes = false;
    // The offset of the last glEnable/glDisable(GL_CULL_FACE), or kNone.
    GLuint cull = ~0u;
    bool stipple = false; // a run has primitives (their glBegin restarts the stipple)
    GLuint runs = 0;
    // The joined bound of the runs (as a run of independent triangles).
    __glListRuns::Run bound{};
    GLushort dirty[__GL_DIRTY_WORDS] = {};
};

__glListRuns::~__glListRuns()
{
    delete whole;
}

namespace listrun {
namespace whole {

namespace {

// Whether lists are skipped whole (__glSetListWholeSkip).
std::atomic<bool> enabled{true};

// The context in which glBallHiddenKRV last found a ball seen, until the
// next list is replayed or box or ball tested there: a list of one run
// replayed next is drawn without the tests of its bound (what is drawn
// after a ball's test mostly lies in the ball, and its tests would find
// it seen again; where they would not, it is drawn as nothing by the
// depth test).
thread_local const __glRenderContext *seenBall = nullptr;

enum State : GLubyte { kUnlooked = 0, kNot = 1, kUntaken = 2, kReady = 3 };
constexpr GLuint kRunStep = 0x80000000u;

using Whole = __glListRuns::Whole;

// The run whose Begin record is at offset `at`, from runs[next] on.
const __glListRuns::Run *runAt(const __glListRuns &lr, size_t &next, GLuint at)
{
    while (next < lr.runs.size() && lr.runs[next].begin < at) {
        next++;
    }
    return next < lr.runs.size() && lr.runs[next].begin == at ? &lr.runs[next] : nullptr;
}

// Joins a run's bounds into `b` (the first where `first`).
void join(__glListRuns::Bounds &b, const __glListRuns::Bounds &r, bool first)
{
    if (first) {
        b = r;
        return;
    }
    for (int k = 0; k < 3; k++) {
        b.low[k] = std::min(b.low[k], r.low[k]);
        b.high[k] = std::max(b.high[k], r.high[k]);
    }
}

// The centre, greatest magnitudes and ball of joined bounds: a ball about
// the box's centre holding every run's ball.
void finishBounds(const __glListRuns &lr, const Whole &w, __glListRuns::Bounds &b)
{
    double c[3];
    for (int k = 0; k < 3; k++) {
        c[k] = (double(b.low[k]) + double(b.high[k])) * 0.5;
        b.big[k] = std::max(std::fabs(double(b.low[k])), std::fabs(double(b.high[k])));
    }
    double radius = 0.0;
    for (GLuint s : w.steps) {
        if (s & kRunStep) {
            const __glListRuns::Run &r = lr.runs[s & ~kRunStep];
            double d = 0.0;
            for (int k = 0; k < 3; k++) {
                d += (r.centre[k] - c[k]) * (r.centre[k] - c[k]);
            }
            radius = std::max(radius, std::sqrt(d) + r.radius);
        }
    }
    if (w.runs == 1) {
        return; // the run's own bounds (its tests those of the list)
    }
    for (int k = 0; k < 3; k++) {
        b.centre[k] = c[k];
    }
    b.radius = radius * (1.0 + 1e-9);
}

// The matrix of a move (a row's whole: kTranslate or kScale), made as its
// command makes it.
__glMatrix moveOf(between::Whole move, const GLubyte *args)
{
    GLfloat v[3];
    std::memcpy(v, args, sizeof v);
    __glMatrix m;
    __glMakeIdentity(&m);
    if (move == between::Whole::kTranslate) {
        m.matrix[12] = v[0];
        m.matrix[13] = v[1];
        m.matrix[14] = v[2];
    } else {
        m.matrix[0] = v[0];
        m.matrix[5] = v[1];
        m.matrix[10] = v[2];
    }
    return m;
}

// What looking at a list's records has found so far.
struct Looking {
    int depth = 0;     // matrices pushed
    int runDepth = -1; // the depth of its runs (-1: none yet)
    size_t next = 0;   // the next run among lr.runs
};

// The length of a record the skip takes (0: one it does not), and its
// row: how the skip takes it (the table of commands, listbetween.h).
size_t knownRecord(GLuint op, const GLubyte *args, const GLubyte *end, between::Whole &how)
{
    const between::Command &c = between::kByOpcode.at[op < __GL_LIST_OPCODES ? op : __GL_OP_NOP];
    how = c.whole;
    if (how == between::Whole::kNo ||
        (how != between::Whole::kExecuted && c.argument != 0 && word(args) != c.argument)) {
        return 0;
    }
    return between::recordLength(c, args, end);
}

// Notes a record the skip does not execute (a matrix command, culling:
// `how`); false where the list cannot be skipped for it.
bool noteSkipped(Whole &w, Looking &l, between::Whole how, const GLubyte *pc, GLuint at)
{
    switch (how) {
    case between::Whole::kPush:
        if (l.depth != 0 || w.pushes) {
            return false;
        }
        l.depth = 1;
        w.pushes = true;
        return true;
    case between::Whole::kPop:
        if (l.depth != 1) {
            return false;
        }
        l.depth = 0;
        return true;
    case between::Whole::kTranslate:
    case between::Whole::kScale:
        if (l.depth != 1 || l.runDepth >= 0) {
            return false; // a move not undone, or one after a run
        }
        w.moves.push_back(moveOf(how, pc + 4));
        return true;
    case between::Whole::kCulling: w.cull = at; return true;
    default: return false;
    }
}

// Notes the run whose Begin record is at pc; false where it is not a run
// the skip knows, or not drawn under the matrix of the runs before it.
bool noteRun(const __glListRuns &lr, Whole &w, Looking &l, const GLubyte *base, const GLubyte *&pc)
{
    const __glListRuns::Run *run = runAt(lr, l.next, GLuint(pc - base));
    if (!run || run->mode == GL_NONE || !run->bounded || (l.runDepth >= 0 && l.runDepth != l.depth)) {
        return false;
    }
    join(w.bound, *run, w.runs == 0);
    w.bound.indexCount += run->indexCount / verticesOf(run->shape) * (run->shape == kTriangles ? 3 : 6);
    w.stipple = w.stipple || run->indexCount > 0;
    w.steps.push_back(kRunStep | GLuint(run - lr.runs.data()));
    w.runs++;
    l.runDepth = l.depth;
    l.next += 1 + run->members;
    pc = base + run->end;
    return true;
}

// Looks at a list's records (its runs found): what skipping it takes,
// null where it cannot be skipped whole.
Whole *look(const __glListRuns &lr, const GLubyte *base, const GLubyte *end)
{
    Whole *w = new (std::nothrow) Whole;
    if (!w) {
        return nullptr;
    }
    Looking l;
    bool ok = true;
    for (const GLubyte *pc = base; ok && pc < end;) {
        const GLuint op = word(pc);
        if (op == kOpBegin) {
            ok = noteRun(lr, *w, l, base, pc);
            continue;
        }
        between::Whole how;
        const size_t length = knownRecord(op, pc + 4, end, how);
        if (length == 0 || pc + length > end) {
            ok = false;
        } else if (how == between::Whole::kExecuted) {
            w->steps.push_back(GLuint(pc - base));
        } else {
            ok = noteSkipped(*w, l, how, pc, GLuint(pc - base));
        }
        pc += length;
    }
    if (!ok || l.depth != 0 || w->runs == 0) {
        delete w;
        return nullptr;
    }
    if (l.runDepth == 0) {
        w->moves.clear(); // moved only where nothing is drawn
    }
    w->bound.shape = kTriangles;
    w->bound.mode = GL_TRIANGLES;
    finishBounds(lr, *w, w->bound);
    return w;
}

// Whether the state lets a replay of the list skip it (and, where it
// does, take its marks): the replay of its runs would be the one that may
// skip them, its glBegin starting a primitive of its own, and its matrix
// commands would raise no error.
// Whether the state lets what a replay would draw be tested as the runs'
// replay tests them: rendering, outside glBegin/glEnd, with the assembly
// and fills the replay stands in for, the modelview-projection product up
// to date and no runs held for nearest-first drawing.
bool testable(const __glRenderContext *gc)
{
    const __glProcTable &procs = gc->procs;
    const __glTransformState &ts = gc->transform;
    return !__gl_flg_debug && gc->renderMode == GL_RENDER && __GL_OUTSIDE_BEGIN(gc) && assemblyReplayed(procs) &&
           (procs.renderTriangleProc == __glRenderSmoothTriangle ||
            procs.renderTriangleProc == __glRenderFlatTriangle) &&
           ts.modelviewTop->sequence == ts.projectionTop->sequence && deferral::keeper.runs.empty();
}

bool skippable(const __glRenderContext *gc, const Whole &w)
{
    const __glTransformState &ts = gc->transform;
    return testable(gc) && gc->state.transform.matrixMode == GL_MODELVIEW &&
           (!w.pushes || ts.modelviewTop != &ts.modelviewStack[__GL_MAX_MODELVIEW_STACK_DEPTH - 1]) && vertexCache();
}

// What the list's runs would be tested with: the modelview matrix and its
// product with the projection after the list's moves (`moved`, where it
// has some), made as glTranslatef and glScalef make them.
const __glTransform &matricesOf(const __glRenderContext *gc, const Whole &w, __glTransform &moved)
{
    const __glTransformState &ts = gc->transform;
    if (w.moves.empty()) {
        return *ts.modelviewTop;
    }
    moved.matrix = ts.modelviewTop->matrix;
    for (const __glMatrix &m : w.moves) {
        __glMultMatrix(&m, &moved.matrix, &moved.matrix);
    }
    __glMultMatrix(&moved.matrix, &ts.projectionTop->matrix, &moved.mvp);
    return moved;
}

// What the list's records leave, the list skipped.
void leave(__glRenderContext *gc, const __glListRuns &lr, const Whole &w, const GLubyte *base, RunFate fate)
{
    for (GLuint s : w.steps) {
        if (s & kRunStep) {
            leaveCurrent(gc, lr, lr.runs[s & ~kRunStep]);
        } else {
            executeRecord(gc, base + s, word(base + s));
        }
    }
    if (w.cull != ~0u) {
        const GLboolean on = word(base + w.cull) == __GL_OP_Enable ? GL_TRUE : GL_FALSE;
        if (gc->state.enables.cullFace != on) {
            on ? __glim_Enable(GL_CULL_FACE) : __glim_Disable(GL_CULL_FACE);
        }
    }
    if (w.stipple) {
        gc->stippleBit = 0;
        gc->stippleRepeat = 0;
    }
    if (gc->dirty) {
        for (int i = 0; i < __GL_DIRTY_WORDS; i++) {
            gc->dirty->word[i] |= w.dirty[i];
        }
    }
    countSkipped(fate, w.runs);
}

} // namespace

Before before(__glRenderContext *gc, __glListRuns *lr, const GLubyte *base, const GLubyte *end, RunLook &drawn,
              bool &tested)
{
    tested = false;
    const bool inBall = seenBall == gc;
    seenBall = nullptr;
    const GLubyte state = __atomic_load_n(&lr->wholeState, __ATOMIC_ACQUIRE);
    if (state == kNot || !enabled.load(std::memory_order_relaxed)) {
        return kReplay;
    }
    if (state == kUnlooked) {
        lr->whole = look(*lr, base, end);
        __atomic_store_n(&lr->wholeState, GLubyte(lr->whole ? kUntaken : kNot), __ATOMIC_RELEASE);
        return kReplay;
    }
    const Whole &w = *lr->whole;
    if (!skippable(gc, w)) {
        return kReplay;
    }
    if (state == kUntaken) {
        return gc->dirty ? kTaking : kReplay;
    }
    __glTransform moved;
    if (inBall && w.runs == 1) {
        // Inside a ball just found seen: drawn without its own tests.
        seenLook(gc, matricesOf(gc, w, moved), w.bound, drawn);
        tested = true;
        return kReplay;
    }
    const RunFate fate = fateOf(gc, matricesOf(gc, w, moved), w.bound, drawn);
    if (fate == kDrawn) {
        tested = w.runs == 1;
        return kReplay;
    }
    leave(gc, *lr, w, base, fate);
    return kSkipped;
}

void taken(__glRenderContext *gc, __glListRuns *lr, const GLushort *held, bool all)
{
    GLushort *words = gc->dirty->word;
    for (int i = 0; i < __GL_DIRTY_WORDS; i++) {
        lr->whole->dirty[i] = words[i];
        words[i] |= held[i];
    }
    if (all) {
        __atomic_store_n(&lr->wholeState, GLubyte(kReady), __ATOMIC_RELEASE);
    }
}

// A box or ball is read as the bound of kBoxTriangles triangles: the depth
// words over at most 16 times as many pixels (and 256 more) are looked at.
constexpr GLuint kBoxTriangles = 4096;

namespace {

// Whether a box or ball the caller names may be told hidden: under the
// same conditions as a list's skip, with nothing being compiled and the
// whole skip on.
bool askable(const __glRenderContext *gc)
{
    return enabled.load(std::memory_order_relaxed) && !gc->lists.currentList && !gc->lists.keeping && testable(gc);
}

} // namespace

// Whether nothing drawn inside the box low .. high (object coordinates
// under the current modelview and projection matrices) would reach the
// window: the test of a list's joined runs (fateOf), made of the box as
// the bound of some triangles, where it may be asked (askable).
// `ball`: what is drawn lies in the ball of the given radius about the
// box's centre too (the box is then the one about that ball).
bool boxHidden(const __glRenderContext *gc, const GLfloat *low, const GLfloat *high, double ball)
{
    if (!askable(gc)) {
        return false;
    }
    __glListRuns::Run box{};
    double half = 0.0;
    for (int k = 0; k < 3; k++) {
        // (A NaN or infinite side, or low above high: no bound.)
        if (!(low[k] <= high[k]) || !std::isfinite(low[k]) || !std::isfinite(high[k])) {
            return false;
        }
        box.low[k] = low[k];
        box.high[k] = high[k];
        box.centre[k] = (double(low[k]) + double(high[k])) * 0.5;
        box.big[k] = std::max(std::fabs(double(low[k])), std::fabs(double(high[k])));
        const double side = double(high[k]) - double(low[k]);
        half += side * side;
    }
    box.bounded = GL_TRUE;
    box.radius = std::min(std::sqrt(half) * 0.5, ball) * (1.0 + 1e-9);
    box.shape = kTriangles;
    box.indexCount = 3 * kBoxTriangles;
    RunLook look;
    return fateOf(gc, *gc->transform.modelviewTop, box, look) != kDrawn;
}

} // namespace whole
} // namespace listrun

extern "C" {

GLAPI GLboolean GLAPIENTRY glBoxHiddenKRV(const GLfloat low[3], const GLfloat high[3])
{
    __GL_SETUP_OR_RETURN(GL_FALSE);
    listrun::whole::seenBall = nullptr;
    if (!low || !high) {
        return GL_FALSE;
    }
    return listrun::whole::boxHidden(gc, low, high, HUGE_VAL) ? GL_TRUE : GL_FALSE;
}

GLAPI GLboolean GLAPIENTRY glBallHiddenKRV(const GLfloat centre[3], GLfloat radius)
{
    __GL_SETUP_OR_RETURN(GL_FALSE);
    listrun::whole::seenBall = nullptr;
    if (!centre || !(radius >= 0.0f) || !std::isfinite(radius)) {
        return GL_FALSE;
    }
    if (!listrun::whole::askable(gc)) {
        return GL_FALSE;
    }
    // The ball is tested by its own window rectangle where that can be
    // told (a finite one: the box's sides are), else by the box's: the box
    // about the ball, widened by far more than the rounding of its sides
    // to single precision (ballFate sets up both).
    __glListRuns::Bounds ball;
    listrun::RunFate fate;
    if (!listrun::ballFateOf(gc, *gc->transform.modelviewTop, centre, radius, double(listrun::whole::kBoxTriangles),
                             ball, fate)) {
        return GL_FALSE;
    }
    if (fate != listrun::kUnseen) {
        if (fate == listrun::kHiddenRun) {
            return GL_TRUE;
        }
        listrun::whole::seenBall = gc;
        return GL_FALSE;
    }
    if (listrun::whole::boxHidden(gc, ball.low, ball.high, double(radius))) {
        return GL_TRUE;
    }
    listrun::whole::seenBall = gc;
    return GL_FALSE;
}

} // extern "C"

extern "C" void __glSetListWholeSkip(GLboolean on)
{
    listrun::whole::enabled.store(on != GL_FALSE, std::memory_order_relaxed);
}
