// Maps that turn the evaluated tessellation into segments and triangles in
// object space instead of GL calls: the bases of the pick and primitive
// renderers' maps. Texture coordinates of the current vertex come from a
// texture map evaluated before the vertex maps (maps added last run first).
#ifndef TESSARIN_SONURBSPRIMITIVEMAPS_H
#define TESSARIN_SONURBSPRIMITIVEMAPS_H

#include "SbVec3f.h"
#include "SbVec4f.h"
#include "_SoNurbsCurveMap.h"
#include "_SoNurbsVertexSurfaceMaps.h"

// Line strips of N_V3D or N_V3DR points as consecutive segments.
class _SoNurbsSegmentCurveMap : public _SoNurbsCurveMap {
 public:
  // texCoord: the (s, t) pair the texture map writes; read per point.
  _SoNurbsSegmentCurveMap(bool rational, const float *texCoord);
  void startNewLine() override { count = 0; }
  void point(float *p) override;

 protected:
  // One segment between two consecutive points of a strip.
  virtual void segment(const SbVec3f &p0, const SbVec3f &p1, const SbVec4f &t0, const SbVec4f &t1) = 0;

 private:
  const float *texCoord;
  SbVec3f points[2];
  SbVec4f texCoords[2];
  int count = 0;
};

// N_T2D points stored as the current texture coordinates.
class _SoNurbsTexCoordCurveMap : public _SoNurbsCurveMap {
 public:
  explicit _SoNurbsTexCoordCurveMap(float *texCoord);
  void point(float *p) override;

 private:
  float *texCoord;
};

// Triangles of N_V3D or N_V3DR strips with object-space points, normals
// and texture coordinates.
class _SoNurbsTriangleSurfaceMap : public _SoNurbsVertexSurfaceMap {
 public:
  _SoNurbsTriangleSurfaceMap(bool rational, _SoNurbsStripState &strip);

 protected:
  void triangle(const _SoNurbsStripVertex &a, const _SoNurbsStripVertex &b, const _SoNurbsStripVertex &c) final;
  virtual void objectTriangle(const SbVec3f point[3], const SbVec3f normal[3], const SbVec4f texCoord[3]) = 0;
};

#endif
