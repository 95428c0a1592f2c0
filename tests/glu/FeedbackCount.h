// Counts what GL feeds back in GL_3D feedback mode: polygons (with the sum
// of their signed areas in window coordinates), lines and points.
#ifndef GLIMMORA_TESTS_GLU_FEEDBACKCOUNT_H
#define GLIMMORA_TESTS_GLU_FEEDBACKCOUNT_H

#include <GL/gl.h>

#include <functional>
#include <vector>

namespace feedback_test {

struct Counts {
    int polygons = 0, lines = 0, points = 0;
    double area2 = 0;   // twice the summed signed polygon area, window x/y
    bool valid = false; // the buffer parsed as GL_3D feedback
};

// Feeds back what draw() does and counts the primitives.
inline Counts feedback(const std::function<void()> &draw)
{
    std::vector<GLfloat> buffer(1 << 20);
    glFeedbackBuffer(GLsizei(buffer.size()), GL_3D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    GLint n = glRenderMode(GL_RENDER);
    Counts c;
    if (n < 0) {
        return c;
    }
    GLint i = 0;
    while (i < n) {
        GLenum token = GLenum(buffer[size_t(i++)]);
        switch (token) {
        case GL_POLYGON_TOKEN: {
            int vertices = int(buffer[size_t(i++)]);
            const GLfloat *v = &buffer[size_t(i)];
            for (int k = 0; k < vertices; k++) {
                const GLfloat *a = v + 3 * k, *b = v + 3 * ((k + 1) % vertices);
                c.area2 += double(a[0]) * b[1] - double(a[1]) * b[0];
            }
            i += 3 * vertices;
            c.polygons++;
            break;
        }
        case GL_LINE_TOKEN:
        case GL_LINE_RESET_TOKEN:
            i += 6;
            c.lines++;
            break;
        case GL_POINT_TOKEN:
            i += 3;
            c.points++;
            break;
        default: return c;
        }
    }
    c.valid = i == n;
    return c;
}

} // namespace feedback_test

#endif
