/*
 * Reads and writes one string and charges its length to the read budget.
 */
#include "SoSFString.h"

#include "SoReadBudget.h"

SO_SFIELD_SOURCE(SoSFString, SbString, const SbString &)

SbBool SoSFString::readValue(SoInput *in) {
  // The length is known only after reading, so a refused charge fails the read with the new text
  // already in value.
  return in->read(value) && SoReadBudget::chargeText(static_cast<size_t>(value.getLength()));
}

void SoSFString::writeValue(SoOutput *out) const { out->write(value); }
