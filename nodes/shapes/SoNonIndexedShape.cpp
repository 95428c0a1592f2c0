#include "SoNonIndexedShape.h"

#include "SoAction.h"
#include "SoCoordinateElement.h"
#include "SoState.h"

SO_NODE_ABSTRACT_SOURCE(SoNonIndexedShape);

void SoNonIndexedShape::initClass() {
  SO_NODE_INIT_ABSTRACT_CLASS(SoNonIndexedShape, SoVertexShape, "NonIndexedShape");
}

SoNonIndexedShape::SoNonIndexedShape() {
  SO_NODE_CONSTRUCTOR(SoNonIndexedShape);
  SO_NODE_ADD_FIELD(startIndex, (0));
}

SoNonIndexedShape::~SoNonIndexedShape() {}

void SoNonIndexedShape::computeCoordBBox(SoAction *action, int64_t numVertices, SbBox3f &box, SbVec3f &center) {
  const SoCoordinateElement *ce = SoCoordinateElement::getInstance(action->getState());
  center.setValue(0, 0, 0);
  box.makeEmpty();
  int64_t num = ce != nullptr ? ce->getNum() : 0;
  int64_t first = startIndex.getValue();
  if (first < 0) first = 0;
  int64_t last = numVertices < 0 ? num - 1 : first + numVertices - 1;
  if (last > num - 1) last = num - 1;
  int64_t used = 0;
  for (int64_t i = first; i <= last; i++, used++) {
    const SbVec3f &p = ce->get3(static_cast<int>(i));
    box.extendBy(p);
    center += p;
  }
  if (used > 0) center /= static_cast<float>(used);
}
