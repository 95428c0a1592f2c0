#ifndef GLIMMORA_SOBASEKIT_H
#define GLIMMORA_SOBASEKIT_H

#include <utility>
#include <vector>

#include "SbString.h"
#include "SoNodeKitListPart.h"
#include "SoSFNode.h"
#include "SoSubKit.h"

class SoChildList;
class SoGroup;
class SoNodeKitPath;
class SoNodekitParts;
class SoPath;

// The base of every node kit: a node whose hidden children are assembled
// from named parts described in its class's catalog. Parts are reached by
// name ("a.b" for part b of the kit in part a, "list[3]" for the fourth
// item of a list part); each lives both as a part field of the kit and
// as a node of the hidden graph, kept in step by the parts table.
class SoBaseKit : public SoNode {
  SO_NODE_HEADER(SoBaseKit);

 public:
  static const SoNodekitCatalog *getClassNodekitCatalog() { return nodekitCatalog; }
  static const SoNodekitCatalog **getClassNodekitCatalogPtr() {
    return const_cast<const SoNodekitCatalog **>(&nodekitCatalog);
  }
  virtual const SoNodekitCatalog *getNodekitCatalog() const { return nodekitCatalog; }

  SoSFNode callbackList;

  SoBaseKit();

  // Public leaf parts only.
  virtual SoNode *getPart(const SbName &partName, SbBool makeIfNeeded);
  virtual SoNodeKitPath *createPathToPart(const SbName &partName, SbBool makeIfNeeded,
                                          const SoPath *pathToExtend = nullptr);
  virtual SbBool setPart(const SbName &partName, SoNode *newPart);

  // Any part, with the checks chosen by the caller.
  virtual SoNode *getAnyPart(const SbName &partName, SbBool makeIfNeeded, SbBool leafCheck = FALSE,
                             SbBool publicCheck = FALSE);
  virtual SoNodeKitPath *createPathToAnyPart(const SbName &partName, SbBool makeIfNeeded, SbBool leafCheck = FALSE,
                                             SbBool publicCheck = FALSE, const SoPath *pathToExtend = nullptr);
  virtual SbBool setAnyPart(const SbName &partName, SoNode *from, SbBool anyPart = TRUE);

  // The name by which this kit reaches the node or the path's tail; ""
  // when it does not.
  SbString getPartString(const SoBase *part);

  // "part { fields } part { fields } ...", and one part's field text.
  SbBool set(const char *nameValuePairListString);
  SbBool set(const char *partNameString, const char *parameterString);

  static SbBool isSearchingChildren() { return searchingChildren; }
  static void setSearchingChildren(SbBool newVal) { searchingChildren = newVal; }

  // node when it is NULL or of the type, else NULL.
  static SoNode *typeCheck(const SbName &partName, const SoType &partType, SoNode *node);

  void printDiagram();
  void printSubDiagram(const SbName &rootName, int level);
  void printTable();

  void doAction(SoAction *action) override;
  void callback(SoCallbackAction *action) override;
  void GLRender(SoGLRenderAction *action) override;
  void getBoundingBox(SoGetBoundingBoxAction *action) override;
  void getMatrix(SoGetMatrixAction *action) override;
  void handleEvent(SoHandleEventAction *action) override;
  void rayPick(SoRayPickAction *action) override;
  void search(SoSearchAction *action) override;
  void write(SoWriteAction *action) override;
  SoChildList *getChildren() const override { return children; }

  SoNode *copy(SbBool copyConnections = FALSE) const override;

  void addWriteReference(SoOutput *out, SbBool isFromField = FALSE) override;
  // Asked of a kit held in a default part of an enclosing kit: whether it
  // must be written after all (then it is counted).
  SbBool forceChildDrivenWriteRefs(SoOutput *out);

  // The list part's container (made when needed); NULL for a part that is
  // no list.
  SoGroup *getContainerNode(const SbName &listName, SbBool makeIfNeeded = TRUE);

  const SoNodekitParts *getNodekitPartsList() const { return nodekitPartsList; }

  // The hidden child list, used by the parts table.
  void addChild(SoNode *child);
  void insertChild(SoNode *child, int newChildIndex);
  SoNode *getChild(int index) const;
  int findChild(const SoNode *child) const;
  int getNumChildren() const;
  void removeChild(int index);
  void removeChild(SoNode *child) { removeChild(findChild(child)); }
  void replaceChild(int index, SoNode *newChild);
  void replaceChild(SoNode *oldChild, SoNode *newChild) { replaceChild(findChild(oldChild), newChild); }

 protected:
  ~SoBaseKit() override;

  void createNodekitPartsList();
  virtual void createDefaultParts();
  // Connects (onOff TRUE) or disconnects the kit's internal fields;
  // answers the former state.
  virtual SbBool setUpConnections(SbBool onOff, SbBool doItAlways = FALSE);
  // Marks the part fields that need not be written default.
  virtual void setDefaultOnNonWritingFields();
  void catalogError() {}

  SbBool readInstance(SoInput *in, unsigned short flags) override;
  // Unknown names followed by a node value are collected in extra.
  SbBool readMyFields(SoInput *in, std::vector<std::pair<SbName, SoSFNode *>> &extra);
  void countMyFields(SoOutput *out);
  void createFieldDataForWriting();
  void undoSetDefaultOnFieldsThatMustWrite();
  SbBool isNodeFieldValuesImportant(SoNode *node) const;

  SoChildList *children;
  SoNodekitParts *nodekitPartsList = nullptr;
  SbBool connectionsSetUp = FALSE;

 private:
  friend class SoNodekitParts;

  // The part field's node (evaluated), NULL for part 0 or no field.
  SoSFNode *partField(int part) const;
  void clearParts();
  void rebuildParts(SoSFNode *values);
  SbString partStringOfPath(const SoPath *path) const;
  SbString partStringOfNode(const SoNode *node);

  SoFieldData *fieldDataForWriting = nullptr;

  static SoNodekitCatalog *nodekitCatalog;
  static const SoNodekitCatalog **parentNodekitCatalogPtr;
  static SbBool searchingChildren;
};

#endif
