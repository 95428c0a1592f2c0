/*
 * Maps a start index and vertex counts to ranges of consecutive coordinates, for drawing lists,
 * bounding boxes and normal counts. listRuns() walks the counts with a running coordinate
 * position, while computeRunsBBox() reduces them to one total for computeCoordBBox(). Sums are
 * kept in 64 bits, so large field values do not overflow before they are compared with the
 * coordinate count.
 */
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
  // last is inclusive. From first 4 with 20 vertices and 10 coordinates it is 23 and is then cut
  // to 9. Without an element it ends at -1, so the loop does not run and ce is not touched.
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

void SoNonIndexedShape::listRuns(SoState *state, const SoMFLong &counts, PolyList &list, const ValueSource &material,
                                 const ValueSource &normal) {
  const SoCoordinateElement *ce = SoCoordinateElement::getInstance(state);
  int64_t numCoords = ce != nullptr ? ce->getNum() : 0;
  // A negative startIndex counts as 0.
  int64_t coord = startIndex.getValue() < 0 ? 0 : startIndex.getValue();
  auto valueOf = [](const ValueSource &s, int k, int32_t ci) {
    return s.kind == ValueSource::PER_PART ? 0 : s.value(0, k, ci, 0);
  };
  for (int k = 0; k < counts.getNum(); k++) {
    int64_t count = counts[k];
    if (count == -1) count = numCoords - coord;
    if (count < 0) count = 0;
    // Counts 4, 9, 2 over 10 coordinates from 0 give a valid run 0 to 3, then one that would end
    // at 13 and is left empty and invalid. The position still moves to 13, so the last run is
    // invalid too.
    Poly p{static_cast<int>(list.coord.size()), 0, coord + count <= numCoords};
    if (p.valid) {
      p.count = static_cast<int>(count);
      for (int64_t c = coord; c < coord + count; c++) {
        int32_t ci = static_cast<int32_t>(c);
        // The coordinate index doubles as the texture coordinate index.
        list.add(ci, valueOf(material, k, ci), valueOf(normal, k, ci), ci);
      }
    }
    list.polys.push_back(p);
    coord += count;
  }
}

void SoNonIndexedShape::computeRunsBBox(SoAction *action, const SoMFLong &counts, SbBox3f &box, SbVec3f &center) {
  box.makeEmpty();
  center.setValue(0, 0, 0);
  int n = counts.getNum();
  if (n == 0) return;
  // A final -1 reaches to the last coordinate, so the box covers everything from startIndex on and
  // no sum is needed.
  if (counts[n - 1] == -1) {
    computeCoordBBox(action, -1, box, center);
    return;
  }
  int64_t sum = 0;
  for (int i = 0; i < n; i++) sum += counts[i] > 0 ? counts[i] : 0;
  computeCoordBBox(action, sum, box, center);
}

int SoNonIndexedShape::neededNormals(SoState *state, const SoMFLong &counts) {
  const SoCoordinateElement *ce = SoCoordinateElement::getInstance(state);
  int64_t numCoords = ce != nullptr ? ce->getNum() : 0;
  int n = counts.getNum();
  // Counting begins at the start index because normals are indexed by coordinate: start 2 with
  // counts 3 and 4 needs 9, or 8 if there are only 8 coordinates.
  int64_t needed = startIndex.getValue();
  for (int i = 0; i < n; i++) needed += counts[i] > 0 ? counts[i] : 0;
  // More normals than coordinates are never used.
  if ((n > 0 && counts[n - 1] == -1) || needed > numCoords) needed = numCoords;
  return static_cast<int>(needed < 0 ? 0 : needed);
}
