/*
 * Turns the dragger freely about its centre as the locater moves over a sphere through the picked
 * point. Unlike a drag measured from its start, this one goes in steps: every accepted motion
 * turns from the last hit point to the new one and is added to the last matrix. Those two values
 * are the state shared by dragStart and drag, so dragStart must set them before the first motion.
 * Outside a drag, the rotation field and the motion matrix follow each other through the
 * value-changed callback and the field sensor.
 */
#include "SoRotateSphericalDragger.h"

#include <cmath>
#include <cstring>

#include "SbSphere.h"
#include "SbSphereSectionProjector.h"
#include "SoFieldSensor.h"
#include "SoSeparator.h"
#include "SoSwitch.h"
#include "oneMotion.h"
#include "rotateGeometry.h"
#include "rotateProjector.h"

SO_KIT_SOURCE(SoRotateSphericalDragger);

#define AXIS "USE ROTATE_SPHERICAL_DRAGGER_FEEDBACK"

// The default geometry: three circles about X, Y and Z with an invisible sphere that eases
// picking.
const char SoRotateSphericalDragger::geomBuffer[] =
    "#Tessarin V2.0 ascii\n"
    "Separator {\n"
    GLIMMORA_CIRCLE_GROUP("ROTATE_SPHERICAL_DRAGGER_Y_CIRCLE")
    " DEF ROTATE_SPHERICAL_DRAGGER_ROTATOR Group { Scale { scaleFactor 1.732 1.732 1.732 }\n"
    "  Separator { RotationXYZ { axis Z angle 1.57079 } USE ROTATE_SPHERICAL_DRAGGER_Y_CIRCLE }\n"
    "  USE ROTATE_SPHERICAL_DRAGGER_Y_CIRCLE\n"
    "  Separator { RotationXYZ { axis X angle 1.57079 } USE ROTATE_SPHERICAL_DRAGGER_Y_CIRCLE }\n"
    "  DrawStyle { style INVISIBLE } Separator { Complexity { value 0.3 } Sphere { } } }\n"
    " DEF rotateSphericalRotator Separator { renderCaching ON " GLIMMORA_GREY "\n"
    "  DrawStyle { style LINES lineWidth 2 } LightModel { model PHONG } Texture2 { }\n"
    "  USE ROTATE_SPHERICAL_DRAGGER_ROTATOR }\n"
    " DEF rotateSphericalRotatorActive Separator { renderCaching ON " GLIMMORA_YELLOW "\n"
    "  DrawStyle { style LINES lineWidth 3 } LightModel { model PHONG } Texture2 { }\n"
    "  USE ROTATE_SPHERICAL_DRAGGER_ROTATOR }\n"
    " DEF ROTATE_SPHERICAL_DRAGGER_FEEDBACK Group { NormalBinding { value DEFAULT }\n"
    "  Coordinate3 { point [ -1.25 0 0, 1.25 0 0 ] } LineSet { }\n"
    "  Coordinate3 { point [ 0 -1.25 0, 0 1.25 0 ] } LineSet { }\n"
    "  Coordinate3 { point [ 0 0 -1.25, 0 0 1.25 ] } LineSet { } }\n"
    GLIMMORA_FEEDBACK("rotateSphericalFeedback", GLIMMORA_VIOLET, AXIS)
    GLIMMORA_FEEDBACK("rotateSphericalFeedbackActive", GLIMMORA_BRIGHT_VIOLET, AXIS)
    "}\n";

#undef AXIS

void SoRotateSphericalDragger::initClass() {
  SO_KIT_INIT_CLASS(SoRotateSphericalDragger, SoDragger, "RotateSphericalDragger");
}

SoRotateSphericalDragger::SoRotateSphericalDragger() {
  SO_KIT_CONSTRUCTOR(SoRotateSphericalDragger);
  GLIMMORA_ONE_MOTION_CATALOG(rotatorSwitch, rotator, rotatorActive);
  if (firstInstance)
    readDefaultParts("rotateSphericalDragger.tsr", geomBuffer, static_cast<int>(std::strlen(geomBuffer)));
  SO_KIT_ADD_FIELD(rotation, (0.0f, 0.0f, 0.0f, 1.0f));
  SO_KIT_INIT_INSTANCE();

  // Gives the four parts the resources that geomBuffer defines under this prefix, such as
  // rotateSphericalRotator for "rotator".
  setOneMotionLooks(this, "rotator", "rotateSpherical");

  showOneMotionActive(rotatorSwitch, feedbackSwitch, FALSE);

  sphereProjector = makeDefaultProjector();
  // Neutral values until dragStart sets the real ones.
  lastMotionMatrix.makeIdentity();
  lastWorldHitPoint.setValue(0, 0, 0);

  fieldSensor = wireOneMotion(this, &startCB, &motionCB, &doneCB, &valueChangedCB, &fieldSensorCB);

  setUpConnections(TRUE, TRUE);
}

SoRotateSphericalDragger::~SoRotateSphericalDragger() {
  delete sphereProjector;
  delete fieldSensor;
}

SbBool SoRotateSphericalDragger::setUpConnections(SbBool onOff, SbBool doItAlways) {
  return setUpFieldConnections(onOff, doItAlways, fieldSensor, &rotation);
}

void SoRotateSphericalDragger::dragFinish() { showOneMotionActive(rotatorSwitch, feedbackSwitch, FALSE); }

void SoRotateSphericalDragger::startCB(void *, SoDragger *d) {
  static_cast<SoRotateSphericalDragger *>(d)->dragStart();
}
void SoRotateSphericalDragger::motionCB(void *, SoDragger *d) { static_cast<SoRotateSphericalDragger *>(d)->drag(); }
void SoRotateSphericalDragger::doneCB(void *, SoDragger *d) {
  static_cast<SoRotateSphericalDragger *>(d)->dragFinish();
}

void SoRotateSphericalDragger::valueChangedCB(void *, SoDragger *d) {
  SoRotateSphericalDragger *m = static_cast<SoRotateSphericalDragger *>(d);
  SbVec3f t, s;
  SbRotation r;
  m->splitMotionMatrix(t, r, s);
  setFieldQuietly(m->fieldSensor, m->rotation, r);
}

void SoRotateSphericalDragger::fieldSensorCB(void *data, SoSensor *) {
  static_cast<SoRotateSphericalDragger *>(data)->takeFieldsIntoMotionMatrix();
}

void SoRotateSphericalDragger::setProjector(SbSphereProjector *p) {
  replaceRotateProjector(sphereProjector, p, &SoRotateSphericalDragger::makeDefaultProjector);
}

// The projector lies outside the fields and parts that the kit copies, so it is passed on here.
// The step state is left out, since dragStart sets it anew.
SoNode *SoRotateSphericalDragger::copy(SbBool copyConnections) const {
  SoRotateSphericalDragger *c = static_cast<SoRotateSphericalDragger *>(SoInteractionKit::copy(copyConnections));
  copyRotateProjector(c->sphereProjector, sphereProjector);
  return c;
}

SbSphereProjector *SoRotateSphericalDragger::makeDefaultProjector() {
  SbSphereSectionProjector *p = new SbSphereSectionProjector(0.9f, TRUE);
  // A radial factor above zero lets motion towards or away from the sphere's edge count as well,
  // not just motion around it.
  p->setRadialFactor(0.85f);
  return p;
}

void SoRotateSphericalDragger::dragStart() {
  showOneMotionActive(rotatorSwitch, feedbackSwitch, TRUE);
  // Taken before the projector check, so the steps of this drag start from the present matrix.
  lastMotionMatrix = getMotionMatrix();
  if (sphereProjector == nullptr) return;
  const SbVec3f p = getLocalStartingPoint();
  // Centred on the origin with the pick's distance as radius, so the sphere runs through the pick:
  // (1, 2, 2) gives radius 3.
  sphereProjector->setSphere(SbSphere(SbVec3f(0, 0, 0), p.length()));
  aimRotateProjector(sphereProjector, this, p);
  SbVec3f q;
  // If the projection fails, the picked point itself serves as the first hit, so drag has a start
  // for its first step.
  if (!projectLocater(sphereProjector, q)) q = p;
  getLocalToWorldMatrix().multVecMatrix(q, lastWorldHitPoint);
}

void SoRotateSphericalDragger::drag() {
  if (sphereProjector == nullptr) return;
  SbVec3f last;
  // The last hit is kept in world space and brought into the local space that holds now, so that
  // it can be compared with the newly projected q.
  getWorldToLocalMatrix().multVecMatrix(lastWorldHitPoint, last);
  SbVec3f q;
  // A miss leaves the stored hit and matrix alone, so the next successful motion covers the whole
  // gap in one step.
  if (!projectLocater(sphereProjector, q)) return;
  const SbRotation rot = sphereProjector->getRotation(last, q);
  const SbMatrix m = appendRotation(lastMotionMatrix, rot, SbVec3f(0, 0, 0));
  // A NaN or infinite element would pass into every later step, because each builds on
  // lastMotionMatrix. Such a step is dropped before anything is stored, and the next one starts
  // from the last good state.
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++)
      if (!std::isfinite(m[i][j])) return;
  // Done before setMotionMatrix, while the local-to-world matrix is still the one q was projected
  // under.
  getLocalToWorldMatrix().multVecMatrix(q, lastWorldHitPoint);
  lastMotionMatrix = m;
  setMotionMatrix(m);
}
