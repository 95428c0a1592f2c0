/*
 * Applies a chosen boolean operation to two lists of flags and publishes both the result and its
 * negation. The constructor registers the inputs, the outputs and the text names of the
 * operations; evaluate then walks the indices, passes each triple of values to compute and writes
 * the answer through the outputs. compute is static and touches no engine state, so it can be
 * called without an engine.
 */
#include "SoBoolOperation.h"

SO_ENGINE_SOURCE(SoBoolOperation);

void SoBoolOperation::initClass() { SO_ENGINE_INIT_CLASS(SoBoolOperation, SoEngine, "BoolOperation"); }

SoBoolOperation::SoBoolOperation() {
  SO_ENGINE_CONSTRUCTOR(SoBoolOperation);
  isBuiltIn = FALSE;
  SO_ENGINE_ADD_INPUT(a, (FALSE));
  SO_ENGINE_ADD_INPUT(b, (FALSE));
  SO_ENGINE_ADD_INPUT(operation, (A));
  SO_ENGINE_ADD_OUTPUT(output, SoMFBool);
  SO_ENGINE_ADD_OUTPUT(inverse, SoMFBool);

  // The position of a name is its enum value, so this order has to match Operation: names[6] is
  // A_OR_B, and the enumerator A_OR_B is 6.
  static const char *const names[] = {
      "CLEAR",         "SET",         "A",           "NOT_A",           "B",
      "NOT_B",         "A_OR_B",      "NOT_A_OR_B",  "A_OR_NOT_B",      "NOT_A_OR_NOT_B",
      "A_AND_B",       "NOT_A_AND_B", "A_AND_NOT_B", "NOT_A_AND_NOT_B", "A_EQUALS_B",
      "A_NOT_EQUALS_B"};
  for (int i = 0; i < 16; i++) SO_ENGINE_DEFINE_ENUM_VALUE("Operation", names[i], i);
  SO_ENGINE_SET_ENUM_TYPE(operation, "Operation");
  isBuiltIn = TRUE;
}

SoBoolOperation::~SoBoolOperation() {}

int SoBoolOperation::compute(int op, int a, int b) {
  switch (op) {
    case CLEAR:
      return 0;
    case SET:
      return 1;
    case A:
      return a;
    case NOT_A:
      return !a;
    case B:
      return b;
    case NOT_B:
      return !b;
    case A_OR_B:
      return a || b;
    case NOT_A_OR_B:
      return !a || b;
    case A_OR_NOT_B:
      return a || !b;
    case NOT_A_OR_NOT_B:
      return !a || !b;
    case A_AND_B:
      return a && b;
    case NOT_A_AND_B:
      return !a && b;
    case A_AND_NOT_B:
      return a && !b;
    case NOT_A_AND_NOT_B:
      return !a && !b;
    case A_EQUALS_B:
      return a == b;
    case A_NOT_EQUALS_B:
      return a != b;
    default:
      return 0;
  }
}

void SoBoolOperation::evaluate() {
  const SoEngineInputValues<SbBool> va(a, FALSE), vb(b, FALSE);
  const SoEngineInputValues<int> vop(operation, A);
  const int count = soEngineCount({va.getNum(), vb.getNum(), vop.getNum()});
  SO_ENGINE_OUTPUT(output, SoMFBool, setNum(count));
  SO_ENGINE_OUTPUT(inverse, SoMFBool, setNum(count));
  for (int i = 0; i < count; i++) {
    const int result = compute(vop[i], va[i], vb[i]);
    SO_ENGINE_OUTPUT(output, SoMFBool, set1Value(i, result));
    // Derived from the same result, so the two outputs cannot disagree at an index.
    SO_ENGINE_OUTPUT(inverse, SoMFBool, set1Value(i, result == 0));
  }
}
