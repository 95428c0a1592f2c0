#ifndef GLIMMORA_SOSFPATH_H
#define GLIMMORA_SOSFPATH_H

#include "SoSField.h"

class SoNode;
class SoPath;

// A field holding one path (or NULL). The field keeps the path alive with
// a reference and audits it and its head node; of the changes below the
// head only those that concern the path reach the field's container.
class SoSFPath : public SoSField {
 public:
  SoSFPath();
  ~SoSFPath() override;

  static void initClass();
  static void *createInstance();
  static SoType getClassTypeId() { return classTypeId; }
  SoType getTypeId() const override { return classTypeId; }

  SoPath *getValue() const {
    evaluate();
    return value;
  }
  void setValue(SoPath *newValue);
  SoPath *operator=(SoPath *newValue) {
    setValue(newValue);
    return value;
  }
  // The same object (pointer equality).
  int operator==(const SoSFPath &f) const { return getValue() == f.getValue(); }
  int operator!=(const SoSFPath &f) const { return !(*this == f); }
  const SoSFPath &operator=(const SoSFPath &f);
  const SoField &operator=(const SoField &f) override;
  SbBool isSame(const SoField &f) const override;

  void countWriteRefs(SoOutput *out) const override;
  SbBool readValue(SoInput *in) override;
  // Passes on only the notifications that concern the path, and keeps
  // the audited head right when the path gets a new head.
  void notify(SoNotList *list) override;
  void writeValue(SoOutput *out) const override;

 private:
  // Changes what the field holds without notifying.
  void setVal(SoPath *newValue);

  static SoType classTypeId;
  SoPath *value;
  SoNode *head;  // the head node audited for value
};

#endif
