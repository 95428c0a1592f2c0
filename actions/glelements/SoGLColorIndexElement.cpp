/*
 * Sends a colour-map index as GL's current index, going through a table of eight pixel values when
 * the window is an overlay one.
 */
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
  // New values may stand behind the same index, so the next send must not be skipped.
  indexSent = -1;
}

void SoGLColorIndexElement::send(int index) {
  if (index == indexSent) return;
  int32_t v = values[index];
  // Translates only the number given to GL; the stored list is untouched, and indexSent stays a
  // position in that list.
  if (glXIsOverlayKRV()) v = static_cast<int32_t>(getOverlayPixelKRV(v));
  glIndexi(v);
  indexSent = index;
}

namespace {
// The overlay planes' 8 allocated cells, as the GL widget filled them.
unsigned long overlayPixels[8];
}  // namespace

void setOverlayPixelsKRV(const unsigned long pixels[8]) {
  for (int i = 0; i < 8; i++) overlayPixels[i] = pixels[i];
}

unsigned long getOverlayPixelKRV(int index) {
  // Index 0 gives 0 without a look at the table, while 9 reads cell 7.
  if (index == 0) return 0;
  if (index < 0) index = 0;
  if (index > 7) index = 7;
  return overlayPixels[index];
}
