#include "SoBase.h"

#include "SbDict.h"
#include "SoBaseList.h"
#include "SoDB.h"
#include "SoDataSensor.h"
#include "SoDebugError.h"
#include "SoNotList.h"
#include "SoSensorManager.h"

SoType SoBase::classTypeId;
SbDict *SoBase::nameDict = nullptr;
int SoBase::currentWriteCounter = 0;

namespace {
SbDictKey nameKey(const char *chars) { return reinterpret_cast<SbDictKey>(chars); }
}  // namespace

void SoBase::initClass() {
  classTypeId = SoType::createType(SoType::badType(), "Base");
  nameDict = new SbDict(251);
}

SoBase::SoBase() : writeState(0), refCount(0), name(new SbName) {}

SoBase::~SoBase() {
  if (name->getLength() > 0) removeName(this, name->getString());
  delete name;
}

void SoBase::unref() const {
  if (--refCount == 0) const_cast<SoBase *>(this)->destroy();
}

void SoBase::destroy() {
  // Data sensors detach themselves when told, which shortens the list.
  for (int i = auditors.getLength() - 1; i >= 0; i--) {
    if (auditors.getType(i) == SoNotRec::SENSOR) {
      static_cast<SoDataSensor *>(auditors.getObject(i))->dyingReference();
      int len = auditors.getLength();
      if (i > len) i = len;
    } else {
      SoDebugError::post("(internal) SoBase::destroy", "Got an auditor of type %d",
                         static_cast<int>(auditors.getType(i)));
    }
  }
  delete this;
}

SbName SoBase::getName() const { return *name; }

void SoBase::setName(const SbName &newName) {
  if (name->getLength() > 0) removeName(this, name->getString());
  delete name;
  name = nullptr;

  const char *s = newName.getString();
  SbBool bad = FALSE;
  if (s[0] != '\0') {
    if (!SbName::isBaseNameStartChar(s[0])) bad = TRUE;
    for (const char *p = s + 1; !bad && *p != '\0'; p++) {
      if (!SbName::isBaseNameChar(*p)) bad = TRUE;
    }
  }

  if (!bad) {
    name = new SbName(newName);
  } else {
    SbString good;
    if (!SbName::isBaseNameStartChar(s[0])) good += "_";
    for (const char *p = s; *p != '\0'; p++) {
      char c[2] = {SbName::isBaseNameChar(*p) ? *p : '_', '\0'};
      good += c;
    }
    name = new SbName(good);
  }

  if (name->getLength() > 0) addName(this, name->getString());
}

void SoBase::addName(SoBase *base, const char *chars) {
  void *value;
  SbPList *list;
  if (nameDict->find(nameKey(chars), value)) {
    list = static_cast<SbPList *>(value);
  } else {
    list = new SbPList;
    nameDict->enter(nameKey(chars), list);
  }
  list->append(base);
}

void SoBase::removeName(SoBase *base, const char *chars) {
  void *value;
  int index = -1;
  SbPList *list = nullptr;
  if (nameDict != nullptr && nameDict->find(nameKey(chars), value)) {
    list = static_cast<SbPList *>(value);
    index = list->find(base);
  }
  if (index < 0) {
    SoDebugError::post("SoBase::removeName", "Name \"%s\" (base %p) is not in dictionary", chars,
                       static_cast<void *>(base));
    return;
  }
  list->remove(index);
}

SoBase *SoBase::getNamedBase(const SbName &name, SoType type) {
  void *value;
  if (nameDict == nullptr || !nameDict->find(nameKey(name.getString()), value)) return nullptr;
  SbPList *list = static_cast<SbPList *>(value);
  for (int i = list->getLength() - 1; i >= 0; i--) {
    SoBase *b = static_cast<SoBase *>((*list)[i]);
    if (b->isOfType(type)) return b;
  }
  return nullptr;
}

int SoBase::getNamedBases(const SbName &name, SoBaseList &result, SoType type) {
  void *value;
  if (nameDict == nullptr || !nameDict->find(nameKey(name.getString()), value)) return 0;
  SbPList *list = static_cast<SbPList *>(value);
  int count = 0;
  for (int i = list->getLength() - 1; i >= 0; i--) {
    SoBase *b = static_cast<SoBase *>((*list)[i]);
    if (b->isOfType(type)) {
      result.append(b);
      count++;
    }
  }
  return count;
}

void SoBase::startNotify() {
  SoDB::notifyCount++;
  SoNotRec rec(this);
  SoNotList list;
  list.append(&rec);
  notify(&list);
  if (--SoDB::notifyCount == 0) {
    SoSensorManager *mgr = SoDB::getSensorManager();
    if (mgr != nullptr) mgr->processImmediateQueue();
  }
}

void SoBase::notify(SoNotList *list) { auditors.notify(list); }

void SoBase::addAuditor(void *auditor, SoNotRec::Type type) { auditors.append(auditor, type); }

void SoBase::removeAuditor(void *auditor, SoNotRec::Type type) {
  int index = auditors.find(auditor, type);
  if (index >= 0) auditors.remove(index);
}
