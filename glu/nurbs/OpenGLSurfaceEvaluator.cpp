/*
 * Sends surface maps, grids and meshes to the GL 2D evaluator and builds triangle meshes out of
 * single vertices. Maps and grid are set between bgnmap2f and endmap2f, before a mesh or vertex
 * uses them. Both vertex calls end in meshVertex, which passes them straight on for lines and quad
 * strips but pairs them with two cached vertices inside a triangle mesh.
 */
#include "OpenGLSurfaceEvaluator.h"

#include <GL/gl.h>

#include "nurbsconsts.h"

namespace krvnurbs {

OpenGLSurfaceEvaluator::OpenGLSurfaceEvaluator()
{
    vertexCache[0] = new CachedVertex{0, 0.0f, 0.0f, 0, 0};
    vertexCache[1] = new CachedVertex{0, 0.0f, 0.0f, 0, 0};
}

OpenGLSurfaceEvaluator::~OpenGLSurfaceEvaluator()
{
    delete vertexCache[0];
    delete vertexCache[1];
}

void OpenGLSurfaceEvaluator::enable(long type)
{
    glEnable(static_cast<GLenum>(type));
}

void OpenGLSurfaceEvaluator::disable(long type)
{
    glDisable(static_cast<GLenum>(type));
}

void OpenGLSurfaceEvaluator::bgnmap2f(long)
{
    // Covers the evaluator enables and grid, which endmap2f restores; the polygon mode set by
    // polymode is not in this group and stays.
    glPushAttrib(GL_EVAL_BIT);
}

void OpenGLSurfaceEvaluator::map2f(long type, float ulo, float uhi, long ustride, long uorder, float vlo, float vhi,
                                   long vstride, long vorder, float *pts)
{
    glMap2f(static_cast<GLenum>(type), ulo, uhi, static_cast<GLint>(ustride), static_cast<GLint>(uorder), vlo, vhi,
            static_cast<GLint>(vstride), static_cast<GLint>(vorder), pts);
}

void OpenGLSurfaceEvaluator::mapgrid2f(long nu, float u0, float u1, long nv, float v0, float v1)
{
    glMapGrid2d(static_cast<GLint>(nu), u0, u1, static_cast<GLint>(nv), v0, v1);
}

static GLenum glMode(long style)
{
    return style == MESH_LINE ? GL_LINE : (style == MESH_POINT ? GL_POINT : GL_FILL);
}

void OpenGLSurfaceEvaluator::mapmesh2f(long style, long umin, long umax, long vmin, long vmax)
{
    glEvalMesh2(glMode(style), static_cast<GLint>(umin), static_cast<GLint>(umax), static_cast<GLint>(vmin),
                static_cast<GLint>(vmax));
}

void OpenGLSurfaceEvaluator::emit(const CachedVertex &v)
{
    if (v.kind == 2) {
        // Grid points are resolved against the last mapgrid2f, also when they come from the cache.
        glEvalPoint2(static_cast<GLint>(v.i), static_cast<GLint>(v.j));
    } else {
        glEvalCoord2f(v.u, v.v);
    }
}

void OpenGLSurfaceEvaluator::meshVertex(const CachedVertex &v)
{
    if (!inTriangleMesh) {
        emit(v);
        return;
    }
    // The first two vertices only fill the cache. For A, B, C, D the triangles are A B C and then
    // C B D, as C has replaced A; the slot order keeps the winding the same.
    if (cachedCount == 2) {
        emit(*vertexCache[0]);
        emit(*vertexCache[1]);
        emit(v);
    } else {
        cachedCount++;
    }
    *vertexCache[nextSlot] = v;
    nextSlot = 1 - nextSlot;
}

void OpenGLSurfaceEvaluator::evalcoord2f(long, float u, float v)
{
    meshVertex(CachedVertex{1, u, v, 0, 0});
}

void OpenGLSurfaceEvaluator::evalpoint2i(long i, long j)
{
    meshVertex(CachedVertex{2, 0.0f, 0.0f, i, j});
}

void OpenGLSurfaceEvaluator::endmap2f()
{
    glPopAttrib();
}

void OpenGLSurfaceEvaluator::polymode(long style)
{
    glPolygonMode(GL_FRONT_AND_BACK, glMode(style));
}

void OpenGLSurfaceEvaluator::bgnline()
{
    glBegin(GL_LINE_STRIP);
}

void OpenGLSurfaceEvaluator::endline()
{
    glEnd();
}

void OpenGLSurfaceEvaluator::bgnclosedline()
{
    glBegin(GL_LINE_LOOP);
}

void OpenGLSurfaceEvaluator::endclosedline()
{
    glEnd();
}

void OpenGLSurfaceEvaluator::bgntmesh(long)
{
    inTriangleMesh = 1;
    nextSlot = 0;
    cachedCount = 0;
    glBegin(GL_TRIANGLES);
}

void OpenGLSurfaceEvaluator::swaptmesh()
{
    // Makes the next vertex replace the newer cached one, so the older one stays as a fan centre:
    // after A, B, C a swap keeps B for the following triangles.
    nextSlot = 1 - nextSlot;
}

void OpenGLSurfaceEvaluator::endtmesh()
{
    inTriangleMesh = 0;
    glEnd();
}

void OpenGLSurfaceEvaluator::bgnqstrip()
{
    glBegin(GL_QUAD_STRIP);
}

void OpenGLSurfaceEvaluator::endqstrip()
{
    glEnd();
}

} // namespace krvnurbs
