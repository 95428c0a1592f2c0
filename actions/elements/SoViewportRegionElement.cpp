/*
 * Keeps the window and viewport region of an action in the traversal state. A push copies the
 * region from the entry below, and set replaces it through the virtual setElt. There are two ways
 * to read it: get for general use, and getForView for a camera, which tells open caches about the
 * read in its own way.
 */
#include "SoViewportRegionElement.h"

#include "SoCacheElement.h"
#include "SoState.h"

SO_ELEMENT_SOURCE(SoViewportRegionElement);
SbViewportRegion *SoViewportRegionElement::emptyViewportRegion = nullptr;

void SoViewportRegionElement::initClass() {
  SO_ELEMENT_INIT_CLASS(SoViewportRegionElement, SoElement);
  // Both readers dereference this region when the state has no element, so initClass must run
  // before them. The test keeps a repeated call from replacing a region still referred to.
  if (emptyViewportRegion == nullptr) emptyViewportRegion = new SbViewportRegion(0, 0);
}

SoViewportRegionElement::SoViewportRegionElement() {}

SoViewportRegionElement::~SoViewportRegionElement() {}

void SoViewportRegionElement::init(SoState *) { viewportRegion = SbViewportRegion(100, 100); }

void SoViewportRegionElement::push(SoState *) {
  viewportRegion = static_cast<const SoViewportRegionElement *>(getNextInStack())->viewportRegion;
}

void SoViewportRegionElement::set(SoState *state, const SbViewportRegion &region) {
  SoViewportRegionElement *elt = static_cast<SoViewportRegionElement *>(getElement(state, classStackIndex));
  if (elt != nullptr) elt->setElt(region);
}

const SbViewportRegion &SoViewportRegionElement::get(SoState *state) {
  const SoViewportRegionElement *elt =
      static_cast<const SoViewportRegionElement *>(getConstElement(state, classStackIndex));
  return elt != nullptr ? elt->viewportRegion : *emptyViewportRegion;
}

const SbViewportRegion &SoViewportRegionElement::getForView(SoState *state) {
  // Asks the state directly, not through the static getConstElement that get uses, because the
  // dependency is reported separately below.
  const SoViewportRegionElement *elt =
      static_cast<const SoViewportRegionElement *>(state->getConstElement(classStackIndex));
  if (elt == nullptr) return *emptyViewportRegion;
  // Without an open cache there is nothing to record.
  if (state->isCacheOpen()) SoCacheElement::cameraReadsViewport(state, elt);
  return elt->viewportRegion;
}

void SoViewportRegionElement::setElt(const SbViewportRegion &region) { viewportRegion = region; }

SbBool SoViewportRegionElement::matches(const SoElement *elt) const {
  return viewportRegion == static_cast<const SoViewportRegionElement *>(elt)->viewportRegion;
}

SoElement *SoViewportRegionElement::copyMatchInfo() const {
  SoViewportRegionElement *result = static_cast<SoViewportRegionElement *>(getTypeId().createInstance());
  if (result != nullptr) result->viewportRegion = viewportRegion;
  return result;
}
