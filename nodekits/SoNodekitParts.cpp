/*
 * Finds, makes, replaces and removes the parts of one kit, addressed by names such as "a", "a.b"
 * or "list[2]". The three AnyPart methods split a name at its first dot, resolve the head in this
 * kit and hand the rest to the parts list of the kit found there, so a long name descends kit by
 * kit. A single name is tried as a list item, then in this catalog, then through a nested kit
 * whose catalog knows it. The numbered operations underneath update both the part's field and the
 * child list of its parent. Parents are made before their children, and a part made for a request
 * that then fails can be taken out again through undo or replacePart.
 */
#include "SoNodekitParts.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "SbString.h"
#include "SoBaseKit.h"
#include "SoFieldData.h"
#include "SoGroup.h"
#include "SoNodeKitListPart.h"
#include "SoNodeKitPath.h"
#include "SoNodekitCatalog.h"
#include "SoSFEnum.h"
#include "SoSFLong.h"
#include "SoSFNode.h"
#include "SoSeparator.h"

namespace {
// Keeps the kit quiet while a parent part is made on the way.
class NotifyOff {
 public:
  // enableNotify returns the earlier state, and the destructor puts that state back rather than
  // TRUE. Guards nest when makePart recurses through several parents: an inner one saves FALSE and
  // restores FALSE, so the kit stays quiet until the outermost guard ends.
  explicit NotifyOff(SoBaseKit *k) : kit(k), was(k->enableNotify(FALSE)) {}
  ~NotifyOff() { kit->enableNotify(was); }
  NotifyOff(const NotifyOff &) = delete;
  NotifyOff &operator=(const NotifyOff &) = delete;

 private:
  SoBaseKit *kit;
  SbBool was;
};

// "a.b" split at the first '.'; FALSE when there is none.
SbBool splitAtDot(const SbName &name, SbName &head, SbName &tail) {
  // "a.b.c" gives "a" and "b.c"; later dots are left for the next kit down. The end index of
  // SbString is inclusive, hence the -1. A leading or trailing dot gives an empty head or tail,
  // which the callers reject.
  const char *s = name.getString();
  const char *dot = strchr(s, '.');
  if (dot == nullptr) return FALSE;
  head = SbName(SbString(s, 0, static_cast<int>(dot - s) - 1).getString());
  tail = SbName(dot + 1);
  return TRUE;
}

// Tells whether a separator field still holds nothing worth keeping. A missing field counts as
// quiet, and so does one explicitly set to AUTO.
SbBool isSeparatorFieldQuiet(const SoNode *sep, const char *fieldName) {
  const SoSFEnum *f = static_cast<const SoSFEnum *>(sep->getField(fieldName));
  return f == nullptr || f->isDefault() || f->getValue() == SoSeparator::AUTO;
}

// Appends the child indices of from (starting at its second node) to to.
void appendIndices(SoPath *to, const SoPath *from) {
  // Node 0 is the head of the path and has no child index, so the copy starts at 1. The full
  // length also covers the nodes hidden inside kits.
  for (int i = 1; i < from->getFullLength(); i++) to->append(from->getIndex(i));
}
}  // namespace

// The initialisers depend on the declaration order of the members: entryCount is read from
// kitCatalog, which must be set before it. The loop then pairs each part number with the kit field
// of the same name.
SoNodekitParts::SoNodekitParts(SoBaseKit *kit)
    : kitCatalog(kit->getNodekitCatalog()), entryCount(kitCatalog->getNumEntries()), ownerKit(kit) {
  // Slot 0 is written even when the catalog is empty, so the array has at least one element. Part
  // 0 is the kit itself and has no field.
  partFields = new SoSFNode *[entryCount > 0 ? entryCount : 1];
  partFields[0] = nullptr;
  const SoFieldData *fd = kit->getFieldData();
  for (int i = 1; i < entryCount; i++) {
    partFields[i] = nullptr;
    if (fd == nullptr) continue;
    const SbName &partName = kitCatalog->getName(i);
    for (int f = 0; f < fd->getNumFields(); f++) {
      if (fd->getFieldName(f) != partName) continue;
      SoField *field = fd->getField(kit, f);
      // A field of the right name but another type leaves the slot null, and makePart and
      // replacePart then refuse to fill that part.
      if (field != nullptr && field->isOfType(SoSFNode::getClassTypeId())) {
        partFields[i] = static_cast<SoSFNode *>(field);
        // Setting a part field must not notify by itself, because the matching change to the child
        // list follows as a separate step.
        partFields[i]->enableNotify(FALSE);
      }
      break;
    }
  }
}

// Only the array is released here; the fields it points to belong to the kit.
SoNodekitParts::~SoNodekitParts() { delete[] partFields; }

SoNode *SoNodekitParts::fieldNode(int part) const {
  SoSFNode *f = getField(part);
  return f != nullptr ? f->getValue() : nullptr;
}

// Returns the kit or a group and nothing else, which is what allows insertAtPlace to cast the
// result to SoGroup when it is not the kit.
SoNode *SoNodekitParts::parentNodeOf(int part) const {
  int p = kitCatalog->getParentPartNumber(part);
  if (p == 0) return ownerKit;
  if (p < 0) return nullptr;
  SoNode *n = fieldNode(p);
  return (n != nullptr && n->isOfType(SoGroup::getClassTypeId())) ? n : nullptr;
}

// A kit is tested first because its children are reached through its own findChild and not through
// SoGroup. A null argument or a parent of another type gives -1, the same answer as a child that
// is not there.
int SoNodekitParts::childIndexIn(SoNode *parent, const SoNode *child) {
  if (parent == nullptr || child == nullptr) return -1;
  if (parent->isOfType(SoBaseKit::getClassTypeId())) return static_cast<SoBaseKit *>(parent)->findChild(child);
  if (parent->isOfType(SoGroup::getClassTypeId())) return static_cast<SoGroup *>(parent)->findChild(child);
  return -1;
}

// Climbs from the part to the kit and checks at each step that the field holds a node and that
// this node is a child of its parent's node. For part 3 under part 1 it checks 3 in 1, then 1 in
// the kit. A filled field alone is not enough. Part 0 skips the loop. The climb ends only because
// parent links lead to 0 or a negative number.
SbBool SoNodekitParts::verifyPartExistence(int part) const {
  if (part < 0 || part >= entryCount) return FALSE;
  int n = part;
  while (n != 0) {
    SoNode *node = fieldNode(n);
    if (node == nullptr) return FALSE;
    int p = kitCatalog->getParentPartNumber(n);
    if (p < 0) return FALSE;
    SoNode *parent = (p == 0) ? static_cast<SoNode *>(ownerKit) : fieldNode(p);
    if (childIndexIn(parent, node) == -1) return FALSE;
    n = p;
  }
  return ownerKit != nullptr;
}

// The parent node must already be there; without one nothing is inserted. Callers therefore make
// the parent part first.
void SoNodekitParts::insertAtPlace(int part, SoNode *node) {
  SoNode *parent = parentNodeOf(part);
  if (parent == nullptr) return;
  // Missing siblings are skipped along the chain. If the order is a, b, c and b does not exist, a
  // goes in front of c. When no sibling to the right exists, the node is appended.
  int sib = kitCatalog->getRightSiblingPartNumber(part);
  while (sib > 0 && !verifyPartExistence(sib)) sib = kitCatalog->getRightSiblingPartNumber(sib);
  int before = (sib > 0) ? childIndexIn(parent, fieldNode(sib)) : -1;
  if (parent == ownerKit) {
    if (before < 0)
      ownerKit->addChild(node);
    else
      ownerKit->insertChild(node, before);
  } else {
    SoGroup *g = static_cast<SoGroup *>(parent);
    if (before < 0)
      g->addChild(node);
    else
      g->insertChild(node, before);
  }
}

// Used for the parts needed on the way. The guard ends on return, so the caller's own insertion
// happens with the kit's earlier notify state.
SbBool SoNodekitParts::makePartQuietly(int part) {
  NotifyOff quiet(ownerKit);
  return makePart(part);
}

// Creates the default node of a part, together with missing parents, and leaves an existing part
// alone. It returns FALSE for a part without a field or with a default type that cannot be
// instantiated.
SbBool SoNodekitParts::makePart(int part) {
  // This test ends the recursion over the parents, because part 0 is present by definition.
  if (part == 0 || verifyPartExistence(part)) return TRUE;
  if (part < 0 || part >= entryCount || partFields[part] == nullptr) return FALSE;
  SoType t = kitCatalog->getDefaultType(part);
  if (!t.canCreateInstance()) return FALSE;
  SoNode *node = static_cast<SoNode *>(t.createInstance());
  if (node == nullptr) return FALSE;
  // The container and item types must be set before lockTypes, since a locked list accepts no
  // further type changes.
  if (kitCatalog->isList(part) && node->isOfType(SoNodeKitListPart::getClassTypeId())) {
    SoNodeKitListPart *list = static_cast<SoNodeKitListPart *>(node);
    list->setContainerType(kitCatalog->getListContainerType(part));
    const SoTypeList &items = kitCatalog->getListItemTypes(part);
    for (int i = 0; i < items.getLength(); i++) list->addChildType(items[i]);
    list->lockTypes();
  }
  // A new node has a reference count of 0. This reference keeps it alive until the field and the
  // parent hold their own, and lets the unref in the failure branch destroy it.
  node->ref();
  // Comes before the field is set, so a failure leaves this part's field untouched. A parent
  // number of -1 makes the call return FALSE.
  if (!makePartQuietly(kitCatalog->getParentPartNumber(part))) {
    node->unref();
    return FALSE;
  }
  partFields[part]->setValue(node);
  insertAtPlace(part, node);
  node->unref();
  return TRUE;
}

// Empties the fields of all parts below this one, at any depth, but not the field of the part
// itself. The nodes stay attached to their old parents and leave the graph with the subtree that
// is being removed.
void SoNodekitParts::unregisterDescendants(int part) {
  entryCount = kitCatalog->getNumEntries();
  for (int i = 1; i < entryCount; i++) {
    if (kitCatalog->getParentPartNumber(i) != part) continue;
    unregisterDescendants(i);
    if (partFields[i] != nullptr) partFields[i]->setValue(nullptr);
  }
}

// Decides whether a parent part has become an empty shell. Returning FALSE for part 0 stops the
// upward clean-up in replacePart at the kit.
SbBool SoNodekitParts::partIsNonLeafAndMayBeDeleted(int part) const {
  if (part <= 0 || part >= entryCount || kitCatalog->isLeaf(part)) return FALSE;
  SoNode *node = fieldNode(part);
  if (node == nullptr) return FALSE;
  // The type is compared exactly and not with isOfType, since a derived group may carry settings
  // of its own that would be lost.
  if (node->getTypeId() == SoGroup::getClassTypeId()) return static_cast<SoGroup *>(node)->getNumChildren() == 0;
  if (node->getTypeId() == SoSeparator::getClassTypeId()) {
    if (static_cast<SoGroup *>(node)->getNumChildren() != 0) return FALSE;
    return isSeparatorFieldQuiet(node, "renderCaching") && isSeparatorFieldQuiet(node, "boundingBoxCaching") &&
           isSeparatorFieldQuiet(node, "renderCulling") && isSeparatorFieldQuiet(node, "pickCulling");
  }
  return FALSE;
}

// Sets, swaps or, with a null node, removes a part. The node is checked before parents are made or
// fields and child lists changed, so a refused node leaves this kit as it was.
SbBool SoNodekitParts::replacePart(int part, SoNode *node) {
  if (part <= 0 || part >= entryCount || partFields[part] == nullptr) return FALSE;
  if (node != nullptr) {
    if (!node->isOfType(kitCatalog->getType(part))) return FALSE;
    // Children inside a new intermediate node would be in the graph without any part field knowing
    // them, so only an empty group is accepted.
    if (!kitCatalog->isLeaf(part) &&
        (!node->isOfType(SoGroup::getClassTypeId()) || static_cast<SoGroup *>(node)->getNumChildren() != 0))
      return FALSE;
    if (kitCatalog->isList(part)) {
      if (!node->isOfType(SoNodeKitListPart::getClassTypeId())) return FALSE;
      SoNodeKitListPart *list = static_cast<SoNodeKitListPart *>(node);
      const SoTypeList &items = kitCatalog->getListItemTypes(part);
      // A list that is still open is given the catalog's types and locked. One that is already
      // locked cannot be adapted and must pass the checks that follow.
      if (!list->isTypeLocked()) {
        list->setContainerType(kitCatalog->getListContainerType(part));
        for (int i = 0; i < items.getLength(); i++) list->addChildType(items[i]);
        list->lockTypes();
      }
      if (list->getContainerType() != kitCatalog->getListContainerType(part)) return FALSE;
      // The list may permit more types than the catalog names, but it must not lack one of them.
      for (int i = 0; i < items.getLength(); i++)
        if (!list->isTypePermitted(items[i])) return FALSE;
    }
  }
  int p = kitCatalog->getParentPartNumber(part);
  if (p == -1) return FALSE;
  // Only setting a node needs the parent. A removal must not create parents just to find nothing
  // beneath them.
  if (node != nullptr && !makePartQuietly(p)) return FALSE;

  SoNode *parent = (p == 0) ? static_cast<SoNode *>(ownerKit) : fieldNode(p);
  SoNode *oldNode = nullptr;
  // The old node has to be read before the field is overwritten. If the part does not exist,
  // oldNode stays null and the parent, which may itself be null on a removal, is not used to
  // detach anything.
  if (verifyPartExistence(part)) {
    unregisterDescendants(part);
    oldNode = fieldNode(part);
  }
  // Keeps the old node alive until it is out of the parent.
  if (oldNode != nullptr) oldNode->ref();
  partFields[part]->setValue(node);

  if (node == nullptr) {
    if (oldNode != nullptr) {
      int where = childIndexIn(parent, oldNode);
      if (parent == ownerKit) {
        ownerKit->removeChild(where);
      } else if (where >= 0) {
        SoGroup *g = static_cast<SoGroup *>(parent);
        g->removeChild(where);
        // A switch keeps choosing an existing child.
        SoType switchType = SoType::fromName("Switch");
        // With three children and whichChild at 2, removing one leaves two, and 2 >= 2 moves the
        // choice to 1. Removing the only child moves 0 to -1, which selects none. Negative special
        // values are below the count and stay unchanged.
        if (!switchType.isBad() && g->isOfType(switchType)) {
          SoSFLong *which = static_cast<SoSFLong *>(g->getField("whichChild"));
          if (which != nullptr && which->getValue() >= g->getNumChildren()) which->setValue(g->getNumChildren() - 1);
        }
      }
      oldNode->unref();
    }
    // Removal climbs: when c under b under a goes, b follows if it is an empty plain group, and
    // then a by the same test. This also clears away parents that were made for a part that is
    // undone later.
    if (partIsNonLeafAndMayBeDeleted(p)) replacePart(p, nullptr);
    return TRUE;
  }

  // Replacing in place keeps the position among the siblings. Only a part that was absent needs
  // its place worked out.
  if (oldNode != nullptr) {
    int where = childIndexIn(parent, oldNode);
    if (parent == ownerKit)
      ownerKit->replaceChild(where, node);
    else if (where >= 0)
      static_cast<SoGroup *>(parent)->replaceChild(where, node);
    oldNode->unref();
  } else {
    insertAtPlace(part, node);
  }
  return TRUE;
}

// Applies the leaf and public checks before making anything, so a refused request has no side
// effect.
SoNode *SoNodekitParts::getPartFromThisCatalog(int part, SbBool makeIfNeeded, SbBool leafCheck, SbBool publicCheck,
                                               SbBool &existedBefore) {
  existedBefore = FALSE;
  if (part < 0 || part >= entryCount) return nullptr;
  // Must be worked out before makePart fills the field, otherwise a new part would look like an
  // old one.
  existedBefore = (part == 0) || fieldNode(part) != nullptr;
  if (leafCheck && !kitCatalog->isLeaf(part)) return nullptr;
  if (publicCheck && !kitCatalog->isPublic(part)) return nullptr;
  if (part == 0) return ownerKit;
  if (verifyPartExistence(part)) return fieldNode(part);
  if (makeIfNeeded && makePart(part)) return fieldNode(part);
  return nullptr;
}

// For part 0 the resulting path holds only the kit as its head.
SoNodeKitPath *SoNodekitParts::createPathToPartFromThisCatalog(int part, SbBool makeIfNeeded, SbBool leafCheck,
                                                               SbBool publicCheck, SbBool &existedBefore) {
  SoNode *node = getPartFromThisCatalog(part, makeIfNeeded, leafCheck, publicCheck, existedBefore);
  if (node == nullptr) return nullptr;
  return createPathDownTo(kitCatalog->getName(part), node);
}

// anyPart lifts just the leaf and public restriction; replacePart still checks the node's type.
SbBool SoNodekitParts::setPartFromThisCatalog(int part, SoNode *node, SbBool anyPart) {
  if (part < 0 || part >= entryCount) return FALSE;
  if (!anyPart && (!kitCatalog->isLeaf(part) || !kitCatalog->isPublic(part))) return FALSE;
  return replacePart(part, node);
}

// In "list[3]" the brackets are at 4 and 6, so the inclusive end for the number is 6 - 4 - 2 = 0,
// which picks out "3". Without a closing bracket the number runs to the end of the text.
// "list[-1]" parses as -1, and the callers compare the index with the number of children.
SbBool SoNodekitParts::parseListItem(const char *text, SbName &listName, int &index) {
  const char *open = strchr(text, '[');
  if (open == nullptr || open == text) return FALSE;
  const char *close = strchr(open + 1, ']');
  SbString number = (close != nullptr) ? SbString(open + 1, 0, static_cast<int>(close - open) - 2) : SbString(open + 1);
  const char *digits = number.getString();
  if (digits[0] == '\0') return FALSE;
  const char *p = digits;
  if (*p == '-' || *p == '+') p++;
  if (*p == '\0') return FALSE;
  // strtol would skip leading blanks and stop quietly at a stray character, so the digits are
  // checked beforehand.
  for (const char *q = p; *q != '\0'; q++)
    if (*q < '0' || *q > '9') return FALSE;
  // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would reject
  // a good number. The INT_MIN and INT_MAX tests matter where long is wider than int.
  errno = 0;
  char *end = nullptr;
  long value = strtol(digits, &end, 10);
  if (errno == ERANGE || value < INT_MIN || value > INT_MAX || end == nullptr || *end != '\0') return FALSE;
  listName = SbName(SbString(text, 0, static_cast<int>(open - text) - 1).getString());
  index = static_cast<int>(value);
  return TRUE;
}

// Passes TRUE for anyPart, so a part that is not public can be withdrawn as well. A part that was
// there before the request is left alone.
void SoNodekitParts::undo(const SbName &name, SbBool existed) {
  if (!existed) setSingleNamePart(name, nullptr, TRUE);
}

// Asks the catalog and not the nodes, so it can find a part whose kit has not been made yet. Parts
// are tried in number order and the first match wins.
int SoNodekitParts::findNestedKitPart(const SbName &name) const {
  SoTypeList checked;
  checked.append(kitCatalog->getType(0));
  for (int i = 1; i < entryCount; i++)
    if (kitCatalog->recursiveSearch(i, name, &checked)) return i;
  return -1;
}

namespace {
// The first item type of a list that can make instances.
SoNode *makeListItem(SoNodeKitListPart *list) {
  // Types that cannot be instantiated or are not nodes are passed over. The result is
  // unreferenced, so the caller must attach it or release it.
  const SoTypeList &types = list->getChildTypes();
  for (int i = 0; i < types.getLength(); i++) {
    SoType t = types[i];
    if (t.canCreateInstance() && t.isDerivedFrom(SoNode::getClassTypeId()))
      return static_cast<SoNode *>(t.createInstance());
  }
  return nullptr;
}

SoBaseKit *asKit(SoNode *n) {
  return (n != nullptr && n->isOfType(SoBaseKit::getClassTypeId())) ? static_cast<SoBaseKit *>(n) : nullptr;
}

SoNodeKitListPart *asList(SoNode *n) {
  return (n != nullptr && n->isOfType(SoNodeKitListPart::getClassTypeId())) ? static_cast<SoNodeKitListPart *>(n)
                                                                            : nullptr;
}
}  // namespace

// partExisted goes back to the caller, which needs it to remove the outer part if the search
// inside the kit fails afterwards. A part made here that turns out to hold no usable kit is
// removed at once.
SoBaseKit *SoNodekitParts::nestedKitFor(const SbName &name, SbBool makeIfNeeded, int &part, SbBool &partExisted) {
  partExisted = FALSE;
  part = findNestedKitPart(name);
  if (part == -1) return nullptr;
  partExisted = verifyPartExistence(part);
  if (!makeIfNeeded && !partExisted) return nullptr;
  if (!makePartQuietly(part)) return nullptr;
  SoBaseKit *inner = asKit(fieldNode(part));
  if (inner == nullptr || inner->nodekitPartsList == nullptr) {
    if (!partExisted) replacePart(part, nullptr);
    return nullptr;
  }
  return inner;
}

// List items come first, then names in this catalog, then names known to a nested kit. A name in
// this catalog therefore hides the same name further down.
SoNode *SoNodekitParts::getSingleNamePart(const SbName &name, SbBool makeIfNeeded, SbBool leafCheck, SbBool publicCheck,
                                          SbBool &existedBefore) {
  existedBefore = FALSE;
  if (strchr(name.getString(), '[') != nullptr) {
    SbName listName;
    int index = 0;
    if (!parseListItem(name.getString(), listName, index)) return nullptr;
    SbBool listExisted = FALSE;
    SoNode *l = getSingleNamePart(listName, makeIfNeeded, TRUE, publicCheck, listExisted);
    if (l == nullptr) return nullptr;
    SoNodeKitListPart *list = asList(l);
    if (list == nullptr) {
      undo(listName, listExisted);
      return nullptr;
    }
    // An index equal to the child count asks for one new item. In a list of two, [0] and [1] are
    // found, [2] is made on request and [3] fails.
    if (index == list->getNumChildren() && makeIfNeeded) {
      SoNode *item = makeListItem(list);
      if (item == nullptr) {
        undo(listName, listExisted);
        return nullptr;
      }
      list->addChild(item);
      // The list can refuse the item. The ref and unref pair then destroys the node, whose count
      // is still 0.
      if (list->findChild(item) < 0) {
        item->ref();
        item->unref();
        undo(listName, listExisted);
        return nullptr;
      }
      return item;
    }
    if (index >= 0 && index < list->getNumChildren()) {
      existedBefore = TRUE;
      return list->getChild(index);
    }
    // Asking for "list[1]" when the list is missing creates an empty list, finds index 1 beyond
    // count 0 and takes the list out again.
    undo(listName, listExisted);
    return nullptr;
  }

  int part = kitCatalog->getPartNumber(name);
  if (part != -1) return getPartFromThisCatalog(part, makeIfNeeded, leafCheck, publicCheck, existedBefore);

  int i = -1;
  SbBool partExisted = FALSE;
  SoBaseKit *inner = nestedKitFor(name, makeIfNeeded, i, partExisted);
  if (inner == nullptr) return nullptr;
  SbBool innerExisted = FALSE;
  SoNode *result = inner->nodekitPartsList->getAnyPart(name, makeIfNeeded, leafCheck, publicCheck, innerExisted);
  if (result == nullptr && !partExisted) replacePart(i, nullptr);
  // A part inside a kit that was only just made cannot have existed before, so both flags must be
  // true.
  existedBefore = partExisted && innerExisted;
  return result;
}

// Resolves names in the same order as getSingleNamePart, but returns a path from this kit. Each
// path is referenced while in use and handed back with a count of 0.
SoNodeKitPath *SoNodekitParts::getSingleNamePathToPart(const SbName &name, SbBool makeIfNeeded, SbBool leafCheck,
                                                       SbBool publicCheck, SbBool &existedBefore) {
  existedBefore = FALSE;
  if (strchr(name.getString(), '[') != nullptr) {
    SbName listName;
    int index = 0;
    if (!parseListItem(name.getString(), listName, index)) return nullptr;
    SbBool listExisted = FALSE;
    SoNodeKitPath *path = getSingleNamePathToPart(listName, makeIfNeeded, TRUE, publicCheck, listExisted);
    if (path == nullptr) return nullptr;
    path->ref();
    SoNodeKitListPart *list = asList(path->SoPath::getNode(path->getFullLength() - 1));
    SbBool ok = FALSE;
    if (list != nullptr) {
      if (index >= 0 && index < list->getNumChildren()) {
        existedBefore = TRUE;
        ok = TRUE;
      } else if (index == list->getNumChildren() && makeIfNeeded) {
        SoNode *item = makeListItem(list);
        if (item != nullptr) {
          // The reference spans addChild: if the list refuses the item, unref destroys it, and if
          // it accepts, the list's own reference keeps it alive.
          item->ref();
          list->addChild(item);
          ok = list->findChild(item) >= 0;
          item->unref();
        }
      }
    }
    if (!ok) {
      // The path is released before undo takes the nodes it runs through out of the graph.
      path->unref();
      undo(listName, listExisted);
      return nullptr;
    }
    // Items hang under the list's container, which is child 0 of the list part, so "list[2]" adds
    // the indices 0 and 2. SoPath is named explicitly because SoNodeKitPath has its own append
    // that works on kits.
    path->SoPath::append(0);
    path->SoPath::append(index);
    // Brings the count back to 0 without deleting the path, as the caller expects.
    path->unrefNoDelete();
    return path;
  }

  int part = kitCatalog->getPartNumber(name);
  if (part != -1) return createPathToPartFromThisCatalog(part, makeIfNeeded, leafCheck, publicCheck, existedBefore);

  int i = -1;
  SbBool partExisted = FALSE;
  SoBaseKit *inner = nestedKitFor(name, makeIfNeeded, i, partExisted);
  if (inner == nullptr) return nullptr;
  SbBool innerExisted = FALSE;
  SoNodeKitPath *down = createPathDownTo(kitCatalog->getName(i), inner);
  SoNodeKitPath *rest =
      inner->nodekitPartsList->createPathToAnyPart(name, makeIfNeeded, leafCheck, publicCheck, innerExisted);
  // Both partial paths start with a count of 0, so the ref and unref pair frees them once addPaths
  // has copied their indices. Either may be null, in which case addPaths returns null.
  if (down != nullptr) down->ref();
  if (rest != nullptr) rest->ref();
  SoNodeKitPath *result = addPaths(down, rest);
  if (down != nullptr) down->unref();
  if (rest != nullptr) rest->unref();
  if (result == nullptr && !partExisted) replacePart(i, nullptr);
  existedBefore = partExisted && innerExisted;
  return result;
}

// A null node means removal, and a removal never creates the list or kit it would look into.
// Removing something that is not there counts as success.
SbBool SoNodekitParts::setSingleNamePart(const SbName &name, SoNode *node, SbBool anyPart) {
  if (strchr(name.getString(), '[') != nullptr) {
    SbName listName;
    int index = 0;
    if (!parseListItem(name.getString(), listName, index)) return FALSE;
    SbBool listExisted = FALSE;
    SoNode *l = getSingleNamePart(listName, node != nullptr, TRUE, !anyPart, listExisted);
    if (l == nullptr) return node == nullptr;
    SoNodeKitListPart *list = asList(l);
    if (list == nullptr) {
      undo(listName, listExisted);
      return FALSE;
    }
    if (node == nullptr) {
      if (index >= 0 && index < list->getNumChildren())
        list->removeChild(index);
      else
        undo(listName, listExisted);
      return TRUE;
    }
    // Tested before the list is touched, so a refused node leaves its children unchanged and a
    // list made for this call is undone.
    if (!list->isChildPermitted(node)) {
      undo(listName, listExisted);
      return FALSE;
    }
    int count = list->getNumChildren();
    // With two children, index 2 appends the node, while 0 and 1 replace the child at that place.
    if (index == count)
      list->insertChild(node, index);
    else if (index >= 0 && index < count)
      list->replaceChild(index, node);
    return TRUE;
  }

  int part = kitCatalog->getPartNumber(name);
  if (part != -1) return setPartFromThisCatalog(part, node, anyPart);

  int i = findNestedKitPart(name);
  if (i == -1) return FALSE;
  SbBool partExisted = verifyPartExistence(i);
  // Without the outer kit there is nothing inside it to remove, so the request is already met.
  if (node == nullptr && !partExisted) return TRUE;
  if (!makePartQuietly(i)) return FALSE;
  SoBaseKit *inner = asKit(fieldNode(i));
  SbBool ok = inner != nullptr && inner->nodekitPartsList != nullptr &&
              inner->nodekitPartsList->setAnyPart(name, node, anyPart);
  if (!ok && !partExisted) replacePart(i, nullptr);
  return ok;
}

SoNode *SoNodekitParts::getAnyPart(const SbName &name, SbBool makeIfNeeded, SbBool leafCheck, SbBool publicCheck) {
  SbBool existed;
  return getAnyPart(name, makeIfNeeded, leafCheck, publicCheck, existed);
}

// The leafCheck argument applies to the last name only; each head is looked up as a leaf. "a.b.c"
// finds "a" here and passes "b.c" to that kit, which splits it again.
SoNode *SoNodekitParts::getAnyPart(const SbName &name, SbBool makeIfNeeded, SbBool leafCheck, SbBool publicCheck,
                                   SbBool &existedBefore) {
  existedBefore = FALSE;
  SbName head, tail;
  if (!splitAtDot(name, head, tail))
    return getSingleNamePart(name, makeIfNeeded, leafCheck, publicCheck, existedBefore);
  // Rejects ".b" and "a." before anything is made. "a..b" passes here but fails one level down,
  // where the head is empty, and undo then removes "a" if it was made for this call.
  if (head.getLength() == 0 || tail.getLength() == 0) return nullptr;
  SbBool headExisted = FALSE;
  SoNode *h = getSingleNamePart(head, makeIfNeeded, TRUE, publicCheck, headExisted);
  if (h == nullptr) return nullptr;
  SoBaseKit *kit = asKit(h);
  if (kit == nullptr || kit->nodekitPartsList == nullptr) {
    undo(head, headExisted);
    return nullptr;
  }
  SbBool tailExisted = FALSE;
  SoNode *result = kit->nodekitPartsList->getAnyPart(tail, makeIfNeeded, leafCheck, publicCheck, tailExisted);
  if (result == nullptr) undo(head, headExisted);
  existedBefore = headExisted && tailExisted;
  return result;
}

SoNodeKitPath *SoNodekitParts::createPathToAnyPart(const SbName &name, SbBool makeIfNeeded, SbBool leafCheck,
                                                   SbBool publicCheck) {
  SbBool existed;
  return createPathToAnyPart(name, makeIfNeeded, leafCheck, publicCheck, existed);
}

// The head and tail paths are joined into a new path, so both can be released before it is
// returned.
SoNodeKitPath *SoNodekitParts::createPathToAnyPart(const SbName &name, SbBool makeIfNeeded, SbBool leafCheck,
                                                   SbBool publicCheck, SbBool &existedBefore) {
  existedBefore = FALSE;
  SbName head, tail;
  if (!splitAtDot(name, head, tail))
    return getSingleNamePathToPart(name, makeIfNeeded, leafCheck, publicCheck, existedBefore);
  if (head.getLength() == 0 || tail.getLength() == 0) return nullptr;
  SbBool headExisted = FALSE;
  SoNodeKitPath *headPath = getSingleNamePathToPart(head, makeIfNeeded, TRUE, publicCheck, headExisted);
  if (headPath == nullptr) return nullptr;
  headPath->ref();
  // The last node by full length is the part itself. SoPath's getNode is needed because the
  // version in SoNodeKitPath goes by node kits.
  SoBaseKit *kit = asKit(headPath->SoPath::getNode(headPath->getFullLength() - 1));
  SoNodeKitPath *result = nullptr;
  SbBool tailExisted = FALSE;
  if (kit != nullptr && kit->nodekitPartsList != nullptr) {
    SoNodeKitPath *tailPath =
        kit->nodekitPartsList->createPathToAnyPart(tail, makeIfNeeded, leafCheck, publicCheck, tailExisted);
    if (tailPath != nullptr) {
      tailPath->ref();
      result = addPaths(headPath, tailPath);
      tailPath->unref();
    }
  }
  headPath->unref();
  if (result == nullptr) undo(head, headExisted);
  existedBefore = headExisted && tailExisted;
  return result;
}

SbBool SoNodekitParts::setAnyPart(const SbName &name, SoNode *node, SbBool anyPart) {
  SbName head, tail;
  if (!splitAtDot(name, head, tail)) return setSingleNamePart(name, node, anyPart);
  if (head.getLength() == 0 || tail.getLength() == 0) return FALSE;
  SbBool headExisted = FALSE;
  // The head is made only when there is a node to set, and a non-public head is refused unless
  // anyPart is given.
  SoNode *h = getSingleNamePart(head, node != nullptr, TRUE, !anyPart, headExisted);
  if (h == nullptr) return node == nullptr;
  SoBaseKit *kit = asKit(h);
  if (kit == nullptr || kit->nodekitPartsList == nullptr) {
    undo(head, headExisted);
    return FALSE;
  }
  SbBool ok = kit->nodekitPartsList->setAnyPart(tail, node, anyPart);
  if (!ok) undo(head, headExisted);
  return ok;
}

// Climbs from the node to the kit, noting the child index at each step, and then adds the indices
// in reverse. A part at index 1 of a group at index 2 of the kit is noted as 1, 2 and appended as
// 2, 1. If a link is missing the result is null, not a partial path.
SoNodeKitPath *SoNodekitParts::createPathDownTo(const SbName &partName, SoNode *node) const {
  if (node == nullptr) return nullptr;
  int part = kitCatalog->getPartNumber(partName);
  if (part < 0) return nullptr;
  int *indices = new int[entryCount > 0 ? entryCount : 1];
  int count = 0;
  SoNode *current = node;
  int n = part;
  // The bound on count keeps the writes inside the array, which has room for one index per catalog
  // entry.
  while (n > 0 && count < entryCount) {
    int p = kitCatalog->getParentPartNumber(n);
    if (p < 0) break;
    SoNode *parent = (p == 0) ? static_cast<SoNode *>(ownerKit) : fieldNode(p);
    // The kit is exempt from the group test because childIndexIn handles it separately.
    if (p != 0 && (parent == nullptr || !parent->isOfType(SoGroup::getClassTypeId()))) {
      delete[] indices;
      return nullptr;
    }
    int where = childIndexIn(parent, current);
    if (where < 0) {
      delete[] indices;
      return nullptr;
    }
    indices[count++] = where;
    current = parent;
    n = p;
  }
  SoNodeKitPath *path = new SoNodeKitPath(count + 1);
  path->setHead(ownerKit);
  for (int i = count - 1; i >= 0; i--) path->SoPath::append(indices[i]);
  delete[] indices;
  return path;
}

SoNodeKitPath *SoNodekitParts::addPaths(const SoPath *first, const SoPath *second) {
  if (first == nullptr || second == nullptr || first->getFullLength() == 0 || second->getFullLength() == 0)
    return nullptr;
  // The paths fit together only where the last node of the first is the head of the second. That
  // shared node appears once: lengths 3 and 2 give the head plus 2 + 1 indices, so four nodes.
  if (first->getNode(first->getFullLength() - 1) != second->getHead()) return nullptr;
  SoNodeKitPath *path = new SoNodeKitPath(first->getFullLength() + second->getFullLength());
  path->setHead(first->getHead());
  appendIndices(path, first);
  appendIndices(path, second);
  return path;
}
