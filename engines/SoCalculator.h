#ifndef GLIMMORA_SOCALCULATOR_H
#define GLIMMORA_SOCALCULATOR_H

#include "SbVec3f.h"
#include "SoMFFloat.h"
#include "SoMFString.h"
#include "SoMFVec3f.h"
#include "SoSubEngine.h"

class SoCalcParser;

// A general arithmetic engine: the statements of expression (for example
// "oa = a * b + 1; oA = vec3f(a, b, 0) * 2") run once for every index of
// the inputs, over the scalar inputs a..h and the vector inputs A..H, and
// assign the scalar outputs oa..od and the vector outputs oA..oD (each
// index starts with them at zero) and the temporaries ta..th and tA..tH
// (which keep their values across indices and evaluations). A text that
// does not parse is replaced by one empty string; the outputs are then 0.
class SoCalculator : public SoEngine {
  SO_ENGINE_HEADER(SoCalculator);

 public:
  SoCalculator();

  SoMFFloat a, b, c, d, e, f, g, h;
  SoMFVec3f A, B, C, D, E, F, G, H;
  SoMFString expression;

  SoEngineOutput oa, ob, oc, od;  // MFFloat
  SoEngineOutput oA, oB, oC, oD;  // MFVec3f

  // The storage of a variable of the calculator passed as data, or NULL
  // for a name it does not have.
  static float *lookupFloat(void *data, const char *name);
  static SbVec3f *lookupVec3f(void *data, const char *name);

 private:
  ~SoCalculator() override;
  void evaluate() override;
  void inputChanged(SoField *whichInput) override;
  // Parses every string of expression into the parser's list; FALSE (and
  // an empty list) when one of them fails.
  SbBool parseExpression();

  SoCalcParser *parser;
  SbBool reparse;
  // a..h, oa..od, ta..th and A..H, oA..oD, tA..tH.
  float floatVars[20];
  SbVec3f vecVars[20];
};

#endif
