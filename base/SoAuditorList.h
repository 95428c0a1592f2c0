#ifndef GLIMMORA_SOAUDITORLIST_H
#define GLIMMORA_SOAUDITORLIST_H

#include "SbPList.h"
#include "SoNotRec.h"

class SoNotList;

// The auditors of an object: pairs of an auditor (slot 2i) and the
// notification type it is told with (slot 2i+1).
class SoAuditorList : private SbPList {
 public:
  SoAuditorList() {}
  ~SoAuditorList() {}

  void append(void *auditor, SoNotRec::Type type);
  // Replaces pair index (appends when the list is empty).
  void set(int index, void *auditor, SoNotRec::Type type);
  // Inserts a pair before pair index.
  void insert(int index, void *auditor, SoNotRec::Type type);
  // Index of the first pair holding both, or -1.
  int find(void *auditor, SoNotRec::Type type) const;
  void *getObject(int index) const { return get(2 * index); }
  SoNotRec::Type getType(int index) const {
    return static_cast<SoNotRec::Type>(reinterpret_cast<intptr_t>(get(2 * index + 1)));
  }
  void remove(int index);
  // Removes the first count pairs holding both (as many removals of the
  // pair find gives), in one pass.
  void removeFirst(void *auditor, SoNotRec::Type type, int count);
  // Number of pairs.
  int getLength() const { return SbPList::getLength() / 2; }

  // Delivers the list to every auditor; with several auditors each gets
  // its own copy of the list as it was on entry.
  void notify(SoNotList *list);

 private:
  void notify1(SoNotList *list, int index);
};

#endif
