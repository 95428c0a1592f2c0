#ifndef GLIMMORA_SOPATHLIST_H
#define GLIMMORA_SOPATHLIST_H

#include "SoBaseList.h"

class SoPath;

// A referencing list of paths, with search, sorting and removal of paths
// that continue other paths of the list.
class SoPathList : public SoBaseList {
 public:
  SoPathList() {}
  explicit SoPathList(int size) : SoBaseList(size) {}
  SoPathList(const SoPathList &l) : SoBaseList(l) {}
  ~SoPathList() {}

  void append(SoPath *ptr);
  // Releases the paths from index start on, the last first: each leaves
  // the path auditors of the child lists it runs through, where the path
  // made last stands last, so that a list of many paths through one group
  // (a search of a whole world) goes in steps linear in its length.
  void truncate(int start);
  SoPathList &operator=(const SoPathList &l) {
    SoBaseList::copy(l);
    return *this;
  }
  // NULL past the end; reading never lengthens the list.
  SoPath *operator[](int i) const { return static_cast<SoPath *>(get(i)); }

  // The first index of a path equal to the given one, or -1.
  int findPath(const SoPath &path) const;
  // Orders by head address, then child indices; shorter paths first.
  void sort();
  // On a sorted list: removes every path that runs through all of the
  // path before it.
  void uniquify();

  // The sort order (qsort comparison of two SoPath pointers).
  static int comparePaths(const void *p1Ptr, const void *p2Ptr);
};

#endif
