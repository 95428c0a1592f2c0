/*
 * Passes surface and curve output on to two evaluators, one for each kind. Surfaces run from
 * bgnsurf() through the maps and grid to meshes and endsurf(); curves follow the same pattern from
 * bgncurv() to endcurv(). The two outline flags set in bgnsurf() decide whether grid meshes and
 * triangle meshes are filled or drawn as lines. For outlined triangles the class keeps the last
 * two mesh vertices itself and emits each triangle as a closed line.
 */
#include "Backend.h"

namespace krvnurbs {

void Backend::bgnsurf(long wireTriangles, long wireQuads, long id)
{
    outlineTriangles = wireTriangles;
    outlineQuads = wireQuads;
    surfaceEvaluator.bgnmap2f(id);
}

void Backend::patch(REAL ulo, REAL uhi, REAL vlo, REAL vhi)
{
    surfaceEvaluator.domain2f(ulo, uhi, vlo, vhi);
}

void Backend::surfbbox(long type, REAL *from, REAL *to)
{
    surfaceEvaluator.range2f(type, from, to);
}

void Backend::surfpts(long type, REAL *pts, long ustride, long vstride, int uorder, int vorder, REAL ulo, REAL uhi,
                      REAL vlo, REAL vhi)
{
    surfaceEvaluator.map2f(type, ulo, uhi, ustride, uorder, vlo, vhi, vstride, vorder, pts);
    // The map is defined first and then switched on for its type.
    surfaceEvaluator.enable(type);
}

void Backend::surfgrid(REAL u0, REAL u1, long nu, REAL v0, REAL v1, long nv)
{
    surfaceEvaluator.mapgrid2f(nu, u0, u1, nv, v0, v1);
}

void Backend::surfmesh(long u, long v, long n, long m)
{
    if (!outlineQuads) {
        // The evaluator takes first and last grid indices, whereas n and m are numbers of cells.
        surfaceEvaluator.mapmesh2f(MESH_FILL, u, u + n, v, v + m);
        return;
    }
    if (m <= 0) {
        return;
    }
    long parity = u & 1;
    // The first pass has both rows equal to v and so draws along that row; later passes span one
    // cell row each. For v = 4 and m = 2 the row pairs are (4,4), (4,5) and (5,6).
    for (long lower = v, upper = v; upper <= v + m; lower = upper, upper++) {
        surfaceEvaluator.bgnline();
        for (long c = u; c <= u + n; c++) {
            // Swapping the order at each column makes one continuous line: down one column,
            // across, up the next. From an even u it runs (u, upper), (u, lower), (u+1, lower),
            // (u+1, upper).
            if (parity) {
                surfaceEvaluator.evalpoint2i(c, lower);
                surfaceEvaluator.evalpoint2i(c, upper);
            } else {
                surfaceEvaluator.evalpoint2i(c, upper);
                surfaceEvaluator.evalpoint2i(c, lower);
            }
            parity = 1 - parity;
        }
        surfaceEvaluator.endline();
    }
}

void Backend::endsurf()
{
    surfaceEvaluator.endmap2f();
}

void Backend::bgntmesh(const char *)
{
    if (outlineTriangles) {
        meshIndex = 0;
        meshVertexCount = 0;
    } else {
        surfaceEvaluator.bgntmesh(0);
    }
}

// The grid vertex takes precedence; when g is null, t must be set.
void Backend::tmeshvert(GridTrimVertex *v)
{
    if (v->g) {
        tmeshvert(v->g);
    } else {
        tmeshvert(v->t);
    }
}

void Backend::savedVertex(int k)
{
    const REAL *m = meshVertices[k];
    // Slot 2 tells the two kinds apart: 0 means parameter values with the curve id in slot 3,
    // anything else means grid indices, for which slot 3 is not read.
    if (m[2] == 0.0f) {
        surfaceEvaluator.evalcoord2f(static_cast<long>(m[3]), m[0], m[1]);
    } else {
        surfaceEvaluator.evalpoint2i(static_cast<long>(m[0]), static_cast<long>(m[1]));
    }
}

void Backend::tmeshvert(TrimVertex *t)
{
    meshVertexCount++;
    if (!outlineTriangles) {
        surfaceEvaluator.evalcoord2f(t->curveId, t->param[0], t->param[1]);
        return;
    }
    // From the third vertex on, each one closes a triangle with the two saved before it. It then
    // overwrites the slot at meshIndex, normally the older one: after A, B, C the slots hold C and
    // B, so D draws C, B, D.
    if (meshVertexCount >= 3) {
        surfaceEvaluator.bgnclosedline();
        savedVertex(0);
        savedVertex(1);
        surfaceEvaluator.evalcoord2f(t->curveId, t->param[0], t->param[1]);
        surfaceEvaluator.endclosedline();
    }
    REAL *m = meshVertices[meshIndex];
    m[0] = t->param[0];
    m[1] = t->param[1];
    m[2] = 0.0f;
    m[3] = static_cast<REAL>(t->curveId);
    meshIndex = (meshIndex + 1) % 2;
}

void Backend::tmeshvert(GridVertex *g)
{
    meshVertexCount++;
    if (!outlineTriangles) {
        surfaceEvaluator.evalpoint2i(g->gparam[0], g->gparam[1]);
        return;
    }
    if (meshVertexCount >= 3) {
        surfaceEvaluator.bgnclosedline();
        savedVertex(0);
        savedVertex(1);
        surfaceEvaluator.evalpoint2i(g->gparam[0], g->gparam[1]);
        surfaceEvaluator.endclosedline();
    }
    REAL *m = meshVertices[meshIndex];
    m[0] = static_cast<REAL>(g->gparam[0]);
    m[1] = static_cast<REAL>(g->gparam[1]);
    m[2] = 1.0f;
    meshIndex = (meshIndex + 1) % 2;
}

// Makes the next vertex replace the newer saved one instead of the older. After A, B and a swap, C
// still draws A, B, C but then replaces B, so D draws A, C, D.
void Backend::swaptmesh()
{
    if (outlineTriangles) {
        meshIndex = 1 - meshIndex;
    } else {
        surfaceEvaluator.swaptmesh();
    }
}

void Backend::endtmesh()
{
    if (!outlineTriangles) {
        surfaceEvaluator.endtmesh();
    }
}

void Backend::bgnoutline()
{
    surfaceEvaluator.bgnline();
}

void Backend::linevert(TrimVertex *v)
{
    surfaceEvaluator.evalcoord2f(v->curveId, v->param[0], v->param[1]);
}

void Backend::linevert(GridVertex *g)
{
    surfaceEvaluator.evalpoint2i(g->gparam[0], g->gparam[1]);
}

void Backend::endoutline()
{
    surfaceEvaluator.endline();
}

// Forms a complete mesh of its own, so it must not be called while another mesh is open: in
// outline mode it would overwrite the saved vertices.
void Backend::triangle(TrimVertex *a, TrimVertex *b, TrimVertex *c)
{
    if (outlineTriangles) {
        meshIndex = 0;
        meshVertexCount = 0;
    } else {
        surfaceEvaluator.bgntmesh(0);
    }
    tmeshvert(a);
    tmeshvert(b);
    tmeshvert(c);
    if (!outlineTriangles) {
        surfaceEvaluator.endtmesh();
    }
}

void Backend::bgncurv()
{
    // Curves carry no id of their own here; 0 is passed, as in curvpt().
    curveEvaluator.bgnmap1f(0);
}

void Backend::segment(REAL ulo, REAL uhi)
{
    curveEvaluator.domain1f(ulo, uhi);
}

void Backend::curvpts(long type, REAL *pts, long stride, int order, REAL ulo, REAL uhi)
{
    curveEvaluator.map1f(type, ulo, uhi, stride, order, pts);
    curveEvaluator.enable(type);
}

void Backend::curvgrid(REAL u0, REAL u1, long n)
{
    curveEvaluator.mapgrid1f(n, u0, u1);
}

void Backend::curvmesh(long from, long n)
{
    // As with surfaces, the count n is turned into a last index.
    curveEvaluator.mapmesh1f(MESH_FILL, from, from + n);
}

void Backend::curvpt(REAL u)
{
    curveEvaluator.evalcoord1f(0, u);
}

void Backend::bgnline()
{
    curveEvaluator.bgnline();
}

void Backend::endline()
{
    curveEvaluator.endline();
}

void Backend::endcurv()
{
    curveEvaluator.endmap1f();
}

} // namespace krvnurbs
