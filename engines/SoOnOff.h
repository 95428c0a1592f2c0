#ifndef GLIMMORA_SOONOFF_H
#define GLIMMORA_SOONOFF_H

#include "SoSFBool.h"
#include "SoSFTrigger.h"
#include "SoSubEngine.h"

// A switch set by the trigger on, cleared by off and inverted by toggle;
// it starts off. Every touch notifies the fields of both outputs.
class SoOnOff : public SoEngine {
  SO_ENGINE_HEADER(SoOnOff);

 public:
  SoOnOff();

  SoSFTrigger on;
  SoSFTrigger off;
  SoSFTrigger toggle;

  SoEngineOutput isOn;   // SFBool
  SoEngineOutput isOff;  // SFBool

 private:
  ~SoOnOff() override;
  void evaluate() override;
  void inputChanged(SoField *whichInput) override;

  SbBool state;
};

#endif
