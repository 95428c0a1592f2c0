/*
 * Picks a tab box dragger for the inherited transform coupling, which SoTransformManip sets up and
 * later releases.
 */
#include "SoTabBoxManip.h"

#include "SoTabBoxDragger.h"

SO_NODE_SOURCE(SoTabBoxManip);

void SoTabBoxManip::initClass() { SO_NODE_INIT_CLASS(SoTabBoxManip, SoTransformManip, "TabBoxManip"); }

SoTabBoxManip::SoTabBoxManip() {
  SO_NODE_CONSTRUCTOR(SoTabBoxManip);
  isBuiltIn = TRUE;
  adoptDragger(new SoTabBoxDragger);
}

SoTabBoxManip::~SoTabBoxManip() {}
