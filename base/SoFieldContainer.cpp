#include "SoFieldContainer.h"

#include "SoNotList.h"

SoType SoFieldContainer::classTypeId;

void SoFieldContainer::initClass() {
  classTypeId = SoType::createType(SoBase::getClassTypeId(), "FieldContainer");
}

SoFieldContainer::SoFieldContainer() : notifyEnabled(TRUE) {}

SoFieldContainer::~SoFieldContainer() {}

void SoFieldContainer::startNotify() {
  if (notifyEnabled) SoBase::startNotify();
}

void SoFieldContainer::notify(SoNotList *list) {
  if (!notifyEnabled) return;
  switch (list->getLastRec()->getType()) {
    case SoNotRec::CONTAINER:
      SoBase::notify(list);
      break;
    case SoNotRec::PARENT: {
      SoNotRec rec(this);
      list->append(&rec);
      SoBase::notify(list);
      break;
    }
    default:
      break;
  }
}
