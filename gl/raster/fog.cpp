// Fog: the glFog commands, the fog factor of a vertex or of a fragment's
// eye depth, and its application to a fragment.
#include <cmath>
#include <cstdio>

#include "glcontext.h"

namespace {

// Works on the distance from the eye plane, so the sign of eyeZ does not matter. The result is the
// share of the fragment's own colour that survives: 1 is no fog, 0 is fog alone. It is not limited
// to that range here; __glFogFragmentFast does that.
inline GLfloat factor(const __glFogState &fs, GLfloat eyeZ)
{
    const double d = std::fabs(double(eyeZ));
    switch (fs.mode) {
    case GL_LINEAR:
        // Equal ends would divide by zero below, so the fragment becomes wholly fogged.
        if (fs.end == fs.start) {
            return 0.0f;
        }
        // With start 0 and end 1, a distance of 3 gives (1 - 3) / 1 = -2, later clamped to 0.
        return GLfloat((double(fs.end) - d) / (double(fs.end) - double(fs.start)));
    case GL_EXP2: {
        const double x = double(fs.density) * d;
        // The base is e rounded to float and widened again, so std::exp could give slightly
        // different results. Density 0.5 at distance 4 gives x = 2 and a factor near 0.018.
        return GLfloat(std::pow(double(GLfloat(M_E)), -(x * x)));
    }
    // This is GL_EXP, as fogv admits no mode but the three.
    default: return GLfloat(std::pow(double(GLfloat(M_E)), -(double(fs.density) * d)));
    }
}

// An enum given as a float: truncated when it is a plain number in the
// unsigned range, else a value no enum has.
inline GLenum enumOf(double v)
{
    // The range test comes first because converting an out-of-range double to an unsigned integer
    // is undefined; NaN fails it too. 2049.7 becomes 2049, GL_EXP2.
    return v >= 0.0 && v < 4294967296.0 ? GLenum(v) : GLenum(0xFFFFFFFFu);
}

// params as doubles (floats or integers), the colour from either form.
void fogv(GLenum pname, const GLfloat *fv, const GLint *iv)
{
    // Exactly one of fv and iv is non-null. Each error path returns before the state changes or a
    // dirty bit is set.
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    __glFogState &fs = gc->state.fog;
    const double v0 = fv ? double(fv[0]) : double(iv[0]);
    GLushort bit;
    const char *text;
    switch (pname) {
    case GL_FOG_MODE: {
        const GLenum mode = fv ? enumOf(v0) : GLenum(iv[0]);
        if (mode != GL_EXP && mode != GL_EXP2 && mode != GL_LINEAR) {
            __glSetError(gc, GL_INVALID_ENUM);
            return;
        }
        fs.mode = mode;
        bit = __GL_DIRTY_FOG_MODE;
        text = "FLGSET_FOG_MODE;\n";
        break;
    }
    case GL_FOG_DENSITY:
        // Zero is accepted and makes both exponential factors 1, which is no fog.
        if (v0 < 0.0) {
            __glSetError(gc, GL_INVALID_VALUE);
            return;
        }
        fs.density = GLfloat(v0);
        bit = __GL_DIRTY_FOG_DENSITY;
        text = "FLGSET_FOG_DENSITY;\n";
        break;
    case GL_FOG_START:
        fs.start = GLfloat(v0);
        bit = __GL_DIRTY_FOG_START;
        text = "FLGSET_FOG_START;\n";
        break;
    case GL_FOG_END:
        fs.end = GLfloat(v0);
        bit = __GL_DIRTY_FOG_END;
        text = "FLGSET_FOG_END;\n";
        break;
    case GL_FOG_INDEX:
        fs.index = GLfloat(v0);
        bit = __GL_DIRTY_FOG_INDEX;
        text = "FLGSET_FOG_INDEX;\n";
        break;
    case GL_FOG_COLOR:
        if (fv) {
            __glClampAndScaleColorf(gc, &fs.color, fv);
        } else {
            __glClampAndScaleColori(gc, &fs.color, iv);
        }
        bit = __GL_DIRTY_FOG_COLOR;
        text = "FLGSET_FOG_COLOR;\n";
        break;
    default: __glSetError(gc, GL_INVALID_ENUM); return;
    }
    // Reached only once a value has been stored.
    __glTrace("%s", text);
    __GL_MARK_DIRTY(gc, __GL_DIRTY_FOG_STENCIL, bit);
    __glPickAll(gc);
}

bool scalarFogParam(GLenum pname)
{
    return pname == GL_FOG_MODE || pname == GL_FOG_DENSITY || pname == GL_FOG_START || pname == GL_FOG_END ||
           pname == GL_FOG_INDEX;
}

} // namespace

extern "C" {

void __glInitFogState(__glRenderContext *gc)
{
    __glFogState &f = gc->state.fog;
    f.mode = GL_EXP;
    f.color = __glColor{0.0f, 0.0f, 0.0f, 0.0f};
    f.density = 1.0f;
    f.start = 0.0f;
    f.end = 1.0f;
    f.index = 0.0f;
}

GLfloat __glFogVertex(__glRenderContext *gc, __glVertexRecord *vx)
{
    return factor(gc->state.fog, vx->eyeCoord.z);
}

void __glFogFragmentFast(__glRenderContext *gc, __glFragment *frag, GLfloat f)
{
    const __glFogState &fs = gc->state.fog;
    if (f < 0.0f) {
        f = 0.0f;
    } else if (f > 1.0f) {
        f = 1.0f;
    }
    const double g = 1.0 - double(f);
    __glColor &c = frag->color;
    if (gc->modes.colorIndexMode) {
        // An index is not blended: the fog index, weighted by 1 - f, is added to the fragment's
        // own.
        c.r = GLfloat(double(c.r) + g * fs.index);
        return;
    }
    // With f = 0.25, a red of 200 and fog red of 100 give 50 + 75 = 125. Alpha keeps its value.
    c.r = GLfloat(double(f) * c.r + g * fs.color.r);
    c.g = GLfloat(double(f) * c.g + g * fs.color.g);
    c.b = GLfloat(double(f) * c.b + g * fs.color.b);
}

void __glFogFragmentSlow(__glRenderContext *gc, __glFragment *frag, GLfloat eyeZ)
{
    __glFogFragmentFast(gc, frag, factor(gc->state.fog, eyeZ));
}

GLint __glFogfv_size(GLenum pname)
{
    if (scalarFogParam(pname)) {
        return 1;
    }
    // The error is returned negated, so it cannot be mistaken for a count.
    return pname == GL_FOG_COLOR ? 4 : -GLint(GL_INVALID_ENUM);
}

GLint __glFogiv_size(GLenum pname)
{
    return __glFogfv_size(pname);
}

void __glim_Fogfv(GLenum pname, const GLfloat *params)
{
    fogv(pname, params, nullptr);
}

void __glim_Fogiv(GLenum pname, const GLint *params)
{
    fogv(pname, nullptr, params);
}

void __glim_Fogf(GLenum pname, GLfloat param)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    // GL_FOG_COLOR must stop here: it takes four values, and &param points to just one.
    if (!scalarFogParam(pname)) {
        __glSetError(gc, GL_INVALID_ENUM);
        return;
    }
    fogv(pname, &param, nullptr);
}

void __glim_Fogi(GLenum pname, GLint param)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    if (!scalarFogParam(pname)) {
        __glSetError(gc, GL_INVALID_ENUM);
        return;
    }
    fogv(pname, nullptr, &param);
}

} // extern "C"
