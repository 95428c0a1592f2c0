#include "SoMFEngine.h"

#include "SoFieldObjects.h"
#include "SoEngine.h"

SoType SoMFEngine::classTypeId;

void SoMFEngine::initClass() {
  if (!classTypeId.isBad()) return;
  classTypeId = SoType::createType(SoMField::getClassTypeId(), "MFEngine", createInstance, 0);
}

void *SoMFEngine::createInstance() { return new SoMFEngine; }

SoMFEngine::SoMFEngine() : values(nullptr) {}

SoMFEngine::~SoMFEngine() {
  detachForwardConnections();
  deleteAllValues();
}

void SoMFEngine::setVal(int index, SoEngine *newValue) {
  SoFieldObjects::hold(this, values[index], newValue);
}

int SoMFEngine::find(SoEngine *targetValue, SbBool addIfNotFound) {
  evaluate();
  for (int i = 0; i < num; i++)
    if (values[i] == targetValue) return i;
  if (addIfNotFound) set1Value(num, targetValue);
  return -1;
}

void SoMFEngine::setValues(int start, int count, SoEngine *const *newValues) {
  evaluate();
  if (start + count > num) makeRoom(start + count);
  for (int i = 0; i < count; i++) setVal(start + i, newValues[i]);
  valueChanged(TRUE);
}

void SoMFEngine::set1Value(int index, SoEngine *newValue) {
  evaluate();
  if (index >= num) makeRoom(index + 1);
  setVal(index, newValue);
  valueChanged(TRUE);
}

void SoMFEngine::setValue(SoEngine *newValue) {
  makeRoom(1);
  setVal(0, newValue);
  valueChanged(TRUE);
}

int SoMFEngine::operator==(const SoMFEngine &f) const {
  evaluate();
  f.evaluate();
  if (num != f.num) return FALSE;
  for (int i = 0; i < num; i++)
    if (values[i] != f.values[i]) return FALSE;
  return TRUE;
}

const SoMFEngine &SoMFEngine::operator=(const SoMFEngine &f) {
  if (&f == this) return *this;
  f.evaluate();
  if (f.num < getNum()) deleteAllValues();
  setValues(0, f.num, f.values);
  return *this;
}

const SoField &SoMFEngine::operator=(const SoField &f) {
  return *this = static_cast<const SoMFEngine &>(f);
}

SbBool SoMFEngine::isSame(const SoField &f) const {
  return getTypeId() == f.getTypeId() && *this == static_cast<const SoMFEngine &>(f);
}

void SoMFEngine::allocValues(int newNum) {
  SoFieldObjects::resize(this, values, num, newNum);
  num = maxNum = newNum > 0 ? newNum : 0;
}

void SoMFEngine::deleteAllValues() { allocValues(0); }

void SoMFEngine::copyValue(int to, int from) {
  if (to != from) setVal(to, values[from]);
}

void SoMFEngine::countWriteRefs(SoOutput *out) const {
  SoField::countWriteRefs(out);
  for (int i = 0; i < num; i++) SoFieldObjects::countRefs(out, values[i]);
}

SbBool SoMFEngine::read1Value(SoInput *in, int index) {
  SoBase *base = nullptr;
  SbBool ok = SoFieldObjects::readObject(in, SoEngine::getClassTypeId(), base);
  setVal(index, static_cast<SoEngine *>(base));
  return ok;
}

void SoMFEngine::write1Value(SoOutput *out, int index) const {
  SoFieldObjects::writeObject(out, values[index]);
}
