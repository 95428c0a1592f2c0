/*
 * Merges an action class's element types with its ancestors' on demand, recursing through the
 * parent lists; a counter shared by all lists tells each when to merge again.
 */
#include "SoEnabledElementsList.h"

#include "SoElement.h"

int SoEnabledElementsList::counter = 0;

SoEnabledElementsList::SoEnabledElementsList(SoEnabledElementsList *parentList)
    : setUpCounter(-1), parent(parentList) {}

void SoEnabledElementsList::enable(SoType elementType, int stackIndex) {
  if (stackIndex < 0 || elementType.isBad()) return;
  SoType current = (stackIndex < elements.getLength()) ? elements[stackIndex] : SoType::badType();
  // Over a stored base type, a derived type wins; the same type, a base or a sibling changes
  // nothing and leaves the counter alone.
  if (current.isBad() || (elementType != current && elementType.isDerivedFrom(current))) {
    elements.set(stackIndex, elementType);
    counter++;
  }
}

void SoEnabledElementsList::enable(const char *elementName) {
  SoType type = SoType::fromName(elementName);
  if (type.isBad() || !type.canCreateInstance()) return;
  enable(type, SoElement::getStackIndex(type));
}

const SoTypeList &SoEnabledElementsList::getElements() const {
  // setUpCounter starts at -1 and counter at 0, so the first call merges.
  if (parent != nullptr && setUpCounter != counter) {
    setUpCounter = counter;
    SoTypeList parentElements(parent->getElements());
    SoEnabledElementsList *self = const_cast<SoEnabledElementsList *>(this);
    for (int i = 0; i < parentElements.getLength(); i++)
      if (!parentElements[i].isBad()) self->enable(parentElements[i], i);
    // Taking in the parent's entries is no change of its own.
    counter = setUpCounter;
  }
  return elements;
}
