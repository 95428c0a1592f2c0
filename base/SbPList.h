#ifndef GLIMMORA_SBPLIST_H
#define GLIMMORA_SBPLIST_H

#include "SbBasic.h"

// A growable array of untyped pointers. The capacity starts at 0, becomes 4
// on first need and doubles; it never shrinks. Indexing at or past the end
// lengthens the list with NULL slots.
class SbPList {
 public:
  SbPList();
  // Room for initSize pointers; the length is 0.
  explicit SbPList(int initSize);
  SbPList(const SbPList &pl);
  ~SbPList();

  void append(void *ptr) {
    if (nPtrs + 1 > ptrsSize) expand(nPtrs + 1);
    ptrs[nPtrs++] = ptr;
  }
  // First index holding ptr, or -1.
  int find(const void *ptr) const;
  void insert(void *ptr, int addBefore);
  void remove(int which);
  int getLength() const { return nPtrs; }
  // Shortens the list to length n; a longer or negative length leaves no
  // slot past the stored ones (never lengthens the list).
  void truncate(int length) {
    if (length < 0) length = 0;
    if (length < nPtrs) nPtrs = length;
  }
  void copy(const SbPList &pl);

  SbPList &operator=(const SbPList &pl) {
    copy(pl);
    return *this;
  }
  void *&operator[](int i) {
    if (i >= nPtrs) grow(i);
    return ptrs[i];
  }
  // Reading without lengthening: NULL past the end.
  void *get(int i) const { return (i >= 0 && i < nPtrs) ? ptrs[i] : nullptr; }

  // TRUE when every slot of this list holds the same pointer as pl's.
  int compare(const SbPList &pl) const;
  int operator==(const SbPList &pl) const { return compare(pl); }
  int operator!=(const SbPList &pl) const { return !compare(pl); }

  // Capacity of the array (0 until first needed).
  int getCapacity() const { return ptrsSize; }

 protected:
  // Makes the length index + 1, new slots NULL.
  void grow(int index);
  // Makes a new array of at least size slots (doubling from 4).
  void expand(int size);

 private:
  void **ptrs;
  int nPtrs;
  int ptrsSize;
};

#endif
