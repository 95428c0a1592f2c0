#include "SoElement.h"

#include "SoCacheElement.h"
#include "SoLongElement.h"
#include "SoState.h"
#include "SoTextureCoordinateBindingElement.h"

SoType SoElement::classTypeId;
int SoElement::nextUniqueId = 0;
int SoElement::nextStackIndex = 0;
SoTypeList *SoElement::stackToType = nullptr;

void SoElement::initClass() {
  classTypeId = SoType::createType(SoType::badType(), "SoElement", nullptr,
                                   static_cast<short>(createUniqueId()));
  stackToType = new SoTypeList;
}

void SoElement::initElements() {
  SoElement::initClass();
  SoCacheElement::initClass();
  SoLongElement::initClass();
  SoTextureCoordinateBindingElement::initClass();
}

SoElement::SoElement() : stackIndex(-1), depth(0), nextInStack(nullptr), nextFree(nullptr) {}

SoElement::~SoElement() {}

void SoElement::init(SoState *) {}

void SoElement::push(SoState *) {}

void SoElement::pop(SoState *, const SoElement *) {}

void SoElement::print(FILE *fp) const {
  fprintf(fp, "Element: type %s, stack index %d, depth %d\n", typeId.getName().getString(),
          stackIndex, depth);
}

int SoElement::createStackIndex(SoType id) {
  int index = nextStackIndex++;
  stackToType->set(index, id);
  return index;
}

SoType SoElement::getIdFromStackIndex(int stackIndex) {
  if (stackToType == nullptr || stackIndex < 0 || stackIndex >= nextStackIndex)
    return SoType::badType();
  return (*stackToType)[stackIndex];
}

const SoElement *SoElement::getConstElement(SoState *state, int stackIndex) {
  if (state == nullptr) return nullptr;
  const SoElement *elt = state->getConstElement(stackIndex);
  if (elt != nullptr && state->isCacheOpen()) SoCacheElement::addElement(state, elt);
  return elt;
}

SoElement *SoElement::getElement(SoState *state, int stackIndex) {
  return (state != nullptr) ? state->getElement(stackIndex) : nullptr;
}
