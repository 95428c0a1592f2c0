#ifndef GLIMMORA_SOBOOLOPERATION_H
#define GLIMMORA_SOBOOLOPERATION_H

#include "SoMFBool.h"
#include "SoMFEnum.h"
#include "SoSubEngine.h"

// Combines the booleans a and b with one of sixteen operations, index by
// index; output is the result, inverse its negation (both MFBool).
class SoBoolOperation : public SoEngine {
  SO_ENGINE_HEADER(SoBoolOperation);

 public:
  enum Operation {
    CLEAR,
    SET,
    A,
    NOT_A,
    B,
    NOT_B,
    A_OR_B,
    NOT_A_OR_B,
    A_OR_NOT_B,
    NOT_A_OR_NOT_B,
    A_AND_B,
    NOT_A_AND_B,
    A_AND_NOT_B,
    NOT_A_AND_NOT_B,
    A_EQUALS_B,
    A_NOT_EQUALS_B
  };

  SoBoolOperation();

  SoMFBool a;
  SoMFBool b;
  SoMFEnum operation;

  SoEngineOutput output;
  SoEngineOutput inverse;

  // The result of one operation on two stored values; 0 for an operation
  // outside the sixteen.
  static int compute(int operation, int a, int b);

 private:
  ~SoBoolOperation() override;
  void evaluate() override;
};

#endif
