#ifndef GLIMMORA_SOBASELIST_H
#define GLIMMORA_SOBASELIST_H

#include "SbPList.h"

class SoBase;

// A list of objects that references what it holds (unless told not to).
// The destructor does not unreference: a holder truncates to 0 first.
class SoBaseList : public SbPList {
 public:
  SoBaseList() : addRefs(TRUE) {}
  explicit SoBaseList(int size) : SbPList(size), addRefs(TRUE) {}
  SoBaseList(const SoBaseList &l) : SbPList(), addRefs(TRUE) { copy(l); }
  ~SoBaseList() {}

  void append(SoBase *ptr);
  void insert(SoBase *ptr, int addBefore);
  void remove(int which);
  void truncate(int start);
  void copy(const SoBaseList &l);
  SoBaseList &operator=(const SoBaseList &l) {
    copy(l);
    return *this;
  }
  SoBase *operator[](int i) const { return static_cast<SoBase *>(get(i)); }
  // References the new object before unreferencing the old one.
  void set(int i, SoBase *ptr);

  void addReferences(SbBool flag) { addRefs = flag; }
  SbBool isReferencing() const { return addRefs; }

 private:
  SbBool addRefs;
};

#endif
