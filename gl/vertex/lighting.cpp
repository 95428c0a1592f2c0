// Lighting: the light, light-model, material, colour-material and
// shade-model commands; the derived per-light and per-face values rebuilt
// on every state change; the per-vertex lighting procs (RGBA and colour
// index); and colour material, which keeps the current colour in buffer
// units and feeds it into the tracked material parameter.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "glcontext.h"
#include "lightpower.h"
#include "vertexlit.h"
#include "vertexdone.h"
#include "widevec.h"

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif
#if defined(__SSE2__) || defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace {

constexpr GLfloat kPiF = 3.14159274f; // pi rounded to float

inline bool insideBegin(__glRenderContext *gc)
{
    return !__GL_OUTSIDE_BEGIN(gc);
}

// Colour components from the caller: floats as they are, integers by the
// integer colour rule; both times the colour scales, rounded once.
struct Params {
    const GLfloat *f;
    const GLint *i;
    double value(int k) const { return f ? double(f[k]) : double(i[k]); }
    double unit(int k) const { return f ? double(f[k]) : (2.0 * i[k] + 1.0) / __GL_UINT_COLOR_DIVISOR; }
};

__glColor scaledColor(const __glRenderContext *gc, const Params &p)
{
    const __glColorBuffer &f = gc->front;
    return __glColor{GLfloat(p.unit(0) * f.redScale), GLfloat(p.unit(1) * f.greenScale),
                     GLfloat(p.unit(2) * f.blueScale), GLfloat(p.unit(3) * f.alphaScale)};
}

__glColor scaled(const __glRenderContext *gc, GLfloat r, GLfloat g, GLfloat b, GLfloat a)
{
    const __glColorBuffer &f = gc->front;
    return __glColor{GLfloat(double(r) * f.redScale), GLfloat(double(g) * f.greenScale),
                     GLfloat(double(b) * f.blueScale), GLfloat(double(a) * f.alphaScale)};
}

void traceVector4(const char *open, const Params &p, const char *close)
{
    if (!__gl_flg_debug) {
        return;
    }
    __glTrace("%s", open);
    __glTrace("    tmp_vec[0] = %f;", p.value(0));
    __glTrace("    tmp_vec[1] = %f;\n", p.value(1));
    __glTrace("    tmp_vec[2] = %f;", p.value(2));
    __glTrace("    tmp_vec[3] = %f;\n", p.value(3));
    __glTrace("%s", close);
}

// a . b over three components: the first two products summed, then the
// third added, in double, rounded once.
inline GLfloat dot3(const GLfloat *a, const GLfloat *b)
{
    return GLfloat(double(a[0]) * b[0] + double(a[1]) * b[1] + double(a[2]) * b[2]);
}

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

inline void markCurrentColor(__glRenderContext *gc, const __glColor &k)
{
    __glColor &cur = gc->state.current.currentColor;
    if (cur.r != k.r || cur.g != k.g || cur.b != k.b || cur.a != k.a) {
        __GL_MARK_DIRTY(gc, __GL_DIRTY_CURRENT, __GL_DIRTY_COLOR);
        __glTrace("FLGSET_COLOR;\n");
        cur = k;
    }
}

// Scene colour and alpha of one face (validation step 3).
void computeMaterialCache(const __glRenderContext *gc, const __glMaterial &m, __glMaterialCache &mc)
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

// Material dirty bits of one parameter for the front face (the back face's
// are these shifted left by 5).
GLushort materialBits(GLenum pname)
{
    switch (pname) {
    case GL_EMISSION: return __GL_DIRTY_EMISSION;
    case GL_AMBIENT: return __GL_DIRTY_AMBIENT;
    case GL_DIFFUSE: return __GL_DIRTY_DIFFUSE;
    case GL_SHININESS: return __GL_DIRTY_SHININESS;
    case GL_SPECULAR: return __GL_DIRTY_SPECULAR;
    case GL_AMBIENT_AND_DIFFUSE: return __GL_DIRTY_AMBIENT | __GL_DIRTY_DIFFUSE;
    case GL_COLOR_INDEXES: return __GL_DIRTY_AMBIENT | __GL_DIRTY_DIFFUSE | __GL_DIRTY_SPECULAR;
    default: return 0;
    }
}

const char *materialName(GLenum pname)
{
    switch (pname) {
    case GL_AMBIENT: return "GL_AMBIENT";
    case GL_DIFFUSE: return "GL_DIFFUSE";
    case GL_SPECULAR: return "GL_SPECULAR";
    case GL_EMISSION: return "GL_EMISSION";
    case GL_AMBIENT_AND_DIFFUSE: return "GL_AMBIENT_AND_DIFFUSE";
    default: return "?";
    }
}

// The glMaterialfv texts of one face and colour parameter.
void traceMaterialColor(bool back, GLenum pname, const Params &p)
{
    if (!__gl_flg_debug) {
        return;
    }
    char close[80];
    std::snprintf(close, sizeof close, "glMaterialfv(%s, %s, tmp_vec); }\n", back ? "GL_BACK" : "GL_FRONT",
                  materialName(pname));
    traceVector4("{   GLfloat tmp_vec[4];\n", p, close);
}

void traceMaterial(bool back, GLenum pname, const Params &p)
{
    if (!__gl_flg_debug) {
        return;
    }
    const char *face = back ? "GL_BACK" : "GL_FRONT";
    switch (pname) {
    case GL_SHININESS: __glTrace("glMaterialf(%s, GL_SHININESS, %f);\n", face, p.value(0)); break;
    case GL_COLOR_INDEXES:
        __glTrace("{   GLfloat tmp_vec[3];\n");
        __glTrace("    tmp_vec[0] = %f;", p.value(0));
        __glTrace("    tmp_vec[1] = %f;\n", p.value(1));
        __glTrace("    tmp_vec[2] = %f;\n", p.value(2));
        __glTrace("glMaterialfv(%s, GL_COLOR_INDEXES, tmp_vec); }\n", face);
        break;
    default: traceMaterialColor(back, pname, p); break;
    }
}

bool validFace(GLenum face)
{
    return face == GL_FRONT || face == GL_BACK || face == GL_FRONT_AND_BACK;
}

inline bool namesFront(GLenum face)
{
    return face != GL_BACK;
}

inline bool namesBack(GLenum face)
{
    return face != GL_FRONT;
}

// Puts the vertices already given between glBegin and glEnd through their
// colour validation, so that they keep the old material.
void validateHeldVertices(__glRenderContext *gc)
{
    if (insideBegin(gc) && gc->vertex.matValidateNeeds && gc->procs.matValidate) {
        gc->procs.matValidate(gc);
    }
}

// ---------------------------------------------------------------------------
// Commands.

void lightv(GLenum light, GLenum pname, const Params &p)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    if (light < GL_LIGHT0 || light >= GL_LIGHT0 + __GL_MAX_LIGHTS || pname < GL_AMBIENT ||
        pname > GL_QUADRATIC_ATTENUATION) {
        __glSetError(gc, GL_INVALID_ENUM);
        return;
    }
    const int L = int(light - GL_LIGHT0);
    __glLightSource &src = gc->state.light.source[L];
    GLfloat v0 = GLfloat(p.value(0));
    switch (pname) {
    case GL_SPOT_EXPONENT:
        if (v0 < 0.0f || v0 > 128.0f) {
            __glSetError(gc, GL_INVALID_VALUE);
            return;
        }
        break;
    case GL_SPOT_CUTOFF:
        if (v0 != 180.0f && (v0 < 0.0f || v0 > 90.0f)) {
            __glSetError(gc, GL_INVALID_VALUE);
            return;
        }
        break;
    case GL_CONSTANT_ATTENUATION:
    case GL_LINEAR_ATTENUATION:
    case GL_QUADRATIC_ATTENUATION:
        if (v0 < 0.0f) {
            __glSetError(gc, GL_INVALID_VALUE);
            return;
        }
        break;
    default: break;
    }

    static const char *const colorNames[4] = {"GL_AMBIENT", "GL_DIFFUSE", "GL_SPECULAR", "GL_POSITION"};
    GLushort bit = 0;
    char text[96];
    switch (pname) {
    case GL_AMBIENT:
    case GL_DIFFUSE:
    case GL_SPECULAR: {
        __glColor c = scaledColor(gc, p);
        (pname == GL_AMBIENT ? src.ambient : pname == GL_DIFFUSE ? src.diffuse : src.specular) = c;
        bit = pname == GL_AMBIENT   ? __GL_DIRTY_LIGHT_AMBIENT
              : pname == GL_DIFFUSE ? __GL_DIRTY_LIGHT_DIFFUSE
                                    : __GL_DIRTY_LIGHT_SPECULAR;
        break;
    }
    case GL_POSITION: {
        src.position = __glCoord{GLfloat(p.value(0)), GLfloat(p.value(1)), GLfloat(p.value(2)), GLfloat(p.value(3))};
        const __glMatrix &m = gc->transform.modelviewTop->matrix;
        m.xf4(&src.positionEye, &src.position.x, &m);
        bit = __GL_DIRTY_LIGHT_POSITION;
        break;
    }
    case GL_SPOT_DIRECTION: {
        GLfloat x = GLfloat(p.value(0)), y = GLfloat(p.value(1)), z = GLfloat(p.value(2));
        src.direction = __glCoord{x, y, z, 1.0f};
        src.directionGiven = __glCoord{x, y, z, 0.0f};
        __glTransformLightDirection(gc, &src);
        bit = __GL_DIRTY_SPOT_DIRECTION;
        break;
    }
    case GL_SPOT_EXPONENT:
        src.spotExponent = v0;
        bit = __GL_DIRTY_SPOT_EXPONENT;
        break;
    case GL_SPOT_CUTOFF:
        src.spotCutoff = v0;
        bit = __GL_DIRTY_SPOT_CUTOFF;
        break;
    case GL_CONSTANT_ATTENUATION:
        src.constantAttenuation = v0;
        bit = __GL_DIRTY_ATTENUATION;
        break;
    case GL_LINEAR_ATTENUATION:
        src.linearAttenuation = v0;
        bit = __GL_DIRTY_ATTENUATION;
        break;
    default:
        src.quadraticAttenuation = v0;
        bit = __GL_DIRTY_ATTENUATION;
        break;
    }

    if (__gl_flg_debug) {
        switch (pname) {
        case GL_AMBIENT:
        case GL_DIFFUSE:
        case GL_SPECULAR:
        case GL_POSITION:
            std::snprintf(text, sizeof text, "glLightfv(%d, %s, tmp_vec); }\n", L, colorNames[pname - GL_AMBIENT]);
            traceVector4("{   GLfloat tmp_vec[4];\n", p, text);
            break;
        case GL_SPOT_DIRECTION:
            __glTrace("{   GLfloat tmp_vec[3];\n");
            __glTrace("    tmp_vec[0] = %f;", p.value(0));
            __glTrace("    tmp_vec[1] = %f;\n", p.value(1));
            __glTrace("    tmp_vec[2] = %f;", p.value(2));
            __glTrace("glLightfv(%d, GL_SPOT_DIRECTION, tmp_vec); }\n", L);
            break;
        case GL_SPOT_EXPONENT: __glTrace("glLightf(%d, GL_SPOT_EXPONENT, %f);\n", L, p.value(0)); break;
        case GL_SPOT_CUTOFF: __glTrace("glLightf(%d, GL_SPOT_CUTOFF, %f);\n", L, p.value(0)); break;
        case GL_CONSTANT_ATTENUATION: __glTrace("glLightf(%d, CONST_ATTEN, %f);\n", L, p.value(0)); break;
        case GL_LINEAR_ATTENUATION: __glTrace("glLightf(%d, LINEAR_ATTEN, %f);\n", L, p.value(0)); break;
        default: __glTrace("glLightf(%d, QUAD_ATTEN, %f);\n", L, p.value(0)); break;
        }
    }
    __GL_MARK_DIRTY(gc, __GL_DIRTY_LIGHT01 + L / 2, GLushort((L & 1) ? bit << 8 : bit));
    __glPickAll(gc);
}

bool scalarLightParam(GLenum pname)
{
    return pname >= GL_SPOT_EXPONENT && pname <= GL_QUADRATIC_ATTENUATION;
}

void lightScalar(GLenum light, GLenum pname, const Params &p)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    if (!scalarLightParam(pname)) {
        __glSetError(gc, GL_INVALID_ENUM);
        return;
    }
    lightv(light, pname, p);
}

void lightModelv(GLenum pname, const Params &p)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    __glLightModel &model = gc->state.light.model;
    const __glLightModel was = model;
    switch (pname) {
    case GL_LIGHT_MODEL_LOCAL_VIEWER:
        model.localViewer = p.value(0) != 0.0 ? GL_TRUE : GL_FALSE;
        __glTrace(model.localViewer ? "glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1);\n"
                                    : "glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 0);\n");
        __GL_MARK_DIRTY(gc, __GL_DIRTY_LIGHT_MODEL, __GL_DIRTY_LOCAL_VIEWER);
        break;
    case GL_LIGHT_MODEL_TWO_SIDE:
        model.twoSided = p.value(0) != 0.0 ? GL_TRUE : GL_FALSE;
        __glTrace(model.twoSided ? "glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);\n"
                                 : "glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);\n");
        __GL_MARK_DIRTY(gc, __GL_DIRTY_LIGHT_MODEL, __GL_DIRTY_TWO_SIDE);
        break;
    case GL_LIGHT_MODEL_AMBIENT:
        model.ambient = scaledColor(gc, p);
        traceVector4("{   GLfloat[4] tmp_vec;\n", p, "glLightModelfv(GL_LIGHT_MODEL_AMBIENT, tmp_vec;\n");
        __GL_MARK_DIRTY(gc, __GL_DIRTY_LIGHT_MODEL, __GL_DIRTY_MODEL_AMBIENT);
        break;
    default: __glSetError(gc, GL_INVALID_ENUM); return;
    }
    // As for a material: a model set to what it holds needs no new picks.
    if (std::memcmp(&was.ambient, &model.ambient, sizeof model.ambient) != 0 || was.localViewer != model.localViewer ||
        was.twoSided != model.twoSided) {
        __glPickAll(gc);
    }
}

void lightModelScalar(GLenum pname, const Params &p)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    if (pname != GL_LIGHT_MODEL_LOCAL_VIEWER && pname != GL_LIGHT_MODEL_TWO_SIDE) {
        __glSetError(gc, GL_INVALID_ENUM);
        return;
    }
    lightModelv(pname, p);
}

void materialv(GLenum face, GLenum pname, const Params &p)
{
    // Legal between glBegin and glEnd; without a context there is nothing
    // to change.
    __GL_SETUP_OR_RETURN();
    if (!validFace(face)) {
        __glSetError(gc, GL_INVALID_ENUM);
        return;
    }
    GLushort bits = materialBits(pname);
    if (!bits) {
        if (namesFront(face)) {
            __glTrace("FLGCHG_MATRL_PARAM(?);\n");
        }
        if (namesBack(face)) {
            __glTrace("FLGCHG_MATRL_BACK_PARAM(?);\n");
        }
        __glSetError(gc, GL_INVALID_ENUM);
        return;
    }
    if (namesFront(face)) {
        traceMaterial(false, pname, p);
        __GL_MARK_DIRTY(gc, __GL_DIRTY_MATERIAL, bits);
    }
    if (namesBack(face)) {
        traceMaterial(true, pname, p);
        __GL_MARK_DIRTY(gc, __GL_DIRTY_MATERIAL, GLushort(bits << 5));
    }
    validateHeldVertices(gc);

    if (pname == GL_SHININESS) {
        GLfloat v = GLfloat(p.value(0));
        if (!(v >= 0.0f && v <= 128.0f)) {
            __glSetError(gc, GL_INVALID_VALUE);
            return;
        }
    }
    __glLightState &ls = gc->state.light;
    auto store = [&](__glMaterial &m) {
        switch (pname) {
        case GL_AMBIENT: m.ambient = scaledColor(gc, p); break;
        case GL_DIFFUSE: m.diffuse = scaledColor(gc, p); break;
        case GL_SPECULAR: m.specular = scaledColor(gc, p); break;
        case GL_EMISSION: m.emissive = scaledColor(gc, p); break;
        case GL_AMBIENT_AND_DIFFUSE:
            m.ambient = scaledColor(gc, p);
            m.diffuse = m.ambient;
            break;
        case GL_SHININESS: m.specularExponent = GLfloat(p.value(0)); break;
        default: // GL_COLOR_INDEXES: given ambient, diffuse, specular
            m.ambientIndex = GLfloat(p.value(0));
            m.diffuseIndex = GLfloat(p.value(1));
            m.specularIndex = GLfloat(p.value(2));
            break;
        }
    };
    // A material set to what it holds changes nothing the pickers choose
    // from: they are not run again (objects often send the same ambient,
    // specular and emissive colours one after another).
    const __glMaterial front = ls.front, back = ls.back;
    if (namesFront(face)) {
        store(ls.front);
    }
    if (namesBack(face)) {
        store(ls.back);
    }
    if (std::memcmp(&front, &ls.front, sizeof front) != 0 || std::memcmp(&back, &ls.back, sizeof back) != 0) {
        __glPickAll(gc);
    }
    if (gc->state.enables.colorMaterial) {
        __glChangeMaterialColor(gc);
    }
}

void materialScalar(GLenum face, GLenum pname, const Params &p)
{
    __GL_SETUP_OR_RETURN();
    if (pname != GL_SHININESS) {
        __glSetError(gc, GL_INVALID_ENUM);
        return;
    }
    materialv(face, pname, p);
}

// The colours of a material parameter that colour material tracks.
template <typename F>
void forTracked(GLenum param, __glMaterial &m, F f)
{
    switch (param) {
    case GL_EMISSION: f(m.emissive, GL_EMISSION); break;
    case GL_AMBIENT: f(m.ambient, GL_AMBIENT); break;
    case GL_DIFFUSE: f(m.diffuse, GL_DIFFUSE); break;
    case GL_SPECULAR: f(m.specular, GL_SPECULAR); break;
    case GL_AMBIENT_AND_DIFFUSE:
        f(m.ambient, GL_AMBIENT);
        f(m.diffuse, GL_DIFFUSE);
        break;
    default: break;
    }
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

// r, g, b (and an unused fourth) summed as addProducts sums them (or a
// double added to each, rounded to float), kept in double between the
// sums: a sum is rounded to float (and widened back) only when the next one
// reads it, so the channels are not packed into floats and unpacked again
// between sums.  The same values.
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
        dots = _mm_andnot_ps(_mm_cmplt_ps(dots, _mm_setzero_ps()), dots);
        nL[l] = _mm_cvtss_f32(dots);
        nH[l] = _mm_cvtss_f32(_mm_shuffle_ps(dots, dots, _MM_SHUFFLE(1, 1, 1, 1)));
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
    rc.quick = power ? lightpower::quickBases(m.specularExponent) : lightpower::QuickBases{};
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

// Element 0 (splatLo) or 1 (splatHi) of d in both lanes.
[[gnu::always_inline]] inline __m128d splatLo(__m128d d)
{
    return _mm_castsi128_pd(_mm_shuffle_epi32(_mm_castpd_si128(d), 0x44));
}
[[gnu::always_inline]] inline __m128d splatHi(__m128d d)
{
    return _mm_castsi128_pd(_mm_shuffle_epi32(_mm_castpd_si128(d), 0xEE));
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
// (The object coordinates come widened, o.x and o.y in olo, o.z in ohi;
// the eye normal stored is returned.)
[[gnu::always_inline]] inline __m128 runEyeNormal(__glVertexRecord *v, const xform::Columns &m, __m128d olo,
                                                  __m128d ohi)
{
    const __m128 nv = _mm_loadu_ps(&v->normal.x);
    const __m128d nlo = _mm_cvtps_pd(nv), nhi = _mm_cvtps_pd(_mm_movehl_ps(nv, nv));
    const __m128d xy = _mm_mul_pd(nlo, olo);
    const __m128d dot = _mm_add_sd(_mm_add_sd(xy, splatHi(xy)), _mm_mul_sd(nhi, ohi));
    // The offset -(n . o) rounded to float (which is the float of n . o
    // negated) in the first two elements of w; ww in double.
    alignas(16) static constexpr double kSigns[2] = {-0.0, -0.0};
    const __m128 w = _mm_cvtpd_ps(_mm_xor_pd(splatLo(dot), _mm_load_pd(kSigns)));
    const __m128d x = splatLo(nlo), y = splatHi(nlo), z = splatLo(nhi), ww = _mm_cvtps_pd(w);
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
        const __m128 s = vertexlit::reciprocalRoot(l);
        const __m128 p = _mm_mul_ps(u, _mm_shuffle_ps(s, s, 0));
        // p's x, y, z; the offset from u (the fourth of p2, u2, p3, u3).
        out = _mm_shuffle_ps(p, _mm_unpackhi_ps(p, u), _MM_SHUFFLE(3, 0, 1, 0));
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
    __m128d olo, ohi;
    widevec::Doubles4 o;
    if constexpr (Wide) {
        o = widevec::widenFrom(&v->objectCoord.x);
    } else {
        const __m128 ov = _mm_loadu_ps(&v->objectCoord.x);
        olo = _mm_cvtps_pd(ov);
        ohi = _mm_cvtps_pd(_mm_movehl_ps(ov, ov));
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
            const __m128d x = splatLo(olo), y = splatHi(olo), z = splatLo(ohi);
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
            normal = runEyeNormal(v, pr.inverseTranspose.columns, olo, ohi);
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

extern "C" {

// ---------------------------------------------------------------------------
// State initialisation.

void __glInitLightState(__glRenderContext *gc)
{
    __glLightState &ls = gc->state.light;
    ls.colorMaterialFace = GL_FRONT_AND_BACK;
    ls.colorMaterialParam = GL_AMBIENT_AND_DIFFUSE;
    ls.shadeModel = GL_SMOOTH;
    ls.model.ambient = scaled(gc, 0.2f, 0.2f, 0.2f, 1.0f);
    ls.model.localViewer = GL_FALSE;
    ls.model.twoSided = GL_FALSE;
    ls.front.ambient = scaled(gc, 0.2f, 0.2f, 0.2f, 1.0f);
    ls.front.diffuse = scaled(gc, 0.8f, 0.8f, 0.8f, 1.0f);
    ls.front.specular = scaled(gc, 0.0f, 0.0f, 0.0f, 1.0f);
    ls.front.emissive = scaled(gc, 0.0f, 0.0f, 0.0f, 1.0f);
    ls.front.specularExponent = 0.0f;
    ls.front.ambientIndex = 0.0f;
    ls.front.specularIndex = 1.0f;
    ls.front.diffuseIndex = 1.0f;
    ls.back = ls.front;
    for (int i = 0; i < __GL_MAX_LIGHTS; i++) {
        __glLightSource &src = ls.source[i];
        GLfloat on = i == 0 ? 1.0f : 0.0f;
        src.ambient = scaled(gc, 0.0f, 0.0f, 0.0f, 1.0f);
        src.diffuse = scaled(gc, on, on, on, 1.0f);
        src.specular = src.diffuse;
        src.position = __glCoord{0.0f, 0.0f, 1.0f, 0.0f};
        src.positionEye = src.position;
        src.direction = __glCoord{0.0f, 0.0f, -1.0f, 0.0f};
        src.directionGiven = __glCoord{0.0f, 0.0f, 0.0f, 0.0f};
        src.spotExponent = 0.0f;
        src.spotCutoff = 180.0f;
        src.constantAttenuation = 1.0f;
        src.linearAttenuation = 0.0f;
        src.quadraticAttenuation = 0.0f;
        __glLightSourceCache &lc = gc->light.source[i];
        lc.unitSpotDirection[0] = 0.0f;
        lc.unitSpotDirection[1] = 0.0f;
        lc.unitSpotDirection[2] = -1.0f;
    }
    __glEnableState &en = gc->state.enables;
    en.boardLighting = (__glTestExternalHint("LEO_LIGHT") || __glTestExternalHint("LEO")) ? GL_TRUE : GL_FALSE;
    en.boardKeepNormals = __glTestExternalHint("LEO_DONT_FLIP_NORMALS") ? GL_TRUE : GL_FALSE;
}

void __glTransformLightDirection(__glRenderContext *gc, __glLightSource *src)
{
    const GLfloat d[3] = {src->direction.x, src->direction.y, src->direction.z};
    const __glCoord &p = src->position;
    GLfloat w = 0.0f;
    if (p.w != 0.0f) {
        w = GLfloat(-(double(d[0]) * p.x + double(d[1]) * p.y + double(d[2]) * p.z) / p.w);
    }
    const GLfloat in[4] = {d[0], d[1], d[2], w};
    const __glMatrix &it = *__glInverseTranspose(gc, gc->transform.modelviewTop);
    it.xf4(&src->direction, in, &it);
    __glLightSourceCache &lc = gc->light.source[src - gc->state.light.source];
    __glNormalize(&src->direction.x, lc.unitSpotDirection);
}

// ---------------------------------------------------------------------------
// Commands.

void __glim_Lightfv(GLenum light, GLenum pname, const GLfloat *params)
{
    lightv(light, pname, Params{params, nullptr});
}

void __glim_Lightiv(GLenum light, GLenum pname, const GLint *params)
{
    lightv(light, pname, Params{nullptr, params});
}

void __glim_Lightf(GLenum light, GLenum pname, GLfloat param)
{
    lightScalar(light, pname, Params{&param, nullptr});
}

void __glim_Lighti(GLenum light, GLenum pname, GLint param)
{
    lightScalar(light, pname, Params{nullptr, &param});
}

void __glim_LightModelfv(GLenum pname, const GLfloat *params)
{
    lightModelv(pname, Params{params, nullptr});
}

void __glim_LightModeliv(GLenum pname, const GLint *params)
{
    lightModelv(pname, Params{nullptr, params});
}

void __glim_LightModelf(GLenum pname, GLfloat param)
{
    lightModelScalar(pname, Params{&param, nullptr});
}

void __glim_LightModeli(GLenum pname, GLint param)
{
    lightModelScalar(pname, Params{nullptr, &param});
}

void __glim_Materialfv(GLenum face, GLenum pname, const GLfloat *params)
{
    materialv(face, pname, Params{params, nullptr});
}

void __glim_Materialiv(GLenum face, GLenum pname, const GLint *params)
{
    materialv(face, pname, Params{nullptr, params});
}

void __glim_Materialf(GLenum face, GLenum pname, GLfloat param)
{
    materialScalar(face, pname, Params{&param, nullptr});
}

void __glim_Materiali(GLenum face, GLenum pname, GLint param)
{
    materialScalar(face, pname, Params{nullptr, &param});
}

void __glim_ColorMaterial(GLenum face, GLenum mode)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    GLushort bits;
    switch (mode) {
    case GL_EMISSION: bits = __GL_DIRTY_COLOR_MATERIAL_EMISSION; break;
    case GL_AMBIENT: bits = __GL_DIRTY_COLOR_MATERIAL_AMBIENT; break;
    case GL_DIFFUSE: bits = __GL_DIRTY_COLOR_MATERIAL_DIFFUSE; break;
    case GL_SPECULAR: bits = __GL_DIRTY_COLOR_MATERIAL_SPECULAR; break;
    case GL_AMBIENT_AND_DIFFUSE: bits = __GL_DIRTY_COLOR_MATERIAL_AMBIENT | __GL_DIRTY_COLOR_MATERIAL_DIFFUSE; break;
    default: bits = 0; break;
    }
    if (!validFace(face) || !bits) {
        __glSetError(gc, GL_INVALID_ENUM);
        return;
    }
    if (__gl_flg_debug) {
        // The back face's texts are printed as they always were, some
        // without their closing parenthesis.
        auto print = [mode](bool back) {
            switch (mode) {
            case GL_EMISSION:
                __glTrace(back ? "glColorMaterial(BACK, GL_EMISSION;\n" : "glColorMaterial(FRONT, GL_EMISSION);\n");
                break;
            case GL_SPECULAR:
                __glTrace(back ? "glColorMaterial(BACK, GL_SPECULAR;\n" : "glColorMaterial(FRONT, GL_SPECULAR);\n");
                break;
            case GL_AMBIENT:
                __glTrace(back ? "glColorMaterial(BACK, GL_AMBIENT);\n" : "glColorMaterial(FRONT, GL_AMBIENT);\n");
                break;
            case GL_DIFFUSE:
                __glTrace(back ? "glColorMaterial(BACK, GL_DIFFUSE;\n" : "glColorMaterial(FRONT, GL_DIFFUSE);\n");
                break;
            default:
                __glTrace(back ? "glColorMaterial(BACK, GL_AMBIENT);\n" : "glColorMaterial(FRONT, GL_AMBIENT);\n");
                __glTrace(back ? "glColorMaterial(BACK, GL_DIFFUSE;\n" : "glColorMaterial(FRONT, GL_DIFFUSE);\n");
                break;
            }
        };
        if (namesFront(face)) {
            print(false);
        }
        if (namesBack(face)) {
            print(true);
        }
    }
    if (namesFront(face)) {
        __GL_MARK_DIRTY(gc, __GL_DIRTY_COLOR_MATERIAL, bits);
    }
    if (namesBack(face)) {
        __GL_MARK_DIRTY(gc, __GL_DIRTY_COLOR_MATERIAL, GLushort(bits << 8));
    }
    __glLightState &ls = gc->state.light;
    ls.colorMaterialFace = face;
    ls.colorMaterialParam = mode;
    if (gc->state.enables.colorMaterial) {
        __glChangeMaterialColor(gc);
    }
    __glPickAll(gc);
}

void __glim_ShadeModel(GLenum mode)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    if (mode != GL_FLAT && mode != GL_SMOOTH) {
        __glSetError(gc, GL_INVALID_ENUM);
        return;
    }
    gc->state.light.shadeModel = mode;
    __glTrace("FLGSET_SHADEMODEL;\n");
    __GL_MARK_DIRTY(gc, __GL_DIRTY_MATERIAL, __GL_DIRTY_SHADE_MODEL);
    __glPickAll(gc);
}

// ---------------------------------------------------------------------------
// Sizes of the vector parameters, for display-list compilation.

GLint __glLightfv_size(GLenum pname)
{
    switch (pname) {
    case GL_AMBIENT:
    case GL_DIFFUSE:
    case GL_SPECULAR:
    case GL_POSITION: return 4;
    case GL_SPOT_DIRECTION: return 3;
    case GL_SPOT_EXPONENT:
    case GL_SPOT_CUTOFF:
    case GL_CONSTANT_ATTENUATION:
    case GL_LINEAR_ATTENUATION:
    case GL_QUADRATIC_ATTENUATION: return 1;
    default: return -GLint(GL_INVALID_ENUM);
    }
}

GLint __glLightiv_size(GLenum pname)
{
    return __glLightfv_size(pname);
}

GLint __glLightModelfv_size(GLenum pname)
{
    switch (pname) {
    case GL_LIGHT_MODEL_AMBIENT: return 4;
    case GL_LIGHT_MODEL_LOCAL_VIEWER:
    case GL_LIGHT_MODEL_TWO_SIDE: return 1;
    default: return -GLint(GL_INVALID_ENUM);
    }
}

GLint __glLightModeliv_size(GLenum pname)
{
    return __glLightModelfv_size(pname);
}

GLint __glMaterialfv_size(GLenum pname)
{
    switch (pname) {
    case GL_AMBIENT:
    case GL_DIFFUSE:
    case GL_SPECULAR:
    case GL_EMISSION:
    case GL_AMBIENT_AND_DIFFUSE: return 4;
    case GL_COLOR_INDEXES: return 3;
    case GL_SHININESS: return 1;
    default: return -GLint(GL_INVALID_ENUM);
    }
}

GLint __glMaterialiv_size(GLenum pname)
{
    return __glMaterialfv_size(pname);
}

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
        lc.cosCutoff = GLfloat(std::cos(double(src.spotCutoff) * (double(kPiF) / 180.0)));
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
    computeMaterialCache(gc, ls.front, cache.frontCache);
    computeMaterialCache(gc, ls.back, cache.backCache);
    cache.onlyInfinite = GL_TRUE;
    for (const __glLightSourceCache *lc = head; lc; lc = lc->next) {
        if (lc->lightProc != __glLightProcRGBInfinite) {
            cache.onlyInfinite = GL_FALSE;
        }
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
        prepareInfiniteFace(ls.front, cache.frontCache, head, cache.infinite[0]);
        prepareInfiniteFace(ls.back, cache.backCache, head, cache.infinite[1]);
        prepareInfiniteLights(cache);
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

// ---------------------------------------------------------------------------
// The current colour and colour material.

GLfloat __glWrapIndex(GLfloat index, GLuint mask)
{
    if (index != index) {
        return 0.0f;
    }
    if (std::isinf(index)) {
        index = index > 0.0f ? FLT_MAX : -FLT_MAX;
    }
    if (!(index > GLfloat(mask) || index < 0.0f)) {
        return index;
    }
    double i = index > 0.0f ? std::trunc(double(index)) : std::floor(double(index));
    // The integer part modulo 2^32 keeps the low bits of its two's
    // complement form for every magnitude.
    double low = std::fmod(i, 4294967296.0);
    if (low < 0.0) {
        low += 4294967296.0;
    }
    GLfloat frac = GLfloat(double(index) - i);
    return GLfloat(double(GLuint(low) & mask) + frac);
}

void __glChangeMaterialColor(__glRenderContext *gc)
{
    validateHeldVertices(gc);
    const __glColor &u = gc->state.current.userColor;
    __glColor k = scaled(gc, u.r, u.g, u.b, u.a);
    __glLightState &ls = gc->state.light;
    const GLenum param = ls.colorMaterialParam;
    auto track = [&](__glMaterial &m, __glMaterialCache &mc, bool back) {
        GLushort bits = materialBits(param);
        __GL_MARK_DIRTY(gc, __GL_DIRTY_MATERIAL, back ? GLushort(bits << 5) : bits);
        forTracked(param, m, [&](__glColor &field, GLenum which) {
            if (field.r != k.r || field.g != k.g || field.b != k.b || field.a != k.a) {
                field = k;
                traceMaterialColor(back, which, Params{&u.r, nullptr});
            }
        });
        if (param != GL_SPECULAR) {
            computeMaterialCache(gc, m, mc);
        }
    };
    if (namesFront(ls.colorMaterialFace)) {
        track(ls.front, gc->light.frontCache, false);
    }
    if (namesBack(ls.colorMaterialFace)) {
        track(ls.back, gc->light.backCache, true);
    }
    if (!gc->state.enables.lighting) {
        __glClampRGBColor(gc, &k, &k);
        markCurrentColor(gc, k);
    } else {
        gc->state.current.currentColor = k;
    }
}

void __glUpdateColorLit(__glRenderContext *gc)
{
    const __glColor &u = gc->state.current.userColor;
    markCurrentColor(gc, scaled(gc, u.r, u.g, u.b, u.a));
}

void __glUpdateColorUnlit(__glRenderContext *gc)
{
    const __glColor &u = gc->state.current.userColor;
    vertexdone::unlitColor(gc, u.r, u.g, u.b, u.a);
}

void __glUpdateIndex(__glRenderContext *gc)
{
    GLfloat index = __glWrapIndex(gc->state.current.userColorIndex, gc->front.indexMask);
    __glColor &cur = gc->state.current.currentColor;
    if (cur.r != index) {
        __GL_MARK_DIRTY(gc, __GL_DIRTY_CURRENT, __GL_DIRTY_INDEX);
        __glTrace("FLGSET_INDEX;\n");
        cur.r = index;
    }
}

} // extern "C"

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
        rc.quick = power ? lightpower::quickBases(gc->light.infinite[0].specularExponent) : lightpower::QuickBases{};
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
