/*
 * Reads and writes one name, where a read also fails when the read budget refuses the name's
 * length, and value then stays as it was.
 */
#include "SoSFName.h"

#include "SoReadBudget.h"

SO_SFIELD_SOURCE(SoSFName, SbName, const SbName &)

SbBool SoSFName::readValue(SoInput *in) {
  SbName n;
  if (!in->read(n, FALSE) || !SoReadBudget::chargeName(static_cast<size_t>(n.getLength()))) return FALSE;
  value = n;
  return TRUE;
}

void SoSFName::writeValue(SoOutput *out) const { out->write(value); }
