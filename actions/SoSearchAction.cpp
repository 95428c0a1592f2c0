/*
 * Holds the criteria and results of a search while the nodes do the walking, test themselves with
 * matches and report through addPath. The setters keep the bits of lookingFor in step with their
 * values, and matches tests just the bits that are set. beginTraversal first releases earlier
 * results, using interest to choose between retPath and retPaths, so interest must be set before
 * the search starts.
 */
#include "SoSearchAction.h"

#include "SoNode.h"
#include "SoPath.h"

SO_ACTION_SOURCE(SoSearchAction);

void SoSearchAction::initClass() { SO_ACTION_INIT_CLASS(SoSearchAction, SoAction); }

SoSearchAction::SoSearchAction()
    : type(SoType::badType()),
      derivedOk(TRUE),
      node(nullptr),
      lookingFor(0),
      interest(INTEREST_FIRST),
      searchingAll(FALSE),
      retPath(nullptr) {
  SO_ACTION_CONSTRUCTOR(SoSearchAction);
  reset();
}

SoSearchAction::~SoSearchAction() {
  if (retPath != nullptr) retPath->unref();
  retPaths.truncate(0);
}

void SoSearchAction::reset() {
  if (retPath != nullptr) retPath->unref();
  retPath = nullptr;
  retPaths.truncate(0);
  setType(SoType::badType(), TRUE);
  setNode(nullptr);
  // setType and setNode have cleared their own bits by now; this also clears NAME, which setName
  // can only turn on.
  lookingFor = 0;
  interest = INTEREST_FIRST;
  searchingAll = FALSE;
}

void SoSearchAction::setNode(SoNode *n) {
  node = n;
  if (n != nullptr)
    lookingFor |= NODE;
  else
    lookingFor &= ~NODE;
}

void SoSearchAction::setType(SoType t, SbBool derivedIsOk) {
  type = t;
  derivedOk = derivedIsOk;
  if (t.isBad())
    lookingFor &= ~TYPE;
  else
    lookingFor |= TYPE;
}

void SoSearchAction::setName(const SbName &n) {
  name = n;
  lookingFor |= NAME;
}

void SoSearchAction::addPath(SoPath *path) {
  if (interest == INTEREST_ALL) {
    if (path != nullptr) retPaths.append(path);
    return;
  }
  // ref comes before unref so that passing the path already held does not destroy it.
  if (path != nullptr) path->ref();
  if (retPath != nullptr) retPath->unref();
  retPath = path;
}

SbBool SoSearchAction::matches(const SoNode *n) const {
  if ((lookingFor & NODE) && n != node) return FALSE;
  if ((lookingFor & NAME) && n->getName() != name) return FALSE;
  if (lookingFor & TYPE) {
    if (derivedOk ? !n->isOfType(type) : n->getTypeId() != type) return FALSE;
  }
  return TRUE;
}

void SoSearchAction::beginTraversal(SoNode *n) {
  if (interest == INTEREST_ALL)
    retPaths.truncate(0);
  else
    addPath(nullptr);
  traverse(n);
}
