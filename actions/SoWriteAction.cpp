#include "SoWriteAction.h"

#include "SoNode.h"
#include "SoOutput.h"
#include "SoPath.h"
#include "SoPathList.h"

SO_ACTION_SOURCE(SoWriteAction);

void SoWriteAction::initClass() { SO_ACTION_INIT_CLASS(SoWriteAction, SoAction); }

SoWriteAction::SoWriteAction()
    : output(new SoOutput),
      ownsOutput(TRUE),
      continuing(FALSE),
      writingPathList(FALSE),
      givenPathList(nullptr),
      pathToWrite(nullptr) {
  SO_ACTION_CONSTRUCTOR(SoWriteAction);
}

SoWriteAction::SoWriteAction(SoOutput *out)
    : output(out),
      ownsOutput(FALSE),
      continuing(FALSE),
      writingPathList(FALSE),
      givenPathList(nullptr),
      pathToWrite(nullptr) {
  SO_ACTION_CONSTRUCTOR(SoWriteAction);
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
  if (writingPathList && getWhatAppliedTo() == PATH_LIST) {
    // One head and every path of the list that starts there.
    if (output->getStage() == SoOutput::COUNT_REFS) {
      int sharing = 0;
      for (int i = 0; i < givenPathList->getLength(); i++) {
        SoPath *path = (*givenPathList)[i];
        if (path->getFullLength() == 0 || path->getHead() != node) continue;
        path->addWriteReference(output, FALSE);
        sharing++;
      }
      traverse(node);
      // Counted once more after its children, so that a head written by
      // several paths is named at its first and referred to afterwards.
      if (sharing > 1) node->addWriteReference(output, FALSE);
    } else if (pathToWrite != nullptr) {
      // The head's children are those of all its paths, so whichever path
      // writes the head writes what the others need below it.
      pathToWrite->write(this);
    }
    return;
  }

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

void SoWriteAction::pathsWithHead(const SoPathList &from, const SoNode *head, SoPathList &to) {
  for (int i = 0; i < from.getLength(); i++) {
    SoPath *path = from[i];
    if (path != nullptr && path->getFullLength() > 0 && path->getHead() == head) to.append(path);
  }
}

void SoWriteAction::apply(const SoPathList &pathList, SbBool obeysRules) {
  // Paths without nodes write nothing.
  SoPathList paths;
  for (int i = 0; i < pathList.getLength(); i++)
    if (pathList[i] != nullptr && pathList[i]->getFullLength() > 0) paths.append(pathList[i]);
  if (paths.getLength() == 0) return;

  const SbBool wasContinuing = continuing, wasWritingPathList = writingPathList;
  const SoPathList *wasGiven = givenPathList;
  SoPath *wasToWrite = pathToWrite;
  if (!continuing) SoBase::currentWriteCounter++;
  continuing = TRUE;
  writingPathList = TRUE;
  givenPathList = &paths;
  pathToWrite = nullptr;

  if (!wasContinuing) output->setStage(SoOutput::COUNT_REFS);
  if (output->getStage() == SoOutput::COUNT_REFS) {
    // One traversal per head with all of its paths at once.
    SoAction::apply(paths, obeysRules);
    if (!wasContinuing) output->setStage(SoOutput::WRITE);
  }
  if (output->getStage() == SoOutput::WRITE) {
    // Each path in the given order, traversed with every path of its head,
    // as when it was counted: the head's body is written (by whichever
    // path comes first) with the children that all those paths need.
    for (int i = 0; i < paths.getLength(); i++) {
      SoPathList sameHead;
      pathsWithHead(paths, paths[i]->getHead(), sameHead);
      pathToWrite = paths[i];
      SoAction::apply(sameHead, obeysRules);
      sameHead.truncate(0);
    }
  }

  pathToWrite = wasToWrite;
  givenPathList = wasGiven;
  writingPathList = wasWritingPathList;
  continuing = wasContinuing;
  paths.truncate(0);
  if (!continuing) output->reset();
}
