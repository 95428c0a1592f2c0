/*
 * Holds a list of enumeration values and converts them to and from names through the SoSFEnum
 * lookups on the owner's table. Writing text checks the whole list first, since one unnamed value
 * decides how the field is written.
 */
#include "SoMFEnum.h"

#include "SoDebugError.h"
#include "SoInput.h"
#include "SoOutput.h"
#include "SoSFEnum.h"

SO_MFIELD_SOURCE_MALLOC(SoMFEnum, int, int)

void SoMFEnum::setValue(const SbName &name) {
  int v;
  if (findEnumValue(name, v)) setValue(v);
}

void SoMFEnum::set1Value(int index, const SbName &name) {
  int v;
  if (findEnumValue(name, v)) set1Value(index, v);
}

SbBool SoMFEnum::findEnumValue(const SbName &name, int &val) const {
  return SoSFEnum::lookUpValue(numEnums, enumValues, enumNames, name, val);
}

SbBool SoMFEnum::findEnumName(int val, const SbName *&name) const {
  return SoSFEnum::lookUpName(numEnums, enumValues, enumNames, val, name);
}

SbBool SoMFEnum::read1Value(SoInput *in, int index) {
  return SoSFEnum::readEnumValue(in, numEnums, enumValues, enumNames, "SoMFEnum", values[index]);
}

void SoMFEnum::write1Value(SoOutput *out, int index) const {
  if (!SoSFEnum::writeEnumValue(out, numEnums, enumValues, enumNames, values[index]))
    SoDebugError::post("SoMFEnum::write1Value", "Illegal value (%d) in field at index %d", values[index], index);
}

SbBool SoMFEnum::isNamedValue(int v) const {
  const SbName *n;
  return findEnumName(v, n);
}

void SoMFEnum::write(SoOutput *out, const SbName &name) const {
  // The name check matters only when values are about to be written as text; other cases go
  // straight to the base class.
  if (out->isBinary() || out->getStage() != SoOutput::WRITE || isDefault()) {
    SoMField::write(out, name);
    return;
  }
  evaluate();
  SbBool allNamed = TRUE;
  // Runs on after a bad value, so each one is reported with its index.
  for (int i = 0; i < num; i++) {
    if (!isNamedValue(values[i])) {
      SoDebugError::post("SoMFEnum::write", "Illegal value (%d) in field \"%s\" at index %d", values[i],
                         name.getString(), i);
      allNamed = FALSE;
    }
  }
  if (allNamed) {
    SoMField::write(out, name);
    return;
  }
  if (!isIgnored() && !isConnected()) return;
  // Posing as default makes the base class leave out the values and write just the ignore mark or
  // connection. Resetting to FALSE restores the old state, as isDefault was false above.
  setFlag(HAS_DEFAULT, TRUE);
  SoMField::write(out, name);
  setFlag(HAS_DEFAULT, FALSE);
}
