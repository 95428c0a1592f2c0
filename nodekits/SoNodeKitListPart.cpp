/*
 * Keeps child nodes inside one container group and restricts which types may enter it. The
 * container is held in two places, the containerNode field and the hidden child list, and
 * putContainer, setContainerType, copy and readInstance bring the two into step. Child edits and
 * queries find the container through the field, while the bounding box and matrix traversals walk
 * the hidden list. Children that are added, inserted or replaced are first checked against
 * childTypes, the type-list counterpart of the childTypeNames field.
 */
#include "SoNodeKitListPart.h"

#include "SoAction.h"
#include "SoCallbackAction.h"
#include "SoChildList.h"
#include "SoGLRenderAction.h"
#include "SoGetBoundingBoxAction.h"
#include "SoGetMatrixAction.h"
#include "SoGroup.h"
#include "SoHandleEventAction.h"
#include "SoPickAction.h"
#include "SoReadError.h"
#include "SoSFLong.h"
#include "SoSearchAction.h"

SO_NODE_SOURCE(SoNodeKitListPart);

void SoNodeKitListPart::initClass() { SO_NODE_INIT_CLASS(SoNodeKitListPart, SoNode, "NodeKitListPart"); }

SoNodeKitListPart::SoNodeKitListPart() : children(new SoChildList(this)) {
  SO_NODE_CONSTRUCTOR(SoNodeKitListPart);
  SO_NODE_ADD_FIELD(containerTypeName, ("Group"));
  SO_NODE_ADD_FIELD(childTypeNames, (""));
  SO_NODE_ADD_FIELD(containerNode, (nullptr));
  // Putting a container into this field sends no notification through it.
  containerNode.enableNotify(FALSE);
  // While childTypeNames is at its default, SoNode is the one permitted type, so a node of any
  // class may be added.
  childTypes.append(SoNode::getClassTypeId());
  isBuiltIn = TRUE;
}

SoNodeKitListPart::~SoNodeKitListPart() { delete children; }

SoType SoNodeKitListPart::getContainerType() const { return SoType::fromName(containerTypeName.getValue()); }

namespace {
// A type that passes can be instantiated and the result cast to SoGroup without another test,
// which setContainerType and getContainerNode rely on.
SbBool isCreatableGroup(SoType t) {
  return !t.isBad() && t.isDerivedFrom(SoGroup::getClassTypeId()) && t.canCreateInstance();
}
}  // namespace

// The field is public and can hold any node, so a value that is not a group counts as no container
// instead of being cast.
SoGroup *SoNodeKitListPart::currentContainer() const {
  SoNode *n = containerNode.getValue();
  return (n != nullptr && n->isOfType(SoGroup::getClassTypeId())) ? static_cast<SoGroup *>(n) : nullptr;
}

// A container fresh from createInstance has no reference yet; the hidden list and the field take
// theirs here.
void SoNodeKitListPart::putContainer(SoGroup *container) {
  if (children->getLength() > 0)
    children->insert(container, 0);
  else
    children->append(container);
  containerNode.setValue(container);
}

void SoNodeKitListPart::setContainerType(SoType newType) {
  if (areTypesLocked || newType == getContainerType() || !isCreatableGroup(newType)) return;
  SoGroup *old = currentContainer();
  // A container that already derives from the new type is kept and only the recorded name changes.
  // With a Separator in place and Group requested, the Separator stays and containerTypeName
  // becomes Group.
  if (old == nullptr || !old->isOfType(newType)) {
    SoGroup *made = static_cast<SoGroup *>(newType.createInstance());
    // The temporary reference keeps the new group alive during the handover. The unrefNoDelete
    // below drops it without deleting, which leaves ownership to the hidden list and the field.
    made->ref();
    if (old != nullptr) {
      // The children join the new group before the old one is released, so they stay referenced
      // throughout.
      for (int i = 0; i < old->getNumChildren(); i++) made->addChild(old->getChild(i));
      int where = children->find(old);
      if (where >= 0) children->set(where, made);
      containerNode.setValue(made);
    } else {
      putContainer(made);
    }
    made->unrefNoDelete();
  }
  containerTypeName.setValue(newType.getName());
}

void SoNodeKitListPart::addChildType(SoType typeToAdd) {
  if (areTypesLocked) return;
  // The first explicit type drops the SoNode default, so the part goes from permitting every node
  // to permitting that one type and its subclasses. Later calls widen the list. Children already
  // in the container are not checked again.
  if (childTypeNames.isDefault()) {
    childTypes.truncate(0);
    childTypeNames.setNum(0);
  }
  if (childTypes.find(typeToAdd) >= 0) return;
  childTypes.append(typeToAdd);
  // The name goes to the same index as its type: once a second type is appended the length is 2,
  // so its name is stored at 1.
  childTypeNames.set1Value(childTypes.getLength() - 1, typeToAdd.getName());
}

// One match is enough, and subclasses pass: with Group listed, a Separator is permitted. Bad
// types, which readInstance can enter for unknown names, are skipped and so permit nothing.
SbBool SoNodeKitListPart::isTypePermitted(SoType typeToCheck) const {
  SoTypeList types(childTypes);
  for (int i = 0; i < types.getLength(); i++)
    if (!types[i].isBad() && typeToCheck.isDerivedFrom(types[i])) return TRUE;
  return FALSE;
}

SbBool SoNodeKitListPart::isChildPermitted(const SoNode *child) const {
  return child != nullptr && isTypePermitted(child->getTypeId());
}

SoGroup *SoNodeKitListPart::getContainerNode() {
  SoGroup *c = currentContainer();
  if (c != nullptr) return c;
  // A type name set directly may name no group that can be made.
  SoType t = getContainerType();
  if (!isCreatableGroup(t)) return nullptr;
  c = static_cast<SoGroup *>(t.createInstance());
  putContainer(c);
  return c;
}

// FALSE can mean that no container could be made as well as that the container refused the string.
SbBool SoNodeKitListPart::containerSet(const char *fieldDataString) {
  SoGroup *c = getContainerNode();
  return c != nullptr && c->set(fieldDataString);
}

void SoNodeKitListPart::addChild(SoNode *child) {
  if (!isChildPermitted(child)) return;
  // Making the container is kept silent. The earlier setting returns before the child is added, so
  // the addition itself can still notify.
  SbBool wasEnabled = enableNotify(FALSE);
  SoGroup *c = getContainerNode();
  enableNotify(wasEnabled);
  if (c != nullptr) c->addChild(child);
}

void SoNodeKitListPart::insertChild(SoNode *child, int childIndex) {
  if (!isChildPermitted(child)) return;
  SoGroup *c = getContainerNode();
  if (c != nullptr) c->insertChild(child, childIndex);
}

// This and the other const queries do not create a container. Without one, getChild gives null,
// findChild -1 and getNumChildren 0.
SoNode *SoNodeKitListPart::getChild(int index) const {
  SoGroup *c = currentContainer();
  return c != nullptr ? c->getChild(index) : nullptr;
}

int SoNodeKitListPart::findChild(SoNode *child) const {
  SoGroup *c = currentContainer();
  return c != nullptr ? c->findChild(child) : -1;
}

int SoNodeKitListPart::getNumChildren() const {
  SoGroup *c = currentContainer();
  return c != nullptr ? c->getNumChildren() : 0;
}

void SoNodeKitListPart::removeChild(int index) {
  SoGroup *c = currentContainer();
  if (c == nullptr) return;
  c->removeChild(index);
  // A switch keeps choosing an existing child.
  SoType switchType = SoType::fromName("Switch");
  if (!switchType.isBad() && c->isOfType(switchType)) {
    SoSFLong *which = static_cast<SoSFLong *>(c->getField("whichChild"));
    // With three children and whichChild at 2, removing one leaves two; 2 is not below 2, so
    // whichChild becomes 1. Removing the last child gives -1, which selects none. Negative
    // settings are below any count and stay as they are.
    if (which != nullptr && which->getValue() >= c->getNumChildren()) which->setValue(c->getNumChildren() - 1);
  }
}

void SoNodeKitListPart::replaceChild(int index, SoNode *newChild) {
  SoGroup *c = currentContainer();
  if (c == nullptr || !isChildPermitted(newChild)) return;
  c->replaceChild(index, newChild);
}

SbBool SoNodeKitListPart::affectsState() const {
  SoGroup *c = currentContainer();
  return c != nullptr ? c->affectsState() : FALSE;
}

void SoNodeKitListPart::doAction(SoAction *action) { SoGroup::doAction(action, this); }
void SoNodeKitListPart::callback(SoCallbackAction *action) { SoGroup::doAction(action, this); }
void SoNodeKitListPart::GLRender(SoGLRenderAction *action) { SoGroup::doAction(action, this); }
void SoNodeKitListPart::handleEvent(SoHandleEventAction *action) { SoGroup::doAction(action, this); }
void SoNodeKitListPart::pick(SoPickAction *action) { SoGroup::doAction(action, this); }

// The base class tests this node itself, then the group traversal carries the search on below it.
void SoNodeKitListPart::search(SoSearchAction *action) {
  SoNode::search(action);
  SoGroup::doAction(action, this);
}

void SoNodeKitListPart::getMatrix(SoGetMatrixAction *action) { SoGroup::getMatrix(action, children); }

void SoNodeKitListPart::getBoundingBox(SoGetBoundingBoxAction *action) {
  SoGroup::boundChildren(action, children, children->getLength() - 1);
}

SoNode *SoNodeKitListPart::copy(SbBool copyConnections) const {
  SoNodeKitListPart *n = static_cast<SoNodeKitListPart *>(SoNode::copy(copyConnections));
  if (n == nullptr) return nullptr;
  // The permitted types and the lock are not fields, so they are carried over by hand, after
  // dropping the SoNode entry that the constructor puts in.
  n->childTypes.truncate(0);
  SoTypeList mine(childTypes);
  for (int i = 0; i < mine.getLength(); i++) n->childTypes.append(mine[i]);
  n->areTypesLocked = areTypesLocked;
  SoGroup *c = currentContainer();
  if (c != nullptr) {
    // The container is copied without its field connections, whatever copyConnections says.
    SoGroup *cc = static_cast<SoGroup *>(c->copy(FALSE));
    // The field copy shares the original container: the copy takes its own.
    n->children->truncate(0);
    n->putContainer(cc);
  }
  return n;
}

// Reads the fields, then rebuilds what depends on them: childTypes from the names, and the hidden
// list from containerNode. Notification is off meanwhile, and each way out restores the earlier
// setting.
SbBool SoNodeKitListPart::readInstance(SoInput *in, unsigned short flags) {
  SbBool wasEnabled = enableNotify(FALSE);
  if (!SoFieldContainer::readInstance(in, flags)) {
    enableNotify(wasEnabled);
    return FALSE;
  }
  if (!isCreatableGroup(getContainerType())) {
    SoReadError::post(in, "Given container type is not derived from Group or is an abstract class");
    enableNotify(wasEnabled);
    return FALSE;
  }
  childTypes.truncate(0);
  if (childTypeNames.isDefault()) {
    childTypes.append(SoNode::getClassTypeId());
  } else {
    for (int i = 0; i < childTypeNames.getNum(); i++) childTypes.append(SoType::fromName(childTypeNames[i]));
  }
  SoNode *given = containerNode.getValue();
  if (given != nullptr && !given->isOfType(getContainerType())) {
    SoReadError::post(in, "Given container node is of incorrect type");
    enableNotify(wasEnabled);
    return FALSE;
  }
  if (given != nullptr) {
    SoGroup *c = static_cast<SoGroup *>(given);
    // The test keeps the same container from being entered twice, which would make traversals
    // visit it twice.
    if (children->find(c) < 0) {
      if (children->getLength() > 0)
        children->insert(c, 0);
      else
        children->append(c);
    }
    // Counting down keeps the remaining indices valid: removing child 3 shifts only the children
    // above it, which are already checked. An illegal child is reported and dropped, but the read
    // still succeeds.
    for (int i = c->getNumChildren() - 1; i >= 0; i--) {
      if (!isChildPermitted(c->getChild(i))) {
        SoReadError::post(in, "Removing child number %d of illegal type", i);
        c->removeChild(i);
      }
    }
  }
  enableNotify(wasEnabled);
  return TRUE;
}
