#include "SoMFNode.h"

#include "SoFieldObjects.h"
#include "SoNode.h"

SoType SoMFNode::classTypeId;

void SoMFNode::initClass() {
  if (!classTypeId.isBad()) return;
  classTypeId = SoType::createType(SoMField::getClassTypeId(), "MFNode", createInstance, 0);
}

void *SoMFNode::createInstance() { return new SoMFNode; }

SoMFNode::SoMFNode() : values(nullptr) {}

SoMFNode::~SoMFNode() {
  detachForwardConnections();
  deleteAllValues();
}

void SoMFNode::setVal(int index, SoNode *newValue) {
  SoFieldObjects::hold(this, values[index], newValue);
}

int SoMFNode::find(SoNode *targetValue, SbBool addIfNotFound) {
  evaluate();
  for (int i = 0; i < num; i++)
    if (values[i] == targetValue) return i;
  if (addIfNotFound) set1Value(num, targetValue);
  return -1;
}

void SoMFNode::setValues(int start, int count, SoNode *const *newValues) {
  evaluate();
  if (start + count > num) makeRoom(start + count);
  for (int i = 0; i < count; i++) setVal(start + i, newValues[i]);
  valueChanged(TRUE);
}

void SoMFNode::set1Value(int index, SoNode *newValue) {
  evaluate();
  if (index >= num) makeRoom(index + 1);
  setVal(index, newValue);
  valueChanged(TRUE);
}

void SoMFNode::setValue(SoNode *newValue) {
  makeRoom(1);
  setVal(0, newValue);
  valueChanged(TRUE);
}

int SoMFNode::operator==(const SoMFNode &f) const {
  evaluate();
  f.evaluate();
  if (num != f.num) return FALSE;
  for (int i = 0; i < num; i++)
    if (values[i] != f.values[i]) return FALSE;
  return TRUE;
}

const SoMFNode &SoMFNode::operator=(const SoMFNode &f) {
  if (&f == this) return *this;
  f.evaluate();
  if (f.num < getNum()) deleteAllValues();
  setValues(0, f.num, f.values);
  return *this;
}

const SoField &SoMFNode::operator=(const SoField &f) {
  return *this = static_cast<const SoMFNode &>(f);
}

SbBool SoMFNode::isSame(const SoField &f) const {
  return getTypeId() == f.getTypeId() && *this == static_cast<const SoMFNode &>(f);
}

void SoMFNode::allocValues(int newNum) {
  SoFieldObjects::resize(this, values, num, newNum);
  num = maxNum = newNum > 0 ? newNum : 0;
}

void SoMFNode::deleteAllValues() { allocValues(0); }

void SoMFNode::copyValue(int to, int from) {
  if (to != from) setVal(to, values[from]);
}

void SoMFNode::countWriteRefs(SoOutput *out) const {
  SoField::countWriteRefs(out);
  for (int i = 0; i < num; i++) SoFieldObjects::countRefs(out, values[i]);
}

SbBool SoMFNode::read1Value(SoInput *in, int index) {
  SoBase *base = nullptr;
  SbBool ok = SoFieldObjects::readObject(in, SoNode::getClassTypeId(), base);
  setVal(index, static_cast<SoNode *>(base));
  return ok;
}

void SoMFNode::write1Value(SoOutput *out, int index) const {
  SoFieldObjects::writeObject(out, values[index]);
}
