/*
 * Turns index lists into polygons and draws or picks them. buildFaces resolves where materials,
 * normals and texture coordinates come from, then walks coordIndex once to fill a PolyList; its
 * callers generate normals if asked to and pass the list on. The normal source found while
 * building with a bundle is kept in lastNormals, so that a pick detail made later describes the
 * same normals.
 */
#include "SoIndexedFaceSet.h"
#include "SoLongWork.h"

#include "SoCoordinateElement.h"
#include "SoGLRenderAction.h"
#include "SoLightModelElement.h"
#include "SoMaterialBindingElement.h"
#include "SoNormalBindingElement.h"
#include "SoNormalBundle.h"
#include "SoRayPickAction.h"
#include "SoState.h"
#include "SoTextureCoordinateBindingElement.h"

SO_NODE_SOURCE(SoIndexedFaceSet);

void SoIndexedFaceSet::initClass() { SO_NODE_INIT_CLASS(SoIndexedFaceSet, SoIndexedShape, "IndexedFaceSet"); }

SoIndexedFaceSet::SoIndexedFaceSet() {
  SO_NODE_CONSTRUCTOR(SoIndexedFaceSet);
  isBuiltIn = TRUE;
}

SoIndexedFaceSet::~SoIndexedFaceSet() {}

// bundle NULL: normals from the latest generation's source (a pick
// detail), or none to resolve (colorOnly, or building for normals).
void SoIndexedFaceSet::buildFaces(SoState *state, PolyList &faces, SoNormalBundle *bundle, bool colorOnly,
                                  bool &generate) {
  generate = false;
  const SoMFLong &mats = substituted(materialIndex);
  const SoMFLong &norms = substituted(normalIndex);
  const SoMFLong &texs = substituted(textureCoordIndex);

  ValueSource material;
  int32_t mb = SoMaterialBindingElement::get(state);
  material = faceMaterialSource(mb);
  useIndexed(material, mb, mats);

  ValueSource normal;
  int32_t nb = SoNormalBindingElement::get(state);
  if (colorOnly) {
    // no normals sent
  } else if (nb == SoNormalBindingElement::DEFAULT) {
    if (bundle == nullptr) {
      // The kind is reused from the last build, but the list pointer and size are fetched again,
      // as the saved pointer may be out of date.
      normal = lastNormals;
      normal.list = norms.getValues(0);
      normal.listSize = norms.getNum();
      if (!normal.byPosition) normal.list = nullptr;
    } else {
      int32_t largest = 0;
      int count = 0;
      // For 0, 1, 2, -1, 2, 1, 5, -1 the count is 6 and the largest index 5, so the state must
      // hold 6 normals. Widening before adding 1 avoids overflow at the largest index.
      for (int i = 0; i < norms.getNum(); i++)
        if (norms[i] >= 0) {
          count++;
          if (norms[i] > largest) largest = norms[i];
        }
      normal.kind = ValueSource::PER_VERTEX;
      // Normals in the state for every index are used through the list;
      // otherwise one per vertex is generated (an index alone never sizes
      // anything).
      if (holdsNormals(state, bundle, int64_t(largest) + 1))
        useIndexed(normal, SoNormalBindingElement::PER_VERTEX_INDEXED, norms);
      else if (bundle->shouldGenerate(count))
        generate = true;
      // Saved before any normals are generated: the source already says one per vertex, which is
      // how they will be stored.
      lastNormals = normal;
    }
  } else {
    normal = faceMaterialSource(nb);
    useIndexed(normal, nb, norms);
  }

  ValueSource tex;
  // One coordinate per vertex in order, unless the binding selects the index list.
  tex.kind = ValueSource::PER_VERTEX;
  int32_t tb = SoTextureCoordinateBindingElement::get(state);
  if (tb == SoTextureCoordinateBindingElement::DEFAULT || tb == SoTextureCoordinateBindingElement::PER_VERTEX_INDEXED)
    useIndexed(tex, SoMaterialBindingElement::PER_VERTEX_INDEXED, texs);
  faces.materialKind = material.kind;
  faces.normalKind = normal.kind;

  const SoCoordinateElement *ce = SoCoordinateElement::getInstance(state);
  // Without a coordinate element the count is 0, which marks every polygon that has a vertex
  // invalid.
  int32_t numCoords = ce != nullptr ? ce->getNum() : 0;
  const int32_t *idx = coordIndex.getValues(0);
  int n = coordIndex.getNum();
  // Each index adds at most one vertex, so n is enough for all four lists.
  faces.coord.reserve(size_t(n));
  faces.material.reserve(size_t(n));
  faces.normal.reserve(size_t(n));
  faces.texCoord.reserve(size_t(n));
  int64_t face = 0, counter = 0;
  uint32_t work = 0;
  // The outer step skips the separator. For 0, 1, 2, -1, 2, 1, 3, -1 the second polygon starts at
  // vertex 3 with face 1, while pos is 4. Two separators in a row give an empty polygon that still
  // uses up a face number, and a last polygon without a separator is kept.
  for (int pos = 0; pos < n; pos++, face++) {
    SoLongWork::step(work);
    Poly p{static_cast<int>(faces.coord.size()), 0, true};
    for (; pos < n && idx[pos] >= 0; pos++, counter++, p.count++) {
      int32_t c = idx[pos];
      // Its vertices are still added, so the values of later polygons stay in step.
      if (c >= numCoords) p.valid = false;
      faces.add(c, material.value(0, face, counter, pos), normal.value(0, face, counter, pos),
                tex.value(0, face, counter, pos));
    }
    faces.polys.push_back(p);
  }
}

void SoIndexedFaceSet::GLRender(SoGLRenderAction *action) {
  if (!shouldGLRender(action)) return;
  SoState *state = action->getState();
  if (!isConvex(state)) {
    SoShape::GLRender(action);
    return;
  }
  bool colorOnly = SoLightModelElement::get(state) == SoLightModelElement::BASE_COLOR;
  SoNormalBundle nb(action, TRUE);
  PolyList faces;
  bool generate;
  buildFaces(state, faces, &nb, colorOnly, generate);
  // The polygons just built serve for the normals too; these are numbered by vertex, hence the
  // start of 0.
  if (generate) generateFaceNormals(state, &nb, faces, 0);
  renderFaces(action, faces, true);
}

void SoIndexedFaceSet::generatePrimitives(SoAction *action) {
  SoState *state = action->getState();
  SoNormalBundle nb(action, FALSE);
  PolyList faces;
  bool generate;
  buildFaces(state, faces, &nb, false, generate);
  if (generate) generateFaceNormals(state, &nb, faces, 0);
  generateFaces(action, faces, true, true);
}

SbBool SoIndexedFaceSet::generateDefaultNormals(SoState *state, SoNormalBundle *bundle) {
  PolyList faces;
  bool generate;
  // With colorOnly set this leaves lastNormals untouched and collects just the polygons.
  buildFaces(state, faces, nullptr, true, generate);
  generateFaceNormals(state, bundle, faces, 0);
  return TRUE;
}

SoDetail *SoIndexedFaceSet::createTriangleDetail(SoRayPickAction *action, const SoPrimitiveVertex *v1,
                                                 const SoPrimitiveVertex *, const SoPrimitiveVertex *,
                                                 SoPickedPoint *pp) {
  PolyList faces;
  bool generate;
  // The null bundle selects the saved normal source, so this relies on an earlier build during the
  // pick.
  buildFaces(action->getState(), faces, nullptr, false, generate);
  return faceDetail(action, faces, v1, pp);
}
