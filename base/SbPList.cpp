/*
 * Manages the array behind the pointer list: ptrs has ptrsSize slots, of which the first nPtrs are
 * in use. Whatever needs more room gets it from expand(), the one place that replaces the array.
 * The list owns that array but not what the pointers refer to.
 */
#include "SbPList.h"

SbPList::SbPList() : ptrs(nullptr), nPtrs(0), ptrsSize(0) {}

SbPList::SbPList(int initSize) : SbPList() {
  if (initSize > 0) expand(initSize);
}

SbPList::SbPList(const SbPList &pl) : SbPList() {
  if (pl.ptrsSize > 0) expand(pl.ptrsSize);
  copy(pl);
}

SbPList::~SbPList() { delete[] ptrs; }

void SbPList::expand(int size) {
  // Doubles until size fits: asking for 9 slots at capacity 4 gives 16.
  int newSize = ptrsSize == 0 ? 4 : ptrsSize;
  while (newSize < size) newSize *= 2;
  // Should the allocation fail, the list stays as it was.
  void **newPtrs = new void *[newSize];
  for (int i = 0; i < nPtrs; i++) newPtrs[i] = ptrs[i];
  delete[] ptrs;
  ptrs = newPtrs;
  ptrsSize = newSize;
}

// Expects index >= nPtrs; a smaller index would shorten the list.
void SbPList::grow(int index) {
  if (index + 1 > ptrsSize) expand(index + 1);
  for (int i = nPtrs; i <= index; i++) ptrs[i] = nullptr;
  nPtrs = index + 1;
}

int SbPList::find(const void *ptr) const {
  for (int i = 0; i < nPtrs; i++) {
    if (ptrs[i] == ptr) return i;
  }
  return -1;
}

void SbPList::insert(void *ptr, int addBefore) {
  if (addBefore < 0) addBefore = 0;
  if (addBefore > nPtrs) grow(addBefore);
  if (nPtrs + 1 > ptrsSize) expand(nPtrs + 1);
  // Runs from the end down, so that no pointer is overwritten before it has moved.
  for (int i = nPtrs; i > addBefore; i--) ptrs[i] = ptrs[i - 1];
  ptrs[addBefore] = ptr;
  nPtrs++;
}

void SbPList::remove(int which) {
  if (which < 0 || which >= nPtrs) return;  // no such slot
  for (int i = which; i < nPtrs - 1; i++) ptrs[i] = ptrs[i + 1];
  nPtrs--;
}

void SbPList::copy(const SbPList &pl) {
  if (&pl == this) return;
  if (pl.nPtrs > ptrsSize) expand(pl.nPtrs);
  nPtrs = pl.nPtrs;
  for (int i = 0; i < nPtrs; i++) ptrs[i] = pl.ptrs[i];
}

int SbPList::compare(const SbPList &pl) const {
  for (int i = 0; i < nPtrs; i++) {
    if (ptrs[i] != pl.get(i)) return FALSE;
  }
  return TRUE;
}
