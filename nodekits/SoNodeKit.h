#ifndef GLIMMORA_SONODEKIT_H
#define GLIMMORA_SONODEKIT_H

#include "SbBasic.h"

// Start-up of the node-kit classes. Called once the database is
// initialised (SoXt::init does so), before the interaction classes.
class SoNodeKit {
 public:
  // Registers the node-kit classes once; later calls do nothing.
  static void init();
  static SbBool isInitialized() { return initialized; }

 private:
  static SbBool initialized;
};

#endif
