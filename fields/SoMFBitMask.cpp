/*
 * Stores bit masks as SoMFEnum values and hands their text form to the SoSFBitMask helpers,
 * together with the inherited name table.
 */
#include "SoMFBitMask.h"

#include "SoSFBitMask.h"

SO_FIELD_TYPE_SOURCE(SoMFBitMask, SoMFEnum)

SbBool SoMFBitMask::isSame(const SoField &f) const {
  // The type test comes first because it makes the cast valid.
  return f.getTypeId() == getTypeId() && SoMFEnum::operator==(static_cast<const SoMFEnum &>(f));
}

const SoField &SoMFBitMask::operator=(const SoField &f) {
  SoMFEnum::operator=(static_cast<const SoMFEnum &>(f));
  return *this;
}

SbBool SoMFBitMask::read1Value(SoInput *in, int index) {
  return SoSFBitMask::readMaskValue(in, numEnums, enumValues, enumNames, "SoMFBitMask", values[index]);
}

void SoMFBitMask::write1Value(SoOutput *out, int index) const {
  SoSFBitMask::writeMaskValue(out, numEnums, enumValues, enumNames, values[index]);
}
