/*
 * Turns the dragger about its local Y axis as the locater moves over a cylinder fitted through the
 * picked point. The start callback sizes and aims the projector and fixes the point that turns are
 * measured from. Each motion then rebuilds the motion matrix from the one held at the start of the
 * drag, and the finish callback brings back the resting looks. Matrix and rotation field are tied
 * both ways: valueChangedCB carries the matrix's rotation to the field, and fieldSensorCB takes a
 * changed field into the matrix.
 */
#include "SoRotateCylindricalDragger.h"

#include <cmath>
#include <cstring>

#include "SbCylinder.h"
#include "SbCylinderPlaneProjector.h"
#include "SbLine.h"
#include "SoFieldSensor.h"
#include "SoSeparator.h"
#include "SoSwitch.h"
#include "oneMotion.h"
#include "rotateGeometry.h"
#include "rotateProjector.h"

SO_KIT_SOURCE(SoRotateCylindricalDragger);

#define AXIS "NormalBinding { value DEFAULT } Coordinate3 { point [ 0 -1.25 0, 0 1.25 0 ] } LineSet { }"

// The default geometry: a cylinder cage about Y with an invisible cylinder that eases picking.
const char SoRotateCylindricalDragger::geomBuffer[] =
    "#Tessarin V2.0 ascii\n"
    "Separator {\n"
    GLIMMORA_CIRCLE_GROUP("ROTATE_CYLINDRICAL_DRAGGER_Y_CIRCLE")
    " DEF ROTATE_CYLINDRICAL_DRAGGER_CYLINDER Group { Scale { scaleFactor 1.571 1.1 1.571 }\n"
    GLIMMORA_CAGE_CORE("ROTATE_CYLINDRICAL_DRAGGER_Y_CIRCLE")
    "  Translation { translation 0 1 0 } DrawStyle { style INVISIBLE } Complexity { value 0.3 } Cylinder { } }\n"
    " DEF rotateCylindricalRotator Separator { renderCaching ON " GLIMMORA_GREY "\n"
    "  DrawStyle { style LINES lineWidth 2 } LightModel { model PHONG } Texture2 { }\n"
    "  USE ROTATE_CYLINDRICAL_DRAGGER_CYLINDER }\n"
    " DEF rotateCylindricalRotatorActive Separator { renderCaching ON " GLIMMORA_YELLOW "\n"
    "  DrawStyle { style LINES lineWidth 3 } LightModel { model PHONG } Texture2 { }\n"
    "  USE ROTATE_CYLINDRICAL_DRAGGER_CYLINDER }\n"
    GLIMMORA_FEEDBACK("rotateCylindricalFeedback", GLIMMORA_VIOLET, AXIS)
    GLIMMORA_FEEDBACK("rotateCylindricalFeedbackActive", GLIMMORA_BRIGHT_VIOLET, AXIS)
    "}\n";

#undef AXIS

void SoRotateCylindricalDragger::initClass() {
  SO_KIT_INIT_CLASS(SoRotateCylindricalDragger, SoDragger, "RotateCylindricalDragger");
}

SoRotateCylindricalDragger::SoRotateCylindricalDragger() {
  SO_KIT_CONSTRUCTOR(SoRotateCylindricalDragger);
  // The catalog must be complete before SO_KIT_INIT_INSTANCE, which creates the parts from it.
  GLIMMORA_ONE_MOTION_CATALOG(rotatorSwitch, rotator, rotatorActive);
  if (firstInstance)
    readDefaultParts("rotateCylindricalDragger.tsr", geomBuffer, static_cast<int>(std::strlen(geomBuffer)));
  SO_KIT_ADD_FIELD(rotation, (0.0f, 0.0f, 0.0f, 1.0f));
  SO_KIT_INIT_INSTANCE();

  // The names built here must match the DEF names in geomBuffer: "rotator" with this prefix gives
  // rotateCylindricalRotator and rotateCylindricalRotatorActive, beside rotateCylindricalFeedback
  // and rotateCylindricalFeedbackActive.
  setOneMotionLooks(this, "rotator", "rotateCylindrical");

  showOneMotionActive(rotatorSwitch, feedbackSwitch, FALSE);

  cylinderProjector = makeDefaultProjector();

  // The sensor comes back unattached and has to exist before setUpConnections, which passes it on
  // together with the field.
  fieldSensor = wireOneMotion(this, &startCB, &motionCB, &doneCB, &valueChangedCB, &fieldSensorCB);

  setUpConnections(TRUE, TRUE);
}

SoRotateCylindricalDragger::~SoRotateCylindricalDragger() {
  delete cylinderProjector;
  delete fieldSensor;
}

SbBool SoRotateCylindricalDragger::setUpConnections(SbBool onOff, SbBool doItAlways) {
  return setUpFieldConnections(onOff, doItAlways, fieldSensor, &rotation);
}

void SoRotateCylindricalDragger::dragFinish() { showOneMotionActive(rotatorSwitch, feedbackSwitch, FALSE); }

void SoRotateCylindricalDragger::startCB(void *, SoDragger *d) {
  static_cast<SoRotateCylindricalDragger *>(d)->dragStart();
}
void SoRotateCylindricalDragger::motionCB(void *, SoDragger *d) {
  static_cast<SoRotateCylindricalDragger *>(d)->drag();
}
void SoRotateCylindricalDragger::doneCB(void *, SoDragger *d) {
  static_cast<SoRotateCylindricalDragger *>(d)->dragFinish();
}

void SoRotateCylindricalDragger::valueChangedCB(void *, SoDragger *d) {
  SoRotateCylindricalDragger *m = static_cast<SoRotateCylindricalDragger *>(d);
  // Translation and scale are split off only because the call returns all three; this dragger has
  // a field for the rotation alone.
  SbVec3f t, s;
  SbRotation r;
  m->splitMotionMatrix(t, r, s);
  setFieldQuietly(m->fieldSensor, m->rotation, r);
}

void SoRotateCylindricalDragger::fieldSensorCB(void *data, SoSensor *) {
  static_cast<SoRotateCylindricalDragger *>(data)->takeFieldsIntoMotionMatrix();
}

void SoRotateCylindricalDragger::setProjector(SbCylinderProjector *p) {
  replaceRotateProjector(cylinderProjector, p, &SoRotateCylindricalDragger::makeDefaultProjector);
}

// The projector is neither a field nor a part, so the kit's copy does not carry it over and it is
// passed on separately.
SoNode *SoRotateCylindricalDragger::copy(SbBool copyConnections) const {
  SoRotateCylindricalDragger *c = static_cast<SoRotateCylindricalDragger *>(SoInteractionKit::copy(copyConnections));
  copyRotateProjector(c->cylinderProjector, cylinderProjector);
  return c;
}

// Static, so that setProjector can hand it over as a plain function while the constructor calls it
// directly.
SbCylinderProjector *SoRotateCylindricalDragger::makeDefaultProjector() {
  return new SbCylinderPlaneProjector(0.9f, TRUE);
}

void SoRotateCylindricalDragger::dragStart() {
  showOneMotionActive(rotatorSwitch, feedbackSwitch, TRUE);
  // Without a projector the active looks still show, but drag then leaves the matrix alone.
  if (cylinderProjector == nullptr) return;
  const SbVec3f p = getLocalStartingPoint();
  const SbLine axis(SbVec3f(0, 0, 0), SbVec3f(0, 1, 0));
  // The radius is the picked point's distance from the Y axis, so the cylinder runs through that
  // point: (3, 5, 4) has (0, 5, 0) as its closest axis point and gives radius 5.
  const float radius = (p - axis.getClosestPoint(p)).length();
  cylinderProjector->setCylinder(SbCylinder(axis, radius));
  aimRotateProjector(cylinderProjector, this, p);
  SbVec3f q;
  if (!projectLocater(cylinderProjector, q)) return;
  SbVec3f worldQ;
  // The projected point replaces the picked one as the start, in world space, so that drag
  // compares two points from the same projector and the first motion does not jump.
  getLocalToWorldMatrix().multVecMatrix(q, worldQ);
  setStartingPoint(worldQ);
}

void SoRotateCylindricalDragger::drag() {
  SbVec3f q;
  if (cylinderProjector == nullptr || !projectLocater(cylinderProjector, q)) return;
  // The turn runs from the start point to the present one and is applied to the start matrix, not
  // the current one, so rounding does not build up over a long drag.
  const SbRotation rot = cylinderProjector->getRotation(getLocalStartingPoint(), q);
  setMotionMatrix(appendRotation(getStartMotionMatrix(), rot, SbVec3f(0, 0, 0)));
}
