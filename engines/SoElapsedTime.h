#ifndef GLIMMORA_SOELAPSEDTIME_H
#define GLIMMORA_SOELAPSEDTIME_H

#include "SbTime.h"
#include "SoSFBool.h"
#include "SoSFFloat.h"
#include "SoSFTime.h"
#include "SoSFTrigger.h"
#include "SoSubEngine.h"

// A stopwatch: timeOut is the time passed since construction or the last
// reset, scaled by speed. Switching on off freezes it and stops counting;
// pause freezes the output while the count goes on. timeIn follows the
// global field "realTime".
class SoElapsedTime : public SoEngine {
  SO_ENGINE_HEADER(SoElapsedTime);

 public:
  SoElapsedTime();

  SoSFTime timeIn;
  SoSFFloat speed;
  SoSFBool on;
  SoSFBool pause;
  SoSFTrigger reset;

  SoEngineOutput timeOut;  // SFTime

 private:
  ~SoElapsedTime() override;
  void evaluate() override;
  void inputChanged(SoField *whichInput) override;

  enum RunState { STOPPED, RUNNING, PAUSED };
  enum { ON_CHANGED = 1, PAUSE_CHANGED = 2, RESET = 4 };
  int runState;
  int pendingChanges;
  SbTime lastTime;
  SbTime outputTime;
  float runningTime;  // seconds
};

#endif
