/*
 * Keeps reference counts in step with a pointer list: each change adjusts the counts of the
 * objects concerned, then SbPList alters the storage. NULL entries are allowed and never counted,
 * and with addRefs off only the storage changes.
 */
#include "SoBaseList.h"

#include "SoBase.h"

void SoBaseList::append(SoBase *ptr) {
  if (addRefs && ptr != nullptr) ptr->ref();
  SbPList::append(ptr);
}

void SoBaseList::insert(SoBase *ptr, int addBefore) {
  if (addRefs && ptr != nullptr) ptr->ref();
  SbPList::insert(ptr, addBefore);
}

void SoBaseList::remove(int which) {
  if (which < 0 || which >= getLength()) return;  // no such entry
  SoBase *b = (*this)[which];
  if (addRefs && b != nullptr) b->unref();
  SbPList::remove(which);
}

void SoBaseList::truncate(int start) {
  if (start < 0) start = 0;
  if (addRefs) {
    for (int i = start; i < getLength(); i++) {
      SoBase *b = (*this)[i];
      if (b != nullptr) b->unref();
    }
  }
  SbPList::truncate(start);
}

void SoBaseList::copy(const SoBaseList &l) {
  // Copying a list onto itself must stop here, since truncate(0) would empty the source first.
  if (&l == this) return;
  truncate(0);
  if (addRefs) {
    for (int i = 0; i < l.getLength(); i++) {
      SoBase *b = l[i];
      if (b != nullptr) b->ref();
    }
  }
  SbPList::copy(l);
}

void SoBaseList::set(int i, SoBase *ptr) {
  if (i < 0) return;  // no such slot
  if (addRefs) {
    if (ptr != nullptr) ptr->ref();
    SoBase *old = (*this)[i];
    if (old != nullptr) old->unref();
  }
  SbPList::operator[](i) = ptr;
}
