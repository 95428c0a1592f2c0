/*
 * Couples a spot light's location, direction and cut-off angle to its dragger, whose state is
 * split between a motion matrix and a separate "angle" field. Field changes go through
 * fieldSensorCB, which updates just the part concerned; dragger reports go through valueChangedCB,
 * which copies matrix and angle back together. Because setting the matrix causes such a report,
 * the order of steps in fieldSensorCB decides which angle survives.
 */
#include "SoSpotLightManip.h"

#include "LightManipSource.h"
#include "SoDataSensor.h"
#include "SoSFFloat.h"
#include "SoSpotLightDragger.h"

SO_NODE_SOURCE(SoSpotLightManip);

void SoSpotLightManip::initClass() { SO_NODE_INIT_CLASS(SoSpotLightManip, SoSpotLight, "SpotLightManip"); }

SoSpotLightManip::SoSpotLightManip() {
  SO_NODE_CONSTRUCTOR(SoSpotLightManip);
  isBuiltIn = TRUE;
  hiddenChildren = new SoChildList(this);
  locationSensor = manip_support::newFieldSensor(&SoSpotLightManip::fieldSensorCB, this, &location);
  directionSensor = manip_support::newFieldSensor(&SoSpotLightManip::fieldSensorCB, this, &direction);
  cutOffAngleSensor = manip_support::newFieldSensor(&SoSpotLightManip::fieldSensorCB, this, &cutOffAngle);
  colorSensor = manip_support::newFieldSensor(&SoSpotLightManip::fieldSensorCB, this, &color);
  // Comes last: the dragger needs the child list to be held in, and its later reports use the
  // sensors.
  setDragger(new SoSpotLightDragger);
}

SoSpotLightManip::~SoSpotLightManip() {
  setDragger(nullptr);
  delete locationSensor;
  delete directionSensor;
  delete cutOffAngleSensor;
  delete colorSensor;
  delete hiddenChildren;
}

SO_LIGHT_MANIP_SOURCE(SoSpotLightManip, SoSpotLight);

namespace {
// The spot light dragger's beam angle.
SoSFFloat *angleOf(SoDragger *dragger) {
  SoField *f = dragger->getField("angle");
  // Null when the field is absent or not a float; callers then leave the beam angle out.
  return f != nullptr && f->isOfType(SoSFFloat::getClassTypeId()) ? static_cast<SoSFFloat *>(f) : nullptr;
}
}  // namespace

// What a change moves: the location or direction the dragger's matrix,
// the cut-off angle its beam angle, the colour its material; with no
// trigger (a new dragger or transferred values) all three.
void SoSpotLightManip::fieldSensorCB(void *data, SoSensor *sensor) {
  SoSpotLightManip *manip = static_cast<SoSpotLightManip *>(data);
  SoDragger *dragger = manip->getDragger();
  if (dragger == nullptr) return;
  const SoField *trigger = sensor != nullptr ? static_cast<SoDataSensor *>(sensor)->getTriggerField() : nullptr;
  const SbBool all = trigger == nullptr;
  // Location and direction share one matrix, so a change of either rebuilds it from both.
  const SbBool moved = trigger == &manip->location || trigger == &manip->direction;
  if (all || trigger == &manip->color) manip_support::showLightColor(dragger, manip->color.getValue());
  // Saved before the matrix is set. With a field angle of 0.5 and a beam of 0.7, a full sync sets
  // the matrix, the report puts 0.7 in the field, the saved 0.5 is restored, and the beam then
  // receives 0.5.
  const float angle = manip->cutOffAngle.getValue();
  if (all || moved) {
    SbMatrix motion;
    motion.setTransform(manip->location.getValue(), SbRotation(SbVec3f(0, 0, -1), manip->direction.getValue()),
                        SbVec3f(1, 1, 1), SbRotation(0, 0, 0, 1), SbVec3f(0, 0, 0));
    dragger->setMotionMatrix(motion);
  }
  // The dragger's report just copied its old beam angle back.
  if (manip->cutOffAngle.getValue() != angle) manip->cutOffAngle = angle;
  if (all || trigger == &manip->cutOffAngle) {
    if (SoSFFloat *beam = angleOf(dragger)) beam->setValue(manip->cutOffAngle.getValue());
  }
}

void SoSpotLightManip::valueChangedCB(void *data, SoDragger *dragger) {
  if (dragger == nullptr) return;
  SoSpotLightManip *manip = static_cast<SoSpotLightManip *>(data);
  SbMatrix motion = dragger->getMotionMatrix();
  SbVec3f t, s;
  SbRotation r, so;
  motion.getTransform(t, r, s, so, SbVec3f(0, 0, 0));
  const SbVec3f dir = manip_support::lightDirection(r);
  // The three sensors come off before the first write. Were they live, writing the direction would
  // rebuild the dragger's matrix from the new direction and the old location, undoing part of the
  // motion being reported.
  manip->directionSensor->detach();
  manip->locationSensor->detach();
  manip->cutOffAngleSensor->detach();
  if (manip->direction.getValue() != dir) manip->direction = dir;
  if (manip->location.getValue() != t) manip->location = t;
  // A dragger without a usable angle field leaves the light's cut-off angle as it was.
  if (SoSFFloat *beam = angleOf(dragger)) {
    if (manip->cutOffAngle.getValue() != beam->getValue()) manip->cutOffAngle = beam->getValue();
  }
  manip->directionSensor->attach(&manip->direction);
  manip->locationSensor->attach(&manip->location);
  manip->cutOffAngleSensor->attach(&manip->cutOffAngle);
}

void SoSpotLightManip::transferFieldValues(const SoSpotLight *from, SoSpotLight *to) {
  SoSpotLightManip *manip = to->isOfType(getClassTypeId()) ? static_cast<SoSpotLightManip *>(to) : nullptr;
  // With the sensors off, the dragger does not follow half-copied values, such as the new location
  // with the old direction.
  if (manip != nullptr) {
    manip->locationSensor->detach();
    manip->directionSensor->detach();
    manip->cutOffAngleSensor->detach();
    manip->colorSensor->detach();
  }
  manip_support::copyLightFields(from, to);
  if (to->location.getValue() != from->location.getValue()) to->location = from->location.getValue();
  if (to->direction.getValue() != from->direction.getValue()) to->direction = from->direction.getValue();
  // No sensor watches the drop-off rate and the dragger does not show it; it is copied so that the
  // light itself stays complete.
  if (to->dropOffRate.getValue() != from->dropOffRate.getValue()) to->dropOffRate = from->dropOffRate.getValue();
  if (to->cutOffAngle.getValue() != from->cutOffAngle.getValue()) to->cutOffAngle = from->cutOffAngle.getValue();
  if (manip == nullptr) return;
  // Needs the copied fields in place, and passes no sensor so that matrix, angle and colour are
  // all refreshed.
  fieldSensorCB(manip, nullptr);
  manip->locationSensor->attach(&manip->location);
  manip->directionSensor->attach(&manip->direction);
  manip->cutOffAngleSensor->attach(&manip->cutOffAngle);
  manip->colorSensor->attach(&manip->color);
}
