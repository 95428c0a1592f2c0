#ifndef GLIMMORA_SOACTIONMETHODLIST_H
#define GLIMMORA_SOACTIONMETHODLIST_H

#include "SbPList.h"
#include "SoType.h"

class SoAction;
class SoNode;

// The traversal function of one node type for one action.
typedef void (*SoActionMethod)(SoAction *action, SoNode *node);

// An action class's table of traversal functions, indexed by the data
// value of each node type, filled in before each application when types
// or methods were added. A node type without its own entry takes that of
// its nearest ancestor type with one, else what the parent action class's
// table gives it; at the root, SoAction::nullAction.
class SoActionMethodList {
 public:
  explicit SoActionMethodList(SoActionMethodList *parentList);

  // Sets the function of a node type (and so of its descendants without
  // their own).
  void addMethod(SoType nodeType, SoActionMethod method);
  // Fills every entry; cheap when nothing changed since the last call.
  void setUp();
  // The function at a node type's data value (valid after setUp).
  SoActionMethod get(int dataValue) const {
    SoActionMethod m = reinterpret_cast<SoActionMethod>(entries.get(dataValue));
    return (m != nullptr) ? m : fallback();
  }

  // Marks an entry to be taken from the parent action class's table.
  static void dummyAction(SoAction *action, SoNode *node);

 protected:
  // The entry of the nearest ancestor of the type with an explicit entry.
  SoActionMethod parentMethod(SoType nodeType) const;

 private:
  static SoActionMethod fallback();
  SoActionMethod explicitAt(int i) const { return reinterpret_cast<SoActionMethod>(explicitEntries.get(i)); }

  SbPList entries;
  // The entries given by addMethod; the rest is derived anew whenever a
  // type or a method was added anywhere.
  SbPList explicitEntries;
  SoActionMethodList *parent;
  int numValidTypes;
  int validAdditions;

  // Grows with every addMethod on any list.
  static int additions;
};

#endif
