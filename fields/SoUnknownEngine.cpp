/*
 * Holds the place of an engine of an unknown class: each instance owns its input and output
 * descriptions and the fields and outputs listed in them. The constructor starts both descriptions
 * from the class-wide ones, copy() rebuilds the same entries on a new instance, and
 * writeInstance() writes them under the stored class name. Since nothing is shared between
 * instances, the destructor has to release it all.
 */
#include "SoUnknownEngine.h"

#include <cstdlib>
#include <cstring>

#include "SoEngineOutputList.h"
#include "SoField.h"
#include "SoFieldList.h"
#include "SoOutput.h"

SO_ENGINE_SOURCE(SoUnknownEngine);

void SoUnknownEngine::initClass() { SO_ENGINE_INIT_CLASS(SoUnknownEngine, SoEngine, "UnknownEngine"); }

SoUnknownEngine::SoUnknownEngine() : className(nullptr) {
  SO_ENGINE_CONSTRUCTOR(SoUnknownEngine);
  isBuiltIn = FALSE;
  instanceInputData = new SoFieldData(inputData);
  instanceOutputData = new SoEngineOutputData(outputData);
}

SoUnknownEngine::~SoUnknownEngine() {
  // Both lists are filled while the descriptions still exist, since the descriptions are what
  // locate the fields and outputs. They can go only after their members.
  SoFieldList fields;
  getFields(fields);
  SoEngineOutputList outputs;
  getOutputs(outputs);
  for (int i = 0; i < fields.getLength(); i++) delete fields[i];
  for (int i = 0; i < outputs.getLength(); i++) delete outputs[i];
  delete instanceInputData;
  delete instanceOutputData;
  free(className);
}

void SoUnknownEngine::setClassName(const char *name) {
  // The name is strdup memory, so it is released with free, not delete. Null leaves the engine
  // without a name.
  free(className);
  className = name != nullptr ? strdup(name) : nullptr;
}

SoEngine *SoUnknownEngine::copy(SbBool copyConnections) const {
  SoUnknownEngine *newEngine = new SoUnknownEngine;
  newEngine->setClassName(className);
  if (instanceInputData == nullptr) return newEngine;

  for (int i = 0; i < instanceInputData->getNumFields(); i++) {
    SoField *field = instanceInputData->getField(this, i);
    SoField *newField = static_cast<SoField *>(field->getTypeId().createInstance());
    // A type that can't make an instance is left out of the copy, so input indices may differ
    // between the two engines.
    if (newField == nullptr) continue;
    newField->setContainer(newEngine);
    newEngine->instanceInputData->addField(newEngine, instanceInputData->getFieldName(i).getString(), newField);
  }
  for (int i = 0; i < instanceOutputData->getNumOutputs(); i++) {
    SoEngineOutput *output = instanceOutputData->getOutput(this, i);
    SoEngineOutput *newOutput = new SoEngineOutput;
    newEngine->instanceOutputData->addOutput(newEngine, instanceOutputData->getOutputName(i).getString(), newOutput,
                                             output->getConnectionType());
    newOutput->setContainer(newEngine);
  }
  // Each instance has its own description (its fields live apart from
  // it), so the values are copied field by field.
  for (int i = 0; i < newEngine->instanceInputData->getNumFields(); i++) {
    SoField *to = newEngine->instanceInputData->getField(newEngine, i);
    // Looked up by name rather than by index, because skipped inputs shift the positions.
    const SoField *from = getField(newEngine->instanceInputData->getFieldName(i));
    if (from != nullptr) SoFieldData::overlayField(to, from, copyConnections);
  }
  return newEngine;
}

void SoUnknownEngine::writeInstance(SoOutput *out) {
  // The counting pass only registers the reference; text is produced in the later pass.
  if (out->getStage() == SoOutput::COUNT_REFS) {
    addWriteReference(out, FALSE);
    return;
  }
  if (writeHeader(out, className)) return;
  if (instanceInputData != nullptr) {
    instanceInputData->write(out, this, "inputs");
    writeOutputTypes(out);
  }
  writeFooter(out);
}
