#ifndef GLIMMORA_SOAUDITORLIST_H
#define GLIMMORA_SOAUDITORLIST_H

#include "SbBasic.h"
#include "SoNotRec.h"

class SoNotList;

// The auditors of an object: pairs of an auditor (slot 2i) and the
// notification type it is told with (slot 2i+1). Most objects and fields
// have one auditor (their parent, their container): the first pair is kept
// in the list itself, and only a longer list takes an array from the heap
// (room for four pairs, then doubling).
class SoAuditorList {
 public:
  SoAuditorList() : slots(inlineSlots), length(0), capacity(INLINE_SLOTS) {}
  ~SoAuditorList();
  SoAuditorList(const SoAuditorList &) = delete;
  SoAuditorList &operator=(const SoAuditorList &) = delete;

  void append(void *auditor, SoNotRec::Type type) {
    if (length + 2 > capacity) reserve(length + 2);
    slots[length++] = auditor;
    slots[length++] = reinterpret_cast<void *>(static_cast<intptr_t>(type));
  }
  // Replaces pair index (appends when the list is empty).
  void set(int index, void *auditor, SoNotRec::Type type) {
    if (length == 0)
      append(auditor, type);
    else
      setAt(index, auditor, type);
  }
  // Inserts a pair before pair index.
  void insert(int index, void *auditor, SoNotRec::Type type);
  // Index of the first pair holding both, or -1.
  int find(void *auditor, SoNotRec::Type type) const;
  // Index of the last pair holding both, or -1: searched from the end.
  int findLast(void *auditor, SoNotRec::Type type) const;
  void *getObject(int index) const { return slotAt(2 * index); }
  SoNotRec::Type getType(int index) const {
    return static_cast<SoNotRec::Type>(reinterpret_cast<intptr_t>(slotAt(2 * index + 1)));
  }
  void remove(int index);
  // Number of pairs.
  int getLength() const { return length / 2; }

  // Delivers the list to every auditor; with several auditors each gets
  // its own copy of the list as it was on entry.
  void notify(SoNotList *list) {
    if (length != 0) notifyAll(list);
  }

 private:
  enum { INLINE_SLOTS = 2 };

  void notify1(SoNotList *list, int index);
  // notify for a list that is not empty.
  void notifyAll(SoNotList *list);
  void setAt(int index, void *auditor, SoNotRec::Type type);
  // A slot, NULL past the end.
  void *slotAt(int i) const { return (i >= 0 && i < length) ? slots[i] : nullptr; }
  // Room for at least n slots.
  void reserve(int n);

  void **slots;  // inlineSlots, or an array from the heap
  int length;    // slots in use
  int capacity;  // slots the array holds
  void *inlineSlots[INLINE_SLOTS];
};

#endif
