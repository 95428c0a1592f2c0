// What the NURBS curve and surface nodes share: control points gathered
// from the current coordinates (never past the arrays), their bounding box,
// the matrices and viewport the sampling needs, and sampling from the
// complexity.
#ifndef TESSARIN_SONURBSNODESUPPORT_H
#define TESSARIN_SONURBSNODESUPPORT_H

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "SbBox3f.h"
#include "SbMatrix.h"
#include "SbVec2s.h"
#include "SbVec3f.h"

class SoMFFloat;
class SoState;
class _SoNurbsTessellator;

// Control points: 3 floats each (x, y, z) or, for 4D coordinates, 4 (x, y,
// z, w as stored).
struct _SoNurbsControlPoints {
  std::vector<float> values;
  bool rational = false;
  int floatsPerPoint() const { return rational ? 4 : 3; }
};

// The first count points: coordinate indices[k] (or coordinate k when
// indices is null). False, with nothing gathered, when count is not
// positive or exceeds the indices or coordinates, or an index names no
// coordinate.
bool _SoNurbsGatherPoints(SoState *state, const int32_t *indices, int64_t numIndices, int64_t count,
                          _SoNurbsControlPoints &out);

// Box and mean of count control points (4D ones projected). With indices,
// the points indices[0 .. count-1] (false when one names no coordinate);
// without, coordinates 0, 1, ... restarting after the last one. False, box
// and centre untouched, when there are no points.
bool _SoNurbsControlBBox(SoState *state, const int32_t *indices, int64_t count, SbBox3f &box, SbVec3f &center);

// Model x viewing x projection.
SbMatrix _SoNurbsTotalMatrix(SoState *state);
SbVec2s _SoNurbsViewportPixels(SoState *state);

// Sampling of curves: steps at a fixed rate and pixel tolerance.
float _SoNurbsCurveSteps(double complexity);
float _SoNurbsCurveTolerance(double complexity);
// Sampling of surfaces (complexity clamped to 0 .. 1 by the caller).
float _SoNurbsSurfaceSteps(double complexity);
float _SoNurbsSurfaceTolerance(double complexity);

// The most steps (each a quad) a surface with these knot vectors and
// control point counts takes under the complexity (0 to 1), fixed-rate or
// by tolerance; 0 for a surface of too many patches to be tessellated.
int64_t _SoNurbsSurfaceStepBound(const SoMFFloat &u, int64_t numU, const SoMFFloat &v, int64_t numV, double complexity,
                                 bool fixedRate);

// Sets one map property of each of the given map types, in order.
void _SoNurbsSetProperty(_SoNurbsTessellator &render, std::initializer_list<long> types, long property, float value);
// Fixed-rate sampling with the steps, or parametric error to the tolerance.
void _SoNurbsSetSampling(_SoNurbsTessellator &render, std::initializer_list<long> types, bool fixedRate, float steps,
                         float tolerance);

#endif
