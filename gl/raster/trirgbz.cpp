// Fast fill: a smooth-shaded, depth-tested RGB triangle; fragments carry
// full alpha.  Here too the choice of the fused store of smooth,
// depth-tested fills (fillDirect): into the rows of the triangle's own
// rectangle through DirectSpans (directspans.h), or into the rows a
// primitive keeps with the kept fill (keptfill.h).
#include <algorithm>

#include "directspans.h"
#include "keptfill.h"
#include "trifill.h"

namespace {

using trifill::fillRows;

// Rows of the triangle's own rectangle (or kept rows short of the clip
// box): spans outside them go to the chain.
template <class M, GLenum F>
void fillOwnRows(__glRenderContext *gc, __glVertexRecord *p, __glVertexRecord *q, __glVertexRecord *r, __glShade *sh,
                 const trifill::ChainSpans &chain, const __glDirectRows &rows)
{
    const bool write = gc->state.depth.writeEnable;
    if (M::alpha && rows.alpha) {
        (write ? fillRows<M, F, true, M::alpha, false> : fillRows<M, F, false, M::alpha, false>)(gc, p, q, r, sh,
                                                                                                 &chain, rows);
    } else {
        (write ? fillRows<M, F, true, false, false> : fillRows<M, F, false, false, false>)(gc, p, q, r, sh, &chain,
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
[[gnu::always_inline]] inline void spanBounds(const __glRenderContext *gc, const __glVertexRecord *p,
                                              const __glVertexRecord *q, const __glVertexRecord *r, GLint *x0,
                                              GLint *y0, GLint *x1, GLint *y1)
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

// What fillDirect finds before it fills, the same for every triangle of a
// primitive: kNoRows where the span chain or the depth function takes no
// rows; else the rows of the whole clip box are asked for once per
// primitive (kept): kOwnRows where they are not granted, kKeptRows where
// they are but fall short of the box, and where they cover it kKeptFill,
// the fused fill chosen for the primitive's triangles (keptFill).
enum KeptRows { kNoRows, kOwnRows, kKeptRows, kKeptFill };

// The primitive's kept rows of the whole clip box, asked for at its first
// triangle: kOwnRows where they are not granted, kKeptRows where they fall
// short of the box, kKeptFill where they cover it.
KeptRows askKeptRows(__glRenderContext *gc)
{
    __glColorBuffer *cfb = gc->drawBuffer;
    auto &kept = gc->keptRows;
    const __glClipBox &box = gc->clipBox;
    if (!kept.asked) {
        kept.asked = GL_TRUE;
        kept.buffer = cfb;
        kept.granted = cfb->directRows(cfb, box.x0, box.y0, box.x1, box.y1, &kept.rows) && kept.rows.standard;
        if (kept.granted) {
            makeKeptCursor(gc);
        }
        kept.fill = nullptr;
    }
    if (kept.granted && kept.buffer == cfb) {
        const __glDirectRows &rows = kept.rows;
        if (rows.x0 <= box.x0 && rows.y0 <= box.y0 && rows.x1 >= box.x1 && rows.y1 >= box.y1) {
            return kKeptFill;
        }
        return kKeptRows;
    }
    return kOwnRows;
}

const __glDirectRows *clipBoxKeptRows(__glRenderContext *gc)
{
    return askKeptRows(gc) == kKeptFill ? &gc->keptRows.rows : nullptr;
}
template <class M>
KeptRows keepRows(__glRenderContext *gc, const ChainSpans &chain)
{
    if (!depthThenRowChain(gc, chain)) {
        return kNoRows;
    }
    // The depth functions scenes use; the others keep the chain.
    const GLenum func = gc->state.depth.testFunc;
    if (func != GL_LESS && func != GL_LEQUAL) {
        return kNoRows;
    }
    // The rows of the whole clip box; where they are not granted (the box
    // is not in one clip rectangle, say), each triangle asks for those of
    // its own rectangle (fillDirect).
    auto &kept = gc->keptRows;
    const KeptRows found = askKeptRows(gc);
    if (found == kKeptFill) {
        // Every span is inside the rows.
        const bool write = gc->state.depth.writeEnable, alpha = kept.rows.alpha != nullptr;
        kept.fill = keptRowsFill<M>(func, write, alpha);
        kept.fillModes = &modesTag<M>;
    }
    return found;
}

template <class M>
bool fillDirect(__glRenderContext *gc, __glVertexRecord *p, __glVertexRecord *q, __glVertexRecord *r, __glShade *sh,
                const ChainSpans &chain)
{
    const KeptRows found = keepRows<M>(gc, chain);
    if (found == kNoRows) {
        return false;
    }
    const auto &kept = gc->keptRows;
    if (found == kKeptFill) {
        // The primitive's later triangles go straight to this fill.
        kept.fill(gc, p, q, r, sh);
        return true;
    }
    __glColorBuffer *cfb = gc->drawBuffer;
    const GLenum func = gc->state.depth.testFunc;
    if (found == kKeptRows) {
        (func == GL_LESS ? fillOwnRows<M, GL_LESS> : fillOwnRows<M, GL_LEQUAL>)(gc, p, q, r, sh, chain, kept.rows);
        return true;
    }
    GLint x0, y0, x1, y1;
    spanBounds(gc, p, q, r, &x0, &y0, &x1, &y1);
    __glDirectRows own;
    if (!cfb->directRows(cfb, x0, y0, x1, y1, &own) || !own.standard) {
        return false;
    }
    (func == GL_LESS ? fillOwnRows<M, GL_LESS> : fillOwnRows<M, GL_LEQUAL>)(gc, p, q, r, sh, chain, own);
    return true;
}

template bool fillDirect<SmoothZModes>(__glRenderContext *, __glVertexRecord *, __glVertexRecord *, __glVertexRecord *,
                                       __glShade *, const ChainSpans &);

void keepRowsFor(__glRenderContext *gc, __glFillTriangleProc fill)
{
    if (fill == __glFillTriangle) {
        if (fillsSmoothZ(gc)) {
            keepRows<SmoothZModes>(gc, ChainSpans(gc, gc->drawBuffer, nullptr));
        }
    } else if (fill == __glFillRGBZTriangle) {
        keepRows<RGBZModes>(gc, ChainSpans(gc, gc->drawBuffer, nullptr));
    }
}

} // namespace trifill

extern "C" {

void __glFillRGBZTriangle(__glRenderContext *gc, __glVertexRecord *p, __glVertexRecord *q, __glVertexRecord *r,
                          __glShade *sh)
{
    if (trifill::keptFill<trifill::RGBZModes>(gc, p, q, r, sh)) {
        return;
    }
    trifill::ChainSpans chain(gc, gc->drawBuffer, sh);
    if (!trifill::fillDirect<trifill::RGBZModes>(gc, p, q, r, sh, chain)) {
        trifill::fill(gc, p, q, r, sh, trifill::RGBZModes{}, chain);
    }
}

} // extern "C"
