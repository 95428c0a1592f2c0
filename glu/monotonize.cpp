// The sweep: the polygon's vertices are taken in increasing (s, t) and the
// region is cut along diagonals into pieces monotone in s; every piece goes
// to the triangulator as soon as the vertex that closes it has been passed.
//
// A region is the inside area between an upper-boundary ray U (orient 0) and
// the lower-boundary ray L (orient 1) directly below it; L.vert is the
// region's pending vertex, L.mustconnect marks one that came from a merge.
#include <utility>

#include "tess.h"

// Chooses the projection: the coordinate plane in which the largest contour
// so far has the largest area, with the axes ordered so that this contour
// runs counter-clockwise in (s, t).
void __gl_close_contour(GLUtriangulatorObj *tobj)
{
    __gl_vert *first = tobj->contour;
    float syz = 0, sxz = 0, sxy = 0;
    __gl_vert *v = first;
    do {
        const float *a = v->coords, *b = v->next->coords;
        syz = float(double(syz) + (double(a[1]) * b[2] - double(a[2]) * b[1]));
        sxz = float(double(sxz) + (double(a[0]) * b[2] - double(a[2]) * b[0]));
        sxy = float(double(sxy) + (double(a[0]) * b[1] - double(a[1]) * b[0]));
        v = v->next;
    } while (v != first);

    struct Plane {
        float area;
        int s, t;
    } planes[3] = {{sxy, 0, 1}, {sxz, 0, 2}, {syz, 1, 2}};
    for (const Plane &p : planes) {
        if (p.area >= 0 && p.area > tobj->maxArea) {
            tobj->sAxis = p.s, tobj->tAxis = p.t;
            tobj->maxArea = p.area;
        } else if (p.area < 0 && -p.area > tobj->maxArea) {
            tobj->sAxis = p.t, tobj->tAxis = p.s;
            tobj->maxArea = -p.area;
        }
    }
    __gl_unclassify_all(first);
}

// Cuts the loop(s) through x and y along the diagonal x - y.  x keeps the
// loop x -> y -> ...; the copies x' and y' form the other one, y' -> x' ->
// old successors of x.  Returns x'.
__gl_vert *__gl_split_loop(GLUtriangulatorObj *tobj, __gl_vert *x, __gl_vert *y)
{
    // Cutting x to itself or to its successor would leave links that never
    // come round again.
    if (x == nullptr || y == nullptr || y->prev == nullptr || x->next == nullptr || x == y || x->next == y) {
        __gl_in_error(tobj, __GL_TESS_MISORIENTED);
    }
    __gl_vert *xc = __gl_new_vert(tobj);
    __gl_vert *yc = __gl_new_vert(tobj);
    for (auto [copy, from] : {std::pair{xc, x}, std::pair{yc, y}}) {
        copy->orig = from->orig;
        copy->orignext = from->orignext;
        copy->ray = from->ray;
        copy->vclass = from->vclass;
        copy->s = from->s;
        copy->t = from->t;
        copy->data = from->data;
    }
    __gl_vert *xnext = x->next, *yprev = y->prev;
    xc->prev = yc;
    xc->next = xnext;
    xnext->prev = xc;
    yc->next = xc;
    yc->prev = yprev;
    yprev->next = yc;
    x->next = y;
    y->prev = x;
    return xc;
}

namespace {

// The ray a vertex names, when it is still in the list.
bool live(const __gl_ray *r)
{
    return r != nullptr && r->orient >= 0 && r->next != nullptr && r->prev != nullptr;
}

__gl_ray *newRay(GLUtriangulatorObj *tobj, int orient, const __gl_vert *v, const __gl_vert *w)
{
    __gl_ray *r = __gl_new_ray(tobj, orient);
    __gl_recalc_ray(r, v, w);
    return r;
}

void startVertex(GLUtriangulatorObj *tobj, __gl_vert *v)
{
    if (v->ray != nullptr) {
        __gl_in_error(tobj, __GL_TESS_MISORIENTED); // a neighbour on its left was passed
    }
    __gl_ray *r = __gl_findray_raylist(tobj, v);
    if (r->orient != 0) {
        __gl_in_error(tobj, __GL_TESS_BAD_ORIENTATION);
    }
    __gl_ray *x = newRay(tobj, 0, v, v->prev);
    __gl_ray *y = newRay(tobj, 1, v, v->next);
    if (v->prev->vclass != __GL_VERT_MERGE) {
        v->prev->ray = x;
    }
    if (v->next->vclass != __GL_VERT_END) {
        v->next->ray = y;
    }
    y->vert = v;
    __gl_add2_raylist(r->prev, x, y);
}

void splitVertex(GLUtriangulatorObj *tobj, __gl_vert *v)
{
    if (v->ray != nullptr) {
        __gl_in_error(tobj, __GL_TESS_MISORIENTED);
    }
    __gl_ray *r = __gl_findray_raylist(tobj, v);
    if (r->orient != 1) {
        __gl_in_error(tobj, __GL_TESS_BAD_ORIENTATION);
    }
    __gl_ray *x = newRay(tobj, 1, v, v->next);
    if (v->next->vclass != __GL_VERT_END) {
        v->next->ray = x;
    }
    __gl_ray *y = newRay(tobj, 0, v, v->prev);
    if (v->prev->vclass != __GL_VERT_MERGE) {
        v->prev->ray = y;
    }
    x->vert = __gl_split_loop(tobj, v, r->vert);
    r->mustconnect = 0;
    r->vert = v;
    __gl_add2_raylist(r->prev, x, y);
}

void removeRays(GLUtriangulatorObj *tobj, __gl_ray *r)
{
    __gl_ray *below = r->next;
    __gl_remove2_raylist(tobj, r);
    __gl_delete_ray(tobj, r);
    __gl_delete_ray(tobj, below);
}

void endVertex(GLUtriangulatorObj *tobj, __gl_vert *v)
{
    __gl_ray *u = v->ray;
    if (!live(u)) {
        __gl_in_error(tobj, __GL_TESS_VERTEX_EDGE);
    }
    __gl_ray *l = u->next;
    __gl_checkray_vert(tobj, v, u->prev, l->next);
    if (l->mustconnect) {
        __gl_triangulateloop(tobj, __gl_split_loop(tobj, v, l->vert));
    }
    __gl_triangulateloop(tobj, v);
    removeRays(tobj, u);
}

void mergeVertex(GLUtriangulatorObj *tobj, __gl_vert *v)
{
    __gl_ray *l1 = v->ray;
    if (!live(l1) || !live(l1->next)) {
        __gl_in_error(tobj, __GL_TESS_VERTEX_EDGE);
    }
    __gl_ray *u2 = l1->next;
    __gl_ray *l2 = u2->next;
    __gl_checkray_vert(tobj, v, l1->prev, l2);
    if (l1->mustconnect) {
        __gl_vert *pending = l1->vert;
        v = __gl_split_loop(tobj, v, pending);
        __gl_triangulateloop(tobj, pending->next);
    }
    if (u2->mustconnect) {
        __gl_in_error(tobj, __GL_TESS_INTERSECTING);
    }
    if (l2->mustconnect) {
        __gl_triangulateloop(tobj, __gl_split_loop(tobj, v, l2->vert));
    }
    l2->vert = v;
    l2->mustconnect = 1;
    removeRays(tobj, l1);
}

void lowerVertex(GLUtriangulatorObj *tobj, __gl_vert *v)
{
    __gl_ray *l = v->ray;
    if (!live(l)) {
        __gl_in_error(tobj, __GL_TESS_VERTEX_EDGE);
    }
    __gl_checkray_vert(tobj, v, l->prev, l->next);
    __gl_recalc_ray(l, v, v->next);
    if (v->next->vclass != __GL_VERT_END) {
        v->next->ray = l;
    }
    if (l->mustconnect) {
        l->vert = __gl_split_loop(tobj, v, l->vert);
        l->mustconnect = 0;
        __gl_triangulateloop(tobj, v);
    } else {
        l->vert = v;
    }
}

void upperVertex(GLUtriangulatorObj *tobj, __gl_vert *v)
{
    __gl_ray *u = v->ray;
    if (!live(u)) {
        __gl_in_error(tobj, __GL_TESS_VERTEX_EDGE);
    }
    __gl_checkray_vert(tobj, v, u->prev, u->next);
    __gl_recalc_ray(u, v, v->prev);
    if (v->prev->vclass != __GL_VERT_MERGE) {
        v->prev->ray = u;
    }
    __gl_ray *l = u->next;
    if (l->mustconnect) {
        __gl_triangulateloop(tobj, __gl_split_loop(tobj, v, l->vert));
        l->mustconnect = 0;
    }
    l->vert = v;
}

} // namespace

void __gl_monotonize(GLUtriangulatorObj *tobj)
{
    __gl_sort_priorityq(tobj);
    while (__gl_more_priorityq(tobj)) {
        __gl_vert *v = __gl_remove_priorityq(tobj);
        if (v->vclass == 0) {
            // The leftmost vertex of a contour not met before: outside every
            // region it must run counter-clockwise, inside one clockwise.
            __gl_ray *r = __gl_findray_raylist(tobj, v);
            if (r->orient == __gl_ccw_vert(v)) {
                __gl_reverse_vert(v);
            }
            __gl_classify_all(v);
        }
        switch (v->vclass) {
        case __GL_VERT_DEGENERATE: __gl_in_error(tobj, __GL_TESS_VERTEX_EDGE);
        case __GL_VERT_SINGLE: break;
        case __GL_VERT_START: startVertex(tobj, v); break;
        case __GL_VERT_SPLIT: splitVertex(tobj, v); break;
        case __GL_VERT_END: endVertex(tobj, v); break;
        case __GL_VERT_MERGE: mergeVertex(tobj, v); break;
        case __GL_VERT_LOWER: lowerVertex(tobj, v); break;
        case __GL_VERT_UPPER: upperVertex(tobj, v); break;
        default: __gl_in_error(tobj, __GL_TESS_MISORIENTED);
        }
    }
}
