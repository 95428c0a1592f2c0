/*
 * Sends one diffuse colour with its alpha to GL, as material or as the current colour, from a list
 * of colours or of packed values. Both setters clear the index sent last, because the same index
 * may then mean a different value.
 */
#include "SoGLDiffuseColorElement.h"

#include <GL/gl.h>

SO_ELEMENT_SOURCE(SoGLDiffuseColorElement);

void SoGLDiffuseColorElement::initClass() {
  SO_ELEMENT_INIT_CLASS(SoGLDiffuseColorElement, SoDiffuseColorElement);
  // Its push sets every member.
  setReusedAtPush(classTypeId);
}

SoGLDiffuseColorElement::SoGLDiffuseColorElement() {}

SoGLDiffuseColorElement::~SoGLDiffuseColorElement() {}

void SoGLDiffuseColorElement::setElt(int32_t count, const SbColor *colors) {
  SoDiffuseColorElement::setElt(count, colors);
  indexSent = -1;
}

void SoGLDiffuseColorElement::setPackedElt(int32_t count, const uint32_t *values) {
  SoDiffuseColorElement::setPackedElt(count, values);
  indexSent = -1;
}

void SoGLDiffuseColorElement::send(int index, float transparency, SbBool asColor, SbBool force) {
  // Only the index is compared, so a new transparency or asColor with the same index takes effect
  // only with force.
  if (index == indexSent && !force) return;
  if (packed) {
    // Red is in the lowest byte and alpha in the highest: 0x80FF0040 gives red 64, green 0, blue
    // 255 and alpha 128.
    uint32_t v = packedValues[index];
    if (asColor) {
      glColor4ub(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF, (v >> 24) & 0xFF);
    } else {
      const GLfloat rgba[4] = {(v & 0xFF) / 255.0f, ((v >> 8) & 0xFF) / 255.0f, ((v >> 16) & 0xFF) / 255.0f,
                               ((v >> 24) & 0xFF) / 255.0f};
      glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, rgba);
    }
  } else {
    const SbColor &c = values[index];
    if (asColor) {
      const GLfloat rgba[4] = {c[0], c[1], c[2], static_cast<float>(1.0 - transparency)};
      glColor4fv(rgba);
    } else {
      sendColor(c, transparency);
    }
  }
  indexSent = index;
}

void SoGLDiffuseColorElement::sendColor(const SbColor &c, float transparency) {
  const GLfloat rgba[4] = {c[0], c[1], c[2], static_cast<float>(1.0 - transparency)};
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, rgba);
}
