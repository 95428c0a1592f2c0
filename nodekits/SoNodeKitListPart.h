#ifndef GLIMMORA_SONODEKITLISTPART_H
#define GLIMMORA_SONODEKITLISTPART_H

#include "SoMFName.h"
#include "SoSFName.h"
#include "SoSFNode.h"
#include "SoSubNode.h"
#include "SoType.h"

class SoChildList;
class SoGroup;

// A kit part holding any number of children of permitted types under one
// container group of a chosen type. The hidden child list holds only the
// container; every child operation goes to it.
class SoNodeKitListPart : public SoNode {
  SO_NODE_HEADER(SoNodeKitListPart);

 public:
  SoSFName containerTypeName;
  SoMFName childTypeNames;
  SoSFNode containerNode;

  SoNodeKitListPart();

  SoType getContainerType() const;
  // Replaces the container with one of the type (children kept in order)
  // unless the types are locked or the type is no creatable group.
  void setContainerType(SoType newContainerType);

  const SoTypeList &getChildTypes() const { return childTypes; }
  void addChildType(SoType typeToAdd);
  SbBool isTypePermitted(SoType typeToCheck) const;
  SbBool isChildPermitted(const SoNode *child) const;
  void lockTypes() { areTypesLocked = TRUE; }
  SbBool isTypeLocked() const { return areTypesLocked; }

  // The container, made on first use; NULL when the container type names
  // no creatable group.
  SoGroup *getContainerNode();
  SbBool containerSet(const char *fieldDataString);

  void addChild(SoNode *child);
  void insertChild(SoNode *child, int childIndex);
  SoNode *getChild(int index) const;
  int findChild(SoNode *child) const;
  int getNumChildren() const;
  void removeChild(int index);
  void removeChild(SoNode *child) { removeChild(findChild(child)); }
  void replaceChild(int index, SoNode *newChild);
  void replaceChild(SoNode *oldChild, SoNode *newChild) { replaceChild(findChild(oldChild), newChild); }

  SbBool affectsState() const override;
  SoChildList *getChildren() const override { return children; }

  void doAction(SoAction *action) override;
  void callback(SoCallbackAction *action) override;
  void GLRender(SoGLRenderAction *action) override;
  void getBoundingBox(SoGetBoundingBoxAction *action) override;
  void getMatrix(SoGetMatrixAction *action) override;
  void handleEvent(SoHandleEventAction *action) override;
  void pick(SoPickAction *action) override;
  // Searched through whatever the kits' switch for searching says.
  void search(SoSearchAction *action) override;

  SoNode *copy(SbBool copyConnections = FALSE) const override;

 protected:
  ~SoNodeKitListPart() override;
  SbBool readInstance(SoInput *in, unsigned short flags) override;

 private:
  SoGroup *currentContainer() const;
  // The container as first child of the hidden list and as field value.
  void putContainer(SoGroup *container);

  SoChildList *children;
  SoTypeList childTypes;
  SbBool areTypesLocked = FALSE;
};

#endif
