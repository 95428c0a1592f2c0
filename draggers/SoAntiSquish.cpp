/*
 * Splits a matrix into scale, rotation and translation and builds it again with one scale factor
 * on all three axes, picked by the sizing field. doAction replaces the model matrix in the
 * traversal state this way, while getMatrix needs the inverse as well; both go through
 * getUnsquishedMatrix. A matrix that cannot be factored passes through unchanged.
 */
#include "SoAntiSquish.h"

#include <algorithm>
#include <cmath>

#include "SoAction.h"
#include "SoGetMatrixAction.h"
#include "SoModelMatrixElement.h"

SO_NODE_SOURCE(SoAntiSquish);

void SoAntiSquish::initClass() { SO_NODE_INIT_CLASS(SoAntiSquish, SoTransformation, "AntiSquish"); }

SoAntiSquish::SoAntiSquish() {
  SO_NODE_CONSTRUCTOR(SoAntiSquish);
  SO_NODE_ADD_FIELD(sizing, (AVERAGE_DIMENSION));
  SO_NODE_DEFINE_ENUM_VALUE("Sizing", "AVERAGE_DIMENSION", AVERAGE_DIMENSION);
  SO_NODE_DEFINE_ENUM_VALUE("Sizing", "BIGGEST_DIMENSION", BIGGEST_DIMENSION);
  SO_NODE_DEFINE_ENUM_VALUE("Sizing", "SMALLEST_DIMENSION", SMALLEST_DIMENSION);
  SO_NODE_DEFINE_ENUM_VALUE("Sizing", "LONGEST_DIAGONAL", LONGEST_DIAGONAL);
  SO_NODE_SET_ENUM_TYPE(sizing, "Sizing");
}

SoAntiSquish::~SoAntiSquish() {}

SbMatrix SoAntiSquish::getUnsquishedMatrix(SbMatrix sourceMatrix, SbBool calcInverse, SbMatrix &inverseAnswer) {
  SbMatrix r, u, proj;
  SbVec3f s, t;
  if (!sourceMatrix.factor(r, s, u, t, proj)) {
    if (calcInverse) inverseAnswer = sourceMatrix.inverse();
    return sourceMatrix;
  }

  float v = 1.0f;  // a sizing outside the known values keeps the scale at 1
  // For a scale of (1, 2, 3) the four cases give 2, 3, 1 and, with r the identity, the square root
  // of 14, about 3.74.
  switch (sizing.getValue()) {
    case AVERAGE_DIMENSION: {
      float sum = s[0] + s[1] + s[2];
      v = static_cast<float>(static_cast<double>(sum) / 3.0);
      break;
    }
    case BIGGEST_DIMENSION:
      v = std::max(s[0], std::max(s[1], s[2]));
      break;
    case SMALLEST_DIMENSION:
      v = std::min(s[0], std::min(s[1], s[2]));
      break;
    case LONGEST_DIAGONAL: {
      SbMatrix sm;
      sm.setScale(s);
      SbMatrix d = r;
      d.multRight(sm);
      // The other four corners of the cube are these negated, with the same lengths, so four are
      // enough.
      static const SbVec3f corners[4] = {SbVec3f(1, 1, 1), SbVec3f(-1, 1, 1), SbVec3f(-1, -1, 1), SbVec3f(1, -1, 1)};
      v = 0.0f;
      for (const SbVec3f &c : corners) {
        SbVec3f p;
        d.multVecMatrix(c, p);
        v = std::max(v, p.length());
      }
      break;
    }
    default:
      break;
  }

  SbVec3f scale(1, 1, 1), inverseScale(1, 1, 1);
  // A zero factor has no inverse, so both scales stay at 1.
  if (v != 0.0f) {
    float inv = static_cast<float>(1.0 / static_cast<double>(v));
    scale.setValue(v, v, v);
    inverseScale.setValue(inv, inv, inv);
  }

  SbMatrix answer;
  answer.setScale(scale);
  answer.multRight(u);
  SbMatrix tm;
  tm.setTranslate(t);
  answer.multRight(tm);

  if (calcInverse) {
    // The inverse undoes the steps in reverse order: translation, rotation (whose transpose is its
    // inverse), then scale.
    inverseAnswer.setTranslate(-t);
    inverseAnswer.multRight(u.transpose());
    SbMatrix si;
    si.setScale(inverseScale);
    inverseAnswer.multRight(si);
  }
  return answer;
}

void SoAntiSquish::doAction(SoAction *action) {
  SoState *state = action->getState();
  SbMatrix unused;
  SbMatrix m = getUnsquishedMatrix(SoModelMatrixElement::get(state), FALSE, unused);
  SoModelMatrixElement::set(state, this, m);
}

void SoAntiSquish::getMatrix(SoGetMatrixAction *action) {
  SbMatrix &inv = action->getInverse();
  action->getMatrix() = getUnsquishedMatrix(action->getMatrix(), TRUE, inv);
}
