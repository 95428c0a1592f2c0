/*
 * Stores auditor pairs in whichever form the list's one word has, and passes notifications on to
 * them. Additions the word cannot hold go through reserve, which turns an empty, packed or too
 * small list into a big enough array with its pairs kept. Lookups read through slotAt and so work
 * on either form. An array goes back to the word form only once its last pair is removed. Delivery
 * runs from notifyAll to notify1, which picks the cast by the stored type.
 */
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
  if (word != 0 && !inWord()) ::operator delete(array());
}

SoAuditorList::Array *SoAuditorList::reserve(int n) {
  const int length = 2 * getLength();
  if (word != 0 && !inWord() && n <= array()->capacity) return array();
  // Slots, not pairs, are counted: from the word, n = 10 gives 8, then 16.
  int capacity = inWord() || word == 0 ? 8 : array()->capacity;
  while (capacity < n) capacity *= 2;
  Array *grown = static_cast<Array *>(::operator new(sizeof(Array) + sizeof(void *) * size_t(capacity - 1)));
  grown->capacity = capacity;
  grown->length = length;
  // Must run before word is overwritten, since slotAt unpacks a pair held in the word or reads the
  // old array.
  for (int i = 0; i < length; i++) grown->slots[i] = slotAt(i);
  if (word != 0 && !inWord()) ::operator delete(array());
  word = reinterpret_cast<uintptr_t>(grown);
  return grown;
}

void SoAuditorList::appendToArray(void *auditor, SoNotRec::Type type) {
  Array *a = reserve(2 * getLength() + 2);
  a->slots[a->length++] = auditor;
  a->slots[a->length++] = typeSlot(type);
}

void SoAuditorList::setAt(int index, void *auditor, SoNotRec::Type type) {
  if (index == 0 && inWord() && fitsInWord(auditor, type)) {
    word = reinterpret_cast<uintptr_t>(auditor) | (static_cast<uintptr_t>(type) + 1);
    return;
  }
  // Past the end the list grows, the new slots empty.
  Array *a = reserve(2 * index + 2 > 2 * getLength() ? 2 * index + 2 : 2 * getLength());
  // Index 3 on a one-pair list clears slots 2 to 7, then fills 6 and 7; pairs 1 and 2 stay null.
  for (int i = a->length; i < 2 * index + 2; i++) a->slots[i] = nullptr;
  if (a->length < 2 * index + 2) a->length = 2 * index + 2;
  a->slots[2 * index] = auditor;
  a->slots[2 * index + 1] = typeSlot(type);
}

void SoAuditorList::insert(int index, void *auditor, SoNotRec::Type type) {
  if (index < 0) index = 0;
  if (word == 0 && index == 0) {
    append(auditor, type);
    return;
  }
  const int length = 2 * getLength();
  Array *a = reserve((2 * index > length ? 2 * index : length) + 2);
  for (int i = a->length; i < 2 * index; i++) a->slots[i] = nullptr;
  if (a->length < 2 * index) a->length = 2 * index;
  // Inserting at 1 among three pairs moves slots 2-5 to 4-7; the ranges overlap, hence memmove.
  memmove(static_cast<void *>(a->slots + 2 * index + 2), a->slots + 2 * index,
          sizeof(void *) * static_cast<size_t>(a->length - 2 * index));
  a->slots[2 * index] = auditor;
  a->slots[2 * index + 1] = typeSlot(type);
  a->length += 2;
}

int SoAuditorList::find(void *auditor, SoNotRec::Type type) const {
  const int length = 2 * getLength();
  const void *t = typeSlot(type);
  for (int i = 0; i < length; i += 2) {
    if (slotAt(i) == auditor && slotAt(i + 1) == t) return i / 2;
  }
  return -1;
}

int SoAuditorList::findLast(void *auditor, SoNotRec::Type type) const {
  const void *t = typeSlot(type);
  // An empty list starts at -2, so the loop is passed over and -1 returned.
  for (int i = 2 * getLength() - 2; i >= 0; i -= 2) {
    if (slotAt(i) == auditor && slotAt(i + 1) == t) return i / 2;
  }
  return -1;
}

void SoAuditorList::remove(int index) {
  if (index < 0 || index >= getLength()) return;
  if (inWord()) {
    word = 0;
    return;
  }
  Array *a = array();
  memmove(static_cast<void *>(a->slots + 2 * index), a->slots + 2 * index + 2,
          sizeof(void *) * static_cast<size_t>(a->length - 2 * index - 2));
  a->length -= 2;
  if (a->length == 0) {
    // (An array emptied is given back: the next auditor may fit the word.)
    ::operator delete(a);
    word = 0;
  }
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
    // notify1 changes the list it is given (last type, first node record), so a shared one would
    // carry one auditor's changes to the next.
    SoNotList own(copy);
    notify1(&own, i);
  }
}

void SoAuditorList::notify1(SoNotList *list, int index) {
  // Both are read before the call, as the auditor may change this list while being told.
  SoNotRec::Type type = getType(index);
  void *auditor = getObject(index);
  list->setLastType(type);
  switch (type) {
    case SoNotRec::CONTAINER:
    case SoNotRec::PARENT:
      // A cast from void * adjusts nothing, so the auditor must have been added as a pointer to
      // exactly the class its type selects here.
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
