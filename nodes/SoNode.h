#ifndef GLIMMORA_SONODE_H
#define GLIMMORA_SONODE_H

#include <cstddef>
#include <cstdint>

#include "SoFieldContainer.h"

class SoAction;
class SoCallbackAction;
class SoChildList;
class SoGLRenderAction;
class SoGetBoundingBoxAction;
class SoGetMatrixAction;
class SoHandleEventAction;
class SoNodeList;
class SoOutput;
class SoPickAction;
class SoRayPickAction;
class SoSearchAction;
class SoWriteAction;

// Base of every node. A node's id changes whenever the node changes, so
// that caches and elements that recorded it see the change; its override
// flag makes its property values win over those set below it. Each node
// class registers with the next action-method index as its type's data
// value, so that every node type has its own slot in the actions' method
// tables; the nine static traversal functions registered for SoNode lead
// every action to the node's virtual operation of that action.
class SoNode : public SoFieldContainer {
 public:
  static SoType getClassTypeId() { return classTypeId; }

  void setOverride(SbBool state);
  SbBool isOverride() const { return overrideFlag; }
  uint32_t getNodeId() const { return uniqueId; }

  // The node last given the name, or NULL; every node with the name.
  static SoNode *getByName(const SbName &name);
  static int getByName(const SbName &name, SoNodeList &list);

  // A copy of the node: a new node of the class with the field values
  // and the name; with copyConnections the node goes through a write and
  // a read, which keeps its connections and everything below it (NULL
  // when that read fails).
  virtual SoNode *copy(SbBool copyConnections = FALSE) const;

  // Whether traversing the node can change the traversal state.
  virtual SbBool affectsState() const { return TRUE; }

  // What the node does for each action (nothing in the base; ray picking
  // picks).
  virtual void doAction(SoAction *action);
  virtual void callback(SoCallbackAction *action);
  virtual void GLRender(SoGLRenderAction *action);
  virtual void getBoundingBox(SoGetBoundingBoxAction *action);
  virtual void getMatrix(SoGetMatrixAction *action);
  virtual void handleEvent(SoHandleEventAction *action);
  virtual void pick(SoPickAction *action);
  virtual void rayPick(SoRayPickAction *action);
  virtual void search(SoSearchAction *action);
  // Writes the node as part of a write action (both passes).
  virtual void write(SoWriteAction *action);
  virtual void grabEventsSetup();
  virtual void grabEventsCleanup();
  // The node's children; NULL for a node without children.
  virtual SoChildList *getChildren() const { return nullptr; }

  // A change of the node itself: a new id, then the usual notification.
  void startNotify() override;
  void notify(SoNotList *list) override;

  // Counts or writes the node inside a write under way on out.
  void writeInstance(SoOutput *out) override;

  // The static traversal functions, one per action class.
  static void callbackS(SoAction *action, SoNode *node);
  static void GLRenderS(SoAction *action, SoNode *node);
  static void getBoundingBoxS(SoAction *action, SoNode *node);
  static void getMatrixS(SoAction *action, SoNode *node);
  static void handleEventS(SoAction *action, SoNode *node);
  static void pickS(SoAction *action, SoNode *node);
  static void rayPickS(SoAction *action, SoNode *node);
  static void searchS(SoAction *action, SoNode *node);
  static void writeS(SoAction *action, SoNode *node);

  // Registers the node base class and every node class of the toolkit, in
  // their fixed order, with the elements each needs.
  static void initClasses();
  static void initClass();

  static int getNextActionMethodIndex() { return nextActionMethodIndex; }
  // Node classes without fields of their own describe none.
  static const SoFieldData **getFieldDataPtr() { return nullptr; }

  // Enables, for the node class of that name, the elements of its rows of
  // the enabling table (those whose classes are part of the program).
  static void enableElementsOf(const char *className);

  // Registers a class that is not part of the program yet under its name
  // and parent with the next action-method index; a concrete one makes
  // stand-ins (unknown nodes keeping what a file said under the name).
  static SoType registerPlaceholder(const char *name, const char *parentName, SbBool concrete);

 protected:
  SoNode();
  ~SoNode() override;

  static int nextActionMethodIndex;

 private:
  static void *reallocCopyBuffer(void *buffer, size_t newSize);

  static SoType classTypeId;
  static uint32_t nextUniqueId;
  static void *copyBuffer;
  static size_t copyBufferSize;

  uint32_t uniqueId;
  SbBool overrideFlag;
};

#endif
