// The tessellator's vertex records: extreme vertices of a loop, reversal,
// turn direction and the sweep classes.
#include "tess.h"

// The pool is made on first use and kept in tobj->vertpool, so a repeated call changes nothing. It
// must run before __gl_new_vert, since __gl_new_buffer treats a null pool as an internal fault.
void __gl_init_verts(GLUtriangulatorObj *tobj)
{
    if (tobj->vertpool == nullptr) {
        tobj->vertpool = __gl_new_pool(sizeof(__gl_vert), 256, "vert_pool");
    }
}

// The record may be fresh from malloc or recycled from the free list, so its fields hold garbage
// until the caller sets them.
__gl_vert *__gl_new_vert(GLUtriangulatorObj *tobj)
{
    return static_cast<__gl_vert *>(__gl_new_buffer(tobj->vertpool));
}

void __gl_free_verts(GLUtriangulatorObj *tobj)
{
    if (tobj->vertpool != nullptr) {
        __gl_clear_pool(tobj->vertpool);
    }
}

// Smallest s, ties by smallest t; the first found wins exact ties.
__gl_vert *__gl_first_vert(__gl_vert *v)
{
    __gl_vert *best = v;
    for (__gl_vert *w = v->next; w != v; w = w->next) {
        if (w->s < best->s || (w->s == best->s && w->t < best->t)) {
            best = w;
        }
    }
    return best;
}

// Largest s, ties by largest t.
__gl_vert *__gl_last_vert(__gl_vert *v)
{
    __gl_vert *best = v;
    for (__gl_vert *w = v->next; w != v; w = w->next) {
        if (w->s > best->s || (w->s == best->s && w->t > best->t)) {
            best = w;
        }
    }
    return best;
}

__gl_vert *__gl_reverse_vert(__gl_vert *v)
{
    __gl_vert *w = v;
    do {
        // The old next is saved before the links are swapped, because after the swap w->next leads
        // backwards. orignext is not touched, so a reversal belongs before __gl_classify_all,
        // which derives it from next.
        __gl_vert *n = w->next;
        w->next = w->prev;
        w->prev = n;
        w = n;
    } while (w != v);
    return v;
}

// Twice the signed area of p -> v -> n in double: positive on a left turn.
static double turn(const __gl_vert *p, const __gl_vert *v, const __gl_vert *n)
{
    return double(v->s) * (double(n->t) - double(p->t)) + double(n->s) * (double(p->t) - double(v->t)) +
           double(p->s) * (double(v->t) - double(n->t));
}

int __gl_ccw_vert(const __gl_vert *v)
{
    const __gl_vert *p = v->prev, *n = v->next;
    double d = turn(p, v, n);
    if (d > 0) {
        return 1;
    }
    if (d < 0) {
        return 0;
    }
    // No area: the three points are in line, and the answer is 1 when t falls from p to n. A NaN
    // result lands here too.
    return p->t > n->t ? 1 : 0;
}

int __gl_classify_vert(const __gl_vert *v)
{
    const __gl_vert *p = v->prev, *n = v->next;
    if (p->s < v->s && v->s < n->s) {
        return __GL_VERT_LOWER;
    }
    if (p->s > v->s && v->s > n->s) {
        return __GL_VERT_UPPER;
    }
    if (p->s == v->s && v->s == n->s) {
        if (v->t > p->t) {
            return __GL_VERT_LOWER;
        }
        if (v->t < p->t) {
            return __GL_VERT_UPPER;
        }
        // t is neither above nor below that of p: the points coincide, as in a one-vertex loop,
        // and give SINGLE. DEGENERATE is left for a NaN.
        return v->t == p->t ? __GL_VERT_SINGLE : __GL_VERT_DEGENERATE;
    }
    // The edge p -> v runs at constant s, so comparing t tells the turn without an area. With p
    // (1,0), v (1,1) and n (0,1) as (s,t), the loop turns left and comes back: END.
    if (p->s == v->s) {
        if (v->t > p->t) {
            return n->s < v->s ? __GL_VERT_END : n->s > v->s ? __GL_VERT_LOWER : __GL_VERT_DEGENERATE;
        }
        if (v->t < p->t) {
            return n->s > v->s ? __GL_VERT_START : n->s < v->s ? __GL_VERT_UPPER : __GL_VERT_DEGENERATE;
        }
        return __GL_VERT_DEGENERATE;
    }
    if (v->s == n->s) {
        if (v->t > n->t) {
            return p->s < v->s ? __GL_VERT_MERGE : p->s > v->s ? __GL_VERT_UPPER : __GL_VERT_DEGENERATE;
        }
        if (v->t < n->t) {
            return p->s > v->s ? __GL_VERT_SPLIT : p->s < v->s ? __GL_VERT_LOWER : __GL_VERT_DEGENERATE;
        }
        return __GL_VERT_DEGENERATE;
    }
    // With ordered coordinates both neighbours now lie on the same side in s, so the turn decides:
    // left gives END or START, right gives MERGE or SPLIT. Narrowing to float can make a tiny area
    // 0, which counts as DEGENERATE.
    float area = float(turn(p, v, n));
    if (p->s < v->s && n->s < v->s) {
        return area < 0 ? __GL_VERT_MERGE : area > 0 ? __GL_VERT_END : __GL_VERT_DEGENERATE;
    }
    if (p->s > v->s && n->s > v->s) {
        return area < 0 ? __GL_VERT_SPLIT : area > 0 ? __GL_VERT_START : __GL_VERT_DEGENERATE;
    }
    return __GL_VERT_DEGENERATE; // a NaN among the coordinates
}

int __gl_classify_all(__gl_vert *v)
{
    int all = 0;
    __gl_vert *w = v;
    do {
        w->orignext = w->next->orig;
        w->vclass = __gl_classify_vert(w);
        all |= w->vclass;
        w = w->next;
    } while (w != v);
    return all;
}

void __gl_unclassify_all(__gl_vert *v)
{
    __gl_vert *w = v;
    do {
        w->vclass = 0;
        w = w->next;
    } while (w != v);
}

// A result of 0 from __gl_above_ray passes both tests; only a strict sign on the wrong side is
// reported as intersecting.
void __gl_checkray_vert(GLUtriangulatorObj *tobj, const __gl_vert *v, const __gl_ray *above, const __gl_ray *below)
{
    if (__gl_above_ray(below, v) < 0 || __gl_above_ray(above, v) > 0) {
        __gl_in_error(tobj, __GL_TESS_INTERSECTING);
    }
}
