#include "SoLineSet.h"

#include "SoCoordinateElement.h"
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

// Polylines from numVertices as the face set reads them; values index by
// coordinate.
void SoLineSet::buildLines(SoState *state, PolyList &lines, ValueSource &material, ValueSource &normal) {
  material = lineSource(SoMaterialBindingElement::get(state));
  normal = lineSource(SoNormalBindingElement::get(state));
  const SoCoordinateElement *ce = SoCoordinateElement::getInstance(state);
  int64_t numCoords = ce != nullptr ? ce->getNum() : 0;
  int64_t coord = startIndex.getValue() < 0 ? 0 : startIndex.getValue();
  for (int k = 0; k < numVertices.getNum(); k++) {
    int64_t count = numVertices[k];
    if (count == -1) count = numCoords - coord;
    if (count < 0) count = 0;
    Poly p{static_cast<int>(lines.coord.size()), static_cast<int>(count < INT32_MAX ? count : INT32_MAX),
           coord + count <= numCoords};
    if (p.valid)
      for (int64_t c = coord; c < coord + count; c++) {
        int32_t ci = static_cast<int32_t>(c);
        lines.add(ci, material.kind == ValueSource::PER_PART ? 0 : material.value(0, k, ci, 0),
                  normal.kind == ValueSource::PER_PART ? 0 : normal.value(0, k, ci, 0), ci);
      }
    lines.polys.push_back(p);
    coord += count;
  }
}

SbBool SoLineSet::wouldGenerateNormals(SoState *state) {
  int n = numVertices.getNum();
  if (SoNormalBindingElement::get(state) != SoNormalBindingElement::DEFAULT || n == 0) return FALSE;
  const SoCoordinateElement *ce = SoCoordinateElement::getInstance(state);
  int64_t needed = 0;
  if (numVertices[n - 1] == -1) {
    needed = ce != nullptr ? ce->getNum() : 0;
  } else {
    for (int i = 0; i < n; i++) needed += numVertices[i] > 0 ? numVertices[i] : 0;
  }
  const SoNormalElement *ne = SoNormalElement::getInstance(state);
  return ne == nullptr || ne->getNum() < needed;
}

void SoLineSet::computeBBox(SoAction *action, SbBox3f &box, SbVec3f &center) {
  box.makeEmpty();
  center.setValue(0, 0, 0);
  int n = numVertices.getNum();
  if (n == 0) return;
  if (numVertices[n - 1] == -1) {
    computeCoordBBox(action, -1, box, center);
    return;
  }
  int64_t sum = 0;
  for (int i = 0; i < n; i++) sum += numVertices[i] > 0 ? numVertices[i] : 0;
  computeCoordBBox(action, sum, box, center);
}

void SoLineSet::GLRender(SoGLRenderAction *action) {
  if (!shouldGLRender(action)) return;
  PolyList lines;
  ValueSource material, normal;
  buildLines(action->getState(), lines, material, normal);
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
