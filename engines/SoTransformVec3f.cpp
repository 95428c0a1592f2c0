/*
 * Multiplies vectors by matrices and hands the results to three outputs. The constructor registers
 * the inputs, with a zero vector and the identity matrix as defaults, and the outputs. evaluate
 * then pairs the input values by index, sizes all outputs, and computes for each index just the
 * products that a connected output needs.
 */
#include "SoTransformVec3f.h"

#include "SbMatrix.h"
#include "SbVec3f.h"

SO_ENGINE_SOURCE(SoTransformVec3f);

void SoTransformVec3f::initClass() { SO_ENGINE_INIT_CLASS(SoTransformVec3f, SoEngine, "TransformVec3f"); }

SoTransformVec3f::SoTransformVec3f() {
  SO_ENGINE_CONSTRUCTOR(SoTransformVec3f);
  isBuiltIn = FALSE;
  SO_ENGINE_ADD_INPUT(vector, (SbVec3f(0.0f, 0.0f, 0.0f)));
  SO_ENGINE_ADD_INPUT(matrix, (SbMatrix::identity()));
  SO_ENGINE_ADD_OUTPUT(point, SoMFVec3f);
  SO_ENGINE_ADD_OUTPUT(direction, SoMFVec3f);
  SO_ENGINE_ADD_OUTPUT(normalDirection, SoMFVec3f);
  isBuiltIn = TRUE;
}

SoTransformVec3f::~SoTransformVec3f() {}

void SoTransformVec3f::evaluate() {
  const SoEngineInputValues<SbVec3f> vv(vector, SbVec3f(0.0f, 0.0f, 0.0f));
  const SoEngineInputValues<SbMatrix> vm(matrix, SbMatrix::identity());
  const int count = soEngineCount({vv.getNum(), vm.getNum()});
  // Setting the size first also drops old values when count has shrunk, which set1Value alone
  // would not do.
  SO_ENGINE_OUTPUT(point, SoMFVec3f, setNum(count));
  SO_ENGINE_OUTPUT(direction, SoMFVec3f, setNum(count));
  SO_ENGINE_OUTPUT(normalDirection, SoMFVec3f, setNum(count));

  // Only what some field receives is computed.
  const SbBool wantPoint = point.getNumConnections() > 0;
  const SbBool wantDirection = direction.getNumConnections() > 0;
  const SbBool wantNormal = normalDirection.getNumConnections() > 0;
  for (int i = 0; i < count; i++) {
    const SbMatrix &m = vm[i];
    if (wantPoint) {
      SbVec3f p;
      m.multVecMatrix(vv[i], p);
      SO_ENGINE_OUTPUT(point, SoMFVec3f, set1Value(i, p));
    }
    if (wantDirection || wantNormal) {
      SbVec3f d;
      // One product serves both outputs. direction must be sent before normalize, which changes d
      // in place.
      m.multDirMatrix(vv[i], d);
      if (wantDirection) SO_ENGINE_OUTPUT(direction, SoMFVec3f, set1Value(i, d));
      if (wantNormal) {
        d.normalize();
        SO_ENGINE_OUTPUT(normalDirection, SoMFVec3f, set1Value(i, d));
      }
    }
  }
}
