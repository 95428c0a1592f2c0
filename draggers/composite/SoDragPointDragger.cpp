/*
 * Builds a point dragger from three line translators and three plane translators, of which one
 * line and the plane across it are switched on at a time. A child's drag arrives through the
 * start, motion and finish callbacks, which record the active translator and the starting point
 * and then refresh the feedback. The feedback is placed by a limit box that stays put in world
 * space and jumps by half its size when the dragged point nears its edge. Pressing Alt moves on to
 * the next line and plane, and hands a running drag over to the matching translator. The
 * translation field and the motion matrix follow each other through valueChangedCB and the field
 * sensor.
 */
#include "SoDragPointDragger.h"

#include <cmath>
#include <cstring>

#include "SbLine.h"
#include "SbLineProjector.h"
#include "SbPlane.h"
#include "SbPlaneProjector.h"
#include "SoFieldSensor.h"
#include "SoGetBoundingBoxAction.h"
#include "SoHandleEventAction.h"
#include "SoKeyboardEvent.h"
#include "SoNodeKitPath.h"
#include "SoPickedPoint.h"
#include "SoRotation.h"
#include "SoSeparator.h"
#include "SoSwitch.h"
#include "SoTranslate1Dragger.h"
#include "SoTranslate2Dragger.h"
#include "SoTranslation.h"
#include "quickSensor.h"

SO_KIT_SOURCE(SoDragPointDragger);

// The default geometry: rods for the line translators, flat squares for the
// plane translators, long axis lines with arrowheads and translucent
// squares for the feedback.
const char SoDragPointDragger::geomBuffer[] =
    "#Tessarin V2.0 ascii\n"
    "Separator {\n"
    " DEF DRAG_POINT_INACTIVE_STYLE Group { Material { diffuseColor 0.5 0.5 0.5 emissiveColor 0.5 0.5 0.5 }\n"
    "  LightModel { model PHONG } Texture2 { } DrawStyle { style FILLED lineWidth 1 } }\n"
    " DEF DRAG_POINT_ACTIVE_STYLE Group { Material { diffuseColor 0.5 0.5 0 emissiveColor 0.5 0.5 0 }\n"
    "  LightModel { model PHONG } Texture2 { } DrawStyle { style FILLED lineWidth 1 } }\n"
    " DEF DRAG_POINT_LINE_TRANSLATOR Separator { renderCaching ON RotationXYZ { axis Z angle 1.57079 }\n"
    "  Complexity { value 0.3 } Cylinder { radius 0.2 height 1.5 } }\n"
    " DEF DRAG_POINT_DRAGGER_INACTIVE_X_TRANSLATOR Separator { renderCaching ON\n"
    "  USE DRAG_POINT_INACTIVE_STYLE USE DRAG_POINT_LINE_TRANSLATOR }\n"
    " DEF DRAG_POINT_DRAGGER_ACTIVE_X_TRANSLATOR Separator { renderCaching ON\n"
    "  USE DRAG_POINT_ACTIVE_STYLE USE DRAG_POINT_LINE_TRANSLATOR }\n"
    " DEF dragPointXTranslatorTranslator Separator { renderCaching ON USE DRAG_POINT_INACTIVE_STYLE USE "
    "DRAG_POINT_LINE_TRANSLATOR }\n"
    " DEF dragPointYTranslatorTranslator Separator { renderCaching ON USE DRAG_POINT_INACTIVE_STYLE USE "
    "DRAG_POINT_LINE_TRANSLATOR }\n"
    " DEF dragPointZTranslatorTranslator Separator { renderCaching ON USE DRAG_POINT_INACTIVE_STYLE USE "
    "DRAG_POINT_LINE_TRANSLATOR }\n"
    " DEF dragPointXTranslatorTranslatorActive Separator { renderCaching ON USE DRAG_POINT_ACTIVE_STYLE USE "
    "DRAG_POINT_LINE_TRANSLATOR }\n"
    " DEF dragPointYTranslatorTranslatorActive Separator { renderCaching ON USE DRAG_POINT_ACTIVE_STYLE USE "
    "DRAG_POINT_LINE_TRANSLATOR }\n"
    " DEF dragPointZTranslatorTranslatorActive Separator { renderCaching ON USE DRAG_POINT_ACTIVE_STYLE USE "
    "DRAG_POINT_LINE_TRANSLATOR }\n"
    " DEF DRAG_POINT_PLANE_TRANSLATOR Separator { renderCaching ON Complexity { value 0.01 }\n"
    "  Cube { width 1 height 1 depth 0.1 } }\n"
    " DEF dragPointYZTranslatorTranslator Separator { renderCaching ON USE DRAG_POINT_INACTIVE_STYLE USE "
    "DRAG_POINT_PLANE_TRANSLATOR }\n"
    " DEF dragPointXZTranslatorTranslator Separator { renderCaching ON USE DRAG_POINT_INACTIVE_STYLE USE "
    "DRAG_POINT_PLANE_TRANSLATOR }\n"
    " DEF dragPointXYTranslatorTranslator Separator { renderCaching ON USE DRAG_POINT_INACTIVE_STYLE USE "
    "DRAG_POINT_PLANE_TRANSLATOR }\n"
    " DEF dragPointYZTranslatorTranslatorActive Separator { renderCaching ON USE DRAG_POINT_ACTIVE_STYLE USE "
    "DRAG_POINT_PLANE_TRANSLATOR }\n"
    " DEF dragPointXZTranslatorTranslatorActive Separator { renderCaching ON USE DRAG_POINT_ACTIVE_STYLE USE "
    "DRAG_POINT_PLANE_TRANSLATOR }\n"
    " DEF dragPointXYTranslatorTranslatorActive Separator { renderCaching ON USE DRAG_POINT_ACTIVE_STYLE USE "
    "DRAG_POINT_PLANE_TRANSLATOR }\n"
    " DEF DRAG_POINT_Y_AXIS_FEEDBACK Group { Scale { scaleFactor 10 10 10 } NormalBinding { value DEFAULT }\n"
    "  Coordinate3 { point [ 0 -1 0, 0 1 0 ] } LineSet { } Complexity { value 0.3 }\n"
    "  Separator { renderCaching ON Transform { translation 0 1.025 0 } Cone { bottomRadius 0.025 height 0.05 } }\n"
    "  Transform { translation 0 -1.025 0 } RotationXYZ { axis Z angle 3.14159 }\n"
    "  Cone { bottomRadius 0.025 height 0.05 } }\n"
    " DEF DRAG_POINT_X_AXIS_FEEDBACK Group { RotationXYZ { axis Z angle 1.57079 } USE DRAG_POINT_Y_AXIS_FEEDBACK }\n"
    " DEF DRAG_POINT_Z_AXIS_FEEDBACK Group { RotationXYZ { axis X angle 1.57079 } USE DRAG_POINT_Y_AXIS_FEEDBACK }\n"
    " DEF DRAG_POINT_FEEDBACK_LINE_STYLE Group { PickStyle { style UNPICKABLE }\n"
    "  Material { diffuseColor 0.36 0.05 0.44 emissiveColor 0.36 0.05 0.44 } DrawStyle { lineWidth 2 }\n"
    "  LightModel { model PHONG } Texture2 { } }\n"
    " DEF dragPointXFeedback Separator { renderCaching ON USE DRAG_POINT_FEEDBACK_LINE_STYLE USE "
    "DRAG_POINT_X_AXIS_FEEDBACK }\n"
    " DEF dragPointYFeedback Separator { renderCaching ON USE DRAG_POINT_FEEDBACK_LINE_STYLE USE "
    "DRAG_POINT_Y_AXIS_FEEDBACK }\n"
    " DEF dragPointZFeedback Separator { renderCaching ON USE DRAG_POINT_FEEDBACK_LINE_STYLE USE "
    "DRAG_POINT_Z_AXIS_FEEDBACK }\n"
    " DEF DRAG_POINT_CONSTRAINT_PLANE Group { Scale { scaleFactor 10 10 10 } NormalBinding { value DEFAULT }\n"
    "  Coordinate3 { point [ -1 0 -1, -1 0 1, 1 0 1, 1 0 -1, -1 0 -1 ] } Normal { vector 0 1 0 } LineSet { }\n"
    "  NormalBinding { value OVERALL } ShapeHints { vertexOrdering COUNTERCLOCKWISE } FaceSet { } }\n"
    " DEF DRAG_POINT_PLANE_FEEDBACK_STYLE Group {\n"
    "  Material { diffuseColor 0.05 0.2025 0.18 emissiveColor 0.05 0.2025 0.18 transparency 0.5 }\n"
    "  DrawStyle { lineWidth 2 } LightModel { model PHONG } Texture2 { } }\n"
    " DEF dragPointYZFeedback Separator { renderCaching ON RotationXYZ { axis Z angle 1.57079 }\n"
    "  USE DRAG_POINT_PLANE_FEEDBACK_STYLE USE DRAG_POINT_CONSTRAINT_PLANE }\n"
    " DEF dragPointXZFeedback Separator { renderCaching ON\n"
    "  USE DRAG_POINT_PLANE_FEEDBACK_STYLE USE DRAG_POINT_CONSTRAINT_PLANE }\n"
    " DEF dragPointXYFeedback Separator { renderCaching ON RotationXYZ { axis X angle 1.57079 }\n"
    "  USE DRAG_POINT_PLANE_FEEDBACK_STYLE USE DRAG_POINT_CONSTRAINT_PLANE }\n"
    "}\n";

namespace {
// The translators in their fixed order with the resources they get.
struct TranslatorRow {
  const char *part;
  const char *resource;
  const char *activeResource;
  // Set for the two-axis translators, which carry two more feedback parts that setUpConnections
  // has to blank.
  SbBool plane;
};
const TranslatorRow translatorRows[] = {
    {"xTranslator", "dragPointXTranslatorTranslator", "dragPointXTranslatorTranslatorActive", FALSE},
    {"yTranslator", "dragPointYTranslatorTranslator", "dragPointYTranslatorTranslatorActive", FALSE},
    {"zTranslator", "dragPointZTranslatorTranslator", "dragPointZTranslatorTranslatorActive", FALSE},
    {"yzTranslator", "dragPointYZTranslatorTranslator", "dragPointYZTranslatorTranslatorActive", TRUE},
    {"xzTranslator", "dragPointXZTranslatorTranslator", "dragPointXZTranslatorTranslatorActive", TRUE},
    {"xyTranslator", "dragPointXYTranslatorTranslator", "dragPointXYTranslatorTranslatorActive", TRUE},
};

// Since all instances share it, the viewport region is set again before each later use. It is kept
// for the life of the program.
SoGetBoundingBoxAction *feedbackBoxAction = nullptr;  // shared, made on first use
}  // namespace

void SoDragPointDragger::initClass() { SO_KIT_INIT_CLASS(SoDragPointDragger, SoDragger, "DragPointDragger"); }

SoDragPointDragger::SoDragPointDragger() {
  SO_KIT_CONSTRUCTOR(SoDragPointDragger);
  limitBox.makeEmpty();
  // The child draggers work along their own x axis or in their own xy plane, so the x and xy
  // translators need no rotation. The other translators sit behind a quarter turn, each group
  // under its own separator so that the turns do not add up.
  SO_KIT_ADD_CATALOG_ENTRY(noRotSep, "SoSeparator", "SoSeparator", FALSE, "topSeparator", "geomSeparator", FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(xTranslatorSwitch, "SoSwitch", "SoSwitch", FALSE, "noRotSep", "", FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(xTranslator, "SoTranslate1Dragger", "SoTranslate1Dragger", TRUE, "xTranslatorSwitch", "",
                           TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(xyTranslatorSwitch, "SoSwitch", "SoSwitch", FALSE, "noRotSep", "", FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(xyTranslator, "SoTranslate2Dragger", "SoTranslate2Dragger", TRUE, "xyTranslatorSwitch", "",
                           TRUE);
  // A quarter turn about x takes the child's y axis to z, so its xy plane becomes the xz plane.
  SO_KIT_ADD_CATALOG_ENTRY(rotXSep, "SoSeparator", "SoSeparator", FALSE, "topSeparator", "geomSeparator", FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(rotX, "SoRotation", "SoRotation", TRUE, "rotXSep", "", FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(xzTranslatorSwitch, "SoSwitch", "SoSwitch", FALSE, "rotXSep", "", FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(xzTranslator, "SoTranslate2Dragger", "SoTranslate2Dragger", TRUE, "xzTranslatorSwitch", "",
                           TRUE);
  // A quarter turn about y takes the child's x axis onto the z line and leaves y alone, which
  // serves both the z line and the yz plane.
  SO_KIT_ADD_CATALOG_ENTRY(rotYSep, "SoSeparator", "SoSeparator", FALSE, "topSeparator", "geomSeparator", FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(rotY, "SoRotation", "SoRotation", TRUE, "rotYSep", "", FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(zTranslatorSwitch, "SoSwitch", "SoSwitch", FALSE, "rotYSep", "", FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(zTranslator, "SoTranslate1Dragger", "SoTranslate1Dragger", TRUE, "zTranslatorSwitch", "",
                           TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(yzTranslatorSwitch, "SoSwitch", "SoSwitch", FALSE, "rotYSep", "", FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(yzTranslator, "SoTranslate2Dragger", "SoTranslate2Dragger", TRUE, "yzTranslatorSwitch", "",
                           TRUE);
  // A quarter turn about z takes the child's x axis to y.
  SO_KIT_ADD_CATALOG_ENTRY(rotZSep, "SoSeparator", "SoSeparator", FALSE, "topSeparator", "geomSeparator", FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(rotZ, "SoRotation", "SoRotation", TRUE, "rotZSep", "", FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(yTranslatorSwitch, "SoSwitch", "SoSwitch", FALSE, "rotZSep", "", FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(yTranslator, "SoTranslate1Dragger", "SoTranslate1Dragger", TRUE, "yTranslatorSwitch", "",
                           TRUE);
  // In each feedback branch the translation comes before the shape, so setFeedbackGeometry can
  // move the shape by writing to that one node.
  SO_KIT_ADD_CATALOG_ENTRY(xFeedbackSwitch, "SoSwitch", "SoSwitch", FALSE, "topSeparator", "geomSeparator", FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(xFeedbackSep, "SoSeparator", "SoSeparator", FALSE, "xFeedbackSwitch", "", FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(xFeedbackTranslation, "SoTranslation", "SoTranslation", FALSE, "xFeedbackSep", "", FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(xFeedback, "SoSeparator", "SoSeparator", TRUE, "xFeedbackSep", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(yFeedbackSwitch, "SoSwitch", "SoSwitch", FALSE, "topSeparator", "geomSeparator", FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(yFeedbackSep, "SoSeparator", "SoSeparator", FALSE, "yFeedbackSwitch", "", FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(yFeedbackTranslation, "SoTranslation", "SoTranslation", FALSE, "yFeedbackSep", "", FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(yFeedback, "SoSeparator", "SoSeparator", TRUE, "yFeedbackSep", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(zFeedbackSwitch, "SoSwitch", "SoSwitch", FALSE, "topSeparator", "geomSeparator", FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(zFeedbackSep, "SoSeparator", "SoSeparator", FALSE, "zFeedbackSwitch", "", FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(zFeedbackTranslation, "SoTranslation", "SoTranslation", FALSE, "zFeedbackSep", "", FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(zFeedback, "SoSeparator", "SoSeparator", TRUE, "zFeedbackSep", "", TRUE);
  // One translation serves all three plane shapes, so it stands outside the switch. The shapes are
  // added in the order yz, xz, xy, and setFeedbackGeometry selects them by the indices 0, 1 and 2;
  // a new order here has to be matched there.
  SO_KIT_ADD_CATALOG_ENTRY(planeFeedbackSep, "SoSeparator", "SoSeparator", FALSE, "topSeparator", "geomSeparator",
                           FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(planeFeedbackTranslation, "SoTranslation", "SoTranslation", FALSE, "planeFeedbackSep", "",
                           FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(planeFeedbackSwitch, "SoSwitch", "SoSwitch", FALSE, "planeFeedbackSep", "", FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(yzFeedback, "SoSeparator", "SoSeparator", TRUE, "planeFeedbackSwitch", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(xzFeedback, "SoSeparator", "SoSeparator", TRUE, "planeFeedbackSwitch", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(xyFeedback, "SoSeparator", "SoSeparator", TRUE, "planeFeedbackSwitch", "", TRUE);
  if (firstInstance) readDefaultParts("dragPointDragger.tsr", geomBuffer, static_cast<int>(std::strlen(geomBuffer)));
  SO_KIT_ADD_FIELD(translation, (0.0f, 0.0f, 0.0f));
  SO_KIT_INIT_INSTANCE();

  // Cleared so that the first updateLimitBoxAndFeedback finds feedback nodes it has not measured
  // yet.
  lastXFeedback = lastYFeedback = lastZFeedback = nullptr;

  const struct {
    const char *part;
    SbVec3f axis;
  } rotations[] = {{"rotX", SbVec3f(1, 0, 0)}, {"rotY", SbVec3f(0, 1, 0)}, {"rotZ", SbVec3f(0, 0, 1)}};
  // The angle is a quarter turn in radians. The nodes are set as defaults, so they do not count as
  // changes made by the user.
  for (const auto &r : rotations) {
    SoRotation *node = new SoRotation;
    node->rotation.setValue(SbRotation(r.axis, 1.57079f));
    setAnyPartAsDefault(r.part, node, TRUE, TRUE);
  }

  // The translators are NULL by default and are created here, since setUpConnections only looks up
  // parts that exist already.
  for (const char *part : {"xTranslator", "yTranslator", "zTranslator", "yzTranslator", "xzTranslator", "xyTranslator"})
    getAnyPart(part, TRUE, FALSE, FALSE);

  setPartAsDefault("xFeedback", SbName("dragPointXFeedback"), TRUE);
  setPartAsDefault("yFeedback", SbName("dragPointYFeedback"), TRUE);
  setPartAsDefault("zFeedback", SbName("dragPointZFeedback"), TRUE);
  setPartAsDefault("yzFeedback", SbName("dragPointYZFeedback"), TRUE);
  setPartAsDefault("xzFeedback", SbName("dragPointXZFeedback"), TRUE);
  setPartAsDefault("xyFeedback", SbName("dragPointXYFeedback"), TRUE);

  // The first set is the y line with the xz plane. Exactly one line and the plane across it should
  // be on, because showNextDraggerSet works out the current set from the line switches alone.
  setSwitchValue(xTranslatorSwitch.getValue(), SoSwitch::SO_SWITCH_NONE);
  setSwitchValue(yTranslatorSwitch.getValue(), 0);
  setSwitchValue(zTranslatorSwitch.getValue(), SoSwitch::SO_SWITCH_NONE);
  setSwitchValue(yzTranslatorSwitch.getValue(), SoSwitch::SO_SWITCH_NONE);
  setSwitchValue(xzTranslatorSwitch.getValue(), 0);
  setSwitchValue(xyTranslatorSwitch.getValue(), SoSwitch::SO_SWITCH_NONE);

  // The drag state has to be filled in before updateLimitBoxAndFeedback below, which reads all of
  // it.
  currentTranslator = nullptr;
  shiftHeld = FALSE;
  localStartPoint.setValue(0, 0, 0);
  // The share of the box's size that must remain between the starting point and a side of the box
  // before the box jumps; see checkBoxLimits.
  jumpFraction = 0.1f;
  limitBox.makeEmpty();

  updateLimitBoxAndFeedback();

  addStartCallback(&SoDragPointDragger::startCB);
  addMotionCallback(&SoDragPointDragger::motionCB);
  addFinishCallback(&SoDragPointDragger::finishCB);
  addOtherEventCallback(&SoDragPointDragger::metaKeyChangeCB);
  addValueChangedCallback(&SoDragPointDragger::valueChangedCB);

  // The sensor must exist before setUpConnections, which asks it for its attached field.
  fieldSensor = newQuickSensor(&SoDragPointDragger::fieldSensorCB, this);

  setUpConnections(TRUE, TRUE);
}

SoDragPointDragger::~SoDragPointDragger() { delete fieldSensor; }

SbBool SoDragPointDragger::setUpConnections(SbBool onOff, SbBool doItAlways) {
  // Returns onOff when there is nothing to do and its opposite after a change, so a caller can
  // pass the result back later to restore the former state.
  if (!doItAlways && connectionsSetUp == onOff) return onOff;
  if (onOff) {
    SoDragger::setUpConnections(onOff, FALSE);
    // One empty node stands in for all blanked parts. The reference held here keeps it alive
    // through the loop, and the unref afterwards frees it if no child took it.
    SoSeparator *empty = new SoSeparator;
    empty->ref();
    for (const TranslatorRow &row : translatorRows) {
      // Creation is not allowed here, so a translator that was set to NULL stays away and is
      // passed over.
      SoInteractionKit *child = static_cast<SoInteractionKit *>(getAnyPart(row.part, FALSE, FALSE, FALSE));
      if (child == nullptr) continue;
      child->setPartAsDefault("translator", SbName(row.resource), TRUE);
      child->setPartAsDefault("translatorActive", SbName(row.activeResource), TRUE);
      // The children's own feedback is blanked because this dragger draws feedback for all of
      // them.
      child->setPartAsDefault("feedback", empty, TRUE);
      child->setPartAsDefault("feedbackActive", empty, TRUE);
      if (row.plane) {
        child->setPartAsDefault("xAxisFeedback", empty, TRUE);
        child->setPartAsDefault("yAxisFeedback", empty, TRUE);
      }
      registerChildDragger(static_cast<SoDragger *>(child));
    }
    empty->unref();
    // Takes over a translation that was set while the sensor was detached; attaching alone would
    // not report it.
    fieldSensorCB(this, nullptr);
    if (fieldSensor->getAttachedField() != &translation) fieldSensor->attach(&translation);
  } else {
    for (const TranslatorRow &row : translatorRows) {
      SoDragger *child = static_cast<SoDragger *>(getAnyPart(row.part, FALSE, FALSE, FALSE));
      if (child != nullptr) unregisterChildDragger(child);
    }
    if (fieldSensor->getAttachedField() != nullptr) fieldSensor->detach();
    SoDragger::setUpConnections(onOff, FALSE);
  }
  connectionsSetUp = onOff;
  return !onOff;
}

void SoDragPointDragger::setDefaultOnNonWritingFields() {
  // The feedback translations are recomputed on each refresh and the translators are made by the
  // constructor, so neither needs to be written out.
  for (SoSFNode *f : {&xFeedbackTranslation, &yFeedbackTranslation, &zFeedbackTranslation, &planeFeedbackTranslation,
                      &xTranslator, &yTranslator, &zTranslator, &xyTranslator, &xzTranslator, &yzTranslator})
    f->setDefault(TRUE);
  SoDragger::setDefaultOnNonWritingFields();
}

// ---------------------------------------------------------------------------
// Drags of the child translators

void SoDragPointDragger::dragStart() {
  // Without an active child there is no line or plane to show, and the state of the last drag is
  // left as it was.
  currentTranslator = getActiveChildDragger();
  if (currentTranslator == nullptr) return;
  const SoEvent *event = getEvent();
  shiftHeld = event != nullptr && event->wasShiftDown();
  // The starting point stays fixed for the whole drag. The feedback is laid through it and
  // checkBoxLimits measures from it.
  localStartPoint = getLocalStartingPoint();
  updateLimitBoxAndFeedback();
}

void SoDragPointDragger::drag() { updateLimitBoxAndFeedback(); }

void SoDragPointDragger::dragFinish() {
  // With no current translator setFeedbackGeometry turns off all feedback, so the pointer has to
  // be cleared before the refresh.
  currentTranslator = nullptr;
  updateLimitBoxAndFeedback();
}

void SoDragPointDragger::startCB(void *, SoDragger *d) { static_cast<SoDragPointDragger *>(d)->dragStart(); }
void SoDragPointDragger::motionCB(void *, SoDragger *d) { static_cast<SoDragPointDragger *>(d)->drag(); }
void SoDragPointDragger::finishCB(void *, SoDragger *d) { static_cast<SoDragPointDragger *>(d)->dragFinish(); }

void SoDragPointDragger::valueChangedCB(void *, SoDragger *d) {
  SoDragPointDragger *m = static_cast<SoDragPointDragger *>(d);
  SbVec3f t, s;
  SbRotation r;
  // The field holds a position only, so the rotation and scale split off here are dropped.
  m->splitMotionMatrix(t, r, s);
  setFieldQuietly(m->fieldSensor, m->translation, t);
}

void SoDragPointDragger::fieldSensorCB(void *data, SoSensor *) {
  static_cast<SoDragPointDragger *>(data)->takeFieldsIntoMotionMatrix();
}

// ---------------------------------------------------------------------------
// Translator sets

void SoDragPointDragger::showNextDraggerSet() {
  // A switch that is missing or was replaced by another kind of node counts as not showing.
  auto showing = [](SoSFNode &sw) {
    SoNode *n = sw.getValue();
    return n != nullptr && n->isOfType(SoSwitch::getClassTypeId()) &&
           static_cast<SoSwitch *>(n)->whichChild.getValue() != SoSwitch::SO_SWITCH_NONE;
  };
  int values[6];  // x, y, z, yz, xz, xy
  // The sets follow one another in a ring: x with yz, then y with xz, then z with xy, then x
  // again. With y showing, for example, the second row turns on z and xy (0 is the first child)
  // and turns off the other four (-1). If several lines show, the first one tested decides; if
  // none does, nothing changes.
  if (showing(xTranslatorSwitch)) {
    const int v[6] = {-1, 0, -1, -1, 0, -1};
    std::memcpy(values, v, sizeof values);
  } else if (showing(yTranslatorSwitch)) {
    const int v[6] = {-1, -1, 0, -1, -1, 0};
    std::memcpy(values, v, sizeof values);
  } else if (showing(zTranslatorSwitch)) {
    const int v[6] = {0, -1, -1, 0, -1, -1};
    std::memcpy(values, v, sizeof values);
  } else {
    return;
  }
  // The same order as in values, since the two arrays are walked together.
  SoSFNode *switches[6] = {&xTranslatorSwitch,  &yTranslatorSwitch,  &zTranslatorSwitch,
                           &yzTranslatorSwitch, &xzTranslatorSwitch, &xyTranslatorSwitch};
  for (int i = 0; i < 6; i++) setSwitchValue(switches[i]->getValue(), values[i]);
}

void SoDragPointDragger::metaKeyChangeCB(void *, SoDragger *d) {
  SoDragPointDragger *m = static_cast<SoDragPointDragger *>(d);
  SoHandleEventAction *action = m->getHandleEventAction();
  const SoEvent *event = m->getEvent();
  if (event == nullptr || action == nullptr) return;
  // Taken from each event that gets here, before the Alt test, so that pressing or releasing Shift
  // during a drag counts at the next refresh.
  m->shiftHeld = event->wasShiftDown();
  if (!SoKeyboardEvent::isKeyPressEvent(event, SoKeyboardEvent::LEFT_ALT) &&
      !SoKeyboardEvent::isKeyPressEvent(event, SoKeyboardEvent::RIGHT_ALT))
    return;

  // While something holds the grab, the key concerns this dragger only if the holder is the
  // dragger itself or its current translator. With no grabber, what lies under the pointer
  // decides.
  SbBool concerned = FALSE;
  SoNode *grabber = action->getGrabber();
  if (grabber != nullptr) {
    concerned = grabber == m || (m->currentTranslator != nullptr && grabber == m->currentTranslator);
  } else {
    const SoPickedPoint *picked = action->getPickedPoint();
    const SoPath *path = picked != nullptr ? picked->getPath() : nullptr;
    if (path != nullptr) concerned = path->containsNode(m) || m->isPathSurrogateInMySubgraph(path);
  }
  if (!concerned) return;

  // The set changes even when no drag is running; only the hand-over below needs a current
  // translator.
  m->showNextDraggerSet();

  SoDragger *old = m->currentTranslator;
  if (old != nullptr) {
    // The pairs run through the same ring as showNextDraggerSet, so a drag always goes on with a
    // translator that has just been switched on. A line is followed by a line and a plane by a
    // plane.
    struct HandOver {
      SoSFNode *from;
      SoSFNode *to;
      SbBool plane;
      SbVec3f direction;  // of the line, or the plane's normal
    } table[] = {
        {&m->xTranslator, &m->yTranslator, FALSE, SbVec3f(0, 1, 0)},
        {&m->yTranslator, &m->zTranslator, FALSE, SbVec3f(0, 0, 1)},
        {&m->zTranslator, &m->xTranslator, FALSE, SbVec3f(1, 0, 0)},
        {&m->yzTranslator, &m->xzTranslator, TRUE, SbVec3f(0, 1, 0)},
        {&m->xzTranslator, &m->xyTranslator, TRUE, SbVec3f(0, 0, 1)},
        {&m->xyTranslator, &m->yzTranslator, TRUE, SbVec3f(1, 0, 0)},
    };
    const HandOver *row = nullptr;
    for (const HandOver &h : table)
      if (h.from->getValue() == old) row = &h;
    // If the old translator is in none of the parts, there is no successor and the grab is simply
    // released.
    SoDragger *next = row != nullptr ? static_cast<SoDragger *>(row->to->getValue()) : nullptr;
    // Releasing the grab can end the old drag, and dragFinish then clears currentTranslator. The
    // local pointer and this reference keep the old translator usable until it is let go below.
    old->ref();
    action->setGrabber(nullptr);
    if (next != nullptr) {
      // The new drag starts where the locater meets the next translator's
      // line or plane through the local origin; where the view ray runs
      // parallel to it, at the local origin itself.
      SbVec3f p(0, 0, 0);
      if (row->plane) {
        SbPlaneProjector projector(FALSE);
        projector.setPlane(SbPlane(row->direction, SbVec3f(0, 0, 0)));
        if (!m->projectLocater(&projector, p)) p.setValue(0, 0, 0);
      } else {
        SbLineProjector projector;
        projector.setLine(SbLine(SbVec3f(0, 0, 0), row->direction));
        if (!m->projectLocater(&projector, p)) p.setValue(0, 0, 0);
      }
      old->unref();
      // The next translator gets its action, starting point, path and camera first and the grab
      // last, so that all of them are in place when its drag begins.
      next->setHandleEventAction(action);
      SbVec3f worldP;
      // The projection was done in this dragger's local space, while the starting point is passed
      // on in world space.
      m->getLocalToWorldMatrix().multVecMatrix(p, worldP);
      next->setStartingPoint(worldP);
      SoPath *pathToThis = m->createPathToThis();
      // A newly made path has no references, so it is held while the longer path is built from it.
      // The longer path is held in the same way while it is handed over.
      if (pathToThis != nullptr) pathToThis->ref();
      const SbName partName(m->getPartString(next).getString());
      SoNodeKitPath *extended = m->createPathToPart(partName, TRUE, pathToThis);
      if (pathToThis != nullptr) pathToThis->unref();
      if (extended != nullptr) extended->ref();
      next->setTempPathToThis(extended);
      if (extended != nullptr) extended->unref();
      copyCameraInfo(m, next);
      action->setGrabber(next);
    } else {
      old->unref();
    }
  }
  // An Alt press that concerns this dragger is used up here, whether or not a drag was handed
  // over.
  action->setHandled();
}

// ---------------------------------------------------------------------------
// Limit box and feedback

void SoDragPointDragger::updateLimitBoxAndFeedback() {
  // The constructor calls this while the reference count is still zero. Without a reference of its
  // own, a ref and unref pair further down could delete the dragger; unrefNoDelete gives the
  // reference back without that risk.
  ref();
  // Measuring is repeated only when one of the feedback parts has become another node. The
  // pointers are compared, so an edit inside the same node does not count.
  if (xFeedback.getValue() != lastXFeedback || yFeedback.getValue() != lastYFeedback ||
      zFeedback.getValue() != lastZFeedback) {
    lastXFeedback = getAnyPart("xFeedback", TRUE, FALSE, FALSE);
    lastYFeedback = getAnyPart("yFeedback", TRUE, FALSE, FALSE);
    lastZFeedback = getAnyPart("zFeedback", TRUE, FALSE, FALSE);
    if (feedbackBoxAction == nullptr)
      feedbackBoxAction = new SoGetBoundingBoxAction(getViewportRegion());
    else
      feedbackBoxAction->setViewportRegion(getViewportRegion());
    SbVec3f mn, mx;
    SoNode *nodes[3] = {lastXFeedback, lastYFeedback, lastZFeedback};
    // Each axis takes its extent from its own feedback shape. The built-in arrows reach 1.025 +
    // 0.025 = 1.05 units, scaled by 10, so the box measures about 10.5 to either side.
    for (int i = 0; i < 3; i++) {
      feedbackBoxAction->apply(nodes[i]);
      const SbBox3f box = feedbackBoxAction->getBoundingBox();
      mn[i] = box.getMin()[i];
      mx[i] = box.getMax()[i];
    }
    SbVec3f h = (mx - mn) * 0.5f;
    // Written as a negated comparison so that NaN is caught along with zero and with the negative
    // size of an empty box. Such an axis gets a half size of 1.
    for (int i = 0; i < 3; i++)
      if (!(h[i] > SoDragger::getMinScale())) h[i] = 1.0f;
    // A box of unchanged size keeps the place it has jumped to. Otherwise it is centred on the
    // dragger's origin in world space.
    if (limitBox.isEmpty() || h != limitBox.getMax() - limitBox.getCenter()) {
      SbVec3f r;
      getLocalToWorldMatrix().multVecMatrix(SbVec3f(0, 0, 0), r);
      limitBox.setBounds(r - h, r + h);
    }
  }
  setFeedbackGeometry();
  unrefNoDelete();
}

void SoDragPointDragger::setFeedbackGeometry() {
  // Stays -1 while no single axis is singled out, and then both lines of a dragged plane are
  // shown.
  int axis = -1;
  // With Shift held, the axis with the largest move since the start is chosen. A move of (3, 1, 0)
  // gives x. Equal moves go to the later axis: (2, 2, 0) gives y. If neither x nor y wins, z needs
  // more than 0.0001, so a drag that has hardly begun still shows both lines.
  if (shiftHeld) {
    const SbMatrix &now = getMotionMatrix();
    const SbMatrix &start = getStartMotionMatrix();
    const SbVec3f d(std::fabs(now[3][0] - start[3][0]), std::fabs(now[3][1] - start[3][1]),
                    std::fabs(now[3][2] - start[3][2]));
    if (d[0] > d[1] && d[0] > d[2])
      axis = 0;
    else if (d[1] > d[2])
      axis = 1;
    else if (d[2] > 0.0001f)
      axis = 2;
  }
  auto shown = [axis](int a) { return (axis == -1 || axis == a) ? 0 : SoSwitch::SO_SWITCH_NONE; };
  const int none = SoSwitch::SO_SWITCH_NONE;
  int xs = none, ys = none, zs = none, ps = none;
  const SoNode *t = currentTranslator;
  int planeAxis = -1;  // the coordinate along the normal of the dragged plane
  // Tested first so that a missing translator cannot match a part that is itself NULL.
  if (t == nullptr) {
  } else if (t == xTranslator.getValue()) {
    xs = 0;
  } else if (t == yTranslator.getValue()) {
    ys = 0;
  } else if (t == zTranslator.getValue()) {
    zs = 0;
  } else if (t == yzTranslator.getValue()) {
    ys = shown(1);
    zs = shown(2);
    // The index of the yz shape among the children of planeFeedbackSwitch; the other two planes
    // use 1 and 2.
    ps = 0;
    planeAxis = 0;
  } else if (t == xzTranslator.getValue()) {
    xs = shown(0);
    zs = shown(2);
    ps = 1;
    planeAxis = 1;
  } else if (t == xyTranslator.getValue()) {
    xs = shown(0);
    ys = shown(1);
    ps = 2;
    planeAxis = 2;
  }
  setSwitchValue(xFeedbackSwitch.getValue(), xs);
  setSwitchValue(yFeedbackSwitch.getValue(), ys);
  setSwitchValue(zFeedbackSwitch.getValue(), zs);
  setSwitchValue(planeFeedbackSwitch.getValue(), ps);

  // Has to come before the centre is read below, because it may move the box.
  checkBoxLimits();

  SbVec3f q;
  getWorldToLocalMatrix().multVecMatrix(limitBox.getCenter(), q);
  const SbVec3f &p = localStartPoint;
  SbVec3f plane = q;
  // The plane shape is centred on the box within its plane, but along its normal it passes through
  // the starting point. With the start at (1, 2, 3) and the box centre at (10, 0, 0), the xz plane
  // lands at (10, 2, 0).
  if (planeAxis >= 0) plane[planeAxis] = p[planeAxis];
  // Each line follows the box along its own axis and the starting point across it. With the same
  // numbers the x line lands at (10, 2, 3).
  const struct {
    const char *part;
    SbVec3f value;
  } places[] = {{"xFeedbackTranslation", SbVec3f(q[0], p[1], p[2])},
                {"yFeedbackTranslation", SbVec3f(p[0], q[1], p[2])},
                {"zFeedbackTranslation", SbVec3f(p[0], p[1], q[2])},
                {"planeFeedbackTranslation", plane}};
  for (const auto &place : places) {
    SoNode *node = getAnyPart(place.part, FALSE, FALSE, FALSE);
    // Puts the node back if the part has been set to NULL.
    if (node == nullptr) {
      node = new SoTranslation;
      setAnyPart(place.part, node, TRUE);
    }
    SoTranslation *tr = static_cast<SoTranslation *>(node);
    // A place with a non-finite coordinate is ignored, and the shape stays where it last was.
    if (isFinite(place.value)) tr->translation.setValue(place.value);
  }
}

void SoDragPointDragger::checkBoxLimits() {
  if (limitBox.isEmpty()) return;
  SbVec3f q;
  // The box stands still in world space while the dragger moves, so its centre drifts in local
  // space, and that drift is what brings a side near the starting point.
  getWorldToLocalMatrix().multVecMatrix(limitBox.getCenter(), q);
  const SbVec3f size = limitBox.getMax() - limitBox.getMin();
  const SbVec3f &p = localStartPoint;
  SbBool moved = FALSE;
  for (int i = 0; i < 3; i++) {
    const float s = size[i], h = s / 2;
    // Skips an axis that cannot be divided by its size or compared. The other axes are still
    // handled.
    if (!(s > 0.0f) || !std::isfinite(s) || !std::isfinite(q[i]) || !std::isfinite(p[i])) continue;
    // Whole half steps, counted at once: far from the origin a repeated
    // addition of h would no longer change the float and never end.
    auto tooCloseAbove = [&](float centre) { return (centre + h - p[i]) / s < jumpFraction; };
    auto tooCloseBelow = [&](float centre) { return (p[i] - (centre - h)) / s < jumpFraction; };
    // Take a size of 20, so h is 10, with the centre at 0 and the fraction 0.1. A start at 9
    // leaves 1 / 20 = 0.05 to the upper side, which is too little, and one half step puts the
    // centre at 10. A start at 95 needs ceil((2 + 85) / 10) = 9 steps, so the centre goes to 90
    // and the gap becomes 5 / 20 = 0.25.
    if (tooCloseAbove(q[i])) {
      const double steps =
          std::ceil((static_cast<double>(jumpFraction) * s - (static_cast<double>(q[i]) + h - p[i])) / h);
      q[i] = static_cast<float>(q[i] + (steps > 1 ? steps : 1) * static_cast<double>(h));
      // Rounding back to float can leave the centre just short, so a few more half steps are
      // allowed. The fixed limit makes sure that the loop ends.
      for (int k = 0; k < 4 && tooCloseAbove(q[i]); k++) q[i] += h;
      moved = TRUE;
    }
    // The mirror image for the lower side, working on the centre as the upper test left it. With
    // the size above and a start at -9, the centre goes from 0 to -10.
    if (tooCloseBelow(q[i])) {
      const double steps =
          std::ceil((static_cast<double>(jumpFraction) * s - (p[i] - (static_cast<double>(q[i]) - h))) / h);
      q[i] = static_cast<float>(q[i] - (steps > 1 ? steps : 1) * static_cast<double>(h));
      for (int k = 0; k < 4 && tooCloseBelow(q[i]); k++) q[i] -= h;
      moved = TRUE;
    }
  }
  // The box is rewritten only after a jump, so that repeated conversion between the spaces does
  // not shift it. Its half size is taken from the old box, and only the centre changes.
  if (moved) {
    SbVec3f w;
    getLocalToWorldMatrix().multVecMatrix(q, w);
    const SbVec3f h = limitBox.getMax() - limitBox.getCenter();
    limitBox.setBounds(w - h, w + h);
  }
}
