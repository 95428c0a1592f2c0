/*
 * Collects evaluated curve points as 2D vertices instead of drawing them. Both maps append to one
 * array held by the evaluator, and getVertices exposes that array without copying it. The
 * renderer's constructor links the maps into the evaluator before defining their types in the
 * tessellator. Loading matrices sets culling first, then sampling unless the rate is fixed.
 */
#include "_SoNurbsCurveRender.h"

#include <GL/gl.h>

void _SoNurbsCurveVertices::add(float x, float y) {
  if (numVertices == capacity) {
    // Capacity goes 0, 20, 40 and so on. Growing frees the old array, so a pointer obtained
    // earlier from getVertices is no longer valid.
    capacity += 20;
    SbVec2f *grown = new SbVec2f[capacity];
    for (long i = 0; i < numVertices; i++) {
      grown[i] = vertices[i];
    }
    delete[] vertices;
    vertices = grown;
  }
  vertices[numVertices++].setValue(x, y);
}

_SoNurbsCurveV3Map::_SoNurbsCurveV3Map() : _SoNurbsCurveMap(_SoNurbsTessellator::N_V3D, 0, 3) {}

void _SoNurbsCurveV3Map::point(float *p) {
  if (out) {
    out->add(p[0], p[1]);
  }
}

_SoNurbsCurveV4Map::_SoNurbsCurveV4Map() : _SoNurbsCurveMap(_SoNurbsTessellator::N_V3DR, 1, 4) {}

void _SoNurbsCurveV4Map::point(float *p) {
  if (out && p[3] != 0.0f) {
    // The point (2, 4, 6, 2) is stored as (1, 2).
    out->add(p[0] / p[3], p[1] / p[3]);
  }
}

_SoNurbsCurveRenderEval::_SoNurbsCurveRenderEval() : v3Map(new _SoNurbsCurveV3Map), v4Map(new _SoNurbsCurveV4Map) {}

_SoNurbsCurveRenderEval::~_SoNurbsCurveRenderEval() {
  delete[] collected.vertices;
  // Maps never added to the list are not deleted by the base.
  if (!typeToMap(_SoNurbsTessellator::N_V3D)) {
    // initialize adds both maps together, so one missing type means neither is in the list and
    // both must be deleted here.
    delete v3Map;
    delete v4Map;
  }
}

void _SoNurbsCurveRenderEval::initialize() {
  // Adding the same maps again would link the list into a cycle, so a repeated call stops here.
  if (typeToMap(_SoNurbsTessellator::N_V3D)) {
    return;
  }
  v3Map->bind(&collected);
  v4Map->bind(&collected);
  addMap(v3Map);
  addMap(v4Map);
}

void _SoNurbsCurveRenderEval::getVertices(long &count, SbVec2f *&vertices) const {
  count = collected.numVertices;
  vertices = collected.vertices;
}

_SoNurbsCurveRender::_SoNurbsCurveRender()
    : _SoNurbsTessellator(curveEvaluator, surfaceEvaluator),
      surfaceEvaluator(_SoNurbsSurfaceEvaluator::invalidMarker()) {
  curveEvaluator.initialize();
  redefineMaps();
  // The rational flag and coordinate count must match those in the map constructors.
  defineMap(N_V3D, 0, 3);
  defineMap(N_V3DR, 1, 4);
}

_SoNurbsCurveRender::~_SoNurbsCurveRender() = default;

void _SoNurbsCurveRender::loadMatrices(const SbMatrix &total) {
  loadCullingMatrix(total);
  if (!fixedRateSampling()) {
    loadSamplingMatrix(total);
  }
}

void _SoNurbsCurveRender::loadSamplingMatrix(const SbMatrix &total) {
  // Without a current context the viewport stays empty, never unset.
  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, viewport);
  float s[4][4];
  samplingMatrix(total, viewport[2], viewport[3], true, s);
  setVertexMatrix(MATRIX_SAMPLING, &s[0][0]);
}

void _SoNurbsCurveRender::getVertices(long &count, SbVec2f *&vertices) const {
  curveEvaluator.getVertices(count, vertices);
}
