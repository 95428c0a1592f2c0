#include "SoEngineOutputData.h"

#include "SoDebugError.h"
#include "SoEngine.h"
#include "SoEngineOutput.h"
#include "SoInput.h"

namespace {
const SoEngineOutputEntry *entry(const SbPList &list, int i) {
  return static_cast<const SoEngineOutputEntry *>(list.get(i));
}
intptr_t offsetOf(const SoEngine *engine, const SoEngineOutput *output) {
  return reinterpret_cast<intptr_t>(output) - reinterpret_cast<intptr_t>(engine);
}
}  // namespace

SoEngineOutputData::SoEngineOutputData(const SoEngineOutputData *parent) {
  if (parent == nullptr) return;
  for (int i = 0; i < parent->outputs.getLength(); i++)
    outputs.append(new SoEngineOutputEntry(*entry(parent->outputs, i)));
}

SoEngineOutputData::~SoEngineOutputData() {
  for (int i = 0; i < outputs.getLength(); i++)
    delete static_cast<SoEngineOutputEntry *>(outputs.get(i));
}

void SoEngineOutputData::addOutput(const SoEngine *engine, const char *outputName,
                                   const SoEngineOutput *output, SoType type) {
  SoEngineOutputEntry *e = new SoEngineOutputEntry;
  e->name = outputName;
  e->offset = offsetOf(engine, output);
  e->type = type;
  outputs.append(e);
}

const SbName &SoEngineOutputData::getOutputName(int index) const {
  return entry(outputs, index)->name;
}

SoEngineOutput *SoEngineOutputData::getOutput(const SoEngine *engine, int index) const {
  return reinterpret_cast<SoEngineOutput *>(reinterpret_cast<intptr_t>(engine) +
                                            entry(outputs, index)->offset);
}

int SoEngineOutputData::getIndex(const SoEngine *engine, const SoEngineOutput *output) const {
  const intptr_t offset = offsetOf(engine, output);
  for (int i = 0; i < outputs.getLength(); i++)
    if (entry(outputs, i)->offset == offset) return i;
  SoDebugError::post("(internal) SoEngineOutputData::getIndex", "Did not find engineOutput");
  return 0;
}

const SoType &SoEngineOutputData::getType(int index) const { return entry(outputs, index)->type; }

SbBool SoEngineOutputData::readOutputTypes(SoInput *in, SoFieldContainer *container) {
  const SbBool binary = in->isBinary();
  int count = 0;
  char c;
  if (binary) {
    if (!in->read(count) || count < 0) return FALSE;
  } else {
    if (!in->read(c) || c != '[') return FALSE;
    if (!in->read(c)) return FALSE;
    if (c == ']') return TRUE;
    in->putBack(c);
  }

  const SoType unknownType = SoType::fromName("UnknownEngine");
  const SbBool makeOutputs = !unknownType.isBad() && container->getTypeId() == unknownType;

  for (int i = 0; !binary || i < count; i++) {
    // Type and output names are identifiers: text from a file never
    // reaches anything but a name lookup.
    SbName typeName, outputName;
    if (!in->read(typeName, TRUE) || typeName.getLength() == 0) return FALSE;
    if (!in->read(outputName, TRUE) || outputName.getLength() == 0) return FALSE;

    if (makeOutputs) {
      SoEngine *engine = static_cast<SoEngine *>(container);
      SoEngineOutput *output = new SoEngineOutput;
      // An unknown type name gives an output of the bad type, which no
      // field can connect to.
      addOutput(engine, outputName.getString(), output, SoType::fromName(typeName));
      output->setContainer(engine);
    }

    if (binary) continue;
    if (!in->read(c)) return FALSE;
    if (c == ']') return TRUE;
    if (c != ',') return FALSE;
    if (in->read(c)) {
      if (c == ']') return TRUE;
      in->putBack(c);
    }
  }
  return TRUE;
}
