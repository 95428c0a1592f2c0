/*
 * Registers the node type and adopts a trackball dragger; motion and field changes then run
 * through the inherited SoTransformManip callbacks.
 */
#include "SoTrackballManip.h"

#include "SoTrackballDragger.h"

SO_NODE_SOURCE(SoTrackballManip);

void SoTrackballManip::initClass() { SO_NODE_INIT_CLASS(SoTrackballManip, SoTransformManip, "TrackballManip"); }

SoTrackballManip::SoTrackballManip() {
  SO_NODE_CONSTRUCTOR(SoTrackballManip);
  isBuiltIn = TRUE;
  adoptDragger(new SoTrackballDragger);
}

SoTrackballManip::~SoTrackballManip() {}
