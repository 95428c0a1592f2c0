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
    const trifill::ChainSpans *chain;  // unused when Inside
    const __glShade *sh;
    const __glDirectRows *rows;
    // Pixel (x, y): depth at depth[y * depthWidth + x + depthBias], colour
    // in the row colourRows - y * bytesPerLine at x + xBias.
    GLuint *depth;
    ptrdiff_t depthWidth, depthBias;
    char *colourRows;
    ptrdiff_t bytesPerLine, xBias;
    // Pixel (x, y) of the alpha plane (when Alpha): alphaRows - y *
    // alphaStride + x.
    GLubyte *alphaRows;
    ptrdiff_t alphaStride;

    DirectSpans(const trifill::ChainSpans *c, const __glShade *s, const __glRenderContext *gc,
                const __glDirectRows &r)
        : chain(c), sh(s), rows(&r)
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
                if (Write) {
                    e[i] = z;
                }
                if constexpr (Alpha) {
                    const GLuint v = c.packed();
                    p[i] = v & 0xFFFFFFu;
                    a[i] = GLubyte(v >> 24);
                } else {
                    p[i] = c.pixel();
                }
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
        const __glRGB8Walk c = Alpha ? __glRGB8Walk{frag.color.r, frag.color.g, frag.color.b, sh->drdx,
                                                    sh->dgdx,     sh->dbdx,     frag.color.a, sh->dadx}
                                     : __glRGB8Walk{frag.color.r, frag.color.g, frag.color.b,
                                                    sh->drdx,     sh->dgdx,     sh->dbdx};
        if (store(x, y, w, frag.z, c)) {
            *rows->dirty = 1;
        }
    }
};

template <class M, GLenum F, bool Write, bool Alpha, bool Inside>
void fillRows(__glRenderContext *gc, __glVertexRecord *p, __glVertexRecord *q, __glVertexRecord *r, __glShade *sh,
              const trifill::ChainSpans *chain, const __glDirectRows &rows)
{
    DirectSpans<F, Write, Alpha, Inside> spans(chain, sh, gc, rows);
    trifill::fill(gc, p, q, r, sh, M{}, spans);
}

// The rows of the buffers a kept fill stores into: pixel (x, y) of the
// depth buffer at depth + y * depthStride, as bytes, + x words; likewise the
// colour rows (words) and the alpha plane (bytes; none when alpha is 0).
// Kept as integers: the row addresses may lie outside the buffers; only
// pixels inside the clip box are touched.
struct KeptCursor {
    uintptr_t depth, colour, alpha;
    ptrdiff_t depthStride, colourStride, alphaStride;

    GLuint *depthAt(int64_t x, int64_t y) const
    {
        return reinterpret_cast<GLuint *>(depth + uintptr_t(y * depthStride)) + x;
    }
    uint32_t *colourAt(int64_t x, int64_t y) const
    {
        return reinterpret_cast<uint32_t *>(colour + uintptr_t(y * colourStride)) + x;
    }
    GLubyte *alphaAt(int64_t x, int64_t y) const
    {
        return reinterpret_cast<GLubyte *>(alpha + uintptr_t(y * alphaStride)) + x;
    }
};

// The cursor of the context's kept rows, made when a primitive's first
// triangle chooses its kept fill (fillDirect), so that the primitive's
// triangles need not work it out each; `gc` names the context it is for.
struct KeptCursorFor {
    const __glRenderContext *gc;
    KeptCursor cursor;
};
[[gnu::tls_model("initial-exec")]] thread_local KeptCursorFor keptCursorFor{nullptr, {}};

void makeKeptCursor(const __glRenderContext *gc)
{
    const __glDepthBuffer &dfb = gc->depthBuffer;
    const __glDirectRows &r = gc->keptRows.rows;
    const ptrdiff_t width = dfb.header.outerWidth;
    KeptCursor &c = keptCursorFor.cursor;
    c.depthStride = width * ptrdiff_t(sizeof(GLuint));
    c.depth = uintptr_t(dfb.header.base) -
              uintptr_t((ptrdiff_t(gc->yOffset) * width + gc->xOffset) * ptrdiff_t(sizeof(GLuint)));
    c.colourStride = -r.bytesPerLine;
    c.colour = uintptr_t(r.data) +
               uintptr_t(ptrdiff_t(r.top) * r.bytesPerLine - ptrdiff_t(r.left) * ptrdiff_t(sizeof(uint32_t)));
    c.alphaStride = -r.alphaStride;
    c.alpha = r.alpha ? uintptr_t(r.alpha) + uintptr_t(ptrdiff_t(r.top) * r.alphaStride - ptrdiff_t(r.left)) : 0;
    keptCursorFor.gc = gc;
}

// The cursor of the context's kept rows.  The loops read it from memory at
// each span (the stores may alias it, as far as the optimizer knows) rather
// than hold addresses stepped along with y in registers.
[[gnu::always_inline]] inline const KeptCursor &keptCursor(const __glRenderContext *gc)
{
    if (keptCursorFor.gc != gc) [[unlikely]] {
        makeKeptCursor(gc);
    }
    return keptCursorFor.cursor;
}

#if defined(__SSE__) || defined(__x86_64__)
// The fill into rows that cover the clip box, for triangles of a few
// pixels, whose set-up costs more than their spans: what trifill::fill with
// DirectSpans<F, Write, Alpha, true> stores, each value computed by the same
// operations in the same order, but only the values the triangle's rows
// use.  A triangle with no scanline centre in the clip box costs its three
// first scanlines.  When Lazy (a back face, whose vertices the render proc
// leaves to this fill) and a vertex is not up to date, the triangle is
// walked twice: first for depth alone, up to the first pixel that passes
// the depth test; only then are the vertices brought up to date (lit) and
// the colours set up, and the second walk stores.  A hidden back face thus
// costs no lighting and no colour set-up.  r, g, b and a go through the
// gradients and the left edges together, two in each double register;
// nothing is stored into the shade record (no span stage reads it).
template <class M, GLenum F, bool Write, bool Alpha, bool Lazy>
class KeptFill {
public:
    KeptFill(__glRenderContext *gc, const __glShade *sh) : gc_(gc), sh_(sh), box_(gc->clipBox) {}

    void fill(__glVertexRecord *P, __glVertexRecord *Q, __glVertexRecord *R)
    {
        using namespace trifill;
        if (!gc_->drawBuffer) {
            return;
        }
        // Scanlines iyP .. iyR - 1 are the triangle's; none of them in the
        // clip box leaves nothing to draw.
        const GLfloat yP = P->windowCoord.y, yQ = Q->windowCoord.y, yR = R->windowCoord.y;
        const int64_t iyP = firstScanline(yP), iyR = firstScanline(yR);
        if (std::max(iyP, int64_t(box_.y0)) >= std::min(iyR, int64_t(box_.y1))) {
            return;
        }
        const int64_t iyQ = firstScanline(yQ);

        // Depth gradients.
        const GLfloat dxPR = sh_->dxAC, dxQR = sh_->dxBC, dyPR = sh_->dyAC, dyQR = sh_->dyBC;
        const double inverse = 1.0 / double(sh_->area);
        {
            const GLfloat ac = P->windowCoord.z - R->windowCoord.z, bc = Q->windowCoord.z - R->windowCoord.z;
            dzdx_ = saturateInt((double(ac) * dyQR - double(bc) * dyPR) * inverse);
            dzdy_ = saturateInt((double(bc) * dxPR - double(ac) * dxQR) * inverse);
        }

        // Edges: the long edge P-R runs through both halves, on the left
        // when longEdgeLeft; the lower half's other edge is P-Q, the
        // upper half's Q-R (walked only where it has scanlines in the box).
        const GLfloat xP = P->windowCoord.x, xQ = Q->windowCoord.x;
        const GLfloat dyP = GLfloat(double(iyP) + 0.5 - double(yP));
        assert(dyP < 1.0f && "sh->dy < __glOne");
        const GLfloat dxdyPR = dxPR / dyPR;
        const bool ccw = sh_->longEdgeLeft;
        Side longEdge{fixedX(double(xP) + double(dyP) * dxdyPR), fixedStep(dxdyPR), dyP, dxdyPR, 0, 0};
        Side lower{0, 0, 0.0f, 0.0f, 0, 0}, upper{0, 0, 0.0f, 0.0f, 0, 0};
        const bool hasLower = iyQ > iyP, hasUpper = iyR > iyQ && iyQ < box_.y1;
        if (hasLower) {
            const GLfloat dxdyPQ = (xP - xQ) / (yP - yQ);
            lower = Side{fixedX(double(xP) + double(dyP) * dxdyPQ), fixedStep(dxdyPQ), dyP, dxdyPQ, 0, 0};
        }
        if (hasUpper) {
            const GLfloat dyQ = GLfloat(double(iyQ) + 0.5 - double(yQ));
            const GLfloat dxdyQR = dxQR / dyQR;
            upper = Side{fixedX(double(xQ) + double(dyQ) * dxdyQR), fixedStep(dxdyQR), dyQ, dxdyQR, 0, 0};
        }
        // The left edges' depth.
        const GLfloat zP = P->windowCoord.z, zQ = Q->windowCoord.z;
        if (ccw) {
            setDepth(longEdge, zP);
        } else {
            if (hasLower) {
                setDepth(lower, zP);
            }
            if (hasUpper) {
                setDepth(upper, zQ);
            }
        }
        const Sides sides{&longEdge, &lower, &upper, iyP, iyQ, iyR, ccw, hasLower, hasUpper};

        // Vertices the render proc left to this fill are brought up to
        // date only if a pixel passes the depth test: a depth walk finds
        // out first.
        const GLuint needs = Lazy ? gc_->vertex.vertexNeeds | (P->color == &P->backColor ? __GL_VX_BACK_COLOR
                                                                                             : __GL_VX_FRONT_COLOR)
                                  : 0;
        if (Lazy && ((needs & ~P->validMask) | (needs & ~Q->validMask) | (needs & ~R->validMask))) {
            if (!walkHalves<false>(sides, nullptr)) {
                return;
            }
            for (__glVertexRecord *v : {P, Q, R}) {
                if (needs & ~v->validMask) {
                    v->validate(gc_, v, needs);
                }
            }
        }

        // Colours: their gradients and the left edges' values.
        const __m128 cP = _mm_loadu_ps(&P->color->r), cQ = _mm_loadu_ps(&Q->color->r),
                     cR = _mm_loadu_ps(&R->color->r);
        {
            const __m128 ac = _mm_sub_ps(cP, cR), bc = _mm_sub_ps(cQ, cR);
            const __m128d acRG = _mm_cvtps_pd(ac), acBA = _mm_cvtps_pd(_mm_movehl_ps(ac, ac));
            const __m128d bcRG = _mm_cvtps_pd(bc), bcBA = _mm_cvtps_pd(_mm_movehl_ps(bc, bc));
            const __m128d inv = _mm_set1_pd(inverse);
            const __m128d yQR = _mm_set1_pd(double(dyQR)), yPR = _mm_set1_pd(double(dyPR));
            const __m128d xPR = _mm_set1_pd(double(dxPR)), xQR = _mm_set1_pd(double(dxQR));
            // (ac * dyQR - bc * dyPR) * inverse and (bc * dxPR - ac * dxQR) * inverse.
            const auto dx = [&](__m128d a, __m128d b) {
                return _mm_cvtpd_ps(_mm_mul_pd(_mm_sub_pd(_mm_mul_pd(a, yQR), _mm_mul_pd(b, yPR)), inv));
            };
            const auto dy = [&](__m128d a, __m128d b) {
                return _mm_cvtpd_ps(_mm_mul_pd(_mm_sub_pd(_mm_mul_pd(b, xPR), _mm_mul_pd(a, xQR)), inv));
            };
            dvdx_ = _mm_movelh_ps(dx(acRG, bcRG), dx(acBA, bcBA));
            dvdy_ = _mm_movelh_ps(dy(acRG, bcRG), dy(acBA, bcBA));
        }
        dvdxRG_ = _mm_cvtps_pd(dvdx_);
        dvdxBA_ = _mm_cvtps_pd(_mm_movehl_ps(dvdx_, dvdx_));
        pixelStep_ = keepAlpha(_mm_shuffle_ps(dvdx_, dvdx_, _MM_SHUFFLE(3, 0, 1, 2)));
        Colour longColour, lowerColour, upperColour;
        if (ccw) {
            longColour = setColour(longEdge, cP);
        } else {
            if (hasLower) {
                lowerColour = setColour(lower, cP);
            }
            if (hasUpper) {
                upperColour = setColour(upper, cQ);
            }
        }

        // The storing walk.
        const Colour *colours[3] = {&longColour, &lowerColour, &upperColour};
        if (walkHalves<true>(sides, colours)) {
            *gc_->keptRows.rows.dirty = 1;
        }
    }

private:
    // One edge at its first scanline: fixed x and step, the distance dy
    // from its upper vertex and its dx/dy; as a left edge, its depth and
    // depth step too.
    struct Side {
        int64_t fx, step;
        GLfloat dy, dxdy;
        int64_t z, dz;
    };
    // A left edge's r, g, b, a and their steps.
    struct Colour {
        __m128 v, dv;
    };
    struct Sides {
        const Side *longEdge, *lower, *upper;
        int64_t iyP, iyQ, iyR;
        bool ccw, hasLower, hasUpper;
    };
    // A left edge on its walk.
    struct Left {
        int64_t fx, step, z, dz;
        __m128 v, dv;
    };

    // trifill::setLeft, depth: the edge's depth at its first scanline, dy
    // below the vertex at depth zs, and its step.
    [[gnu::always_inline]] void setDepth(Side &e, GLfloat zs) const
    {
        e.dz = trifill::saturateInt(double(dzdy_) + double(e.dxdy) * double(dzdx_));
        e.z = trifill::depthValue(double(zs) + double(e.dy) * double(e.dz));
    }

    // trifill::setLeft, colour: step = dvdy + dxdy * dvdx, v = vs + dy *
    // step, in double.
    [[gnu::always_inline]] Colour setColour(const Side &e, __m128 vs) const
    {
        const __m128d s = _mm_set1_pd(double(e.dxdy)), d = _mm_set1_pd(double(e.dy));
        const __m128 step =
            _mm_movelh_ps(_mm_cvtpd_ps(_mm_add_pd(_mm_cvtps_pd(dvdy_), _mm_mul_pd(s, dvdxRG_))),
                          _mm_cvtpd_ps(_mm_add_pd(_mm_cvtps_pd(_mm_movehl_ps(dvdy_, dvdy_)), _mm_mul_pd(s, dvdxBA_))));
        return Colour{_mm_movelh_ps(_mm_cvtpd_ps(_mm_add_pd(_mm_cvtps_pd(vs), _mm_mul_pd(d, _mm_cvtps_pd(step)))),
                                    _mm_cvtpd_ps(_mm_add_pd(_mm_cvtps_pd(_mm_movehl_ps(vs, vs)),
                                                            _mm_mul_pd(d, _mm_cvtps_pd(_mm_movehl_ps(step, step)))))),
                      step};
    }

    // Walks the halves' scanlines within the clip box (trifill::walk, both
    // halves in one loop): for depth alone
    // (!Store), true at the first pixel that passes; otherwise storing each
    // span, true when any pixel was stored.  The edges pass the rows below
    // the clip box in the steps trifill::walk takes: a half's rows below it
    // in one step, and the rest of a half that lies wholly below it in
    // another.
    template <bool Store>
    [[gnu::always_inline]] bool walkHalves(const Sides &s, const Colour *const *colours)
    {
        Left left{};
        int64_t fxRight = 0, stepRight = 0;
        const auto take = [&](const Side &e, const Colour *c) {
            left.fx = e.fx;
            left.step = e.step;
            left.z = e.z;
            left.dz = e.dz;
            if (Store) {
                left.v = c->v;
                left.dv = c->dv;
            }
        };
        // The upper half's edge on the side of the short edges.
        const auto takeUpper = [&]() {
            if (s.ccw) {
                fxRight = s.upper->fx;
                stepRight = s.upper->step;
            } else {
                take(*s.upper, Store ? colours[2] : nullptr);
            }
        };
        if (s.ccw) {
            take(*s.longEdge, Store ? colours[0] : nullptr);
        } else {
            fxRight = s.longEdge->fx;
            stepRight = s.longEdge->step;
        }
        const int64_t by0 = box_.y0, by1 = box_.y1;
        int64_t y, yHalfEnd;
        bool upperNext;
        if (s.hasLower && s.iyQ > by0) {
            // The lower half has rows in the box; the upper half follows
            // it, from iyQ (inside the box), when it has rows there.
            if (s.ccw) {
                fxRight = s.lower->fx;
                stepRight = s.lower->step;
            } else {
                take(*s.lower, Store ? colours[1] : nullptr);
            }
            y = s.iyP;
            yHalfEnd = std::min(s.iyQ, by1);
            upperNext = s.hasUpper;
        } else {
            // Only the upper half has rows in the box; the long edge
            // passes the lower half first.
            if (s.hasLower) {
                const int64_t rows = s.iyQ - s.iyP;
                if (s.ccw) {
                    advance<Store>(left, rows);
                } else {
                    fxRight += rows * stepRight;
                }
            }
            takeUpper();
            y = s.iyQ;
            yHalfEnd = std::min(s.iyR, by1);
            upperNext = false;
        }
        if (y < by0) {
            const int64_t skip = by0 - y;
            advance<Store>(left, skip);
            fxRight += skip * stepRight;
            y = by0;
        }

        const KeptCursor &cur = keptCursor(gc_);
        const int64_t bx0 = box_.x0, bx1 = box_.x1;
        const double dzdx = double(dzdx_);
        bool stored = false;
        // One loop through both halves: at the upper half's first row
        // (ySwitch) the edges on the side of the short edges change.
        const int64_t ySwitch = upperNext ? yHalfEnd : INT64_MAX;
        const int64_t yEnd = upperNext ? std::min(s.iyR, by1) : yHalfEnd;
        int64_t fx = left.fx, fr = fxRight, z = left.z, step = left.step, dz = left.dz;
        __m128 v = left.v, dv = left.dv;
        for (; y < yEnd; y++) {
            if (y == ySwitch) [[unlikely]] {
                // The left edge goes on through the upper half when it is
                // the long edge.
                if (s.ccw) {
                    fr = s.upper->fx;
                    stepRight = s.upper->step;
                } else {
                    fx = s.upper->fx;
                    step = s.upper->step;
                    z = s.upper->z;
                    dz = s.upper->dz;
                    if (Store) {
                        v = colours[2]->v;
                        dv = colours[2]->dv;
                    }
                }
            }
            int64_t first, last;
            double off;
            if (trifill::rowSpan(fx, fr, bx0, bx1, first, last, off)) {
                const GLuint zs = trifill::depthValue(double(z) + off * dzdx);
                GLuint *e = cur.depthAt(first, y);
                if (Store) {
                    stored |= span(e, cur, first, y, GLint(last - first), zs, v, off);
                } else if (anyPasses(e, GLint(last - first), zs)) {
                    return true;
                }
            }
            fx += step;
            fr += stepRight;
            if (Store) {
                v = _mm_add_ps(v, dv);
            }
            z += dz;
        }
        return Store && stored;
    }

    // b, g, r, a of the pixel walk; a is 0 without the alpha plane, as in
    // the span store.
    static __m128 keepAlpha(__m128 bgra)
    {
        if (Alpha) {
            return bgra;
        }
        return _mm_and_ps(bgra, _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0)));
    }

    // trifill::advanceLeft over `rows` scanlines in one step.
    template <bool Store>
    [[gnu::always_inline]] static void advance(Left &e, int64_t rows)
    {
        e.fx += rows * e.step;
        if (Store) {
            const __m128d n = _mm_set1_pd(double(rows));
            e.v = _mm_movelh_ps(
                _mm_cvtpd_ps(_mm_add_pd(_mm_cvtps_pd(e.v), _mm_mul_pd(n, _mm_cvtps_pd(e.dv)))),
                _mm_cvtpd_ps(_mm_add_pd(_mm_cvtps_pd(_mm_movehl_ps(e.v, e.v)),
                                        _mm_mul_pd(n, _mm_cvtps_pd(_mm_movehl_ps(e.dv, e.dv))))));
        }
        e.z += rows * e.dz;
    }

    // Whether any of the w depth words from e, start depth z, passes.
    [[gnu::always_inline]] bool anyPasses(const GLuint *e, GLint w, GLuint z) const
    {
        const GLuint zStep = GLuint(dzdx_);
        for (GLint i = 0; i < w; i++, z += zStep) {
            if (__glDepthPasses<F>(z, e[i])) {
                return true;
            }
        }
        return false;
    }

    // DirectSpans::store of the w pixels from (x, y), whose depth words
    // start at e, with start depth z; the colour starts at the left edge's
    // values v plus off pixels.  True when any pixel was stored.
    [[gnu::always_inline]] bool span(GLuint *e, const KeptCursor &cur, int64_t x, int64_t y, GLint w, GLuint z, __m128 v,
                                     double off)
    {
        const GLuint zStep = GLuint(dzdx_);
        // Pixels that fail the test before the first that passes.
        GLint i = 0;
        while (!__glDepthPasses<F>(z, e[i])) {
            z += zStep;
            if (++i == w) {
                return false;
            }
        }
        // value + off * step, in double, rounded to single; the pixel walk's
        // values are b, g, r, a (a 0 without the alpha plane).
        const __m128d o = _mm_set1_pd(off);
        const __m128 rg = _mm_cvtpd_ps(_mm_add_pd(_mm_cvtps_pd(v), _mm_mul_pd(o, dvdxRG_)));
        const __m128 ba = _mm_cvtpd_ps(_mm_add_pd(_mm_cvtps_pd(_mm_movehl_ps(v, v)), _mm_mul_pd(o, dvdxBA_)));
        const __m128 bagr = _mm_shuffle_ps(ba, rg, _MM_SHUFFLE(1, 0, 1, 0));
        __glRGB8Walk c{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
        c.c = keepAlpha(_mm_shuffle_ps(bagr, bagr, _MM_SHUFFLE(1, 2, 3, 0)));
        c.d = pixelStep_;
        for (GLint j = 0; j < i; j++) {
            c.step();
        }
        // From the first pixel that passes: store it, then step to the
        // next that passes.  Pixel k counts up to 0 from the span's end.
        GLuint *const eEnd = e + w;
        uint32_t *const pEnd = cur.colourAt(x + w, y);
        GLubyte *const aEnd = Alpha ? cur.alphaAt(x + w, y) : nullptr;
        for (ptrdiff_t k = ptrdiff_t(i) - w;;) {
            if (Write) {
                eEnd[k] = z;
            }
            if constexpr (Alpha) {
                const GLuint px = c.packed();
                pEnd[k] = px & 0xFFFFFFu;
                aEnd[k] = GLubyte(px >> 24);
            } else {
                pEnd[k] = c.pixel();
            }
            do {
                z += zStep;
                c.step();
                if (++k == 0) {
                    return true;
                }
            } while (!__glDepthPasses<F>(z, eEnd[k]));
        }
    }

    __glRenderContext *gc_;
    const __glShade *sh_;
    const __glClipBox &box_;
    __m128 dvdx_, dvdy_;
    __m128d dvdxRG_, dvdxBA_;
    __m128 pixelStep_;  // the pixel walk's steps of b, g, r, a
    GLint dzdx_, dzdy_;
};

// A fill into the rows the primitive keeps, which cover the clip box.
template <class M, GLenum F, bool Write, bool Alpha>
void fillKeptRows(__glRenderContext *gc, __glVertexRecord *p, __glVertexRecord *q, __glVertexRecord *r,
                  __glShade *sh)
{
    KeptFill<M, F, Write, Alpha, false>(gc, sh).fill(p, q, r);
}

// The same fill for a triangle whose vertices may not be up to date (the
// render proc leaves back faces to it).
template <class M, GLenum F, bool Write, bool Alpha>
void fillKeptRowsLazily(__glRenderContext *gc, __glVertexRecord *p, __glVertexRecord *q, __glVertexRecord *r,
                        __glShade *sh)
{
    KeptFill<M, F, Write, Alpha, true>(gc, sh).fill(p, q, r);
}
#else
// A fill into the rows the primitive keeps, which cover the clip box.
template <class M, GLenum F, bool Write, bool Alpha>
void fillKeptRows(__glRenderContext *gc, __glVertexRecord *p, __glVertexRecord *q, __glVertexRecord *r,
                  __glShade *sh)
{
    fillRows<M, F, Write, Alpha, true>(gc, p, q, r, sh, nullptr, gc->keptRows.rows);
}
#endif

template <class M, GLenum F>
__glFillTriangleProc keptRowsFill(bool write, bool alpha)
{
    if (M::alpha && alpha) {
        return write ? fillKeptRows<M, F, true, M::alpha> : fillKeptRows<M, F, false, M::alpha>;
    }
    return write ? fillKeptRows<M, F, true, false> : fillKeptRows<M, F, false, false>;
}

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
            // Every span is inside the rows: the primitive's later
            // triangles go straight to this fill (keptFill).
            const bool write = gc->state.depth.writeEnable, alpha = rows.alpha != nullptr;
            kept.fill = func == GL_LESS ? keptRowsFill<M, GL_LESS>(write, alpha) : keptRowsFill<M, GL_LEQUAL>(write, alpha);
            kept.fillModes = &modesTag<M>;
            kept.fill(gc, p, q, r, sh);
        } else {
            (func == GL_LESS ? fillOwnRows<M, GL_LESS> : fillOwnRows<M, GL_LEQUAL>)(gc, p, q, r, sh, chain, rows);
        }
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

// The kept fills of depth-writing primitives, the scenes' opaque surfaces,
// have a lazy counterpart; the others are left to the render proc.
__glFillTriangleProc lazyKeptFill(__glFillTriangleProc kept)
{
#if defined(__SSE__) || defined(__x86_64__)
    static const struct {
        __glFillTriangleProc kept, lazy;
    } kFills[] = {
#define KRVGL_LAZY(M, F, A) {fillKeptRows<M, F, true, A>, fillKeptRowsLazily<M, F, true, A>}
        KRVGL_LAZY(SmoothZModes, GL_LESS, true),  KRVGL_LAZY(SmoothZModes, GL_LESS, false),
        KRVGL_LAZY(RGBZModes, GL_LESS, false),    KRVGL_LAZY(SmoothZModes, GL_LEQUAL, true),
        KRVGL_LAZY(SmoothZModes, GL_LEQUAL, false), KRVGL_LAZY(RGBZModes, GL_LEQUAL, false),
#undef KRVGL_LAZY
    };
    for (const auto &f : kFills) {
        if (f.kept == kept) {
            return f.lazy;
        }
    }
#else
    (void)kept;
#endif
    return nullptr;
}

template bool fillDirect<SmoothZModes>(__glRenderContext *, __glVertexRecord *, __glVertexRecord *,
                                       __glVertexRecord *, __glShade *, const ChainSpans &);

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
