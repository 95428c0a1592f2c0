#ifndef GLIMMORA_SOSFENUM_H
#define GLIMMORA_SOSFENUM_H

#include "SbName.h"
#include "SoSField.h"

// One value of a named enumeration. The table of names and values belongs
// to the owner class's field description; the field only points at it.
class SoSFEnum : public SoSField {
 public:
  SoSFEnum();
  ~SoSFEnum() override;

  static void initClass();
  static SoType getClassTypeId() { return classTypeId; }
  static void *createInstance();
  SoType getTypeId() const override { return classTypeId; }

  int getValue() const {
    evaluate();
    return value;
  }
  // Any int is stored, whether or not the table has it.
  void setValue(int newValue);
  // The value of a name of the table; an unknown name changes nothing.
  void setValue(const SbName &name);

  int operator==(const SoSFEnum &f) const { return getValue() == f.getValue(); }
  int operator!=(const SoSFEnum &f) const { return !(*this == f); }
  const SoSFEnum &operator=(const SoSFEnum &f) {
    setValue(f.getValue());
    return *this;
  }
  int operator=(int newValue) {
    setValue(newValue);
    return newValue;
  }

  SbBool isSame(const SoField &f) const override;
  const SoField &operator=(const SoField &f) override;

  // Stores the table: the count, the values and the parallel names. The
  // arrays stay the owner's.
  void setEnumTable(int count, const int *values, const SbName *names) {
    numEnums = count;
    enumValues = values;
    enumNames = names;
  }

  // The first entry of that name (exact, by identity of the names).
  SbBool findEnumValue(const SbName &name, int &val) const;
  // The first entry of that value.
  SbBool findEnumName(int val, const SbName *&name) const;

  SbBool readValue(SoInput *in) override;
  void writeValue(SoOutput *out) const override;

  // Shared with the multiple-value class. The table is the count, the
  // values and the names; className names the field class in messages.
  static SbBool lookUpValue(int count, const int *values, const SbName *names,
                            const SbName &name, int &val);
  static SbBool lookUpName(int count, const int *values, const SbName *names, int val,
                           const SbName *&name);
  // One enumeration value: a name of the table.
  static SbBool readEnumValue(SoInput *in, int count, const int *values, const SbName *names,
                              const char *className, int &val);
  // FALSE (nothing written in text, an empty string in binary) when the
  // table has no name for the value.
  static SbBool writeEnumValue(SoOutput *out, int count, const int *values,
                               const SbName *names, int val);

 protected:
  int value;
  int numEnums;
  const int *enumValues;
  const SbName *enumNames;

 private:
  static SoType classTypeId;
};

#endif
