/*
 * Upgrades a custom node by handing the work to the upgrader of one of its class names. That
 * worker gets the field values, creates the new node, reads the children and takes the field
 * texts; then each class's helper interprets its custom data on the worker, and setUpNewNode
 * finishes the node. With no worker, the children end up in a plain group.
 */
#include "SoV1CustomNode.h"

#include "SoDebugError.h"
#include "SoGroup.h"
#include "SoInfo.h"
#include "SoInput.h"
#include "v1upgrade.h"

SO_NODE_SOURCE(SoV1CustomNode);
void SoV1CustomNode::initClass() { SO_V1_INIT_CLASS(SoV1CustomNode, "CustomNode"); }

SoV1CustomNode::SoV1CustomNode() {
  SO_NODE_CONSTRUCTOR(SoV1CustomNode);
  isBuiltIn = TRUE;
  SO_NODE_ADD_FIELD(className, (""));
  SO_NODE_ADD_FIELD(fields, (""));
  SO_NODE_ADD_FIELD(customData, (""));
}

SoV1CustomNode::~SoV1CustomNode() {}

SoNode *SoV1CustomNode::createNewNode() {
  SoDebugError::post("SoV1CustomNode::createNewNode", "Subclasses must implement createNewNode!");
  return nullptr;
}

void SoV1CustomNode::interpretCustomData(SoV1CustomNode *, int) const {}
void SoV1CustomNode::setUpNewNode(SoNode *) {}

namespace {
// An upgrader for the class name that can do a custom node's work: only
// the custom-node classes built on this one have its fields and steps (an
// old plain node's upgrader, or this class itself, does not answer).
SoV1CustomNode *customUpgrader(const SbName &name) {
  SoUpgrader *u = SoUpgrader::getUpgrader(name, 1.0f);
  if (u == nullptr) return nullptr;
  const SoType t = u->getTypeId();
  if (t.isDerivedFrom(SoV1CustomNode::getClassTypeId()) && t != SoV1CustomNode::getClassTypeId())
    return static_cast<SoV1CustomNode *>(u);
  // This pair frees an upgrader that nobody else holds.
  u->ref();
  u->unref();
  return nullptr;
}
}  // namespace

SbBool SoV1CustomNode::upgrade(SoInput *in, const SbName &refName, SoBase *&result) {
  result = nullptr;
  const SoFieldData *fd = getFieldData();
  if (fd != nullptr && !fd->read(in, this, FALSE)) return FALSE;

  SoV1CustomNode *worker = nullptr;
  // Searched from the last name back: for BaseKit, GroupKit and a name without an upgrader,
  // GroupKit's does the work.
  for (int i = className.getNum() - 1; i >= 0 && worker == nullptr; i--) worker = customUpgrader(className[i]);

  if (worker == nullptr) {
    SoGroup *group = new SoGroup;
    result = group;
    if (refName.getLength() > 0) in->addReference(refName, group);
    SbString text("Group converted from CustomNode class ");
    if (className.getNum() > 0) text += className[className.getNum() - 1].getString();
    SoInfo *info = new SoInfo;
    info->string.setValue(text);
    group->addChild(info);
    readChildren(in);
    for (int i = 0; i < getNumChildren(); i++) group->addChild(getChild(i));
    return TRUE;
  }

  worker->ref();
  worker->className = className;
  worker->fields = fields;
  worker->customData = customData;
  SoNode *made = worker->createNewNode();
  result = made;
  // Named before the children are read, so that they can already refer to it.
  if (made != nullptr && refName.getLength() > 0) in->addReference(refName, made);
  worker->readChildren(in);
  for (int i = 0; i < fields.getNum(); i++) worker->set(fields[i].getString(), in);
  // Runs after the children are read, since custom data can point at them by number.
  for (int j = 0; j < className.getNum(); j++) {
    SoV1CustomNode *helper = customUpgrader(className[j]);
    if (helper == nullptr) continue;
    helper->ref();
    helper->interpretCustomData(worker, j);
    helper->unref();
  }
  // Comes last, as it moves what the helpers have found.
  worker->setUpNewNode(made);
  worker->unref();
  return TRUE;
}
