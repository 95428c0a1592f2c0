/*
 * Ties a centerball dragger to the inherited transform fields through its own pair of callbacks,
 * so that a dragger motion writes the scale orientation before the centre. The work itself stays
 * in SoTransformManip.
 */
#include "SoCenterballManip.h"

#include "SoCenterballDragger.h"

SO_NODE_SOURCE(SoCenterballManip);

void SoCenterballManip::initClass() { SO_NODE_INIT_CLASS(SoCenterballManip, SoTransformManip, "CenterballManip"); }

SoCenterballManip::SoCenterballManip() {
  SO_NODE_CONSTRUCTOR(SoCenterballManip);
  isBuiltIn = TRUE;
  adoptDragger(new SoCenterballDragger);
  setSensorCallback(&SoCenterballManip::fieldSensorCB);
}

// The dragger goes here, while this class's setDragger can still name the callback it was
// registered with; the base destructor would name its own.
SoCenterballManip::~SoCenterballManip() { SoCenterballManip::setDragger(nullptr); }

void SoCenterballManip::setDragger(SoDragger *newDragger) {
  replaceDragger(newDragger, &SoCenterballManip::fieldSensorCB, &SoCenterballManip::valueChangedCB);
}

void SoCenterballManip::valueChangedCB(void *manip, SoDragger *dragger) {
  if (dragger == nullptr) return;
  static_cast<SoCenterballManip *>(manip)->fieldsFromDragger(dragger, ORIENTATION_BEFORE_CENTER);
}

void SoCenterballManip::fieldSensorCB(void *manip, SoSensor *sensor) { SoTransformManip::fieldSensorCB(manip, sensor); }
