// The span chain: its first stages, the colour stages that store a span
// pixel by pixel through the colour buffer's store procedure, and the spans
// of the pixel operations (read, accumulation return).  Spans are clipped to
// the clip box and handed on in pieces of at most __GL_MAX_SPAN_WIDTH
// pixels, so rows of any width can be drawn.
#include "glcontext.h"
#include "texfilter.h"

namespace {

struct SavedFragment {
    GLint x;
    __glColor color;
    GLuint z;
    GLfloat s, t, q, fog;
};

// Moves the fragment d pixels to the right along the span.
void advance(__glRenderContext *gc, __glFragment *f, const __glShade *sh, GLint d)
{
    if (sh->smooth) {
        f->color.r = GLfloat(double(f->color.r) + double(d) * double(sh->drdx));
        if (gc->modes.rgbMode) {
            f->color.g = GLfloat(double(f->color.g) + double(d) * double(sh->dgdx));
            f->color.b = GLfloat(double(f->color.b) + double(d) * double(sh->dbdx));
            f->color.a = GLfloat(double(f->color.a) + double(d) * double(sh->dadx));
        }
    }
    if (sh->depthTest) {
        f->z = GLuint(int32_t(f->z) + int32_t(d) * sh->dzdx);
    }
    if (sh->textureOn) {
        f->s = GLfloat(double(f->s) + double(d) * double(sh->dsdx));
        f->t = GLfloat(double(f->t) + double(d) * double(sh->dtdx));
        f->q = GLfloat(double(f->q) + double(d) * double(sh->dqdx));
    }
    if (sh->fogOn) {
        f->fog = GLfloat(double(f->fog) + double(d) * double(sh->dfogdx));
    }
    f->x += d;
}

// Stipple mask words for `w` pixels starting at window column x of row y.
// Returns 0 when no pixel is left, 1 when every pixel is, 2 otherwise.
int stippleMask(const __glRenderContext *gc, GLint x, GLint y, GLint w, GLuint *mask)
{
    GLuint row = gc->stipple[y & 31];
    GLint shift = x & 31;
    GLuint rotated = shift ? (row << shift) | (row >> (32 - shift)) : row;
    GLint words = (w + 31) / 32;
    GLuint any = 0, all = ~0u;
    for (GLint i = 0; i < words; i++) {
        GLuint m = rotated;
        GLint left = w - i * 32;
        if (left < 32) {
            m &= ~0u << (32 - left);
            all &= m | ~(~0u << (32 - left));
        } else {
            all &= m;
        }
        mask[i] = m;
        any |= m;
    }
    return any == 0 ? 0 : (all == ~0u ? 1 : 2);
}

// Clips the span to the clip box and hands it on in pieces.
void clipAndSplit(__glColorBuffer *cfb, __glFragment *f, __glShade *sh, GLint w, bool stippled)
{
    __glRenderContext *gc = cfb->header.context;
    const __glClipBox &box = gc->clipBox;
    if (w <= 0 || f->y < box.y0 || f->y >= box.y1 || f->x + w <= box.x0 || f->x >= box.x1) {
        return;
    }
    SavedFragment saved{f->x, f->color, f->z, f->s, f->t, f->q, f->fog};
    if (f->x < box.x0) {
        GLint d = box.x0 - f->x;
        advance(gc, f, sh, d);
        w -= d;
    }
    if (f->x + w > box.x1) {
        w = box.x1 - f->x;
    }
    for (;;) {
        GLint piece = w < __GL_MAX_SPAN_WIDTH ? w : __GL_MAX_SPAN_WIDTH;
        if (!stippled) {
            gc->procs.spanAfterEntry(cfb, f, sh, piece);
        } else {
            GLuint mask[__GL_MAX_SPAN_MASK_WORDS];
            switch (stippleMask(gc, f->x, f->y, piece, mask)) {
            case 0: break;
            case 1: gc->procs.spanAfterEntry(cfb, f, sh, piece); break;
            default: gc->procs.stippledSpanAfterEntry(cfb, f, sh, piece, mask); break;
            }
        }
        w -= piece;
        if (w <= 0) {
            break;
        }
        advance(gc, f, sh, piece);
    }
    f->x = saved.x;
    f->color = saved.color;
    f->z = saved.z;
    f->s = saved.s;
    f->t = saved.t;
    f->q = saved.q;
    f->fog = saved.fog;
}

// Colour stages: flat or smooth, RGBA (four channels) or colour index (the
// index in red), with or without mask words.
template <bool Smooth, bool Rgba, bool Stippled>
void colorSpan(__glColorBuffer *cfb, const __glFragment *f, const __glShade *sh, GLint w, const GLuint *mask)
{
    __glFragment local;
    local.x = f->x;
    local.y = f->y;
    local.z = f->z;
    local.color = f->color;
    if constexpr (!Rgba) {
        local.color.g = local.color.b = local.color.a = 0.0f;
    }
    const auto store = cfb->store;
    for (GLint i = 0; i < w; i++) {
        if (!Stippled || (mask[__GL_SPAN_MASK_WORD(i)] & __GL_SPAN_MASK_BIT(i))) {
            store(cfb, &local);
        }
        local.x++;
        if constexpr (Smooth) {
            local.color.r += sh->drdx;
            if constexpr (Rgba) {
                local.color.g += sh->dgdx;
                local.color.b += sh->dbdx;
                local.color.a += sh->dadx;
            }
        }
    }
}

// The colour stage with texture or fog.  The unstippled form takes its
// conditions from the shade record, the stippled one from the context state
// (the record's flags were copied from it).  `texture` textures one
// fragment's colour from s/q and t/q: through the context's fragment
// procedure, or inline by a level sampler for the common textures.  The span
// goes in pieces: first the textured colours of a piece (no call to the
// buffer in between, so the interpolants stay in registers), then fog and
// the stores of that piece.
template <bool Stippled, class Texture>
void slowLoop(__glColorBuffer *cfb, const __glFragment *f, const __glShade *sh, GLint w, const GLuint *mask,
              bool smooth, bool textureOn, bool fogOn, const Texture &texture)
{
    __glRenderContext *gc = cfb->header.context;
    const bool rgba = gc->modes.rgbMode;
    const GLfloat drdx = smooth ? sh->drdx : 0.0f;
    const GLfloat dgdx = smooth && rgba ? sh->dgdx : 0.0f;
    const GLfloat dbdx = smooth && rgba ? sh->dbdx : 0.0f;
    const GLfloat dadx = smooth && rgba ? sh->dadx : 0.0f;
    const GLfloat dsdx = sh->dsdx, dtdx = sh->dtdx, dqdx = sh->dqdx, dfogdx = sh->dfogdx;
    GLfloat s = f->s, t = f->t, q = f->q, fog = f->fog;
    // q steps by zero along an affine span: then (q nonzero) it never
    // changes, and neither does its reciprocal.
    const bool fixedQ = dqdx == 0.0f && q != 0.0f;
    const GLfloat fixedR = fixedQ ? GLfloat(1.0 / double(q)) : 0.0f;
    __glColor color = f->color;
    if (!rgba) {
        color.g = color.b = color.a = 0.0f;
    }
    __glFragment local;
    local.x = f->x;
    local.y = f->y;
    local.z = f->z;
    local.s = local.t = local.q = local.fog = 0.0f;
    __glFragment scratch = local;
    const auto store = cfb->store;
    auto drawn = [mask](GLint i) { return !Stippled || (mask[__GL_SPAN_MASK_WORD(i)] & __GL_SPAN_MASK_BIT(i)); };
    constexpr GLint kPiece = 64;
    __glColor colors[kPiece];
    for (GLint i0 = 0; i0 < w; i0 += kPiece) {
        const GLint n = w - i0 < kPiece ? w - i0 : kPiece;
        for (GLint k = 0; k < n; k++) {
            if (drawn(i0 + k)) {
                if (textureOn) {
                    scratch.color = color;
                    const GLfloat r = fixedQ ? fixedR : GLfloat(1.0 / double(q));
                    texture(gc, &scratch, sh, s, t, q, r);
                    colors[k] = scratch.color;
                } else {
                    colors[k] = color;
                }
            }
            if (textureOn) {
                s += dsdx;
                t += dtdx;
                q += dqdx;
            }
            color.r += drdx;
            color.g += dgdx;
            color.b += dbdx;
            color.a += dadx;
        }
        for (GLint k = 0; k < n; k++) {
            if (drawn(i0 + k)) {
                local.color = colors[k];
                if (fogOn) {
                    gc->procs.fogFragmentProc(gc, &local, fog);
                }
                store(cfb, &local);
            }
            if (fogOn) {
                fog += dfogdx;
            }
            local.x++;
        }
    }
}

template <bool Stippled>
void slowSpan(__glColorBuffer *cfb, const __glFragment *f, const __glShade *sh, GLint w, const GLuint *mask)
{
    __glRenderContext *gc = cfb->header.context;
    bool smooth, textureOn, fogOn;
    if constexpr (Stippled) {
        smooth = gc->state.light.shadeModel == GL_SMOOTH;
        textureOn = gc->texturingActive && gc->procs.textureFragmentProc;
        fogOn = gc->state.enables.fog && gc->procs.fogFragmentProc;
    } else {
        smooth = sh->smooth;
        textureOn = sh->textureOn && gc->procs.textureFragmentProc;
        fogOn = sh->fogOn && gc->procs.fogFragmentProc;
    }
    if (textureOn && krvgl_tex::withLevelSampler(gc, [&](const auto &sample) {
            slowLoop<Stippled>(cfb, f, sh, w, mask, smooth, true, fogOn,
                               [&sample](__glRenderContext *, __glFragment *frag, const __glShade *, GLfloat s,
                                         GLfloat t, GLfloat, GLfloat r) { sample(&frag->color, s * r, t * r); });
        })) {
        return;
    }
    slowLoop<Stippled>(
        cfb, f, sh, w, mask, smooth, textureOn, fogOn,
        [](__glRenderContext *gc, __glFragment *frag, const __glShade *sh, GLfloat s, GLfloat t, GLfloat q, GLfloat r) {
            GLfloat rho =
                gc->procs.polygonRhoProc ? gc->procs.polygonRhoProc(gc, const_cast<__glShade *>(sh), s, t, q) : 0.0f;
            gc->procs.textureFragmentProc(gc, frag, s * r, t * r, rho);
        });
}

} // namespace

extern "C" {

void __glFlatRGBSpan(__glColorBuffer *cfb, __glFragment *frag, __glShade *sh, GLint w)
{
    colorSpan<false, true, false>(cfb, frag, sh, w, nullptr);
}

void __glShadeRGBSpan(__glColorBuffer *cfb, __glFragment *frag, __glShade *sh, GLint w)
{
    colorSpan<true, true, false>(cfb, frag, sh, w, nullptr);
}

void __glFlatCISpan(__glColorBuffer *cfb, __glFragment *frag, __glShade *sh, GLint w)
{
    colorSpan<false, false, false>(cfb, frag, sh, w, nullptr);
}

void __glShadeCISpan(__glColorBuffer *cfb, __glFragment *frag, __glShade *sh, GLint w)
{
    colorSpan<true, false, false>(cfb, frag, sh, w, nullptr);
}

void __glStippleFlatRGBSpan(__glColorBuffer *cfb, __glFragment *frag, __glShade *sh, GLint w, GLuint *mask)
{
    colorSpan<false, true, true>(cfb, frag, sh, w, mask);
}

void __glStippleShadeRGBSpan(__glColorBuffer *cfb, __glFragment *frag, __glShade *sh, GLint w, GLuint *mask)
{
    colorSpan<true, true, true>(cfb, frag, sh, w, mask);
}

void __glStippleFlatCISpan(__glColorBuffer *cfb, __glFragment *frag, __glShade *sh, GLint w, GLuint *mask)
{
    colorSpan<false, false, true>(cfb, frag, sh, w, mask);
}

void __glStippleShadeCISpan(__glColorBuffer *cfb, __glFragment *frag, __glShade *sh, GLint w, GLuint *mask)
{
    colorSpan<true, false, true>(cfb, frag, sh, w, mask);
}

void __glSlowSpan(__glColorBuffer *cfb, __glFragment *frag, __glShade *sh, GLint w)
{
    slowSpan<false>(cfb, frag, sh, w, nullptr);
}

void __glStippleSlowSpan(__glColorBuffer *cfb, __glFragment *frag, __glShade *sh, GLint w, GLuint *mask)
{
    slowSpan<true>(cfb, frag, sh, w, mask);
}

void __glPickColorSpanProcs(__glRenderContext *gc, __glColorBuffer *cfb, GLboolean rgba)
{
    if (gc->texturingActive || gc->state.enables.fog) {
        cfb->span = __glSlowSpan;
        cfb->stippledSpan = __glStippleSlowSpan;
    } else if (gc->state.light.shadeModel == GL_FLAT) {
        cfb->span = rgba ? __glFlatRGBSpan : __glFlatCISpan;
        cfb->stippledSpan = rgba ? __glStippleFlatRGBSpan : __glStippleFlatCISpan;
    } else {
        cfb->span = rgba ? __glShadeRGBSpan : __glShadeCISpan;
        cfb->stippledSpan = rgba ? __glStippleShadeRGBSpan : __glStippleShadeCISpan;
    }
}

void __glReadSpan(__glColorBuffer *cfb, GLint x, GLint y, __glColor *out, GLint w)
{
    for (GLint i = 0; i < w; i++) {
        cfb->readColor(cfb, x + i, y, out + i);
    }
}

// Stores a row of the accumulation buffer (four signed 16-bit values per
// pixel) times `scale` and the accumulation buffer's component scales,
// unblended: blending is switched off for the duration.
void __glReturnSpan(__glColorBuffer *cfb, GLint x, GLint y, const GLshort *acc, GLfloat scale, GLint w)
{
    __glRenderContext *gc = cfb->header.context;
    const bool blending = gc->state.enables.blend;
    if (blending) {
        gc->state.enables.blend = GL_FALSE;
        __glPickAll(gc);
    }
    const __glAccumBuffer &afb = gc->accumBuffer;
    const GLfloat fr = scale * afb.redScale, fg = scale * afb.greenScale;
    const GLfloat fb = scale * afb.blueScale, fa = scale * afb.alphaScale;
    __glFragment frag{};
    frag.y = y;
    for (GLint i = 0; i < w; i++) {
        const GLshort *a = acc + 4 * i;
        __glColor c{a[0] * fr, a[1] * fg, a[2] * fb, a[3] * fa};
        __glClampRGBColor(gc, &frag.color, &c);
        frag.x = x + i;
        cfb->store(cfb, &frag);
    }
    if (blending) {
        gc->state.enables.blend = GL_TRUE;
        __glPickAll(gc);
    }
}

void __glScissorSpan(__glColorBuffer *cfb, __glFragment *frag, __glShade *sh, GLint w)
{
    clipAndSplit(cfb, frag, sh, w, false);
}

void __glPolygonStippleSpan(__glColorBuffer *cfb, __glFragment *frag, __glShade *sh, GLint w)
{
    clipAndSplit(cfb, frag, sh, w, true);
}

void __glFrontAndBackSpan(__glColorBuffer *cfb, __glFragment *frag, __glShade *sh, GLint w)
{
    __glRenderContext *gc = cfb->header.context;
    gc->frontBuffer->span(gc->frontBuffer, frag, sh, w);
    gc->backBuffer->span(gc->backBuffer, frag, sh, w);
}

void __glStippleFrontAndBackSpan(__glColorBuffer *cfb, __glFragment *frag, __glShade *sh, GLint w, GLuint *mask)
{
    __glRenderContext *gc = cfb->header.context;
    gc->frontBuffer->stippledSpan(gc->frontBuffer, frag, sh, w, mask);
    gc->backBuffer->stippledSpan(gc->backBuffer, frag, sh, w, mask);
}

} // extern "C"
