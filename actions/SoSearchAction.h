#ifndef GLIMMORA_SOSEARCHACTION_H
#define GLIMMORA_SOSEARCHACTION_H

#include "SbName.h"
#include "SoPathList.h"
#include "SoSubAction.h"

class SoPath;

// Finds nodes in a scene by node, name or type, and gives the path to the
// first match, to the last one or to every match. A node matches when it
// meets every criterion set; with none set, every node matches.
class SoSearchAction : public SoAction {
  SO_ACTION_HEADER(SoSearchAction)

 public:
  // What the search looks for (bits of setFind).
  enum LookFor { NODE = 1, TYPE = 2, NAME = 4 };
  enum Interest { INTEREST_FIRST, INTEREST_LAST, INTEREST_ALL };

  SoSearchAction();
  ~SoSearchAction() override;

  static void initClass();

  // Releases the results and clears every criterion (the name is kept but
  // no longer looked for); interest INTEREST_FIRST, searching all FALSE.
  void reset();

  void setFind(int what) { lookingFor = what; }
  int getFind() const { return lookingFor; }

  // NULL stops looking for a node.
  void setNode(SoNode *n);
  SoNode *getNode() const { return node; }
  // The bad type stops looking for a type.
  void setType(SoType t, SbBool derivedIsOk = TRUE);
  SoType getType(SbBool &derivedIsOk) const {
    derivedIsOk = derivedOk;
    return type;
  }
  void setName(const SbName &n);
  const SbName &getName() const { return name; }

  void setInterest(Interest i) { interest = i; }
  Interest getInterest() const { return interest; }

  // Whether switches and separators search every child, not only those a
  // normal traversal visits.
  void setSearchingAll(SbBool flag) { searchingAll = flag; }
  SbBool isSearchingAll() const { return searchingAll; }

  // The path found (first or last interest): owned by the action until the
  // next search or reset; NULL when nothing matched.
  SoPath *getPath() const { return retPath; }
  // Every path found (all interest), in traversal order.
  SoPathList &getPaths() { return retPaths; }

  // Records a match (the nodes do this): appended with INTEREST_ALL,
  // otherwise it replaces the path found before.
  void addPath(SoPath *path);

  // Whether the node meets the criteria.
  SbBool matches(const SoNode *n) const;
  // Ends the search (the first match was found).
  void setFound() { setTerminated(TRUE); }
  SbBool isFound() const { return hasTerminated(); }

 protected:
  void beginTraversal(SoNode *node) override;

 private:
  SoType type;
  SbBool derivedOk;
  SoNode *node;
  SbName name;
  int lookingFor;
  Interest interest;
  SbBool searchingAll;
  SoPath *retPath;
  SoPathList retPaths;
};

#endif
