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
#include "lightpower.h"
#include "vertexdone.h"
#include "xform.h"

namespace vertexlit {

struct RunColour;

// The front colour of a vertex not at infinity, as __glCalcRGBColor makes
// it, from what `rc` took of the state.
typedef void (*RunColourProc)(const RunColour &rc, __glRenderContext *gc, __glVertexRecord *vx);

// The front colour of a run's vertices not at infinity (nothing inside a
// run changes the lights or the material), where __glCalcRGBColor is the
// colour proc and either every enabled light takes the short way of
// infinite lighting (gc->light.infiniteRGB), or there are one or two lights
// that add anything, each positional (w not 0), not a spot, with no linear
// or quadratic attenuation, and no local viewer: a proc written out for
// how many lights there are and whether the specular terms always take the
// power routine, and for positional lights the values it reads, taken by
// pickFrontColour; or else, for up to eight lights of any kind (mixed),
// a proc written out for one, two or any number of them.  The same sums
// in the same order as __glCalcRGBColor, so the same colour.
// (The groups of four are 16-byte aligned, so that the run's procs read
// each as an operand of the instruction that takes it.)
struct RunColour {
    RunColourProc proc; // null where neither applies
    // A positional light, in the order of the chain.
    struct Light {
        alignas(16) GLfloat position[4];     // the eye position's x, y, z each times the float 1 / w (then 0)
        alignas(16) GLdouble wide[4];        // position in double
        alignas(16) GLfloat ambient[4];      // the material's ambient times the light's (float products; then 0)
        alignas(16) GLdouble ambientWide[4]; // ambient in double
        alignas(16) GLdouble diffuse[4], specular[4]; // the light's, 0..1 units (r, g, b, 0)
        GLdouble attenuation;                         // 1 / the constant factor (not 0)
    };
    Light lights[2];
    // An infinite light of the short way, in the order of the chain (the
    // first two): gc->light.infiniteLights' values, and the material's
    // ambient times the light's as gc->light.infinite[0].ambient holds it.
    struct Infinite {
        alignas(16) GLdouble directionAndHalf[3][2];
        alignas(16) GLdouble diffuse[4], specular[4];
        alignas(16) GLdouble ambient[4];
        // directionAndHalf's direction and half vector each as x, y, z, 0
        // (for the code compiled for AVX2).
        alignas(16) GLdouble direction[4], half[4];
    };
    Infinite infinite[2];
    // Any set of lights (mixedCount of them that can add anything, in the
    // order of the chain), where neither of the above applies: each either
    // an infinite light of the short way (kind kInfinite: its unit
    // direction and half vector) or one that lightTerms takes (kind
    // kGeneral: positional, a spot, weighed by distance or seen from a
    // local viewer).
    struct Mixed {
        enum Kind { kInfinite, kGeneral };
        alignas(16) GLfloat position[4];              // general: x, y, z times the float 1 / w (as they are where
                                                      // w is 0), then 0
        alignas(16) GLdouble wide[4];                 // position in double
        alignas(16) GLdouble directionAndHalf[3][2];  // infinite: as Infinite's
        alignas(16) GLdouble direction[4], half[4];   // infinite: x, y, z, 0 of each
        alignas(16) GLdouble ambient[4];              // the material's ambient times the light's: infinite, the
                                                      // double products; general, the float products (then 0)
        alignas(16) GLdouble diffuse[4], specular[4]; // the light's, 0..1 units (r, g, b, 0)
        alignas(16) GLdouble spot[4];                 // general spot: its unit direction negated (x, y, z, 0)
        GLfloat attenuation;                          // general without distance: 1 (w 0) or 1 / the constant factor
        GLfloat constant, linear, quadratic;          // general with distance: the factors
        GLfloat cosCutoff, spotExponent;              // general spot
        int kind;
        bool directional; // general: w is 0 (the vector to the light is position itself)
        bool distance;    // general: positional with a linear or quadratic factor
        bool isSpot;      // general: a spot
    };
    Mixed mixed[__GL_MAX_LIGHTS];
    int mixedCount;
    // (Mixed) whether the half vectors are taken toward the eye (a local
    // viewer).
    bool localViewer;
    alignas(16) GLfloat scene[4];                // the material's scene colour (r, g, b, 0)
    alignas(16) GLdouble base[4];                // the sums' first value in double: scene (positional), or
                                                 // gc->light.infinite[0].base (infinite)
    alignas(16) GLfloat diffuse[4], specular[4]; // the material's (r, g, b, 0)
    alignas(16) GLfloat scale[4];                // the buffer's red, green and blue scales (then 0)
    alignas(16) GLfloat alphaLane[4];            // 0, 0, 0, the material's alpha as lit
    GLfloat exponent, alpha;                     // the material's specular exponent; its alpha as lit
    // Where the specular terms always take the power routine: the bases
    // whose powers of the exponent are quickly made.
    lightpower::QuickBases quick;
};

// Fills rc for the state of now (rc.proc null where no such proc applies;
// runlighting.cpp).
void pickFrontColour(const __glRenderContext *gc, RunColour &rc);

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
    Taken() = default; // (assigned before it is read)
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

#if defined(__SSE2__)
// The first three (or four) floats of a register in double: elements 0
// and 1 in lo, 2 and 3 in hi.
struct Lanes {
    __m128d lo, hi;
};

inline Lanes widen(__m128 v)
{
    return Lanes{_mm_cvtps_pd(v), _mm_cvtps_pd(_mm_movehl_ps(v, v))};
}

// Element 0 (splatLo) or 1 (splatHi) of d in both lanes (one shuffle into
// a register of its own: an unpack of d with itself would need a copy of
// d first where d is read again).
[[gnu::always_inline]] inline __m128d splatLo(__m128d d)
{
    return _mm_castsi128_pd(_mm_shuffle_epi32(_mm_castpd_si128(d), 0x44));
}
[[gnu::always_inline]] inline __m128d splatHi(__m128d d)
{
    return _mm_castsi128_pd(_mm_shuffle_epi32(_mm_castpd_si128(d), 0xEE));
}

// Float K of f in double, in both lanes (one shuffle and one conversion).
template <int K>
[[gnu::always_inline]] inline __m128d splatWidened(__m128 f)
{
    return _mm_cvtps_pd(_mm_castsi128_ps(_mm_shuffle_epi32(_mm_castps_si128(f), _MM_SHUFFLE(K, K, K, K))));
}

// The float 1 / sqrt l of the float squared lengths l (its first two
// elements), in double and rounded to float: normalize's factor.
[[gnu::always_inline]] inline __m128 reciprocalRoot(__m128 l)
{
    return _mm_cvtpd_ps(_mm_div_pd(_mm_set1_pd(1.0), _mm_sqrt_pd(_mm_cvtps_pd(l))));
}

// vertexdone::normalize on x, y, z (elements 0, 1, 2 of v, floats widened
// to double; the fourth is not read), in the lanes of registers: the
// squared length summed in double from the first term on and rounded to
// float, 1 / sqrt of it in double rounded to float, each product rounded
// to float; a squared length of 0 (or below) gives +0s.  (Where it is
// exactly 1 the products by 1 give the vector itself, as normalize's copy
// does.)  The fourth element of the result is not meant to be read.
// (The scalar steps are those of the first element of whole registers,
// each one instruction: what the other elements hold is not read.)
[[gnu::always_inline]] inline __m128 normalizeLanes(const Lanes &v)
{
    const __m128d lo2 = _mm_mul_pd(v.lo, v.lo), hi2 = _mm_mul_pd(v.hi, v.hi);
    const __m128d y2 = _mm_castsi128_pd(_mm_shuffle_epi32(_mm_castpd_si128(lo2), 0xEE));
    const __m128d sum = _mm_add_sd(_mm_add_sd(lo2, y2), hi2);
    const __m128 l = _mm_cvtpd_ps(sum);
    if (_mm_cvtss_f32(l) <= 0.0f) {
        return _mm_setzero_ps();
    }
    const __m128 s = reciprocalRoot(l);
    const __m128d sd = _mm_cvtps_pd(_mm_shuffle_ps(s, s, _MM_SHUFFLE(0, 0, 0, 0)));
    return _mm_movelh_ps(_mm_cvtpd_ps(_mm_mul_pd(v.lo, sd)), _mm_cvtpd_ps(_mm_mul_pd(v.hi, sd)));
}

inline __m128 normalizeLanes(__m128 v)
{
    return normalizeLanes(widen(v));
}
#endif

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
// validates them, taken once for the run (nothing inside a run changes it),
// at the first vertex validated: a run none of whose triangles has a pixel
// that passes the depth test (a far molecule's small atoms, say) takes none
// of it, the inverse of its matrix among it.
struct Prepared {
    Taken modelview, inverseTranspose;
    bool normalize;
    // The front colour for the lights and material of now (a vertex not at
    // infinity takes it where it has a proc; pickFrontColour).
    RunColour front;

    // validate's steps, written out for the matrices, the normalising and
    // the front colour proc of the run where they are the usual ones
    // (pickValidate), or `generic`.
    typedef void (*ValidateProc)(const Prepared &pr, __glRenderContext *gc, __glVertexRecord *v, GLuint needed);
    ValidateProc proc;

    // Taken now; or (lazily) at the first vertex validated.
    explicit Prepared(__glRenderContext *gc) { take(gc); }
    Prepared() : normalize(false), proc(takeFirst) {}

    // __glValidateVertex3 (the proc the run's records carry) with the
    // values taken here: the eye-space normal, the eye coordinates and the
    // front colour; anything else it asks for through the proc itself.
    void validate(__glRenderContext *gc, __glVertexRecord *v, GLuint needed) const { proc(*this, gc, v, needed); }

    // validate for any run (validate.cpp).
    static void generic(const Prepared &pr, __glRenderContext *gc, __glVertexRecord *v, GLuint needed);

    // The validation written out for this run's matrices, normalising and
    // front colour proc where there is one (compiled for AVX2 where
    // __glWideStores says the processor has it), else generic
    // (runlighting.cpp).
    static ValidateProc pickValidate(const Prepared &pr);

private:
    // Takes the values and picks the proc for them (runlighting.cpp).
    void take(__glRenderContext *gc);
    // A lazy one's proc until its first vertex is validated: takes the
    // values, then validates it with the proc they pick.
    static void takeFirst(const Prepared &pr, __glRenderContext *gc, __glVertexRecord *v, GLuint needed);
};

} // namespace vertexlit

#endif
