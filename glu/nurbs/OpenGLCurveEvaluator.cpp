/*
 * Forwards curve output to the GL 1D evaluator, where the maps and enables set after bgnmap1f must
 * be in place before evalcoord1f, and the grid as well before mapmesh1f, draws from them.
 */
#include "OpenGLCurveEvaluator.h"

#include <GL/gl.h>

#include "nurbsconsts.h"

namespace krvnurbs {

void OpenGLCurveEvaluator::enable(long type)
{
    glEnable(static_cast<GLenum>(type));
}

void OpenGLCurveEvaluator::disable(long type)
{
    glDisable(static_cast<GLenum>(type));
}

void OpenGLCurveEvaluator::bgnmap1f(long)
{
    // Saves the evaluator enables and grid, so that endmap1f gives the caller's settings back.
    glPushAttrib(GL_EVAL_BIT);
}

void OpenGLCurveEvaluator::map1f(long type, float ulo, float uhi, long stride, long order, float *pts)
{
    glMap1f(static_cast<GLenum>(type), ulo, uhi, static_cast<GLint>(stride), static_cast<GLint>(order), pts);
}

void OpenGLCurveEvaluator::mapgrid1f(long n, float u0, float u1)
{
    glMapGrid1f(static_cast<GLint>(n), u0, u1);
}

void OpenGLCurveEvaluator::mapmesh1f(long style, long from, long to)
{
    // A style other than MESH_POINT is drawn as lines.
    glEvalMesh1(style == MESH_POINT ? GL_POINT : GL_LINE, static_cast<GLint>(from), static_cast<GLint>(to));
}

void OpenGLCurveEvaluator::evalcoord1f(long, float u)
{
    glEvalCoord1f(u);
}

void OpenGLCurveEvaluator::endmap1f()
{
    glPopAttrib();
}

void OpenGLCurveEvaluator::bgnline()
{
    glBegin(GL_LINE_STRIP);
}

void OpenGLCurveEvaluator::endline()
{
    glEnd();
}

} // namespace krvnurbs
