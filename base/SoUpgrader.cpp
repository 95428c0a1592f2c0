#include "SoUpgrader.h"

#include "SbDict.h"
#include "SoInput.h"

SO_NODE_ABSTRACT_SOURCE(SoUpgrader);
SbDict *SoUpgrader::upgradeDict = nullptr;

namespace {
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
  if (refName.getLength() > 0) in->addReference(refName, made);
  if (!isGroup || !made->isOfType(SoGroup::getClassTypeId())) return TRUE;
  // Children read before a failing one move over too, as a group keeps
  // them: they can hold the only reference to objects named in the file.
  SbBool ok = readChildren(in);
  SoGroup *group = static_cast<SoGroup *>(made);
  SbBool wasEnabled = group->enableNotify(FALSE);
  for (int i = 0; i < getNumChildren(); i++) group->addChild(getChild(i));
  group->enableNotify(wasEnabled);
  return ok;
}
