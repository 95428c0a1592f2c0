#include "SoSFPath.h"

#include "SoFieldObjects.h"
#include "SoNotList.h"
#include "SoPath.h"

SoType SoSFPath::classTypeId;

void SoSFPath::initClass() {
  if (!classTypeId.isBad()) return;
  classTypeId = SoType::createType(SoSField::getClassTypeId(), "SFPath", createInstance, 0);
}

void *SoSFPath::createInstance() { return new SoSFPath; }

SoSFPath::SoSFPath() : value(nullptr), head(nullptr) {}

SoSFPath::~SoSFPath() {
  detachForwardConnections();
  setVal(nullptr);
}

void SoSFPath::setVal(SoPath *newValue) { SoFieldObjects::holdPath(this, value, head, newValue); }

void SoSFPath::notify(SoNotList *list) {
  if (value == nullptr) return;
  const SoBase *changed = list->getFirstRec()->getBase();
  SbBool relevant = changed == value || value->isRelevantNotification(list);
  SoFieldObjects::followHead(this, value, head);
  if (relevant) SoField::notify(list);
}

void SoSFPath::setValue(SoPath *newValue) {
  setVal(newValue);
  valueChanged(TRUE);
}

const SoSFPath &SoSFPath::operator=(const SoSFPath &f) {
  setValue(f.getValue());
  return *this;
}

const SoField &SoSFPath::operator=(const SoField &f) {
  return *this = static_cast<const SoSFPath &>(f);
}

SbBool SoSFPath::isSame(const SoField &f) const {
  return getTypeId() == f.getTypeId() && *this == static_cast<const SoSFPath &>(f);
}

void SoSFPath::countWriteRefs(SoOutput *out) const {
  SoField::countWriteRefs(out);
  SoFieldObjects::countRefs(out, value);
}

SbBool SoSFPath::readValue(SoInput *in) {
  SoBase *base = nullptr;
  SbBool ok = SoFieldObjects::readObject(in, SoPath::getClassTypeId(), base);
  setVal(static_cast<SoPath *>(base));
  return ok;
}

void SoSFPath::writeValue(SoOutput *out) const { SoFieldObjects::writeObject(out, value); }
