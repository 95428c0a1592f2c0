/*
 * Tracks the part of the window to redraw and sends it to GL as a scissor box in pixels. The
 * static set skips a box equal to the one already sent. The unsent flag marks a level whose box
 * has not gone to GL, which makes the first set send even the default box. On a pop the level
 * either adopts the popped box or sends its own again.
 */
#include "SoGLUpdateAreaElement.h"

#include <GL/gl.h>

#include "SoState.h"
#include "SoViewportRegionElement.h"

SO_ELEMENT_SOURCE(SoGLUpdateAreaElement);

void SoGLUpdateAreaElement::initClass() { SO_ELEMENT_INIT_CLASS(SoGLUpdateAreaElement, SoElement); }

SoGLUpdateAreaElement::SoGLUpdateAreaElement() : origin(0, 0), size(1, 1), unsent(TRUE) {}

SoGLUpdateAreaElement::~SoGLUpdateAreaElement() {}

void SoGLUpdateAreaElement::init(SoState *) {
  origin.setValue(0, 0);
  size.setValue(1, 1);
  unsent = TRUE;
}

void SoGLUpdateAreaElement::push(SoState *) {
  const SoGLUpdateAreaElement *below = static_cast<const SoGLUpdateAreaElement *>(getNextInStack());
  origin = below->origin;
  size = below->size;
  unsent = below->unsent;
}

void SoGLUpdateAreaElement::pop(SoState *state, const SoElement *prevTopElement) {
  const SoGLUpdateAreaElement *popped = static_cast<const SoGLUpdateAreaElement *>(prevTopElement);
  // This level's box was never sent, so the popped one is taken over and counts as sent; no GL
  // call is made.
  if (unsent && popped != nullptr) {
    origin = popped->origin;
    size = popped->size;
    unsent = FALSE;
    return;
  }
  capture(state);
  send(state);
}

void SoGLUpdateAreaElement::set(SoState *state, const SbVec2f &newOrigin, const SbVec2f &newSize) {
  SoGLUpdateAreaElement *elt = static_cast<SoGLUpdateAreaElement *>(getElement(state, classStackIndex));
  if (elt == nullptr) return;
  if (!elt->unsent && elt->origin == newOrigin && elt->size == newSize) return;
  elt->origin = newOrigin;
  elt->size = newSize;
  elt->unsent = FALSE;
  elt->send(state);
}

SbBool SoGLUpdateAreaElement::get(SoState *state, SbVec2f &originOut, SbVec2f &sizeOut) {
  const SoGLUpdateAreaElement *elt =
      static_cast<const SoGLUpdateAreaElement *>(getConstElement(state, classStackIndex));
  // Without an element the whole window counts as updated.
  if (elt == nullptr) {
    originOut.setValue(0, 0);
    sizeOut.setValue(1, 1);
    return TRUE;
  }
  originOut = elt->origin;
  sizeOut = elt->size;
  return originOut == SbVec2f(0, 0) && sizeOut == SbVec2f(1, 1);
}

void SoGLUpdateAreaElement::send(SoState *state) const {
  const SbVec2s &window = SoViewportRegionElement::get(state).getWindowSize();
  // Fractions become pixels, cut toward zero: in a 640 by 480 window, origin (0.25, 0.5) and size
  // (0.5, 0.5) give the box 160, 240, 320, 240.
  float w = window[0], h = window[1];
  glScissor(static_cast<GLint>(origin[0] * w), static_cast<GLint>(origin[1] * h), static_cast<GLsizei>(size[0] * w),
            static_cast<GLsizei>(size[1] * h));
}

SbBool SoGLUpdateAreaElement::matches(const SoElement *elt) const {
  const SoGLUpdateAreaElement *other = static_cast<const SoGLUpdateAreaElement *>(elt);
  // Only the box is compared; unsent is about GL and is left out here and in copyMatchInfo.
  return origin == other->origin && size == other->size;
}

SoElement *SoGLUpdateAreaElement::copyMatchInfo() const {
  SoGLUpdateAreaElement *result = static_cast<SoGLUpdateAreaElement *>(getTypeId().createInstance());
  if (result != nullptr) {
    result->origin = origin;
    result->size = size;
  }
  return result;
}
