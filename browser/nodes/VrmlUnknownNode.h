#ifndef GLIMMORA_VRMLUNKNOWNNODE_H
#define GLIMMORA_VRMLUNKNOWNNODE_H

#include "SoUnknownNode.h"

// The browser's node of an unknown class. It takes over the type
// "UnknownNode", searches only itself (never the children it keeps), and
// can turn an unknown node into one of the known classes its "isA" field
// names. The conversions work on every unknown node, whoever made it.
class VrmlUnknownNode : public SoUnknownNode {
 public:
  VrmlUnknownNode() = default;

  static void initClass();
  static void *createInstance() { return new VrmlUnknownNode; }

  void search(SoSearchAction *action) override;

  // A new node of the first class in "isA" that is a registered, creatable
  // node type (unreferenced), with the values of the read fields of the
  // same name and type and, for a group, the kept children; else the node.
  SoNode *convertToKnown() { return convertToKnown(this); }
  static SoNode *convertToKnown(SoUnknownNode *node);

  // The node to use in place of node: unknown nodes converted where they
  // can be, at any depth below groups.
  static SoNode *resolveUnknownNodes(SoNode *node);

 protected:
  ~VrmlUnknownNode() override = default;
};

#endif
