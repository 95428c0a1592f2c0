#include "SoActionMethodList.h"

#include "SoAction.h"
#include "SoNode.h"

void SoActionMethodList::addMethod(SoType nodeType, SoActionMethod method) {
  int index = nodeType.getData();
  if (index < 0) return;
  // Function pointers are kept in the list's pointer slots.
  (*this)[index] = reinterpret_cast<void *>(method);
}

SoActionMethod SoActionMethodList::getOwn(SoType nodeType) const {
  for (SoType t = nodeType; !t.isBad(); t = t.getParent()) {
    if (!t.isDerivedFrom(SoNode::getClassTypeId())) break;
    SoActionMethod m = reinterpret_cast<SoActionMethod>(get(t.getData()));
    if (m != nullptr) return m;
  }
  return nullptr;
}

SoActionMethod SoActionMethodList::getMethod(SoType nodeType) const {
  for (const SoActionMethodList *l = this; l != nullptr; l = l->parent) {
    SoActionMethod m = l->getOwn(nodeType);
    if (m != nullptr) return m;
  }
  return SoAction::nullAction;
}
