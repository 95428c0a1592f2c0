#include "SoGLColorIndexElement.h"

#include <GL/gl.h>
#include <GL/glx.h>

SO_ELEMENT_SOURCE(SoGLColorIndexElement);
const int32_t SoGLColorIndexBase::defaultIndex = 1;

SoGLColorIndexBase::SoGLColorIndexBase() : SoReplacedListElement<int32_t>(&defaultIndex) {}

void SoGLColorIndexElement::initClass() { SO_ELEMENT_INIT_CLASS(SoGLColorIndexElement, SoReplacedElement); }

SoGLColorIndexElement::SoGLColorIndexElement() {}

SoGLColorIndexElement::~SoGLColorIndexElement() {}

void SoGLColorIndexElement::setElt(int32_t count, const int32_t *indices) {
  SoReplacedListElement<int32_t>::setElt(count, indices);
  indexSent = -1;
}

void SoGLColorIndexElement::send(int index) {
  if (index == indexSent) return;
  int32_t v = values[index];
  if (glXIsOverlayKRV()) v = static_cast<int32_t>(getOverlayPixelKRV(v));
  glIndexi(v);
  indexSent = index;
}

// Until the GL widget's table is part of the program, no overlay colour
// is known: every index gives pixel 0. The widget's definition replaces
// this one.
__attribute__((weak)) unsigned long getOverlayPixelKRV(int) { return 0; }
