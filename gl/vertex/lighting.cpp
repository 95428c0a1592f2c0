// Lighting computation and colour material.  Minimal form: lighting values
// are not precomputed yet and lit vertices keep the current colour; the
// current colour and index are derived from the user's values.
#include <cmath>
#include <cstdio>

#include "glcontext.h"

namespace {

inline bool sameColor(const __glColor &a, const __glColor &b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

void storeCurrentColor(__glRenderContext *gc, const __glColor &k)
{
    __glColor &cur = gc->state.current.currentColor;
    if (!sameColor(cur, k)) {
        __GL_MARK_DIRTY(gc, 7, 0x0100);
        if (__gl_flg_debug) {
            std::printf("FLGSET_COLOR;\n");
        }
        cur = k;
    }
}

} // namespace

extern "C" {

void __glValidateLighting(__glRenderContext *) {}

void __glGenericPickLightVertexProcs(__glRenderContext *gc)
{
    // The lit-colour procedures arrive with the lighting computation.
    if (!gc->state.enables.lighting) {
        gc->procs.calcColor = __GL_NOP(void (*)(__glRenderContext *, GLint, __glVertexRecord *));
    }
}

void __glGenericPickColorMaterialProcs(__glRenderContext *gc)
{
    __glProcTable &p = gc->procs;
    if (gc->modes.colorIndexMode) {
        p.changeMaterialColor = __glUpdateIndex;
    } else if (gc->state.enables.lighting) {
        // Colour material follows the current colour once materials exist.
        p.changeMaterialColor = __glUpdateColorLit;
    } else {
        p.changeMaterialColor = __glUpdateColorUnlit;
    }
}

// Current colour times the scales, not clamped.
void __glUpdateColorLit(__glRenderContext *gc)
{
    const __glColor &u = gc->state.current.userColor;
    const __glColorBuffer &f = gc->front;
    __glColor k = {GLfloat(double(u.r) * f.redScale), GLfloat(double(u.g) * f.greenScale),
                   GLfloat(double(u.b) * f.blueScale), GLfloat(double(u.a) * f.alphaScale)};
    storeCurrentColor(gc, k);
}

// Current colour clamped to 0..1, then times the scales.
void __glUpdateColorUnlit(__glRenderContext *gc)
{
    const __glColor &u = gc->state.current.userColor;
    const __glColorBuffer &f = gc->front;
    auto channel = [](GLfloat v, GLfloat scale) {
        return v <= 0.0f ? 0.0f : v >= 1.0f ? scale : GLfloat(double(v) * scale);
    };
    __glColor k = {channel(u.r, f.redScale), channel(u.g, f.greenScale), channel(u.b, f.blueScale),
                   channel(u.a, f.alphaScale)};
    storeCurrentColor(gc, k);
}

// Current index wrapped into the drawable's index range.
void __glUpdateIndex(__glRenderContext *gc)
{
    GLfloat index = gc->state.current.userColorIndex;
    GLuint mask = gc->front.indexMask;
    if (index > GLfloat(mask) || index < 0.0f) {
        double i = index > 0.0f ? std::trunc(double(index)) : std::floor(double(index));
        // The integer part modulo 2^32 keeps the low bits of its two's
        // complement form for every magnitude.
        double low = std::fmod(i, 4294967296.0);
        if (low < 0.0) {
            low += 4294967296.0;
        }
        GLfloat frac = GLfloat(double(index) - i);
        index = GLfloat(GLuint(low) & mask) + frac;
    }
    __glColor &cur = gc->state.current.currentColor;
    if (cur.r != index) {
        __GL_MARK_DIRTY(gc, 7, 0x0200);
        if (__gl_flg_debug) {
            std::printf("FLGSET_INDEX;\n");
        }
        cur.r = index;
    }
}

static __glColor scaled(__glRenderContext *gc, GLfloat r, GLfloat g, GLfloat b, GLfloat a)
{
    return __glColor{r * gc->front.redScale, g * gc->front.greenScale, b * gc->front.blueScale,
                     a * gc->front.alphaScale};
}

void __glInitLightState(__glRenderContext *gc)
{
    __glLightState &ls = gc->state.light;
    for (int i = 0; i < __GL_MAX_LIGHTS; i++) {
        __glLightSourceState &src = ls.source[i];
        GLfloat on = i == 0 ? 1.0f : 0.0f;
        src.ambient = scaled(gc, 0.0f, 0.0f, 0.0f, 1.0f);
        src.diffuse = scaled(gc, on, on, on, 1.0f);
        src.specular = scaled(gc, on, on, on, 1.0f);
        src.position = __glCoord{0.0f, 0.0f, 1.0f, 0.0f};
        src.direction = __glCoord{0.0f, 0.0f, -1.0f, 1.0f};
        src.spotLightExponent = 0.0f;
        src.spotLightCutOffAngle = 180.0f;
        src.constantAttenuation = 1.0f;
        src.linearAttenuation = 0.0f;
        src.quadraticAttenuation = 0.0f;
    }
    ls.model.ambient = scaled(gc, 0.2f, 0.2f, 0.2f, 1.0f);
    ls.model.localViewer = GL_FALSE;
    ls.model.twoSided = GL_FALSE;
    ls.front.ambient = scaled(gc, 0.2f, 0.2f, 0.2f, 1.0f);
    ls.front.diffuse = scaled(gc, 0.8f, 0.8f, 0.8f, 1.0f);
    ls.front.specular = scaled(gc, 0.0f, 0.0f, 0.0f, 1.0f);
    ls.front.emissive = scaled(gc, 0.0f, 0.0f, 0.0f, 1.0f);
    ls.front.specularExponent = 0.0f;
    ls.front.cmapa = 0.0f;
    ls.front.cmapd = 1.0f;
    ls.front.cmaps = 1.0f;
    ls.back = ls.front;
    ls.colorMaterialFace = GL_FRONT_AND_BACK;
    ls.colorMaterialParam = GL_AMBIENT_AND_DIFFUSE;
    ls.shadingModel = GL_SMOOTH;
    ls.dirty = GL_TRUE;
    __glEnableState &en = gc->state.enables;
    en.boardLighting = (__glTestExternalHint("LEO_LIGHT") || __glTestExternalHint("LEO")) ? GL_TRUE : GL_FALSE;
    en.boardKeepNormals = __glTestExternalHint("LEO_DONT_FLIP_NORMALS") ? GL_TRUE : GL_FALSE;
}

} // extern "C"

extern "C" {

// Colour material: the current colour (buffer units, clamped to the
// buffer's range) replaces the tracked material colour of the chosen faces.
void __glChangeMaterialColor(__glRenderContext *gc)
{
    const __glColorBuffer &f = gc->front;
    __glColor c = gc->state.current.currentColor;
    auto clamp = [](GLfloat v, GLfloat hi) { return v > 0.0f ? (v < hi ? v : hi) : 0.0f; };
    c.r = clamp(c.r, f.redScale);
    c.g = clamp(c.g, f.greenScale);
    c.b = clamp(c.b, f.blueScale);
    c.a = clamp(c.a, f.alphaScale);
    __glLightState &ls = gc->state.light;
    auto apply = [&](__glMaterialState &m) {
        switch (ls.colorMaterialParam) {
        case GL_EMISSION: m.emissive = c; break;
        case GL_AMBIENT: m.ambient = c; break;
        case GL_DIFFUSE: m.diffuse = c; break;
        case GL_SPECULAR: m.specular = c; break;
        case GL_AMBIENT_AND_DIFFUSE: m.ambient = m.diffuse = c; break;
        default: break;
        }
    };
    if (ls.colorMaterialFace == GL_FRONT || ls.colorMaterialFace == GL_FRONT_AND_BACK) {
        apply(ls.front);
    }
    if (ls.colorMaterialFace == GL_BACK || ls.colorMaterialFace == GL_FRONT_AND_BACK) {
        apply(ls.back);
    }
}

} // extern "C"
