// Colour scaling and clamping: conversions between the GL's 0..1 colour
// units and buffer units (each channel times the front colour buffer's
// scale for it), and the one rule for 32-bit integer colour components.
#include <cmath>

#include "glcontext.h"

namespace {

// Signed 32-bit component to about -1..1.
inline double fromInt(GLint c)
{
    // One is added after doubling so that the result is never exactly zero and the range is
    // symmetric: 0 gives 1 over the divisor and -1 gives minus that. Working in double keeps 2 * c
    // from overflowing an int.
    return (2.0 * c + 1.0) / __GL_UINT_COLOR_DIVISOR;
}

// Buffer-unit channel back to a 32-bit component; values beyond the int
// range saturate instead of overflowing the conversion.
inline GLint toInt(double v, double oneOverScale)
{
    // Inverse of fromInt. A component 5 becomes 11 over the divisor, multiplying back and halving
    // gives 5.5, and the floor returns 5.
    double i = std::floor(v * oneOverScale * __GL_UINT_COLOR_DIVISOR / 2.0);
    // The negated test also catches NaN, which fails every comparison; the line below then turns
    // NaN into 0 and anything else into the smallest int.
    if (!(i > -2147483648.0)) {
        return i != i ? 0 : GLint(-2147483647 - 1);
    }
    if (i > 2147483647.0) {
        return 2147483647;
    }
    return GLint(i);
}

// NaN fails both tests and comes back unchanged.
inline GLfloat clampTo(GLfloat v, GLfloat hi)
{
    if (v < 0.0f) {
        return 0.0f;
    }
    if (v > hi) {
        return hi;
    }
    return v;
}

// The front buffer's scales in r, g, b, a order, so that one index serves both a scale and a
// channel.
struct Scales {
    GLfloat s[4];
    explicit Scales(const __glRenderContext *gc)
        : s{gc->front.redScale, gc->front.greenScale, gc->front.blueScale, gc->front.alphaScale}
    {
    }
};

// Callers index the result from 0 to 3, so __glColor must keep r, g, b and a as adjacent floats in
// that order.
inline GLfloat *channels(__glColor *c)
{
    return &c->r;
}
inline const GLfloat *channels(const __glColor *c)
{
    return &c->r;
}

} // namespace

extern "C" {

void __glScaleColorf(__glRenderContext *gc, __glColor *dst, const GLfloat *src)
{
    Scales sc(gc);
    GLfloat *d = channels(dst);
    for (int i = 0; i < 4; i++) {
        d[i] = GLfloat(double(src[i]) * sc.s[i]);
    }
}

void __glScaleColori(__glRenderContext *gc, __glColor *dst, const GLint *src)
{
    Scales sc(gc);
    GLfloat *d = channels(dst);
    for (int i = 0; i < 4; i++) {
        d[i] = GLfloat(fromInt(src[i]) * sc.s[i]);
    }
}

void __glClampAndScaleColorf(__glRenderContext *gc, __glColor *dst, const GLfloat *src)
{
    Scales sc(gc);
    GLfloat *d = channels(dst);
    for (int i = 0; i < 4; i++) {
        // The limit is the scale itself, since clamping follows scaling: with a scale of 255, 1.5
        // becomes 382.5 and is cut to 255.
        d[i] = clampTo(GLfloat(double(src[i]) * sc.s[i]), sc.s[i]);
    }
}

void __glClampAndScaleColori(__glRenderContext *gc, __glColor *dst, const GLint *src)
{
    Scales sc(gc);
    GLfloat *d = channels(dst);
    for (int i = 0; i < 4; i++) {
        d[i] = clampTo(GLfloat(fromInt(src[i]) * sc.s[i]), sc.s[i]);
    }
}

void __glClampColorf(__glRenderContext *, __glColor *dst, const GLfloat *src)
{
    GLfloat *d = channels(dst);
    for (int i = 0; i < 4; i++) {
        d[i] = clampTo(src[i], 1.0f);
    }
}

void __glClampColori(__glRenderContext *, __glColor *dst, const GLint *src)
{
    GLfloat *d = channels(dst);
    for (int i = 0; i < 4; i++) {
        d[i] = clampTo(GLfloat(fromInt(src[i])), 1.0f);
    }
}

void __glClampRGBColor(__glRenderContext *gc, __glColor *dst, const __glColor *src)
{
    Scales sc(gc);
    const GLfloat *s = channels(src);
    GLfloat *d = channels(dst);
    for (int i = 0; i < 4; i++) {
        GLfloat v = s[i];
        // The source is already in buffer units, so it is only limited to the scale, not
        // multiplied by it.
        d[i] = v <= 0.0f ? 0.0f : v >= sc.s[i] ? sc.s[i] : v;
    }
}

void __glUnScaleColorf(__glRenderContext *gc, GLfloat *dst, const __glColor *src)
{
    const __glColorBuffer &f = gc->front;
    const GLfloat inv[4] = {f.oneOverRedScale, f.oneOverGreenScale, f.oneOverBlueScale, f.oneOverAlphaScale};
    const GLfloat *s = channels(src);
    for (int i = 0; i < 4; i++) {
        // Uses the stored reciprocals, which must be kept in step with the scales used by
        // __glScaleColorf.
        dst[i] = GLfloat(double(s[i]) * inv[i]);
    }
}

void __glUnScaleColori(__glRenderContext *gc, GLint *dst, const __glColor *src)
{
    const __glColorBuffer &f = gc->front;
    const GLfloat inv[4] = {f.oneOverRedScale, f.oneOverGreenScale, f.oneOverBlueScale, f.oneOverAlphaScale};
    const GLfloat *s = channels(src);
    for (int i = 0; i < 4; i++) {
        dst[i] = toInt(s[i], inv[i]);
    }
}

} // extern "C"
