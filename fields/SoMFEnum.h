#ifndef GLIMMORA_SOMFENUM_H
#define GLIMMORA_SOMFENUM_H

#include "SbName.h"
#include "SoSubField.h"

// Any number of values of a named enumeration, one name each in files. The
// table belongs to the owner class's field description.
class SoMFEnum : public SoMField {
  SO_MFIELD_HEADER(SoMFEnum, int, int);

 public:
  // The value of a name of the table; an unknown name changes nothing.
  void setValue(const SbName &name);
  void set1Value(int index, const SbName &name);

  // Stores the table; the arrays stay the owner's.
  void setEnumTable(int count, const int *vals, const SbName *names) {
    numEnums = count;
    enumValues = vals;
    enumNames = names;
  }
  SbBool findEnumValue(const SbName &name, int &val) const;
  SbBool findEnumName(int val, const SbName *&name) const;

  // In text, a list holding a value the table cannot name is left out: the
  // field is written without values (with its ignore mark or connection)
  // or, having neither, not at all.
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
