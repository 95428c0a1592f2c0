// Curve maps that send each evaluated point to GL: vertices of both map
// types, colours and texture coordinates. Other renderers derive from the
// vertex maps and take the points instead.
#ifndef TESSARIN_SONURBSVERTEXCURVEMAPS_H
#define TESSARIN_SONURBSVERTEXCURVEMAPS_H

#include "_SoNurbsCurveMap.h"

class _SoNurbsVertex3CurveMap : public _SoNurbsCurveMap {
 public:
  _SoNurbsVertex3CurveMap();
  void point(float *p) override;
};

class _SoNurbsVertex4CurveMap : public _SoNurbsCurveMap {
 public:
  _SoNurbsVertex4CurveMap();
  void point(float *p) override;
};

class _SoNurbsColor4CurveMap : public _SoNurbsCurveMap {
 public:
  _SoNurbsColor4CurveMap();
  void point(float *p) override;
};

class _SoNurbsTexture2CurveMap : public _SoNurbsCurveMap {
 public:
  _SoNurbsTexture2CurveMap();
  void point(float *p) override;
};

#endif
