#ifndef GLIMMORA_SONODEKITPARTS_H
#define GLIMMORA_SONODEKITPARTS_H

#include "SbBasic.h"
#include "SbName.h"

class SoBaseKit;
class SoNode;
class SoNodeKitPath;
class SoNodekitCatalog;
class SoPath;
class SoSFNode;

// The parts of one kit instance: makes, replaces, removes and finds part
// nodes, keeping the part fields and the hidden graph in step. A part
// exists when its field holds a node that hangs under its parent part's
// node (the kit's child list for a child of "this"), the parent existing
// in turn.
class SoNodekitParts {
 public:
  explicit SoNodekitParts(SoBaseKit *kit);
  ~SoNodekitParts();
  SoNodekitParts(const SoNodekitParts &) = delete;
  SoNodekitParts &operator=(const SoNodekitParts &) = delete;

  SoNode *getAnyPart(const SbName &name, SbBool makeIfNeeded, SbBool leafCheck, SbBool publicCheck,
                     SbBool &existedBefore);
  SoNode *getAnyPart(const SbName &name, SbBool makeIfNeeded, SbBool leafCheck, SbBool publicCheck);
  // A new path (reference count 0) from the kit to the part, or NULL.
  SoNodeKitPath *createPathToAnyPart(const SbName &name, SbBool makeIfNeeded, SbBool leafCheck, SbBool publicCheck,
                                     SbBool &existedBefore);
  SoNodeKitPath *createPathToAnyPart(const SbName &name, SbBool makeIfNeeded, SbBool leafCheck, SbBool publicCheck);
  // NULL removes the part; without anyPart only public leaf parts.
  SbBool setAnyPart(const SbName &name, SoNode *node, SbBool anyPart);

  // Operations on a part number of this kit's catalog.
  SbBool makePart(int part);
  SbBool replacePart(int part, SoNode *node);
  void unregisterDescendants(int part);
  SbBool verifyPartExistence(int part) const;
  SbBool partIsNonLeafAndMayBeDeleted(int part) const;
  SoNode *getPartFromThisCatalog(int part, SbBool makeIfNeeded, SbBool leafCheck, SbBool publicCheck,
                                 SbBool &existedBefore);
  SoNodeKitPath *createPathToPartFromThisCatalog(int part, SbBool makeIfNeeded, SbBool leafCheck, SbBool publicCheck,
                                                 SbBool &existedBefore);
  SbBool setPartFromThisCatalog(int part, SoNode *node, SbBool anyPart);

  // The node held in the part's field (NULL for part 0 or a part without
  // a field of its name); the field itself.
  SoNode *fieldNode(int part) const;
  SoSFNode *getField(int part) const { return (part > 0 && part < entryCount) ? partFields[part] : nullptr; }

  // "list[3]": the list name and the index; FALSE when the index text is
  // empty, no number or out of range, or the name is empty.
  static SbBool parseListItem(const char *text, SbName &listName, int &index);

 private:
  SoNode *getSingleNamePart(const SbName &name, SbBool makeIfNeeded, SbBool leafCheck, SbBool publicCheck,
                            SbBool &existedBefore);
  SoNodeKitPath *getSingleNamePathToPart(const SbName &name, SbBool makeIfNeeded, SbBool leafCheck, SbBool publicCheck,
                                         SbBool &existedBefore);
  SbBool setSingleNamePart(const SbName &name, SoNode *node, SbBool anyPart);
  SoNodeKitPath *createPathDownTo(const SbName &partName, SoNode *node) const;
  static SoNodeKitPath *addPaths(const SoPath *first, const SoPath *second);

  // The kit in the part whose nested catalog knows the name (that part
  // made when asked and allowed); NULL when there is none.
  SoBaseKit *nestedKitFor(const SbName &name, SbBool makeIfNeeded, int &part, SbBool &partExisted);
  // The part whose nested kit knows the name, or -1.
  int findNestedKitPart(const SbName &name) const;
  SbBool makePartQuietly(int part);
  // The node that holds part's node among its children: the kit or the
  // parent part's group (NULL when missing).
  SoNode *parentNodeOf(int part) const;
  void insertAtPlace(int part, SoNode *node);
  static int childIndexIn(SoNode *parent, const SoNode *child);
  void undo(const SbName &name, SbBool existed);

  const SoNodekitCatalog *kitCatalog;
  int entryCount;
  SoBaseKit *ownerKit;
  SoSFNode **partFields;
};

#endif
