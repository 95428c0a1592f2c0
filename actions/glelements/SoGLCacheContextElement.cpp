/*
 * Keeps the current context number on the state stack and decides when GL display lists may be
 * deleted. A list freed while its own context is on the state goes at once; otherwise it joins a
 * queue shared by the whole process. Setting a context, or calling freeWaitingLists directly,
 * deletes the queued ranges of that context. initClass must run first, since it creates the queue.
 */
#include "SoGLCacheContextElement.h"

#include <GL/gl.h>

#include "SoState.h"

SO_ELEMENT_SOURCE(SoGLCacheContextElement);
SbPList *SoGLCacheContextElement::waitingToBeFreed = nullptr;

void SoGLCacheContextElement::initClass() {
  SO_ELEMENT_INIT_CLASS(SoGLCacheContextElement, SoElement);
  if (waitingToBeFreed == nullptr) waitingToBeFreed = new SbPList;
}

SoGLCacheContextElement::SoGLCacheContextElement() : context(0), twoPass(FALSE) {}

SoGLCacheContextElement::~SoGLCacheContextElement() {}

void SoGLCacheContextElement::init(SoState *) {
  context = 0;
  twoPass = FALSE;
}

void SoGLCacheContextElement::push(SoState *) {
  const SoGLCacheContextElement *below = static_cast<const SoGLCacheContextElement *>(getNextInStack());
  context = below->context;
  twoPass = below->twoPass;
}

void SoGLCacheContextElement::set(SoState *state, int newContext, SbBool twoPassTransparency) {
  SoGLCacheContextElement *elt = static_cast<SoGLCacheContextElement *>(getElement(state, classStackIndex));
  if (elt != nullptr) {
    elt->context = newContext;
    elt->twoPass = twoPassTransparency;
  }
  // Runs even when there is no element to write. The new context must already be current in GL,
  // because the deletes go to whatever context is current.
  freeWaitingLists(newContext);
}

void SoGLCacheContextElement::freeWaitingLists(int context) {
  // Those of the context go, the others keep their order.
  int kept = 0;
  // Compacts in place: kept never passes i, so no unread entry is overwritten. With entries for
  // contexts 1, 2, 1 and context 1 being freed, the entry for 2 moves to slot 0 and the length
  // becomes 1.
  for (int i = 0; i < waitingToBeFreed->getLength(); i++) {
    Waiting *w = static_cast<Waiting *>(waitingToBeFreed->get(i));
    if (w->context != context) {
      (*waitingToBeFreed)[kept++] = w;
      continue;
    }
    glDeleteLists(static_cast<GLuint>(w->list), w->count);
    delete w;
  }
  waitingToBeFreed->truncate(kept);
}

int SoGLCacheContextElement::get(SoState *state) {
  const SoGLCacheContextElement *elt =
      static_cast<const SoGLCacheContextElement *>(getConstElement(state, classStackIndex));
  return elt != nullptr ? elt->context : 0;
}

void SoGLCacheContextElement::freeList(SoState *state, int listContext, unsigned long list, int count) {
  const SoGLCacheContextElement *elt = static_cast<const SoGLCacheContextElement *>(
      state != nullptr ? state->getConstElement(classStackIndex) : nullptr);
  if (elt != nullptr && elt->context == listContext) {
    glDeleteLists(static_cast<GLuint>(list), count);
    return;
  }
  // Without a state, or with another context on it, GL could delete a different list of the same
  // number, so the range is only noted.
  waitingToBeFreed->append(new Waiting{listContext, list, count});
}

int SoGLCacheContextElement::getNumWaiting() { return waitingToBeFreed->getLength(); }

SbBool SoGLCacheContextElement::matches(const SoElement *elt) const {
  const SoGLCacheContextElement *other = static_cast<const SoGLCacheContextElement *>(elt);
  return context == other->context && twoPass == other->twoPass;
}

SoElement *SoGLCacheContextElement::copyMatchInfo() const {
  SoGLCacheContextElement *result = static_cast<SoGLCacheContextElement *>(getTypeId().createInstance());
  if (result != nullptr) {
    result->context = context;
    result->twoPass = twoPass;
  }
  return result;
}
