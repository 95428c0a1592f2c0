#ifndef GLIMMORA_SOSFNODE_H
#define GLIMMORA_SOSFNODE_H

#include "SoSField.h"

class SoNode;

// A field holding one node (or NULL). The field keeps the node alive with
// a reference and audits it, so a change inside the node reaches the
// field's container as a change of the field.
class SoSFNode : public SoSField {
 public:
  SoSFNode();
  ~SoSFNode() override;

  static void initClass();
  static void *createInstance();
  static SoType getClassTypeId() { return classTypeId; }
  SoType getTypeId() const override { return classTypeId; }

  SoNode *getValue() const {
    evaluate();
    return value;
  }
  void setValue(SoNode *newValue);
  SoNode *operator=(SoNode *newValue) {
    setValue(newValue);
    return value;
  }
  // The same object (pointer equality).
  int operator==(const SoSFNode &f) const { return getValue() == f.getValue(); }
  int operator!=(const SoSFNode &f) const { return !(*this == f); }
  const SoSFNode &operator=(const SoSFNode &f);
  const SoField &operator=(const SoField &f) override;
  SbBool isSame(const SoField &f) const override;

  void countWriteRefs(SoOutput *out) const override;
  SbBool readValue(SoInput *in) override;
  void writeValue(SoOutput *out) const override;

 private:
  // Changes what the field holds without notifying.
  void setVal(SoNode *newValue);

  static SoType classTypeId;
  SoNode *value;
};

#endif
