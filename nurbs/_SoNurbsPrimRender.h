// The tessellator renderer that generates primitives: each segment of a
// curve (two vertices) and each triangle of a surface (three vertices) is
// handed to a callback as SoPrimitiveVertex records in object space.
#ifndef TESSARIN_SONURBSPRIMRENDER_H
#define TESSARIN_SONURBSPRIMRENDER_H

#include "_SoNurbsCurveEvaluator.h"
#include "_SoNurbsPrimitiveMaps.h"
#include "_SoNurbsSurfaceEvaluator.h"
#include "_SoNurbsTessellator.h"

class SoAction;
class SoPrimitiveVertex;

class _SoNurbsPrimRender : public _SoNurbsTessellator {
 public:
  // v addresses two (segment) or three (triangle) consecutive vertices,
  // valid during the call only.
  typedef void PrimitiveCB(SoAction *action, SoPrimitiveVertex *v, void *data);

  _SoNurbsPrimRender(SoAction *action, PrimitiveCB *callback, void *data);
  ~_SoNurbsPrimRender() override;

  void errorHandler(int) override {}

 private:
  _SoNurbsStripState strip;
  float texCoord[2] = {0, 0};
  _SoNurbsSurfaceEvaluator surfaceEvaluator;
  _SoNurbsCurveEvaluator curveEvaluator;
};

#endif
