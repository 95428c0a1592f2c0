/*
 * Registers one engine class as the converter from the registered field types to the trigger
 * field, and gives each instance an input field made on demand; the notification in SoEngine does
 * the work, as evaluate is empty.
 */
#include "SoConvToTrigger.h"

#include "SoDB.h"
#include "SoSFTrigger.h"

SO_ENGINE_SOURCE(SoConvToTrigger);

void SoConvToTrigger::initClass() {
  SO_ENGINE_INIT_CLASS(SoConvToTrigger, SoFieldConverter, "SoConvToTrigger");
  classTypeId.makeInternal();

  // Every field type registered so far (the abstract bases included) can
  // drive a trigger field.
  const SoType trigger = SoSFTrigger::getClassTypeId();
  SoTypeList types;
  SoType::getAllDerivedFrom(SoField::getClassTypeId(), types);
  for (int i = 0; i < types.getLength(); i++) {
    if (types[i] == trigger) continue;
    SoDB::addConverter(types[i], trigger, classTypeId);
  }
}

SoConvToTrigger::SoConvToTrigger() : input(nullptr) {
  SO_ENGINE_CONSTRUCTOR(SoConvToTrigger);
  SO_ENGINE_ADD_OUTPUT(output, SoSFTrigger);
  instanceInputData = new SoFieldData(inputData);
  isBuiltIn = FALSE;
}

SoConvToTrigger::~SoConvToTrigger() {
  delete instanceInputData;
  delete input;
}

// An instance takes one input: a second call returns null, and a type that cannot be instantiated
// leaves the input unset.
SoField *SoConvToTrigger::getInput(SoType type) {
  if (input != nullptr) return nullptr;
  input = static_cast<SoField *>(type.createInstance());
  if (input == nullptr) return nullptr;
  input->setContainer(this);
  instanceInputData->addField(this, "input", input);
  return input;
}

SoEngineOutput *SoConvToTrigger::getOutput(SoType) { return &output; }
