/*
 * Supplies a jack dragger through adoptDragger and leaves field coupling, traversal and cleanup to
 * SoTransformManip.
 */
#include "SoJackManip.h"

#include "SoJackDragger.h"

SO_NODE_SOURCE(SoJackManip);

void SoJackManip::initClass() { SO_NODE_INIT_CLASS(SoJackManip, SoTransformManip, "JackManip"); }

SoJackManip::SoJackManip() {
  SO_NODE_CONSTRUCTOR(SoJackManip);
  isBuiltIn = TRUE;
  adoptDragger(new SoJackDragger);
}

SoJackManip::~SoJackManip() {}
