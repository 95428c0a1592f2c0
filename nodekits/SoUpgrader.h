#ifndef GLIMMORA_SOUPGRADER_H
#define GLIMMORA_SOUPGRADER_H

#include "SoGroup.h"

// Reads an object written by version 1.0 of the file format under an old
// class name and makes the object that replaces it. Upgraders are found
// by old class name and version; only version 1.0 has any.
class SoUpgrader : public SoGroup {
 public:
  static void initClass();
  // Registers the upgrader base and the version-1 classes, in their fixed
  // order.
  static void initClasses();
  static SoType getClassTypeId() { return classTypeId; }
  SoType getTypeId() const override { return classTypeId; }

  // A new upgrader for the old class name, or NULL unless the version is
  // exactly 1.0 and one is registered.
  static SoUpgrader *getUpgrader(const SbName &className, float fileVersion);

  // Reads the old object's body from in and makes its replacement
  // (entering refName for it when not empty). TRUE on success.
  virtual SbBool upgrade(SoInput *in, const SbName &refName, SoBase *&result);

 protected:
  SoUpgrader();
  ~SoUpgrader() override;

  // Enters an upgrader type under the old class name for a version.
  static void registerUpgrader(SoType type, const SbName &className, float version);

 private:
  static SoType classTypeId;
  static SbDict *upgradeDict;
  static SoTypeList upgraderTypes;
};

#endif
