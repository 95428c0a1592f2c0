// Lighting: the derived per-light and per-face values rebuilt on every
// state change, the pickers of the lighting procs, and the general
// per-vertex lighting procs (RGBA and colour index).  The commands are in
// lightcommands.cpp, the lighting of whole runs in runlighting.cpp; the
// steps these share in lightsteps.h.
#include <cmath>
#include <cstring>

#include "glcontext.h"
#include "lightpower.h"
#include "lightsteps.h"
#include "vertexdone.h"

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif
#if defined(__SSE2__) || defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace {

using lightsteps::atLeastZero;
using lightsteps::calcInfiniteRGB;
using lightsteps::clampChannel;
using lightsteps::computeMaterialCache;
using lightsteps::specularPower;
using lightsteps::specularPowerRGB;

constexpr GLfloat kPiF = 3.14159274f; // pi rounded to float

// a . b over three components: the first two products summed, then the
// third added, in double, rounded once.
inline GLfloat dot3(const GLfloat *a, const GLfloat *b)
{
    return GLfloat(double(a[0]) * b[0] + double(a[1]) * b[1] + double(a[2]) * b[2]);
}

// Index from the colour-index lighting accumulators (before the wrap).
inline GLfloat ciIndex(GLfloat s, GLfloat d, const __glMaterial &m)
{
    double am = m.ambientIndex, dm = m.diffuseIndex, sm = m.specularIndex;
    double oneMinusS = 1.0 - double(s);
    return GLfloat(am + (oneMinusS * d) * (dm - am) + double(s) * (sm - am));
}

// Steps common to the general RGB and the colour-index light procs:
// direction to the light, half vector, attenuation and spot factor.
// Returns false when the light adds nothing.
struct LightTerms {
    GLfloat uVP[3];
    GLfloat uH[3];
    GLfloat a;
};

// __glVectorToPoint (out, from, to).
inline void vectorToPoint(GLfloat *out, const __glCoord *from, const __glCoord *to)
{
    if (to->w == 0.0f) {
        if (from->w == 0.0f) {
            out[0] = to->x - from->x;
            out[1] = to->y - from->y;
            out[2] = to->z - from->z;
        } else {
            out[0] = to->x;
            out[1] = to->y;
            out[2] = to->z;
        }
    } else if (from->w == 0.0f) {
        out[0] = -from->x;
        out[1] = -from->y;
        out[2] = -from->z;
    } else {
        GLfloat q = GLfloat(1.0 / double(to->w));
        GLfloat p = GLfloat(1.0 / double(from->w));
        out[0] = GLfloat(double(to->x * q) - double(from->x * p));
        out[1] = GLfloat(double(to->y * q) - double(from->y * p));
        out[2] = GLfloat(double(to->z * q) - double(from->z * p));
    }
}

[[gnu::always_inline]] inline bool lightTerms(__glRenderContext *gc, __glVertexRecord *vx,
                                              const __glLightSourceCache *lc, LightTerms &t)
{
    GLfloat VP[3];
    vectorToPoint(VP, &vx->eyeCoord, &lc->positionEye);
    vertexdone::normalize(VP, t.uVP);

    GLfloat h[3];
    if (gc->state.light.model.localViewer) {
        static const __glCoord eye = {0.0f, 0.0f, 0.0f, 1.0f};
        GLfloat E[3], uE[3];
        vectorToPoint(E, &vx->eyeCoord, &eye);
        vertexdone::normalize(E, uE);
        h[0] = t.uVP[0] + uE[0];
        h[1] = t.uVP[1] + uE[1];
        h[2] = t.uVP[2] + uE[2];
    } else {
        h[0] = t.uVP[0];
        h[1] = t.uVP[1];
        h[2] = GLfloat(double(t.uVP[2]) + 1.0);
    }
    vertexdone::normalize(h, t.uH);

    GLfloat a;
    if (lc->positionEye.w == 0.0f) {
        a = 1.0f;
    } else if (lc->linearAttenuation == 0.0f && lc->quadraticAttenuation == 0.0f) {
        a = lc->oneOverConstantAttenuation;
    } else {
        double d = GLfloat(std::sqrt(double(VP[0]) * VP[0] + double(VP[1]) * VP[1] + double(VP[2]) * VP[2]));
        a = GLfloat(1.0 / ((lc->constantAttenuation + lc->linearAttenuation * d) + lc->quadraticAttenuation * d * d));
    }
    if (!lc->isNotSpot) {
        const GLfloat neg[3] = {-t.uVP[0], -t.uVP[1], -t.uVP[2]};
        GLfloat s = atLeastZero(dot3(neg, lc->unitSpotDirection));
        if (s < lc->cosCutoff) {
            return false;
        }
        GLfloat factor = lc->spotExponent == 0.0f ? 1.0f : lightpower::power(s, lc->spotExponent);
        a = GLfloat(double(a) * factor);
    }
    if (a == 0.0f) {
        return false;
    }
    t.a = a;
    return true;
}

#if defined(__SSE2__) || defined(__x86_64__)
// c + t * w on r, g, b (and the unused fourth lane): each t[k] (a float
// product) times w[k] in double, added to c[k] in double, rounded to float,
// as infiniteLightRGB sums each channel.
inline __m128 addProducts(__m128 c, __m128 t, const GLdouble *w)
{
    const __m128d lo = _mm_add_pd(_mm_cvtps_pd(c), _mm_mul_pd(_mm_cvtps_pd(t), _mm_loadu_pd(w)));
    const __m128d hi = _mm_add_pd(_mm_cvtps_pd(_mm_movehl_ps(c, c)),
                                  _mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(t, t)), _mm_loadu_pd(w + 2)));
    return _mm_movelh_ps(_mm_cvtpd_ps(lo), _mm_cvtpd_ps(hi));
}

#endif

// One light of any kind on an RGB vertex (__glLightProcRGB).
[[gnu::always_inline]] inline void generalLightRGB(__glRenderContext *gc, __glVertexRecord *vx, __glColor *c,
                                                   const __glLightSourceCache *lc, const __glMaterial *m,
                                                   const __glCoord *n)
{
    LightTerms t;
    if (!lightTerms(gc, vx, lc, t)) {
        return;
    }
    const GLfloat *mAmb = &m->ambient.r, *mDif = &m->diffuse.r, *mSpe = &m->specular.r;
#if defined(__SSE2__) || defined(__x86_64__)
    // The three channels side by side, each rounded where the loops below
    // round it (written so: a compiler that turns those loops into lane
    // operations of its own may leave out the rounding of the diffuse sum).
    const __m128 amb = _mm_mul_ps(_mm_setr_ps(mAmb[0], mAmb[1], mAmb[2], 0.0f),
                                  _mm_setr_ps(lc->ambient[0], lc->ambient[1], lc->ambient[2], 0.0f));
    __m128 sum = amb;
    GLfloat nVP = atLeastZero(dot3(&n->x, t.uVP));
    if (nVP != 0.0f) {
        GLfloat nH = atLeastZero(dot3(&n->x, t.uH));
        GLfloat pw = specularPowerRGB(nH, m->specularExponent, mSpe);
        const GLdouble dif[4] = {lc->diffuse[0], lc->diffuse[1], lc->diffuse[2], 0.0},
                       spe[4] = {lc->specular[0], lc->specular[1], lc->specular[2], 0.0};
        sum = addProducts(sum, _mm_mul_ps(_mm_set1_ps(nVP), _mm_setr_ps(mDif[0], mDif[1], mDif[2], 0.0f)), dif);
        sum = addProducts(sum, _mm_mul_ps(_mm_set1_ps(pw), _mm_setr_ps(mSpe[0], mSpe[1], mSpe[2], 0.0f)), spe);
    }
    const GLdouble a[4] = {t.a, t.a, t.a, t.a};
    const __m128 out = addProducts(_mm_setr_ps(c->r, c->g, c->b, 0.0f), sum, a);
    c->r = _mm_cvtss_f32(out);
    c->g = _mm_cvtss_f32(_mm_shuffle_ps(out, out, _MM_SHUFFLE(1, 1, 1, 1)));
    c->b = _mm_cvtss_f32(_mm_movehl_ps(out, out));
#else
    GLfloat sum[3];
    for (int k = 0; k < 3; k++) {
        sum[k] = mAmb[k] * lc->ambient[k];
    }
    GLfloat nVP = atLeastZero(dot3(&n->x, t.uVP));
    if (nVP != 0.0f) {
        GLfloat nH = atLeastZero(dot3(&n->x, t.uH));
        GLfloat pw = specularPowerRGB(nH, m->specularExponent, mSpe);
        for (int k = 0; k < 3; k++) {
            GLfloat withDiffuse = GLfloat(double(sum[k]) + double(nVP * mDif[k]) * lc->diffuse[k]);
            sum[k] = GLfloat(double(withDiffuse) + double(pw * mSpe[k]) * lc->specular[k]);
        }
    }
    GLfloat *out = &c->r;
    for (int k = 0; k < 3; k++) {
        out[k] = GLfloat(double(out[k]) + double(t.a) * sum[k]);
    }
#endif
}

// One infinite light (not seen from a local viewer) on an RGB vertex; the
// general procedure where the vertex is at infinity.
inline void infiniteLightRGB(__glRenderContext *gc, __glVertexRecord *vx, __glColor *c, __glLightSourceCache *lc,
                             const __glMaterial *m, const __glCoord *n)
{
    if (vx->eyeCoord.w == 0.0f) {
        __glLightProcRGB(gc, vx, c, lc, m, n);
        return;
    }
    const GLfloat *mAmb = &m->ambient.r, *mDif = &m->diffuse.r, *mSpe = &m->specular.r;
    GLfloat *out = &c->r;
    for (int k = 0; k < 3; k++) {
        out[k] = GLfloat(double(out[k]) + double(mAmb[k]) * lc->ambient[k]);
    }
    GLfloat nL = atLeastZero(dot3(&n->x, lc->unitDirection));
    if (nL == 0.0f) {
        return;
    }
    GLfloat nH = atLeastZero(dot3(&n->x, lc->unitHalfVector));
    GLfloat pw = specularPowerRGB(nH, m->specularExponent, mSpe);
    for (int k = 0; k < 3; k++) {
        out[k] = GLfloat(double(out[k]) + double(nL * mDif[k]) * lc->diffuse[k]);
    }
    for (int k = 0; k < 3; k++) {
        out[k] = GLfloat(double(out[k]) + double(pw * mSpe[k]) * lc->specular[k]);
    }
}

// The values of one face that the short way of infinite lighting takes
// from the material and the lights as they are until the next validation.
void prepareInfiniteFace(const __glMaterial &m, const __glMaterialCache &mc, const __glLightSourceCache *head,
                         __glInfiniteFace &face)
{
    // The scene colour, and the first light's ambient term added to it just
    // as infiniteLightRGB adds it; the later lights' ambient terms as the
    // double products infiniteLightRGB adds.
    const GLfloat *mAmb = &m.ambient.r;
    for (int k = 0; k < 3; k++) {
        face.base[k] = mc.sceneColor[k];
        if (head) {
            face.base[k] = GLfloat(double(face.base[k]) + double(mAmb[k]) * head->ambient[k]);
        }
    }
    face.base[3] = 0.0f;
    int l = 0;
    for (const __glLightSourceCache *lc = head; lc; lc = lc->next, l++) {
        for (int k = 0; k < 3; k++) {
            face.ambient[l][k] = double(mAmb[k]) * lc->ambient[k];
        }
        face.ambient[l][3] = 0.0;
    }
    const GLfloat *mDif = &m.diffuse.r, *mSpe = &m.specular.r;
    for (int k = 0; k < 3; k++) {
        face.diffuse[k] = mDif[k];
        face.specular[k] = mSpe[k];
    }
    face.diffuse[3] = face.specular[3] = 0.0f;
    face.specularExponent = m.specularExponent;
    // With a black specular colour and an exponent not below 0, a normal
    // whose nH is at most 1 gets the power 0 (specularPowerRGB), and each
    // specular term (pw * mSpe[k]) * specular[k] is then a zero where the
    // light's specular is finite: adding it changes no channel but for the
    // sign of a zero, and clampChannel makes every zero +0.
    bool none = m.specular.r == 0.0f && m.specular.g == 0.0f && m.specular.b == 0.0f && m.specularExponent >= 0.0f;
    for (const __glLightSourceCache *lc = head; lc && none; lc = lc->next) {
        for (int k = 0; k < 3; k++) {
            none = none && std::isfinite(lc->specular[k]);
        }
    }
    face.noSpecular = none ? GL_TRUE : GL_FALSE;
    face.alwaysPower = (m.specular.r != 0.0f || m.specular.g != 0.0f || m.specular.b != 0.0f) &&
                               m.specularExponent > 0.0f && m.specularExponent <= 128.0f
                           ? GL_TRUE
                           : GL_FALSE;
}

// What prepareInfiniteFace makes of a material for the face `to`, where it
// made it for the face `from` of the same material (bit for bit): copied
// field by field, the other fields of `to` (its kept colours) left alone.
void copyPreparedFace(const __glInfiniteFace &from, const __glLightSourceCache *head, __glInfiniteFace &to)
{
    std::memcpy(to.base, from.base, sizeof to.base);
    int l = 0;
    for (const __glLightSourceCache *lc = head; lc; lc = lc->next, l++) {
        std::memcpy(to.ambient[l], from.ambient[l], sizeof to.ambient[l]);
    }
    std::memcpy(to.diffuse, from.diffuse, sizeof to.diffuse);
    std::memcpy(to.specular, from.specular, sizeof to.specular);
    to.specularExponent = from.specularExponent;
    to.noSpecular = from.noSpecular;
    to.alwaysPower = from.alwaysPower;
}

// The lights of the short way, in the order of the chain.
void prepareInfiniteLights(__glLightCache &cache)
{
    int l = 0;
    for (const __glLightSourceCache *lc = cache.enabledSources; lc; lc = lc->next, l++) {
        __glInfiniteLight &L = cache.infiniteLights[l];
        for (int c = 0; c < 3; c++) {
            L.directionAndHalf[c][0] = lc->unitDirection[c];
            L.directionAndHalf[c][1] = lc->unitHalfVector[c];
            L.diffuse[c] = lc->diffuse[c];
            L.specular[c] = lc->specular[c];
        }
        L.diffuse[3] = L.specular[3] = 0.0;
    }
    cache.infiniteCount = l;
}

} // namespace

extern "C" {

// ---------------------------------------------------------------------------
// Validation and the pickers.

void __glValidateLighting(__glRenderContext *gc)
{
    const __glLightState &ls = gc->state.light;
    const __glColorBuffer &f = gc->front;
    __glLightCache &cache = gc->light;
    const bool ci = gc->modes.colorIndexMode;

    __glLightSourceCache *head = nullptr;
    for (int L = 0; L < __GL_MAX_LIGHTS; L++) {
        if (!gc->state.enables.light[L]) {
            continue;
        }
        const __glLightSource &src = ls.source[L];
        __glLightSourceCache &lc = cache.source[L];
        lc.next = head;
        head = &lc;

        lc.positionEye = src.positionEye;
        // (The cosine of the usual cutoff, 180 degrees, made once: the
        // same value.)
        static const GLfloat cos180 = GLfloat(std::cos(double(180.0f) * (double(kPiF) / 180.0)));
        lc.cosCutoff =
            src.spotCutoff == 180.0f ? cos180 : GLfloat(std::cos(double(src.spotCutoff) * (double(kPiF) / 180.0)));
        lc.isNotSpot = src.spotCutoff == 180.0f ? GL_TRUE : GL_FALSE;
        lc.spotExponent = src.spotExponent;
        lc.constantAttenuation = src.constantAttenuation;
        lc.linearAttenuation = src.linearAttenuation;
        lc.quadraticAttenuation = src.quadraticAttenuation;
        // With a constant factor of 0 the reciprocal is 0, so that a
        // positional light whose three factors are all 0 adds nothing,
        // whatever factors it had before.
        lc.oneOverConstantAttenuation =
            src.constantAttenuation != 0.0f ? GLfloat(1.0 / double(src.constantAttenuation)) : 0.0f;
        const GLfloat inv[3] = {f.oneOverRedScale, f.oneOverGreenScale, f.oneOverBlueScale};
        const GLfloat *amb = &src.ambient.r, *dif = &src.diffuse.r, *spe = &src.specular.r;
        for (int k = 0; k < 3; k++) {
            lc.ambient[k] = amb[k] * inv[k];
            lc.diffuse[k] = dif[k] * inv[k];
            lc.specular[k] = spe[k] * inv[k];
        }

        if (ci) {
            lc.lightProc = __glLightProcCI;
            lc.ciDiffuse =
                GLfloat(double(0.3f) * lc.diffuse[0] + double(0.59f) * lc.diffuse[1] + double(0.11f) * lc.diffuse[2]);
            lc.ciSpecular = GLfloat(double(0.3f) * lc.specular[0] + double(0.59f) * lc.specular[1] +
                                    double(0.11f) * lc.specular[2]);
        } else if (ls.model.localViewer || !lc.isNotSpot || lc.positionEye.w != 0.0f) {
            lc.lightProc = __glLightProcRGB;
        } else {
            __glNormalize(&lc.positionEye.x, lc.unitDirection);
            GLfloat h[3] = {lc.unitDirection[0], lc.unitDirection[1], GLfloat(double(lc.unitDirection[2]) + 1.0)};
            __glNormalize(h, lc.unitHalfVector);
            lc.lightProc = __glLightProcRGBInfinite;
        }
    }
    cache.enabledSources = head;
    cache.onlyInfinite = GL_TRUE;
    for (const __glLightSourceCache *lc = head; lc; lc = lc->next) {
        if (lc->lightProc != __glLightProcRGBInfinite) {
            cache.onlyInfinite = GL_FALSE;
        }
    }
    __glValidateLightingMaterials(gc);
    // The lights of the short way are made from the light sources' values
    // made above only: here, not again at every material change (which
    // leaves the short way taken or not, as it depends on no material).
    if (cache.infiniteRGB) {
        prepareInfiniteLights(cache);
    }
}

// What the validation makes from the materials (and from the light sources'
// values as they stand).
void __glValidateLightingMaterials(__glRenderContext *gc)
{
    const __glLightState &ls = gc->state.light;
    __glLightCache &cache = gc->light;
    const bool ci = gc->modes.colorIndexMode;
    // Scene graphs mostly give both faces one material: the back face's
    // values are then the front face's (the same steps on the same bits),
    // made once.
    const bool oneMaterial = std::memcmp(&ls.front, &ls.back, sizeof ls.front) == 0;
    computeMaterialCache(gc, ls.front, cache.frontCache);
    if (oneMaterial) {
        cache.backCache = cache.frontCache;
    } else {
        computeMaterialCache(gc, ls.back, cache.backCache);
    }
    if (++cache.generation == 0) {
        // 0 marks no colour kept; colours kept under an earlier round of
        // generations must not be taken for this one's.
        cache.generation = 1;
        for (__glInfiniteFace &face : cache.infinite) {
            for (__glKeptLitColor &k : face.kept) {
                k.generation = 0;
            }
        }
        cache.lit[0].generation = cache.lit[1].generation = 0;
    }
    // Colour material changes the material between validations, so the
    // short way, which keeps values made from it, is taken only without it.
    cache.infiniteRGB = !ci && cache.onlyInfinite && !gc->state.enables.colorMaterial ? GL_TRUE : GL_FALSE;
    if (cache.infiniteRGB) {
        prepareInfiniteFace(ls.front, cache.frontCache, cache.enabledSources, cache.infinite[0]);
        if (oneMaterial) {
            copyPreparedFace(cache.infinite[0], cache.enabledSources, cache.infinite[1]);
        } else {
            prepareInfiniteFace(ls.back, cache.backCache, cache.enabledSources, cache.infinite[1]);
        }
    }
}

void __glGenericPickLightVertexProcs(__glRenderContext *gc)
{
    if (!gc->state.enables.lighting) {
        gc->procs.calcColor = __GL_NOP(void (*)(__glRenderContext *, GLint, __glVertexRecord *));
    } else if (gc->modes.colorIndexMode) {
        gc->procs.calcColor = __glCalcCIColor;
    } else {
        gc->procs.calcColor = __glCalcRGBColor;
    }
}

void __glGenericPickColorMaterialProcs(__glRenderContext *gc)
{
    __glProcTable &p = gc->procs;
    if (gc->modes.colorIndexMode) {
        p.changeMaterialColor = __glUpdateIndex;
    } else if (gc->state.enables.colorMaterial) {
        p.changeMaterialColor = __glChangeMaterialColor;
    } else if (gc->state.enables.lighting) {
        p.changeMaterialColor = __glUpdateColorLit;
    } else {
        p.changeMaterialColor = __glUpdateColorUnlit;
    }
}

// ---------------------------------------------------------------------------
// Per-vertex lighting.

void __glVectorToPoint(GLfloat *out, const __glCoord *from, const __glCoord *to)
{
    vectorToPoint(out, from, to);
}

void __glLightProcRGB(__glRenderContext *gc, __glVertexRecord *vx, __glColor *c, __glLightSourceCache *lc,
                      const __glMaterial *m, const __glCoord *n)
{
    generalLightRGB(gc, vx, c, lc, m, n);
}

void __glLightProcRGBInfinite(__glRenderContext *gc, __glVertexRecord *vx, __glColor *c, __glLightSourceCache *lc,
                              const __glMaterial *m, const __glCoord *n)
{
    infiniteLightRGB(gc, vx, c, lc, m, n);
}

void __glLightProcCI(__glRenderContext *gc, __glVertexRecord *vx, __glColor *acc, __glLightSourceCache *lc,
                     const __glMaterial *m, const __glCoord *n)
{
    LightTerms t;
    if (!lightTerms(gc, vx, lc, t)) {
        return;
    }
    GLfloat nVP = atLeastZero(dot3(&n->x, t.uVP));
    if (nVP == 0.0f) {
        return;
    }
    GLfloat nH = atLeastZero(dot3(&n->x, t.uH));
    GLfloat pw = specularPower(nH, m->specularExponent);
    acc->r = GLfloat(double(acc->r) + double(t.a * pw) * lc->ciSpecular);
    acc->g = GLfloat(double(acc->g) + double(t.a * nVP) * lc->ciDiffuse);
}

void __glCalcRGBColor(__glRenderContext *gc, GLint face, __glVertexRecord *vx)
{
    if (gc->light.infiniteRGB && vx->eyeCoord.w != 0.0f) {
        calcInfiniteRGB<true>(gc, face, vx);
        return;
    }
    const bool front = face & 1;
    __glCoord n = vx->normal;
    if (!front) {
        n = __glCoord{-n.x, -n.y, -n.z, -n.w};
    }
    __glColor &c = front ? vx->frontColor : vx->backColor;
    const __glMaterial &m = front ? gc->state.light.front : gc->state.light.back;
    const __glMaterialCache &mc = front ? gc->light.frontCache : gc->light.backCache;
    // The colour of the last vertex lit for this face, where it is made
    // from the same values (compared bit for bit).
    __glLitColor &last = gc->light.lit[front ? 0 : 1];
    const bool keep = gc->light.onlyInfinite && vx->eyeCoord.w != 0.0f;
    if (keep && last.generation == gc->light.generation && std::memcmp(last.normal, &n.x, sizeof last.normal) == 0 &&
        std::memcmp(&last.material, &m, sizeof m) == 0 && std::memcmp(&last.materialCache, &mc, sizeof mc) == 0) {
        c = last.color;
        return;
    }
    c.r = mc.sceneColor[0];
    c.g = mc.sceneColor[1];
    c.b = mc.sceneColor[2];
    for (__glLightSourceCache *lc = gc->light.enabledSources; lc; lc = lc->next) {
        if (lc->lightProc == __glLightProcRGBInfinite) {
            infiniteLightRGB(gc, vx, &c, lc, &m, &n); // the usual lights, inlined
        } else if (lc->lightProc == __glLightProcRGB) {
            generalLightRGB(gc, vx, &c, lc, &m, &n);
        } else {
            lc->lightProc(gc, vx, &c, lc, &m, &n);
        }
    }
    const __glColorBuffer &f = gc->front;
    c.r = clampChannel(c.r, f.redScale);
    c.g = clampChannel(c.g, f.greenScale);
    c.b = clampChannel(c.b, f.blueScale);
    c.a = mc.alpha;
    if (keep) {
        last.generation = gc->light.generation;
        std::memcpy(last.normal, &n.x, sizeof last.normal);
        last.material = m;
        last.materialCache = mc;
        last.color = c;
    }
}

void __glCalcCIColor(__glRenderContext *gc, GLint face, __glVertexRecord *vx)
{
    const bool front = face & 1;
    __glCoord n = vx->normal;
    if (!front) {
        n = __glCoord{-n.x, -n.y, -n.z, -n.w};
    }
    __glColor &c = front ? vx->frontColor : vx->backColor;
    const __glMaterial &m = front ? gc->state.light.front : gc->state.light.back;
    c.r = 0.0f; // specular accumulator
    c.g = 0.0f; // diffuse accumulator
    for (__glLightSourceCache *lc = gc->light.enabledSources; lc; lc = lc->next) {
        lc->lightProc(gc, vx, &c, lc, &m, &n);
    }
    GLfloat s = c.r > 1.0f ? 1.0f : c.r;
    GLfloat index = ciIndex(s, c.g, m);
    if (index > m.specularIndex) {
        index = m.specularIndex;
    }
    c.r = __glWrapIndex(index, gc->front.indexMask);
}

} // extern "C"
