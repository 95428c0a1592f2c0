#ifndef GLIMMORA_SOSELECTONE_H
#define GLIMMORA_SOSELECTONE_H

#include "SoMField.h"
#include "SoSFLong.h"
#include "SoSFName.h"
#include "SoSubEngine.h"

// Outputs value index of its multiple-value input as the single-value
// counterpart of the input's type; an index outside the input's values
// writes nothing. The value type is chosen per engine; files name it in a
// leading "type" entry.
class SoSelectOne : public SoEngine {
  SO_ENGINE_HEADER_OWN_DATA(SoSelectOne);

 public:
  // An engine for values of that multiple-value field type; index starts
  // at -1 (nothing selected).
  explicit SoSelectOne(SoType inputType);

  SoSFLong index;
  // NULL when the type is no multiple-value field type.
  SoMField *input;
  SoEngineOutput *output;

  const SoFieldData *getFieldData() const override { return instanceInputData; }
  const SoEngineOutputData *getOutputData() const override { return instanceOutputData; }
  // A new engine of the same value type with the same input values.
  SoEngine *copy(SbBool copyConnections = FALSE) const override;

 private:
  // For reading: the type comes from the file; index starts at 0.
  SoSelectOne();
  ~SoSelectOne() override;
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
