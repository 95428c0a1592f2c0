#ifndef GLIMMORA_SOTRIGGERANY_H
#define GLIMMORA_SOTRIGGERANY_H

#include "SoSFTrigger.h"
#include "SoSubEngine.h"

// Fires output whenever any of its ten trigger inputs is touched.
class SoTriggerAny : public SoEngine {
  SO_ENGINE_HEADER(SoTriggerAny);

 public:
  SoTriggerAny();

  SoSFTrigger input0, input1, input2, input3, input4, input5, input6, input7, input8, input9;

  SoEngineOutput output;  // SFTrigger

 private:
  ~SoTriggerAny() override;
  void evaluate() override;
};

#endif
