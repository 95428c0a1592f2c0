// Surface evaluator that turns the back end's output into GL evaluator
// commands; triangle meshes become separate triangles.
#ifndef KRVGL_NURBS_OPENGLSURFACEEVALUATOR_H
#define KRVGL_NURBS_OPENGLSURFACEEVALUATOR_H

#include "BasicSurfaceEvaluator.h"

namespace krvnurbs {

// Adds a small vertex cache to plain GL forwarding, so that triangle meshes can be sent as
// separate triangles. Between bgntmesh and endtmesh, meshVertex keeps two vertices as CachedVertex
// records and emits them again with each new one; outside a mesh a vertex is emitted at once. In a
// record, kind tells whether u and v or i and j count.
struct CachedVertex {
    int kind; // 0 empty, 1 coordinates, 2 grid point
    float u, v;
    long i, j;
};

class OpenGLSurfaceEvaluator : public BasicSurfaceEvaluator {
public:
    OpenGLSurfaceEvaluator();
    ~OpenGLSurfaceEvaluator() override;
    OpenGLSurfaceEvaluator(const OpenGLSurfaceEvaluator &) = delete;
    OpenGLSurfaceEvaluator &operator=(const OpenGLSurfaceEvaluator &) = delete;

    void range2f(long, float *, float *) override {}
    void domain2f(float, float, float, float) override {}
    void enable(long type) override;
    void disable(long type) override;
    void bgnmap2f(long) override;
    void map2f(long type, float ulo, float uhi, long ustride, long uorder, float vlo, float vhi, long vstride,
               long vorder, float *pts) override;
    void mapgrid2f(long nu, float u0, float u1, long nv, float v0, float v1) override;
    void mapmesh2f(long style, long umin, long umax, long vmin, long vmax) override;
    void evalcoord2f(long id, float u, float v) override;
    void evalpoint2i(long i, long j) override;
    void endmap2f() override;
    void polymode(long style) override;
    void bgnline() override;
    void endline() override;
    void bgnclosedline() override;
    void endclosedline() override;
    void bgntmesh(long) override;
    void swaptmesh() override;
    void endtmesh() override;
    void bgnqstrip() override;
    void endqstrip() override;

private:
    void meshVertex(const CachedVertex &v);
    static void emit(const CachedVertex &v);

    // Owned here and deleted in the destructor; a copied evaluator would delete the same pair
    // twice.
    CachedVertex *vertexCache[2];
    int inTriangleMesh = 0;
    // Slot that the next vertex overwrites, 0 or 1.
    int nextSlot = 0;
    // Stops at 2; from then on each vertex completes a triangle.
    int cachedCount = 0;
};

} // namespace krvnurbs

#endif
