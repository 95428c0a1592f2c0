#ifndef GLIMMORA_SONODELIST_H
#define GLIMMORA_SONODELIST_H

#include "SoBaseList.h"
#include "SoNode.h"

// A referencing list of nodes.
class SoNodeList : public SoBaseList {
 public:
  SoNodeList() {}
  explicit SoNodeList(int size) : SoBaseList(size) {}
  SoNodeList(const SoNodeList &l) : SoBaseList(l) {}
  ~SoNodeList() {}

  void append(SoNode *ptr) { SoBaseList::append(ptr); }
  SoNodeList &operator=(const SoNodeList &l) {
    SoBaseList::copy(l);
    return *this;
  }
  // NULL past the end; reading never lengthens the list.
  SoNode *operator[](int i) const { return static_cast<SoNode *>(get(i)); }
};

#endif
