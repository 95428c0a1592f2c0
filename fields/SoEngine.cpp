#include "SoEngine.h"

#include "SoEngineList.h"
#include "SoEngineOutputList.h"
#include "SoField.h"
#include "SoFieldData.h"
#include "SoNotList.h"
#include "SoOutput.h"
#include "SoSFTrigger.h"

SoType SoEngine::classTypeId;

void SoEngine::initClass() {
  classTypeId = SoType::createType(SoFieldContainer::getClassTypeId(), "Engine", nullptr, 0);
}

SoEngine::SoEngine() : mustEvaluate(TRUE), outputsTold(FALSE) {}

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
  outputsTold = FALSE;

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
    for (int j = 0; j < out->getNumConnections(); j++) (*out)[j]->setFlag(SoField::IS_ENGINE_MODIFYING, FALSE);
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

  // Every field fed is marked stale. A field that is stale already and was
  // told of a change since the last evaluation is not told again (a
  // trigger excepted): in a network where engines take several inputs from
  // the one before, each engine passes a change on once, not once per way
  // it arrived.
  const SbBool toldBefore = outputsTold;
  SoEngineOutputList outputs;
  getOutputs(outputs);
  int numToTell = 0;
  for (int i = 0; i < outputs.getLength(); i++) {
    SoEngineOutput *out = outputs[i];
    if (!out->isEnabled()) continue;
    for (int j = 0; j < out->getNumConnections(); j++) {
      SoField *f = (*out)[j];
      if (f->testFlag(SoField::CONNECTED) && f->testFlag(SoField::CONNECTION_ENABLED) &&
          !f->testFlag(SoField::IS_NOTIFYING)) {
        // A trigger carries no value to read: it is told of every change.
        if (!toldBefore || !f->testFlag(SoField::NEEDS_EVALUATION) || f->isOfType(SoSFTrigger::getClassTypeId())) {
          f->setFlag(SoField::TO_BE_TOLD, TRUE);
          numToTell++;
        }
        f->setFlag(SoField::NEEDS_EVALUATION, TRUE);
      }
    }
  }
  outputsTold = TRUE;

  SoFieldContainer::notify(list);
  if (numToTell == 0) return;

  SoNotRec rec(this);
  rec.setType(SoNotRec::ENGINE);
  list->append(&rec);

  for (int i = 0; i < outputs.getLength(); i++) {
    SoEngineOutput *out = outputs[i];
    for (int j = 0; j < out->getNumConnections(); j++) {
      SoField *f = (*out)[j];
      if (!f->testFlag(SoField::TO_BE_TOLD)) continue;
      f->setFlag(SoField::TO_BE_TOLD, FALSE);
      if (numToTell == 1) {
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
