/*
 * Gives the stored value to GL unchanged as the wrap mode of t, so data must be a GL wrap
 * constant.
 */
#include "SoGLTextureWrapTElement.h"

#include <GL/gl.h>

SO_ELEMENT_SOURCE(SoGLTextureWrapTElement);

void SoGLTextureWrapTElement::initClass() { SO_ELEMENT_INIT_CLASS(SoGLTextureWrapTElement, SoTextureWrapTElement); }

SoGLTextureWrapTElement::SoGLTextureWrapTElement() {}

SoGLTextureWrapTElement::~SoGLTextureWrapTElement() {}

void SoGLTextureWrapTElement::send() { glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, data); }
