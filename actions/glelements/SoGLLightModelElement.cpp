/*
 * Turns GL lighting off for the base-colour model and on for any other; in a colour-index window
 * it switches between flat and smooth shading as well.
 */
#include "SoGLLightModelElement.h"

#include <GL/gl.h>

SO_ELEMENT_SOURCE(SoGLLightModelElement);

void SoGLLightModelElement::initClass() { SO_ELEMENT_INIT_CLASS(SoGLLightModelElement, SoLightModelElement); }

SoGLLightModelElement::SoGLLightModelElement() {}

SoGLLightModelElement::~SoGLLightModelElement() {}

void SoGLLightModelElement::init(SoState *state) {
  GLboolean rgba = GL_TRUE;
  glGetBooleanv(GL_RGBA_MODE, &rgba);
  colorIndex = !rgba;
  // colorIndex must be set by now, because this init may call send, which reads it.
  SoGLLazyElement::init(state);
}

void SoGLLightModelElement::push(SoState *state) {
  SoGLLazyElement::push(state);
  // Taken from the level below, so GL is asked only at init.
  colorIndex = static_cast<const SoGLLightModelElement *>(getNextInStack())->colorIndex;
}

SbBool SoGLLightModelElement::isColorIndex(SoState *state) {
  const SoGLLightModelElement *elt =
      static_cast<const SoGLLightModelElement *>(getConstElement(state, classStackIndex));
  // The type test comes before the read of colorIndex, since an element of another class in this
  // slot would not have that member.
  return elt != nullptr && elt->getTypeId().isDerivedFrom(classTypeId) && elt->colorIndex;
}

void SoGLLightModelElement::send() {
  if (data == BASE_COLOR) {
    glDisable(GL_LIGHTING);
    if (colorIndex) glShadeModel(GL_FLAT);
  } else {
    glEnable(GL_LIGHTING);
    if (colorIndex) glShadeModel(GL_SMOOTH);
  }
}
