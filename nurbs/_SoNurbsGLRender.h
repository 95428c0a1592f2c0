// The tessellator renderer that draws NURBS with GL immediate mode: curves
// as line strips, surfaces as independent triangles with normals and, when
// the surface has a texture map, texture coordinates. Errors are silent.
#ifndef TESSARIN_SONURBSGLRENDER_H
#define TESSARIN_SONURBSGLRENDER_H

#include "_SoNurbsCurveEvaluator.h"
#include "_SoNurbsSurfaceEvaluator.h"
#include "_SoNurbsTessellator.h"
#include "_SoNurbsVertexCurveMaps.h"
#include "_SoNurbsVertexSurfaceMaps.h"

class _SoNurbsGLRender : public _SoNurbsTessellator {
 public:
  _SoNurbsGLRender();
  ~_SoNurbsGLRender() override;

  void errorHandler(int) override {}

 private:
  _SoNurbsSurfaceEvaluator surfaceEvaluator;
  _SoNurbsCurveEvaluator curveEvaluator;
  _SoNurbsStripState strip;
  _SoNurbsVertex3SurfaceMap *v3SurfaceMap;
  _SoNurbsVertex4SurfaceMap *v4SurfaceMap;
  _SoNurbsColor4SurfaceMap *c4SurfaceMap;
  _SoNurbsTexture2SurfaceMap *t2SurfaceMap;
  _SoNurbsVertex3CurveMap *v3CurveMap;
  _SoNurbsVertex4CurveMap *v4CurveMap;
  _SoNurbsColor4CurveMap *c4CurveMap;
};

#endif
