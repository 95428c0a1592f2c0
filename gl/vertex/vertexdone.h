// Vertex completion at vertex time (validate.cpp's __glSetClipCodesN and
// the vertex commands' direct call of it): clip codes, object coordinates,
// the current colour, normal and texture coordinates, then the primitive's
// vertex procedure.  Also the current colour of an unlit RGBA context, made
// by glColor (lightcommands.cpp's __glUpdateColorUnlit and the colour commands'
// direct call of it).
#ifndef KRVGL_VERTEXDONE_H
#define KRVGL_VERTEXDONE_H

#include <cmath>
#include <cstddef>
#include <cstring>

#include "glcontext.h"

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vertexdone {

// The current colour from a user colour without lighting: each channel up
// to 0 (or NaN) gives 0, from 1 up the buffer's scale, in between the
// channel times the scale (a product of two floats, exact in double, so
// rounded once like a float product).  The dirty bit is set only when the
// colour changes.
inline void unlitColor(__glRenderContext *gc, GLfloat r, GLfloat g, GLfloat b, GLfloat a)
{
    const __glColorBuffer &f = gc->front;
    __glColor &cur = gc->state.current.currentColor;
#if defined(__SSE__) || defined(__x86_64__)
    const __m128 v = _mm_setr_ps(r, g, b, a);
    static_assert(offsetof(__glColorBuffer, alphaScale) == offsetof(__glColorBuffer, redScale) + 3 * sizeof(GLfloat),
                  "the four scales follow each other");
    static_assert(offsetof(__glColor, a) == 3 * sizeof(GLfloat), "r, g, b, a follow each other");
    const __m128 scale = _mm_loadu_ps(&f.redScale);
    // Ordered comparisons: false for NaN.
    const __m128 positive = _mm_cmpgt_ps(v, _mm_setzero_ps());
    const __m128 full = _mm_cmpge_ps(v, _mm_set1_ps(1.0f));
    const __m128 k =
        _mm_and_ps(positive, _mm_or_ps(_mm_and_ps(full, scale), _mm_andnot_ps(full, _mm_mul_ps(v, scale))));
    const __m128 old = _mm_loadu_ps(&cur.r);
    if (_mm_movemask_ps(_mm_cmpneq_ps(old, k))) {
        __GL_MARK_DIRTY(gc, __GL_DIRTY_CURRENT, __GL_DIRTY_COLOR);
        __glTrace("FLGSET_COLOR;\n");
        _mm_storeu_ps(&cur.r, k);
    }
#else
    auto channel = [](GLfloat v, GLfloat scale) {
        if (!(v > 0.0f)) {
            return 0.0f; // also NaN
        }
        return v >= 1.0f ? scale : GLfloat(double(v) * scale);
    };
    const __glColor k{channel(r, f.redScale), channel(g, f.greenScale), channel(b, f.blueScale),
                      channel(a, f.alphaScale)};
    if (cur.r != k.r || cur.g != k.g || cur.b != k.b || cur.a != k.a) {
        __GL_MARK_DIRTY(gc, __GL_DIRTY_CURRENT, __GL_DIRTY_COLOR);
        __glTrace("FLGSET_COLOR;\n");
        cur = k;
    }
#endif
}

// dst = src / |src| over three components: the squared length summed in
// double and rounded to single, 1 / sqrt of it in double rounded to single,
// each product in double rounded to single.  A squared length of 0 gives
// 0, one of exactly 1 the vector itself.  dst may be src.  (__glNormalize.)
// The square root is the instruction's where there is one: the library's,
// which may set errno, is a call that makes the code around it save
// registers (the length here is never negative, so the value is the same).
inline void normalize(const GLfloat *src, GLfloat *dst)
{
    double x = src[0], y = src[1], z = src[2];
    GLfloat l = GLfloat(x * x + y * y + z * z);
    if (l <= 0.0f) {
        dst[0] = dst[1] = dst[2] = 0.0f;
        return;
    }
    if (l == 1.0f) {
        dst[0] = src[0];
        dst[1] = src[1];
        dst[2] = src[2];
        return;
    }
#if defined(__SSE2__)
    const double root = _mm_cvtsd_f64(_mm_sqrt_sd(_mm_setzero_pd(), _mm_set_sd(double(l))));
#else
    const double root = std::sqrt(double(l));
#endif
    double s = GLfloat(1.0 / root);
    dst[0] = GLfloat(x * s);
    dst[1] = GLfloat(y * s);
    dst[2] = GLfloat(z * s);
}

// User clip codes of the planes in `mask`; the eye coordinates are valid.
inline GLuint userClipCodes(const __glRenderContext *gc, const __glVertexRecord *v, GLuint mask)
{
    GLuint codes = 0;
    const __glCoord &e = v->eyeCoord;
    const __glCoord *planes = gc->state.transform.eyeClipPlanes;
    for (GLuint i = 0; i < __GL_MAX_CLIP_PLANES; i++) {
        if (mask & (1u << i)) {
            const __glCoord &p = planes[i];
            GLfloat d = GLfloat(double(p.x) * e.x + double(p.y) * e.y + double(p.z) * e.z + double(p.w) * e.w);
            if (d < 0.0f) {
                codes |= __GL_CLIP_USER0 << i;
            }
        }
    }
    return codes;
}

#if defined(__SSE2__)
// Whether |x|, |y| and |z| are up to w, the coordinates in the lanes of c
// (false where one is NaN).
inline bool insideFrustum(__m128 c)
{
    const __m128 magnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), c);
    // Ordered comparisons: false for NaN.
    return (_mm_movemask_ps(_mm_cmple_ps(magnitude, _mm_shuffle_ps(c, c, _MM_SHUFFLE(3, 3, 3, 3)))) & 7) == 7;
}
#endif

// Codes of the six frustum planes: x, y, z below -w give LEFT, BOTTOM,
// NEAR, above w RIGHT, TOP, FAR (a NaN is inside every plane), formed
// without branches.
inline GLuint planeCodes(const __glCoord &cc)
{
    const GLfloat w = cc.w, nw = -w;
    return (GLuint(cc.x < nw) * __GL_CLIP_LEFT) | (GLuint(cc.x > w) * __GL_CLIP_RIGHT) |
           (GLuint(cc.y < nw) * __GL_CLIP_BOTTOM) | (GLuint(cc.y > w) * __GL_CLIP_TOP) |
           (GLuint(cc.z < nw) * __GL_CLIP_NEAR) | (GLuint(cc.z > w) * __GL_CLIP_FAR);
}

// planeCodes, where a vertex with |x|, |y| and |z| up to w, as most are,
// is found inside all six first (the three compared side by side, from the
// four coordinates the transform stored at once).
inline GLuint frustumCodes(const __glCoord &cc)
{
#if defined(__SSE2__)
    if (insideFrustum(_mm_loadu_ps(&cc.x))) {
        return 0;
    }
#else
    const GLfloat w = cc.w;
    if (std::fabs(cc.x) <= w && std::fabs(cc.y) <= w && std::fabs(cc.z) <= w) {
        return 0;
    }
#endif
    return planeCodes(cc);
}

// Window coordinates from clip coordinates: products and sums in double,
// rounded to single; 1/w in single (0 for w = 0).  The clipper's (and
// the list replay's, for primitives that need no clipping).  Where w is 1 the
// products by 1/w are left out: a double times 1 is itself.  The
// viewport's values are taken in double once, for the vertices that one
// viewport maps.  With SSE2, x and y are formed side by side in the lanes of
// a register (the same products and sums, each lane rounded as the scalar
// code rounds) and the four stored at once.
struct WindowTransform {
    double xScale, xCenter, yScale, yCenter, zScale, zCenter;
#if defined(__SSE2__)
    __m128d xyScale, xyCenter;
    __m128d zScale0, zCenter0; // z's, then 0 (the lane of w, not read)
#endif

    explicit WindowTransform(const __glViewport &vp)
        : xScale(vp.xScale), xCenter(vp.xCenter), yScale(vp.yScale), yCenter(vp.yCenter), zScale(vp.zScale),
          zCenter(vp.zCenter)
#if defined(__SSE2__)
          ,
          xyScale(_mm_setr_pd(xScale, yScale)), xyCenter(_mm_setr_pd(xCenter, yCenter)),
          zScale0(_mm_setr_pd(zScale, 0.0)), zCenter0(_mm_setr_pd(zCenter, 0.0))
#endif
    {
    }
#if defined(__SSE2__)
    // The window coordinates, also returned.  (z's steps in the low lane
    // of a register, its other lane's not read.)
    __m128 apply(__glVertexRecord *v) const
    {
        const __m128 clip = _mm_loadu_ps(&v->clipCoord.x);
        const GLfloat cw = v->clipCoord.w;
        const __m128d xy = _mm_mul_pd(_mm_cvtps_pd(clip), xyScale);
        const __m128d zw = _mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(clip, clip)), zScale0);
        __m128d windowXY, windowZ;
        __m128 w; // in the low lane
        if (cw == 1.0f) {
            windowXY = _mm_add_pd(xy, xyCenter);
            windowZ = _mm_add_pd(zw, zCenter0);
            w = _mm_set_ss(1.0f);
        } else {
            const GLfloat iw = cw == 0.0f ? 0.0f : 1.0f / cw;
            const __m128d iiw = _mm_set1_pd(double(iw));
            windowXY = _mm_add_pd(_mm_mul_pd(xy, iiw), xyCenter);
            windowZ = _mm_add_pd(_mm_mul_pd(zw, iiw), zCenter0);
            w = _mm_set_ss(iw);
        }
        // x, y; z rounded to single and w.
        const __m128 window = _mm_movelh_ps(_mm_cvtpd_ps(windowXY), _mm_unpacklo_ps(_mm_cvtpd_ps(windowZ), w));
        _mm_storeu_ps(&v->windowCoord.x, window);
        v->validMask |= __GL_VX_WINDOW;
        return window;
    }
#else
    void apply(__glVertexRecord *v) const
    {
        const __glCoord &c = v->clipCoord;
        if (c.w == 1.0f) {
            v->windowCoord.x = GLfloat(double(c.x) * xScale + xCenter);
            v->windowCoord.y = GLfloat(double(c.y) * yScale + yCenter);
            v->windowCoord.z = GLfloat(double(c.z) * zScale + zCenter);
            v->windowCoord.w = 1.0f;
        } else {
            const GLfloat iw = c.w == 0.0f ? 0.0f : 1.0f / c.w;
            v->windowCoord.x = GLfloat(double(c.x) * xScale * iw + xCenter);
            v->windowCoord.y = GLfloat(double(c.y) * yScale * iw + yCenter);
            v->windowCoord.z = GLfloat(double(c.z) * zScale * iw + zCenter);
            v->windowCoord.w = iw;
        }
        v->validMask |= __GL_VX_WINDOW;
    }
#endif
};

inline void windowCoords(const __glViewport &vp, __glVertexRecord *v)
{
    WindowTransform(vp).apply(v);
}

// The N object coordinates and the validator for an N-coordinate vertex.
template <int N>
inline void takeObject(const __glRenderContext *gc, __glVertexRecord *v, const GLfloat *c)
{
    v->objectCoord.x = c[0];
    v->objectCoord.y = c[1];
    if constexpr (N >= 3) {
        v->objectCoord.z = c[2];
    }
    if constexpr (N == 4) {
        v->objectCoord.w = c[3];
    }
    const __glProcTable &p = gc->procs;
    v->validate = N == 2 ? p.validateVertex2 : N == 3 ? p.validateVertex3 : p.validateVertex4;
}

template <int N>
inline void complete(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c)
{
    GLuint codes = frustumCodes(v->clipCoord);
    takeObject<N>(gc, v, c);
    // Where only window coordinates are ever derived (no lighting), the
    // front colour is the current colour copied below: valid at once, so
    // that no stage calls the validator for it.
    v->validMask = v->validate == __glValidateWindow ? GLuint(__GL_VX_FRONT_COLOR) : 0u;

    GLuint planes = gc->state.enables.clipPlanes;
    if (planes) {
        v->validate(gc, v, __GL_VX_EYE);
        codes |= userClipCodes(gc, v, planes);
    }
    v->clipCodes = codes;

    const __glCurrentState &cur = gc->state.current;
    v->frontColor = cur.currentColor;
    v->normal.x = cur.currentNormal.x;
    v->normal.y = cur.currentNormal.y;
    v->normal.z = cur.currentNormal.z;
    v->texture = cur.currentTexture;

    gc->procs.vertexProc(gc, v);
    if (!__GL_IS_NOP(gc->procs.afterPrimitive)) {
        gc->procs.afterPrimitive(gc);
    }
}

} // namespace vertexdone

#endif
