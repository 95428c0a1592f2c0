/*
 * Describes, for a node-kit class, which parts it may hold, which types they accept and how they
 * fit into a tree. Each entry keeps its parent and right sibling as names, while the catalog
 * addresses entries by number, so the name overloads first turn a name into a number and then call
 * the int overload. SoNodekitParts reads these answers to decide what to create, where to insert
 * it and what to refuse. The entries describe types and positions and hold no nodes.
 */
#ifndef GLIMMORA_SONODEKITCATALOG_H
#define GLIMMORA_SONODEKITCATALOG_H

#include "SbBasic.h"
#include "SbDict.h"
#include "SbName.h"
#include "SoType.h"

// One part description of a node-kit class's catalog.
class SoNodekitCatalogEntry {
 public:
  SoNodekitCatalogEntry(const SbName &name, SoType type, SoType defaultType, int nullByDefault,
                        const SbName &parentName, const SbName &rightSiblingName, int listPart,
                        SoType listContainerType, const SoTypeList &listItemTypes, int publicPart);

  SoNodekitCatalogEntry *clone() const;
  SoNodekitCatalogEntry *clone(SoType newType, SoType newDefaultType) const;

  const SbName &getName() const { return name; }
  SoType getType() const { return type; }
  SoType getDefaultType() const { return defaultType; }
  int isNullByDefault() const { return nullByDefault; }
  int isLeaf() const { return leafPart; }
  const SbName &getParentName() const { return parentName; }
  const SbName &getRightSiblingName() const { return rightSiblingName; }
  int isList() const { return listPart; }
  SoType getListContainerType() const { return listContainerType; }
  const SoTypeList &getListItemTypes() const { return listItemTypes; }
  int isPublic() const { return publicPart; }

  void setTypes(SoType newType, SoType newDefaultType) {
    type = newType;
    defaultType = newDefaultType;
  }
  void setNullByDefault(int flag) { nullByDefault = flag; }
  void setPublic(int flag) { publicPart = flag; }
  // The constructor takes no leaf flag, so code outside the class changes it here.
  // SoNodekitParts::replacePart accepts only a group without children for a part that is not a
  // leaf.
  void setLeaf(int flag) { leafPart = flag; }
  void setRightSiblingName(const SbName &n) { rightSiblingName = n; }
  void addListItemType(SoType t) { listItemTypes.append(t); }

  // TRUE when name is this entry's or a part of a kit reachable through it.
  SbBool recursiveSearch(const SbName &name, SoTypeList *typesChecked) const;
  void printCheck() const;

 private:
  SbName name;
  SoType type;
  SoType defaultType;
  int nullByDefault;
  int leafPart;
  SbName parentName;
  // Links the parts from left to right. SoNodekitParts::insertAtPlace follows these links to find
  // the node a new one must stand in front of.
  SbName rightSiblingName;
  int listPart;
  SoType listContainerType;
  SoTypeList listItemTypes;
  int publicPart;
};

// The numbered list of parts a node-kit class may hold; part 0 is the kit
// itself ("this").
class SoNodekitCatalog {
 public:
  static void initClass();

  SoNodekitCatalog();
  ~SoNodekitCatalog();
  // A member-wise copy would share the raw entries array between two catalogs, so copying is ruled
  // out.
  SoNodekitCatalog(const SoNodekitCatalog &) = delete;
  SoNodekitCatalog &operator=(const SoNodekitCatalog &) = delete;

  int getNumEntries() const { return entryCount; }

  // SoNodekitParts takes -1 to mean that the name is not in this catalog. The name overloads below
  // pass the result on untested, so the int overloads can be called with -1.
  int getPartNumber(const SbName &name) const;

  const SbName &getName(int part) const;
  const SbName &getName(const SbName &name) const { return getName(getPartNumber(name)); }
  SoType getType(int part) const;
  SoType getType(const SbName &name) const { return getType(getPartNumber(name)); }
  SoType getDefaultType(int part) const;
  SoType getDefaultType(const SbName &name) const { return getDefaultType(getPartNumber(name)); }
  int isNullByDefault(int part) const;
  int isNullByDefault(const SbName &name) const { return isNullByDefault(getPartNumber(name)); }
  int isLeaf(int part) const;
  int isLeaf(const SbName &name) const { return isLeaf(getPartNumber(name)); }
  const SbName &getParentName(int part) const;
  const SbName &getParentName(const SbName &name) const { return getParentName(getPartNumber(name)); }
  // A result of 0 means that the part hangs directly under the kit. SoNodekitParts treats a
  // negative result as having no parent.
  int getParentPartNumber(int part) const;
  int getParentPartNumber(const SbName &name) const { return getParentPartNumber(getPartNumber(name)); }
  const SbName &getRightSiblingName(int part) const;
  const SbName &getRightSiblingName(const SbName &name) const { return getRightSiblingName(getPartNumber(name)); }
  // SoNodekitParts::insertAtPlace ends its walk to the right at a result of 0 or less.
  int getRightSiblingPartNumber(int part) const;
  int getRightSiblingPartNumber(const SbName &name) const { return getRightSiblingPartNumber(getPartNumber(name)); }
  int isList(int part) const;
  int isList(const SbName &name) const { return isList(getPartNumber(name)); }
  SoType getListContainerType(int part) const;
  SoType getListContainerType(const SbName &name) const { return getListContainerType(getPartNumber(name)); }
  const SoTypeList &getListItemTypes(int part) const;
  const SoTypeList &getListItemTypes(const SbName &name) const { return getListItemTypes(getPartNumber(name)); }
  int isPublic(int part) const;
  int isPublic(const SbName &name) const { return isPublic(getPartNumber(name)); }

  SoNodekitCatalog *clone(SoType typeOfThis) const;

  SbBool addEntry(const SbName &name, SoType type, SoType defaultType, int nullByDefault, const SbName &parentName,
                  const SbName &rightSiblingName, int isList, SoType listContainerType, SoType listItemType,
                  int isPublic);
  void addListItemType(int part, SoType type);
  void addListItemType(const SbName &name, SoType type) { addListItemType(getPartNumber(name), type); }
  void narrowTypes(const SbName &name, SoType newType, SoType newDefaultType);
  void setNullByDefault(const SbName &name, int flag);

  SbBool recursiveSearch(int part, const SbName &name, SoTypeList *typesChecked) const;
  void printCheck() const;

 private:
  static const SbName *emptyName;
  static const SoTypeList *emptyList;
  static const SoType *badType;

  // Gives null for a number outside the catalog, so the -1 of an unknown name can be passed in
  // directly. With three entries, 0 to 2 give an entry, while -1 and 3 give null.
  const SoNodekitCatalogEntry *entryAt(int part) const {
    return (part >= 0 && part < entryCount) ? entries[part] : nullptr;
  }
  // SbName keeps one shared string for equal names, so the address of the text identifies the name
  // and no characters need comparing.
  static SbDictKey keyOf(const SbName &name) { return reinterpret_cast<SbDictKey>(name.getString()); }

  int entryCount = 0;
  SoNodekitCatalogEntry **entries = nullptr;
  SbDict nameToNumber{251};
};

#endif
