#include "SoAuditorList.h"

#include <cstring>
#include <new>

#include "SoBase.h"
#include "SoDataSensor.h"
#include "SoField.h"
#include "SoNotList.h"

namespace {
void *typeSlot(SoNotRec::Type type) { return reinterpret_cast<void *>(static_cast<intptr_t>(type)); }
}  // namespace

SoAuditorList::~SoAuditorList() {
  if (slots != inlineSlots) delete[] slots;
}

void SoAuditorList::reserve(int n) {
  if (n <= capacity) return;
  int newCapacity = capacity < 8 ? 8 : capacity;
  while (newCapacity < n) newCapacity *= 2;
  void **newSlots = new void *[newCapacity];
  if (length > 0) memcpy(static_cast<void *>(newSlots), slots, sizeof(void *) * static_cast<size_t>(length));
  if (slots != inlineSlots) delete[] slots;
  slots = newSlots;
  capacity = newCapacity;
}

void SoAuditorList::setAt(int index, void *auditor, SoNotRec::Type type) {
  if (2 * index + 2 > length) {
    // Past the end the list grows, the new slots empty.
    reserve(2 * index + 2);
    for (int i = length; i < 2 * index + 2; i++) slots[i] = nullptr;
    length = 2 * index + 2;
  }
  slots[2 * index] = auditor;
  slots[2 * index + 1] = typeSlot(type);
}

void SoAuditorList::insert(int index, void *auditor, SoNotRec::Type type) {
  if (index < 0) index = 0;
  if (2 * index > length) {
    reserve(2 * index);
    for (int i = length; i < 2 * index; i++) slots[i] = nullptr;
    length = 2 * index;
  }
  reserve(length + 2);
  memmove(static_cast<void *>(slots + 2 * index + 2), slots + 2 * index,
          sizeof(void *) * static_cast<size_t>(length - 2 * index));
  slots[2 * index] = auditor;
  slots[2 * index + 1] = typeSlot(type);
  length += 2;
}

int SoAuditorList::find(void *auditor, SoNotRec::Type type) const {
  const void *t = typeSlot(type);
  for (int i = 0; i < length; i += 2) {
    if (slots[i] == auditor && slots[i + 1] == t) return i / 2;
  }
  return -1;
}

int SoAuditorList::findLast(void *auditor, SoNotRec::Type type) const {
  const void *t = typeSlot(type);
  for (int i = length - 2; i >= 0; i -= 2) {
    if (slots[i] == auditor && slots[i + 1] == t) return i / 2;
  }
  return -1;
}

void SoAuditorList::remove(int index) {
  if (index < 0 || 2 * index + 2 > length) return;
  memmove(static_cast<void *>(slots + 2 * index), slots + 2 * index + 2,
          sizeof(void *) * static_cast<size_t>(length - 2 * index - 2));
  length -= 2;
}

void SoAuditorList::notifyAll(SoNotList *list) {
  int numAuditors = getLength();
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
