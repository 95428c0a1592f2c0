#include "SoWriteAction.h"

#include "SoNode.h"
#include "SoOutput.h"
#include "SoPath.h"
#include "SoPathList.h"

SoType SoWriteAction::classTypeId;
SoActionMethodList *SoWriteAction::methods = nullptr;

void SoWriteAction::initClass() {
  if (methods == nullptr) methods = new SoActionMethodList(nullptr);
  classTypeId = SoType::createType(SoAction::getClassTypeId(), "SoWriteAction");
}

void SoWriteAction::addMethod(SoType nodeType, SoActionMethod method) {
  if (methods == nullptr) methods = new SoActionMethodList(nullptr);
  methods->addMethod(nodeType, method);
}

SoWriteAction::SoWriteAction() : output(new SoOutput), ownsOutput(TRUE), continuing(FALSE) {
  traversalMethods = methods;
}

SoWriteAction::SoWriteAction(SoOutput *out) : output(out), ownsOutput(FALSE), continuing(FALSE) {
  traversalMethods = methods;
}

SoWriteAction::~SoWriteAction() {
  if (ownsOutput) delete output;
}

void SoWriteAction::continueToApply(SoNode *node) {
  SbBool was = continuing;
  continuing = TRUE;
  apply(node);
  continuing = was;
}

void SoWriteAction::continueToApply(SoPath *path) {
  SbBool was = continuing;
  continuing = TRUE;
  apply(path);
  continuing = was;
}

void SoWriteAction::beginTraversal(SoNode *node) {
  if (!continuing) SoBase::currentWriteCounter++;

  if (getWhatAppliedTo() == PATH) {
    SoPath *path = getPathAppliedTo();
    if (!continuing) {
      path->addWriteReference(output, FALSE);
      output->setStage(SoOutput::COUNT_REFS);
      traverse(node);
      output->setStage(SoOutput::WRITE);
      path->write(this);
    } else if (output->getStage() == SoOutput::WRITE) {
      path->write(this);
    } else {
      path->addWriteReference(output, FALSE);
      traverse(node);
    }
  } else {
    if (!continuing) {
      output->setStage(SoOutput::COUNT_REFS);
      traverse(node);
      output->setStage(SoOutput::WRITE);
    }
    traverse(node);
  }

  if (!continuing) output->reset();
}

void SoWriteAction::apply(const SoPathList &pathList, SbBool) {
  if (pathList.getLength() == 0) return;
  SbBool was = continuing;
  if (!continuing) SoBase::currentWriteCounter++;
  continuing = TRUE;
  SoOutput::Stage stage = output->getStage();
  if (!was) stage = SoOutput::COUNT_REFS;
  if (stage == SoOutput::COUNT_REFS) {
    output->setStage(SoOutput::COUNT_REFS);
    for (int i = 0; i < pathList.getLength(); i++) SoAction::apply(pathList[i]);
    if (!was) output->setStage(SoOutput::WRITE);
  }
  if (output->getStage() == SoOutput::WRITE) {
    for (int i = 0; i < pathList.getLength(); i++) SoAction::apply(pathList[i]);
  }
  continuing = was;
  if (!continuing) output->reset();
}
