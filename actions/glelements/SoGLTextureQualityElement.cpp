/*
 * Stores the texture quality and turns it into GL's minification and magnification filters. The
 * static set also switches texturing, reading the current image to see whether there is one to
 * show. SoGLTextureImageElement::set makes the matching test of the quality, so image and quality
 * may be set in either order.
 */
#include "SoGLTextureQualityElement.h"

#include <GL/gl.h>

#include "SoGLTextureEnabledElement.h"
#include "SoTextureImageElement.h"

SO_ELEMENT_SOURCE(SoGLTextureQualityElement);

void SoGLTextureQualityElement::initClass() { SO_ELEMENT_INIT_CLASS(SoGLTextureQualityElement, SoFloatElement); }

SoGLTextureQualityElement::SoGLTextureQualityElement() {}

SoGLTextureQualityElement::~SoGLTextureQualityElement() {}

void SoGLTextureQualityElement::init(SoState *state) {
  SoGLLazyElement::init(state);
  // Comes after the base init so that this starting value is the one that stays.
  data = 0.5f;
}

void SoGLTextureQualityElement::set(SoState *state, SoNode *node, float quality) {
  SoGLTextureQualityElement *elt = static_cast<SoGLTextureQualityElement *>(getElement(state, classStackIndex, node));
  if (elt == nullptr) return;
  if (quality != 0.0f) {
    SbVec2s size;
    int components;
    SoTextureImageElement::get(state, size, components);
    if (size[0] != 0 && size[1] != 0 && components != 0) SoGLTextureEnabledElement::set(state, nullptr, TRUE);
  } else {
    SoGLTextureEnabledElement::set(state, nullptr, FALSE);
  }
  elt->setElt(quality);
}

void SoGLTextureQualityElement::send() {
  // The filters improve in steps: 0.3 picks GL_NEAREST_MIPMAP_NEAREST with nearest magnification,
  // while 0.5 already falls in the band with GL_LINEAR_MIPMAP_NEAREST and linear magnification.
  double q = data;
  GLint mag = GL_NEAREST, min = GL_NEAREST;
  if (q < 0.125) {
    min = GL_NEAREST;
  } else if (q < 0.25) {
    min = GL_LINEAR;
  } else if (q < 0.375) {
    min = GL_NEAREST_MIPMAP_NEAREST;
  } else if (q < 0.5) {
    min = GL_NEAREST_MIPMAP_LINEAR;
  } else if (q < 0.75) {
    mag = GL_LINEAR;
    min = GL_LINEAR_MIPMAP_NEAREST;
  } else {
    mag = GL_LINEAR;
    min = GL_LINEAR_MIPMAP_LINEAR;
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
}
