// The NURBS curve nodes: each action hands the curve to a renderer of its
// own made for the one call (GL drawing, ray picking, primitives).
#include <GL/gl.h>

#include "SoComplexityElement.h"
#include "SoComplexityTypeElement.h"
#include "SoGLRenderAction.h"
#include "SoGLTextureEnabledElement.h"
#include "SoIndexedNurbsCurve.h"
#include "SoMaterialBundle.h"
#include "SoNurbsCurve.h"
#include "SoPrimitiveVertex.h"
#include "SoRayPickAction.h"
#include "SoState.h"
#include "_SoNurbsGLRender.h"
#include "_SoNurbsNodeSupport.h"
#include "_SoNurbsPickRender.h"
#include "_SoNurbsPrimRender.h"

namespace {

using T = _SoNurbsTessellator;

// The curve of either node: its control points (first numControlPoints
// coordinates, or the indexed ones) and its knots.
void describeCurve(T *render, SoState *state, const SoSFLong &numControlPoints, const SoMFFloat &knotVector,
                   const SoMFLong *coordIndex) {
  const int64_t count = numControlPoints.getValue();
  _SoNurbsControlPoints points;
  // A null index list makes the gathering take the coordinates in order.
  const int32_t *indices = coordIndex ? coordIndex->getValues(0) : nullptr;
  // This comes before bgncurve, so a curve whose points cannot be gathered sends nothing at all to
  // the renderer.
  if (!_SoNurbsGatherPoints(state, indices, coordIndex ? coordIndex->getNum() : 0, count, points)) {
    return;
  }
  const long knots = knotVector.getNum();
  render->bgncurve(0);
  // The stride is in bytes: 12 for plain points, 16 for rational ones. The order follows from the
  // counts, so 8 knots with 4 control points give order 4, a cubic.
  render->nurbscurve(knots, knotVector.getValues(0), 4L * points.floatsPerPoint(), points.values.data(),
                     knots - static_cast<long>(count), points.rational ? T::N_V3DR : T::N_V3D);
  render->endcurve();
}

// Draws with a renderer that lives only for this call. The draw callback leads back to the node's
// own drawNURBS, which lets both curve classes share this setup.
void renderCurve(SoShape *shape, SoGLRenderAction *action, void (*draw)(SoShape *, T *, SoState *)) {
  SoState *state = action->getState();
  SoMaterialBundle bundle(action);
  bundle.send(0, FALSE);
  // A curve has no surface normal of its own, so one constant normal serves the whole curve.
  glNormal3f(0, 0, 1);
  double c = SoComplexityElement::get(state);
  c = c < 0.0 ? 0.0 : (c > 1.0 ? 1.0 : c);
  _SoNurbsGLRender render;
  // Object-space complexity asks for a fixed number of steps, which does not depend on the view.
  // Otherwise the step follows from a tolerance in pixels, and the renderer needs the matrices and
  // viewport to measure it.
  if (SoComplexityTypeElement::get(state) == SoComplexityTypeElement::OBJECT_SPACE) {
    _SoNurbsSetSampling(render, {T::N_V3D, T::N_V3DR}, true, _SoNurbsCurveSteps(c), 0);
  } else {
    _SoNurbsSetSampling(render, {T::N_V3D, T::N_V3DR}, false, 0, _SoNurbsCurveTolerance(c));
    render.loadMatrices(_SoNurbsTotalMatrix(state), _SoNurbsViewportPixels(state));
  }
  // The push confines the disabled texturing to this curve; the matching pop restores it for the
  // shapes that follow.
  state->push();
  SoGLTextureEnabledElement::set(state, shape, FALSE);
  draw(shape, &render, state);
  state->pop();
}

// Picking samples by pixel tolerance whatever the complexity type, so the matrices are loaded
// unconditionally, and they must be there before the curve is drawn.
void pickCurve(SoShape *shape, SoRayPickAction *action, void (*draw)(SoShape *, T *, SoState *)) {
  SoState *state = action->getState();
  _SoNurbsPickRender render(action);
  const float tolerance = _SoNurbsCurveTolerance(SoComplexityElement::get(state));
  _SoNurbsSetProperty(render, {T::N_V3D, T::N_V3DR}, T::PROP_PIXEL_TOLERANCE, tolerance);
  _SoNurbsSetProperty(render, {T::N_V3D, T::N_V3DR}, T::PROP_SAMPLING_METHOD, T::SAMPLING_PARAMETRIC_ERROR);
  // Culling is switched on for picking only; drawing and primitive generation leave this property
  // alone.
  _SoNurbsSetProperty(render, {T::N_V3D, T::N_V3DR}, T::PROP_CULLING, 1.0f);
  render.loadMatrices(_SoNurbsTotalMatrix(state), _SoNurbsViewportPixels(state));
  draw(shape, &render, state);
}

void generateCurve(SoShape *shape, SoAction *action, _SoNurbsPrimRender::PrimitiveCB *cb,
                   void (*draw)(SoShape *, T *, SoState *)) {
  SoState *state = action->getState();
  // The shape is handed over as the callback's user data and comes back as the node argument of
  // primCB.
  _SoNurbsPrimRender render(action, cb, shape);
  const double c = SoComplexityElement::get(state);
  if (SoComplexityTypeElement::get(state) == SoComplexityTypeElement::OBJECT_SPACE) {
    _SoNurbsSetSampling(render, {T::N_V3D, T::N_V3DR}, true, _SoNurbsCurveSteps(c), 0);
  } else {
    _SoNurbsSetSampling(render, {T::N_V3D, T::N_V3DR}, false, 0, _SoNurbsCurveTolerance(c));
    // Needed only on this branch, where the tolerance is measured on the projected curve.
    render.loadMatrices(_SoNurbsTotalMatrix(state), _SoNurbsViewportPixels(state));
  }
  draw(shape, &render, state);
}

}  // namespace

// ---------------------------------------------------------------------------

SO_NODE_SOURCE(SoNurbsCurve);

void SoNurbsCurve::initClass() { SO_NODE_INIT_CLASS(SoNurbsCurve, SoShape, "NurbsCurve"); }

SoNurbsCurve::SoNurbsCurve() {
  SO_NODE_CONSTRUCTOR(SoNurbsCurve);
  SO_NODE_ADD_FIELD(numControlPoints, (0));
  SO_NODE_ADD_FIELD(knotVector, (0.0f));
  isBuiltIn = TRUE;
}

SoNurbsCurve::~SoNurbsCurve() {}

void SoNurbsCurve::drawNURBS(_SoNurbsTessellator *render, SoState *state) {
  describeCurve(render, state, numControlPoints, knotVector, nullptr);
}

namespace {
// The cast holds because SoNurbsCurve passes this function only along with itself; drawIndexed is
// paired with SoIndexedNurbsCurve in the same way.
void drawPlain(SoShape *shape, T *render, SoState *state) {
  static_cast<SoNurbsCurve *>(shape)->drawNURBS(render, state);
}
void drawIndexed(SoShape *shape, T *render, SoState *state) {
  static_cast<SoIndexedNurbsCurve *>(shape)->drawNURBS(render, state);
}
}  // namespace

void SoNurbsCurve::GLRender(SoGLRenderAction *action) {
  // When shouldGLRender returns false the curve must not be drawn here, and no renderer is made.
  if (shouldGLRender(action)) renderCurve(this, action, drawPlain);
}

void SoNurbsCurve::rayPick(SoRayPickAction *action) {
  if (shouldRayPick(action)) pickCurve(this, action, drawPlain);
}

void SoNurbsCurve::generatePrimitives(SoAction *action) { generateCurve(this, action, primCB, drawPlain); }

// The pointer started out as a SoShape, so it is cast back to that type before the step down to
// the node class. Two vertices, v[0] and v[1], make one segment.
void SoNurbsCurve::primCB(SoAction *action, SoPrimitiveVertex *v, void *node) {
  static_cast<SoNurbsCurve *>(static_cast<SoShape *>(node))->invokeLineSegmentCallbacks(action, &v[0], &v[1]);
}

// The box is taken from the control points and not from a tessellated curve, so no sampling or
// view setup is needed.
void SoNurbsCurve::computeBBox(SoAction *action, SbBox3f &box, SbVec3f &center) {
  _SoNurbsControlBBox(action->getState(), nullptr, numControlPoints.getValue(), box, center);
}

// ---------------------------------------------------------------------------

SO_NODE_SOURCE(SoIndexedNurbsCurve);

void SoIndexedNurbsCurve::initClass() { SO_NODE_INIT_CLASS(SoIndexedNurbsCurve, SoShape, "IndexedNurbsCurve"); }

SoIndexedNurbsCurve::SoIndexedNurbsCurve() {
  SO_NODE_CONSTRUCTOR(SoIndexedNurbsCurve);
  SO_NODE_ADD_FIELD(numControlPoints, (0));
  SO_NODE_ADD_FIELD(coordIndex, (0));
  SO_NODE_ADD_FIELD(knotVector, (0.0f));
  isBuiltIn = TRUE;
}

SoIndexedNurbsCurve::~SoIndexedNurbsCurve() {}

void SoIndexedNurbsCurve::drawNURBS(_SoNurbsTessellator *render, SoState *state) {
  // Passing the index field is the whole difference from the plain node: control points are then
  // looked up through it.
  describeCurve(render, state, numControlPoints, knotVector, &coordIndex);
}

void SoIndexedNurbsCurve::GLRender(SoGLRenderAction *action) {
  if (shouldGLRender(action)) renderCurve(this, action, drawIndexed);
}

void SoIndexedNurbsCurve::rayPick(SoRayPickAction *action) {
  if (shouldRayPick(action)) pickCurve(this, action, drawIndexed);
}

void SoIndexedNurbsCurve::generatePrimitives(SoAction *action) { generateCurve(this, action, primCB, drawIndexed); }

void SoIndexedNurbsCurve::primCB(SoAction *action, SoPrimitiveVertex *v, void *node) {
  static_cast<SoIndexedNurbsCurve *>(static_cast<SoShape *>(node))->invokeLineSegmentCallbacks(action, &v[0], &v[1]);
}

void SoIndexedNurbsCurve::computeBBox(SoAction *action, SbBox3f &box, SbVec3f &center) {
  // The full length of coordIndex is passed here, not numControlPoints, so indices beyond the ones
  // used for drawing also count for the box.
  _SoNurbsControlBBox(action->getState(), coordIndex.getValues(0), coordIndex.getNum(), box, center);
}
