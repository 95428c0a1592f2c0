#include "SoFaceSet.h"

#include "SoCoordinateElement.h"
#include "SoGLRenderAction.h"
#include "SoLightModelElement.h"
#include "SoMaterialBindingElement.h"
#include "SoNormalBindingElement.h"
#include "SoNormalBundle.h"
#include "SoRayPickAction.h"
#include "SoShapeHintsElement.h"
#include "SoState.h"

SO_NODE_SOURCE(SoFaceSet);

void SoFaceSet::initClass() { SO_NODE_INIT_CLASS(SoFaceSet, SoNonIndexedShape, "FaceSet"); }

SoFaceSet::SoFaceSet() {
  SO_NODE_CONSTRUCTOR(SoFaceSet);
  SO_NODE_ADD_FIELD(numVertices, (-1));
  isBuiltIn = TRUE;
}

SoFaceSet::~SoFaceSet() {}

// Faces from numVertices: -1 takes the remaining coordinates (wherever it
// stands), other negative counts are empty faces; a face reaching past
// the coordinates is kept with its number but marked invalid, and its
// vertices are not listed. Values index by coordinate.
void SoFaceSet::buildFaces(SoState *state, PolyList &faces, SoNormalBundle *bundle, bool colorOnly, bool &generate) {
  generate = false;
  const SoCoordinateElement *ce = SoCoordinateElement::getInstance(state);
  int64_t numCoords = ce != nullptr ? ce->getNum() : 0;
  ValueSource material = faceMaterialSource(SoMaterialBindingElement::get(state));
  ValueSource normal;
  if (!colorOnly) {
    int32_t nb = SoNormalBindingElement::get(state);
    normal = faceMaterialSource(nb);
    if (nb == SoNormalBindingElement::DEFAULT) {
      normal.kind = ValueSource::PER_VERTEX;
      int n = numVertices.getNum();
      if (bundle != nullptr && n > 0) {
        int64_t needed = startIndex.getValue();
        for (int i = 0; i < n; i++) needed += numVertices[i] > 0 ? numVertices[i] : 0;
        // More normals than coordinates are never used.
      if (numVertices[n - 1] == -1 || needed > numCoords) needed = numCoords;
        if (needed > INT32_MAX) needed = INT32_MAX;
        generate = bundle->shouldGenerate(static_cast<int>(needed));
      }
    }
  }
  faces.materialKind = material.kind;
  faces.normalKind = normal.kind;
  int64_t coord = startIndex.getValue() < 0 ? 0 : startIndex.getValue();
  for (int k = 0; k < numVertices.getNum(); k++) {
    int64_t count = numVertices[k];
    if (count == -1) count = numCoords - coord;
    if (count < 0) count = 0;
    Poly p{static_cast<int>(faces.coord.size()), static_cast<int>(count < INT32_MAX ? count : INT32_MAX),
           coord + count <= numCoords};
    if (p.valid)
      for (int64_t c = coord; c < coord + count; c++) {
        int32_t ci = static_cast<int32_t>(c);
        faces.add(ci, material.value(0, k, ci, 0), normal.value(0, k, ci, 0), ci);
      }
    else
      p.count = 0;
    faces.polys.push_back(p);
    coord += count;
  }
}

void SoFaceSet::computeBBox(SoAction *action, SbBox3f &box, SbVec3f &center) {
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

void SoFaceSet::GLRender(SoGLRenderAction *action) {
  if (!shouldGLRender(action)) return;
  SoState *state = action->getState();
  SoShapeHintsElement::VertexOrdering ordering;
  SoShapeHintsElement::ShapeType shapeType;
  SoShapeHintsElement::FaceType faceType;
  SoShapeHintsElement::get(state, ordering, shapeType, faceType);
  if (faceType != SoShapeHintsElement::CONVEX) {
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
  buildFaces(state, faces, nullptr, true, generate);
  int start = startIndex.getValue() < 0 ? 0 : startIndex.getValue();
  generateFaceNormals(state, bundle, faces, start);
  return TRUE;
}

SoDetail *SoFaceSet::createTriangleDetail(SoRayPickAction *action, const SoPrimitiveVertex *v1,
                                          const SoPrimitiveVertex *, const SoPrimitiveVertex *, SoPickedPoint *pp) {
  PolyList faces;
  bool generate;
  buildFaces(action->getState(), faces, nullptr, false, generate);
  return faceDetail(action, faces, v1, pp);
}
