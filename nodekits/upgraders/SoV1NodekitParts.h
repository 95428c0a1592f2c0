#ifndef GLIMMORA_SOV1NODEKITPARTS_H
#define GLIMMORA_SOV1NODEKITPARTS_H

#include <vector>

#include "SbName.h"

class SoNode;
class SoV1BaseKit;
class SoV1NodekitCatalog;

// The part nodes of one old kit (not referenced: the groups they hang
// in keep them alive).
class SoV1NodekitParts {
 public:
  // A table for kit's catalog, taking over by name the parts of prev.
  SoV1NodekitParts(SoV1BaseKit *kit, const SoV1NodekitParts *prev);

  int makePart(int part);
  int replacePart(int part, SoNode *node);
  int verifyPartExistence(int part) const;
  SoNode *getPartFromThisCatalog(int part, SbBool makeIfNeeded, SbBool leafCheck, SbBool publicCheck);
  int setPartFromThisCatalog(int part, SoNode *node, SbBool anyPart);
  SoNode *getAnyPart(const SbName &name, SbBool makeIfNeeded, SbBool leafCheck, SbBool publicCheck);
  int setAnyPart(const SbName &name, SoNode *node, SbBool anyPart);

  const SoV1NodekitCatalog *catalog;
  int numEntries;
  std::vector<SoNode *> nodeList;

 private:
  void placeUnderParent(int part);
};

#endif
