/*
 * Turns kits written in the old format into kits of the new classes. Each old kit class has a
 * catalog, which lists its parts by name, type, parent and right sibling, and each instance has a
 * parts table pointing at the nodes that fill them. SoV1CustomNode::upgrade reads the children,
 * interpretCustomData enters those its text names in the table, and setUpNewNode offers each part
 * by name to the new kit. Parts that do not fit go to dealWithUpgradedPart. A catalog is shared by
 * its class and built by the first instance, parent class first.
 */
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "SoText2.h"
#include "SoText3.h"
#include "SoVertexShape.h"
#include "SoFaceSet.h"
#include "SoIndexedFaceSet.h"
#include "SoIndexedLineSet.h"
#include "SoLineSet.h"
#include "SoPointSet.h"
#include "SoQuadMesh.h"
#include "SoTriangleStripSet.h"
#include "SoShapeHints.h"
#include "SoCoordinate3.h"
#include "SoCoordinate4.h"
#include "SoNormal.h"
#include "SoTextureCoordinate2.h"
#include "SoNurbsCurve.h"
#include "SoIndexedNurbsCurve.h"
#include "SoNurbsSurface.h"
#include "SoIndexedNurbsSurface.h"
#include "SoProfileCoordinate2.h"
#include "SoProfileCoordinate3.h"
#include "SoProfile.h"
#include "SoLight.h"
#include "SoDirectionalLight.h"
#include "SoPointLight.h"
#include "SoSpotLight.h"
#include "SoCamera.h"
#include "SoPerspectiveCamera.h"
#include "SoOrthographicCamera.h"
#include "SoLightKit.h"
#include "SoCameraKit.h"
#include "SoV1Text2Kit.h"
#include "SoV1Text3Kit.h"
#include "SoV1VertexShapeKit.h"
#include "SoV1FaceSetKit.h"
#include "SoV1LineSetKit.h"
#include "SoV1PointSetKit.h"
#include "SoV1IndexedFaceSetKit.h"
#include "SoV1IndexedLineSetKit.h"
#include "SoV1IndexedTriangleMeshKit.h"
#include "SoV1QuadMeshKit.h"
#include "SoV1TriangleStripSetKit.h"
#include "SoV1NurbsCurveKit.h"
#include "SoV1IndexedNurbsCurveKit.h"
#include "SoV1NurbsSurfaceKit.h"
#include "SoV1IndexedNurbsSurfaceKit.h"
#include "SoV1LightKit.h"
#include "SoV1CameraKit.h"
#include "SoV1DirectionalLightKit.h"
#include "SoV1PointLightKit.h"
#include "SoV1SpotLightKit.h"
#include "SoV1OrthographicCameraKit.h"
#include "SoV1PerspectiveCameraKit.h"
#include "SoAppearanceKit.h"
#include "SoBaseList.h"
#include "SoComplexity.h"
#include "SoDrawStyle.h"
#include "SoEnvironment.h"
#include "SoFont.h"
#include "SoLightModel.h"
#include "SoMaterial.h"
#include "SoTexture2.h"
#include "SoV1AppearanceKit.h"
#include "SoInteractionKit.h"
#include "SoSceneKit.h"
#include "SoV1SceneKit.h"
#include "SoBaseKit.h"
#include "SoCallback.h"
#include "SoCone.h"
#include "SoCube.h"
#include "SoCylinder.h"
#include "SoEventCallback.h"
#include "SoLabel.h"
#include "SoMaterialBinding.h"
#include "SoNodeKitListPart.h"
#include "SoNodekitCatalog.h"
#include "SoNormalBinding.h"
#include "SoPickStyle.h"
#include "SoSeparator.h"
#include "SoSeparatorKit.h"
#include "SoShape.h"
#include "SoShapeKit.h"
#include "SoSphere.h"
#include "SoSwitch.h"
#include "SoTexture2Transform.h"
#include "SoTextureCoordinateBinding.h"
#include "SoTextureCoordinateFunction.h"
#include "SoTransform.h"
#include "SoV1ConeKit.h"
#include "SoV1CubeKit.h"
#include "SoV1CylinderKit.h"
#include "SoV1GroupKit.h"
#include "SoV1NodekitCatalog.h"
#include "SoV1NodekitParts.h"
#include "SoV1ShapeKit.h"
#include "SoV1SphereKit.h"
#include "SoV1WrapperKit.h"
#include "SoWrapperKit.h"
#include "SoDebugError.h"

// ---------------------------------------------------------------------------
// Catalog

namespace {
// One static name lets getName and getParentName return a reference even when the part number is
// not valid.
const SbName &emptyName() {
  static const SbName n("");
  return n;
}
bool goodName(const SbName &n) { return n.getString() != nullptr && n.getLength() > 0; }
}  // namespace

// The catalog owns its entries. addEntry and clone allocate each one anew, so no two catalogs
// share an entry.
SoV1NodekitCatalog::~SoV1NodekitCatalog() {
  for (SoV1NodekitCatalogEntry *e : entries) delete e;
}

// Linear search; the index found is the part number, and -1 means there is no such part. New
// entries are appended, so numbers already handed out keep their meaning.
int SoV1NodekitCatalog::getPartNumber(const SbName &name) const {
  for (int i = 0; i < getNumEntries(); i++)
    if (entries[i]->name == name) return i;
  return -1;
}

// A part number that is not valid gives an empty name or the bad type, so the result of a failed
// getPartNumber can be passed straight on.
const SbName &SoV1NodekitCatalog::getName(int part) const { return valid(part) ? entries[part]->name : emptyName(); }
SoType SoV1NodekitCatalog::getType(int part) const { return valid(part) ? entries[part]->type : SoType::badType(); }
SoType SoV1NodekitCatalog::getDefaultType(int part) const {
  return valid(part) ? entries[part]->defaultType : SoType::badType();
}
const SbName &SoV1NodekitCatalog::getParentName(int part) const {
  return valid(part) ? entries[part]->parentName : emptyName();
}
const std::vector<SoType> &SoV1NodekitCatalog::getListItemTypes(int part) const {
  static const std::vector<SoType> none;
  return valid(part) ? entries[part]->listItemTypes : none;
}

// Checks everything before it changes anything, so a refused entry leaves the catalog as it was.
// Siblings form a chain through rightSiblingName, and the new entry is linked in just before the
// named sibling, or at the end for an empty name. With the chain transform, childList, adding
// shape before childList makes childList the right sibling of shape, and shape that of transform.
int SoV1NodekitCatalog::addEntry(const SbName &name, SoType type, SoType defaultType, const SbName &parentName,
                                 const SbName &rightSiblingName, int isList, SoType listItemType, int isPublic) {
  if (!goodName(name) || getPartNumber(name) != -1) return FALSE;
  // makePart creates the default type with createInstance, so an abstract class such as SoShape
  // can be the type of a part but not its default.
  if (!defaultType.canCreateInstance() || !defaultType.isDerivedFrom(type)) return FALSE;
  SoV1NodekitCatalogEntry *parent = nullptr;
  // "this" is the root and has no parent. The parent of any other entry must already be in the
  // catalog, so a parent's number is lower than its children's; interpretCustomData and
  // setUpNewNode count on that order.
  if (!(name == "this")) {
    if (!goodName(parentName)) return FALSE;
    const int p = getPartNumber(parentName);
    if (p == -1) return FALSE;
    parent = entries[p];
    // A parent has to be a group, and neither an old kit other than "this" nor a list, whose
    // children are items and not parts.
    if (!parent->type.isDerivedFrom(SoGroup::getClassTypeId())) return FALSE;
    if (!(parentName == "this") && parent->type.isDerivedFrom(SoV1BaseKit::getClassTypeId())) return FALSE;
    if (parent->listPart) return FALSE;
  }
  SoV1NodekitCatalogEntry *left = nullptr;
  bool rightFound = false;
  // left becomes the sibling that now points at the same right neighbour. For an empty
  // rightSiblingName that is the last sibling so far; for a first child it stays null.
  for (SoV1NodekitCatalogEntry *e : entries) {
    if (!(e->parentName == parentName)) continue;
    if (e->rightSiblingName == rightSiblingName)
      left = e;
    else if (e->name == rightSiblingName)
      rightFound = true;
  }
  if (!rightFound && rightSiblingName.getLength() > 0) return FALSE;
  if (isList) {
    // The container of a list has to be exactly one of these three classes. A subclass does not
    // match, since the types are compared for equality.
    const SoType groups[] = {SoGroup::getClassTypeId(), SoSeparator::getClassTypeId(), SoSwitch::getClassTypeId()};
    bool t = false, d = false;
    for (const SoType &g : groups) {
      t = t || type == g;
      d = d || defaultType == g;
    }
    if (!t || !d) return FALSE;
  }
  auto *e = new SoV1NodekitCatalogEntry;
  e->name = name;
  e->type = type;
  e->defaultType = defaultType;
  e->parentName = parentName;
  e->rightSiblingName = rightSiblingName;
  e->listPart = isList;
  e->listItemTypes.push_back(listItemType);
  e->publicPart = isPublic;
  entries.push_back(e);
  // A part stops being a leaf once something is put below it. The leaf tests in the parts table
  // and in setUpNewNode depend on this.
  if (parent != nullptr) parent->leafPart = FALSE;
  if (left != nullptr) left->rightSiblingName = name;
  return TRUE;
}

// Entries refer to each other by name and not by pointer, so copying them one by one gives an
// independent catalog with the same part numbers. Only "this" changes, to the subclass's own type,
// which the parts table compares with the type of its kit.
SoV1NodekitCatalog *SoV1NodekitCatalog::clone(SoType thisType) const {
  auto *c = new SoV1NodekitCatalog;
  for (const SoV1NodekitCatalogEntry *e : entries) {
    auto *n = new SoV1NodekitCatalogEntry(*e);
    if (n->name == "this") n->type = n->defaultType = thisType;
    c->entries.push_back(n);
  }
  return c;
}

// An unknown name is ignored. The types add up: an item fits the list when it is of at least one
// of them.
void SoV1NodekitCatalog::addListItemType(const SbName &name, SoType type) {
  const int p = getPartNumber(name);
  if (p != -1) entries[p]->listItemTypes.push_back(type);
}

// Types can only get narrower, since a new type must derive from the present one; other requests
// are ignored without a message. The shape part goes from SoShape to SoVertexShape in the vertex
// shape kit and from there to SoFaceSet in the face set kit, but SoCone could not follow
// SoVertexShape.
void SoV1NodekitCatalog::narrowTypes(const SbName &name, SoType newType, SoType newDefaultType) {
  const int p = getPartNumber(name);
  if (p == -1 || !newDefaultType.canCreateInstance() || !newDefaultType.isDerivedFrom(newType)) return;
  if (!newType.isDerivedFrom(entries[p]->type)) return;
  entries[p]->type = newType;
  entries[p]->defaultType = newDefaultType;
}

// ---------------------------------------------------------------------------
// Parts table

SoV1NodekitParts::SoV1NodekitParts(SoV1BaseKit *kit, const SoV1NodekitParts *prev)
    : catalog(kit->getNodekitCatalog()),
      numEntries(catalog != nullptr ? catalog->getNumEntries() : 0),
      nodeList(static_cast<size_t>(numEntries), nullptr) {
  // The kit itself fills "this" when the catalog was made for the kit's own type.
  // verifyPartExistence and makePart climb from parent to parent until they reach this entry.
  const int self = catalog != nullptr ? catalog->getPartNumber("this") : -1;
  if (self != -1 && catalog->getType(self) == kit->getTypeId()) nodeList[self] = kit;
  if (prev == nullptr) return;
  // Parts are carried over from the previous table by name, as that table belongs to another
  // catalog. The pointers hold no reference: the nodes are kept alive by their parents in the
  // scene graph.
  for (int i = 0; i < prev->numEntries; i++) {
    SoNode *n = prev->nodeList[i];
    if (n == nullptr || n == kit) continue;
    const int p = catalog->getPartNumber(prev->catalog->getName(i));
    if (p != -1) nodeList[p] = n;
  }
}

// A pointer in the table is not enough, as the scene graph may have changed since. The node must
// still be a child of its parent's node, and so on up to "this". If topSeparator has lost its
// childList node, the answer for childList is FALSE even though the table still points at it.
int SoV1NodekitParts::verifyPartExistence(int part) const {
  if (part < 0 || part >= numEntries || nodeList[part] == nullptr) return FALSE;
  if (catalog->getName(part) == "this") return TRUE;
  const int parent = catalog->getParentPartNumber(part);
  if (parent == -1 || nodeList[parent] == nullptr) return FALSE;
  SoNode *p = nodeList[parent];
  if (!p->isOfType(SoGroup::getClassTypeId()) || static_cast<SoGroup *>(p)->findChild(nodeList[part]) == -1)
    return FALSE;
  return verifyPartExistence(parent);
}

// Walks along the right siblings to the first one really present and inserts before it; with none,
// the part goes last. Placing appearance in a group kit that has only childList passes over
// transform and texture2Transform and inserts before childList. The parent must already be in the
// table.
void SoV1NodekitParts::placeUnderParent(int part) {
  auto *parent = static_cast<SoGroup *>(nodeList[catalog->getParentPartNumber(part)]);
  for (int s = catalog->getRightSiblingPartNumber(part); s != -1; s = catalog->getRightSiblingPartNumber(s)) {
    if (verifyPartExistence(s)) {
      parent->insertChild(nodeList[part], parent->findChild(nodeList[s]));
      return;
    }
  }
  parent->addChild(nodeList[part]);
}

// A missing part needs its parent, so the method calls itself upwards: making pickStyle in an
// empty group kit also makes topSeparator. The climb ends at the first part that exists, at the
// latest at "this".
int SoV1NodekitParts::makePart(int part) {
  if (part < 0 || part >= numEntries) return FALSE;
  if (verifyPartExistence(part)) return TRUE;
  const int parent = catalog->getParentPartNumber(part);
  if (parent == -1) return FALSE;  // "this" is the kit itself
  auto *node = static_cast<SoNode *>(catalog->getDefaultType(part).createInstance());
  if (node == nullptr) return FALSE;
  nodeList[part] = node;
  // The temporary reference keeps the node alive until its parent holds it, and lets the failure
  // path below free it through unref.
  node->ref();
  if (!makePart(parent)) {
    nodeList[part] = nullptr;
    node->unref();
    return FALSE;
  }
  placeUnderParent(part);
  // The parent holds the node now, so this reference is given up without deleting anything.
  node->unrefNoDelete();
  return TRUE;
}

// A null node empties the part. "this" has no parent and is refused, and a node that is not of the
// catalog's type is refused before anything is changed.
int SoV1NodekitParts::replacePart(int part, SoNode *node) {
  if (part < 0 || part >= numEntries || catalog->getParentPartNumber(part) == -1) return FALSE;
  if (node != nullptr && !node->isOfType(catalog->getType(part))) return FALSE;
  // The old node has to leave the scene graph while the table still points at it; afterwards
  // nothing here would tell which child to remove.
  if (verifyPartExistence(part)) {
    auto *parent = static_cast<SoGroup *>(nodeList[catalog->getParentPartNumber(part)]);
    parent->removeChild(parent->findChild(nodeList[part]));
  }
  nodeList[part] = node;
  if (node == nullptr) return TRUE;
  // Emptying a part has already returned above, so no parent is created just to hold nothing.
  if (!makePart(catalog->getParentPartNumber(part))) return FALSE;
  placeUnderParent(part);
  return TRUE;
}

// leafCheck hides parts that have other parts below them, and publicCheck hides those marked
// private, such as topSeparator. With makeIfNeeded a missing part is created along with its
// missing parents; without it the result is null.
SoNode *SoV1NodekitParts::getPartFromThisCatalog(int part, SbBool makeIfNeeded, SbBool leafCheck, SbBool publicCheck) {
  if (part == -1) return nullptr;
  if (leafCheck && !catalog->isLeaf(part)) return nullptr;
  if (publicCheck && !catalog->isPublic(part)) return nullptr;
  if (makeIfNeeded ? !makePart(part) : !verifyPartExistence(part)) return nullptr;
  return nodeList[part];
}

// Without anyPart, only a public leaf that is not a list can be set. Passing TRUE lifts these
// limits but not the type check in replacePart.
int SoV1NodekitParts::setPartFromThisCatalog(int part, SoNode *node, SbBool anyPart) {
  if (part == -1) return FALSE;
  if (!anyPart && (!catalog->isLeaf(part) || !catalog->isPublic(part) || catalog->isList(part))) return FALSE;
  return replacePart(part, node);
}

namespace {
// A dot or a bracket marks a path into another kit or a list, as in "appearance.material" or
// "childList[0]". Such names are refused, and so is null text.
bool compoundName(const SbName &name) {
  return name.getString() == nullptr || std::strpbrk(name.getString(), ".[") != nullptr;
}
}  // namespace

// No old catalog holds an old kit as a part, so names are looked up in
// this catalog only.
SoNode *SoV1NodekitParts::getAnyPart(const SbName &name, SbBool makeIfNeeded, SbBool leafCheck, SbBool publicCheck) {
  if (compoundName(name)) return nullptr;
  return getPartFromThisCatalog(catalog->getPartNumber(name), makeIfNeeded, leafCheck, publicCheck);
}

int SoV1NodekitParts::setAnyPart(const SbName &name, SoNode *node, SbBool anyPart) {
  if (compoundName(name)) return FALSE;
  return setPartFromThisCatalog(catalog->getPartNumber(name), node, anyPart);
}

// ---------------------------------------------------------------------------
// Base kit

#define SO_V1_KIT_SOURCE(className) \
  SO_NODE_SOURCE(className);        \
  SoV1NodekitCatalog *className::nodekitCatalog = nullptr

// The type is named "V1" plus the old name, for instance "V1GroupKit", while the upgrader is
// registered under the plain old name with version 1.0, the pair that customUpgrader asks for in
// SoV1CustomNode. The parent class has to be initialised first, since the new type derives from
// the parent's.
#define SO_V1_KIT_INIT_CLASS(className, parentClass, oldName) \
  void className::initClass() {                               \
    SO_NODE_INIT_CLASS(className, parentClass, "V1" oldName); \
    classTypeId.makeInternal();                               \
    registerUpgrader(classTypeId, oldName, 1.0f);             \
  }

SO_V1_KIT_SOURCE(SoV1BaseKit);
SO_V1_KIT_INIT_CLASS(SoV1BaseKit, SoV1CustomNode, "BaseKit")

SoV1BaseKit::SoV1BaseKit() {
  SO_NODE_CONSTRUCTOR(SoV1BaseKit);
  isBuiltIn = TRUE;
  // The catalog is static and built once, by the first instance. "this" has to be entered first:
  // the other entries need it as an ancestor, and the loops over parts start at 1 to leave it out.
  if (nodekitCatalog == nullptr) {
    nodekitCatalog = new SoV1NodekitCatalog;
    nodekitCatalog->addEntry("this", classTypeId, classTypeId, "", "", FALSE, SoType::badType(), FALSE);
    nodekitCatalog->addEntry("label", SoLabel::getClassTypeId(), SoLabel::getClassTypeId(), "this", "", FALSE,
                             SoType::badType(), TRUE);
  }
  createNodekitPartsList();
}

SoV1BaseKit::~SoV1BaseKit() { delete nodekitPartsList; }

// Runs once for each constructor in the class chain, from the base kit down. The new table copies
// what the previous one holds, so the old table may be deleted only after the new one has been
// built.
void SoV1BaseKit::createNodekitPartsList() {
  if (getNodekitCatalog() == nullptr) return;
  auto *table = new SoV1NodekitParts(this, nodekitPartsList);
  delete nodekitPartsList;
  nodekitPartsList = table;
}

SoNode *SoV1BaseKit::getAnyPart(const SbName &name, SoType type, SbBool makeIfNeeded, SbBool leafCheck,
                                SbBool publicCheck) {
  SoNode *n = nodekitPartsList->getAnyPart(name, makeIfNeeded, leafCheck, publicCheck);
  // A part of another type gives null, even when makeIfNeeded has just created it.
  return n != nullptr && n->isOfType(type) ? n : nullptr;
}

SoNode *SoV1BaseKit::getPart(const SbName &name, SoType type, SbBool makeIfNeeded) {
  return getAnyPart(name, type, makeIfNeeded, TRUE, TRUE);
}

int SoV1BaseKit::setAnyPart(const SbName &name, SoNode *node, SbBool anyPart) {
  // Holding the node across the call covers two cases. Setting the node that a part already has
  // takes it from its parent first, which could otherwise destroy it; and a fresh node that is
  // refused is freed by the unref.
  if (node != nullptr) node->ref();
  const int ok = nodekitPartsList->setAnyPart(name, node, anyPart);
  if (node != nullptr) node->unref();
  return ok;
}

SoNode *SoV1BaseKit::createNewNode() { return new SoBaseKit; }

namespace {
// The child number of a part-list pair: a non-negative decimal that fits
// an int, or -1.
int childNumber(const char *word) {
  // strtol sets errno only on failure, so a value left by an earlier call would pass for a range
  // error here.
  errno = 0;
  char *end = nullptr;
  const long v = std::strtol(word, &end, 10);
  // "12" gives 12, while an empty word, "12x" and "-1" give -1. The test against INT_MAX matters
  // where long is wider than int.
  if (end == word || *end != '\0' || errno == ERANGE || v < 0 || v > INT_MAX) return -1;
  return static_cast<int>(v);
}
}  // namespace

// Fills the worker's parts table from its custom data. The object this runs on is only the helper
// for class number index; the table, the class names and the text all belong to upgrader. Only an
// index whose class name is "BaseKit" is handled, so calls for the other class names of a kit do
// nothing here.
void SoV1BaseKit::interpretCustomData(SoV1CustomNode *upgrader, int index) const {
  auto *k = static_cast<SoV1BaseKit *>(upgrader);
  if (!k->isOfType(SoV1BaseKit::getClassTypeId())) return;
  if (index < 0 || index >= k->className.getNum() || !(k->className[index] == "BaseKit")) return;
  if (index >= k->customData.getNum()) return;
  SoV1NodekitParts *t = k->nodekitPartsList;
  const SoV1NodekitCatalog *cat = t->catalog;
  const SbString &text = k->customData[index];
  // Parts set by the constructors, such as a default shape, are cleared when the file brings its
  // own text; otherwise the test for a part already filled would skip the file's node. Counting
  // down clears children before their parents, and stopping at 1 spares "this".
  if (!k->customData.isDefault() && text.getLength() > 0)
    for (int i = t->numEntries - 1; i >= 1; i--)
      if (t->nodeList[i] != nullptr) t->setAnyPart(cat->getName(i), nullptr, TRUE);

  static const int prefix = 26;  // "partName/childNum pairs [ "
  // The prefix is skipped by its length and not compared, and text that is no longer than that
  // holds no pairs.
  if (text.getLength() <= prefix) return;
  // strtok writes into the text it splits, so it gets a copy and the field stays as it was.
  std::string copy(text.getString() + prefix);
  std::vector<std::string> words;
  for (char *w = std::strtok(copy.data(), " \n\t"); w != nullptr; w = std::strtok(nullptr, " \n\t"))
    words.emplace_back(w);
  // Words are taken in twos and a lone last word is left out. "label 0 topSeparator 1 ]" makes
  // label child 0 and topSeparator child 1 of the kit, and the bracket is dropped. A pair that
  // does not fit is skipped and the later ones still count.
  for (size_t w = 0; w + 1 < words.size(); w += 2) {
    const int childNum = childNumber(words[w + 1].c_str());
    if (childNum < 0) continue;
    const int part = cat->getPartNumber(words[w].c_str());
    if (part == -1) continue;
    const int parent = cat->getParentPartNumber(part);
    // A child number counts within the node of the parent part, so the parent has to be in the
    // table by now. "appearance 0" is skipped unless a pair for topSeparator came before it.
    if (parent == -1 || t->nodeList[parent] == nullptr) continue;
    SoNode *pn = t->nodeList[parent];
    if (!pn->isOfType(SoGroup::getClassTypeId())) continue;
    auto *pg = static_cast<SoGroup *>(pn);
    if (childNum >= pg->getNumChildren()) continue;
    SoNode *child = pg->getChild(childNum);
    if (child == nullptr || !child->isOfType(cat->getType(part)) || t->nodeList[part] != nullptr) continue;
    // A list is accepted only if it is a group and each item is of one of the types the catalog
    // allows. One misfit leaves the whole list out; an empty list passes.
    if (cat->isList(part)) {
      bool ok = child->isOfType(SoGroup::getClassTypeId());
      const std::vector<SoType> &items = cat->getListItemTypes(part);
      for (int c = 0; ok && c < static_cast<SoGroup *>(child)->getNumChildren(); c++) {
        bool fits = false;
        for (const SoType &it : items) fits = fits || static_cast<SoGroup *>(child)->getChild(c)->isOfType(it);
        ok = fits;
      }
      if (!ok) continue;
    }
    // The node already hangs under its parent, so it is only recorded. setAnyPart would add it
    // there a second time.
    t->nodeList[part] = child;
  }
}

// Goes through the parts in catalog order, from 1 on to leave out the kit itself. Each is first
// offered to the new kit under its old name and, if that fails, handed to dealWithUpgradedPart.
// Nothing happens when the new node is null or not a kit.
void SoV1BaseKit::setUpNewNode(SoNode *newNode) {
  if (newNode == nullptr || !newNode->isOfType(SoBaseKit::getClassTypeId())) return;
  auto *n = static_cast<SoBaseKit *>(newNode);
  SoV1NodekitParts *t = nodekitPartsList;
  // Emptying a group below releases its children, which may have no other owner. These references
  // keep the parts alive until the last one has had its turn.
  std::vector<SoNode *> held(t->nodeList.begin(), t->nodeList.end());
  for (int i = 1; i < t->numEntries; i++)
    if (held[i] != nullptr) held[i]->ref();
  for (int i = 1; i < t->numEntries; i++) {
    SoNode *node = held[i];
    // A group such as topSeparator is emptied because its children are parts with turns of their
    // own; left inside, they could end up in the new kit twice. Lists are leaves in the catalog
    // and keep their items. Parents have lower numbers, so a group is emptied before its children
    // are placed.
    if (node != nullptr && !t->catalog->isLeaf(i) && node->isOfType(SoGroup::getClassTypeId()))
      static_cast<SoGroup *>(node)->removeAllChildren();
    const SbName &name = t->catalog->getName(i);
    if (!tryToSetPartInNewNode(n, node, name)) dealWithUpgradedPart(n, node, name);
  }
  for (int i = 1; i < t->numEntries; i++)
    if (held[i] != nullptr) held[i]->unref();
}

int SoV1BaseKit::tryToSetPartInNewNode(SoBaseKit *newKit, SoNode *node, const SbName &name) {
  const SoNodekitCatalog *cat = newKit->getNodekitCatalog();
  const int part = cat->getPartNumber(name);
  // A name the new kit does not know is settled only when there is no node to move. For a known
  // name a null node is passed on as well, so a part the old kit lacked is set to null in the new
  // one.
  if (part == -1) return node == nullptr;
  if (node != nullptr && !node->isOfType(cat->getType(part))) return FALSE;
  newKit->setAnyPart(name, node, TRUE);
  return TRUE;
}

// Handles two misfits that different kits share: a label node, whose text becomes the name of the
// new kit, and an old list group, whose items move to the new kit's list part. FALSE means the
// part was not placed, which lets an overriding method try a conversion of its own.
int SoV1BaseKit::dealWithUpgradedPart(SoBaseKit *newKit, SoNode *node, const SbName &name) {
  if (name == "label") {
    if (node == nullptr || !node->isOfType(SoLabel::getClassTypeId())) return FALSE;
    newKit->setName(static_cast<SoLabel *>(node)->label.getValue());
    return TRUE;
  }
  const SoNodekitCatalog *cat = newKit->getNodekitCatalog();
  const int part = cat->getPartNumber(name);
  if (part == -1 || !cat->isList(part)) return FALSE;
  if (node == nullptr || !node->isOfType(SoGroup::getClassTypeId())) return FALSE;
  SoNode *ln = newKit->getAnyPart(name, TRUE, FALSE, FALSE);
  if (ln == nullptr || !ln->isOfType(SoNodeKitListPart::getClassTypeId())) return FALSE;
  auto *list = static_cast<SoNodeKitListPart *>(ln);
  auto *old = static_cast<SoGroup *>(node);
  // The items are all tested before the first is moved, so one refused item leaves the old list
  // whole for the overriding method.
  for (int c = 0; c < old->getNumChildren(); c++)
    if (!list->isChildPermitted(old->getChild(c))) return FALSE;
  // Items join the new list before they leave the old one, so they are not without an owner in
  // between.
  for (int c = 0; c < old->getNumChildren(); c++) list->addChild(old->getChild(c));
  old->removeAllChildren();
  // Between two switches the chosen child has to be carried over too. It is passed as field text:
  // a whichChild of 1 becomes "whichChild 1".
  if (old->isOfType(SoSwitch::getClassTypeId()) && list->getContainerType().isDerivedFrom(SoSwitch::getClassTypeId())) {
    SbString s("whichChild ");
    s += SbString(static_cast<SoSwitch *>(old)->whichChild.getValue());
    list->containerSet(s.getString());
  }
  return TRUE;
}

// ---------------------------------------------------------------------------
// Kit classes

namespace {
// Stands as the item type of parts that are not lists.
const SoType bad = SoType::badType();
// The type is read at the time of the call, so a class must be initialised before the first kit
// whose catalog lists it is constructed.
template <class T>
SoType typeOf() {
  return T::getClassTypeId();
}
}  // namespace

// A kit class whose catalog is its base's with "this" retyped, then
// completed by addParts; every instance gets a parts table for it and,
// where given, a default part.
#define SO_V1_KIT_BODY(className, parentClass, oldName, newKit, addParts, defaultPart) \
  SO_V1_KIT_SOURCE(className);                                                         \
  SO_V1_KIT_INIT_CLASS(className, parentClass, oldName)                                \
  className::~className() {}                                                           \
  SoNode *className::createNewNode() { return new newKit; }                            \
  className::className() {                                                             \
    SO_NODE_CONSTRUCTOR(className);                                                    \
    isBuiltIn = TRUE;                                                                  \
    if (nodekitCatalog == nullptr) {                                                   \
      nodekitCatalog = parentClass::getClassNodekitCatalog()->clone(classTypeId);      \
      SoV1NodekitCatalog *c = nodekitCatalog;                                          \
      (void)c;                                                                         \
      addParts;                                                                        \
    }                                                                                  \
    createNodekitPartsList();                                                          \
    defaultPart;                                                                       \
  }

namespace {
// The first item of an old list part that the new kit replaced by a single
// part. NULL, with the answer for dealWithUpgradedPart, when there is
// nothing to place: not that list or not a group (FALSE), an empty list
// (TRUE, nothing to do).
SoNode *firstOfOldList(SoNode *node, const SbName &name, const char *listName, int &answer) {
  // Set on each path, since the callers return it whenever the result is null.
  answer = FALSE;
  if (!(name == listName) || node == nullptr || !node->isOfType(SoGroup::getClassTypeId())) return nullptr;
  auto *list = static_cast<SoGroup *>(node);
  answer = TRUE;
  return list->getNumChildren() > 0 ? list->getChild(0) : nullptr;
}

// The empty right sibling puts each part at the end of the chain under "this", so the parts follow
// label in the order of these calls.
void addAppearanceKitParts(SoV1NodekitCatalog *c) {
  auto add = [c](const char *name, SoType type) { c->addEntry(name, type, type, "this", "", FALSE, bad, TRUE); };
  add("lightModel", typeOf<SoLightModel>());
  add("environment", typeOf<SoEnvironment>());
  add("drawStyle", typeOf<SoDrawStyle>());
  add("material", typeOf<SoMaterial>());
  add("complexity", typeOf<SoComplexity>());
  c->addEntry("texture2List", typeOf<SoGroup>(), typeOf<SoGroup>(), "this", "", TRUE, typeOf<SoTexture2>(), TRUE);
  // Groups are let in beside textures because a texture with transform fields arrives as a group.
  // Without this type, interpretCustomData would leave out the whole list.
  c->addListItemType("texture2List", typeOf<SoGroup>());
  add("font", typeOf<SoFont>());
}
}  // namespace

// Two lists used side by side: the transform at one index belongs to the new appearance kit at the
// same index in the other. SoV1GroupKit::setUpNewNode reads them as pairs, so whatever is appended
// to one needs its partner in the other.
SoBaseList *SoV1AppearanceKit::kitsWithUnusedTextureXfs = nullptr;
SoBaseList *SoV1AppearanceKit::unusedTextureXfs = nullptr;

// The argument for a default part serves here to create the two shared lists with the first
// instance. Until then they are null, which SoV1GroupKit::setUpNewNode has to check.
SO_V1_KIT_BODY(SoV1AppearanceKit, SoV1BaseKit, "AppearanceKit", SoAppearanceKit, addAppearanceKitParts(c),
               if (kitsWithUnusedTextureXfs == nullptr) kitsWithUnusedTextureXfs = new SoBaseList;
               if (unusedTextureXfs == nullptr) unusedTextureXfs = new SoBaseList)

// The old kit's list of textures becomes the single "texture2" part: its
// first texture (an old texture with transform fields arrives as a group
// of a texture transform and the texture).
int SoV1AppearanceKit::dealWithUpgradedPart(SoBaseKit *newKit, SoNode *node, const SbName &name) {
  if (SoV1BaseKit::dealWithUpgradedPart(newKit, node, name)) return TRUE;
  int answer;
  SoNode *first = firstOfOldList(node, name, "texture2List", answer);
  if (first == nullptr) return answer;
  auto *list = static_cast<SoGroup *>(node);
  SoNode *texture = nullptr;
  if (first->isOfType(SoTexture2::getClassTypeId())) {
    texture = first;
    texture->ref();
  } else if (first->isOfType(SoGroup::getClassTypeId())) {
    auto *group = static_cast<SoGroup *>(first);
    // replaceChild below takes the group out of the list, which may drop its last other reference
    // while its children are still being walked.
    group->ref();
    for (int i = 0; i < group->getNumChildren(); i++) {
      SoNode *child = group->getChild(i);
      if (child->isOfType(SoTexture2::getClassTypeId())) {
        const int at = list->findChild(group);
        if (at != -1) list->replaceChild(at, child);
        // A later texture of the group is held by the group alone, which
        // may die when released below.
        child->ref();
        if (texture != nullptr) texture->unref();
        texture = child;
        SoDebugError::postWarning("SoV1AppearanceKit::dealWithUpgradedPart",
                                  "the input file contained a texture2 with transform fields in it. Since the new "
                                  "SoTexture2 does not contain these fields they may be lost");
      } else if (child->isOfType(SoTexture2Transform::getClassTypeId())) {
        // The transform is filed under the new appearance kit and not placed here. The enclosing
        // group kit picks it up in its own setUpNewNode, which runs later because a kit's children
        // are read before it is finished.
        kitsWithUnusedTextureXfs->append(newKit);
        unusedTextureXfs->append(child);
      }
    }
    group->unref();
    if (texture == nullptr) return FALSE;
  } else {
    return FALSE;
  }
  SoDebugError::postWarning("SoV1AppearanceKit::dealWithUpgradedPart",
                            "the input file contained a texture2List part. The new kits have only a texture2 part. "
                            "Setting texture2 to be the first child in texture2List");
  newKit->setPart("texture2", texture);
  texture->unref();
  return TRUE;
}

namespace {
// callbackList sits directly under the kit, and the other parts added here go below topSeparator,
// which is private. topSeparator has to be entered before them, or addEntry would refuse them for
// want of a parent.
void addGroupKitParts(SoV1NodekitCatalog *c) {
  c->addEntry("callbackList", typeOf<SoSeparator>(), typeOf<SoSeparator>(), "this", "", TRUE, typeOf<SoCallback>(),
              TRUE);
  c->addListItemType("callbackList", typeOf<SoEventCallback>());
  c->addEntry("topSeparator", typeOf<SoSeparator>(), typeOf<SoSeparator>(), "this", "", FALSE, bad, FALSE);
  c->addEntry("pickStyle", typeOf<SoPickStyle>(), typeOf<SoPickStyle>(), "topSeparator", "", FALSE, bad, TRUE);
  // The type is the new appearance kit and not the old one, so a nested old kit must already have
  // been upgraded before it can match this part.
  c->addEntry("appearance", typeOf<SoAppearanceKit>(), typeOf<SoAppearanceKit>(), "topSeparator", "", FALSE, bad, TRUE);
  c->addEntry("transform", typeOf<SoTransform>(), typeOf<SoTransform>(), "topSeparator", "", FALSE, bad, TRUE);
  c->addEntry("texture2Transform", typeOf<SoTexture2Transform>(), typeOf<SoTexture2Transform>(), "topSeparator", "",
              FALSE, bad, TRUE);
  c->addEntry("childList", typeOf<SoSeparator>(), typeOf<SoSeparator>(), "topSeparator", "", TRUE,
              typeOf<SoSeparatorKit>(), TRUE);
}

// Naming childList as the right sibling puts each part directly before it and after those added
// earlier. The result runs from materialBinding to shape in the order of the calls, with childList
// still last.
void addShapeKitParts(SoV1NodekitCatalog *c) {
  c->addEntry("materialBinding", typeOf<SoMaterialBinding>(), typeOf<SoMaterialBinding>(), "topSeparator", "childList",
              FALSE, bad, TRUE);
  c->addEntry("normalBinding", typeOf<SoNormalBinding>(), typeOf<SoNormalBinding>(), "topSeparator", "childList", FALSE,
              bad, TRUE);
  c->addEntry("textureCoordinateFunctionList", typeOf<SoGroup>(), typeOf<SoGroup>(), "topSeparator", "childList", TRUE,
              typeOf<SoTextureCoordinateFunction>(), TRUE);
  c->addEntry("textureCoordinateBinding", typeOf<SoTextureCoordinateBinding>(), typeOf<SoTextureCoordinateBinding>(),
              "topSeparator", "childList", FALSE, bad, TRUE);
  c->addEntry("shape", typeOf<SoShape>(), typeOf<SoSphere>(), "topSeparator", "childList", FALSE, bad, TRUE);
}
}  // namespace

SO_V1_KIT_BODY(SoV1GroupKit, SoV1BaseKit, "GroupKit", SoSeparatorKit, addGroupKitParts(c), )

void SoV1GroupKit::setUpNewNode(SoNode *newNode) {
  // The base has to run first: it puts the appearance kit and the kit's own texture2Transform into
  // the new kit, and both are looked up below.
  SoV1BaseKit::setUpNewNode(newNode);
  if (newNode == nullptr || !newNode->isOfType(SoBaseKit::getClassTypeId())) return;
  auto *kit = static_cast<SoBaseKit *>(newNode);
  SoNode *appearance = kit->getPart("appearance", FALSE);
  const SoBaseList *kits = SoV1AppearanceKit::getKitsWithUnusedTextureXfs();
  const SoBaseList *xfs = SoV1AppearanceKit::getUnusedTextureXfs();
  if (appearance == nullptr || kits == nullptr || xfs == nullptr) return;
  // The node itself is the key, so a transform is found only if this very appearance kit was
  // recorded during its own upgrade.
  const int at = kits->find(appearance);
  if (at == -1 || at >= xfs->getLength() || (*xfs)[at] == nullptr) return;
  auto *from = static_cast<SoTexture2Transform *>((*xfs)[at]);
  // Created on demand, as the old kit may have had no texture2Transform of its own.
  auto *to = static_cast<SoTexture2Transform *>(kit->getPart("texture2Transform", TRUE));
  if (to == nullptr) return;
  struct Pair {
    SoField *to;
    const SoField *from;
    const char *name;
  };
  const Pair fields[] = {{&to->translation, &from->translation, "translation"},
                         {&to->rotation, &from->rotation, "rotation"},
                         {&to->scaleFactor, &from->scaleFactor, "scaleFactor"},
                         {&to->center, &from->center, "center"}};
  bool conflict = false;
  // A conflict needs the same field set on both sides. Only then is a warning posted, followed by
  // the name of each field concerned.
  for (const Pair &f : fields) conflict = conflict || (!f.to->isDefault() && !f.from->isDefault());
  if (conflict) {
    SoDebugError::postWarning("SoV1GroupKit::interpretCustomData",
                              "texture2 contains texture transform fields. This kit also has a texture2Transform. "
                              "The following fields  in texture2Transform will be overwritten:");
    for (const Pair &f : fields)
      if (!f.to->isDefault() && !f.from->isDefault())
        SoDebugError::postWarning("SoV1GroupKit::interpretCustomData", "%s", f.name);
  }
  // Fields left at their default in the texture's transform do not overwrite anything. With a
  // translation of (0.5, 0) from the texture and a rotation of 1 on the kit's own part, the result
  // has both and no warning is posted.
  for (const Pair &f : fields)
    if (!f.from->isDefault()) *f.to = *f.from;
}
// contents goes between texture2Transform and childList. The empty last argument means that the
// constructor sets no default part.
SO_V1_KIT_BODY(SoV1WrapperKit, SoV1GroupKit, "WrapperKit", SoWrapperKit,
               c->addEntry("contents", typeOf<SoSeparator>(), typeOf<SoSeparator>(), "topSeparator", "childList", FALSE,
                           bad, TRUE), )
SO_V1_KIT_BODY(SoV1ShapeKit, SoV1GroupKit, "ShapeKit", SoShapeKit, addShapeKitParts(c), )

#define SO_V1_SHAPE_KIT(className, oldName, shapeClass)                               \
  SO_V1_KIT_BODY(className, SoV1ShapeKit, oldName, SoShapeKit,                        \
                 c->narrowTypes("shape", typeOf<shapeClass>(), typeOf<shapeClass>()), \
                 if (getNodekitCatalog() != nullptr) setAnyPart("shape", new shapeClass, TRUE))
SO_V1_SHAPE_KIT(SoV1ConeKit, "ConeKit", SoCone)
SO_V1_SHAPE_KIT(SoV1CubeKit, "CubeKit", SoCube)
SO_V1_SHAPE_KIT(SoV1CylinderKit, "CylinderKit", SoCylinder)
SO_V1_SHAPE_KIT(SoV1SphereKit, "SphereKit", SoSphere)

int SoV1ShapeKit::dealWithUpgradedPart(SoBaseKit *newKit, SoNode *node, const SbName &name) {
  // The conversion below is tried only on what the base could not place.
  if (SoV1BaseKit::dealWithUpgradedPart(newKit, node, name)) return TRUE;
  int answer;
  SoNode *first = firstOfOldList(node, name, "textureCoordinateFunctionList", answer);
  if (first == nullptr) return answer;
  if (!first->isOfType(SoTextureCoordinateFunction::getClassTypeId())) return FALSE;
  SoDebugError::postWarning("SoV1ShapeKit::dealWithUpgradedPart",
                            "the input file contained a textureCoordinateFunctionList part. The new kits have only a "
                            "textureCoordinateFunction part. Setting textureCoordinateFunction to be the first child "
                            "in textureCoordinateFunctionList");
  // The new part holds a single function, so items after the first are not carried over.
  newKit->setPart("textureCoordinateFunction", first);
  return TRUE;
}

// Adds the extra parts, if there are some, and then narrows the named part. Unlike SO_V1_SHAPE_KIT
// it sets no default part, so a kit built this way has no shape until one is supplied.
#define SO_V1_NARROW_KIT(className, parentClass, oldName, part, narrowClass, extra) \
  SO_V1_KIT_BODY(className, parentClass, oldName, SoShapeKit, extra;                \
                 c->narrowTypes(part, typeOf<narrowClass>(), typeOf<narrowClass>()), )
SO_V1_NARROW_KIT(SoV1Text2Kit, SoV1ShapeKit, "Text2Kit", "shape", SoText2, )
SO_V1_NARROW_KIT(SoV1Text3Kit, SoV1ShapeKit, "Text3Kit", "shape", SoText3, )

namespace {
// Each part goes directly before shape and after those added earlier. Nodes such as coordinates
// and normals act on what is traversed after them, so they have to come before the shape.
void addUnderTop(SoV1NodekitCatalog *c, const char *name, SoType type) {
  c->addEntry(name, type, type, "topSeparator", "shape", FALSE, bad, TRUE);
}
void addVertexShapeParts(SoV1NodekitCatalog *c) {
  addUnderTop(c, "shapeHints", typeOf<SoShapeHints>());
  addUnderTop(c, "coordinate3", typeOf<SoCoordinate3>());
  addUnderTop(c, "normal", typeOf<SoNormal>());
  addUnderTop(c, "textureCoordinate2", typeOf<SoTextureCoordinate2>());
  // SoVertexShape is abstract and cannot be a default, so SoFaceSet stands in until a subclass
  // narrows the part again.
  c->narrowTypes("shape", typeOf<SoVertexShape>(), typeOf<SoFaceSet>());
}
void addNurbsParts(SoV1NodekitCatalog *c, bool surface) {
  addUnderTop(c, "coordinate3", typeOf<SoCoordinate3>());
  addUnderTop(c, "coordinate4", typeOf<SoCoordinate4>());
  addUnderTop(c, "textureCoordinate2", typeOf<SoTextureCoordinate2>());
  // Curve kits are complete at this point; only surfaces take profiles and the coordinates that go
  // with them.
  if (!surface) return;
  addUnderTop(c, "profileCoordinate2", typeOf<SoProfileCoordinate2>());
  addUnderTop(c, "profileCoordinate3", typeOf<SoProfileCoordinate3>());
  c->addEntry("profileList", typeOf<SoGroup>(), typeOf<SoGroup>(), "topSeparator", "shape", TRUE, typeOf<SoProfile>(),
              TRUE);
}
// The parts of the old light and camera kits, with "light" or "camera".
void addLightOrCameraParts(SoV1NodekitCatalog *c, const char *name, SoType type, SoType defaultType) {
  // These kits have no topSeparator: the parts hang directly under "this" in the order of the
  // calls. The type passed in may be abstract, such as SoLight or SoCamera, so a default that can
  // be created comes with it.
  c->addEntry("callbackList", typeOf<SoSeparator>(), typeOf<SoSeparator>(), "this", "", TRUE, typeOf<SoCallback>(),
              TRUE);
  c->addListItemType("callbackList", typeOf<SoEventCallback>());
  c->addEntry("appearance", typeOf<SoAppearanceKit>(), typeOf<SoAppearanceKit>(), "this", "", FALSE, bad, TRUE);
  c->addEntry("transform", typeOf<SoTransform>(), typeOf<SoTransform>(), "this", "", FALSE, bad, TRUE);
  c->addEntry(name, type, defaultType, "this", "", FALSE, bad, TRUE);
  c->addEntry("childList", typeOf<SoSeparator>(), typeOf<SoSeparator>(), "this", "", TRUE, typeOf<SoSeparatorKit>(),
              TRUE);
}
// Old light and camera kits had an appearance and children; the new
// ones do not, so those parts are dropped with a warning.
int lostPart(const char *function, const SbName &name) {
  // TRUE tells the caller that the part is settled although its node is dropped. Other names give
  // FALSE and post nothing.
  if (!(name == "appearance") && !(name == "childList")) return FALSE;
  SoDebugError::postWarning(function,
                            "the input file contained a part named %s. This part no longer exists, so you will "
                            "unfortunately have to lose it.",
                            name.getString());
  return TRUE;
}
}  // namespace

// Kits that name this class as their parent start from a copy of its catalog. They inherit the
// hints, coordinate, normal and texture coordinate parts and have only the shape left to narrow.
SO_V1_KIT_BODY(SoV1VertexShapeKit, SoV1ShapeKit, "VertexShapeKit", SoShapeKit, addVertexShapeParts(c), )
SO_V1_NARROW_KIT(SoV1FaceSetKit, SoV1VertexShapeKit, "FaceSetKit", "shape", SoFaceSet, )
SO_V1_NARROW_KIT(SoV1LineSetKit, SoV1VertexShapeKit, "LineSetKit", "shape", SoLineSet, )
SO_V1_NARROW_KIT(SoV1PointSetKit, SoV1VertexShapeKit, "PointSetKit", "shape", SoPointSet, )
SO_V1_NARROW_KIT(SoV1IndexedFaceSetKit, SoV1VertexShapeKit, "IndexedFaceSetKit", "shape", SoIndexedFaceSet, )
SO_V1_NARROW_KIT(SoV1IndexedLineSetKit, SoV1VertexShapeKit, "IndexedLineSetKit", "shape", SoIndexedLineSet, )
SO_V1_NARROW_KIT(SoV1IndexedTriangleMeshKit, SoV1VertexShapeKit, "IndexedTriangleMeshKit", "shape", SoIndexedFaceSet, )
SO_V1_NARROW_KIT(SoV1QuadMeshKit, SoV1VertexShapeKit, "QuadMeshKit", "shape", SoQuadMesh, )
SO_V1_NARROW_KIT(SoV1TriangleStripSetKit, SoV1VertexShapeKit, "TriangleStripSetKit", "shape", SoTriangleStripSet, )
SO_V1_NARROW_KIT(SoV1NurbsCurveKit, SoV1ShapeKit, "NurbsCurveKit", "shape", SoNurbsCurve, addNurbsParts(c, false))
SO_V1_NARROW_KIT(SoV1IndexedNurbsCurveKit, SoV1ShapeKit, "IndexedNurbsCurveKit", "shape", SoIndexedNurbsCurve,
                 addNurbsParts(c, false))
SO_V1_NARROW_KIT(SoV1NurbsSurfaceKit, SoV1ShapeKit, "NurbsSurfaceKit", "shape", SoNurbsSurface, addNurbsParts(c, true))
SO_V1_NARROW_KIT(SoV1IndexedNurbsSurfaceKit, SoV1ShapeKit, "IndexedNurbsSurfaceKit", "shape", SoIndexedNurbsSurface,
                 addNurbsParts(c, true))

SO_V1_KIT_BODY(SoV1LightKit, SoV1BaseKit, "LightKit", SoLightKit,
               addLightOrCameraParts(c, "light", typeOf<SoLight>(), typeOf<SoDirectionalLight>()), )
SO_V1_KIT_BODY(SoV1CameraKit, SoV1BaseKit, "CameraKit", SoCameraKit,
               addLightOrCameraParts(c, "camera", typeOf<SoCamera>(), typeOf<SoPerspectiveCamera>()), )

int SoV1LightKit::dealWithUpgradedPart(SoBaseKit *newKit, SoNode *node, const SbName &name) {
  // The base goes first so that label and callbackList get their chance to be carried over;
  // lostPart sees only what is left.
  return SoV1BaseKit::dealWithUpgradedPart(newKit, node, name) || lostPart("SoV1LightKit::dealWithUpgradedPart", name);
}
int SoV1CameraKit::dealWithUpgradedPart(SoBaseKit *newKit, SoNode *node, const SbName &name) {
  // The same order as for lights: conversion first, then the warning for a part that is dropped.
  return SoV1BaseKit::dealWithUpgradedPart(newKit, node, name) || lostPart("SoV1CameraKit::dealWithUpgradedPart", name);
}

// Narrows the part to one class and fills it at once. A DirectionalLightKit written without part
// text keeps this node, so the new kit still gets a SoDirectionalLight; part text from the file
// clears it in interpretCustomData. The parts table must exist before the part is set, and the kit
// body sees to that order.
#define SO_V1_DEFAULT_PART_KIT(className, parentClass, oldName, newKit, part, partClass) \
  SO_V1_KIT_BODY(className, parentClass, oldName, newKit,                                \
                 c->narrowTypes(part, typeOf<partClass>(), typeOf<partClass>()),         \
                 if (getNodekitCatalog() != nullptr) setAnyPart(part, new partClass, TRUE))
SO_V1_DEFAULT_PART_KIT(SoV1DirectionalLightKit, SoV1LightKit, "DirectionalLightKit", SoLightKit, "light",
                       SoDirectionalLight)
SO_V1_DEFAULT_PART_KIT(SoV1PointLightKit, SoV1LightKit, "PointLightKit", SoLightKit, "light", SoPointLight)
SO_V1_DEFAULT_PART_KIT(SoV1SpotLightKit, SoV1LightKit, "SpotLightKit", SoLightKit, "light", SoSpotLight)
SO_V1_DEFAULT_PART_KIT(SoV1OrthographicCameraKit, SoV1CameraKit, "OrthographicCameraKit", SoCameraKit, "camera",
                       SoOrthographicCamera)
SO_V1_DEFAULT_PART_KIT(SoV1PerspectiveCameraKit, SoV1CameraKit, "PerspectiveCameraKit", SoCameraKit, "camera",
                       SoPerspectiveCamera)

namespace {
// The lists follow one another below a private topSeparator. cameraList alone is a switch: its
// whichChild picks the active camera, and the base's dealWithUpgradedPart carries that number over
// when the new list is a switch too.
void addSceneKitParts(SoV1NodekitCatalog *c) {
  c->addEntry("topSeparator", typeOf<SoSeparator>(), typeOf<SoSeparator>(), "this", "", FALSE, bad, FALSE);
  c->addEntry("cameraList", typeOf<SoSwitch>(), typeOf<SoSwitch>(), "topSeparator", "", TRUE, typeOf<SoCameraKit>(),
              TRUE);
  c->addEntry("lightList", typeOf<SoGroup>(), typeOf<SoGroup>(), "topSeparator", "", TRUE, typeOf<SoLightKit>(), TRUE);
  c->addEntry("childList", typeOf<SoGroup>(), typeOf<SoGroup>(), "topSeparator", "", TRUE, typeOf<SoSeparatorKit>(),
              TRUE);
  c->addEntry("manipulatorList", typeOf<SoSeparator>(), typeOf<SoSeparator>(), "topSeparator", "", TRUE,
              typeOf<SoInteractionKit>(), TRUE);
}
}  // namespace

// The camera number is set after the parts table is made, because setCameraNumber looks up
// cameraList there and creates it, with topSeparator above it, if it is missing.
SO_V1_KIT_BODY(SoV1SceneKit, SoV1BaseKit, "SceneKit", SoSceneKit, addSceneKitParts(c),
               if (getNodekitCatalog() != nullptr) setCameraNumber(0))

int SoV1SceneKit::getCameraNumber() {
  // Asking for the number creates an empty cameraList if there is none, so this call can change
  // the kit. The answer is -1 when no list could be had.
  SoNode *list = getAnyPart("cameraList", SoSwitch::getClassTypeId(), TRUE, FALSE, FALSE);
  return list != nullptr ? static_cast<SoSwitch *>(list)->whichChild.getValue() : -1;
}

void SoV1SceneKit::setCameraNumber(int n) {
  SoNode *list = getAnyPart("cameraList", SoSwitch::getClassTypeId(), TRUE, FALSE, FALSE);
  if (list == nullptr) return;
  auto *sw = static_cast<SoSwitch *>(list);
  // 0 is accepted even for an empty list, which the constructor relies on; a higher number must
  // belong to an existing child. With two cameras 1 is set, while 2 and negative numbers are
  // ignored.
  if (n == 0 || (n > 0 && n < sw->getNumChildren())) sw->whichChild.setValue(n);
}

int SoV1SceneKit::dealWithUpgradedPart(SoBaseKit *newKit, SoNode *node, const SbName &name) {
  // The base tries the lists first. manipulatorList is given up with a warning only when the base
  // has not placed it, and TRUE then marks it as settled.
  if (SoV1BaseKit::dealWithUpgradedPart(newKit, node, name)) return TRUE;
  if (!(name == "manipulatorList")) return FALSE;
  SoDebugError::postWarning("SoV1SceneKit::dealWithUpgradedPart",
                            "the input file contained a part named %s. This part no longer exists, so you will "
                            "unfortunately have to lose it.",
                            name.getString());
  return TRUE;
}
