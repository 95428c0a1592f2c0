// Triangle set-up: the render-triangle procs decide the facing, cull, choose
// front or back colours, bring the vertices up to date and fill the triangle
// (or draw its vertices or edges in the point and line polygon modes).  The
// fills themselves are in polydraw.cpp, triflat.cpp, trirgb.cpp, trirgbz.cpp
// and keptfill.cpp.
#include <cmath>

#include "rendertri.h"

using namespace rendertri;

extern "C" {

void __glRenderFlatTriangle(__glRenderContext *gc, __glVertexRecord *a, __glVertexRecord *b, __glVertexRecord *c)
{
    renderTriangle<false>(gc, LiveState{gc}, a, b, c);
}

void __glRenderSmoothTriangle(__glRenderContext *gc, __glVertexRecord *a, __glVertexRecord *b, __glVertexRecord *c)
{
    renderTriangle<true>(gc, LiveState{gc}, a, b, c);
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
