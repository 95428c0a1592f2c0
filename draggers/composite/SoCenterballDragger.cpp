/*
 * Turns drags of seven child draggers into one rotation and one center. The ball and the three
 * rings pass their motion on to this dragger, whose motion matrix yields the rotation field; the
 * three arrow pairs keep their motion apart, and it is folded into the translateToCenter matrix
 * and the center field instead. Edits of the fields travel the other way, through two sensors that
 * share one callback. When a child starts or finishes a drag, the surround scale is invalidated
 * and the switches for active looks and axis lines are set. The constructor makes the children and
 * the sensors first and connects them last, because connecting relies on both.
 */
#include "SoCenterballDragger.h"

#include <cstring>

#include "SoAntiSquish.h"
#include "SoFieldSensor.h"
#include "SoGetBoundingBoxAction.h"
#include "SoGetMatrixAction.h"
#include "SoLightModel.h"
#include "SoMatrixTransform.h"
#include "SoPath.h"
#include "SoRotateCylindricalDragger.h"
#include "SoRotateSphericalDragger.h"
#include "SoRotation.h"
#include "SoSeparator.h"
#include "SoSurroundScale.h"
#include "SoSwitch.h"
#include "SoTranslate2Dragger.h"
#include "quickSensor.h"

SO_KIT_SOURCE(SoCenterballDragger);

// The ring's points on the unit circle in the XZ plane, four arcs of six
// with gaps where the ring crosses the axes; each is its own normal.
#define CENTERBALL_RING_POINTS                                                                       \
  "   0.988772 0 0.149432, 0.919435 0 0.393242, 0.791023 0 0.611787, 0.611787 0 0.791023,\n"         \
  "   0.393242 0 0.919435, 0.149432 0 0.988772, -0.149432 0 0.988772, -0.393242 0 0.919435,\n"       \
  "   -0.611787 0 0.791023, -0.791023 0 0.611787, -0.919435 0 0.393242, -0.988772 0 0.149432,\n"     \
  "   -0.988772 0 -0.149432, -0.919435 0 -0.393242, -0.791023 0 -0.611787, -0.611787 0 -0.791023,\n" \
  "   -0.393242 0 -0.919435, -0.149432 0 -0.988772, 0.149432 0 -0.988772, 0.393242 0 -0.919435,\n"   \
  "   0.611787 0 -0.791023, 0.791023 0 -0.611787, 0.919435 0 -0.393242, 0.988772 0 -0.149432\n"

// The default geometry: an invisible ball to pick, three grey rings with
// gaps where they cross the axes (picked by invisible bands), green double
// arrows at the poles that move the center, purple arrows that show the
// center's motion, and the axis lines shown while a part is dragged.
const char SoCenterballDragger::geomBuffer[] =
    "#Tessarin V2.0 ascii\n"
    "Separator {\n"
    " DEF CENTERBALL_ACTIVE_MATERIAL Material { diffuseColor 0.5 0.5 0 emissiveColor 0.5 0.5 0 }\n"
    " DEF CENTERBALL_RING_MATERIAL Material { diffuseColor 0.5 0.5 0.5 emissiveColor 0.5 0.5 0.5 }\n"
    " DEF CENTERBALL_CENTER_CHANGER_MATERIAL Material { diffuseColor 0 0.5 0 emissiveColor 0 0.5 0 }\n"
    " DEF CENTERBALL_SCALE Scale { scaleFactor 1.018 1.018 1.018 }\n"
    " DEF CENTERBALL_Z_TO_X Rotation { rotation 0 1 0 1.57079 }\n"
    " DEF CENTERBALL_Z_TO_Y Rotation { rotation 1 0 0 1.57079 }\n"
    " DEF CENTERBALL_RING_PICKER Separator {\n"
    "  DrawStyle { style INVISIBLE } Complexity { value 0.3 } Cylinder { radius 1 height 0.1 }\n"
    " }\n"
    " DEF CENTERBALL_RING Separator {\n"
    "  NormalBinding { value PER_VERTEX }\n"
    "  Coordinate3 { point [\n" CENTERBALL_RING_POINTS
    "  ] }\n"
    "  Normal { vector [\n" CENTERBALL_RING_POINTS
    "  ] }\n"
    "  LineSet { numVertices [ 6, 6, 6, 6 ] }\n"
    " }\n"
    " DEF CENTERBALL_ARROWS_PICKER Separator {\n"
    "  DrawStyle { style INVISIBLE } Complexity { value 0.01 }\n"
    "  Separator { Translation { translation 0 0 -1 } Cube { width 0.2 height 0.2 depth 0.01 } }\n"
    "  Separator { Translation { translation 0 0 1 } Cube { width 0.2 height 0.2 depth 0.01 } }\n"
    " }\n"
    " DEF CENTERBALL_ARROWS Group {\n"
    "  Separator {\n"
    "   NormalBinding { value PER_VERTEX_INDEXED }\n"
    "   Coordinate3 { point [\n"
    "    -0.1 0 -1, 0.1 0 -1, 0.08 0.02 -1, 0.08 -0.02 -1,\n"
    "    -0.08 0.02 -1, -0.08 -0.02 -1, 0 -0.1 -1, 0 0.1 -1,\n"
    "    0.02 0.08 -1, -0.02 0.08 -1, 0.02 -0.08 -1, -0.02 -0.08 -1,\n"
    "    -0.1 0 1, 0.1 0 1, 0.08 0.02 1, 0.08 -0.02 1,\n"
    "    -0.08 0.02 1, -0.08 -0.02 1, 0 -0.1 1, 0 0.1 1,\n"
    "    0.02 0.08 1, -0.02 0.08 1, 0.02 -0.08 1, -0.02 -0.08 1\n"
    "   ] }\n"
    "   Normal { vector [\n"
    "    0 0 -1, 0 0 -1, 0 0 -1, 0 0 -1,\n"
    "    0 0 -1, 0 0 -1, 0 0 -1, 0 0 -1,\n"
    "    0 0 -1, 0 0 -1, 0 0 -1, 0 0 -1,\n"
    "    0 0 1, 0 0 1, 0 0 1, 0 0 1,\n"
    "    0 0 1, 0 0 1, 0 0 1, 0 0 1,\n"
    "    0 0 1, 0 0 1, 0 0 1, 0 0 1\n"
    "   ] }\n"
    "   IndexedLineSet { coordIndex [\n"
    "    0, 1, -1, 1, 2, -1, 1, 3, -1, 0, 4, -1, 0, 5, -1,\n"
    "    6, 7, -1, 7, 8, -1, 7, 9, -1, 6, 10, -1, 6, 11, -1,\n"
    "    12, 13, -1, 13, 14, -1, 13, 15, -1, 12, 16, -1, 12, 17, -1,\n"
    "    18, 19, -1, 19, 20, -1, 19, 21, -1, 18, 22, -1, 18, 23, -1\n"
    "   ] }\n"
    "  }\n"
    " }\n"
    " DEF CENTERBALL_FEEDBACK_STYLE Group {\n"
    "  Material { diffuseColor 0.36 0.05 0.44 emissiveColor 0.36 0.05 0.44 }\n"
    "  DrawStyle { lineWidth 3 } LightModel { model PHONG } Texture2 { } NormalBinding { value DEFAULT }\n"
    " }\n"
    " DEF CENTERBALL_AXIS_LINE Group {\n"
    "  NormalBinding { value DEFAULT } Coordinate3 { point [ 0 0 1, 0 0 -1 ] } LineSet { }\n"
    " }\n"
    " DEF centerballRotator Separator {\n"
    "  renderCaching ON\n"
    "  DrawStyle { style INVISIBLE } Complexity { value 0.3 } Sphere { radius 1 }\n"
    " }\n"
    " DEF centerballRotatorActive Separator {\n"
    "  renderCaching ON\n"
    "  DrawStyle { style INVISIBLE } Complexity { value 0.3 } Sphere { radius 1 }\n"
    " }\n"
    " DEF centerballStripe Separator {\n"
    "  renderCaching ON\n"
    "  USE CENTERBALL_RING_PICKER PickStyle { style UNPICKABLE }\n"
    "  Separator { USE CENTERBALL_RING_MATERIAL USE CENTERBALL_SCALE USE CENTERBALL_RING }\n"
    " }\n"
    " DEF centerballStripeActive Separator {\n"
    "  renderCaching ON\n"
    "  USE CENTERBALL_ACTIVE_MATERIAL USE CENTERBALL_SCALE USE CENTERBALL_RING\n"
    " }\n"
    " DEF centerballCenterChanger Separator {\n"
    "  renderCaching ON\n"
    "  USE CENTERBALL_ARROWS_PICKER PickStyle { style UNPICKABLE }\n"
    "  Separator { USE CENTERBALL_CENTER_CHANGER_MATERIAL USE CENTERBALL_SCALE USE CENTERBALL_ARROWS }\n"
    " }\n"
    " DEF centerballCenterChangerActive Separator {\n"
    "  renderCaching ON\n"
    "  USE CENTERBALL_ACTIVE_MATERIAL USE CENTERBALL_SCALE USE CENTERBALL_ARROWS\n"
    " }\n"
    " DEF centerballCenterXAxisFeedback Separator {\n"
    "  renderCaching ON\n"
    "  USE CENTERBALL_FEEDBACK_STYLE USE CENTERBALL_SCALE\n"
    "  Coordinate3 { point [\n"
    "   -0.6 0 -1.01, 0.6 0 -1.01, 0.48 0.06 -1.01,\n"
    "   0.48 -0.06 -1.01, -0.48 0.06 -1.01, -0.48 -0.06 -1.01,\n"
    "   -0.6 0 1.01, 0.6 0 1.01, 0.48 0.06 1.01,\n"
    "   0.48 -0.06 1.01, -0.48 0.06 1.01, -0.48 -0.06 1.01\n"
    "  ] }\n"
    "  IndexedLineSet { coordIndex [ 0, 1, -1, 1, 2, -1, 1, 3, -1, 0, 4, -1, 0, 5, -1,\n"
    "                                6, 7, -1, 7, 8, -1, 7, 9, -1, 6, 10, -1, 6, 11, -1 ] }\n"
    " }\n"
    " DEF centerballCenterYAxisFeedback Separator {\n"
    "  renderCaching ON\n"
    "  USE CENTERBALL_FEEDBACK_STYLE USE CENTERBALL_SCALE\n"
    "  Coordinate3 { point [\n"
    "   0 -0.6 -1.01, 0 0.6 -1.01, 0.06 0.48 -1.01,\n"
    "   -0.06 0.48 -1.01, 0.06 -0.48 -1.01, -0.06 -0.48 -1.01,\n"
    "   0 -0.6 1.01, 0 0.6 1.01, 0.06 0.48 1.01,\n"
    "   -0.06 0.48 1.01, 0.06 -0.48 1.01, -0.06 -0.48 1.01\n"
    "  ] }\n"
    "  IndexedLineSet { coordIndex [ 0, 1, -1, 1, 2, -1, 1, 3, -1, 0, 4, -1, 0, 5, -1,\n"
    "                                6, 7, -1, 7, 8, -1, 7, 9, -1, 6, 10, -1, 6, 11, -1 ] }\n"
    " }\n"
    " DEF centerballXAxis Separator {\n"
    "  renderCaching ON\n"
    "  PickStyle { style UNPICKABLE }\n"
    "  Separator { USE CENTERBALL_ACTIVE_MATERIAL USE CENTERBALL_SCALE\n"
    "              USE CENTERBALL_Z_TO_X USE CENTERBALL_AXIS_LINE }\n"
    " }\n"
    " DEF centerballYAxis Separator {\n"
    "  renderCaching ON\n"
    "  PickStyle { style UNPICKABLE }\n"
    "  Separator { USE CENTERBALL_ACTIVE_MATERIAL USE CENTERBALL_SCALE\n"
    "              USE CENTERBALL_Z_TO_Y USE CENTERBALL_AXIS_LINE }\n"
    " }\n"
    " DEF centerballZAxis Separator {\n"
    "  renderCaching ON\n"
    "  PickStyle { style UNPICKABLE }\n"
    "  Separator { USE CENTERBALL_ACTIVE_MATERIAL USE CENTERBALL_SCALE USE CENTERBALL_AXIS_LINE }\n"
    " }\n"
    "}\n";

#undef CENTERBALL_RING_POINTS

namespace {
// The seven children in the order they are connected: the ball, the three
// rings, the three center changers, with the looks they take from here.
// The center changers move independently: their motion becomes the center.
struct ChildRow {
  // Catalog name of the child in this kit, whereas look and activeLook name parts inside that
  // child.
  const char *part;
  const char *look;
  // Looked up by name among the default parts, so it has to match a DEF there, such as those in
  // geomBuffer. The same goes for activeLookResource.
  const char *lookResource;
  const char *activeLook;
  const char *activeLookResource;
  // Selects which of the two registration calls setUpConnections uses; unregistering must follow
  // the same choice.
  SbBool movesCenter;
};
// A row alone does not add a child: the part also needs a catalog entry, a place in the
// constructor's list of parts to make, and one in setDefaultOnNonWritingFields.
const ChildRow childRows[] = {
    {"rotator", "rotator", "centerballRotator", "rotatorActive", "centerballRotatorActive", FALSE},
    {"XRotator", "rotator", "centerballStripe", "rotatorActive", "centerballStripeActive", FALSE},
    {"YRotator", "rotator", "centerballStripe", "rotatorActive", "centerballStripeActive", FALSE},
    {"ZRotator", "rotator", "centerballStripe", "rotatorActive", "centerballStripeActive", FALSE},
    {"XCenterChanger", "translator", "centerballCenterChanger", "translatorActive", "centerballCenterChangerActive",
     TRUE},
    {"YCenterChanger", "translator", "centerballCenterChanger", "translatorActive", "centerballCenterChangerActive",
     TRUE},
    {"ZCenterChanger", "translator", "centerballCenterChanger", "translatorActive", "centerballCenterChangerActive",
     TRUE},
};

// Gives null for a part that has not been made, since nothing is created here. The cast is
// unchecked and relies on the part names in childRows all being dragger entries of the catalog.
SoDragger *childDragger(SoBaseKit *kit, const char *part) {
  return static_cast<SoDragger *>(kit->getAnyPart(part, FALSE, FALSE, FALSE));
}
}  // namespace

void SoCenterballDragger::initClass() { SO_KIT_INIT_CLASS(SoCenterballDragger, SoDragger, "CenterballDragger"); }

SoCenterballDragger::SoCenterballDragger() {
  SO_KIT_CONSTRUCTOR(SoCenterballDragger);
  // An entry goes in front of its named sibling, or last when that name is empty. Under
  // topSeparator the center translation, surround scale, anti-squish and light model therefore
  // come in this order ahead of geomSeparator and the seven children, and affect them all.
  SO_KIT_ADD_CATALOG_ENTRY(translateToCenter, "SoMatrixTransform", "SoMatrixTransform", TRUE, "topSeparator",
                           "geomSeparator", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(surroundScale, "SoSurroundScale", "SoSurroundScale", TRUE, "topSeparator", "geomSeparator",
                           TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(antiSquish, "SoAntiSquish", "SoAntiSquish", FALSE, "topSeparator", "geomSeparator", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(lightModel, "SoLightModel", "SoLightModel", TRUE, "topSeparator", "geomSeparator", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(XAxisSwitch, "SoSwitch", "SoSwitch", TRUE, "geomSeparator", "", FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(XAxis, "SoSeparator", "SoSeparator", TRUE, "XAxisSwitch", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(YAxisSwitch, "SoSwitch", "SoSwitch", TRUE, "geomSeparator", "", FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(YAxis, "SoSeparator", "SoSeparator", TRUE, "YAxisSwitch", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(ZAxisSwitch, "SoSwitch", "SoSwitch", TRUE, "geomSeparator", "", FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(ZAxis, "SoSeparator", "SoSeparator", TRUE, "ZAxisSwitch", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(rotator, "SoRotateSphericalDragger", "SoRotateSphericalDragger", TRUE, "topSeparator", "",
                           TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(YRotator, "SoRotateCylindricalDragger", "SoRotateCylindricalDragger", TRUE, "topSeparator",
                           "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(ZCenterChanger, "SoTranslate2Dragger", "SoTranslate2Dragger", TRUE, "topSeparator", "",
                           TRUE);
  // The rotations add up along topSeparator, so the position of each child decides its axis. A
  // ring turns about its own Y: YRotator stands before any rotation, ZRotator follows one quarter
  // turn about X that takes Y to Z, and XRotator follows all three, which take Y to Z, then to X,
  // where the last leaves it. The arrows sit on their own Z axis, which rotX90 takes to Y for
  // YCenterChanger and rotY90 to X for XCenterChanger.
  SO_KIT_ADD_CATALOG_ENTRY(rotX90, "SoRotation", "SoRotation", TRUE, "topSeparator", "", FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(ZRotator, "SoRotateCylindricalDragger", "SoRotateCylindricalDragger", TRUE, "topSeparator",
                           "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(YCenterChanger, "SoTranslate2Dragger", "SoTranslate2Dragger", TRUE, "topSeparator", "",
                           TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(rotY90, "SoRotation", "SoRotation", TRUE, "topSeparator", "", FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(XCenterChanger, "SoTranslate2Dragger", "SoTranslate2Dragger", TRUE, "topSeparator", "",
                           TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(rot2X90, "SoRotation", "SoRotation", TRUE, "topSeparator", "", FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(XRotator, "SoRotateCylindricalDragger", "SoRotateCylindricalDragger", TRUE, "topSeparator",
                           "", TRUE);
  // The default parts are shared by name, so the first instance reads them for all. This has to
  // come before the parts below are set by SbName.
  if (firstInstance) readDefaultParts("centerballDragger.tsr", geomBuffer, static_cast<int>(std::strlen(geomBuffer)));
  SO_KIT_ADD_FIELD(rotation, (0.0f, 0.0f, 0.0f, 1.0f));
  SO_KIT_ADD_FIELD(center, (0.0f, 0.0f, 0.0f));
  SO_KIT_INIT_INSTANCE();

  // The surround scale can differ from axis to axis and would flatten the ball; anti-squish stands
  // after it and makes the scale uniform, here taken from the longest diagonal.
  SoAntiSquish *squish = static_cast<SoAntiSquish *>(getAnyPart("antiSquish", TRUE, FALSE, FALSE));
  if (squish != nullptr) squish->sizing.setValue(SoAntiSquish::LONGEST_DIAGONAL);
  SoLightModel *model = new SoLightModel;
  model->model.setValue(SoLightModel::PHONG);
  setAnyPartAsDefault("lightModel", model, TRUE, TRUE);

  // Makes the seven children now, because setUpConnections looks them up without creating them and
  // skips those that are null.
  for (const char *part :
       {"rotator", "XRotator", "YRotator", "ZRotator", "XCenterChanger", "YCenterChanger", "ZCenterChanger"})
    getAnyPart(part, TRUE, FALSE, FALSE);

  setPartAsDefault("XAxis", SbName("centerballXAxis"));
  setPartAsDefault("YAxis", SbName("centerballYAxis"));
  setPartAsDefault("ZAxis", SbName("centerballZAxis"));
  // -1 selects no child, so the axis lines stay hidden until setSwitches shows them during a drag.
  setSwitchValue(XAxisSwitch.getValue(), -1);
  setSwitchValue(YAxisSwitch.getValue(), -1);
  setSwitchValue(ZAxisSwitch.getValue(), -1);

  // rotX90 and rot2X90 share one node: together with rotY90 they give each
  // ring and pair of arrows its axis.
  SoRotation *aboutX = new SoRotation;
  aboutX->rotation.setValue(SbRotation(SbVec3f(1, 0, 0), 1.57079f));
  SoRotation *aboutY = new SoRotation;
  aboutY->rotation.setValue(SbRotation(SbVec3f(0, 1, 0), 1.57079f));
  setAnyPartAsDefault("rotX90", aboutX, TRUE, TRUE);
  setAnyPartAsDefault("rotY90", aboutY, TRUE, TRUE);
  // As the node is shared, changing the rotation in one of the two parts turns the other as well.
  setAnyPartAsDefault("rot2X90", aboutX, TRUE, TRUE);

  addValueChangedCallback(&SoCenterballDragger::valueChangedCB);

  // Both sensors are made unattached; setUpConnections attaches them once the fields have been
  // taken in. They share a callback, which tells them apart by the field that triggered it.
  rotationSensor = newQuickSensor(&SoCenterballDragger::fieldSensorCB, this);
  centerSensor = newQuickSensor(&SoCenterballDragger::fieldSensorCB, this);
  // Agrees with the default center of (0, 0, 0) until saveStartParameters stores the real matrix.
  startCenterMatrix.makeIdentity();

  // The second TRUE forces the work to be done whatever connectionsSetUp holds at this point.
  setUpConnections(TRUE, TRUE);
}

SoCenterballDragger::~SoCenterballDragger() {
  // The sensors made in the constructor belong to this object, so they are deleted with it.
  delete rotationSensor;
  delete centerSensor;
}

// ---------------------------------------------------------------------------
// Connections and fields

SbBool SoCenterballDragger::setUpConnections(SbBool onOff, SbBool doItAlways) {
  if (!doItAlways && connectionsSetUp == onOff) return onOff;
  if (onOff) {
    SoInteractionKit::setUpConnections(TRUE, FALSE);
    // None of the children shows feedback of its own.
    SoSeparator *empty = new SoSeparator;
    // Holds the separator through the loop while the children share it. The matching unref frees
    // it if no child has kept it.
    empty->ref();
    for (const ChildRow &row : childRows) {
      SoDragger *child = childDragger(this, row.part);
      if (child == nullptr) continue;
      // Set as a default, so a look that was already replaced in the child is left alone.
      child->setPartAsDefault(row.look, SbName(row.lookResource));
      child->setPartAsDefault(row.activeLook, SbName(row.activeLookResource));
      child->setPartAsDefault("feedback", empty);
      child->setPartAsDefault("feedbackActive", empty);
      if (row.movesCenter) {
        child->setPartAsDefault("xAxisFeedback", SbName("centerballCenterXAxisFeedback"));
        child->setPartAsDefault("yAxisFeedback", SbName("centerballCenterYAxisFeedback"));
        // Registered this way, the child's motion is not merged into this dragger's motion matrix,
        // so moving the center does not by itself move or turn the object. valueChangedCB picks
        // the motion up instead.
        registerChildDraggerMovingIndependently(child);
      } else {
        registerChildDragger(child);
      }
      child->addStartCallback(&SoCenterballDragger::kidStartCB, this);
      child->addFinishCallback(&SoCenterballDragger::kidFinishCB, this);
    }
    empty->unref();
    // A null sensor stands for no particular field: translateToCenter is set from center, and then
    // the fields go into the motion matrix. This happens before the sensors are attached, so the
    // connected dragger starts in step with its fields.
    fieldSensorCB(this, nullptr);
    if (rotationSensor->getAttachedField() != &rotation) rotationSensor->attach(&rotation);
    if (centerSensor->getAttachedField() != &center) centerSensor->attach(&center);
  } else {
    // The sensors go first, so that no field change reaches the callback while the children are
    // being taken out.
    if (rotationSensor->getAttachedField() != nullptr) rotationSensor->detach();
    if (centerSensor->getAttachedField() != nullptr) centerSensor->detach();
    for (const ChildRow &row : childRows) {
      SoDragger *child = childDragger(this, row.part);
      if (child == nullptr) continue;
      if (row.movesCenter)
        unregisterChildDraggerMovingIndependently(child);
      else
        unregisterChildDragger(child);
      child->removeStartCallback(&SoCenterballDragger::kidStartCB, this);
      child->removeFinishCallback(&SoCenterballDragger::kidFinishCB, this);
    }
    SoInteractionKit::setUpConnections(FALSE, FALSE);
  }
  connectionsSetUp = onOff;
  return !onOff;
}

// The null test matters because an unset part field also holds null and would otherwise match a
// missing child.
SbBool SoCenterballDragger::isCenterChanger(const SoDragger *child) const {
  return child != nullptr && (child == XCenterChanger.getValue() || child == YCenterChanger.getValue() ||
                              child == ZCenterChanger.getValue());
}

// Runs after the motion changed and sorts the change by the active child. A center changer updates
// the center and leaves the rotation field as it is; in any other case, including no active child,
// the rotation is read back from the motion matrix.
void SoCenterballDragger::valueChangedCB(void *, SoDragger *dragger) {
  SoCenterballDragger *d = static_cast<SoCenterballDragger *>(dragger);
  SoDragger *active = d->getActiveChildDragger();
  if (d->isCenterChanger(active)) {
    // The transfer changes matrices and the center field, which could call this callback again.
    // The old setting is put back rather than TRUE, so a caller that had switched the callbacks
    // off keeps them off.
    const SbBool old = d->enableValueChangedCallbacks(FALSE);
    d->transferCenterDraggerMotion(active);
    d->enableValueChangedCallbacks(old);
    return;
  }
  const SbMatrix motion = d->getMotionMatrix();
  SbVec3f t, s;
  SbRotation r, so;
  // Only the rotation r is used; the translation, scale and scale orientation are left behind.
  motion.getTransform(t, r, s, so, d->center.getValue());
  setFieldQuietly(d->rotationSensor, d->rotation, r);
}

// Brings the matrices in step with the fields. A change of rotation just rebuilds the motion
// matrix, a change of center just moves translateToCenter, and a call without a sensor does both.
void SoCenterballDragger::fieldSensorCB(void *data, SoSensor *sensor) {
  SoCenterballDragger *d = static_cast<SoCenterballDragger *>(data);
  const SoField *trigger = sensor != nullptr ? static_cast<SoFieldSensor *>(sensor)->getTriggerField() : nullptr;
  if (trigger != &d->rotation) {
    SoMatrixTransform *toCenter =
        static_cast<SoMatrixTransform *>(d->getAnyPart("translateToCenter", TRUE, FALSE, FALSE));
    SbMatrix m;
    // The matrix is a pure translation, which is why transferCenterDraggerMotion can read the
    // center from its last row.
    m.setTranslate(d->center.getValue());
    if (toCenter != nullptr) toCenter->matrix.setValue(m);
    if (trigger == &d->center) {
      // A new center leaves the motion matrix as it is, so listeners are told of the change here
      // and the step below is skipped.
      d->valueChanged();
      return;
    }
  }
  d->takeFieldsIntoMotionMatrix();
}

// A part field marked as default is not written out. The dragger's state lies in rotation and
// center: the constructor makes the children again, and fieldSensorCB derives translateToCenter
// from center.
void SoCenterballDragger::setDefaultOnNonWritingFields() {
  for (SoSFNode *part : {&surroundScale, &antiSquish, &translateToCenter, &rotator, &XRotator, &YRotator, &ZRotator,
                         &XCenterChanger, &YCenterChanger, &ZCenterChanger})
    part->setDefault(TRUE);
  SoDragger::setDefaultOnNonWritingFields();
}

// ---------------------------------------------------------------------------
// Drags of the children

void SoCenterballDragger::invalidateSurroundScale() {
  SoSurroundScale *ss = static_cast<SoSurroundScale *>(getPart("surroundScale", FALSE));
  if (ss != nullptr) ss->invalidate();
}

// The callback data is the parent given when connecting, while the argument is the child whose
// drag begins. The scale is invalidated here and at the finish but not in between, so these
// callbacks do not resize the ball in the middle of a drag.
void SoCenterballDragger::kidStartCB(void *data, SoDragger *child) {
  SoCenterballDragger *d = static_cast<SoCenterballDragger *>(data);
  d->invalidateSurroundScale();
  d->setSwitches(child);
}

void SoCenterballDragger::kidFinishCB(void *data, SoDragger *) {
  SoCenterballDragger *d = static_cast<SoCenterballDragger *>(data);
  d->invalidateSurroundScale();
  // With no active child each flag in setSwitches is FALSE, so the normal looks return and the
  // axis lines vanish.
  d->setSwitches(nullptr);
}

// Sets all ten switches afresh from the child being dragged, so nothing remains from an earlier
// drag. The ball (s) lights up every child and every axis line, a center changer (t) lights all
// three arrow pairs and every axis line, and a ring lights itself and its own axis line.
void SoCenterballDragger::setSwitches(SoDragger *activeChild) {
  const SbBool s = activeChild != nullptr && activeChild == rotator.getValue();
  const SbBool t = isCenterChanger(activeChild);
  const SbBool x = activeChild != nullptr && activeChild == XRotator.getValue();
  const SbBool y = activeChild != nullptr && activeChild == YRotator.getValue();
  const SbBool z = activeChild != nullptr && activeChild == ZRotator.getValue();
  // The dotted path reaches a switch inside a child, and the FALSE arguments keep the lookup from
  // creating parts.
  auto show = [this](const char *path, int which) { setSwitchValue(getAnyPart(path, FALSE, FALSE, FALSE), which); };
  show("rotator.rotatorSwitch", s ? 1 : 0);
  show("XCenterChanger.translatorSwitch", s || t ? 1 : 0);
  show("YCenterChanger.translatorSwitch", s || t ? 1 : 0);
  show("ZCenterChanger.translatorSwitch", s || t ? 1 : 0);
  // For a drag of YRotator only y is TRUE: the YRotator switch goes to 1, its active look, and the
  // other six stay at 0.
  show("XRotator.rotatorSwitch", s || x ? 1 : 0);
  show("YRotator.rotatorSwitch", s || y ? 1 : 0);
  show("ZRotator.rotatorSwitch", s || z ? 1 : 0);
  // These switches have a single child, the axis line, so 0 shows it and -1 hides it. In the
  // YRotator example only the Y axis line appears.
  setSwitchValue(XAxisSwitch.getValue(), s || t || x ? 0 : -1);
  setSwitchValue(YAxisSwitch.getValue(), s || t || y ? 0 : -1);
  setSwitchValue(ZAxisSwitch.getValue(), s || t || z ? 0 : -1);
}

// Stores the center matrix that transferCenterDraggerMotion builds on. It has to be saved before
// the first step of a drag, or displacements would be added to the center of an earlier one.
void SoCenterballDragger::saveStartParameters() {
  SoDragger::saveStartParameters();
  SoMatrixTransform *toCenter = static_cast<SoMatrixTransform *>(getAnyPart("translateToCenter", TRUE, FALSE, FALSE));
  if (toCenter != nullptr) startCenterMatrix = toCenter->matrix.getValue();
}

// Moves a center changer's motion into translateToCenter and the center field. Each result is the
// matrix from the start of the drag times the displacement, so steps do not pile up rounding
// errors or count twice.
void SoCenterballDragger::transferCenterDraggerMotion(SoDragger *childDragger) {
  // A copy, since the child's own matrix is reset below before the value has been used.
  SbMatrix childMotion = childDragger->getMotionMatrix();
  const SbBool childIsIdentity = childMotion == SbMatrix::identity();
  SoMatrixTransform *toCenter = static_cast<SoMatrixTransform *>(getAnyPart("translateToCenter", TRUE, FALSE, FALSE));
  if (toCenter == nullptr) return;
  const SbMatrix currentCenterMatrix = toCenter->matrix.getValue();
  // Nothing to do only if the child has not moved and the center is where the drag began. An
  // identity child with a displaced center means the drag came back to its start, and the code
  // below then restores the start matrix.
  if (childIsIdentity && currentCenterMatrix == startCenterMatrix) return;
  if (!childIsIdentity) {
    // The child returns to the identity; its whole displacement since the
    // drag began moves the center instead.
    childDragger->setMotionMatrix(SbMatrix::identity());
    // Expresses the displacement in this dragger's space by way of world space, because the child
    // lies below the surround scale and the quarter turns and its own axes and units differ.
    childDragger->transformMatrixLocalToWorld(childMotion, childMotion);
    transformMatrixWorldToLocal(childMotion, childMotion);
  }
  // For example, a start center of (1, 0, 0) and a displacement of (0, 2, 0) in this dragger's
  // space give the last row (1, 2, 0), which becomes the new center.
  SbMatrix newCenterMatrix = startCenterMatrix;
  if (!childIsIdentity) newCenterMatrix.multRight(childMotion);
  toCenter->matrix.setValue(newCenterMatrix);

  // The translation sits in row 3, as matrices here multiply row vectors. The sensor is passed
  // along with the field it watches.
  setFieldQuietly(centerSensor, center, SbVec3f(newCenterMatrix[3][0], newCenterMatrix[3][1], newCenterMatrix[3][2]));

  // The child's next step works in the frame that the center just moved.
  SoPath *path = childDragger->createPathToThis();
  // A new path starts without references, so one is held across the call and released right after
  // it. A null path is passed on as it is.
  if (path != nullptr) path->ref();
  childDragger->setTempPathToThis(path);
  if (path != nullptr) path->unref();
}

// ---------------------------------------------------------------------------
// Traversals

void SoCenterballDragger::getBoundingBox(SoGetBoundingBoxAction *action) {
  const int saved = SoSurroundScale::doTranslations;
  SoSurroundScale::doTranslations = FALSE;
  SoDragger::getBoundingBox(action);
  // Restores the saved value rather than TRUE, so that a centerball nested in another one's
  // traversal does not switch translations back on for the outer one.
  SoSurroundScale::doTranslations = saved;
}

// Uses the same setting as getBoundingBox, so the matrix and the box agree on where the ball is.
void SoCenterballDragger::getMatrix(SoGetMatrixAction *action) {
  const int saved = SoSurroundScale::doTranslations;
  SoSurroundScale::doTranslations = FALSE;
  SoBaseKit::getMatrix(action);
  SoSurroundScale::doTranslations = saved;
}
