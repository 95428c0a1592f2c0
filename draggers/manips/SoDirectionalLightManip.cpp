/*
 * Keeps a light's direction and a dragger's rotation equal in both directions. A field change
 * reaches fieldSensorCB, which rebuilds the dragger's motion matrix or recolours its material; a
 * dragger motion reaches valueChangedCB, which turns the rotation back into a direction. Each side
 * compares or detaches before it writes, so that the two do not keep triggering each other.
 */
#include "SoDirectionalLightManip.h"

#include "LightManipSource.h"
#include "SoDataSensor.h"
#include "SoDirectionalLightDragger.h"
#include "SoSFVec3f.h"

SO_NODE_SOURCE(SoDirectionalLightManip);

void SoDirectionalLightManip::initClass() {
  SO_NODE_INIT_CLASS(SoDirectionalLightManip, SoDirectionalLight, "DirectionalLightManip");
}

SoDirectionalLightManip::SoDirectionalLightManip() {
  SO_NODE_CONSTRUCTOR(SoDirectionalLightManip);
  isBuiltIn = TRUE;
  hiddenChildren = new SoChildList(this);
  directionSensor = manip_support::newFieldSensor(&SoDirectionalLightManip::fieldSensorCB, this, &direction);
  colorSensor = manip_support::newFieldSensor(&SoDirectionalLightManip::fieldSensorCB, this, &color);
  setDragger(new SoDirectionalLightDragger);
}

SoDirectionalLightManip::~SoDirectionalLightManip() {
  // The dragger goes first, while the child list that holds it still exists.
  setDragger(nullptr);
  delete directionSensor;
  delete colorSensor;
  delete hiddenChildren;
}

SO_LIGHT_MANIP_SOURCE(SoDirectionalLightManip, SoDirectionalLight);

// Setting the direction turns the dragger, which keeps its own
// translation; the colour shows on its material.
void SoDirectionalLightManip::fieldSensorCB(void *data, SoSensor *sensor) {
  SoDirectionalLightManip *manip = static_cast<SoDirectionalLightManip *>(data);
  SoDragger *dragger = manip->getDragger();
  if (dragger == nullptr) return;
  // With no sensor the trigger is null and matches neither field, so both the colour and the
  // direction are brought up to date.
  const SoField *trigger = sensor != nullptr ? static_cast<SoDataSensor *>(sensor)->getTriggerField() : nullptr;
  if (trigger != &manip->direction) manip_support::showLightColor(dragger, manip->color.getValue());
  if (trigger != &manip->color) {
    SbVec3f t(0, 0, 0);
    SoField *f = dragger->getField("translation");
    if (f != nullptr && f->isOfType(SoSFVec3f::getClassTypeId())) t = static_cast<SoSFVec3f *>(f)->getValue();
    SbMatrix motion;
    // The rotation is the one that turns (0, 0, -1) to the direction: for (1, 0, 0) a quarter turn
    // about the negative y axis. The scale is reset to 1.
    motion.setTransform(t, SbRotation(SbVec3f(0, 0, -1), manip->direction.getValue()), SbVec3f(1, 1, 1),
                        SbRotation(0, 0, 0, 1), SbVec3f(0, 0, 0));
    dragger->setMotionMatrix(motion);
  }
}

void SoDirectionalLightManip::valueChangedCB(void *data, SoDragger *dragger) {
  if (dragger == nullptr) return;
  SoDirectionalLightManip *manip = static_cast<SoDirectionalLightManip *>(data);
  SbMatrix motion = dragger->getMotionMatrix();
  SbVec3f t, s;
  SbRotation r, so;
  motion.getTransform(t, r, s, so, SbVec3f(0, 0, 0));
  const SbVec3f dir = manip_support::lightDirection(r);
  // Detached so that the write below does not come back through fieldSensorCB and set the matrix
  // being reported.
  manip->directionSensor->detach();
  // The turned vector has length 1, so a field holding (0, 0, -2) counts as different and becomes
  // (0, 0, -1).
  if (manip->direction.getValue() != dir) manip->direction = dir;
  manip->directionSensor->attach(&manip->direction);
}

void SoDirectionalLightManip::transferFieldValues(const SoDirectionalLight *from, SoDirectionalLight *to) {
  SoDirectionalLightManip *manip =
      to->isOfType(getClassTypeId()) ? static_cast<SoDirectionalLightManip *>(to) : nullptr;
  if (manip != nullptr) {
    manip->directionSensor->detach();
    manip->colorSensor->detach();
  }
  manip_support::copyLightFields(from, to);
  if (to->direction.getValue() != from->direction.getValue()) to->direction = from->direction.getValue();
  if (manip == nullptr) return;
  // One sync after the copy, with the sensors still off, moves the dragger once from the complete
  // set of values.
  fieldSensorCB(manip, nullptr);
  manip->directionSensor->attach(&manip->direction);
  manip->colorSensor->attach(&manip->color);
}
