/*
 * Carries the rendering pass number through the state without sending anything to GL. A new level
 * starts with the number of the level below, set changes it on the current level, and a pop
 * uncovers the old number. matches compares an element with a copy from copyMatchInfo by this
 * number alone.
 */
#include "SoGLRenderPassElement.h"

SO_ELEMENT_SOURCE(SoGLRenderPassElement);

void SoGLRenderPassElement::initClass() { SO_ELEMENT_INIT_CLASS(SoGLRenderPassElement, SoElement); }

SoGLRenderPassElement::SoGLRenderPassElement() : passNumber(0) {}

SoGLRenderPassElement::~SoGLRenderPassElement() {}

void SoGLRenderPassElement::init(SoState *) { passNumber = 0; }

void SoGLRenderPassElement::push(SoState *) {
  passNumber = static_cast<const SoGLRenderPassElement *>(getNextInStack())->passNumber;
}

void SoGLRenderPassElement::set(SoState *state, int pass) {
  SoGLRenderPassElement *elt = static_cast<SoGLRenderPassElement *>(getElement(state, classStackIndex));
  if (elt != nullptr) elt->passNumber = pass;
}

int SoGLRenderPassElement::get(SoState *state) {
  const SoGLRenderPassElement *elt =
      static_cast<const SoGLRenderPassElement *>(getConstElement(state, classStackIndex));
  // Without the element in the state, the pass reads as 0, the same as the first.
  return elt != nullptr ? elt->passNumber : 0;
}

SbBool SoGLRenderPassElement::matches(const SoElement *elt) const {
  return passNumber == static_cast<const SoGLRenderPassElement *>(elt)->passNumber;
}

SoElement *SoGLRenderPassElement::copyMatchInfo() const {
  SoGLRenderPassElement *result = static_cast<SoGLRenderPassElement *>(getTypeId().createInstance());
  // The copy carries only what matches compares.
  if (result != nullptr) result->passNumber = passNumber;
  return result;
}
