/*
 * Gives the stored value to GL unchanged as the wrap mode of s, so data must be a GL wrap
 * constant.
 */
#include "SoGLTextureWrapSElement.h"

#include <GL/gl.h>

SO_ELEMENT_SOURCE(SoGLTextureWrapSElement);

void SoGLTextureWrapSElement::initClass() { SO_ELEMENT_INIT_CLASS(SoGLTextureWrapSElement, SoTextureWrapSElement); }

SoGLTextureWrapSElement::SoGLTextureWrapSElement() {}

SoGLTextureWrapSElement::~SoGLTextureWrapSElement() {}

void SoGLTextureWrapSElement::send() { glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, data); }
