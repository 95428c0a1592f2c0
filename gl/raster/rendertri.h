// Triangle set-up shared by the render-triangle procs (triangle.cpp) and
// the display-list replay of vertex runs (listfast.cpp), which reads the
// state it depends on once per run (RunState): sorting by window y,
// the signed area, the facing and culling, front or back colours, bringing
// the vertices up to date and handing the triangle to its fill.
#ifndef KRVGL_RENDERTRI_H
#define KRVGL_RENDERTRI_H

#include <cmath>
#include <cstddef>
#include <cstring>

#include "trifill.h"

namespace rendertri {

// Orders a, b, c by increasing window y (P lowest); returns whether the
// permutation is odd.
inline bool sortByY(__glVertexRecord *a, __glVertexRecord *b, __glVertexRecord *c, __glVertexRecord **P,
                    __glVertexRecord **Q, __glVertexRecord **R)
{
    GLfloat ay = a->windowCoord.y, by = b->windowCoord.y, cy = c->windowCoord.y;
    if (ay < by) {
        if (by < cy) {
            *P = a, *Q = b, *R = c;
            return false;
        }
        if (ay < cy) {
            *P = a, *Q = c, *R = b;
            return true;
        }
        *P = c, *Q = a, *R = b;
        return false;
    }
    if (by >= cy) {
        *P = c, *Q = b, *R = a;
        return true;
    }
    if (ay < cy) {
        *P = b, *Q = a, *R = c;
        return true;
    }
    *P = b, *Q = c, *R = a;
    return false;
}

// Edge vectors and twice the signed area of A, B, C (A-C and B-C).
inline GLfloat setArea(__glShade *sh, const __glVertexRecord *A, const __glVertexRecord *B, const __glVertexRecord *C)
{
#if defined(__SSE2__)
    // The edge vectors side by side, and the two products in double side by
    // side: the same operations on the same values as below.
    static_assert(offsetof(__glShade, dyBC) == offsetof(__glShade, dxAC) + 3 * sizeof(GLfloat),
                  "the edge vectors follow each other");
    const auto xy = [](const __glVertexRecord *v) {
        double both;
        std::memcpy(&both, &v->windowCoord.x, sizeof(both));
        return _mm_castpd_ps(_mm_set_sd(both));
    };
    const __m128 c = xy(C);
    // dxAC, dxBC, dyAC, dyBC.
    const __m128 d = _mm_unpacklo_ps(_mm_sub_ps(xy(A), c), _mm_sub_ps(xy(B), c));
    _mm_storeu_ps(&sh->dxAC, d);
    // dxAC * dyBC - dxBC * dyAC.
    const __m128d x = _mm_cvtps_pd(d), y = _mm_cvtps_pd(_mm_movehl_ps(d, d));
    const __m128d p = _mm_mul_pd(x, _mm_shuffle_pd(y, y, 1));
    // (p's second element taken by a shuffle into a register of its own:
    // an unpack of p with itself would need a copy of p first.)
    const __m128d p1 = _mm_castsi128_pd(_mm_shuffle_epi32(_mm_castpd_si128(p), _MM_SHUFFLE(3, 2, 3, 2)));
    sh->area = _mm_cvtss_f32(_mm_cvtsd_ss(_mm_setzero_ps(), _mm_sub_sd(p, p1)));
#else
    sh->dxAC = A->windowCoord.x - C->windowCoord.x;
    sh->dxBC = B->windowCoord.x - C->windowCoord.x;
    sh->dyAC = A->windowCoord.y - C->windowCoord.y;
    sh->dyBC = B->windowCoord.y - C->windowCoord.y;
    sh->area = GLfloat(double(sh->dxAC) * sh->dyBC - double(sh->dxBC) * sh->dyAC);
#endif
    return sh->area;
}

// Window coordinates small enough for the fixed-point walk (false also for
// NaN and infinities).
inline bool drawable(const __glVertexRecord *v)
{
    return std::fabs(v->windowCoord.x) <= trifill::kMaxWindowCoord &&
           std::fabs(v->windowCoord.y) <= trifill::kMaxWindowCoord;
}

inline bool culled(const __glRenderContext *gc, bool front)
{
    if (!gc->state.enables.cullFace) {
        return false;
    }
    switch (gc->state.polygon.cull) {
    case GL_FRONT_AND_BACK: return true;
    case GL_FRONT: return front;
    default: return !front;
    }
}

inline void initShade(__glRenderContext *gc, __glShade *sh, bool smooth)
{
    sh->a = sh->dadx = sh->dady = sh->aLeft = 0.0f;
    sh->smooth = smooth;
    sh->depthTest = gc->state.enables.depthTest;
    sh->textureOn = gc->texturingActive;
    sh->fogOn = gc->state.enables.fog;
}

inline void validate(__glRenderContext *gc, __glVertexRecord *v, GLuint needs)
{
    if (needs & ~v->validMask) {
        v->validate(gc, v, needs);
    }
}

// Brings the provoking vertex's colour of the chosen face up to date and
// makes it its raster colour.
inline void flatColor(__glRenderContext *gc, __glVertexRecord *pv, bool back)
{
    GLuint bit = back ? __GL_VX_BACK_COLOR : __GL_VX_FRONT_COLOR;
    if (!(pv->validMask & bit)) {
        GLuint eyeBits = gc->vertex.vertexNeeds & (__GL_VX_NORMAL | __GL_VX_EYE | __GL_VX_FOG_EYE);
        pv->validate(gc, pv, bit | eyeBits);
    }
    pv->color = back ? &pv->backColor : &pv->frontColor;
}

// The vertices' colours back to the front ones after a triangle.
template <bool Smooth>
inline void restoreColours(__glVertexRecord *P, __glVertexRecord *Q, __glVertexRecord *R, __glVertexRecord *pv,
                           bool back)
{
    if (Smooth) {
        if (back) {
            P->color = &P->frontColor;
            Q->color = &Q->frontColor;
            R->color = &R->frontColor;
        }
    } else {
        pv->color = &pv->frontColor;
    }
}

// What a triangle's drawing reads of the state besides its vertices, read
// afresh for each triangle.
struct LiveState {
    __glRenderContext *gc;
    bool front(bool screenCCW) const { return gc->state.polygon.frontFaceDirection == GL_CCW ? screenCCW : !screenCCW; }
    bool culled(bool front) const { return rendertri::culled(gc, front); }
    bool backColours(bool front) const
    {
        return !front && gc->state.enables.lighting && gc->state.light.model.twoSided;
    }
    GLuint needs() const { return gc->vertex.vertexNeeds; }
    __glFillTriangleProc fill(bool front) const { return front ? gc->procs.fillFrontProc : gc->procs.fillBackProc; }
    __glFillTriangleProc kept(bool, __glFillTriangleProc fill) const { return trifill::keptSmoothFill(gc, fill); }
    __glFillTriangleProc lazy(__glFillTriangleProc kept) const { return trifill::lazyKeptFill(kept); }
    void validate(__glVertexRecord *v, GLuint needs) const { rendertri::validate(gc, v, needs); }
};

// The same, read once for a run of triangles inside which nothing can
// change it (a list replay's vertex run): the facing, culling, colours,
// needs and fill procs, and the primitive's fused fills once its first
// triangle has chosen them.
struct RunState {
    __glRenderContext *gc;
    bool ccwFront, cullFront, cullBack, twoSided;
    GLuint vertexNeeds;
    __glFillTriangleProc fills[2];            // back, front
    mutable __glFillTriangleProc kepts[2];    // what kept() found for them
    mutable __glFillTriangleProc keptFrom[2]; // the primitive's kept fill it was found from
    mutable __glFillTriangleProc lazyOf, lazyFill;

    explicit RunState(__glRenderContext *c) : gc(c)
    {
        const __glContextState &s = c->state;
        ccwFront = s.polygon.frontFaceDirection == GL_CCW;
        cullFront = rendertri::culled(c, true);
        cullBack = rendertri::culled(c, false);
        twoSided = s.enables.lighting && s.light.model.twoSided;
        vertexNeeds = c->vertex.vertexNeeds;
        fills[0] = c->procs.fillBackProc;
        fills[1] = c->procs.fillFrontProc;
        kepts[0] = kepts[1] = keptFrom[0] = keptFrom[1] = nullptr;
        lazyOf = lazyFill = nullptr;
    }
    bool front(bool screenCCW) const { return ccwFront ? screenCCW : !screenCCW; }
    bool culled(bool front) const { return front ? cullFront : cullBack; }
    bool backColours(bool front) const { return !front && twoSided; }
    GLuint needs() const { return vertexNeeds; }
    __glFillTriangleProc fill(bool front) const { return fills[front]; }
    // Found again whenever the primitive's kept fill is not the one it was
    // found from (before its first triangle has chosen one, say).
    __glFillTriangleProc kept(bool front, __glFillTriangleProc fill) const
    {
        const auto &k = gc->keptRows;
        if (!kepts[front] || !k.asked || k.fill != keptFrom[front]) {
            kepts[front] = trifill::keptSmoothFill(gc, fill);
            keptFrom[front] = k.asked ? k.fill : nullptr;
        }
        return kepts[front];
    }
    __glFillTriangleProc lazy(__glFillTriangleProc kept) const
    {
        if (kept != lazyOf) {
            lazyOf = kept;
            lazyFill = trifill::lazyKeptFill(kept);
        }
        return lazyFill;
    }
    // Brings a vertex up to date (a run may do it its own way: a derived
    // state's validate stands in for this one).
    void validate(__glVertexRecord *v, GLuint needs) const { rendertri::validate(gc, v, needs); }
};

// Draws the triangle a, b, c; Checked: its window coordinates may be NaN
// or beyond the set-up's range (else the caller knows they are not).
template <bool Smooth, class State, bool Checked = true>
[[gnu::always_inline]] inline void renderTriangle(__glRenderContext *gc, const State &st, __glVertexRecord *a,
                                                  __glVertexRecord *b, __glVertexRecord *c)
{
    __glVertexRecord *P, *Q, *R;
    bool odd = sortByY(a, b, c, &P, &Q, &R);
    __glShade sh;
    GLfloat area = setArea(&sh, P, Q, R);
    if (area == 0.0f || (Checked && (area != area || !drawable(P) || !drawable(Q) || !drawable(R)))) {
        return;
    }
    bool ccw = area > 0.0f;
    bool screenCCW = ccw != odd;
    bool front = st.front(screenCCW);
    if (st.culled(front)) {
        return;
    }
    bool back = st.backColours(front);
    GLuint needs = st.needs();
    __glVertexRecord *pv = nullptr;
    if (Smooth) {
        needs |= back ? __GL_VX_BACK_COLOR : __GL_VX_FRONT_COLOR;
        if (back) {
            P->color = &P->backColor;
            Q->color = &Q->backColor;
            R->color = &R->backColor;
        }
    } else {
        pv = gc->vertex.provokingVertex ? gc->vertex.provokingVertex : a;
        flatColor(gc, pv, back);
    }
    sh.longEdgeLeft = ccw;
    __glFillTriangleProc fill = st.fill(front);
    // The primitive's fused fill, where the fill proc would hand the
    // triangle to it, needs no more of the shade record.  It brings the
    // vertices of a back face up to date itself, once a pixel passes the
    // depth test: back faces are mostly hidden behind front faces drawn
    // before them, and then cost no lighting.
    __glFillTriangleProc kept = Smooth ? st.kept(front, fill) : nullptr;
    if (kept && !front) {
        if (__glFillTriangleProc lazy = st.lazy(kept)) {
            lazy(gc, P, Q, R, &sh);
            restoreColours<Smooth>(P, Q, R, pv, back);
            return;
        }
    }
    st.validate(P, needs);
    st.validate(Q, needs);
    st.validate(R, needs);
    if (kept) {
        kept(gc, P, Q, R, &sh);
    } else if (fill) {
        initShade(gc, &sh, Smooth);
        fill(gc, P, Q, R, &sh);
    }

    restoreColours<Smooth>(P, Q, R, pv, back);
}

} // namespace rendertri

#endif
