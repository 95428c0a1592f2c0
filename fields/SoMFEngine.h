#ifndef GLIMMORA_SOMFENGINE_H
#define GLIMMORA_SOMFENGINE_H

#include "SoMField.h"

class SoEngine;

// A field holding any number of engines (NULL entries allowed); each entry
// holds its own reference to its engine and its own auditor entry on it.
class SoMFEngine : public SoMField {
 public:
  SoMFEngine();
  ~SoMFEngine() override;

  static void initClass();
  static void *createInstance();
  static SoType getClassTypeId() { return classTypeId; }
  SoType getTypeId() const override { return classTypeId; }

  SoEngine *operator[](int i) const {
    evaluate();
    return values[i];
  }
  SoEngine *const *getValues(int start) const {
    evaluate();
    return values + start;
  }
  // Index of the first entry holding that very engine, or -1 (the engine is
  // then appended when addIfNotFound is set).
  int find(SoEngine *targetValue, SbBool addIfNotFound = FALSE);
  void setValues(int start, int count, SoEngine *const *newValues);
  void set1Value(int index, SoEngine *newValue);
  // The field holds exactly this one entry afterwards.
  void setValue(SoEngine *newValue);
  SoEngine *operator=(SoEngine *newValue) {
    setValue(newValue);
    return values[0];
  }
  int operator==(const SoMFEngine &f) const;
  int operator!=(const SoMFEngine &f) const { return !(*this == f); }
  const SoMFEngine &operator=(const SoMFEngine &f);
  const SoField &operator=(const SoField &f) override;
  SbBool isSame(const SoField &f) const override;

  void countWriteRefs(SoOutput *out) const override;

 protected:
  void allocValues(int newNum) override;
  void deleteAllValues() override;
  void copyValue(int to, int from) override;
  SbBool read1Value(SoInput *in, int index) override;
  void write1Value(SoOutput *out, int index) const override;

 private:
  void setVal(int index, SoEngine *newValue);

  static SoType classTypeId;
  SoEngine **values;
};

#endif
