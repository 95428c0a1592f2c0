/*
 * Keeps the profile coordinates as a count and a pointer to the caller's array, either 2D or 3D,
 * with a flag telling which pointer counts. set2 and set3 switch the form, and get2 and get3
 * convert when asked for the other one.
 */
#include "SoProfileCoordinateElement.h"

SO_ELEMENT_SOURCE(SoProfileCoordinateElement);

void SoProfileCoordinateElement::initClass() { SO_ELEMENT_INIT_CLASS(SoProfileCoordinateElement, SoReplacedElement); }

const SbVec2f &SoProfileCoordinateElement::getDefault2() {
  static const SbVec2f origin(0, 0);
  return origin;
}

SoProfileCoordinateElement::SoProfileCoordinateElement()
    : numCoords(1), coords2(&getDefault2()), coords3(nullptr), coordsAre2D(TRUE) {}

SoProfileCoordinateElement::~SoProfileCoordinateElement() {}

void SoProfileCoordinateElement::init(SoState *state) {
  SoReplacedElement::init(state);
  numCoords = 1;
  coords2 = &getDefault2();
  coords3 = nullptr;
  coordsAre2D = TRUE;
}

void SoProfileCoordinateElement::push(SoState *) {
  const SoProfileCoordinateElement *below = static_cast<const SoProfileCoordinateElement *>(getNextInStack());
  numCoords = below->numCoords;
  coords2 = below->coords2;
  coords3 = below->coords3;
  coordsAre2D = below->coordsAre2D;
}

void SoProfileCoordinateElement::set2(SoState *state, SoNode *node, int32_t count, const SbVec2f *coords) {
  SoProfileCoordinateElement *elt = static_cast<SoProfileCoordinateElement *>(getElement(state, classStackIndex, node));
  if (elt == nullptr) return;
  // An empty list becomes one default point at the origin, so the count is at least 1 and index 0
  // is readable.
  SbBool none = count <= 0 || coords == nullptr;
  elt->numCoords = none ? 1 : count;
  elt->coords2 = none ? &getDefault2() : coords;
  elt->coordsAre2D = TRUE;
}

void SoProfileCoordinateElement::set3(SoState *state, SoNode *node, int32_t count, const SbVec3f *coords) {
  if (count <= 0 || coords == nullptr) {
    // The default exists only in 2D, so an empty 3D list goes through set2 and also turns the flag
    // to 2D.
    set2(state, node, 0, nullptr);
    return;
  }
  SoProfileCoordinateElement *elt = static_cast<SoProfileCoordinateElement *>(getElement(state, classStackIndex, node));
  if (elt == nullptr) return;
  elt->numCoords = count;
  elt->coords3 = coords;
  elt->coordsAre2D = FALSE;
}

const SbVec2f &SoProfileCoordinateElement::get2(int index) const {
  if (coordsAre2D) return coords2[index];
  const SbVec3f &c = coords3[index];
  // Homogeneous to plain 2D divides by w: (4, 6, 2) gives (2, 3).
  convert2.setValue(c[0] / c[2], c[1] / c[2]);
  return convert2;
}

const SbVec3f &SoProfileCoordinateElement::get3(int index) const {
  if (!coordsAre2D) return coords3[index];
  const SbVec2f &c = coords2[index];
  // With w = 1 the point keeps its place: (2, 3) gives (2, 3, 1).
  convert3.setValue(c[0], c[1], 1.0f);
  return convert3;
}
