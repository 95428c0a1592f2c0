/*
 * Turns runs of consecutive coordinates into polygons and draws, picks and bounds them. Each path
 * first has buildFaces fill a PolyList with the polygons and their material and normal sources,
 * generates normals if that reports a need, and then passes the list to the shared face routines.
 */
#include "SoFaceSet.h"

#include "SoGLRenderAction.h"
#include "SoLightModelElement.h"
#include "SoMaterialBindingElement.h"
#include "SoNormalBindingElement.h"
#include "SoNormalBundle.h"
#include "SoRayPickAction.h"
#include "SoState.h"

SO_NODE_SOURCE(SoFaceSet);

void SoFaceSet::initClass() { SO_NODE_INIT_CLASS(SoFaceSet, SoNonIndexedShape, "FaceSet"); }

SoFaceSet::SoFaceSet() {
  SO_NODE_CONSTRUCTOR(SoFaceSet);
  SO_NODE_ADD_FIELD(numVertices, (-1));
  isBuiltIn = TRUE;
}

SoFaceSet::~SoFaceSet() {}

// Faces from numVertices (see listRuns); values index by coordinate.
void SoFaceSet::buildFaces(SoState *state, PolyList &faces, SoNormalBundle *bundle, bool colorOnly, bool &generate) {
  // Set first because callers pass it uninitialized.
  generate = false;
  ValueSource material = faceMaterialSource(SoMaterialBindingElement::get(state));
  ValueSource normal;
  // With colorOnly the normal source keeps its initial value and nothing is generated.
  if (!colorOnly) {
    int32_t nb = SoNormalBindingElement::get(state);
    normal = faceMaterialSource(nb);
    if (nb == SoNormalBindingElement::DEFAULT) {
      normal.kind = ValueSource::PER_VERTEX;
      // Without a bundle, as when making a pick detail, only the binding is worked out and no
      // normals are requested.
      if (bundle != nullptr && numVertices.getNum() > 0)
        generate = bundle->shouldGenerate(neededNormals(state, numVertices));
    }
  }
  faces.materialKind = material.kind;
  faces.normalKind = normal.kind;
  listRuns(state, numVertices, faces, material, normal);
}

void SoFaceSet::computeBBox(SoAction *action, SbBox3f &box, SbVec3f &center) {
  computeRunsBBox(action, numVertices, box, center);
}

void SoFaceSet::GLRender(SoGLRenderAction *action) {
  if (!shouldGLRender(action)) return;
  SoState *state = action->getState();
  // Concave polygons can't be sent as they are, so the base class draws them.
  if (!isConvex(state)) {
    SoShape::GLRender(action);
    return;
  }
  bool colorOnly = SoLightModelElement::get(state) == SoLightModelElement::BASE_COLOR;
  SoNormalBundle nb(action, TRUE);
  PolyList faces;
  bool generate;
  buildFaces(state, faces, &nb, colorOnly, generate);
  if (generate) generateDefaultNormals(state, &nb);
  renderFaces(action, faces, false);
}

void SoFaceSet::generatePrimitives(SoAction *action) {
  SoState *state = action->getState();
  SoNormalBundle nb(action, FALSE);
  PolyList faces;
  bool generate;
  buildFaces(state, faces, &nb, false, generate);
  if (generate) generateDefaultNormals(state, &nb);
  generateFaces(action, faces, false, false);
}

SbBool SoFaceSet::generateDefaultNormals(SoState *state, SoNormalBundle *bundle) {
  PolyList faces;
  bool generate;
  // Only the polygons are wanted here, so no bundle is passed and no normals are resolved.
  buildFaces(state, faces, nullptr, true, generate);
  // Generated normals are indexed by coordinate like the other values, so the start goes along; a
  // negative one counts as 0.
  int start = startIndex.getValue() < 0 ? 0 : startIndex.getValue();
  generateFaceNormals(state, bundle, faces, start);
  return TRUE;
}

SoDetail *SoFaceSet::createTriangleDetail(SoRayPickAction *action, const SoPrimitiveVertex *v1,
                                          const SoPrimitiveVertex *, const SoPrimitiveVertex *, SoPickedPoint *pp) {
  PolyList faces;
  bool generate;
  // Rebuilds the polygons from the current state, so the hit vertex can be matched to its face.
  buildFaces(action->getState(), faces, nullptr, false, generate);
  return faceDetail(action, faces, v1, pp);
}
