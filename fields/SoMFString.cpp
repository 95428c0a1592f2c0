/*
 * Holds a list of strings that can also be edited as lines of text, and charges text read from
 * files to a read budget.
 */
#include "SoMFString.h"

#include "SoReadBudget.h"

SO_MFIELD_SOURCE(SoMFString, SbString, const SbString &)

void SoMFString::setValues(int start, int count, const char **texts) {
  evaluate();
  if (start + count > num) makeRoom(start + count);
  if (start + count > num) return;  // no memory
  for (int i = 0; i < count; i++) values[start + i] = texts[i];
  valueChanged(TRUE);
}

void SoMFString::deleteText(int fromLine, int fromChar, int toLine, int toChar) {
  evaluate();
  if (fromLine == toLine) {
    values[fromLine].deleteSubString(fromChar, toChar);
    valueChanged(TRUE);
    return;
  }
  values[fromLine].deleteSubString(fromChar, -1);
  values[toLine].deleteSubString(0, toChar);
  values[fromLine] += values[toLine];
  deleteValues(fromLine + 1, toLine - fromLine);
}

SbBool SoMFString::read1Value(SoInput *in, int index) {
  return in->read(values[index]) && SoReadBudget::chargeText(static_cast<size_t>(values[index].getLength()));
}

void SoMFString::write1Value(SoOutput *out, int index) const { out->write(values[index]); }
