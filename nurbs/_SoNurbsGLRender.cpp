/*
 * Sets up a tessellator with one surface and one curve evaluator, giving each its own maps for
 * vertices and colours, plus a texture map for surfaces.
 */
#include "_SoNurbsGLRender.h"

_SoNurbsGLRender::_SoNurbsGLRender()
    : _SoNurbsTessellator(curveEvaluator, surfaceEvaluator),
      surfaceEvaluator(_SoNurbsSurfaceEvaluator::invalidMarker()) {
  defineColourTextureVertexMaps();

  v3SurfaceMap = new _SoNurbsVertex3SurfaceMap(strip);
  v4SurfaceMap = new _SoNurbsVertex4SurfaceMap(strip);
  c4SurfaceMap = new _SoNurbsColor4SurfaceMap;
  t2SurfaceMap = new _SoNurbsTexture2SurfaceMap(strip);
  surfaceEvaluator.addMap(v3SurfaceMap);
  surfaceEvaluator.addMap(v4SurfaceMap);
  surfaceEvaluator.addMap(c4SurfaceMap);
  surfaceEvaluator.addMap(t2SurfaceMap);

  v3CurveMap = new _SoNurbsVertex3CurveMap;
  v4CurveMap = new _SoNurbsVertex4CurveMap;
  c4CurveMap = new _SoNurbsColor4CurveMap;
  // addMap prepends, so the curve maps are walked as c4, v4, v3, and the colour map handles each
  // point before the vertex maps.
  curveEvaluator.addMap(v3CurveMap);
  curveEvaluator.addMap(v4CurveMap);
  curveEvaluator.addMap(c4CurveMap);
}

_SoNurbsGLRender::~_SoNurbsGLRender() = default;
