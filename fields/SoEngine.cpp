#include "SoEngine.h"

#include "SoBuiltinFieldConverter.h"
#include "SoConvToTrigger.h"
#include "SoEngineList.h"
#include "SoEngineOutputList.h"
#include "SoField.h"
#include "SoFieldConverter.h"
#include "SoFieldData.h"
#include "SoNotList.h"
#include "SoOutput.h"
#include "SoUnknownEngine.h"

#include "SoComposeMatrix.h"
#include "SoComposeRotation.h"
#include "SoComposeRotationFromTo.h"
#include "SoComposeVec2f.h"
#include "SoComposeVec3f.h"
#include "SoComposeVec4f.h"
#include "SoDecomposeMatrix.h"
#include "SoDecomposeRotation.h"
#include "SoDecomposeVec2f.h"
#include "SoDecomposeVec3f.h"
#include "SoDecomposeVec4f.h"
#include "SoInterpolate.h"
#include "SoBoolOperation.h"
#include "SoCalculator.h"
#include "SoComputeBoundingBox.h"
#include "SoConcatenate.h"
#include "SoCounter.h"
#include "SoElapsedTime.h"
#include "SoOneShot.h"
#include "SoTimeCounter.h"
#include "SoGate.h"
#include "SoOnOff.h"
#include "SoSelectOne.h"
#include "SoTransformVec3f.h"
#include "SoTriggerAny.h"

SoType SoEngine::classTypeId;

void SoEngine::initClass() {
  classTypeId = SoType::createType(SoFieldContainer::getClassTypeId(), "Engine", nullptr, 0);
}

namespace {

// An engine class that is not part of the toolkit yet keeps its place in
// the type table: its name, parent and data value, no factory. Replace the
// call with the class's initClass when the class comes.
SoType placeholder(SoType parent, const char *name) {
  return SoType::createType(parent, name, nullptr, 0);
}

}  // namespace

void SoEngine::initClasses() {
  // The order is fixed: type indexes (and so the lists of derived types)
  // follow it.
  if (!classTypeId.isBad()) return;
  SoEngine::initClass();
  const SoType engine = classTypeId;

  SoInterpolate::initClasses();

  SoFieldConverter::initClass();
  SoBuiltinFieldConverter::initClass();
  SoConvToTrigger::initClass();

  // The concrete engines, in their fixed order. A class not built yet
  // keeps its place as a placeholder (initClass NULL).
  static const struct {
    const char *name;
    void (*initClass)();
  } concrete[] = {
      {"ComposeMatrix", SoComposeMatrix::initClass},
      {"ComposeRotation", SoComposeRotation::initClass},
      {"ComposeRotationFromTo", SoComposeRotationFromTo::initClass},
      {"ComposeVec2f", SoComposeVec2f::initClass},
      {"ComposeVec3f", SoComposeVec3f::initClass},
      {"ComposeVec4f", SoComposeVec4f::initClass},
      {"DecomposeMatrix", SoDecomposeMatrix::initClass},
      {"DecomposeRotation", SoDecomposeRotation::initClass},
      {"DecomposeVec2f", SoDecomposeVec2f::initClass},
      {"DecomposeVec3f", SoDecomposeVec3f::initClass},
      {"DecomposeVec4f", SoDecomposeVec4f::initClass},
      {"BoolOperation", SoBoolOperation::initClass},
      {"Calculator", SoCalculator::initClass},
      {"ComputeBoundingBox", SoComputeBoundingBox::initClass},
      {"Concatenate", SoConcatenate::initClass},
      {"Counter", SoCounter::initClass},
      {"ElapsedTime", SoElapsedTime::initClass},
      {"Gate", SoGate::initClass},
      {"OnOff", SoOnOff::initClass},
      {"OneShot", SoOneShot::initClass},
      {"SelectOne", SoSelectOne::initClass},
      {"TimeCounter", SoTimeCounter::initClass},
      {"TransformVec3f", SoTransformVec3f::initClass},
      {"TriggerAny", SoTriggerAny::initClass}};
  for (const auto &c : concrete) {
    if (c.initClass != nullptr)
      c.initClass();
    else
      placeholder(engine, c.name);
  }

  SoUnknownEngine::initClass();
}

SoEngine::SoEngine() : mustEvaluate(TRUE) {}

SoEngine::~SoEngine() {}

int SoEngine::getOutputs(SoEngineOutputList &list) const {
  const SoEngineOutputData *od = getOutputData();
  if (od == nullptr) return 0;
  for (int i = 0; i < od->getNumOutputs(); i++) list.append(od->getOutput(this, i));
  return od->getNumOutputs();
}

SoEngineOutput *SoEngine::getOutput(const SbName &outputName) const {
  const SoEngineOutputData *od = getOutputData();
  if (od == nullptr) return nullptr;
  for (int i = 0; i < od->getNumOutputs(); i++)
    if (od->getOutputName(i) == outputName) return od->getOutput(this, i);
  return nullptr;
}

SbBool SoEngine::getOutputName(const SoEngineOutput *output, SbName &outputName) const {
  const SoEngineOutputData *od = getOutputData();
  if (od == nullptr) return FALSE;
  for (int i = 0; i < od->getNumOutputs(); i++) {
    if (od->getOutput(this, i) == output) {
      outputName = od->getOutputName(i);
      return TRUE;
    }
  }
  return FALSE;
}

SoEngine *SoEngine::copy(SbBool copyConnections) const {
  SoEngine *newEngine = static_cast<SoEngine *>(getTypeId().createInstance());
  if (newEngine == nullptr) return nullptr;
  // Pairs the fields through each engine's own description, so engines
  // whose inputs are made per instance are never overlaid blindly.
  newEngine->copyFieldValues(this, copyConnections);
  return newEngine;
}

SoEngine *SoEngine::getByName(const SbName &name) {
  return static_cast<SoEngine *>(SoBase::getNamedBase(name, SoEngine::getClassTypeId()));
}

int SoEngine::getByName(const SbName &name, SoEngineList &list) {
  return SoBase::getNamedBases(name, list, SoEngine::getClassTypeId());
}

void SoEngine::evaluateWrapper() {
  if (!mustEvaluate) return;
  mustEvaluate = FALSE;

  SoEngineOutputList outputs;
  getOutputs(outputs);
  // The fields that are stale or pulling right now get the results; the
  // others keep their values.
  for (int i = 0; i < outputs.getLength(); i++) {
    SoEngineOutput *out = outputs[i];
    for (int j = 0; j < out->getNumConnections(); j++) {
      SoField *f = (*out)[j];
      if (f->testFlag(SoField::IS_ENGINE_EVALUATING | SoField::NEEDS_EVALUATION))
        f->setFlag(SoField::IS_ENGINE_MODIFYING, TRUE);
    }
  }
  // Fields written by evaluate may let go of the engine; it stays whole
  // until the flags are cleared.
  ref();
  evaluate();
  for (int i = 0; i < outputs.getLength(); i++) {
    SoEngineOutput *out = outputs[i];
    for (int j = 0; j < out->getNumConnections(); j++)
      (*out)[j]->setFlag(SoField::IS_ENGINE_MODIFYING, FALSE);
  }
  unrefNoDelete();
}

void SoEngine::inputChanged(SoField *) {}

void SoEngine::startNotify() {
  mustEvaluate = TRUE;
  SoFieldContainer::startNotify();
}

void SoEngine::notify(SoNotList *list) {
  if (list->getLastRec()->getType() == SoNotRec::CONTAINER) inputChanged(list->getLastField());
  mustEvaluate = TRUE;

  SoEngineOutputList outputs;
  getOutputs(outputs);
  int numMarked = 0;
  for (int i = 0; i < outputs.getLength(); i++) {
    SoEngineOutput *out = outputs[i];
    if (!out->isEnabled()) continue;
    for (int j = 0; j < out->getNumConnections(); j++) {
      SoField *f = (*out)[j];
      if (f->testFlag(SoField::CONNECTED) && f->testFlag(SoField::CONNECTION_ENABLED) &&
          !f->testFlag(SoField::IS_NOTIFYING)) {
        f->setFlag(SoField::NEEDS_EVALUATION, TRUE);
        numMarked++;
      }
    }
  }

  SoFieldContainer::notify(list);

  SoNotRec rec(this);
  rec.setType(SoNotRec::ENGINE);
  list->append(&rec);

  for (int i = 0; i < outputs.getLength(); i++) {
    SoEngineOutput *out = outputs[i];
    if (!out->isEnabled()) continue;
    for (int j = 0; j < out->getNumConnections(); j++) {
      SoField *f = (*out)[j];
      if (numMarked == 1) {
        f->notify(list);
      } else {
        SoNotList own(*list);
        f->notify(&own);
      }
    }
  }
}

void SoEngine::writeInstance(SoOutput *out) {
  if (out->getStage() == SoOutput::COUNT_REFS) {
    addWriteReference(out, FALSE);
    return;
  }
  if (writeHeader(out, nullptr)) return;
  const SoFieldData *fd = getFieldData();
  if (fd != nullptr) {
    if (isBuiltIn) {
      fd->write(out, this);
    } else {
      fd->write(out, this, "inputs");
      writeOutputTypes(out);
    }
  }
  writeFooter(out);
}

void SoEngine::writeOutputTypes(SoOutput *out) {
  SoEngineOutputList outputs;
  const int n = getOutputs(outputs);
  const SbBool binary = out->isBinary();
  if (!binary) out->indent();
  out->write("outputs");
  if (binary) {
    out->write(n);
  } else {
    out->write(" [ ");
    out->incrementIndent(2);
  }
  for (int i = 0; i < n; i++) {
    SbName name;
    getOutputName(outputs[i], name);
    out->write(outputs[i]->getConnectionType().getName().getString());
    if (!binary) out->write(' ');
    out->write(name.getString());
    if (!binary && i != n - 1) {
      out->write(',');
      out->write('\n');
      out->indent();
    }
  }
  if (!binary) {
    out->write(" ]\n");
    out->decrementIndent(2);
  }
}
