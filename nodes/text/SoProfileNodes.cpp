// Profile nodes and profile coordinates.
#include <cmath>
#include <cstdint>
#include <vector>

#include "SoCallbackAction.h"
#include "SoComplexityElement.h"
#include "SoComplexityTypeElement.h"
#include "SoModelMatrixElement.h"
#include "SoProjectionMatrixElement.h"
#include "SoViewingMatrixElement.h"
#include "_SoNurbsCurveRender.h"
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
  // The default is the single index 0, not -1, so a profile whose index is left alone uses just
  // the first coordinate: with five coordinates current, getIndices returns {0}.
  SO_NODE_ADD_FIELD(index, (0));
  SO_NODE_ADD_FIELD(linkage, (START_FIRST));
  // The names are registered before SO_NODE_SET_ENUM_TYPE ties linkage to the "Profile" enum,
  // because that call looks the enum up by its name.
  SO_NODE_DEFINE_ENUM_VALUE("Profile", "START_FIRST", START_FIRST);
  SO_NODE_DEFINE_ENUM_VALUE("Profile", "START_NEW", START_NEW);
  SO_NODE_DEFINE_ENUM_VALUE("Profile", "ADD_TO_CURRENT", ADD_TO_CURRENT);
  SO_NODE_SET_ENUM_TYPE(linkage, "Profile");
}

SoProfile::~SoProfile() {}

// Hands over the node itself and computes no geometry. The curve is worked out when getTrimCurve
// or getVertices is called, from the coordinates current in the state passed then.
void SoProfile::doAction(SoAction *action) { SoProfileElement::add(action->getState(), this); }

// Rendering, picking, bounding boxes and callbacks all go through doAction, because the shape and
// extent of 3D text depend on the current profile in each of them.
SO_NODE_RUN_METHOD(SoProfile, callback, SoCallbackAction, doAction)
SO_NODE_RUN_METHOD(SoProfile, GLRender, SoGLRenderAction, doAction)
SO_NODE_RUN_METHOD(SoProfile, getBoundingBox, SoGetBoundingBoxAction, doAction)
SO_NODE_RUN_METHOD(SoProfile, pick, SoPickAction, doAction)

std::vector<int32_t> SoProfile::getIndices(int32_t numCoords) const {
  std::vector<int32_t> out;
  const int n = index.getNum();
  // An empty field gives no indices. The early return also protects the read of idx[n - 1] below.
  if (n == 0) return out;
  const int32_t *idx = index.getValues(0);
  const bool tail = idx[n - 1] == -1;
  const int explicitCount = tail ? n - 1 : n;
  int32_t last = -1;
  for (int j = 0; j < explicitCount; j++) {
    // A -1 before the final position is dropped here like any other index out of range. Skipped
    // values leave last unchanged, so with 4 coordinates {1, 9, -1} gives 1, then 2 and 3 from the
    // closing -1.
    if (idx[j] < 0 || idx[j] >= numCoords) continue;
    out.push_back(idx[j]);
    last = idx[j];
  }
  // A closing -1: every coordinate after the last one named (all of them
  // when -1 is the only index).
  if (tail) {
    // Counting resumes from the last index accepted, not the largest, so coordinates can repeat:
    // {3, 1, -1} with 5 coordinates gives 3, 1, 2, 3, 4. With nothing accepted, last is still -1
    // and the loop starts at 0.
    for (int32_t i = last + 1; i < numCoords; i++) out.push_back(i);
  }
  return out;
}

namespace {

// The chosen coordinates as trimming-curve values: (x, y) for 2D
// coordinates, (x, y, w) as stored for homogeneous ones.
void trimPoints(SoState *state, const std::vector<int32_t> &use, int32_t &numPoints, float *&points,
                int &floatsPerVec) {
  // The indices in use must come from getIndices with this same element's count, since they are
  // not checked again here. With no indices, points is null and numPoints 0, but floatsPerVec is
  // still set.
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
  // A polyline needs no knots, so a count of 0 with a null array marks the curve as piecewise
  // linear.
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
  // The caller frees the knots with delete[], so they are copied out of the field into an array of
  // their own. They are passed on as stored, without being matched against the number of points.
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
  // The power curve takes over smoothly from the fixed steps: 0.55 gives 28 * 0.137 = 3.8, cut to
  // 3, plus 2 = 5 samples, the same as the step below it. A complexity of 0.8 gives 15 and 1 gives
  // 30.
  return static_cast<int>(28.0f * std::pow(c, 3.32f)) + 2;
}

}  // namespace

// The curve is tessellated by the toolkit's curve renderer, a new one for
// each call: fixed-rate sampling in OBJECT_SPACE, otherwise sampled to a
// pixel tolerance through the current matrices.
void SoNurbsProfile::getVertices(SoState *state, int32_t &nVertices, SbVec2f *&vertices) {
  // Both outputs are set before anything else, so the early returns below leave the caller with a
  // valid empty result.
  nVertices = 0;
  vertices = nullptr;
  const SoProfileCoordinateElement *pce = SoProfileCoordinateElement::getInstance(state);
  std::vector<int32_t> use = getIndices(pce->getNum());
  const int nPts = static_cast<int>(use.size());
  if (nPts == 0) return;
  const int nKnots = knotVector.getNum();
  float c = SoComplexityElement::get(state);
  // Written as a negated test so that a NaN complexity also becomes 0. The clamp is needed besides
  // the one in sampleCount because the pixel tolerance further down uses c directly.
  if (!(c >= 0.0f)) c = 0.0f;
  if (c > 1.0f) c = 1.0f;
  const float k = static_cast<float>(sampleCount(c));

  _SoNurbsCurveRender render;
  // The properties are set on both the plain and the rational map, since which of the two is
  // evaluated is decided only later, from the kind of coordinates.
  const long maps[2] = {_SoNurbsTessellator::N_V3D, _SoNurbsTessellator::N_V3DR};
  if (SoComplexityTypeElement::get(state) == SoComplexityTypeElement::OBJECT_SPACE) {
    for (long m : maps) {
      render.setnurbsproperty(m, _SoNurbsTessellator::PROP_SAMPLING_METHOD, _SoNurbsTessellator::SAMPLING_FIXED_RATE);
      render.setnurbsproperty(m, _SoNurbsTessellator::PROP_S_STEPS, k);
      render.setnurbsproperty(m, _SoNurbsTessellator::PROP_T_STEPS, k);
    }
  } else {
    // Falls steadily over 0..1, so higher complexity means finer sampling: c = 0 allows 150
    // pixels, 0.5 allows 50 and 1 allows 2.
    const float tolerance = 104.0f * c * c - 252.0f * c + 150.0f;
    for (long m : maps) {
      render.setnurbsproperty(m, _SoNurbsTessellator::PROP_SAMPLING_METHOD, _SoNurbsTessellator::SAMPLING_PATH_LENGTH);
      render.setnurbsproperty(m, _SoNurbsTessellator::PROP_PIXEL_TOLERANCE, tolerance);
    }
    // Matrices act on row vectors, so the model matrix comes first and projection last. A
    // tolerance in pixels has meaning only through this product, which is why the fixed-rate
    // branch does without it.
    SbMatrix total =
        SoModelMatrixElement::get(state) * SoViewingMatrixElement::get(state) * SoProjectionMatrixElement::get(state);
    render.loadMatrices(total);
  }
  // Homogeneous coordinates (x, y, w) go as (x, y, 0, w): the rational map
  // divides by the fourth value.
  const bool rational = !pce->is2D();
  // Control points are packed without gaps, 4 floats each when rational and 3 otherwise. The
  // strides of 16 and 12 bytes passed to nurbscurve must match this layout.
  std::vector<float> ctl(static_cast<size_t>(nPts) * (rational ? 4 : 3));
  for (int j = 0; j < nPts; j++) {
    if (rational) {
      const SbVec3f &p = pce->get3(use[j]);
      ctl[4 * j] = p[0];
      ctl[4 * j + 1] = p[1];
      ctl[4 * j + 2] = 0.0f;
      ctl[4 * j + 3] = p[2];
    } else {
      const SbVec2f &p = pce->get2(use[j]);
      ctl[3 * j] = p[0];
      ctl[3 * j + 1] = p[1];
      ctl[3 * j + 2] = 0.0f;
    }
  }
  render.bgncurve(0);
  // The order is not stored in the node but follows from the knot count being points plus order: 4
  // points with 8 knots give order 4, a cubic.
  render.nurbscurve(nKnots, knotVector.getValues(0), rational ? 16 : 12, ctl.data(), nKnots - nPts,
                    rational ? maps[1] : maps[0]);
  render.endcurve();
  long count = 0;
  SbVec2f *collected = nullptr;
  render.getVertices(count, collected);
  // The renderer counts in long while the result is int32_t, so a count that would not fit is
  // treated like an empty curve.
  if (count <= 0 || count > INT32_MAX) return;
  nVertices = static_cast<int32_t>(count);
  // The caller releases the result with delete[], so the samples go into a newly allocated array
  // instead of handing out the renderer's pointer.
  vertices = new SbVec2f[count];
  for (long i = 0; i < count; i++) vertices[i] = collected[i];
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

// Going through set2 matters to the readers: trimPoints and SoNurbsProfile::getVertices ask the
// element is2D() and choose their layout and the plain or rational map by the answer.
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
  // The default weight is 1, which makes (x, y, 1) the plain point (x, y). A weight of 0 would
  // leave nothing to divide by when the curve is evaluated.
  SO_NODE_ADD_FIELD(point, (0.0f, 0.0f, 1.0f));
  isBuiltIn = TRUE;
}

SoProfileCoordinate3::~SoProfileCoordinate3() {}

// Stores the triples through set3, weights undivided, so that a NURBS profile can pass w on to the
// rational map.
void SoProfileCoordinate3::doAction(SoAction *action) {
  soSetListField(point,
                 [&](int n, const SbVec3f *v) { SoProfileCoordinateElement::set3(action->getState(), this, n, v); });
}

SO_NODE_RUN_METHOD(SoProfileCoordinate3, callback, SoCallbackAction, doAction)
SO_NODE_RUN_METHOD(SoProfileCoordinate3, GLRender, SoGLRenderAction, doAction)
SO_NODE_RUN_METHOD(SoProfileCoordinate3, pick, SoPickAction, doAction)
