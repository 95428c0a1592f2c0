// The ray list: the edges that cross the sweep line, from top to bottom,
// between two sentinels that every point lies below and above.
#include "tess.h"

void __gl_init_raylist(GLUtriangulatorObj *tobj)
{
    if (tobj->raypool == nullptr) {
        tobj->raypool = __gl_new_pool(sizeof(__gl_ray), 32, "tobj->raypool");
    }
    __gl_ray *top = __gl_new_ray(tobj, 1);
    __gl_ray *bottom = __gl_new_ray(tobj, 0);
    top->a = 0, top->b = 0, top->c = -1;
    bottom->a = 0, bottom->b = 0, bottom->c = 1;
    top->next = top->prev = bottom;
    bottom->next = bottom->prev = top;
    tobj->raylist = top;
}

__gl_ray *__gl_new_ray(GLUtriangulatorObj *tobj, int orient)
{
    auto *r = static_cast<__gl_ray *>(__gl_new_buffer(tobj->raypool));
    r->next = r->prev = nullptr;
    r->vert = nullptr;
    r->orient = orient;
    r->mustconnect = 0;
    r->a = r->b = r->c = 0;
    return r;
}

void __gl_delete_ray(GLUtriangulatorObj *tobj, __gl_ray *r)
{
    // A given-back ray may still be named by a vertex of a broken polygon:
    // the mark lets the sweep refuse it (its first word is the free link).
    r->orient = -1;
    r->prev = nullptr;
    __gl_free_buffer(tobj->raypool, r);
}

void __gl_recalc_ray(__gl_ray *r, const __gl_vert *v, const __gl_vert *w)
{
    r->a = float(double(v->t) - double(w->t));
    r->b = float(double(w->s) - double(v->s));
    r->c = float(-double(r->b) * double(w->t) - double(r->a) * double(w->s));
}

int __gl_above_ray(const __gl_ray *r, const __gl_vert *v)
{
    float e = float(double(r->a) * double(v->s) + double(r->b) * double(v->t) + double(r->c));
    if (e > 0) {
        return 1;
    }
    if (e < 0) {
        return -1;
    }
    return 0;
}

__gl_ray *__gl_findray_raylist(GLUtriangulatorObj *tobj, const __gl_vert *v)
{
    __gl_ray *r = tobj->raylist;
    while (__gl_above_ray(r, v) < 0) {
        r = r->next;
    }
    return r;
}

void __gl_add2_raylist(__gl_ray *r, __gl_ray *x, __gl_ray *y)
{
    __gl_ray *below = r->next;
    r->next = x;
    x->prev = r;
    x->next = y;
    y->prev = x;
    y->next = below;
    below->prev = y;
}

void __gl_remove2_raylist(GLUtriangulatorObj *tobj, __gl_ray *r)
{
    // The list is circular: the bottom sentinel lies just above the top one.
    __gl_ray *top = tobj->raylist, *bottom = top->prev;
    __gl_ray *s = r->next;
    if (r == top || r == bottom || s == top || s == bottom) {
        __gl_in_error(tobj, __GL_TESS_ILLEGAL_DATA);
    }
    __gl_ray *above = r->prev, *below = s->next;
    above->next = below;
    below->prev = above;
}

void __gl_free_raylist(GLUtriangulatorObj *tobj)
{
    if (tobj->raypool != nullptr) {
        __gl_clear_pool(tobj->raypool);
    }
    tobj->raylist = nullptr;
}
