// Fast fill: a smooth-shaded, depth-tested RGB triangle; fragments carry
// full alpha.  Here too the fused store of smooth, depth-tested fills: when
// the span chain is only the 32-bit depth stage and a colour stage whose
// rows the buffer lets the fill store into directly, each span is
// depth-tested and stored in one loop, with the values those two stages
// would compute.
#include <algorithm>

#include "depthcompare.h"
#include "trifill.h"

namespace {

// The depth stage (test function F, writing when Write) and the colour
// stage of one span, fused; the alpha plane written too when Alpha.  Spans
// outside the rows' rectangle go to the chain; when Inside, the rows cover
// the whole clip box, which holds every span the walk hands on.
template <GLenum F, bool Write, bool Alpha, bool Inside>
struct DirectSpans {
    const trifill::ChainSpans &chain;
    const __glDirectRows &rows;
    GLuint *depth;
    GLint depthWidth, xOffset, yOffset;

    [[gnu::always_inline]] void operator()(__glFragment &frag, GLint w) const
    {
        const GLint x = frag.x, y = frag.y;
        if (!Inside && (y < rows.y0 || y >= rows.y1 || x < rows.x0 || x + w > rows.x1)) {
            chain(frag, w);
            return;
        }
        GLuint *e = depth + ptrdiff_t(y - yOffset) * depthWidth + (x - xOffset);
        const ptrdiff_t row = rows.top - y;
        auto *p = reinterpret_cast<uint32_t *>(rows.data + row * rows.bytesPerLine) + (x - rows.left);
        const __glShade *sh = chain.sh;
        const GLuint step = GLuint(sh->dzdx);
        GLuint z = frag.z;
        bool any = false;
        if constexpr (Alpha) {
            GLubyte *a = rows.alpha + row * rows.alphaStride + (x - rows.left);
            __glRGB8Walk c{frag.color.r, frag.color.g, frag.color.b, sh->drdx, sh->dgdx,
                           sh->dbdx,     frag.color.a, sh->dadx};
            for (GLint i = 0; i < w; i++) {
                if (__glDepthPasses<F>(z, e[i])) {
                    if (Write) {
                        e[i] = z;
                    }
                    const GLuint v = c.packed();
                    p[i] = v & 0xFFFFFFu;
                    a[i] = GLubyte(v >> 24);
                    any = true;
                }
                z += step;
                c.step();
            }
        } else {
            __glRGB8Walk c{frag.color.r, frag.color.g, frag.color.b, sh->drdx, sh->dgdx, sh->dbdx};
            for (GLint i = 0; i < w; i++) {
                if (__glDepthPasses<F>(z, e[i])) {
                    if (Write) {
                        e[i] = z;
                    }
                    p[i] = c.pixel();
                    any = true;
                }
                z += step;
                c.step();
            }
        }
        if (any) {
            *rows.dirty = 1;
        }
    }
};

template <class M, GLenum F, bool Write, bool Alpha, bool Inside>
void fillRows(__glRenderContext *gc, __glVertexRecord *p, __glVertexRecord *q, __glVertexRecord *r, __glShade *sh,
              const trifill::ChainSpans &chain, const __glDirectRows &rows)
{
    const __glDepthBuffer &dfb = gc->depthBuffer;
    DirectSpans<F, Write, Alpha, Inside> spans{chain, rows, static_cast<GLuint *>(dfb.header.base), dfb.header.outerWidth,
                                       gc->xOffset, gc->yOffset};
    trifill::fill(gc, p, q, r, sh, M{}, spans);
}

template <class M, GLenum F, bool Inside>
void fillRows(__glRenderContext *gc, __glVertexRecord *p, __glVertexRecord *q, __glVertexRecord *r, __glShade *sh,
              const trifill::ChainSpans &chain, const __glDirectRows &rows)
{
    const bool write = gc->state.depth.writeEnable;
    if (M::alpha && rows.alpha) {
        (write ? fillRows<M, F, true, M::alpha, Inside> : fillRows<M, F, false, M::alpha, Inside>)(gc, p, q, r, sh,
                                                                                                    chain, rows);
    } else {
        (write ? fillRows<M, F, true, false, Inside> : fillRows<M, F, false, false, Inside>)(gc, p, q, r, sh, chain,
                                                                                              rows);
    }
}

// floor(x) for window coordinates (|x| far below 2^31).
inline GLint floorToInt(GLfloat x)
{
    const GLint i = GLint(x);
    return i - (GLfloat(i) > x ? 1 : 0);
}

// The rectangle that holds every span of the triangle (P lowest, R highest
// in y), within the clip box.
[[gnu::always_inline]] inline void spanBounds(const __glRenderContext *gc, const __glVertexRecord *p, const __glVertexRecord *q,
                const __glVertexRecord *r, GLint *x0, GLint *y0, GLint *x1, GLint *y1)
{
    const __glClipBox &box = gc->clipBox;
    const GLfloat xp = p->windowCoord.x, xq = q->windowCoord.x, xr = r->windowCoord.x;
    // Pixel x is in a span when x + 0.5 lies between the edges: one pixel
    // of margin on both sides covers the fixed-point rounding.
    *x0 = std::max(box.x0, floorToInt(std::min({xp, xq, xr})) - 1);
    *x1 = std::min(box.x1, floorToInt(std::max({xp, xq, xr})) + 2);
    *y0 = GLint(std::max(int64_t(box.y0), trifill::firstScanline(p->windowCoord.y)));
    *y1 = GLint(std::min(int64_t(box.y1), trifill::firstScanline(r->windowCoord.y)));
}

} // namespace

namespace trifill {

template <class M>
bool fillDirect(__glRenderContext *gc, __glVertexRecord *p, __glVertexRecord *q, __glVertexRecord *r, __glShade *sh,
                const ChainSpans &chain)
{
    __glColorBuffer *cfb = gc->drawBuffer;
    const __glProcTable &procs = gc->procs;
    if (!cfb || !cfb->directRows || chain.span == procs.spanEntry || procs.spanAfterDepth != cfb->span ||
        !gc->depthBuffer.header.base || (gc->state.enables.stencilTest && gc->modes.haveStencilBuffer) ||
        chain.span != __glDepth32SpanStage(gc)) {
        return false;
    }
    // The depth functions scenes use; the others keep the chain.
    const GLenum func = gc->state.depth.testFunc;
    if (func != GL_LESS && func != GL_LEQUAL) {
        return false;
    }
    // The rows of the whole clip box, asked for at the first triangle of a
    // primitive; otherwise (the box is not in one clip rectangle, say) the
    // triangle's own rectangle.
    auto &kept = gc->keptRows;
    if (!kept.asked) {
        const __glClipBox &box = gc->clipBox;
        kept.asked = GL_TRUE;
        kept.buffer = cfb;
        kept.granted = cfb->directRows(cfb, box.x0, box.y0, box.x1, box.y1, &kept.rows) && kept.rows.standard;
    }
    __glDirectRows own;
    const __glDirectRows *rows = &kept.rows;
    if (!kept.granted || kept.buffer != cfb) {
        GLint x0, y0, x1, y1;
        spanBounds(gc, p, q, r, &x0, &y0, &x1, &y1);
        if (!cfb->directRows(cfb, x0, y0, x1, y1, &own) || !own.standard) {
            return false;
        }
        rows = &own;
    }
    const __glClipBox &box = gc->clipBox;
    if (rows->x0 <= box.x0 && rows->y0 <= box.y0 && rows->x1 >= box.x1 && rows->y1 >= box.y1) {
        (func == GL_LESS ? fillRows<M, GL_LESS, true> : fillRows<M, GL_LEQUAL, true>)(gc, p, q, r, sh, chain, *rows);
    } else {
        (func == GL_LESS ? fillRows<M, GL_LESS, false> : fillRows<M, GL_LEQUAL, false>)(gc, p, q, r, sh, chain,
                                                                                        *rows);
    }
    return true;
}

template bool fillDirect<SmoothZModes>(__glRenderContext *, __glVertexRecord *, __glVertexRecord *,
                                       __glVertexRecord *, __glShade *, const ChainSpans &);

} // namespace trifill

extern "C" {

void __glFillRGBZTriangle(__glRenderContext *gc, __glVertexRecord *p, __glVertexRecord *q, __glVertexRecord *r,
                          __glShade *sh)
{
    trifill::ChainSpans chain(gc, gc->drawBuffer, sh);
    if (!trifill::fillDirect<trifill::RGBZModes>(gc, p, q, r, sh, chain)) {
        trifill::fill(gc, p, q, r, sh, trifill::RGBZModes{}, chain);
    }
}

} // extern "C"
