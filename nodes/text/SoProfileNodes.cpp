// Profile nodes and profile coordinates.
#include <cmath>
#include <vector>

#include "SoCallbackAction.h"
#include "SoComplexityElement.h"
#include "SoGLRenderAction.h"
#include "SoGetBoundingBoxAction.h"
#include "SoLinearProfile.h"
#include "SoNurbsProfile.h"
#include "SoPickAction.h"
#include "SoProfileCoordinate2.h"
#include "SoProfileCoordinate3.h"
#include "SoProfileCoordinateElement.h"
#include "SoProfileElement.h"
#include "propertyrules.h"

SO_NODE_ABSTRACT_SOURCE(SoProfile);

void SoProfile::initClass() { SO_NODE_INIT_ABSTRACT_CLASS(SoProfile, SoNode, "Profile"); }

SoProfile::SoProfile() {
  SO_NODE_CONSTRUCTOR(SoProfile);
  SO_NODE_ADD_FIELD(index, (0));
  SO_NODE_ADD_FIELD(linkage, (START_FIRST));
  SO_NODE_DEFINE_ENUM_VALUE("Profile", "START_FIRST", START_FIRST);
  SO_NODE_DEFINE_ENUM_VALUE("Profile", "START_NEW", START_NEW);
  SO_NODE_DEFINE_ENUM_VALUE("Profile", "ADD_TO_CURRENT", ADD_TO_CURRENT);
  SO_NODE_SET_ENUM_TYPE(linkage, "Profile");
}

SoProfile::~SoProfile() {}

void SoProfile::doAction(SoAction *action) { SoProfileElement::add(action->getState(), this); }

SO_NODE_RUN_METHOD(SoProfile, callback, SoCallbackAction, doAction)
SO_NODE_RUN_METHOD(SoProfile, GLRender, SoGLRenderAction, doAction)
SO_NODE_RUN_METHOD(SoProfile, getBoundingBox, SoGetBoundingBoxAction, doAction)
SO_NODE_RUN_METHOD(SoProfile, pick, SoPickAction, doAction)

std::vector<int32_t> SoProfile::getIndices(int32_t numCoords) const {
  std::vector<int32_t> out;
  const int n = index.getNum();
  if (n == 0) return out;
  const int32_t *idx = index.getValues(0);
  const bool tail = idx[n - 1] == -1;
  const int explicitCount = tail ? n - 1 : n;
  int32_t last = -1;
  for (int j = 0; j < explicitCount; j++) {
    if (idx[j] < 0 || idx[j] >= numCoords) continue;
    out.push_back(idx[j]);
    last = idx[j];
  }
  // A closing -1: every coordinate after the last one named (all of them
  // when -1 is the only index).
  if (tail) {
    for (int32_t i = last + 1; i < numCoords; i++) out.push_back(i);
  }
  return out;
}

namespace {

// The chosen coordinates as trimming-curve values: (x, y) for 2D
// coordinates, (x, y, w) as stored for homogeneous ones.
void trimPoints(SoState *state, const std::vector<int32_t> &use, int32_t &numPoints, float *&points,
                int &floatsPerVec) {
  const SoProfileCoordinateElement *pce = SoProfileCoordinateElement::getInstance(state);
  floatsPerVec = pce->is2D() ? 2 : 3;
  numPoints = static_cast<int32_t>(use.size());
  points = numPoints > 0 ? new float[numPoints * floatsPerVec] : nullptr;
  for (int32_t j = 0; j < numPoints; j++) {
    if (floatsPerVec == 2) {
      const SbVec2f &p = pce->get2(use[j]);
      points[2 * j] = p[0];
      points[2 * j + 1] = p[1];
    } else {
      const SbVec3f &p = pce->get3(use[j]);
      for (int k = 0; k < 3; k++) points[3 * j + k] = p[k];
    }
  }
}

}  // namespace

// ---------------------------------------------------------------------------

SO_NODE_SOURCE(SoLinearProfile);

void SoLinearProfile::initClass() { SO_NODE_INIT_CLASS(SoLinearProfile, SoProfile, "LinearProfile"); }

SoLinearProfile::SoLinearProfile() {
  SO_NODE_CONSTRUCTOR(SoLinearProfile);
  isBuiltIn = TRUE;
}

SoLinearProfile::~SoLinearProfile() {}

void SoLinearProfile::getTrimCurve(SoState *state, int32_t &numPoints, float *&points, int &floatsPerVec,
                                   int32_t &numKnots, float *&knots) {
  const SoProfileCoordinateElement *pce = SoProfileCoordinateElement::getInstance(state);
  trimPoints(state, getIndices(pce->getNum()), numPoints, points, floatsPerVec);
  numKnots = 0;
  knots = nullptr;
}

void SoLinearProfile::getVertices(SoState *state, int32_t &nVertices, SbVec2f *&vertices) {
  const SoProfileCoordinateElement *pce = SoProfileCoordinateElement::getInstance(state);
  std::vector<int32_t> use = getIndices(pce->getNum());
  nVertices = static_cast<int32_t>(use.size());
  vertices = nVertices > 0 ? new SbVec2f[nVertices] : nullptr;
  for (int32_t j = 0; j < nVertices; j++) vertices[j] = pce->get2(use[j]);
}

// ---------------------------------------------------------------------------

SO_NODE_SOURCE(SoNurbsProfile);

void SoNurbsProfile::initClass() { SO_NODE_INIT_CLASS(SoNurbsProfile, SoProfile, "NurbsProfile"); }

SoNurbsProfile::SoNurbsProfile() {
  SO_NODE_CONSTRUCTOR(SoNurbsProfile);
  SO_NODE_ADD_FIELD(knotVector, (0.0f));
  isBuiltIn = TRUE;
}

SoNurbsProfile::~SoNurbsProfile() {}

void SoNurbsProfile::getTrimCurve(SoState *state, int32_t &numPoints, float *&points, int &floatsPerVec,
                                  int32_t &numKnots, float *&knots) {
  const SoProfileCoordinateElement *pce = SoProfileCoordinateElement::getInstance(state);
  trimPoints(state, getIndices(pce->getNum()), numPoints, points, floatsPerVec);
  numKnots = knotVector.getNum();
  knots = numKnots > 0 ? new float[numKnots] : nullptr;
  for (int32_t i = 0; i < numKnots; i++) knots[i] = knotVector[i];
}

namespace {

// Samples of a curve from its complexity: 2 to 5 at low values, up to 30.
int sampleCount(float c) {
  if (c < 0.0f) c = 0.0f;
  if (c > 1.0f) c = 1.0f;
  if (c < 0.1f) return 2;
  if (c < 0.25f) return 3;
  if (c < 0.4f) return 4;
  if (c < 0.55f) return 5;
  return static_cast<int>(28.0f * std::pow(c, 3.32f)) + 2;
}

}  // namespace

// The curve is evaluated here with de Boor's algorithm on homogeneous
// control points (x·w, y·w, w), k samples per non-empty knot span.
void SoNurbsProfile::getVertices(SoState *state, int32_t &nVertices, SbVec2f *&vertices) {
  nVertices = 0;
  vertices = nullptr;
  const SoProfileCoordinateElement *pce = SoProfileCoordinateElement::getInstance(state);
  std::vector<int32_t> use = getIndices(pce->getNum());
  const int nPts = static_cast<int>(use.size());
  const int nKnots = knotVector.getNum();
  const int order = nKnots - nPts;
  if (nPts == 0 || order < 1) return;
  const float *knots = knotVector.getValues(0);
  for (int i = 1; i < nKnots; i++)
    if (!(knots[i] >= knots[i - 1])) return;  // decreasing or not a number: no curve
  std::vector<float> ctl(3 * nPts);
  for (int j = 0; j < nPts; j++) {
    if (pce->is2D()) {
      const SbVec2f &p = pce->get2(use[j]);
      ctl[3 * j] = p[0];
      ctl[3 * j + 1] = p[1];
      ctl[3 * j + 2] = 1.0f;
    } else {
      const SbVec3f &p = pce->get3(use[j]);
      ctl[3 * j] = p[0];
      ctl[3 * j + 1] = p[1];
      ctl[3 * j + 2] = p[2];
    }
  }
  const int degree = order - 1;
  const int k = sampleCount(SoComplexityElement::get(state));
  std::vector<SbVec2f> out;
  std::vector<float> d(3 * order);
  // Spans [knots[s], knots[s+1]] for s = degree .. nPts-1.
  for (int s = degree; s < nPts; s++) {
    const float u0 = knots[s], u1 = knots[s + 1];
    if (!(u1 > u0)) continue;
    for (int i = out.empty() ? 0 : 1; i < k; i++) {
      const float u = u0 + (u1 - u0) * static_cast<float>(i) / static_cast<float>(k - 1);
      for (int j = 0; j <= degree; j++)
        for (int c = 0; c < 3; c++) d[3 * j + c] = ctl[3 * (j + s - degree) + c];
      for (int r = 1; r <= degree; r++) {
        for (int j = degree; j >= r; j--) {
          const int ki = j + s - degree;
          const float den = knots[ki + degree - r + 1] - knots[ki];
          const float a = den > 0.0f ? (u - knots[ki]) / den : 0.0f;
          for (int c = 0; c < 3; c++) d[3 * j + c] = (1.0f - a) * d[3 * (j - 1) + c] + a * d[3 * j + c];
        }
      }
      const float w = d[3 * degree + 2];
      if (w == 0.0f) continue;
      out.emplace_back(d[3 * degree] / w, d[3 * degree + 1] / w);
    }
  }
  if (out.empty()) return;
  nVertices = static_cast<int32_t>(out.size());
  vertices = new SbVec2f[nVertices];
  for (int32_t i = 0; i < nVertices; i++) vertices[i] = out[i];
}

// ---------------------------------------------------------------------------

SO_NODE_SOURCE(SoProfileCoordinate2);

void SoProfileCoordinate2::initClass() { SO_NODE_INIT_CLASS(SoProfileCoordinate2, SoNode, "ProfileCoordinate2"); }

SoProfileCoordinate2::SoProfileCoordinate2() {
  SO_NODE_CONSTRUCTOR(SoProfileCoordinate2);
  SO_NODE_ADD_FIELD(point, (0.0f, 0.0f));
  isBuiltIn = TRUE;
}

SoProfileCoordinate2::~SoProfileCoordinate2() {}

void SoProfileCoordinate2::doAction(SoAction *action) {
  soSetListField(point,
                 [&](int n, const SbVec2f *v) { SoProfileCoordinateElement::set2(action->getState(), this, n, v); });
}

SO_NODE_RUN_METHOD(SoProfileCoordinate2, callback, SoCallbackAction, doAction)
SO_NODE_RUN_METHOD(SoProfileCoordinate2, GLRender, SoGLRenderAction, doAction)
SO_NODE_RUN_METHOD(SoProfileCoordinate2, pick, SoPickAction, doAction)
SO_NODE_RUN_METHOD(SoProfileCoordinate2, getBoundingBox, SoGetBoundingBoxAction, doAction)

// ---------------------------------------------------------------------------

SO_NODE_SOURCE(SoProfileCoordinate3);

void SoProfileCoordinate3::initClass() { SO_NODE_INIT_CLASS(SoProfileCoordinate3, SoNode, "ProfileCoordinate3"); }

SoProfileCoordinate3::SoProfileCoordinate3() {
  SO_NODE_CONSTRUCTOR(SoProfileCoordinate3);
  SO_NODE_ADD_FIELD(point, (0.0f, 0.0f, 1.0f));
  isBuiltIn = TRUE;
}

SoProfileCoordinate3::~SoProfileCoordinate3() {}

void SoProfileCoordinate3::doAction(SoAction *action) {
  soSetListField(point,
                 [&](int n, const SbVec3f *v) { SoProfileCoordinateElement::set3(action->getState(), this, n, v); });
}

SO_NODE_RUN_METHOD(SoProfileCoordinate3, callback, SoCallbackAction, doAction)
SO_NODE_RUN_METHOD(SoProfileCoordinate3, GLRender, SoGLRenderAction, doAction)
SO_NODE_RUN_METHOD(SoProfileCoordinate3, pick, SoPickAction, doAction)
