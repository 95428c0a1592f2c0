#ifndef GLIMMORA_SOV1NODEKITCATALOG_H
#define GLIMMORA_SOV1NODEKITCATALOG_H

#include <vector>

#include "SbName.h"
#include "SoType.h"

// One part of an old (version-1) kit class.
struct SoV1NodekitCatalogEntry {
  SbName name;
  SoType type;
  SoType defaultType;
  int leafPart = TRUE;
  SbName parentName;
  SbName rightSiblingName;
  int listPart = FALSE;
  std::vector<SoType> listItemTypes;
  int publicPart = TRUE;
};

// The parts of an old kit class as the old class laid them out: numbered
// parts, part 0 "this", a tree through parent and right-sibling names.
class SoV1NodekitCatalog {
 public:
  SoV1NodekitCatalog() = default;
  ~SoV1NodekitCatalog();
  SoV1NodekitCatalog(const SoV1NodekitCatalog &) = delete;
  SoV1NodekitCatalog &operator=(const SoV1NodekitCatalog &) = delete;

  // TRUE when the entry was added; FALSE (catalog unchanged) otherwise.
  int addEntry(const SbName &name, SoType type, SoType defaultType, const SbName &parentName,
               const SbName &rightSiblingName, int isList, SoType listItemType, int isPublic);
  // A copy whose "this" has the given type.
  SoV1NodekitCatalog *clone(SoType thisType) const;
  void addListItemType(const SbName &name, SoType type);
  void narrowTypes(const SbName &name, SoType newType, SoType newDefaultType);

  int getNumEntries() const { return static_cast<int>(entries.size()); }
  int getPartNumber(const SbName &name) const;
  const SbName &getName(int part) const;
  SoType getType(int part) const;
  SoType getDefaultType(int part) const;
  int isLeaf(int part) const { return valid(part) ? entries[part]->leafPart : TRUE; }
  const SbName &getParentName(int part) const;
  int getParentPartNumber(int part) const { return valid(part) ? getPartNumber(entries[part]->parentName) : -1; }
  int getRightSiblingPartNumber(int part) const {
    return valid(part) ? getPartNumber(entries[part]->rightSiblingName) : -1;
  }
  int isList(int part) const { return valid(part) ? entries[part]->listPart : FALSE; }
  const std::vector<SoType> &getListItemTypes(int part) const;
  int isPublic(int part) const { return valid(part) ? entries[part]->publicPart : TRUE; }

 private:
  bool valid(int part) const { return part >= 0 && part < getNumEntries(); }
  std::vector<SoV1NodekitCatalogEntry *> entries;
};

#endif
