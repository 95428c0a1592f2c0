#ifndef GLIMMORA_SONODE_H
#define GLIMMORA_SONODE_H

#include "SoFieldContainer.h"

class SoAction;
class SoChildList;
class SoOutput;
class SoWriteAction;

// Base of every node. Each node class registers with the next action-method
// index as its type's data value, so that every node type has its own slot
// in the actions' method tables.
class SoNode : public SoFieldContainer {
 public:
  static SoType getClassTypeId() { return classTypeId; }
  SoType getTypeId() const override { return classTypeId; }

  // Whether traversing the node can change the traversal state.
  virtual SbBool affectsState() const { return TRUE; }
  // The node's children; NULL for a node without children.
  virtual SoChildList *getChildren() const { return nullptr; }

  // Registers the node base class and every node class of the toolkit.
  static void initClasses();
  static void initClass();

  static int getNextActionMethodIndex() { return nextActionMethodIndex; }

  // A copy of the node: a new node of the class with the field values;
  // with copyConnections the node goes through a write and a read, which
  // keeps its connections and everything below it.
  virtual SoNode *copy(SbBool copyConnections = FALSE) const;

  // Writes the node as part of a write action (both passes).
  virtual void write(SoWriteAction *action);
  // Counts or writes the node inside a write under way on out.
  void writeInstance(SoOutput *out) override;

  // The write action's traversal function.
  static void writeS(SoAction *action, SoNode *node);

 protected:
  SoNode();
  ~SoNode() override;

  static void incNextActionMethodIndex() { nextActionMethodIndex++; }

  static int nextActionMethodIndex;

 private:
  static SoType classTypeId;
};

#endif
