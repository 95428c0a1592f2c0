#ifndef GLIMMORA_SOCOUNTER_H
#define GLIMMORA_SOCOUNTER_H

#include <vector>

#include "SoSFShort.h"
#include "SoSFTrigger.h"
#include "SoSubEngine.h"

// Steps through the values from min to max by step, one step per touch of
// trigger, and starts again at the first value after the last; syncOut
// fires on the touch that wraps around. reset jumps to the value nearest
// below the one given (clamped into the range). A negative step counts
// down from the larger end; a step of 0 counts as 1.
class SoCounter : public SoEngine {
  SO_ENGINE_HEADER(SoCounter);

 public:
  SoCounter();

  SoSFShort min;
  SoSFShort max;
  SoSFShort step;
  SoSFTrigger trigger;
  SoSFShort reset;

  SoEngineOutput output;   // SFShort
  SoEngineOutput syncOut;  // SFTrigger

 private:
  ~SoCounter() override;
  void evaluate() override;
  void inputChanged(SoField *whichInput) override;

  // Rebuilds the value table from min, max and step.
  void buildTable();

  enum { REBUILD = 1, RESET = 2, ADVANCE = 4 };
  int pendingChanges;
  int numSteps;
  int curStep;
  std::vector<int> stepValues;  // empty until the first input change
};

#endif
