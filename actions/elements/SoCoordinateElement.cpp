/*
 * Passes the current vertex coordinates down the traversal as a pointer and a count, with
 * coordsAre3D telling which of the two pointers is valid. set3 and set4 replace the list without
 * copying it, so the caller's array must outlive its use here. Reading in the other form converts
 * one coordinate at a time into a scratch member.
 */
#include "SoCoordinateElement.h"

SO_ELEMENT_SOURCE(SoCoordinateElement);

void SoCoordinateElement::initClass() { SO_ELEMENT_INIT_CLASS(SoCoordinateElement, SoReplacedElement); }

const SbVec3f &SoCoordinateElement::getDefault3() {
  // Elements keep the address of this value, so it has to be static.
  static const SbVec3f origin(0, 0, 0);
  return origin;
}

const SbVec4f &SoCoordinateElement::getDefault4() {
  static const SbVec4f origin(0, 0, 0, 1);
  return origin;
}

SoCoordinateElement::SoCoordinateElement()
    : numCoords(1), coords3(&getDefault3()), coords4(nullptr), coordsAre3D(TRUE) {}

SoCoordinateElement::~SoCoordinateElement() {}

void SoCoordinateElement::init(SoState *state) {
  SoReplacedElement::init(state);
  numCoords = 1;
  coords3 = &getDefault3();
  coords4 = nullptr;
  coordsAre3D = TRUE;
}

void SoCoordinateElement::push(SoState *) {
  const SoCoordinateElement *below = static_cast<const SoCoordinateElement *>(getNextInStack());
  numCoords = below->numCoords;
  coords3 = below->coords3;
  coords4 = below->coords4;
  coordsAre3D = below->coordsAre3D;
}

void SoCoordinateElement::set3(SoState *state, SoNode *node, int32_t count, const SbVec3f *coords) {
  SoCoordinateElement *elt = static_cast<SoCoordinateElement *>(getElement(state, classStackIndex, node));
  if (elt == nullptr) return;
  // An empty or null list becomes one coordinate at the origin, so index 0 can still be read.
  SbBool none = count <= 0 || coords == nullptr;
  elt->numCoords = none ? 1 : count;
  elt->coords3 = none ? &getDefault3() : coords;
  elt->coordsAre3D = TRUE;
}

void SoCoordinateElement::set4(SoState *state, SoNode *node, int32_t count, const SbVec4f *coords) {
  SoCoordinateElement *elt = static_cast<SoCoordinateElement *>(getElement(state, classStackIndex, node));
  if (elt == nullptr) return;
  if (count <= 0 || coords == nullptr) {
    elt->numCoords = 1;
    elt->coords3 = &getDefault3();
    elt->coordsAre3D = TRUE;
    return;
  }
  elt->numCoords = count;
  elt->coords4 = coords;
  elt->coordsAre3D = FALSE;
}

const SbVec3f &SoCoordinateElement::converted3(int index) const {
  const SbVec4f &c = coords4[index];
  // (2, 4, 6, 2) becomes (1, 2, 3). A w of 1 needs no division, and a w of 0 must not be divided
  // by.
  if (c[3] == 0.0f || c[3] == 1.0f)
    convert3.setValue(c[0], c[1], c[2]);
  else
    convert3.setValue(c[0] / c[3], c[1] / c[3], c[2] / c[3]);
  // The next conversion overwrites this result, so a caller comparing two coordinates must copy
  // the first.
  return convert3;
}

const SbVec4f &SoCoordinateElement::get4(int index) const {
  if (!coordsAre3D) return coords4[index];
  const SbVec3f &c = coords3[index];
  convert4.setValue(c[0], c[1], c[2], 1.0f);
  return convert4;
}
