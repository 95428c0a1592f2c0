/*
 * Describes an engine class's outputs by byte offset from the engine, so one table can find an
 * output in whichever instance it is given. Entries are added in order, and that position is the
 * index the lookups use. Declarations read from a file go through the same addOutput, but there
 * the outputs are allocated separately.
 */
#include "SoEngineOutputData.h"

#include "SoDebugError.h"
#include "SoEngine.h"
#include "SoEngineOutput.h"
#include "SoFieldData.h"
#include "SoInput.h"

namespace {
const SoEngineOutputEntry *entry(const SbPList &list, int i) {
  return static_cast<const SoEngineOutputEntry *>(list.get(i));
}
// An engine at 0x1000 with an output at 0x1040 gives 0x40, so an engine at 0x2000 has it at
// 0x2040. Signed, because an output allocated separately can lie below its engine.
intptr_t offsetOf(const SoEngine *engine, const SoEngineOutput *output) {
  return reinterpret_cast<intptr_t>(output) - reinterpret_cast<intptr_t>(engine);
}
}  // namespace

SoEngineOutputData::SoEngineOutputData(const SoEngineOutputData *parent) {
  if (parent == nullptr) return;
  // Entries are duplicated because each description deletes its own; the parent's come first and
  // so keep their indexes.
  for (int i = 0; i < parent->outputs.getLength(); i++)
    outputs.append(new SoEngineOutputEntry(*entry(parent->outputs, i)));
}

SoEngineOutputData::~SoEngineOutputData() {
  for (int i = 0; i < outputs.getLength(); i++) delete static_cast<SoEngineOutputEntry *>(outputs.get(i));
}

void SoEngineOutputData::addOutput(const SoEngine *engine, const char *outputName, const SoEngineOutput *output,
                                   SoType type) {
  SoEngineOutputEntry *e = new SoEngineOutputEntry;
  e->name = outputName;
  e->offset = offsetOf(engine, output);
  e->type = type;
  outputs.append(e);
}

const SbName &SoEngineOutputData::getOutputName(int index) const { return entry(outputs, index)->name; }

SoEngineOutput *SoEngineOutputData::getOutput(const SoEngine *engine, int index) const {
  return reinterpret_cast<SoEngineOutput *>(reinterpret_cast<intptr_t>(engine) + entry(outputs, index)->offset);
}

int SoEngineOutputData::getIndex(const SoEngine *engine, const SoEngineOutput *output) const {
  const intptr_t offset = offsetOf(engine, output);
  for (int i = 0; i < outputs.getLength(); i++)
    if (entry(outputs, i)->offset == offset) return i;
  SoDebugError::post("(internal) SoEngineOutputData::getIndex", "Did not find engineOutput");
  return 0;
}

const SoType &SoEngineOutputData::getType(int index) const { return entry(outputs, index)->type; }

namespace {

struct OutputDeclarations {
  SoEngineOutputData *data;
  SoEngine *engine;  // NULL: the declarations are read past
};

SbBool addDeclaredOutput(void *closure, const SbName &typeName, const SbName &outputName) {
  OutputDeclarations *d = static_cast<OutputDeclarations *>(closure);
  if (d->engine == nullptr) return TRUE;
  SoEngineOutput *output = new SoEngineOutput;
  // An unknown type name gives an output of the bad type, which no field
  // can connect to.
  d->data->addOutput(d->engine, outputName.getString(), output, SoType::fromName(typeName));
  // Without a container the output reports the bad type and SoField::connectFrom refuses it.
  output->setContainer(d->engine);
  return TRUE;
}

}  // namespace

SbBool SoEngineOutputData::readOutputTypes(SoInput *in, SoFieldContainer *container) {
  // Only unknown engines, which describe their own outputs, get outputs
  // from a declaration.
  const SoType unknownType = SoType::fromName("UnknownEngine");
  // If the name is not registered the type is bad, and a container of bad type must not match it.
  const SbBool makeOutputs = !unknownType.isBad() && container->getTypeId() == unknownType;
  OutputDeclarations d = {this, makeOutputs ? static_cast<SoEngine *>(container) : nullptr};
  return SoFieldData::readDeclarations(in, addDeclaredOutput, &d);
}
