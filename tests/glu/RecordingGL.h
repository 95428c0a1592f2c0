// A GL context whose command table records the evaluator, attribute and
// begin/end commands the NURBS evaluators issue, made current while the
// object lives.
#ifndef GLIMMORA_TESTS_RECORDINGGL_H
#define GLIMMORA_TESTS_RECORDINGGL_H

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "glcommands.h"
#include "glcontext.h"

namespace recording_gl {

// Lets a test see which GL commands reach the driver without drawing. A live Context puts a table
// of stub commands in the current dispatch, and each stub turns its name and numbers into one
// string appended to the shared list calls, which tests compare in order. Building a Context
// empties the list; destroying one leaves the strings but makes the null context current again.
// Both the list and the current context are global, so two live Contexts would disturb each other.
inline std::vector<std::string> calls;

// Arguments travel as doubles, so fmt must use %g for each; unused trailing ones are ignored. %g
// keeps six significant digits: 65536 prints as 65536, but 1000000 would print as 1e+06.
inline void add(const char *fmt, double a = 0, double b = 0, double c = 0, double d = 0, double e = 0, double f = 0)
{
    char buf[160];
    std::snprintf(buf, sizeof buf, fmt, a, b, c, d, e, f);
    calls.emplace_back(buf);
}

inline void pushAttrib(GLbitfield m)
{
    add("PushAttrib(%g)", m);
}
inline void popAttrib()
{
    add("PopAttrib");
}
inline void begin(GLenum m)
{
    add("Begin(%g)", m);
}
inline void end()
{
    add("End");
}
inline void enable(GLenum c)
{
    add("Enable(%g)", c);
}
inline void disable(GLenum c)
{
    add("Disable(%g)", c);
}
inline void evalCoord2f(GLfloat u, GLfloat v)
{
    add("EvalCoord2f(%g,%g)", u, v);
}
inline void evalPoint2(GLint i, GLint j)
{
    add("EvalPoint2(%g,%g)", i, j);
}
inline void evalCoord1f(GLfloat u)
{
    add("EvalCoord1f(%g)", u);
}
inline void evalMesh1(GLenum m, GLint a, GLint b)
{
    add("EvalMesh1(%g,%g,%g)", m, a, b);
}
inline void evalMesh2(GLenum m, GLint a, GLint b, GLint c, GLint d)
{
    add("EvalMesh2(%g,%g,%g,%g,%g)", m, a, b, c, d);
}
inline void mapGrid1f(GLint n, GLfloat a, GLfloat b)
{
    add("MapGrid1f(%g,%g,%g)", n, a, b);
}
inline void mapGrid2d(GLint n, GLdouble a, GLdouble b, GLint m, GLdouble c, GLdouble d)
{
    add("MapGrid2d(%g,%g,%g,%g,%g,%g)", n, a, b, m, c, d);
}
inline void map1f(GLenum t, GLfloat a, GLfloat b, GLint s, GLint o, const GLfloat *)
{
    add("Map1f(%g,%g,%g,%g,%g)", t, a, b, s, o);
}
// Nine numbers are more than add takes, so the string is built here, with %u and %d matching the
// real argument types.
inline void map2f(GLenum t, GLfloat a, GLfloat b, GLint s, GLint o, GLfloat c, GLfloat d, GLint s2, GLint o2,
                  const GLfloat *)
{
    char buf[160];
    std::snprintf(buf, sizeof buf, "Map2f(%u,%g,%g,%d,%d,%g,%g,%d,%d)", t, a, b, s, o, c, d, s2, o2);
    calls.emplace_back(buf);
}
inline void polygonMode(GLenum f, GLenum m)
{
    add("PolygonMode(%g,%g)", f, m);
}

struct Context {
    __glRenderContext *gc;
    __glCommandTable table;

    Context()
    {
        // Zeroed memory from calloc runs no constructor, and must go back through std::free.
        gc = static_cast<__glRenderContext *>(std::calloc(1, sizeof(__glRenderContext)));
        // Commands not replaced below keep the null context's entries.
        table = __glNullContextTable;
        table.PushAttrib = pushAttrib;
        table.PopAttrib = popAttrib;
        table.Begin = begin;
        table.End = end;
        table.Enable = enable;
        table.Disable = disable;
        table.EvalCoord2f = evalCoord2f;
        table.EvalPoint2 = evalPoint2;
        table.EvalCoord1f = evalCoord1f;
        table.EvalMesh1 = evalMesh1;
        table.EvalMesh2 = evalMesh2;
        table.MapGrid1f = mapGrid1f;
        table.MapGrid2d = mapGrid2d;
        table.Map1f = map1f;
        table.Map2f = map2f;
        table.PolygonMode = polygonMode;
        gc->dispatch = &table;
        __gl.context = gc;
        calls.clear();
    }
    ~Context()
    {
        // Detach before freeing, so the current context does not point at released memory.
        __gl.context = &__glNullContext;
        __glFreeEvaluatorState(gc);
        std::free(gc);
    }
    // A copy would share gc, free it twice and leave its dispatch pointing at the other object's
    // table.
    Context(const Context &) = delete;
    Context &operator=(const Context &) = delete;
};

} // namespace recording_gl

#endif
