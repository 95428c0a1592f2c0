#ifndef GLIMMORA_SOMFNODE_H
#define GLIMMORA_SOMFNODE_H

#include "SoMField.h"

class SoNode;

// A field holding any number of nodes (NULL entries allowed); each entry
// holds its own reference to its node and its own auditor entry on it.
class SoMFNode : public SoMField {
 public:
  SoMFNode();
  ~SoMFNode() override;

  static void initClass();
  static void *createInstance();
  static SoType getClassTypeId() { return classTypeId; }
  SoType getTypeId() const override { return classTypeId; }

  SoNode *operator[](int i) const {
    evaluate();
    return values[i];
  }
  SoNode *const *getValues(int start) const {
    evaluate();
    return values + start;
  }
  // Index of the first entry holding that very node, or -1 (the node is
  // then appended when addIfNotFound is set).
  int find(SoNode *targetValue, SbBool addIfNotFound = FALSE);
  void setValues(int start, int count, SoNode *const *newValues);
  void set1Value(int index, SoNode *newValue);
  // The field holds exactly this one entry afterwards.
  void setValue(SoNode *newValue);
  SoNode *operator=(SoNode *newValue) {
    setValue(newValue);
    return values[0];
  }
  int operator==(const SoMFNode &f) const;
  int operator!=(const SoMFNode &f) const { return !(*this == f); }
  const SoMFNode &operator=(const SoMFNode &f);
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
  void setVal(int index, SoNode *newValue);

  static SoType classTypeId;
  SoNode **values;
};

#endif
