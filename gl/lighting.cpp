// Lighting computation and colour material.  Minimal form: nothing is
// precomputed and the colour procedures are not chosen yet; colour material
// and the query colour conversions are complete.
#include "glcontext.h"

#include <cmath>

extern "C" {


// Buffer units back to 0..1 units: each channel times its reciprocal scale.
void __glUnScaleColorf(__glRenderContext *gc, GLfloat *dst, const __glColor *src)
{
    // The scales come from the front buffer, so src must hold a colour in the front buffer's
    // units, whichever buffer is being drawn.
    const __glColorBuffer &f = gc->front;
    dst[0] = GLfloat(double(src->r) * double(f.oneOverRedScale));
    dst[1] = GLfloat(double(src->g) * double(f.oneOverGreenScale));
    dst[2] = GLfloat(double(src->b) * double(f.oneOverBlueScale));
    dst[3] = GLfloat(double(src->a) * double(f.oneOverAlphaScale));
}

// Buffer units to integers: 1.0 maps to 2147482500 (4294965000 / 2).
void __glUnScaleColori(__glRenderContext *gc, GLint *dst, const __glColor *src)
{
    const __glColorBuffer &f = gc->front;
    const double v[4] = {double(src->r) * double(f.oneOverRedScale), double(src->g) * double(f.oneOverGreenScale),
                         double(src->b) * double(f.oneOverBlueScale), double(src->a) * double(f.oneOverAlphaScale)};
    for (int i = 0; i < 4; i++) {
        // Worked values: 1.0 gives 2147482500, 0.5 gives 1073741250 and -1.0 gives -2147482500.
        // Only inputs slightly above 1.0 in size reach the limits below.
        double x = std::floor(v[i] * 4294965000.0 / 2.0);
        // NaN is the one value unequal to itself. It must be caught before the cast, because
        // converting NaN or an out-of-range double to an integer is undefined.
        if (!(x == x)) {
            x = 0.0;
        } else if (x > 2147483647.0) {
            x = 2147483647.0;
        } else if (x < -2147483648.0) {
            x = -2147483648.0;
        }
        dst[i] = GLint(x);
    }
}

// Colour material: the current colour (buffer units, clamped to the
// buffer's range) replaces the tracked material colour of the chosen faces.
void __glChangeMaterialColor(__glRenderContext *gc)
{
    const __glColorBuffer &f = gc->front;
    // This is a copy, so the clamping below changes the material but leaves the current colour as
    // the client set it.
    __glColor c = gc->state.current.currentColor;
    // The test v > 0 fails for NaN as well as for negatives, so both become 0.
    auto clamp = [](GLfloat v, GLfloat hi) { return v > 0.0f ? (v < hi ? v : hi) : 0.0f; };
    c.r = clamp(c.r, f.redScale);
    c.g = clamp(c.g, f.greenScale);
    c.b = clamp(c.b, f.blueScale);
    c.a = clamp(c.a, f.alphaScale);
    __glLightState &ls = gc->state.light;
    auto apply = [&](__glMaterialState &m) {
        // A parameter outside these five leaves the material untouched.
        switch (ls.colorMaterialParam) {
        case GL_EMISSION: m.emissive = c; break;
        case GL_AMBIENT: m.ambient = c; break;
        case GL_DIFFUSE: m.diffuse = c; break;
        case GL_SPECULAR: m.specular = c; break;
        case GL_AMBIENT_AND_DIFFUSE: m.ambient = m.diffuse = c; break;
        default: break;
        }
    };
    // GL_FRONT_AND_BACK passes both this test and the next, so both faces receive the same clamped
    // colour.
    if (ls.colorMaterialFace == GL_FRONT || ls.colorMaterialFace == GL_FRONT_AND_BACK) {
        apply(ls.front);
    }
    if (ls.colorMaterialFace == GL_BACK || ls.colorMaterialFace == GL_FRONT_AND_BACK) {
        apply(ls.back);
    }
}

void __glValidateLighting(__glRenderContext *) {}
void __glGenericPickLightVertexProcs(__glRenderContext *) {}
void __glGenericPickColorMaterialProcs(__glRenderContext *) {}

// Material and light colours are kept in buffer units, so the front buffer's scales must be set
// before __glInitLightState runs; a scale still at zero would turn the defaults black.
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
        // Light 0 starts with white diffuse and specular colours, the other lights with black
        // ones, so enabling another light adds nothing until its colours are set.
        GLfloat on = i == 0 ? 1.0f : 0.0f;
        src.ambient = scaled(gc, 0.0f, 0.0f, 0.0f, 1.0f);
        src.diffuse = scaled(gc, on, on, on, 1.0f);
        src.specular = scaled(gc, on, on, on, 1.0f);
        // With w = 0 this is a direction, not a place: the light shines from infinitely far along
        // +z.
        src.position = __glCoord{0.0f, 0.0f, 1.0f, 0.0f};
        src.direction = __glCoord{0.0f, 0.0f, -1.0f, 1.0f};
        src.spotLightExponent = 0.0f;
        // 180 is the special value for no spot cone; light spreads in all directions.
        src.spotLightCutOffAngle = 180.0f;
        // Factors 1, 0, 0 give an attenuation of 1 / (1 + 0·d + 0·d²) = 1 at every distance d.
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
    // Copied only once all the front fields are set, so both faces start equal; a front default
    // added below this line would not reach the back.
    ls.back = ls.front;
    ls.colorMaterialFace = GL_FRONT_AND_BACK;
    ls.colorMaterialParam = GL_AMBIENT_AND_DIFFUSE;
    ls.shadingModel = GL_SMOOTH;
    ls.dirty = GL_TRUE;
    __glEnableState &en = gc->state.enables;
    // Either hint alone is enough to set the flag.
    en.boardLighting = (__glTestExternalHint("LEO_LIGHT") || __glTestExternalHint("LEO")) ? GL_TRUE : GL_FALSE;
    en.boardKeepNormals = __glTestExternalHint("LEO_DONT_FLIP_NORMALS") ? GL_TRUE : GL_FALSE;
}
} // extern "C"
