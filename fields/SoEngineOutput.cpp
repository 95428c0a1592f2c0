#include "SoEngineOutput.h"

#include "SoEngine.h"
#include "SoEngineOutputData.h"
#include "SoField.h"
#include "SoFieldConverter.h"

SoEngineOutput::SoEngineOutput() : enabled(TRUE), container(nullptr) {}

// The list is released without touching the fields: a dying engine has no
// connections left (each holds a reference to it).
SoEngineOutput::~SoEngineOutput() {}

SoType SoEngineOutput::getConnectionType() const {
  if (container == nullptr) return SoType::badType();
  const SoEngineOutputData *od = container->getOutputData();
  if (od == nullptr) return SoType::badType();
  return od->getType(od->getIndex(container, this));
}

int SoEngineOutput::getForwardConnections(SoFieldList &list) const {
  int count = 0;
  for (int i = 0; i < connections.getLength(); i++) {
    SoField *field = connections.get(i);
    SoFieldContainer *cont = field->getContainer();
    if (cont != nullptr && cont->isOfType(SoFieldConverter::getClassTypeId()))
      count += static_cast<SoFieldConverter *>(cont)->getForwardConnections(list);
    else {
      list.append(field);
      count++;
    }
  }
  return count;
}

void SoEngineOutput::enable(SbBool flag) {
  flag = flag ? TRUE : FALSE;
  if (enabled == flag) return;
  for (int i = 0; i < connections.getLength(); i++) {
    SoField *field = connections.get(i);
    if (!field->testFlag(SoField::CONNECTION_ENABLED)) continue;
    if (flag)
      field->setFlag(SoField::NEEDS_EVALUATION, TRUE);
    else if (field->testFlag(SoField::NEEDS_EVALUATION))
      field->evaluateConnection();  // still enabled: the new value comes in
  }
  enabled = flag;
  // Fields marked stale here were not told.
  if (flag && container != nullptr) container->outputsTold = FALSE;
}

SbBool SoEngineOutput::isWritingField(int i) const {
  return connections.get(i)->testFlag(SoField::IS_ENGINE_MODIFYING);
}

void SoEngineOutput::addConnection(SoField *field) {
  connections.append(field);
  if (container != nullptr) {
    container->ref();
    container->mustEvaluate = TRUE;
    container->outputsTold = FALSE;
  }
}

void SoEngineOutput::removeConnection(SoField *field) {
  int index = connections.find(field);
  if (index < 0) return;
  connections.remove(index);
  // The last connection of an engine nobody else holds destroys it.
  if (container != nullptr) container->unref();
}
