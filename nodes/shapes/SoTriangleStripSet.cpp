#include "SoTriangleStripSet.h"

#include "SoCoordinateElement.h"
#include "SoGLRenderAction.h"
#include "SoLightModelElement.h"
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

// Strips from numVertices as the face set reads them (a strip past the
// coordinates is kept empty and invalid); values index by coordinate.
void SoTriangleStripSet::buildStrips(SoState *state, StripSet &set, SoNormalBundle *bundle) {
  set.indexedDecimation = false;
  set.faceNumber = StripSet::VERTEX_IN_STRIP;
  set.material = lineSource(SoMaterialBindingElement::get(state));
  int32_t nb = SoNormalBindingElement::get(state);
  set.normal = lineSource(nb);
  const SoCoordinateElement *ce = SoCoordinateElement::getInstance(state);
  int64_t numCoords = ce != nullptr ? ce->getNum() : 0;
  int n = numVertices.getNum();
  bool generate = false;
  if (nb == SoNormalBindingElement::DEFAULT) {
    set.normal.kind = ValueSource::PER_VERTEX;
    if (bundle != nullptr && n > 0) {
      int64_t needed = startIndex.getValue();
      for (int i = 0; i < n; i++) needed += numVertices[i] > 0 ? numVertices[i] : 0;
      // More normals than coordinates are never used.
      if (numVertices[n - 1] == -1 || needed > numCoords) needed = numCoords;
      generate = bundle->shouldGenerate(static_cast<int>(needed > INT32_MAX ? INT32_MAX : needed));
    }
  }
  PolyList &l = set.strips;
  int64_t coord = startIndex.getValue() < 0 ? 0 : startIndex.getValue();
  for (int k = 0; k < n; k++) {
    int64_t count = numVertices[k];
    if (count == -1) count = numCoords - coord;
    if (count < 0) count = 0;
    Poly p{static_cast<int>(l.coord.size()), 0, coord + count <= numCoords};
    if (p.valid) {
      p.count = static_cast<int>(count);
      for (int64_t c = coord; c < coord + count; c++) {
        int32_t ci = static_cast<int32_t>(c);
        l.add(ci, set.material.kind == ValueSource::PER_VERTEX ? ci : 0,
              set.normal.kind == ValueSource::PER_VERTEX ? ci : 0, ci);
      }
    }
    l.polys.push_back(p);
    coord += count;
  }
  if (generate) generateStripNormals(state, bundle, set, startIndex.getValue() < 0 ? 0 : startIndex.getValue());
}

void SoTriangleStripSet::computeBBox(SoAction *action, SbBox3f &box, SbVec3f &center) {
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

void SoTriangleStripSet::GLRender(SoGLRenderAction *action) {
  if (!shouldGLRender(action)) return;
  SoState *state = action->getState();
  bool colorOnly = SoLightModelElement::get(state) == SoLightModelElement::BASE_COLOR;
  SoNormalBundle nb(action, TRUE);
  StripSet set;
  buildStrips(state, set, colorOnly ? nullptr : &nb);
  renderStrips(action, set);
}

void SoTriangleStripSet::generatePrimitives(SoAction *action) {
  SoNormalBundle nb(action, FALSE);
  StripSet set;
  buildStrips(action->getState(), set, &nb);
  generateStrips(action, set);
}

SbBool SoTriangleStripSet::generateDefaultNormals(SoState *state, SoNormalBundle *bundle) {
  StripSet set;
  buildStrips(state, set, nullptr);
  generateStripNormals(state, bundle, set, startIndex.getValue() < 0 ? 0 : startIndex.getValue());
  return TRUE;
}

SoDetail *SoTriangleStripSet::createTriangleDetail(SoRayPickAction *action, const SoPrimitiveVertex *v1,
                                                   const SoPrimitiveVertex *, const SoPrimitiveVertex *,
                                                   SoPickedPoint *pp) {
  return stripDetail(action, v1, pp);
}
