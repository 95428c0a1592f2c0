/*
 * Gives each added clip plane the GL plane of the same number, and switches the planes of a level
 * off when it is popped.
 */
#include "SoGLClipPlaneElement.h"

#include <GL/gl.h>

SO_ELEMENT_SOURCE(SoGLClipPlaneElement);
int SoGLClipPlaneElement::maxGLPlanes = -1;

void SoGLClipPlaneElement::initClass() { SO_ELEMENT_INIT_CLASS(SoGLClipPlaneElement, SoClipPlaneElement); }

SoGLClipPlaneElement::SoGLClipPlaneElement() {}

SoGLClipPlaneElement::~SoGLClipPlaneElement() {}

int SoGLClipPlaneElement::getMaxGLPlanes() {
  // A negative value means not asked yet; the query needs a current GL context.
  if (maxGLPlanes < 0) {
    GLint n = 0;
    glGetIntegerv(GL_MAX_CLIP_PLANES, &n);
    maxGLPlanes = n;
  }
  return maxGLPlanes;
}

void SoGLClipPlaneElement::pop(SoState *state, const SoElement *prevTopElement) {
  capture(state);
  const SoGLClipPlaneElement *popped = static_cast<const SoGLClipPlaneElement *>(prevTopElement);
  if (popped != nullptr) {
    int end = popped->getNum() < getMaxGLPlanes() ? popped->getNum() : getMaxGLPlanes();
    // With startIndex 2, 5 planes and a limit of 6, planes 2, 3 and 4 go off.
    for (int i = popped->startIndex; i < end; i++) glDisable(GL_CLIP_PLANE0 + i);
  }
  SoClipPlaneElement::pop(state, prevTopElement);
}

void SoGLClipPlaneElement::addToElt(const SbPlane &plane, const SbMatrix &modelMatrix) {
  SoClipPlaneElement::addToElt(plane, modelMatrix);
  int index = getNum() - 1;
  if (index >= getMaxGLPlanes()) return;
  const SbVec3f &n = plane.getNormal();
  // SbPlane holds n·p = distance and GL keeps points where n·p + d >= 0, so the distance changes
  // sign. GL also applies the modelview matrix current at the glClipPlane call.
  GLdouble equation[4] = {n[0], n[1], n[2], -static_cast<GLdouble>(plane.getDistanceFromOrigin())};
  glClipPlane(GL_CLIP_PLANE0 + index, equation);
  glEnable(GL_CLIP_PLANE0 + index);
}
