/*
 * Converts coordIndex into triangle strips, with material, normal and texture indices for each
 * vertex. buildStrips() fills a StripSet from the fields and the state; generateDefaultNormals()
 * calls it directly, while drawing and primitive generation go through the shared strip routines
 * of the base class. Under the default normal binding it also decides whether the state has enough
 * normals or new ones must be generated, which happens last because it works on the finished
 * strips.
 */
#include "SoIndexedTriangleStripSet.h"

#include "SoCoordinateElement.h"
#include "SoGLRenderAction.h"
#include "SoMaterialBindingElement.h"
#include "SoNormalBindingElement.h"
#include "SoNormalBundle.h"
#include "SoRayPickAction.h"
#include "SoState.h"
#include "SoTextureCoordinateBindingElement.h"

SO_NODE_SOURCE(SoIndexedTriangleStripSet);

void SoIndexedTriangleStripSet::initClass() {
  SO_NODE_INIT_CLASS(SoIndexedTriangleStripSet, SoIndexedShape, "IndexedTriangleStripSet");
}

SoIndexedTriangleStripSet::SoIndexedTriangleStripSet() {
  SO_NODE_CONSTRUCTOR(SoIndexedTriangleStripSet);
  isBuiltIn = TRUE;
}

SoIndexedTriangleStripSet::~SoIndexedTriangleStripSet() {}

void SoIndexedTriangleStripSet::buildStrips(SoState *state, StripSet &set, SoNormalBundle *bundle) {
  set.indexedDecimation = true;
  set.faceNumber = StripSet::TRIANGLE_INDEX;
  int32_t mb = SoMaterialBindingElement::get(state), nb = SoNormalBindingElement::get(state);
  const SoMFLong &norms = substituted(normalIndex);
  set.material = lineSource(mb);
  useIndexed(set.material, mb, substituted(materialIndex));
  set.normal = lineSource(nb);
  useIndexed(set.normal, nb, norms);
  bool generate = false;
  // One pass over the normal list finds both the largest index and the number of triangles. A run
  // of m vertices gives m - 2 triangles, so 0, 1, 2, 3, 4, -1, 5, 6, 7 gives 3 + 1 = 4, and its
  // largest index 7 asks for 8 normals.
  if (nb == SoNormalBindingElement::DEFAULT) {
    set.normal.kind = ValueSource::PER_VERTEX;
    int32_t largest = 0;
    int64_t triangles = 0, run = 0;
    for (int i = 0; i < norms.getNum(); i++) {
      int32_t v = norms[i];
      if (v < 0) {
        run = 0;
        continue;
      }
      if (v > largest) largest = v;
      if (++run >= 3) triangles++;
    }
    // A null bundle means the caller only wants the strips, so nothing is checked or generated.
    if (bundle == nullptr || holdsNormals(state, bundle, int64_t(largest) + 1)) {
      // The indexed constant is passed in place of nb, which is DEFAULT here and does not name an
      // indexed binding.
      useIndexed(set.normal, SoMaterialBindingElement::PER_VERTEX_INDEXED, norms);
    } else {
      // The estimate is three vertices per triangle, held at INT32_MAX because the 64-bit product
      // may not fit an int.
      generate = bundle->shouldGenerate(static_cast<int>(triangles * 3 > INT32_MAX ? INT32_MAX : triangles * 3));
    }
  }
  ValueSource tex;
  tex.kind = ValueSource::PER_VERTEX;
  int32_t tb = SoTextureCoordinateBindingElement::get(state);
  if (tb == SoTextureCoordinateBindingElement::DEFAULT || tb == SoTextureCoordinateBindingElement::PER_VERTEX_INDEXED)
    useIndexed(tex, SoMaterialBindingElement::PER_VERTEX_INDEXED, substituted(textureCoordIndex));

  PolyList &l = set.strips;
  const SoCoordinateElement *ce = SoCoordinateElement::getInstance(state);
  int32_t numCoords = ce != nullptr ? ce->getNum() : 0;
  const int32_t *idx = coordIndex.getValues(0);
  int n = coordIndex.getNum();
  int64_t strip = 0, counter = 0;
  for (int pos = 0; pos < n; pos++, strip++) {
    Poly p{static_cast<int>(l.coord.size()), 0, true};
    for (; pos < n && idx[pos] >= 0; pos++, counter++, p.count++) {
      // A bad index marks the whole strip but does not remove it, so the strip keeps its place in
      // the list.
      if (idx[pos] >= numCoords) p.valid = false;
      // Only per-vertex sources are looked up here. For the other kinds 0 is stored, as a strip or
      // triangle value does not belong to a single vertex.
      auto perVertex = [&](const ValueSource &s) {
        return s.kind == ValueSource::PER_VERTEX ? s.value(0, 0, counter, pos) : 0;
      };
      l.add(idx[pos], perVertex(set.material), perVertex(set.normal), tex.value(0, 0, counter, pos));
    }
    l.polys.push_back(p);
  }
  if (generate) generateStripNormals(state, bundle, set, 0);
}

void SoIndexedTriangleStripSet::GLRender(SoGLRenderAction *action) { renderStripShape(action); }

void SoIndexedTriangleStripSet::generatePrimitives(SoAction *action) { generateStripShape(action); }

SbBool SoIndexedTriangleStripSet::generateDefaultNormals(SoState *state, SoNormalBundle *bundle) {
  StripSet set;
  // The null bundle keeps buildStrips() from generating normals itself, which would repeat the
  // next call.
  buildStrips(state, set, nullptr);
  generateStripNormals(state, bundle, set, 0);
  return TRUE;
}

SoDetail *SoIndexedTriangleStripSet::createTriangleDetail(SoRayPickAction *action, const SoPrimitiveVertex *v1,
                                                          const SoPrimitiveVertex *, const SoPrimitiveVertex *,
                                                          SoPickedPoint *pp) {
  return stripDetail(action, v1, pp);
}
