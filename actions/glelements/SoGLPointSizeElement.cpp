/*
 * Sends the point size to GL in pixels, using the resolution of the viewport found through the
 * remembered state.
 */
#include "SoGLPointSizeElement.h"

#include <GL/gl.h>

#include <cstdlib>

#include "SoViewportRegionElement.h"

SO_ELEMENT_SOURCE(SoGLPointSizeElement);

void SoGLPointSizeElement::initClass() { SO_ELEMENT_INIT_CLASS(SoGLPointSizeElement, SoPointSizeElement); }

SoGLPointSizeElement::SoGLPointSizeElement() {}

SoGLPointSizeElement::~SoGLPointSizeElement() {}

void SoGLPointSizeElement::init(SoState *state) {
  pushedOrInitState = state;
  SoGLLazyElement::init(state);
}

void SoGLPointSizeElement::push(SoState *state) {
  SoGLLazyElement::push(state);
  pushedOrInitState = state;
}

void SoGLPointSizeElement::send() {
  // Size 0 stands for one pixel, as GL rejects a size of 0.
  if (data == 0.0f) {
    glPointSize(1.0f);
    return;
  }
  // 72 points make an inch: at 144 pixels per inch, size 3 becomes 6 pixels.
  float perPoint = static_cast<float>(SoViewportRegionElement::get(pushedOrInitState).getPixelsPerInch() / 72.0);
  glPointSize(data * perPoint);
}
