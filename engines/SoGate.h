#ifndef GLIMMORA_SOGATE_H
#define GLIMMORA_SOGATE_H

#include "SoMField.h"
#include "SoSFBool.h"
#include "SoSFName.h"
#include "SoSFTrigger.h"
#include "SoSubEngine.h"

// Passes its multiple-value input to output while enable is TRUE, and once
// for each touch of trigger. The value type is chosen per engine, among
// the multiple-value field types; files name it in a leading "type" entry.
class SoGate : public SoEngine {
  SO_ENGINE_HEADER_OWN_DATA(SoGate);

 public:
  // A gate for values of that multiple-value field type.
  explicit SoGate(SoType inputType);

  SoSFBool enable;
  SoSFTrigger trigger;
  // The typed input and the output; NULL when the type is no
  // multiple-value field type.
  SoMField *input;
  SoEngineOutput *output;

  const SoFieldData *getFieldData() const override { return instanceInputData; }
  const SoEngineOutputData *getOutputData() const override { return instanceOutputData; }
  // A new engine of the same value type with the same input values.
  SoEngine *copy(SbBool copyConnections = FALSE) const override;

 private:
  // For reading: the type comes from the file.
  SoGate();
  ~SoGate() override;
  void setup(SoType inputType);
  void evaluate() override;
  void inputChanged(SoField *whichInput) override;
  SbBool readInstance(SoInput *in, unsigned short flags) override;
  void writeInstance(SoOutput *out) override;

  int valueTypeIndex;
  SoFieldData *instanceInputData;
  SoEngineOutputData *instanceOutputData;
  SoSFName fieldTypeName;
};

#endif
