#include "SoCache.h"

#include "SoElement.h"
#include "SoState.h"

SoState *SoCache::stateGlobal = nullptr;

SoCache::SoCache(SoState *state)
    : elementsUsedFlags(nullptr),
      numFlags(SoElement::getNumStackIndices()),
      refCount(0),
      depth(state != nullptr ? state->getDepth() : 0),
      invalidated(FALSE) {
  elementsUsedFlags = new unsigned char[numFlags > 0 ? numFlags : 1]();
}

SoCache::~SoCache() {
  for (int i = 0; i < elementsUsed.getLength(); i++)
    delete static_cast<SoElement *>(elementsUsed.get(i));
  delete[] elementsUsedFlags;
}

void SoCache::unref() {
  if (--refCount <= 0) delete this;
}

void SoCache::addElement(const SoElement *elt) {
  if (elt == nullptr || elt->getDepth() >= depth) return;
  int index = elt->getStackIndex();
  if (index < 0 || index >= numFlags || elementsUsedFlags[index]) return;
  elementsUsedFlags[index] = 1;
  elementsUsed.append(elt->copyMatchInfo());
}

void SoCache::addCacheDependency(const SoCache *cache) {
  for (int i = 0; i < cache->elementsUsed.getLength(); i++) {
    const SoElement *used = static_cast<const SoElement *>(cache->elementsUsed.get(i));
    if (stateGlobal != nullptr)
      addElement(stateGlobal->getConstElement(used->getStackIndex()));
    else
      addElement(used);
  }
}

SbBool SoCache::isValid(const SoState *state) const {
  if (invalidated) return FALSE;
  for (int i = 0; i < elementsUsed.getLength(); i++) {
    const SoElement *used = static_cast<const SoElement *>(elementsUsed.get(i));
    const SoElement *current = state->getConstElement(used->getStackIndex());
    if (current == nullptr || !current->matches(used)) return FALSE;
  }
  return TRUE;
}
