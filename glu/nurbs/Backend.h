// The engine's only output: forwards maps, grids, meshes and outlines to a
// surface evaluator and a curve evaluator, and draws the outline modes.
#ifndef KRVGL_NURBS_BACKEND_H
#define KRVGL_NURBS_BACKEND_H

#include "BasicCurveEvaluator.h"
#include "BasicSurfaceEvaluator.h"
#include "GridTrimVertex.h"

namespace krvnurbs {

// Turns the tessellator's drawing requests into calls on a surface and a curve evaluator. Work
// comes in bracketed runs: a bgn call opens a surface, mesh, outline, curve or line, and the
// matching end call closes it. Mesh vertices arrive one at a time between bgntmesh and endtmesh,
// and the mesh and outline fields are the state that such separate calls share.
class Backend {
public:
    // Binds references without taking ownership, so both evaluators must outlive this object.
    Backend(BasicCurveEvaluator &c, BasicSurfaceEvaluator &s) : curveEvaluator(c), surfaceEvaluator(s) {}

    void bgnsurf(long wireTriangles, long wireQuads, long id);
    void patch(REAL ulo, REAL uhi, REAL vlo, REAL vhi);
    void surfbbox(long type, REAL *from, REAL *to);
    void surfpts(long type, REAL *pts, long ustride, long vstride, int uorder, int vorder, REAL ulo, REAL uhi, REAL vlo,
                 REAL vhi);
    void surfgrid(REAL u0, REAL u1, long nu, REAL v0, REAL v1, long nv);
    void surfmesh(long u, long v, long n, long m);
    void endsurf();

    // The coves in CoveAndTiler open a strip here, mix tmeshvert with swaptmesh, and close it with
    // endtmesh.
    void bgntmesh(const char *label);
    void tmeshvert(GridTrimVertex *v);
    void tmeshvert(TrimVertex *v);
    void tmeshvert(GridVertex *g);
    void swaptmesh();
    void endtmesh();

    void bgnoutline();
    void linevert(TrimVertex *v);
    void linevert(GridVertex *g);
    void endoutline();
    void triangle(TrimVertex *a, TrimVertex *b, TrimVertex *c);

    void bgncurv();
    void segment(REAL ulo, REAL uhi);
    void curvpts(long type, REAL *pts, long stride, int order, REAL ulo, REAL uhi);
    void curvgrid(REAL u0, REAL u1, long n);
    void curvmesh(long from, long n);
    void curvpt(REAL u);
    void bgnline();
    void endline();
    void endcurv();

private:
    void savedVertex(int k);

    BasicCurveEvaluator &curveEvaluator;
    BasicSurfaceEvaluator &surfaceEvaluator;
    long outlineTriangles = 0;
    long outlineQuads = 0;
    long meshVertexCount = 0;
    REAL meshVertices[2][4] = {};
    long meshIndex = 0;
};

} // namespace krvnurbs

#endif
