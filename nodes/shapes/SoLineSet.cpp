/*
 * Cuts consecutive coordinates into polylines by the counts in numVertices, then draws them or
 * generates line segments from them. buildLines() picks the material and normal sources from the
 * bindings and leaves the cutting to listRuns() in the base class. The bounding box and the normal
 * count are worked out from the same numVertices field.
 */
#include "SoLineSet.h"

#include "SoGLRenderAction.h"
#include "SoMaterialBindingElement.h"
#include "SoNormalBindingElement.h"
#include "SoNormalElement.h"
#include "SoRayPickAction.h"
#include "SoState.h"

SO_NODE_SOURCE(SoLineSet);

void SoLineSet::initClass() { SO_NODE_INIT_CLASS(SoLineSet, SoNonIndexedShape, "LineSet"); }

SoLineSet::SoLineSet() {
  SO_NODE_CONSTRUCTOR(SoLineSet);
  SO_NODE_ADD_FIELD(numVertices, (-1));
  isBuiltIn = TRUE;
}

SoLineSet::~SoLineSet() {}

// Polylines from numVertices (see listRuns); values index by coordinate.
void SoLineSet::buildLines(SoState *state, PolyList &lines, ValueSource &material, ValueSource &normal) {
  material = lineSource(SoMaterialBindingElement::get(state));
  normal = lineSource(SoNormalBindingElement::get(state));
  listRuns(state, numVertices, lines, material, normal);
}

// An empty numVertices gives no polylines and so lacks no normals. Otherwise the default binding
// needs normals up to the last coordinate used, because they are indexed by coordinate and not by
// position in the polyline.
SbBool SoLineSet::wouldGenerateNormals(SoState *state) {
  if (SoNormalBindingElement::get(state) != SoNormalBindingElement::DEFAULT || numVertices.getNum() == 0) return FALSE;
  const SoNormalElement *ne = SoNormalElement::getInstance(state);
  return ne == nullptr || ne->getNum() < neededNormals(state, numVertices);
}

void SoLineSet::computeBBox(SoAction *action, SbBox3f &box, SbVec3f &center) {
  computeRunsBBox(action, numVertices, box, center);
}

void SoLineSet::GLRender(SoGLRenderAction *action) {
  if (!shouldGLRender(action)) return;
  PolyList lines;
  ValueSource material, normal;
  buildLines(action->getState(), lines, material, normal);
  // The last argument reports missing normals, which the state alone does not show because the
  // need depends on numVertices.
  renderLines(action, lines, material, normal, wouldGenerateNormals(action->getState()));
}

void SoLineSet::generatePrimitives(SoAction *action) {
  PolyList lines;
  ValueSource material, normal;
  buildLines(action->getState(), lines, material, normal);
  generateLines(action, lines, material, normal);
}

SoDetail *SoLineSet::createLineSegmentDetail(SoRayPickAction *action, const SoPrimitiveVertex *v1,
                                             const SoPrimitiveVertex *, SoPickedPoint *pp) {
  return lineDetail(action, v1, pp);
}
