/*
 * Puts a typed face on SbPList by casting its untyped pointers to SoField; it adds no data of its
 * own, so copying a list copies pointers and both lists refer to the same fields.
 */
#ifndef GLIMMORA_SOFIELDLIST_H
#define GLIMMORA_SOFIELDLIST_H

#include "SbPList.h"

class SoField;

// A list of field pointers (the list does not own the fields).
class SoFieldList : public SbPList {
 public:
  SoFieldList() {}
  explicit SoFieldList(int size) : SbPList(size) {}
  SoFieldList(const SoFieldList &l) : SbPList(l) {}
  SoFieldList &operator=(const SoFieldList &l) {
    SbPList::copy(l);
    return *this;
  }

  void append(SoField *field) { SbPList::append(field); }
  void insert(SoField *field, int addBefore) { SbPList::insert(field, addBefore); }
  int find(const SoField *field) const { return SbPList::find(field); }
  // Returns the pointer by value, so an entry cannot be assigned through it; set does that.
  SoField *operator[](int i) const { return static_cast<SoField *>(SbPList::get(i)); }
  void set(int i, SoField *field) { SbPList::operator[](i) = field; }
  SoField *get(int i) const { return static_cast<SoField *>(SbPList::get(i)); }
};

#endif
