#include "SoMField.h"

SoType SoMField::classTypeId;

void SoMField::initClass() {
  if (!classTypeId.isBad()) return;
  classTypeId = SoType::createType(SoField::getClassTypeId(), "MField", createInstance);
}

SoMField::SoMField() : num(0), maxNum(0) {}

SoMField::~SoMField() {}

void SoMField::setNum(int n) {
  evaluate();
  if (n > num)
    insertSpace(num, n - num);
  else if (n < num)
    deleteValues(n, -1);
}

void SoMField::deleteValues(int start, int count) {
  evaluate();
  if (count < 0) count = num - start;
  if (count == num) {
    deleteAllValues();
  } else {
    for (int i = start; i < num - count; i++) copyValue(i, i + count);
    makeRoom(num - count);
  }
  valueChanged(TRUE);
}

void SoMField::insertSpace(int start, int count) {
  evaluate();
  makeRoom(num + count);
  for (int i = num - 1; i >= start + count; i--) copyValue(i, i - count);
  valueChanged(TRUE);
}

void SoMField::makeRoom(int newNum) {
  if (newNum != num) allocValues(newNum);
}
