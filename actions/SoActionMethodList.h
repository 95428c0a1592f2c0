#ifndef GLIMMORA_SOACTIONMETHODLIST_H
#define GLIMMORA_SOACTIONMETHODLIST_H

#include "SbPList.h"
#include "SoType.h"

class SoAction;
class SoNode;

// The traversal function of one node type for one action.
typedef void (*SoActionMethod)(SoAction *action, SoNode *node);

// An action class's table of traversal functions, indexed by the data
// value of each node type. A node type without its own entry uses that
// of its nearest parent type, then the table of the parent action class,
// and finally SoAction::nullAction.
class SoActionMethodList : private SbPList {
 public:
  explicit SoActionMethodList(SoActionMethodList *parentList = nullptr) : parent(parentList) {}

  void addMethod(SoType nodeType, SoActionMethod method);
  SoActionMethod getMethod(SoType nodeType) const;

 private:
  SoActionMethod getOwn(SoType nodeType) const;

  SoActionMethodList *parent;
};

#endif
