#include "SoNodeKit.h"

#include "SoDB.h"

SbBool SoNodeKit::initialized = FALSE;

void SoNodeKit::init() {
  if (initialized) return;
  SoDB::init();
  initialized = TRUE;
  // The kit classes register here as they are built.
}
