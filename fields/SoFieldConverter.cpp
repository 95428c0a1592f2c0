/*
 * Finds what a converter is connected to by collecting its inputs or outputs afresh on each call
 * and asking them in turn, so nothing is cached that could go stale.
 */
#include "SoFieldConverter.h"

#include "SoEngineOutputList.h"
#include "SoField.h"
#include "SoFieldList.h"

SO_ENGINE_ABSTRACT_SOURCE(SoFieldConverter);

void SoFieldConverter::initClass() { SO_ENGINE_INIT_ABSTRACT_CLASS(SoFieldConverter, SoEngine, "FieldConverter"); }

SoFieldConverter::SoFieldConverter() {
  SO_ENGINE_CONSTRUCTOR(SoFieldConverter);
  isBuiltIn = FALSE;
}

SoFieldConverter::~SoFieldConverter() {}

SoField *SoFieldConverter::getConnectedInput() {
  SoFieldList inputs;
  getFields(inputs);
  for (int i = 0; i < inputs.getLength(); i++)
    if (inputs[i]->isConnected()) return inputs[i];
  return nullptr;
}

// Sums what each output appends. The list is not cleared first, so the result can be smaller than
// the list's length.
int SoFieldConverter::getForwardConnections(SoFieldList &list) const {
  SoEngineOutputList outputs;
  getOutputs(outputs);
  int count = 0;
  for (int i = 0; i < outputs.getLength(); i++) count += outputs[i]->getForwardConnections(list);
  return count;
}
