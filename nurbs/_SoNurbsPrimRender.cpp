/*
 * Turns tessellated curves and surfaces into primitive vertices and passes them to a callback
 * along with the caller's action and data pointer. The constructor defines the map types and
 * registers a plain and a rational vertex map plus a texture map with each evaluator. During
 * tessellation the texture map updates the shared strip or texCoord, and the vertex map then
 * builds its vertices on the stack and calls back once per segment or triangle.
 */
#include "_SoNurbsPrimRender.h"

#include "SoAction.h"
#include "SoNormalElement.h"
#include "SoPrimitiveVertex.h"

namespace {

// Segments of a curve, every vertex with the state's first normal.
class PrimCurveMap : public _SoNurbsSegmentCurveMap {
 public:
  PrimCurveMap(bool rational, const float *texCoord, SoAction *action, _SoNurbsPrimRender::PrimitiveCB *cb, void *data)
      : _SoNurbsSegmentCurveMap(rational, texCoord), action(action), callback(cb), data(data) {
    const SoNormalElement *ne = SoNormalElement::getInstance(action->getState());
    // The normal is read once, at construction, so the state must already hold the wanted normals
    // when the renderer is created. With no normals set, the element's default is used.
    normal = ne && ne->getNum() > 0 ? ne->get(0) : SoNormalElement::getDefault();
  }

 protected:
  void segment(const SbVec3f &p0, const SbVec3f &p1, const SbVec4f &t0, const SbVec4f &t1) override {
    SoPrimitiveVertex v[2];
    v[0].setPoint(p0);
    v[1].setPoint(p1);
    v[0].setNormal(normal);
    v[1].setNormal(normal);
    v[0].setTextureCoords(t0);
    v[1].setTextureCoords(t1);
    callback(action, v, data);
  }

 private:
  SoAction *action;
  _SoNurbsPrimRender::PrimitiveCB *callback;
  void *data;
  SbVec3f normal;
};

// Triangles of a surface.
class PrimSurfaceMap : public _SoNurbsTriangleSurfaceMap {
 public:
  PrimSurfaceMap(bool rational, _SoNurbsStripState &strip, SoAction *action, _SoNurbsPrimRender::PrimitiveCB *cb,
                 void *data)
      : _SoNurbsTriangleSurfaceMap(rational, strip), action(action), callback(cb), data(data) {}

 protected:
  void objectTriangle(const SbVec3f point[3], const SbVec3f normal[3], const SbVec4f tex[3]) override {
    SoPrimitiveVertex v[3];
    for (int k = 0; k < 3; k++) {
      v[k].setPoint(point[k]);
      v[k].setNormal(normal[k]);
      v[k].setTextureCoords(tex[k]);
    }
    callback(action, v, data);
  }

 private:
  SoAction *action;
  _SoNurbsPrimRender::PrimitiveCB *callback;
  void *data;
};

}  // namespace

_SoNurbsPrimRender::_SoNurbsPrimRender(SoAction *action, PrimitiveCB *callback, void *data)
    : _SoNurbsTessellator(curveEvaluator, surfaceEvaluator),
      surfaceEvaluator(_SoNurbsSurfaceEvaluator::invalidMarker(), false),
      curveEvaluator(false) {
  defineColourTextureVertexMaps();
  surfaceEvaluator.addMap(new PrimSurfaceMap(false, strip, action, callback, data));
  surfaceEvaluator.addMap(new PrimSurfaceMap(true, strip, action, callback, data));
  // Added after the vertex maps because addMap puts new maps at the front: the texture coordinates
  // of a point must be stored before the vertex map uses them.
  surfaceEvaluator.addMap(new _SoNurbsTexture2SurfaceMap(strip));
  curveEvaluator.addMap(new PrimCurveMap(false, texCoord, action, callback, data));
  curveEvaluator.addMap(new PrimCurveMap(true, texCoord, action, callback, data));
  curveEvaluator.addMap(new _SoNurbsTexCoordCurveMap(texCoord));
}

_SoNurbsPrimRender::~_SoNurbsPrimRender() = default;
