// Texel indexing, one-level filters and texture functions as inline code:
// the per-fragment procedures (texsample.cpp, texture.cpp) and the span
// loop that samples a whole span without calling through them (span.cpp)
// share these, so both give the same bits.
#ifndef KRVGL_TEXFILTER_H
#define KRVGL_TEXFILTER_H

#include <cmath>
#include <cstddef>
#include <cstring>

#include "glbuffers.h"
#include "glcontext.h"

namespace krvgl_tex {

#define KRVGL_TEX_INLINE inline __attribute__((always_inline))

// Floor of a value already limited to a few times the level size.
KRVGL_TEX_INLINE GLint smallFloor(double v)
{
    const GLint i = GLint(v);
    return double(i) > v ? i - 1 : i;
}

// The fraction of s in [0, 1); NaN and infinities give 0.
KRVGL_TEX_INLINE double fraction(GLfloat s)
{
    const double d = double(s);
    if (d >= 0.0 && d < 1.0) {
        return d;
    }
    double f = d - std::floor(d);
    return f >= 0.0 && f < 1.0 ? f : 0.0;
}

// A coordinate wrapped or clamped to a texel index 0..size-1 (nearest).
// NaN and huge values are settled in floating point before conversion.
inline GLint nearestIndex(GLfloat s, GLenum wrap, GLint size)
{
    double u;
    if (wrap == GL_REPEAT) {
        u = fraction(s) * size;
    } else {
        u = double(s) * size;
        if (!(u >= 0.0)) {
            u = 0.0;
        }
    }
    return u < double(size) ? GLint(u) : size - 1;
}

// Linear under GL_REPEAT: the two indices (always inside the level) and
// the weight of the second.
KRVGL_TEX_INLINE void repeatIndices(GLfloat s, GLint size, GLint *i0, GLint *i1, GLfloat *alpha)
{
    // Reduce to one period first so the floor fits an integer.
    const double u = fraction(s) * size - 0.5;
    const GLint fl = smallFloor(u);
    *alpha = GLfloat(u - fl);
    *i0 = fl & (size - 1);
    *i1 = (*i0 + 1) & (size - 1);
}

// Linear: the two indices and the weight of the second.
KRVGL_TEX_INLINE void linearIndices(GLfloat s, GLenum wrap, GLint size, GLint *i0, GLint *i1, GLfloat *alpha)
{
    double u;
    if (wrap == GL_REPEAT) {
        repeatIndices(s, size, i0, i1, alpha);
    } else {
        u = double(s) * size;
        if (!(u >= 0.0)) {
            u = 0.0;
        } else if (u > double(size)) {
            u = double(size);
        }
        u -= 0.5;
        const GLint fl = smallFloor(u);
        *alpha = GLfloat(u - fl);
        *i0 = fl;
        *i1 = fl + 1;
    }
}

inline void zeroTexel(__glTexel *t)
{
    *t = __glTexel{0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
}

// The texel of N components at p into the fields a texel of N components uses.
template <int N>
inline void fillTexel(const GLfloat *p, __glTexel *out)
{
    if constexpr (N == 1) {
        out->luminance = p[0];
    } else if constexpr (N == 2) {
        out->luminance = p[0];
        out->alpha = p[1];
    } else if constexpr (N == 3) {
        out->r = p[0];
        out->g = p[1];
        out->b = p[2];
    } else {
        out->r = p[0];
        out->g = p[1];
        out->b = p[2];
        out->alpha = p[3];
    }
}

// Nearest sample of a level without border holding texels (every index is
// inside the level).
template <int N>
KRVGL_TEX_INLINE void nearestDirect(const __glTextureRecord *tex, const __glMipmapLevel *lv, GLfloat s, GLfloat t,
                                    __glTexel *out)
{
    const GLint row = nearestIndex(t, tex->params.tWrapMode, lv->height2);
    const GLint col = nearestIndex(s, tex->params.sWrapMode, lv->width2);
    fillTexel<N>(lv->texels + (size_t(row) * size_t(lv->width) + size_t(col)) * N, out);
}

// Bilinear sample of a level without border holding N components per
// texel, reading the texels directly; indices outside the level (clamped
// coordinates only) take the border colour.  Repeat: both wrap modes are
// known to be GL_REPEAT (every index is inside the level).
template <int N, bool Repeat = false>
KRVGL_TEX_INLINE void linearDirect(const __glTextureRecord *tex, const __glMipmapLevel *lv, GLfloat s, GLfloat t,
                                   __glTexel *out)
{
    GLint i0, i1, j0, j1;
    GLfloat a, b;
    if constexpr (Repeat) {
        repeatIndices(s, lv->width2, &i0, &i1, &a);
        repeatIndices(t, lv->height2, &j0, &j1, &b);
    } else {
        linearIndices(s, tex->params.sWrapMode, lv->width2, &i0, &i1, &a);
        linearIndices(t, tex->params.tWrapMode, lv->height2, &j0, &j1, &b);
    }
    const __glColor &bc = tex->params.borderColor;
    const GLfloat border[4] = {bc.r, N <= 2 ? bc.a : bc.g, bc.b, bc.a};
    const GLfloat *const texels = lv->texels;
    const size_t rowLength = size_t(lv->width);
    auto at = [&](GLint j, GLint i) -> const GLfloat * {
        if (!Repeat && (i < 0 || j < 0 || i >= lv->width2 || j >= lv->height2)) {
            return border;
        }
        return texels + (size_t(j) * rowLength + size_t(i)) * N;
    };
    const GLfloat *p00 = at(j0, i0), *p01 = at(j0, i1), *p10 = at(j1, i0), *p11 = at(j1, i1);
    const GLfloat w00 = (1.0f - a) * (1.0f - b), w01 = a * (1.0f - b), w10 = (1.0f - a) * b, w11 = a * b;
    auto mix = [&](int c) { return w00 * p00[c] + w01 * p01[c] + w10 * p10[c] + w11 * p11[c]; };
    if constexpr (N == 1) {
        out->luminance = mix(0);
    } else if constexpr (N == 2) {
        out->luminance = mix(0);
        out->alpha = mix(1);
    } else {
        out->r = mix(0);
        out->g = mix(1);
        out->b = mix(2);
        if constexpr (N == 4) {
            out->alpha = mix(3);
        }
    }
}

// ---- levels of detail

// The squared level of detail of a polygon's fragment whose texture
// numerators are sw, tw and qw (the shade record's gradients of them),
// for level 0 of W x H texels.
KRVGL_TEX_INLINE GLfloat polygonRho(const __glShade *sh, GLfloat sw, GLfloat tw, GLfloat qw, GLfloat W, GLfloat H)
{
    auto axis = [&](GLfloat ds, GLfloat dt, GLfloat dq) {
        const GLfloat sp = (sw + ds) / (qw + dq), sm = (sw - ds) / (qw - dq);
        const GLfloat tp = (tw + dt) / (qw + dq), tm = (tw - dt) / (qw - dq);
        const GLfloat a = (sp - sm) * W, b = (tp - tm) * H;
        return a * a + b * b;
    };
    const GLfloat rx = axis(sh->dsdx, sh->dtdx, sh->dqdx);
    const GLfloat ry = axis(sh->dsdy, sh->dtdy, sh->dqdy);
    return 0.25f * (rx > ry ? rx : ry);
}

constexpr GLfloat kInvLn2 = GLfloat(1.0 / M_LN2);

// The level of detail of a minified fragment of squared level rho (NaN
// rho gives a NaN lambda, which the filters take as the last level).
KRVGL_TEX_INLINE GLfloat lambdaOf(GLfloat rho)
{
    return 0.5f * std::log(rho) * kInvLn2;
}

// Mipmap level of a one-level filter.
inline GLint nearestLevel(const __glTextureRecord *tex, GLfloat lambda)
{
    if (!(lambda <= 1.5f)) {
        if (std::isnan(lambda) || lambda >= GLfloat(tex->maxLevel)) {
            return tex->maxLevel;
        }
        const GLint d = GLint(lambda + 0.49995f);
        return d > tex->maxLevel ? tex->maxLevel : d;
    }
    return tex->maxLevel >= 1 ? 1 : 0;
}

// Level d limited to the texture's levels.
inline GLint levelWithin(const __glTextureRecord *tex, GLint d)
{
    if (d < 0) {
        d = 0;
    }
    if (d > tex->maxLevel) {
        d = tex->maxLevel;
    }
    if (d >= __GL_MAX_TEXTURE_LEVELS) {
        d = __GL_MAX_TEXTURE_LEVELS - 1;
    }
    return d;
}

// ---- texture functions

// Colour times the texel (luminance or colour), alpha times the texel's
// alpha when it has one.
template <int N>
KRVGL_TEX_INLINE void modulate(__glColor *c, const __glTexel *tx)
{
    // One whole-colour store: the fragment store reads the colour back at once.
    const GLfloat r = N <= 2 ? tx->luminance : tx->r;
    const GLfloat g = N <= 2 ? tx->luminance : tx->g;
    const GLfloat b = N <= 2 ? tx->luminance : tx->b;
    const GLfloat a = N == 2 || N == 4 ? tx->alpha : 1.0f;
    const __glColor out{c->r * r, c->g * g, c->b * b, c->a * a};
    std::memcpy(c, &out, sizeof out);
}

// The texel's colour in colour-buffer units (rgb the buffer's scales),
// blended by the texel's alpha when it has one.
template <int N>
inline void decal(const GLfloat scale[3], __glColor *c, const __glTexel *tx)
{
    static_assert(N == 3 || N == 4, "decal takes colour texels");
    if constexpr (N == 3) {
        c->r = tx->r * scale[0];
        c->g = tx->g * scale[1];
        c->b = tx->b * scale[2];
    } else {
        const GLfloat at = tx->alpha, one = 1.0f - at;
        c->r = one * c->r + at * tx->r * scale[0];
        c->g = one * c->g + at * tx->g * scale[1];
        c->b = one * c->b + at * tx->b * scale[2];
    }
}

// The colour blended towards the environment colour by the luminance;
// alpha times the texel's alpha when it has one.
template <int N>
inline void blend(const __glColor &cc, __glColor *c, const __glTexel *tx)
{
    static_assert(N == 1 || N == 2, "blend takes luminance texels");
    const GLfloat l = tx->luminance, one = 1.0f - l;
    c->r = one * c->r + l * cc.r;
    c->g = one * c->g + l * cc.g;
    c->b = one * c->b + l * cc.b;
    if constexpr (N == 2) {
        c->a *= tx->alpha;
    }
}

// ---- whole-span sampling

enum Env { kModulate, kDecal, kBlend };

// Samples level 0 of the current texture (no border, N components, one
// filter for magnification and minification) and applies the texture
// function: what __glFastTextureFragment does through its procedures.
template <int N, bool Linear, bool Repeat, Env E>
struct LevelSampler {
    static constexpr int kComponents = N;
    static constexpr bool kLinear = Linear, kRepeat = Repeat;
    static constexpr Env kEnv = E;
    const __glTextureRecord *tex;
    const __glMipmapLevel *lv;
    GLfloat scale[3];
    __glColor envColor;

    KRVGL_TEX_INLINE void operator()(__glColor *c, GLfloat s, GLfloat t) const
    {
        __glTexel texel;
        zeroTexel(&texel);
        if constexpr (Linear) {
            linearDirect<N, Repeat>(tex, lv, s, t, &texel);
        } else {
            nearestDirect<N>(tex, lv, s, t, &texel);
        }
        if constexpr (E == kModulate) {
            modulate<N>(c, &texel);
        } else if constexpr (E == kDecal) {
            decal<N>(scale, c, &texel);
        } else {
            blend<N>(envColor, c, &texel);
        }
    }
};

template <int N, bool Linear, bool Repeat, Env E, class Body>
inline void runSampler(__glRenderContext *gc, const __glTextureRecord *tex, Body &body)
{
    const __glColorBuffer &cb = gc->front;
    const LevelSampler<N, Linear, Repeat, E> sampler{
        tex, &tex->level[0], {cb.redScale, cb.greenScale, cb.blueScale}, gc->state.texture.env.color};
    body(sampler);
}

// Bilinear samplers are made for repeated textures apart (the most common
// case: no bounds checks).
template <int N, bool Linear, Env E, class Body>
inline bool runSampler(__glRenderContext *gc, const __glTextureRecord *tex, Body &body)
{
    if (Linear && tex->params.sWrapMode == GL_REPEAT && tex->params.tWrapMode == GL_REPEAT) {
        runSampler<N, Linear, Linear, E>(gc, tex, body);
    } else {
        runSampler<N, Linear, false, E>(gc, tex, body);
    }
    return true;
}

template <int N, bool Linear, class Body>
inline bool byEnv(__glRenderContext *gc, const __glTextureRecord *tex, Body &body)
{
    static constexpr __glTextureEnvProc modulateProc[4] = {__glTextureModulate1, __glTextureModulate2,
                                                           __glTextureModulate3, __glTextureModulate4};
    if (tex->envProc == modulateProc[N - 1]) {
        return runSampler<N, Linear, kModulate>(gc, tex, body);
    }
    if constexpr (N >= 3) {
        if (tex->envProc == (N == 3 ? __glTextureDecal3 : __glTextureDecal4)) {
            return runSampler<N, Linear, kDecal>(gc, tex, body);
        }
    } else {
        if (tex->envProc == (N == 1 ? __glTextureBlend1 : __glTextureBlend2)) {
            return runSampler<N, Linear, kBlend>(gc, tex, body);
        }
    }
    return false;
}

template <int N, class Body>
inline bool byFilter(__glRenderContext *gc, const __glTextureRecord *tex, Body &body)
{
    static constexpr __glExtractTexelProc plain[4] = {__glExtractTexel1, __glExtractTexel2, __glExtractTexel3,
                                                      __glExtractTexel4};
    if (tex->magnifyProc == __glLinearFilter && tex->linearProc == __glLinearFilter2) {
        return byEnv<N, true>(gc, tex, body);
    }
    if (tex->magnifyProc == __glNearestFilter && tex->nearestProc == __glNearestFilter2 &&
        tex->extractProc == plain[N - 1]) {
        return byEnv<N, false>(gc, tex, body);
    }
    return false;
}

// When the current texture samples as LevelSampler does, calls body with
// that sampler and answers true; otherwise answers false (the fragment
// procedures are needed).
template <class Body>
inline bool withLevelSampler(__glRenderContext *gc, Body &&body)
{
    const __glTextureRecord *tex = gc->currentTexture;
    if (!tex || gc->procs.textureFragmentProc != __glFastTextureFragment || tex->dim != 2) {
        return false;
    }
    const __glMipmapLevel &lv = tex->level[0];
    if (lv.border != 0 || !lv.texels || lv.width2 <= 0 || lv.height2 <= 0) {
        return false;
    }
    switch (lv.components) {
    case 1: return byFilter<1>(gc, tex, body);
    case 2: return byFilter<2>(gc, tex, body);
    case 3: return byFilter<3>(gc, tex, body);
    case 4: return byFilter<4>(gc, tex, body);
    default: return false;
    }
}

} // namespace krvgl_tex

#undef KRVGL_TEX_INLINE

#endif
