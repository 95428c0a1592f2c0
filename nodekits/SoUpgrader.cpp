#include "SoUpgrader.h"

#include "SbDict.h"

SoType SoUpgrader::classTypeId;
SbDict *SoUpgrader::upgradeDict = nullptr;
SoTypeList SoUpgrader::upgraderTypes;

namespace {
SbDictKey upgraderKey(const SbName &name) {
  return reinterpret_cast<SbDictKey>(name.getString());
}
}  // namespace

void SoUpgrader::initClass() {
  classTypeId = SoType::createType(SoGroup::getClassTypeId(), "Upgrader", nullptr,
                                   static_cast<short>(nextActionMethodIndex++));
  if (upgradeDict == nullptr) upgradeDict = new SbDict(251);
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
  for (const char *name : versionOne) {
    SoType t = SoType::createType(classTypeId, name, nullptr,
                                  static_cast<short>(nextActionMethodIndex++));
    t.makeInternal();
  }
}

SoUpgrader::SoUpgrader() {}

SoUpgrader::~SoUpgrader() {}

void SoUpgrader::registerUpgrader(SoType type, const SbName &className, float version) {
  if (version != 1.0f || upgradeDict == nullptr) return;
  upgraderTypes.append(type);
  upgradeDict->enter(upgraderKey(className),
                     reinterpret_cast<void *>(static_cast<intptr_t>(upgraderTypes.getLength())));
}

SoUpgrader *SoUpgrader::getUpgrader(const SbName &className, float fileVersion) {
  if (fileVersion != 1.0f || upgradeDict == nullptr) return nullptr;
  void *value;
  if (!upgradeDict->find(upgraderKey(className), value)) return nullptr;
  int index = static_cast<int>(reinterpret_cast<intptr_t>(value)) - 1;
  return static_cast<SoUpgrader *>(upgraderTypes[index].createInstance());
}

SbBool SoUpgrader::upgrade(SoInput *, const SbName &, SoBase *&result) {
  result = nullptr;
  return FALSE;
}
