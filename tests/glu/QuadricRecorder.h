// Records the GL calls that quadrics make: a current memory context whose
// dispatch table sends glBegin, glEnd, glNormal3f, glTexCoord2f and
// glVertex3f to a recorder instead of the pipeline.
#ifndef GLIMMORA_TESTS_GLU_QUADRICRECORDER_H
#define GLIMMORA_TESTS_GLU_QUADRICRECORDER_H

#include <GL/glu.h>

#include <array>
#include <vector>

#include "../gl/RasterTestContext.h"

namespace quadric_test {

using Vec3 = std::array<float, 3>;

struct Vertex {
    Vec3 pos;
    Vec3 normal;    // the normal current when the vertex was given
    bool hasNormal; // a normal was given in this shape before the vertex
    std::array<float, 2> tex;
    bool hasTex;
};

struct Primitive {
    GLenum mode;
    std::vector<Vertex> vertices;
    int normals = 0; // glNormal3f calls inside the primitive
};

struct Record {
    std::vector<Primitive> prims;
    int normalsOutside = 0; // glNormal3f calls outside glBegin/glEnd
    int texOutside = 0;
    Vec3 normal{0, 0, 1};
    bool hasNormal = false;
    std::array<float, 2> tex{0, 0};
    bool hasTex = false;
    bool open = false;
    int misplaced = 0; // vertices outside a primitive, nested begins, ends without begin
};

inline Record rec;

inline void begin(GLenum mode)
{
    rec.misplaced += rec.open;
    rec.open = true;
    rec.prims.push_back({mode, {}, 0});
}
inline void end()
{
    rec.misplaced += !rec.open;
    rec.open = false;
}
inline void normal3f(GLfloat x, GLfloat y, GLfloat z)
{
    rec.normal = {x, y, z};
    rec.hasNormal = true;
    if (rec.open) {
        rec.prims.back().normals++;
    } else {
        rec.normalsOutside++;
    }
}
inline void texCoord2f(GLfloat s, GLfloat t)
{
    rec.tex = {s, t};
    rec.hasTex = true;
    rec.texOutside += !rec.open;
}
inline void vertex3f(GLfloat x, GLfloat y, GLfloat z)
{
    if (!rec.open) {
        rec.misplaced++;
        return;
    }
    rec.prims.back().vertices.push_back({{x, y, z}, rec.normal, rec.hasNormal, rec.tex, rec.hasTex});
}

inline __glCommandTable table;

// A fixture base: a current context that records; reset() before each shape.
struct Recording {
    __glRenderContext *gc = nullptr;
    void start()
    {
        gc = raster_test::makeCurrentContext();
        table = *gc->dispatch;
        table.Begin = begin;
        table.End = end;
        table.Normal3f = normal3f;
        table.TexCoord2f = texCoord2f;
        table.Vertex3f = vertex3f;
        gc->dispatch = &table;
        reset();
    }
    void stop()
    {
        gc->dispatch = &__glImmedTable;
        raster_test::releaseCurrentContext();
    }
    static void reset() { rec = Record{}; }
};

inline int triangleCount()
{
    int n = 0;
    for (const Primitive &p : rec.prims) {
        int v = int(p.vertices.size());
        switch (p.mode) {
        case GL_TRIANGLE_FAN:
        case GL_TRIANGLE_STRIP: n += v >= 3 ? v - 2 : 0; break;
        case GL_QUAD_STRIP: n += v >= 4 ? 2 * (v / 2 - 1) : 0; break;
        case GL_TRIANGLES: n += v / 3; break;
        default: break;
        }
    }
    return n;
}

} // namespace quadric_test

#endif
