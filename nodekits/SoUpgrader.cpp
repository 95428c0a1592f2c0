/*
 * Finds and runs converters for objects from version 1.0 files. registerUpgrader files a type
 * under an old class name, getUpgrader creates an instance for that name, and upgrade reads the
 * old body into the upgrader itself before filling the replacement. initClass must run first,
 * because without the table registration does nothing and lookups return NULL.
 */
#include "SoUpgrader.h"

#include "SbDict.h"
#include "SoInput.h"

SO_NODE_ABSTRACT_SOURCE(SoUpgrader);
SbDict *SoUpgrader::upgradeDict = nullptr;

namespace {
// Keys are string addresses, not text. This works because SbName keeps one copy of each distinct
// string, so equal names share an address.
SbDictKey upgraderKey(const SbName &name) { return reinterpret_cast<SbDictKey>(name.getString()); }

SoTypeList &upgraderTypes() {
  static SoTypeList types;
  return types;
}
}  // namespace

void SoUpgrader::initClass() {
  SO_NODE_INIT_ABSTRACT_CLASS(SoUpgrader, SoGroup, "Upgrader");
  classTypeId.makeInternal();
  if (upgradeDict == nullptr) upgradeDict = new SbDict(50);
}

void SoUpgrader::initClasses() {
  SoUpgrader::initClass();
  // The version-1 upgrade classes, in their fixed order. Until their
  // classes are part of the program they hold their type and action-method
  // index only, and no upgrader is registered for them.
  static const char *const versionOne[] = {
      "SoV1CustomNode", "SoV1DrawStyle", "SoV1Environment", "SoV1IndexedTriangleMesh",
      "SoV1LayerGroup", "SoV1LightModel", "SoV1Material", "SoV1PickStyle", "SoV1Separator",
      "SoV1ShapeHints", "SoV1Texture2", "SoV1Text3", "SoV1TextureCoordinateCube",
      "SoV1TextureCoordinateCylinder", "SoV1TextureCoordinateEnvironment",
      "SoV1TextureCoordinatePlane", "SoV1TextureCoordinateSphere"};
  // Each call takes the next action method index, so reordering the names would change the
  // indices.
  for (const char *name : versionOne) registerStandIn(name, classTypeId);
}

SoType SoUpgrader::registerStandIn(const char *name, SoType parent) {
  // The null creation function makes canCreateInstance fail, so these types cannot be
  // instantiated.
  SoType t = SoType::createType(parent, name, nullptr, static_cast<short>(nextActionMethodIndex++));
  t.makeInternal();
  return t;
}

SoUpgrader::SoUpgrader() : isGroup(TRUE) {
  SO_NODE_CONSTRUCTOR(SoUpgrader);
  isBuiltIn = TRUE;
}

SoUpgrader::~SoUpgrader() {}

void SoUpgrader::registerUpgrader(const SoType &type, const SbName &className, float) {
  if (upgradeDict == nullptr) return;
  // The type is kept in a list of its own and the table holds its place
  // (plus one): the caller's type object may be a temporary.
  upgraderTypes().append(type);
  // Stores the length after appending: the first type is entered as 1, and getUpgrader then reads
  // types[1 - 1].
  upgradeDict->enter(upgraderKey(className),
                     reinterpret_cast<void *>(static_cast<intptr_t>(upgraderTypes().getLength())));
}

SoUpgrader *SoUpgrader::getUpgrader(const SbName &className, float fileVersion) {
  if (static_cast<double>(fileVersion) != 1.0 || upgradeDict == nullptr) return nullptr;
  void *value;
  if (!upgradeDict->find(upgraderKey(className), value)) return nullptr;
  const SoTypeList &types = upgraderTypes();
  SoType type = types[static_cast<int>(reinterpret_cast<intptr_t>(value)) - 1];
  if (!type.canCreateInstance()) return nullptr;
  return static_cast<SoUpgrader *>(type.createInstance());
}

SbBool SoUpgrader::upgrade(SoInput *in, const SbName &refName, SoBase *&result) {
  result = nullptr;
  const SoFieldData *fd = getFieldData();
  if (fd != nullptr && !fd->read(in, this, FALSE)) return FALSE;
  SoNode *made = createNewNode();
  if (made == nullptr) return FALSE;
  result = made;
  // Entered before the children are read, so a child can refer back to this name.
  if (refName.getLength() > 0) in->addReference(refName, made);
  if (!isGroup || !made->isOfType(SoGroup::getClassTypeId())) return TRUE;
  SbBool ok = readChildren(in);
  // Here result is already set, unlike the earlier failures, which leave it NULL.
  if (!ok) return FALSE;
  SoGroup *group = static_cast<SoGroup *>(made);
  SbBool wasEnabled = group->enableNotify(FALSE);
  for (int i = 0; i < getNumChildren(); i++) group->addChild(getChild(i));
  group->enableNotify(wasEnabled);
  return ok;
}
