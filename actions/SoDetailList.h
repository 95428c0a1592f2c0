#ifndef GLIMMORA_SODETAILLIST_H
#define GLIMMORA_SODETAILLIST_H

#include "SbPList.h"

class SoDetail;

// A list of details that owns and deletes them.
class SoDetailList : public SbPList {
 public:
  SoDetailList() {}
  explicit SoDetailList(int size) : SbPList(size) {}
  // Copies every detail of the other list.
  SoDetailList(const SoDetailList &l) : SbPList() { copy(l); }
  ~SoDetailList() { truncate(0); }

  void append(SoDetail *detail) { SbPList::append(detail); }
  void insert(SoDetail *detail, int addBefore) { SbPList::insert(detail, addBefore); }
  // Deletes the entries from start on.
  void truncate(int start);
  // Becomes a list of copies of the other list's details.
  void copy(const SoDetailList &l);
  SoDetailList &operator=(const SoDetailList &l) {
    copy(l);
    return *this;
  }
  // NULL past the end; reading never lengthens the list.
  SoDetail *operator[](int i) const { return static_cast<SoDetail *>(get(i)); }
  // Deletes the old entry; lengthens the list with NULLs when needed.
  void set(int i, SoDetail *detail);
};

#endif
