#include "SoAuditorList.h"

#include "SoBase.h"
#include "SoDataSensor.h"
#include "SoField.h"
#include "SoNotList.h"

namespace {
void *typeSlot(SoNotRec::Type type) { return reinterpret_cast<void *>(static_cast<intptr_t>(type)); }
}  // namespace

void SoAuditorList::append(void *auditor, SoNotRec::Type type) {
  SbPList::append(auditor);
  SbPList::append(typeSlot(type));
}

void SoAuditorList::set(int index, void *auditor, SoNotRec::Type type) {
  if (getLength() == 0) {
    append(auditor, type);
    return;
  }
  (*this)[2 * index] = auditor;
  (*this)[2 * index + 1] = typeSlot(type);
}

void SoAuditorList::insert(int index, void *auditor, SoNotRec::Type type) {
  SbPList::insert(typeSlot(type), 2 * index);
  SbPList::insert(auditor, 2 * index);
}

int SoAuditorList::find(void *auditor, SoNotRec::Type type) const {
  for (int i = 0; i < getLength(); i++) {
    if (getObject(i) == auditor && getType(i) == type) return i;
  }
  return -1;
}

void SoAuditorList::remove(int index) {
  SbPList::remove(2 * index);
  SbPList::remove(2 * index);
}

void SoAuditorList::removeFirst(void *auditor, SoNotRec::Type type, int count) {
  const int n = getLength();
  int kept = 0;
  for (int i = 0; i < n; i++) {
    void *object = getObject(i);
    const SoNotRec::Type t = getType(i);
    if (count > 0 && object == auditor && t == type) {
      count--;
      continue;
    }
    if (kept != i) {
      (*this)[2 * kept] = object;
      (*this)[2 * kept + 1] = typeSlot(t);
    }
    kept++;
  }
  truncate(2 * kept);
}

void SoAuditorList::notify(SoNotList *list) {
  int numAuditors = getLength();
  if (numAuditors == 0) return;
  if (numAuditors == 1) {
    notify1(list, 0);
    return;
  }
  // Every auditor gets the list as it was on entry. Auditors that leave
  // the list during the delivery shorten it; positions past its new end
  // are skipped.
  SoNotList copy(*list);
  for (int i = 0; i < numAuditors && i < getLength(); i++) {
    SoNotList own(copy);
    notify1(&own, i);
  }
}

void SoAuditorList::notify1(SoNotList *list, int index) {
  SoNotRec::Type type = getType(index);
  void *auditor = getObject(index);
  list->setLastType(type);
  switch (type) {
    case SoNotRec::CONTAINER:
    case SoNotRec::PARENT:
      static_cast<SoBase *>(auditor)->notify(list);
      break;
    case SoNotRec::SENSOR:
      static_cast<SoDataSensor *>(auditor)->notify(list);
      break;
    case SoNotRec::FIELD:
    case SoNotRec::ENGINE:
      // A field learns nothing of the node records that led to it.
      list->setFirstRecAtNode(nullptr);
      static_cast<SoField *>(auditor)->notify(list);
      break;
    default:
      break;
  }
}
