#ifndef GLIMMORA_SOGLCACHECONTEXTELEMENT_H
#define GLIMMORA_SOGLCACHECONTEXTELEMENT_H

#include "SbPList.h"
#include "SoSubElement.h"

// The display-list sharing group of the GL context being rendered into,
// and whether transparent shapes are delayed. Display lists of another
// group wait here until that group is current again.
class SoGLCacheContextElement : public SoElement {
  SO_ELEMENT_HEADER(SoGLCacheContextElement)

  void init(SoState *state) override;
  void push(SoState *state) override;
  // Also frees the display lists waiting for that context.
  static void set(SoState *state, int context, SbBool twoPassTransparency);
  static int get(SoState *state);
  // Frees the lists now when their context is current, else later.
  static void freeList(SoState *state, int context, unsigned long list, int count);
  // How many list ranges wait to be freed.
  static int getNumWaiting();
  // Frees the lists that wait for context, which must be the GL context
  // current now (what a render in it does first), with no render under
  // way: caches let go outside a render (a scene graph destroyed) would
  // otherwise hold their lists until the next render in it.
  static void freeWaitingLists(int context);

  SbBool matches(const SoElement *elt) const override;
  SoElement *copyMatchInfo() const override;

 private:
  int context;
  SbBool twoPass;

  struct Waiting {
    int context;
    unsigned long list;
    int count;
  };
  static SbPList *waitingToBeFreed;
};

#endif
