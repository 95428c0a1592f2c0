#ifndef GLIMMORA_SOAUDITORLIST_H
#define GLIMMORA_SOAUDITORLIST_H

#include <cstdint>

#include "SbBasic.h"
#include "SoNotRec.h"

class SoNotList;

// The auditors of an object: pairs of an auditor (slot 2i) and the
// notification type it is told with (slot 2i+1). Every object and field
// has one (a field its container, a node its parent), and a big world has
// millions: the list is one word. A single pair is kept in the word itself
// (the auditor's address, aligned to 8 bytes, with the type in its low
// bits); a longer list, or an auditor at an address not so aligned, takes
// an array from the heap (room for four pairs, then doubling).
class SoAuditorList {
 public:
  SoAuditorList() : word(0) {}
  ~SoAuditorList();
  SoAuditorList(const SoAuditorList &) = delete;
  SoAuditorList &operator=(const SoAuditorList &) = delete;

  void append(void *auditor, SoNotRec::Type type) {
    if (word == 0 && fitsInWord(auditor, type))
      word = reinterpret_cast<uintptr_t>(auditor) | (static_cast<uintptr_t>(type) + 1);
    else
      appendToArray(auditor, type);
  }
  // Replaces pair index (appends when the list is empty).
  void set(int index, void *auditor, SoNotRec::Type type) {
    if (word == 0)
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
  int getLength() const { return inWord() ? 1 : (word == 0 ? 0 : array()->length / 2); }

  // Delivers the list to every auditor; with several auditors each gets
  // its own copy of the list as it was on entry.
  void notify(SoNotList *list) {
    if (word != 0) notifyAll(list);
  }

 private:
  // The low bits of the word: the type plus one for a pair held in it,
  // 0 for an array (or, the word 0, for no auditor).
  static constexpr uintptr_t TAG_BITS = 7;
  struct Array {
    int length;    // slots in use
    int capacity;  // slots it holds
    void *slots[1];
  };

  static bool fitsInWord(const void *auditor, SoNotRec::Type type) {
    return (reinterpret_cast<uintptr_t>(auditor) & TAG_BITS) == 0 && static_cast<uintptr_t>(type) < TAG_BITS;
  }
  bool inWord() const { return (word & TAG_BITS) != 0; }
  Array *array() const { return reinterpret_cast<Array *>(word); }

  void notify1(SoNotList *list, int index);
  // notify for a list that is not empty.
  void notifyAll(SoNotList *list);
  void setAt(int index, void *auditor, SoNotRec::Type type);
  void appendToArray(void *auditor, SoNotRec::Type type);
  // A slot, NULL past the end.
  void *slotAt(int i) const {
    if (inWord()) {
      if (i == 0) return reinterpret_cast<void *>(word & ~TAG_BITS);
      return i == 1 ? reinterpret_cast<void *>(static_cast<intptr_t>((word & TAG_BITS) - 1)) : nullptr;
    }
    return (word != 0 && i >= 0 && i < array()->length) ? array()->slots[i] : nullptr;
  }
  // The list as an array with room for at least n slots (its pairs kept).
  Array *reserve(int n);

  uintptr_t word;
};

#endif
