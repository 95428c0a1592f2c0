#ifndef GLIMMORA_SOTIMECOUNTER_H
#define GLIMMORA_SOTIMECOUNTER_H

#include <vector>

#include "SbTime.h"
#include "SoMFFloat.h"
#include "SoSFBool.h"
#include "SoSFFloat.h"
#include "SoSFShort.h"
#include "SoSFTime.h"
#include "SoSFTrigger.h"
#include "SoSubEngine.h"

// Counts from min to max by step, frequency times a second, spending the
// share duty[i] of each cycle on value i (shares past the end of duty are
// 1); syncOut fires at the end of each cycle. syncIn restarts the cycle,
// reset jumps to a value, on FALSE holds the count. timeIn follows the
// global field "realTime".
class SoTimeCounter : public SoEngine {
  SO_ENGINE_HEADER(SoTimeCounter);

 public:
  SoTimeCounter();

  SoSFShort min;
  SoSFShort max;
  SoSFShort step;
  SoSFBool on;
  SoSFFloat frequency;
  SoMFFloat duty;
  SoSFTime timeIn;
  SoSFTrigger syncIn;
  SoSFShort reset;

  SoEngineOutput output;   // SFShort
  SoEngineOutput syncOut;  // SFTrigger

 private:
  ~SoTimeCounter() override;
  void evaluate() override;
  void inputChanged(SoField *whichInput) override;

  void buildTable();
  // Moves cycleStart by whole periods so that now lies in its cycle.
  void wrapCycle(const SbTime &now);

  enum { REBUILD = 1, RESET = 2, SYNC = 4, SWITCH_OFF = 8, SWITCH_ON = 16 };
  struct Step {
    int value;
    float dutyFraction;
    SbTime stepStart;  // from the start of the cycle
  };
  SbBool stopped;
  int pendingChanges;
  SbTime period;
  // FALSE when the period or the shares cannot make a cycle (a period that
  // is not finite or below a microsecond, shares summing to 0 or less):
  // the count then holds.
  SbBool cycling;
  int numSteps;
  int curStep;
  std::vector<Step> stepTable;  // numSteps + 1 entries once built
  SbTime cycleStart;
  SbTime stopOffset;
};

#endif
