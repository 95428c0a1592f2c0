/*
 * Sends the low 16 bits of the pattern to GL as a line stipple, one pixel per bit.
 */
#include "SoGLLinePatternElement.h"

#include <GL/gl.h>

SO_ELEMENT_SOURCE(SoGLLinePatternElement);

void SoGLLinePatternElement::initClass() { SO_ELEMENT_INIT_CLASS(SoGLLinePatternElement, SoLinePatternElement); }

SoGLLinePatternElement::SoGLLinePatternElement() {}

SoGLLinePatternElement::~SoGLLinePatternElement() {}

void SoGLLinePatternElement::send() {
  // With all 16 bits set there are no gaps, so stippling goes off; 0x00FF would draw 8 pixels and
  // skip 8.
  if ((data & 0xFFFF) == 0xFFFF) {
    glDisable(GL_LINE_STIPPLE);
  } else {
    glEnable(GL_LINE_STIPPLE);
    glLineStipple(1, static_cast<GLushort>(data & 0xFFFF));
  }
}
