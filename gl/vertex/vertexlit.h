// The steps of vertex validation that lighting asks for (validate.cpp):
// the eye-space normal, the eye coordinates and the lit colours, written
// once for the validation of a single vertex, which reads the matrices and
// the lighting state as it goes, and for the list replay of a vertex run,
// which takes what they read once for all the vertices of the run
// (Prepared): the matrices' columns in double, whether normals are
// normalised, whether the lights take the short way.  Either way the same
// products and sums in the same order, so the same values.
#ifndef KRVGL_VERTEXLIT_H
#define KRVGL_VERTEXLIT_H

#include "glcontext.h"
#include "vertexdone.h"
#include "xform.h"

// The front colour of a vertex not at infinity, as __glCalcRGBColor makes it.
typedef void (*__glFrontColorProc)(__glRenderContext *gc, __glVertexRecord *vx);

extern "C" {
// Where every enabled light takes the short way of infinite lighting
// (gc->light.infiniteRGB) and __glCalcRGBColor is the colour proc: the
// front colour of a vertex not at infinity as __glCalcRGBColor makes it,
// without looking up or keeping the colours kept by normal (the same
// colour as a kept one), written out for the lights and the front material
// of now (how many lights, whether the specular terms always take the
// power routine): valid until the next validation.  Null otherwise.
__glFrontColorProc __glPickFrontInfiniteRGBColor(const __glRenderContext *gc);
}

namespace vertexlit {

// A matrix as validation transforms by it, read through its procs at each
// transform.
struct Direct {
    const __glMatrix &m;
    template <int N>
    [[gnu::always_inline]] void transform(__glCoord *res, const GLfloat *v) const
    {
        xform::transform<N>(res, v, m);
    }
};

// The same matrix with its columns in double taken once, where its procs
// are the picker's (kind 1 general, 2 affine; 0 another's, called).
struct Taken {
    const __glMatrix *m;
#if defined(__SSE2__)
    int kind;
    xform::Columns columns;
#endif
    explicit Taken(const __glMatrix &mm)
        : m(&mm)
#if defined(__SSE2__)
          ,
          kind(mm.xf4 == xform::xf4General && mm.xf3 == xform::xf3General ? 1
               : mm.xf4 == xform::xf4Affine && mm.xf3 == xform::xf3Affine ? 2
                                                                          : 0),
          columns(mm.matrix)
#endif
    {
    }
    template <int N>
    [[gnu::always_inline]] void transform(__glCoord *res, const GLfloat *v) const
    {
#if defined(__SSE2__)
        if (kind == 1) {
            xform::apply<N, false>(res, v, columns);
            return;
        }
        if (kind == 2) {
            xform::apply<N, true>(res, v, columns);
            return;
        }
#endif
        xform::transform<N>(res, v, *m);
    }
};

// The eye-space normal of an N-coordinate vertex: the plane offset in w,
// then the normal and offset times the inverse transpose `it`, normalised
// where GL_NORMALIZE is on.
template <int N, class Matrix>
[[gnu::always_inline]] inline void eyeNormal(__glVertexRecord *v, const Matrix &it, bool normalize)
{
    __glCoord &n = v->normal;
    const __glCoord &o = v->objectCoord;
    double nx = n.x, ny = n.y, nz = n.z;
    if (N == 2) {
        n.w = GLfloat(-(nx * o.x + ny * o.y));
    } else if (N == 3) {
        n.w = GLfloat(-(nx * o.x + ny * o.y + nz * o.z));
    } else {
        n.w = o.w == 0.0f ? 0.0f : GLfloat(-(nx * o.x + ny * o.y + nz * o.z) / o.w);
    }
    if (normalize) {
        __glCoord scratch;
        it.template transform<4>(&scratch, &n.x);
        GLfloat u[3];
        vertexdone::normalize(&scratch.x, u);
#if defined(__SSE__) || defined(__x86_64__)
        // One store of the four: the lighting that follows reads them as
        // one (a wide load of narrower stores still in flight waits until
        // they are written).
        _mm_storeu_ps(&n.x, _mm_setr_ps(u[0], u[1], u[2], n.w));
#else
        n.x = u[0];
        n.y = u[1];
        n.z = u[2];
#endif
    } else {
        it.template transform<4>(&n, &n.x);
    }
}

// What the vertices of a run of 3-coordinate vertices read when lighting
// validates them, taken once for the run (nothing inside a run changes it).
struct Prepared {
    Taken modelview, inverseTranspose;
    bool normalize;
    // The short way's front colour for the lights and material of now (a
    // vertex not at infinity takes it; __glPickFrontInfiniteRGBColor).
    __glFrontColorProc infinite;

    explicit Prepared(__glRenderContext *gc)
        : modelview(gc->transform.modelviewTop->matrix),
          inverseTranspose(*__glInverseTranspose(gc, gc->transform.modelviewTop)),
          normalize(gc->state.enables.normalize), infinite(__glPickFrontInfiniteRGBColor(gc))
    {
    }

    // __glValidateVertex3 (the proc the run's records carry) with the
    // values taken here: the eye-space normal, the eye coordinates and the
    // front colour; anything else it asks for through the proc itself.
    void validate(__glRenderContext *gc, __glVertexRecord *v, GLuint needed) const;
};

} // namespace vertexlit

#endif
