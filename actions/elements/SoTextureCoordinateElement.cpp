/*
 * Holds the current source of texture coordinates and converts between 2D and homogeneous 4D on
 * reading. A node calls one of the static setters, which fetch the writable entry and switch its
 * type; a shape then checks getType and reads through get for a function, or get2 and get4 for an
 * array. The arrays are held by pointer, so they must stay alive while the entry is in use.
 */
#include "SoTextureCoordinateElement.h"

SO_ELEMENT_SOURCE(SoTextureCoordinateElement);

void SoTextureCoordinateElement::initClass() { SO_ELEMENT_INIT_CLASS(SoTextureCoordinateElement, SoReplacedElement); }

SoTextureCoordinateElement::SoTextureCoordinateElement()
    : coordType(COORDS_DEFAULT),
      function(nullptr),
      functionData(nullptr),
      numCoords(0),
      coords2(nullptr),
      coords4(nullptr),
      coordsAre2D(TRUE) {}

SoTextureCoordinateElement::~SoTextureCoordinateElement() {}

void SoTextureCoordinateElement::init(SoState *state) {
  SoReplacedElement::init(state);
  coordType = COORDS_DEFAULT;
  function = nullptr;
  functionData = nullptr;
  numCoords = 0;
  coords2 = nullptr;
  coords4 = nullptr;
  coordsAre2D = TRUE;
}

void SoTextureCoordinateElement::push(SoState *) {
  // The setters overwrite just some of the members, so a new entry has to start as a full copy of
  // the one below.
  const SoTextureCoordinateElement *below = static_cast<const SoTextureCoordinateElement *>(getNextInStack());
  coordType = below->coordType;
  function = below->function;
  functionData = below->functionData;
  numCoords = below->numCoords;
  coords2 = below->coords2;
  coords4 = below->coords4;
  coordsAre2D = below->coordsAre2D;
}

void SoTextureCoordinateElement::setDefault(SoState *state, SoNode *node) {
  SoTextureCoordinateElement *elt = static_cast<SoTextureCoordinateElement *>(getElement(state, classStackIndex, node));
  // The count, pointers and function keep their earlier values, so readers must check getType
  // before using them.
  if (elt != nullptr) elt->coordType = COORDS_DEFAULT;
}

void SoTextureCoordinateElement::setFunction(SoState *state, SoNode *node, FunctionCB *func, void *data) {
  SoTextureCoordinateElement *elt = static_cast<SoTextureCoordinateElement *>(getElement(state, classStackIndex, node));
  if (elt == nullptr) return;
  elt->coordType = COORDS_FUNCTION;
  elt->function = func;
  elt->functionData = data;
}

void SoTextureCoordinateElement::set2(SoState *state, SoNode *node, int32_t count, const SbVec2f *coords) {
  SoTextureCoordinateElement *elt = static_cast<SoTextureCoordinateElement *>(getElement(state, classStackIndex, node));
  if (elt == nullptr) return;
  elt->coordType = COORDS_EXPLICIT;
  // A null array or a count of zero or less is stored as 0 coordinates, yet the type is still
  // COORDS_EXPLICIT.
  elt->numCoords = (coords != nullptr && count > 0) ? count : 0;
  elt->coords2 = coords;
  elt->coordsAre2D = TRUE;
}

void SoTextureCoordinateElement::set4(SoState *state, SoNode *node, int32_t count, const SbVec4f *coords) {
  SoTextureCoordinateElement *elt = static_cast<SoTextureCoordinateElement *>(getElement(state, classStackIndex, node));
  if (elt == nullptr) return;
  elt->coordType = COORDS_EXPLICIT;
  elt->numCoords = (coords != nullptr && count > 0) ? count : 0;
  elt->coords4 = coords;
  elt->coordsAre2D = FALSE;
}

SoTextureCoordinateElement::CoordType SoTextureCoordinateElement::getType(SoState *state) {
  const SoTextureCoordinateElement *elt = getInstance(state);
  return elt != nullptr ? elt->getType() : COORDS_DEFAULT;
}

const SbVec4f &SoTextureCoordinateElement::get(const SbVec3f &point, const SbVec3f &normal) const {
  if (function == nullptr) {
    // Without a function the answer is the origin with w = 1. The reference points into this
    // element, and a later get or get4 may overwrite it.
    convert4.setValue(0, 0, 0, 1);
    return convert4;
  }
  return (*function)(functionData, point, normal);
}

const SbVec2f &SoTextureCoordinateElement::get2(int index) const {
  // The caller keeps index within 0..getNum() - 1; it is not checked here.
  if (coordsAre2D) return coords2[index];
  const SbVec4f &c = coords4[index];
  // A w of 1 needs no division and a w of 0 allows none. So (2, 4, 0, 2) gives (1, 2), while (2,
  // 4, 0, 0) gives (2, 4).
  if (c[3] == 0.0f || c[3] == 1.0f)
    convert2.setValue(c[0], c[1]);
  else
    convert2.setValue(c[0] / c[3], c[1] / c[3]);
  return convert2;
}

const SbVec4f &SoTextureCoordinateElement::get4(int index) const {
  if (!coordsAre2D) return coords4[index];
  const SbVec2f &c = coords2[index];
  convert4.setValue(c[0], c[1], 0.0f, 1.0f);
  return convert4;
}
