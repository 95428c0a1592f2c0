// Lighting commands: the light, light-model, material, colour-material and
// shade-model commands with their sizes for display lists, the lighting
// state's initial values, and the current colour: colour material, which
// keeps the current colour in buffer units and feeds it into the tracked
// material parameter, and the colour and index of glColor and glIndex.
#include <cfloat>
#include <cstddef>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "glcontext.h"
#include "lightsteps.h"
#include "vertexdone.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

using lightsteps::computeMaterialCache;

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

inline void markCurrentColor(__glRenderContext *gc, const __glColor &k)
{
    __glColor &cur = gc->state.current.currentColor;
    if (cur.r != k.r || cur.g != k.g || cur.b != k.b || cur.a != k.a) {
        __GL_MARK_DIRTY(gc, __GL_DIRTY_CURRENT, __GL_DIRTY_COLOR);
        __glTrace("FLGSET_COLOR;\n");
        cur = k;
    }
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

// Whether the colour of the floats p, scaled as scaledColor scales it, is
// bit for bit what the front field `front` holds where `face` names the
// front face and what `back` holds where it names the back face.
inline bool holdsColor(const __glRenderContext *gc, GLenum face, const Params &p, const __glColor *front,
                       const __glColor *back)
{
#if defined(__SSE2__)
    static_assert(offsetof(__glColorBuffer, alphaScale) == offsetof(__glColorBuffer, redScale) + 3 * sizeof(GLfloat),
                  "the four scales follow each other");
    const __m128i c = _mm_castps_si128(_mm_mul_ps(_mm_loadu_ps(p.f), _mm_loadu_ps(&gc->front.redScale)));
    const auto same = [c](const __glColor *field) {
        return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(&field->r)), c)) ==
               0xFFFF;
    };
#else
    const __glColor k = scaledColor(gc, p);
    const auto same = [&k](const __glColor *field) { return std::memcmp(field, &k, sizeof k) == 0; };
#endif
    return (!namesFront(face) || same(front)) && (!namesBack(face) || same(back));
}

// Whether a send of the colour parameter pname (not both ambient and
// diffuse) with the floats p, or of the shininess, to the faces `face` would
// store what each of them holds already, bit for bit, outside glBegin/glEnd
// and without a trace: the usual repeated send (objects send the same
// ambient, specular and emissive colours and shininess one after another).  (scaledColor's product of two
// floats is exact in double, so the float product is the same value.)
bool holdsAlready(const __glRenderContext *gc, GLenum face, GLenum pname, const Params &p)
{
    if (__gl_flg_debug || insideBegin(const_cast<__glRenderContext *>(gc))) {
        return false;
    }
    const __glMaterial &front = gc->state.light.front, &back = gc->state.light.back;
    if (pname == GL_SHININESS) {
        // (What a face holds is always a valid exponent: the same bits are
        // one too.)
        const GLfloat e = GLfloat(p.value(0));
        const auto same = [e](const __glMaterial &m) { return std::memcmp(&m.specularExponent, &e, sizeof e) == 0; };
        return (!namesFront(face) || same(front)) && (!namesBack(face) || same(back));
    }
    if (!p.f) {
        return false;
    }
    const __glColor *fields[2];
    switch (pname) {
    case GL_AMBIENT: fields[0] = &front.ambient, fields[1] = &back.ambient; break;
    case GL_DIFFUSE: fields[0] = &front.diffuse, fields[1] = &back.diffuse; break;
    case GL_SPECULAR: fields[0] = &front.specular, fields[1] = &back.specular; break;
    case GL_EMISSION: fields[0] = &front.emissive, fields[1] = &back.emissive; break;
    default: return false;
    }
    return holdsColor(gc, face, p, fields[0], fields[1]);
}

// What a send of a material parameter (dirty bits `bits`) to a valid face
// comes to when the material holds its values already: nothing stored
// changes, so nothing is picked again.
inline void markHeld(__glRenderContext *gc, GLenum face, GLushort bits)
{
    if (namesFront(face)) {
        __GL_MARK_DIRTY(gc, __GL_DIRTY_MATERIAL, bits);
    }
    if (namesBack(face)) {
        __GL_MARK_DIRTY(gc, __GL_DIRTY_MATERIAL, GLushort(bits << 5));
    }
    if (gc->state.enables.colorMaterial) {
        __glChangeMaterialColor(gc);
    }
}

// The steps of a material send that holdsAlready does not cover, for a
// valid face and parameter (dirty bits `bits`).
void changeMaterial(__glRenderContext *gc, GLenum face, GLenum pname, GLushort bits, const Params &p);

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
    if (holdsAlready(gc, face, pname, p)) {
        markHeld(gc, face, bits);
        return;
    }
    changeMaterial(gc, face, pname, bits, p);
}

void changeMaterial(__glRenderContext *gc, GLenum face, GLenum pname, GLushort bits, const Params &p)
{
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
    // A material set to what it holds changes nothing the pickers choose
    // from: they are not run again (objects often send the same ambient,
    // specular and emissive colours one after another).  Each field is
    // weighed against what it held as it is stored.
    bool changed = false;
    const auto put = [&changed](auto &field, const auto &value) {
        static_assert(sizeof(field) == sizeof(value), "a field and its value");
        changed = changed || std::memcmp(&field, &value, sizeof field) != 0;
        field = value;
    };
    auto store = [&](__glMaterial &m) {
        switch (pname) {
        case GL_AMBIENT: put(m.ambient, scaledColor(gc, p)); break;
        case GL_DIFFUSE: put(m.diffuse, scaledColor(gc, p)); break;
        case GL_SPECULAR: put(m.specular, scaledColor(gc, p)); break;
        case GL_EMISSION: put(m.emissive, scaledColor(gc, p)); break;
        case GL_AMBIENT_AND_DIFFUSE: {
            const __glColor c = scaledColor(gc, p);
            put(m.ambient, c);
            put(m.diffuse, c);
            break;
        }
        case GL_SHININESS: put(m.specularExponent, GLfloat(p.value(0))); break;
        default: // GL_COLOR_INDEXES: given ambient, diffuse, specular
            put(m.ambientIndex, GLfloat(p.value(0)));
            put(m.diffuseIndex, GLfloat(p.value(1)));
            put(m.specularIndex, GLfloat(p.value(2)));
            break;
        }
    };
    if (namesFront(face)) {
        store(ls.front);
    }
    if (namesBack(face)) {
        store(ls.back);
    }
    if (changed) {
        __glPickAfterMaterialChange(gc);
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

// A glMaterialfv record's colour `values` (four floats) for a colour
// parameter alone, sent to valid faces outside glBegin/glEnd and without a
// trace: materialv's steps, its checks and holdsAlready's made here.  The
// colour is marked where the faces hold it already (markHeld), stored
// otherwise (changeMaterial, its values read from the four floats).  False,
// with nothing done, for anything else.
inline bool colorFromRecord(GLenum face, GLenum pname, const GLubyte *values)
{
    __glRenderContext *gc = __gl.context;
    if (gc == &__glNullContext || __gl_flg_debug || insideBegin(gc)) {
        return false;
    }
    size_t at;
    GLushort bits;
    switch (pname) {
    case GL_AMBIENT: at = offsetof(__glMaterial, ambient), bits = __GL_DIRTY_AMBIENT; break;
    case GL_DIFFUSE: at = offsetof(__glMaterial, diffuse), bits = __GL_DIRTY_DIFFUSE; break;
    case GL_SPECULAR: at = offsetof(__glMaterial, specular), bits = __GL_DIRTY_SPECULAR; break;
    case GL_EMISSION: at = offsetof(__glMaterial, emissive), bits = __GL_DIRTY_EMISSION; break;
    default: return false;
    }
    if (!validFace(face)) {
        return false;
    }
    const auto field = [at](const __glMaterial &m) {
        return reinterpret_cast<const __glColor *>(reinterpret_cast<const char *>(&m) + at);
    };
    GLfloat v[4];
    std::memcpy(v, values, sizeof v);
    const Params p{v, nullptr};
    if (holdsColor(gc, face, p, field(gc->state.light.front), field(gc->state.light.back))) {
        markHeld(gc, face, bits);
    } else {
        changeMaterial(gc, face, pname, bits, p);
    }
    return true;
}

// The rest of a glMaterialfv record's execution: the values (none where
// the record could not size the parameter) into a zeroed array for
// materialv.
[[gnu::noinline]] GLint materialRecord(GLenum face, GLenum pname, GLint count, const GLubyte *values)
{
    GLfloat v[16] = {};
    if (count > 0) {
        std::memcpy(v, values, size_t(count) * sizeof(GLfloat));
    }
    materialv(face, pname, Params{v, nullptr});
    return GLint(12 + size_t(count) * sizeof(GLfloat));
}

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
    // A flag set to what the model holds (scene graphs send the two-sided
    // flag around every shape) leaves only its mark, as lightModelv would
    // (outside glBegin/glEnd and without a trace); nothing is picked again.
    __glRenderContext *gc = __gl.context;
    if (gc != &__glNullContext && !insideBegin(gc) && !__gl_flg_debug) {
        const __glLightModel &model = gc->state.light.model;
        const GLboolean value = param != 0 ? GL_TRUE : GL_FALSE;
        if (pname == GL_LIGHT_MODEL_TWO_SIDE && model.twoSided == value) {
            __GL_MARK_DIRTY(gc, __GL_DIRTY_LIGHT_MODEL, __GL_DIRTY_TWO_SIDE);
            return;
        }
        if (pname == GL_LIGHT_MODEL_LOCAL_VIEWER && model.localViewer == value) {
            __GL_MARK_DIRTY(gc, __GL_DIRTY_LIGHT_MODEL, __GL_DIRTY_LOCAL_VIEWER);
            return;
        }
    }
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

// Display-list execution of the material records, which scene graphs
// replay for every object.  A colour or shininess the material holds
// already (the usual case) is marked straight from the record, and a
// colour it does not hold stored from it: the checks of materialv and
// holdsAlready in one place, without a copy of the values into a zeroed
// array and the calls down to materialv.  Each returns its record's
// argument bytes.
GLint __glle_Materialfv(const GLubyte *pc)
{
    GLenum face, pname;
    GLint count;
    std::memcpy(&face, pc, 4);
    std::memcpy(&pname, pc + 4, 4);
    std::memcpy(&count, pc + 8, 4);
    if (count == 4 && colorFromRecord(face, pname, pc + 12)) {
        return 28;
    }
    return materialRecord(face, pname, count, pc + 12);
}

GLint __glle_Materialf(const GLubyte *pc)
{
    GLenum face, pname;
    GLfloat param;
    std::memcpy(&face, pc, 4);
    std::memcpy(&pname, pc + 4, 4);
    std::memcpy(&param, pc + 8, 4);
    const Params p{&param, nullptr};
    __glRenderContext *gc = __gl.context;
    if (pname == GL_SHININESS && gc != &__glNullContext && validFace(face) && holdsAlready(gc, face, pname, p)) {
        markHeld(gc, face, __GL_DIRTY_SHININESS);
        return 12;
    }
    materialScalar(face, pname, p);
    return 12;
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
