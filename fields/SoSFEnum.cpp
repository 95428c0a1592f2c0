/*
 * Maps between an int and the names of an owner-supplied table, with a linear search in each
 * direction, and uses that mapping for the file form. The static functions take the table as
 * arguments, and the members pass in their own. Text output needs a name, so write checks for one
 * before the base class starts writing the field.
 */
#include "SoSFEnum.h"

#include "SoDebugError.h"
#include "SoInput.h"
#include "SoOutput.h"
#include "SoReadError.h"

SO_SFIELD_SOURCE(SoSFEnum, int, int)

void SoSFEnum::setValue(const SbName &name) {
  int v;
  if (findEnumValue(name, v)) setValue(v);
}

SbBool SoSFEnum::lookUpValue(int count, const int *values, const SbName *names, const SbName &name, int &val) {
  for (int i = 0; i < count; i++) {
    if (names[i] == name) {
      val = values[i];
      return TRUE;
    }
  }
  return FALSE;
}

SbBool SoSFEnum::lookUpName(int count, const int *values, const SbName *names, int val, const SbName *&name) {
  for (int i = 0; i < count; i++) {
    // If two names share a value, the first is the one written, so table order matters: with A = 1
    // and B = 1, B is read as 1 and written as A.
    if (values[i] == val) {
      name = &names[i];
      return TRUE;
    }
  }
  return FALSE;
}

SbBool SoSFEnum::findEnumValue(const SbName &name, int &val) const {
  return lookUpValue(numEnums, enumValues, enumNames, name, val);
}

SbBool SoSFEnum::findEnumName(int val, const SbName *&name) const {
  return lookUpName(numEnums, enumValues, enumNames, val, name);
}

SbBool SoSFEnum::readEnumValue(SoInput *in, int count, const int *values, const SbName *names, const char *className,
                               int &val) {
  SbName n;
  if (!in->read(n, TRUE)) return FALSE;
  if (lookUpValue(count, values, names, n, val)) return TRUE;
  SoReadError::post(in, "Unknown %s enumeration value \"%s\"", className, n.getString());
  return FALSE;
}

SbBool SoSFEnum::writeEnumValue(SoOutput *out, int count, const int *values, const SbName *names, int val) {
  const SbName *n;
  if (lookUpName(count, values, names, val, n)) {
    out->write(n->getString());
    return TRUE;
  }
  // Binary items are counted, so an empty name keeps the stream in step
  // (it reads back as an unknown value of this field only).
  if (out->isBinary()) out->write("");
  return FALSE;
}

SbBool SoSFEnum::readValue(SoInput *in) {
  return readEnumValue(in, numEnums, enumValues, enumNames, "SoSFEnum", value);
}

void SoSFEnum::writeValue(SoOutput *out) const {
  if (!writeEnumValue(out, numEnums, enumValues, enumNames, value))
    SoDebugError::post("SoSFEnum::writeValue", "Illegal value (%d) in field", value);
}

SbBool SoSFEnum::isNamedValue(int v) const {
  const SbName *n;
  return findEnumName(v, n);
}

void SoSFEnum::write(SoOutput *out, const SbName &name) const {
  // Binary takes the plain path because writeEnumValue puts out an empty name there.
  if (out->isBinary() || out->getStage() != SoOutput::WRITE || isDefault()) {
    SoSField::write(out, name);
    return;
  }
  const int v = getValue();
  if (isNamedValue(v)) {
    SoSField::write(out, name);
    return;
  }
  SoDebugError::post("SoSFEnum::write", "Illegal value (%d) in field \"%s\" is not written", v, name.getString());
  if (!isIgnored() && !isConnected()) return;
  // The flag makes the base class treat the value as a default and leave it out, keeping the
  // ignore mark or connection. Default fields have already returned above, so clearing it
  // afterwards restores the earlier state.
  setFlag(HAS_DEFAULT, TRUE);
  SoSField::write(out, name);
  setFlag(HAS_DEFAULT, FALSE);
}
