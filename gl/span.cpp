// The first stages of the span chain and the front-and-back colour stage.
// Spans are clipped to the clip box and handed on in pieces of at most
// __GL_MAX_SPAN_WIDTH pixels, so rows of any width can be drawn.
#include "glcontext.h"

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

} // namespace

extern "C" {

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

void __glStippleFrontAndBackSpan(__glColorBuffer *cfb, __glFragment *frag, __glShade *sh, GLint w,
                                 GLuint *mask)
{
    __glRenderContext *gc = cfb->header.context;
    gc->frontBuffer->stippledSpan(gc->frontBuffer, frag, sh, w, mask);
    gc->backBuffer->stippledSpan(gc->backBuffer, frag, sh, w, mask);
}

} // extern "C"
