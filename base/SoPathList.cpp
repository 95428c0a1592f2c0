/*
 * Searches, orders and thins out a list of paths. sort uses comparePaths to bring paths with a
 * common beginning together, which matters to uniquify because it compares only neighbours.
 */
#include "SoPathList.h"

#include <cstdlib>

#include "SoPath.h"

void SoPathList::append(SoPath *ptr) { SoBaseList::append(ptr); }

void SoPathList::truncate(int start) {
  if (start < 0) start = 0;
  for (int i = getLength(); i-- > start;) SoBaseList::truncate(i);
}

int SoPathList::findPath(const SoPath &path) const {
  for (int i = 0; i < getLength(); i++) {
    const SoPath *p = (*this)[i];
    if (p != nullptr && *p == path) return i;
  }
  return -1;
}

int SoPathList::comparePaths(const void *p1Ptr, const void *p2Ptr) {
  const SoPath *p1 = *static_cast<SoPath *const *>(p1Ptr);
  const SoPath *p2 = *static_cast<SoPath *const *>(p2Ptr);
  uintptr_t h1 = reinterpret_cast<uintptr_t>(p1->getHead());
  uintptr_t h2 = reinterpret_cast<uintptr_t>(p2->getHead());
  if (h1 != h2) return h1 < h2 ? -1 : 1;
  int len1 = p1->getLength(), len2 = p2->getLength();
  for (int i = 1; i < len1 && i < len2; i++) {
    int i1 = p1->getIndex(i), i2 = p2->getIndex(i);
    if (i1 != i2) return i1 < i2 ? -1 : 1;
  }
  // When one path runs out first, the shorter one leads: indices 0, 2 stand before 0, 2, 1.
  if (len1 != len2) return len1 < len2 ? -1 : 1;
  return 0;
}

void SoPathList::sort() {
  int n = getLength();
  if (n < 2) return;
  SoPath **paths = new SoPath *[n];
  for (int i = 0; i < n; i++) {
    paths[i] = (*this)[i];
    // Holds each path during the rewrite, since set may drop its last reference in the list before
    // it is stored in its new place.
    paths[i]->ref();
  }
  qsort(paths, static_cast<size_t>(n), sizeof(SoPath *), comparePaths);
  for (int i = 0; i < n; i++) set(i, paths[i]);
  for (int i = 0; i < n; i++) paths[i]->unref();
  delete[] paths;
}

void SoPathList::uniquify() {
  // Runs backwards, so remove(i + 1) shifts no entry still to be visited.
  for (int i = getLength() - 2; i >= 0; i--) {
    const SoPath *p = (*this)[i];
    if (p->findFork((*this)[i + 1]) == p->getFullLength() - 1) remove(i + 1);
  }
}
