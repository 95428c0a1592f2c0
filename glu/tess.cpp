// The polygon tessellator's public functions and its error exit.
#include <cstdlib>
#include <initializer_list>

#include "tess.h"

namespace {

// Takes a polygon from the caller vertex by vertex, queues the records, and runs the sweep when
// the polygon ends. The polygon calls do their work inside guarded, so an error thrown further
// down becomes an abandon that resets the work memory, closes an open primitive and tells the
// error callback. The nesting count keeps the calls in order: begin takes it from 0 to 1, contour
// and vertex calls need it nonzero, and end takes it back to 0. Error numbers start at 1 and index
// the message table directly.
const char *const tessErrors[] = {
    "",
    "missing gluEndPolygon",
    "missing gluBeginPolygon",
    "bad orientation or intersecting edges",
    "vertex/edge intersection",
    "misoriented or self-intersecting loops",
    "coincident vertices",
    "illegal data",
    "intersecting edges",
};

} // namespace

const GLubyte *__glTessErrorString(int number)
{
    // The table has indexes 0 to 8, so -1 or 9 gives null instead of a read outside it.
    if (number < 0 || number >= int(sizeof tessErrors / sizeof tessErrors[0])) {
        return nullptr;
    }
    return reinterpret_cast<const GLubyte *>(tessErrors[number]);
}

void __gl_in_error(GLUtriangulatorObj *, int number)
{
    // Number 1 maps to GLU_TESS_ERROR1 itself and number 7 to GLU_TESS_ERROR1 + 6.
    throw __gl_tess_error{GLenum(GLU_TESS_ERROR1 - 1 + number)};
}

void __gl_out_of_memory()
{
    throw __gl_tess_error{GLU_OUT_OF_MEMORY};
}

void __gl_cleanup(GLUtriangulatorObj *tobj)
{
    // begun tells whether a begin callback still awaits its end, so a caller who heard no begin
    // gets no stray end.
    if (tobj->begun) {
        if (tobj->endCallback != nullptr) {
            tobj->endCallback();
        }
        tobj->begun = 0;
        tobj->batchOpen = 0;
    }
    tobj->batchOpen = 0;
    tobj->nesting = 0;
}

static void clearPool(__gl_pool *p)
{
    // A pool can still be null here, as when a vertex arrives before the first gluBeginPolygon.
    if (p != nullptr && p->magic == __GL_POOL_ALIVE) {
        __gl_clear_pool(p);
    }
}

// Abandons the polygon in progress: the work memory goes, an open primitive
// is ended, and the error callback hears the code.
void __gl_tess_abandon(GLUtriangulatorObj *tobj, GLenum code)
{
    __gl_clear_sort(tobj);
    __gl_clear_triangulate(tobj);
    clearPool(tobj->raypool);
    clearPool(tobj->vertpool);
    tobj->raylist = nullptr;
    __gl_free_priorityq(tobj);
    tobj->contour = nullptr;
    // The buffered vertices point into the pool cleared above, so they must be dropped with it.
    tobj->primCount = 0;
    // The end callback goes out before the error callback. Nesting is 0 from here on, so further
    // vertex calls report a missing begin until a new polygon starts.
    __gl_cleanup(tobj);
    if (tobj->errorCallback != nullptr) {
        tobj->errorCallback(code);
    }
}

// Runs one step of the polygon protocol; an error inside abandons the
// polygon and returns at once.
template <typename Step>
static void guarded(GLUtriangulatorObj *tobj, Step step)
{
    try {
        step();
    } catch (const __gl_tess_error &e) {
        __gl_tess_abandon(tobj, e.code);
    }
}

extern "C" {

GLAPI GLUtriangulatorObj *gluNewTess(void)
{
    // Zeroed memory makes the callbacks, pools and work arrays null, which the code reads as not
    // set or not yet allocated.
    auto *tobj = static_cast<GLUtriangulatorObj *>(std::calloc(1, sizeof(GLUtriangulatorObj)));
    if (tobj != nullptr) {
        tobj->primMode = 4;
        // -1 marks an empty stack, since 0 would name its first slot.
        tobj->vdatatop = -1;
    }
    return tobj;
}

GLAPI void gluTessCallback(GLUtriangulatorObj *tobj, GLenum which, void (*fn)(void))
{
    if (tobj == nullptr) {
        return;
    }
    switch (which) {
    case GLU_BEGIN: tobj->beginCallback = reinterpret_cast<__glTessBeginProc>(fn); break;
    case GLU_VERTEX: tobj->vertexCallback = reinterpret_cast<__glTessVertexProc>(fn); break;
    case GLU_END: tobj->endCallback = reinterpret_cast<__glTessEndProc>(fn); break;
    case GLU_ERROR: tobj->errorCallback = reinterpret_cast<__glTessErrorProc>(fn); break;
    case GLU_EDGE_FLAG: tobj->edgeFlagCallback = reinterpret_cast<__glTessEdgeFlagProc>(fn); break;
    default: break;
    }
}

GLAPI void gluDeleteTess(GLUtriangulatorObj *tobj)
{
    if (tobj == nullptr) {
        return;
    }
    __gl_clear_sort(tobj);
    __gl_clear_triangulate(tobj);
    __gl_free_priorityq(tobj);
    // Abandoning a polygon only clears these pools for reuse; here they are freed for good, before
    // the record that points to them.
    for (__gl_pool *p : {tobj->vertpool, tobj->raypool}) {
        if (p != nullptr && p->magic == __GL_POOL_ALIVE) {
            __gl_free_pool(p);
        }
    }
    std::free(tobj);
}

GLAPI void gluBeginPolygon(GLUtriangulatorObj *tobj)
{
    if (tobj == nullptr) {
        return;
    }
    guarded(tobj, [tobj] {
        // A second begin finds 1 and raises the error, which drops the outer polygon as well.
        if (tobj->nesting++ != 0) {
            __gl_in_error(tobj, __GL_TESS_MISSING_END);
        }
        __gl_init_priorityq(tobj, 17);
        __gl_init_verts(tobj);
        __gl_init_raylist(tobj);
        tobj->maxArea = 0;
        tobj->contour = nullptr;
    });
}

GLAPI void gluNextContour(GLUtriangulatorObj *tobj, GLenum /*type*/)
{
    if (tobj == nullptr) {
        return;
    }
    guarded(tobj, [tobj] {
        if (tobj->nesting == 0) {
            __gl_in_error(tobj, __GL_TESS_MISSING_BEGIN);
        }
        if (tobj->contour != nullptr) {
            __gl_close_contour(tobj);
        }
        // With contour null, the next vertex starts a new loop.
        tobj->contour = nullptr;
    });
}

GLAPI void gluTessVertex(GLUtriangulatorObj *tobj, GLdouble v[3], void *data)
{
    if (tobj == nullptr) {
        return;
    }
    guarded(tobj, [tobj, v, data] {
        if (tobj->nesting == 0) {
            __gl_in_error(tobj, __GL_TESS_MISSING_BEGIN);
        }
        __gl_vert *w = __gl_new_vert(tobj);
        w->orig = w;
        w->orignext = nullptr;
        w->vclass = 0;
        w->s = w->t = 0;
        w->coords[0] = float(v[0]);
        w->coords[1] = float(v[1]);
        w->coords[2] = float(v[2]);
        w->ray = nullptr;
        w->data = data;
        __gl_vert *c = tobj->contour;
        if (c == nullptr) {
            w->next = w->prev = w;
            tobj->contour = w;
        } else {
            // Inserting before the head c appends at the tail of the circular list: A, B, C links
            // as A, B, C, A with A still the head. c->prev is overwritten last because the steps
            // before it need the old tail.
            w->prev = c->prev;
            w->next = c;
            c->prev->next = w;
            c->prev = w;
        }
        __gl_add_priorityq(tobj, w);
    });
}

GLAPI void gluEndPolygon(GLUtriangulatorObj *tobj)
{
    if (tobj == nullptr) {
        return;
    }
    guarded(tobj, [tobj] {
        // An end without a begin wraps the unsigned count to its maximum, which is nonzero and so
        // raises the error; abandoning resets it.
        if (--tobj->nesting != 0) {
            __gl_in_error(tobj, __GL_TESS_MISSING_BEGIN);
        }
        if (tobj->contour != nullptr) {
            __gl_close_contour(tobj);
        }
        tobj->contour = nullptr;
        // 255 equals neither flag value, 0 or 1, so the first flag computed always counts as a
        // change.
        tobj->edgeFlag = 255;
        __gl_setpriority_priorityq(tobj, tobj->sAxis, tobj->tAxis);
        __gl_monotonize(tobj);
        // The shared triangle primitive may still be open after the sweep and has to be ended once
        // no more triangles can come.
        __gl_end_batch(tobj);
        __gl_free_verts(tobj);
        __gl_free_priorityq(tobj);
        __gl_free_raylist(tobj);
    });
}

} // extern "C"
