// The lighting steps that the general per-vertex lighting (lighting.cpp)
// and the lighting of runs (runlighting.cpp) both inline: clamping, the
// specular power, the channel sums kept in double, the material's scene
// colour, and the short way of infinite lighting (calcInfiniteRGB), which
// lights a vertex for __glCalcRGBColor and for a run's validation alike.
#ifndef KRVGL_LIGHTSTEPS_H
#define KRVGL_LIGHTSTEPS_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "glcontext.h"
#include "lightpower.h"
#include "vertexlit.h"
#include "widevec.h"

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif
#if defined(__SSE2__) || defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace lightsteps {

inline GLfloat atLeastZero(GLfloat v)
{
    return v < 0.0f ? 0.0f : v;
}

// Clamps a buffer-unit channel to 0..scale; NaN becomes 0.
inline GLfloat clampChannel(GLfloat v, GLfloat scale)
{
#if defined(__SSE__) || defined(__x86_64__)
    // maxss gives 0 unless v > 0 (NaN too); minss gives scale unless the
    // value is below it: the comparisons below, without branches.
    return _mm_cvtss_f32(_mm_min_ss(_mm_max_ss(_mm_set_ss(v), _mm_setzero_ps()), _mm_set_ss(scale)));
#else
    if (!(v > 0.0f)) {
        return 0.0f;
    }
    return v >= scale ? scale : v;
#endif
}

// Scene colour and alpha of one face (validation step 3).
inline void computeMaterialCache(const __glRenderContext *gc, const __glMaterial &m, __glMaterialCache &mc)
{
    const __glColorBuffer &f = gc->front;
    const __glColor &ma = gc->state.light.model.ambient;
    mc.sceneColor[0] = GLfloat(double(m.emissive.r) + double(m.ambient.r * f.oneOverRedScale) * ma.r);
    mc.sceneColor[1] = GLfloat(double(m.emissive.g) + double(m.ambient.g * f.oneOverGreenScale) * ma.g);
    mc.sceneColor[2] = GLfloat(double(m.emissive.b) + double(m.ambient.b * f.oneOverBlueScale) * ma.b);
    GLfloat a = m.diffuse.a;
    if (a < 0.0f) {
        a = 0.0f;
    }
    if (a > f.alphaScale) {
        a = f.alphaScale;
    }
    mc.alpha = a;
}

inline GLfloat specularPower(GLfloat nH, GLfloat exponent)
{
    return exponent == 0.0f ? 1.0f : lightpower::power(nH, exponent);
}

// The specular power for an RGB material whose specular colour is `mSpe`.
// Where that colour is black, nH is at most 1 and the exponent is not
// negative, the power (in [0, 1]) only ever meets the zeros of the colour:
// each product pw * mSpe[k] is then a zero whatever pw is, so 0 is given
// without the pow.  (A product of -0 instead of +0 can change no lit
// colour: a zero sum is clamped to +0.)
inline GLfloat specularPowerRGB(GLfloat nH, GLfloat exponent, const GLfloat *mSpe)
{
    if (mSpe[0] == 0.0f && mSpe[1] == 0.0f && mSpe[2] == 0.0f && nH <= 1.0f && exponent >= 0.0f) {
        return 0.0f;
    }
    return specularPower(nH, exponent);
}

// specularPowerRGB in *pw where it needs no library pow; false where it
// does (*pw then unset).
inline bool tableSpecularPowerRGB(GLfloat nH, GLfloat exponent, const GLfloat *mSpe, GLfloat *pw)
{
    if (mSpe[0] == 0.0f && mSpe[1] == 0.0f && mSpe[2] == 0.0f && nH <= 1.0f && exponent >= 0.0f) {
        *pw = 0.0f;
        return true;
    }
    if (exponent == 0.0f) {
        *pw = 1.0f;
        return true;
    }
    return lightpower::tablePower(nH, exponent, pw);
}

// The specular power of Power or not (as calcInfiniteRGB and positionalRGB
// take it) in *pw: with Table, false where it needs the library's pow
// (with Power, `quick` is lightpower::quickBases of the exponent).
// (Wide: in the code for AVX2.)
template <bool Power, bool Table, bool Wide = false>
[[gnu::always_inline]] inline bool specularPowerOf(GLfloat nH, GLfloat exponent, const GLfloat *mSpe, GLfloat *pw,
                                                   const lightpower::QuickBases *quick = nullptr)
{
    if (Table) {
        return Power ? lightpower::quickPowerOfExponent<Wide>(nH, *quick, pw)
                     : tableSpecularPowerRGB(nH, exponent, mSpe, pw);
    }
    *pw = Power ? lightpower::powerOfExponent(nH, exponent) : specularPowerRGB(nH, exponent, mSpe);
    return true;
}

#if defined(__SSE2__) || defined(__x86_64__)
// r, g, b (and an unused fourth) summed as lighting.cpp's addProducts sums
// them (or a double added to each, rounded to float), kept in double
// between the sums: a sum is rounded to float (and widened back) only when
// the next one reads it, so the channels are not packed into floats and
// unpacked again between sums.  The same values.
// (With Aligned the doubles read are 16-byte aligned.)
template <bool Aligned>
[[gnu::always_inline]] inline __m128d loadPair(const GLdouble *p)
{
    return Aligned ? _mm_load_pd(p) : _mm_loadu_pd(p);
}

// (With Wide, in the code for AVX2: the four in one register, ChannelSums<true>
// below.)
template <bool Wide = false>
struct ChannelSums {
    __m128d lo, hi;
    bool exact; // lo and hi hold floats (else sums still to be rounded)

    [[gnu::always_inline]] static ChannelSums of(__m128 c)
    {
        return ChannelSums{_mm_cvtps_pd(c), _mm_cvtps_pd(_mm_movehl_ps(c, c)), true};
    }
    // Floats already widened (16-byte aligned).
    [[gnu::always_inline]] static ChannelSums ofWide(const GLdouble *c)
    {
        return ChannelSums{_mm_load_pd(c), _mm_load_pd(c + 2), true};
    }
    [[gnu::always_inline]] void round()
    {
        if (!exact) {
            lo = _mm_cvtps_pd(_mm_cvtpd_ps(lo));
            hi = _mm_cvtps_pd(_mm_cvtpd_ps(hi));
            exact = true;
        }
    }
    // addProducts(*this, t, w).
    template <bool Aligned = false>
    [[gnu::always_inline]] void addProducts(__m128 t, const GLdouble *w)
    {
        round();
        lo = _mm_add_pd(lo, _mm_mul_pd(_mm_cvtps_pd(t), loadPair<Aligned>(w)));
        hi = _mm_add_pd(hi, _mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(t, t)), loadPair<Aligned>(w + 2)));
        exact = false;
    }
    // c + a[k] in double, rounded to float.
    template <bool Aligned = false>
    [[gnu::always_inline]] void addDoubles(const GLdouble *a)
    {
        round();
        lo = _mm_add_pd(lo, loadPair<Aligned>(a));
        hi = _mm_add_pd(hi, loadPair<Aligned>(a + 2));
        exact = false;
    }
    // *this + s * a in double, rounded to float (s's sums rounded before).
    [[gnu::always_inline]] void addTimes(const ChannelSums &s, const GLdouble &a)
    {
        round();
        const __m128d aa = _mm_set1_pd(a);
        lo = _mm_add_pd(lo, _mm_mul_pd(s.lo, aa));
        hi = _mm_add_pd(hi, _mm_mul_pd(s.hi, aa));
        exact = false;
    }
    // The floats.
    [[gnu::always_inline]] __m128 floats() const { return _mm_movelh_ps(_mm_cvtpd_ps(lo), _mm_cvtpd_ps(hi)); }
};

// The same sums in the code for AVX2, the four channels in one register.
template <>
struct ChannelSums<true> {
    widevec::Doubles4 v;
    bool exact;

    [[gnu::always_inline]] static ChannelSums of(__m128 c) { return ChannelSums{widevec::widen(c), true}; }
    [[gnu::always_inline]] static ChannelSums ofWide(const GLdouble *c) { return ChannelSums{widevec::load(c), true}; }
    [[gnu::always_inline]] void round()
    {
        if (!exact) {
            v = widevec::widen(widevec::narrow(v));
            exact = true;
        }
    }
    template <bool Aligned = false>
    [[gnu::always_inline]] void addProducts(__m128 t, const GLdouble *w)
    {
        round();
        v = v + widevec::widen(t) * widevec::load(w);
        exact = false;
    }
    template <bool Aligned = false>
    [[gnu::always_inline]] void addDoubles(const GLdouble *a)
    {
        round();
        v = v + widevec::load(a);
        exact = false;
    }
    [[gnu::always_inline]] void addTimes(const ChannelSums &s, const GLdouble &a)
    {
        round();
        v = v + s.v * widevec::broadcastFrom(&a);
        exact = false;
    }
    [[gnu::always_inline]] __m128 floats() const { return widevec::narrow(v); }
};
#endif

// Whether a and b are the same float bit for bit (compared one by one, not
// as a block of memory: n is held in registers).
inline bool sameBits(GLfloat a, GLfloat b)
{
    uint32_t x, y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
}

// Where the short way keeps the colours lit from a vertex's normal (the
// back face's negated one too): its components' bits mixed, the top bits
// of the mix.
inline unsigned keptSlot(const __glCoord &normal)
{
    uint32_t x, y, z;
    std::memcpy(&x, &normal.x, sizeof x);
    std::memcpy(&y, &normal.y, sizeof y);
    std::memcpy(&z, &normal.z, sizeof z);
    return ((x ^ (y >> 5) ^ (z >> 10)) * 0x9E3779B1u) >> (32 - __GL_KEPT_LIT_BITS);
}

#if defined(__SSE2__) || defined(__x86_64__)
// n . a and n . b (x, y, z of each, in double) in the two elements of
// the result, in the code for AVX2: the products, the first two summed,
// then the third added, as the two-lane sums make them (the fourth
// elements are not read).
[[gnu::always_inline]] inline __m128d dotsWide(widevec::Doubles4 n, widevec::Doubles4 a, widevec::Doubles4 b)
{
    return widevec::sumsOfThree(n * a, n * b);
}
#endif

// __glCalcRGBColor where every enabled light is infinite (no local viewer,
// no spot, w = 0), colour material is off and the vertex is not at
// infinity: the same sums in the same order as infiniteLightRGB, with what
// depends only on the material and the lights taken from the validation.
// The three channels go side by side (each still summed on its own, in
// the same order); a light's n . L and n . H are formed together.
// With Keep, the colour is looked up among those kept by normal first, and
// kept there once made.  Count is the number of lights where the caller
// knows it (1 or 2: the loops over them unrolled), 0 where it does not.
// With Power the caller knows that the face's specular colour is not black
// and its exponent lies in (0, 128] (__glInfiniteFace::alwaysPower): every
// light that adds a diffuse term adds a specular one with the power
// routine's power, whose exponent needs no test.  With Table (and without
// Keep) nothing is written where a power needs the library's pow: false
// is returned instead (true otherwise).  With Wide (and Table), in the code
// for AVX2: the four channels' double steps in one register.
template <bool Keep, int Count = 0, bool Power = false, bool Table = false, bool Wide = false>
[[gnu::always_inline]] inline bool calcInfiniteRGB(__glRenderContext *gc, GLint face, __glVertexRecord *vx,
                                                   const vertexlit::RunColour *rc = nullptr,
                                                   const __m128 *normal = nullptr)
{
    static_assert(!(Keep && Table), "a colour kept is one written");
    static_assert(Table || !Wide, "only a run's colour is compiled for AVX2");
    const bool front = face & 1;
    __glLightCache &cache = gc->light;
    __glInfiniteFace &ff = cache.infinite[front ? 0 : 1];
    GLfloat n[3] = {vx->normal.x, vx->normal.y, vx->normal.z};
    if (!front) {
        n[0] = -n[0];
        n[1] = -n[1];
        n[2] = -n[2];
    }
    __glColor &c = front ? vx->frontColor : vx->backColor;
    __glKeptLitColor *kept = nullptr;
    if (Keep) {
        kept = &ff.kept[keptSlot(vx->normal)];
        if (kept->generation == cache.generation && sameBits(kept->normal[0], n[0]) &&
            sameBits(kept->normal[1], n[1]) && sameBits(kept->normal[2], n[2])) {
            c = kept->color;
            return true;
        }
    }
    const __glColorBuffer &f = gc->front;
    const GLfloat alpha = (front ? cache.frontCache : cache.backCache).alpha;
    const int count = Count > 0 ? Count : cache.infiniteCount;
#if defined(__SSE2__) || defined(__x86_64__)
    // The normal's components in double, each in both lanes of a register
    // (widened two at a time, then copied across).
    __m128 nv = normal ? *normal : _mm_loadu_ps(&vx->normal.x);
    if (!front) {
        nv = _mm_xor_ps(nv, _mm_set1_ps(-0.0f));
    }
    __m128d nx, ny, nz;
    widevec::Doubles4 n4;
    if constexpr (Wide) {
        n4 = widevec::widen(nv);
    } else {
        const __m128d nxy = _mm_cvtps_pd(nv), nzw = _mm_cvtps_pd(_mm_movehl_ps(nv, nv));
        const auto across = [](__m128d d, int hi) {
            return _mm_castsi128_pd(hi ? _mm_shuffle_epi32(_mm_castpd_si128(d), 0xEE)
                                       : _mm_shuffle_epi32(_mm_castpd_si128(d), 0x44));
        };
        nx = across(nxy, 0);
        ny = across(nxy, 1);
        nz = across(nzw, 0);
    }
    // (A run's colour takes the values of the face and the lights from rc,
    // where they are the same values 16-byte aligned.)
    const __m128 mDif = Table ? _mm_load_ps(rc->diffuse) : _mm_loadu_ps(ff.diffuse),
                 mSpe = Table ? _mm_load_ps(rc->specular) : _mm_loadu_ps(ff.specular);
    // Each light's n . L and n . H (they depend on the normal alone): the
    // first two products summed, then the third added, in double; rounded to
    // float; below 0 made 0 (NaN and -0 kept, as atLeastZero keeps them).
    GLfloat nL[__GL_MAX_LIGHTS], nH[__GL_MAX_LIGHTS];
    for (int l = 0; l < count; l++) {
        __m128d d;
        if constexpr (Wide) {
            d = dotsWide(n4, widevec::load(rc->infinite[l].direction), widevec::load(rc->infinite[l].half));
        } else {
            const GLdouble(*dh)[2] =
                Table ? rc->infinite[l].directionAndHalf : cache.infiniteLights[l].directionAndHalf;
            d = _mm_add_pd(_mm_mul_pd(nx, loadPair<Table>(dh[0])), _mm_mul_pd(ny, loadPair<Table>(dh[1])));
            d = _mm_add_pd(d, _mm_mul_pd(nz, loadPair<Table>(dh[2])));
        }
        __m128 dots = _mm_cvtpd_ps(d);
        if constexpr (Wide) {
            dots = _mm_andnot_ps(_mm_cmplt_ps(dots, _mm_setzero_ps()), dots);
        } else {
            // (max(0, x) is x unless 0 > x: NaN and -0 kept alike.)
            dots = _mm_max_ps(_mm_setzero_ps(), dots);
        }
        nL[l] = _mm_cvtss_f32(dots);
        // (In the baseline's code by a shuffle into a register of its own:
        // a shuffle of dots with itself would need a copy of dots first.)
        nH[l] =
            _mm_cvtss_f32(Wide ? _mm_shuffle_ps(dots, dots, _MM_SHUFFLE(1, 1, 1, 1))
                               : _mm_castsi128_ps(_mm_shuffle_epi32(_mm_castps_si128(dots), _MM_SHUFFLE(1, 1, 1, 1))));
    }
    // The specular power of a light whose terms are added below
    // (specularPowerRGB); with two lights that both take the power routine,
    // both powers in one pass of it (the same floats).
    const auto specular = [&](int l) { return nL[l] != 0.0f && !(ff.noSpecular && nH[l] <= 1.0f); };
    const auto routine = [&](int l) {
        return ff.specularExponent != 0.0f && !(ff.specular[0] == 0.0f && ff.specular[1] == 0.0f &&
                                                ff.specular[2] == 0.0f && nH[l] <= 1.0f && ff.specularExponent >= 0.0f);
    };
    GLfloat pw[__GL_MAX_LIGHTS];
    bool paired = false;
    if (Power ? count == 2 && nL[0] != 0.0f && nL[1] != 0.0f
              : count == 2 && specular(0) && specular(1) && routine(0) && routine(1)) {
        if (!lightpower::power2<Table>(nH[0], nH[1], ff.specularExponent, &pw[0], &pw[1])) {
            return false;
        }
        paired = true;
    }
    using Sums = ChannelSums<Wide>;
    Sums out = Table ? Sums::ofWide(rc->base) : Sums::of(_mm_loadu_ps(ff.base));
    for (int l = 0; l < count; l++) {
        const GLdouble *diffuse = Table ? rc->infinite[l].diffuse : cache.infiniteLights[l].diffuse;
        const GLdouble *specular = Table ? rc->infinite[l].specular : cache.infiniteLights[l].specular;
        if (l > 0) {
            out.template addDoubles<Table>(Table ? rc->infinite[l].ambient : ff.ambient[l]);
        }
        if (nL[l] == 0.0f) {
            continue;
        }
        out.template addProducts<Table>(_mm_mul_ps(_mm_set1_ps(nL[l]), mDif), diffuse);
        if (!Power && ff.noSpecular && nH[l] <= 1.0f) {
            continue;
        }
        GLfloat p = pw[l];
        if (!paired && !specularPowerOf<Power, Table, Wide>(nH[l], ff.specularExponent, ff.specular, &p,
                                                            Table ? &rc->quick : nullptr)) {
            return false;
        }
        out.template addProducts<Table>(_mm_mul_ps(_mm_set1_ps(p), mSpe), specular);
    }
    // clampChannel on the three channels side by side, the alpha as it is,
    // and the colour written in one store: the triangle set-up reads it
    // soon after (a wide load of narrower stores still in flight waits
    // until they are written).
    // (The four scales follow each other; the fourth lane, the alpha
    // scale's, is not kept.)
    static_assert(offsetof(__glColorBuffer, alphaScale) == offsetof(__glColorBuffer, redScale) + 3 * sizeof(GLfloat),
                  "the four scales follow each other");
    // (A run's colour takes the scales with a fourth of 0, which leaves 0
    // there, and the alpha or-ed in.)
    const __m128 k = _mm_min_ps(_mm_max_ps(out.floats(), _mm_setzero_ps()),
                                Table ? _mm_load_ps(rc->scale) : _mm_loadu_ps(&f.redScale));
    const __m128 rgba = Table ? _mm_or_ps(k, _mm_load_ps(rc->alphaLane))
                              : _mm_movelh_ps(k, _mm_unpacklo_ps(_mm_movehl_ps(k, k), _mm_set_ss(alpha)));
    _mm_storeu_ps(&c.r, rgba);
    if (Keep) {
        _mm_storeu_ps(&kept->color.r, rgba);
    }
#else
    const GLfloat *mDif = ff.diffuse, *mSpe = ff.specular;
    GLfloat out[3] = {ff.base[0], ff.base[1], ff.base[2]};
    for (int l = 0; l < count; l++) {
        const __glInfiniteLight &L = cache.infiniteLights[l];
        if (l > 0) {
            for (int k = 0; k < 3; k++) {
                out[k] = GLfloat(double(out[k]) + ff.ambient[l][k]);
            }
        }
        const auto dot = [&](int j) {
            return atLeastZero(GLfloat(n[0] * L.directionAndHalf[0][j] + n[1] * L.directionAndHalf[1][j] +
                                       n[2] * L.directionAndHalf[2][j]));
        };
        GLfloat nL = dot(0);
        if (nL == 0.0f) {
            continue;
        }
        GLfloat nH = dot(1);
        for (int k = 0; k < 3; k++) {
            out[k] = GLfloat(double(out[k]) + double(nL * mDif[k]) * L.diffuse[k]);
        }
        if (ff.noSpecular && nH <= 1.0f) {
            continue;
        }
        GLfloat pw = specularPowerRGB(nH, ff.specularExponent, mSpe);
        for (int k = 0; k < 3; k++) {
            out[k] = GLfloat(double(out[k]) + double(pw * mSpe[k]) * L.specular[k]);
        }
    }
    c.r = clampChannel(out[0], f.redScale);
    c.g = clampChannel(out[1], f.greenScale);
    c.b = clampChannel(out[2], f.blueScale);
    c.a = alpha;
    if (Keep) {
        kept->color = c;
    }
#endif
    if (Keep) {
        kept->generation = cache.generation;
        kept->normal[0] = n[0];
        kept->normal[1] = n[1];
        kept->normal[2] = n[2];
    }
    return true;
}

} // namespace lightsteps

#endif
