/*
 * Implements nodes whose sub-nodes, called parts, are described by a class catalog and reached by
 * name. Each part is held in a node field, while a hidden child list gives actions something to
 * traverse; calls by name go through nodekitPartsList. Reading and copying gather part values in
 * temporary fields, clear the kit and rebuild it in catalog order. Writing takes two passes: the
 * counting pass builds fieldDataForWriting and settles which fields are default, and the writing
 * pass uses that list and deletes it.
 */
#include "SoBaseKit.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "SoAction.h"
#include "SoCallbackAction.h"
#include "SoChildList.h"
#include "SoGLRenderAction.h"
#include "SoGetBoundingBoxAction.h"
#include "SoGetMatrixAction.h"
#include "SoGroup.h"
#include "SoHandleEventAction.h"
#include "SoInput.h"
#include "SoNodeKitDetail.h"
#include "SoNodeKitPath.h"
#include "SoNodekitParts.h"
#include "SoOutput.h"
#include "SoPickedPoint.h"
#include "SoPickedPointList.h"
#include "SoRayPickAction.h"
#include "SoSearchAction.h"
#include "SoSeparator.h"
#include "SoWriteAction.h"

SO_NODE_SOURCE(SoBaseKit);
SoNodekitCatalog *SoBaseKit::nodekitCatalog = nullptr;
const SoNodekitCatalog **SoBaseKit::parentNodekitCatalogPtr = nullptr;
// Shared by all kits: while it is FALSE a search sees a kit but not the nodes inside it.
SbBool SoBaseKit::searchingChildren = FALSE;

void SoBaseKit::initClass() {
  SO_NODE_INIT_CLASS(SoBaseKit, SoNode, "BaseKit");
  parentNodekitCatalogPtr = nullptr;
}

SoBaseKit::SoBaseKit() : children(new SoChildList(this)) {
  SO_NODE_CONSTRUCTOR(SoBaseKit);
  isBuiltIn = TRUE;
  // The catalog belongs to the class and is made by the first constructor call. Entry 0 has to be
  // "this": loops over parts start at 1, and parent number 0 stands for the kit itself.
  if (nodekitCatalog == nullptr) {
    nodekitCatalog = new SoNodekitCatalog;
    if (!nodekitCatalog->addEntry("this", getClassTypeId(), getClassTypeId(), TRUE, "", "", FALSE, SoType::badType(),
                                  SoType::badType(), FALSE))
      catalogError();
  }
  SO_NODE_ADD_FIELD(callbackList, (nullptr));
  // Later instances share the catalog, so adding the entry again would be a duplicate.
  if (firstInstance) {
    if (!nodekitCatalog->addEntry("callbackList", SoNodeKitListPart::getClassTypeId(),
                                  SoNodeKitListPart::getClassTypeId(), TRUE, "this", "", TRUE,
                                  SoType::fromName("SoSeparator"), SoType::fromName("SoCallback"), TRUE))
      catalogError();
    nodekitCatalog->addListItemType("callbackList", SoType::fromName("SoEventCallback"));
  }
  // The parts list is built from the catalog and the part fields, so both must be complete before
  // this call.
  createNodekitPartsList();
  connectionsSetUp = FALSE;
  setUpConnections(TRUE, TRUE);
}

SoBaseKit::~SoBaseKit() {
  delete fieldDataForWriting;
  delete nodekitPartsList;
  delete children;
}

// A second call throws the earlier list away and builds another. Without a catalog nothing
// happens, and partField then returns null for any part.
void SoBaseKit::createNodekitPartsList() {
  if (getNodekitCatalog() == nullptr) return;
  delete nodekitPartsList;
  nodekitPartsList = new SoNodekitParts(this);
}

void SoBaseKit::createDefaultParts() {
  const SoNodekitCatalog *cat = getNodekitCatalog();
  if (cat == nullptr) return;
  for (int i = 1; i < cat->getNumEntries(); i++) {
    if (cat->isNullByDefault(i)) continue;
    SoSFNode *f = partField(i);
    SoNode *held = (f != nullptr) ? f->getValue() : nullptr;
    // A part that already holds a node of exactly the default type is kept; a node of a derived
    // type does not count and is replaced.
    if (held != nullptr && held->getTypeId() == cat->getDefaultType(i)) continue;
    SoType t = cat->getDefaultType(i);
    if (!t.canCreateInstance()) continue;
    setAnyPart(cat->getName(i), static_cast<SoNode *>(t.createInstance()), TRUE);
  }
}

// Returns the state to restore later: readInstance and copy switch connections off and pass the
// returned value back at the end. If they were already off, the first call returns FALSE and
// changes nothing. With doItAlways the result is simply the opposite of onOff.
SbBool SoBaseKit::setUpConnections(SbBool onOff, SbBool doItAlways) {
  if (!doItAlways && connectionsSetUp == onOff) return onOff;
  connectionsSetUp = onOff;
  return !onOff;
}

SoSFNode *SoBaseKit::partField(int part) const {
  return nodekitPartsList != nullptr ? nodekitPartsList->getField(part) : nullptr;
}

// Child list of the hidden parts.

void SoBaseKit::addChild(SoNode *child) { children->append(child); }

// A negative index is ignored, and one at or past the end appends.
void SoBaseKit::insertChild(SoNode *child, int newChildIndex) {
  if (newChildIndex < 0) return;
  if (newChildIndex >= children->getLength())
    children->append(child);
  else
    children->insert(child, newChildIndex);
}

SoNode *SoBaseKit::getChild(int index) const {
  return (index >= 0 && index < children->getLength()) ? (*children)[index] : nullptr;
}

int SoBaseKit::findChild(const SoNode *child) const { return children->find(child); }

int SoBaseKit::getNumChildren() const { return children->getLength(); }

void SoBaseKit::removeChild(int index) {
  if (index >= 0 && index < children->getLength()) children->remove(index);
}

void SoBaseKit::replaceChild(int index, SoNode *newChild) {
  if (index >= 0 && index < children->getLength()) children->set(index, newChild);
}

// Parts by name.

SoNode *SoBaseKit::getPart(const SbName &partName, SbBool makeIfNeeded) {
  // The two TRUE flags limit this to public leaf parts; getContainerNode passes FALSE for both to
  // reach the rest.
  return getAnyPart(partName, makeIfNeeded, TRUE, TRUE);
}

SoNodeKitPath *SoBaseKit::createPathToPart(const SbName &partName, SbBool makeIfNeeded, const SoPath *pathToExtend) {
  return createPathToAnyPart(partName, makeIfNeeded, TRUE, TRUE, pathToExtend);
}

SbBool SoBaseKit::setPart(const SbName &partName, SoNode *newPart) { return setAnyPart(partName, newPart, FALSE); }

SoNode *SoBaseKit::getAnyPart(const SbName &partName, SbBool makeIfNeeded, SbBool leafCheck, SbBool publicCheck) {
  if (nodekitPartsList == nullptr) return nullptr;
  return nodekitPartsList->getAnyPart(partName, makeIfNeeded, leafCheck, publicCheck);
}

SbBool SoBaseKit::setAnyPart(const SbName &partName, SoNode *from, SbBool anyPart) {
  // The reference keeps a new node alive while the parts list works on it. If the part is refused
  // and nobody else holds the node, the unref below deletes it.
  if (from != nullptr) from->ref();
  SbBool ok = nodekitPartsList != nullptr && nodekitPartsList->setAnyPart(partName, from, anyPart);
  if (from != nullptr) from->unref();
  return ok;
}

SoNodeKitPath *SoBaseKit::createPathToAnyPart(const SbName &partName, SbBool makeIfNeeded, SbBool leafCheck,
                                              SbBool publicCheck, const SoPath *pathToExtend) {
  if (nodekitPartsList == nullptr) return nullptr;
  // A path that does not pass through this kit cannot be extended from it.
  if (pathToExtend != nullptr && !pathToExtend->containsNode(this)) return nullptr;
  SoNodeKitPath *down = nodekitPartsList->createPathToAnyPart(partName, makeIfNeeded, leafCheck, publicCheck);
  if (down == nullptr || pathToExtend == nullptr) return down;
  down->ref();
  pathToExtend->ref();
  // The search runs from the tail, so the kit's last occurrence counts and everything below it in
  // the given path is dropped.
  int last = pathToExtend->getFullLength() - 1;
  while (last > 0 && pathToExtend->getNode(last) != this) last--;
  // For a path root, A, kit, x the kit is at 2; with a downward path kit, part the result has 2 +
  // 2 = 4 nodes: root, A, kit, part. Both loops start at 1, because index 0 is a head and has no
  // child index.
  SoNodeKitPath *result = new SoNodeKitPath(last + down->getFullLength());
  result->setHead(pathToExtend->getHead());
  for (int i = 1; i <= last; i++) result->SoPath::append(pathToExtend->getIndex(i));
  for (int i = 1; i < down->getFullLength(); i++) result->SoPath::append(down->getIndex(i));
  // The caller's path stays the caller's, whatever its count.
  pathToExtend->unrefNoDelete();
  down->unref();
  return result;
}

SoGroup *SoBaseKit::getContainerNode(const SbName &listName, SbBool makeIfNeeded) {
  SoNode *n = getAnyPart(listName, makeIfNeeded, FALSE, FALSE);
  if (n == nullptr || !n->isOfType(SoNodeKitListPart::getClassTypeId())) return nullptr;
  return static_cast<SoNodeKitListPart *>(n)->getContainerNode();
}

SoNode *SoBaseKit::typeCheck(const SbName &, const SoType &partType, SoNode *node) {
  // A node of the wrong type comes back as null, the same answer as for a null node.
  return (node == nullptr || node->isOfType(partType)) ? node : nullptr;
}

namespace {
SbBool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
}  // namespace

// Parses pairs such as "material { shininess 0.5 } drawStyle { lineWidth 2 }", creating parts as
// needed. A part that rejects its field text makes the result FALSE, but the pairs after it are
// still applied.
SbBool SoBaseKit::set(const char *nameValuePairListString) {
  if (nameValuePairListString == nullptr) return FALSE;
  SbString text(nameValuePairListString);
  const char *s = text.getString();
  SbBool result = TRUE;
  for (;;) {
    while (isBlank(*s)) s++;
    // A '#' where a name is expected ends the parsing like the end of the string.
    if (*s == '#' || *s == '\0') return result;
    const char *nameStart = s;
    while (*s != '\0' && !isBlank(*s) && *s != '{') s++;
    // The last argument is the index of the final character, included in the substring, hence the
    // -1; the same holds for the field text below.
    SbString name(nameStart, 0, static_cast<int>(s - nameStart) - 1);
    if (*s == '\0') return result;
    SoNode *part = getPart(name.getString(), TRUE);
    if (part == nullptr) return result;
    while (isBlank(*s)) s++;
    if (*s != '{') return FALSE;
    s++;
    // The first closing brace ends the field text; without one the rest of the string is taken.
    const char *close = strchr(s, '}');
    SbString fieldText = (close != nullptr) ? SbString(s, 0, static_cast<int>(close - s) - 1) : SbString(s);
    if (!part->set(fieldText.getString())) result = FALSE;
    if (close == nullptr) return result;
    s = close + 1;
  }
}

SbBool SoBaseKit::set(const char *partNameString, const char *parameterString) {
  SoNode *part = getPart(partNameString, TRUE);
  return part != nullptr && part->set(parameterString);
}

// Part strings.

SbString SoBaseKit::getPartString(const SoBase *part) {
  // Accepts a node or a path. An empty string means that the part was not found, and the recursive
  // searches below depend on that.
  if (part == nullptr) return SbString("");
  if (part->isOfType(SoNode::getClassTypeId())) return partStringOfNode(static_cast<const SoNode *>(part));
  if (part->isOfType(SoPath::getClassTypeId())) return partStringOfPath(static_cast<const SoPath *>(part));
  return SbString("");
}

namespace {
// Builds one step of a compound name: "list", 3 and "material" give "list[3].material". A negative
// index leaves out the brackets, and an empty rest leaves out the dot.
SbString joined(const SbName &partName, int index, const SbString &rest) {
  SbString s(partName.getString());
  if (index >= 0) {
    char buf[32];
    snprintf(buf, sizeof buf, "[%d]", index);
    s += buf;
  }
  if (rest.getLength() > 0) {
    s += ".";
    s += rest;
  }
  return s;
}

SoBaseKit *kitOf(SoNode *n) {
  return (n != nullptr && n->isOfType(SoBaseKit::getClassTypeId())) ? static_cast<SoBaseKit *>(n) : nullptr;
}

SoNodeKitListPart *listOf(SoNode *n) {
  return (n != nullptr && n->isOfType(SoNodeKitListPart::getClassTypeId())) ? static_cast<SoNodeKitListPart *>(n)
                                                                            : nullptr;
}
}  // namespace

SbString SoBaseKit::partStringOfNode(const SoNode *node) {
  if (node == this) return SbString("this");
  const SoNodekitCatalog *cat = getNodekitCatalog();
  if (cat == nullptr) return SbString("");
  for (int i = 1; i < cat->getNumEntries(); i++) {
    SoSFNode *f = partField(i);
    SoNode *n = (f != nullptr) ? f->getValue() : nullptr;
    if (n == nullptr) continue;
    if (n == node) return SbString(cat->getName(i).getString());
    // Nested kits are searched in depth. The node itself was compared just above, so the inner kit
    // cannot answer "this" here.
    if (SoBaseKit *kit = kitOf(n)) {
      SbString inner = kit->getPartString(node);
      if (inner.getLength() > 0) return joined(cat->getName(i), -1, inner);
    }
    if (SoNodeKitListPart *list = listOf(n)) {
      for (int c = 0; c < list->getNumChildren(); c++) {
        SoNode *child = list->getChild(c);
        if (child == node) return joined(cat->getName(i), c, SbString(""));
        if (SoBaseKit *kit = kitOf(child)) {
          SbString inner = kit->getPartString(node);
          if (inner.getLength() > 0) return joined(cat->getName(i), c, inner);
        }
      }
    }
  }
  return SbString("");
}

SbString SoBaseKit::partStringOfPath(const SoPath *path) const {
  const int len = path->getFullLength();
  int pos = -1;
  for (int i = 0; i < len; i++)
    if (path->getNode(i) == this) {
      pos = i;
      break;
    }
  if (pos < 0) return SbString("");
  if (pos == len - 1) return SbString("this");
  const SoNodekitCatalog *cat = getNodekitCatalog();
  if (cat == nullptr) return SbString("");
  SoNode *last = path->getNode(len - 1);
  pos++;
  // Catalog entries and path nodes advance together in a single pass. Going on from i instead of
  // starting over works because a parent's entry comes before those of its sub-parts.
  for (int i = 1; i < cat->getNumEntries() && pos < len; i++) {
    SoSFNode *f = partField(i);
    SoNode *n = (f != nullptr) ? f->getValue() : nullptr;
    if (n == nullptr || n != path->getNode(pos)) continue;
    if (pos == len - 1) return SbString(cat->getName(i).getString());
    // A non-leaf part is only a step on the way: the path must lead on to one of its sub-parts.
    if (!cat->isLeaf(i)) {
      pos++;
      continue;
    }
    if (SoBaseKit *kit = kitOf(n)) {
      SbString inner = kit->getPartString(path);
      if (inner.getLength() > 0) return joined(cat->getName(i), -1, inner);
    }
    if (SoNodeKitListPart *list = listOf(n)) {
      for (int c = 0; c < list->getNumChildren(); c++) {
        SoNode *child = list->getChild(c);
        // A list item is named by its position in the list, so it has to be the last node of the
        // path; otherwise the rest must lie inside a kit among the items.
        if (child == last) return joined(cat->getName(i), c, SbString(""));
        if (SoBaseKit *kit = kitOf(child)) {
          SbString inner = kit->getPartString(path);
          if (inner.getLength() > 0) return joined(cat->getName(i), c, inner);
        }
      }
    }
    pos++;
  }
  return SbString("");
}

// Traversal.

void SoBaseKit::doAction(SoAction *action) {
  int numIndices;
  const int *indices;
  // When the action's path goes on below this kit, children are traversed only up to the one
  // furthest right on it. Those to its left are included, since they may set state that it needs.
  if (action->getPathCode(numIndices, indices) == SoAction::PATH_IN)
    children->traverse(action, 0, indices[numIndices - 1]);
  else
    children->traverse(action);
}

// The qualified call bypasses any override of doAction in a derived kit; the methods below do the
// same.
void SoBaseKit::callback(SoCallbackAction *action) { SoBaseKit::doAction(action); }
void SoBaseKit::GLRender(SoGLRenderAction *action) { SoBaseKit::doAction(action); }
void SoBaseKit::handleEvent(SoHandleEventAction *action) { SoBaseKit::doAction(action); }

void SoBaseKit::getMatrix(SoGetMatrixAction *action) { SoGroup::getMatrix(action, children); }

void SoBaseKit::getBoundingBox(SoGetBoundingBoxAction *action) {
  int numIndices;
  const int *indices;
  int last = children->getLength() - 1;
  if (action->getPathCode(numIndices, indices) == SoAction::PATH_IN) last = indices[numIndices - 1];
  SoGroup::boundChildren(action, children, last);
}

void SoBaseKit::search(SoSearchAction *action) {
  // The kit itself is tested first; its hidden children are searched only while the shared flag is
  // set.
  SoNode::search(action);
  if (searchingChildren) SoBaseKit::doAction(action);
}

void SoBaseKit::rayPick(SoRayPickAction *action) {
  // The children are picked first, because details can be attached only to points that already
  // exist. Points that miss this kit, or already carry a detail for it, are passed over.
  SoBaseKit::doAction(action);
  const SoNodekitCatalog *cat = getNodekitCatalog();
  if (cat == nullptr) return;
  const SoPickedPointList &points = action->getPickedPointList();
  for (int p = 0; p < points.getLength(); p++) {
    SoPickedPoint *pp = points[p];
    const SoPath *path = pp->getPath();
    if (path == nullptr || pp->getDetail(this) != nullptr) continue;
    const int len = path->getFullLength();
    int kitPos = -1;
    for (int i = 0; i < len; i++)
      if (path->getNode(i) == this) {
        kitPos = i;
        break;
      }
    if (kitPos < 0) continue;
    // Down the path to the first leaf part (the last part found when a
    // node that is no part comes first).
    int part = 0, partPos = kitPos;
    for (int pos = kitPos + 1; pos < len; pos++) {
      int found = -1;
      for (int i = 1; i < cat->getNumEntries(); i++) {
        SoSFNode *f = partField(i);
        if (f != nullptr && f->getValue() == path->getNode(pos)) {
          found = i;
          break;
        }
      }
      if (found < 0) break;
      part = found;
      partPos = pos;
      if (cat->isLeaf(found)) break;
    }
    SoNodeKitDetail *detail = new SoNodeKitDetail;
    detail->setNodeKit(this);
    detail->setPart(path->getNode(partPos));
    // Below a list part come its container and then the item, so the item's index within the
    // container is found at partPos + 2. Index 3 gives a name such as "list[3]"; the node stored
    // in the detail remains the list part.
    if (cat->isList(part) && partPos + 2 < len) {
      char buf[32];
      snprintf(buf, sizeof buf, "[%d]", path->getIndex(partPos + 2));
      SbString name(cat->getName(part).getString());
      name += buf;
      detail->setPartName(name.getString());
    } else {
      detail->setPartName(cat->getName(part));
    }
    pp->setDetail(detail, this);
  }
}

// Reading.

void SoBaseKit::clearParts() {
  // Removal goes from the end, so the indices still to be visited do not shift.
  for (int i = children->getLength() - 1; i >= 0; i--) children->remove(i);
  const SoNodekitCatalog *cat = getNodekitCatalog();
  for (int i = 1; cat != nullptr && i < cat->getNumEntries(); i++) {
    SoSFNode *f = partField(i);
    if (f == nullptr) continue;
    f->setValue(nullptr);
    // Setting a value clears the default flag, so the flag has to be restored after it.
    f->setDefault(TRUE);
  }
}

// The parts of a kit rebuilt from node values: each value is put in by
// part number (a non-leaf one emptied first, its sub-parts coming from
// their own values) and its field takes the value's default flag.
void SoBaseKit::rebuildParts(SoSFNode *values) {
  const SoNodekitCatalog *cat = getNodekitCatalog();
  for (int i = 1; i < cat->getNumEntries(); i++) {
    SoNode *node = values[i].getValue();
    // A null value that is not default is applied as well: it states that the part was
    // deliberately left empty.
    if (node != nullptr || !values[i].isDefault()) {
      if (node != nullptr) {
        // Held while its children are removed and it is put in place, so it cannot be deleted
        // halfway.
        node->ref();
        if (!cat->isLeaf(i) && node->isOfType(SoGroup::getClassTypeId()))
          static_cast<SoGroup *>(node)->removeAllChildren();
      }
      nodekitPartsList->setPartFromThisCatalog(i, node, TRUE);
      if (node != nullptr) node->unref();
    }
    SoSFNode *f = partField(i);
    if (f != nullptr) f->setDefault(values[i].isDefault());
  }
}

SbBool SoBaseKit::readInstance(SoInput *in, unsigned short) {
  SbBool wasEnabled = enableNotify(FALSE);
  SbBool oldConnections = setUpConnections(FALSE, FALSE);
  const SoNodekitCatalog *cat = getNodekitCatalog();
  const int n = (cat != nullptr && nodekitPartsList != nullptr) ? cat->getNumEntries() : 1;
  // The temporary fields hold references to the parts the kit has now, which keeps those nodes
  // alive when clearParts empties the kit.
  SoSFNode *temps = new SoSFNode[n];
  for (int i = 1; i < n; i++) {
    SoSFNode *f = partField(i);
    temps[i].setValue(f != nullptr ? f->getValue() : nullptr);
    temps[i].setDefault(f == nullptr || f->isDefault());
  }
  clearParts();
  std::vector<std::pair<SbName, SoSFNode *>> extra;
  SbBool ok = readMyFields(in, extra);
  if (ok && n > 1) {
    for (int i = 1; i < n; i++) {
      SoSFNode *f = partField(i);
      // clearParts made each part field default, so one that is still default was not given in the
      // file and the earlier part stays in temps.
      if (f == nullptr || f->isDefault()) continue;
      temps[i].setValue(f->getValue());
      temps[i].setDefault(FALSE);
    }
    clearParts();
    rebuildParts(temps);
    // Compound names reach into other parts, so they are applied only after those parts are back
    // in place.
    for (auto &e : extra) setAnyPart(e.first, e.second->getValue(), TRUE);
  }
  for (auto &e : extra) delete e.second;
  delete[] temps;
  setUpConnections(oldConnections, FALSE);
  enableNotify(wasEnabled);
  return ok;
}

SbBool SoBaseKit::readMyFields(SoInput *in, std::vector<std::pair<SbName, SoSFNode *>> &extra) {
  const SoFieldData *fd = getFieldData();
  if (fd == nullptr) return TRUE;
  if (in->isBinary()) return fd->read(in, this, TRUE);
  for (;;) {
    char c;
    if (!in->read(c)) return FALSE;
    // The character is put back so that the field reader sees the whole name and the caller finds
    // the closing brace.
    in->putBack(c);
    if (c == '}') return TRUE;
    SbName name;
    // Part names may be compound ("a.b", "list[3]").
    if (!in->read(name, FALSE) || !name) return TRUE;
    SbBool found = FALSE;
    if (!fd->read(in, this, name, found)) return FALSE;
    if (found) continue;
    SoSFNode *f = new SoSFNode;
    // Stored before its value is read, so that readInstance deletes the field even when the read
    // fails.
    extra.emplace_back(name, f);
    if (!f->read(in, name)) return FALSE;
  }
}

// Writing.

void SoBaseKit::addWriteReference(SoOutput *out, SbBool isFromField) {
  SoBase::addWriteReference(out, isFromField);
  // Fields are counted only for a reference that is not from a field, and no longer once the kit
  // is marked as multiply referenced, because its contents are written once.
  if (!isFromField && !(writeState & WRITE_MULTI_REF_BIT)) countMyFields(out);
}

void SoBaseKit::createFieldDataForWriting() {
  delete fieldDataForWriting;
  fieldDataForWriting = new SoFieldData;
  const SoFieldData *fd = getFieldData();
  const SoNodekitCatalog *cat = getNodekitCatalog();
  if (fd == nullptr) return;
  // Other fields, then leaf parts, then non-leaf parts.
  for (int group = 0; group < 3; group++) {
    for (int i = 0; i < fd->getNumFields(); i++) {
      const SbName &name = fd->getFieldName(i);
      int part = (cat != nullptr) ? cat->getPartNumber(name) : -1;
      // Entry 0 and names outside the catalog give a part number of 0 or less and go into the
      // first group, with the ordinary fields.
      int g = (part <= 0) ? 0 : (cat->isLeaf(part) ? 1 : 2);
      if (g == group) fieldDataForWriting->addField(this, name.getString(), fd->getField(this, i));
    }
  }
}

namespace {
SbBool isExactly(const SoNode *n, const char *typeName) { return n->getTypeId() == SoType::fromName(typeName); }

SbBool isEmptyGroupOrSeparator(const SoNode *n) {
  return (isExactly(n, "Group") || isExactly(n, "Separator")) && static_cast<const SoGroup *>(n)->getNumChildren() == 0;
}
}  // namespace

void SoBaseKit::setDefaultOnNonWritingFields() {
  const SoNodekitCatalog *cat = getNodekitCatalog();
  if (cat == nullptr) return;
  for (int i = 1; i < cat->getNumEntries(); i++) {
    SoSFNode *f = partField(i);
    if (f == nullptr || f->isDefault()) continue;
    SoNode *n = f->getValue();
    if (n == nullptr) {
      // Null needs no writing where the catalog starts with null anyway. Where a default node
      // would exist, the field stays non-default so that its absence is recorded.
      if (cat->isNullByDefault(i)) f->setDefault(TRUE);
      continue;
    }
    if (cat->isLeaf(i)) {
      if (isEmptyGroupOrSeparator(n)) {
        f->setDefault(TRUE);
      } else if (n->getTypeId() == SoNodeKitListPart::getClassTypeId()) {
        SoNodeKitListPart *list = static_cast<SoNodeKitListPart *>(n);
        // An empty list is left out only if its container is a plain Group or Separator; another
        // container type is information the file must keep.
        SoNode *container = list->containerNode.getValue();
        if (list->getNumChildren() == 0 && container != nullptr &&
            (isExactly(container, "Group") || isExactly(container, "Separator")))
          f->setDefault(TRUE);
      }
    } else if (n->isOfType(SoGroup::getClassTypeId()) && !isNodeFieldValuesImportant(n)) {
      f->setDefault(TRUE);
    }
  }
}

// Compares the node with a fresh instance of its type. A field that is not default but equals the
// fresh value does not count as important.
SbBool SoBaseKit::isNodeFieldValuesImportant(SoNode *node) const {
  const SoFieldData *fd = node->getFieldData();
  if (fd == nullptr || !node->getTypeId().canCreateInstance()) return FALSE;
  SoNode *plain = static_cast<SoNode *>(node->getTypeId().createInstance());
  plain->ref();
  SbBool important = FALSE;
  for (int i = 0; i < fd->getNumFields() && !important; i++) {
    SoField *mine = fd->getField(node, i);
    if (mine->isDefault()) continue;
    SoField *theirs = plain->getField(fd->getFieldName(i));
    if (theirs == nullptr || !mine->isSame(*theirs)) important = TRUE;
  }
  plain->unref();
  return important;
}

// rebuildParts empties a non-leaf part and fills it from the sub-parts' own fields, so these must
// be written whenever their parent is. With parents first in the catalog, one upward pass carries
// the change down through several levels.
void SoBaseKit::undoSetDefaultOnFieldsThatMustWrite() {
  const SoNodekitCatalog *cat = getNodekitCatalog();
  if (cat == nullptr) return;
  for (int i = 1; i < cat->getNumEntries(); i++) {
    SoSFNode *f = partField(i);
    if (f == nullptr || !f->isDefault() || f->getValue() == nullptr) continue;
    int p = cat->getParentPartNumber(i);
    SoSFNode *pf = partField(p);
    if (p > 0 && pf != nullptr && !pf->isDefault()) f->setDefault(FALSE);
  }
}

void SoBaseKit::countMyFields(SoOutput *out) {
  // An existing list means that this kit was already counted, so its fields are not counted twice.
  // The steps below need this order: build the list, drop what need not be written, then bring
  // back sub-parts of written parents.
  if (out->getStage() != SoOutput::COUNT_REFS || fieldDataForWriting != nullptr) return;
  createFieldDataForWriting();
  setDefaultOnNonWritingFields();
  undoSetDefaultOnFieldsThatMustWrite();
  const SoNodekitCatalog *cat = getNodekitCatalog();
  for (int i = 0; i < fieldDataForWriting->getNumFields(); i++) {
    SoField *f = fieldDataForWriting->getField(this, i);
    const SbName &name = fieldDataForWriting->getFieldName(i);
    SbBool isPart = cat != nullptr && cat->getPartNumber(name) > 0;
    if (isPart && f->isDefault()) {
      // The field's own connections; its node is counted as from a field.
      f->SoField::countWriteRefs(out);
      SoNode *n = static_cast<SoSFNode *>(f)->getValue();
      if (n != nullptr) {
        // The part will not be written on its own account, but its node may be shared with
        // something that is. It is counted as a reference from a field, and a nested kit counts
        // its fields too.
        n->addWriteReference(out, TRUE);
        if (SoBaseKit *kit = kitOf(n)) kit->countMyFields(out);
      }
    } else if (isPart || !f->isDefault() || f->isIgnored()) {
      f->write(out, name);
    }
  }
}

// Decides whether a kit that was not due for writing must be written after all, because something
// inside it is. Nested kits are asked in turn, and a part found this way loses its default flag so
// that it appears in the file.
SbBool SoBaseKit::forceChildDrivenWriteRefs(SoOutput *out) {
  if (shouldWrite()) return TRUE;
  if (fieldDataForWriting == nullptr) return FALSE;
  const SoNodekitCatalog *cat = getNodekitCatalog();
  SbBool mustWrite = FALSE;
  for (int i = 0; i < fieldDataForWriting->getNumFields() && !mustWrite; i++) {
    SoField *f = fieldDataForWriting->getField(this, i);
    SbBool isPart = cat != nullptr && cat->getPartNumber(fieldDataForWriting->getFieldName(i)) > 0;
    if (!f->isDefault()) {
      mustWrite = TRUE;
    } else if (!isPart) {
      mustWrite = f->isIgnored();
    } else {
      SoNode *n = static_cast<SoSFNode *>(f)->getValue();
      if (n == nullptr) continue;
      SoBaseKit *kit = kitOf(n);
      if (n->shouldWrite() || (kit != nullptr && kit->forceChildDrivenWriteRefs(out))) {
        f->setDefault(FALSE);
        mustWrite = TRUE;
      }
    }
  }
  if (mustWrite) {
    SoBase::addWriteReference(out, FALSE);
    return TRUE;
  }
  // Nothing inside needs writing, so the list is dropped and a later write starts with a new
  // count.
  delete fieldDataForWriting;
  fieldDataForWriting = nullptr;
  return FALSE;
}

void SoBaseKit::write(SoWriteAction *action) {
  SoOutput *out = action->getOutput();
  if (out->getStage() == SoOutput::COUNT_REFS) {
    addWriteReference(out, FALSE);
    return;
  }
  // TRUE means the header completed the output, as for a repeated reference to a node already
  // written, so no fields follow.
  if (writeHeader(out, nullptr)) return;
  if (fieldDataForWriting == nullptr) {
    writeFooter(out);
    return;
  }
  const SoNodekitCatalog *cat = getNodekitCatalog();
  // Only after the counting pass over the whole graph is it known which shared nodes are written,
  // so default parts are looked at once more. One whose node must be written becomes non-default.
  for (int i = 0; i < fieldDataForWriting->getNumFields(); i++) {
    SoField *f = fieldDataForWriting->getField(this, i);
    if (cat == nullptr || cat->getPartNumber(fieldDataForWriting->getFieldName(i)) <= 0 || !f->isDefault()) continue;
    SoNode *n = static_cast<SoSFNode *>(f)->getValue();
    if (n == nullptr) continue;
    SoBaseKit *kit = kitOf(n);
    if (n->shouldWrite() || (kit != nullptr && kit->forceChildDrivenWriteRefs(out))) f->setDefault(FALSE);
  }
  fieldDataForWriting->write(out, this);
  // countMyFields does nothing while a list exists, so it is deleted to let the next write count
  // again.
  delete fieldDataForWriting;
  fieldDataForWriting = nullptr;
  writeFooter(out);
}

// Copying.

SoNode *SoBaseKit::copy(SbBool copyConnections) const {
  SoBaseKit *kit = static_cast<SoBaseKit *>(getTypeId().createInstance());
  // The reference protects the new kit during the work; unrefNoDelete at the end gives it back to
  // the caller with its original count.
  kit->ref();
  SbBool oldConnections = kit->setUpConnections(FALSE, FALSE);
  const SoFieldData *fd = getFieldData();
  if (fd != nullptr) fd->overlay(kit, this, copyConnections);
  SbName myName = getName();
  if (myName.getLength() > 0) kit->setName(myName);

  const SoNodekitCatalog *cat = getNodekitCatalog();
  const int n = (cat != nullptr && kit->nodekitPartsList != nullptr) ? cat->getNumEntries() : 1;
  SoSFNode *temps = new SoSFNode[n];
  for (int i = 1; i < n; i++) {
    SoSFNode *theirs = kit->partField(i);
    SoNode *mine = nodekitPartsList->fieldNode(i);
    SoNode *value = nullptr;
    if (theirs != nullptr && theirs->getValue() != nullptr && mine != nullptr) {
      // A part directly under the kit is copied with all that is below it. For a deeper part
      // temps[p] is already filled, because its parent has a lower number.
      int p = cat->getParentPartNumber(i);
      if (p == 0) {
        value = mine->copy(FALSE);
      } else {
        // The parent was copied with its whole subtree: the copy of this
        // part stands at the same index there.
        SoNode *myParent = nodekitPartsList->fieldNode(p);
        SoNode *copiedParent = temps[p].getValue();
        if (myParent != nullptr && copiedParent != nullptr && myParent->isOfType(SoGroup::getClassTypeId()) &&
            copiedParent->isOfType(SoGroup::getClassTypeId())) {
          // If the part is child 2 of the original parent, child 2 of the copied parent is its
          // copy. Copying it again would make a second, unrelated node.
          int where = static_cast<SoGroup *>(myParent)->findChild(mine);
          value = static_cast<SoGroup *>(copiedParent)->getChild(where);
        }
      }
    }
    temps[i].setValue(value);
    temps[i].setDefault(theirs == nullptr || theirs->isDefault());
  }
  // The overlay filled the fields with values taken from this kit, so they are cleared before the
  // copies go in. When rebuildParts empties the copied parents, temps still holds the sub-parts.
  kit->clearParts();
  if (n > 1) kit->rebuildParts(temps);
  delete[] temps;
  kit->setUpConnections(oldConnections, FALSE);
  kit->unrefNoDelete();
  return kit;
}

// Diagnostic printouts.

void SoBaseKit::printDiagram() {
  printf("CLASS So%s\n", getTypeId().getName().getString());
  printSubDiagram("this", 0);
}

void SoBaseKit::printSubDiagram(const SbName &rootName, int level) {
  const SoNodekitCatalog *cat = getNodekitCatalog();
  if (cat == nullptr) return;
  int part = cat->getPartNumber(rootName);
  if (part < 0) return;
  SbBool isNew = getTypeId() == SoBaseKit::getClassTypeId();
  // An arrow marks parts that this class added or whose type or default type it changed. The
  // parent's catalog is reached through a temporary instance; if the parent class cannot be
  // instantiated, every part is marked.
  if (!isNew) {
    SoType parentType = getTypeId().getParent();
    SoBaseKit *parentKit =
        parentType.canCreateInstance() ? static_cast<SoBaseKit *>(parentType.createInstance()) : nullptr;
    const SoNodekitCatalog *parentCat = nullptr;
    if (parentKit != nullptr) {
      parentKit->ref();
      parentCat = parentKit->getNodekitCatalog();
    }
    int pp = parentCat != nullptr ? parentCat->getPartNumber(rootName) : -1;
    // Entry 0 is left out of the type comparison, since "this" has a different type in every
    // class.
    isNew = pp < 0 || (part != 0 && (parentCat->getType(pp) != cat->getType(part) ||
                                     parentCat->getDefaultType(pp) != cat->getDefaultType(part)));
    if (parentKit != nullptr) parentKit->unref();
  }
  printf("%s", isNew ? "-->" : "   ");
  for (int i = 0; i < level; i++) printf("   ");
  printf("\"%s\"\n", rootName.getString());
  // The children, rightmost found first.
  std::vector<SbName> kids;
  // Siblings are linked by the name of their right neighbour, and the rightmost has an empty one.
  // For A, B, C the search finds C, then B, then A, and inserting at the front restores the order
  // from left to right.
  SbName right("");
  for (;;) {
    int found = -1;
    for (int i = 1; i < cat->getNumEntries(); i++) {
      if (cat->getParentPartNumber(i) == part && cat->getRightSiblingName(i) == right) {
        found = i;
        break;
      }
    }
    if (found < 0) break;
    kids.insert(kids.begin(), cat->getName(found));
    right = cat->getName(found);
  }
  for (const SbName &k : kids) printSubDiagram(k, level + 1);
}

void SoBaseKit::printTable() {
  const SoNodekitCatalog *cat = getNodekitCatalog();
  printf("CLASS So%s\n", getTypeId().getName().getString());
  if (cat == nullptr) return;
  for (int i = 0; i < cat->getNumEntries(); i++) {
    // Private parts carry the mark PVT; list parts also show the types their items may have.
    printf("%s", cat->isPublic(i) ? "    " : "PVT ");
    printf("  \"%s\",  So%s", cat->getName(i).getString(), cat->getType(i).getName().getString());
    if (cat->isList(i)) {
      printf(" [");
      const SoTypeList &items = cat->getListItemTypes(i);
      for (int t = 0; t < items.getLength(); t++) {
        if (t > 0) printf(",");
        printf(" So%s", items[t].getName().getString());
      }
      printf(" ] ");
    } else {
      printf("  --- ");
    }
    if (cat->getDefaultType(i) != cat->getType(i))
      printf(", (default type = So%s)", cat->getDefaultType(i).getName().getString());
    printf("\n");
  }
}
