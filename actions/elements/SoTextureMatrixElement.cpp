/*
 * Accumulates the transformation of texture coordinates during traversal. Each static function
 * fetches the writable entry, changes its matrix through a virtual hook and then records the
 * node's id, so that the ids describe which nodes the matrix came from. A push copies the matrix,
 * so changes made above it leave the entry below as it was.
 */
#include "SoTextureMatrixElement.h"

#include "SoModelMatrixElement.h"
#include "SoNode.h"

SO_ELEMENT_SOURCE(SoTextureMatrixElement);

void SoTextureMatrixElement::initClass() { SO_ELEMENT_INIT_CLASS(SoTextureMatrixElement, SoAccumulatedElement); }

SoTextureMatrixElement::SoTextureMatrixElement() { textureMatrix.makeIdentity(); }

SoTextureMatrixElement::~SoTextureMatrixElement() {}

void SoTextureMatrixElement::init(SoState *) {
  textureMatrix.makeIdentity();
  clearNodeIds();
}

void SoTextureMatrixElement::push(SoState *state) {
  SoAccumulatedElement::push(state);
  // The new entry must start from the matrix below, since mult and the like change it relative to
  // what is there.
  textureMatrix = static_cast<const SoTextureMatrixElement *>(getNextInStack())->textureMatrix;
}

// The result is null when the state has no such element to write; the callers then leave without
// doing anything.
SoTextureMatrixElement *SoTextureMatrixElement::fetch(SoState *state, SoNode *node) {
  return static_cast<SoTextureMatrixElement *>(getElement(state, classStackIndex, node));
}

void SoTextureMatrixElement::makeIdentity(SoState *state, SoNode *node) {
  SoTextureMatrixElement *elt = fetch(state, node);
  if (elt == nullptr) return;
  elt->makeEltIdentity();
  // The identity wipes out what earlier nodes contributed, so their ids are replaced, not added
  // to.
  if (node != nullptr)
    elt->setNodeId(node);
  else
    elt->clearNodeIds();
}

void SoTextureMatrixElement::mult(SoState *state, SoNode *node, const SbMatrix &matrix) {
  SoTextureMatrixElement *elt = fetch(state, node);
  if (elt == nullptr) return;
  elt->multElt(matrix);
  // The matrix still depends on the earlier nodes as well, so this id joins theirs.
  if (node != nullptr) elt->addNodeId(node);
}

void SoTextureMatrixElement::translateBy(SoState *state, SoNode *node, const SbVec3f &t) {
  SoTextureMatrixElement *elt = fetch(state, node);
  if (elt == nullptr) return;
  elt->translateEltBy(t);
  if (node != nullptr) elt->addNodeId(node);
}

void SoTextureMatrixElement::rotateBy(SoState *state, SoNode *node, const SbRotation &r) {
  SoTextureMatrixElement *elt = fetch(state, node);
  if (elt == nullptr) return;
  elt->rotateEltBy(r);
  if (node != nullptr) elt->addNodeId(node);
}

void SoTextureMatrixElement::scaleBy(SoState *state, SoNode *node, const SbVec3f &s) {
  SoTextureMatrixElement *elt = fetch(state, node);
  if (elt == nullptr) return;
  elt->scaleEltBy(s);
  if (node != nullptr) elt->addNodeId(node);
}

const SbMatrix &SoTextureMatrixElement::get(SoState *state) {
  // Static so that the returned reference stays valid after the call.
  static const SbMatrix identity = SbMatrix::identity();
  const SoTextureMatrixElement *elt =
      static_cast<const SoTextureMatrixElement *>(getConstElement(state, classStackIndex));
  return elt != nullptr ? elt->getElt() : identity;
}

void SoTextureMatrixElement::makeEltIdentity() { textureMatrix.makeIdentity(); }

// Multiplying on the left makes the newest transformation act first on a coordinate. After a
// translation by 1 in x, a scale by 2 takes x = 1 to 2 and then to 3.
void SoTextureMatrixElement::multElt(const SbMatrix &matrix) { textureMatrix.multLeft(matrix); }

void SoTextureMatrixElement::translateEltBy(const SbVec3f &t) {
  // Shares the model matrix's helper, so that both accumulate by the same code.
  SoModelMatrixElement::translateMatrix(textureMatrix, t);
}

void SoTextureMatrixElement::rotateEltBy(const SbRotation &rotation) {
  SbMatrix r;
  rotation.getValue(r);
  textureMatrix.multLeft(r);
}

void SoTextureMatrixElement::scaleEltBy(const SbVec3f &s) { SoModelMatrixElement::scaleMatrix(textureMatrix, s); }
