// The tessellator renderer that turns one 2D NURBS curve (a profile) into a
// polyline: every evaluated point is collected as an SbVec2f, nothing is
// drawn. Surfaces handed to it produce nothing.
#ifndef TESSARIN_SONURBSCURVERENDER_H
#define TESSARIN_SONURBSCURVERENDER_H

#include "SbMatrix.h"
#include "SbVec2f.h"
#include "_SoNurbsCurveEvaluator.h"
#include "_SoNurbsSurfaceEvaluator.h"
#include "_SoNurbsTessellator.h"

// The collected vertices, shared by the evaluator and its maps.
struct _SoNurbsCurveVertices {
  long numVertices = 0;
  long capacity = 0;
  SbVec2f *vertices = nullptr;
  // Appends one vertex, growing the array by 20 when it is full.
  void add(float x, float y);
};

// N_V3D points (x, y, z) collected as (x, y).
class _SoNurbsCurveV3Map : public _SoNurbsCurveMap {
 public:
  _SoNurbsCurveV3Map();
  void bind(_SoNurbsCurveVertices *v) { out = v; }
  void point(float *p) override;

 private:
  _SoNurbsCurveVertices *out = nullptr;
};

// N_V3DR points (x, y, z, w) collected as (x / w, y / w); w = 0 is skipped.
class _SoNurbsCurveV4Map : public _SoNurbsCurveMap {
 public:
  _SoNurbsCurveV4Map();
  void bind(_SoNurbsCurveVertices *v) { out = v; }
  void point(float *p) override;

 private:
  _SoNurbsCurveVertices *out = nullptr;
};

class _SoNurbsCurveRenderEval : public _SoNurbsCurveEvaluator {
 public:
  _SoNurbsCurveRenderEval();
  ~_SoNurbsCurveRenderEval() override;
  // Binds both maps to the vertex list and adds them.
  void initialize();
  void getVertices(long &count, SbVec2f *&vertices) const;
  void bgnline() override {}
  void endline() override {}

 private:
  _SoNurbsCurveV3Map *v3Map;
  _SoNurbsCurveV4Map *v4Map;
  _SoNurbsCurveVertices collected;
};

class _SoNurbsCurveRender : public _SoNurbsTessellator {
 public:
  _SoNurbsCurveRender();
  ~_SoNurbsCurveRender() override;

  // The sampling matrix takes its viewport from GL (empty without a
  // context) and keeps z.
  void loadMatrices(const SbMatrix &total);
  void loadSamplingMatrix(const SbMatrix &total);
  // The collected vertices; the array stays owned by the renderer (null
  // when nothing was collected).
  void getVertices(long &count, SbVec2f *&vertices) const;

 private:
  _SoNurbsSurfaceEvaluator surfaceEvaluator;
  _SoNurbsCurveRenderEval curveEvaluator;
};

#endif
