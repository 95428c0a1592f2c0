#ifndef GLIMMORA_SOONESHOT_H
#define GLIMMORA_SOONESHOT_H

#include "SbTime.h"
#include "SoSFBitMask.h"
#include "SoSFBool.h"
#include "SoSFTime.h"
#include "SoSFTrigger.h"
#include "SoSubEngine.h"

// Runs once for duration after each touch of trigger: timeOut is the time
// since the start, ramp goes from 0 to 1, isActive is TRUE during the run.
// While idle its outputs and its link to "realTime" are off.
class SoOneShot : public SoEngine {
  SO_ENGINE_HEADER(SoOneShot);

 public:
  enum Flags {
    RETRIGGERABLE = 1,  // a touch while running starts again
    HOLD_FINAL = 2      // timeOut and ramp keep their final values
  };

  SoOneShot();

  SoSFTime duration;
  SoSFTrigger trigger;
  SoSFBitMask flags;
  SoSFBool disable;
  SoSFTime timeIn;

  SoEngineOutput timeOut;   // SFTime
  SoEngineOutput isActive;  // SFBool
  SoEngineOutput ramp;      // SFFloat

 private:
  ~SoOneShot() override;
  void evaluate() override;
  void inputChanged(SoField *whichInput) override;

  enum State { DISABLED, IDLE, TRIGGERED, ACTIVE, FINISHED };
  int activeState;
  SbTime startTime;
  SbTime timeOutValue;
  double rampValue;
  SbBool stateChanged;
};

#endif
