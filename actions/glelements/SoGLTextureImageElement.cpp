/*
 * Uploads texture images to GL and keeps the number of the display list that can replay them, -1
 * meaning none. The static set stores image and list in the current level and sends them, while
 * pop sends the uncovered level again. Both end in send, which replays a list when there is one
 * and otherwise uploads through GLU.
 */
#include "SoGLTextureImageElement.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include "SoCacheElement.h"
#include "SoGLTextureEnabledElement.h"
#include "SoGLTextureQualityElement.h"
#include "SoState.h"

SO_ELEMENT_SOURCE(SoGLTextureImageElement);

void SoGLTextureImageElement::initClass() { SO_ELEMENT_INIT_CLASS(SoGLTextureImageElement, SoTextureImageElement); }

SoGLTextureImageElement::SoGLTextureImageElement() : list(-1) {}

SoGLTextureImageElement::~SoGLTextureImageElement() {}

void SoGLTextureImageElement::init(SoState *state) {
  SoTextureImageElement::init(state);
  list = -1;
}

void SoGLTextureImageElement::push(SoState *state) {
  SoTextureImageElement::push(state);
  list = static_cast<const SoGLTextureImageElement *>(getNextInStack())->list;
}

int SoGLTextureImageElement::set(SoState *state, SoNode *node, const SbVec2s &s, int nc, const unsigned char *b,
                                 int displayList) {
  if (s[0] == 0 || s[1] == 0 || nc == 0 || nc < 1 || nc > 4) {
    SoGLTextureEnabledElement::set(state, nullptr, FALSE);
    return -1;
  }
  // With quality 0 texturing is not turned on here; SoGLTextureQualityElement::set does that later
  // if an image is present.
  if (SoGLTextureQualityElement::get(state) > 0.0f) SoGLTextureEnabledElement::set(state, nullptr, TRUE);
  SoGLTextureImageElement *elt = static_cast<SoGLTextureImageElement *>(getElement(state, classStackIndex, node));
  if (elt == nullptr) return -1;
  // Image and list must be in place before send, which reads both.
  elt->store(s, nc, b);
  elt->list = displayList;
  elt->send(state, TRUE);
  return elt->list;
}

void SoGLTextureImageElement::pop(SoState *state, const SoElement *) {
  if (!hasImage()) return;
  capture(state);
  // The outer texture comes back; a level without a list of its own is
  // uploaded again without making one (no node would own it).
  send(state, FALSE);
}

void SoGLTextureImageElement::send(SoState *state, SbBool makeList) {
  if (list >= 0) {
    glCallList(static_cast<GLuint>(list));
    return;
  }
  // GL cannot define one list inside another, so none is started while a cache is open.
  SbBool newList = makeList && !SoCacheElement::anyOpen(state);
  if (newList) {
    list = static_cast<int>(glGenLists(1));
    glNewList(static_cast<GLuint>(list), GL_COMPILE_AND_EXECUTE);
  }
  // GL by default expects rows padded to 4 bytes: 5 pixels of 3 components make 15 bytes, so
  // alignment 1 is needed.
  SbBool unaligned = (size[0] * numComponents) % 4 != 0;
  if (unaligned) glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Leftover scales or biases would alter the uploaded colors.
  glPixelTransferf(GL_RED_SCALE, 1.0f);
  glPixelTransferf(GL_GREEN_SCALE, 1.0f);
  glPixelTransferf(GL_BLUE_SCALE, 1.0f);
  glPixelTransferf(GL_ALPHA_SCALE, 1.0f);
  glPixelTransferf(GL_RED_BIAS, 0.0f);
  glPixelTransferf(GL_GREEN_BIAS, 0.0f);
  glPixelTransferf(GL_BLUE_BIAS, 0.0f);
  glPixelTransferf(GL_ALPHA_BIAS, 0.0f);
  // Indexed by component count less one; set admits only 1 to 4.
  static const GLenum formats[] = {GL_LUMINANCE, GL_LUMINANCE_ALPHA, GL_RGB, GL_RGBA};
  gluBuild2DMipmaps(GL_TEXTURE_2D, numComponents, size[0], size[1], formats[numComponents - 1], GL_UNSIGNED_BYTE,
                    bytes);
  if (unaligned) glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  if (newList) glEndList();
}
