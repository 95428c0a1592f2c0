// The toolkit's curve evaluator: Bezier segments evaluated on the CPU and
// handed to a list of maps, one per map type.
#ifndef TESSARIN_SONURBSCURVEEVALUATOR_H
#define TESSARIN_SONURBSCURVEEVALUATOR_H

#include "_SoNurbsCurveMap.h"
#include "_SoNurbsTessellator.h"

class _SoNurbsCurveEvaluator : public _SoNurbsBasicCurveEvaluator {
 public:
  // drawsGL: line strips are bracketed by glBegin/glEnd; otherwise the
  // maps alone take the points.
  explicit _SoNurbsCurveEvaluator(bool drawsGL = true) : drawsGL(drawsGL) {}
  ~_SoNurbsCurveEvaluator() override;
  _SoNurbsCurveEvaluator(const _SoNurbsCurveEvaluator &) = delete;
  _SoNurbsCurveEvaluator &operator=(const _SoNurbsCurveEvaluator &) = delete;

  // Takes ownership; the newest map is walked first.
  void addMap(_SoNurbsCurveMap *map);
  _SoNurbsCurveMap *typeToMap(long type) const;

  void enable(long type) override;
  void disable(long type) override;
  void bgnmap1f(long) override;
  void map1f(long type, float u1, float u2, long stride, long order, float *pts) override;
  void mapgrid1f(long n, float u1, float u2) override;
  void mapmesh1f(long style, long from, long to) override;
  void evalcoord1f(long type, float u) override;
  void endmap1f() override;
  void bgnline() override;
  void endline() override;

 protected:
  const bool drawsGL;
  _SoNurbsCurveMap *maps = nullptr;
  float u0 = 0.0f;
  float du = 0.0f;
};

#endif
