/*
 * Forwards each evaluated curve point straight to the matching GL call; the coordinate count given
 * to the base constructor equals the number of floats that call reads.
 */
#include "_SoNurbsVertexCurveMaps.h"

#include <GL/gl.h>

#include "_SoNurbsTessellator.h"

_SoNurbsVertex3CurveMap::_SoNurbsVertex3CurveMap() : _SoNurbsCurveMap(_SoNurbsTessellator::N_V3D, 0, 3) {}

void _SoNurbsVertex3CurveMap::point(float *p) { glVertex3fv(p); }

_SoNurbsVertex4CurveMap::_SoNurbsVertex4CurveMap() : _SoNurbsCurveMap(_SoNurbsTessellator::N_V3DR, 1, 4) {}

// The point is sent undivided, and GL divides by its fourth coordinate.
void _SoNurbsVertex4CurveMap::point(float *p) { glVertex4fv(p); }

_SoNurbsColor4CurveMap::_SoNurbsColor4CurveMap() : _SoNurbsCurveMap(_SoNurbsTessellator::N_C4D, 0, 4) {}

void _SoNurbsColor4CurveMap::point(float *p) { glColor4fv(p); }

_SoNurbsTexture2CurveMap::_SoNurbsTexture2CurveMap() : _SoNurbsCurveMap(_SoNurbsTessellator::N_T2D, 0, 2) {}

void _SoNurbsTexture2CurveMap::point(float *p) { glTexCoord2fv(p); }
