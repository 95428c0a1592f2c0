/*
 * Gives SoBaseList a typed face for engines: append accepts only engine pointers, which is what
 * lets indexing cast the stored base pointer back without checking its type.
 */
#ifndef GLIMMORA_SOENGINELIST_H
#define GLIMMORA_SOENGINELIST_H

#include "SoBaseList.h"
#include "SoEngine.h"

// A referencing list of engines.
class SoEngineList : public SoBaseList {
 public:
  SoEngineList() {}
  explicit SoEngineList(int size) : SoBaseList(size) {}
  SoEngineList(const SoEngineList &l) : SoBaseList(l) {}
  ~SoEngineList() {}

  void append(SoEngine *engine) { SoBaseList::append(engine); }
  SoEngineList &operator=(const SoEngineList &l) {
    SoBaseList::copy(l);
    return *this;
  }
  SoEngine *operator[](int i) const { return static_cast<SoEngine *>(get(i)); }
};

#endif
