/*
 * Turns a line width in points into pixels through the viewport's resolution and sends it to GL.
 */
#include "SoGLLineWidthElement.h"

#include <GL/gl.h>

#include <cstdlib>

#include "SoViewportRegionElement.h"

SO_ELEMENT_SOURCE(SoGLLineWidthElement);

void SoGLLineWidthElement::initClass() { SO_ELEMENT_INIT_CLASS(SoGLLineWidthElement, SoLineWidthElement); }

SoGLLineWidthElement::SoGLLineWidthElement() {}

SoGLLineWidthElement::~SoGLLineWidthElement() {}

void SoGLLineWidthElement::init(SoState *state) {
  // Set before the base init, which may call send, and send needs this state to find the viewport.
  pushedOrInitState = state;
  SoGLLazyElement::init(state);
}

void SoGLLineWidthElement::push(SoState *state) {
  SoGLLazyElement::push(state);
  pushedOrInitState = state;
}

void SoGLLineWidthElement::send() {
  // TSR_LINE_WIDTH (read at every send) keeps lines one pixel wide.
  if (data == 0.0f || getenv("TSR_LINE_WIDTH") != nullptr) {
    // GL rejects a width of 0, so 0 is sent as one pixel.
    glLineWidth(1.0f);
    return;
  }
  // A point is 1/72 inch: width 2 at 144 pixels per inch gives 4 pixels.
  float perPoint = static_cast<float>(SoViewportRegionElement::get(pushedOrInitState).getPixelsPerInch() / 72.0);
  glLineWidth(data * perPoint);
}
