// The engines whose value type is chosen per instance: gate, select-one
// and concatenate. Each builds its typed input(s) and output at run time
// and keeps input and output descriptions of its own.

#include <cstdio>

#include "SoConcatenate.h"
#include "SoFieldContainer.h"
#include "SoGate.h"
#include "SoInput.h"
#include "SoMFBitMask.h"
#include "SoMFBool.h"
#include "SoMFColor.h"
#include "SoMFEnum.h"
#include "SoMFFloat.h"
#include "SoMFLong.h"
#include "SoMFMatrix.h"
#include "SoMFName.h"
#include "SoMFNode.h"
#include "SoMFPath.h"
#include "SoMFPlane.h"
#include "SoMFRotation.h"
#include "SoMFShort.h"
#include "SoMFString.h"
#include "SoMFTime.h"
#include "SoMFULong.h"
#include "SoMFUShort.h"
#include "SoMFVec2f.h"
#include "SoMFVec3f.h"
#include "SoMFVec4f.h"
#include "SoNode.h"
#include "SoOutput.h"
#include "SoPath.h"
#include "SoReadError.h"
#include "SoSFBitMask.h"
#include "SoSFBool.h"
#include "SoSFColor.h"
#include "SoSFEnum.h"
#include "SoSFFloat.h"
#include "SoSFLong.h"
#include "SoSFMatrix.h"
#include "SoSFName.h"
#include "SoSFNode.h"
#include "SoSFPath.h"
#include "SoSFPlane.h"
#include "SoSFRotation.h"
#include "SoSFShort.h"
#include "SoSFString.h"
#include "SoSFTime.h"
#include "SoSFULong.h"
#include "SoSFUShort.h"
#include "SoSFVec2f.h"
#include "SoSFVec3f.h"
#include "SoSFVec4f.h"
#include "SoSelectOne.h"

namespace {

// What the engines do with the values of one multiple-value type.
struct TypedValues {
  SoType multiType;   // the multiple-value type
  SoType singleType;  // its single-value counterpart
  // Stores every value of from into to, from position offset on.
  void (*copyValues)(SoMField *to, int offset, const SoMField *from);
  // Sets the single-value field to value index of from.
  void (*selectValue)(SoField *to, const SoMField *from, int index);
};

// Bit masks go through the enumeration classes' value operations.
template <class MF, class SF, class CopyMF = MF, class CopySF = SF>
TypedValues typedValues() {
  TypedValues t;
  t.multiType = MF::getClassTypeId();
  t.singleType = SF::getClassTypeId();
  t.copyValues = [](SoMField *to, int offset, const SoMField *from) {
    const CopyMF *src = static_cast<const CopyMF *>(from);
    const int n = src->getNum();
    if (n > 0) static_cast<CopyMF *>(to)->setValues(offset, n, src->getValues(0));
  };
  t.selectValue = [](SoField *to, const SoMField *from, int index) {
    static_cast<CopySF *>(to)->setValue((*static_cast<const CopyMF *>(from))[index]);
  };
  return t;
}

// The number of value types the engines know; a multiple-value type
// outside the table has this index and its values are not copied.
const int kOtherType = 20;

const TypedValues &typedValuesAt(int index) {
  static const TypedValues table[kOtherType] = {typedValues<SoMFBitMask, SoSFBitMask, SoMFEnum, SoSFEnum>(),
                                                typedValues<SoMFBool, SoSFBool>(),
                                                typedValues<SoMFColor, SoSFColor>(),
                                                typedValues<SoMFEnum, SoSFEnum>(),
                                                typedValues<SoMFFloat, SoSFFloat>(),
                                                typedValues<SoMFLong, SoSFLong>(),
                                                typedValues<SoMFMatrix, SoSFMatrix>(),
                                                typedValues<SoMFName, SoSFName>(),
                                                typedValues<SoMFNode, SoSFNode>(),
                                                typedValues<SoMFPath, SoSFPath>(),
                                                typedValues<SoMFPlane, SoSFPlane>(),
                                                typedValues<SoMFRotation, SoSFRotation>(),
                                                typedValues<SoMFShort, SoSFShort>(),
                                                typedValues<SoMFString, SoSFString>(),
                                                typedValues<SoMFTime, SoSFTime>(),
                                                typedValues<SoMFULong, SoSFULong>(),
                                                typedValues<SoMFUShort, SoSFUShort>(),
                                                typedValues<SoMFVec2f, SoSFVec2f>(),
                                                typedValues<SoMFVec3f, SoSFVec3f>(),
                                                typedValues<SoMFVec4f, SoSFVec4f>()};
  return table[index];
}

int valueTypeIndexOf(SoType type) {
  for (int i = 0; i < kOtherType; i++)
    if (typedValuesAt(i).multiType == type) return i;
  return kOtherType;
}

// A new, empty field of a multiple-value type, or NULL for any other type.
SoMField *createMultiField(SoType type) {
  if (!type.isDerivedFrom(SoMField::getClassTypeId())) return nullptr;
  return static_cast<SoMField *>(type.createInstance());
}

// The scene file form shared by the three engines: the header, the "type"
// entry naming the value type, the inputs that are not default, the footer.
void writeTyped(SoEngine *engine, SoOutput *out, const SoSFName &fieldTypeName) {
  if (out->getStage() == SoOutput::COUNT_REFS) {
    engine->addWriteReference(out, FALSE);
    return;
  }
  if (engine->writeHeader(out, nullptr)) return;
  if (out->isBinary()) {
    fieldTypeName.write(out, "type");
  } else {
    // The type is a registered type name (an identifier): written bare.
    const SbBool compact = out->isCompact();
    out->indent();
    out->write("type");
    out->write(compact ? ' ' : '\t');
    out->write(fieldTypeName.getValue().getString());
    out->write(compact ? ' ' : '\n');
  }
  engine->getFieldData()->write(out, engine);
  engine->writeFooter(out);
}

// Reads the leading "type" entry; on success the type is a multiple-value
// field type whose fields can be made.
SbBool readType(SoInput *in, const char *className, SoSFName &fieldTypeName, SoType &type) {
  SbName word;
  if (!in->read(word, TRUE) || word != "type" || !fieldTypeName.read(in, "type") || fieldTypeName.isConnected()) {
    SoReadError::post(in, "%s is missing type field", className);
    return FALSE;
  }
  // The name comes from the file: only an identifier naming a registered
  // multiple-value type whose fields can be made is accepted.
  type = SoType::fromName(fieldTypeName.getValue());
  SoMField *probe = createMultiField(type);
  if (probe == nullptr) {
    SoReadError::post(in, "\"%s\" is not a type of MField", fieldTypeName.getValue().getString());
    return FALSE;
  }
  delete probe;
  return TRUE;
}

// A typed input of the engine, entered under name in its description;
// NULL for a type whose fields cannot be made.
SoMField *addTypedInput(SoEngine *engine, SoFieldData *inputs, SoType type, const char *name) {
  SoMField *field = createMultiField(type);
  if (field == nullptr) return nullptr;
  inputs->addField(engine, name, field);
  field->setContainer(engine);
  return field;
}

// The output, made at run time, entered under "output" with the type of its
// values unless that type is bad.
SoEngineOutput *addTypedOutput(SoEngine *engine, SoEngineOutputData *outputs, SoType type) {
  SoEngineOutput *output = new SoEngineOutput;
  output->setContainer(engine);
  if (!type.isBad()) outputs->addOutput(engine, "output", output, type);
  return output;
}

}  // namespace

// What the three engines share: the instance descriptions started from the
// class ones (in the default constructor), the constructor taking a type,
// the scene file form and copying. typedSetup is run by the typed
// constructor before setup.
#define SO_TYPED_ENGINE_INSTANCE_DATA()                      \
  do {                                                       \
    instanceInputData = new SoFieldData(inputData);          \
    instanceOutputData = new SoEngineOutputData(outputData); \
  } while (0)

#define SO_TYPED_ENGINE_SOURCE(className, typedSetup)                                    \
  className::className(SoType inputType) : className() {                                 \
    isBuiltIn = FALSE;                                                                   \
    typedSetup;                                                                          \
    setup(inputType);                                                                    \
    fieldTypeName.setValue(inputType.getName());                                         \
    isBuiltIn = TRUE;                                                                    \
  }                                                                                      \
  SbBool className::readInstance(SoInput *in, unsigned short flags) {                    \
    SoType type;                                                                         \
    if (!readType(in, #className, fieldTypeName, type)) return FALSE;                    \
    setup(type);                                                                         \
    return SoFieldContainer::readInstance(in, flags);                                    \
  }                                                                                      \
  void className::writeInstance(SoOutput *out) { writeTyped(this, out, fieldTypeName); } \
  SoEngine *className::copy(SbBool copyConnections) const {                              \
    className *twin = new className(SoType::fromName(fieldTypeName.getValue()));         \
    twin->copyFieldValues(this, copyConnections);                                        \
    return twin;                                                                         \
  }

namespace {}  // namespace

// ---------------------------------------------------------------------------
// SoGate
// ---------------------------------------------------------------------------

SO_ENGINE_SOURCE(SoGate);

void SoGate::initClass() { SO_ENGINE_INIT_CLASS(SoGate, SoEngine, "Gate"); }

SoGate::SoGate() : input(nullptr), output(nullptr), valueTypeIndex(kOtherType) {
  SO_ENGINE_CONSTRUCTOR(SoGate);
  isBuiltIn = FALSE;
  SO_ENGINE_ADD_INPUT(enable, (FALSE));
  SO_ENGINE_ADD_INPUT(trigger, ());
  SO_TYPED_ENGINE_INSTANCE_DATA();
  isBuiltIn = TRUE;
}

SO_TYPED_ENGINE_SOURCE(SoGate, (void)0)

SoGate::~SoGate() {
  delete instanceInputData;
  delete instanceOutputData;
  delete input;
  delete output;
}

void SoGate::setup(SoType inputType) {
  if (input != nullptr || output != nullptr) return;  // set up once only
  valueTypeIndex = valueTypeIndexOf(inputType);
  input = addTypedInput(this, instanceInputData, inputType, "input");
  if (input != nullptr) output = addTypedOutput(this, instanceOutputData, inputType);
}

void SoGate::inputChanged(SoField *whichInput) {
  if (output == nullptr) return;
  if (whichInput == &enable)
    output->enable(enable.getValue());
  else if (whichInput == &trigger)
    output->enable(TRUE);
}

void SoGate::evaluate() {
  trigger.getValue();
  if (output == nullptr || !output->isEnabled()) return;
  const int n = input->getNum();
  for (int i = 0; i < output->getNumConnections(); i++) {
    if (!output->isWritingField(i)) continue;
    SoMField *to = static_cast<SoMField *>((*output)[i]);
    if (valueTypeIndex < kOtherType) typedValuesAt(valueTypeIndex).copyValues(to, 0, input);
    to->setNum(n);
  }
  // A touch of trigger lets this one evaluation through.
  output->enable(enable.getValue());
}

// ---------------------------------------------------------------------------
// SoSelectOne
// ---------------------------------------------------------------------------

SO_ENGINE_SOURCE(SoSelectOne);

void SoSelectOne::initClass() { SO_ENGINE_INIT_CLASS(SoSelectOne, SoEngine, "SelectOne"); }

SoSelectOne::SoSelectOne() : input(nullptr), output(nullptr), valueTypeIndex(kOtherType) {
  SO_ENGINE_CONSTRUCTOR(SoSelectOne);
  isBuiltIn = FALSE;
  SO_ENGINE_ADD_INPUT(index, (0));
  SO_TYPED_ENGINE_INSTANCE_DATA();
  isBuiltIn = TRUE;
}

// -1 selects nothing. It is no default for a reader (which starts at 0),
// so it is always written.
SO_TYPED_ENGINE_SOURCE(SoSelectOne, index.setValue(-1))

SoSelectOne::~SoSelectOne() {
  delete instanceInputData;
  delete instanceOutputData;
  delete input;
  delete output;
}

void SoSelectOne::setup(SoType inputType) {
  if (input != nullptr || output != nullptr) return;  // set up once only
  valueTypeIndex = valueTypeIndexOf(inputType);
  input = addTypedInput(this, instanceInputData, inputType, "input");
  // A type outside the table has an output that no description names.
  if (input != nullptr)
    output = addTypedOutput(this, instanceOutputData,
                            valueTypeIndex < kOtherType ? typedValuesAt(valueTypeIndex).singleType : SoType::badType());
}

void SoSelectOne::evaluate() {
  if (output == nullptr || !output->isEnabled()) return;
  const int i = index.getValue();
  // Nothing outside the input's values is selected.
  if (i < 0 || i >= input->getNum() || valueTypeIndex == kOtherType) return;
  for (int c = 0; c < output->getNumConnections(); c++) {
    if (output->isWritingField(c)) typedValuesAt(valueTypeIndex).selectValue((*output)[c], input, i);
  }
}

// ---------------------------------------------------------------------------
// SoConcatenate
// ---------------------------------------------------------------------------

SO_ENGINE_SOURCE(SoConcatenate);

void SoConcatenate::initClass() { SO_ENGINE_INIT_CLASS(SoConcatenate, SoEngine, "Concatenate"); }

SoConcatenate::SoConcatenate() : input(), output(nullptr), valueTypeIndex(kOtherType) {
  SO_ENGINE_CONSTRUCTOR(SoConcatenate);
  isBuiltIn = FALSE;
  SO_TYPED_ENGINE_INSTANCE_DATA();
  isBuiltIn = TRUE;
}

SO_TYPED_ENGINE_SOURCE(SoConcatenate, (void)0)

SoConcatenate::~SoConcatenate() {
  delete instanceInputData;
  delete instanceOutputData;
  for (SoMField *f : input) delete f;
  delete output;
}

void SoConcatenate::setup(SoType inputType) {
  if (input[0] != nullptr || output != nullptr) return;  // set up once only
  valueTypeIndex = valueTypeIndexOf(inputType);
  SoMField *probe = createMultiField(inputType);
  if (probe == nullptr) return;
  delete probe;
  for (int i = 0; i < NUM_INPUTS; i++) {
    char name[16];
    snprintf(name, sizeof(name), "input%d", i);
    input[i] = addTypedInput(this, instanceInputData, inputType, name);
  }
  output = addTypedOutput(this, instanceOutputData, inputType);
}

void SoConcatenate::evaluate() {
  if (output == nullptr || !output->isEnabled()) return;
  for (int c = 0; c < output->getNumConnections(); c++) {
    if (!output->isWritingField(c)) continue;
    SoMField *to = static_cast<SoMField *>((*output)[c]);
    int offset = 0;
    for (SoMField *from : input) {
      const int n = from->getNum();
      if (n == 0) continue;
      if (valueTypeIndex < kOtherType) typedValuesAt(valueTypeIndex).copyValues(to, offset, from);
      offset += n;
    }
    to->setNum(offset);
  }
}
