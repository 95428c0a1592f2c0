/*
 * Collects the profile nodes in effect on the state, along with their node ids. push copies the
 * list from the element below, so profiles added later leave that element's list as it was. add
 * reads the linkage of the new profile to decide whether it replaces the list or extends it.
 */
#include "SoProfileElement.h"

#include "SoNode.h"
#include "SoSFEnum.h"

SO_ELEMENT_SOURCE(SoProfileElement);

void SoProfileElement::initClass() { SO_ELEMENT_INIT_CLASS(SoProfileElement, SoAccumulatedElement); }

SoProfileElement::SoProfileElement() {}

SoProfileElement::~SoProfileElement() { profiles.truncate(0); }

void SoProfileElement::init(SoState *) {
  profiles.truncate(0);
  clearNodeIds();
}

void SoProfileElement::push(SoState *state) {
  SoAccumulatedElement::push(state);
  profiles.copy(static_cast<const SoProfileElement *>(getNextInStack())->profiles);
}

void SoProfileElement::add(SoState *state, SoNode *profile) {
  if (profile == nullptr) return;
  SoProfileElement *elt = static_cast<SoProfileElement *>(getElement(state, classStackIndex, profile));
  if (elt == nullptr) return;
  // The profile's linkage field (a profile without one starts anew).
  int linkage = START_FIRST;
  SoField *field = profile->getField("linkage");
  if (field != nullptr && field->isOfType(SoSFEnum::getClassTypeId()))
    linkage = static_cast<SoSFEnum *>(field)->getValue();
  // Both other linkages append: with A and B listed, adding C gives C alone for START_FIRST, but
  // A, B, C for START_NEW or ADD_TO_CURRENT.
  if (linkage == START_FIRST) {
    elt->profiles.truncate(0);
    elt->clearNodeIds();
  }
  elt->profiles.append(profile);
  elt->addNodeId(profile);
}

const SoNodeList &SoProfileElement::get(SoState *state) {
  static const SoNodeList none;
  const SoProfileElement *elt = static_cast<const SoProfileElement *>(getConstElement(state, classStackIndex));
  return elt != nullptr ? elt->profiles : none;
}
