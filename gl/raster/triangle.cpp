// Triangle set-up: the render-triangle procs decide the facing, cull, choose
// front or back colours, bring the vertices up to date and fill the triangle
// (or draw its vertices or edges in the point and line polygon modes).  The
// fills themselves are in polydraw.cpp, triflat.cpp, trirgb.cpp, trirgbz.cpp.
#include <cmath>

#include "trifill.h"

namespace {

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
inline GLfloat setArea(__glShade *sh, const __glVertexRecord *A, const __glVertexRecord *B,
                       const __glVertexRecord *C)
{
    sh->dxAC = A->windowCoord.x - C->windowCoord.x;
    sh->dxBC = B->windowCoord.x - C->windowCoord.x;
    sh->dyAC = A->windowCoord.y - C->windowCoord.y;
    sh->dyBC = B->windowCoord.y - C->windowCoord.y;
    sh->area = GLfloat(double(sh->dxAC) * sh->dyBC - double(sh->dxBC) * sh->dyAC);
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

template <bool Smooth>
void renderTriangle(__glRenderContext *gc, __glVertexRecord *a, __glVertexRecord *b, __glVertexRecord *c)
{
    __glVertexRecord *P, *Q, *R;
    bool odd = sortByY(a, b, c, &P, &Q, &R);
    __glShade sh;
    GLfloat area = setArea(&sh, P, Q, R);
    if (area == 0.0f || area != area || !drawable(P) || !drawable(Q) || !drawable(R)) {
        return;
    }
    bool ccw = area > 0.0f;
    bool screenCCW = ccw != odd;
    bool front = gc->state.polygon.frontFaceDirection == GL_CCW ? screenCCW : !screenCCW;
    if (culled(gc, front)) {
        return;
    }
    bool back = !front && gc->state.enables.lighting && gc->state.light.model.twoSided;
    GLuint needs = gc->vertex.vertexNeeds;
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
    __glFillTriangleProc fill = front ? gc->procs.fillFrontProc : gc->procs.fillBackProc;
    // The primitive's fused fill, where the fill proc would hand the
    // triangle to it, needs no more of the shade record.  It brings the
    // vertices of a back face up to date itself, once a pixel passes the
    // depth test: back faces are mostly hidden behind front faces drawn
    // before them, and then cost no lighting.
    __glFillTriangleProc kept = Smooth ? trifill::keptSmoothFill(gc, fill) : nullptr;
    if (kept && !front) {
        if (__glFillTriangleProc lazy = trifill::lazyKeptFill(kept)) {
            lazy(gc, P, Q, R, &sh);
            restoreColours<Smooth>(P, Q, R, pv, back);
            return;
        }
    }
    validate(gc, P, needs);
    validate(gc, Q, needs);
    validate(gc, R, needs);
    if (kept) {
        kept(gc, P, Q, R, &sh);
    } else if (fill) {
        initShade(gc, &sh, Smooth);
        fill(gc, P, Q, R, &sh);
    }

    restoreColours<Smooth>(P, Q, R, pv, back);
}

} // namespace

extern "C" {

void __glRenderFlatTriangle(__glRenderContext *gc, __glVertexRecord *a, __glVertexRecord *b, __glVertexRecord *c)
{
    renderTriangle<false>(gc, a, b, c);
}

void __glRenderSmoothTriangle(__glRenderContext *gc, __glVertexRecord *a, __glVertexRecord *b,
                              __glVertexRecord *c)
{
    renderTriangle<true>(gc, a, b, c);
}

// Any polygon mode, front and back alike or not.
void __glRenderMixedTriangle(__glRenderContext *gc, __glVertexRecord *a, __glVertexRecord *b, __glVertexRecord *c)
{
    __glShade sh;
    GLfloat area = setArea(&sh, a, b, c);
    bool front = gc->state.polygon.frontFaceDirection == GL_CCW ? area > 0.0f : !(area > 0.0f);
    if (culled(gc, front)) {
        return;
    }
    bool back = !front && gc->state.enables.lighting && gc->state.light.model.twoSided;
    bool smooth = gc->state.light.shadeModel != GL_FLAT;
    GLuint needs = gc->vertex.vertexNeeds;
    __glVertexRecord *pv = nullptr;
    if (smooth) {
        needs |= back ? __GL_VX_BACK_COLOR : __GL_VX_FRONT_COLOR;
        if (back) {
            a->color = &a->backColor;
            b->color = &b->backColor;
            c->color = &c->backColor;
        }
    } else {
        // Points and lines of this triangle take the flat colour too.
        pv = gc->vertex.provokingVertex ? gc->vertex.provokingVertex : a;
        flatColor(gc, pv, back);
        a->color = b->color = c->color = pv->color;
    }
    validate(gc, a, needs);
    validate(gc, b, needs);
    validate(gc, c, needs);

    switch (front ? gc->state.polygon.frontMode : gc->state.polygon.backMode) {
    case GL_POINT:
        if (a->edgeFlag) {
            gc->procs.renderPoint(gc, a);
        }
        if (b->edgeFlag) {
            gc->procs.renderPoint(gc, b);
        }
        if (c->edgeFlag) {
            gc->procs.renderPoint(gc, c);
        }
        break;
    case GL_LINE:
        if (a->edgeFlag) {
            gc->procs.renderLineProc(gc, a, b);
        }
        if (b->edgeFlag) {
            gc->procs.renderLineProc(gc, b, c);
        }
        if (c->edgeFlag) {
            gc->procs.renderLineProc(gc, c, a);
        }
        break;
    default: {
        if (area == 0.0f || area != area || !drawable(a) || !drawable(b) || !drawable(c)) {
            break;
        }
        __glVertexRecord *P, *Q, *R;
        sortByY(a, b, c, &P, &Q, &R);
        GLfloat sorted = setArea(&sh, P, Q, R);
        if (sorted == 0.0f || sorted != sorted) {
            break;
        }
        sh.longEdgeLeft = sorted > 0.0f;
        initShade(gc, &sh, smooth);
        __glFillTriangleProc fill = front ? gc->procs.fillFrontProc : gc->procs.fillBackProc;
        if (fill) {
            fill(gc, P, Q, R, &sh);
        }
        break;
    }
    }

    a->color = &a->frontColor;
    b->color = &b->frontColor;
    c->color = &c->frontColor;
    if (pv) {
        pv->color = &pv->frontColor;
    }
}

} // extern "C"
