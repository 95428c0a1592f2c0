#ifndef GLIMMORA_SOCONCATENATE_H
#define GLIMMORA_SOCONCATENATE_H

#include "SoMField.h"
#include "SoSFName.h"
#include "SoSubEngine.h"

// Joins the values of its ten multiple-value inputs, input0 first, into
// one output. The value type is chosen per engine; files name it in a
// leading "type" entry.
class SoConcatenate : public SoEngine {
  SO_ENGINE_HEADER_OWN_DATA(SoConcatenate);

 public:
  enum { NUM_INPUTS = 10 };

  // An engine for values of that multiple-value field type.
  explicit SoConcatenate(SoType inputType);

  // input0 .. input9 (all NULL when the type is no multiple-value field
  // type) and the output.
  SoMField *input[NUM_INPUTS];
  SoEngineOutput *output;

  const SoFieldData *getFieldData() const override { return instanceInputData; }
  const SoEngineOutputData *getOutputData() const override { return instanceOutputData; }
  // A new engine of the same value type with the same input values.
  SoEngine *copy(SbBool copyConnections = FALSE) const override;

 private:
  // For reading: the type comes from the file.
  SoConcatenate();
  ~SoConcatenate() override;
  void setup(SoType inputType);
  void evaluate() override;
  SbBool readInstance(SoInput *in, unsigned short flags) override;
  void writeInstance(SoOutput *out) override;

  int valueTypeIndex;
  SoFieldData *instanceInputData;
  SoEngineOutputData *instanceOutputData;
  SoSFName fieldTypeName;
};

#endif
