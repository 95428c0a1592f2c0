/*
 * Holds a list of names, charging each one read from a file to a shared read budget.
 */
#include "SoMFName.h"

#include "SoReadBudget.h"

SO_MFIELD_SOURCE(SoMFName, SbName, const SbName &)

void SoMFName::setValues(int start, int count, const char **texts) {
  evaluate();
  if (start + count > num) makeRoom(start + count);
  if (start + count > num) return;  // no memory
  for (int i = 0; i < count; i++) values[start + i] = SbName(texts[i]);
  valueChanged(TRUE);
}

SbBool SoMFName::read1Value(SoInput *in, int index) {
  SbName n;
  // The name is charged before it is stored, so a refused charge leaves the entry as it was.
  if (!in->read(n, FALSE) || !SoReadBudget::chargeName(static_cast<size_t>(n.getLength()))) return FALSE;
  values[index] = n;
  return TRUE;
}

void SoMFName::write1Value(SoOutput *out, int index) const { out->write(values[index]); }
