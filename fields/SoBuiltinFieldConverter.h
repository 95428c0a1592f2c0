#ifndef GLIMMORA_SOBUILTINFIELDCONVERTER_H
#define GLIMMORA_SOBUILTINFIELDCONVERTER_H

#include "SoFieldConverter.h"

// The converter between the toolkit's value field types: single and
// multiple forms of one kind, every kind to and from strings, the numeric
// kinds among each other, colours and vectors, floats and times, matrices
// and rotations. Its input and output types are chosen per instance.
class SoBuiltinFieldConverter : public SoFieldConverter {
  SO_ENGINE_HEADER_OWN_DATA(SoBuiltinFieldConverter);

 public:
  SoBuiltinFieldConverter();

  const SoFieldData *getFieldData() const override { return instanceInputData; }
  const SoEngineOutputData *getOutputData() const override { return instanceOutputData; }

  SoField *getInput(SoType type) override;
  SoEngineOutput *getOutput(SoType type) override;

 protected:
  ~SoBuiltinFieldConverter() override;
  void evaluate() override;

 private:
  // Writes the input's value, converted, into one target field.
  void doConversion(SoField *outField);

  SoField *input;
  SoEngineOutput *output;
  int inType;   // the kind of the input (multiple-value kinds 1..20,
  int outType;  // single-value kinds 1025..1044); 0 before it is known
  SoFieldData *instanceInputData;
  SoEngineOutputData *instanceOutputData;
};

#endif
