/*
 * Describes the parts that make up a kit, as an array of entries indexed by part number and a
 * dictionary from part name to that number. addEntry puts each part at the end of the array, so
 * the numbers already given out stay valid, and part 0 is the entry named "this". Links to parents
 * and right siblings are stored as names and resolved through the dictionary when asked for. clone
 * carries a catalog over to another kit type, and recursiveSearch follows parts that are kits
 * themselves into their own catalogs.
 */
#include "SoNodekitCatalog.h"

#include <cstdio>

#include "SoBaseKit.h"

// Shared answers for a part without an entry. initClass fills them on demand, and the getters can
// return references to them because they are not freed here.
const SbName *SoNodekitCatalog::emptyName = nullptr;
const SoTypeList *SoNodekitCatalog::emptyList = nullptr;
const SoType *SoNodekitCatalog::badType = nullptr;

namespace {
SoType typeNamed(const char *name) { return SoType::fromName(name); }

// The catalog of a kit class. A class builds its catalog on its first
// construction, so one instance is made (of the default type when the type
// itself cannot make one) and destroyed again; the catalog stays.
const SoNodekitCatalog *catalogOfKitType(SoType type, SoType defaultType) {
  SoType made = type.canCreateInstance() ? type : defaultType;
  // Tests the type actually chosen, so the cast below holds for the default type too. On null,
  // recursiveSearch takes the part as not containing the name.
  if (made.isBad() || !made.canCreateInstance() || !made.isDerivedFrom(typeNamed("BaseKit"))) return nullptr;
  SoBaseKit *kit = static_cast<SoBaseKit *>(made.createInstance());
  if (kit == nullptr) return nullptr;
  kit->ref();
  const SoNodekitCatalog *catalog = kit->getNodekitCatalog();
  kit->unref();
  return catalog;
}
}  // namespace

// A new entry starts as a leaf; addEntry clears that flag on the parent once a child is hung under
// it.
SoNodekitCatalogEntry::SoNodekitCatalogEntry(const SbName &name, SoType type, SoType defaultType, int nullByDefault,
                                             const SbName &parentName, const SbName &rightSiblingName, int listPart,
                                             SoType listContainerType, const SoTypeList &listItemTypes, int publicPart)
    : name(name),
      type(type),
      defaultType(defaultType),
      nullByDefault(nullByDefault),
      leafPart(TRUE),
      parentName(parentName),
      rightSiblingName(rightSiblingName),
      listPart(listPart),
      listContainerType(listContainerType),
      listItemTypes(listItemTypes),
      publicPart(publicPart) {}

SoNodekitCatalogEntry *SoNodekitCatalogEntry::clone() const { return clone(type, defaultType); }

SoNodekitCatalogEntry *SoNodekitCatalogEntry::clone(SoType newType, SoType newDefaultType) const {
  SoNodekitCatalogEntry *e =
      new SoNodekitCatalogEntry(name, newType, newDefaultType, nullByDefault, parentName, rightSiblingName, listPart,
                                listContainerType, listItemTypes, publicPart);
  // The constructor sets the leaf flag to TRUE and takes no argument for it, so it is copied
  // separately. Without this a cloned group with children would pass for a leaf.
  e->leafPart = leafPart;
  return e;
}

// Looks for the name at this part, then in the catalog of its kit type, then deeper. List parts
// and parts that are not kits end the descent, so items in a list are not looked into.
SbBool SoNodekitCatalogEntry::recursiveSearch(const SbName &n, SoTypeList *typesChecked) const {
  if (name == n) return TRUE;
  if (listPart) return FALSE;
  SoType baseKit = typeNamed("BaseKit");
  if (baseKit.isBad() || !type.isDerivedFrom(baseKit)) return FALSE;
  // The list holds the kit types already opened. It ends the descent when a kit type contains
  // itself, directly or through other kits.
  if (typesChecked != nullptr && typesChecked->find(type) >= 0) return FALSE;
  const SoNodekitCatalog *inner = catalogOfKitType(type, defaultType);
  if (inner == nullptr) return FALSE;
  // One dictionary lookup covers all names at this level before any nested kit is opened, which
  // would mean making an instance.
  if (inner->getPartNumber(n) >= 0) return TRUE;
  SoTypeList local;
  // A caller may pass no list; a local one then serves the whole descent. The type is entered
  // before the loop so that the nested calls see it.
  SoTypeList *checked = typesChecked != nullptr ? typesChecked : &local;
  checked->append(type);
  for (int i = 0; i < inner->getNumEntries(); i++)
    if (inner->recursiveSearch(i, n, checked)) return TRUE;
  return FALSE;
}

// Types are printed as their numeric keys, except the list item types, which appear by name.
void SoNodekitCatalogEntry::printCheck() const {
  printf("    name = %s, type = %d, defaultType = %d\n", name.getString(), static_cast<int>(type.getKey()),
         static_cast<int>(defaultType.getKey()));
  printf("    nullByDefault = %d\n", nullByDefault);
  printf("    parentName = %s\n", parentName.getString());
  printf("    sibling = %s, listPart = %d\n", rightSiblingName.getString(), listPart);
  if (listPart) {
    printf("listItemTypes = ");
    SoTypeList items(listItemTypes);
    for (int i = 0; i < items.getLength(); i++) printf("  %s  ", items[i].getName().getString());
    printf("\n");
  }
  printf("    publicPart = %d\n", publicPart);
}

// The first pointer guards the rest. The constructor calls this as well, so a catalog can be made
// before the kit start-up has run.
void SoNodekitCatalog::initClass() {
  if (emptyName != nullptr) return;
  emptyName = new SbName("");
  emptyList = new SoTypeList;
  badType = new SoType(SoType::badType());
}

SoNodekitCatalog::SoNodekitCatalog() { initClass(); }

// addEntry and clone make separate entry objects for each catalog, so none deleted here is shared
// with a clone.
SoNodekitCatalog::~SoNodekitCatalog() {
  for (int i = 0; i < entryCount; i++) delete entries[i];
  delete[] entries;
}

int SoNodekitCatalog::getPartNumber(const SbName &name) const {
  if (name.getString() == nullptr || !name) return -1;
  // The part number is stored in the pointer value itself. Part 0 is therefore a null pointer, and
  // only the result of find tells it from a missing name.
  void *value = nullptr;
  if (!nameToNumber.find(keyOf(name), value)) return -1;
  return static_cast<int>(reinterpret_cast<intptr_t>(value));
}

const SbName &SoNodekitCatalog::getName(int part) const {
  const SoNodekitCatalogEntry *e = entryAt(part);
  return e ? e->getName() : *emptyName;
}

SoType SoNodekitCatalog::getType(int part) const {
  const SoNodekitCatalogEntry *e = entryAt(part);
  return e ? e->getType() : *badType;
}

SoType SoNodekitCatalog::getDefaultType(int part) const {
  const SoNodekitCatalogEntry *e = entryAt(part);
  return e ? e->getDefaultType() : *badType;
}

// For a part without an entry the flags read as null by default, leaf and public, but not as a
// list.
int SoNodekitCatalog::isNullByDefault(int part) const {
  const SoNodekitCatalogEntry *e = entryAt(part);
  return e ? e->isNullByDefault() : TRUE;
}

int SoNodekitCatalog::isLeaf(int part) const {
  const SoNodekitCatalogEntry *e = entryAt(part);
  return e ? e->isLeaf() : TRUE;
}

const SbName &SoNodekitCatalog::getParentName(int part) const {
  const SoNodekitCatalogEntry *e = entryAt(part);
  return e ? e->getParentName() : *emptyName;
}

// Gives -1 when the parent name is not in the catalog.
int SoNodekitCatalog::getParentPartNumber(int part) const { return getPartNumber(getParentName(part)); }

const SbName &SoNodekitCatalog::getRightSiblingName(int part) const {
  const SoNodekitCatalogEntry *e = entryAt(part);
  return e ? e->getRightSiblingName() : *emptyName;
}

int SoNodekitCatalog::getRightSiblingPartNumber(int part) const { return getPartNumber(getRightSiblingName(part)); }

int SoNodekitCatalog::isList(int part) const {
  const SoNodekitCatalogEntry *e = entryAt(part);
  return e ? e->isList() : FALSE;
}

SoType SoNodekitCatalog::getListContainerType(int part) const {
  const SoNodekitCatalogEntry *e = entryAt(part);
  return e ? e->getListContainerType() : *badType;
}

const SoTypeList &SoNodekitCatalog::getListItemTypes(int part) const {
  const SoNodekitCatalogEntry *e = entryAt(part);
  return e ? e->getListItemTypes() : *emptyList;
}

int SoNodekitCatalog::isPublic(int part) const {
  const SoNodekitCatalogEntry *e = entryAt(part);
  return e ? e->isPublic() : TRUE;
}

SoNodekitCatalog *SoNodekitCatalog::clone(SoType typeOfThis) const {
  SoNodekitCatalog *c = new SoNodekitCatalog;
  if (entryCount > 0) {
    c->entries = new SoNodekitCatalogEntry *[entryCount];
    for (int i = 0; i < entryCount; i++) {
      // Entry 0 stands for the kit itself, so it takes the new type as both its type and its
      // default. The other entries keep their types, and all keep their numbers.
      c->entries[i] = i == 0 ? entries[i]->clone(typeOfThis, typeOfThis) : entries[i]->clone();
      c->nameToNumber.enter(keyOf(entries[i]->getName()), reinterpret_cast<void *>(static_cast<intptr_t>(i)));
    }
    c->entryCount = entryCount;
  }
  return c;
}

// Each check that can refuse the part comes before the first change, so a FALSE result leaves the
// catalog as it was.
SbBool SoNodekitCatalog::addEntry(const SbName &name, SoType type, SoType defaultType, int nullByDefault,
                                  const SbName &parentName, const SbName &rightSiblingName, int isListPart,
                                  SoType listContainerType, SoType listItemType, int isPublicPart) {
  // The name: present and new.
  if (name.getString() == nullptr || !name || getPartNumber(name) != -1) return FALSE;
  // The types: the default one makes instances of the part's type.
  if (!defaultType.canCreateInstance() || !defaultType.isDerivedFrom(type)) return FALSE;

  // The parent: "this" has none; any other part hangs under an earlier
  // part that is "this" or a plain group.
  SoNodekitCatalogEntry *parent = nullptr;
  if (name != "this") {
    int parentNumber = getPartNumber(parentName);
    if (parentNumber == -1) return FALSE;
    parent = entries[parentNumber];
    // Part 0 skips these tests: it stands for the kit itself, which the base-kit test would turn
    // away as a parent.
    if (parentNumber != 0) {
      SoType group = typeNamed("Group");
      SoType baseKit = typeNamed("BaseKit");
      if (group.isBad() || !parent->getType().isDerivedFrom(group)) return FALSE;
      if (!baseKit.isBad() && parent->getType().isDerivedFrom(baseKit)) return FALSE;
    }
    if (parent->isList()) return FALSE;
  }

  // The right sibling: an existing child of the same parent, or "".
  SoNodekitCatalogEntry *leftNeighbour = nullptr;
  SoNodekitCatalogEntry *rightNeighbour = nullptr;
  // Siblings form a chain by right-sibling names. Say A names B as its right sibling and C is
  // added in front of B: A is found as left neighbour and B as right neighbour. At the end A's
  // link is turned to C, giving A, C, B.
  for (int i = 0; i < entryCount; i++) {
    SoNodekitCatalogEntry *e = entries[i];
    if (e->getParentName() != parentName) continue;
    if (e->getRightSiblingName() == rightSiblingName)
      leftNeighbour = e;
    else if (e->getName() == rightSiblingName)
      rightNeighbour = e;
  }
  if (rightNeighbour == nullptr && !!rightSiblingName) return FALSE;

  if (isListPart) {
    SoType listPartType = typeNamed("NodeKitListPart");
    SoType group = typeNamed("Group");
    if (listPartType.isBad() || !type.isDerivedFrom(listPartType)) return FALSE;
    if (!defaultType.isDerivedFrom(type)) return FALSE;
    if (group.isBad() || !listContainerType.isDerivedFrom(group)) return FALSE;
  }

  if (entryCount == 0 && name != "this") return FALSE;

  // The array grows by one slot per part. Only pointers move and the entries stay where they are,
  // so the parent and neighbour pointers found above remain usable below.
  SoNodekitCatalogEntry **grown = new SoNodekitCatalogEntry *[entryCount + 1];
  for (int i = 0; i < entryCount; i++) grown[i] = entries[i];
  delete[] entries;
  entries = grown;
  SoTypeList items;
  items.append(listItemType);
  entries[entryCount] = new SoNodekitCatalogEntry(name, type, defaultType, nullByDefault, parentName, rightSiblingName,
                                                  isListPart, listContainerType, items, isPublicPart);
  // The new part's number is the count before it is raised: the third entry gets 2.
  nameToNumber.enter(keyOf(name), reinterpret_cast<void *>(static_cast<intptr_t>(entryCount)));
  entryCount++;

  if (parent != nullptr) {
    // A part with children is no longer a leaf, and it loses its public flag even if it was added
    // as public.
    parent->setLeaf(FALSE);
    parent->setPublic(FALSE);
  }
  if (leftNeighbour != nullptr) leftNeighbour->setRightSiblingName(name);
  return TRUE;
}

// addEntry takes a single item type; further ones for a list part are added here.
void SoNodekitCatalog::addListItemType(int part, SoType type) {
  if (part < 0 || part >= entryCount) return;
  entries[part]->addListItemType(type);
}

// A part's type can only become more specific: one of type Shape can be narrowed to Cube but not
// widened to Node. The default must be creatable and derive from the new type. A failed check
// leaves the entry unchanged and reports nothing.
void SoNodekitCatalog::narrowTypes(const SbName &name, SoType newType, SoType newDefaultType) {
  int part = getPartNumber(name);
  if (part == -1) return;
  SoNodekitCatalogEntry *e = entries[part];
  if (!newDefaultType.canCreateInstance() || !newDefaultType.isDerivedFrom(newType)) return;
  if (!newType.isDerivedFrom(e->getType())) return;
  e->setTypes(newType, newDefaultType);
}

// An unknown name is ignored without a report.
void SoNodekitCatalog::setNullByDefault(const SbName &name, int flag) {
  int part = getPartNumber(name);
  if (part == -1) return;
  entries[part]->setNullByDefault(flag);
}

// The entry does the actual descent and calls back here for each part of a nested catalog, passing
// on the same list of opened types.
SbBool SoNodekitCatalog::recursiveSearch(int part, const SbName &name, SoTypeList *typesChecked) const {
  const SoNodekitCatalogEntry *e = entryAt(part);
  return e ? e->recursiveSearch(name, typesChecked) : FALSE;
}

void SoNodekitCatalog::printCheck() const {
  printf("catalog printout: number of entries = %d\n", entryCount);
  for (int i = 0; i < entryCount; i++) {
    printf("#%d\n", i);
    entries[i]->printCheck();
  }
}
