// Field values of container bodies.
#include "SoFieldData.h"

#include "SoField.h"
#include "SoFieldContainer.h"
#include "SoInput.h"
#include "SoOutput.h"
#include "SoReadError.h"

SbBool SoFieldData::read(SoInput *in, SoFieldContainer *object, const SbName &fieldName,
                         SbBool &foundName) const {
  for (int i = 0; i < getNumFields(); i++) {
    if (getFieldName(i) == fieldName) {
      foundName = TRUE;
      SoField *field = getField(object, i);
      if (!field->readValue(in)) return FALSE;
      // Reached only when the value was read, so a failed read does not clear the flag here.
      field->setDefault(FALSE);
      return TRUE;
    }
  }
  foundName = FALSE;
  return TRUE;
}

SbBool SoFieldData::read(SoInput *in, SoFieldContainer *object,
                         SbBool errorOnUnknownField) const {
  if (in->isBinary()) {
    int n;
    if (!in->read(n)) return FALSE;
    // Each round takes one name and its value, so the count must match the pairs that follow
    // exactly.
    for (int i = 0; i < n; i++) {
      SbName name;
      SbBool found;
      if (!in->read(name, TRUE) || name.getLength() == 0) return FALSE;
      if (!read(in, object, name, found)) return FALSE;
      if (!found) {
        SoReadError::post(in, "Unknown field \"%s\"", name.getString());
        return FALSE;
      }
    }
    return TRUE;
  }
  for (;;) {
    SbName name;
    SbBool found;
    // No further name means the list is complete, which is success; what comes next is left to the
    // caller.
    if (!in->read(name, TRUE) || name.getLength() == 0) return TRUE;
    if (!read(in, object, name, found)) return FALSE;
    if (!found) {
      if (errorOnUnknownField) {
        SoReadError::post(in, "Unknown field \"%s\"", name.getString());
        return FALSE;
      }
      // The word belongs to whatever follows the fields, so the caller must find it unread.
      in->putBack(name.getString());
      return TRUE;
    }
  }
}

void SoFieldData::write(SoOutput *out, const SoFieldContainer *object) const {
  if (out->getStage() == SoOutput::COUNT_REFS) return;
  int n = 0;
  // Uses the same test as the loop below. With three fields, one of them default, n is 2 and two
  // name and value pairs follow.
  for (int i = 0; i < getNumFields(); i++)
    if (!getField(object, i)->isDefault()) n++;
  if (out->isBinary()) out->write(n);
  for (int i = 0; i < getNumFields(); i++) {
    SoField *f = getField(object, i);
    if (f->isDefault()) continue;
    if (!out->isBinary()) out->indent();
    out->write(getFieldName(i).getString());
    // The tab parts name from value in text; binary needs no separator.
    if (!out->isBinary()) out->write('\t');
    f->writeValue(out);
    if (!out->isBinary()) out->write('\n');
  }
}
