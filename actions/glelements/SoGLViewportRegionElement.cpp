/*
 * Sends the viewport rectangle to glViewport in pixels and avoids repeating one that was already
 * sent. The unsent flag stays TRUE until a region is sent or taken over, and push copies it so
 * that a new level knows whether the inherited region was sent.
 */
#include "SoGLViewportRegionElement.h"

#include <GL/gl.h>

SO_ELEMENT_SOURCE(SoGLViewportRegionElement);

void SoGLViewportRegionElement::initClass() {
  SO_ELEMENT_INIT_CLASS(SoGLViewportRegionElement, SoViewportRegionElement);
}

SoGLViewportRegionElement::SoGLViewportRegionElement() : unsent(TRUE) {}

SoGLViewportRegionElement::~SoGLViewportRegionElement() {}

void SoGLViewportRegionElement::init(SoState *state) {
  SoViewportRegionElement::init(state);
  unsent = TRUE;
}

void SoGLViewportRegionElement::push(SoState *state) {
  SoViewportRegionElement::push(state);
  unsent = static_cast<const SoGLViewportRegionElement *>(getNextInStack())->unsent;
}

void SoGLViewportRegionElement::pop(SoState *state, const SoElement *prevTopElement) {
  const SoGLViewportRegionElement *popped = static_cast<const SoGLViewportRegionElement *>(prevTopElement);
  if (unsent && popped != nullptr) {
    // GL shows what the popped element sent: take it over.
    viewportRegion = popped->viewportRegion;
    // From here on, setting an equal region at this level is skipped.
    unsent = FALSE;
    return;
  }
  capture(state);
  send();
}

void SoGLViewportRegionElement::setElt(const SbViewportRegion &region) {
  // While unsent is TRUE the stored region has not reached GL, so even an equal one must be sent.
  if (!unsent && region == viewportRegion) return;
  viewportRegion = region;
  unsent = FALSE;
  send();
}

void SoGLViewportRegionElement::send() const {
  const SbVec2s &origin = viewportRegion.getViewportOriginPixels();
  const SbVec2s &size = viewportRegion.getViewportSizePixels();
  glViewport(origin[0], origin[1], size[0], size[1]);
}
