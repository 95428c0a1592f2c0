#ifndef GLIMMORA_SOUPGRADER_H
#define GLIMMORA_SOUPGRADER_H

#include "SoGroup.h"
#include "SoSubNode.h"

class SbDict;

// Reads an object written by version 1.0 of the file format under an old
// class name and makes the object that replaces it. Upgraders are found
// by old class name; only version 1.0 files have any. An upgrader is a
// group so that an old group's children can be read into it.
class SoUpgrader : public SoGroup {
  SO_NODE_ABSTRACT_HEADER(SoUpgrader);

 public:
  // Registers the upgrader base and the version-1 classes, in their fixed
  // order; defined with those classes (nodekits/upgraders/SoV1Nodes.cpp).
  static void initClasses();

  // A new upgrader for the old class name (no reference taken), or NULL
  // unless the version is exactly 1.0 and one is registered.
  static SoUpgrader *getUpgrader(const SbName &className, float fileVersion);

  // Reads the old object's fields (and children) from in and makes its
  // replacement, entered under refName when that is not empty.
  virtual SbBool upgrade(SoInput *in, const SbName &refName, SoBase *&result);
  // The current node built from what was read; NULL on failure.
  virtual SoNode *createNewNode() = 0;

 protected:
  SoUpgrader();
  ~SoUpgrader() override;

  // Enters an upgrader type under the old class name; a later entry of
  // the same name replaces an earlier one.
  static void registerUpgrader(const SoType &type, const SbName &className, float version);

  // FALSE for upgraders whose old node has no children although the new
  // one is a group.
  SbBool isGroup;

 private:
  static SbDict *upgradeDict;
};

#endif
