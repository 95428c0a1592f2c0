/*
 * Keeps a point light's location equal to its dragger's translation. A changed field runs
 * fieldSensorCB, which writes the location into the motion matrix or the colour into the dragger's
 * material; a moved dragger runs valueChangedCB, which reads the translation back. The location
 * sensor is off during that write, so a drag does not return to the dragger as a field change.
 */
#include "SoPointLightManip.h"

#include "LightManipSource.h"
#include "SoDataSensor.h"
#include "SoPointLightDragger.h"

SO_NODE_SOURCE(SoPointLightManip);

void SoPointLightManip::initClass() { SO_NODE_INIT_CLASS(SoPointLightManip, SoPointLight, "PointLightManip"); }

SoPointLightManip::SoPointLightManip() {
  SO_NODE_CONSTRUCTOR(SoPointLightManip);
  isBuiltIn = TRUE;
  hiddenChildren = new SoChildList(this);
  locationSensor = manip_support::newFieldSensor(&SoPointLightManip::fieldSensorCB, this, &location);
  colorSensor = manip_support::newFieldSensor(&SoPointLightManip::fieldSensorCB, this, &color);
  setDragger(new SoPointLightDragger);
}

SoPointLightManip::~SoPointLightManip() {
  // Releasing the dragger needs the child list, so this comes before the deletes.
  setDragger(nullptr);
  delete locationSensor;
  delete colorSensor;
  delete hiddenChildren;
}

SO_LIGHT_MANIP_SOURCE(SoPointLightManip, SoPointLight);

// Setting the location moves the dragger's translation only; the colour
// shows on its material.
void SoPointLightManip::fieldSensorCB(void *data, SoSensor *sensor) {
  SoPointLightManip *manip = static_cast<SoPointLightManip *>(data);
  SoDragger *dragger = manip->getDragger();
  if (dragger == nullptr) return;
  const SoField *trigger = sensor != nullptr ? static_cast<SoDataSensor *>(sensor)->getTriggerField() : nullptr;
  if (trigger != &manip->location) manip_support::showLightColor(dragger, manip->color.getValue());
  if (trigger != &manip->color) {
    // Starts from the dragger's present matrix, so its rotation and scale survive. Row 3 holds the
    // translation: a location of (1, 2, 3) replaces its first three entries and leaves the fourth
    // alone.
    SbMatrix motion = dragger->getMotionMatrix();
    const SbVec3f &where = manip->location.getValue();
    for (int i = 0; i < 3; i++) motion[3][i] = where[i];
    dragger->setMotionMatrix(motion);
  }
}

void SoPointLightManip::valueChangedCB(void *data, SoDragger *dragger) {
  if (dragger == nullptr) return;
  SoPointLightManip *manip = static_cast<SoPointLightManip *>(data);
  SbMatrix motion = dragger->getMotionMatrix();
  SbVec3f t, s;
  SbRotation r, so;
  // With the centre at the origin, t is the translation row that fieldSensorCB fills, so a
  // location that came from the field compares equal and is not written again. The other factors
  // are dropped.
  motion.getTransform(t, r, s, so, SbVec3f(0, 0, 0));
  manip->locationSensor->detach();
  if (manip->location.getValue() != t) manip->location = t;
  manip->locationSensor->attach(&manip->location);
}

void SoPointLightManip::transferFieldValues(const SoPointLight *from, SoPointLight *to) {
  SoPointLightManip *manip = to->isOfType(getClassTypeId()) ? static_cast<SoPointLightManip *>(to) : nullptr;
  // A manipulator's sensors stay off during the copy, so the dragger is synchronised once, after
  // both location and colour have arrived.
  if (manip != nullptr) {
    manip->locationSensor->detach();
    manip->colorSensor->detach();
  }
  manip_support::copyLightFields(from, to);
  if (to->location.getValue() != from->location.getValue()) to->location = from->location.getValue();
  if (manip == nullptr) return;
  fieldSensorCB(manip, nullptr);
  manip->locationSensor->attach(&manip->location);
  manip->colorSensor->attach(&manip->color);
}
