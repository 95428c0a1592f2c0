#ifndef GLIMMORA_SOSFENGINE_H
#define GLIMMORA_SOSFENGINE_H

#include "SoSField.h"

class SoEngine;

// A field holding one engine (or NULL). The field keeps the engine alive with
// a reference and audits it, so a change inside the engine reaches the
// field's container as a change of the field.
class SoSFEngine : public SoSField {
 public:
  SoSFEngine();
  ~SoSFEngine() override;

  static void initClass();
  static void *createInstance();
  static SoType getClassTypeId() { return classTypeId; }
  SoType getTypeId() const override { return classTypeId; }

  SoEngine *getValue() const {
    evaluate();
    return value;
  }
  void setValue(SoEngine *newValue);
  SoEngine *operator=(SoEngine *newValue) {
    setValue(newValue);
    return value;
  }
  // The same object (pointer equality).
  int operator==(const SoSFEngine &f) const { return getValue() == f.getValue(); }
  int operator!=(const SoSFEngine &f) const { return !(*this == f); }
  const SoSFEngine &operator=(const SoSFEngine &f);
  const SoField &operator=(const SoField &f) override;
  SbBool isSame(const SoField &f) const override;

  void countWriteRefs(SoOutput *out) const override;
  SbBool readValue(SoInput *in) override;
  void writeValue(SoOutput *out) const override;

 private:
  // Changes what the field holds without notifying.
  void setVal(SoEngine *newValue);

  static SoType classTypeId;
  SoEngine *value;
};

#endif
