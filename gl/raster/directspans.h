// The fused store of smooth, depth-tested fills: when the span chain is
// only the 32-bit depth stage and a colour stage whose rows the buffer lets
// the fill store into directly, each span is depth-tested and stored in one
// loop, with the values those two stages would compute.  trifill::fill hands
// the spans to DirectSpans (trirgbz.cpp, and keptfill.cpp where it has no
// fill of its own).
#ifndef KRVGL_DIRECTSPANS_H
#define KRVGL_DIRECTSPANS_H

#include "depthcompare.h"
#include "trifill.h"

namespace trifill {

// Whether the span chain is the 32-bit depth stage followed by the colour
// buffer's own row stage, with no stencil: the chain whose work a direct
// store into the rows does in one pass.
inline bool depthThenRowChain(__glRenderContext *gc, const ChainSpans &chain)
{
    const __glColorBuffer *cfb = gc->drawBuffer;
    const __glProcTable &procs = gc->procs;
    return cfb && cfb->directRows && chain.span != procs.spanEntry && procs.spanAfterDepth == cfb->span &&
           gc->depthBuffer.header.base && !(gc->state.enables.stencilTest && gc->modes.haveStencilBuffer) &&
           chain.span == __glDepth32SpanStage(gc);
}

// The rows of cfb over the whole clip box, in the standard layout: false
// where the box is empty or cfb does not offer them.
inline bool clipBoxRows(__glRenderContext *gc, __glColorBuffer *cfb, __glDirectRows *rows)
{
    const __glClipBox &box = gc->clipBox;
    return box.x1 > box.x0 && box.y1 > box.y0 && cfb->directRows(cfb, box.x0, box.y0, box.x1, box.y1, rows) &&
           rows->standard;
}

// The test of the fragment store procedure when a store straight into the
// colour buffer's rows can do its work: GL_NONE where it tests nothing (the
// colour buffer's own store), the depth function (GL_ALWAYS, GL_LESS or
// GL_LEQUAL) where it is the 32-bit depth test alone, GL_NEVER where it is
// anything else.
inline GLenum directFragmentTest(const __glRenderContext *gc)
{
    const __glStoreProc store = gc->procs.storeFragment;
    if (store == __glStoreDepth) {
        const __glDepthBuffer &dfb = gc->depthBuffer;
        if (!dfb.header.base || dfb.store != __glDepth32Store || dfb.span != __glDepth32SpanStage(gc)) {
            return GL_NEVER;
        }
        const GLenum func = gc->state.depth.testFunc;
        return func == GL_ALWAYS || func == GL_LESS || func == GL_LEQUAL ? func : GL_NEVER;
    }
    return gc->drawBuffer && store == gc->drawBuffer->store ? GL_NONE : GL_NEVER;
}

// Stores pixel i of a row: its depth z (when the depth mask is on), its
// colour and, with an alpha plane, its alpha.
template <bool Write, bool Alpha>
[[gnu::always_inline]] inline void storePixel(GLuint *depth, uint32_t *colour, GLubyte *alpha, ptrdiff_t i, GLuint z,
                                              const __glRGB8Walk &c)
{
    if (Write) {
        depth[i] = z;
    }
    if constexpr (Alpha) {
#if defined(__SSE2__) || defined(__x86_64__)
        // c.packed(), its colour bytes masked in the vector register.
        __m128i v = _mm_cvttps_epi32(_mm_min_ps(_mm_set1_ps(255.0f), c.c));
        v = _mm_packs_epi32(v, v);
        v = _mm_packus_epi16(v, v);
        alpha[i] = GLubyte(GLuint(_mm_cvtsi128_si32(v)) >> 24);
        colour[i] = uint32_t(_mm_cvtsi128_si32(_mm_and_si128(v, _mm_set1_epi32(0xFFFFFF))));
#else
        const GLuint v = c.packed();
        colour[i] = v & 0xFFFFFFu;
        alpha[i] = GLubyte(v >> 24);
#endif
    } else {
        colour[i] = c.pixel();
    }
}

// Where a pixel's depth, colour and alpha lie in the depth buffer and in
// the rows of a __glDirectRows: pixel (x, y) has its depth at
// depth[y * depthWidth + x + depthBias], its colour in the row colourRows -
// y * bytesPerLine at x + xBias and (when Alpha) its alpha at alphaRows -
// y * alphaStride + x.
template <bool Alpha>
struct DirectRowAddresses {
    GLuint *depth;
    ptrdiff_t depthWidth, depthBias;
    char *colourRows;
    ptrdiff_t bytesPerLine, xBias;
    GLubyte *alphaRows;
    ptrdiff_t alphaStride;

    DirectRowAddresses(const __glRenderContext *gc, const __glDirectRows &r)
    {
        const __glDepthBuffer &dfb = gc->depthBuffer;
        depth = static_cast<GLuint *>(dfb.header.base);
        depthWidth = dfb.header.outerWidth;
        depthBias = -ptrdiff_t(gc->yOffset) * depthWidth - gc->xOffset;
        colourRows = r.data + ptrdiff_t(r.top) * r.bytesPerLine;
        bytesPerLine = r.bytesPerLine;
        xBias = -ptrdiff_t(r.left);
        alphaStride = r.alphaStride;
        alphaRows = Alpha ? r.alpha + ptrdiff_t(r.top) * alphaStride - ptrdiff_t(r.left) : nullptr;
    }
};

// The depth stage (test function F, writing when Write) and the colour
// stage of one span, fused; the alpha plane written too when Alpha.  Spans
// outside the rows' rectangle go to the chain; when Inside, the rows cover
// the whole clip box, which holds every span the walk hands on.
template <GLenum F, bool Write, bool Alpha, bool Inside>
struct DirectSpans : DirectRowAddresses<Alpha> {
    using Rows = DirectRowAddresses<Alpha>;
    using Rows::alphaRows, Rows::alphaStride, Rows::bytesPerLine, Rows::colourRows, Rows::depth, Rows::depthBias,
        Rows::depthWidth, Rows::xBias;
    const ChainSpans *chain; // unused when Inside
    const __glShade *sh;
    const __glDirectRows *rows;

    DirectSpans(const ChainSpans *c, const __glShade *s, const __glRenderContext *gc, const __glDirectRows &r)
        : Rows(gc, r), chain(c), sh(s), rows(&r)
    {
    }

    // Depth-tests and stores the w pixels from (x, y) with start depth z
    // and colour c; true when any pixel was stored.
    [[gnu::always_inline]] bool store(GLint x, GLint y, GLint w, GLuint z, __glRGB8Walk c) const
    {
        GLuint *e = depth + (ptrdiff_t(y) * depthWidth + x + depthBias);
        auto *p = reinterpret_cast<uint32_t *>(colourRows - ptrdiff_t(y) * bytesPerLine) + (x + xBias);
        const GLuint step = GLuint(sh->dzdx);
        bool any = false;
        GLubyte *a = Alpha ? alphaRows - ptrdiff_t(y) * alphaStride + x : nullptr;
        for (GLint i = 0; i < w; i++) {
            if (__glDepthPasses<F>(z, e[i])) {
                storePixel<Write, Alpha>(e, p, a, i, z, c);
                any = true;
            }
            z += step;
            c.step();
        }
        return any;
    }

    [[gnu::always_inline]] void operator()(__glFragment &frag, GLint w) const
    {
        const GLint x = frag.x, y = frag.y;
        if (!Inside && (y < rows->y0 || y >= rows->y1 || x < rows->x0 || x + w > rows->x1)) {
            (*chain)(frag, w);
            return;
        }
        const __glRGB8Walk c =
            Alpha ? __glRGB8Walk{frag.color.r, frag.color.g, frag.color.b, sh->drdx,
                                 sh->dgdx,     sh->dbdx,     frag.color.a, sh->dadx}
                  : __glRGB8Walk{frag.color.r, frag.color.g, frag.color.b, sh->drdx, sh->dgdx, sh->dbdx};
        if (store(x, y, w, frag.z, c)) {
            *rows->dirty = 1;
        }
    }
};

// trifill::fill of the triangle, its spans stored through DirectSpans.
template <class M, GLenum F, bool Write, bool Alpha, bool Inside>
void fillRows(__glRenderContext *gc, __glVertexRecord *p, __glVertexRecord *q, __glVertexRecord *r, __glShade *sh,
              const ChainSpans *chain, const __glDirectRows &rows)
{
    DirectSpans<F, Write, Alpha, Inside> spans(chain, sh, gc, rows);
    fill(gc, p, q, r, sh, M{}, spans);
}

} // namespace trifill

#endif
