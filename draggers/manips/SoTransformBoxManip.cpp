/*
 * Creates a transform box dragger and hands it to adoptDragger, which links it to the inherited
 * fields; SoTransformManip does everything after that.
 */
#include "SoTransformBoxManip.h"

#include "SoTransformBoxDragger.h"

SO_NODE_SOURCE(SoTransformBoxManip);

void SoTransformBoxManip::initClass() {
  SO_NODE_INIT_CLASS(SoTransformBoxManip, SoTransformManip, "TransformBoxManip");
}

SoTransformBoxManip::SoTransformBoxManip() {
  SO_NODE_CONSTRUCTOR(SoTransformBoxManip);
  isBuiltIn = TRUE;
  adoptDragger(new SoTransformBoxDragger);
}

SoTransformBoxManip::~SoTransformBoxManip() {}
