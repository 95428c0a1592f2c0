/*
 * Finds a container's fields through the SoFieldData of its class and behaves as if it had none
 * when that is null. It also gates notification with notifyEnabled before SoBase carries it on.
 */
#include "SoFieldContainer.h"

#include "SoField.h"
#include "SoFieldData.h"
#include "SoFieldList.h"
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
      // The record is a local appended by address, so it is valid only while this call runs.
      SoNotRec rec(this);
      list->append(&rec);
      SoBase::notify(list);
      break;
    }
    // A list ending in another kind of record stops here.
    default:
      break;
  }
}

int SoFieldContainer::getFields(SoFieldList &list) const {
  const SoFieldData *fd = getFieldData();
  if (fd == nullptr) return 0;
  // Fields are added after what the list already holds; the result counts this container's alone.
  for (int i = 0; i < fd->getNumFields(); i++) list.append(fd->getField(this, i));
  return fd->getNumFields();
}

SoField *SoFieldContainer::getField(const SbName &fieldName) const {
  const SoFieldData *fd = getFieldData();
  if (fd == nullptr) return nullptr;
  for (int i = 0; i < fd->getNumFields(); i++) {
    // The first match wins if two fields share a name.
    if (fd->getFieldName(i) == fieldName) return fd->getField(this, i);
  }
  return nullptr;
}

SbBool SoFieldContainer::getFieldName(const SoField *field, SbName &fieldName) const {
  const SoFieldData *fd = getFieldData();
  if (fd == nullptr) return FALSE;
  int index = fd->getIndex(this, field);
  // For a foreign field fieldName keeps its old value.
  if (index < 0) return FALSE;
  fieldName = fd->getFieldName(index);
  return TRUE;
}

void SoFieldContainer::destroy() {
  const SoFieldData *fd = getFieldData();
  if (fd != nullptr) {
    for (int i = 0; i < fd->getNumFields(); i++) fd->getField(this, i)->detachForwardConnections();
  }
  SoBase::destroy();
}
