/*
 * Applies a transformation built from five fields to whatever follows the node. During traversal
 * the set parts are multiplied onto the model matrix one by one, and a get-matrix action receives
 * the same parts together with their inverses. The editing methods work the other way round: they
 * obtain a node's whole matrix by running a get-matrix action on it, combine it with another
 * matrix, and factor the product back into fields. Factoring can fail, and the fields then keep
 * their values. The center is an input to factoring and not a result of it, so it must be taken
 * out of the matrix first.
 */
#include "SoTransform.h"

#include "SbViewportRegion.h"
#include "SoDebugError.h"
#include "SoGetMatrixAction.h"
#include "SoModelMatrixElement.h"

#include <cmath>

SO_NODE_SOURCE(SoTransform);

namespace {
SbMatrix translationMatrix(const SbVec3f &t) {
  SbMatrix m;
  m.setTranslate(t);
  return m;
}

SbMatrix rotationMatrix(const SbRotation &r) {
  SbMatrix m;
  r.getValue(m);
  return m;
}

SbMatrix scaleMatrix(const SbVec3f &s) {
  SbMatrix m;
  m.setScale(s);
  return m;
}

// Gives the scale that undoes s, so (2, 4, 0.5) becomes (0.5, 0.25, 2). Each component has to be
// nonzero.
SbVec3f reciprocal(const SbVec3f &s) { return SbVec3f(1.0f / s[0], 1.0f / s[1], 1.0f / s[2]); }

// One step of a matrix with its inverse: on the left and on the right.
void step(SbMatrix &mat, SbMatrix &inv, const SbMatrix &m, const SbMatrix &mInverse) {
  // With mat becoming m * mat, its inverse is inv * mInverse, which is why the two products are
  // formed on opposite sides.
  mat.multLeft(m);
  inv.multRight(mInverse);
}

template <class Field, class Value>
void setIfDifferent(Field &field, const Value &value) {
  // Setting a field marks it as no longer default and notifies its watchers. Leaving equal values
  // alone keeps isSet false for parts that were never needed.
  if (field.getValue() != value) field.setValue(value);
}
}  // namespace

void SoTransform::initClass() { SO_NODE_INIT_CLASS(SoTransform, SoTransformation, "Transform"); }

SoTransform::SoTransform() {
  SO_NODE_CONSTRUCTOR(SoTransform);
  SO_NODE_ADD_FIELD(translation, (0.0f, 0.0f, 0.0f));
  SO_NODE_ADD_FIELD(rotation, (SbRotation::identity()));
  SO_NODE_ADD_FIELD(scaleFactor, (1.0f, 1.0f, 1.0f));
  SO_NODE_ADD_FIELD(scaleOrientation, (SbRotation::identity()));
  SO_NODE_ADD_FIELD(center, (0.0f, 0.0f, 0.0f));
  isBuiltIn = TRUE;
}

SoTransform::~SoTransform() {}

// Every call multiplies on the left of the model matrix, so the part applied last acts first on a
// point: the move by -center comes first and the translation last.
void SoTransform::doAction(SoAction *action) {
  SoState *state = action->getState();
  if (isSet(translation)) SoModelMatrixElement::translateBy(state, this, translation.getValue());
  if (isSet(center)) SoModelMatrixElement::translateBy(state, this, center.getValue());
  if (isSet(rotation)) SoModelMatrixElement::rotateBy(state, this, rotation.getValue());
  // Without a scale the orientation and its inverse would cancel, so scaleOrientation is looked at
  // only when scaleFactor is set.
  if (isSet(scaleFactor)) {
    SbBool oriented = isSet(scaleOrientation);
    if (oriented) SoModelMatrixElement::rotateBy(state, this, scaleOrientation.getValue());
    SoModelMatrixElement::scaleBy(state, this, scaleFactor.getValue());
    if (oriented) SoModelMatrixElement::rotateBy(state, this, scaleOrientation.getValue().inverse());
  }
  if (isSet(center)) SoModelMatrixElement::translateBy(state, this, -center.getValue());
}

void SoTransform::getMatrix(SoGetMatrixAction *action) {
  // The same steps as doAction, each on the left of the matrix so far.
  auto piece = [action](const SbMatrix &p, const SbMatrix &pInverse) { multMatrix(action, p, pInverse); };
  // Each piece is passed with its own inverse, worked out from the field (negated vector, inverted
  // rotation, reciprocal scale), so no general matrix inversion is needed.
  if (isSet(translation)) piece(translationMatrix(translation.getValue()), translationMatrix(-translation.getValue()));
  if (isSet(center)) piece(translationMatrix(center.getValue()), translationMatrix(-center.getValue()));
  if (isSet(rotation)) piece(rotationMatrix(rotation.getValue()), rotationMatrix(rotation.getValue().inverse()));
  if (isSet(scaleFactor)) {
    SbBool oriented = isSet(scaleOrientation);
    const SbRotation &o = scaleOrientation.getValue();
    if (oriented) piece(rotationMatrix(o), rotationMatrix(o.inverse()));
    piece(scaleMatrix(scaleFactor.getValue()), scaleMatrix(reciprocal(scaleFactor.getValue())));
    if (oriented) piece(rotationMatrix(o.inverse()), rotationMatrix(o));
  }
  if (isSet(center)) piece(translationMatrix(-center.getValue()), translationMatrix(center.getValue()));
}

// Resetting to defaults first also clears any earlier scale, scale orientation and center, so only
// translation and rotation can be set afterwards.
void SoTransform::pointAt(const SbVec3f &fromPoint, const SbVec3f &toPoint) {
  setToDefaults();
  translation.setValue(fromPoint);
  SbVec3f dir = toPoint - fromPoint;
  // Coinciding points give no direction to normalize, and the rotation then stays at its default.
  // From (0,0,0) to (0,0,-5) the direction is (0,0,-1) and the rotation is the identity.
  if (dir.length() > 0.0f) {
    dir.normalize();
    rotation.setValue(SbRotation(SbVec3f(0.0f, 0.0f, -1.0f), dir));
  }
}

void SoTransform::getScaleSpaceMatrix(SbMatrix &mat, SbMatrix &inv) const {
  mat.makeIdentity();
  inv.makeIdentity();
  if (isSet(scaleFactor)) {
    step(mat, inv, scaleMatrix(scaleFactor.getValue()), scaleMatrix(reciprocal(scaleFactor.getValue())));
    if (isSet(scaleOrientation)) {
      const SbRotation &o = scaleOrientation.getValue();
      step(mat, inv, rotationMatrix(o), rotationMatrix(o.inverse()));
    }
  }
  // The center goes on last, hence leftmost, so points are moved to it before anything else
  // happens to them.
  if (isSet(center)) step(mat, inv, translationMatrix(-center.getValue()), translationMatrix(center.getValue()));
}

void SoTransform::getRotationSpaceMatrix(SbMatrix &mat, SbMatrix &inv) const {
  mat.makeIdentity();
  inv.makeIdentity();
  if (isSet(rotation)) {
    const SbRotation &r = rotation.getValue();
    step(mat, inv, rotationMatrix(r), rotationMatrix(r.inverse()));
  }
  if (isSet(scaleFactor) || isSet(center)) {
    if (isSet(scaleOrientation)) {
      const SbRotation &o = scaleOrientation.getValue();
      step(mat, inv, rotationMatrix(o), rotationMatrix(o.inverse()));
    }
    // The scale-space matrices need locals of their own, because getScaleSpaceMatrix resets its
    // outputs to identity and would wipe out what mat and inv already hold.
    SbMatrix s, si;
    getScaleSpaceMatrix(s, si);
    step(mat, inv, s, si);
  }
}

void SoTransform::getTranslationSpaceMatrix(SbMatrix &mat, SbMatrix &inv) const {
  mat.makeIdentity();
  inv.makeIdentity();
  if (isSet(translation))
    step(mat, inv, translationMatrix(translation.getValue()), translationMatrix(-translation.getValue()));
  if (isSet(center)) step(mat, inv, translationMatrix(center.getValue()), translationMatrix(-center.getValue()));
  SbMatrix r, ri;
  getRotationSpaceMatrix(r, ri);
  step(mat, inv, r, ri);
}

// The temporary reference keeps a node that nobody holds yet alive through the traversal, and
// unrefNoDelete gives it back without destroying the node.
SbMatrix SoTransform::matrixOf(SoNode *node) {
  SoGetMatrixAction ma(SbViewportRegion(1, 1));
  node->ref();
  ma.apply(node);
  node->unrefNoDelete();
  return ma.getMatrix();
}

// The product mat * m makes mat act on points before the node's present transformation; multRight
// makes it act after.
void SoTransform::multLeft(const SbMatrix &mat) {
  SbMatrix m = matrixOf(this);
  setMatrix(mat * m);
}

void SoTransform::multRight(const SbMatrix &mat) {
  SbMatrix m = matrixOf(this);
  setMatrix(m * mat);
}

// The argument's matrix lands on the left whatever the parameter is called, so that node's effect
// comes before this one's.
void SoTransform::combineLeft(SoTransformation *nodeOnRight) { multLeft(matrixOf(nodeOnRight)); }

void SoTransform::combineRight(SoTransformation *nodeOnLeft) { multRight(matrixOf(nodeOnLeft)); }

SbBool SoTransform::setFromMatrix(const SbMatrix &m) {
  SbMatrix r, u, proj;
  SbVec3f s, t;
  // The factors are r * s * inverse(r) * u * t * proj. The fields have no place for a projection,
  // so proj is dropped.
  if (!m.factor(r, s, u, t, proj)) return FALSE;
  setIfDifferent(translation, t);
  setIfDifferent(rotation, SbRotation(u));
  setIfDifferent(scaleFactor, s);
  // The class's formula has inv(O) where the factoring has r, so O is the transpose of r. A unit
  // scale needs no orientation, and the old one is left in place.
  if (s != SbVec3f(1.0f, 1.0f, 1.0f)) setIfDifferent(scaleOrientation, SbRotation(r.transpose()));
  return TRUE;
}

void SoTransform::setMatrix(const SbMatrix &mat) {
  const SbVec3f c = center.getValue();
  // The node surrounds its other parts with T(-c) and T(c), so these are cancelled before
  // factoring. With c = (1,0,0) and mat a scale by 2, the fields get scale 2 and translation
  // (1,0,0), and the origin still maps to itself.
  SbMatrix m = translationMatrix(c) * mat * translationMatrix(-c);
  if (!setFromMatrix(m)) SoDebugError::post("SoTransform::setMatrix", "Can't factor given matrix");
}

void SoTransform::recenter(const SbVec3f &newCenter) {
  // matrixOf reads the current center, so this has to run before the center field is changed.
  SbMatrix m = translationMatrix(newCenter) * matrixOf(this) * translationMatrix(-newCenter);
  SbMatrix r, u, proj;
  SbVec3f s, t;
  // Factoring is tried here before any field is written. Were it left to setFromMatrix, a failure
  // would leave the new center with the old remaining fields.
  if (!m.factor(r, s, u, t, proj)) {
    SoDebugError::post("SoTransform::recenter", "Can't factor centering matrix");
    return;
  }
  setIfDifferent(center, newCenter);
  setFromMatrix(m);
}
