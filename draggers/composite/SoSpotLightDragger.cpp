/*
 * Moves, turns and opens a spot light. The two child draggers act on the motion matrix, while a
 * drag of the beam cone is handled here: dragStart fixes a plane through the beam axis, drag
 * projects the pointer onto it and turns the result into an angle, and dragFinish restores the
 * idle look. The angle is not part of the matrix, so it takes its own path into the beamScale part
 * and has to announce its changes itself. Field edits come in through fieldSensorCB, and matrix
 * changes go out through valueChangedCB.
 */
#include "SoSpotLightDragger.h"

#include <cmath>
#include <cstring>

#include "SbPlane.h"
#include "SoDragPointDragger.h"
#include "SoFieldSensor.h"
#include "SoMaterial.h"
#include "SoRotateSphericalDragger.h"
#include "SoRotation.h"
#include "SoScale.h"
#include "SoSeparator.h"
#include "SoSwitch.h"
#include "SoTranslation.h"
#include "childLooks.h"
#include "lightGeometry.h"
#include "quickSensor.h"

SO_KIT_SOURCE(SoSpotLightDragger);

// The default geometry: rods and a rayed ball for the translator, an arrow
// along -Z for the rotator, and a wire cone with its apex one unit along
// the beam for the beam.
const char SoSpotLightDragger::geomBuffer[] =
    "#Tessarin V2.0 ascii\n"
    "Separator {\n"
    " DEF spotLightOverallMaterial " GLIMMORA_LIGHT_GREY
    "\n"
    " DEF SPOT_LIGHT_DRAGGER_LINE_TRANSLATOR Group { LightModel { model PHONG } Texture2 { }\n"
    "  Complexity { value 0.3 } Rotation { rotation 0 0 1 1.57079 } Complexity { value 0.3 }\n"
    "  Cylinder { radius 0.2 height 3 } }\n"
    " DEF spotLightTranslatorLineTranslator Separator { renderCaching ON " GLIMMORA_LIGHT_GREY
    "\n"
    "  DrawStyle { lineWidth 2 } USE SPOT_LIGHT_DRAGGER_LINE_TRANSLATOR }\n"
    " DEF spotLightTranslatorLineTranslatorActive Separator { renderCaching ON " GLIMMORA_LIGHT_YELLOW
    "\n"
    "  DrawStyle { lineWidth 3 } USE SPOT_LIGHT_DRAGGER_LINE_TRANSLATOR }\n"
    " DEF SPOT_LIGHT_DRAGGER_PLANE_TRANSLATOR Group { LightModel { model PHONG } Texture2 { }\n"
    "  Complexity { value 0.3 } Sphere { radius 1 } PickStyle { style UNPICKABLE } NormalBinding { value DEFAULT "
    "}\n" GLIMMORA_LIGHT_RAYS
    " }\n"
    " DEF spotLightTranslatorPlaneTranslator Separator { renderCaching ON\n"
    "  DrawStyle { lineWidth 2 } USE SPOT_LIGHT_DRAGGER_PLANE_TRANSLATOR }\n"
    " DEF spotLightTranslatorPlaneTranslatorActive Separator { renderCaching ON " GLIMMORA_LIGHT_YELLOW
    "\n"
    "  DrawStyle { lineWidth 3 } USE SPOT_LIGHT_DRAGGER_PLANE_TRANSLATOR }\n"
    " DEF SPOT_LIGHT_DRAGGER_ROTATOR Group { DrawStyle { lineWidth 2 } LightModel { model PHONG } Texture2 { }\n"
    "  NormalBinding { value DEFAULT } Coordinate3 { point [ 0 0 -1, 0 0 -10 ] } LineSet { }\n"
    "  Complexity { value 0.3 } Translation { translation 0 0 -10 } RotationXYZ { axis X angle -1.57079 }\n"
    "  Cone { bottomRadius 1 height 2 } Translation { translation 0 -12 0 } Cone { bottomRadius 0.1 height 2 } }\n"
    " DEF spotLightRotatorRotator Separator { renderCaching ON " GLIMMORA_LIGHT_GREY
    " USE SPOT_LIGHT_DRAGGER_ROTATOR }\n"
    " DEF spotLightRotatorRotatorActive Separator { renderCaching ON " GLIMMORA_LIGHT_YELLOW
    " USE SPOT_LIGHT_DRAGGER_ROTATOR }\n"
    " DEF spotLightRotatorFeedback Separator { }\n"
    " DEF spotLightRotatorFeedbackActive Separator { }\n"
    " DEF SPOT_LIGHT_DRAGGER_BEAM Group { LightModel { model PHONG } Texture2 { }\n"
    "  Separator { RotationXYZ { axis X angle 1.57079 } Translation { translation 0 -1 0 }\n"
    "   Cone { bottomRadius 2 height 2 } } }\n"
    " DEF spotLightBeam Separator { renderCaching ON DrawStyle { style LINES lineWidth 2 } USE SPOT_LIGHT_DRAGGER_BEAM "
    "}\n"
    " DEF spotLightBeamActive Separator { renderCaching ON " GLIMMORA_LIGHT_YELLOW
    "\n"
    "  DrawStyle { style LINES lineWidth 3 } USE SPOT_LIGHT_DRAGGER_BEAM }\n"
    " DEF spotLightBeamPlacement Translation { translation 0 0 -1 }\n"
    "}\n";

namespace {
// As a float this lies slightly above pi/2, so its cosine is about -4.4e-8 instead of zero. The
// lower limit on the scale in setBeamScaleFromAngle takes care of that.
const float quarterTurn = 1.5707964f;  // pi/2 as float
}  // namespace

void SoSpotLightDragger::initClass() { SO_KIT_INIT_CLASS(SoSpotLightDragger, SoDragger, "SpotLightDragger"); }

SoSpotLightDragger::SoSpotLightDragger() {
  SO_KIT_CONSTRUCTOR(SoSpotLightDragger);
  SO_KIT_ADD_CATALOG_ENTRY(material, "SoMaterial", "SoMaterial", TRUE, "topSeparator", "geomSeparator", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(translatorSep, "SoSeparator", "SoSeparator", TRUE, "topSeparator", "geomSeparator", FALSE);
  // Stands before the translator in the same separator, so its rotation applies to the translator
  // and can cancel the turn of the motion matrix. The separator keeps it away from the rotator and
  // the beam.
  SO_KIT_ADD_CATALOG_ENTRY(translatorRotInv, "SoRotation", "SoRotation", TRUE, "translatorSep", "", FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(translator, "SoDragPointDragger", "SoDragPointDragger", TRUE, "translatorSep", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(rotator, "SoRotateSphericalDragger", "SoRotateSphericalDragger", TRUE, "topSeparator",
                           "geomSeparator", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(beamSep, "SoSeparator", "SoSeparator", TRUE, "topSeparator", "geomSeparator", FALSE);
  // The placement precedes the scale, so the scale acts about the cone's apex: opening or closing
  // the beam leaves the apex where it is.
  SO_KIT_ADD_CATALOG_ENTRY(beamPlacement, "SoTranslation", "SoTranslation", TRUE, "beamSep", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(beamScale, "SoScale", "SoScale", TRUE, "beamSep", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(beamSwitch, "SoSwitch", "SoSwitch", TRUE, "beamSep", "", FALSE);
  // The order of these two entries sets the switch values used below: 0 shows beam, 1 shows
  // beamActive.
  SO_KIT_ADD_CATALOG_ENTRY(beam, "SoSeparator", "SoSeparator", TRUE, "beamSwitch", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(beamActive, "SoSeparator", "SoSeparator", TRUE, "beamSwitch", "", TRUE);
  if (firstInstance) readDefaultParts("spotLightDragger.tsr", geomBuffer, static_cast<int>(std::strlen(geomBuffer)));
  SO_KIT_ADD_FIELD(rotation, (0.0f, 0.0f, 0.0f, 1.0f));
  SO_KIT_ADD_FIELD(translation, (0.0f, 0.0f, 0.0f));
  SO_KIT_ADD_FIELD(angle, (1.0f));
  SO_KIT_INIT_INSTANCE();

  giveOwnLightMaterial(this, "spotLight");
  getAnyPart("translator", TRUE, FALSE, FALSE);
  getAnyPart("rotator", TRUE, FALSE, FALSE);
  setPartAsDefault("beam", SbName("spotLightBeam"), TRUE);
  setPartAsDefault("beamActive", SbName("spotLightBeamActive"), TRUE);
  setPartAsDefault("beamPlacement", SbName("spotLightBeamPlacement"), TRUE);
  setSwitchValue(getAnyPart("beamSwitch", TRUE, FALSE, FALSE), 0);

  planeProjector = new SbPlaneProjector(FALSE);

  addStartCallback(&SoSpotLightDragger::startCB);
  addMotionCallback(&SoSpotLightDragger::motionCB);
  addFinishCallback(&SoSpotLightDragger::doneCB);
  addValueChangedCallback(&SoSpotLightDragger::valueChangedCB);

  for (SoFieldSensor **s : {&rotationSensor, &translationSensor, &angleSensor}) {
    *s = newQuickSensor(&SoSpotLightDragger::fieldSensorCB, this);
  }
  // The sensors and the child draggers must exist by now, since this call attaches the former and
  // connects the latter.
  setUpConnections(TRUE, TRUE);
}

SoSpotLightDragger::~SoSpotLightDragger() {
  delete planeProjector;
  delete rotationSensor;
  delete translationSensor;
  delete angleSensor;
}

SbBool SoSpotLightDragger::setUpConnections(SbBool onOff, SbBool doItAlways) {
  if (!doItAlways && connectionsSetUp == onOff) return onOff;
  if (onOff) {
    SoDragger::setUpConnections(onOff, FALSE);
    connectLightChildren(this, "spotLight");
    // With no sensor given there is no trigger field, so both the matrix and the beam scale are
    // brought up to date from the fields before they are watched.
    fieldSensorCB(this, nullptr);
    watchFields({{rotationSensor, &rotation}, {translationSensor, &translation}, {angleSensor, &angle}});
  } else {
    disconnectLightChildren(this);
    unwatchFields({rotationSensor, translationSensor, angleSensor});
    SoDragger::setUpConnections(onOff, FALSE);
  }
  connectionsSetUp = onOff;
  return !onOff;
}

void SoSpotLightDragger::setDefaultOnNonWritingFields() {
  // The angle counts as default only if it still holds its initial value and no enabled connection
  // feeds it; marking a connected field as default could lose the connection on writing.
  if (!(angle.isConnected() && angle.isConnectionEnabled()) && angle.getValue() == 1.0f) angle.setDefault(TRUE);
  // These parts need no saving of their own: the beam scale, for one, is computed again from the
  // angle whenever the connections are set up.
  for (SoSFNode *f : {&translatorRotInv, &beamScale, &translator, &rotator}) f->setDefault(TRUE);
  SoDragger::setDefaultOnNonWritingFields();
}

void SoSpotLightDragger::setBeamScaleFromAngle(float beamAngle) {
  double a = beamAngle;
  // The limits affect only the drawn cone; the angle field keeps its value. Infinite angles end up
  // at one of the limits, while NaN passes both comparisons and is stopped by the finiteness test
  // below.
  if (static_cast<double>(beamAngle) < 0.043633) a = 0.043633;
  if (beamAngle > quarterTurn) a = quarterTurn;
  if (!std::isfinite(a)) return;
  float c = static_cast<float>(std::cos(a)), s = static_cast<float>(std::sin(a));
  // Keeps the cone from collapsing or turning inside out: at a quarter turn the cosine is a tiny
  // negative number.
  if (c < SoDragger::getMinScale()) c = SoDragger::getMinScale();
  if (s < SoDragger::getMinScale()) s = SoDragger::getMinScale();
  SoScale *scale = static_cast<SoScale *>(getAnyPart("beamScale", TRUE, FALSE, FALSE));
  // The unscaled cone has radius 2 and height 2, a half-angle of 45 degrees. Scaling by sine
  // across and cosine along gives a half-angle equal to the angle and a constant slant length of
  // 2. For angle 1.0 the scale is about (0.84, 0.84, 0.54), so the radius is 1.68, the height
  // 1.08, and atan(1.68 / 1.08) is 1.0 again.
  const SbVec3f f(s, s, c);
  // Writing only a changed value avoids needless notification.
  if (scale != nullptr && scale->scaleFactor.getValue() != f) scale->scaleFactor = f;
}

// Maps world points into the space of the beam, where the drag code takes the origin as the apex
// and -Z as the direction of the light. multRight appends the second step: world to local, then
// local to part.
SbMatrix SoSpotLightDragger::worldToBeam() {
  SbMatrix partToLocal, localToPart;
  getPartToLocalMatrix("beamPlacement", partToLocal, localToPart);
  SbMatrix m = getWorldToLocalMatrix();
  m.multRight(localToPart);
  return m;
}

void SoSpotLightDragger::dragStart() {
  // While a child dragger is being dragged these callbacks run too, but then the beam itself was
  // not picked.
  if (getActiveChildDragger() != nullptr) return;
  setSwitchValue(beamSwitch.getValue(), 1);
  const SbMatrix toBeam = worldToBeam();
  SbVec3f p;
  toBeam.multVecMatrix(getWorldStartingPoint(), p);
  p.normalize();
  // A start point within about 11 degrees of +Z is nearly in line with the axis and would give an
  // ill-defined plane. The cross product of the direction towards the viewer and the axis replaces
  // it, which yields the plane through the axis that faces the viewer most.
  if (p.dot(SbVec3f(0, 0, 1)) > 0.98f) {
    SbVec3f v = getViewVolume().getProjectionDirection();
    toBeam.multDirMatrix(v, v);
    v.normalize();
    v.negate();
    p = v.cross(SbVec3f(0, 0, 1));
  }
  // Three points on a line make no plane: such a drag leaves the angle alone.
  const SbVec3f normal = SbVec3f(0, 0, 1).cross(p);
  planeValid = isFinite(p) && normal.length() > 1e-6f;
  if (planeValid) planeProjector->setPlane(SbPlane(SbVec3f(0, 0, 0), SbVec3f(0, 0, 1), p));
}

void SoSpotLightDragger::drag() {
  if (getActiveChildDragger() != nullptr || !planeValid) return;
  const SbMatrix toBeam = worldToBeam();
  SbMatrix partToLocal, localToPart;
  getPartToLocalMatrix("beamPlacement", partToLocal, localToPart);
  // The reverse of worldToBeam: multLeft puts part to local ahead of local to world. As the
  // projector's working space it makes project return points in beam coordinates, in which the
  // plane was set.
  SbMatrix beamToWorld = getLocalToWorldMatrix();
  beamToWorld.multLeft(partToLocal);
  planeProjector->setViewVolume(getViewVolume());
  planeProjector->setWorkingSpace(beamToWorld);
  const SbVec3f q = planeProjector->project(getNormalizedLocaterPosition());
  // If the pointer's line misses the plane, the last angle stays.
  if (planeProjector->lastProjectionMissed() || !isFinite(q)) return;
  SbVec3f n = q;
  n.normalize();
  SbVec3f s;
  toBeam.multVecMatrix(getWorldStartingPoint(), s);
  s.normalize();
  const SbVec3f axis(0, 0, -1);
  // Behind means the pointer has passed the apex against the light, more than a quarter turn from
  // the axis.
  const SbBool behind = n[2] > 0.0f;
  // Crossed means the pointer is on the other side of the axis from the starting point, so the two
  // cross products oppose each other. With s = (0.6, 0, -0.8) and n = (-0.6, 0, -0.8) they are (0,
  // 0.6, 0) and (0, -0.6, 0), whose dot product is -0.36.
  const SbBool crossed = n.cross(axis).dot(s.cross(axis)) < 0.0f;
  const float old = angle.getValue();
  float newAngle;
  // In the opposite quarter either stop could be meant, so the one nearer to the present angle
  // wins: 0.5 goes to 0, while 1.0 goes to a quarter turn.
  if (behind && crossed) {
    newAngle =
        std::fabs(static_cast<double>(old)) < std::fabs(static_cast<double>(old) - M_PI / 2) ? 0.0f : quarterTurn;
  } else if (behind) {
    newAngle = quarterTurn;
  } else if (crossed) {
    newAngle = 0.0f;
  } else {
    // Both vectors have unit length, so the arc cosine is the half-angle directly: n = (0.6, 0,
    // -0.8) gives acos(0.8), about 0.64.
    double a = std::acos(static_cast<double>(axis.dot(n)));
    if (a < 0) a = 0;
    if (a > M_PI / 2) a = M_PI / 2;
    newAngle = a >= M_PI / 2 ? quarterTurn : static_cast<float>(a);
  }
  // Rounding can push the dot product just above 1, for which acos returns NaN. The drag step is
  // then dropped and the old angle stays.
  if (!std::isfinite(newAngle)) return;
  setBeamScaleFromAngle(newAngle);
  // Detached so that this write does not come back through fieldSensorCB, which would scale the
  // beam and report the change a second time.
  angleSensor->detach();
  if (newAngle != old) angle = newAngle;
  angleSensor->attach(&angle);
  // A beam drag leaves the motion matrix alone, so the value-changed callbacks have to be run
  // explicitly.
  valueChanged();
}

void SoSpotLightDragger::dragFinish() {
  if (getActiveChildDragger() != nullptr) return;
  setSwitchValue(beamSwitch.getValue(), 0);
}

void SoSpotLightDragger::startCB(void *, SoDragger *d) { static_cast<SoSpotLightDragger *>(d)->dragStart(); }
void SoSpotLightDragger::motionCB(void *, SoDragger *d) { static_cast<SoSpotLightDragger *>(d)->drag(); }
void SoSpotLightDragger::doneCB(void *, SoDragger *d) { static_cast<SoSpotLightDragger *>(d)->dragFinish(); }

void SoSpotLightDragger::valueChangedCB(void *, SoDragger *d) {
  SoSpotLightDragger *m = static_cast<SoSpotLightDragger *>(d);
  lightFieldsFromMotion(
      m, m->translation, m->rotation, TRUE,
      {{m->rotationSensor, &m->rotation}, {m->translationSensor, &m->translation}, {m->angleSensor, &m->angle}});
}

// Updates only what the edited field affects: rotation and translation go to the matrix, angle
// goes to the beam. A null sensor, as passed by setUpConnections, updates both.
void SoSpotLightDragger::fieldSensorCB(void *data, SoSensor *sensor) {
  SoSpotLightDragger *m = static_cast<SoSpotLightDragger *>(data);
  const SoField *trigger = sensor != nullptr ? static_cast<SoFieldSensor *>(sensor)->getTriggerField() : nullptr;
  SbBool matrixToo = TRUE, beamToo = TRUE;
  if (trigger == &m->rotation || trigger == &m->translation) beamToo = FALSE;
  if (trigger == &m->angle) matrixToo = FALSE;
  const float saved = m->angle.getValue();
  if (matrixToo) m->takeFieldsIntoMotionMatrix();
  // The angle read before the matrix update wins; if the update altered the field, the earlier
  // value is put back.
  if (m->angle.getValue() != saved) m->angle = saved;
  if (beamToo) {
    m->setBeamScaleFromAngle(m->angle.getValue());
    // An edit of the angle alone does not touch the matrix, so nothing else here would report the
    // change.
    if (!matrixToo) m->valueChanged();
  }
}
