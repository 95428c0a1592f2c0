// The frames the triangle benchmarks draw, the same whichever buffer they
// are drawn into.
#pragma once

#include <GL/gl.h>

#include <cstddef>
#include <vector>

namespace glimmora_test {

// Two smooth triangles covering a width x height (or size x size) window,
// crossing in depth
// (the second is nearer at its far corner).
inline void drawCoveringTriangles(float width, float height)
{
    glBegin(GL_TRIANGLES);
    glColor3f(1, 0, 0);
    glVertex3f(0, 0, 0.25f);
    glColor3f(0, 1, 0);
    glVertex3f(width, 0, 0.0f);
    glColor3f(0, 0, 1);
    glVertex3f(0, height, 0.0f);
    glColor3f(0, 1, 0);
    glVertex3f(width, 0, 0.0f);
    glColor3f(1, 1, 1);
    glVertex3f(width, height, -0.25f);
    glColor3f(0, 0, 1);
    glVertex3f(0, height, 0.0f);
    glEnd();
}

inline void drawCoveringTriangles(float size)
{
    drawCoveringTriangles(size, size);
}

// Smooth triangles of 10 pixels (legs 4.5 and 4.5), one at each (x, y) of
// `xy`.
inline void drawSmallTriangles(const std::vector<float> &xy)
{
    glBegin(GL_TRIANGLES);
    for (size_t i = 0; i + 1 < xy.size(); i += 2) {
        const float x = xy[i], y = xy[i + 1];
        glColor3f(1, 0, 0);
        glVertex2f(x, y);
        glColor3f(0, 1, 0);
        glVertex2f(x + 4.5f, y);
        glColor3f(0, 0, 1);
        glVertex2f(x, y + 4.5f);
    }
    glEnd();
}

} // namespace glimmora_test
