#ifndef GLIMMORA_SOCONVTOTRIGGER_H
#define GLIMMORA_SOCONVTOTRIGGER_H

#include "SoFieldConverter.h"

// Lets a field or engine output of any type drive a trigger field: it
// converts nothing, but every change of its input marks and notifies the
// trigger fields it feeds.
class SoConvToTrigger : public SoFieldConverter {
  SO_ENGINE_HEADER_OWN_DATA(SoConvToTrigger);

 public:
  SoConvToTrigger();

  const SoFieldData *getFieldData() const override { return instanceInputData; }
  const SoEngineOutputData *getOutputData() const override { return outputData; }

  SoField *getInput(SoType type) override;
  SoEngineOutput *getOutput(SoType type) override;

  // The one output, of type SFTrigger.
  SoEngineOutput output;

 protected:
  ~SoConvToTrigger() override;
  void evaluate() override {}

 private:
  SoFieldData *instanceInputData;
  SoField *input;
};

#endif
