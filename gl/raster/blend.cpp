// Blending of an incoming RGBA fragment with the stored colour, in the
// colour buffer's own units (each channel 0 .. its scale), in single
// precision with double-precision products and sums.  The store procs call
// the `blend` slot when GL_BLEND is enabled; it writes the colour to store.
#include "glcontext.h"

namespace {

// Combines a fragment's colour with the pixel already stored, using procedures chosen ahead of
// time from the blend state. The picker installs either a specialised routine for a common factor
// pair or the general one, which calls two factor procedures, one for the source and one for the
// destination, and then sums the weighted colours. Factors are fractions, while colours stay in
// buffer units, so alpha or colour is multiplied by a reciprocal scale before it serves as a
// weight. Scales are read from the context's front buffer, which must therefore exist. The picker
// has to run again after the blend state changes.
inline const __glColorBuffer &format(const __glColorBuffer *cfb)
{
    return *cfb->header.context->frontBuffer;
}

// Both products and their sum stay in double, so rounding to single precision happens once, at the
// end.
inline GLfloat mulAdd(GLfloat s, GLfloat fs, GLfloat d, GLfloat fd)
{
    return GLfloat(double(s) * fs + double(d) * fd);
}

// Only the upper end is limited: with colours at or above zero and factors between 0 and 1 the
// weighted sum cannot go negative.
inline GLfloat clampTo(GLfloat v, GLfloat scale)
{
    return v > scale ? scale : v;
}

inline GLfloat oneMinus(GLfloat v)
{
    return GLfloat(1.0 - double(v));
}

// Reads the stored colour at the fragment's own position through the buffer's fetch slot, which
// hides the pixel layout from the blending code.
inline void fetchDestination(__glColorBuffer *cfb, const __glFragment *frag, __glColor *out)
{
    cfb->fetch(cfb, frag->x, frag->y, out);
}

inline void fill4(GLfloat *f, GLfloat v)
{
    f[0] = f[1] = f[2] = f[3] = v;
}

} // namespace

extern "C" {

// ---------------------------------------------------------------------------
// Factor procs.

void Factor_ZERO(__glColorBuffer *, const __glFragment *, GLfloat *f)
{
    fill4(f, 0.0f);
}

void Factor_ONE(__glColorBuffer *, const __glFragment *, GLfloat *f)
{
    fill4(f, 1.0f);
}

// Gives each channel its own weight. With a red of 51 and a reciprocal scale of 1/255, f[0] is
// 0.2.
void Factor_SC(__glColorBuffer *cfb, const __glFragment *frag, GLfloat *f)
{
    const __glColorBuffer &fmt = format(cfb);
    f[0] = GLfloat(double(frag->color.r) * fmt.oneOverRedScale);
    f[1] = GLfloat(double(frag->color.g) * fmt.oneOverGreenScale);
    f[2] = GLfloat(double(frag->color.b) * fmt.oneOverBlueScale);
    f[3] = GLfloat(double(frag->color.a) * fmt.oneOverAlphaScale);
}

void Factor_MSC(__glColorBuffer *cfb, const __glFragment *frag, GLfloat *f)
{
    Factor_SC(cfb, frag, f);
    for (int i = 0; i < 4; i++) {
        f[i] = oneMinus(f[i]);
    }
}

void Factor_SA(__glColorBuffer *cfb, const __glFragment *frag, GLfloat *f)
{
    // A product of two floats fits a double exactly, so this single-precision product rounds to
    // the same value as the widened form used in Factor_MSA.
    fill4(f, frag->color.a * format(cfb).oneOverAlphaScale);
}

void Factor_MSA(__glColorBuffer *cfb, const __glFragment *frag, GLfloat *f)
{
    fill4(f, oneMinus(GLfloat(double(frag->color.a) * format(cfb).oneOverAlphaScale)));
}

void Factor_DA(__glColorBuffer *cfb, const __glFragment *frag, GLfloat *f)
{
    __glColor d;
    fetchDestination(cfb, frag, &d);
    fill4(f, d.a * format(cfb).oneOverAlphaScale);
}

// Needs the stored pixel, so it fetches the destination itself; the factor signature has no room
// for a colour fetched earlier.
void Factor_MDA(__glColorBuffer *cfb, const __glFragment *frag, GLfloat *f)
{
    __glColor d;
    fetchDestination(cfb, frag, &d);
    fill4(f, oneMinus(GLfloat(double(d.a) * format(cfb).oneOverAlphaScale)));
}

void Factor_DC(__glColorBuffer *cfb, const __glFragment *frag, GLfloat *f)
{
    const __glColorBuffer &fmt = format(cfb);
    __glColor d;
    fetchDestination(cfb, frag, &d);
    f[0] = GLfloat(double(d.r) * fmt.oneOverRedScale);
    f[1] = GLfloat(double(d.g) * fmt.oneOverGreenScale);
    f[2] = GLfloat(double(d.b) * fmt.oneOverBlueScale);
    f[3] = GLfloat(double(d.a) * fmt.oneOverAlphaScale);
}

void Factor_MDC(__glColorBuffer *cfb, const __glFragment *frag, GLfloat *f)
{
    Factor_DC(cfb, frag, f);
    for (int i = 0; i < 4; i++) {
        f[i] = oneMinus(f[i]);
    }
}

// The colour weight is the smaller of source alpha and the room left in destination alpha. With
// source alpha 0.75 and destination alpha 0.5 it is min(0.75, 1 - 0.5) = 0.5, while the alpha
// weight stays 1.
void Factor_SAT(__glColorBuffer *cfb, const __glFragment *frag, GLfloat *f)
{
    const __glColorBuffer &fmt = format(cfb);
    __glColor d;
    fetchDestination(cfb, frag, &d);
    GLfloat as = GLfloat(double(frag->color.a) * fmt.oneOverAlphaScale);
    GLfloat ad = oneMinus(GLfloat(double(d.a) * fmt.oneOverAlphaScale));
    GLfloat v = as < ad ? as : ad;
    f[0] = f[1] = f[2] = v;
    f[3] = 1.0f;
}

// ---------------------------------------------------------------------------
// Blend procs.

void NoBlend(__glRenderContext *, __glColorBuffer *, const __glFragment *frag, __glColor *result)
{
    *result = frag->color;
}

// Works for any factor pair, at the price of two indirect calls and up to three destination
// fetches when both factors read the stored pixel. The blendSrc and blendDst slots must have been
// set by the picker.
void Blend(__glRenderContext *gc, __glColorBuffer *cfb, const __glFragment *frag, __glColor *result)
{
    GLfloat s[4], d[4];
    gc->procs.blendSrc(cfb, frag, s);
    gc->procs.blendDst(cfb, frag, d);
    // Taking a copy lets result point at the fragment's own colour: writing result->r cannot
    // disturb a later read of the source.
    const __glColor src = frag->color;
    __glColor dst;
    fetchDestination(cfb, frag, &dst);
    const __glColorBuffer &fmt = format(cfb);
    result->r = clampTo(mulAdd(src.r, s[0], dst.r, d[0]), fmt.redScale);
    result->g = clampTo(mulAdd(src.g, s[1], dst.g, d[1]), fmt.greenScale);
    result->b = clampTo(mulAdd(src.b, s[2], dst.b, d[2]), fmt.blueScale);
    result->a = clampTo(mulAdd(src.a, s[3], dst.a, d[3]), fmt.alphaScale);
}

// The destination has weight zero, so it is never fetched. No clamp is needed while alpha is
// within its scale: a red of 200 at half alpha gives 100.
void Blend_SA_ZERO(__glRenderContext *, __glColorBuffer *cfb, const __glFragment *frag, __glColor *result)
{
    const __glColor src = frag->color;
    GLfloat a = src.a * format(cfb).oneOverAlphaScale;
    result->r = GLfloat(double(src.r) * a);
    result->g = GLfloat(double(src.g) * a);
    result->b = GLfloat(double(src.b) * a);
    result->a = GLfloat(double(src.a) * a);
}

// Adds the weighted source to the full stored colour, so the clamp matters: 200 stored plus 200 at
// half alpha is 300, held to 255 when that is the scale.
void Blend_SA_ONE(__glRenderContext *, __glColorBuffer *cfb, const __glFragment *frag, __glColor *result)
{
    const __glColorBuffer &fmt = format(cfb);
    const __glColor src = frag->color;
    GLfloat a = src.a * fmt.oneOverAlphaScale;
    __glColor dst;
    fetchDestination(cfb, frag, &dst);
    result->r = clampTo(GLfloat(double(dst.r) + double(src.r) * a), fmt.redScale);
    result->g = clampTo(GLfloat(double(dst.g) + double(src.g) * a), fmt.greenScale);
    result->b = clampTo(GLfloat(double(dst.b) + double(src.b) * a), fmt.blueScale);
    result->a = clampTo(GLfloat(double(dst.a) + double(src.a) * a), fmt.alphaScale);
}

// The weights add up to 1, so the result lies between the two colours: source 200 and stored 100
// at alpha 0.25 give 50 + 75 = 125.
void Blend_SA_MSA(__glRenderContext *, __glColorBuffer *cfb, const __glFragment *frag, __glColor *result)
{
    const __glColorBuffer &fmt = format(cfb);
    const __glColor src = frag->color;
    GLfloat a = src.a * fmt.oneOverAlphaScale;
    GLfloat b = oneMinus(a);
    __glColor dst;
    fetchDestination(cfb, frag, &dst);
    result->r = clampTo(mulAdd(src.r, a, dst.r, b), fmt.redScale);
    result->g = clampTo(mulAdd(src.g, a, dst.g, b), fmt.greenScale);
    result->b = clampTo(mulAdd(src.b, a, dst.b, b), fmt.blueScale);
    result->a = clampTo(mulAdd(src.a, a, dst.a, b), fmt.alphaScale);
}

// The weights of Blend_SA_MSA change places: the same source 200, stored 100 and alpha 0.25 now
// give 150 + 25 = 175.
void Blend_MSA_SA(__glRenderContext *, __glColorBuffer *cfb, const __glFragment *frag, __glColor *result)
{
    const __glColorBuffer &fmt = format(cfb);
    const __glColor src = frag->color;
    GLfloat a = src.a * fmt.oneOverAlphaScale;
    GLfloat b = oneMinus(a);
    __glColor dst;
    fetchDestination(cfb, frag, &dst);
    result->r = clampTo(mulAdd(src.r, b, dst.r, a), fmt.redScale);
    result->g = clampTo(mulAdd(src.g, b, dst.g, a), fmt.greenScale);
    result->b = clampTo(mulAdd(src.b, b, dst.b, a), fmt.blueScale);
    result->a = clampTo(mulAdd(src.a, b, dst.a, a), fmt.alphaScale);
}

// ---------------------------------------------------------------------------
// The picker.

static __glBlendFactorProc factorProc(GLenum factor)
{
    // One table serves source and destination alike, so it does not check whether a factor is
    // allowed on the side that asks for it. An unknown value acts as GL_ZERO.
    switch (factor) {
    case GL_ZERO: return Factor_ZERO;
    case GL_ONE: return Factor_ONE;
    case GL_SRC_COLOR: return Factor_SC;
    case GL_ONE_MINUS_SRC_COLOR: return Factor_MSC;
    case GL_SRC_ALPHA: return Factor_SA;
    case GL_ONE_MINUS_SRC_ALPHA: return Factor_MSA;
    case GL_DST_ALPHA: return Factor_DA;
    case GL_ONE_MINUS_DST_ALPHA: return Factor_MDA;
    case GL_DST_COLOR: return Factor_DC;
    case GL_ONE_MINUS_DST_COLOR: return Factor_MDC;
    case GL_SRC_ALPHA_SATURATE: return Factor_SAT;
    default: return Factor_ZERO;
    }
}

void __glGenericPickBlendProcs(__glRenderContext *gc)
{
    __glProcTable &p = gc->procs;
    // Colour-index contexts have no RGBA blending, so their slots are left as they are.
    if (gc->modes.colorIndexMode) {
        return;
    }
    GLenum src = gc->state.raster.blendSrc, dst = gc->state.raster.blendDst;
    // Source times one plus destination times zero is the source itself, so this pair shares the
    // path of disabled blending and avoids reading the destination.
    if (!gc->state.enables.blend || (src == GL_ONE && dst == GL_ZERO)) {
        p.blend = NoBlend;
        return;
    }
    // These pairs have routines that compute alpha once and inline the weights. They do not use
    // blendSrc or blendDst, so those slots may keep older choices after an early return.
    if (src == GL_SRC_ALPHA) {
        if (dst == GL_ZERO) {
            p.blend = Blend_SA_ZERO;
            return;
        }
        if (dst == GL_ONE) {
            p.blend = Blend_SA_ONE;
            return;
        }
        if (dst == GL_ONE_MINUS_SRC_ALPHA) {
            p.blend = Blend_SA_MSA;
            return;
        }
    }
    if (src == GL_ONE_MINUS_SRC_ALPHA && dst == GL_SRC_ALPHA) {
        p.blend = Blend_MSA_SA;
        return;
    }
    p.blend = Blend;
    p.blendSrc = factorProc(src);
    p.blendDst = factorProc(dst);
}

} // extern "C"
