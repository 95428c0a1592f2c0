#include "SoMFPath.h"

#include "SoFieldObjects.h"
#include "SoNotList.h"
#include "SoPath.h"

SoType SoMFPath::classTypeId;

void SoMFPath::initClass() {
  if (!classTypeId.isBad()) return;
  classTypeId = SoType::createType(SoMField::getClassTypeId(), "MFPath", createInstance, 0);
}

void *SoMFPath::createInstance() { return new SoMFPath; }

SoMFPath::SoMFPath() : values(nullptr), heads(nullptr) {}

SoMFPath::~SoMFPath() {
  detachForwardConnections();
  deleteAllValues();
}

void SoMFPath::setVal(int index, SoPath *newValue) {
  SoFieldObjects::holdPath(this, values[index], heads[index], newValue);
}

int SoMFPath::find(SoPath *targetValue, SbBool addIfNotFound) {
  evaluate();
  for (int i = 0; i < num; i++)
    if (values[i] == targetValue) return i;
  if (addIfNotFound) set1Value(num, targetValue);
  return -1;
}

void SoMFPath::setValues(int start, int count, SoPath *const *newValues) {
  evaluate();
  if (start + count > num) makeRoom(start + count);
  for (int i = 0; i < count; i++) setVal(start + i, newValues[i]);
  valueChanged(TRUE);
}

void SoMFPath::set1Value(int index, SoPath *newValue) {
  evaluate();
  if (index >= num) makeRoom(index + 1);
  setVal(index, newValue);
  valueChanged(TRUE);
}

void SoMFPath::setValue(SoPath *newValue) {
  makeRoom(1);
  setVal(0, newValue);
  valueChanged(TRUE);
}

int SoMFPath::operator==(const SoMFPath &f) const {
  evaluate();
  f.evaluate();
  if (num != f.num) return FALSE;
  for (int i = 0; i < num; i++)
    if (values[i] != f.values[i]) return FALSE;
  return TRUE;
}

const SoMFPath &SoMFPath::operator=(const SoMFPath &f) {
  if (&f == this) return *this;
  f.evaluate();
  if (f.num < getNum()) deleteAllValues();
  setValues(0, f.num, f.values);
  return *this;
}

const SoField &SoMFPath::operator=(const SoField &f) {
  return *this = static_cast<const SoMFPath &>(f);
}

SbBool SoMFPath::isSame(const SoField &f) const {
  return getTypeId() == f.getTypeId() && *this == static_cast<const SoMFPath &>(f);
}

void SoMFPath::allocValues(int newNum) {
  SoFieldObjects::resizePaths(this, values, heads, num, newNum);
  num = maxNum = newNum > 0 ? newNum : 0;
}

void SoMFPath::deleteAllValues() { allocValues(0); }

void SoMFPath::copyValue(int to, int from) {
  if (to != from) setVal(to, values[from]);
}

void SoMFPath::countWriteRefs(SoOutput *out) const {
  SoField::countWriteRefs(out);
  for (int i = 0; i < num; i++) SoFieldObjects::countRefs(out, values[i]);
}

SbBool SoMFPath::read1Value(SoInput *in, int index) {
  SoBase *base = nullptr;
  SbBool ok = SoFieldObjects::readObject(in, SoPath::getClassTypeId(), base);
  setVal(index, static_cast<SoPath *>(base));
  return ok;
}

void SoMFPath::write1Value(SoOutput *out, int index) const {
  SoFieldObjects::writeObject(out, values[index]);
}

void SoMFPath::notify(SoNotList *list) {
  const SoBase *changed = list->getFirstRec()->getBase();
  for (int i = 0; i < num; i++) {
    SoPath *path = values[i];
    if (path == nullptr) continue;
    if (path != changed && heads[i] != changed) continue;
    SbBool relevant = changed == path || path->isRelevantNotification(list);
    SoFieldObjects::followHead(this, path, heads[i]);
    if (relevant) SoField::notify(list);
    return;
  }
}
