/*
 * Swaps unknown nodes for instances of known classes that their "isA" field names.
 * resolveUnknownNodes walks the groups below a node and passes the unknown nodes it meets to
 * convertToKnown, which builds the replacement, copies matching fields and hands over the kept
 * children. When nothing fits, the same node comes back, so a caller compares pointers to see
 * whether a swap took place.
 */
#include "VrmlUnknownNode.h"

#include "SoField.h"
#include "SoFieldData.h"
#include "SoMFString.h"
#include "SoReadBudget.h"

#include <vector>

void VrmlUnknownNode::initClass() { SoType::overrideType(SoType::fromName("UnknownNode"), createInstance); }

void VrmlUnknownNode::search(SoSearchAction *action) { SoNode::search(action); }

SoNode *VrmlUnknownNode::convertToKnown(SoUnknownNode *node) {
  SoField *isA = node->getField("isA");
  if (isA == nullptr || isA->getTypeId() != SoMFString::getClassTypeId()) return node;
  const SoMFString *names = static_cast<const SoMFString *>(isA);

  SoNode *known = nullptr;
  // The first usable name wins: with "Foo" and "Cube" in the field and only Cube registered, i = 0
  // is skipped and i = 1 creates the Cube.
  for (int i = 0; i < names->getNum() && known == nullptr; i++) {
    SoType type = SoType::fromName((*names)[i].getString());
    if (type.isBad() || !type.isDerivedFrom(SoNode::getClassTypeId()) || !type.canCreateInstance()) continue;
    known = static_cast<SoNode *>(type.createInstance());
  }
  if (known == nullptr) return node;

  const SoFieldData *fields = node->getFieldData();
  for (int i = 0; i < fields->getNumFields(); i++) {
    SoField *from = fields->getField(node, i);
    // Skipped so that the known class keeps its own default.
    if (from->isDefault()) continue;
    SoField *to = known->getField(fields->getFieldName(i));
    if (to != nullptr && to->getTypeId() == from->getTypeId()) *to = *from;
  }
  if (known->isOfType(SoGroup::getClassTypeId())) {
    SoGroup *group = static_cast<SoGroup *>(known);
    for (int i = 0; i < node->getNumHiddenChildren(); i++) group->addChild(node->getHiddenChild(i));
  }
  return known;
}

SoNode *VrmlUnknownNode::resolveUnknownNodes(SoNode *node) {
  // With no unknown node in being, none is below node: nothing to walk.
  if (node == nullptr || SoUnknownNode::getNumInstances() == 0) return node;
  // Work list instead of recursion: no depth of nesting exhausts the stack.
  SoNode *root = node;
  if (root->isOfType(SoUnknownNode::getClassTypeId())) root = convertToKnown(static_cast<SoUnknownNode *>(root));
  // Keeps root alive during the walk; unrefNoDelete gives the reference back without destroying a
  // root that nobody else holds yet.
  root->ref();
  std::vector<SoGroup *> groups;
  if (root->isOfType(SoGroup::getClassTypeId())) groups.push_back(static_cast<SoGroup *>(root));
  while (!groups.empty()) {
    // Inside a read that runs in slices (a world being prepared), it
    // pauses with the read now and then.
    SoReadBudget::mayPause();
    SoGroup *group = groups.back();
    groups.pop_back();
    for (int i = 0; i < group->getNumChildren(); i++) {
      SoNode *child = group->getChild(i);
      if (child->isOfType(SoUnknownNode::getClassTypeId())) {
        SoNode *known = convertToKnown(static_cast<SoUnknownNode *>(child));
        if (known != child) group->replaceChild(i, known);
        // Go on with the replacement: if it is a group, the children it took over are examined in
        // a later round.
        child = known;
      }
      if (child->isOfType(SoGroup::getClassTypeId())) groups.push_back(static_cast<SoGroup *>(child));
    }
  }
  root->unrefNoDelete();
  return root;
}
