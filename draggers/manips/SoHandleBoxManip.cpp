/*
 * Registers the node type and hooks a new handle box dragger to the inherited fields; the base
 * destructor releases it.
 */
#include "SoHandleBoxManip.h"

#include "SoHandleBoxDragger.h"

SO_NODE_SOURCE(SoHandleBoxManip);

void SoHandleBoxManip::initClass() { SO_NODE_INIT_CLASS(SoHandleBoxManip, SoTransformManip, "HandleBoxManip"); }

SoHandleBoxManip::SoHandleBoxManip() {
  SO_NODE_CONSTRUCTOR(SoHandleBoxManip);
  isBuiltIn = TRUE;
  adoptDragger(new SoHandleBoxDragger);
}

SoHandleBoxManip::~SoHandleBoxManip() {}
