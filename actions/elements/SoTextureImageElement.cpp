/*
 * Tracks the current texture image as size, component count and a pointer to bytes it does not
 * own. A node's set goes through the virtual setElt, so a subclass can add work to it, and get
 * hands the three values back. With no element or no image the result is size 0 x 0, 0 components
 * and null bytes.
 */
#include "SoTextureImageElement.h"

SO_ELEMENT_SOURCE(SoTextureImageElement);

void SoTextureImageElement::initClass() { SO_ELEMENT_INIT_CLASS(SoTextureImageElement, SoReplacedElement); }

SoTextureImageElement::SoTextureImageElement() : size(0, 0), numComponents(0), bytes(nullptr) {}

SoTextureImageElement::~SoTextureImageElement() {}

void SoTextureImageElement::init(SoState *state) {
  SoReplacedElement::init(state);
  // getDefault also fills size and numComponents through its reference parameters.
  bytes = getDefault(size, numComponents);
}

void SoTextureImageElement::push(SoState *) {
  const SoTextureImageElement *below = static_cast<const SoTextureImageElement *>(getNextInStack());
  // Uses store, not the virtual setElt, so that a subclass's override does not run on a mere push.
  store(below->size, below->numComponents, below->bytes);
}

void SoTextureImageElement::store(const SbVec2s &s, int nc, const unsigned char *b) {
  size = s;
  numComponents = nc;
  bytes = b;
}

void SoTextureImageElement::setElt(const SbVec2s &s, int nc, const unsigned char *b) { store(s, nc, b); }

void SoTextureImageElement::set(SoState *state, SoNode *node, const SbVec2s &s, int nc, const unsigned char *b) {
  SoTextureImageElement *elt = static_cast<SoTextureImageElement *>(getElement(state, classStackIndex, node));
  if (elt != nullptr) elt->setElt(s, nc, b);
}

const unsigned char *SoTextureImageElement::get(SoState *state, SbVec2s &s, int &nc) {
  const SoTextureImageElement *elt =
      static_cast<const SoTextureImageElement *>(getConstElement(state, classStackIndex));
  if (elt == nullptr) return getDefault(s, nc);
  s = elt->size;
  nc = elt->numComponents;
  return elt->bytes;
}

SbBool SoTextureImageElement::containsTransparency(SoState *state) {
  SbVec2s s;
  int nc;
  get(state, s, nc);
  // No image gives nc = 0 and so FALSE.
  return nc == 2 || nc == 4;
}

const unsigned char *SoTextureImageElement::getDefault(SbVec2s &s, int &nc) {
  s.setValue(0, 0);
  nc = 0;
  return nullptr;
}
