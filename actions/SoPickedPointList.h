#ifndef GLIMMORA_SOPICKEDPOINTLIST_H
#define GLIMMORA_SOPICKEDPOINTLIST_H

#include "SbPList.h"

class SoPickedPoint;

// A list of picked points that owns and deletes them.
class SoPickedPointList : public SbPList {
 public:
  SoPickedPointList() {}
  explicit SoPickedPointList(int size) : SbPList(size) {}
  ~SoPickedPointList() { truncate(0); }
  SoPickedPointList(const SoPickedPointList &) = delete;
  SoPickedPointList &operator=(const SoPickedPointList &) = delete;

  void append(SoPickedPoint *pp) { SbPList::append(pp); }
  void insert(SoPickedPoint *pp, int addBefore) { SbPList::insert(pp, addBefore); }
  // Deletes the entries from start on.
  void truncate(int start);
  // NULL past the end; reading never lengthens the list.
  SoPickedPoint *operator[](int i) const { return static_cast<SoPickedPoint *>(get(i)); }
  // Deletes the old entry; lengthens the list with NULLs when needed.
  void set(int i, SoPickedPoint *pp);
};

#endif
