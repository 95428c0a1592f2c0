/*
 * Turns coordIndex into a list of polylines and passes it on for OpenGL drawing or for generating
 * line segments. buildLines() does the shared work: it reads the bindings and coordinates from the
 * state and records the coordinate, material, normal and texture index of each vertex. GLRender()
 * and generatePrimitives() both start from that list, which is local to the call, so a change to
 * the index rules reaches both.
 */
#include "SoIndexedLineSet.h"

#include "SoCoordinateElement.h"
#include "SoGLRenderAction.h"
#include "SoMaterialBindingElement.h"
#include "SoNormalBindingElement.h"
#include "SoNormalElement.h"
#include "SoRayPickAction.h"
#include "SoState.h"
#include "SoTextureCoordinateBindingElement.h"

SO_NODE_SOURCE(SoIndexedLineSet);

void SoIndexedLineSet::initClass() { SO_NODE_INIT_CLASS(SoIndexedLineSet, SoIndexedShape, "IndexedLineSet"); }

SoIndexedLineSet::SoIndexedLineSet() {
  SO_NODE_CONSTRUCTOR(SoIndexedLineSet);
  isBuiltIn = TRUE;
}

SoIndexedLineSet::~SoIndexedLineSet() {}

void SoIndexedLineSet::buildLines(SoState *state, PolyList &lines, ValueSource &material, ValueSource &normal) {
  int32_t mb = SoMaterialBindingElement::get(state), nb = SoNormalBindingElement::get(state);
  material = lineSource(mb);
  useIndexed(material, mb, substituted(materialIndex));
  normal = lineSource(nb);
  useIndexed(normal, nb, substituted(normalIndex));
  ValueSource tex;
  tex.kind = ValueSource::PER_VERTEX;
  int32_t tb = SoTextureCoordinateBindingElement::get(state);
  // The default binding goes through the index list as well; other bindings keep the plain
  // per-vertex source.
  if (tb == SoTextureCoordinateBindingElement::DEFAULT || tb == SoTextureCoordinateBindingElement::PER_VERTEX_INDEXED)
    useIndexed(tex, SoMaterialBindingElement::PER_VERTEX_INDEXED, substituted(textureCoordIndex));
  const SoCoordinateElement *ce = SoCoordinateElement::getInstance(state);
  int32_t numCoords = ce != nullptr ? ce->getNum() : 0;
  const int32_t *idx = coordIndex.getValues(0);
  int n = coordIndex.getNum();
  int64_t line = 0, counter = 0;
  for (int pos = 0; pos < n; pos++, line++) {
    Poly p{static_cast<int>(lines.coord.size()), 0, true};
    for (; pos < n && idx[pos] >= 0; pos++, counter++, p.count++) {
      // The polyline is flagged but stays in the list, so those after it keep their numbers.
      // Without a coordinate element numCoords is 0 and every vertex sets the flag.
      if (idx[pos] >= numCoords) p.valid = false;
      // Per-part values are chosen per segment while drawing.
      lines.add(idx[pos], material.kind == ValueSource::PER_PART ? 0 : material.value(0, line, counter, pos),
                normal.kind == ValueSource::PER_PART ? 0 : normal.value(0, line, counter, pos),
                tex.value(0, line, counter, pos));
    }
    lines.polys.push_back(p);
  }
}

// Finds how many normals the index list calls for from its largest entry: 0, 4, 2 needs 5, and a
// list with no positive entry still needs one.
SbBool SoIndexedLineSet::wouldGenerateNormals(SoState *state) {
  if (SoNormalBindingElement::get(state) != SoNormalBindingElement::DEFAULT) return FALSE;
  const SoMFLong &norms = substituted(normalIndex);
  int32_t largest = 0;
  for (int i = 0; i < norms.getNum(); i++)
    if (norms[i] > largest) largest = norms[i];
  const SoNormalElement *ne = SoNormalElement::getInstance(state);
  // Widened first, since largest + 1 would overflow at INT32_MAX.
  return ne == nullptr || int64_t(ne->getNum()) < int64_t(largest) + 1;
}

void SoIndexedLineSet::GLRender(SoGLRenderAction *action) {
  if (!shouldGLRender(action)) return;
  PolyList lines;
  ValueSource material, normal;
  buildLines(action->getState(), lines, material, normal);
  renderLines(action, lines, material, normal, wouldGenerateNormals(action->getState()));
}

void SoIndexedLineSet::generatePrimitives(SoAction *action) {
  PolyList lines;
  ValueSource material, normal;
  buildLines(action->getState(), lines, material, normal);
  generateLines(action, lines, material, normal);
}

SoDetail *SoIndexedLineSet::createLineSegmentDetail(SoRayPickAction *action, const SoPrimitiveVertex *v1,
                                                    const SoPrimitiveVertex *, SoPickedPoint *pp) {
  return lineDetail(action, v1, pp);
}
