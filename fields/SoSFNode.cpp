#include "SoSFNode.h"

#include "SoFieldObjects.h"
#include "SoNode.h"

SoType SoSFNode::classTypeId;

void SoSFNode::initClass() {
  if (!classTypeId.isBad()) return;
  classTypeId = SoType::createType(SoSField::getClassTypeId(), "SFNode", createInstance, 0);
}

void *SoSFNode::createInstance() { return new SoSFNode; }

SoSFNode::SoSFNode() : value(nullptr) {}

SoSFNode::~SoSFNode() {
  detachForwardConnections();
  setVal(nullptr);
}

void SoSFNode::setVal(SoNode *newValue) { SoFieldObjects::hold(this, value, newValue); }

void SoSFNode::setValue(SoNode *newValue) {
  setVal(newValue);
  valueChanged(TRUE);
}

const SoSFNode &SoSFNode::operator=(const SoSFNode &f) {
  setValue(f.getValue());
  return *this;
}

const SoField &SoSFNode::operator=(const SoField &f) {
  return *this = static_cast<const SoSFNode &>(f);
}

SbBool SoSFNode::isSame(const SoField &f) const {
  return getTypeId() == f.getTypeId() && *this == static_cast<const SoSFNode &>(f);
}

void SoSFNode::countWriteRefs(SoOutput *out) const {
  SoField::countWriteRefs(out);
  SoFieldObjects::countRefs(out, value);
}

SbBool SoSFNode::readValue(SoInput *in) {
  SoBase *base = nullptr;
  SbBool ok = SoFieldObjects::readObject(in, SoNode::getClassTypeId(), base);
  setVal(static_cast<SoNode *>(base));
  return ok;
}

void SoSFNode::writeValue(SoOutput *out) const { SoFieldObjects::writeObject(out, value); }
