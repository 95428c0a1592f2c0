/*
 * Draws, bounds and picks triangle strips whose vertices are consecutive coordinates, leaving most
 * of the work to the shared strip code of the base classes. That code calls back to buildStrips,
 * which chooses where materials and normals come from and lists the strips before any normals are
 * made from them. A pick ends in createTriangleDetail, which needs only the first vertex because
 * all three carry the same detail.
 */
#include "SoTriangleStripSet.h"

#include "SoGLRenderAction.h"
#include "SoMaterialBindingElement.h"
#include "SoNormalBindingElement.h"
#include "SoNormalBundle.h"
#include "SoRayPickAction.h"
#include "SoState.h"

SO_NODE_SOURCE(SoTriangleStripSet);

void SoTriangleStripSet::initClass() { SO_NODE_INIT_CLASS(SoTriangleStripSet, SoNonIndexedShape, "TriangleStripSet"); }

SoTriangleStripSet::SoTriangleStripSet() {
  SO_NODE_CONSTRUCTOR(SoTriangleStripSet);
  SO_NODE_ADD_FIELD(numVertices, (-1));
  isBuiltIn = TRUE;
}

SoTriangleStripSet::~SoTriangleStripSet() {}

// Strips from numVertices (see listRuns); values index by coordinate.
void SoTriangleStripSet::buildStrips(SoState *state, StripSet &set, SoNormalBundle *bundle) {
  set.indexedDecimation = false;
  set.faceNumber = StripSet::VERTEX_IN_STRIP;
  set.material = lineSource(SoMaterialBindingElement::get(state));
  int32_t nb = SoNormalBindingElement::get(state);
  set.normal = lineSource(nb);
  bool generate = false;
  // With no binding stated, normals go per vertex. They are generated only if a bundle was passed,
  // numVertices is not empty and the bundle asks for them.
  if (nb == SoNormalBindingElement::DEFAULT) {
    set.normal.kind = ValueSource::PER_VERTEX;
    if (bundle != nullptr && numVertices.getNum() > 0)
      generate = bundle->shouldGenerate(neededNormals(state, numVertices));
  }
  listRuns(state, numVertices, set.strips, set.material, set.normal);
  // This has to follow listRuns, whose strips it reads. A negative startIndex counts as 0.
  if (generate) generateStripNormals(state, bundle, set, startIndex.getValue() < 0 ? 0 : startIndex.getValue());
}

void SoTriangleStripSet::computeBBox(SoAction *action, SbBox3f &box, SbVec3f &center) {
  computeRunsBBox(action, numVertices, box, center);
}

void SoTriangleStripSet::GLRender(SoGLRenderAction *action) { renderStripShape(action); }

void SoTriangleStripSet::generatePrimitives(SoAction *action) { generateStripShape(action); }

SbBool SoTriangleStripSet::generateDefaultNormals(SoState *state, SoNormalBundle *bundle) {
  StripSet set;
  // The null bundle keeps buildStrips from generating normals itself, so the next call makes them
  // once.
  buildStrips(state, set, nullptr);
  generateStripNormals(state, bundle, set, startIndex.getValue() < 0 ? 0 : startIndex.getValue());
  return TRUE;
}

SoDetail *SoTriangleStripSet::createTriangleDetail(SoRayPickAction *action, const SoPrimitiveVertex *v1,
                                                   const SoPrimitiveVertex *, const SoPrimitiveVertex *,
                                                   SoPickedPoint *pp) {
  return stripDetail(action, v1, pp);
}
