// Records what a polygon tessellator hands to its callbacks.  Vertices are
// given as points of the recorder's own store, so the vertex callback's
// data pointer leads back to the coordinates the caller gave.
#ifndef GLIMMORA_TESTS_GLU_TESSRECORDER_H
#define GLIMMORA_TESTS_GLU_TESSRECORDER_H

#include <GL/glu.h>

#include <array>
#include <deque>
#include <string>
#include <vector>

namespace tess_test {

using Point = std::array<double, 3>;

struct Event {
    enum Kind { BEGIN, VERTEX, END, ERROR, EDGE_FLAG } kind;
    GLenum value = 0; // primitive type, error code or edge flag
    const Point *point = nullptr;
};

struct Triangle {
    Point a, b, c;
    bool operator==(const Triangle &) const = default;
};

inline std::vector<Event> events;

inline void onBegin(GLenum type)
{
    events.push_back({Event::BEGIN, type, nullptr});
}
inline void onVertex(void *data)
{
    events.push_back({Event::VERTEX, 0, static_cast<const Point *>(data)});
}
inline void onEnd()
{
    events.push_back({Event::END, 0, nullptr});
}
inline void onError(GLenum code)
{
    events.push_back({Event::ERROR, code, nullptr});
}
inline void onEdgeFlag(GLboolean flag)
{
    events.push_back({Event::EDGE_FLAG, flag, nullptr});
}

struct Recorder {
    GLUtriangulatorObj *tobj = gluNewTess();
    std::deque<Point> store; // stable addresses

    explicit Recorder(bool edgeFlags = false)
    {
        events.clear();
        gluTessCallback(tobj, GLU_BEGIN, reinterpret_cast<void (*)()>(onBegin));
        gluTessCallback(tobj, GLU_VERTEX, reinterpret_cast<void (*)()>(onVertex));
        gluTessCallback(tobj, GLU_END, reinterpret_cast<void (*)()>(onEnd));
        gluTessCallback(tobj, GLU_ERROR, reinterpret_cast<void (*)()>(onError));
        if (edgeFlags) {
            gluTessCallback(tobj, GLU_EDGE_FLAG, reinterpret_cast<void (*)()>(onEdgeFlag));
        }
    }
    ~Recorder() { gluDeleteTess(tobj); }
    Recorder(const Recorder &) = delete;
    Recorder &operator=(const Recorder &) = delete;

    void vertex(double x, double y, double z = 0)
    {
        store.push_back({x, y, z});
        gluTessVertex(tobj, store.back().data(), &store.back());
    }
    void contour(const std::vector<std::array<double, 2>> &points)
    {
        for (const auto &p : points) {
            vertex(p[0], p[1]);
        }
    }
    // One polygon of the given contours.
    void polygon(const std::vector<std::vector<std::array<double, 2>>> &contours)
    {
        gluBeginPolygon(tobj);
        bool first = true;
        for (const auto &c : contours) {
            if (!first) {
                gluNextContour(tobj, GLU_UNKNOWN);
            }
            first = false;
            contour(c);
        }
        gluEndPolygon(tobj);
    }
};

// The triangles of the recorded primitives, in order.
inline std::vector<Triangle> triangles()
{
    std::vector<Triangle> out;
    GLenum mode = 0;
    std::vector<Point> prim;
    for (const Event &e : events) {
        if (e.kind == Event::BEGIN) {
            mode = e.value;
            prim.clear();
        } else if (e.kind == Event::VERTEX) {
            prim.push_back(*e.point);
            size_t n = prim.size();
            if (mode == GL_TRIANGLES && n % 3 == 0) {
                out.push_back({prim[n - 3], prim[n - 2], prim[n - 1]});
            } else if (mode == GL_TRIANGLE_FAN && n >= 3) {
                out.push_back({prim[0], prim[n - 2], prim[n - 1]});
            }
        }
    }
    return out;
}

inline int count(Event::Kind kind)
{
    int n = 0;
    for (const Event &e : events) {
        n += e.kind == kind;
    }
    return n;
}

inline std::vector<GLenum> errors()
{
    std::vector<GLenum> out;
    for (const Event &e : events) {
        if (e.kind == Event::ERROR) {
            out.push_back(e.value);
        }
    }
    return out;
}

// Every begin is followed by its end before the next begin or error, and
// vertices come only inside a primitive.
inline bool balanced()
{
    bool open = false;
    for (const Event &e : events) {
        switch (e.kind) {
        case Event::BEGIN:
            if (open) {
                return false;
            }
            open = true;
            break;
        case Event::END:
            if (!open) {
                return false;
            }
            open = false;
            break;
        case Event::VERTEX:
        case Event::ERROR:
            if (open == (e.kind == Event::ERROR)) {
                return false;
            }
            break;
        default: break;
        }
    }
    return !open;
}

// Twice the signed area of a triangle in the xy plane.
inline double area2(const Triangle &t)
{
    return (t.b[0] - t.a[0]) * (t.c[1] - t.a[1]) - (t.b[1] - t.a[1]) * (t.c[0] - t.a[0]);
}

} // namespace tess_test

#endif
