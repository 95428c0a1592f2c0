/*
 * Turns a pointer drag into a translation of the motion matrix: each locater position is projected
 * onto a plane of constant local z, and its offset from the grab point is appended to the matrix
 * the drag began with. The constructor wires the callbacks, after which dragStart sets the plane
 * and Shift state, drag moves, and dragFinish resets the display. Matrix changes reach the
 * translation field through valueChangedCB, and edits of the field come back through
 * fieldSensorCB. A Shift key pressed or released in mid-drag makes metaKeyChangeCB restart the
 * drag at restartPoint, which drag keeps current in world space.
 */
#include "SoTranslate2Dragger.h"

#include <cmath>
#include <cstring>

#include "SbPlane.h"
#include "SoFieldSensor.h"
#include "SoHandleEventAction.h"
#include "SoKeyboardEvent.h"
#include "SoSeparator.h"
#include "SoSwitch.h"
#include "oneMotion.h"

SO_KIT_SOURCE(SoTranslate2Dragger);

// The default geometry: two double-headed arrows along X and Y, and the
// two axis lines shown while a Shift drag is constrained.
const char SoTranslate2Dragger::geomBuffer[] =
    "#Tessarin V2.0 ascii\n"
    "Separator {\n"
    " DEF TRANSLATE_2_DRAGGER_X_ARROW Separator {\n"
    "  Scale { scaleFactor 1.1 1.1 1.1 } Complexity { value 0.01 }\n"
    "  Cube { width 2 height 0.1 depth 0.1 } Complexity { value 0.3 }\n"
    "  Separator { Translation { translation -1.25 0 0 } RotationXYZ { axis Z angle 1.57079 }\n"
    "   Cone { bottomRadius 0.25 height 0.5 } }\n"
    "  Separator { Translation { translation 1.25 0 0 } RotationXYZ { axis Z angle -1.57079 }\n"
    "   Cone { bottomRadius 0.25 height 0.5 } }\n"
    "  DrawStyle { style INVISIBLE } Complexity { value 0.01 } Cube { width 2 height 0.5 depth 0.5 }\n"
    " }\n"
    " DEF TRANSLATE_2_DRAGGER_Y_ARROW Separator {\n"
    "  Scale { scaleFactor 1.1 1.1 1.1 } Complexity { value 0.01 }\n"
    "  Cube { width 0.1 height 2 depth 0.1 } Complexity { value 0.3 }\n"
    "  Separator { Translation { translation 0 1.25 0 } Cone { bottomRadius 0.25 height 0.5 } }\n"
    "  Separator { Translation { translation 0 -1.25 0 } RotationXYZ { axis Z angle 3.14159 }\n"
    "   Cone { bottomRadius 0.25 height 0.5 } }\n"
    "  DrawStyle { style INVISIBLE } Complexity { value 0.01 } Cube { width 0.5 height 2 depth 0.5 }\n"
    " }\n"
    " DEF translate2Translator Separator {\n"
    "  Material { diffuseColor 0.5 0.5 0.5 emissiveColor 0.5 0.5 0.5 }\n"
    "  DrawStyle { lineWidth 2 } LightModel { model PHONG } Texture2 { } Complexity { value 0.2 }\n"
    "  USE TRANSLATE_2_DRAGGER_X_ARROW USE TRANSLATE_2_DRAGGER_Y_ARROW\n"
    " }\n"
    " DEF translate2TranslatorActive Separator {\n"
    "  Material { diffuseColor 0.5 0.5 0 emissiveColor 0.5 0.5 0 }\n"
    "  DrawStyle { lineWidth 3 } LightModel { model PHONG } Texture2 { } Complexity { value 0.2 }\n"
    "  USE TRANSLATE_2_DRAGGER_X_ARROW USE TRANSLATE_2_DRAGGER_Y_ARROW\n"
    " }\n"
    " DEF translate2Feedback Separator { }\n"
    " DEF translate2FeedbackActive Separator { }\n"
    " DEF TRANSLATE_2_AXIS_FEEDBACK_STYLE Group {\n"
    "  Material { diffuseColor 0.36 0.05 0.44 emissiveColor 0.36 0.05 0.44 }\n"
    "  DrawStyle { lineWidth 2 } LightModel { model PHONG } Texture2 { } NormalBinding { value DEFAULT }\n"
    " }\n"
    " DEF translate2XAxisFeedback Separator { renderCaching ON USE TRANSLATE_2_AXIS_FEEDBACK_STYLE\n"
    "  Coordinate3 { point [ -3 0 0, 3 0 0 ] } LineSet { } }\n"
    " DEF translate2YAxisFeedback Separator { renderCaching ON USE TRANSLATE_2_AXIS_FEEDBACK_STYLE\n"
    "  Coordinate3 { point [ 0 -3 0, 0 3 0 ] } LineSet { } }\n"
    "}\n";

void SoTranslate2Dragger::initClass() { SO_KIT_INIT_CLASS(SoTranslate2Dragger, SoDragger, "Translate2Dragger"); }

SoTranslate2Dragger::SoTranslate2Dragger() {
  SO_KIT_CONSTRUCTOR(SoTranslate2Dragger);
  GLIMMORA_ONE_MOTION_CATALOG(translatorSwitch, translator, translatorActive);
  SO_KIT_ADD_CATALOG_ENTRY(axisFeedbackSwitch, "SoSwitch", "SoSwitch", TRUE, "geomSeparator", "", FALSE);
  // The X lines must stay the first child of the switch and the Y lines the second, because drag()
  // uses constraintAxis (0 or 1) directly as the switch value.
  SO_KIT_ADD_CATALOG_ENTRY(xAxisFeedback, "SoSeparator", "SoSeparator", TRUE, "axisFeedbackSwitch", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(yAxisFeedback, "SoSeparator", "SoSeparator", TRUE, "axisFeedbackSwitch", "", TRUE);
  // The default parts are read for the first instance only.
  if (firstInstance) readDefaultParts("translate2Dragger.tsr", geomBuffer, static_cast<int>(std::strlen(geomBuffer)));
  SO_KIT_ADD_FIELD(translation, (0.0f, 0.0f, 0.0f));
  SO_KIT_INIT_INSTANCE();

  setOneMotionLooks(this, "translator", "translate2");
  setPartAsDefault("xAxisFeedback", SbName("translate2XAxisFeedback"));
  setPartAsDefault("yAxisFeedback", SbName("translate2YAxisFeedback"));

  showOneMotionActive(translatorSwitch, feedbackSwitch, FALSE);
  setSwitchValue(axisFeedbackSwitch.getValue(), SoSwitch::SO_SWITCH_NONE);

  restartPoint.setValue(0, 0, 0);
  // Owned by the dragger and deleted in the destructor. It has no useful plane until dragStart
  // sets one.
  planeProjector = new SbPlaneProjector(FALSE);

  fieldSensor = wireOneMotion(this, &startCB, &motionCB, &finishCB, &valueChangedCB, &fieldSensorCB);
  addOtherEventCallback(&SoTranslate2Dragger::metaKeyChangeCB);

  // Has to follow wireOneMotion, since setUpConnections passes on the fieldSensor made there.
  setUpConnections(TRUE, TRUE);
}

SoTranslate2Dragger::~SoTranslate2Dragger() {
  delete planeProjector;
  delete fieldSensor;
}

SbBool SoTranslate2Dragger::setUpConnections(SbBool onOff, SbBool doItAlways) {
  return setUpFieldConnections(onOff, doItAlways, fieldSensor, &translation);
}

void SoTranslate2Dragger::dragStart() {
  showOneMotionActive(translatorSwitch, feedbackSwitch, TRUE);
  // Both axis lines show from the start of a drag. They stay so in a free drag, and until an axis
  // is chosen in a constrained one.
  setSwitchValue(axisFeedbackSwitch.getValue(), SoSwitch::SO_SWITCH_ALL);
  constraintAxis = -1;
  const SoEvent *event = getEvent();
  // Without an event the drag counts as unconstrained.
  shiftConstrained = event != nullptr && event->wasShiftDown();
  // Gives metaKeyChangeCB a valid point even if Shift changes before the first motion.
  restartPoint = getWorldStartingPoint();
  // The plane passes through the grab point with its normal along local Z, so the motion starts at
  // zero and has no Z part.
  planeProjector->setPlane(SbPlane(SbVec3f(0, 0, 1), getLocalStartingPoint()));
}

void SoTranslate2Dragger::drag() {
  SbVec3f q;
  // When the locater cannot be projected, the matrix and restartPoint keep their last values.
  if (!projectLocater(planeProjector, q)) return;
  const SbVec3f p = getLocalStartingPoint();
  // Stored before the constraint is applied and before the early return below, so a restart begins
  // under the cursor and not at the constrained position.
  getLocalToWorldMatrix().multVecMatrix(q, restartPoint);
  SbVec3f motion = q - p;
  if (!shiftConstrained) {
    constraintAxis = -1;
  } else {
    if (constraintAxis == -1) {
      // Until the motion is large enough to show a direction, the dragger stays where it is.
      if (!isAdequateConstraintMotion()) return;
      // The larger part wins and a tie goes to Y: a motion of (0.3, -0.5, 0) gives axis 1 and is
      // cut to (0, -0.5, 0) below. The choice then holds until the next dragStart.
      constraintAxis = std::fabs(motion[0]) > std::fabs(motion[1]) ? 0 : 1;
      setSwitchValue(axisFeedbackSwitch.getValue(), constraintAxis);
    }
    SbVec3f along(0, 0, 0);
    along[constraintAxis] = motion[constraintAxis];
    motion = along;
  }
  // The motion is the whole offset since the grab, so it is applied to the start matrix; adding it
  // to the current one would count earlier events again.
  setMotionMatrix(appendTranslation(getStartMotionMatrix(), motion));
}

void SoTranslate2Dragger::dragFinish() {
  showOneMotionActive(translatorSwitch, feedbackSwitch, FALSE);
  setSwitchValue(axisFeedbackSwitch.getValue(), SoSwitch::SO_SWITCH_NONE);
}

// The downcasts here and in the callbacks below hold because the constructor registers these
// functions on its own object.
void SoTranslate2Dragger::startCB(void *, SoDragger *d) { static_cast<SoTranslate2Dragger *>(d)->dragStart(); }
void SoTranslate2Dragger::motionCB(void *, SoDragger *d) { static_cast<SoTranslate2Dragger *>(d)->drag(); }
void SoTranslate2Dragger::finishCB(void *, SoDragger *d) { static_cast<SoTranslate2Dragger *>(d)->dragFinish(); }

void SoTranslate2Dragger::metaKeyChangeCB(void *, SoDragger *d) {
  SoTranslate2Dragger *m = static_cast<SoTranslate2Dragger *>(d);
  SoHandleEventAction *action = m->getHandleEventAction();
  // Shift matters only while this dragger holds the grab; otherwise there is no drag to restart.
  if (action == nullptr || action->getGrabber() != m) return;
  const SoEvent *event = m->getEvent();
  // This test also makes the cast to SoKeyboardEvent below valid.
  if (!SoKeyboardEvent::isKeyPressEvent(event, SoKeyboardEvent::ANY) &&
      !SoKeyboardEvent::isKeyReleaseEvent(event, SoKeyboardEvent::ANY))
    return;
  const SoKeyboardEvent::Key key = static_cast<const SoKeyboardEvent *>(event)->getKey();
  if (key != SoKeyboardEvent::LEFT_SHIFT && key != SoKeyboardEvent::RIGHT_SHIFT) return;
  // The drag so far is kept; a new one starts under the cursor and reads
  // the Shift state of this key event.
  action->setGrabber(nullptr);
  // Must come before the new grab: dragStart takes its plane and its first restartPoint from the
  // starting point.
  m->setStartingPoint(m->restartPoint);
  action->setGrabber(m);
  action->setHandled();
}

void SoTranslate2Dragger::valueChangedCB(void *, SoDragger *d) {
  SoTranslate2Dragger *m = static_cast<SoTranslate2Dragger *>(d);
  SbVec3f t, s;
  SbRotation r;
  m->splitMotionMatrix(t, r, s);
  // Only the translation is kept from the split. The sensor goes along because it watches this
  // very field, and reacting to this write would lead back into fieldSensorCB.
  setFieldQuietly(m->fieldSensor, m->translation, t);
}

void SoTranslate2Dragger::fieldSensorCB(void *data, SoSensor *) {
  static_cast<SoTranslate2Dragger *>(data)->takeFieldsIntoMotionMatrix();
}
