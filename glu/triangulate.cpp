// Triangulation of one monotone loop: its two chains are walked in
// increasing s with a stack, and every vertex cuts off the triangles it can
// see as one fan.  Fans of two or more triangles go out as GL_TRIANGLE_FAN
// primitives, single triangles are gathered in one GL_TRIANGLES primitive;
// with an edge-flag callback everything goes out as GL_TRIANGLES.
#include <cstdlib>

#include "tess.h"

// Turns a loop into triangles by merging its two chains onto the stack vdata, with the walk kept
// apart from the output. __gl_triangulateloop counts the vertices, __gl_triangulate sizes the
// stack and feeds step one vertex at a time, and step decides which triangles to cut. A cut goes
// out as beginFan, then the hub and its rim through emitVert, then endFan. batchOpen outlives the
// single loop, so the shared GL_TRIANGLES primitive stays open until a fan, __gl_end_batch or an
// abandon closes it.
enum { SIDE_BOTTOM = 0, SIDE_TOP = 1, SIDE_LAST = 2 };
enum { MODE_TRIANGLES = 4, MODE_FAN_SPLIT = 6, MODE_DIRECT = -1 };

void __gl_clear_triangulate(GLUtriangulatorObj *tobj)
{
    std::free(tobj->vdata);
    tobj->vdata = nullptr;
    tobj->vcount = 0;
    tobj->stackAllocated = 0;
    tobj->vdatatop = -1;
}

void __gl_init_triangulate(GLUtriangulatorObj *tobj, int n)
{
    // The stack is kept between loops and replaced only when too small. Its contents are not
    // carried over, so this must run before the first push.
    if (tobj->stackAllocated && n <= tobj->vcount) {
        return;
    }
    int count = n;
    if (tobj->stackAllocated) {
        __gl_clear_triangulate(tobj);
        // The first allocation is exact and later ones double: a loop of 10 gets 10 slots, then
        // one of 12 gets 24, which also holds a later 20. Above 2^29 the doubling is skipped to
        // keep the count within an int.
        count = n > (1 << 29) ? n : 2 * n;
    }
    tobj->vdata = static_cast<__gl_vert **>(std::malloc(size_t(count) * sizeof(__gl_vert *)));
    if (tobj->vdata == nullptr) {
        __gl_out_of_memory();
    }
    tobj->vcount = count;
    tobj->stackAllocated = 1;
}

// ---------------------------------------------------------------------------
// Emission.

static void callBegin(GLUtriangulatorObj *tobj, GLenum type)
{
    if (tobj->beginCallback != nullptr) {
        tobj->beginCallback(type);
        // Records that an end is owed, which __gl_cleanup relies on when a polygon is abandoned.
        tobj->begun = 1;
    }
}

static void callEnd(GLUtriangulatorObj *tobj)
{
    if (tobj->endCallback != nullptr) {
        tobj->endCallback();
        tobj->begun = 0;
    }
}

void __gl_end_batch(GLUtriangulatorObj *tobj)
{
    if (tobj->batchOpen) {
        callEnd(tobj);
    }
    tobj->batchOpen = 0;
}

static void emitTriangle(GLUtriangulatorObj *tobj, __gl_vert *a, __gl_vert *b, __gl_vert *c)
{
    __gl_vert *tri[3] = {a, b, c};
    for (int i = 0; i < 3; i++) {
        __gl_vert *x = tri[i], *y = tri[(i + 1) % 3];
        // The edge from x to y is a boundary edge when y stands for the vertex that followed x in
        // the caller's contour.
        unsigned char flag = x->orignext == y->orig ? 1 : 0;
        // Only changes are reported, before the vertex they apply to: after a 0, the flags 1, 1, 0
        // give calls at the first and third vertex.
        if (flag != tobj->edgeFlag) {
            tobj->edgeFlag = flag;
            if (tobj->edgeFlagCallback != nullptr) {
                tobj->edgeFlagCallback(flag);
            }
        }
        if (tobj->vertexCallback != nullptr) {
            tobj->vertexCallback(x->data);
        }
    }
}

static void emitVert(GLUtriangulatorObj *tobj, __gl_vert *v)
{
    switch (tobj->primMode) {
    case MODE_DIRECT:
        if (tobj->vertexCallback != nullptr) {
            tobj->vertexCallback(v->data);
        }
        return;
    case MODE_TRIANGLES:
        if (tobj->primCount < 2) {
            tobj->primBuf[tobj->primCount++] = v;
            return;
        }
        emitTriangle(tobj, tobj->primBuf[0], tobj->primBuf[1], v);
        tobj->primCount = 0;
        return;
    default: // a fan split into triangles
        if (tobj->primCount < 2) {
            tobj->primBuf[tobj->primCount++] = v;
            return;
        }
        if (tobj->vertexCallback != nullptr) {
            emitTriangle(tobj, tobj->primBuf[0], tobj->primBuf[1], v);
        }
        // primBuf[0] keeps the hub while primBuf[1] moves along the rim and primCount stays 2: v,
        // a, b, c gives (v, a, b) and (v, b, c).
        tobj->primBuf[1] = v;
        return;
    }
}

static void beginFan(GLUtriangulatorObj *tobj, int triangles)
{
    if (triangles == 1 || tobj->edgeFlagCallback != nullptr) {
        tobj->primMode = triangles == 1 ? MODE_TRIANGLES : MODE_FAN_SPLIT;
        tobj->primCount = 0;
        if (!tobj->batchOpen) {
            tobj->batchOpen = 1;
            callBegin(tobj, GL_TRIANGLES);
        }
        return;
    }
    tobj->primMode = MODE_DIRECT;
    // Primitives cannot nest, so an open batch must end before the fan begins.
    if (tobj->batchOpen) {
        tobj->batchOpen = 0;
        callEnd(tobj);
    }
    callBegin(tobj, GL_TRIANGLE_FAN);
}

static void endFan(GLUtriangulatorObj *tobj)
{
    // beginFan leaves batchOpen set for batched triangles and clear for a fan of its own, so only
    // the latter is ended here.
    if (!tobj->batchOpen) {
        callEnd(tobj);
    }
}

// ---------------------------------------------------------------------------
// The stack walk.

// Twice the signed area of (v, p, q) rounded to single precision.
static float area(const __gl_vert *v, const __gl_vert *p, const __gl_vert *q)
{
    // Positive when v, p, q turn counterclockwise: (0,0), (1,0), (0,1) gives 1.
    return float(double(v->s) * (double(p->t) - double(q->t)) - double(p->s) * (double(v->t) - double(q->t)) +
                 double(q->s) * (double(v->t) - double(p->t)));
}

static void step(GLUtriangulatorObj *tobj, __gl_vert *v, int side)
{
    if (tobj->vdatatop + 1 >= tobj->vcount) {
        __gl_in_error(tobj, __GL_TESS_MISORIENTED); // more vertices than the loop has
    }
    __gl_vert **stack = tobj->vdata;
    int m = ++tobj->vdatatop;
    stack[m] = v;
    // Two vertices make no triangle yet; the second one fixes which chain the stack belongs to.
    if (m <= 1) {
        tobj->lastSide = side;
        return;
    }
    tobj->mark = m;
    if (side == tobj->lastSide && side != SIDE_LAST) {
        int j = m;
        for (int k = m - 1; k >= 1; k--) {
            float a = area(v, stack[k], stack[k - 1]);
            // The scan goes down the stack while the triangles turn the right way for this side.
            // Zero area counts as visible, so collinear vertices are cut off too; the negated
            // tests also stop at a NaN.
            if (side == SIDE_TOP ? !(a >= 0) : !(a <= 0)) {
                break;
            }
            j = k;
        }
        if (j == m) {
            return; // nothing visible yet: v stays on the stack
        }
        beginFan(tobj, m - j);
        emitVert(tobj, v);
        // The rim is entries m-1 to j-1, one more than the m-j triangles: m = 3 and j = 1 gives v,
        // 2, 1, 0. The bottom chain goes out in reverse so that both sides yield counterclockwise
        // triangles.
        if (side == SIDE_TOP) {
            for (int k = m - 1; k >= j - 1; k--) {
                emitVert(tobj, stack[k]);
            }
        } else {
            for (int k = j - 1; k <= m - 1; k++) {
                emitVert(tobj, stack[k]);
            }
        }
        endFan(tobj);
        // Entry j-1 ends the rim and stays, as later vertices may still need it; v replaces the
        // entries that were cut off.
        stack[j] = v;
        tobj->vdatatop = j;
        return;
    }
    // v is on the opposite chain or ends the loop, so in a monotone loop it sees the whole stack
    // and no area test is made. The m older entries give m-1 triangles.
    beginFan(tobj, m - 1);
    emitVert(tobj, v);
    if (tobj->lastSide == SIDE_TOP) {
        for (int k = m - 1; k >= 0; k--) {
            emitVert(tobj, stack[k]);
        }
    } else {
        for (int k = 0; k <= m - 1; k++) {
            emitVert(tobj, stack[k]);
        }
    }
    endFan(tobj);
    // The newest entry of the old chain and v form the edge that bounds the untriangulated rest,
    // and the stack now belongs to v's chain.
    stack[0] = stack[m - 1];
    stack[1] = v;
    tobj->vdatatop = 1;
    tobj->lastSide = tobj->lastSide == SIDE_TOP ? SIDE_BOTTOM : SIDE_TOP;
}

static void advanceTop(GLUtriangulatorObj *tobj)
{
    __gl_vert *v = tobj->vtop;
    // The top chain runs along prev. It stops when the next vertex is already held by the bottom
    // chain, so the vertex where they meet is visited once.
    tobj->vtop = (v == tobj->vlast || v->prev == tobj->vbottom) ? nullptr : v->prev;
}

static void advanceBottom(GLUtriangulatorObj *tobj)
{
    __gl_vert *v = tobj->vbottom;
    tobj->vbottom = (v == tobj->vlast || v->next == tobj->vtop) ? nullptr : v->next;
}

void __gl_triangulate(GLUtriangulatorObj *tobj, __gl_vert *v, int n)
{
    __gl_init_triangulate(tobj, n);
    tobj->vdatatop = -1;
    tobj->vlast = __gl_last_vert(v);
    __gl_vert *first = __gl_first_vert(v);
    tobj->vdata[++tobj->vdatatop] = first;
    tobj->vtop = tobj->vbottom = first;
    advanceTop(tobj);
    advanceBottom(tobj);
    // A loop of two fails here, because both chains would need the same second vertex. A single
    // vertex passes and emits nothing.
    if (n >= 2 && (tobj->vtop == nullptr || tobj->vbottom == nullptr)) {
        __gl_in_error(tobj, __GL_TESS_MISORIENTED); // a loop without two chains
    }
    while (tobj->vtop != nullptr && tobj->vbottom != nullptr) {
        // The vertex with the smaller s goes first, and the bottom chain wins a tie.
        if (tobj->vtop->s >= tobj->vbottom->s) {
            step(tobj, tobj->vbottom, SIDE_BOTTOM);
            advanceBottom(tobj);
        } else {
            step(tobj, tobj->vtop, SIDE_TOP);
            advanceTop(tobj);
        }
    }
    while (tobj->vtop != nullptr) {
        __gl_vert *w = tobj->vtop;
        // Advancing before the step shows whether w is the final vertex. SIDE_LAST then makes step
        // fan out the whole stack even if w is on the same chain.
        advanceTop(tobj);
        step(tobj, w, tobj->vtop == nullptr ? SIDE_LAST : SIDE_TOP);
    }
    while (tobj->vbottom != nullptr) {
        __gl_vert *w = tobj->vbottom;
        advanceBottom(tobj);
        step(tobj, w, tobj->vbottom == nullptr ? SIDE_LAST : SIDE_BOTTOM);
    }
    tobj->vdatatop = -1;
}

void __gl_triangulateloop(GLUtriangulatorObj *tobj, __gl_vert *v)
{
    // The count is a full int: loops of any size get a stack that holds them.
    int n = 0;
    __gl_vert *w = v;
    do {
        n++;
        w = w->next;
    } while (w != v);
    __gl_triangulate(tobj, v, n);
}
