/*
 * Carries out each model matrix change twice, first in the base class and then on the local
 * bounding-box matrix. The change methods get no state argument, so init and push store the state
 * in the instance for them. An override that skipped the second step would let the two matrices
 * drift apart.
 */
#include "SoBBoxModelMatrixElement.h"

#include "SoLocalBBoxMatrixElement.h"

SO_ELEMENT_SOURCE(SoBBoxModelMatrixElement);

void SoBBoxModelMatrixElement::initClass() {
  SO_ELEMENT_INIT_CLASS(SoBBoxModelMatrixElement, SoModelMatrixElement);
  // Its push sets every member.
  setReusedAtPush(classTypeId);
}

SoBBoxModelMatrixElement::SoBBoxModelMatrixElement() : state(nullptr) {}

SoBBoxModelMatrixElement::~SoBBoxModelMatrixElement() {}

void SoBBoxModelMatrixElement::init(SoState *s) {
  SoModelMatrixElement::init(s);
  state = s;
}

void SoBBoxModelMatrixElement::push(SoState *s) {
  SoModelMatrixElement::push(s);
  // A pushed instance does not go through init here, so it must take the state itself.
  state = s;
}

void SoBBoxModelMatrixElement::reset(SoState *s, SoNode *node) {
  SoBBoxModelMatrixElement *elt = static_cast<SoBBoxModelMatrixElement *>(getElement(s, classStackIndex, node));
  if (elt != nullptr) {
    elt->makeEltIdentity();
    // Comes after the change so that the identity is recorded as coming from this node alone.
    if (node != nullptr) elt->setNodeId(node);
  }
  // Runs even when getElement returns NULL. The identity call above reaches the local matrix
  // through the state, while this covers all open levels.
  SoLocalBBoxMatrixElement::resetAll(s);
}

void SoBBoxModelMatrixElement::makeEltIdentity() {
  SoModelMatrixElement::makeEltIdentity();
  SoLocalBBoxMatrixElement::makeIdentity(state);
}

void SoBBoxModelMatrixElement::setElt(const SbMatrix &matrix) {
  SoModelMatrixElement::setElt(matrix);
  SoLocalBBoxMatrixElement::set(state, matrix);
}

void SoBBoxModelMatrixElement::multElt(const SbMatrix &matrix) {
  SoModelMatrixElement::multElt(matrix);
  SoLocalBBoxMatrixElement::mult(state, matrix);
}

void SoBBoxModelMatrixElement::translateEltBy(const SbVec3f &translation) {
  SoModelMatrixElement::translateEltBy(translation);
  SoLocalBBoxMatrixElement::translateBy(state, translation);
}

void SoBBoxModelMatrixElement::rotateEltBy(const SbRotation &rotation) {
  SoModelMatrixElement::rotateEltBy(rotation);
  SoLocalBBoxMatrixElement::rotateBy(state, rotation);
}

void SoBBoxModelMatrixElement::scaleEltBy(const SbVec3f &scaleFactor) {
  SoModelMatrixElement::scaleEltBy(scaleFactor);
  SoLocalBBoxMatrixElement::scaleBy(state, scaleFactor);
}
