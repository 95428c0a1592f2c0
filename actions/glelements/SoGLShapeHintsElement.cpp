/*
 * Turns the shape hints into GL's front-face, culling and two-sided lighting settings. The setters
 * compare old and new values, update the base class, and then send only on a real change. A level
 * that changes nothing relies on what the level below sent, so open caches must record that level
 * instead. pop compares the popped hints with the uncovered ones and sends only if they differ.
 */
#include "SoGLShapeHintsElement.h"

#include <GL/gl.h>

#include "SoGLLazyElement.h"
#include "SoState.h"

SO_ELEMENT_SOURCE(SoGLShapeHintsElement);

void SoGLShapeHintsElement::initClass() {
  SO_ELEMENT_INIT_CLASS(SoGLShapeHintsElement, SoShapeHintsElement);
  // Its push sets every member.
  setReusedAtPush(classTypeId);
}

SoGLShapeHintsElement::SoGLShapeHintsElement() : pushedState(nullptr) {}

SoGLShapeHintsElement::~SoGLShapeHintsElement() {}

void SoGLShapeHintsElement::init(SoState *state) {
  SoShapeHintsElement::init(state);
  pushedState = nullptr;
  if (!initialSendsSuppressed(state)) send();
}

void SoGLShapeHintsElement::push(SoState *state) {
  SoShapeHintsElement::push(state);
  pushedState = state;
}

void SoGLShapeHintsElement::pop(SoState *state, const SoElement *prevTopElement) {
  capture(state);
  pushedState = nullptr;
  const SoGLShapeHintsElement *popped = static_cast<const SoGLShapeHintsElement *>(prevTopElement);
  // With no popped level there is nothing to compare, so the hints are sent.
  if (popped == nullptr || popped->vertexOrdering != vertexOrdering || popped->shapeType != shapeType ||
      popped->filled != filled || popped->clipped != clipped)
    send();
}

void SoGLShapeHintsElement::sendOrCapture(SbBool changed) {
  if (changed) {
    send();
    // This level has now sent hints of its own, so later calls need not record the level below.
    pushedState = nullptr;
  } else if (pushedState != nullptr && pushedState->isCacheOpen()) {
    getNextInStack()->captureThis(pushedState);
  }
}

void SoGLShapeHintsElement::setElt(int ordering, int type, int face) {
  // AS_IS is resolved first, so that it does not count as a change.
  if (ordering == ORDERING_AS_IS) ordering = vertexOrdering;
  if (type == SHAPE_TYPE_AS_IS) type = shapeType;
  // Compared before the base class overwrites the old values. The face type is left out, as it
  // affects nothing sent.
  SbBool changed = ordering != vertexOrdering || type != shapeType;
  SoShapeHintsElement::setElt(ordering, type, face);
  sendOrCapture(changed);
}

void SoGLShapeHintsElement::setEltFilled(SbBool flag) {
  SbBool changed = flag != filled;
  SoShapeHintsElement::setEltFilled(flag);
  sendOrCapture(changed);
}

void SoGLShapeHintsElement::setEltClipped(SbBool flag) {
  SbBool changed = flag != clipped;
  SoShapeHintsElement::setEltClipped(flag);
  sendOrCapture(changed);
}

void SoGLShapeHintsElement::send() const { sendHints(vertexOrdering, shapeType, filled, clipped); }

void SoGLShapeHintsElement::sendHints(int ordering, int type, SbBool isFilled, SbBool isClipped) {
  // Without a known ordering GL cannot tell front from back, so nothing is culled and lighting is
  // one-sided.
  if (ordering == UNKNOWN_ORDERING) {
    glDisable(GL_CULL_FACE);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);
    return;
  }
  glFrontFace(ordering == CLOCKWISE ? GL_CW : GL_CCW);
  // Back faces are hidden only in a closed, filled, unclipped solid. A clipped solid shows its
  // inside, so it gets no culling and two-sided lighting.
  if (type == SOLID && isFilled && !isClipped) {
    glEnable(GL_CULL_FACE);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);
  } else {
    glDisable(GL_CULL_FACE);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
  }
}

void SoGLShapeHintsElement::sendSolid(SoState *state) {
  const SoGLShapeHintsElement *elt =
      static_cast<const SoGLShapeHintsElement *>(state->getConstElement(classStackIndex));
  // Only ordering and type are replaced; filled and clipped come from the level in force, so a
  // clipped state still prevents culling.
  if (elt != nullptr) sendHints(COUNTERCLOCKWISE, SOLID, elt->filled, elt->clipped);
}

void SoGLShapeHintsElement::resend(SoState *state) {
  const SoGLShapeHintsElement *elt =
      static_cast<const SoGLShapeHintsElement *>(state->getConstElement(classStackIndex));
  if (elt != nullptr) elt->send();
}
