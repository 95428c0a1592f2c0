// The tessellator renderer that picks NURBS: the tessellation's segments and
// triangles are intersected with the ray of a pick action in object space
// and every hit is added with its normal and texture coordinates. Only the
// pieces near the ray are tessellated (culling window centred on the ray).
#ifndef TESSARIN_SONURBSPICKRENDER_H
#define TESSARIN_SONURBSPICKRENDER_H

#include "SbMatrix.h"
#include "SbVec2s.h"
#include "SbVec3f.h"
#include "_SoNurbsCurveEvaluator.h"
#include "_SoNurbsPrimitiveMaps.h"
#include "_SoNurbsSurfaceEvaluator.h"
#include "_SoNurbsTessellator.h"

class SoRayPickAction;

class _SoNurbsPickRender : public _SoNurbsTessellator {
 public:
  explicit _SoNurbsPickRender(SoRayPickAction *action);
  ~_SoNurbsPickRender() override;

  void loadMatrices(const SbMatrix &total, const SbVec2s &viewportPixels);
  using _SoNurbsTessellator::loadSamplingMatrix;
  // Culls everything outside a window of windowPixels around the ray.
  void loadCullingMatrix(const SbMatrix &total, const SbVec2s &viewportPixels);

  // Width and height of the culling window in pixels.
  static constexpr int windowPixels = 8;

 private:
  _SoNurbsStripState strip;
  float texCoord[2] = {0, 0};
  _SoNurbsSurfaceEvaluator surfaceEvaluator;
  _SoNurbsCurveEvaluator curveEvaluator;
  SbVec3f nearPoint;
};

#endif
