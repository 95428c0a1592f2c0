/*
 * Draws a range of consecutive coordinates as points, or generates a primitive vertex with a point
 * detail for each. getRange() clips the fields to the available coordinates, and rendering,
 * primitive generation and the bounding box all use its result. Where default normals are missing,
 * drawing switches to unlit colour and primitive generation falls back to one fixed normal. Both
 * changes are made between push and pop, so they do not reach the nodes that follow.
 */
#include "SoPointSet.h"

#include <GL/gl.h>

#include "SoCoordinateElement.h"
#include "SoGLRenderAction.h"
#include "SoLightModelElement.h"
#include "SoMaterialBindingElement.h"
#include "SoMaterialBundle.h"
#include "SoNormalBindingElement.h"
#include "SoNormalElement.h"
#include "SoPickedPoint.h"
#include "SoPointDetail.h"
#include "SoPrimitiveVertex.h"
#include "SoRayPickAction.h"
#include "SoState.h"
#include "SoTextureCoordinateBundle.h"
#include "SoTextureCoordinateElement.h"

SO_NODE_SOURCE(SoPointSet);

void SoPointSet::initClass() { SO_NODE_INIT_CLASS(SoPointSet, SoNonIndexedShape, "PointSet"); }

SoPointSet::SoPointSet() {
  SO_NODE_CONSTRUCTOR(SoPointSet);
  SO_NODE_ADD_FIELD(numPoints, (-1));
  isBuiltIn = TRUE;
}

SoPointSet::~SoPointSet() {}

// With 10 coordinates, start 4 and numPoints 20 the count is cut to 6. A start past the end makes
// the difference negative, which becomes 0, so callers can loop from first without a check of
// their own.
void SoPointSet::getRange(SoState *state, int32_t &first, int32_t &count) const {
  const SoCoordinateElement *ce = SoCoordinateElement::getInstance(state);
  int64_t num = ce != nullptr ? ce->getNum() : 0;
  int64_t start = startIndex.getValue() < 0 ? 0 : startIndex.getValue();
  int64_t n = numPoints.getValue() < 0 ? num - start : numPoints.getValue();
  if (start + n > num) n = num - start;
  if (n < 0) n = 0;
  first = static_cast<int32_t>(start > INT32_MAX ? INT32_MAX : start);
  count = static_cast<int32_t>(n);
}

SbBool SoPointSet::normalsMissing(SoState *state, int32_t first, int32_t count) const {
  if (SoNormalBindingElement::get(state) != SoNormalBindingElement::DEFAULT) return FALSE;
  const SoNormalElement *ne = SoNormalElement::getInstance(state);
  // Normals are indexed by coordinate, so the ones before first must exist too: first 4 and count
  // 6 need 10.
  return ne == nullptr || ne->getNum() < int64_t(first) + count;
}

void SoPointSet::computeBBox(SoAction *action, SbBox3f &box, SbVec3f &center) {
  int32_t first, count;
  getRange(action->getState(), first, count);
  box.makeEmpty();
  center.setValue(0, 0, 0);
  if (count > 0) computeCoordBBox(action, count, box, center);
}

namespace {
// Tells whether a binding gives each point its own value. normals settles the default binding,
// which is per point for normals but a single value for materials. Normal bindings are compared
// with the material constants, so both elements must number their bindings alike.
bool perPoint(int32_t binding, bool normals) {
  if (binding == SoMaterialBindingElement::NONE || binding == SoMaterialBindingElement::OVERALL) return false;
  return normals || binding != SoMaterialBindingElement::DEFAULT;
}
}  // namespace

void SoPointSet::GLRender(SoGLRenderAction *action) {
  if (!shouldGLRender(action)) return;
  SoState *state = action->getState();
  int32_t first, count;
  getRange(state, first, count);
  state->push();
  bool materials = perPoint(SoMaterialBindingElement::get(state), false);
  bool normals = perPoint(SoNormalBindingElement::get(state), true);
  if (normalsMissing(state, first, count)) {
    // Set before the material bundle is built, so that the bundle sees the unlit model when
    // isColorOnly() is asked.
    SoLightModelElement::set(state, this, SoLightModelElement::BASE_COLOR);
    normals = false;
  }
  {
    // The inner block ends the life of the bundles before the state they were built on is popped.
    SoMaterialBundle mb(action);
    SoTextureCoordinateBundle tb(action, TRUE);
    const SoCoordinateElement *ce = SoCoordinateElement::getInstance(state);
    const SoNormalElement *ne = SoNormalElement::getInstance(state);
    const SoTextureCoordinateElement *tce = SoTextureCoordinateElement::getInstance(state);
    int32_t numTex = tce != nullptr ? tce->getNum() : 0;
    bool texture = tb.needCoordinates() && !tb.isFunction() && numTex > 0;
    mb.send(0, FALSE);
    if (materials) mb.accessElements(FALSE, FALSE);
    if (mb.isColorOnly()) normals = false;
    // Lit points without normals of their own share the first one, sent once before glBegin.
    if (!mb.isColorOnly() && !normals) glNormal3fv(normalAt(ne, 0).getValue());
    Decimation dec(action, true);
    AbortWatch watch(action);
    glBegin(GL_POINTS);
    // When the watch stops the loop early, glEnd and the pop below still run.
    for (int32_t i = first; i < first + count && !watch.next(); i++) {
      // Skipping leaves i tied to the coordinate, so later points keep their own material, normal
      // and texture values.
      if (dec.skip()) continue;
      if (materials) mb.send(i, TRUE);
      if (normals) glNormal3fv(normalAt(ne, i).getValue());
      // Points past the last texture coordinate reuse it: with 5 of them, point 8 takes number 4.
      if (texture) tb.send(i < numTex ? i : numTex - 1);
      glVertex3fv(ce->get3(i).getValue());
    }
    glEnd();
  }
  state->pop();
}

void SoPointSet::generatePrimitives(SoAction *action) {
  SoState *state = action->getState();
  bool picking = action->isOfType(SoRayPickAction::getClassTypeId());
  int32_t first, count;
  getRange(state, first, count);
  state->push();
  bool materials = perPoint(SoMaterialBindingElement::get(state), false);
  bool normals = perPoint(SoNormalBindingElement::get(state), true);
  // Static, so the pointer handed to the normal element stays valid after this method returns.
  static const SbVec3f defaultNormal(0.0f, 0.0f, 1.0f);
  if (normalsMissing(state, first, count)) {
    SoNormalElement::set(state, this, 1, &defaultNormal);
    normals = false;
  }
  {
    SoTextureCoordinateBundle tb(action, FALSE, !picking);
    const SoCoordinateElement *ce = SoCoordinateElement::getInstance(state);
    // Fetched after the set above; otherwise index 0 would not be sure to read the default normal.
    const SoNormalElement *ne = SoNormalElement::getInstance(state);
    const SoTextureCoordinateElement *tce = SoTextureCoordinateElement::getInstance(state);
    int32_t numTex = tce != nullptr ? tce->getNum() : 0;
    bool function = tb.isFunction() && !picking;
    SoPrimitiveVertex pv;
    SoPointDetail pd;
    pv.setDetail(&pd);
    // Picking leaves these at zero. If texture coordinates come from a function,
    // createPointDetail() computes them at the picked point.
    if (picking) pv.setTextureCoords(SbVec4f(0, 0, 0, 0));
    pv.setNormal(normalAt(ne, 0));
    Decimation dec(action, true);
    for (int32_t i = first; i < first + count; i++) {
      if (dec.skip()) continue;
      const SbVec3f &p = ce->get3(i);
      pv.setPoint(p);
      pd.setCoordinateIndex(i);
      if (normals) pv.setNormal(normalAt(ne, i));
      // Index 0 stands for the one shared normal, and likewise for the material below.
      pd.setNormalIndex(normals ? i : 0);
      pv.setMaterialIndex(materials ? i : 0);
      pd.setMaterialIndex(materials ? i : 0);
      if (function) {
        // The function reads the normal from pv, so setNormal() has to come first.
        pv.setTextureCoords(tb.get(p, pv.getNormal()));
        pd.setTextureCoordIndex(0);
      } else {
        if (!picking && numTex > 0) pv.setTextureCoords(tce->get4(i < numTex ? i : numTex - 1));
        pd.setTextureCoordIndex(i);
      }
      invokePointCallbacks(action, &pv);
    }
  }
  state->pop();
}

SoDetail *SoPointSet::createPointDetail(SoRayPickAction *action, const SoPrimitiveVertex *v, SoPickedPoint *pp) {
  const SoDetail *d = v->getDetail();
  if (d == nullptr) return nullptr;
  // Copied because generatePrimitives() keeps the detail on its stack and rewrites it for each
  // point.
  SoDetail *detail = d->copy();
  SoTextureCoordinateBundle tb(action, FALSE, FALSE);
  if (tb.isFunction()) pp->setObjectTextureCoords(tb.get(pp->getObjectPoint(), pp->getObjectNormal()));
  return detail;
}
