#include "SoSFName.h"

SO_SFIELD_SOURCE(SoSFName, SbName, const SbName &)

SbBool SoSFName::readValue(SoInput *in) {
  SbName n;
  if (!in->read(n, FALSE)) return FALSE;
  value = n;
  return TRUE;
}

void SoSFName::writeValue(SoOutput *out) const { out->write(value); }
