#ifndef GLIMMORA_SOCHILDLIST_H
#define GLIMMORA_SOCHILDLIST_H

#include "SoNodeList.h"

class SoAction;
class SoPath;

// The children of a node. The list references its children, makes the
// parent their auditor, keeps every path through the parent valid when
// children are inserted, removed or replaced, and notifies the parent
// after each change. Reading past the end gives NULL and never lengthens
// the list; changes at an index that names no child are refused.
class SoChildList : public SoNodeList {
 public:
  explicit SoChildList(SoNode *parentNode);
  SoChildList(SoNode *parentNode, int size);
  ~SoChildList();
  SoChildList(const SoChildList &) = delete;
  SoChildList &operator=(const SoChildList &) = delete;

  void append(SoNode *child);
  // addBefore may be the length (appending).
  void insert(SoNode *child, int addBefore);
  void remove(int which);
  // Removes the children from start on, the last first; always notifies.
  void truncate(int start);
  void copy(const SoChildList &list);
  void set(int which, SoNode *child);

  SoNode *operator[](int i) const { return SoNodeList::operator[](i); }
  SoNode *getParent() const { return parent; }

  // Visits the children firstChild..lastChild for the action.
  void traverse(SoAction *action, int firstChild, int lastChild);
  void traverse(SoAction *action) { traverse(action, 0, getLength() - 1); }
  void traverse(SoAction *action, int childIndex) { traverse(action, childIndex, childIndex); }

  // The paths that run through the parent (kept by the paths themselves).
  void addPathAuditor(SoPath *path) { auditors.append(path); }
  void removePathAuditor(SoPath *path);
  int getNumPathAuditors() const { return auditors.getLength(); }

 private:
  SbBool checkIndex(const char *method, int index, int limit) const;

  SoNode *parent;
  SbPList auditors;
};

#endif
