#ifndef GLIMMORA_SOINTERACTION_H
#define GLIMMORA_SOINTERACTION_H

#include "SbBasic.h"

// Registers the classes of interaction: the selection node, the draggers,
// the manipulators and the highlight render actions. The first call also
// initialises the database; later calls do nothing.
class SoInteraction {
 public:
  static void init();

 private:
  static SbBool initialized;
};

#endif
