#ifndef GLIMMORA_SOPROFILEELEMENT_H
#define GLIMMORA_SOPROFILEELEMENT_H

#include "SoAccumulatedElement.h"
#include "SoNodeList.h"

// The profiles in effect, in order of addition: a profile whose linkage
// starts anew (START_FIRST) replaces the list.
class SoProfileElement : public SoAccumulatedElement {
  SO_ELEMENT_HEADER(SoProfileElement)

  enum Linkage { START_FIRST = 0, START_NEW = 1, ADD_TO_CURRENT = 2 };

  void init(SoState *state) override;
  void push(SoState *state) override;
  static void add(SoState *state, SoNode *profile);
  static const SoNodeList &get(SoState *state);

 private:
  SoNodeList profiles;
};

#endif
