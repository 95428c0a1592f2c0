/*
 * Holds the index lists and the rules for reading them: a negative entry ends a run of vertices,
 * and a secondary list of just -1 follows coordIndex. computeBBox() and getNumVerts() apply the
 * first rule, substituted() the second.
 */
#include "SoIndexedShape.h"

#include "SoAction.h"
#include "SoCoordinateElement.h"
#include "SoState.h"
#include "SoTextureCoordinateBindingElement.h"

SO_NODE_ABSTRACT_SOURCE(SoIndexedShape);

void SoIndexedShape::initClass() { SO_NODE_INIT_ABSTRACT_CLASS(SoIndexedShape, SoVertexShape, "IndexedShape"); }

SoIndexedShape::SoIndexedShape() {
  SO_NODE_CONSTRUCTOR(SoIndexedShape);
  SO_NODE_ADD_FIELD(coordIndex, (0));
  // With -1 as default, substituted() falls back to coordIndex until the list is given other
  // values.
  SO_NODE_ADD_FIELD(materialIndex, (-1));
  SO_NODE_ADD_FIELD(normalIndex, (-1));
  SO_NODE_ADD_FIELD(textureCoordIndex, (-1));
}

SoIndexedShape::~SoIndexedShape() {}

SbBool SoIndexedShape::areTexCoordsIndexed(SoAction *action) {
  int32_t binding = SoTextureCoordinateBindingElement::get(action->getState());
  return binding == SoTextureCoordinateBindingElement::PER_VERTEX_INDEXED ||
         binding == SoTextureCoordinateBindingElement::DEFAULT;
}

void SoIndexedShape::computeBBox(SoAction *action, SbBox3f &box, SbVec3f &center) {
  const SoCoordinateElement *ce = SoCoordinateElement::getInstance(action->getState());
  center.setValue(0, 0, 0);
  box.makeEmpty();
  int32_t num = ce != nullptr ? ce->getNum() : 0;
  const int32_t *idx = coordIndex.getValues(0);
  int n = coordIndex.getNum();
  // Only whole faces inside the coordinates count, as in drawing.
  int64_t used = 0;
  for (int start = 0; start < n;) {
    int end = start;
    bool valid = true;
    for (; end < n && idx[end] >= 0; end++)
      if (idx[end] >= num) valid = false;
    // The run is checked to its end before a point is added, so one bad index drops all of it.
    // Without an element num is 0, no vertex passes, and ce is not dereferenced.
    if (valid)
      for (int i = start; i < end; i++) {
        const SbVec3f &p = ce->get3(idx[i]);
        box.extendBy(p);
        center += p;
        used++;
      }
    start = end + 1;
  }
  // A coordinate named twice weighs twice in this average; with none used the centre stays at the
  // origin.
  if (used > 0) center /= static_cast<float>(used);
}

int SoIndexedShape::getNumVerts(int start) {
  const int32_t *idx = coordIndex.getValues(0);
  int n = coordIndex.getNum(), count = 0;
  while (start + count < n && idx[start + count] >= 0) count++;
  return count;
}

const SoMFLong &SoIndexedShape::substituted(const SoMFLong &list) const {
  // An empty list is not replaced, nor is a longer one that starts with -1.
  if (list.getNum() == 1 && list[0] == -1) return coordIndex;
  return list;
}
