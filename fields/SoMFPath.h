#ifndef GLIMMORA_SOMFPATH_H
#define GLIMMORA_SOMFPATH_H

#include "SoMField.h"

class SoNode;
class SoPath;

// A field holding any number of paths (NULL entries allowed); each entry
// holds its own reference to its path and its own auditor entry on it.
class SoMFPath : public SoMField {
 public:
  SoMFPath();
  ~SoMFPath() override;

  static void initClass();
  static void *createInstance();
  static SoType getClassTypeId() { return classTypeId; }
  SoType getTypeId() const override { return classTypeId; }

  SoPath *operator[](int i) const {
    evaluate();
    return values[i];
  }
  SoPath *const *getValues(int start) const {
    evaluate();
    return values + start;
  }
  // Index of the first entry holding that very path, or -1 (the path is
  // then appended when addIfNotFound is set).
  int find(SoPath *targetValue, SbBool addIfNotFound = FALSE);
  void setValues(int start, int count, SoPath *const *newValues);
  void set1Value(int index, SoPath *newValue);
  // The field holds exactly this one entry afterwards.
  void setValue(SoPath *newValue);
  SoPath *operator=(SoPath *newValue) {
    setValue(newValue);
    return values[0];
  }
  int operator==(const SoMFPath &f) const;
  int operator!=(const SoMFPath &f) const { return !(*this == f); }
  const SoMFPath &operator=(const SoMFPath &f);
  const SoField &operator=(const SoField &f) override;
  SbBool isSame(const SoField &f) const override;

  void countWriteRefs(SoOutput *out) const override;
  // Passes on only the notifications that concern one of the paths.
  void notify(SoNotList *list) override;

 protected:
  void allocValues(int newNum) override;
  void deleteAllValues() override;
  void copyValue(int to, int from) override;
  SbBool read1Value(SoInput *in, int index) override;
  void write1Value(SoOutput *out, int index) const override;

 private:
  void setVal(int index, SoPath *newValue);

  static SoType classTypeId;
  SoPath **values;
  SoNode **heads;  // per entry, the head node audited for it
};

#endif
