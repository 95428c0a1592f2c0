/*
 * Repeats the children over a grid by stepping through three nested loops and handing each cell's
 * number and translation to a CopyTraversal. Most actions go through doAction() to
 * traverseCells(); events take the same loops without translations, while matrix and search
 * actions reach the children once. The origin's shift is worked out in one place, so that
 * traversal and getMatrix() agree on it.
 */
#include "SoArray.h"

#include <cstdint>

#include "CopyTraversal.h"
#include "SbMatrix.h"
#include "SoCallbackAction.h"
#include "SoGLRenderAction.h"
#include "SoGetBoundingBoxAction.h"
#include "SoGetMatrixAction.h"
#include "SoHandleEventAction.h"
#include "SoModelMatrixElement.h"
#include "SoPickAction.h"
#include "SoSearchAction.h"
#include "SoState.h"

SO_NODE_SOURCE(SoArray);

void SoArray::initClass() { SO_NODE_INIT_CLASS(SoArray, SoGroup, "Array"); }

SoArray::SoArray() {
  SO_NODE_CONSTRUCTOR(SoArray);
  SO_NODE_ADD_FIELD(numElements1, (1));
  SO_NODE_ADD_FIELD(numElements2, (1));
  SO_NODE_ADD_FIELD(numElements3, (1));
  SO_NODE_ADD_FIELD(separation1, (SbVec3f(1.0f, 0.0f, 0.0f)));
  SO_NODE_ADD_FIELD(separation2, (SbVec3f(0.0f, 1.0f, 0.0f)));
  SO_NODE_ADD_FIELD(separation3, (SbVec3f(0.0f, 0.0f, 1.0f)));
  SO_NODE_ADD_FIELD(origin, (FIRST));
  SO_NODE_DEFINE_ENUM_VALUE("Origin", "FIRST", FIRST);
  SO_NODE_DEFINE_ENUM_VALUE("Origin", "CENTER", CENTER);
  SO_NODE_DEFINE_ENUM_VALUE("Origin", "LAST", LAST);
  SO_NODE_SET_ENUM_TYPE(origin, "Origin");
  isBuiltIn = TRUE;
}

SoArray::~SoArray() {}

// The shift goes back over the grid's full extent, which is one step less than the count along
// each axis. Three elements 2 apart in x, with one along the other axes, span 4: LAST gives
// (-4,0,0) and CENTER (-2,0,0). When the result is FALSE, offset is not written.
SbBool SoArray::getOriginOffset(SbVec3f &offset) const {
  if (origin.isIgnored() || origin.getValue() == FIRST) return FALSE;
  offset = -(separation1.getValue() * static_cast<float>(numElements1.getValue() - 1) +
             separation2.getValue() * static_cast<float>(numElements2.getValue() - 1) +
             separation3.getValue() * static_cast<float>(numElements3.getValue() - 1));
  if (origin.getValue() == CENTER) offset *= 0.5f;
  return TRUE;
}

void SoArray::traverseCells(SoAction *action, SbBool translate) {
  // Centres are collected only for translated cells, so translate serves as withCentres too.
  CopyTraversal copies(action, this, children, translate);
  if (!copies.isOnPath()) return;
  SoState *state = action->getState();
  SbVec3f offset;
  const SbBool shifted = translate && getOriginOffset(offset);
  // The shift is pushed once around all cells; each visit then adds its own translation on top of
  // it.
  if (shifted) {
    state->push();
    SoModelMatrixElement::translateBy(state, this, offset);
  }
  const int n1 = numElements1.getValue(), n2 = numElements2.getValue();
  // No cells along one axis is no cells at all: the outer loops would
  // otherwise still run through every row and layer of the other two.
  const int n3 = n1 > 0 && n2 > 0 ? numElements3.getValue() : 0;
  // Up to 32767 cubed cells: the number wraps like the switch element.
  int64_t copyNumber = 0;
  SbVec3f at3(0.0f, 0.0f, 0.0f);
  for (int k3 = 0; k3 < n3 && !copies.done(); k3++, at3 += separation3.getValue()) {
    // Each row starts from its layer's corner and each cell from its row's, so the inner steps
    // never carry over into the next row.
    SbVec3f at2 = at3;
    for (int k2 = 0; k2 < n2 && !copies.done(); k2++, at2 += separation2.getValue()) {
      SbVec3f at1 = at2;
      for (int k1 = 0; k1 < n1 && !copies.done(); k1++, at1 += separation1.getValue()) {
        // With n1 = 3 and n2 = 2, the cell k1 = 1, k2 = 1, k3 = 0 gets number 4, and the next
        // layer starts at 6.
        const int number = static_cast<int>(static_cast<uint32_t>(copyNumber++));
        if (translate)
          copies.visit(number, at1);
        else
          copies.visit(number);
      }
    }
  }
  copies.finish();
  if (shifted) state->pop();
}

void SoArray::doAction(SoAction *action) { traverseCells(action, TRUE); }
void SoArray::callback(SoCallbackAction *action) { doAction(action); }
void SoArray::GLRender(SoGLRenderAction *action) { doAction(action); }
void SoArray::getBoundingBox(SoGetBoundingBoxAction *action) { doAction(action); }
void SoArray::pick(SoPickAction *action) { CopyTraversal::pick(action, this); }
// FALSE leaves out the origin's shift as well as the cells' translations.
void SoArray::handleEvent(SoHandleEventAction *action) { traverseCells(action, FALSE); }

void SoArray::getMatrix(SoGetMatrixAction *action) {
  int numIndices;
  const int *indices;
  if (action->getPathCode(numIndices, indices) != SoAction::PATH_IN) return;
  SbVec3f offset;
  if (getOriginOffset(offset)) {
    SbMatrix m, inverse;
    m.setTranslate(offset);
    inverse.setTranslate(-offset);
    // The inverse of a product has its factors in reverse order, so the shift multiplies the
    // matrix on the left and its inverse on the right. Changing one side alone would break the
    // pair.
    action->getMatrix().multLeft(m);
    action->getInverse().multRight(inverse);
  }
  CopyTraversal::getMatrixAlongPath(action, children);
}

void SoArray::search(SoSearchAction *action) { CopyTraversal::search(action, this, children); }
