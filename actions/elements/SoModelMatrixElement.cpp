/*
 * Keeps the current model matrix on the state's element stack, with a flag telling when it is
 * known to be the identity. The static calls fetch the element to change, pass the arithmetic to a
 * virtual method and then update the node ids. Readers get the current element's matrix by
 * reference, or a shared identity when the state has no such element.
 */
#include "SoModelMatrixElement.h"

#include "SoNode.h"

SO_ELEMENT_SOURCE(SoModelMatrixElement);

void SoModelMatrixElement::initClass() {
  SO_ELEMENT_INIT_CLASS(SoModelMatrixElement, SoAccumulatedElement);
  // Its push sets every member.
  setReusedAtPush(classTypeId);
}

SoModelMatrixElement::SoModelMatrixElement() : flagIsIdentity(TRUE) { modelMatrix.makeIdentity(); }

SoModelMatrixElement::~SoModelMatrixElement() {}

void SoModelMatrixElement::init(SoState *) {
  modelMatrix.makeIdentity();
  flagIsIdentity = TRUE;
  clearNodeIds();
}

void SoModelMatrixElement::push(SoState *state) {
  SoAccumulatedElement::push(state);
  // The new element starts from the matrix below it, so later changes accumulate on that value
  // while the lower element keeps its own.
  const SoModelMatrixElement *below = static_cast<const SoModelMatrixElement *>(getNextInStack());
  modelMatrix = below->modelMatrix;
  flagIsIdentity = below->flagIsIdentity;
}

SoModelMatrixElement *SoModelMatrixElement::fetch(SoState *state, SoNode *node) {
  return static_cast<SoModelMatrixElement *>(getElement(state, classStackIndex, node));
}

void SoModelMatrixElement::makeIdentity(SoState *state, SoNode *node) {
  SoModelMatrixElement *elt = fetch(state, node);
  if (elt == nullptr) return;
  elt->makeEltIdentity();
  // The old matrix no longer counts, so the ids of the nodes that built it must go too; without a
  // node none remain.
  if (node != nullptr)
    elt->setNodeId(node);
  else
    elt->clearNodeIds();
}

void SoModelMatrixElement::set(SoState *state, SoNode *node, const SbMatrix &matrix) {
  SoModelMatrixElement *elt = fetch(state, node);
  if (elt == nullptr) return;
  elt->setElt(matrix);
  if (node != nullptr)
    elt->setNodeId(node);
  else
    elt->clearNodeIds();
}

void SoModelMatrixElement::mult(SoState *state, SoNode *node, const SbMatrix &matrix) {
  SoModelMatrixElement *elt = fetch(state, node);
  if (elt == nullptr) return;
  elt->multElt(matrix);
  // The result still depends on the earlier changes, so their ids stay and this one joins them.
  if (node != nullptr) elt->addNodeId(node);
}

void SoModelMatrixElement::translateBy(SoState *state, SoNode *node, const SbVec3f &translation) {
  SoModelMatrixElement *elt = fetch(state, node);
  if (elt == nullptr) return;
  elt->translateEltBy(translation);
  if (node != nullptr) elt->addNodeId(node);
}

void SoModelMatrixElement::rotateBy(SoState *state, SoNode *node, const SbRotation &rotation) {
  SoModelMatrixElement *elt = fetch(state, node);
  if (elt == nullptr) return;
  elt->rotateEltBy(rotation);
  if (node != nullptr) elt->addNodeId(node);
}

void SoModelMatrixElement::scaleBy(SoState *state, SoNode *node, const SbVec3f &scaleFactor) {
  SoModelMatrixElement *elt = fetch(state, node);
  if (elt == nullptr) return;
  elt->scaleEltBy(scaleFactor);
  if (node != nullptr) elt->addNodeId(node);
}

const SbMatrix &SoModelMatrixElement::get(SoState *state) {
  SbBool isIdent;
  return get(state, isIdent);
}

const SbMatrix &SoModelMatrixElement::get(SoState *state, SbBool &isIdent) {
  // Static because a reference to it is returned and must outlive the call.
  static const SbMatrix identity = SbMatrix::identity();
  const SoModelMatrixElement *elt = static_cast<const SoModelMatrixElement *>(getConstElement(state, classStackIndex));
  if (elt == nullptr) {
    isIdent = TRUE;
    return identity;
  }
  isIdent = elt->flagIsIdentity;
  return elt->modelMatrix;
}

void SoModelMatrixElement::makeEltIdentity() {
  modelMatrix.makeIdentity();
  flagIsIdentity = TRUE;
}

void SoModelMatrixElement::setElt(const SbMatrix &matrix) {
  modelMatrix = matrix;
  // The matrix is not inspected, so even an identity passed in clears the flag: FALSE means "not
  // known to be the identity".
  flagIsIdentity = FALSE;
}

void SoModelMatrixElement::multElt(const SbMatrix &matrix) {
  modelMatrix.multLeft(matrix);
  flagIsIdentity = FALSE;
}

// Equals premultiplying by a translation matrix, but touches only row 3. If rows 0 to 2 scale by 2
// and row 3 starts with 5, t = (1, 0, 0) gives m[3][0] = 5 + 1 * 2 = 7. The fourth column is left
// alone, which is exact while its first three entries are 0.
void SoModelMatrixElement::translateMatrix(SbMatrix &m, const SbVec3f &t) {
  for (int j = 0; j < 3; j++) m[3][j] += t[0] * m[0][j] + t[1] * m[1][j] + t[2] * m[2][j];
}

// Premultiplying by a scale multiplies row i by s[i]. Row 3 stays, so the local origin does not
// move.
void SoModelMatrixElement::scaleMatrix(SbMatrix &m, const SbVec3f &s) {
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 4; j++) m[i][j] *= s[i];
}

void SoModelMatrixElement::translateEltBy(const SbVec3f &t) {
  translateMatrix(modelMatrix, t);
  flagIsIdentity = FALSE;
}

void SoModelMatrixElement::rotateEltBy(const SbRotation &rotation) {
  SbMatrix r;
  rotation.getValue(r);
  modelMatrix.multLeft(r);
  flagIsIdentity = FALSE;
}

void SoModelMatrixElement::scaleEltBy(const SbVec3f &s) {
  scaleMatrix(modelMatrix, s);
  flagIsIdentity = FALSE;
}
