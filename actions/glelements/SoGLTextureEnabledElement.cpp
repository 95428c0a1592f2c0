/*
 * Turns GL_TEXTURE_2D on or off from the stored number: a nonzero data enables it and zero
 * disables it.
 */
#include "SoGLTextureEnabledElement.h"

#include <GL/gl.h>

SO_ELEMENT_SOURCE(SoGLTextureEnabledElement);

void SoGLTextureEnabledElement::initClass() { SO_ELEMENT_INIT_CLASS(SoGLTextureEnabledElement, SoLongElement); }

SoGLTextureEnabledElement::SoGLTextureEnabledElement() {}

SoGLTextureEnabledElement::~SoGLTextureEnabledElement() {}

void SoGLTextureEnabledElement::send() {
  if (data)
    glEnable(GL_TEXTURE_2D);
  else
    glDisable(GL_TEXTURE_2D);
}
