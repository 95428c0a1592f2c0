/*
 * Sends four kinds of traversal to the subclass's doAction, and gives subclasses the test for
 * fields that matter and the update used when a matrix is collected.
 */
#include "SoTransformation.h"

#include "SbMatrix.h"
#include "SoField.h"
#include "SoCallbackAction.h"
#include "SoGLRenderAction.h"
#include "SoGetBoundingBoxAction.h"
#include "SoGetMatrixAction.h"
#include "SoPickAction.h"

SO_NODE_ABSTRACT_SOURCE(SoTransformation);

void SoTransformation::initClass() { SO_NODE_INIT_ABSTRACT_CLASS(SoTransformation, SoNode, "Transformation"); }

SoTransformation::SoTransformation() { SO_NODE_CONSTRUCTOR(SoTransformation); }

SoTransformation::~SoTransformation() {}

void SoTransformation::callback(SoCallbackAction *action) { doAction(action); }
void SoTransformation::GLRender(SoGLRenderAction *action) { doAction(action); }
void SoTransformation::getBoundingBox(SoGetBoundingBoxAction *action) { doAction(action); }
void SoTransformation::pick(SoPickAction *action) { doAction(action); }

SbBool SoTransformation::isSet(const SoField &field) { return !field.isIgnored() && !field.isDefault(); }

void SoTransformation::multMatrix(SoGetMatrixAction *action, const SbMatrix &m, const SbMatrix &inverse) {
  // The opposite sides keep the two accumulated matrices inverse to each other, provided the
  // caller passes a true inverse of m; nothing here checks it.
  action->getMatrix().multLeft(m);
  action->getInverse().multRight(inverse);
}
