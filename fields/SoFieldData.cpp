/*
 * Describes a container class by the name and byte offset of each field, so that one table finds
 * the fields of an instance by adding offsets to its address. Enumeration tables sit beside the
 * fields, found by type name. Reading matches each incoming name against the table and lets the
 * field read its own value; writing walks the same table in order. The description owns the
 * entries of both lists, and copying it duplicates them, so two descriptions never share an entry.
 */
#include "SoFieldData.h"

#include <cstring>
#include <string>

#include "SoField.h"
#include "SoFieldContainer.h"
#include "SoInput.h"
#include "SoOutput.h"
#include "SoReadError.h"

const int SoEnumEntry::growSize = 6;

namespace {

// The terminating '\0' is not in the set, so loops that skip white space stop at the end of the
// text.
bool isSpaceChar(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The name without white space around it.
SbName trimmedName(const char *s) {
  if (s == nullptr) return SbName("");
  while (isSpaceChar(*s)) s++;
  size_t len = strlen(s);
  // Text with nothing to trim at the end is used in place; otherwise a shortened temporary copy is
  // needed. For " AB " the start moves by one, len drops from 3 to 2 and the name is "AB". Blank
  // text arrives here with len 0 and gives the empty name.
  if (len == 0 || !isSpaceChar(s[len - 1])) return SbName(s);
  while (len > 0 && isSpaceChar(s[len - 1])) len--;
  return SbName(std::string(s, len).c_str());
}

// Whether the text s (no white space in front) is the name with only white
// space after it.
bool isTrimmedName(const char *s, const char *name) {
  const size_t n = strlen(name);
  // strncmp stops at the end of a shorter s, so the step by n below stays inside the text. With
  // the name "AB", "AB  " matches, while "ABC" stops at the C and fails.
  if (strncmp(s, name, n) != 0) return false;
  for (s += n; isSpaceChar(*s); s++) {
  }
  return *s == '\0';
}

// Offsets are both measured and applied from this same base pointer; taking another base on one
// side would shift every field.
const char *fieldAddress(const SoFieldContainer *c) { return reinterpret_cast<const char *>(c); }

}  // namespace

SoEnumEntry::SoEnumEntry(const SbName &name)
    : typeName(name), num(0), arraySize(growSize), vals(new int[growSize]), names(new SbName[growSize]) {}

// Copying an empty table leaves both arrays null with arraySize 0, which addEnumValue and the
// destructor can handle.
SoEnumEntry::SoEnumEntry(const SoEnumEntry &o)
    : typeName(o.typeName), num(o.num), arraySize(o.num), vals(nullptr), names(nullptr) {
  // Exactly the copied values: the next addition grows the table.
  if (num > 0) {
    vals = new int[num];
    names = new SbName[num];
    for (int i = 0; i < num; i++) {
      vals[i] = o.vals[i];
      names[i] = o.names[i];
    }
  }
}

SoEnumEntry::~SoEnumEntry() {
  delete[] vals;
  delete[] names;
}

SoFieldData::SoFieldData(const SoFieldData *parent) { copy(parent); }

SoFieldData::SoFieldData(const SoFieldData &from) : fields(from.fields.getLength()) { copy(&from); }

SoFieldData::~SoFieldData() {
  // The lists hold plain pointers, so the cast is what lets delete run the entry's own destructor.
  for (int i = 0; i < fields.getLength(); i++) delete static_cast<SoFieldEntry *>(fields[i]);
  for (int i = 0; i < enums.getLength(); i++) delete static_cast<SoEnumEntry *>(enums[i]);
}

// Appends to what is already there, without looking for duplicates. Offsets are taken over
// unchanged, because inherited fields keep their place relative to the container base in a derived
// class.
void SoFieldData::copy(const SoFieldData *from) {
  if (from == nullptr) return;
  for (int i = 0; i < from->fields.getLength(); i++) {
    const SoFieldEntry *e = static_cast<const SoFieldEntry *>(from->fields.get(i));
    fields.append(new SoFieldEntry{e->name, e->offset});
  }
  for (int i = 0; i < from->enums.getLength(); i++)
    enums.append(new SoEnumEntry(*static_cast<const SoEnumEntry *>(from->enums.get(i))));
}

void SoFieldData::addField(SoFieldContainer *container, const char *fieldName, const SoField *field) {
  // With the container at 1000 and the field at 1048 the offset is 48, and getField on an instance
  // at 5000 gives 5048. A field allocated apart from its container, as addDeclaredField makes
  // them, gets an offset that fits that one container alone.
  intptr_t offset = reinterpret_cast<const char *>(field) - fieldAddress(container);
  fields.append(new SoFieldEntry{SbName(fieldName), offset});
}

const SbName &SoFieldData::getFieldName(int index) const {
  return static_cast<const SoFieldEntry *>(fields.get(index))->name;
}

SoField *SoFieldData::getField(const SoFieldContainer *container, int index) const {
  const SoFieldEntry *e = static_cast<const SoFieldEntry *>(fields.get(index));
  // The constness of the container is dropped, so callers holding a const container still get a
  // field they can change.
  return reinterpret_cast<SoField *>(const_cast<char *>(fieldAddress(container)) + e->offset);
}

// Compares distances only: the field is not dereferenced and its name plays no part.
int SoFieldData::getIndex(const SoFieldContainer *container, const SoField *field) const {
  intptr_t offset = reinterpret_cast<const char *>(field) - fieldAddress(container);
  for (int i = 0; i < fields.getLength(); i++) {
    if (static_cast<const SoFieldEntry *>(fields.get(i))->offset == offset) return i;
  }
  return -1;
}

// The first value of a type creates its table. Values are appended in call order, and a repeated
// name or value is not detected but stored again.
void SoFieldData::addEnumValue(const char *typeNameArg, const char *valNameArg, int val) {
  SbName typeName = trimmedName(typeNameArg);
  SbName valName = trimmedName(valNameArg);

  SoEnumEntry *e = nullptr;
  for (int i = 0; i < enums.getLength(); i++) {
    SoEnumEntry *candidate = static_cast<SoEnumEntry *>(enums[i]);
    if (candidate->typeName == typeName) {
      e = candidate;
      break;
    }
  }
  if (e == nullptr) {
    e = new SoEnumEntry(typeName);
    enums.append(e);
  }
  // A full table moves to larger arrays: a new one grows from 6 to 12 at its seventh value, a
  // copied one with 4 values grows to 10 at the next. Pointers handed out earlier by getEnumData
  // then point to deleted arrays, so values should be added before anyone keeps such pointers.
  if (e->num == e->arraySize) {
    int newSize = e->arraySize + SoEnumEntry::growSize;
    int *newVals = new int[newSize];
    SbName *newNames = new SbName[newSize];
    for (int i = 0; i < e->num; i++) {
      newVals[i] = e->vals[i];
      newNames[i] = e->names[i];
    }
    delete[] e->vals;
    delete[] e->names;
    e->vals = newVals;
    e->names = newNames;
    e->arraySize = newSize;
  }
  e->vals[e->num] = val;
  e->names[e->num] = valName;
  e->num++;
}

void SoFieldData::getEnumData(const char *typeNameArg, int &num, const int *&vals, const SbName *&names) const {
  // Every instance asks as it is made: the texts are compared, no name is
  // looked up.
  const char *first = typeNameArg != nullptr ? typeNameArg : "";
  while (isSpaceChar(*first)) first++;
  for (int i = 0; i < enums.getLength(); i++) {
    const SoEnumEntry *e = static_cast<const SoEnumEntry *>(enums.get(i));
    const char *name = e->typeName.getString();
    // Stored type names are already trimmed, so the plain comparison settles the usual case and
    // the second test allows for white space after the caller's text.
    if (strcmp(first, name) == 0 || isTrimmedName(first, name)) {
      num = e->num;
      // The arrays are lent, not copied: they stay owned by the entry and the caller must not
      // delete them.
      vals = e->vals;
      names = e->names;
      return;
    }
  }
  num = 0;
  vals = nullptr;
  names = nullptr;
}

void SoFieldData::overlay(SoFieldContainer *to, const SoFieldContainer *from, SbBool copyConnections) const {
  // One index gives matching fields on both sides only because both containers fit this
  // description.
  for (int i = 0; i < fields.getLength(); i++) overlayField(getField(to, i), getField(from, i), copyConnections);
}

void SoFieldData::overlayField(SoField *toField, const SoField *fromField, SbBool copyConnections) {
  // The flag word is copied whole below: a connection the destination
  // already has must be dropped properly first, or its source would keep
  // an auditor the destination no longer knows of.
  if (toField->isConnected()) toField->disconnect();

  // Two fields at their defaults are taken to have equal values, so the copy is skipped.
  if (!fromField->isDefault() || !toField->isDefault()) *toField = *fromField;

  uint32_t word = fromField->getFlagWord();
  // Nothing of a notification or pull in progress on the source carries
  // over, and a connection exists only once it is made below.
  word &= ~(SoField::IS_NOTIFYING | SoField::IS_ENGINE_EVALUATING | SoField::IS_ENGINE_MODIFYING |
            SoField::NEEDS_EVALUATION | SoField::CONNECTED | SoField::TO_BE_TOLD);
  word |= toField->getFlagWord() & SoField::NOTIFY_ENABLED;
  if (fromField->isConnected()) word |= SoField::CONNECTION_ENABLED;
  // Set after the value copy, so that the source's default flag wins whatever the assignment did
  // to it.
  toField->flags = word;

  // Must come last: the word stored above has CONNECTED cleared and would wipe out the mark of a
  // connection made earlier.
  if (fromField->isConnected() && copyConnections) toField->copyConnection(fromField);
}

SbBool SoFieldData::isSame(const SoFieldContainer *c1, const SoFieldContainer *c2) const {
  for (int i = 0; i < fields.getLength(); i++) {
    if (!getField(c1, i)->isSame(*getField(c2, i))) return FALSE;
  }
  return TRUE;
}

// ---------------------------------------------------------------------------
// Reading and writing a container's fields
// ---------------------------------------------------------------------------

SbBool SoFieldData::read(SoInput *in, SoFieldContainer *container, SbBool errorOnUnknownField) const {
  // Not even a binary count is read here, which matches write, where a class without fields puts
  // nothing out.
  if (fields.getLength() == 0) return TRUE;

  if (in->isBinary()) {
    int count;
    if (!in->read(count)) return FALSE;
    for (int i = 0; i < count; i++) {
      SbName name;
      if (!in->read(name, TRUE) || !name) return FALSE;
      SbBool found;
      if (!read(in, container, name, found)) return FALSE;
      // An unknown name is an error here whatever errorOnUnknownField says: the stream gives no
      // length by which its value could be skipped.
      if (!found) {
        SoReadError::post(in, "Unknown field \"%s\"", name.getString());
        return FALSE;
      }
    }
    return TRUE;
  }

  return read(in, container, errorOnUnknownField, SbName(), FALSE);
}

SbBool SoFieldData::read(SoInput *in, SoFieldContainer *container, SbBool errorOnUnknownField,
                         const SbName &firstName) const {
  if (fields.getLength() == 0) {
    // The caller has already taken this word from the input, so it must go back or it would be
    // lost.
    if (!!firstName) in->putBack(firstName.getString());
    return TRUE;
  }
  return read(in, container, errorOnUnknownField, firstName, TRUE);
}

// Given fields a and b and the text "a 1 b 2 Cube", two rounds read the values; the third finds no
// field Cube and either fails or puts the word back and succeeds. Running out of names is a normal
// end, so it returns TRUE.
SbBool SoFieldData::read(SoInput *in, SoFieldContainer *container, SbBool errorOnUnknownField, const SbName &firstName,
                         SbBool firstRead) const {
  for (SbBool first = TRUE;; first = FALSE) {
    SbName name;
    if (first && firstRead)
      name = firstName;
    else if (!in->read(name, TRUE))
      return TRUE;
    if (!name) return TRUE;
    SbBool found;
    if (!read(in, container, name, found)) return FALSE;
    if (!found) {
      if (errorOnUnknownField) {
        SoReadError::post(in, "Unknown field \"%s\"", name.getString());
        return FALSE;
      }
      // Not a field: the caller reads it (the first child of a group).
      in->putBack(name.getString());
      return TRUE;
    }
  }
}

SbBool SoFieldData::read(SoInput *in, SoFieldContainer *container, const SbName &fieldName, SbBool &foundName) const {
  for (int i = 0; i < fields.getLength(); i++) {
    if (static_cast<const SoFieldEntry *>(fields.get(i))->name == fieldName) {
      // Set before the value is read, so a caller can tell a bad value (FALSE, found) from an
      // unknown name (TRUE, not found).
      foundName = TRUE;
      return getField(container, i)->read(in, fieldName);
    }
  }
  foundName = FALSE;
  return TRUE;
}

void SoFieldData::write(SoOutput *out, const SoFieldContainer *container) const {
  const int n = fields.getLength();
  if (n == 0) return;

  if (out->getStage() == SoOutput::WRITE && out->isBinary()) {
    int count = 0;
    for (int i = 0; i < n; i++) {
      const SoField *f = getField(container, i);
      // This test must stay the same as the one in the loop below, or the reader would expect a
      // different number of fields. An ignored field counts even at its default value.
      if (!f->isDefault() || f->isIgnored()) count++;
    }
    out->write(count);
  }
  // Runs in the counting stage too, giving the fields their chance to count the objects they refer
  // to.
  for (int i = 0; i < n; i++) {
    const SoField *f = getField(container, i);
    if (!f->isDefault() || f->isIgnored()) f->write(out, getFieldName(i));
  }
}
