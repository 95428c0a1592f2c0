#ifndef GLIMMORA_SOSFENUM_H
#define GLIMMORA_SOSFENUM_H

#include "SbName.h"
#include "SoSubField.h"

// One value of a named enumeration. The table of names and values belongs
// to the owner class's field description; the field only points at it.
class SoSFEnum : public SoSField {
  SO_SFIELD_HEADER(SoSFEnum, int, int);

 public:
  // The value of a name of the table; an unknown name changes nothing.
  void setValue(const SbName &name);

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

  // Shared with the multiple-value class. The table is the count, the
  // values and the names; className names the field class in messages.
  static SbBool lookUpValue(int count, const int *values, const SbName *names, const SbName &name, int &val);
  static SbBool lookUpName(int count, const int *values, const SbName *names, int val, const SbName *&name);
  // One enumeration value: a name of the table.
  static SbBool readEnumValue(SoInput *in, int count, const int *values, const SbName *names, const char *className,
                              int &val);
  // FALSE (nothing written in text, an empty string in binary) when the
  // table has no name for the value.
  static SbBool writeEnumValue(SoOutput *out, int count, const int *values, const SbName *names, int val);

  // In text, a value the table cannot name is left out: the field is
  // written without it (with its ignore mark or connection) or, having
  // neither, not at all. A bare field name would break its container on
  // reading back.
  void write(SoOutput *out, const SbName &name) const override;

 protected:
  // Whether the value has a text form (bit masks can write every value).
  virtual SbBool isNamedValue(int v) const;

  // The table (none until the owner sets one).
  int numEnums = 0;
  const int *enumValues = nullptr;
  const SbName *enumNames = nullptr;
};

#endif
