/*
 * Runs small assignment programs over arrays of scalars and vectors. A change of expression only
 * raises reparse; the next evaluate has parseExpression refill the parser's statement list, then
 * runs that list once per index. Statements and engine share floatVars and vecVars: the parser
 * finds a variable's storage through the two lookup callbacks, and evaluate loads the inputs there
 * before each run and reads the outputs from there after it. A text that failed is cleared only at
 * the end of evaluate.
 */
#include "SoCalculator.h"

#include <cassert>
#include <cstring>
#include <utility>
#include <vector>

#include "calc/SoCalcParser.h"

SO_ENGINE_SOURCE(SoCalculator);

void SoCalculator::initClass() { SO_ENGINE_INIT_CLASS(SoCalculator, SoEngine, "Calculator"); }

namespace {

// Variable slots: inputs 0..7, outputs 8..11, temporaries 12..19.
const int kFirstOutput = 8;
const int kNumOutputs = 4;

// The slot of a name: a single letter first..first+7 (inputs), or 'o'
// then first..first+3, or 't' then first..first+7; -1 otherwise.
int slotOf(const char *name, char first) {
  const size_t n = strlen(name);
  if (n == 1 && name[0] >= first && name[0] < first + 8) return name[0] - first;
  if (n != 2) return -1;
  // With first 'a', "ob" gives 8 + 1 = 9 and "tc" gives 12 + 2 = 14. "oB" gives -1 there, because
  // 'B' sorts below 'a', which keeps scalar and vector names apart.
  if (name[0] == 'o' && name[1] >= first && name[1] < first + kNumOutputs) return kFirstOutput + name[1] - first;
  if (name[0] == 't' && name[1] >= first && name[1] < first + 8) return 12 + name[1] - first;
  return -1;
}

}  // namespace

SoCalculator::SoCalculator() : parser(nullptr), reparse(FALSE), floatVars(), vecVars() {
  SO_ENGINE_CONSTRUCTOR(SoCalculator);
  isBuiltIn = FALSE;
  const SbVec3f zero(0.0f, 0.0f, 0.0f);
  SO_ENGINE_ADD_INPUT(a, (0.0f));
  SO_ENGINE_ADD_INPUT(b, (0.0f));
  SO_ENGINE_ADD_INPUT(c, (0.0f));
  SO_ENGINE_ADD_INPUT(d, (0.0f));
  SO_ENGINE_ADD_INPUT(e, (0.0f));
  SO_ENGINE_ADD_INPUT(f, (0.0f));
  SO_ENGINE_ADD_INPUT(g, (0.0f));
  SO_ENGINE_ADD_INPUT(h, (0.0f));
  SO_ENGINE_ADD_INPUT(A, (zero));
  SO_ENGINE_ADD_INPUT(B, (zero));
  SO_ENGINE_ADD_INPUT(C, (zero));
  SO_ENGINE_ADD_INPUT(D, (zero));
  SO_ENGINE_ADD_INPUT(E, (zero));
  SO_ENGINE_ADD_INPUT(F, (zero));
  SO_ENGINE_ADD_INPUT(G, (zero));
  SO_ENGINE_ADD_INPUT(H, (zero));
  SO_ENGINE_ADD_INPUT(expression, (""));
  SO_ENGINE_ADD_OUTPUT(oa, SoMFFloat);
  SO_ENGINE_ADD_OUTPUT(ob, SoMFFloat);
  SO_ENGINE_ADD_OUTPUT(oc, SoMFFloat);
  SO_ENGINE_ADD_OUTPUT(od, SoMFFloat);
  SO_ENGINE_ADD_OUTPUT(oA, SoMFVec3f);
  SO_ENGINE_ADD_OUTPUT(oB, SoMFVec3f);
  SO_ENGINE_ADD_OUTPUT(oC, SoMFVec3f);
  SO_ENGINE_ADD_OUTPUT(oD, SoMFVec3f);
  // evaluate does not reset the temporaries among these slots, so they need a defined value before
  // the first run.
  for (SbVec3f &v : vecVars) v.setValue(0.0f, 0.0f, 0.0f);
  parser = new SoCalcParser(lookupFloat, lookupVec3f, this);
  isBuiltIn = TRUE;
}

SoCalculator::~SoCalculator() { delete parser; }

// Hands out a pointer into the engine's own array, so writing through it changes the variable
// itself; the caller must not free it or use it after the engine is gone.
float *SoCalculator::lookupFloat(void *data, const char *name) {
  SoCalculator *e = static_cast<SoCalculator *>(data);
  assert(e->isOfType(SoCalculator::getClassTypeId()));
  const int slot = slotOf(name, 'a');
  return slot < 0 ? nullptr : &e->floatVars[slot];
}

SbVec3f *SoCalculator::lookupVec3f(void *data, const char *name) {
  SoCalculator *e = static_cast<SoCalculator *>(data);
  assert(e->isOfType(SoCalculator::getClassTypeId()));
  const int slot = slotOf(name, 'A');
  return slot < 0 ? nullptr : &e->vecVars[slot];
}

void SoCalculator::inputChanged(SoField *whichInput) {
  if (whichInput == &expression) reparse = TRUE;
}

SbBool SoCalculator::parseExpression() {
  // Starting from an empty list and emptying it again on failure makes the parse all or nothing: a
  // good first string does not survive a bad second one. With no strings at all the list stays
  // empty and the parse succeeds.
  parser->exprList->truncate(0);
  for (int i = 0; i < expression.getNum(); i++) {
    if (!parser->parse(expression[i].getString())) {
      parser->exprList->truncate(0);
      return FALSE;
    }
  }
  return TRUE;
}

void SoCalculator::evaluate() {
  SbBool failed = FALSE;
  if (reparse) {
    failed = !parseExpression();
    reparse = FALSE;
  }

  SoEngineOutput *floatOuts[kNumOutputs] = {&oa, &ob, &oc, &od};
  SoEngineOutput *vecOuts[kNumOutputs] = {&oA, &oB, &oC, &oD};

  // An input with no values while another has some gives its default, 0.
  const SbVec3f zero(0.0f, 0.0f, 0.0f);
  const SoEngineInputValues<float> fv[8] = {{a, 0.0f}, {b, 0.0f}, {c, 0.0f}, {d, 0.0f},
                                            {e, 0.0f}, {f, 0.0f}, {g, 0.0f}, {h, 0.0f}};
  const SoEngineInputValues<SbVec3f> vv[8] = {{A, zero}, {B, zero}, {C, zero}, {D, zero},
                                              {E, zero}, {F, zero}, {G, zero}, {H, zero}};
  int count = 0;
  // The longest input decides how often the statements run: a with 3 values and the others with 1
  // give 3. If all sixteen are empty, count is 0 and no statement runs.
  for (int k = 0; k < 8; k++) {
    if (fv[k].getNum() > count) count = fv[k].getNum();
    if (vv[k].getNum() > count) count = vv[k].getNum();
  }
  for (SoEngineOutput *o : floatOuts) SO_ENGINE_OUTPUT((*o), SoMFFloat, setNum(count));
  for (SoEngineOutput *o : vecOuts) SO_ENGINE_OUTPUT((*o), SoMFVec3f, setNum(count));

  // Inputs of at most one value are the same at every index (statements
  // cannot assign inputs): they are set once.
  int varyingFloat[8], numVaryingFloat = 0, varyingVec[8], numVaryingVec = 0;
  for (int k = 0; k < 8; k++) {
    floatVars[k] = fv[k][0];
    vecVars[k] = vv[k][0];
    if (fv[k].getNum() > 1) varyingFloat[numVaryingFloat++] = k;
    if (vv[k].getNum() > 1) varyingVec[numVaryingVec++] = k;
  }
  // The fields being written, gathered once: (field, output slot), slots
  // 0..3 the scalar outputs and 4..7 the vector outputs.
  std::vector<std::pair<SoField *, int>> written;
  for (int k = 0; k < 2 * kNumOutputs; k++) {
    SoEngineOutput *o = k < kNumOutputs ? floatOuts[k] : vecOuts[k - kNumOutputs];
    if (!o->isEnabled()) continue;
    for (int j = 0; j < o->getNumConnections(); j++)
      if (o->isWritingField(j)) written.emplace_back((*o)[j], k);
  }

  SoCalcExprList *statements = parser->exprList;
  for (int i = 0; i < count; i++) {
    for (int n = 0; n < numVaryingFloat; n++) floatVars[varyingFloat[n]] = fv[varyingFloat[n]][i];
    for (int n = 0; n < numVaryingVec; n++) vecVars[varyingVec[n]] = vv[varyingVec[n]][i];
    for (int k = 0; k < kNumOutputs; k++) {
      // Only the outputs are cleared here, so a temporary carries on: "ta = ta + a; oa = ta" with
      // a = 1, 2, 3 writes 1, 3, 6 in a first evaluation and 7, 9, 12 in the next.
      floatVars[kFirstOutput + k] = 0.0f;
      vecVars[kFirstOutput + k] = zero;
    }
    statements->eval();
    // For example k = 5 is oB: it lies past the four scalar outputs, so its value is vecVars[8 + 5
    // - 4], slot 9.
    for (const auto &[field, k] : written) {
      if (k < kNumOutputs)
        static_cast<SoMFFloat *>(field)->set1Value(i, floatVars[kFirstOutput + k]);
      else
        static_cast<SoMFVec3f *>(field)->set1Value(i, vecVars[kFirstOutput + k - kNumOutputs]);
    }
  }

  // A text that failed is dropped: expression becomes one empty string
  // (after the outputs are written, so the change does not run into this
  // evaluation), which is then not parsed.
  if (failed) {
    expression.setValue("");
    // Setting the field notifies the engine, so inputChanged raises reparse again; lowering it
    // keeps the empty list left by parseExpression in use.
    reparse = FALSE;
  }
}
