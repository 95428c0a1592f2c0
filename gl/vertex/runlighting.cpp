// The lighting of runs: the validation of a run's vertices written out for
// each of its front colour procs (validateRun, and validateRunWide, the same
// compiled for processors with AVX2), those colour procs (infinite,
// positional and mixed lights) with what they take of the state
// (vertexlit::pickFrontColour), and the choice of a run's validation
// (vertexlit::Prepared::pickValidate).
#include <cstring>

#include "glcontext.h"
#include "lightpower.h"
#include "lightsteps.h"
#include "vertexlit.h"
#include "widevec.h"

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif
#if defined(__SSE2__) || defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace {

using lightsteps::atLeastZero;
using lightsteps::calcInfiniteRGB;
#if defined(__SSE2__) || defined(__x86_64__)
using lightsteps::ChannelSums;
using lightsteps::dotsWide;
#endif
using lightsteps::specularPowerOf;
#if defined(__SSE2__)
using vertexlit::splatHi;
using vertexlit::splatLo;
using vertexlit::splatWidened;
#endif

// The front colour by the short way, for as many lights as Count (0: any)
// and with Power where the front material always takes the power routine.
template <int Count, bool Power>
void frontInfiniteRGB(const vertexlit::RunColour &, __glRenderContext *gc, __glVertexRecord *vx)
{
    calcInfiniteRGB<false, Count, Power>(gc, 1, vx);
}

#if defined(__SSE2__)
// runEyeNormal's steps in the code for AVX2 up to its normalising (the four
// doubles of the normal, of the products and of the columns' sums in one
// register each; the same operations in the same order): the normal and
// offset times the columns rounded to float, with the offset (u: x, y, z,
// offset), and the squares of x, y, z in double (sq; its fourth is not
// read).  (The object coordinates come widened in o.)
struct PendingNormal {
    __m128 u;
    widevec::Doubles4 sq;
};

[[gnu::always_inline]] inline PendingNormal eyeNormalStart(const __glVertexRecord *v, const xform::Columns &m,
                                                           widevec::Doubles4 o)
{
    using widevec::Doubles4;
    const Doubles4 n = widevec::widenFrom(&v->normal.x);
    const Doubles4 no = n * o;
    const __m128d dot = widevec::sumOfThree(no);
    // The offset -(n . o) rounded to float in each element of w; ww in
    // double.
    const __m128 w = widevec::narrow(widevec::broadcast(_mm_cvtsd_f64(_mm_xor_pd(dot, _mm_set_sd(-0.0)))));
    const Doubles4 ww = widevec::widen(w);
    const auto column = [&](int k) { return widevec::load(reinterpret_cast<const double *>(&m.c[k])); };
    Doubles4 e = widevec::lane<0>(n) * column(0) + widevec::lane<1>(n) * column(1);
    e = e + widevec::lane<2>(n) * column(2);
    e = e + ww * column(3);
    const __m128 f = widevec::narrow(e);
    const Doubles4 d = widevec::widen(f);
    // x, y, z and the offset.
    return PendingNormal{__m128(__builtin_shufflevector(widevec::Floats4(f), widevec::Floats4(w), 0, 1, 2, 7)), d * d};
}

// The eye normal of pn normalised where its squared length l (element 0
// of l, s element 0 of the float 1 / sqrt l) is above 0: x, y, z times s,
// the offset as it is (or +0s and the offset); stored and returned.
[[gnu::always_inline]] inline __m128 storeEyeNormal(__glVertexRecord *v, const PendingNormal &pn, __m128 l, __m128 s)
{
    __m128 out;
    if (_mm_cvtss_f32(l) <= 0.0f) {
        out = _mm_and_ps(pn.u, _mm_castsi128_ps(_mm_setr_epi32(0, 0, 0, -1)));
    } else {
        const __m128 p = _mm_mul_ps(pn.u, _mm_shuffle_ps(s, s, 0));
        // p's x, y, z; the offset from u.
        out = __m128(__builtin_shufflevector(widevec::Floats4(p), widevec::Floats4(pn.u), 0, 1, 2, 7));
    }
    _mm_storeu_ps(&v->normal.x, out);
    return out;
}

// runEyeNormal in the code for AVX2: eyeNormalStart, then the squared
// length summed in double and rounded to float, 1 / sqrt of it rounded to
// float, the products (storeEyeNormal).
[[gnu::always_inline]] inline __m128 runEyeNormalWide(__glVertexRecord *v, const xform::Columns &m, widevec::Doubles4 o)
{
    const PendingNormal pn = eyeNormalStart(v, m, o);
    const __m128 l = _mm_cvtpd_ps(widevec::sumOfThree(pn.sq));
    // (Where l is 0 or below, s is not read.)
    return storeEyeNormal(v, pn, l, vertexlit::reciprocalRoot(l));
}

// vertexlit::normalizeLanes in the code for AVX2, on x, y, z of the floats
// f (the fourth is not read): the squares in one register; each product by
// the reciprocal a float product (the double product of two floats is
// exact: rounded to float, it is the float product).
[[gnu::always_inline]] inline __m128 normalizeWide(__m128 f)
{
    const widevec::Doubles4 v = widevec::widen(f);
    const widevec::Doubles4 sq = v * v;
    const __m128 l = _mm_cvtpd_ps(widevec::sumOfThree(sq));
    if (_mm_cvtss_f32(l) <= 0.0f) {
        return _mm_setzero_ps();
    }
    const __m128 s = vertexlit::reciprocalRoot(l);
    return _mm_mul_ps(f, _mm_shuffle_ps(s, s, 0));
}

// The eye normal pending in pn (stored, and returned in *normal) and the
// floats f normalised together, each by the steps of its own (runEyeNormalWide
// and normalizeWide): the two squared lengths summed and rounded side by
// side, and their roots and reciprocals in the two lanes of one register.
[[gnu::always_inline]] inline __m128 normalizeWithEyeNormal(__glVertexRecord *vx, const PendingNormal &pn, __m128 f,
                                                            __m128 *normal)
{
    const widevec::Doubles4 v = widevec::widen(f), sq = v * v;
    const __m128 l = _mm_cvtpd_ps(widevec::sumsOfThree(pn.sq, sq));
    if (_mm_movemask_ps(_mm_cmple_ps(l, _mm_setzero_ps())) & 3) [[unlikely]] {
        // Either is 0 or below: each on its own.
        *normal = storeEyeNormal(vx, pn, l, vertexlit::reciprocalRoot(l));
        return normalizeWide(f);
    }
    const __m128 s = vertexlit::reciprocalRoot(l);
    *normal = storeEyeNormal(vx, pn, l, s);
    return _mm_mul_ps(f, _mm_shuffle_ps(s, s, 0x55));
}

// __glCalcRGBColor's front colour under Count (1 or 2) positional lights
// (generalLightRGB through lightTerms, for lights that are no spots, have
// no linear or quadratic attenuation and are not seen from a local viewer)
// for a vertex not at infinity, with what depends only on the lights and
// the material taken by pickFrontColour: the same products and sums in the
// same order, the three channels side by side, a light's vector to the
// light and half vector normalised in the lanes of a register, its n . VP
// and n . H formed together.  With Power the material's specular colour is
// not black and its exponent lies in (0, 128]: the power routine's power,
// whose exponent needs no test.  With Wide (in the code for AVX2) the
// four doubles of a vector or of the channels go through one register.
template <int Count, bool Power, bool Table = false, bool Wide = false>
[[gnu::always_inline]] inline bool positionalRGB(const vertexlit::RunColour &rc, __glVertexRecord *vx,
                                                 const __m128 *normal = nullptr, bool wIsOne = false,
                                                 const PendingNormal *pending = nullptr)
{
    const __glCoord &eye = vx->eyeCoord;
    // The vertex's part of each vector to a light: x, y, z times the
    // float 1 / w (vectorToPoint).
    // (Where the caller knows that w is 1, 1 / w is 1, and each product
    // by 1 the coordinate itself.)
    __m128 scaled = _mm_loadu_ps(&eye.x);
    if (!wIsOne) {
        const GLfloat p = GLfloat(1.0 / double(eye.w));
        scaled = _mm_mul_ps(scaled, _mm_set1_ps(p));
    }
    // The normal's components in double, each in both lanes of a register.
    // (With pending, in the code for AVX2, the eye normal is still to be
    // normalised: with the first light's vector, below.)
    __m128 nv = pending ? _mm_setzero_ps() : normal ? *normal : _mm_loadu_ps(&vx->normal.x);
    const __m128 mDif = _mm_load_ps(rc.diffuse), mSpe = _mm_load_ps(rc.specular);
    GLfloat nVP[2], nH[2];
    if constexpr (Wide) {
        const widevec::Doubles4 from = widevec::widen(scaled);
        widevec::Doubles4 n4;
        // (Adding -0 leaves every double as it is: h's x and y stay the
        // floats of uVP, its z becomes z + 1 as below.)
        alignas(32) static constexpr double kZPlusOne[4] = {-0.0, -0.0, 1.0, -0.0};
        for (int l = 0; l < Count; l++) {
            const vertexlit::RunColour::Light &L = rc.lights[l];
            const __m128 vp = widevec::narrow(widevec::load(L.wide) - from);
            const __m128 uVP = l == 0 && pending ? normalizeWithEyeNormal(vx, *pending, vp, &nv) : normalizeWide(vp);
            if (l == 0) {
                n4 = widevec::widen(nv);
            }
            const __m128 uH = normalizeWide(widevec::narrow(widevec::widen(uVP) + widevec::load(kZPlusOne)));
            __m128 dots = _mm_cvtpd_ps(dotsWide(n4, widevec::widen(uVP), widevec::widen(uH)));
            dots = _mm_andnot_ps(_mm_cmplt_ps(dots, _mm_setzero_ps()), dots);
            nVP[l] = _mm_cvtss_f32(dots);
            nH[l] = _mm_cvtss_f32(_mm_shuffle_ps(dots, dots, _MM_SHUFFLE(1, 1, 1, 1)));
        }
    } else {
        const vertexlit::Lanes from = vertexlit::widen(scaled);
        const __m128d nxy = _mm_cvtps_pd(nv), nzw = _mm_cvtps_pd(_mm_movehl_ps(nv, nv));
        const __m128d nx = _mm_castsi128_pd(_mm_shuffle_epi32(_mm_castpd_si128(nxy), 0x44));
        const __m128d ny = _mm_castsi128_pd(_mm_shuffle_epi32(_mm_castpd_si128(nxy), 0xEE));
        const __m128d nz = _mm_castsi128_pd(_mm_shuffle_epi32(_mm_castpd_si128(nzw), 0x44));
        for (int l = 0; l < Count; l++) {
            const vertexlit::RunColour::Light &L = rc.lights[l];
            const vertexlit::Lanes to{_mm_load_pd(L.wide), _mm_load_pd(L.wide + 2)};
            const __m128 vp =
                _mm_movelh_ps(_mm_cvtpd_ps(_mm_sub_pd(to.lo, from.lo)), _mm_cvtpd_ps(_mm_sub_pd(to.hi, from.hi)));
            const __m128 uVP = vertexlit::normalizeLanes(vp);
            // h = uVP with z + 1 (in double, rounded), normalised.
            vertexlit::Lanes h = vertexlit::widen(uVP);
            h.hi = _mm_cvtps_pd(_mm_cvtpd_ps(_mm_add_sd(h.hi, _mm_set_sd(1.0))));
            const __m128 uH = vertexlit::normalizeLanes(h);
            // n . VP and n . H side by side: lanes (VP, H) of each component.
            const vertexlit::Lanes xy = vertexlit::widen(_mm_unpacklo_ps(uVP, uH));
            const __m128d z = _mm_cvtps_pd(_mm_unpackhi_ps(uVP, uH));
            __m128d d = _mm_add_pd(_mm_mul_pd(nx, xy.lo), _mm_mul_pd(ny, xy.hi));
            d = _mm_add_pd(d, _mm_mul_pd(nz, z));
            __m128 dots = _mm_cvtpd_ps(d);
            dots = _mm_andnot_ps(_mm_cmplt_ps(dots, _mm_setzero_ps()), dots);
            nVP[l] = _mm_cvtss_f32(dots);
            nH[l] = _mm_cvtss_f32(_mm_shuffle_ps(dots, dots, _MM_SHUFFLE(1, 1, 1, 1)));
        }
    }
    GLfloat pw[2];
    bool paired = false;
    if (Power && Count == 2 && nVP[0] != 0.0f && nVP[1] != 0.0f) {
        if (!lightpower::power2<Table>(nH[0], nH[1], rc.exponent, &pw[0], &pw[1])) {
            return false;
        }
        paired = true;
    }
    using Sums = ChannelSums<Wide>;
    Sums out = Sums::ofWide(rc.base);
    for (int l = 0; l < Count; l++) {
        const vertexlit::RunColour::Light &L = rc.lights[l];
        Sums sum = Sums::ofWide(L.ambientWide);
        if (nVP[l] != 0.0f) {
            GLfloat s = pw[l];
            if (!paired && !specularPowerOf<Power, Table, Wide>(nH[l], rc.exponent, rc.specular, &s, &rc.quick)) {
                return false;
            }
            sum.template addProducts<true>(_mm_mul_ps(_mm_set1_ps(nVP[l]), mDif), L.diffuse);
            sum.template addProducts<true>(_mm_mul_ps(_mm_set1_ps(s), mSpe), L.specular);
        }
        sum.round();
        out.addTimes(sum, L.attenuation);
    }
    // clampChannel on the three channels side by side, the alpha as it is,
    // in one store.
    // (The fourth scale, 0, leaves 0 there: the alpha is or-ed in.)
    const __m128 k = _mm_min_ps(_mm_max_ps(out.floats(), _mm_setzero_ps()), _mm_load_ps(rc.scale));
    _mm_storeu_ps(&vx->frontColor.r, _mm_or_ps(k, _mm_load_ps(rc.alphaLane)));
    return true;
}

template <int Count, bool Power>
void frontPositionalRGB(const vertexlit::RunColour &rc, __glRenderContext *, __glVertexRecord *vx)
{
    positionalRGB<Count, Power>(rc, vx);
}

// lightpower::quickBases(e) for a run's colour.  It depends on e alone, as
// the floating-point environment rounds (its quotient and the library's
// exp2 take the control bits of MXCSR; its flags only say what happened),
// and the runs one after another mostly have the same exponent: the last
// one's is kept on this thread with the control bits it was made under.
lightpower::QuickBases runQuickBases(float e)
{
#if defined(__SSE2__)
    struct Kept {
        uint32_t bits, control;
        bool held;
        lightpower::QuickBases quick;
    };
    static thread_local Kept kept{};
    uint32_t bits;
    std::memcpy(&bits, &e, sizeof bits);
    const uint32_t control = _mm_getcsr() & ~uint32_t(0x3F);
    if (!kept.held || kept.bits != bits || kept.control != control) {
        kept = Kept{bits, control, true, lightpower::quickBases(e)};
    }
    return kept.quick;
#else
    return lightpower::quickBases(e);
#endif
}

// The material's values that the positional and the mixed colours read,
// in rc; whether its specular terms always take the power routine.
bool takeFrontMaterial(const __glRenderContext *gc, vertexlit::RunColour &rc)
{
    const __glMaterial &m = gc->state.light.front;
    const __glMaterialCache &mc = gc->light.frontCache;
    const __glColorBuffer &f = gc->front;
    for (int k = 0; k < 3; k++) {
        rc.scene[k] = mc.sceneColor[k];
        rc.diffuse[k] = (&m.diffuse.r)[k];
        rc.specular[k] = (&m.specular.r)[k];
    }
    rc.scene[3] = rc.diffuse[3] = rc.specular[3] = 0.0f;
    for (int k = 0; k < 4; k++) {
        rc.base[k] = rc.scene[k];
    }
    rc.scale[0] = f.redScale;
    rc.scale[1] = f.greenScale;
    rc.scale[2] = f.blueScale;
    rc.scale[3] = 0.0f;
    rc.exponent = m.specularExponent;
    rc.alpha = mc.alpha;
    rc.alphaLane[0] = rc.alphaLane[1] = rc.alphaLane[2] = 0.0f;
    rc.alphaLane[3] = mc.alpha;
    const bool power = (m.specular.r != 0.0f || m.specular.g != 0.0f || m.specular.b != 0.0f) &&
                       m.specularExponent > 0.0f && m.specularExponent <= 128.0f;
    rc.quick = power ? runQuickBases(m.specularExponent) : lightpower::QuickBases{};
    return power;
}

// Takes for rc what frontPositionalRGB reads of the lights and the front
// material; false where the state is not one it is written for.
bool takePositional(const __glRenderContext *gc, vertexlit::RunColour &rc)
{
    const __glLightState &ls = gc->state.light;
    if (ls.model.localViewer) {
        return false;
    }
    int count = 0;
    const __glMaterial &m = ls.front;
    const GLfloat *mAmb = &m.ambient.r;
    for (const __glLightSourceCache *lc = gc->light.enabledSources; lc; lc = lc->next) {
        if (lc->lightProc != __glLightProcRGB || !lc->isNotSpot || lc->positionEye.w == 0.0f ||
            lc->linearAttenuation != 0.0f || lc->quadraticAttenuation != 0.0f) {
            return false;
        }
        if (lc->oneOverConstantAttenuation == 0.0f) {
            continue; // lightTerms: it adds nothing
        }
        if (count == 2) {
            return false;
        }
        vertexlit::RunColour::Light &L = rc.lights[count++];
        const __glCoord &to = lc->positionEye;
        const GLfloat q = GLfloat(1.0 / double(to.w));
        L.position[0] = to.x * q;
        L.position[1] = to.y * q;
        L.position[2] = to.z * q;
        L.position[3] = 0.0f;
        for (int k = 0; k < 4; k++) {
            L.wide[k] = L.position[k];
        }
        for (int k = 0; k < 3; k++) {
            L.ambient[k] = mAmb[k] * lc->ambient[k];
            L.diffuse[k] = lc->diffuse[k];
            L.specular[k] = lc->specular[k];
        }
        L.ambient[3] = 0.0f;
        for (int k = 0; k < 4; k++) {
            L.ambientWide[k] = L.ambient[k];
        }
        L.diffuse[3] = L.specular[3] = 0.0;
        L.attenuation = lc->oneOverConstantAttenuation;
    }
    if (count == 0) {
        return false;
    }
    const bool power = takeFrontMaterial(gc, rc);
    rc.proc = count == 1 ? (power ? frontPositionalRGB<1, true> : frontPositionalRGB<1, false>)
                         : (power ? frontPositionalRGB<2, true> : frontPositionalRGB<2, false>);
    return true;
}

// The front colour procs written out inside the validation of a run.
// (The colour where its powers need no library pow: false, nothing
// written, where one does.  The eye normal comes in a register, and
// wIsOne where the eye coordinates were just made with a w of 1.)
// (kExpectNormal: whether validateRun tells the compiler to expect a vertex
// whose eye normal and eye coordinates are missing, where that gives the
// fewer instructions for this colour; the same steps either way.)
// (With Wide, in the code for AVX2.)
template <int Count, bool Power>
struct InfiniteColour {
    static constexpr bool kExpectNormal = true;
    static constexpr bool kFuseNormal = false;
    template <bool Wide>
    [[gnu::always_inline]] static bool apply(const vertexlit::RunColour &rc, __glRenderContext *gc,
                                             __glVertexRecord *vx, __m128 normal, bool)
    {
        return calcInfiniteRGB<false, Count, Power, true, Wide>(gc, 1, vx, &rc, &normal);
    }
};

template <int Count, bool Power>
struct PositionalColour {
    static constexpr bool kExpectNormal = false;
    static constexpr bool kFuseNormal = true;
    template <bool Wide>
    [[gnu::always_inline]] static bool apply(const vertexlit::RunColour &rc, __glRenderContext *, __glVertexRecord *vx,
                                             __m128 normal, bool wIsOne)
    {
        return positionalRGB<Count, Power, true, Wide>(rc, vx, &normal, wIsOne);
    }
    // In the code for AVX2, with the eye normal still to be normalised
    // (the eye coordinates just made, w 1).
    [[gnu::always_inline]] static bool applyFused(const vertexlit::RunColour &rc, __glVertexRecord *vx,
                                                  const PendingNormal &pending)
    {
        return positionalRGB<Count, Power, true, true>(rc, vx, nullptr, true, &pending);
    }
};

// The front colour of a run's vertex through the run's proc (or calcColor
// for a vertex at infinity), and the record's valid bits: where
// validateRun's own colour is not made.
[[gnu::noinline]] void finishRunVertex(const vertexlit::Prepared &pr, __glRenderContext *gc, __glVertexRecord *v,
                                       GLuint missing)
{
    if (v->eyeCoord.w != 0.0f) {
        pr.front.proc(pr.front, gc, v);
    } else {
        gc->procs.calcColor(gc, 1, v);
    }
    v->validMask |= (missing & (__GL_VX_EYE | __GL_VX_FOG_EYE)) ? missing | __GL_VX_EYE | __GL_VX_FOG_EYE : missing;
}

// vertexlit::eyeNormal<3> under a general inverse transpose whose columns
// were taken in double, with normalising on, its steps in the lanes of
// registers: the plane offset -(n . o), the normal and offset times the
// columns (the offset's column multiplied in even where it is 1: times 1 it
// adds the column itself), rounded to float; the squared length of that
// summed in double and rounded to float, 1 / sqrt of it rounded to float,
// and each component times it rounded to float (the float product is the
// double product of two floats rounded once); the offset stored with them.
// The same operations in the same order, so the same values.
// (The object coordinates come widened, o.x and o.y in olo, o.z in both
// elements of oz; the eye normal stored is returned.)
[[gnu::always_inline]] inline __m128 runEyeNormal(__glVertexRecord *v, const xform::Columns &m, __m128d olo, __m128d oz)
{
    const __m128 nv = _mm_loadu_ps(&v->normal.x);
    const __m128d nlo = _mm_cvtps_pd(nv), z = splatWidened<2>(nv);
    const __m128d xy = _mm_mul_pd(nlo, olo);
    const __m128d dot = _mm_add_sd(_mm_add_sd(xy, splatHi(xy)), _mm_mul_sd(z, oz));
    // The offset -(n . o) rounded to float (which is the float of n . o
    // negated) in the first two elements of w; ww in double.
    const __m128 w = _mm_cvtpd_ps(splatLo(_mm_xor_pd(dot, _mm_set_sd(-0.0))));
    const __m128d x = splatLo(nlo), y = splatHi(nlo), ww = _mm_cvtps_pd(w);
    const xform::Column &c0 = m.c[0], &c1 = m.c[1], &c2 = m.c[2], &c3 = m.c[3];
    __m128d lo = _mm_add_pd(_mm_mul_pd(x, c0.lo), _mm_mul_pd(y, c1.lo));
    __m128d hi = _mm_add_pd(_mm_mul_pd(x, c0.hi), _mm_mul_pd(y, c1.hi));
    lo = _mm_add_pd(lo, _mm_mul_pd(z, c2.lo));
    hi = _mm_add_pd(hi, _mm_mul_pd(z, c2.hi));
    lo = _mm_add_pd(lo, _mm_mul_pd(ww, c3.lo));
    hi = _mm_add_pd(hi, _mm_mul_pd(ww, c3.hi));
    const __m128 flo = _mm_cvtpd_ps(lo), fhi = _mm_cvtpd_ps(hi);
    const __m128d dlo = _mm_cvtps_pd(flo), dhi = _mm_cvtps_pd(fhi);
    const __m128d sq = _mm_mul_pd(dlo, dlo);
    const __m128d sum = _mm_add_sd(_mm_add_sd(sq, splatHi(sq)), _mm_mul_sd(dhi, dhi));
    // (The scalar steps are those of the first element of whole registers,
    // each one instruction: what the other elements hold is not read.)
    const __m128 l = _mm_cvtpd_ps(sum);
    // x, y, z and the offset.
    const __m128 u = _mm_movelh_ps(flo, _mm_unpacklo_ps(fhi, w));
    const float lf = _mm_cvtss_f32(l);
    __m128 out;
    if (lf <= 0.0f) {
        out = _mm_and_ps(u, _mm_castsi128_ps(_mm_setr_epi32(0, 0, 0, -1)));
    } else {
        // (A squared length of exactly 1 takes these steps too: its root
        // and 1 / 1 are 1, and each component times 1 is itself, as
        // normalize's copy gives.)
        // 1 / sqrt of (l, 1) in double, rounded to float: (s, 1); x, y, z
        // times s and the offset times 1, which is the offset itself.
        const __m128d l1 = _mm_cvtps_pd(_mm_unpacklo_ps(l, _mm_set_ss(1.0f)));
        const __m128 r = _mm_cvtpd_ps(_mm_div_pd(_mm_set1_pd(1.0), _mm_sqrt_pd(l1)));
        out = _mm_mul_ps(u, _mm_shuffle_ps(r, r, _MM_SHUFFLE(1, 0, 0, 0)));
    }
    _mm_storeu_ps(&v->normal.x, out);
    return out;
}

// The steps of mixedRGB on the vectors of a light, in the code of the
// build's baseline (Wide false: two doubles in each of two registers) or
// in the code for AVX2 (Wide: four doubles in one register).  Each the
// same IEEE operations in the same order as its scalar form.
template <bool Wide>
struct MixedSteps;

template <>
struct MixedSteps<false> {
    vertexlit::Lanes from; // the vertex's part of a vector to a light (x, y, z, w times the float 1 / w)
    __m128d nx, ny, nz;    // the normal's components, each in both lanes

    [[gnu::always_inline]] MixedSteps(__m128 scaled, __m128 normal) : from(vertexlit::widen(scaled))
    {
        const __m128d nxy = _mm_cvtps_pd(normal), nzw = _mm_cvtps_pd(_mm_movehl_ps(normal, normal));
        nx = splatLo(nxy);
        ny = splatHi(nxy);
        nz = splatLo(nzw);
    }
    // vectorToPoint from the vertex to the point p (in double): each
    // difference in double rounded to float.
    [[gnu::always_inline]] __m128 toPoint(const GLdouble *p) const
    {
        return _mm_movelh_ps(_mm_cvtpd_ps(_mm_sub_pd(_mm_load_pd(p), from.lo)),
                             _mm_cvtpd_ps(_mm_sub_pd(_mm_load_pd(p + 2), from.hi)));
    }
    // vectorToPoint from the vertex to the eye: 0 minus each in double.
    [[gnu::always_inline]] __m128 toEye() const
    {
        return _mm_movelh_ps(_mm_cvtpd_ps(_mm_sub_pd(_mm_setzero_pd(), from.lo)),
                             _mm_cvtpd_ps(_mm_sub_pd(_mm_setzero_pd(), from.hi)));
    }
    [[gnu::always_inline]] static __m128 normalize(__m128 v) { return vertexlit::normalizeLanes(v); }
    // u with z + 1 (in double, rounded to float), normalised.
    [[gnu::always_inline]] static __m128 halfOf(__m128 u)
    {
        vertexlit::Lanes h = vertexlit::widen(u);
        h.hi = _mm_cvtps_pd(_mm_cvtpd_ps(_mm_add_sd(h.hi, _mm_set_sd(1.0))));
        return vertexlit::normalizeLanes(h);
    }
    // x * x + y * y + z * z of the floats v in double (element 0).
    [[gnu::always_inline]] static __m128d squaredLength(__m128 v)
    {
        const vertexlit::Lanes d = vertexlit::widen(v);
        const __m128d lo = _mm_mul_pd(d.lo, d.lo);
        return _mm_add_sd(_mm_add_sd(lo, splatHi(lo)), _mm_mul_sd(d.hi, d.hi));
    }
    // dot3 of the floats u and the doubles w (element 0, in double).
    [[gnu::always_inline]] static __m128d dot(__m128 u, const GLdouble *w)
    {
        const vertexlit::Lanes d = vertexlit::widen(u);
        const __m128d lo = _mm_mul_pd(d.lo, _mm_load_pd(w));
        return _mm_add_sd(_mm_add_sd(lo, splatHi(lo)), _mm_mul_sd(d.hi, _mm_load_sd(w + 2)));
    }
    // n . a and n . b (floats) in elements 0 and 1, rounded to float.
    [[gnu::always_inline]] __m128 dots(__m128 a, __m128 b) const
    {
        const vertexlit::Lanes xy = vertexlit::widen(_mm_unpacklo_ps(a, b));
        const __m128d z = _mm_cvtps_pd(_mm_unpackhi_ps(a, b));
        __m128d d = _mm_add_pd(_mm_mul_pd(nx, xy.lo), _mm_mul_pd(ny, xy.hi));
        return _mm_cvtpd_ps(_mm_add_pd(d, _mm_mul_pd(nz, z)));
    }
    // The same with the two vectors in double (an infinite light's).
    [[gnu::always_inline]] __m128 dots(const vertexlit::RunColour::Mixed &L) const
    {
        const GLdouble(*dh)[2] = L.directionAndHalf;
        __m128d d = _mm_add_pd(_mm_mul_pd(nx, _mm_load_pd(dh[0])), _mm_mul_pd(ny, _mm_load_pd(dh[1])));
        return _mm_cvtpd_ps(_mm_add_pd(d, _mm_mul_pd(nz, _mm_load_pd(dh[2]))));
    }
};

template <>
struct MixedSteps<true> {
    widevec::Doubles4 from, n4;

    [[gnu::always_inline]] MixedSteps(__m128 scaled, __m128 normal)
        : from(widevec::widen(scaled)), n4(widevec::widen(normal))
    {
    }
    [[gnu::always_inline]] __m128 toPoint(const GLdouble *p) const { return widevec::narrow(widevec::load(p) - from); }
    [[gnu::always_inline]] __m128 toEye() const
    {
        const widevec::Doubles4 zero = {0.0, 0.0, 0.0, 0.0};
        return widevec::narrow(zero - from);
    }
    [[gnu::always_inline]] static __m128 normalize(__m128 v) { return normalizeWide(v); }
    [[gnu::always_inline]] static __m128 halfOf(__m128 u)
    {
        // (Adding -0 leaves x and y as they are.)
        alignas(16) static constexpr double kZPlusOne[4] = {-0.0, -0.0, 1.0, -0.0};
        return normalizeWide(widevec::narrow(widevec::widen(u) + widevec::load(kZPlusOne)));
    }
    [[gnu::always_inline]] static __m128d squaredLength(__m128 v)
    {
        const widevec::Doubles4 d = widevec::widen(v);
        return widevec::sumOfThree(d * d);
    }
    [[gnu::always_inline]] static __m128d dot(__m128 u, const GLdouble *w)
    {
        return widevec::sumOfThree(widevec::widen(u) * widevec::load(w));
    }
    [[gnu::always_inline]] __m128 dots(__m128 a, __m128 b) const
    {
        return _mm_cvtpd_ps(dotsWide(n4, widevec::widen(a), widevec::widen(b)));
    }
    [[gnu::always_inline]] __m128 dots(const vertexlit::RunColour::Mixed &L) const
    {
        return _mm_cvtpd_ps(dotsWide(n4, widevec::load(L.direction), widevec::load(L.half)));
    }
};

// __glCalcRGBColor's front colour for a vertex not at infinity under the
// lights of rc.mixed, Count of them (0: rc.mixedCount, up to eight), in
// the order of the chain: an infinite light of the short way as
// infiniteLightRGB adds it, any other as generalLightRGB does (lightTerms:
// the vector to the light and half vector normalised in the lanes of a
// register, the attenuation by distance, the spot factor), with what
// depends only on the lights and the material taken by pickFrontColour:
// the same products and sums in the same order, the three channels side by
// side, a light's two dot products formed together.  With Power the
// material's specular colour is not black and its exponent lies in
// (0, 128].  With Table nothing is written where a power needs the
// library's pow: false is returned instead.  With Wide, in the code for
// AVX2.
template <int Count, bool Power, bool Table = false, bool Wide = false>
[[gnu::always_inline]] inline bool mixedRGB(const vertexlit::RunColour &rc, __glVertexRecord *vx,
                                            const __m128 *normal = nullptr, bool wIsOne = false)
{
    static_assert(Table || !Wide, "only a run's colour is compiled for AVX2");
    using Mixed = vertexlit::RunColour::Mixed;
    const __glCoord &eye = vx->eyeCoord;
    // The vertex's part of each vector to a positional light: x, y, z
    // times the float 1 / w (vectorToPoint; 1 / w is 1 where the caller
    // knows w is 1).
    __m128 scaled = _mm_loadu_ps(&eye.x);
    if (!wIsOne) {
        const GLfloat p = GLfloat(1.0 / double(eye.w));
        scaled = _mm_mul_ps(scaled, _mm_set1_ps(p));
    }
    const MixedSteps<Wide> steps(scaled, normal ? *normal : _mm_loadu_ps(&vx->normal.x));
    const int count = Count > 0 ? Count : rc.mixedCount;
    // The unit vector to the eye, the same for every light.
    __m128 uE = _mm_setzero_ps();
    if (rc.localViewer) {
        uE = steps.normalize(steps.toEye());
    }
    // Each light's n . VP and n . H (below 0 made 0, NaN and -0 kept, as
    // atLeastZero keeps them), and a general light's attenuation (with its
    // spot factor), or whether it adds nothing (lightTerms false).
    GLfloat nL[__GL_MAX_LIGHTS], nH[__GL_MAX_LIGHTS];
    GLdouble att[__GL_MAX_LIGHTS];
    bool adds[__GL_MAX_LIGHTS];
    for (int l = 0; l < count; l++) {
        const Mixed &L = rc.mixed[l];
        __m128 dots;
        adds[l] = true;
        att[l] = 1.0;
        if (L.kind == Mixed::kInfinite) {
            dots = steps.dots(L);
        } else {
            const __m128 vp = L.directional ? _mm_load_ps(L.position) : steps.toPoint(L.wide);
            const __m128 uVP = steps.normalize(vp);
            const __m128 uH = rc.localViewer ? steps.normalize(_mm_add_ps(uVP, uE)) : steps.halfOf(uVP);
            GLfloat a = L.attenuation;
            if (L.distance) [[unlikely]] {
                const double d = _mm_cvtss_f32(_mm_cvtpd_ps(_mm_sqrt_pd(steps.squaredLength(vp))));
                a = GLfloat(1.0 / ((double(L.constant) + double(L.linear) * d) + double(L.quadratic) * d * d));
            }
            if (L.isSpot) [[unlikely]] {
                // -uVP . the spot direction (as uVP . the direction negated).
                const GLfloat s = atLeastZero(_mm_cvtss_f32(_mm_cvtpd_ps(steps.dot(uVP, L.spot))));
                if (s < L.cosCutoff) {
                    adds[l] = false;
                } else {
                    GLfloat factor = 1.0f;
                    if (L.spotExponent != 0.0f) {
                        if (Table) {
                            if (!lightpower::tablePower(s, L.spotExponent, &factor)) {
                                return false;
                            }
                        } else {
                            factor = lightpower::power(s, L.spotExponent);
                        }
                    }
                    a = GLfloat(double(a) * factor);
                }
            }
            if (a == 0.0f) {
                adds[l] = false;
            }
            att[l] = a;
            dots = steps.dots(uVP, uH);
        }
        dots = _mm_andnot_ps(_mm_cmplt_ps(dots, _mm_setzero_ps()), dots);
        nL[l] = _mm_cvtss_f32(dots);
        nH[l] = _mm_cvtss_f32(_mm_shuffle_ps(dots, dots, _MM_SHUFFLE(1, 1, 1, 1)));
        if (!adds[l]) {
            nL[l] = 0.0f;
        }
    }
    // Both powers in one pass where two lights both add specular terms of
    // the power routine.
    GLfloat pw[__GL_MAX_LIGHTS];
    bool paired = false;
    if (Power && Count == 2 && adds[0] && adds[1] && nL[0] != 0.0f && nL[1] != 0.0f) {
        if (!lightpower::power2<Table>(nH[0], nH[1], rc.exponent, &pw[0], &pw[1])) {
            return false;
        }
        paired = true;
    }
    const __m128 mDif = _mm_load_ps(rc.diffuse), mSpe = _mm_load_ps(rc.specular);
    using Sums = ChannelSums<Wide>;
    Sums out = Sums::ofWide(rc.base);
    for (int l = 0; l < count; l++) {
        const Mixed &L = rc.mixed[l];
        if (L.kind == Mixed::kInfinite) {
            // Its terms go straight into the colour.
            out.template addDoubles<true>(L.ambient);
            if (nL[l] != 0.0f) {
                GLfloat s;
                if (paired) {
                    s = pw[l];
                } else if (!specularPowerOf<Power, Table, Wide>(nH[l], rc.exponent, rc.specular, &s, &rc.quick)) {
                    return false;
                }
                out.template addProducts<true>(_mm_mul_ps(_mm_set1_ps(nL[l]), mDif), L.diffuse);
                out.template addProducts<true>(_mm_mul_ps(_mm_set1_ps(s), mSpe), L.specular);
            }
        } else if (adds[l]) {
            // Into a sum of its own, which its attenuation weighs.
            Sums sum = Sums::ofWide(L.ambient);
            if (nL[l] != 0.0f) {
                GLfloat s;
                if (paired) {
                    s = pw[l];
                } else if (!specularPowerOf<Power, Table, Wide>(nH[l], rc.exponent, rc.specular, &s, &rc.quick)) {
                    return false;
                }
                sum.template addProducts<true>(_mm_mul_ps(_mm_set1_ps(nL[l]), mDif), L.diffuse);
                sum.template addProducts<true>(_mm_mul_ps(_mm_set1_ps(s), mSpe), L.specular);
            }
            sum.round();
            out.addTimes(sum, att[l]);
        }
    }
    // clampChannel on the three channels side by side, the alpha as it is,
    // in one store (the fourth scale, 0, leaves 0 there: the alpha is or-ed
    // in).
    const __m128 k = _mm_min_ps(_mm_max_ps(out.floats(), _mm_setzero_ps()), _mm_load_ps(rc.scale));
    _mm_storeu_ps(&vx->frontColor.r, _mm_or_ps(k, _mm_load_ps(rc.alphaLane)));
    return true;
}

template <int Count, bool Power>
void frontMixedRGB(const vertexlit::RunColour &rc, __glRenderContext *, __glVertexRecord *vx)
{
    mixedRGB<Count, Power>(rc, vx);
}

// Takes for rc what frontMixedRGB reads of the lights and the front
// material; false where the state is not one it is written for.
bool takeMixed(const __glRenderContext *gc, vertexlit::RunColour &rc)
{
    using Mixed = vertexlit::RunColour::Mixed;
    const __glLightState &ls = gc->state.light;
    const GLfloat *mAmb = &ls.front.ambient.r;
    int count = 0;
    for (const __glLightSourceCache *lc = gc->light.enabledSources; lc; lc = lc->next) {
        const bool infinite = lc->lightProc == __glLightProcRGBInfinite;
        if (!infinite && lc->lightProc != __glLightProcRGB) {
            return false;
        }
        const bool directional = lc->positionEye.w == 0.0f;
        const bool distance = !directional && (lc->linearAttenuation != 0.0f || lc->quadraticAttenuation != 0.0f);
        if (!infinite && !directional && !distance && lc->isNotSpot && lc->oneOverConstantAttenuation == 0.0f) {
            // lightTerms: it adds nothing.  (A spot's factor may be NaN,
            // which makes a NaN of its attenuation of 0.)
            continue;
        }
        if (count == __GL_MAX_LIGHTS) {
            return false;
        }
        Mixed &L = rc.mixed[count++];
        std::memset(&L, 0, sizeof L);
        L.kind = infinite ? Mixed::kInfinite : Mixed::kGeneral;
        L.directional = directional;
        L.distance = distance;
        L.isSpot = !infinite && !lc->isNotSpot;
        for (int k = 0; k < 3; k++) {
            L.diffuse[k] = lc->diffuse[k];
            L.specular[k] = lc->specular[k];
        }
        if (infinite) {
            for (int c = 0; c < 3; c++) {
                L.directionAndHalf[c][0] = L.direction[c] = lc->unitDirection[c];
                L.directionAndHalf[c][1] = L.half[c] = lc->unitHalfVector[c];
                L.ambient[c] = double(mAmb[c]) * lc->ambient[c];
            }
            continue;
        }
        const __glCoord &to = lc->positionEye;
        const GLfloat q = directional ? 1.0f : GLfloat(1.0 / double(to.w));
        const GLfloat p[3] = {to.x, to.y, to.z};
        for (int k = 0; k < 3; k++) {
            L.position[k] = directional ? p[k] : p[k] * q;
            L.wide[k] = L.position[k];
            L.ambient[k] = mAmb[k] * lc->ambient[k];
            L.spot[k] = -lc->unitSpotDirection[k];
        }
        L.attenuation = directional ? 1.0f : lc->oneOverConstantAttenuation;
        L.constant = lc->constantAttenuation;
        L.linear = lc->linearAttenuation;
        L.quadratic = lc->quadraticAttenuation;
        L.cosCutoff = lc->cosCutoff;
        L.spotExponent = lc->spotExponent;
    }
    rc.mixedCount = count;
    rc.localViewer = ls.model.localViewer;
    const bool power = takeFrontMaterial(gc, rc);
    switch (count) {
    case 1: rc.proc = power ? frontMixedRGB<1, true> : frontMixedRGB<1, false>; break;
    case 2: rc.proc = power ? frontMixedRGB<2, true> : frontMixedRGB<2, false>; break;
    default: rc.proc = power ? frontMixedRGB<0, true> : frontMixedRGB<0, false>; break;
    }
    return true;
}

template <int Count, bool Power>
struct MixedColour {
    static constexpr bool kExpectNormal = true;
    static constexpr bool kFuseNormal = false;
    template <bool Wide>
    [[gnu::always_inline]] static bool apply(const vertexlit::RunColour &rc, __glRenderContext *, __glVertexRecord *vx,
                                             __m128 normal, bool wIsOne)
    {
        return mixedRGB<Count, Power, true, Wide>(rc, vx, &normal, wIsOne);
    }
};

// vertexlit::Prepared::generic for a run whose inverse transpose is general
// and whose modelview is affine (the picker's procs), whose normals are
// normalised, and whose front colour proc is Colour's: the same steps with
// nothing looked up.  What calls out (another proc, the library's pow) is
// left to a call at the end, so that the usual vertex is made without
// saving registers for calls.  Inlined into each of the two validations
// below, once for the processors of the build's baseline and once for
// those with AVX2 (Wide: the same operations in three-operand form, and
// four doubles in one register where the baseline has two in each of two).
template <class Colour, bool Wide>
[[gnu::always_inline]] inline void runValidation(const vertexlit::Prepared &pr, __glRenderContext *gc,
                                                 __glVertexRecord *v, GLuint needed)
{
    const GLuint missing = needed & ~v->validMask;
    if (!missing) {
        return;
    }
    constexpr GLuint handled = __GL_VX_NORMAL | __GL_VX_EYE | __GL_VX_FOG_EYE | __GL_VX_FRONT_COLOR;
    if (missing & ~handled) {
        __glValidateVertex3(gc, v, needed);
        return;
    }
    // The object coordinates widened once for the eye normal's plane
    // offset and the eye coordinates.
    __m128d olo, oz;
    widevec::Doubles4 o;
    if constexpr (Wide) {
        o = widevec::widenFrom(&v->objectCoord.x);
    } else {
        const __m128 ov = _mm_loadu_ps(&v->objectCoord.x);
        olo = _mm_cvtps_pd(ov);
        oz = splatWidened<2>(ov);
    }
    // The eye coordinates (xform::apply<3, true>, whose w is 1: not at
    // infinity).
    const auto makeEye = [&] {
        const xform::Column *c = pr.modelview.columns.c;
        if constexpr (Wide) {
            using widevec::Doubles4;
            const auto column = [&](int k) { return widevec::load(reinterpret_cast<const double *>(&c[k])); };
            Doubles4 e = widevec::lane<0>(o) * column(0) + widevec::lane<1>(o) * column(1);
            e = (e + widevec::lane<2>(o) * column(2)) + column(3);
            // x, y, z and a w of 1.
            const widevec::Floats4 one = {1.0f, 1.0f, 1.0f, 1.0f};
            _mm_storeu_ps(&v->eyeCoord.x,
                          __m128(__builtin_shufflevector(widevec::Floats4(widevec::narrow(e)), one, 0, 1, 2, 7)));
        } else {
            const __m128d x = splatLo(olo), y = splatHi(olo), z = oz;
            __m128d lo = _mm_add_pd(_mm_mul_pd(x, c[0].lo), _mm_mul_pd(y, c[1].lo));
            __m128d hi = _mm_add_pd(_mm_mul_pd(x, c[0].hi), _mm_mul_pd(y, c[1].hi));
            lo = _mm_add_pd(_mm_add_pd(lo, _mm_mul_pd(z, c[2].lo)), c[3].lo);
            hi = _mm_add_pd(_mm_add_pd(hi, _mm_mul_pd(z, c[2].hi)), c[3].hi);
            _mm_storeu_ps(&v->eyeCoord.x, xform::packW(lo, hi, 1.0f));
        }
    };
    constexpr GLuint eyeBits = __GL_VX_EYE | __GL_VX_FOG_EYE;
    if constexpr (Wide && Colour::kFuseNormal) {
        // The usual vertex, which misses all three: the eye normal is
        // normalised with the colour's first vector.
        if ((missing & __GL_VX_NORMAL) && (missing & eyeBits) && (missing & __GL_VX_FRONT_COLOR)) {
            const PendingNormal pending = eyeNormalStart(v, pr.inverseTranspose.columns, o);
            makeEye();
            v->validMask |= missing | eyeBits;
            if (!Colour::applyFused(pr.front, v, pending)) {
                finishRunVertex(pr, gc, v, missing);
            }
            return;
        }
    }
    // The eye normal, as the colour reads it.
    __m128 normal;
    if (Colour::kExpectNormal ? __builtin_expect((missing & __GL_VX_NORMAL) != 0, 1)
                              : (missing & __GL_VX_NORMAL) != 0) {
        if constexpr (Wide) {
            normal = runEyeNormalWide(v, pr.inverseTranspose.columns, o);
        } else {
            normal = runEyeNormal(v, pr.inverseTranspose.columns, olo, oz);
        }
    } else {
        normal = _mm_loadu_ps(&v->normal.x);
    }
    bool atInfinity, wIsOne;
    if (Colour::kExpectNormal ? __builtin_expect((missing & eyeBits) != 0, 1) : (missing & eyeBits) != 0) {
        makeEye();
        atInfinity = false;
        wIsOne = true;
    } else {
        atInfinity = v->eyeCoord.w == 0.0f;
        wIsOne = false;
    }
    // The valid bits are set before the colour is made: where it is left
    // to finishRunVertex, that sets them again.
    v->validMask |= (missing & (__GL_VX_EYE | __GL_VX_FOG_EYE)) ? missing | __GL_VX_EYE | __GL_VX_FOG_EYE : missing;
    if ((missing & __GL_VX_FRONT_COLOR) &&
        (atInfinity || !Colour::template apply<Wide>(pr.front, gc, v, normal, wIsOne))) {
        finishRunVertex(pr, gc, v, missing);
    }
}

template <class Colour>
void validateRun(const vertexlit::Prepared &pr, __glRenderContext *gc, __glVertexRecord *v, GLuint needed)
{
    runValidation<Colour, false>(pr, gc, v, needed);
}

#if defined(__x86_64__)
// The same, compiled for processors with AVX2 (__glWideStores).
template <class Colour>
[[__GL_WIDE_CODE]] void validateRunWide(const vertexlit::Prepared &pr, __glRenderContext *gc, __glVertexRecord *v,
                                        GLuint needed)
{
    runValidation<Colour, true>(pr, gc, v, needed);
}
#else
// (Elsewhere the one code serves both settings.)
template <class Colour>
constexpr vertexlit::Prepared::ValidateProc validateRunWide = validateRun<Colour>;
#endif
#endif

} // namespace

void vertexlit::Prepared::take(__glRenderContext *gc)
{
    __glTransform *mv = gc->transform.modelviewTop;
    modelview = Taken(mv->matrix);
    inverseTranspose = Taken(*__glInverseTranspose(gc, mv));
    normalize = gc->state.enables.normalize;
    pickFrontColour(gc, front);
    proc = pickValidate(*this);
}

void vertexlit::Prepared::takeFirst(const Prepared &pr, __glRenderContext *gc, __glVertexRecord *v, GLuint needed)
{
    // (A lazy Prepared is never a const object: its first validation fills
    // it in.)
    Prepared &p = const_cast<Prepared &>(pr);
    p.take(gc);
    p.proc(pr, gc, v, needed);
}

vertexlit::Prepared::ValidateProc vertexlit::Prepared::pickValidate(const Prepared &pr)
{
#if defined(__SSE2__)
    if (pr.normalize && pr.inverseTranspose.kind == 1 && pr.modelview.kind == 2) {
        // The run validations written out for a colour proc.
        // (Each also compiled for processors with AVX2, taken where this
        // one has it.)
        static const struct {
            RunColourProc colour;
            ValidateProc validate, wide;
        } kRuns[] = {
#define KRVGL_RUN(Colour, Proc, N, S) {Proc<N, S>, validateRun<Colour<N, S>>, validateRunWide<Colour<N, S>>}
            KRVGL_RUN(InfiniteColour, frontInfiniteRGB, 1, true),
            KRVGL_RUN(InfiniteColour, frontInfiniteRGB, 1, false),
            KRVGL_RUN(InfiniteColour, frontInfiniteRGB, 2, true),
            KRVGL_RUN(InfiniteColour, frontInfiniteRGB, 2, false),
            KRVGL_RUN(PositionalColour, frontPositionalRGB, 1, true),
            KRVGL_RUN(PositionalColour, frontPositionalRGB, 1, false),
            KRVGL_RUN(PositionalColour, frontPositionalRGB, 2, true),
            KRVGL_RUN(PositionalColour, frontPositionalRGB, 2, false),
            KRVGL_RUN(MixedColour, frontMixedRGB, 1, true),
            KRVGL_RUN(MixedColour, frontMixedRGB, 1, false),
            KRVGL_RUN(MixedColour, frontMixedRGB, 2, true),
            KRVGL_RUN(MixedColour, frontMixedRGB, 2, false),
            KRVGL_RUN(MixedColour, frontMixedRGB, 0, true),
            KRVGL_RUN(MixedColour, frontMixedRGB, 0, false),
#undef KRVGL_RUN
        };
        for (const auto &r : kRuns) {
            if (r.colour == pr.front.proc) {
                return __glWideStores ? r.wide : r.validate;
            }
        }
    }
#endif
    return generic;
}

void vertexlit::pickFrontColour(const __glRenderContext *gc, RunColour &rc)
{
    rc.proc = nullptr;
    if (gc->procs.calcColor != __glCalcRGBColor) {
        return;
    }
    if (gc->light.infiniteRGB) {
        const bool power = gc->light.infinite[0].alwaysPower;
        rc.quick = power ? runQuickBases(gc->light.infinite[0].specularExponent) : lightpower::QuickBases{};
        const __glColorBuffer &f = gc->front;
        rc.scale[0] = f.redScale;
        rc.scale[1] = f.greenScale;
        rc.scale[2] = f.blueScale;
        rc.scale[3] = 0.0f;
        rc.alpha = gc->light.frontCache.alpha;
        rc.alphaLane[0] = rc.alphaLane[1] = rc.alphaLane[2] = 0.0f;
        rc.alphaLane[3] = rc.alpha;
        // The face's and the first two lights' values, as the run's colour
        // reads them.
        const __glInfiniteFace &ff = gc->light.infinite[0];
        for (int k = 0; k < 4; k++) {
            rc.base[k] = ff.base[k];
            rc.diffuse[k] = ff.diffuse[k];
            rc.specular[k] = ff.specular[k];
        }
        for (int l = 0; l < 2 && l < gc->light.infiniteCount; l++) {
            const __glInfiniteLight &L = gc->light.infiniteLights[l];
            vertexlit::RunColour::Infinite &I = rc.infinite[l];
            std::memcpy(I.directionAndHalf, L.directionAndHalf, sizeof I.directionAndHalf);
            for (int c = 0; c < 3; c++) {
                I.direction[c] = L.directionAndHalf[c][0];
                I.half[c] = L.directionAndHalf[c][1];
            }
            I.direction[3] = I.half[3] = 0.0;
            std::memcpy(I.diffuse, L.diffuse, sizeof I.diffuse);
            std::memcpy(I.specular, L.specular, sizeof I.specular);
            std::memcpy(I.ambient, ff.ambient[l], sizeof I.ambient);
        }
        switch (gc->light.infiniteCount) {
        case 1: rc.proc = power ? frontInfiniteRGB<1, true> : frontInfiniteRGB<1, false>; break;
        case 2: rc.proc = power ? frontInfiniteRGB<2, true> : frontInfiniteRGB<2, false>; break;
        default: rc.proc = frontInfiniteRGB<0, false>; break;
        }
        return;
    }
#if defined(__SSE2__)
    if (!takePositional(gc, rc) && !takeMixed(gc, rc)) {
        rc.proc = nullptr;
    }
#endif
}
