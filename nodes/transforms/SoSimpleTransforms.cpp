// The simple transformation nodes: translation, rotation, rotation about
// an axis, scale, matrix, reset and units.
#include "SoGetBoundingBoxAction.h"
#include "SoGetMatrixAction.h"
#include "SoMatrixTransform.h"
#include "SoModelMatrixElement.h"
#include "SoResetTransform.h"
#include "SoRotation.h"
#include "SoRotationXYZ.h"
#include "SoScale.h"
#include "SoTranslation.h"
#include "SoUnits.h"
#include "SoUnitsElement.h"

namespace {
// This helper and the two after it turn a value into a matrix of its own, so that getMatrix can
// pass a transformation and its inverse side by side.
SbMatrix translation(const SbVec3f &t) {
  SbMatrix m;
  m.setTranslate(t);
  return m;
}

SbMatrix rotation(const SbRotation &r) {
  SbMatrix m;
  r.getValue(m);
  return m;
}

SbMatrix scale(const SbVec3f &s) {
  SbMatrix m;
  m.setScale(s);
  return m;
}
}  // namespace

// ---------------------------------------------------------------------------

SO_NODE_SOURCE(SoTranslation);

void SoTranslation::initClass() { SO_NODE_INIT_CLASS(SoTranslation, SoTransformation, "Translation"); }

SoTranslation::SoTranslation() {
  SO_NODE_CONSTRUCTOR(SoTranslation);
  // The default is the identity transformation, as in the other nodes here, so a node with
  // untouched fields changes nothing.
  SO_NODE_ADD_FIELD(translation, (0.0f, 0.0f, 0.0f));
  isBuiltIn = TRUE;
}

SoTranslation::~SoTranslation() {}

void SoTranslation::doAction(SoAction *action) {
  // Nothing is written to the state when the field is not set, so the matrix of the earlier nodes
  // stays as it is.
  if (isSet(translation)) SoModelMatrixElement::translateBy(action->getState(), this, translation.getValue());
}

void SoTranslation::getMatrix(SoGetMatrixAction *action) {
  if (!isSet(translation)) return;
  const SbVec3f &t = translation.getValue();
  // The leading :: is needed because the field of the same name hides the helper inside this
  // class. The inverse is the opposite shift: (1, 2, 3) is paired with (-1, -2, -3).
  multMatrix(action, ::translation(t), ::translation(-t));
}

// ---------------------------------------------------------------------------

SO_NODE_SOURCE(SoRotation);

void SoRotation::initClass() { SO_NODE_INIT_CLASS(SoRotation, SoTransformation, "Rotation"); }

SoRotation::SoRotation() {
  SO_NODE_CONSTRUCTOR(SoRotation);
  SO_NODE_ADD_FIELD(rotation, (SbRotation::identity()));
  isBuiltIn = TRUE;
}

SoRotation::~SoRotation() {}

void SoRotation::doAction(SoAction *action) {
  if (isSet(rotation)) SoModelMatrixElement::rotateBy(action->getState(), this, rotation.getValue());
}

void SoRotation::getMatrix(SoGetMatrixAction *action) {
  if (!isSet(rotation)) return;
  const SbRotation &r = rotation.getValue();
  // Inverting the rotation before making the matrix avoids a general matrix inversion.
  multMatrix(action, ::rotation(r), ::rotation(r.inverse()));
}

// ---------------------------------------------------------------------------

SO_NODE_SOURCE(SoRotationXYZ);

void SoRotationXYZ::initClass() { SO_NODE_INIT_CLASS(SoRotationXYZ, SoTransformation, "RotationXYZ"); }

SoRotationXYZ::SoRotationXYZ() {
  SO_NODE_CONSTRUCTOR(SoRotationXYZ);
  SO_NODE_ADD_FIELD(axis, (X));
  SO_NODE_ADD_FIELD(angle, (0.0f));
  SO_NODE_DEFINE_ENUM_VALUE("Axis", "X", X);
  SO_NODE_DEFINE_ENUM_VALUE("Axis", "Y", Y);
  SO_NODE_DEFINE_ENUM_VALUE("Axis", "Z", Z);
  SO_NODE_SET_ENUM_TYPE(axis, "Axis");
  isBuiltIn = TRUE;
}

SoRotationXYZ::~SoRotationXYZ() {}

// The axis value is used as an index into axes, so it is checked first: 1 picks (0, 1, 0), while 3
// or -1 gives the identity.
SbRotation SoRotationXYZ::getRotation() const {
  static const SbVec3f axes[3] = {SbVec3f(1, 0, 0), SbVec3f(0, 1, 0), SbVec3f(0, 0, 1)};
  int a = axis.getValue();
  if (a < X || a > Z) return SbRotation::identity();
  return SbRotation(axes[a], angle.getValue());
}

void SoRotationXYZ::doAction(SoAction *action) {
  // Only the angle decides whether there is anything to do: an axis left at its default still
  // means X.
  if (!isSet(angle)) return;
  int a = axis.getValue();
  // getRotation would answer the identity here; returning early also keeps the state from being
  // touched.
  if (a < X || a > Z) return;
  SoModelMatrixElement::rotateBy(action->getState(), this, getRotation());
}

void SoRotationXYZ::getMatrix(SoGetMatrixAction *action) {
  // Where doAction returns early, this multiplies by the identity, so both come to the same
  // transformation.
  SbRotation r = isSet(angle) ? getRotation() : SbRotation::identity();
  multMatrix(action, ::rotation(r), ::rotation(r.inverse()));
}

// ---------------------------------------------------------------------------

SO_NODE_SOURCE(SoScale);

void SoScale::initClass() { SO_NODE_INIT_CLASS(SoScale, SoTransformation, "Scale"); }

SoScale::SoScale() {
  SO_NODE_CONSTRUCTOR(SoScale);
  SO_NODE_ADD_FIELD(scaleFactor, (1.0f, 1.0f, 1.0f));
  isBuiltIn = TRUE;
}

SoScale::~SoScale() {}

void SoScale::doAction(SoAction *action) {
  if (isSet(scaleFactor)) SoModelMatrixElement::scaleBy(action->getState(), this, scaleFactor.getValue());
}

void SoScale::getMatrix(SoGetMatrixAction *action) {
  if (!isSet(scaleFactor)) return;
  const SbVec3f &s = scaleFactor.getValue();
  // Each axis is undone by its own reciprocal: factors (2, 4, 1) are paired with (0.5, 0.25, 1).
  // The helper needs no leading :: because the field is called scaleFactor.
  multMatrix(action, scale(s), scale(SbVec3f(1.0f / s[0], 1.0f / s[1], 1.0f / s[2])));
}

// ---------------------------------------------------------------------------

SO_NODE_SOURCE(SoMatrixTransform);

void SoMatrixTransform::initClass() { SO_NODE_INIT_CLASS(SoMatrixTransform, SoTransformation, "MatrixTransform"); }

SoMatrixTransform::SoMatrixTransform() {
  SO_NODE_CONSTRUCTOR(SoMatrixTransform);
  SO_NODE_ADD_FIELD(matrix, (SbMatrix::identity()));
  isBuiltIn = TRUE;
}

SoMatrixTransform::~SoMatrixTransform() {}

void SoMatrixTransform::doAction(SoAction *action) {
  if (isSet(matrix)) SoModelMatrixElement::mult(action->getState(), this, matrix.getValue());
}

void SoMatrixTransform::getMatrix(SoGetMatrixAction *action) {
  if (!isSet(matrix)) return;
  const SbMatrix &m = matrix.getValue();
  // The field may hold any matrix, so there is no short way to the inverse as there is for a shift
  // or a rotation.
  multMatrix(action, m, m.inverse());
}

// ---------------------------------------------------------------------------

SO_NODE_SOURCE(SoResetTransform);

void SoResetTransform::initClass() { SO_NODE_INIT_CLASS(SoResetTransform, SoTransformation, "ResetTransform"); }

SoResetTransform::SoResetTransform() {
  SO_NODE_CONSTRUCTOR(SoResetTransform);
  SO_NODE_ADD_FIELD(whatToReset, (TRANSFORM));
  SO_NODE_DEFINE_ENUM_VALUE("ResetType", "TRANSFORM", TRANSFORM);
  SO_NODE_DEFINE_ENUM_VALUE("ResetType", "BBOX", BBOX);
  // The field is a bit mask, so the values can be combined: 3 asks for both resets, and 2 leaves
  // the transformation alone.
  SO_NODE_SET_ENUM_TYPE(whatToReset, "ResetType");
  isBuiltIn = TRUE;
}

SoResetTransform::~SoResetTransform() {}

void SoResetTransform::doAction(SoAction *action) {
  if (whatToReset.isIgnored()) return;
  // Drops all that was gathered from earlier nodes, not just the last transformation; nodes after
  // this one start again from the identity.
  if (whatToReset.getValue() & TRANSFORM) SoModelMatrixElement::makeIdentity(action->getState(), this);
}

void SoResetTransform::getBoundingBox(SoGetBoundingBoxAction *action) {
  doAction(action);
  if (whatToReset.getValue() & BBOX) {
    action->getXfBoundingBox().makeEmpty();
    action->resetCenter();
  }
}

// Matrix and inverse are reset together, since resetting one alone would leave them no longer
// undoing each other. The BBOX bit has no effect here.
void SoResetTransform::getMatrix(SoGetMatrixAction *action) {
  if (whatToReset.isIgnored()) return;
  if (whatToReset.getValue() & TRANSFORM) {
    action->getMatrix().makeIdentity();
    action->getInverse().makeIdentity();
  }
}

// ---------------------------------------------------------------------------

SO_NODE_SOURCE(SoUnits);

// Each entry tells how many of a unit make one metre, such as 100 for centimetres at index 1. The
// order must match the names registered in the constructor, whose position is also the enum value.
const float SoUnits::factor[14] = {1.0f,   100.0f,     1000.0f,    1.0e6f,    1.0e6f,     1.0e9f,        1.0e10f,
                                   0.001f, 3.2808399f, 39.370079f, 2834.646f, 1.0936130f, 6.2137120e-4f, 5.3995679e-4f};

void SoUnits::initClass() { SO_NODE_INIT_CLASS(SoUnits, SoTransformation, "Units"); }

SoUnits::SoUnits() {
  SO_NODE_CONSTRUCTOR(SoUnits);
  SO_NODE_ADD_FIELD(units, (METERS));
  static const char *const names[14] = {"METERS",     "CENTIMETERS", "MILLIMETERS", "MICROMETERS",   "MICRONS",
                                        "NANOMETERS", "ANGSTROMS",   "KILOMETERS",  "FEET",          "INCHES",
                                        "POINTS",     "YARDS",       "MILES",       "NAUTICAL_MILES"};
  for (int i = 0; i < 14; i++) SO_NODE_DEFINE_ENUM_VALUE("Units", names[i], i);
  SO_NODE_SET_ENUM_TYPE(units, "Units");
  isBuiltIn = TRUE;
}

SoUnits::~SoUnits() {}

// Finds the scale from the units in force to those of this node, with s left unset on FALSE. Going
// from feet to inches gives 3.2808399 / 39.370079, about 0.0833, so 12 inches come out as 1 foot.
SbBool SoUnits::getScale(SoAction *action, float &s) const {
  int to = units.getValue();
  int from = SoUnitsElement::get(action->getState());
  // Both values index the factor table, so the one from the state is checked as well as the field.
  if (to < METERS || to > NAUTICAL_MILES || from < METERS || from > NAUTICAL_MILES) return FALSE;
  s = factor[from] / factor[to];
  return TRUE;
}

void SoUnits::doAction(SoAction *action) {
  float s;
  // getScale must read the units element before it is overwritten below, or the scale would come
  // out as 1.
  if (units.isIgnored() || !getScale(action, s)) return;
  SoModelMatrixElement::scaleBy(action->getState(), this, SbVec3f(s, s, s));
  // Recording the new units makes a later units node scale relative to this one: metres to feet to
  // inches gives 0.3048 * 0.0833, about 0.0254, the same as going straight to inches.
  SoUnitsElement::set(action->getState(), this, units.getValue());
}

void SoUnits::getMatrix(SoGetMatrixAction *action) {
  float s;
  if (units.isIgnored() || !getScale(action, s)) return;
  multMatrix(action, scale(SbVec3f(s, s, s)), scale(SbVec3f(1.0f / s, 1.0f / s, 1.0f / s)));
  // The units are recorded here too, so that a second units node on the path gets the same
  // relative scale as in doAction.
  SoUnitsElement::set(action->getState(), this, units.getValue());
}
