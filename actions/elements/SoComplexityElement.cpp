/*
 * Keeps the subdivision value together with an upper cap and a flag for keeping faces. set and
 * setCap both store the lower of value and cap, so the cap holds whichever of them is called
 * first. push hands the cap and flag on to the next depth, while matches and copyMatchInfo use the
 * same three fields, so that a cache compares the whole setting and not just the value.
 */
#include "SoComplexityElement.h"

#include <limits>

SO_ELEMENT_SOURCE(SoComplexityElement);

void SoComplexityElement::initClass() { SO_ELEMENT_INIT_CLASS(SoComplexityElement, SoFloatElement); }

SoComplexityElement::SoComplexityElement() : cap(std::numeric_limits<float>::infinity()), facesKept(FALSE) {}

SoComplexityElement::~SoComplexityElement() {}

void SoComplexityElement::init(SoState *) {
  data = getDefault();
  cap = std::numeric_limits<float>::infinity();
  facesKept = FALSE;
}

void SoComplexityElement::push(SoState *state) {
  SoFloatElement::push(state);
  const SoComplexityElement *below = static_cast<const SoComplexityElement *>(getNextInStack());
  // These two fields belong to this class, so they are copied here; a new instance would otherwise
  // keep the constructor's infinite cap.
  cap = below->cap;
  facesKept = below->facesKept;
}

SbBool SoComplexityElement::matches(const SoElement *elt) const {
  const SoComplexityElement *other = static_cast<const SoComplexityElement *>(elt);
  return data == other->data && cap == other->cap && facesKept == other->facesKept;
}

SoElement *SoComplexityElement::copyMatchInfo() const {
  SoComplexityElement *result = static_cast<SoComplexityElement *>(getTypeId().createInstance());
  if (result != nullptr) {
    result->data = data;
    result->cap = cap;
    result->facesKept = facesKept;
  }
  return result;
}

void SoComplexityElement::set(SoState *state, SoNode *node, float value) {
  const SoComplexityElement *now = static_cast<const SoComplexityElement *>(getConstElement(state, classStackIndex));
  if (now == nullptr) return;
  // With a cap of 0.3, a value of 0.7 is stored as 0.3 and 0.2 stays 0.2; an infinite cap lowers
  // nothing.
  const float most = now->cap;
  SoComplexityElement *elt = static_cast<SoComplexityElement *>(getElement(state, classStackIndex, node));
  // A NaN value stays NaN (the shapes take it as 0).
  if (elt != nullptr) elt->setElt(most < value ? most : value);
}

void SoComplexityElement::setCap(SoState *state, SoNode *node, float most) {
  const SoComplexityElement *now = static_cast<const SoComplexityElement *>(getConstElement(state, classStackIndex));
  // Caps only tighten: after a cap of 0.3, one of 0.6 fails this test and is ignored, as is an
  // equal or NaN cap.
  if (now == nullptr || !(most < now->cap)) return;
  const float value = now->data;
  SoComplexityElement *elt = static_cast<SoComplexityElement *>(getElement(state, classStackIndex, node));
  if (elt == nullptr) return;
  elt->cap = most;
  // The value in place is lowered at once: 0.5 under a new cap of 0.3 becomes 0.3.
  elt->setElt(most < value ? most : value);
}

float SoComplexityElement::getCap(SoState *state) {
  const SoComplexityElement *elt = static_cast<const SoComplexityElement *>(getConstElement(state, classStackIndex));
  return elt != nullptr ? elt->cap : std::numeric_limits<float>::infinity();
}

void SoComplexityElement::keepFaces(SoState *state, SoNode *node) {
  const SoComplexityElement *now = static_cast<const SoComplexityElement *>(getConstElement(state, classStackIndex));
  if (now == nullptr || now->facesKept) return;
  SoComplexityElement *elt = static_cast<SoComplexityElement *>(getElement(state, classStackIndex, node));
  if (elt != nullptr) elt->facesKept = TRUE;
}

SbBool SoComplexityElement::areFacesKept(SoState *state) {
  const SoComplexityElement *elt = static_cast<const SoComplexityElement *>(getConstElement(state, classStackIndex));
  return elt != nullptr && elt->facesKept;
}
